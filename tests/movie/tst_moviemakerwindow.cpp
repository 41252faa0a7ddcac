// Protects the Movie Maker window on its own, with a fake editor: the timeline's rows and their
// edits, playback through the editor and the display, projects saved and opened with their
// pictures, the recent projects, and closing with an unsaved project.
#include "Controls.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "TestPictures.h"
#include "app/AssetStore.h"
#include "app/UserFolders.h"
#include "display/DisplayFrame.h"
#include "movie/GifAnimation.h"
#include "movie/MovieCSource.h"
#include "movie/MovieMakerWindow.h"
#include "movie/MovieTimeline.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The editor as the Movie Maker sees it: pictures opened from a script or from disk, frames
// recorded instead of sent.
class FakeEditor : public MovieMakerHost
{
public:
    // What the next open dialog picks; an empty path is Cancel.
    QQueue<QString> dialogPicks;
    // What picture() hands back. It starts as a blank 8 x 8 and is replaced by each picture that
    // loads.
    QImage currentPicture = QImage(8, 8, QImage::Format_RGB32);
    QString currentFile;
    // The offset that displayOffset() reports. Tests move it to check that frames are built and
    // sent at the editor's current position.
    QPoint offset{0, 0};
    // When false, sendFrame reports failure and records nothing, as with no display attached.
    bool connected = true;

    // The calls are recorded in order so that tests can check which pictures were opened, saved,
    // sent or shown, and how often.
    QStringList opened;
    QStringList saved;
    QList<QByteArray> sent;
    QStringList played;
    int refreshes = 0;

    // Takes the next scripted pick. An empty queue and an empty pick both count as Cancel: nothing
    // is loaded and the result is false.
    bool openPictureDialog() override
    {
        const QString pick = dialogPicks.isEmpty() ? QString() : dialogPicks.dequeue();
        if (pick.isEmpty())
            return false;
        load(pick);
        return true;
    }
    void openPictureFile(const QString &path) override
    {
        opened << path;
        load(path);
    }
    // Writes the current picture to the path, so a later QImage(path) reads back the edited
    // picture.
    void savePictureFile(const QString &path) override
    {
        saved << path;
        currentPicture.save(path);
    }
    QImage picture() const override { return currentPicture; }
    void setPicture(const QImage &picture) override { currentPicture = picture; }
    QString currentFileName() const override { return currentFile; }
    // Always builds true-colour frames, so tests can rebuild the expected frame with
    // DisplayFrame::build and the same offset.
    QByteArray displayFrame(const QImage &picture, QPoint at) const override
    {
        return DisplayFrame::build(picture, DisplayFrame::ColorMode::True, at.x(), at.y());
    }
    QPoint displayOffset() const override { return offset; }
    bool sendFrame(const QByteArray &frame) override
    {
        if (!connected)
            return false;
        sent << frame;
        return true;
    }
    void showPlaybackPicture(const QString &path) override { played << path; }
    void refreshView() override { ++refreshes; }

private:
    // An unreadable file leaves the previous picture in place, but the file name still changes to
    // the path.
    void load(const QString &path)
    {
        const QImage image(path);
        if (!image.isNull())
            currentPicture = image;
        currentFile = path;
    }
};

// The timeline is the QTreeWidget named "ListView1", and the tests read rows and selection through
// it.
QTreeWidget *timelineOf(MovieMakerWindow &window)
{
    return control<QTreeWidget>(&window, QStringLiteral("ListView1"));
}

void click(MovieMakerWindow &window, const char *name)
{
    control<QAbstractButton>(&window, QLatin1String(name))->click();
}

QStringList fileNames(const QList<MovieRow> &rows)
{
    QStringList names;
    for (const MovieRow &row : rows)
        names << row.fileName;
    return names;
}

} // namespace

class TestMovieMakerWindow : public QObject
{
    Q_OBJECT

    TestEnvironment m_env;
    // Replaced in each init, so messages and file requests recorded by one test never reach the
    // next.
    ScriptedDialogs *m_dialogs = nullptr;
    FakeEditor m_editor;
    // Held by unique_ptr so that freshWindow can build a new window that reads the settings and
    // recent list again.
    std::unique_ptr<MovieMakerWindow> m_window;
    QString m_pictures;

    // A picture of w x h on disk, distinct for each seed.
    QString picture(const QString &name, int w, int h, quint32 seed = 1)
    {
        // The folders are created because names may contain subfolders, such as "one/same.png".
        const QString path = QDir(m_pictures).filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        TestPictures::randomPicture(w, h, 4, seed).save(path);
        return path;
    }

    // Adds the pictures through Add with the pause typed first.
    void add(const QStringList &paths, const QString &pause = QStringLiteral("250"))
    {
        for (const QString &path : paths) {
            // The pause is typed before every Add because Add takes the value from the field at
            // that moment.
            control<QLineEdit>(m_window.get(), QStringLiteral("edTime"))->setText(pause);
            // The queued path is what openPictureDialog returns when Add opens its dialog.
            m_editor.dialogPicks.enqueue(path);
            click(*m_window, "btnAddPicture");
        }
    }

    // Clears first, so exactly the listed rows end up selected.
    void select(const QList<int> &rows)
    {
        QTreeWidget *list = timelineOf(*m_window);
        list->clearSelection();
        for (int row : rows)
            list->topLevelItem(row)->setSelected(true);
    }

    // Setting the host at once matters: the window sends frames and opens pictures through it.
    MovieMakerWindow *freshWindow()
    {
        m_window = std::make_unique<MovieMakerWindow>();
        m_window->setHost(&m_editor);
        return m_window.get();
    }

private slots:
    void initTestCase()
    {
        // The assets must be written before any window exists, because the empty-timeline logo is
        // read from the asset folder.
        QVERIFY(AssetStore::writeAssets(AssetStore::assetFolder()).isEmpty());
        m_pictures = m_env.root() + QStringLiteral("/pictures");
    }

    // Settings and the documents folder are cleared first, so each new window starts with default
    // options and an empty recent list. The editor is reset before the window is built, so no
    // records from a previous test remain.
    void init()
    {
        m_env.clearSettings();
        // The recent projects and project folders live in the user data folder.
        QDir(m_env.documentsFolder()).removeRecursively();
        QDir().mkpath(m_env.documentsFolder());
        m_dialogs = ScriptedDialogs::install();
        m_editor = FakeEditor();
        freshWindow();
    }

    // Destroys the window after each test, so its timers and dialogs end before the next init.
    void cleanup() { m_window.reset(); }

    void showsTheTimelineAndItsControls()
    {
        QTreeWidget *list = timelineOf(*m_window);
        // Column 5 exists but is hidden; columns 0 to 3 have fixed widths.
        QCOMPARE(list->columnCount(), 6);
        const QStringList captions = {"", "File name", "Res", "Time ms", "Path", ""};
        for (int c = 0; c < 6; ++c)
            QCOMPARE(list->headerItem()->text(c), captions.at(c));
        QCOMPARE(list->columnWidth(0), 24);
        QCOMPARE(list->columnWidth(1), 220);
        QCOMPARE(list->columnWidth(2), 55);
        QCOMPARE(list->columnWidth(3), 80);
        QVERIFY(list->isColumnHidden(5));
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);

        const QList<std::pair<const char *, const char *>> buttons = {
            {"btnOpen", "Open"},
            {"btnSave", "Save"},
            {"btnPlay", "PLAY"},
            {"btnStop", "STOP"},
            {"btnAddPicture", "Add"},
            {"btnDeletePicture", "Delete"},
            {"btnUpdatePicture", "Update"},
            {"btnChangeTime", "Change"},
            {"AdvGlowButton3", "Close"},
            {"cbxLoop", "Loop"},
            {"cbxReversePlay", "Reverse play"}};
        for (const auto &[name, caption] : buttons)
            QCOMPARE(control<QAbstractButton>(m_window.get(), QLatin1String(name))->text(),
                     QLatin1String(caption));
        QVERIFY(!control<QPushButton>(m_window.get(), "btnStop")->isEnabled());
        QVERIFY(control<QLabel>(m_window.get(), "lbActionInfo")->isHidden());
        // Timer1 runs on a 2500 ms interval.
        QCOMPARE(control<QTimer>(m_window.get(), "Timer1")->interval(), 2500);

        // Digits only in the pause field.
        auto *pause = control<QLineEdit>(m_window.get(), "edTime");
        QCOMPARE(pause->text(), QStringLiteral("250"));
        // The field rejects non-digits, so typing "1a2-3" leaves "123".
        pause->clear();
        QTest::keyClicks(pause, "1a2-3");
        QCOMPARE(pause->text(), QStringLiteral("123"));
    }

    // Loop, reverse play and the pause are stored when the window closes, and a new window reads
    // them back. Closing also refreshes the editor's view exactly once.
    void keepsLoopReverseAndPauseAcrossRuns()
    {
        QVERIFY(control<QCheckBox>(m_window.get(), "cbxLoop")->isChecked());
        QVERIFY(!control<QCheckBox>(m_window.get(), "cbxReversePlay")->isChecked());
        control<QCheckBox>(m_window.get(), "cbxLoop")->setChecked(false);
        control<QCheckBox>(m_window.get(), "cbxReversePlay")->setChecked(true);
        control<QLineEdit>(m_window.get(), "edTime")->setText("700");
        m_window->show();
        // AdvGlowButton3 is the Close button. With nothing added there is no unsaved project, so
        // no question is asked.
        click(*m_window, "AdvGlowButton3");
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_editor.refreshes, 1);

        freshWindow();
        QVERIFY(!control<QCheckBox>(m_window.get(), "cbxLoop")->isChecked());
        QVERIFY(control<QCheckBox>(m_window.get(), "cbxReversePlay")->isChecked());
        QCOMPARE(control<QLineEdit>(m_window.get(), "edTime")->text(), QStringLiteral("700"));
    }

    // Over one limit alone is accepted (128 x 8, 32 x 32); 65 x 17 is over both and is refused.
    void addsPicturesUpToTheSizeRule_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("64 x 16") << 64 << 16 << true;
        QTest::newRow("128 x 8: wide but low") << 128 << 8 << true;
        QTest::newRow("32 x 32: high but narrow") << 32 << 32 << true;
        QTest::newRow("65 x 17") << 65 << 17 << false;
    }

    void addsPicturesUpToTheSizeRule()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(bool, accepted);
        // A non-zero offset shows that the row's frame is built at the editor's offset, here (3,
        // 1).
        m_editor.offset = QPoint(3, 1);
        const QString path = picture(QStringLiteral("pic.png"), w, h);
        add({path}, QStringLiteral("400"));

        const QList<MovieRow> rows = m_window->rows();
        QCOMPARE(rows.size(), accepted ? 1 : 0);
        QCOMPARE(m_window->projectChanged(), accepted);
        // A refused picture adds no row, leaves the project unchanged and reports its path and
        // size in a single error.
        if (!accepted) {
            QCOMPARE(m_dialogs->messages.size(), 1);
            QCOMPARE(m_dialogs->messages[0].title, QStringLiteral(" BŁĄD !"));
            QCOMPARE(m_dialogs->messages[0].text,
                     path + QStringLiteral("\r\n\r\nResolution to high: 65x17"));
            return;
        }
        QVERIFY(m_dialogs->messages.isEmpty());
        const MovieRow &row = rows.first();
        QVERIFY(row.enabled);
        QCOMPARE(row.fileName, QStringLiteral("pic.png"));
        QCOMPARE(row.resolution, QStringLiteral("%1x%2").arg(w).arg(h));
        QCOMPARE(row.pauseMs, 400);
        QCOMPARE(row.picturePath, path);
        QCOMPARE(row.frame, DisplayFrame::build(QImage(path), DisplayFrame::ColorMode::True, 3, 1));
        QTreeWidgetItem *item = timelineOf(*m_window)->topLevelItem(0);
        QCOMPARE(item->text(MovieTimeline::PauseColumn), QStringLiteral("400"));
        QVERIFY(!item->icon(MovieTimeline::EnabledColumn).isNull());
    }

    // An empty pick is Cancel: no row is added and the project stays unchanged.
    void cancelledAddAddsNothing()
    {
        add({QString()});
        QVERIFY(m_window->rows().isEmpty());
        QVERIFY(!m_window->projectChanged());
    }

    // 99, 60000 and an empty field all become 100, and the field is rewritten to match; 50000 is
    // kept as typed.
    void pausesOutOfRangeBecome100_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("pause");
        QTest::addColumn<QString>("fieldAfter");
        QTest::newRow("99") << "99" << 100 << "100";
        QTest::newRow("60000") << "60000" << 100 << "100";
        QTest::newRow("empty") << "" << 100 << "100";
        QTest::newRow("50000") << "50000" << 50000 << "50000";
    }

    void pausesOutOfRangeBecome100()
    {
        QFETCH(QString, typed);
        QFETCH(int, pause);
        QFETCH(QString, fieldAfter);
        add({picture(QStringLiteral("a.png"), 8, 8)}, typed);
        QCOMPARE(m_window->rows().value(0).pauseMs, pause);
        QCOMPARE(control<QLineEdit>(m_window.get(), "edTime")->text(), fieldAfter);

        // Change takes the pause the same way, for every selected row, and clears the selection.
        add({picture(QStringLiteral("b.png"), 8, 8)}, QStringLiteral("300"));
        select({0, 1});
        control<QLineEdit>(m_window.get(), "edTime")->setText(typed);
        click(*m_window, "btnChangeTime");
        QCOMPARE(m_window->rows()[0].pauseMs, pause);
        QCOMPARE(m_window->rows()[1].pauseMs, pause);
        QVERIFY(timelineOf(*m_window)->selectedItems().isEmpty());
    }

    // Delete with no selection warns and removes nothing. Deleting some rows sends nothing to the
    // display. Deleting the last row sends the logo at (0, 0), whatever the editor's offset.
    void deletesSelectedRowsAndShowsTheLogoWhenEmpty()
    {
        add({picture("a.png", 8, 8, 1), picture("b.png", 8, 8, 2), picture("c.png", 8, 8, 3)});
        click(*m_window, "btnDeletePicture");
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(m_dialogs->messages[0].text,
                 QStringLiteral("Please select picture from timeline"));
        QCOMPARE(m_dialogs->messages[0].title, QStringLiteral(" OSTRZEŻENIE"));
        QCOMPARE(m_window->rows().size(), 3);

        // Rows 0 and 2 go in one click, leaving only b.png.
        select({0, 2});
        m_editor.opened.clear();
        click(*m_window, "btnDeletePicture");
        QCOMPARE(fileNames(m_window->rows()), QStringList({"b.png"}));
        QVERIFY(m_editor.sent.isEmpty());

        select({0});
        m_editor.offset = QPoint(9, 9); // the logo goes to the corner whatever the offset
        click(*m_window, "btnDeletePicture");
        QVERIFY(m_window->rows().isEmpty());
        const QImage logo(AssetStore::assetFolder() + MovieMakerWindow::EmptyLogoAsset);
        QCOMPARE(logo.size(), QSize(8, 8));
        // Exactly one frame goes out: the logo built at (0, 0).
        QCOMPARE(
            m_editor.sent,
            QList<QByteArray>({DisplayFrame::build(logo, DisplayFrame::ColorMode::True, 0, 0)}));
        QVERIFY(m_window->projectChanged());
    }

    // The picture opens only when a row becomes the current item. Reselecting the same row or
    // clearing the selection opens nothing.
    void selectingARowOpensItsPictureOnce()
    {
        const QString a = picture("a.png", 8, 8, 1);
        const QString b = picture("b.png", 8, 8, 2);
        add({a, b});
        QTreeWidget *list = timelineOf(*m_window);
        m_editor.opened.clear();
        list->setCurrentItem(list->topLevelItem(1));
        QCOMPARE(m_editor.opened, QStringList({b}));
        // Selecting it again, or the selection moving away from it, opens nothing more.
        list->topLevelItem(1)->setSelected(true);
        list->clearSelection();
        QCOMPARE(m_editor.opened, QStringList({b}));
        list->setCurrentItem(list->topLevelItem(0));
        QCOMPARE(m_editor.opened, QStringList({b, a}));
    }

    // The first click selects the second row so the double-click acts on it. The icon's cacheKey
    // shows that the icon really changed. A second double-click switches the row back on.
    void doubleClickTogglesTheFirstSelectedRow()
    {
        add({picture("a.png", 8, 8, 1), picture("b.png", 8, 8, 2)});
        QTreeWidget *list = timelineOf(*m_window);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        const QIcon enabled = list->topLevelItem(1)->icon(0);
        const QRect second = list->visualItemRect(list->topLevelItem(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(m_window->rows()[1].enabled, false);
        QCOMPARE(m_window->rows()[0].enabled, true);
        QVERIFY(list->topLevelItem(1)->icon(0).cacheKey() != enabled.cacheKey());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(m_window->rows()[1].enabled, true);
    }

    // Switching a row off counts as a change, so a project saved a moment before becomes changed
    // again.
    void switchingARowOffChangesTheSavedProject()
    {
        add({picture("a.png", 8, 8, 1), picture("b.png", 8, 8, 2)});
        const QString projectFile = m_env.root() + QStringLiteral("/switched.mproj");
        // The scripted save dialog answers with projectFile.
        m_dialogs->fileAnswers.enqueue({projectFile, 1});
        click(*m_window, "btnSave");
        QVERIFY(!m_window->projectChanged());
        timelineOf(*m_window)->topLevelItem(1)->setSelected(true);
        emit timelineOf(*m_window)->itemDoubleClicked(timelineOf(*m_window)->topLevelItem(1), 0);
        QVERIFY(m_window->projectChanged());
    }

    // The keys go to the Close button, so Ctrl+A works anywhere in the window. Ctrl+Shift+A must
    // not select anything.
    void ctrlASelectsAllRows()
    {
        add({picture("a.png", 8, 8, 1), picture("b.png", 8, 8, 2), picture("c.png", 8, 8, 3)});
        QTreeWidget *list = timelineOf(*m_window);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        auto *close = control<QPushButton>(m_window.get(), "AdvGlowButton3");
        QTest::keyClick(close, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(list->selectedItems().size(), 0);
        QTest::keyClick(close, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(list->selectedItems().size(), 3);
    }

    // An Enter event on the timeline's viewport makes the window active. QTRY is used because
    // activation arrives through the window system, not at once.
    void takesTheKeyboardWhenThePointerComesOver()
    {
        add({picture("a.png", 8, 8, 1)});
        QWidget other;
        m_window->show();
        other.show();
        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(timelineOf(*m_window)->viewport(), &enter);
        QTRY_COMPARE(QApplication::activeWindow(), m_window.get());
    }

    // The row is taken out and put back before the original target. 0 onto 3 gives 1, 2, 0, 3, 4;
    // 4 onto 1 gives 0, 4, 1, 2, 3; a row onto itself leaves the order as it was.
    void moveRowPutsTheRowBeforeTheTarget_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("order");
        QTest::newRow("0 onto 3") << 0 << 3 << "12034";
        QTest::newRow("4 onto 1") << 4 << 1 << "04123";
        QTest::newRow("onto itself") << 2 << 2 << "01234";
    }

    void moveRowPutsTheRowBeforeTheTarget()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, order);
        QStringList paths;
        // Files are named 0.png to 4.png, so the first letter of each name spells the order.
        for (int i = 0; i < 5; ++i)
            paths << picture(QStringLiteral("%1.png").arg(i), 8, 8, i);
        add(paths);
        QVERIFY(m_window->projectChanged());
        QMetaObject::invokeMethod(m_window.get(), [&] { m_window->moveRow(from, to); });
        QString got;
        for (const MovieRow &row : m_window->rows())
            got += row.fileName.left(1);
        QCOMPARE(got, order);
    }

    // With no selection, Update finds the row whose path matches the editor's file. It saves the
    // editor's picture there and rebuilds the row's resolution and frame. It also shows a notice.
    void updateWritesTheEditedPictureIntoItsRow()
    {
        const QString a = picture("a.png", 8, 8, 1);
        add({a});
        // Nothing selected: the row of the picture being edited is found by its path.
        m_editor.currentFile = a;
        // A 16 x 8 picture replaces the 8 x 8 one, so the new resolution proves the row was
        // rebuilt.
        m_editor.currentPicture = TestPictures::randomPicture(16, 8, 3, 42);
        const QImage edited = m_editor.currentPicture;
        timelineOf(*m_window)->clearSelection();
        click(*m_window, "btnUpdatePicture");
        QCOMPARE(m_editor.saved, QStringList({a}));
        QCOMPARE(m_editor.currentPicture, edited);
        QCOMPARE(m_window->rows()[0].resolution, QStringLiteral("16x8"));
        // The frame is expected at (0, 0) because the editor's offset is still the default.
        QCOMPARE(m_window->rows()[0].frame,
                 DisplayFrame::build(edited, DisplayFrame::ColorMode::True, 0, 0));
        auto *info = control<QLabel>(m_window.get(), "lbActionInfo");
        QCOMPARE(info->text(), QStringLiteral("\"a.png\" updated!"));
        QVERIFY(!info->isHidden());

        // Another file in the editor than the selected row's: refused.
        select({0});
        m_editor.currentFile = picture("other.png", 8, 8, 5);
        click(*m_window, "btnUpdatePicture");
        QCOMPARE(m_dialogs->messages.size(), 1);
        QVERIFY(m_dialogs->messages[0].text.startsWith("There is a different file in the editor"));
        QCOMPARE(m_editor.saved.size(), 1);
    }

    // Playback ------------------------------------------------------------------------------

    void playRefusesEmptyAndAllDisabledTimelines()
    {
        click(*m_window, "btnPlay");
        add({picture("a.png", 8, 8)});
        timelineOf(*m_window)->topLevelItem(0)->setSelected(true);
        emit timelineOf(*m_window)->itemDoubleClicked(timelineOf(*m_window)->topLevelItem(0), 0);
        click(*m_window, "btnPlay");
        QCOMPARE(m_dialogs->messages.size(), 2);
        QCOMPARE(m_dialogs->messages[0].text, QStringLiteral("There are no pictures on Timeline!"));
        QCOMPARE(m_dialogs->messages[1].text,
                 QStringLiteral("There aren't any pictures enabled on Timeline"));
        QCOMPARE(m_dialogs->messages[1].title, QStringLiteral(" BŁĄD !"));
        QVERIFY(!m_window->isPlaying());
    }

    // Reverse play bounces at both ends without showing an end frame twice. With a, b, c this
    // gives a b c b a b. During playback every editing control and the timeline are disabled, and
    // only STOP stays enabled.
    void playsBackAndForthUntilStopped()
    {
        const QString a = picture("a.png", 8, 8, 1), b = picture("b.png", 8, 8, 2),
                      c = picture("c.png", 8, 8, 3);
        add({a, b, c}, QStringLiteral("100"));
        control<QCheckBox>(m_window.get(), "cbxReversePlay")->setChecked(true);
        // x = 0x102 and y = 7 go out as two 16-bit little-endian values: 02 01 07 00.
        m_editor.offset = QPoint(0x102, 7);
        m_editor.played.clear();
        click(*m_window, "btnPlay");
        QVERIFY(m_window->isPlaying());
        for (const char *name : {"btnOpen", "btnSave", "btnPlay", "btnAddPicture",
                                 "btnDeletePicture", "btnUpdatePicture", "btnChangeTime",
                                 "btnMovieCSource", "btnImportGif", "btnExportGif"})
            QVERIFY2(!control<QAbstractButton>(m_window.get(), name)->isEnabled(), name);
        QVERIFY(!timelineOf(*m_window)->isEnabled());
        QVERIFY(control<QPushButton>(m_window.get(), "btnStop")->isEnabled());

        // At 100 ms per frame, six frames need about 600 ms; the 3 s timeout leaves room for slow
        // machines.
        QTRY_VERIFY_WITH_TIMEOUT(m_editor.played.size() >= 6, 3000);
        QCOMPARE(m_editor.played.mid(0, 6), QStringList({a, b, c, b, a, b}));
        // Every frame goes out with the current offset in bytes 2 to 5.
        QCOMPARE(m_editor.sent.first().mid(2, 4), QByteArray("\x02\x01\x07\x00", 4));
        // Each picture shown in the editor goes with one frame sent to the display.
        QCOMPARE(m_editor.sent.size(), m_editor.played.size());

        click(*m_window, "btnStop");
        QVERIFY(!m_window->isPlaying());
        QVERIFY(control<QPushButton>(m_window.get(), "btnPlay")->isEnabled());
        QVERIFY(!control<QPushButton>(m_window.get(), "btnStop")->isEnabled());
        QVERIFY(timelineOf(*m_window)->isEnabled());
        // After STOP no further frame is shown, even after waiting 250 ms, more than two pauses.
        const int shown = m_editor.played.size();
        QTest::qWait(250);
        QCOMPARE(m_editor.played.size(), shown);
    }

    // Without Loop, playback stops after the last frame. With no display, sendFrame fails, yet the
    // editor is still shown each picture and the playback still runs.
    void endsAfterTheLastFrameWithoutLoop()
    {
        const QString a = picture("a.png", 8, 8, 1), b = picture("b.png", 8, 8, 2);
        add({a, b}, QStringLiteral("100"));
        control<QCheckBox>(m_window.get(), "cbxLoop")->setChecked(false);
        m_editor.connected = false; // the editor still follows without a display
        m_editor.played.clear();
        click(*m_window, "btnPlay");
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isPlaying(), 3000);
        QCOMPARE(m_editor.played, QStringList({a, b}));
        QVERIFY(m_editor.sent.isEmpty());
        // Ended: the controls stay as during playback until STOP.
        QVERIFY(!control<QPushButton>(m_window.get(), "btnPlay")->isEnabled());
        QVERIFY(control<QPushButton>(m_window.get(), "btnStop")->isEnabled());
        click(*m_window, "btnStop");
        QVERIFY(control<QPushButton>(m_window.get(), "btnPlay")->isEnabled());
    }

    // Hiding the window stops playback and re-enables Play. Escape closes the window: the queued
    // Yes answers the unsaved-project question, and playback stops as well.
    void closeAndHideStopPlayback()
    {
        add({picture("a.png", 8, 8, 1)}, QStringLiteral("100"));
        m_window->show();
        click(*m_window, "btnPlay");
        QVERIFY(m_window->isPlaying());
        m_window->hide();
        QVERIFY(!m_window->isPlaying());
        QVERIFY(control<QPushButton>(m_window.get(), "btnPlay")->isEnabled());

        m_window->show();
        click(*m_window, "btnPlay");
        m_dialogs->messageAnswers.enqueue(QMessageBox::Yes);
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QVERIFY(!m_window->isPlaying());
        QVERIFY(!m_window->isVisible());
    }

    // Closing -------------------------------------------------------------------------------

    void asksBeforeClosingAChangedProject()
    {
        add({picture("a.png", 8, 8, 1)});
        m_window->show();
        // No keeps the window open. The question is asked because the added row left the project
        // changed.
        m_dialogs->messageAnswers.enqueue(QMessageBox::No);
        click(*m_window, "AdvGlowButton3");
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(m_dialogs->messages[0].text,
                 QStringLiteral("Movie Maker Project was changed, quit without save?   "));
        QCOMPARE(m_dialogs->messages[0].title, QStringLiteral(" PYTANIE"));

        m_dialogs->messageAnswers.enqueue(QMessageBox::Yes);
        // Yes closes without saving. The window is only hidden, so its rows remain.
        click(*m_window, "AdvGlowButton3");
        QVERIFY(!m_window->isVisible());
        // The timeline survives hiding.
        QCOMPARE(m_window->rows().size(), 1);
    }

    // Projects ------------------------------------------------------------------------------

    void savedProjectOpensWithItsPictures()
    {
        const QString a = picture("one/same.png", 8, 8, 1);
        const QString b = picture("two/other.png", 16, 4, 2);
        add({a}, QStringLiteral("250"));
        add({b}, QStringLiteral("1000"));
        timelineOf(*m_window)->topLevelItem(1)->setSelected(true);
        emit timelineOf(*m_window)->itemDoubleClicked(timelineOf(*m_window)->topLevelItem(1), 0);
        const QList<MovieRow> before = m_window->rows();

        // The name is given without extension, and saving adds ".mproj".
        const QString projectFile = m_env.root() + QStringLiteral("/saved/film");
        QDir().mkpath(QFileInfo(projectFile).absolutePath());
        m_dialogs->fileAnswers.enqueue({projectFile, 1});
        click(*m_window, "btnSave");
        QCOMPARE(m_dialogs->fileRequests.size(), 1);
        QCOMPARE(m_dialogs->fileRequests[0].caption,
                 QStringLiteral("Save Movie Maker project file"));
        QCOMPARE(m_dialogs->fileRequests[0].filters,
                 QStringList({"(MovieMaker project file *.mproj) (*.mproj)"}));
        QVERIFY(QFileInfo::exists(projectFile + ".mproj"));
        QVERIFY(!m_window->projectChanged());
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Movie Maker  [ film.mproj ]"));
        // Only opening a project adds it to the recent list; saving adds nothing.
        QVERIFY(m_window->recentProjects().entries().isEmpty()); // saving lists nothing

        // A fresh window opens it: the same rows, their pictures copied into the project folder.
        freshWindow();
        m_editor.opened.clear();
        m_dialogs->fileAnswers.enqueue({projectFile + ".mproj", 1});
        click(*m_window, "btnOpen");
        const FileDialogRequest &open = m_dialogs->fileRequests.last();
        QCOMPARE(open.caption, QStringLiteral("Open Movie Maker project file"));
        // With nothing opened before, the open dialog starts in the home folder.
        QCOMPARE(open.folder, QDir::homePath()); // nothing opened before
        const QList<MovieRow> after = m_window->rows();
        QCOMPARE(after.size(), 2);
        const QString folder =
            QDir(m_window->projectsDataFolder()).filePath(QStringLiteral("film"));
        QVERIFY(m_window->projectsDataFolder().startsWith(UserFolders::userDataDir()));
        QVERIFY(m_window->projectsDataFolder().contains(QStringLiteral("ProjectsData")));
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(after[i].enabled, before[i].enabled);
            QCOMPARE(after[i].fileName, before[i].fileName);
            QCOMPARE(after[i].resolution, before[i].resolution);
            QCOMPARE(after[i].pauseMs, before[i].pauseMs);
            QCOMPARE(after[i].frame, before[i].frame);
            QCOMPARE(QFileInfo(after[i].picturePath).absolutePath(), folder);
            QCOMPARE(QImage(after[i].picturePath), QImage(before[i].picturePath));
        }
        QVERIFY(!m_window->projectChanged());
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Movie Maker  [ film.mproj ]"));
        QCOMPARE(m_window->recentProjects().entries(), QStringList({projectFile + ".mproj"}));
        // The first row is selected and its picture opened.
        QCOMPARE(m_editor.opened, QStringList({after[0].picturePath}));

        // The next dialogs start in the folders used.
        m_dialogs->fileAnswers.enqueue({});
        click(*m_window, "btnOpen");
        QCOMPARE(QDir(m_dialogs->fileRequests.last().folder).absolutePath(),
                 QFileInfo(projectFile).absolutePath());
        QCOMPARE(m_dialogs->fileRequests.last().fileName, QStringLiteral("film"));
    }

    // Row 1's picture is deleted before saving. The save still completes, leaving the project
    // unchanged, and names that row in a single message.
    void savingTellsWhichRowsHaveNoPicture()
    {
        const QString a = picture("a.png", 8, 8, 1);
        const QString b = picture("b.png", 8, 8, 2);
        add({a, b});
        QFile::remove(b);
        m_dialogs->fileAnswers.enqueue({m_env.root() + QStringLiteral("/gone.mproj"), 1});
        click(*m_window, "btnSave");
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(m_dialogs->messages[0].text, MovieProject::rowsWithoutPictureSentence({1}));
        QVERIFY(!m_window->projectChanged());
    }

    // Two projects are saved and then opened in turn. After that, a missing file is opened: it
    // gives an error yet is still listed, newest first.
    void recentProjectsOpenAndMoveToTheTop()
    {
        add({picture("a.png", 8, 8, 1)});
        QStringList projects;
        for (const char *name : {"p1", "p2"}) {
            projects << m_env.root() + QStringLiteral("/%1.mproj").arg(QLatin1String(name));
            m_dialogs->fileAnswers.enqueue({projects.last(), 1});
            click(*m_window, "btnSave");
        }
        for (const QString &project : projects) {
            m_dialogs->fileAnswers.enqueue({project, 1});
            click(*m_window, "btnOpen");
        }
        const QString missing = m_env.root() + QStringLiteral("/missing.mproj");
        m_dialogs->fileAnswers.enqueue({missing, 1});
        // The error from the missing file is cleared, so the count below sees only the next
        // message.
        click(*m_window, "btnOpen"); // the file error; the name is still listed
        m_dialogs->messages.clear();

        // Read again when the window comes back.
        freshWindow();
        QCOMPARE(m_window->recentProjects().entries(),
                 QStringList({missing, projects[1], projects[0]}));
        auto *menu = control<QToolButton>(m_window.get(), "btnOpen")->menu();
        QCOMPARE(menu->actions().size(), 3);
        QCOMPARE(menu->actions()[2]->data().toString(), projects[0]);

        // Opening an entry moves it to the top. The title then takes the "Movie Maker - name"
        // form.
        menu->actions()[2]->trigger();
        QCOMPARE(m_window->recentProjects().entries(),
                 QStringList({projects[0], missing, projects[1]}));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Movie Maker - p1.mproj"));
        QCOMPARE(m_window->rows().size(), 1);

        menu = control<QToolButton>(m_window.get(), "btnOpen")->menu();
        // Entry 1 is now the missing file. Triggering it reports "File not exists !" but keeps it
        // listed, so the count stays 3.
        menu->actions()[1]->trigger();
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(m_dialogs->messages[0].text, QStringLiteral("File not exists !"));
        QCOMPARE(m_dialogs->messages[0].title, QStringLiteral("ERROR"));
        QCOMPARE(m_window->recentProjects().entries().size(), 3);
    }

    // Row 1 is switched off, and the typed 99999 becomes a 100 ms pause. The export keeps the
    // enabled rows 0 and 2 at the editor's offset (5, 2). It is written to the chosen name plus
    // ".h" with the array prefix "movie".
    void cSourceHoldsTheEnabledFramesAtTheCurrentOffset()
    {
        add({picture("a.png", 8, 8, 1)}, QStringLiteral("300"));
        add({picture("b.png", 8, 8, 2)}, QStringLiteral("400"));
        add({picture("c.png", 8, 8, 3)}, QStringLiteral("99999"));
        select({1});
        emit timelineOf(*m_window)->itemDoubleClicked(timelineOf(*m_window)->topLevelItem(1), 0);
        m_editor.offset = QPoint(5, 2);
        const QString target = m_env.root() + QStringLiteral("/anim");
        m_dialogs->fileAnswers.enqueue({target, 1});
        click(*m_window, "btnMovieCSource");

        QFile written(target + QStringLiteral(".h"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QList<MovieRow> rows = m_window->rows();
        // The rows were added at offset (0, 0), so the expected frame is the stored one with bytes
        // 2 and 4, the low bytes of x and y, set to 5 and 2.
        const auto at = [&](int row) {
            QByteArray frame = rows[row].frame;
            frame[2] = 5;
            frame[4] = 2;
            return frame;
        };
        QCOMPARE(written.readAll(),
                 MovieCSource::generate({{at(0), 300}, {at(2), 100}}, QStringLiteral("movie")));
    }

    // The frames are added after the existing row, and their names start from the GIF's name,
    // walk_001 and so on. A name already taken gets "_2", and the file already there is left
    // untouched. Each frame is built like an Add, at the editor's offset.
    void importGifAppendsItsFramesAsRows()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty())
            QSKIP("ImageMagick's convert is not installed");
        add({picture("a.png", 8, 8, 1)});
        QList<QImage> frames;
        QStringList convert;
        for (int i = 0; i < 3; ++i) {
            frames << TestPictures::randomPicture(12, 8, 5, quint32(10 + i));
            const QString png = QDir(m_pictures).filePath(QStringLiteral("f%1.png").arg(i));
            QVERIFY(frames.last().save(png));
            // convert's -delay counts hundredths of a second, so 10, 20 and 30 become 100, 200 and
            // 300 ms.
            convert << QStringLiteral("-delay") << QString::number(10 * (i + 1)) << png;
        }
        const QString gif = QDir(m_pictures).filePath(QStringLiteral("walk.gif"));
        QCOMPARE(QProcess::execute(QStringLiteral("convert"), convert << gif), 0);
        // A picture of the first frame's name is already there and stays as it is.
        const QString taken = QDir(m_window->projectsDataFolder()).filePath("walk_001.png");
        QFile existing(taken);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("kept");
        existing.close();

        m_editor.offset = QPoint(2, 1);
        m_editor.opened.clear();
        m_dialogs->fileAnswers.enqueue({gif, 1});
        click(*m_window, "btnImportGif");
        QVERIFY(m_dialogs->messages.isEmpty());
        QCOMPARE(m_dialogs->fileRequests.last().filters,
                 QStringList({"(Animated GIF *.gif) (*.gif)"}));
        const QList<MovieRow> rows = m_window->rows();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(fileNames(rows).mid(1),
                 QStringList({"walk_001_2.png", "walk_002.png", "walk_003.png"}));
        for (int i = 0; i < 3; ++i) {
            const MovieRow &row = rows[i + 1];
            QVERIFY(row.enabled);
            QCOMPARE(row.picturePath, QDir(m_window->projectsDataFolder()).filePath(row.fileName));
            // The RGB32 conversion makes the comparison depend on the pixels, not on the format
            // the PNG loads in.
            QCOMPARE(QImage(row.picturePath).convertToFormat(QImage::Format_RGB32), frames[i]);
            QCOMPARE(row.resolution, QStringLiteral("12x8"));
            QCOMPARE(row.pauseMs, 100 * (i + 1));
            // As Add makes frames: the editor's colour mode at its offset.
            QCOMPARE(row.frame, m_editor.displayFrame(frames[i], QPoint(2, 1)));
        }
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("kept"));
        QVERIFY(m_window->projectChanged());
        // The first new row is selected, and its picture opened in the editor.
        QCOMPARE(timelineOf(*m_window)->selectedItems(),
                 QList<QTreeWidgetItem *>({timelineOf(*m_window)->topLevelItem(1)}));
        QCOMPARE(m_editor.opened, QStringList({rows[1].picturePath}));
    }

    // A GIF that is too large is refused whole. One error names its size, no rows are added, and
    // no PNG is left in the projects data folder.
    void importGifRefusedAddsNothing()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty())
            QSKIP("ImageMagick's convert is not installed");
        // 65 x 17: wider than 64 and higher than 16, which Add refuses as well.
        const QString gif = QDir(m_pictures).filePath(QStringLiteral("big.gif"));
        QDir().mkpath(m_pictures);
        QCOMPARE(QProcess::execute(QStringLiteral("convert"), {"-size", "65x17", "xc:red", gif}),
                 0);
        m_dialogs->fileAnswers.enqueue({gif, 1});
        click(*m_window, "btnImportGif");
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(m_dialogs->messages[0].title, QStringLiteral(" BŁĄD !"));
        QVERIFY2(m_dialogs->messages[0].text.contains("65 x 17"),
                 qPrintable(m_dialogs->messages[0].text));
        QVERIFY(m_window->rows().isEmpty());
        QVERIFY(!m_window->projectChanged());
        QVERIFY(QDir(m_window->projectsDataFolder()).entryList({"*.png"}, QDir::Files).isEmpty());
    }

    // Only enabled rows are exported, so rows 0 and 2. The delay 1234 ms reads back as 1230, since
    // GIF delays are whole hundredths of a second; 250 stays exact.
    void exportGifWritesTheEnabledRows()
    {
        const QString a = picture("a.png", 8, 8, 1), b = picture("b.png", 8, 8, 2),
                      c = picture("c.png", 8, 8, 3);
        add({a, b}, QStringLiteral("250"));
        add({c}, QStringLiteral("1234"));
        select({1});
        emit timelineOf(*m_window)->itemDoubleClicked(timelineOf(*m_window)->topLevelItem(1), 0);

        const auto exportTo = [this](const QString &answer, bool loop) {
            control<QCheckBox>(m_window.get(), "cbxLoop")->setChecked(loop);
            m_dialogs->fileAnswers.enqueue({answer, 1});
            click(*m_window, "btnExportGif");
        };
        exportTo(m_env.root() + QStringLiteral("/loops"), true);
        // With no project saved, the proposed name is "movie.gif". The answer "/loops" gets ".gif"
        // added.
        QCOMPARE(m_dialogs->fileRequests.last().fileName, QStringLiteral("movie.gif"));
        QVERIFY(m_dialogs->messages.isEmpty());
        const GifAnimation::ReadResult read =
            GifAnimation::read(m_env.root() + QStringLiteral("/loops.gif"));
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(read.frames.size(), 2);
        QCOMPARE(read.frames[0].picture, QImage(a).convertToFormat(QImage::Format_RGB32));
        QCOMPARE(read.frames[1].picture, QImage(c).convertToFormat(QImage::Format_RGB32));
        QCOMPARE(read.frames[0].delayMs, 250);
        QCOMPARE(read.frames[1].delayMs, 1230);

        exportTo(m_env.root() + QStringLiteral("/once.gif"), false);
        QFile loops(m_env.root() + QStringLiteral("/loops.gif"));
        QFile once(m_env.root() + QStringLiteral("/once.gif"));
        QVERIFY(loops.open(QIODevice::ReadOnly) && once.open(QIODevice::ReadOnly));
        // The NETSCAPE2.0 block is the GIF looping extension: present with Loop on, absent with
        // Loop off.
        QVERIFY(loops.readAll().contains("NETSCAPE2.0"));
        QVERIFY(!once.readAll().contains("NETSCAPE2.0"));

        // A saved project proposes its own name; a file that cannot be written is said.
        m_dialogs->fileAnswers.enqueue({m_env.root() + QStringLiteral("/film.mproj"), 1});
        click(*m_window, "btnSave");
        exportTo(m_env.root() + QStringLiteral("/no/such/folder/x.gif"), true);
        QCOMPARE(m_dialogs->fileRequests.last().fileName, QStringLiteral("film.gif"));
        QCOMPARE(m_dialogs->messages.size(), 1);
        QVERIFY2(m_dialogs->messages[0].text.startsWith("Cannot write the GIF file"),
                 qPrintable(m_dialogs->messages[0].text));
    }

    // Each of the 22 copies is opened in turn. The list keeps 20 entries, with the newest, p21,
    // first.
    void recentListKeepsTwentyEntries()
    {
        add({picture("a.png", 8, 8, 1)});
        const QString project = m_env.root() + QStringLiteral("/p.mproj");
        m_dialogs->fileAnswers.enqueue({project, 1});
        click(*m_window, "btnSave");
        for (int i = 0; i < 22; ++i) {
            const QString copy = m_env.root() + QStringLiteral("/p%1.mproj").arg(i);
            QFile::copy(project, copy);
            m_dialogs->fileAnswers.enqueue({copy, 1});
            click(*m_window, "btnOpen");
        }
        QCOMPARE(m_window->recentProjects().entries().size(), 20);
        QCOMPARE(m_window->recentProjects().entries().first(),
                 m_env.root() + QStringLiteral("/p21.mproj"));
    }
};

QTEST_MAIN(TestMovieMakerWindow)
#include "tst_moviemakerwindow.moc"
