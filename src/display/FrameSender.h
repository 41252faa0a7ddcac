#pragma once

#include "display/DisplayFrame.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>

class SerialLink;

// Turns the picture into display frames and queues them on the link, within the link's guards.
// A frame the guards refuse is dropped and the reason said once, until a frame goes through or
// the reason changes.
class FrameSender : public QObject
{
    Q_OBJECT
public:
    explicit FrameSender(SerialLink &link, QObject *parent = nullptr);

    DisplayFrame::ColorMode mode() const { return m_mode; }
    void setMode(DisplayFrame::ColorMode mode) { m_mode = mode; }
    QPoint offset() const { return m_offset; }
    void setOffset(QPoint offset) { m_offset = offset; }

    // The frame of picture at the offset in the mode, built and queued when the link is up and
    // the guards allow it. Returns true when it was queued.
    bool send(const QImage &picture);
    // The last frame built (queued or not).
    const QByteArray &lastFrame() const { return m_frame; }
    // Forgets the last refusal, so the next one is said again (a new connection).
    void forgetRefusal() { m_lastRefusal.clear(); }

signals:
    // "not sent to the display: " and the reason.
    void refused(const QString &message);

private:
    void refuse(const QString &reason);

    SerialLink &m_link;
    DisplayFrame::ColorMode m_mode = DisplayFrame::ColorMode::True;
    QPoint m_offset;
    QByteArray m_frame;
    QString m_lastRefusal;
};
