// Feeds any bytes to the picture loader the editor's Open uses, as a file of the format the first
// byte names (its low two bits: BMP, PNG, JPG, ICO; the next bit blends PNG transparency over a
// colour): no input may crash it or hang it, every answer must keep the loader's promises, and a
// picture read twice must come out the same.
#include "FuzzSupport.h"
#include "picture/PictureFile.h"

#include <QCoreApplication>
#include <QFile>

#include <cstddef>
#include <cstdint>

namespace {

using FuzzSupport::require;

const char *const Extensions[4] = {"bmp", "png", "jpg", "ico"};

const QTemporaryDir *folder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::dropQtMessages();
    // The JPEG and ICO readers are plugins, found through the application's library paths.
    static QCoreApplication app(*argc, *argv);
    folder = &FuzzSupport::scratchFolder(QStringLiteral("fuzz_pictureload"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int selector = data[0];
    const QString extension = QLatin1String(Extensions[selector & 3]);
    const QString path = folder->filePath(QStringLiteral("input.") + extension);
    {
        QFile file(path);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the picture is written");
        const qint64 bytes = qint64(size) - 1;
        require(file.write(reinterpret_cast<const char *>(data + 1), bytes) == bytes,
                "the whole picture is written");
    }

    PictureFile::LoadOptions options;
    options.transparentOn = (selector & 4) != 0;
    options.transparentColor = 0x00FF8040;
    const PictureFile::LoadResult r = PictureFile::load(path, options);

    switch (r.status) {
    case PictureFile::LoadStatus::Ok: {
        require(r.message.isEmpty(), "a picture read is not explained");
        require(r.openedAs == extension, "the picture is read as its extension names");
        require(!r.picture.isNull(), "a picture read has pixels");
        require(r.picture.width() <= PictureFile::MaxWidth &&
                    r.picture.height() <= PictureFile::MaxHeight,
                "no picture above the largest size");
        const bool indexedBitmap =
            extension == QLatin1String("bmp") && r.picture.format() == QImage::Format_Indexed8;
        require(r.picture.format() == QImage::Format_RGB32 || indexedBitmap,
                "pictures are RGB32, palette bitmaps Indexed8");
        if (indexedBitmap)
            for (QRgb c : r.picture.colorTable())
                require(qAlpha(c) == 255, "a bitmap's palette is opaque");
        require(r.jpeg.quality >= PictureFile::JpegSettings::QualityUnknown &&
                    r.jpeg.quality <= 100,
                "a JPEG quality is unknown or 1..100");
        break;
    }
    case PictureFile::LoadStatus::TooLarge:
        require(r.picture.isNull() && r.openedAs.isEmpty(), "a refused picture gives no pixels");
        require(r.message.startsWith(QLatin1String("Picture resolution to high: ")),
                "a refusal names the size");
        break;
    case PictureFile::LoadStatus::Failed:
        require(r.picture.isNull() && r.openedAs.isEmpty(), "a failure gives no pixels");
        require(r.message.startsWith(QLatin1String("Cannot open \"")) &&
                    r.message.contains(QStringLiteral("input.") + extension) &&
                    r.message.endsWith(QLatin1Char('.')),
                "a failure is one sentence naming the file");
        break;
    case PictureFile::LoadStatus::UnknownExtension:
        require(false, "the four extensions are known");
        break;
    }

    // Pixels a reader left undefined (rows past the end of a damaged file, run-length data that
    // ends or jumps before the last pixel) would seldom come out the same twice.
    if (r.ok()) {
        const PictureFile::LoadResult again = PictureFile::load(path, options);
        require(again.ok() && again.picture == r.picture && again.jpeg.quality == r.jpeg.quality &&
                    again.jpeg.grayscale == r.jpeg.grayscale,
                "a file read twice gives the same picture");
    }
    return 0;
}
