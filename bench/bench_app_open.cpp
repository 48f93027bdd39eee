// Opening a model file in a document window against reading it alone: what
// the window adds (grids, lists, status bar, equipment panel) must not grow
// with the mine. BM_OpenFresh is the user's first wait: a new process that
// starts the application and the frame, opens the file in a document
// window and paints it, timed from outside up to the paint, in turn with
// the plain read-and-inflate process of the same file. In a running
// program: BM_FirstOpenInRunningProgram is the first File > Open through
// the frame up to the paint, in a process whose memory is still new;
// BM_OpenThroughFrame opens, closes and opens again in one process.
#include "bench/BenchFrame.h"
#include "bench/BenchGridPaint.h"
#include "bench/BenchMain.h"
#include "bench/BenchMemory.h"
#include "bench/BenchProcess.h"
#include "bench/BenchSupport.h"

#include "app/document/ChildUnit.h"
#include "app/frame/MainUnit.h"
#include "model/base/VectorState.h"
#include "model/document/DocumentState.h"
#include "model/files/ModelFile.h"
#include "program/DocumentHooks.h"

#include "tests/support/FakeMessageService.h"
#include "tools/minegen/GeneratedMines.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

// The generated mine of mkdemo --large N (seed 1), as the user makes it.
bool WriteGeneratedMine(const QString& path, int workings)
{
    TDocumentState doc;
    GenerateLargeDocument(doc, workings, 1);
    TFakeMessageService messages;
    return SaveToFile(doc, path, messages);
}

QString SampleFile(long workings)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mine-%1.tnv").arg(workings));
    if (!QFileInfo::exists(path))
        WriteGeneratedMine(path, int(workings));
    return path;
}

std::string g_self; // this program, for the fresh processes

long MinorFaults()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return use.ru_minflt;
}

// File > Open as the user reaches it, until its grids are painted. Not
// inlined: a profiler's toggle can take it by name.
[[gnu::noinline]] void OpenAndPaint(TMainForm& frame)
{
    TGridPaintWatch watch;
    frame.Action(QStringLiteral("actFileOpen"))->trigger();
    if (!watch.Wait())
        std::_Exit(1);
}

// Closes every document window and deletes it now: processEvents outside
// an event loop never runs the deferred deletes.
void CloseAll(TMainForm& frame)
{
    for (IFrameDocument* doc : frame.DocumentWindows())
        frame.CloseDocumentWindow(doc);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// The program started and shown, then File > Open of the file `count`
// times, closed after each; one line for each open, timed inside up to the
// paint: milliseconds, then the pages it touched for the first time. The
// first open is the user's first wait in a running program (nothing of the
// mine's memory touched before); a profiler takes the opens by name
// (valgrind --toggle-collect=*OpenAndPaint*).
int OpenAgain(int argc, char** argv, const QString& path, int count)
{
    UseOffscreenByDefault();
    QApplication app(argc, argv);
    ClearUpperVectorState();
    TFakeMessageService messages;
    const std::unique_ptr<TMainForm> frame = ShownFrame(messages, [path] { return QStringList{path}; });
    WaitExposed(*frame);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            CloseAll(*frame);
        const long faults = MinorFaults();
        const double resident = StatusMb("VmRSS:");
        const auto t0 = std::chrono::steady_clock::now();
        OpenAndPaint(*frame);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (frame->DocumentCount() != 1 || !frame->GetActiveChild()->FrameState().HasFile)
            std::_Exit(1);
        const long touched = MinorFaults() - faults;
        // What the program holds once the open has settled, not its transients.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 500)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        std::printf("%.3f %ld %.3f\n", ms, touched, StatusMb("VmRSS:") - resident);
    }
    std::fflush(stdout);
    // Out without tearing down, as after the fresh open.
    std::_Exit(0);
}

// In the fresh process: the application, the frame, the file opened in a
// document window and painted; then one line, and out without tearing
// down (the user waits for the paint, not for the exit).
int OpenFresh(int argc, char** argv, const QString& path)
{
    UseOffscreenByDefault();
    QApplication app(argc, argv);
    ClearUpperVectorState();
    TFakeMessageService messages;
    const std::unique_ptr<TMainForm> frame = ShownFrame(messages);
    QApplication::processEvents();
    TGridPaintWatch watch;
    auto* doc = dynamic_cast<TChildForm*>(frame->NewDocumentWindow());
    if (!doc || doc->OpenFile(path) != TOpenResult::Read || !watch.Wait())
        std::_Exit(1);
    std::printf("painted\n");
    std::fflush(stdout);
    std::_Exit(0);
}

} // namespace

// The same file through a new document window of the frame, and (Arg 1)
// into a bare document state beside the same frame, to compare the two
// under the same conditions. A warm process opening again and again: the
// figure before BM_OpenFresh, kept beside it.
static void BM_OpenInDocumentWindow(benchmark::State& state)
{
    const bool bare = state.range(1) != 0;
    const QString path = SampleFile(BenchSize(state.range(0)));
    TFakeMessageService messages;
    const std::unique_ptr<TMainForm> shown = ShownFrame(messages);
    TMainForm& frame = *shown;
    for (auto _ : state) {
        if (bare) {
            state.PauseTiming();
            auto doc = std::make_unique<TDocumentState>();
            state.ResumeTiming();
            benchmark::DoNotOptimize(LoadFromFile(*doc, path, messages, TSchemaScale::Current()));
            state.PauseTiming();
            doc.reset();
            state.ResumeTiming();
            continue;
        }
        state.PauseTiming();
        auto* doc = dynamic_cast<TChildForm*>(frame.NewDocumentWindow());
        QApplication::processEvents();
        state.ResumeTiming();
        benchmark::DoNotOptimize(doc->OpenFile(path));
        // What the event loop paints next belongs to the opening too.
        QApplication::processEvents();
        state.PauseTiming();
        doc->ForceClose();
        // The closed window deletes itself later, and processEvents outside
        // an event loop never runs that: without this every repetition kept
        // its window and its mine.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenInDocumentWindow)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

// The running program's File > Open up to the paint, the window closed
// between the opens outside the timing; faults counts the pages an open
// touches for the first time.
static void BM_OpenThroughFrame(benchmark::State& state)
{
    const long workings = BenchSize(state.range(0));
    const QString path = SampleFile(workings);
    TFakeMessageService messages;
    const std::unique_ptr<TMainForm> frame = ShownFrame(messages, [path] { return QStringList{path}; });
    QApplication::processEvents();
    long faults = 0;
    for (auto _ : state) {
        const long before = MinorFaults();
        OpenAndPaint(*frame);
        state.PauseTiming();
        faults += MinorFaults() - before;
        IFrameDocument* doc = frame->GetActiveChild();
        if (frame->DocumentCount() != 1 || !doc || doc->FrameState().BranchCount != workings) {
            state.SkipWithError("the frame did not open the file");
            break;
        }
        CloseAll(*frame);
        state.ResumeTiming();
    }
    state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OpenThroughFrame)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The first File > Open of a running program, each in a process of its
// own, up to the grids painted; the process's start is not counted.
// steady_B_per_working: the resident size the open added, half a second
// after the paint, the largest of the runs.
static void BM_FirstOpenInRunningProgram(benchmark::State& state)
{
    const QString path = SampleFile(BenchSize(state.range(0)));
    const std::vector<std::string> first = {g_self, "--open-again=1," + path.toStdString()};
    const std::vector<std::string> plain = {TNV_PLAIN_INFLATE, path.toStdString()};
    double faults = 0, open = 0, plainWhole = 0, grown = 0;
    for (auto _ : state) {
        std::string out;
        const double p = RunProcess(plain, nullptr);
        if (RunProcess(first, &out) < 0 || out.empty() || p < 0) {
            state.SkipWithError("the program did not open the file");
            break;
        }
        char* rest = nullptr;
        const double seconds = std::strtod(out.c_str(), &rest) / 1000;
        state.SetIterationTime(seconds);
        faults += std::strtod(rest, &rest);
        grown = std::max(grown, std::strtod(rest, nullptr));
        open += seconds;
        plainWhole += p;
    }
    state.counters["faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
    // The plain process whole, its start included, beside the open alone.
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["plain_ms"] = 1000 * plainWhole / n;
    state.counters["x_plain"] = plainWhole > 0 ? open / plainWhole : 0;
    // What the process holds more once the mine is shown, per working.
    state.counters["steady_B_per_working"] = grown * 1048576.0 / double(BenchSize(state.range(0)));
}
BENCHMARK(BM_FirstOpenInRunningProgram)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(BenchTiny() ? 1 : 7)
    ->Unit(benchmark::kMillisecond);

// Fresh processes in turn with the plain read-and-inflate process of the
// same file; x_plain is their ratio.
static void BM_OpenFresh(benchmark::State& state)
{
    const QString path = SampleFile(BenchSize(state.range(0)));
    const std::vector<std::string> open = {g_self, "--open-fresh=" + path.toStdString()};
    const std::vector<std::string> plain = {TNV_PLAIN_INFLATE, path.toStdString()};
    double whole = 0, plainWhole = 0;
    for (auto _ : state) {
        std::string out;
        const double w = RunProcess(open, &out, true);
        const double p = RunProcess(plain, nullptr);
        if (w < 0 || p < 0 || out.rfind("painted", 0) != 0) {
            state.SkipWithError("the fresh process did not open the file");
            break;
        }
        whole += w;
        plainWhole += p;
        state.SetIterationTime(w);
    }
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["plain_ms"] = 1000 * plainWhole / n;
    state.counters["x_plain"] = plainWhole > 0 ? whole / plainWhole : 0;
}
BENCHMARK(BM_OpenFresh)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(BenchTiny() ? 1 : 7)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Process-wide, as the program sets it before its first document.
    SetProgramAllocatorPolicy();
    g_self = argv[0];
    // On a display the windows are painted as the user sees them (run under
    // xvfb with a window manager); offscreen only without one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Modes of the processes above, and for profiling: --write-sample=N,PATH
    // writes the generated mine of N workings; --open-again=COUNT,PATH opens a
    // file COUNT times in a running program.
    auto split = [](const char* arg, long& n, QString& path) {
        const QString a = QString::fromLocal8Bit(arg);
        const qsizetype comma = a.indexOf(u',');
        n = a.left(comma).toLong();
        path = a.mid(comma + 1);
        return comma > 0 && n > 0;
    };
    for (int i = 1; i < argc; ++i) {
        long n = 0;
        QString path;
        if (std::strncmp(argv[i], "--open-fresh=", 13) == 0)
            return OpenFresh(1, argv, QString::fromLocal8Bit(argv[i] + 13));
        if (std::strncmp(argv[i], "--write-sample=", 15) == 0)
            return split(argv[i] + 15, n, path) && WriteGeneratedMine(path, int(n)) ? 0 : 1;
        if (std::strncmp(argv[i], "--open-again=", 13) == 0)
            return split(argv[i] + 13, n, path) ? OpenAgain(1, argv, path, int(n)) : 1;
    }
    return RunBenchmarks<QApplication>(argc, argv, {.PrivateFolders = true, .AtEnd = {}});
}
