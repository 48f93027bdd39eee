// Opening the device dialog on a big mine against on a tiny one, in the same
// run: the working list must not grow the opening with the mine. The dialog
// is built, prepared for adding, shown and painted once.
#include "bench/BenchFrame.h"
#include "bench/BenchMain.h"
#include "bench/BenchSupport.h"

#include "app/document/ChildUnit.h"
#include "app/frame/MainUnit.h"
#include "editors/devices/EditDeviceUnit.h"
#include "model/base/VectorState.h"
#include "model/mine/Branch.h"
#include "program/DocumentHooks.h"

#include "tests/support/FakeMessageService.h"
#include "tests/support/SampleMine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {
// Mean milliseconds of an opening by mine size, for the ratio at the end.
std::map<int, double> Opening;
} // namespace

static void BM_OpenDeviceDialog(benchmark::State& state)
{
    const int workings = int(BenchSize(state.range(0), state.range(0) > 100 ? 100 : 10));
    TFakeMessageService messages;
    const std::unique_ptr<TMainForm> shown = ShownFrame(messages);
    TMainForm& frame = *shown;
    auto* doc = dynamic_cast<TChildForm*>(frame.NewDocumentWindow());
    FillSampleMine(doc->State(), workings, QStringLiteral("Шахта"), false);
    doc->RefreshAfterLoad();
    QApplication::processEvents();
    TBranch* working = doc->Mine().FindBranch(workings / 2);
    double total = 0;
    long rounds = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        TEditDeviceForm form(doc, &doc->Mine());
        form.Prepare(working, nullptr, 0, nullptr);
        form.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(form.grab());
        total += clock.nsecsElapsed() / 1e6;
        ++rounds;
    }
    if (rounds)
        Opening[workings] = total / rounds;
    state.counters["workings"] = workings;
}
BENCHMARK(BM_OpenDeviceDialog)->Arg(10)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks<QApplication>(
        argc, argv,
        {.PrivateFolders = true, .AtEnd = [] { PrintLargestAgainstSmallest("device dialog", Opening, 1); }});
}
