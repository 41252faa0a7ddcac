// Protects reading C array text back into a picture: the values read as one stream whatever the
// line layout, the resolution and palette-length lines, the reader choice, the red fill, the
// refusals, and bounded reading of any text.
#include "csource/CSourceReader.h"

#include <QRandomGenerator>
#include <QtTest>

#include <climits>

using CSourceReader::End;
using CSourceReader::Reader;
using CSourceReader::ReadResult;

// Registers End with Qt's meta-type system so that QTest::addColumn<End> and QFETCH can carry it
// in data rows.
Q_DECLARE_METATYPE(CSourceReader::End)

namespace {

// The value as the generator writes it: at least two upper-case digits.
QString hex(int value)
{
    // rightJustified pads but never truncates. So hex(5) gives "0x05" and hex(255) gives "0xFF",
    // while hex(0x1FF) keeps all three digits as "0x1FF".
    return QStringLiteral("0x") +
           QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

// Values laid out as data lines: perLine values on each line (0: all on one line), each line
// indented and every value followed by ", ", as the editor shows them.
QStringList dataLines(const QList<int> &values, int perLine)
{
    QStringList lines;
    QString pending;
    // onLine counts the values already on the current line and goes back to 0 each time a line is
    // emitted.
    int onLine = 0;
    for (int v : values) {
        pending += hex(v) + QStringLiteral(", ");
        // With perLine 0 this never holds, so every value builds up in pending and lands on one
        // line at the end. With 5 values and perLine 2 the result is three lines of 2, 2 and 1
        // values.
        if (perLine > 0 && ++onLine == perLine) {
            lines << QStringLiteral("    ") + pending;
            pending.clear();
            onLine = 0;
        }
    }
    // Flushes a partly filled last line. An empty value list gives no lines at all.
    if (!pending.isEmpty())
        lines << QStringLiteral("    ") + pending;
    return lines;
}

QString resolutionLine(int w, int h)
{
    // Each side is split into its low byte and then its high byte. For example, width 1280 (0x500)
    // is written "0x00, 0x05".
    return QStringLiteral("    %1, %2, %3, %4, // Rozdzielczość")
        .arg(hex(w & 0xFF), hex(w >> 8), hex(h & 0xFF), hex(h >> 8));
}

QString paletteLine(int bytes)
{
    // The first arg fills %1 and %2 with the two bytes, and the second arg then fills the
    // remaining %3 with the decimal count. For example, 768 gives "0x00, 0x03, ... = 768".
    return QStringLiteral("    %1, %2, // Liczba bajtów palety = %3")
        .arg(hex(bytes & 0xFF), hex(bytes >> 8))
        .arg(bytes);
}

// A whole array text: comment, declaration, the two header lines, the body and the closing line.
QString arrayText(int w, int h, int paletteBytes, const QStringList &body)
{
    // The declared array size is 99 for every picture, yet the rows built on this text still
    // expect a full read. That number therefore does not steer the reader.
    QStringList lines;
    lines << QStringLiteral("// Rozdzielczość obrazka: %1x%2    True color - 24 bit").arg(w).arg(h)
          << QStringLiteral("const uint8_t picture[99] PROGMEM = {") << resolutionLine(w, h)
          << paletteLine(paletteBytes) << body << QStringLiteral("};");
    return lines.join(QLatin1Char('\n'));
}

// Eight distinct colours for a 4 x 2 picture, and the same as palette entries and indices.
const QList<QRgb> Colours4x2 = {0x102030, 0x405060, 0x708090, 0xA0B0C0,
                                0xD0E0F0, 0x010203, 0x0A0B0C, 0xFFFFFF};
// Indices 0 to 4 pick five palette entries. Palette4x2 holds 15 values, that is five RGB triples,
// matching the palette length of 15 that the rows declare.
const QList<int> Indices4x2 = {0, 1, 2, 3, 4, 0, 1, 4};
const QList<int> Palette4x2 = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80,
                               0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0};

// Gives 24 values, red then green then blue for each of the eight colours, in row order.
QList<int> trueColourValues()
{
    QList<int> values;
    for (QRgb c : Colours4x2)
        values << qRed(c) << qGreen(c) << qBlue(c);
    return values;
}

QString pixelsOf(const QList<QRgb> &colours)
{
    QStringList out;
    for (QRgb c : colours)
        out << QStringLiteral("%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    return out.join(QLatin1Char(' '));
}

QString palettePixels()
{
    QList<QRgb> colours;
    // Index i takes the triple at 3*i. For example, index 1 gives 0x40, 0x50, 0x60, which is
    // "405060", and index 4 gives "d0e0f0".
    for (int i : Indices4x2)
        colours << qRgb(Palette4x2[3 * i], Palette4x2[3 * i + 1], Palette4x2[3 * i + 2]);
    return pixelsOf(colours);
}

// A 2x1 picture with palette length 0 whose six values are one red pixel and then one blue pixel.
// The 12 in the declaration is 4 header bytes + 2 length bytes + 6 colour bytes.
const QString TrueColour2x1 =
    QStringLiteral("// Rozdzielczość obrazka: 2x1    True color - 24 bit\n"
                   "const uint8_t picture[12] PROGMEM = {\n"
                   "    0x02, 0x00, 0x01, 0x00, // Rozdzielczość\n"
                   "    0x00, 0x00, // Liczba bajtów palety = 0\n"
                   "    0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, \n"
                   "};");

// Multi-arg arg() replaces the lowest number first, so %1 takes paletteValues and %2 takes
// paletteLength. The length comment always says 6, which lets rows change the length pair alone.
// The data line picks indices 0 and 1.
QString paletteText2x1(const QString &paletteValues, const QString &paletteLength)
{
    return QStringLiteral("// Rozdzielczość obrazka: 2x1    8-bit color/256 color palette\n"
                          "const uint8_t picture[14] PROGMEM = {\n"
                          "    0x02, 0x00, 0x01, 0x00, // Rozdzielczość\n"
                          "    %2 // Liczba bajtów palety = 6. Liczba kolorów = 2\n"
                          "    %1\n"
                          "    0x00, 0x01, \n"
                          "};")
        .arg(paletteValues, paletteLength);
}

// A short text: a resolution line of w x h followed by the given lines.
QString sized(int w, int h, const QString &rest)
{
    // No comment line and no declaration, so these rows exercise the reader on bare lines.
    return resolutionLine(w, h) + QLatin1Char('\n') + rest;
}

} // namespace

// Each *_data slot fills a table, and its partner slot runs once for every row of that table.
class TestCSourceReader : public QObject
{
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void paletteByteCount_data();
    void paletteByteCount();
    void directCallsRunTheirOwnReader();
    void anyTextReadsWithinBounds();
};

void TestCSourceReader::reads_data()
{
    QTest::addColumn<QString>("text");
    // Whether the button's choice takes the palette reader.
    QTest::addColumn<bool>("palette");
    // Empty: nothing drawn.
    QTest::addColumn<QSize>("size");
    // Colours (RRGGBB) from the top-left pixel on, row by row; every later pixel keeps the fill.
    QTest::addColumn<QString>("pixels");
    // How reading ended, compared with ReadResult::end.
    QTest::addColumn<End>("end");
    QTest::addColumn<int>("stopLine");

    // The two pixels every worked example expects: red, then blue.
    const QString redBlue = QStringLiteral("ff0000 0000ff");
    const QSize twoByOne(2, 1);
    const QString trueColour4x2 = pixelsOf(Colours4x2);

    QTest::newRow("true colour worked example")
        << TrueColour2x1 << false << twoByOne << redBlue << End::Complete << 0;
    // Palette entries 0 (FF,00,00) and 1 (00,00,FF) with indices 0 and 1 give red and then blue.
    QTest::newRow("256 palette worked example")
        << paletteText2x1(QStringLiteral("0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, "),
                          QStringLiteral("0x06, 0x00,"))
        << true << twoByOne << redBlue << End::Complete << 0;
    // Equal triples are read as ordinary palette entries, so each pixel gets its grey as written.
    QTest::newRow("grayscale worked example")
        << paletteText2x1(QStringLiteral("0x4C, 0x4C, 0x4C, 0x1C, 0x1C, 0x1C, "),
                          QStringLiteral("0x06, 0x00,"))
        << true << twoByOne << QStringLiteral("4c4c4c 1c1c1c") << End::Complete << 0;
    // The replace works on a copy, because TrueColour2x1 itself is const.
    QTest::newRow("CR LF line ends")
        << QString(TrueColour2x1).replace(QLatin1Char('\n'), QStringLiteral("\r\n")) << false
        << twoByOne << redBlue << End::Complete << 0;

    // The layout of the values does not matter.
    for (int perLine : {12, 0, 1, 5}) {
        QTest::addRow("true colour, %d values a line", perLine)
            << arrayText(4, 2, 0, dataLines(trueColourValues(), perLine)) << false << QSize(4, 2)
            << trueColour4x2 << End::Complete << 0;
        // The 15 palette values and the 8 indices form one list. The expected pixels show that the
        // first 15 values, the declared length, become the palette and the rest become indices.
        QTest::addRow("palette, %d values a line", perLine)
            << arrayText(4, 2, 15, dataLines(Palette4x2 + Indices4x2, perLine)) << true
            << QSize(4, 2) << palettePixels() << End::Complete << 0;
    }
    QTest::newRow("palette and data on separate lines, generator layout")
        << arrayText(4, 2, 15, dataLines(Palette4x2, 12) + dataLines(Indices4x2, 12)) << true
        << QSize(4, 2) << palettePixels() << End::Complete << 0;
    // mid(0, 12) keeps four pixels, the top row of the 4x2 picture. The expected list ends there,
    // so reads() wants the bottom row left at FillColour.
    QTest::newRow("last data line deleted leaves the last pixels red")
        << arrayText(4, 2, 0, dataLines(trueColourValues().mid(0, 12), 12)) << false << QSize(4, 2)
        << pixelsOf(Colours4x2.mid(0, 4)) << End::Complete << 0;
    // The body is the palette example's, but the zero length turns its six palette values into red
    // and blue colours. The indices then fall past the 2x1 picture.
    QTest::newRow("palette length 0 takes the true-colour reader")
        << paletteText2x1(QStringLiteral("0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, "),
                          QStringLiteral("0x00, 0x00,"))
        << false << twoByOne << redBlue << End::Complete << 0;
    // The two header lines may come in either order.
    QTest::newRow("palette length line before the resolution line")
        << QStringLiteral("    0x06, 0x00, // Liczba bajtów palety = 6\n"
                          "    0x02, 0x00, 0x01, 0x00, // Rozdzielczość\n"
                          "    0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x01, ")
        << true << twoByOne << redBlue << End::Complete << 0;
    // The comment line "... 10x1" holds "0x" inside "10x1". The row expects it to give no values,
    // so only the one blue pixel is drawn and the other nine keep the fill.
    QTest::newRow("size comment holding 0x is skipped")
        << arrayText(10, 1, 0, {QStringLiteral("    0x00, 0x00, 0xFF, ")}) << false << QSize(10, 1)
        << QStringLiteral("0000ff") << End::Complete << 0;

    // Characters around the values.
    QTest::newRow("upper-case X values are skipped, a line of only them dropped")
        << sized(2, 1,
                 QStringLiteral("    0X10, 0X20, 0X30,\n"
                                "    0xFF, 0X99, 0x00, 0x00, 0x00, 0x00, 0xFF, "))
        << false << twoByOne << redBlue << End::Complete << 0;
    // A value followed directly by "};" still counts.
    QTest::newRow("closing brace on the last data line keeps its values")
        << sized(2, 1, QStringLiteral("    0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF};")) << false
        << twoByOne << redBlue << End::Complete << 0;
    // The replace puts the closing brace on the index line itself, so the last line becomes "0x00,
    // 0x01};".
    QTest::newRow("0x01}; is a palette index")
        << paletteText2x1(QStringLiteral("0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, "),
                          QStringLiteral("0x06, 0x00,"))
               .replace(QStringLiteral("0x00, 0x01, \n};"), QStringLiteral("0x00, 0x01};"))
        << true << twoByOne << redBlue << End::Complete << 0;
    // Two pixels are given for a 3x1 picture. The comment after them adds nothing, so the third
    // pixel keeps the fill.
    QTest::newRow("true colour trailing comment adds no pixel")
        << sized(3, 1, QStringLiteral("    0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, // two pixels"))
        << false << QSize(3, 1) << QStringLiteral("00ff00 0000ff") << End::Complete << 0;
    // The palette entries are green (00FF00) and blue (0000FF). Indices 1 and 0 give blue and then
    // green, and the third pixel keeps the fill.
    QTest::newRow("palette trailing comment adds no pixel")
        << sized(3, 1,
                 paletteLine(6) + QStringLiteral("\n    0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, \n"
                                                 "    0x01, 0x00, // two pixels"))
        << true << QSize(3, 1) << QStringLiteral("0000ff 00ff00") << End::Complete << 0;
    // "0x1\t2", "0x 3 4" and "0x5 6" read as 0x12, 0x34 and 0x56, which gives the colour 123456.
    QTest::newRow("spaces and TABs inside a value are removed")
        << sized(1, 1, QStringLiteral("    0x1\t2, 0x 3 4, 0x5 6,")) << false << QSize(1, 1)
        << QStringLiteral("123456") << End::Complete << 0;
    // Both "0xZZ" and "0x" read as 0, and 0xFF then completes a blue pixel.
    QTest::newRow("invalid digits give 0")
        << sized(1, 1, QStringLiteral("    0xZZ, 0x, 0xFF, ")) << false << QSize(1, 1)
        << QStringLiteral("0000ff") << End::Complete << 0;
    // 0x1FF, 0x100 and 0x2AB give the bytes FF, 00 and AB.
    QTest::newRow("a colour value above 0xFF gives its low byte")
        << sized(1, 1, QStringLiteral("    0x1FF, 0x100, 0x2AB, ")) << false << QSize(1, 1)
        << QStringLiteral("ff00ab") << End::Complete << 0;
    // 300 F digits followed by C4 still give the low byte C4, so a long value neither overflows
    // nor refuses.
    QTest::newRow("hundreds of digits: a colour gives its low byte")
        << sized(1, 1,
                 QStringLiteral("    0x%1C4, 0x00, 0x00, ").arg(QString(300, QLatin1Char('F'))))
        << false << QSize(1, 1) << QStringLiteral("c40000") << End::Complete << 0;

    // The size.
    QTest::newRow("width 1280 accepted")
        << QStringLiteral("    0x00, 0x05, 0x01, 0x00, // Rozdzielczość\n    0x00, 0x00, 0xFF,")
        << false << QSize(1280, 1) << QStringLiteral("0000ff") << End::Complete << 0;
    // The side is computed from whole values: 0x500 + 0 * 256 = 1280. The width values are not cut
    // to bytes, unlike colours.
    QTest::newRow("width bytes above 0xFF count as written")
        << QStringLiteral("    0x500, 0x00, 0x01, 0x00, // Rozdzielczość\n    0x01, 0x02, 0x03,")
        << false << QSize(1280, 1) << QStringLiteral("010203") << End::Complete << 0;
    QTest::newRow("width 1281 refused")
        << QStringLiteral("    0x01, 0x05, 0x01, 0x00, // Rozdzielczość\n    0x00, 0x00, 0xFF,")
        << false << QSize() << QString() << End::SizeRefused << 1;
    QTest::newRow("height 1281 refused") << arrayText(1, 1281, 0, dataLines({1, 2, 3}, 12)) << false
                                         << QSize() << QString() << End::SizeRefused << 3;
    QTest::newRow("width 0 refused") << arrayText(0, 1, 0, dataLines({1, 2, 3}, 12)) << false
                                     << QSize() << QString() << End::SizeRefused << 3;
    QTest::newRow("height 0 refused") << arrayText(1, 0, 0, dataLines({1, 2, 3}, 12)) << false
                                      << QSize() << QString() << End::SizeRefused << 3;
    // A width of 300 digits is refused rather than wrapping round to a small size.
    QTest::newRow("hundreds of digits in the width refused")
        << QStringLiteral("    0x%1, 0x00, 0x01, 0x00, // Rozdzielczość\n    0x00, 0x00, 0xFF,")
               .arg(QString(300, QLatin1Char('1')))
        << false << QSize() << QString() << End::SizeRefused << 1;
    // The high byte of the height is missing and reads as 0, which gives 1 + 0 * 256 = 1.
    QTest::newRow("a resolution line with fewer values reads 0 for the rest")
        << QStringLiteral("    0x01, 0x00, 0x01, // Rozdzielczość\n    0x00, 0x00, 0xFF,") << false
        << QSize(1, 1) << QStringLiteral("0000ff") << End::Complete << 0;

    // What draws nothing.
    QTest::newRow("values before the resolution line")
        << QStringLiteral("// comment\n    0xFF, 0x00, 0x00, \n") + resolutionLine(1, 1) << false
        << QSize() << QString() << End::ValuesBeforeResolution << 2;
    // A palette-length line may come first, as in the earlier row, but values before the
    // resolution line still stop reading.
    QTest::newRow("palette values before the resolution line")
        << paletteLine(3) + QStringLiteral("\n    0xFF, 0x00, 0x00, \n") + resolutionLine(1, 1)
        << true << QSize() << QString() << End::ValuesBeforeResolution << 2;
    // Nothing is drawn, yet the end is still Complete. reads() then expects a message because
    // nothing was drawn.
    QTest::newRow("no resolution line")
        << QStringLiteral("const uint8_t picture[12] PROGMEM = {\n};") << false << QSize()
        << QString() << End::Complete << 0;
    // Without commas the line is not taken as a resolution line.
    QTest::newRow("resolution comment without a comma")
        << QStringLiteral("    0x01 0x00 0x01 0x00 // Rozdzielczość\n") << false << QSize()
        << QString() << End::Complete << 0;
    QTest::newRow("empty text") << QString() << false << QSize() << QString() << End::Complete << 0;

    // The red fill and the edges of the picture.
    QTest::newRow("an incomplete last pixel keeps the fill")
        << sized(2, 1, QStringLiteral("    0x00, 0x00, 0xFF, 0x00, 0x00, ")) << false << twoByOne
        << QStringLiteral("0000ff ff0000") << End::Complete << 0;
    // Only one pixel fits a 1x1 picture, so the second triple is dropped.
    QTest::newRow("values past the last row are not drawn")
        << sized(1, 1, QStringLiteral("    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, ")) << false
        << QSize(1, 1) << QStringLiteral("010203") << End::Complete << 0;
    // The 1x2 picture replaces the 2x1 one. One pixel is given and the second keeps the fill.
    QTest::newRow("second resolution line starts a new picture")
        << TrueColour2x1 + QLatin1Char('\n') + sized(1, 2, QStringLiteral("    0x01, 0x02, 0x03,"))
        << false << QSize(1, 2) << QStringLiteral("010203") << End::Complete << 0;
    QTest::newRow("refused second resolution line keeps the first picture")
        << TrueColour2x1 + QLatin1Char('\n') + sized(1290, 2, QStringLiteral("    0x01, 0x02,"))
        << false << twoByOne << redBlue << End::SizeRefused << 7;

    // The palette's bounds.
    QTest::newRow("index beyond the palette leaves its pixel")
        << sized(3, 1,
                 paletteLine(3) + QStringLiteral("\n    0x00, 0xFF, 0x00, 0x00, 0x01, 0x00, "))
        << true << QSize(3, 1) << QStringLiteral("00ff00 ff0000 00ff00") << End::Complete << 0;
    // 0x100 would be entry 0 if cut to its low byte, but the row expects the fill. The same holds
    // for the 300-digit index, so indices are compared whole.
    QTest::newRow("large indices compare whole, not by their low byte")
        << sized(3, 1,
                 paletteLine(3) + QStringLiteral("\n    0x00, 0xFF, 0x00, 0x100, 0x%1, 0x00, ")
                                      .arg(QString(300, QLatin1Char('1'))))
        << true << QSize(3, 1) << QStringLiteral("ff0000 ff0000 00ff00") << End::Complete << 0;
    // The first palette (green, blue) colours pixels 1 and 2 through indices 0 and 1. The new
    // length line replaces the palette without moving the pixel position, so the third pixel takes
    // 112233.
    QTest::newRow("second palette-length line starts a new palette")
        << sized(3, 1,
                 paletteLine(6) +
                     QStringLiteral("\n    0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x01, \n") +
                     paletteLine(3) + QStringLiteral("\n    0x11, 0x22, 0x33, 0x00, 0x01, "))
        << true << QSize(3, 1) << QStringLiteral("00ff00 0000ff 112233") << End::Complete << 0;
    // A length of 2 is less than one triple, so there are no entries. Both indices miss the
    // palette, and the 2x1 picture is drawn all in the fill.
    QTest::newRow("palette length below 3 makes no entries")
        << sized(2, 1, paletteLine(2) + QStringLiteral("\n    0x00, 0x00, ")) << true << twoByOne
        << QString() << End::Complete << 0;
}

void TestCSourceReader::reads()
{
    QFETCH(QString, text);
    QFETCH(bool, palette);
    QFETCH(QSize, size);
    QFETCH(QString, pixels);
    QFETCH(End, end);
    QFETCH(int, stopLine);

    // read() chooses the reader itself. The palette column states which one it must have chosen.
    const ReadResult r = CSourceReader::read(text);
    QCOMPARE(r.reader, palette ? Reader::Palette : Reader::TrueColor);
    QCOMPARE(r.end, end);
    QCOMPARE(r.stopLine, stopLine);
    // Rows with an empty QSize expect nothing drawn, and every other row expects a picture.
    QCOMPARE(r.drawn(), size.isValid());
    // A sentence exactly when something was not drawn or not read.
    QCOMPARE(r.message.isEmpty(), r.drawn() && end == End::Complete);
    // Without a drawing there are no pixels to check, only the null picture.
    if (!r.drawn()) {
        QVERIFY(r.picture.isNull());
        return;
    }
    QCOMPARE(r.size, size);
    QCOMPARE(r.picture.size(), size);
    QCOMPARE(r.picture.format(), QImage::Format_RGB32);

    const QStringList expected = pixels.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    qint64 notFill = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int i = y * size.width() + x;
            // Expected colours get alpha 0xFF because pixel() on Format_RGB32 reports them opaque.
            // Pixels past the end of the expected list must equal FillColour.
            const QRgb want = i < expected.size()
                                  ? QRgb(0xFF000000u | expected[i].toUInt(nullptr, 16))
                                  : CSourceReader::FillColour;
            const QRgb got = r.picture.pixel(x, y);
            if (got != want)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(got & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                                     .arg(want & 0xFFFFFF, 6, 16, QLatin1Char('0'))));
            // A pixel set to the fill colour counts in pixelsSet but not here, so pixelsSet may
            // only be larger than this count.
            notFill += got != CSourceReader::FillColour;
        }
    }
    QVERIFY(r.pixelsSet >= notFill);
    // The product is taken in qint64, so 1280 * 1280 and larger products cannot overflow int.
    QVERIFY(r.pixelsSet <= qint64(size.width()) * size.height());
}

void TestCSourceReader::paletteByteCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");

    QTest::newRow("none") << TrueColour2x1 << 0;
    // The palette values are left empty, so the count comes from the length line alone.
    QTest::newRow("6") << paletteText2x1(QString(), QStringLiteral("0x06, 0x00,")) << 6;
    QTest::newRow("768") << paletteLine(768) << 768;
    QTest::newRow("the first line counts")
        << paletteLine(6) + QLatin1Char('\n') + paletteLine(9) << 6;
    // 0x01 + 0x100 * 256 = 65537. The high value is not cut to a byte.
    QTest::newRow("high byte above 0xFF")
        << paletteLine(0).replace(QStringLiteral("0x00, 0x00"), QStringLiteral("0x01, 0x100"))
        << 65537;
    // Two 300-digit values are capped at INT_MAX rather than wrapping.
    QTest::newRow("hundreds of digits are capped")
        << QStringLiteral("0x%1, 0x%1, // Liczba bajtów palety").arg(QString(300, QLatin1Char('F')))
        << int(INT_MAX);
    // The marker text with no values before it gives 0.
    QTest::newRow("no values") << QStringLiteral("// Liczba bajtów palety") << 0;
}

void TestCSourceReader::paletteByteCount()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QCOMPARE(CSourceReader::paletteByteCount(text), bytes);
}

void TestCSourceReader::directCallsRunTheirOwnReader()
{
    const QString palette = paletteText2x1(QStringLiteral("0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, "),
                                           QStringLiteral("0x06, 0x00,"));

    // Called directly, this reader reports Palette whatever the text. Indices 0 and 1 set two
    // pixels.
    const ReadResult asPalette = CSourceReader::drawFromPaletteText(palette);
    QCOMPARE(asPalette.reader, Reader::Palette);
    QCOMPARE(asPalette.paletteBytes, 6);
    QCOMPARE(asPalette.pixelsSet, 2);

    // The true-colour reader skips the palette-length line and takes every value as colour.
    const ReadResult asTrueColour = CSourceReader::drawFromTrueColorText(palette);
    QCOMPARE(asTrueColour.reader, Reader::TrueColor);
    QCOMPARE(asTrueColour.paletteBytes, 0);
    QCOMPARE(asTrueColour.picture.pixel(0, 0), qRgb(0xFF, 0, 0));
    QCOMPARE(asTrueColour.picture.pixel(1, 0), qRgb(0, 0, 0xFF));
}

void TestCSourceReader::anyTextReadsWithinBounds()
{
    QStringList texts;
    // Random bytes, decoded both ways a file may be.
    QRandomGenerator rng(20240607);
    for (int i = 0; i < 20; ++i) {
        // Each buffer is 4096 to 64095 bytes long.
        QByteArray bytes(4096 + int(rng.bounded(60000)), Qt::Uninitialized);
        for (char &b : bytes)
            b = char(rng.bounded(256));
        // fromUtf8 substitutes for invalid byte sequences, while fromLatin1 maps every byte to one
        // character, so the same bytes give two different texts.
        texts << QString::fromUtf8(bytes) << QString::fromLatin1(bytes);
    }
    // Random text made of the characters that matter.
    const QString alphabet = QStringLiteral("0x,}/\n Rozdzielczość Liczba bajtów paletyFf19");
    for (int i = 0; i < 20; ++i) {
        QString s;
        for (int n = 0; n < 20000; ++n)
            s += alphabet[int(rng.bounded(alphabet.size()))];
        // A valid resolution line comes first, so reading goes on into the random text instead of
        // stopping early.
        texts << resolutionLine(1 + int(rng.bounded(1280)), 1 + int(rng.bounded(1280))) +
                     QLatin1Char('\n') + s;
    }
    // A megabyte-long line of values for the largest picture, as true colour and as indices.
    QString longLine;
    // 200000 copies of "0x7F," make one million characters on a single line.
    for (int i = 0; i < 200000; ++i)
        longLine += QStringLiteral("0x7F,");
    texts << resolutionLine(1280, 1280) + QLatin1Char('\n') + longLine;
    // A length of 768 declares 256 palette entries. The values after them are index 0x7F.
    texts << resolutionLine(1280, 1280) + QLatin1Char('\n') + paletteLine(768) + QLatin1Char('\n') +
                 longLine;
    // One value of a million digits, values without commas, a huge palette declared.
    texts << resolutionLine(4, 4) + QStringLiteral("\n0x") + QString(1000000, QLatin1Char('F')) +
                 QLatin1Char(',');
    // A million zeros end in "0x,", which is an empty value at the end of a very long token.
    texts << resolutionLine(4, 4) + QLatin1Char('\n') + QString(1000000, QLatin1Char('0')) +
                 QStringLiteral("x,");
    // 0xFFFF + 0xFFFF * 256 declares far more palette bytes than the line provides.
    texts << resolutionLine(4, 4) + QStringLiteral("\n0xFFFF, 0xFFFF, // Liczba bajtów palety\n") +
                 longLine;

    for (const QString &text : std::as_const(texts)) {
        // Every text is run through all three entry points.
        for (const ReadResult &r :
             {CSourceReader::read(text), CSourceReader::drawFromTrueColorText(text),
              CSourceReader::drawFromPaletteText(text)}) {
            QVERIFY(r.size.width() <= CSourceReader::MaxSide);
            QVERIFY(r.size.height() <= CSourceReader::MaxSide);
            QCOMPARE(r.picture.size(), r.size);
            QVERIFY(r.pixelsSet <= qint64(r.size.width()) * r.size.height());
            // Whichever reader is used, each result holds either a drawing or a sentence saying
            // why there is none.
            QVERIFY(r.drawn() || !r.message.isEmpty());
        }
    }
}

// Runs the test object with QCoreApplication rather than a GUI application.
QTEST_GUILESS_MAIN(TestCSourceReader)
#include "tst_csourcereader.moc"
