/*
 * Builds and parses the 13-byte display setup command: a two-byte header, the record's index, its
 * 16-bit org, width and height stored low byte first, the wire type, the brightness, a stacked
 * flag and an XOR check byte over the first twelve bytes. recordOf reverses command, except that
 * it puts the brightness byte into max_bri and marks the record connected.
 */
#include "DisplaySetup.h"

namespace DisplaySetup {

DisplayRecord defaultRecord(int displayNumber)
{
    DisplayRecord r;
    // Displays 2 and 3 start unconnected; only display 2 changes size, so display 3 keeps the
    // struct's 16 x 16.
    r.connected = displayNumber != 2 && displayNumber != 3;
    if (displayNumber == 2) {
        r.width = 32;
        r.height = 8;
    }
    return r;
}

quint8 checkByte(const char *data)
{
    quint8 x = 0;
    for (int i = 0; i < CommandSize - 1; ++i)
        x ^= quint8(data[i]);
    return x;
}

QByteArray command(const DisplayRecord &record, quint8 brightness)
{
    QByteArray c(CommandSize, Qt::Uninitialized);
    char *p = c.data();
    p[0] = char(CommandLow);
    p[1] = char(CommandHigh);
    p[2] = char(record.idx);
    // An org of 300 (0x12C) becomes byte 3 = 0x2C and byte 4 = 0x01.
    p[3] = char(record.org & 0xFF);
    p[4] = char(record.org >> 8);
    p[5] = char(record.width & 0xFF);
    p[6] = char(record.width >> 8);
    p[7] = char(record.height & 0xFF);
    p[8] = char(record.height >> 8);
    p[9] = char(record.wiretype);
    p[10] = char(brightness);
    p[11] = char(record.stacked ? 1 : 0);
    // The check byte is written last because checkByte reads bytes 0 to 11 of the buffer being
    // filled.
    p[12] = char(checkByte(p));
    return c;
}

bool isCommand(const char *data)
{
    return quint8(data[0]) == CommandLow && quint8(data[1]) == CommandHigh &&
           quint8(data[12]) == checkByte(data);
}

DisplayRecord recordOf(const char *data, quint8 *brightness)
{
    const auto u16 = [data](int at) {
        return quint16(quint8(data[at]) | (quint16(quint8(data[at + 1])) << 8));
    };
    DisplayRecord r;
    r.connected = true;
    r.idx = quint8(data[2]);
    r.org = u16(3);
    r.width = u16(5);
    r.height = u16(7);
    r.wiretype = quint8(data[9]);
    r.max_bri = quint8(data[10]);
    r.stacked = data[11] != 0;
    if (brightness)
        *brightness = quint8(data[10]);
    return r;
}

} // namespace DisplaySetup
