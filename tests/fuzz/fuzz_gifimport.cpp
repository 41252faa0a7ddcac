// Feeds any bytes to the Movie Maker's GIF reader as a .gif file: no input may crash it or make it
// hold more than its limits allow; what it accepts keeps its promises (at least one frame and at
// most the most frames, pictures the Movie Maker takes, pauses within the kept range), what it
// refuses is said in one sentence, and a GIF read twice gives the same frames.
#include "FuzzSupport.h"

#include "movie/GifAnimation.h"
#include "movie/MovieProject.h"

#include <QCoreApplication>
#include <QFile>

#include <cstddef>
#include <cstdint>

using FuzzSupport::require;

namespace {

const QTemporaryDir *folder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::dropQtMessages();
    // The GIF reader is a plugin, found through the application's library paths.
    static QCoreApplication app(*argc, *argv);
    folder = &FuzzSupport::scratchFolder(QStringLiteral("fuzz_gifimport"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = folder->filePath(QStringLiteral("input.gif"));
    {
        QFile file(path);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the input file opens");
        require(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size),
                "the input file is written");
    }
    const GifAnimation::ReadResult r = GifAnimation::read(path);
    if (!r.ok()) {
        require(r.frames.isEmpty(), "a refusal keeps no frames");
        require(!r.error.contains(QLatin1Char('\n')), "a refusal is one sentence");
        return 0;
    }
    require(!r.frames.isEmpty(), "an accepted GIF has a frame");
    require(r.frames.size() <= GifAnimation::MaxFrames, "no more frames than the limit");
    for (const GifAnimation::Frame &frame : r.frames) {
        require(!frame.picture.isNull(), "every frame has a picture");
        require(frame.picture.width() <= GifAnimation::MaxWidth &&
                    frame.picture.height() <= GifAnimation::MaxHeight,
                "no frame larger than the limit");
        require(MovieProject::acceptsPictureSize(frame.picture.width(), frame.picture.height()),
                "every frame is one the Movie Maker takes");
        require(frame.delayMs >= MovieProject::MinPauseMs &&
                    frame.delayMs <= MovieProject::MaxPauseMs,
                "every pause is within the kept range");
    }
    const GifAnimation::ReadResult again = GifAnimation::read(path);
    require(again.ok() && again.frames.size() == r.frames.size(), "a GIF read twice reads");
    for (int i = 0; i < r.frames.size(); ++i)
        require(again.frames[i].picture == r.frames[i].picture &&
                    again.frames[i].delayMs == r.frames[i].delayMs,
                "a GIF read twice gives the same frames");
    return 0;
}
