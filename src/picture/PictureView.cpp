/*
 * Builds the strip above the picture (the grid and cross boxes, the magnification track bar and
 * its label) and the scroll area that holds two hint labels over the canvas, and draws the picture
 * magnified on that canvas. render and the track bar both go through magnification(), which caps
 * the requested value for the picture held in m_shown; when the cap applies, the track bar is set
 * back with its signals blocked and magnificationCapped is emitted. Previews (points, a selection
 * frame, a floating picture) are drawn over a copy of the canvas kept in m_underPreview.
 * endPreview restores that copy, and any full redraw drops it. Mouse presses, moves and releases
 * on the canvas become cell positions for the tool dispatcher.
 */
#include "picture/PictureView.h"

#include "picture/ImageControl.h"
#include "tools/ToolDispatcher.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>

PictureView::PictureView(QWidget *stripParent, QWidget *areaParent) : QObject(areaParent)
{
    m_strip = new QFrame(stripParent);
    m_strip->setObjectName(QStringLiteral("Panel2"));
    m_strip->setFixedHeight(40);
    m_strip->setStyleSheet(QStringLiteral("#Panel2 { background: #F0F0F0; }"));
    auto *h = new QHBoxLayout(m_strip);
    h->setContentsMargins(8, 2, 8, 2);
    m_grid = new QCheckBox(QStringLiteral("Grid"), m_strip);
    m_grid->setObjectName(QStringLiteral("cbxGrid"));
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_cross = new QCheckBox(QStringLiteral("Cross"), m_strip);
    m_cross->setObjectName(QStringLiteral("cbxCross"));
    m_cross->setFocusPolicy(Qt::NoFocus);
    m_trackBar = new QSlider(Qt::Horizontal, m_strip);
    m_trackBar->setObjectName(QStringLiteral("TrackBar1"));
    // The track bar is set to 20 before valueChanged is connected, so onTrackBarMoved does not run
    // before the scroll area and canvas exist; the label's "x20" is therefore written by hand to
    // match.
    m_trackBar->setRange(ScaledView::MinMagnification, ScaledView::MaxMagnification);
    m_trackBar->setValue(20);
    m_trackBar->setPageStep(1);
    m_trackBar->setTickPosition(QSlider::TicksBelow);
    m_trackBar->setTickInterval(1);
    m_trackBar->setFocusPolicy(Qt::NoFocus);
    m_trackBar->setToolTip(
        QStringLiteral(" Resize picture    Num Keypad  +/-    or   Mouse Wheel "));
    m_label = new QLabel(QStringLiteral("x20"), m_strip);
    m_label->setObjectName(QStringLiteral("lbMagnify"));
    m_label->setMinimumWidth(34);
    QFont bold = m_label->font();
    bold.setBold(true);
    m_label->setFont(bold);
    h->addWidget(m_grid);
    h->addWidget(m_cross);
    h->addSpacing(10);
    h->addWidget(m_trackBar, 1);
    h->addWidget(m_label);
    // clicked comes only from the user, so optionsChanged follows a click and never setGridShown
    // or setCrossShown.
    connect(m_grid, &QCheckBox::clicked, this, &PictureView::optionsChanged);
    connect(m_cross, &QCheckBox::clicked, this, &PictureView::optionsChanged);
    // Only unblocked value changes reach onTrackBarMoved: a user move or
    // setRequestedMagnification, not the blocked resets in render and in the handler itself.
    connect(m_trackBar, &QSlider::valueChanged, this, &PictureView::onTrackBarMoved);

    m_area = new QScrollArea(areaParent);
    m_area->setObjectName(QStringLiteral("ScrollBox1"));
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setAccessibleName(QStringLiteral("Magnified picture"));
    m_area->setStyleSheet(QStringLiteral("#ScrollBox1, #ScrollBox1Content { background: "
                                         "#535353; }"));
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("ScrollBox1Content"));
    m_hintTop = new QLabel(QStringLiteral("ALT+LMB=SELECT & Copy         CTRL+LMB=SELECT & Fill "
                                          "Pen Color"),
                           content);
    m_hintTop->setObjectName(QStringLiteral("Label4"));
    m_hintTop->setStyleSheet(QStringLiteral("color: #AAD5D7;"));
    m_hintTop->move(3, 2);
    m_hintBottom = new QLabel(QStringLiteral("SHIFT+LMB=Move & Paste        LMB=Draw  Pen  color "
                                             "                              RMB=Draw Back color"),
                              content);
    m_hintBottom->setObjectName(QStringLiteral("Label3"));
    m_hintBottom->setStyleSheet(QStringLiteral("color: #C0C0C0;"));
    m_hintBottom->move(3, 19);
    for (QLabel *l : {m_hintBottom, m_hintTop})
        l->adjustSize();
    // The canvas sits at y 38, below the hints at y 2 and y 19; mouse tracking lets moves without
    // a button reach the event filter.
    m_canvas = new ImageControl(content);
    m_canvas->setObjectName(QStringLiteral("Image2"));
    m_canvas->move(3, 38);
    m_canvas->setMouseTracking(true);
    m_canvas->installEventFilter(this);
    m_area->setWidget(content);
    // The content keeps the size drawScaled gives it, so the scroll bars appear once the magnified
    // picture outgrows the viewport.
    m_area->setWidgetResizable(false);
    m_area->viewport()->installEventFilter(this);
    connect(m_canvas, &ImageControl::mouseEntered, this, &PictureView::pointerEntered);
}

int PictureView::requestedMagnification() const
{
    return m_trackBar->value();
}

// Clamped to the track bar's range; a value equal to the current one emits no valueChanged and so
// draws nothing.
void PictureView::setRequestedMagnification(int value)
{
    m_trackBar->setValue(qBound(ScaledView::MinMagnification, value, ScaledView::MaxMagnification));
}

void PictureView::stepMagnification(int delta)
{
    setRequestedMagnification(m_trackBar->value() + delta);
}

int PictureView::magnification() const
{
    // The size is taken as at least 1 x 1, so an empty picture still gives ScaledView a size to
    // cap against.
    return ScaledView::effectiveMagnification(qMax(1, m_shown.width()), qMax(1, m_shown.height()),
                                              m_trackBar->value());
}

bool PictureView::gridShown() const
{
    return m_grid->isChecked();
}

bool PictureView::crossShown() const
{
    return m_cross->isChecked();
}

void PictureView::setGridShown(bool on)
{
    // The box changes without emitting signals, and nothing is redrawn here; the next render or
    // drawScaled picks up the new state through gridOptions.
    const QSignalBlocker block(m_grid);
    m_grid->setChecked(on);
}

void PictureView::setCrossShown(bool on)
{
    const QSignalBlocker block(m_cross);
    m_cross->setChecked(on);
}

void PictureView::setCrossStyle(ColorRef colour, bool dashLine, bool doubleWidth)
{
    m_crossColor = colour;
    m_crossDashLine = dashLine;
    m_crossDoubleWidth = doubleWidth;
}

ScaledView::GridOptions PictureView::gridOptions() const
{
    ScaledView::GridOptions o;
    o.grid = m_grid->isChecked();
    o.cross = m_cross->isChecked();
    o.crossColor = m_crossColor;
    o.crossDashLine = m_crossDashLine;
    o.crossDoubleWidth = m_crossDoubleWidth;
    return o;
}

void PictureView::render(const QImage &picture)
{
    m_shown = picture;
    const int requested = m_trackBar->value();
    const int s = magnification();
    // Example: the bar asks for x20 and the picture allows x8; the bar moves to 8 silently, the
    // label reads "x8" and the cap message is emitted. When nothing is capped the label already
    // matches, because it was set by onTrackBarMoved.
    if (s != requested) {
        // A large picture caps the magnification; the track bar shows what is in effect.
        const QSignalBlocker block(m_trackBar);
        m_trackBar->setValue(s);
        m_label->setText(QStringLiteral("x%1").arg(s));
        reportCap(requested, s);
    }
    drawScaled(s);
}

void PictureView::repaintCells(const QImage &picture, const QRect &cells)
{
    m_shown = picture;
    const int s = magnification();
    // Takes the canvas image out instead of copying it; only the given cells are redrawn, with the
    // grid under the same rule as in drawScaled (more than 3), and only the changed rectangle is
    // passed back.
    QImage view = m_canvas->takeImage();
    ScaledView::GridOptions options = gridOptions();
    options.grid = options.grid && s > 3;
    const QRect changed = ScaledView::repaintCells(view, picture, cells, s, options);
    m_canvas->setImage(std::move(view), changed);
}

QImage PictureView::previewCanvas()
{
    // The first preview saves the canvas as it was. Each later preview starts from a fresh copy of
    // that saved image, so it replaces the previous preview instead of being drawn over it.
    if (m_underPreview.isNull())
        m_underPreview = m_canvas->image().copy();
    return m_underPreview.copy();
}

void PictureView::showPreview(const QVector<Raster::PreviewPoint> &points)
{
    QImage view = previewCanvas();
    const QRect bounds = view.rect();
    for (const Raster::PreviewPoint &p : points) {
        // The points are view pixels, and any that fall outside the canvas are skipped.
        if (bounds.contains(p.at))
            view.setPixel(p.at, p.black ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    m_canvas->setImage(std::move(view));
}

void PictureView::showSelectionFrame(QPoint from, QPoint to, QRgb dash, QRgb space)
{
    QImage view = previewCanvas();
    {
        QPainter painter(&view);
        painter.setPen(QPen(QColor::fromRgb(dash), 2, Qt::SolidLine, Qt::FlatCap));
        painter.setBrush(Qt::NoBrush);
        const QPoint corner1(to.x(), from.y());
        const QPoint corner2(from.x(), to.y());
        // A solid frame of the dash colour through all four corners; the space colour is laid over
        // it next.
        painter.drawPolyline(QPolygon{from, corner1, to, corner2, from});
        // Dashes of the space colour, 12 pixels long with 12-pixel gaps, around the frame.
        painter.setPen(QPen(QColor::fromRgb(space), 2, Qt::SolidLine, Qt::FlatCap));
        const int x1 = qMin(from.x(), to.x()), x2 = qMax(from.x(), to.x());
        const int y1 = qMin(from.y(), to.y()), y2 = qMax(from.y(), to.y());
        // Segments start 12 in from a corner and repeat every 24, clipped at the far end: for x
        // from 0 to 50 they run 12 to 24 and 36 to 48. Top and right run forward from the smaller
        // coordinate, bottom and left run back from the larger.
        for (int x = x1 + 12; x <= x2; x += 24)
            painter.drawLine(x, from.y(), qMin(x + 12, x2), from.y());
        for (int y = y1 + 12; y <= y2; y += 24)
            painter.drawLine(to.x(), y, to.x(), qMin(y + 12, y2));
        for (int x = x2 - 12; x >= x1; x -= 24)
            painter.drawLine(x, to.y(), qMax(x - 12, x1), to.y());
        for (int y = y2 - 12; y >= y1; y -= 24)
            painter.drawLine(from.x(), y, from.x(), qMax(y - 12, y1));
    }
    m_canvas->setImage(std::move(view));
}

void PictureView::showFloating(const QImage &picture, QPoint cell)
{
    const int s = magnification();
    QImage view = previewCanvas();
    {
        QPainter painter(&view);
        // The cell becomes a view pixel by multiplying by the magnification: cell (3, 2) at x10
        // lands at (30, 20); the floating picture is drawn without a grid.
        painter.drawImage(cell * s, ScaledView::renderScaled(picture, s));
    }
    m_canvas->setImage(std::move(view));
}

void PictureView::endPreview()
{
    // Nothing to restore when no preview was drawn since the last full rendering.
    if (m_underPreview.isNull())
        return;
    m_canvas->setImage(std::move(m_underPreview));
    m_underPreview = QImage();
}

void PictureView::onTrackBarMoved()
{
    int s = m_trackBar->value();
    const int capped = magnification();
    // Example: dragging to x20 on a picture that allows x12 snaps the bar back to 12 without
    // re-entering here, reports the cap, and draws at x12.
    if (capped != s) {
        const QSignalBlocker block(m_trackBar);
        m_trackBar->setValue(capped);
        reportCap(s, capped);
        s = capped;
    }
    m_label->setText(QStringLiteral("x%1").arg(s));
    drawScaled(s);
}

void PictureView::reportCap(int requested, int effective)
{
    emit magnificationCapped(QStringLiteral("magnification x%1 is too large for a %2x%3 picture: "
                                            "showing x%4")
                                 .arg(requested)
                                 .arg(m_shown.width())
                                 .arg(m_shown.height())
                                 .arg(effective));
}

void PictureView::drawScaled(int scale)
{
    // A new rendering replaces whatever a preview was drawn over.
    m_underPreview = QImage();
    QImage scaled = ScaledView::renderScaled(m_shown, scale);
    // Drawn in place: a copy would duplicate a bitmap of up to 32 megapixels.
    if (scale > 3 && m_grid->isChecked())
        ScaledView::drawGridAndCross(scaled, scale, gridOptions());
    m_canvas->setImage(std::move(scaled));
    // What a screen reader says of the view: the picture's size and the magnification shown.
    m_canvas->setAccessibleName(QStringLiteral("picture %1 x %2 at x%3")
                                    .arg(m_shown.width())
                                    .arg(m_shown.height())
                                    .arg(scale));
    if (QWidget *content = m_area->widget()) {
        // The content is the canvas plus a 3-pixel margin, and never narrower than the wider hint
        // plus 6, so the hints stay whole on a small picture.
        const int w = qMax(m_canvas->x() + m_canvas->width() + 3,
                           qMax(m_hintBottom->width(), m_hintTop->width()) + 6);
        content->resize(w, m_canvas->y() + m_canvas->height() + 3);
    }
}

void PictureView::setToolCursor(const QCursor &cursor)
{
    // Both the canvas and the viewport get the cursor, so it stays the same over the margin around
    // the canvas.
    m_canvas->setCursor(cursor);
    m_area->viewport()->setCursor(cursor);
}

bool PictureView::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the viewport is reported even when no dispatcher is set.
    if (watched == m_area->viewport() && event->type() == QEvent::Enter) {
        emit pointerEntered();
    } else if (watched == m_canvas && m_dispatcher) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
            type == QEvent::MouseButtonRelease) {
            auto *me = static_cast<QMouseEvent *>(event);
            const int s = qMax(1, magnification());
            CanvasEvent ce;
            const QPoint pos = me->position().toPoint();
            // Floor division, so pixels left of or above the canvas map to negative cells: at x10,
            // x = -1 gives (-1 - 10 + 1) / 10 = -1, where plain division would give 0.
            ce.cell = QPoint(pos.x() >= 0 ? pos.x() / s : (pos.x() - s + 1) / s,
                             pos.y() >= 0 ? pos.y() / s : (pos.y() - s + 1) / s);
            ce.viewPos = pos;
            ce.magnification = s;
            ce.button = me->button();
            ce.buttons = me->buttons();
            ce.modifiers = me->modifiers();
            const bool used = type == QEvent::MouseButtonPress ? m_dispatcher->press(ce)
                              : type == QEvent::MouseMove      ? m_dispatcher->move(ce)
                                                               : m_dispatcher->release(ce);
            // An event the dispatcher used is consumed; any other event, and every event when
            // there is no dispatcher, goes on to the canvas as usual.
            if (used)
                return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
