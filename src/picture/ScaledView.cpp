#include "picture/ScaledView.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

namespace ScaledView {

namespace {

// Length of a dash and of the gap after it along a dashed cross line, in screen pixels.
constexpr int DashOn = 4;
constexpr int DashOff = 2;

bool isDirect32(QImage::Format format)
{
    // In these formats an opaque colour is stored as the QRgb itself, so pixels can be written
    // straight into the scan lines.
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

// Keeps the pixel memory of the last released scaled bitmap for the next render of the same
// size. A refresh replaces a bitmap of unchanged size again and again, and on a large picture
// the page faults of fresh memory cost several times the rendering itself. One spare is enough:
// the view holds the current bitmap while the next one is made into the spare.
class BufferPool
{
public:
    struct Block {
        uchar *data;
        size_t bytes;
    };

    static BufferPool &instance()
    {
        // Never destroyed: an image may release its pixels during static destruction.
        static BufferPool *pool = new BufferPool;
        return *pool;
    }

    // A block of exactly bytes, or nullptr when memory runs out.
    Block *take(size_t bytes)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_spare && m_spare->bytes == bytes)
                return std::exchange(m_spare, nullptr);
            // A spare of another size belongs to a picture or magnification no longer shown.
            discard(std::exchange(m_spare, nullptr));
        }
        uchar *data = static_cast<uchar *>(std::malloc(bytes));
        return data ? new Block{data, bytes} : nullptr;
    }

    void give(Block *block)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        discard(std::exchange(m_spare, block));
    }

    static void release(void *block) { instance().give(static_cast<Block *>(block)); }

private:
    static void discard(Block *block)
    {
        if (!block)
            return;
        std::free(block->data);
        delete block;
    }

    std::mutex m_mutex;
    Block *m_spare = nullptr;
};

bool fitsLimits(qint64 width, qint64 height, int s)
{
    const qint64 w = width * s;
    const qint64 h = height * s;
    return w <= MaxScaledSide && h <= MaxScaledSide && w * h <= MaxScaledPixels;
}

} // namespace

int effectiveMagnification(int width, int height, int requested)
{
    int s = std::clamp(requested, MinMagnification, MaxMagnification);
    while (s > MinMagnification && !fitsLimits(std::max(width, 0), std::max(height, 0), s))
        --s;
    return s;
}

QImage renderScaled(const QImage &source, int s)
{
    if (source.isNull())
        return QImage();
    s = std::max(s, 1);

    // Both formats hold the colour in the low 24 bits whatever the alpha, which is ignored.
    const QImage src =
        (source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32)
            ? source
            : source.convertToFormat(QImage::Format_RGB32);
    const int w = src.width();
    const int h = src.height();
    const qint64 outWidth = qint64(w) * s;
    const qint64 outHeight = qint64(h) * s;
    if (outWidth > std::numeric_limits<int>::max() / 4 ||
        outHeight > std::numeric_limits<int>::max() / 4)
        return QImage();

    const qsizetype stride = qsizetype(outWidth) * qsizetype(sizeof(QRgb));
    BufferPool::Block *block = BufferPool::instance().take(size_t(stride) * size_t(outHeight));
    if (!block)
        return QImage();
    QImage out(block->data, int(outWidth), int(outHeight), stride, QImage::Format_RGB32,
               &BufferPool::release, block);
    if (out.isNull()) {
        BufferPool::release(block);
        return out;
    }

    uchar *bits = out.bits();
    const size_t rowBytes = size_t(outWidth) * sizeof(QRgb);
    for (int r = 0; r < h; ++r) {
        const QRgb *in = reinterpret_cast<const QRgb *>(src.constScanLine(r));
        uchar *firstLine = bits + qsizetype(r) * s * stride;
        QRgb *p = reinterpret_cast<QRgb *>(firstLine);
        for (int c = 0; c < w; ++c) {
            p = std::fill_n(p, s, in[c] | 0xFF000000u);
        }
        // The other s - 1 lines of the block row are the same, so copy the first one.
        for (int k = 1; k < s; ++k)
            std::memcpy(firstLine + k * stride, firstLine, rowBytes);
    }
    return out;
}

// Placement choices where a canvas pen would leave them open: a 2-pixel line at coordinate v
// covers v - 1 and v (it straddles the block edge), clipped to the image, so at 0 only 0 is
// painted; a dashed line is DashOn pixels of the cross colour then DashOff pixels of the gap
// colour, starting with a dash at 0 and counted along the line's length. The grid goes down
// first and the cross on top of it.
void drawGridAndCross(QImage &scaled, int s, const GridOptions &options)
{
    drawGridAndCrossIn(scaled, s, options, scaled.rect());
}

void drawGridAndCrossIn(QImage &scaled, int s, const GridOptions &options, QRect clip)
{
    clip &= scaled.rect();
    if (!options.grid || scaled.isNull() || s < 1 || clip.isEmpty())
        return;
    // Lines are written straight into the pixels; renderScaled's images need no conversion.
    if (!isDirect32(scaled.format()))
        scaled = scaled.convertToFormat(QImage::Format_RGB32);

    const int wv = scaled.width();
    const int hv = scaled.height();
    const int nx = wv / s;
    const int ny = hv / s;
    const int extra = (options.crossDoubleWidth && options.cross) ? 1 : 0;
    const QRgb gridRgb = Colors::toRgb(GridColor);

    // Only the line through the middle can be widened; it is the one the cross overlays.
    std::vector<int> gridColumns;
    gridColumns.reserve(size_t(std::max(nx, 1)) + 1);
    for (int c = 1; c < nx; ++c) {
        const int x = c * s;
        if (extra && x == wv / 2)
            gridColumns.push_back(x - 1);
        gridColumns.push_back(x);
    }
    std::vector<char> gridRow(size_t(hv), 0);
    for (int d = 1; d < ny; ++d) {
        const int y = d * s;
        if (extra && y == hv / 2)
            gridRow[size_t(y - 1)] = 1;
        gridRow[size_t(y)] = 1;
    }

    uchar *bits = scaled.bits();
    const qsizetype stride = scaled.bytesPerLine();
    auto line = [bits, stride](int y) { return reinterpret_cast<QRgb *>(bits + y * stride); };

    const int left = clip.left();
    const int right = clip.right();
    const auto firstColumn = std::lower_bound(gridColumns.begin(), gridColumns.end(), left);
    const auto pastColumns = std::upper_bound(gridColumns.begin(), gridColumns.end(), right);
    // Row by row rather than line by line: the vertical lines then touch memory in order.
    for (int y = clip.top(); y <= clip.bottom(); ++y) {
        QRgb *px = line(y);
        if (gridRow[size_t(y)]) {
            std::fill(px + left, px + right + 1, gridRgb);
            continue;
        }
        for (auto x = firstColumn; x != pastColumns; ++x)
            px[*x] = gridRgb;
    }

    const QRgb crossRgb = Colors::toRgb(options.cross ? options.crossColor : GridColor);
    const QRgb gapRgb = Colors::toRgb(DashGapColor);
    const bool dashed = options.crossDashLine && options.cross;
    auto penAt = [&](int along) {
        return (!dashed || along % (DashOn + DashOff) < DashOn) ? crossRgb : gapRgb;
    };

    const int xc = s * ((wv / 2) / s);
    const int yc = s * ((hv / 2) / s);
    for (int x = std::max(left, xc - extra); x <= xc && x <= right; ++x) {
        for (int y = clip.top(); y <= clip.bottom(); ++y)
            line(y)[x] = penAt(y);
    }
    for (int y = std::max(clip.top(), yc - extra); y <= yc && y <= clip.bottom(); ++y) {
        QRgb *px = line(y);
        for (int x = left; x <= right; ++x)
            px[x] = penAt(x);
    }
}

QRect repaintCells(QImage &scaled, const QImage &picture, QRect cells, int s,
                   const GridOptions &options)
{
    cells &= picture.rect();
    s = std::max(s, 1);
    if (cells.isEmpty() || scaled.size() != picture.size() * s || !isDirect32(scaled.format()))
        return {};
    const QRect pixels(cells.x() * s, cells.y() * s, cells.width() * s, cells.height() * s);
    for (int r = cells.top(); r <= cells.bottom(); ++r) {
        const QRgb *in = reinterpret_cast<const QRgb *>(picture.constScanLine(r));
        const bool direct = isDirect32(picture.format());
        for (int k = 0; k < s; ++k) {
            QRgb *px = reinterpret_cast<QRgb *>(scaled.scanLine(r * s + k));
            for (int c = cells.left(); c <= cells.right(); ++c)
                std::fill_n(px + c * s, s, (direct ? in[c] : picture.pixel(c, r)) | 0xFF000000u);
        }
    }
    if (s > 3)
        drawGridAndCrossIn(scaled, s, options, pixels);
    return pixels;
}

} // namespace ScaledView
