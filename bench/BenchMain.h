#pragma once
#include "model/base/HeapPrefault.h"
#include "model/base/VectorState.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <QtGlobal>

#include <functional>
#include <optional>

// The offscreen platform unless the caller chose one.
inline void UseOffscreenByDefault()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

struct TBenchRun {
    // Settings and runtime folders of their own, so a run never touches the user's.
    bool PrivateFolders = false;
    // Prints figures gathered over the whole run.
    std::function<void()> AtEnd;
};

// Runs the benchmarks after the application object, as the program runs the model.
template<class TApplication> int RunBenchmarks(int argc, char** argv, const TBenchRun& run = {})
{
    UseOffscreenByDefault();
    std::optional<QTemporaryDir> config, runtime;
    if (run.PrivateFolders) {
        config.emplace();
        runtime.emplace();
        qputenv("XDG_CONFIG_HOME", config->path().toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", runtime->path().toLocal8Bit());
    }
    TApplication app(argc, argv);
    ClearUpperVectorState();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (run.AtEnd)
        run.AtEnd();
    benchmark::Shutdown();
    return 0;
}

// For the benchmarks that read models: the process runs under the program's
// allocator policy from its start, as the program does.
inline int RunModelBenchmarks(int argc, char** argv)
{
    SetProgramAllocatorPolicy();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
