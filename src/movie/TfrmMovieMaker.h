#pragma once

#include <QDialog>

class QTimer;
class TZelFormSR;

// The "Movie Maker" window: a timeline of pictures with pauses, played on screen and display.
class TfrmMovieMaker : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmMovieMaker(QWidget *parent = nullptr);
    ~TfrmMovieMaker() override;

    // Playback runs exactly while tmrPlay is enabled.
    bool isPlaying() const;
    // Stops playback (the STOP button).
    void btnStopClick();

    TZelFormSR *ZelFormSR1 = nullptr;
    QTimer *tmrPlay = nullptr;
};
