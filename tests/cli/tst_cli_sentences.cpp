// Protects what every pixlorn-cli command says: a failure is one line on standard error, named
// after its command, with a reason a user understands and none of the libraries' own lines
// (libpng, libjpeg, QImage, the platform plugin); a success says nothing, except one warning
// line for a damaged JPEG that still gave a picture; `help` works like --help.
#include "TestPictures.h"
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// Exit status, which is -1 after a crash or a timeout, and both raw output streams.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The thirteen commands whose `help COMMAND` output must match `COMMAND --help`.
const QStringList Commands = {
    QStringLiteral("reduce"),          QStringLiteral("csource"), QStringLiteral("read-c"),
    QStringLiteral("frame"),           QStringLiteral("setup"),   QStringLiteral("send"),
    QStringLiteral("virtual-display"), QStringLiteral("edit"),    QStringLiteral("movie-info"),
    QStringLiteral("movie-csource"),   QStringLiteral("play"),    QStringLiteral("gif-import"),
    QStringLiteral("gif-export")};

using TestPictures::pngChunk;

// A 16 x 16 palette PNG of 4 colours whose pixels name entries up to 31: libpng warns about
// each row, Qt reads it all the same.
QByteArray paletteIndexBeyondPalette()
{
    // IHDR data is 13 bytes: width and height as big-endian 32-bit values, then bit depth and
    // colour type. The last three bytes (compression, filter and interlace) stay 0.
    QByteArray header(13, '\0');
    qToBigEndian(quint32(16), header.data());
    qToBigEndian(quint32(16), header.data() + 4);
    header[8] = 8; // bits per index
    header[9] = 3; // palette colour type
    // Each row is one filter byte followed by 16 one-byte indexes, giving 16 x 17 = 272 bytes.
    QByteArray rows;
    for (int y = 0; y < 16; ++y) {
        rows += '\0'; // no filter
        for (int x = 0; x < 16; ++x)
            rows += char((x + y) % 32);
    }
    // Four palette entries of three bytes, 12 bytes in all.
    const QByteArray palette = QByteArray::fromHex("FF0000 00FF00 0000FF FFFFFF");
    // qCompress puts a 4-byte length before its zlib stream. mid(4) drops that length, so IDAT
    // holds the plain zlib data that PNG expects.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
           pngChunk("PLTE", palette) + pngChunk("IDAT", qCompress(rows).mid(4)) +
           pngChunk("IEND", QByteArray());
}

// A valid 52 x 52 PNG with varied colours. x * 5 and y * 5 stay within 0..255, since 51 * 5 = 255.
QByteArray goodPng()
{
    QImage img(52, 52, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x * 5, y * 5, (x * y) & 0xFF));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// The arguments for one command on INPUT, writing into dir where it writes at all.
QStringList commandOn(const QString &command, const QString &input, const QDir &dir)
{
    // The four commands that write a file get -o pointing into dir. edit also gets --flip so that
    // it has an operation to apply.
    if (command == QLatin1String("frame"))
        return {command, input, QStringLiteral("-o"), dir.filePath(QStringLiteral("out.bin"))};
    if (command == QLatin1String("csource"))
        return {command, input, QStringLiteral("-o"), dir.filePath(QStringLiteral("out.h"))};
    if (command == QLatin1String("reduce"))
        return {command, QStringLiteral("--mode"), QStringLiteral("gray"),
                input,   QStringLiteral("-o"),     dir.filePath(QStringLiteral("out.png"))};
    if (command == QLatin1String("edit"))
        return {command, input, QStringLiteral("-o"), dir.filePath(QStringLiteral("out.png")),
                QStringLiteral("--flip")};
    // The picture is read before the port is looked at.
    return {command, QStringLiteral("--port"), dir.filePath(QStringLiteral("no-port")), input};
}

// True only for exactly one non-empty line ending in a newline. "x\n" passes, while "\n" and
// "a\nb\n" fail.
bool isOneLine(const QByteArray &err)
{
    return err.endsWith('\n') && err.count('\n') == 1 && err.size() > 1;
}

} // namespace

class TestCliSentences : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // A separate folder for XDG_RUNTIME_DIR, made owner-only in initTestCase.
    QTemporaryDir m_runtime;

    // Runs pixlorn-cli offscreen with args and waits up to 60 s. extra overrides the environment
    // key by key, and an empty value removes the key instead. A hung run is killed and returns
    // exitCode -1 with empty streams.
    Run cli(const QStringList &args, const QProcessEnvironment &extra = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        for (const QString &key : extra.keys()) {
            if (extra.value(key).isEmpty())
                env.remove(key);
            else
                env.insert(key, extra.value(key));
        }
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/pixlorn-cli"), args);
        Run r;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_runtime.isValid());
        // Owner-only permissions on the runtime folder, set before any run uses it.
        QFile::setPermissions(m_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
    }

    void damagedPictureGivesOneSentence_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray png = goodPng();
        // The damages below need a file long enough to hold both its header and its pixel data.
        QVERIFY(png.size() > 200);
        QByteArray badHeader = png;
        // IHDR data starts at byte 16, after the 8-byte signature and the chunk's 4-byte length
        // and 4-byte type, so byte 17 lies inside the width.
        badHeader[17] = char(badHeader[17] ^ 0x5A); // the width, so its checksum fails
        QByteArray garbled = png;
        // data points just past the IDAT chunk type, at the start of its compressed bytes.
        const qsizetype data = garbled.indexOf("IDAT") + 4;
        // Flips every 29th byte, starting 20 bytes into the compressed data. The last 16 bytes,
        // which include the 12-byte empty IEND chunk, stay untouched.
        for (qsizetype i = data + 20; i < garbled.size() - 16; i += 29)
            garbled[i] = char(garbled[i] ^ 0x55);
        // Each damage must be refused with the same sentence about a damaged or cut PNG.
        const QList<QPair<const char *, QByteArray>> damages = {
            {"cut in half", png.left(png.size() / 2)},
            {"cut inside its header", png.left(20)},
            {"header checksum wrong", badHeader},
            {"pixel data garbled", garbled},
        };
        // 4 commands times 4 damages give 16 rows. send reads the picture before it looks for its
        // missing port.
        for (const QString &command : {QStringLiteral("frame"), QStringLiteral("csource"),
                                       QStringLiteral("reduce"), QStringLiteral("send")}) {
            for (const auto &[name, bytes] : damages)
                QTest::addRow("%s, %s", qPrintable(command), name) << command << bytes;
        }
    }

    void damagedPictureGivesOneSentence()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, bytes);
        // One input path is reused. Opening it WriteOnly truncates it, so each row sees only its
        // own bytes.
        const QString input = m_dir.filePath(QStringLiteral("damaged.png"));
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        // A folder per command, so the check that nothing was written looks only at this command's
        // output.
        const QDir outDir(m_dir.filePath(command));
        QVERIFY(QDir(m_dir.path()).mkpath(command));

        const Run r = cli(commandOn(command, input, outDir));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(isOneLine(r.err), r.err.constData());
        QVERIFY2(r.err.startsWith("pixlorn-cli " + command.toUtf8() + ": "), r.err.constData());
        // The input path appears in double quotes, followed by the reason.
        QVERIFY2(
            r.err.contains("\"" + input.toUtf8() + "\": the PNG picture is damaged or cut short"),
            r.err.constData());
        // None of the libraries' own wording may leak through.
        for (const char *library : {"libpng", "QImage::", "qt.", "Unknown error"})
            QVERIFY2(!r.err.contains(library), r.err.constData());
        QVERIFY(r.out.isEmpty());
        QCOMPARE(outDir.entryList(QDir::Files), QStringList());
    }

    void damagedJpegWarnsAndGoesOn_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("output"); // what the command writes in its folder
        QTest::newRow("frame") << QStringLiteral("frame") << QStringLiteral("out.bin");
        QTest::newRow("csource") << QStringLiteral("csource") << QStringLiteral("out.h");
        QTest::newRow("reduce") << QStringLiteral("reduce") << QStringLiteral("out.png");
        QTest::newRow("edit") << QStringLiteral("edit") << QStringLiteral("out.png");
    }

    void damagedJpegWarnsAndGoesOn()
    {
        QFETCH(QString, command);
        QFETCH(QString, output);
        // Large enough that 60 % of the file lies past its headers.
        QImage picture(160, 120, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x * 6, y * 10, (x * y) & 0xFF));
        QByteArray jpg;
        QBuffer buffer(&jpg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "JPG"));
        const QString input = m_dir.filePath(QStringLiteral("cut.jpg"));
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Keeps the first 60 % of the bytes. The headers survive, but the end of the pixel data is
        // missing.
        file.write(jpg.left(jpg.size() * 6 / 10));
        file.close();
        const QDir outDir(m_dir.filePath(QStringLiteral("warned-") + command));
        QVERIFY(QDir(m_dir.path()).mkpath(outDir.dirName()));

        // A JPEG that is damaged but still readable is a success with exit 0 and exactly one
        // warning line.
        const Run r = cli(commandOn(command, input, outDir));
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(isOneLine(r.err), r.err.constData());
        QCOMPARE(r.err, "pixlorn-cli " + command.toUtf8() + ": warning: \"" + input.toUtf8() +
                            "\": The JPEG file is damaged; the part that could be read is used.\n");
        // The command still writes a non-empty result from the part that could be read.
        QVERIFY(QFileInfo(outDir.filePath(output)).size() > 0);
    }

    void undecodableJpegGivesOneSentence_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *command : {"frame", "csource", "reduce", "edit", "send"})
            QTest::newRow(command) << QString::fromLatin1(command);
    }

    void undecodableJpegGivesOneSentence()
    {
        QFETCH(QString, command);
        // 3000 bytes from (i * 7919) % 251. Each byte is 0..250 and is the same on every run.
        QByteArray noise(3000, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919) % 251);
        const QString input = m_dir.filePath(QStringLiteral("noise.jpg"));
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file starts with the JPEG start marker FF D8 and the first byte of another marker,
        // so it is taken for a JPEG that cannot be decoded.
        file.write(QByteArray("\xFF\xD8\xFF", 3) + noise);
        file.close();
        const QDir outDir(m_dir.filePath(QStringLiteral("refused-") + command));
        QVERIFY(QDir(m_dir.path()).mkpath(outDir.dirName()));

        const Run r = cli(commandOn(command, input, outDir));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(isOneLine(r.err), r.err.constData());
        QVERIFY2(r.err.startsWith("pixlorn-cli " + command.toUtf8() + ": Cannot open \"" +
                                  input.toUtf8() + "\": the JPEG picture is damaged"),
                 r.err.constData());
        // Unlike the cut JPEG, this file is refused: no warning and no libjpeg text.
        for (const char *library : {"Corrupt JPEG", "qt.", "warning"})
            QVERIFY2(!r.err.contains(library), r.err.constData());
        QCOMPARE(outDir.entryList(QDir::Files), QStringList());
    }

    void libraryWarningsOnASuccessStayQuiet_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("frame") << QStringLiteral("frame");
        QTest::newRow("csource") << QStringLiteral("csource");
        QTest::newRow("reduce") << QStringLiteral("reduce");
    }

    void libraryWarningsOnASuccessStayQuiet()
    {
        QFETCH(QString, command);
        // A PNG that libpng complains about but Qt still reads.
        const QString input = m_dir.filePath(QStringLiteral("odd-palette.png"));
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(paletteIndexBeyondPalette());
        file.close();

        // Output goes straight into m_dir, since only silence and success are checked.
        const Run r = cli(commandOn(command, input, QDir(m_dir.path())));
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(r.exitCode, 0);
    }

    void helpWorksLikeTheOption_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("sameAs");
        // `help` on its own must match `--help`. Each of the thirteen commands adds one more row,
        // 14 rows in all.
        QTest::newRow("help") << QStringList{QStringLiteral("help")}
                              << QStringList{QStringLiteral("--help")};
        for (const QString &command : Commands)
            QTest::addRow("help %s", qPrintable(command))
                << QStringList{QStringLiteral("help"), command}
                << QStringList{command, QStringLiteral("--help")};
    }

    void helpWorksLikeTheOption()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, sameAs);
        const Run help = cli(args);
        // The option run is checked only for its exit status and its output, not for its standard
        // error.
        const Run option = cli(sameAs);
        QCOMPARE(help.exitCode, 0);
        QCOMPARE(help.err, QByteArray());
        QVERIFY(help.out.startsWith("Usage: pixlorn-cli"));
        QCOMPARE(option.exitCode, 0);
        // Both runs must print byte-for-byte identical standard output.
        QCOMPARE(help.out, option.out);
    }

    void wrongUsageIsOneSentence_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("mentions");
        QTest::newRow("no command")
            << QStringList() << QByteArray("pixlorn-cli: ") << QByteArray("virtual-display");
        QTest::newRow("unknown command") << QStringList{QStringLiteral("draw")}
                                         << QByteArray("pixlorn-cli: ") << QByteArray("'draw'");
        // Errors of help itself are prefixed with pixlorn-cli help, not with the command asked
        // about.
        QTest::newRow("help on an unknown command")
            << QStringList{QStringLiteral("help"), QStringLiteral("draw")}
            << QByteArray("pixlorn-cli help: ") << QByteArray("'draw'");
        QTest::newRow("help on two commands")
            << QStringList{QStringLiteral("help"), QStringLiteral("frame"), QStringLiteral("setup")}
            << QByteArray("pixlorn-cli help: ") << QByteArray("one command");
        QTest::newRow("read-c without -o")
            << QStringList{QStringLiteral("read-c"), QStringLiteral("in.c")}
            << QByteArray("pixlorn-cli read-c: ") << QByteArray("-o OUT");
    }

    void wrongUsageIsOneSentence()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, mentions);
        const Run r = cli(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(isOneLine(r.err), r.err.constData());
        QVERIFY2(r.err.startsWith(start), r.err.constData());
        QVERIFY2(r.err.contains(mentions), r.err.constData());
        QCOMPARE(r.out, QByteArray());
    }

    void qtThatCannotStartGivesOneSentence_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QByteArray>("start");
        // The link the display would create if it started. It is checked afterwards and must not
        // exist.
        const QString link = m_dir.filePath(QStringLiteral("window-led"));
        // The xcb platform, with DISPLAY set to :9137 in the test below, must fail to start with
        // one sentence.
        QTest::newRow("window on a display that is not there")
            << QStringList{QStringLiteral("virtual-display"), QStringLiteral("--link"), link,
                           QStringLiteral("--window")}
            << QStringLiteral("xcb") << QByteArray("pixlorn-cli virtual-display: ");
        const QString picture = m_dir.filePath(QStringLiteral("good.png"));
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // good.png is a valid picture, so only the unknown platform can make this run fail.
        file.write(goodPng());
        QTest::newRow("platform that does not exist")
            << QStringList{QStringLiteral("frame"), picture, QStringLiteral("-o"),
                           m_dir.filePath(QStringLiteral("never.bin"))}
            << QStringLiteral("no-such-platform") << QByteArray("pixlorn-cli frame: ");
    }

    void qtThatCannotStartGivesOneSentence()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, platform);
        QFETCH(QByteArray, start);
        // Extra environment for cli(). Its platform replaces offscreen, and the empty
        // WAYLAND_DISPLAY value makes cli() drop that variable.
        QProcessEnvironment env;
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":9137"));
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), QString()); // removed
        const Run r = cli(args, env);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(isOneLine(r.err), r.err.constData());
        QVERIFY2(r.err.startsWith(start), r.err.constData());
        // Qt's own text about platform plugins must not appear.
        QVERIFY2(!r.err.contains("Available platform plugins"), r.err.constData());
        QVERIFY2(!r.err.contains("qt.qpa"), r.err.constData());
        // Neither command leaves any output behind.
        QVERIFY(!QFileInfo(m_dir.filePath(QStringLiteral("window-led"))).isSymLink());
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("never.bin"))));
    }
};

QTEST_GUILESS_MAIN(TestCliSentences)
#include "tst_cli_sentences.moc"
