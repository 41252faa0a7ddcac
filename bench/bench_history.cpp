// The undo history: the cost of an edit's push and store, of undo and redo, and the memory that
// 100 edits of a large picture keep.
#include "picture/HistoryRing.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Smooth gradients with a little grain everywhere, as a photo has: no two neighbouring pixels
// are sure to be equal.
QImage photoLike(int w, int h, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *px = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int grain = int(random.bounded(13)) - 6;
            const int r = int(128 + 100 * std::sin(x * 0.01) * std::cos(y * 0.013)) + grain;
            const int g = (x * 255 / w + y * 60 / h) % 256 + grain;
            const int b = int(128 + 90 * std::sin((x + y) * 0.007)) + grain;
            px[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
        }
    }
    return image;
}

// The n-th of a round of typical edits: a pen stroke, a line, a bucket fill of a region, a
// pasted block, each over part of the picture.
void typicalEdit(QImage &picture, QRandomGenerator &random, int n)
{
    QPainter painter(&picture);
    const QColor colour(int(random.bounded(256)), int(random.bounded(256)),
                        int(random.bounded(256)));
    const int w = picture.width();
    const int h = picture.height();
    switch (n % 4) {
    case 0: {
        painter.setPen(QPen(colour, 1 + random.bounded(5)));
        QPoint at(random.bounded(w), random.bounded(h));
        for (int i = 0; i < 8; ++i) {
            const QPoint next = at + QPoint(random.bounded(161) - 80, random.bounded(161) - 80);
            painter.drawLine(at, next);
            at = next;
        }
        break;
    }
    case 1:
        painter.setPen(QPen(colour, 1 + random.bounded(3)));
        painter.drawLine(random.bounded(w), random.bounded(h), random.bounded(w),
                         random.bounded(h));
        break;
    case 2: {
        const int rw = 50 + random.bounded(250);
        const int rh = 50 + random.bounded(250);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(random.bounded(w - rw), random.bounded(h - rh), rw, rh);
        break;
    }
    default: {
        const int bw = 32 + random.bounded(224);
        const int bh = 32 + random.bounded(224);
        painter.drawImage(random.bounded(w - bw), random.bounded(h - bh),
                          photoLike(bw, bh, random.generate()));
        break;
    }
    }
}

// The smallest edit: a few pixels of one colour, at a place that moves with n.
void smallEdit(QImage &picture, int n)
{
    const QRect rect =
        QRect((n * 37) % picture.width(), (n * 11) % picture.height(), 4, 4) & picture.rect();
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            picture.setPixel(x, y, qRgb(n % 256, 128, 255 - n % 256));
}

// A full ring after 100 small edits, picture left at the latest state.
void fillRing(HistoryRing &ring, QImage &picture)
{
    for (int n = 0; n < HistoryRing::SlotCount; ++n) {
        ring.push(picture);
        smallEdit(picture, n);
        ring.store(picture);
    }
}

void reportMegabytes(benchmark::State &state, const HistoryRing &ring)
{
    state.counters["MB"] = double(ring.memoryBytes()) / 1e6;
    // The same pictures kept as whole RGB32 copies, for comparison.
    state.counters["wholeCopiesMB"] = 100.0 * 1280 * 1024 * 4 / 1e6;
}

// One edit's history work: push, a small change, store. After the first 100 iterations the
// ring is full, so the shift is part of what is timed.
void historyPush(benchmark::State &state, int w, int h)
{
    QImage picture = photoLike(w, h, 1);
    HistoryRing ring;
    int n = 0;
    for (auto _ : state) {
        ring.push(picture);
        smallEdit(picture, n++);
        ring.store(picture);
    }
    benchmark::DoNotOptimize(ring.historyPos());
}

void historyStep(benchmark::State &state, int w, int h, bool backwards)
{
    QImage picture = photoLike(w, h, 2);
    HistoryRing ring;
    fillRing(ring, picture);
    if (!backwards)
        while (ring.undo(&picture)) {
        }
    for (auto _ : state) {
        const bool stepped = backwards ? ring.undo(&picture) : ring.redo(&picture);
        if (!stepped) {
            state.PauseTiming();
            if (backwards)
                while (ring.redo(&picture)) {
                }
            else
                while (ring.undo(&picture)) {
                }
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(picture.constBits());
    }
}

void BM_HistoryPush_1280x1024(benchmark::State &state)
{
    historyPush(state, 1280, 1024);
}

void BM_HistoryPush_16x16(benchmark::State &state)
{
    historyPush(state, 16, 16);
}

void BM_HistoryUndo_1280x1024(benchmark::State &state)
{
    historyStep(state, 1280, 1024, true);
}

void BM_HistoryUndo_16x16(benchmark::State &state)
{
    historyStep(state, 16, 16, true);
}

void BM_HistoryRedo_1280x1024(benchmark::State &state)
{
    historyStep(state, 1280, 1024, false);
}

void BM_HistoryRedo_16x16(benchmark::State &state)
{
    historyStep(state, 16, 16, false);
}

// What 100 typical edits of a photo keep (the bar is 150 MB); the time is that of the 100 edits
// with their push and store.
void BM_HistoryMemory_100Edits_1280x1024(benchmark::State &state)
{
    for (auto _ : state) {
        QImage picture = photoLike(1280, 1024, 3);
        QRandomGenerator random(42);
        HistoryRing ring;
        for (int n = 0; n < 100; ++n) {
            ring.push(picture);
            typicalEdit(picture, random, n);
            ring.store(picture);
        }
        state.PauseTiming();
        reportMegabytes(state, ring);
        state.ResumeTiming();
    }
}

// The worst case: every edit changes every pixel (invert), so no slot can share with another.
void BM_HistoryMemory_100Inverts_1280x1024(benchmark::State &state)
{
    for (auto _ : state) {
        QImage picture = photoLike(1280, 1024, 4);
        HistoryRing ring;
        for (int n = 0; n < 100; ++n) {
            ring.push(picture);
            picture.invertPixels();
            ring.store(picture);
        }
        state.PauseTiming();
        reportMegabytes(state, ring);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_HistoryPush_1280x1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryPush_16x16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistoryUndo_1280x1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryUndo_16x16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistoryRedo_1280x1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryRedo_16x16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistoryMemory_100Edits_1280x1024)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HistoryMemory_100Inverts_1280x1024)->Unit(benchmark::kMillisecond)->Iterations(1);
