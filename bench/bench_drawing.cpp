// The pointer tools: a bucket fill of a photo-sized single-colour region, and one pen drag step
// on the magnified view as the mouse delivers it (picture cell, view cells, grid over them).
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "picture/ImageControl.h"
#include "picture/PictureView.h"
#include "tools/Raster.h"

#include "PrivateFolders.h"
#include <QCoreApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>
#include <memory>

static void BM_BucketFill_1280x1024(benchmark::State &state)
{
    QImage plain(1280, 1024, QImage::Format_RGB32);
    plain.fill(qRgb(10, 20, 30));
    for (auto _ : state) {
        state.PauseTiming();
        QImage picture = plain.copy();
        state.ResumeTiming();
        const QRect filled = Raster::floodFill(picture, QPoint(640, 512), qRgb(200, 0, 0));
        benchmark::DoNotOptimize(filled);
    }
}
BENCHMARK(BM_BucketFill_1280x1024)->Unit(benchmark::kMillisecond);

// One mouse move of a pen stroke on a 64 x 16 picture at x30 with grid and cross, the pointer
// going back and forth between two neighbouring cells.
static void BM_PenDragStep_64x16_x30(benchmark::State &state)
{
    PrivateFolders folders;
    auto windows = std::make_unique<AppWindows>();
    MainWindow *form = windows->mainWindow;
    form->show();
    while (!form->startupComplete())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QImage picture(64, 16, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 0));
    form->document().setPicture(picture);
    form->view().setGridShown(true);
    form->view().setCrossShown(true);
    form->view().setRequestedMagnification(30);
    form->refreshView();
    ImageControl *canvas = form->view().canvas();
    const auto send = [canvas](QEvent::Type type, QPoint at, Qt::MouseButton button,
                               Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, canvas->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &event);
    };
    send(QEvent::MouseButtonPress, QPoint(15, 15), Qt::LeftButton, Qt::LeftButton);
    int i = 0;
    for (auto _ : state) {
        const QPoint at((i++ % 2 == 0 ? 45 : 15), 15);
        send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, QPoint(15, 15), Qt::LeftButton, Qt::NoButton);
    state.counters["magnification"] = form->view().magnification();
}
BENCHMARK(BM_PenDragStep_64x16_x30)->Unit(benchmark::kMicrosecond);
