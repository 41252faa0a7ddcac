#pragma once

#include "picture/ColorRef.h"

#include <QImage>

// Drawing one picture over another with a transparent colour, and keying a PNG's alpha.
namespace Transparency {

enum class Mode { Auto = 0, Fixed = 1 };

// The colour that counts as transparent for a given picture: the fixed colour, or in Auto
// mode the picture's bottom-left pixel (0, H - 1).
ColorRef keyFor(const QImage &picture, Mode mode, ColorRef fixedColor);

// Draws source onto target with its top-left corner at (x, y), clipped to target.
// Without transparency: a plain draw (a picture with alpha blends by it). With it: every
// source pixel equal to the key (see keyFor) is skipped, every other one copied as it is.
void drawBitmapTransparent(int x, int y, bool useTransparency, Mode mode, ColorRef fixedColor,
                           const QImage &source, QImage &target);
// The same for a PNG picture (which may carry alpha).
void drawPngTransparent(int x, int y, bool useTransparency, Mode mode, ColorRef fixedColor,
                        const QImage &png, QImage &target);

// A copy of png with alpha 0 where the pixel's colour equals colour and 255 elsewhere
// (Format_ARGB32).
QImage setPngAlphaFromColor(const QImage &png, ColorRef colour);

} // namespace Transparency
