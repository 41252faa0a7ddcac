// The view refresh: rendering the scaled picture and drawing its grid and cross.
#include "picture/ScaledView.h"

#include <QImage>
#include <benchmark/benchmark.h>

namespace {

// A picture whose neighbouring pixels differ, so nothing can be shortcut on runs of a colour.
QImage varied(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int r = 0; r < h; ++r) {
        QRgb *px = reinterpret_cast<QRgb *>(image.scanLine(r));
        for (int c = 0; c < w; ++c)
            px[c] = qRgb(c * 7, r * 13, (c + r) * 3);
    }
    return image;
}

void refreshGrid(benchmark::State &state, int w, int h, int s)
{
    const QImage source = varied(w, h);
    ScaledView::GridOptions options;
    options.grid = true;
    options.cross = true;
    options.crossDoubleWidth = true;
    options.crossDashLine = true;
    for (auto _ : state) {
        QImage scaled = ScaledView::renderScaled(source, s);
        ScaledView::drawGridAndCross(scaled, s, options);
        benchmark::DoNotOptimize(scaled.constBits());
        benchmark::ClobberMemory();
    }
    state.counters["magnification"] = s;
    state.SetBytesProcessed(state.iterations() * qint64(w) * s * h * s * 4);
}

void BM_RefreshGridRender_64x16_x30(benchmark::State &state)
{
    refreshGrid(state, 64, 16, 30);
}

void BM_RefreshGridRender_1280x1024_max(benchmark::State &state)
{
    refreshGrid(state, 1280, 1024, ScaledView::effectiveMagnification(1280, 1024, 30));
}

} // namespace

BENCHMARK(BM_RefreshGridRender_64x16_x30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshGridRender_1280x1024_max)->Unit(benchmark::kMillisecond);
