#pragma once
// Draws a mine into a TOpenGLCtrl: the scene in vertex buffers, built a
// slice of the mine at a time, with each object's place in them kept for
// picking; the selection, grid and numbers per frame. The buffers are
// rebuilt only when the display state or the mine's change count has moved.
#include "model/scene3d/LabelOverlay.h"
#include "model/scene3d/Scene3DRules.h"

#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStaticText>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class IProgress;
class TMine;
class TWaitCursor;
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
    // Whether some document's long step holds the progress now.
    std::function<bool()> AnyBusy;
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
    // Off, every frame draws the whole scene vertex by vertex from its
    // geometry: slow, the reference the buffers' pixels must agree with.
    bool Buffers = true;
    // Objects of a part built, uploaded and let go at a time.
    int SliceObjects = 4096;
    // Asked at every build of the lists; none, the build runs silently.
    std::function<TScene3DBuildRun()> BuildRun;
    // How often, in milliseconds, the first frame of a new scene waits for
    // its batches to be drawn to move the progress on; 0: after each batch.
    int FrameFinishMs = 100;
    // A frame of a scene whose last frame took this many milliseconds carries
    // the wait cursor, and the progress when no long step holds it.
    int LongFrameMs = 500;
    // From this many workings a build lets events through between its steps.
    int EventsFromWorkings = 2000;
    // While set, a frame that needs the scene built anew draws nothing: the
    // window shows before the build of a big mine begins.
    bool HoldBuild = false;

    // The paint callback: bit 0 line smoothing, bit 1 the grid.
    void DrawScene(int flags);
    void DrawLabels(QPainter& painter);
    // The ctrl's callbacks set to DrawScene and DrawLabels.
    void Attach();
    // The mine's bounds given to the ctrl.
    void UpdateBox();
    // Picks at the client point: the name of the nearest hit, 0 for none.
    std::uint32_t PickName(int x, int y);
    // Builds the scene now, outside a frame, when it is stale; false when the
    // view has no context yet.
    bool Build();
    // The wait cursor and the progress a build leaves up until the first
    // frame of its scene is drawn, taken down now (the view hides).
    void EndFrameFeedback();
    bool FrameFeedbackPending() const { return m_feedback.Pending; }

    // Whether a frame now would draw what the last frame drew.
    bool SameAsLastFrame() const;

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
    // Our buffers and lists (never 5 or 10 to 14); frees them and lists 5,
    // 10..14.
    void FreeLists();

private:
    enum { kGroups = 2, kStyles = int(TSceneStyle::Count) };
    // A vertex as the buffers hold it: GL keeps positions as floats anyway,
    // and every scene colour is opaque.
    struct TBufferVertex {
        float X, Y, Z, R, G, B;
    };
    // An object's primitives: its indices in its batch.
    struct TBatchItem {
        std::uint32_t Name;
        std::uint32_t First;
        std::uint32_t Count;
    };
    // One style's objects in a vertex and an index buffer; short indices.
    struct TBatch {
        unsigned VertexBuffer = 0;
        unsigned IndexBuffer = 0;
        std::uint32_t IndexCount = 0;
        std::vector<TBatchItem> Items;
    };
    // A batch being filled on the way to its buffers.
    struct TBatchFill {
        std::vector<TBufferVertex> Vertices;
        std::vector<std::uint16_t> Indices;
        std::vector<TBatchItem> Items;
    };
    void EnsureContextLists();
    // The wait cursor and the progress through a long frame.
    void StartFrameFeedback();
    // Whether events were let through meanwhile. With AskFrame, outside a
    // frame, the frame that ends the build's feedback is asked for.
    bool Rebuild(bool askFrame);
    bool RebuildSteps(const TScene3DBuildRun& run);
    void CompileList(unsigned list, const TSceneGroup& group, const std::vector<std::uint32_t>& items,
                     TSceneStyle style);
    void AddToBatch(int group, const TSceneGroup& source, const TSceneItem& item, TBatchFill& fill);
    void Upload(int group, TSceneStyle style, TBatchFill& fill);
    void FreeBatches(bool deleteBuffers);
    void DrawGroup(int group);
    void DrawBatches(TSceneStyle style, const std::vector<TBatch>& batches);
    // After each batch of the frame that shows a new scene: drawn to the
    // end, and the progress moved.
    void FrameStep();
    void DrawPickCandidates(int group, double x, double y);
    void DrawImmediate(const TSceneGroup& group);
    void DrawGrid();
    bool NeedsRebuild() const;
    // All a frame's picture depends on besides the view.
    struct TFrameKey {
        int Builds = 0;
        TScene3DState State;
        std::uint64_t Selection = 0;
        std::uint64_t Changes = 0;
        bool LineSmooth = false;
        int GridStep = 0;
        bool Buffers = true;
        bool FastLabels = true;
        int Central[3] = {0, 0, 0};
        bool operator==(const TFrameKey&) const = default;
    };
    TFrameKey FrameKey() const;
    bool m_lastFrameValid = false;
    // How long the last frame took to draw, in milliseconds.
    qint64 m_lastFrameMs = 0;
    TFrameKey m_lastFrame;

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
    // A build's feedback, held through the first frame of its scene (that
    // frame of a big mine takes as long as the build), or a long frame's.
    struct TFrameFeedback {
        bool Pending = false;
        std::unique_ptr<TWaitCursor> Wait;
        IProgress* Progress = nullptr;
        // The progress the drawing moves from From over Span.
        int From = 0, Span = 0;
        // Batches of the frame, and those drawn.
        std::size_t Batches = 0, Drawn = 0;
        bool Drawing = false;
        // Since the drawing last waited for GL to finish.
        QElapsedTimer SinceFinish;
    } m_feedback;
    // The scene per group and style; the reservoirs, few, in a display list
    // and kept for picking.
    std::vector<TBatch> m_batches[kGroups][kStyles];
    TSceneGroup m_tanks[kGroups];
    // Scratch of AddToBatch.
    std::vector<TBufferVertex> m_itemVertices;
    std::vector<std::uint16_t> m_itemIndices;
};
