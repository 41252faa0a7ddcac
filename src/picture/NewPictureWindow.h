#pragma once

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
    void btnOKClick();
    void AdvGlowButton1Click();
    // A preset: 1 to 7 in the order of the keyboard shortcuts (RadioButton1 to RadioButton7).
    void presetClick(int number);
    void RadioButton8Click();
    void Timer1Timer();

    void done(int result) override;

    WindowSettings *windowSettings = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *AdvGlowButton1 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QRadioButton *RadioButton4 = nullptr;
    QRadioButton *RadioButton5 = nullptr;
    QRadioButton *RadioButton6 = nullptr;
    QRadioButton *RadioButton7 = nullptr;
    QRadioButton *RadioButton8 = nullptr;
    QTimer *Timer1 = nullptr;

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
    static int shortcutNumber(const QKeyEvent *event);

    int m_width = 16;
    int m_height = 16;
    QSize m_copiedSelection{0, 0};
};
