#pragma once

#include <QImage>
#include <QWidget>

// An image control: shows its bitmap at 1:1, top-left aligned, and is exactly as large as it.
class ImageControl : public QWidget
{
    Q_OBJECT
public:
    explicit ImageControl(QWidget *parent = nullptr);

    const QImage &image() const { return m_image; }
    // Takes the bitmap and resizes the control to it.
    void setImage(const QImage &image);
    void setImage(QImage &&image);
    // Takes back a bitmap of the same size of which only area changed: only it is repainted.
    void setImage(QImage &&image, const QRect &area);
    // Hands the bitmap out for drawing in place (no copy of its pixels); give it back with
    // setImage. The control keeps its size meanwhile.
    QImage takeImage();
    QSize sizeHint() const override;

signals:
    void mouseEntered();
    void mouseLeft();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QImage m_image;
};
