#include "bench/BenchSupport.h"

#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "model/operations/WallThickness.h"

#include <benchmark/benchmark.h>

#include <chrono>

// Diameter and wall by group on a mine of 150,000 workings in a dozen
// groups, inside a document so that its change handler runs: building the
// groups, and setting a new pair on every group (alternating, so that each
// round moves every pipe). The baseline is one pass over the workings
// reading their numbers, the least any whole-mine step costs.
namespace {

constexpr int Diameters[] = {50, 80, 100, 125, 150, 200};

long Workings()
{
    return BenchSize(150000, 60);
}

void Populate(TMine& mine, long workings)
{
    for (long i = 1; i <= workings + 1; ++i)
        new TUzel(&mine, int(i));
    for (long i = 1; i <= workings; ++i) {
        TWaterPipe* fire = (new TBranch(&mine, int(i), int(i), int(i + 1)))->Pipes().Water(pkFire);
        fire->SetDiameter(Diameters[i % 6]);
        fire->SetWall(3 + int((i / 6) % 2));
        fire->SetPresent(i % 17 != 0);
    }
}

double Ms(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double ScanMilliseconds(const TMine& mine)
{
    const auto t0 = std::chrono::steady_clock::now();
    long long sum = 0;
    for (const TMineObject* o : mine.Branches())
        sum += o->Number();
    benchmark::DoNotOptimize(sum);
    return Ms(t0);
}

void BM_WallGroups(benchmark::State& State)
{
    TDocumentState doc;
    TMine& mine = doc.Mine();
    Populate(mine, Workings());
    double scan = 0;
    for (int i = 0; i < 5; ++i)
        scan += ScanMilliseconds(mine) / 5;
    double build = 0;
    double apply = 0;
    long rounds = 0;
    std::size_t groups = 0;
    for (auto _ : State) {
        auto t0 = std::chrono::steady_clock::now();
        TWallGroups g = BuildWallGroups(mine);
        build += Ms(t0);
        groups = g.size();
        for (TWallGroup& group : g) {
            group.NewDiameter = group.Diameter + (rounds % 2 ? -1 : 1);
            group.NewWall = group.Wall + (rounds % 2 ? -1 : 1);
        }
        t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ApplyWallGroups(g));
        apply += Ms(t0);
        ++rounds;
    }
    const double perBuild = rounds ? build / double(rounds) : 0;
    const double perApply = rounds ? apply / double(rounds) : 0;
    State.counters["groups"] = double(groups);
    State.counters["build_ms"] = perBuild;
    State.counters["apply_ms"] = perApply;
    State.counters["scan_ms"] = scan;
    State.counters["build_vs_scan"] = scan > 0 ? perBuild / scan : 0;
    State.counters["apply_vs_scan"] = scan > 0 ? perApply / scan : 0;
}
BENCHMARK(BM_WallGroups)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
