// Protects the text bitmap the Add Text window makes: sizes in points at a resolution, the
// one-pixel left margin and the width of the text plus one, the line height, two colours without
// anti-aliasing, text over a background that stays between the glyphs, bad sizes and unknown
// fonts that still render, and the font list with its preselected family.
#include "tools/TextRender.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QSet>
#include <QtTest>

namespace {

// This is the default family for style(), and the width tests measure against it.
const QString kSans = QStringLiteral("Liberation Sans");
// Opaque alpha is included because pixel() on an RGB32 image reports alpha as 0xFF.
const QRgb kWhite = 0xFFFFFFFF;
const QRgb kRed = 0xFFFF0000;
const QRgb kGreen = 0xFF00A000;

// Only the family and point size are set. The tests rely on the other defaults being black,
// opaque, non-bold and not anti-aliased.
TextStyle style(int points = 8, const QString &family = kSans)
{
    TextStyle s;
    s.family = family;
    s.pointSize = points;
    return s;
}

// Full QRgb values, alpha included, are collected, so two pixels that differ only in alpha count
// as two colours.
QSet<QRgb> coloursOf(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours;
}

QSet<QRgb> columnColours(const QImage &image, int x)
{
    // A one-column copy reuses coloursOf for a single column.
    return coloursOf(image.copy(x, 0, 1, image.height()));
}

// The first column holding a pixel other than white; -1 for none.
int leftmostInk(const QImage &image)
{
    for (int x = 0; x < image.width(); ++x)
        if (columnColours(image, x) != QSet<QRgb>{kWhite})
            return x;
    return -1;
}

// A font built here, not by the renderer, to measure what the bitmap must hold.
QFontMetrics metricsAt(const QString &family, int pixels, bool bold = false)
{
    // The pixel size is set directly so the metrics match the size the renderer computes from
    // points.
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return QFontMetrics(f);
}

} // namespace

class TestTextRender : public QObject
{
    Q_OBJECT

private slots:
    void pointsBecomePixelsAtTheResolution_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<qreal>("dpi");
        QTest::addColumn<int>("pixels");
        // Pixels are round(points × dpi / 72): 8 × 96 / 72 = 10.67 → 11, 8 × 120 / 72 = 13.33 →
        // 13, and 10 × 144 / 72 = 20.
        QTest::newRow("8 pt at 96 dpi") << 8 << 96.0 << 11;
        QTest::newRow("12 pt at 96 dpi") << 12 << 96.0 << 16;
        QTest::newRow("8 pt at 120 dpi") << 8 << 120.0 << 13;
        QTest::newRow("10 pt at 144 dpi") << 10 << 144.0 << 20;
        // A resolution of 0 is treated as 96, giving 11 pixels for 8 points like the first row.
        QTest::newRow("no resolution counts as 96") << 8 << 0.0 << 11;
        QTest::newRow("0 pt is the smallest font") << 0 << 96.0 << 1;
        // Sizes that come out below 1 pixel are raised to 1 rather than refused.
        QTest::newRow("negative size is the smallest font") << -7 << 96.0 << 1;
        QTest::newRow("huge size is capped") << 100000 << 96.0 << TextRender::MaxPixelSize;
    }

    void pointsBecomePixelsAtTheResolution()
    {
        QFETCH(int, points);
        QFETCH(qreal, dpi);
        QFETCH(int, pixels);
        QCOMPARE(TextRender::font(style(points), dpi).pixelSize(), pixels);
    }

    void fontTakesFamilyAndStyle()
    {
        TextStyle s = style(9, QStringLiteral("DejaVu Serif"));
        s.bold = true;
        s.italic = true;
        const QFont f = TextRender::font(s, 96);
        QCOMPARE(f.family(), QStringLiteral("DejaVu Serif"));
        QVERIFY(f.bold());
        QVERIFY(f.italic());
        // With the default style the font asks for no anti-aliasing. Setting `antialiased` clears
        // that flag.
        QCOMPARE(f.styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
        s.antialiased = true;
        QCOMPARE(TextRender::font(s, 96).styleStrategy() & QFont::NoAntialias, 0);
    }

    // The bitmap is the text's width plus one, with the free column on the left.
    void textWidthPlusOneWithWhiteLeftColumn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("points");
        QTest::newRow("AB 8 pt") << "AB" << false << 8;
        QTest::newRow("AB 8 pt bold") << "AB" << true << 8;
        QTest::newRow("Hello 20 pt") << "Hello" << false << 20;
    }

    void textWidthPlusOneWithWhiteLeftColumn()
    {
        QFETCH(QString, text);
        QFETCH(bool, bold);
        QFETCH(int, points);
        TextStyle s = style(points);
        s.bold = bold;
        const QImage bitmap = TextRender::render(text, s, 96);
        // The pixel size is computed here as the renderer is expected to compute it: round(points
        // × 96 / 72).
        const QFontMetrics m = metricsAt(kSans, qRound(points * 96 / 72.0), bold);
        QCOMPARE(bitmap.width(), m.horizontalAdvance(text) + 1);
        // The height is ascent plus descent, so the font's leading is not added.
        QCOMPARE(bitmap.height(), m.ascent() + m.descent());
        QCOMPARE(columnColours(bitmap, 0), QSet<QRgb>{kWhite});
        // The same text drawn here without a margin starts one column further left.
        QImage unshifted(bitmap.size(), QImage::Format_RGB32);
        unshifted.fill(kWhite);
        QPainter painter(&unshifted);
        QFont f(kSans);
        f.setPixelSize(qRound(points * 96 / 72.0));
        f.setBold(bold);
        f.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(f);
        // The reference text is drawn at x = 0 with its baseline at the ascent. Matching columns 1
        // onward of the bitmap to columns 0 onward of this reference shows the renderer draws at x
        // = 1 with the same baseline.
        painter.drawText(0, m.ascent(), text);
        painter.end();
        QCOMPARE(leftmostInk(bitmap), leftmostInk(unshifted) + 1);
        QCOMPARE(bitmap.copy(1, 0, bitmap.width() - 1, bitmap.height()),
                 unshifted.copy(0, 0, bitmap.width() - 1, bitmap.height()));
    }

    void withoutAntialiasingOnlyWhiteAndTheTextColour_data()
    {
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::newRow("regular") << false << false;
        QTest::newRow("bold") << true << false;
        QTest::newRow("italic") << false << true;
        QTest::newRow("bold italic") << true << true;
    }

    void withoutAntialiasingOnlyWhiteAndTheTextColour()
    {
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        TextStyle s = style(14);
        s.bold = bold;
        s.italic = italic;
        s.colour = QColor(kRed);
        const QImage bitmap = TextRender::render(QStringLiteral("Round & sloped: Sg@%"), s, 96);
        // With anti-aliasing off, red text on white gives only those two values, for every style
        // in the table.
        QCOMPARE(coloursOf(bitmap), (QSet<QRgb>{kWhite, kRed}));

        // The same text anti-aliased has edge shades between the two.
        s.antialiased = true;
        const QImage smooth = TextRender::render(QStringLiteral("Round & sloped: Sg@%"), s, 96);
        // Turning anti-aliasing on must not change the bitmap's size, only its edge shades.
        QCOMPARE(smooth.size(), bitmap.size());
        QVERIFY(coloursOf(smooth).size() > 2);
    }

    // Transparent text keeps the pixels it is drawn over where no glyph falls.
    void transparentKeepsTheBackground()
    {
        QImage background(200, 60, QImage::Format_RGB32);
        background.fill(kGreen);
        TextStyle s = style(12);
        s.colour = QColor(kRed);
        s.transparent = true;
        const QImage bitmap = TextRender::render(QStringLiteral("AB"), s, 96, background);
        // The bitmap is narrower than the 200-wide background, so the background is cut to the
        // text's size and does not widen the bitmap.
        QVERIFY(bitmap.width() < 200);
        // In transparent mode even the margin column shows the background instead of white.
        QCOMPARE(columnColours(bitmap, 0), QSet<QRgb>{kGreen});
        QCOMPARE(coloursOf(bitmap), (QSet<QRgb>{kGreen, kRed}));

        // Opaque text ignores the background: white around the glyphs.
        s.transparent = false;
        const QImage opaque = TextRender::render(QStringLiteral("AB"), s, 96, background);
        // Opaque mode ignores the background completely, even though one is passed.
        QCOMPARE(coloursOf(opaque), (QSet<QRgb>{kWhite, kRed}));
    }

    // A background smaller than the text leaves white where it does not reach.
    void smallBackgroundLeavesWhiteBeyondIt()
    {
        QImage background(3, 2, QImage::Format_ARGB32);
        background.fill(kGreen);
        TextStyle s = style(12);
        s.transparent = true;
        // Empty text gives a bitmap 1 pixel wide. The 3 x 2 background covers only its top two
        // rows, so the rest of the column is white.
        const QImage bitmap = TextRender::render(QString(), s, 96, background);
        QCOMPARE(bitmap.width(), 1);
        QCOMPARE(bitmap.pixel(0, 0), kGreen);
        QCOMPARE(bitmap.pixel(0, 1), kGreen);
        QCOMPARE(bitmap.pixel(0, bitmap.height() - 1), kWhite);
        // The bitmap is RGB32 even when the background is ARGB32.
        QCOMPARE(bitmap.format(), QImage::Format_RGB32);
    }

    void emptyTextIsOnePixelWideAndALineHigh()
    {
        const QImage bitmap = TextRender::render(QString(), style(8), 96);
        // 11 pixels is the size of 8 points at 96 dpi from the size table, so the bitmap is one
        // line of that font high.
        const QFontMetrics m = metricsAt(kSans, 11);
        QCOMPARE(bitmap.size(), QSize(1, m.ascent() + m.descent()));
        QCOMPARE(coloursOf(bitmap), QSet<QRgb>{kWhite});
    }

    // Bad sizes and names give a bitmap, never a failure.
    void badInputStillRenders_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("points");
        QTest::newRow("unknown font") << "No Such Font Family 42" << 12;
        QTest::newRow("empty font name") << "" << 12;
        QTest::newRow("size 0") << "Liberation Sans" << 0;
        QTest::newRow("negative size") << "Liberation Sans" << -12;
    }

    void badInputStillRenders()
    {
        QFETCH(QString, family);
        QFETCH(int, points);
        const QImage bitmap = TextRender::render(QStringLiteral("Hi"), style(points, family), 96);
        QVERIFY(!bitmap.isNull());
        // "Hi" plus the one-column margin needs at least 2 columns.
        QVERIFY(bitmap.width() >= 2);
        QCOMPARE(columnColours(bitmap, 0), QSet<QRgb>{kWhite});
        // Black ink is required only for positive sizes. At 0 or below the font is 1 pixel high,
        // and its glyphs need not leave any pixel.
        if (points > 0)
            QVERIFY(coloursOf(bitmap).contains(0xFF000000));
    }

    void hugeTextIsCutAtTheLimit()
    {
        // Twelve letters at a capped pixel size exceed MaxSide, so the width is cut to exactly
        // MaxSide. The line height comes out above MaxPixelSize but within MaxSide.
        const QImage bitmap = TextRender::render(QString(12, QLatin1Char('W')), style(100000), 96);
        QCOMPARE(bitmap.width(), TextRender::MaxSide);
        QVERIFY(bitmap.height() <= TextRender::MaxSide);
        QVERIFY(bitmap.height() > TextRender::MaxPixelSize);
    }

    void familyListDropsFoundriesAndCaseDuplicatesSorted_data()
    {
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<QStringList>("list");
        QTest::newRow("sorted ignoring case")
            << QStringList{"verdana", "Arial", "DejaVu Sans", "courier"}
            << QStringList{"Arial", "courier", "DejaVu Sans", "verdana"};
        QTest::newRow("case duplicate keeps the first")
            << QStringList{"Arial", "ARIAL", "arial", "Zed"} << QStringList{"Arial", "Zed"};
        QTest::newRow("foundry suffix dropped, then a duplicate")
            << QStringList{"DejaVu Sans [Bitstream]", "DejaVu Sans [PfEd]", "Noto Sans"}
            << QStringList{"DejaVu Sans", "Noto Sans"};
        // " [X]" is empty once its suffix is removed, so it is dropped along with the empty name.
        QTest::newRow("empty names skipped") << QStringList{"", " [X]", "B"} << QStringList{"B"};
    }

    void familyListDropsFoundriesAndCaseDuplicatesSorted()
    {
        QFETCH(QStringList, families);
        QFETCH(QStringList, list);
        QCOMPARE(TextRender::familyList(families), list);
    }

    void preferredFamily_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("sansSerif");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("Trebuchet MS first")
            << QStringList{"Arial", "DejaVu Sans", "Trebuchet MS"} << "DejaVu Sans"
            << "Trebuchet MS";
        QTest::newRow("Arial without Trebuchet MS")
            << QStringList{"Arial", "DejaVu Sans"} << "DejaVu Sans"
            << "Arial";
        QTest::newRow("neither: the sans-serif family")
            << QStringList{"C059", "DejaVu Sans", "Liberation Sans"} << "Liberation Sans"
            << "Liberation Sans";
        // The match ignores case but returns the list's own spelling.
        QTest::newRow("case of the list kept") << QStringList{"arial", "Zed"} << "Zed"
                                               << "arial";
        QTest::newRow("sans-serif family not listed: the first")
            << QStringList{"C059", "P052"} << "Helvetica"
            << "C059";
        // An empty list gives an empty string rather than a guessed name.
        QTest::newRow("no fonts at all") << QStringList{} << "DejaVu Sans"
                                         << "";
    }

    void preferredFamily()
    {
        QFETCH(QStringList, list);
        QFETCH(QString, sansSerif);
        QFETCH(QString, chosen);
        QCOMPARE(TextRender::preferredFamily(list, sansSerif), chosen);
    }

    // On this machine neither Trebuchet MS nor Arial need exist; what is chosen must be a real,
    // sans-serif font, not whatever sorts first.
    void installedFontsGiveASansSerifStart()
    {
        const QStringList installed = TextRender::installedFamilies();
        // The test machine must have at least one font, or nothing could be chosen.
        QVERIFY(!installed.isEmpty());
        const QString chosen =
            TextRender::preferredFamily(installed, TextRender::systemSansSerifFamily());
        // Whatever is chosen must be one of the installed families. When neither preference is
        // installed, the choice must contain "Sans", which relies on the system sans-serif
        // family's name.
        QVERIFY(installed.contains(chosen));
        if (!installed.contains(QStringLiteral("Trebuchet MS")) &&
            !installed.contains(QStringLiteral("Arial")))
            QVERIFY2(chosen.contains(QStringLiteral("Sans")), qPrintable(chosen));
    }
};

QTEST_MAIN(TestTextRender)
#include "tst_textrender.moc"
