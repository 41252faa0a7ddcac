#pragma once

#include "picture/PictureFile.h"
#include "picture/RecentList.h"

#include <QImage>
#include <QObject>
#include <QString>

class PictureDocument;
class QMenu;
class QWidget;

// What opening and saving ask of the editor around them.
class PictureFilesHost
{
public:
    virtual ~PictureFilesHost() = default;
    virtual void stopPlayback() = 0;
    virtual bool playing() const = 0;
    // While a movie plays, opened pictures also reach the view ("Play on SCALED IMAGE").
    virtual bool showWhilePlaying() const = 0;
    virtual PictureFile::LoadOptions loadOptions() const = 0;
    virtual PictureFile::SaveOptions saveOptions() const = 0;
    // The magnified picture with its grid, as "Save SCALED IMAGE" writes it.
    virtual QImage scaledPicture() const = 0;
    // A picture was read: the transparent colour follows it in "Auto" mode.
    virtual void pictureLoaded(const QImage &picture) = 0;
    // The view, caption and display show the document again.
    virtual void refreshView() = 0;
    // A short message in status panel 1, for a while.
    virtual void showStatusMessage(const QString &text) = 0;
    // The open dialog is about to show: the pen, with the hand cursor over the view.
    virtual void beginOpen() = 0;
    // No tool until the open is done; the pen now, or after a moment (the dialog's click must
    // not draw).
    virtual void suspendTool() = 0;
    virtual void restoreTool(bool afterAMoment) = 0;
};

// Opening pictures (through the dialog, by name, again with F5, from the recent list under the
// open button) and saving them (1:1, by name, and the scaled view with its grid), with the
// folders the dialogs remember and the recent list's file.
class PictureFileCommands : public QObject
{
    Q_OBJECT
public:
    PictureFileCommands(PictureDocument &document, PictureFilesHost &host, QWidget *dialogParent);

    // The recent list file lives in userDataDir (empty: the list is kept for the run only).
    void loadRecentList(const QString &userDataDir);
    QMenu *recentMenu() const { return m_recentMenu; }
    const RecentList &recentFiles() const { return m_recent; }

    void open();
    void openByName(const QString &name);
    // Opens name as the open dialog's answer would (a file named on the command line).
    void openFile(const QString &name);
    void reload();
    // False when nothing was written (cancelled or failed).
    bool saveSource();
    void saveByName(const QString &name);
    void saveScaled();
    void openRecent(const QString &name);
    // Before the editor closes: asks about unsaved picture changes (save, discard, cancel) and
    // saves when asked. False keeps the editor open (Cancel, or the save did not happen).
    bool keepChangesBeforeClose();

private:
    // The steps after the open dialog, for the file it gave.
    void openChosen(const QString &name);
    // False when nothing was read into the document; *warning gets what the user should know
    // about a picture that was read (empty when nothing).
    bool load(const QString &name, QString *warning);
    bool write(const QString &name, PictureFile::Format format, const QImage *picture);
    QString askSaveName(const QString &title, int *filterIndex);
    void addRecent(const QString &name);
    void rebuildRecentMenu();
    QString recentListFile() const;

    PictureDocument &m_document;
    PictureFilesHost &m_host;
    QWidget *m_dialogParent;
    QMenu *m_recentMenu = nullptr;
    RecentList m_recent;
    QString m_userDataDir;
    // The save dialog's file type chosen last (1 PNG, 2 BMP, 3 JPG).
    int m_saveFilterIndex = 1;
};
