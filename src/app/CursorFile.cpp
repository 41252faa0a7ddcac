/*
 * Reads and writes cursor (.cur) files, with all multi-byte values little-endian. encode writes
 * one uncompressed 32-bit image and its hotspot: a 6-byte directory header, one 16-byte entry, a
 * 40-byte bitmap header, colour rows from the bottom up, then the mask. decode checks the
 * directory, picks the largest entry (a tie goes to the higher bit count) and decodes it as PNG or
 * as a bitmap with mask. It rejects sides over MaxSide and any offset or length that falls outside
 * the data. loadFile reads at most MaxFileSize bytes and passes them to decode.
 */
#include "app/CursorFile.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>

namespace {

constexpr int DirHeaderSize = 6;
constexpr int DirEntrySize = 16;
constexpr int InfoHeaderSize = 40;
constexpr quint16 CursorType = 2;
// No real cursor file comes near this; it keeps a stray large file from being read whole.
constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

// The low byte is written first, so 0x0102 becomes the bytes 02 01.
void appendU16(QByteArray &out, quint16 value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

void appendU32(QByteArray &out, quint32 value)
{
    appendU16(out, quint16(value & 0xFFFF));
    appendU16(out, quint16(value >> 16));
}

quint16 u16(const uchar *p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 u32(const uchar *p)
{
    return qFromLittleEndian<quint32>(p);
}

qint32 s32(const uchar *p)
{
    return qFromLittleEndian<qint32>(p);
}

struct DirEntry {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    QPoint hotspot;
    quint32 size = 0;
    quint32 offset = 0;
};

DirEntry readEntry(const uchar *p)
{
    DirEntry e;
    // Width and height are single bytes; 0 is read as CursorFile::MaxSide, the same way encode
    // writes that side.
    e.width = p[0] == 0 ? CursorFile::MaxSide : p[0];
    e.height = p[1] == 0 ? CursorFile::MaxSide : p[1];
    e.hotspot = QPoint(u16(p + 4), u16(p + 6));
    e.size = u32(p + 8);
    e.offset = u32(p + 12);
    return e;
}

// Entries carry no bit count in a cursor directory (those bytes are the hotspot), so the
// bitmap header is peeked at when two entries are equally large.
int peekBitCount(const QByteArray &data, const DirEntry &e)
{
    // The check needs 16 bytes from the offset, because the bit count is stored at bytes 14 and
    // 15. An entry too short for that counts as 0 bits and loses the tie.
    if (qint64(e.offset) + 16 > data.size())
        return 0;
    const uchar *p = reinterpret_cast<const uchar *>(data.constData()) + e.offset;
    // Data that starts like a PNG counts as 32 bits.
    if (p[0] == 0x89 && p[1] == 'P')
        return 32;
    return u16(p + 14);
}

bool decodePng(const uchar *p, qint64 len, QImage *out)
{
    QImage img;
    if (!img.loadFromData(QByteArrayView(p, len), "PNG"))
        return false;
    if (img.width() > CursorFile::MaxSide || img.height() > CursorFile::MaxSide)
        return false;
    *out = img.convertToFormat(QImage::Format_ARGB32);
    return !out->isNull();
}

bool decodeBitmap(const uchar *p, qint64 len, QImage *out)
{
    if (len < InfoHeaderSize)
        return false;
    const quint32 headerSize = u32(p);
    const qint32 width = s32(p + 4);
    const qint32 doubledHeight = s32(p + 8);
    const int bitCount = u16(p + 14);
    const quint32 compression = u32(p + 16);
    const quint32 colorsUsed = u32(p + 32);

    // The height counts the colour rows and the mask rows together.
    if (headerSize < quint32(InfoHeaderSize) || headerSize > len)
        return false;
    // The stored height counts colour rows and mask rows together, so a 32 by 32 cursor stores 64;
    // an odd value or one below 2 is rejected.
    if (width < 1 || width > CursorFile::MaxSide || doubledHeight < 2 || doubledHeight % 2 != 0 ||
        doubledHeight / 2 > CursorFile::MaxSide)
        return false;
    if (compression != 0)
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return false;
    const int height = doubledHeight / 2;

    // A palette count of 0 means a full palette, for example 256 four-byte entries at 8 bits. A
    // count above that is rejected.
    qint64 paletteCount = colorsUsed;
    if (bitCount <= 8) {
        if (paletteCount == 0)
            paletteCount = qint64(1) << bitCount;
        if (paletteCount > (qint64(1) << bitCount))
            return false;
    }
    // Each row is padded to 4 bytes. A width of 20 at 4 bits gives (80+31)/32*4 = 12 bytes per
    // colour row, and (20+31)/32*4 = 4 bytes per mask row.
    const qint64 colorStride = (qint64(width) * bitCount + 31) / 32 * 4;
    const qint64 maskStride = (qint64(width) + 31) / 32 * 4;
    const qint64 paletteStart = headerSize;
    const qint64 colorStart = paletteStart + paletteCount * 4;
    const qint64 maskStart = colorStart + colorStride * height;
    // The whole palette and all colour and mask rows must lie inside len before any pixel is read.
    // The arithmetic is done in qint64 so large header values cannot wrap.
    if (maskStart + maskStride * height > len)
        return false;

    const uchar *palette = p + paletteStart;
    bool hasAlpha = false;
    // A 32-bit image whose alpha bytes are all zero is treated as having no alpha, so its mask
    // alone decides transparency.
    if (bitCount == 32) {
        for (int y = 0; y < height && !hasAlpha; ++y) {
            const uchar *row = p + colorStart + colorStride * y;
            for (int x = 0; x < width; ++x) {
                if (row[x * 4 + 3] != 0) {
                    hasAlpha = true;
                    break;
                }
            }
        }
    }

    QImage img(width, height, QImage::Format_ARGB32);
    if (img.isNull())
        return false;
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom-up.
        const int stored = height - 1 - y;
        const uchar *row = p + colorStart + colorStride * stored;
        const uchar *mask = p + maskStart + maskStride * stored;
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // A set mask bit makes the pixel transparent, and the most significant bit is the
            // leftmost pixel: x = 10 reads byte 1 under the bit 0x20.
            const bool masked = (mask[x >> 3] & (0x80 >> (x & 7))) != 0;
            int r = 0, g = 0, b = 0, a = masked ? 0 : 255;
            if (bitCount >= 24) {
                const uchar *px = row + x * (bitCount / 8);
                b = px[0];
                g = px[1];
                r = px[2];
                if (hasAlpha)
                    a = px[3];
            } else {
                const int perByte = 8 / bitCount;
                // At 4 bits perByte is 2: x = 2 takes the high nibble (shift 4) and x = 3 the low
                // nibble (shift 0).
                const int shift = (perByte - 1 - x % perByte) * bitCount;
                const int index = (row[x / perByte] >> shift) & ((1 << bitCount) - 1);
                // One index beyond the palette rejects the whole image.
                if (index >= paletteCount)
                    return false;
                const uchar *entry = palette + index * 4;
                b = entry[0];
                g = entry[1];
                r = entry[2];
            }
            // Every transparent pixel becomes 0 whatever its colour bytes held.
            line[x] = a == 0 ? qRgba(0, 0, 0, 0) : qRgba(r, g, b, a);
        }
    }
    *out = img;
    return true;
}

} // namespace

namespace CursorFile {

QByteArray encode(const QImage &image, QPoint hotspot)
{
    // Sides above MaxSide cannot be stored in the entry's single bytes, and a hotspot outside the
    // image is refused just as decode would refuse it.
    if (image.isNull() || image.width() > MaxSide || image.height() > MaxSide)
        return QByteArray();
    if (!image.rect().contains(hotspot))
        return QByteArray();

    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    const int w = src.width();
    const int h = src.height();
    const int colorStride = w * 4;
    // Mask rows are padded to 4 bytes: a width of 20 gives 4 bytes and a width of 33 gives 8.
    const int maskStride = (w + 31) / 32 * 4;
    const int pixelBytes = (colorStride + maskStride) * h;

    QByteArray out;
    out.reserve(DirHeaderSize + DirEntrySize + InfoHeaderSize + pixelBytes);
    appendU16(out, 0);
    appendU16(out, CursorType);
    appendU16(out, 1);

    out.append(char(w == MaxSide ? 0 : w));
    out.append(char(h == MaxSide ? 0 : h));
    out.append(char(0)); // colours in a palette: none
    out.append(char(0));
    appendU16(out, quint16(hotspot.x()));
    appendU16(out, quint16(hotspot.y()));
    // The image's byte count, then its offset: right after the 6-byte header and the single
    // 16-byte entry, 22 bytes in.
    appendU32(out, quint32(InfoHeaderSize + pixelBytes));
    appendU32(out, quint32(DirHeaderSize + DirEntrySize));

    appendU32(out, InfoHeaderSize);
    appendU32(out, quint32(w));
    // Twice the height, because colour and mask rows are counted together as decodeBitmap expects.
    appendU32(out, quint32(2 * h));
    appendU16(out, 1);  // planes
    appendU16(out, 32); // bits per pixel
    appendU32(out, 0);  // uncompressed
    appendU32(out, quint32(pixelBytes));
    appendU32(out, 0);
    appendU32(out, 0);
    appendU32(out, 0);
    appendU32(out, 0);

    // Rows are written from the bottom up, which is the order decodeBitmap reads them back.
    for (int y = h - 1; y >= 0; --y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // Fully transparent pixels are written as zero so that the mask alone decides
            // them for readers that ignore the alpha byte.
            const QRgb c = qAlpha(line[x]) == 0 ? 0 : line[x];
            out.append(char(qBlue(c)));
            out.append(char(qGreen(c)));
            out.append(char(qRed(c)));
            out.append(char(qAlpha(c)));
        }
    }
    // A mask bit is set for each pixel with alpha 0, so readers that use only the mask also show
    // it as transparent.
    for (int y = h - 1; y >= 0; --y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < w; ++x) {
            if (qAlpha(line[x]) == 0)
                row[x >> 3] = char(uchar(row[x >> 3]) | (0x80 >> (x & 7)));
        }
        out.append(row);
    }
    return out;
}

bool decode(const QByteArray &data, QImage *image, QPoint *hotspot)
{
    const uchar *p = reinterpret_cast<const uchar *>(data.constData());
    const qint64 size = data.size();
    if (size < DirHeaderSize)
        return false;
    if (u16(p) != 0 || u16(p + 2) != CursorType)
        return false;
    const int count = u16(p + 4);
    // All count entries must fit in the data before any of them is read.
    if (count < 1 || DirHeaderSize + qint64(count) * DirEntrySize > size)
        return false;

    DirEntry best;
    for (int i = 0; i < count; ++i) {
        const DirEntry e = readEntry(p + DirHeaderSize + i * DirEntrySize);
        // Any entry that is empty or reaches past the data rejects the file, even if that entry
        // would not have been chosen.
        if (qint64(e.offset) + e.size > size || e.size == 0)
            return false;
        const int area = e.width * e.height;
        const int bestArea = best.width * best.height;
        // The first entry seeds best. A 48 by 48 entry then replaces a 32 by 32 one, and between
        // two equal areas the higher peeked bit count wins.
        if (i == 0 || area > bestArea ||
            (area == bestArea && peekBitCount(data, e) > peekBitCount(data, best)))
            best = e;
    }

    const uchar *entry = p + best.offset;
    static const uchar pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    QImage decoded;
    // PNG is recognised only by the full 8-byte signature; anything else is decoded as a bitmap.
    const bool isPng = best.size >= 8 && std::equal(pngSignature, pngSignature + 8, entry);
    if (!(isPng ? decodePng(entry, best.size, &decoded) : decodeBitmap(entry, best.size, &decoded)))
        return false;
    // The hotspot must lie inside the decoded image. The outputs are written only on success, and
    // either pointer may be null.
    if (!decoded.rect().contains(best.hotspot))
        return false;
    if (image)
        *image = decoded;
    if (hotspot)
        *hotspot = best.hotspot;
    return true;
}

bool loadFile(const QString &path, QImage *image, QPoint *hotspot)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A file over MaxFileSize is refused before it is read, so it is never loaded whole.
    if (file.size() > MaxFileSize)
        return false;
    return decode(file.read(MaxFileSize), image, hotspot);
}

} // namespace CursorFile
