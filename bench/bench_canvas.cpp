/*
 * Times drawing through the canvas layer. Workings are drawn as lines onto a QImage through
 * TImageCanvas, and device glyphs are drawn both onto an image and into TRecordingCanvas. Each
 * benchmark reports items as the number of shapes drawn per run.
 */
#include "bench/BenchSupport.h"

#include "model/canvas/PainterCanvas.h"
#include "model/canvas/RecordingCanvas.h"
#include "model/symbols/DeviceGlyphs.h"

#include <benchmark/benchmark.h>

#include <QImage>

// A schema's workings: one-pixel lines in every direction onto an image.
static void BM_ImageLines(benchmark::State& state)
{
    const long n = BenchSize(state.range(0));
    QImage img(2000, 2000, QImage::Format_RGB32);
    for (auto _ : state) {
        // The image is made once and refilled white each iteration, so every run draws on the same
        // cleared pixels.
        img.fill(Qt::white);
        TImageCanvas c(img);
        c.Pen.Color = 0x0000FF;
        for (long i = 0; i < n; ++i) {
            // Large multipliers taken mod 2000 scatter the ends: i = 1 gives x = 1919, y = 729, a
            // line to (1271, 1919).
            const int x = int(i * 7919 % 2000), y = int(i * 104729 % 2000);
            c.MoveTo(x, y);
            c.LineTo(2000 - y, x);
        }
        c.End();
        benchmark::DoNotOptimize(img.bits());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ImageLines)->Arg(50000)->Unit(benchmark::kMillisecond);

// Device symbols of a long equipment list.
static void BM_ImageGlyphs(benchmark::State& state)
{
    const long n = BenchSize(state.range(0));
    QImage img(400, 400, QImage::Format_RGB32);
    for (auto _ : state) {
        img.fill(Qt::white);
        TImageCanvas c(img);
        // Kinds cycle 1 to 10, the second argument 0 to 3; positions stay within 10 to 389.
        for (long i = 0; i < n; ++i)
            DrawDeviceGlyph(int(i % 10) + 1, int(i % 4), i % 3 == 0, c,
                            TPoint{int(i * 37 % 380) + 10, int(i * 53 % 380) + 10}, 1, clBlack, 1);
        c.End();
        benchmark::DoNotOptimize(img.bits());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ImageGlyphs)->Arg(20000)->Unit(benchmark::kMillisecond);

// The recorder used by drawing tests.
static void BM_RecordGlyphs(benchmark::State& state)
{
    const long n = BenchSize(state.range(0));
    for (auto _ : state) {
        // A new recorder each iteration keeps recorded calls from piling up across runs.
        TRecordingCanvas c;
        for (long i = 0; i < n; ++i)
            DrawDeviceGlyph(int(i % 10) + 1, int(i % 4), false, c, TPoint{10, 10}, 1, clBlack, 1);
        benchmark::DoNotOptimize(c.Calls().size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RecordGlyphs)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
