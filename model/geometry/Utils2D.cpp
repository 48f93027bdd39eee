/*
 * Builds points offset from a schema segment and steps through the zoom tables. Each offset
 * function copies its input points before writing, because an output may also be an input. Each
 * takes its length from SegmentLength and falls back to the given points when that length is 0.
 * Normal1 supplies the sideways vector of length Dist, which is added or subtracted to reach the
 * two sides.
 */
#include "model/geometry/Utils2D.h"

#include "model/base/Utils.h"

#include <cmath>

namespace {

double SegmentLength(const TFloatPoint& P1, const TFloatPoint& P2, double Len)
{
    // Only -1 asks for the length to be computed; any other Len, even 0 or negative, is used as
    // given.
    return Len == -1 ? std::hypot(P2.X - P1.X, P2.Y - P1.Y) : Len;
}

// k*(-dy, dx); N2 is its negation.
TFloatPoint Normal1(const TFloatPoint& P1, const TFloatPoint& P2, double Dist, double L)
{
    // For P1 (0,0), P2 (3,4), Dist 10 and L 5: k is 2 and the normal is (-8, 6).
    const double k = Dist / L;
    return TFloatPoint{-k * (P2.Y - P1.Y), k * (P2.X - P1.X)};
}

TFloatPoint Add(const TFloatPoint& P, const TFloatPoint& V) { return {P.X + V.X, P.Y + V.Y}; }
TFloatPoint Sub(const TFloatPoint& P, const TFloatPoint& V) { return {P.X - V.X, P.Y - V.Y}; }

} // namespace

void PerpendicularPointsAtStart(const TFloatPoint& P1, const TFloatPoint& P2, TFloatPoint& Q1,
                                double Dist, TFloatPoint& Q2, double Len)
{
    const TFloatPoint p1 = P1, p2 = P2; // the outputs may alias the inputs
    const double l = SegmentLength(p1, p2, Len);
    if (l == 0) {
        Q1 = p2;
        Q2 = p2;
        return;
    }
    const TFloatPoint n1 = Normal1(p1, p2, Dist, l);
    Q1 = Add(p1, n1);
    Q2 = Sub(p1, n1);
}

void PerpendicularPointsAtFraction(const TFloatPoint& P1, const TFloatPoint& P2,
                                   const TFloatPoint& C, double Dist, const TFloatPoint& D,
                                   const TFloatPoint& E, const TFloatPoint& F, double T,
                                   TFloatPoint& OutB, TFloatPoint& OutA)
{
    const TFloatPoint p1 = P1, p2 = P2, c = C, d = D, e = E, f = F;
    if (SameValue(p1.X, p2.X) && SameValue(p1.Y, p2.Y)) {
        OutB = p1;
        OutA = p1;
        return;
    }
    if (T == 0) {
        OutB = e;
        OutA = f;
        return;
    }
    if (T == 1) {
        OutB = d;
        OutA = c;
        return;
    }
    // The normal is scaled by the distance from the base point to P2, so it still has length Dist.
    // Past T 1 that direction reverses, and the two outputs swap sides.
    const TFloatPoint b{p1.X + T * (p2.X - p1.X), p1.Y + T * (p2.Y - p1.Y)};
    const double l = std::hypot(p2.X - b.X, p2.Y - b.Y);
    if (l == 0) {
        // T so close to 1 that the base point is P2: no direction is left.
        OutB = b;
        OutA = b;
        return;
    }
    const TFloatPoint n1 = Normal1(b, p2, Dist, l);
    OutB = Add(b, n1);
    OutA = Sub(b, n1);
}

void ParallelOffsetPoints(const TFloatPoint& P1, const TFloatPoint& P2, TFloatPoint& Out1,
                          double Dist, TFloatPoint& Out2, TFloatPoint& Out3, TFloatPoint& Out4,
                          double Len)
{
    const TFloatPoint p1 = P1, p2 = P2;
    const double l = SegmentLength(p1, p2, Len);
    if (l == 0) {
        Out1 = p1;
        Out2 = p1;
        Out3 = p2;
        Out4 = p2;
        return;
    }
    // The four points go round the band in order: across at P2, along the N1 side, across at P1,
    // then back along the N2 side.
    const TFloatPoint n1 = Normal1(p1, p2, Dist, l);
    Out1 = Sub(p2, n1);
    Out2 = Add(p2, n1);
    Out3 = Add(p1, n1);
    Out4 = Sub(p1, n1);
}

void OffsetSegmentSide(const TFloatPoint& P1, const TFloatPoint& P2, TFloatPoint& Out1,
                       double Dist, TFloatPoint& Out2, bool Side, double Len)
{
    const TFloatPoint p1 = P1, p2 = P2;
    const double l = SegmentLength(p1, p2, Len);
    if (l == 0) {
        Out1 = p1;
        Out2 = p2;
        return;
    }
    TFloatPoint n = Normal1(p1, p2, Dist, l);
    if (Side)
        n = TFloatPoint{-n.X, -n.Y};
    Out1 = Add(p2, n);
    Out2 = Add(p1, n);
}

void PointTowards(const TFloatPoint& P1, const TFloatPoint& P2, TFloatPoint& Out, double Dist,
                  double Len)
{
    const TFloatPoint p1 = P1, p2 = P2;
    const double l = SegmentLength(p1, p2, Len);
    if (l == 0) {
        Out = p1;
        return;
    }
    // Dist is not limited by L: P1 (0,0), P2 (3,4) and Dist 10 give (6, 8).
    Out = TFloatPoint{p1.X + Dist * (p2.X - p1.X) / l, p1.Y + Dist * (p2.Y - p1.Y) / l};
}

void PointsAlongDirection(const TFloatPoint& P1, const TFloatPoint& P2, const TFloatPoint& C,
                          double Dist, TFloatPoint& Out1, TFloatPoint& Out2, double Len)
{
    const TFloatPoint p1 = P1, p2 = P2, c = C;
    const double l = SegmentLength(p1, p2, Len);
    if (l == 0) {
        Out1 = c;
        Out2 = c;
        return;
    }
    const TFloatPoint v{Dist * (p1.X - p2.X) / l, Dist * (p1.Y - p2.Y) / l};
    Out1 = Add(c, v);
    Out2 = Sub(c, v);
}

namespace {

// ZoomSteps[14] is 1, the 1:1 step.
constexpr int ZoomOneIndex = 14;

} // namespace

int ZoomIndexOf(double Factor)
{
    // A factor larger than 30 in size, or NaN, returns 0 before the float conversion; a negative
    // factor matches no step and also returns 0.
    if (!(std::fabs(Factor) <= ZoomSteps[0])) // also NaN
        return 0;
    const float f = float(Factor);
    // Only the 19 zoom-box steps are searched, so 0.01 also returns 0.
    for (int i = 0; i < ZoomBoxStepCount; ++i)
        if (f == ZoomBoxSteps[i])
            return i;
    return 0;
}

int NextZoomIndex(bool Larger, double Factor)
{
    if (std::isnan(Factor))
        return ZoomOneIndex; // no zoom to step from: back to 1:1
    const int last = ZoomStepCount - 1;
    // Beyond the table the float conversion below could overflow.
    if (Factor > 2.0 * ZoomSteps[0])
        return 0;
    if (Factor < ZoomSteps[last] / 2.0)
        return last;
    const float f = float(Factor);
    // An exact step moves one index: at 1 (index 14), Larger gives 13 (1.5) and otherwise 15
    // (0.5); the two ends of the table stay put.
    for (int i = 0; i <= last; ++i)
        if (f == ZoomSteps[i])
            return Larger ? (i > 0 ? i - 1 : 0) : (i < last ? i + 1 : last);
    if (f > ZoomSteps[0])
        return 0;
    if (f < ZoomSteps[last])
        return last;
    // Between two steps the result is the neighbour on the asked side: 1.2 lies between 1.5 and 1,
    // so Larger gives 13 and otherwise 14.
    for (int j = 1; j <= last; ++j)
        if (f < ZoomSteps[j - 1] && f > ZoomSteps[j])
            return Larger ? j - 1 : j;
    return ZoomOneIndex; // not reached: f lies in the table's range
}
