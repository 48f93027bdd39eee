// The draw-order commands on a large generated mine: one step up and one
// step down for 100 selected workings spread over the list (and one step
// up where nothing overlaps, so that every step scans to the end), to the top
// and to the bottom for 10,000. Each figure is also given as a ratio to
// one plain pass over the list reading every working's end points on the
// schema, timed in the same run ("x_baseline").
#include "bench/BenchSupport.h"

#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"
#include "model/schema/ZOrder.h"
#include "tools/minegen/GeneratedMines.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>

namespace {

using TClock = std::chrono::steady_clock;

TMine& Cached(long Workings)
{
    static std::map<long, std::unique_ptr<TMine>> cache;
    auto& slot = cache[Workings];
    if (!slot) {
        slot = std::make_unique<TMine>();
        GenerateLargeMine(*slot, int(Workings), 7);
    }
    return *slot;
}

// Short workings 20 pixels apart on the schema: none overlaps another, so
// each step scans the rest of the list, the worst case of a step.
TMine& CachedApart(long Workings)
{
    static std::map<long, std::unique_ptr<TMine>> cache;
    auto& slot = cache[Workings];
    if (!slot) {
        slot = std::make_unique<TMine>();
        for (int i = 0; i < Workings; ++i) {
            for (int k = 0; k < 2; ++k) {
                auto* u = new TUzel(slot.get(), 2 * i + k + 1);
                u->SetMovedOnSchema(true);
                u->SetX2D(float(20 * (i % 300)));
                u->SetY2D(float(20 * (i / 300) + 3 * k));
            }
            new TBranch(slot.get(), i + 1, 2 * i + 1, 2 * i + 2);
        }
    }
    return *slot;
}

std::vector<TBranch*> DrawList(TMine& Mine, long Selected)
{
    std::vector<TBranch*> list;
    for (TMineObject* o : Mine.Branches()) {
        o->SetSelected(false);
        list.push_back(static_cast<TBranch*>(o));
    }
    const size_t every = std::max<size_t>(1, list.size() / size_t(Selected));
    for (size_t i = every / 2; i < list.size(); i += every)
        list[i]->SetSelected(true);
    return list;
}

double BaselineSeconds(const std::vector<TBranch*>& List)
{
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = TClock::now();
        double sum = 0;
        for (const TBranch* w : List)
            if (w->BeginNode() && w->EndNode())
                sum += w->BeginNode()->GetX2D() + w->EndNode()->GetY2D() + w->Selected();
        benchmark::DoNotOptimize(sum);
        best = std::min(best, std::chrono::duration<double>(TClock::now() - t0).count());
    }
    return best;
}

void Run(benchmark::State& State, int Command, long Selected, bool Apart = false)
{
    const long size = BenchSize(State.range(0), 200);
    TMine& mine = Apart ? CachedApart(size) : Cached(size);
    const std::vector<TBranch*> list = DrawList(mine, BenchSize(Selected, 5));
    const auto t0 = TClock::now();
    for (auto _ : State) {
        auto moved = MoveZOrder(list, Command, 6);
        benchmark::DoNotOptimize(moved.data());
    }
    const double each = std::chrono::duration<double>(TClock::now() - t0).count() /
                        double(std::max<int64_t>(1, State.iterations()));
    State.counters["x_baseline"] = each / BaselineSeconds(list);
    State.counters["workings"] = double(list.size());
    State.counters["selected"] = double(mine.Selection().Count());
}

void BM_ZOrderStepUp100(benchmark::State& State)
{
    Run(State, zoStepUp, 100);
}
void BM_ZOrderStepDown100(benchmark::State& State)
{
    Run(State, zoStepDown, 100);
}
void BM_ZOrderStepUp100NoOverlap(benchmark::State& State)
{
    Run(State, zoStepUp, 100, true);
}
void BM_ZOrderToTop10000(benchmark::State& State)
{
    Run(State, zoToTop, 10000);
}
void BM_ZOrderToBottom10000(benchmark::State& State)
{
    Run(State, zoToBottom, 10000);
}

} // namespace

BENCHMARK(BM_ZOrderStepUp100)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZOrderStepDown100)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZOrderStepUp100NoOverlap)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZOrderToTop10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZOrderToBottom10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
