// The editor's main window: time from creating the windows to a ready main window, and the
// whole view refresh (render, grid, texts, caption) as the user triggers it.
#include "app/AppWindows.h"
#include "app/AssetStore.h"
#include "app/MainWindow.h"
#include "app/SettingsStore.h"
#include "app/UserFolders.h"
#include "picture/PictureView.h"

#include "PrivateFolders.h"
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSlider>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

std::unique_ptr<AppWindows> startedWindows()
{
    auto windows = std::make_unique<AppWindows>();
    windows->mainWindow->show();
    while (!windows->mainWindow->startupComplete())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return windows;
}

} // namespace

static void BM_StartToReadyMainWindow(benchmark::State &state)
{
    PrivateFolders folders;

    for (auto _ : state) {
        auto windows = startedWindows();
        state.PauseTiming();
        windows.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToReadyMainWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

// The main window's view refresh with grid and cross on, for a picture of range(0) x range(1)
// at the largest magnification it allows.
static void BM_RefreshView(benchmark::State &state)
{
    PrivateFolders folders;
    auto windows = startedWindows();
    MainWindow *form = windows->mainWindow;
    form->view().setGridShown(true);
    form->view().setCrossShown(true);
    QImage picture(int(state.range(0)), int(state.range(1)), QImage::Format_RGB32);
    picture.fill(qRgb(0xA0, 0x50, 0x30));
    form->document().setPicture(picture);
    form->view().setRequestedMagnification(30);
    form->refreshView();
    state.counters["magnification"] = form->view().magnification();
    for (auto _ : state)
        form->refreshView();
}
BENCHMARK(BM_RefreshView)->Args({64, 16})->Args({1280, 1024})->Unit(benchmark::kMillisecond);
