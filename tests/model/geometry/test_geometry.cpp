/*
 * Table-driven tests of the geometry helpers: angle normalisation, whole-degree trig lookup,
 * ratios, segment intersection and overlap, float point and rectangle conversion and arithmetic,
 * their stream form, offset points along segments, and zoom steps. Each case array pairs inputs
 * with the expected outputs, including NaN, infinities and degenerate zero-length segments, and a
 * loop compares them. The only state outside a test is the trig tables that CosDeg and SinDeg
 * read.
 */
#include "model/geometry/FloatGeom.h"
#include "model/geometry/MathUtils.h"
#include "model/geometry/Utils2D.h"

#include "model/base/ByteStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Compares both coordinates to within 1e-12, labelling a failure with what.
void ExpectPoint(const TFloatPoint& p, double x, double y, const char* what = "")
{
    EXPECT_NEAR(p.X, x, 1e-12) << what;
    EXPECT_NEAR(p.Y, y, 1e-12) << what;
}

} // namespace

// ---- angles ------------------------------------------------------------------

TEST(Angles, NormalizeAngle)
{
    struct Case { double in, out; };
    // -360.5 comes to 359.5 after whole turns are added. NaN and both infinities give 0 rather
    // than NaN.
    const Case cases[] = {{-90, 270}, {720, 0},   {359.9, 359.9}, {0, 0},  {-720, 0},
                          {405, 45},  {-360.5, 359.5}, {std::nan(""), 0}, {kInf, 0}, {-kInf, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(NormalizeAngle(c.in), c.out, 1e-12) << c.in;
    // Whole angles reduce exactly, so stored angles compare equal.
    EXPECT_EQ(NormalizeAngle(370), 10.0);
    // A tiny negative angle must give exactly 0. Adding 360 would round to 360.0, which would not
    // compare equal to 0.
    EXPECT_EQ(NormalizeAngle(-1e-300), 0.0);
}

TEST(Angles, TableFunctionsReadWholeDegrees)
{
    // There are 361 entries, so index 360 is valid and holds the same angle as index 0.
    EXPECT_EQ(CosTable.size(), 361u);
    EXPECT_NEAR(CosTable[60], 0.5, 1e-15);
    EXPECT_NEAR(SinTable[30], 0.5, 1e-15);
    EXPECT_EQ(CosTable[360], 1.0);
    EXPECT_NEAR(SinTable[360], 0.0, 1e-15);

    struct Case { double angle; int index; };
    // The angle is normalised, then rounded to a whole degree, with halves going to even: 0.5
    // gives 0 and 1.5 gives 2. -0.4 becomes 359.6 and rounds to 360, and 725 reduces to 5.
    const Case cases[] = {{359.6, 360}, {359.4, 359}, {0.5, 0}, {1.5, 2}, {-90, 270},
                          {725, 5},     {-0.4, 360},  {1e300, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(CosDeg(c.angle), CosTable[std::size_t(c.index)]) << c.angle;
        EXPECT_EQ(SinDeg(c.angle), SinTable[std::size_t(c.index)]) << c.angle;
    }
    // Not a number or infinite: angle 0, never an index outside the tables.
    for (double bad : {std::nan(""), kInf, -kInf}) {
        EXPECT_EQ(CosDeg(bad), 1.0);
        EXPECT_EQ(SinDeg(bad), 0.0);
    }
    // Filling the tables again keeps their values; index 360 still reads 1.
    InitTrigTables();
    EXPECT_EQ(CosTable[360], 1.0);
}

TEST(Angles, SafeRatio)
{
    struct Case { double p, q, d, out; };
    // The result is (q - p) / d at float precision: 3/5 gives the float 0.6, and (1 - 2)/2 gives
    // -0.5. 1.00000001 rounds to exactly 1.0f and is kept, while 1.0000001 and 2 stay above 1 and
    // give 0, as do d = 0, NaN and an infinite d.
    const Case cases[] = {
        {0, 5, 0, 0},           {0, 1.0000001, 1, 0}, {0, 1.00000001, 1, 1},
        {2, 1, 2, -0.5},        {0, 3, 5, double(0.6f)}, {0, 2, 1, 0},
        {0, std::nan(""), 1, 0}, {0, 1, kInf, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SafeRatio(c.p, c.q, c.d), c.out) << c.q << "/" << c.d;
        EXPECT_EQ(SafeRatio2(c.p, c.q, c.d), c.out);
    }
}

TEST(Angles, SmallFunctions)
{
    EXPECT_FALSE(std::signbit(MinSingle(0.0f, -0.0f))); // equal: the first
    // MaxSingle also returns its first argument on a tie, so signed zeros keep their order.
    EXPECT_TRUE(std::signbit(MaxSingle(-0.0f, 0.0f)));
    EXPECT_EQ(MinSingle(2, 1), 1);
    EXPECT_EQ(MaxSingle(1, 2), 2);
    // Only direction counts: (1,0) against (0,3) is perpendicular, so 0. (1,1) against (-2,-2) is
    // opposite, so -1.
    EXPECT_NEAR(CosAngle(1, 0, 0, 3), 0, 1e-15);
    EXPECT_NEAR(CosAngle(1, 1, -2, -2), -1, 1e-15);

    double a, b, c;
    // The line a·x + b·y + c = 0 passes through both the float point and the integer point. With
    // small whole inputs both sums come out exactly 0.
    LineCoefsFloatInt(FloatPoint(1, 2), Point(4, 6), a, b, c);
    EXPECT_EQ(a * 1 + b * 2 + c, 0);
    EXPECT_EQ(a * 4 + b * 6 + c, 0);
}

// ---- segments ------------------------------------------------------------------

TEST(Segments, Intersect)
{
    struct Case {
        double x1, y1, x2, y2, x3, y3, x4, y4;
        bool meet;
        double x, y;
    };
    // NoIntersection is the sentinel written to x and y whenever the segments do not meet.
    const double no = NoIntersection;
    const Case cases[] = {
        {0, 0, 10, 10, 0, 10, 10, 0, true, 5, 5},     // crossing
        {0, 0, 10, 0, 0, 5, 10, 5, false, no, no},    // parallel
        {0, 5, 10, 5, 0, 0, 10, 0, false, no, no},
        {10, 5, 0, 5, 0, 0, 10, 0, false, no, no},
        {0, 0, 10, 0, 5, 0, 5, 5, true, 5, 0},        // touching at an end
        {0, 0, 10, 0, 20, -5, 20, 5, false, no, no},  // lines cross beyond segment 1
        // Collinear: an end of the first segment inside the second's X range,
        // the second end winning; so the argument order matters.
        {0, 0, 10, 0, 5, 0, 20, 0, true, 10, 0},
        {5, 0, 20, 0, 0, 0, 10, 0, true, 5, 0},
        {0, 0, 10, 0, 20, 0, 5, 0, true, 10, 0},
        {0, 0, 20, 0, 5, 0, 10, 0, false, no, no},    // second inside the first
        {5, 0, 10, 0, 0, 0, 20, 0, true, 10, 0},
        {0, 0, 1, 0, 5, 0, 6, 0, false, no, no},
        {0, 0, 10, 10, 5, 5, 20, 20, true, 10, 10},
        {0, 0, 0, 10, 0, 5, 0, 20, false, no, no},    // collinear vertical
    };
    for (const auto& c : cases) {
        // x and y start at 1 so the test shows they are always overwritten, with the sentinel on a
        // miss.
        double x = 1, y = 1;
        EXPECT_EQ(SegmentsIntersect(x, y, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4), c.meet)
            << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2 << " / " << c.x3 << "," << c.y3
            << "-" << c.x4 << "," << c.y4;
        EXPECT_NEAR(x, c.x, 1e-12);
        EXPECT_NEAR(y, c.y, 1e-12);
    }
    double x = 0, y = 0;
    // A NaN coordinate gives no meeting and sets the sentinel.
    EXPECT_FALSE(SegmentsIntersect(x, y, std::nan(""), 0, 1, 1, 0, 1, 1, 0));
    EXPECT_EQ(x, NoIntersection);
}

TEST(Segments, CrossAndBoxes)
{
    const auto P = FloatPoint;
    // A shared end point counts as a crossing. The last case misses because x = 11 lies past the
    // first segment's end.
    EXPECT_TRUE(SegmentsCross(P(0, 0), P(10, 0), P(10, 0), P(10, 10))); // shared end
    EXPECT_TRUE(SegmentsCross(P(0, 0), P(10, 10), P(0, 10), P(10, 0)));
    EXPECT_FALSE(SegmentsCross(P(0, 0), P(10, 0), P(0, 1), P(10, 2)));
    EXPECT_FALSE(SegmentsCross(P(0, 0), P(10, 0), P(11, -1), P(11, 1)));

    // Each box grows by the margin. The X ranges [0,1] and [2,3] grown by 0.5 meet at 1.5, while
    // 0.4 leaves a gap. In the third case the Y ranges [0,1] and [3,4] stay apart.
    EXPECT_TRUE(SegmentBoxesOverlap(P(0, 0), P(1, 1), P(2, 0), P(3, 1), 0.5)); // touch
    EXPECT_FALSE(SegmentBoxesOverlap(P(0, 0), P(1, 1), P(2, 0), P(3, 1), 0.4));
    EXPECT_FALSE(SegmentBoxesOverlap(P(0, 0), P(1, 1), P(0, 3), P(1, 4), 0.5));
}

TEST(Segments, IntersectsRect)
{
    const auto P = FloatPoint;
    const TFloatRect r = FloatRect(0, 0, 10, 10);
    struct Case { TFloatPoint p1, p2; bool hit; };
    const Case cases[] = {
        {P(15, 5), P(20, 6), true},    // wholly outside, its line crosses the right side
        {P(2, 2), P(8, 3), true},      // inside
        {P(-5, 20), P(20, 20), false}, // line parallel below the rectangle
        {P(5, 5), P(5, 5), true},      // a point inside
        {P(10, 0), P(10, 0), true},    // a point on a corner
        {P(11, 5), P(11, 5), false},
        {P(2, 2), P(8, 8), false},     // through two corners: no side strictly
    };
    for (const auto& c : cases)
        EXPECT_EQ(SegmentIntersectsRect(c.p1, c.p2, r), c.hit)
            << c.p1.X << "," << c.p1.Y << "-" << c.p2.X << "," << c.p2.Y;
}

TEST(Segments, InterpolateAlong)
{
    // The value at point (3,0) is interpolated between A (0,0), with value 10, and B (10,0), with
    // value 20. It is 3/10 of the way, so 10 + 0.3 × 10 = 13. In the last case the point lies at
    // twice the length, so the result extrapolates to 2.
    EXPECT_EQ(InterpolateAlong(3, 0, 0, 0, 5, 10, 0, 5), 5);
    EXPECT_DOUBLE_EQ(InterpolateAlong(3, 0, 0, 0, 10, 10, 0, 20), 13);
    EXPECT_DOUBLE_EQ(InterpolateAlong(3, 0, 0, 0, 20, 10, 0, 10), 17); // measured from B
    EXPECT_DOUBLE_EQ(InterpolateAlong(3, 4, 1, 1, 10, 1, 1, 20), 10);  // A = B
    EXPECT_DOUBLE_EQ(InterpolateAlong(20, 0, 0, 0, 0, 10, 0, 1), 2);   // t beyond 1
}

// ---- float points and rectangles -------------------------------------------------

TEST(FloatGeom, Conversions)
{
    struct Case { double x, y; TPoint trunc, round; };
    // Conversion either truncates toward zero or rounds half to even: 2.5 gives 2 and 3.5 gives 4.
    // NaN gives 0, and 1e20 is clamped to INT32_MAX.
    const Case cases[] = {{-2.7, 3.7, {-2, 3}, {-3, 4}},
                          {2.5, 3.5, {2, 3}, {2, 4}},
                          {std::nan(""), 1e20, {0, INT32_MAX}, {0, INT32_MAX}}};
    for (const auto& c : cases) {
        EXPECT_EQ(FloatPointToPoint(FloatPoint(c.x, c.y)), c.trunc) << c.x;
        EXPECT_EQ(FloatPointToPointRound(FloatPoint(c.x, c.y)), c.round) << c.x;
    }
    // Each coordinate is truncated toward zero (-1.9 gives -1, -0.5 gives 0), and reversed sides
    // are not reordered.
    EXPECT_EQ(FloatRectToRect(FloatRect(-1.9, 1.9, 2.5, -0.5)), Rect(-1, 1, 2, 0));
    EXPECT_EQ(RectToFloatRect(Rect(1, 2, 3, 4)), FloatRect(1, 2, 3, 4));
    EXPECT_EQ(EmptyRect, Rect(0, 0, 0, 0));
}

TEST(FloatGeom, RectangleArithmetic)
{
    TFloatRect r;
    // Rectangles that share only the side x = 10 still intersect, giving a zero-width result.
    EXPECT_TRUE(IntersectFloatRect(r, FloatRect(0, 0, 10, 10), FloatRect(10, 0, 20, 10)));
    EXPECT_EQ(r, FloatRect(10, 0, 10, 10));
    r = FloatRect(1, 1, 1, 1);
    // On no overlap the result is reset to all zeros.
    EXPECT_FALSE(IntersectFloatRect(r, FloatRect(0, 0, 10, 10), FloatRect(11, 0, 20, 10)));
    EXPECT_EQ(r, FloatRect(0, 0, 0, 0));
    TFloatRect b = FloatRect(5, 5, 20, 20);
    // The output may be the same object as an input.
    EXPECT_TRUE(IntersectFloatRect(b, FloatRect(0, 0, 10, 10), b)); // result in an argument
    EXPECT_EQ(b, FloatRect(5, 5, 10, 10));

    // The union is always computed; a zero coordinate answers false.
    EXPECT_FALSE(UnionFloatRect(r, FloatRect(0, 1, 5, 5), FloatRect(2, 2, 8, 9)));
    EXPECT_EQ(r, FloatRect(0, 1, 8, 9));
    EXPECT_TRUE(UnionFloatRect(r, FloatRect(-1, 1, 5, 5), FloatRect(2, 2, 8, 9)));
    EXPECT_EQ(r, FloatRect(-1, 1, 8, 9));

    r = FloatRect(5, 5, 5, 5);
    // The rectangle grows to take in the point (3,7): left becomes 3 and bottom becomes 7.
    ExpandFloatRect(r, 3, 7);
    EXPECT_EQ(r, FloatRect(3, 5, 5, 7));
    BoundsOfPointAndBox(r, FloatPoint(10, 10), 5, -5, 2, 1);
    EXPECT_EQ(r, FloatRect(10, 4, 17, 10));
    // Inflating by 1 and 2 gives (9,2,18,12). Offsetting by -1 and 1 then gives (8,3,17,13).
    InflateFloatRect(r, 1, 2);
    OffsetFloatRect(r, -1, 1);
    EXPECT_EQ(r, FloatRect(8, 3, 17, 13));
    ScaleFloatRect(r, r, 0.5);
    EXPECT_EQ(r, FloatRect(4, 1.5, 8.5, 6.5));
    // Width and height are absolute, so reversed sides give 5 - 1 = 4 and 3.
    EXPECT_EQ(FloatRectWidth(FloatRect(5, 0, 1, -3)), 4);
    EXPECT_EQ(FloatRectHeight(FloatRect(5, 0, 1, -3)), 3);
    EXPECT_EQ(FloatRectCenter(FloatRect(0, 0, 5, -3)), FloatPoint(2.5, -1.5));

    QString s = QStringLiteral("x");
    // The string's old content is replaced by the repeated character, and a negative count leaves
    // it empty.
    RepeatChar(3, s, u'.');
    EXPECT_EQ(s, QStringLiteral("..."));
    RepeatChar(-1, s, u'.');
    EXPECT_TRUE(s.isEmpty());
}

TEST(FloatGeom, StreamForm)
{
    TByteWriter w;
    WriteFloatPoint(w, FloatPoint(1.5, -2.25));
    WriteFloatRect(w, FloatRect(1, 2, 3, 4));
    // A point and a rectangle together are fixed at 64 bytes, so any change of layout in either
    // writer fails here.
    ASSERT_EQ(w.Size(), 64);
    EXPECT_EQ(w.Data().mid(20, 4), QByteArray(4, '\0'));
    TByteReader r(w.Data());
    EXPECT_EQ(ReadFloatPoint(r), FloatPoint(1.5, -2.25));
    EXPECT_EQ(ReadFloatRect(r), FloatRect(1, 2, 3, 4));
    EXPECT_TRUE(r.AtEnd());
    TByteReader shortPoint(w.Data().left(23));
    // A short read throws EReadError and leaves the reader at position 0, consuming nothing.
    EXPECT_THROW(ReadFloatPoint(shortPoint), EReadError);
    EXPECT_EQ(shortPoint.Position(), 0);
}

// ---- segment offsets ---------------------------------------------------------------

TEST(SegmentOffsets, ParallelOffsetPoints)
{
    TFloatPoint o1, o2, o3, o4;
    // For P1 (0,0) to P2 (10,0) with offset 2, the corners come in turn around the band: both
    // sides at P2 first, then both at P1.
    ParallelOffsetPoints(FloatPoint(0, 0), FloatPoint(10, 0), o1, 2, o2, o3, o4);
    ExpectPoint(o1, 10, -2, "o1");
    ExpectPoint(o2, 10, 2, "o2");
    ExpectPoint(o3, 0, 2, "o3");
    ExpectPoint(o4, 0, -2, "o4");
    // A given length replaces the real one.
    ParallelOffsetPoints(FloatPoint(0, 0), FloatPoint(10, 0), o1, 2, o2, o3, o4, 5);
    ExpectPoint(o2, 10, 4);
    // Zero length: the ends, P1 first.
    ParallelOffsetPoints(FloatPoint(1, 1), FloatPoint(7, 7), o1, 2, o2, o3, o4, 0);
    ExpectPoint(o1, 1, 1);
    ExpectPoint(o2, 1, 1);
    ExpectPoint(o3, 7, 7);
    ExpectPoint(o4, 7, 7);
}

TEST(SegmentOffsets, SideStartAndAlong)
{
    const TFloatPoint p1 = FloatPoint(0, 0), p2 = FloatPoint(10, 0);
    TFloatPoint a, b;
    // The flag picks the side: true gives y = -2 and false gives y = +2.
    OffsetSegmentSide(p1, p2, a, 2, b, true);
    ExpectPoint(a, 10, -2);
    ExpectPoint(b, 0, -2);
    OffsetSegmentSide(p1, p2, a, 2, b, false);
    ExpectPoint(a, 10, 2);
    ExpectPoint(b, 0, 2);
    // A zero-length segment returns its start point.
    OffsetSegmentSide(p1, p1, a, 2, b, false);
    ExpectPoint(a, 0, 0);

    PerpendicularPointsAtStart(p1, p2, a, 2, b);
    ExpectPoint(a, 0, 2);
    ExpectPoint(b, 0, -2);
    // A given length of 0 puts both points at P2.
    PerpendicularPointsAtStart(p1, p2, a, 2, b, 0);
    ExpectPoint(a, 10, 0);
    ExpectPoint(b, 10, 0);

    PointTowards(p1, p2, a, 3);
    ExpectPoint(a, 3, 0);
    PointTowards(p1, p1, a, 3);
    ExpectPoint(a, 0, 0);
    // The points lie 2 before and 2 after (5,5) in the direction from p1 to p2.
    PointsAlongDirection(p1, p2, FloatPoint(5, 5), 2, a, b);
    ExpectPoint(a, 3, 5);
    ExpectPoint(b, 7, 5);

    // The output may be one of the inputs.
    TFloatPoint q = p1;
    PointTowards(q, p2, q, 4);
    ExpectPoint(q, 4, 0);
}

TEST(SegmentOffsets, PerpendicularPointsAtFraction)
{
    const TFloatPoint p1 = FloatPoint(0, 0), p2 = FloatPoint(10, 0);
    const TFloatPoint c = FloatPoint(1, 1), d = FloatPoint(2, 2), e = FloatPoint(3, 3),
                      f = FloatPoint(4, 4);
    TFloatPoint b, a;
    // Fraction 0 returns e and f, and fraction 1 returns d and c. Fraction 0.25 gives the point at
    // x = 2.5, offset by ±2 across the segment.
    PerpendicularPointsAtFraction(p1, p2, c, 2, d, e, f, 0, b, a);
    EXPECT_EQ(b, e);
    EXPECT_EQ(a, f);
    PerpendicularPointsAtFraction(p1, p2, c, 2, d, e, f, 1, b, a);
    EXPECT_EQ(b, d);
    EXPECT_EQ(a, c);
    PerpendicularPointsAtFraction(p1, p2, c, 2, d, e, f, 0.25, b, a);
    ExpectPoint(b, 2.5, 2);
    ExpectPoint(a, 2.5, -2);
    // A segment of length 1e-13 is treated as a point, and both outputs become p1.
    PerpendicularPointsAtFraction(p1, FloatPoint(1e-13, 0), c, 2, d, e, f, 0.5, b, a);
    EXPECT_EQ(b, p1);
    EXPECT_EQ(a, p1);
    // A fraction just below 1 must still give finite coordinates.
    PerpendicularPointsAtFraction(p1, p2, c, 2, d, e, f, std::nextafter(1.0, 0.0), b, a);
    EXPECT_TRUE(std::isfinite(b.X) && std::isfinite(b.Y) && std::isfinite(a.X));
}

// ---- zoom steps ------------------------------------------------------------------------

TEST(ZoomSteps, NextZoomIndex)
{
    struct Case { double factor; int larger, smaller; };
    // The step index falls as the zoom grows: 1.0 sits at index 14, with 13 above it and 15 below.
    // Out-of-range factors clamp to 0 and 19, and NaN gives 14 in both directions.
    const Case cases[] = {
        {1.0, 13, 15},  {0.3, 15, 16},   {40, 0, 0},    {30, 0, 1},    {0.01, 18, 19},
        {0.001, 19, 19}, {0.05, 17, 19}, {27, 0, 1},    {0.02, 18, 19}, {0.1, 16, 18},
        {-1, 19, 19},   {1e300, 0, 0},   {std::nan(""), 14, 14},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NextZoomIndex(true, c.factor), c.larger) << c.factor;
        EXPECT_EQ(NextZoomIndex(false, c.factor), c.smaller) << c.factor;
    }
}

TEST(ZoomSteps, ZoomIndexOf)
{
    struct Case { double factor; int index; };
    // A factor that is not one of the steps gives 0, the same as 30, as 0.3, 0.01 and NaN show.
    const Case cases[] = {{0.01, 0}, {30, 0}, {1, 14}, {0.05, 18}, {0.1, 17},
                          {0.3, 0},  {1e300, 0}, {std::nan(""), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ZoomIndexOf(c.factor), c.index) << c.factor;
}
