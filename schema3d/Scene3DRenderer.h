#pragma once
// Draws a mine into a TOpenGLCtrl: the scene compiled into display lists
// with the selection names in the pick lists, the selection, grid and
// numbers per frame. The lists are rebuilt only when the display state or
// the mine's change count has moved.
#include "model/scene3d/LabelOverlay.h"
#include "model/scene3d/Scene3DRules.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStaticText>

#include <cstdint>
#include <functional>
#include <vector>

class IProgress;
class TMine;
class TOpenGLCtrl;
class QOpenGLContext;

// How the scene draws each style: its primitive (a GLenum), the GL state of
// its pass, and a node sphere's faces inside glBegin(GL_TRIANGLES).
unsigned ScenePrimitive(TSceneStyle s);
void ScenePassState(TSceneStyle s, double zoom);
void SceneSphereFaces(const TSceneVertex& v);

// Where a build of the lists reports: the frame's progress, the document's
// busy counter (requests of other programs wait for it), and the events let
// through between its steps.
struct TScene3DBuildRun {
    IProgress* Progress = nullptr;
    int* BusyCounter = nullptr;
    std::function<void()> ProcessEvents;
};

class TScene3DRenderer {
public:
    // ChangeCount: the document's count of mine changes.
    TScene3DRenderer(TOpenGLCtrl& ctrl, const TMine& mine, std::function<std::uint64_t()> changeCount);
    ~TScene3DRenderer();
    TScene3DRenderer(const TScene3DRenderer&) = delete;
    TScene3DRenderer& operator=(const TScene3DRenderer&) = delete;

    TScene3DState State;
    bool LineSmooth = false;
    int GridStep = 200;
    // Off, a pick draws every object in selection mode: slow, the reference
    // the culled pick must agree with.
    bool PickCulling = true;
    // Off, the numbers are drawn text by text through QPainter: slow, the
    // reference the overlay's pixels must agree with.
    bool FastLabels = true;
    // Asked at every build of the lists; none, the build runs silently.
    std::function<TScene3DBuildRun()> BuildRun;
    // From this many workings a build lets events through between its steps.
    int EventsFromWorkings = 2000;

    // The paint callback: bit 0 line smoothing, bit 1 the grid.
    void DrawScene(int flags);
    void DrawLabels(QPainter& painter);
    // The ctrl's callbacks set to DrawScene and DrawLabels.
    void Attach();
    // The mine's bounds given to the ctrl.
    void UpdateBox();
    // Picks at the client point: the name of the nearest hit, 0 for none.
    std::uint32_t PickName(int x, int y);

    int BuildCount() const { return m_builds; }
    // The numbers of the last frame, as laid over it.
    const QImage& LabelImage() const { return m_labelImage; }
    // Whether the last frame's numbers were drawn from masks.
    bool LabelsFromMasks() const { return m_labelsFromMasks; }
    // The next frame rebuilds the lists.
    void Invalidate()
    {
        m_built = false;
        m_staleBuild = m_building;
    }
    // Our own lists (never 5 or 10 to 14); frees them and lists 5, 10..14.
    void FreeLists();

private:
    enum { kGroups = 2, kStyles = int(TSceneStyle::Count) };
    void EnsureContextLists();
    // Whether events were let through meanwhile.
    bool Rebuild();
    bool RebuildSteps(const TScene3DBuildRun& run);
    void CompileList(unsigned list, const TSceneGroup& group, const std::vector<std::uint32_t>& items,
                     TSceneStyle style);
    void DrawGroup(int group);
    void KeepForPick(int group, const TSceneGroup& geometry);
    void DrawPickCandidates(int group, double x, double y);
    void DrawImmediate(const TSceneGroup& group);
    void DrawGrid();
    bool NeedsRebuild() const;

    TOpenGLCtrl& m_ctrl;
    const TMine& m_mine;
    std::function<std::uint64_t()> m_changeCount;
    const QOpenGLContext* m_context = nullptr;
    unsigned m_listBase = 0; // kGroups * kStyles lists
    bool m_built = false;
    TScene3DState m_builtState;
    std::uint64_t m_builtCount = 0;
    int m_builds = 0;
    bool m_building = false;
    bool m_staleBuild = false; // invalidated while building
    std::vector<TSceneLabel> m_labels;
    std::vector<QStaticText> m_labelTexts;
    QFont m_labelFont;
    QImage m_labelImage;
    TLabelOverlay m_overlay;
    bool m_overlayTried = false;
    bool m_labelsFromMasks = false;
    std::vector<TPlacedLabel> m_placed;
    TSceneGeometry m_highlight;
    // What the highlight was built from: rebuilt only when the selection,
    // the display state or the lists moved, not on every frame.
    bool m_highlightValid = false;
    TScene3DState m_highlightState;
    std::uint64_t m_highlightSelection = 0;
    int m_highlightBuild = -1;
    std::vector<std::uint32_t> m_pickBuffer;
    // The scene's places without colours, kept for picking: a pick draws in
    // selection mode only what can lie under the click.
    struct TPickGroup {
        std::vector<float> Xyz;
        std::vector<TSceneItem> Items;
    };
    TPickGroup m_pick[kGroups];
};
