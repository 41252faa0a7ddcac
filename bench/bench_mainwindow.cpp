// The editor's main window: time from creating the windows to a ready main window, and the
// whole RefreshGrid (render, grid, texts, caption) as the user triggers it.
#include "app/AppWindows.h"
#include "app/AssetStore.h"
#include "app/SettingsStore.h"
#include "app/MainWindow.h"
#include "app/UserFolders.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSlider>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Points settings, documents and assets into a temporary folder for the benchmark's life.
struct PrivateFolders {
    QTemporaryDir dir;
    PrivateFolders()
    {
        SettingsStore::setLocationOverride(dir.filePath(QStringLiteral("config")));
        UserFolders::setDocumentsOverride(dir.filePath(QStringLiteral("Documents")));
        AssetStore::setFolderOverride(dir.filePath(QStringLiteral("assets")) + QLatin1Char('/'));
    }
    ~PrivateFolders()
    {
        SettingsStore::setLocationOverride(QString());
        UserFolders::setDocumentsOverride(QString());
        AssetStore::setFolderOverride(QString());
    }
};

std::unique_ptr<AppWindows> startedWindows()
{
    auto windows = std::make_unique<AppWindows>();
    windows->Form1->show();
    while (!windows->Form1->startupComplete())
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

// RefreshGrid of the main window with grid and cross on, for a picture of range(0) x range(1)
// at the largest magnification it allows.
static void BM_RefreshGrid(benchmark::State &state)
{
    PrivateFolders folders;
    auto windows = startedWindows();
    MainWindow *form = windows->Form1;
    form->cbxGrid->setChecked(true);
    form->cbxCross->setChecked(true);
    form->NewBlankPicture(int(state.range(0)), int(state.range(1)), 0x3050A0);
    form->TrackBar1->setValue(30);
    state.counters["magnification"] = form->TrackBar1->value();
    for (auto _ : state)
        form->RefreshGrid();
}
BENCHMARK(BM_RefreshGrid)->Args({64, 16})->Args({1280, 1024})->Unit(benchmark::kMillisecond);
