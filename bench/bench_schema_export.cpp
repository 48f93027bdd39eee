// The schema export of a generated mine of 100,000 workings at a zoom that
// gives an image about 8,000 px wide: the export entry alone into the image
// ("paint_ms", the baseline), and whole exports to a 24-bit and an 8-bit
// bitmap, a JPEG and a metafile. "x_paint" is each export's time over the paint alone;
// the file size and the process's peak memory are printed beside it.
#include "bench/BenchMain.h"
#include "bench/BenchSupport.h"

#include "model/base/VectorState.h"
#include "model/canvas/PainterCanvas.h"
#include "model/document/DocumentState.h"
#include "model/schema/SchemaImageExport.h"
#include "model/schema/SchemaPaint.h"
#include "model/schema/SchemaView.h"
#include "model/settings/Colors2D.h"
#include "tools/minegen/GeneratedMines.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>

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
    TImageExportChoice Choice;
    TSize Size;
};

TBenchMine& Mine()
{
    static std::unique_ptr<TBenchMine> m;
    if (!m) {
        m = std::make_unique<TBenchMine>();
        Params2D = &m->Params;
        m->Params.VisibleObjects = 0;
        GenerateLargeDocument(m->Doc, int(BenchSize(100000, 50)), 7);
        m->View.ClientWidth = 1920;
        m->View.ClientHeight = 1080;
        m->View.SetDocument(&m->Doc);
        m->View.SetZoom(1);
        m->View.ScrollTo(0, 0);
        m->Paint.View = &m->View;
        m->Paint.Context.Colors = &m->Colours;
        const TRect whole{0, 0, int(m->View.ShemaWidth() + m->View.LabelOverhangX()),
                          int(m->View.ShemaHeight() + m->View.LabelOverhangY())};
        m->Choice.Scale = BenchTiny() ? 0.5 : 8000.0 / std::max(1, whole.Right);
        m->Size = ExportImageSize(whole, whole, m->Choice, m->View.LeadMargin(), m->View.TrailMargin());
    }
    return *m;
}

double PeakMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

double PaintSeconds(TBenchMine& m)
{
    const double keep = m.View.Zoom();
    m.View.SetZoom(m.Choice.Scale);
    QImage image(m.Size.cx, m.Size.cy, QImage::Format_RGB32);
    const auto t0 = TClock::now();
    {
        TImageCanvas canvas(image);
        m.Paint.PaintToCanvas(canvas, TFloatRect{0, 0, double(m.Size.cx), double(m.Size.cy)});
        canvas.End();
    }
    const double s = std::chrono::duration<double>(TClock::now() - t0).count();
    m.View.SetZoom(keep);
    return s;
}

void BM_Export(benchmark::State& State)
{
    TBenchMine& m = Mine();
    TImageExportChoice c = m.Choice;
    const TImageKind kinds[4] = {ikBitmap, ikBitmap, ikJpeg, ikMetafile};
    const char* names[4] = {"tnv_bench_export.bmp", "tnv_bench_export.bmp", "tnv_bench_export.jpg",
                            "tnv_bench_export.emf"};
    c.Kind = kinds[State.range(0)];
    c.BitsPerPixel = State.range(0) == 0 ? 24 : 8;
    const QString file = QDir::temp().filePath(QString::fromLatin1(names[State.range(0)]));
    const double paint = PaintSeconds(m);
    double best = 1e9;
    for (auto _ : State) {
        const auto t0 = TClock::now();
        ExportSchemaImage(m.Paint, c, m.Size, file);
        best = std::min(best, std::chrono::duration<double>(TClock::now() - t0).count());
    }
    State.counters["width"] = m.Size.cx;
    State.counters["height"] = m.Size.cy;
    State.counters["paint_ms"] = paint * 1000;
    State.counters["export_ms"] = best * 1000;
    State.counters["x_paint"] = best / paint;
    State.counters["file_mb"] = double(QFileInfo(file).size()) / (1024 * 1024);
    State.counters["peak_mb"] = PeakMb();
    QFile::remove(file);
}

// 0: 24-bit bitmap, 1: 8-bit bitmap, 2: JPEG, 3: metafile.
BENCHMARK(BM_Export)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks<QGuiApplication>(argc, argv);
}
