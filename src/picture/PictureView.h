#pragma once

#include "picture/ColorRef.h"
#include "picture/ScaledView.h"
#include "tools/Raster.h"

#include <QImage>
#include <QObject>

class ImageControl;
class QCheckBox;
class QCursor;
class QFrame;
class QLabel;
class QScrollArea;
class QSlider;
class QWidget;
class ToolDispatcher;

// The magnified view of the picture: the strip with "Grid", "Cross" and the magnification track
// bar, and the scroll area with the scaled picture (Image2) under the two hint lines. It shows
// what it is given; pointer events on the picture go to the tool dispatcher.
class PictureView : public QObject
{
    Q_OBJECT
public:
    // stripParent holds the strip, areaParent the scroll area.
    PictureView(QWidget *stripParent, QWidget *areaParent);

    QFrame *strip() const { return m_strip; }
    QScrollArea *area() const { return m_area; }
    ImageControl *canvas() const { return m_canvas; }

    // Draws picture scaled by the magnification in effect, with grid and cross.
    void render(const QImage &picture);
    // Brings only these cells of the view up to date with picture (the picture last rendered,
    // changed in place since): their blocks, and the grid and cross over them.
    void repaintCells(const QImage &picture, const QRect &cells);
    // Points drawn over the view as it was when the first of a run of previews came (black or
    // white, one view pixel each); endPreview gives that view back.
    void showPreview(const QVector<Raster::PreviewPoint> &points);
    void endPreview();
    // A selection frame between two view points: 2 pixels wide in dash, with 12-pixel dashes
    // of space laid on it; or a picture floating magnified with its top-left corner at a cell.
    // Both over the view as it was when the first came; endPreview ends them too.
    void showSelectionFrame(QPoint from, QPoint to, QRgb dash, QRgb space);
    void showFloating(const QImage &picture, QPoint cell);
    // The magnification in effect for the picture last shown (the track bar's, capped).
    int magnification() const;
    int requestedMagnification() const;
    void setRequestedMagnification(int value);
    void stepMagnification(int delta);

    bool gridShown() const;
    bool crossShown() const;
    void setGridShown(bool on);
    void setCrossShown(bool on);
    // The cross's look, from the Settings window.
    void setCrossStyle(ColorRef colour, bool dashLine, bool doubleWidth);
    ScaledView::GridOptions gridOptions() const;

    void setToolCursor(const QCursor &cursor);
    void setDispatcher(ToolDispatcher *dispatcher) { m_dispatcher = dispatcher; }

signals:
    // "Grid" or "Cross" was clicked: the picture is to be redrawn.
    void optionsChanged();
    // A large picture capped the magnification asked for: what to tell the user.
    void magnificationCapped(const QString &message);
    // The pointer came over the picture area.
    void pointerEntered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onTrackBarMoved();
    void drawScaled(int scale);
    // A copy of the view as it was when the current preview began, to draw the preview on.
    QImage previewCanvas();
    void reportCap(int requested, int effective);

    QFrame *m_strip = nullptr;
    QCheckBox *m_grid = nullptr;
    QCheckBox *m_cross = nullptr;
    QSlider *m_trackBar = nullptr;
    QLabel *m_label = nullptr;
    QScrollArea *m_area = nullptr;
    QLabel *m_hintBottom = nullptr;
    QLabel *m_hintTop = nullptr;
    ImageControl *m_canvas = nullptr;
    ToolDispatcher *m_dispatcher = nullptr;
    QImage m_shown;
    // The view under a preview, kept while one shows.
    QImage m_underPreview;
    ColorRef m_crossColor = 0x981FE0;
    bool m_crossDashLine = true;
    bool m_crossDoubleWidth = false;
};
