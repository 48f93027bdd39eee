#include "bench/BenchMain.h"
#include "bench/BenchSupport.h"

#include "model/base/ByteStream.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/ObjectPool.h"
#include "model/mine/Uzel.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

// A mine of n nodes and 1.5 n workings made through the public constructors
// and setters, as a reader or an editor makes them. Each working joins a node
// to one of the next three made, as workings join neighbours in real mines.
// Orders (second argument): 0 numbers of nodes and workings shuffled;
// 1 numbers and coordinates rising (every new X widens the bounds); 2 also
// the workings' ends chosen at random over the whole mine, so that nearly
// every link touches memory far from the last one (a worst case that
// measures the memory system more than the model).
namespace {

enum TOrder { kShuffled = 0, kSorted = 1, kScattered = 2 };

struct TPlan {
    std::vector<int> nodeNumbers;
    std::vector<double> x, y, z;
    std::vector<int> branchNumbers, begins, ends;
};

TPlan MakePlan(long nodes, int order)
{
    const bool sorted = order == kSorted;
    TPlan p;
    std::mt19937 rng(12345);
    p.nodeNumbers.resize(nodes);
    std::iota(p.nodeNumbers.begin(), p.nodeNumbers.end(), 1);
    const long branches = nodes * 3 / 2;
    p.branchNumbers.resize(branches);
    std::iota(p.branchNumbers.begin(), p.branchNumbers.end(), 1);
    if (!sorted) {
        std::shuffle(p.nodeNumbers.begin(), p.nodeNumbers.end(), rng);
        std::shuffle(p.branchNumbers.begin(), p.branchNumbers.end(), rng);
    }
    std::uniform_real_distribution<double> coord(-5000, 5000);
    for (long i = 0; i < nodes; ++i) {
        p.x.push_back(sorted ? double(i) * 3 : coord(rng));
        p.y.push_back(sorted ? double(i) : coord(rng));
        p.z.push_back(sorted ? -double(i) / 10 : coord(rng) / 10);
    }
    for (long i = 0; i < branches; ++i) {
        const long a = order == kScattered ? long(rng() % nodes) : i * 2 / 3;
        const long b = std::min(nodes - 1, a + 1 + long(rng() % 3));
        p.begins.push_back(p.nodeNumbers[a]);
        p.ends.push_back(p.nodeNumbers[b]);
    }
    return p;
}

void Build(TMine& mine, const TPlan& p)
{
    for (size_t i = 0; i < p.nodeNumbers.size(); ++i) {
        auto* u = new TUzel(&mine, p.nodeNumbers[i]);
        u->SetX(p.x[i]);
        u->SetY(p.y[i]);
        u->SetZ(p.z[i]);
    }
    for (size_t i = 0; i < p.branchNumbers.size(); ++i) {
        auto* b = new TBranch(&mine, p.branchNumbers[i], 0, 0);
        b->SetBeginNumber(p.begins[i]);
        b->SetEndNumber(p.ends[i]);
    }
}

// The heap and the pools that serve nodes, workings and pipe lists.
std::size_t HeapInUse(bool Mapped = true)
{
    // The blocks glibc maps on their own (large lists) and the large
    // arrays of the indexes count too.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + PoolBytesInUse() + (Mapped ? m.hblkhd + LargeArrayBytesMapped() : 0);
}

void BM_BuildMine(benchmark::State& state)
{
    const long nodes = BenchSize(state.range(0), 20);
    const TPlan plan = MakePlan(nodes, int(state.range(1)));
    for (auto _ : state) {
        auto mine = std::make_unique<TMine>(QStringLiteral("bench"));
        Build(*mine, plan);
        benchmark::DoNotOptimize(mine->MaxX());
        state.PauseTiming();
        mine.reset();
        state.ResumeTiming();
    }
    state.counters["nodes"] = double(nodes);
    state.counters["workings"] = double(nodes * 3 / 2);
}

void BM_FreeMine(benchmark::State& state)
{
    const long nodes = BenchSize(state.range(0), 20);
    const TPlan plan = MakePlan(nodes, kShuffled);
    for (auto _ : state) {
        state.PauseTiming();
        auto mine = std::make_unique<TMine>(QStringLiteral("bench"));
        Build(*mine, plan);
        state.ResumeTiming();
        mine.reset();
    }
}

void BM_WriteMine(benchmark::State& state)
{
    const long nodes = BenchSize(state.range(0), 20);
    TMine mine(QStringLiteral("bench"));
    Build(mine, MakePlan(nodes, int(state.range(1))));
    // Warm: one buffer for every iteration, as glibc gives the small size
    // anyway by reusing its heap while the large one is mapped afresh each
    // time; the counters time a cold write too (a new buffer, first touch
    // of its pages included).
    qsizetype size = 0;
    TByteWriter w;
    for (auto _ : state) {
        w.Clear();
        mine.SaveToStream(w, 17);
        size = w.Size();
        benchmark::DoNotOptimize(w.Data().constData());
    }
    const auto t0 = std::chrono::steady_clock::now();
    {
        TByteWriter cold;
        mine.SaveToStream(cold, 17);
        benchmark::DoNotOptimize(cold.Data().constData());
    }
    state.counters["cold_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    state.counters["bytes"] = double(size);
}

void BM_ReadMine(benchmark::State& state)
{
    const long nodes = BenchSize(state.range(0), 20);
    TMine source(QStringLiteral("bench"));
    Build(source, MakePlan(nodes, int(state.range(1))));
    TByteWriter w;
    source.SaveToStream(w, 17);
    for (auto _ : state) {
        auto mine = std::make_unique<TMine>();
        TByteReader r(w.Data());
        mine->LoadFromStream(r, 17);
        benchmark::DoNotOptimize(mine->Branches().Count());
        state.PauseTiming();
        mine.reset();
        state.ResumeTiming();
    }
}

// Heap and pool bytes per node and per working of a built mine, the lists'
// and indexes' mapped arrays included; heap_bytes_per_working leaves those
// out, as this benchmark once counted.
void BM_MemoryPerObject(benchmark::State& state)
{
    const long nodes = BenchSize(state.range(0), 20);
    const TPlan plan = MakePlan(nodes, kShuffled);
    double perNode = 0;
    double perWorking = 0;
    double heapPerWorking = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        auto mine = std::make_unique<TMine>();
        TPlan onlyNodes = plan;
        onlyNodes.branchNumbers.clear();
        Build(*mine, onlyNodes);
        const std::size_t withNodes = HeapInUse();
        const std::size_t heapWithNodes = HeapInUse(false);
        for (size_t i = 0; i < plan.branchNumbers.size(); ++i) {
            auto* b = new TBranch(mine.get(), plan.branchNumbers[i], 0, 0);
            b->SetBeginNumber(plan.begins[i]);
            b->SetEndNumber(plan.ends[i]);
        }
        const double workings = double(plan.branchNumbers.size());
        perNode = double(withNodes - before) / double(nodes);
        perWorking = double(HeapInUse() - withNodes) / workings;
        heapPerWorking = double(HeapInUse(false) - heapWithNodes) / workings;
    }
    state.counters["bytes_per_node"] = perNode;
    state.counters["bytes_per_working"] = perWorking;
    state.counters["heap_bytes_per_working"] = heapPerWorking;
}

} // namespace

// Arguments: node count (workings 1.5 times as many), order. A mine of 10,000
// nodes (about 20 MB) stays in this machine's caches and one of 100,000 does
// not, so the step from 100,000 to 1,000,000 shows the model's own scaling
// apart from that of the memory system.
static void Sizes(benchmark::internal::Benchmark* b)
{
    for (int order : {kShuffled, kSorted, kScattered})
        for (long n : {10000L, 100000L, 1000000L})
            b->Args({n, order});
    b->Unit(benchmark::kMillisecond)->MinTime(BenchTiny() ? 1e-6 : 1.0);
}
BENCHMARK(BM_BuildMine)->Apply(Sizes);
BENCHMARK(BM_FreeMine)->Args({10000})->Args({100000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteMine)->Apply(Sizes);
BENCHMARK(BM_ReadMine)->Apply(Sizes);
BENCHMARK(BM_MemoryPerObject)->Args({100000})->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    return RunModelBenchmarks(argc, argv);
}
