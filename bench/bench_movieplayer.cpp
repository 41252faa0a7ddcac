// Movie playback timing: 100 frames with 100 ms pauses, each frame's lateness against its due
// time (the first frame due at once, each next one 100 ms after the previous was due). Reports
// the worst lateness and the drift over the run (the last frame's lateness).
#include "movie/MoviePlayer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <algorithm>

static void BM_MoviePlayback_100x100ms(benchmark::State &state)
{
    for (auto _ : state) {
        QList<MoviePlayer::Entry> entries;
        for (int i = 0; i < 100; ++i)
            entries.append({QStringLiteral("f%1.png").arg(i), QByteArray(780, '\x01'), 100});
        MoviePlayer player;
        QElapsedTimer clock;
        qint64 worst = 0;
        qint64 last = 0;
        int frames = 0;
        QEventLoop loop;
        QObject::connect(&player, &MoviePlayer::frameDue, &loop,
                         [&](const QString &, const QByteArray &) {
                             const qint64 late = clock.elapsed() - qint64(frames) * 100;
                             worst = std::max(worst, late);
                             last = late;
                             ++frames;
                         });
        QObject::connect(&player, &MoviePlayer::ended, &loop, &QEventLoop::quit);
        clock.start();
        player.start(entries, 0);
        loop.exec();
        state.counters["worst_late_ms"] = double(worst);
        state.counters["last_late_ms"] = double(last);
        state.counters["frames"] = frames;
    }
}
BENCHMARK(BM_MoviePlayback_100x100ms)->Unit(benchmark::kSecond)->Iterations(1);
