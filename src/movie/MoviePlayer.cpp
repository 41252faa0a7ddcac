/*
 * Plays frames on a single-shot precise timer whose interval is worked out each time from an
 * absolute due time on m_clock. start stores the entries and schedules the first frame. Each tick
 * moves the due time on by the shown frame's pause, picks the next index, schedules again when
 * frames remain or Loop allows, and only then emits frameDue, so a handler that calls stop()
 * cancels the frame just scheduled.
 */
#include "movie/MoviePlayer.h"

#include <algorithm>

MoviePlayer::MoviePlayer(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &MoviePlayer::tick);
}

int MoviePlayer::keptPause(int ms)
{
    return std::clamp(ms, 100, 50000);
}

QByteArray MoviePlayer::withOffset(QByteArray frame, QPoint offset)
{
    if (!isSendable(frame))
        return {};
    frame[2] = char(offset.x() & 0xFF);
    frame[3] = char((offset.x() >> 8) & 0xFF);
    frame[4] = char(offset.y() & 0xFF);
    frame[5] = char((offset.y() >> 8) & 0xFF);
    return frame;
}

void MoviePlayer::start(const QList<Entry> &entries, int firstDelayMs)
{
    stop();
    m_entries = entries;
    if (m_entries.isEmpty())
        return;
    m_clock.start();
    m_dueMs = std::max(0, firstDelayMs);
    scheduleNext();
}

void MoviePlayer::stop()
{
    m_timer.stop();
    m_index = 0;
}

void MoviePlayer::scheduleNext()
{
    // A frame already overdue gets a 0 ms interval and fires at once: due at 300 ms with 340 ms
    // elapsed gives max(0, -40) = 0.
    m_timer.start(int(std::max<qint64>(0, m_dueMs - m_clock.elapsed())));
}

void MoviePlayer::tick()
{
    const Entry entry = m_entries.value(m_index);
    // The next frame is due this frame's pause after this one was due.
    m_dueMs += keptPause(entry.pauseMs);
    const int shown = m_index;
    ++m_index;
    const bool atEnd = m_index >= m_entries.size();
    // The loop callback is asked only at the list's end, so a Loop change takes effect at the next
    // wrap.
    const bool again = atEnd && m_loop && m_loop();
    if (atEnd)
        m_index = 0;
    if (!atEnd || again)
        scheduleNext();
    const QPoint offset = m_offset ? m_offset() : QPoint();
    emit frameDue(m_entries[shown].path, withOffset(entry.frame, offset));
    if (atEnd && !again)
        emit ended();
}
