/*
 * Tests for TMapGeometry, which fits a schema into a small map picture and tracks the frame that
 * follows the main view's scroll. Schema builds a view input with 40-unit margins, an 800 x 600
 * client and 16-pixel bars, and Map runs ComputeMapExtent and then ComputeMapViewport on it. The
 * tests check how the extent is scaled and centred, and how the frame's size and position follow
 * the scroll and the visible bars. They also check the smallest frame size and that degenerate
 * input still gives finite results. The rest cover the mouse handling that turns clicks and drags
 * on the map into a new scroll position.
 */
#include "model/schema/MapGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A schema of Width x Height at zoom 1 with 40-pixel margins, shown in an
// 800 x 600 box without bars.
TMapViewInput Schema(double Width, double Height, double Zoom = 1)
{
    TMapViewInput v;
    v.Zoom = Zoom;
    v.LabelScale = 1;
    // The lead and trail margins add 80 units to each direction's total. The label overhang test
    // shows that they count divided by the zoom: at zoom 2 they add 80 / 2.
    v.LeadMargin = v.TrailMargin = 40;
    v.ShemaWidth = Width;
    v.ShemaHeight = Height;
    v.ClientWidth = 800;
    v.ClientHeight = 600;
    // The bars are 16 pixels. A visible vertical bar leaves 784 of the 800-pixel width, and a
    // horizontal one leaves 584 of the 600-pixel height, as the viewport test expects.
    v.HBarHeight = v.VBarWidth = 16;
    return v;
}

// The default map is 300 x 200 pixels. The order of the calls matters: the viewport is placed from
// the MapExtent and MapScale that ComputeMapExtent leaves in the geometry.
TMapGeometry Map(const TMapViewInput& View, int Width = 300, int Height = 200)
{
    TMapGeometry g;
    g.ComputeMapExtent(View, Width, Height);
    g.ComputeMapViewport(View);
    return g;
}

// Degenerate inputs have zero sizes or zooms, so the tests check that no edge is infinite or NaN.
bool Finite(const TFloatRect& R)
{
    return std::isfinite(R.Left) && std::isfinite(R.Top) && std::isfinite(R.Right) && std::isfinite(R.Bottom);
}

TEST(MapGeometry, ExtentIsCentredAndScaledWithTheMargins)
{
    // 280 x 180 schema units in all: the width decides, s = 300 / 280.
    const TMapGeometry g = Map(Schema(200, 100));
    EXPECT_DOUBLE_EQ(g.MapScale, 300.0 / 280);
    // The margins are scaled by a second factor, taken from one pixel more in each direction. Here
    // 301 / 280 ≈ 1.075 is less than 201 / 180 ≈ 1.117, so the width decides again and each
    // 80-unit margin pair becomes 86 pixels.
    const double s1 = std::min(301.0 / 280, 201.0 / 180);
    // Worked through: ew = 200 * 300 / 280 + 86 ≈ 300.29 and eh ≈ 107.14 + 86 = 193.14. Once
    // centred, Left ≈ -0.14 and Top ≈ 3.43.
    const double ew = 200 * g.MapScale + s1 * 80, eh = 100 * g.MapScale + s1 * 80;
    EXPECT_DOUBLE_EQ(g.MapExtent.Left, (300 - ew) / 2);
    EXPECT_DOUBLE_EQ(g.MapExtent.Top, (200 - eh) / 2);
    EXPECT_DOUBLE_EQ(g.MapExtent.Right - g.MapExtent.Left, ew);
    EXPECT_DOUBLE_EQ(g.MapExtent.Bottom - g.MapExtent.Top, eh);
}

TEST(MapGeometry, LabelOverhangCountsAtTheLabelScale)
{
    TMapViewInput v = Schema(200, 100, 2);
    v.LabelScale = 1.5;
    v.LabelOverhangX = 30;
    // q = 2 / 1.5: 30 / q + 200 + 80 / 2 units wide.
    const TMapGeometry g = Map(v, 300, 1000);
    EXPECT_DOUBLE_EQ(g.MapScale, 300 / (30 / (2 / 1.5) + 200 + 40));
}

TEST(MapGeometry, SchemaThatFitsGivesViewportCoveringTheField)
{
    const TMapGeometry g = Map(Schema(200, 100));
    // With nothing to scroll, the frame is exactly the whole extent rectangle.
    EXPECT_EQ(g.MapViewport, g.MapExtent);
}

TEST(MapGeometry, ViewportFollowsScrollAndLeavesOutVisibleBars)
{
    const struct {
        bool hBar, vBar;
        double width, height;
    } cases[] = {
        {false, false, 800, 600},
        {true, false, 800, 584},
        {false, true, 784, 600},
        {true, true, 784, 584},
    };
    for (const auto& c : cases) {
        // At 10080 x 8080 units the height ratio 200 / 8080 is the smaller one, so k ≈ 0.0248 map
        // pixels per unit. At zoom 1 a scroll of 1000 moves the frame by 1000 * k.
        TMapViewInput v = Schema(10000, 8000);
        v.ScrollX = 1000;
        v.ScrollY = 500;
        v.HBarVisible = c.hBar;
        v.VBarVisible = c.vBar;
        const TMapGeometry g = Map(v);
        const double k = g.MapScale;
        SCOPED_TRACE(testing::Message() << c.hBar << c.vBar);
        EXPECT_DOUBLE_EQ(g.MapViewport.Left, g.MapExtent.Left + 1000 * k);
        EXPECT_DOUBLE_EQ(g.MapViewport.Top, g.MapExtent.Top + 500 * k);
        // The frame spans the client area less each visible bar, times k. EXPECT_NEAR allows for
        // rounding in the subtraction.
        EXPECT_NEAR(g.MapViewport.Right - g.MapViewport.Left, c.width * k, 1e-9);
        EXPECT_NEAR(g.MapViewport.Bottom - g.MapViewport.Top, c.height * k, 1e-9);
    }
}

TEST(MapGeometry, ViewportKeepsFivePixelsAtHighZoom)
{
    // A huge schema at zoom 30: the visible part is far below one map pixel.
    const struct {
        int scrollX, scrollY;
        bool atEnd;
    } cases[] = {{0, 0, false}, {2'999'000, 1'499'000, true}};
    for (const auto& c : cases) {
        // At zoom 30, 800 client pixels cover about 27 units. The width ratio gives about 0.003
        // map pixels per unit, so that is about 0.08 map pixels, and the frame is enlarged to 5 x
        // 5.
        TMapViewInput v = Schema(100000, 50000, 30);
        v.ScrollX = c.scrollX;
        v.ScrollY = c.scrollY;
        const TMapGeometry g = Map(v);
        SCOPED_TRACE(c.scrollX);
        EXPECT_DOUBLE_EQ(g.MapViewport.Right - g.MapViewport.Left, 5);
        EXPECT_DOUBLE_EQ(g.MapViewport.Bottom - g.MapViewport.Top, 5);
        EXPECT_GE(g.MapViewport.Left, g.MapExtent.Left);
        EXPECT_GE(g.MapViewport.Top, g.MapExtent.Top);
        if (c.atEnd) {
            EXPECT_LE(g.MapViewport.Right, g.MapExtent.Right);
            EXPECT_LE(g.MapViewport.Bottom, g.MapExtent.Bottom);
        } else {
            // At scroll 0 the enlarged frame starts exactly at the extent's corner.
            EXPECT_DOUBLE_EQ(g.MapViewport.Left, g.MapExtent.Left);
            EXPECT_DOUBLE_EQ(g.MapViewport.Top, g.MapExtent.Top);
        }
    }
}

TEST(MapGeometry, DegenerateSchemasStayFiniteAndScrollNothing)
{
    const struct {
        const char* name;
        TMapViewInput view;
        int width, height;
    } cases[] = {
        {"empty mine", Schema(0, 0), 300, 200},
        {"zero width", Schema(0, 500), 300, 200},
        {"zero height", Schema(500, 0), 300, 200},
        {"no zoom yet", Schema(500, 300, 0), 300, 200},
        {"no margins",
         [] {
             TMapViewInput v = Schema(0, 0);
             v.LeadMargin = v.TrailMargin = 0;
             return v;
         }(),
         300, 200},
        {"no label scale",
         [] {
             TMapViewInput v = Schema(200, 100);
             v.LabelScale = 0;
             v.LabelOverhangX = 10;
             return v;
         }(),
         300, 200},
        {"map of no size", Schema(200, 100), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case must give finite numbers and an extent that stays within a pixel of the map's
        // own width.
        TMapGeometry g = Map(c.view, c.width, c.height);
        EXPECT_TRUE(std::isfinite(g.MapScale));
        EXPECT_TRUE(Finite(g.MapExtent));
        EXPECT_TRUE(Finite(g.MapViewport));
        EXPECT_GE(g.MapExtent.Left, -1);
        EXPECT_LE(g.MapExtent.Right, c.width + 1);
        // A zero scale leaves no map to act on, so both a drag and a left click must return no
        // scroll. The grab point gets a defined value before DragMapViewport is called.
        if (g.MapScale == 0) {
            g.GrabX = g.GrabY = 0;
            EXPECT_FALSE(g.DragMapViewport(10, 10, c.view.Zoom).has_value());
            EXPECT_FALSE(g.MouseDown(1, 1, true, c.view.Zoom).has_value());
        }
    }
    // Zoom 0 leaves nothing to fit.
    EXPECT_EQ(Map(Schema(500, 300, 0)).MapScale, 0);
}

// The schema is large and the view is scrolled into its middle, so the frame is much smaller than
// the extent and sits well inside it. That leaves room to click beside the frame.
struct MapMouse : ::testing::Test {
    // 10000 x 8000 units at zoom 2, scrolled into the middle.
    TMapViewInput view = [] {
        TMapViewInput v = Schema(10000, 8000, 2);
        v.ScrollX = 6000;
        v.ScrollY = 5000;
        return v;
    }();
    TMapGeometry g = Map(view);
    double s() const { return g.MapScale; }
    // Turns the frame's offset from the extent's corner back into scroll pixels. It divides by
    // MapScale to get schema units, multiplies by the zoom of 2 and rounds. The scroll that a
    // mouse call returns must equal this.
    TPoint Expected() const
    {
        return {int(std::nearbyint((g.MapViewport.Left - g.MapExtent.Left) / s() * 2)),
                int(std::nearbyint((g.MapViewport.Top - g.MapExtent.Top) / s() * 2))};
    }
};

TEST_F(MapMouse, ClickOnFieldCornerBesideFrameGoesToTheOrigin)
{
    ASSERT_GT(g.MapViewport.Left, g.MapExtent.Left + 10);
    // The assert above puts this click outside the frame, so the frame is centred on the corner.
    // Both the scroll and the frame clamp to the origin, and no drag starts.
    const auto scroll = g.MouseDown(g.MapExtent.Left, g.MapExtent.Top, true, view.Zoom);
    ASSERT_TRUE(scroll.has_value());
    EXPECT_EQ(*scroll, (TPoint{0, 0}));
    EXPECT_DOUBLE_EQ(g.MapViewport.Left, g.MapExtent.Left);
    EXPECT_DOUBLE_EQ(g.MapViewport.Top, g.MapExtent.Top);
    EXPECT_FALSE(g.Dragging);
}

TEST_F(MapMouse, ClickBesideFrameCentresItOnThePointer)
{
    const double w = g.MapViewport.Right - g.MapViewport.Left;
    const double x = g.MapExtent.Left + 100, y = g.MapExtent.Top + 60;
    const auto scroll = g.MouseDown(x, y, true, view.Zoom);
    ASSERT_TRUE(scroll.has_value());
    // Centring keeps the frame's width and puts its left edge half a width left of the pointer.
    EXPECT_DOUBLE_EQ(g.MapViewport.Left, x - w / 2);
    EXPECT_EQ(*scroll, Expected());
    EXPECT_NEAR(g.MapViewport.Right - g.MapViewport.Left, w, 1e-9);
}

TEST_F(MapMouse, RightClickBesideFrameDoesNothing)
{
    const TFloatRect before = g.MapViewport;
    // Only the left button (true) moves the frame. A right click returns nothing and leaves the
    // frame where it was.
    EXPECT_FALSE(g.MouseDown(g.MapExtent.Left + 1, g.MapExtent.Top + 1, false, view.Zoom));
    EXPECT_EQ(g.MapViewport, before);
    EXPECT_FALSE(g.Dragging);
}

TEST_F(MapMouse, DraggingTheFrameScrollsByTheMapScale)
{
    const TFloatRect start = g.MapViewport;
    const double x = start.Left + 2, y = start.Top + 3;
    // A press inside the frame returns no scroll. It starts a drag and records the pointer's
    // offset from the frame's top-left corner as the grab point (2, 3).
    EXPECT_FALSE(g.MouseDown(x, y, true, view.Zoom).has_value());
    ASSERT_TRUE(g.Dragging);
    EXPECT_NEAR(g.GrabX, 2, 1e-9);
    EXPECT_NEAR(g.GrabY, 3, 1e-9);

    // The frame moves by the pointer's own change in map pixels, and the returned scroll follows
    // from the new frame, as in Expected.
    const auto scroll = g.MouseMove(x + 10, y - 4, view.Zoom);
    ASSERT_TRUE(scroll.has_value());
    EXPECT_NEAR(g.MapViewport.Left, start.Left + 10, 1e-9);
    EXPECT_NEAR(g.MapViewport.Top, start.Top - 4, 1e-9);
    EXPECT_EQ(*scroll, Expected());

    g.MouseUp();
    EXPECT_FALSE(g.Dragging);
    // After MouseUp, further moves return nothing.
    EXPECT_FALSE(g.MouseMove(x + 50, y, view.Zoom).has_value());
}

TEST_F(MapMouse, FrameDraggedBeyondTheExtentStopsAndTakesTheGrabAnew)
{
    const double w = g.MapViewport.Right - g.MapViewport.Left;
    const double x = g.MapViewport.Left + 1, y = g.MapViewport.Top + 1;
    g.MouseDown(x, y, true, view.Zoom);
    const double farX = g.MapExtent.Right + 500;
    // Past the right edge the frame stops flush with it. The grab point is reset to the pointer's
    // offset from the clamped left edge, farX - (Right - w).
    g.MouseMove(farX, y, view.Zoom);
    EXPECT_DOUBLE_EQ(g.MapViewport.Right, g.MapExtent.Right);
    EXPECT_DOUBLE_EQ(g.GrabX, farX - (g.MapExtent.Right - w));
    // Coming back, the frame follows at once: the grab point is the new one.
    g.MouseMove(farX - 20, y, view.Zoom);
    EXPECT_DOUBLE_EQ(g.MapViewport.Right, g.MapExtent.Right - 20);

    // Past the top-left corner the frame clamps to the extent's corner on both axes.
    g.MouseMove(g.MapExtent.Left - 900, g.MapExtent.Top - 900, view.Zoom);
    EXPECT_DOUBLE_EQ(g.MapViewport.Left, g.MapExtent.Left);
    EXPECT_DOUBLE_EQ(g.MapViewport.Top, g.MapExtent.Top);
    // A second move to the same point still returns a scroll, here {0, 0}.
    EXPECT_EQ(*g.MouseMove(g.MapExtent.Left - 900, g.MapExtent.Top - 900, view.Zoom), (TPoint{0, 0}));
}

} // namespace
