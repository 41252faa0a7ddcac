// Time from creating the editor's windows to a ready main window (start-up finished).
#include "app/AppWindows.h"
#include "app/AssetStore.h"
#include "app/SettingsStore.h"
#include "app/TForm1.h"
#include "app/UserFolders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

// Each iteration builds a fresh set of windows and is timed from their construction until
// startupComplete, serving events in slices of at most 5 ms. Tearing the windows down is paused
// out of the timing.
static void BM_StartToReadyMainWindow(benchmark::State &state)
{
    // Never the user's own settings or documents.
    QTemporaryDir dir;
    SettingsStore::setLocationOverride(dir.filePath(QStringLiteral("config")));
    UserFolders::setDocumentsOverride(dir.filePath(QStringLiteral("Documents")));
    AssetStore::setFolderOverride(dir.filePath(QStringLiteral("assets")) + QLatin1Char('/'));

    for (auto _ : state) {
        auto windows = std::make_unique<AppWindows>();
        windows->Form1->show();
        while (!windows->Form1->startupComplete())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.PauseTiming();
        windows.reset();
        // Serves the events left by the teardown while timing is paused, so that they are not
        // charged to the next iteration.
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    // Each override is reset with an empty string once the loop has ended.
    SettingsStore::setLocationOverride(QString());
    UserFolders::setDocumentsOverride(QString());
    AssetStore::setFolderOverride(QString());
}
BENCHMARK(BM_StartToReadyMainWindow)->Unit(benchmark::kMillisecond)->Iterations(20);
