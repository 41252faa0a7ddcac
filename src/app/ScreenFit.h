#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// Keeps windows within the screen they open on: a stored or centred position that would put any
// part of a window (its frame included) outside the screen's available area is corrected.
namespace ScreenFit {

// The frame a window manager adds around a client area, before the window has one to measure.
QMargins assumedFrame();

// The client rectangle that puts the window, with frame, inside available: shrunk to fit (not
// below minimum) and moved in. Pure, for the rule's tests.
QRect fitted(const QRect &client, const QMargins &frame, const QRect &available,
             const QSize &minimum);

// Applies fitted() to window on the screen that holds most of it (the primary screen when none).
void fitToScreen(QWidget *window);

// Client-area geometry of window centred over over's client area, then fitted to the screen.
void centreOver(QWidget *window, const QWidget *over);

} // namespace ScreenFit
