// Protects the start-up, the view's controls and the shutdown of the editor's windows: the
// defaults of a first start, what survives a restart, the size texts, the source image
// window's show/hide rules and the magnification controls.
#include "Controls.h"
#include "EditorSteps.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "app/AboutWindow.h"
#include "app/AppVersion.h"
#include "app/AppWindows.h"
#include "app/AssetStore.h"
#include "app/MainWindow.h"
#include "app/SettingsStore.h"
#include "app/UserFolders.h"
#include "display/SettingsWindow.h"
#include "picture/ImageControl.h"
#include "picture/SourceImageWindow.h"
#include "tools/ColourControls.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {
// Opaque dark grey, the colour these tests expect at grid-line pixels of the view.
constexpr QRgb GridRgb = 0xFF373737;
}

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    TestEnvironment env;
    std::unique_ptr<AppWindows> windows;
    ScriptedDialogs *dialogs = nullptr;

    // Valid only between start() and stop() or cleanup, while windows holds a set.
    MainWindow *form() { return windows->mainWindow; }

    // Builds all windows, shows the main one and waits for startupComplete; every test calls it
    // before touching any control.
    void start()
    {
        windows = std::make_unique<AppWindows>();
        windows->mainWindow->show();
        QTRY_VERIFY(windows->mainWindow->startupComplete());
    }

    // Closes the main window as the user does and destroys every window.
    void stop()
    {
        // Does nothing when no windows exist, so a test may call it without having started the
        // editor.
        if (!windows)
            return;
        // Closing before destruction runs the main window's close handling. The restart tests rely
        // on the settings written then.
        windows->mainWindow->close();
        windows.reset();
    }

private slots:
    void init()
    {
        env.clearSettings();
        dialogs = ScriptedDialogs::install();
    }

    void cleanup()
    {
        windows.reset();
        DialogProvider::install(nullptr);
    }

    void eightWindowsInOrderWithNamesAndCaptions()
    {
        start();
        const QList<QPair<QString, QString>> expected = {
            {"Form1", "Pixlorn  " + AppVersion::versionText()},
            {"frmCsource", "C Source"},
            {"frmImgSource", "SRC IMAGE"},
            {"frmNewPicture", "New picture"},
            {"frmAbout", "Info ABOUT"},
            {"frmSettings", "Settings"},
            {"frmAddText", "Add TEXT"},
            {"frmMovieMaker", "Movie Maker"},
        };
        // The windows in the order they were created, compared one by one with the eight expected
        // object names and titles.
        const QList<QWidget *> order = windows->creationOrder();
        QCOMPARE(order.size(), expected.size());
        for (int i = 0; i < order.size(); ++i) {
            QCOMPARE(order[i]->objectName(), expected[i].first);
            QCOMPARE(order[i]->windowTitle(), expected[i].second);
        }
        // Only the source image window is shown besides the main window after start.
        for (QWidget *w : order.mid(1))
            QCOMPARE(w->isVisible(), w == windows->sourceImage);
    }

    void firstStartGivesEveryDefault()
    {
        start();
        MainWindow *f = form();
        // First-start defaults: magnification x4, grid, cross and transparency off, pen white,
        // back colour black and roll on.
        QCOMPARE(control<QSlider>(f, "TrackBar1")->value(), 4);
        QCOMPARE(control<QLabel>(f, "lbMagnify")->text(), QStringLiteral("x4"));
        QVERIFY(!control<QCheckBox>(f, "cbxGrid")->isChecked());
        QVERIFY(!control<QCheckBox>(f, "cbxCross")->isChecked());
        QVERIFY(!control<QCheckBox>(f, "cbxTransparent")->isChecked());
        QCOMPARE(control<QComboBox>(f, "cbTransparentMode")->currentText(), QStringLiteral("Auto"));
        QCOMPARE(f->colours().transparentColor(), ColorRef(0));
        QCOMPARE(f->colours().penColor(), ColorRef(0xFFFFFF));
        QCOMPARE(f->colours().backColor(), ColorRef(0));
        QVERIFY(control<QCheckBox>(f, "cbxRoll")->isChecked());
        QVERIFY(f->sourceWindowVisible());
        QVERIFY(windows->sourceImage->isVisible());
        QCOMPARE(f->currentTool(), t_pen);
        QCOMPARE(windows->settings->crossColor(), ColorRef(0x981FE0));
        QVERIFY(windows->settings->crossDashLineChecked());
        QVERIFY(!windows->settings->crossDoubleWidthChecked());
        QCOMPARE(f->windowTitle(), QStringLiteral("Pixlorn  ") + AppVersion::versionText());
        // Display 1 (16 x 16) is connected by default: its preset picture replaces the start
        // picture and is shown at x4.
        QCOMPARE(control<QComboBox>(f, "cbxDisplayNr")->currentText(), QStringLiteral("RES 16x16"));
        QCOMPARE(f->document().picture().size(), QSize(16, 16));
        ImageControl *view = control<ImageControl>(f, "Image2");
        // Polls because the view is resized after layout; 16x16 shown at x4 is 64x64.
        QTRY_COMPARE(view->size(), QSize(64, 64));
        QCOMPARE(f->statusPanelText(0), QStringLiteral("Size: 16x16px"));
        // The user data folder exists under the documents folder.
        QVERIFY(UserFolders::userDataDir().startsWith(env.documentsFolder()));
        QVERIFY(QFileInfo(UserFolders::userDataDir()).isDir());
    }

    void settingsAndPositionsSurviveARestart()
    {
        start();
        MainWindow *f = form();
        control<QCheckBox>(f, "cbxGrid")->click();
        control<QCheckBox>(f, "cbxCross")->click();
        // x12 is chosen so the restored value cannot be confused with the default of 4.
        control<QSlider>(f, "TrackBar1")->setValue(12);
        control<QComboBox>(f, "cbTransparentMode")->setCurrentIndex(1);
        f->colours().setTransparentColor(0x00FF00);
        control<QCheckBox>(f, "cbxTransparent")->setChecked(true);
        control<QCheckBox>(f, "cbxRoll")->setChecked(false);
        f->resize(700, 540);
        f->move(40, 30);
        windows->sourceImage->move(500, 60);
        // Hiding the source window is when its position is saved, so the move to (500, 60) is
        // kept.
        f->toggleSourceWindow(false); // hide: its position is saved now
        QVERIFY(!windows->sourceImage->isVisible());
        stop();

        start();
        f = form();
        QCOMPARE(control<QSlider>(f, "TrackBar1")->value(), 12);
        QCOMPARE(control<QLabel>(f, "lbMagnify")->text(), QStringLiteral("x12"));
        QVERIFY(control<QCheckBox>(f, "cbxGrid")->isChecked());
        QVERIFY(control<QCheckBox>(f, "cbxCross")->isChecked());
        QCOMPARE(control<QComboBox>(f, "cbTransparentMode")->currentIndex(), 1);
        QCOMPARE(f->colours().transparentColor(), ColorRef(0x00FF00));
        QVERIFY(control<QCheckBox>(f, "cbxTransparent")->isChecked());
        QVERIFY(!control<QCheckBox>(f, "cbxRoll")->isChecked());
        QCOMPARE(f->size(), QSize(700, 540));
        QCOMPARE(f->pos(), QPoint(40, 30));
        QVERIFY(!f->sourceWindowVisible());
        QVERIFY(!windows->sourceImage->isVisible());
        // Toggling again shows the hidden window at the position saved before the restart.
        f->toggleSourceWindow(false);
        QVERIFY(windows->sourceImage->isVisible());
        QCOMPARE(windows->sourceImage->pos(), QPoint(500, 60));
        // The view is rendered at the restored magnification with its grid.
        ImageControl *view = control<ImageControl>(f, "Image2");
        // The preset 16x16 picture at x12 gives 192x192.
        QTRY_COMPARE(view->size(), f->document().picture().size() * 12);
        // At x12, column 12 is the left edge of the second pixel cell, where a grid line falls.
        QCOMPARE(view->image().pixel(12, 5), GridRgb);
    }

    void damagedSettingsFileStartsWithDefaults()
    {
        SettingsStore store;
        QFile file(store.fileName());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The explicit length of 40 keeps the leading NUL byte and the bytes after it in the
        // array.
        const QByteArray garbage("\x00\xff[Form1\nWidth=\x01\x02\nTrackBar1=dword:zz\n=\n[[[\n",
                                 40);
        file.write(garbage);
        file.close();

        start();
        // Unreadable values fall back to the defaults: x4 and no grid.
        QCOMPARE(control<QSlider>(form(), "TrackBar1")->value(), 4);
        QVERIFY(!control<QCheckBox>(form(), "cbxGrid")->isChecked());
        // Nothing rewrote the file while the program ran.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), garbage);
        file.close();
        // Closing writes the settings again; afterwards TrackBar1 reads back 4, and the -1
        // fallback would appear only if the key were missing.
        stop();
        // At exit the settings are written again and read back.
        QCOMPARE(SettingsStore().readInt(QStringLiteral("TrackBar1"), -1), 4);
    }

    // Each byte count is three bytes per pixel plus four: 32x8 gives 768 + 4 = 772, 64x16 gives
    // 3072 + 4 = 3076, and 1x1 gives 3 + 4 = 7.
    void sizeTextsAndCaption_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("res");
        QTest::addColumn<QString>("bytes");
        QTest::newRow("32x8") << 32 << 8 << "Size: 32x8px"
                              << "res: 32x8"
                              << "bytes: 772";
        QTest::newRow("64x16") << 64 << 16 << "Size: 64x16px"
                               << "res: 64x16"
                               << "bytes: 3076";
        QTest::newRow("1x1") << 1 << 1 << "Size: 1x1px"
                             << "res: 1x1"
                             << "bytes: 7";
    }

    void sizeTextsAndCaption()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(QString, size);
        QFETCH(QString, res);
        QFETCH(QString, bytes);
        start();
        // The fill colour 0x0000FF reads back as qRgb(0xFF, 0, 0), so the colour value holds red
        // in its lowest byte.
        showBlankPicture(form(), w, h, 0x0000FF);
        QCOMPARE(form()->statusPanelText(0), size);
        QWidget *source = windows->sourceImage;
        QCOMPARE(control<QLabel>(source, "Label1")->text(), res);
        QCOMPARE(control<QLabel>(source, "Label2")->text(), bytes);
        QCOMPARE(form()->document().picture().pixel(0, 0), qRgb(0xFF, 0, 0));
        // The source window shows the picture at x1, so its image control has the picture's own
        // size.
        QCOMPARE(control<ImageControl>(source, "imgSource")->size(), QSize(w, h));
        form()->document().setFileName(QStringLiteral("/some/folder/heart.png"));
        form()->refreshView();
        QCOMPARE(form()->windowTitle(), QStringLiteral("Pixlorn  ") + AppVersion::versionText() +
                                            QStringLiteral("   [ heart.png ]"));
    }

    // Checks single pixels of the rendered view to see where grid lines and the cross are drawn.
    void gridAndCrossFollowTheirCheckBoxes()
    {
        start();
        MainWindow *f = form();
        ImageControl *view = control<ImageControl>(f, "Image2");
        QSlider *trackBar = control<QSlider>(f, "TrackBar1");
        QCheckBox *grid = control<QCheckBox>(f, "cbxGrid");
        showBlankPicture(f, 16, 16, 0xFFFFFF);
        trackBar->setValue(20);
        // 16 pixels at x20 gives 320.
        QCOMPARE(view->size(), QSize(320, 320));
        // Column 20 is the boundary between the first two cells, white while the grid is off.
        QCOMPARE(view->image().pixel(20, 5), qRgb(255, 255, 255));
        grid->click();
        QCOMPARE(view->image().pixel(20, 5), GridRgb);
        // Column 160 is a cell boundary too, and there the grid is grey until the cross takes it
        // over.
        QCOMPARE(view->image().pixel(160, 5), GridRgb);
        control<QCheckBox>(f, "cbxCross")->click();
        // The dashed cross in its colour at x = 160; grid lines elsewhere stay grey.
        QCOMPARE(view->image().pixel(160, 0), Colors::toRgb(windows->settings->crossColor()));
        QCOMPARE(view->image().pixel(20, 5), GridRgb);
        // Double width comes from the Settings window's box.
        control<QCheckBox>(windows->settings, "cbxCrossDoubleWidth")->click();
        // Double width adds column 159 next to the centre line.
        QCOMPARE(view->image().pixel(159, 0), Colors::toRgb(windows->settings->crossColor()));
        grid->click();
        // With the grid off, that pixel is white again, although the cross box stays checked.
        QCOMPARE(view->image().pixel(160, 0), qRgb(255, 255, 255));
        // Below x4 there is never a grid.
        grid->click();
        trackBar->setValue(3);
        // At x3, column 3 is a cell boundary, yet it stays white because no grid is drawn below
        // x4.
        QCOMPARE(view->image().pixel(3, 1), qRgb(255, 255, 255));
    }

    void magnificationByWheelAndKeypad()
    {
        start();
        MainWindow *f = form();
        ImageControl *view = control<ImageControl>(f, "Image2");
        QSlider *trackBar = control<QSlider>(f, "TrackBar1");
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));
        const int before = trackBar->value();
        // An angle delta of 120 is one notch upwards, which raises the magnification by one.
        QWheelEvent up(QPointF(5, 5), view->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &up);
        QCOMPARE(trackBar->value(), before + 1);
        QCOMPARE(control<QLabel>(f, "lbMagnify")->text(), QStringLiteral("x%1").arg(before + 1));
        QWheelEvent down(QPointF(5, 5), view->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -240),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // -240 is two notches sent to the scroll area's viewport: before + 1 - 2 = before - 1.
        QCoreApplication::sendEvent(control<QScrollArea>(f, "ScrollBox1")->viewport(), &down);
        QCOMPARE(trackBar->value(), before - 1);
        QTest::keyClick(f, Qt::Key_Plus, Qt::KeypadModifier);
        QTest::keyClick(f, Qt::Key_Plus, Qt::KeypadModifier);
        // Two keypad pluses from before - 1 give before + 1.
        QCOMPARE(trackBar->value(), before + 1);
        QTest::keyClick(f, Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(trackBar->value(), before);
        QCOMPARE(view->size(), f->document().picture().size() * before);
        // The track bar stops at its ends.
        trackBar->setValue(30);
        QTest::keyClick(f, Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(trackBar->value(), 30);
        trackBar->setValue(1);
        QTest::keyClick(f, Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(trackBar->value(), 1);
    }

    void largePictureCapsTheMagnification()
    {
        start();
        MainWindow *f = form();
        ImageControl *view = control<ImageControl>(f, "Image2");
        QSlider *trackBar = control<QSlider>(f, "TrackBar1");
        trackBar->setValue(30);
        showBlankPicture(f, 1280, 1024, 0);
        // A 1280x1024 picture caps the magnification at 4, so the 30 set earlier drops to 4 and
        // the view is 5120x4096.
        QCOMPARE(trackBar->value(), 4);
        QCOMPARE(control<QLabel>(f, "lbMagnify")->text(), QStringLiteral("x4"));
        QCOMPARE(view->size(), QSize(5120, 4096));
        QTest::keyClick(f, Qt::Key_Plus, Qt::KeypadModifier);
        // Keypad plus cannot raise it past the cap.
        QCOMPARE(trackBar->value(), 4);
        showBlankPicture(f, 64, 16, 0);
        // With a 64x16 picture the cap is lifted and x30 is allowed again.
        trackBar->setValue(30);
        QCOMPARE(view->size(), QSize(64 * 30, 16 * 30));
    }

    void sourceWindowShowHideRules()
    {
        start();
        MainWindow *f = form();
        SourceImageWindow *src = windows->sourceImage;
        src->move(300, 200);
        const QPoint shownAt = src->pos();
        // Q twice: hidden, then shown again where it was.
        f->toggleSourceWindow(false);
        QVERIFY(!src->isVisible());
        QVERIFY(!f->sourceWindowVisible());
        f->toggleSourceWindow(false);
        QVERIFY(src->isVisible());
        QCOMPARE(src->pos(), shownAt);
        // SHIFT+Q on a shown window only hides it ...
        f->toggleSourceWindow(true);
        QVERIFY(!src->isVisible());
        // ... and on a hidden one shows it at its minimum size, its corner where the window at
        // its former size would have been centred.
        const QSize former = src->size();
        f->toggleSourceWindow(true);
        QVERIFY(src->isVisible());
        // The window opens at its minimum size of 88x85.
        QCOMPARE(src->size(), QSize(88, 85));
        const QRect screen = src->screen()->geometry();
        // The corner is computed from the former size, so on a 1920-wide screen a 200-wide window
        // would open at x = (1920 - 200) / 2 = 860.
        QCOMPARE(src->geometry().topLeft(), QPoint((screen.width() - former.width()) / 2,
                                                   (screen.height() - former.height()) / 2));
        // The Q key runs the same command.
        QTest::keyClick(f, Qt::Key_Q);
        QVERIFY(!src->isVisible());
    }

    void hiddenSourceWindowStaysHiddenAfterRestart()
    {
        start();
        form()->toggleSourceWindow(false);
        stop();
        // The stored flag is false; the true fallback would appear only if the key were missing.
        QCOMPARE(SettingsStore().readBool(QStringLiteral("src_visible"), true), false);
        start();
        QVERIFY(!windows->sourceImage->isVisible());
        // The picture is still rendered in the main window.
        ImageControl *view = control<ImageControl>(form(), "Image2");
        // Hidden or not, the view still shows the preset picture at x4.
        QTRY_COMPARE(view->size(), form()->document().picture().size() * 4);
    }

    void clipboardBitmapIsEmptiedAtStart()
    {
        QImage img(2, 2, QImage::Format_RGB32);
        img.fill(Qt::red);
        // An image on the clipboard before start must be gone afterwards, while text set between
        // runs must be kept.
        QGuiApplication::clipboard()->setImage(img);
        start();
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(!data || !data->hasImage());
        stop();
        QGuiApplication::clipboard()->setText(QStringLiteral("keep me"));
        start();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("keep me"));
    }

    void assetsAreWrittenAtEveryStart()
    {
        start();
        const QString folder = AssetStore::assetFolder();
        QCOMPARE(folder, env.assetFolder());
        const QStringList names = AssetStore::assetNames();
        // Exactly twelve asset names, each of which must exist as a file in the folder.
        QCOMPARE(names.size(), 12);
        for (const QString &name : names)
            QVERIFY2(QFileInfo::exists(folder + name), qPrintable(name));
        // The pen cursor is a bitmap cursor made from the written file.
        QCOMPARE(control<ImageControl>(form(), "Image2")->cursor().shape(), Qt::BitmapCursor);
        stop();
        QFile pen(folder + QStringLiteral("PEN1_ok.cur"));
        QVERIFY(pen.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Overwrites the pen cursor with three bytes; the next start must write it again at the
        // full size of its built-in data.
        pen.write("old");
        pen.close();
        start();
        QCOMPARE(QFileInfo(folder + QStringLiteral("PEN1_ok.cur")).size(),
                 qint64(AssetStore::assetData(QStringLiteral("PEN1_ok.cur")).size()));
    }

    void unwritableAssetFolderFallsBackToStandardCursors()
    {
        // A folder below a plain file can be neither made nor written, even by root.
        QFile blocker(env.root() + QStringLiteral("/blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Points the asset folder below a plain file, so it can be neither created nor written.
        AssetStore::setFolderOverride(blocker.fileName() + QStringLiteral("/assets/"));
        start();
        QVERIFY(form()->startupComplete());
        // The view then falls back to the standard cross cursor instead of the bitmap pen cursor.
        QCOMPARE(control<ImageControl>(form(), "Image2")->cursor().shape(), Qt::CrossCursor);
        stop();
        // Restores the folder override, because later tests expect the assets in the environment's
        // folder.
        AssetStore::setFolderOverride(env.assetFolder());
    }

    void aboutWindowShowsVersionCentredOverMain()
    {
        start();
        MainWindow *f = form();
        f->move(100, 100);
        QString shownVersion;
        // The scripted dialog reads the version label, then accepts without showing a window.
        dialogs->onDialog = [&](QDialog *d) {
            shownVersion = control<QLabel>(d, "lbVer")->text();
            return int(QDialog::Accepted);
        };
        control<QToolButton>(f, "AdvGlowButton18")->click();
        QCOMPARE(dialogs->dialogsShown.size(), 1);
        QCOMPARE(dialogs->dialogsShown.first().data(), static_cast<QDialog *>(windows->about));
        QCOMPARE(shownVersion, AppVersion::versionText());
        const QRect g = dialogs->dialogGeometries.first();
        // Horizontally centred over the main window: the main window's x, plus half its width,
        // minus half the dialog's width.
        QCOMPARE(g.x(), f->x() + f->width() / 2 - g.width() / 2);
        QCOMPARE(g.size(), QSize(271, 145));
    }

    void statusPanelShowsUpdateResultAndReturnsAfterMessages()
    {
        start();
        MainWindow *f = form();
        // Polls until the start-up update text has replaced the waiting text.
        QTRY_VERIFY(f->statusPanelText(1) != QStringLiteral("wait for update check ..."));
        const QString update = f->statusPanelText(1);
        // It never claims the program is current: no service was asked.
        QVERIFY(!update.contains(QStringLiteral("up to date"), Qt::CaseInsensitive));
        f->showStatusMessage(QStringLiteral("Bitmap pasted from clipboard"));
        QCOMPARE(f->statusPanelText(1), QStringLiteral("Bitmap pasted from clipboard"));
        // A status message lasts only a while; within four seconds the panel must return to the
        // update text.
        QTRY_COMPARE_WITH_TIMEOUT(f->statusPanelText(1), update, 4000);
    }

    // A stored place from another screen layout still opens the whole window on this screen,
    // tool bars included; only the picture area gives up height.
    void storedPositionOffTheScreenOpensOnIt()
    {
        {
            // The block ends the store's lifetime before start() reads these off-screen positions
            // and the oversized height.
            SettingsStore store;
            store.saveWindowInt(QStringLiteral("Form1"), QStringLiteral("Left"), -500);
            store.saveWindowInt(QStringLiteral("Form1"), QStringLiteral("Top"), 3000);
            store.saveWindowInt(QStringLiteral("Form1"), QStringLiteral("Height"), 5000);
            store.saveWindowInt(QStringLiteral("frmImgSource"), QStringLiteral("Left"), 9000);
            store.saveWindowInt(QStringLiteral("frmImgSource"), QStringLiteral("Top"), -40);
        }
        start();
        const QRect available = form()->screen()->availableGeometry();
        for (QWidget *w :
             {static_cast<QWidget *>(form()), static_cast<QWidget *>(windows->sourceImage)}) {
            QVERIFY2(available.contains(w->geometry()), qPrintable(w->objectName()));
            QVERIFY(w->width() >= w->minimumWidth() && w->height() >= w->minimumHeight());
        }
        QCOMPARE(form()->width(), 584);
        const QFrame *topPanel = control<QFrame>(form(), "Panel1");
        QCOMPARE(topPanel->height(), topPanel->minimumHeight());
    }

    // The source image window's own close button hides it like Q does: the next Q shows it.
    void closeButtonOfTheSourceWindowCountsAsHiding()
    {
        start();
        SourceImageWindow *src = windows->sourceImage;
        QVERIFY(src->isVisible());
        // Closing by the window's own button must count as hiding, so the next Q shows the window
        // again.
        src->close();
        QVERIFY(!src->isVisible());
        QTest::keyClick(form(), Qt::Key_Q);
        QVERIFY(src->isVisible());
        QVERIFY(form()->sourceWindowVisible());
    }

    // Asking for more magnification than a large picture allows says so in status panel 1.
    void cappedMagnificationIsReported()
    {
        start();
        QImage photo(1280, 1024, QImage::Format_RGB32);
        photo.fill(Qt::gray);
        form()->document().setPicture(photo);
        form()->refreshView();
        QSlider *trackBar = control<QSlider>(form(), "TrackBar1");
        trackBar->setValue(30);
        // The request for x30 is capped at 4, and status panel 1 names both the asked and the
        // shown magnification along with the picture size.
        QCOMPARE(trackBar->value(), 4);
        QCOMPARE(
            form()->statusPanelText(1),
            QStringLiteral("magnification x30 is too large for a 1280x1024 picture: showing x4"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
