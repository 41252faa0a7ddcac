// Protects `pixlorn-cli edit`: the edits applied in the order given with the same functions as
// the editor, colours typed as in the pen colour field, a refused size change that writes
// nothing, and the exit statuses and sentences for wrong usage.
#include "TestPictures.h"
#include "picture/Transparency.h"
#include "tools/PictureTransforms.h"
#include "tools/Raster.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// exitCode stays -1 when the program times out or does not exit normally, so every later
// comparison against 0, 1 or 2 fails in those cases instead of passing by accident.
struct Run {
    int exitCode = -1;
    QString err;
};

// Both sides are converted to RGB32 before comparing, so a PNG that loads in another stored format
// still matches an expected picture with the same colours.
bool samePixels(const QImage &a, const QImage &b)
{
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestCliEdit : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the pixlorn-cli binary; it is looked up in the same folder as this test binary.
    QString m_cli;
    // The 20x12 test picture on disk; every edit run in this class reads this one file.
    QString m_input;
    QImage m_picture;
    QImage m_stamp;
    // The stamp saved as stamp.png, referred to by the --paste arguments as FILE@X,Y.
    QString m_stampPath;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Runs `pixlorn-cli edit` with the given arguments. The offscreen platform lets it run without
    // a display, and the runtime folder lies inside the temporary folder. After 60 seconds the
    // process is killed and a default Run is returned, with exit code -1 and empty stderr.
    Run run(QStringList args) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        p.setProcessEnvironment(env);
        p.start(m_cli, QStringList{QStringLiteral("edit")} + args);
        Run r;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        // A crash yields -1 rather than whatever exit code Qt reports for an abnormal exit.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

private slots:
    // Writes the input picture and the stamp that every test in this class uses. A failed save
    // stops the whole test case here.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_cli = QCoreApplication::applicationDirPath() + QStringLiteral("/pixlorn-cli");
        QVERIFY(QFile::exists(m_cli));
        m_picture = TestPictures::randomPicture(20, 12, 60, 4);
        m_input = path(QStringLiteral("in.png"));
        QVERIFY(m_picture.save(m_input));
        // A stamp whose bottom-left pixel (the key in auto mode) and green appear elsewhere too.
        m_stamp = TestPictures::randomPicture(6, 4, 3, 11);
        // Setting one cell to pure green ensures that a fixed key of 00FF00 has at least one pixel
        // to hide.
        m_stamp.setPixel(2, 1, qRgb(0, 255, 0));
        m_stampPath = path(QStringLiteral("stamp.png"));
        QVERIFY(m_stamp.save(m_stampPath));
    }

    // A sequence gives what the editor's functions give for the same steps, in that order.
    void operationsRunInOrderAsInTheEditor_data()
    {
        namespace T = PictureTransforms;
        const QImage p = m_picture;
        // The typed RRGGBB text is stored with red in the low byte. So "123456" gives red 0x12,
        // green 0x34 and blue 0x56, which is 0x563412.
        const ColorRef back = 0x563412; // 12 34 56 typed as RRGGBB
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QImage>("expected");
        // Each expected picture nests the transforms in reverse, so the innermost call is the
        // first option on the command line.
        QTest::newRow("rotate, invert, double")
            << QStringList{"--rotate", "right", "--invert", "--double"}
            << T::doubled(T::inverted(T::rotatedRight(p)));
        QTest::newRow("double, then rotate")
            << QStringList{"--double", "--rotate", "right"} << T::rotatedRight(T::doubled(p));
        // Both the "--roll left" and the "--roll=up" forms are accepted. Without --no-roll, a roll
        // wraps, which is the true argument; the back colour argument is then 0.
        QTest::newRow("rolls and a flip")
            << QStringList{"--roll", "left", "--roll=up", "--flip", "--rotate", "left"}
            << T::rotatedLeft(T::flippedHorizontally(T::rolled(
                   T::rolled(p, T::Direction::Left, true, 0), T::Direction::Up, true, 0)));
        // --back and --no-roll only set state for the options after them. Each roll that follows
        // becomes a move that fills the freed cells with 0x563412 instead of wrapping.
        QTest::newRow("moves fill with the back colour")
            << QStringList{"--back", "123456", "--no-roll", "--roll", "right", "--roll", "down"}
            << T::rolled(T::rolled(p, T::Direction::Right, false, back), T::Direction::Down, false,
                         back);
        // Each --brighter or --darker is a separate step of 1 or -1. Two brighter steps and one
        // darker step are not merged into a single step of +1.
        QTest::newRow("brightness both ways, halved")
            << QStringList{"--brighter", "--brighter", "--darker", "--halve"}
            << T::halved(T::brightened(T::brightened(T::brightened(p, 1), 1), -1));
        // "FF" is read as 0000FF, which is blue 0xFF. Stored with red low, that becomes 0xFF0000.
        QTest::newRow("fill: FF is blue")
            << QStringList{"--back", "FF", "--fill"} << T::filled(p, 0xFF0000);
        // The pointer tools: the pen colour, lines with the width given after them.
        const auto drawn = [&p](const std::function<void(QImage &)> &draw) {
            QImage out = p.convertToFormat(QImage::Format_RGB32);
            draw(out);
            return out;
        };
        // The expected picture fills with black, so the default back colour is black. The bucket
        // then starts from (3,4) on a uniform picture, so the green floods every cell.
        QTest::newRow("fill, then bucket in the pen colour")
            << QStringList{"--pen", "00FF00", "--fill", "--bucket", "3,4"}
            << drawn([](QImage &out) {
                   out.fill(qRgb(0, 0, 0));
                   Raster::floodFill(out, QPoint(3, 4), qRgb(0, 255, 0));
               });
        // The first line is drawn 1 wide and in white, which shows the defaults for width and pen.
        // The --width 4 option applies only to the line just before it.
        QTest::newRow("lines 1 and 4 wide")
            << QStringList{"--line", "0,0,19,11", "--line", "2,10,17,3", "--width", "4"}
            << drawn([](QImage &out) {
                   Raster::drawLine(out, QPoint(0, 0), QPoint(19, 11), 1, qRgb(255, 255, 255));
                   Raster::drawLine(out, QPoint(2, 10), QPoint(17, 3), 4, qRgb(255, 255, 255));
               });
        // The corners 9,7 and 2,3 become the rectangle at (2,3) with width 7 (9−2) and height 4
        // (7−3). Swapped corners give the same rectangle, and "0,0,1,1" covers a single cell.
        QTest::newRow("fill-rect, corners either way")
            << QStringList{"--pen", "0000FF", "--fill-rect", "9,7,2,3", "--fill-rect", "0,0,1,1"}
            << drawn([](QImage &out) {
                   Raster::fillCells(out, QRect(2, 3, 7, 4), qRgb(0, 0, 255));
                   Raster::fillCells(out, QRect(0, 0, 1, 1), qRgb(0, 0, 255));
               });
        const QImage stamp = m_stamp;
        // The --transparent option keys only the paste just before it. The paste at 15,9 is drawn
        // plain, and the paste at −2,1 is keyed in auto mode and hangs off the left edge.
        QTest::newRow("paste, plain and keyed")
            << QStringList{"--paste",       m_stampPath + "@15,9",
                           "--paste",       m_stampPath + "@-2,1",
                           "--transparent", "auto"}
            << drawn([stamp](QImage &out) {
                   Transparency::drawBitmapTransparent(15, 9, false, Transparency::Mode::Auto, 0,
                                                       stamp, out);
                   Transparency::drawBitmapTransparent(-2, 1, true, Transparency::Mode::Auto, 0,
                                                       stamp, out);
               });
        // The text 00FF00 is symmetric in its bytes, so the fixed key is 0x00FF00 in either byte
        // order.
        QTest::newRow("paste keyed by a colour")
            << QStringList{"--paste", m_stampPath + "@3,3", "--transparent", "00FF00"}
            << drawn([stamp](QImage &out) {
                   Transparency::drawBitmapTransparent(3, 3, true, Transparency::Mode::Fixed,
                                                       0x00FF00, stamp, out);
               });
        // The gradient runs from the white pen at (15,2) to the back colour at (3,6). The text
        // "102030" gives qRgb(0x10, 0x20, 0x30).
        QTest::newRow("gradient pen to back")
            << QStringList{"--back", "102030", "--gradient", "15,2,3,6"} << drawn([](QImage &out) {
                   Raster::gradient(out, QPoint(15, 2), QPoint(3, 6), qRgb(255, 255, 255),
                                    qRgb(0x10, 0x20, 0x30));
               });
    }

    // The output is removed first, so a file left by an earlier row cannot satisfy this row.
    // Success must mean exit 0 with nothing on stderr.
    void operationsRunInOrderAsInTheEditor()
    {
        QFETCH(QStringList, args);
        QFETCH(QImage, expected);
        const QString out = path(QStringLiteral("out.png"));
        QFile::remove(out);
        const Run r = run(QStringList{m_input, "-o", out} + args);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());
        // If the program wrote no file, QImage(out) is null and the comparison fails.
        QVERIFY(samePixels(QImage(out), expected));
    }

    void refusedSizeChangeWritesNothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // Each double doubles the size: 20 wide becomes 40, then 80, then 160. The fourth --double
        // is the one refused.
        QTest::newRow("double 160 wide")
            << QStringList{"--double", "--double", "--double", "--double"}
            << "The resolution of the source image is too high to enlarge it further.";
        // Twelve rows halve to 6, and the second --halve is refused at that height.
        QTest::newRow("halve 6 high")
            << QStringList{"--halve", "--halve"}
            << "The resolution of the source image is too small to reduce it further.";
    }

    // Even when earlier steps in the sequence succeeded, a refused step must give exit 1 and
    // exactly this sentence, and no output file may appear.
    void refusedSizeChangeWritesNothing()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const QString out = path(QStringLiteral("refused.png"));
        QFile::remove(out);
        const Run r = run(QStringList{m_input, "-o", out} + args);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, QStringLiteral("pixlorn-cli edit: %1\n").arg(message));
        QVERIFY(!QFile::exists(out));
    }

    // The paste file does not exist. The program must exit 1, name the file in its message and
    // leave no output behind.
    void missingPasteFileWritesNothing()
    {
        const QString out = path(QStringLiteral("missing.png"));
        const Run r = run(QStringList{m_input, "-o", out, "--paste", path("none.png") + "@1,1"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("pixlorn-cli edit: ")), qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("none.png")));
        QVERIFY(!QFile::exists(out));
    }

    // Each row holds bad arguments and a fragment its one-line message must contain. The rows with
    // a.png expect exit 2 although a.png does not exist, so the arguments are checked before any
    // file is read.
    void wrongUsageIsOneSentence_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says");
        QTest::newRow("colour with a letter")
            << QStringList{"--pen", "12G456", "--flip"} << "--pen";
        QTest::newRow("colour too long") << QStringList{"--back", "1234567", "--fill"} << "--back";
        QTest::newRow("direction") << QStringList{"--roll", "sideways"} << "sideways";
        QTest::newRow("rotate direction") << QStringList{"--rotate", "up"} << "'up'";
        QTest::newRow("an operation the editor has not") << QStringList{"--blur"} << "--blur";
        QTest::newRow("missing value") << QStringList{"--roll"} << "--roll needs a value";
        // A --width that comes before any --line has no line to apply to. A width of 6 is refused,
        // while the 4 used earlier is accepted.
        QTest::newRow("width before its line")
            << QStringList{"--width", "2", "--line", "0,0,1,1"} << "--width";
        QTest::newRow("width too large")
            << QStringList{"--line", "0,0,1,1", "--width", "6"} << "'6'";
        QTest::newRow("three numbers for a line")
            << QStringList{"--line", "0,0,1"} << "X1,Y1,X2,Y2";
        QTest::newRow("a letter for a point") << QStringList{"--bucket", "1,y"} << "X,Y";
        QTest::newRow("paste without a place") << QStringList{"--paste", "a.png"} << "FILE@X,Y";
        QTest::newRow("transparent without a paste")
            << QStringList{"--flip", "--transparent", "auto"} << "--paste before it";
        QTest::newRow("transparent colour")
            << QStringList{"--paste", "a.png@1,1", "--transparent", "blue"} << "'blue'";
    }

    // Wrong usage gives exit 2, the command prefix, the expected fragment and exactly one newline,
    // and writes no file.
    void wrongUsageIsOneSentence()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        const QString out = path(QStringLiteral("usage.png"));
        QFile::remove(out);
        const Run r = run(QStringList{m_input, "-o", out} + args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.startsWith(QStringLiteral("pixlorn-cli edit: ")), qPrintable(r.err));
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_MAIN(TestCliEdit)
#include "tst_cli_edit.moc"
