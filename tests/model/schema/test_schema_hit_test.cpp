/*
 * Tests how a screen point is turned into the schema object under it. The fixture draws nothing to
 * find objects: Paint() leaves the marks a drawing would, with every visible working marked,
 * workingless nodes listed as isolated and devices at a node end recorded, and Find() runs
 * TSchemaHitTest::FindObjectAt over those marks through the shared context. With zoom 1 and no
 * offsets, each case's coordinates are schema units, so boxes can be worked out by hand. The cases
 * fix the order of preference (text blocks, devices, later workings, the higher node, labels only
 * in the editor), how boxes are truncated, and that the index and the settings table agree with a
 * plain walk.
 */
#include "model/schema/SchemaHitTest.h"

#include "model/canvas/PainterCanvas.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Pipe.h"
#include "model/mine/TextBlock2D.h"
#include "model/schema/SchemaDraw.h"
#include "model/schema/SchemaDrawContext.h"
#include "model/schema/SchemaGeometry.h"
#include "model/schema/SchemaIndex.h"
#include "model/schema/SchemaView.h"
#include "tests/model/schema/SchemaTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <random>

namespace {

// Zoom 1, no offsets, scales 1, thin lines: screen pixels are schema units.
class SchemaHitTest : public ::testing::Test {
protected:
    // Image is declared before Canvas, so it already exists when Canvas is built over it; the text
    // blocks measure themselves on this canvas.
    SchemaHitTest() : Image(1000, 1000, QImage::Format_RGB32), Canvas(Image)
    {
        P().ThickBranch = false;
        P().VisibleObjects = TParams2D::VisibleUzelNumbers | TParams2D::VisibleBranchInfo;
        Colours.UzelNumber.Figure = TProfile::FigureRectangle;
        Colours.BranchNumber.Figure = TProfile::FigureRectangle;
        Colours.Result.Figure = TProfile::FigureRectangle;
        Ctx.Doc = &Doc;
        Ctx.VisibleBranches = &Visible;
        Ctx.Marks = &Marks;
        Ctx.ThinPen = 1;
    }
    TParams2D& P() { return Ctx.Settings.Params; }

    TUzel* Node(int N, double X, double Y, double Z = 0)
    {
        TUzel* u = AddUzelAt(Doc, N, X, Y);
        u->SetZ(Z);
        return u;
    }
    TBranch* Working(int N, int B, int E) { return AddBranch(Doc, N, B, E); }
    // The first pipe is laid because devices on a pipe that is not laid are never picked. A device
    // at position 0 or 1 is recorded so Paint() can hand it to the marks as lying at a node.
    TDevice* Device(TBranch* W, int Kind, double Position)
    {
        static_cast<TWaterPipe*>(W->Pipes()[0])->SetPresent(true);
        TDevice* d = CreateDevice(W, W->Pipes()[0], Kind);
        d->SetPosition(Position);
        if (Position == 0 || Position == 1)
            AtNode.push_back(d);
        return d;
    }
    TTextBlock2D* Block(int X, int Y, const char* Text)
    {
        // Blocks are appended to the mine's list, and a later block lies over an earlier one.
        auto* b = new TTextBlock2D(&Doc.Mine().TextBlocks(), TPoint{X, Y}, QString::fromUtf8(Text), &Canvas);
        Doc.Mine().TextBlocks().Add(b);
        b->SetSelected(false);
        return b;
    }
    // What a paint would leave: every visible working drawn.
    void Paint()
    {
        BuildVisibleBranches(Doc, Visible);
        // Marks are sized by the current counts, so Paint() must run again after any working or
        // node is added.
        Marks.BeginPaint(Doc.Mine().Branches().Count(), Doc.Mine().Uzels().Count());
        for (TBranch* w : Visible)
            Marks.SetBranchMark(w, 1);
        for (TMineObject* o : Doc.Mine().Uzels())
            if (static_cast<TUzel*>(o)->BranchCount() == 0)
                Marks.IsolatedUzels.push_back(static_cast<TUzel*>(o));
        Marks.AtNodeDevices = AtNode;
    }
    TSchemaHit Find(int X, int Y, bool Skip = false)
    {
        TSchemaHitTest t(Ctx);
        t.ActEditor = Editor;
        t.ClientWidth = t.ClientHeight = 1000;
        TSchemaHit h;
        const bool found = t.FindObjectAt(TPoint{X, Y}, Skip, h);
        // The return value must agree with the hit: true exactly when some field of it was filled.
        EXPECT_EQ(found, h.TextBlock || h.Device || h.Branch || h.Node || h.PipePart || h.DeviceOfLabel);
        return h;
    }

    TDocumentState Doc;
    std::vector<TBranch*> Visible;
    std::vector<TDevice*> AtNode;
    TSchemaDrawMarks Marks;
    TSchemaDrawContext Ctx;
    TColors2D& Colours = Ctx.Settings.Colors;
    bool Editor = true;
    QImage Image;
    TImageCanvas Canvas;
};

TEST_F(SchemaHitTest, TextBlocksLieOverEverythingTopmostFirst)
{
    Node(1, 100, 100);
    Node(2, 400, 100);
    TBranch* w = Working(1, 1, 2);
    TTextBlock2D* lower = Block(200, 100, "НИЖНИЙ БЛОК");
    // Both blocks start at (200, 100), the upper one added last and with shorter text, so its
    // frame lies inside the lower one's.
    TTextBlock2D* upper = Block(200, 100, "ВЕРХНИЙ");
    Paint();
    const TFloatPoint c = upper->ScreenPoint({0, 0}, Ctx.TextPlacing());
    TSchemaHit h = Find(int(c.X), int(c.Y));
    EXPECT_EQ(h.TextBlock, upper);
    EXPECT_EQ(upper->DragMode(), 0);
    // Beyond the upper block, still inside the wider lower one.
    const TFloatPoint far = lower->ScreenPoint(lower->FrameCorners()[0], Ctx.TextPlacing());
    // Moving 3 pixels from the lower block's corner toward the centre stays inside the lower frame
    // but outside the narrower upper one.
    h = Find(int(far.X + (c.X > far.X ? 3 : -3)), int(c.Y));
    EXPECT_EQ(h.TextBlock, lower);
    // A selected block's corner handle turns it even inside the other block.
    lower->SetSelected(true);
    const TFloatPoint corner = upper->ScreenPoint(upper->FrameCorners()[0], Ctx.TextPlacing());
    upper->SetSelected(true);
    // Rounded rather than truncated so the point lands on the handle itself; DragMode 1 then
    // records the handle, where 0 was a plain grab.
    h = Find(int(std::lround(corner.X)), int(std::lround(corner.Y)));
    EXPECT_EQ(h.TextBlock, upper);
    EXPECT_EQ(upper->DragMode(), 1);
    // Away from the blocks the working answers.
    h = Find(350, 100);
    EXPECT_EQ(h.Branch, w);
}

TEST_F(SchemaHitTest, DevicesComeFirstAndOnlyThoseWithABox)
{
    TUzel* a = Node(1, 100, 100);
    Node(2, 300, 100);
    TBranch* w = Working(1, 1, 2);
    // On the working from x 100 to 300, the positions 0.25, 0.5, 0.75 and 0.6 fall at x 150, 200,
    // 250 and 220.
    TDevice* pump = Device(w, dkPump, 0);
    Device(w, dkSlit, 0.25);
    Device(w, dkConnection, 0.5);
    Device(w, dkNumberDev, 0.75);
    TDevice* engine = Device(w, dkFireMachine, 0.6);
    Paint();
    struct Case {
        const char* name;
        bool devices;
        int x, y;
        TDevice* device;
        TUzel* node;
        TBranch* branch;
    } cases[] = {
        {"pump at the node", true, 100, 100, pump, nullptr, nullptr},
        {"pump box edge", true, 105, 105, pump, nullptr, nullptr},
        {"beyond the pump box", true, 106, 101, nullptr, nullptr, w},
        {"devices off: the node", false, 100, 100, nullptr, a, nullptr},
        {"degassing well", true, 150, 100, nullptr, nullptr, w},
        {"connection", true, 200, 100, nullptr, nullptr, w},
        {"numbered node", true, 250, 100, nullptr, nullptr, w},
        {"fire engine", true, 236, 108, engine, nullptr, nullptr},
        {"fire engine off", false, 236, 108, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ctx.ActDevices = c.devices;
        const TSchemaHit h = Find(c.x, c.y);
        EXPECT_EQ(h.Device, c.device);
        EXPECT_EQ(h.Node, c.node);
        EXPECT_EQ(h.Branch, c.branch);
    }
    // A pipe that is not laid shows none of its devices: none is picked.
    Ctx.ActDevices = true;
    // x 220 is the fire engine's own position, so only the laid pipe decides whether it is picked.
    ASSERT_EQ(Find(220, 100).Device, engine);
    static_cast<TWaterPipe*>(w->Pipes()[0])->SetPresent(false);
    EXPECT_EQ(Find(220, 100).Device, nullptr);
    EXPECT_EQ(Find(220, 100).Branch, w);
}

TEST_F(SchemaHitTest, LaterWorkingWinsAndUndrawnOrFlatOnesAreNeverHit)
{
    Node(1, 100, 200);
    Node(2, 300, 200);
    Node(3, 200, 100);
    Node(4, 200, 300);
    Node(5, 500, 500);
    Node(6, 500, 500);
    // across runs along y 200 and down along x 200, crossing at (200, 200); nodes 5 and 6 share a
    // point, so flat has zero length.
    TBranch* across = Working(1, 1, 2);
    TBranch* down = Working(2, 3, 4);
    TBranch* flat = Working(3, 5, 6);
    Device(flat, dkPump, 0.5);
    Paint();
    ASSERT_LT(std::find(Visible.begin(), Visible.end(), across),
              std::find(Visible.begin(), Visible.end(), down));
    // At the crossing the working later in the visible list wins; one pixel off the line at (150,
    // 201) still hits across.
    EXPECT_EQ(Find(200, 200).Branch, down);
    EXPECT_EQ(Find(150, 201).Branch, across);
    // A mark of 0 means not drawn in the last paint, so the working is no longer hit.
    Marks.SetBranchMark(across, 0);
    EXPECT_EQ(Find(150, 201).Branch, nullptr);
    // Beside the zero-length working's nodes, inside its pump's box.
    const TSchemaHit h = Find(504, 500);
    EXPECT_EQ(h.Device, nullptr);
    EXPECT_EQ(h.Branch, nullptr);
}

TEST_F(SchemaHitTest, NearlyCoincidingNodesAnswerWithTheHigherOne)
{
    struct Case {
        const char* name;
        double zBegin, zEnd;
        int x;
        int expected; // node number, 0 none
    } cases[] = {
        {"begin higher, point on the end only", 5, 1, 106, 0},
        {"begin higher, point on both", 5, 1, 102, 1},
        {"end higher", 1, 5, 102, 2},
        {"equal: the end node", 3, 3, 102, 2},
        {"equal, end only", 3, 3, 106, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDocumentState doc;
        Ctx.Doc = &doc;
        TUzel* b = AddUzelAt(doc, 1, 100, 100);
        // Node squares reach 3 either side (see the box test below): the begin node covers 97..103
        // and the end node 101..107, so x 102 lies on both and x 106 on the end node only.
        TUzel* e = AddUzelAt(doc, 2, 104, 100);
        b->SetZ(c.zBegin);
        e->SetZ(c.zEnd);
        Editor = false;
        AddBranch(doc, 1, 1, 2);
        BuildVisibleBranches(doc, Visible);
        Marks.BeginPaint(1, 2);
        Marks.SetBranchMark(Visible[0], 1);
        const TSchemaHit h = Find(c.x, 100);
        // When the begin node is higher, a point only the end node covers gives no node at all;
        // with equal heights the end node answers in both places.
        EXPECT_EQ(h.Node ? h.Node->Number() : 0, c.expected);
        Visible.clear();
    }
}

TEST_F(SchemaHitTest, NumberLabelsOnlyInTheEditor)
{
    TUzel* a = Node(1, 100, 100);
    Node(2, 300, 100);
    Node(3, 0, 115);
    Node(4, 400, 115);
    TBranch* under = Working(1, 3, 4);
    TBranch* w = Working(2, 1, 2);
    Paint();
    // Node 1's number label gets extents 20 by 10; its default offset (12, 12) puts the box where
    // the inline comment says.
    a->SetLabelExtents(20, 10, 0, 0);
    // Offset (12, 12): box (100, 106) .. (125, 120).
    Editor = true;
    TSchemaHit h = Find(120, 115);
    EXPECT_EQ(h.Node, a);
    EXPECT_TRUE(h.NodeLabel);
    // x 125 is the box's right edge, which lies outside.
    EXPECT_EQ(Find(125, 110).Node, nullptr);
    Editor = false;
    h = Find(120, 115);
    EXPECT_EQ(h.Node, nullptr);
    // Outside the editor the label is passed over and the working under it, along y 115, answers
    // instead.
    EXPECT_EQ(h.Branch, under);
    // The working's number label at its midpoint.
    w->SetNumberLabelOffset({0, -20});
    w->SetLabelExtents(16, 10);
    Editor = true;
    h = Find(200, 80);
    EXPECT_EQ(h.Branch, w);
    EXPECT_TRUE(h.BranchLabel);
    Editor = false;
    EXPECT_EQ(Find(200, 80).Branch, nullptr);
    // Skip: nothing whatever lies there.
    Editor = true;
    EXPECT_EQ(Find(200, 100, true).Branch, nullptr);
}

TEST_F(SchemaHitTest, BoxesAreTruncatedRightAndBottomEdgesOutside)
{
    Node(1, 100.7, 200.7);
    Paint();
    // Node square (97.7, 197.7) .. (103.7, 203.7) becomes (97, 197) .. (103, 203).
    struct Case {
        int x, y;
        bool hit;
    } cases[] = {{97, 197, true}, {96, 200, false}, {102, 202, true}, {103, 200, false}, {100, 203, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(Find(c.x, c.y).Node != nullptr, c.hit);
    }
}

TEST_F(SchemaHitTest, ResultLabelsOfPartsDevicesAndNodes)
{
    TUzel* a = Node(1, 100, 100);
    Node(2, 300, 100);
    TBranch* w = Working(1, 1, 2);
    auto* fire = static_cast<TWaterPipe*>(w->Pipes()[0]);
    fire->SetPresent(true);
    TDevice* gate = Device(w, dkGate, 0.5);
    Paint();
    // The flags are set after Paint(); ResultBits 1 together with PartResultsShown and
    // UzelResultsShown make the result labels count for picking.
    w->SetResultShown(true);
    a->SetResultShown(true);
    a->SetResultLabelOffset({0, -40});
    a->SetLabelExtents(0, 0, 20, 10);
    auto* first = static_cast<TWaterPipePart*>(fire->GetPart(0));
    first->SetCaptionOffset({0, 30});
    first->SetLabelExtents(20, 10);
    gate->SetLabelOffset({0, -30});
    gate->SetLabelExtents(20, 10);
    Ctx.ResultBits = 1;
    Ctx.PartResultsShown = true;
    Ctx.UzelResultsShown = true;
    TSchemaHit h = Find(150, 130);
    EXPECT_EQ(h.PipePart, first);
    EXPECT_TRUE(h.PartLabel);
    // The gate at 0.5 is at (200, 100); its label offset (0, −30) puts the label at (200, 70).
    h = Find(200, 70);
    EXPECT_EQ(h.DeviceOfLabel, gate);
    EXPECT_TRUE(h.ResultLabel);
    // The node's result offset (0, −40) moves its label from (100, 100) to (100, 60).
    h = Find(100, 60);
    EXPECT_EQ(h.Node, a);
    EXPECT_TRUE(h.ResultLabel);
    Editor = false;
    EXPECT_EQ(Find(200, 70).DeviceOfLabel, nullptr);
}

// The index must give the same answers as walking every visible working.
TEST_F(SchemaHitTest, IndexAgreesWithTheWalkOfTheVisibleList)
{
    // Fixed seeds keep the random scenes and query points the same from run to run.
    std::mt19937 rng(30);
    std::uniform_real_distribution<double> coord(0, 600);
    std::uniform_int_distribution<int> pick(1, 60);
    for (int n = 1; n <= 60; ++n) {
        TUzel* u = Node(n, coord(rng), coord(rng), pick(rng) % 7);
        u->SetLabelExtents(pick(rng) % 30, 12, 20, 10);
        u->SetResultShown(n % 3 == 0);
    }
    const int kinds[] = {dkPump, dkReducer, dkGate, dkCrane, dkJetBreakTank, dkFireMachine, dkSlit};
    for (int n = 1; n <= 80; ++n) {
        const int b = pick(rng), e = pick(rng);
        TBranch* w = Working(n, b, e);
        w->SetLabelExtents(18, 12);
        w->SetNumberLabelOffset({double(pick(rng) - 30), double(pick(rng) - 30)});
        w->SetResultShown(n % 4 == 0);
        // (n % 5) / 4 gives 0, 0.25, 0.5, 0.75 and 1, so some devices lie at a node end and go
        // through the marks' node list.
        if (n % 2)
            Device(w, kinds[n % 7], (n % 5) / 4.0);
    }
    // Node 61 has no working, so it is found only through the isolated nodes list.
    Node(61, 50, 50);
    Paint();
    // Every fifth visible working is left undrawn, so both searches must skip the same ones.
    for (int i = 0; i < int(Visible.size()); i += 5)
        Marks.SetBranchMark(Visible[size_t(i)], 0);
    Ctx.ResultBits = 1;
    Ctx.PartResultsShown = Ctx.UzelResultsShown = true;
    TSchemaIndex index;
    for (double zoom : {1.0, 0.5, 1.7, 0.1}) {
        // Each zoom also switches the editor, details and node results, so each kind of label is
        // both on and off for some zoom.
        Editor = zoom != 1.7;
        Ctx.DetailsShown = zoom > 0.15;
        Ctx.UzelResultsShown = zoom != 0.1;
        Ctx.Zoom = zoom;
        Ctx.OffsetX = 13 * zoom;
        Ctx.OffsetY = -7 * zoom;
        Ctx.ObjScale = Ctx.LabelScale = std::max(0.5, zoom);
        // The index is rebuilt for each zoom, from the mine and the visible list only.
        index.Build(Doc.Mine(), Visible);
        for (int k = 0; k < 3000; ++k) {
            // Points are scaled by the zoom so they fall over the drawn scene rather than mostly
            // past it.
            const int x = int(coord(rng) * zoom), y = int(coord(rng) * zoom);
            // With no index the hit test walks every visible working; the same point is then asked
            // again through the index.
            Ctx.Index = nullptr;
            const TSchemaHit walk = Find(x, y);
            Ctx.Index = &index;
            const TSchemaHit fast = Find(x, y);
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << " at " << x << "," << y);
            ASSERT_EQ(fast.Device, walk.Device);
            ASSERT_EQ(fast.Branch, walk.Branch);
            ASSERT_EQ(fast.Node, walk.Node);
            ASSERT_EQ(fast.PipePart, walk.PipePart);
            ASSERT_EQ(fast.DeviceOfLabel, walk.DeviceOfLabel);
            ASSERT_EQ(fast.NodeLabel, walk.NodeLabel);
            ASSERT_EQ(fast.BranchLabel, walk.BranchLabel);
            ASSERT_EQ(fast.ResultLabel, walk.ResultLabel);
        }
    }
}

// A dense mine of workings too short to carry a symbol: the index may ask
// for far less around the point, and must still answer as the walk does.
TEST_F(SchemaHitTest, ShortWorkingsAgreeWithTheWalkToo)
{
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> coord(0, 200), step(-2.5, 2.5);
    const int kinds[] = {dkPump, dkGate, dkFireMachine};
    for (int n = 1; n <= 400; ++n) {
        const double x = coord(rng), y = coord(rng);
        Node(2 * n - 1, x, y, n % 3);
        // The ends are at most 2.5 apart on each axis, so each working is at most about 3.5 long
        // and LongestSpan stays under 6.
        Node(2 * n, x + step(rng), y + step(rng), n % 2);
        TBranch* w = Working(n, 2 * n - 1, 2 * n);
        if (n % 3 == 0)
            Device(w, kinds[n % 3], 0.5);
    }
    // One long working makes symbols possible again.
    for (bool withLong : {false, true}) {
        if (withLong) {
            Node(1001, 20, 30);
            // This working runs 160 from x 20 to 180, which raises LongestSpan to 6 or more.
            Node(1002, 180, 30);
            Device(Working(1001, 1001, 1002), dkFireMachine, 0.5);
        }
        // Paint() and the index are both taken again so the long working is marked and indexed.
        Paint();
        // No labels: their reach would widen every query and hide a pad
        // that is too small.
        Editor = false;
        Ctx.DetailsShown = true;
        Ctx.Zoom = Ctx.ObjScale = Ctx.LabelScale = 1;
        TSchemaIndex index;
        index.Build(Doc.Mine(), Visible);
        EXPECT_EQ(index.LongestSpan() >= 6, withLong);
        for (int k = 0; k < 4000; ++k) {
            const int x = int(coord(rng)), y = int(coord(rng));
            Ctx.Index = nullptr;
            const TSchemaHit walk = Find(x, y);
            Ctx.Index = &index;
            const TSchemaHit fast = Find(x, y);
            SCOPED_TRACE(testing::Message()
                         << (withLong ? "with" : "without") << " a long one at " << x << "," << y);
            ASSERT_EQ(fast.Device, walk.Device);
            ASSERT_EQ(fast.Branch, walk.Branch);
            ASSERT_EQ(fast.Node, walk.Node);
            ASSERT_EQ(fast.NodeLabel, walk.NodeLabel);
            ASSERT_EQ(fast.BranchLabel, walk.BranchLabel);
        }
    }
}

// What the mouse can take follows the settings the way the window's paint
// and hit test take them (through the view): a row of the settings table
// that says a field changes what can be picked must see the picks change on
// this small scene, and a row that says it does not must see them stay.
TEST(SchemaHitTestSettings, PicksFollowEveryFieldAsItsRowSays)
{
    TDocumentState doc;
    TSchemaView view;
    view.ClientWidth = 240;
    view.ClientHeight = 180;
    AddUzelAt(doc, 10001, 20, 50);
    AddUzelAt(doc, 10002, 150, 50);
    AddUzelAt(doc, 10003, 150, 130);
    TBranch* across = AddBranch(doc, 20001, 10001, 10002);
    AddBranch(doc, 20002, 10002, 10003);
    auto* fire = static_cast<TWaterPipe*>(across->Pipes()[0]);
    fire->SetPresent(true);
    CreateDevice(across, fire, dkGate)->SetPosition(0.5);
    across->SetRemark(QStringLiteral("Вентиляционный штрек"));
    view.SetDocument(&doc);
    view.SetZoom(1);
    view.ScrollTo(0, 0);

    QImage image(240, 180, QImage::Format_RGB32);
    // Each call draws with the given settings first, so the marks the hit test reads are those
    // this drawing left.
    auto picks = [&](const TSchemaSettings& Settings) {
        view.Settings = Settings;
        // The view's scales and extents are brought up to date before the context copies them from
        // the view.
        view.UpdateViewScales();
        view.RecalcExtents();
        TSchemaDrawMarks marks;
        TSchemaDrawContext ctx;
        ctx.FollowView(view);
        ctx.Marks = &marks;
        {
            TImageCanvas canvas(image);
            DrawSchema(canvas, ctx, 0, FloatRect(0, 0, 240, 180), false, 0);
        }
        // Every pixel: a pick may move by one.
        ctx.Index = nullptr;
        TSchemaHitTest test(ctx);
        test.ActEditor = true;
        test.ClientWidth = 240;
        test.ClientHeight = 180;
        std::vector<std::uint32_t> found;
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 240; ++x) {
                TSchemaHit h;
                test.FindObjectAt(TPoint{x, y}, false, h);
                // Each pixel is packed into one word: the flags in bits 0 to 6, the working number
                // minus 20000 from bit 8 and the node number minus 10000 from bit 12. A pick of
                // working 20002 alone gives 2 << 8 = 512.
                found.push_back(std::uint32_t(h.Device != nullptr) | std::uint32_t(h.PipePart != nullptr) << 1 |
                                std::uint32_t(h.DeviceOfLabel != nullptr) << 2 | std::uint32_t(h.NodeLabel) << 3 |
                                std::uint32_t(h.BranchLabel) << 4 | std::uint32_t(h.ResultLabel) << 5 |
                                std::uint32_t(h.PartLabel) << 6 |
                                std::uint32_t(h.Branch ? h.Branch->Number() - 20000 : 0) << 8 |
                                std::uint32_t(h.Node ? h.Node->Number() - 10000 : 0) << 12);
            }
        return found;
    };
    TSchemaSettings base;
    base.Params.VisibleObjects = TParams2D::VisibleUzelNumbers | TParams2D::VisibleBranchInfo;
    const std::vector<std::uint32_t> before = picks(base);
    // The base settings must pick something somewhere, or no field could be seen to change the
    // picks.
    ASSERT_NE(std::count(before.begin(), before.end(), 0u), std::ptrdiff_t(before.size()));
    for (const TSchemaSettingsField& f : SchemaSettingsFields()) {
        TSchemaSettings changed = base;
        f.Change(changed);
        // Each field is changed on its own from base; the picks must differ exactly when the
        // field's row says it affects picking.
        EXPECT_EQ(picks(changed) != before, f.Picks) << f.Name.toStdString();
    }
    view.SetDocument(nullptr);
}

} // namespace
