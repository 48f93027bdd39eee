// The 3D scene's own memory under an X server: the peak resident size while
// the first frame builds the lists, less the resident size of the open mine,
// in each drawing mode (the window's first frame), and how long that frame
// took. Beside it, the open mine's own size as the baseline. Sizes:
// TNV_SCENE3D_SIZES (a comma list), else 100000; 2000 in the tiny run.
#include "bench/BenchGL.h"
#include "bench/BenchMemory.h"
#include "bench/BenchSupport.h"

#include "model/base/VectorState.h"
#include "model/document/DocumentState.h"
#include "model/mine/Mine.h"
#include "schema3d/OpenGLCtrl.h"
#include "schema3d/Scene3DRenderer.h"
#include "tools/minegen/GeneratedMines.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

// One mine and view per size; each mode's scene built, measured and freed.
void Measure(int workings)
{
    const double before = StatusMb("VmRSS:");
    auto doc = std::make_unique<TDocumentState>();
    GenerateLargeMine(doc->Mine(), workings, 7);
    doc->Mine().RecalcBounds();
    auto ctrl = std::make_unique<TOpenGLCtrl>();
    ctrl->resize(1000, 700);
    ctrl->show();
    if (!QTest::qWaitForWindowExposed(ctrl.get()))
        std::printf("the view was not exposed\n");
    ctrl->InitGL(true);
    ctrl->grabFramebuffer();
    const double mine = StatusMb("VmRSS:") - before;
    // The window's drawing modes: lines, boxes, and each with the
    // fire-fighting pipe, its devices and the numbers.
    struct TMode {
        const char* Name;
        bool Volumetric, Pipe;
    };
    for (const TMode& m :
         {TMode{"lines", false, false}, TMode{"volumetric", true, false},
          TMode{"lines+pipe+numbers", false, true}, TMode{"volumetric+pipe+numbers", true, true}}) {
        // What the last mode freed goes back to the system, or this one
        // would reuse it unseen.
        malloc_trim(0);
        ResetPeak();
        const double open = StatusMb("VmRSS:");
        auto scene = std::make_unique<TScene3DRenderer>(*ctrl, doc->Mine(), [] { return std::uint64_t(0); });
        scene->State.Volumetric = m.Volumetric;
        if (m.Pipe) {
            scene->State.PipeKind = 0;
            scene->State.ShowUzelNums = scene->State.ShowBranchNums = true;
        }
        scene->Attach();
        ctrl->View().SetAutoZoom(true);
        const auto t0 = std::chrono::steady_clock::now();
        ctrl->RenderFrame(m.Pipe);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double peak = StatusMb("VmHWM:");
        const double own = peak - open;
        std::printf("%8d workings %-24s scene %8.1f MB (peak %8.1f less open %8.1f)  open mine and view "
                    "%8.1f MB  scene/mine %.2f  first frame %.2f s\n",
                    workings, m.Name, own, peak, open, mine, mine > 0 ? own / mine : 0.0, seconds);
        std::fflush(stdout);
        scene->FreeLists();
        scene.reset();
        ctrl->OnGLPaint = nullptr;
        ctrl->OnAfterPaint = nullptr;
    }
}

} // namespace

int main(int argc, char** argv)
{
    const auto app = StartGLBench("bench_scene3d_memory", argc, argv);
    if (!app)
        return 0;
    std::vector<int> sizes;
    for (const QString& s : qEnvironmentVariable("TNV_SCENE3D_SIZES").split(',', Qt::SkipEmptyParts))
        if (s.toInt() > 0)
            sizes.push_back(s.toInt());
    if (sizes.empty())
        sizes.push_back(int(BenchSize(100000, 2000)));
    for (int n : sizes)
        Measure(n);
    return 0;
}
