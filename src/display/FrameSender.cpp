#include "display/FrameSender.h"

#include "display/SerialLink.h"

FrameSender::FrameSender(SerialLink &link, QObject *parent) : QObject(parent), m_link(link) {}

bool FrameSender::send(const QImage &picture)
{
    // Nothing is built while the link is down or the picture is too large for a display.
    if (!m_link.Connected())
        return false;
    const QSize size = picture.size();
    if (!DisplayFrame::sourceFits(size)) {
        refuse(DisplayFrame::guardReason(DisplayFrame::Guard::SourceTooLarge, size, 0));
        return false;
    }
    m_frame = DisplayFrame::build(picture, m_mode, m_offset.x(), m_offset.y());
    if (m_frame.size() > DisplayFrame::MaxFrameBytes) {
        refuse(DisplayFrame::guardReason(DisplayFrame::Guard::FrameTooLong, size, m_frame.size()));
        return false;
    }
    m_link.SendString(m_frame);
    m_lastRefusal.clear();
    return true;
}

void FrameSender::refuse(const QString &reason)
{
    // Every redraw tries again; the user hears it once, until the reason changes.
    if (reason == m_lastRefusal)
        return;
    m_lastRefusal = reason;
    emit refused(QStringLiteral("not sent to the display: ") + reason);
}
