// Protects `pixlorn-cli gif-import` and `gif-export`: a GIF made by ImageMagick becomes a
// project of enabled rows (pictures embedded as name_001.png..., true-colour frames at 0, 0,
// the delays as pauses), a project becomes a GIF ImageMagick reads back with the same frames,
// delays and pixels, looping or (--once) not; refusals give exit 1, one sentence and no file.
#include "ProgramRun.h"
#include "TestPictures.h"
#include "display/DisplayFrame.h"
#include "movie/MovieProject.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Run = ProgramRun;

// Brings a picture to RGB32 so that pictures loaded from GIF, PNG or PPM compare by pixels alone.
QImage rgb(const QImage &picture)
{
    return picture.convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestCliGif : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_cli;
    // The three 10x6 source pictures; index i was saved as p(i+1).png and became frame i of
    // wave.gif.
    QList<QImage> m_pictures;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Runs pixlorn-cli with the temporary folder as its working directory. The subcommand is part
    // of args.
    Run cli(const QStringList &args) const { return runProgram(m_cli, args, m_dir.path()); }

    // A refusal must give the expected exit code and the prefix "pixlorn-cli COMMAND: ". Its
    // message must be exactly one line, with nothing on stdout.
    void checkFailure(const Run &r, const char *command, int exitCode) const
    {
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.startsWith(QStringLiteral("pixlorn-cli %1: ").arg(command)),
                 qPrintable(r.err));
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY(r.out.isEmpty());
    }

private slots:
    // Every test here needs ImageMagick, so the whole class is skipped when it is missing. The
    // setup builds wave.gif from three frames with delays of 10, 20 and 30 hundredths of a second,
    // looping forever (-loop 0). It also builds big.gif, a 65x17 blue picture used for a refusal.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_cli = QCoreApplication::applicationDirPath() + QStringLiteral("/pixlorn-cli");
        QVERIFY(QFileInfo(m_cli).isExecutable());
        if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("identify")).isEmpty())
            QSKIP("ImageMagick (convert, identify) is not installed");
        QStringList convert;
        for (int i = 0; i < 3; ++i) {
            m_pictures << TestPictures::randomPicture(10, 6, 6, quint32(i + 1));
            const QString png = path(QStringLiteral("p%1.png").arg(i + 1));
            QVERIFY(m_pictures.last().save(png));
            // In ImageMagick, -delay applies to the images that follow it, so each picture gets
            // its own delay.
            convert << QStringLiteral("-delay") << QString::number((i + 1) * 10) << png;
        }
        QCOMPARE(runProgram(QStringLiteral("convert"), convert << QStringLiteral("-loop")
                                                               << QStringLiteral("0")
                                                               << path(QStringLiteral("wave.gif")))
                     .exitCode,
                 0);
        QCOMPARE(runProgram(QStringLiteral("convert"),
                            {"-size", "65x17", "xc:blue", path(QStringLiteral("big.gif"))})
                     .exitCode,
                 0);
    }

    // The delays of 10, 20 and 30 hundredths arrive as pauses of 100, 200 and 300 ms. Each picture
    // is stored as wave_001.png and so on, and opening the project gives back each picture's path.
    void importMakesOneEnabledRowPerFrame()
    {
        const QString project = path(QStringLiteral("wave.mproj"));
        const Run r = cli({"gif-import", path(QStringLiteral("wave.gif")), "-o", project});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());

        const MovieProject::ReadResult read =
            MovieProject::open(project, path(QStringLiteral("opened")));
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(read.rows.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const MovieRow &row = read.rows[i];
            QVERIFY(row.enabled);
            QCOMPARE(row.fileName, QStringLiteral("wave_00%1.png").arg(i + 1));
            QCOMPARE(row.resolution, QStringLiteral("10x6"));
            QCOMPARE(row.pauseMs, (i + 1) * 100);
            QCOMPARE(rgb(QImage(row.picturePath)), rgb(m_pictures[i]));
            // Each row's frame must equal a true-colour frame built from the same picture at
            // offset 0, 0.
            QCOMPARE(row.frame,
                     DisplayFrame::build(m_pictures[i], DisplayFrame::ColorMode::True, 0, 0));
        }
    }

    void exportWritesTheEnabledFramesImageMagickReads_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("loops");
        QTest::newRow("loop") << QStringList{} << true;
        QTest::newRow("--once") << QStringList{"--once"} << false;
    }

    // The rows run p3, then p2 (disabled), then p1. The GIF must therefore hold exactly two
    // frames: picture 2 with 33 hundredths of a second and picture 0 with 100 hundredths.
    void exportWritesTheEnabledFramesImageMagickReads()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, loops);
        // Row 2 is switched off; 333 ms rounds to 330.
        const QList<MovieRow> rows = {
            {true, "p3.png", "10x6", 333, path("p3.png"), {}},
            {false, "p2.png", "10x6", 200, path("p2.png"), {}},
            {true, "p1.png", "10x6", 1000, path("p1.png"), {}},
        };
        const QString project = path(QStringLiteral("film.mproj"));
        QVERIFY(MovieProject::save(project, rows).ok());
        const QString gif = path(QStringLiteral("film.gif"));
        QFile::remove(gif);
        const Run r = cli(QStringList{"gif-export", project, "-o", gif} + options);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());

        // %T prints each frame's delay in hundredths of a second, followed by its width and
        // height.
        const Run identify = runProgram(QStringLiteral("identify"), {"-format", "%T %w %h\n", gif});
        QCOMPARE(identify.out, QByteArray("33 10 6\n100 10 6\n"));
        // Maps each GIF frame index to the m_pictures index it must match.
        const QList<int> pictures = {2, 0};
        for (int i = 0; i < 2; ++i) {
            const Run frame = runProgram(QStringLiteral("convert"),
                                         {QStringLiteral("%1[%2]").arg(gif).arg(i), "ppm:-"});
            QCOMPARE(rgb(QImage::fromData(frame.out, "PPM")), rgb(m_pictures[pictures[i]]));
        }
        const Run verbose = runProgram(QStringLiteral("identify"), {"-verbose", gif + "[0]"});
        // An "Iterations: 0" entry means the GIF loops forever; with --once it must be absent.
        QCOMPARE(verbose.out.contains("Iterations: 0"), loops);
    }

    // A round trip through a project must keep every frame's delay and size. The AE metric counts
    // the pixels that differ in frame 2, and compare prints that count on stderr.
    void importThenExportGivesTheSameAnimation()
    {
        const QString project = path(QStringLiteral("again.mproj"));
        const QString gif = path(QStringLiteral("again.gif"));
        QCOMPARE(cli({"gif-import", path(QStringLiteral("wave.gif")), "-o", project}).exitCode, 0);
        QCOMPARE(cli({"gif-export", project, "-o", gif}).exitCode, 0);
        const Run original =
            runProgram(QStringLiteral("identify"), {"-format", "%T %w %h\n", path("wave.gif")});
        const Run again = runProgram(QStringLiteral("identify"), {"-format", "%T %w %h\n", gif});
        QCOMPARE(again.out, original.out);
        const Run differing =
            runProgram(QStringLiteral("compare"),
                       {"-metric", "AE", path("wave.gif") + "[2]", gif + "[2]", "null:"});
        QCOMPARE(differing.err.trimmed(), QStringLiteral("0"));
    }

    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("reason");
        // The message for an oversized GIF must state its size.
        QTest::newRow("import: frames too large")
            << QStringList{"gif-import", path("big.gif"), "-o", path("big.mproj")} << "big.mproj"
            << "65 x 17 pixels";
        QTest::newRow("import: a PNG")
            << QStringList{"gif-import", path("p1.png"), "-o", path("png.mproj")} << "png.mproj"
            << "is not a GIF file";
        QTest::newRow("export: no project")
            << QStringList{"gif-export", path("none.mproj"), "-o", path("none.gif")} << "none.gif"
            << "Cannot open the project file";
    }

    void refusalsWriteNothing()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, out);
        QFETCH(QString, reason);
        const Run r = cli(args);
        // The command prefix expected in the message is the subcommand itself.
        checkFailure(r, qPrintable(args.first()), 1);
        QVERIFY2(r.err.contains(reason), qPrintable(r.err));
        QVERIFY(!QFile::exists(path(out)));
    }

    void wrongUsageAndHelp_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("import without -o") << QStringList{"gif-import", "a.gif"};
        QTest::newRow("import without input") << QStringList{"gif-import", "-o", "a.mproj"};
        QTest::newRow("export without -o") << QStringList{"gif-export", "a.mproj"};
        QTest::newRow("export unknown option")
            << QStringList{"gif-export", "a.mproj", "-o", "a.gif", "--twice"};
    }

    // Every wrong usage gives exit 2 and one sentence. --help on the same subcommand gives exit 0
    // and a usage text that names it.
    void wrongUsageAndHelp()
    {
        QFETCH(QStringList, args);
        checkFailure(cli(args), qPrintable(args.first()), 2);
        const Run help = cli({args.first(), "--help"});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.startsWith("Usage: pixlorn-cli " + args.first().toUtf8()));
    }
};

QTEST_MAIN(TestCliGif)
#include "tst_cli_gif.moc"
