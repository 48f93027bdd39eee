// A pan step of the 2D schema window, from the scroll to the finished
// paint, against one full repaint of the paint box measured in the same
// run: at fit to window (everything visible) the two must be close, and
// fast moves must not queue frames; at zoom 1, where only the visible part
// is drawn, the step must not grow with the mine.
#include "bench/BenchMain.h"
#include "bench/BenchSupport.h"

#include "app/document/ChildUnit.h"
#include "app/frame/MainUnit.h"
#include "model/base/VectorState.h"
#include "model/geometry/FloatGeom.h"
#include "program/DocumentHooks.h"
#include "schema2d/Schema2DLibrary.h"
#include "schema2d/window/Shema2DForm.h"

#include "tests/support/FakeMessageService.h"
#include "tests/support/SampleMine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

struct TPanScene {
    TFakeMessageService Messages;
    TSchema2DLibrary Schema{TSchema2DServices{&Messages}};
    std::unique_ptr<TMainForm> Frame;

    explicit TPanScene(long workings)
    {
        TFrameHooks hooks;
        hooks.Messages = &Messages;
        hooks.FindProgram = [](const QString&) { return QString(); };
        hooks.Libraries.Schema = &Schema;
        TDocumentHookServices services;
        services.Child.Messages = &Messages;
        services.Child.Libraries.Schema = &Schema;
        InstallDocumentHooks(hooks, services);
        Frame = std::make_unique<TMainForm>(std::move(hooks));
        Frame->show();
        auto* doc = dynamic_cast<TChildForm*>(Frame->NewDocumentWindow());
        FillSampleMine(doc->State(), int(workings));
        doc->RefreshAfterLoad();
        QApplication::processEvents();
        ShowShema2D(doc, true, Schema.Services());
        Shema2DForm->resize(1200, 900);
        QApplication::processEvents();
    }
    ~TPanScene()
    {
        delete Shema2DForm;
        Frame.reset();
    }
};

// Everything runs on this thread: its processor time is the work done,
// whatever else the machine runs meanwhile.
double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Milliseconds (wall, processor) of one synchronous paint of the whole box.
std::pair<double, double> FullRepaint(TShema2DForm& form)
{
    QElapsedTimer t;
    t.start();
    const double cpu = ThreadCpuMs();
    form.Repaint();
    form.ShemaBox()->repaint();
    return {t.nsecsElapsed() / 1e6, ThreadCpuMs() - cpu};
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

// Arg 0: workings; Arg 1: 1 fit to window, 0 zoom 1; Arg 2: scroll moves
// coalesced into one step.
static void BM_SchemaPanStep(benchmark::State& state)
{
    TPanScene scene(BenchSize(state.range(0)));
    TShema2DForm& form = *Shema2DForm;
    TSchemaView& view = form.View();
    if (state.range(1))
        view.ZoomToRect(FloatRect(0, 0, view.ShemaWidth(), view.ShemaHeight()));
    else
        view.SetZoom(1);
    form.UpdateScrollBars();
    QApplication::processEvents();
    std::vector<double> baseline, baselineCpu;
    for (int i = 0; i < 5; ++i) {
        const auto [wall, cpu] = FullRepaint(form);
        baseline.push_back(wall);
        baselineCpu.push_back(cpu);
    }
    const int moves = int(state.range(2));
    int step = 0;
    const int paintsBefore = form.RepaintCount();
    double total = 0, totalCpu = 0;
    long steps = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const double cpu = ThreadCpuMs();
        for (int m = 0; m < moves; ++m, ++step)
            form.ScrollTo(view.ScrollX() + (step % 20 < 10 ? 7 : -7),
                          view.ScrollY() + (step % 20 < 10 ? 5 : -5));
        // The finished paint of the step.
        form.ShemaBox()->repaint();
        QApplication::processEvents();
        total += t.nsecsElapsed() / 1e6;
        totalCpu += ThreadCpuMs() - cpu;
        ++steps;
    }
    const double base = Median(baseline);
    state.counters["full_repaint_ms"] = base;
    state.counters["step_ms"] = total / double(std::max(1L, steps));
    state.counters["ratio"] = total / double(std::max(1L, steps)) / base;
    // The same on the thread's processor time, free of the machine's load.
    const double baseCpu = Median(baselineCpu);
    state.counters["full_repaint_cpu_ms"] = baseCpu;
    state.counters["step_cpu_ms"] = totalCpu / double(std::max(1L, steps));
    state.counters["cpu_ratio"] = totalCpu / double(std::max(1L, steps)) / baseCpu;
    state.counters["paints_per_step"] =
        double(form.RepaintCount() - paintsBefore) / double(std::max(1L, steps));
}
BENCHMARK(BM_SchemaPanStep)
    ->Args({100000, 1, 1})
    ->Args({100000, 1, 8})
    ->Args({100000, 0, 1})
    ->Args({1000000, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

int main(int argc, char** argv)
{
    return RunBenchmarks<QApplication>(argc, argv, {.PrivateFolders = true, .AtEnd = {}});
}
