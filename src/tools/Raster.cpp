/*
 * Cell geometry for the pointer tools. lineCells walks a Bresenham line; drawLine uses it for
 * width 1 and a distance-to-segment test for wider lines. dashedPreview lays out a dash pattern in
 * view pixels, floodFill fills a scanline region, gradient paints along one axis, and cellsBetween
 * and fillCells cover rectangles. The drawing functions first convert the picture to RGB32 unless
 * it is RGB32 or ARGB32, so that row() can index it as QRgb. They then report the area they
 * changed, or whether they drew anything.
 */
#include "tools/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace Raster {

namespace {

inline QRgb *row(QImage &image, int y)
{
    return reinterpret_cast<QRgb *>(image.scanLine(y));
}

// Rounds half to even (the default rounding mode of the floating-point unit).
inline int roundEven(double value)
{
    // With the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(value));
}

} // namespace

QVector<QPoint> lineCells(QPoint a, QPoint b)
{
    QVector<QPoint> cells;
    const int dx = std::abs(b.x() - a.x());
    const int dy = -std::abs(b.y() - a.y());
    const int sx = a.x() < b.x() ? 1 : -1;
    const int sy = a.y() < b.y() ? 1 : -1;
    cells.reserve(std::max(dx, -dy) + 1);
    // dy is kept negative, so err measures the error on both axes at once. For a = (0, 0) and b =
    // (3, 1), this gives (0, 0), (1, 0), (2, 1) and (3, 1).
    int err = dx + dy;
    QPoint p = a;
    for (;;) {
        cells.append(p);
        if (p == b)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            p.rx() += sx;
        }
        if (e2 <= dx) {
            err += dx;
            p.ry() += sy;
        }
    }
    return cells;
}

QRect drawLine(QImage &picture, QPoint from, QPoint to, int width, QRgb colour)
{
    // A zero-length line draws nothing even at width 1, although lineCells would return one cell.
    if (from == to || picture.isNull())
        return {};
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    const QRect bounds = picture.rect();
    QRect changed;
    const auto paint = [&](int x, int y) {
        if (!bounds.contains(x, y))
            return;
        row(picture, y)[x] = colour;
        // changed grows as the union of painted cells, so it stays empty when every cell falls
        // outside the picture.
        changed |= QRect(x, y, 1, 1);
    };
    width = std::clamp(width, 1, 5);
    if (width == 1) {
        for (const QPoint &c : lineCells(from, to))
            paint(c.x(), c.y());
        return changed;
    }
    // The segment between the (possibly shifted) centres, and every cell whose centre is within
    // width / 2 of it.
    const double shift = width % 2 == 0 ? 0.5 : 0.0;
    const double ax = from.x() + shift, ay = from.y() + shift;
    const double bx = to.x() + shift, by = to.y() + shift;
    const double vx = bx - ax, vy = by - ay;
    const double lengthSquared = vx * vx + vy * vy;
    const double radius = width / 2.0;
    // The small epsilon keeps cells lying exactly at the radius from being lost to rounding.
    const double limit = radius * radius + 1e-9;
    // The search covers the endpoints' bounding box widened by reach on each side and clipped to
    // the picture; width 3 gives radius 1.5 and reach 3.
    const int reach = int(std::ceil(radius)) + 1;
    const int x0 = std::max(bounds.left(), std::min(from.x(), to.x()) - reach);
    const int x1 = std::min(bounds.right(), std::max(from.x(), to.x()) + reach);
    const int y0 = std::max(bounds.top(), std::min(from.y(), to.y()) - reach);
    const int y1 = std::min(bounds.bottom(), std::max(from.y(), to.y()) + reach);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // The nearest point of the segment to the cell's centre.
            const double t = std::clamp(((x - ax) * vx + (y - ay) * vy) / lengthSquared, 0.0, 1.0);
            const double ex = x - (ax + t * vx);
            const double ey = y - (ay + t * vy);
            if (ex * ex + ey * ey <= limit)
                paint(x, y);
        }
    }
    return changed;
}

QVector<PreviewPoint> dashedPreview(QPoint start, QPoint end)
{
    const int dx = end.x() - start.x();
    const int dy = end.y() - start.y();
    const int n = std::max(std::abs(dx), std::abs(dy));
    QVector<PreviewPoint> points;
    // With no length the step sizes below would divide by zero.
    if (n == 0) {
        points.append({start, true});
        return points;
    }
    const double sx = double(dx) / n;
    const double sy = double(dy) / n;
    points.reserve(n + 1);
    int counter = 0;
    for (int i = 0; i <= n; ++i) {
        const QPoint at(roundEven(start.x() + i * sx), roundEven(start.y() + i * sy));
        // Points come in cycles of 13: 6 black, 6 white, then one left out, so indexes 12, 25 and
        // so on are never returned.
        if (counter < 6) {
            points.append({at, true});
            ++counter;
        } else if (counter < 12) {
            points.append({at, false});
            ++counter;
        } else {
            counter = 0; // this point is left as it is
        }
    }
    return points;
}

QRect floodFill(QImage &picture, QPoint seed, QRgb colour)
{
    if (!picture.rect().contains(seed))
        return {};
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    // Only red, green and blue are compared, so the alpha byte of a cell does not decide whether
    // it belongs to the region.
    const QRgb target = row(picture, seed.y())[seed.x()] & 0xFFFFFF;
    const QRgb paint = colour | 0xFF000000u;
    // Without this check, painted cells would still match target, and the fill would keep
    // re-pushing them and never end.
    if (target == (colour & 0xFFFFFF))
        return {};
    const int w = picture.width();
    const int h = picture.height();
    const auto matches = [&](const QRgb *r, int x) { return (r[x] & 0xFFFFFF) == target; };
    // Scanlines: fill a run, then look for runs to fill in the rows above and below it. Painted
    // cells no longer match, so nothing is visited twice.
    std::vector<QPoint> pending{seed};
    // The bounding box starts at the seed and grows with every painted run.
    int left = seed.x(), right = seed.x(), top = seed.y(), bottom = seed.y();
    while (!pending.empty()) {
        const QPoint p = pending.back();
        pending.pop_back();
        QRgb *r = row(picture, p.y());
        // A point may already have been painted by another run since it was pushed; it no longer
        // matches and is skipped.
        if (!matches(r, p.x()))
            continue;
        int x0 = p.x();
        while (x0 > 0 && matches(r, x0 - 1))
            --x0;
        int x1 = p.x();
        while (x1 + 1 < w && matches(r, x1 + 1))
            ++x1;
        std::fill(r + x0, r + x1 + 1, paint);
        left = std::min(left, x0);
        right = std::max(right, x1);
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
        for (const int y : {p.y() - 1, p.y() + 1}) {
            if (y < 0 || y >= h)
                continue;
            const QRgb *next = row(picture, y);
            for (int x = x0; x <= x1; ++x) {
                // Only the leftmost cell of each matching stretch within x0..x1 is pushed. When
                // popped, the run extends past x0 or x1 on its own.
                if (matches(next, x) && (x == x0 || !matches(next, x - 1)))
                    pending.push_back(QPoint(x, y));
            }
        }
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

bool gradient(QImage &picture, QPoint start, QPoint end, QRgb a, QRgb b)
{
    const int dx = end.x() - start.x();
    const int dy = end.y() - start.y();
    if ((dx == 0 && dy == 0) || picture.isNull())
        return false;
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    // Horizontal only when strictly dominant, so a drag of equal lengths goes vertical. The chosen
    // length is then never zero.
    const bool horizontal = std::abs(dx) > std::abs(dy);
    const int length = horizontal ? dx : dy;
    const int origin = horizontal ? start.x() : start.y();
    // The colour at each position along the axis.
    const int positions = horizontal ? picture.width() : picture.height();
    std::vector<QRgb> colours(static_cast<size_t>(positions));
    const auto channel = [](int from, int to, double t) {
        // Going from 0 to 255 at t = 0.5 gives 127.5, which rounds to 128.
        return std::clamp(roundEven(from + (to - from) * t), 0, 255);
    };
    for (int i = 0; i < positions; ++i) {
        // length keeps its sign, so a goes on the start's side in either direction. With start x
        // 10 and end x 5, x = 12 gives t = -0.4 (a), and x = 3 gives t = 1.4 (b).
        const double t = double(i - origin) / length;
        if (t < 0)
            colours[size_t(i)] = a | 0xFF000000u;
        else if (t > 1)
            colours[size_t(i)] = b | 0xFF000000u;
        else
            colours[size_t(i)] =
                qRgb(channel(qRed(a), qRed(b), t), channel(qGreen(a), qGreen(b), t),
                     channel(qBlue(a), qBlue(b), t));
    }
    // The colours are worked out once per position along the axis. Each row then copies them
    // (horizontal) or is filled with its own entry (vertical).
    for (int y = 0; y < picture.height(); ++y) {
        QRgb *r = row(picture, y);
        if (horizontal)
            std::copy(colours.begin(), colours.end(), r);
        else
            std::fill(r, r + picture.width(), colours[size_t(y)]);
    }
    return true;
}

QRect cellsBetween(QPoint a, QPoint b)
{
    // With a = (5, 2) and b = (1, 4), the result spans columns 1 to 4 and rows 2 to 3. An equal
    // coordinate makes right fall below left, which gives an empty rectangle.
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()) - 1, std::max(a.y(), b.y()) - 1));
}

QRect fillCells(QImage &picture, const QRect &area, QRgb colour)
{
    // Clipping first means only cells inside the picture are written and returned.
    const QRect inside = area & picture.rect();
    if (inside.isEmpty())
        return {};
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        QRgb *r = row(picture, y);
        std::fill(r + inside.left(), r + inside.right() + 1, colour | 0xFF000000u);
    }
    return inside;
}

} // namespace Raster
