// The 3D scene on large generated mines under an X server (Xvfb, 1000 x
// 700): building the lists, a frame in line and volumetric mode and with
// numbers, and a pick. Each figure is also given as a ratio against a bare
// loop that compiles the same lines (and quads) into one list and calls it.
#include "bench/BenchSupport.h"

#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"
#include "schema3d/OpenGLCtrl.h"
#include "schema3d/Scene3DRenderer.h"
#include "tools/minegen/GeneratedMines.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

namespace {

struct TBenchScene {
    TDocumentState doc;
    std::unique_ptr<TOpenGLCtrl> ctrl;
    std::unique_ptr<TScene3DRenderer> scene;
    GLuint baseLines = 0, baseVolume = 0;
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
        ctrl->makeCurrent();
        // The least of three compiles: one alone is at the mercy of the machine.
        baseCompileLines = baseCompileVolume = 1e300;
        for (int i = 0; i < 3; ++i) {
            if (baseLines)
                glDeleteLists(baseLines, 1);
            if (baseVolume)
                glDeleteLists(baseVolume, 1);
            baseCompileLines = std::min(baseCompileLines, Compile(false, baseLines));
            baseCompileVolume = std::min(baseCompileVolume, Compile(true, baseVolume));
        }
        ctrl->doneCurrent();
    }
    // The bare loop: the same lines, or quads and lines, in one list.
    double Compile(bool volumetric, GLuint& list)
    {
        TScene3DState state;
        state.Volumetric = volumetric;
        TSceneGeometry g;
        BuildScene3D(doc.Mine(), state, false, g);
        const auto t0 = std::chrono::steady_clock::now();
        list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        for (GLenum prim : {GLenum(GL_LINES), GLenum(GL_QUADS)}) {
            glBegin(prim);
            for (const TSceneItem& it : g.Main.Items) {
                const bool quads =
                    it.Style == TSceneStyle::WorkingQuads || it.Style == TSceneStyle::WorkingOutline;
                if (quads != (prim == GL_QUADS) || it.Style == TSceneStyle::UzelPoints)
                    continue;
                for (std::uint32_t v = it.First; v < it.First + it.Count; ++v) {
                    const TSceneVertex& x = g.Main.Vertices[v];
                    glColor3f(x.Color.R, x.Color.G, x.Color.B);
                    glVertex3d(x.X, x.Y, x.Z);
                }
            }
            glEnd();
        }
        glEndList();
        glFinish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    double BaselineCall(bool volumetric)
    {
        ctrl->makeCurrent();
        const auto t0 = std::chrono::steady_clock::now();
        const int n = 5;
        for (int i = 0; i < n; ++i) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            ctrl->SetupView();
            glCallList(volumetric ? baseVolume : baseLines);
            glFinish();
        }
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / n;
        ctrl->doneCurrent();
        return t;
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

void SetMode(TBenchScene& s, int mode)
{
    s.scene->State = {};
    s.scene->State.Volumetric = mode == 1;
    s.scene->State.ShowUzelNums = s.scene->State.ShowBranchNums = mode == 2;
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
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Arg 1: 0 lines, 1 volumetric, 2 lines with numbers.
static void BM_Scene3DFrame(benchmark::State& state)
{
    TBenchScene& s = Scene(Workings(state));
    const int mode = int(state.range(1));
    SetMode(s, mode);
    s.ctrl->RenderFrame();
    QImage overlay(1000, 700, QImage::Format_ARGB32_Premultiplied);
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        s.ctrl->View().SetRotation(30, 20 + n % 2, false);
        s.ctrl->RenderFrame();
        if (mode == 2) {
            QPainter p(&overlay);
            s.scene->DrawLabels(p);
        }
        total += Seconds(t0);
        ++n;
    }
    state.counters["x_bare_call"] = total / n / s.BaselineCall(mode == 1);
    state.counters["builds"] = s.scene->BuildCount();
}
BENCHMARK(BM_Scene3DFrame)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({10000, 2})
    ->Args({100000, 2})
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
    // GL needs an X server; ctest's tiny run without one only checks the build.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("bench_scene3d: no X display, nothing measured\n");
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    try {
        TOpenGLCtrl::CheckPlatform();
    } catch (const EOpenGLError& e) {
        std::printf("bench_scene3d: %s\n", qPrintable(e.Message()));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Scenes().clear();
    return 0;
}
