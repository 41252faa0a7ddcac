#include "app/CanvasToolHost.h"

#include "picture/PictureDocument.h"
#include "picture/PictureView.h"
#include "tools/ColourControls.h"
#include "tools/CursorOnlyTool.h"
#include "tools/ToolDispatcher.h"

#include <QApplication>

#include <algorithm>
#include <memory>

CanvasToolHost::CanvasToolHost(const PictureDocument &document, PictureView &view,
                               const ColourControls &colours, Editor editor, QObject *parent)
    : QObject(parent), m_document(document), m_view(view), m_colours(colours),
      m_editor(std::move(editor))
{}

void CanvasToolHost::installTools(ToolDispatcher &dispatcher)
{
    dispatcher.addTool(t_pen, std::make_unique<PenTool>(*this));
    dispatcher.addTool(t_line, std::make_unique<DragTool>(*this, DragTool::Kind::Line));
    dispatcher.addTool(t_gradient, std::make_unique<DragTool>(*this, DragTool::Kind::Gradient));
    dispatcher.addTool(t_bucket, std::make_unique<BucketTool>(*this));
    dispatcher.addTool(t_select,
                       std::make_unique<CursorOnlyTool>(QStringLiteral("select.cur"),
                                                        QStringLiteral("SELECTION Tool")));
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
    m_lineWidth = std::clamp(width, 1, 5);
}

void CanvasToolHost::cellsChanged(const QRect &cells)
{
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
}

void CanvasToolHost::gestureFinished()
{
    m_editor.sendToDisplay();
}

void CanvasToolHost::setBusy(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
