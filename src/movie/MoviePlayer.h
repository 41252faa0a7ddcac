#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <functional>

// Plays a list of frames on time: each frame is due its predecessor's pause after the moment
// the predecessor was due (not after it was handled), so a slow send or picture load delays no
// later frame and nothing drifts over a long run.
class MoviePlayer : public QObject
{
    Q_OBJECT
public:
    struct Entry {
        QString path;     // the frame's picture file
        QByteArray frame; // the display frame as stored
        int pauseMs = 100;
    };

    explicit MoviePlayer(QObject *parent = nullptr);

    // The pause a frame is shown for: what was typed or stored, kept to 100..50000 ms.
    static int keptPause(int ms);
    // A frame shorter than its 6-byte header is nothing a display could take: never sent.
    static bool isSendable(const QByteArray &frame) { return frame.size() >= 6; }
    // The frame with the display offset in bytes 2 to 5 (x low, x high, y low, y high); a frame
    // shorter than 6 bytes is no frame: empty.
    static QByteArray withOffset(QByteArray frame, QPoint offset);

    // Read at each frame: whether the list starts again after its end, and the display offset.
    void setLoop(std::function<bool()> loop) { m_loop = std::move(loop); }
    void setOffset(std::function<QPoint()> offset) { m_offset = std::move(offset); }

    // Starts with the first entry firstDelayMs from now. Nothing happens for an empty list.
    void start(const QList<Entry> &entries, int firstDelayMs);
    void stop();
    // Frames are still to come.
    bool isPlaying() const { return m_timer.isActive(); }
    // The entry the next frame shows.
    int nextIndex() const { return m_index; }

signals:
    // A frame is due now: the window sends frame (when not empty) and shows the picture.
    void frameDue(const QString &path, const QByteArray &frame);
    // The end of the list was reached without Loop; the last frame stays shown.
    void ended();

private:
    void tick();
    void scheduleNext();

    QList<Entry> m_entries;
    int m_index = 0;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_dueMs = 0; // when the next frame is due, on m_clock
    std::function<bool()> m_loop;
    std::function<QPoint()> m_offset;
};
