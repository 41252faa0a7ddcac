#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

class PictureDocument;

// What a pointer gesture on the magnified view tells a tool: the picture cell under the pointer
// (picture pixels, may lie outside the picture), the button and the keyboard modifiers.
struct CanvasEvent {
    QPoint cell;
    // The pointer on the magnified view, in view pixels, and the magnification in effect.
    QPoint viewPos;
    int magnification = 1;
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons = Qt::NoButton;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// One pointer tool on the magnified view. The state a gesture needs lives in the tool; the
// edits go through the document. The canvas widget only forwards mouse events to the dispatcher.
class CanvasTool
{
public:
    virtual ~CanvasTool() = default;

    // The cursor file (written with the assets) shown over the view while the tool is chosen;
    // empty for the platform's cross.
    virtual QString cursorFile() const = 0;
    // One line for the status panel about what the buttons do.
    virtual QString hint() const = 0;

    // Each returns true when it used the event.
    virtual bool press(PictureDocument &document, const CanvasEvent &event) = 0;
    virtual bool move(PictureDocument &document, const CanvasEvent &event) = 0;
    virtual bool release(PictureDocument &document, const CanvasEvent &event) = 0;
};
