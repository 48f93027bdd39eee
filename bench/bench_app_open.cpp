// Opening a model file in a document window against reading it alone: what
// the window adds (grids, lists, status bar, equipment panel) must not grow
// with the mine. BM_OpenFresh is the user's first wait: a new process that
// starts the application and the frame, opens the file in a document
// window and paints it, timed from outside up to the paint, in turn with
// the plain read-and-inflate process of the same file.
#include "bench/BenchFrame.h"
#include "bench/BenchMain.h"
#include "bench/BenchProcess.h"
#include "bench/BenchSupport.h"

#include "app/document/ChildUnit.h"
#include "app/frame/MainUnit.h"
#include "model/base/VectorState.h"
#include "model/document/DocumentState.h"
#include "model/files/ModelFile.h"
#include "program/DocumentHooks.h"

#include "tests/support/FakeMessageService.h"
#include "tests/support/SampleMine.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

QString SampleFile(long workings)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mine-%1.tnv").arg(workings));
    if (!QFileInfo::exists(path))
        WriteSampleMine(path, int(workings));
    return path;
}

std::string g_self; // this program, for the fresh processes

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
    auto* doc = dynamic_cast<TChildForm*>(frame->NewDocumentWindow());
    if (!doc || doc->OpenFile(path) != TOpenResult::Read)
        std::_Exit(1);
    QApplication::processEvents();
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
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--open-fresh=", 13) == 0)
            return OpenFresh(1, argv, QString::fromLocal8Bit(argv[i] + 13));
    return RunBenchmarks<QApplication>(argc, argv, {.PrivateFolders = true, .AtEnd = {}});
}
