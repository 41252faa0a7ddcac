// Colour reduction of a 1280 x 1024 photo, the largest picture the editor accepts, in both modes.
#include "csource/ColorReduction.h"

#include <QImage>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include <unordered_set>

namespace {

constexpr int Width = 1280;
constexpr int Height = 1024;

// Smooth gradients with noise: hundreds of thousands of colours, as in a photo.
QImage photoLike(int width, int height)
{
    QRandomGenerator rng(4321);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb *px = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = int(rng.bounded(13)) - 6;
            px[x] = qRgb(qBound(0, x * 255 / (width - 1) + n, 255),
                         qBound(0, y * 255 / (height - 1) - n, 255),
                         qBound(0, 128 + (x - y) * 160 / width + int(rng.bounded(7)) - 3, 255));
        }
    }
    return image;
}

const QImage &picture()
{
    static const QImage image = photoLike(Width, Height);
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
        ColorReduction::ReduceBitmapColors(result, mode);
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
    const QImage frame = photoLike(64, 16);
    for (auto _ : state) {
        QImage copy = frame;
        ColorReduction::ReduceBitmapColors(copy, ColorReduction::Palette256);
        benchmark::DoNotOptimize(copy.constBits());
    }
}
BENCHMARK(BM_Reduce8bit_64x16)->Unit(benchmark::kMicrosecond);

} // namespace
