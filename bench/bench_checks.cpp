#include "bench/BenchMain.h"
#include "bench/BenchSupport.h"

#include "model/base/Progress.h"
#include "model/checks/CheckMessages.h"
#include "model/checks/DocumentChecks.h"
#include "model/document/DocumentState.h"
#include "model/files/ModelFile.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// Counts what the frame window would show.
class TCountingProgress : public IProgress {
public:
    void StartProgress(const QString&, int Min, int, int Max) override
    {
        Position = Min;
        Limit = Max;
    }
    void SetStatusText(const QString& Text) override { Status = Text; }
    void SetProgress(int Pos) override { Position = Pos; }
    void StepProgress(int Delta) override { Position += Delta; }
    void EndProgress() override { Status.clear(); }
    long long Position = 0;
    int Limit = 0;
    QString Status;
};

struct TBenchMine {
    TDocumentState Doc;
    TMine& Mine = Doc.Mine();
    TMessageList List;
    int Busy = 0;
    TDocumentChecks Checks{Mine, List, Busy};
};

TDevice* Put(TBranch* W, int Kind, int Number, double Position)
{
    TDevice* d = CreateDevice(W, W->Pipes()[0], Kind);
    d->SetNumber(Number);
    d->SetPosition(Position);
    W->Pipes()[0]->Devices().SortBy(0);
    return d;
}

// A ladder-like grid of Nodes nodes in rows of up to 400: every row joined
// end to end, rows joined at every other column and at the last one; laid
// fire pipes everywhere; surface nodes with pumps above the first row; and
// cranes, open gates and reservoirs, 30 devices per 100 nodes in all.
std::unique_ptr<TBenchMine> MakeGrid(long Nodes)
{
    auto m = std::make_unique<TBenchMine>();
    TMine& mine = m->Mine;
    const int cols = int(std::min<long>(400, std::max<long>(4, Nodes / 10)));
    const int rows = int(std::max<long>(2, Nodes / cols));
    auto num = [&](int r, int c) { return r * cols + c + 1; };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            auto* u = new TUzel(&mine, num(r, c));
            u->SetX(c * 20.0);
            u->SetY(r * 20.0);
            u->SetZ(-r * 10.0 - (c % 7));
        }
    int w = 0;
    std::vector<TBranch*> branches;
    auto join = [&](int a, int b) {
        auto* br = new TBranch(&mine, ++w, a, b);
        static_cast<TWaterPipe*>(br->Pipes()[0])->SetPresent(true);
        branches.push_back(br);
        return br;
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c + 1 < cols; ++c)
            join(num(r, c), num(r, c + 1));
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (c % 2 == 0 || c == cols - 1)
                join(num(r, c), num(r + 1, c));

    int device = 100000000; // above every node number
    const int surface = int(std::max<long>(1, Nodes / 500));
    for (int s = 0; s < surface; ++s) {
        const int n = rows * cols + s + 1;
        auto* u = new TUzel(&mine, n);
        // each above a grid node of its own
        const int r = (s * 2 / cols) % rows, c = s * 2 % cols;
        u->SetX(c * 20.0 + 5);
        u->SetY(r * 20.0 + 5);
        u->SetZ(100);
        u->SetSurface(true);
        TBranch* br = join(n, num(r, c));
        Put(br, dkPump, ++device, 0);
    }
    const long devices = Nodes * 3 / 10 - surface;
    const long b = long(branches.size());
    long cranes = devices * 2 / 3, gates = devices / 4, tanks = devices - cranes - gates;
    auto pick = [&](long i, long stride) { return branches[size_t((i * stride) % b)]; };
    for (long i = 0; i < cranes; ++i)
        static_cast<TCrane*>(Put(pick(i, 7919), dkCrane, ++device, 0.5))->SetConsumptionOn(true);
    for (long i = 0; i < gates; ++i)
        Put(pick(i, 104729), dkGate, ++device, 0.3);
    for (long i = 0; i < tanks; ++i) {
        auto* t = static_cast<TJetBreakTank*>(Put(pick(i, 1299709), dkJetBreakTank, ++device, 0.7));
        t->SetVolume(10);
        t->SetFeedFlow(5);
    }
    return m;
}

// One chain of Workings workings from a surface pump down to a crane.
std::unique_ptr<TBenchMine> MakeChain(long Workings)
{
    auto m = std::make_unique<TBenchMine>();
    TMine& mine = m->Mine;
    for (long i = 1; i <= Workings + 1; ++i) {
        auto* u = new TUzel(&mine, int(i));
        u->SetX(i * 5.0);
        u->SetZ(-double(i));
        if (i == 1)
            u->SetSurface(true);
    }
    TBranch* last = nullptr;
    for (long i = 1; i <= Workings; ++i) {
        last = new TBranch(&mine, int(i), int(i), int(i + 1));
        static_cast<TWaterPipe*>(last->Pipes()[0])->SetPresent(true);
    }
    Put(mine.Branches()[0], dkPump, int(Workings + 10), 0);
    static_cast<TCrane*>(Put(last, dkCrane, int(Workings + 11), 1))->SetConsumptionOn(true);
    return m;
}

// A mine built here lies in memory in the order its objects were made:
// the grid's devices in the order they were scattered over it. The program
// checks mines it has opened, whose objects lie in the order of the file.
std::unique_ptr<TBenchMine> Reopened(std::unique_ptr<TBenchMine> Built)
{
    const QByteArray body = BuildModelBody(Built->Doc, 17);
    Built.reset();
    auto m = std::make_unique<TBenchMine>();
    ReadModelBody(m->Doc, body, 17, TSchemaScale{});
    return m;
}

enum TShape { sGrid, sChain, sOpenedGrid };

TBenchMine& Cached(TShape Shape, long Size)
{
    static std::map<std::pair<TShape, long>, std::unique_ptr<TBenchMine>> cache;
    auto& slot = cache[{Shape, Size}];
    if (slot)
        return *slot;
    switch (Shape) {
    case sGrid:
        slot = MakeGrid(Size);
        break;
    case sChain:
        slot = MakeChain(Size);
        break;
    case sOpenedGrid:
        slot = Reopened(MakeGrid(Size));
        break;
    }
    return *slot;
}

// The frame window's check command: the pipeline check with the topology
// and device-number checks before it, warnings on.
void RunChecks(benchmark::State& State, TShape Shape)
{
    const long size = BenchSize(State.range(0), 100);
    const bool withProgress = State.range(1) != 0;
    TBenchMine& m = Cached(Shape, size);
    TCountingProgress progress;
    m.Checks.SetProgress(withProgress ? &progress : nullptr);
    // The checks keep their arrays from run to run. A big mine's single
    // timed run would otherwise be its first, paying for fresh memory that
    // a smaller mine's many runs share out: one run before the clock, so
    // that every size is timed alike. The first run has its own figure.
    m.Checks.CheckPipeline();
    for (auto _ : State) {
        m.Checks.CheckPipeline();
        benchmark::DoNotOptimize(m.List.Count());
    }
    State.counters["nodes"] = double(m.Mine.Uzels().Count());
    State.counters["workings"] = double(m.Mine.Branches().Count());
    State.counters["devices"] = double(m.Mine.DeviceLists(0).Count());
    State.counters["lines"] = double(m.List.Count());
    State.counters["errors"] = double(m.List.ErrorCount());
    // The mine is cached for the next benchmarks; the progress dies here.
    m.Checks.SetProgress(nullptr);
}

void BM_ChecksGrid(benchmark::State& State)
{
    RunChecks(State, sGrid);
}
void BM_ChecksGridOpened(benchmark::State& State)
{
    RunChecks(State, sOpenedGrid);
}
void BM_ChecksChain(benchmark::State& State)
{
    RunChecks(State, sChain);
}

// The first check of a document: its checks start without their arrays,
// as after the mine is opened.
void BM_ChecksGridFirst(benchmark::State& State)
{
    TBenchMine& m = Cached(sGrid, BenchSize(State.range(0), 100));
    for (auto _ : State) {
        State.PauseTiming();
        auto checks = std::make_unique<TDocumentChecks>(m.Mine, m.List, m.Busy);
        State.ResumeTiming();
        checks->CheckPipeline();
        benchmark::DoNotOptimize(m.List.Count());
        State.PauseTiming();
        checks.reset();
        State.ResumeTiming();
    }
}

void BM_FreeNumbersGrid(benchmark::State& State)
{
    TBenchMine& m = Cached(sGrid, BenchSize(State.range(0), 100));
    for (auto _ : State) {
        m.Checks.FindFreeNumbers();
        benchmark::DoNotOptimize(m.List.Count());
    }
}

// The stages alone, to see which of them grows faster than the mine.
void BM_StageGrid(benchmark::State& State)
{
    TBenchMine& m = Cached(sGrid, BenchSize(State.range(0), 100));
    const int stage = int(State.range(1));
    auto run = [&] {
        m.List.ClearCheckMessages();
        switch (stage) {
        case 0:
            m.Checks.CheckTopology();
            break;
        case 1:
            m.Checks.CheckDeviceNumbers(pmFirePipe);
            break;
        default:
            m.Checks.CheckPipe(0, true);
            break;
        }
    };
    run(); // untimed, as the whole check
    for (auto _ : State) {
        run();
        benchmark::DoNotOptimize(m.List.Count());
    }
}

// A baseline: one pass reading each working and its fire pipe, the least
// any check does; it shows what the memory of the machine makes of size.
// Second argument: 1 on the grid as opened.
void BM_BaselineScan(benchmark::State& State)
{
    TBenchMine& m = Cached(State.range(1) ? sOpenedGrid : sGrid, BenchSize(State.range(0), 100));
    for (auto _ : State) {
        long n = 0;
        for (TMineObject* o : m.Mine.Branches()) {
            auto* b = static_cast<TBranch*>(o);
            TPipe* p = b->Pipes().begin()[0];
            n += static_cast<TWaterPipe*>(p)->Present() + p->Devices().Count() + (b->BeginNode() != nullptr);
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_BaselineScan)->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond);

// A check that writes one line per node: 100,000 isolated nodes.
void BM_ManyLines(benchmark::State& State)
{
    const long n = BenchSize(State.range(0), 100);
    TBenchMine m;
    for (long i = 1; i <= n + 2; ++i)
        (new TUzel(&m.Mine, int(i)))->SetX(double(i));
    new TBranch(&m.Mine, 1, 1, 2);
    new TBranch(&m.Mine, 2, 2, 3);
    for (auto _ : State) {
        m.Checks.CheckTopology();
        benchmark::DoNotOptimize(m.List.rowCount());
    }
    State.counters["lines"] = double(m.List.Count());
}

} // namespace

BENCHMARK(BM_ManyLines)->Arg(100000)->Unit(benchmark::kMillisecond);
// Second argument: 1 with a progress interface, 0 without.
BENCHMARK(BM_ChecksGrid)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChecksGridOpened)->Args({100000, 0})->Args({1000000, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChecksGridFirst)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChecksChain)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 0})
    ->Unit(benchmark::kMillisecond);
// Stages at 100,000 and 1,000,000 nodes: 0 topology, 1 device numbers, 2 the pipe.
BENCHMARK(BM_StageGrid)->ArgsProduct({{100000, 1000000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeNumbersGrid)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunModelBenchmarks(argc, argv);
}
