#pragma once

#include "app/CommandTable.h"
#include "display/DisplayPanel.h"
#include "picture/PictureDocument.h"
#include "picture/PictureFileCommands.h"
#include "tools/TTool.h"

#include <QMainWindow>
#include <QPointer>

class AboutWindow;
class AddTextWindow;
class CanvasToolHost;
class ColourControls;
class CSourceWindow;
class MovieMakerWindow;
class NewPictureWindow;
class PictureView;
class QFrame;
class QTimer;
class SettingsWindow;
class SourceImageWindow;
class StatusPanels;
class ToolDispatcher;
class UpdateCheck;
class WindowSettings;

// The main window: lays out the tool bar, the physical display panel, the magnified view and the
// status bar, and wires them to the picture document and to the other windows. The work itself
// lives in those units; the commands the user runs are in one table.
class MainWindow : public QMainWindow, private DisplayPanelHost, private PictureFilesHost
{
    Q_OBJECT
public:
    // Private window messages, kept as numbers so the code reads like the protocol.
    enum WindowMessage {
        WM_UPDATE_RESULT = 1124,
        WM_SOURCE_WINDOW_READY = 1125,
        WM_SETTINGS_WINDOW_READY = 1126,
        WM_RESTORE_TOOL_CURSOR = 1128,
    };

    // The other windows, made after this one and handed over once they exist.
    struct Windows {
        CSourceWindow *csource = nullptr;
        SourceImageWindow *sourceImage = nullptr;
        NewPictureWindow *newPicture = nullptr;
        AboutWindow *about = nullptr;
        SettingsWindow *settings = nullptr;
        MovieMakerWindow *movieMaker = nullptr;
        AddTextWindow *addText = nullptr;
    };

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Connects the other windows; their start-up messages (1125, 1126) follow as queued calls.
    void attachWindows(const Windows &windows);

    PictureDocument &document() { return m_document; }
    const CommandTable &commands() const { return m_commands; }
    ColourControls &colours() const { return *m_colours; }
    DisplayPanel &displayPanel() const { return *m_display; }
    PictureView &view() const { return *m_view; }
    PictureFileCommands &files() const { return *m_files; }

    // Re-renders the view with grid and cross, rewrites the size texts and the caption and,
    // with "Display from RAM " and no playback, sends the picture to the display.
    void refreshView() override;
    // Short message in status panel 1; the update status returns after 2.5 s.
    void showStatusMessage(const QString &text) override;
    QString statusPanelText(int panel) const;

    TTool currentTool() const;
    bool startupComplete() const { return m_startupComplete; }
    bool sourceWindowVisible() const { return m_sourceWindowVisible; }
    // Shows or hides the source image window; with shift, a shown one comes back at its
    // default place and minimum size.
    void toggleSourceWindow(bool shiftDown);
    // Stops Movie Maker playback when it runs and lets pending events run.
    void stopPlayback() override;

    // The size of the last selection copied to the clipboard in this run; 0 x 0 until then.
    QSize copiedSelectionSize() const { return m_copiedSelection; }

    // Start-up steps run once the source image and Settings windows exist, and the update
    // check's answer.
    void onSourceWindowReady();
    void onSettingsWindowReady();
    void onUpdateResult();

signals:
    // The start-up finished: the windows are placed and the preset picture is loaded.
    void ready();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // DisplayPanelHost
    QImage pictureForDisplay() const override { return m_document.picture(); }
    bool displayWanted() const override;
    ColorRef blankColor() const override;
    // PictureFilesHost
    bool playing() const override;
    bool showWhilePlaying() const override;
    PictureFile::LoadOptions loadOptions() const override;
    PictureFile::SaveOptions saveOptions() const override;
    QImage scaledPicture() const override;
    void pictureLoaded(const QImage &picture) override;
    void beginOpen() override;
    void suspendTool() override;
    void restoreTool(bool afterAMoment) override;

    void buildCommands();
    // The drawing tools, their buttons (checked for the current tool) and the line width menu.
    void wireTools();
    void buildLayout();
    QFrame *buildToolBar(QWidget *parent);
    void wireWindows();
    void writeSettings();

    void newPicture();
    void undo();
    void redo();
    void openSettings();
    void generateCSource();
    void showAbout();
    void previewColorMode(int reductionMode);
    void applyPreset(const QImage &picture, DisplayPanel::PresetPicture how);
    void applyCrossStyle();
    void applyToolCursor();
    void pictureAreaEntered();
    void updateUndoRedoButtons();
    // One whole-picture transform as one history step, with the busy cursor.
    void applyTransform(const std::function<QImage(const QImage &)> &change);
    // Doubles or halves the picture, or says why it cannot.
    void changeSize(bool enlarge);
    // The clipboard's picture drawn at the top left, with the transparency settings.
    void pasteAtTopLeft();
    // Keys the window sees before its controls do (which still get them afterwards): a press
    // runs its command once, however far it travels up from the focused control.
    void handleKey(QWidget *receiver, QKeyEvent *event);

    PictureDocument m_document;
    CommandTable m_commands;
    Windows m_windows;
    WindowSettings *m_windowSettings = nullptr;
    QFrame *m_topPanel = nullptr;
    PictureView *m_view = nullptr;
    DisplayPanel *m_display = nullptr;
    ColourControls *m_colours = nullptr;
    StatusPanels *m_status = nullptr;
    PictureFileCommands *m_files = nullptr;
    ToolDispatcher *m_tools = nullptr;
    CanvasToolHost *m_toolHost = nullptr;
    UpdateCheck *m_updateCheck = nullptr;
    // Gives the pen back a moment after an open, so the dialog's click does not draw.
    QTimer *m_toolRestore = nullptr;
    // Keeps the undo and redo buttons' state current.
    QTimer *m_undoRedoState = nullptr;

    QString m_userDataDir;
    QString m_assetFolder;
    QSize m_copiedSelection{0, 0};
    bool m_sourceWindowVisible = true;
    bool m_startupComplete = false;
    bool m_updateShown = false;
    int m_wheelAccumulated = 0;
    // The key press last handled and the control it came to; a press passed on to a parent is
    // the same event.
    const QKeyEvent *m_keyHandled = nullptr;
    QPointer<QWidget> m_keyReceiver;
};
