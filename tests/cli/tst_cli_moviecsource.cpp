// Protects `pixlorn-cli movie-csource`: the enabled frames of a project, in timeline order,
// with their pauses kept as the player keeps them and unsendable frames left out, named after
// the project or --name; a damaged project gives exit 1 and writes nothing.
#include "ProgramRun.h"
#include "movie/MovieCSource.h"
#include "movie/MovieProject.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Run = ProgramRun;

} // namespace

class TestCliMovieCsource : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_cli;
    QString m_project;
    QList<MovieRow> m_rows;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Runs the movie-csource subcommand with the temporary folder as its working directory.
    // Without -o, the C text is read from stdout.
    Run run(const QStringList &args) const
    {
        return runProgram(m_cli, QStringList{QStringLiteral("movie-csource")} + args, m_dir.path());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_cli = QCoreApplication::applicationDirPath() + QStringLiteral("/pixlorn-cli");
        QVERIFY(QFileInfo(m_cli).isExecutable());
        // The project's picture is seven bytes of text rather than an image. Saving the project
        // and generating the C source work with it here.
        QFile picture(path(QStringLiteral("a.png")));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write("picture");
        picture.close();
        // Builds a frame of size copies of tag, with the first byte replaced by 0x01.
        const auto frame = [](char tag, int size) {
            QByteArray bytes(size, tag);
            bytes[0] = '\x01';
            return bytes;
        };
        // Rows in timeline order: enabled, 250 ms, 20 bytes; disabled; enabled, 60000 ms, 8 bytes;
        // enabled, 400 ms, 3 zero bytes.
        m_rows = {
            {true, QStringLiteral("a.png"), QStringLiteral("16x16"), 250, picture.fileName(),
             frame('A', 20)},
            {false, QStringLiteral("a.png"), QStringLiteral("16x16"), 300, picture.fileName(),
             frame('B', 20)},
            {true, QStringLiteral("a.png"), QStringLiteral("16x16"), 60000, picture.fileName(),
             frame('C', 8)},
            {true, QStringLiteral("a.png"), QStringLiteral("16x16"), 400, picture.fileName(),
             QByteArray(3, '\0')},
        };
        m_project = path(QStringLiteral("blink.mproj"));
        QVERIFY(MovieProject::save(m_project, m_rows).ok());
    }

    void enabledSendableFramesInOrder_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("name");
        QTest::newRow("named after the project") << QStringList{} << "blink";
        QTest::newRow("--name") << QStringList{"--name", "my anim"} << "my anim";
    }

    // The expected text comes from MovieCSource::generate itself. So this checks which frames and
    // pauses the command passes on and under which name, not the layout of the C text.
    void enabledSendableFramesInOrder()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, name);
        const Run r = run(QStringList{m_project} + options);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());
        // Row 2 is disabled, row 4's frame too short to send; 60000 ms is kept to 50000.
        const QByteArray expected =
            MovieCSource::generate({{m_rows[0].frame, 250}, {m_rows[2].frame, 50000}}, name);
        QCOMPARE(r.out, expected);
    }

    // Only the first half of a valid project file is kept. The command must exit 1 with one line
    // and not create the -o file. Finally, running with no project at all counts as wrong usage
    // and gives exit 2.
    void damagedProjectWritesNothing()
    {
        QFile whole(m_project);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        const QString cut = path(QStringLiteral("cut.mproj"));
        QFile f(cut);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes.left(bytes.size() / 2));
        f.close();
        const QString out = path(QStringLiteral("cut.c"));
        const Run r = run({cut, QStringLiteral("-o"), out});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("pixlorn-cli movie-csource: ")),
                 qPrintable(r.err));
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY(!QFile::exists(out));
        QCOMPARE(run({}).exitCode, 2);
    }
};

QTEST_MAIN(TestCliMovieCsource)
#include "tst_cli_moviecsource.moc"
