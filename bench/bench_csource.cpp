// C source text of a 1280 x 1024 photo, the largest picture the editor accepts, in each mode; the
// whole process beside `xxd -i` is measured by bench/compare_csource.sh.
#include "csource/CSourceGenerator.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include "BenchPictures.h"

namespace {

using BenchPictures::Height;
using BenchPictures::Width;

const QImage &photo()
{
    static const QImage image = BenchPictures::photoLike();
    return image;
}

// 236 colours in blocks, as a reduced picture hands them to the palette generator.
const QImage &reducedLike()
{
    static const QImage image = [] {
        QImage out(Width, Height, QImage::Format_RGB32);
        for (int y = 0; y < Height; ++y) {
            QRgb *px = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < Width; ++x) {
                const int c = ((x / 7) * 31 + (y / 5) * 17) % 236;
                px[x] = qRgb(c, 255 - c, (c * 7) & 0xFF);
            }
        }
        return out;
    }();
    return image;
}

void BM_CSourceSavedTrueColor_1280x1024(benchmark::State &state)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray text = CSourceGenerator::generateSavedText(
            photo(), CSourceGenerator::Mode::TrueColor, QStringLiteral("photo"));
        bytes = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["text_MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_CSourceSavedTrueColor_1280x1024)->Unit(benchmark::kMillisecond);

// The text the window puts into its editor, in one pass.
void BM_CSourceEditorTrueColor_1280x1024(benchmark::State &state)
{
    for (auto _ : state) {
        const QString text = CSourceGenerator::generateEditorText(
            photo(), CSourceGenerator::Mode::TrueColor, QStringLiteral("photo"));
        benchmark::DoNotOptimize(text.constData());
    }
}
BENCHMARK(BM_CSourceEditorTrueColor_1280x1024)->Unit(benchmark::kMillisecond);

// The same through the generator's lines, one string per line.
void BM_CSourceEditorTrueColorByLines_1280x1024(benchmark::State &state)
{
    for (auto _ : state) {
        const QString text = CSourceGenerator::editorText(
            CSourceGenerator::trueColorLines(photo(), QStringLiteral("photo")));
        benchmark::DoNotOptimize(text.constData());
    }
}
BENCHMARK(BM_CSourceEditorTrueColorByLines_1280x1024)->Unit(benchmark::kMillisecond);

// The palette generator on a picture of 236 colours (what "256 palette" gives it).
void BM_CSourcePaletteGenerator_1280x1024_236Colours(benchmark::State &state)
{
    for (auto _ : state) {
        const QStringList lines =
            CSourceGenerator::paletteLines(reducedLike(), QStringLiteral("photo"));
        benchmark::DoNotOptimize(lines.constData());
    }
}
BENCHMARK(BM_CSourcePaletteGenerator_1280x1024_236Colours)->Unit(benchmark::kMillisecond);

// The palette generator given the unreduced photo: about a million colours, which a linear
// search of the colour list could not finish.
void BM_CSourcePaletteGenerator_1280x1024_Unreduced(benchmark::State &state)
{
    for (auto _ : state) {
        const QStringList lines = CSourceGenerator::paletteLines(photo(), QStringLiteral("photo"));
        benchmark::DoNotOptimize(lines.constData());
    }
}
BENCHMARK(BM_CSourcePaletteGenerator_1280x1024_Unreduced)->Unit(benchmark::kMillisecond);

// "256 palette" and "Grayscale" whole: reduction of a copy, then the saved text.
void BM_CSourceSavedPalette_1280x1024(benchmark::State &state)
{
    for (auto _ : state) {
        const QByteArray text = CSourceGenerator::generateSavedText(
            photo(), CSourceGenerator::Mode::Palette, QStringLiteral("photo"));
        benchmark::DoNotOptimize(text.constData());
    }
}
BENCHMARK(BM_CSourceSavedPalette_1280x1024)->Unit(benchmark::kMillisecond);

void BM_CSourceSavedGrayscale_1280x1024(benchmark::State &state)
{
    for (auto _ : state) {
        const QByteArray text = CSourceGenerator::generateSavedText(
            photo(), CSourceGenerator::Mode::Grayscale, QStringLiteral("photo"));
        benchmark::DoNotOptimize(text.constData());
    }
}
BENCHMARK(BM_CSourceSavedGrayscale_1280x1024)->Unit(benchmark::kMillisecond);

} // namespace
