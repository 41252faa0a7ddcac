/*
 * Implements the interface the drawing tools call. Pen and back colours and the transparency
 * settings come from the colour controls. Cell repaints, previews, selection frames and floating
 * pictures go to the magnified view. Redraws, display updates, status text and the source-window
 * overlay go through the Editor callbacks. installTools registers the tools and keeps the
 * dispatcher, so drawPasted can ask which tool is current. The callbacks floatOverSource,
 * selectionCopied, statusMessage and the two text ones are tested before each call. refresh and
 * sendToDisplay are called without a test.
 */
#include "app/CanvasToolHost.h"

#include "picture/PictureDocument.h"
#include "picture/PictureView.h"
#include "tools/ColourControls.h"
#include "tools/CursorOnlyTool.h"
#include "tools/ToolDispatcher.h"

#include "app/UiTools.h"
#include "picture/Transparency.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollArea>

#include <algorithm>
#include <memory>

CanvasToolHost::CanvasToolHost(const PictureDocument &document, PictureView &view,
                               const ColourControls &colours, Editor editor, QObject *parent)
    : QObject(parent), m_document(document), m_view(view), m_colours(colours),
      m_editor(std::move(editor))
{}

// m_dispatcher stays null until this runs, and until then drawPasted always takes the plain paste
// path.
void CanvasToolHost::installTools(ToolDispatcher &dispatcher)
{
    m_dispatcher = &dispatcher;
    dispatcher.addTool(t_pen, std::make_unique<PenTool>(*this));
    dispatcher.addTool(t_line, std::make_unique<DragTool>(*this, DragTool::Kind::Line));
    dispatcher.addTool(t_gradient, std::make_unique<DragTool>(*this, DragTool::Kind::Gradient));
    dispatcher.addTool(t_bucket, std::make_unique<BucketTool>(*this));
    dispatcher.addTool(t_select, std::make_unique<SelectTool>(*this));
    // SHIFT with the left button floats the clipboard's picture, with every tool but the
    // bucket, and but a selection that CTRL or ALT starts.
    ToolDispatcher *tools = &dispatcher;
    // The rule looks at the dispatcher's current tool at each event, so changing tools changes its
    // answer. Example: with the select tool and Ctrl+Shift+left button, selecting is true and the
    // rule returns false, so no paste starts. With the pen and Shift+left button it returns true.
    dispatcher.addGestureRule(
        [tools](const CanvasEvent &e) {
            const bool selecting = tools->current() == t_select &&
                                   (e.modifiers & (Qt::ControlModifier | Qt::AltModifier));
            return e.button == Qt::LeftButton && (e.modifiers & Qt::ShiftModifier) &&
                   tools->current() != t_bucket && !selecting;
        },
        std::make_unique<PasteTool>(*this));
    // drawPasted compares the current tool with t_text to decide whether a pasted picture is text
    // drawn over the background.
    dispatcher.addTool(t_text, std::make_unique<CursorOnlyTool>(QStringLiteral("text1.cur"),
                                                                QStringLiteral("Add TEXT")));
}

ColorRef CanvasToolHost::penColor() const
{
    return m_colours.penColor();
}

ColorRef CanvasToolHost::backColor() const
{
    return m_colours.backColor();
}

void CanvasToolHost::setLineWidth(int width)
{
    // Widths are kept in the range 1 to 5: a request for 0 gives 1 and a request for 9 gives 5.
    m_lineWidth = std::clamp(width, 1, 5);
}

void CanvasToolHost::cellsChanged(const QRect &cells)
{
    // Only the given cells are repainted from the document's current picture. pictureChanged
    // redraws through the editor's refresh instead.
    m_view.repaintCells(m_document.picture(), cells);
}

void CanvasToolHost::pictureChanged()
{
    m_editor.refresh();
}

void CanvasToolHost::showPreview(const QVector<Raster::PreviewPoint> &points)
{
    m_view.showPreview(points);
}

void CanvasToolHost::endPreview()
{
    m_view.endPreview();
    // A null image at the zero point clears the floating picture over the source image window too,
    // so both views drop it together.
    if (m_editor.floatOverSource)
        m_editor.floatOverSource(QImage(), QPoint());
}

void CanvasToolHost::gestureFinished()
{
    m_editor.sendToDisplay();
}

void CanvasToolHost::showSelectionFrame(QPoint from, QPoint to, ColorRef dash, ColorRef space)
{
    m_view.showSelectionFrame(from, to, Colors::toRgb(dash), Colors::toRgb(space));
}

void CanvasToolHost::showFloating(const QImage &picture, QPoint cell)
{
    m_view.showFloating(picture, cell);
    // The same picture and cell go to the magnified view and to the source image window, which
    // keeps the two overlays aligned.
    if (m_editor.floatOverSource)
        m_editor.floatOverSource(picture, cell);
}

QImage CanvasToolHost::clipboardPicture() const
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // A null image means the clipboard holds no data or no image, and callers can test it with
    // isNull.
    if (!data || !data->hasImage())
        return {};
    return qvariant_cast<QImage>(data->imageData());
}

void CanvasToolHost::selectionCopied(const QImage &picture)
{
    // The clipboard takes the picture first. The size then goes to the callback and the status
    // text; a 16 by 8 picture gives "Selected area 16x8 copied to clipboard".
    QGuiApplication::clipboard()->setImage(picture);
    if (m_editor.selectionCopied)
        m_editor.selectionCopied(picture.size());
    if (m_editor.statusMessage)
        m_editor.statusMessage(QStringLiteral("Selected area %1x%2 copied to clipboard")
                                   .arg(picture.width())
                                   .arg(picture.height()));
}

void CanvasToolHost::drawPasted(QImage &picture, const QImage &pasted, QPoint cell) const
{
    // Text over the picture's own pixels: rendered again over what lies under it, then drawn
    // as it is.
    if (m_dispatcher && m_dispatcher->current() == t_text && m_editor.textKeepsBackground &&
        m_editor.textKeepsBackground() && m_editor.renderTextOver) {
        // The text is rendered again over the part of picture the paste covers (cell, pasted's
        // size). The result is drawn with transparency off, and pasted itself is not drawn on this
        // path.
        const QImage over = m_editor.renderTextOver(picture.copy(QRect(cell, pasted.size())));
        Transparency::drawBitmapTransparent(cell.x(), cell.y(), false, Transparency::Mode::Auto, 0,
                                            over, picture);
        return;
    }
    // Every other paste draws pasted at cell with the colour controls' transparency switch, mode
    // and colour.
    Transparency::drawBitmapTransparent(cell.x(), cell.y(), m_colours.transparentOn(),
                                        m_colours.transparentMode(), m_colours.transparentColor(),
                                        pasted, picture);
}

void CanvasToolHost::showError(const QString &text)
{
    // The error dialog is parented to the window holding the view's scroll area, so it opens over
    // the editor.
    UiTools::showError(text, UiTools::TitleError, m_view.area()->window());
}

void CanvasToolHost::setBusy(bool busy)
{
    // Qt stacks override cursors, so each setBusy(true) needs exactly one setBusy(false) to bring
    // the normal cursor back.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
