// DrawSchema into a 1920 x 1080 image on generated mines: fitted to the
// window (no details), at zoom 0.2 with bands, node circles and both kinds
// of numbers, and at zoom 1 centred on the mine. Beside each, in the same
// run, a bare QPainter loop draws what that paint drew (its segments, and
// with details its polygons, circles, frames and texts in the same fonts)
// on the same image; "x_baseline" is the ratio of the medians of the two,
// in CPU time of the thread. At zoom 1, "x_100k" compares the largest mine
// with the one of 100,000 workings.
#include "bench/BenchMain.h"
#include "bench/BenchSupport.h"

#include "model/base/VectorState.h"
#include "model/canvas/PainterCanvas.h"
#include "model/canvas/RecordingCanvas.h"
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

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <memory>

namespace {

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
        M.View.Settings.Params = p;
        const TSchemaExtents& e = M.View.Extents();
        const double w = std::max(1.0, e.ExtMaxX - e.ExtMinX), h = std::max(1.0, e.ExtMaxY - e.ExtMinY);
        M.View.SetZoom(std::min((kW - 100) / w, (kH - 100) / h));
        M.View.ScrollTo(0, 0);
    } else {
        p.ThickBranch = true;
        p.VisibleObjects = TParams2D::VisibleUzelNumbers | TParams2D::VisibleBranchInfo;
        M.View.Settings.Params = p;
        M.View.SetZoom(Scene == scZoom02 ? 0.2 : 1);
        M.View.CentreOn({M.View.ContentWidth() / 2, M.View.ContentHeight() / 2});
    }
}

TSchemaDrawContext Context(TBenchMine& M, bool Records)
{
    TSchemaDrawContext ctx;
    ctx.FollowView(M.View);
    ctx.UseDrawRecords = Records;
    ctx.Marks = &M.Marks;
    ctx.ActComment = false;
    return ctx;
}

// What the drawing drew, replayed by the bare loop: every line, polygon,
// circle, frame and text of one paint, taken from a recording of it.
struct TDrawn {
    std::vector<QLine> Lines;
    std::vector<QPolygon> Polygons;
    std::vector<QRect> Ellipses;
    std::vector<QRect> Rects;
    std::vector<QFont> Fonts;
    struct TText {
        QPoint At;
        QString Text;
        int Font;
        int Escapement; // tenths of a degree, anticlockwise
    };
    std::vector<TText> Texts;
};

TDrawn Collect(QImage& Image, TSchemaDrawContext& Ctx, const TFloatRect& Clip)
{
    QPainter measuring(&Image);
    TPainterBackend real(&measuring);
    TRecordingCanvas rec;
    // The resolution a canvas on an image gets for its fonts.
    rec.Font.PixelsPerInch = TFont().PixelsPerInch;
    rec.Recorder().Measure = [&](const TFont& F, const QString& T) { return real.TextExtent(F, T); };
    DrawSchema(rec, Ctx, 0, Clip, false, 0);
    TDrawn d;
    std::vector<TFont> fonts;
    for (const TRecordedCall& c : rec.Calls()) {
        const std::vector<int>& a = c.Args;
        if (c.Op == u"LineTo") {
            d.Lines.emplace_back(a[0], a[1], a[2], a[3]);
        } else if (c.Op == u"Polygon") {
            QPolygon poly;
            for (size_t i = 0; i + 1 < a.size(); i += 2)
                poly << QPoint(a[i], a[i + 1]);
            d.Polygons.push_back(poly);
        } else if (c.Op == u"Ellipse") {
            d.Ellipses.emplace_back(a[0], a[1], a[2] - a[0] - 1, a[3] - a[1] - 1);
        } else if (c.Op == u"Rectangle") {
            d.Rects.emplace_back(a[0], a[1], a[2] - a[0] - 1, a[3] - a[1] - 1);
        } else if ((c.Op == u"DrawText" && !(c.Flags & DT_CALCRECT)) || c.Op == u"TextOut") {
            auto at = std::find(fonts.begin(), fonts.end(), c.Font);
            if (at == fonts.end()) {
                fonts.push_back(c.Font);
                d.Fonts.push_back(real.QtFont(c.Font));
                at = fonts.end() - 1;
            }
            const int f = int(at - fonts.begin());
            const int lh = QFontMetrics(d.Fonts[size_t(f)]).height();
            const QStringList lines = c.Text.split(QStringLiteral("\r\n"));
            for (int i = 0; i < lines.size(); ++i)
                d.Texts.push_back({QPoint(a[0], a[1] + i * lh), lines[i], f, c.Font.Escapement});
        }
    }
    measuring.end();
    return d;
}

// The bare loop: one pen and brush per kind of shape, plain QPainter calls;
// turned texts turned.
void DrawBare(QImage& Image, const TDrawn& D)
{
    QPainter p(&Image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    QPen pen(QColor(0, 0, 0));
    pen.setWidth(0);
    p.setPen(pen);
    for (const QLine& l : D.Lines)
        p.drawLine(l);
    p.setBrush(QColor(200, 200, 200));
    for (const QPolygon& b : D.Polygons)
        p.drawPolygon(b, Qt::OddEvenFill);
    p.setBrush(QColor(255, 255, 255));
    for (const QRect& e : D.Ellipses)
        p.drawEllipse(e);
    for (const QRect& r : D.Rects)
        p.drawRect(r);
    int font = -1;
    int ascent = 0;
    for (const TDrawn::TText& t : D.Texts) {
        if (t.Font != font) {
            font = t.Font;
            p.setFont(D.Fonts[size_t(font)]);
            ascent = p.fontMetrics().ascent();
        }
        if (t.Escapement == 0) {
            p.drawText(t.At.x(), t.At.y() + ascent, t.Text);
        } else {
            // Turned as drawn: about its top left corner.
            p.setTransform(QTransform::fromTranslate(t.At.x(), t.At.y()).rotate(-t.Escapement / 10.0));
            p.drawText(0, ascent, t.Text);
            p.resetTransform();
        }
    }
}

// CPU time of this thread: the machine is shared, and wall time would
// measure the neighbours.
double ThreadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Zoom 1 times by size, for the ratio of the largest mine to 100,000.
std::map<long, double>& Zoom1Times()
{
    static std::map<long, double> times;
    return times;
}

// Records off: every working drawn in full, the figure from before the
// compact copies of the workings.
void Run(benchmark::State& State, TScene Scene, bool Records = true)
{
    TBenchMine& m = Cached(State.range(0));
    Prepare(m, Scene);
    QImage image(kW, kH, QImage::Format_RGB32);
    image.fill(Qt::white);
    TSchemaDrawContext ctx = Context(m, Records);
    const TFloatRect clip = FloatRect(0, 0, kW, kH);
    {
        TImageCanvas canvas(image);
        DrawSchema(canvas, ctx, 0, clip, false, 0);
    }
    if (qEnvironmentVariableIsSet("TNV_BENCH_PNG_DIR"))
        image.save(qEnvironmentVariable("TNV_BENCH_PNG_DIR") +
                   QStringLiteral("/%1_%2.png").arg(int(Scene)).arg(State.range(0)));
    const TDrawn drawn = Collect(image, ctx, clip);
    // Each round draws the schema and then the bare loop, so that both see
    // the same machine; the ratio is of their medians.
    std::vector<double> draws, bares;
    for (auto _ : State) {
        image.fill(Qt::white);
        const double t0 = ThreadSeconds();
        {
            TImageCanvas canvas(image);
            DrawSchema(canvas, ctx, 0, clip, false, 0);
            canvas.End();
        }
        const double t1 = ThreadSeconds();
        benchmark::ClobberMemory();
        image.fill(Qt::white);
        const double t2 = ThreadSeconds();
        DrawBare(image, drawn);
        const double t3 = ThreadSeconds();
        benchmark::ClobberMemory();
        draws.push_back(t1 - t0);
        bares.push_back(t3 - t2);
        State.SetIterationTime(t1 - t0);
    }
    auto median = [](std::vector<double> v) {
        if (v.empty())
            return 0.0;
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double each = median(draws), bare = median(bares);
    State.counters["x_baseline"] = bare > 0 ? each / bare : 0;
    State.counters["draw_ms"] = each * 1000;
    State.counters["bare_ms"] = bare * 1000;
    State.counters["lines"] = double(drawn.Lines.size());
    State.counters["texts"] = double(drawn.Texts.size());
    int marked = 0;
    for (TBranch* w : m.View.VisibleBranches())
        marked += m.Marks.BranchMark(w) == 1;
    State.counters["drawn"] = marked;
    std::vector<TBranch*> cw;
    std::vector<TUzel*> cu;
    m.View.Query(clip, 3 + 12 * ctx.ObjScale, cw, cu);
    State.counters["candidates"] = double(cw.size());
    State.counters["workings"] = double(m.Doc.Mine().Branches().Count());
    if (Scene == scZoom1) {
        Zoom1Times()[State.range(0)] = each;
        const auto small = Zoom1Times().find(BenchSize(100000));
        if (State.range(0) > BenchSize(100000) && small != Zoom1Times().end() && small->second > 0)
            State.counters["x_100k"] = each / small->second;
    }
}

void BM_DrawFit(benchmark::State& State)
{
    Run(State, scFit);
}
void BM_DrawFitFull(benchmark::State& State)
{
    Run(State, scFit, false);
}
void BM_DrawZoom02(benchmark::State& State)
{
    Run(State, scZoom02);
}
void BM_DrawZoom1Centred(benchmark::State& State)
{
    Run(State, scZoom1);
}

BENCHMARK(BM_DrawFitFull)->Arg(BenchSize(100000))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawFit)->Arg(BenchSize(100000))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawZoom02)->Arg(BenchSize(100000))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawZoom1Centred)
    ->Arg(BenchSize(100000))
    ->Arg(BenchSize(1000000, 20))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks<QGuiApplication>(argc, argv);
}
