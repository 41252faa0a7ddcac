// The C source window with the text of a 1280 x 1024 true-colour photo (327685 lines): from the
// "C src" click to a painted window and on to the whole text loaded (the first time and again),
// "Copy all" and Ctrl+A Ctrl+C as soon as the text shows, the editor alone from setting the text
// to the same two points, scrolling to the end, a wider window, and Select All + Copy of the
// whole text; with the memory each adds and its peak, and the longest time the window did not
// answer while the text loaded.
#include "app/AppWindows.h"
#include "app/AssetStore.h"
#include "app/MainWindow.h"
#include "app/SettingsStore.h"
#include "app/UserFolders.h"
#include "csource/CSourceEditor.h"
#include "csource/CSourceGenerator.h"
#include "csource/CSourceWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>

#include "BenchPictures.h"
#include "PrivateFolders.h"

namespace {

// One field of /proc/self/status in MB (VmRSS, VmHWM).
double statusMB(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Memory before a measured step: freed heap handed back and the peak reset to the current use,
// so what the step adds and its peak are its own.
double memoryBaseline()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return statusMB("VmRSS");
}

// Counts the paints of a widget.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// How far a run goes: until the window has painted the start of the text and answers again, or
// on until the whole text is in the editor.
enum Until { Painted, WholeText };

// Runs the event loop until the editor has painted after `paintsBefore` paints (and, for
// WholeText, has loaded all of its text), then until nothing is left to do. Returns the longest
// time one pass of the loop took: how long the window could not answer.
double waitFor(Until until, CSourceEditor *editor, const PaintCounter &counter, int paintsBefore)
{
    double longest = 0;
    QElapsedTimer pass;
    while (counter.paints == paintsBefore || (until == WholeText && editor->isLoading())) {
        pass.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        longest = qMax(longest, pass.nsecsElapsed() / 1e6);
    }
    QCoreApplication::processEvents();
    return longest;
}

const QImage &photo()
{
    static const QImage image = BenchPictures::photoLike();
    return image;
}

const QString &photoText()
{
    static const QString text = CSourceGenerator::generateEditorText(
        photo(), CSourceGenerator::Mode::TrueColor, QStringLiteral("photo"));
    return text;
}

void reportMemory(benchmark::State &state, double before)
{
    state.counters["added_MB"] = statusMB("VmRSS") - before;
    state.counters["peak_added_MB"] = statusMB("VmHWM") - before;
}

// The editor's windows, started as the program starts them, with the photo open.
std::unique_ptr<AppWindows> windowsWithPhoto()
{
    auto windows = std::make_unique<AppWindows>();
    windows->mainWindow->show();
    while (!windows->mainWindow->startupComplete())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    windows->mainWindow->document().setPicture(photo());
    // The main window redraws the new picture from a timer; that work is not the C source
    // window's, so it is done before anything is measured.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return windows;
}

// The user's path: "C src" pressed in the main window with the photo open, the C source window
// never shown before.
void BM_CSourceWindowFirstClick_1280x1024(benchmark::State &state)
{
    const auto until = Until(state.range(0));
    PrivateFolders folders;
    double before = 0;
    double stall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto windows = windowsWithPhoto();
        CSourceEditor *editor = windows->cSource->editor();
        PaintCounter counter(editor->viewport());
        before = memoryBaseline();
        state.ResumeTiming();

        windows->mainWindow->findChild<QToolButton *>(QStringLiteral("btnGenCsource"))->click();
        stall = qMax(stall, waitFor(until, editor, counter, 0));

        state.PauseTiming();
        reportMemory(state, before);
        state.counters["lines_in"] = editor->blockCount();
        windows.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["longest_stall_ms"] = stall;
}
BENCHMARK(BM_CSourceWindowFirstClick_1280x1024)
    ->ArgName("whole_text")
    ->Arg(Painted)
    ->Arg(WholeText)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// "C src" pressed again while the window shows the whole text of the last press.
void BM_CSourceWindowClickAgain_1280x1024(benchmark::State &state)
{
    const auto until = Until(state.range(0));
    PrivateFolders folders;
    auto windows = windowsWithPhoto();
    CSourceEditor *editor = windows->cSource->editor();
    PaintCounter counter(editor->viewport());
    windows->mainWindow->findChild<QToolButton *>(QStringLiteral("btnGenCsource"))->click();
    waitFor(WholeText, editor, counter, 0);

    double before = 0;
    double stall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        while (editor->isLoading())
            QCoreApplication::processEvents();
        before = memoryBaseline();
        const int paints = counter.paints;
        state.ResumeTiming();

        windows->mainWindow->findChild<QToolButton *>(QStringLiteral("btnGenCsource"))->click();
        stall = qMax(stall, waitFor(until, editor, counter, paints));

        state.PauseTiming();
        reportMemory(state, before);
        state.ResumeTiming();
    }
    state.counters["longest_stall_ms"] = stall;
}
BENCHMARK(BM_CSourceWindowClickAgain_1280x1024)
    ->ArgName("whole_text")
    ->Arg(Painted)
    ->Arg(WholeText)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// "Copy all" pressed as soon as the window shows the start of the text, until the clipboard has
// all of it.
void BM_CSourceWindowCopyAllRightAway_1280x1024(benchmark::State &state)
{
    PrivateFolders folders;
    auto windows = windowsWithPhoto();
    CSourceWindow *window = windows->cSource;
    CSourceEditor *editor = window->editor();
    PaintCounter counter(editor->viewport());
    qsizetype copied = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int paints = counter.paints;
        windows->mainWindow->findChild<QToolButton *>(QStringLiteral("btnGenCsource"))->click();
        waitFor(Painted, editor, counter, paints);
        state.counters["lines_in"] = editor->blockCount();
        state.ResumeTiming();

        window->findChild<QPushButton *>(QStringLiteral("btnCopyAll"))->click();
        copied = QGuiApplication::clipboard()->text().size();

        state.PauseTiming();
        while (editor->isLoading())
            QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["copied_chars"] = double(copied);
}
BENCHMARK(BM_CSourceWindowCopyAllRightAway_1280x1024)->Unit(benchmark::kMillisecond)->Iterations(3);

// The editor alone, the text already made: setting it and showing the editor.
void BM_CSourceEditorSetTextAndShow_1280x1024(benchmark::State &state)
{
    const auto until = Until(state.range(0));
    const QString &text = photoText();
    CSourceEditor editor;
    editor.resize(640, 330);
    PaintCounter counter(editor.viewport());

    double before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        editor.hide();
        editor.clear();
        QCoreApplication::processEvents();
        before = memoryBaseline();
        const int paints = counter.paints;
        state.ResumeTiming();

        editor.setPlainText(text);
        editor.show();
        waitFor(until, &editor, counter, paints);

        state.PauseTiming();
        reportMemory(state, before);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CSourceEditorSetTextAndShow_1280x1024)
    ->ArgName("whole_text")
    ->Arg(Painted)
    ->Arg(WholeText)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// An editor of the C source window's size showing the whole text.
struct ShownEditor {
    CSourceEditor editor;
    PaintCounter counter{editor.viewport()};
    ShownEditor()
    {
        editor.resize(640, 330);
        editor.show();
        setText();
    }
    void setText()
    {
        const int paints = counter.paints;
        editor.setPlainText(photoText());
        waitFor(WholeText, &editor, counter, paints);
    }
};

// From the top of the whole text to the painted last page.
void BM_CSourceEditorScrollToEnd_1280x1024(benchmark::State &state)
{
    ShownEditor shown;
    QScrollBar *bar = shown.editor.verticalScrollBar();

    double before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        shown.setText(); // a fresh text each time, so no page of it has been shown yet
        before = memoryBaseline();
        const int paints = shown.counter.paints;
        state.ResumeTiming();

        bar->setValue(bar->maximum());
        waitFor(Painted, &shown.editor, shown.counter, paints);

        state.PauseTiming();
        reportMemory(state, before);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CSourceEditorScrollToEnd_1280x1024)->Unit(benchmark::kMillisecond)->Iterations(3);

// The window made wider while the editor shows the whole text, until it has painted again.
void BM_CSourceEditorWider_1280x1024(benchmark::State &state)
{
    ShownEditor shown;
    double before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        shown.editor.resize(640, 330);
        QCoreApplication::processEvents();
        shown.setText(); // a fresh text, laid out only where it was painted
        before = memoryBaseline();
        const int paints = shown.counter.paints;
        state.ResumeTiming();

        shown.editor.resize(800, 330);
        waitFor(Painted, &shown.editor, shown.counter, paints);

        state.PauseTiming();
        reportMemory(state, before);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CSourceEditorWider_1280x1024)->Unit(benchmark::kMillisecond)->Iterations(3);

// Select All and Copy in the editor showing the whole text, until another program would have
// the text: the clipboard asked for its plain text.
void BM_CSourceEditorSelectAllCopy_1280x1024(benchmark::State &state)
{
    ShownEditor shown;
    qsizetype copied = 0;

    double before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QGuiApplication::clipboard()->clear();
        QCoreApplication::processEvents();
        before = memoryBaseline();
        state.ResumeTiming();

        shown.editor.selectAll();
        shown.editor.copy();
        copied = QGuiApplication::clipboard()->mimeData()->text().size();

        state.PauseTiming();
        reportMemory(state, before);
        state.ResumeTiming();
    }
    state.counters["copied_chars"] = double(copied);
}
BENCHMARK(BM_CSourceEditorSelectAllCopy_1280x1024)->Unit(benchmark::kMillisecond)->Iterations(3);

// Ctrl+A and Ctrl+C as soon as the editor shows the start of the text: the rest is loaded
// first, then copied.
void BM_CSourceEditorSelectAllCopyRightAway_1280x1024(benchmark::State &state)
{
    CSourceEditor editor;
    editor.resize(640, 330);
    editor.show();
    PaintCounter counter(editor.viewport());
    qsizetype copied = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int paints = counter.paints;
        editor.setPlainText(photoText());
        waitFor(Painted, &editor, counter, paints);
        state.ResumeTiming();

        for (const auto &keys : {QKeyCombination(Qt::ControlModifier, Qt::Key_A),
                                 QKeyCombination(Qt::ControlModifier, Qt::Key_C)}) {
            QKeyEvent press(QEvent::KeyPress, keys.key(), keys.keyboardModifiers());
            QCoreApplication::sendEvent(&editor, &press);
        }
        copied = QGuiApplication::clipboard()->mimeData()->text().size();
    }
    state.counters["copied_chars"] = double(copied);
}
BENCHMARK(BM_CSourceEditorSelectAllCopyRightAway_1280x1024)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
