// Protects the " Physical display " controls and the Settings window's display records as the
// user drives them against a virtual LED display: the setup command after connecting, one
// command for a burst of brightness changes, typed brightness, X/Y moves, the selector, the
// sliding panel, and reconnection when the display's port comes back.
#include "Controls.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "app/SettingsStore.h"
#include "display/SerialLink.h"
#include "display/SettingsWindow.h"
#include "tools/ColourControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <csignal>
#include <memory>

// This class has only initTestCase and cleanupTestCase, so QtTest runs all its slots in order
// against one display process and one set of windows. Each test starts from the state the one
// before it left.
class TestDisplayControls : public QObject
{
    Q_OBJECT

private:
    TestEnvironment env;
    std::unique_ptr<AppWindows> windows;
    // The virtual display runs as a separate process. stopDisplay resets it and startDisplay
    // replaces it.
    std::unique_ptr<QProcess> display;
    // The path the virtual display is told to create; the settings name it as the app's port.
    QString link;
    QStringList lines; // what the virtual display printed, one message a line

    void startDisplay()
    {
        // The child gets the offscreen platform so that it runs without a screen.
        display = std::make_unique<QProcess>();
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        pe.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        display->setProcessEnvironment(pe);
        // Only complete lines are taken; a partial line waits for the next readyRead.
        connect(display.get(), &QProcess::readyReadStandardOutput, this, [this] {
            while (display->canReadLine())
                lines << QString::fromUtf8(display->readLine()).trimmed();
        });
        // Runs pixlorn-cli from the test binary's folder in virtual-display mode on the link path.
        display->start(QCoreApplication::applicationDirPath() + QStringLiteral("/pixlorn-cli"),
                       {QStringLiteral("virtual-display"), QStringLiteral("--link"), link});
        QVERIFY(display->waitForStarted());
        // The display counts as ready once the link path exists as a symbolic link, which may take
        // up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(link).isSymLink(), 10000);
    }

    void stopDisplay()
    {
        // Nothing happens when no display is running, so cleanupTestCase can call this after a
        // test has already stopped it.
        if (!display)
            return;
        ::kill(pid_t(display->processId()), SIGTERM);
        display->waitForFinished(10000);
        display.reset();
    }

    // Setup lines are the configuration commands the display received; frame lines are the
    // pictures it received.
    QStringList setups() const { return lines.filter(QStringLiteral("setup:")); }
    QStringList frames() const { return lines.filter(QStringLiteral("frame:")); }
    MainWindow *form() { return windows->mainWindow; }

private slots:
    // The display is started and the port saved before AppWindows is built, so the main window
    // finds the link at startup.
    void initTestCase()
    {
        link = env.root() + QStringLiteral("/led");
        startDisplay();
        SettingsStore store;
        store.saveBool(QStringLiteral("play_from_ram"), true);
        store.saveText(QStringLiteral("com_port"), link);
        ScriptedDialogs::install();
        windows = std::make_unique<AppWindows>();
        form()->show();
        QTRY_VERIFY(form()->startupComplete());
    }

    void cleanupTestCase()
    {
        windows.reset();
        stopDisplay();
    }

    void setupCommandAndPictureFollowTheConnection()
    {
        // The link must connect within 5 s before the first setup command is looked for.
        QTRY_VERIFY_WITH_TIMEOUT(form()->displayPanel().link().Connected(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!setups().isEmpty(), 5000);
        // The first setup describes display 0 at 16 x 16 with brightness 30.
        QCOMPARE(setups().first(),
                 QStringLiteral("setup: display 0, origin 0, 16 x 16, wiring 3, brightness 30, "
                                "stacked 0"));
        QTRY_VERIFY_WITH_TIMEOUT(!frames().isEmpty(), 5000);
        QVERIFY(frames().last().contains(QStringLiteral("16 x 16 at (0, 0)")));
        // Panel1 grows to 214 once connected; the reconnection test expects it to fall below 156
        // when the link is gone.
        QTRY_COMPARE(control<QFrame>(form(), "Panel1")->height(), 214);
        QVERIFY(control<QLabel>(form(), "imgComConnected")->isVisible());
    }

    void burstOfBrightnessChangesSendsOneCommand()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!setups().isEmpty(), 5000);
        const int before = int(setups().size());
        QSlider *brightness = control<QSlider>(form(), "tbBright");
        // Four values are set in one go, before any event runs.
        for (int v : {40, 50, 60, 70})
            brightness->setValue(v);
        // The edit follows each change at once, even though the command waits.
        QCOMPARE(control<QLineEdit>(form(), "edTbBright")->text(), QStringLiteral("70 %"));
        // Exactly one new setup command follows the burst, and it carries the last value.
        QTRY_COMPARE_WITH_TIMEOUT(int(setups().size()), before + 1, 5000);
        QVERIFY(setups().last().contains(QStringLiteral("brightness 70")));
        // Nothing more is pending after the one command.
        QVERIFY(!control<QTimer>(form(), "tmrTbBright")->isActive());
    }

    void typedBrightnessIsKeptInRange()
    {
        QSlider *brightness = control<QSlider>(form(), "tbBright");
        QLineEdit *typed = control<QLineEdit>(form(), "edTbBright");
        const int before = int(setups().size());
        typed->setText(QStringLiteral("150"));
        QTest::keyClick(typed, Qt::Key_Return);
        // The typed 150 is clamped to 100.
        QCOMPARE(brightness->value(), 100);
        QTRY_COMPARE_WITH_TIMEOUT(int(setups().size()), before + 1, 5000);
        QVERIFY(setups().last().contains(QStringLiteral("brightness 100")));
        typed->setText(QStringLiteral("abc"));
        QTest::keyClick(typed, Qt::Key_Return);
        // Text that is not a number sets 50.
        QCOMPARE(brightness->value(), 50);
    }

    void positionMovesThePictureAndDoubleClickResets()
    {
        QSpinBox *x = control<QSpinBox>(form(), "spedXdisplay");
        // A new X value must bring a frame placed at (5, 0) within 5 s.
        x->setValue(5);
        QTRY_VERIFY_WITH_TIMEOUT(frames().last().contains(QStringLiteral("at (5, 0)")), 5000);
        QCOMPARE(form()->displayPanel().offset().x(), 5);
        // The double-click goes to the spin box's inner line edit, which is the widget that
        // receives mouse events.
        QLineEdit *text = x->findChild<QLineEdit *>();
        QVERIFY(text);
        QTest::mouseDClick(text, Qt::LeftButton);
        // The double-click resets X to 0, and a new frame at (0, 0) follows.
        QCOMPARE(x->value(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(frames().last().contains(QStringLiteral("at (0, 0)")), 5000);
    }

    void savedRecordsRebuildTheSelector()
    {
        // Display 1 is switched off and displays 2 and 3 on, with their sizes typed into the
        // Settings window.
        SettingsWindow *settings = windows->settings;
        control<QCheckBox>(settings, "cbxDisp1connected")->setChecked(false);
        control<QCheckBox>(settings, "cbxDisp2connected")->setChecked(true);
        control<QLineEdit>(settings, "edDisp2width")->setText(QStringLiteral("32"));
        control<QLineEdit>(settings, "edDisp2height")->setText(QStringLiteral("8"));
        // Kept to a byte: 44.
        control<QLineEdit>(settings, "edDisp2mbri")->setText(QStringLiteral("300"));
        control<QCheckBox>(settings, "cbxDisp3connected")->setChecked(true);
        control<QLineEdit>(settings, "edDisp3width")->setText(QStringLiteral("20"));
        // Not a number: display 3's default 8.
        control<QLineEdit>(settings, "edDisp3height")->setText(QStringLiteral("abc"));
        // The back colour is set before Save; the blank picture made from it is checked further
        // down.
        form()->colours().setBackColor(0x0000FF);
        // An edit made before Save survives it: Save changes the records, never the picture.
        const QImage edited = form()->document().picture().copy();
        form()->document().setFileName(QStringLiteral("/x/mine.png"));
        // AdvGlowButton4 is Save.
        control<QPushButton>(settings, "AdvGlowButton4")->click();
        QComboBox *selector = control<QComboBox>(form(), "cbxDisplayNr");
        // With display 1 off the selector has two rows, and records 1 and 2 map to rows 0 and 1.
        QCOMPARE(selector->count(), 2);
        QCOMPARE(selector->itemText(0), QStringLiteral("RES 32x8"));
        QCOMPARE(selector->itemText(1), QStringLiteral("RES 20x8"));
        QCOMPARE(form()->displayPanel().records()[1].idx, 0);
        QCOMPARE(form()->displayPanel().records()[2].idx, 1);
        // 300 minus 256 is 44, the value both the slider and the stored d2_max_bri show.
        QCOMPARE(control<QSlider>(form(), "tbBright")->value(), 44);
        QCOMPARE(form()->document().picture(), edited);
        QCOMPARE(form()->document().fileName(), QStringLiteral("/x/mine.png"));
        QCOMPARE(SettingsStore().readInt(QStringLiteral("d2_max_bri"), -1), 44);
        // The height "abc" was stored as 8.
        QCOMPARE(SettingsStore().readInt(QStringLiteral("d3_height"), -1), 8);

        // Choosing the 20 x 8 display makes a blank picture in the back colour.
        form()->document().setFileName(QStringLiteral("/x/old.png"));
        const int historyBefore = form()->document().history().historyPos();
        selector->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
        // test emits it itself.
        emit selector->activated(1);
        QCOMPARE(form()->document().picture().size(), QSize(20, 8));
        // The test expects setBackColor(0x0000FF) to fill the picture with QRgb 0xFF0000, so the
        // two values are in opposite byte orders.
        QCOMPARE(form()->document().picture().pixel(3, 3) & 0xFFFFFF, 0xFF0000u);
        QVERIFY(form()->document().fileName().isEmpty());
        QVERIFY(!form()->windowTitle().contains(QLatin1String("old.png")));
        // The blank picture has no file name, the old name leaves the title, and the document is
        // unmodified.
        QVERIFY(!form()->document().isModified());
        // One undoable step: undo gives back the picture that was there before.
        QCOMPARE(form()->document().history().historyPos(), historyBefore + 1);
        QToolButton *undo = control<QToolButton>(form(), "btnUNDO");
        QToolButton *redo = control<QToolButton>(form(), "btnREDO");
        QTRY_VERIFY(undo->isEnabled());
        // Undo must give back the edited picture from before Save.
        undo->click();
        QCOMPARE(form()->document().picture().convertToFormat(QImage::Format_RGB32),
                 edited.convertToFormat(QImage::Format_RGB32));
        QTRY_VERIFY(redo->isEnabled());
        redo->click();
        QCOMPARE(form()->document().picture().size(), QSize(20, 8));
        // After redo, a setup command for display 1 at 20 x 8 must reach the virtual display.
        QTRY_VERIFY_WITH_TIMEOUT(setups().last().contains(QStringLiteral("20 x 8")), 5000);
        QVERIFY(setups().last().startsWith(QStringLiteral("setup: display 1,")));
    }

    // A picture the display link cannot take is said once in status panel 1, not per redraw.
    void refusedPictureIsReportedOncePerReason()
    {
        QLabel *connected = control<QLabel>(form(), "imgComConnected");
        QTRY_VERIFY_WITH_TIMEOUT(connected->isVisible(), 5000);
        const QImage before = form()->document().picture();
        // The picture is 300 pixels wide, over the 256 limit the message names.
        QImage wide(300, 20, QImage::Format_RGB32);
        wide.fill(Qt::green);
        const int framesBefore = int(frames().size());
        form()->document().setPicture(wide);
        form()->refreshView();
        QCOMPARE(form()->statusPanelText(1),
                 QStringLiteral("not sent to the display: the picture is 300 x 20 pixels and the "
                                "display link takes pictures of at most 256 x 256"));
        // Another message replaces the notice, and redrawing the same refused picture does not
        // bring the notice back.
        form()->showStatusMessage(QStringLiteral("something else"));
        form()->refreshView();
        QCOMPARE(form()->statusPanelText(1), QStringLiteral("something else"));

        // 90 x 90 fits the size guard but its frame is over 8192 bytes: another reason.
        QImage big(90, 90, QImage::Format_RGB32);
        big.fill(Qt::blue);
        form()->document().setPicture(big);
        form()->refreshView();
        // 90 x 90 x 3 is 24300, and the message counts 24312, which is 12 bytes more.
        QVERIFY(form()->statusPanelText(1).startsWith(
            QStringLiteral("not sent to the display: it is 24312 bytes long")));

        // A picture that goes through clears the memory: the next refusal is said again.
        form()->document().setPicture(before);
        form()->refreshView();
        QTRY_VERIFY_WITH_TIMEOUT(int(frames().size()) > framesBefore, 5000);
        form()->document().setPicture(wide);
        form()->refreshView();
        QVERIFY(form()->statusPanelText(1).startsWith(QStringLiteral("not sent to the display")));
        // The earlier picture is restored for the tests that follow.
        form()->document().setPicture(before);
        form()->refreshView();
    }

    void connectionIndicatorSaysPortAndState()
    {
        QLabel *connected = control<QLabel>(form(), "imgComConnected");
        QTRY_VERIFY_WITH_TIMEOUT(connected->isVisible(), 5000);
        // The tooltip names the port and says it is connected.
        QCOMPARE(connected->toolTip(), QStringLiteral("Display port %1: connected").arg(link));
    }

    void vanishedPortTurnsTheControlsBackAndItsReturnReconnects()
    {
        QTRY_VERIFY(form()->displayPanel().link().Connected());
        // What the brightness control shows goes out again after the reconnection.
        control<QSlider>(form(), "tbBright")->setValue(77);
        QTRY_VERIFY_WITH_TIMEOUT(
            !setups().isEmpty() && setups().last().contains(QStringLiteral("brightness 77")), 5000);
        // Stopping the display removes the port out from under the link.
        stopDisplay();
        QTRY_VERIFY_WITH_TIMEOUT(!form()->displayPanel().link().Connected(), 5000);
        QTRY_VERIFY(control<QLabel>(form(), "imgComDisconnected")->isVisible());
        const QFrame *topPanel = control<QFrame>(form(), "Panel1");
        // The panel slides back below 156 within 6 s.
        QTRY_VERIFY_WITH_TIMEOUT(topPanel->height() < 156, 6000);
        // The lines are cleared so the checks below see only the new process's output.
        lines.clear();
        // The display restarts on the same link path, which the app still has as its port.
        startDisplay();
        QTRY_VERIFY_WITH_TIMEOUT(form()->displayPanel().link().Connected(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!frames().isEmpty(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(topPanel->height(), 214, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!setups().isEmpty(), 5000);
        // On failure the message shows the last setup line.
        QVERIFY2(setups().last().contains(QStringLiteral("brightness 77")),
                 qPrintable(setups().last()));
    }

    // A port that cannot be opened is named in status panel 1 with the link's reason.
    void portThatCannotBeOpenedIsReported()
    {
        SettingsWindow *settings = windows->settings;
        const QString missing = env.root() + QStringLiteral("/no-such-port");
        // The port is set to a path that does not exist.
        control<QComboBox>(settings, "cbUploadPort")->setEditText(missing);
        // Save brings the link up on the port the window names.
        control<QPushButton>(settings, "AdvGlowButton4")->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            form()->statusPanelText(1).startsWith(
                QStringLiteral("display port %1 cannot be opened: ").arg(missing)),
            5000);
        // A reason must follow the prefix, so the message is longer than the prefix alone.
        QVERIFY(form()->statusPanelText(1).size() >
                QStringLiteral("display port %1 cannot be opened: ").arg(missing).size());
        const QString tip = control<QLabel>(form(), "imgComDisconnected")->toolTip();
        // The disconnected indicator's tooltip names the missing port and says it cannot be
        // opened.
        QVERIFY(tip.contains(missing));
        QVERIFY(tip.contains(QLatin1String("cannot be opened")));
    }
};

QTEST_MAIN(TestDisplayControls)
#include "tst_display_controls.moc"
