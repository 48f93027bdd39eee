#pragma once
// Opening a model file against zlib inflating its body, for the benchmarks
// that compare the two.
#include "model/base/MessageService.h"
#include "model/document/DocumentState.h"
#include "model/files/ModelFile.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include <zlib.h>

#include <chrono>
#include <memory>
#include <stdexcept>

// A message during a benchmark is a fault: it ends the run with its text.
class TBenchMessages : public IMessageService {
public:
    TMessageAnswer Show(const QString&, const QString& text, TMessageIcon, TMessageButtons) override
    {
        throw std::runtime_error(text.toStdString());
    }
};

struct TOpenTimes {
    double Open = 0; // seconds, over all iterations
    double Zlib = 0;
};

// Each iteration opens the file at Path into a fresh document, then inflates
// the body of File (its header left out) as zlib alone; the iteration's time
// is the open. The document is freed outside the timing.
inline TOpenTimes TimeOpensAgainstInflate(benchmark::State& state, const QString& Path,
                                          const QByteArray& File, qsizetype BodySize)
{
    TBenchMessages messages;
    TOpenTimes t;
    auto seconds = [](auto d) { return std::chrono::duration<double>(d).count(); };
    for (auto _ : state) {
        auto doc = std::make_unique<TDocumentState>();
        const auto t0 = std::chrono::steady_clock::now();
        if (LoadFromFile(*doc, Path, messages, TSchemaScale{}) != TLoadResult::Loaded)
            state.SkipWithError("not read");
        const auto t1 = std::chrono::steady_clock::now();
        QByteArray out(BodySize, Qt::Uninitialized);
        uLongf size = uLongf(out.size());
        uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                   reinterpret_cast<const Bytef*>(File.constData() + 24), uLong(File.size() - 24));
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(out.data());
        t.Open += seconds(t1 - t0);
        t.Zlib += seconds(t2 - t1);
        state.SetIterationTime(seconds(t1 - t0));
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    return t;
}
