#include "picture/Transparency.h"

#include <QPainter>

#include <algorithm>

namespace Transparency {

namespace {

constexpr QRgb RgbMask = 0x00FFFFFFu;

bool isDirect32(QImage::Format format)
{
    // An opaque colour is stored as the QRgb itself in these formats.
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

// The source's pixels as QRgb values whose low 24 bits are the colour whatever the alpha;
// premultiplied formats would darken the colour of a pixel that is not fully opaque.
QImage colourReadable(const QImage &source)
{
    if (source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32)
        return source;
    return source.convertToFormat(QImage::Format_ARGB32);
}

// Runs draw on target as a 32-bit image. Any other format goes through a copy and back, so the
// caller's image keeps its format (an indexed picture keeps its exact colours while it has no
// more than 256 of them).
template <typename Draw> void onDirect32(QImage &target, Draw draw)
{
    if (isDirect32(target.format())) {
        draw(target);
        return;
    }
    const QImage::Format original = target.format();
    QImage work = target.convertToFormat(target.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                  : QImage::Format_RGB32);
    draw(work);
    target = work.convertToFormat(original);
}

// Copies source's pixels, made opaque, to target at (x, y), clipped; with skipKey, pixels whose
// colour equals key (alpha ignored) are left out.
void copyPixels(int x, int y, const QImage &source, QImage &target, bool skipKey, QRgb key)
{
    const QImage src = colourReadable(source);
    const qint64 firstColumn = std::max<qint64>(0, -qint64(x));
    const qint64 endColumn = std::min<qint64>(src.width(), qint64(target.width()) - x);
    const qint64 firstRow = std::max<qint64>(0, -qint64(y));
    const qint64 endRow = std::min<qint64>(src.height(), qint64(target.height()) - y);
    if (firstColumn >= endColumn || firstRow >= endRow)
        return;

    key &= RgbMask;
    for (qint64 r = firstRow; r < endRow; ++r) {
        const QRgb *in = reinterpret_cast<const QRgb *>(src.constScanLine(int(r)));
        QRgb *out = reinterpret_cast<QRgb *>(target.scanLine(int(y + r)));
        for (qint64 i = firstColumn; i < endColumn; ++i) {
            const QRgb colour = in[i] & RgbMask;
            if (skipKey && colour == key)
                continue;
            out[x + i] = 0xFF000000u | colour;
        }
    }
}

bool isEmpty(const QImage &image)
{
    return image.isNull() || image.width() <= 0 || image.height() <= 0;
}

} // namespace

ColorRef keyFor(const QImage &picture, Mode mode, ColorRef fixedColor)
{
    // A picture without pixels has no bottom-left colour; the fixed one is the only key left.
    if (mode == Mode::Fixed || isEmpty(picture))
        return fixedColor;
    return Colors::fromRgb(picture.pixel(0, picture.height() - 1));
}

void drawBitmapTransparent(int x, int y, bool useTransparency, Mode mode, ColorRef fixedColor,
                           const QImage &source, QImage &target)
{
    if (isEmpty(source) || isEmpty(target))
        return;
    // A bitmap is opaque, so the plain draw is the same copy without a key.
    const QRgb key = Colors::toRgb(keyFor(source, mode, fixedColor));
    onDirect32(target, [&](QImage &t) { copyPixels(x, y, source, t, useTransparency, key); });
}

void drawPngTransparent(int x, int y, bool useTransparency, Mode mode, ColorRef fixedColor,
                        const QImage &png, QImage &target)
{
    if (isEmpty(png) || isEmpty(target))
        return;
    if (useTransparency) {
        const QRgb key = Colors::toRgb(keyFor(png, mode, fixedColor));
        onDirect32(target, [&](QImage &t) { copyPixels(x, y, png, t, true, key); });
        return;
    }
    onDirect32(target, [&](QImage &t) {
        QPainter painter(&t);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QPoint(x, y), png);
    });
}

QImage setPngAlphaFromColor(const QImage &png, ColorRef colour)
{
    if (png.isNull())
        return QImage();
    QImage out = png.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = Colors::toRgb(colour) & RgbMask;
    for (int r = 0; r < out.height(); ++r) {
        QRgb *px = reinterpret_cast<QRgb *>(out.scanLine(r));
        for (int i = 0; i < out.width(); ++i) {
            const QRgb rgb = px[i] & RgbMask;
            px[i] = (rgb == key ? 0u : 0xFF000000u) | rgb;
        }
    }
    return out;
}

} // namespace Transparency
