// The 3D window's rules without a window: command enabling, the Z0 scale,
// what a pick does to the selection, the seam items and the centre button.
#include "model/scene3d/TopologyRules.h"

#include "tests/model/support/MineTestSupport.h"

#include "model/mine/Layers.h"

#include <gtest/gtest.h>

namespace {

// The table expects pipe toggles off only for PipeKind -1, and number toggles off only when
// PipeKind is -1 and the view is volumetric; PipeKind 0 and 3 enable both.
TEST(TopologyRules, CommandEnabling)
{
    // One row per state: the pipe kind shown, the volumetric flag, and the expected enabling of
    // the pipe toggles and the number toggles.
    struct Case {
        int pipe;
        bool volumetric;
        bool pipeToggles, numbers;
    };
    for (const Case& c : std::initializer_list<Case>{{-1, false, false, true},
                                                     {-1, true, false, false},
                                                     {0, true, true, true},
                                                     {3, false, true, true}}) {
        TScene3DState s;
        s.PipeKind = c.pipe;
        s.Volumetric = c.volumetric;
        // Streaming the pipe kind and flag with the expectation names the row that failed, since
        // the loop shares one line for every row.
        EXPECT_EQ(PipeTogglesEnabled3D(s), c.pipeToggles) << c.pipe << c.volumetric;
        EXPECT_EQ(NumberTogglesEnabled3D(s), c.numbers) << c.pipe << c.volumetric;
    }
    // Fields are the mode asked about, the current mode, the seam count, the position count and
    // the expected enabling.
    struct ModeCase {
        int mode, current, seams, positions;
        bool enabled;
    };
    // Modes 0 and 3 are enabled in these rows; mode 1 is off with two positions and no seams but
    // on with one seam or when current; mode 2 is off with three seams and no positions but on
    // with one position or when current.
    for (const ModeCase& c : std::initializer_list<ModeCase>{{0, 1, 0, 0, true},
                                                             {3, 0, 0, 0, true},
                                                             {1, 0, 0, 2, false},
                                                             {1, 0, 1, 0, true},
                                                             {1, 1, 0, 0, true},
                                                             {2, 0, 3, 0, false},
                                                             {2, 2, 0, 0, true},
                                                             {2, 0, 0, 1, true}}) {
        TScene3DState s;
        s.ColorMode = c.current;
        EXPECT_EQ(ColorModeEnabled3D(c.mode, s, c.seams, c.positions), c.enabled) << c.mode << c.current;
    }
}

TEST(TopologyRules, ChoosingTheCurrentKindOrModeDoesNothingAndPressureShowsTheFirePipe)
{
    TScene3DState s;
    s.PipeKind = 2;
    EXPECT_FALSE(ChoosePipeKind3D(s, 2));
    EXPECT_TRUE(ChoosePipeKind3D(s, -1));
    EXPECT_EQ(s.PipeKind, -1);
    EXPECT_FALSE(ChooseColorMode3D(s, 0));
    // With no pipe kind shown (-1), switching to colour mode 3 also sets PipeKind to 0.
    EXPECT_TRUE(ChooseColorMode3D(s, 3));
    EXPECT_EQ(s.PipeKind, 0);
    s.PipeKind = 1;
    // Mode 3 is current now, so the call returns false and the kind chosen in between (1) is kept
    // rather than reset to 0.
    EXPECT_FALSE(ChooseColorMode3D(s, 3));
    EXPECT_EQ(s.PipeKind, 1);
}

// Round trip: PlaneAngles3D overwrites the 12 and 34 with the plane's own angles, and PlaneOf3D
// must recognise them; a thousandth of a degree off 90 already gives None.
TEST(TopologyRules, PlanesAndTheirAngles)
{
    for (TPlane3D p : {TPlane3D::XY, TPlane3D::YZ, TPlane3D::XZ}) {
        double x = 12, y = 34;
        PlaneAngles3D(p, x, y);
        EXPECT_EQ(PlaneOf3D(x, y), p);
    }
    EXPECT_EQ(PlaneOf3D(90, 90), TPlane3D::None);
    EXPECT_EQ(PlaneOf3D(89.999, 0), TPlane3D::None);
}

// The pan always goes to 0; Ctrl also zeroes both rotations and Shift also resets zoom to 1, and
// each of the four key combinations repaints exactly once.
TEST(TopologyRules, CentreButtonResetsPanThenAnglesWithCtrlAndZoomWithShift)
{
    struct Case {
        bool ctrl, shift;
        double rotX, rotY, zoom;
    };
    for (const Case& c : std::initializer_list<Case>{{false, false, 30, 40, 2.5},
                                                     {true, false, 0, 0, 2.5},
                                                     {false, true, 30, 40, 1},
                                                     {true, true, 0, 0, 1}}) {
        TGLViewState v;
        v.SetClientSize(400, 300);
        // Pan 15, -7, rotations 30 and 40 and zoom 2.5 are set first, so each reset is visible as
        // a change from a nonzero value.
        v.SetView(15, -7, 30, 40, 2.5, false);
        int repaints = 0;
        // Counting through the callback proves one repaint per call even when pan, angles and zoom
        // all change.
        v.OnRepaint = [&] { ++repaints; };
        CentreView3D(v, c.ctrl, c.shift);
        EXPECT_EQ(v.PanX(), 0);
        EXPECT_EQ(v.PanY(), 0);
        EXPECT_EQ(v.RotX(), c.rotX) << c.ctrl << c.shift;
        EXPECT_EQ(v.RotY(), c.rotY) << c.ctrl << c.shift;
        EXPECT_EQ(v.Zoom(), c.zoom) << c.ctrl << c.shift;
        EXPECT_EQ(repaints, 1);
    }
}

TEST(TopologyRules, ScrollPositionsAndTexts)
{
    EXPECT_EQ(ScrollPosition3D(1.2345), 1234); // half to even below the step
    // Positions are the value times 1000: -90 gives -90000 and 2500 maps back to 2.5.
    EXPECT_EQ(ScrollPosition3D(-90), -90000);
    EXPECT_EQ(ScrollValue3D(2500), 2.5);
    // A Russian default locale makes the decimal separator a comma, so these expectations prove
    // the texts follow the default locale: one decimal for angles, two for zoom, each with a
    // leading space.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(AngleText3D(-12.34), QStringLiteral(" -12,3"));
    EXPECT_EQ(ZoomText3D(1.256), QStringLiteral(" x 1,26"));
    // The C locale is restored so later tests format numbers with a point; EXPECT failures above
    // do not abort, so this line still runs.
    QLocale::setDefault(QLocale::c());
}

// Rows give the two node elevations, the central Z, and the expected reference, maximum, slider
// position and clamp flag.
TEST(TopologyRules, Z0Scale)
{
    struct Case {
        double minZ, maxZ;
        int centralZ;
        int ref, max, position;
        bool clamped;
    };
    // Row one: top -100.6 gives reference -101, the 199.8 span gives Max 200, and position is -101
    // - (-150) = 49; rows two and three clamp to 0 and to Max.
    for (const Case& c : std::initializer_list<Case>{
             {-300.4, -100.6, -150, -101, 200, 49, false},
             {-300, -100, 0, -100, 200, 0, true}, // above the top
             {-300, -100, -1000, -100, 200, 200, true}, // below the bottom
             {-250, -250, -250, -250, 0, 0, false}, // flat
         }) {
        TMine mine;
        Node(mine, 1, 0, 0, c.minZ);
        Node(mine, 2, 10, 0, c.maxZ);
        // Bounds are recalculated after both nodes exist so the scale sees their lowest and
        // highest Z.
        mine.RecalcBounds();
        mine.SetCentralPoint(3, c.centralZ);
        const TZ0Scale3D s = Z0Scale3D(mine);
        EXPECT_EQ(s.Z0Ref, c.ref) << c.centralZ;
        EXPECT_EQ(s.Max, c.max) << c.centralZ;
        EXPECT_EQ(s.Position, c.position) << c.centralZ;
        EXPECT_EQ(s.Clamped, c.clamped) << c.centralZ;
    }
    // The top puts the central Z at the highest elevation.
    EXPECT_EQ(Z0CentralZ3D(-100, 0), -100);
    // The central Z is the reference minus the position, so the bottom position 200 gives -100 -
    // 200 = -300.
    EXPECT_EQ(Z0CentralZ3D(-100, 200), -300);
}

// With no nodes there is no range: the reference is the central Z itself and position 0 maps back
// to -40.
TEST(TopologyRules, Z0ScaleOfAMineWithoutNodesKeepsTheCentralZ)
{
    TMine mine;
    mine.RecalcBounds();
    mine.SetCentralPoint(3, -40);
    const TZ0Scale3D s = Z0Scale3D(mine);
    EXPECT_EQ(s.Z0Ref, -40);
    EXPECT_EQ(s.Max, 0);
    EXPECT_EQ(s.Position, 0);
    EXPECT_FALSE(s.Clamped);
    EXPECT_EQ(Z0CentralZ3D(s.Z0Ref, s.Position), -40);
}

// Three nodes, two workings: names 1, 2 the workings, 3 to 5 the nodes.
struct PickMine : ::testing::Test {
    TMine mine;
    TUzel* n1 = Node(mine, 1);
    TUzel* n2 = Node(mine, 2, 10);
    TUzel* n3 = Node(mine, 3, 20);
    // Working 11 joins nodes 1 and 2 and working 12 joins nodes 2 and 3, so node 2 is shared.
    TBranch* w1 = new TBranch(&mine, 11, 1, 2);
    TBranch* w2 = new TBranch(&mine, 12, 2, 3);
    TScene3DState state;

    // Picks as the window does: the outcome into the state.
    bool Pick(std::uint32_t name, bool ctrl)
    {
        // A false result leaves the state untouched; otherwise the picked index goes to the node
        // or working slot, and DropOther clears the other kind's slot.
        TPickOutcome3D out;
        if (!ApplyPick3D(mine, state, name, ctrl, out))
            return false;
        if (out.Object.Node) {
            state.PickedNode = out.Object.Index;
            if (out.DropOther)
                state.PickedBranch = 0;
        } else {
            state.PickedBranch = out.Object.Index;
            if (out.DropOther)
                state.PickedNode = 0;
        }
        return true;
    }
};

// Name 0 is nothing, names 1 and 2 are working positions, 3 to 5 are node positions 1 to 3, and 6
// or the largest name is beyond both lists.
TEST_F(PickMine, NamesDecodeToListPositionsAndBeyondTheListsToNone)
{
    struct Case {
        std::uint32_t name;
        bool node;
        int index;
    };
    for (const Case& c : std::initializer_list<Case>{{0, false, 0},
                                                     {1, false, 1},
                                                     {2, false, 2},
                                                     {3, true, 1},
                                                     {5, true, 3},
                                                     {6, false, 0},
                                                     {0xFFFFFFFF, false, 0}}) {
        const TPickedObject3D o = DecodePickName3D(mine, c.name);
        EXPECT_EQ(o.Index, c.index) << c.name;
        // The Node flag is only checked when something was decoded, since a zero index carries no
        // kind.
        if (c.index) {
            EXPECT_EQ(o.Node, c.node) << c.name;
        }
    }
}

// A plain pick of a node after a working clears the whole selection, including node 3 selected by
// hand, and drops the picked working.
TEST_F(PickMine, NodeAfterWorkingClearsTheSelectionAndDropsTheWorking)
{
    ASSERT_TRUE(Pick(2, false));
    EXPECT_EQ(state.PickedBranch, 2);
    n3->SetSelected(true);
    ASSERT_TRUE(Pick(4, false)); // node 2
    EXPECT_EQ(state.PickedNode, 2);
    EXPECT_EQ(state.PickedBranch, 0);
    EXPECT_EQ(mine.Selection().Count(), 0);
    EXPECT_FALSE(Pick(4, false)) << "the picked node again";
    EXPECT_FALSE(Pick(0, false)) << "empty space";
}

// With Ctrl, the previously picked object joins the selection only while the selection holds
// nothing of its kind; other kinds already selected stay.
TEST_F(PickMine, CtrlAddsThePreviouslyPickedOneWhileTheSelectionHoldsNoneOfItsKind)
{
    ASSERT_TRUE(Pick(3, false)); // node 1
    w1->SetSelected(true);
    ASSERT_TRUE(Pick(4, true)); // node 2
    EXPECT_TRUE(n1->Selected());
    EXPECT_TRUE(w1->Selected()) << "Ctrl keeps the selection";
    EXPECT_EQ(state.PickedNode, 2);
    // Node 1 is selected now, so the previously picked node 2 is not added.
    ASSERT_TRUE(Pick(5, true)); // node 3: the selection holds a node now
    EXPECT_FALSE(n2->Selected());
    // Workings the same way.
    ASSERT_TRUE(Pick(1, true));
    EXPECT_FALSE(w2->Selected());
    w1->SetSelected(false);
    // After w1 is deselected no working is selected, so Ctrl-picking working 2 adds the previously
    // picked working 1.
    ASSERT_TRUE(Pick(2, true));
    EXPECT_TRUE(w1->Selected());
    EXPECT_EQ(state.PickedNode, 3) << "Ctrl drops nothing";
}

// Deleting node 3 shrinks the node list to two, so the stored PickedNode 3 no longer names a node
// and must not be selected.
TEST_F(PickMine, APickedObjectBeyondItsListIsNeverSelected)
{
    ASSERT_TRUE(Pick(5, false)); // node 3
    delete n3; // its working 12 stays, now with a loose end
    ASSERT_EQ(mine.Uzels().Count(), 2);
    EXPECT_EQ(ValidUzelPosition3D(mine, state.PickedNode), 0);
    // With two nodes, names 3 and 4 now mean nodes 1 and 2.
    ASSERT_TRUE(Pick(3, true)); // names shift: 3 is node 1 now
    EXPECT_EQ(mine.Selection().UzelCount(), 0);
    EXPECT_EQ(state.PickedNode, 1);
}

// ToggleLayer3D takes a positions-or-seams flag and an index; it returns false for indices 1 and
// -1 that are outside the lists, and a successful toggle reaches the model and its change log.
TEST(TopologyRules, SeamItemsToggleThroughTheModel)
{
    TMine mine;
    auto* seam = new TLayer(&mine);
    seam->SetName(QStringLiteral("Пласт k5"));
    seam->SetColor(0x0000C0);
    auto* position = new TPLFPosition(&mine);
    position->SetName(QStringLiteral("Позиция 1"));
    // The mine is marked unmodified before the log is attached, so the log reports only the
    // toggle.
    mine.SetModified(false, 0);
    TChangeLog log(mine);
    ASSERT_TRUE(ToggleLayer3D(mine, false, 0));
    EXPECT_FALSE(seam->Visible());
    EXPECT_EQ(log.Take(), std::vector<int>{0});
    EXPECT_FALSE(ToggleLayer3D(mine, false, 1));
    EXPECT_FALSE(ToggleLayer3D(mine, true, -1));
    const auto seams = LayerItems3D(mine, false);
    ASSERT_EQ(seams.size(), 1u);
    EXPECT_EQ(seams[0].Name, QStringLiteral("Пласт k5"));
    EXPECT_EQ(seams[0].Color, 0x0000C0u);
    EXPECT_FALSE(seams[0].Visible);
    const auto positions = LayerItems3D(mine, true);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_TRUE(positions[0].Visible);
    EXPECT_EQ(LayerColorBox3D(20), QRect(3, 3, 12, 14));
}

// Each new window is offset by 20 in both directions with the same size; the maximum size adds
// borders on both sides, the panels, the toolbar and caption, a fixed 10, and the info panel only
// while it is shown.
TEST(TopologyRules, WindowBounds)
{
    EXPECT_EQ(NextWindowBounds3D(QRect(100, 50, 600, 400)), QRect(120, 70, 600, 400));
    TWindowFrame3D f;
    f.Border = 4;
    f.Caption = 20;
    f.ToolBar = 30;
    f.BottomPanel = 25;
    f.RightPanel = 40;
    f.InfoPanel = 150;
    EXPECT_EQ(MaxWindowSize3D(f, 1000, 800), QSize(8 + 1000 + 40 + 10 + 150, 20 + 8 + 30 + 800 + 25 + 10));
    f.InfoShown = false;
    EXPECT_EQ(MaxWindowSize3D(f, 1000, 800).width(), 8 + 1000 + 40 + 10);
}

} // namespace
