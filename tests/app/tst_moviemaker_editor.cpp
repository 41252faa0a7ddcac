// Protects the Movie Maker inside the editor: its button and key open it, Add takes the picture
// through the editor's open dialog and builds its frame in the editor's colour mode and offset,
// selection and playback load pictures into the editor, editing commands stop playback, and
// closing the editor asks about a changed project.
#include "Controls.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "TestPictures.h"
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "display/DisplayFrame.h"
#include "movie/MovieMakerWindow.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

class TestMovieMakerEditor : public QObject
{
    Q_OBJECT

    TestEnvironment m_env;
    // Rebuilt by init and destroyed by cleanup, so each test starts with fresh editor and Movie
    // Maker windows and no state carried from the test before.
    std::unique_ptr<AppWindows> m_windows;
    // Set by init from ScriptedDialogs::install: tests queue answers in fileAnswers and
    // messageAnswers here, and read back what the code asked for from fileRequests and messages.
    ScriptedDialogs *m_dialogs = nullptr;

    MainWindow *editor() { return m_windows->mainWindow; }
    MovieMakerWindow *movie() { return m_windows->movieMaker; }

    // Writes a random picture of the given size under the test root and returns its path; a
    // different seed gives different content, so a.png and b.png with seeds 1 and 2 can be told
    // apart once loaded.
    QString picture(const QString &name, int w, int h, quint32 seed)
    {
        const QString path = m_env.root() + QStringLiteral("/pictures/") + name;
        // QImage::save does not create folders, so the pictures folder is made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        TestPictures::randomPicture(w, h, 4, seed).save(path);
        return path;
    }

    void openMovieMaker() { control<QToolButton>(editor(), "btnMovieMaker")->click(); }

    // The answer is queued before the click because the test checks the new row right after
    // click() returns, so the dialog must already have its answer when Add asks for a file.
    void add(const QString &path)
    {
        m_dialogs->fileAnswers.enqueue({path, 1});
        control<QPushButton>(movie(), "btnAddPicture")->click();
    }

private slots:
    // The order matters: settings are cleared and the scripted dialogs installed before AppWindows
    // is built, and QTRY_VERIFY runs the event loop until the editor reports that start-up has
    // finished.
    void init()
    {
        m_env.clearSettings();
        m_dialogs = ScriptedDialogs::install();
        m_windows = std::make_unique<AppWindows>();
        editor()->show();
        QTRY_VERIFY(editor()->startupComplete());
    }

    void cleanup()
    {
        // The windows are destroyed while the scripted provider is still installed, and only then
        // is the provider removed.
        m_windows.reset();
        DialogProvider::install(nullptr);
    }

    // Both ways in are checked on their own: the M key first, then the window is hidden again so
    // the button has to open it a second time.
    void buttonAndKeyOpenTheWindow()
    {
        QVERIFY(!movie()->isVisible());
        QTest::keyClick(editor(), Qt::Key_M);
        QVERIFY(movie()->isVisible());
        movie()->hide();
        openMovieMaker();
        QVERIFY(movie()->isVisible());
    }

    void addTakesTheEditorsPictureAndFrame()
    {
        openMovieMaker();
        const QString path = picture("a.png", 12, 6, 1);
        add(path);
        // The caption proves Add went through the editor's own open dialog.
        QCOMPARE(m_dialogs->fileRequests.last().caption, QStringLiteral("Open SOURCE IMAGE"));
        QCOMPARE(editor()->document().fileName(), path);
        const QList<MovieRow> rows = movie()->rows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].picturePath, path);
        QCOMPARE(rows[0].resolution, QStringLiteral("12x6"));
        // The expected frame is rebuilt from the editor's current picture, colour mode and offset,
        // so the row has to match what the editor itself would produce.
        const QPoint offset = editor()->displayPanel().offset();
        QCOMPARE(rows[0].frame,
                 DisplayFrame::build(editor()->document().picture(),
                                     editor()->displayPanel().colorMode(), offset.x(), offset.y()));

        // An empty path as the answer must leave the list at the one row it had.
        add(QString()); // Cancel
        QCOMPARE(movie()->rows().size(), 1);
    }

    void selectionAndPlaybackLoadPicturesIntoTheEditor()
    {
        openMovieMaker();
        const QString a = picture("a.png", 8, 8, 1), b = picture("b.png", 8, 8, 2);
        add(a);
        add(b);
        // Choosing the first row has to load picture a into the editor; the file is converted to
        // the document's pixel format so that only the pixels are compared.
        auto *list = control<QTreeWidget>(movie(), "ListView1");
        list->setCurrentItem(list->topLevelItem(0));
        QCOMPARE(editor()->document().fileName(), a);
        QCOMPARE(editor()->document().picture(),
                 QImage(a).convertToFormat(editor()->document().picture().format()));

        // All rows are set to a time of 100 so that playback moves on quickly; the waits of up to
        // 3 seconds then see b loaded and then a again.
        control<QLineEdit>(movie(), "edTime")->setText("100");
        list->selectAll();
        control<QPushButton>(movie(), "btnChangeTime")->click();
        control<QPushButton>(movie(), "btnPlay")->click();
        QVERIFY(movie()->isPlaying());
        QTRY_COMPARE_WITH_TIMEOUT(editor()->document().fileName(), b, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(editor()->document().fileName(), a, 3000);

        // An editing command stops the movie before it acts.
        QVERIFY(editor()->commands().run(QStringLiteral("invert")));
        // run() returning true means the invert command went ahead, and by then playback has
        // stopped and Play is enabled again.
        QVERIFY(!movie()->isPlaying());
        QVERIFY(control<QPushButton>(movie(), "btnPlay")->isEnabled());
    }

    // The Movie Maker is hidden and old messages are cleared, so the last message has to come from
    // closing the editor; answering No keeps the editor open.
    void closingTheEditorAsksAboutAChangedProject()
    {
        openMovieMaker();
        add(picture("a.png", 8, 8, 1));
        movie()->hide();
        m_dialogs->messages.clear();
        m_dialogs->messageAnswers.enqueue(QMessageBox::No);
        editor()->close();
        QVERIFY(editor()->isVisible());
        QCOMPARE(m_dialogs->messages.last().text,
                 QStringLiteral("Movie Maker Project was changed, quit without save?   "));
    }
};

// QTEST_MAIN sets up a full application object, which these widget tests need.
QTEST_MAIN(TestMovieMakerEditor)
#include "tst_moviemaker_editor.moc"
