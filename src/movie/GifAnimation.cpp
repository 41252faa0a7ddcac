/*
 * Moves animations between GIF files and the Movie Maker. read opens a file and refuses it on its
 * header size or on a block scan that decodes no pixels. It then decodes each frame with
 * QImageReader into an opaque picture with a bounded delay. importRows saves those frames as
 * numbered PNG files and builds rows for them. encode writes frames through giflib, with GifWriter
 * keeping the first error so later steps stop. writeRows loads the enabled rows' pictures, encodes
 * them and saves the result through QSaveFile.
 */
#include "movie/GifAnimation.h"

#include "csource/ColorReduction.h"
#include "movie/MoviePlayer.h"
#include "picture/PictureFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QSaveFile>

#include <gif_lib.h>

#include <vector>

namespace GifAnimation {

namespace {

// Up to this many distinct colours, a frame keeps its exact colours. With one more, the whole
// frame goes through colour reduction.
constexpr int MaxExactColors = 256;

ReadResult refused(const QString &sentence)
{
    ReadResult result;
    result.error = sentence;
    return result;
}

// An empty string means the size is accepted. The absolute limits are tested first, then the Movie
// Maker's rule on adding pictures.
QString sizeRefusal(const QString &shown, int width, int height)
{
    if (width > MaxWidth || height > MaxHeight)
        return QStringLiteral("The GIF file \"%1\" is %2 x %3 pixels; at most %4 x %5 can be "
                              "opened.")
            .arg(shown)
            .arg(width)
            .arg(height)
            .arg(MaxWidth)
            .arg(MaxHeight);
    if (!MovieProject::acceptsPictureSize(width, height))
        return QStringLiteral("The GIF file \"%1\" is %2 x %3 pixels; the Movie Maker takes no "
                              "picture wider than %4 that is also higher than %5.")
            .arg(shown)
            .arg(width)
            .arg(height)
            .arg(MovieProject::MaxAddWidth)
            .arg(MovieProject::MaxAddHeight);
    return QString();
}

// What the block structure of a GIF shows without decoding any pixels.
struct BlockScan {
    int frames = 0;
    // The largest width and height any frame declares.
    QSize largestFrame;
    // Empty when the blocks are whole; else a clause saying where the file is damaged.
    QString damage;
};

// Walks the blocks after the header: extensions and frames, each a chain of sub-blocks, up to the
// trailer. A file that stops after a whole frame without its trailer is taken as it is; one that
// stops inside a block is damaged.
BlockScan scanBlocks(const QByteArray &bytes)
{
    BlockScan scan;
    const qsizetype size = bytes.size();
    const auto at = [&bytes](qsizetype i) { return quint8(bytes[i]); };
    const auto colourTableBytes = [](quint8 flags) {
        // Bit 7 of the flags marks a colour table of 2^(n+1) entries of 3 bytes, n being the low
        // three bits. Flags 0x87 give 3 << 8 = 768 bytes; flags without bit 7 give none.
        return (flags & 0x80) ? qsizetype(3) << ((flags & 7) + 1) : qsizetype(0);
    };
    // Names frame frames + 1, the one being read. The byte position is clamped because a sub-block
    // length may have carried it past the end.
    const auto endsEarly = [&scan, size](qsizetype pos) {
        scan.damage = QStringLiteral("it ends inside frame %1 (byte %2)")
                          .arg(scan.frames + 1)
                          .arg(qMin(pos, size));
        return scan;
    };
    // The header is the 6-byte signature plus the 7-byte screen descriptor, whose byte 10 holds
    // the global table's flags.
    if (size < 13) {
        scan.damage = QStringLiteral("it ends inside its header");
        return scan;
    }
    qsizetype pos = 13 + colourTableBytes(at(10));
    const auto skipSubBlocks = [&]() {
        // Each sub-block is a length byte and that many bytes. A zero length ends the chain and
        // returns true; running out of bytes first returns false.
        while (pos < size) {
            const int length = at(pos++);
            if (length == 0)
                return true;
            pos += length;
        }
        return false;
    };
    while (pos < size) {
        const quint8 introducer = at(pos++);
        if (introducer == 0x3B)
            return scan;
        if (introducer == 0x21) {
            ++pos; // the extension's label
            if (!skipSubBlocks())
                return endsEarly(pos);
        } else if (introducer == 0x2C) {
            // The descriptor's 9 bytes (left, top, width, height, flags) and the LZW code size
            // byte must all be there.
            if (pos + 10 > size)
                return endsEarly(size);
            const QSize declared(at(pos + 4) | at(pos + 5) << 8, at(pos + 6) | at(pos + 7) << 8);
            scan.largestFrame = scan.largestFrame.expandedTo(declared);
            pos += 9 + colourTableBytes(at(pos + 8)) + 1; // descriptor, table, LZW code size
            if (!skipSubBlocks())
                return endsEarly(pos);
            ++scan.frames;
        } else {
            scan.damage = QStringLiteral("byte %1 starts no block").arg(pos - 1);
            return scan;
        }
    }
    if (pos > size)
        return endsEarly(size);
    return scan;
}

// The picture opaque, as the display shows it: pixels a GIF left transparent are black.
QImage opaque(const QImage &frame)
{
    // Through ARGB32 every source format is read the same way. Fully transparent pixels become
    // black; all others keep their colour with alpha forced to 255.
    QImage picture = frame.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qAlpha(line[x]) == 0 ? qRgb(0, 0, 0) : (line[x] | 0xFF000000u);
    }
    return picture.convertToFormat(QImage::Format_RGB32);
}

int keptDelay(int delayMs)
{
    // A delay of 0 or less uses DefaultDelayMs; others are clamped between MinPauseMs and
    // MaxPauseMs.
    if (delayMs <= 0)
        return DefaultDelayMs;
    return qBound(MovieProject::MinPauseMs, delayMs, MovieProject::MaxPauseMs);
}

// One frame as a colour table and one index per pixel.
struct IndexedFrame {
    std::vector<GifColorType> colors; // a power of two entries, at least 2
    std::vector<GifPixelType> pixels; // row-major
};

IndexedFrame indexed(const QImage &picture)
{
    // Alpha is ignored, as the display and the colour reduction ignore it.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    IndexedFrame out;
    out.pixels.resize(size_t(rgb.width()) * size_t(rgb.height()));
    // Maps each colour to its index, and lists the colours in order of first appearance: red
    // pixels then blue put red at 0 and blue at 1.
    QHash<QRgb, int> entries;
    QList<QRgb> table;
    bool exact = true;
    // The row loop also stops once the 257th distinct colour is met, leaving the exact table
    // unfinished.
    for (int y = 0; y < rgb.height() && exact; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb colour = line[x] & 0xFFFFFFu;
            auto found = entries.constFind(colour);
            if (found == entries.constEnd()) {
                if (table.size() == MaxExactColors) {
                    exact = false;
                    break;
                }
                found = entries.insert(colour, int(table.size()));
                table.append(colour);
            }
            out.pixels[size_t(y) * size_t(rgb.width()) + size_t(x)] = GifPixelType(*found);
        }
    }
    if (!exact) {
        // Every pixel index and the table are replaced by the reduced image's one-byte indices and
        // colour table.
        const QImage reduced = ColorReduction::reducedIndexed(rgb, ColorReduction::Palette256);
        table = reduced.colorTable();
        for (int y = 0; y < reduced.height(); ++y) {
            const uchar *line = reduced.constScanLine(y);
            for (int x = 0; x < reduced.width(); ++x)
                out.pixels[size_t(y) * size_t(reduced.width()) + size_t(x)] = line[x];
        }
    }
    // GIF colour maps hold a power of two entries, at least 2. 1 colour gives 2, 5 give 8, and 256
    // stay 256; the extra entries are black.
    size_t entriesNeeded = 2;
    while (entriesNeeded < size_t(table.size()))
        entriesNeeded *= 2;
    out.colors.assign(entriesNeeded, GifColorType{0, 0, 0});
    for (int i = 0; i < table.size(); ++i)
        out.colors[size_t(i)] =
            GifColorType{GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])),
                         GifByteType(qBlue(table[i]))};
    return out;
}

// This is giflib's output callback. UserData is the QByteArray passed to EGifOpen, and every byte
// is reported as written.
int appendBytes(GifFileType *gif, const GifByteType *bytes, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(bytes), length);
    return length;
}

// Runs the giflib calls of one file and keeps the first failure.
class GifWriter
{
public:
    // When EGifOpen fails, m_gif stays null and the error is recorded, so encode tests ok() before
    // any further call.
    explicit GifWriter(QByteArray *out)
    {
        int error = 0;
        m_gif = EGifOpen(out, appendBytes, &error);
        if (!m_gif)
            fail(error);
    }
    ~GifWriter()
    {
        // Closes a file that close() was not reached for, such as after a failure, and ignores the
        // result.
        if (m_gif)
            EGifCloseFile(m_gif, nullptr);
    }
    GifWriter(const GifWriter &) = delete;
    GifWriter &operator=(const GifWriter &) = delete;

    GifFileType *gif() const { return m_gif; }
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // Checks the status of a giflib call.
    bool check(int status)
    {
        if (status != GIF_OK && ok())
            fail(m_gif ? m_gif->Error : 0);
        return ok();
    }

    // EGifCloseFile ends the GIF in the buffer and frees the handle. m_gif is cleared so the
    // destructor does not close it again.
    bool close()
    {
        int error = 0;
        const int status = EGifCloseFile(m_gif, &error);
        m_gif = nullptr;
        if (status != GIF_OK && ok())
            fail(error);
        return ok();
    }

private:
    void fail(int code)
    {
        const char *reason = GifErrorString(code);
        m_error = QStringLiteral("The GIF could not be written: %1.")
                      .arg(reason ? QString::fromLatin1(reason)
                                  : QStringLiteral("giflib error %1").arg(code));
    }

    GifFileType *m_gif = nullptr;
    QString m_error;
};

void putLoopExtension(GifWriter &writer)
{
    // The NETSCAPE2.0 application extension is the block GIF viewers read as the loop setting.
    static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A',
                                              'P', 'E', '2', '.', '0'};
    // Sub-block 1 with a repeat count of 0: forever.
    static const GifByteType repeatForever[] = {1, 0, 0};
    writer.check(EGifPutExtensionLeader(writer.gif(), APPLICATION_EXT_FUNC_CODE)) &&
        writer.check(EGifPutExtensionBlock(writer.gif(), sizeof application, application)) &&
        writer.check(EGifPutExtensionBlock(writer.gif(), sizeof repeatForever, repeatForever)) &&
        writer.check(EGifPutExtensionTrailer(writer.gif()));
}

void putFrame(GifWriter &writer, const Frame &frame, QSize screen)
{
    // Each frame is placed at 0, 0 with its own colour table. The screen is the largest picture of
    // all frames.
    const QImage &picture = frame.picture;
    IndexedFrame indexes = indexed(picture);
    GraphicsControlBlock control{};
    // A frame smaller than the screen leaves no trace of itself under the next one.
    control.DisposalMode = picture.size() == screen ? DISPOSE_DO_NOT : DISPOSE_BACKGROUND;
    control.UserInputFlag = false;
    // Pauses become hundredths of a second after MoviePlayer's bounds: a kept pause of 125 ms
    // gives (125 + 5) / 10 = 13.
    control.DelayTime = delayHundredths(MoviePlayer::keptPause(frame.delayMs));
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t extensionLength = EGifGCBToExtension(&control, extension);
    if (!writer.check(EGifPutExtension(writer.gif(), GRAPHICS_EXT_FUNC_CODE, int(extensionLength),
                                       extension)))
        return;
    ColorMapObject *map = GifMakeMapObject(int(indexes.colors.size()), indexes.colors.data());
    if (!map) {
        writer.check(E_GIF_ERR_NOT_ENOUGH_MEM);
        return;
    }
    const bool described = writer.check(
        EGifPutImageDesc(writer.gif(), 0, 0, picture.width(), picture.height(), false, map));
    GifFreeMapObject(map);
    // Rows go out one at a time from the row-major indices; the first failing row ends the frame.
    for (int y = 0; described && y < picture.height(); ++y) {
        if (!writer.check(EGifPutLine(writer.gif(),
                                      indexes.pixels.data() + size_t(y) * size_t(picture.width()),
                                      picture.width())))
            return;
    }
}

} // namespace

ReadResult read(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(
            QStringLiteral("Cannot open the GIF file \"%1\": %2.").arg(shown, file.errorString()));
    // The screen size stands in the header: a GIF too large is refused before any decoding.
    const QByteArray header = file.peek(13);
    // peek leaves the bytes unread, so readAll below still gets the whole file. The signature is
    // tested before the length, so a short file that is no GIF is reported as such rather than as
    // damaged.
    if (!header.startsWith("GIF87a") && !header.startsWith("GIF89a"))
        return refused(QStringLiteral("\"%1\" is not a GIF file.").arg(shown));
    if (header.size() < 13)
        return refused(QStringLiteral("The GIF file \"%1\" is damaged: it ends inside its header.")
                           .arg(shown));
    // Screen width and height are 16-bit little-endian at bytes 6..9.
    const int screenWidth = quint8(header[6]) | quint8(header[7]) << 8;
    const int screenHeight = quint8(header[8]) | quint8(header[9]) << 8;
    const QString tooLarge = sizeRefusal(shown, screenWidth, screenHeight);
    if (!tooLarge.isEmpty())
        return refused(tooLarge);

    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return refused(
            QStringLiteral("Cannot read the GIF file \"%1\": %2.").arg(shown, file.errorString()));
    // The scan finds damage and counts frames before any decoding, so the reader is never asked
    // for more frames than the blocks hold.
    const BlockScan scan = scanBlocks(bytes);
    if (!scan.damage.isEmpty())
        return refused(
            QStringLiteral("The GIF file \"%1\" is damaged: %2.").arg(shown, scan.damage));
    if (scan.frames == 0)
        return refused(QStringLiteral("The GIF file \"%1\" holds no frames.").arg(shown));
    // The reader would make its canvas as large as a frame on a screen of no size.
    if (scan.largestFrame.width() > MaxWidth || scan.largestFrame.height() > MaxHeight)
        return refused(sizeRefusal(shown, scan.largestFrame.width(), scan.largestFrame.height()));
    if (scan.frames > MaxFrames)
        return refused(QStringLiteral("The GIF file \"%1\" holds %2 frames; the Movie Maker "
                                      "imports at most %3.")
                           .arg(shown)
                           .arg(scan.frames)
                           .arg(MaxFrames));

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    reader.setDecideFormatFromContent(false);
    const int count = scan.frames;
    ReadResult result;
    // Exactly the scanned number of frames is read. Any one failing refuses the whole file, so no
    // partial result is returned.
    for (int i = 0; i < count; ++i) {
        QImage frame;
        if (!reader.read(&frame) || frame.isNull())
            return refused(QStringLiteral("The GIF file \"%1\" is damaged: frame %2 of %3 cannot "
                                          "be read.")
                               .arg(shown)
                               .arg(i + 1)
                               .arg(count));
        // Frames reaching beyond the screen make the reader's canvas larger.
        const QString frameTooLarge = sizeRefusal(shown, frame.width(), frame.height());
        if (!frameTooLarge.isEmpty())
            return refused(frameTooLarge);
        // nextImageDelay, read after the frame, is the wait before the next one, bounded through
        // keptDelay.
        result.frames.append(Frame{opaque(frame), keptDelay(reader.nextImageDelay())});
    }
    return result;
}

int delayHundredths(int pauseMs)
{
    // Rounds to the nearest hundredth: 125 ms gives 13, 4 ms gives 0, and a negative pause counts
    // as 0.
    return (qMax(0, pauseMs) + 5) / 10;
}

QByteArray encode(const QList<Frame> &frames, bool loop, QString *error)
{
    // Starting at 1 x 1 keeps the screen at least one pixel each way even when every picture is
    // empty.
    QSize screen(1, 1);
    for (const Frame &frame : frames)
        screen = screen.expandedTo(frame.picture.size());
    // GIF sizes are 16-bit fields, so a side beyond 65535 cannot be written.
    if (frames.isEmpty() || screen.width() > 0xFFFF || screen.height() > 0xFFFF) {
        *error = frames.isEmpty() ? QStringLiteral("There are no frames to write.")
                                  : QStringLiteral("The pictures are too large for a GIF.");
        return QByteArray();
    }
    QByteArray bytes;
    {
        GifWriter writer(&bytes);
        if (writer.ok()) {
            EGifSetGifVersion(writer.gif(), true);
            // Uses an 8-bit colour resolution, background index 0 and no global colour map, since
            // each frame brings its own.
            writer.check(
                EGifPutScreenDesc(writer.gif(), screen.width(), screen.height(), 8, 0, nullptr));
        }
        if (writer.ok() && loop)
            putLoopExtension(writer);
        for (const Frame &frame : frames) {
            if (!writer.ok())
                break;
            putFrame(writer, frame, screen);
        }
        // close runs only after a clean write. A failure anywhere, closing included, discards all
        // bytes and returns the message.
        if (writer.ok())
            writer.close();
        if (!writer.ok()) {
            *error = writer.error();
            return QByteArray();
        }
    }
    return bytes;
}

QString writeRows(const QString &path, const QList<MovieRow> &rows, bool loop)
{
    // Rows that are not enabled are skipped, but a failing row is named by its place among all
    // rows: the third row is row 3 even when the second was skipped.
    QList<Frame> frames;
    for (int i = 0; i < rows.size(); ++i) {
        const MovieRow &row = rows[i];
        if (!row.enabled)
            continue;
        const PictureFile::LoadResult loaded = PictureFile::load(row.picturePath);
        if (!loaded.ok())
            return QStringLiteral("The picture of row %1 (\"%2\") cannot be read: %3")
                .arg(i + 1)
                .arg(row.fileName, loaded.message);
        frames.append(Frame{loaded.picture, row.pauseMs});
    }
    if (frames.isEmpty())
        return QStringLiteral("There aren't any pictures enabled on Timeline");
    QString error;
    const QByteArray bytes = encode(frames, loop, &error);
    if (bytes.isEmpty())
        return error;
    // QSaveFile replaces the target only on commit, so a short write or any other failure leaves
    // an existing file untouched.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return QStringLiteral("Cannot write the GIF file \"%1\": %2.")
            .arg(QDir::toNativeSeparators(path), out.errorString());
    return QString();
}

QString freeFrameFileName(const QString &folder, const QString &name, int number)
{
    // The name is the base, an underscore and the number padded to three digits. walk and 7 give
    // walk_007.png, then walk_007_2.png, walk_007_3.png and so on while a name is taken.
    const QString base = QStringLiteral("%1_%2").arg(name).arg(number, 3, 10, QLatin1Char('0'));
    const QDir dir(folder);
    QString candidate = base + QStringLiteral(".png");
    // isSymLink also catches a link whose target is missing, which exists() reports as absent.
    for (int n = 2; QFileInfo::exists(dir.filePath(candidate)) ||
                    QFileInfo(dir.filePath(candidate)).isSymLink();
         ++n)
        candidate = QStringLiteral("%1_%2.png").arg(base).arg(n);
    return candidate;
}

// Reads the GIF, saves each frame as a PNG in folder and returns one enabled row per frame.
// displayFrame makes each row's frame bytes from its picture.
ImportResult importRows(const QString &gifPath, const QString &folder,
                        const std::function<QByteArray(const QImage &)> &displayFrame)
{
    ImportResult result;
    const ReadResult gif = read(gifPath);
    if (!gif.ok()) {
        result.error = gif.error;
        return result;
    }
    QString name = MovieProject::plainFileName(QFileInfo(gifPath).completeBaseName());
    if (name.isEmpty())
        name = QStringLiteral("frame");
    if (!QDir().mkpath(folder)) {
        result.error = QStringLiteral("Cannot create the folder \"%1\" for the frames.")
                           .arg(QDir::toNativeSeparators(folder));
        return result;
    }
    const QDir dir(folder);
    QStringList written;
    for (int i = 0; i < gif.frames.size(); ++i) {
        const Frame &frame = gif.frames[i];
        MovieRow row;
        // Names are chosen as each frame is saved, so files written earlier in this import count
        // as taken.
        row.fileName = freeFrameFileName(folder, name, i + 1);
        row.picturePath = dir.filePath(row.fileName);
        const PictureFile::SaveResult saved =
            PictureFile::save(row.picturePath, PictureFile::Format::Png, frame.picture);
        if (!saved.ok) {
            // Nothing half done stays behind.
            for (const QString &path : written)
                QFile::remove(path);
            result.error = saved.message;
            return result;
        }
        written << row.picturePath;
        row.enabled = true;
        row.resolution =
            QStringLiteral("%1x%2").arg(frame.picture.width()).arg(frame.picture.height());
        row.pauseMs = frame.delayMs;
        row.frame = displayFrame(frame.picture);
        result.rows.append(row);
    }
    return result;
}

} // namespace GifAnimation
