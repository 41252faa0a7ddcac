/*
 * Whole-picture transforms that each read the picture as 32-bit RGB and build a new image, never
 * writing to the input. The row() helpers give typed access to scanlines. mappedChannels applies a
 * 256-entry lookup table to every channel, which brightened builds from brightenedChannel. doubled
 * and halved do no size check of their own: canDouble and canHalve decide beforehand, and
 * doubleRefusal and halveRefusal give the text for a refusal.
 */
#include "tools/PictureTransforms.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace PictureTransforms {

namespace {

// Every transform reads and writes 32-bit pixels, 0xffRRGGBB.
QImage asRgb32(const QImage &picture)
{
    // Skips the conversion when the picture is already in the format every transform indexes as
    // QRgb.
    return picture.format() == QImage::Format_RGB32 ? picture
                                                    : picture.convertToFormat(QImage::Format_RGB32);
}

const QRgb *row(const QImage &image, int y)
{
    return reinterpret_cast<const QRgb *>(image.constScanLine(y));
}

QRgb *row(QImage &image, int y)
{
    return reinterpret_cast<QRgb *>(image.scanLine(y));
}

// The result of a per-channel mapping applied to every pixel.
QImage mappedChannels(const QImage &picture, const std::array<uchar, 256> &map)
{
    const QImage src = asRgb32(picture);
    QImage out(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb *in = row(src, y);
        QRgb *to = row(out, y);
        for (int x = 0; x < src.width(); ++x) {
            const QRgb p = in[x];
            // qRgb sets alpha to 0xFF, so the output is opaque whatever the table holds.
            to[x] = qRgb(map[qRed(p)], map[qGreen(p)], map[qBlue(p)]);
        }
    }
    return out;
}

} // namespace

QImage rolled(const QImage &picture, Direction direction, bool roll, ColorRef back)
{
    const QImage src = asRgb32(picture);
    const int w = src.width();
    const int h = src.height();
    QImage out(src.size(), QImage::Format_RGB32);
    // A zero-sized or unallocatable image is null, and returning it here keeps the loops away from
    // an empty buffer.
    if (out.isNull())
        return out;
    const QRgb fill = Colors::toRgb(back);
    const auto copyRow = [&](int toY, int fromY) {
        std::memcpy(row(out, toY), row(src, fromY), size_t(w) * sizeof(QRgb));
    };
    switch (direction) {
    case Direction::Left:
    case Direction::Right: {
        const bool left = direction == Direction::Left;
        for (int y = 0; y < h; ++y) {
            const QRgb *in = row(src, y);
            QRgb *to = row(out, y);
            // The column that leaves on one side and the one it becomes on the other.
            const int leaving = left ? 0 : w - 1;
            const int entering = left ? w - 1 : 0;
            // Shifting left gives to[x] = in[x + 1] for x < w - 1; with w = 4, in[0] then comes
            // back at to[3] when rolling, or fill goes there.
            if (left)
                std::memmove(to, in + 1, size_t(w - 1) * sizeof(QRgb));
            else
                std::memmove(to + 1, in, size_t(w - 1) * sizeof(QRgb));
            to[entering] = roll ? in[leaving] : fill;
        }
        break;
    }
    case Direction::Up:
    case Direction::Down: {
        const bool up = direction == Direction::Up;
        for (int y = 0; y + 1 < h; ++y)
            up ? copyRow(y, y + 1) : copyRow(y + 1, y);
        const int entering = up ? h - 1 : 0;
        const int leaving = up ? 0 : h - 1;
        if (roll) {
            copyRow(entering, leaving);
        } else {
            QRgb *to = row(out, entering);
            std::fill(to, to + w, fill);
        }
        break;
    }
    }
    return out;
}

QImage rotatedRight(const QImage &picture)
{
    const QImage src = asRgb32(picture);
    const int w = src.width();
    const int h = src.height();
    QImage out(h, w, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    // Result pixel (h - 1 - y, x) is picture pixel (x, y): picture row y is result column
    // h - 1 - y, read top to bottom.
    const qsizetype stride = out.bytesPerLine() / qsizetype(sizeof(QRgb));
    QRgb *base = row(out, 0);
    for (int y = 0; y < h; ++y) {
        const QRgb *in = row(src, y);
        QRgb *column = base + (h - 1 - y);
        for (int x = 0; x < w; ++x)
            column[x * stride] = in[x];
    }
    return out;
}

QImage rotatedLeft(const QImage &picture)
{
    const QImage src = asRgb32(picture);
    const int w = src.width();
    const int h = src.height();
    QImage out(h, w, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    // Result pixel (y, w - 1 - x) is picture pixel (x, y).
    const qsizetype stride = out.bytesPerLine() / qsizetype(sizeof(QRgb));
    QRgb *base = row(out, 0);
    for (int y = 0; y < h; ++y) {
        const QRgb *in = row(src, y);
        for (int x = 0; x < w; ++x)
            base[(w - 1 - x) * stride + y] = in[x];
    }
    return out;
}

QImage flippedHorizontally(const QImage &picture)
{
    const QImage src = asRgb32(picture);
    QImage out(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y)
        std::reverse_copy(row(src, y), row(src, y) + src.width(), row(out, y));
    return out;
}

QImage inverted(const QImage &picture)
{
    const QImage src = asRgb32(picture);
    QImage out(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb *in = row(src, y);
        QRgb *to = row(out, y);
        for (int x = 0; x < src.width(); ++x)
            to[x] = ~in[x] | 0xFF000000u;
    }
    return out;
}

// Up, 10 gives (1050 + 50) / 100 = 11 and 9 gives 995 / 100 = 9. Down, 10 gives (950 - 50 + 99) /
// 100 = 9. At 255 up the 268 is clamped to 255. Step 0 leaves the channel unchanged.
int brightenedChannel(int channel, int step)
{
    // With integers, the exact product c * 105 / 100 or c * 95 / 100: up rounds a tie up,
    // down rounds it down.
    const int c = std::clamp(channel, 0, 255);
    int result = c;
    if (step > 0)
        result = (c * 105 + 50) / 100;
    else if (step < 0)
        result = (c * 95 - 50 + 99) / 100; // the ceiling of (c * 95 - 50) / 100, never negative
    return std::clamp(result, 0, 255);
}

QImage brightened(const QImage &picture, int step)
{
    // The table holds all 256 possible channel values, so the arithmetic runs 256 times rather
    // than once per pixel.
    std::array<uchar, 256> map{};
    for (int c = 0; c < 256; ++c)
        map[size_t(c)] = uchar(brightenedChannel(c, step));
    return mappedChannels(picture, map);
}

QImage filled(const QImage &picture, ColorRef back)
{
    // Only the size of picture is used; its pixels are never read.
    QImage out(picture.size(), QImage::Format_RGB32);
    out.fill(Colors::toRgb(back));
    return out;
}

bool canDouble(QSize size)
{
    // The largest side allowed is 127, which becomes 254.
    return size.width() < 128 && size.height() < 128;
}

QImage doubled(const QImage &picture)
{
    const QImage src = asRgb32(picture);
    const int w = src.width();
    QImage out(w * 2, src.height() * 2, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    for (int y = 0; y < src.height(); ++y) {
        const QRgb *in = row(src, y);
        QRgb *to = row(out, 2 * y);
        for (int x = 0; x < w; ++x)
            to[2 * x] = to[2 * x + 1] = in[x];
        // Each source row fills output row 2y with doubled pixels, and that row is then copied
        // whole to 2y + 1.
        std::memcpy(row(out, 2 * y + 1), to, size_t(2 * w) * sizeof(QRgb));
    }
    return out;
}

bool canHalve(QSize size)
{
    // A 9 x 9 picture, the smallest allowed, halves to 4 x 4.
    return size.width() > 8 && size.height() > 8;
}

QImage halved(const QImage &picture)
{
    const QImage src = asRgb32(picture);
    // Integer division drops an odd last column or row: width 9 reads source columns 0, 2, 4 and 6
    // only.
    QImage out(src.width() / 2, src.height() / 2, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    for (int y = 0; y < out.height(); ++y) {
        const QRgb *in = row(src, 2 * y);
        QRgb *to = row(out, y);
        for (int x = 0; x < out.width(); ++x)
            to[x] = in[2 * x];
    }
    return out;
}

QString doubleRefusal()
{
    // The user-facing text for a refused size change.
    return QStringLiteral("The resolution of the source image is too high to enlarge it further.");
}

QString halveRefusal()
{
    return QStringLiteral("The resolution of the source image is too small to reduce it further.");
}

} // namespace PictureTransforms
