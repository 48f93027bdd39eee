// What the 3D scene draws of a small mine: which objects, in which colours,
// with which names, and the grid and labels around them.
#include "model/scene3d/Scene3DRules.h"

#include "tests/model/support/MineTestSupport.h"

#include "model/mine/DeviceKinds.h"
#include "model/mine/Layers.h"
#include "model/mine/Pipe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// Six nodes, five workings: 1 a drift (seam 0), 2 a shaft, 3 a slope of
// exactly 60 degrees, 4 a drift on seam 5 (outside the list), 5 a drift
// with a drainage pipe. The fire pipe is laid on 1, 2 and 4.
struct TSceneMine {
    TMine mine;
    TUzel* n1 = Node(mine, 1, 0, 0, 0);
    TUzel* n2 = Node(mine, 2, 100, 0, 0);
    TUzel* n3 = Node(mine, 3, 100, 0, -200);
    TUzel* n4 = Node(mine, 4, 150, 0, 0);
    TUzel* n5 = Node(mine, 5, 100, 100, 0);
    TUzel* n6 = Node(mine, 6, 0, 100, 0);
    TBranch* w1 = new TBranch(&mine, 11, 1, 2);
    TBranch* w2 = new TBranch(&mine, 12, 2, 3);
    TBranch* w3 = new TBranch(&mine, 13, 2, 4);
    TBranch* w4 = new TBranch(&mine, 14, 2, 5);
    TBranch* w5 = new TBranch(&mine, 15, 5, 6);
    TLayer* seam = new TLayer(&mine);
    TScene3DState state;

    TSceneMine()
    {
        seam->SetColor(0x0000FF); // red
        w1->SetLayerIndex(0);
        w4->SetLayerIndex(5);
        // Exactly 60 degrees: 50 m in plan, the rise found to the last bit.
        // The nearest rise whose slope is 60 to the last bit, else the
        // nearest just below.
        const double z0 = 50 * std::sqrt(3.0);
        double below = 0;
        n4->SetX(150);
        for (double z = z0 - 1e-9; z < z0 + 1e-9; z = std::nextafter(z, 1e9)) {
            n4->SetZ(z);
            if (w3->Angle() <= 60)
                below = z;
            if (w3->Angle() == 60)
                break;
        }
        if (w3->Angle() != 60)
            n4->SetZ(below);
        for (TBranch* w : {w1, w2, w4})
            w->Pipes().Water(pkFire)->SetPresent(true);
        w5->Pipes().Water(1)->SetPresent(true);
        mine.RecalcBounds();
    }
    TSceneGeometry Build(bool highlight = false)
    {
        TSceneGeometry g;
        BuildScene3D(mine, state, highlight, g);
        return g;
    }
    // Names of the items of a style.
    static std::multiset<std::uint32_t> Names(const TSceneGroup& g, TSceneStyle s)
    {
        std::multiset<std::uint32_t> out;
        for (const auto& i : g.Items)
            if (i.Style == s)
                out.insert(i.Name);
        return out;
    }
    static const TSceneItem* Item(const TSceneGroup& g, TSceneStyle s, std::uint32_t name)
    {
        for (const auto& i : g.Items)
            if (i.Style == s && i.Name == name)
                return &i;
        return nullptr;
    }
};

bool Near(const TGLColor& a, const TGLColor& b)
{
    return std::fabs(a.R - b.R) < 1e-6 && std::fabs(a.G - b.G) < 1e-6 && std::fabs(a.B - b.B) < 1e-6 &&
           std::fabs(a.A - b.A) < 1e-6;
}

TEST(Scene3DRules, WorkingsAndNodesCarryTheirNamesAtTheirPoints)
{
    TSceneMine m;
    const TSceneGeometry g = m.Build();
    EXPECT_EQ(TSceneMine::Names(g.Main, TSceneStyle::WorkingLines),
              (std::multiset<std::uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(TSceneMine::Names(g.Main, TSceneStyle::UzelPoints),
              (std::multiset<std::uint32_t>{6, 7, 8, 9, 10, 11}));
    // Scene axes: (X, Z, Y).
    const TSceneItem* line = TSceneMine::Item(g.Main, TSceneStyle::WorkingLines, 4);
    const TSceneVertex& end = g.Main.Vertices[line->First + 1];
    EXPECT_EQ(end.X, 100);
    EXPECT_EQ(end.Y, 0);
    EXPECT_EQ(end.Z, 100);
}

TEST(Scene3DRules, ColoursByModeSelectionAndPipe)
{
    TSceneMine m;
    const TGLColor grey9{0.9f, 0.9f, 0.9f, 1}, white{1, 1, 1, 1}, red{1, 0, 0, 1};
    const TGLColor yellow{1, 1, 0, 1}, grey7{0.7f, 0.7f, 0.7f, 1};
    struct {
        int colorMode, pipeKind;
        TBranch* w;
        TGLColor expected;
    } cases[] = {
        {0, -1, m.w1, grey9}, {1, -1, m.w1, red},   {1, -1, m.w4, white}, {1, -1, m.w2, white},
        {2, -1, m.w1, white}, {3, -1, m.w1, grey9}, {1, 0, m.w1, grey7},  {3, 0, m.w1, grey7},
    };
    for (const auto& c : cases) {
        m.state.ColorMode = c.colorMode;
        m.state.PipeKind = c.pipeKind;
        EXPECT_TRUE(Near(BranchColor3D(m.mine, *c.w, m.state), c.expected))
            << c.colorMode << " " << c.w->Number();
    }
    EXPECT_TRUE(Near(UzelColor3D(false, false, 0), {0.8f, 0.8f, 1, 1}));
    EXPECT_TRUE(Near(UzelColor3D(true, false, 0), white));
    EXPECT_TRUE(Near(UzelColor3D(true, true, 0), yellow));
    EXPECT_TRUE(Near(UzelColor3D(true, true, 0.1), {0.8f, 0.8f, 1, 1}));
    EXPECT_TRUE(Near(DarkColor3D({0.9f, 0.3f, 1, 1}), {0.4f, 0, 0.5f, 1}));

    // The selection and the picked objects are drawn again in yellow (white
    // for a selected node) over the lists; the lists keep their colours.
    m.state = {};
    m.w3->SetSelected(true);
    m.state.PickedNode = 2;
    m.state.PickedBranch = 5;
    const TSceneGeometry lit = m.Build(true);
    EXPECT_EQ(TSceneMine::Names(lit.Main, TSceneStyle::WorkingLines), (std::multiset<std::uint32_t>{3, 5}));
    EXPECT_EQ(TSceneMine::Names(lit.Main, TSceneStyle::UzelPoints), (std::multiset<std::uint32_t>{7}));
    for (const auto& v : lit.Main.Vertices)
        EXPECT_TRUE(Near(v.Color, yellow));
    const TSceneGeometry plain = m.Build();
    EXPECT_TRUE(Near(
        plain.Main.Vertices[TSceneMine::Item(plain.Main, TSceneStyle::WorkingLines, 3)->First].Color, grey9));
}

TEST(Scene3DRules, SteeperThanSixtyIsAShaft)
{
    TSceneMine m;
    ASSERT_LE(m.w3->Angle(), 60);
    ASSERT_GT(m.w3->Angle(), 60 - 1e-12);
    EXPECT_TRUE(IsShaft3D(*m.w2));
    EXPECT_FALSE(IsShaft3D(*m.w3));
    EXPECT_FALSE(IsShaft3D(*m.w1));
    // Shaft: square around the axis in plan at each end's height.
    const auto s = BranchBoxCorners3D(*m.w2, 0);
    ASSERT_EQ(s.size(), 8u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(std::fabs(s[i].X - 100), 1.5);
        EXPECT_DOUBLE_EQ(std::fabs(s[i].Z - 0), 1.5);
        EXPECT_DOUBLE_EQ(s[i].Y, 0);
        EXPECT_DOUBLE_EQ(s[i + 4].Y, -200);
    }
    // Band: across the plan direction, 1.5 m + offset above and below.
    const auto b = BranchBoxCorners3D(*m.w1, 0.1);
    for (int i = 0; i < 8; ++i) {
        EXPECT_DOUBLE_EQ(std::fabs(b[i].Z), 1.6) << i;
        EXPECT_DOUBLE_EQ(std::fabs(b[i].Y), 1.6) << i;
        EXPECT_DOUBLE_EQ(b[i].X, i < 4 ? 0 : 100) << i;
    }
    EXPECT_LT(b[0].Y, b[3].Y); // low corners first
}

TEST(Scene3DRules, VolumetricBoxesHaveCapsOnlyAtLooseEndsAndOutlines)
{
    TSceneMine m;
    m.state.Volumetric = true;
    const TSceneGeometry g = m.Build();
    // w1: node 1 has one working (cap), node 2 has four (none).
    EXPECT_EQ(TSceneMine::Item(g.Main, TSceneStyle::WorkingQuads, 1)->Count, 16u + 4u);
    EXPECT_EQ(TSceneMine::Item(g.Main, TSceneStyle::WorkingOutline, 1)->Count, 16u);
    // w5: both ends loose.
    EXPECT_EQ(TSceneMine::Item(g.Main, TSceneStyle::WorkingQuads, 5)->Count, 16u + 8u);
    EXPECT_EQ(g.Main.CountOf(TSceneStyle::UzelSphere), 6);
    EXPECT_EQ(g.Main.CountOf(TSceneStyle::UzelSphereOutline), 6);
    // The band's top is the colour, its bottom the dark colour.
    const TSceneItem* q = TSceneMine::Item(g.Main, TSceneStyle::WorkingQuads, 1);
    for (std::uint32_t i = q->First; i < q->First + 16; ++i) {
        const auto& v = g.Main.Vertices[i];
        EXPECT_FLOAT_EQ(v.Color.R, v.Y > 0 ? 0.9f : 0.4f);
    }
    // The shaft is in one colour.
    const TSceneItem* sh = TSceneMine::Item(g.Main, TSceneStyle::WorkingQuads, 2);
    for (std::uint32_t i = sh->First; i < sh->First + sh->Count; ++i)
        EXPECT_FLOAT_EQ(g.Main.Vertices[i].Color.R, 0.9f);
}

TEST(Scene3DRules, HiddenSeamTakesWorkingPipeAndDevicesButNotNodes)
{
    TSceneMine m;
    auto* gate = new TGate(m.w1, m.w1->Pipes()[0]);
    gate->SetPosition(0.5);
    m.seam->SetVisible(false);
    m.state.PipeKind = 0;
    const TSceneGeometry g = m.Build();
    EXPECT_EQ(TSceneMine::Names(g.Main, TSceneStyle::WorkingLines),
              (std::multiset<std::uint32_t>{2, 3, 4, 5}));
    EXPECT_EQ(TSceneMine::Names(g.Main, TSceneStyle::PipeLines), (std::multiset<std::uint32_t>{2, 4}));
    EXPECT_EQ(g.GatesCranes.Items.size(), 0u);
    EXPECT_EQ(g.Main.CountOf(TSceneStyle::UzelPoints), 6);
    m.seam->SetVisible(true);
    EXPECT_EQ(m.Build().GatesCranes.CountOf(TSceneStyle::GateLines), 1);
}

TEST(Scene3DRules, ShownPipeKindAndOnlyPipes)
{
    TSceneMine m;
    m.state.Volumetric = true;
    m.state.PipeKind = 1;
    TSceneGeometry g = m.Build();
    EXPECT_EQ(TSceneMine::Names(g.Main, TSceneStyle::PipeLines), (std::multiset<std::uint32_t>{5}));
    // Every working keeps only its grey wire box, no filled pass.
    EXPECT_EQ(g.Main.CountOf(TSceneStyle::WorkingQuads), 0);
    EXPECT_EQ(TSceneMine::Names(g.Main, TSceneStyle::WorkingOutline),
              (std::multiset<std::uint32_t>{1, 2, 3, 4, 5}));
    for (const auto& i : g.Main.Items)
        if (i.Style == TSceneStyle::WorkingOutline) {
            EXPECT_TRUE(Near(g.Main.Vertices[i.First].Color, {0.7f, 0.7f, 0.7f, 1}));
        }
    m.state.OnlyPipes = true;
    g = m.Build();
    EXPECT_EQ(g.Main.CountOf(TSceneStyle::WorkingOutline), 0);
    EXPECT_EQ(g.Main.CountOf(TSceneStyle::UzelSphere), 0);
    EXPECT_EQ(g.Main.CountOf(TSceneStyle::PipeLines), 1);
    // A projected pipe is stippled.
    m.w5->Pipes().Water(1)->SetProjected(true);
    g = m.Build();
    EXPECT_EQ(TSceneMine::Names(g.Main, TSceneStyle::PipeStippled), (std::multiset<std::uint32_t>{5}));
    // Degassing: the first gas pipe, in green.
    new TGasPipe(m.w3);
    m.state.PipeKind = 3;
    g = m.Build();
    ASSERT_EQ(TSceneMine::Names(g.Main, TSceneStyle::PipeLines), (std::multiset<std::uint32_t>{3}));
    EXPECT_TRUE(Near(g.Main.Vertices[g.Main.Items[0].First].Color, {0, 1, 0, 1}));
}

TEST(Scene3DRules, GateValvesAndCranesShowByZoom)
{
    struct {
        double zoom;
        bool volumetric, shown;
    } cases[] = {{1.0, false, false}, {1.0, true, false}, {1.2, false, true},
                 {1.2, true, false},  {1.5, false, true}, {1.5, true, true}};
    for (const auto& c : cases)
        EXPECT_EQ(GateCraneShown3D(c.zoom, c.volumetric), c.shown) << c.zoom << c.volumetric;
    EXPECT_EQ(DeviceSymbolSize3D(1), 4);
    EXPECT_EQ(DeviceSymbolSize3D(7.5), 7.5);
    EXPECT_EQ(DeviceSymbolSize3D(20), 10);
    // Cranes and gates go to their own group; tanks, pumps, wells always show.
    TSceneMine m;
    new TCrane(m.w1, m.w1->Pipes()[0]);
    new TJetBreakTank(m.w1, m.w1->Pipes()[0]);
    m.state.PipeKind = 0;
    const TSceneGeometry g = m.Build();
    EXPECT_EQ(g.GatesCranes.CountOf(TSceneStyle::DevicePoints), 1);
    EXPECT_EQ(TSceneMine::Names(g.Main, TSceneStyle::TankBox), (std::multiset<std::uint32_t>{1}));
    m.state.ShowDevices = false;
    EXPECT_EQ(m.Build().GatesCranes.Items.size() + m.Build().Main.CountOf(TSceneStyle::TankBox), 0u);
}

TEST(Scene3DRules, GridStepAndExtent)
{
    TSceneMine m;
    m.mine.SetCentralPoint(1, 50);
    m.mine.SetCentralPoint(2, 0);
    m.mine.SetCentralPoint(3, -10);
    struct {
        int step;
        double minX, maxX, minY, maxY;
        size_t xLines;
    } cases[] = {
        // X 0..150 around 50: 50/200 -> 0 + 1; 100/200 -> 0 (half to even) + 1.
        {0, -150, 250, 0, 200, 2},
        {-5, -150, 250, 0, 200, 2},
        {50, 0, 150, 0, 100, 3},
        {40, -30, 170, 0, 120, 5},
    };
    for (const auto& c : cases) {
        const TGrid3D g = Grid3D(m.mine, c.step, true);
        EXPECT_EQ(g.Step, c.step > 0 ? c.step : 200);
        EXPECT_DOUBLE_EQ(g.MinX, c.minX) << c.step;
        EXPECT_DOUBLE_EQ(g.MaxX, c.maxX) << c.step;
        EXPECT_DOUBLE_EQ(g.MinY, c.minY) << c.step;
        EXPECT_DOUBLE_EQ(g.MaxY, c.maxY) << c.step;
        EXPECT_EQ(g.XLines.size(), c.xLines) << c.step;
        EXPECT_EQ(g.Level, -10);
        for (double x : g.XLines)
            EXPECT_NE(x, 50); // the axis is drawn apart
    }
    EXPECT_TRUE(Near(Grid3D(m.mine, 0, true).AxisColor, {0, 0.7f, 0, 1}));
    EXPECT_TRUE(Near(Grid3D(m.mine, 0, false).AxisColor, {0.7f, 0.7f, 0.7f, 0.5f}));
    EXPECT_TRUE(Near(Grid3D(m.mine, 0, false).PlaneColor, {0.2f, 0.2f, 0.2f, 0.5f}));
    // A mine without nodes: only the axes.
    TMine empty;
    const TGrid3D e = Grid3D(empty, 0, true);
    EXPECT_TRUE(e.XLines.empty());
    EXPECT_TRUE(e.YLines.empty());
}

TEST(Scene3DRules, LabelsAtTheirPointsAndSize)
{
    TSceneMine m;
    EXPECT_TRUE(SceneLabels3D(m.mine, m.state).empty());
    m.state.ShowUzelNums = m.state.ShowBranchNums = true;
    m.w2->SetSelected(true);
    const auto labels = SceneLabels3D(m.mine, m.state);
    ASSERT_EQ(labels.size(), 11u);
    EXPECT_EQ(labels[1].Text, "2");
    EXPECT_EQ(labels[1].Point, Vector3(100, 0, 0));
    EXPECT_EQ(labels[7].Text, "12");
    EXPECT_EQ(labels[7].Point, Vector3(100, -100, 0));
    EXPECT_TRUE(labels[7].Highlighted);
    EXPECT_FALSE(labels[6].Highlighted);
    m.state.Volumetric = true;
    EXPECT_TRUE(SceneLabels3D(m.mine, m.state).empty());
    m.state.PipeKind = 0;
    EXPECT_EQ(SceneLabels3D(m.mine, m.state).size(), 11u);
    struct {
        double zoom;
        int size;
    } sizes[] = {{0.01, 1}, {0.5, 4}, {1, 8}, {1.25, 10}, {20, 10}, {0.1875, 2}};
    for (const auto& s : sizes)
        EXPECT_EQ(LabelFontSize3D(s.zoom), s.size) << s.zoom;
}

TEST(Scene3DRules, BrokenMinesBuildWithoutFault)
{
    TMine mine;
    TScene3DState state;
    state.Volumetric = true;
    state.PipeKind = 0;
    TSceneGeometry g;
    BuildScene3D(mine, state, false, g);
    EXPECT_TRUE(g.Main.Items.empty());
    // A working without its end node, and a node at NaN.
    Node(mine, 1, std::nan(""), 0, 0);
    new TBranch(&mine, 1, 1, 99);
    mine.RecalcBounds();
    BuildScene3D(mine, state, false, g);
    EXPECT_EQ(g.Main.CountOf(TSceneStyle::WorkingQuads), 0);
    // Nothing that is not finite reaches the lists.
    EXPECT_EQ(g.Main.CountOf(TSceneStyle::UzelSphere), 0);
    Node(mine, 2, 5, 5, 5);
    new TBranch(&mine, 2, 1, 2);
    BuildScene3D(mine, state, false, g);
    EXPECT_EQ(g.Main.CountOf(TSceneStyle::WorkingOutline), 0);
    EXPECT_EQ(g.Main.CountOf(TSceneStyle::UzelSphere), 1);
    for (const auto& v : g.Main.Vertices)
        EXPECT_TRUE(std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z));
    EXPECT_EQ(UzelName3D(mine, 1), 4u);
}

} // namespace

TEST(Scene3DRules, DegassingDrawsEveryGasPipeOfAWorking)
{
    TSceneMine m;
    new TGasPipe(m.w3);
    new TGasPipe(m.w3);
    new TGasPipe(m.w1);
    m.state.PipeKind = 3;
    const TSceneGeometry g = m.Build();
    EXPECT_EQ(TSceneMine::Names(g.Main, TSceneStyle::PipeLines), (std::multiset<std::uint32_t>{1, 3, 3}));
    for (const auto& i : g.Main.Items)
        if (i.Style == TSceneStyle::PipeLines) {
            EXPECT_TRUE(Near(g.Main.Vertices[i.First].Color, {0, 1, 0, 1}));
        }
    // The fire view still draws the one fire pipe of each working.
    m.state.PipeKind = 0;
    EXPECT_EQ(TSceneMine::Names(m.Build().Main, TSceneStyle::PipeLines), (std::multiset<std::uint32_t>{1, 2, 4}));
}

TEST(Scene3DRules, PickTakesTheNearestHitAndTheFirstOfEqualDepths)
{
    // Records: name count, minimum depth, maximum depth, names.
    struct Case {
        std::vector<std::uint32_t> Buffer;
        int Hits;
        std::uint32_t Name;
    } cases[] = {
        {{}, 0, 0},
        {{1, 500, 600, 7}, 1, 7},
        {{1, 500, 600, 7, 1, 400, 900, 9}, 2, 9},
        // A working's end: the working and its node at one depth; the first wins.
        {{1, 400, 900, 3, 1, 400, 700, 12}, 2, 3},
        {{1, 0xFFFFFFFF, 0xFFFFFFFF, 5, 1, 0xFFFFFFFF, 0xFFFFFFFF, 6}, 2, 5},
        // A record without names is passed over; the last name of a record counts.
        {{0, 100, 100, 2, 300, 300, 4, 8}, 2, 8},
        // A count beyond the buffer ends the reading.
        {{1, 400, 400, 3, 50, 100, 100, 6}, 2, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestPickName3D(c.Buffer.data(), c.Buffer.size(), c.Hits), c.Name)
            << c.Buffer.size() << " " << c.Hits;
}
