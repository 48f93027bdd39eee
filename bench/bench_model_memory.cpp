#include "bench/BenchMain.h"
#include "bench/BenchSupport.h"

#include "model/document/DocumentState.h"
#include "model/files/ModelFile.h"
#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Mine.h"
#include "model/mine/ObjectPool.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "tools/minegen/GeneratedMines.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>

// What a large mine holds once it stands: made by the generator, and read
// back from the body the program writes for it. The figures are bytes of
// heap, pools and mapped arrays per working, nodes and devices included, so
// they compare with a process's peak over the same mine.
namespace {

std::size_t HeapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd + PoolBytesInUse() + LargeArrayBytesMapped();
}

struct THeld {
    double generated = 0; // bytes per working of the generated document
    double opened = 0;    // the same mine read from its file body
    long nodes = 0, devices = 0;
};

THeld Measure(int workings)
{
    THeld h;
    QByteArray body;
    {
        const std::size_t before = HeapInUse();
        auto doc = std::make_unique<TDocumentState>();
        GenerateLargeDocument(*doc, workings, 1);
        h.generated = double(HeapInUse() - before) / workings;
        h.nodes = doc->Mine().Uzels().Count();
        for (const TMineObject* o : doc->Mine().Branches())
            for (const TPipe* p : static_cast<const TBranch*>(o)->Pipes())
                h.devices += p->Devices().Count();
        body = BuildModelBody(*doc, 17);
    }
    malloc_trim(0);
    const std::size_t before = HeapInUse();
    auto doc = std::make_unique<TDocumentState>();
    ReadModelBody(*doc, body, 17, GeneratorScale());
    h.opened = double(HeapInUse() - before) / workings;
    return h;
}

void BM_HeldPerWorking(benchmark::State& state)
{
    const int workings = int(BenchSize(state.range(0), 50));
    THeld h;
    for (auto _ : state)
        h = Measure(workings);
    state.counters["generated_B_per_working"] = h.generated;
    state.counters["opened_B_per_working"] = h.opened;
    state.counters["nodes_per_working"] = double(h.nodes) / workings;
    state.counters["devices_per_working"] = double(h.devices) / workings;
}

void BM_ObjectSizes(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(sizeof(TUzel));
    state.counters["TMineObject"] = double(sizeof(TMineObject));
    state.counters["TUzel"] = double(sizeof(TUzel));
    state.counters["TBranch"] = double(sizeof(TBranch));
    state.counters["TPipeList"] = double(sizeof(TPipeList));
    state.counters["TWaterPipe"] = double(sizeof(TWaterPipe));
    state.counters["TGasPipe"] = double(sizeof(TGasPipe));
    state.counters["TWaterPipePart"] = double(sizeof(TWaterPipePart));
    state.counters["TDevice"] = double(sizeof(TDevice));
    state.counters["TCrane"] = double(sizeof(TCrane));
    state.counters["TPump"] = double(sizeof(TPump));
    state.counters["TDeviceList"] = double(sizeof(TDeviceList));
}

} // namespace

BENCHMARK(BM_ObjectSizes)->Iterations(1);
BENCHMARK(BM_HeldPerWorking)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    return RunModelBenchmarks(argc, argv);
}
