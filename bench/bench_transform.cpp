#include "bench/BenchSupport.h"

#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"
#include "model/operations/NodeTransform.h"
#include "tools/minegen/GeneratedMines.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

// Turning a whole generated mine by a degree (model and schema, every label
// placed anew) in a document whose change handling is installed; beside it,
// the least such a run could cost: one pass that reads every node's four
// coordinates and every working's label, measured in the same run.
namespace {

constexpr std::uint32_t kSeed = 2024;

TDocumentState& Cached(int workings)
{
    static std::map<int, std::unique_ptr<TDocumentState>> docs;
    auto& d = docs[workings];
    if (!d) {
        d = std::make_unique<TDocumentState>();
        GenerateLargeDocument(*d, workings, kSeed);
    }
    return *d;
}

double BaselineSeconds(TMine& mine)
{
    const auto start = std::chrono::steady_clock::now();
    double sum = 0;
    for (TMineObject* o : mine.Uzels())
        sum += o->GetX() + o->GetY() + o->GetX2D() + o->GetY2D();
    for (TMineObject* o : mine.Branches())
        sum += static_cast<TBranch*>(o)->NumberLabelOffset().X;
    benchmark::DoNotOptimize(sum);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RotateWholeMine(benchmark::State& state)
{
    TDocumentState& doc = Cached(int(BenchSize(state.range(0), 200)));
    TMine& mine = doc.Mine();
    const std::vector<TUzel*> nodes = TransformTargets(mine, true, nullptr);
    TTransformParams p;
    p.Kind = TTransformKind::Rotate;
    p.OX = 1000;
    p.OY = -500;
    p.Q = 1.9;
    double baseline = 0;
    for (int i = 0; i < 3; ++i)
        baseline += BaselineSeconds(mine);
    baseline /= 3;
    double sign = 1;
    double spent = 0;
    for (auto _ : state) {
        p.Angle = sign * 0.017453292519943295769;
        sign = -sign;
        const auto start = std::chrono::steady_clock::now();
        TransformNodes(mine, nodes, p);
        spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["nodes"] = double(nodes.size());
    state.counters["workings"] = double(mine.Branches().Count());
    state.counters["x_baseline"] = spent / double(state.iterations()) / baseline;
}

// The same with as many windows following the document as a user keeps open
// (document window, schema, 3D window, two properties windows, the frame's
// panel): each hears every change of the mine and only notes it, as the
// windows do until the event loop runs.
class TNotingObserver : public IDocumentObserver {
public:
    void MineEdited() override { ++Heard; }
    long long Heard = 0;
};

void BM_RotateWholeMineObserved(benchmark::State& state)
{
    TDocumentState& doc = Cached(int(BenchSize(state.range(0), 200)));
    std::vector<TNotingObserver> observers(6);
    std::vector<TDocumentObservation> observations;
    for (TNotingObserver& o : observers)
        observations.emplace_back(doc, o);
    BM_RotateWholeMine(state);
    state.counters["heard_per_run"] = double(observers[0].Heard) / double(state.iterations());
}

} // namespace

// 15,000, 150,000 (about 100,000 nodes) and ten times that many workings.
BENCHMARK(BM_RotateWholeMine)->Arg(15000)->Arg(150000)->Arg(1500000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateWholeMineObserved)->Arg(15000)->Arg(150000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
