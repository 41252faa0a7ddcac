// Protects the main window's keys as the user presses them: exact modifiers before the rows
// that take any, CTRL+X as redo and X as the colour swap, the S family, C, G, R and T, the
// keypad at its limits, the clipboard keys, and the key reaching the focused control as well.
#include "Controls.h"
#include "EditorSteps.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "TestPictures.h"
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "csource/CSourceWindow.h"
#include "display/SettingsWindow.h"
#include "picture/ImageControl.h"
#include "picture/PictureView.h"
#include "tools/AddTextWindow.h"
#include "tools/ColourControls.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QSlider>
#include <QToolButton>
#include <QtTest>
#include <memory>

class TestKeyTable : public QObject
{
    Q_OBJECT

private:
    TestEnvironment env;
    ScriptedDialogs *dialogs = nullptr;
    std::unique_ptr<AppWindows> windows;

    MainWindow *form() { return windows->mainWindow; }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(form(), Qt::Key(key), modifiers);
    }

    void edit()
    {
        PictureDocument::Edit step(form()->document());
        step.picture().setPixel(0, 0, qRgb(1, 2, 3));
    }

private slots:
    void init()
    {
        env.clearSettings();
        dialogs = ScriptedDialogs::install();
        dialogs->onDialog = [](QDialog *) { return int(QDialog::Rejected); };
        windows = std::make_unique<AppWindows>();
        form()->show();
        QTRY_VERIFY(form()->startupComplete());
        form()->activateWindow();
        form()->setFocus();
        showBlankPicture(form(), 16, 16, 0);
        form()->document().resetHistory();
        QGuiApplication::clipboard()->clear();
    }

    void cleanup()
    {
        windows.reset();
        DialogProvider::install(nullptr);
    }

    void undoRedoAndTheSwapShareTheirLetters()
    {
        form()->colours().setPenColor(0xFFFFFF);
        form()->colours().setBackColor(0x0000FF);
        edit();
        press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(form()->document().picture().pixel(0, 0), qRgb(0, 0, 0));
        press(Qt::Key_X, Qt::ControlModifier); // redo, not the swap
        QCOMPARE(form()->document().picture().pixel(0, 0), qRgb(1, 2, 3));
        QCOMPARE(form()->colours().penColor(), ColorRef(0xFFFFFF));
        press(Qt::Key_X, Qt::ShiftModifier); // any other modifiers: the swap
        QCOMPARE(form()->colours().penColor(), ColorRef(0x0000FF));
        press(Qt::Key_X);
        QCOMPARE(form()->colours().penColor(), ColorRef(0xFFFFFF));
        press(Qt::Key_D, Qt::AltModifier);
        QCOMPARE(form()->colours().backColor(), ColorRef(0));
    }

    void theSFamily_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("opens"); // a file dialog's caption, or the Settings window
        QTest::newRow("S") << 0 << "Settings";
        QTest::newRow("CTRL+S") << int(Qt::ControlModifier) << "Save SOURCE IMAGE";
        QTest::newRow("SHIFT+S") << int(Qt::ShiftModifier) << "Save SCALED IMAGE";
        QTest::newRow("ALT+S") << int(Qt::AltModifier) << "Settings";
    }

    void theSFamily()
    {
        QFETCH(int, modifiers);
        QFETCH(QString, opens);
        press(Qt::Key_S, Qt::KeyboardModifiers(modifiers));
        if (opens == QLatin1String("Settings")) {
            QCOMPARE(dialogs->dialogsShown.size(), 1);
            QCOMPARE(dialogs->dialogsShown.first().data(),
                     static_cast<QDialog *>(windows->settings));
            QVERIFY(dialogs->fileRequests.isEmpty());
        } else {
            QCOMPARE(dialogs->fileRequests.size(), 1);
            QCOMPARE(dialogs->fileRequests.first().caption, opens);
        }
    }

    void lettersForTheViewTheSourceAndTheTransparentColour()
    {
        PictureView &view = form()->view();
        press(Qt::Key_G);
        QVERIFY(view.gridShown());
        press(Qt::Key_R, Qt::ShiftModifier);
        QVERIFY(view.crossShown());
        press(Qt::Key_G);
        QVERIFY(!view.gridShown());
        QCOMPARE(form()->colours().transparentColor(), ColorRef(0));
        press(Qt::Key_T);
        QCOMPARE(form()->colours().transparentColor(), ColorRef(0xFFFFFF));
        press(Qt::Key_T);
        QCOMPARE(form()->colours().transparentColor(), ColorRef(0));
        // CTRL+SHIFT+C is neither copy: it generates the C source.
        press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(windows->cSource->isVisible());
        QVERIFY(QGuiApplication::clipboard()->mimeData() == nullptr ||
                !QGuiApplication::clipboard()->mimeData()->hasImage());
    }

    void keypadAtItsLimits()
    {
        QSlider *zoom = control<QSlider>(form(), "TrackBar1");
        zoom->setValue(30);
        press(Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(zoom->value(), 30);
        showBlankPicture(form(), 128, 16, 0);
        press(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(dialogs->messages.size(), 1);
        QCOMPARE(dialogs->messages.first().text,
                 QStringLiteral("The resolution of the source image is too high to enlarge it "
                                "further."));
        QCOMPARE(form()->document().picture().width(), 128);
        press(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(form()->document().picture().size(), QSize(64, 8));
        // Other modifiers with the keypad do nothing.
        press(Qt::Key_Plus, Qt::ShiftModifier | Qt::KeypadModifier);
        QCOMPARE(form()->document().picture().size(), QSize(64, 8));
    }

    void copyAndPaste()
    {
        const QImage picture = TestPictures::randomPicture(16, 16, 30, 8);
        form()->document().setPicture(picture);
        form()->refreshView();
        press(Qt::Key_V, Qt::ControlModifier); // nothing on the clipboard: silent
        QCOMPARE(form()->document().history().historyPos(), 0);
        press(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(form()->statusPanelText(1), QStringLiteral("Bitmap 1 copied to clipboard"));
        press(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form()->statusPanelText(1), QStringLiteral("Bitmap pasted from clipboard"));
        QCOMPARE(form()->document().picture(), picture);
        QCOMPARE(form()->document().history().historyPos(), 1);
        press(Qt::Key_C, Qt::ShiftModifier);
        QCOMPARE(form()->statusPanelText(1), QStringLiteral("Bitmap 2 copied to clipboard"));
        QCOMPARE(QGuiApplication::clipboard()->image().size(),
                 picture.size() * form()->view().magnification());
        // A picture larger than this one fills it from the top left; the rest is dropped.
        QImage big = TestPictures::randomPicture(40, 30, 30, 9);
        QGuiApplication::clipboard()->setImage(big);
        press(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form()->document().picture().size(), QSize(16, 16));
        QCOMPARE(form()->document().picture().pixel(15, 15), big.pixel(15, 15));
    }

    // A key pressed in a text field of the main window both acts and types; the pen colour
    // field takes its keys for itself.
    void keysReachTheFocusedFieldToo()
    {
        auto *brightness = control<QLineEdit>(form(), "edTbBright");
        brightness->setFocus();
        QTRY_VERIFY(brightness->hasFocus());
        brightness->clear();
        QTest::keyClick(brightness, Qt::Key_G);
        QVERIFY(form()->view().gridShown());
        QCOMPARE(brightness->text(), QStringLiteral("g"));
        auto *pen = control<QLineEdit>(form(), "edPenColor");
        pen->setFocus();
        QTRY_VERIFY(pen->hasFocus());
        edit();
        QTest::keyClick(pen, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(pen, Qt::Key_G);
        QCOMPARE(form()->document().picture().pixel(0, 0), qRgb(1, 2, 3));
        QVERIFY(form()->view().gridShown());
    }

    // CTRL+T opens Add Text: its OK chooses the text tool and puts the text on the clipboard,
    // where SHIFT and the left button place it; T alone is the transparent colour.
    void ctrlTOpensAddTextAndOkChoosesTheTextTool()
    {
        dialogs->onDialog = [](QDialog *d) {
            if (auto *text = qobject_cast<AddTextWindow *>(d))
                text->onCancelClicked();
            return d->result();
        };
        press(Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(dialogs->dialogsShown.size(), 1);
        QCOMPARE(form()->currentTool(), t_pen);
        QVERIFY(!control<QToolButton>(form(), "AdvGlowButton1")->isChecked());
        dialogs->onDialog = [](QDialog *d) {
            if (auto *text = qobject_cast<AddTextWindow *>(d)) {
                control<QLineEdit>(text, "Edit1")->setText(QStringLiteral("AB"));
                text->onOkClicked();
            }
            return d->result();
        };
        press(Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(form()->currentTool(), t_text);
        QVERIFY(control<QToolButton>(form(), "AdvGlowButton1")->isChecked());
        QCOMPARE(form()->statusPanelText(1),
                 QStringLiteral("Bitmap with text added to clipboard!"));
        const QImage text = QGuiApplication::clipboard()->image();
        QVERIFY(!text.isNull());
        // A press without SHIFT does nothing with the text tool; SHIFT places it. On white, the
        // placed text is the rendering itself, kept background or not.
        showBlankPicture(form(), 64, 32, 0xFFFFFF);
        form()->document().resetHistory();
        ImageControl *view = control<ImageControl>(form(), "Image2");
        const int m = form()->view().magnification();
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(m, m));
        QCOMPARE(form()->document().history().historyPos(), 0);
        // (A null point would be the view's centre to QTest.)
        QTest::mousePress(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(1, 1));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(1, 1));
        QCOMPARE(form()->document().history().historyPos(), 1);
        const QImage placed = form()->document().picture();
        bool glyphs = false;
        for (int y = 0; y < qMin(text.height(), 32); ++y)
            for (int x = 0; x < qMin(text.width(), 64); ++x) {
                QCOMPARE(placed.pixel(x, y) & 0xFFFFFF, text.pixel(x, y) & 0xFFFFFF);
                glyphs |= (placed.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
            }
        QVERIFY(glyphs);
    }
};

QTEST_MAIN(TestKeyTable)
#include "tst_keytable.moc"
