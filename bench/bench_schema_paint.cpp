// The schema window's repaint into its 1920 x 1080 back buffer on generated
// mines: a full repaint fitted by the window's own fit against one QPainter
// drawLines call of the same segments ("x_baseline"; against one drawLine
// per segment, the baseline before, "x_baseline_each") on 10,000, 100,000
// and 1,000,000 workings; a 200 x 200 dirty rectangle around
// a dragged node at zoom 1 (on 100,000 and 1,000,000 workings; "x_100k" is
// the ratio of the large mine's time to the smaller one's); both rulers; and
// the export entry onto a 32-bit and a 16-bit image for comparison.
// "draw_ms" is DrawSchema alone on the same buffer: the repaint's own share
// (background, frame lines, text blocks, grid, band, box, hint) is the rest.
#include "bench/BenchMain.h"
#include "bench/BenchSupport.h"

#include "model/base/VectorState.h"
#include "model/canvas/PainterCanvas.h"
#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"
#include "model/schema/SchemaCommands.h"
#include "model/schema/SchemaDraw.h"
#include "model/schema/SchemaPaint.h"
#include "model/schema/SchemaView.h"
#include "model/settings/Colors2D.h"
#include "tools/minegen/GeneratedMines.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>

namespace {

using TClock = std::chrono::steady_clock;
constexpr int kW = 1920, kH = 1080;

TParams2D& Params()
{
    static TParams2D params;
    Params2D = &params;
    return params;
}

struct TBenchMine {
    TDocumentState Doc;
    TSchemaView View;
    TSchemaDrawMarks Marks;
    TSchemaPaint Paint;
};

TBenchMine& Cached(long Workings)
{
    static std::map<long, std::unique_ptr<TBenchMine>> cache;
    auto& slot = cache[Workings];
    if (!slot) {
        Params();
        slot = std::make_unique<TBenchMine>();
        GenerateLargeDocument(slot->Doc, int(Workings), 7);
        slot->View.ClientWidth = kW;
        slot->View.ClientHeight = kH;
        slot->View.Settings.Params = Params();
        slot->View.SetDocument(&slot->Doc);
        slot->Paint.View = &slot->View;
        slot->Paint.Context.Marks = &slot->Marks;
        slot->Paint.Context.ActComment = false;
        slot->Paint.SetBufferSizes(kW, kH, kW, 20, 20, kH);
    }
    return *slot;
}

// The window's own fit: its zoom stops at the window's 1 % step, where a
// large mine is drawn denser than a fit below it would draw it.
void Fit(TBenchMine& M)
{
    TParams2D& p = Params();
    p.ThickBranch = false;
    p.VisibleObjects = 0;
    M.View.Settings.Params = p;
    FitWholeSchema(M.View);
}

template<typename F> double Seconds(F&& Body)
{
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        const auto t0 = TClock::now();
        Body();
        best = std::min(best, std::chrono::duration<double>(TClock::now() - t0).count());
    }
    return best;
}

// Records: whether the drawing may use its compact copies of the workings
// (off: every working drawn in full, the figure from before them).
void RepaintFit(benchmark::State& State, bool Records)
{
    TBenchMine& m = Cached(State.range(0));
    Fit(m);
    TSchemaPaint& paint = m.Paint;
    paint.Context.UseDrawRecords = Records;
    paint.DirtyRect = FloatRect(0, 0, kW, kH);
    paint.Repaint();
    for (auto _ : State) {
        paint.Repaint();
        benchmark::ClobberMemory();
    }
    const double each = Seconds([&] { paint.Repaint(); });

    // The bare loop: the background and the same segments.
    std::vector<QLine> lines;
    for (TBranch* w : m.View.VisibleBranches())
        if (m.Marks.BranchMark(w) == 1) {
            const TFloatPoint b = m.View.UzelScreenPoint(w->BeginNode()),
                              e = m.View.UzelScreenPoint(w->EndNode());
            lines.emplace_back(int(b.X), int(b.Y), int(e.X), int(e.Y));
        }
    QImage image(kW, kH, QImage::Format_RGB32);
    // The plain way: one drawLines call for all of them.
    const double bare = Seconds([&] {
        QPainter p(&image);
        p.fillRect(0, 0, kW, kH, QColor(240, 240, 240));
        p.setPen(QPen(QColor(0, 0, 0), 1));
        p.drawLines(lines.data(), int(lines.size()));
    });
    // The baseline before: one drawLine call per segment.
    const double bareEach = Seconds([&] {
        QPainter p(&image);
        p.fillRect(0, 0, kW, kH, QColor(240, 240, 240));
        p.setPen(QPen(QColor(0, 0, 0), 1));
        for (const QLine& l : lines)
            p.drawLine(l);
    });
    // The network alone, as the repaint draws it.
    const double draw = Seconds([&] {
        DrawSchema(paint.BackBuffer.Canvas(), paint.Context, 0, paint.VisibleClientRect(), false, 0);
    });
    State.counters["ms"] = each * 1000;
    State.counters["draw_ms"] = draw * 1000;
    State.counters["bare_ms"] = bare * 1000;
    State.counters["x_baseline"] = each / bare;
    State.counters["x_baseline_each"] = each / bareEach;
    State.counters["zoom_pct"] = m.View.Zoom() * 100;
    State.counters["drawn"] = double(lines.size());
    paint.Context.UseDrawRecords = true;
}

void BM_RepaintFit(benchmark::State& State)
{
    RepaintFit(State, true);
}
void BM_RepaintFitFull(benchmark::State& State)
{
    RepaintFit(State, false);
}

std::map<long, double>& DragTimes()
{
    static std::map<long, double> times;
    return times;
}

void BM_RepaintDragRect(benchmark::State& State)
{
    TBenchMine& m = Cached(State.range(0));
    TParams2D& p = Params();
    p.ThickBranch = true;
    p.VisibleObjects = TParams2D::VisibleUzelNumbers | TParams2D::VisibleBranchInfo;
    m.View.Settings.Params = p;
    m.View.SetZoom(1);
    m.View.UpdateScrollBars();
    m.View.CentreOn({m.View.ContentWidth() / 2, m.View.ContentHeight() / 2});
    // The node nearest the window's centre is dragged by a few pixels.
    TUzel* dragged = nullptr;
    double best = 1e300;
    for (TMineObject* o : m.Doc.Mine().Uzels()) {
        auto* u = static_cast<TUzel*>(o);
        const TFloatPoint s = m.View.UzelScreenPoint(u);
        const double d = std::hypot(s.X - kW / 2, s.Y - kH / 2);
        if (d < best) {
            best = d;
            dragged = u;
        }
    }
    dragged->SetSelected(true);
    const TFloatPoint s = m.View.UzelScreenPoint(dragged);
    TSchemaPaint& paint = m.Paint;
    paint.DirtyRect = FloatRect(s.X - 100, s.Y - 100, s.X + 100, s.Y + 100);
    int step = 0;
    for (auto _ : State) {
        paint.Context.DragDX = paint.Context.DragDY = (step++ % 2) ? 5 : 3;
        paint.Repaint();
        benchmark::ClobberMemory();
    }
    const double each = Seconds([&] { paint.Repaint(); });
    dragged->SetSelected(false);
    paint.Context.DragDX = paint.Context.DragDY = 0;
    State.counters["ms"] = each * 1000;
    DragTimes()[State.range(0)] = each;
    if (DragTimes().size() > 1)
        State.counters["x_100k"] = each / DragTimes().begin()->second;
    State.counters["workings"] = double(m.Doc.Mine().Branches().Count());
}

void BM_Rulers(benchmark::State& State)
{
    TBenchMine& m = Cached(State.range(0));
    m.View.SetZoom(1.5);
    Params().Line = true;
    m.View.Settings.Params = Params();
    for (auto _ : State) {
        m.Paint.PaintTopRuler(400);
        m.Paint.PaintLeftRuler(300);
        benchmark::ClobberMemory();
    }
    const double each = Seconds([&] {
        m.Paint.PaintTopRuler(400);
        m.Paint.PaintLeftRuler(300);
    });
    Params().Line = false;
    m.View.Settings.Params = Params();
    State.counters["ms"] = each * 1000;
}

void Export(benchmark::State& State, QImage::Format Format)
{
    TBenchMine& m = Cached(State.range(0));
    Fit(m);
    QImage image(kW, kH, Format);
    auto once = [&] {
        TImageCanvas canvas(image);
        m.Paint.PaintToCanvas(canvas, FloatRect(0, 0, kW, kH));
        canvas.End();
    };
    for (auto _ : State) {
        once();
        benchmark::ClobberMemory();
    }
    State.counters["ms"] = Seconds(once) * 1000;
}

void BM_Export32(benchmark::State& State)
{
    Export(State, QImage::Format_RGB32);
}
void BM_Export16(benchmark::State& State)
{
    Export(State, QImage::Format_RGB16);
}

BENCHMARK(BM_RepaintFitFull)
    ->Arg(BenchSize(10000, 5))
    ->Arg(BenchSize(100000))
    ->Arg(BenchSize(1000000, 20))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintFit)
    ->Arg(BenchSize(10000, 5))
    ->Arg(BenchSize(100000))
    ->Arg(BenchSize(1000000, 20))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintDragRect)
    ->Arg(BenchSize(100000))
    ->Arg(BenchSize(1000000, 20))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rulers)->Arg(BenchSize(1000))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Export32)->Arg(BenchSize(100000))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export16)->Arg(BenchSize(100000))->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks<QGuiApplication>(argc, argv);
}
