// The main window's command table: every command the user can run, with its button, keys and
// handler. The tool bar is built from it and every key is bound here.
#include "app/MainWindow.h"

#include "app/CanvasToolHost.h"
#include "app/DialogProvider.h"
#include "app/MovieMakerBridge.h"
#include "app/UiTools.h"
#include "display/SettingsWindow.h"
#include "movie/MovieMakerWindow.h"
#include "picture/ImageControl.h"
#include "picture/PictureView.h"
#include "picture/SourceImageWindow.h"
#include "picture/Transparency.h"
#include "tools/AddTextWindow.h"
#include "tools/ColourControls.h"
#include "tools/PictureTransforms.h"
#include "tools/ToolDispatcher.h"

#include <QActionGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>

namespace {

// Bits combined with | in Looks; buildCommands turns each bit into one of a Command's booleans.
enum Flag { NoFlag = 0, StopsPlayback = 1, Repeats = 2, Hidden = 4, Disabled = 8 };

// What the user sees of each command, in tool bar order.
struct CommandLook {
    const char *id;
    const char *objectName; // empty: a key-only command
    const char *caption;
    const char *hint;
    int flags;
};

// Every id later given to bind must appear here, since bind dereferences what the table finds for
// it. Entries with an empty object name have no button and are reached only through their keys.
const CommandLook Looks[] = {
    // Pictures in and out, history, the other windows.
    {"open", "btnOpenFile", "Open", " Open picture   CTRL+O    (Reload  F5)", NoFlag},
    {"newPicture", "AdvGlowButton7", "New", " New picture   CTRL+N ", StopsPlayback},
    {"saveSource", "btnSaveSrcImage", "Save", " Save SOURCE IMAGE 1:1   CTRL+S ", NoFlag},
    {"saveScaled", "AdvGlowButton22", "Save x", " Save SCALED IMAGE    SHIFT+S ", NoFlag},
    {"fillBack", "AdvGlowButton8", "Fill", " Fill all with BackGround color   CTRL+E ",
     StopsPlayback},
    {"undo", "btnUNDO", "Undo", " UNDO   CTRL+Z ", Repeats | Disabled},
    {"redo", "btnREDO", "Redo", " REDO   CTRL+X ", Repeats | Disabled},
    {"cSource", "btnGenCsource", "C src", " Generate C source   (G)", StopsPlayback},
    {"settings", "AdvGlowButton21", "Settings", " Settings   (S)", NoFlag},
    {"sourceWindow", "AdvGlowButton23", "Src",
     " Show/Hide src image  (Q)    (SHIFT+Q) show at default position ", NoFlag},
    {"movieMaker", "btnMovieMaker", "Movie", " Movie Maker    (M)", NoFlag},
    {"about", "AdvGlowButton18", "Info", " Info about ", NoFlag},
    // Keys without a button.
    {"reload", "", "", " Reload the picture from its file ", NoFlag},
    {"zoomIn", "", "", " Magnify ", NoFlag},
    {"zoomOut", "", "", " Reduce magnification ", NoFlag},
    {"doubleSizeKey", "", "", " Increase source image size ", NoFlag},
    {"halveSizeKey", "", "", " Decrease source image size ", NoFlag},
    {"cSourceKey", "", "", " Generate C source ", NoFlag},
    {"movieMakerKey", "", "", " Movie Maker ", NoFlag},
    {"copyPicture", "", "", " Copy the picture ", NoFlag},
    {"copyView", "", "", " Copy the magnified view ", NoFlag},
    {"paste", "", "", " Paste at the top left ", NoFlag},
    {"defaultColours", "", "", " Default Pen and Back colors ", NoFlag},
    {"swapColours", "", "", " Switch Pen and Back colors ", NoFlag},
    {"toggleGrid", "", "", " Grid ", NoFlag},
    {"toggleCross", "", "", " Cross ", NoFlag},
    {"toggleTransparent", "", "", " Transparent color black or white ", NoFlag},
    // Canvas tools (their work comes with the tools themselves) and whole-picture transforms.
    {"pen", "AdvGlowButton2", "Pen", " Pen ", StopsPlayback},
    {"line", "btnDrawLine", "Line", " Draw Line 1 px ", NoFlag},
    {"bucket", "AdvGlowButton6", "Fill", " Bucket ", StopsPlayback},
    {"select", "AdvGlowButton26", "Sel", " SELECTION Tool ", StopsPlayback},
    {"gradient", "AdvGlowButton3", "Grad", " Gradient Tool ", StopsPlayback},
    {"text", "AdvGlowButton1", "Text", " Add TEXT    CTRL+T ", StopsPlayback},
    {"rotateRight", "AdvGlowButton14", "\u21BB", " Rotate right ", StopsPlayback},
    {"rotateLeft", "AdvGlowButton13", "\u21BA", " Rotate left ", Hidden},
    {"flip", "AdvGlowButton20", "\u21C6", " FLIP Horizontal   CTRL+H ", StopsPlayback},
    {"invert", "AdvGlowButton15", "Inv", " Invert   CTRL+I ", StopsPlayback},
    {"darker", "AdvGlowButton16", "B-", " Bright down ", StopsPlayback | Repeats},
    {"brighter", "AdvGlowButton17", "B+", " Bright up ", StopsPlayback | Repeats},
    {"doubleSize", "AdvGlowButton24", "x2", " Increase source image size    CTRL+KEYPAD PLUS ",
     StopsPlayback},
    {"halveSize", "AdvGlowButton25", "/2", " Decrease source image size    CTRL+KEYPAD MINUS ",
     StopsPlayback},
    {"rotateLeftSpare", "AdvGlowButton4", "", " Rotate left ", Hidden},
    // The colour row's buttons.
    {"penPipette", "pipeta", "\u270E",
     " Pen color pipette   /  Back color pipette with SHIFT pressed ", StopsPlayback},
    {"transparentPipette", "pipetaTransparent", "\u270E", "  Transparent color pipette ", NoFlag},
    {"rollLeft", "AdvGlowButton9", "\u2190", " Roll left ", StopsPlayback | Repeats},
    {"rollRight", "AdvGlowButton10", "\u2192", " Roll right ", StopsPlayback | Repeats},
    {"rollUp", "AdvGlowButton11", "\u2191", " Roll up ", StopsPlayback | Repeats},
    {"rollDown", "AdvGlowButton12", "\u2193", " Roll down ", StopsPlayback | Repeats},
};

// keypad set means the key must come from the number pad: keypad plus alone zooms, keypad plus
// with Ctrl doubles the picture.
CommandKey key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool keypad = false)
{
    CommandKey c;
    c.key = k;
    c.modifiers = modifiers;
    c.keypad = keypad;
    return c;
}

// A key with whatever modifiers, tried after every key with exact modifiers.
CommandKey anyKey(Qt::Key k)
{
    CommandKey c = key(k);
    c.anyModifiers = true;
    return c;
}

} // namespace

// Runs in two passes: every look becomes a Command added to the table in the order of Looks, then
// handlers and keys are attached by id. The table is also given the way to stop playback, for the
// commands marked with StopsPlayback.
void MainWindow::buildCommands()
{
    using Mods = Qt::KeyboardModifiers;
    CommandTable &t = m_commands;
    t.stopPlayback = [this] { stopPlayback(); };
    for (const CommandLook &look : Looks) {
        Command c;
        c.id = QLatin1String(look.id);
        c.objectName = QLatin1String(look.objectName);
        c.caption = QString::fromUtf8(look.caption);
        c.hint = QString::fromUtf8(look.hint);
        // For undo, Repeats | Disabled gives autoRepeat and startsDisabled true and the other two
        // false.
        c.stopsPlayback = look.flags & StopsPlayback;
        c.autoRepeat = look.flags & Repeats;
        c.startsHidden = look.flags & Hidden;
        c.startsDisabled = look.flags & Disabled;
        t.add(c);
    }
    // Replaces both handler and keys; a command bound without keys gets an empty list and runs
    // only from its button.
    const auto bind = [&t](const char *id, std::function<void(Mods)> handler,
                           QList<CommandKey> keys = {}) {
        Command *c = t.find(QLatin1String(id));
        c->handler = std::move(handler);
        c->keys = std::move(keys);
    };
    // Adapts a member function without arguments to the handler's signature; the modifiers are
    // dropped.
    const auto call = [this](void (MainWindow::*method)()) {
        return [this, method](Mods) { (this->*method)(); };
    };
    bind("undo", call(&MainWindow::undo), {key(Qt::Key_Z, Qt::ControlModifier)});
    bind("redo", call(&MainWindow::redo), {key(Qt::Key_X, Qt::ControlModifier)});
    bind("cSource", call(&MainWindow::generateCSource));
    // Plain C generates C source, while Ctrl+C, bound with exact modifiers to copyPicture, is
    // tried first and copies instead.
    bind("cSourceKey", call(&MainWindow::generateCSource), {anyKey(Qt::Key_C)});
    // Likewise plain S opens the settings, Ctrl+S saves the source image and Shift+S the scaled
    // one.
    bind("settings", call(&MainWindow::openSettings), {anyKey(Qt::Key_S)});
    // Shift+Q passes true, which the hint describes as showing the window at its default position.
    bind("sourceWindow", [this](Mods mods) { toggleSourceWindow(mods & Qt::ShiftModifier); },
         {anyKey(Qt::Key_Q)});
    // The button also shows the Movie Maker's logo on the display; the key only opens it.
    const auto showMovieMaker = [this](bool withLogo) {
        // Without a Movie Maker window neither the button nor the key does anything.
        if (MovieMakerWindow *movie = m_windows.movieMaker) {
            MovieMakerBridge::attach(movie, *this, m_windows.settings);
            movie->show();
            movie->raise();
            if (withLogo)
                movie->sendLogo(MovieMakerWindow::LogoAsset);
        }
    };
    bind("movieMaker", [showMovieMaker](Mods) { showMovieMaker(true); });
    bind("movieMakerKey", [showMovieMaker](Mods) { showMovieMaker(false); }, {anyKey(Qt::Key_M)});
    bind("about", call(&MainWindow::showAbout));
    bind("reload", [this](Mods) { m_files->reload(); }, {anyKey(Qt::Key_F5)});
    // The keypad's plus and minus without modifiers change the magnification by one step each way.
    bind("zoomIn", [this](Mods) { m_view->stepMagnification(+1); },
         {key(Qt::Key_Plus, Qt::NoModifier, true)});
    bind("zoomOut", [this](Mods) { m_view->stepMagnification(-1); },
         {key(Qt::Key_Minus, Qt::NoModifier, true)});
    bind("open", [this](Mods) { m_files->open(); }, {key(Qt::Key_O, Qt::ControlModifier)});
    bind("newPicture", call(&MainWindow::newPicture), {key(Qt::Key_N, Qt::ControlModifier)});
    bind("saveSource", [this](Mods) { m_files->saveSource(); },
         {key(Qt::Key_S, Qt::ControlModifier)});
    bind("saveScaled", [this](Mods) { m_files->saveScaled(); },
         {key(Qt::Key_S, Qt::ShiftModifier)});
    bind("copyPicture",
         [this](Mods) {
             // copyPicture puts the picture itself on the clipboard; copyView puts the magnified
             // canvas image there.
             QGuiApplication::clipboard()->setImage(m_document.picture());
             showStatusMessage(QStringLiteral("Bitmap 1 copied to clipboard"));
         },
         {key(Qt::Key_C, Qt::ControlModifier)});
    bind("copyView",
         [this](Mods) {
             QGuiApplication::clipboard()->setImage(m_view->canvas()->image());
             showStatusMessage(QStringLiteral("Bitmap 2 copied to clipboard"));
         },
         {key(Qt::Key_C, Qt::ShiftModifier)});
    bind("paste", [this](Mods) { pasteAtTopLeft(); }, {key(Qt::Key_V, Qt::ControlModifier)});
    bind("defaultColours", [this](Mods) { m_colours->resetColours(); }, {anyKey(Qt::Key_D)});
    // Ctrl+X has an exact binding to redo, which is tried first, so only other X presses swap the
    // colours.
    bind("swapColours", [this](Mods) { m_colours->swapColours(); }, {anyKey(Qt::Key_X)});
    bind("toggleGrid",
         [this](Mods) {
             m_view->setGridShown(!m_view->gridShown());
             refreshView();
         },
         {anyKey(Qt::Key_G)});
    bind("toggleCross",
         [this](Mods) {
             m_view->setCrossShown(!m_view->crossShown());
             refreshView();
         },
         {anyKey(Qt::Key_R)});
    bind("toggleTransparent",
         [this](Mods) {
             // Any non-zero colour becomes 0 and 0 becomes 0xFFFFFF: 0x123456 turns black, black
             // turns white.
             m_colours->setTransparentColor(m_colours->transparentColor() != 0 ? 0 : 0xFFFFFF);
         },
         {anyKey(Qt::Key_T)});

    namespace T = PictureTransforms;
    // Wraps a picture function into a handler that runs it through applyTransform, so each press
    // becomes one edit of the document.
    const auto transform = [this](std::function<QImage(const QImage &)> change) {
        return [this, change](Mods) { applyTransform(change); };
    };
    // The roll amount and back colour are read when the command runs, not when it is bound, so
    // later changes to the colour row apply.
    const auto roll = [this, transform](T::Direction direction) {
        return transform([this, direction](const QImage &p) {
            return T::rolled(p, direction, m_colours->roll(), m_colours->backColor());
        });
    };
    bind("rollLeft", roll(T::Direction::Left));
    bind("rollRight", roll(T::Direction::Right));
    bind("rollUp", roll(T::Direction::Up));
    bind("rollDown", roll(T::Direction::Down));
    bind("rotateRight", transform(T::rotatedRight));
    bind("rotateLeft", transform(T::rotatedLeft));
    bind("flip", transform(T::flippedHorizontally), {key(Qt::Key_H, Qt::ControlModifier)});
    bind("invert", transform(T::inverted), {key(Qt::Key_I, Qt::ControlModifier)});
    // The step is one unit of brightness down or up per press; both commands repeat while held.
    bind("darker", transform([](const QImage &p) { return T::brightened(p, -1); }));
    bind("brighter", transform([](const QImage &p) { return T::brightened(p, +1); }));
    bind("fillBack",
         transform([this](const QImage &p) { return T::filled(p, m_colours->backColor()); }),
         {key(Qt::Key_E, Qt::ControlModifier)});
    // The pointer tools; Pen and SELECTION empty a clipboard that holds a picture.
    const auto choose = [this, &t](const char *id, TTool kind, bool emptiesClipboard) {
        // The button's object name is looked up once here and kept in the handler.
        const QString button = t.find(QLatin1String(id))->objectName;
        return [this, kind, emptiesClipboard, button](Mods) {
            QClipboard *clipboard = QGuiApplication::clipboard();
            // Only an image on the clipboard is cleared, and only for the tools bound with
            // emptiesClipboard true.
            if (const QMimeData *data = clipboard->mimeData();
                emptiesClipboard && data && data->hasImage())
                clipboard->clear();
            m_tools->setCurrent(kind);
            // A click on the current tool's button leaves it checked.
            if (auto *b = findChild<QToolButton *>(button))
                b->setChecked(true);
        };
    };
    bind("pen", choose("pen", t_pen, true));
    bind("line", choose("line", t_line, false));
    bind("bucket", choose("bucket", t_bucket, false));
    bind("select", choose("select", t_select, true));
    bind("gradient", choose("gradient", t_gradient, false));
    bind("penPipette", [this](Mods) { m_colours->startPenPipette(); });
    bind("transparentPipette", [this](Mods) { m_colours->startTransparentPipette(); });
    // The text tool is chosen when the Add Text window closes with OK.
    bind("text",
         [this](Mods) {
             // Without an Add Text window the command does nothing.
             AddTextWindow *text = m_windows.addText;
             if (!text)
                 return;
             // UniqueConnection keeps repeated presses from connecting the signal again and
             // showing each message more than once.
             connect(text, &AddTextWindow::statusMessage, this, &MainWindow::showStatusMessage,
                     Qt::UniqueConnection);
             // Cancelling leaves the previous tool current.
             if (DialogProvider::current().execDialog(text) == QDialog::Accepted)
                 m_tools->setCurrent(t_text);
             // The click checked the button: it shows the tool in use, whatever the answer.
             if (auto *b = findChild<QToolButton *>(QStringLiteral("AdvGlowButton1")))
                 b->setChecked(m_tools->current() == t_text);
         },
         {key(Qt::Key_T, Qt::ControlModifier)});
    // These button handlers are the same as those of the keys below; the difference is the
    // StopsPlayback flag in Looks.
    bind("doubleSize", [this](Mods) { changeSize(true); });
    bind("halveSize", [this](Mods) { changeSize(false); });
    // The keys change the size without stopping a movie that plays.
    bind("doubleSizeKey", [this](Mods) { changeSize(true); },
         {key(Qt::Key_Plus, Qt::ControlModifier, true)});
    bind("halveSizeKey", [this](Mods) { changeSize(false); },
         {key(Qt::Key_Minus, Qt::ControlModifier, true)});
}

// Transforms given to applyTransform take the current picture and return the replacement, which is
// handed to edit.replace.
void MainWindow::applyTransform(const std::function<QImage(const QImage &)> &change)
{
    {
        // The inner block ends the Edit and the busy cursor before refreshView runs.
        const UiTools::BusyCursor busy;
        PictureDocument::Edit edit(m_document);
        edit.replace(change(edit.picture()));
    }
    refreshView();
}

// enlarge true doubles the picture, false halves it.
void MainWindow::changeSize(bool enlarge)
{
    namespace T = PictureTransforms;
    const QSize size = m_document.size();
    // A refusal changes nothing and leaves no history step.
    if (enlarge ? !T::canDouble(size) : !T::canHalve(size)) {
        UiTools::showError(enlarge ? T::doubleRefusal() : T::halveRefusal(), UiTools::TitleError,
                           this);
        return;
    }
    applyTransform(enlarge ? T::doubled : T::halved);
}

TTool MainWindow::currentTool() const
{
    return m_tools->current();
}

// Gives the canvas tool host the editor's callbacks, creates it over the document, view and
// colours, and installs its tools into the dispatcher. It then makes the tool buttons checkable,
// keeps their checked state in step with the dispatcher's current tool, and builds the line width
// menu.
void MainWindow::wireTools()
{
    CanvasToolHost::Editor editor;
    editor.refresh = [this] { refreshView(); };
    // After a gesture the display shows the picture, even while a movie plays.
    editor.sendToDisplay = [this] {
        // Nothing is sent when there is no settings window or display from RAM is not checked.
        if (m_windows.settings && m_windows.settings->displayFromRamChecked())
            m_display->sendPicture(m_document.picture());
    };
    editor.statusMessage = [this](const QString &text) { showStatusMessage(text); };
    editor.floatOverSource = [this](const QImage &picture, QPoint cell) {
        // A null picture hides the floating picture; any other shows it at the given cell.
        if (SourceImageWindow *source = m_windows.sourceImage)
            picture.isNull() ? source->hideFloating() : source->showFloating(picture, cell);
    };
    editor.selectionCopied = [this](QSize size) { m_copiedSelection = size; };
    editor.textKeepsBackground = [this] {
        // False when there is no Add Text window.
        return m_windows.addText && m_windows.addText->transparentText();
    };
    editor.renderTextOver = [this](const QImage &background) {
        return m_windows.addText->renderTextOver(background);
    };
    // The host has this window as its Qt parent.
    m_toolHost = new CanvasToolHost(m_document, *m_view, *m_colours, editor, this);
    m_toolHost->installTools(*m_tools);

    // The button of the current tool shows as checked.
    static const std::pair<TTool, const char *> buttons[] = {
        {t_pen, "AdvGlowButton2"},     {t_line, "btnDrawLine"},        {t_bucket, "AdvGlowButton6"},
        {t_select, "AdvGlowButton26"}, {t_gradient, "AdvGlowButton3"}, {t_text, "AdvGlowButton1"},
    };
    // Checks the current tool's button, unchecks the other five, then updates the cursor for the
    // tool.
    const auto showCurrent = [this](TTool current) {
        for (const auto &[kind, name] : buttons) {
            if (auto *b = findChild<QToolButton *>(QLatin1String(name)))
                b->setChecked(kind == current);
        }
        applyToolCursor();
    };
    // Buttons that cannot be found are skipped here and in showCurrent.
    for (const auto &[kind, name] : buttons) {
        if (auto *b = findChild<QToolButton *>(QLatin1String(name)))
            b->setCheckable(true);
    }
    connect(m_tools, &ToolDispatcher::currentChanged, this, showCurrent);

    // The line widths; choosing one does not choose the line tool.
    auto *line = findChild<QToolButton *>(QStringLiteral("btnDrawLine"));
    auto *menu = line->menu();
    // A QActionGroup is exclusive unless told otherwise, so checking one width unchecks the
    // others.
    auto *widths = new QActionGroup(menu);
    for (int width = 1; width <= 5; ++width) {
        QAction *item = menu->addAction(QStringLiteral("%1 px").arg(width));
        item->setObjectName(QStringLiteral("ppLineSize_%1").arg(width));
        item->setCheckable(true);
        item->setChecked(width == 1);
        widths->addAction(item);
        connect(item, &QAction::triggered, this, [this, line, width] {
            m_toolHost->setLineWidth(width);
            line->setToolTip(QStringLiteral(" Draw Line %1 px ").arg(width));
        });
    }
}

void MainWindow::pasteAtTopLeft()
{
    // The picture is drawn at cell (0, 0) using the colour row's transparency settings.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasImage())
        return; // nothing to paste: no message either
    const QImage pasted = qvariant_cast<QImage>(data->imageData());
    if (pasted.isNull())
        return;
    {
        // The Edit is ended before refreshView and the status message.
        PictureDocument::Edit edit(m_document);
        Transparency::drawPngTransparent(0, 0, m_colours->transparentOn(),
                                         m_colours->transparentMode(),
                                         m_colours->transparentColor(), pasted, edit.picture());
    }
    refreshView();
    showStatusMessage(QStringLiteral("Bitmap pasted from clipboard"));
}

// May be called more than once for one press as it travels from a control to its parents;
// m_keyHandled and m_keyReceiver remember the first call. A press ignored by a field inside a
// window reaches the window with the same event, and since the window is an ancestor of the field,
// the second call returns. A release clears the memory, so the next press runs again.
void MainWindow::handleKey(QWidget *receiver, QKeyEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        m_keyHandled = nullptr;
        return;
    }
    // A press that a control ignored travels on to its parents: it runs its command once.
    if (event == m_keyHandled && m_keyReceiver && receiver != m_keyReceiver &&
        receiver->isAncestorOf(m_keyReceiver))
        return;
    // Recorded before the pen colour check, so a press typed into that field is skipped by its
    // parents too.
    m_keyHandled = event;
    m_keyReceiver = receiver;
    // While the pen colour is typed, the keys are the field's.
    if (m_colours->penColourEditing())
        return;
    // Keys bound to no command do nothing; the modifiers are passed on, so for example the source
    // window handler sees Shift.
    if (const Command *command = m_commands.forKey(event->key(), event->modifiers()))
        m_commands.run(*command, event->modifiers());
}
