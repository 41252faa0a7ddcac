// Protects `pixlorn-cli frame`, `setup`, `send` and `virtual-display`: the bytes equal the
// core's and never go to a terminal, send refuses what the editor would drop and says so when
// the port is busy or the display hangs up mid-way, a picture sent over a real pseudo-terminal
// arrives on the virtual display pixel for pixel, and a signal ends the display even while
// frames keep coming.
#include "display/DisplayFrame.h"
#include "display/DisplaySetup.h"
#include "picture/PictureFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "../display/PtyPair.h"

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <termios.h>
#include <unistd.h>

using DisplayFrame::ColorMode;

// Registers ColorMode with Qt's meta-type system. QTest::addColumn<ColorMode> and QFETCH need this
// to store the enum in a data row.
Q_DECLARE_METATYPE(DisplayFrame::ColorMode)

namespace {

// What one pixlorn-cli process gave back.
struct Run {
    // Stays -1 when the process did not exit normally. An exit code from a normal exit on Unix is
    // never negative, so a crash cannot be mistaken for a refusal.
    int exitCode = -1;
    // Raw standard output, kept as bytes because frame and setup write binary data there.
    QByteArray out;
    QByteArray err;
};

// The command-line binary is expected in the same directory as the test executable; initTestCase
// stops the run early if it is not there or not executable.
QString cliPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/pixlorn-cli");
}

// Every child process gets the test's own environment plus two overrides. The first is one runtime
// folder, shared by all runs because the QTemporaryDir is static and lives until the test program
// exits. The second is the offscreen platform, so no window system is needed and a window request
// can be refused.
QProcessEnvironment cliEnvironment()
{
    // Without a runtime folder Qt warns on standard error, which the checks below read.
    static QTemporaryDir runtimeDir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Runs one command to completion, blocking the test. A failure to start, or a run longer than 60
// s, aborts the whole test program through qFatal rather than failing one row.
Run cli(const QStringList &args)
{
    QProcess p;
    p.setProcessEnvironment(cliEnvironment());
    p.start(cliPath(), args);
    if (!p.waitForStarted())
        qFatal("pixlorn-cli did not start; it is built beside the tests");
    // Standard input gets end-of-file at once, so a command that reads it cannot hang the test.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        qFatal("pixlorn-cli did not finish");
    Run run;
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

// Builds a deterministic picture whose channels come from the coordinates, each wrapped to 0..255.
// For example, pixel (2, 3) is red 2*29+3 = 61, green 3*53 = 159 and blue 2*3*7 = 42. Equal sizes
// always give equal images, which lets picturePath cache files by name.
QImage pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 29 + y) & 0xFF, (y * 53) & 0xFF, (x * y * 7) & 0xFF));
    return img;
}

// Maps each mode to the spelling the CLI accepts after --mode; any value outside the four cases
// yields an empty string.
QString modeName(ColorMode mode)
{
    switch (mode) {
    case ColorMode::True:
        return QStringLiteral("true");
    case ColorMode::Palette256:
        return QStringLiteral("8bit");
    case ColorMode::Gray:
        return QStringLiteral("gray");
    case ColorMode::Mono:
        return QStringLiteral("mono");
    }
    return {};
}

// One line on standard error, named after the command.
bool oneSentence(const QByteArray &err, const QString &command)
{
    return !err.trimmed().isEmpty() && !err.trimmed().contains('\n') &&
           err.startsWith("pixlorn-cli " + command.toUtf8() + ": ");
}

// A pixlorn-cli process left running, killed if a check fails before it ends.
class Background : public QProcess
{
public:
    // Starting is asynchronous; every caller waits with waitForStarted before relying on the
    // process.
    explicit Background(const QStringList &args)
    {
        setProcessEnvironment(cliEnvironment());
        start(cliPath(), args);
    }
    // Runs when a failed check returns from a test early, so no child outlives its test and keeps
    // a link or port.
    ~Background() override
    {
        if (state() != QProcess::NotRunning) {
            kill();
            waitForFinished(10000);
        }
    }
    // Sends any signal, not only the SIGKILL that QProcess::kill sends. The global-scope ::kill
    // avoids calling the QProcess member of the same name.
    void signal(int number) { ::kill(pid_t(processId()), number); }
};

} // namespace

// Each slot named X_data feeds rows to slot X; initTestCase runs once before all of them.
class TestCliDisplay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void frameBytesEqualTheCore_data();
    void frameBytesEqualTheCore();
    void frameToFile();
    void setupBytesEqualTheCore_data();
    void setupBytesEqualTheCore();
    void sendRefusesBeyondTheGuards_data();
    void sendRefusesBeyondTheGuards();
    void unreadableInputFails_data();
    void unreadableInputFails();
    void sendToAMissingPortFails();
    void usage_data();
    void usage();
    void virtualDisplayRefusesToReplaceAFile();
    void virtualDisplayWindowNeedsAScreen();
    void virtualDisplayOverAPseudoTerminal();
    void sendShowsThePictureOnTheVirtualDisplay_data();
    void sendShowsThePictureOnTheVirtualDisplay();
    void rawBytesNeverGoToATerminal_data();
    void rawBytesNeverGoToATerminal();
    void sendReportsADisplayThatHangsUp_data();
    void sendReportsADisplayThatHangsUp();
    void sendToABusyPortSaysSo_data();
    void sendToABusyPortSaysSo();
    void virtualDisplayEndsOnSignalWhileFramesKeepComing_data();
    void virtualDisplayEndsOnSignalWhileFramesKeepComing();

private:
    // One temporary folder for the whole run. Files written by one test stay visible to later ones
    // until the object is destroyed.
    QTemporaryDir m_dir;
    QString picturePath(const QString &name, const QImage &img);
};

// Writes the picture only if no file of that name exists yet. A name must therefore always be
// paired with the same picture: p16x16.png, for example, is shared by two tests, and whichever
// runs first writes it.
QString TestCliDisplay::picturePath(const QString &name, const QImage &img)
{
    const QString path = m_dir.filePath(name);
    if (!QFile::exists(path))
        img.save(path);
    return path;
}

void TestCliDisplay::initTestCase()
{
    // Without the folder every later file path would point nowhere.
    QVERIFY(m_dir.isValid());
    // The message names the path that was looked for.
    QVERIFY2(QFileInfo(cliPath()).isExecutable(), qPrintable(cliPath()));
}

// Rows include negative coordinates and one beyond 16 bits. The test asks only that the CLI turn
// them into exactly the bytes the core builds for the same values.
void TestCliDisplay::frameBytesEqualTheCore_data()
{
    QTest::addColumn<ColorMode>("mode");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::newRow("true at 0,0") << ColorMode::True << 0 << 0;
    QTest::newRow("true at -1,65536") << ColorMode::True << -1 << 65536;
    QTest::newRow("8bit at 3,4") << ColorMode::Palette256 << 3 << 4;
    QTest::newRow("gray") << ColorMode::Gray << 0 << 0;
    QTest::newRow("mono at -5,7") << ColorMode::Mono << -5 << 7;
}

void TestCliDisplay::frameBytesEqualTheCore()
{
    QFETCH(ColorMode, mode);
    QFETCH(int, x);
    QFETCH(int, y);
    // The same file is reused by every row, so the PNG is written once.
    const QString path = picturePath(QStringLiteral("p64x16.png"), pattern(64, 16));
    const Run run = cli({QStringLiteral("frame"), QStringLiteral("--mode"), modeName(mode),
                         QStringLiteral("--x"), QString::number(x), QStringLiteral("--y"),
                         QString::number(y), path});
    // On failure the CLI's own error text becomes the test message.
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // A successful frame run must be silent on standard error as well.
    QVERIFY(run.err.isEmpty());
    // The expected bytes are built from the picture as loaded through PictureFile, the same path
    // the CLI takes. Any change made by saving and loading then affects both sides alike.
    const QImage loaded = PictureFile::load(path).picture;
    QCOMPARE(run.out, DisplayFrame::build(loaded, mode, x, y));
}

void TestCliDisplay::frameToFile()
{
    // Both the equals form "--mode=mono" and -o after the input are exercised here.
    const QString in = picturePath(QStringLiteral("p2x2.png"), pattern(2, 2));
    const QString out = m_dir.filePath(QStringLiteral("frame.bin"));
    const Run run = cli(
        {QStringLiteral("frame"), QStringLiteral("--mode=mono"), in, QStringLiteral("-o"), out});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // With -o the frame goes to the file, and nothing may appear on standard output.
    QVERIFY(run.out.isEmpty());
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Compares with the in-memory pattern, not a reloaded file, so this also requires the PNG
    // round trip to be lossless for this picture.
    QCOMPARE(f.readAll(), DisplayFrame::build(pattern(2, 2), ColorMode::Mono, 0, 0));
}

void TestCliDisplay::setupBytesEqualTheCore_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("expected");
    // The first two rows pin exact bytes; the third is derived from the core.
    QTest::newRow("defaults") << QStringList{}
                              << QByteArray::fromHex("0A 00 00 00 00 10 00 10 00 03 1E 00 17");
    QTest::newRow("bright 100") << QStringList{QStringLiteral("--bright"), QStringLiteral("100")}
                                << QByteArray::fromHex("0A 00 00 00 00 10 00 10 00 03 64 00 6D");
    // Each field set here corresponds to one option below. --org is given in decimal: 4660 equals
    // 0x1234. The command built from this record is the expected output, so any option mapped to
    // the wrong field changes the bytes.
    DisplayRecord r = DisplaySetup::defaultRecord(1);
    r.idx = 2;
    r.org = 0x1234;
    r.width = 300;
    r.height = 8;
    r.wiretype = 1;
    r.stacked = true;
    QTest::newRow("every option") << QStringList{QStringLiteral("--idx"),
                                                 QStringLiteral("2"),
                                                 QStringLiteral("--org"),
                                                 QStringLiteral("4660"),
                                                 QStringLiteral("--width=300"),
                                                 QStringLiteral("--height"),
                                                 QStringLiteral("8"),
                                                 QStringLiteral("--wiretype"),
                                                 QStringLiteral("1"),
                                                 QStringLiteral("--bright"),
                                                 QStringLiteral("77"),
                                                 QStringLiteral("--stacked"),
                                                 QStringLiteral("1")}
                                  << DisplaySetup::command(r, 77);
}

void TestCliDisplay::setupBytesEqualTheCore()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, expected);
    const Run run = cli(QStringList{QStringLiteral("setup")} + args);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // Comparing hex strings with spaces makes a mismatch readable as a byte dump.
    QCOMPARE(run.out.toHex(' '), expected.toHex(' '));
}

void TestCliDisplay::sendRefusesBeyondTheGuards_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("named");
    // The third column is the fragment the refusal must contain, naming the limit each row
    // crosses.
    QTest::newRow("53x53 true: 8439 bytes") << pattern(53, 53) << "true"
                                            << "8439 bytes long";
    QTest::newRow("257x1 mono: too wide") << pattern(257, 1) << "mono"
                                          << "at most 256 x 256";
    // A single-colour 256 x 256 picture is within the size limit, so only the frame-length limit
    // can refuse it.
    QImage flat(256, 256, QImage::Format_RGB32);
    flat.fill(qRgb(1, 2, 3));
    QTest::newRow("256x256 one colour: frame too long") << flat << "mono"
                                                        << "at most 8192 bytes";
}

void TestCliDisplay::sendRefusesBeyondTheGuards()
{
    QFETCH(QImage, image);
    QFETCH(QString, mode);
    QFETCH(QString, named);
    // The file name is the first six characters of the row tag with spaces removed. "53x53
    // true..." gives 53x53.png, "257x1 mono..." gives 257x1.png, and "256x256 one..." gives
    // 256x25.png. These names cannot collide with the p-prefixed cached ones.
    const QString path = m_dir.filePath(
        QString::fromLatin1(QTest::currentDataTag()).left(6).remove(QLatin1Char(' ')) +
        QStringLiteral(".png"));
    QVERIFY(image.save(path));
    // The port does not exist: the refusal comes before any attempt to open it.
    const Run run =
        cli({QStringLiteral("send"), QStringLiteral("--port"),
             m_dir.filePath(QStringLiteral("no-such-port")), QStringLiteral("--mode"), mode, path});
    // Exit code 1 marks a failure at run time; the usage rows expect 2 for a bad command line.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(oneSentence(run.err, QStringLiteral("send")), run.err.constData());
    QVERIFY2(run.err.contains(named.toUtf8()), run.err.constData());
    QVERIFY(run.out.isEmpty());
}

void TestCliDisplay::unreadableInputFails_data()
{
    QTest::addColumn<QStringList>("args");
    // This path is never created, so reading it always fails.
    const QString missing = QDir(m_dir.path()).filePath(QStringLiteral("missing.png"));
    QTest::newRow("frame, missing") << QStringList{QStringLiteral("frame"), missing};
    QTest::newRow("send, missing") << QStringList{QStringLiteral("send"), QStringLiteral("--port"),
                                                  QStringLiteral("/dev/null"), missing};
    // An existing text file whose name carries no picture extension.
    QTest::newRow("frame, unknown extension")
        << QStringList{QStringLiteral("frame"), QStringLiteral("/etc/hostname")};
}

void TestCliDisplay::unreadableInputFails()
{
    QFETCH(QStringList, args);
    // The content is not an image although the name ends in .png. Opening it WriteOnly truncates,
    // so every row starts from the same ten bytes.
    QFile junk(m_dir.filePath(QStringLiteral("junk.png")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("no picture");
    junk.close();
    Run run = cli(args);
    QCOMPARE(run.exitCode, 1);
    // The first argument is always the command name, which the error line must start with.
    QVERIFY2(oneSentence(run.err, args.first()), run.err.constData());
    QVERIFY(run.out.isEmpty());
    // A second check runs on every row: a file that only looks like a picture must also fail with
    // code 1.
    run = cli({QStringLiteral("frame"), junk.fileName()});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(oneSentence(run.err, QStringLiteral("frame")), run.err.constData());
}

void TestCliDisplay::sendToAMissingPortFails()
{
    const QString path = picturePath(QStringLiteral("p16x16.png"), pattern(16, 16));
    // The port path lies inside the temporary folder and is never created.
    const Run run = cli({QStringLiteral("send"), QStringLiteral("--port"),
                         m_dir.filePath(QStringLiteral("no-such-port")), path});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(oneSentence(run.err, QStringLiteral("send")), run.err.constData());
    // The message must name the port path and say that it does not exist.
    QVERIFY2(run.err.contains("no-such-port: there is no such port"), run.err.constData());
}

void TestCliDisplay::usage_data()
{
    QTest::addColumn<QStringList>("args");
    // x.png is never created. Rows such as a bad mode still expect code 2, so argument checks must
    // come before any attempt to read the input.
    const QString pic = QStringLiteral("x.png");
    QTest::newRow("frame without INPUT") << QStringList{QStringLiteral("frame")};
    QTest::newRow("frame, two INPUTs") << QStringList{QStringLiteral("frame"), pic, pic};
    QTest::newRow("frame, bad mode") << QStringList{
        QStringLiteral("frame"), QStringLiteral("--mode"), QStringLiteral("rgb"), pic};
    QTest::newRow("frame, bad x") << QStringList{QStringLiteral("frame"), QStringLiteral("--x"),
                                                 QStringLiteral("1.5"), pic};
    QTest::newRow("frame, -o without value")
        << QStringList{QStringLiteral("frame"), pic, QStringLiteral("-o")};
    QTest::newRow("frame, unknown option")
        << QStringList{QStringLiteral("frame"), QStringLiteral("--colour"), pic};
    QTest::newRow("setup, wiretype 4")
        << QStringList{QStringLiteral("setup"), QStringLiteral("--wiretype"), QStringLiteral("4")};
    QTest::newRow("setup, bright 256")
        << QStringList{QStringLiteral("setup"), QStringLiteral("--bright"), QStringLiteral("256")};
    QTest::newRow("setup, stacked 2")
        << QStringList{QStringLiteral("setup"), QStringLiteral("--stacked"), QStringLiteral("2")};
    QTest::newRow("setup, INPUT given") << QStringList{QStringLiteral("setup"), pic};
    QTest::newRow("send without port") << QStringList{QStringLiteral("send"), pic};
    QTest::newRow("send, bad baud")
        << QStringList{QStringLiteral("send"),   QStringLiteral("--port"), QStringLiteral("/dev/x"),
                       QStringLiteral("--baud"), QStringLiteral("fast"),   pic};
    QTest::newRow("virtual-display without link") << QStringList{QStringLiteral("virtual-display")};
    QTest::newRow("virtual-display, scale 0")
        << QStringList{QStringLiteral("virtual-display"), QStringLiteral("--link"),
                       QStringLiteral("/tmp/l"), QStringLiteral("--scale"), QStringLiteral("0")};
}

void TestCliDisplay::usage()
{
    QFETCH(QStringList, args);
    const Run run = cli(args);
    // Code 2 separates a command-line mistake from the run-time failures that give code 1.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(oneSentence(run.err, args.first()), run.err.constData());
    QVERIFY(run.out.isEmpty());
}

void TestCliDisplay::virtualDisplayRefusesToReplaceAFile()
{
    // A regular file sits where the display would place its link.
    const QString path = m_dir.filePath(QStringLiteral("not-a-link"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    const Run run = cli({QStringLiteral("virtual-display"), QStringLiteral("--link"), path});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(oneSentence(run.err, QStringLiteral("virtual-display")), run.err.constData());
    // The file must not have been replaced by a link.
    QVERIFY(!QFileInfo(path).isSymLink());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The same QFile object is reopened to prove the content survived untouched.
    QCOMPARE(file.readAll(), QByteArray("keep me"));
}

void TestCliDisplay::virtualDisplayWindowNeedsAScreen()
{
    // The tests run offscreen, where no window can show.
    const QString link = m_dir.filePath(QStringLiteral("led-window"));
    // Asking for a window under the offscreen platform must fail before anything is left behind.
    const Run run = cli({QStringLiteral("virtual-display"), QStringLiteral("--link"), link,
                         QStringLiteral("--window")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(oneSentence(run.err, QStringLiteral("virtual-display")), run.err.constData());
    // No link may remain after the refusal.
    QVERIFY(!QFileInfo(link).isSymLink());
}

void TestCliDisplay::virtualDisplayOverAPseudoTerminal()
{
    // The display reads what a sender writes on the terminal: noise, a setup, a frame at an
    // offset; SIGINT ends it and takes the link away.
    const QString link = m_dir.filePath(QStringLiteral("led-raw"));
    const QString png = m_dir.filePath(QStringLiteral("led-raw.png"));
    QProcess display;
    display.setProcessEnvironment(cliEnvironment());
    // The display is a plain QProcess here, so a failed check leaves it running until the QProcess
    // object is destroyed.
    display.start(cliPath(), {QStringLiteral("virtual-display"), QStringLiteral("--link"), link,
                              QStringLiteral("--png"), png});
    QVERIFY(display.waitForStarted());
    // The link appearing is the only sign that the display is ready; QTRY polls it while the event
    // loop runs.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(link).isSymLink(), 10000);

    // O_NOCTTY keeps the terminal from becoming the test's controlling terminal.
    const int fd = ::open(QFile::encodeName(link).constData(), O_WRONLY | O_NOCTTY);
    QVERIFY(fd >= 0);
    // Raw mode makes the line discipline pass every byte through unchanged. Otherwise newline and
    // flow-control handling could alter or swallow bytes of the binary stream.
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    const QImage img = pattern(6, 5);
    // An 8 x 4 display receives a 6 x 5 picture placed at (3, -2). The five leading bytes are
    // noise, which the first output line must count.
    DisplayRecord r = DisplaySetup::defaultRecord(1);
    r.width = 8;
    r.height = 4;
    const QByteArray bytes = QByteArray::fromHex("00 13 0A 0D FF") + DisplaySetup::command(r) +
                             DisplayFrame::build(img, ColorMode::Mono, 3, -2);
    // A single write must take the whole stream.
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);

    QByteArray out;
    // Output may arrive in pieces, so it is gathered until three lines have come.
    QTRY_VERIFY_WITH_TIMEOUT((out += display.readAllStandardOutput()).count('\n') >= 3, 10000);
    const QList<QByteArray> lines = out.trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QByteArray("skipped 5 bytes that are no message"));
    QVERIFY2(lines[1].startsWith("setup: display 0, origin 0, 8 x 4,"), lines[1].constData());
    QCOMPARE(lines[2], QByteArray("frame: palette of 30 colours, 6 x 5 at (3, -2), 132 bytes"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(png), 10000);
    const QImage shown = QImage(png).convertToFormat(QImage::Format_RGB32);
    // Picture columns 0..4 fall on display columns 3..7, and column 5 is cut off at the right
    // edge. Display pixel (3, 0), for example, shows picture pixel (0, 2).
    QImage expected(8, 4, QImage::Format_RGB32);
    expected.fill(Qt::black);
    // Rows 2..4 of the picture land on rows 0..2; row 3 of the display stays black.
    for (int y = 0; y < 3; ++y)
        for (int x = 3; x < 8; ++x)
            expected.setPixel(x, y, img.pixel(x - 3, y + 2));
    QCOMPARE(shown, expected);

    ::kill(pid_t(display.processId()), SIGINT);
    // SIGINT must end the display normally, with code 0, and remove its link.
    QVERIFY(display.waitForFinished(10000));
    QCOMPARE(display.exitStatus(), QProcess::NormalExit);
    QCOMPARE(display.exitCode(), 0);
    QVERIFY(!QFileInfo(link).isSymLink());
}

void TestCliDisplay::sendShowsThePictureOnTheVirtualDisplay_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QString>("mode");
    // Each row's width and height are passed to send, so the display size equals the picture and
    // the saved PNG must match it pixel for pixel.
    QTest::newRow("16x16 true") << pattern(16, 16) << "true";
    QTest::newRow("32x8 mono") << pattern(32, 8) << "mono";
}

void TestCliDisplay::sendShowsThePictureOnTheVirtualDisplay()
{
    QFETCH(QImage, image);
    QFETCH(QString, mode);
    // Both rows use the same link and PNG names.
    const QString link = m_dir.filePath(QStringLiteral("led"));
    const QString png = m_dir.filePath(QStringLiteral("led.png"));
    // Removing the PNG from the previous row keeps the wait for its existence below from passing
    // at once.
    QFile::remove(png);
    const QString picture = m_dir.filePath(QStringLiteral("send-%1.png").arg(mode));
    QVERIFY(image.save(picture));

    QProcess display;
    display.setProcessEnvironment(cliEnvironment());
    display.start(cliPath(), {QStringLiteral("virtual-display"), QStringLiteral("--link"), link,
                              QStringLiteral("--png"), png});
    QVERIFY(display.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(link).isSymLink(), 10000);

    // The link serves as the serial port; cli blocks until send ends while the display keeps
    // running.
    const Run run =
        cli({QStringLiteral("send"), QStringLiteral("--port"), link, QStringLiteral("--width"),
             QString::number(image.width()), QStringLiteral("--height"),
             QString::number(image.height()), QStringLiteral("--mode"), mode, picture});
    QVERIFY2(run.exitCode == 0, run.err.constData());

    QByteArray out;
    // Exactly two lines are expected: the setup and the frame.
    QTRY_VERIFY_WITH_TIMEOUT((out += display.readAllStandardOutput()).count('\n') >= 2, 10000);
    const QList<QByteArray> lines = out.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith("setup: display 0, origin 0, " +
                                 QByteArray::number(image.width()) + " x " +
                                 QByteArray::number(image.height())),
             lines[0].constData());
    QVERIFY2(lines[1].startsWith("frame: "), lines[1].constData());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(png), 10000);
    QCOMPARE(QImage(png).convertToFormat(QImage::Format_RGB32), image);

    // SIGTERM, like SIGINT above, must give exit code 0 and remove the link.
    display.terminate(); // SIGTERM
    QVERIFY(display.waitForFinished(10000));
    QCOMPARE(display.exitCode(), 0);
    QVERIFY(!QFileInfo(link).isSymLink());
}

void TestCliDisplay::rawBytesNeverGoToATerminal_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    const QString picture = picturePath(QStringLiteral("p4x3.png"), pattern(4, 3));
    const QString out = m_dir.filePath(QStringLiteral("to-a-file.bin"));
    // Without -o both commands must refuse with code 2 when standard output is a terminal. With -o
    // they must succeed and write the file.
    QTest::newRow("frame") << QStringList{QStringLiteral("frame"), picture} << 2;
    QTest::newRow("setup") << QStringList{QStringLiteral("setup")} << 2;
    QTest::newRow("frame with -o")
        << QStringList{QStringLiteral("frame"), picture, QStringLiteral("-o"), out} << 0;
    QTest::newRow("setup with -o")
        << QStringList{QStringLiteral("setup"), QStringLiteral("-o"), out} << 0;
}

void TestCliDisplay::rawBytesNeverGoToATerminal()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    // The output path is removed first, so a file left by an earlier row cannot satisfy the
    // checks.
    const QString out = m_dir.filePath(QStringLiteral("to-a-file.bin"));
    QFile::remove(out);
    // The child's standard output will be one end of a pseudo-terminal; anything written there is
    // read back from the other end.
    PtyPair terminal;
    QVERIFY(terminal.isValid());
    // Held open until the master has been read, so what the command wrote stays readable.
    const int slave =
        ::open(QFile::encodeName(terminal.slaveName()).constData(), O_WRONLY | O_NOCTTY);
    QVERIFY(slave >= 0);

    QProcess p;
    p.setProcessEnvironment(cliEnvironment());
    // Runs in the child after fork and before exec, replacing the pipe QProcess set up for
    // standard output with the terminal.
    p.setChildProcessModifier([slave] { ::dup2(slave, STDOUT_FILENO); });
    p.start(cliPath(), args);
    // Only standard error still reaches the test through QProcess.
    QVERIFY(p.waitForFinished(10000));
    const QByteArray shown = terminal.readAvailable();
    ::close(slave);
    const QByteArray err = p.readAllStandardError();

    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
    // Any leaked byte shows up as hex in the failure message.
    QCOMPARE(shown.toHex(' '), QByteArray());
    if (exitCode == 2) {
        QVERIFY2(oneSentence(err, args.first()), err.constData());
        // The refusal must mention the terminal and point to -o OUT.
        QVERIFY2(err.contains("terminal") && err.contains("-o OUT"), err.constData());
        // A refused run must not create the output file.
        QVERIFY(!QFile::exists(out));
    } else {
        QCOMPARE(err, QByteArray());
        QVERIFY(QFileInfo(out).size() > 0);
    }
}

void TestCliDisplay::sendReportsADisplayThatHangsUp_data()
{
    // Delays count from the moment the display reports the setup.
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<int>("signal");
    // At 9600 baud the 8137 bytes take 8.5 s on the wire, so every hang-up lands while they
    // are on their way.
    QTest::newRow("killed 0.2 s in") << 200 << SIGKILL;
    QTest::newRow("killed 1 s in") << 1000 << SIGKILL;
    // Under SIGKILL the display gets no chance to react; under SIGTERM it ends normally. Send must
    // report the hang-up either way.
    QTest::newRow("ended by SIGTERM 1 s in") << 1000 << SIGTERM;
}

void TestCliDisplay::sendReportsADisplayThatHangsUp()
{
    QFETCH(int, afterMs);
    QFETCH(int, signal);
    const QString link = m_dir.filePath(QStringLiteral("led-hangup"));
    const QString picture = picturePath(QStringLiteral("p52x52.png"), pattern(52, 52));
    // Background kills the display if a check fails early.
    Background display({QStringLiteral("virtual-display"), QStringLiteral("--link"), link});
    QVERIFY(display.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(link).isSymLink(), 10000);

    // The slow baud rate keeps the 52 x 52 frame on the wire for seconds, long enough for every
    // hang-up delay to land mid-transfer.
    Background send({QStringLiteral("send"), QStringLiteral("--port"), link,
                     QStringLiteral("--baud"), QStringLiteral("9600"), QStringLiteral("--width"),
                     QStringLiteral("52"), QStringLiteral("--height"), QStringLiteral("52"),
                     picture});
    QVERIFY(send.waitForStarted());
    // The setup command has arrived: the port is open and the bytes are on their way.
    QByteArray shown;
    // Accumulates output until the display has printed a setup line.
    QTRY_VERIFY_WITH_TIMEOUT((shown += display.readAllStandardOutput()).contains("setup:"), 10000);
    QTimer hangUp;
    hangUp.setSingleShot(true);
    // The timer fires on the test's event loop, which the QTRY loops keep spinning.
    connect(&hangUp, &QTimer::timeout, &display, [&display, signal] { display.signal(signal); });
    hangUp.start(afterMs);

    QTRY_VERIFY_WITH_TIMEOUT(send.state() == QProcess::NotRunning, 20000);
    // The timer must have fired before send ended, so send stopped because of the hang-up and not
    // because it finished.
    QVERIFY(!hangUp.isActive());
    const QByteArray err = send.readAllStandardError();
    QCOMPARE(send.exitStatus(), QProcess::NormalExit);
    QCOMPARE(send.exitCode(), 1);
    QVERIFY2(oneSentence(err, QStringLiteral("send")), err.constData());
    QVERIFY2(err.contains(QFile::encodeName(link) + " hung up"), err.constData());
    // The display must end too, under either signal.
    QTRY_COMPARE_WITH_TIMEOUT(display.state(), QProcess::NotRunning, 10000);
}

void TestCliDisplay::sendToABusyPortSaysSo_data()
{
    QTest::addColumn<bool>("heldBySend");
    QTest::newRow("held by a serial port of another program") << false;
    QTest::newRow("held by another send") << true;
}

void TestCliDisplay::sendToABusyPortSaysSo()
{
    QFETCH(bool, heldBySend);
    // The pseudo-terminal's slave side acts as the contested port.
    PtyPair port;
    QVERIFY(port.isValid());
    const QString picture = picturePath(QStringLiteral("p16x16.png"), pattern(16, 16));

    // Declared outside the branch so that, when opened, it stays open for the rest of the test.
    QSerialPort serial(port.slaveName());
    // Background's destructor kills the holder when the test ends.
    std::unique_ptr<Background> holder;
    if (heldBySend) {
        const QString big = picturePath(QStringLiteral("p52x52.png"), pattern(52, 52));
        holder = std::make_unique<Background>(
            QStringList{QStringLiteral("send"), QStringLiteral("--port"), port.slaveName(),
                        QStringLiteral("--baud"), QStringLiteral("9600"), big});
        QVERIFY(holder->waitForStarted());
        // Its setup command has come through: it holds the port for the next 8 s.
        QVERIFY(port.readBytes(13, 10000).size() >= 13);
    } else {
        QVERIFY2(serial.open(QIODevice::ReadWrite), qPrintable(serial.errorString()));
    }

    // The second send must be turned away by whichever program holds the port.
    const Run run =
        cli({QStringLiteral("send"), QStringLiteral("--port"), port.slaveName(), picture});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(oneSentence(run.err, QStringLiteral("send")), run.err.constData());
    QVERIFY2(run.err.contains("the port " + QFile::encodeName(port.slaveName()) + " is busy"),
             run.err.constData());
    // The refused send must not have disturbed the one holding the port.
    if (holder)
        QCOMPARE(holder->state(), QProcess::Running);
}

void TestCliDisplay::virtualDisplayEndsOnSignalWhileFramesKeepComing_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QStringList>("options");
    // Two rows share this PNG path; each run only writes it.
    const QString png = m_dir.filePath(QStringLiteral("led-busy.png"));
    QTest::newRow("SIGTERM") << SIGTERM << QStringList();
    QTest::newRow("SIGTERM, PNG at scale 16")
        << SIGTERM
        << QStringList{QStringLiteral("--png"), png, QStringLiteral("--scale"),
                       QStringLiteral("16")};
    QTest::newRow("SIGINT, PNG at scale 1") << SIGINT << QStringList{QStringLiteral("--png"), png};
}

void TestCliDisplay::virtualDisplayEndsOnSignalWhileFramesKeepComing()
{
    // A sender that never pauses (the editor with "Display from RAM" during a drag) must not
    // keep the display from its signals.
    QFETCH(int, signal);
    QFETCH(QStringList, options);
    // A static counter gives each row its own link name (led-busy-1, led-busy-2, led-busy-3), so a
    // link left by an earlier row cannot be mistaken for a new one.
    static int row = 0;
    const QString link = m_dir.filePath(QStringLiteral("led-busy-%1").arg(++row));
    Background display(
        QStringList{QStringLiteral("virtual-display"), QStringLiteral("--link"), link} + options);
    QVERIFY(display.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(link).isSymLink(), 10000);

    // O_NONBLOCK lets write return when the terminal buffer is full, so the loops below can keep
    // reading the display's output.
    const int fd = ::open(QFile::encodeName(link).constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    DisplayRecord r = DisplaySetup::defaultRecord(1);
    r.width = 52;
    r.height = 52;
    const QByteArray frame = DisplayFrame::build(pattern(52, 52), ColorMode::True, 0, 0);
    // One setup and four frames form the repeating stream.
    const QByteArray stream = DisplaySetup::command(r) + frame + frame + frame + frame;
    qsizetype at = 0;
    // Writes until the terminal is full. Each write covers at most the rest of the stream, so at +
    // n never exceeds its size, and the modulo wraps the end back to 0. Thus at = size - 10
    // followed by a write of 10 gives 0. A partial write leaves at mid-stream for the next call.
    const auto feed = [&] {
        for (;;) {
            const ssize_t n = ::write(fd, stream.constData() + at, size_t(stream.size() - at));
            if (n <= 0)
                return; // full for now, or the display has gone
            at = (at + n) % stream.size();
        }
    };

    QByteArray shown;
    QDeadlineTimer flowing(10000);
    // Alternates feeding and 5 ms reads until a frame has been reported, giving up after 10 s.
    while (!shown.contains("frame:") && !flowing.hasExpired()) {
        feed();
        display.waitForReadyRead(5);
        shown += display.readAllStandardOutput();
    }
    QVERIFY(shown.contains("frame:"));

    // The feeding continues after the signal, so the display must stop while input is still
    // arriving.
    display.signal(signal);
    QDeadlineTimer hangGuard(10000);
    // Stops waiting after 10 s, letting the checks below report a display that did not end.
    while (display.state() != QProcess::NotRunning && !hangGuard.hasExpired()) {
        feed();
        display.waitForFinished(5);
    }
    ::close(fd);
    // A display still running here would be killed by Background's destructor.
    QCOMPARE(display.state(), QProcess::NotRunning);
    QCOMPARE(display.exitStatus(), QProcess::NormalExit);
    QCOMPARE(display.exitCode(), 0);
    // Even under continuous input the display must remove its link on the way out.
    QVERIFY(!QFileInfo(link).isSymLink());
}

// Runs the tests inside a QCoreApplication, so the test program itself needs no window system.
QTEST_GUILESS_MAIN(TestCliDisplay)
#include "tst_cli_display.moc"
