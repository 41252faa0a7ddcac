// The Movie Maker's animated GIF buttons: the dialogs and the timeline; GifAnimation does the
// reading and writing.
#include "app/DialogProvider.h"
#include "app/SettingsKeys.h"
#include "app/UiTools.h"
#include "app/UserFolders.h"
#include "app/WindowSettings.h"
#include "movie/GifAnimation.h"
#include "movie/MovieMakerWindow.h"
#include "movie/MovieTimeline.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

QString gifFilter()
{
    return QStringLiteral("(Animated GIF *.gif) (*.gif)");
}

} // namespace

// Lets the user pick a GIF, turns its frames into picture files and timeline rows, and appends
// them. It does nothing during playback or without an editor host. The chosen folder is remembered
// before the import runs, so it is kept even if the import then fails.
void MovieMakerWindow::importGif()
{
    if (m_playing || !m_host)
        return;
    FileDialogRequest request;
    request.caption = QStringLiteral("Import an animated GIF");
    request.folder = windowSettings->read(SettingsKeys::MovieGifFolder, QDir::homePath());
    request.filters = {gifFilter()};
    const FileDialogAnswer answer = DialogProvider::current().openFile(this, request);
    if (!answer.accepted())
        return;
    windowSettings->save(SettingsKeys::MovieGifFolder, UserFolders::folderOf(answer.path));
    GifAnimation::ImportResult imported;
    {
        UiTools::BusyCursor busy;
        // Frames as Add makes them: the editor's colour mode at its current offset.
        const QPoint offset = m_host->displayOffset();
        imported = GifAnimation::importRows(answer.path, m_projectsDataFolder,
                                            [this, offset](const QImage &picture) {
                                                return m_host->displayFrame(picture, offset);
                                            });
    }
    if (!imported.ok()) {
        UiTools::showError(imported.error, UiTools::TitleError, this);
        return;
    }
    // Keeps the first appended item, so the timeline can move to the start of the imported frames
    // and select it.
    QTreeWidgetItem *firstNew = nullptr;
    for (const MovieRow &row : imported.rows) {
        QTreeWidgetItem *item = m_timeline->appendRow(row);
        firstNew = firstNew ? firstNew : item;
    }
    m_projectChanged = true;
    m_timeline->setCurrentItem(firstNew);
    firstNew->setSelected(true);
}

// Writes the enabled timeline rows as an animated GIF. The check for enabled rows runs before the
// dialog, so the user is never asked for a file name when there is nothing to write.
void MovieMakerWindow::exportGif()
{
    if (m_playing)
        return;
    const QList<MovieRow> timeline = rows();
    if (std::none_of(timeline.begin(), timeline.end(),
                     [](const MovieRow &r) { return r.enabled; })) {
        UiTools::showError(QStringLiteral("There aren't any pictures enabled on Timeline"),
                           UiTools::TitleError, this);
        return;
    }
    FileDialogRequest request;
    request.caption = QStringLiteral("Save the timeline as an animated GIF");
    request.folder = windowSettings->read(SettingsKeys::MovieGifFolder, QDir::homePath());
    // Suggests the project's base name, or movie for an unsaved project, followed by .gif.
    request.fileName = (m_projectFile.isEmpty() ? QStringLiteral("movie")
                                                : QFileInfo(m_projectFile).completeBaseName()) +
                       QStringLiteral(".gif");
    request.filters = {gifFilter()};
    const FileDialogAnswer answer = DialogProvider::current().saveFile(this, request);
    if (!answer.accepted())
        return;
    QString path = answer.path;
    // A name typed without a gif suffix gets .gif appended. A suffix in any letter case, such as
    // .GIF, is kept as typed.
    if (QFileInfo(path).suffix().compare(QLatin1String("gif"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".gif");
    QString error;
    {
        UiTools::BusyCursor busy;
        // The same Loop box that drives playback decides whether the written GIF repeats.
        error = GifAnimation::writeRows(path, timeline, m_loop->isChecked());
    }
    if (!error.isEmpty()) {
        UiTools::showError(error, UiTools::TitleError, this);
        return;
    }
    // The folder is remembered only after a successful write, whereas importGif saves it as soon
    // as a file is chosen.
    windowSettings->save(SettingsKeys::MovieGifFolder, UserFolders::folderOf(path));
}
