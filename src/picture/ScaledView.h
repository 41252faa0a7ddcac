#pragma once

#include "picture/ColorRef.h"

#include <QImage>
#include <QRect>

// The magnified rendering of the picture with its pixel grid and centre cross.
namespace ScaledView {

constexpr ColorRef GridColor = 0x373737;
constexpr ColorRef DashGapColor = 0xC0C0C0;
constexpr int MinMagnification = 1;
constexpr int MaxMagnification = 30;
// The scaled bitmap never grows beyond these, whatever the picture's size.
constexpr int MaxScaledSide = 8192;
constexpr qint64 MaxScaledPixels = 32000000;

// How the overlay is drawn; mirrors the main window's and the Settings window's controls.
struct GridOptions {
    bool grid = false;  // "Grid" checked
    bool cross = false; // "Cross" checked
    ColorRef crossColor = 0x981FE0;
    bool crossDashLine = true;
    bool crossDoubleWidth = false; // only counts when the Settings window exists
};

// The largest magnification <= requested (and >= 1) at which a width x height picture stays
// within MaxScaledSide and MaxScaledPixels.
int effectiveMagnification(int width, int height, int requested);

// Every source pixel becomes an s x s block of its colour; result is Format_RGB32,
// (W*s) x (H*s). A null source gives a null image.
QImage renderScaled(const QImage &source, int s);

// Draws grid lines on the first screen column/row of each block and the centre cross, as the
// main window does for a magnification of 4 or more. Does nothing when options.grid is off.
void drawGridAndCross(QImage &scaled, int s, const GridOptions &options);
// The same, only within clip (view pixels): what lies outside is left as it is.
void drawGridAndCrossIn(QImage &scaled, int s, const GridOptions &options, QRect clip);

// Brings the blocks of cells (picture pixels) of a scaled rendering of picture at s up to date
// with the picture, the grid and cross redrawn over them as drawScaled does; the rest of
// scaled is not touched. Returns the view pixels it changed; empty when scaled is not picture's
// rendering at s.
QRect repaintCells(QImage &scaled, const QImage &picture, QRect cells, int s,
                   const GridOptions &options);

} // namespace ScaledView
