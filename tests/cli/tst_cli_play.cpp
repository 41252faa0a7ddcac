// Protects `pixlorn-cli play` on the virtual display: the enabled frames in play-list order,
// with --x/--y written into each, the back-and-forth of --reverse, and the failures: no
// enabled frame, a damaged project, a port that is not there.
#include "display/DisplayFrame.h"
#include "movie/MovieProject.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

namespace {

// Builds a solid picture 4 rows tall in the width the caller chooses. The frame reports tell rows
// apart by that width, because every row has the same height.
QImage filled(QRgb colour, int width)
{
    QImage image(width, 4, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

class TestCliPlay : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the pixlorn-cli binary beside this test, set in initTestCase and used both for the
    // display and for every play run.
    QString m_cli;
    // Path of the symbolic link that the virtual display creates. Every play run passes it as
    // --port.
    QString m_link;
    // The virtual-display process runs for the whole test case, and framesShown reads what it
    // prints.
    QProcess m_display;
    // Environment shared by the display and every play run: the offscreen platform and a runtime
    // folder inside the temporary directory.
    QProcessEnvironment m_env;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Writes a movie project with one row for each entry of enabled and returns its path. Every
    // row points at the same p.png, which is written on the first call only, and pauses for 100
    // ms. The colour repeats every four rows. For {true, false, true, true} the rows are 4, 5, 6
    // and 7 pixels wide, and only row 1 is off.
    QString project(const QString &name, const QList<bool> &enabled)
    {
        QFile picture(path(QStringLiteral("p.png")));
        if (!picture.exists()) {
            picture.open(QIODevice::WriteOnly);
            picture.write("picture");
            picture.close();
        }
        const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                                qRgb(255, 255, 0)};
        QList<MovieRow> rows;
        for (int i = 0; i < enabled.size(); ++i) {
            MovieRow row;
            row.enabled = enabled[i];
            row.fileName = QStringLiteral("p%1.png").arg(i);
            row.resolution = QStringLiteral("4x4");
            row.pauseMs = 100;
            row.picturePath = picture.fileName();
            // Each row's picture one column wider, so the display's report tells them apart.
            row.frame = DisplayFrame::build(filled(colours[i % 4], 4 + i),
                                            DisplayFrame::ColorMode::True, 0, 0);
            rows << row;
        }
        const QString file = path(name);
        MovieProject::save(file, rows);
        return file;
    }

    struct Run {
        int exitCode = -1;
        QString err;
    };

    // Runs pixlorn-cli play with args and waits up to 30 s. A crash gives exitCode -1. A run that
    // hangs is killed and comes back with -1 and an empty err, so the comparisons fail and the
    // test does not block.
    Run run(const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(m_cli, QStringList{QStringLiteral("play")} + args);
        Run r;
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // The frame lines the virtual display printed since the last call.
    QStringList framesShown()
    {
        // Waits at most 50 ms for output. Callers that need more frames call again, as the QTRY
        // loop does.
        m_display.waitForReadyRead(50);
        QStringList frames;
        const QStringList lines =
            QString::fromUtf8(m_display.readAllStandardOutput()).split(QLatin1Char('\n'));
        // Any line that does not start with frame: is dropped.
        for (const QString &line : lines)
            if (line.startsWith(QLatin1String("frame:")))
                frames << line;
        return frames;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_cli = QCoreApplication::applicationDirPath() + QStringLiteral("/pixlorn-cli");
        // Stops early when the CLI was not built next to the test binary.
        QVERIFY(QFileInfo(m_cli).isExecutable());
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        m_link = path(QStringLiteral("led"));
        m_display.setProcessEnvironment(m_env);
        // The display runs in the same environment as the play runs, so both see the same runtime
        // folder.
        m_display.start(m_cli,
                        {QStringLiteral("virtual-display"), QStringLiteral("--link"), m_link});
        QVERIFY(m_display.waitForStarted());
        // The link appears only once the display is listening, so the tests wait up to 10 s for it
        // before they use it as a port.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(m_link).isSymLink(), 10000);
    }

    void cleanupTestCase()
    {
        ::kill(pid_t(m_display.processId()), SIGTERM);
        m_display.waitForFinished(10000);
    }

    void playsTheEnabledFramesInOrder()
    {
        const QString film = project(QStringLiteral("film.mproj"), {true, false, true, true});
        // Drains frames left over from earlier tests so that only this run's frames are counted.
        framesShown();
        // Both spellings are used, --x 3 and --y=2, so each form must set the position.
        const Run r =
            run({QStringLiteral("--port"), m_link, QStringLiteral("--x"), QStringLiteral("3"),
                 QStringLiteral("--y=2"), QStringLiteral("--reverse"), film});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());
        // Rows 0, 2, 3 forward, then back from row 2 to row 1 (disabled): 0 2 3 2.
        QStringList frames;
        // Collects frames over repeated reads until four have arrived, waiting at most 5 s. On
        // failure it shows what was seen.
        QTRY_VERIFY2_WITH_TIMEOUT((frames += framesShown()).size() >= 4,
                                  qPrintable(frames.join(QLatin1Char('|'))), 5000);
        QCOMPARE(frames.size(), 4);
        // The widths of rows 0, 2, 3 and then 2 again, each 4 plus its row number.
        const QList<int> widths{4, 6, 7, 6};
        // Each report must carry the row's width, the height 4 and the position (3, 2) taken from
        // --x and --y.
        for (int i = 0; i < 4; ++i)
            QVERIFY2(frames[i].contains(QStringLiteral("%1 x 4 at (3, 2)").arg(widths[i])),
                     qPrintable(frames[i]));
    }

    void failuresAreOneSentence_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        // Each row names the failure to cause, the expected exit status and a piece of the
        // message. The usage error exits 2 and the others exit 1.
        QTest::newRow("nothing enabled") << "none" << 1 << "There aren't any pictures enabled";
        QTest::newRow("damaged") << "damaged" << 1 << "byte";
        QTest::newRow("no such port") << "port" << 1 << "no such port";
        QTest::newRow("no port given") << "usage" << 2 << "--port";
    }

    void failuresAreOneSentence()
    {
        QFETCH(QString, kind);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        // Starts from a good two-row project on the real port and spoils one thing per row.
        QString film = project(QStringLiteral("two.mproj"), {true, true});
        QString port = m_link;
        QStringList args;
        if (kind == QLatin1String("none")) {
            // Both rows are disabled.
            film = project(QStringLiteral("off.mproj"), {false, false});
        } else if (kind == QLatin1String("damaged")) {
            QFile f(film);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Halving the file size cuts the saved project short.
            f.resize(f.size() / 2);
            f.close();
        } else if (kind == QLatin1String("port")) {
            // A path inside the temporary folder where nothing is ever created.
            port = path(QStringLiteral("no-such-port"));
        }
        // The usage row leaves --port out entirely.
        if (kind != QLatin1String("usage"))
            args << QStringLiteral("--port") << port;
        const Run r = run(args << film);
        QCOMPARE(r.exitCode, exitCode);
        // The message is named after the command and has exactly one line.
        QVERIFY2(r.err.startsWith(QStringLiteral("pixlorn-cli play: ")), qPrintable(r.err));
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    }
};

QTEST_MAIN(TestCliPlay)
#include "tst_cli_play.moc"
