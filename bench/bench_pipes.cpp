/*
 * Builds a mine directly through the model classes and times building it, freeing it, and writing
 * and reading it as a stream. Build makes one more node than workings, joins nodes i+1 and i+2
 * with working i+1, and spreads devices evenly over the workings, reading heap and pool bytes
 * between phases to give bytes per working and per device. Every benchmark calls Build with the
 * same sizes, so the stream read back is the one the write benchmark measures.
 */
#include "bench/BenchMain.h"
#include "bench/BenchSupport.h"

#include "model/base/ByteStream.h"
#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Mine.h"
#include "model/mine/ObjectPool.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>

// A mine of the size users keep: workings in a chain of nodes, each with its
// three water pipes, and devices of the water kinds spread over them.
namespace {

long Workings()
{
    return BenchSize(150000, 100);
}
long DevicesCount()
{
    return BenchSize(30000, 20);
}

// The heap and the pools that serve nodes, workings and pipe lists.
std::size_t HeapInUse()
{
    // uordblks leaves out blocks that malloc serves by mmap, so a single large allocation may not
    // show in this figure.
    return mallinfo2().uordblks + PoolBytesInUse();
}

struct TBuilt {
    std::unique_ptr<TMine> mine;
    std::size_t perWorking = 0; // heap bytes of a working with its pipes and parts
    std::size_t perDevice = 0; // heap bytes of a device with its part
};

TBuilt Build(long workings, long devices)
{
    TBuilt b;
    b.mine = std::make_unique<TMine>();
    TMine* mine = b.mine.get();
    // The bound is inclusive: workings + 1 nodes, numbered 1 to workings + 1, since the last
    // working needs node workings + 1.
    for (long i = 0; i <= workings; ++i) {
        auto* u = new TUzel(mine, int(i + 1));
        // Nodes are spaced 10 apart in X, with Y cycling through 0 to 99.
        u->SetX(double(i) * 10);
        u->SetY(double(i % 100));
    }
    // Taken after the nodes exist, so the bytes per working leave them out.
    const std::size_t h0 = HeapInUse();
    for (long i = 0; i < workings; ++i)
        new TBranch(mine, int(i + 1), int(i + 1), int(i + 2));
    const std::size_t h1 = HeapInUse();
    // With 150000 workings and 30000 devices the step is 5, so devices go on workings 0, 5, 10 and
    // so on. With more devices than workings the step is 1 and the loop stops at the last working,
    // leaving made below devices.
    const long step = devices > 0 ? std::max(1L, workings / devices) : 1;
    long made = 0;
    for (long i = 0; i < workings && made < devices; i += step, ++made) {
        TBranch* w = mine->Branches()[int(i)];
        // Pipe index cycles 0, 1, 2 and the device kind cycles 1 to 5, so consecutive devices
        // differ in both.
        TPipe* p = w->Pipes()[int(made % 3)];
        TDevice* d = CreateDevice(w, p, int(made % 5) + 1);
        d->SetNumber(int(made + 1));
        d->SetPosition(0.5);
    }
    const std::size_t h2 = HeapInUse();
    // Both averages guard against zero counts and round down.
    b.perWorking = workings > 0 ? (h1 - h0) / std::size_t(workings) : 0;
    b.perDevice = made > 0 ? (h2 - h1) / std::size_t(made) : 0;
    return b;
}

} // namespace

static void BM_BuildWorkingsAndDevices(benchmark::State& state)
{
    std::size_t perWorking = 0, perDevice = 0;
    for (auto _ : state) {
        // Node creation is timed with the rest; only the destruction is paused.
        TBuilt b = Build(Workings(), DevicesCount());
        perWorking = b.perWorking;
        perDevice = b.perDevice;
        state.PauseTiming();
        b.mine.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_working"] = double(perWorking);
    state.counters["bytes_per_device"] = double(perDevice);
    state.counters["sizeof_water_pipe"] = double(sizeof(TWaterPipe));
    state.counters["sizeof_crane"] = double(sizeof(TCrane));
    state.SetItemsProcessed(state.iterations() * Workings());
}
BENCHMARK(BM_BuildWorkingsAndDevices)->Unit(benchmark::kMillisecond);

static void BM_FreeMine(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Here the build is paused and only the destruction is timed.
        TBuilt b = Build(Workings(), DevicesCount());
        state.ResumeTiming();
        b.mine.reset();
    }
    state.SetItemsProcessed(state.iterations() * Workings());
}
BENCHMARK(BM_FreeMine)->Unit(benchmark::kMillisecond);

static void BM_WriteMineStream(benchmark::State& state)
{
    TBuilt b = Build(Workings(), DevicesCount());
    qsizetype size = 0;
    for (auto _ : state) {
        TByteWriter w;
        b.mine->SaveToStream(w, 17);
        size = w.Size();
        benchmark::DoNotOptimize(w.Data().data());
    }
    state.counters["stream_bytes"] = double(size);
    // Bytes processed are the stream size times the iterations.
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_WriteMineStream)->Unit(benchmark::kMillisecond);

static void BM_ReadMineStream(benchmark::State& state)
{
    QByteArray bytes;
    {
        TBuilt b = Build(Workings(), DevicesCount());
        TByteWriter w;
        b.mine->SaveToStream(w, 17);
        bytes = w.Data();
    }
    for (auto _ : state) {
        auto mine = std::make_unique<TMine>();
        TByteReader r(bytes);
        // Each iteration reads into an empty mine, so no earlier load carries over.
        mine->LoadFromStream(r, 17);
        benchmark::DoNotOptimize(mine->Branches().Count());
        state.PauseTiming();
        mine.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadMineStream)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunModelBenchmarks(argc, argv);
}
