#pragma once
// Offsets on a schema segment (bands and parallel lines of pipes, ticks,
// points along a working) and the stepping through the zoom tables.
//
// For a segment P1-P2 with (dx, dy) = P2 - P1, length L (or the Len given,
// -1 meaning "compute it") and k = Dist / L, the two scaled normals are
// N1 = k*(-dy, dx) and N2 = k*(dy, -dx). y grows downwards, so neither is
// called left or right.
#include "model/geometry/FloatGeom.h"

// The zoom box lists the 19 steps; zoom steps walk the 20 (0.01 added).
inline constexpr int ZoomBoxStepCount = 19;
inline constexpr int ZoomStepCount = 20;
inline constexpr float ZoomSteps[ZoomStepCount] = {30, 25, 20, 15, 10, 9,   8,    7,   6,    5,
                                                   4,  3,  2,  1.5f, 1, 0.5f, 0.25f, 0.1f, 0.05f,
                                                   0.01f};
// The zoom-box table is the first 19 entries of ZoomSteps.
inline constexpr const float* ZoomBoxSteps = ZoomSteps;

// Q1 = P1 + N1, Q2 = P1 + N2; both P2 when L is 0.
void PerpendicularPointsAtStart(const TFloatPoint& P1, const TFloatPoint& P2, TFloatPoint& Q1,
                                double Dist, TFloatPoint& Q2, double Len = -1);
// The cross points at the fraction T of the segment, the normals taken from
// there towards P2. T = 0 and T = 1 hand back the end points the caller has
// already computed (E, F at the start; D, C at the end); coinciding P1 and P2
// give P1 twice.
void PerpendicularPointsAtFraction(const TFloatPoint& P1, const TFloatPoint& P2,
                                   const TFloatPoint& C, double Dist, const TFloatPoint& D,
                                   const TFloatPoint& E, const TFloatPoint& F, double T,
                                   TFloatPoint& OutB, TFloatPoint& OutA);
// Outline of the band of half-width Dist: P2 + N2, P2 + N1, P1 + N1, P1 + N2.
// When L is 0: P1, P1, P2, P2.
void ParallelOffsetPoints(const TFloatPoint& P1, const TFloatPoint& P2, TFloatPoint& Out1,
                          double Dist, TFloatPoint& Out2, TFloatPoint& Out3, TFloatPoint& Out4,
                          double Len = -1);
// The segment moved sideways (N2 with Side set, else N1); Out1 belongs to P2.
// When L is 0: Out1 = P1, Out2 = P2.
void OffsetSegmentSide(const TFloatPoint& P1, const TFloatPoint& P2, TFloatPoint& Out1,
                       double Dist, TFloatPoint& Out2, bool Side, double Len = -1);
// Out = P1 + Dist*(P2 - P1)/L; P1 itself when L is 0.
void PointTowards(const TFloatPoint& P1, const TFloatPoint& P2, TFloatPoint& Out, double Dist,
                  double Len = -1);
// With u = (P1 - P2)/L: C + Dist*u and C - Dist*u; C twice when L is 0.
void PointsAlongDirection(const TFloatPoint& P1, const TFloatPoint& P2, const TFloatPoint& C,
                          double Dist, TFloatPoint& Out1, TFloatPoint& Out2, double Len = -1);

// Index 0..18 of the zoom-box step equal to Factor, else 0. Factors are
// compared in single precision, as the tables hold them.
int ZoomIndexOf(double Factor);
// Index in the 20 zoom steps of the next larger (Larger) or smaller step.
int NextZoomIndex(bool Larger, double Factor);
