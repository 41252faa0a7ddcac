#pragma once

#include "picture/ColorRef.h"

#include <QImage>
#include <QString>

// The whole-picture transforms of the tool bar, as pure functions: each takes the picture and
// gives a new one, leaving the input alone. The editor runs them in the document's edit scope;
// pixlorn-cli edit runs the same functions.
namespace PictureTransforms {

enum class Direction { Left, Right, Up, Down };

// One pixel in direction. Rolling brings the column or row that leaves on one side back on the
// other; moving fills it with back instead.
QImage rolled(const QImage &picture, Direction direction, bool roll, ColorRef back);

// A quarter turn clockwise (right) or counter-clockwise (left): W x H becomes H x W.
QImage rotatedRight(const QImage &picture);
QImage rotatedLeft(const QImage &picture);

// Mirrored left to right.
QImage flippedHorizontally(const QImage &picture);

// Every channel c becomes 255 - c.
QImage inverted(const QImage &picture);

// Brightness by steps of 5 %: step +1 ("Bright up", factor 1.05) or -1 ("Bright down", 0.95).
QImage brightened(const QImage &picture, int step);
// One channel under that factor: the exact product rounded to the nearest integer, a tie going
// in the direction of the change (as the nearest double to 1.05 lies above it and the nearest
// to 0.95 below), kept to 0..255. 10 gives 11 up and 9 down; 9 stays 9 both ways.
int brightenedChannel(int channel, int step);

// A picture of the same size, all back.
QImage filled(const QImage &picture, ColorRef back);

// Twice the width and height, each pixel a 2 x 2 block; refused from 128 pixels on a side.
bool canDouble(QSize size);
QImage doubled(const QImage &picture);
// Half the width and height (an odd last column or row is dropped), each result pixel the
// top-left pixel of its 2 x 2 block; refused at 8 pixels or fewer on a side.
bool canHalve(QSize size);
QImage halved(const QImage &picture);

// What the editor says when a size change is refused.
QString doubleRefusal();
QString halveRefusal();

} // namespace PictureTransforms
