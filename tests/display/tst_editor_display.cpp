// Protects what reaches the LED display from the editor: with "Display from RAM " checked and
// the port set to a virtual display's link, the link comes up at start and every redraw sends
// the picture in the chosen colour mode; the Settings button takes an unused link down.
#include "Controls.h"
#include "EditorSteps.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "app/SettingsStore.h"
#include "display/FrameSender.h"
#include "display/SerialLink.h"
#include "display/SettingsWindow.h"
#include "picture/ImageControl.h"
#include "picture/PictureView.h"

#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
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
    QByteArray output;

    // The picture the virtual display last wrote, cut to w x h from its top-left corner.
    QImage shown(int w, int h) const
    {
        return QImage(png).convertToFormat(QImage::Format_RGB32).copy(0, 0, w, h);
    }

    // What the virtual display has reported so far, one line per command.
    QByteArray displayOutput()
    {
        output += display.readAllStandardOutput();
        return output;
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
        MainWindow *form = windows->mainWindow;
        form->show();
        QTRY_VERIFY(form->startupComplete());
        QTRY_VERIFY_WITH_TIMEOUT(form->displayPanel().link().Connected(), 5000);
        QTRY_VERIFY(control<QLabel>(form, "imgComConnected")->isVisible());
        // Each setup clears the display: the one of the chosen record at start and the one a
        // second after the connection come first.
        QTRY_VERIFY_WITH_TIMEOUT(displayOutput().count("setup:") >= 2, 5000);

        // A new picture appears on the display.
        QFile::remove(png);
        showBlankPicture(form, 16, 16, 0x00FF00);
        QImage green(16, 16, QImage::Format_RGB32);
        green.fill(qRgb(0, 255, 0));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(png) && shows(green), 10000);

        // A colour-mode change sends the reduced copy; the picture keeps its colours.
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(qRgb(255, 0, 0));
        form->document().setPicture(picture);
        control<QRadioButton>(form, "rbGrayscale")->click();
        QImage gray(16, 16, QImage::Format_RGB32);
        gray.fill(qRgb(76, 76, 76));
        QTRY_VERIFY_WITH_TIMEOUT(shows(gray), 10000);
        QCOMPARE(form->document().picture().pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
        control<QRadioButton>(form, "rbTrueColor")->click();
        QTRY_VERIFY_WITH_TIMEOUT(shows(picture), 10000);

        // The frame lands at the display offset.
        control<QSpinBox>(form, "spedXdisplay")->setValue(8);
        showBlankPicture(form, 4, 4, 0xFF0000); // blue
        QTRY_VERIFY_WITH_TIMEOUT((QImage(png).pixel(8, 0) & 0xFFFFFF) == 0x0000FFu &&
                                     (QImage(png).pixel(7, 0) & 0xFFFFFF) == 0xFF0000u,
                                 10000);

        // A pen stroke reaches the display when the button is released.
        control<QSpinBox>(form, "spedXdisplay")->setValue(0);
        showBlankPicture(form, 16, 16, 0);
        QImage black(16, 16, QImage::Format_RGB32);
        black.fill(qRgb(0, 0, 0));
        QTRY_VERIFY_WITH_TIMEOUT(shows(black), 10000);
        ImageControl *view = control<ImageControl>(form, "Image2");
        const int m = form->view().magnification();
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(2 * m + 1, 3 * m + 1));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(2 * m + 1, 3 * m + 1));
        QTRY_VERIFY_WITH_TIMEOUT((QImage(png).pixel(2, 3) & 0xFFFFFF) == 0xFFFFFFu, 10000);

        // Closing Settings with the box unchecked takes the link down.
        control<QCheckBox>(windows->settings, "cbxDisplayFromRAM")->setChecked(false);
        control<QToolButton>(form, "AdvGlowButton21")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form->displayPanel().link().Connected(), 5000);
        QTRY_VERIFY(control<QLabel>(form, "imgComDisconnected")->isVisible());
    }

    void nothingIsSentWithoutDisplayFromRam()
    {
        windows.reset();
        SettingsStore().saveBool(QStringLiteral("play_from_ram"), false);
        windows = std::make_unique<AppWindows>();
        windows->mainWindow->show();
        QTRY_VERIFY(windows->mainWindow->startupComplete());
        QCoreApplication::processEvents(); // the Settings window's start-up call has run
        QVERIFY(!windows->mainWindow->displayPanel().link().Connected());
        QVERIFY(windows->mainWindow->displayPanel().sender().lastFrame().isEmpty());
    }
};

QTEST_MAIN(TestEditorDisplay)
#include "tst_editor_display.moc"
