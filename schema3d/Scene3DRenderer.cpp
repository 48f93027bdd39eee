/*
 * Builds the mine's 3D scene and draws it into a TOpenGLCtrl through the callbacks that Attach
 * installs. Rebuild turns the mine, part by part and in slices, into vertex and index buffers,
 * batched per group and style, with reservoirs in one display list per group. DrawScene draws
 * these batches pass by pass in a fixed order. In a pick it draws only the objects near the pick
 * point, each under its name, and with Buffers off it draws from freshly built geometry. The
 * selection highlight is drawn over the lists, and labels go over the frame as an image. A frame
 * key lets the control keep the last picture, and a wait cursor and progress bar can span from the
 * build to the end of the first frame.
 */
#include "schema3d/Scene3DRenderer.h"

#include "app/common/WaitCursor.h"
#include "model/base/BusyHold.h"
#include "model/base/Numbers.h"
#include "model/base/Progress.h"
#include "model/canvas/PainterCanvas.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "schema3d/OpenGLCtrl.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// Fixed display-list names, compiled in each context by EnsureContextLists; FreeLists deletes 5
// alone and 14 together with the reserved range 10 to 13.
constexpr GLuint kSphereList = 5;
constexpr GLuint kTankList = 14;
// Every frame, pick and immediate draw follows this order. Under GL_LEQUAL the later pass shows at
// equal depth, and a pick meets names in this order.
constexpr std::array kPassOrder = {
    TSceneStyle::WorkingLines, TSceneStyle::WorkingQuads, TSceneStyle::WorkingOutline,
    TSceneStyle::UzelPoints,   TSceneStyle::UzelSphere,   TSceneStyle::UzelSphereOutline,
    TSceneStyle::PipeLines,    TSceneStyle::PipeStippled, TSceneStyle::DevicePoints,
    TSceneStyle::GateLines,    TSceneStyle::TankBox,      TSceneStyle::WellLines};

// Outlines are quads too: PassState turns them into lines through the polygon mode. Every style
// not listed here, spheres and tanks included, falls to lines.
GLenum Primitive(TSceneStyle s)
{
    switch (s) {
    case TSceneStyle::WorkingQuads:
    case TSceneStyle::WorkingOutline:
        return GL_QUADS;
    case TSceneStyle::UzelPoints:
    case TSceneStyle::DevicePoints:
        return GL_POINTS;
    default:
        return GL_LINES;
    }
}

// Placed styles are one shape drawn at their item's first vertex, not the run of vertices the item
// spans.
bool Placed(TSceneStyle s)
{
    return s == TSceneStyle::UzelSphere || s == TSceneStyle::UzelSphereOutline || s == TSceneStyle::TankBox;
}

// Each vertex carries its own colour, alpha included.
void Vertex(const TSceneVertex& v)
{
    glColor4f(v.Color.R, v.Color.G, v.Color.B, v.Color.A);
    glVertex3d(v.X, v.Y, v.Z);
}

// The item's first vertex gives both position and colour. Push and pop keep one item's translation
// from adding to the next. The 90-degree turn about X puts the GLU sphere's poles on Y, as
// SpherePoints has them.
void PlacedItem(const TSceneGroup& g, const TSceneItem& it)
{
    const TSceneVertex& v = g.Vertices[it.First];
    glColor4f(v.Color.R, v.Color.G, v.Color.B, v.Color.A);
    glPushMatrix();
    glTranslated(v.X, v.Y, v.Z);
    if (it.Style == TSceneStyle::TankBox) {
        glCallList(kTankList);
    } else {
        glRotated(90, 1, 0, 0);
        glCallList(kSphereList);
    }
    glPopMatrix();
}

// Every pass sets all the state it relies on, so none leaks into the next.
void PassState(TSceneStyle s, double zoom)
{
    // Every state that any case below changes is first reset to its default, so a case sets only
    // what differs. TSceneStyle::Count, used at the end of a frame, gets this reset alone.
    glDisable(GL_LINE_STIPPLE);
    glDisable(GL_BLEND);
    glDisable(GL_POINT_SMOOTH);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLineWidth(1);
    glPointSize(1);
    glShadeModel(GL_SMOOTH);
    switch (s) {
    case TSceneStyle::WorkingOutline:
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        break;
    case TSceneStyle::UzelPoints:
        glShadeModel(GL_FLAT);
        glPointSize(5);
        break;
    case TSceneStyle::UzelSphere:
        glShadeModel(GL_FLAT);
        break;
    case TSceneStyle::UzelSphereOutline:
        glShadeModel(GL_FLAT);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        break;
    case TSceneStyle::PipeLines:
        glLineWidth(3);
        break;
    case TSceneStyle::PipeStippled:
        glLineWidth(3);
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(2, 0xEEEE);
        break;
    case TSceneStyle::DevicePoints:
        glEnable(GL_POINT_SMOOTH);
        // Device points grow with zoom, as the symbol size is taken from it.
        glPointSize(float(DeviceSymbolSize3D(zoom)));
        break;
    case TSceneStyle::GateLines:
        glLineWidth(2);
        break;
    case TSceneStyle::WellLines:
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(2, 0xF0F0);
        break;
    default:
        break;
    }
}

// The node sphere (radius 2, four slices, two stacks, turned 90 degrees about
// X) is an octahedron: its eight faces are written straight into the scene's
// list at every node, so a frame does no matrix work and no nested call per
// node, and the faces of all nodes go to the driver in one batch.
constexpr double kSphereRadius = 2;
// Eight triangular faces of three corners each.
constexpr int kSphereVertices = 24;

// The eight faces' corners in drawing order, lower half first.
void SpherePoints(const TSceneVertex& v, TVector3 (&out)[kSphereVertices])
{
    // The ring is four points at radius r in the XZ plane, with the first repeated so that i + 1
    // closes the loop.
    const double r = kSphereRadius;
    const double ring[5][2] = {{0, r}, {r, 0}, {0, -r}, {-r, 0}, {0, r}};
    int k = 0;
    // The lower pole (-r) comes first, then the upper. Each pole fans four triangles: pole, ring
    // i, ring i + 1. For a node at the origin, the first face is (0,-2,0), (0,0,2), (2,0,0).
    for (double pole : {-r, r})
        for (int i = 0; i < 4; ++i) {
            out[k++] = {v.X, v.Y + pole, v.Z};
            out[k++] = {v.X + ring[i][0], v.Y, v.Z + ring[i][1]};
            out[k++] = {v.X + ring[i + 1][0], v.Y, v.Z + ring[i + 1][1]};
        }
}

// Emits the 24 corners with one colour set; the caller must already be inside
// glBegin(GL_TRIANGLES).
void SphereFaces(const TSceneVertex& v)
{
    glColor4f(v.Color.R, v.Color.G, v.Color.B, v.Color.A);
    TVector3 p[kSphereVertices];
    SpherePoints(v, p);
    for (const TVector3& q : p)
        glVertex3d(q.X, q.Y, q.Z);
}

bool Sphere(TSceneStyle s)
{
    return s == TSceneStyle::UzelSphere || s == TSceneStyle::UzelSphereOutline;
}

// In buffers, spheres are stored as plain triangles; every other style keeps the primitive of the
// immediate path.
GLenum BatchPrimitive(TSceneStyle s)
{
    return Sphere(s) ? GL_TRIANGLES : Primitive(s);
}

// Short indices: a batch holds at most this many vertices.
constexpr std::size_t kBatchVertices = 65536;

using TMapBuffer = void*(APIENTRY*)(GLenum, GLenum);
using TUnmapBuffer = GLboolean(APIENTRY*)(GLenum);

// The arrays of the buffers are on only while they draw: the paint engine
// that lays the numbers over the frame draws from its own.
struct TBufferArrays {
    // The constructor reads the current context, so one must be current when it runs.
    QOpenGLFunctions* F;
    TBufferArrays() : F(QOpenGLContext::currentContext()->functions())
    {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
    }
    ~TBufferArrays()
    {
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        // Unbinding matters: while a buffer stays bound, later client-array pointers are read as
        // offsets into it.
        F->glBindBuffer(GL_ARRAY_BUFFER, 0);
        F->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
};

// Four slices and two stacks give the octahedron that SpherePoints reproduces.
void CompileSphere()
{
    GLUquadric* q = gluNewQuadric();
    gluQuadricDrawStyle(q, GLU_FILL);
    glNewList(kSphereList, GL_COMPILE);
    gluSphere(q, kSphereRadius, 4, 2);
    glEndList();
    gluDeleteQuadric(q);
}

// The reservoir at (X, Y, Z): a wire box in the current colour over blue
// water turning cyan at its surface. Lines and quads only: selection mode
// goes wrong on line loops and strips.
void TankGeometry(double X, double Y, double Z)
{
    // Two rectangles, 10 by 6 in XZ, at heights 0 and 5. The repeated first corner closes each
    // one.
    glBegin(GL_LINES);
    for (double y : {0.0, 5.0}) {
        const double c[5][2] = {{0, 0}, {10, 0}, {10, 6}, {0, 6}, {0, 0}};
        for (int i = 0; i < 4; ++i) {
            glVertex3d(X + c[i][0], Y + y, Z + c[i][1]);
            glVertex3d(X + c[i + 1][0], Y + y, Z + c[i + 1][1]);
        }
    }
    // The four vertical edges joining the two rectangles.
    for (auto [x, z] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 6.0}, {0.0, 6.0}}) {
        glVertex3d(X + x, Y, Z + z);
        glVertex3d(X + x, Y + 5, Z + z);
    }
    glEnd();
    // The water: a blue bottom quad at Y and a cyan surface at Y + 2.
    glBegin(GL_QUADS);
    glColor3f(0, 0, 1);
    glVertex3d(X, Y, Z);
    glVertex3d(X + 10, Y, Z);
    glVertex3d(X + 10, Y, Z + 6);
    glVertex3d(X, Y, Z + 6);
    glColor3f(0, 1, 1);
    glVertex3d(X, Y + 2, Z);
    glVertex3d(X + 10, Y + 2, Z);
    glVertex3d(X + 10, Y + 2, Z + 6);
    glVertex3d(X, Y + 2, Z + 6);
    const double c[5][2] = {{0, 0}, {10, 0}, {10, 6}, {0, 6}, {0, 0}};
    // Four side walls, each blue along its lower edge and cyan along its upper one, so the colour
    // blends from bottom to surface.
    for (int i = 0; i < 4; ++i) {
        glColor3f(0, 0, 1);
        glVertex3d(X + c[i][0], Y, Z + c[i][1]);
        glVertex3d(X + c[i + 1][0], Y, Z + c[i + 1][1]);
        glColor3f(0, 1, 1);
        glVertex3d(X + c[i + 1][0], Y + 2, Z + c[i + 1][1]);
        glVertex3d(X + c[i][0], Y + 2, Z + c[i][1]);
    }
    glEnd();
}

void CompileTank()
{
    glNewList(kTankList, GL_COMPILE);
    TankGeometry(0, 0, 0);
    glEndList();
}

} // namespace

// These wrappers export the file-local helpers under names reachable outside this file.
unsigned ScenePrimitive(TSceneStyle s)
{
    return Primitive(s);
}

void ScenePassState(TSceneStyle s, double zoom)
{
    PassState(s, zoom);
}

void SceneSphereFaces(const TSceneVertex& v)
{
    SphereFaces(v);
}

// Only references are kept, so the control and the mine must outlive the renderer. An empty
// changeCount counts as 0 wherever it is read.
TScene3DRenderer::TScene3DRenderer(TOpenGLCtrl& ctrl, const TMine& mine,
                                   std::function<std::uint64_t()> changeCount)
    : m_ctrl(ctrl), m_mine(mine), m_changeCount(std::move(changeCount))
{
}

// Ends any pending progress and wait cursor, so neither outlives the renderer.
TScene3DRenderer::~TScene3DRenderer()
{
    EndFrameFeedback();
}

// Collects everything beyond the view that decides a frame's picture: the build count, the state,
// the selection and document change counters, the drawing options, and the mine's central point on
// each of the three axes.
TScene3DRenderer::TFrameKey TScene3DRenderer::FrameKey() const
{
    TFrameKey k;
    k.Builds = m_builds;
    k.State = State;
    k.Selection = m_mine.Selection().Changes();
    k.Changes = m_changeCount ? m_changeCount() : 0;
    k.LineSmooth = LineSmooth;
    k.GridStep = GridStep;
    k.Buffers = Buffers;
    k.FastLabels = FastLabels;
    for (int a = 0; a < 3; ++a)
        k.Central[a] = m_mine.CentralPoint(a + 1);
    return k;
}

bool TScene3DRenderer::SameAsLastFrame() const
{
    // False while a build runs, while feedback is pending (that frame must be drawn to end the
    // bar), and when a rebuild is due. m_lastFrameValid is cleared at the start of every DrawScene
    // and set only after a completed non-pick frame.
    return m_lastFrameValid && !m_building && !m_feedback.Pending && !NeedsRebuild() && FrameKey() == m_lastFrame;
}

void TScene3DRenderer::Attach()
{
    m_ctrl.OnSceneUnchanged = [this] { return SameAsLastFrame(); };
    // Bit 1 turns on line smoothing and bit 2 the grid; DrawScene reads the same bits.
    m_ctrl.OnGLPaint = [this] { DrawScene((LineSmooth ? 1 : 0) | (State.ShowGrid ? 2 : 0)); };
    m_ctrl.OnAfterPaint = [this](QPainter& p) { DrawLabels(p); };
    UpdateBox();
}

void TScene3DRenderer::UpdateBox()
{
    m_ctrl.SetBox(SceneBox(m_mine));
}

// Works per GL context. For the same context with lists already made, it does nothing.
void TScene3DRenderer::EnsureContextLists()
{
    const QOpenGLContext* current = QOpenGLContext::currentContext();
    if (current == m_context && m_listBase)
        return;
    // Buffers of another context went with it.
    FreeBatches(false);
    m_context = current;
    // A new context has none of the scene's buffers, so the next draw must build.
    m_built = false;
    CompileSphere();
    CompileTank();
    // Lists 10 to 13 belong to the window: held, so that ours never take them.
    for (GLuint l = 10; l <= 13; ++l)
        if (!glIsList(l)) {
            glNewList(l, GL_COMPILE);
            glEndList();
        }
    // Allocates kGroups * kStyles consecutive lists. The code here compiles and calls only the
    // TankBox slot of each group.
    m_listBase = glGenLists(kGroups * kStyles);
}

void TScene3DRenderer::FreeBatches(bool deleteBuffers)
{
    // With no current context, or when told not to, the buffer names are only forgotten, not
    // deleted.
    QOpenGLFunctions* f = deleteBuffers && QOpenGLContext::currentContext()
                              ? QOpenGLContext::currentContext()->functions()
                              : nullptr;
    for (auto& group : m_batches)
        for (std::vector<TBatch>& batches : group) {
            if (f)
                for (const TBatch& b : batches) {
                    const GLuint names[2] = {b.VertexBuffer, b.IndexBuffer};
                    // Both buffers of a batch are deleted in one call.
                    f->glDeleteBuffers(2, names);
                }
            batches.clear();
            // Releases the vectors' memory too, not just their contents.
            batches.shrink_to_fit();
        }
    for (TSceneGroup& t : m_tanks)
        t.Clear();
}

void TScene3DRenderer::FreeLists()
{
    // Does nothing without lists or a valid context, since GL names can only be freed in their own
    // context.
    if (!m_listBase || !m_ctrl.ContextValid())
        return;
    m_ctrl.makeCurrent();
    FreeBatches(true);
    glDeleteLists(m_listBase, kGroups * kStyles);
    glDeleteLists(kSphereList, 1);
    // The five lists from 10 cover the four reserved lists and the tank list 14.
    glDeleteLists(10, 5);
    m_ctrl.doneCurrent();
    // Clearing the base and m_built makes the next draw compile and build anew.
    m_listBase = 0;
    m_built = false;
}

bool TScene3DRenderer::NeedsRebuild() const
{
    if (!m_built)
        return true;
    TScene3DState a = State, b = m_builtState;
    // The picked branch and node are zeroed in both copies, so a new pick alone never rebuilds the
    // lists; the highlight pass draws it. For example, states that differ only in PickedNode 7
    // against 3 compare equal.
    a.PickedBranch = b.PickedBranch = a.PickedNode = b.PickedNode = 0;
    return !(a == b) || (m_changeCount && m_changeCount() != m_builtCount);
}

// items are indices into group.Items. Spheres become one triangle batch, placed styles call their
// shape list per item, and every other style emits each item's vertex run inside one glBegin.
void TScene3DRenderer::CompileList(unsigned list, const TSceneGroup& group,
                                   const std::vector<std::uint32_t>& items, TSceneStyle style)
{
    glNewList(list, GL_COMPILE);
    if (Sphere(style)) {
        glBegin(GL_TRIANGLES);
        for (std::uint32_t i : items)
            SphereFaces(group.Vertices[group.Items[i].First]);
        glEnd();
    } else if (Placed(style)) {
        for (std::uint32_t i : items)
            PlacedItem(group, group.Items[i]);
    } else {
        glBegin(Primitive(style));
        for (std::uint32_t i : items) {
            const TSceneItem& it = group.Items[i];
            for (std::uint32_t v = it.First; v < it.First + it.Count; ++v)
                Vertex(group.Vertices[v]);
        }
        glEnd();
    }
    glEndList();
}

// An object's corners are shared by its faces: each distinct vertex is kept
// once and the faces index it (a box has 8 corners for up to 24 vertices).
void TScene3DRenderer::AddToBatch(int group, const TSceneGroup& source, const TSceneItem& item,
                                  TBatchFill& fill)
{
    m_itemVertices.clear();
    m_itemIndices.clear();
    auto add = [&](double x, double y, double z, const TGLColor& c) {
        const TBufferVertex v{float(x), float(y), float(z), c.R, c.G, c.B};
        // The search is linear over the item's own vertices, which suits small objects. memcmp
        // compares the exact bytes of position and colour, so only truly identical corners merge.
        // A node sphere's 24 corners fold to 6 vertices with 24 indices.
        std::size_t k = 0;
        while (k < m_itemVertices.size() && std::memcmp(&m_itemVertices[k], &v, sizeof v) != 0)
            ++k;
        if (k == m_itemVertices.size())
            m_itemVertices.push_back(v);
        // Indices are first relative to the item; base shifts them into the batch below.
        m_itemIndices.push_back(std::uint16_t(k));
    };
    if (Sphere(item.Style)) {
        const TSceneVertex& v = source.Vertices[item.First];
        TVector3 p[kSphereVertices];
        SpherePoints(v, p);
        for (const TVector3& q : p)
            add(q.X, q.Y, q.Z, v.Color);
    } else {
        for (std::uint32_t k = item.First; k < item.First + item.Count; ++k) {
            const TSceneVertex& v = source.Vertices[k];
            add(v.X, v.Y, v.Z, v.Color);
        }
    }
    if (m_itemVertices.size() > kBatchVertices)
        return; // no object of the scene is that large
    // When the item would overflow the batch, the current fill is uploaded first and a new batch
    // begins. That keeps base + i at most 65535, which fits the short indices. For example, a fill
    // of 65530 vertices and an item of 8 uploads the fill and starts this item at base 0.
    if (fill.Vertices.size() + m_itemVertices.size() > kBatchVertices)
        Upload(group, item.Style, fill);
    const auto base = std::uint32_t(fill.Vertices.size());
    // Each batch item records its name for picking, plus where its indices start in the batch and
    // how many there are.
    fill.Items.push_back(
        {item.Name, std::uint32_t(fill.Indices.size()), std::uint32_t(m_itemIndices.size())});
    fill.Vertices.insert(fill.Vertices.end(), m_itemVertices.begin(), m_itemVertices.end());
    for (std::uint16_t i : m_itemIndices)
        fill.Indices.push_back(std::uint16_t(base + i));
}

// Needs a current context. An empty fill makes no batch.
void TScene3DRenderer::Upload(int group, TSceneStyle style, TBatchFill& fill)
{
    if (fill.Items.empty())
        return;
    QOpenGLFunctions* f = QOpenGLContext::currentContext()->functions();
    TBatch b;
    GLuint names[2] = {0, 0};
    f->glGenBuffers(2, names);
    b.VertexBuffer = names[0];
    b.IndexBuffer = names[1];
    f->glBindBuffer(GL_ARRAY_BUFFER, b.VertexBuffer);
    f->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(fill.Vertices.size() * sizeof(TBufferVertex)),
                    fill.Vertices.data(), GL_STATIC_DRAW);
    // Each buffer is unbound after its data is loaded, so later client-array drawing is
    // unaffected.
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.IndexBuffer);
    f->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(fill.Indices.size() * sizeof(std::uint16_t)),
                    fill.Indices.data(), GL_STATIC_DRAW);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    b.IndexCount = std::uint32_t(fill.Indices.size());
    b.Items = std::move(fill.Items);
    // The moved-from vector is reset to a known empty state, ready for the next fill.
    fill.Items = {};
    fill.Vertices.clear();
    fill.Indices.clear();
    m_batches[group][int(style)].push_back(std::move(b));
}

void TScene3DRenderer::EndFrameFeedback()
{
    TFrameFeedback& f = m_feedback;
    if (!f.Pending)
        return;
    // The bar goes, then the cursor it came with.
    IProgress* progress = f.Progress;
    std::unique_ptr<TWaitCursor> wait = std::move(f.Wait);
    // The feedback is reset before the bar ends, so Pending is already false when EndProgress
    // runs.
    f = TFrameFeedback();
    if (progress)
        progress->EndProgress();
}

bool TScene3DRenderer::Rebuild(bool askFrame)
{
    // Without BuildRun, a default run is used, and any progress or events it allows come from that
    // default.
    const TScene3DBuildRun run = BuildRun ? BuildRun() : TScene3DBuildRun();
    // Feedback left from an earlier frame or build ends before the new build takes the cursor and
    // the bar.
    EndFrameFeedback();
    auto wait = std::make_unique<TWaitCursor>();
    // The progress ends with the build, also when it throws, unless the
    // first frame takes it over.
    struct TProgressHold {
        IProgress* Progress;
        ~TProgressHold()
        {
            if (Progress)
                Progress->EndProgress();
        }
    } progress{run.Progress};
    bool events = false;
    {
        const TBusyHold busy(run.BusyCounter);
        // The flag stays set even if the steps throw. While it is set, paints let through by
        // events draw nothing and labels are skipped.
        struct TBuilding {
            bool& Flag;
            explicit TBuilding(bool& F) : Flag(F) { Flag = true; }
            ~TBuilding() { Flag = false; }
        } building(m_building);
        events = RebuildSteps(run);
    }
    // The cursor and the bar pass to the feedback, to end with the first frame of the new scene. A
    // build that came out stale, or an invisible control, leaves them to end here.
    if (m_built && m_ctrl.isVisible()) {
        // Up until the first frame of the new scene is drawn.
        m_feedback.Pending = true;
        m_feedback.Wait = std::move(wait);
        m_feedback.Progress = run.Progress;
        // Nulling the holder stops its destructor from ending the bar the feedback now owns.
        progress.Progress = nullptr;
        if (askFrame)
            m_ctrl.update();
    }
    // Tells the caller whether events ran during the build, and therefore whether GL state may
    // have been changed meanwhile.
    return events;
}

bool TScene3DRenderer::RebuildSteps(const TScene3DBuildRun& run)
{
    // What the lists are built from, whatever the events let through change.
    const TScene3DState state = State;
    const std::uint64_t count = m_changeCount ? m_changeCount() : 0;
    constexpr TScenePart kParts[] = {TScenePart::Workings, TScenePart::Nodes, TScenePart::Pipes};
    const int slice = std::max(1, SliceObjects);
    // Ceiling division: 2500 workings in slices of 1000 make 3 steps.
    auto slices = [&](TScenePart part) { return (ScenePartCount3D(m_mine, part) + slice - 1) / slice; };
    // Each slice of each part is one step, the numbers the last; the first
    // frame then draws through as many again.
    int steps = 1;
    for (TScenePart part : kParts)
        steps += slices(part);
    // Example: 3 slices of workings, 1 of nodes and none of pipes give steps = 5. The bar then
    // runs to 10, and the first frame moves it from 5 to 10.
    m_feedback.From = m_feedback.Span = steps;
    if (run.Progress)
        run.Progress->StartProgress(QString(), 0, 1, 2 * steps);
    // Only between slices: no buffer is half written while others paint.
    const bool events =
        run.ProcessEvents && !m_ctrl.Picking() && m_mine.Branches().Count() >= EventsFromWorkings;
    // If this is set while the build runs, m_built stays false below, so the next draw builds
    // again.
    m_staleBuild = false;
    auto step = [&] {
        if (run.Progress)
            run.Progress->StepProgress(1);
        if (!events)
            return;
        run.ProcessEvents();
        // An event may have made another context current, so the control's context is made current
        // again before building goes on.
        m_ctrl.makeCurrent();
    };
    // The old scene goes first: the new one is never held beside it.
    FreeBatches(true);
    // Each group-and-style fill accumulates across slices. It is uploaded when full, and whatever
    // remains is uploaded after the last slice.
    TBatchFill fills[kGroups][kStyles];
    TSceneGeometry geometry;
    for (TScenePart part : kParts) {
        // The events let through may have changed the lists: counted anew.
        for (int from = 0; from < ScenePartCount3D(m_mine, part); from += slice) {
            // Only the current slice's geometry is held at a time.
            geometry.Main.Clear();
            geometry.GatesCranes.Clear();
            BuildScene3DPart(m_mine, state, part, from, from + slice, geometry);
            const TSceneGroup* groups[kGroups] = {&geometry.Main, &geometry.GatesCranes};
            for (int g = 0; g < kGroups; ++g)
                for (const TSceneItem& it : groups[g]->Items) {
                    // Reservoirs keep only their first vertex and are compiled into a display list
                    // instead of going into the buffers.
                    if (it.Style == TSceneStyle::TankBox) {
                        const TSceneVertex& v = groups[g]->Vertices[it.First];
                        m_tanks[g].Add(it.Name, it.Style, {v});
                    } else {
                        AddToBatch(g, *groups[g], it, fills[g][int(it.Style)]);
                    }
                }
            step();
        }
    }
    for (int g = 0; g < kGroups; ++g) {
        for (int s = 0; s < kStyles; ++s)
            Upload(g, TSceneStyle(s), fills[g][s]);
        std::vector<std::uint32_t> tanks(m_tanks[g].Items.size());
        for (std::uint32_t i = 0; i < tanks.size(); ++i)
            tanks[i] = i;
        // Compiled even when the group has no reservoir, giving an empty list for DrawGroup to
        // call.
        CompileList(m_listBase + unsigned(g * kStyles + int(TSceneStyle::TankBox)), m_tanks[g], tanks,
                    TSceneStyle::TankBox);
    }
    // Assigning empty vectors releases the scratch memory as well.
    m_itemVertices = {};
    m_itemIndices = {};
    m_labels = SceneLabels3D(m_mine, state);
    // Clearing the laid-out texts and the tried flag makes DrawLabels lay the new labels out
    // again.
    m_labelTexts.clear();
    m_overlayTried = false;
    m_builtState = state;
    m_builtCount = count;
    m_built = !m_staleBuild;
    // The build count is part of the frame key and of the highlight's cache key.
    ++m_builds;
    // The last step stands for the labels.
    if (run.Progress)
        run.Progress->StepProgress(1);
    return events;
}

void TScene3DRenderer::DrawBatches(TSceneStyle style, const std::vector<TBatch>& batches)
{
    QOpenGLFunctions* f = QOpenGLContext::currentContext()->functions();
    for (const TBatch& b : batches) {
        f->glBindBuffer(GL_ARRAY_BUFFER, b.VertexBuffer);
        // With the buffer bound, the pointers are byte offsets: position at 0, colour after three
        // floats, one TBufferVertex per stride.
        glVertexPointer(3, GL_FLOAT, sizeof(TBufferVertex), nullptr);
        glColorPointer(3, GL_FLOAT, sizeof(TBufferVertex), reinterpret_cast<const void*>(3 * sizeof(float)));
        f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.IndexBuffer);
        glDrawElements(BatchPrimitive(style), GLsizei(b.IndexCount), GL_UNSIGNED_SHORT, nullptr);
        FrameStep();
    }
}

// Runs only while the first frame after a build or a slow frame is being drawn.
void TScene3DRenderer::FrameStep()
{
    TFrameFeedback& fb = m_feedback;
    if (!fb.Drawing)
        return;
    ++fb.Drawn;
    // GL draws behind the calls: only a finished batch is progress. Waiting
    // after each one stalls a software renderer's threads: it waits a few
    // times a second.
    if (fb.SinceFinish.isValid() && fb.SinceFinish.elapsed() < FrameFinishMs && fb.Drawn < fb.Batches)
        return;
    glFinish();
    fb.SinceFinish.start();
    if (!fb.Progress || fb.Batches == 0)
        return;
    const QOpenGLContext* context = QOpenGLContext::currentContext();
    // Example: From 5, Span 5, 3 of 6 batches drawn gives 5 + int(2.5) = 7.
    fb.Progress->SetProgress(fb.From + int(double(fb.Span) * double(fb.Drawn) / double(fb.Batches)));
    // The bar's repaint may have used a context of its own.
    if (QOpenGLContext::currentContext() != context)
        m_ctrl.makeCurrent();
}

void TScene3DRenderer::DrawGroup(int group)
{
    const double zoom = m_ctrl.View().Zoom();
    // One arrays scope covers every pass of the group.
    const TBufferArrays arrays;
    for (TSceneStyle s : kPassOrder) {
        PassState(s, zoom);
        // The tank pass calls the group's compiled list instead of buffers.
        if (s == TSceneStyle::TankBox)
            glCallList(m_listBase + unsigned(group * kStyles + int(s)));
        else
            DrawBatches(s, m_batches[group][int(s)]);
    }
}

// Selection mode walks every vertex in software, so only the objects whose
// window extent comes near the pick point are drawn, each under its name, in
// the order of a frame: which hit wins a tie of depth stays the same.
void TScene3DRenderer::DrawPickCandidates(int group, double x, double y)
{
    const TGLViewState& view = m_ctrl.View();
    const TMatrix4 m = view.ViewMatrix();
    const double w = view.ClientWidth(), h = view.ClientHeight();
    const double zoom = view.Zoom();
    // The pick box is 3 pixels wide; wide lines and large points reach further.
    const double reach = 1.5 + std::max(4.0, DeviceSymbolSize3D(zoom) / 2 + 1);
    struct TExtent {
        double MinX = 1e300, MaxX = -1e300, MinY = 1e300, MaxY = -1e300;
        void Add(const TMatrix4& m, double w, double h, double px, double py, double pz)
        {
            const TVector3 n = TransformPoint(m, {px, py, pz});
            // Projected to normalised device coordinates, then to window pixels with y up,
            // matching PickX and PickY. For example, n.X = 0 with w = 800 gives 400.
            const double wx = (n.X + 1) / 2 * w, wy = (n.Y + 1) / 2 * h;
            MinX = std::min(MinX, wx);
            MaxX = std::max(MaxX, wx);
            MinY = std::min(MinY, wy);
            MaxY = std::max(MaxY, wy);
        }
    };
    // NaN extents fail both tests and are dropped, as GL drops them.
    auto near = [&](const TExtent& e) {
        // With PickCulling off, every object is a candidate.
        return !PickCulling ||
               (e.MaxX >= x - reach && e.MinX <= x + reach && e.MaxY >= y - reach && e.MinY <= y + reach);
    };
    QOpenGLContext* context = QOpenGLContext::currentContext();
    QOpenGLFunctions* f = context->functions();
    // glMapBuffer and glUnmapBuffer are not part of QOpenGLFunctions and are looked up by name.
    // Without them this group draws nothing, so the pick finds nothing in it.
    const auto map = reinterpret_cast<TMapBuffer>(context->getProcAddress("glMapBuffer"));
    const auto unmap = reinterpret_cast<TUnmapBuffer>(context->getProcAddress("glUnmapBuffer"));
    if (!map || !unmap)
        return;
    const TBufferArrays arrays;
    std::vector<std::uint32_t> candidates;
    for (TSceneStyle s : kPassOrder) {
        if (s == TSceneStyle::TankBox) {
            const TSceneGroup& tanks = m_tanks[group];
            candidates.clear();
            for (std::uint32_t i = 0; i < tanks.Items.size(); ++i) {
                const TSceneVertex& v = tanks.Vertices[tanks.Items[i].First];
                TExtent e;
                for (int c = 0; c < 8; ++c)
                    e.Add(m, w, h, v.X + (c & 1 ? 10 : 0), v.Y + (c & 2 ? 5 : 0), v.Z + (c & 4 ? 6 : 0));
                if (near(e))
                    candidates.push_back(i);
            }
            if (candidates.empty())
                continue;
            PassState(s, zoom);
            for (std::uint32_t i : candidates) {
                const TSceneVertex& v = tanks.Vertices[tanks.Items[i].First];
                glLoadName(tanks.Items[i].Name);
                // Drawn one at a time in immediate mode, since each reservoir needs its own name
                // and the compiled list holds all of them.
                TankGeometry(v.X, v.Y, v.Z);
            }
            continue;
        }
        bool stateSet = false;
        for (const TBatch& b : m_batches[group][int(s)]) {
            // The buffers are read where GL keeps them, then drawn from.
            candidates.clear();
            f->glBindBuffer(GL_ARRAY_BUFFER, b.VertexBuffer);
            f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.IndexBuffer);
            // Each item's extent comes only from the vertices its own indices reach.
            const auto* vertices = static_cast<const TBufferVertex*>(map(GL_ARRAY_BUFFER, GL_READ_ONLY));
            const auto* indices =
                static_cast<const std::uint16_t*>(map(GL_ELEMENT_ARRAY_BUFFER, GL_READ_ONLY));
            if (vertices && indices)
                for (std::uint32_t i = 0; i < b.Items.size(); ++i) {
                    const TBatchItem& it = b.Items[i];
                    TExtent e;
                    for (std::uint32_t k = it.First; k < it.First + it.Count; ++k) {
                        const TBufferVertex& v = vertices[indices[k]];
                        e.Add(m, w, h, v.X, v.Y, v.Z);
                    }
                    if (near(e))
                        candidates.push_back(i);
                }
            // Both buffers are unmapped before any drawing, because GL does not draw from a mapped
            // buffer.
            if (vertices)
                unmap(GL_ARRAY_BUFFER);
            if (indices)
                unmap(GL_ELEMENT_ARRAY_BUFFER);
            if (candidates.empty())
                continue;
            // Pass state is set once per style, and only when some candidate needs it.
            if (!stateSet)
                PassState(s, zoom);
            stateSet = true;
            glVertexPointer(3, GL_FLOAT, sizeof(TBufferVertex), nullptr);
            glColorPointer(3, GL_FLOAT, sizeof(TBufferVertex),
                           reinterpret_cast<const void*>(3 * sizeof(float)));
            for (std::uint32_t i : candidates) {
                const TBatchItem& it = b.Items[i];
                glLoadName(it.Name);
                // Draws just the item's index range. The offset is First indices of 2 bytes, so
                // First 120 starts 240 bytes into the bound element buffer.
                glDrawElements(
                    BatchPrimitive(s), GLsizei(it.Count), GL_UNSIGNED_SHORT,
                    reinterpret_cast<const void*>(std::uintptr_t(it.First) * sizeof(std::uint16_t)));
            }
        }
    }
}

// Walks all items once per pass, and sets a pass's state only when some item has that style.
void TScene3DRenderer::DrawImmediate(const TSceneGroup& group)
{
    const double zoom = m_ctrl.View().Zoom();
    for (TSceneStyle s : kPassOrder) {
        bool any = false;
        for (const TSceneItem& it : group.Items) {
            if (it.Style != s)
                continue;
            if (!any)
                PassState(s, zoom);
            any = true;
            if (s == TSceneStyle::UzelSphere || s == TSceneStyle::UzelSphereOutline) {
                glBegin(GL_TRIANGLES);
                SphereFaces(group.Vertices[it.First]);
                glEnd();
                continue;
            }
            if (Placed(s)) {
                PlacedItem(group, it);
                continue;
            }
            glBegin(Primitive(s));
            for (std::uint32_t v = it.First; v < it.First + it.Count; ++v)
                Vertex(group.Vertices[v]);
            glEnd();
        }
    }
}

void TScene3DRenderer::DrawGrid()
{
    // Grid3D takes whether RotX is non-negative as its third argument.
    const TGrid3D g = Grid3D(m_mine, GridStep, m_ctrl.View().RotX() >= 0);
    // Resets pass state the way a plain line pass would, at zoom 1.
    PassState(TSceneStyle::WorkingLines, 1);
    // Grid coordinates (x, y) lie in the XZ plane at the height g.Level.
    auto at = [&](double x, double y) { glVertex3d(x, g.Level, y); };
    auto colour = [](const TGLColor& c) { glColor4f(c.R, c.G, c.B, c.A); };
    // Blending lets the colours' alpha show; it is turned off again at the end.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_LINES);
    colour(g.LineColor);
    for (double x : g.XLines) {
        at(x, g.MinY);
        at(x, g.MaxY);
    }
    for (double y : g.YLines) {
        at(g.MinX, y);
        at(g.MaxX, y);
    }
    // The two axis lines through the origin are drawn over the grid lines.
    colour(g.AxisColor);
    at(g.OriginX, g.MinY);
    at(g.OriginX, g.MaxY);
    at(g.MinX, g.OriginY);
    at(g.MaxX, g.OriginY);
    glEnd();
    // The plane is one translucent quad under the whole grid.
    colour(g.PlaneColor);
    glBegin(GL_QUADS);
    at(g.MinX, g.MinY);
    at(g.MaxX, g.MinY);
    at(g.MaxX, g.MaxY);
    at(g.MinX, g.MaxY);
    glEnd();
    glDisable(GL_BLEND);
}

void TScene3DRenderer::DrawScene(int flags)
{
    // Cleared first, so a frame that returns early or is a pick is never taken as the held
    // picture.
    m_lastFrameValid = false;
    // A paint let through by a running build draws nothing.
    if (m_building)
        return;
    // Nor a frame before a big build starts: the window shows first.
    if (HoldBuild && NeedsRebuild())
        return;
    EnsureContextLists();
    // There is no update request here, since this already is a paint. If events ran during the
    // build, a paint in between changed the GL state and the buffer, so depth test, view and clear
    // are done again.
    if (NeedsRebuild() && Rebuild(false)) {
        // A paint let through meanwhile left its own state: the frame's again.
        glEnable(GL_DEPTH_TEST);
        m_ctrl.SetupView();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    const bool picking = m_ctrl.Picking();
    QElapsedTimer frameTime;
    frameTime.start();
    // A slow last frame earns feedback for this one: buffered drawing, no pick, no pending
    // feedback, and a visible control.
    if (!picking && Buffers && !m_feedback.Pending && m_lastFrameMs >= LongFrameMs && m_ctrl.isVisible())
        StartFrameFeedback();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Later passes win at equal depth: nodes over workings, devices over
    // their pipe, the selection over the lists.
    glDepthFunc(GL_LEQUAL);
    if (flags & 1) {
        glEnable(GL_LINE_SMOOTH);
        glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    }
    // Group 1 is drawn only when GateCraneShown3D allows it at this zoom.
    const bool gates = GateCraneShown3D(m_ctrl.View().Zoom(), State.Volumetric);
    // The first frame of a new scene moves the build's progress on.
    if (m_feedback.Pending && !picking && Buffers) {
        m_feedback.Drawing = true;
        m_feedback.Drawn = m_feedback.Batches = 0;
        m_feedback.SinceFinish.start();
        for (int g = 0; g < (gates ? 2 : 1); ++g)
            for (const std::vector<TBatch>& batches : m_batches[g])
                m_feedback.Batches += batches.size();
    }
    if (!Buffers && !picking) {
        // Without buffers, the whole scene is built again on each frame.
        TSceneGeometry whole;
        BuildScene3D(m_mine, State, false, whole);
        DrawImmediate(whole.Main);
        if (gates)
            DrawImmediate(whole.GatesCranes);
    }
    for (int g = 0; g < (gates ? 2 : 1) && (Buffers || picking); ++g) {
        if (picking)
            DrawPickCandidates(g, m_ctrl.PickX(), m_ctrl.PickY());
        else
            DrawGroup(g);
    }
    if (!picking) {
        // The selection and the picked objects over the lists.
        const std::uint64_t selection = m_mine.Selection().Changes();
        // The highlight is rebuilt only when the build, the selection or any part of State
        // changes, picked objects included, unlike NeedsRebuild.
        if (!m_highlightValid || m_highlightBuild != m_builds || m_highlightSelection != selection ||
            !(m_highlightState == State)) {
            BuildScene3D(m_mine, State, true, m_highlight);
            m_highlightValid = true;
            m_highlightBuild = m_builds;
            m_highlightSelection = selection;
            m_highlightState = State;
        }
        if (!m_highlight.Main.Items.empty() || (gates && !m_highlight.GatesCranes.Items.empty())) {
            DrawImmediate(m_highlight.Main);
            if (gates)
                DrawImmediate(m_highlight.GatesCranes);
        }
        if (flags & 2)
            DrawGrid();
    }
    // Count matches no case, so this restores only PassState's defaults.
    PassState(TSceneStyle::Count, 1);
    glDepthFunc(GL_LESS);
    glFlush();
    if (flags & 1)
        glDisable(GL_LINE_SMOOTH);
    if (m_feedback.Pending && !picking) {
        // glFinish makes the bar end only when the picture is complete.
        glFinish();
        EndFrameFeedback();
    }
    // Only non-pick frames give the held key and the frame time that decides the next frame's
    // feedback.
    if (!picking) {
        m_lastFrame = FrameKey();
        m_lastFrameValid = true;
        m_lastFrameMs = frameTime.elapsed();
    }
}

// Setting Pending also makes DrawScene count this frame's batches, so they drive the bar from 0 to
// 100.
void TScene3DRenderer::StartFrameFeedback()
{
    const TScene3DBuildRun run = BuildRun ? BuildRun() : TScene3DBuildRun();
    TFrameFeedback& f = m_feedback;
    f.Pending = true;
    f.Wait = std::make_unique<TWaitCursor>();
    // A long step of a document keeps the bar: only the cursor then.
    if (!run.Progress || (run.AnyBusy && run.AnyBusy()))
        return;
    f.Progress = run.Progress;
    f.From = 0;
    f.Span = 100;
    f.Progress->StartProgress(QString(), 0, 1, f.Span);
}

void TScene3DRenderer::DrawLabels(QPainter& target)
{
    // Skipped while building, when labels are hidden, and when there are none.
    if (m_building || !LabelsShown3D(State) || m_labels.empty())
        return;
    const TGLViewState& view = m_ctrl.View();
    const int w = view.ClientWidth(), h = view.ClientHeight();
    const TMatrix4 m = view.ViewMatrix();
    TFont font;
    font.Name = QStringLiteral("Arial");
    font.SetSize(LabelFontSize3D(view.Zoom()));
    const QFont qfont = CanvasQFont(font, target.device());
    // The GL paint engine lays out and uploads every text on its own, several
    // times slower than the raster engine for the thousands of numbers of a
    // large mine: they are drawn into an image laid over the frame at once.
    const qreal ratio = target.device()->devicePixelRatioF();
    // Sized in device pixels: 800 logical pixels at ratio 1.5 give 1200. The image is reallocated
    // only when that size changes.
    const QSize pixels(qMax(1, int(std::ceil(w * ratio))), qMax(1, int(std::ceil(h * ratio))));
    if (m_labelImage.size() != pixels)
        m_labelImage = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_labelImage.setDevicePixelRatio(ratio);
    // Masks of the characters are taken once per font size and set of labels.
    if (FastLabels && ratio == 1 && (!m_overlayTried || m_overlay.Font() != qfont)) {
        m_overlay.Prepare(m_labels, qfont);
        m_overlayTried = true;
    }
    const bool masks = FastLabels && ratio == 1 && m_overlay.Ready();
    m_labelsFromMasks = masks;
    m_placed.clear();
    const int margin = 60;
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        const TSceneLabel& l = m_labels[i];
        const TVector3 n = TransformPoint(m, l.Point);
        // Points well outside the normalised view are dropped before any rounding.
        if (!(n.X > -1.2 && n.X < 1.2 && n.Y > -1.2 && n.Y < 1.2))
            continue; // outside the view: no text laid out
        const int x = RoundInt((n.X + 1) / 2 * w);
        // Painter y runs down, so it is flipped. n = (0, 0) in 800 by 600 gives (400, 300).
        const int y = h - RoundInt((n.Y + 1) / 2 * h);
        // Texts anchored up to 60 pixels left of or above the view can still reach into it; those
        // anchored past the right or bottom edge cannot.
        if (x < -margin || x > w || y < -margin || y > h)
            continue;
        m_placed.push_back({std::uint32_t(i), x, y, LabelHighlighted3D(l, State)});
    }
    const QRgb white = qRgb(255, 255, 255), yellow = qRgb(255, 255, 0);
    QRect inked;
    if (masks) {
        inked = m_overlay.Draw(m_labelImage, m_placed, white, yellow);
    } else {
        // Laid out once per font size and set of labels: a frame only places
        // the texts.
        if (m_labelTexts.size() != m_labels.size() || m_labelFont != qfont) {
            m_labelTexts.assign(m_labels.size(), QStaticText());
            for (std::size_t i = 0; i < m_labels.size(); ++i) {
                m_labelTexts[i].setText(m_labels[i].Text);
                m_labelTexts[i].setTextFormat(Qt::PlainText);
                m_labelTexts[i].setPerformanceHint(QStaticText::AggressiveCaching);
            }
            m_labelFont = qfont;
        }
        // Cleared every frame; the pen changes only when the colour switches.
        m_labelImage.fill(Qt::transparent);
        QPainter painter(&m_labelImage);
        painter.setFont(qfont);
        painter.setBackgroundMode(Qt::TransparentMode);
        const QPen whitePen{QColor(white)}, yellowPen{QColor(yellow)};
        const QPen* pen = nullptr;
        for (const TPlacedLabel& l : m_placed) {
            const QPen* want = l.Highlighted ? &yellowPen : &whitePen;
            if (want != pen) {
                painter.setPen(*want);
                pen = want;
            }
            painter.drawStaticText(QPoint(l.X, l.Y), m_labelTexts[l.Label]);
        }
        painter.end();
    }
    if (!masks) {
        target.drawImage(QPoint(0, 0), m_labelImage);
        return;
    }
    // Only the inked part goes over the frame: the engine uploads and
    // blends no more than that.
    if (!inked.isEmpty())
        target.drawImage(inked.topLeft(),
                         QImage(m_labelImage.constScanLine(inked.top()) + inked.left() * 4, inked.width(),
                                inked.height(), m_labelImage.bytesPerLine(), m_labelImage.format()));
}

bool TScene3DRenderer::Build()
{
    // False when there is no context to build in. Otherwise it builds outside a paint and asks for
    // a frame.
    if (!m_ctrl.ContextValid() || !m_ctrl.context())
        return false;
    m_ctrl.makeCurrent();
    EnsureContextLists();
    if (NeedsRebuild())
        Rebuild(true);
    m_ctrl.doneCurrent();
    return true;
}

std::uint32_t TScene3DRenderer::PickName(int x, int y)
{
    const std::size_t objects =
        std::size_t(m_mine.Branches().Count()) * 2 + std::size_t(m_mine.Uzels().Count());
    // At least 2,000,000 entries, or 4 per object: 300000 branches and 100000 nodes give 700000
    // objects and 2,800,000 entries.
    m_pickBuffer.resize(std::max<std::size_t>(2000000, objects * 4));
    // Lists are compiled in render mode: Mesa's software path fails on lists
    // compiled during a selection pass.
    if (m_ctrl.ContextValid()) {
        m_ctrl.makeCurrent();
        EnsureContextLists();
        if (NeedsRebuild())
            Rebuild(true);
    }
    const int hits =
        m_ctrl.Pick(m_pickBuffer.data(), int(std::min<std::size_t>(m_pickBuffer.size(), 1u << 30)), x, y);
    // A hit count of 0, whether from no hits or from an overflow, leaves the choice to
    // NearestPickName3D.
    return NearestPickName3D(m_pickBuffer.data(), m_pickBuffer.size(), hits);
}
