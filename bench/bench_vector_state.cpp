#include "bench/BenchOpen.h"
#include "bench/BenchSupport.h"

#include "tools/minegen/GeneratedMines.h"

#include "model/base/HeapPrefault.h"
#include "model/base/MessageService.h"
#include "model/base/VectorState.h"
#include "model/document/DocumentState.h"
#include "model/files/ModelFile.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

// The same floating-point loop, and the opening of generated model files
// beside zlib inflating their body, before the application object, after
// it, and after the vector state is cleared, all in one process. vs_before
// is the time against the first phase, x_inflate the opening against zlib.
// One after another, drift of a busy machine reads as effect: the last
// phase has the dirty and the cleared state take turns (x_dirty).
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

struct TSample {
    QByteArray body;
    QByteArray file;
    QString path;
};

// Made before the first phase, so that every phase opens the same file.
const TSample& Sample(int workings)
{
    static QTemporaryDir dir;
    static std::map<int, TSample> samples;
    TSample& s = samples[workings];
    if (s.path.isEmpty()) {
        TDocumentState doc;
        GenerateLargeDocument(doc, workings, 12345);
        s.body = BuildModelBody(doc, 17);
        s.file = PackModelFile(17, s.body);
        s.path = dir.filePath(QStringLiteral("mine%1.tnv").arg(workings));
        QFile f(s.path);
        if (!f.open(QIODevice::WriteOnly) || f.write(s.file) != s.file.size())
            throw std::runtime_error("cannot write the sample");
    }
    return s;
}

std::map<long, double> g_openBefore; // x_inflate before the application object

void MeasureOpen(benchmark::State& state, bool first)
{
    const TSample& s = Sample(int(BenchSize(state.range(0), 50)));
    const TOpenTimes times = TimeOpensAgainstInflate(state, s.path, s.file, s.body.size());
    const double open = times.Open, zlib = times.Zlib;
    const double ratio = open / zlib;
    state.counters["x_inflate"] = ratio;
    if (first)
        g_openBefore[state.range(0)] = ratio;
    else if (g_openBefore.count(state.range(0)))
        state.counters["vs_before"] = ratio / g_openBefore[state.range(0)];
}

// Leaves the upper halves of the vector registers dirty, as the GUI
// application's start does, so that the two states can take turns.
void DirtyUpperVectorState()
{
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        asm volatile("vpcmpeqd %%xmm15, %%xmm15, %%xmm15\n\tvinsertf128 $1, %%xmm15, %%ymm15, %%ymm15" ::: "xmm15");
#endif
}

// The dirty and the cleared state in turn, round by round, with the
// application object made: drift of the machine moves both alike.
// x_dirty is the dirty rounds' time against the cleared ones'.
void MeasureInterleaved(benchmark::State& state, const std::function<void()>& work)
{
    double dirty = 0, cleared = 0;
    auto seconds = [&work] {
        const auto t0 = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    for (auto _ : state) {
        DirtyUpperVectorState();
        const double d = seconds();
        ClearUpperVectorState();
        const double c = seconds();
        dirty += d;
        cleared += c;
        state.SetIterationTime(d + c);
    }
    state.counters["x_dirty"] = cleared > 0 ? dirty / cleared : 0;
}

const char* const kPhases[] = {"before_application", "application_as_left", "application_cleared",
                               "interleaved"};

// Runs one phase alone; every phase is registered once, up front.
// One reporter for every phase: the library keeps its error stream.
void RunPhase(int phase)
{
    static benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter, std::string("^BM_[A-Za-z]+/") + kPhases[phase] + "(/|$)");
}

} // namespace

int main(int argc, char** argv)
{
    // Process-wide, as the program sets it before its first document.
    SetProgramAllocatorPolicy();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    for (int phase = 0; phase < 3; ++phase)
        benchmark::RegisterBenchmark((std::string("BM_FloatLoop/") + kPhases[phase]).c_str(),
                                     [phase](benchmark::State& s) { Measure(s, phase == 0); })
            ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("BM_FloatLoop/") + kPhases[3]).c_str(),
                                 [](benchmark::State& s) {
                                     const long n = BenchSize(200000, 1000);
                                     MeasureInterleaved(s, [n] { benchmark::DoNotOptimize(Loop(n)); });
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("BM_Open/") + kPhases[3]).c_str(),
                                 [](benchmark::State& s) {
                                     const TSample& sample = Sample(int(BenchSize(s.range(0), 50)));
                                     TBenchMessages messages;
                                     MeasureInterleaved(s, [&] {
                                         auto doc = std::make_unique<TDocumentState>();
                                         if (LoadFromFile(*doc, sample.path, messages, TSchemaScale{}) !=
                                             TLoadResult::Loaded)
                                             throw std::runtime_error("not read");
                                     });
                                 })
        ->Arg(10000)
        ->Arg(100000)
        ->Arg(1000000)
        ->UseManualTime()
        ->Iterations(BenchTiny() ? 1 : 5)
        ->Unit(benchmark::kMillisecond);
    for (int phase = 0; phase < 3; ++phase)
        benchmark::RegisterBenchmark((std::string("BM_Open/") + kPhases[phase]).c_str(),
                                     [phase](benchmark::State& s) { MeasureOpen(s, phase == 0); })
            ->Arg(10000)
            ->Arg(100000)
            ->Arg(1000000)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    for (long workings : {10000L, 100000L, 1000000L})
        Sample(int(BenchSize(workings, 50)));
    RunPhase(0);
    QGuiApplication app(argc, argv);
    RunPhase(1);
    ClearUpperVectorState();
    RunPhase(2);
    RunPhase(3);
    benchmark::Shutdown();
    return 0;
}
