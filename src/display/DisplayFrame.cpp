/*
 * Turns a picture into the byte frame the display controller takes: a 12-byte header of six
 * little-endian 16-bit fields, then either three colour bytes per pixel or a palette of distinct
 * colours followed by one index byte per pixel. build picks the layout by mode and, for the 8-bit
 * and gray modes, first reduces a copy through ColorReduction. ColourPositions builds the palette,
 * numbering colours as the scan meets them. The guard functions decide, in a fixed order, whether
 * a built frame may be sent, and word the refusal.
 */
#include "DisplayFrame.h"

#include "csource/ColorReduction.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace DisplayFrame {

namespace {

// Frames read colours straight from the scan lines; every other layout goes through RGB32 once.
QImage readable(const QImage &picture)
{
    // The two 32-bit layouts are read as QRgb arrays as they are; any other format, indexed ones
    // included, is converted once.
    if (picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32)
        return picture;
    return picture.convertToFormat(QImage::Format_RGB32);
}

// Low byte first; bits above 16 are dropped, so 70000 is written as 4464.
inline char *put16(char *p, int value)
{
    p[0] = char(value & 0xFF);
    p[1] = char((value >> 8) & 0xFF);
    return p + 2;
}

// Six two-byte fields make the HeaderSize of 12; the length passed in counts the payload after the
// header plus 6.
char *putHeader(char *p, int length, int x, int y, int w, int h, int paletteBytes)
{
    p = put16(p, length);
    p = put16(p, x);
    p = put16(p, y);
    p = put16(p, w);
    p = put16(p, h);
    return put16(p, paletteBytes);
}

// Position of each distinct colour in order of first appearance. Open addressing keeps the
// lookup constant however many colours a "Mono" picture has; the order is what the linear
// search of the palette list would give.
class ColourPositions
{
public:
    // The table is the smallest power of two from 64 up that holds twice the pixel count, so it is
    // at most half full even if every pixel differs, and the probe loop always reaches a free
    // slot. For 100 pixels: size 256, bits 8, mask 255, shift 24.
    explicit ColourPositions(qsizetype pixels)
    {
        std::size_t size = 64;
        int bits = 6;
        while (size < std::size_t(pixels) * 2) {
            size *= 2;
            ++bits;
        }
        m_mask = size - 1;
        m_shift = 32 - bits;
        // Zero-filled in one sweep; a key of 0 marks a free slot.
        m_slots.reset(new Slot[size]());
        m_colours.reserve(std::size_t(std::min<qsizetype>(pixels, 1024)));
    }

    // The position of an opaque colour (alpha 0xFF, so never 0), added at the end when new.
    int positionOf(quint32 argb)
    {
        // Runs of one colour are the common case in drawn pictures.
        if (argb == m_lastColour)
            return m_lastPosition;
        // The product's top bits depend on every bit of the colour; its low bits would not.
        std::size_t slot = quint32(argb * 2654435761u) >> m_shift;
        // Linear probing from the hashed slot, wrapping at the table's end, until the colour or a
        // free slot turns up.
        while (m_slots[slot].key != 0) {
            if (m_slots[slot].key == argb)
                return remember(argb, m_slots[slot].position);
            slot = (slot + 1) & m_mask;
        }
        // Positions follow first appearance and equal the colour's index in m_colours.
        m_slots[slot].key = argb;
        m_slots[slot].position = int(m_colours.size());
        m_colours.push_back(argb);
        return remember(argb, m_slots[slot].position);
    }

    const std::vector<quint32> &colours() const { return m_colours; }

private:
    // A colour and its palette position; key 0 is a free slot.
    struct Slot {
        quint32 key;
        int position;
    };

    int remember(quint32 argb, int position)
    {
        m_lastColour = argb;
        m_lastPosition = position;
        return position;
    }

    std::size_t m_mask = 0;
    int m_shift = 26;
    // Starts at 0, which no opaque colour equals, so the first lookup never takes the shortcut.
    quint32 m_lastColour = 0;
    int m_lastPosition = 0;
    std::unique_ptr<Slot[]> m_slots;
    std::vector<quint32> m_colours;
};

} // namespace

QByteArray buildTrueColor(const QImage &picture, int x, int y)
{
    if (picture.isNull())
        return {};
    const QImage image = readable(picture);
    const int w = image.width();
    const int h = image.height();
    const qsizetype pixels = qsizetype(w) * h;
    QByteArray frame(HeaderSize + 3 * pixels, Qt::Uninitialized);
    // A 2 x 2 picture gives 12 + 12 bytes and a length field of 18; only 16 bits of the length are
    // kept.
    char *p = putHeader(frame.data(), int((3 * pixels + 6) & 0xFFFF), x, y, w, h, 0);
    for (int row = 0; row < h; ++row) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(row));
        for (int col = 0; col < w; ++col) {
            const QRgb c = line[col];
            p[0] = char(qRed(c));
            p[1] = char(qGreen(c));
            p[2] = char(qBlue(c));
            p += 3;
        }
    }
    return frame;
}

QByteArray buildPalette(const QImage &picture, int x, int y)
{
    if (picture.isNull())
        return {};
    const QImage image = readable(picture);
    const int w = image.width();
    const int h = image.height();
    const qsizetype pixels = qsizetype(w) * h;

    // Indices first: the palette's length is known only after the scan.
    QByteArray indices(pixels, Qt::Uninitialized);
    char *ip = indices.data();
    ColourPositions positions(pixels);
    for (int row = 0; row < h; ++row) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(row));
        // Alpha is forced to 0xFF, so colours that differ only in alpha share one palette entry
        // and no key is ever 0, the free-slot mark.
        for (int col = 0; col < w; ++col)
            *ip++ = char(positions.positionOf(line[col] | 0xFF000000u) & 0xFF);
    }

    const std::vector<quint32> &colours = positions.colours();
    const qsizetype paletteBytes = 3 * qsizetype(colours.size());
    // Example: a 4 x 2 picture of two colours has 6 palette bytes, so the frame is 12 + 6 + 8 = 26
    // bytes and its length field 8 + 6 + 6 = 20.
    QByteArray frame(HeaderSize + paletteBytes + pixels, Qt::Uninitialized);
    char *p = putHeader(frame.data(), int((pixels + paletteBytes + 6) & 0xFFFF), x, y, w, h,
                        int(paletteBytes & 0xFFFF));
    for (quint32 c : colours) {
        p[0] = char(qRed(c));
        p[1] = char(qGreen(c));
        p[2] = char(qBlue(c));
        p += 3;
    }
    memcpy(p, indices.constData(), std::size_t(pixels));
    return frame;
}

QByteArray build(const QImage &picture, ColorMode mode, int x, int y)
{
    switch (mode) {
    case ColorMode::True:
        return buildTrueColor(picture, x, y);
    case ColorMode::Mono:
        return buildPalette(picture, x, y);
    case ColorMode::Palette256:
    case ColorMode::Gray: {
        // reduce works in place, so it runs on a copy; its result carries at most 256 colours, so
        // every position the palette scan gives fits its index byte.
        QImage copy = picture.copy();
        ColorReduction::reduce(copy, mode == ColorMode::Palette256 ? ColorReduction::Palette256
                                                                   : ColorReduction::Grayscale);
        return buildPalette(copy, x, y);
    }
    }
    return {};
}

bool sourceFits(QSize sourceSize)
{
    return sourceSize.width() <= MaxSourceWidth && sourceSize.height() <= MaxSourceHeight;
}

// The checks run in the order of the Guard enum and the first failure is returned, so a
// disconnected link hides an oversized picture. A 256 x 256 source and a frame of exactly 8192
// bytes both pass.
Guard refusingGuard(bool connected, QSize sourceSize, qsizetype frameBytes)
{
    if (!connected)
        return Guard::NotConnected;
    if (!sourceFits(sourceSize))
        return Guard::SourceTooLarge;
    if (frameBytes > MaxFrameBytes)
        return Guard::FrameTooLong;
    return Guard::None;
}

QString guardReason(Guard guard, QSize sourceSize, qsizetype frameBytes)
{
    switch (guard) {
    case Guard::None:
        return {};
    case Guard::NotConnected:
        return QStringLiteral("the link to the display is not connected");
    case Guard::SourceTooLarge:
        return QStringLiteral("the picture is %1 x %2 pixels and the display link takes pictures "
                              "of at most %3 x %4")
            .arg(sourceSize.width())
            .arg(sourceSize.height())
            .arg(MaxSourceWidth)
            .arg(MaxSourceHeight);
    case Guard::FrameTooLong:
        return QStringLiteral("it is %1 bytes long and the display link takes frames of at most "
                              "%2 bytes")
            .arg(frameBytes)
            .arg(MaxFrameBytes);
    }
    return {};
}

QString guardSentence(Guard guard, QSize sourceSize, qsizetype frameBytes)
{
    if (guard == Guard::None)
        return {};
    return QStringLiteral("The frame was not sent: ") + guardReason(guard, sourceSize, frameBytes) +
           QLatin1Char('.');
}

// On an unknown name *mode is left untouched; names are compared exactly, case included.
bool modeFromName(const QString &name, ColorMode *mode)
{
    if (name == QLatin1String("true"))
        *mode = ColorMode::True;
    else if (name == QLatin1String("8bit"))
        *mode = ColorMode::Palette256;
    else if (name == QLatin1String("gray"))
        *mode = ColorMode::Gray;
    else if (name == QLatin1String("mono"))
        *mode = ColorMode::Mono;
    else
        return false;
    return true;
}

} // namespace DisplayFrame
