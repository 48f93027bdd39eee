#include "bench/BenchSupport.h"

#include "model/files/Clipboard.h"
#include "model/files/ImpExpKromvital.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"

#include "tests/support/FakeExchangeDocument.h"

#include <benchmark/benchmark.h>

namespace {

// A grid of n nodes with a working from each node to the next.
void FillMine(TMine& mine, long n)
{
    for (long i = 0; i < n; ++i) {
        auto* u = new TUzel(&mine, int(i + 1));
        u->SetX(double(i % 1000) * 10);
        u->SetY(double(i / 1000) * 10);
        u->SetZ(double(i % 7));
    }
    for (long i = 0; i + 1 < n; ++i)
        new TBranch(&mine, int(i + 1), int(i + 1), int(i + 2));
}

} // namespace

// Export and import of a mine's topology through a sibling file.
static void BM_SiblingFileRoundTrip(benchmark::State& state)
{
    const long n = BenchSize(state.range(0));
    TMine mine;
    FillMine(mine, n);
    for (auto _ : state) {
        const QByteArray data = SiblingFileBytes(mine);
        TFakeExchangeDocument doc;
        ImportMdfFromBytes(data, doc);
        benchmark::DoNotOptimize(doc.Mine.Branches().Count());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SiblingFileRoundTrip)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Copying every working of a mine and pasting them into another one that
// holds the nodes.
static void BM_PasteWorkings(benchmark::State& state)
{
    const long n = BenchSize(state.range(0));
    TMine mine;
    FillMine(mine, n);
    TClipboardFormat format;
    const QByteArray block = CopyBlock(mine.Branches(), 0, mine.Branches().Count() - 1, format);
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<TMine>();
        for (long i = 0; i < n; ++i)
            new TUzel(target.get(), int(i + 1));
        state.ResumeTiming();
        PasteBlockFromBytes(*target, format, block, true);
        benchmark::DoNotOptimize(target->Branches().Count());
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PasteWorkings)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
