// Protects `pixlorn-cli read-c`: C array text in, a picture file out; a text that draws nothing
// fails with one sentence and writes no file; usage errors exit 2.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A 2 x 1 true-colour picture written as a C array with CRLF line ends. The width and height take
// two bytes each, low byte first, and the palette size is 0. Then come two pixels of three bytes
// each, which writesThePicture expects as red and blue.
const QByteArray TrueColour2x1 = "// Rozdzielczość obrazka: 2x1    True color - 24 bit\r\n"
                                 "const uint8_t picture[12] PROGMEM = {\r\n"
                                 "    0x02, 0x00, 0x01, 0x00, // Rozdzielczość\r\n"
                                 "    0x00, 0x00, // Liczba bajtów palety = 0\r\n"
                                 "    0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, \r\n"
                                 "};\r\n";

// The same 2 x 1 picture with a 6-byte palette and the pixels given as indexes 0 and 1. It has
// only the values and no declaration line, and it uses LF line ends.
const QByteArray Palette2x1 = "    0x02, 0x00, 0x01, 0x00, // Rozdzielczość\n"
                              "    0x06, 0x00, // Liczba bajtów palety = 6\n"
                              "    0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, \n"
                              "    0x00, 0x01};\n";

// Exit status, which is -1 when the process did not exit normally, and both output streams as raw
// bytes.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs pixlorn-cli read-c with args and feeds input on standard input. It then closes that channel
// so that reading "-" reaches the end. A CLI that does not start, or does not finish within 60 s,
// stops the whole test run through qFatal.
Run readC(const QStringList &args, const QByteArray &input = QByteArray())
{
    // Without a runtime folder Qt warns on standard error, which the checks below read.
    static QTemporaryDir runtimeDir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
    QProcess cli;
    cli.setProcessEnvironment(env);
    cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/pixlorn-cli"),
              QStringList{QStringLiteral("read-c")} + args);
    if (!cli.waitForStarted())
        qFatal("pixlorn-cli did not start; it is built beside the tests");
    cli.write(input);
    cli.closeWriteChannel();
    if (!cli.waitForFinished(60000))
        qFatal("pixlorn-cli read-c did not finish");
    Run run;
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.out = cli.readAllStandardOutput();
    run.err = cli.readAllStandardError();
    return run;
}

// True only when the file opened and every byte was written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestCliReadC : public QObject
{
    Q_OBJECT
private slots:
    void writesThePicture_data();
    void writesThePicture();
    void textThatDrawsNothingFailsWithoutAFile_data();
    void textThatDrawsNothingFailsWithoutAFile();
    void stopAfterDrawingWritesAndTells();
    void usage_data();
    void usage();
    void unreadableInputFails();

private:
    QTemporaryDir m_dir;
};

void TestCliReadC::writesThePicture_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("outName");
    QTest::addColumn<bool>("fromStdin");

    // The output format follows the extension given to -o, and the upper-case .BMP counts as well.
    QTest::newRow("true colour to PNG") << TrueColour2x1 << "a.png" << false;
    QTest::newRow("palette to BMP") << Palette2x1 << "b.BMP" << false;
    // "-" reads the same text from standard input. in.h is still written but is not passed to the
    // command.
    QTest::newRow("standard input") << TrueColour2x1 << "c.png" << true;
    // A file saved on Windows in its code page: the comments' letters are single bytes.
    QByteArray cp1250 = TrueColour2x1;
    // Only letters inside // comments change, so the same two pixels must come out.
    cp1250.replace("Rozdzielczość", "Rozdzielczo\x9C\xE6").replace("bajtów", "bajt\xF3w");
    QTest::newRow("Windows-1250 text") << cp1250 << "d.png" << false;
}

void TestCliReadC::writesThePicture()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, outName);
    QFETCH(bool, fromStdin);

    const QString in = m_dir.filePath(QStringLiteral("in.h"));
    QVERIFY(writeFile(in, text));
    const QString out = m_dir.filePath(outName);
    const Run run = fromStdin ? readC({QStringLiteral("-"), QStringLiteral("-o"), out}, text)
                              : readC({in, QStringLiteral("-o"), out});
    // A success prints nothing on either stream.
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray());

    const QImage picture(out);
    QCOMPARE(picture.size(), QSize(2, 1));
    QCOMPARE(picture.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(picture.pixel(1, 0), qRgb(0, 0, 255));
}

void TestCliReadC::textThatDrawsNothingFailsWithoutAFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("why");

    QTest::newRow("no resolution line")
        << QByteArray("const uint8_t a[1] = {0x00};\n") << "no resolution line";
    // A value that comes before any resolution line is reported by its line number.
    QTest::newRow("values before the resolution line")
        << QByteArray("    0xFF, 0x00, 0x00,\n    0x01, 0x00, 0x01, 0x00, // Rozdzielczość\n")
        << "Line 1";
    QByteArray tooWide = TrueColour2x1;
    // The first two values become 0x01, 0x05, which read low byte first give 0x0501 = 1281, so the
    // size 1281 x 1 is refused.
    tooWide.replace("0x02, 0x00, 0x01", "0x01, 0x05, 0x01");
    QTest::newRow("size refused") << tooWide << "1281x1";
    // An empty file fails the same way as a text with no resolution line.
    QTest::newRow("empty file") << QByteArray() << "no resolution line";
}

void TestCliReadC::textThatDrawsNothingFailsWithoutAFile()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, why);

    const QString in = m_dir.filePath(QStringLiteral("nothing.c"));
    QVERIFY(writeFile(in, text));
    const QString out = m_dir.filePath(QStringLiteral("nothing.png"));
    // Removes any result from an earlier row, so that the no-file check below means something.
    QFile::remove(out);

    const Run run = readC({in, QStringLiteral("-o"), out});
    QCOMPARE(run.exitCode, 1);
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(err.contains(why), qPrintable(err));
    // One sentence: a single line that ends in a full stop.
    QCOMPARE(err.count(QLatin1Char('\n')), 1);
    QVERIFY(err.trimmed().endsWith(QLatin1Char('.')));
    QVERIFY(!QFile::exists(out));
    // No temporary file is left behind either.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("nothing*")}, QDir::Files),
             QStringList{QStringLiteral("nothing.c")});
}

void TestCliReadC::stopAfterDrawingWritesAndTells()
{
    const QString in = m_dir.filePath(QStringLiteral("two.c"));
    QVERIFY(writeFile(in, TrueColour2x1 + "    0x00, 0x00, 0x00, 0x00, // Rozdzielczość\n"));
    const QString out = m_dir.filePath(QStringLiteral("two.png"));

    const Run run = readC({in, QStringLiteral("-o"), out});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.contains("Line 7"), run.err.constData());
    QCOMPARE(QImage(out).size(), QSize(2, 1));
}

void TestCliReadC::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");

    // Every malformed command line exits 2, and only --help exits 0. None of the input names here
    // is a file the test writes.
    QTest::newRow("missing -o") << QStringList{QStringLiteral("in.c")} << 2;
    QTest::newRow("no input") << QStringList{QStringLiteral("-o"), QStringLiteral("x.png")} << 2;
    QTest::newRow("two inputs") << QStringList{QStringLiteral("a.c"), QStringLiteral("b.c"),
                                               QStringLiteral("-o"), QStringLiteral("x.png")}
                                << 2;
    QTest::newRow("unknown format")
        << QStringList{QStringLiteral("in.c"), QStringLiteral("-o"), QStringLiteral("x.gif")} << 2;
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate")} << 2;
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0;
}

void TestCliReadC::usage()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);

    const Run run = readC(args);
    QCOMPARE(run.exitCode, exitCode);
    // Help goes to standard output. Usage errors go to standard error, prefixed with the command
    // name.
    if (exitCode == 0)
        QVERIFY(run.out.startsWith("Usage: pixlorn-cli read-c"));
    else
        QVERIFY(run.err.startsWith("pixlorn-cli read-c: "));
}

void TestCliReadC::unreadableInputFails()
{
    const QString out = m_dir.filePath(QStringLiteral("missing.png"));
    // This input path in the temporary folder is never written.
    const Run run = readC({m_dir.filePath(QStringLiteral("missing.c")), QStringLiteral("-o"), out});
    QCOMPARE(run.exitCode, 1);
    // The message names the file that could not be read.
    QVERIFY(run.err.contains("missing.c"));
    QVERIFY(!QFile::exists(out));
}

QTEST_GUILESS_MAIN(TestCliReadC)
#include "tst_cli_readc.moc"
