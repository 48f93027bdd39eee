/*
 * Checks DrawSchema through a TRecordingCanvas, which records each drawing call with its op,
 * integer arguments, pen, brush, font and text. The tests look at which calls come out, in what
 * order and with which colours for workings, fire pipes, devices, direction arrows, labels and
 * selection. The SchemaDraw fixture gives each palette entry it sets a distinct colour and points
 * the draw context at its own document, visible-branch list and marks. Draw rebuilds the visible
 * list, clears the recording and draws a 1000 × 1000 area. A pixel test paints into a QImage
 * through TImageCanvas, and the last test runs the external tool on a saved file.
 */
#include "model/schema/SchemaDraw.h"

#include "model/canvas/PainterCanvas.h"
#include "model/canvas/RecordingCanvas.h"
#include "model/files/ModelFile.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Layers.h"
#include "model/mine/Pipe.h"
#include "model/schema/SchemaGeometry.h"
#include "tests/model/schema/SchemaTestSupport.h"
#include "tests/support/FakeMessageService.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Each palette entry gets its own colour, so a recorded pen or brush shows which entry the drawing
// used.
constexpr TColor kBorder = 0x111111, kFill = 0x222222, kUzelFill = 0x333333, kUzelPen = 0x444444,
                 kSelect = 0x555555, kPipe = 0x00AA00, kLabelPen = 0x666666;

class SchemaDraw : public ::testing::Test {
protected:
    // Thin workings with no object labels and no device info keep the recordings down to the lines
    // and circles each test adds to.
    SchemaDraw()
    {
        P().ThickBranch = false;
        P().VisibleObjects = 0;
        P().DevInfo = 0;
        Colours.Branch.BorderColor = kBorder;
        Colours.Branch.Color = kFill;
        Colours.Uzel.Color = kUzelFill;
        Colours.Uzel.BorderColor = kUzelPen;
        Colours.SelectObject.Color = kSelect;
        Colours.UzelNumber.BorderColor = kLabelPen;
        Colours.UzelNumber.Figure = TProfile::FigureRectangle;
        Ctx.Doc = &Doc;
        Ctx.VisibleBranches = &Visible;
        Ctx.Marks = &Marks;
        Ctx.ActComment = false;
    }
    TParams2D& P() { return Ctx.Settings.Params; }

    TBranch* Working(int Number, int Begin, int End) { return AddBranch(Doc, Number, Begin, End); }
    // Makes the working's first pipe a present fire pipe over the fraction Begin..End of its
    // length, in kPipe so its segment can be told apart from the border colour.
    TWaterPipe* Fire(TBranch* W, double Begin = 0, double End = 1)
    {
        auto* p = static_cast<TWaterPipe*>(W->Pipes()[0]);
        p->SetPresent(true);
        p->SetExtent(2, End);
        p->SetExtent(1, Begin);
        p->SetColor(kPipe);
        return p;
    }
    // Visible is rebuilt on each call, so workings added or changed since the last draw are
    // included.
    void Draw(bool OnlySelected = false)
    {
        BuildVisibleBranches(Doc, Visible);
        Canvas.Clear();
        DrawSchema(Canvas, Ctx, 0, FloatRect(0, 0, 1000, 1000), OnlySelected, 0);
    }
    std::vector<TRecordedCall> Calls(const char* Op) { return Canvas.CallsOf(QString::fromLatin1(Op)); }
    // Returns the index of the first recorded call with this op and exactly these arguments, or
    // -1, so tests can compare drawing order.
    int IndexOf(const char* Op, std::vector<int> Args)
    {
        const auto& all = Canvas.Calls();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].Op == QLatin1String(Op) && all[i].Args == Args)
                return int(i);
        return -1;
    }

    TDocumentState Doc;
    std::vector<TBranch*> Visible;
    TSchemaDrawMarks Marks;
    TSchemaDrawContext Ctx;
    TColors2D& Colours = Ctx.Settings.Colors;
    TRecordingCanvas Canvas;
};

TEST_F(SchemaDraw, FirePipeOverPartOfTheWorkingLeavesAThinLineBeforeIt)
{
    AddUzelAt(Doc, 1, 100, 100);
    AddUzelAt(Doc, 2, 200, 100);
    // The pipe starts at 0.2 of the 100 px working, at x 120. The thin border-coloured line runs
    // from 100 to 120 and the pipe's line from 120 to 200.
    Fire(Working(1, 1, 2), 0.2, 1);
    Draw();
    const auto lines = Calls("LineTo");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Args, (std::vector<int>{100, 100, 120, 100}));
    EXPECT_EQ(lines[0].Pen.Color, kBorder);
    EXPECT_EQ(lines[1].Args, (std::vector<int>{120, 100, 200, 100}));
    EXPECT_EQ(lines[1].Pen.Color, kPipe);
    EXPECT_EQ(Marks.BranchMark(static_cast<TBranch*>(Doc.Mine().Branches()[0])), 1);
}

TEST_F(SchemaDraw, OnlyPipesShowsAWorkingWithoutFirePipeAsABareLine)
{
    AddUzelAt(Doc, 1, 100, 100);
    AddUzelAt(Doc, 2, 200, 100);
    TBranch* w = Working(1, 1, 2);
    // The gate sits on a pipe that is never made present, so under OnlyDuct the working has no
    // fire pipe. Node numbers, branch info and both arrows are switched on to show that none of
    // them are drawn.
    auto* gate = new TGate(w, w->Pipes()[0]);
    gate->SetPosition(0.5);
    w->SetAirFlow(5);
    P().OnlyDuct = true;
    P().VisibleObjects = TParams2D::VisibleUzelNumbers | TParams2D::VisibleBranchInfo;
    Ctx.ActAirNapr = Ctx.ActBranchNapr = true;
    Draw();
    const auto lines = Calls("LineTo");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Args, (std::vector<int>{100, 100, 200, 100}));
    EXPECT_EQ(Canvas.Calls().size(), 1u) << Canvas.Log().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Marks.BranchMark(w), 0);
}

TEST_F(SchemaDraw, SeamColouringFillsTheBandAndColoursTheLine)
{
    auto* seam = new TLayer(&Doc.Mine());
    seam->SetColor(0x0000C0);
    AddUzelAt(Doc, 1, 100, 100);
    AddUzelAt(Doc, 2, 200, 100);
    TBranch* w = Working(1, 1, 2);
    // Layer index 0 is the seam created above, and ColorPaint 1 colours by seam.
    w->SetLayerIndex(0);
    P().ColorPaint = 1;
    struct Case {
        bool Thick;
        const char* Op;
        TColor Pen;
        TColor Brush;
    };
    // The thick case fills a polygon with the seam colour inside the border pen. The thin case
    // draws the line itself in the seam colour, and its Brush value is not checked.
    for (const Case& c : {Case{true, "Polygon", kBorder, 0x0000C0}, Case{false, "LineTo", 0x0000C0, 0}}) {
        P().ThickBranch = c.Thick;
        Draw();
        const auto calls = Calls(c.Op);
        ASSERT_FALSE(calls.empty()) << c.Op;
        EXPECT_EQ(calls[0].Pen.Color, c.Pen) << c.Op;
        if (c.Thick) {
            EXPECT_EQ(calls[0].Brush.Color, c.Brush);
            // 3 px either side of the segment.
            EXPECT_EQ(calls[0].Args, (std::vector<int>{200, 97, 200, 103, 100, 103, 100, 97}));
        }
        // The node circles take the seam colour too.
        const auto circles = Calls("Ellipse");
        ASSERT_EQ(circles.size(), 2u);
        EXPECT_EQ(circles[0].Brush.Color, 0x0000C0u);
    }
}

// A water curtain draws only around its place, whatever the pen's place
// before it (the arrows' midpoint here).
TEST_F(SchemaDraw, AWaterCurtainDrawsNoLineFromWhereThePenWas)
{
    AddUzelAt(Doc, 1, 100, 300);
    AddUzelAt(Doc, 2, 300, 300);
    TBranch* w = Working(1, 1, 2);
    w->SetAirFlow(2);
    // The curtain sits on a fire pipe over the whole working, so at 0.2 of the 200 px from x 100
    // to 300 it is at x 140.
    auto* curtain = new TCrane(w, Fire(w));
    curtain->SetMethod(1);
    curtain->SetPosition(0.2);
    Ctx.ActBranchNapr = Ctx.ActAirNapr = true;
    Draw();
    const auto& calls = Canvas.Calls();
    const auto bracket = std::find_if(calls.begin(), calls.end(),
                                      [](const TRecordedCall& c) { return c.Op == QLatin1String("Polyline"); });
    ASSERT_NE(bracket, calls.end());
    // Every line after the first polyline must start and end within 8 px of x 140, so none can
    // reach back from the working's midpoint at x 200.
    int lines = 0;
    for (auto c = bracket; c != calls.end(); ++c)
        if (c->Op == QLatin1String("LineTo")) {
            ++lines;
            for (int k : {0, 2})
                EXPECT_LE(std::abs(c->Args[k] - 140), 8) << c->ToString().toStdString();
        }
    EXPECT_GT(lines, 0);
}

TEST_F(SchemaDraw, DirectionArrowsNeedLengthAndPointTheirWay)
{
    AddUzelAt(Doc, 1, 100, 100);
    // Node 2 at x 123 makes the working 23 px long.
    TUzel* e = AddUzelAt(Doc, 2, 123, 100);
    TBranch* w = Working(1, 1, 2);
    w->SetAirFlow(2);
    Ctx.ActBranchNapr = true;
    Ctx.ActAirNapr = true;
    Draw();
    EXPECT_TRUE(Calls("Polygon").empty()) << "23 px is too short";

    e->SetX2D(148); // 48 px at ObjScale 2 is just long enough
    Ctx.ObjScale = 2;
    Draw();
    const auto heads = Calls("Polygon");
    ASSERT_EQ(heads.size(), 2u);
    // Working direction: grey, tip towards the begin node, 18 px beside the segment.
    EXPECT_EQ(heads[0].Pen.Color, clGray);
    EXPECT_LT(heads[0].Args[0], 124);
    EXPECT_EQ(std::abs(heads[0].Args[1] - 100), 18);
    // Positive air flow: blue, tip towards the end node, on the segment.
    EXPECT_EQ(heads[1].Pen.Color, clBlue);
    EXPECT_EQ(heads[1].Args[0], 148);
    EXPECT_EQ(heads[1].Args[1], 100);

    // With no air flow, only the working-direction arrow remains.
    w->SetAirFlow(0);
    Draw();
    EXPECT_EQ(Calls("Polygon").size(), 1u);
}

TEST_F(SchemaDraw, LaterWorkingsCoverEarlierOnesAndSharedNodesComeAfterTheLast)
{
    auto* s1 = new TLayer(&Doc.Mine());
    s1->SetColor(0x0000AA);
    auto* s2 = new TLayer(&Doc.Mine());
    s2->SetColor(0x00BB00);
    AddUzelAt(Doc, 1, 100, 100);
    AddUzelAt(Doc, 2, 300, 100);
    AddUzelAt(Doc, 3, 200, 0);
    AddUzelAt(Doc, 4, 200, 200);
    AddUzelAt(Doc, 5, 200, 100);
    TBranch* a = Working(1, 1, 2);
    TBranch* b = Working(2, 3, 4);
    Working(3, 5, 1);
    Working(4, 5, 2);
    Working(5, 5, 3);
    // Working 1 uses the first seam and working 2 the second. Bands follow working order, so the
    // first two polygons carry these colours.
    a->SetLayerIndex(0);
    b->SetLayerIndex(1);
    P().ThickBranch = true;
    P().ColorPaint = 1;
    Draw();
    const auto bands = Calls("Polygon");
    // One band per working, five in all.
    ASSERT_EQ(bands.size(), 5u);
    EXPECT_EQ(bands[0].Brush.Color, 0x0000AAu);
    EXPECT_EQ(bands[1].Brush.Color, 0x00BB00u);
    // Node 5 meets workings 3, 4 and 5: one circle, after the last band.
    const std::vector<int> node5{197, 97, 204, 104};
    int count = 0;
    for (const auto& c : Calls("Ellipse"))
        count += c.Args == node5;
    EXPECT_EQ(count, 1);
    // bands[4] is working 5's band, the last one drawn.
    EXPECT_GT(IndexOf("Ellipse", node5), IndexOf("Polygon", bands[4].Args));

    // A hidden seam: the nodes go with every working drawn.
    s1->SetVisible(false);
    // With AllShown false, working 1 on the hidden seam is left out, leaving four bands. Node 5's
    // circle is then drawn once with each of workings 3, 4 and 5.
    Ctx.AllShown = false;
    Draw();
    EXPECT_EQ(Calls("Polygon").size(), 4u);
    count = 0;
    for (const auto& c : Calls("Ellipse"))
        count += c.Args == node5;
    EXPECT_EQ(count, 3);
}

TEST_F(SchemaDraw, RemarksFitOrStayUnwrittenAndReadUpwardsOnVerticals)
{
    AddUzelAt(Doc, 1, 100, 100);
    AddUzelAt(Doc, 2, 160, 100);
    AddUzelAt(Doc, 3, 300, 300);
    AddUzelAt(Doc, 4, 300, 100);
    TBranch* flat = Working(1, 1, 2);
    // Working 2 runs from node 4 at (300,100) to node 3 at (300,300), 200 px long and vertical.
    TBranch* upright = Working(2, 4, 3);
    Ctx.ActComment = true;
    Colours.Comment.Font.Size = 9; // 12 px: 6 px a character
    flat->SetRemark(QStringLiteral("длинная надпись")); // 90 px on 60
    upright->SetRemark(QStringLiteral("Штрек"));
    Draw();
    const auto texts = Calls("TextOut");
    // The flat remark does not fit and is skipped, so the only text is the vertical working's
    // remark.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Text, QStringLiteral("Штрек"));
    EXPECT_EQ(texts[0].Font.Escapement, 900);
    // Right of the upward direction, centred: x 303, y from 300 up by (200 - 30) / 2.
    EXPECT_EQ(texts[0].Args, (std::vector<int>{303, 215}));
    // The canvas font's escapement is put back to 0 after the rotated text, so later text is drawn
    // level.
    EXPECT_EQ(Canvas.Font.Escapement, 0);
}

TEST_F(SchemaDraw, ZoomedOutDrawsOnlyLines)
{
    AddUzelAt(Doc, 1, 100, 100);
    AddUzelAt(Doc, 2, 200, 100);
    TBranch* w = Working(1, 1, 2);
    Fire(w);
    (new TPump(w, w->Pipes()[0]))->SetPosition(0.5);
    P().ThickBranch = true;
    P().VisibleObjects = TParams2D::VisibleUzelNumbers | TParams2D::VisibleBranchInfo;
    // With details hidden, the thick band, the fire pipe, the pump and the labels all give way to
    // plain lines.
    Ctx.DetailsShown = false;
    Draw();
    for (const auto& c : Canvas.Calls())
        EXPECT_EQ(c.Op, QStringLiteral("LineTo")) << c.ToString().toStdString();
    EXPECT_FALSE(Calls("LineTo").empty());
}

TEST_F(SchemaDraw, DeviceSymbolsByLengthPositionCaptionAndPickBox)
{
    // Gate valves need 8 × s.
    AddUzelAt(Doc, 1, 100, 100);
    // At ObjScale 2 a gate needs 8 × 2 = 16 px. Node 2 at x 114 gives 14 px and no symbol; x 116
    // gives 16 px and one symbol.
    TUzel* e = AddUzelAt(Doc, 2, 114, 100);
    TBranch* w = Working(1, 1, 2);
    Fire(w);
    auto* gate = new TGate(w, w->Pipes()[0]);
    gate->SetPosition(0.5);
    Ctx.ObjScale = 2;
    Draw();
    EXPECT_TRUE(Calls("Polygon").empty()) << "7 × s";
    e->SetX2D(116);
    Draw();
    EXPECT_EQ(Calls("Polygon").size(), 1u) << "8 × s";

    // A closed gate shows its state in light blue.
    e->SetX2D(300);
    gate->SetClosed(true);
    // DevInfo 3 makes the closed gate's state appear as text, coloured like its symbol.
    P().DevInfo = 3;
    Draw();
    const auto texts = Calls("TextOut");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Text, QStringLiteral("Закр"));
    EXPECT_EQ(texts[0].Font.Color, 0xFF8000u);
    EXPECT_EQ(Calls("Polygon")[0].Brush.Color, 0xFF8000u);
}

TEST_F(SchemaDraw, DevicesAtNodesComeAgainAfterAllWorkings)
{
    AddUzelAt(Doc, 1, 100, 100);
    AddUzelAt(Doc, 2, 200, 100);
    AddUzelAt(Doc, 3, 100, 200);
    TBranch* w = Working(1, 1, 2);
    Fire(w);
    (new TPump(w, w->Pipes()[0]))->SetPosition(0);
    Working(2, 1, 3);
    // The pump at position 0 on working 1 sits on node 1, which working 2 also meets.
    Draw();
    // The pump's circle (radius 4) at node 1, drawn twice: the second after node 1's circle.
    const std::vector<int> pump{96, 96, 105, 105};
    int count = 0;
    for (const auto& c : Calls("Ellipse"))
        count += c.Args == pump;
    EXPECT_EQ(count, 2);
    const auto& all = Canvas.Calls();
    // lastPump keeps the index of the last pump circle, and node1 keeps the index of node 1's
    // circle.
    int lastPump = -1, node1 = -1;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].Op == QLatin1String("Ellipse") && all[i].Args == pump)
            lastPump = int(i);
        if (all[i].Op == QLatin1String("Ellipse") && all[i].Args == std::vector<int>{98, 98, 103, 103})
            node1 = int(i);
    }
    EXPECT_GT(lastPump, node1);
    // The pump at node 1 is recorded once in AtNodeDevices.
    EXPECT_EQ(Marks.AtNodeDevices.size(), 1u);
}

TEST_F(SchemaDraw, AltShowsPickBoxesOfWaterDevicesOnly)
{
    struct Case {
        int Kind;
        bool Box;
    };
    for (const Case& c : {Case{dkPump, true}, Case{dkReducer, true}, Case{dkGate, true}, Case{dkCrane, true},
                          Case{dkJetBreakTank, true}, Case{dkFireMachine, false}}) {
        // A fresh document for each kind keeps earlier devices out of the count. Ctx.Doc points at
        // it for this pass and is set back to Doc at the end.
        TDocumentState doc;
        Ctx.Doc = &doc;
        AddUzelAt(doc, 1, 100, 100);
        AddUzelAt(doc, 2, 300, 100);
        auto* w = new TBranch(&doc.Mine(), 1, 1, 2);
        doc.SetBranchOnSchema(true, w, false);
        auto* pipe = static_cast<TWaterPipe*>(w->Pipes()[0]);
        pipe->SetPresent(true);
        TDevice* d = nullptr;
        switch (c.Kind) {
        case dkPump:
            d = new TPump(w, pipe);
            break;
        case dkReducer:
            d = new TReducer(w, pipe);
            break;
        case dkGate:
            d = new TGate(w, pipe);
            break;
        case dkCrane:
            d = new TCrane(w, pipe);
            break;
        case dkJetBreakTank:
            d = new TJetBreakTank(w, pipe);
            break;
        default:
            d = new TFireMachine(w, pipe);
            break;
        }
        d->SetPosition(0.5);
        // Holding Alt should add a dotted grey rectangle with a clear brush, the pick box, for
        // water devices only.
        Ctx.HeldKey = HeldKeyAlt;
        BuildVisibleBranches(doc, Visible);
        Canvas.Clear();
        DrawSchema(Canvas, Ctx, 0, FloatRect(0, 0, 1000, 1000), false, 0);
        int dotted = 0;
        // Only dotted grey rectangles with a clear brush count as pick boxes.
        for (const auto& r : Calls("Rectangle"))
            dotted += r.Pen.Style == psDot && r.Pen.Color == clGray && r.Brush.Style == bsClear;
        EXPECT_EQ(dotted, c.Box ? 1 : 0) << c.Kind;
        Ctx.Doc = &Doc;
    }
}

TEST_F(SchemaDraw, NodeLabelsSitAtScaledOffsetsAndStoreTheirExtents)
{
    TUzel* u = AddUzelAt(Doc, 1, 100, 100);
    AddUzelAt(Doc, 2, 300, 100);
    Working(1, 1, 2);
    // The offset 12 × LabelScale 1.5 puts the label 18 px right of and below the node, at
    // (118,118).
    u->SetNumberLabelOffset({12, 12});
    u->SetZ(-250);
    u->SetResultShown(true);
    P().VisibleObjects = TParams2D::VisibleUzelNumbers;
    Colours.UzelNumber.Font.Size = 9; // 12 px: 6 px a character, lines 15 px
    Ctx.LabelScale = 1.5;
    Ctx.UzelResultsShown = true;
    Ctx.ResultBits = (1u << 7) | (1u << 9);
    Draw();
    // The leader line runs from the centre 18 px right and below the node.
    EXPECT_GE(IndexOf("LineTo", {118, 118, 100, 100}), 0)
        << Canvas.Log().join(QLatin1Char('\n')).toStdString();
    // The number "1" is one 6 px character wide and one 15 px line tall.
    EXPECT_EQ(u->NumberLabelExtent(0), 6);
    EXPECT_EQ(u->NumberLabelExtent(1), 15);
    // Pressure at the node needs a fire pipe there; the elevation alone gives
    // one line, with the pipe both lines and a height covering both.
    EXPECT_EQ(u->ResultLabelExtent(1), 15);
    Fire(static_cast<TBranch*>(Doc.Mine().Branches()[0]));
    Draw();
    EXPECT_EQ(u->ResultLabelExtent(0), 54); // "Z: -250.0", the wider line
    // Two 15 px lines.
    EXPECT_EQ(u->ResultLabelExtent(1), 30);
}

TEST_F(SchemaDraw, SelectionAloneAndMonochrome)
{
    AddUzelAt(Doc, 1, 100, 100);
    AddUzelAt(Doc, 2, 200, 100);
    AddUzelAt(Doc, 3, 100, 200);
    // Nodes 9 and 10 have no workings, and only node 9 is selected.
    TUzel* lone = AddUzelAt(Doc, 9, 500, 500);
    TUzel* lone2 = AddUzelAt(Doc, 10, 600, 600);
    TBranch* a = Working(1, 1, 2);
    Working(2, 1, 3);
    a->SetSelected(true);
    lone->SetSelected(true);
    // Only selected objects are drawn, and they are drawn without the selection colour.
    Draw(true);
    const auto lines = Calls("LineTo");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Args, (std::vector<int>{100, 100, 200, 100}));
    EXPECT_EQ(lines[0].Pen.Color, kBorder) << "no highlight";
    EXPECT_GE(IndexOf("Ellipse", {498, 498, 503, 503}), 0);
    EXPECT_LT(IndexOf("Ellipse", {598, 598, 603, 603}), 0);
    // Both unattached nodes are recorded as isolated, selected or not.
    EXPECT_EQ(Marks.IsolatedUzels.size(), 2u);
    (void)lone2;

    // Monochrome draws the whole schema, not only the selection, with black pens and white node
    // fills.
    Ctx.ShemaMonochrome = true;
    Draw();
    for (const auto& c : Canvas.Calls()) {
        EXPECT_EQ(c.Pen.Color, clBlack) << c.ToString().toStdString();
        if (c.Op == QLatin1String("Ellipse")) {
            EXPECT_EQ(c.Brush.Color, clWhite);
        }
    }
}

TEST_F(SchemaDraw, BadGeometryIsSkippedWithoutFaults)
{
    AddUzelAt(Doc, 1, 100, 100);
    AddUzelAt(Doc, 2, 100, 100);
    Working(1, 1, 7); // no end node
    TBranch* w = Working(2, 1, 2); // both ends on one point
    Fire(w);
    w->SetRemark(QStringLiteral("x"));
    w->SetAirFlow(1);
    // Each device kind sits halfway along the zero-length working, and ObjScale 0 gives their
    // symbols no size.
    for (int kind : {dkPump, dkGate, dkCrane, dkJetBreakTank, dkFireMachine}) {
        TDevice* d = kind == dkPump           ? static_cast<TDevice*>(new TPump(w, w->Pipes()[0]))
                     : kind == dkGate         ? new TGate(w, w->Pipes()[0])
                     : kind == dkCrane        ? new TCrane(w, w->Pipes()[0])
                     : kind == dkJetBreakTank ? static_cast<TDevice*>(new TJetBreakTank(w, w->Pipes()[0]))
                                              : new TFireMachine(w, w->Pipes()[0]);
        d->SetPosition(0.5);
    }
    P().ThickBranch = true;
    Ctx.ActComment = Ctx.ActBranchNapr = Ctx.ActAirNapr = true;
    Ctx.ObjScale = 0;
    Draw();
    // Only polygons, circles and lines may come out; any other call, such as text or a rectangle,
    // fails the test.
    for (const auto& c : Canvas.Calls())
        EXPECT_TRUE(c.Op == QLatin1String("Polygon") || c.Op == QLatin1String("Ellipse") ||
                    c.Op == QLatin1String("LineTo"))
            << c.ToString().toStdString();

    // A text scale that rounds the font to 0 points draws it at 1.
    TRecordingCanvas c;
    SetCanvasFont(c, QStringLiteral("Arial"), 0, 0, 0.3);
    EXPECT_EQ(c.Font.Size(), 1);
}

// ---- pixels ---------------------------------------------------------------------------

QRgb Rgb(TColor C)
{
    // TColor keeps red in the low byte, green in the next and blue in the third, so 0x0000C0
    // becomes qRgb(0xC0, 0, 0).
    return qRgb(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF));
}

TEST_F(SchemaDraw, PixelsOfBandsNodesAndSelection)
{
    auto* seam = new TLayer(&Doc.Mine());
    seam->SetColor(0x0000C0);
    AddUzelAt(Doc, 1, 20, 50);
    AddUzelAt(Doc, 2, 180, 50);
    TBranch* w = Working(1, 1, 2);
    w->SetLayerIndex(0);
    P().ThickBranch = true;
    struct Case {
        int ColorPaint;
        bool Selected;
        TColor Fill;
        TColor Outline;
    };
    for (const Case& c : {Case{0, false, kFill, kBorder}, Case{1, false, 0x0000C0, kBorder},
                          Case{2, false, clWhite, kBorder}, Case{0, true, kFill, kSelect}}) {
        P().ColorPaint = std::uint8_t(c.ColorPaint);
        w->SetSelected(c.Selected);
        // Each case starts from a black 200 × 100 image, so every checked pixel must come from the
        // drawing.
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::black);
        BuildVisibleBranches(Doc, Visible);
        {
            // The block ends the canvas's life before the image's pixels are read.
            TImageCanvas canvas(image);
            DrawSchema(canvas, Ctx, 0, FloatRect(0, 0, 200, 100), false, 0);
        }
        // The band runs along y 50. Pixel (100,49) lies inside its fill and (100,47) on its
        // outline, 3 px from the centre line as the polygon test shows.
        EXPECT_EQ(image.pixel(100, 49), Rgb(c.Fill)) << c.ColorPaint;
        EXPECT_EQ(image.pixel(100, 47), Rgb(c.Outline)) << c.ColorPaint;
        // ColorPaint 1 fills nodes with the seam colour, 2 with white and 0 with the node palette
        // colour.
        const TColor nodeFill = c.ColorPaint == 1 ? 0x0000C0 : (c.ColorPaint == 2 ? clWhite : kUzelFill);
        EXPECT_EQ(image.pixel(20, 50), Rgb(nodeFill)) << c.ColorPaint;
    }
}

TEST(SchemaTool, DrawsAFileAndRefusesAMissingOne)
{
    QTemporaryDir dir;
    TDocumentState doc;
    AddUzelAt(doc, 1, 10, 10);
    AddUzelAt(doc, 2, 300, 200);
    AddBranch(doc, 1, 1, 2);
    // m.tnv is saved and then drawn to m.png by the tool named by TNV_TNVTOOL.
    const QString tnv = dir.filePath(QStringLiteral("m.tnv")), png = dir.filePath(QStringLiteral("m.png"));
    TFakeMessageService messages;
    ASSERT_TRUE(SaveToFile(doc, tnv, messages));
    for (const char* zoom : {"1", "0.5"}) {
        QProcess p;
        // The arguments are the command, the input, the output and the zoom, and each run may take
        // up to 60 s.
        p.start(QStringLiteral(TNV_TNVTOOL), {QStringLiteral("schema"), tnv, png, QLatin1String(zoom)});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QImage image(png);
        ASSERT_FALSE(image.isNull());
        // The nodes span 290 px across, so the image must be wider than that at zoom 1 and wider
        // than half of it at 0.5.
        EXPECT_GT(image.width(), 290 * std::atof(zoom));
    }
    QProcess p;
    // No zoom is given here; the missing input must give exit code 1 and an error message.
    p.start(QStringLiteral(TNV_TNVTOOL),
            {QStringLiteral("schema"), dir.filePath(QStringLiteral("none.tnv")), png});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_FALSE(p.readAllStandardError().isEmpty());
}

} // namespace
