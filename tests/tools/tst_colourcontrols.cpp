// Protects how the user sets the pen, back and transparent colours in the colour row: typing in
// the hex field (only hex digits, the pen following each key, six digits once the field is left),
// the swap and default marks, the swatches' colour dialog and right-click toggles, and the two
// pipettes taking a colour from the screen.
#include "Controls.h"
#include "ScriptedDialogs.h"
#include "app/CommandTable.h"
#include "tools/ColourControls.h"
#include "tools/HexColour.h"
#include "tools/ScreenColourPicker.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// Lets QTest data columns and QFETCH carry an optional colour, where an empty value stands for a
// cancelled dialog.
Q_DECLARE_METATYPE(std::optional<QColor>)

namespace {

// Kept so the filtering handler can pass every other message on.
QtMessageHandler previousHandler = nullptr;

// The commands whose buttons the colour row shows; what they run is the main window's business.
void addRowCommands(CommandTable &table)
{
    // Pairs of a command id and an object name, one pair per command of the colour row.
    const char *const rows[][2] = {
        {"penPipette", "pipeta"},       {"transparentPipette", "pipetaTransparent"},
        {"rollLeft", "AdvGlowButton9"}, {"rollRight", "AdvGlowButton10"},
        {"rollUp", "AdvGlowButton11"},  {"rollDown", "AdvGlowButton12"}};
    for (const auto &row : rows) {
        // Only id and objectName are filled; the other Command fields keep their defaults.
        Command c;
        c.id = QLatin1String(row[0]);
        c.objectName = QLatin1String(row[1]);
        table.add(c);
    }
}

// Drops the first character of HexColour's text, leaving the six digits the field shows once it is
// left.
QString sixDigits(ColorRef colour)
{
    return HexColour::toHexText(colour).mid(1);
}

} // namespace

class TestColourControls : public QObject
{
    Q_OBJECT

    CommandTable commands;
    // Owns the colour row and the extra line edit, so resetting it in cleanup deletes both.
    std::unique_ptr<QWidget> host;
    ColourControls *colours = nullptr;
    // A second focusable control, so leaving the hex field can be done with a real click.
    QLineEdit *elsewhere = nullptr;
    ScriptedDialogs *dialogs = nullptr;

    QLineEdit *field() { return control<QLineEdit>(host.get(), QStringLiteral("edPenColor")); }

    // Maps a swatch name to its colour. Any name other than the pen or back swatch means the
    // transparent colour.
    ColorRef colourOf(const QString &swatch) const
    {
        if (swatch == QLatin1String("pnlPenColor"))
            return colours->penColor();
        if (swatch == QLatin1String("pnlBackColor"))
            return colours->backColor();
        return colours->transparentColor();
    }

    void setColourOf(const QString &swatch, ColorRef colour)
    {
        if (swatch == QLatin1String("pnlPenColor"))
            colours->setPenColor(colour);
        else if (swatch == QLatin1String("pnlBackColor"))
            colours->setBackColor(colour);
        else
            colours->setTransparentColor(colour);
    }

    // The user clicks into the field and empties it.
    void emptyTheField()
    {
        // A click focuses the field and selects all its text, so one Delete empties it.
        QTest::mouseClick(field(), Qt::LeftButton);
        QVERIFY(field()->hasFocus());
        QTest::keyClick(field(), Qt::Key_Delete);
        QCOMPARE(field()->text(), QString());
    }

    void leaveTheField()
    {
        QTest::mouseClick(elsewhere, Qt::LeftButton);
        QVERIFY(elsewhere->hasFocus());
    }

    // Shows a picture on the screen at a known place, in two colours: the top rows in `top`,
    // the rest in `bottom`.
    std::unique_ptr<QLabel> showPicture(QPoint at, QRgb top, QRgb bottom)
    {
        // The picture is 40 x 30 pixels with the top ten rows in top, so a point 5 pixels in lands
        // on top and a point 20 pixels in lands on bottom.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(bottom);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, top);
        // Frameless, so the label's top-left is the picture's top-left on the screen.
        auto label = std::make_unique<QLabel>(nullptr, Qt::FramelessWindowHint);
        label->setPixmap(QPixmap::fromImage(picture));
        label->setGeometry(QRect(at, picture.size()));
        label->show();
        // Returns null when the window never appears, which each caller verifies.
        if (!QTest::qWaitForWindowExposed(label.get()))
            return nullptr;
        return label;
    }

    // The picker is looked up among the colour row's descendants each time rather than kept.
    ScreenColourPicker *picker() const { return colours->findChild<ScreenColourPicker *>(); }

private slots:
    void initTestCase()
    {
        // The command table is filled once here and handed to every ColourControls that init
        // builds.
        addRowCommands(commands);
        // The offscreen platform cannot grab the pointer and keyboard for the picker nor raise
        // it; it says so on every pick.
        previousHandler = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
                // Messages starting with this text are dropped; every other one goes to the
                // handler that was installed before.
                if (!text.startsWith(QLatin1String("This plugin does not support")))
                    previousHandler(type, context, text);
            });
    }

    // Every test gets a new host, colour row and set of scripted dialogs.
    void init()
    {
        dialogs = ScriptedDialogs::install();
        host = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(host.get());
        colours = new ColourControls(commands, host.get());
        elsewhere = new QLineEdit(host.get());
        elsewhere->setObjectName(QStringLiteral("elsewhere"));
        layout->addWidget(colours);
        layout->addWidget(elsewhere);
        // The host's top edge at y 300 keeps it clear of the picture the pipette tests show at
        // (300, 100), 30 pixels high.
        host->move(0, 300);
        // The field would take the focus as the window's first control.
        elsewhere->setFocus();
        host->show();
        host->activateWindow();
        // Waiting for activation lets the later clicks and keys reach the focused widgets.
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
    }

    void cleanup()
    {
        host.reset();
        DialogProvider::install(nullptr);
    }

    // A new colour row starts with a white pen on a black back, a black transparent colour, and
    // six digits in the field.
    void startsWithWhitePenBlackBackAndBlackTransparent()
    {
        QCOMPARE(colours->penColor(), ColorRef(0xFFFFFF));
        QCOMPARE(colours->backColor(), ColorRef(0));
        QCOMPARE(colours->transparentColor(), ColorRef(0));
        QCOMPARE(field()->text(), QStringLiteral("FFFFFF"));
        QVERIFY(!colours->penColourEditing());
    }

    // The field's digits are read as the number RRGGBB, while ColorRef keeps red in its low byte.
    // For example, "abc" is 0x000ABC (red 00, green 0A, blue BC), which gives 0xBC0A00.
    void typingInTheField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<uint>("pen");
        // A partial entry already counts: "12" is 0x000012, pure blue 0x12, stored as 0x120000.
        QTest::newRow("12 is blue 0x12 at once") << "12"
                                                 << "12" << 0x120000u;
        QTest::newRow("G left out") << "12G"
                                    << "12" << 0x120000u;
        QTest::newRow("# left out") << "12#"
                                    << "12" << 0x120000u;
        QTest::newRow("space left out") << "1 2"
                                        << "12" << 0x120000u;
        QTest::newRow("lower case shown upper") << "abc"
                                                << "ABC" << 0xBC0A00u;
        QTest::newRow("RRGGBB") << "FF8000"
                                << "FF8000" << 0x0080FFu;
        // The seventh digit is refused, leaving "123456": red 12, green 34, blue 56, so 0x563412.
        QTest::newRow("no seventh digit") << "1234567"
                                          << "123456" << 0x563412u;
        // With no hex digit at all, the field stays empty and the pen reads 0.
        QTest::newRow("nothing but non-digits") << "#xyz"
                                                << "" << 0x000000u;
    }
    void typingInTheField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(uint, pen);
        QSignalSpy changed(colours, &ColourControls::coloursChanged);
        emptyTheField();
        QTest::keyClicks(field(), typed);
        QCOMPARE(field()->text(), shown);
        QCOMPARE(colours->penColor(), ColorRef(pen));
        QCOMPARE(colours->backColor(), ColorRef(0));
        // The pen follows each accepted key, so at least one change is signalled.
        QVERIFY(changed.count() > 0);

        leaveTheField();
        // Leaving the field rewrites it in full six-digit form for the same colour.
        QCOMPARE(field()->text(), sixDigits(pen));
        QCOMPARE(colours->penColor(), ColorRef(pen));
    }

    // A refused key must not move the caret; the next digit goes in where the caret was.
    void aNonDigitTypedLeavesTheCaretWhereItWas()
    {
        emptyTheField();
        QTest::keyClicks(field(), QStringLiteral("1234"));
        field()->setCursorPosition(2);
        QTest::keyClick(field(), Qt::Key_G);
        QCOMPARE(field()->text(), QStringLiteral("1234"));
        QCOMPARE(field()->cursorPosition(), 2);
        QTest::keyClick(field(), Qt::Key_9);
        QCOMPARE(field()->text(), QStringLiteral("12934"));
        QCOMPARE(field()->cursorPosition(), 3);
    }

    void pastingKeepsSixDigitsAtMost_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        // Hex digits are kept in order and the rest dropped: 1, 2, a, b, 3, 4, 5, 6, 7, 8, cut to
        // the first six, giving "12AB34".
        QTest::newRow("long mixed text") << "" << 0 << "  #12 ab-34 zz 56 78!"
                                         << "12AB34";
        QTest::newRow("web colour") << "" << 0 << "#c0ffee"
                                    << "C0FFEE";
        // Pasting abcdef at caret 2 in "1234" gives "12abcdef34", which is cut to six: "12AB34".
        QTest::newRow("into the middle") << "1234" << 2 << "abcdef"
                                         << "12AB34";
        // A paste with no hex digit leaves the text as it was.
        QTest::newRow("no digits") << "1234" << 4 << "xyz"
                                   << "1234";
    }
    void pastingKeepsSixDigitsAtMost()
    {
        QFETCH(QString, before);
        QFETCH(int, caret);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        emptyTheField();
        QTest::keyClicks(field(), before);
        field()->setCursorPosition(caret);
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(field(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field()->text(), shown);
        // The pen must match the shown text, whatever the paste kept.
        QCOMPARE(colours->penColor(), HexColour::fromHexText(shown));
    }

    void enterEndsEditingAndMovesTheFocusToTheMode()
    {
        QVERIFY(!colours->penColourEditing());
        QTest::mouseClick(field(), Qt::LeftButton);
        // Clicking into the field starts pen colour editing.
        QVERIFY(colours->penColourEditing());
        // A click selects the whole text, ready to be typed over.
        QCOMPARE(field()->selectedText(), QStringLiteral("FFFFFF"));
        QTest::keyClicks(field(), QStringLiteral("ff"));
        // "ff" replaces the selected text, so the pen is blue 0xFF, stored as 0xFF0000.
        QCOMPARE(colours->penColor(), ColorRef(0xFF0000));

        QTest::keyClick(field(), Qt::Key_Return);
        // Return ends the editing and moves the focus to the transparent mode box.
        QVERIFY(control<QComboBox>(host.get(), QStringLiteral("cbTransparentMode"))->hasFocus());
        QVERIFY(!colours->penColourEditing());
        // The field is padded to six digits once editing ends.
        QCOMPARE(field()->text(), QStringLiteral("0000FF"));

        QTest::mouseClick(field(), Qt::LeftButton);
        QVERIFY(colours->penColourEditing());
        // Keypad Enter ends the editing as Return does.
        QTest::keyClick(field(), Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(!colours->penColourEditing());

        QTest::mouseClick(field(), Qt::LeftButton);
        leaveTheField();
        QVERIFY(!colours->penColourEditing());
    }

    void swapAndDefaultMarks()
    {
        colours->setPenColor(0x123456);
        colours->setBackColor(0xABCDEF);
        QSignalSpy changed(colours, &ColourControls::coloursChanged);

        // Image3 swaps pen and back in one change, and the field and swatch show the pen's new
        // colour.
        QTest::mouseClick(control<QLabel>(host.get(), QStringLiteral("Image3")), Qt::LeftButton);
        QCOMPARE(colours->penColor(), ColorRef(0xABCDEF));
        QCOMPARE(colours->backColor(), ColorRef(0x123456));
        QCOMPARE(field()->text(), QStringLiteral("EFCDAB"));
        // ColorRef 0xABCDEF has red in its low byte, so the swatch paints RGB(0xEF, 0xCD, 0xAB).
        QCOMPARE(control<QFrame>(host.get(), QStringLiteral("pnlPenColor"))
                     ->palette()
                     .color(QPalette::Window),
                 QColor(0xEF, 0xCD, 0xAB));
        QCOMPARE(changed.count(), 1);

        // Image4 and Image5 each restore the white pen and black back.
        for (const char *mark : {"Image4", "Image5"}) {
            colours->setPenColor(0x123456);
            colours->setBackColor(0xABCDEF);
            QTest::mouseClick(control<QLabel>(host.get(), QLatin1String(mark)), Qt::LeftButton);
            QCOMPARE(colours->penColor(), ColorRef(0xFFFFFF));
            QCOMPARE(colours->backColor(), ColorRef(0));
            QCOMPARE(field()->text(), QStringLiteral("FFFFFF"));
            QCOMPARE(control<QFrame>(host.get(), QStringLiteral("pnlBackColor"))
                         ->palette()
                         .color(QPalette::Window),
                     QColor(Qt::black));
        }

        // The operations the X and D keys run.
        colours->setBackColor(0x00FF00);
        colours->swapColours();
        QCOMPARE(colours->penColor(), ColorRef(0x00FF00));
        QCOMPARE(colours->backColor(), ColorRef(0xFFFFFF));
        QCOMPARE(field()->text(), QStringLiteral("00FF00"));
        colours->resetColours();
        QCOMPARE(colours->penColor(), ColorRef(0xFFFFFF));
        QCOMPARE(colours->backColor(), ColorRef(0));
        // Resetting colours that are already the defaults signals nothing.
        changed.clear();
        colours->resetColours();
        QCOMPARE(changed.count(), 0);
    }

    // On the pen swatch, a right-click turns any colour but black to black and black to white,
    // with CTRL too but not with SHIFT. On the back swatch, any colour but black becomes white and
    // black stays. The transparent swatch toggles between black and white, with SHIFT too.
    void rightClickOnASwatch_data()
    {
        QTest::addColumn<QString>("swatch");
        QTest::addColumn<uint>("before");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<uint>("after");
        const QString pen = QStringLiteral("pnlPenColor");
        const QString back = QStringLiteral("pnlBackColor");
        const QString transparent = QStringLiteral("pnlTransparentColor");
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        QTest::newRow("pen dark grey to black") << pen << 0x404040u << none << 0x000000u;
        QTest::newRow("pen black to white") << pen << 0x000000u << none << 0xFFFFFFu;
        QTest::newRow("pen white to black") << pen << 0xFFFFFFu << none << 0x000000u;
        QTest::newRow("pen with CTRL still")
            << pen << 0x404040u << Qt::KeyboardModifiers(Qt::ControlModifier) << 0x000000u;
        QTest::newRow("pen not with SHIFT")
            << pen << 0x404040u << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0x404040u;
        QTest::newRow("back grey to white") << back << 0x404040u << none << 0xFFFFFFu;
        QTest::newRow("back black stays") << back << 0x000000u << none << 0x000000u;
        QTest::newRow("back not with SHIFT")
            << back << 0x404040u << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0x404040u;
        QTest::newRow("transparent white to black") << transparent << 0xFFFFFFu << none << 0u;
        QTest::newRow("transparent black to white") << transparent << 0u << none << 0xFFFFFFu;
        QTest::newRow("transparent with SHIFT too")
            << transparent << 0xFFFFFFu << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0u;
    }
    void rightClickOnASwatch()
    {
        QFETCH(QString, swatch);
        QFETCH(uint, before);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(uint, after);
        // All three colours are distinct, so a change to any swatch other than the clicked one
        // shows up.
        colours->setPenColor(0x010203);
        colours->setBackColor(0x040506);
        colours->setTransparentColor(0x070809);
        setColourOf(swatch, before);
        const ColorRef pen = colours->penColor(), back = colours->backColor(),
                       transparent = colours->transparentColor();
        QSignalSpy changed(colours, &ColourControls::coloursChanged);

        QTest::mouseClick(control<QFrame>(host.get(), swatch), Qt::RightButton, modifiers);
        QCOMPARE(colourOf(swatch), ColorRef(after));
        // The signal fires only when the colour actually changes.
        QCOMPARE(changed.count(), before == after ? 0 : 1);
        // The other colours stay, and the field shows the pen colour.
        if (swatch != QLatin1String("pnlPenColor"))
            QCOMPARE(colours->penColor(), pen);
        if (swatch != QLatin1String("pnlBackColor"))
            QCOMPARE(colours->backColor(), back);
        if (swatch != QLatin1String("pnlTransparentColor"))
            QCOMPARE(colours->transparentColor(), transparent);
        QCOMPARE(field()->text(), sixDigits(colours->penColor()));
        // A right click never opens the colour dialog.
        QVERIFY(dialogs->colorRequests.isEmpty());
    }

    void leftClickOnASwatchAsksForAColour_data()
    {
        QTest::addColumn<QString>("swatch");
        QTest::addColumn<std::optional<QColor>>("answer");
        QTest::addColumn<uint>("startedFrom");
        QTest::addColumn<uint>("after");
        // Red from the dialog is 0x0000FF as a ColorRef. An empty optional is a cancelled dialog.
        const std::optional<QColor> red = QColor(0xFF, 0, 0), cancel;
        // Pen 0x102030, back 0x405060, transparent 0x708090 at the start.
        QTest::newRow("pen, OK") << "pnlPenColor" << red << 0x102030u << 0x0000FFu;
        QTest::newRow("pen, cancel") << "pnlPenColor" << cancel << 0x102030u << 0x102030u;
        QTest::newRow("back, OK") << "pnlBackColor" << red << 0x405060u << 0x0000FFu;
        QTest::newRow("back, cancel") << "pnlBackColor" << cancel << 0x405060u << 0x405060u;
        // The transparent swatch's dialog opens on the pen colour, not on its own.
        QTest::newRow("transparent starts from the pen, OK")
            << "pnlTransparentColor" << red << 0x102030u << 0x0000FFu;
        QTest::newRow("transparent, cancel")
            << "pnlTransparentColor" << cancel << 0x102030u << 0x708090u;
    }
    void leftClickOnASwatchAsksForAColour()
    {
        QFETCH(QString, swatch);
        QFETCH(std::optional<QColor>, answer);
        QFETCH(uint, startedFrom);
        QFETCH(uint, after);
        colours->setPenColor(0x102030);
        colours->setBackColor(0x405060);
        colours->setTransparentColor(0x708090);
        dialogs->colorAnswers.enqueue(answer);
        QSignalSpy changed(colours, &ColourControls::coloursChanged);

        QTest::mouseClick(control<QFrame>(host.get(), swatch), Qt::LeftButton);
        QCOMPARE(dialogs->colorRequests.size(), 1);
        // The dialog must have been opened on this starting colour.
        QCOMPARE(dialogs->colorRequests.constFirst(), Colors::toQColor(startedFrom));
        QCOMPARE(colourOf(swatch), ColorRef(after));
        // Only an answered dialog signals a change.
        QCOMPARE(changed.count(), answer ? 1 : 0);
        QCOMPARE(field()->text(), sixDigits(colours->penColor()));
        if (swatch != QLatin1String("pnlPenColor"))
            QCOMPARE(colours->penColor(), ColorRef(0x102030));
    }

    void pipetteTakesAColourFromTheScreen_data()
    {
        QTest::addColumn<bool>("transparentPipette");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<uint>("pen");
        QTest::addColumn<uint>("back");
        QTest::addColumn<uint>("transparent");
        const uint picked = 0x563412; // RGB(0x12, 0x34, 0x56)
        QTest::newRow("pen") << false << Qt::KeyboardModifiers() << picked << 0x405060u
                             << 0x708090u;
        QTest::newRow("back with SHIFT") << false << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                         << 0x102030u << picked << 0x708090u;
        QTest::newRow("transparent")
            << true << Qt::KeyboardModifiers() << 0x102030u << 0x405060u << picked;
        QTest::newRow("transparent, SHIFT makes no difference")
            << true << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0x102030u << 0x405060u << picked;
    }
    void pipetteTakesAColourFromTheScreen()
    {
        QFETCH(bool, transparentPipette);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        // The pipette reads SHIFT from the keyboard; offscreen that is what the test's click
        // says, on a real display it is the real keyboard.
        if (modifiers && QGuiApplication::platformName() != QLatin1String("offscreen"))
            QSKIP("SHIFT comes from the real keyboard on this platform");
        colours->setPenColor(0x102030);
        colours->setBackColor(0x405060);
        colours->setTransparentColor(0x708090);
        // The picture's top-left on the screen; the points below are taken relative to it.
        const QPoint at(300, 100);
        auto picture = showPicture(at, qRgb(0x12, 0x34, 0x56), qRgb(0xFE, 0xDC, 0xBA));
        QVERIFY(picture);
        QSignalSpy changed(colours, &ColourControls::coloursChanged);

        if (transparentPipette)
            colours->startTransparentPipette();
        else
            colours->startPenPipette();
        ScreenColourPicker *surface = picker();
        QVERIFY(surface);
        QVERIFY(surface->isPicking());
        // Over the lower part of the picture, then over its top rows.
        QTest::mouseMove(surface, surface->mapFromGlobal(at + QPoint(20, 20)));
        // QTRY_COMPARE processes events until the hint matches or the timeout passes. The hint
        // gives decimal then hex, for example 0xFE, 0xDC, 0xBA as 254, 220, 186.
        QTRY_COMPARE(surface->hintText(), QStringLiteral("RGB(254, 220, 186)\nHex: FEDCBA"));
        const QPoint top = surface->mapFromGlobal(at + QPoint(5, 5));
        QTest::mouseMove(surface, top);
        QTRY_COMPARE(surface->hintText(), QStringLiteral("RGB(18, 52, 86)\nHex: 123456"));
        // Without modifiers, the pen pipette sets the pen and with SHIFT it sets the back; the
        // transparent pipette sets the transparent colour either way.
        QTest::mouseClick(surface, Qt::LeftButton, modifiers, top);

        QVERIFY(!surface->isPicking());
        // QTEST compares against the current row's column of that name.
        QTEST(colours->penColor(), "pen");
        QTEST(colours->backColor(), "back");
        QTEST(colours->transparentColor(), "transparent");
        QCOMPARE(field()->text(), sixDigits(colours->penColor()));
        // A pick signals exactly one change.
        QCOMPARE(changed.count(), 1);
    }

    void pipetteGivenUpChangesNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("ESC") << true;
        QTest::newRow("right click") << false;
    }
    // Both pipettes are started and given up in turn, and neither may change anything.
    void pipetteGivenUpChangesNothing()
    {
        QFETCH(bool, escape);
        auto picture = showPicture(QPoint(300, 100), qRgb(0x12, 0x34, 0x56), qRgb(1, 2, 3));
        QVERIFY(picture);
        QSignalSpy changed(colours, &ColourControls::coloursChanged);
        for (bool transparent : {false, true}) {
            if (transparent)
                colours->startTransparentPipette();
            else
                colours->startPenPipette();
            ScreenColourPicker *surface = picker();
            QVERIFY(surface && surface->isPicking());
            // The point is inside the picture's top rows, whose colour differs from all three
            // start colours.
            const QPoint over = surface->mapFromGlobal(QPoint(305, 105));
            QTest::mouseMove(surface, over);
            if (escape)
                QTest::keyClick(surface, Qt::Key_Escape);
            else
                QTest::mouseClick(surface, Qt::RightButton, {}, over);
            QVERIFY(!surface->isPicking());
        }
        // No colour was set in this test, so the start values must remain.
        QCOMPARE(colours->penColor(), ColorRef(0xFFFFFF));
        QCOMPARE(colours->backColor(), ColorRef(0));
        QCOMPARE(colours->transparentColor(), ColorRef(0));
        QCOMPARE(field()->text(), QStringLiteral("FFFFFF"));
        QCOMPARE(changed.count(), 0);
    }
};

QTEST_MAIN(TestColourControls)
#include "tst_colourcontrols.moc"
