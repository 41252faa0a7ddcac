#pragma once

#include <QImage>
#include <QRgb>

#include <array>

// Brings a picture down to the colours that the C source and the LED display carry in palette form.
namespace ColorReduction {

enum Mode : int {
    Palette256 = 1,
    Grayscale = 2,
};

constexpr int PaletteSize = 256;
// The quantizer fills entries FirstQuantizerEntry .. FirstQuantizerEntry + MaxQuantizerColors - 1;
// the fixed colours take the ten entries below and the ten above.
constexpr int FirstQuantizerEntry = 10;
constexpr int MaxQuantizerColors = 236;

// The twenty fixed colours of the 8-bit palette: [0..9] are entries 0-9, [10..19] entries 246-255.
const std::array<QRgb, 20> &fixedColors();

// Palette entry of fixedColors()[i].
constexpr int fixedColorEntry(int i)
{
    return i < 10 ? i : PaletteSize - 20 + i;
}

// Pictures held as 1 or 8 bits per pixel with their own colour table; both modes leave them as
// they are.
bool isIndexed(const QImage &bitmap);

// The reduction as palette + one index per pixel: a Format_Indexed8 picture of bitmap's size.
// Palette256: an octree quantizer picks at most MaxQuantizerColors colours, and each pixel, with
// the error carried to it (Floyd-Steinberg, rows alternating direction), takes the nearest of
// them and the fixed colours (of equally near entries the quantizer's win, lower ones first). The
// 256 colour-table entries are laid out as fixedColors() and the quantizer's colours; entries the
// quantizer did not fill repeat entry 0 and are never chosen.
// Grayscale: entry i is (i, i, i).
// An indexed bitmap comes back with its own colours (as Indexed8); a null bitmap or an unknown
// mode gives a null image.
QImage reducedIndexed(const QImage &bitmap, int mode);

// Reduces bitmap in place; mode is Palette256 or Grayscale, anything else changes nothing, and so
// does an indexed or null bitmap. Any other format is read as 24-bit colour (alpha ignored) and
// comes back as Format_RGB32 of the same size carrying at most 256 distinct colours, so callers
// keep reading pixels as colours. A picture of at most 236 colours keeps every pixel in mode 1.
void reduce(QImage &bitmap, int mode);

// The gray of one colour in mode 2, integer-exact.
constexpr int grayOf(int r, int g, int b)
{
    return (77 * r + 150 * g + 29 * b) >> 8;
}

} // namespace ColorReduction
