// Protects the tool bar's whole-picture transforms as the user runs them: each button changes
// the document in one history step that one undo takes back, rolls follow "Roll / Move" and the
// back colour, and a refused size change says why and leaves no step.
#include "Controls.h"
#include "EditorSteps.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "TestPictures.h"
#include "app/MainWindow.h"
#include "tools/ColourControls.h"
#include "tools/PictureTransforms.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

// Converts both sides to RGB32 first, so two pictures with the same colours compare equal whatever
// format each one is stored in.
bool samePixels(const QImage &a, const QImage &b)
{
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestTransformCommands : public QObject
{
    Q_OBJECT

private:
    // Cleared by init before each window is built, so settings written in one test cannot shape
    // the next test's window.
    TestEnvironment env;
    // Collects the message boxes the window would show. init replaces it for each test, and the
    // refused-size test reads its messages.
    ScriptedDialogs *dialogs = nullptr;
    // Rebuilt by init for every test and destroyed in cleanup before the dialog provider is
    // removed.
    std::unique_ptr<MainWindow> window;

    // A picture opened from nowhere: counted as kept, with an empty history.
    void show(const QImage &picture)
    {
        window->document().setPicture(picture);
        // The history is reset after setPicture, so the loaded picture becomes the base. The first
        // button press then lands at history position 1, and one undo comes back here.
        window->document().resetHistory();
        // With the picture marked as kept here, the undo check can expect isModified to be false
        // again.
        window->document().markUnmodified();
        window->refreshView();
    }

    // Finds the tool button by object name under the window and presses it from code.
    void click(const char *button) { control<QToolButton>(window.get(), button)->click(); }

private slots:
    void init()
    {
        env.clearSettings();
        // Installed before the window exists, so any box the window shows is captured in dialogs.
        dialogs = ScriptedDialogs::install();
        window = std::make_unique<MainWindow>();
    }

    void cleanup()
    {
        // The window goes first, while the scripted provider is still installed; only then is the
        // provider cleared.
        window.reset();
        DialogProvider::install(nullptr);
    }

    void eachButtonIsOneUndoableStep_data()
    {
        // Each row names a tool button by object name and the size expected after it acts on a
        // 20x12 picture. Only rotate swaps the sides (12x20), double gives 40x24 and halve gives
        // 10x6.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QSize>("sizeAfter");
        QTest::newRow("roll left") << "AdvGlowButton9" << QSize(20, 12);
        QTest::newRow("roll right") << "AdvGlowButton10" << QSize(20, 12);
        QTest::newRow("roll up") << "AdvGlowButton11" << QSize(20, 12);
        QTest::newRow("roll down") << "AdvGlowButton12" << QSize(20, 12);
        QTest::newRow("rotate right") << "AdvGlowButton14" << QSize(12, 20);
        QTest::newRow("flip") << "AdvGlowButton20" << QSize(20, 12);
        QTest::newRow("invert") << "AdvGlowButton15" << QSize(20, 12);
        QTest::newRow("bright down") << "AdvGlowButton16" << QSize(20, 12);
        QTest::newRow("bright up") << "AdvGlowButton17" << QSize(20, 12);
        QTest::newRow("fill") << "AdvGlowButton8" << QSize(20, 12);
        QTest::newRow("double") << "AdvGlowButton24" << QSize(40, 24);
        QTest::newRow("halve") << "AdvGlowButton25" << QSize(10, 6);
    }

    void eachButtonIsOneUndoableStep()
    {
        QFETCH(QString, button);
        QFETCH(QSize, sizeAfter);
        const QImage before = TestPictures::randomPicture(20, 12, 40, 5);
        show(before);
        // Fill paints with the back colour, so setting one here makes its result differ from the
        // random picture.
        window->colours().setBackColor(0x336699);
        click(qPrintable(button));
        const QImage after = window->document().picture();
        QCOMPARE(after.size(), sizeAfter);
        // Every button must change at least one pixel, so a button that does nothing fails here.
        QVERIFY(!samePixels(after, before));
        QVERIFY(window->document().isModified());
        QCOMPARE(window->statusPanelText(0),
                 QStringLiteral("Size: %1x%2px").arg(sizeAfter.width()).arg(sizeAfter.height()));
        // Exactly one history step: position 1 counted from the base that show reset.
        QCOMPARE(window->document().history().historyPos(), 1);
        // QTRY_ waits in case the undo button's enabled state is updated only after the click
        // returns.
        QTRY_VERIFY(control<QToolButton>(window.get(), "btnUNDO")->isEnabled());
        click("btnUNDO");
        // One undo brings the picture back pixel for pixel, and the document counts as kept again.
        QVERIFY(samePixels(window->document().picture(), before));
        QVERIFY(!window->document().isModified());
    }

    void rollsFollowRollOrMoveAndTheBackColour()
    {
        // A 6x4 picture, small enough that a whole column can be checked row by row.
        const QImage src = TestPictures::randomPicture(6, 4, 20, 9);
        show(src);
        // The value has red in its low byte, which is why 0x0000FF reads back as qRgb(255, 0, 0)
        // below.
        window->colours().setBackColor(0x0000FF); // red
        // With Roll / Move as the new window has it, the left-roll button must give exactly the
        // pixels of PictureTransforms::rolled called with these arguments.
        click("AdvGlowButton9");
        QVERIFY(samePixels(
            window->document().picture(),
            PictureTransforms::rolled(src, PictureTransforms::Direction::Left, true, 0)));
        // With Roll / Move unchecked, the next right roll becomes a move: the column it uncovers
        // must be filled with the back colour.
        control<QCheckBox>(window.get(), "cbxRoll")->setChecked(false);
        click("AdvGlowButton10");
        // After the move to the right, column 0 is the uncovered one, and all 4 of its rows must
        // be red.
        for (int y = 0; y < 4; ++y)
            QCOMPARE(window->document().picture().pixel(0, y), qRgb(255, 0, 0));
        // Fill paints the back colour, checked here at pixel (3, 2).
        click("AdvGlowButton8");
        QCOMPARE(window->document().picture().pixel(3, 2), qRgb(255, 0, 0));
    }

    void refusedSizeChangesSayWhyAndLeaveNoStep_data()
    {
        // Each row gives a size the button refuses, 128x8 for double and 8x32 for halve, with the
        // exact text its message must carry.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("128 x 8 doubled")
            << QSize(128, 8) << "AdvGlowButton24"
            << "The resolution of the source image is too high to enlarge it further.";
        QTest::newRow("8 x 32 halved")
            << QSize(8, 32) << "AdvGlowButton25"
            << "The resolution of the source image is too small to reduce it further.";
    }

    void refusedSizeChangesSayWhyAndLeaveNoStep()
    {
        QFETCH(QSize, size);
        QFETCH(QString, button);
        QFETCH(QString, message);
        const QImage src = TestPictures::randomPicture(size.width(), size.height(), 9, 2);
        show(src);
        click(qPrintable(button));
        // Exactly one box, and it must be critical, with the fixed title and the row's text.
        QCOMPARE(dialogs->messages.size(), 1);
        QCOMPARE(dialogs->messages[0].icon, QMessageBox::Critical);
        QCOMPARE(dialogs->messages[0].title, QStringLiteral(" BŁĄD !"));
        QCOMPARE(dialogs->messages[0].text, message);
        // A refused change leaves the picture, history position 0 and the kept state just as show
        // set them.
        QVERIFY(samePixels(window->document().picture(), src));
        QCOMPARE(window->document().history().historyPos(), 0);
        QVERIFY(!window->document().isModified());
    }

    // While the pen colour is typed, the window's keys are the field's: keypad + does not zoom.
    void keysAreOffWhileThePenColourIsTyped()
    {
        // The window must be shown and exposed before key events sent to it, or to its focus
        // widget, are delivered.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QSlider *zoom = control<QSlider>(window.get(), "TrackBar1");
        const int before = zoom->value();
        // On the window, keypad + steps the zoom slider up by one; this is the baseline the
        // field's key is compared against.
        QTest::keyClick(window.get(), Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(zoom->value(), before + 1);
        QLineEdit *field = control<QLineEdit>(window.get(), "edPenColor");
        window->activateWindow();
        // The window is activated first so the field can take focus; QTRY_ waits until focus has
        // actually arrived.
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // The colour controls must report that the pen colour is being edited before the key is
        // sent.
        QVERIFY(window->colours().penColourEditing());
        // The same key sent to the field must leave the zoom at before + 1 and the field's text at
        // FFFFFF.
        QTest::keyClick(field, Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(zoom->value(), before + 1);
        QCOMPARE(field->text(), QStringLiteral("FFFFFF"));
    }
};

QTEST_MAIN(TestTransformCommands)
#include "tst_transformcommands.moc"
