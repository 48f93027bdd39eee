#include "model/schema/SchemaView.h"

#include "model/mine/Pipe.h"
#include "model/mine/TextBlock2D.h"
#include "model/schema/SchemaGeometry.h"
#include "tests/model/schema/SchemaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct SchemaView : ::testing::Test {
    TDocumentState doc;
    TSchemaView view;
    TSettingsParams params{view.Settings};

    void SetUp() override { params.Params.VisibleObjects = 0; }
    void Bind()
    {
        view.SetDocument(&doc);
        view.ClientWidth = 500;
        view.ClientHeight = 400;
        view.HBarHeight = 16;
        view.VBarWidth = 16;
    }
};

} // namespace

TEST_F(SchemaView, ZoomClampsOnScreenAndDetailsStartAbove015)
{
    struct TCase {
        double asked;
        bool printing;
        double zoom;
        bool details;
    } cases[] = {
        {0.15, false, 0.15, false},  {0.1501, false, 0.1501, true}, {0.001, false, 0.01, false},
        {0.001, true, 0.001, false}, {45, false, 30, true},         {45, true, 45, true},
    };
    for (const TCase& c : cases) {
        TSchemaView v;
        v.Settings = view.Settings;
        v.SetPrinting(c.printing);
        v.SetZoom(c.asked);
        EXPECT_DOUBLE_EQ(v.Zoom(), c.zoom) << c.asked;
        EXPECT_EQ(v.DetailsShown(), c.details) << c.asked;
        EXPECT_DOUBLE_EQ(v.LastZoom(), c.zoom);
        // The screen zoom stays with the last zoom set on the screen.
        EXPECT_DOUBLE_EQ(v.ScreenZoom(), c.printing ? 1.0 : c.zoom);
    }
}

TEST_F(SchemaView, SameZoomBecomesThePreviousZoomToo)
{
    view.SetZoom(2);
    view.SetZoom(4);
    EXPECT_DOUBLE_EQ(view.PrevZoom(), 2);
    view.SetZoom(4);
    EXPECT_DOUBLE_EQ(view.Zoom(), 4);
    EXPECT_DOUBLE_EQ(view.PrevZoom(), 4);
    // A NaN asked for changes nothing but the previous zoom.
    view.SetZoom(std::nan(""));
    EXPECT_DOUBLE_EQ(view.Zoom(), 4);
}

TEST_F(SchemaView, ScalesAndMarginsFollowTheLimits)
{
    params.Params.MinLimScale = 0.8;
    params.Params.MaxLimScale = 1.5;
    struct TCase {
        double zoom, objScale, margin;
    } cases[] = {{0.5, 0.8, 42.4}, {1.2, 1.2, 43.6}, {4, 1.5, 44.5}};
    int zoomsTold = 0, mapsTold = 0;
    view.OnZoomChanged = [&] { ++zoomsTold; };
    view.OnMarginsChanged = [&] { ++mapsTold; };
    for (const TCase& c : cases) {
        view.SetZoom(c.zoom);
        EXPECT_DOUBLE_EQ(view.ObjScale(), c.objScale) << c.zoom;
        EXPECT_NEAR(view.LeadMargin(), c.margin, 1e-12) << c.zoom;
        EXPECT_NEAR(view.TrailMargin(), c.margin, 1e-12) << c.zoom;
        // The screen offsets are made with the leading margin.
        EXPECT_DOUBLE_EQ(view.ScreenOffsetX(), view.LeadMargin() - view.MinExtent().X - view.ScrollX());
    }
    EXPECT_EQ(zoomsTold, 3);
    EXPECT_EQ(mapsTold, 3);

    // Printing: margins in printer pixels, text scale from the screen zoom.
    view.SetPrinting(true, 6.25);
    view.SetZoom(10);
    EXPECT_DOUBLE_EQ(view.LeadMargin(), 3 * 1.5 + 40 * 6.25);
    EXPECT_DOUBLE_EQ(view.TextScale(), 1.5); // screen zoom 4
}

TEST_F(SchemaView, RecalcExtentsMovesTheDrawingToTheOrigin)
{
    TUzel* a = AddUzelAt(doc, 1, 100, 50);
    TUzel* b = AddUzelAt(doc, 2, 300, 250);
    Bind();
    EXPECT_EQ(a->GetX2D(), 0);
    EXPECT_EQ(a->GetY2D(), 0);
    EXPECT_EQ(b->GetX2D(), 200);
    EXPECT_EQ(b->GetY2D(), 200);
    EXPECT_DOUBLE_EQ(view.ShemaWidth(), 200);
    EXPECT_DOUBLE_EQ(view.ShemaHeight(), 200);
    EXPECT_DOUBLE_EQ(view.LabelOverhangX(), 0);
    EXPECT_DOUBLE_EQ(view.LabelOverhangY(), 0);
    EXPECT_EQ(view.MinExtent(), (TFloatPoint{0, 0}));
    // The extents keep the box found before the move.
    EXPECT_EQ(view.Extents(), (TSchemaExtents{100, 50, 300, 250, 0, 0, 0, 0}));
}

TEST_F(SchemaView, LabelsReachingOutMoveTheDrawingFurther)
{
    params.Params.VisibleObjects = TParams2D::VisibleUzelNumbers;
    TUzel* a = AddUzelAt(doc, 1, 100, 50);
    AddUzelAt(doc, 2, 300, 250);
    a->SetNumberLabelOffset({-30, 12});
    Bind();
    EXPECT_DOUBLE_EQ(view.Extents().LabelLeft, 30);
    EXPECT_DOUBLE_EQ(view.Extents().LabelTop, 0);
    EXPECT_EQ(a->GetX2D(), 30);
    EXPECT_EQ(a->GetY2D(), 0);
    ASSERT_EQ(view.ExtremeUzels().size(), 1u);
    EXPECT_EQ(view.ExtremeUzels()[0].Get(), a);
    EXPECT_EQ(view.MinExtent(), (TFloatPoint{0, 0})); // zoom equals label scale
    view.SetZoom(2);
    EXPECT_DOUBLE_EQ(view.LabelScale(), 1.5);
    EXPECT_DOUBLE_EQ(view.MinExtent().X, 15); // min(2 x 30 - 1.5 x 30, 2 x 30)
}

TEST_F(SchemaView, ModesWithNothingToMeasureGiveZeros)
{
    AddUzelAt(doc, 1, 100, 50);
    AddUzelAt(doc, 2, 300, 250);
    TBranch* w = AddBranch(doc, 1, 1, 2);
    Bind();
    const TSchemaExtents zero;
    EXPECT_EQ(view.CalcExtents(TSchemaView::emSelection), zero);

    // Only pipes, drainage pipe shown: no working is printable.
    params.Params.OnlyDuct = true;
    static_cast<TWaterPipe*>(w->Pipes()[0])->SetPresent(true);
    view.PipeKind = TSchemaPipe::Water;
    EXPECT_EQ(view.CalcExtents(TSchemaView::emPrintable), zero);
    view.PipeKind = TSchemaPipe::Fire;
    EXPECT_EQ(view.CalcExtents(TSchemaView::emPrintable), (TSchemaExtents{0, 0, 200, 200, 0, 0, 0, 0}));

    // The selection: a selected working brings both ends.
    w->SetSelected(true);
    EXPECT_EQ(view.CalcExtents(TSchemaView::emSelection), (TSchemaExtents{0, 0, 200, 200, 0, 0, 0, 0}));
}

TEST_F(SchemaView, NormaliseMovesNodesOffsetsAndTextBlocksAlike)
{
    TUzel* a = AddUzelAt(doc, 1, 10, 20);
    auto* block = new TTextBlock2D(&doc.Mine().TextBlocks(), TPoint{50, 60}, QStringLiteral("Ствол"));
    doc.Mine().TextBlocks().Add(block);
    doc.SetSchemaOffset(TSchemaAxis::X, 5);
    doc.SetSchemaOffset(TSchemaAxis::Y, 6);
    doc.SetModified(false);
    doc.SetResultsOutdated(false);
    const TFloatPoint centre = block->Centre();

    NormaliseSchema(doc, 0, 0);
    EXPECT_FALSE(doc.Modified());

    NormaliseSchema(doc, -4, 3.5);
    EXPECT_EQ(a->GetX2D(), 6);
    EXPECT_EQ(a->GetY2D(), 23.5);
    EXPECT_EQ(doc.SchemaOffsetX(), 1);
    EXPECT_EQ(doc.SchemaOffsetY(), 9.5);
    EXPECT_DOUBLE_EQ(block->Centre().X, centre.X - 4);
    EXPECT_DOUBLE_EQ(block->Centre().Y, centre.Y + 3.5);
    EXPECT_TRUE(doc.Modified());
    EXPECT_FALSE(doc.ResultsOutdated()); // a change of kind 0
}

// A damaged file's text blocks near the integer limits: the shift stops at
// the limit, and the file's own legal positions are kept as they are.
TEST_F(SchemaView, NormaliseSaturatesTextBlocksAtTheIntegerLimits)
{
    constexpr int max = std::numeric_limits<int>::max(), min = std::numeric_limits<int>::min();
    struct TCase {
        int x, y;
        double dX, dY;
        int movedX, movedY;
    } cases[] = {
        {max - 5, min + 5, 100, -100, max, min},
        {min, max, -1e12, 1e12, min, max},
        {max, min, -10, 10, max - 10, min + 10},
        {max, min, 0.25, -0.25, max, min},
    };
    for (const TCase& c : cases) {
        TDocumentState d;
        auto* block = new TTextBlock2D(&d.Mine().TextBlocks(), TPoint{0, 0}, QStringLiteral("Ствол"));
        d.Mine().TextBlocks().Add(block);
        block->SetPosition(c.x, c.y);
        NormaliseSchema(d, c.dX, c.dY);
        EXPECT_EQ(block->X(), c.movedX) << c.x << " " << c.dX;
        EXPECT_EQ(block->Y(), c.movedY) << c.y << " " << c.dY;
    }
}

TEST_F(SchemaView, DamagedPointsStayOutOfTheExtents)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Bind();
    EXPECT_EQ(view.Extents(), TSchemaExtents{}); // a mine without nodes

    AddUzelAt(doc, 1, nan, 10);
    AddUzelAt(doc, 2, 100, 50);
    AddUzelAt(doc, 3, inf, -inf);
    AddUzelAt(doc, 4, 300, 250);
    AddBranch(doc, 1, 1, 2);
    AddBranch(doc, 2, 7, 8); // no end nodes
    params.Params.VisibleObjects = TParams2D::VisibleUzelNumbers | TParams2D::VisibleBranchInfo;
    view.SetDocument(&doc);
    EXPECT_EQ(view.Extents(), (TSchemaExtents{100, 50, 300, 250, 0, 0, 12, 12}));
    EXPECT_TRUE(std::isfinite(view.ContentWidth()));
    view.UpdateScrollBars();
    EXPECT_TRUE(view.HBar().Max >= 0 && view.VBar().Max >= 0);

    // A drawing far too big for the bars saturates instead of overflowing.
    TUzel* far = AddUzelAt(doc, 5, 3e38, 3e38);
    (void)far;
    view.SetZoom(30);
    view.RecalcExtents();
    view.UpdateScrollBars();
    EXPECT_TRUE(view.HBar().Visible);
    EXPECT_EQ(view.HBar().Max, std::numeric_limits<int>::max());
    EXPECT_EQ(view.ScrollBarScroll(true, std::numeric_limits<int>::max()),
              view.HBar().Max - view.HBar().Page + 1);
}

// Scroll bars for a schema of the given size at zoom 1 (margins 43 each, so
// the content is 86 pixels larger) in a 500 x 400 paint box with bars of 16.
TEST_F(SchemaView, ScrollBarsFollowTheContent)
{
    struct TCase {
        double w, h;
        bool hShown, vShown;
        int hPage, vPage;
    } cases[] = {
        {100, 100, false, false, 0, 0}, // fits
        {1000, 100, true, false, 500, 0}, // wider only
        {100, 1000, false, true, 0, 400}, // taller only
        {1000, 1000, true, true, 484, 384},
        {406, 100, false, false, 0, 0}, // wider than the box less the bar, fits in height
        {406, 306, true, true, 484, 384}, // then both are needed
        {100, 306, false, false, 0, 0},
        {100, 315, false, true, 0, 400},
    };
    for (const TCase& c : cases) {
        TDocumentState d;
        AddUzelAt(d, 1, 0, 0);
        AddUzelAt(d, 2, c.w, c.h);
        TSchemaView v;
        v.Settings = view.Settings;
        v.SetDocument(&d);
        v.ClientWidth = 500;
        v.ClientHeight = 400;
        v.UpdateScrollBars();
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        EXPECT_EQ(v.HBar().Visible, c.hShown);
        EXPECT_EQ(v.VBar().Visible, c.vShown);
        if (c.hShown) {
            EXPECT_EQ(v.HBar().Page, c.hPage);
            EXPECT_EQ(v.HBar().Max, int(c.w) + 86);
            EXPECT_EQ(v.HBar().LargeChange, c.hPage);
            EXPECT_EQ(v.HBar().SmallChange, 5);
        } else {
            EXPECT_EQ(v.HBar().Position, 0);
            EXPECT_EQ(v.HBar().Page, v.HBar().Max);
        }
        if (c.vShown) {
            EXPECT_EQ(v.VBar().Page, c.vPage);
            EXPECT_EQ(v.VBar().Max, int(c.h) + 86);
        }
    }
}

TEST_F(SchemaView, ScrollPositionsAreClampedToTheBar)
{
    AddUzelAt(doc, 1, 0, 0);
    AddUzelAt(doc, 2, 1000, 100);
    Bind();
    view.UpdateScrollBars();
    ASSERT_TRUE(view.HBar().Visible);
    ASSERT_FALSE(view.VBar().Visible);
    struct TCase {
        bool horizontal;
        int asked, got;
    } cases[] = {{true, -5, 0}, {true, 300, 300}, {true, 5000, 1086 - 500 + 1}, {false, 7, 0}};
    for (const TCase& c : cases) {
        EXPECT_EQ(view.ScrollBarScroll(c.horizontal, c.asked), c.got) << c.asked;
        EXPECT_EQ(c.horizontal ? view.ScrollX() : view.ScrollY(), c.got);
    }
    EXPECT_DOUBLE_EQ(view.ScreenOffsetX(), view.LeadMargin() - view.MinExtent().X - view.ScrollX());
    // A narrower schema takes the bar and the scroll origin away.
    view.SetZoom(0.25);
    view.UpdateScrollBars();
    EXPECT_FALSE(view.HBar().Visible);
    EXPECT_EQ(view.ScrollX(), 0);
    EXPECT_DOUBLE_EQ(view.VisibleCentre().X, view.ContentWidth() / 2);
    EXPECT_DOUBLE_EQ(view.VisibleCentre().Y, view.ContentHeight() / 2);
}

TEST_F(SchemaView, ZoomingTwiceAboutTheCentreWithOneFactorKeepsTheView)
{
    AddUzelAt(doc, 1, 0, 0);
    AddUzelAt(doc, 2, 2000, 1500);
    Bind();
    view.UpdateScrollBars();
    view.ScrollTo(700, 300);
    view.ZoomAt(view.VisibleCentre(), 2);
    const int x = view.ScrollX(), y = view.ScrollY();
    view.ZoomAt(view.VisibleCentre(), 2);
    EXPECT_DOUBLE_EQ(view.Zoom(), 2);
    EXPECT_EQ(view.ScrollX(), x);
    EXPECT_EQ(view.ScrollY(), y);

    // The point under the centre stays under it: schema x of the centre.
    view.ZoomStepAt(false, view.VisibleCentre());
    EXPECT_DOUBLE_EQ(view.Zoom(), 1.5);
    EXPECT_DOUBLE_EQ(view.PrevZoom(), 2);
}

TEST_F(SchemaView, ZoomToRectLeavesRoomForSymbols)
{
    AddUzelAt(doc, 1, 0, 0);
    AddUzelAt(doc, 2, 4000, 4000);
    Bind();
    view.SetZoom(1);
    const TFloatRect r{100, 100, 300, 150}; // the width limits
    view.ZoomToRect(r);
    const double vw = 500 - 16;
    // The rectangle's width plus 6 x ObjScale pixels (at the fitted zoom) fill the box.
    EXPECT_DOUBLE_EQ(view.ObjScale(), 1.5);
    EXPECT_NEAR(200 * view.Zoom() * (vw + 6 * 1.5), vw * vw, 1e-6);
    EXPECT_DOUBLE_EQ(view.PrevZoom(), 1);
    // Its centre is in the middle of the visible area.
    const double cx = 200 * view.Zoom() + view.LeadMargin() - view.ScrollX();
    EXPECT_NEAR(cx, view.VisibleCentre().X, 1);

    // A single point zooms in as far as the screen allows, less the room.
    view.ZoomToRect(TFloatRect{5, 5, 5, 5});
    EXPECT_DOUBLE_EQ(view.Zoom(), 30 * 384 / (384 + 6 * 1.5));
}
