/*
 * Times four stages of a generated mine of a given number of workings, at the two sizes that Sizes
 * registers: building the document, writing its model body, packing that body into a file, and
 * reading the file back from memory. Each stage calls GenerateLargeDocument with the same seed and
 * size, so all four work from the same generator input. Only BM_GenerateMine builds inside the
 * timed loop; the other three build once before it.
 */
#include "bench/BenchMain.h"
#include "bench/BenchSupport.h"

#include "model/document/DocumentState.h"
#include "model/files/ModelFile.h"
#include "model/mine/Mine.h"
#include "tools/minegen/GeneratedMines.h"

#include <QBuffer>

#include <benchmark/benchmark.h>

#include <memory>

// Generated regular mines (a shaft, levels of drifts and passages, fire pipes
// with their equipment, gas pipes) of the given number of workings: making
// one, writing its file, and opening that file again.
namespace {

// One seed for all four benchmarks, so for a given size each gets identical generator input.
constexpr std::uint32_t kSeed = 2024;

int Workings(const benchmark::State& state)
{
    return int(BenchSize(state.range(0), 200));
}

void BM_GenerateMine(benchmark::State& state)
{
    const int n = Workings(state);
    for (auto _ : state) {
        TDocumentState doc;
        // A new document each iteration, so every build starts from empty; its destruction at the
        // end of the loop body is timed as well.
        GenerateLargeDocument(doc, n, kSeed);
        // Using the branch count keeps the build from being optimised away.
        benchmark::DoNotOptimize(doc.Mine().Branches().Count());
    }
    // Items are workings, so 5 iterations of 10000 workings report 50000 items.
    state.SetItemsProcessed(state.iterations() * n);
}

// The body alone, to tell the model's writing from the deflating.
void BM_WriteGeneratedBody(benchmark::State& state)
{
    TDocumentState doc;
    GenerateLargeDocument(doc, Workings(state), kSeed);
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray body = BuildModelBody(doc, 17);
        bytes = body.size();
        benchmark::DoNotOptimize(body.constData());
    }
    state.counters["body_bytes"] = double(bytes);
}

void BM_SaveGeneratedMine(benchmark::State& state)
{
    TDocumentState doc;
    GenerateLargeDocument(doc, Workings(state), kSeed);
    qint64 bytes = 0;
    for (auto _ : state) {
        // Body building and packing are timed together; the difference from BM_WriteGeneratedBody
        // is the packing alone.
        const QByteArray file = PackModelFile(17, BuildModelBody(doc, 17));
        bytes = file.size();
        benchmark::DoNotOptimize(file.constData());
    }
    state.counters["file_bytes"] = double(bytes);
}

void BM_OpenGeneratedMine(benchmark::State& state)
{
    QByteArray file;
    {
        TDocumentState doc;
        GenerateLargeDocument(doc, Workings(state), kSeed);
        // The document is freed when this block closes, before timing starts, so only the file
        // bytes stay in memory.
        file = PackModelFile(17, BuildModelBody(doc, 17));
    }
    for (auto _ : state) {
        // A new QBuffer each iteration reads the same bytes from their start.
        QBuffer in(&file);
        in.open(QIODevice::ReadOnly);
        auto doc = std::make_unique<TDocumentState>();
        ReadModelFile(*doc, in, GeneratorScale());
        benchmark::DoNotOptimize(doc->Mine().Branches().Count());
        // The read document's destruction is kept out of the timing, unlike in BM_GenerateMine.
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}

void Sizes(benchmark::internal::Benchmark* b)
{
    // Each argument is a number of workings, passed through BenchSize by Workings.
    b->Arg(10000)->Arg(150000)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_GenerateMine)->Apply(Sizes);
BENCHMARK(BM_WriteGeneratedBody)->Apply(Sizes);
BENCHMARK(BM_SaveGeneratedMine)->Apply(Sizes);
BENCHMARK(BM_OpenGeneratedMine)->Apply(Sizes);

int main(int argc, char** argv)
{
    return RunModelBenchmarks(argc, argv);
}
