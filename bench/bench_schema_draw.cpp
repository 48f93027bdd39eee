// DrawSchema into a 1920 x 1080 image on generated mines: fitted to the
// window (no details), at zoom 0.2 with bands, node circles and both kinds
// of numbers, and at zoom 1 centred on the mine. Beside each, in the same
// run, a bare QPainter loop draws the same segments (and at 0.2 the same
// polygons, circles and texts); "x_baseline" is the ratio to it.
#include "bench/BenchSupport.h"

#include "model/canvas/PainterCanvas.h"
#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"
#include "model/schema/SchemaDraw.h"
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
#include <unordered_set>

namespace {

using TClock = std::chrono::steady_clock;
constexpr int kW = 1920, kH = 1080;

struct TBenchMine {
    TDocumentState Doc;
    TSchemaView View;
    TSchemaDrawMarks Marks;
};

TParams2D& Params()
{
    static TParams2D params;
    Params2D = &params;
    return params;
}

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
        slot->View.SetDocument(&slot->Doc);
    }
    return *slot;
}

enum TScene { scFit, scZoom02, scZoom1 };

void Prepare(TBenchMine& M, TScene Scene)
{
    TParams2D& p = Params();
    if (Scene == scFit) {
        p.ThickBranch = false;
        p.VisibleObjects = 0;
        const TSchemaExtents& e = M.View.Extents();
        const double w = std::max(1.0, e.ExtMaxX - e.ExtMinX), h = std::max(1.0, e.ExtMaxY - e.ExtMinY);
        M.View.SetZoom(std::min((kW - 100) / w, (kH - 100) / h));
        M.View.ScrollTo(0, 0);
    } else {
        p.ThickBranch = true;
        p.VisibleObjects = TParams2D::VisibleUzelNumbers | TParams2D::VisibleBranchInfo;
        M.View.SetZoom(Scene == scZoom02 ? 0.2 : 1);
        M.View.CentreOn({M.View.ContentWidth() / 2, M.View.ContentHeight() / 2});
    }
}

TSchemaDrawContext Context(TBenchMine& M)
{
    TSchemaDrawContext ctx;
    ctx.FollowView(M.View);
    ctx.Marks = &M.Marks;
    ctx.ActComment = false;
    return ctx;
}

// What the drawing drew, for the bare loop: segments, and (with details)
// bands, node circles and number texts.
struct TDrawn {
    std::vector<QLine> Lines;
    std::vector<QPolygon> Bands;
    std::vector<QPoint> Nodes;
    std::vector<std::pair<QPoint, QString>> Texts;
};

TDrawn Collect(TBenchMine& M, TSchemaDrawContext& Ctx, bool Details)
{
    TDrawn d;
    std::unordered_set<const TUzel*> seen;
    for (TBranch* w : M.View.VisibleBranches()) {
        if (M.Marks.BranchMark(w) != 1)
            continue;
        const TFloatPoint b = M.View.UzelScreenPoint(w->BeginNode()),
                          e = M.View.UzelScreenPoint(w->EndNode());
        d.Lines.emplace_back(int(b.X), int(b.Y), int(e.X), int(e.Y));
        if (!Details)
            continue;
        const double len = std::hypot(e.X - b.X, e.Y - b.Y);
        const double nx = len > 0 ? -(e.Y - b.Y) / len * 3 * Ctx.ObjScale : 0;
        const double ny = len > 0 ? (e.X - b.X) / len * 3 * Ctx.ObjScale : 0;
        QPolygon band;
        band << QPoint(int(e.X + nx), int(e.Y + ny)) << QPoint(int(e.X - nx), int(e.Y - ny))
             << QPoint(int(b.X - nx), int(b.Y - ny)) << QPoint(int(b.X + nx), int(b.Y + ny));
        d.Bands.push_back(band);
        d.Texts.emplace_back(QPoint(int((b.X + e.X) / 2), int((b.Y + e.Y) / 2)),
                             QString::number(w->Number()));
        for (const TUzel* u : {w->BeginNode(), w->EndNode()})
            if (seen.insert(u).second) {
                const TFloatPoint p = M.View.UzelScreenPoint(u);
                d.Nodes.emplace_back(int(p.X), int(p.Y));
                d.Texts.emplace_back(QPoint(int(p.X) + 10, int(p.Y) + 10), QString::number(u->Number()));
            }
    }
    return d;
}

double BareSeconds(QImage& Image, const TDrawn& D)
{
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        const auto t0 = TClock::now();
        QPainter p(&Image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(QColor(0, 0, 0), 1));
        for (const QLine& l : D.Lines)
            p.drawLine(l);
        p.setBrush(QColor(200, 200, 200));
        for (const QPolygon& b : D.Bands)
            p.drawPolygon(b);
        p.setBrush(QColor(255, 255, 255));
        for (const QPoint& n : D.Nodes)
            p.drawEllipse(n, 3, 3);
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(11);
        p.setFont(f);
        for (const auto& t : D.Texts) {
            p.drawRect(t.first.x() - 8, t.first.y() - 7, 16, 14);
            p.drawText(t.first, t.second);
        }
        p.end();
        best = std::min(best, std::chrono::duration<double>(TClock::now() - t0).count());
    }
    return best;
}

void Run(benchmark::State& State, TScene Scene)
{
    TBenchMine& m = Cached(State.range(0));
    Prepare(m, Scene);
    QImage image(kW, kH, QImage::Format_RGB32);
    TSchemaDrawContext ctx = Context(m);
    const TFloatRect clip = FloatRect(0, 0, kW, kH);
    {
        TImageCanvas canvas(image);
        DrawSchema(canvas, ctx, 0, clip, false, 0);
    }
    const TDrawn drawn = Collect(m, ctx, Scene != scFit);
    const auto t0 = TClock::now();
    for (auto _ : State) {
        TImageCanvas canvas(image);
        DrawSchema(canvas, ctx, 0, clip, false, 0);
        canvas.End();
        benchmark::ClobberMemory();
    }
    const double each = std::chrono::duration<double>(TClock::now() - t0).count() /
                        double(std::max<int64_t>(1, State.iterations()));
    image.fill(Qt::white);
    const double bare = BareSeconds(image, drawn);
    State.counters["x_baseline"] = each / bare;
    State.counters["bare_ms"] = bare * 1000;
    State.counters["drawn"] = double(drawn.Lines.size());
    std::vector<TBranch*> cw;
    std::vector<TUzel*> cu;
    m.View.Query(clip, 3 + 12 * ctx.ObjScale, cw, cu);
    State.counters["candidates"] = double(cw.size());
    State.counters["reach"] = m.View.Index().LabelReach();
    State.counters["workings"] = double(m.Doc.Mine().Branches().Count());
}

void BM_DrawFit(benchmark::State& State)
{
    Run(State, scFit);
}
void BM_DrawZoom02(benchmark::State& State)
{
    Run(State, scZoom02);
}
void BM_DrawZoom1Centred(benchmark::State& State)
{
    Run(State, scZoom1);
}

BENCHMARK(BM_DrawFit)->Arg(BenchSize(100000))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawZoom02)->Arg(BenchSize(100000))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawZoom1Centred)
    ->Arg(BenchSize(100000))
    ->Arg(BenchSize(1000000, 20))
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
