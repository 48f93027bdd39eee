// The memory a save takes beyond the open mine, against the mine's body: a
// fresh process opens the generated mine's file, notes its resident size,
// saves the document and reports how far the peak rose meanwhile. extra_MB
// is that rise, body_MB the uncompressed body the file holds, x_body their
// ratio (the save may hold the body once more at most: x_body <= 1).
#include "bench/BenchMain.h"
#include "bench/BenchMemory.h"
#include "bench/BenchProcess.h"
#include "bench/BenchSupport.h"
#include "tools/minegen/GeneratedMines.h"

#include "model/base/HeapPrefault.h"
#include "model/base/MessageService.h"
#include "model/document/DocumentState.h"
#include "model/files/ModelFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string g_self;

class TNoMessages : public IMessageService {
public:
    TMessageAnswer Show(const QString&, const QString& text, TMessageIcon, TMessageButtons) override
    {
        std::fprintf(stderr, "%s\n", qUtf8Printable(text));
        return TMessageAnswer::Ok;
    }
};

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

const QString& SampleFile(int workings)
{
    static std::map<int, QString> paths;
    QString& path = paths[workings];
    if (path.isEmpty()) {
        TDocumentState doc;
        GenerateLargeDocument(doc, workings, 1);
        TNoMessages messages;
        path = Folder().filePath(QStringLiteral("mine%1.tnv").arg(workings));
        if (!SaveToFile(doc, path, messages))
            throw std::runtime_error("cannot write the sample");
    }
    return path;
}

// In the fresh process: open, note, save, report "resident peak seconds".
int SaveOnce(const QString& path)
{
    TDocumentState doc;
    TNoMessages messages;
    if (LoadFromFile(doc, path, messages, TSchemaScale{}) != TLoadResult::Loaded)
        return 1;
    // From here on the peak counts from the resident size now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const double resident = StatusMb("VmRSS:");
    const auto t0 = std::chrono::steady_clock::now();
    if (!SaveToFile(doc, path + QStringLiteral(".saved"), messages))
        return 1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%.1f %.1f %.3f\n", resident, StatusMb("VmHWM:"), seconds);
    std::fflush(stdout);
    std::_Exit(0);
}

} // namespace

static void BM_SaveMemory(benchmark::State& state)
{
    const QString& path = SampleFile(int(BenchSize(state.range(0), 50)));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no sample");
        return;
    }
    const QByteArray head = f.read(24);
    const double body = qFromLittleEndian<qint32>(head.constData() + 16) / 1048576.0;
    double extra = 0, resident = 0;
    for (auto _ : state) {
        std::string out;
        if (RunProcess({g_self, "--save-once=" + path.toStdString()}, &out) < 0) {
            state.SkipWithError("the save failed");
            break;
        }
        double before = 0, peak = 0, seconds = 0;
        if (std::sscanf(out.c_str(), "%lf %lf %lf", &before, &peak, &seconds) != 3) {
            state.SkipWithError("no figures");
            break;
        }
        state.SetIterationTime(seconds);
        extra = std::max(extra, peak - before);
        resident = before;
    }
    state.counters["body_MB"] = body;
    state.counters["open_MB"] = resident;
    state.counters["extra_MB"] = extra;
    state.counters["x_body"] = body > 0 ? extra / body : 0;
}
BENCHMARK(BM_SaveMemory)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(BenchTiny() ? 1 : 3)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    SetProgramAllocatorPolicy();
    g_self = argv[0];
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--save-once=", 12) == 0) {
            QCoreApplication app(argc, argv);
            return SaveOnce(QString::fromLocal8Bit(argv[i] + 12));
        }
    return RunBenchmarks<QCoreApplication>(argc, argv);
}
