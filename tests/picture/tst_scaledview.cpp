// Protects the magnified view: pixel blocks, grid lines, the centre cross and the magnification
// cap.
#include "picture/ScaledView.h"

#include <QSet>
#include <QtTest>

using ScaledView::GridOptions;

namespace {

// Colour the grid lines are expected to have, opaque.
constexpr QRgb Grid = 0xFF373737u;
// Colour expected in the gaps between dashes of a dashed line, rather than the block colour
// underneath.
constexpr QRgb Gap = 0xFFC0C0C0u;
// The ColorRef packs blue in the high byte and red in the low one, so the tests compare against
// Colors::toRgb(CrossRef), never this number directly.
constexpr ColorRef CrossRef = 0x981FE0; // red 0xE0, green 0x1F, blue 0x98

// A colour per source pixel that differs from its neighbours and from every overlay colour
// (their blue is never 99).
QRgb sourceColour(int c, int r)
{
    // The steps 37 and 53 make neighbours differ, e.g. column 0 gives red 10 and column 1 gives
    // 47. The wrap at 256 only repeats a colour far apart.
    return qRgb((10 + c * 37) % 256, (20 + r * 53) % 256, 99);
}

QImage makePicture(int w, int h, QImage::Format format = QImage::Format_RGB32)
{
    // Always built in RGB32 and converted at the end, so every format holds the same colours.
    // Indexed8 is only used for 6x3, whose 18 colours all fit in a palette.
    QImage image(w, h, QImage::Format_RGB32);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            image.setPixel(c, r, sourceColour(c, r));
    return image.convertToFormat(format);
}

// The cross colour is always CrossRef, so the placement tests can look for one fixed colour.
GridOptions options(bool grid, bool cross, bool doubleWidth, bool dash)
{
    GridOptions o;
    o.grid = grid;
    o.cross = cross;
    o.crossColor = CrossRef;
    o.crossDoubleWidth = doubleWidth;
    o.crossDashLine = dash;
    return o;
}

// Inclusive arithmetic run without the excepted values. steps(20, 300, 20, {160}) gives 20, 40 …
// 300 without 160: the 14 inner block borders of a 320-pixel side, minus the one the cross covers.
QList<int> steps(int from, int to, int step, QList<int> except = {})
{
    QList<int> out;
    for (int v = from; v <= to; v += step)
        if (!except.contains(v))
            out << v;
    return out;
}

} // namespace

class TestScaledView : public QObject
{
    Q_OBJECT
private slots:
    void renderMapsEachPixelToItsBlock_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("s");
        QTest::addColumn<int>("format");
        QTest::newRow("1x1 x1") << 1 << 1 << 1 << int(QImage::Format_RGB32);
        QTest::newRow("1x1 x30") << 1 << 1 << 30 << int(QImage::Format_RGB32);
        QTest::newRow("3x2 x4") << 3 << 2 << 4 << int(QImage::Format_RGB32);
        QTest::newRow("16x16 x20") << 16 << 16 << 20 << int(QImage::Format_RGB32);
        QTest::newRow("7x5 x3 RGB888") << 7 << 5 << 3 << int(QImage::Format_RGB888);
        QTest::newRow("5x7 x6 ARGB32") << 5 << 7 << 6 << int(QImage::Format_ARGB32);
        QTest::newRow("4x4 x5 premultiplied")
            << 4 << 4 << 5 << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("6x3 x4 indexed") << 6 << 3 << 4 << int(QImage::Format_Indexed8);
    }
    // Output pixel (x, y) must come from source (x / s, y / s). For 3x2 at x4, pixel (5, 7)
    // belongs to source (1, 1). The result is RGB32 at w*s by h*s whatever the input format.
    void renderMapsEachPixelToItsBlock()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, s);
        QFETCH(int, format);
        const QImage source = makePicture(w, h, QImage::Format(format));
        const QImage scaled = ScaledView::renderScaled(source, s);
        QCOMPARE(scaled.format(), QImage::Format_RGB32);
        QCOMPARE(scaled.size(), QSize(w * s, h * s));
        for (int y = 0; y < scaled.height(); ++y)
            for (int x = 0; x < scaled.width(); ++x)
                if (scaled.pixel(x, y) != sourceColour(x / s, y / s))
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
    }

    // Even the alpha-0 pixel shows its full colour across its 4x4 block, corners (0,0) and (3,3),
    // rather than being blended or premultiplied to black.
    void renderIgnoresTheSourceAlpha()
    {
        QImage source(2, 1, QImage::Format_ARGB32);
        source.setPixel(0, 0, qRgba(200, 10, 30, 0));
        source.setPixel(1, 0, qRgba(5, 250, 60, 128));
        const QImage scaled = ScaledView::renderScaled(source, 4);
        QCOMPARE(scaled.pixel(0, 0), qRgb(200, 10, 30));
        QCOMPARE(scaled.pixel(3, 3), qRgb(200, 10, 30));
        QCOMPARE(scaled.pixel(4, 0), qRgb(5, 250, 60));
        QCOMPARE(scaled.pixel(7, 3), qRgb(5, 250, 60));
    }

    // Renders of one size reuse released pixel memory; nothing of an earlier picture may show
    // through, and a copy of a rendered image must not change with it.
    void renderedImagesAreIndependent()
    {
        // The copy shares data with first until drawing writes to first. firstCopy must still
        // equal a fresh render afterwards, and first must differ from it.
        QImage first = ScaledView::renderScaled(makePicture(8, 4), 5);
        const QImage firstCopy = first;
        ScaledView::drawGridAndCross(first, 5, options(true, true, true, true));
        QCOMPARE(firstCopy, ScaledView::renderScaled(makePicture(8, 4), 5));
        QVERIFY(first != firstCopy);
        // Releasing first and rendering the same size three times gives freed memory a chance to
        // be reused. Every round must show only the fill colour.
        first = QImage();

        QImage other(8, 4, QImage::Format_RGB32);
        other.fill(qRgb(1, 2, 3));
        for (int round = 0; round < 3; ++round) {
            const QImage scaled = ScaledView::renderScaled(other, 5);
            QImage expected(40, 20, QImage::Format_RGB32);
            expected.fill(qRgb(1, 2, 3));
            QCOMPARE(scaled, expected);
        }
    }

    // A null source gives a null image rather than an empty or zero-sized one.
    void renderOfNullIsNull() { QVERIFY(ScaledView::renderScaled(QImage(), 4).isNull()); }

    // A request below 1 becomes 1 and one above 30 becomes 30, and the magnification is then
    // lowered until both limits hold. For 1280x1 the result 6 means 7680 pixels fit on a side but
    // 8960 do not. The 1x1024 row shows that 8192 fits. For 1024x1024 the result 5 means 5120² =
    // 26,214,400 pixels fit but 6144² = 37,748,736 do not. For 273x273 the result 20 means 5460² =
    // 29,811,600 fit but 5733² = 32,867,289 do not.
    void effectiveMagnification_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("expected");
        QTest::newRow("1280x1024 asks 30") << 1280 << 1024 << 30 << 4;
        QTest::newRow("1280x1024 asks 4") << 1280 << 1024 << 4 << 4;
        QTest::newRow("1280x1024 asks 2") << 1280 << 1024 << 2 << 2;
        QTest::newRow("64x16 asks 30") << 64 << 16 << 30 << 30;
        QTest::newRow("16x16 asks 20") << 16 << 16 << 20 << 20;
        QTest::newRow("1x1 asks 30") << 1 << 1 << 30 << 30;
        QTest::newRow("asks 0") << 16 << 16 << 0 << 1;
        QTest::newRow("asks -5") << 16 << 16 << -5 << 1;
        QTest::newRow("asks 31") << 16 << 16 << 31 << 30;
        QTest::newRow("1280x1 side limit") << 1280 << 1 << 30 << 6;
        QTest::newRow("1x1024 side limit, 8192 allowed") << 1 << 1024 << 30 << 8;
        QTest::newRow("1024x1024 pixel limit") << 1024 << 1024 << 30 << 5;
        QTest::newRow("273x273 pixel limit") << 273 << 273 << 30 << 20;
        QTest::newRow("9000x10 never below 1") << 9000 << 10 << 30 << 1;
    }
    void effectiveMagnification()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, requested);
        QFETCH(int, expected);
        const int s = ScaledView::effectiveMagnification(w, h, requested);
        QCOMPARE(s, expected);
        // The limits are checked only above 1, because the 9000x10 row stays at 1 even though 9000
        // already breaks the side limit.
        if (s > 1) {
            QVERIFY(qint64(w) * s <= ScaledView::MaxScaledSide);
            QVERIFY(qint64(h) * s <= ScaledView::MaxScaledSide);
            QVERIFY(qint64(w) * s * h * s <= ScaledView::MaxScaledPixels);
        }
    }

    // Every pixel of the scaled image is checked: cross lines win over grid lines, which win
    // over the block's own colour. The cross is solid here; dashes have their own test.
    void gridAndCrossPlacement_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("s");
        QTest::addColumn<bool>("cross");
        QTest::addColumn<bool>("doubleWidth");
        QTest::addColumn<QList<int>>("gridColumns");
        QTest::addColumn<QList<int>>("gridRows");
        QTest::addColumn<QList<int>>("crossColumns");
        QTest::addColumn<QList<int>>("crossRows");

        // 16 blocks of 20 make 320 pixels. Grid lines sit on the inner borders 20..300, with none
        // on the outer edge, and the cross runs through the middle, 16 / 2 * 20 = 160. Doubling
        // the width adds the pixel before it, 159.
        QTest::newRow("16x16 x20")
            << 16 << 16 << 20 << true << false << steps(20, 300, 20, {160})
            << steps(20, 300, 20, {160}) << QList<int>{160} << QList<int>{160};
        QTest::newRow("16x16 x20 double width")
            << 16 << 16 << 20 << true << true << steps(20, 300, 20, {160})
            << steps(20, 300, 20, {160}) << QList<int>{159, 160} << QList<int>{159, 160};
        // With 15 blocks the middle is 15 / 2 = 7 blocks in, so the cross lies on border 140 and
        // the widened one also takes 139.
        QTest::newRow("15x15 x20 double width")
            << 15 << 15 << 20 << true << true << steps(20, 280, 20, {140})
            << steps(20, 280, 20, {140}) << QList<int>{139, 140} << QList<int>{139, 140};
        // A single block has no inner borders, so no grid shows; the cross lies at 0. Doubling
        // would add pixel -1, which is clipped away.
        QTest::newRow("1x1 x20") << 1 << 1 << 20 << true << false << QList<int>{} << QList<int>{}
                                 << QList<int>{0} << QList<int>{0};
        QTest::newRow("1x1 x20 double width clipped")
            << 1 << 1 << 20 << true << true << QList<int>{} << QList<int>{} << QList<int>{0}
            << QList<int>{0};
        // The cross row 5 is not the middle row 7, so only the cross is widened there.
        QTest::newRow("4x3 x5 double width")
            << 4 << 3 << 5 << true << true << QList<int>{5, 15} << QList<int>{10}
            << QList<int>{9, 10} << QList<int>{4, 5};
        // The only inner border, 4, is taken by the cross, so no grid pixel remains.
        QTest::newRow("2x2 x4") << 2 << 2 << 4 << true << false << QList<int>{} << QList<int>{}
                                << QList<int>{4} << QList<int>{4};
        // Without the cross it is drawn in the grid colour, 1 pixel wide whatever the setting.
        QTest::newRow("16x16 x20 grid only")
            << 16 << 16 << 20 << false << true << steps(20, 300, 20) << steps(20, 300, 20)
            << QList<int>{} << QList<int>{};
        QTest::newRow("15x15 x20 grid only")
            << 15 << 15 << 20 << false << true << steps(20, 280, 20) << steps(20, 280, 20)
            << QList<int>{} << QList<int>{};
    }
    void gridAndCrossPlacement()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, s);
        QFETCH(bool, cross);
        QFETCH(bool, doubleWidth);
        QFETCH(QList<int>, gridColumns);
        QFETCH(QList<int>, gridRows);
        QFETCH(QList<int>, crossColumns);
        QFETCH(QList<int>, crossRows);

        // Dashing is off here so that each line is solid and the sets below describe every pixel.
        QImage scaled = ScaledView::renderScaled(makePicture(w, h), s);
        ScaledView::drawGridAndCross(scaled, s, options(true, cross, doubleWidth, false));
        QCOMPARE(scaled.size(), QSize(w * s, h * s));

        const QSet<int> gx(gridColumns.begin(), gridColumns.end());
        const QSet<int> gy(gridRows.begin(), gridRows.end());
        const QSet<int> cx(crossColumns.begin(), crossColumns.end());
        const QSet<int> cy(crossRows.begin(), crossRows.end());
        const QRgb crossRgb = Colors::toRgb(CrossRef);
        // Cross sets are tested before grid sets, which gives the cross priority where the two
        // overlap.
        for (int y = 0; y < scaled.height(); ++y) {
            for (int x = 0; x < scaled.width(); ++x) {
                QRgb expected = sourceColour(x / s, y / s);
                if (cx.contains(x) || cy.contains(y))
                    expected = crossRgb;
                else if (gx.contains(x) || gy.contains(y))
                    expected = Grid;
                if (scaled.pixel(x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, expected %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(scaled.pixel(x, y), 8, 16)
                                         .arg(expected, 8, 16)));
            }
        }
    }

    void nothingIsDrawnWithoutTheGrid_data()
    {
        QTest::addColumn<bool>("cross");
        QTest::addColumn<bool>("doubleWidth");
        QTest::newRow("cross on") << true << false;
        QTest::newRow("cross on, double width") << true << true;
        QTest::newRow("cross off") << false << false;
    }
    // The grid flag switches off the cross as well: the render stays unchanged even with the
    // cross, doubling and dashes requested.
    void nothingIsDrawnWithoutTheGrid()
    {
        QFETCH(bool, cross);
        QFETCH(bool, doubleWidth);
        const QImage before = ScaledView::renderScaled(makePicture(16, 16), 20);
        QImage after = before;
        ScaledView::drawGridAndCross(after, 20, options(false, cross, doubleWidth, true));
        QCOMPARE(after, before);
    }

    void crossDashes_data()
    {
        QTest::addColumn<bool>("cross");
        QTest::addColumn<bool>("dash");
        QTest::addColumn<bool>("doubleWidth");
        QTest::addColumn<bool>("expectDashes");
        QTest::newRow("dashed") << true << true << false << true;
        QTest::newRow("dashed double width") << true << true << true << true;
        QTest::newRow("solid") << true << false << false << false;
        QTest::newRow("cross off ignores dash") << false << true << false << false;
    }
    // Dashes repeat every 6 pixels along the line, counted from 0: pixels 0..3 are pen and 4..5
    // are Gap, then 6..9 are pen again. With the cross off, the middle line is an ordinary grid
    // line and stays solid even with dashing requested.
    void crossDashes()
    {
        QFETCH(bool, cross);
        QFETCH(bool, dash);
        QFETCH(bool, doubleWidth);
        QFETCH(bool, expectDashes);
        const int s = 20;
        QImage scaled = ScaledView::renderScaled(makePicture(16, 16), s);
        ScaledView::drawGridAndCross(scaled, s, options(true, cross, doubleWidth, dash));

        const QRgb pen = cross ? Colors::toRgb(CrossRef) : Grid;
        const QList<int> lines = doubleWidth ? QList<int>{159, 160} : QList<int>{160};
        bool sawPen = false;
        bool sawGap = false;
        for (int line : lines) {
            for (int along = 0; along < 16 * s; ++along) {
                // The two cross lines meet where the horizontal one, drawn last, lies.
                if (lines.contains(along))
                    continue;
                // Grid rows crossing the cross column, such as along = 20, must also show pen or
                // Gap, so the cross and its gaps cover the grid.
                const QRgb expected = (!expectDashes || along % 6 < 4) ? pen : Gap;
                QCOMPARE(scaled.pixel(line, along), expected);
                QCOMPARE(scaled.pixel(along, line), expected);
                sawPen |= expected == pen;
                sawGap |= expected == Gap;
            }
        }
        QVERIFY(sawPen);
        // Solid rows must never show Gap, and dashed rows must show at least one gap.
        QCOMPARE(sawGap, expectDashes);
    }

    void blockInteriorsKeepTheirColour_data()
    {
        QTest::addColumn<bool>("dash");
        QTest::addColumn<bool>("doubleWidth");
        QTest::newRow("dashed double") << true << true;
        QTest::newRow("solid single") << false << false;
    }
    void blockInteriorsKeepTheirColour()
    {
        QFETCH(bool, dash);
        QFETCH(bool, doubleWidth);
        // The cross falls on column 9 / 2 * 7 = 28 and row 6 / 2 * 7 = 21. Doubled, it also takes
        // 27 and 20, the last pixels of the blocks before, which is why the loops leave out each
        // block's last row and column.
        const int w = 9;
        const int h = 6;
        const int s = 7;
        QImage scaled = ScaledView::renderScaled(makePicture(w, h), s);
        ScaledView::drawGridAndCross(scaled, s, options(true, true, doubleWidth, dash));
        // Away from the block's left and top edge, and from the right and bottom edge that a
        // widened cross may cover, every pixel is the source pixel's.
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                for (int y = r * s + 1; y < r * s + s - 1; ++y)
                    for (int x = c * s + 1; x < c * s + s - 1; ++x)
                        QCOMPARE(scaled.pixel(x, y), sourceColour(c, r));
    }

    void nullImageIsLeftAlone()
    {
        QImage empty;
        // Drawing on a null image must neither create pixels nor fail; the image stays null.
        ScaledView::drawGridAndCross(empty, 20, options(true, true, true, true));
        QVERIFY(empty.isNull());
    }

    // Repainting the cells a pen touched gives the same view as rendering everything again,
    // for every option that draws over the blocks, and leaves the rest alone.
    void repaintedCellsMatchAFullRender_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<bool>("cross");
        QTest::addColumn<bool>("doubleWidth");
        QTest::addColumn<QRect>("cells");
        QTest::newRow("x1, no overlay") << 1 << false << false << QRect(3, 2, 1, 1);
        QTest::newRow("x4 grid") << 4 << false << false << QRect(0, 0, 2, 1);
        QTest::newRow("x7 cross through the cell") << 7 << true << false << QRect(7, 3, 3, 2);
        QTest::newRow("x8 double cross beside the cell") << 8 << true << true << QRect(7, 4, 1, 1);
        QTest::newRow("x30 last cells") << 30 << true << false << QRect(14, 6, 5, 5);
    }

    // The test's own render draws the overlays only above x3, so the x1 row checks plain blocks.
    void repaintedCellsMatchAFullRender()
    {
        QFETCH(int, scale);
        QFETCH(bool, cross);
        QFETCH(bool, doubleWidth);
        QFETCH(QRect, cells);
        ScaledView::GridOptions options;
        options.grid = true;
        options.cross = cross;
        options.crossDoubleWidth = doubleWidth;
        QImage picture(16, 8, QImage::Format_RGB32);
        picture.fill(qRgb(10, 20, 30));
        const auto render = [&](const QImage &p) {
            QImage v = ScaledView::renderScaled(p, scale);
            if (scale > 3)
                ScaledView::drawGridAndCross(v, scale, options);
            return v;
        };
        QImage view = render(picture);
        // copy() makes a separate buffer, so repaintCells writing into view cannot change before
        // through shared data.
        const QImage before = view.copy();
        // Cells outside the 16x8 picture, as in the x30 row, are not set, since setPixel must stay
        // inside the image.
        for (int y = cells.top(); y <= cells.bottom(); ++y)
            for (int x = cells.left(); x <= cells.right(); ++x)
                if (picture.rect().contains(x, y))
                    picture.setPixel(x, y, qRgb(200, 100, 50));
        // In the x8 row the doubled cross adds column 63, the last pixel of cell column 7, so the
        // widened line falls inside the repainted cell.
        const QRect changed = ScaledView::repaintCells(view, picture, cells, scale, options);
        QCOMPARE(view, render(picture));
        // The returned rectangle is the cells in view pixels, clipped to the view. For x30, cells
        // (14, 6, 5, 5) map to (420, 180, 150, 150), which is clipped to (420, 180, 60, 60) in the
        // 480x240 view.
        const QRect expected = QRect(cells.topLeft() * scale, cells.size() * scale) & view.rect();
        QCOMPARE(changed, expected);
        // Outside the changed pixels nothing moved.
        QImage outside = view.copy();
        QImage beforeOutside = before.copy();
        // Blanking the same rectangle in both images lets a single comparison prove that no pixel
        // outside it changed.
        for (QImage *img : {&outside, &beforeOutside})
            for (int y = changed.top(); y <= changed.bottom(); ++y)
                for (int x = changed.left(); x <= changed.right(); ++x)
                    img->setPixel(x, y, 0);
        QCOMPARE(outside, beforeOutside);
    }
};

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestScaledView)
#include "tst_scaledview.moc"
