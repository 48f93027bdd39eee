// FindObjectAt on generated mines with labels on, at zoom 1 (centred) and
// fitted to a 1920 x 1080 window, at random points, after one paint has
// left its marks and label extents. Beside it, in the same run, the same
// test walking the whole visible list; "x_walk" is how many times faster
// the indexed test is; "us_call" is the indexed call's time (an iteration
// times 2,000 calls).
//
// The rubber band's selection over a tenth (and a hundredth) of the mine's
// area, indexed and walking the whole visible list: "ms_band" the indexed
// band, "x_walk" how many times faster than the walk, "ns_selected" the
// indexed time per working it selected (flat when the time follows what the
// band covers).
#include "bench/BenchMain.h"
#include "bench/BenchSupport.h"

#include "model/base/VectorState.h"
#include "model/canvas/PainterCanvas.h"
#include "model/document/DocumentState.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/schema/SchemaDraw.h"
#include "model/schema/SchemaHitTest.h"
#include "model/schema/SchemaSelection.h"
#include "model/schema/SchemaView.h"
#include "model/settings/Colors2D.h"
#include "tools/minegen/GeneratedMines.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <random>

namespace {

constexpr int kW = 1920, kH = 1080;
// Rounds of the slow walk measured beside the indexed calls.
constexpr int kWalkRounds = 5;

struct TBenchMine {
    TDocumentState Doc;
    TSchemaView View;
    TSchemaDrawMarks Marks;
    TSchemaDrawContext Ctx;
};

TParams2D& Params()
{
    static TParams2D params;
    Params2D = &params;
    return params;
}

TBenchMine& Prepared(long Workings, bool Fit)
{
    static std::map<std::pair<long, bool>, std::unique_ptr<TBenchMine>> cache;
    auto& slot = cache[{Workings, Fit}];
    if (!slot) {
        TParams2D& p = Params();
        p.ThickBranch = true;
        p.VisibleObjects = TParams2D::VisibleUzelNumbers | TParams2D::VisibleBranchInfo;
        slot = std::make_unique<TBenchMine>();
        TBenchMine& m = *slot;
        GenerateLargeDocument(m.Doc, int(Workings), 7);
        m.View.ClientWidth = kW;
        m.View.ClientHeight = kH;
        m.View.Settings.Params = p;
        m.View.SetDocument(&m.Doc);
        if (Fit) {
            const TSchemaExtents& e = m.View.Extents();
            const double w = std::max(1.0, e.ExtMaxX - e.ExtMinX), h = std::max(1.0, e.ExtMaxY - e.ExtMinY);
            m.View.SetZoom(std::min((kW - 100) / w, (kH - 100) / h));
            m.View.ScrollTo(0, 0);
        } else {
            m.View.SetZoom(1);
            m.View.CentreOn({m.View.ContentWidth() / 2, m.View.ContentHeight() / 2});
        }
        m.Ctx.FollowView(m.View);
        m.Ctx.Marks = &m.Marks;
        m.Ctx.ActComment = false;
        // One paint: the marks and the label extents the test reads.
        QImage image(kW, kH, QImage::Format_RGB32);
        TImageCanvas canvas(image);
        DrawSchema(canvas, m.Ctx, 0, FloatRect(0, 0, kW, kH), false, 0);
        canvas.End();
    }
    return *slot;
}

double Seconds(TSchemaHitTest& Test, const std::vector<TPoint>& Points, int& Found)
{
    const auto t0 = std::chrono::steady_clock::now();
    TSchemaHit hit;
    for (const TPoint& p : Points)
        Found += Test.FindObjectAt(p, false, hit);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_FindObjectAt(benchmark::State& State)
{
    TBenchMine& m = Prepared(State.range(0), State.range(1) != 0);
    std::mt19937 rng(30);
    std::uniform_int_distribution<int> x(0, kW - 1), y(0, kH - 1);
    std::vector<TPoint> points(BenchTiny() ? 10 : 2000);
    for (TPoint& p : points)
        p = TPoint{x(rng), y(rng)};
    TSchemaDrawContext walkCtx = m.Ctx;
    walkCtx.Index = nullptr;
    TSchemaHitTest fast(m.Ctx), walk(walkCtx);
    for (TSchemaHitTest* t : {&fast, &walk}) {
        t->ActEditor = true;
        t->ClientWidth = kW;
        t->ClientHeight = kH;
    }
    // The walk is slow on big mines: a few points are enough for it.
    const std::vector<TPoint> few(points.begin(), points.begin() + std::min<size_t>(points.size(), 50));
    double fastSum = 0, walkSum = 0;
    int found = 0, walkFound = 0, walks = 0;
    for (auto _ : State) {
        const double s = Seconds(fast, points, found);
        fastSum += s;
        State.SetIterationTime(s);
        // A few rounds of the walk give its figure; all of them would take
        // most of an hour on the big mine.
        if (walks < kWalkRounds) {
            walkSum += Seconds(walk, few, walkFound) / double(few.size());
            ++walks;
        }
    }
    const double perCall = fastSum / double(State.iterations()) / double(points.size());
    State.counters["us_call"] = perCall * 1e6;
    State.counters["x_walk"] = walkSum / double(walks) / perCall;
    State.counters["hit_share"] = double(found) / double(State.iterations()) / double(points.size());
}

BENCHMARK(BM_FindObjectAt)
    ->ArgNames({"workings", "fit"})
    ->Args({BenchSize(100000), 0})
    ->Args({BenchSize(100000), 1})
    ->Args({BenchSize(1000000, 20), 0})
    ->Args({BenchSize(1000000, 20), 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Bands of the given share of the extents' area at random places, in schema
// units at zoom 1.
std::vector<TFloatRect> Bands(const TSchemaView& View, double Share, int Count)
{
    const TSchemaExtents& e = View.Extents();
    const double w = (e.ExtMaxX - e.ExtMinX) * std::sqrt(Share),
                 h = (e.ExtMaxY - e.ExtMinY) * std::sqrt(Share);
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> x(e.ExtMinX, e.ExtMaxX - w), y(e.ExtMinY, e.ExtMaxY - h);
    std::vector<TFloatRect> bands(static_cast<size_t>(Count));
    for (TFloatRect& r : bands) {
        const double l = x(rng), t = y(rng);
        r = TFloatRect{l, t, l + w, t + h};
    }
    return bands;
}

double BandSeconds(TMine& Mine, const TSchemaDrawContext& Ctx, const TFloatRect& R, int& Selected)
{
    Mine.Selection().Clear();
    const auto t0 = std::chrono::steady_clock::now();
    SelectBranchesInRect(Mine, Ctx, R);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    Selected += Mine.Selection().OtherCount();
    Mine.Selection().Clear();
    return s;
}

void BM_RubberBand(benchmark::State& State)
{
    TBenchMine& m = Prepared(State.range(0), true);
    const double share = 1.0 / double(State.range(1));
    const std::vector<TFloatRect> bands = Bands(m.View, share, 8);
    TSchemaDrawContext walkCtx = m.Ctx;
    walkCtx.Index = nullptr;
    TMine& mine = m.Doc.Mine();
    double fastSum = 0, walkSum = 0, walkedFast = 0;
    int selected = 0, walkSelected = 0, walkedSelected = 0, walks = 0;
    size_t next = 0;
    for (auto _ : State) {
        const TFloatRect& r = bands[next++ % bands.size()];
        const int before = selected;
        const double s = BandSeconds(mine, m.Ctx, r, selected);
        fastSum += s;
        State.SetIterationTime(s);
        if (walks < kWalkRounds) {
            walkSum += BandSeconds(mine, walkCtx, r, walkSelected);
            walkedFast += s;
            walkedSelected += selected - before;
            ++walks;
        }
    }
    if (walkedSelected != walkSelected)
        State.SkipWithError("the indexed band and the walk selected different workings");
    const double n = double(State.iterations());
    State.counters["ms_band"] = fastSum / n * 1e3;
    State.counters["x_walk"] = walkedFast > 0 ? walkSum / walkedFast : 0;
    State.counters["selected"] = double(selected) / n;
    State.counters["ns_selected"] = selected ? fastSum / double(selected) * 1e9 : 0;
}

BENCHMARK(BM_RubberBand)
    ->ArgNames({"workings", "share_1_in"})
    ->Args({BenchSize(100000), 10})
    ->Args({BenchSize(100000), 100})
    ->Args({BenchSize(1000000, 20), 10})
    ->Args({BenchSize(1000000, 20), 100})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks<QGuiApplication>(argc, argv);
}
