#include "picture/PictureFormatChecks.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace PictureFile {

namespace {

quint32 le16(const uchar *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8);
}
quint32 le32(const uchar *p)
{
    return le16(p) | (le16(p + 2) << 16);
}
quint32 be16(const uchar *p)
{
    return (quint32(p[0]) << 8) | quint32(p[1]);
}
quint32 be32(const uchar *p)
{
    return (be16(p) << 16) | be16(p + 2);
}

// The JPEG standard's example quantisation tables (natural order), which the IJG encoder scales
// by its quality setting.
constexpr std::array<int, 64> StdLuminance = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr std::array<int, 64> StdChrominance = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Natural (row-major) position of each coefficient in the zigzag order of a DQT segment.
std::array<int, 64> zigzagOrder()
{
    std::array<int, 64> order{};
    int k = 0;
    for (int s = 0; s < 15; ++s) {
        const int lo = s < 8 ? 0 : s - 7;
        const int hi = s < 8 ? s : 7;
        for (int i = 0; i <= hi - lo; ++i) {
            const int row = (s % 2 == 0) ? hi - i : lo + i;
            order[k++] = row * 8 + (s - row);
        }
    }
    return order;
}

struct QuantTable {
    bool present = false;
    bool wide = false;            // 16-bit entries
    std::array<int, 64> values{}; // zigzag order
};

// The quality whose IJG scaling of the standard tables comes closest to the file's tables.
int estimateJpegQuality(const std::array<QuantTable, 4> &tables)
{
    if (!tables[0].present)
        return JpegSettings::QualityUnknown;
    static const std::array<int, 64> zigzag = zigzagOrder();
    int best = JpegSettings::QualityUnknown;
    qint64 bestError = std::numeric_limits<qint64>::max();
    for (int quality = 1; quality <= 100; ++quality) {
        const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
        qint64 error = 0;
        for (int t = 0; t < 2; ++t) {
            if (!tables[t].present)
                continue;
            const std::array<int, 64> &base = t == 0 ? StdLuminance : StdChrominance;
            const int ceiling = tables[t].wide ? 32767 : 255;
            for (int k = 0; k < 64; ++k) {
                const int expected = qBound(1, (base[zigzag[k]] * scale + 50) / 100, ceiling);
                error += std::abs(expected - tables[t].values[k]);
            }
        }
        if (error < bestError) {
            bestError = error;
            best = quality;
        }
    }
    return best;
}

// The size and bits per pixel in the header of the icon image at offset, read only where it lies
// within the file's n bytes: an embedded PNG's IHDR (the directory's size bytes go up to 256
// only, and its byte count says nothing of what the PNG inflates to), else a bitmap's
// BITMAPINFOHEADER, whose height counts the mask below the picture too. Nothing when the header
// is not all there or names no size.
std::optional<IconImage> iconImageHeader(const uchar *d, qint64 n, qint64 offset)
{
    IconImage image;
    if (offset + 8 <= n && std::memcmp(d + offset, PngSignature, 8) == 0) {
        // Signature, the chunk's length and type, width, height, bit depth, colour type.
        if (offset + 26 > n || std::memcmp(d + offset + 12, "IHDR", 4) != 0)
            return std::nullopt;
        const quint32 width = be32(d + offset + 16);
        const quint32 height = be32(d + offset + 20);
        if (width == 0 || height == 0 || width > quint32(std::numeric_limits<int>::max()) ||
            height > quint32(std::numeric_limits<int>::max()))
            return std::nullopt;
        image.size = QSize(int(width), int(height));
        image.png = true;
        const int bitDepth = d[offset + 24];
        switch (d[offset + 25]) {
        case 2:
            image.depth = bitDepth * 3;
            break;
        case 4:
            image.depth = bitDepth * 2;
            break;
        case 6:
            image.depth = bitDepth * 4;
            break;
        default:
            image.depth = bitDepth; // gray or palette
        }
        return image;
    }
    if (offset + 40 > n || le32(d + offset) < 40)
        return std::nullopt;
    const qint32 width = qint32(le32(d + offset + 4));
    const qint32 height = qint32(le32(d + offset + 8)) / 2;
    if (width <= 0 || height <= 0)
        return std::nullopt;
    image.size = QSize(width, height);
    image.depth = int(le16(d + offset + 14));
    return image;
}

} // namespace

// Qt's BMP reader leaves the rows it could not read undefined instead of failing, so an
// uncompressed bitmap is measured against the length its header promises.
bool bmpCutShort(const uchar *d, qint64 n)
{
    if (n < 26)
        return true;
    const qint64 pixelOffset = le32(d + 10);
    const quint32 headerSize = le32(d + 14);
    qint64 width = 0, height = 0;
    quint32 bitsPerPixel = 0, compression = 0;
    if (headerSize == 12) {
        width = le16(d + 18);
        height = le16(d + 20);
        bitsPerPixel = le16(d + 24);
    } else {
        if (n < 34)
            return true;
        width = qint32(le32(d + 18));
        height = qint32(le32(d + 22));
        bitsPerPixel = le16(d + 28);
        compression = le32(d + 30);
    }
    // The colour table lies within the file, and so does the start of the pixels: Qt's reader
    // leaves the colours it could not read undefined.
    if (headerSize >= 40 && bitsPerPixel <= 8) {
        if (n < 54)
            return true;
        const qint64 used = le32(d + 46);
        const qint64 colours = used > 0 ? std::min<qint64>(used, 256) : (qint64(1) << bitsPerPixel);
        if (n < 14 + qint64(headerSize) + 4 * colours)
            return true;
    }
    if (n < pixelOffset)
        return true;
    const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
    if (!uncompressed)
        return false; // run-length data has no fixed length; what it leaves unset is cleared
    const qint64 stride = ((std::llabs(width) * bitsPerPixel + 31) / 32) * 4;
    return n < pixelOffset + stride * std::llabs(height);
}

// Qt's BMP reader takes a header of a size it does not know for the 12-byte one of old and reads
// the pixels from the wrong place; only the sizes it knows are read.
bool bmpHeaderKnown(const uchar *d, qint64 n)
{
    if (n < 18)
        return false;
    const quint32 headerSize = le32(d + 14);
    return headerSize == 12 || headerSize == 40 || headerSize == 64 || headerSize == 108 ||
           headerSize == 124;
}

// Run-length data need not set every pixel (it may end early or skip pixels), and Qt's reader
// leaves the pixels it does not set as it found the memory.
bool bmpRunLength(const uchar *d, qint64 n)
{
    if (n < 34 || le32(d + 14) < 40)
        return false;
    const quint32 compression = le32(d + 30);
    return compression == 1 || compression == 2;
}

// Every chunk of a PNG ends within its n bytes: libpng sets aside the length a chunk announces
// before reading it, so a damaged length word would cost gigabytes. A file that ends between
// chunks is left to the reader.
bool pngChunksFit(const uchar *d, qint64 n)
{
    qint64 at = 8;
    while (at + 8 <= n) {
        const qint64 length = be32(d + at);
        if (length > 0x7FFFFFFF || at + 12 + length > n)
            return false;
        if (std::memcmp(d + at + 4, "IEND", 4) == 0)
            return true;
        at += 12 + length;
    }
    return true;
}

// Walks the JPEG's segments and entropy-coded data. libjpeg only warns about a file that ends
// early and fills the missing rows with gray, so a missing end marker is found here.
JpegScan scanJpeg(const uchar *d, qint64 n)
{
    JpegScan scan;
    std::array<QuantTable, 4> tables;
    qint64 p = 2; // after the start-of-image marker
    while (p < n) {
        if (d[p] != 0xFF) {
            // Stray bytes between segments: libjpeg skips them to the next marker, and so do we.
            const void *next = std::memchr(d + p, 0xFF, size_t(n - p));
            if (!next)
                break;
            p = static_cast<const uchar *>(next) - d;
        }
        while (p < n && d[p] == 0xFF)
            ++p;
        if (p >= n)
            break;
        const uchar marker = d[p++];
        if (marker == 0xD9) {
            scan.complete = true;
            break;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (p + 2 > n)
            break;
        const qint64 length = be16(d + p);
        if (length < 2 || p + length > n)
            break;
        const uchar *seg = d + p + 2;
        const qint64 segLength = length - 2;
        if (marker == 0xDB) {
            qint64 i = 0;
            while (i < segLength) {
                const int precision = seg[i] >> 4;
                const int id = seg[i] & 0x0F;
                const qint64 entryBytes = precision ? 2 : 1;
                if (id > 3 || i + 1 + 64 * entryBytes > segLength)
                    break;
                QuantTable &t = tables[id];
                t.present = true;
                t.wide = precision != 0;
                for (int k = 0; k < 64; ++k)
                    t.values[k] = precision ? int(be16(seg + i + 1 + 2 * k)) : seg[i + 1 + k];
                i += 1 + 64 * entryBytes;
            }
        } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                   marker != 0xCC) {
            if (segLength >= 6)
                scan.components = seg[5];
        }
        p += length;
        if (marker == 0xDA) {
            // Entropy-coded data runs to the next marker other than a stuffed 0xFF00 or a restart.
            bool atMarker = false;
            while (p < n) {
                const void *ff = std::memchr(d + p, 0xFF, size_t(n - p));
                if (!ff)
                    break;
                const qint64 q = static_cast<const uchar *>(ff) - d;
                if (q + 1 >= n)
                    break;
                const uchar next = d[q + 1];
                if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                    p = q + 2;
                } else if (next == 0xFF) {
                    p = q + 1;
                } else {
                    p = q;
                    atMarker = true;
                    break;
                }
            }
            if (!atMarker)
                break;
        }
    }
    scan.quality = estimateJpegQuality(tables);
    return scan;
}

// The icon image to read, from the directory and each image's own header: the largest by area,
// then the deepest, then the first. Nothing when no image's header can be read.
std::optional<IconImage> chooseIconImage(const uchar *d, qint64 n)
{
    if (n < 6)
        return std::nullopt;
    const int count = int(le16(d + 4));
    std::optional<IconImage> best;
    for (int i = 0; i < count; ++i) {
        const qint64 entry = 6 + 16 * qint64(i);
        if (entry + 16 > n)
            break; // the directory itself is cut short
        const qint64 length = le32(d + entry + 8);
        const qint64 offset = le32(d + entry + 12);
        std::optional<IconImage> image = iconImageHeader(d, n, offset);
        if (!image)
            continue;
        image->index = i;
        image->whole = offset + length <= n;
        image->offset = offset;
        image->length = length;
        if (!best) {
            best = image;
            continue;
        }
        const qint64 area = qint64(image->size.width()) * image->size.height();
        const qint64 bestArea = qint64(best->size.width()) * best->size.height();
        if (area > bestArea || (area == bestArea && image->depth > best->depth))
            best = image;
    }
    return best;
}

} // namespace PictureFile
