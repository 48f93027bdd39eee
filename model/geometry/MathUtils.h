#pragma once
// Plane geometry of the 2D schema (hit tests, crossings, rubber-band
// selection) and the sine and cosine tables of whole degrees.
#include "model/base/Types.h"
#include "model/geometry/FloatGeom.h"

#include <array>

// cos and sin of 0..360 whole degrees; index 360 spares a wrap-around for an
// angle rounded up to 360. Filled before main and again by InitTrigTables.
extern const std::array<double, 361>& CosTable;
extern const std::array<double, 361>& SinTable;
void InitTrigTables();

// The coordinate SegmentsIntersect reports for no point.
inline constexpr double NoIntersection = -100000;

// On equality the first.
float MinSingle(float A, float B);
float MaxSingle(float A, float B);

// A reduced to [0, 360) (360 itself only by rounding of a tiny negative A);
// a NaN or infinite angle counts as 0.
double NormalizeAngle(double A);
// Table values at the normalised angle rounded half to even.
double CosDeg(double A);
double SinDeg(double A);

// (Q - P) / D in single precision; 0 when D is 0, when the ratio lies
// outside [-1, 1] or is not a number.
double SafeRatio(double P, double Q, double D);
double SafeRatio2(double P, double Q, double D);

// Cosine of the angle between two non-zero vectors.
double CosAngle(double X1, double Y1, double X2, double Y2);

// A*x + B*y + C = 0 through the two points.
void LineCoefs(const TFloatPoint& P1, const TFloatPoint& P2, double& A, double& B, double& C);
void LineCoefsFloatInt(const TFloatPoint& P1, const TPoint& P2, double& A, double& B, double& C);
void LineCoefs2(double& A, double& B, double& C, double X1, double Y1, double X2, double Y2);

// Bounding boxes of the two segments, widened by Tol, overlap or touch
// (compared in single precision).
bool SegmentBoxesOverlap(const TFloatPoint& A1, const TFloatPoint& A2, const TFloatPoint& B1,
                         const TFloatPoint& B2, double Tol);
// Neither segment has both ends strictly on one side of the other's line.
bool SegmentsCross(const TFloatPoint& A1, const TFloatPoint& A2, const TFloatPoint& B1,
                   const TFloatPoint& B2);
// Intersection of segment (X1,Y1)-(X2,Y2) with (X3,Y3)-(X4,Y4). Collinear
// segments meet at an end of the first segment that lies in the second's X
// range (the second end wins), so the order of the arguments matters there.
// X and Y are NoIntersection whenever the answer is false.
bool SegmentsIntersect(double& X, double& Y, double X1, double Y1, double X2, double Y2,
                       double X3, double Y3, double X4, double Y4);
// The line through P1 and P2 crosses a side of R strictly inside that side;
// a point segment must lie in R.
bool SegmentIntersectsRect(const TFloatPoint& P1, const TFloatPoint& P2, const TFloatRect& R);
// Value at Q between valued points A and B by distance from the smaller
// valued one; Q is not projected and t is not limited.
double InterpolateAlong(double QX, double QY, double AX, double AY, double VA, double BX,
                        double BY, double VB);
