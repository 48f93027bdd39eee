// The 2D schema's arithmetic after every edit and release: extents with
// their normalisation on large mines, and the schema index (build, one node
// moved, a screen-sized query). Each figure is also given as a ratio to a
// plain pass over the nodes' 2D points timed in the same run
// ("x_baseline"), so that machines compare.
#include "bench/BenchSupport.h"

#include "model/document/DocumentState.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"
#include "model/schema/SchemaView.h"
#include "model/settings/Colors2D.h"
#include "tools/minegen/GeneratedMines.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>

namespace {

using TClock = std::chrono::steady_clock;

// One generated document with its schema view, built once per size by Cached and then shared by
// every benchmark that asks for that size.
struct TBenchSchema {
    TDocumentState Doc;
    TSchemaView View;
};

// Each call resets the static parameters to show node numbers and branch info, and points the
// global Params2D at them before returning them.
TParams2D& BenchParams()
{
    static TParams2D params;
    params.VisibleObjects = TParams2D::VisibleUzelNumbers | TParams2D::VisibleBranchInfo;
    Params2D = &params;
    return params;
}

// The first lookup of a size makes an empty slot; only then is the document generated and the 1920
// x 1080 view filled in. Later calls with that size return the same object, so its state carries
// over between benchmarks.
TBenchSchema& Cached(long Workings)
{
    static std::map<long, std::unique_ptr<TBenchSchema>> cache;
    auto& slot = cache[Workings];
    if (!slot) {
        BenchParams();
        slot = std::make_unique<TBenchSchema>();
        GenerateLargeDocument(slot->Doc, int(Workings), 7);
        slot->View.ClientWidth = 1920;
        slot->View.ClientHeight = 1080;
        slot->View.Settings.Params = BenchParams();
        slot->View.SetDocument(&slot->Doc);
    }
    return *slot;
}

// Seconds of one pass reading every node's 2D point, the least any of the
// measured operations must do.
double BaselineSeconds(const TDocumentState& Doc)
{
    // The best of five rounds is kept. lo and hi fold every point into a value that DoNotOptimize
    // keeps alive, so the loop cannot be dropped.
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = TClock::now();
        float lo = 0, hi = 0;
        for (TMineObject* o : Doc.Mine().Uzels()) {
            const auto* u = static_cast<const TUzel*>(o);
            lo = std::min(lo, u->GetX2D() + u->GetY2D());
            hi = std::max(hi, u->GetX2D() - u->GetY2D());
        }
        benchmark::DoNotOptimize(lo + hi);
        best = std::min(best, std::chrono::duration<double>(TClock::now() - t0).count());
    }
    return best;
}

void Report(benchmark::State& State, const TDocumentState& Doc, TClock::time_point Start)
{
    // Time per iteration is the elapsed time since Start divided by the iteration count, with a
    // floor of 1 if there were no iterations. For example, 2 s over 40 iterations gives 0.05 s;
    // with a 0.01 s baseline, x_baseline is 5.
    const double each = std::chrono::duration<double>(TClock::now() - Start).count() /
                        double(std::max<int64_t>(1, State.iterations()));
    State.counters["x_baseline"] = each / BaselineSeconds(Doc);
    State.counters["workings"] = double(Doc.Mine().Branches().Count());
}

void BM_RecalcExtents(benchmark::State& State)
{
    TBenchSchema& s = Cached(BenchSize(State.range(0), 100));
    const auto t0 = TClock::now();
    for (auto _ : State) {
        s.View.RecalcExtents();
        benchmark::DoNotOptimize(s.View.ShemaWidth());
    }
    Report(State, s.Doc, t0);
}

void BM_IndexBuild(benchmark::State& State)
{
    TBenchSchema& s = Cached(BenchSize(State.range(0), 100));
    const auto t0 = TClock::now();
    for (auto _ : State) {
        s.View.PointsChanged();
        benchmark::DoNotOptimize(s.View.Index().BranchCount());
    }
    Report(State, s.Doc, t0);
}

void BM_IndexNodeMoved(benchmark::State& State)
{
    TBenchSchema& s = Cached(BenchSize(State.range(0), 100));
    // The middle node of the list is used. The step flips sign every iteration, so x alternates
    // between its start and start + 1 and never drifts.
    TUzel* u = static_cast<TUzel*>(s.Doc.Mine().Uzels()[s.Doc.Mine().Uzels().Count() / 2]);
    float step = 1;
    const auto t0 = TClock::now();
    for (auto _ : State) {
        u->SetX2D(u->GetX2D() + step);
        step = -step;
        s.View.UzelMoved(u);
    }
    Report(State, s.Doc, t0);
}

void BM_IndexQueryScreen(benchmark::State& State)
{
    TBenchSchema& s = Cached(BenchSize(State.range(0), 100));
    // Zoom and scroll bars are set before ScrollTo, and before timing starts.
    s.View.SetZoom(1);
    s.View.UpdateScrollBars();
    // The middle of the drawing.
    s.View.ScrollTo(int(s.View.ContentWidth() / 2), int(s.View.ContentHeight() / 2));
    std::vector<TBranch*> workings;
    std::vector<TUzel*> nodes;
    const auto t0 = TClock::now();
    for (auto _ : State) {
        // The output vectors are reused across iterations. The "found" counter below reads the
        // size left by the last query.
        s.View.Query(TFloatRect{0, 0, 1920, 1080}, 3, workings, nodes);
        benchmark::DoNotOptimize(workings.data());
    }
    Report(State, s.Doc, t0);
    State.counters["found"] = double(workings.size());
}

} // namespace

// Each benchmark runs at 100,000 and 1,000,000 workings. The counts go through BenchSize before
// the mine is built.
BENCHMARK(BM_RecalcExtents)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexBuild)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexNodeMoved)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexQueryScreen)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
