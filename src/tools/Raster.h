#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QVector>

// The geometry of the pointer tools, as pure functions on picture cells: the editor's tools and
// pixlorn-cli edit draw with the same rules.
namespace Raster {

// The cells of the straight line from a to b, both included, 8-connected (Bresenham), in order
// from a. A pen stroke joins successive pointer cells with it, so a fast drag leaves no gaps.
QVector<QPoint> lineCells(QPoint a, QPoint b);

// A line from `from` to `to` in colour, width 1 to 5 picture pixels, clipped to the picture;
// returns the cells it changed (empty when none). A line of no length draws nothing.
//
// Width 1 is lineCells(from, to). A wider line covers every cell whose centre lies within
// width / 2 of the segment joining the centres of the end cells, with round ends: the shape a
// round brush of that diameter leaves when dragged along the segment. For an even width the
// segment runs half a cell right of and below the cell centres, so the line is exactly that
// many cells across and still the same on both sides of its own axis.
QRect drawLine(QImage &picture, QPoint from, QPoint to, int width, QRgb colour);

// One point of the line preview, in view pixels: black (a dash) or white (a gap).
struct PreviewPoint {
    QPoint at;
    bool black;
};
// The dashed preview from start to end in view pixels: n = max(|dx|, |dy|) steps of dx/n and
// dy/n, each point rounded half to even; 6 black points, 6 white, one left untouched, repeated.
// Without a length it is the start point, black.
QVector<PreviewPoint> dashedPreview(QPoint start, QPoint end);

// The 4-connected region of exactly seed's colour (red, green, blue) reachable from seed,
// painted colour; in time linear in the region. Returns the bounding box of what changed: empty
// when seed lies outside or already has colour.
QRect floodFill(QImage &picture, QPoint seed, QRgb colour);

// The two-colour gradient over the whole picture for a drag from cell start to cell end: along
// the drag's dominant axis (a drag of equal lengths uses the vertical), colour a before the
// start, b after the end, between them each channel a + (b - a) t rounded half to even. False,
// and nothing changed, when start and end are the same cell.
bool gradient(QImage &picture, QPoint start, QPoint end, QRgb a, QRgb b);

// The cells a rectangle dragged between two corner cells covers: from the smaller to one before
// the larger coordinate on each axis, whichever way it was dragged (empty when a coordinate is
// the same at both corners).
QRect cellsBetween(QPoint a, QPoint b);

// Fills the cells of area that lie in the picture with colour; returns them.
QRect fillCells(QImage &picture, const QRect &area, QRgb colour);

} // namespace Raster
