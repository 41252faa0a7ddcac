/*
 * Keeps top-level windows on screen. fitted() is the pure rectangle rule. fitToScreen() gathers
 * its inputs from a live window: the screen that overlaps the client area most, the measured or
 * assumed frame, that screen's available area and the window's minimum size. centreOver() only
 * places the window and leaves the correction to fitToScreen().
 */
#include "app/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ScreenFit {

QMargins assumedFrame()
{
    // A title bar and thin borders, as most desktops draw them.
    return QMargins(4, 30, 4, 4);
}

// Example: client (100,100) 1200x900, frame (4,30,4,4) and available (0,0) 1024x768 give a room at
// (4,30) of 1016x734; the size is cut to 1016x734, then the rectangle moves left to x=4 and up to
// y=30.
QRect fitted(const QRect &client, const QMargins &frame, const QRect &available,
             const QSize &minimum)
{
    // An empty available area, as from a missing screen, leaves the rectangle untouched.
    if (available.isEmpty())
        return client;
    const QRect room = available.marginsRemoved(frame);
    // expandedTo runs last, so the minimum size wins over the room, and such a window may still
    // overhang on the right and bottom.
    QSize size = client.size().boundedTo(room.size()).expandedTo(minimum);
    QRect result(client.topLeft(), size);
    // Moved left/up first, so a window larger than the room keeps its top-left corner (and the
    // title bar and tool bars with it) on the screen.
    if (result.right() > room.right())
        result.moveRight(room.right());
    if (result.bottom() > room.bottom())
        result.moveBottom(room.bottom());
    if (result.left() < room.left())
        result.moveLeft(room.left());
    if (result.top() < room.top())
        result.moveTop(room.top());
    return result;
}

namespace {

QMargins frameOf(const QWidget *window)
{
    // Frame geometry only means something once the window exists natively and is shown; all-zero
    // margins mean the window manager has not reported a frame yet.
    if (window->isVisible() && window->testAttribute(Qt::WA_WState_Created)) {
        const QRect outer = window->frameGeometry();
        const QRect inner = window->geometry();
        const QMargins measured(inner.left() - outer.left(), inner.top() - outer.top(),
                                outer.right() - inner.right(), outer.bottom() - inner.bottom());
        if (!measured.isNull())
            return measured;
    }
    return assumedFrame();
}

const QScreen *screenFor(const QWidget *window)
{
    const QRect client = window->geometry();
    const QScreen *best = nullptr;
    qint64 bestArea = 0;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry().intersected(client);
        // The product is 64-bit. Screens with no overlap give 0 and never win, and on equal areas
        // the first screen listed is kept.
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (!best)
        best = window->screen();
    return best ? best : QGuiApplication::primaryScreen();
}

} // namespace

void fitToScreen(QWidget *window)
{
    // Maximized and full-screen windows are sized by the window system, so they are left alone.
    if (!window || window->isMaximized() || window->isFullScreen())
        return;
    const QScreen *screen = screenFor(window);
    if (!screen)
        return;
    const QRect now = window->geometry();
    const QRect target =
        fitted(now, frameOf(window), screen->availableGeometry(), window->minimumSize());
    // Geometry is set only on a change, which avoids a needless move and resize.
    if (target != now)
        window->setGeometry(target);
}

void centreOver(QWidget *window, const QWidget *over)
{
    if (!window || !over)
        return;
    const QRect base = over->geometry();
    // Example: over at (0,0) 800x600 and a 300x200 window give a top-left of (250,100).
    const QPoint topLeft(base.x() + base.width() / 2 - window->width() / 2,
                         base.y() + base.height() / 2 - window->height() / 2);
    window->setGeometry(QRect(topLeft, window->size()));
    fitToScreen(window);
}

} // namespace ScreenFit
