// The 3D view's arithmetic and its right-button drags, without GL.
#include "model/scene3d/GLViewState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Each test starts from a 1000 by 700 client and a box running 0..1000 in X, -300..0 in Y and
// 0..800 in Z, whose centre is (500, -150, 400); the three counters are bumped by the view's
// callbacks so tests can see which changes raise which event.
struct TViewFixture : ::testing::Test {
    TGLViewState view;
    int zooms = 0, rotations = 0, repaints = 0;
    void SetUp() override
    {
        view.SetClientSize(1000, 700);
        view.SetBoxCoords(0, -300, 0, 1000, 0, 800);
        view.OnZoom = [this] { ++zooms; };
        view.OnRotate = [this] { ++rotations; };
        view.OnRepaint = [this] { ++repaints; };
    }
    // Presses at (100, 100) with the first flag set, which the tests treat as the right button,
    // and moves by dx, dy without releasing, so the drag is still open when the caller checks it
    // or escapes it.
    void Drag(bool ctrl, bool shift, int dx, int dy)
    {
        view.MouseDown(true, ctrl, shift, 100, 100);
        view.MouseMove(100 + dx, 100 + dy);
    }
};

// A flat axis grows by 0.005 on each side; an inverted, NaN or infinite axis collapses to
// -0.005..0.005 around zero, and in every case the view matrix must stay finite.
TEST(GLViewState, FlatOrEmptyBoxesGetAThickness)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct {
        TBox3 in;
        TBox3 out;
    } cases[] = {
        {Box3(0, 5, 0, 10, 5, 10), Box3(0, 4.995, 0, 10, 5.005, 10)},
        {Box3(1, 2, 3, 1, 2, 3), Box3(0.995, 1.995, 2.995, 1.005, 2.005, 3.005)},
        // A mine without nodes: min above max.
        {Box3(3.4e38, 3.4e38, 3.4e38, -3.4e38, -3.4e38, -3.4e38),
         Box3(-0.005, -0.005, -0.005, 0.005, 0.005, 0.005)},
        {Box3(nan, 0, 0, nan, 1, 1), Box3(-0.005, 0, 0, 0.005, 1, 1)},
        {Box3(-inf, 0, 0, inf, 1, 1), Box3(-0.005, 0, 0, 0.005, 1, 1)},
    };
    for (const auto& c : cases) {
        // A fresh view for each case, so no box carries over from the one before.
        TGLViewState v;
        v.SetBox(c.in);
        const TBox3& b = v.Box();
        EXPECT_NEAR(b.Corner1.X, c.out.Corner1.X, 1e-12);
        EXPECT_NEAR(b.Corner1.Y, c.out.Corner1.Y, 1e-12);
        EXPECT_NEAR(b.Corner1.Z, c.out.Corner1.Z, 1e-12);
        EXPECT_NEAR(b.Corner2.X, c.out.Corner2.X, 1e-12);
        EXPECT_NEAR(b.Corner2.Y, c.out.Corner2.Y, 1e-12);
        EXPECT_NEAR(b.Corner2.Z, c.out.Corner2.Z, 1e-12);
        for (double m : v.ViewMatrix())
            EXPECT_TRUE(std::isfinite(m));
    }
}

// One scene unit is one pixel at zoom 1, and screen Y runs against scene Y: at zoom 2 the point
// (600, -100, 400) lies 100 right of and 50 above the centre, so it lands at 500 + 2·100 = 700 and
// 350 - 2·50 = 250.
TEST_F(TViewFixture, BoxCentreSitsMidScreenAndOneUnitIsOnePixel)
{
    const TVector3 c = view.Project(Box3Center(view.Box()));
    EXPECT_NEAR(c.X, 500, 1e-9);
    EXPECT_NEAR(c.Y, 350, 1e-9);
    const TVector3 r = view.Project({600, -150, 400});
    EXPECT_NEAR(r.X, 600, 1e-9);
    EXPECT_NEAR(r.Y, 350, 1e-9);
    view.SetZoom(2, false);
    EXPECT_NEAR(view.Project({600, -100, 400}).X, 700, 1e-9);
    EXPECT_NEAR(view.Project({600, -100, 400}).Y, 250, 1e-9);
}

// Ctrl turns one degree per pixel (dx to RotY, dy to RotX), with RotX clamped to ±90 and RotY to
// ±180. Shift zooms by 0.01 per pixel upwards, so -50 gives 1.5 and +50 gives 0.5, held within
// 0.01..20. A plain drag pans by dx and -dy.
TEST_F(TViewFixture, RightDragsRotateZoomAndPan)
{
    struct {
        bool ctrl, shift;
        int dx, dy;
        double rotX, rotY, zoom;
        int panX, panY;
    } cases[] = {
        {true, false, 30, 10, 10, 30, 1, 0, 0},
        {true, true, 30, 10, 10, 30, 1, 0, 0}, // Ctrl wins over Shift
        {false, true, 0, -50, 0, 0, 1.5, 0, 0},
        {false, true, 0, 50, 0, 0, 0.5, 0, 0},
        {false, false, 40, 25, 0, 0, 1, 40, -25}, // pan y upwards
        {true, false, 0, 500, 90, 0, 1, 0, 0},
        {true, false, 0, -500, -90, 0, 1, 0, 0},
        {true, false, 700, 0, 0, 180, 1, 0, 0},
        {true, false, -700, 0, 0, -180, 1, 0, 0},
        {false, true, 0, 500, 0, 0, 0.01, 0, 0},
        {false, true, 0, -5000, 0, 0, 20, 0, 0},
    };
    for (const auto& c : cases) {
        // SetUp and SetView together bring back zero pan and rotation at zoom 1, so each case is
        // measured from the same start.
        SetUp();
        view.SetView(0, 0, 0, 0, 1, false);
        Drag(c.ctrl, c.shift, c.dx, c.dy);
        EXPECT_DOUBLE_EQ(view.RotX(), c.rotX) << c.dx << "," << c.dy;
        EXPECT_DOUBLE_EQ(view.RotY(), c.rotY) << c.dx << "," << c.dy;
        EXPECT_DOUBLE_EQ(view.Zoom(), c.zoom) << c.dx << "," << c.dy;
        EXPECT_EQ(view.PanX(), c.panX);
        EXPECT_EQ(view.PanY(), c.panY);
        // Releasing must end the drag, or the next case's press would continue it.
        view.MouseUp(false, false, false);
        EXPECT_EQ(view.DragMode(), TGLViewState::dmNone);
    }
}

// Without the right button even Ctrl starts no drag, and moves ask for no repaint.
TEST_F(TViewFixture, MovesWithoutTheRightButtonDoNothing)
{
    view.MouseDown(false, true, false, 10, 10);
    view.MouseMove(80, 90);
    EXPECT_EQ(view.DragMode(), TGLViewState::dmNone);
    EXPECT_EQ(repaints, 0);
}

// Auto zoom fits the box at once, blocks Shift drags and refits on resize: 2000 wide gives
// 0.9·min(2, 700/300) = 1.8. Once auto zoom is off, a resize leaves the zoom alone.
TEST_F(TViewFixture, AutoZoomRefitsAndRefusesZoomDrags)
{
    view.SetAutoZoom(true);
    // The box seen from the front is 1000 by 300: its width fills 90 %.
    const double fit = 0.9 * std::min(1000 / 1000.0, 700 / 300.0);
    EXPECT_DOUBLE_EQ(view.Zoom(), fit);
    Drag(false, true, 0, -50);
    EXPECT_EQ(view.DragMode(), TGLViewState::dmNone);
    EXPECT_DOUBLE_EQ(view.Zoom(), fit);
    view.Resize(2000, 700);
    EXPECT_DOUBLE_EQ(view.Zoom(), 0.9 * 2.0);
    view.SetAutoZoom(false);
    view.Resize(500, 700);
    EXPECT_DOUBLE_EQ(view.Zoom(), 0.9 * 2.0);
}

// For each of the three drag kinds, Escape puts back the pan, rotation and zoom held when the
// button went down, and ends the drag. With no drag left, Escape returns false.
TEST_F(TViewFixture, EscapeRestoresTheViewOfTheDragsStart)
{
    view.SetView(5, 6, 10, 20, 1.5, false);
    for (auto [ctrl, shift] : {std::pair{true, false}, {false, true}, {false, false}}) {
        Drag(ctrl, shift, 40, -30);
        EXPECT_TRUE(view.Escape());
        EXPECT_EQ(view.DragMode(), TGLViewState::dmNone);
        EXPECT_EQ(view.PanX(), 5);
        EXPECT_EQ(view.PanY(), 6);
        EXPECT_DOUBLE_EQ(view.RotX(), 10);
        EXPECT_DOUBLE_EQ(view.RotY(), 20);
        EXPECT_DOUBLE_EQ(view.Zoom(), 1.5);
        view.MouseMove(200, 200); // the drag is over
        EXPECT_DOUBLE_EQ(view.Zoom(), 1.5);
    }
    EXPECT_FALSE(view.Escape());
}

// Setting the same zoom raises nothing, and panning raises neither event. SetRotation and
// SetViewValue with index 2 each raise a rotation; the latter sets RotY. A NaN zoom is replaced by
// a finite one of at least 0.01.
TEST_F(TViewFixture, EventsFireOnRequestedZoomAndOnRotation)
{
    view.SetZoom(20, false);
    zooms = rotations = 0;
    view.SetZoom(30, false); // clamped to 20 still fires: requested differs
    EXPECT_EQ(zooms, 1);
    view.SetZoom(20, false); // no change at all
    EXPECT_EQ(zooms, 1);
    view.SetPan(3, 4, true);
    EXPECT_EQ(zooms, 1);
    EXPECT_EQ(rotations, 0);
    view.SetRotation(5, 0, true);
    EXPECT_EQ(rotations, 1);
    EXPECT_EQ(zooms, 1);
    view.SetViewValue(2, 7);
    EXPECT_EQ(rotations, 2);
    EXPECT_DOUBLE_EQ(view.RotY(), 7);
    view.SetView(0, 0, 5, 7, std::numeric_limits<double>::quiet_NaN(), false);
    EXPECT_TRUE(std::isfinite(view.Zoom()));
    EXPECT_GE(view.Zoom(), 0.01);
}

// A centre set with false stays pending and leaves the picture unchanged while only the pan
// changes. The next zoom applies it, zeroes the pan and puts the centre mid-screen, where rotation
// then keeps it.
TEST_F(TViewFixture, NewRotationCentreWaitsForZoomOrRotation)
{
    view.SetPan(30, 40, false);
    const TVector3 before = view.Project({100, -100, 100});
    view.SetRotationCentre(100, -100, 100, false);
    EXPECT_TRUE(view.PendingCentreSet());
    view.SetPan(30, 40, false);
    EXPECT_EQ(view.Project({100, -100, 100}).X, before.X);
    view.SetZoom(2, false);
    EXPECT_FALSE(view.PendingCentreSet());
    EXPECT_EQ(view.PanX(), 0);
    EXPECT_EQ(view.PanY(), 0);
    EXPECT_EQ(view.Centre(), Vector3(100, -100, 100));
    // The centre is now the fixed point of zoom and rotation, mid-screen.
    const TVector3 c = view.Project({100, -100, 100});
    EXPECT_NEAR(c.X, 500, 1e-6);
    EXPECT_NEAR(c.Y, 350, 1e-6);
    view.SetRotation(30, 45, false);
    EXPECT_NEAR(view.Project({100, -100, 100}).X, 500, 1e-6);
}

// Passing true applies the centre already pending and keeps the new one pending until the next
// rotation.
TEST_F(TViewFixture, ApplyFirstMovesToTheCentreAlreadyPending)
{
    view.SetRotationCentre(100, 0, 100, false);
    view.SetRotationCentre(900, 0, 700, true);
    EXPECT_EQ(view.Centre(), Vector3(100, 0, 100));
    EXPECT_TRUE(view.PendingCentreSet());
    view.SetRotation(10, 0, false);
    EXPECT_EQ(view.Centre(), Vector3(900, 0, 700));
}

TEST_F(TViewFixture, TheOrthoVolumeSpansTheClientAroundTheBox)
{
    // The ortho volume spans the client in pixels around the box.
    EXPECT_DOUBLE_EQ(view.ViewBox().Corner2.X - view.ViewBox().Corner1.X, 1000);
    EXPECT_DOUBLE_EQ(view.ViewBox().Corner2.Y - view.ViewBox().Corner1.Y, 700);
    // The depth range lies around the centre, not around the origin.
    EXPECT_DOUBLE_EQ((view.OrthoBox().Corner1.Z + view.OrthoBox().Corner2.Z) / 2, view.Centre().Z);
}

// Boxes of mines in scene order (x = X, y = Z, z = Y).
const TBox3 kMineBoxes[] = {
    Box3(11642, -724, 8330, 13665, 194.5, 10310), // the sample mine
    Box3(5411642, -724, 6108330, 5413665, 194.5, 6110310), // at survey coordinates
    Box3(20000, -900, 30000, 20500, -100, 36000), // long from north to south
    Box3(0, -3, 0, 8, 0, 5), // small, at the origin
    Box3(-500, -400, -500, 500, -400, 500), // flat
};

// Every corner in the clip volume; with Window, inside the client too.
void ExpectBoxInside(const TGLViewState& v, bool Window, const std::string& what)
{
    // The bits of i pick each corner: bit 0 chooses X, bit 1 Y and bit 2 Z, so i = 5 is
    // (Corner2.X, Corner1.Y, Corner2.Z). Its transformed Z must lie strictly inside -1..1, and
    // with Window its projection must stay at least one pixel inside the client.
    const TBox3& b = v.Box();
    for (int i = 0; i < 8; ++i) {
        const TVector3 c{i & 1 ? b.Corner2.X : b.Corner1.X, i & 2 ? b.Corner2.Y : b.Corner1.Y,
                         i & 4 ? b.Corner2.Z : b.Corner1.Z};
        const TVector3 n = TransformPoint(v.ViewMatrix(), c);
        EXPECT_GT(n.Z, -1) << what << " corner " << i;
        EXPECT_LT(n.Z, 1) << what << " corner " << i;
        if (Window) {
            const TVector3 p = v.Project(c);
            EXPECT_GE(p.X, 1) << what << " corner " << i;
            EXPECT_LE(p.X, v.ClientWidth() - 1) << what << " corner " << i;
            EXPECT_GE(p.Y, 1) << what << " corner " << i;
            EXPECT_LE(p.Y, v.ClientHeight() - 1) << what << " corner " << i;
        }
    }
}

// Every box, at the clamp limits and at zoom 1, under thirteen turns and a fixed pan, must stay in
// depth. The check is repeated after moving the rotation centre to a corner and turning again with
// the two angles swapped.
TEST(GLViewState, TheWholeBoxStaysInTheDepthRangeAfterAnyTurn)
{
    const double turns[][2] = {{0, 0},   {80, 0},   {-80, 0}, {90, 0},    {-90, 0},  {0, 80},   {0, -80},
                               {0, 180}, {0, -180}, {45, 80}, {-30, 135}, {90, 180}, {-90, -90}};
    for (const TBox3& box : kMineBoxes)
        for (double zoom : {0.01, 1.0, 20.0})
            for (const auto& t : turns) {
                TGLViewState v;
                v.SetClientSize(619, 504);
                v.SetBox(box);
                v.SetView(37, -25, t[0], t[1], zoom, false);
                const std::string what = "box at " + std::to_string(box.Corner1.X) + " zoom " +
                                         std::to_string(zoom) + " turn " + std::to_string(t[0]) + "," +
                                         std::to_string(t[1]);
                ExpectBoxInside(v, false, what);
                // A new rotation centre at a corner of the box, then the turn.
                v.SetRotationCentre(box.Corner2.X, box.Corner1.Y, box.Corner2.Z, false);
                v.SetRotation(t[1], t[0], false);
                ExpectBoxInside(v, false, what + " about a corner");
            }
}

// The drags build on one another for each box, starting from the fitting zoom, so the view drifts
// far from its start; the box must still stay in depth after each release.
TEST(GLViewState, RightDragsOfEveryKindKeepTheBoxInTheDepthRange)
{
    struct {
        bool ctrl, shift;
        int dx, dy;
    } drags[] = {{true, false, 80, 0},     {true, false, 0, 80},   {true, false, -80, -45},
                 {true, false, 400, 300},  {false, true, 0, -300}, {false, true, 0, 80},
                 {false, false, 500, -400}};
    for (const TBox3& box : kMineBoxes) {
        TGLViewState v;
        v.SetClientSize(800, 600);
        v.SetBox(box);
        v.SetViewValue(0, v.FitZoom());
        for (const auto& d : drags) {
            v.MouseDown(true, d.ctrl, d.shift, 300, 300);
            v.MouseMove(300 + d.dx, 300 + d.dy);
            v.MouseUp(false, false, false);
            ExpectBoxInside(v, false,
                            "box at " + std::to_string(box.Corner1.X) + " after " + std::to_string(d.dx) +
                                "," + std::to_string(d.dy));
        }
    }
}

// A working's outline lies 0.1 m outside its faces: a 24-bit depth buffer
// must still see which is in front, at whatever coordinates the mine lies.
TEST(GLViewState, DepthTellsATenthOfAMetreApartInTwentyFourBits)
{
    for (const TBox3& box : kMineBoxes)
        for (double zoom : {0.05, 1.0}) {
            TGLViewState v;
            v.SetClientSize(800, 600);
            v.SetBox(box);
            v.SetView(0, 0, 30, 40, zoom, false);
            const TVector3 c = Box3Center(box);
            // 2 / 2^24 is one step of the -1..1 depth range in 24 bits. The 0.1 m offset must span
            // more than four steps, even for the box at survey coordinates near 5.4e6.
            const double step = 2.0 / (1 << 24);
            const double a = TransformPoint(v.ViewMatrix(), {c.X, c.Y, c.Z}).Z;
            const double b = TransformPoint(v.ViewMatrix(), {c.X, c.Y + 0.1, c.Z}).Z;
            EXPECT_GT(std::fabs(a - b), 4 * step) << "box at " << box.Corner1.X << " zoom " << zoom;
        }
}

// The fitting zoom must keep every corner inside the client for each box, client shape and turn.
// Unless the zoom sits at a clamp limit, the wider of the two projected extents must also fill
// more than 85 % of its client side.
TEST(GLViewState, TheFittingZoomShowsTheWholeBoxAsTurned)
{
    const double turns[][2] = {{0, 0}, {90, 0}, {0, 90}, {30, 40}, {-20, -150}};
    const int clients[][2] = {{619, 504}, {1200, 300}, {300, 900}};
    for (const TBox3& box : kMineBoxes)
        for (const auto& size : clients)
            for (const auto& t : turns) {
                TGLViewState v;
                v.SetClientSize(size[0], size[1]);
                v.SetBox(box);
                v.SetView(0, 0, t[0], t[1], 1, false);
                v.SetViewValue(0, v.FitZoom());
                const std::string what = "box at " + std::to_string(box.Corner1.X) + " in " +
                                         std::to_string(size[0]) + "x" + std::to_string(size[1]) + " turn " +
                                         std::to_string(t[0]) + "," + std::to_string(t[1]);
                ExpectBoxInside(v, true, what);
                // Fitted, not merely inside: one direction is nearly filled.
                double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
                for (int i = 0; i < 8; ++i) {
                    const TBox3& b = v.Box();
                    const TVector3 p =
                        v.Project({i & 1 ? b.Corner2.X : b.Corner1.X, i & 2 ? b.Corner2.Y : b.Corner1.Y,
                                   i & 4 ? b.Corner2.Z : b.Corner1.Z});
                    minX = std::min(minX, p.X);
                    maxX = std::max(maxX, p.X);
                    minY = std::min(minY, p.Y);
                    maxY = std::max(maxY, p.Y);
                }
                if (v.Zoom() > 0.01 && v.Zoom() < 20)
                    EXPECT_GT(std::max((maxX - minX) / size[0], (maxY - minY) / size[1]), 0.85) << what;
            }
}

} // namespace
