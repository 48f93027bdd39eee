/*
 * Times whole-mine merging and device renumbering with steady_clock and reports averages and
 * ratios as counters. BM_MergeMines generates two mines once and serialises them. Each round it
 * times loading both streams back as a baseline, then merging the mines with a fixed shift into a
 * fresh target. BM_RenumberFillFree rebuilds a mine each round and times the consecutive
 * renumbering, then the gap-filling one, on that same mine.
 */
#include "bench/BenchMain.h"
#include "bench/BenchSupport.h"

#include "model/base/ByteStream.h"
#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/FormatVersions.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "model/operations/DeviceRenumber.h"
#include "model/operations/MineMerge.h"
#include "tools/minegen/GeneratedMines.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

// Merging generated mines of 100,000 and 50,000 workings, against reading
// both mines' model streams from memory; and the gap-filling renumbering of
// 30,000 fire-pipe devices among 100,000 nodes, against the consecutive one.
namespace {

double Since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Serialises the mine at the current format version, so the read baseline loads exactly the data
// that is merged.
QByteArray StreamOf(TMine& mine)
{
    TByteWriter w;
    mine.SaveToStream(w, CurrentFormatVersion);
    return w.Data();
}

void BM_MergeMines(benchmark::State& State)
{
    TMine base, joined;
    GenerateLargeMine(base, int(BenchSize(100000, 40)), 1);
    GenerateLargeMine(joined, int(BenchSize(50000, 20)), 2);
    const QByteArray baseBytes = StreamOf(base);
    const QByteArray joinedBytes = StreamOf(joined);
    // The offsets and the DX and DY values are worked out once, outside the loop, so every round
    // merges with the same shift.
    TMergeShift shift;
    shift.UzelOffset = MergeOffset(MergeUzelSpan(joined), DefaultMergeUzelStart(base));
    shift.BranchOffset = MergeOffset(MergeBranchSpan(joined), DefaultMergeBranchStart(base));
    shift.DX = 1000;
    shift.DY = -500;
    double read = 0, merge = 0;
    long runs = 0;
    for (auto _ : State) {
        {
            // The empty mines are made before t0 and destroyed when this block ends, so neither
            // step falls inside the read time.
            auto a = std::make_unique<TMine>();
            auto b = std::make_unique<TMine>();
            const auto t0 = std::chrono::steady_clock::now();
            TByteReader ra(baseBytes);
            a->LoadFromStream(ra, CurrentFormatVersion);
            TByteReader rb(joinedBytes);
            b->LoadFromStream(rb, CurrentFormatVersion);
            read += Since(t0);
        }
        {
            auto target = std::make_unique<TMine>();
            int changes = 0;
            // The counting handler makes the target's change notifications run during the merge,
            // so their cost falls within merge_ms.
            target->SetOnChange([&changes](TMine*, int) { ++changes; });
            const auto t0 = std::chrono::steady_clock::now();
            MergeMines(base, joined, shift, *target);
            merge += Since(t0);
            benchmark::DoNotOptimize(changes);
        }
        ++runs;
    }
    // Iterations(3) fixes runs at three, so none of these divides by zero.
    State.counters["read_ms"] = read / double(runs);
    State.counters["merge_ms"] = merge / double(runs);
    State.counters["merge_vs_read"] = read > 0 ? merge / read : 0;
}
BENCHMARK(BM_MergeMines)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100,000 nodes with every seventh number left out, a working per pair of
// neighbours, and 30,000 fire-pipe devices spread over the workings.
void Populate(TMine& mine, long uzels, long devices)
{
    int number = 0;
    for (long i = 0; i < uzels; ++i) {
        // Skips every number divisible by 7: 1 to 6 are used, 7 is bumped to 8, and 14 to 15.
        if (++number % 7 == 0)
            ++number;
        new TUzel(&mine, number);
    }
    std::vector<TBranch*> workings;
    for (long i = 1; i < uzels; ++i)
        workings.push_back(new TBranch(&mine, int(i), int(i), int(i + 1)));
    for (long i = 0; i < devices; ++i) {
        // The multiplier 7919 scatters consecutive devices over distant workings.
        TBranch* w = workings[size_t((i * 7919) % long(workings.size()))];
        auto* d = new TGate(w, w->Pipes()[pkFire]);
        // Positions cycle through 0.0 to 0.9 in steps of 0.1. The devices get no numbers here;
        // renumbering assigns them.
        d->SetPosition(double(i % 10) / 10);
    }
}

void BM_RenumberFillFree(benchmark::State& State)
{
    double fill = 0, consecutive = 0;
    long runs = 0;
    for (auto _ : State) {
        TMine mine;
        // The mine is rebuilt every round but only the two renumberings are timed by hand, so
        // building stays out of the counters.
        Populate(mine, BenchSize(100000, 50), BenchSize(30000, 15));
        auto t0 = std::chrono::steady_clock::now();
        RenumberDevices(mine, TRenumberMode::AfterUzels);
        consecutive += Since(t0);
        t0 = std::chrono::steady_clock::now();
        // Runs on devices already numbered by the consecutive pass, so both passes see the same
        // mine.
        RenumberDevices(mine, TRenumberMode::FillFree);
        fill += Since(t0);
        ++runs;
    }
    State.counters["fill_ms"] = fill / double(runs);
    State.counters["consecutive_ms"] = consecutive / double(runs);
    State.counters["fill_vs_consecutive"] = consecutive > 0 ? fill / consecutive : 0;
}
BENCHMARK(BM_RenumberFillFree)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return RunModelBenchmarks(argc, argv);
}
