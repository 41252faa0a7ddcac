/*
 * Implements the picture tools that answer pointer gestures on the magnified view: a freehand pen,
 * line and gradient drags, a bucket fill, a rectangle fill or copy selection, and a clipboard
 * paste. Each tool reads colours, width and the clipboard from its ToolHost and changes pixels
 * only inside PictureDocument::modify, between a pushHistory and a storeHistory, so one gesture is
 * one undo step. View positions become picture cells by floor division by the press magnification;
 * positions seen later at another magnification are first scaled back to it. Several tools leave
 * an empty step for a press that draws nothing.
 */
#include "tools/DrawingTools.h"

#include "picture/PictureDocument.h"

#include <utility>

namespace {

// Used by the drag tools: any of these held means the press or release is not a plain draw.
constexpr Qt::KeyboardModifiers DrawingModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

// A cell of a view position at magnification m, rounding toward minus infinity so that the
// positions left of or above the picture stay outside it.
int cellOf(int viewPixel, int m)
{
    // C++ division truncates toward zero, so negatives are shifted first. E.g. with m = 4, view -1
    // gives (-1-4+1)/4 = -1 rather than 0, and view -5 gives -8/4 = -2.
    return viewPixel >= 0 ? viewPixel / m : (viewPixel - m + 1) / m;
}

} // namespace

DrawingTool::DrawingTool(ToolHost &host, QString cursorFile, QString hint)
    : m_host(host), m_cursorFile(std::move(cursorFile)), m_hint(std::move(hint))
{}

bool DrawingTool::modifierHeld(const CanvasEvent &event)
{
    // True if any of SHIFT, CTRL or ALT is held, whatever other keys are down.
    return event.modifiers & DrawingModifiers;
}

void DrawingTool::emptyStep(PictureDocument &document)
{
    // A push and a store with no modify between them, so the press leaves one undo step that
    // changes nothing.
    document.pushHistory();
    document.storeHistory();
}

// ---------------------------------------------------------------------------------------------

PenTool::PenTool(ToolHost &host)
    : DrawingTool(host, QStringLiteral("PEN1_ok.cur"),
                  QStringLiteral("LMB=Draw  Pen  color    RMB=Draw Back color"))
{}

bool PenTool::press(PictureDocument &document, const CanvasEvent &event)
{
    // The middle button is taken with no stroke and no history step.
    if (event.button == Qt::MiddleButton)
        return true;
    if (event.button == Qt::LeftButton && (event.modifiers & Qt::ShiftModifier))
        return true; // SHIFT with the left button moves and pastes: not a stroke
    // The colour is fixed at the press, so a colour change during the stroke does not affect it.
    m_colour =
        Colors::toRgb(event.button == Qt::RightButton ? m_host.backColor() : m_host.penColor());
    m_stroke = true;
    // Pushed here and stored at the release, so the whole stroke is one step.
    document.pushHistory();
    // With m_last set to the press cell, the first paint runs from that cell to itself and the
    // first move joins from it.
    m_last = event.cell;
    // Only a right press can reach here with SHIFT; its press cell is not painted.
    if (!(event.modifiers & Qt::ShiftModifier))
        paintTo(document, event.cell);
    return true;
}

bool PenTool::move(PictureDocument &document, const CanvasEvent &event)
{
    // Painting stops when no drawing button is held or SHIFT is down; m_last stays at the last
    // painted cell, so a later move joins from there.
    if (!m_stroke || !(event.buttons & (Qt::LeftButton | Qt::RightButton)) ||
        (event.modifiers & Qt::ShiftModifier))
        return false;
    paintTo(document, event.cell);
    return true;
}

bool PenTool::release(PictureDocument &document, const CanvasEvent &)
{
    if (!m_stroke)
        return false;
    m_stroke = false;
    document.storeHistory();
    m_host.gestureFinished();
    return true;
}

void PenTool::paintTo(PictureDocument &document, QPoint cell)
{
    // m_last moves on first, so the next segment starts where this one ends.
    const QPoint from = m_last;
    m_last = cell;
    const QRgb colour = m_colour;
    const QRect changed = document.modify([&](QImage &picture) {
        QRect area;
        const QRect bounds = picture.rect();
        for (const QPoint &c : Raster::lineCells(from, cell)) {
            // Cells off the picture are skipped, so a stroke may leave and re-enter it, and the
            // changed rect covers only painted cells.
            if (!bounds.contains(c))
                continue;
            picture.setPixel(c, colour);
            area |= QRect(c, QSize(1, 1));
        }
        return area;
    });
    // Only the painted cells are repainted; a segment wholly off the picture reports nothing.
    if (!changed.isEmpty())
        m_host.cellsChanged(changed);
}

// ---------------------------------------------------------------------------------------------

DragTool::DragTool(ToolHost &host, Kind kind)
    : DrawingTool(
          host,
          kind == Kind::Line ? QStringLiteral("CrossNew.cur") : QStringLiteral("gradient.cur"),
          kind == Kind::Line ? QStringLiteral("Drag to draw a line in the pen colour")
                             : QStringLiteral("Drag from the pen colour to the back colour")),
      m_kind(kind)
{}

QPoint DragTool::cellAt(QPoint viewPos) const
{
    // Uses the press magnification, so callers scale positions seen at another one before calling.
    return QPoint(cellOf(viewPos.x(), m_magnification), cellOf(viewPos.y(), m_magnification));
}

bool DragTool::press(PictureDocument &document, const CanvasEvent &event)
{
    if (event.button == Qt::MiddleButton)
        return true;
    // A non-left press or any modifier draws nothing; SHIFT with left is left to the paste and
    // gets no step, every other such press gets an empty one.
    if (event.button != Qt::LeftButton || modifierHeld(event)) {
        // Pressed otherwise, the tool draws nothing; the press is still one (empty) step.
        if (!(event.button == Qt::LeftButton && (event.modifiers & Qt::ShiftModifier)))
            emptyStep(document);
        return true;
    }
    // Pushed at the press; the release always stores it, even when nothing is drawn.
    document.pushHistory();
    m_dragging = true;
    m_startView = event.viewPos;
    // Kept at least 1 because later code divides by it.
    m_magnification = qMax(1, event.magnification);
    return true;
}

bool DragTool::move(PictureDocument &, const CanvasEvent &event)
{
    // Without the left button, or with a modifier held, the preview is not updated.
    if (!m_dragging || !(event.buttons & Qt::LeftButton) || modifierHeld(event))
        return false;
    // The preview is drawn on the view as it is now: a magnification changed by the wheel
    // moves the start point with the view.
    const int m = qMax(1, event.magnification);
    // E.g. a press at view (40, 20) at magnification 4, seen now at 8, starts the preview at (80,
    // 40).
    const QPoint start = m == m_magnification ? m_startView : m_startView * m / m_magnification;
    m_host.showPreview(Raster::dashedPreview(start, event.viewPos));
    return true;
}

bool DragTool::release(PictureDocument &document, const CanvasEvent &event)
{
    if (!m_dragging)
        return false;
    m_dragging = false;
    m_host.endPreview();
    // Drawing needs a left release with no modifier; otherwise the pushed step is still stored,
    // empty.
    const bool draws = event.button == Qt::LeftButton && !modifierHeld(event);
    const QPoint start = cellAt(m_startView);
    const int m = qMax(1, event.magnification);
    // The release position is scaled back to the press magnification before its cell is taken.
    // E.g. view (80, 40) at 8, after a press at 4, becomes (40, 20) and cell (10, 5).
    const QPoint end =
        cellAt(m == m_magnification ? event.viewPos : event.viewPos * m_magnification / m);
    bool changed = false;
    if (draws && m_kind == Kind::Line) {
        const QRgb colour = Colors::toRgb(m_host.penColor());
        const int width = m_host.lineWidth();
        // The rect modify returns tells whether drawLine changed any pixel.
        changed = !document
                       .modify([&](QImage &picture) {
                           return Raster::drawLine(picture, start, end, width, colour);
                       })
                       .isEmpty();
    } else if (draws) {
        const QRgb a = Colors::toRgb(m_host.penColor());
        const QRgb b = Colors::toRgb(m_host.backColor());
        changed =
            !document
                 .modify([&](QImage &picture) {
                     // Raster::gradient reports only whether it drew, so the whole picture counts
                     // as changed.
                     return Raster::gradient(picture, start, end, a, b) ? picture.rect() : QRect();
                 })
                 .isEmpty();
    }
    // Stored whether or not anything was drawn, matching the push at the press.
    document.storeHistory();
    if (changed)
        m_host.pictureChanged();
    // The gradient's release ends with its redraw; the line's goes on to the display.
    if (m_kind == Kind::Line)
        m_host.gestureFinished();
    return true;
}

// ---------------------------------------------------------------------------------------------

BucketTool::BucketTool(ToolHost &host)
    : DrawingTool(host, QStringLiteral("bucket.cur"),
                  QStringLiteral("Click to fill an area with the pen colour"))
{}

bool BucketTool::press(PictureDocument &document, const CanvasEvent &event)
{
    if (event.button == Qt::MiddleButton)
        return true;
    // SHIFT or another button leaves an empty step; the fill needs a plain left press.
    if (event.button != Qt::LeftButton || (event.modifiers & Qt::ShiftModifier)) {
        emptyStep(document);
        return true;
    }
    document.pushHistory();
    // The fill runs in full during the press, between busy on and busy off.
    m_host.setBusy(true);
    const QRgb colour = Colors::toRgb(m_host.penColor());
    const QRect changed = document.modify(
        [&](QImage &picture) { return Raster::floodFill(picture, event.cell, colour); });
    m_host.setBusy(false);
    if (!changed.isEmpty())
        m_host.pictureChanged();
    document.storeHistory();
    return true;
}

bool BucketTool::release(PictureDocument &, const CanvasEvent &)
{
    return true; // the fill was done at the press; nothing goes to the display
}

// ---------------------------------------------------------------------------------------------

namespace {

// The frame colours, 0x00BBGGRR: fuchsia and aqua for a fill, red and white for a copy.
constexpr ColorRef FillDash = 0xFF00FF;
constexpr ColorRef FillSpace = 0xFFFF00;
constexpr ColorRef CopyDash = 0x0000FF;
constexpr ColorRef CopySpace = 0xFFFFFF;

} // namespace

SelectTool::SelectTool(ToolHost &host)
    : DrawingTool(host, QStringLiteral("select.cur"),
                  QStringLiteral("ALT+LMB=SELECT & Copy    CTRL+LMB=SELECT & Fill Pen Color"))
{}

QPoint SelectTool::snapped(QPoint viewPos) const
{
    const int m = m_magnification;
    // E.g. at m = 4, view (13, 7) lies in cell (3, 1) and snaps to (12, 4).
    return QPoint(cellOf(viewPos.x(), m) * m, cellOf(viewPos.y(), m) * m);
}

QRect SelectTool::cellsBetween(QPoint a, QPoint b, int m)
{
    // Guarded here as well, since this is public and the division below needs m at least 1.
    m = qMax(1, m);
    return Raster::cellsBetween(QPoint(cellOf(a.x(), m), cellOf(a.y(), m)),
                                QPoint(cellOf(b.x(), m), cellOf(b.y(), m)));
}

bool SelectTool::press(PictureDocument &document, const CanvasEvent &event)
{
    if (event.button == Qt::MiddleButton)
        return true;
    const bool ctrl = event.modifiers & Qt::ControlModifier;
    const bool alt = event.modifiers & Qt::AltModifier;
    // Only a left press with CTRL or ALT starts a selection; any other press is an empty step.
    // CTRL wins when both are held.
    if (event.button != Qt::LeftButton || !(ctrl || alt)) {
        emptyStep(document);
        return true;
    }
    m_action = ctrl ? Action::Fill : Action::Copy;
    m_magnification = qMax(1, event.magnification);
    // Both corners are kept as snapped view points at the press magnification.
    m_from = m_to = snapped(event.viewPos);
    return true;
}

bool SelectTool::move(PictureDocument &, const CanvasEvent &event)
{
    // Letting go of both CTRL and ALT freezes the frame: moves stop updating it until the release.
    if (m_action == Action::None || !(event.modifiers & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const int m = qMax(1, event.magnification);
    // The position is scaled back to the press magnification before snapping; the frame's corners
    // are then scaled to the view as it is now.
    m_to = snapped(m == m_magnification ? event.viewPos : event.viewPos * m_magnification / m);
    const bool fill = m_action == Action::Fill;
    m_host.showSelectionFrame(m_from * m / m_magnification, m_to * m / m_magnification,
                              fill ? FillDash : CopyDash, fill ? FillSpace : CopySpace);
    return true;
}

bool SelectTool::release(PictureDocument &document, const CanvasEvent &event)
{
    // The action is cleared whatever happens next, so a move or release with no selection press
    // before it does nothing.
    const Action action = std::exchange(m_action, Action::None);
    if (action == Action::None)
        return false;
    m_host.endPreview();
    // A release with another button only removes the frame.
    if (event.button != Qt::LeftButton)
        return true;
    const QRect cells = cellsBetween(m_from, m_to, m_magnification);
    if (action == Action::Copy) {
        // Only the part on the picture is copied; a rectangle wholly off it gives a blank image of
        // its own size, never of a negative one.
        const QRect inside = cells & document.picture().rect();
        m_host.selectionCopied(inside.isEmpty()
                                   ? QImage(QSize(qMax(0, cells.width()), qMax(0, cells.height())),
                                            QImage::Format_RGB32)
                                   : document.picture().copy(inside));
        return true;
    }
    // The copy leaves history alone; only the fill is a step.
    document.pushHistory();
    m_host.setBusy(true);
    const QRgb colour = Colors::toRgb(m_host.penColor());
    const QRect changed =
        document.modify([&](QImage &picture) { return Raster::fillCells(picture, cells, colour); });
    m_host.setBusy(false);
    document.storeHistory();
    if (!changed.isEmpty())
        m_host.pictureChanged();
    m_host.gestureFinished();
    return true;
}

// ---------------------------------------------------------------------------------------------

PasteTool::PasteTool(ToolHost &host)
    : DrawingTool(host, QString(), QStringLiteral("SHIFT+LMB=Move & Paste"))
{}

QPoint PasteTool::cellAt(const CanvasEvent &event) const
{
    // The position is scaled to the press magnification, then floored to a cell as the other tools
    // do.
    const int m = qMax(1, event.magnification);
    const QPoint at = m == m_magnification ? event.viewPos : event.viewPos * m_magnification / m;
    return QPoint(cellOf(at.x(), m_magnification), cellOf(at.y(), m_magnification));
}

bool PasteTool::press(PictureDocument &, const CanvasEvent &event)
{
    // Read afresh at each press; while it is null, move does nothing and release just returns.
    m_picture = m_host.clipboardPicture();
    if (m_picture.isNull()) {
        m_host.showError(QStringLiteral("No valid image on the clipboard"));
        return true;
    }
    m_magnification = qMax(1, event.magnification);
    m_host.showFloating(m_picture, cellAt(event));
    return true;
}

bool PasteTool::move(PictureDocument &, const CanvasEvent &event)
{
    if (m_picture.isNull())
        return false;
    m_host.showFloating(m_picture, cellAt(event));
    return true;
}

bool PasteTool::release(PictureDocument &document, const CanvasEvent &event)
{
    if (m_picture.isNull())
        return true;
    // Cleared before anything else, so after this release moves stop floating the picture.
    const QImage pasted = std::exchange(m_picture, QImage());
    m_host.endPreview();
    // SHIFT let go first, or another button: the paste is put away, nothing changes.
    if (event.button != Qt::LeftButton || !(event.modifiers & Qt::ShiftModifier))
        return true;
    const QPoint cell = cellAt(event);
    document.pushHistory();
    // The reported change is the pasted picture's rect at the cell, which may reach past the
    // picture's edges.
    document.modify([&](QImage &picture) {
        m_host.drawPasted(picture, pasted, cell);
        return QRect(cell, pasted.size());
    });
    document.storeHistory();
    m_host.pictureChanged();
    return true;
}
