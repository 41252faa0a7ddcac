#pragma once

#include <QFrame>
#include <QResizeEvent>

// The top panel: tool bar at the top, the magnification strip at the bottom, and between them
// the " Physical display " group, which the strip covers when the panel shrinks.
class TopPanel : public QFrame
{
public:
    using QFrame::QFrame;
    QWidget *toolBar = nullptr;
    QWidget *displayGroup = nullptr;
    QWidget *bottomStrip = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        const int w = width();
        if (toolBar)
            toolBar->setGeometry(0, 0, w, toolBar->height());
        if (displayGroup && toolBar)
            displayGroup->setGeometry(2, toolBar->height() + 2, w - 4, displayGroup->height());
        if (bottomStrip)
            bottomStrip->setGeometry(0, height() - bottomStrip->height(), w, bottomStrip->height());
    }
};
