// Protects the selection and the floating paste on the magnified view: ALT copies and CTRL
// fills the same cells whichever way the rectangle is dragged, a plain click does neither, and
// SHIFT floats the clipboard's picture, dropped only by a release with SHIFT still held.
#include "Controls.h"
#include "EditorSteps.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "TestPictures.h"
#include "app/MainWindow.h"
#include "picture/ImageControl.h"
#include "tools/ColourControls.h"

#include <QClipboard>
#include <QMimeData>
#include <QMouseEvent>
#include <QSlider>
#include <QToolButton>
#include <QtTest>
#include <memory>

class TestSelection : public QObject
{
    Q_OBJECT

private:
    // Its settings are cleared at the start of every test, so one test's stored options do not
    // reach the next.
    TestEnvironment env;
    // It is installed fresh in each init and records the messages the window shows. The tests read
    // them instead of real dialogs.
    ScriptedDialogs *dialogs = nullptr;
    std::unique_ptr<MainWindow> window;
    ImageControl *view = nullptr;
    QImage start;

    QImage picture() const { return window->document().picture(); }
    // This is the position in the document's history. resetHistory in init makes it 0, and each
    // edit moves it on by one.
    int step() const { return window->document().history().historyPos(); }
    // The factor 4 matches the slider value 4 set in init. The offset (1, 2) lands inside the
    // cell, so cell (2, 3) becomes widget point (9, 14).
    QPoint at(QPoint cell) const { return cell * 4 + QPoint(1, 2); }

    void send(QEvent::Type type, QPoint cell, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers)
    {
        const QPoint pos = at(cell);
        // The global position is mapped from the view, so the event is consistent for code that
        // reads either coordinate. sendEvent delivers it synchronously, so its effects can be
        // checked on the next line.
        QMouseEvent event(type, pos, view->mapToGlobal(pos), button, buttons, modifiers);
        QCoreApplication::sendEvent(view, &event);
    }

    // Press at from, drag to to, release there, with these modifiers throughout (or, for the
    // release, releaseModifiers).
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers,
              std::optional<Qt::KeyboardModifiers> releaseModifiers = std::nullopt)
    {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
        // The move to the midpoint (integer division) comes before the move to the end, so the
        // view sees a drag rather than a jump. During moves the button field is NoButton while
        // buttons still holds the left button.
        send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton, modifiers);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
        // Release modifiers default to the drag's own. Passing others lets a test let go of SHIFT
        // before the button.
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton,
             releaseModifiers.value_or(modifiers));
    }

private slots:
    void init()
    {
        env.clearSettings();
        // Dialogs are installed before the window is made, so the window uses the scripted
        // provider.
        dialogs = ScriptedDialogs::install();
        window = std::make_unique<MainWindow>();
        window->show();
        view = control<ImageControl>(window.get(), "Image2");
        start = TestPictures::randomPicture(12, 10, 50, 3);
        // The picture is set before resetHistory, so the test picture is step 0 and setting it
        // cannot be undone.
        window->document().setPicture(start);
        window->document().resetHistory();
        control<QSlider>(window.get(), "TrackBar1")->setValue(4);
        window->refreshView();
        control<QToolButton>(window.get(), "AdvGlowButton26")->click();
        // Clearing the clipboard lets a SHIFT drag in a test start with no picture to float.
        QGuiApplication::clipboard()->clear();
    }

    void cleanup()
    {
        // The window is destroyed before the dialog provider is removed, so it never runs without
        // one.
        window.reset();
        DialogProvider::install(nullptr);
    }

    void altCopiesTheSameCellsEitherWay_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::newRow("down and right") << QPoint(2, 3) << QPoint(5, 5);
        QTest::newRow("up and left") << QPoint(5, 5) << QPoint(2, 3);
        QTest::newRow("up and right") << QPoint(2, 5) << QPoint(5, 3);
    }

    void altCopiesTheSameCellsEitherWay()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        drag(from, to, Qt::AltModifier);
        const QImage copied = QGuiApplication::clipboard()->image();
        // From (2, 3) to (5, 5) copies 3 x 2 cells: x 2 to 4 and y 3 to 4. The cell under the
        // release is left out, whichever corner the drag starts from.
        QCOMPARE(copied.size(), QSize(3, 2));
        QCOMPARE(copied.convertToFormat(QImage::Format_RGB32), start.copy(2, 3, 3, 2));
        QCOMPARE(window->statusPanelText(1),
                 QStringLiteral("Selected area 3x2 copied to clipboard"));
        QCOMPARE(window->copiedSelectionSize(), QSize(3, 2));
        // Copying leaves both the picture and the history step unchanged.
        QCOMPARE(picture(), start);
        QCOMPARE(step(), 0);
        // A plain click afterwards copies nothing and fills nothing.
        QGuiApplication::clipboard()->clear();
        drag(QPoint(1, 1), QPoint(1, 1), Qt::NoModifier);
        // After clear() the clipboard may have no mime data at all, so both cases count as nothing
        // copied.
        QVERIFY(!QGuiApplication::clipboard()->mimeData() ||
                !QGuiApplication::clipboard()->mimeData()->hasImage());
        QCOMPARE(picture(), start);
    }

    void ctrlFillsWithThePenColourAsOneStep()
    {
        // 0x00FF00 as a ColorRef is green in either byte order, which matches the qRgb(0, 255, 0)
        // expected below.
        window->colours().setPenColor(0x00FF00);
        drag(QPoint(8, 7), QPoint(4, 2), Qt::ControlModifier);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) {
                // The drag runs from (8, 7) up to (4, 2), and x 4 to 7, y 2 to 6 are filled. The
                // lower corner is included and the upper excluded, as for the copy.
                const bool inside = x >= 4 && x < 8 && y >= 2 && y < 7;
                QCOMPARE(picture().pixel(x, y), inside ? qRgb(0, 255, 0) : start.pixel(x, y));
            }
        QCOMPARE(step(), 1);
        QVERIFY(window->document().undo());
        QCOMPARE(picture(), start);
    }

    void shiftFloatsTheClipboardAndDropsItWithShiftHeld()
    {
        // This copy puts start's cells x 0 to 2, y 0 to 1 on the clipboard for the float below.
        drag(QPoint(0, 0), QPoint(3, 2), Qt::AltModifier); // 3 x 2 from the corner
        // Let go of SHIFT before the button: nothing changes, the tool stays.
        control<QToolButton>(window.get(), "btnDrawLine")->click();
        // SHIFT is released before the button, so the float is dropped nowhere, with no edit and
        // no message.
        drag(QPoint(6, 6), QPoint(7, 7), Qt::ShiftModifier, Qt::NoModifier);
        QCOMPARE(picture(), start);
        QCOMPARE(step(), 0);
        QCOMPARE(window->currentTool(), t_line);
        QVERIFY(dialogs->messages.isEmpty());
        // Dropped near the bottom-right corner: what falls outside is left out.
        drag(QPoint(6, 6), QPoint(10, 9), Qt::ShiftModifier);
        QCOMPARE(picture().size(), start.size());
        // The float's top-left lands on the release cell (10, 9). Only its first row's first two
        // pixels fit in the 12 x 10 picture, and (9, 9) keeps its own pixel.
        QCOMPARE(picture().pixel(10, 9), start.pixel(0, 0));
        QCOMPARE(picture().pixel(11, 9), start.pixel(1, 0));
        QCOMPARE(picture().pixel(9, 9), start.pixel(9, 9));
        QCOMPARE(step(), 1);
        // The view shows the picture again, not the floating one.
        const QImage shown = view->image();
        window->refreshView();
        QCOMPARE(shown, view->image());
    }

    void shiftWithoutAPictureOrWithTheBucket()
    {
        // Init cleared the clipboard, so this SHIFT drag finds no picture and shows exactly one
        // message.
        drag(QPoint(2, 2), QPoint(4, 4), Qt::ShiftModifier);
        QCOMPARE(dialogs->messages.size(), 1);
        QCOMPARE(dialogs->messages.first().text, QStringLiteral("No valid image on the clipboard"));
        QCOMPARE(dialogs->messages.first().title, QStringLiteral(" BŁĄD !"));
        QGuiApplication::clipboard()->setImage(TestPictures::randomPicture(2, 2, 4, 1));
        // After a valid image is placed on the clipboard and this tool is chosen, the SHIFT drag
        // changes nothing and adds no second message.
        control<QToolButton>(window.get(), "AdvGlowButton6")->click();
        drag(QPoint(2, 2), QPoint(4, 4), Qt::ShiftModifier);
        QCOMPARE(picture(), start);
        QCOMPARE(dialogs->messages.size(), 1);
    }
};

QTEST_MAIN(TestSelection)
#include "tst_selection.moc"
