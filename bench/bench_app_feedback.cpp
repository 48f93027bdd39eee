// What the user sees during the long steps on a large mine, through the real
// frame under an X server (Xvfb): File > Open (a dialog closed just before,
// as the open dialog is), F7, the schema's fit to its window, F8 and
// Ctrl+S. For each step: the whole wait,
// the longest stretch in which nothing on the screen changed (no repaint of
// any widget, no exposed window, no 3D frame), when the frame was first
// repainted after the dialog went, and when the wait cursor was first and
// last seen. The baseline is the plain read and inflate of the same file in
// the same run. TNV_BENCH_FEEDBACK_WORKINGS sets the size (1,000,000 by
// default); TNV_BENCH_FEEDBACK_FILE reads that file (a copy) instead of
// generating one.
#include "bench/BenchFrame.h"
#include "bench/BenchGL.h"
#include "bench/BenchOpen.h"
#include "bench/BenchSupport.h"

#include "app/document/ChildUnit.h"
#include "app/frame/FrameStatusBar.h"
#include "app/frame/MainUnit.h"
#include "model/document/DocumentState.h"
#include "model/files/ModelFile.h"
#include "model/mine/Mine.h"
#include "program/DocumentHooks.h"
#include "schema2d/Schema2DLibrary.h"
#include "schema2d/commands/SchemaActions.h"
#include "schema2d/window/Shema2DForm.h"
#include "schema3d/OpenGLCtrl.h"
#include "schema3d/Scene3DLibrary.h"
#include "schema3d/Scene3DRenderer.h"
#include "schema3d/window/TopolChemaForm.h"
#include "schema3d/window/TopologyWindows.h"
#include "tools/minegen/GeneratedMines.h"

#include "tests/support/FakeMessageService.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point t0)
{
    return std::chrono::duration<double>(TClock::now() - t0).count();
}

long Workings()
{
    const long n = qEnvironmentVariableIntValue("TNV_BENCH_FEEDBACK_WORKINGS");
    return BenchSize(n > 0 ? n : 1000000, 200);
}

bool WaitCursorShown()
{
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}

// Every change of the screen from the start of a step on.
class TScreenMarks : public QObject {
public:
    struct TMark {
        double At;
        bool Wait;
        bool InFrame; // a widget of the frame window (not its progress bar) or its window
        int BarAt; // the frame's progress position then
    };
    TClock::time_point Start = TClock::now();
    std::vector<TMark> Marks;
    QWidget* Frame = nullptr;
    QWidget* Bar = nullptr;

    void Mark(bool inFrame)
    {
        Marks.push_back({Seconds(Start), WaitCursorShown(), inFrame,
                         Bar ? static_cast<TProgressBar*>(Bar)->Position() : 0});
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            Mark(w != Bar && w->window() == Frame);
            if (auto* view = qobject_cast<TOpenGLCtrl*>(w); view && !m_views.contains(view)) {
                m_views << view;
                connect(view, &QOpenGLWidget::frameSwapped, this, [this] {
                    Mark(false);
                    ++Frames;
                });
            }
        } else if (event->type() == QEvent::Expose && qobject_cast<QWindow*>(watched)) {
            auto* window = static_cast<QWindow*>(watched);
            Mark(Frame && Frame->windowHandle() == window);
        }
        return false;
    }
    int Frames = 0;

private:
    QList<QObject*> m_views;
};

struct TStepFigures {
    double Wait = 0; // from the command to its end
    double Gap = 0; // longest stretch without a change on the screen
    double FrameRedrawn = -1; // first repaint of the frame after the start
    double CursorFirst = -1, CursorLast = -1;
};

TStepFigures Figures(const TScreenMarks& marks, double end)
{
    // TNV_BENCH_FEEDBACK_TRACE: each stretch over a tenth of a second, to
    // find where the screen stood still.
    if (qEnvironmentVariableIsSet("TNV_BENCH_FEEDBACK_TRACE")) {
        double before = 0;
        for (const TScreenMarks::TMark& m : marks.Marks) {
            if (m.At - before > 0.1)
                std::printf("  still %.3f s up to %.3f s (bar at %d)\n", m.At - before, m.At, m.BarAt);
            before = m.At;
        }
    }
    TStepFigures f;
    f.Wait = end;
    double last = 0;
    for (const TScreenMarks::TMark& m : marks.Marks) {
        if (m.At > end)
            break;
        f.Gap = std::max(f.Gap, m.At - last);
        last = m.At;
        if (m.InFrame && f.FrameRedrawn < 0)
            f.FrameRedrawn = m.At;
        if (m.Wait) {
            if (f.CursorFirst < 0)
                f.CursorFirst = m.At;
            f.CursorLast = m.At;
        }
    }
    f.Gap = std::max(f.Gap, end - last);
    return f;
}

void Report(benchmark::State& state, const TStepFigures& f)
{
    state.counters["wait_s"] = f.Wait;
    state.counters["longest_unchanged_s"] = f.Gap;
    state.counters["frame_redrawn_s"] = f.FrameRedrawn;
    state.counters["wait_cursor_first_s"] = f.CursorFirst;
    state.counters["wait_cursor_last_s"] = f.CursorLast;
    state.counters["workings"] = double(Workings());
}

// Lets the loop run until `done` holds and no wait cursor is up, at most
// ten minutes; the seconds since the marks' start.
template <class F> double RunUntil(const TScreenMarks& marks, F done)
{
    while ((!done() || WaitCursorShown()) && Seconds(marks.Start) < 600)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // What the loop paints next belongs to the step.
    QCoreApplication::processEvents();
    return Seconds(marks.Start);
}

struct TFeedbackScene {
    QTemporaryDir Dir;
    QString Path;
    TFakeMessageService Messages;
    TScene3DLibrary Scene3D;
    std::unique_ptr<TSchema2DLibrary> Schema;
    std::unique_ptr<TMainForm> Frame;
    double PlainRead = 0; // seconds: reading the file and inflating its body with zlib alone

    TFeedbackScene()
    {
        Path = Dir.filePath(QStringLiteral("large.tnv"));
        const QString given = qEnvironmentVariable("TNV_BENCH_FEEDBACK_FILE");
        if (!given.isEmpty() && !BenchTiny()) {
            QFile::copy(given, Path);
        } else {
            TDocumentState doc;
            GenerateLargeDocument(doc, int(Workings()), 1);
            SaveToFile(doc, Path, Messages);
        }
        MeasurePlainRead();
        Schema = std::make_unique<TSchema2DLibrary>(TSchema2DServices{&Messages});
        TFrameHooks hooks;
        hooks.Messages = &Messages;
        hooks.FindProgram = [](const QString&) { return QString(); };
        hooks.Libraries.Schema = Schema.get();
        hooks.Libraries.Scene3D = &Scene3D;
        hooks.ChooseOpenFiles = [this](QWidget* parent, const QString&) {
            // A dialog over the frame, closed as the open dialog closes.
            QDialog dialog(parent);
            dialog.resize(600, 400);
            dialog.show();
            (void)QTest::qWaitForWindowExposed(&dialog);
            QCoreApplication::processEvents();
            dialog.hide();
            return QStringList{Path};
        };
        TDocumentHookServices services;
        services.Child.Messages = &Messages;
        services.Child.Libraries = hooks.Libraries;
        InstallDocumentHooks(hooks, services);
        Frame = std::make_unique<TMainForm>(std::move(hooks));
        Frame->resize(1100, 760);
        Frame->show();
        (void)QTest::qWaitForWindowExposed(Frame.get());
        QCoreApplication::processEvents();
    }
    ~TFeedbackScene()
    {
        Scene3D.FreeWindows();
        delete Shema2DForm;
        Frame.reset();
    }

    void MeasurePlainRead()
    {
        const auto t0 = TClock::now();
        QFile file(Path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = file.readAll();
        if (bytes.size() < 24)
            return;
        qint32 stated = 0;
        std::memcpy(&stated, bytes.constData() + 16, 4);
        QByteArray out(stated, Qt::Uninitialized);
        uLongf size = uLongf(out.size());
        uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData() + 24),
                   uLong(bytes.size() - 24));
        benchmark::DoNotOptimize(out.data());
        PlainRead = Seconds(t0);
    }

    TChildForm* Document() const { return dynamic_cast<TChildForm*>(Frame->GetActiveChild()); }

    // Marks from now on, the frame's own told apart.
    std::unique_ptr<TScreenMarks> Watch()
    {
        auto marks = std::make_unique<TScreenMarks>();
        marks->Frame = Frame.get();
        marks->Bar = Frame->StatusPanels()->ProgressBar();
        qApp->installEventFilter(marks.get());
        marks->Start = TClock::now();
        return marks;
    }
    void Trigger(TFrameAction action)
    {
        Frame->UpdateActions();
        Frame->Action(action)->trigger();
    }
    // One step: `start` under the marks, the loop run until `done` holds.
    template <class S, class D> TStepFigures Measure(S start, D done)
    {
        const auto marks = Watch();
        start();
        const double end = RunUntil(*marks, [&] { return done(*marks); });
        qApp->removeEventFilter(marks.get());
        return Figures(*marks, end);
    }
    void ReportStep(benchmark::State& state, const TStepFigures& f) const
    {
        Report(state, f);
        state.counters["wait_x_plain_read"] = PlainRead > 0 ? f.Wait / PlainRead : 0;
    }
};

std::unique_ptr<TFeedbackScene>& SceneSlot()
{
    static std::unique_ptr<TFeedbackScene> s;
    return s;
}

TFeedbackScene& Scene()
{
    if (!SceneSlot())
        SceneSlot() = std::make_unique<TFeedbackScene>();
    return *SceneSlot();
}

} // namespace

static void BM_FeedbackOpen(benchmark::State& state)
{
    TFeedbackScene& s = Scene();
    TStepFigures f;
    for (auto _ : state) {
        f = s.Measure([&s] { s.Trigger(TFrameAction::FileOpen); },
                      [&s](const TScreenMarks&) { return s.Document() != nullptr; });
    }
    if (!s.Document() || s.Document()->Mine().Branches().Count() != Workings())
        state.SkipWithError("the file was not opened");
    s.ReportStep(state, f);
    state.counters["plain_read_inflate_s"] = s.PlainRead;
}
BENCHMARK(BM_FeedbackOpen)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_FeedbackSchema(benchmark::State& state)
{
    TFeedbackScene& s = Scene();
    TStepFigures f;
    for (auto _ : state) {
        delete Shema2DForm;
        QCoreApplication::processEvents();
        f = s.Measure([&s] { s.Trigger(TFrameAction::TechnoChema); },
                      [](const TScreenMarks&) { return Shema2DForm && Shema2DForm->RepaintCount() > 0; });
    }
    if (!Shema2DForm)
        state.SkipWithError("no schema window");
    s.ReportStep(state, f);
}
BENCHMARK(BM_FeedbackSchema)->Unit(benchmark::kMillisecond)->Iterations(1);

// The schema's fit to the window: every working on the screen at once.
static void BM_FeedbackFit(benchmark::State& state)
{
    TFeedbackScene& s = Scene();
    TStepFigures f;
    for (auto _ : state) {
        if (!Shema2DForm)
            break;
        Shema2DForm->activateWindow();
        QCoreApplication::processEvents();
        const int before = Shema2DForm->RepaintCount();
        f = s.Measure(
            [] {
                Shema2DForm->Actions().UpdateActions();
                Shema2DForm->Actions().Action(TSchemaAction::PageScale)->trigger();
            },
            [before](const TScreenMarks&) { return Shema2DForm && Shema2DForm->RepaintCount() > before; });
    }
    if (!Shema2DForm)
        state.SkipWithError("no schema window");
    s.ReportStep(state, f);
}
BENCHMARK(BM_FeedbackFit)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_FeedbackTopology(benchmark::State& state)
{
    TFeedbackScene& s = Scene();
    TStepFigures f;
    for (auto _ : state) {
        if (TChildForm* doc = s.Document())
            s.Frame->ActivateDocument(doc);
        QCoreApplication::processEvents();
        f = s.Measure([&s] { s.Trigger(TFrameAction::TopologyChema); },
                      [](const TScreenMarks& marks) {
                          const QList<TTopolChemaForm*> windows = TopologyWindows();
                          return !windows.isEmpty() && windows.constFirst()->Scene()
                              && windows.constFirst()->Scene()->BuildCount() > 0
                              && !windows.constFirst()->Scene()->FrameFeedbackPending() && marks.Frames > 0;
                      });
    }
    if (TopologyWindows().isEmpty())
        state.SkipWithError("no 3D window");
    s.ReportStep(state, f);
}
BENCHMARK(BM_FeedbackTopology)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_FeedbackSave(benchmark::State& state)
{
    TFeedbackScene& s = Scene();
    TStepFigures f;
    bool saved = false;
    for (auto _ : state) {
        TChildForm* doc = s.Document();
        if (!doc)
            break;
        s.Frame->ActivateDocument(doc);
        doc->SetModified(true);
        QCoreApplication::processEvents();
        f = s.Measure([&s] { s.Trigger(TFrameAction::FileSave); },
                      [doc](const TScreenMarks&) { return !doc->Modified(); });
        saved = !doc->Modified();
    }
    if (!saved)
        state.SkipWithError("not saved");
    s.ReportStep(state, f);
}
BENCHMARK(BM_FeedbackSave)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    const auto app = StartGLBench("bench_app_feedback", argc, argv);
    if (!app)
        return 0;
    LoadScene3DCursors();
    TSchema2DLibrary::StartUnit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    SceneSlot().reset();
    TSchema2DLibrary::EndUnit();
    return 0;
}
