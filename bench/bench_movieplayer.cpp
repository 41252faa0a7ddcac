// Movie playback timing: 100 frames with 100 ms pauses, each frame's lateness against its due
// time (the first frame due at once, each next one 100 ms after the previous was due). Reports
// the worst lateness and the drift over the run (the last frame's lateness): in the process, and
// at the far end of a pseudo-terminal that the serial link writes, as a display receives them.
#include "../tests/display/PtyPair.h"

#include "display/SerialLink.h"
#include "movie/MoviePlayer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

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

// The same run with every frame sent over the serial link to a pseudo-terminal, timed when its
// last byte arrives at the other end.
static void BM_MoviePlaybackOnPty_100x100ms(benchmark::State &state)
{
    for (auto _ : state) {
        PtyPair pty;
        SerialLink link;
        link.SetComPort(pty.slaveName());
        link.SetBaudRate(QStringLiteral("500000"));
        link.SetAutoCR(false);
        link.SetLineEnd(QString());
        QEventLoop up;
        QObject::connect(&link, &SerialLink::OnConnected, &up, &QEventLoop::quit);
        QTimer::singleShot(3000, &up, &QEventLoop::quit);
        link.SetActive(true);
        link.SetConnected(true);
        if (!link.Connected())
            up.exec();
        if (!link.Connected()) {
            state.SkipWithError("the link did not come up on the pseudo-terminal");
            return;
        }
        constexpr int Frames = 100;
        constexpr int FrameBytes = 780;
        QList<MoviePlayer::Entry> entries;
        for (int i = 0; i < Frames; ++i)
            entries.append({QString(), QByteArray(FrameBytes, char(i + 1)), 100});
        MoviePlayer player;
        QObject::connect(
            &player, &MoviePlayer::frameDue, &player,
            [&link](const QString &, const QByteArray &frame) { link.SendString(frame); });
        QElapsedTimer clock;
        clock.start();
        // The first frame one play-timer interval after the start, as the Movie Maker does.
        player.start(entries, 100);
        qint64 received = 0;
        qint64 worst = 0;
        qint64 last = 0;
        int frames = 0;
        while (frames < Frames && clock.elapsed() < 30000) {
            received += pty.readBytes(1, 5).size();
            while (frames < Frames && received >= qint64(frames + 1) * FrameBytes) {
                const qint64 late = clock.elapsed() - qint64(frames + 1) * 100;
                worst = std::max(worst, late);
                last = late;
                ++frames;
            }
        }
        player.stop();
        link.SetConnected(false);
        state.counters["worst_late_ms"] = double(worst);
        state.counters["last_late_ms"] = double(last);
        state.counters["frames"] = frames;
    }
}
BENCHMARK(BM_MoviePlaybackOnPty_100x100ms)->Unit(benchmark::kSecond)->Iterations(1);
