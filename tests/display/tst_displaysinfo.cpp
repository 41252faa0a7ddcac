// Protects the three display records: their 24 settings keys and defaults, the Settings window's
// texts turned into records (idx, fallbacks, kept widths), the resolution selector's items, the
// preset picture chosen per size and the brightness field's Enter rule.
#include "TestEnvironment.h"
#include "app/AssetStore.h"
#include "app/SettingsStore.h"
#include "display/DisplaysInfo.h"

#include <QtTest>

using namespace DisplayRecords;

namespace {

// Reads one field as an int so rows can name fields by enum. Bools become 0 or 1, and FieldCount,
// which is no field, gives -1.
int fieldValue(const DisplayRecord &r, DisplaysInfo::Field field)
{
    switch (field) {
    case DisplaysInfo::Connected:
        return r.connected ? 1 : 0;
    case DisplaysInfo::Idx:
        return r.idx;
    case DisplaysInfo::Org:
        return r.org;
    case DisplaysInfo::Width:
        return r.width;
    case DisplaysInfo::Height:
        return r.height;
    case DisplaysInfo::WireType:
        return r.wiretype;
    case DisplaysInfo::MaxBri:
        return r.max_bri;
    case DisplaysInfo::Stacked:
        return r.stacked ? 1 : 0;
    case DisplaysInfo::FieldCount:
        break;
    }
    return -1;
}

// Holds the Settings-window texts for one display; wire is the wire selector's position and
// defaults to 3.
SettingsFields row(bool connected, const QString &org, const QString &w, const QString &h,
                   const QString &bri, int wire = 3, bool stacked = false)
{
    SettingsFields f;
    f.connected = connected;
    f.org = org;
    f.width = w;
    f.height = h;
    f.maxBri = bri;
    f.wirePosition = wire;
    f.stacked = stacked;
    return f;
}

SettingsFields off()
{
    return row(false, QStringLiteral("0"), QStringLiteral("16"), QStringLiteral("16"),
               QStringLiteral("30"));
}

SettingsFields on(const QString &w, const QString &h)
{
    return row(true, QStringLiteral("0"), w, h, QStringLiteral("30"));
}

// Default records with only the connected flags changed.
DisplaysInfo connectedAs(bool d1, bool d2, bool d3)
{
    DisplaysInfo info;
    info[0].connected = d1;
    info[1].connected = d2;
    info[2].connected = d3;
    return info;
}

// Fields other than these four keep DisplayRecord's defaults.
DisplayRecord sized(bool connected, int w, int h, int bri = 30)
{
    DisplayRecord r;
    r.connected = connected;
    r.width = quint16(w);
    r.height = quint16(h);
    r.max_bri = quint8(bri);
    return r;
}

DisplaysInfo threeOf(const DisplayRecord &a, const DisplayRecord &b, const DisplayRecord &c)
{
    DisplaysInfo info;
    info[0] = a;
    info[1] = b;
    info[2] = c;
    // Expected records go through the same idx rule as fromSettingsRows, so rows need not work out
    // idx by hand.
    assignIdx(info);
    return info;
}

} // namespace

Q_DECLARE_METATYPE(DisplaysInfo)
Q_DECLARE_METATYPE(DisplaysInfo::Field)
Q_DECLARE_METATYPE(SettingsRows)
Q_DECLARE_METATYPE(QVector<SelectorItem>)

namespace QTest {
// Gives QCOMPARE a readable SelectorItem in failure messages. QTest frees the returned string, so
// it is allocated with qstrdup.
template <> char *toString(const SelectorItem &item)
{
    return qstrdup(QStringLiteral("{%1, record %2}")
                       .arg(item.caption)
                       .arg(item.recordIndex)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

class TestDisplaysInfo : public QObject
{
    Q_OBJECT
    TestEnvironment env;
private slots:
    // Runs before every test function, so each one starts from an empty settings store.
    void init() { env.clearSettings(); }

    void keyNames();
    void defaultsOnEmptyStore_data();
    void defaultsOnEmptyStore();
    void saveWritesEveryKey();
    void roundTrip_data();
    void roundTrip();
    void storedValuesKeptToWidths_data();
    void storedValuesKeptToWidths();
    void storedSelectorPosition();
    void idxRule_data();
    void idxRule();
    void settingsTexts_data();
    void settingsTexts();
    void settingsRowsShowRecords();
    void selectorItems_data();
    void selectorItems();
    void storedPositionOutOfRange_data();
    void storedPositionOutOfRange();
    void presetPerSize_data();
    void presetPerSize();
    void presetsAreAssets();
    void selection_data();
    void selection();
    void selectionFeedsSetupCommand();
    void brightnessEnter_data();
    void brightnessEnter();
};

void TestDisplaysInfo::keyNames()
{
    const QStringList keys = DisplaysInfo::allKeys();
    // 3 displays times 8 fields, listed display by display and named d<n>_<field>.
    QCOMPARE(keys.size(), 24);
    QCOMPARE(keys.first(), QStringLiteral("d1_connected"));
    QCOMPARE(keys.mid(0, 8), QStringList({"d1_connected", "d1_idx", "d1_org", "d1_width",
                                          "d1_height", "d1_wiretype", "d1_max_bri", "d1_stacked"}));
    QCOMPARE(keys.at(8), QStringLiteral("d2_connected"));
    QCOMPARE(keys.last(), QStringLiteral("d3_stacked"));
    // The selector position is stored under its own key, outside the 24.
    QCOMPARE(selectorKey(), QStringLiteral("cbxDisplayNr"));
}

void TestDisplaysInfo::defaultsOnEmptyStore_data()
{
    QTest::addColumn<int>("display");
    QTest::addColumn<DisplaysInfo::Field>("field");
    QTest::addColumn<int>("expected");

    // connected, idx, org, width, height, wiretype, max_bri, stacked
    const int expected[3][8] = {
        {1, 0, 0, 16, 16, 3, 30, 0}, {0, 0, 0, 32, 8, 3, 30, 0}, {0, 0, 0, 16, 16, 3, 30, 0}};
    // One row per key, named after that key, 24 rows in all.
    for (int n = 1; n <= 3; ++n)
        for (int f = 0; f < DisplaysInfo::FieldCount; ++f) {
            const auto field = DisplaysInfo::Field(f);
            QTest::newRow(qPrintable(DisplaysInfo::key(n, field)))
                << n << field << expected[n - 1][f];
        }
}

void TestDisplaysInfo::defaultsOnEmptyStore()
{
    QFETCH(int, display);
    QFETCH(DisplaysInfo::Field, field);
    QFETCH(int, expected);

    const SettingsStore store;
    const DisplaysInfo info = DisplaysInfo::load(store);
    QCOMPARE(fieldValue(info[display - 1], field), expected);
    // Loading from an empty store and default construction must give the same records.
    QCOMPARE(fieldValue(DisplaysInfo()[display - 1], field), expected);
}

void TestDisplaysInfo::saveWritesEveryKey()
{
    SettingsStore store;
    DisplaysInfo info;
    info[1].connected = true;
    info[1].max_bri = 77;
    info[2].stacked = true;
    QVERIFY(info.save(store));

    for (int n = 1; n <= 3; ++n) {
        // The fallback passed to readBool is the opposite of the expected value, so a key that was
        // never written fails the check. Display 3 stays unticked, as it is by default.
        QCOMPARE(store.readBool(DisplaysInfo::key(n, DisplaysInfo::Connected), n == 3), n != 3);
        for (int f = DisplaysInfo::Idx; f < DisplaysInfo::FieldCount; ++f) {
            const auto field = DisplaysInfo::Field(f);
            // -12345 matches no value the fields hold here, so a missing key cannot pass by
            // chance.
            QCOMPARE(store.readInt(DisplaysInfo::key(n, field), -12345),
                     fieldValue(info[n - 1], field));
        }
    }
}

void TestDisplaysInfo::roundTrip_data()
{
    QTest::addColumn<DisplaysInfo>("info");

    QTest::newRow("defaults") << DisplaysInfo();

    DisplaysInfo all;
    for (int i = 0; i < 3; ++i) {
        all[i].connected = true;
        all[i].idx = quint8(i);
        all[i].org = quint16(100 * i + 7);
        // 64 >> i and 8 << i give sizes of 64x8, 32x16 and 16x32.
        all[i].width = quint16(64 >> i);
        all[i].height = quint16(8 << i);
        all[i].wiretype = quint8(i);
        all[i].max_bri = quint8(10 + i);
        all[i].stacked = i == 1;
    }
    QTest::newRow("three connected, every field different") << all;

    DisplaysInfo extremes;
    extremes[0].connected = false;
    // Display 1 has each field at the top of its width; display 3 has its sizes and brightness at
    // 0.
    extremes[0].idx = 255;
    extremes[0].org = 65535;
    extremes[0].width = 65535;
    extremes[0].height = 1;
    extremes[0].wiretype = 255;
    extremes[0].max_bri = 255;
    extremes[0].stacked = true;
    extremes[2].connected = true;
    extremes[2].width = 0;
    extremes[2].height = 0;
    extremes[2].max_bri = 0;
    QTest::newRow("largest and smallest values") << extremes;
}

void TestDisplaysInfo::roundTrip()
{
    QFETCH(DisplaysInfo, info);
    SettingsStore store;
    QVERIFY(info.save(store));
    QVERIFY(DisplaysInfo::load(store) == info);
    // A second, fresh store must read the same records, so save has to reach the settings file and
    // not just the first store object.
    QVERIFY(DisplaysInfo::load(SettingsStore()) == info);
}

void TestDisplaysInfo::storedValuesKeptToWidths_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("storedText");
    QTest::addColumn<DisplaysInfo::Field>("field");
    QTest::addColumn<int>("expected");

    // Stored values too large for their field keep their low bits: 300 & 0xFF = 44 and 70000 &
    // 0xFFFF = 4464.
    QTest::newRow("max_bri 300 keeps its low byte") << "d1_max_bri"
                                                    << "300" << DisplaysInfo::MaxBri << 44;
    QTest::newRow("width 70000 keeps its low 16 bits") << "d1_width"
                                                       << "70000" << DisplaysInfo::Width << 4464;
    // -1 taken as 16 bits is 65535; idx 256 keeps 0, and wiretype 258 keeps 2.
    QTest::newRow("org -1") << "d1_org"
                            << "-1" << DisplaysInfo::Org << 65535;
    QTest::newRow("idx 256") << "d1_idx"
                             << "256" << DisplaysInfo::Idx << 0;
    QTest::newRow("wiretype 258") << "d1_wiretype"
                                  << "258" << DisplaysInfo::WireType << 2;
    // Text that is no number falls back to the field's default, 16 for display 1's height. Stacked
    // reads any non-zero number as set and non-numeric text as 0.
    QTest::newRow("height not a number reads the default") << "d1_height"
                                                           << "tall" << DisplaysInfo::Height << 16;
    QTest::newRow("stacked 5 counts as set") << "d1_stacked"
                                             << "5" << DisplaysInfo::Stacked << 1;
    QTest::newRow("stacked not a number reads 0") << "d1_stacked"
                                                  << "yes" << DisplaysInfo::Stacked << 0;
}

void TestDisplaysInfo::storedValuesKeptToWidths()
{
    QFETCH(QString, key);
    QFETCH(QString, storedText);
    QFETCH(DisplaysInfo::Field, field);
    QFETCH(int, expected);

    // Writes text straight into the store's INI file, so values the store's own writers never
    // produce can be loaded. sync flushes the file before load reads it.
    QSettings raw(SettingsStore().fileName(), QSettings::IniFormat);
    raw.setValue(key, storedText);
    raw.sync();
    QCOMPARE(fieldValue(DisplaysInfo::load(SettingsStore())[0], field), expected);
}

void TestDisplaysInfo::storedSelectorPosition()
{
    SettingsStore store;
    // With no stored key the position reads 0.
    QCOMPARE(DisplayRecords::storedSelectorPosition(store), 0);
    store.saveInt(selectorKey(), 2);
    QCOMPARE(DisplayRecords::storedSelectorPosition(store), 2);
}

void TestDisplaysInfo::idxRule_data()
{
    QTest::addColumn<DisplaysInfo>("before");
    QTest::addColumn<QVector<int>>("expectedIdx");

    // Previous idx values 7, 8, 9 show which displays keep theirs.
    const auto withOld = [](bool a, bool b, bool c) {
        DisplaysInfo info = connectedAs(a, b, c);
        info[0].idx = 7;
        info[1].idx = 8;
        info[2].idx = 9;
        return info;
    };
    QTest::newRow("none connected: all keep")
        << withOld(false, false, false) << QVector<int>{7, 8, 9};
    // Connected displays get 0, 1 and 2 in display order, and unconnected ones keep the idx they
    // had.
    QTest::newRow("only 1") << withOld(true, false, false) << QVector<int>{0, 8, 9};
    QTest::newRow("only 2") << withOld(false, true, false) << QVector<int>{7, 0, 9};
    QTest::newRow("only 3") << withOld(false, false, true) << QVector<int>{7, 8, 0};
    QTest::newRow("1 and 2") << withOld(true, true, false) << QVector<int>{0, 1, 9};
    // Display 2 is the first connected display here, so it gets idx 0.
    QTest::newRow("2 and 3") << withOld(false, true, true) << QVector<int>{7, 0, 1};
    QTest::newRow("1 and 3") << withOld(true, false, true) << QVector<int>{0, 8, 1};
    QTest::newRow("all three") << withOld(true, true, true) << QVector<int>{0, 1, 2};
}

void TestDisplaysInfo::idxRule()
{
    QFETCH(DisplaysInfo, before);
    QFETCH(QVector<int>, expectedIdx);

    DisplaysInfo info = before;
    assignIdx(info);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(int(info[i].idx), expectedIdx.at(i));

    // The Settings window's Save applies the same rule.
    SettingsRows rows = toSettingsRows(before);
    // fromSettingsRows takes the previous records as its base, so unconnected displays keep their
    // old idx through Save as well.
    const DisplaysInfo saved = fromSettingsRows(rows, before);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(int(saved[i].idx), expectedIdx.at(i));
}

void TestDisplaysInfo::settingsTexts_data()
{
    QTest::addColumn<SettingsRows>("rows");
    QTest::addColumn<DisplaysInfo>("expected");

    {
        SettingsRows rows{on("16", "16"), off(), off()};
        QTest::newRow("display 1 defaults")
            << rows << threeOf(sized(true, 16, 16), sized(false, 16, 16), sized(false, 16, 16));
    }
    {
        // No text here is a number, so org falls back to 0 and brightness to 30; "3O" ends in a
        // letter O. Sizes fall back to 16x16 for display 1 and to 32x8 for displays 2 and 3, so
        // display 3's fallback differs from its stored default of 16x16.
        SettingsRows rows{row(true, "x", "wide", "", "bright"), row(true, "?", "-", "8x", "%"),
                          row(true, "1.5", "abc", " ", "3O")};
        DisplaysInfo e = threeOf(sized(true, 16, 16), sized(true, 32, 8), sized(true, 32, 8));
        QTest::newRow("texts that are no numbers: org 0, MBri 30, 16x16 / 32x8 / 32x8")
            << rows << e;
    }
    {
        // Org 65536 keeps 0, width 70000 keeps 4464, height -1 becomes 65535 and brightness 300
        // keeps 44. Display 3 sits exactly at each field's top.
        SettingsRows rows{row(true, "65536", "70000", "-1", "300", 1, true), off(),
                          row(true, "65535", "65535", "65535", "255", 0)};
        DisplaysInfo e = threeOf(sized(true, 4464, 65535, 44), sized(false, 16, 16),
                                 sized(true, 65535, 65535, 255));
        e[0].org = 0;
        e[0].wiretype = 1;
        e[0].stacked = true;
        e[2].org = 65535;
        e[2].wiretype = 0;
        QTest::newRow("too large numbers keep their low bits") << rows << e;
    }
    {
        // Blanks around a number, a plus sign and leading zeros still parse: " 12 " is 12 and
        // "010" is 10. Display 1 is unticked, so display 2 is the only connected display and gets
        // idx 0.
        SettingsRows rows{row(false, " 12 ", "+20", "010", " 75"), on("32", "8"), off()};
        DisplaysInfo e =
            threeOf(sized(false, 20, 10, 75), sized(true, 32, 8), sized(false, 16, 16));
        e[0].org = 12;
        e[0].idx = 0;
        QTest::newRow("blanks around, a plus sign and leading zeros are numbers") << rows << e;
    }
    {
        SettingsRows rows{on("16", "16"), on("16", "16"), on("16", "16")};
        // Eleven digits overflow 32 bits, so the text counts as no number and brightness falls
        // back to 30.
        rows[1].maxBri = QStringLiteral("99999999999");
        // The wire position is kept to a byte: 260 & 0xFF = 4.
        rows[2].wirePosition = 260;
        DisplaysInfo e = threeOf(sized(true, 16, 16), sized(true, 16, 16), sized(true, 16, 16));
        e[2].wiretype = 4;
        QTest::newRow("beyond 32 bits is no number; wire position kept to a byte") << rows << e;
    }
}

void TestDisplaysInfo::settingsTexts()
{
    QFETCH(SettingsRows, rows);
    QFETCH(DisplaysInfo, expected);

    const DisplaysInfo got = fromSettingsRows(rows, DisplaysInfo());
    for (int i = 0; i < 3; ++i)
        for (int f = 0; f < DisplaysInfo::FieldCount; ++f) {
            const auto field = DisplaysInfo::Field(f);
            // Compares field by field, so a failure names the key and both values.
            QVERIFY2(fieldValue(got[i], field) == fieldValue(expected[i], field),
                     qPrintable(QStringLiteral("%1: got %2, expected %3")
                                    .arg(DisplaysInfo::key(i + 1, field))
                                    .arg(fieldValue(got[i], field))
                                    .arg(fieldValue(expected[i], field))));
        }
}

void TestDisplaysInfo::settingsRowsShowRecords()
{
    DisplaysInfo info;
    info[1].connected = true;
    info[1].org = 300;
    info[1].max_bri = 255;
    info[1].wiretype = 2;
    info[1].stacked = true;
    const SettingsRows rows = toSettingsRows(info);
    // Numbers appear as decimal text, and display 2's width and height show its default 32x8.
    QVERIFY(rows[1] == row(true, "300", "32", "8", "255", 2, true));
    QVERIFY(rows[0] == row(true, "0", "16", "16", "30", 3, false));
    // Reading the rows back gives the same records once idx is assigned.
    QVERIFY(fromSettingsRows(rows, info) == threeOf(info[0], info[1], info[2]));
}

void TestDisplaysInfo::selectorItems_data()
{
    QTest::addColumn<DisplaysInfo>("info");
    QTest::addColumn<QVector<SelectorItem>>("expected");

    QTest::newRow("display 1 defaults")
        << DisplaysInfo() << QVector<SelectorItem>{{"RES 16x16", 0}};
    QTest::newRow("1 and 2 at default sizes")
        << connectedAs(true, true, false)
        << QVector<SelectorItem>{{"RES 16x16", 0}, {"RES 32x8", 1}};
    QTest::newRow("only 2 at 32x8")
        << connectedAs(false, true, false) << QVector<SelectorItem>{{"RES 32x8", 1}};
    QTest::newRow("2 and 3") << connectedAs(false, true, true)
                             << QVector<SelectorItem>{{"RES 32x8", 1}, {"RES 16x16", 2}};
    QTest::newRow("1 and 3") << connectedAs(true, false, true)
                             << QVector<SelectorItem>{{"RES 16x16", 0}, {"RES 16x16", 2}};
    QTest::newRow("none connected: empty")
        << connectedAs(false, false, false) << QVector<SelectorItem>{};
    QTest::newRow("20x10 and 65535x0")
        << threeOf(sized(true, 20, 10), sized(false, 1, 1), sized(true, 65535, 0))
        << QVector<SelectorItem>{{"RES 20x10", 0}, {"RES 65535x0", 2}};
}

void TestDisplaysInfo::selectorItems()
{
    QFETCH(DisplaysInfo, info);
    QFETCH(QVector<SelectorItem>, expected);

    const QVector<SelectorItem> items = DisplayRecords::selectorItems(info);
    QCOMPARE(items, expected);
    // A connected display's item position equals its idx.
    DisplaysInfo withIdx = info;
    assignIdx(withIdx);
    for (int i = 0; i < items.size(); ++i)
        QCOMPARE(int(withIdx[items.at(i).recordIndex].idx), i);
}

void TestDisplaysInfo::storedPositionOutOfRange_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("expected");

    // A stored position is used only when 0 <= stored < items; anything else gives -1.
    QTest::newRow("0 of 1") << 0 << 1 << 0;
    QTest::newRow("2 of 3") << 2 << 3 << 2;
    QTest::newRow("1 of 1: none") << 1 << 1 << -1;
    QTest::newRow("3 of 3: none") << 3 << 3 << -1;
    QTest::newRow("-1: none") << -1 << 3 << -1;
    QTest::newRow("0 of an empty selector: none") << 0 << 0 << -1;
}

void TestDisplaysInfo::storedPositionOutOfRange()
{
    QFETCH(int, stored);
    QFETCH(int, items);
    QFETCH(int, expected);
    QCOMPARE(selectorPositionFor(stored, items), expected);
}

void TestDisplaysInfo::presetPerSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("preset");

    QTest::newRow("16x16") << 16 << 16 << "_Quibb_pl_v2.bmp";
    QTest::newRow("32x8") << 32 << 8 << "_Quibb_pl_v2_32x8.bmp";
    QTest::newRow("32x32") << 32 << 32 << "_Quibb_pl_v2_32x32.bmp";
    QTest::newRow("64x16") << 64 << 16 << "_Quibb_pl_v2_64x16.bmp";
    // Presets are found by caption, so orientation matters: 8x32 and 16x64 have none.
    QTest::newRow("8x32 is not 32x8") << 8 << 32 << "";
    QTest::newRow("16x64 is not 64x16") << 16 << 64 << "";
    QTest::newRow("20x10") << 20 << 10 << "";
    QTest::newRow("0x0") << 0 << 0 << "";
}

void TestDisplaysInfo::presetPerSize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, preset);
    // The lookup takes the selector caption, so the caption format and the preset names have to
    // stay in step.
    const QString caption = selectorCaption(sized(true, width, height));
    QCOMPARE(presetFileFor(caption), preset);
}

void TestDisplaysInfo::presetsAreAssets()
{
    const QStringList assets = AssetStore::assetNames();
    // Every preset that a caption can pick must appear among AssetStore's asset names.
    for (const char *caption : {"RES 16x16", "RES 32x8", "RES 32x32", "RES 64x16"})
        QVERIFY2(assets.contains(presetFileFor(QLatin1String(caption))), caption);
}

void TestDisplaysInfo::selection_data()
{
    QTest::addColumn<DisplaysInfo>("info");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("record");
    QTest::addColumn<int>("trackBar");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QSize>("blank");

    // The track bar takes the record's max_bri, and a size that has a preset leaves the blank size
    // null.
    QTest::newRow("display 1 defaults load the 16x16 preset")
        << DisplaysInfo() << 0 << true << 0 << 30 << "_Quibb_pl_v2.bmp" << QSize();
    // Position 0 is the first connected display, here display 2, so display 1's MBri of 90 plays
    // no part.
    QTest::newRow("only 2: its MBri and the 32x8 preset")
        << threeOf(sized(false, 16, 16, 90), sized(true, 32, 8, 64), sized(false, 16, 16)) << 0
        << true << 1 << 64 << "_Quibb_pl_v2_32x8.bmp" << QSize();
    // With no preset, the selection asks for a blank picture of the display's own size.
    QTest::newRow("20x10 gives a blank picture")
        << threeOf(sized(true, 20, 10), sized(false, 32, 8), sized(false, 16, 16)) << 0 << true << 0
        << 30 << "" << QSize(20, 10);
    QTest::newRow("second item of 1 and 3 is display 3")
        << threeOf(sized(true, 16, 16), sized(false, 32, 8), sized(true, 64, 16, 100)) << 1 << true
        << 2 << 100 << "_Quibb_pl_v2_64x16.bmp" << QSize();
    // The track bar runs from 1 to 100: max_bri 0 becomes 1, and 255 becomes 100.
    QTest::newRow("MBri 0 puts the track bar at 1")
        << threeOf(sized(true, 32, 32, 0), sized(false, 32, 8), sized(false, 16, 16)) << 0 << true
        << 0 << 1 << "_Quibb_pl_v2_32x32.bmp" << QSize();
    QTest::newRow("MBri 255 puts the track bar at 100")
        << threeOf(sized(true, 7, 3, 255), sized(false, 32, 8), sized(false, 16, 16)) << 0 << true
        << 0 << 100 << "" << QSize(7, 3);
    // An invalid selection has record -1, track bar 0, no preset and a null size.
    QTest::newRow("nothing connected: no selection")
        << connectedAs(false, false, false) << 0 << false << -1 << 0 << "" << QSize();
    QTest::newRow("position past the items: no selection")
        << DisplaysInfo() << 1 << false << -1 << 0 << "" << QSize();
    QTest::newRow("no item selected") << DisplaysInfo() << -1 << false << -1 << 0 << "" << QSize();
}

void TestDisplaysInfo::selection()
{
    QFETCH(DisplaysInfo, info);
    QFETCH(int, position);
    QFETCH(bool, valid);
    QFETCH(int, record);
    QFETCH(int, trackBar);
    QFETCH(QString, preset);
    QFETCH(QSize, blank);

    // selectionFor maps a selector position through the connected displays to one record and
    // derives the track bar, preset and blank size from it.
    const Selection s = selectionFor(info, position);
    QCOMPARE(s.valid, valid);
    QCOMPARE(s.recordIndex, record);
    QCOMPARE(s.trackBarPosition, trackBar);
    QCOMPARE(s.presetFile, preset);
    QCOMPARE(s.blankSize, blank);
}

void TestDisplaysInfo::selectionFeedsSetupCommand()
{
    // Display 1 unticked, display 2 ticked at 32 x 8: the single item stands for display 2.
    SettingsRows rows{off(), row(true, "5", "32", "8", "64", 1, true), off()};
    // Display 2 is the only connected display, so the idx rule gives it 0.
    const DisplaysInfo info = fromSettingsRows(rows, DisplaysInfo());
    const Selection s = selectionFor(info, 0);
    QVERIFY(s.valid);
    QCOMPARE(s.recordIndex, 1);
    QCOMPARE(s.trackBarPosition, 64);
    // The command bytes are idx 00, org 05 00, 32x8 as 20 00 08 00, wiretype 01, brightness 40
    // (64) and stacked 01. The check byte is 67 = 0A ^ 05 ^ 20 ^ 08 ^ 01 ^ 40 ^ 01.
    QCOMPARE(DisplaySetup::command(info[s.recordIndex]),
             QByteArray::fromHex("0A 00 00 05 00 20 00 08 00 01 40 01 67"));
}

void TestDisplaysInfo::brightnessEnter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("cleaned");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("field");

    // Typed text loses every blank and every percent sign. The rest is parsed as a 32-bit whole
    // number and kept within 1..100 for the track bar, with 50 when it is no number.
    QTest::newRow("75") << "75"
                        << "75" << 75 << "75 %";
    // The field shows the cleaned text, not the clamped value: 150 moves the track bar to 100, but
    // the field reads "150 %".
    QTest::newRow("150 is kept at 100") << "150"
                                        << "150" << 100 << "150 %";
    QTest::newRow("abc is 50") << "abc"
                               << "abc" << 50 << "abc %";
    QTest::newRow("blanks and percent removed") << " 42 % "
                                                << "42" << 42 << "42 %";
    QTest::newRow("as the field shows it") << "30 %"
                                           << "30" << 30 << "30 %";
    // Blanks are removed everywhere, so "1 0 0" becomes 100.
    QTest::newRow("blank inside the number") << "1 0 0"
                                             << "100" << 100 << "100 %";
    QTest::newRow("several percent signs") << "%%7%"
                                           << "7" << 7 << "7 %";
    // Empty text counts as no number, and the field still gets its " %" suffix.
    QTest::newRow("empty is 50") << ""
                                 << "" << 50 << " %";
    QTest::newRow("only a percent sign is 50") << "%"
                                               << "" << 50 << " %";
    QTest::newRow("0 is kept at 1") << "0"
                                    << "0" << 1 << "0 %";
    // Negative numbers parse and are then raised to 1.
    QTest::newRow("negative is kept at 1") << "-20"
                                           << "-20" << 1 << "-20 %";
    QTest::newRow("decimal point is no number") << "12.5"
                                                << "12.5" << 50 << "12.5 %";
    QTest::newRow("99999") << "99999"
                           << "99999" << 100 << "99999 %";
    QTest::newRow("beyond 32 bits is no number") << "99999999999"
                                                 << "99999999999" << 50 << "99999999999 %";
}

void TestDisplaysInfo::brightnessEnter()
{
    QFETCH(QString, typed);
    QFETCH(QString, cleaned);
    QFETCH(int, position);
    QFETCH(QString, field);

    const BrightnessEntry e = parseBrightness(typed);
    QCOMPARE(e.cleaned, cleaned);
    QCOMPARE(e.trackBarPosition, position);
    QCOMPARE(e.fieldText, field);
    // brightnessText formats a track bar position the same way: the number, then " %".
    QCOMPARE(brightnessText(position), QString::number(position) + QStringLiteral(" %"));
}

QTEST_GUILESS_MAIN(TestDisplaysInfo)
#include "tst_displaysinfo.moc"
