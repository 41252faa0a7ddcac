// Opening and saving a 1280 x 1024 photo, the largest picture the editor accepts, in each format.
#include "picture/PictureFile.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchPictures.h"

namespace {

using BenchPictures::Height;
using BenchPictures::Width;

// The photo is built once, on first use, and shared by every benchmark below, so building it never
// falls inside a timed loop.
const QImage &picture()
{
    static const QImage image = BenchPictures::photoLike();
    return image;
}

// Writes the picture once, with the given format and options, before the loop, then times only
// PictureFile::load on that file. A failed write skips the benchmark rather than timing loads of a
// file that is not there.
void openPicture(benchmark::State &state, PictureFile::Format fmt, const char *name,
                 const PictureFile::SaveOptions &written = {})
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(name));
    if (!PictureFile::save(path, fmt, picture(), written).ok) {
        state.SkipWithError("cannot write the picture");
        return;
    }
    for (auto _ : state) {
        const PictureFile::LoadResult r = PictureFile::load(path);
        // Keeps the loaded pixels observable so that the load cannot be optimised away.
        benchmark::DoNotOptimize(r.picture.constBits());
    }
    // Size of the file that was opened, in kilobytes; for example, a 512000-byte file reports 500.
    state.counters["file_kB"] = double(QFileInfo(path).size()) / 1024.0;
}

// Every iteration overwrites the same path, so the file left behind after the loop, whose size is
// reported, is the one from the last save.
void savePicture(benchmark::State &state, PictureFile::Format fmt, const char *name,
                 const PictureFile::SaveOptions &options = {})
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(name));
    for (auto _ : state) {
        const PictureFile::SaveResult r = PictureFile::save(path, fmt, picture(), options);
        benchmark::DoNotOptimize(r.ok);
    }
    state.counters["file_kB"] = double(QFileInfo(path).size()) / 1024.0;
}

void BM_OpenPng_1280x1024(benchmark::State &state)
{
    openPicture(state, PictureFile::Format::Png, "photo.png");
}
void BM_SavePng_1280x1024(benchmark::State &state)
{
    savePicture(state, PictureFile::Format::Png, "photo.png");
}
// A PNG with an alpha channel: the keyed save, and the open that blends alpha over the background.
PictureFile::SaveOptions keyed()
{
    // Transparency on, in automatic mode; the same options serve the keyed save and the writing of
    // the file the alpha open reads.
    PictureFile::SaveOptions options;
    options.transparentOn = true;
    options.transparentMode = Transparency::Mode::Auto;
    return options;
}
void BM_SavePngKeyed_1280x1024(benchmark::State &state)
{
    savePicture(state, PictureFile::Format::Png, "keyed.png", keyed());
}
void BM_OpenPngAlpha_1280x1024(benchmark::State &state)
{
    // Each benchmark has its own temporary folder, so this writes its own keyed.png with the keyed
    // options before timing the opens.
    openPicture(state, PictureFile::Format::Png, "keyed.png", keyed());
}
void BM_OpenBmp_1280x1024(benchmark::State &state)
{
    openPicture(state, PictureFile::Format::Bmp, "photo.bmp");
}
void BM_SaveBmp_1280x1024(benchmark::State &state)
{
    savePicture(state, PictureFile::Format::Bmp, "photo.bmp");
}
void BM_OpenJpg_1280x1024(benchmark::State &state)
{
    openPicture(state, PictureFile::Format::Jpg, "photo.jpg");
}
void BM_SaveJpg_1280x1024(benchmark::State &state)
{
    savePicture(state, PictureFile::Format::Jpg, "photo.jpg");
}

} // namespace

BENCHMARK(BM_OpenPng_1280x1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePng_1280x1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePngKeyed_1280x1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPngAlpha_1280x1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenBmp_1280x1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBmp_1280x1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenJpg_1280x1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveJpg_1280x1024)->Unit(benchmark::kMillisecond);
