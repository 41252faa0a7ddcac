/*
 * Holds a settings dialog's widgets as public pointers, all null at construction: the upload port
 * and baud choices, a display-from-RAM option, the two playback checkboxes, the cross width, dash
 * and colour controls, and two buttons. Six public slots, named after those widgets, take their
 * clicks. Callers read the choices through the const accessors. showEvent, done and eventFilter
 * are overridden, so showing and closing the dialog, and events of watched objects, pass through
 * the dialog's own code.
 */
#pragma once

#include "picture/ColorRef.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QPushButton;
class TZelFormSR;

// The "Settings" window: display link, playback options, the look of the centre cross and the
// LED display parameters.
class TfrmSettings : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSettings(QWidget *parent = nullptr);
    ~TfrmSettings() override;

    bool crossDoubleWidthChecked() const;
    bool playOnScaledImageChecked() const;
    bool displayFromRamChecked() const;
    QString portText() const;
    QString baudText() const;

    TZelFormSR *ZelFormSR1 = nullptr;
    QGroupBox *grUart = nullptr;
    QCheckBox *cbxDisplayFromRAM = nullptr;
    QComboBox *cbUploadPort = nullptr;
    QComboBox *cbBaud = nullptr;
    QPushButton *AdvGlowButton4 = nullptr;
    QGroupBox *grMovieMaker = nullptr;
    QCheckBox *cbxPlayOnSrcImg = nullptr;
    QCheckBox *cbxPlayOnScaledImg = nullptr;
    QGroupBox *grOther = nullptr;
    QCheckBox *cbxCrossDoubleWidth = nullptr;
    QCheckBox *cbxCrossDashLine = nullptr;
    QFrame *pnlCrossColor = nullptr;
    QPushButton *btnAddPicture = nullptr;

    static constexpr ColorRef DefaultCrossColor = 9969632; // 0x981FE0

public slots:
    void AdvGlowButton4Click();
    void cbxPlayOnSrcImgClick();
    void cbxCrossDoubleWidthClick();
    void cbxCrossDashLineClick();
    void pnlCrossColorClick();
    void btnAddPictureClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setCrossColor(ColorRef colour);
    void saveKeys();
};
