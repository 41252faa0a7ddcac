#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

// How a line of text is to be drawn by TextRender::render.
struct TextStyle {
    QString family;
    // Points at the given resolution; below 1 counts as 1.
    int pointSize = 8;
    bool bold = false;
    bool italic = false;
    bool antialiased = false;
    QColor colour = Qt::black;
    // Drawn over the background's pixels instead of on white.
    bool transparent = false;
};

// Renders one line of text into a small bitmap for placing on the picture, and builds the list
// of font families offered for it.
namespace TextRender {

// No side of a rendered bitmap exceeds this; a longer text is cut off on the right.
constexpr int MaxSide = 8192;
// Largest font height in pixels, so a huge size cannot ask for gigabytes.
constexpr int MaxPixelSize = 2048;
// Resolution used when no screen tells one.
constexpr qreal DefaultDpi = 96.0;

// The font for style at dpi: the size in points becomes a pixel height rounded to the nearest
// pixel (8 points at 96 dpi are 11 pixels), kept within 1 .. MaxPixelSize.
QFont font(const TextStyle &style, qreal dpi);

// The bitmap of text: one pixel wider than the text's advance width, as high as the font's line
// (ascent plus descent), the text drawn with its top at (1, 0). Opaque style: white under the
// text. Transparent style: background's pixels are kept where no glyph falls (the part of the
// bitmap background does not cover is white). Without anti-aliasing every pixel is either the
// text colour or the one that was there. An empty text gives a bitmap one pixel wide.
QImage render(const QString &text, const TextStyle &style, qreal dpi,
              const QImage &background = QImage());

// The families offered to the user: foundry suffixes (" [Foundry]") dropped, duplicates that
// differ only in case dropped (the first kept), sorted ignoring case.
QStringList familyList(const QStringList &families);

// The family to start with: "Trebuchet MS", else "Arial", else the entry that names
// sansSerif, else the first entry; empty for an empty list. Names compare ignoring case.
QString preferredFamily(const QStringList &list, const QString &sansSerif);

// The family the platform draws a sans-serif font with.
QString systemSansSerifFamily();

// familyList() of every family the platform has.
QStringList installedFamilies();

} // namespace TextRender
