// Protects the pen colour's text form: a colour written as "#RRGGBB" and read back from up to six
// digits padded on the left with zeros, red in the first pair, whatever else the text holds.
#include "tools/HexColour.h"

#include <QtTest>

class TestHexColour : public QObject
{
    Q_OBJECT
private slots:
    // Colours are stored with red in the low byte, so the text reverses the byte order: 0xEFCDAB
    // gives red AB, green CD and blue EF, written "#ABCDEF".
    void writesRedGreenBlueUpperCase_data()
    {
        QTest::addColumn<uint>("colour");
        QTest::addColumn<QString>("text");
        QTest::newRow("black") << 0x000000u << "#000000";
        QTest::newRow("white") << 0xFFFFFFu << "#FFFFFF";
        QTest::newRow("pure red is the low byte") << 0x0000FFu << "#FF0000";
        QTest::newRow("pure blue is the high byte") << 0xFF0000u << "#0000FF";
        QTest::newRow("mixed, upper-case digits") << 0xEFCDABu << "#ABCDEF";
        QTest::newRow("cross colour") << 9969632u << "#E01F98";
        // Only the low 24 bits count: 0xFF123456 writes as red 56, green 34, blue 12.
        QTest::newRow("bits above the colour ignored") << 0xFF123456u << "#563412";
    }
    void writesRedGreenBlueUpperCase()
    {
        QFETCH(uint, colour);
        QFETCH(QString, text);
        QCOMPARE(HexColour::toHexText(colour), text);
    }

    // Text is read as if padded on the left with zeros to six digits, so "FF" becomes "0000FF" and
    // lands in blue.
    void readsPaddedDigits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("colour");
        QTest::newRow("empty is black") << "" << 0x000000u;
        QTest::newRow("FF is blue") << "FF" << 0xFF0000u;
        QTest::newRow("12 is blue 0x12") << "12" << 0x120000u;
        QTest::newRow("one digit") << "7" << 0x070000u;
        // "ABCDE" pads to "0ABCDE": red 0A, green BC, blue DE.
        QTest::newRow("five digits") << "ABCDE" << 0xDEBC0Au;
        QTest::newRow("RRGGBB") << "FF8000" << 0x0080FFu;
        QTest::newRow("lower-case") << "abcdef" << 0xEFCDABu;
        QTest::newRow("past the sixth ignored") << "1234567890" << 0x563412u;
        // The G counts as zero, so the red pair "1G" reads as 0x10.
        QTest::newRow("a non-digit reads as 0") << "1G3456" << 0x563410u;
    }
    void readsPaddedDigits()
    {
        QFETCH(QString, text);
        QFETCH(uint, colour);
        QCOMPARE(HexColour::fromHexText(text), ColorRef(colour));
    }

    // mid(1) drops the leading '#', because reading expects bare digits.
    void roundTripsThroughTheSixDigits()
    {
        for (ColorRef c : {0x000000u, 0x0000FFu, 0x00FF00u, 0xFF0000u, 0x123456u, 0xFEDCBAu})
            QCOMPARE(HexColour::fromHexText(HexColour::toHexText(c).mid(1)), c);
    }

    // Every character that is not an ASCII hex digit is dropped and the rest is upper-cased. The
    // caret moves left by one for each character dropped before it.
    void keepsOnlyDigitsWithTheCaretBesideTheSameOne_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("keptCaret");
        QTest::newRow("clean text untouched") << "12AB" << 2 << "12AB" << 2;
        QTest::newRow("upper-cased") << "ab" << 2 << "AB" << 2;
        QTest::newRow("hash of the written form") << "#FF0000" << 7 << "FF0000" << 6;
        QTest::newRow("typed G in the middle") << "12G34" << 3 << "1234" << 2;
        QTest::newRow("removed after the caret") << "12 34" << 1 << "1234" << 1;
        // Arabic-Indic and full-width digits are not ASCII, so only the "1" survives.
        QTest::newRow("non-ASCII digits") << QString::fromUtf8("1\u0661\uFF12") << 3 << "1" << 1;
        QTest::newRow("seventh typed at the end") << "1234567" << 7 << "123456" << 6;
        QTest::newRow("seventh typed at the start") << "7123456" << 1 << "123456" << 0;
        // Past the limit of six, the digits dropped are the ones just before the caret. Of
        // "12ABCDEF" before the caret, "12AB" stays and "34" after it is kept.
        QTest::newRow("long paste in the middle") << "12ABCDEF34" << 8 << "12AB34" << 4;
        QTest::newRow("long mixed paste") << "#12 ab 34 zz 56!" << 16 << "12AB34" << 6;
    }
    void keepsOnlyDigitsWithTheCaretBesideTheSameOne()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        const HexColour::Digits digits = HexColour::keepDigits(text, caret, 6);
        QTEST(digits.text, "kept");
        QTEST(digits.caret, "keptCaret");
    }
};

QTEST_GUILESS_MAIN(TestHexColour)
#include "tst_hexcolour.moc"
