/*
 * Measures TSettingsStore against a hand-rolled parse of its own file. MakeFile has the store
 * write each size's file once, and BM_PlainRead records its mean time per size in g_plain.
 * BM_StoreRead and BM_StoreWrite divide by that mean to give vs_plain and to fill the ratio maps,
 * which main prints once every benchmark has finished. This relies on the plain reading running
 * before the store benchmarks for a size, as the registration order has it.
 */
#include "bench/BenchSupport.h"

#include "model/settings/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <chrono>
#include <map>

// The settings store read from a file of n keys with four values each, and
// the same keys written and flushed, at 500 and 4,000 keys (the largest within
// the bound on a settings file). vs_plain is
// the time against a plain reading of the same file in the same run (its
// lines split into a hash of strings): a flat ratio from the small file to
// the large one means the store is linear. The file of one key 16,000 levels
// deep is refused at the cost of reading 32 KB.
namespace {

QString Key(long i)
{
    return QStringLiteral("\\Software\\Brundlex\\Tarnuvelle\\1.0\\K%1").arg(i);
}

// A function-local static, so the folder is made on first use and shared by every file in the
// process, which lets MakeFile's cache hold across benchmarks.
QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

QString FileOf(long keys)
{
    return Folder().filePath(QStringLiteral("store-%1.tnvreg").arg(keys));
}

// Written once per size by the store itself.
void MakeFile(long keys)
{
    const QString name = FileOf(keys);
    // Files are named by size, so the 500-key and 4,000-key files are written once each per
    // process and later calls reuse them.
    if (QFile::exists(name))
        return;
    TSettingsStore store(name, false);
    for (long i = 0; i < keys; ++i) {
        TStoreKey key(store, Key(i));
        key.Create();
        key.WriteDWord(QStringLiteral("Number"), std::uint32_t(i));
        key.WriteString(QStringLiteral("Path"), QStringLiteral("/home/user/Тарнувель/шахта %1.tnv").arg(i));
        key.WriteDouble(QStringLiteral("Value"), double(i) / 7);
        key.WriteBinary(QStringLiteral("Cell"), QByteArray(9, char(i)));
    }
    store.Flush();
}

// g_plain holds the mean seconds per plain reading, by key count. The ratio maps hold store time
// over that mean for main's summary.
std::map<long, double> g_plain;
std::map<int, double> g_readRatio, g_writeRatio;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PlainRead(benchmark::State& state)
{
    const long keys = BenchSize(state.range(0), state.range(0) / 100);
    MakeFile(keys);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QFile f(FileOf(keys));
        f.open(QIODevice::ReadOnly);
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        QHash<QString, QString> hash;
        QString section;
        for (const QString& line : lines) {
            // A section header resets the prefix, lowercased. A line that starts with '=' or has
            // none gives eq of 0 or -1 and is skipped, so each hash key is the section followed by
            // the lowercased value name.
            if (line.startsWith(u'['))
                section = line.toLower();
            else if (const qsizetype eq = line.indexOf(u'='); eq > 0)
                hash.insert(section + line.left(eq).toLower(), line.mid(eq + 1));
        }
        benchmark::DoNotOptimize(hash.size());
        const double t = Seconds(start);
        state.SetIterationTime(t);
        total += t;
    }
    g_plain[keys] = total / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void BM_StoreRead(benchmark::State& state)
{
    const long keys = BenchSize(state.range(0), state.range(0) / 100);
    MakeFile(keys);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            // The store lives in the inner block, so its destruction is timed along with its
            // construction.
            TSettingsStore store(FileOf(keys), true);
            if (store.IsDamaged())
                state.SkipWithError("the file is over the bound");
            benchmark::DoNotOptimize(store.ValueNames(Key(keys - 1)).size());
        }
        const double t = Seconds(start);
        state.SetIterationTime(t);
        total += t;
    }
    const double each = total / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    // With no plain reading for this size, as when a filter skips BM_PlainRead, no counter or
    // ratio is recorded.
    if (g_plain.count(keys)) {
        state.counters["vs_plain"] = each / g_plain[keys];
        g_readRatio[int(keys)] = each / g_plain[keys];
    }
}

void BM_StoreWrite(benchmark::State& state)
{
    const long keys = BenchSize(state.range(0), state.range(0) / 100);
    const QString name = Folder().filePath(QStringLiteral("written.tnvreg"));
    double total = 0;
    for (auto _ : state) {
        // The file is removed before the clock starts, so each iteration builds the store from
        // nothing rather than over the last run's file.
        QFile::remove(name);
        const auto start = std::chrono::steady_clock::now();
        {
            TSettingsStore store(name, false);
            for (long i = 0; i < keys; ++i) {
                TStoreKey key(store, Key(i));
                key.Create();
                key.WriteDWord(QStringLiteral("Number"), std::uint32_t(i));
                key.WriteString(QStringLiteral("Path"),
                                QStringLiteral("/home/user/Тарнувель/шахта %1.tnv").arg(i));
                key.WriteDouble(QStringLiteral("Value"), double(i) / 7);
                key.WriteBinary(QStringLiteral("Cell"), QByteArray(9, char(i)));
            }
            store.Flush();
        }
        const double t = Seconds(start);
        state.SetIterationTime(t);
        total += t;
    }
    const double each = total / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    if (g_plain.count(keys)) {
        state.counters["vs_plain"] = each / g_plain[keys];
        g_writeRatio[int(keys)] = each / g_plain[keys];
    }
}

void BM_DeepKeyRefused(benchmark::State& state)
{
    const long depth = BenchSize(16000, 160);
    const QString name = Folder().filePath(QStringLiteral("deep.tnvreg"));
    QByteArray text = "Tarnuvelle settings 1\n[Software";
    // Adds depth-1 segments of two bytes each: at 16,000 that is 31,998 bytes, the 32 KB the
    // summary cites.
    for (long i = 1; i < depth; ++i)
        text += "\\a";
    text += "]\n\"v\"=dword:00000001\n";
    {
        QFile f(name);
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    // The file is written once before the loop, and each iteration times only opening it, using
    // automatic time.
    for (auto _ : state) {
        TSettingsStore store(name, true);
        if (!store.IsDamaged())
            state.SkipWithError("the deep key was taken");
    }
    state.counters["bytes"] = double(text.size());
}

} // namespace

BENCHMARK(BM_PlainRead)->Arg(500)->Arg(4000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreRead)->Arg(500)->Arg(4000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreWrite)->Arg(500)->Arg(4000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepKeyRefused)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto print = [](const char* what, const std::map<int, double>& ratios) {
        // With fewer than two sizes, as when a filter runs only one, there is nothing to compare
        // and nothing is printed.
        if (ratios.size() < 2)
            return;
        const auto small = ratios.begin();
        const auto big = std::prev(ratios.end());
        // The last figure is the large file's ratio over the small one's: 1.30 at 4,000 keys
        // against 1.20 at 500 keys prints 1.08.
        std::printf("%s vs plain reading: %d keys %.2f, %d keys %.2f (flat when linear: %.2f)\n", what,
                    small->first, small->second, big->first, big->second, big->second / small->second);
    };
    print("store read", g_readRatio);
    print("store write", g_writeRatio);
    return 0;
}
