// Protects `pixlorn-cli reduce`: the reduced picture written in the format OUT names, the same
// pixels as the editor's reduction, and the exit statuses and sentences for bad input and usage.
#include "csource/ColorReduction.h"
#include "picture/PictureFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Collects the colours of a picture with alpha forced to 255. Pixels that differ only in alpha
// then count once and compare equal to opaque ones.
QSet<QRgb> distinctColors(const QImage &image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            seen.insert(image.pixel(x, y) | 0xFF000000u);
    }
    return seen;
}

// Builds the same noisy gradient on every run from the fixed seed 99. Red grows with x, green with
// y and blue with x - y. Each channel is shifted by n and clamped to 0..255: for a 120-pixel
// width, x = 119 gives red 255 + n before clamping. w and h must both be above 1 because the code
// divides by w - 1 and h - 1.
QImage photoLike(int w, int h)
{
    QRandomGenerator rng(99);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // bounded(21) gives 0..20, so n lies in -10..10.
            const int n = int(rng.bounded(21)) - 10;
            image.setPixel(x, y,
                           qRgb(qBound(0, x * 255 / (w - 1) + n, 255),
                                qBound(0, y * 255 / (h - 1) - n, 255),
                                qBound(0, 128 + (x - y) + n, 255)));
        }
    }
    return image;
}

// Exit status, which is -1 after a crash or a timeout, and both streams decoded as UTF-8.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class TestCliReduce : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_cli;
    // The 120 x 90 photo-like PNG written in initTestCase, which most tests use as input.
    QString m_photo;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Runs pixlorn-cli offscreen with args and waits up to 60 s. A hung process is killed and
    // reported with exitCode -1 and empty streams.
    Run run(const QStringList &args) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Keeps Qt's note about a missing runtime folder off standard error.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        p.setProcessEnvironment(env);
        p.start(m_cli, args);
        Run r;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_cli = QCoreApplication::applicationDirPath() + QStringLiteral("/pixlorn-cli");
        QVERIFY2(QFileInfo(m_cli).isExecutable(), qPrintable(m_cli + " is not built"));
        // The runtime folder must exist and be owner-only before any run points XDG_RUNTIME_DIR at
        // it.
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("runtime")));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner);
        m_photo = path(QStringLiteral("photo.png"));
        QVERIFY(photoLike(120, 90).save(m_photo, "PNG"));
        // More than 1000 colours guarantee that a reduction to 256 colours really has to merge
        // some of them.
        QVERIFY(distinctColors(QImage(m_photo)).size() > 1000);
    }

    void writesTheReduction_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("outName");
        QTest::addColumn<bool>("exactPixels");
        QTest::newRow("8bit png") << "8bit"
                                  << "out.png" << true;
        QTest::newRow("8bit bmp") << "8bit"
                                  << "out.bmp" << true;
        // JPEG compression changes pixels, so this row only checks that a readable picture of the
        // right size comes out.
        QTest::newRow("8bit jpg") << "8bit"
                                  << "out.jpg" << false;
        QTest::newRow("gray png") << "gray"
                                  << "gray.png" << true;
        QTest::newRow("gray bmp, upper-case extension") << "gray"
                                                        << "GRAY.BMP" << true;
    }

    void writesTheReduction()
    {
        QFETCH(QString, mode);
        QFETCH(QString, outName);
        QFETCH(bool, exactPixels);
        const QString out = path(outName);
        // Clears the file from an earlier row so that a failed write cannot pass on old content.
        QFile::remove(out);

        const Run r = run({QStringLiteral("reduce"), QStringLiteral("--mode"), mode, m_photo,
                           QStringLiteral("-o"), out});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        const QImage written(out);
        QVERIFY2(!written.isNull(), "OUT is not a readable picture");
        QCOMPARE(written.size(), QSize(120, 90));
        if (!exactPixels)
            return;

        // Both modes leave at most 256 distinct colours.
        QVERIFY(distinctColors(written).size() <= 256);
        // The editor's reduction of the picture as the editor opens it.
        QImage expected = PictureFile::load(m_photo).picture;
        ColorReduction::reduce(expected, mode == QLatin1String("gray")
                                                         ? ColorReduction::Grayscale
                                                         : ColorReduction::Palette256);
        // Every pixel is compared, with the written alpha forced to 255.
        for (int y = 0; y < 90; ++y) {
            for (int x = 0; x < 120; ++x)
                QCOMPARE(written.pixel(x, y) | 0xFF000000u, expected.pixel(x, y));
        }
    }

    // An 8-bit BMP keeps its own colours in both modes, as in the editor.
    void palettePictureUnchanged_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("8bit") << "8bit";
        QTest::newRow("gray") << "gray";
    }

    void palettePictureUnchanged()
    {
        QFETCH(QString, mode);
        // A 7 x 5 indexed picture whose pixels cycle through three palette entries by (x + y) % 3.
        QImage indexed(7, 5, QImage::Format_Indexed8);
        indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(10, 200, 30)});
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x)
                indexed.setPixel(x, y, uint((x + y) % 3));
        }
        const QString in = path(QStringLiteral("indexed.bmp"));
        QVERIFY(indexed.save(in, "BMP"));
        const QString out = path(QStringLiteral("indexed-out.png"));
        const Run r = run({QStringLiteral("reduce"), QStringLiteral("--mode"), mode, in,
                           QStringLiteral("-o"), out});
        QCOMPARE(r.exitCode, 0);
        const QImage written(out);
        // The output keeps the input's size, and below every pixel keeps its palette colour.
        QCOMPARE(written.size(), indexed.size());
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x)
                QCOMPARE(written.pixel(x, y) | 0xFF000000u, indexed.pixel(x, y));
        }
    }

    void unreadableInput_data()
    {
        QTest::addColumn<QString>("inName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expectedStart");
        // Each unreadable input starts with the same words. Only a picture that is too wide gets
        // its own message.
        const QString cannotOpen = QStringLiteral("pixlorn-cli reduce: Cannot open");
        // Empty content means the file is never created.
        QTest::newRow("missing") << "missing.png" << QByteArray() << cannotOpen;
        QTest::newRow("damaged png")
            << "damaged.png" << QByteArray("\x89PNG\r\n\x1a\n garbage") << cannotOpen;
        QTest::newRow("not a picture extension")
            << "notes.txt" << QByteArray("hello") << cannotOpen;
        // A valid PNG 1281 pixels wide, built in unreadableInput rather than taken from the
        // content column.
        QTest::newRow("too large")
            << "wide.png" << QByteArray() << "pixlorn-cli reduce: Picture resolution to high";
    }

    void unreadableInput()
    {
        QFETCH(QString, inName);
        QFETCH(QByteArray, content);
        QFETCH(QString, expectedStart);
        const QString in = path(inName);
        // The wide picture is the only input generated as a real PNG.
        if (inName == QLatin1String("wide.png")) {
            QImage wide(1281, 2, QImage::Format_RGB32);
            wide.fill(Qt::red);
            QVERIFY(wide.save(in, "PNG"));
        } else if (!content.isEmpty()) {
            QFile f(in);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const QString out = path(QStringLiteral("never.png"));
        const Run r = run({QStringLiteral("reduce"), QStringLiteral("--mode"),
                           QStringLiteral("8bit"), in, QStringLiteral("-o"), out});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith(expectedStart), qPrintable(r.err));
        // One sentence on one line.
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY(r.err.endsWith(QLatin1Char('\n')));
        // A failed reduction writes no output file.
        QVERIFY(!QFileInfo::exists(out));
    }

    void wrongUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("mentions");
        const QString in = QStringLiteral("IN");
        // Each row is a malformed command line together with a word its message must contain. All
        // of them exit 2.
        QTest::newRow("nothing") << QStringList{} << "--mode";
        QTest::newRow("no mode") << QStringList{in, "-o", "OUT.png"} << "--mode";
        QTest::newRow("unknown mode")
            << QStringList{"--mode", "16bit", in, "-o", "OUT.png"} << "16bit";
        // --mode as the last word has no value after it.
        QTest::newRow("mode without value")
            << QStringList{in, "-o", "OUT.png", "--mode"} << "--mode";
        QTest::newRow("no -o") << QStringList{"--mode", "8bit", in} << "-o";
        QTest::newRow("-o without value") << QStringList{"--mode", "gray", in, "-o"} << "-o";
        QTest::newRow("no input") << QStringList{"--mode", "gray", "-o", "OUT.png"} << "INPUT";
        QTest::newRow("two inputs")
            << QStringList{"--mode", "gray", in, in, "-o", "OUT.png"} << "INPUT";
        QTest::newRow("unknown option")
            << QStringList{"--mode", "8bit", "--fast", in, "-o", "OUT.png"} << "--fast";
        // A .gif name is refused, and the message must mention .png among the accepted endings.
        QTest::newRow("OUT of no picture format")
            << QStringList{"--mode", "8bit", in, "-o", "OUT.gif"} << ".png";
    }

    void wrongUsage()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, mentions);
        // IN is a real picture, so only the usage can be at fault.
        args.replaceInStrings(QRegularExpression(QStringLiteral("^IN$")), m_photo);
        // "^OUT" swaps the leading OUT for the same name inside the temporary folder, so OUT.gif
        // becomes <dir>/OUT.gif.
        args.replaceInStrings(QRegularExpression(QStringLiteral("^OUT")),
                              path(QStringLiteral("OUT")));
        const Run r = run(QStringList{QStringLiteral("reduce")} + args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.startsWith(QLatin1String("pixlorn-cli reduce: ")), qPrintable(r.err));
        QVERIFY2(r.err.contains(mentions), qPrintable(r.err));
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        // Usage errors print nothing on standard output.
        QCOMPARE(r.out, QString());
        // Neither possible output file appears.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("OUT.png"))));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("OUT.gif"))));
    }

    void help()
    {
        const Run r = run({QStringLiteral("reduce"), QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.startsWith(
            QLatin1String("Usage: pixlorn-cli reduce --mode 8bit|gray INPUT -o OUT")));
        QCOMPARE(r.err, QString());

        // pixlorn-cli --help with no command lists the commands. reduce must appear in that list,
        // indented by two spaces.
        const Run overview = run({QStringLiteral("--help")});
        QCOMPARE(overview.exitCode, 0);
        QVERIFY(overview.out.contains(QLatin1String("  reduce ")));
    }
};

QTEST_GUILESS_MAIN(TestCliReduce)
#include "tst_cli_reduce.moc"
