#pragma once

#include "picture/ColorRef.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

// The pipette: takes the colour of any pixel on the screen. start() freezes the screen the
// pointer is on into a picture and covers that screen with it; a hint next to the cross cursor
// shows the colour under it, a left click takes that colour, ESC or a right click gives up.
class ScreenColourPicker : public QWidget
{
    Q_OBJECT
public:
    explicit ScreenColourPicker(QWidget *parent = nullptr);

    void start();
    bool isPicking() const { return isVisible(); }

    // The two lines next to the pointer: "RGB(r, g, b)" and "Hex: RRGGBB"; empty off the picture.
    QString hintText() const;

signals:
    void colourPicked(ColorRef colour);
    void cancelled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The grabbed pixel under a point of this widget; false off the picture.
    bool colourAt(QPoint point, ColorRef *colour) const;
    void finish();

    QImage m_screen;
    qreal m_pixelRatio = 1.0;
    QPoint m_pointer;
};
