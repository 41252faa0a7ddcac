// The C source window with the text of a 1280 x 1024 true-colour photo: from the "C src" click
// to a painted window (the first time and again), the editor alone from setting the text to its
// first paint, scrolling to the end, and Select All + Copy up to the text on the clipboard; each
// with the memory it adds and its peak.
#include "app/AppWindows.h"
#include "app/AssetStore.h"
#include "app/SettingsStore.h"
#include "app/TForm1.h"
#include "app/UserFolders.h"
#include "csource/CSourceEditor.h"
#include "csource/CSourceGenerator.h"
#include "csource/TfrmCsource.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>

#include "BenchPictures.h"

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

// Runs the event loop until the widget has painted after `before` paints, then until nothing
// is left to do: the window answers the user again.
void waitForPaint(const PaintCounter &counter, int before)
{
    while (counter.paints == before)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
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
    windows->Form1->show();
    while (!windows->Form1->startupComplete())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    windows->Form1->setSourceImage(photo());
    QCoreApplication::processEvents();
    return windows;
}

// The user's path: "C src" pressed in the main window with the photo open, until the C source
// window, never shown before, has painted its text.
void BM_CSourceWindowFirstClick_1280x1024(benchmark::State &state)
{
    PrivateFolders folders;
    double before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto windows = windowsWithPhoto();
        TfrmCsource *window = windows->frmCsource;
        PaintCounter counter(window->Memo1->viewport());
        before = memoryBaseline();
        state.ResumeTiming();

        windows->Form1->btnGenCsource->click();
        waitForPaint(counter, 0);

        state.PauseTiming();
        reportMemory(state, before);
        state.counters["lines"] = window->Memo1->blockCount();
        windows.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CSourceWindowFirstClick_1280x1024)->Unit(benchmark::kMillisecond)->Iterations(3);

// "C src" pressed again while the window shows the text of the last press: the old text goes,
// the new one is painted.
void BM_CSourceWindowClickAgain_1280x1024(benchmark::State &state)
{
    PrivateFolders folders;
    auto windows = windowsWithPhoto();
    TfrmCsource *window = windows->frmCsource;
    PaintCounter counter(window->Memo1->viewport());
    windows->Form1->btnGenCsource->click();
    waitForPaint(counter, 0);

    double before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        before = memoryBaseline();
        const int paints = counter.paints;
        state.ResumeTiming();

        windows->Form1->btnGenCsource->click();
        waitForPaint(counter, paints);

        state.PauseTiming();
        reportMemory(state, before);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CSourceWindowClickAgain_1280x1024)->Unit(benchmark::kMillisecond)->Iterations(3);

// An editor of the C source window's size shown with the text.
struct ShownEditor {
    CSourceEditor editor;
    PaintCounter counter{editor.viewport()};
    ShownEditor()
    {
        editor.resize(640, 330);
        editor.setPlainText(photoText());
        show();
    }
    void show()
    {
        const int paints = counter.paints;
        editor.show();
        waitForPaint(counter, paints);
    }
};

// The editor alone, the text already made: setting it, showing the editor, its first paint.
void BM_CSourceEditorSetTextAndShow_1280x1024(benchmark::State &state)
{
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
        waitForPaint(counter, paints);

        state.PauseTiming();
        reportMemory(state, before);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CSourceEditorSetTextAndShow_1280x1024)->Unit(benchmark::kMillisecond)->Iterations(3);

// From the top of the shown text to the painted last page.
void BM_CSourceEditorScrollToEnd_1280x1024(benchmark::State &state)
{
    ShownEditor shown;
    QScrollBar *bar = shown.editor.verticalScrollBar();

    double before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh text each time, so no page of it has been shown yet.
        shown.editor.hide();
        shown.editor.setPlainText(photoText());
        shown.show();
        before = memoryBaseline();
        const int paints = shown.counter.paints;
        state.ResumeTiming();

        bar->setValue(bar->maximum());
        waitForPaint(shown.counter, paints);

        state.PauseTiming();
        reportMemory(state, before);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CSourceEditorScrollToEnd_1280x1024)->Unit(benchmark::kMillisecond)->Iterations(3);

// Select All and Copy in the editor, until another program would have the text: the clipboard
// asked for its plain text.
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

} // namespace
