/*
 * Writes an opaque RGB PNG in memory. encodeRgb brings the picture to a 32-bit format,
 * filteredRows turns it into Sub-filtered rows, and deflated compresses them in one zlib call.
 * appendChunk frames the IHDR, IDAT and IEND chunks after the signature. If conversion-independent
 * compression fails, encodeRgb returns an empty array rather than a partial file.
 */
#include "picture/PngEncoder.h"

#include <QtEndian>

#include <zlib.h>

#include <vector>

namespace PngEncoder {

namespace {

void appendChunk(QByteArray &file, const char type[4], const QByteArray &data)
{
    // The length field counts only the data, not the type or the CRC.
    char length[4];
    qToBigEndian<quint32>(quint32(data.size()), length);
    file.append(length, 4);
    // The offset of the type is kept so the CRC can be taken over the type and data just appended.
    const int typeAt = int(file.size());
    file.append(type, 4);
    file.append(data);
    // The CRC covers the type and the data.
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef *>(file.constData() + typeAt),
                uInt(4 + data.size()));
    char crcBytes[4];
    qToBigEndian<quint32>(quint32(crc), crcBytes);
    file.append(crcBytes, 4);
}

// The image data: each row its filter byte (1, Sub) and the differences of each byte from the
// same channel of the pixel to its left.
std::vector<Bytef> filteredRows(const QImage &rgb)
{
    const int w = rgb.width();
    const size_t rowBytes = 1 + size_t(w) * 3;
    std::vector<Bytef> raw(rowBytes * size_t(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        Bytef *out = raw.data() + rowBytes * size_t(y);
        *out++ = 1;
        // The pixel left of the first one counts as zero, so the first pixel is stored as it is.
        // For reds 10 then 13 the bytes are 10 and 3; the byte wraps, so 5 after 200 gives 61.
        int r0 = 0, g0 = 0, b0 = 0;
        for (int x = 0; x < w; ++x) {
            const int r = qRed(in[x]), g = qGreen(in[x]), b = qBlue(in[x]);
            *out++ = Bytef(r - r0);
            *out++ = Bytef(g - g0);
            *out++ = Bytef(b - b0);
            r0 = r;
            g0 = g;
            b0 = b;
        }
    }
    return raw;
}

QByteArray deflated(std::vector<Bytef> &raw)
{
    z_stream zs{};
    // Level 1 with the run-length strategy trades a little size for speed; window bits 15 give the
    // zlib header and checksum that IDAT needs.
    if (deflateInit2(&zs, 1, Z_DEFLATED, 15, 9, Z_RLE) != Z_OK)
        return {};
    QByteArray out;
    // deflateBound gives enough room for one Z_FINISH call to end the stream; any other result is
    // treated as failure.
    out.resize(qsizetype(deflateBound(&zs, uLong(raw.size()))));
    zs.next_in = raw.data();
    zs.avail_in = uInt(raw.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    const int result = deflate(&zs, Z_FINISH);
    const qsizetype written = qsizetype(zs.total_out);
    deflateEnd(&zs);
    if (result != Z_STREAM_END)
        return {};
    out.truncate(written);
    return out;
}

} // namespace

QByteArray encodeRgb(const QImage &picture)
{
    if (picture.isNull())
        return {};
    // Both formats keep the colour in the low 24 bits, which is all filteredRows reads, so they
    // need no conversion.
    const QImage rgb =
        picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
            ? picture
            : picture.convertToFormat(QImage::Format_RGB32);
    std::vector<Bytef> raw = filteredRows(rgb);
    const QByteArray data = deflated(raw);
    if (data.isEmpty())
        return {};

    QByteArray file("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(rgb.width()), header.data());
    qToBigEndian<quint32>(quint32(rgb.height()), header.data() + 4);
    header[8] = 8;  // bits per channel
    header[9] = 2;  // colour type: RGB
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filtering, one filter byte a row
    header[12] = 0; // not interlaced
    appendChunk(file, "IHDR", header);
    appendChunk(file, "IDAT", data);
    appendChunk(file, "IEND", QByteArray());
    return file;
}

} // namespace PngEncoder
