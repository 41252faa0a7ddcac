#include "picture/PictureFile.h"

#include "picture/PngEncoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMutex>
#include <QSaveFile>

#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

namespace PictureFile {

namespace {

enum class Kind { Png, Jpg, Ico, Bmp, Unknown };

struct KindInfo {
    Kind kind;
    const char *extension; // lower-case, without the dot
    const char *qtFormat;
    const char *aName; // as the messages call it
    const char *theName;
};

constexpr std::array<KindInfo, 4> Kinds = {{
    {Kind::Png, "png", "png", "a PNG picture", "the PNG picture"},
    {Kind::Jpg, "jpg", "jpeg", "a JPEG picture", "the JPEG picture"},
    {Kind::Ico, "ico", "ico", "an icon", "the icon"},
    {Kind::Bmp, "bmp", "bmp", "a BMP picture", "the BMP picture"},
}};

const KindInfo *infoFor(Kind kind)
{
    for (const KindInfo &k : Kinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

Kind kindForExtension(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const KindInfo &k : Kinds)
        if (suffix == QLatin1String(k.extension))
            return k.kind;
    return Kind::Unknown;
}

const uchar PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// What the first bytes of a file say it holds, whatever its name says.
Kind sniff(const QByteArray &head)
{
    const auto *d = reinterpret_cast<const uchar *>(head.constData());
    const qsizetype n = head.size();
    if (n >= 8 && std::memcmp(d, PngSignature, 8) == 0)
        return Kind::Png;
    if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF)
        return Kind::Jpg;
    if (n >= 6 && d[0] == 0 && d[1] == 0 && d[2] == 1 && d[3] == 0 && (d[4] | d[5]) != 0)
        return Kind::Ico;
    if (n >= 2 && d[0] == 'B' && d[1] == 'M')
        return Kind::Bmp;
    return Kind::Unknown;
}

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

// The whole file, memory-mapped where the file system allows it; for the structural checks
// that Qt's readers do not make.
class FileBytes
{
public:
    explicit FileBytes(QFile &file) : m_file(file)
    {
        m_size = file.size();
        m_data = file.map(0, m_size);
        if (!m_data) {
            const qint64 pos = file.pos();
            m_copy = file.readAll();
            file.seek(pos);
            m_data = reinterpret_cast<uchar *>(m_copy.data());
            m_size = m_copy.size();
            m_mapped = false;
        }
    }
    ~FileBytes()
    {
        if (m_mapped && m_data)
            m_file.unmap(m_data);
    }
    FileBytes(const FileBytes &) = delete;
    FileBytes &operator=(const FileBytes &) = delete;

    const uchar *data() const { return m_data; }
    qint64 size() const { return m_size; }

private:
    QFile &m_file;
    uchar *m_data = nullptr;
    qint64 m_size = 0;
    QByteArray m_copy;
    bool m_mapped = true;
};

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

struct JpegScan {
    bool complete = false; // the end-of-image marker was reached
    int quality = JpegSettings::QualityUnknown;
    int components = 0;
};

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

// One image of an icon file, as its own header describes it.
struct IconImage {
    int index = 0; // in the icon's directory
    QSize size;
    int depth = 0; // bits per pixel
    // Every byte the directory gives the image lies within the file.
    bool whole = false;
    // An embedded PNG, and where the directory puts its bytes.
    bool png = false;
    qint64 offset = 0;
    qint64 length = 0;
};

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

// While it lives, what Qt's image readers say on this thread is recorded instead of printed.
// libjpeg reports damage it works around (data that ends early, stray bytes, bad codes) only as
// a warning and fills what it could not read with gray; this is how that is heard. Messages of
// other kinds or from other threads go on to the handler that was installed before. Loads on
// several threads at once share one installation.
class ImageReaderWarnings
{
public:
    ImageReaderWarnings()
    {
        QMutexLocker locker(&s_lock);
        if (s_users++ == 0)
            s_previous = qInstallMessageHandler(onMessage);
        t_current = this;
    }
    ~ImageReaderWarnings()
    {
        t_current = nullptr;
        QMutexLocker locker(&s_lock);
        if (--s_users == 0)
            qInstallMessageHandler(s_previous);
    }
    ImageReaderWarnings(const ImageReaderWarnings &) = delete;
    ImageReaderWarnings &operator=(const ImageReaderWarnings &) = delete;

    bool any() const { return !m_messages.isEmpty(); }

private:
    static void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (t_current && type == QtWarningMsg && context.category &&
            qstrncmp(context.category, "qt.gui.imageio", 14) == 0) {
            t_current->m_messages << message;
            return;
        }
        QtMessageHandler previous = nullptr;
        {
            QMutexLocker locker(&s_lock);
            previous = s_previous;
        }
        if (previous)
            previous(type, context, message);
    }

    static inline QMutex s_lock;
    static inline int s_users = 0;
    static inline QtMessageHandler s_previous = nullptr;
    static inline thread_local ImageReaderWarnings *t_current = nullptr;
    QStringList m_messages;
};

// The picture drawn over an opaque background, blended by its alpha channel.
QImage overBackground(const QImage &image, QRgb background)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_RGB32);
    const int bgR = qRed(background), bgG = qGreen(background), bgB = qBlue(background);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        QRgb *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const QRgb c = in[x];
            const int a = qAlpha(c);
            if (a == 255) {
                o[x] = c;
                continue;
            }
            const int na = 255 - a;
            o[x] =
                qRgb((qRed(c) * a + bgR * na + 127) / 255, (qGreen(c) * a + bgG * na + 127) / 255,
                     (qBlue(c) * a + bgB * na + 127) / 255);
        }
    }
    return out;
}

// A bitmap's own pixels without alpha; palette bitmaps stay indexed, with opaque colours.
QImage bitmapAsRead(const QImage &image)
{
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB ||
        image.format() == QImage::Format_Indexed8) {
        QImage indexed = image.convertToFormat(QImage::Format_Indexed8);
        QList<QRgb> colours = indexed.colorTable();
        for (QRgb &c : colours)
            c |= 0xFF000000u;
        // A damaged file may use colours its table does not hold: they are black, so every
        // pixel names a colour.
        int highest = 0;
        for (int y = 0; y < indexed.height(); ++y) {
            const uchar *line = indexed.constScanLine(y);
            for (int x = 0; x < indexed.width(); ++x)
                highest = std::max<int>(highest, line[x]);
        }
        if (highest >= colours.size())
            colours.resize(highest + 1, qRgb(0, 0, 0));
        indexed.setColorTable(colours);
        return indexed;
    }
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    // A 32-bit bitmap's fourth byte is not shown as transparency: keep the stored colours.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb *px = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            px[x] |= 0xFF000000u;
    }
    return out.convertToFormat(QImage::Format_RGB32);
}

QString quoted(const QString &path)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
}

LoadResult failed(const QString &path, const QString &reason)
{
    LoadResult r;
    r.status = LoadStatus::Failed;
    r.message = QStringLiteral("Cannot open %1: %2.").arg(quoted(path), reason);
    return r;
}

bool tooLarge(const QSize &size)
{
    return size.width() > MaxWidth || size.height() > MaxHeight;
}

LoadResult refusedSize(const QSize &size)
{
    LoadResult r;
    r.status = LoadStatus::TooLarge;
    r.message =
        QStringLiteral("Picture resolution to high: %1x%2").arg(size.width()).arg(size.height());
    return r;
}

QString readerReason(const KindInfo &info, const QImageReader &reader)
{
    // Qt names no cause for some damage (a header that fails its checksum, a file cut inside
    // its header) and says "Unknown error", which tells the user nothing.
    if (reader.error() == QImageReader::UnknownError)
        return QStringLiteral("%1 is damaged or cut short").arg(QLatin1String(info.theName));
    return QStringLiteral("%1 is damaged or cut short (%2)")
        .arg(QLatin1String(info.theName), reader.errorString());
}

} // namespace

QString openProblem(const QString &path)
{
    if (kindForExtension(path) == Kind::Unknown)
        return QStringLiteral("Cannot open %1: its extension names no picture format that Pixlorn "
                              "reads (.png, .jpg, .bmp, .ico).")
            .arg(quoted(path));
    const QFileInfo fileInfo(path);
    if (!fileInfo.exists())
        return failed(path, QStringLiteral("the file does not exist")).message;
    if (fileInfo.isDir())
        return failed(path, QStringLiteral("it is a folder, not a picture file")).message;
    if (!fileInfo.isFile())
        return failed(path, QStringLiteral("it is not a regular file")).message;
    return QString();
}

LoadResult load(const QString &path, const LoadOptions &options)
{
    const Kind kind = kindForExtension(path);
    if (kind == Kind::Unknown) {
        LoadResult r;
        r.status = LoadStatus::UnknownExtension;
        r.message = openProblem(path);
        return r;
    }
    const KindInfo &info = *infoFor(kind);

    if (const QString problem = openProblem(path); !problem.isEmpty()) {
        LoadResult r;
        r.status = LoadStatus::Failed;
        r.message = problem;
        return r;
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(path, QStringLiteral("the file cannot be read (%1)").arg(file.errorString()));
    if (file.size() == 0)
        return failed(path, QStringLiteral("the file is empty"));

    const Kind content = sniff(file.peek(16));
    if (content != kind) {
        QString reason = QStringLiteral("its content is not %1").arg(QLatin1String(info.aName));
        if (const KindInfo *actual = infoFor(content))
            reason += QStringLiteral(" but %1").arg(QLatin1String(actual->aName));
        return failed(path, reason);
    }

    QImageReader reader(&file, info.qtFormat);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    // Around the JPEG reader's whole work: a warning may come while it reads the header.
    std::optional<ImageReaderWarnings> readerWarnings;
    if (kind == Kind::Jpg)
        readerWarnings.emplace();

    const FileBytes bytes(file);
    if (kind == Kind::Bmp && !bmpHeaderKnown(bytes.data(), bytes.size()))
        return failed(path, QStringLiteral("%1 is damaged or of a kind not read here")
                                .arg(QLatin1String(info.theName)));
    if (kind == Kind::Ico) {
        // Qt's reader gives the directory's sizes, which stop at 256, and would only learn an
        // embedded PNG's real size by decoding it.
        const std::optional<IconImage> icon = chooseIconImage(bytes.data(), bytes.size());
        if (!icon)
            return failed(
                path,
                QStringLiteral("%1 is damaged or cut short").arg(QLatin1String(info.theName)));
        if (tooLarge(icon->size))
            return refusedSize(icon->size);
        if (!icon->whole || (icon->png && !pngChunksFit(bytes.data() + icon->offset, icon->length)))
            return failed(path, QStringLiteral("%1 is cut short").arg(QLatin1String(info.theName)));
        if (!reader.jumpToImage(icon->index))
            return failed(path, readerReason(info, reader));
    } else {
        const QSize size = reader.size();
        if (!size.isValid())
            return failed(path, readerReason(info, reader));
        if (tooLarge(size))
            return refusedSize(size);
    }

    JpegScan jpeg;
    if (kind == Kind::Jpg)
        jpeg = scanJpeg(bytes.data(), bytes.size());
    if (kind == Kind::Png && !pngChunksFit(bytes.data(), bytes.size()))
        return failed(
            path, QStringLiteral("%1 is damaged or cut short").arg(QLatin1String(info.theName)));
    bool runLength = false;
    if (kind == Kind::Bmp) {
        if (bmpCutShort(bytes.data(), bytes.size()))
            return failed(path, QStringLiteral("%1 is cut short").arg(QLatin1String(info.theName)));
        runLength = bmpRunLength(bytes.data(), bytes.size());
    }

    QImage image;
    if (runLength) {
        // Read into pixels of the first colour, which Qt's reader takes as they are: what the
        // data leaves unset is that colour, not whatever the memory held.
        image = QImage(reader.size(), QImage::Format_Indexed8);
        image.setColorCount(256);
        image.fill(0);
    }
    if (!reader.read(&image) || image.isNull())
        return failed(path, readerReason(info, reader));
    // The header may have promised another size than the pixels turned out to have.
    if (tooLarge(image.size()))
        return refusedSize(image.size());

    LoadResult r;
    r.status = LoadStatus::Ok;
    r.openedAs = QLatin1String(info.extension);
    switch (kind) {
    case Kind::Png: {
        const QRgb background =
            options.transparentOn ? Colors::toRgb(options.transparentColor) : qRgb(0, 0, 0);
        r.picture = overBackground(image, background);
        break;
    }
    case Kind::Jpg:
        r.picture = overBackground(image, qRgb(0, 0, 0));
        r.jpeg.quality = jpeg.quality;
        r.jpeg.grayscale = jpeg.components == 1;
        // The missing end is found by the scan too, for when Qt's warnings are switched off.
        if (readerWarnings->any() || !jpeg.complete)
            r.warning =
                QStringLiteral("The JPEG file is damaged; the part that could be read is used.");
        break;
    case Kind::Ico:
        r.picture = overBackground(image, qRgb(0, 0, 0));
        break;
    case Kind::Bmp:
        r.picture = bitmapAsRead(image);
        break;
    case Kind::Unknown:
        break;
    }
    return r;
}

namespace {

SaveResult saveFailed(const QString &path, const QString &reason)
{
    SaveResult r;
    r.message = QStringLiteral("Cannot save %1: %2.").arg(quoted(path), reason);
    return r;
}

// Why a file could not be created at path, in the user's terms where the cause is plain.
QString createReason(const QString &path, const QString &fallback)
{
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.exists())
        return QStringLiteral("the folder %1 does not exist").arg(quoted(folder.filePath()));
    if (!folder.isDir())
        return QStringLiteral("%1 is not a folder").arg(quoted(folder.filePath()));
    if (!folder.isWritable())
        return QStringLiteral("the folder %1 cannot be written to (%2)")
            .arg(quoted(folder.filePath()), fallback);
    return fallback;
}

} // namespace

namespace {

// Above this many pixels an opaque full-colour PNG is written by PngEncoder.
constexpr qint64 FastPngPixels = 256 * 256;

SaveResult writeBytes(const QString &path, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return saveFailed(path, QStringLiteral("the picture could not be encoded"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return saveFailed(path, createReason(path, file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return saveFailed(path, reason);
    }
    if (!file.commit())
        return saveFailed(path, file.errorString());
    SaveResult r;
    r.ok = true;
    return r;
}

} // namespace

SaveResult save(const QString &path, Format fmt, const QImage &picture, const SaveOptions &options)
{
    if (picture.isNull())
        return saveFailed(path, QStringLiteral("there is no picture to write"));
    if (QFileInfo(path).isDir())
        return saveFailed(path, QStringLiteral("it is a folder"));

    QImage out = picture;
    const char *qtFormat = "png";
    int quality = -1; // the encoder's default
    switch (fmt) {
    case Format::Png:
        if (options.transparentOn) {
            // Converts to full colour first, so a palette picture gets its alpha channel too.
            out = Transparency::setPngAlphaFromColor(
                picture,
                Transparency::keyFor(picture, options.transparentMode, options.transparentColor));
        } else if (picture.hasAlphaChannel()) {
            out = picture.convertToFormat(QImage::Format_RGB32);
        }
        // A photo-sized full-colour picture goes through the fast writer: several times
        // quicker for a few per cent more bytes. LED-sized and palette pictures keep Qt's.
        if (!options.transparentOn && qint64(out.width()) * out.height() > FastPngPixels &&
            out.depth() == 32)
            return writeBytes(path, PngEncoder::encodeRgb(out));
        break;
    case Format::Bmp:
        qtFormat = "bmp";
        if (picture.hasAlphaChannel())
            out = picture.convertToFormat(QImage::Format_RGB32);
        break;
    case Format::Jpg:
        qtFormat = "jpeg";
        if (options.jpeg.quality >= 1)
            quality = qMin(options.jpeg.quality, 100);
        break;
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return saveFailed(path, createReason(path, file.errorString()));
    QImageWriter writer(&file, qtFormat);
    writer.setQuality(quality);
    if (!writer.write(out)) {
        file.cancelWriting();
        return saveFailed(
            path,
            QStringLiteral("the picture could not be written (%1)").arg(writer.errorString()));
    }
    if (!file.commit())
        return saveFailed(path, file.errorString());
    SaveResult r;
    r.ok = true;
    return r;
}

std::optional<Format> formatForFilterIndex(int filterIndex)
{
    switch (filterIndex) {
    case 1:
        return Format::Png;
    case 2:
        return Format::Bmp;
    case 3:
        return Format::Jpg;
    default:
        return std::nullopt;
    }
}

namespace {

QLatin1String extensionOf(Format fmt)
{
    switch (fmt) {
    case Format::Png:
        return QLatin1String(".png");
    case Format::Bmp:
        return QLatin1String(".bmp");
    case Format::Jpg:
        break;
    }
    return QLatin1String(".jpg");
}

} // namespace

QString withExtensionForFilter(const QString &name, int filterIndex)
{
    const std::optional<Format> fmt = formatForFilterIndex(filterIndex);
    if (!fmt)
        return name;
    const QLatin1String ext = extensionOf(*fmt);
    // Ending with the extension (in any case) is the same as having it as the last extension.
    if (name.endsWith(ext, Qt::CaseInsensitive))
        return name;
    return name + ext;
}

std::optional<Format> formatForExtension(const QString &name)
{
    for (Format fmt : {Format::Png, Format::Bmp, Format::Jpg})
        if (name.endsWith(extensionOf(fmt), Qt::CaseInsensitive))
            return fmt;
    return std::nullopt;
}

} // namespace PictureFile
