// Protects the 13-byte display setup command: layout, little-endian fields, the check byte and
// the default records of the three displays.
#include "display/DisplaySetup.h"

#include <QtTest>

namespace {

// Builds a connected record from plain ints, each cast to its field's width.
DisplayRecord record(int idx, int org, int w, int h, int wire, int bri, bool stacked)
{
    DisplayRecord r;
    r.connected = true;
    r.idx = quint8(idx);
    r.org = quint16(org);
    r.width = quint16(w);
    r.height = quint16(h);
    r.wiretype = quint8(wire);
    r.max_bri = quint8(bri);
    r.stacked = stacked;
    return r;
}

} // namespace

// Lets DisplayRecord serve as a QTest column type.
Q_DECLARE_METATYPE(DisplayRecord)

class TestDisplaySetup : public QObject
{
    Q_OBJECT
private slots:
    void commandBytes_data();
    void commandBytes();
    void recordOwnBrightness();
    void defaults_data();
    void defaults();
    void recognisesOnlyCommandsWithTheirCheckByte();
    void recordOfReadsBack();
};

void TestDisplaySetup::commandBytes_data()
{
    QTest::addColumn<DisplayRecord>("info");
    QTest::addColumn<int>("brightness");
    QTest::addColumn<QByteArray>("expected");

    const DisplayRecord d1 = DisplaySetup::defaultRecord(1);
    // The thirteen bytes are 0A 00, idx, org (2 bytes), width and height (2 each), wiretype,
    // brightness, stacked, then a check byte. All four rows fit a check byte that is the XOR of
    // bytes 0..11: 0A ^ 03 ^ 1E = 17 here.
    QTest::newRow("display 1 defaults, max_bri 30")
        << d1 << 30 << QByteArray::fromHex("0A 00 00 00 00 10 00 10 00 03 1E 00 17");
    // Byte 10 takes the brightness argument, not the record's max_bri of 30; the check byte
    // becomes 0A ^ 03 ^ 64 = 6D.
    QTest::newRow("display 1 defaults, track bar 100")
        << d1 << 100 << QByteArray::fromHex("0A 00 00 00 00 10 00 10 00 03 64 00 6D");
    QTest::newRow("idx 2, org 0x1234, 64x8, L2R zigzag, 100, stacked")
        << record(2, 0x1234, 64, 8, 1, 100, true) << 100
        << QByteArray::fromHex("0A 00 02 34 12 40 00 08 00 01 64 01 02");
    // 300 = 0x012C goes out as 2C 01, and 258 = 0x0102 as 02 01.
    QTest::newRow("16-bit sizes little-endian")
        << record(0, 0, 300, 258, 0, 1, false) << 1
        << QByteArray::fromHex("0A 00 00 00 00 2C 01 02 01 00 01 00 25");
}

void TestDisplaySetup::commandBytes()
{
    QFETCH(DisplayRecord, info);
    QFETCH(int, brightness);
    QFETCH(QByteArray, expected);
    const QByteArray c = DisplaySetup::command(info, quint8(brightness));
    QCOMPARE(c.size(), DisplaySetup::CommandSize);
    QCOMPARE(c.toHex(' '), expected.toHex(' '));
}

void TestDisplaySetup::recordOwnBrightness()
{
    // Without a brightness argument, the record's own max_bri of 30 (1E) is used, giving the same
    // bytes as the first commandBytes row.
    QCOMPARE(DisplaySetup::command(DisplaySetup::defaultRecord(1)),
             QByteArray::fromHex("0A 00 00 00 00 10 00 10 00 03 1E 00 17"));
}

void TestDisplaySetup::defaults_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("1") << 1 << true << 16 << 16;
    QTest::newRow("2") << 2 << false << 32 << 8;
    QTest::newRow("3") << 3 << false << 16 << 16;
}

void TestDisplaySetup::defaults()
{
    QFETCH(int, number);
    QFETCH(bool, connected);
    QFETCH(int, width);
    QFETCH(int, height);
    const DisplayRecord r = DisplaySetup::defaultRecord(number);
    QCOMPARE(r.connected, connected);
    QCOMPARE(int(r.idx), 0);
    QCOMPARE(int(r.org), 0);
    QCOMPARE(int(r.width), width);
    QCOMPARE(int(r.height), height);
    // The three defaults share wiretype T2B zigzag, which is byte 03 in display 1's command.
    QCOMPARE(int(r.wiretype), int(DisplayRecord::wt_T2B_zigzag));
    QCOMPARE(int(r.max_bri), 30);
    QCOMPARE(r.stacked, false);
}

void TestDisplaySetup::recognisesOnlyCommandsWithTheirCheckByte()
{
    QByteArray c = DisplaySetup::command(DisplaySetup::defaultRecord(1));
    QVERIFY(DisplaySetup::isCommand(c.constData()));
    for (int i = 0; i < DisplaySetup::CommandSize; ++i) {
        QByteArray bad = c;
        // Flipping bit 0x40 in any single byte, the check byte included, must make the command
        // unrecognised.
        bad[i] = char(bad[i] ^ 0x40);
        QVERIFY2(!DisplaySetup::isCommand(bad.constData()), qPrintable(QString::number(i)));
    }
}

void TestDisplaySetup::recordOfReadsBack()
{
    const DisplayRecord in = record(2, 0x1234, 300, 258, 2, 77, true);
    quint8 bri = 0;
    // The brightness out-parameter receives byte 10, here 55, rather than the record's max_bri of
    // 77. That is why max_bri is not compared below.
    const DisplayRecord out =
        DisplaySetup::recordOf(DisplaySetup::command(in, 55).constData(), &bri);
    QCOMPARE(int(bri), 55);
    QCOMPARE(int(out.idx), 2);
    QCOMPARE(int(out.org), 0x1234);
    QCOMPARE(int(out.width), 300);
    QCOMPARE(int(out.height), 258);
    QCOMPARE(int(out.wiretype), 2);
    QCOMPARE(out.stacked, true);
}

QTEST_GUILESS_MAIN(TestDisplaySetup)
#include "tst_displaysetup.moc"
