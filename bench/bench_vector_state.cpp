#include "bench/BenchSupport.h"

#include "model/base/VectorState.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>

// The same floating-point loop before the application object, after it, and
// after the vector state is cleared, all in one process; vs_before is the
// time against the first.
namespace {

double Loop(long n)
{
    double s = 0;
    for (long i = 0; i < n; ++i) {
        const double x = double(i % 2001) / 1000.0 - 1.0;
        s += std::acos(x) + std::sqrt(1.0 + x * x) * 0.5;
    }
    return s;
}

double g_before = 0; // seconds per loop before the application object

void Measure(benchmark::State& state, bool first)
{
    const long n = BenchSize(200000, 1000);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(Loop(n));
    const double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                        double(std::max<benchmark::IterationCount>(1, state.iterations()));
    if (first)
        g_before = each;
    else if (g_before > 0)
        state.counters["vs_before"] = each / g_before;
}

const char* const kPhases[] = {"before_application", "application_as_left", "application_cleared"};

// Runs one phase alone; every phase is registered once, up front.
// One reporter for every phase: the library keeps its error stream.
void RunPhase(int phase)
{
    static benchmark::ConsoleReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter, std::string("BM_FloatLoop/") + kPhases[phase] + "$");
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    for (int phase = 0; phase < 3; ++phase)
        benchmark::RegisterBenchmark((std::string("BM_FloatLoop/") + kPhases[phase]).c_str(),
                                     [phase](benchmark::State& s) { Measure(s, phase == 0); })
            ->Unit(benchmark::kMicrosecond);
    RunPhase(0);
    QGuiApplication app(argc, argv);
    RunPhase(1);
    ClearUpperVectorState();
    RunPhase(2);
    benchmark::Shutdown();
    return 0;
}
