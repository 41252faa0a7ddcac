// Protects the colour reduction: the gray formula, the 8-bit palette that keeps pictures of up to
// 236 colours exact and dithers larger ones into at most 256, serpentine error diffusion, and the
// pictures that both modes leave alone.
#include "csource/ColorReduction.h"

#include <QList>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

using ColorReduction::Grayscale;
using ColorReduction::Palette256;

namespace {

// Alpha is forced to opaque so the colours equal the qRgb values the tests compare with, and
// colours differing only in alpha count once.
QSet<QRgb> distinctColors(const QImage &image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            seen.insert(image.pixel(x, y) | 0xFF000000u);
    }
    return seen;
}

// width x height pixels drawn from colours, every colour at least once, in a shuffled order.
QImage scattered(const QList<QRgb> &colours, int width, int height, quint32 seed)
{
    // Colours are dealt round-robin before the shuffle, so each one appears at least once when
    // there are at least as many pixels as colours. For example, three colours in 2x2 start as c0
    // c1 c2 c0.
    std::vector<QRgb> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = colours[int(i % size_t(colours.size()))];
    QRandomGenerator rng(seed);
    // A Fisher-Yates shuffle driven by a seeded generator, so a given seed always gives the same
    // picture.
    for (size_t i = pixels.size(); i > 1; --i)
        std::swap(pixels[i - 1], pixels[rng.bounded(quint32(i))]);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, pixels[size_t(y) * size_t(width) + size_t(x)]);
    }
    return image;
}

QList<QRgb> randomColours(int count, quint32 seed)
{
    QRandomGenerator rng(seed);
    QSet<QRgb> seen;
    QList<QRgb> out;
    // Redraws whenever a colour repeats, so the list holds count distinct colours, always the same
    // ones for a given seed.
    while (out.size() < count) {
        const QRgb c = qRgb(rng.bounded(256), rng.bounded(256), rng.bounded(256));
        if (!seen.contains(c)) {
            seen.insert(c);
            out << c;
        }
    }
    return out;
}

QList<QRgb> fixedColourList()
{
    // The fixed colours in the order fixedColors returns them.
    const auto &fixed = ColorReduction::fixedColors();
    return QList<QRgb>(fixed.begin(), fixed.end());
}

// Smooth gradients with noise over the whole colour range: many thousands of colours.
QImage photoLike(int w, int h, quint32 seed)
{
    QRandomGenerator rng(seed);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // n lies in -8..8; it raises red and blue and lowers green. w and h must be at least
            // 2, because the ramps divide by w - 1 and h - 1. Worked: before noise, red runs from
            // 0 at x = 0 to 255 at x = w - 1.
            const int n = int(rng.bounded(17)) - 8;
            image.setPixel(x, y,
                           qRgb(qBound(0, x * 255 / (w - 1) + n, 255),
                                qBound(0, y * 255 / (h - 1) - n, 255),
                                qBound(0, 255 - (x + y) * 255 / (w + h - 2) + n / 2, 255)));
        }
    }
    return image;
}

// At most 3 * 255 * 255 = 195075, well inside int.
int squaredDistance(QRgb a, QRgb b)
{
    const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

// The sum of absolute channel differences, from 0 to 765.
double channelDistance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
           std::abs(qBlue(a) - qBlue(b));
}

// The mapping step written plainly, to hold the fast one to: every entry compared (the picture's
// own entries before the fixed ones, the first of equals winning), serpentine rows, errors
// carried in sixteenths (7 ahead, 3 behind below, 5 below, 1 ahead below), rounded to the nearest
// whole step, and each colour kept within 0..255.
QImage plainDither(const QImage &original, const QList<QRgb> &palette)
{
    // Search order: the picture's own entries 10..245 come first, then the fixed ones as 0, 246,
    // 1, 247, ... 9, 255. With the strict less-than below, the earliest of equally near entries
    // wins.
    QList<int> order;
    for (int i = 10; i < 246; ++i)
        order << i;
    for (int i = 0; i < 10; ++i)
        order << i << 246 + i;
    const int w = original.width(), h = original.height();
    // Three carried errors per pixel, kept in sixteenths: spreading multiplies the error by its
    // weight, and the division by 16 happens when the pixel is read.
    std::vector<double> carried(size_t(w) * size_t(h) * 3, 0.0);
    QImage out(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        // Even rows run left to right, odd rows right to left.
        const int step = y % 2 == 0 ? 1 : -1;
        for (int i = 0; i < w; ++i) {
            const int x = step > 0 ? i : w - 1 - i;
            const QRgb in = original.pixel(x, y);
            int v[3] = {qRed(in), qGreen(in), qBlue(in)};
            for (int c = 0; c < 3; ++c) {
                const double e = carried[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c)];
                // floor((e + 8) / 16) rounds to the nearest step, with halves going up: e = 24
                // adds 2, e = -24 adds -1, and e = 7 adds 0.
                v[c] = qBound(0, v[c] + int(std::floor((e + 8) / 16)), 255);
            }
            const QRgb target = qRgb(v[0], v[1], v[2]);
            int best = order.first();
            for (int e : order) {
                if (squaredDistance(palette[e], target) < squaredDistance(palette[best], target))
                    best = e;
            }
            out.setPixel(x, y, palette[best]);
            // The error is taken from the clamped target, so error pushed past 0 or 255 is not
            // passed on.
            const int err[3] = {v[0] - qRed(palette[best]), v[1] - qGreen(palette[best]),
                                v[2] - qBlue(palette[best])};
            // dx is multiplied by step, so "ahead" follows the current row's direction. dy is
            // never negative, so only the left, right and bottom edges need checking, and error
            // falling outside them is dropped.
            const auto spread = [&](int dx, int dy, int weight) {
                const int tx = x + dx * step, ty = y + dy;
                if (tx < 0 || tx >= w || ty >= h)
                    return;
                for (int c = 0; c < 3; ++c)
                    carried[(size_t(ty) * size_t(w) + size_t(tx)) * 3 + size_t(c)] +=
                        weight * err[c];
            };
            // The weights sum to 16, so the whole error is handed on whenever every neighbour
            // exists.
            spread(1, 0, 7);
            spread(-1, 1, 3);
            spread(0, 1, 5);
            spread(1, 1, 1);
        }
    }
    return out;
}

// Colours that pin the palette whatever their order: 236 aligned 2x2x2 cubes, each cube one
// octree node of the deepest level. Their 1888 colours force every such node to fold, so each
// cube becomes one entry, the average of its pixels: with all eight corners equally often, the
// odd corner. Neighbouring cubes touch, so many colours lie as near to two entries and the
// carried error decides.
struct Cubes {
    QList<QRgb> corners;  // every colour once, cube after cube
    QList<QRgb> averages; // one per cube
};

Cubes alignedCubes()
{
    Cubes cubes;
    // The bases run r 20..26 and g, b 20..25, which allows 7 * 6 * 6 = 252 cubes; the loops stop
    // at 236. Worked: r = g = b = 20 gives corners from (40, 40, 40) to (41, 41, 41) and the
    // average (41, 41, 41).
    for (int r = 20; r < 27 && cubes.averages.size() < 236; ++r) {
        for (int g = 20; g < 26 && cubes.averages.size() < 236; ++g) {
            for (int b = 20; b < 26 && cubes.averages.size() < 236; ++b) {
                cubes.averages << qRgb(2 * r + 1, 2 * g + 1, 2 * b + 1);
                // Bit 0 of i picks the red corner, bit 1 the green and bit 2 the blue.
                for (int i = 0; i < 8; ++i)
                    cubes.corners << qRgb(2 * r + (i & 1), 2 * g + ((i >> 1) & 1),
                                          2 * b + (i >> 2));
            }
        }
    }
    return cubes;
}

QImage mirrored(const QImage &image)
{
    // Flips horizontally only.
    return image.mirrored(true, false);
}

} // namespace

// Each test checks one rule of reduce, which works on a picture in place, and, where it applies,
// of reducedIndexed, which returns an indexed copy with its colour table.
class TestColorReduction : public QObject
{
    Q_OBJECT

private slots:
    void grayFormula_data()
    {
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<int>("gray");
        // Worked: red gives 19635 >> 8 = 76, and yellow gives (227 * 255) >> 8 = 226. The mixed
        // row gives (770 + 30000 + 870) >> 8 = 31640 >> 8 = 123, cutting 123.6 down.
        QTest::newRow("red") << qRgb(255, 0, 0) << 76;
        QTest::newRow("green") << qRgb(0, 255, 0) << 149;
        QTest::newRow("blue") << qRgb(0, 0, 255) << 28;
        QTest::newRow("white") << qRgb(255, 255, 255) << 255;
        QTest::newRow("black") << qRgb(0, 0, 0) << 0;
        QTest::newRow("mid gray") << qRgb(128, 128, 128) << 128;
        QTest::newRow("yellow") << qRgb(255, 255, 0) << 226;
        QTest::newRow("mixed, rounds down") << qRgb(10, 200, 30) << 123;
    }

    void grayFormula()
    {
        QFETCH(QRgb, colour);
        QFETCH(int, gray);
        QImage image(5, 3, QImage::Format_RGB32);
        image.fill(colour);
        // A uniform picture must stay uniform, in 32-bit format and at the same size.
        ColorReduction::reduce(image, Grayscale);
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QCOMPARE(image.size(), QSize(5, 3));
        QCOMPARE(distinctColors(image), QSet<QRgb>{qRgb(gray, gray, gray)});

        QImage single(1, 1, QImage::Format_RGB32);
        single.fill(colour);
        // In grayscale the table is the identity ramp, so a pixel's index is its gray level.
        const QImage indexed = ColorReduction::reducedIndexed(single, Grayscale);
        QCOMPARE(indexed.format(), QImage::Format_Indexed8);
        QCOMPARE(indexed.pixelIndex(0, 0), gray);
        QCOMPARE(indexed.colorTable().size(), 256);
        for (int i = 0; i < 256; ++i)
            QCOMPARE(indexed.colorTable().at(i), qRgb(i, i, i));
    }

    // Pictures in formats other than 32-bit are read as colours, alpha ignored.
    void otherFormatsReadAsColour_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("mode");
        QTest::newRow("RGB888 gray") << int(QImage::Format_RGB888) << int(Grayscale);
        QTest::newRow("ARGB32 gray") << int(QImage::Format_ARGB32) << int(Grayscale);
        QTest::newRow("RGB16 8bit") << int(QImage::Format_RGB16) << int(Palette256);
        QTest::newRow("ARGB32 8bit") << int(QImage::Format_ARGB32) << int(Palette256);
    }

    void otherFormatsReadAsColour()
    {
        QFETCH(int, format);
        QFETCH(int, mode);
        const QList<QRgb> colours = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
        QImage image(3, 2, QImage::Format(format));
        for (int x = 0; x < 3; ++x) {
            image.setPixel(x, 0, colours[x]);
            // The second row reverses the first, so each colour appears twice.
            image.setPixel(x, 1, colours[2 - x]);
        }
        if (image.hasAlphaChannel())
            image.setPixel(1, 1, qRgba(255, 255, 255, 0));
        QImage reduced = image;
        ColorReduction::reduce(reduced, mode);
        QCOMPARE(reduced.format(), QImage::Format_RGB32);
        QCOMPARE(reduced.size(), image.size());
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                // Expected values are read back from image after setPixel, so any rounding by the
                // source format, such as RGB16's 5-6-5, is already in them.
                const QRgb in = image.pixel(x, y);
                const int g = ColorReduction::grayOf(qRed(in), qGreen(in), qBlue(in));
                // In 8-bit mode three colours stay exact, so each pixel is its input made opaque.
                const QRgb expected = mode == Grayscale ? qRgb(g, g, g) : (in | 0xFF000000u);
                QCOMPARE(reduced.pixel(x, y), expected);
            }
        }
    }

    void fixedColourTable()
    {
        const auto &fixed = ColorReduction::fixedColors();
        // Table entries 0..9 sit at their own index and entries 10..19 at 246..255, as the
        // fixedColorEntry checks show.
        QCOMPARE(fixed[0], qRgb(0, 0, 0));
        QCOMPARE(fixed[8], qRgb(192, 220, 192));
        QCOMPARE(fixed[9], qRgb(166, 202, 240));
        QCOMPARE(fixed[10], qRgb(255, 251, 240));
        QCOMPARE(fixed[11], qRgb(160, 160, 164));
        QCOMPARE(fixed[19], qRgb(255, 255, 255));
        QCOMPARE(ColorReduction::fixedColorEntry(9), 9);
        QCOMPARE(ColorReduction::fixedColorEntry(10), 246);
        QCOMPARE(ColorReduction::fixedColorEntry(19), 255);

        // The palette of a reduced picture carries them at their entries, whatever the picture.
        const QImage indexed = ColorReduction::reducedIndexed(photoLike(40, 30, 3), Palette256);
        QCOMPARE(indexed.colorTable().size(), 256);
        for (int i = 0; i < 20; ++i)
            QCOMPARE(indexed.colorTable().at(ColorReduction::fixedColorEntry(i)), fixed[size_t(i)]);
    }

    void fewColoursStayExact_data()
    {
        QTest::addColumn<QList<QRgb>>("colours");
        QTest::addColumn<QSize>("size");

        QTest::newRow("one colour") << QList<QRgb>{qRgb(17, 99, 201)} << QSize(7, 5);
        // 20 colours in 256 pixels; then 236 colours in 1920 pixels, in one row and in one column
        // of exactly 236.
        QTest::newRow("20 colours") << randomColours(20, 1) << QSize(16, 16);
        QTest::newRow("236 colours spread") << randomColours(236, 2) << QSize(48, 40);
        QTest::newRow("236 colours, one row") << randomColours(236, 3) << QSize(236, 1);
        QTest::newRow("236 colours, one column") << randomColours(236, 4) << QSize(1, 236);

        // Neighbours differing in the last bit: each still needs its own leaf.
        QList<QRgb> cluster;
        // A 7x7x7 cube allows up to 343 colours; the list is capped at 236.
        for (int r = 100; r < 107 && cluster.size() < 236; ++r)
            for (int g = 50; g < 57 && cluster.size() < 236; ++g)
                for (int b = 200; b < 207 && cluster.size() < 236; ++b)
                    cluster << qRgb(r, g, b);
        QTest::newRow("236 colours in a tiny cube") << cluster << QSize(50, 30);

        // The fixed colours themselves, plus 216 random ones.
        QList<QRgb> withFixed = fixedColourList() + randomColours(216, 5);
        QTest::newRow("fixed colours among others") << withFixed << QSize(40, 30);

        // One step away from a fixed colour must not snap onto it.
        QList<QRgb> nearFixed;
        for (QRgb c : fixedColourList()) {
            // Clamping makes white's red step and black's green step give back the fixed colour
            // itself, so the list can hold duplicates; the set comparison below allows for them.
            nearFixed << qRgb(qMin(qRed(c) + 1, 255), qGreen(c), qBlue(c))
                      << qRgb(qRed(c), qMax(qGreen(c) - 1, 0), qBlue(c));
        }
        QTest::newRow("next to the fixed colours") << nearFixed << QSize(10, 8);
    }

    void fewColoursStayExact()
    {
        QFETCH(QList<QRgb>, colours);
        QFETCH(QSize, size);
        const QImage original = scattered(colours, size.width(), size.height(), 11);
        // Checks that every colour made it into the picture, so the exact comparison below covers
        // them all.
        QCOMPARE(distinctColors(original).size(),
                 QSet<QRgb>(colours.begin(), colours.end()).size());

        QImage reduced = original;
        ColorReduction::reduce(reduced, Palette256);
        QCOMPARE(reduced.format(), QImage::Format_RGB32);
        QCOMPARE(reduced.size(), original.size());
        for (int y = 0; y < original.height(); ++y) {
            for (int x = 0; x < original.width(); ++x) {
                // Each pixel must equal its original exactly, with nothing merged and nothing
                // dithered.
                if (reduced.pixel(x, y) != original.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is #%3, expected #%4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(reduced.pixel(x, y), 8, 16)
                                         .arg(original.pixel(x, y), 8, 16)));
            }
        }
    }

    void manyColoursReduced_data()
    {
        QTest::addColumn<QImage>("original");
        QTest::addColumn<bool>("photo");
        QTest::newRow("photo 160x120") << photoLike(160, 120, 7) << true;
        QTest::newRow("photo 301x77, odd width") << photoLike(301, 77, 8) << true;
        // 237 colours is one more than the count kept exact, so merging must start.
        QTest::newRow("237 colours, one over")
            << scattered(randomColours(237, 9), 40, 30, 9) << false;
        // 5000 colours in 10000 pixels.
        QTest::newRow("random noise") << scattered(randomColours(5000, 10), 100, 100, 10) << false;
    }

    void manyColoursReduced()
    {
        QFETCH(QImage, original);
        QFETCH(bool, photo);
        QImage reduced = original;
        ColorReduction::reduce(reduced, Palette256);
        QCOMPARE(reduced.format(), QImage::Format_RGB32);
        QCOMPARE(reduced.size(), original.size());
        const QSet<QRgb> colours = distinctColors(reduced);
        QVERIFY2(colours.size() <= 256, qPrintable(QString::number(colours.size())));

        // The same pixels as palette + indices, every index a filled entry.
        const QImage indexed = ColorReduction::reducedIndexed(original, Palette256);
        QCOMPARE(indexed.format(), QImage::Format_Indexed8);
        QCOMPARE(indexed.size(), original.size());
        // For an indexed picture, pixel() looks the colour up in the table, so equality here means
        // both functions give the same picture.
        for (int y = 0; y < original.height(); ++y) {
            for (int x = 0; x < original.width(); ++x)
                QCOMPARE(indexed.pixel(x, y), reduced.pixel(x, y));
        }

        if (!photo)
            return;
        // Guards the thresholds below, which say nothing about dithering unless the photo really
        // has many colours.
        QVERIFY(distinctColors(original).size() > 1000);
        // Dithering keeps each pixel near its colour and the average of an area nearer still.
        double sum = 0;
        int far = 0;
        for (int y = 0; y < original.height(); ++y) {
            for (int x = 0; x < original.width(); ++x) {
                const double d = channelDistance(original.pixel(x, y), reduced.pixel(x, y));
                sum += d;
                // A pixel counts as far when its summed channel difference is more than 60.
                far += d > 60 ? 1 : 0;
            }
        }
        const int count = original.width() * original.height();
        QVERIFY2(sum / count < 24, qPrintable(QString::number(sum / count)));
        // Fewer than half a percent may be far: for 160x120 = 19200 pixels, fewer than 96.
        QVERIFY2(far < count / 200, qPrintable(QString::number(far)));
        // Only whole 8x8 blocks are checked, so partial blocks at the right and bottom edges are
        // skipped; each block's channel mean must stay within 12 of the original.
        for (int by = 0; by + 8 <= original.height(); by += 8) {
            for (int bx = 0; bx + 8 <= original.width(); bx += 8) {
                double in[3] = {0, 0, 0}, out[3] = {0, 0, 0};
                for (int y = by; y < by + 8; ++y) {
                    for (int x = bx; x < bx + 8; ++x) {
                        const QRgb a = original.pixel(x, y), b = reduced.pixel(x, y);
                        in[0] += qRed(a), in[1] += qGreen(a), in[2] += qBlue(a);
                        out[0] += qRed(b), out[1] += qGreen(b), out[2] += qBlue(b);
                    }
                }
                for (int c = 0; c < 3; ++c)
                    QVERIFY2(std::abs(in[c] - out[c]) / 64 < 12,
                             qPrintable(QStringLiteral("block (%1, %2) channel %3: %4 vs %5")
                                            .arg(bx)
                                            .arg(by)
                                            .arg(c)
                                            .arg(in[c] / 64)
                                            .arg(out[c] / 64)));
            }
        }
    }

    // When colours must be merged, those standing for few pixels go first: 20 groups of eight
    // colours seen 50 times each keep their entries, 20 groups of eight seen once are merged.
    void frequentColoursKeepEntries()
    {
        QList<QRgb> pixels;
        QList<QRgb> frequent;
        for (int group = 0; group < 40; ++group) {
            const bool heavy = group % 2 == 0;
            // Even groups are heavy. Group 0 covers r 20..21, g 100..101 and b 60..61. Group 11 is
            // light, at r 28..29, g 140..141. In all there are 20 * 8 * 50 + 20 * 8 = 8160 pixels.
            const int r = 8 * (group % 10) + 20, g = 100 + 40 * (group / 10);
            for (int i = 0; i < 8; ++i) {
                const QRgb c = qRgb(r + (i & 1), g + ((i >> 1) & 1), 60 + (i >> 2));
                if (heavy)
                    frequent << c;
                for (int k = heavy ? 50 : 1; k > 0; --k)
                    pixels << c;
            }
        }
        const int w = 50;
        // Pads to a multiple of the width with a colour already present: 8160 leaves 10 over 50,
        // so 40 more make 8200 pixels in 164 rows, still of 320 colours.
        while (pixels.size() % w != 0)
            pixels << frequent.first();
        const QImage original = scattered(pixels, w, int(pixels.size() / w), 19);
        QCOMPARE(distinctColors(original).size(), 320);

        const QList<QRgb> table = ColorReduction::reducedIndexed(original, Palette256).colorTable();
        // Each heavy colour must be an entry, found by value in the table.
        for (QRgb c : frequent)
            QVERIFY2(table.contains(c), qPrintable(QString::number(c, 16)));
    }

    void matchesPlainDithering_data()
    {
        QTest::addColumn<QImage>("original");
        QTest::newRow("photo 97x61") << photoLike(97, 61, 31);
        QTest::newRow("random noise") << scattered(randomColours(3000, 32), 60, 50, 32);

        // Mostly near white and near black, so carried errors push past 0 and 255.
        QImage extremes = photoLike(80, 40, 33);
        // The photo only supplies the size, since every pixel is overwritten. Columns alternate in
        // bands of 10 between about 250 and about 3, with noise of -5..5 in each channel.
        QRandomGenerator rng(33);
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 80; ++x) {
                const int base = (x / 10) % 2 == 0 ? 250 : 3;
                extremes.setPixel(x, y,
                                  qRgb(qBound(0, base + int(rng.bounded(11)) - 5, 255),
                                       qBound(0, base + int(rng.bounded(11)) - 5, 255),
                                       qBound(0, base + int(rng.bounded(11)) - 5, 255)));
            }
        }
        QTest::newRow("near black and white") << extremes;
    }

    void matchesPlainDithering()
    {
        QFETCH(QImage, original);
        const QImage indexed = ColorReduction::reducedIndexed(original, Palette256);
        // The expected picture uses the fast path's own table, so only the mapping step is
        // compared, not how the palette was built.
        const QImage expected = plainDither(original, indexed.colorTable());
        for (int y = 0; y < original.height(); ++y) {
            for (int x = 0; x < original.width(); ++x) {
                if (indexed.pixel(x, y) != expected.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is #%3, expected #%4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(indexed.pixel(x, y), 8, 16)
                                         .arg(expected.pixel(x, y), 8, 16)));
            }
        }
    }

    // A flat colour without an exact entry is mixed from the entries around it, averaging to it.
    void flatAreaIsDithered()
    {
        // The flat colour is one cube's even corner; the cube's other corners outweigh it, so the
        // cube's entry stays its odd corner.
        const Cubes cubes = alignedCubes();
        // (46, 44, 44) belongs to the cube with bases r 23 and g, b 22, whose entry is (47, 45,
        // 45).
        const QRgb flat = qRgb(46, 44, 44);
        QList<QRgb> pixels = cubes.corners;
        // Each of that cube's seven other corners is added 520 more times.
        for (int i = 1; i < 8; ++i) {
            for (int k = 0; k < 520; ++k)
                pixels << qRgb(46 + (i & 1), 44 + ((i >> 1) & 1), 44 + (i >> 2));
        }
        const int w = 64;
        // 1888 + 7 * 520 = 5528 pixels need 87 rows of 64, so 40 padding pixels follow.
        const int mixedRows = int((pixels.size() + w - 1) / w);
        // Extra pixels of an entry's own colour leave every average where it was.
        for (int k = 0; pixels.size() < mixedRows * w; ++k)
            pixels << cubes.averages[k];
        const QImage mixed = scattered(pixels, w, mixedRows, 17);
        // Four flat rows sit below the mixed rows.
        QImage original(w, mixedRows + 4, QImage::Format_RGB32);
        original.fill(flat);
        for (int y = 0; y < mixedRows; ++y) {
            for (int x = 0; x < w; ++x)
                original.setPixel(x, y, mixed.pixel(x, y));
        }

        const QImage indexed = ColorReduction::reducedIndexed(original, Palette256);
        const QList<QRgb> table = indexed.colorTable();
        // Entries 10..245 must be exactly the 236 cube averages, which leaves the flat colour
        // without an exact entry.
        QCOMPARE(QSet<QRgb>(table.begin() + 10, table.begin() + 246),
                 QSet<QRgb>(cubes.averages.begin(), cubes.averages.end()));
        QVERIFY(!table.contains(flat));

        QImage reduced = original;
        ColorReduction::reduce(reduced, Palette256);
        // The flat rows after the first, which still takes error from the mixed rows.
        const QImage inner = reduced.copy(0, mixedRows + 1, w, 3);
        QVERIFY2(distinctColors(inner).size() > 1, "the flat area was not dithered");
        double mean[3] = {0, 0, 0};
        for (int y = 0; y < inner.height(); ++y) {
            for (int x = 0; x < inner.width(); ++x) {
                const QRgb c = inner.pixel(x, y);
                mean[0] += qRed(c), mean[1] += qGreen(c), mean[2] += qBlue(c);
            }
        }
        const int n = inner.width() * inner.height();
        // Every entry near it is one step off in each channel; only a mix averages closer.
        QVERIFY2(std::abs(mean[0] / n - 46) < 0.5, qPrintable(QString::number(mean[0] / n)));
        QVERIFY2(std::abs(mean[1] / n - 44) < 0.5, qPrintable(QString::number(mean[1] / n)));
        QVERIFY2(std::abs(mean[2] / n - 44) < 0.5, qPrintable(QString::number(mean[2] / n)));
    }

    // Rows alternate direction: a picture's row processed right to left gives the mirror of the
    // same row, mirrored, processed left to right.
    void serpentineRows()
    {
        const Cubes cubes = alignedCubes();
        const QList<QRgb> &corners = cubes.corners;
        const QList<QRgb> &averages = cubes.averages;
        const int w = 32, h = 59;
        // The 1888 corners fill 32x59 exactly, each colour once.
        QCOMPARE(corners.size(), w * h);
        const QImage content = scattered(corners, w, h, 13);

        // content below one row of exact entries, which passes on no error.
        QImage shifted(w, h + 1, QImage::Format_RGB32);
        for (int x = 0; x < w; ++x)
            shifted.setPixel(x, 0, averages[x * 7]);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                shifted.setPixel(x, y + 1, content.pixel(x, y));
        }

        const QImage a = ColorReduction::reducedIndexed(shifted, Palette256);
        // The mirrored content alone starts at row 0, left to right, so each of its rows takes the
        // same path through the same colours.
        const QImage b = ColorReduction::reducedIndexed(mirrored(content), Palette256);
        // Both results share one table, so their resolved colours can be compared pixel for pixel.
        QCOMPARE(a.colorTable(), b.colorTable());
        const QList<QRgb> table = a.colorTable();
        const QSet<QRgb> entries(table.begin() + 10, table.begin() + 246);
        QCOMPARE(entries, QSet<QRgb>(averages.begin(), averages.end()));

        for (int x = 0; x < w; ++x)
            QCOMPARE(a.pixel(x, 0), shifted.pixel(x, 0));
        // b is turned back into 32-bit and unmirrored so that it lines up with a's rows.
        const QImage back = mirrored(b.convertToFormat(QImage::Format_RGB32));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                QCOMPARE(a.pixel(x, y + 1), back.pixel(x, y));
        }
        // The set-up is direction-sensitive: the same rows run the other way come out otherwise.
        const QImage leftToRight = ColorReduction::reducedIndexed(content, Palette256);
        int differ = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                differ += leftToRight.pixel(x, y) != a.pixel(x, y + 1) ? 1 : 0;
        }
        QVERIFY(differ > 0);
    }

    // The first row runs left to right: its first pixel is matched with no error carried.
    void firstRowLeftToRight()
    {
        // Twenty pictures, from seeds 21..40.
        for (quint32 seed = 21; seed < 41; ++seed) {
            const QImage image = photoLike(64, 4, seed);
            const QImage indexed = ColorReduction::reducedIndexed(image, Palette256);
            const QRgb first = image.pixel(0, 0);
            int best = INT_MAX;
            for (QRgb c : indexed.colorTable())
                best = qMin(best, squaredDistance(c, first));
            // Pixel (0, 0) carries no error only if the first row starts there, so it must land on
            // a nearest entry; distances are compared, so any tie between entries is accepted.
            QCOMPARE(squaredDistance(indexed.pixel(0, 0), first), best);
        }
    }

    void indexedPicturesUnchanged_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("mode");
        for (int mode : {int(Palette256), int(Grayscale)}) {
            const char *m = mode == Palette256 ? "8bit" : "gray";
            QTest::addRow("Indexed8, %s", m) << int(QImage::Format_Indexed8) << mode;
            QTest::addRow("Mono, %s", m) << int(QImage::Format_Mono) << mode;
            QTest::addRow("MonoLSB, %s", m) << int(QImage::Format_MonoLSB) << mode;
        }
    }

    void indexedPicturesUnchanged()
    {
        QFETCH(int, format);
        QFETCH(int, mode);
        QImage picture(9, 5, QImage::Format(format));
        // Mono formats hold two entries, so their tables get two colours, and Indexed8 gets four.
        const bool mono = format != QImage::Format_Indexed8;
        QList<QRgb> table = {qRgb(255, 0, 0), qRgb(1, 2, 3)};
        if (!mono)
            table << qRgb(0, 200, 100) << qRgb(250, 250, 10);
        picture.setColorTable(table);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 9; ++x)
                picture.setPixel(x, y, uint((x * 3 + y) % table.size()));
        }
        const QImage before = picture.copy();

        ColorReduction::reduce(picture, mode);
        // reduce must leave these formats alone: the same format, table and pixels.
        QCOMPARE(picture.format(), QImage::Format(format));
        QCOMPARE(picture.colorTable(), before.colorTable());
        QCOMPARE(picture, before);

        // reducedIndexed must give the same colour for each pixel; its format is not checked.
        const QImage indexed = ColorReduction::reducedIndexed(before, mode);
        QCOMPARE(indexed.size(), before.size());
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 9; ++x)
                QCOMPARE(indexed.pixel(x, y), before.pixel(x, y));
        }
    }

    void tinyAndEmptyPictures_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("8bit") << int(Palette256);
        QTest::newRow("gray") << int(Grayscale);
    }

    void tinyAndEmptyPictures()
    {
        QFETCH(int, mode);
        QImage empty;
        ColorReduction::reduce(empty, mode);
        // A null picture stays null, and reducedIndexed of one is null as well.
        QVERIFY(empty.isNull());
        QVERIFY(ColorReduction::reducedIndexed(QImage(), mode).isNull());

        QImage one(1, 1, QImage::Format_RGB32);
        one.fill(qRgb(200, 100, 50));
        ColorReduction::reduce(one, mode);
        QCOMPARE(one.size(), QSize(1, 1));
        const int g = ColorReduction::grayOf(200, 100, 50);
        // A single pixel has no neighbour to carry error to, so it only goes through the gray
        // formula or stays as it is.
        QCOMPARE(one.pixel(0, 0), mode == Grayscale ? qRgb(g, g, g) : qRgb(200, 100, 50));

        // Thin pictures of many colours: errors pushed past both ends of each row.
        for (const QSize size : {QSize(1, 400), QSize(400, 1), QSize(2, 300)}) {
            // photoLike divides by w - 1 and h - 1, so the picture is made at least 2 in each
            // direction and then shrunk by nearest-pixel sampling: 1x400 comes from 2x400.
            QImage thin = photoLike(qMax(size.width(), 2), qMax(size.height(), 2), 5)
                              .scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            ColorReduction::reduce(thin, mode);
            QCOMPARE(thin.size(), size);
            QVERIFY(distinctColors(thin).size() <= 256);
        }
    }

    void unknownModeChangesNothing_data()
    {
        QTest::addColumn<int>("mode");
        // Values other than the two modes must leave the picture untouched and make reducedIndexed
        // return null.
        QTest::newRow("0") << 0;
        QTest::newRow("3") << 3;
        QTest::newRow("-1") << -1;
    }

    void unknownModeChangesNothing()
    {
        QFETCH(int, mode);
        QImage picture = photoLike(30, 20, 4);
        const QImage before = picture.copy();
        ColorReduction::reduce(picture, mode);
        QCOMPARE(picture, before);
        QVERIFY(ColorReduction::reducedIndexed(picture, mode).isNull());
    }
};

// Runs the tests under a QCoreApplication, since none of them needs a GUI.
QTEST_GUILESS_MAIN(TestColorReduction)
#include "tst_colorreduction.moc"
