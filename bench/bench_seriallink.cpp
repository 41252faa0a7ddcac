// The serial link on a pseudo-terminal: from a queued frame to its bytes on the master side
// (median and 99th percentile), and a burst of 1000 frames of 780 bytes.
#include "../tests/display/PtyPair.h"

#include "display/SerialLink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Points the link at the slave side at 500000 baud, with auto CR off and an empty line end, as the
// byte-exact checks below need. Then it waits at most 3 s for OnConnected and returns whether it
// came.
bool bringUp(SerialLink &link, const PtyPair &pty)
{
    link.SetComPort(pty.slaveName());
    link.SetBaudRate(QStringLiteral("500000"));
    link.SetAutoCR(false);
    link.SetLineEnd(QString());
    bool connected = false;
    QEventLoop loop;
    QObject::connect(&link, &SerialLink::OnConnected, &loop, [&] {
        connected = true;
        loop.quit();
    });
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    link.SetActive(true);
    link.SetConnected(true);
    // The connection may already be reported during SetConnected. The loop runs only if it was
    // not, and the 3 s single shot ends it if it never comes.
    if (!connected)
        loop.exec();
    return connected;
}

// Reads count bytes as soon as they arrive, serving events between polls.
QByteArray readNow(PtyPair &pty, qsizetype count)
{
    QByteArray out;
    QElapsedTimer limit;
    limit.start();
    // Gives up after 5 s, so a caller can get fewer than count bytes and has to check the size
    // itself.
    while (out.size() < count && limit.elapsed() < 5000) {
        out += pty.readAvailable();
        if (out.size() < count)
            QCoreApplication::processEvents();
    }
    return out;
}

// Starts with the index as six zero-padded digits (frame 42 starts "000042"), then bytes that
// depend on both index and position. A lost or reordered frame therefore changes the stream that
// the burst compares.
QByteArray frame780(int i)
{
    QByteArray frame = QByteArray::number(i).rightJustified(6, '0');
    for (int k = frame.size(); k < 780; ++k)
        frame += char((i * 31 + k) & 0xFF);
    return frame;
}

void BM_ZelComPort_QueuedFrameToPty(benchmark::State &state)
{
    PtyPair pty;
    SerialLink link;
    if (!bringUp(link, pty)) {
        state.SkipWithError("the link did not open");
        return;
    }
    const int frameSize = int(state.range(0));
    const QByteArray frame(frameSize, '\x5A');
    std::vector<double> samples;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        link.SendString(frame);
        const QByteArray got = readNow(pty, frameSize);
        // Microseconds from queuing the frame to reading its last byte.
        samples.push_back(clock.nsecsElapsed() / 1000.0);
        if (got.size() != frameSize) {
            state.SkipWithError("bytes missing");
            return;
        }
        // Lets the worker's progress report through before the next frame.
        while (link.GetQueue() > 0)
            QCoreApplication::processEvents();
    }
    std::sort(samples.begin(), samples.end());
    // After sorting, the median is the middle sample: index 1000 of 2000, and p99 is index 1980.
    // The min keeps the index inside the vector when there are only a few samples.
    state.counters["median_us"] = samples[samples.size() / 2];
    state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}
BENCHMARK(BM_ZelComPort_QueuedFrameToPty)->Arg(780)->Arg(3084)->Iterations(2000)->UseRealTime();

void BM_ZelComPort_Burst1000x780(benchmark::State &state)
{
    PtyPair pty;
    SerialLink link;
    if (!bringUp(link, pty)) {
        state.SkipWithError("the link did not open");
        return;
    }
    QByteArray expected;
    std::vector<QByteArray> frames;
    for (int i = 0; i < 1000; ++i) {
        frames.push_back(frame780(i));
        expected += frames.back();
    }
    for (auto _ : state) {
        for (const QByteArray &frame : frames)
            link.SendString(frame);
        const QByteArray got = readNow(pty, expected.size());
        if (got != expected) {
            state.SkipWithError("bytes lost or reordered");
            return;
        }
    }
    // 1000 frames of 780 bytes each: 780000 bytes per iteration.
    state.SetBytesProcessed(state.iterations() * expected.size());
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ZelComPort_Burst1000x780)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the device hanging up (the master closed) to the link reporting its disconnection: the
// worker closes the port on the hang-up itself, not at its next 100 ms tick.
void BM_ZelComPort_HangUpToDisconnected(benchmark::State &state)
{
    std::vector<double> samples;
    for (auto _ : state) {
        // Building the pair and bringing the link up stay outside the timing; only the span from
        // closing the master to the report is timed.
        state.PauseTiming();
        auto pty = std::make_unique<PtyPair>();
        SerialLink link;
        if (!bringUp(link, *pty)) {
            state.SkipWithError("the link did not open");
            return;
        }
        // Somewhere between two ticks of the worker.
        QEventLoop settle;
        // Waits between 20 and 99 ms depending on the number of samples taken (0 gives 20, 1 gives
        // 33, 7 gives 31), so the hang-ups land at different points between the worker's ticks.
        QTimer::singleShot(20 + int(samples.size() * 13 % 80), &settle, &QEventLoop::quit);
        settle.exec();
        bool gone = false;
        QEventLoop loop;
        QObject::connect(&link, &SerialLink::OnDisconnected, &loop, [&] {
            gone = true;
            loop.quit();
        });
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        pty->closeMaster();
        if (!gone)
            loop.exec();
        // The time is recorded even when no report came; the benchmark is then skipped.
        samples.push_back(clock.nsecsElapsed() / 1000.0);
        if (!gone) {
            state.SkipWithError("the hang-up was not reported");
            return;
        }
    }
    std::sort(samples.begin(), samples.end());
    state.counters["median_us"] = samples[samples.size() / 2];
    // The largest sample, which is last after the sort.
    state.counters["worst_us"] = samples.back();
}
BENCHMARK(BM_ZelComPort_HangUpToDisconnected)->Iterations(20)->UseRealTime();

} // namespace
