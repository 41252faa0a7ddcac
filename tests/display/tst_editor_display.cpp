// Protects what reaches the LED display from the editor: with "Display from RAM " checked and
// the port set to a virtual display's link, the link comes up at start and every redraw sends
// the picture in the chosen colour mode; the Settings button takes an unused link down.
#include "Controls.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "app/SettingsStore.h"
#include "display/SerialLink.h"
#include "display/SettingsWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>
#include <csignal>
#include <memory>

class TestEditorDisplay : public QObject
{
    Q_OBJECT

private:
    TestEnvironment env;
    std::unique_ptr<AppWindows> windows;
    QProcess display;
    QString link;
    QString png;

    // The picture the virtual display last wrote, cut to w x h from its top-left corner.
    QImage shown(int w, int h) const
    {
        return QImage(png).convertToFormat(QImage::Format_RGB32).copy(0, 0, w, h);
    }

    bool shows(const QImage &expected) const
    {
        const QImage got = shown(expected.width(), expected.height());
        if (got.size() != expected.size())
            return false;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x)
                if ((got.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF))
                    return false;
        return true;
    }

private slots:
    void initTestCase()
    {
        link = env.root() + QStringLiteral("/led");
        png = env.root() + QStringLiteral("/led.png");
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        pe.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        display.setProcessEnvironment(pe);
        display.start(QCoreApplication::applicationDirPath() + QStringLiteral("/pixlorn-cli"),
                      {QStringLiteral("virtual-display"), QStringLiteral("--link"), link,
                       QStringLiteral("--png"), png});
        QVERIFY(display.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(link).isSymLink(), 10000);
    }

    void cleanupTestCase()
    {
        windows.reset();
        ::kill(pid_t(display.processId()), SIGTERM);
        display.waitForFinished(10000);
    }

    void linkComesUpAtStartAndRedrawsReachTheDisplay()
    {
        SettingsStore store;
        store.saveBool(QStringLiteral("play_from_ram"), true);
        store.saveText(QStringLiteral("com_port"), link);
        store.saveText(QStringLiteral("baud"), QStringLiteral("115200"));
        ScriptedDialogs::install();
        windows = std::make_unique<AppWindows>();
        MainWindow *form = windows->Form1;
        form->show();
        QTRY_VERIFY(form->startupComplete());
        QTRY_VERIFY_WITH_TIMEOUT(form->ZelComPort1->Connected(), 5000);
        QTRY_VERIFY(control<QLabel>(form, "imgComConnected")->isVisible());

        // A new picture appears on the display.
        QFile::remove(png);
        form->NewBlankPicture(16, 16, 0x00FF00);
        QImage green(16, 16, QImage::Format_RGB32);
        green.fill(qRgb(0, 255, 0));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(png) && shows(green), 10000);

        // A colour-mode change sends the reduced copy; the picture keeps its colours.
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(qRgb(255, 0, 0));
        form->setSourceImage(picture);
        control<QRadioButton>(form, "rbGrayscale")->click();
        QImage gray(16, 16, QImage::Format_RGB32);
        gray.fill(qRgb(76, 76, 76));
        QTRY_VERIFY_WITH_TIMEOUT(shows(gray), 10000);
        QCOMPARE(form->sourceImage().pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
        control<QRadioButton>(form, "rbTrueColor")->click();
        QTRY_VERIFY_WITH_TIMEOUT(shows(picture), 10000);

        // The frame lands at the display offset.
        form->DisplayPosX = 8;
        form->NewBlankPicture(4, 4, 0xFF0000); // blue
        QTRY_VERIFY_WITH_TIMEOUT((QImage(png).pixel(8, 0) & 0xFFFFFF) == 0x0000FFu &&
                                     (QImage(png).pixel(7, 0) & 0xFFFFFF) == 0xFF0000u,
                                 10000);

        // Closing Settings with the box unchecked takes the link down.
        control<QCheckBox>(windows->frmSettings, "cbxDisplayFromRAM")->setChecked(false);
        control<QToolButton>(form, "AdvGlowButton21")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form->ZelComPort1->Connected(), 5000);
        QTRY_VERIFY(control<QLabel>(form, "imgComDisconnected")->isVisible());
    }

    void nothingIsSentWithoutDisplayFromRam()
    {
        windows.reset();
        SettingsStore().saveBool(QStringLiteral("play_from_ram"), false);
        windows = std::make_unique<AppWindows>();
        windows->Form1->show();
        QTRY_VERIFY(windows->Form1->startupComplete());
        QCoreApplication::processEvents(); // the Settings window's start-up call has run
        QVERIFY(!windows->Form1->ZelComPort1->Connected());
        QVERIFY(windows->Form1->UartData.isEmpty());
    }
};

QTEST_MAIN(TestEditorDisplay)
#include "tst_editor_display.moc"
