// Schema sheets of a generated mine of 100,000 workings at 1200 dpi into a
// PDF file: 20 sheets of A4 through the whole print job, against 20 bare
// print-entry calls at the same zoom and scroll positions into the same kind
// of PDF ("bare_ms", the baseline). "x_bare" is the job over the baseline;
// the PDF's size, the workings drawn per sheet and the memory the job added
// to the peak are printed beside it. BM_PageGrid lays out the largest legal
// grid (10000 cm each way on A4).
#include "bench/BenchMain.h"
#include "bench/BenchMemory.h"
#include "bench/BenchSupport.h"

#include "model/base/VectorState.h"
#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/printing/Legend.h"
#include "model/printing/Pasport.h"
#include "model/printing/SchemaPrintJob.h"
#include "model/printing/SchemaPrintLayout.h"
#include "model/schema/SchemaPaint.h"
#include "model/schema/SchemaPrintSource.h"
#include "model/schema/SchemaView.h"
#include "model/settings/Colors2D.h"
#include "tools/minegen/GeneratedMines.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <chrono>
#include <memory>

namespace {

using TClock = std::chrono::steady_clock;

struct TBenchMine {
    TParams2D Params;
    TColors2D Colours;
    TDocumentState Doc;
    TSchemaView View;
    TSchemaPaint Paint;
    TSchemaPrintLayout Layout;
};

constexpr int Dpi = 1200;
constexpr int Sheets = 20;

TBenchMine& Mine()
{
    static std::unique_ptr<TBenchMine> m;
    if (!m) {
        m = std::make_unique<TBenchMine>();
        Params2D = &m->Params;
        InitPasport();
        InitLegendSymbols();
        GenerateLargeDocument(m->Doc, int(BenchSize(100000, 50)), 7);
        m->View.ClientWidth = 1920;
        m->View.ClientHeight = 1080;
        m->View.Settings = {m->Params, m->Colours};
        m->View.SetDocument(&m->Doc);
        m->View.SetZoom(1);
        m->View.ScrollTo(0, 0);
        m->Paint.View = &m->View;

        TSchemaPrintLayout& l = m->Layout;
        TPdfSheetPrinter probe(QString(), Dpi, 21, 29.7);
        l.ReadPrinterMetrics(probe.Metrics());
        l.Whole = TSchemaExtents::Sized(m->View.ShemaWidth(), m->View.ShemaHeight(), m->View.LabelOverhangX(),
                                        m->View.LabelOverhangY());
        l.SetPrintScale(1);
        l.SetAreaMode(amWhole);
        // Five columns wide; the first 20 sheets row by row.
        l.SetPrintScale(5 * 19 / std::max(1e-9, l.SchemaWidth + l.TextWidth));
        l.UpdateLabelMargins();
        l.RecomputeLayout(false);
        l.SelectAll(false);
        int n = 0;
        for (int k = 0; k < l.PageRows && n < Sheets; ++k)
            for (int c = 0; c < l.PageCols && n < Sheets; ++c, ++n)
                l.PageSelection[c][k] = true;
    }
    return *m;
}

// The workings the view's index offers for a sheet seen through Port.
int WorkingsOnSheet(TBenchMine& m, const TSchemaViewport& Port)
{
    std::vector<TBranch*> workings;
    std::vector<TUzel*> nodes;
    const TPrinterMetrics& p = m.Layout.Printer;
    TSchemaQuery q;
    q.Screen = TFloatRect{0, 0, double(p.PhysicalWidth), double(p.PhysicalHeight)};
    q.Zoom = Port.Zoom;
    q.Offset = {Port.ScreenOffsetX, Port.ScreenOffsetY};
    q.LabelScale = Port.LabelScale;
    m.View.Index().Query(q, workings, nodes);
    return int(workings.size());
}

double BareSeconds(TBenchMine& m, const QString& file)
{
    // The job's viewports, collected by a first run. The bare calls draw
    // through them, so the labels they note in the index reach as far as
    // the job's own: the job's runs after them cull as a second print does.
    std::vector<TSchemaViewport> ports;
    {
        TPdfSheetPrinter printer(file, Dpi, 21, 29.7);
        TSchemaPrintHooks hooks;
        hooks.SheetViewport = [&](const TSchemaViewport& Port) { ports.push_back(Port); };
        PrintSchema(printer, PrintSourceOf(m.Paint, {}), m.Layout, LegendInputFor(m.Doc.Mine(), m.Layout), hooks);
    }
    const TPrinterMetrics& p = m.Layout.Printer;
    const auto t0 = TClock::now();
    {
        TPdfSheetPrinter printer(file, Dpi, 21, 29.7);
        printer.BeginDoc();
        for (size_t i = 0; i < ports.size(); ++i) {
            m.Paint.PrintToCanvas(printer.Canvas(),
                                  TFloatRect{0, 0, double(p.PhysicalWidth), double(p.PhysicalHeight)}, false,
                                  Dpi, ports[i], false);
            if (i + 1 < ports.size())
                printer.NewPage();
        }
        printer.EndDoc();
    }
    return std::chrono::duration<double>(TClock::now() - t0).count();
}

void BM_PrintSheets(benchmark::State& State)
{
    TBenchMine& m = Mine();
    const QString file = QDir::temp().filePath(QStringLiteral("tnv_bench_schema_print.pdf"));
    // The peak with the mine loaded, before any sheet was printed.
    const double mineMb = PeakMb();
    const double bare = BareSeconds(m, file);
    double best = 1e9;
    int drawn = 0, sheets = 0;
    for (auto _ : State) {
        TPdfSheetPrinter printer(file, Dpi, 21, 29.7);
        TSchemaPrintHooks hooks;
        drawn = sheets = 0;
        hooks.SheetViewport = [&](const TSchemaViewport& Port) {
            ++sheets;
            drawn += WorkingsOnSheet(m, Port);
        };
        const TSchemaPrintSource source = PrintSourceOf(m.Paint, {});
        const auto t0 = TClock::now();
        PrintSchema(printer, source, m.Layout, LegendInputFor(m.Doc.Mine(), m.Layout), hooks);
        best = std::min(best, std::chrono::duration<double>(TClock::now() - t0).count());
    }
    State.counters["sheets"] = sheets;
    State.counters["grid_cols"] = m.Layout.PageCols;
    State.counters["grid_rows"] = m.Layout.PageRows;
    State.counters["bare_ms"] = bare * 1000;
    State.counters["job_ms"] = best * 1000;
    State.counters["x_bare"] = best / bare;
    State.counters["workings_per_sheet"] = sheets ? double(drawn) / sheets : 0;
    State.counters["workings"] = m.Doc.Mine().Branches().Count();
    State.counters["pdf_mb"] = double(QFileInfo(file).size()) / (1024 * 1024);
    State.counters["mine_peak_mb"] = mineMb;
    State.counters["print_peak_add_mb"] = PeakMb() - mineMb;
    State.counters["peak_mb"] = PeakMb();
    QFile::remove(file);
}

BENCHMARK(BM_PrintSheets)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_PageGrid(benchmark::State& State)
{
    TPasport passport;
    TParams2D params;
    TSchemaPrintLayout l;
    l.Params = params;
    l.Passport = &passport;
    TPdfSheetPrinter probe(QString(), Dpi, 21, 29.7);
    l.ReadPrinterMetrics(probe.Metrics());
    l.SetPrintScale(1);
    l.SchemaWidth = l.SchemaHeight = BenchTiny() ? 100 : 10000;
    for (auto _ : State) {
        l.PageSelection.clear();
        l.RecomputeLayout(true);
        benchmark::DoNotOptimize(l.PageSelection.data());
    }
    State.counters["cols"] = l.PageCols;
    State.counters["rows"] = l.PageRows;
}

BENCHMARK(BM_PageGrid)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks<QGuiApplication>(argc, argv);
}
