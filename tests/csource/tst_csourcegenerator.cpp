// Protects every character of the generated C array text (header lines, line breaks, palette order,
// hex digits, the array name) and the text the C source window copies and saves from it.
#include "TestPictures.h"
#include "csource/CSourceGenerator.h"

#include <QRandomGenerator>
#include <QtTest>

using CSourceGenerator::Mode;

// Lets Mode be used as a QTest data column, as in savedTextMatchesTheEditorsText_data, and read
// back with QFETCH.
Q_DECLARE_METATYPE(CSourceGenerator::Mode)

using TestPictures::randomPicture;

namespace {

// A 2x1 picture with a red left pixel and a blue right pixel, the input of the worked examples.
// Each colour is used once, so in palette mode red gets index 0 and blue gets index 1.
QImage redBlue()
{
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 0, 255));
    return image;
}

// A w x h picture of one colour. With it, a test can check the resolution bytes and the one-entry
// palette without depending on the pixel data.
QImage filled(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Every pixel its own colour, numbered in scan order, so pixel i has palette index i.
QImage distinctColours(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // The red and green channels together hold i as a 16-bit number and blue is a constant 0x80.
    // Every pixel is distinct while w*h stays under 65536; the largest here is 64*65 = 4160.
    for (int i = 0; i < w * h; ++i)
        image.setPixel(i % w, i / w, qRgb(i & 0xFF, (i >> 8) & 0xFF, 0x80));
    return image;
}

// Builds an expected line list from UTF-8 literals, so the non-ASCII letters in the headers
// compare equal to the generator's QStrings.
QStringList u(std::initializer_list<const char *> lines)
{
    QStringList out;
    for (const char *l : lines)
        out << QString::fromUtf8(l);
    return out;
}

// Each data value is written as "0x.., " with its own comma, so the comma count gives the value
// count on data lines. On the resolution line the trailing comment would add nothing, but that
// line is never counted here.
int values(const QString &line)
{
    return int(line.count(QLatin1Char(',')));
}

} // namespace

class TestCSourceGenerator : public QObject
{
    Q_OBJECT

private slots:
    void trueColorWorkedExample()
    {
        // 12 bytes = 4 resolution bytes + 2 palette-size bytes (zero, since there is no palette) +
        // 3 bytes for each of the 2 pixels. An empty name gives the array the name "picture".
        QCOMPARE(CSourceGenerator::trueColorLines(redBlue(), QString()),
                 u({"// Rozdzielczość obrazka: 2x1    True color - 24 bit",
                    "const uint8_t picture[12] PROGMEM = {",
                    "\t0x02, 0x00, 0x01, 0x00, // Rozdzielczość",
                    "\t0x00, 0x00, // Liczba bajtów palety = 0",
                    "\t0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, ", "};"}));
        // generateLines in TrueColor mode must give exactly the lines of trueColorLines.
        QCOMPARE(CSourceGenerator::generateLines(redBlue(), Mode::TrueColor, QString()),
                 CSourceGenerator::trueColorLines(redBlue(), QString()));
    }

    void paletteWorkedExample()
    {
        // 14 bytes = 4 + 2 + a 6-byte palette (red, then blue, in the order they are first met) +
        // one index byte for each of the 2 pixels. The palette-size line reads 0x06, 0x00, low
        // byte first.
        const QStringList expected = u(
            {"// Rozdzielczość obrazka: 2x1    8-bit color/256 color palette",
             "const uint8_t picture[14] PROGMEM = {", "\t0x02, 0x00, 0x01, 0x00, // Rozdzielczość",
             "\t0x06, 0x00, // Liczba bajtów palety = 6. Liczba kolorów = 2",
             "\t0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, ", "\t0x00, 0x01, ", "};"});
        QCOMPARE(CSourceGenerator::paletteLines(redBlue(), QString()), expected);
        QCOMPARE(CSourceGenerator::generateLines(redBlue(), Mode::Palette, QString()), expected);
    }

    void grayscaleWorkedExample()
    {
        // Grayscale output has the same shape as Palette output. Each colour becomes one grey,
        // written three times as its palette entry: red gives 0x4C, blue gives 0x1C.
        QCOMPARE(CSourceGenerator::generateLines(redBlue(), Mode::Grayscale, QString()),
                 u({"// Rozdzielczość obrazka: 2x1    8-bit color/256 color palette",
                    "const uint8_t picture[14] PROGMEM = {",
                    "\t0x02, 0x00, 0x01, 0x00, // Rozdzielczość",
                    "\t0x06, 0x00, // Liczba bajtów palety = 6. Liczba kolorów = 2",
                    "\t0x4C, 0x4C, 0x4C, 0x1C, 0x1C, 0x1C, ", "\t0x00, 0x01, ", "};"}));
    }

    void savedTextOfWorkedExample()
    {
        // The saved form swaps each tab for four spaces, ends every line including the last with
        // CR LF, and is UTF-8, which is why the header's non-ASCII letters appear as escaped
        // bytes.
        const QByteArray expected =
            "// Rozdzielczo\xC5\x9B\xC4\x87 obrazka: 2x1    True color - 24 bit\r\n"
            "const uint8_t picture[12] PROGMEM = {\r\n"
            "    0x02, 0x00, 0x01, 0x00, // Rozdzielczo\xC5\x9B\xC4\x87\r\n"
            "    0x00, 0x00, // Liczba bajt\xC3\xB3w palety = 0\r\n"
            "    0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, \r\n"
            "};\r\n";
        // The editor text already has tabs turned into spaces and lines joined with bare LF.
        // savedText is then the step that adds CR LF.
        const QString editor =
            CSourceGenerator::editorText(CSourceGenerator::trueColorLines(redBlue(), QString()));
        QVERIFY(!editor.contains(QLatin1Char('\t')));
        QVERIFY(!editor.contains(QLatin1Char('\r')));
        QCOMPARE(CSourceGenerator::savedText(editor), expected);
        QCOMPARE(CSourceGenerator::generateSavedText(redBlue(), Mode::TrueColor, QString()),
                 expected);
    }

    void resolutionLine_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<QString>("line");
        // Width and height are each two bytes, low byte first: 16 = 0x0010, 300 = 0x012C, 1280 =
        // 0x0500, 1024 = 0x0400.
        QTest::newRow("16x16") << 16 << 16
                               << QString::fromUtf8("\t0x10, 0x00, 0x10, 0x00, // Rozdzielczość");
        QTest::newRow("300x1") << 300 << 1
                               << QString::fromUtf8("\t0x2C, 0x01, 0x01, 0x00, // Rozdzielczość");
        QTest::newRow("1280x1024")
            << 1280 << 1024 << QString::fromUtf8("\t0x00, 0x05, 0x00, 0x04, // Rozdzielczość");
    }
    void resolutionLine()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(QString, line);
        const QImage image = filled(w, h, qRgb(1, 2, 3));
        QCOMPARE(CSourceGenerator::trueColorLines(image, QString()).at(2), line);
        QCOMPARE(CSourceGenerator::paletteLines(image, QString()).at(2), line);
    }

    void trueColor16x16HasSixtyFourFullLines()
    {
        const QStringList lines =
            CSourceGenerator::trueColorLines(randomPicture(16, 16, 50, 3), QString());
        // 16*16 pixels * 3 bytes = 768 data bytes, plus 6 header bytes, gives 774. At 12 values a
        // line that is exactly 64 full lines, with no short line at the end.
        QCOMPARE(lines.at(1), QStringLiteral("const uint8_t picture[774] PROGMEM = {"));
        // 4 header lines (comment, declaration, resolution, palette size), 64 data lines and the
        // closing "};".
        QCOMPARE(lines.size(), 4 + 64 + 1);
        for (int i = 4; i < 4 + 64; ++i) {
            QCOMPARE(values(lines.at(i)), 12);
            QVERIFY(lines.at(i).startsWith(QLatin1Char('\t')));
            QVERIFY(lines.at(i).endsWith(QLatin1String(", ")));
        }
        QCOMPARE(lines.last(), QStringLiteral("};"));
    }

    // The data lines of a one-row picture of width w: every line but the last holds 12 values.
    void trueColorLineBreaks_data()
    {
        // Each pixel gives 3 values, so a full line of 12 holds 4 pixels. For example, 9 pixels =
        // 27 values, split as 12 + 12 + 3.
        QTest::addColumn<int>("w");
        QTest::addColumn<QList<int>>("perLine");
        QTest::newRow("1 pixel") << 1 << QList<int>{3};
        QTest::newRow("3 pixels") << 3 << QList<int>{9};
        QTest::newRow("4 pixels") << 4 << QList<int>{12};
        QTest::newRow("5 pixels") << 5 << QList<int>{12, 3};
        QTest::newRow("8 pixels") << 8 << QList<int>{12, 12};
        QTest::newRow("9 pixels") << 9 << QList<int>{12, 12, 3};
    }
    void trueColorLineBreaks()
    {
        QFETCH(int, w);
        QFETCH(QList<int>, perLine);
        const QStringList lines =
            CSourceGenerator::trueColorLines(randomPicture(w, 1, 7, 11), QString());
        QList<int> got;
        // Skips the four header lines and the closing "};", so only data lines are counted.
        for (int i = 4; i < lines.size() - 1; ++i)
            got << values(lines.at(i));
        QCOMPARE(got, perLine);
    }

    void valuesFollowTheScanOrder()
    {
        QImage image(2, 2, QImage::Format_RGB32);
        image.setPixel(0, 0, qRgb(0x01, 0x02, 0x03));
        image.setPixel(1, 0, qRgb(0x04, 0x05, 0x06));
        image.setPixel(0, 1, qRgb(0x07, 0x08, 0x09));
        image.setPixel(1, 1, qRgb(0x0A, 0x0B, 0x0C));
        // Pixels are written row by row, left to right, each as R, G, B. All four pixels together
        // make exactly the 12 values of the first data line.
        QCOMPARE(CSourceGenerator::trueColorLines(image, QString()).at(4),
                 QStringLiteral(
                     "\t0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, "));
    }

    void paletteOfFirstOccurrence()
    {
        // The scan meets green (the top-left pixel), then red, then blue.
        QImage image(3, 2, QImage::Format_RGB32);
        // The scan meets green, red and blue in that order, so the palette is green, red, blue.
        // The indices of the six pixels are 0 0 1 2 1 0, and the total is 6 + 9 + 6 = 21 bytes.
        const QRgb r = qRgb(255, 0, 0), g = qRgb(0, 255, 0), b = qRgb(0, 0, 255);
        const QRgb pixels[] = {g, g, r, b, r, g};
        for (int i = 0; i < 6; ++i)
            image.setPixel(i % 3, i / 3, pixels[i]);
        // mid(1) drops the header comment line, so only the declaration and the data lines are
        // compared.
        QCOMPARE(CSourceGenerator::paletteLines(image, QStringLiteral("p")).mid(1),
                 u({"const uint8_t p[21] PROGMEM = {", "\t0x03, 0x00, 0x02, 0x00, // Rozdzielczość",
                    "\t0x09, 0x00, // Liczba bajtów palety = 9. Liczba kolorów = 3",
                    "\t0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, ",
                    "\t0x00, 0x00, 0x01, 0x02, 0x01, 0x00, ", "};"}));
    }

    void fiveColoursBreakThePaletteAfterFour()
    {
        // Five colours make 15 palette bytes (0x0F). The palette fills one line of 12 values (4
        // colours) and then a line of 3, before the index line starts.
        QImage image(5, 1, QImage::Format_RGB32);
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, 0, qRgb(x + 1, 0, 0));
        QCOMPARE(CSourceGenerator::paletteLines(image, QString()).mid(3),
                 u({"\t0x0F, 0x00, // Liczba bajtów palety = 15. Liczba kolorów = 5",
                    "\t0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x03, 0x00, 0x00, 0x04, 0x00, 0x00, ",
                    "\t0x05, 0x00, 0x00, ", "\t0x00, 0x01, 0x02, 0x03, 0x04, ", "};"}));
    }

    void oneColour()
    {
        // 15 pixels of one colour: 6 + 3 + 15 = 24 bytes. The 15 zero indices split as 12 + 3,
        // giving 8 lines in all.
        const QStringList lines =
            CSourceGenerator::paletteLines(filled(5, 3, qRgb(9, 8, 7)), QString());
        QCOMPARE(lines.at(1), QStringLiteral("const uint8_t picture[24] PROGMEM = {"));
        QCOMPARE(lines.at(3), QString::fromUtf8("\t0x03, 0x00, // Liczba bajtów palety = 3. "
                                                "Liczba kolorów = 1"));
        QCOMPARE(lines.at(4), QStringLiteral("\t0x09, 0x08, 0x07, "));
        QCOMPARE(lines.at(5), QStringLiteral("\t") + QStringLiteral("0x00, ").repeated(12));
        QCOMPARE(lines.at(6), QStringLiteral("\t") + QStringLiteral("0x00, ").repeated(3));
        QCOMPARE(lines.size(), 8);
    }

    void twoHundredFiftySixColours()
    {
        // 256 colours make 768 palette bytes (0x0300, written 0x00, 0x03), in 64 lines of 4
        // colours. With 6 header bytes and 256 index bytes the total is 1030.
        const QStringList lines = CSourceGenerator::paletteLines(distinctColours(16, 16), "c");
        QCOMPARE(lines.at(1), QStringLiteral("const uint8_t c[1030] PROGMEM = {"));
        QCOMPARE(lines.at(3), QString::fromUtf8("\t0x00, 0x03, // Liczba bajtów palety = 768. "
                                                "Liczba kolorów = 256"));
        for (int i = 0; i < 64; ++i) {
            // Line i of the palette holds colours 4i to 4i+3. Below 256 each colour's red channel
            // is its index and its green is 0. The expected text is built in lowercase hex, raised
            // to upper case, and then the "0X" prefix is set back to "0x".
            const int e = 4 * i;
            QCOMPARE(lines.at(4 + i),
                     QStringLiteral("\t0x%1, 0x00, 0x80, 0x%2, 0x00, 0x80, 0x%3, 0x00, 0x80, "
                                    "0x%4, 0x00, 0x80, ")
                         .arg(e, 2, 16, QLatin1Char('0'))
                         .arg(e + 1, 2, 16, QLatin1Char('0'))
                         .arg(e + 2, 2, 16, QLatin1Char('0'))
                         .arg(e + 3, 2, 16, QLatin1Char('0'))
                         .toUpper()
                         .replace(QLatin1String("0X"), QLatin1String("0x")));
        }
        // 256 indices: 21 lines of 12 and one of 4, ending with 0xFF.
        QCOMPARE(lines.size(), 4 + 64 + 22 + 1);
        QCOMPARE(lines.at(68), QStringLiteral("\t0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, "
                                              "0x08, 0x09, 0x0A, 0x0B, "));
        QCOMPARE(lines.at(89), QStringLiteral("\t0xFC, 0xFD, 0xFE, 0xFF, "));
    }

    void indicesAbove255GetThreeDigits()
    {
        // 17*16 = 272 colours: 816 palette bytes = 0x0330, written 0x30, 0x03, in 68 lines.
        // Indices past 0xFF are written with as many hex digits as they need; they are not cut to
        // one byte.
        const QStringList lines = CSourceGenerator::paletteLines(distinctColours(17, 16), "c");
        QCOMPARE(lines.at(3), QString::fromUtf8("\t0x30, 0x03, // Liczba bajtów palety = 816. "
                                                "Liczba kolorów = 272"));
        // 68 palette lines, then indices 0..271: index 252 starts line 21 of the data.
        QCOMPARE(lines.at(4 + 68 + 21),
                 QStringLiteral("\t0xFC, 0xFD, 0xFE, 0xFF, 0x100, 0x101, 0x102, 0x103, 0x104, "
                                "0x105, 0x106, 0x107, "));
        // 272 = 22*12 + 8, so the last index line holds the 8 indices 264..271 (0x108..0x10F).
        QCOMPARE(lines.at(lines.size() - 2),
                 QStringLiteral("\t0x108, 0x109, 0x10A, 0x10B, 0x10C, 0x10D, 0x10E, 0x10F, "));
    }

    void indicesWithFourDigits()
    {
        // 64*65 = 4160 colours; 4160 = 346*12 + 8, so the last line holds indices 4152..4159
        // (0x1038..0x103F).
        const QStringList lines = CSourceGenerator::paletteLines(distinctColours(64, 65), "c");
        QCOMPARE(lines.at(lines.size() - 2),
                 QStringLiteral("\t0x1038, 0x1039, 0x103A, 0x103B, 0x103C, 0x103D, 0x103E, "
                                "0x103F, "));
    }

    void emptyPicture()
    {
        // A null QImage counts as 0x0 and gives only the 6 header bytes, with no data line between
        // the palette-size line and "};".
        QCOMPARE(
            CSourceGenerator::trueColorLines(QImage(), QString()),
            u({"// Rozdzielczość obrazka: 0x0    True color - 24 bit",
               "const uint8_t picture[6] PROGMEM = {", "\t0x00, 0x00, 0x00, 0x00, // Rozdzielczość",
               "\t0x00, 0x00, // Liczba bajtów palety = 0", "};"}));
    }

    // An indexed picture passes the reduction unchanged, so "Grayscale" keeps its colours.
    void indexedPictureKeepsItsColoursInGrayscale()
    {
        // The pixels are set by colour-table index, so the colours come from the table: red at
        // index 0, blue at index 1.
        QImage image(2, 1, QImage::Format_Indexed8);
        image.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
        image.setPixel(0, 0, 0);
        image.setPixel(1, 0, 1);
        QCOMPARE(CSourceGenerator::generateLines(image, Mode::Grayscale, QString()).at(4),
                 QStringLiteral("\t0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, "));
        QCOMPARE(CSourceGenerator::trueColorLines(image, QString()),
                 CSourceGenerator::trueColorLines(redBlue(), QString()));
    }

    void alphaIsIgnored()
    {
        // Red with alpha 10 and opaque blue must give the same palette text as redBlue, so alpha
        // plays no part in the values or in palette matching.
        QImage image(2, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(255, 0, 0, 10));
        image.setPixel(1, 0, qRgba(0, 0, 255, 255));
        QCOMPARE(CSourceGenerator::paletteLines(image, QString()),
                 CSourceGenerator::paletteLines(redBlue(), QString()));
    }

    void arrayNameForFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        // In these rows the folder and the last extension are dropped. Any other full stop, space,
        // dash or non-ASCII letter becomes "_". A leading digit gets a "_" in front. If nothing is
        // left, the name is "picture".
        QTest::newRow("plain") << "heart.png"
                               << "heart";
        QTest::newRow("in a folder") << "/home/ann/pictures/heart.png"
                                     << "heart";
        QTest::newRow("dotted folder") << "/tmp/a.b/heart.png"
                                       << "heart";
        QTest::newRow("two full stops") << "photo.small.bmp"
                                        << "photo_small";
        QTest::newRow("no extension") << "/tmp/noext"
                                      << "noext";
        QTest::newRow("leading digit") << "3d.png"
                                       << "_3d";
        QTest::newRow("space and dash") << "my pic-1.jpg"
                                        << "my_pic_1";
        QTest::newRow("underscore kept") << "_a_B_9.ico"
                                         << "_a_B_9";
        // Each of the four non-ASCII letters becomes its own underscore.
        QTest::newRow("Polish letters") << QString::fromUtf8("zażółć.bmp") << "za____";
        // A character outside the Basic Multilingual Plane takes two UTF-16 units but still
        // becomes a single underscore.
        QTest::newRow("outside the BMP") << QString::fromUtf8("\xF0\x9F\x98\x80x.png") << "_x";
        QTest::newRow("no file") << ""
                                 << "picture";
        QTest::newRow("only an extension") << "/tmp/.png"
                                           << "picture";
    }
    void arrayNameForFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QCOMPARE(CSourceGenerator::arrayNameForFile(file), name);
    }

    void validIdentifier_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("name");
        QTest::newRow("valid") << "frame_01"
                               << "frame_01";
        QTest::newRow("full stop") << "photo.small"
                                   << "photo_small";
        QTest::newRow("digits only") << "42"
                                     << "_42";
        QTest::newRow("symbols") << "a+b[c]"
                                 << "a_b_c_";
        // Unlike arrayNameForFile, validIdentifier leaves an empty input empty. Falling back to
        // "picture" happens in the generators.
        QTest::newRow("empty") << ""
                               << "";
    }
    void validIdentifier()
    {
        QFETCH(QString, given);
        QFETCH(QString, name);
        QCOMPARE(CSourceGenerator::validIdentifier(given), name);
    }

    void generatorsMakeTheNameValid()
    {
        // The name given to a generator goes through the same rules: the full stop becomes "_",
        // and the leading digit gets a "_" in front along with the space becoming "_".
        QCOMPARE(CSourceGenerator::trueColorLines(redBlue(), "photo.small").at(1),
                 QStringLiteral("const uint8_t photo_small[12] PROGMEM = {"));
        QCOMPARE(CSourceGenerator::paletteLines(redBlue(), "9 lives").at(1),
                 QStringLiteral("const uint8_t _9_lives[14] PROGMEM = {"));
    }

    void editorTextStoresTabsAsFourSpaces()
    {
        // Each tab becomes four spaces, wherever it is in the line. Lines are joined with LF, and
        // no break is added after the last one.
        QCOMPARE(CSourceGenerator::editorText({"a", "\tb\t", "};"}),
                 QStringLiteral("a\n    b    \n};"));
    }

    void withCrLfEndsEveryLine_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("copied");
        // Every line ends in CR LF, whether or not the input had a final break. Existing CR LF
        // pairs are not doubled, empty lines are kept, and an empty text stays empty.
        QTest::newRow("no final break") << "a\nb"
                                        << "a\r\nb\r\n";
        QTest::newRow("final break") << "a\nb\n"
                                     << "a\r\nb\r\n";
        QTest::newRow("CR LF already") << "a\r\nb\r\n"
                                       << "a\r\nb\r\n";
        QTest::newRow("empty line kept") << "a\n\nb"
                                         << "a\r\n\r\nb\r\n";
        QTest::newRow("empty editor") << ""
                                      << "";
    }
    void withCrLfEndsEveryLine()
    {
        QFETCH(QString, editor);
        QFETCH(QString, copied);
        QCOMPARE(CSourceGenerator::withCrLf(editor), copied);
        // savedText is the UTF-8 bytes of withCrLf's result.
        QCOMPARE(CSourceGenerator::savedText(editor), copied.toUtf8());
    }

    void onlyDataOfWorkedExample()
    {
        const QString editor =
            CSourceGenerator::editorText(CSourceGenerator::trueColorLines(redBlue(), QString()));
        // All whitespace, tabs-turned-spaces included, is removed from the lines kept. The header
        // comment, the declaration and "};" are left out, but the comments after the values stay,
        // and each kept line ends in CR LF.
        QCOMPARE(CSourceGenerator::onlyDataText(editor),
                 QString::fromUtf8("0x02,0x00,0x01,0x00,//Rozdzielczość\r\n"
                                   "0x00,0x00,//Liczbabajtówpalety=0\r\n"
                                   "0xFF,0x00,0x00,0x00,0x00,0xFF,\r\n"));
    }

    void onlyDataOfPaletteText()
    {
        const QString editor =
            CSourceGenerator::editorText(CSourceGenerator::paletteLines(redBlue(), QString()));
        QCOMPARE(CSourceGenerator::onlyDataText(editor),
                 QString::fromUtf8("0x02,0x00,0x01,0x00,//Rozdzielczość\r\n"
                                   "0x06,0x00,//Liczbabajtówpalety=6.Liczbakolorów=2\r\n"
                                   "0xFF,0x00,0x00,0x00,0x00,0xFF,\r\n"
                                   "0x00,0x01,\r\n"));
    }

    void onlyDataWithoutValues()
    {
        // Neither an empty text nor a text whose lines hold no 0x values gives any output, not
        // even a line break.
        QCOMPARE(CSourceGenerator::onlyDataText(QString()), QString());
        QCOMPARE(CSourceGenerator::onlyDataText(QStringLiteral("// nothing\nhere\n};")), QString());
    }

    // The one-pass texts of the window and the command line equal the generator's lines turned
    // into the editor's text and the saved text.
    void savedTextMatchesTheEditorsText_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("name");
        // The rows cover all three modes, a name that needs fixing, the default name, a palette
        // that must be reduced, and a large true-colour picture.
        QTest::newRow("true 7x5") << randomPicture(7, 5, 40, 1) << Mode::TrueColor << "a.b";
        QTest::newRow("palette 7x5") << randomPicture(7, 5, 40, 2) << Mode::Palette << "";
        QTest::newRow("gray 7x5") << randomPicture(7, 5, 40, 3) << Mode::Grayscale << "g";
        QTest::newRow("palette of many colours")
            << randomPicture(40, 30, 1000, 4) << Mode::Palette << "m";
        QTest::newRow("true 1280x1024")
            << randomPicture(1280, 1024, 300, 5) << Mode::TrueColor << "big";
    }
    void savedTextMatchesTheEditorsText()
    {
        QFETCH(QImage, picture);
        QFETCH(Mode, mode);
        QFETCH(QString, name);
        const QStringList lines = CSourceGenerator::generateLines(picture, mode, name);
        const QByteArray saved = CSourceGenerator::generateSavedText(picture, mode, name);
        const QString editor = CSourceGenerator::editorText(lines);
        // The one-pass editor text must match the text built from the lines, and the one-pass
        // saved bytes must match the saved form of that editor text.
        QCOMPARE(CSourceGenerator::generateEditorText(picture, mode, name), editor);
        QCOMPARE(saved, CSourceGenerator::savedText(editor));
        QVERIFY(saved.endsWith("};\r\n"));
        QVERIFY(!saved.contains('\t'));
        // There are as many CR LF pairs as lines, and as many LF as CR LF, so no line ends in a
        // bare LF and no extra break is added.
        QCOMPARE(saved.count("\r\n"), lines.size());
        QCOMPARE(saved.count('\n'), lines.size());
    }

    void reducedPaletteHasAtMost256Colours()
    {
        // 2000 colours cannot fit a 256-entry palette. The test checks that the reported colour
        // count is at most 256 and that no value anywhere needs three hex digits, which means
        // every index fits one byte.
        const QStringList lines = CSourceGenerator::generateLines(randomPicture(64, 64, 2000, 9),
                                                                  Mode::Palette, QString());
        const QRegularExpression count(QStringLiteral("Liczba kolorów = (\\d+)$"));
        const QRegularExpressionMatch m = count.match(lines.at(3));
        QVERIFY(m.hasMatch());
        QVERIFY(m.captured(1).toInt() <= 256);
        const QRegularExpression wide(QStringLiteral("0x[0-9A-F]{3}"));
        for (const QString &l : lines)
            QVERIFY2(!l.contains(wide), qPrintable(l));
    }
};

// The generator needs only QImage and strings, so these tests run without a window, unlike the
// editor tests.
QTEST_GUILESS_MAIN(TestCSourceGenerator)
#include "tst_csourcegenerator.moc"
