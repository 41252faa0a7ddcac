#pragma once

#include <QByteArray>
#include <QtGlobal>

// One LED display's record, stored at the widths the setup command carries.
struct DisplayRecord {
    // Wiring orders, by their position in the Settings window's list.
    enum WireType : quint8 { wt_L2R = 0, wt_L2R_zigzag = 1, wt_T2B = 2, wt_T2B_zigzag = 3 };

    bool connected = false;
    quint8 idx = 0;
    quint16 org = 0;
    quint16 width = 16;
    quint16 height = 16;
    quint8 wiretype = wt_T2B_zigzag;
    quint8 max_bri = 30;
    bool stacked = false;
};

// The 13-byte display setup command that tells the controller which display it drives.
namespace DisplaySetup {

constexpr int CommandSize = 13;
// Bytes 0 and 1 of every setup command (10, little-endian).
constexpr quint8 CommandLow = 0x0A;
constexpr quint8 CommandHigh = 0x00;

// The default record of display 1, 2 or 3 (any other number gives display 1's).
DisplayRecord defaultRecord(int displayNumber);

// The command for record with the given brightness (tbBright's position or the record's max_bri).
QByteArray command(const DisplayRecord &record, quint8 brightness);

// The command with the record's own brightness.
inline QByteArray command(const DisplayRecord &record)
{
    return command(record, record.max_bri);
}

// Exclusive OR of the first 12 bytes at data: the value byte 12 must hold.
quint8 checkByte(const char *data);

// Whether the 13 bytes at data are a setup command: 0A 00 and a matching check byte.
bool isCommand(const char *data);

// The record a setup command carries (connected true) and its brightness byte.
DisplayRecord recordOf(const char *data, quint8 *brightness);

} // namespace DisplaySetup
