#include "picture/PictureFile.h"

#include "picture/PictureFormatChecks.h"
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
