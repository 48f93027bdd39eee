// The overview map's update during a pan of the schema on 100,000 workings
// in a 300 x 200 map: extent, viewport and picture with the cached network
// layer ("ms"), against the same update that draws the layer anew each
// time, as the map does when the content or the extent changed
// ("rebuild_ms"); "x_rebuild" is the ratio of the two.
#include "bench/BenchMain.h"
#include "bench/BenchSupport.h"

#include "model/base/VectorState.h"
#include "model/document/DocumentState.h"
#include "model/schema/MapGeometry.h"
#include "model/schema/MapPaint.h"
#include "model/schema/SchemaView.h"
#include "model/settings/Colors2D.h"
#include "tools/minegen/GeneratedMines.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>

namespace {

using TClock = std::chrono::steady_clock;
constexpr int kMapW = 300, kMapH = 200;

struct TBenchMine {
    TParams2D Params;
    TDocumentState Doc;
    TSchemaView View;
};

TBenchMine& Cached(long Workings)
{
    static std::map<long, std::unique_ptr<TBenchMine>> cache;
    auto& slot = cache[Workings];
    if (!slot) {
        slot = std::make_unique<TBenchMine>();
        Params2D = &slot->Params;
        GenerateLargeDocument(slot->Doc, int(Workings), 7);
        slot->View.ClientWidth = 1280;
        slot->View.ClientHeight = 900;
        slot->View.Settings.Params = slot->Params;
        slot->View.SetDocument(&slot->Doc);
        slot->View.SetZoom(1);
        slot->View.UpdateScrollBars();
    }
    Params2D = &slot->Params;
    return *slot;
}

// One pan step of the schema and the map's update after it.
struct TPan {
    TBenchMine& M;
    TMapPicture Picture;
    TMapGeometry Geometry;
    int Step = 0;

    explicit TPan(TBenchMine& Mine, bool UseCache) : M(Mine)
    {
        Picture.UseCache = UseCache;
        Picture.SetSize(kMapW, kMapH);
    }
    void Once()
    {
        const TScrollBarState& h = M.View.HBar();
        const int range = std::max(1, h.Max - h.Page);
        M.View.ScrollTo((Step++ * 37) % range, M.View.ScrollY());
        const TMapViewInput in = MapViewInput(M.View);
        Geometry.ComputeMapExtent(in, kMapW, kMapH);
        Geometry.ComputeMapViewport(in);
        Picture.PaintMap(&M.Doc, Geometry, in, int(M.View.PipeKind), M.View.Settings);
    }
};

template<typename F> double Seconds(F&& Body, int Rounds)
{
    double best = 1e9;
    for (int round = 0; round < Rounds; ++round) {
        const auto t0 = TClock::now();
        Body();
        best = std::min(best, std::chrono::duration<double>(TClock::now() - t0).count());
    }
    return best;
}

void BM_MapPan(benchmark::State& State)
{
    TBenchMine& m = Cached(State.range(0));
    TPan cached(m, true);
    cached.Once();
    for (auto _ : State) {
        cached.Once();
        benchmark::ClobberMemory();
    }
    const double each = Seconds([&] { cached.Once(); }, 20);
    TPan rebuild(m, false);
    const double uncached = Seconds([&] { rebuild.Once(); }, 5);
    State.counters["ms"] = each * 1000;
    State.counters["rebuild_ms"] = uncached * 1000;
    State.counters["x_rebuild"] = each / uncached;
    State.counters["layer_builds"] = cached.Picture.LayerBuilds();
}

BENCHMARK(BM_MapPan)->Arg(BenchSize(100000))->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks<QGuiApplication>(argc, argv);
}
