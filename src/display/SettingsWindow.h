#pragma once

#include "display/DisplaysInfo.h"
#include "picture/ColorRef.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QGroupBox;
class QPushButton;
class WindowSettings;

// The "Settings" window: display link, playback options, the look of the centre cross and the
// LED display parameters.
class SettingsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SettingsWindow(QWidget *parent = nullptr);
    ~SettingsWindow() override;

    bool crossDoubleWidthChecked() const;
    bool crossDashLineChecked() const;
    ColorRef crossColor() const;
    bool playOnSourceImageChecked() const;
    bool playOnScaledImageChecked() const;
    bool displayFromRamChecked() const;
    QString portText() const;
    QString baudText() const;
    // The " LED Displays parameters " fields, as shown and as the user left them.
    void showDisplays(const DisplayRecords::SettingsRows &rows);
    DisplayRecords::SettingsRows displayRows() const;

    WindowSettings *windowSettings = nullptr;
    static constexpr ColorRef DefaultCrossColor = 9969632; // 0x981FE0

private slots:
    void onSaveClicked();
    // Refills the port list just before it drops down.
    void onPortListDropDown();
    void onPlayOnSourceClicked();
    void onCrossDoubleWidthClicked();
    void onCrossDashLineClicked();
    void onCrossColorClicked();
    void onCrossDefaultsClicked();

signals:
    // Save was pressed: the display records and the link follow the fields.
    void saveClicked();
    // The centre cross's colour, dash or width changed.
    void crossStyleChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QGroupBox *buildDisplaysGroup();
    void setCrossColor(ColorRef colour);
    void saveKeys();
    QGroupBox *m_uartGroup = nullptr;
    QCheckBox *m_displayFromRam = nullptr;
    QComboBox *m_port = nullptr;
    QComboBox *m_baud = nullptr;
    QPushButton *m_saveButton = nullptr;
    QGroupBox *m_movieGroup = nullptr;
    QCheckBox *m_playOnSource = nullptr;
    QCheckBox *m_playOnScaled = nullptr;
    QGroupBox *m_otherGroup = nullptr;
    QCheckBox *m_crossDoubleWidth = nullptr;
    QCheckBox *m_crossDashLine = nullptr;
    QFrame *m_crossColorSwatch = nullptr;
    QPushButton *m_crossDefaultsButton = nullptr;

    // One display's fields in the " LED Displays parameters " group.
    struct DisplayFields {
        QCheckBox *connected = nullptr;
        QLineEdit *org = nullptr;
        QLineEdit *width = nullptr;
        QLineEdit *height = nullptr;
        QLineEdit *mbri = nullptr;
        QComboBox *wire = nullptr;
        QCheckBox *stacked = nullptr;
    };
    QGroupBox *m_displaysGroup = nullptr;
    std::array<DisplayFields, 3> m_displayFields;
};
