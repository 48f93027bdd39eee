// Opening and saving model files of generated mines, each beside what zlib
// alone takes for the same body in the same iteration: inflating it (open)
// and deflating it at level 9 (save). Counters: the two times in ms, their
// ratio, file and body sizes, and the peak memory of the process so far.
// The save deflates on every core: size_pct is how much larger its body is
// than the one stream zlib makes alone. BM_OpenFresh opens the file in a
// new process each time (as `tnvtool info` or the program does, with or
// without the application object) and, in turn with it, starts the plain
// read-and-inflate process: x_inflate is the whole process, its start
// included, against the whole plain one; x_inflate_inside is the open alone
// against zlib alone inside the process, as it was measured before.
// BM_ToolInfoFresh is `tnvtool info` itself against the plain process.
#include "bench/BenchMain.h"
#include "bench/BenchMemory.h"
#include "bench/BenchOpen.h"
#include "bench/BenchProcess.h"
#include "bench/BenchSupport.h"
#include "tools/minegen/GeneratedMines.h"

#include "model/base/HeapPrefault.h"
#include "model/base/MessageService.h"
#include "model/base/VectorState.h"
#include "model/document/DocumentState.h"
#include "model/files/ModelFile.h"
#include "model/files/ParallelDeflate.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct TSample {
    std::unique_ptr<TDocumentState> doc;
    QByteArray body;
    QByteArray file;
    QString path;
};

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

TSample& Sample(int workings)
{
    static std::map<int, TSample> samples;
    TSample& s = samples[workings];
    if (!s.doc) {
        s.doc = std::make_unique<TDocumentState>();
        GenerateLargeDocument(*s.doc, workings, 12345);
        s.body = BuildModelBody(*s.doc, 17);
        s.file = PackModelFile(17, s.body);
        s.path = Folder().filePath(QStringLiteral("mine%1.tnv").arg(workings));
        QFile f(s.path);
        if (!f.open(QIODevice::WriteOnly) || f.write(s.file) != s.file.size())
            throw std::runtime_error("cannot write the sample");
    }
    return s;
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void SizeCounters(benchmark::State& state, const TSample& s)
{
    state.counters["file_MB"] = double(s.file.size()) / (1 << 20);
    state.counters["body_MB"] = double(s.body.size()) / (1 << 20);
    state.counters["peak_MB"] = PeakMb();
}

// Fresh processes timed in turn with the plain one: the sums and the
// fastest of each, and their ratios as counters named `ratio`.
struct TInTurn {
    double Whole = 0, Plain = 0, Best = 0, BestPlain = 0;

    void Add(benchmark::State& state, double whole, double plain)
    {
        Whole += whole;
        Plain += plain;
        Best = Best > 0 ? std::min(Best, whole) : whole;
        BestPlain = BestPlain > 0 ? std::min(BestPlain, plain) : plain;
        state.SetIterationTime(whole);
    }
    void Count(benchmark::State& state, const std::string& ratio) const
    {
        const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters["plain_ms"] = 1000 * Plain / n;
        state.counters[ratio] = Plain > 0 ? Whole / Plain : 0;
        // The fastest process against the fastest plain one: what a quiet machine shows.
        state.counters[ratio + "_best"] = BestPlain > 0 ? Best / BestPlain : 0;
    }
};

} // namespace

static void BM_Open(benchmark::State& state)
{
    TSample& s = Sample(int(BenchSize(state.range(0), 50)));
    const TOpenTimes times = TimeOpensAgainstInflate(state, s.path, s.file, s.body.size());
    const double open = times.Open, zlib = times.Zlib;
    const double n = double(state.iterations());
    state.counters["inflate_ms"] = 1000 * zlib / n;
    state.counters["x_inflate"] = open / zlib;
    SizeCounters(state, s);
}
BENCHMARK(BM_Open)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

namespace {

std::string g_self; // this program, for the fresh processes

// The sample's file alone: the parent keeps no mine of that size.
const QString& SampleFile(int workings)
{
    static std::map<int, QString> paths;
    QString& path = paths[workings];
    if (path.isEmpty()) {
        TDocumentState doc;
        GenerateLargeDocument(doc, workings, 12345);
        const QByteArray file = PackModelFile(17, BuildModelBody(doc, 17));
        path = Folder().filePath(QStringLiteral("fresh%1.tnv").arg(workings));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(file) != file.size())
            throw std::runtime_error("cannot write the sample");
    }
    return path;
}

long MinorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// In the fresh process: the open; prints it in seconds, the peak memory in
// MB, the pages it faulted in and how far the open raised the peak (MB). With `inflate`, then zlib alone on the same
// body into a buffer of its own: the open's seconds, the peak, its pages,
// zlib's seconds and pages.
int OpenOnce(const char* path, bool gui, bool inflate)
{
    std::optional<QGuiApplication> app;
    int argc = 1;
    char name[] = "bench_modelfile";
    char* argv[] = {name, nullptr};
    if (gui) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app.emplace(argc, argv);
        ClearUpperVectorState();
    }
    TBenchMessages messages;
    TDocumentState doc;
    // The peak from here on is the open's.
    ResetPeak();
    const double resident = StatusMb("VmRSS:");
    const long f0 = MinorFaults();
    const auto t0 = std::chrono::steady_clock::now();
    if (LoadFromFile(doc, QString::fromLocal8Bit(path), messages, TSchemaScale{}) != TLoadResult::Loaded)
        return 1;
    const auto t1 = std::chrono::steady_clock::now();
    const long f1 = MinorFaults();
    if (!inflate) {
        std::printf("%.6f %.1f %ld %.3f\n", Seconds(t1 - t0), PeakMb(), f1 - f0, PeakMb() - resident);
        return 0;
    }
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray file = f.readAll();
    const qsizetype stated = qsizetype(qFromLittleEndian<qint32>(file.constData() + 16));
    const long f2 = MinorFaults();
    const auto t2 = std::chrono::steady_clock::now();
    QByteArray out(stated, Qt::Uninitialized);
    uLongf size = uLongf(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                   reinterpret_cast<const Bytef*>(file.constData() + 24), uLong(file.size() - 24)) != Z_OK)
        return 1;
    const auto t3 = std::chrono::steady_clock::now();
    const long f3 = MinorFaults();
    std::printf("%.6f %.1f %ld %.6f %ld\n", Seconds(t1 - t0), PeakMb(), f1 - f0, Seconds(t3 - t2),
                f3 - f2);
    return 0;
}

} // namespace

// Arguments: workings, 1 with the application object.
static void BM_OpenFresh(benchmark::State& state)
{
    const QString& path = SampleFile(int(BenchSize(state.range(0), 50)));
    std::vector<std::string> open = {g_self, "--open-once=" + path.toStdString()};
    if (state.range(1))
        open.push_back("--gui");
    // The figure measured before: the open against zlib inside one process.
    std::vector<std::string> inside = open;
    inside.push_back("--and-inflate");
    const std::vector<std::string> plain = {TNV_PLAIN_INFLATE, path.toStdString()};
    std::string insideOut;
    double insideOpen = 0, zlib = 0, zlibFaults = 0;
    if (RunProcess(inside, &insideOut) < 0 ||
        std::sscanf(insideOut.c_str(), "%lf %*f %*f %lf %lf", &insideOpen, &zlib, &zlibFaults) != 3) {
        state.SkipWithError("the fresh process did not open the file");
        return;
    }
    TInTurn turns;
    double peak = 0, openFaults = 0, rise = 0;
    for (auto _ : state) {
        // In turn, so that a machine whose speed drifts moves both alike.
        std::string out;
        const double w = RunProcess(open, &out);
        const double pw = RunProcess(plain, nullptr);
        double o = 0, p = 0, of = 0, r = 0;
        if (w < 0 || pw < 0 || std::sscanf(out.c_str(), "%lf %lf %lf %lf", &o, &p, &of, &r) != 4) {
            state.SkipWithError("the fresh process did not open the file");
            break;
        }
        turns.Add(state, w, pw);
        openFaults += of;
        peak = std::max(peak, p);
        rise = std::max(rise, r);
    }
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    turns.Count(state, "x_inflate");
    state.counters["x_inflate_inside"] = zlib > 0 ? insideOpen / zlib : 0;
    state.counters["child_peak_MB"] = peak;
    // The open's own peak per working, the largest of the runs.
    state.counters["peak_B_per_working"] = rise * 1048576.0 / double(BenchSize(state.range(0), 50));
    // Pages first touched: the open's (the inflating worker's included) and zlib's.
    state.counters["open_faults"] = openFaults / n;
    state.counters["inflate_faults"] = zlibFaults;
}
BENCHMARK(BM_OpenFresh)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})
    ->UseManualTime()
    ->Iterations(BenchTiny() ? 1 : 5)
    ->Unit(benchmark::kMillisecond);

// What the user runs: `tnvtool info FILE` in a fresh process, in turn with
// the plain C read-and-inflate of the same file; x_plain is their ratio,
// x_plain_best that of the fastest of each.
static void BM_ToolInfoFresh(benchmark::State& state)
{
    const QString& path = SampleFile(int(BenchSize(state.range(0), 50)));
    const std::vector<std::string> tool = {TNV_TOOL, "info", path.toStdString()};
    const std::vector<std::string> plain = {TNV_PLAIN_INFLATE, path.toStdString()};
    TInTurn turns;
    for (auto _ : state) {
        std::string out;
        const double w = RunProcess(tool, &out);
        const double p = RunProcess(plain, nullptr);
        if (w < 0 || p < 0 || out.empty()) {
            state.SkipWithError("tnvtool did not read the file");
            break;
        }
        turns.Add(state, w, p);
    }
    turns.Count(state, "x_plain");
}
BENCHMARK(BM_ToolInfoFresh)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(BenchTiny() ? 1 : 15)
    ->Unit(benchmark::kMillisecond);

static void BM_Save(benchmark::State& state)
{
    TSample& s = Sample(int(BenchSize(state.range(0), 50)));
    TBenchMessages messages;
    const QString path = Folder().filePath(QStringLiteral("saved.tnv"));
    double save = 0, zlib = 0;
    qint64 serialSize = 1;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!SaveToFile(*s.doc, path, messages))
            state.SkipWithError("not saved");
        const auto t1 = std::chrono::steady_clock::now();
        uLongf size = compressBound(uLong(s.body.size()));
        QByteArray out(qsizetype(size), Qt::Uninitialized);
        compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(s.body.constData()), uLong(s.body.size()), 9);
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(out.data());
        save += Seconds(t1 - t0);
        zlib += Seconds(t2 - t1);
        serialSize = qint64(size);
        state.SetIterationTime(Seconds(t1 - t0));
    }
    const double n = double(state.iterations());
    state.counters["deflate_ms"] = 1000 * zlib / n;
    state.counters["x_deflate"] = save / zlib;
    // How much larger the saved body is than one level-9 stream of it.
    state.counters["size_pct"] =
        100.0 * double(QFileInfo(path).size() - 24 - serialSize) / double(serialSize);
    state.counters["cores"] = UsableCores();
    SizeCounters(state, s);
}
BENCHMARK(BM_Save)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The body's deflate alone on a given number of threads, beside one stream
// on one thread in the same iteration.
static void BM_DeflateThreads(benchmark::State& state)
{
    TSample& s = Sample(int(BenchSize(state.range(0), 50)));
    TDeflateOptions options;
    options.Threads = int(state.range(1));
    double parallel = 0, zlib = 0;
    qint64 joinedSize = 0, serialSize = 1;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const QByteArray joined = DeflateLevel9(s.body.constData(), s.body.size(), options);
        const auto t1 = std::chrono::steady_clock::now();
        uLongf size = compressBound(uLong(s.body.size()));
        QByteArray out(qsizetype(size), Qt::Uninitialized);
        compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(s.body.constData()), uLong(s.body.size()), 9);
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(out.data());
        parallel += Seconds(t1 - t0);
        zlib += Seconds(t2 - t1);
        joinedSize = joined.size();
        serialSize = qint64(size);
        state.SetIterationTime(Seconds(t1 - t0));
    }
    const double n = double(state.iterations());
    state.counters["deflate_ms"] = 1000 * zlib / n;
    state.counters["x_deflate"] = parallel / zlib;
    state.counters["size_pct"] = 100.0 * double(joinedSize - serialSize) / double(serialSize);
    SizeCounters(state, s);
}
BENCHMARK(BM_DeflateThreads)
    ->Args({100000, 2})
    ->Args({100000, 8})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    g_self = argv[0];
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--open-once=", 12) == 0) {
            // Process-wide, as the program sets it before its first document.
            SetProgramAllocatorPolicy();
            bool gui = false, inflate = false;
            for (int k = i + 1; k < argc; ++k) {
                gui = gui || std::strcmp(argv[k], "--gui") == 0;
                inflate = inflate || std::strcmp(argv[k], "--and-inflate") == 0;
            }
            return OpenOnce(argv[i] + 12, gui, inflate);
        }
    return RunModelBenchmarks(argc, argv);
}
