// The 3D window on a large generated mine under an X server (Xvfb): what
// opening costs beyond a bare context and one build of the scene, counted in
// frames of the bare view; how many frames a batch of 100 right-drag moves
// draws; and what the user sees while F8 opens the window: the wait until the
// first frame, the longest stretch with neither a repaint nor a frame, and
// whether the wait cursor stays up until that frame; then how many frames the
// half second after it draws or keeps (a frame drawn there has no wait
// cursor and is what bench_app_feedback, which waits for the loop to settle,
// counts and this wait does not). The baseline is the bare
// control with the scene, measured in the same run. TNV_BENCH_3D_WORKINGS
// sets the size of the mine (100,000 by default).
#include "bench/BenchGL.h"
#include "bench/BenchSupport.h"

#include "app/document/ChildUnit.h"
#include "app/frame/MainUnit.h"
#include "model/base/VectorState.h"
#include "model/document/DocumentState.h"
#include "model/mine/Mine.h"
#include "model/settings/Config.h"
#include "schema3d/OpenGLCtrl.h"
#include "schema3d/Scene3DLibrary.h"
#include "schema3d/Scene3DRenderer.h"
#include "schema3d/window/TopolChemaForm.h"
#include "schema3d/window/TopologyWindows.h"
#include "tools/minegen/GeneratedMines.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

double Seconds(const std::chrono::steady_clock::time_point& t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The view issue's frame: a bare control showing the same mine.
struct TBaseline {
    double Context = 0, Build = 0, Frame = 0;
    explicit TBaseline(const TMine& mine, std::uint64_t count)
    {
        {
            // The first context of the process loads the driver: not a cost
            // of either side.
            TOpenGLCtrl warm;
            warm.resize(100, 100);
            warm.show();
            (void)QTest::qWaitForWindowExposed(&warm);
            warm.grabFramebuffer();
        }
        auto t0 = std::chrono::steady_clock::now();
        auto ctrl = std::make_unique<TOpenGLCtrl>();
        ctrl->resize(800, 500);
        ctrl->show();
        (void)QTest::qWaitForWindowExposed(ctrl.get());
        ctrl->InitGL(true);
        ctrl->grabFramebuffer();
        Context = Seconds(t0);
        TScene3DRenderer scene(*ctrl, mine, [count] { return count; });
        scene.State.Volumetric = true;
        scene.State.ShowUzels = false;
        scene.Attach();
        ctrl->View().SetRotation(30, 20, false);
        t0 = std::chrono::steady_clock::now();
        ctrl->RenderFrame();
        const double first = Seconds(t0);
        const int n = 3;
        t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i)
            ctrl->RenderFrame();
        Frame = Seconds(t0) / n;
        Build = std::max(0.0, first - Frame);
        scene.FreeLists();
    }
};

struct TBenchDocuments {
    TConfig config;
    TScene3DLibrary library;
    std::unique_ptr<TMainForm> frame;
    TChildForm* doc = nullptr;
    std::unique_ptr<TBaseline> baseline;

    explicit TBenchDocuments(int workings)
    {
        Config = &config;
        TChildServices child;
        child.Libraries.Scene3D = &library;
        TFrameHooks hooks;
        hooks.FindProgram = [](const QString&) { return QString(); };
        hooks.Libraries.Scene3D = &library;
        hooks.CreateDocument = [child](TMainForm& f) -> IFrameDocument* { return new TChildForm(&f, child); };
        frame = std::make_unique<TMainForm>(std::move(hooks));
        frame->show();
        doc = dynamic_cast<TChildForm*>(frame->NewDocumentWindow());
        GenerateLargeDocument(doc->State(), workings, 7);
        doc->Mine().RecalcBounds();
        doc->RefreshAfterLoad();
        baseline = std::make_unique<TBaseline>(doc->Mine(), doc->State().MineChangeCount());
    }
    ~TBenchDocuments()
    {
        library.FreeWindows();
        frame.reset();
        Config = nullptr;
    }
};

std::unique_ptr<TBenchDocuments>& Documents()
{
    static std::unique_ptr<TBenchDocuments> d;
    return d;
}

long BenchWorkings()
{
    const long n = qEnvironmentVariableIntValue("TNV_BENCH_3D_WORKINGS");
    return BenchSize(n > 0 ? n : 100000, 100);
}

TBenchDocuments& Docs(int workings)
{
    if (!Documents())
        Documents() = std::make_unique<TBenchDocuments>(workings);
    return *Documents();
}

} // namespace

// Counts the frames the GL controls draw.
class TFrameCounter : public QObject {
public:
    int Frames = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<TOpenGLCtrl*>(watched))
            ++Frames;
        return false;
    }
};

static void BM_TopologyOpen(benchmark::State& state)
{
    TBenchDocuments& d = Docs(int(BenchWorkings()));
    double open = 0;
    int builds = 0, frames = 0;
    for (auto _ : state) {
        ResetTopologyKept();
        SetLastTopologyWindow(nullptr);
        TFrameCounter counter;
        qApp->installEventFilter(&counter);
        const auto t0 = std::chrono::steady_clock::now();
        TTopolChemaForm* w = ShowTopology(d.doc);
        (void)QTest::qWaitForWindowExposed(w);
        // Until the first frame is on the screen, then a moment for any
        // frame that would follow.
        while (w->Scene()->BuildCount() == 0 || w->Scene()->FrameFeedbackPending())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        open = Seconds(t0);
        QTest::qWait(300);
        qApp->removeEventFilter(&counter);
        frames = counter.Frames;
        builds = w->Scene()->BuildCount();
        CloseTopology(d.doc);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const TBaseline& b = *d.baseline;
    state.counters["open_s"] = open;
    state.counters["builds"] = builds;
    state.counters["frames"] = frames;
    // The first frame carries the build; the target is at most 2 more.
    state.counters["frames_after_first"] = frames - 1;
    // Wall time: under a loaded machine the build's own time varies more
    // than a frame.
    state.counters["frames_beyond_context_and_build"] = (open - b.Context - b.Build) / b.Frame;
    state.counters["baseline_frame_s"] = b.Frame;
    state.counters["baseline_context_s"] = b.Context;
    state.counters["baseline_build_s"] = b.Build;
}
BENCHMARK(BM_TopologyOpen)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_TopologyDragBatch(benchmark::State& state)
{
    TBenchDocuments& d = Docs(int(BenchWorkings()));
    TTopolChemaForm* w = ShowTopology(d.doc);
    (void)QTest::qWaitForWindowExposed(w);
    w->GLCtrl().grabFramebuffer();
    TOpenGLCtrl& ctrl = w->GLCtrl();
    int paints = 0;
    const auto inner = ctrl.OnGLPaint;
    ctrl.OnGLPaint = [&paints, inner] {
        ++paints;
        inner();
    };
    double total = 0;
    int batches = 0;
    for (auto _ : state) {
        const QPoint start(300, 200);
        QTest::mousePress(&ctrl, Qt::RightButton, Qt::ControlModifier, start);
        QCoreApplication::processEvents();
        paints = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 1; i <= 100; ++i) {
            const QPointF p(start.x() + i, start.y() + i / 2);
            QCoreApplication::postEvent(&ctrl,
                                        new QMouseEvent(QEvent::MouseMove, p, ctrl.mapToGlobal(p),
                                                        Qt::NoButton, Qt::RightButton, Qt::ControlModifier));
        }
        QCoreApplication::processEvents();
        ctrl.grabFramebuffer();
        total += Seconds(t0);
        ++batches;
        QTest::mouseRelease(&ctrl, Qt::RightButton, Qt::ControlModifier, start);
    }
    ctrl.OnGLPaint = inner;
    state.counters["frames_per_batch"] = paints;
    state.counters["x_baseline_frame"] = total / batches / d.baseline->Frame;
    CloseTopology(d.doc);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_TopologyDragBatch)->Unit(benchmark::kMillisecond)->Iterations(3);

namespace {

// What the screen shows from F8 on: each repaint of a widget and each frame
// of a 3D view, with whether the wait cursor was up then.
class TFeedbackRecorder : public QObject {
public:
    struct TMark {
        double At;
        bool Wait;
        bool Frame;
        bool ViewPaint; // a 3D view begins a frame
    };
    std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now();
    std::vector<TMark> Marks;
    // The first frame that shows the built scene, once the command is back.
    bool CommandDone = false;
    double Drawn = -1;
    static bool WaitShown()
    {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c && c->shape() == Qt::WaitCursor;
    }
    void Mark(bool frame, bool viewPaint = false)
    {
        Marks.push_back({Seconds(Start), WaitShown(), frame, viewPaint});
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto* view = qobject_cast<TOpenGLCtrl*>(watched);
        Mark(false, view != nullptr);
        // A view's frames are on the screen when it swaps.
        if (view && !m_views.contains(view)) {
            m_views << view;
            connect(view, &QOpenGLWidget::frameSwapped, this, [this, view] {
                Mark(true);
                auto* w = qobject_cast<TTopolChemaForm*>(view->window());
                if (Drawn < 0 && CommandDone && w && w->Scene() && w->Scene()->BuildCount() > 0)
                    Drawn = Marks.back().At;
            });
        }
        return false;
    }

private:
    QList<QObject*> m_views;
};

} // namespace

static void BM_TopologyOpenFeedback(benchmark::State& state)
{
    TBenchDocuments& d = Docs(int(BenchWorkings()));
    double wait = 0, gap = 0, windowShown = 0, cursorLast = 0;
    bool waitThrough = false;
    int drawnAfter = 0, keptAfter = 0;
    for (auto _ : state) {
        ResetTopologyKept();
        SetLastTopologyWindow(nullptr);
        d.frame->ActivateDocument(d.doc);
        QCoreApplication::processEvents();
        TFeedbackRecorder rec;
        qApp->installEventFilter(&rec);
        // F8 as the user gives it.
        d.frame->UpdateActions();
        d.frame->Action(TFrameAction::TopologyChema)->trigger();
        rec.CommandDone = true;
        if (TopologyWindows().isEmpty()) {
            state.SkipWithError("no 3D window");
            break;
        }
        while ((rec.Drawn < 0 || TFeedbackRecorder::WaitShown()) && Seconds(rec.Start) < 600)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        qApp->removeEventFilter(&rec);
        // What the loop draws once the first frame is there (the window's
        // activation refreshes the view): counted apart, as the wait above
        // ends with that frame.
        TOpenGLCtrl& view = TopologyWindows().constFirst()->GLCtrl();
        const int drawnAtFirst = view.FramesDrawn(), keptAtFirst = view.FramesKept();
        QTest::qWait(500);
        drawnAfter = view.FramesDrawn() - drawnAtFirst;
        keptAfter = view.FramesKept() - keptAtFirst;
        const double drawn = rec.Drawn;
        // The drawn frame begins with its view's paint; what paints after
        // that goes to the screen with it.
        double frameStart = drawn;
        for (const TFeedbackRecorder::TMark& m : rec.Marks)
            if (m.ViewPaint && m.At <= drawn)
                frameStart = m.At;
        wait = drawn;
        double last = 0;
        gap = 0;
        waitThrough = true;
        windowShown = -1;
        cursorLast = 0;
        for (const TFeedbackRecorder::TMark& m : rec.Marks) {
            if (m.At > drawn)
                break;
            gap = std::max(gap, m.At - last);
            last = m.At;
            if (m.At <= frameStart)
                waitThrough = waitThrough && m.Wait;
            if (m.Wait)
                cursorLast = m.At;
            if (windowShown < 0 && m.Frame)
                windowShown = m.At;
        }
        CloseTopology(d.doc);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const TBaseline& b = *d.baseline;
    state.counters["workings"] = double(BenchWorkings());
    state.counters["wait_to_first_frame_s"] = wait;
    state.counters["wait_cursor_last_seen_s"] = cursorLast;
    state.counters["window_first_shown_s"] = windowShown;
    state.counters["longest_without_repaint_s"] = gap;
    state.counters["wait_cursor_throughout"] = waitThrough ? 1 : 0;
    state.counters["frames_drawn_after_first"] = drawnAfter;
    state.counters["frames_kept_after_first"] = keptAfter;
    // Against what a bare control needs for the same scene.
    state.counters["wait_x_bare_build_and_frame"] = wait / (b.Build + b.Frame);
    state.counters["baseline_build_s"] = b.Build;
    state.counters["baseline_frame_s"] = b.Frame;
}
BENCHMARK(BM_TopologyOpenFeedback)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    const auto app = StartGLBench("bench_topology_window", argc, argv);
    if (!app)
        return 0;
    LoadScene3DCursors();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Documents().reset();
    return 0;
}
