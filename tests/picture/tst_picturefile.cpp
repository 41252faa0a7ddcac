// Protects reading pictures into the editor (readers, size limit checked on the headers, alpha,
// refusals of bad files, damaged JPEGs opened with a warning) and writing them back (formats, PNG
// alpha keying, JPEG quality, files left whole on failure).
#include "TestPictures.h"
#include "picture/PictureFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

using PictureFile::Format;
using PictureFile::LoadStatus;
using Transparency::Mode;

// Registering these enums as metatypes lets QTest data columns hold Format and Mode values and
// lets QFETCH read them back; addColumn<Format> needs this.
Q_DECLARE_METATYPE(PictureFile::Format)
Q_DECLARE_METATYPE(Transparency::Mode)

namespace {

// Smooth gradients with a little noise, so every codec has real work and no two rows are equal.
QImage photoLike(int w, int h, quint32 seed = 7)
{
    // The fixed seed gives the same noise for the same arguments, so a test can rebuild the
    // written picture by calling again with the same size.
    QRandomGenerator rng(seed);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        // Each RGB32 row is an array of QRgb, so pixels are written through the row pointer
        // instead of one setPixel call each.
        QRgb *px = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // bounded(9) yields 0..8, so n runs from -4 to 4.
            const int n = int(rng.bounded(9)) - 4;
            // Red ramps across x, green down y and blue along the diagonal, each clamped to
            // 0..255. qMax(1, ...) keeps a width or height of 1 from dividing by zero. For w = 37
            // and x = 36, red is 255 + n, clamped to 255. Blue subtracts n, so its noise runs
            // against the other two channels.
            px[x] = qRgb(qBound(0, x * 255 / qMax(1, w - 1) + n, 255),
                         qBound(0, y * 255 / qMax(1, h - 1) + n, 255),
                         qBound(0, (x + y) * 255 / qMax(1, w + h - 2) - n, 255));
        }
    }
    return image;
}

// Encodes with Qt's own writer into memory. A quality of -1 leaves the writer's default. qFatal
// stops the whole run, since every caller's test would be meaningless without the bytes.
QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        qFatal("cannot encode a test picture as %s", format);
    return bytes;
}

// Succeeds only if the file opens and every byte is written; a short write counts as failure.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An unopenable file gives an empty array, so comparisons with expected contents fail rather than
// crash.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ORing both sides with 0xFF000000 forces alpha opaque, so an RGB32, ARGB or indexed picture
// compares by colour alone. A size mismatch fails before any pixel is read.
bool samePixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) | 0xFF000000u) != (b.pixel(x, y) | 0xFF000000u))
                return false;
    return true;
}

// Gives the mean absolute difference per colour channel over a's area, from 0 to 255, ignoring
// alpha. Example: every pixel off by 3 in one channel only gives 3 / 3 = 1.0.
double meanChannelError(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

// Red, green and blue must each lie within tolerance, which absorbs rounding when alpha 128 is
// blended over a background; alpha is not compared.
bool near(QRgb a, QRgb b, int tolerance = 1)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Little-endian: the low byte first, so v = 40 gives 0x28 then 0x00.
void append16(QByteArray &b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
// Little-endian 32 bits as two 16-bit halves, low half first.
void append32(QByteArray &b, quint32 v)
{
    append16(b, int(v & 0xFFFF));
    append16(b, int(v >> 16));
}

// An icon image stored as a bitmap: header with doubled height, 24-bit rows bottom-up, then an
// all-opaque AND mask.
QByteArray iconBitmap(int w, int h, QRgb colour)
{
    QByteArray b;
    // The 40-byte info header: its size, width, height, planes and bit count, then six zero fields
    // make 4+4+4+2+2+24 = 40 bytes.
    append32(b, 40);
    append32(b, quint32(w));
    // For h = 48 this writes 96.
    append32(b, quint32(h * 2));
    // One plane and 24 bits per pixel.
    append16(b, 1);
    append16(b, 24);
    for (int i = 0; i < 6; ++i)
        append32(b, 0);
    // Rows are padded to a multiple of 4 bytes. For w = 48 it is 144 bytes with no padding; for w
    // = 5, (120 + 31) / 32 * 4 = 16, that is 15 data bytes and 1 pad byte.
    const int stride = ((w * 24 + 31) / 32) * 4;
    for (int y = 0; y < h; ++y) {
        QByteArray row;
        for (int x = 0; x < w; ++x) {
            // Bitmap pixels are stored blue, green, red.
            row.append(char(qBlue(colour)));
            row.append(char(qGreen(colour)));
            row.append(char(qRed(colour)));
        }
        row.append(QByteArray(stride - row.size(), '\0'));
        b += row;
    }
    // The mask has one bit per pixel, with each row padded to 4 bytes. For w = 48 that is 8 bytes
    // per row, or 384 bytes for 48 rows. Zero bits leave every pixel shown.
    b += QByteArray(((w + 31) / 32) * 4 * h, '\0');
    return b;
}

// A PNG-coded icon image keeps its alpha, unlike the 24-bit bitmap images.
QByteArray iconPng(int w, int h, QRgb argb)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(argb);
    return encoded(image, "png");
}

// An icon file holding the given images in this order.
QByteArray iconFile(const QList<QPair<QSize, QByteArray>> &images)
{
    QByteArray f;
    // The reserved word is 0, the type is 1, then the count of images.
    append16(f, 0);
    append16(f, 1);
    append16(f, int(images.size()));
    // The first image starts after the 6-byte header and one 16-byte directory entry per image, so
    // two images give 38. Each further offset adds the previous image's byte count.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (const auto &[size, data] : images) {
        // One byte cannot hold 256, so 256 is written as 0; the big.ico case depends on this.
        f.append(char(size.width() % 256));
        f.append(char(size.height() % 256));
        f.append('\0'); // colours in a palette
        f.append('\0');
        // One plane.
        append16(f, 1);
        append16(f, 0); // bit count left to the image's own header, as many icons do
        // The image's byte count comes first, then its offset in the file.
        append32(f, quint32(data.size()));
        append32(f, offset);
        offset += quint32(data.size());
    }
    // The images are appended in directory order, which matches the offsets counted above.
    for (const auto &image : images)
        f += image.second;
    return f;
}

using TestPictures::pngChunk;

// A zlib stream of count zero bytes, small however large count is: one literal zero, then
// copies of 258 bytes from one byte back, in one block of deflate's fixed codes.
QByteArray zlibZeros(qint64 count)
{
    QByteArray out("\x78\x01", 2); // deflate, 32 KiB window, fastest
    // Bits wait here until a whole byte can be appended.
    quint32 pending = 0;
    int pendingBits = 0;
    // Places value's low bits above those already pending, then moves out every full byte.
    auto put = [&](quint32 value, int bits) { // header fields: least significant bit first
        pending |= value << pendingBits;
        pendingBits += bits;
        while (pendingBits >= 8) {
            out.append(char(pending & 0xFF));
            pending >>= 8;
            pendingBits -= 8;
        }
    };
    // Deflate's Huffman codes are read from their top bit down, so each bit goes through put
    // singly.
    auto putCode = [&](quint32 code, int bits) { // codes: most significant bit first
        for (int i = bits - 1; i >= 0; --i)
            put((code >> i) & 1u, 1);
    };
    put(1, 1);        // the last block
    put(1, 2);        // fixed codes
    putCode(0x30, 8); // literal 0
    // count - 1 zeros remain after the literal. For count = 1000, 999 remain: three copies make
    // 774, and 225 single literals follow.
    qint64 left = count - 1;
    for (; left >= 258; left -= 258) {
        // Neither length 258 nor distance 1 takes extra bits, so each copy costs 13 bits.
        putCode(0xC5, 8); // length 258
        putCode(0, 5);    // distance 1
    }
    // Fewer than 258 zeros remain, so each is written as its own literal.
    for (; left > 0; --left)
        putCode(0x30, 8);
    putCode(0, 7); // end of block
    // Any partial byte goes out with zero bits above it.
    if (pendingBits > 0)
        out.append(char(pending & 0xFF));
    // For zeros, b is count mod 65521 and goes in the high half ahead of a, written big-endian.
    QByteArray adler(4, '\0'); // over zeros: a stays 1, b adds 1 per byte
    qToBigEndian(quint32(((count % 65521) << 16) | 1u), adler.data());
    return out + adler;
}

// A black 8-bit RGBA PNG of w x h made without ever holding its pixels; pixelData false leaves
// out everything after the header, as in a file cut short.
QByteArray blackPng(int w, int h, bool pixelData = true)
{
    // Width and height are big-endian. Bytes 10 to 12 (compression, filter and interlace) stay
    // zero.
    QByteArray header(13, '\0');
    qToBigEndian(quint32(w), header.data());
    qToBigEndian(quint32(h), header.data() + 4);
    header[8] = 8; // bits per channel
    header[9] = 6; // RGBA
    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header);
    // Each row is one filter byte plus 4 bytes per pixel, all zero. For 5650 x 5650 that is 5650 *
    // 22601 = 127,695,650 bytes, which is why qint64 is used.
    if (pixelData)
        png += pngChunk("IDAT", zlibZeros(qint64(h) * (1 + 4 * qint64(w)))) +
               pngChunk("IEND", QByteArray());
    return png;
}

// A bitmap icon image's header alone: w x h (the stored height counts the mask too), no pixels.
QByteArray iconBitmapHeader(int w, int h)
{
    // This is the same header iconBitmap writes, with no rows or mask after it, so the size is all
    // that can be learned.
    QByteArray b;
    append32(b, 40);
    append32(b, quint32(w));
    append32(b, quint32(h * 2));
    append16(b, 1);
    append16(b, 24);
    for (int i = 0; i < 6; ++i)
        append32(b, 0);
    return b;
}

// The most memory this process has held so far, in KiB.
long peakMemoryKiB()
{
    // ru_maxrss is a high-water mark that only grows, so callers measure how much it grows across
    // a call.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

// QTest runs each private slot as a test. A slot ending in _data fills the rows for the slot of
// the same name.
class TestPictureFile : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function, giving it a fresh temporary folder.
    void init();

    void roundTrip_data();
    void roundTrip();
    void jpegRoundTripIsClose();
    void jpegQualityIsRecordedAndCarriedOver_data();
    void jpegQualityIsRecordedAndCarriedOver();
    void jpegWithoutKnownQualityUsesEncoderDefault();
    void grayscaleJpegIsRecorded();
    void paletteBitmapStaysIndexed_data();
    void paletteBitmapStaysIndexed();
    void pngAlphaOverBlackOrTransparentColour_data();
    void pngAlphaOverBlackOrTransparentColour();
    void iconTakesLargestThenDeepestImage();
    void iconTooLargeRefusedBeforeDecoding_data();
    void iconTooLargeRefusedBeforeDecoding();
    void iconWithImagesOutsideTheFileFails_data();
    void iconWithImagesOutsideTheFileFails();
    void sizeGuard_data();
    void sizeGuard();
    void hugeHeaderRefusedWithoutDecoding_data();
    void hugeHeaderRefusedWithoutDecoding();
    void upperCaseExtensionUsesItsReader();
    void unknownExtensionReadsNothing_data();
    void unknownExtensionReadsNothing();
    void damagedJpegOpensWithWarning_data();
    void damagedJpegOpensWithWarning();
    void badInputFails_data();
    void runLengthBitmapUnsetPixelsTakeTheFirstColour();
    void coloursBeyondThePaletteAreBlack();
    void badInputFails();
    void unreadableFileFails();

    void savePngKeysAlpha_data();
    void savePngKeysAlpha();
    void savePngWithoutTransparencyHasNoAlpha_data();
    void savePngWithoutTransparencyHasNoAlpha();
    void saveIntoUnwritablePlaceKeepsExistingFile();
    void saveFailureOverExistingFileKeepsIt();
    void extensionForFilter_data();
    void extensionForFilter();
    void formatForExtension_data();
    void formatForExtension();

private:
    // Every file a test makes or reads lies in the current temporary folder.
    QString path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPictureFile::init()
{
    // Replacing the pointer destroys the previous QTemporaryDir, which removes that folder and
    // everything in it.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestPictureFile::roundTrip_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<QString>("name");
    // openedAs is the format name the loader reports, compared case-sensitively.
    QTest::addColumn<QString>("openedAs");
    QTest::newRow("png") << Format::Png << "pic.png"
                         << "png";
    QTest::newRow("bmp") << Format::Bmp << "pic.bmp"
                         << "bmp";
}

void TestPictureFile::roundTrip()
{
    QFETCH(Format, format);
    QFETCH(QString, name);
    QFETCH(QString, openedAs);
    // An odd size makes bitmap rows need padding: 37 * 3 = 111 bytes, padded to 112.
    const QImage picture = photoLike(37, 23);
    const PictureFile::SaveResult saved = PictureFile::save(path(name), format, picture);
    QVERIFY2(saved.ok, qPrintable(saved.message));

    const PictureFile::LoadResult loaded = PictureFile::load(path(name));
    QVERIFY2(loaded.ok(), qPrintable(loaded.message));
    QCOMPARE(loaded.openedAs, openedAs);
    // The loader is expected to hand back RGB32 whatever the file held.
    QCOMPARE(loaded.picture.format(), QImage::Format_RGB32);
    // PNG and BMP are lossless, so every colour must come back exactly.
    QVERIFY(samePixels(loaded.picture, picture));
}

void TestPictureFile::jpegRoundTripIsClose()
{
    const QImage picture = photoLike(64, 48);
    const PictureFile::SaveResult saved = PictureFile::save(path("pic.jpg"), Format::Jpg, picture);
    QVERIFY2(saved.ok, qPrintable(saved.message));
    const PictureFile::LoadResult loaded = PictureFile::load(path("pic.jpg"));
    QVERIFY2(loaded.ok(), qPrintable(loaded.message));
    QCOMPARE(loaded.openedAs, QStringLiteral("jpg"));
    QCOMPARE(loaded.picture.format(), QImage::Format_RGB32);
    QCOMPARE(loaded.picture.size(), picture.size());
    // JPEG is lossy. An average error below 4 of 255 per channel is accepted.
    QVERIFY(meanChannelError(loaded.picture, picture) < 4.0);
    // A clean file must raise no warning; damagedJpegOpensWithWarning checks the opposite case.
    QVERIFY2(loaded.warning.isEmpty(), qPrintable(loaded.warning));
}

void TestPictureFile::jpegQualityIsRecordedAndCarriedOver_data()
{
    QTest::addColumn<int>("quality");
    QTest::newRow("20") << 20;
    QTest::newRow("50") << 50;
    QTest::newRow("75") << 75;
    QTest::newRow("90") << 90;
    QTest::newRow("100") << 100;
}

void TestPictureFile::jpegQualityIsRecordedAndCarriedOver()
{
    QFETCH(int, quality);
    // Qt's writer makes the input, not PictureFile, so the loader must find the quality from the
    // file's own data.
    QVERIFY(writeBytes(path("in.jpg"), encoded(photoLike(40, 30), "jpeg", quality)));
    const PictureFile::LoadResult loaded = PictureFile::load(path("in.jpg"));
    QVERIFY2(loaded.ok(), qPrintable(loaded.message));
    QCOMPARE(loaded.jpeg.quality, quality);
    QVERIFY(!loaded.jpeg.grayscale);

    PictureFile::SaveOptions options;
    // The recorded settings are passed to save. The second load finding the same quality shows
    // that save used options.jpeg.quality.
    options.jpeg = loaded.jpeg;
    QVERIFY(PictureFile::save(path("out.jpg"), Format::Jpg, loaded.picture, options).ok);
    QCOMPARE(PictureFile::load(path("out.jpg")).jpeg.quality, quality);
}

void TestPictureFile::jpegWithoutKnownQualityUsesEncoderDefault()
{
    PictureFile::SaveOptions options;
    options.jpeg.quality = PictureFile::JpegSettings::QualityUnknown;
    QVERIFY(PictureFile::save(path("a.jpg"), Format::Jpg, photoLike(40, 30), options).ok);
    // With no known quality, the file is expected to read back as quality 75.
    QCOMPARE(PictureFile::load(path("a.jpg")).jpeg.quality, 75);
}

void TestPictureFile::grayscaleJpegIsRecorded()
{
    const QImage gray = photoLike(20, 10).convertToFormat(QImage::Format_Grayscale8);
    QVERIFY(writeBytes(path("g.jpg"), encoded(gray, "jpeg", 90)));
    const PictureFile::LoadResult loaded = PictureFile::load(path("g.jpg"));
    QVERIFY2(loaded.ok(), qPrintable(loaded.message));
    QVERIFY(loaded.jpeg.grayscale);
    // Even a gray file loads as RGB32; grayness is recorded only in the JPEG settings.
    QCOMPARE(loaded.picture.format(), QImage::Format_RGB32);
}

void TestPictureFile::paletteBitmapStaysIndexed_data()
{
    QTest::addColumn<int>("colours");
    QTest::addColumn<int>("bitsPerPixel"); // as Qt's writer chooses for that many colours
    QTest::newRow("8-bit") << 200 << 8;
    QTest::newRow("4-bit") << 5 << 4;
    QTest::newRow("1-bit") << 2 << 1;
}

void TestPictureFile::paletteBitmapStaysIndexed()
{
    QFETCH(int, colours);
    QFETCH(int, bitsPerPixel);
    QList<QRgb> table;
    for (int i = 0; i < colours; ++i)
        table << qRgb((i * 37) % 256, (i * 91) % 256, 255 - i);
    QImage indexed(23, 7, QImage::Format_Indexed8);
    indexed.setColorTable(table);
    for (int y = 0; y < indexed.height(); ++y)
        for (int x = 0; x < indexed.width(); ++x)
            indexed.setPixel(x, y, uint((x + 5 * y) % colours));
    // Only the 1-bit row becomes Format_Mono, converted with the same table so the colours are
    // kept.
    const QImage written =
        bitsPerPixel == 1 ? indexed.convertToFormat(QImage::Format_Mono, table) : indexed;
    QVERIFY(writeBytes(path("pal.bmp"), encoded(written, "bmp")));
    // Byte 28 is the low byte of the bit count: the 14-byte file header, plus size, width, height
    // and planes (4+4+4+2).
    QCOMPARE(int(readBytes(path("pal.bmp")).at(28)), bitsPerPixel);

    const PictureFile::LoadResult loaded = PictureFile::load(path("pal.bmp"));
    QVERIFY2(loaded.ok(), qPrintable(loaded.message));
    // Whatever the file's depth (1, 4 or 8 bits), the picture must come back as Indexed8 with no
    // alpha.
    QCOMPARE(loaded.picture.format(), QImage::Format_Indexed8);
    QVERIFY(!loaded.picture.hasAlphaChannel());
    QVERIFY(samePixels(loaded.picture, indexed));

    // Written again as BMP it keeps its palette form and its pixels.
    QVERIFY(PictureFile::save(path("again.bmp"), Format::Bmp, loaded.picture).ok);
    // The saved depth may be any palette depth, so only at most 8 bits is required.
    QVERIFY(int(readBytes(path("again.bmp")).at(28)) <= 8);
    QVERIFY(samePixels(PictureFile::load(path("again.bmp")).picture, indexed));
}

void TestPictureFile::pngAlphaOverBlackOrTransparentColour_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QRgb>("clearPixel");
    QTest::addColumn<QRgb>("halfPixel");
    // Half-transparent white (alpha 128) over the background.
    QTest::newRow("off: black behind") << false << qRgb(0, 0, 0) << qRgb(128, 128, 128);
    // Over blue, red and green blend to about 128, and blue stays 255.
    QTest::newRow("on: transparent colour behind")
        << true << qRgb(0, 0, 255) << qRgb(128, 128, 255);
}

void TestPictureFile::pngAlphaOverBlackOrTransparentColour()
{
    QFETCH(bool, on);
    QFETCH(QRgb, clearPixel);
    QFETCH(QRgb, halfPixel);
    // The three pixels are fully clear, half-transparent white, and opaque.
    QImage png(3, 1, QImage::Format_ARGB32);
    png.setPixel(0, 0, qRgba(0, 0, 0, 0));
    png.setPixel(1, 0, qRgba(255, 255, 255, 128));
    png.setPixel(2, 0, qRgba(200, 100, 50, 255));
    QVERIFY(writeBytes(path("a.png"), encoded(png, "png")));

    PictureFile::LoadOptions options;
    // Chooses what lies behind the alpha: the transparent colour (blue here) when on, black when
    // off.
    options.transparentOn = on;
    options.transparentColor = Colors::rgb(0, 0, 255);
    const PictureFile::LoadResult loaded = PictureFile::load(path("a.png"), options);
    QVERIFY2(loaded.ok(), qPrintable(loaded.message));
    QCOMPARE(loaded.picture.format(), QImage::Format_RGB32);
    QVERIFY(!loaded.picture.hasAlphaChannel());
    QCOMPARE(loaded.picture.pixel(0, 0), clearPixel);
    QVERIFY2(near(loaded.picture.pixel(1, 0), halfPixel),
             qPrintable(QString::number(loaded.picture.pixel(1, 0), 16)));
    // An opaque pixel must come through unchanged, without tolerance.
    QCOMPARE(loaded.picture.pixel(2, 0), qRgb(200, 100, 50));
}

void TestPictureFile::iconTakesLargestThenDeepestImage()
{
    // Two images share the largest size; the 32-bit one (half-transparent blue) is deeper than
    // the 24-bit one before it, and a larger count of small images must not matter.
    const QByteArray ico = iconFile({
        {QSize(16, 16), iconPng(16, 16, qRgba(255, 0, 0, 255))},
        {QSize(48, 48), iconBitmap(48, 48, qRgb(0, 255, 0))},
        {QSize(48, 48), iconPng(48, 48, qRgba(0, 0, 255, 128))},
        {QSize(32, 32), iconBitmap(32, 32, qRgb(255, 255, 0))},
    });
    QVERIFY(writeBytes(path("multi.ico"), ico));
    // Qt's reader counts all four images, so the file is well formed and any choice among them is
    // the loader's.
    QCOMPARE(QImageReader(path("multi.ico")).imageCount(), 4);

    const PictureFile::LoadResult loaded = PictureFile::load(path("multi.ico"));
    QVERIFY2(loaded.ok(), qPrintable(loaded.message));
    QCOMPARE(loaded.openedAs, QStringLiteral("ico"));
    QCOMPARE(loaded.picture.size(), QSize(48, 48));
    QCOMPARE(loaded.picture.format(), QImage::Format_RGB32);
    // Drawn over black.
    QVERIFY2(near(loaded.picture.pixel(5, 5), qRgb(0, 0, 128)),
             qPrintable(QString::number(loaded.picture.pixel(5, 5), 16)));

    // Without the deeper twin, the largest bitmap image wins over the smaller ones.
    QVERIFY(writeBytes(path("two.ico"), iconFile({
                                            {QSize(16, 16), iconPng(16, 16, qRgb(255, 0, 0))},
                                            {QSize(32, 32), iconBitmap(32, 32, qRgb(0, 255, 0))},
                                        })));
    const PictureFile::LoadResult two = PictureFile::load(path("two.ico"));
    QVERIFY2(two.ok(), qPrintable(two.message));
    QCOMPARE(two.picture.size(), QSize(32, 32));
    // Green is the bitmap's colour, so the 32 x 32 bitmap image was chosen.
    QCOMPARE(two.picture.pixel(0, 31), qRgb(0, 255, 0));

    // A 256 x 256 image, whose directory entry says 0 x 0, is larger than the 48 x 48 one.
    QVERIFY(writeBytes(path("big.ico"), iconFile({
                                            {QSize(48, 48), iconBitmap(48, 48, qRgb(0, 255, 0))},
                                            {QSize(256, 256), iconPng(256, 256, qRgb(255, 0, 0))},
                                        })));
    const PictureFile::LoadResult big = PictureFile::load(path("big.ico"));
    QVERIFY2(big.ok(), qPrintable(big.message));
    QCOMPARE(big.picture.size(), QSize(256, 256));
    QCOMPARE(big.picture.pixel(200, 200), qRgb(255, 0, 0));
}

void TestPictureFile::iconTooLargeRefusedBeforeDecoding_data()
{
    QTest::addColumn<QByteArray>("ico");
    QTest::addColumn<QString>("message");
    // The zeros compress to about 494,944 copies of 13 bits, roughly 800 KB, so a small file
    // carries a very large picture.
    const QByteArray hugePng = blackPng(5650, 5650);
    QVERIFY(hugePng.size() < 1024 * 1024);
    // The directory's size bytes cannot tell: 0 x 0 (256) or anything else the maker wrote.
    QTest::newRow("huge png") << iconFile({{QSize(256, 256), hugePng}})
                              << "Picture resolution to high: 5650x5650";
    // The directory claims 16 x 16 here, so only the PNG's own header reveals the size.
    QTest::newRow("huge png beside small images, directory says 16 x 16")
        << iconFile({{QSize(32, 32), iconBitmap(32, 32, qRgb(0, 255, 0))},
                     {QSize(16, 16), hugePng},
                     {QSize(48, 48), iconPng(48, 48, qRgb(255, 0, 0))}})
        << "Picture resolution to high: 5650x5650";
    // Only the header is there: a decoder would call the file damaged, the size check comes
    // first.
    QTest::newRow("png header only") << iconFile({{QSize(256, 256), blackPng(1281, 20, false)}})
                                     << "Picture resolution to high: 1281x20";
    // The directory's 0 x 0 means 256, yet the header behind it says 2000 x 1500.
    QTest::newRow("bitmap header only")
        << iconFile({{QSize(16, 16), iconBitmap(16, 16, qRgb(1, 2, 3))},
                     {QSize(0, 0), iconBitmapHeader(2000, 1500)}})
        << "Picture resolution to high: 2000x1500";
    QByteArray beyondFile = iconFile({{QSize(256, 256), blackPng(3000, 10, false)}});
    // At 6 + 8 sits the first directory entry's byte count (width, height, colours, reserved,
    // planes and bit count come before it). The size must still be read from the header.
    beyondFile.replace(6 + 8, 4, QByteArray("\x00\x00\x00\x7F", 4)); // 2 GiB of bytes
    QTest::newRow("byte count beyond the file")
        << beyondFile << "Picture resolution to high: 3000x10";
}

void TestPictureFile::iconTooLargeRefusedBeforeDecoding()
{
    QFETCH(QByteArray, ico);
    QFETCH(QString, message);
    QVERIFY(writeBytes(path("huge.ico"), ico));
    // The growth in the high-water mark across load() is checked against 32 MiB.
    const long peakBefore = peakMemoryKiB();
    const PictureFile::LoadResult loaded = PictureFile::load(path("huge.ico"));
    QCOMPARE(loaded.status, LoadStatus::TooLarge);
    QCOMPARE(loaded.message, message);
    // A refusal gives no picture at all, not a partial one.
    QVERIFY(loaded.picture.isNull());
    // Decoding 5650 x 5650 pixels would take 120 MiB or more at once.
    QVERIFY2(peakMemoryKiB() - peakBefore < 32 * 1024,
             qPrintable(QStringLiteral("peak grew by %1 KiB").arg(peakMemoryKiB() - peakBefore)));
}

void TestPictureFile::iconWithImagesOutsideTheFileFails_data()
{
    QTest::addColumn<QByteArray>("ico");
    QTest::addColumn<QString>("reason");
    // This one valid 16 x 16 bitmap icon is damaged in a copy for each row.
    const QByteArray good = iconFile({{QSize(16, 16), iconBitmap(16, 16, qRgb(1, 2, 3))}});
    QByteArray offsetBeyond = good;
    // At 6 + 12 is the first entry's offset, now pointing past the end of the file.
    offsetBeyond.replace(6 + 12, 4, QByteArray("\xF0\xFF\xFF\xFF", 4));
    QTest::newRow("offset beyond the file") << offsetBeyond << "the icon is damaged or cut short";
    // Dropping the last 10 bytes cuts into the image's mask.
    QTest::newRow("image cut short") << good.left(good.size() - 10) << "the icon is cut short";
    // This keeps the 6-byte header and 10 of the directory entry's 16 bytes.
    QTest::newRow("directory cut short") << good.left(6 + 10) << "the icon is damaged or cut short";
    // This keeps the header, the directory and 20 of the bitmap header's 40 bytes.
    QTest::newRow("header cut short")
        << good.left(6 + 16 + 20) << "the icon is damaged or cut short";
}

void TestPictureFile::iconWithImagesOutsideTheFileFails()
{
    QFETCH(QByteArray, ico);
    QFETCH(QString, reason);
    QVERIFY(writeBytes(path("bad.ico"), ico));
    const PictureFile::LoadResult loaded = PictureFile::load(path("bad.ico"));
    QCOMPARE(loaded.status, LoadStatus::Failed);
    QVERIFY(loaded.picture.isNull());
    // contains() leaves the wording around the reason free.
    QVERIFY2(loaded.message.contains(reason), qPrintable(loaded.message));
}

void TestPictureFile::sizeGuard_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("message"); // empty: accepted
    // 1280 x 1024 passes, while one more pixel in either direction fails, so width and height are
    // each limited on their own.
    QTest::newRow("png 1280x1024") << Format::Png << "max.png" << QSize(1280, 1024) << "";
    QTest::newRow("png 1281x10") << Format::Png << "wide.png" << QSize(1281, 10)
                                 << "Picture resolution to high: 1281x10";
    QTest::newRow("png 10x1025") << Format::Png << "tall.png" << QSize(10, 1025)
                                 << "Picture resolution to high: 10x1025";
    QTest::newRow("bmp 1281x10") << Format::Bmp << "wide.bmp" << QSize(1281, 10)
                                 << "Picture resolution to high: 1281x10";
    QTest::newRow("jpg 10x1025") << Format::Jpg << "tall.jpg" << QSize(10, 1025)
                                 << "Picture resolution to high: 10x1025";
    QTest::newRow("jpg 1280x1024") << Format::Jpg << "max.jpg" << QSize(1280, 1024) << "";
}

void TestPictureFile::sizeGuard()
{
    QFETCH(Format, format);
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QString, message);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(qRgb(1, 2, 3));
    // Qt's writer names the format "jpeg", while the file name uses .jpg.
    const char *qtFormat = format == Format::Png ? "png" : format == Format::Bmp ? "bmp" : "jpeg";
    QVERIFY(writeBytes(path(name), encoded(picture, qtFormat)));

    const PictureFile::LoadResult loaded = PictureFile::load(path(name));
    if (message.isEmpty()) {
        QVERIFY2(loaded.ok(), qPrintable(loaded.message));
        QCOMPARE(loaded.picture.size(), size);
    } else {
        QCOMPARE(loaded.status, LoadStatus::TooLarge);
        QCOMPARE(loaded.message, message);
        QVERIFY(loaded.picture.isNull());
        // A refused file reports no format, as nothing was opened.
        QVERIFY(loaded.openedAs.isEmpty());
    }
}

void TestPictureFile::hugeHeaderRefusedWithoutDecoding_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // Small files whose headers claim 5000 x 4000 pixels that are not there: only the header
    // can have been read for the refusal.
    QByteArray bmp = encoded(photoLike(2, 2), "bmp");
    QByteArray size;
    append32(size, 5000);
    append32(size, 4000);
    bmp.replace(18, 8, size);
    QTest::newRow("bmp") << "huge.bmp" << bmp;

    QByteArray jpg = encoded(photoLike(8, 8), "jpeg");
    // The baseline start-of-frame marker. After it come the length (2 bytes) and precision (1
    // byte), so sof + 5 is the big-endian height, then the width.
    const qsizetype sof = jpg.indexOf(QByteArray("\xFF\xC0", 2));
    QVERIFY(sof > 0);
    jpg.replace(sof + 5, 4, QByteArray("\x0F\xA0\x13\x88", 4)); // height 4000, width 5000
    QTest::newRow("jpg") << "huge.jpg" << jpg;
}

void TestPictureFile::hugeHeaderRefusedWithoutDecoding()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QVERIFY(writeBytes(path(name), bytes));
    const PictureFile::LoadResult loaded = PictureFile::load(path(name));
    QCOMPARE(loaded.status, LoadStatus::TooLarge);
    QCOMPARE(loaded.message, QStringLiteral("Picture resolution to high: 5000x4000"));
}

void TestPictureFile::upperCaseExtensionUsesItsReader()
{
    QImage picture = photoLike(5, 4);
    QVERIFY(writeBytes(path("X.PNG"), encoded(picture, "png")));
    const PictureFile::LoadResult loaded = PictureFile::load(path("X.PNG"));
    QVERIFY2(loaded.ok(), qPrintable(loaded.message));
    // The reported name is lower-case though the file's extension is not.
    QCOMPARE(loaded.openedAs, QStringLiteral("png"));
    QVERIFY(samePixels(loaded.picture, picture));
}

void TestPictureFile::unknownExtensionReadsNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("gif") << "X.gif";
    QTest::newRow("jpeg") << "X.jpeg";
    QTest::newRow("no extension") << "picture";
    // This file is never created. It must still be reported as an unknown extension, not as
    // missing, so the extension is judged before the file is touched.
    QTest::newRow("missing gif") << "gone.gif";
}

void TestPictureFile::unknownExtensionReadsNothing()
{
    QFETCH(QString, name);
    if (!name.startsWith(QLatin1String("gone")))
        QVERIFY(writeBytes(path(name), encoded(photoLike(4, 4), "png")));
    const PictureFile::LoadResult loaded = PictureFile::load(path(name));
    QCOMPARE(loaded.status, LoadStatus::UnknownExtension);
    QVERIFY(loaded.picture.isNull());
    QVERIFY(loaded.openedAs.isEmpty());
    // Said for those who asked for this file by name (the command lines); the editor's open
    // dialog offers no such file.
    QVERIFY2(loaded.message.contains(QLatin1String("names no picture format")),
             qPrintable(loaded.message));
}

void TestPictureFile::damagedJpegOpensWithWarning_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("qtWarningsOn");
    const QByteArray jpg = encoded(photoLike(64, 48), "jpeg");
    const QByteArray bigJpg = encoded(photoLike(256, 192), "jpeg");
    // After the start-of-scan segment of three components.
    const qsizetype data = jpg.indexOf(QByteArray("\xFF\xDA", 2)) + 14;
    // libjpeg warns about each of these and fills what it could not read with gray.
    QTest::newRow("cut at 60 %") << bigJpg.left(bigJpg.size() * 6 / 10) << QSize(256, 192) << true;
    QTest::newRow("cut 300 bytes before its end")
        << bigJpg.left(bigJpg.size() - 300) << QSize(256, 192) << true;
    // A restart marker is put 100 bytes into the scan data.
    QTest::newRow("restart marker in the data")
        << QByteArray(jpg).insert(data + 100, QByteArray("\xFF\xD3", 2)) << QSize(64, 48) << true;
    // The junk goes just before the 2-byte end marker.
    QTest::newRow("stray bytes before the end marker")
        << QByteArray(jpg).insert(jpg.size() - 2, QByteArray("junkjunk")) << QSize(64, 48) << true;
    // With Qt's warnings switched off, a file that ends early is still found out.
    QTest::newRow("cut at 60 %, Qt's warnings off")
        << bigJpg.left(bigJpg.size() * 6 / 10) << QSize(256, 192) << false;
}

void TestPictureFile::damagedJpegOpensWithWarning()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(bool, qtWarningsOn);
    // libjpeg's own words do not reach the log: the warning says it once.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    QVERIFY(writeBytes(path("damaged.jpg"), bytes));
    if (!qtWarningsOn)
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio.jpeg.warning=false"));
    const PictureFile::LoadResult loaded = PictureFile::load(path("damaged.jpg"));
    // Empty rules drop the rule set above, so later tests log as before.
    QLoggingCategory::setFilterRules(QString());
    QVERIFY2(loaded.ok(), qPrintable(loaded.message));
    QCOMPARE(loaded.openedAs, QStringLiteral("jpg"));
    QCOMPARE(loaded.warning,
             QStringLiteral("The JPEG file is damaged; the part that could be read is used."));
    // Damage is reported as a warning with ok() true, never as a message.
    QVERIFY(loaded.message.isEmpty());
    // Full size, and what lies before the damage is the picture that was written.
    QCOMPARE(loaded.picture.size(), size);
    const QImage written = photoLike(size.width(), size.height());
    // Only the top-left 8 x 8 block is compared, because it lies before every kind of damage made
    // above.
    QVERIFY(meanChannelError(loaded.picture.copy(0, 0, 8, 8), written.copy(0, 0, 8, 8)) < 4.0);
}

void TestPictureFile::badInputFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // null: do not create a file
    QTest::addColumn<QString>("reason");   // part of the message

    const QImage picture = photoLike(64, 48);
    const QByteArray png = encoded(picture, "png");
    const QByteArray bmp = encoded(picture, "bmp");
    const QByteArray jpg = encoded(picture, "jpeg");
    // A fixed seed makes the same 3000 noise bytes on every run.
    QByteArray noise(3000, '\0');
    QRandomGenerator rng(42);
    for (char &c : noise)
        c = char(rng.bounded(256));
    noise[0] = 'x'; // no accidental signature

    QTest::newRow("truncated png") << "cut.png" << png.left(png.size() / 2) << "cut short";
    QTest::newRow("png cut in its header") << "head.png" << png.left(20) << "cut short";
    QTest::newRow("truncated bmp") << "cut.bmp" << bmp.left(bmp.size() - 100) << "cut short";
    // Cut before its pixel data begins: nothing to show.
    const qsizetype scan = jpg.indexOf(QByteArray("\xFF\xDA", 2));
    QTest::newRow("jpg cut in its header") << "head.jpg" << jpg.left(scan) << "JPEG";
    // QByteArray("") is empty but not null, so a zero-byte file is written; QByteArray() means no
    // file at all.
    QTest::newRow("empty png") << "empty.png" << QByteArray("") << "empty";
    QTest::newRow("empty bmp") << "empty.bmp" << QByteArray("") << "empty";
    QTest::newRow("random bytes bmp") << "noise.bmp" << noise << "not a BMP picture";
    QTest::newRow("BM and random bytes") << "bm.bmp" << QByteArray("BM") + noise << "BMP";
    // The content is recognised, so the message names both the format the name asks for and the
    // one found.
    QTest::newRow("jpg named png") << "photo.png" << jpg << "not a PNG picture but a JPEG picture";
    QTest::newRow("png named jpg") << "photo.jpg" << png << "not a JPEG picture but a PNG picture";
    QTest::newRow("png named ico") << "icon.ico" << png << "not an icon";
    QTest::newRow("damaged jpg") << "bad.jpg" << QByteArray("\xFF\xD8\xFF") + noise << "JPEG";
    // A chunk whose length word runs past the end: libpng would set aside a gigabyte for it.
    QByteArray hugeChunk = png.left(png.size() - 12);
    hugeChunk += QByteArray("\x40\x00\x00\x00tEXtabc", 11);
    QTest::newRow("png with a chunk longer than the file")
        << "chunk.png" << hugeChunk << "cut short";
    // A header size Qt's reader does not know: it would read the pixels from the wrong place.
    QByteArray oddHeader = bmp;
    // Byte 14 is the low byte of the info header's size; 20 is not a size the loader reads.
    oddHeader[14] = char(20);
    QTest::newRow("bmp with an unknown header size")
        << "odd.bmp" << oddHeader << "of a kind not read here";
    QTest::newRow("missing file") << "missing.png" << QByteArray() << "does not exist";
    QTest::newRow("folder") << "folder.png" << QByteArray() << "folder";
}

void TestPictureFile::badInputFails()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    // Folder rows get a directory, null-byte rows get nothing, and every other row gets a file.
    if (name.startsWith(QLatin1String("folder")))
        QVERIFY(QDir(m_dir->path()).mkdir(name));
    else if (!bytes.isNull())
        QVERIFY(writeBytes(path(name), bytes));

    const PictureFile::LoadResult loaded = PictureFile::load(path(name));
    QCOMPARE(loaded.status, LoadStatus::Failed);
    QVERIFY(loaded.picture.isNull());
    QVERIFY(loaded.openedAs.isEmpty());
    // The message must name the file in the platform's separators.
    QVERIFY2(loaded.message.contains(QDir::toNativeSeparators(path(name))),
             qPrintable(loaded.message));
    QVERIFY2(loaded.message.contains(reason), qPrintable(loaded.message));
    // The message must be a single sentence on one line: it ends with a period and has no line
    // breaks.
    QVERIFY2(loaded.message.endsWith(QLatin1Char('.')), qPrintable(loaded.message));
    QCOMPARE(loaded.message.count(QLatin1Char('\n')), 0);
}

namespace {

// An 8-bit bitmap of width x height with the palette given and data as its pixel bytes
// (compression 1: run-length).
QByteArray eightBitBitmap(int width, int height, const QList<QRgb> &palette, const QByteArray &data,
                          quint32 compression)
{
    QByteArray bmp;
    QDataStream out(&bmp, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // Pixels start after the 14-byte file header, the 40-byte info header and 4 bytes per palette
    // colour; 3 colours give 66.
    const quint32 pixels = 14 + 40 + 4 * quint32(palette.size());
    out.writeRawData("BM", 2);
    // The file size, the two reserved 16-bit words written as one zero, and the pixel offset.
    out << quint32(pixels + data.size()) << quint32(0) << pixels;
    // Height is positive, so rows run bottom-up. The colours-used count is the palette size, and
    // important colours are 0.
    out << quint32(40) << qint32(width) << qint32(height) << quint16(1) << quint16(8) << compression
        << quint32(data.size()) << qint32(2835) << qint32(2835) << quint32(palette.size())
        << quint32(0);
    // Each palette entry is blue, green, red, and a zero byte.
    for (QRgb c : palette)
        out << quint8(qBlue(c)) << quint8(qGreen(c)) << quint8(qRed(c)) << quint8(0);
    // The data goes in unchanged. For compression 0, rows must already be padded to 4 bytes, as
    // 4-wide rows are.
    out.writeRawData(data.constData(), int(data.size()));
    return bmp;
}

} // namespace

void TestPictureFile::runLengthBitmapUnsetPixelsTakeTheFirstColour()
{
    // A 4 x 2 bitmap, 8-bit run-length: the bottom row gets two pixels of colour 1, the top
    // row skips two pixels and gets one of colour 2, and the data ends there.
    const QByteArray data("\x02\x01\x00\x00"  // two of colour 1, end of the row
                          "\x00\x02\x02\x00"  // skip two pixels to the right
                          "\x01\x02\x00\x01", // one of colour 2, end of the bitmap
                          12);
    // Index 0 is green, so pixels the data never sets show green.
    const QList<QRgb> palette = {qRgb(0, 200, 0), qRgb(200, 0, 0), qRgb(0, 0, 200)};
    QVERIFY(writeBytes(path("rle.bmp"), eightBitBitmap(4, 2, palette, data, 1)));

    const PictureFile::LoadResult loaded = PictureFile::load(path("rle.bmp"));
    QVERIFY2(loaded.ok(), qPrintable(loaded.message));
    QCOMPARE(loaded.picture.size(), QSize(4, 2));
    const QRgb none = palette[0], one = palette[1], two = palette[2];
    // Row 0 here is the top, but the data's first row is the bottom one, so it appears at y = 1.
    const QList<QRgb> expected = {none, none, two, none, one, one, none, none};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            QCOMPARE(loaded.picture.pixel(x, y) | 0xFF000000u, expected[y * 4 + x]);
}

void TestPictureFile::coloursBeyondThePaletteAreBlack()
{
    // Two colours in the table, and a pixel that names the sixth.
    const QList<QRgb> palette = {qRgb(10, 20, 30), qRgb(200, 100, 0)};
    QVERIFY(writeBytes(path("short-palette.bmp"),
                       eightBitBitmap(4, 1, palette, QByteArray("\x00\x01\x05\x01", 4), 0)));
    const PictureFile::LoadResult loaded = PictureFile::load(path("short-palette.bmp"));
    QVERIFY2(loaded.ok(), qPrintable(loaded.message));
    QCOMPARE(loaded.picture.format(), QImage::Format_Indexed8);
    // The table is extended to at least six entries, so index 5 names a real entry.
    QVERIFY(loaded.picture.colorCount() >= 6);
    QCOMPARE(loaded.picture.pixel(0, 0), palette[0] | 0xFF000000u);
    // The added entries are black.
    QCOMPARE(loaded.picture.pixel(2, 0), qRgb(0, 0, 0));
    QCOMPARE(loaded.picture.pixel(3, 0), palette[1] | 0xFF000000u);
}

void TestPictureFile::unreadableFileFails()
{
    // The superuser ignores file permissions, so the file would read fine.
    if (::geteuid() == 0)
        QSKIP("the superuser reads every file");
    QVERIFY(writeBytes(path("locked.png"), encoded(photoLike(4, 4), "png")));
    // Only the owner's write bit is left, with no read permission.
    QVERIFY(QFile::setPermissions(path("locked.png"), QFileDevice::WriteOwner));
    const PictureFile::LoadResult loaded = PictureFile::load(path("locked.png"));
    QCOMPARE(loaded.status, LoadStatus::Failed);
    QVERIFY(loaded.message.contains(QDir::toNativeSeparators(path("locked.png"))));
    QVERIFY2(loaded.message.contains(QLatin1String("cannot be read")), qPrintable(loaded.message));
}

void TestPictureFile::savePngKeysAlpha_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<ColorRef>("fixed");
    QTest::addColumn<bool>("indexed");
    QTest::addColumn<QRgb>("key"); // the colour written fully transparent
    // Bottom-left pixel is green; blue appears elsewhere.
    QTest::newRow("auto") << Mode::Auto << Colors::rgb(0, 0, 255) << false << qRgb(0, 255, 0);
    QTest::newRow("fixed") << Mode::Fixed << Colors::rgb(0, 0, 255) << false << qRgb(0, 0, 255);
    QTest::newRow("auto, palette picture")
        << Mode::Auto << Colors::rgb(0, 0, 255) << true << qRgb(0, 255, 0);
}

void TestPictureFile::savePngKeysAlpha()
{
    QFETCH(Mode, mode);
    QFETCH(ColorRef, fixed);
    QFETCH(bool, indexed);
    QFETCH(QRgb, key);
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(qRgb(255, 0, 0));
    picture.setPixel(0, 2, qRgb(0, 255, 0));
    picture.setPixel(3, 0, qRgb(0, 255, 0));
    picture.setPixel(1, 1, qRgb(0, 0, 255));
    if (indexed)
        picture = picture.convertToFormat(QImage::Format_Indexed8);

    PictureFile::SaveOptions options;
    options.transparentOn = true;
    options.transparentMode = mode;
    options.transparentColor = fixed;
    const PictureFile::SaveResult saved =
        PictureFile::save(path("keyed.png"), Format::Png, picture, options);
    QVERIFY2(saved.ok, qPrintable(saved.message));

    // Qt reads the file directly, not the loader, so what is checked is the alpha actually stored.
    const QImage back = QImage(path("keyed.png")).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(back.hasAlphaChannel());
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x) {
            // Colour without alpha; a keyed pixel's own colour is not checked.
            const QRgb colour = picture.pixel(x, y) & 0xFFFFFFu;
            const int expectedAlpha = colour == (key & 0xFFFFFFu) ? 0 : 255;
            QCOMPARE(qAlpha(back.pixel(x, y)), expectedAlpha);
            if (expectedAlpha)
                QCOMPARE(back.pixel(x, y) & 0xFFFFFFu, colour);
        }
}

void TestPictureFile::savePngWithoutTransparencyHasNoAlpha_data()
{
    QTest::addColumn<bool>("indexed");
    QTest::newRow("full colour") << false;
    QTest::newRow("palette picture") << true;
}

void TestPictureFile::savePngWithoutTransparencyHasNoAlpha()
{
    QFETCH(bool, indexed);
    QImage picture = photoLike(6, 5);
    if (indexed)
        picture = picture.convertToFormat(QImage::Format_Indexed8);
    PictureFile::SaveOptions options;
    options.transparentOn = false;
    // A real pixel's colour is named as the fixed key. With transparentOn false, it must still
    // stay opaque.
    options.transparentMode = Mode::Fixed;
    options.transparentColor = Colors::fromRgb(picture.pixel(0, 0));
    QVERIFY(PictureFile::save(path("plain.png"), Format::Png, picture, options).ok);

    const QImage back(path("plain.png"));
    QVERIFY(!back.isNull());
    QVERIFY(!back.hasAlphaChannel());
    QVERIFY(samePixels(back, picture));
    if (indexed)
        QCOMPARE(back.format(), QImage::Format_Indexed8);
}

void TestPictureFile::saveIntoUnwritablePlaceKeepsExistingFile()
{
    // A regular file standing where a folder should be: no one, not even the superuser, can
    // create a file below it.
    QVERIFY(writeBytes(path("plainfile"), "not a folder"));
    // No folder can be made below a regular file.
    const QString target = path("plainfile/pic.png");
    const PictureFile::SaveResult saved = PictureFile::save(target, Format::Png, photoLike(4, 4));
    QVERIFY(!saved.ok);
    QVERIFY2(saved.message.contains(QDir::toNativeSeparators(target)), qPrintable(saved.message));
    QVERIFY2(saved.message.contains(QLatin1String("not a folder")), qPrintable(saved.message));
    // The file in the way must be untouched.
    QCOMPARE(readBytes(path("plainfile")), QByteArray("not a folder"));

    // The superuser could write into the locked folder, so this part runs only for others.
    if (::geteuid() != 0) {
        QVERIFY(QDir(m_dir->path()).mkdir("locked"));
        const QString existing = path("locked/pic.png");
        QVERIFY(writeBytes(existing, "old contents"));
        // The folder can be listed and entered but not written to; the file keeps its own
        // permissions.
        QVERIFY(
            QFile::setPermissions(path("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const PictureFile::SaveResult denied =
            PictureFile::save(existing, Format::Png, photoLike(4, 4));
        // Write permission is restored before the checks, since a failed QVERIFY returns at once
        // and the temporary folder must still be emptied.
        QFile::setPermissions(path("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
        QVERIFY(!denied.ok);
        QVERIFY2(denied.message.contains(QDir::toNativeSeparators(existing)),
                 qPrintable(denied.message));
        QCOMPARE(readBytes(existing), QByteArray("old contents"));
    }
}

void TestPictureFile::saveFailureOverExistingFileKeepsIt()
{
    // A failing save (here: a folder in the file's place is refused; a null picture cannot be
    // encoded) never truncates what is already there.
    QVERIFY(writeBytes(path("keep.png"), "old contents"));
    // A null QImage cannot be encoded.
    const PictureFile::SaveResult saved =
        PictureFile::save(path("keep.png"), Format::Png, QImage());
    QVERIFY(!saved.ok);
    QVERIFY(saved.message.contains(QDir::toNativeSeparators(path("keep.png"))));
    QCOMPARE(readBytes(path("keep.png")), QByteArray("old contents"));

    QVERIFY(QDir(m_dir->path()).mkdir("dir.png"));
    const PictureFile::SaveResult onFolder =
        PictureFile::save(path("dir.png"), Format::Png, photoLike(4, 4));
    QVERIFY(!onFolder.ok);
    // The folder standing in the file's place must still be a folder.
    QVERIFY(QFileInfo(path("dir.png")).isDir());
}

void TestPictureFile::extensionForFilter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("expected");
    QTest::newRow("png appended") << "pic" << 1 << "pic.png";
    // A name whose extension does not match the filter gets the filter's extension added, not
    // swapped in.
    QTest::newRow("bmp with png filter") << "pic.bmp" << 1 << "pic.bmp.png";
    QTest::newRow("png kept") << "pic.png" << 1 << "pic.png";
    QTest::newRow("PNG kept") << "pic.PNG" << 1 << "pic.PNG";
    QTest::newRow("bmp appended") << "pic" << 2 << "pic.bmp";
    QTest::newRow("Bmp kept") << "pic.Bmp" << 2 << "pic.Bmp";
    QTest::newRow("jpg appended") << "a" << 3 << "a.jpg";
    QTest::newRow("JPG kept") << "a.JPG" << 3 << "a.JPG";
    // .jpeg is not taken as the JPEG filter's extension.
    QTest::newRow("jpeg gets jpg") << "a.jpeg" << 3 << "a.jpeg.jpg";
    // A dot in a folder name does not count as an extension.
    QTest::newRow("folder with dot") << "/tmp/x.png/a" << 1 << "/tmp/x.png/a.png";
    // An index outside 1..3 leaves the name as given.
    QTest::newRow("unknown index") << "a" << 4 << "a";
}

void TestPictureFile::extensionForFilter()
{
    QFETCH(QString, name);
    QFETCH(int, filterIndex);
    QFETCH(QString, expected);
    QCOMPARE(PictureFile::withExtensionForFilter(name, filterIndex), expected);
}

void TestPictureFile::formatForExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format"); // -1: none
    QTest::newRow("png") << "a.png" << int(Format::Png);
    QTest::newRow("PNG") << "a.PNG" << int(Format::Png);
    QTest::newRow("bmp") << "dir/a.bmp" << int(Format::Bmp);
    QTest::newRow("jpg") << "a.Jpg" << int(Format::Jpg);
    // Only .jpg maps to Jpg, matching unknownExtensionReadsNothing.
    QTest::newRow("jpeg") << "a.jpeg" << -1;
    // Icons can be read, but no save format maps to .ico.
    QTest::newRow("ico") << "a.ico" << -1;
    QTest::newRow("none") << "a" << -1;
}

void TestPictureFile::formatForExtension()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    const std::optional<Format> fmt = PictureFile::formatForExtension(name);
    // A value must be present exactly when the row expects one.
    QCOMPARE(fmt.has_value(), format >= 0);
    if (fmt)
        QCOMPARE(int(*fmt), format);
}

// This builds main, which creates the application object and runs every test slot in declaration
// order.
QTEST_MAIN(TestPictureFile)
#include "tst_picturefile.moc"
