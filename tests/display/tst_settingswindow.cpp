// Protects the Settings window: its first-start values, the keys written on every close, the
// playback boxes' rule, the cross options' immediate redraw and "Set defaults", and the port
// list refilled when it drops down without losing a typed path.
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "app/AppWindows.h"
#include "app/SettingsStore.h"
#include "app/MainWindow.h"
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

class TestSettingsWindow : public QObject
{
    Q_OBJECT

private:
    TestEnvironment env;
    std::unique_ptr<AppWindows> windows;

    SettingsWindow *settings() { return windows->frmSettings; }

private slots:
    void init()
    {
        env.clearSettings();
        ScriptedDialogs::install();
        windows = std::make_unique<AppWindows>();
        windows->Form1->show();
        QTRY_VERIFY(windows->Form1->startupComplete());
    }

    void cleanup() { windows.reset(); }

    void firstStartValues()
    {
        SettingsWindow *s = settings();
        QCOMPARE(s->windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(s->portText(), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(s->baudText(), QStringLiteral("115200"));
        QVERIFY(!s->cbxDisplayFromRAM->isChecked());
        QVERIFY(s->cbxPlayOnSrcImg->isChecked());
        QVERIFY(s->cbxPlayOnScaledImg->isChecked());
        QVERIFY(!s->cbxCrossDoubleWidth->isChecked());
        QVERIFY(s->cbxCrossDashLine->isChecked());
        QCOMPARE(windows->Form1->CrossColor, ColorRef(0x981FE0));
        const auto rows = s->displayRows();
        QVERIFY(rows[0].connected);
        QCOMPARE(rows[0].width, QStringLiteral("16"));
        QCOMPARE(rows[1].width, QStringLiteral("32"));
        QCOMPARE(rows[1].height, QStringLiteral("8"));
        QCOMPARE(rows[0].wirePosition, 3);
        QCOMPARE(s->displayFields[0].connected->text(), QStringLiteral("Connected     "));
        QCOMPARE(s->cbBaud->count(), 4);
    }

    void escapeStoresThePortButTheLinkKeepsItsOwn()
    {
        settings()->show();
        settings()->cbUploadPort->setEditText(QStringLiteral("/tmp/elsewhere"));
        QTest::keyClick(settings(), Qt::Key_Escape);
        QVERIFY(!settings()->isVisible());
        QCOMPARE(SettingsStore().readText(QStringLiteral("com_port"), QString()),
                 QStringLiteral("/tmp/elsewhere"));
        // The link takes a port only through Save or a connection.
        QVERIFY(windows->Form1->ZelComPort1->ComPort() != QStringLiteral("/tmp/elsewhere"));
    }

    void playbackBoxesRule()
    {
        settings()->cbxPlayOnSrcImg->click();
        QVERIFY(!settings()->cbxPlayOnScaledImg->isChecked());
        settings()->cbxPlayOnScaledImg->click();
        QVERIFY(!settings()->cbxPlayOnSrcImg->isChecked());
    }

    void crossOptionsRedrawAtOnce()
    {
        MainWindow *f = windows->Form1;
        f->NewBlankPicture(16, 16, 0xFFFFFF);
        f->TrackBar1->setValue(20);
        f->cbxGrid->click();
        f->cbxCross->click();
        settings()->cbxCrossDashLine->click(); // solid now
        QVERIFY(!f->CrossDashLine);
        for (int y = 0; y < 40; ++y)
            QCOMPARE(f->Image2->image().pixel(160, y), Colors::toRgb(f->CrossColor));
        settings()->btnAddPicture->click();
        QCOMPARE(SettingsStore().readInt(QStringLiteral("cross_color"), -1), 9969632);
    }

    void portListRefillKeepsATypedPath()
    {
        settings()->cbUploadPort->setEditText(QStringLiteral("/tmp/led"));
        settings()->cbUploadPortDropDown();
        QCOMPARE(settings()->portText(), QStringLiteral("/tmp/led"));
    }
};

QTEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
