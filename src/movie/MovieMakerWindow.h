#pragma once

#include <QDialog>

class QTimer;
class WindowSettings;

// The "Movie Maker" window: a timeline of pictures with pauses, played on screen and display.
class MovieMakerWindow : public QDialog
{
    Q_OBJECT
public:
    explicit MovieMakerWindow(QWidget *parent = nullptr);
    ~MovieMakerWindow() override;

    // Playback runs exactly while m_playTimer is enabled.
    bool isPlaying() const;
    // Stops playback (the STOP button).
    void stop();

    WindowSettings *windowSettings = nullptr;

private:
    QTimer *m_playTimer = nullptr;
};
