#pragma once

#include "display/DisplaysInfo.h"
#include "picture/ColorRef.h"
#include "picture/HistoryRing.h"
#include "picture/PictureFile.h"
#include "picture/RecentList.h"
#include "picture/ScaledView.h"
#include "picture/Transparency.h"
#include "tools/TTool.h"

#include <QImage>
#include <QMainWindow>
#include <QStringList>

class ImageControl;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QTimer;
class QToolButton;
class SerialLink;
class PortWatcher;
class WindowSettings;
class UpdateCheck;

// The main window: owns the picture's view, the tools, the colours and the program-wide
// settings, and is the face every other window calls to change or redraw the picture.
class MainWindow : public QMainWindow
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

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The picture view.
    void RefreshGrid();
    void LoadImageToScrollBox(ImageControl *img, int scale);
    void DrawGridAndCross(int scale);
    void NewBlankPicture(int width, int height, ColorRef colour);
    void BmpTransparencySet(const QImage &bitmap);
    void DrawPngTransparent(int x, int y, bool useTransparency, const QImage &png, QImage &target);
    void DrawBitmapTransparent(int x, int y, bool useTransparency, const QImage &source,
                               QImage &target);
    QImage SetPngAlphaFromColor(const QImage &png, ColorRef colour);

    // Undo history around every edit: push before the change, store after it.
    void HistoryPush();
    void HistoryStore();
    void HistoryUndo();
    void HistoryRedo();
    void HistoryReset();
    const HistoryRing &history() const { return m_history; }

    // Picture files.
    void OpenPictureFile();
    void OpenPictureFileName(const QString &name);
    // False when nothing was written (cancelled or failed).
    bool SaveSourceImage();
    void SavePictureFileName(const QString &name);
    void SaveScaledImage();
    void ReloadPicture(); // F5
    void AddRecentFile(const QString &name);
    void RebuildRecentMenu();
    void RecentFileClick(const QString &name);
    QString recentListFile() const;
    QString pictureOpnedAs;
    PictureFile::JpegSettings jpegSettings;
    int saveFilterIndex = 1;

    // C source and colour modes.
    void reduce(QImage &bitmap, int mode);
    // Shows the picture reduced with mode on the scaled view while the picture keeps its colours.
    void ColorPreview(int mode);
    // The C source of bitmap (converted to 24 bits in place) into the C source window's editor,
    // in palette form or true colour; shows the window.
    void ConvertBMPtoC(QImage &bitmap, bool addpalette);
    // The true-colour C source of the picture, which stays converted to 24 bits.
    void ConvertSourceToC();
    void GenerateCsource();
    // Reads C source text into the picture (the palette or the true-colour reader).
    void ReverseDrawFromText(const QString &text);
    int paletteByteCount(const QString &text) const;

    // Picture frames for the LED display.
    QByteArray UartData;
    int DisplayPosX = 0;
    int DisplayPosY = 0;
    void PrepareUartDataFromBmp(const QImage &mybmp, int ax, int ay);
    void PrepareUartData(int ax, int ay);
    void SendUartData1();
    void SendPictureToDisplay();
    // Says in status panel 1 why the picture did not go to the display, once per reason.
    void reportRefusedFrame(const QString &reason);
    // The connection indicators' tooltip: the port and the link's state.
    void updateLinkTooltip(const QString &state);
    void ZelComPort1Error(int code, const QString &description);
    // Brings the link up with the Settings window's port and baud rate.
    void ComPortConnect();
    bool displayFromRam() const;
    SerialLink *ZelComPort1 = nullptr;
    PortWatcher *ZelUsbDetector1 = nullptr;

    // The LED display records and the live controls of the " Physical display " group.
    DisplaysInfo displays;
    bool BrightFromTrackBar = false;
    void LoadDisplaysInfo();
    void SaveDisplaysInfo();
    void SendDisplaySetup();
    // The record the selector's chosen item stands for; nullptr when none is chosen.
    const DisplayRecord *selectedDisplay() const;

    // True while the picture differs from what was last opened, saved, made new or loaded as
    // a display preset.
    bool pictureModified() const;
    // The picture as it is now counts as kept (opened, saved, new or a preset).
    void markPictureUnmodified();

    // Stops Movie Maker playback when it runs and lets pending events run.
    void StopPlayback();

    // The source image window's show/hide command (button and Q, with SHIFT).
    void AdvGlowButton23Click();
    void ToggleSourceImageWindow(bool shiftDown);

    // The picture: the bitmap of imgSource on the source image window.
    QImage sourceImage() const;
    void setSourceImage(const QImage &picture);
    void setSourceImageControl(ImageControl *imgSource);
    ImageControl *imgSource() const { return m_imgSource; }

    // The magnification in effect (the track bar's position, capped for large pictures).
    int magnification() const;
    Transparency::Mode transparentMode() const;
    ColorRef transparentColor() const { return m_transparentColor; }
    void setTransparentColor(ColorRef colour);
    ScaledView::GridOptions gridOptions() const;

    // Short message in status panel 1; the update status returns after Timer2.
    void ShowStatusMessage(const QString &text);
    QString statusPanelText(int panel) const;
    // The cursor the picture shows for the current tool; standard cursors when the asset
    // files could not be written.
    void ApplyToolCursor();

    // Program-wide state.
    QString UserDataDir;
    QString TempDir;
    RecentList m_recentFiles;
    QString CurrentFileName;
    ColorRef PenColor = 0xFFFFFF;
    ColorRef BackColor = 0;
    ColorRef CrossColor = 0x981FE0;
    bool CrossDashLine = true;
    bool CrossDoubleWidth = false;
    TTool aTool = t_pen;
    bool SrcImageVisible = true;
    bool FADrawing = false;
    bool ChangePanel1height = false;
    int new_pic_width = 16;
    int new_pic_height = 16;
    // Size of the last selection copied to the clipboard in this run; 0 until then.
    int copiedSelectionWidth = 0;
    int copiedSelectionHeight = 0;
    QImage FAOriginalBitmap, gOriginalBitmap, FAoriginalImage2, gPasteBitmap;
    bool startupComplete() const { return m_startupComplete; }

    // Controls (object names as listed).
    WindowSettings *windowSettings = nullptr;
    QFrame *Panel1 = nullptr;
    QFrame *Panel3 = nullptr;
    QFrame *Panel2 = nullptr;
    QGroupBox *grPhyDisplay = nullptr;
    QToolButton *btnOpenFile = nullptr;
    QMenu *RecentPopupMenu = nullptr;
    QToolButton *AdvGlowButton7 = nullptr;
    QToolButton *btnSaveSrcImage = nullptr;
    QToolButton *AdvGlowButton8 = nullptr;
    QToolButton *btnUNDO = nullptr;
    QToolButton *btnREDO = nullptr;
    QToolButton *btnGenCsource = nullptr;
    QToolButton *AdvGlowButton21 = nullptr;
    QToolButton *AdvGlowButton23 = nullptr;
    QToolButton *btnMovieMaker = nullptr;
    QToolButton *AdvGlowButton22 = nullptr;
    QToolButton *AdvGlowButton18 = nullptr;
    QToolButton *AdvGlowButton2 = nullptr;
    QToolButton *btnDrawLine = nullptr;
    QToolButton *AdvGlowButton6 = nullptr;
    QToolButton *AdvGlowButton26 = nullptr;
    QToolButton *AdvGlowButton3 = nullptr;
    QToolButton *AdvGlowButton1 = nullptr;
    QToolButton *AdvGlowButton14 = nullptr;
    QToolButton *AdvGlowButton20 = nullptr;
    QToolButton *AdvGlowButton15 = nullptr;
    QToolButton *AdvGlowButton16 = nullptr;
    QToolButton *AdvGlowButton17 = nullptr;
    QToolButton *AdvGlowButton24 = nullptr;
    QToolButton *AdvGlowButton25 = nullptr;
    QToolButton *AdvGlowButton9 = nullptr;
    QToolButton *AdvGlowButton10 = nullptr;
    QToolButton *AdvGlowButton11 = nullptr;
    QToolButton *AdvGlowButton12 = nullptr;
    QToolButton *AdvGlowButton13 = nullptr;
    QToolButton *AdvGlowButton4 = nullptr;
    QFrame *pnlPenColor = nullptr;
    QFrame *pnlBackColor = nullptr;
    QLineEdit *edPenColor = nullptr;
    QToolButton *pipeta = nullptr;
    QLabel *Image3 = nullptr;
    QLabel *Image4 = nullptr;
    QLabel *Image5 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QCheckBox *cbxTransparent = nullptr;
    QFrame *pnlTransparentColor = nullptr;
    QToolButton *pipetaTransparent = nullptr;
    QComboBox *cbTransparentMode = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QCheckBox *cbxRoll = nullptr;
    QLabel *imgComConnected = nullptr;
    QLabel *imgComDisconnected = nullptr;
    QLabel *imgLogo = nullptr;
    QComboBox *cbxDisplayNr = nullptr;
    QSpinBox *spedXdisplay = nullptr;
    QSpinBox *spedYdisplay = nullptr;
    QSlider *tbBright = nullptr;
    QLineEdit *edTbBright = nullptr;
    QRadioButton *rbTrueColor = nullptr;
    QRadioButton *rbPalette256color = nullptr;
    QRadioButton *rbGrayscale = nullptr;
    QRadioButton *rbMono = nullptr;
    QToolButton *btnPreview = nullptr;
    QCheckBox *cbxGrid = nullptr;
    QCheckBox *cbxCross = nullptr;
    QSlider *TrackBar1 = nullptr;
    QLabel *lbMagnify = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    ImageControl *Image2 = nullptr;
    QLabel *statusPanel0 = nullptr;
    QLabel *statusPanel1 = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;
    QTimer *TimerUndoRedo = nullptr;
    QTimer *Timer3 = nullptr;
    QTimer *Timer4 = nullptr;
    QTimer *Timer5 = nullptr;
    QTimer *tmrTbBright = nullptr;
    QTimer *tmrSetXYpos = nullptr;
    QTimer *Timer6 = nullptr;
    UpdateCheck *updateCheck = nullptr;

public slots:
    void WMSourceWindowReady();
    void WMUpdateResult();
    void WMSettingsWindowReady();
    void ZelComPort1Connected();
    void ZelComPort1Disconnected();
    void Timer3Timer();
    void Timer4Timer();
    void Timer5Timer();
    void tmrTbBrightTimer();
    void tmrSetXYposTimer();
    void tbBrightChange();
    void edTbBrightEnter();
    void cbxDisplayNrChange();
    void spedXYChange();
    void AdvGlowButton4Click();
    void ZelUsbDetector1ComDetect(const QString &ComPort, int inout);
    void Timer6Timer();
    void WMRestoreToolCursor(int wParam);
    void TrackBar1Change();
    void cbxGridClick();
    void cbxCrossClick();
    void AdvGlowButton18Click();
    void AdvGlowButton21Click();
    void btnGenCsourceClick();
    void btnPreviewClick();
    void rbTrueColorClick();
    void rbPalette256colorClick();
    void AdvGlowButton7Click();
    void btnUNDOClick();
    void btnREDOClick();
    void TimerUndoRedoTimer();
    void Timer1Timer();
    void Timer2Timer();
    void StatusBarPanel1Click();

signals:
    // The start-up finished (message 1125 handled).
    void ready();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Reads name into the picture; false (after telling the user) when it was refused.
    bool LoadPictureFile(const QString &name);
    // Puts the picture of one undo or redo step into the source image and the view.
    void showHistoryStep(bool (HistoryRing::*step)(QImage *));
    bool writePicture(const QString &name, PictureFile::Format format, const QImage &picture);
    QString askSaveName(const QString &title, int *filterIndex);
    QSpinBox *positionSpinOf(QObject *watched) const;
    void rebuildSelector(int position);
    // What applying the selector's display does with the picture.
    enum class SelectionPicture {
        Keep,        // only the brightness (Settings' Save)
        LoadAtStart, // the preset picture or blank size, before any edit
        LoadAsEdit,  // the same as one undoable step (the user picked another display)
    };
    void applySelection(SelectionPicture picture);
    // Asks about unsaved picture changes before the editor closes; false keeps it open.
    bool confirmCloseWithChanges();
    void watchPortBox();
    void buildLayout();
    void buildToolBar();
    void buildPhysicalDisplayGroup();
    void buildMagnificationPanel();
    void buildPictureArea();
    void buildStatusBar();
    void FormCreate();
    void FormClose();
    // Keys the window sees before its controls do; true when the key was used.
    bool FormKeyDown(QKeyEvent *event);
    void PictureAreaMouseEnter();
    void stepMagnification(int delta);
    // Says in status panel 1 that a large picture capped the magnification asked for.
    void reportCappedMagnification(int requested, int effective);
    void setPanelColor(QFrame *panel, ColorRef colour);

    ImageControl *m_imgSource = nullptr;
    HistoryRing m_history;
    // The picture as last kept; shares its pixels with the picture until an edit.
    QImage m_keptPicture;
    ColorRef m_transparentColor = 0;
    bool m_startupComplete = false;
    bool m_updateShown = false;
    int m_wheelAccumulated = 0;
    QString m_watchedPort;
    QString m_lastRefusal;
    QList<int> m_selectorRecords;
    QString m_updateStatus = QStringLiteral("wait for update check ...");
};
