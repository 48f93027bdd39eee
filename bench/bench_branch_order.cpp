// The draw order by elevation on large mines: the uniform generated mine
// and a clustered one with many workings at each node. Each figure is also
// given as a ratio to one plain pass over the workings' end coordinates
// timed in the same run ("x_baseline"), with the candidate pairs, the
// relations and the process's peak resident size.
#include "bench/BenchSupport.h"

#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"
#include "model/schema/BranchOrder.h"
#include "tools/minegen/GeneratedMines.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <map>
#include <memory>
#include <random>

namespace {

using TClock = std::chrono::steady_clock;

// Clusters of eight nodes 30 m across on a 200 m grid, forty workings
// among each cluster's nodes and one to the next cluster.
void GenerateClusteredMine(TMine& Mine, int Workings, std::uint32_t Seed)
{
    std::mt19937 rng(Seed);
    std::uniform_real_distribution<double> jitter(0, 30);
    std::uniform_int_distribution<int> pick(0, 7), level(0, 5);
    const int clusters = std::max(1, Workings / 41);
    const int side = int(std::ceil(std::sqrt(double(clusters))));
    int node = 1, working = 1;
    for (int c = 0; c < clusters && working <= Workings; ++c) {
        const double cx = 200.0 * (c % side), cy = 200.0 * (c / side);
        const int first = node;
        for (int k = 0; k < 8; ++k) {
            auto* u = new TUzel(&Mine, node++);
            u->SetX(cx + jitter(rng));
            u->SetY(cy + jitter(rng));
            u->SetZ(-20.0 * level(rng));
        }
        for (int k = 0; k < 40 && working <= Workings; ++k)
            new TBranch(&Mine, working++, first + pick(rng), first + pick(rng));
        if (working <= Workings && c + 1 < clusters)
            new TBranch(&Mine, working++, first, first + 8);
    }
    while (working <= Workings)
        new TBranch(&Mine, working++, 1 + pick(rng), 1 + pick(rng));
}

TMine& Cached(bool Clustered, long Workings)
{
    static std::map<std::pair<bool, long>, std::unique_ptr<TMine>> cache;
    auto& slot = cache[{Clustered, Workings}];
    if (!slot) {
        slot = std::make_unique<TMine>();
        if (Clustered)
            GenerateClusteredMine(*slot, int(Workings), 11);
        else
            GenerateLargeMine(*slot, int(Workings), 7);
    }
    return *slot;
}

double BaselineSeconds(const TMine& Mine)
{
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = TClock::now();
        double sum = 0;
        for (TMineObject* o : Mine.Branches()) {
            const auto* w = static_cast<const TBranch*>(o);
            if (w->BeginNode() && w->EndNode())
                sum += w->BeginNode()->GetX() + w->EndNode()->GetY() + w->EndNode()->GetZ();
        }
        benchmark::DoNotOptimize(sum);
        best = std::min(best, std::chrono::duration<double>(TClock::now() - t0).count());
    }
    return best;
}

void Run(benchmark::State& State, bool Clustered)
{
    TMine& mine = Cached(Clustered, BenchSize(State.range(0), 100));
    TBranchOrderStats stats;
    TBranchOrderRun run;
    run.Stats = &stats;
    const auto t0 = TClock::now();
    for (auto _ : State) {
        auto order = BranchDrawOrder(mine, 6, run);
        benchmark::DoNotOptimize(order.data());
    }
    const double each = std::chrono::duration<double>(TClock::now() - t0).count() /
                        double(std::max<int64_t>(1, State.iterations()));
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    State.counters["x_baseline"] = each / BaselineSeconds(mine);
    State.counters["workings"] = double(mine.Branches().Count());
    State.counters["candidates"] = double(stats.CandidatePairs);
    State.counters["in_box"] = double(stats.BoxPairs);
    State.counters["relations"] = double(stats.Relations);
    State.counters["peak_MB"] = double(use.ru_maxrss) / 1024.0;
}

void BM_BranchOrderUniform(benchmark::State& State)
{
    Run(State, false);
}
void BM_BranchOrderClustered(benchmark::State& State)
{
    Run(State, true);
}

} // namespace

BENCHMARK(BM_BranchOrderUniform)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BranchOrderClustered)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
