// The schema print dialog's sheet preview of the largest legal grid (10000 cm
// each way on A4 at 1200 dpi, about 527 x 368 sheets) over a generated
// 100,000-working schema, into the dialog's 360-pixel box at zoom 1 and 4.
// Baseline in the same run: QPainter alone filling the same rectangles and
// drawing the same lines, collected beforehand ("bare_ms"); "x_bare" is the
// preview over it.
#include "bench/BenchMain.h"
#include "bench/BenchSupport.h"

#include "model/base/Utils.h"
#include "model/base/VectorState.h"
#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/Uzel.h"
#include "model/printing/Pasport.h"
#include "model/printing/SchemaPreview.h"
#include "model/printing/SchemaPrintLayout.h"
#include "model/schema/SchemaView.h"
#include "model/settings/Colors2D.h"
#include "tools/minegen/GeneratedMines.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <memory>

namespace {

using TClock = std::chrono::steady_clock;

// One generated mine shared by both zoom cases. Params2D is pointed at the Params field, so this
// object has to outlive every call that reads through that pointer.
struct TBenchMine {
    TParams2D Params;
    TPasport Passport;
    TDocumentState Doc;
    TSchemaView View;
    TSchemaPrintLayout Layout;
    std::vector<TPreviewSegment> Segments;
};

// Builds the mine on the first call and returns the same object on every later call, so each
// benchmark run pays for generation, layout and segment collection only once.
TBenchMine& Mine()
{
    static std::unique_ptr<TBenchMine> m;
    if (!m) {
        m = std::make_unique<TBenchMine>();
        Params2D = &m->Params;
        GenerateLargeDocument(m->Doc, int(BenchSize(100000, 50)), 7);
        m->View.Settings.Params = m->Params;
        m->View.SetDocument(&m->Doc);
        m->View.SetZoom(1);
        TSchemaPrintLayout& l = m->Layout;
        l.Params = m->Params;
        l.Passport = &m->Passport;
        // 1200 dpi with 9921 x 14031 device pixels is A4: 9921 / 1200 * 2.54 = 21.0 cm and 14031 /
        // 1200 * 2.54 = 29.7 cm.
        TPrinterMetrics p;
        p.LogPixelsX = p.LogPixelsY = 1200;
        p.PhysicalWidth = 9921;
        p.PhysicalHeight = 14031;
        l.ReadPrinterMetrics(p);
        l.Whole = TSchemaExtents::Sized(m->View.ShemaWidth(), m->View.ShemaHeight());
        l.SetPrintScale(1);
        l.SetAreaMode(amWhole);
        // The largest scale the dialog takes for this schema, and a content
        // of 10000 cm each way.
        const double big = BenchTiny() ? 100 : 10000;
        // The scale maps the schema's longer side onto big. For example, a schema 5000 wide with
        // big at 10000 asks for scale 2.
        l.SetPrintScale(big / std::max(l.SchemaWidth, l.SchemaHeight));
        // The division uses l.Scale as SetPrintScale left it, so SchemaWidth times Scale equals
        // big on both sides even if the value passed in was changed.
        l.SchemaWidth = l.SchemaHeight = big / l.Scale;
        // With no text or extra area, the grid covers the schema content alone.
        l.TextWidth = l.TextHeight = l.ExtraWidth = l.ExtraHeight = 0;
        l.RecomputeLayout(true);
        // The segments are collected here, outside every timed loop, so the preview's time covers
        // only painting.
        m->Segments = PreviewSegments(m->View.VisibleBranches());
        // Every third sheet picked off.
        int n = 0;
        // n counts sheets column by column across the whole grid, so the 3rd, 6th, 9th and later
        // sheets are deselected. The preview then paints both the selected and the unselected
        // fill.
        for (auto& column : l.PageSelection)
            for (size_t j = 0; j < column.size(); ++j)
                if (++n % 3 == 0)
                    column[j] = false;
    }
    return *m;
}

// PxPerCm scales the dialog's fit for the box by the zoom. Origin centres the grid in the zoomed
// box: at zoom 4 the image is 1440 wide, and a grid 1400 px wide gets Origin.X = 20.
TSchemaPreviewInput Input(TBenchMine& m, const QSize& box, double zoom)
{
    TSchemaPreviewInput in;
    in.Layout = &m.Layout;
    in.PxPerCm = m.Layout.PreviewFactor(box.width(), box.height()) * zoom;
    in.Origin = {(box.width() * zoom - m.Layout.GridWidth() * in.PxPerCm) / 2,
                 (box.height() * zoom - m.Layout.GridHeight() * in.PxPerCm) / 2};
    in.Workings = &m.Segments;
    in.OriginX = m.View.Extents().ExtMinX;
    in.OriginY = m.View.Extents().ExtMinY;
    return in;
}

// The same rectangles and lines, painted by QPainter alone.
double BareSeconds(TBenchMine& m, const TSchemaPreviewInput& in, QImage& image)
{
    // The rectangles and lines are all computed before t0, so the returned time covers only the
    // QPainter calls.
    const TSchemaPrintLayout& l = m.Layout;
    struct TFill {
        QRectF R;
        bool Selected;
    };
    std::vector<TFill> fills;
    std::vector<QLineF> grid, workings;
    for (int i = 0; i < l.PageCols; ++i)
        for (int j = 0; j < l.PageRows; ++j) {
            const TSheetRect r = l.SheetFillRect(i, j);
            fills.push_back({QRectF(PreviewPoint(in, r.Left, r.Top), PreviewPoint(in, r.Right, r.Bottom)),
                             bool(l.PageSelection[i][j])});
        }
    // Each column adds two lines, its sheet's left edge and that edge plus the paper width,
    // because sheets step by the usable width and overlap.
    for (int i = 0; i < l.PageCols; ++i)
        for (double x : {i * double(l.UsableWidth()), i * double(l.UsableWidth()) + l.PaperWidth})
            grid.push_back({PreviewPoint(in, x, 0), PreviewPoint(in, x, l.GridHeight())});
    for (int j = 0; j < l.PageRows; ++j)
        for (double y : {j * double(l.UsableHeight()), j * double(l.UsableHeight()) + l.PaperHeight})
            grid.push_back({PreviewPoint(in, 0, y), PreviewPoint(in, l.GridWidth(), y)});
    // The factors take schema coordinates to grid centimetres. The offset of 1 plus the label
    // margin places the workings inside the content frame drawn from (1, 1).
    const double sx = l.Scale / l.ScreenPxPerCmX, sy = l.Scale / l.ScreenPxPerCmY;
    for (const TBranch* w : m.View.VisibleBranches())
        workings.push_back(
            {PreviewPoint(in, 1 + l.LabelMarginX + (w->BeginNode()->GetX2D() - in.OriginX) * sx,
                          1 + l.LabelMarginY + (w->BeginNode()->GetY2D() - in.OriginY) * sy),
             PreviewPoint(in, 1 + l.LabelMarginX + (w->EndNode()->GetX2D() - in.OriginX) * sx,
                          1 + l.LabelMarginY + (w->EndNode()->GetY2D() - in.OriginY) * sy)});
    const auto t0 = TClock::now();
    {
        QPainter p(&image);
        p.fillRect(image.rect(), Qt::white);
        const QColor fill = ColorToQColor(in.Fill), white(Qt::white);
        for (const TFill& f : fills)
            p.fillRect(f.R, f.Selected ? fill : white);
        // A pen width of 0 is QPainter's cosmetic one-pixel pen.
        p.setPen(QPen(QColor(128, 128, 128), 0));
        for (const QLineF& g : grid)
            p.drawLine(g);
        p.setPen(QPen(Qt::blue, 0));
        p.drawRect(
            QRectF(PreviewPoint(in, 1, 1), PreviewPoint(in, 1 + l.ContentWidth(), 1 + l.ContentHeight())));
        p.setPen(QPen(Qt::black, 0));
        for (const QLineF& w : workings)
            p.drawLine(w);
    }
    return std::chrono::duration<double>(TClock::now() - t0).count();
}

// State.range(0) is the zoom. The baseline is the best of three runs, and the preview keeps the
// best iteration, so both figures are minima.
void BM_PaintPreview(benchmark::State& State)
{
    TBenchMine& m = Mine();
    const QSize box(360, 360);
    const double zoom = double(State.range(0));
    const TSchemaPreviewInput in = Input(m, box, zoom);
    // The image grows with the zoom: 360 px at zoom 1 and 1440 px at zoom 4.
    QImage image(int(box.width() * zoom), int(box.height() * zoom), QImage::Format_RGB32);
    double bare = 1e9;
    for (int i = 0; i < 3; ++i)
        bare = std::min(bare, BareSeconds(m, in, image));
    double best = 1e9;
    for (auto _ : State) {
        const auto t0 = TClock::now();
        PaintSchemaPreview(image, in);
        best = std::min(best, std::chrono::duration<double>(TClock::now() - t0).count());
    }
    State.counters["cols"] = m.Layout.PageCols;
    State.counters["rows"] = m.Layout.PageRows;
    State.counters["workings"] = double(m.View.VisibleBranches().size());
    State.counters["bare_ms"] = bare * 1000;
    State.counters["preview_ms"] = best * 1000;
    State.counters["x_bare"] = best / bare;
}

// The arguments are the two zooms, each run for exactly three iterations.
BENCHMARK(BM_PaintPreview)->Arg(1)->Arg(4)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks<QGuiApplication>(argc, argv);
}
