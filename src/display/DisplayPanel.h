#pragma once

#include "display/DisplayFrame.h"
#include "display/DisplaysInfo.h"
#include "picture/ColorRef.h"

#include <QGroupBox>
#include <QImage>
#include <QList>

class FrameSender;
class PortWatcher;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTimer;
class QToolButton;
class SerialLink;

// What the " Physical display " panel asks of the editor it sits in.
class DisplayPanelHost
{
public:
    virtual ~DisplayPanelHost() = default;
    // The picture as the display is to show it.
    virtual QImage pictureForDisplay() const = 0;
    // Pictures go to the display ("Display from RAM " is checked and no movie plays).
    virtual bool displayWanted() const = 0;
    // The colour of a blank picture made for a display without a preset.
    virtual ColorRef blankColor() const = 0;
};

// The " Physical display " group and everything behind it: the link to the LED display and its
// port watch, the three display records with the resolution selector, brightness, the picture's
// place on the display, the colour mode of the frames, the connection indicators, and the top
// panel that slides the group into view while the link is up.
class DisplayPanel : public QGroupBox
{
    Q_OBJECT
public:
    // How applying the selector's display treats the picture.
    enum class PresetPicture {
        Keep,        // only the brightness (Settings' Save)
        LoadAtStart, // the preset picture or blank size, before any edit
        LoadAsEdit,  // the same as one undoable step (the user picked another display)
    };

    DisplayPanel(DisplayPanelHost &host, QWidget *parent = nullptr);
    ~DisplayPanel() override;

    SerialLink &link() const { return *m_link; }
    PortWatcher &portWatcher() const { return *m_portWatcher; }
    FrameSender &sender() const { return *m_sender; }

    // The connection indicators; the tool bar shows them.
    QLabel *connectedIndicator() const { return m_connected; }
    QLabel *disconnectedIndicator() const { return m_disconnected; }
    // The panel whose height slides (the top panel holding this group).
    void setSlidingPanel(QWidget *panel) { m_slidingPanel = panel; }
    // Where the preset pictures were written (the asset folder, with its separator).
    void setPresetFolder(const QString &folder) { m_presetFolder = folder; }

    DisplayFrame::ColorMode colorMode() const;
    // The display's offset of the picture (the X and Y boxes once applied).
    QPoint offset() const;

    // Brings the link up on port at baud (taking it down first when it runs elsewhere).
    void connectLink(const QString &port, const QString &baud);
    void disconnectLink();
    // Sends the picture when the link is up and the guards allow it.
    void sendPicture(const QImage &picture);

    // The display records: read from the settings (with the selector's stored position) at
    // start, replaced from the Settings window's rows on its Save.
    void loadRecords();
    void saveRecords(const DisplayRecords::SettingsRows &rows);
    DisplayRecords::SettingsRows settingsRows() const;
    const DisplaysInfo &records() const { return m_records; }
    int selectorPosition() const;
    // The record the selector's chosen item stands for; nullptr when none is chosen.
    const DisplayRecord *selectedDisplay() const;
    // The setup command of the chosen display.
    void sendSetup();

signals:
    // The picture is to be redrawn (and so sent): brightness, offset or colour mode changed.
    void redrawWanted();
    // The chosen display brings its preset picture (or a blank one of its size).
    void presetChosen(const QImage &picture, DisplayPanel::PresetPicture how);
    // "Preview" of the chosen colour mode on the view.
    void previewWanted(DisplayFrame::ColorMode mode);
    void statusMessage(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void rebuildSelector(int position);
    void applySelection(PresetPicture how);
    void onSelectorActivated();
    void onBrightnessMoved();
    void onBrightnessTyped();
    void onBrightnessSettled();
    void applyOffset();
    void onColorModeClicked(bool trueColour);
    void onConnected();
    void onDisconnected();
    void onLinkError(int code, const QString &description);
    void onPortArrived(const QString &port, int inout);
    void watchPort(const QString &port);
    void slideStep();
    void setIndicatorTooltip(const QString &state);
    QSpinBox *offsetBoxOf(QObject *watched) const;

    DisplayPanelHost &m_host;
    SerialLink *m_link = nullptr;
    PortWatcher *m_portWatcher = nullptr;
    FrameSender *m_sender = nullptr;
    DisplaysInfo m_records;
    QList<int> m_selectorRecords;
    QString m_port;
    QString m_baud;
    QString m_watchedPort;
    QString m_presetFolder;
    // The next setup command carries the brightness control's value, not the record's.
    bool m_brightnessFromControl = false;
    bool m_slideOpen = false;
    QWidget *m_slidingPanel = nullptr;

    QComboBox *m_selector = nullptr;
    QSpinBox *m_offsetX = nullptr;
    QSpinBox *m_offsetY = nullptr;
    QSlider *m_brightness = nullptr;
    QLineEdit *m_brightnessText = nullptr;
    QRadioButton *m_trueColour = nullptr;
    QRadioButton *m_palette256 = nullptr;
    QRadioButton *m_grayscale = nullptr;
    QRadioButton *m_mono = nullptr;
    QToolButton *m_preview = nullptr;
    QLabel *m_connected = nullptr;
    QLabel *m_disconnected = nullptr;

    // Setup command 1 s after the link comes up; picture 100 ms after that.
    QTimer *m_setupAfterConnect = nullptr;
    QTimer *m_pictureAfterSetup = nullptr;
    // Looks at the link's state and starts the slide; fast after a connection, slow otherwise.
    QTimer *m_linkStateCheck = nullptr;
    QTimer *m_slide = nullptr;
    // One setup command for a burst of brightness changes.
    QTimer *m_brightnessDebounce = nullptr;
    // One redraw for a burst of X/Y changes.
    QTimer *m_offsetDebounce = nullptr;
};
