// Protects the picture frames sent to the LED display: true-colour and palette layouts byte for
// byte, the colour modes (reduction on a copy only) and the three guards of the send path.
#include "csource/ColorReduction.h"
#include "display/DisplayFrame.h"

#include <QtTest>

using DisplayFrame::ColorMode;
using DisplayFrame::Guard;

// Registers both enums with Qt's meta-type system, which QTest::addColumn and QFETCH need for the
// ColorMode and Guard columns below.
Q_DECLARE_METATYPE(DisplayFrame::ColorMode)
Q_DECLARE_METATYPE(DisplayFrame::Guard)

namespace {

// Builds a w by h RGB32 picture from pixels listed row by row. Entry k lands at column k % w and
// row k / w, and any position past the list's end is black, so picture(2, 2, {red}) has one red
// pixel at the top left.
QImage picture(int w, int h, const QList<QRgb> &pixels)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int k = 0; k < w * h; ++k)
        img.setPixel(k % w, k / w, pixels.value(k, qRgb(0, 0, 0)));
    return img;
}

QImage filled(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// A picture where every pixel has its own colour.
QImage allDistinct(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    // Red carries the low byte of k and green the next byte, so the colours stay distinct for up
    // to 65536 pixels; blue is fixed at 7.
    for (int k = 0; k < w * h; ++k)
        img.setPixel(k % w, k / w, qRgb(k & 0xFF, (k >> 8) & 0xFF, 7));
    return img;
}

// Reads a little-endian 16-bit field: bytes 0C 00 give 12. The tests use it on the frame header's
// length, size and palette fields.
int u16At(const QByteArray &b, int at)
{
    return quint8(b[at]) | (quint8(b[at + 1]) << 8);
}

} // namespace

class TestDisplayFrame : public QObject
{
    Q_OBJECT
private slots:
    void workedExamples_data();
    void workedExamples();
    void lengthsAndPaletteSize_data();
    void lengthsAndPaletteSize();
    void positionWrapsModulo65536_data();
    void positionWrapsModulo65536();
    void singleColourPalette();
    void monoKeepsMoreThan256Colours();
    void reducingModesLeaveThePictureAlone_data();
    void reducingModesLeaveThePictureAlone();
    void reducingModesFrameTheReducedCopy_data();
    void reducingModesFrameTheReducedCopy();
    void indexedPictureReadAsColours();
    void alphaIgnored();
    void nullPictureGivesEmptyFrame();
    void guards_data();
    void guards();
    void guardSentencesNameTheGuard();
    void modeNames_data();
    void modeNames();
};

void TestDisplayFrame::workedExamples_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<ColorMode>("mode");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QByteArray>("expected");

    // The header is six 16-bit little-endian fields before the pixels: length, x, y, width, height
    // and palette bytes. Here the frame is 15 bytes in all, so the length field is 9, the frame
    // size less 6. True colour sends no palette and three bytes, R, G and B, per pixel.
    QTest::newRow("1x1 red, true colour")
        << picture(1, 1, {qRgb(255, 0, 0)}) << ColorMode::True << 0 << 0
        << QByteArray::fromHex("09 00 00 00 00 00 01 00 01 00 00 00 FF 00 00");
    // An x of -1 goes out as FF FF and a y of 2 as 02 00. Pixels follow left to right, and 0C is
    // 18 - 6.
    QTest::newRow("2x1 at -1,2, true colour")
        << picture(2, 1, {qRgb(1, 2, 3), qRgb(4, 5, 6)}) << ColorMode::True << -1 << 2
        << QByteArray::fromHex("0C 00 FF FF 02 00 02 00 01 00 00 00 01 02 03 04 05 06");
    // Mono frames carry a palette. Two colours give 6 palette bytes, black then white in order of
    // first appearance, followed by one index byte per pixel in row order: 00 01 01 00. The length
    // is 0x10, which is 22 - 6.
    QTest::newRow("2x2 checker, palette (Mono)")
        << picture(2, 2, {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(0, 0, 0)})
        << ColorMode::Mono << 0 << 0
        << QByteArray::fromHex("10 00 00 00 00 00 02 00 02 00 06 00 00 00 00 FF FF FF 00 01 01 00");
    // 16 bytes less 6 make a length of 0x0A, so this frame opens with 0A 00, the same two bytes
    // the setup command starts with.
    QTest::newRow("1x1 palette starts like a setup command")
        << picture(1, 1, {qRgb(9, 8, 7)}) << ColorMode::Mono << 0 << 0
        << QByteArray::fromHex("0A 00 00 00 00 00 01 00 01 00 03 00 09 08 07 00");
}

void TestDisplayFrame::workedExamples()
{
    QFETCH(QImage, image);
    QFETCH(ColorMode, mode);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QByteArray, expected);
    // Comparing hex with spaces makes a failure show exactly which byte differs.
    QCOMPARE(DisplayFrame::build(image, mode, x, y).toHex(' '), expected.toHex(' '));
}

void TestDisplayFrame::lengthsAndPaletteSize_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<ColorMode>("mode");
    QTest::addColumn<int>("frameBytes");
    QTest::addColumn<int>("paletteBytes");

    // True-colour size is 12 + 3 × width × height: 16x16 and 32x8 both give 780, and 53x53 gives
    // 12 + 8427 = 8439.
    QTest::newRow("16x16 true") << filled(16, 16, qRgb(1, 2, 3)) << ColorMode::True << 780 << 0;
    QTest::newRow("32x8 true") << filled(32, 8, qRgb(1, 2, 3)) << ColorMode::True << 780 << 0;
    QTest::newRow("64x16 true") << filled(64, 16, qRgb(1, 2, 3)) << ColorMode::True << 3084 << 0;
    QTest::newRow("52x52 true") << filled(52, 52, qRgb(1, 2, 3)) << ColorMode::True << 8124 << 0;
    QTest::newRow("53x53 true") << filled(53, 53, qRgb(1, 2, 3)) << ColorMode::True << 8439 << 0;
    // 256 distinct colours fill a 768-byte palette, and one index byte per pixel adds 256, for
    // 1036 bytes.
    QTest::newRow("16x16 mono, 256 colours")
        << allDistinct(16, 16) << ColorMode::Mono << 12 + 256 * 3 + 256 << 768;
}

void TestDisplayFrame::lengthsAndPaletteSize()
{
    QFETCH(QImage, image);
    QFETCH(ColorMode, mode);
    QFETCH(int, frameBytes);
    QFETCH(int, paletteBytes);
    const QByteArray frame = DisplayFrame::build(image, mode, 0, 0);
    QCOMPARE(frame.size(), frameBytes);
    // Bytes 0..1 count everything after the first six bytes, so they equal the frame size minus 6.
    QCOMPARE(u16At(frame, 0), frameBytes - 6);
    QCOMPARE(u16At(frame, 6), image.width());
    QCOMPARE(u16At(frame, 8), image.height());
    QCOMPARE(u16At(frame, 10), paletteBytes);
}

void TestDisplayFrame::positionWrapsModulo65536_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QByteArray>("xy");
    // Coordinates go out modulo 65536 as little-endian words: -1 becomes FFFF and 65536 becomes
    // 0000.
    QTest::newRow("-1, 65536") << -1 << 65536 << QByteArray::fromHex("FFFF0000");
    QTest::newRow("65535, -65536") << 65535 << -65536 << QByteArray::fromHex("FFFF0000");
    // -32768 is 0x8000, written 00 80; 300 is 0x012C, written 2C 01.
    QTest::newRow("-32768, 300") << -32768 << 300 << QByteArray::fromHex("00802C01");
    // 70000 is 65536 + 4464, and 4464 is 0x1170, written 70 11; -2 becomes FFFE, written FE FF.
    QTest::newRow("70000, -2") << 70000 << -2 << QByteArray::fromHex("7011FEFF");
}

void TestDisplayFrame::positionWrapsModulo65536()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QByteArray, xy);
    const QImage img = filled(3, 2, qRgb(10, 20, 30));
    // Bytes 2..5 hold x then y. The wrap is checked in every colour mode, so no mode writes the
    // position its own way.
    for (ColorMode mode :
         {ColorMode::True, ColorMode::Mono, ColorMode::Gray, ColorMode::Palette256})
        QCOMPARE(DisplayFrame::build(img, mode, x, y).mid(2, 4).toHex(), xy.toHex());
}

void TestDisplayFrame::singleColourPalette()
{
    const QByteArray frame =
        DisplayFrame::build(filled(5, 3, qRgb(40, 50, 60)), ColorMode::Mono, 0, 0);
    // One colour gives 12 header bytes, a 3-byte palette and 15 index bytes for the 5 × 3 pixels.
    QCOMPARE(frame.size(), 12 + 3 + 15);
    QCOMPARE(u16At(frame, 10), 3);
    // 28 32 3C is 40, 50, 60, and every index byte is 0.
    QCOMPARE(frame.mid(12, 3), QByteArray::fromHex("28323C"));
    QCOMPARE(frame.mid(15), QByteArray(15, '\0'));
}

void TestDisplayFrame::monoKeepsMoreThan256Colours()
{
    // 300 colours: positions 256..299 are sent as their low byte 0..43.
    const QImage img = allDistinct(30, 10);
    const QByteArray frame = DisplayFrame::build(img, ColorMode::Mono, 0, 0);
    // Mono does not cap the palette at 256 entries: 300 colours give 900 palette bytes.
    QCOMPARE(u16At(frame, 10), 900);
    QCOMPARE(frame.size(), 12 + 900 + 300);
    // The length field is the 1212-byte frame less 6, which is 1206.
    QCOMPARE(u16At(frame, 0), (300 + 900 + 6));
    for (int k = 0; k < 300; ++k) {
        const QRgb c = img.pixel(k % 30, k / 30);
        // Palette entry k holds pixel k's colour, because every pixel here is new when it is first
        // met in row order.
        QCOMPARE(quint8(frame[12 + 3 * k]), quint8(qRed(c)));
        QCOMPARE(quint8(frame[13 + 3 * k]), quint8(qGreen(c)));
        QCOMPARE(quint8(frame[14 + 3 * k]), quint8(qBlue(c)));
        QCOMPARE(quint8(frame[12 + 900 + k]), quint8(k & 0xFF));
    }
}

void TestDisplayFrame::reducingModesLeaveThePictureAlone_data()
{
    QTest::addColumn<ColorMode>("mode");
    QTest::newRow("8-bit") << ColorMode::Palette256;
    QTest::newRow("Gray") << ColorMode::Gray;
    QTest::newRow("Mono") << ColorMode::Mono;
    QTest::newRow("True") << ColorMode::True;
}

void TestDisplayFrame::reducingModesLeaveThePictureAlone()
{
    QFETCH(ColorMode, mode);
    const QImage img = allDistinct(40, 20);
    // This deep copy is the reference that both the original and the shared handle are compared
    // against.
    const QImage before = img.copy();
    const QImage shared = img; // shares the pixels: a reduction in place would show here
    DisplayFrame::build(shared, mode, 0, 0);
    // True is in the rows too, so every mode is shown to leave its input untouched.
    QCOMPARE(shared, before);
    QCOMPARE(img, before);
}

void TestDisplayFrame::reducingModesFrameTheReducedCopy_data()
{
    QTest::addColumn<ColorMode>("mode");
    QTest::addColumn<int>("reduction");
    QTest::newRow("8-bit") << ColorMode::Palette256 << int(ColorReduction::Palette256);
    QTest::newRow("Gray") << ColorMode::Gray << int(ColorReduction::Grayscale);
}

void TestDisplayFrame::reducingModesFrameTheReducedCopy()
{
    QFETCH(ColorMode, mode);
    QFETCH(int, reduction);
    // A 64x16 gradient: red rises with x in steps of 4, green rises with y in steps of 16, and
    // blue mixes both, giving the reduction many colours to work on.
    QImage img(64, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x)
            img.setPixel(x, y, qRgb(x * 4, y * 16, (x * y) & 0xFF));
    QImage reduced = img.copy();
    ColorReduction::reduce(reduced, reduction);
    const QByteArray frame = DisplayFrame::build(img, mode, 3, 4);
    // A reducing mode must give exactly what reducing a copy with the matching ColorReduction mode
    // and framing it with buildPalette at the same position gives.
    QCOMPARE(frame, DisplayFrame::buildPalette(reduced, 3, 4));
    // After reduction at most 256 colours remain, so there are at most 768 palette bytes.
    QVERIFY(u16At(frame, 10) <= 3 * 256);
}

void TestDisplayFrame::indexedPictureReadAsColours()
{
    // An indexed picture whose pixel values are colour-table entries, not colours.
    QImage img(2, 1, QImage::Format_Indexed8);
    img.setColorTable({qRgb(1, 2, 3), qRgb(4, 5, 6)});
    img.setPixel(0, 0, 1);
    img.setPixel(1, 0, 0);
    // Frames carry the table's colours: pixel 0 is entry 1, giving 04 05 06, and pixel 1 is entry
    // 0, giving 01 02 03.
    QCOMPARE(DisplayFrame::build(img, ColorMode::True, 0, 0).mid(12).toHex(),
             QByteArray("040506010203"));
    // In Mono the palette lists colours in order of first appearance. So 04 05 06 becomes entry 0
    // and the indices are 00 01, not the picture's own table indices 1 and 0.
    QCOMPARE(DisplayFrame::build(img, ColorMode::Mono, 0, 0).mid(12).toHex(),
             QByteArray("0405060102030001"));
}

void TestDisplayFrame::alphaIgnored()
{
    QImage img(2, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(10, 20, 30, 0));
    img.setPixel(1, 0, qRgba(10, 20, 30, 255));
    // From byte 10 on: a palette size of 3, the single colour 0A 14 1E (10, 20, 30), then index 0
    // for both pixels. A transparent pixel and an opaque pixel of one colour share one palette
    // entry.
    QCOMPARE(DisplayFrame::build(img, ColorMode::Mono, 0, 0).mid(10).toHex(),
             QByteArray("03000a141e0000"));
}

void TestDisplayFrame::nullPictureGivesEmptyFrame()
{
    // A null QImage gives an empty QByteArray, both in a mode without reduction and in one with
    // it.
    QVERIFY(DisplayFrame::build(QImage(), ColorMode::True, 0, 0).isEmpty());
    QVERIFY(DisplayFrame::build(QImage(), ColorMode::Gray, 0, 0).isEmpty());
}

void TestDisplayFrame::guards_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QImage>("image");
    QTest::addColumn<ColorMode>("mode");
    QTest::addColumn<Guard>("guard");

    // 52x52 true colour is 8124 bytes, below the 8192 limit that the length sentence quotes.
    QTest::newRow("52x52 true sent")
        << true << filled(52, 52, qRgb(1, 1, 1)) << ColorMode::True << Guard::None;
    // 53x53 true colour is 8439 bytes, over that limit.
    QTest::newRow("53x53 true too long")
        << true << filled(53, 53, qRgb(1, 1, 1)) << ColorMode::True << Guard::FrameTooLong;
    // A single colour in Mono makes 12 + 3 + 2809 = 2824 bytes.
    QTest::newRow("53x53 mono short enough")
        << true << filled(53, 53, qRgb(1, 1, 1)) << ColorMode::Mono << Guard::None;
    // A width over 256 is refused on size, although this frame is only 12 + 3 + 257 = 272 bytes
    // long.
    QTest::newRow("257x1 mono never")
        << true << filled(257, 1, qRgb(1, 1, 1)) << ColorMode::Mono << Guard::SourceTooLarge;
    QTest::newRow("1x257 gray never")
        << true << filled(1, 257, qRgb(1, 1, 1)) << ColorMode::Gray << Guard::SourceTooLarge;
    // 256x256 passes the source-size limit, but its Mono frame is 12 + 3 + 65536 = 65551 bytes.
    QTest::newRow("256x256 mono too long")
        << true << filled(256, 256, qRgb(1, 1, 1)) << ColorMode::Mono << Guard::FrameTooLong;
    // 90x90 Mono makes 12 + 3 + 8100 = 8115 bytes, just inside 8192.
    QTest::newRow("90x90 mono sent")
        << true << filled(90, 90, qRgb(1, 1, 1)) << ColorMode::Mono << Guard::None;
    // A 1x1 true-colour frame passes every size check, so only the connection decides this row.
    QTest::newRow("not connected")
        << false << filled(1, 1, qRgb(1, 1, 1)) << ColorMode::True << Guard::NotConnected;
}

void TestDisplayFrame::guards()
{
    QFETCH(bool, connected);
    QFETCH(QImage, image);
    QFETCH(ColorMode, mode);
    QFETCH(Guard, guard);
    const QByteArray frame = DisplayFrame::build(image, mode, 0, 0);
    // The guard depends on the connection, the source size and the built frame's length, so the
    // frame is built first and its size passed in.
    QCOMPARE(DisplayFrame::refusingGuard(connected, image.size(), frame.size()), guard);
    // In every row, sourceFits must agree with refusingGuard about the source size.
    QCOMPARE(DisplayFrame::sourceFits(image.size()), guard != Guard::SourceTooLarge);
}

void TestDisplayFrame::guardSentencesNameTheGuard()
{
    QVERIFY(DisplayFrame::guardSentence(Guard::None, {1, 1}, 15).isEmpty());
    const QString size = DisplayFrame::guardSentence(Guard::SourceTooLarge, {257, 1}, 272);
    // The size sentence must quote both the picture's size and the 256 x 256 limit; 272 is the
    // 257x1 Mono frame length.
    QVERIFY2(size.contains(QLatin1String("257 x 1")) && size.contains(QLatin1String("256 x 256")),
             qPrintable(size));
    const QString length = DisplayFrame::guardSentence(Guard::FrameTooLong, {53, 53}, 8439);
    // The length sentence must quote the frame's length and the 8192 limit; 8439 is the 53x53
    // true-colour length.
    QVERIFY2(length.contains(QLatin1String("8439")) && length.contains(QLatin1String("8192")),
             qPrintable(length));
    QVERIFY(DisplayFrame::guardSentence(Guard::NotConnected, {1, 1}, 15)
                .contains(QLatin1String("not connected")));
}

void TestDisplayFrame::modeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("known");
    QTest::addColumn<ColorMode>("mode");
    // Names are lower case, and "8bit" maps to Palette256.
    QTest::newRow("true") << "true" << true << ColorMode::True;
    QTest::newRow("8bit") << "8bit" << true << ColorMode::Palette256;
    QTest::newRow("gray") << "gray" << true << ColorMode::Gray;
    QTest::newRow("mono") << "mono" << true << ColorMode::Mono;
    // Unknown names, the empty one included, return false. Since got starts at True, these rows
    // only check that nothing other than True ends up in it.
    QTest::newRow("palette") << "palette" << false << ColorMode::True;
    QTest::newRow("empty") << "" << false << ColorMode::True;
}

void TestDisplayFrame::modeNames()
{
    QFETCH(QString, name);
    QFETCH(bool, known);
    QFETCH(ColorMode, mode);
    ColorMode got = ColorMode::True;
    QCOMPARE(DisplayFrame::modeFromName(name, &got), known);
    QCOMPARE(got, mode);
}

QTEST_GUILESS_MAIN(TestDisplayFrame)
#include "tst_displayframe.moc"
