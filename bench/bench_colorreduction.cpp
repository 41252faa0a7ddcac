// Colour reduction of a 1280 x 1024 photo, the largest picture the editor accepts, in both modes.
#include "csource/ColorReduction.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include "BenchPictures.h"

#include <unordered_set>

namespace {

using BenchPictures::Height;
using BenchPictures::Width;

const QImage &picture()
{
    static const QImage image = BenchPictures::photoLike(Width, Height);
    return image;
}

int distinctColors(const QImage &image)
{
    std::unordered_set<QRgb> seen;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *px = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        seen.insert(px, px + image.width());
    }
    return int(seen.size());
}

// The editor's call: the picture's copy reduced in place, back as 32-bit colour.
void reduceInPlace(benchmark::State &state, int mode)
{
    QImage result;
    for (auto _ : state) {
        result = picture();
        ColorReduction::reduce(result, mode);
        benchmark::DoNotOptimize(result.constBits());
    }
    state.counters["colours_in"] = distinctColors(picture());
    state.counters["colours_out"] = distinctColors(result);
    state.SetItemsProcessed(state.iterations() * Width * Height);
}

void BM_Reduce8bit_1280x1024(benchmark::State &state)
{
    reduceInPlace(state, ColorReduction::Palette256);
}
BENCHMARK(BM_Reduce8bit_1280x1024)->Unit(benchmark::kMillisecond);

void BM_ReduceGray_1280x1024(benchmark::State &state)
{
    reduceInPlace(state, ColorReduction::Grayscale);
}
BENCHMARK(BM_ReduceGray_1280x1024)->Unit(benchmark::kMillisecond);

// What pixlorn-cli reduce does between reading and writing: palette and indices only.
void BM_ReducedIndexed8bit_1280x1024(benchmark::State &state)
{
    for (auto _ : state) {
        const QImage indexed =
            ColorReduction::reducedIndexed(picture(), ColorReduction::Palette256);
        benchmark::DoNotOptimize(indexed.constBits());
    }
    state.SetItemsProcessed(state.iterations() * Width * Height);
}
BENCHMARK(BM_ReducedIndexed8bit_1280x1024)->Unit(benchmark::kMillisecond);

// A frame for a 64 x 16 LED display in 8-bit mode: the fixed cost of one reduction.
void BM_Reduce8bit_64x16(benchmark::State &state)
{
    const QImage frame = BenchPictures::photoLike(64, 16);
    for (auto _ : state) {
        QImage copy = frame;
        ColorReduction::reduce(copy, ColorReduction::Palette256);
        benchmark::DoNotOptimize(copy.constBits());
    }
}
BENCHMARK(BM_Reduce8bit_64x16)->Unit(benchmark::kMicrosecond);

} // namespace
