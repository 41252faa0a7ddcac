// Protects the embedded cursors and pictures: their names and contents, the private per-user
// folder they are written to at start (and its refusal of links and foreign folders), and the
// cursor file writer and reader, which must refuse damaged files without crashing.
#include "TestEnvironment.h"
#include "app/AssetStore.h"
#include "app/CursorFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QResource>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Reads a whole file. A file that cannot be opened gives an empty array, so a missing asset shows
// up as a mismatch against its data rather than as an error.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the contents of path with bytes. It returns true only when the open succeeds and every
// byte is written. Truncate matters here: planting a shorter payload over a longer asset must not
// leave the old tail behind.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The permission bits of path itself (a link is not followed); -1 when it is missing.
int modeOf(const QString &path)
{
#ifdef Q_OS_UNIX
    // lstat is used rather than stat, so a symbolic link reports its own bits and not those of its
    // target.
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
    // type bits, so a folder made private compares equal to 0700.
    return int(st.st_mode & 07777);
#else
    // Off Unix every mode reads as -1; the slots that compare modes skip there before reaching
    // such a comparison.
    Q_UNUSED(path);
    return -1;
#endif
}

// Sets the permission bits on Unix and does nothing elsewhere. The chmod result is not returned,
// so callers see the effect only through modeOf.
void setMode(const QString &path, int mode)
{
#ifdef Q_OS_UNIX
    ::chmod(QFile::encodeName(path).constData(), mode_t(mode));
#else
    Q_UNUSED(path);
    Q_UNUSED(mode);
#endif
}

// Brings a folder path to one form, with native separators turned to '/' and no trailing
// separator. For example "/tmp/x/" and "/tmp/x" both give "/tmp/x", so folders returned by the
// store can be compared with the environment's paths and handed to QFileInfo.
QString withoutSeparator(const QString &folder)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(folder));
}

// Stores value at byte offset at in little-endian order, as the cursor format does. The caller
// must leave two bytes of room in data at that offset.
void putU16(QByteArray &data, int at, quint16 value)
{
    qToLittleEndian(value, data.data() + at);
}

// Four-byte counterpart of putU16, with the same rule that the bytes must already exist in data.
void putU32(QByteArray &data, int at, quint32 value)
{
    qToLittleEndian(value, data.data() + at);
}

// A cursor file of one entry holding a bitmap as older cursor editors write it: header,
// palette (for 8 bits or fewer), colour rows and mask rows, both bottom-up.
QByteArray bitmapCursor(int w, int h, int bitCount, const QList<QRgb> &palette,
                        const QByteArray &colourRows, const QByteArray &maskRows, QPoint hot)
{
    // The 40-byte bitmap header stores the height doubled, because the colour rows and the mask
    // rows are stacked in one bitmap; an 8 x 2 cursor stores height 4.
    QByteArray bmp(40, '\0');
    putU32(bmp, 0, 40);
    putU32(bmp, 4, quint32(w));
    putU32(bmp, 8, quint32(2 * h));
    // One plane at offset 12, the bit count at 14 and the palette count at 32; offsets 16 to 31
    // stay zero, which marks the bitmap as uncompressed.
    putU16(bmp, 12, 1);
    putU16(bmp, 14, quint16(bitCount));
    putU32(bmp, 32, quint32(palette.size()));
    // Each palette entry is four bytes in blue, green, red, reserved order, and all of them sit
    // between the header and the colour rows.
    for (QRgb c : palette) {
        bmp.append(char(qBlue(c)));
        bmp.append(char(qGreen(c)));
        bmp.append(char(qRed(c)));
        bmp.append(char(0));
    }
    bmp.append(colourRows);
    bmp.append(maskRows);

    // A 6-byte directory plus one 16-byte entry. Type 2 marks a cursor and the count is 1. The
    // width and height are single bytes, the hotspot takes the place of planes and bit count, and
    // the image's size and offset follow; the offset is 22, right after this entry.
    QByteArray file(22, '\0');
    putU16(file, 2, 2);
    putU16(file, 4, 1);
    // char(w) keeps only the low byte, so this helper fits widths below 256; the tests pass only
    // small sizes.
    file[6] = char(w);
    file[7] = char(h);
    putU16(file, 10, quint16(hot.x()));
    putU16(file, 12, quint16(hot.y()));
    putU32(file, 14, quint32(bmp.size()));
    putU32(file, 18, 22);
    return file + bmp;
}

// A picture with every kind of pixel: opaque, half transparent, fully transparent.
QImage testPicture(int w, int h)
{
    // Alpha follows (x + y) % 3: a remainder of 0 gives a fully transparent pixel, otherwise odd
    // columns are opaque and even ones half transparent. For example (0,0) is transparent, (1,0)
    // is opaque and (2,0) has alpha 128.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int alpha = (x + y) % 3 == 0 ? 0 : (x % 2 ? 255 : 128);
            // Transparent pixels carry no colour, so the round-trip comparison does not depend on
            // which colour a decoder keeps under alpha 0.
            img.setPixel(x, y, alpha == 0 ? 0 : qRgba(x * 7 % 256, y * 5 % 256, 200, alpha));
        }
    }
    return img;
}

} // namespace

class TestAssetStore : public QObject
{
    Q_OBJECT
private:
    // Shared by all slots. Its root holds the scratch folders, and its asset folder is what every
    // slot that changes the store's override sets back.
    TestEnvironment m_env;

    // A fresh folder below the test environment.
    QString freshFolder(const QString &name) const
    {
        // Removing the folder before making it again gives each caller an empty folder, even when
        // an earlier data row left files or links in it.
        const QString path = QDir(m_env.root()).filePath(name);
        QDir(path).removeRecursively();
        QDir().mkpath(path);
        return path;
    }

private slots:
    // The whole list is compared, order included, because writeAssets reports the names it could
    // not write in this same order.
    void namesFollowTheTableOrder()
    {
        const QStringList expected = {
            "PEN1_ok.cur",
            "text1.cur",
            "CrossNew.cur",
            "bucket.cur",
            "select.cur",
            "gradient.cur",
            "MovieMaker_MINI_LOGO_8x8.bmp",
            "MovieMaker_MINI_LOGO2_8x8.bmp",
            "_Quibb_pl_v2_32x8.bmp",
            "_Quibb_pl_v2.bmp",
            "_Quibb_pl_v2_32x32.bmp",
            "_Quibb_pl_v2_64x16.bmp",
        };
        QCOMPARE(AssetStore::assetNames(), expected);
    }

    // One row per asset, so a failure names the asset that broke.
    void everyAssetIsBuiltInCompressed_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : AssetStore::assetNames())
            QTest::newRow(qPrintable(name)) << name;
    }

    void everyAssetIsBuiltInCompressed()
    {
        QFETCH(QString, name);
        const QByteArray data = AssetStore::assetData(name);
        // More than 100 bytes rules out an empty payload. The compressed resource must be smaller
        // than the data served, which shows that assetData returns the unpacked bytes.
        QVERIFY(data.size() > 100);
        const QResource resource(QStringLiteral(":/assets/") + name);
        QVERIFY(resource.isValid());
        QCOMPARE(resource.compressionAlgorithm(), QResource::ZlibCompression);
        QVERIFY(resource.size() < data.size());
    }

    // Lookups go by exact name. A name that differs only in case, and a relative path that leads
    // to the same file, must both come back empty.
    void unknownNamesHaveNoData_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("unknown") << QStringLiteral("other.cur");
        QTest::newRow("case differs") << QStringLiteral("pen1_ok.cur");
        QTest::newRow("path") << QStringLiteral("../assets/PEN1_ok.cur");
    }

    void unknownNamesHaveNoData()
    {
        QFETCH(QString, name);
        QVERIFY(AssetStore::assetData(name).isEmpty());
    }

    // assetFolder ends in a separator, so names are appended to it directly. writeAssets returns
    // the names it failed to write, and an empty list means every asset was written.
    void everyAssetIsWrittenUnderItsName()
    {
        const QString folder = AssetStore::assetFolder();
        QVERIFY(!folder.isEmpty());
        QVERIFY(folder.endsWith(QDir::separator()));
        QCOMPARE(AssetStore::writeAssets(folder), QStringList());
        for (const QString &name : AssetStore::assetNames())
            QCOMPARE(fileBytes(folder + name), AssetStore::assetData(name));
        // Nothing else is left behind, such as a temporary file.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 12);
    }

    // The planted content is shorter than, longer than, or as empty as, the real cursor. Each time
    // the second write must restore the exact asset bytes, so neither a leftover tail nor a write
    // skipped because the file already exists would pass.
    void secondWriteReplacesAModifiedFile_data()
    {
        QTest::addColumn<QByteArray>("planted");
        QTest::newRow("shorter") << QByteArray("not a cursor");
        QTest::newRow("longer") << QByteArray(100000, 'x');
        QTest::newRow("empty") << QByteArray();
    }

    void secondWriteReplacesAModifiedFile()
    {
        QFETCH(QByteArray, planted);
        const QString folder = AssetStore::assetFolder();
        QCOMPARE(AssetStore::writeAssets(folder), QStringList());
        QVERIFY(writeBytes(folder + "bucket.cur", planted));
        QCOMPARE(AssetStore::writeAssets(folder), QStringList());
        QCOMPARE(fileBytes(folder + "bucket.cur"), AssetStore::assetData("bucket.cur"));
    }

    // The override folder is deleted first, so assetFolder has to create it itself, and the check
    // sees the mode it was created with.
    void folderIsCreatedPrivate()
    {
#ifndef Q_OS_UNIX
        // QSKIP returns from the slot, so the Unix-only checks below never run elsewhere.
        QSKIP("permission bits are a Unix matter");
#endif
        const QString override = withoutSeparator(m_env.assetFolder());
        QDir(override).removeRecursively();
        const QString folder = AssetStore::assetFolder();
        QCOMPARE(withoutSeparator(folder), override);
        QVERIFY(QFileInfo(override).isDir());
        QCOMPARE(modeOf(override), 0700);
    }

    // Missing folders above the asset folder are created too. The override is put back before any
    // comparison, because a failing QCOMPARE returns at once and would leave later slots writing
    // into the deep path.
    void folderBelowMissingFoldersIsCreated()
    {
        const QString deep = QDir(m_env.root()).filePath("a/b/c/assets");
        AssetStore::setFolderOverride(deep);
        const QString folder = AssetStore::assetFolder();
        AssetStore::setFolderOverride(m_env.assetFolder());
        QCOMPARE(withoutSeparator(folder), deep);
        QCOMPARE(AssetStore::writeAssets(folder), QStringList());
    }

    // privateFolderIn gives a folder directly inside parent, whose name starts with a fixed
    // prefix. A second call returns the same path instead of making a new folder.
    void privateFolderIsNamedForTheUserAndReused()
    {
        const QString parent = freshFolder("parent-reuse");
        const QString first = AssetStore::privateFolderIn(parent);
        QVERIFY(!first.isEmpty());
        QVERIFY(first.endsWith(QDir::separator()));
        QCOMPARE(QFileInfo(withoutSeparator(first)).absolutePath(), QDir(parent).absolutePath());
        QVERIFY(QFileInfo(withoutSeparator(first)).fileName().startsWith("pixlorn-"));
        QCOMPARE(AssetStore::privateFolderIn(parent), first);
    }

    // The modes include wider access, the sticky bit, and one without owner write access; each
    // must come back as exactly 0700 when the folder is reused.
    void looserPermissionsAreTightened_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0777") << 0777;
        QTest::newRow("0755") << 0755;
        QTest::newRow("sticky 1777") << 01777;
        QTest::newRow("0500") << 0500;
    }

    void looserPermissionsAreTightened()
    {
#ifndef Q_OS_UNIX
        QSKIP("permission bits are a Unix matter");
#endif
        QFETCH(int, mode);
        const QString parent = freshFolder("parent-loose");
        const QString folder = withoutSeparator(AssetStore::privateFolderIn(parent));
        QVERIFY(!folder.isEmpty());
        setMode(folder, mode);
        // This confirms the chmod took effect, so the later 0700 proves that privateFolderIn
        // tightened the mode rather than leaving it as it was.
        QCOMPARE(modeOf(folder), mode);
        QCOMPARE(withoutSeparator(AssetStore::privateFolderIn(parent)), folder);
        QCOMPARE(modeOf(folder), 0700);
    }

    // The link points either at a real folder or at nothing at all.
    void linkAtTheFolderPathIsRefused_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("to a folder") << true;
        QTest::newRow("dangling") << false;
    }

    void linkAtTheFolderPathIsRefused()
    {
#ifndef Q_OS_UNIX
        QSKIP("needs symbolic links");
#endif
        QFETCH(bool, targetExists);
        const QString parent = freshFolder("parent-link");
        const QString folder = withoutSeparator(AssetStore::privateFolderIn(parent));
        // The folder made by the first call is removed so that a link can take its path.
        QVERIFY(QDir(folder).removeRecursively());
        const QString target = QDir(m_env.root()).filePath("link-target");
        QDir(target).removeRecursively();
        if (targetExists) {
            QVERIFY(QDir().mkpath(target));
            // The target gets 0755, so a chmod that followed the link would show up as 0700 on the
            // target.
            setMode(target, 0755);
        }
        QVERIFY(QFile::link(target, folder));

        // The link is refused with an empty path and left in place. Its target keeps its mode and
        // gains no files, and a dangling target is not created.
        QCOMPARE(AssetStore::privateFolderIn(parent), QString());
        QVERIFY(QFileInfo(folder).isSymLink());
        if (targetExists) {
            QCOMPARE(modeOf(target), 0755);
            QVERIFY(QDir(target).isEmpty());
        } else {
            QVERIFY(!QFileInfo::exists(target));
        }
    }

    void linkAtTheFolderPathIsRefusedThroughTheTemporaryFolder()
    {
#ifndef Q_OS_UNIX
        QSKIP("needs symbolic links and TMPDIR");
#endif
        // With no override the folder lives under QDir::tempPath(), which follows TMPDIR.
        const QString fakeTemp = freshFolder("fake-temp");
        // The old value is kept for restoring later; isNull tells an unset TMPDIR apart from one
        // set to an empty string.
        const QByteArray oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(fakeTemp));
        // An empty override makes assetFolder fall back to a folder under the temporary path.
        AssetStore::setFolderOverride(QString());
        const QString first = AssetStore::assetFolder();
        const QString folder = withoutSeparator(first);
        QDir(folder).removeRecursively();
        const QString target = freshFolder("temp-link-target");
        QFile::link(target, folder);
        const QString second = AssetStore::assetFolder();
        // The override and TMPDIR are put back before any check, because a failing check returns
        // from the slot at once and would leave both changed for the later slots.
        AssetStore::setFolderOverride(m_env.assetFolder());
        if (oldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTmp);

        QVERIFY(!first.isEmpty());
        // The first folder sat directly in the faked temporary folder, which shows that TMPDIR was
        // followed; the second call then met the link at that path and was refused.
        QCOMPARE(QFileInfo(folder).absolutePath(), QDir(fakeTemp).absolutePath());
        QCOMPARE(second, QString());
    }

    // A regular file at the folder path is refused with an empty path, and writeAssets given that
    // empty path reports every asset name as not written.
    void otherThingsAtTheFolderPathAreRefused()
    {
        const QString parent = freshFolder("parent-file");
        const QString folder = withoutSeparator(AssetStore::privateFolderIn(parent));
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(writeBytes(folder, "a file where the folder should be"));
        QCOMPARE(AssetStore::privateFolderIn(parent), QString());
        QCOMPARE(AssetStore::writeAssets(AssetStore::privateFolderIn(parent)),
                 AssetStore::assetNames());
    }

    // Only root can chown, so other runs skip. The folder is handed to another owner and opened to
    // everyone; privateFolderIn must refuse it and leave its mode at 0777 rather than claim it by
    // tightening it.
    void folderOfAnotherUserIsRefused()
    {
#ifdef Q_OS_UNIX
        if (::geteuid() != 0)
            QSKIP("only root can give a folder to another user");
        const QString parent = freshFolder("parent-foreign");
        const QString folder = withoutSeparator(AssetStore::privateFolderIn(parent));
        QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
        setMode(folder, 0777);
        QCOMPARE(AssetStore::privateFolderIn(parent), QString());
        QCOMPARE(modeOf(folder), 0777);
#else
        QSKIP("ownership is checked on Unix");
#endif
    }

    void unwritableFolderReportsEveryName_data()
    {
        QTest::addColumn<QString>("folder");
        // Below a regular file nothing can be created, whoever runs the test (root too).
        const QString file = QDir(m_env.root()).filePath("plain-file");
        // The data function creates the file itself, so the rows can refer to a path below it.
        writeBytes(file, "x");
        QTest::newRow("empty") << QString();
        QTest::newRow("below a file") << file + "/sub/";
        QTest::newRow("the file itself") << file + "/";
        QTest::newRow("below a file, no separator") << file + "/sub";
    }

    // Each unusable folder, including the empty path, must report all twelve names in table order.
    void unwritableFolderReportsEveryName()
    {
        QFETCH(QString, folder);
        QCOMPARE(AssetStore::writeAssets(folder), AssetStore::assetNames());
    }

    // A path below a regular file cannot become a folder, and an empty parent yields no folder
    // either. The override is put back before the comparison for the same reason as above.
    void unusableFolderGivesAnEmptyPath()
    {
        const QString file = QDir(m_env.root()).filePath("plain-file-2");
        QVERIFY(writeBytes(file, "x"));
        QCOMPARE(AssetStore::privateFolderIn(file), QString());
        QCOMPARE(AssetStore::privateFolderIn(QString()), QString());
        AssetStore::setFolderOverride(file + "/assets/");
        const QString folder = AssetStore::assetFolder();
        AssetStore::setFolderOverride(m_env.assetFolder());
        QCOMPARE(folder, QString());
    }

    // One blocked name does not stop the others: only select.cur is reported, and bucket.cur is
    // still written in full.
    void folderHoldingAFolderUnderAnAssetNameReportsThatName()
    {
        const QString folder = freshFolder("blocked") + "/";
        QVERIFY(QDir().mkpath(folder + "select.cur"));
        QCOMPARE(AssetStore::writeAssets(folder), QStringList({"select.cur"}));
        QCOMPARE(fileBytes(folder + "bucket.cur"), AssetStore::assetData("bucket.cur"));
    }

    // A symbolic link under an asset name is replaced by a regular file, and the file it pointed
    // to keeps its contents, so the write never went through the link.
    void linkUnderAnAssetNameIsReplacedNotFollowed()
    {
#ifndef Q_OS_UNIX
        QSKIP("needs symbolic links");
#endif
        const QString folder = AssetStore::assetFolder();
        // The existing cursor is removed first, because QFile::link fails when the name already
        // exists.
        QFile::remove(folder + "PEN1_ok.cur");
        const QString outside = QDir(m_env.root()).filePath("victim.txt");
        QVERIFY(writeBytes(outside, "keep me"));
        QVERIFY(QFile::link(outside, folder + "PEN1_ok.cur"));

        QCOMPARE(AssetStore::writeAssets(folder), QStringList());
        QCOMPARE(fileBytes(outside), QByteArray("keep me"));
        QVERIFY(!QFileInfo(folder + "PEN1_ok.cur").isSymLink());
        QCOMPARE(fileBytes(folder + "PEN1_ok.cur"), AssetStore::assetData("PEN1_ok.cur"));
    }

    // The hotspot that decode must report for each built-in cursor.
    void cursorsDecodeWithTheirHotspot_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("hotspot");
        QTest::newRow("pencil tip") << QStringLiteral("PEN1_ok.cur") << QPoint(1, 30);
        QTest::newRow("text beam middle") << QStringLiteral("text1.cur") << QPoint(15, 16);
        QTest::newRow("line cross centre") << QStringLiteral("CrossNew.cur") << QPoint(15, 15);
        QTest::newRow("bucket drop") << QStringLiteral("bucket.cur") << QPoint(7, 27);
        QTest::newRow("select cross centre") << QStringLiteral("select.cur") << QPoint(12, 12);
        QTest::newRow("gradient cross centre") << QStringLiteral("gradient.cur") << QPoint(12, 12);
    }

    void cursorsDecodeWithTheirHotspot()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, hotspot);
        const QByteArray data = AssetStore::assetData(name);
        // Byte 2 is the low byte of the directory's type word: 2 marks a cursor and 1 an icon.
        QCOMPARE(quint16(data[2]), quint16(2)); // a cursor, not an icon
        QImage image;
        QPoint hot;
        QVERIFY(CursorFile::decode(data, &image, &hot));
        QCOMPARE(image.size(), QSize(32, 32));
        QCOMPARE(hot, hotspot);
        // The hotspot sits on the drawing, not on a transparent pixel beside it.
        QCOMPARE(qAlpha(image.pixel(hot)), 255);
        // Part of the square stays transparent, so the picture shows around the cursor.
        int clear = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x)
                clear += qAlpha(image.pixel(x, y)) == 0 ? 1 : 0;
        }
        // More than a third of the 1024 pixels, that is at least 342, must be fully transparent.
        QVERIFY(clear > 32 * 32 / 3);
    }

    void bitmapsAre32BitsPerPixel_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("film frame") << QStringLiteral("MovieMaker_MINI_LOGO_8x8.bmp") << 8 << 8;
        QTest::newRow("play sign") << QStringLiteral("MovieMaker_MINI_LOGO2_8x8.bmp") << 8 << 8;
        QTest::newRow("32x8") << QStringLiteral("_Quibb_pl_v2_32x8.bmp") << 32 << 8;
        QTest::newRow("16x16") << QStringLiteral("_Quibb_pl_v2.bmp") << 16 << 16;
        QTest::newRow("32x32") << QStringLiteral("_Quibb_pl_v2_32x32.bmp") << 32 << 32;
        QTest::newRow("64x16") << QStringLiteral("_Quibb_pl_v2_64x16.bmp") << 64 << 16;
    }

    void bitmapsAre32BitsPerPixel()
    {
        QFETCH(QString, name);
        QFETCH(int, width);
        QFETCH(int, height);
        const QByteArray data = AssetStore::assetData(name);
        // The header fields are read straight from the bytes, so the check covers the stored
        // layout and not only what a loader accepts.
        const uchar *p = reinterpret_cast<const uchar *>(data.constData());
        QVERIFY(data.size() >= 54);
        QVERIFY(data.startsWith("BM"));
        // The file-size field must equal the real size, and the pixel data must start at 54, which
        // is 14 header bytes plus the 40-byte info header, with no palette between them.
        QCOMPARE(qFromLittleEndian<quint32>(p + 2), quint32(data.size()));
        QCOMPARE(qFromLittleEndian<quint32>(p + 10), 54u);
        QCOMPARE(qFromLittleEndian<quint32>(p + 14), 40u);
        QCOMPARE(qFromLittleEndian<qint32>(p + 18), width);
        QCOMPARE(qFromLittleEndian<qint32>(p + 22), height); // positive: bottom-up
        QCOMPARE(qFromLittleEndian<quint16>(p + 28), quint16(32));
        QCOMPARE(qFromLittleEndian<quint32>(p + 30), 0u); // uncompressed
        // At 32 bits every row is already a multiple of four bytes, so there is no padding; for 64
        // x 16 that gives 54 + 4096 = 4150 bytes.
        QCOMPARE(data.size(), 54 + width * height * 4);

        const QImage image = QImage::fromData(data, "BMP");
        QCOMPARE(image.size(), QSize(width, height));
        // Every pixel opaque, and enough of them lit to show on an LED display.
        int lit = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const QRgb c = image.pixel(x, y);
                QCOMPARE(qAlpha(c), 255);
                lit += (c & 0xFFFFFF) != 0 ? 1 : 0;
            }
        }
        // At least an eighth of the pixels must be lit, for example 8 of the 64 pixels of an 8 x 8
        // picture.
        QVERIFY(lit >= width * height / 8);
    }

    // loadFile succeeds for a written cursor and fails both for a missing file and for a file that
    // is a bitmap and not a cursor.
    void writtenCursorLoadsFromItsFile()
    {
        const QString folder = AssetStore::assetFolder();
        QCOMPARE(AssetStore::writeAssets(folder), QStringList());
        QImage image;
        QPoint hot;
        QVERIFY(CursorFile::loadFile(folder + "PEN1_ok.cur", &image, &hot));
        QCOMPARE(hot, QPoint(1, 30));
        QVERIFY(!CursorFile::loadFile(folder + "missing.cur", &image, &hot));
        QVERIFY(!CursorFile::loadFile(folder + "_Quibb_pl_v2.bmp", &image, &hot));
    }

    // Sizes run from 1 x 1 to 256 x 256, the largest a cursor can hold. The list includes widths
    // that are not a multiple of 32, so the 1-bit mask rows do not end on a four-byte boundary,
    // and an opaque RGB32 picture that must decode equal to its ARGB32 conversion.
    void cursorRoundTrip_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QPoint>("hotspot");
        QTest::newRow("32x32") << testPicture(32, 32) << QPoint(5, 27);
        QTest::newRow("1x1") << testPicture(1, 1) << QPoint(0, 0);
        QTest::newRow("odd width 17x5") << testPicture(17, 5) << QPoint(16, 4);
        QTest::newRow("wide 40x3") << testPicture(40, 3) << QPoint(39, 0);
        QTest::newRow("256x256") << testPicture(256, 256) << QPoint(255, 255);
        QImage opaque(24, 24, QImage::Format_RGB32);
        opaque.fill(qRgb(10, 20, 30));
        QTest::newRow("opaque RGB32") << opaque << QPoint(12, 12);
    }

    void cursorRoundTrip()
    {
        QFETCH(QImage, image);
        QFETCH(QPoint, hotspot);
        const QByteArray data = CursorFile::encode(image, hotspot);
        QVERIFY(!data.isEmpty());
        QImage decoded;
        QPoint hot;
        QVERIFY(CursorFile::decode(data, &decoded, &hot));
        QCOMPARE(hot, hotspot);
        QCOMPARE(decoded.format(), QImage::Format_ARGB32);
        QCOMPARE(decoded, image.convertToFormat(QImage::Format_ARGB32));
    }

    // Sides above 256 are refused, and so is a hotspot outside the image; on a 32-wide picture x =
    // 32 is already one past the last column.
    void encodeRefusesWhatACursorCannotHold_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QPoint>("hotspot");
        QTest::newRow("null image") << QImage() << QPoint(0, 0);
        QTest::newRow("too wide") << testPicture(257, 4) << QPoint(0, 0);
        QTest::newRow("too high") << testPicture(4, 257) << QPoint(0, 0);
        QTest::newRow("hotspot right of it") << testPicture(32, 32) << QPoint(32, 0);
        QTest::newRow("hotspot above it") << testPicture(32, 32) << QPoint(0, -1);
    }

    void encodeRefusesWhatACursorCannotHold()
    {
        QFETCH(QImage, image);
        QFETCH(QPoint, hotspot);
        QVERIFY(CursorFile::encode(image, hotspot).isEmpty());
    }

    void decodeReadsOlderBitmapKinds()
    {
        // 8 x 2, one bit per pixel: row 0 (stored last) white, black, then transparent.
        QByteArray colour(8, '\0');
        // In a 1-bit row the leftmost pixel is the highest bit, and rows are padded to four bytes,
        // so the bottom row is stored at bytes 0 to 3 and the top row at bytes 4 to 7.
        colour[4] = char(0x80); // top row: pixel 0 uses palette entry 1 (white)
        QByteArray mask(8, '\0');
        // A set mask bit means transparent; 0x3F sets the bits of pixels 2 to 7.
        mask[4] = char(0x3F); // top row: pixels 2 to 7 transparent
        mask[0] = char(0xFF); // bottom row: all transparent
        QImage image;
        QPoint hot;
        QVERIFY(CursorFile::decode(
            bitmapCursor(8, 2, 1, {qRgb(0, 0, 0), qRgb(255, 255, 255)}, colour, mask, {1, 0}),
            &image, &hot));
        QCOMPARE(image.size(), QSize(8, 2));
        QCOMPARE(hot, QPoint(1, 0));
        QCOMPARE(image.pixel(0, 0), qRgba(255, 255, 255, 255));
        QCOMPARE(image.pixel(1, 0), qRgba(0, 0, 0, 255));
        QCOMPARE(qAlpha(image.pixel(2, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(0, 1)), 0);

        // 2 x 1 at 24 bits: blue-green-red triples, rows padded to four bytes.
        const QByteArray rgb("\x10\x20\x30\x40\x50\x60\0\0", 8);
        // The triple 10 20 30 becomes red 0x30, green 0x20 and blue 0x10. Two pixels take six
        // bytes, padded to eight, and the zero mask row keeps both pixels opaque.
        QVERIFY(CursorFile::decode(bitmapCursor(2, 1, 24, {}, rgb, QByteArray(4, '\0'), {0, 0}),
                                   &image, &hot));
        QCOMPARE(image.pixel(0, 0), qRgba(0x30, 0x20, 0x10, 255));
        QCOMPARE(image.pixel(1, 0), qRgba(0x60, 0x50, 0x40, 255));

        // A palette index beyond the palette is damage.
        QVERIFY(!CursorFile::decode(bitmapCursor(8, 1, 1, {qRgb(0, 0, 0)}, QByteArray(4, '\xFF'),
                                                 QByteArray(4, '\0'), {0, 0}),
                                    &image, &hot));
    }

    void decodeFallsBackToTheMaskWithoutAlpha()
    {
        QImage drawn(4, 4, QImage::Format_ARGB32);
        drawn.fill(qRgb(200, 100, 50));
        drawn.setPixel(1, 2, 0);
        // The encoded 4 x 4 image sits after the 22-byte directory and the 40-byte header with no
        // palette. Byte 3 of each four-byte pixel is its alpha, so the loop clears the sixteen
        // alpha bytes and leaves the mask untouched.
        QByteArray data = CursorFile::encode(drawn, QPoint(0, 0));
        // Clear every alpha byte, as writers of plain 32-bit cursors leave them.
        for (int i = 22 + 40 + 3; i < 22 + 40 + 4 * 4 * 4; i += 4)
            data[i] = 0;
        QImage image;
        QPoint hot;
        // With every alpha at zero, decode must take transparency from the mask instead, which
        // still marks only pixel (1,2) as transparent.
        QVERIFY(CursorFile::decode(data, &image, &hot));
        QCOMPARE(image, drawn);
    }

    void decodeReadsAPngEntryAndPicksTheLargest()
    {
        QImage big = testPicture(48, 48);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(big.save(&buffer, "PNG"));
        const QByteArray small = CursorFile::encode(testPicture(16, 16), QPoint(3, 3));

        // Two entries: the small bitmap first, then the PNG.
        const QByteArray smallImage = small.mid(22);
        // A 6-byte directory with two 16-byte entries. The first entry is copied from the
        // encoder's output, with its offset moved to 38 because the directory grew.
        QByteArray file(6 + 32, '\0');
        putU16(file, 2, 2);
        putU16(file, 4, 2);
        file.replace(6, 16, small.mid(6, 16));
        putU32(file, 6 + 12, quint32(file.size()));
        // The second entry describes the PNG: 48 x 48, hotspot (40,41), the PNG's size, and an
        // offset just past the small bitmap's bytes.
        file[22] = char(48);
        file[23] = char(48);
        putU16(file, 22 + 4, 40);
        putU16(file, 22 + 6, 41);
        putU32(file, 22 + 8, quint32(png.size()));
        putU32(file, 22 + 12, quint32(file.size() + smallImage.size()));
        file += smallImage + png;

        QImage image;
        QPoint hot;
        // decode must choose the larger PNG entry even though it is listed second, and it must
        // take that entry's hotspot.
        QVERIFY(CursorFile::decode(file, &image, &hot));
        QCOMPARE(image.size(), QSize(48, 48));
        QCOMPARE(hot, QPoint(40, 41));
        QCOMPARE(image, big.convertToFormat(QImage::Format_ARGB32));
    }

    void decodeRefusesEveryTruncation()
    {
        const QByteArray good = AssetStore::assetData("CrossNew.cur");
        QImage image;
        QPoint hot;
        QVERIFY(CursorFile::decode(good, &image, &hot));
        // Every shorter prefix, from the empty array up to one byte short, must be refused.
        for (int n = 0; n < good.size(); ++n) {
            if (CursorFile::decode(good.left(n), &image, &hot))
                QFAIL(qPrintable(QStringLiteral("accepted the first %1 bytes").arg(n)));
        }
    }

    void decodeRefusesDamage_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<quint32>("value");
        QTest::addColumn<int>("bytes");
        // Offsets into a 32 x 32 cursor: the directory from 0, its entry from 6, the bitmap
        // header from 22.
        QTest::newRow("reserved not zero") << 0 << 1u << 2;
        QTest::newRow("icon, not cursor") << 2 << 1u << 2;
        QTest::newRow("no entries") << 4 << 0u << 2;
        QTest::newRow("more entries than fit") << 4 << 500u << 2;
        QTest::newRow("hotspot x outside") << 10 << 32u << 2;
        QTest::newRow("hotspot y outside") << 12 << 40u << 2;
        QTest::newRow("size beyond the end") << 14 << 100000u << 4;
        QTest::newRow("size zero") << 14 << 0u << 4;
        QTest::newRow("offset beyond the end") << 18 << 100000u << 4;
        // Added to any size, 0xFFFFFFF0 overflows 32 bits, so a bounds check that sums offset and
        // size in 32 bits would wrap around and pass.
        QTest::newRow("offset wraps around") << 18 << 0xFFFFFFF0u << 4;
        QTest::newRow("header size small") << 22 << 12u << 4;
        QTest::newRow("header size huge") << 22 << 0x7FFFFFFFu << 4;
        QTest::newRow("width zero") << 26 << 0u << 4;
        QTest::newRow("width negative") << 26 << 0xFFFFFFE0u << 4;
        QTest::newRow("width too large") << 26 << 100000u << 4;
        // The stored height counts the colour rows and the mask rows, 2 x 32 = 64, so 63 cannot
        // split into two halves.
        QTest::newRow("height odd") << 30 << 63u << 4;
        QTest::newRow("height zero") << 30 << 0u << 4;
        QTest::newRow("height negative") << 30 << 0xFFFFFFC0u << 4;
        QTest::newRow("height larger than the data") << 30 << 512u << 4;
        QTest::newRow("16 bits per pixel") << 36 << 16u << 2;
        QTest::newRow("compressed") << 38 << 1u << 4;
        // Offset 54 is 22 + 32, the palette count in the bitmap header.
        QTest::newRow("huge palette") << 54 << 0x40000000u << 4;
    }

    void decodeRefusesDamage()
    {
        QFETCH(int, offset);
        QFETCH(quint32, value);
        QFETCH(int, bytes);
        QByteArray data = AssetStore::assetData("CrossNew.cur");
        if (bytes == 2)
            putU16(data, offset, quint16(value));
        else
            putU32(data, offset, value);
        // The outputs start at recognisable values, so any write to them by a refused decode shows
        // up.
        QImage image(1, 1, QImage::Format_ARGB32);
        QPoint hot(-7, -7);
        QVERIFY(!CursorFile::decode(data, &image, &hot));
        // A refused file changes nothing.
        QCOMPARE(image.size(), QSize(1, 1));
        QCOMPARE(hot, QPoint(-7, -7));
    }

    void decodeRefusesGarbage_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("this is not a cursor at all, only words in a file");
        QTest::newRow("bitmap") << AssetStore::assetData("_Quibb_pl_v2.bmp");
        // 4286 bytes is the length of a 32 x 32, 32-bit cursor: 22 + 40 + 4096 colour bytes + 128
        // mask bytes.
        QTest::newRow("zeros") << QByteArray(4286, '\0');
        QTest::newRow("ones") << QByteArray(4286, '\xFF');
        // A directory that promises one cursor entry but has nothing after it.
        QTest::newRow("header only") << QByteArray("\0\0\2\0\1\0", 6);
    }

    void decodeRefusesGarbage()
    {
        QFETCH(QByteArray, data);
        QImage image;
        QPoint hot;
        QVERIFY(!CursorFile::decode(data, &image, &hot));
    }

    void decodeSurvivesRandomDamage()
    {
        const QByteArray good = AssetStore::assetData("bucket.cur");
        // A fixed seed gives the same 3000 damaged files on every run, so any failure can be
        // repeated.
        QRandomGenerator random(20240611);
        for (int round = 0; round < 3000; ++round) {
            QByteArray data = good;
            const int changes = 1 + int(random.bounded(8));
            for (int i = 0; i < changes; ++i) {
                // Damage concentrates on the headers, where the offsets and sizes live.
                const int at = int(random.bounded(round % 2 ? 70 : data.size()));
                data[at] = char(random.bounded(256));
            }
            if (round % 3 == 0)
                data.truncate(int(random.bounded(data.size())));
            QImage image;
            QPoint hot;
            // Damage may still leave a file that decodes, but then the image must not be null and
            // the hotspot must lie inside it.
            if (CursorFile::decode(data, &image, &hot)) {
                QVERIFY(!image.isNull());
                QVERIFY(image.rect().contains(hot));
            }
        }
    }
};

// The decode and file checks need no display, so a GUI-less main lets them run headless.
QTEST_GUILESS_MAIN(TestAssetStore)
#include "tst_assetstore.moc"
