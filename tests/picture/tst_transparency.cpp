// Protects drawing one picture over another with a transparent colour, and keying a PNG's alpha.
#include "picture/Transparency.h"

#include <QtTest>

using Transparency::Mode;

namespace {

// Pictures in these tests are written as rows of letters, one letter a pixel.
QRgb colourOf(QChar letter)
{
    // Each letter maps to one opaque colour; qRgb sets alpha to 255, so every expected pixel is
    // fully opaque.
    switch (letter.toLatin1()) {
    case 'K':
        return qRgb(0, 0, 0);
    case 'R':
        return qRgb(255, 0, 0);
    case 'G':
        return qRgb(0, 255, 0);
    case 'F':
        return qRgb(0, 0, 255);
    case 'W':
        return qRgb(255, 255, 255);
    // Any other letter, such as the '.' used for untouched background, gives a dark grey that
    // differs from every named colour, so a skipped pixel can be told apart from a drawn black or
    // white one.
    default:
        return qRgb(32, 32, 32);
    }
}

// Width comes from the first row and height from the row count, so every row must be as long as
// the first. Pixels are set in RGB32 and only then converted, so every format starts from the same
// colours.
QImage picture(const QStringList &rows, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(int(rows.first().size()), int(rows.size()), QImage::Format_RGB32);
    for (int r = 0; r < image.height(); ++r)
        for (int c = 0; c < image.width(); ++c)
            image.setPixel(c, r, colourOf(rows[r][c]));
    return image.convertToFormat(format);
}

// A 5 by 5 background target, big enough to show a 3 by 3 source at offset (1, 1) with a border on
// every side.
QImage blankTarget(QImage::Format format = QImage::Format_RGB32)
{
    return picture(QStringList(5, QStringLiteral(".....")), format);
}

// Checks the size first, then fails on the first pixel in row order whose full ARGB value differs,
// so a target alpha other than 255 also counts as a mismatch.
void comparePixels(const QImage &actual, const QStringList &expected)
{
    QCOMPARE(actual.size(), QSize(int(expected.first().size()), int(expected.size())));
    for (int r = 0; r < actual.height(); ++r)
        for (int c = 0; c < actual.width(); ++c)
            if (actual.pixel(c, r) != colourOf(expected[r][c]))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, expected '%4'")
                                     .arg(c)
                                     .arg(r)
                                     .arg(actual.pixel(c, r), 8, 16)
                                     .arg(expected[r][c])));
}

// Holds three K pixels and two F pixels: Auto keys on K, and Fixed mode with Blue keys on F, which
// is the same blue.
const QStringList Source = {"RKG", "FRK", "KGF"}; // bottom-left is K
const ColorRef Blue = Colors::rgb(0, 0, 255);
const ColorRef White = Colors::rgb(255, 255, 255);

// Colour channels may differ by up to 2 to absorb rounding in alpha blending; alpha must match
// exactly.
bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 2 && qAbs(qGreen(a) - qGreen(b)) <= 2 &&
           qAbs(qBlue(a) - qBlue(b)) <= 2 && qAlpha(a) == qAlpha(b);
}

} // namespace

class TestTransparency : public QObject
{
    Q_OBJECT
private slots:
    void keyFor_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("mode");
        QTest::addColumn<ColorRef>("expected");
        // The bottom row of Source is KGF, so the key is black.
        QTest::newRow("auto takes the bottom-left")
            << picture(Source) << int(Mode::Auto) << Colors::rgb(0, 0, 0);
        // Here the bottom-left pixel is G, showing that the key follows the picture rather than
        // staying black.
        QTest::newRow("auto on another picture")
            << picture({"KK", "GK"}) << int(Mode::Auto) << Colors::rgb(0, 255, 0);
        QImage translucent = picture({"KK", "KK"}, QImage::Format_ARGB32);
        // Pixel (0, 1) is the bottom-left of a 2 by 2 picture; it is red at alpha 0 and must still
        // key as plain red.
        translucent.setPixel(0, 1, qRgba(255, 0, 0, 0));
        QTest::newRow("auto ignores alpha")
            << translucent << int(Mode::Auto) << Colors::rgb(255, 0, 0);
        QTest::newRow("fixed") << picture(Source) << int(Mode::Fixed) << Blue;
        // A null picture has no bottom-left pixel, so Auto gives the fixed colour Blue.
        QTest::newRow("auto on a null picture falls back to fixed")
            << QImage() << int(Mode::Auto) << Blue;
    }
    void keyFor()
    {
        QFETCH(QImage, image);
        QFETCH(int, mode);
        QFETCH(ColorRef, expected);
        // Modes travel through the table as int and are cast back to Mode here.
        QCOMPARE(Transparency::keyFor(image, Mode(mode), Blue), expected);
    }

    // Opaque sources: the bitmap and the PNG draw give the same pixels.
    void drawOpaquePicture_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("useTransparency");
        QTest::addColumn<int>("mode");
        QTest::addColumn<ColorRef>("fixedColor");
        QTest::addColumn<QStringList>("expected");

        // Key K: all three black pixels stay background, including the bottom-left one, which
        // lands at target (1, 3).
        QTest::newRow("auto skips the bottom-left colour, that pixel too")
            << 1 << 1 << true << int(Mode::Auto) << Blue
            << QStringList{".....", ".R.G.", ".FR..", "..GF.", "....."};
        // Key F: the blue pixels at source (0, 1) and (2, 2) become background at target (1, 2)
        // and (3, 3).
        QTest::newRow("fixed skips the fixed colour")
            << 1 << 1 << true << int(Mode::Fixed) << Blue
            << QStringList{".....", ".RKG.", "..RK.", ".KG..", "....."};
        // White appears nowhere in Source, so all nine pixels land.
        QTest::newRow("fixed colour not in the picture copies all")
            << 1 << 1 << true << int(Mode::Fixed) << White
            << QStringList{".....", ".RKG.", ".FRK.", ".KGF.", "....."};
        QTest::newRow("no transparency copies all")
            << 1 << 1 << false << int(Mode::Auto) << Blue
            << QStringList{".....", ".RKG.", ".FRK.", ".KGF.", "....."};
        // At (-1, -1) only source rows and columns 1 to 2 fall inside, RK over GF, and the K from
        // source (2, 1) is skipped.
        QTest::newRow("auto clipped at a negative offset")
            << -1 << -1 << true << int(Mode::Auto) << Blue
            << QStringList{"R....", "GF...", ".....", ".....", "....."};
        // At (3, 3) only source rows and columns 0 to 1 fit, RK over FR, landing on target (3, 3)
        // to (4, 4) with the K skipped.
        QTest::newRow("auto clipped past the right and bottom")
            << 3 << 3 << true << int(Mode::Auto) << Blue
            << QStringList{".....", ".....", ".....", "...R.", "...FR"};
        // At (3, -2) only source row 2, columns 0 to 1, is visible: KG lands on target row 0, and
        // the K is copied because transparency is off.
        QTest::newRow("no transparency clipped above and right")
            << 3 << -2 << false << int(Mode::Auto) << Blue
            << QStringList{"...KG", ".....", ".....", ".....", "....."};
        // x equals the target width, so no column overlaps and nothing is drawn.
        QTest::newRow("entirely right of the target")
            << 5 << 0 << false << int(Mode::Auto) << Blue
            << QStringList{".....", ".....", ".....", ".....", "....."};
        // The source spans -3 to -1 on both axes, just short of the target.
        QTest::newRow("entirely above and left of the target")
            << -3 << -3 << true << int(Mode::Auto) << Blue
            << QStringList{".....", ".....", ".....", ".....", "....."};
        // Offsets near the int limits still leave every pixel untouched.
        QTest::newRow("far away") << 2000000000 << -2000000000 << false << int(Mode::Auto) << Blue
                                  << QStringList{".....", ".....", ".....", ".....", "....."};
    }
    // Both draws start from a fresh target and must give the same pixels. The PNG source is
    // converted from RGB32, so every pixel has alpha 255 and blending reduces to copying.
    void drawOpaquePicture()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(bool, useTransparency);
        QFETCH(int, mode);
        QFETCH(ColorRef, fixedColor);
        QFETCH(QStringList, expected);

        QImage viaBitmap = blankTarget();
        Transparency::drawBitmapTransparent(x, y, useTransparency, Mode(mode), fixedColor,
                                            picture(Source), viaBitmap);
        comparePixels(viaBitmap, expected);

        QImage viaPng = blankTarget();
        Transparency::drawPngTransparent(x, y, useTransparency, Mode(mode), fixedColor,
                                         picture(Source, QImage::Format_ARGB32), viaPng);
        comparePixels(viaPng, expected);
    }

    void targetKeepsItsFormat_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("RGB32") << int(QImage::Format_RGB32);
        QTest::newRow("ARGB32") << int(QImage::Format_ARGB32);
        QTest::newRow("ARGB32 premultiplied") << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("RGB888") << int(QImage::Format_RGB888);
        QTest::newRow("indexed") << int(QImage::Format_Indexed8);
    }
    // The source is RGB888, a format with no alpha channel that differs from every target; both
    // draw functions must write into the target's own format instead of converting it.
    void targetKeepsItsFormat()
    {
        QFETCH(int, format);
        const QStringList expected = {".....", ".R.G.", ".FR..", "..GF.", "....."};
        for (bool png : {false, true}) {
            QImage target = blankTarget(QImage::Format(format));
            const QImage source = picture(Source, QImage::Format_RGB888);
            if (png)
                Transparency::drawPngTransparent(1, 1, true, Mode::Auto, Blue, source, target);
            else
                Transparency::drawBitmapTransparent(1, 1, true, Mode::Auto, Blue, source, target);
            QCOMPARE(int(target.format()), format);
            comparePixels(target, expected);
        }
        // Without transparency, the PNG draw at (0, 0) copies the whole 3 by 3 source into the
        // top-left corner, K pixels included, and again keeps the format.
        QImage target = blankTarget(QImage::Format(format));
        Transparency::drawPngTransparent(0, 0, false, Mode::Auto, Blue, picture(Source), target);
        QCOMPARE(int(target.format()), format);
        comparePixels(target, {"RKG..", "FRK..", "KGF..", ".....", "....."});
    }

    void bitmapAlphaIsIgnored_data()
    {
        QTest::addColumn<bool>("useTransparency");
        QTest::addColumn<QList<QRgb>>("expected");
        const QRgb bg = colourOf('.');
        // With the Auto key black, both black pixels stay background, while red at alpha 0 and
        // green at alpha 64 are drawn at full colour.
        QTest::newRow("auto") << true << QList<QRgb>{qRgb(255, 0, 0), bg, bg, qRgb(0, 255, 0)};
        // Without transparency all four pixels are copied as their plain colour, including the
        // half-transparent black.
        QTest::newRow("no transparency")
            << false << QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 255, 0)};
    }
    void bitmapAlphaIsIgnored()
    {
        QFETCH(bool, useTransparency);
        QFETCH(QList<QRgb>, expected);
        // Bottom-left black at half alpha is still the key for the opaque black beside it.
        QImage source(2, 2, QImage::Format_ARGB32);
        // Source alphas run 0, 255, 128 and 64, so a draw that honoured alpha would leave the red
        // pixel invisible and tint the rest.
        source.setPixel(0, 0, qRgba(255, 0, 0, 0));
        source.setPixel(1, 0, qRgba(0, 0, 0, 255));
        source.setPixel(0, 1, qRgba(0, 0, 0, 128));
        source.setPixel(1, 1, qRgba(0, 255, 0, 64));
        QImage target = picture({"..", ".."});
        // White is the fixed colour, but Auto mode keys on the bottom-left pixel instead.
        Transparency::drawBitmapTransparent(0, 0, useTransparency, Mode::Auto, White, source,
                                            target);
        QCOMPARE(target.pixel(0, 0), expected[0]);
        QCOMPARE(target.pixel(1, 0), expected[1]);
        QCOMPARE(target.pixel(0, 1), expected[2]);
        QCOMPARE(target.pixel(1, 1), expected[3]);
    }

    // Red at alpha 255, 128 and 0 is drawn over blue. For the middle pixel, 255 * 128 / 255 gives
    // red 128 and 255 * 127 / 255 gives blue 127, checked within the tolerance of near(). Alpha 0
    // leaves the blue.
    void pngBlendsByItsAlphaWithoutTransparency()
    {
        QImage png(3, 1, QImage::Format_ARGB32);
        png.setPixel(0, 0, qRgba(255, 0, 0, 255));
        png.setPixel(1, 0, qRgba(255, 0, 0, 128));
        png.setPixel(2, 0, qRgba(255, 0, 0, 0));
        QImage target(3, 1, QImage::Format_RGB32);
        target.fill(qRgb(0, 0, 255));
        Transparency::drawPngTransparent(0, 0, false, Mode::Fixed, White, png, target);
        QCOMPARE(target.pixel(0, 0), qRgb(255, 0, 0));
        QVERIFY2(near(target.pixel(1, 0), qRgb(128, 0, 127)),
                 qPrintable(QString::number(target.pixel(1, 0), 16)));
        QCOMPARE(target.pixel(2, 0), qRgb(0, 0, 255));
    }

    // With transparency the PNG draw stops blending: the half-alpha red lands as full red, and the
    // last pixel, which is both the key colour white and at alpha 0, leaves the blue.
    void pngWithTransparencyCopiesOpaque()
    {
        QImage png(3, 1, QImage::Format_ARGB32);
        png.setPixel(0, 0, qRgba(255, 0, 0, 255));
        png.setPixel(1, 0, qRgba(255, 0, 0, 128));
        png.setPixel(2, 0, qRgba(255, 255, 255, 0));
        QImage target(3, 1, QImage::Format_RGB32);
        target.fill(qRgb(0, 0, 255));
        Transparency::drawPngTransparent(0, 0, true, Mode::Fixed, White, png, target);
        QCOMPARE(target.pixel(0, 0), qRgb(255, 0, 0));
        QCOMPARE(target.pixel(1, 0), qRgb(255, 0, 0));
        QCOMPARE(target.pixel(2, 0), qRgb(0, 0, 255));
    }

    // A null picture and a 0 by 3 one are each tried as source, where the target must stay blank,
    // and as target, where its size must stay the same.
    void nullAndEmptyPicturesAreHarmless()
    {
        const QStringList blank = {".....", ".....", ".....", ".....", "....."};
        for (const QImage &empty : {QImage(), QImage(0, 3, QImage::Format_RGB32)}) {
            QImage target = blankTarget();
            Transparency::drawBitmapTransparent(0, 0, true, Mode::Auto, Blue, empty, target);
            Transparency::drawPngTransparent(0, 0, false, Mode::Auto, Blue, empty, target);
            comparePixels(target, blank);

            QImage emptyTarget = empty;
            Transparency::drawBitmapTransparent(0, 0, true, Mode::Auto, Blue, picture(Source),
                                                emptyTarget);
            Transparency::drawPngTransparent(0, 0, false, Mode::Auto, Blue, picture(Source),
                                             emptyTarget);
            QCOMPARE(emptyTarget.size(), empty.size());
        }
        // Keying a null picture gives a null picture.
        QVERIFY(Transparency::setPngAlphaFromColor(QImage(), Blue).isNull());
    }

    void setPngAlphaFromColor_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("RGB32") << int(QImage::Format_RGB32);
        QTest::newRow("RGB888") << int(QImage::Format_RGB888);
        QTest::newRow("ARGB32") << int(QImage::Format_ARGB32);
        QTest::newRow("indexed") << int(QImage::Format_Indexed8);
    }
    void setPngAlphaFromColor()
    {
        QFETCH(int, format);
        // The next three colours each differ from the key by one in a single channel, so only
        // exact matches may turn transparent.
        const QRgb key = qRgb(10, 20, 30);
        const QList<QRgb> colours = {
            key, qRgb(11, 20, 30),   qRgb(10, 21, 30), qRgb(10, 20, 31), qRgb(0, 0, 0),
            key, qRgb(255, 255, 255)};
        QImage source(int(colours.size()), 2, QImage::Format_RGB32);
        // Row 1 holds the list reversed, which puts the key at columns 0 and 5 in row 0 and at
        // columns 1 and 6 in row 1.
        for (int i = 0; i < colours.size(); ++i) {
            source.setPixel(i, 0, colours[i]);
            source.setPixel(i, 1, colours[colours.size() - 1 - i]);
        }
        // Expected colours are read back from the converted source, so the keyed picture must keep
        // whatever colours that format stores.
        source = source.convertToFormat(QImage::Format(format));

        const QImage keyed = Transparency::setPngAlphaFromColor(source, Colors::fromRgb(key));
        // Whatever the input format, the result is ARGB32 of the same size.
        QCOMPARE(keyed.format(), QImage::Format_ARGB32);
        QCOMPARE(keyed.size(), source.size());
        for (int r = 0; r < keyed.height(); ++r) {
            for (int c = 0; c < keyed.width(); ++c) {
                const QRgb original = source.pixel(c, r);
                const QRgb p = keyed.pixel(c, r);
                QCOMPARE(qRgb(qRed(p), qGreen(p), qBlue(p)),
                         qRgb(qRed(original), qGreen(original), qBlue(original)));
                // Masking with 0xFFFFFF compares only red, green and blue: key-coloured pixels get
                // alpha 0 and all others get 255.
                QCOMPARE(qAlpha(p), (original & 0xFFFFFFu) == (key & 0xFFFFFFu) ? 0 : 255);
            }
        }
    }
};

// Runs the slots with a QCoreApplication instead of a GUI application.
QTEST_GUILESS_MAIN(TestTransparency)
#include "tst_transparency.moc"
