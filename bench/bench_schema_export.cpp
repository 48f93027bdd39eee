// The schema export of a generated mine of 100,000 workings at a zoom that
// gives an image about 8,000 px wide: the export entry alone into the image
// ("paint_ms", the baseline), and whole exports to a 24-bit and an 8-bit
// bitmap, a JPEG and a metafile. "x_paint" is each export's time over the paint alone;
// the file size and the export's peak memory (VmHWM counted from the first
// export on) are printed beside it. "write_ms"
// is a plain streamed save of as many bytes from one small buffer, what the
// file alone costs; "fill_ms" the image's allocation and first touch;
// "bands_ms" the bitmap export's banded paint with nothing written. Run one
// format per process (--benchmark_filter=BM_Export/0) for its own peak.
#include "bench/BenchMain.h"
#include "bench/BenchMemory.h"
#include "bench/BenchSupport.h"

#include "model/base/VectorState.h"
#include "model/base/WholeFile.h"
#include "model/canvas/BitmapFile.h"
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

#include <algorithm>
#include <chrono>
#include <cstdint>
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
        m->View.Settings = {m->Params, m->Colours};
        m->View.SetDocument(&m->Doc);
        m->View.SetZoom(1);
        m->View.ScrollTo(0, 0);
        m->Paint.View = &m->View;
        const TRect whole{0, 0, int(m->View.ShemaWidth() + m->View.LabelOverhangX()),
                          int(m->View.ShemaHeight() + m->View.LabelOverhangY())};
        m->Choice.Scale = BenchTiny() ? 0.5 : 8000.0 / std::max(1, whole.Right);
        m->Size = ExportImageSize(whole, whole, m->Choice, m->View.LeadMargin(), m->View.TrailMargin());
    }
    return *m;
}

double PaintSeconds(TBenchMine& m)
{
    const double keep = m.View.Zoom();
    m.View.SetZoom(m.Choice.Scale);
    // The image the export draws into, its pages first touched by the paint.
    QImage image = NewDrawingImage(m.Size.cx, m.Size.cy);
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

// The export's banded paint with nothing written: what painting in bands
// costs beside painting the image at once.
double BandSeconds(TBenchMine& m)
{
    const double keep = m.View.Zoom();
    m.View.SetZoom(m.Choice.Scale);
    const auto t0 = TClock::now();
    PaintExportBands(m.Paint, m.Size, 1024, true, [](TExportBands& bands) {
        const QImage* image = nullptr;
        int top = 0, rows = 0;
        while (bands.Next(image, top, rows)) { }
    });
    const double s = std::chrono::duration<double>(TClock::now() - t0).count();
    m.View.SetZoom(keep);
    return s;
}

// As many bytes as the file holds, from one buffer of a megabyte, through the
// same streamed save.
double WriteSeconds(const QString& file, std::int64_t bytes)
{
    const QByteArray piece(1 << 20, 'w');
    const auto t0 = TClock::now();
    SaveWholeFileStreamed(file, [&](TByteSink& sink) {
        for (std::int64_t left = bytes; left > 0; left -= piece.size())
            sink.Write(piece.constData(), std::min<std::int64_t>(left, piece.size()));
    });
    return std::chrono::duration<double>(TClock::now() - t0).count();
}

double FillSeconds(const TBenchMine& m)
{
    const auto t0 = TClock::now();
    QImage image = NewDrawingImage(m.Size.cx, m.Size.cy);
    image.fill(Qt::white);
    return std::chrono::duration<double>(TClock::now() - t0).count();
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
    // Best of as many runs as the export gets: the machine may be busy.
    const double paint = std::min(PaintSeconds(m), PaintSeconds(m));
    double best = 1e9;
    ResetPeak();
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
    const std::int64_t bytes = QFileInfo(file).size();
    State.counters["file_mb"] = double(bytes) / (1024 * 1024);
    State.counters["peak_mb"] = PeakMb();
    QFile::remove(file);
    const double write = WriteSeconds(file, bytes);
    State.counters["write_ms"] = write * 1000;
    State.counters["x_paint_less_write"] = (best - write) / paint;
    State.counters["fill_ms"] = FillSeconds(m) * 1000;
    if (c.Kind == ikBitmap) {
        const double bands = std::min(BandSeconds(m), BandSeconds(m));
        State.counters["bands_ms"] = bands * 1000;
        State.counters["x_paint_bands"] = bands / paint;
    }
    QFile::remove(file);
}

// 0: 24-bit bitmap, 1: 8-bit bitmap, 2: JPEG, 3: metafile.
BENCHMARK(BM_Export)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks<QGuiApplication>(argc, argv);
}
