// Rebinding the pipe editor to another working, as every change of the
// working grid's current row does, on a generated big mine against a tiny
// one in the same run: the rebinding must not grow with the mine.
#include "bench/BenchFrame.h"
#include "bench/BenchMain.h"
#include "bench/BenchSupport.h"

#include "app/document/ChildUnit.h"
#include "app/frame/MainUnit.h"
#include "editors/pipes/EditPipeUnit.h"
#include "model/base/VectorState.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "program/DocumentHooks.h"
#include "tools/minegen/GeneratedMines.h"

#include "tests/support/FakeMessageService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {
// Mean milliseconds of one rebinding by mine size, for the ratio at the end.
std::map<int, double> Rebinding;
} // namespace

static void BM_RebindPipeEditor(benchmark::State& state)
{
    const int workings = int(BenchSize(state.range(0), state.range(0) > 100 ? 100 : 10));
    TFakeMessageService messages;
    const std::unique_ptr<TMainForm> shown = ShownFrame(messages);
    TMainForm& frame = *shown;
    auto* doc = dynamic_cast<TChildForm*>(frame.NewDocumentWindow());
    GenerateLargeDocument(doc->State(), workings, 7);
    doc->RefreshAfterLoad();
    QApplication::processEvents();
    const TBranchList& list = doc->Mine().Branches();
    ShowEditPipeForm(static_cast<TBranch*>(list.Items(0)), doc);
    QApplication::processEvents();
    constexpr int Rebinds = 1000;
    double total = 0;
    long rounds = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < Rebinds; ++i) {
            // Spread over the whole mine, the way a user scrolls.
            auto* working = static_cast<TBranch*>(list.Items(int((i * 7919LL) % list.Count())));
            EditPipeForm()->SetBranch(working, doc);
        }
        total += clock.nsecsElapsed() / 1e6 / Rebinds;
        ++rounds;
    }
    ShowEditPipeForm(nullptr, nullptr);
    if (rounds)
        Rebinding[workings] = total / rounds;
    state.counters["workings"] = workings;
}
BENCHMARK(BM_RebindPipeEditor)->Arg(10)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    return RunBenchmarks<QApplication>(argc, argv, {.PrivateFolders = true, .AtEnd = [] {
                                                        PrintLargestAgainstSmallest("pipe editor rebind",
                                                                                    Rebinding, 3);
                                                    }});
}
