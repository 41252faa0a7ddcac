#pragma once

#include "app/CommandTable.h"
#include "picture/ColorRef.h"

#include <QDialog>
#include <QSize>

class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class WindowSettings;

// The "New picture" window: asks for the size of a new blank picture, offering the common
// LED matrix sizes, the last confirmed size and the size of a picture on the clipboard.
class NewPictureWindow : public QDialog
{
    Q_OBJECT
public:
    explicit NewPictureWindow(QWidget *parent = nullptr);
    ~NewPictureWindow() override;

    // Sizes are limited to what the rest of the editor accepts for a picture.
    static constexpr int MinSide = 1;
    static constexpr int MaxSide = 1280;
    // Background of a field that held an unusable size (0x00BBGGRR).
    static constexpr ColorRef InvalidFieldColor = 0xCACAFF;

    // The size last read by OK, also when it was refused.
    int resultWidth() const { return m_width; }
    int resultHeight() const { return m_height; }
    // The size of the last selection copied in this run (0 x 0 until then): offered first.
    void setCopiedSelectionSize(QSize size) { m_copiedSelection = size; }

    // Handlers, public so the main window and tests can drive the window as the user does.
    void onOkClicked();
    void onCancelClicked();
    // A preset: 1 to 7 in the order of the keyboard shortcuts (m_preset1 to m_preset7).
    void choosePreset(int number);
    void onCustomSizeClicked();
    void onPresetTimer();

    void done(int result) override;

    WindowSettings *windowSettings = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRadioButton *presetButton(int number) const;
    // Over the window that opened it (its parent).
    void centreOverMainWindow();
    void uncheckAllRadioButtons();
    // Reads one field for OK; marks it and returns false when its size is out of range.
    bool acceptField(QLineEdit *edit, int &value);
    // The window sees keys before its controls: Esc and CTRL+1 to CTRL+8.
    bool previewKey(QKeyEvent *event);
    void buildKeys();

    int m_width = 16;
    int m_height = 16;
    QSize m_copiedSelection{0, 0};
    // The window's keys: its own small command table.
    CommandTable m_keys;
    QLabel *m_promptLabel = nullptr;
    QLabel *m_widthLabel = nullptr;
    QLabel *m_heightLabel = nullptr;
    QLineEdit *m_widthField = nullptr;
    QLineEdit *m_heightField = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QGroupBox *m_presetGroup = nullptr;
    QRadioButton *m_preset1 = nullptr;
    QRadioButton *m_preset2 = nullptr;
    QRadioButton *m_preset3 = nullptr;
    QRadioButton *m_preset4 = nullptr;
    QRadioButton *m_preset5 = nullptr;
    QRadioButton *m_preset6 = nullptr;
    QRadioButton *m_preset7 = nullptr;
    QRadioButton *m_customSize = nullptr;
    QTimer *m_presetDelay = nullptr;
};
