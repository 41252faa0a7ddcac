// Protects the virtual LED display's reading of the stream: setup commands and frames give the
// right pixels, frames are clipped at their offset, and noise resynchronises in bounded memory.
#include "csource/ColorReduction.h"
#include "display/DisplayFrame.h"
#include "display/DisplaySetup.h"
#include "display/VirtualDisplay.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using DisplayFrame::ColorMode;
using Kind = VirtualDisplay::Message::Kind;

// Registers ColorMode as a metatype so it can serve as a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(DisplayFrame::ColorMode)

namespace {

// Each channel is worked out from the coordinates and the seed and masked to 0..255, so
// neighbouring pixels differ and a shifted or swapped pixel shows. For example, pixel (1, 2) with
// seed 0 gives red 37, green 118 and blue 5.
QImage pattern(int w, int h, int seed = 0)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(
                x, y,
                qRgb((x * 37 + seed) & 0xFF, (y * 59 + seed) & 0xFF, (x * y + 3 + seed) & 0xFF));
    return img;
}

// Only width and height differ from defaultRecord(1), and brightness is 30 unless a value is
// given.
QByteArray setup(int w, int h, int bri = 30)
{
    DisplayRecord r = DisplaySetup::defaultRecord(1);
    r.width = quint16(w);
    r.height = quint16(h);
    return DisplaySetup::command(r, quint8(bri));
}

// Records the kinds of the messages a display reports.
struct Recorder {
    QList<VirtualDisplay::Message> messages;
    void attach(VirtualDisplay &d)
    {
        d.setListener([this](const VirtualDisplay::Message &m) { messages << m; });
    }
    // Turning the kinds into plain ints lets QCOMPARE match them against a list literal.
    QList<int> kinds() const
    {
        QList<int> k;
        for (const auto &m : messages)
            k << m.kind;
        return k;
    }
};

} // namespace

class TestVirtualDisplay : public QObject
{
    Q_OBJECT
private slots:
    void startsAt16x16Black();
    // QTest runs the test once for each row added here, and QFETCH reads that row's columns.
    void setupThenFrameGivesThePixels_data();
    void setupThenFrameGivesThePixels();
    void byteAtATimeGivesTheSame();
    void frameAtAnOffsetIsClipped_data();
    void frameAtAnOffsetIsClipped();
    void onePixelPaletteFrameIsNotASetup();
    void badCheckByteIsSkipped();
    void skippedBytesReportedBeforeTheNextMessageShows_data();
    void skippedBytesReportedBeforeTheNextMessageShows();
    void absurdSetupSizeKeepsThePixels();
    void randomBytesResynchronise();
    void absurdLengthsNeverGrowTheBuffer();
    void falseStartDroppedWhenQuiet();
    void messagesDescribed();
    void pngAtScale1HoldsThePixels();
    void pngAtScaleDrawsDimmedDots();
};

void TestVirtualDisplay::startsAt16x16Black()
{
    VirtualDisplay d;
    QCOMPARE(d.pixels().size(), QSize(16, 16));
    QCOMPARE(d.pixels().pixel(5, 5), qRgb(0, 0, 0));
    QCOMPARE(d.brightness(), 100);
}

void TestVirtualDisplay::setupThenFrameGivesThePixels_data()
{
    QTest::addColumn<ColorMode>("mode");
    QTest::addColumn<int>("kind");
    QTest::newRow("true colour") << ColorMode::True << int(Kind::TrueColorFrame);
    QTest::newRow("mono palette") << ColorMode::Mono << int(Kind::PaletteFrame);
    QTest::newRow("8-bit palette") << ColorMode::Palette256 << int(Kind::PaletteFrame);
    QTest::newRow("gray palette") << ColorMode::Gray << int(Kind::PaletteFrame);
}

void TestVirtualDisplay::setupThenFrameGivesThePixels()
{
    QFETCH(ColorMode, mode);
    QFETCH(int, kind);
    const QImage img = pattern(32, 8);
    VirtualDisplay d;
    Recorder rec;
    rec.attach(d);
    d.feed(setup(32, 8, 55) + DisplayFrame::build(img, mode, 0, 0));
    QCOMPARE(rec.kinds(), (QList<int>{Kind::Setup, kind}));
    QCOMPARE(d.brightness(), 55);
    // Zero pending bytes shows that the two messages were used up exactly, with no leftover bytes.
    QCOMPARE(d.pendingBytes(), 0);
    QImage expected = img.copy();
    // The display shows what the reduced copy held.
    if (mode == ColorMode::Palette256)
        ColorReduction::reduce(expected, ColorReduction::Palette256);
    else if (mode == ColorMode::Gray)
        ColorReduction::reduce(expected, ColorReduction::Grayscale);
    QCOMPARE(d.pixels(), expected.convertToFormat(QImage::Format_RGB32));
}

// Feeding one byte per call forces the parser to keep partial messages between calls. The stream
// holds four messages, and the last setup and frame (64 x 16, true colour) decide the final
// pixels.
void TestVirtualDisplay::byteAtATimeGivesTheSame()
{
    const QImage img = pattern(16, 16, 9);
    const QByteArray stream = setup(16, 16) + DisplayFrame::build(img, ColorMode::Mono, 0, 0) +
                              setup(64, 16) +
                              DisplayFrame::build(pattern(64, 16), ColorMode::True, 0, 0);
    VirtualDisplay d;
    Recorder rec;
    rec.attach(d);
    for (char c : stream)
        d.feed(&c, 1);
    QCOMPARE(rec.messages.size(), 4);
    QCOMPARE(d.pixels(), pattern(64, 16));
}

void TestVirtualDisplay::frameAtAnOffsetIsClipped_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<ColorMode>("mode");
    QTest::newRow("right and bottom") << 12 << 13 << ColorMode::True;
    QTest::newRow("left and top") << -3 << -2 << ColorMode::True;
    QTest::newRow("X = -1 as FF FF") << -1 << 0 << ColorMode::Mono;
    QTest::newRow("fully outside") << 40 << 0 << ColorMode::Mono;
    // The test turns 65536 into a 16-bit value, which is 0, so the frame lands at row 0.
    QTest::newRow("Y = 65536 is row 0") << 2 << 65536 << ColorMode::True;
}

void TestVirtualDisplay::frameAtAnOffsetIsClipped()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(ColorMode, mode);
    const QImage img = pattern(8, 6, 4);
    VirtualDisplay d;
    d.feed(DisplayFrame::build(img, mode, x, y));
    // The offset goes through 16 bits and is then read as signed, like the field on the wire: -1
    // becomes 0xFFFF and then -1 again, -3 stays -3, 40 stays 40 and 65536 becomes 0.
    const int dx = int(qint16(quint16(x)));
    const int dy = int(qint16(quint16(y)));
    // The whole default 16 x 16 display is checked, not just the frame. Display pixel (col, row)
    // must show source pixel (col - dx, row - dy), or black when that falls outside the 8 x 6
    // picture. At (12, 13) that is source (0, 0), so only a 4 x 3 corner shows.
    for (int row = 0; row < 16; ++row) {
        for (int col = 0; col < 16; ++col) {
            const QPoint src(col - dx, row - dy);
            const QRgb want = img.rect().contains(src) ? img.pixel(src) : qRgb(0, 0, 0);
            QCOMPARE(d.pixels().pixel(col, row), want);
        }
    }
}

void TestVirtualDisplay::onePixelPaletteFrameIsNotASetup()
{
    VirtualDisplay d;
    Recorder rec;
    rec.attach(d);
    const QByteArray frame = DisplayFrame::build(pattern(1, 1, 200), ColorMode::Mono, 3, 4);
    // The frame starts with 0A 00, the same two bytes that start the setup message fed in
    // messagesDescribed, so the parser must still read it as a palette frame.
    QCOMPARE(frame.left(2), QByteArray::fromHex("0A 00"));
    d.feed(frame);
    QCOMPARE(rec.kinds(), QList<int>{Kind::PaletteFrame});
    QCOMPARE(d.pixels().pixel(3, 4), pattern(1, 1, 200).pixel(0, 0));
}

void TestVirtualDisplay::badCheckByteIsSkipped()
{
    QByteArray bad = setup(32, 8);
    // Flipping the low bit of the last of the 13 setup bytes must make the whole setup be reported
    // as skipped. The frame after it must still be read, and the size must stay at the default 16
    // x 16.
    bad[12] = char(bad[12] ^ 1);
    VirtualDisplay d;
    Recorder rec;
    rec.attach(d);
    d.feed(bad + DisplayFrame::buildTrueColor(pattern(4, 4), 0, 0));
    QCOMPARE(rec.kinds(), (QList<int>{Kind::Skipped, Kind::TrueColorFrame}));
    QCOMPARE(rec.messages[0].bytes, 13);
    QCOMPARE(d.pixels().size(), QSize(16, 16));
}

void TestVirtualDisplay::skippedBytesReportedBeforeTheNextMessageShows_data()
{
    QImage white(2, 2, QImage::Format_RGB32);
    white.fill(qRgb(255, 255, 255));
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("kind");
    QTest::newRow("setup") << setup(32, 8, 70) << int(Kind::Setup);
    QTest::newRow("true-colour frame")
        << DisplayFrame::buildTrueColor(white, 0, 0) << int(Kind::TrueColorFrame);
    QTest::newRow("palette frame")
        << DisplayFrame::buildPalette(white, 0, 0) << int(Kind::PaletteFrame);
}

void TestVirtualDisplay::skippedBytesReportedBeforeTheNextMessageShows()
{
    // A listener that shows the LEDs for each message must not show the next one's change for
    // the dropped bytes before it.
    QFETCH(QByteArray, message);
    QFETCH(int, kind);
    VirtualDisplay d;
    struct Seen {
        int kind;
        QSize size;
        QRgb corner;
        int brightness;
    };
    QList<Seen> seen;
    d.setListener([&](const VirtualDisplay::Message &m) {
        seen.append({m.kind, d.pixels().size(), d.pixels().pixel(0, 0), d.brightness()});
    });
    // The listener takes a snapshot at each message, so the Skipped report for the five 0x77 bytes
    // must still see the untouched state: 16 x 16, black and brightness 100. Only the second
    // snapshot may show the effect of the following message.
    d.feed(QByteArray(5, char(0x77)) + message);
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0].kind, int(Kind::Skipped));
    QCOMPARE(seen[0].size, QSize(16, 16));
    QCOMPARE(seen[0].corner, qRgb(0, 0, 0));
    QCOMPARE(seen[0].brightness, 100);
    QCOMPARE(seen[1].kind, kind);
    if (kind == Kind::Setup) {
        QCOMPARE(seen[1].size, QSize(32, 8));
        QCOMPARE(seen[1].brightness, 70);
    } else {
        QCOMPARE(seen[1].corner, qRgb(255, 255, 255));
    }
}

void TestVirtualDisplay::absurdSetupSizeKeepsThePixels()
{
    VirtualDisplay d;
    Recorder rec;
    rec.attach(d);
    // Both 65535 x 65535 and a zero width are reported with sizeApplied false, and the pixels keep
    // the 32 x 8 from the first setup.
    d.feed(setup(32, 8) + setup(65535, 65535) + setup(0, 5));
    QCOMPARE(rec.messages.size(), 3);
    QVERIFY(rec.messages[0].sizeApplied);
    QVERIFY(!rec.messages[1].sizeApplied);
    QVERIFY(!rec.messages[2].sizeApplied);
    QCOMPARE(d.pixels().size(), QSize(32, 8));
}

void TestVirtualDisplay::randomBytesResynchronise()
{
    // The fixed seed makes every run feed the same noise.
    QRandomGenerator rng(1234);
    const QImage img = pattern(16, 16, 77);
    const QByteArray good = setup(16, 16) + DisplayFrame::buildTrueColor(img, 0, 0);
    VirtualDisplay d;
    Recorder rec;
    rec.attach(d);
    qsizetype most = 0;
    for (int round = 0; round < 200; ++round) {
        // Each round feeds between 1 and 3999 random bytes. idle must then drop whatever is
        // pending, and the good stream must draw the picture again from a clean start.
        QByteArray noise(int(rng.bounded(1, 4000)), Qt::Uninitialized);
        for (char &c : noise)
            c = char(rng.bounded(256));
        d.feed(noise);
        // The largest pending count across all rounds must stay within MaxMessageBytes.
        most = std::max(most, d.pendingBytes());
        d.idle();
        QCOMPARE(d.pendingBytes(), 0);
        d.feed(good);
        QCOMPARE(d.pixels(), img);
        d.feed(setup(8, 8)); // forget the picture before the next round
    }
    QVERIFY(most <= VirtualDisplay::MaxMessageBytes);
}

void TestVirtualDisplay::absurdLengthsNeverGrowTheBuffer()
{
    // Headers that claim every size there is, each followed by a megabyte of filler in pieces.
    VirtualDisplay d;
    const QByteArray filler(1 << 16, char(0x55));
    for (int w : {0, 1, 255, 256, 257, 65535}) {
        for (int pal : {0, 3, 768, 65535}) {
            // Lengths that agree with the sizes, so the frames that may exist are waited for.
            const qsizetype pixels = qsizetype(w) * w;
            // A worked case: w = 1 and pal = 3 gives 1 + 3 + 6 = 10. With w = 256 and pal = 0 it
            // gives 3 * 65536 + 6 = 196614, which the mask cuts down to 6.
            const int length = int((pal == 0 ? 3 * pixels + 6 : pixels + pal + 6) & 0xFFFF);
            // The header carries the length in bytes 0-1, the width in bytes 6-7, the height in
            // bytes 8-9 and pal in bytes 10-11, each low byte first.
            QByteArray header(12, '\0');
            header[0] = char(length & 0xFF);
            header[1] = char(length >> 8);
            header[6] = char(w & 0xFF);
            header[7] = char(w >> 8);
            header[8] = char(w & 0xFF);
            header[9] = char(w >> 8);
            header[10] = char(pal & 0xFF);
            header[11] = char(pal >> 8);
            d.feed(header);
            // Sixteen pieces of 64 KiB, 1 MiB in all, and pendingBytes is checked after each
            // piece.
            for (int chunk = 0; chunk < 16; ++chunk) {
                d.feed(filler);
                QVERIFY(d.pendingBytes() <= VirtualDisplay::MaxMessageBytes);
            }
        }
    }
    // The largest frame there is still arrives whole after the noise.
    d.idle();
    const QImage big = pattern(256, 256);
    // The cap must still admit a whole 256 x 256 true-colour frame once idle has cleared the
    // noise.
    d.feed(setup(256, 256) + DisplayFrame::buildTrueColor(big, 0, 0));
    QCOMPARE(d.pixels(), big);
}

void TestVirtualDisplay::falseStartDroppedWhenQuiet()
{
    // A header cut short by an unplugged cable, then a whole frame: the cut frame swallows the
    // start of the next one until the quiet spell drops it.
    const QImage img = pattern(4, 4, 5);
    const QByteArray frame = DisplayFrame::buildTrueColor(img, 0, 0);
    VirtualDisplay d;
    Recorder rec;
    rec.attach(d);
    // Only the first 100 bytes of a 16 x 16 frame arrive. The parser keeps waiting for the rest,
    // so the following whole frame is swallowed and nothing is reported.
    d.feed(DisplayFrame::buildTrueColor(pattern(16, 16), 0, 0).left(100));
    d.feed(frame);
    QCOMPARE(rec.messages.size(), 0);
    // idle reports the 100 cut bytes as skipped and then reads the held 4 x 4 frame, whose pixels
    // land in the top-left corner.
    d.idle();
    QCOMPARE(rec.kinds(), (QList<int>{Kind::Skipped, Kind::TrueColorFrame}));
    QCOMPARE(rec.messages[0].bytes, 100);
    QCOMPARE(d.pixels().copy(0, 0, 4, 4), img);
    QCOMPARE(d.pendingBytes(), 0);
}

void TestVirtualDisplay::messagesDescribed()
{
    VirtualDisplay d;
    Recorder rec;
    rec.attach(d);
    d.feed(QByteArray::fromHex("0A 00 00 00 00 10 00 10 00 03 1E 00 17"));
    d.feed(QByteArray::fromHex("0C 00 FF FF 02 00 02 00 01 00 00 00 01 02 03 04 05 06"));
    d.feed(
        QByteArray::fromHex("10 00 00 00 00 00 02 00 02 00 06 00 00 00 00 FF FF FF 00 01 01 00"));
    QCOMPARE(rec.messages.size(), 3);
    QCOMPARE(rec.messages[0].describe(),
             QStringLiteral("setup: display 0, origin 0, 16 x 16, wiring 3, brightness 30, "
                            "stacked 0"));
    // The 18 and 22 bytes in these descriptions are the lengths of the second and third arrays fed
    // above.
    QCOMPARE(rec.messages[1].describe(),
             QStringLiteral("frame: true colour, 2 x 1 at (-1, 2), 18 bytes"));
    QCOMPARE(rec.messages[2].describe(),
             QStringLiteral("frame: palette of 2 colours, 2 x 2 at (0, 0), 22 bytes"));
}

void TestVirtualDisplay::pngAtScale1HoldsThePixels()
{
    QTemporaryDir dir;
    const QImage img = pattern(32, 8, 11);
    VirtualDisplay d;
    // Even at brightness 5, the file written at scale 1 must hold the frame's pixels as they are.
    d.feed(setup(32, 8, 5) + DisplayFrame::buildTrueColor(img, 0, 0));
    const QString path = dir.filePath(QStringLiteral("out.png"));
    QString error;
    QVERIFY2(d.writePng(path, 1, &error), qPrintable(error));
    QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB32), img);
}

void TestVirtualDisplay::pngAtScaleDrawsDimmedDots()
{
    VirtualDisplay d;
    d.feed(setup(2, 1, 25) +
           DisplayFrame::buildTrueColor(QImage(2, 1, QImage::Format_RGB32), 0, 0));
    QImage white(2, 1, QImage::Format_RGB32);
    white.fill(qRgb(255, 255, 255));
    d.feed(DisplayFrame::buildTrueColor(white, 0, 0));
    // At scale 10 each LED takes a 10 x 10 cell, so 2 x 1 LEDs give 20 x 10 pixels. Pixel (5, 5)
    // is the centre of the first cell, and (0, 0) is its corner between the dots.
    const QImage big = d.rendered(10);
    QCOMPARE(big.size(), QSize(20, 10));
    QCOMPARE(big.pixel(0, 0), qRgb(0, 0, 0)); // between the dots
    const int centre = qRed(big.pixel(5, 5));
    // At brightness 25 the white centre must be dimmed to between 61 and 254, and it reaches full
    // 255 only at brightness 100.
    QVERIFY2(centre > 60 && centre < 255, qPrintable(QString::number(centre)));

    d.feed(setup(2, 1, 100));
    d.feed(DisplayFrame::buildTrueColor(white, 0, 0));
    QCOMPARE(qRed(d.rendered(10).pixel(5, 5)), 255);
}

QTEST_GUILESS_MAIN(TestVirtualDisplay)
#include "tst_virtualdisplay.moc"
