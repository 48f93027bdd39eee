/*
 * Times writing n records, each an int, a double, an extended and a string, into a TByteWriter and
 * reading them back in the same order; the values read are summed so the work is kept.
 */
#include "bench/BenchSupport.h"

#include "model/base/ByteStream.h"
#include "model/base/Cp1251.h"

#include <benchmark/benchmark.h>

// Writing and reading a stream of strings and numbers: the bulk of every model file.
static void BM_StreamRoundTrip(benchmark::State& state)
{
    const long n = BenchSize(state.range(0));
    const QString name = QStringLiteral("Выработка откаточная №");
    for (auto _ : state) {
        TByteWriter w;
        for (long i = 0; i < n; ++i) {
            w.WriteI32(int(i));
            w.WriteDouble(i * 0.5);
            w.WriteExtended(i * 0.25);
            w.WriteStreamString(name);
        }
        TByteReader r(w.Data());
        double sum = 0;
        for (long i = 0; i < n; ++i) {
            sum += r.ReadI32() + r.ReadDouble() + r.ReadExtended();
            sum += r.ReadStreamString().size();
        }
        benchmark::DoNotOptimize(sum);
    }
    // Items are records: n per iteration, summed over all iterations.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StreamRoundTrip)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
