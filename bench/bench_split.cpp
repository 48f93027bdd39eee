/*
 * Populate builds a chain of workings over numbered nodes. ScanMilliseconds gives the baseline,
 * averaged over five passes. Each of twenty iterations times planning plus applying a split of the
 * working at the middle of the list, and the mean and its ratio to the scan are reported as
 * counters.
 */
#include "bench/BenchSupport.h"

#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "model/operations/BranchSplit.h"

#include <benchmark/benchmark.h>

#include <chrono>

// Splitting one working of a mine of 100,000 workings into eleven pieces:
// the plan with free numbers (as the dialog opens) and the building. The
// baseline is one pass over the mine's workings reading their numbers, the
// least any whole-mine step costs.
namespace {

long Workings()
{
    return BenchSize(100000, 50);
}

void Populate(TMine& mine, long workings)
{
    // There is one more node than there are workings, so working i runs from node i to node i+1
    // and the mine is a single chain. Nodes sit 10 apart on a grid of 1,000 per row.
    for (long i = 1; i <= workings + 1; ++i) {
        auto* u = new TUzel(&mine, int(i));
        u->SetX(10.0 * double(i % 1000));
        u->SetY(10.0 * double(i / 1000));
    }
    for (long i = 1; i <= workings; ++i) {
        auto* w = new TBranch(&mine, int(i), int(i), int(i + 1));
        TWaterPipe* fire = w->Pipes().Water(pkFire);
        fire->SetPresent(true);
        // Every tenth working carries a gate halfway along its fire pipe.
        if (i % 10 == 0)
            (new TGate(w, fire))->SetPosition(0.5);
    }
}

double ScanMilliseconds(const TMine& mine)
{
    const auto t0 = std::chrono::steady_clock::now();
    long long sum = 0;
    for (const TMineObject* o : mine.Branches())
        sum += o->Number();
    benchmark::DoNotOptimize(sum);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_SplitWorking(benchmark::State& State)
{
    TMine mine;
    const long n = Workings();
    Populate(mine, n);
    double scan = 0;
    for (int i = 0; i < 5; ++i)
        scan += ScanMilliseconds(mine) / 5;
    double total = 0;
    long splits = 0;
    for (auto _ : State) {
        // The working is picked anew each iteration from the middle of the list as it stands then.
        auto* w = static_cast<TBranch*>(mine.Branches().Items(mine.Branches().Count() / 2));
        const auto t0 = std::chrono::steady_clock::now();
        const TBranchSplitPlan plan(w, MaxBreakUzels, TBreakNumbering::Free, TBreakNumbering::Free,
                                    BreakNumberBase(mine));
        benchmark::DoNotOptimize(ApplyBranchSplit(plan).size());
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++splits;
    }
    // A split_vs_scan of 6 means a split costs six whole passes over the workings. The zero guards
    // a scan too fast to measure.
    const double perSplit = splits ? total / double(splits) : 0;
    State.counters["split_ms"] = perSplit;
    State.counters["scan_ms"] = scan;
    State.counters["split_vs_scan"] = scan > 0 ? perSplit / scan : 0;
}
BENCHMARK(BM_SplitWorking)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
