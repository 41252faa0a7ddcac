#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Reads C array text, as the generator writes it or as pasted from firmware, back into a picture.
namespace CSourceReader {

// The largest width and height a text may declare.
constexpr int MaxSide = 1280;

// What the picture shows where the values do not reach.
constexpr QRgb FillColour = 0xFFFF0000u;

enum class Reader { TrueColor, Palette };

// Why reading ended.
enum class End {
    // The whole text was read.
    Complete,
    // A line with values came before any resolution line.
    ValuesBeforeResolution,
    // A resolution line declared a width or height of 0 or above MaxSide.
    SizeRefused,
};

// What one reading gives its caller: the new picture, or why there is none.
struct ReadResult {
    Reader reader = Reader::TrueColor;
    End end = End::Complete;
    // The new source image, Format_RGB32, of the size the last accepted resolution line declared;
    // null when the text draws nothing, and the source image must then stay as it is.
    QImage picture;
    // The size of picture; empty when nothing was drawn.
    QSize size;
    // Palette bytes declared by the last palette-length line the palette reader took; 0 for the
    // true-colour reader.
    int paletteBytes = 0;
    // Pixels that values set; the others keep FillColour.
    qint64 pixelsSet = 0;
    // The 1-based line at which reading stopped early; 0 when it read the whole text.
    int stopLine = 0;
    // One sentence: why nothing was drawn, or why reading stopped early after drawing began.
    // Empty when the whole text was read and something was drawn.
    QString message;

    bool drawn() const { return !picture.isNull(); }
};

// The number of palette bytes declared by the first line holding "// Liczba bajtów palety":
// its first value plus 256 times its second (capped at INT_MAX); 0 when no line holds it.
int paletteByteCount(const QString &text);

// Both readers take the values as one stream, so how they are spread over lines does not matter.
// A value is "0x" (lower-case x) followed by hexadecimal digits and ends at the first character
// that is not one: "0xFF};" is 255, and text without values adds nothing. Lines still count for
// their comments: the resolution line ("// Rozdzielczość") and the palette-length line
// ("// Liczba bajtów palety") take their values from that line only, and a line without both
// "0x" and "," is skipped whole. Spaces and TABs are removed before anything is read. A colour
// value above 0xFF gives its low byte; a pixel whose three values the text does not complete
// keeps the fill. A further resolution line starts a new picture from its top-left pixel.

// The true-colour reader: three values (red, green, blue) per pixel, rows from the top.
ReadResult drawFromTrueColorText(const QString &text);

// The palette reader: palette entries of three values each, as many as the palette-length line
// declares, then one palette index per pixel. An index beyond the palette leaves its pixel as
// it is; a further palette-length line starts a new palette.
ReadResult drawFromPaletteText(const QString &text);

// The reader the "Reverse draw picture" button runs: the palette reader when the text declares
// palette bytes, the true-colour reader otherwise.
ReadResult read(const QString &text);

} // namespace CSourceReader
