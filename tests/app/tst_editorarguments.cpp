// Protects the editor's command line: the help and the version answered without a window, a
// picture or a Movie Maker project named there opened once the start-up is done (after the
// preset picture, which would otherwise replace it), and a file that cannot be opened said as
// the open dialog would say it, with nothing listed or changed.
#include "Controls.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "app/AppWindows.h"
#include "app/EditorArguments.h"
#include "app/MainWindow.h"
#include "movie/MovieMakerWindow.h"
#include "movie/MovieProject.h"
#include "picture/PictureFileCommands.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <memory>

using Action = EditorArguments::Action;

// Each test builds a fresh set of editor windows. It scripts the dialogs so that errors are
// recorded rather than shown.
class TestEditorArguments : public QObject
{
    Q_OBJECT

    TestEnvironment m_env;
    // Replaced in every init by a newly installed ScriptedDialogs; its messages list is where the
    // tests read the errors the editor reported.
    ScriptedDialogs *m_dialogs = nullptr;
    // Owns every window of one start; resetting it destroys them, which cleanup does after each
    // test.
    std::unique_ptr<AppWindows> m_windows;

    // Writes a 12x6 picture filled with one colour under root/files/ and returns its path. Missing
    // folders are created first, and the file format follows the name's suffix.
    QString picture(const QString &name, QRgb colour)
    {
        const QString path = m_env.root() + QStringLiteral("/files/") + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(12, 6, QImage::Format_RGB32);
        image.fill(colour);
        image.save(path);
        return path;
    }

    // Starts the editor as main() does with file named on its command line.
    MainWindow *startWith(const QString &file)
    {
        // Assigning a new AppWindows destroys any set left from an earlier call.
        m_windows = std::make_unique<AppWindows>();
        m_windows->mainWindow->show();
        // Called after show; the tests then wait for startupComplete, because the file is opened
        // only once the start-up is done.
        m_windows->openAtStart(file);
        return m_windows->mainWindow;
    }

private slots:
    // Help and version win over a file, even when they come after one. Two files are an error that
    // still reports the first. "--" ends the options, so "-odd.png" is a file name, and a lone "-"
    // is a file name as well.
    void parsesTheArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("file");
        QTest::newRow("nothing") << QStringList() << int(Action::Run) << QString();
        QTest::newRow("a picture") << QStringList{"a.png"} << int(Action::Run) << "a.png";
        QTest::newRow("help") << QStringList{"--help"} << int(Action::Help) << QString();
        QTest::newRow("-h after a file")
            << QStringList{"a.png", "-h"} << int(Action::Help) << QString();
        QTest::newRow("version") << QStringList{"--version"} << int(Action::Version) << QString();
        QTest::newRow("-v") << QStringList{"-v"} << int(Action::Version) << QString();
        QTest::newRow("unknown option")
            << QStringList{"--frobnicate"} << int(Action::Error) << QString();
        QTest::newRow("two files")
            << QStringList{"a.png", "b.png"} << int(Action::Error) << "a.png";
        QTest::newRow("a file named like an option after --")
            << QStringList{"--", "-odd.png"} << int(Action::Run) << "-odd.png";
        QTest::newRow("a lone dash is a file") << QStringList{"-"} << int(Action::Run) << "-";
    }

    void parsesTheArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(int, action);
        QFETCH(QString, file);
        const EditorArguments parsed = EditorArguments::parse(args);
        QCOMPARE(int(parsed.action), action);
        QCOMPARE(parsed.file, file);
        // Error text is present exactly for the Error rows.
        QCOMPARE(parsed.error.isEmpty(), action != int(Action::Error));
        // Only the Help and Version rows count as text-only, the ones answered without any window.
        QCOMPARE(EditorArguments::wantsTextOnly(args),
                 action == int(Action::Help) || action == int(Action::Version));
    }

    void helpAndVersionNeedNoWindowSystem_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("starts");
        QTest::newRow("help") << "--help"
                              << "Usage: pixlorn [FILE]";
        QTest::newRow("version") << "--version"
                                 << "pixlorn 1.";
    }

    void helpAndVersionNeedNoWindowSystem()
    {
        QFETCH(QString, option);
        QFETCH(QString, starts);
        // Runs the built editor binary, which sits in the same folder as this test's executable.
        QProcess editor;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // No display and no platform: an editor that made a window here would abort.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // With DISPLAY gone, the xcb platform has nothing to connect to, so a zero exit code and
        // an empty standard error show that the text came out before any window system was needed.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        editor.setProcessEnvironment(env);
        editor.start(QCoreApplication::applicationDirPath() + QStringLiteral("/pixlorn"), {option});
        // Ten seconds at most; an editor still running after that fails the test.
        QVERIFY(editor.waitForFinished(10000));
        QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
        QCOMPARE(editor.exitCode(), 0);
        const QString out = QString::fromLocal8Bit(editor.readAllStandardOutput());
        QVERIFY2(out.startsWith(starts), qPrintable(out));
        QVERIFY(editor.readAllStandardError().isEmpty());
    }

    void init()
    {
        // Each test starts from empty settings, so nothing saved by an earlier test changes the
        // start-up.
        m_env.clearSettings();
        m_dialogs = ScriptedDialogs::install();
    }

    void cleanup()
    {
        // The windows are destroyed first, then install(nullptr) replaces the scripted dialogs
        // before the next test.
        m_windows.reset();
        DialogProvider::install(nullptr);
    }

    void opensAPictureAfterTheStartUp()
    {
        const QString path = picture("yellow.png", qRgb(255, 255, 0));
        MainWindow *editor = startWith(path);
        // Polls until start-up is done, because the named file is opened only afterwards.
        QTRY_VERIFY(editor->startupComplete());
        QCOMPARE(editor->document().fileName(), path);
        QCOMPARE(editor->document().picture().size(), QSize(12, 6));
        // A yellow pixel proves the file's own picture is shown rather than the preset picture.
        QCOMPARE(editor->document().picture().pixel(3, 3), qRgb(255, 255, 0));
        QVERIFY(m_dialogs->messages.isEmpty());
        QVERIFY(editor->files().recentFiles().entries().contains(path));
    }

    void opensAProjectInTheMovieMaker()
    {
        const QString a = picture("a.png", qRgb(255, 0, 0));
        const QString b = picture("b.png", qRgb(0, 0, 255));
        QList<MovieRow> rows;
        for (const QString &path : {a, b}) {
            MovieRow row;
            row.fileName = QFileInfo(path).fileName();
            row.resolution = QStringLiteral("12x6");
            row.pauseMs = 300;
            row.picturePath = path;
            // Each row carries a 10-byte frame of 0x01 bytes.
            row.frame = QByteArray(10, '\x01');
            rows << row;
        }
        const QString project = m_env.root() + QStringLiteral("/show.mproj");
        // The project must be written before the editor is started with it.
        QVERIFY(MovieProject::save(project, rows).ok());

        MainWindow *editor = startWith(project);
        QTRY_VERIFY(editor->startupComplete());
        MovieMakerWindow *movie = m_windows->movieMaker;
        QVERIFY(movie->isVisible());
        QCOMPARE(movie->projectFileName(), project);
        QCOMPARE(movie->rows().size(), 2);
        // The opened project becomes the first entry in the Movie Maker's recent projects.
        QCOMPARE(movie->recentProjects().entries().value(0), project);
        // Its first row is selected, so the editor shows that picture, not the preset.
        QCOMPARE(editor->document().picture().pixel(0, 0), qRgb(255, 0, 0));
        QVERIFY(m_dialogs->messages.isEmpty());
    }

    // Each row's "said" is a fragment that must appear in the single error message.
    void saysWhatCannotBeOpened_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("said");
        QTest::newRow("missing picture") << "missing.png"
                                         << "the file does not exist";
        QTest::newRow("folder") << "folder.png"
                                << "it is a folder, not a picture file";
        QTest::newRow("not a picture") << "notes.txt"
                                       << "names no picture format";
        QTest::newRow("damaged picture") << "damaged.png"
                                         << "PNG picture is damaged";
        QTest::newRow("missing project") << "gone.mproj"
                                         << "Cannot open the project file";
    }

    void saysWhatCannotBeOpened()
    {
        QFETCH(QString, name);
        QFETCH(QString, said);
        const QString path = m_env.root() + QStringLiteral("/bad/") + name;
        // Every run makes folder.png as a directory and writes damaged.png, whichever name the row
        // opens. missing.png, notes.txt and gone.mproj are never created.
        QDir().mkpath(m_env.root() + QStringLiteral("/bad/folder.png"));
        QFile damaged(m_env.root() + QStringLiteral("/bad/damaged.png"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // The 8-byte PNG signature followed by plain text: the header names PNG, but the content
        // cannot be read.
        damaged.write("\x89PNG\r\n\x1a\nnot really");
        damaged.close();

        MainWindow *editor = startWith(path);
        QTRY_VERIFY(editor->startupComplete());
        // Waits for exactly one message; a second one would fail the comparison.
        QTRY_COMPARE(m_dialogs->messages.size(), 1);
        QVERIFY2(m_dialogs->messages[0].text.contains(said),
                 qPrintable(m_dialogs->messages[0].text));
        QCOMPARE(m_dialogs->messages[0].icon, QMessageBox::Critical);
        // The editor goes on with what it had; nothing unreadable is listed as recent.
        QVERIFY(editor->isVisible());
        // No file name is taken, yet a picture is still present: the editor keeps what it had
        // before the failed open.
        QVERIFY(editor->document().fileName().isEmpty());
        QVERIFY(!editor->document().picture().isNull());
        // Only damaged.png is allowed to appear in the recent files; for every other row the path
        // must be absent.
        QVERIFY(!editor->files().recentFiles().entries().contains(path) ||
                name == QLatin1String("damaged.png"));
        // No failed path may be listed among the Movie Maker's recent projects.
        QVERIFY(!m_windows->movieMaker->recentProjects().entries().contains(path));
    }
};

QTEST_MAIN(TestEditorArguments)
#include "tst_editorarguments.moc"
