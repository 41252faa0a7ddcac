// The main window's command table: every command the user can run, with its button, keys and
// handler. The tool bar is built from it and every key is bound here.
#include "app/MainWindow.h"

#include "picture/PictureView.h"

namespace {

CommandKey key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    CommandKey c;
    c.key = k;
    c.modifiers = modifiers;
    return c;
}

CommandKey keypadKey(Qt::Key k)
{
    CommandKey c = key(k);
    c.keypad = true;
    return c;
}

CommandKey letterKey(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    CommandKey c = key(k, modifiers);
    c.notWhileTyping = true;
    return c;
}

Command command(const char *id, const char *objectName, const QString &caption, const QString &hint)
{
    Command c;
    c.id = QLatin1String(id);
    c.objectName = QLatin1String(objectName);
    c.caption = caption;
    c.hint = hint;
    return c;
}

} // namespace

void MainWindow::buildCommands()
{
    using Mods = Qt::KeyboardModifiers;
    auto run = [this](void (MainWindow::*method)()) {
        return [this, method](Mods) { (this->*method)(); };
    };
    CommandTable &t = m_commands;
    t.stopPlayback = [this] { stopPlayback(); };

    // Pictures in and out, history, the other windows.
    Command c = command("open", "btnOpenFile", QStringLiteral("Open"),
                        QStringLiteral(" Open picture   CTRL+O    (Reload  F5)"));
    c.handler = [this](Mods) { m_files->open(); };
    t.add(c);
    c = command("newPicture", "AdvGlowButton7", QStringLiteral("New"),
                QStringLiteral(" New picture   CTRL+N "));
    c.stopsPlayback = true;
    c.handler = run(&MainWindow::newPicture);
    t.add(c);
    c = command("saveSource", "btnSaveSrcImage", QStringLiteral("Save"),
                QStringLiteral(" Save SOURCE IMAGE 1:1   CTRL+S "));
    c.handler = [this](Mods) { m_files->saveSource(); };
    t.add(c);
    c = command("saveScaled", "AdvGlowButton22", QStringLiteral("Save x"),
                QStringLiteral(" Save SCALED IMAGE    SHIFT+S "));
    c.handler = [this](Mods) { m_files->saveScaled(); };
    t.add(c);
    t.add(command("fillBack", "AdvGlowButton8", QStringLiteral("Fill"),
                  QStringLiteral(" Fill all with BackGround color   CTRL+E ")));
    c = command("undo", "btnUNDO", QStringLiteral("Undo"), QStringLiteral(" UNDO   CTRL+Z "));
    c.autoRepeat = c.startsDisabled = true;
    c.handler = run(&MainWindow::undo);
    t.add(c);
    c = command("redo", "btnREDO", QStringLiteral("Redo"), QStringLiteral(" REDO   CTRL+X "));
    c.autoRepeat = c.startsDisabled = true;
    c.handler = run(&MainWindow::redo);
    t.add(c);
    c = command("cSource", "btnGenCsource", QStringLiteral("C src"),
                QStringLiteral(" Generate C source   (G)"));
    c.stopsPlayback = true;
    c.handler = run(&MainWindow::generateCSource);
    t.add(c);
    c = command("settings", "AdvGlowButton21", QStringLiteral("Settings"),
                QStringLiteral(" Settings   (S)"));
    c.handler = run(&MainWindow::openSettings);
    t.add(c);
    c = command("sourceWindow", "AdvGlowButton23", QStringLiteral("Src"),
                QStringLiteral(" Show/Hide src image  (Q)    (SHIFT+Q) show at default position "));
    c.keys = {letterKey(Qt::Key_Q), letterKey(Qt::Key_Q, Qt::ShiftModifier)};
    c.handler = [this](Mods mods) { toggleSourceWindow(mods & Qt::ShiftModifier); };
    t.add(c);
    t.add(command("movieMaker", "btnMovieMaker", QStringLiteral("Movie"),
                  QStringLiteral(" Movie Maker    (M)")));
    c = command("about", "AdvGlowButton18", QStringLiteral("Info"), QStringLiteral(" Info about "));
    c.handler = run(&MainWindow::showAbout);
    t.add(c);

    // Commands with a key and no button.
    c = command("reload", "", QString(), QStringLiteral(" Reload the picture from its file "));
    c.keys = {key(Qt::Key_F5)};
    c.handler = [this](Mods) { m_files->reload(); };
    t.add(c);
    c = command("zoomIn", "", QString(), QStringLiteral(" Magnify "));
    c.keys = {keypadKey(Qt::Key_Plus)};
    c.handler = [this](Mods) { m_view->stepMagnification(+1); };
    t.add(c);
    c = command("zoomOut", "", QString(), QStringLiteral(" Reduce magnification "));
    c.keys = {keypadKey(Qt::Key_Minus)};
    c.handler = [this](Mods) { m_view->stepMagnification(-1); };
    t.add(c);

    // Canvas tools and whole-picture transforms; their work comes with the tools themselves.
    t.add(command("pen", "AdvGlowButton2", QStringLiteral("Pen"), QStringLiteral(" Pen ")));
    t.add(
        command("line", "btnDrawLine", QStringLiteral("Line"), QStringLiteral(" Draw Line 1 px ")));
    t.add(command("bucket", "AdvGlowButton6", QStringLiteral("Fill"), QStringLiteral(" Bucket ")));
    t.add(command("select", "AdvGlowButton26", QStringLiteral("Sel"),
                  QStringLiteral(" SELECTION Tool ")));
    t.add(command("gradient", "AdvGlowButton3", QStringLiteral("Grad"),
                  QStringLiteral(" Gradient Tool ")));
    t.add(command("text", "AdvGlowButton1", QStringLiteral("Text"),
                  QStringLiteral(" Add TEXT    CTRL+T ")));
    t.add(command("rotateRight", "AdvGlowButton14", QStringLiteral("\u21BB"),
                  QStringLiteral(" Rotate right ")));
    c = command("rotateLeft", "AdvGlowButton13", QStringLiteral("\u21BA"),
                QStringLiteral(" Rotate left "));
    c.startsHidden = true;
    t.add(c);
    t.add(command("flip", "AdvGlowButton20", QStringLiteral("\u21C6"),
                  QStringLiteral(" FLIP Horizontal   CTRL+H ")));
    t.add(command("invert", "AdvGlowButton15", QStringLiteral("Inv"),
                  QStringLiteral(" Invert   CTRL+I ")));
    t.add(command("darker", "AdvGlowButton16", QStringLiteral("B-"),
                  QStringLiteral(" Bright down ")));
    t.add(command("brighter", "AdvGlowButton17", QStringLiteral("B+"),
                  QStringLiteral(" Bright up ")));
    t.add(command("doubleSize", "AdvGlowButton24", QStringLiteral("x2"),
                  QStringLiteral(" Increase source image size    CTRL+KEYPAD PLUS ")));
    t.add(command("halveSize", "AdvGlowButton25", QStringLiteral("/2"),
                  QStringLiteral(" Decrease source image size    CTRL+KEYPAD MINUS ")));
    c = command("rotateLeftSpare", "AdvGlowButton4", QString(), QStringLiteral(" Rotate left "));
    c.startsHidden = true;
    t.add(c);

    // The colour row's buttons.
    t.add(command("penPipette", "pipeta", QStringLiteral("\u270E"),
                  QStringLiteral(" Pen color pipette   /  Back color pipette with SHIFT "
                                 "pressed ")));
    t.add(command("transparentPipette", "pipetaTransparent", QStringLiteral("\u270E"), QString()));
    t.add(command("rollLeft", "AdvGlowButton9", QStringLiteral("\u2190"),
                  QStringLiteral(" Roll left ")));
    t.add(command("rollRight", "AdvGlowButton10", QStringLiteral("\u2192"),
                  QStringLiteral(" Roll right ")));
    t.add(command("rollUp", "AdvGlowButton11", QStringLiteral("\u2191"),
                  QStringLiteral(" Roll up ")));
    t.add(command("rollDown", "AdvGlowButton12", QStringLiteral("\u2193"),
                  QStringLiteral(" Roll down ")));
}
