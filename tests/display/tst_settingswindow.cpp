// Protects the Settings window: its first-start values, the keys written on every close, the
// playback boxes' rule, the cross options' immediate redraw and "Set defaults", and the port
// list refilled when it drops down without losing a typed path.
#include "Controls.h"
#include "EditorSteps.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "app/SettingsStore.h"
#include "display/SerialLink.h"
#include "display/SettingsWindow.h"
#include "picture/ImageControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QtTest>
#include <memory>

// Each test function runs between init and cleanup, so it starts from cleared settings and a newly
// built AppWindows, and no value a test changes carries into the next one.
class TestSettingsWindow : public QObject
{
    Q_OBJECT

private:
    TestEnvironment env;
    // Owning the windows through a unique_ptr lets cleanup destroy them, and everything they hold,
    // before the next init builds a new set.
    std::unique_ptr<AppWindows> windows;

    SettingsWindow *settings() { return windows->settings; }

private slots:
    void init()
    {
        env.clearSettings();
        // Installed before AppWindows is constructed, so it is already in place while the windows
        // start up.
        ScriptedDialogs::install();
        windows = std::make_unique<AppWindows>();
        windows->mainWindow->show();
        // QTRY_VERIFY processes events and retries until startupComplete() is true or its timeout
        // ends, so the tests only touch the windows once startup has finished.
        QTRY_VERIFY(windows->mainWindow->startupComplete());
    }

    void cleanup() { windows.reset(); }

    // These are the values straight after clearSettings in init, with nothing stored yet.
    void firstStartValues()
    {
        SettingsWindow *s = settings();
        QCOMPARE(s->windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(s->portText(), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(s->baudText(), QStringLiteral("115200"));
        QVERIFY(!control<QCheckBox>(s, "cbxDisplayFromRAM")->isChecked());
        QVERIFY(control<QCheckBox>(s, "cbxPlayOnSrcImg")->isChecked());
        QVERIFY(control<QCheckBox>(s, "cbxPlayOnScaledImg")->isChecked());
        QVERIFY(!control<QCheckBox>(s, "cbxCrossDoubleWidth")->isChecked());
        QVERIFY(control<QCheckBox>(s, "cbxCrossDashLine")->isChecked());
        // 0x981FE0 is 9969632 in decimal, the value crossOptionsRedrawAtOnce expects to find
        // stored under cross_color.
        QCOMPARE(s->crossColor(), ColorRef(0x981FE0));
        const auto rows = s->displayRows();
        QVERIFY(rows[0].connected);
        QCOMPARE(rows[0].width, QStringLiteral("16"));
        QCOMPARE(rows[1].width, QStringLiteral("32"));
        QCOMPARE(rows[1].height, QStringLiteral("8"));
        QCOMPARE(rows[0].wirePosition, 3);
        QCOMPARE(control<QCheckBox>(s, "cbxDisp1connected")->text(),
                 QStringLiteral("Connected     "));
        QCOMPARE(control<QComboBox>(s, "cbBaud")->count(), 4);
    }

    // Escape closes the window without Save, yet com_port must already hold the typed path.
    void escapeStoresThePortButTheLinkKeepsItsOwn()
    {
        settings()->show();
        control<QComboBox>(settings(), "cbUploadPort")
            ->setEditText(QStringLiteral("/tmp/elsewhere"));
        QTest::keyClick(settings(), Qt::Key_Escape);
        QVERIFY(!settings()->isVisible());
        QCOMPARE(SettingsStore().readText(QStringLiteral("com_port"), QString()),
                 QStringLiteral("/tmp/elsewhere"));
        // The link takes a port only through Save or a connection.
        QVERIFY(windows->mainWindow->displayPanel().link().ComPort() !=
                QStringLiteral("/tmp/elsewhere"));
    }

    // Both boxes start checked (see firstStartValues); after the click on the source box the
    // scaled box must be clear, and after the click on the scaled box the source box must be
    // clear.
    void playbackBoxesRule()
    {
        QCheckBox *onSource = control<QCheckBox>(settings(), "cbxPlayOnSrcImg");
        QCheckBox *onScaled = control<QCheckBox>(settings(), "cbxPlayOnScaledImg");
        onSource->click();
        QVERIFY(!onScaled->isChecked());
        onScaled->click();
        QVERIFY(!onSource->isChecked());
    }

    void crossOptionsRedrawAtOnce()
    {
        MainWindow *f = windows->mainWindow;
        showBlankPicture(f, 16, 16, 0xFFFFFF);
        control<QSlider>(f, "TrackBar1")->setValue(20);
        control<QCheckBox>(f, "cbxGrid")->click();
        control<QCheckBox>(f, "cbxCross")->click();
        control<QCheckBox>(settings(), "cbxCrossDashLine")->click(); // solid now
        const ImageControl *view = control<ImageControl>(f, "Image2");
        // With the dashed line turned off, every pixel of column 160 from row 0 to 39 must be the
        // cross colour; a dash would leave a gap of another colour.
        for (int y = 0; y < 40; ++y)
            QCOMPARE(view->image().pixel(160, y), Colors::toRgb(settings()->crossColor()));
        // After the click on btnAddPicture the stored cross_color must be 9969632, the same colour
        // as 0x981FE0 in firstStartValues.
        control<QPushButton>(settings(), "btnAddPicture")->click();
        QCOMPARE(SettingsStore().readInt(QStringLiteral("cross_color"), -1), 9969632);
    }

    void portListRefillKeepsATypedPath()
    {
        QComboBox *port = control<QComboBox>(settings(), "cbUploadPort");
        // The typed path is not in the list, so a refill that replaced the edit text would lose
        // it.
        port->setEditText(QStringLiteral("/tmp/led"));
        port->showPopup(); // the list is filled again as it drops down
        port->hidePopup();
        QCOMPARE(settings()->portText(), QStringLiteral("/tmp/led"));
    }
};

QTEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
