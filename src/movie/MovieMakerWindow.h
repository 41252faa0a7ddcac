#pragma once

#include "movie/MovieProject.h"
#include "picture/RecentList.h"

#include <QByteArray>
#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>

class MoviePlayer;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;
class MovieTimeline;
class WindowSettings;

// What the Movie Maker asks of the editor it works with: the picture being edited, the editor's
// open dialog and files, and the LED display's frames.
class MovieMakerHost
{
public:
    virtual ~MovieMakerHost() = default;
    // Runs the editor's picture open dialog, which loads the chosen file; false when the user
    // cancelled or the picture could not be read.
    virtual bool openPictureDialog() = 0;
    // Opens path in the editor, as a click on a recent file does.
    virtual void openPictureFile(const QString &path) = 0;
    // Writes the picture being edited into path (in the format its extension names).
    virtual void savePictureFile(const QString &path) = 0;
    // The picture being edited and its file ("" for one never opened or saved).
    virtual QImage picture() const = 0;
    // Puts picture back into the editor without a history step.
    virtual void setPicture(const QImage &picture) = 0;
    virtual QString currentFileName() const = 0;
    // The display frame of picture at offset in the colour mode chosen in the editor.
    virtual QByteArray displayFrame(const QImage &picture, QPoint offset) const = 0;
    // Where the editor places pictures on the display.
    virtual QPoint displayOffset() const = 0;
    // Queues frame for the display when the link is connected (no size guard); false otherwise.
    virtual bool sendFrame(const QByteArray &frame) = 0;
    // One frame of playback is due: the source image window is shown and, as the editor's
    // playback settings ask, the picture at path is loaded.
    virtual void showPlaybackPicture(const QString &path) = 0;
    // The editor's view shows the picture again.
    virtual void refreshView() = 0;
};

// The "Movie Maker" window: a timeline of pictures with pauses, played on screen and display,
// and saved as a project file that carries its pictures.
class MovieMakerWindow : public QDialog
{
    Q_OBJECT
public:
    explicit MovieMakerWindow(QWidget *parent = nullptr);
    ~MovieMakerWindow() override;

    void setHost(MovieMakerHost *host) { m_host = host; }
    MovieMakerHost *host() const { return m_host; }

    // Playback runs: frames are still to come.
    bool isPlaying() const { return m_playing; }
    // Stops playback (the STOP button) and gives the controls back.
    void stop();

    // The timeline as rows, in list order.
    QList<MovieRow> rows() const;
    // The timeline changed since the project was last opened or saved.
    bool projectChanged() const { return m_projectChanged; }
    QString projectFileName() const { return m_projectFile; }
    // Where opened projects keep their pictures: the user data folder's "ProjectsData".
    QString projectsDataFolder() const { return m_projectsDataFolder; }
    const RecentList &recentProjects() const { return m_recent; }

    // Opens the project at path (named on the command line) as the Open button's dialog
    // would, and lists it among the recent projects; a path that is no file is said and
    // changes nothing.
    void openProjectFile(const QString &path);

    // Asks about an unsaved project (Yes/No); true when it may be left without saving.
    bool mayClose();

    // Sends one of the built-in 8 x 8 pictures to the display at offset (0, 0).
    void sendLogo(const QString &assetName);
    static const QString LogoAsset;      // shown when the window is opened by its button
    static const QString EmptyLogoAsset; // shown when the timeline becomes empty

    // Moves row from in front of row to (the drop of a reordering drag); nothing when either is
    // not a row or they are the same.
    void moveRow(int from, int to);

    WindowSettings *windowSettings = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void buildControls();
    void addPicture();
    void deleteSelected();
    void changePause();
    void updatePicture();
    void play();
    void onFrameDue(const QString &path, const QByteArray &frame);
    void setPlaybackControls(bool playing);
    void saveProject();
    void openProject();
    void openRecentProject(const QString &path);
    // The steps after the open dialog, for the file it gave (listed even when unreadable).
    void openChosenProject(const QString &path);
    bool readProject(const QString &path);
    void addRecentProject(const QString &path);
    void rebuildRecentMenu();
    void writeCSource();
    // The GIF buttons (MovieMakerGif.cpp): frames of a GIF appended as rows, the enabled rows
    // written as a GIF.
    void importGif();
    void exportGif();
    // The pause typed in edTime, which shows "100" when the text was no pause.
    int typedPause();
    void finishClose();

    MovieMakerHost *m_host = nullptr;
    MoviePlayer *m_player = nullptr;
    bool m_playing = false;
    // The pause before the first frame of the next playback: that of the frame shown last.
    int m_firstDelayMs = 100;
    QList<int> m_playPauses;

    QString m_projectFile;
    QString m_projectsDataFolder;
    bool m_projectChanged = false;
    RecentList m_recent;

    QIcon m_projectIcon;

    MovieTimeline *m_timeline = nullptr;
    QToolButton *m_open = nullptr;
    QMenu *m_recentMenu = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_play = nullptr;
    QPushButton *m_stop = nullptr;
    QCheckBox *m_loop = nullptr;
    QCheckBox *m_reverse = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_update = nullptr;
    QPushButton *m_change = nullptr;
    QPushButton *m_cSource = nullptr;
    QPushButton *m_importGif = nullptr;
    QPushButton *m_exportGif = nullptr;
    QLineEdit *m_pause = nullptr;
    QLabel *m_actionInfo = nullptr;
    QTimer *m_actionInfoTimer = nullptr;
};
