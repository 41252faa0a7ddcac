// Protects `pixlorn-cli csource`: the same bytes as the C source window's "Save as" for a picture
// loaded as the editor opens it, the array name rule, and exit statuses 1 and 2 with one sentence.
#include "TestPictures.h"
#include "csource/CSourceGenerator.h"
#include "picture/PictureFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using CSourceGenerator::Mode;

// Registers Mode so it can be used as a column type in the data-driven test.
Q_DECLARE_METATYPE(CSourceGenerator::Mode)

using TestPictures::randomPicture;

namespace {

// exitCode stays -1 when the process did not finish or did not exit normally, so every expected
// status fails against it.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Empty when the file cannot be opened, so a file that was never written fails any non-empty
// comparison.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opened and every byte was written.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestCliCsource : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Every input and output file lives in the one temporary folder, which is removed along with
    // the test object.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Runs the pixlorn-cli built beside the test executable, with csource as the first argument.
    // The offscreen platform lets it run without a display.
    Run cli(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Without it Qt warns on standard error, which must carry our sentence only.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/pixlorn-cli"),
                QStringList{QStringLiteral("csource")} + args);
        Run r;
        // Waits up to a minute. A timeout or crash returns exitCode -1 with empty output.
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
            return r;
        r.exitCode = p.exitCode();
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    // What "Save as" writes for the picture at file, opened as the editor opens it.
    QByteArray saved(const QString &file, Mode mode, const QString &name = QString())
    {
        // Loads through PictureFile as the editor does. A picture that fails to load stops the
        // whole run, since every expected text depends on it.
        const PictureFile::LoadResult r = PictureFile::load(file);
        if (!r.ok())
            qFatal("cannot load the test picture %s", qPrintable(file));
        return CSourceGenerator::generateSavedText(
            r.picture, mode, name.isEmpty() ? CSourceGenerator::arrayNameForFile(file) : name);
    }

    // Exactly one line on standard error, nothing on standard output.
    static bool oneLine(const Run &r)
    {
        // err must end in its only newline and hold more than that newline. For example, "x\n"
        // passes, while "\n" and "a\nb\n" fail.
        return r.out.isEmpty() && r.err.endsWith('\n') && r.err.count('\n') == 1 &&
               r.err.size() > 1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The command must have been built beside the test; otherwise every later case would fail
        // with exit -1.
        QVERIFY(
            QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/pixlorn-cli")));
        // A 13x7 picture with a dotted base name, used by the array name rule.
        QVERIFY(randomPicture(13, 7, 60, 1).save(path(QStringLiteral("photo.small.png"))));
        QVERIFY(randomPicture(8, 8, 3000, 2).save(path(QStringLiteral("many.png"))));
        // A 3x2 indexed picture using its three colours in order on both rows: i % 3 gives both
        // the column and the colour index, and i / 3 gives the row.
        QImage indexed(3, 2, QImage::Format_Indexed8);
        indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 200, 0)});
        for (int i = 0; i < 6; ++i)
            indexed.setPixel(i % 3, i / 3, uint(i % 3));
        QVERIFY(indexed.save(path(QStringLiteral("indexed.bmp"))));
        // 1281x1, which the command refuses with the too-large sentence.
        QVERIFY(randomPicture(1281, 1, 4, 3).save(path(QStringLiteral("wide.png"))));
        // Starts like a PNG and then holds only text, so it cannot be read as a picture.
        QVERIFY(writeAll(path(QStringLiteral("broken.png")), "\x89PNG\r\n\x1a\n and then nothing"));
    }

    void sameBytesAsSaveAs_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("modeArgs");
        QTest::addColumn<Mode>("mode");
        // With no --mode the output equals TrueColor, the same as --mode true.
        QTest::newRow("default mode") << "photo.small.png" << QStringList() << Mode::TrueColor;
        QTest::newRow("true") << "photo.small.png" << QStringList{"--mode", "true"}
                              << Mode::TrueColor;
        QTest::newRow("palette") << "photo.small.png" << QStringList{"--mode", "palette"}
                                 << Mode::Palette;
        QTest::newRow("gray") << "photo.small.png" << QStringList{"--mode", "gray"}
                              << Mode::Grayscale;
        QTest::newRow("palette, reduced")
            << "many.png" << QStringList{"--mode", "palette"} << Mode::Palette;
        QTest::newRow("gray of an indexed BMP")
            << "indexed.bmp" << QStringList{"--mode", "gray"} << Mode::Grayscale;
    }
    void sameBytesAsSaveAs()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, modeArgs);
        QFETCH(Mode, mode);
        const QByteArray expected = saved(path(file), mode);

        // Standard output must hold exactly the Save-as bytes, and standard error must stay empty.
        const Run toStdout = cli(modeArgs + QStringList{path(file)});
        QCOMPARE(toStdout.exitCode, 0);
        QCOMPARE(toStdout.err, QByteArray());
        QCOMPARE(toStdout.out, expected);

        const QString out = path(QStringLiteral("out.h"));
        // Removed first, so a file left by an earlier row cannot pass the check.
        QFile::remove(out);
        const Run toFile = cli(modeArgs + QStringList{path(file), QStringLiteral("-o"), out});
        QCOMPARE(toFile.exitCode, 0);
        QCOMPARE(toFile.out, QByteArray());
        QCOMPARE(readAll(out), expected);
    }

    void arrayNameFromTheFile()
    {
        const Run r = cli({path(QStringLiteral("photo.small.png"))});
        QCOMPARE(r.exitCode, 0);
        // The dot in photo.small becomes an underscore, the extension is dropped, and lines end in
        // \r\n.
        QVERIFY(r.out.contains("\r\nconst uint8_t photo_small[279] PROGMEM = {\r\n"));
    }

    void arrayNameGivenIsMadeValid()
    {
        // "7 segment.logo" becomes _7_segment_logo: the space and the dot turn into underscores,
        // and the leading digit gets an underscore in front.
        const Run r = cli({QStringLiteral("--name"), QStringLiteral("7 segment.logo"),
                           path(QStringLiteral("photo.small.png"))});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, saved(path(QStringLiteral("photo.small.png")), Mode::TrueColor,
                              QStringLiteral("_7_segment_logo")));
    }

    // A grayscale of an indexed picture keeps its colours, as in the editor before any conversion.
    void indexedBmpKeepsItsColoursInGray()
    {
        const Run r = cli({QStringLiteral("--mode"), QStringLiteral("gray"),
                           path(QStringLiteral("indexed.bmp"))});
        QCOMPARE(r.exitCode, 0);
        // The first row's three pixels, three bytes each in colour-table order: red FF 00 00, blue
        // 00 00 FF, then green 00 C8 00 (200 is 0xC8).
        QVERIFY(
            r.out.contains("\r\n    0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xC8, 0x00, \r\n"));
    }

    void existingOutputIsReplaced()
    {
        const QString out = path(QStringLiteral("replaced.h"));
        // 100000 bytes, far more than the output, so a file only overwritten from its start would
        // keep a tail and fail the comparison.
        QVERIFY(writeAll(out, QByteArray(100000, 'x')));
        QCOMPARE(cli({path(QStringLiteral("photo.small.png")), QStringLiteral("-o"), out}).exitCode,
                 0);
        QCOMPARE(readAll(out), saved(path(QStringLiteral("photo.small.png")), Mode::TrueColor));
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        // A sentence ending in a newline must match the whole error text; otherwise it only has to
        // appear somewhere in it.
        QTest::addColumn<QString>("sentence");
        const QString missing = m_dir.filePath(QStringLiteral("missing.png"));
        QTest::newRow("missing file")
            << QStringList{missing} << 1
            << QStringLiteral("pixlorn-cli csource: Cannot open \"%1\": the file does not exist.\n")
                   .arg(missing);
        QTest::newRow("too large")
            << QStringList{path(QStringLiteral("wide.png"))} << 1
            << QStringLiteral("pixlorn-cli csource: Picture resolution to high: 1281x1\n");
        QTest::newRow("damaged") << QStringList{path(QStringLiteral("broken.png"))} << 1
                                 << QStringLiteral("Cannot open");
        // picture.gif is never created; the extension alone is enough for the command to refuse it
        // with 1.
        QTest::newRow("unknown extension")
            << QStringList{path(QStringLiteral("picture.gif"))} << 1 << QStringLiteral("extension");
        QTest::newRow("folder not there")
            << QStringList{path(QStringLiteral("photo.small.png")), "-o",
                           path(QStringLiteral("no/such/folder/out.h"))}
            << 1 << QStringLiteral("Cannot write");
        // Usage errors give 2 even for a.png and b.png, neither of which exists.
        QTest::newRow("no INPUT") << QStringList() << 2 << QStringLiteral("INPUT");
        QTest::newRow("two INPUTs")
            << QStringList{"a.png", "b.png"} << 2 << QStringLiteral("Only one INPUT");
        QTest::newRow("unknown mode") << QStringList{"--mode", "mono", "a.png"} << 2
                                      << QStringLiteral("Unknown mode \"mono\"");
        QTest::newRow("mode without value")
            << QStringList{"--mode"} << 2 << QStringLiteral("--mode");
        QTest::newRow("unknown option")
            << QStringList{"--colour", "a.png"} << 2 << QStringLiteral("colour");
        QTest::newRow("empty name")
            << QStringList{"--name", "", "a.png"} << 2 << QStringLiteral("--name");
        QTest::newRow("empty output")
            << QStringList{"a.png", "-o", ""} << 2 << QStringLiteral("-o");
    }
    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, sentence);
        const Run r = cli(args);
        QCOMPARE(r.exitCode, exitCode);
        // The command's own error text is the failure message, so a failing row shows what the
        // command said.
        QVERIFY2(oneLine(r), r.err.constData());
        const QString err = QString::fromUtf8(r.err);
        if (sentence.endsWith(QLatin1Char('\n')))
            QCOMPARE(err, sentence);
        else
            QVERIFY2(err.contains(sentence), qPrintable(err));
        // A failed load gives the editor's own message after the command's name; wrong usage
        // also points to the help.
        QVERIFY2(err.startsWith(QLatin1String("pixlorn-cli csource: ")), qPrintable(err));
        if (exitCode == 2)
            QVERIFY2(err.startsWith(QLatin1String("pixlorn-cli csource: ")) &&
                         err.endsWith(QLatin1String("; see 'pixlorn-cli csource --help'.\n")),
                     qPrintable(err));
    }

    void failedWriteLeavesNoFile()
    {
        const QString out = path(QStringLiteral("never.h"));
        // broken.png fails to load, so the command stops with 1 before anything is written to the
        // -o path.
        QCOMPARE(cli({path(QStringLiteral("broken.png")), QStringLiteral("-o"), out}).exitCode, 1);
        QVERIFY(!QFile::exists(out));
    }

    void help()
    {
        const Run r = cli({QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        // Help goes to standard output with status 0, not to standard error.
        QVERIFY(r.out.startsWith("Usage: pixlorn-cli csource"));
        QVERIFY(r.out.contains("--mode true|palette|gray"));
    }
};

QTEST_GUILESS_MAIN(TestCliCsource)
#include "tst_cli_csource.moc"
