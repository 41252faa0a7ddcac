/*
 * Shows one QImage at 1:1 from the top-left corner and fixes the widget to the image's size.
 * Callers either replace the bitmap outright, or take it with takeImage, draw into it and return
 * it with the area-limited setImage, so only the touched part is repainted.
 */
#include "picture/ImageControl.h"

#include <QPaintEvent>
#include <QPainter>

#include <utility>

ImageControl::ImageControl(QWidget *parent) : QWidget(parent)
{
    // paintEvent fills every exposed pixel, with the image or with black, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageControl::setImage(const QImage &image)
{
    m_image = image;
    setFixedSize(m_image.size());
    update();
}

void ImageControl::setImage(QImage &&image)
{
    m_image = std::move(image);
    setFixedSize(m_image.size());
    update();
}

void ImageControl::setImage(QImage &&image, const QRect &area)
{
    // A control that held no image also counts as same size. The size() check still forces a full
    // resize and repaint when the widget's size differs, for example after takeImage left a null
    // image.
    const bool sameSize = image.size() == m_image.size() || m_image.isNull();
    m_image = std::move(image);
    if (!sameSize || size() != m_image.size()) {
        setFixedSize(m_image.size());
        update();
    } else if (!area.isEmpty()) {
        update(area);
    }
}

QImage ImageControl::takeImage()
{
    // Leaves a null image behind. Until the bitmap comes back, paintEvent paints the whole control
    // black.
    return std::exchange(m_image, QImage());
}

QSize ImageControl::sizeHint() const
{
    return m_image.size();
}

void ImageControl::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Only the exposed part: a magnified photo is far larger than the visible area.
    const QRect r = event->rect() & m_image.rect();
    if (!r.isEmpty())
        painter.drawImage(r.topLeft(), m_image, r);
    const QRegion rest = QRegion(event->rect()) - QRegion(m_image.rect());
    for (const QRect &gap : rest)
        painter.fillRect(gap, Qt::black);
}

void ImageControl::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    emit mouseEntered();
}

void ImageControl::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    emit mouseLeft();
}
