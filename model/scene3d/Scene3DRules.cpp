/*
 * Turns a mine into vertex lists for GL, along with the rules the 3D view shares: colours, box
 * corners, pick names, zoom thresholds, labels and the grid. TBuilder walks the workings, nodes
 * and pipes over index ranges. It appends vertices and items (name, style, first vertex, count) to
 * Out.Main or Out.GatesCranes. The normal pass builds everything visible, and a highlight pass
 * builds only selected or picked objects in highlight colours to draw over the normal lists. Nodes
 * are named after all the workings, so one pick name space covers both.
 */
#include "model/scene3d/Scene3DRules.h"

#include "model/base/Numbers.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <algorithm>
#include <cmath>

namespace {

// Half the width of a working's box, in model units. The outline passes Offset 0.1, so its half
// width is 1.6.
constexpr double kHalfWidth = 1.5;
// A grid of absurd extent (a stray coordinate) stays drawable.
constexpr double kMaxGridLines = 2000;

TGLColor Grey(float V, float A = 1)
{
    return {V, V, V, A};
}

TGLColor FromColor(TColor Color)
{
    double r, g, b;
    ColorToGL(Color, r, g, b);
    return {float(r), float(g), float(b), 1};
}

// A working is hidden only when layers exist, its index is in range and that layer is not visible.
// An out-of-range index leaves it shown.
bool LayerHides(const TMine& Mine, int Index)
{
    return Mine.Layers().Count() > 0 && Index >= 0 && Index < Mine.Layers().Count() &&
           !Mine.Layers()[Index]->Visible();
}

// Uses the same rule as LayerHides, applied to PLF positions.
bool PLFHides(const TMine& Mine, int Index)
{
    return Mine.PLFPositions().Count() > 0 && Index >= 0 && Index < Mine.PLFPositions().Count() &&
           !Mine.PLFPositions()[Index]->Visible();
}

TSceneVertex V(const TVector3& P, const TGLColor& C)
{
    return {P.X, P.Y, P.Z, C};
}

// Unit vector across the working in plan (model X, Y).
void Across(const TBranch& Branch, double& AX, double& AY)
{
    const TUzel* b = Branch.BeginNode();
    const TUzel* e = Branch.EndNode();
    const double dx = e->GetX() - b->GetX();
    const double dy = e->GetY() - b->GetY();
    const double len = std::hypot(dx, dy);
    if (!(len > 0) || !std::isfinite(len)) {
        AX = 1;
        AY = 0;
        return;
    }
    // This is (-dy, dx) / len. A working along +X (dx 10, dy 0) gives (0, 1), and a zero-length or
    // non-finite one falls back to (1, 0).
    AX = -dy / len;
    AY = dx / len;
}

bool Finite(const TVector3& P)
{
    return std::isfinite(P.X) && std::isfinite(P.Y) && std::isfinite(P.Z);
}

// Both end nodes, at finite places: nothing else reaches GL.
bool BothEnds(const TBranch& Branch)
{
    return Branch.BeginNode() && Branch.EndNode() && Finite(ScenePoint(*Branch.BeginNode())) &&
           Finite(ScenePoint(*Branch.EndNode()));
}

// Out is appended to and never cleared here. BuildScene3D clears it, and BuildScene3DPart adds to
// what is already there.
struct TBuilder {
    const TMine& Mine;
    const TScene3DState& State;
    bool Highlight;
    TSceneGeometry& Out;

    // The lists carry no selection: it is drawn over them at each frame.
    bool BranchHighlighted(int Index, const TBranch& W) const
    {
        // PickedBranch holds index + 1, so 0 matches no working.
        return Highlight && (W.Selected() || State.PickedBranch == Index + 1);
    }

    void Branch(int Index, const TBranch& W)
    {
        // The highlight pass draws only lit workings, in yellow, and the normal pass draws every
        // working in its own colour.
        const bool lit = BranchHighlighted(Index, W);
        if (Highlight && !lit)
            return;
        const std::uint32_t name = BranchName3D(Index);
        const TGLColor c = lit ? HighlightColor3D() : BranchColor3D(Mine, W, State);
        if (!State.Volumetric) {
            Out.Main.Add(name, TSceneStyle::WorkingLines,
                         {V(ScenePoint(*W.BeginNode()), c), V(ScenePoint(*W.EndNode()), c)});
            return;
        }
        // When pipes are shown, only the outline is drawn, in one colour. Otherwise the solid box
        // goes under an outline whose top is dark and bottom light, and a shaft has no dark half.
        const bool pipeShown = State.PipeKind != -1;
        const bool shaft = IsShaft3D(W);
        const TGLColor dark = shaft ? c : DarkColor3D(c);
        if (!pipeShown)
            Box(name, TSceneStyle::WorkingQuads, W, 0, c, dark, true);
        if (pipeShown)
            Box(name, TSceneStyle::WorkingOutline, W, 0.1, c, c, false);
        else
            Box(name, TSceneStyle::WorkingOutline, W, 0.1, dark, c, false);
    }

    // Top and upper edges in Upper, bottom and lower edges in Lower.
    void Box(std::uint32_t Name, TSceneStyle Style, const TBranch& W, double Offset, const TGLColor& Upper,
             const TGLColor& Lower, bool Caps)
    {
        // Corners 0-3 belong to the begin node and 4-7 to the end node. col gives Upper to indices
        // 2, 3, 6 and 7.
        const std::vector<TVector3> k = BranchBoxCorners3D(W, Offset);
        // Corner order per end: left-low, right-low, right-high, left-high.
        auto col = [&](int i) { return (i % 4) >= 2 ? Upper : Lower; };
        auto& g = Out.Main;
        const auto first = std::uint32_t(g.Vertices.size());
        for (int f = 0; f < 4; ++f) {
            const int a = f, b = (f + 1) % 4;
            // Each side is a quad: f 0 gives corners 0, 1, 5, 4. The four sides make 16 vertices.
            for (int i : {a, b, b + 4, a + 4})
                g.Vertices.push_back(V(k[i], col(i)));
        }
        if (Caps) {
            // An end is capped only at a node with fewer than 3 workings, so one item holds 16, 20
            // or 24 vertices.
            if (W.BeginNode()->BranchCount() < 3)
                for (int i : {0, 1, 2, 3})
                    g.Vertices.push_back(V(k[i], col(i)));
            if (W.EndNode()->BranchCount() < 3)
                for (int i : {4, 5, 6, 7})
                    g.Vertices.push_back(V(k[i], col(i)));
        }
        // The whole box is one item under the working's name.
        g.Items.push_back({Name, Style, first, std::uint32_t(g.Vertices.size()) - first});
    }

    void Node(int Index, const TUzel& N)
    {
        const bool picked = Highlight && State.PickedNode == Index + 1;
        const bool selected = Highlight && N.Selected();
        const bool lit = picked || selected;
        if (Highlight && !lit)
            return;
        const std::uint32_t name = UzelName3D(Mine, Index);
        const TVector3 p = ScenePoint(N);
        if (!Finite(p))
            return;
        const TGLColor c = UzelColor3D(selected, picked, 0);
        if (!State.Volumetric) {
            Out.Main.Add(name, TSceneStyle::UzelPoints, {V(p, c)});
            return;
        }
        // The volumetric sphere gets an outline in the offset colour, but only in the normal pass.
        Out.Main.Add(name, TSceneStyle::UzelSphere, {V(p, c)});
        if (!Highlight)
            Out.Main.Add(name, TSceneStyle::UzelSphereOutline, {V(p, UzelColor3D(false, false, 0.1))});
    }

    void Pipe(int Index, const TBranch& W, const TPipe& P)
    {
        const bool lit = BranchHighlighted(Index, W);
        if (Highlight && !lit)
            return;
        const std::uint32_t name = BranchName3D(Index);
        TGLColor c;
        // Gas pipes are green. Only the first water pipe of a selected, lit working takes the
        // highlight, and other water pipes keep their own colour.
        if (!P.IsWater())
            c = {0, 1, 0, 1};
        else if (P.IndexInBranch() == 0 && lit && W.Selected())
            c = HighlightColor3D();
        else
            c = FromColor(P.Color());
        const TVector3 b = P.BeginPoint(), e = P.EndPoint();
        if (!Finite(b) || !Finite(e))
            return;
        Out.Main.Add(name, P.Projected() ? TSceneStyle::PipeStippled : TSceneStyle::PipeLines,
                     {V(ScenePoint(b.X, b.Y, b.Z), c), V(ScenePoint(e.X, e.Y, e.Z), c)});
        if (!State.ShowDevices)
            return;
        // Devices are named with their working, so picking one picks the working.
        for (int i = 0; i < P.Devices().Count(); ++i)
            Device(name, W, *P.Devices()[i], lit);
    }

    void Device(std::uint32_t Name, const TBranch& W, const TDevice& D, bool Lit)
    {
        const TVector3 m = D.GetPoint();
        const TVector3 p = ScenePoint(m.X, m.Y, m.Z);
        if (!Finite(p))
            return;
        const TGLColor white{1, 1, 1, 1};
        switch (D.GetKind()) {
        // Cranes and gates go in GatesCranes, apart from the other device symbols.
        case dkCrane:
            Out.GatesCranes.Add(Name, TSceneStyle::DevicePoints, {V(p, white)});
            break;
        case dkVacuumPump:
            Out.Main.Add(Name, TSceneStyle::DevicePoints, {V(p, white)});
            break;
        case dkGate: {
            Out.GatesCranes.Add(Name, TSceneStyle::DevicePoints, {V(p, white)});
            double ax, ay;
            Across(W, ax, ay);
            // The gate spans 1 unit each side of the working across it in plan, and 0.5 up and
            // down in scene Y. Its four edges make 8 line vertices.
            const TVector3 l = ScenePoint(m.X + ax, m.Y + ay, m.Z);
            const TVector3 r = ScenePoint(m.X - ax, m.Y - ay, m.Z);
            auto up = [](TVector3 q, double dz) { return TVector3{q.X, q.Y + dz, q.Z}; };
            const TVector3 c[4] = {up(l, 0.5), up(r, 0.5), up(r, -0.5), up(l, -0.5)};
            Out.GatesCranes.Add(Name, TSceneStyle::GateLines,
                                {V(c[0], white), V(c[1], white), V(c[1], white), V(c[2], white),
                                 V(c[2], white), V(c[3], white), V(c[3], white), V(c[0], white)});
            break;
        }
        case dkJetBreakTank: {
            const TGLColor c = Lit ? HighlightColor3D() : TGLColor{0.5f, 0.7f, 0.7f, 1};
            // The tank's single vertex sits 3 below the device point in scene Y.
            Out.Main.Add(Name, TSceneStyle::TankBox, {V({p.X, p.Y - 3, p.Z}, c)});
            break;
        }
        case dkSlit: {
            const TGLColor g{0, 1, 0, 1};
            // Four lines go from the point up 50 in scene Y, splayed ±2 in X and in Z.
            Out.Main.Add(Name, TSceneStyle::WellLines,
                         {V(p, g), V({p.X + 2, p.Y + 50, p.Z}, g), V(p, g), V({p.X - 2, p.Y + 50, p.Z}, g),
                          V(p, g), V({p.X, p.Y + 50, p.Z + 2}, g), V(p, g), V({p.X, p.Y + 50, p.Z - 2}, g)});
            break;
        }
        case dkPump:
        case dkReducer:
        case dkConnection:
        case dkNumberDev:
        case dkFireMachine:
            break;
        }
    }

    // Workings and nodes are left out only when a pipe kind is shown and only pipes are wanted.
    bool Structure() const { return State.PipeKind == -1 || !State.OnlyPipes; }

    void Run(TScenePart Part, int From, int To)
    {
        const auto& branches = Mine.Branches();
        // Growing the arrays of a large mine step by step costs more than
        // building them: room for every working's box or line, node and pipe.
        if (!Highlight && To > From) {
            const std::size_t n = std::size_t(To - From);
            // Up to 24 quad vertices (16 sides, 8 caps) plus 16 outline vertices give 40 per
            // volumetric working. Lines and points take about 2.
            const std::size_t perObject = Part == TScenePart::Workings && State.Volumetric ? 40 : 2;
            Out.Main.Vertices.reserve(Out.Main.Vertices.size() + n * perObject);
            Out.Main.Items.reserve(Out.Main.Items.size() + n * 2);
        }
        switch (Part) {
        case TScenePart::Workings:
            if (Structure())
                for (int i = From; i < To; ++i) {
                    const TBranch& w = *branches[i];
                    // The highlight pass runs every frame: the cheap test first.
                    if (Highlight && !BranchHighlighted(i, w))
                        continue;
                    if (BothEnds(w) && !BranchHidden3D(Mine, w))
                        Branch(i, w);
                }
            break;
        case TScenePart::Nodes:
            if (Structure() && State.ShowUzels)
                for (int j = From; j < To; ++j)
                    Node(j, *Mine.Uzels()[j]);
            break;
        case TScenePart::Pipes:
            if (State.PipeKind != -1)
                for (int i = From; i < To; ++i) {
                    const TBranch& w = *branches[i];
                    if ((Highlight && !BranchHighlighted(i, w)) || !BothEnds(w) || BranchHidden3D(Mine, w))
                        continue;
                    // For kinds 0-2, the pipe found is water and only it is drawn. For kind 3 it
                    // is a gas pipe.
                    const TPipe* p = ShownPipe3D(w, State.PipeKind);
                    if (!p)
                        continue;
                    if (p->IsWater()) {
                        Pipe(i, w, *p);
                        continue;
                    }
                    // Degassing: every gas pipe of the working, not only the first.
                    for (const TPipe* g : w.Pipes())
                        if (!g->IsWater())
                            Pipe(i, w, *g);
                }
            break;
        }
    }
};

} // namespace

TVector3 ScenePoint(const TUzel& Node)
{
    return ScenePoint(Node.GetX(), Node.GetY(), Node.GetZ());
}

TBox3 SceneBox(const TMine& Mine)
{
    // The mine's Z extent goes into the second slot and Y into the third, unlike the mine's own
    // order.
    return Box3(Mine.MinX(), Mine.MinZ(), Mine.MinY(), Mine.MaxX(), Mine.MaxZ(), Mine.MaxY());
}

std::uint32_t UzelName3D(const TMine& Mine, int Index)
{
    // For example, with 100 workings the node at index 0 is named 101.
    return std::uint32_t(Mine.Branches().Count()) + std::uint32_t(Index) + 1;
}

bool BranchHidden3D(const TMine& Mine, const TBranch& Branch)
{
    return LayerHides(Mine, Branch.LayerIndex()) || PLFHides(Mine, Branch.PLFIndex());
}

TGLColor BranchColor3D(const TMine& Mine, const TBranch& Branch, const TScene3DState& State)
{
    // Any shown pipe kind greys the workings. ColorMode 1 takes the layer colour and 2 the PLF
    // colour, and an invalid index gives white.
    if (State.PipeKind != -1)
        return Grey(0.7f);
    if (State.ColorMode == 1) {
        const int i = Branch.LayerIndex();
        return i >= 0 && i < Mine.Layers().Count() ? FromColor(Mine.Layers()[i]->Color()) : Grey(1);
    }
    if (State.ColorMode == 2) {
        const int i = Branch.PLFIndex();
        return i >= 0 && i < Mine.PLFPositions().Count() ? FromColor(Mine.PLFPositions()[i]->Color())
                                                         : Grey(1);
    }
    return Grey(0.9f);
}

TGLColor DarkColor3D(const TGLColor& C)
{
    // Each channel loses 0.5 and is clamped: 0.9 becomes 0.4, 0.3 becomes 0. Alpha stays as it is.
    auto d = [](float v) { return std::clamp(v - 0.5f, 0.0f, 1.0f); };
    return {d(C.R), d(C.G), d(C.B), C.A};
}

TGLColor HighlightColor3D()
{
    return {1, 1, 0, 1};
}

TGLColor UzelColor3D(bool Selected, bool Picked, double Offset)
{
    // Only Offset 0 (the node itself) gets the picked or selected colour, and picked wins. The
    // outline is always pale blue.
    if (Offset == 0 && Picked)
        return HighlightColor3D();
    if (Offset == 0 && Selected)
        return {1, 1, 1, 1};
    return {0.8f, 0.8f, 1, 1};
}

bool IsShaft3D(const TBranch& Branch)
{
    return Branch.Angle() > 60;
}

std::vector<TVector3> BranchBoxCorners3D(const TBranch& Branch, double Offset)
{
    const TUzel* ends[2] = {Branch.BeginNode(), Branch.EndNode()};
    const double h = kHalfWidth + Offset;
    std::vector<TVector3> out;
    out.reserve(8);
    // A shaft's box is a square 2h wide in plan around each node, at the node's height.
    if (IsShaft3D(Branch)) {
        for (const TUzel* n : ends)
            for (auto [dx, dy] : {std::pair{-h, -h}, {h, -h}, {h, h}, {-h, h}})
                out.push_back(ScenePoint(n->GetX() + dx, n->GetY() + dy, n->GetZ()));
        return out;
    }
    double ax, ay;
    Across(Branch, ax, ay);
    // Other workings run h to each side across the working in plan and h above and below the
    // nodes. The order is left-low, right-low, right-high, left-high, as Box expects.
    for (const TUzel* n : ends)
        for (auto [side, dz] : {std::pair{1.0, -h}, {-1.0, -h}, {-1.0, h}, {1.0, h}})
            out.push_back(ScenePoint(n->GetX() + side * ax * h, n->GetY() + side * ay * h, n->GetZ() + dz));
    return out;
}

const TPipe* ShownPipe3D(const TBranch& Branch, int PipeKind)
{
    const TPipeList& pipes = Branch.Pipes();
    if (PipeKind < 0 || PipeKind > 3)
        return nullptr;
    // Kinds 0-2 need a pipe in that slot whose Kind matches and which exists. Kind 3 takes the
    // first gas pipe.
    if (PipeKind < 3) {
        const TPipe* p = PipeKind < pipes.Count() ? pipes[PipeKind] : nullptr;
        return p && p->Kind() == PipeKind && PipeExists(p) ? p : nullptr;
    }
    for (const TPipe* p : pipes)
        if (!p->IsWater())
            return p;
    return nullptr;
}

// Reads the GL selection buffer, where each record is name count, min depth, max depth, then the
// names. It takes the last name of the record with the smallest min depth. For example, {1, 500,
// 600, 7, 2, 300, 400, 3, 12} with 2 hits gives 12. It returns 0 when there is no hit.
std::uint32_t NearestPickName3D(const std::uint32_t* Buffer, std::size_t Size, int Hits)
{
    std::uint32_t best = 0, bestDepth = 0;
    bool found = false;
    std::size_t p = 0;
    for (int i = 0; i < Hits && p + 3 <= Size; ++i) {
        const std::uint32_t count = Buffer[p];
        const std::uint32_t depth = Buffer[p + 1];
        // Stops at a record whose names would run past Size.
        if (count > Size - p - 3)
            break;
        if (count >= 1 && (!found || depth < bestDepth)) {
            best = Buffer[p + 3 + count - 1];
            bestDepth = depth;
            found = true;
        }
        p += 3 + count;
    }
    return best;
}

bool GateCraneShown3D(double Zoom, bool Volumetric)
{
    // For example, zoom 1.2 shows gates and cranes in line mode but not in volumetric mode.
    return Zoom > 1.45 || (Zoom > 1 && !Volumetric);
}

double DeviceSymbolSize3D(double Zoom)
{
    // Non-finite zoom gives 4, because clamp would pass NaN through.
    return std::isfinite(Zoom) ? std::clamp(Zoom, 4.0, 10.0) : 4.0;
}

int LabelFontSize3D(double Zoom)
{
    // Zoom 0.5 gives 4, and zoom 2 or more gives 10.
    return std::clamp(RoundInt(Zoom * 8), 1, 10);
}

bool LabelsShown3D(const TScene3DState& S)
{
    // Labels show in line mode or with pipes, and only if node or working numbers are asked for.
    return (!S.Volumetric || S.PipeKind != -1) && (S.ShowUzelNums || S.ShowBranchNums);
}

TGrid3D Grid3D(const TMine& Mine, int Step, bool FromAbove)
{
    TGrid3D g;
    // A step of 0 or less falls back to 200.
    g.Step = Step > 0 ? Step : 200;
    g.OriginX = Mine.CentralX();
    g.OriginY = Mine.CentralY();
    g.Level = Mine.CentralZ();
    // Non-finite mine bounds are ignored, so the grid always reaches at least the origin.
    auto lo = [](double v, double c) { return std::isfinite(v) ? std::min(v, c) : c; };
    auto hi = [](double v, double c) { return std::isfinite(v) ? std::max(v, c) : c; };
    auto lines = [&](double origin, double mn, double mx, double& first, double& last,
                     std::vector<double>& out) {
        auto count = [&](double dist) {
            // The line count on one side is capped at kMaxGridLines. For example, step 200, origin
            // 1000 and min 600 give q 2, so the first line is at 600.
            const double q = std::min(dist / g.Step, kMaxGridLines);
            const double n = std::nearbyint(q);
            return q == n ? n : n + 1;
        };
        const double n = count(origin - mn), m = count(mx - origin);
        first = origin - g.Step * n;
        last = origin + g.Step * m;
        for (double k = -n; k <= m; ++k)
            if (k != 0)
                out.push_back(origin + g.Step * k);
    };
    lines(g.OriginX, lo(Mine.MinX(), g.OriginX), hi(Mine.MaxX(), g.OriginX), g.MinX, g.MaxX, g.XLines);
    lines(g.OriginY, lo(Mine.MinY(), g.OriginY), hi(Mine.MaxY(), g.OriginY), g.MinY, g.MaxY, g.YLines);
    g.LineColor = FromAbove ? TGLColor{0.2f, 0.4f, 0.2f, 1} : Grey(0.4f);
    g.AxisColor = FromAbove ? TGLColor{0, 0.7f, 0, 1} : Grey(0.7f, 0.5f);
    g.PlaneColor = FromAbove ? Grey(0.4f, 0.5f) : Grey(0.2f, 0.5f);
    return g;
}

void TSceneGroup::Add(std::uint32_t Name, TSceneStyle Style, std::initializer_list<TSceneVertex> V)
{
    const auto first = std::uint32_t(Vertices.size());
    Vertices.insert(Vertices.end(), V.begin(), V.end());
    // One item is added per call, covering exactly the vertices just added.
    Items.push_back({Name, Style, first, std::uint32_t(V.size())});
}

void TSceneGroup::Clear()
{
    Vertices.clear();
    Items.clear();
}

int TSceneGroup::CountOf(TSceneStyle Style) const
{
    return int(
        std::count_if(Items.begin(), Items.end(), [&](const TSceneItem& I) { return I.Style == Style; }));
}

void BuildScene3D(const TMine& Mine, const TScene3DState& State, bool Highlight, TSceneGeometry& Out)
{
    // Both groups are cleared, then each part is built over its full range. A highlight pass holds
    // only lit objects.
    Out.Main.Clear();
    Out.GatesCranes.Clear();
    TBuilder b{Mine, State, Highlight, Out};
    for (TScenePart part : {TScenePart::Workings, TScenePart::Nodes, TScenePart::Pipes})
        b.Run(part, 0, ScenePartCount3D(Mine, part));
}

int ScenePartCount3D(const TMine& Mine, TScenePart Part)
{
    // Workings and pipes are both indexed by working.
    return Part == TScenePart::Nodes ? Mine.Uzels().Count() : Mine.Branches().Count();
}

void BuildScene3DPart(const TMine& Mine, const TScene3DState& State, TScenePart Part, int From, int To,
                      TSceneGeometry& Out)
{
    // The range is clamped to the part's count, never highlighted and appended without clearing,
    // so a large mine can be built in slices.
    TBuilder{Mine, State, false, Out}.Run(Part, std::max(From, 0),
                                          std::min(To, ScenePartCount3D(Mine, Part)));
}

std::vector<TSceneLabel> SceneLabels3D(const TMine& Mine, const TScene3DState& State)
{
    std::vector<TSceneLabel> out;
    if (!LabelsShown3D(State))
        return out;
    if (State.ShowUzelNums)
        for (int j = 0; j < Mine.Uzels().Count(); ++j) {
            const TUzel& n = *Mine.Uzels()[j];
            if (!Finite(ScenePoint(n)))
                continue;
            // Node labels come first and working labels follow at the working's midpoint. Position
            // is index + 1, like PickedNode and PickedBranch.
            out.push_back({ScenePoint(n), QString::number(n.Number()),
                           n.Selected() || State.PickedNode == j + 1, &n, j + 1, true});
        }
    if (State.ShowBranchNums)
        for (int i = 0; i < Mine.Branches().Count(); ++i) {
            const TBranch& w = *Mine.Branches()[i];
            if (!BothEnds(w))
                continue;
            const TVector3 a = ScenePoint(*w.BeginNode()), b = ScenePoint(*w.EndNode());
            out.push_back({{(a.X + b.X) / 2, (a.Y + b.Y) / 2, (a.Z + b.Z) / 2},
                           QString::number(w.Number()),
                           w.Selected() || State.PickedBranch == i + 1,
                           &w,
                           i + 1,
                           false});
        }
    return out;
}

bool LabelHighlighted3D(const TSceneLabel& Label, const TScene3DState& State)
{
    // Works out the highlight again from the current selection and pick, with the same rule
    // SceneLabels3D used when it built the label.
    return Label.Object->Selected() || (Label.Node ? State.PickedNode : State.PickedBranch) == Label.Position;
}
