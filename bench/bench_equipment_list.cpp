/*
 * Times the equipment-list operations on one filled document and reports them as counters beside
 * cheap baselines, each measured with steady_clock around single steps. Populate builds a chain of
 * nodes and workings, each with its fire pipe present, and hangs the devices on those pipes. Each
 * round of BM_EquipmentList times a plain seam scan, the seam filter, two mark-then-filter passes
 * and a device sort by number next to an integer sort of the same length. The sums are averaged
 * over the rounds at the end and divided by their baselines.
 */
#include "bench/BenchSupport.h"

#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "model/operations/EquipmentList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

// The equipment list on a mine of 100,000 workings in two seams with 30,000
// devices on the fire-fighting pipes, inside a document so that its change
// handler runs: the seam filter that keeps half the workings, marking all
// listed workings and unmarking them again each followed by the device
// filter, and a header sort of all devices by number (they start shuffled).
// Baselines: one pass over the workings reading their seam, and std::sort of
// as many integers.
namespace {

long Workings()
{
    // The full size is 100,000 workings; the second argument goes to BenchSize for a reduced run.
    return BenchSize(100000, 60);
}

long Devices()
{
    return BenchSize(30000, 18);
}

void Populate(TMine& mine, long workings, long devices)
{
    // One node more than workings, so that working i can join node i to node i+1 and the last
    // working has an end node.
    for (long i = 1; i <= workings + 1; ++i)
        new TUzel(&mine, int(i));
    std::vector<TBranch*> all;
    for (long i = 1; i <= workings; ++i) {
        auto* b = new TBranch(&mine, int(i), int(i), int(i + 1));
        // Alternates the seam by parity, so the seams split the workings in half.
        b->SetLayerIndex(int(i % 2));
        b->Pipes().Water(pkFire)->SetPresent(true);
        all.push_back(b);
    }
    // A fixed seed gives the same shuffled numbers on every run, so the sort always starts from
    // the same order.
    std::mt19937 random(7);
    std::vector<int> numbers(static_cast<std::size_t>(devices));
    for (long i = 0; i < devices; ++i)
        numbers[std::size_t(i)] = int(200000 + i);
    std::shuffle(numbers.begin(), numbers.end(), random);
    for (long i = 0; i < devices; ++i) {
        // A stride of 7 spreads the devices over the chain: device 0 goes to working 1 and device
        // 1 to working 8. When workings is not a multiple of 7 and devices is no larger than
        // workings, each device lands on its own working.
        TBranch* b = all[std::size_t((i * 7) % workings)];
        // The device kind cycles with i % 3: gate, crane, pump.
        TDevice* d = i % 3 == 0   ? static_cast<TDevice*>(new TGate(b, b->Pipes()[pkFire]))
                     : i % 3 == 1 ? static_cast<TDevice*>(new TCrane(b, b->Pipes()[pkFire]))
                                  : static_cast<TDevice*>(new TPump(b, b->Pipes()[pkFire]));
        d->SetNumber(numbers[std::size_t(i)]);
    }
}

// Milliseconds elapsed since t0, as a double.
double Ms(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_EquipmentList(benchmark::State& State)
{
    TDocumentState doc;
    TMine& mine = doc.Mine();
    Populate(mine, Workings(), Devices());
    TInfoBranchList branches(&mine);
    TInfoDeviceList devices(&mine);
    TDeviceFilter filter;

    double scan = 0, seam = 0, toggle = 0, sortBase = 0, sort = 0;
    long rounds = 0;
    std::size_t kept = 0, listed = 0;
    std::mt19937 random(11);
    for (auto _ : State) {
        auto t0 = std::chrono::steady_clock::now();
        long sum = 0;
        // This baseline only reads each working's seam, so seam_vs_scan shows what filtering costs
        // above touching every working once.
        for (const TMineObject* o : mine.Branches())
            sum += static_cast<const TBranch*>(o)->LayerIndex() == 0;
        benchmark::DoNotOptimize(sum);
        scan += Ms(t0);

        t0 = std::chrono::steady_clock::now();
        FilterBranches(mine, 1, 0, branches);
        seam += Ms(t0);
        kept = std::size_t(branches.Count());

        // This filter runs untimed before the timed section.
        FilterBranches(mine, 0, 0, branches);
        t0 = std::chrono::steady_clock::now();
        ToggleSelectAll(branches);
        FilterDevices(branches, filter, devices);
        listed = std::size_t(devices.Count());
        ToggleSelectAll(branches);
        FilterDevices(branches, filter, devices);
        // Halved because two mark-or-unmark passes, each followed by device filtering, fall inside
        // this timing.
        toggle += Ms(t0) / 2;

        // An untimed third mark, so that the device list holds every listed device before the
        // sorts.
        ToggleSelectAll(branches);
        FilterDevices(branches, filter, devices);
        // The integer baseline has as many values as the device list holds, so the two sorts work
        // on equal lengths.
        std::vector<int> ints(std::size_t(devices.Count()));
        for (int& v : ints)
            v = int(random());
        t0 = std::chrono::steady_clock::now();
        std::sort(ints.begin(), ints.end());
        sortBase += Ms(t0);
        benchmark::DoNotOptimize(ints.data());
        t0 = std::chrono::steady_clock::now();
        SortDevices(devices, TDevSort::Number);
        sort += Ms(t0);
        // A fourth toggle makes the count even, so each round starts from the same marking.
        ToggleSelectAll(branches);
        ++rounds;
    }
    // Guards the averages against zero rounds.
    const double n = rounds ? double(rounds) : 1;
    State.counters["workings_kept"] = double(kept);
    State.counters["devices_listed"] = double(listed);
    State.counters["seam_ms"] = seam / n;
    // Each ratio is 0 when its baseline time is 0, so there is no division by zero.
    State.counters["seam_vs_scan"] = scan > 0 ? seam / scan : 0;
    State.counters["toggle_refilter_ms"] = toggle / n;
    State.counters["toggle_vs_scan"] = scan > 0 ? toggle / scan : 0;
    State.counters["sort_ms"] = sort / n;
    State.counters["sort_vs_int_sort"] = sortBase > 0 ? sort / sortBase : 0;
}
// Fixed at five rounds, so each counter is an average of five.
BENCHMARK(BM_EquipmentList)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
