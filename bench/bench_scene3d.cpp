// The 3D scene on large generated mines under an X server (Xvfb, 1000 x
// 700): building the lists, a frame in line and volumetric mode and with
// numbers, and a pick. Each figure is also given as a ratio against a bare
// loop that compiles what the scene draws into one list and calls it; with
// numbers, the bare frame draws the same numbers too, one drawText each
// into an image laid over the frame.
#include "bench/BenchGL.h"
#include "bench/BenchSupport.h"

#include "model/base/VectorState.h"
#include "model/canvas/PainterCanvas.h"
#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"
#include "schema3d/OpenGLCtrl.h"
#include "schema3d/Scene3DRenderer.h"
#include "tools/minegen/GeneratedMines.h"

#include <QApplication>
#include <QImage>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QTest>

#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

struct TBenchScene {
    TDocumentState doc;
    std::unique_ptr<TOpenGLCtrl> ctrl;
    std::unique_ptr<TScene3DRenderer> scene;
    GLuint baseLines = 0, baseVolume = 0;
    // The least bare compile and first call of each list.
    double baseCompileLines = 0, baseCompileVolume = 0;

    explicit TBenchScene(int workings)
    {
        GenerateLargeMine(doc.Mine(), workings, 7);
        doc.Mine().RecalcBounds();
        ctrl = std::make_unique<TOpenGLCtrl>();
        ctrl->resize(1000, 700);
        ctrl->show();
        QTest::qWaitForWindowExposed(ctrl.get());
        ctrl->InitGL(true);
        ctrl->grabFramebuffer();
        scene =
            std::make_unique<TScene3DRenderer>(*ctrl, doc.Mine(), [this] { return doc.MineChangeCount(); });
        scene->Attach();
        ctrl->View().SetAutoZoom(true);
        ctrl->View().SetRotation(30, 20, false);
        // The scene's own lists first: it takes list names of its own (the
        // sphere's and the window's), which a bare list made before would
        // lose to it.
        ctrl->RenderFrame();
        ctrl->makeCurrent();
        // The least of three compiles: one alone is at the mercy of the machine.
        baseCompileLines = baseCompileVolume = 1e300;
        for (int i = 0; i < 3; ++i) {
            if (baseLines)
                glDeleteLists(baseLines, 1);
            if (baseVolume)
                glDeleteLists(baseVolume, 1);
            TScene3DState lines, volume;
            volume.Volumetric = true;
            baseCompileLines = std::min(baseCompileLines, Compile(lines, baseLines));
            baseCompileVolume = std::min(baseCompileVolume, Compile(volume, baseVolume));
        }
        ctrl->doneCurrent();
        // A rebuild is timed as a frame that builds, so the bare side shows its
        // new list too.
        double lines = 1e300, volume = 1e300;
        for (int i = 0; i < 3; ++i) {
            lines = std::min(lines, BaselineFrame(baseLines));
            volume = std::min(volume, BaselineFrame(baseVolume));
        }
        baseCompileLines += lines;
        baseCompileVolume += volume;
    }
    // The bare loop: what the scene draws (lines, quads, node points or
    // spheres, pipes and devices with their widths and sizes) in one list,
    // one batch per pass, without the scene's lists, highlight or grid.
    double Compile(const TScene3DState& state, GLuint& list)
    {
        TSceneGeometry g;
        BuildScene3D(doc.Mine(), state, false, g);
        const double zoom = ctrl->View().Zoom();
        const auto t0 = std::chrono::steady_clock::now();
        list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        for (int style = 0; style < int(TSceneStyle::Count); ++style) {
            const TSceneStyle st = TSceneStyle(style);
            if (st == TSceneStyle::TankBox)
                continue;
            const bool sphere = st == TSceneStyle::UzelSphere || st == TSceneStyle::UzelSphereOutline;
            ScenePassState(st, zoom);
            glBegin(sphere ? GL_TRIANGLES : ScenePrimitive(st));
            for (const TSceneItem& it : g.Main.Items) {
                if (it.Style != st)
                    continue;
                if (sphere) {
                    SceneSphereFaces(g.Main.Vertices[it.First]);
                    continue;
                }
                for (std::uint32_t v = it.First; v < it.First + it.Count; ++v) {
                    const TSceneVertex& x = g.Main.Vertices[v];
                    glColor4f(x.Color.R, x.Color.G, x.Color.B, x.Color.A);
                    glVertex3d(x.X, x.Y, x.Z);
                }
            }
            glEnd();
        }
        ScenePassState(TSceneStyle::Count, 1);
        glEndList();
        glFinish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // One bare frame, set up as the control sets up its own; with labels,
    // the numbers over it, one plain drawText each.
    double BaselineFrame(GLuint list, const std::vector<TSceneLabel>* labels = nullptr)
    {
        const auto t0 = std::chrono::steady_clock::now();
        ctrl->makeCurrent();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        ctrl->SetupView();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glCallList(list);
        glDepthFunc(GL_LESS);
        glDisable(GL_DEPTH_TEST);
        if (labels)
            BareLabels(*labels);
        glFinish();
        ctrl->doneCurrent();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    void BareLabels(const std::vector<TSceneLabel>& labels)
    {
        const TGLViewState& view = ctrl->View();
        const int w = view.ClientWidth(), h = view.ClientHeight();
        const TMatrix4 m = view.ViewMatrix();
        TFont font;
        font.Name = QStringLiteral("Arial");
        font.SetSize(LabelFontSize3D(view.Zoom()));
        if (labelImage.size() != QSize(w, h))
            labelImage = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        labelImage.fill(Qt::transparent);
        {
            QPainter p(&labelImage);
            p.setFont(CanvasQFont(font, &labelImage));
            p.setPen(QColor(255, 255, 255));
            for (const TSceneLabel& l : labels) {
                const TVector3 n = TransformPoint(m, l.Point);
                if (!(n.X > -1.2 && n.X < 1.2 && n.Y > -1.2 && n.Y < 1.2))
                    continue;
                const int x = int(std::lround((n.X + 1) / 2 * w)), y = h - int(std::lround((n.Y + 1) / 2 * h));
                if (x < -60 || x > w || y < -60 || y > h)
                    continue;
                p.drawText(x, y, l.Text);
            }
        }
        QOpenGLPaintDevice device(ctrl->size() * ctrl->devicePixelRatio());
        QPainter painter(&device);
        painter.drawImage(QPoint(0, 0), labelImage);
    }
    QImage labelImage;
    // The bare list and numbers of each mode's state, made at first use.
    struct TBare {
        GLuint list = 0;
        std::vector<TSceneLabel> labels;
    };
    std::map<int, TBare> bare;
    const TBare& Bare(int mode, const TScene3DState& state)
    {
        TBare& b = bare[mode];
        if (!b.list) {
            ctrl->makeCurrent();
            Compile(state, b.list);
            ctrl->doneCurrent();
            if (LabelsShown3D(state))
                b.labels = SceneLabels3D(doc.Mine(), state);
        }
        return b;
    }
};

// Freed before the application goes.
std::map<int, std::unique_ptr<TBenchScene>>& Scenes()
{
    static std::map<int, std::unique_ptr<TBenchScene>> scenes;
    return scenes;
}

TBenchScene& Scene(int workings)
{
    auto& s = Scenes()[workings];
    if (!s)
        s = std::make_unique<TBenchScene>(workings);
    return *s;
}

int Workings(const benchmark::State& state)
{
    return int(BenchSize(state.range(0), 100));
}

// 0 lines, 1 volumetric, 2 lines with numbers, 3 volumetric with numbers
// (the fire-fighting pipe shown); 4 and 5 as 2 and 3 with the numbers drawn
// text by text through QPainter, the overlay's reference.
void SetMode(TBenchScene& s, int mode)
{
    s.scene->State = {};
    s.scene->State.Volumetric = mode == 1 || mode == 3 || mode == 5;
    s.scene->State.ShowUzelNums = s.scene->State.ShowBranchNums = mode >= 2;
    if (mode == 3 || mode == 5)
        s.scene->State.PipeKind = 0;
    s.scene->FastLabels = mode < 4;
}

bool Numbers(int mode)
{
    return mode >= 2;
}

double Seconds(const std::chrono::steady_clock::time_point& t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

// Arg 1: 0 lines, 1 volumetric.
static void BM_Scene3DBuild(benchmark::State& state)
{
    TBenchScene& s = Scene(Workings(state));
    SetMode(s, int(state.range(1)));
    double least = 1e300;
    for (auto _ : state) {
        s.scene->Invalidate();
        const auto t0 = std::chrono::steady_clock::now();
        s.ctrl->RenderFrame();
        least = std::min(least, Seconds(t0));
    }
    state.counters["x_bare_compile"] = least / (state.range(1) ? s.baseCompileVolume : s.baseCompileLines);
}
BENCHMARK(BM_Scene3DBuild)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Arg 1: the mode, as SetMode.
static void BM_Scene3DFrame(benchmark::State& state)
{
    TBenchScene& s = Scene(Workings(state));
    const int mode = int(state.range(1));
    SetMode(s, mode);
    s.ctrl->RenderFrame(Numbers(mode));
    const TBenchScene::TBare& b = s.Bare(mode, s.scene->State);
    const std::vector<TSceneLabel>* labels = Numbers(mode) ? &b.labels : nullptr;
    s.BaselineFrame(b.list, labels);
    // The bare frame is timed between the frames, so that both see the
    // same load on the machine.
    double total = 0, bare = 0;
    int n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        s.ctrl->View().SetRotation(30, 20 + n % 2, false);
        // The numbers go over the frame through the GL paint engine, as in
        // the window's paint.
        s.ctrl->RenderFrame(Numbers(mode));
        total += Seconds(t0);
        state.PauseTiming();
        bare += s.BaselineFrame(b.list, labels);
        state.ResumeTiming();
        ++n;
    }
    state.counters["x_bare_call"] = total / bare;
    const auto count = [&] {
        s.ctrl->makeCurrent();
        std::vector<unsigned char> px(1000 * 700 * 4);
        glReadPixels(0, 0, 1000, 700, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        s.ctrl->doneCurrent();
        long c = 0;
        for (std::size_t i = 0; i < px.size(); i += 4)
            c += px[i] != px[0] || px[i + 1] != px[1] || px[i + 2] != px[2];
        return c;
    };
    // Both sides must draw the same picture for the ratio to mean anything.
    s.ctrl->RenderFrame();
    state.counters["pixels_scene"] = count();
    s.BaselineFrame(b.list);
    state.counters["pixels_bare"] = count();
    state.counters["builds"] = s.scene->BuildCount();
}
BENCHMARK(BM_Scene3DFrame)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({10000, 2})
    ->Args({100000, 2})
    ->Args({10000, 3})
    ->Args({100000, 3})
    ->Args({10000, 4})
    ->Args({100000, 4})
    ->Args({10000, 5})
    ->Args({100000, 5})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Args({1000000, 2})
    ->Args({1000000, 3})
    ->Unit(benchmark::kMillisecond);

static void BM_Scene3DPick(benchmark::State& state)
{
    TBenchScene& s = Scene(Workings(state));
    SetMode(s, int(state.range(1)));
    s.ctrl->RenderFrame();
    double frame = 0;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        s.ctrl->RenderFrame();
        frame += Seconds(t0) / 3;
    }
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(s.scene->PickName(500, 350));
        total += Seconds(t0);
        ++n;
    }
    state.counters["x_frame"] = total / n / frame;
}
BENCHMARK(BM_Scene3DPick)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const auto app = StartGLBench("bench_scene3d", argc, argv);
    if (!app)
        return 0;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Scenes().clear();
    return 0;
}
