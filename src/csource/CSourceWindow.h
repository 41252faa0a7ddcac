#pragma once

#include <QDialog>

class CSourceEditor;
class QPushButton;
class WindowSettings;

// The "C Source" window: the picture as a PROGMEM C array, regenerated in a colour mode, copied,
// saved as a header, edited, and read back into the picture.
class CSourceWindow : public QDialog
{
    Q_OBJECT
public:
    explicit CSourceWindow(QWidget *parent = nullptr);
    ~CSourceWindow() override;

    WindowSettings *windowSettings = nullptr;
    QPushButton *btnTrueColor = nullptr;
    QPushButton *btn256palette = nullptr;
    QPushButton *btnGrayscale = nullptr;
    QPushButton *AdvGlowButton7 = nullptr;
    QPushButton *btnReverseDrawPicture = nullptr;
    QPushButton *AdvGlowButton2 = nullptr;
    QPushButton *btnCopyAll = nullptr;
    QPushButton *AdvGlowButton1 = nullptr;
    QPushButton *AdvGlowButton4 = nullptr;
    CSourceEditor *Memo1 = nullptr;

    // The editor's whole text as copied and saved: every line followed by CR LF.
    QString textWithCrLf() const;

public slots:
    void btnTrueColorClick();
    void btn256paletteClick();
    void btnGrayscaleClick();
    void AdvGlowButton7Click();
    void btnReverseDrawPictureClick();
    void AdvGlowButton2Click();
    void btnCopyAllClick();
    void AdvGlowButton1Click();
    void AdvGlowButton4Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void generateReduced(int mode);
};
