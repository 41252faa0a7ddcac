#pragma once

#include "display/DisplaySetup.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

class SettingsStore;

// The three display records the main window keeps for the whole run, with their settings keys.
struct DisplaysInfo {
    static constexpr int Count = 3;

    // Field names after "dN_" in the settings keys, in the order they are written.
    enum Field { Connected, Idx, Org, Width, Height, WireType, MaxBri, Stacked, FieldCount };

    std::array<DisplayRecord, Count> displays;

    DisplaysInfo();

    // Index 0 is display 1.
    DisplayRecord &operator[](int index) { return displays[std::size_t(index)]; }
    const DisplayRecord &operator[](int index) const { return displays[std::size_t(index)]; }

    // The key of one field of display 1, 2 or 3, e.g. "d2_max_bri".
    static QString key(int displayNumber, Field field);
    // All 24 keys, display 1's eight first.
    static QStringList allKeys();

    // The 24 keys read with their defaults; numbers kept to the record's field widths.
    static DisplaysInfo load(const SettingsStore &store);
    // Writes the 24 keys; false when any of them could not be written.
    bool save(SettingsStore &store) const;

    bool operator==(const DisplaysInfo &other) const;
    bool operator!=(const DisplaysInfo &other) const { return !(*this == other); }
};

// The rules that turn the Settings window's fields into records and records into the
// resolution selector, kept free of widgets so the main window and the tests share them.
namespace DisplayRecords {

// Name of the settings key holding the selector's item position.
QString selectorKey();
// The stored selector position (0 when missing or not a number).
int storedSelectorPosition(const SettingsStore &store);

// One display's row of the Settings window as the user left it.
struct SettingsFields {
    bool connected = false;
    QString org;
    QString width;
    QString height;
    QString maxBri;
    int wirePosition = 0; // position chosen in the wire-type list
    bool stacked = false;

    bool operator==(const SettingsFields &o) const
    {
        return connected == o.connected && org == o.org && width == o.width && height == o.height &&
               maxBri == o.maxBri && wirePosition == o.wirePosition && stacked == o.stacked;
    }
};
using SettingsRows = std::array<SettingsFields, DisplaysInfo::Count>;

// Decimal text read as the Settings window reads it (blanks around it allowed, a sign allowed,
// 32-bit range); *ok tells whether it was a number.
int decimalOrDefault(const QString &text, int fallback, bool *ok = nullptr);

// The rows as the Settings window shows records: numbers in decimal, the stored positions.
SettingsRows toSettingsRows(const DisplaysInfo &info);

// The records the rows stand for. Text that is not a number counts as org 0, MBri 30, and
// 16 x 16 for display 1, 32 x 8 for displays 2 and 3; larger values keep their low bits. idx is
// recomputed; a display that is not connected keeps its idx from previous.
DisplaysInfo fromSettingsRows(const SettingsRows &rows, const DisplaysInfo &previous);

// Each connected display's idx := the number of connected displays before it; others keep theirs.
void assignIdx(DisplaysInfo &info);

// One item of the resolution selector.
struct SelectorItem {
    QString caption; // "RES <width>x<height>"
    int recordIndex; // 0 for display 1, 1 for display 2, 2 for display 3

    bool operator==(const SelectorItem &o) const
    {
        return caption == o.caption && recordIndex == o.recordIndex;
    }
};

// The caption of a record's item.
QString selectorCaption(const DisplayRecord &record);
// One item per connected display, displays 1, 2 and 3 in that order; empty when none is connected.
QVector<SelectorItem> selectorItems(const DisplaysInfo &info);
// The item to select for a stored position: the position itself when it is an item's, else -1
// (no item selected).
int selectorPositionFor(int storedPosition, int itemCount);

// The preset picture for a selector caption ("RES 16x16" gives "_Quibb_pl_v2.bmp"); empty for a
// size that has none.
QString presetFileFor(const QString &caption);

// What choosing a selector item does to the main window.
struct Selection {
    bool valid = false;       // false: no item selected, nothing to apply
    int recordIndex = -1;     // the display the item stands for
    int trackBarPosition = 0; // the record's MBri kept within the track bar's 1..100
    QString presetFile;       // picture to load from the asset folder, or empty
    QSize blankSize;          // size of the blank picture when presetFile is empty
};
Selection selectionFor(const DisplaysInfo &info, int itemPosition);

// The brightness track bar's range.
constexpr int MinBrightness = 1;
constexpr int MaxBrightness = 100;
// The position for text that is not a number.
constexpr int BrightnessFallback = 50;

// Enter in the brightness field.
struct BrightnessEntry {
    QString cleaned;      // the text with every "%" and blank removed
    int trackBarPosition; // its number (50 when none) kept within 1..100
    QString fieldText;    // what the field shows afterwards: cleaned + " %"
};
BrightnessEntry parseBrightness(const QString &text);

// The field's text for a track-bar position: "30 %".
QString brightnessText(int position);

} // namespace DisplayRecords
