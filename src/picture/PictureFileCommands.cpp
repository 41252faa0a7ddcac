/*
 * Menu commands that open, reload and save the editor's picture and keep its recent-files list.
 * Opening runs through openChosen (dialog, dropped or named file) or openByName (reload, recent
 * item); both call load, which asks the document to read the file and hands the result to the
 * host. Saving runs through askSaveName and write, which either saves the document or writes a
 * separate picture such as the scaled one. The recent list lives in m_recent, goes to disk only
 * once loadRecentList has given a data folder, and the menu is rebuilt after every change to it.
 */
#include "picture/PictureFileCommands.h"

#include "app/DialogProvider.h"
#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"
#include "app/UiTools.h"
#include "app/UserFolders.h"
#include "picture/PictureDocument.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QWidget>

namespace {

// The open and save dialogs' file types, in their order (filter indexes count from 1).
const QStringList &openFilters()
{
    // Index 1 is the combined "All" filter; the single types follow as BMP, ICO, PNG, JPG.
    static const QStringList filters = {
        QStringLiteral("All(*.bmp,*.ico,*.png,*.jpg) (*.bmp *.ico *.png *.jpg)"),
        QStringLiteral("(BMP file *.bmp) (*.bmp)"), QStringLiteral("(ICO file *.ico) (*.ico)"),
        QStringLiteral("(PNG file *.png) (*.png)"), QStringLiteral("(JPG file *.jpg) (*.jpg)")};
    return filters;
}

// This order must match PictureFile::formatForFilterIndex (1 PNG, 2 BMP, 3 JPG); reordering it
// would save in a format other than the one chosen.
const QStringList &saveFilters()
{
    static const QStringList filters = {QStringLiteral("(PNG file *.png) (*.png)"),
                                        QStringLiteral("(BMP file *.bmp) (*.bmp)"),
                                        QStringLiteral("(JPG file *.jpg) (*.jpg)")};
    return filters;
}

// The clipboard is emptied only when it holds an image; text and other contents stay.
void clearClipboardPicture()
{
    if (const QMimeData *data = QGuiApplication::clipboard()->mimeData(); data && data->hasImage())
        QGuiApplication::clipboard()->clear();
}

} // namespace

// Both the menu and this object are children of dialogParent, which owns and deletes them.
PictureFileCommands::PictureFileCommands(PictureDocument &document, PictureFilesHost &host,
                                         QWidget *dialogParent)
    : QObject(dialogParent), m_document(document), m_host(host), m_dialogParent(dialogParent)
{
    m_recentMenu = new QMenu(dialogParent);
    m_recentMenu->setObjectName(QStringLiteral("RecentPopupMenu"));
}

// No separator is inserted, so m_userDataDir must already end with one.
QString PictureFileCommands::recentListFile() const
{
    return m_userDataDir + QStringLiteral("recent_picture_files.txt");
}

// With an empty folder the list starts empty and is never read or written.
void PictureFileCommands::loadRecentList(const QString &userDataDir)
{
    m_userDataDir = userDataDir;
    m_recent = RecentList();
    if (!m_userDataDir.isEmpty())
        m_recent.load(recentListFile());
    rebuildRecentMenu();
}

// Returns false only after showing the error for a refused or failed file; warning must point
// somewhere and is set only on success. An unknown extension returns true without handing a
// picture to the host.
bool PictureFileCommands::load(const QString &name, QString *warning)
{
    PictureFile::LoadResult result;
    {
        // The busy cursor ends with this scope, before any error dialog is shown.
        UiTools::BusyCursor busy;
        result = m_document.load(name, m_host.loadOptions());
    }
    switch (result.status) {
    case PictureFile::LoadStatus::UnknownExtension:
        return true; // nothing to read; the steps after loading still run
    case PictureFile::LoadStatus::TooLarge:
    case PictureFile::LoadStatus::Failed:
        UiTools::showError(result.message, UiTools::TitleError, m_dialogParent);
        return false;
    case PictureFile::LoadStatus::Ok:
        break;
    }
    m_host.pictureLoaded(result.picture);
    *warning = result.warning;
    return true;
}

void PictureFileCommands::open()
{
    m_host.stopPlayback();
    m_host.beginOpen();
    clearClipboardPicture();

    SettingsStore store;
    FileDialogRequest request;
    request.caption = QStringLiteral("Open SOURCE IMAGE");
    // The last folder opened from, or the home folder when none was stored.
    request.folder = store.readText(SettingsKeys::OpenFolder, QDir::homePath());
    request.fileName = QFileInfo(m_document.fileName()).fileName();
    request.filters = openFilters();
    const FileDialogAnswer answer = DialogProvider::current().openFile(m_dialogParent, request);
    if (answer.accepted())
        openChosen(answer.path);
}

void PictureFileCommands::openFile(const QString &name)
{
    m_host.stopPlayback();
    m_host.beginOpen();
    // Not a file the open dialog could have given: said, and nothing is listed or changed.
    const QString problem = PictureFile::openProblem(name);
    if (!problem.isEmpty()) {
        UiTools::showError(problem, UiTools::TitleError, m_dialogParent);
        m_host.restoreTool(false);
        return;
    }
    clearClipboardPicture();
    openChosen(name);
}

// The name goes into the recent list and its folder is stored before loading, so a file that fails
// to load is still listed. History is cleared even then.
void PictureFileCommands::openChosen(const QString &name)
{
    SettingsStore store;
    m_host.suspendTool();
    addRecent(name);
    m_document.resetHistory();
    store.saveText(SettingsKeys::OpenFolder, UserFolders::folderOf(name));
    QString warning;
    if (!load(name, &warning))
        return;
    m_document.setFileName(name);
    m_host.refreshView();
    // After the refresh, whose note about the display would cover it.
    if (!warning.isEmpty())
        m_host.showStatusMessage(warning);
    // Any widget still holding the mouse grab is released before the tool is restored.
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    m_host.restoreTool(true);
}

// Unlike openChosen, this neither adds to the recent list nor stores the folder. During playback
// the file name and view change only when the host shows frames while playing, and the tool is
// left suspended.
void PictureFileCommands::openByName(const QString &name)
{
    m_host.suspendTool();
    m_document.resetHistory();
    QString warning;
    if (!load(name, &warning))
        return;
    const bool playing = m_host.playing();
    if (!playing || m_host.showWhilePlaying()) {
        m_document.setFileName(name);
        m_host.refreshView();
    }
    if (!warning.isEmpty())
        m_host.showStatusMessage(warning);
    if (!playing)
        m_host.restoreTool(false);
}

// Nothing happens for a new picture or a file that has since disappeared.
void PictureFileCommands::reload()
{
    const QString name = m_document.fileName();
    if (!name.isEmpty() && QFileInfo::exists(name))
        openByName(name);
}

// Without picture the document saves itself, using its own JPEG settings; with one, that picture
// is written with the document's JPEG settings and the document's modified state is untouched.
bool PictureFileCommands::write(const QString &name, PictureFile::Format format,
                                const QImage *picture)
{
    PictureFile::SaveResult result;
    {
        UiTools::BusyCursor busy;
        PictureFile::SaveOptions options = m_host.saveOptions();
        if (picture) {
            options.jpeg = m_document.jpegSettings();
            result = PictureFile::save(name, format, *picture, options);
        } else {
            result = m_document.save(name, format, options);
        }
    }
    if (!result.ok)
        UiTools::showError(result.message, UiTools::TitleError, m_dialogParent);
    return result.ok;
}

QString PictureFileCommands::askSaveName(const QString &title, int *filterIndex)
{
    FileDialogRequest request;
    request.caption = title;
    request.folder = SettingsStore().readText(SettingsKeys::SavePictureFolder, QDir::homePath());
    // completeBaseName drops only the last extension: "a.b.png" is offered as "a.b".
    request.fileName = QFileInfo(m_document.fileName()).completeBaseName();
    request.filters = saveFilters();
    request.filterIndex = m_saveFilterIndex;
    const FileDialogAnswer answer = DialogProvider::current().saveFile(m_dialogParent, request);
    if (!answer.accepted())
        return QString();
    // The answer is clamped to 1..3 and remembered for the next dialog; a reported 0 becomes 1.
    m_saveFilterIndex = qBound(1, answer.filterIndex, int(saveFilters().size()));
    *filterIndex = m_saveFilterIndex;
    SettingsStore().saveText(SettingsKeys::SavePictureFolder, UserFolders::folderOf(answer.path));
    return answer.path;
}

// The file name is set to the chosen name and the history cleared before writing, then set again
// to the name with its extension: "pic" with filter 1 ends as "pic.png", even when writing fails.
bool PictureFileCommands::saveSource()
{
    m_host.stopPlayback();
    int filterIndex = 1;
    const QString chosen = askSaveName(QStringLiteral("Save SOURCE IMAGE"), &filterIndex);
    if (chosen.isEmpty())
        return false;
    m_document.setFileName(chosen);
    m_document.resetHistory();
    m_host.refreshView();
    const QString finalName = PictureFile::withExtensionForFilter(chosen, filterIndex);
    bool written = false;
    if (const auto format = PictureFile::formatForFilterIndex(filterIndex))
        written = write(finalName, *format, nullptr);
    m_document.setFileName(finalName);
    m_host.refreshView();
    return written;
}

// A name without a .png, .bmp or .jpg ending clears the history but writes nothing and keeps the
// file name.
void PictureFileCommands::saveByName(const QString &name)
{
    m_document.resetHistory();
    const auto format = PictureFile::formatForExtension(name);
    if (!format)
        return;
    write(name, *format, nullptr);
    m_document.setFileName(name);
    m_host.refreshView();
}

// The scaled copy is written; the document keeps its pixels and still counts as modified, though
// its file name becomes the saved one.
void PictureFileCommands::saveScaled()
{
    int filterIndex = 1;
    const QString chosen = askSaveName(QStringLiteral("Save SCALED IMAGE"), &filterIndex);
    if (chosen.isEmpty())
        return;
    const QString finalName = PictureFile::withExtensionForFilter(chosen, filterIndex);
    if (const auto format = PictureFile::formatForFilterIndex(filterIndex)) {
        const QImage scaled = m_host.scaledPicture();
        write(finalName, *format, &scaled);
    }
    m_document.setFileName(finalName);
    m_host.refreshView();
}

void PictureFileCommands::addRecent(const QString &name)
{
    // The file is rewritten only when add reports a change and a data folder is known.
    if (m_recent.add(name) && !m_userDataDir.isEmpty())
        m_recent.save(recentListFile());
    rebuildRecentMenu();
}

void PictureFileCommands::rebuildRecentMenu()
{
    m_recentMenu->clear();
    for (const QString &entry : m_recent.entries()) {
        // The path travels in the item's data; the caption only shows it ("&" doubled so the
        // menu does not take it for an accelerator).
        QString caption = entry;
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *item = m_recentMenu->addAction(caption);
        item->setData(entry);
        // entry is captured by value, so each item opens its own path after the list changes.
        connect(item, &QAction::triggered, this, [this, entry] { openRecent(entry); });
    }
}

void PictureFileCommands::openRecent(const QString &name)
{
    // A missing file leaves the recent list as it was.
    if (!QFileInfo::exists(name)) {
        UiTools::showError(QStringLiteral("File not exists !"), QStringLiteral("ERROR"),
                           m_dialogParent);
        return;
    }
    openByName(name);
    if (m_recent.moveToTop(name) && !m_userDataDir.isEmpty())
        m_recent.save(recentListFile());
    rebuildRecentMenu();
}

// True lets the close go on; Cancel or a dismissed box gives false. With Save, a file ending in
// .png, .bmp or .jpg is written in place, while any other name, such as an opened "x.ico" or a new
// picture, opens the save dialog, and the outcome of that save decides.
bool PictureFileCommands::keepChangesBeforeClose()
{
    if (!m_document.isModified())
        return true;
    const QMessageBox::StandardButton answer = DialogProvider::current().message(
        m_dialogParent, QMessageBox::Question, UiTools::TitleQuestion,
        QStringLiteral("The picture has changes that were not saved.\nSave them before closing?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Discard)
        return true;
    if (answer != QMessageBox::Save)
        return false;
    // A picture with a file of a format we write goes back there; any other is asked for.
    const QString name = m_document.fileName();
    const auto format = PictureFile::formatForExtension(name);
    if (name.isEmpty() || !format)
        return saveSource();
    return write(name, *format, nullptr);
}
