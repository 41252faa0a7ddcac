/*
 * Runs the Movie Maker dialog: a timeline of picture rows edited through buttons, playback through
 * a MoviePlayer, and saving as a project file or as C source. Most actions go through m_host, the
 * editor the window serves, to get the current picture, build display frames and send them;
 * actions that need the host return when it is absent. m_playing blocks the editing actions: play
 * sets it, while stop and the player's ended signal clear it. m_projectChanged is set by edits and
 * cleared by saving or opening, and closing asks before discarding those edits.
 */
#include "movie/MovieMakerWindow.h"

#include "app/AssetStore.h"
#include "app/DialogProvider.h"
#include "app/SettingsKeys.h"
#include "app/UiTools.h"
#include "app/UserFolders.h"
#include "app/WindowSettings.h"
#include "movie/MovieCSource.h"
#include "movie/MoviePlayer.h"
#include "movie/MovieTimeline.h"
#include "movie/PlayList.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSaveFile>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

const QString MovieMakerWindow::LogoAsset = QStringLiteral("MovieMaker_MINI_LOGO_8x8.bmp");
// This picture is sent to the display by deleteSelected when the timeline becomes empty.
const QString MovieMakerWindow::EmptyLogoAsset = QStringLiteral("MovieMaker_MINI_LOGO2_8x8.bmp");

namespace {

QString projectFilter()
{
    return QStringLiteral("(MovieMaker project file *.mproj) (*.mproj)");
}

// The recent menu's small picture, drawn here so the window needs no image files.
QIcon projectIcon()
{
    // Draws a dark 14x10 band on a transparent 16x16 pixmap, with small white squares at x = 2, 5,
    // 8, 11 and 14 along its top and bottom edges.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.drawRect(QRectF(1, 3, 14, 10));
    p.setBrush(Qt::white);
    for (int x = 2; x < 15; x += 3) {
        p.drawRect(QRectF(x, 4, 1.5, 1.5));
        p.drawRect(QRectF(x, 10.5, 1.5, 1.5));
    }
    return QIcon(pixmap);
}

} // namespace

MovieMakerWindow::MovieMakerWindow(QWidget *parent)
    : QDialog(parent), m_recent(RecentList::platformNameCase())
{
    setObjectName(QStringLiteral("frmMovieMaker"));
    setWindowTitle(QStringLiteral("Movie Maker"));
    resize(640, 480);
    windowSettings = new WindowSettings(this);

    m_projectIcon = projectIcon();

    m_player = new MoviePlayer(this);
    m_player->setObjectName(QStringLiteral("tmrPlay"));
    // The player gets a function rather than a value, so each call reads the host's offset at that
    // moment. Without a host the offset is (0, 0).
    m_player->setOffset([this] { return m_host ? m_host->displayOffset() : QPoint(); });
    connect(m_player, &MoviePlayer::frameDue, this, &MovieMakerWindow::onFrameDue);
    // The last frame stays shown, and the controls stay as they were until STOP.
    connect(m_player, &MoviePlayer::ended, this, [this] { m_playing = false; });

    buildControls();
    m_player->setLoop([this] { return m_loop->isChecked(); });

    // These settings can be restored only after buildControls has created the boxes and the field.
    // The pause field defaults to 250 ms.
    m_loop->setChecked(windowSettings->read(SettingsKeys::MoviePlayInLoop, true));
    m_reverse->setChecked(windowSettings->read(SettingsKeys::MoviePlayReverse, false));
    m_pause->setText(windowSettings->read(SettingsKeys::MoviePause, "250"));

    // Without a user data folder, m_projectsDataFolder stays empty, and the recent list is neither
    // loaded here nor saved later.
    const QString userData = UserFolders::userDataDir();
    if (!userData.isEmpty()) {
        m_projectsDataFolder = userData + QStringLiteral("ProjectsData") + QDir::separator();
        QDir().mkpath(m_projectsDataFolder);
        m_recent.load(userData + QStringLiteral("recent_projects.txt"));
    }
    rebuildRecentMenu();
}

MovieMakerWindow::~MovieMakerWindow()
{
    windowSettings->windowDestroyed();
}

void MovieMakerWindow::buildControls()
{
    // Makes a push button parented to the window, with a tooltip only when hint is not null.
    const auto button = [this](const char *name, const char *caption, const char *hint) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        if (hint)
            b->setToolTip(QString::fromUtf8(hint));
        // Enter in the pause field must not press a button.
        b->setAutoDefault(false);
        return b;
    };

    auto *topPanel = new QFrame(this);
    topPanel->setObjectName(QStringLiteral("Panel1"));
    auto *top = new QHBoxLayout(topPanel);
    top->setContentsMargins(4, 4, 4, 4);
    m_open = new QToolButton(topPanel);
    m_open->setObjectName(QStringLiteral("btnOpen"));
    m_open->setText(QStringLiteral("Open"));
    m_open->setToolTip(QStringLiteral(" Open movie project "));
    m_recentMenu = new QMenu(m_open);
    m_recentMenu->setObjectName(QStringLiteral("RecentProjectsMenu"));
    m_open->setMenu(m_recentMenu);
    m_open->setPopupMode(QToolButton::MenuButtonPopup);
    m_save = button("btnSave", "Save", " Save movie project ");
    m_play = button("btnPlay", "PLAY", nullptr);
    m_stop = button("btnStop", "STOP", nullptr);
    // STOP starts disabled. setPlaybackControls enables it while playing and disables it again
    // afterwards.
    m_stop->setEnabled(false);
    m_loop = new QCheckBox(QStringLiteral("Loop"), topPanel);
    m_loop->setObjectName(QStringLiteral("cbxLoop"));
    m_reverse = new QCheckBox(QStringLiteral("Reverse play"), topPanel);
    m_reverse->setObjectName(QStringLiteral("cbxReversePlay"));
    m_cSource = button("btnMovieCSource", "C source", " Save the movie as C source ");
    m_importGif = button("btnImportGif", "Import GIF", " Import an animated GIF as frames ");
    m_exportGif = button("btnExportGif", "Export GIF", " Save the timeline as an animated GIF ");
    top->addWidget(m_open);
    top->addWidget(m_save);
    top->addSpacing(12);
    top->addWidget(m_play);
    top->addWidget(m_stop);
    top->addWidget(m_loop);
    top->addWidget(m_reverse);
    top->addStretch(1);
    top->addWidget(m_importGif);
    top->addWidget(m_exportGif);
    top->addWidget(m_cSource);

    m_actionInfo = new QLabel(this);
    m_actionInfo->setObjectName(QStringLiteral("lbActionInfo"));
    m_actionInfo->setStyleSheet(QStringLiteral("color: red;"));
    m_actionInfo->hide();
    m_actionInfoTimer = new QTimer(this);
    m_actionInfoTimer->setObjectName(QStringLiteral("Timer1"));
    // The red action message is visible for 2.5 s. updatePicture shows it and starts the timer;
    // the first timeout hides it and stops the timer, so the timer fires only once.
    m_actionInfoTimer->setInterval(2500);
    connect(m_actionInfoTimer, &QTimer::timeout, this, [this] {
        m_actionInfoTimer->stop();
        m_actionInfo->hide();
    });

    m_timeline = new MovieTimeline(this);
    // Choosing a row opens its picture in the editor. updatePicture relies on this when it selects
    // rows itself.
    connect(m_timeline, &MovieTimeline::rowChosen, this, [this](const QString &path) {
        if (m_host)
            m_host->openPictureFile(path);
    });
    connect(m_timeline, &MovieTimeline::rowsEdited, this, [this] { m_projectChanged = true; });
    // Filters on the timeline viewport and on both panels let the pointer entering them activate
    // the window (see eventFilter).
    m_timeline->viewport()->installEventFilter(this);

    auto *bottomPanel = new QFrame(this);
    bottomPanel->setObjectName(QStringLiteral("Panel2"));
    auto *bottom = new QHBoxLayout(bottomPanel);
    bottom->setContentsMargins(4, 4, 4, 4);
    m_add = button("btnAddPicture", "Add", " Add picture to timeline ");
    m_delete = button("btnDeletePicture", "Delete", " Delete picture from timeline ");
    m_update = button("btnUpdatePicture", "Update", nullptr);
    m_pause = new QLineEdit(bottomPanel);
    m_pause->setObjectName(QStringLiteral("edTime"));
    // The validator admits digits only, and an empty field also passes. typedPause handles empty
    // or out-of-range text.
    m_pause->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_pause));
    m_pause->setMaximumWidth(70);
    m_pause->setAlignment(Qt::AlignRight);
    auto *pauseLabel = new QLabel(QStringLiteral("Pause:"), bottomPanel);
    pauseLabel->setBuddy(m_pause);
    m_change = button("btnChangeTime", "Change", " Change time between pictures ");
    QPushButton *close = button("AdvGlowButton3", "Close", nullptr);
    bottom->addWidget(m_add);
    bottom->addWidget(m_delete);
    bottom->addWidget(m_update);
    bottom->addSpacing(12);
    bottom->addWidget(pauseLabel);
    bottom->addWidget(m_pause);
    bottom->addWidget(new QLabel(QStringLiteral("ms"), bottomPanel));
    bottom->addWidget(m_change);
    bottom->addStretch(1);
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(topPanel);
    layout->addWidget(m_actionInfo);
    layout->addWidget(m_timeline, 1);
    layout->addWidget(bottomPanel);
    topPanel->installEventFilter(this);
    bottomPanel->installEventFilter(this);

    connect(m_open, &QToolButton::clicked, this, &MovieMakerWindow::openProject);
    connect(m_save, &QPushButton::clicked, this, &MovieMakerWindow::saveProject);
    connect(m_play, &QPushButton::clicked, this, &MovieMakerWindow::play);
    connect(m_stop, &QPushButton::clicked, this, &MovieMakerWindow::stop);
    connect(m_add, &QPushButton::clicked, this, &MovieMakerWindow::addPicture);
    connect(m_delete, &QPushButton::clicked, this, &MovieMakerWindow::deleteSelected);
    connect(m_update, &QPushButton::clicked, this, &MovieMakerWindow::updatePicture);
    connect(m_change, &QPushButton::clicked, this, &MovieMakerWindow::changePause);
    connect(m_cSource, &QPushButton::clicked, this, &MovieMakerWindow::writeCSource);
    connect(m_importGif, &QPushButton::clicked, this, &MovieMakerWindow::importGif);
    connect(m_exportGif, &QPushButton::clicked, this, &MovieMakerWindow::exportGif);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

// ---------------------------------------------------------------------------------------------
// The timeline

QList<MovieRow> MovieMakerWindow::rows() const
{
    return m_timeline->rows();
}

void MovieMakerWindow::moveRow(int from, int to)
{
    m_timeline->moveRow(from, to);
}

// The returned pause comes from MovieProject::pauseFromText applied to the text as typed.
// Separately, when the text is not a whole number within MinPauseMs..MaxPauseMs, the field is
// reset to show MinPauseMs.
int MovieMakerWindow::typedPause()
{
    const QString typed = m_pause->text();
    bool isNumber = false;
    const int value = typed.trimmed().toInt(&isNumber);
    if (!isNumber || value < MovieProject::MinPauseMs || value > MovieProject::MaxPauseMs)
        m_pause->setText(QString::number(MovieProject::MinPauseMs));
    return MovieProject::pauseFromText(typed);
}

// Asks the host to open a picture. Nothing is added if the dialog is refused or the picture's size
// is not accepted by MovieProject.
void MovieMakerWindow::addPicture()
{
    if (m_playing || !m_host || !m_host->openPictureDialog())
        return;
    const QImage picture = m_host->picture();
    const QString path = m_host->currentFileName();
    if (!MovieProject::acceptsPictureSize(picture.width(), picture.height())) {
        UiTools::showError(path + QStringLiteral("\r\n\r\nResolution to high: ") +
                               QString::number(picture.width()) + QLatin1Char('x') +
                               QString::number(picture.height()),
                           UiTools::TitleError, this);
        return;
    }
    // The row stores the full path, the bare file name, the resolution as "WxH" and the display
    // frame built at the current offset. play sends this stored frame rather than rebuilding it
    // from the file.
    MovieRow row;
    row.pauseMs = typedPause();
    row.fileName = QFileInfo(path).fileName();
    row.resolution =
        QString::number(picture.width()) + QLatin1Char('x') + QString::number(picture.height());
    row.picturePath = path;
    row.frame = m_host->displayFrame(picture, m_host->displayOffset());
    m_timeline->appendRow(row);
    m_projectChanged = true;
}

// Removes every selected row, and warns when there is no selection. If the timeline ends up empty,
// the empty logo is sent to the display.
void MovieMakerWindow::deleteSelected()
{
    if (m_playing)
        return;
    const QList<QTreeWidgetItem *> selected = m_timeline->selectedRows();
    if (selected.isEmpty()) {
        UiTools::showWarning(QStringLiteral("Please select picture from timeline"),
                             UiTools::TitleWarning, this);
        return;
    }
    m_timeline->removeRows(selected);
    if (m_timeline->topLevelItemCount() == 0)
        sendLogo(EmptyLogoAsset);
    m_projectChanged = true;
}

void MovieMakerWindow::changePause()
{
    if (m_playing)
        return;
    const QList<QTreeWidgetItem *> selected = m_timeline->selectedRows();
    // Writes the typed pause into the pause column of each selected row, walking the selection
    // from its end, then clears the selection.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        (*it)->setText(MovieTimeline::PauseColumn, QString::number(typedPause()));
    m_timeline->clearSelection();
    m_projectChanged = true;
}

// Saves the editor's picture into a selected row's file and refreshes that row's resolution and
// display frame. With no selection, the rows naming the editor's current file are selected first.
// Walking the selection from its end, rows whose file does not exist are skipped. The first
// remaining row must name the editor's file; otherwise an error is shown and nothing is saved.
// Only that one row is updated.
void MovieMakerWindow::updatePicture()
{
    if (m_playing || !m_host)
        return;
    UiTools::BusyCursor busy;
    if (m_timeline->selectedRows().isEmpty()) {
        // Select the rows of the picture being edited without losing its edits: selecting
        // opens the row's file, so the edited picture is put back afterwards.
        for (int i = m_timeline->topLevelItemCount() - 1; i >= 0; --i) {
            QTreeWidgetItem *item = m_timeline->topLevelItem(i);
            if (item->text(MovieTimeline::PathColumn) != m_host->currentFileName())
                continue;
            const QImage edited = m_host->picture();
            item->setSelected(true);
            m_host->setPicture(edited);
        }
    }
    const QList<QTreeWidgetItem *> selected = m_timeline->selectedRows();
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        QTreeWidgetItem *item = *it;
        const QString path = item->text(MovieTimeline::PathColumn);
        if (!QFileInfo::exists(path))
            continue;
        if (path != m_host->currentFileName()) {
            UiTools::showError(
                QStringLiteral("There is a different file in the editor\r\n than the preview of "
                               "the selected frame of the video.\r\n\r\nClick again on the movie "
                               "frame in the timeline."),
                UiTools::TitleError, this);
            return;
        }
        const QImage picture = m_host->picture();
        item->setText(MovieTimeline::ResolutionColumn, QString::number(picture.width()) +
                                                           QLatin1Char('x') +
                                                           QString::number(picture.height()));
        // The frame is rebuilt at the host's current offset, just as addPicture builds it.
        item->setData(MovieTimeline::FrameColumn, MovieTimeline::ValueRole,
                      m_host->displayFrame(picture, m_host->displayOffset()));
        // The file is written as well, so the row's picture file and its stored frame match.
        m_host->savePictureFile(path);
        m_actionInfo->setText(QLatin1Char('"') + item->text(MovieTimeline::FileNameColumn) +
                              QStringLiteral("\" updated!"));
        break;
    }
    m_actionInfo->show();
    m_actionInfoTimer->start();
    m_projectChanged = true;
}

// ---------------------------------------------------------------------------------------------
// Playback

void MovieMakerWindow::sendLogo(const QString &assetName)
{
    if (!m_host)
        return;
    const QString folder = AssetStore::assetFolder();
    const QImage logo(folder + assetName);
    if (folder.isEmpty() || logo.isNull())
        return;
    m_host->sendFrame(m_host->displayFrame(logo, QPoint(0, 0)));
}

void MovieMakerWindow::play()
{
    // The empty-timeline check comes before the m_playing check, so a click on an empty timeline
    // always reports the error.
    const QList<MovieRow> timeline = rows();
    if (timeline.isEmpty()) {
        UiTools::showError(QStringLiteral("There are no pictures on Timeline!"),
                           UiTools::TitleError, this);
        return;
    }
    if (m_playing)
        return;
    QList<bool> enabled;
    for (const MovieRow &row : timeline)
        enabled << row.enabled;
    QList<MoviePlayer::Entry> entries;
    m_playPauses.clear();
    // PlayList::build turns the enabled flags and the Reverse box into a list of row indices in
    // play order. Each entry carries the trimmed picture path, the stored frame and the pause.
    // m_playPauses keeps the kept pauses in the same order for onFrameDue.
    for (int index : PlayList::build(enabled, m_reverse->isChecked())) {
        const MovieRow &row = timeline.at(index);
        entries.append({row.picturePath.trimmed(), row.frame, row.pauseMs});
        m_playPauses << MoviePlayer::keptPause(row.pauseMs);
    }
    if (entries.isEmpty()) {
        UiTools::showError(QStringLiteral("There aren't any pictures enabled on Timeline"),
                           UiTools::TitleError, this);
        return;
    }
    m_playing = true;
    setPlaybackControls(true);
    // m_firstDelayMs holds the pause of the frame last shown, as recorded by onFrameDue, and is
    // passed to start together with the entries.
    m_player->start(entries, m_firstDelayMs);
}

void MovieMakerWindow::onFrameDue(const QString &path, const QByteArray &frame)
{
    // The player has moved on; the entry shown now is the one before its next.
    const int count = int(m_playPauses.size());
    // For example, with 4 entries and nextIndex 0, shown = (0 + 3) % 4 = 3, the last entry, which
    // is the wrap-around of a loop. With no pauses, qMax makes the divisor 1 and value() falls
    // back to the previous m_firstDelayMs.
    const int shown = (m_player->nextIndex() + count - 1) % qMax(1, count);
    // Records the pause of the entry shown now, so that it is remembered even when no host is
    // present.
    m_firstDelayMs = m_playPauses.value(shown, m_firstDelayMs);
    if (!m_host)
        return;
    // An empty frame is not sent, but the editor still shows the picture at path.
    if (!frame.isEmpty())
        m_host->sendFrame(frame);
    m_host->showPlaybackPicture(path);
}

void MovieMakerWindow::stop()
{
    m_player->stop();
    m_playing = false;
    setPlaybackControls(false);
}

void MovieMakerWindow::setPlaybackControls(bool playing)
{
    // While playing, every listed control is disabled. STOP, the Loop and Reverse boxes, the pause
    // field and Close stay usable. STOP always takes the opposite state.
    for (QWidget *control :
         {static_cast<QWidget *>(m_open), static_cast<QWidget *>(m_save),
          static_cast<QWidget *>(m_play), static_cast<QWidget *>(m_add),
          static_cast<QWidget *>(m_delete), static_cast<QWidget *>(m_update),
          static_cast<QWidget *>(m_change), static_cast<QWidget *>(m_cSource),
          static_cast<QWidget *>(m_importGif), static_cast<QWidget *>(m_exportGif),
          static_cast<QWidget *>(m_timeline)})
        control->setEnabled(!playing);
    m_stop->setEnabled(playing);
}

// ---------------------------------------------------------------------------------------------
// Projects

void MovieMakerWindow::saveProject()
{
    if (m_playing)
        return;
    FileDialogRequest request;
    request.caption = QStringLiteral("Save Movie Maker project file");
    request.folder = windowSettings->read(SettingsKeys::ProjectSaveFolder, QDir::homePath());
    request.fileName = QFileInfo(m_projectFile).completeBaseName();
    request.filters = {projectFilter()};
    const FileDialogAnswer answer = DialogProvider::current().saveFile(this, request);
    if (!answer.accepted())
        return;
    QString path = answer.path;
    // Appends .mproj when the chosen name lacks that suffix in any letter case.
    if (QFileInfo(path).suffix().compare(QLatin1String("mproj"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".mproj");

    MovieProject::SaveResult result;
    {
        UiTools::BusyCursor busy;
        result = MovieProject::save(path, rows());
    }
    if (!result.ok()) {
        UiTools::showError(result.error, UiTools::TitleError, this);
        return;
    }
    // The project file, the window title and the saved folder change only after a successful save,
    // and the project counts as unchanged from then on.
    m_projectFile = path;
    m_projectChanged = false;
    windowSettings->save(SettingsKeys::ProjectSaveFolder, UserFolders::folderOf(path));
    setWindowTitle(QStringLiteral("Movie Maker  [ ") + QFileInfo(path).fileName() +
                   QStringLiteral(" ]"));
    // Rows whose picture is missing do not fail the save; they are listed afterwards in a warning.
    if (!result.rowsWithoutPicture.isEmpty())
        UiTools::showWarning(MovieProject::rowsWithoutPictureSentence(result.rowsWithoutPicture),
                             UiTools::TitleWarning, this);
}

void MovieMakerWindow::openProject()
{
    if (m_playing)
        return;
    FileDialogRequest request;
    request.caption = QStringLiteral("Open Movie Maker project file");
    request.folder = windowSettings->read(SettingsKeys::ProjectOpenFolder, QDir::homePath());
    request.fileName = QFileInfo(m_projectFile).completeBaseName();
    request.filters = {projectFilter()};
    const FileDialogAnswer answer = DialogProvider::current().openFile(this, request);
    if (!answer.accepted())
        return;
    openChosenProject(answer.path);
}

void MovieMakerWindow::openProjectFile(const QString &path)
{
    // Playback is stopped first, whether or not the path can be opened.
    stop();
    if (!QFileInfo(path).isFile()) {
        // Not a file the dialog could have given: said as a file that cannot be read, and
        // nothing is listed or changed.
        readProject(path);
        return;
    }
    openChosenProject(path);
}

// The changed flag, the recent entry, the project file and the title are set before reading, so
// they change even when reading fails. The first row is selected only if something was read.
void MovieMakerWindow::openChosenProject(const QString &path)
{
    m_projectChanged = false;
    addRecentProject(path);
    m_projectFile = path;
    setWindowTitle(QStringLiteral("Movie Maker  [ ") + QFileInfo(path).fileName() +
                   QStringLiteral(" ]"));
    windowSettings->save(SettingsKeys::ProjectOpenFolder, UserFolders::folderOf(path));
    if (readProject(path))
        m_timeline->selectFirstRow();
}

// Unlike openChosenProject, this moves the existing entry to the top of the recent list instead of
// adding it, uses a "Movie Maker - " title and leaves the open folder unsaved. A missing file is
// reported before the m_playing check.
void MovieMakerWindow::openRecentProject(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        UiTools::showError(QStringLiteral("File not exists !"), QStringLiteral("ERROR"), this);
        return;
    }
    if (m_playing)
        return;
    m_projectFile = path;
    setWindowTitle(QStringLiteral("Movie Maker - ") + QFileInfo(path).fileName());
    m_projectChanged = false;
    const bool read = readProject(path);
    if (m_recent.moveToTop(path) && !m_projectsDataFolder.isEmpty())
        m_recent.save(UserFolders::userDataDir() + QStringLiteral("recent_projects.txt"));
    rebuildRecentMenu();
    if (read)
        m_timeline->selectFirstRow();
}

bool MovieMakerWindow::readProject(const QString &path)
{
    MovieProject::ReadResult result;
    {
        UiTools::BusyCursor busy;
        result = MovieProject::open(path, m_projectsDataFolder);
    }
    // A file that could not be read at all leaves the timeline as it was; one that ended early
    // or is damaged keeps the rows read before the fault.
    const bool nothingRead = !result.ok() && result.errorOffset < 0 && result.rows.isEmpty();
    if (!nothingRead)
        m_timeline->setRows(result.rows);
    if (!result.ok())
        UiTools::showError(result.error, UiTools::TitleError, this);
    return !nothingRead;
}

void MovieMakerWindow::addRecentProject(const QString &path)
{
    // The list file is written only when add reports a change and a user data folder exists.
    if (m_recent.add(path) && !m_projectsDataFolder.isEmpty())
        m_recent.save(UserFolders::userDataDir() + QStringLiteral("recent_projects.txt"));
    rebuildRecentMenu();
}

void MovieMakerWindow::rebuildRecentMenu()
{
    m_recentMenu->clear();
    for (const QString &entry : m_recent.entries()) {
        // The path travels in the item's data; "&" is doubled so the menu shows it.
        QString caption = entry;
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *action = m_recentMenu->addAction(m_projectIcon, caption);
        action->setData(entry);
        // Each lambda holds its own copy of entry, so every action opens the path it was built
        // for.
        connect(action, &QAction::triggered, this, [this, entry] { openRecentProject(entry); });
    }
}

void MovieMakerWindow::writeCSource()
{
    if (m_playing)
        return;
    QList<MovieCSource::Frame> frames;
    const QPoint offset = m_host ? m_host->displayOffset() : QPoint();
    for (const MovieRow &row : rows()) {
        // Disabled rows and frames shorter than 6 bytes are left out. Each kept frame gets the
        // host's current offset through MoviePlayer::withOffset, and its pause goes through the
        // same keptPause that play uses.
        if (row.enabled && row.frame.size() >= 6)
            frames.append(MovieCSource::Frame{MoviePlayer::withOffset(row.frame, offset),
                                              MoviePlayer::keptPause(row.pauseMs)});
    }
    if (frames.isEmpty()) {
        UiTools::showError(QStringLiteral("There aren't any pictures enabled on Timeline"),
                           UiTools::TitleError, this);
        return;
    }
    const QString name = m_projectFile.isEmpty() ? QStringLiteral("movie")
                                                 : QFileInfo(m_projectFile).completeBaseName();
    FileDialogRequest request;
    request.caption = QStringLiteral("Save movie as C source");
    request.folder = windowSettings->read(SettingsKeys::SaveCSourceFolder, QDir::homePath());
    request.fileName = name;
    request.filters = {QStringLiteral("(C header file *.h) (*.h)")};
    const FileDialogAnswer answer = DialogProvider::current().saveFile(this, request);
    if (!answer.accepted())
        return;
    QString path = answer.path;
    // Only a name with no suffix at all gets .h; any other suffix is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".h");
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file unchanged. errorString then describes the step that failed.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(MovieCSource::generate(frames, name)) < 0 ||
        !file.commit()) {
        UiTools::showError(file.errorString(), UiTools::TitleError, this);
        return;
    }
    windowSettings->save(SettingsKeys::SaveCSourceFolder, UserFolders::folderOf(path));
}

// ---------------------------------------------------------------------------------------------
// Closing, keys and the pointer

bool MovieMakerWindow::mayClose()
{
    // Closing is allowed without asking when nothing changed; otherwise only a Yes answer allows
    // it.
    return !m_projectChanged ||
           UiTools::askQuestion(
               QStringLiteral("Movie Maker Project was changed, quit without save?   "),
               UiTools::TitleQuestion, this) == QMessageBox::Yes;
}

void MovieMakerWindow::finishClose()
{
    windowSettings->save(SettingsKeys::MoviePlayInLoop, m_loop->isChecked());
    windowSettings->save(SettingsKeys::MoviePlayReverse, m_reverse->isChecked());
    windowSettings->save(SettingsKeys::MoviePause, m_pause->text());
    if (m_host)
        m_host->refreshView();
}

void MovieMakerWindow::closeEvent(QCloseEvent *event)
{
    // Playback stops before the question is asked, so it stays stopped even when closing is
    // refused.
    stop();
    if (!mayClose()) {
        event->ignore();
        return;
    }
    finishClose();
    event->accept();
}

void MovieMakerWindow::reject()
{
    // Escape closes as the Close button does, with the question about an unsaved project.
    close();
}

void MovieMakerWindow::hideEvent(QHideEvent *event)
{
    // Hiding the window stops playback as well, even without a close.
    stop();
    QDialog::hideEvent(event);
}

void MovieMakerWindow::keyPressEvent(QKeyEvent *event)
{
    // KeypadModifier is masked out, so Ctrl+A is still recognised when the event also carries that
    // flag.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_A && mods == Qt::ControlModifier) {
        m_timeline->selectAll();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool MovieMakerWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter) {
        // The window takes the keyboard as soon as the pointer comes over it, so its keys work.
        activateWindow();
    }
    // The event is never consumed here; after the Enter check it is passed on to QDialog's own
    // filter.
    return QDialog::eventFilter(watched, event);
}
