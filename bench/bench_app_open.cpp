// Opening a model file in a document window against reading it alone: what
// the window adds (grids, lists, status bar, equipment panel) must not grow
// with the mine.
#include "bench/BenchMain.h"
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

namespace {

QString SampleFile(long workings)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mine-%1.tnv").arg(workings));
    if (!QFileInfo::exists(path))
        WriteSampleMine(path, int(workings));
    return path;
}

} // namespace

// The same file through a new document window of the frame, and (Arg 1)
// into a bare document state beside the same frame, to compare the two
// under the same conditions.
static void BM_OpenInDocumentWindow(benchmark::State& state)
{
    const bool bare = state.range(1) != 0;
    const QString path = SampleFile(BenchSize(state.range(0)));
    TFakeMessageService messages;
    TFrameHooks hooks;
    hooks.Messages = &messages;
    hooks.FindProgram = [](const QString&) { return QString(); };
    TDocumentHookServices services;
    services.Child.Messages = &messages;
    InstallDocumentHooks(hooks, services);
    TMainForm frame(std::move(hooks));
    frame.resize(1000, 700);
    frame.show();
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

int main(int argc, char** argv)
{
    // Process-wide, as the program sets it before its first document.
    SetProgramAllocatorPolicy();
    return RunBenchmarks<QApplication>(argc, argv, {.PrivateFolders = true, .AtEnd = {}});
}
