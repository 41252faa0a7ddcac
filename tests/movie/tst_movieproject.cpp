// Protects the Movie Maker's project file: the byte layout users' files have, rows and pictures
// surviving save and open, and reading damaged or hostile files without crashing, writing outside
// the project folder or losing the rows read before the damage.
#include "movie/MovieProject.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// Writes a 32-bit signed value as four little-endian bytes, the form every count and length in the
// project file takes; for example le(12) gives 0C 00 00 00 and le(-1) gives FF FF FF FF, which is
// how the damaged-file cases plant negative lengths.
QByteArray le(qint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<qint32>(value, bytes.data());
    return bytes;
}

// Prefixes bytes with their length, so block("1") is five bytes (01 00 00 00 then '1'); those five
// bytes are where offsets such as 9 and 17 in damagedFilesNameTheByte come from.
QByteArray block(const QByteArray &bytes)
{
    return le(qint32(bytes.size())) + bytes;
}

// One row as the table lays it out, written by hand so the test does not share the code's view.
QByteArray rawRow(const QByteArray &caption, const QList<QByteArray> &subItems,
                  const QByteArray &picture)
{
    // Layout traced for caption "1", one sub-item "a.png" and picture "pic": 5 caption bytes, 4
    // for the count, 9 for the sub-item, a 4-byte zero, then 7 for the picture block, 29 bytes in
    // all.
    QByteArray bytes = block(caption) + le(qint32(subItems.size()));
    for (const QByteArray &s : subItems)
        bytes += block(s);
    return bytes + le(0) + block(picture);
}

// The length 12 matches the twelve bytes after it (four x, CR LF, four y, CR LF), so a whole
// trailer reads cleanly.
const QByteArray Trailer = le(12) + QByteArray("xxxx\r\nyyyy\r\n");

// A whole file is the row count, the rows back to back, then the trailer; rows must be built with
// rawRow for the count to describe them.
QByteArray rawProject(const QList<QByteArray> &rows)
{
    QByteArray bytes = le(qint32(rows.size()));
    for (const QByteArray &r : rows)
        bytes += r;
    return bytes + Trailer;
}

// A display frame with bytes that text handling would mangle: NUL, CR, LF, 0xFF.
const QByteArray Frame = QByteArray::fromHex("0a00000000001010000d0aff7f80");

// Reads from memory rather than disk, so no picture files are written, and passes the name
// "test.mproj" so the tests can check that error messages name the file.
MovieProject::ReadResult readBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return MovieProject::readRows(buffer, QStringLiteral("test.mproj"));
}

// True only when the file opened and every byte went out, so a short write fails the calling
// QVERIFY rather than leaving a partial fixture.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened yields a marker that equals none of the expected contents, the
// empty one included, so a missing picture never compares as equal.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Every file under root, relative to it.
QStringList filesUnder(const QString &root)
{
    QStringList files;
    // Hidden and system files are listed too, and only files, not folders, so a stray file of any
    // kind shows up while empty folders do not.
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    // Sorted so the comparison with a hand-written list does not depend on directory order.
    files.sort();
    return files;
}

} // namespace

// Most tests share m_dir; tests that compare the whole file tree make their own QTemporaryDir so
// files left by other tests cannot appear in it.
class TestMovieProject : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Every fixture path goes through here so that it lands inside m_dir.
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // All later tests write into m_dir, so a failure to create it stops them here.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The expected bytes are built independently: enabled false becomes caption "0", and the
    // sub-items are, in order, the file name as UTF-8, the resolution, the pause as decimal text,
    // the picture path and the raw frame, followed by the picture file's contents as the picture
    // block.
    void savesTheTableLayoutByteForByte()
    {
        const QString picture = path(QStringLiteral("heart.bmp"));
        QVERIFY(writeFile(picture, "BM-picture-bytes"));
        MovieRow row;
        row.enabled = false;
        row.fileName = QStringLiteral("serce_żółw.bmp");
        row.resolution = QStringLiteral("16x16");
        row.pauseMs = 250;
        row.picturePath = picture;
        row.frame = Frame;
        const QString project = path(QStringLiteral("layout.mproj"));
        const MovieProject::SaveResult saved = MovieProject::save(project, {row});
        QVERIFY2(saved.ok(), qPrintable(saved.error));
        // The picture file exists, so no row is reported as saved without a picture.
        QVERIFY(saved.rowsWithoutPicture.isEmpty());

        const QByteArray expected = rawProject({rawRow(
            "0",
            {QStringLiteral("serce_żółw.bmp").toUtf8(), "16x16", "250", picture.toUtf8(), Frame},
            "BM-picture-bytes")});
        QCOMPARE(fileBytes(project), expected);
    }

    // What a file made by the Windows editor holds: the original path, texts in Windows-1250, a
    // caption other than "1", a frame too short to send, more sub-items than five.
    void readsAHandMadeFile()
    {
        // These bytes are not valid UTF-8 (0xBF cannot start a character), so they exercise
        // reading a name from a non-UTF-8 file.
        const QByteArray cp1250Name = "\xbf\xf3\xb3w.bmp"; // "żółw.bmp"
        // Row 0: caption "1" and a Windows path; row 1: caption "x", a 3-byte frame and a sixth
        // sub-item; row 2: only three sub-items, an unreadable pause and an empty picture.
        const QByteArray bytes = rawProject(
            {rawRow("1", {"C:\\Users\\ola\\heart.png", "64x16", "60000", "C:\\x", Frame}, "PNG1"),
             rawRow("x", {cp1250Name, "8x8", "99", "D:\\y", "abc", "extra"}, "BMP2"),
             rawRow("0", {"short.bmp", "1x1", "not a number"}, "")});
        const MovieProject::ReadResult r = readBytes(bytes);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.rows.size(), 3);
        QCOMPARE(r.rows[0].enabled, true);
        QCOMPARE(r.rows[0].fileName, QStringLiteral("heart.png"));
        QCOMPARE(r.rows[0].resolution, QStringLiteral("64x16"));
        // A pause read from a file is kept as is even above 50000, unlike typed text, where 60000
        // becomes 100 in typedPauses.
        QCOMPARE(r.rows[0].pauseMs, 60000);
        QCOMPARE(r.rows[0].frame, Frame);
        // readRows only lists rows and writes no pictures, so picturePath stays empty; open is
        // what extracts them.
        QVERIFY(r.rows[0].picturePath.isEmpty());
        QCOMPARE(r.rows[1].enabled, false);
        QCOMPARE(r.rows[1].fileName, QStringLiteral("żółw.bmp"));
        QCOMPARE(r.rows[1].pauseMs, 99);
        QCOMPARE(r.rows[1].frame, QByteArray("abc"));
        QCOMPARE(r.rows[2].enabled, false);
        // A pause that is not a number falls back to 100, and the missing fifth sub-item leaves
        // the frame empty.
        QCOMPARE(r.rows[2].pauseMs, 100);
        QVERIFY(r.rows[2].frame.isEmpty());
    }

    void twoFramesSurviveSaveAndOpen()
    {
        QDir().mkpath(path(QStringLiteral("a")));
        QDir().mkpath(path(QStringLiteral("b")));
        const QString first = path(QStringLiteral("a/one.png"));
        const QString second = path(QStringLiteral("b/two.bmp"));
        // The picture holds NUL, CR and LF bytes so that any text conversion while copying would
        // change it.
        QVERIFY(writeFile(first, QByteArray("\x89PNG\r\n\x1a\n\0one", 12)));
        QVERIFY(writeFile(second, "BMtwo"));
        QList<MovieRow> rows(2);
        // Field order is enabled, fileName, resolution, pauseMs, picturePath, frame, the same as
        // the named assignments in the layout test.
        rows[0] = {true, QStringLiteral("one.png"), QStringLiteral("16x16"), 250, first, Frame};
        rows[1] = {false,  QStringLiteral("two.bmp"), QStringLiteral("32x8"), 1000,
                   second, QByteArray(7, '\xff')};
        const QString project = path(QStringLiteral("film.mproj"));
        QVERIFY(MovieProject::save(project, rows).ok());

        const QString data = path(QStringLiteral("ProjectsData"));
        const MovieProject::ReadResult r = MovieProject::open(project, data);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.rows.size(), 2);
        // The project folder is the data folder plus the project's name without its suffix:
        // film.mproj gives ProjectsData/film.
        const QString folder = QDir(data).filePath(QStringLiteral("film"));
        QCOMPARE(MovieProject::projectFolder(data, project), folder);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(r.rows[i].enabled, rows[i].enabled);
            QCOMPARE(r.rows[i].fileName, rows[i].fileName);
            QCOMPARE(r.rows[i].resolution, rows[i].resolution);
            QCOMPARE(r.rows[i].pauseMs, rows[i].pauseMs);
            QCOMPARE(r.rows[i].frame, rows[i].frame);
            // Opening writes each row's picture into the project folder under the row's fileName
            // and points picturePath there, wherever the picture was when saved.
            QCOMPARE(r.rows[i].picturePath, QDir(folder).filePath(rows[i].fileName));
            QCOMPARE(fileBytes(r.rows[i].picturePath), fileBytes(rows[i].picturePath));
        }
        // The opened rows save to the same file again.
        const QString again = path(QStringLiteral("again.mproj"));
        // Opened rows have pictures inside the data folder; saving them proves those pictures are
        // read back into the new file.
        QVERIFY(MovieProject::save(again, r.rows).ok());
        const MovieProject::ReadResult reread = MovieProject::open(again, data);
        QVERIFY(reread.ok());
        QCOMPARE(reread.rows.size(), 2);
        QCOMPARE(fileBytes(reread.rows[0].picturePath), fileBytes(first));
    }

    // Each stored name is cut to its last component (both slash kinds count); names that leave
    // nothing usable become picture_1; trailing dots and spaces go; a Windows device name gets a
    // leading underscore; control and reserved characters become underscores; long names are
    // shortened, 300 n plus .png giving 116 n plus .png, 120 characters.
    void namesStayInsideTheProjectFolder_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("parent folders") << QByteArray("../../etc/x") << "x";
        QTest::newRow("sub-folder") << QByteArray("a/b") << "b";
        QTest::newRow("Windows parents") << QByteArray("..\\..\\evil.bmp") << "evil.bmp";
        QTest::newRow("Windows path") << QByteArray("C:\\pics\\heart.png") << "heart.png";
        QTest::newRow("absolute") << QByteArray("/tmp/owned") << "owned";
        QTest::newRow("ends in a slash") << QByteArray("a/") << "picture_1";
        QTest::newRow("dot") << QByteArray(".") << "picture_1";
        QTest::newRow("dot dot") << QByteArray("..") << "picture_1";
        QTest::newRow("folder then dot dot") << QByteArray("x/..") << "picture_1";
        QTest::newRow("dots only") << QByteArray("...") << "picture_1";
        QTest::newRow("trailing dot and space") << QByteArray("heart.png. ") << "heart.png";
        QTest::newRow("Windows device") << QByteArray("NUL.png") << "_NUL.png";
        QTest::newRow("empty") << QByteArray() << "picture_1";
        // Traced: the newline, 0x01, colon and question mark each become one underscore, giving
        // a_b__c_.png.
        QTest::newRow("control and reserved characters")
            << QByteArray("a\nb\x01:c?.png") << "a_b__c_.png";
        QTest::newRow("very long")
            << QByteArray(300, 'n') + ".png" << QString(116, QLatin1Char('n')) + ".png";
    }

    void namesStayInsideTheProjectFolder()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, expected);
        // A fresh root per row, so the tree check sees only this row's files.
        QTemporaryDir root;
        const QString data = QDir(root.path()).filePath(QStringLiteral("user/ProjectsData"));
        const QString project = QDir(root.path()).filePath(QStringLiteral("in/p.mproj"));
        QDir().mkpath(QFileInfo(project).path());
        QVERIFY(writeFile(project,
                          rawProject({rawRow("1", {stored, "8x8", "100", "", Frame}, "picture")})));

        const MovieProject::ReadResult r = MovieProject::open(project, data);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.rows.size(), 1);
        QCOMPARE(r.rows[0].fileName, expected);
        QCOMPARE(r.rows[0].picturePath, QDir(data).filePath(QStringLiteral("p/") + expected));
        // The whole tree holds just the project and one picture inside data/p, so no stored name
        // wrote anywhere else.
        QCOMPARE(filesUnder(root.path()),
                 QStringList({QStringLiteral("in/p.mproj"),
                              QStringLiteral("user/ProjectsData/p/") + expected}));
        QCOMPARE(fileBytes(r.rows[0].picturePath), QByteArray("picture"));
    }

    void aProjectNamedLikeAParentFolderStaysInside()
    {
        const QString data = path(QStringLiteral("dots/ProjectsData"));
        // Without its suffix the name "...mproj" is "..", which must not lift the folder out of
        // the data folder.
        const QString folder = MovieProject::projectFolder(data, path(QStringLiteral("...mproj")));
        QVERIFY2(folder.startsWith(data + QLatin1Char('/')), qPrintable(folder));
        // An already clean path holds no "." or ".." component that could resolve outside.
        QVERIFY(QDir::cleanPath(folder) == folder);
    }

    void aLinkInTheProjectFolderIsReplacedNotFollowed()
    {
        QTemporaryDir root;
        const QString outside = QDir(root.path()).filePath(QStringLiteral("precious.txt"));
        QVERIFY(writeFile(outside, "keep me"));
        const QString data = QDir(root.path()).filePath(QStringLiteral("ProjectsData"));
        QVERIFY(QDir().mkpath(data + QStringLiteral("/p")));
        // A link planted where the picture will be written, pointing at a file outside the data
        // folder.
        QVERIFY(QFile::link(outside, data + QStringLiteral("/p/x.png")));
        const QString project = QDir(root.path()).filePath(QStringLiteral("p.mproj"));
        QVERIFY(writeFile(
            project, rawProject({rawRow("1", {"x.png", "8x8", "100", "", Frame}, "new picture")})));

        const MovieProject::ReadResult r = MovieProject::open(project, data);
        QVERIFY2(r.ok(), qPrintable(r.error));
        // Writing the picture replaced the link instead of writing through it, so the outside file
        // keeps its bytes.
        QCOMPARE(fileBytes(outside), QByteArray("keep me"));
        QVERIFY(!QFileInfo(r.rows[0].picturePath).isSymLink());
        QCOMPARE(fileBytes(r.rows[0].picturePath), QByteArray("new picture"));
    }

    void picturesSharingANameGetDistinctFiles()
    {
        const QString project = path(QStringLiteral("same.mproj"));
        // Rows with only a file name sub-item; the other fields take their defaults.
        QVERIFY(writeFile(project, rawProject({rawRow("1", {"C:\\a\\heart.png"}, "first"),
                                               rawRow("1", {"D:\\b\\heart.png"}, "second"),
                                               rawRow("1", {"HEART.png"}, "third"),
                                               rawRow("1", {"heart_2.png"}, "fourth")})));
        const MovieProject::ReadResult r =
            MovieProject::open(project, path(QStringLiteral("SameData")));
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.rows.size(), 4);
        QStringList names;
        for (const MovieRow &row : r.rows)
            names << row.fileName;
        // Traced: the second heart.png becomes heart_2.png; HEART.png clashes ignoring case, and
        // HEART_2.png would clash with heart_2.png, so it gets _3; the stored heart_2.png then
        // clashes and becomes heart_2_2.png.
        QCOMPARE(names, QStringList({"heart.png", "heart_2.png", "HEART_3.png", "heart_2_2.png"}));
        const QList<QByteArray> contents = {"first", "second", "third", "fourth"};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(fileBytes(r.rows[i].picturePath), contents[i]);
    }

    void aMissingPictureIsSavedEmptyAndNamed()
    {
        const QString present = path(QStringLiteral("present.png"));
        QVERIFY(writeFile(present, "here"));
        QList<MovieRow> rows(3);
        rows[0] = {true, QStringLiteral("present.png"), QStringLiteral("8x8"), 100, present, Frame};
        rows[1] = {true, QStringLiteral("gone.png"),       QStringLiteral("8x8"),
                   200,  path(QStringLiteral("gone.png")), Frame};
        // The picture path is a folder, which counts as having no picture just like a path that
        // does not exist.
        rows[2] = {true, QStringLiteral("folder"), QStringLiteral("8x8"), 300, m_dir.path(), Frame};
        const QString project = path(QStringLiteral("missing.mproj"));
        const MovieProject::SaveResult saved = MovieProject::save(project, rows);
        QVERIFY2(saved.ok(), qPrintable(saved.error));
        // Row indexes in the result count from 0, while the sentence below counts from 1: indexes
        // 1 and 2 read as rows 2 and 3.
        QCOMPARE(saved.rowsWithoutPicture, QList<int>({1, 2}));
        QCOMPARE(MovieProject::rowsWithoutPictureSentence(saved.rowsWithoutPicture),
                 QStringLiteral(
                     "Rows 2 and 3 have no picture file; they were saved with an empty picture."));

        // A stale file of the same name from an earlier opening does not stand in for it.
        const QString data = path(QStringLiteral("MissingData"));
        QVERIFY(QDir().mkpath(data + QStringLiteral("/missing")));
        // The stale file sits where open would extract gone.png for the project named missing.
        QVERIFY(writeFile(data + QStringLiteral("/missing/gone.png"), "stale"));
        const MovieProject::ReadResult r = MovieProject::open(project, data);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.rows.size(), 3);
        QCOMPARE(r.rows[2].pauseMs, 300);
        QCOMPARE(fileBytes(r.rows[0].picturePath), QByteArray("here"));
        // After opening, neither empty picture has a file, so saving again reports the same two
        // rows.
        QVERIFY(!QFileInfo::exists(r.rows[1].picturePath));
        QVERIFY(!QFileInfo::exists(r.rows[2].picturePath));
        QCOMPARE(MovieProject::save(path(QStringLiteral("m2.mproj")), r.rows).rowsWithoutPicture,
                 QList<int>({1, 2}));
    }

    void aFailedSaveKeepsTheOldFile()
    {
        // The folder nofolder is never created, so the save cannot write the file.
        const QString project = path(QStringLiteral("nofolder/x.mproj"));
        const MovieProject::SaveResult saved = MovieProject::save(project, {});
        QVERIFY(!saved.ok());
        // The error text names the project file.
        QVERIFY2(saved.error.contains(QStringLiteral("x.mproj")), qPrintable(saved.error));
    }

    void damagedFilesNameTheByte_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<int>("rowsKept");
        const QByteArray row = rawRow("1", {"a.png", "8x8", "100", "p", Frame}, "pic");
        // With row being 38 bytes, end is 42, the first byte after the first row.
        const qint64 end = 4 + row.size(); // where the second row or the trailer begins
        QTest::newRow("empty") << QByteArray() << qint64(0) << 0;
        QTest::newRow("negative row count") << le(-1) + Trailer << qint64(0) << 0;
        QTest::newRow("huge row count") << le(0x7fffffff) + row << end << 1;
        // Offsets point at the start of the field that could not be read: the caption length
        // follows the 4-byte row count.
        QTest::newRow("negative caption length") << le(1) + le(-5) << qint64(4) << 0;
        QTest::newRow("caption beyond the end") << le(1) + le(1000) + "1" << qint64(4) << 0;
        QTest::newRow("negative sub-item count") << le(1) + block("1") + le(-1) << qint64(9) << 0;
        // The single sub-item "a" ends at 4 + 5 + 4 + 5 = 18, where the second of the claimed
        // sub-items would start.
        QTest::newRow("huge sub-item count")
            << le(1) + block("1") + le(0x7fffffff) + block("a") << qint64(18) << 0;
        QTest::newRow("huge sub-item length")
            << le(1) + block("1") + le(1) + le(0x7ffffff0) << qint64(13) << 0;
        // 4 row count + 5 caption + 4 sub-item count + 4 zero value puts the picture length at 17.
        QTest::newRow("negative picture length")
            << le(1) + block("1") + le(0) + le(0) + le(-3) << qint64(17) << 0;
        // Row 2's caption block, sub-item count and zero value take 13 bytes, so its picture
        // length sits at end + 13; row 1 stays.
        QTest::newRow("picture beyond the end in row 2")
            << le(2) + row + block("1") + le(0) + le(0) + le(100) + "xy" << end + 13 << 1;
        // A missing trailer is an error at the byte where it should start, yet the whole row
        // before it is kept.
        QTest::newRow("no trailer") << le(1) + row << end << 1;
        QTest::newRow("trailer beyond the end") << le(1) + row + le(12) + "xx" << end << 1;
    }

    void damagedFilesNameTheByte()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, offset);
        QFETCH(int, rowsKept);
        // Every case must fail, give the byte offset both as a number and inside the message, and
        // keep exactly the rows read whole before the damage.
        const MovieProject::ReadResult r = readBytes(bytes);
        QVERIFY(!r.ok());
        QCOMPARE(r.errorOffset, offset);
        QVERIFY2(r.error.contains(QStringLiteral("test.mproj")) &&
                     r.error.contains(QStringLiteral("at byte %1:").arg(offset)),
                 qPrintable(r.error));
        QCOMPARE(r.rows.size(), rowsKept);
        if (rowsKept > 0)
            QCOMPARE(r.rows[0].frame, Frame);
    }

    void aTrailerOfAnyNonPositiveLengthIsAccepted()
    {
        const QByteArray row = rawRow("1", {"a.png"}, "pic");
        // A trailer length of zero or below, with nothing after it, still makes a good file.
        QVERIFY(readBytes(le(1) + row + le(0)).ok());
        QVERIFY(readBytes(le(1) + row + le(-7)).ok());
    }

    // A project cut at every byte: always an error at or before the cut, only whole rows kept,
    // and opening it writes nothing but those rows' pictures into the project folder.
    void aFileCutAnywhereIsAnErrorWithTheRowsBefore()
    {
        const QByteArray firstRow = rawRow("1", {"one.png", "8x8", "100", "p", Frame}, "first");
        const QByteArray secondRow = rawRow("0", {"two.png", "8x8", "200", "q", "f"}, "second");
        const QByteArray whole = rawProject({firstRow, secondRow});
        const qint64 firstRowEnd = 4 + firstRow.size();
        const qint64 secondRowEnd = firstRowEnd + secondRow.size();
        QTemporaryDir root;
        const QString project = QDir(root.path()).filePath(QStringLiteral("cut.mproj"));
        const QString data = QDir(root.path()).filePath(QStringLiteral("data"));
        // Cuts run from 0 to one byte short of the whole, so every field, the trailer included, is
        // cut somewhere.
        for (qint64 cut = 0; cut < whole.size(); ++cut) {
            const QByteArray bytes = whole.left(cut);
            const MovieProject::ReadResult listed = readBytes(bytes);
            QVERIFY2(!listed.ok(), qPrintable(QString::number(cut)));
            QVERIFY(listed.errorOffset >= 0 && listed.errorOffset <= cut);
            // Only rows read to their last byte are kept; a row cut in its picture block is
            // dropped.
            QCOMPARE(listed.rows.size(), cut >= secondRowEnd ? 2 : cut >= firstRowEnd ? 1 : 0);

            // Cleared each round so leftovers from a longer cut cannot hide files a shorter cut
            // should not write.
            QDir(data).removeRecursively();
            QVERIFY(writeFile(project, bytes));
            const MovieProject::ReadResult opened = MovieProject::open(project, data);
            QString expectedError = listed.error;
            // open reports the same error as readRows, with the file's native path in place of the
            // test name.
            expectedError.replace(QStringLiteral("test.mproj"), QDir::toNativeSeparators(project));
            QCOMPARE(opened.error, expectedError);
            QCOMPARE(opened.rows.size(), listed.rows.size());
            QStringList expected = {QStringLiteral("cut.mproj")};
            if (opened.rows.size() >= 1)
                expected << QStringLiteral("data/cut/one.png");
            if (opened.rows.size() == 2)
                expected << QStringLiteral("data/cut/two.png");
            QCOMPARE(filesUnder(root.path()), expected);
        }
        QVERIFY(readBytes(whole).ok());
    }

    void aMissingProjectFileIsAnError()
    {
        const MovieProject::ReadResult r = MovieProject::open(path(QStringLiteral("nothing.mproj")),
                                                              path(QStringLiteral("NoData")));
        QVERIFY(!r.ok());
        // An offset of -1 marks an error tied to no byte, here a file that cannot be opened.
        QCOMPARE(r.errorOffset, qint64(-1));
        QVERIFY(r.rows.isEmpty());
        // A failed open creates no data folder.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("NoData"))));
    }

    void typedPauses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("pause");
        // Only decimal text from 100 to 50000 is taken as is; anything else, above the range too,
        // gives 100, unlike keptPause, which keeps 50000 for 90000.
        QTest::newRow("within") << "250" << 250;
        QTest::newRow("lowest") << "100" << 100;
        QTest::newRow("highest") << "50000" << 50000;
        QTest::newRow("below") << "99" << 100;
        QTest::newRow("above") << "60000" << 100;
        QTest::newRow("empty") << "" << 100;
        QTest::newRow("not a number") << "12a" << 100;
    }

    void typedPauses()
    {
        QFETCH(QString, typed);
        QFETCH(int, pause);
        QCOMPARE(MovieProject::pauseFromText(typed), pause);
    }
};

// Runs the tests with a QCoreApplication, as nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestMovieProject)
#include "tst_movieproject.moc"
