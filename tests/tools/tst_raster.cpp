// Protects the pointer tools' geometry on small pictures drawn as text: the bucket's region
// (corner contact and a one-channel difference are borders), lines of every width with their
// end cells and round ends, the dashed preview's pattern and rounding, and the gradient's axis,
// ends and rounding.
#include "tools/Raster.h"

#include <QtTest>

namespace {

// One character a cell: '.' black, '#' white, 'r' red, 'g' green, 'b' blue, 'R' red with one
// unit of blue (differs from 'r' in one channel).
QRgb colourOf(QChar c)
{
    switch (c.toLatin1()) {
    case '#':
        return qRgb(255, 255, 255);
    case 'r':
        return qRgb(255, 0, 0);
    case 'g':
        return qRgb(0, 255, 0);
    case 'b':
        return qRgb(0, 0, 255);
    case 'R':
        return qRgb(255, 0, 1);
    // Any character not listed, '.' included, falls through to black, so a mistyped cell still
    // reads as black.
    default:
        return qRgb(0, 0, 0);
    }
}

QImage fromText(const QStringList &rows)
{
    // The width is taken from the first row. Every row is expected to have that length, and the
    // picture is made in RGB32.
    QImage image(int(rows.first().size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x)
            image.setPixel(x, y, colourOf(rows[y][x]));
    return image;
}

QStringList toText(const QImage &image)
{
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString r;
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is forced to 0xFF so a pixel matches qRgb values, which are always opaque,
            // whatever alpha the image stores.
            const QRgb p = image.pixel(x, y) | 0xFF000000u;
            // A colour outside the six stays '?', so a wrong shade shows up plainly in a failed
            // comparison.
            QChar c = '?';
            for (const QChar k : QStringLiteral(".#rgbR"))
                if (colourOf(k) == p)
                    c = k;
            r += c;
        }
        rows << r;
    }
    return rows;
}

} // namespace

class TestRaster : public QObject
{
    Q_OBJECT

private slots:
    void bucketFillsTheFourConnectedRegionOfExactlyTheSeedColour_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QPoint>("seed");
        QTest::addColumn<QStringList>("after");
        // The region from (0, 0) is the 2 x 2 block. Its corner (1, 1) touches the black at (2, 2)
        // only diagonally, because (2, 1) and (1, 2) are white, so that black stays unfilled.
        QTest::newRow("corner contact is a border")
            << QStringList{"..#.", "..#.", "##..", "...."} << QPoint(0, 0)
            << QStringList{"gg#.", "gg#.", "##..", "...."};
        QTest::newRow("one channel different is a border")
            << QStringList{"rrR", "rRr", "Rrr"} << QPoint(0, 0) << QStringList{"ggR", "gRr", "Rrr"};
        QTest::newRow("winding region, filled from inside")
            << QStringList{"#####", "#...#", "#.#.#", "#.#..", "###.#"} << QPoint(3, 4)
            << QStringList{"#####", "#ggg#", "#g#g#", "#g#gg", "###g#"};
        QTest::newRow("seed already the colour")
            << QStringList{"gg.", "..."} << QPoint(0, 0) << QStringList{"gg.", "..."};
    }

    void bucketFillsTheFourConnectedRegionOfExactlyTheSeedColour()
    {
        QFETCH(QStringList, before);
        QFETCH(QPoint, seed);
        QFETCH(QStringList, after);
        QImage picture = fromText(before);
        // floodFill returns the rectangle it changed. The test treats an empty rectangle as
        // meaning that nothing was painted.
        const QRect changed = Raster::floodFill(picture, seed, colourOf('g'));
        QCOMPARE(toText(picture), after);
        QCOMPARE(changed.isEmpty(), before == after);
    }

    void bucketOutsideThePictureChangesNothing()
    {
        QImage picture = fromText({"..", ".."});
        // The seeds are one cell past the right edge, one before the left, and well above the top.
        // Each must return an empty rectangle without touching the picture.
        for (const QPoint p : {QPoint(-1, 0), QPoint(2, 1), QPoint(0, -5)})
            QVERIFY(Raster::floodFill(picture, p, colourOf('g')).isEmpty());
        QCOMPARE(toText(picture), (QStringList{"..", ".."}));
    }

    void lines_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("after");
        const QStringList empty{".......", ".......", ".......", ".......", "......."};
        QTest::newRow("click draws nothing") << QPoint(3, 2) << QPoint(3, 2) << 1 << empty;
        QTest::newRow("click draws nothing, wide") << QPoint(3, 2) << QPoint(3, 2) << 5 << empty;
        QTest::newRow("one cell right: two pixels")
            << QPoint(3, 2) << QPoint(4, 2) << 1
            << QStringList{".......", ".......", "...##..", ".......", "......."};
        QTest::newRow("diagonal, end included")
            << QPoint(0, 0) << QPoint(4, 4) << 1
            << QStringList{"#......", ".#.....", "..#....", "...#...", "....#.."};
        QTest::newRow("shallow slope, 8-connected")
            << QPoint(0, 1) << QPoint(6, 3) << 1
            << QStringList{".......", "##.....", "..###..", ".....##", "......."};
        // The even width's segment runs half a cell right of and below the cells: the round end
        // of a two-cell brush reaches one cell past the end cell.
        QTest::newRow("width 2 is two rows")
            << QPoint(1, 1) << QPoint(5, 1) << 2
            << QStringList{".......", ".######", ".######", ".......", "......."};
        QTest::newRow("width 3, round ends")
            << QPoint(2, 2) << QPoint(4, 2) << 3
            << QStringList{".......", ".#####.", ".#####.", ".#####.", "......."};
        QTest::newRow("width 5, round ends clipped at the edge")
            << QPoint(2, 2) << QPoint(4, 2) << 5
            << QStringList{".#####.", "#######", "#######", "#######", ".#####."};
        QTest::newRow("width 4 vertical, four columns")
            << QPoint(3, 1) << QPoint(3, 3) << 4
            << QStringList{"...##..", "..####.", "..####.", "..####.", "..####."};
        QTest::newRow("outside the picture is clipped")
            << QPoint(-3, -1) << QPoint(9, 3) << 1
            << QStringList{"##.....", "..###..", ".....##", ".......", "......."};
    }

    void lines()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(int, width);
        QFETCH(QStringList, after);
        QImage picture = fromText({".......", ".......", ".......", ".......", "......."});
        const QRect changed = Raster::drawLine(picture, from, to, width, colourOf('#'));
        QCOMPARE(toText(picture), after);
        QCOMPARE(changed.isEmpty(), from == to);
        // The same line drawn backwards covers the same cells.
        QImage back = fromText({".......", ".......", ".......", ".......", "......."});
        // Drawing from the end back to the start must give the same cells, so no cell may depend
        // on which end the drag began at.
        Raster::drawLine(back, to, from, width, colourOf('#'));
        QCOMPARE(toText(back), after);
    }

    void strokeCellsJoinWithoutGaps()
    {
        // With a run of 10 and a rise of 3, there is one cell for each column of the longer axis:
        // 11 cells. Each step moves at most one cell along each axis.
        const QVector<QPoint> cells = Raster::lineCells(QPoint(0, 0), QPoint(10, -3));
        QCOMPARE(cells.first(), QPoint(0, 0));
        QCOMPARE(cells.last(), QPoint(10, -3));
        QCOMPARE(cells.size(), 11);
        for (int i = 1; i < cells.size(); ++i) {
            const QPoint step = cells[i] - cells[i - 1];
            QVERIFY(qAbs(step.x()) <= 1 && qAbs(step.y()) <= 1);
        }
    }

    void previewRepeatsSixBlackSixWhiteAndASkip()
    {
        const QVector<Raster::PreviewPoint> points =
            Raster::dashedPreview(QPoint(0, 0), QPoint(30, 0));
        // 31 points visited, the 13th and 26th left alone.
        QCOMPARE(points.size(), 29);
        QString pattern;
        for (const Raster::PreviewPoint &p : points)
            pattern += p.black ? 'B' : 'W';
        QCOMPARE(pattern, QStringLiteral("BBBBBBWWWWWWBBBBBBWWWWWWBBBBB"));
        // The 13th point, x = 12, is skipped, so list index 12 is x = 13.
        QCOMPARE(points[12].at, QPoint(13, 0));
        // A preview of zero length still gives one black point at the start.
        const QVector<Raster::PreviewPoint> dot = Raster::dashedPreview(QPoint(4, 5), QPoint(4, 5));
        QCOMPARE(dot.size(), 1);
        QCOMPARE(dot[0].at, QPoint(4, 5));
        QVERIFY(dot[0].black);
    }

    void previewRoundsHalvesToEven()
    {
        // Steps of 0.5 in y: 0, 0.5, 1, 1.5, 2, 2.5, 3 round to 0, 0, 1, 2, 2, 2, 3.
        const QVector<Raster::PreviewPoint> points =
            Raster::dashedPreview(QPoint(0, 0), QPoint(6, 3));
        QList<int> ys;
        for (const Raster::PreviewPoint &p : points)
            ys << p.at.y();
        // There are 7 points, one per x step, because x is the longer axis. The tie values round
        // as the comment above gives.
        QCOMPARE(ys, (QList<int>{0, 0, 1, 2, 2, 2, 3}));
    }

    void gradientRunsAlongTheDominantAxis_data()
    {
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<QPoint>("end");
        QTest::addColumn<QList<int>>("reds"); // along the axis, white (pen) to black (back)
        QTest::addColumn<bool>("horizontal");
        QTest::newRow("left to right over part")
            << QPoint(2, 1) << QPoint(6, 2) << QList<int>{255, 255, 255, 191, 128, 64, 0, 0}
            << true;
        // From the bottom up: the pen colour at the bottom.
        QTest::newRow("bottom to top")
            << QPoint(3, 6) << QPoint(4, 2) << QList<int>{0, 0, 0, 64, 128, 191, 255, 255} << false;
        QTest::newRow("45 degrees uses the vertical")
            << QPoint(0, 0) << QPoint(4, 4) << QList<int>{255, 191, 128, 64, 0, 0, 0, 0} << false;
    }

    void gradientRunsAlongTheDominantAxis()
    {
        QFETCH(QPoint, start);
        QFETCH(QPoint, end);
        QFETCH(QList<int>, reds);
        QFETCH(bool, horizontal);
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(qRgb(0, 255, 0));
        // Gradient returns true when it painted. The green fill is replaced everywhere, so the
        // whole picture is covered and not only the dragged span.
        QVERIFY(Raster::gradient(picture, start, end, qRgb(255, 255, 255), qRgb(0, 0, 0)));
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Each pixel's expected shade depends only on its position along the chosen axis,
                // so every column (or row) must be even.
                const int red = reds[horizontal ? x : y];
                QCOMPARE(picture.pixel(x, y), qRgb(red, red, red));
            }
        }
    }

    void gradientRoundsHalvesToEvenAndNeedsADrag()
    {
        QImage picture(3, 1, QImage::Format_RGB32);
        picture.fill(qRgb(1, 2, 3));
        // Channel 0 to 5 over two steps: 2.5 rounds to 2; 1 to 6: 3.5 rounds to 4.
        QVERIFY(
            Raster::gradient(picture, QPoint(0, 0), QPoint(2, 0), qRgb(0, 1, 0), qRgb(5, 6, 0)));
        // Blue runs from 0 to 0 and stays 0. Only red and green test the tie rule.
        QCOMPARE(picture.pixel(1, 0), qRgb(2, 4, 0));
        QImage same = picture;
        // Equal start and end return false, and `same`, a copy taken before, must match the
        // picture afterwards.
        QVERIFY(!Raster::gradient(same, QPoint(1, 0), QPoint(1, 0), 0, 0));
        QCOMPARE(same, picture);
    }
};

QTEST_MAIN(TestRaster)
#include "tst_raster.moc"
