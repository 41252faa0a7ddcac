/*
 * Stores the three display records under 24 settings keys of the form dN_field, and converts
 * records to and from the Settings window's text rows and the resolution selector's items. load
 * and save go through SettingsStore, with each field's default taken from
 * DisplaySetup::defaultRecord. fromSettingsRows starts from the previous records, parses each text
 * field with a fallback and then renumbers idx over the connected displays. The selector lists
 * only connected displays, and selectionFor maps an item position back to its record, clamps the
 * brightness and picks either a preset picture by caption or a blank size.
 */
#include "DisplaysInfo.h"

#include "app/SettingsStore.h"

namespace {

// Indexed by DisplaysInfo::Field, so the names must stay in the enum's order.
const char *const kFieldNames[DisplaysInfo::FieldCount] = {
    "connected", "idx", "org", "width", "height", "wiretype", "max_bri", "stacked"};

// Defaults used when the Settings window's text is not a number; display 3 falls back to
// display 2's size here, unlike its stored default of 16 x 16.
constexpr int kOrgFallback = 0;
constexpr int kMaxBriFallback = 30;

QSize sizeFallback(int index)
{
    return index == 0 ? QSize(16, 16) : QSize(32, 8);
}

} // namespace

DisplaysInfo::DisplaysInfo()
{
    // Record i holds display i + 1's defaults.
    for (int i = 0; i < Count; ++i)
        displays[std::size_t(i)] = DisplaySetup::defaultRecord(i + 1);
}

QString DisplaysInfo::key(int displayNumber, Field field)
{
    // field indexes kFieldNames, so FieldCount itself is not a valid field here.
    return QStringLiteral("d%1_").arg(displayNumber) + QLatin1String(kFieldNames[field]);
}

QStringList DisplaysInfo::allKeys()
{
    QStringList keys;
    for (int n = 1; n <= Count; ++n)
        for (int f = 0; f < FieldCount; ++f)
            keys << key(n, Field(f));
    return keys;
}

DisplaysInfo DisplaysInfo::load(const SettingsStore &store)
{
    DisplaysInfo info;
    for (int i = 0; i < Count; ++i) {
        const int n = i + 1;
        DisplayRecord &r = info[i];
        const DisplayRecord d = DisplaySetup::defaultRecord(n);
        r.connected = store.readBool(key(n, Connected), d.connected);
        // The casts keep only the low bits of a stored value: a stored idx of 300 reads back as
        // 44.
        r.idx = quint8(store.readInt(key(n, Idx), d.idx));
        r.org = quint16(store.readInt(key(n, Org), d.org));
        r.width = quint16(store.readInt(key(n, Width), d.width));
        r.height = quint16(store.readInt(key(n, Height), d.height));
        r.wiretype = quint8(store.readInt(key(n, WireType), d.wiretype));
        r.max_bri = quint8(store.readInt(key(n, MaxBri), d.max_bri));
        // stacked is stored as an integer, and any non-zero value reads as true.
        r.stacked = store.readInt(key(n, Stacked), d.stacked ? 1 : 0) != 0;
    }
    return info;
}

bool DisplaysInfo::save(SettingsStore &store) const
{
    // &= keeps writing the remaining keys after a failed write; the result is false if any single
    // write failed.
    bool ok = true;
    for (int i = 0; i < Count; ++i) {
        const int n = i + 1;
        const DisplayRecord &r = (*this)[i];
        ok &= store.saveBool(key(n, Connected), r.connected);
        ok &= store.saveInt(key(n, Idx), r.idx);
        ok &= store.saveInt(key(n, Org), r.org);
        ok &= store.saveInt(key(n, Width), r.width);
        ok &= store.saveInt(key(n, Height), r.height);
        ok &= store.saveInt(key(n, WireType), r.wiretype);
        ok &= store.saveInt(key(n, MaxBri), r.max_bri);
        ok &= store.saveInt(key(n, Stacked), r.stacked ? 1 : 0);
    }
    return ok;
}

bool DisplaysInfo::operator==(const DisplaysInfo &other) const
{
    for (int i = 0; i < Count; ++i) {
        const DisplayRecord &a = (*this)[i];
        const DisplayRecord &b = other[i];
        if (a.connected != b.connected || a.idx != b.idx || a.org != b.org || a.width != b.width ||
            a.height != b.height || a.wiretype != b.wiretype || a.max_bri != b.max_bri ||
            a.stacked != b.stacked)
            return false;
    }
    return true;
}

namespace DisplayRecords {

QString selectorKey()
{
    return QStringLiteral("cbxDisplayNr");
}

int storedSelectorPosition(const SettingsStore &store)
{
    return store.readInt(selectorKey(), 0);
}

int decimalOrDefault(const QString &text, int fallback, bool *ok)
{
    bool parsed = false;
    // toInt in base 10 accepts a sign and, after trimmed(), surrounding blanks; "0x10" or "12a" is
    // not a number and gives fallback.
    const int number = text.trimmed().toInt(&parsed, 10);
    if (ok)
        *ok = parsed;
    return parsed ? number : fallback;
}

SettingsRows toSettingsRows(const DisplaysInfo &info)
{
    SettingsRows rows;
    for (int i = 0; i < DisplaysInfo::Count; ++i) {
        const DisplayRecord &r = info[i];
        SettingsFields &f = rows[std::size_t(i)];
        f.connected = r.connected;
        f.org = QString::number(r.org);
        f.width = QString::number(r.width);
        f.height = QString::number(r.height);
        f.maxBri = QString::number(r.max_bri);
        f.wirePosition = r.wiretype;
        f.stacked = r.stacked;
    }
    return rows;
}

DisplaysInfo fromSettingsRows(const SettingsRows &rows, const DisplaysInfo &previous)
{
    // Starting from previous keeps idx for displays that are not connected; every other field is
    // overwritten from the rows.
    DisplaysInfo info = previous;
    for (int i = 0; i < DisplaysInfo::Count; ++i) {
        const SettingsFields &f = rows[std::size_t(i)];
        DisplayRecord &r = info[i];
        const QSize size = sizeFallback(i);
        r.connected = f.connected;
        // The casts keep the low bits: a width of 70000 becomes 4464.
        r.org = quint16(decimalOrDefault(f.org, kOrgFallback));
        r.width = quint16(decimalOrDefault(f.width, size.width()));
        r.height = quint16(decimalOrDefault(f.height, size.height()));
        r.max_bri = quint8(decimalOrDefault(f.maxBri, kMaxBriFallback));
        r.wiretype = quint8(f.wirePosition);
        r.stacked = f.stacked;
    }
    // Runs after all rows are read, so idx follows the final connected flags.
    assignIdx(info);
    return info;
}

void assignIdx(DisplaysInfo &info)
{
    // With displays 1 and 3 connected, they get idx 0 and 1, and display 2 keeps its old idx.
    int before = 0;
    for (int i = 0; i < DisplaysInfo::Count; ++i) {
        DisplayRecord &r = info[i];
        if (r.connected)
            r.idx = quint8(before++);
    }
}

QString selectorCaption(const DisplayRecord &record)
{
    return QStringLiteral("RES %1x%2").arg(record.width).arg(record.height);
}

QVector<SelectorItem> selectorItems(const DisplaysInfo &info)
{
    QVector<SelectorItem> items;
    for (int i = 0; i < DisplaysInfo::Count; ++i)
        if (info[i].connected)
            items.append({selectorCaption(info[i]), i});
    return items;
}

int selectorPositionFor(int storedPosition, int itemCount)
{
    // A stored position of 2 with two items gives -1, so nothing is selected.
    return storedPosition >= 0 && storedPosition < itemCount ? storedPosition : -1;
}

QString presetFileFor(const QString &caption)
{
    // Matching is on the exact caption text, so only these four sizes have a preset picture.
    if (caption == QLatin1String("RES 32x8"))
        return QStringLiteral("_Quibb_pl_v2_32x8.bmp");
    if (caption == QLatin1String("RES 16x16"))
        return QStringLiteral("_Quibb_pl_v2.bmp");
    if (caption == QLatin1String("RES 32x32"))
        return QStringLiteral("_Quibb_pl_v2_32x32.bmp");
    if (caption == QLatin1String("RES 64x16"))
        return QStringLiteral("_Quibb_pl_v2_64x16.bmp");
    return QString();
}

Selection selectionFor(const DisplaysInfo &info, int itemPosition)
{
    Selection s;
    const QVector<SelectorItem> items = selectorItems(info);
    // An out-of-range position, including the -1 from selectorPositionFor, returns the default
    // Selection with valid false.
    if (itemPosition < 0 || itemPosition >= items.size())
        return s;
    const SelectorItem &item = items.at(itemPosition);
    const DisplayRecord &r = info[item.recordIndex];
    s.valid = true;
    s.recordIndex = item.recordIndex;
    // A max_bri of 0 clamps to 1, and 150 clamps to 100.
    s.trackBarPosition = qBound(MinBrightness, int(r.max_bri), MaxBrightness);
    s.presetFile = presetFileFor(item.caption);
    // blankSize is set only when no preset exists, so callers check presetFile first.
    if (s.presetFile.isEmpty())
        s.blankSize = QSize(r.width, r.height);
    return s;
}

BrightnessEntry parseBrightness(const QString &text)
{
    QString cleaned;
    cleaned.reserve(text.size());
    // Each '%' and blank is dropped wherever it appears, so "7 5 %" reads as 75.
    for (const QChar c : text)
        if (c != QLatin1Char('%') && !c.isSpace())
            cleaned.append(c);
    // Text with no number gives 50; the number is clamped, so "250" gives position 100 while
    // fieldText still shows "250 %".
    const int number = decimalOrDefault(cleaned, BrightnessFallback);
    return {cleaned, qBound(MinBrightness, number, MaxBrightness), cleaned + QStringLiteral(" %")};
}

QString brightnessText(int position)
{
    return QString::number(position) + QStringLiteral(" %");
}

} // namespace DisplayRecords
