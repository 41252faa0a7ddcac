// Protects `pixlorn-cli movie-info`: one tab-separated line per timeline row, nothing written to
// disk, and for a damaged project the rows before the damage, exit 1 and the byte offset.
#include "movie/MovieProject.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Both output streams are kept as text; exitCode stays -1 on a timeout or an abnormal exit.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Lists every file, hidden ones included, in all subfolders. The list is sorted, so two listings
// of an unchanged tree compare equal.
QStringList filesUnder(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

} // namespace

class TestCliMovieInfo : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_cli;
    QString m_project;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // HOME and the runtime folder point into the temporary folder. Anything the program writes
    // under them therefore shows up in filesUnder and fails the "writes nothing" check.
    Run run(const QStringList &args) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        p.setProcessEnvironment(env);
        p.start(m_cli, QStringList{QStringLiteral("movie-info")} + args);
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
        for (const char *folder : {"runtime", "home", "pictures"})
            QVERIFY(QDir(m_dir.path()).mkdir(QString::fromLatin1(folder)));
        // The runtime folder is limited to its owner because Qt warns on stderr about other
        // permissions, and the tests require stderr to be empty.
        QFile::setPermissions(path(QStringLiteral("runtime")), QFileDevice::ReadOwner |
                                                                   QFileDevice::WriteOwner |
                                                                   QFileDevice::ExeOwner);
        QFile picture(path(QStringLiteral("pictures/heart.png")));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write("picture");
        picture.close();

        // Row 2 is disabled, has a non-ASCII name with a space, and points to a picture that does
        // not exist. Row 3's name leads out of its folder, and its frame is empty.
        QList<MovieRow> rows(3);
        rows[0] = {true, QStringLiteral("heart.png"), QStringLiteral("16x16"),
                   250,  picture.fileName(),          QByteArray(774, '\x11')};
        rows[1] = {false, QStringLiteral("żółw ok.bmp"),    QStringLiteral("64x8"),
                   60000, path(QStringLiteral("gone.bmp")), QByteArray(3, '\0')};
        rows[2] = {true,
                   QStringLiteral("../heart.png"),
                   QStringLiteral("8x8"),
                   100,
                   picture.fileName(),
                   QByteArray()};
        m_project = path(QStringLiteral("film.mproj"));
        const MovieProject::SaveResult saved = MovieProject::save(m_project, rows);
        QVERIFY2(saved.ok(), qPrintable(saved.error));
    }

    void listsEveryRowAndWritesNothing()
    {
        const QStringList before = filesUnder(m_dir.path());
        const Run r = run({m_project});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        // The columns are: enabled, name, resolution, pause in ms, and frame length in bytes.
        // "../heart.png" is listed as heart_2.png, because it loses its folder part and would
        // otherwise clash with row 1. Row 2 is listed even though its picture is missing.
        QCOMPARE(r.out, QStringLiteral("1\theart.png\t16x16\t250\t774\n"
                                       "0\tżółw ok.bmp\t64x8\t60000\t3\n"
                                       "1\theart_2.png\t8x8\t100\t0\n"));
        // The tree under the temporary folder must be unchanged after the run.
        QCOMPARE(filesUnder(m_dir.path()), before);
    }

    void aDamagedProjectNamesTheByte()
    {
        QFile whole(m_project);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        // Cut inside the second row's picture length, which begins 4 bytes before the end of the
        // second row; the first row stays listed.
        const qint64 cut = bytes.indexOf("gone.bmp") + 8 + 4 + 3 + 4 + 2;
        const QString damaged = path(QStringLiteral("damaged.mproj"));
        QFile out(damaged);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes.left(cut));
        out.close();

        const Run r = run({damaged});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QStringLiteral("1\theart.png\t16x16\t250\t774\n"));
        // The path in the message uses native separators, so the expected text converts it the
        // same way.
        QCOMPARE(r.err, QStringLiteral("pixlorn-cli movie-info: The project file \"%1\" is damaged "
                                       "at byte %2: the file ends before the picture length of "
                                       "row 2.\n")
                            .arg(QDir::toNativeSeparators(damaged))
                            .arg(cut - 2));
    }

    // Usage errors give exit 2 and point to --help; an unopenable file gives exit 1 with the
    // system's reason. Each case must produce exactly this sentence, and nothing on stdout.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("no project") << QStringList() << 2
                                    << "pixlorn-cli movie-info: the PROJECT file is missing; see "
                                       "'pixlorn-cli movie-info --help'.\n";
        QTest::newRow("two projects") << QStringList{"a.mproj", "b.mproj"} << 2
                                      << "pixlorn-cli movie-info: only one PROJECT file can be "
                                         "given, not 2; see 'pixlorn-cli movie-info --help'.\n";
        QTest::newRow("unknown option") << QStringList{"--all", "a.mproj"} << 2
                                        << "pixlorn-cli movie-info: unknown option '--all'; see "
                                           "'pixlorn-cli movie-info --help'.\n";
        QTest::newRow("missing file")
            << QStringList{"/nonexistent/x.mproj"} << 1
            << "pixlorn-cli movie-info: Cannot open the project file \"/nonexistent/x.mproj\": No "
               "such file or directory.\n";
    }

    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, sentence);
        const Run r = run(args);
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(r.err, sentence);
        QCOMPARE(r.out, QString());
    }

    // Both spellings of help must exit 0, print usage on stdout and explain the frame length
    // column.
    void helpDescribesTheColumns()
    {
        for (const QStringList &args :
             {QStringList{QStringLiteral("--help")}, QStringList{QStringLiteral("-h")}}) {
            const Run r = run(args);
            QCOMPARE(r.exitCode, 0);
            QCOMPARE(r.err, QString());
            QVERIFY(
                r.out.startsWith(QStringLiteral("Usage: pixlorn-cli movie-info PROJECT.mproj")));
            QVERIFY(r.out.contains(QStringLiteral("frame length")));
        }
    }
};

// This class builds no QImage, so a QCoreApplication without GUI is enough.
QTEST_GUILESS_MAIN(TestCliMovieInfo)
#include "tst_cli_movieinfo.moc"
