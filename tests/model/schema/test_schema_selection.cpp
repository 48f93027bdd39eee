/*
 * Tests selection and dragging on the schema. The cases cover clicks on nodes and workings, with
 * and without Shift, and rubber-band selection of workings, nodes and fire-pipe devices. They also
 * cover device dragging along a pipe, node moves scaled by zoom, label placement during a drag and
 * the drag hint text. Click results are tracked through a TSchemaCurrent. The fixture builds one
 * small document and a draw context that points at it, its visible workings and its marks, so the
 * rubber-band calls read the same data the clicks change.
 */
#include "model/schema/SchemaSelection.h"

#include "model/mine/DeviceKinds.h"
#include "model/mine/Pipe.h"
#include "model/schema/SchemaDrawContext.h"
#include "model/schema/SchemaGeometry.h"
#include "model/schema/SchemaIndex.h"
#include "tests/model/schema/SchemaTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Nodes 1-2-3 in a row with workings 1 (1-2) and 2 (2-3), node 4 alone.
class SchemaSelection : public ::testing::Test {
protected:
    SchemaSelection()
    {
        a = AddUzelAt(Doc, 1, 0, 0);
        b = AddUzelAt(Doc, 2, 100, 0);
        c = AddUzelAt(Doc, 3, 200, 0);
        alone = AddUzelAt(Doc, 4, 50, 50);
        w1 = AddBranch(Doc, 1, 1, 2);
        w2 = AddBranch(Doc, 2, 2, 3);
        BuildVisibleBranches(Doc, Visible);
        Marks.BeginPaint(2, 4);
        // Node 4 ends no working, so it is only found through the isolated list; the rubber-band
        // cases expect it selected when a box covers it.
        Marks.IsolatedUzels.push_back(alone);
        Ctx.Doc = &Doc;
        Ctx.VisibleBranches = &Visible;
        Ctx.Marks = &Marks;
    }
    TMine& Mine() { return Doc.Mine(); }

    TDocumentState Doc;
    TUzel *a, *b, *c, *alone;
    TBranch *w1, *w2;
    std::vector<TBranch*> Visible;
    TSchemaDrawMarks Marks;
    TSchemaDrawContext Ctx;
    TSchemaCurrent Cur;
};

TEST_F(SchemaSelection, ShiftClickOnANodeEndingASelectedWorkingKeepsIt)
{
    // A plain click on a working makes it current together with its first end, node a.
    ClickBranch(Mine(), w1, false, Cur);
    EXPECT_EQ(Cur.Branch, w1);
    EXPECT_EQ(Cur.Uzel, a);
    // Shift on node b returns false and leaves b selected, because b ends w1, which is still
    // selected.
    EXPECT_FALSE(ClickUzel(Mine(), b, true, Cur));
    EXPECT_TRUE(b->Selected());
    // A node of no selected working toggles.
    EXPECT_TRUE(ClickUzel(Mine(), c, true, Cur));
    EXPECT_TRUE(c->Selected());
    EXPECT_EQ(Cur.Uzel, c);
    EXPECT_TRUE(ClickUzel(Mine(), c, true, Cur));
    EXPECT_FALSE(c->Selected());
    // Without Shift a node ending a selected working starts a new selection.
    ClickUzel(Mine(), b, false, Cur);
    EXPECT_FALSE(w1->Selected());
    EXPECT_EQ(Cur.Branch, nullptr);
    // Only b remains selected: the plain click dropped w1 and its ends.
    EXPECT_EQ(Mine().Selection().Count(), 1);
}

TEST_F(SchemaSelection, ShiftClickOnASelectedWorkingLeavesSharedEndsSelected)
{
    ClickBranch(Mine(), w1, false, Cur);
    ClickBranch(Mine(), w2, true, Cur);
    EXPECT_EQ(Cur.Branch, w2);
    // Removing w1 with Shift drops a, keeps b for w2 and leaves w2 current.
    ClickBranch(Mine(), w1, true, Cur);
    EXPECT_FALSE(w1->Selected());
    EXPECT_FALSE(a->Selected());
    EXPECT_TRUE(b->Selected()); // still ends w2
    EXPECT_EQ(Cur.Branch, w2);
    ClickBranch(Mine(), w2, true, Cur);
    // Deselecting the last working also clears b and c, so nothing stays selected and nothing is
    // current.
    EXPECT_EQ(Mine().Selection().Count(), 0);
    EXPECT_EQ(Cur.Branch, nullptr);
}

TEST_F(SchemaSelection, RubberBandSelectsCrossingWorkingsAndNodesInside)
{
    struct Case {
        const char* name;
        TFloatRect r;
        bool w1, w2, alone;
    } cases[] = {
        {"across the first working", {40, -10, 60, 10}, true, false, false},
        {"around the lone node", {40, 40, 60, 60}, false, false, true},
        {"lone node on the edge", {50, 50, 70, 70}, false, false, true},
        {"around everything", {-10, -10, 210, 60}, true, true, true},
        {"empty space", {300, 300, 400, 400}, false, false, false},
    };
    TSchemaIndex index;
    index.Build(Mine(), Visible);
    // Every box runs once by linear scan and once through the index, and both must agree.
    for (bool indexed : {false, true})
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << k.name << (indexed ? " indexed" : ""));
            Mine().Selection().Clear();
            Ctx.Index = indexed ? &index : nullptr;
            TBranch* last = SelectBranchesInRect(Mine(), Ctx, k.r);
            EXPECT_EQ(w1->Selected(), k.w1);
            EXPECT_EQ(w2->Selected(), k.w2);
            // No box contains a except the all-covering one, so a is selected only as an end of a
            // crossed w1.
            EXPECT_EQ(a->Selected(), k.w1);
            // The edge case starts its box exactly at (50, 50), the lone node's position, so a
            // point on the border counts as inside.
            EXPECT_EQ(alone->Selected(), k.alone);
            // The returned working is the last one crossed: w2 when it is hit, otherwise w1,
            // otherwise null.
            EXPECT_EQ(last, k.w2 ? w2 : (k.w1 ? w1 : nullptr));
        }
}

TEST_F(SchemaSelection, RubberBandWithAltSelectsFirePipeDevicesOnly)
{
    // The first pipe of each working is laid, so devices on it are drawn and can be picked.
    static_cast<TWaterPipe*>(w1->Pipes()[0])->SetPresent(true);
    static_cast<TWaterPipe*>(w2->Pipes()[0])->SetPresent(true);
    TDevice* pump = CreateDevice(w1, w1->Pipes()[0], dkPump);
    pump->SetPosition(0.5);
    TDevice* drain = CreateDevice(w1, w1->Pipes()[1], dkGate);
    drain->SetPosition(0.5);
    TDevice* slit = CreateDevice(w2, w2->Pipes()[0], dkSlit);
    slit->SetPosition(0.5);
    // Of the three devices, only the pump is picked; the gate on pipe 1 and the slit are not, and
    // the working stays unselected.
    SelectDevicesInRect(Ctx, TFloatRect{-10, -20, 210, 20});
    EXPECT_TRUE(pump->Selected());
    EXPECT_FALSE(drain->Selected());
    EXPECT_FALSE(slit->Selected());
    EXPECT_FALSE(w1->Selected());
    // The box meets the band: the pump at (50, 0) reaches 5 units out.
    pump->SetSelected(false);
    SelectDevicesInRect(Ctx, TFloatRect{55, 5, 70, 20});
    EXPECT_TRUE(pump->Selected());
    pump->SetSelected(false);
    // One unit further on each axis misses the band.
    SelectDevicesInRect(Ctx, TFloatRect{56, 6, 70, 20});
    EXPECT_FALSE(pump->Selected());
    // Nor one on a fire pipe that is not laid, which is not drawn.
    static_cast<TWaterPipe*>(w1->Pipes()[0])->SetPresent(false);
    SelectDevicesInRect(Ctx, TFloatRect{-10, -20, 210, 20});
    EXPECT_FALSE(pump->Selected());
}

TEST(SchemaDeviceDrag, StaysWithinThePipe)
{
    struct Case {
        double px, py, expected;
    } cases[] = {{50, 30, 0.5}, {-40, 0, 0.1}, {5, 0, 0.1}, {95, 0, 0.8}, {400, -5, 0.8}, {20, -100, 0.2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << "," << c.py);
        double t = -1;
        ASSERT_TRUE(DragDevicePosition({0, 0}, {100, 0}, {c.px, c.py}, 0.1, 0.8, t));
        EXPECT_DOUBLE_EQ(t, c.expected);
    }
    double t = 0.3;
    // A segment whose ends are equal returns false and leaves t as it was.
    EXPECT_FALSE(DragDevicePosition({7, 7}, {7, 7}, {50, 0}, 0, 1, t));
    EXPECT_EQ(t, 0.3);
}

TEST_F(SchemaSelection, DraggedNodesMoveByTheOffsetOverTheZoom)
{
    // The flags are cleared first so the test can see the move set one of them.
    b->SetMovedOnSchema(false);
    c->SetMovedOnSchema(false);
    b->SetSelected(true);
    // Node b at x=100 moves by 30 / 2 = 15 to 115; c, not selected, keeps its flag clear.
    MoveSelectedUzels(Mine(), 30, 0, 2);
    EXPECT_FLOAT_EQ(b->GetX2D(), 115);
    EXPECT_FLOAT_EQ(b->GetY2D(), 0);
    EXPECT_TRUE(b->MovedOnSchema());
    EXPECT_FALSE(c->MovedOnSchema());
}

// Labels placed while a node is dragged land where they would be placed
// with the node already moved there.
TEST_F(SchemaSelection, LabelsFollowDraggedNodes)
{
    const double dx = 0, dy = 100;
    // Node b ends both workings and a ends only w1, so both label cases are covered.
    for (TUzel* dragged : {b, a}) {
        SCOPED_TRACE(dragged->Number());
        Mine().Selection().Clear();
        // Resetting before each placement starts every pass from the default offsets.
        ResetLabelOffsets(Mine(), true, TParams2D());
        dragged->SetSelected(true);
        PlaceLabelsOfDraggedUzels(Mine(), dx, dy);
        auto* part = static_cast<TWaterPipePart*>(w1->Pipes()[0]->GetPart(0));
        const TFloatPoint w1Label = w1->NumberLabelOffset(), w2Label = w2->NumberLabelOffset(),
                          caption = part->CaptionOffset();

        Mine().Selection().Clear();
        // The node is really moved by dy before the offsets are recomputed, and it is moved back
        // afterwards so the next pass starts from the original layout.
        dragged->SetY2D(dragged->GetY2D() + float(dy));
        ResetLabelOffsets(Mine(), true, TParams2D());
        EXPECT_NEAR(w1Label.X, w1->NumberLabelOffset().X, 1e-9);
        EXPECT_NEAR(w1Label.Y, w1->NumberLabelOffset().Y, 1e-9);
        EXPECT_NEAR(caption.X, part->CaptionOffset().X, 1e-9);
        EXPECT_NEAR(caption.Y, part->CaptionOffset().Y, 1e-9);
        EXPECT_NEAR(w2Label.X, w2->NumberLabelOffset().X, 1e-9);
        EXPECT_NEAR(w2Label.Y, w2->NumberLabelOffset().Y, 1e-9);
        dragged->SetY2D(dragged->GetY2D() - float(dy));
    }
    // The drag changed the direction of w1: its label is no longer straight
    // above or below it.
    Mine().Selection().Clear();
    ResetLabelOffsets(Mine(), true, TParams2D());
    const TFloatPoint before = w1->NumberLabelOffset();
    b->SetSelected(true);
    PlaceLabelsOfDraggedUzels(Mine(), dx, dy);
    EXPECT_NE(w1->NumberLabelOffset().X, before.X);
}

TEST_F(SchemaSelection, DragHintNamesBothNodes)
{
    a->SetX(0);
    b->SetX(250);
    TDevice* pump = CreateDevice(w1, w1->Pipes()[0], dkPump);
    pump->SetPosition(0.4);
    // The pump at 0.4 of a 250 m working lies 100 m (40%) from node 1 and 150 m (60%) from node 2.
    EXPECT_EQ(DeviceDragHint(pump), QStringLiteral("До узла 1 - 100 м (40%). До узла 2 - 150 м (60%)"));
}

} // namespace
