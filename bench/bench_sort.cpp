#include "bench/BenchSupport.h"

#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/Uzel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>

// The working list's header sorts on 150,000 workings, half of them with a
// remark in Russian; every repetition is reported, each sort starting from
// the order of another key as after a click on another header. vs_number is
// the time against the sort by number in the same run.
namespace {

std::unique_ptr<TMine> MakeMine()
{
    auto mine = std::make_unique<TMine>();
    const long workings = BenchSize(150000, 100);
    const long nodes = workings * 2 / 3 + 1;
    std::mt19937 rng(5);
    for (long i = 1; i <= nodes; ++i)
        (new TUzel(mine.get(), int(i)))->SetX(double(rng() % 10000));
    const QString words[] = {QStringLiteral("Штрек откаточный"), QStringLiteral("Уклон"),
                             QStringLiteral("Квершлаг №"), QStringLiteral("вентиляционный ходок"),
                             QStringLiteral("Shaft")};
    for (long i = 1; i <= workings; ++i) {
        const int from = int(rng() % nodes) + 1;
        auto* b = new TBranch(mine.get(), int(i), from, from % int(nodes) + 1);
        if (rng() % 2)
            b->SetRemark(words[rng() % 5] + QLatin1Char(' ') + QString::number(rng() % 1000));
    }
    return mine;
}

TMine& Mine()
{
    static std::unique_ptr<TMine> mine = MakeMine();
    return *mine;
}

double g_byNumber = 0;

void BM_SortWorkings(benchmark::State& state)
{
    TMine& mine = Mine();
    const int key = int(state.range(0));
    double total = 0;
    for (auto _ : state) {
        mine.Branches().SortBy(key == 3 ? 4 : 3, false);
        const auto start = std::chrono::steady_clock::now();
        mine.Branches().SortBy(key, false);
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(t);
        total += t;
    }
    const double each = total / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    if (key == 0)
        g_byNumber = each;
    else if (g_byNumber > 0)
        state.counters["vs_number"] = each / g_byNumber;
    state.counters["workings"] = double(mine.Branches().Count());
}

} // namespace

// By number, by length, by remark.
BENCHMARK(BM_SortWorkings)
    ->Arg(0)
    ->Arg(3)
    ->Arg(5)
    ->Repetitions(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
