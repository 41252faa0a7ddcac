// Protects the main window's picture commands as the user runs them: open through the dialog
// and from the recent menu, F5, the three saves with their dialogs, the New picture command,
// and undo/redo with their buttons, including refusals, damaged files (a JPEG that still shows
// opens with a warning in status panel 1) and Cancel.
#include "Controls.h"
#include "EditorSteps.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "app/SettingsStore.h"
#include "app/UserFolders.h"
#include "picture/ImageControl.h"
#include "picture/PictureView.h"
#include "tools/ColourControls.h"

#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QImageWriter>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

// Builds an RGB32 test picture whose channels vary with x, y and x+y, so neighbouring pixels
// differ and any shift, flip or crop shows up in a comparison; for example pixel (2, 1) is (74,
// 53, 33).
QImage patterned(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 37) & 0xFF, (y * 53) & 0xFF, ((x + y) * 11) & 0xFF));
    return img;
}

// An .ico with a 16 x 16 and a 32 x 32 image; the larger one becomes the picture.
QByteArray twoImageIcon(const QImage &small, const QImage &large)
{
    // Each image is first encoded as PNG in memory; the icon's entries then embed these PNG
    // streams whole.
    QList<QByteArray> pngs;
    for (const QImage &img : {small, large}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "PNG");
        pngs.append(bytes);
    }
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    // ICO header in little-endian order: reserved 0, type 1 for an icon, and an entry count of 2.
    s << quint16(0) << quint16(1) << quint16(2);
    // Image data starts after the 6-byte header and two 16-byte directory entries, at byte 38;
    // each later offset grows by the size of the PNG before it.
    quint32 offset = 6 + 2 * 16;
    const QList<QImage> images = {small, large};
    for (int i = 0; i < 2; ++i) {
        // Directory entry: width and height as single bytes (16 and 32 here), no palette, reserved
        // 0, one plane, 32 bits per pixel, then the data size and its offset.
        s << quint8(images[i].width()) << quint8(images[i].height()) << quint8(0) << quint8(0)
          << quint16(1) << quint16(32) << quint32(pngs[i].size()) << offset;
        offset += pngs[i].size();
    }
    // The PNG streams follow in the same order as their directory entries, so the offsets written
    // above point at them.
    for (const QByteArray &png : pngs)
        out.append(png);
    return out;
}

// Compares size and the RGB bits of each pixel after converting both to RGB32, so alpha and pixel
// format are ignored; an RGB888 copy of a picture counts as the same.
bool sameRgb(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c)
            if ((x.pixel(c, r) & 0xFFFFFF) != (y.pixel(c, r) & 0xFFFFFF))
                return false;
    return true;
}

// Builds the scripted reply for the next file dialog; in the save tests index 1 yields .png, 2
// .bmp and 3 .jpg.
FileDialogAnswer answer(const QString &path, int filterIndex = 1)
{
    FileDialogAnswer a;
    a.path = path;
    a.filterIndex = filterIndex;
    return a;
}

} // namespace

// Each test slot gets a fresh main window and scripted dialog provider from init, so only what the
// application stores on disk can carry from one test to the next.
class TestMainWindowFiles : public QObject
{
    Q_OBJECT

private:
    TestEnvironment env;
    // Owns the application windows; resetting it destroys the main window, which the restart test
    // uses.
    std::unique_ptr<AppWindows> windows;
    // Points at the provider returned by ScriptedDialogs::install; tests queue file and message
    // answers on it and read back the requests and messages it recorded.
    ScriptedDialogs *dialogs = nullptr;
    QString dir;

    MainWindow *form() { return windows->mainWindow; }

    // Joins a name onto the per-test pictures folder with a forward slash.
    QString path(const QString &name) const { return dir + QLatin1Char('/') + name; }

    QString writeFile(const QString &name, const QImage &img, const char *format)
    {
        const QString p = path(name);
        QImageWriter w(p, format);
        // A write failure aborts the whole run with qFatal rather than failing one check, since
        // every later check would rest on the file.
        if (!w.write(img))
            qFatal("cannot write %s", qPrintable(p));
        return p;
    }

    void openThroughDialog(const QString &p)
    {
        // The answer is queued before the click because the open command asks for the file during
        // the click itself.
        dialogs->fileAnswers.enqueue(answer(p));
        control<QToolButton>(form(), "btnOpenFile")->click();
    }

    QMenu *recentMenu() { return control<QMenu>(form(), "RecentPopupMenu"); }

    QStringList recentMenuPaths()
    {
        QStringList paths;
        // Reads each action's data rather than its text, because the text doubles any "&" for the
        // menu.
        for (QAction *a : recentMenu()->actions())
            paths << a->data().toString();
        return paths;
    }

private slots:
    void init()
    {
        // Each test starts from cleared settings, an empty pictures folder and no recent list
        // file, so recent-menu checks see only this test's files.
        env.clearSettings();
        dir = env.root() + QStringLiteral("/pictures");
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        QFile::remove(env.documentsFolder() + QStringLiteral("/Pixlorn/recent_picture_files.txt"));
        // The scripted provider is installed before the windows are built, so they are created
        // with it already in place.
        dialogs = ScriptedDialogs::install();
        windows = std::make_unique<AppWindows>();
        windows->mainWindow->show();
        // Tests begin only once the main window reports its startup done.
        QTRY_VERIFY(windows->mainWindow->startupComplete());
    }

    void cleanup()
    {
        // The windows are destroyed while the scripted provider is still installed; only then is
        // the provider removed.
        windows.reset();
        DialogProvider::install(nullptr);
    }

    void openEachFormatThroughTheDialog_data()
    {
        // Each row writes the same picture under the given name and format; the upper-case row
        // checks that the extension is matched whatever its case.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << "a.png" << QByteArray("PNG");
        QTest::newRow("bmp") << "b.bmp" << QByteArray("BMP");
        QTest::newRow("jpg") << "c.jpg" << QByteArray("JPG");
        QTest::newRow("upper-case PNG") << "D.PNG" << QByteArray("PNG");
    }

    void openEachFormatThroughTheDialog()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        const QImage picture = patterned(24, 12);
        const QString p = writeFile(name, picture, format.constData());
        openThroughDialog(p);

        // The dialog's caption identifies the open command.
        QCOMPARE(dialogs->fileRequests.last().caption, QStringLiteral("Open SOURCE IMAGE"));
        QCOMPARE(form()->document().picture().size(), QSize(24, 12));
        // JPEG is lossy, so for it only the size is checked, not the pixels.
        if (format != "JPG")
            QVERIFY(sameRgb(form()->document().picture(), picture));
        QCOMPARE(form()->document().fileName(), p);
        QVERIFY(
            form()->windowTitle().endsWith(QStringLiteral("   [ ") + name + QStringLiteral(" ]")));
        // The view control is sized to the picture times the current magnification.
        QCOMPARE(control<ImageControl>(form(), "Image2")->size(),
                 QSize(24, 12) * form()->view().magnification());
        QCOMPARE(recentMenuPaths().value(0), p);
        QVERIFY2(!form()->statusPanelText(1).contains(QLatin1String("damaged")),
                 qPrintable(form()->statusPanelText(1)));
        QCOMPARE(SettingsStore().readText(QStringLiteral("open_dir"), QString()),
                 QDir::toNativeSeparators(dir) + QDir::separator());
        // No tool until the short timer gives the pen back.
        QCOMPARE(form()->currentTool(), t_none);
        // The pen comes back only after the event loop has run, so QTRY waits for it.
        QTRY_COMPARE(form()->currentTool(), t_pen);
        // The recent list file holds the name, CR LF ended.
        QFile recent(UserFolders::userDataDir() + QStringLiteral("recent_picture_files.txt"));
        QVERIFY(recent.open(QIODevice::ReadOnly));
        QCOMPARE(recent.readAll(), p.toUtf8() + "\r\n");
    }

    void icoGivesItsLargestImage()
    {
        // The large image is mirrored so it differs from the small one in content as well as size;
        // matching it proves which image was taken.
        const QImage small = patterned(16, 16);
        const QImage large = patterned(32, 32).mirrored(true, false);
        QFile f(path(QStringLiteral("two.ico")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(twoImageIcon(small, large));
        f.close();
        openThroughDialog(f.fileName());
        QCOMPARE(form()->document().openedAs(), QStringLiteral("ico"));
        QVERIFY(sameRgb(form()->document().picture(), large));
    }

    void damagedJpegOpensWithAWarning()
    {
        const QString warning =
            QStringLiteral("The JPEG file is damaged; the part that could be read is used.");
        QByteArray jpg;
        QBuffer buffer(&jpg);
        buffer.open(QIODevice::WriteOnly);
        // A valid 160 x 120 JPEG is encoded in memory and only its first 60 per cent written, e.g.
        // 6000 of 10000 bytes, so the dimensions survive but the image data is cut.
        QVERIFY(patterned(160, 120).save(&buffer, "JPG"));
        const QString p = path(QStringLiteral("cut.jpg"));
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(jpg.left(jpg.size() * 6 / 10));
        f.close();

        openThroughDialog(p);
        // A damaged JPEG raises no message box; the picture keeps its full size and the warning
        // goes to status panel 1 instead.
        QVERIFY(dialogs->messages.isEmpty());
        QCOMPARE(form()->document().picture().size(), QSize(160, 120));
        QCOMPARE(form()->document().fileName(), p);
        QCOMPARE(form()->statusPanelText(1), warning);
        QTRY_COMPARE(form()->currentTool(), t_pen);

        // Once the message has gone, F5 reads the file again and warns again.
        QTRY_VERIFY(form()->statusPanelText(1) != warning);
        QTest::keyClick(form(), Qt::Key_F5);
        QVERIFY(dialogs->messages.isEmpty());
        QCOMPARE(form()->statusPanelText(1), warning);
    }

    void cancelLeavesThePictureButEmptiesTheClipboard()
    {
        const QImage before = form()->document().picture();
        QGuiApplication::clipboard()->setImage(patterned(3, 3));
        control<QToolButton>(form(), "btnOpenFile")->click(); // no answer queued: Cancel
        // The dialog was asked exactly once even though it was cancelled.
        QCOMPARE(dialogs->fileRequests.size(), 1);
        QVERIFY(sameRgb(form()->document().picture(), before));
        QVERIFY(form()->document().fileName().isEmpty());
        // The clipboard may hold no data at all or data without an image; either counts as
        // emptied.
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(!data || !data->hasImage());
        QCOMPARE(form()->currentTool(), t_pen);
        QVERIFY(recentMenuPaths().isEmpty());
    }

    void refusedPicturesChangeNothingButTheRecentList_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // The PNG is 1281 x 10 so the refusal names that resolution; the truncated row reuses only
        // its first 40 bytes.
        QImage big(1281, 10, QImage::Format_RGB32);
        big.fill(Qt::green);
        QByteArray bigPng;
        QBuffer buffer(&bigPng);
        buffer.open(QIODevice::WriteOnly);
        big.save(&buffer, "PNG");
        QTest::newRow("too wide") << "wide.png" << bigPng << "Picture resolution to high: 1281x10";
        // For the other rows the message need only contain the file name.
        QTest::newRow("truncated") << "cut.png" << bigPng.left(40) << "cut.png";
        QTest::newRow("empty") << "empty.bmp" << QByteArray() << "empty.bmp";
        QTest::newRow("jpg named png")
            << "photo.png" << QByteArray("\xFF\xD8\xFF\xE0garbage", 12) << "photo.png";
        // The noise row puts 2000 bytes of an index-derived pattern after a three-byte prefix, so
        // the file is long but unreadable.
        QByteArray noise(2000, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919) % 251);
        QTest::newRow("garbage jpg")
            << "noise.jpg" << QByteArray("\xFF\xD8\xFF", 3) + noise << "noise.jpg";
    }

    void refusedPicturesChangeNothingButTheRecentList()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        // A good picture is opened first so there is something the refused file must not replace.
        const QString good = writeFile(QStringLiteral("good.png"), patterned(5, 5), "PNG");
        openThroughDialog(good);
        QTRY_COMPARE(form()->currentTool(), t_pen);
        // One edit, so there is history to lose.
        form()->document().pushHistory();
        form()->document().storeHistory();
        // pushHistory followed by storeHistory moves the history position from 0 to 1.
        QCOMPARE(form()->document().history().historyPos(), 1);

        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        openThroughDialog(f.fileName());

        // Exactly one critical message, and its text must contain the row's expected fragment.
        QCOMPARE(dialogs->messages.size(), 1);
        QCOMPARE(dialogs->messages[0].title, QStringLiteral(" BŁĄD !"));
        QCOMPARE(dialogs->messages[0].icon, QMessageBox::Critical);
        QVERIFY2(dialogs->messages[0].text.contains(message),
                 qPrintable(dialogs->messages[0].text));
        // Picture, file name and view size still belong to good.png.
        QVERIFY(sameRgb(form()->document().picture(), patterned(5, 5)));
        QCOMPARE(form()->document().fileName(), good);
        QCOMPARE(control<ImageControl>(form(), "Image2")->size(),
                 QSize(5, 5) * form()->view().magnification());
        // What happens before loading has happened.
        QCOMPARE(recentMenuPaths().value(0), f.fileName());
        // The history drops back to 0 and the tool stays t_none even though loading failed.
        QCOMPARE(form()->document().history().historyPos(), 0);
        QCOMPARE(form()->currentTool(), t_none);
    }

    void unknownExtensionBecomesTheFileNameOnly()
    {
        const QImage before = form()->document().picture();
        const QString p = path(QStringLiteral("x.gif"));
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // .gif is not among the opened formats, so the path only becomes the file name; no
        // message, no new picture.
        f.write("GIF89a");
        f.close();
        openThroughDialog(p);
        QVERIFY(dialogs->messages.isEmpty());
        QVERIFY(sameRgb(form()->document().picture(), before));
        QCOMPARE(form()->document().fileName(), p);
        QCOMPARE(recentMenuPaths().value(0), p);
    }

    void recentMenuReopensAndMovesToTop()
    {
        // The "&" in the first name tests menu escaping; the two sizes differ so the reopened size
        // shows which file loaded.
        const QString a = writeFile(QStringLiteral("a & b.png"), patterned(4, 4), "PNG");
        const QString b = writeFile(QStringLiteral("b.bmp"), patterned(6, 3), "BMP");
        openThroughDialog(a);
        openThroughDialog(b);
        // The newest file comes first.
        QCOMPARE(recentMenuPaths(), (QStringList{b, a}));
        // The "&" in the path survives the menu.
        QAction *item = recentMenu()->actions().at(1);
        QCOMPARE(item->text(), QString(a).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // Reopening from the menu moves that path to the top: {b, a} becomes {a, b}.
        item->trigger();
        QVERIFY(dialogs->messages.isEmpty());
        QCOMPARE(form()->document().fileName(), a);
        QCOMPARE(form()->document().picture().size(), QSize(4, 4));
        QCOMPARE(recentMenuPaths(), (QStringList{a, b}));
        // A vanished file is reported and stays in the list.
        QFile::remove(b);
        // After the swap, index 1 is b, which was just deleted.
        recentMenu()->actions().at(1)->trigger();
        QCOMPARE(dialogs->messages.size(), 1);
        QCOMPARE(dialogs->messages[0].text, QStringLiteral("File not exists !"));
        QCOMPARE(dialogs->messages[0].title, QStringLiteral("ERROR"));
        QCOMPARE(recentMenuPaths(), (QStringList{a, b}));
        QCOMPARE(form()->document().fileName(), a);
    }

    void recentListSurvivesARestart()
    {
        const QString a = writeFile(QStringLiteral("keep.png"), patterned(2, 2), "PNG");
        openThroughDialog(a);
        // Destroying and rebuilding the windows makes the new window read the recent list from
        // what the application stored.
        windows.reset();
        windows = std::make_unique<AppWindows>();
        windows->mainWindow->show();
        QTRY_VERIFY(windows->mainWindow->startupComplete());
        QCOMPARE(recentMenuPaths(), QStringList{a});
    }

    void f5ReloadsTheFileFromDisk()
    {
        const QString p = writeFile(QStringLiteral("f5.png"), patterned(8, 8), "PNG");
        openThroughDialog(p);
        QImage changed(10, 4, QImage::Format_RGB32);
        changed.fill(qRgb(1, 2, 3));
        // Overwrites the same file with a 10 x 4 picture, so F5 must resize the view as well.
        writeFile(QStringLiteral("f5.png"), changed, "PNG");
        QTest::keyClick(form(), Qt::Key_F5);
        QVERIFY(sameRgb(form()->document().picture(), changed));
        QCOMPARE(control<ImageControl>(form(), "Image2")->size(),
                 QSize(10, 4) * form()->view().magnification());
        // Gone from disk: F5 does nothing.
        QFile::remove(p);
        QTest::keyClick(form(), Qt::Key_F5);
        QVERIFY(sameRgb(form()->document().picture(), changed));
        QVERIFY(dialogs->messages.isEmpty());
    }

    void saveSourceImageAppendsTheFilterExtension_data()
    {
        // A .bmp name with the PNG filter becomes "pic.bmp.png", while "a.JPG" with the JPG filter
        // is kept, so an existing extension counts only when it matches the filter, whatever its
        // case.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("written");
        QTest::newRow("png filter on .bmp name") << "pic.bmp" << 1 << "pic.bmp.png";
        QTest::newRow("bmp filter") << "pic" << 2 << "pic.bmp";
        QTest::newRow("jpg filter") << "a" << 3 << "a.jpg";
        QTest::newRow("upper-case JPG kept") << "a.JPG" << 3 << "a.JPG";
    }

    void saveSourceImageAppendsTheFilterExtension()
    {
        QFETCH(QString, typed);
        QFETCH(int, filterIndex);
        QFETCH(QString, written);
        showBlankPicture(form(), 6, 5, 0x102030);
        // One history entry, so the save can be seen clearing it back to 0.
        form()->document().pushHistory();
        form()->document().storeHistory();
        QToolButton *save = control<QToolButton>(form(), "btnSaveSrcImage");
        dialogs->fileAnswers.enqueue(answer(path(typed), filterIndex));
        save->click();
        QCOMPARE(dialogs->fileRequests.last().caption, QStringLiteral("Save SOURCE IMAGE"));
        QVERIFY(QFileInfo::exists(path(written)));
        QCOMPARE(form()->document().fileName(), path(written));
        QCOMPARE(form()->document().history().historyPos(), 0);
        QImage back(path(written));
        QCOMPARE(back.size(), QSize(6, 5));
        // Index 3 writes lossy JPG, so only its size is checked.
        if (filterIndex != 3)
            QVERIFY(sameRgb(back, form()->document().picture()));
        // The next save proposes the same type and the name without its extension.
        dialogs->fileAnswers.clear();
        // With the answer queue cleared the dialog is cancelled, but the request still records
        // what was proposed: after "pic.bmp.png" the name offered is "pic.bmp".
        save->click();
        QCOMPARE(dialogs->fileRequests.last().filterIndex, filterIndex);
        QCOMPARE(dialogs->fileRequests.last().fileName, QFileInfo(written).completeBaseName());
    }

    void savedPngIsKeyedOnlyWithTransparencyOn()
    {
        QImage picture = patterned(4, 4);
        // (0, 3) is the bottom-left pixel of the 4 x 4 picture, and (2, 1) is given the same
        // colour, so both must turn transparent.
        picture.setPixel(0, 3, qRgb(9, 9, 9));
        picture.setPixel(2, 1, qRgb(9, 9, 9));
        form()->document().setPicture(picture);
        QToolButton *save = control<QToolButton>(form(), "btnSaveSrcImage");
        dialogs->fileAnswers.enqueue(answer(path(QStringLiteral("plain.png"))));
        save->click();
        // Without the Transparent box the PNG carries no alpha channel at all.
        QVERIFY(!QImage(path(QStringLiteral("plain.png"))).hasAlphaChannel());

        control<QCheckBox>(form(), "cbxTransparent")->setChecked(true); // Auto: bottom-left colour
        dialogs->fileAnswers.enqueue(answer(path(QStringLiteral("keyed.png"))));
        save->click();
        const QImage keyed(path(QStringLiteral("keyed.png")));
        QVERIFY(keyed.hasAlphaChannel());
        QCOMPARE(qAlpha(keyed.pixel(0, 3)), 0);
        QCOMPARE(qAlpha(keyed.pixel(2, 1)), 0);
        // A pixel of another colour stays fully opaque.
        QCOMPARE(qAlpha(keyed.pixel(1, 1)), 255);
    }

    void saveScaledImageWritesTheViewWithItsGrid()
    {
        showBlankPicture(form(), 4, 3, 0xFFFFFF);
        control<QCheckBox>(form(), "cbxGrid")->click();
        // Magnification 10 makes the 4 x 3 picture 40 x 30 in the saved file.
        control<QSlider>(form(), "TrackBar1")->setValue(10);
        // Filter 2 appends .bmp to "scaled".
        dialogs->fileAnswers.enqueue(answer(path(QStringLiteral("scaled")), 2));
        control<QToolButton>(form(), "AdvGlowButton22")->click();
        QCOMPARE(dialogs->fileRequests.last().caption, QStringLiteral("Save SCALED IMAGE"));
        const QImage back(path(QStringLiteral("scaled.bmp")));
        QCOMPARE(back.size(), QSize(40, 30));
        // The picture is white, so the grey 0x373737 found at x = 10, where the first and second
        // columns meet, comes from the grid.
        QCOMPARE(back.pixel(10, 5) & 0xFFFFFF, 0x373737u);
        // After this save the document takes the scaled file's name, and the title shows it.
        QCOMPARE(form()->document().fileName(), path(QStringLiteral("scaled.bmp")));
        QVERIFY(form()->windowTitle().endsWith(QStringLiteral("[ scaled.bmp ]")));
    }

    void saveIntoAnUnwritablePlaceReportsIt()
    {
        // A plain file named blocker makes blocker/x.png impossible to create, so the save must
        // fail and report it.
        QFile blocker(path(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        dialogs->fileAnswers.enqueue(answer(path(QStringLiteral("blocker/x.png"))));
        control<QToolButton>(form(), "btnSaveSrcImage")->click();
        QCOMPARE(dialogs->messages.size(), 1);
        QCOMPARE(dialogs->messages[0].title, QStringLiteral(" BŁĄD !"));
        QVERIFY(dialogs->messages[0].text.contains(QStringLiteral("x.png")));
    }

    void newPictureCommand()
    {
        // ColorRef keeps red in the low byte: 0x0000FF reads back as qRgb 0xFF0000 in the new
        // picture.
        form()->colours().setBackColor(0x0000FF); // red
        form()->document().setFileName(QStringLiteral("/somewhere/old.png"));
        form()->document().pushHistory();
        form()->document().storeHistory();
        // The scripted handler fills width 64 and height 8, presses OK and returns the dialog's
        // result.
        dialogs->onDialog = [](QDialog *d) {
            control<QLineEdit>(d, "Edit1")->setText(QStringLiteral("64"));
            control<QLineEdit>(d, "Edit2")->setText(QStringLiteral("8"));
            control<QPushButton>(d, "btnOK")->click();
            return d->result();
        };
        QToolButton *newPicture = control<QToolButton>(form(), "AdvGlowButton7");
        newPicture->click();
        QCOMPARE(form()->document().picture().size(), QSize(64, 8));
        // The bottom-right pixel shows the new picture is filled with the back colour.
        QCOMPARE(form()->document().picture().pixel(63, 7) & 0xFFFFFF, 0xFF0000u);
        QVERIFY(form()->document().fileName().isEmpty());
        QCOMPARE(form()->statusPanelText(0), QStringLiteral("Size: 64x8px"));
        // The history is not touched: undo goes back to the earlier picture.
        QCOMPARE(form()->document().history().historyPos(), 1);

        // A rejected dialog leaves the 64 x 8 picture as it was.
        dialogs->onDialog = [](QDialog *) { return int(QDialog::Rejected); };
        newPicture->click();
        QCOMPARE(form()->document().picture().size(), QSize(64, 8));
    }

    void undoAndRedoThroughTheButtons()
    {
        QToolButton *undo = control<QToolButton>(form(), "btnUNDO");
        QToolButton *redo = control<QToolButton>(form(), "btnREDO");
        showBlankPicture(form(), 3, 3, 0);
        // A fresh blank picture leaves nothing to undo; QTRY lets the buttons update later.
        QTRY_VERIFY(!undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        // Two edits: the first is 3 x 3 in 0x0000FF, since 0x0000FF >> 12 is 0; the second is 18 x
        // 3 in 0x00FF00, since 0x00FF00 >> 12 is 0xF.
        for (ColorRef c : {ColorRef(0x0000FF), ColorRef(0x00FF00)}) {
            form()->document().pushHistory();
            showBlankPicture(form(), 3 + int(c >> 12), 3, c);
            form()->document().storeHistory();
        }
        QTRY_VERIFY(undo->isEnabled());
        undo->click();
        // Undo returns to the first edit, red and 3 x 3, with status text and view size following.
        QCOMPARE(form()->document().picture().pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
        QCOMPARE(form()->statusPanelText(0), QStringLiteral("Size: 3x3px"));
        QCOMPARE(control<ImageControl>(form(), "Image2")->size(),
                 QSize(3, 3) * form()->view().magnification());
        QTRY_VERIFY(redo->isEnabled());
        redo->click();
        QCOMPARE(form()->document().picture().size(), QSize(3 + 0xF, 3));
        // Redo has reached the newest state, so redo turns off.
        QTRY_VERIFY(!redo->isEnabled());
        // Opening a file forgets everything.
        const QString p = writeFile(QStringLiteral("reset.png"), patterned(2, 2), "PNG");
        openThroughDialog(p);
        // Opening cleared the history, so undo changes nothing and the opened 2 x 2 picture stays.
        undo->click();
        QVERIFY(sameRgb(form()->document().picture(), patterned(2, 2)));
        QTRY_VERIFY(!undo->isEnabled());
    }

    // Closing asks only when the picture differs from what was last opened, saved or made.
    void closingAsksAboutUnsavedChangesOnly()
    {
        const QString p = writeFile(QStringLiteral("kept.png"), patterned(6, 5), "PNG");
        openThroughDialog(p);
        QVERIFY(!form()->document().isModified());
        // Each edit sets pixel (2, 2) to (1, 2, 3) between pushHistory and storeHistory, then
        // redraws.
        const auto edit = [this] {
            form()->document().pushHistory();
            QImage picture = form()->document().picture();
            picture.setPixel(2, 2, qRgb(1, 2, 3));
            form()->document().setPicture(picture);
            form()->document().storeHistory();
            form()->refreshView();
        };
        edit();
        QVERIFY(form()->document().isModified());

        // Cancel keeps the editor open with the change.
        dialogs->messageAnswers.enqueue(QMessageBox::Cancel);
        // close returns false when the answer is Cancel; the question carries the Question icon
        // and the title " PYTANIE".
        QVERIFY(!form()->close());
        QVERIFY(form()->isVisible());
        QCOMPARE(dialogs->messages.size(), 1);
        QCOMPARE(dialogs->messages.last().icon, QMessageBox::Question);
        QCOMPARE(dialogs->messages.last().title, QStringLiteral(" PYTANIE"));
        QCOMPARE(form()->document().picture().pixel(2, 2) & 0xFFFFFF, 0x010203u);

        // Undo back to the opened picture: nothing to ask about.
        QVERIFY(form()->document().undo());
        QVERIFY(!form()->document().isModified());
        QVERIFY(form()->document().redo());
        QVERIFY(form()->document().isModified());

        // Save writes the picture back to its file, then the editor closes.
        dialogs->messageAnswers.enqueue(QMessageBox::Save);
        // With a file name known, Save writes straight to it without a file dialog, then closes.
        QVERIFY(form()->close());
        QCOMPARE(dialogs->messages.size(), 2);
        QCOMPARE(QImage(p).pixel(2, 2) & 0xFFFFFF, 0x010203u);
    }

    void closingWithoutAFileNameAsksWhereToSave()
    {
        dialogs->onDialog = [](QDialog *d) {
            control<QLineEdit>(d, "Edit1")->setText(QStringLiteral("8"));
            control<QLineEdit>(d, "Edit2")->setText(QStringLiteral("8"));
            control<QPushButton>(d, "btnOK")->click();
            return d->result();
        };
        control<QToolButton>(form(), "AdvGlowButton7")->click();
        QCOMPARE(form()->document().picture().size(), QSize(8, 8));
        QVERIFY(form()->document().fileName().isEmpty());
        // A picture made by New counts as unmodified.
        QVERIFY(!form()->document().isModified());
        QImage picture = form()->document().picture();
        picture.fill(qRgb(9, 8, 7));
        form()->document().pushHistory();
        form()->document().setPicture(picture);
        form()->document().storeHistory();

        // Save, then Cancel in the file dialog: nothing written, the editor stays.
        dialogs->messageAnswers.enqueue(QMessageBox::Save);
        // No file answer is queued, so the file dialog is cancelled and close fails.
        QVERIFY(!form()->close());
        QVERIFY(form()->isVisible());

        // Save with the BMP type: a real BMP, and the editor closes.
        dialogs->messageAnswers.enqueue(QMessageBox::Save);
        // Filter 2 appends .bmp to "fresh".
        dialogs->fileAnswers.enqueue(answer(path(QStringLiteral("fresh")), 2));
        QVERIFY(form()->close());
        QFile written(path(QStringLiteral("fresh.bmp")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        // A BMP file starts with the bytes "BM".
        QCOMPARE(written.read(2), QByteArray("BM"));
    }

    void discardClosesWithoutWriting()
    {
        const QString p = writeFile(QStringLiteral("untouched.png"), patterned(4, 4), "PNG");
        openThroughDialog(p);
        // The file's bytes are captured right after opening, so any rewrite would show.
        const QByteArray before = [&] {
            QFile f(p);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        QImage picture = form()->document().picture();
        picture.fill(Qt::white);
        // Only setPicture, with no history step; this still counts as a change and is answered
        // with Discard.
        form()->document().setPicture(picture);
        dialogs->messageAnswers.enqueue(QMessageBox::Discard);
        QVERIFY(form()->close());
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Discard leaves the file unchanged byte for byte.
        QCOMPARE(f.readAll(), before);
    }

    // A picture just opened, made new or saved closes without a question.
    void unchangedPictureClosesWithoutAQuestion()
    {
        const QString p = writeFile(QStringLiteral("plain.png"), patterned(4, 4), "PNG");
        openThroughDialog(p);
        QImage picture = form()->document().picture();
        picture.fill(Qt::red);
        form()->document().setPicture(picture);
        // Saved with the PNG filter as "saved", which is written as saved.png.
        dialogs->fileAnswers.enqueue(answer(path(QStringLiteral("saved")), 1));
        control<QToolButton>(form(), "btnSaveSrcImage")->click();
        QVERIFY(QFileInfo::exists(path(QStringLiteral("saved.png"))));
        // Saving makes the saved picture the new reference, so it no longer counts as modified.
        QVERIFY(!form()->document().isModified());
        // A change of pixel format alone (as the C source makes) is no change of the picture.
        form()->document().setPicture(
            form()->document().picture().convertToFormat(QImage::Format_RGB888));
        QVERIFY(form()->close());
        // Closing raised no question at all.
        QVERIFY(dialogs->messages.isEmpty());
    }
};

// QTEST_MAIN supplies main, creating the application and running each private slot between init
// and cleanup; the moc include is needed because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestMainWindowFiles)
#include "tst_mainwindow_files.moc"
