// Building the display frames that every redraw sends while "Display from RAM " is checked.
#include "display/DisplayFrame.h"

#include <QImage>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

// Every pixel its own colour: the most palette entries a 64 x 16 picture can have.
QImage distinctColours(int w, int h)
{
    QRandomGenerator random(7);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 16, int(random.bounded(256))));
    return image;
}

// Drawn pixel art: a few colours in runs.
QImage pixelArt(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    static const QRgb colours[] = {qRgb(0, 0, 0),     qRgb(255, 0, 0),   qRgb(0, 255, 0),
                                   qRgb(0, 0, 255),   qRgb(255, 255, 0), qRgb(255, 255, 255),
                                   qRgb(128, 0, 128), qRgb(0, 128, 128)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, colours[((x / 5) + (y / 3)) % 8]);
    return image;
}

void BM_BuildFrame_64x16_TrueColor(benchmark::State &state)
{
    const QImage picture = distinctColours(64, 16);
    for (auto _ : state)
        benchmark::DoNotOptimize(DisplayFrame::build(picture, DisplayFrame::ColorMode::True, 0, 0));
}
BENCHMARK(BM_BuildFrame_64x16_TrueColor);

// Arg 0: a few colours as drawn; arg 1: 1024 distinct colours, so the palette is as long as
// it gets ("Mono", no reduction).
void BM_BuildFrame_64x16_Palette(benchmark::State &state)
{
    const QImage picture = state.range(0) == 0 ? pixelArt(64, 16) : distinctColours(64, 16);
    for (auto _ : state)
        benchmark::DoNotOptimize(DisplayFrame::build(picture, DisplayFrame::ColorMode::Mono, 0, 0));
}
BENCHMARK(BM_BuildFrame_64x16_Palette)->Arg(0)->Arg(1);

// "8-bit" reduces a copy first; the reduction dominates.
void BM_BuildFrame_64x16_Palette256(benchmark::State &state)
{
    const QImage picture = distinctColours(64, 16);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            DisplayFrame::build(picture, DisplayFrame::ColorMode::Palette256, 0, 0));
}
BENCHMARK(BM_BuildFrame_64x16_Palette256);

} // namespace
