// Protects the whole-picture transforms: where every pixel goes, what comes in on the side a
// roll or move opens, that each transform and its inverse give the picture back, the brightness
// rounding at its ties, and the limits of the size changes.
#include "TestPictures.h"
#include "tools/PictureTransforms.h"

#include <QtTest>

using namespace PictureTransforms;

namespace {

QImage picture(int w, int h, quint32 seed = 7)
{
    return TestPictures::randomPicture(w, h, 50, seed);
}

bool samePixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                return false;
    return true;
}

QImage columnFilled(QImage image, int column, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        image.setPixel(column, y, colour);
    return image;
}

} // namespace

class TestPictureTransforms : public QObject
{
    Q_OBJECT

private slots:
    void rollKeepsWhatLeavesAndMoveFillsWithBack_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::newRow("left") << int(Direction::Left) << -1 << 0;
        QTest::newRow("right") << int(Direction::Right) << 1 << 0;
        QTest::newRow("up") << int(Direction::Up) << 0 << -1;
        QTest::newRow("down") << int(Direction::Down) << 0 << 1;
    }

    void rollKeepsWhatLeavesAndMoveFillsWithBack()
    {
        QFETCH(int, direction);
        QFETCH(int, dx);
        QFETCH(int, dy);
        // A 7 x 5 picture is used, so width and height differ and a roll along the wrong axis
        // would be caught.
        const QImage src = picture(7, 5);
        const int w = src.width();
        const int h = src.height();
        const ColorRef back = 0x00FF00; // green
        // The third argument picks the mode: true rolls, so what leaves one side comes back on the
        // other; false moves, so the opened side takes the back colour given last.
        const QImage rolledOnce = rolled(src, Direction(direction), true, back);
        const QImage moved = rolled(src, Direction(direction), false, back);
        QCOMPARE(rolledOnce.size(), src.size());
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Where picture pixel (x, y) lands, and whether it wrapped round to get there.
                const int tx = x + dx;
                const int ty = y + dy;
                // A pixel wraps when its landing cell is off the picture. In the moved picture
                // those landing cells are exactly the opened side, so they must hold the back
                // colour.
                const bool wraps = tx < 0 || tx >= w || ty < 0 || ty >= h;
                // Adding w before the modulo keeps the result non-negative: with w = 7, tx = -1
                // gives (−1 + 7) % 7 = 6, the right edge, and tx = 7 gives 14 % 7 = 0.
                const int rx = (tx + w) % w;
                const int ry = (ty + h) % h;
                QCOMPARE(rolledOnce.pixel(rx, ry), src.pixel(x, y));
                if (wraps)
                    QCOMPARE(moved.pixel(rx, ry), qRgb(0, 255, 0));
                else
                    QCOMPARE(moved.pixel(rx, ry), src.pixel(x, y));
            }
        }
        // As many rolls as the picture is wide (or high) bring it back.
        QImage again = src;
        // The loop runs w times for a sideways roll and h times for a vertical one. For example,
        // seven left rolls of a 7-wide picture put each column back where it started.
        for (int i = 0; i < (dx != 0 ? w : h); ++i)
            again = rolled(again, Direction(direction), true, back);
        QVERIFY(samePixels(again, src));
        // This shows that one roll really changes the picture, so the round trip above cannot pass
        // because rolled returned its input. A picture whose columns or rows were all alike would
        // fail here.
        QVERIFY(!samePixels(rolledOnce, src));
    }

    void redFirstColumnRollsToTheRightEdgeOrIsGone()
    {
        // The first of six columns is painted pure red. After a move to the left it should appear
        // nowhere, and after a roll to the left it should fill column 5.
        const QImage src = columnFilled(picture(6, 4), 0, qRgb(255, 0, 0));
        const QImage roll = rolled(src, Direction::Left, true, 0);
        // The test expects 0xFF0000 as a ColorRef to come out as qRgb(0, 0, 255). So ColorRef
        // keeps blue in its high byte and red in its low byte, the reverse of QRgb.
        const QImage move = rolled(src, Direction::Left, false, 0xFF0000); // blue back
        for (int y = 0; y < 4; ++y) {
            QCOMPARE(roll.pixel(5, y), qRgb(255, 0, 0));
            QCOMPARE(move.pixel(5, y), qRgb(0, 0, 255));
            // Every cell of the moved picture is checked, not only column 5, so red left anywhere
            // after the move would fail.
            for (int x = 0; x < 6; ++x)
                QVERIFY(move.pixel(x, y) != qRgb(255, 0, 0));
        }
    }

    void rotationsTurnAndComeBack()
    {
        // At 32 x 8, a turned result with the wrong size or with width and height swapped in the
        // indexing shows up at once.
        const QImage src = picture(32, 8);
        const QImage right = rotatedRight(src);
        // Trace: picture pixel (0, 0) lands at (7, 0), so the top-left corner goes to the
        // top-right, as in a clockwise quarter turn.
        QCOMPARE(right.size(), QSize(8, 32));
        // Result pixel (H - 1 - y, x) is picture pixel (x, y).
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 32; ++x)
                QCOMPARE(right.pixel(8 - 1 - y, x), src.pixel(x, y));
        // Here pixel (x, y) lands at (y, 31 - x), so (0, 0) goes to the bottom-left corner (0,
        // 31), as in an anticlockwise turn.
        const QImage left = rotatedLeft(src);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 32; ++x)
                QCOMPARE(left.pixel(y, 32 - 1 - x), src.pixel(x, y));
        // Four right turns make a full turn. The check that rotatedLeft undoes rotatedRight shows
        // that the two are exact inverses and not merely the same size.
        QImage four = src;
        for (int i = 0; i < 4; ++i)
            four = rotatedRight(four);
        QVERIFY(samePixels(four, src));
        QVERIFY(samePixels(rotatedLeft(right), src));
    }

    void flipAndInvertMirrorAndComeBack()
    {
        // The width of 9 is odd, so the middle column x = 4 must map onto itself under the flip.
        const QImage src = picture(9, 3);
        const QImage flipped = flippedHorizontally(src);
        const QImage negative = inverted(src);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 9; ++x) {
                QCOMPARE(flipped.pixel(9 - 1 - x, y), src.pixel(x, y));
                const QRgb p = src.pixel(x, y);
                QCOMPARE(negative.pixel(x, y),
                         qRgb(255 - qRed(p), 255 - qGreen(p), 255 - qBlue(p)));
            }
        }
        QVERIFY(samePixels(flippedHorizontally(flipped), src));
        QVERIFY(samePixels(inverted(negative), src));
    }

    void brightnessRoundsTiesTowardTheChange_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("up");
        QTest::addColumn<int>("down");
        QTest::newRow("0 stays black") << 0 << 0 << 0;
        QTest::newRow("9 never changes") << 9 << 9 << 9;
        // The row names show a factor of 1.05 up and 0.95 down. The half-way results 10.5 and 9.5
        // both round away from 10, in the direction of the change.
        QTest::newRow("10: ties 10.5 and 9.5") << 10 << 11 << 9;
        QTest::newRow("30: ties 31.5 and 28.5") << 30 << 32 << 28;
        // The values 22.05 and 19.95 are not ties, so they round to the nearest value, 22 and 20.
        // This row separates tie handling from plain truncation or ceiling.
        QTest::newRow("21: 22.05 and 19.95") << 21 << 22 << 20;
        // 250 × 1.05 = 262.5 is held at 255, and 250 × 0.95 = 237.5 is a tie that goes down to
        // 237.
        QTest::newRow("250: kept to 255, tie 237.5") << 250 << 255 << 237;
        QTest::newRow("255") << 255 << 255 << 242;
    }

    void brightnessRoundsTiesTowardTheChange()
    {
        QFETCH(int, channel);
        QFETCH(int, up);
        QFETCH(int, down);
        // The second argument is the direction, +1 to brighten and -1 to darken. The whole-picture
        // brightened must agree with this per-channel rule.
        QCOMPARE(brightenedChannel(channel, +1), up);
        QCOMPARE(brightenedChannel(channel, -1), down);
        // Two pixels put the tested value into the red, green and blue positions. Red 9 in pixel 1
        // must stay 9 (9.45 rounds to 9), and blue 255 in pixel 0 must stay 255 when brightening.
        QImage src(2, 1, QImage::Format_RGB32);
        src.setPixel(0, 0, qRgb(channel, 0, 255));
        src.setPixel(1, 0, qRgb(9, channel, channel));
        const QImage brighter = brightened(src, +1);
        QCOMPARE(brighter.pixel(0, 0), qRgb(up, 0, 255));
        QCOMPARE(brighter.pixel(1, 0), qRgb(9, up, up));
        QCOMPARE(brightened(src, -1).pixel(0, 0), qRgb(down, 0, 242));
    }

    void fillGivesTheBackColourAtTheSameSize()
    {
        // The existing content is ignored. 0x0000FF as a ColorRef is red, which matches the byte
        // order seen in the roll test.
        const QImage out = filled(picture(5, 3), 0x0000FF); // red
        QCOMPARE(out.size(), QSize(5, 3));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                QCOMPARE(out.pixel(x, y), qRgb(255, 0, 0));
    }

    void doublingAndHalvingAndTheirLimits_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("doubles");
        QTest::addColumn<bool>("halves");
        // The rows fix the limits on either side. 127 can double and 128 cannot. 9 can halve and 8
        // cannot. One side out of range is enough to refuse.
        QTest::newRow("127 x 100") << QSize(127, 100) << true << true;
        QTest::newRow("128 x 8") << QSize(128, 8) << false << false;
        QTest::newRow("8 x 128") << QSize(8, 128) << false << false;
        QTest::newRow("9 x 16") << QSize(9, 16) << true << true;
        QTest::newRow("8 x 32") << QSize(8, 32) << true << false;
        QTest::newRow("32 x 8") << QSize(32, 8) << true << false;
        QTest::newRow("1280 x 1024") << QSize(1280, 1024) << false << true;
    }

    void doublingAndHalvingAndTheirLimits()
    {
        QFETCH(QSize, size);
        QFETCH(bool, doubles);
        QFETCH(bool, halves);
        QCOMPARE(canDouble(size), doubles);
        QCOMPARE(canHalve(size), halves);
    }

    void doublingMakesBlocksAndHalvingTakesTheirCorner()
    {
        // Each source pixel becomes the 2 x 2 block whose top-left corner is (2x, 2y). Halving
        // keeps the top-left of each block, so halved(doubled(p)) gives p back exactly.
        const QImage src = picture(127, 100);
        const QImage big = doubled(src);
        QCOMPARE(big.size(), QSize(254, 200));
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 127; ++x)
                for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
                    QCOMPARE(big.pixel(2 * x + d.x(), 2 * y + d.y()), src.pixel(x, y));
        QVERIFY(samePixels(halved(big), src));

        // Halving 9 x 16 gives 4 x 8: the odd width is rounded down, so source column 8 has no
        // place. Result pixel (x, y) is source pixel (2x, 2y), with no averaging.
        const QImage odd = picture(9, 16, 3);
        const QImage small = halved(odd);
        QCOMPARE(small.size(), QSize(4, 8));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 4; ++x)
                QCOMPARE(small.pixel(x, y), odd.pixel(2 * x, 2 * y));
    }

    // A picture kept with its palette (an 8-bit BMP) is transformed by its colours.
    void palettePicturesAreReadByColour()
    {
        // After the conversion, pixel() returns the palette colour. The transforms must therefore
        // work on colours and not on palette indices. Masking to 24 bits ignores the alpha in ~p,
        // so the check reads as 255 minus each channel.
        const QImage src = picture(10, 10).convertToFormat(QImage::Format_Indexed8);
        QVERIFY(samePixels(flippedHorizontally(flippedHorizontally(src)), src));
        QVERIFY(samePixels(rotatedLeft(rotatedRight(src)), src));
        QCOMPARE(inverted(src).pixel(3, 4) & 0xFFFFFF, ~src.pixel(3, 4) & 0xFFFFFF);
    }
};

QTEST_MAIN(TestPictureTransforms)
#include "tst_picturetransforms.moc"
