/*
 * Fills whole-degree sine and cosine tables and supplies small plane helpers: angle reduction,
 * clamped ratios, line equations, segment and box tests, and interpolation between valued points.
 * CosDeg and SinDeg reduce the angle, round it to an index and read the tables, which are filled
 * during static initialisation and refilled in place by InitTrigTables. The segment functions
 * share LineCoefs2, which turns each line into A*x + B*y + C = 0, and they find crossings by
 * Cramer's rule on two such lines.
 */
#include "model/geometry/MathUtils.h"

#include "model/base/Numbers.h"
#include "model/base/Utils.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using TTable = std::array<double, 361>;

// Computed in extended precision and only then rounded to double.
TTable MakeTable(bool cosine)
{
    const long double pi = 3.141592653589793238462643383279502884L;
    TTable t{};
    for (int i = 0; i <= 360; ++i) {
        const long double a = i * pi / 180;
        t[std::size_t(i)] = double(cosine ? std::cos(a) : std::sin(a));
    }
    return t;
}

// The exported CosTable and SinTable are references to these arrays, so InitTrigTables refills the
// very arrays callers already hold.
TTable gCosTable = MakeTable(true);
TTable gSinTable = MakeTable(false);

int TableIndex(double A)
{
    // The clamp keeps the index inside the 361 entries; 359.6 rounds to 360, which the table
    // holds.
    return std::clamp(RoundInt(NormalizeAngle(A)), 0, 360);
}

} // namespace

const std::array<double, 361>& CosTable = gCosTable;
const std::array<double, 361>& SinTable = gSinTable;

void InitTrigTables()
{
    gCosTable = MakeTable(true);
    gSinTable = MakeTable(false);
}

float MinSingle(float A, float B) { return B < A ? B : A; }
float MaxSingle(float A, float B) { return B > A ? B : A; }

double NormalizeAngle(double A)
{
    if (!std::isfinite(A))
        return 0;
    // fmod is exact, where the fraction of A / 360 times 360 drifts in the
    // last bits (370 would give 10.000000000000009).
    double r = std::fmod(A, 360.0);
    if (r < 0)
        r += 360;
    // A tiny negative A such as -1e-20 survives fmod unchanged, and adding 360 then rounds to
    // exactly 360, which is folded to 0 here.
    return r >= 360 ? 0 : r;
}

double CosDeg(double A) { return CosTable[std::size_t(TableIndex(A))]; }
double SinDeg(double A) { return SinTable[std::size_t(TableIndex(A))]; }

double SafeRatio(double P, double Q, double D)
{
    if (D == 0)
        return 0;
    // The quotient is rounded to single precision: P 0, Q 1, D 3 gives 0.3333333432674408, not the
    // double-precision third.
    const float r = float((Q - P) / D);
    if (!(std::fabs(r) <= 1)) // also NaN
        return 0;
    return r;
}

double SafeRatio2(double P, double Q, double D)
{
    return SafeRatio(P, Q, D);
}

double CosAngle(double X1, double Y1, double X2, double Y2)
{
    return (X1 * X2 + Y1 * Y2) / (std::hypot(X1, Y1) * std::hypot(X2, Y2));
}

void LineCoefs2(double& A, double& B, double& C, double X1, double Y1, double X2, double Y2)
{
    // With these coefficients A*X1 + B*Y1 + C and A*X2 + B*Y2 + C are both 0; for example,
    // (0,0)-(2,2) gives A -2, B 2, C 0.
    A = Y1 - Y2;
    B = X2 - X1;
    C = X1 * (Y2 - Y1) - Y1 * (X2 - X1);
}

void LineCoefs(const TFloatPoint& P1, const TFloatPoint& P2, double& A, double& B, double& C)
{
    LineCoefs2(A, B, C, P1.X, P1.Y, P2.X, P2.Y);
}

void LineCoefsFloatInt(const TFloatPoint& P1, const TPoint& P2, double& A, double& B, double& C)
{
    LineCoefs2(A, B, C, P1.X, P1.Y, double(P2.X), double(P2.Y));
}

bool SegmentBoxesOverlap(const TFloatPoint& A1, const TFloatPoint& A2, const TFloatPoint& B1,
                         const TFloatPoint& B2, double Tol)
{
    const float tol = float(Tol);
    const float aMinX = MinSingle(float(A1.X), float(A2.X)) - tol;
    const float aMaxX = MaxSingle(float(A1.X), float(A2.X)) + tol;
    const float aMinY = MinSingle(float(A1.Y), float(A2.Y)) - tol;
    const float aMaxY = MaxSingle(float(A1.Y), float(A2.Y)) + tol;
    const float bMinX = MinSingle(float(B1.X), float(B2.X)) - tol;
    const float bMaxX = MaxSingle(float(B1.X), float(B2.X)) + tol;
    const float bMinY = MinSingle(float(B1.Y), float(B2.Y)) - tol;
    const float bMaxY = MaxSingle(float(B1.Y), float(B2.Y)) + tol;
    return aMinX <= bMaxX && bMinX <= aMaxX && aMinY <= bMaxY && bMinY <= aMaxY;
}

namespace {

float Cross(const TFloatPoint& From, const TFloatPoint& U, const TFloatPoint& V)
{
    // (U - From) x (V - From)
    return float((U.X - From.X) * (V.Y - From.Y) - (U.Y - From.Y) * (V.X - From.X));
}

// Zero counts on either side, so an end lying on the other segment's line counts as straddling.
bool Straddles(float d1, float d2)
{
    return (d1 >= 0 && d2 <= 0) || (d1 <= 0 && d2 >= 0);
}

bool Between(double V, double E1, double E2)
{
    return E1 <= E2 ? (V >= E1 && V <= E2) : (V >= E2 && V <= E1);
}

bool StrictlyBetween(double V, double E1, double E2)
{
    return E1 <= E2 ? (V > E1 && V < E2) : (V > E2 && V < E1);
}

} // namespace

bool SegmentsCross(const TFloatPoint& A1, const TFloatPoint& A2, const TFloatPoint& B1,
                   const TFloatPoint& B2)
{
    // Collinear segments make all four products 0, so they pass both tests.
    return Straddles(Cross(A1, B1, A2), Cross(A1, B2, A2)) &&
           Straddles(Cross(B1, A1, B2), Cross(B1, A2, B2));
}

bool SegmentsIntersect(double& X, double& Y, double X1, double Y1, double X2, double Y2,
                       double X3, double Y3, double X4, double Y4)
{
    double a1, b1, c1, a2, b2, c2;
    LineCoefs2(a1, b1, c1, X1, Y1, X2, Y2);
    LineCoefs2(a2, b2, c2, X3, Y3, X4, Y4);
    const double d = a1 * b2 - a2 * b1;
    bool result = false;
    // Below this determinant the two lines are treated as parallel.
    if (std::fabs(d) > 1e-16) {
        X = (b1 * c2 - c1 * b2) / d;
        Y = (a2 * c1 - a1 * c2) / d;
        // The crossing of the two lines must lie within both segments' ranges in X and in Y, ends
        // included.
        result = Between(X, X1, X2) && Between(X, X3, X4) && Between(Y, Y1, Y2) &&
                 Between(Y, Y3, Y4);
    } else if (b1 != 0 && b2 != 0 && std::fabs(c1 / b1 - c2 / b2) < 1e-6) {
        if (InRangeF(X1, X3, X4) || InRangeF(X1, X4, X3)) {
            X = X1;
            Y = Y1;
            result = true;
        }
        if (InRangeF(X2, X3, X4) || InRangeF(X2, X4, X3)) {
            X = X2;
            Y = Y2;
            result = true;
        }
    }
    if (!result) {
        X = NoIntersection;
        Y = NoIntersection;
    }
    return result;
}

bool SegmentIntersectsRect(const TFloatPoint& P1, const TFloatPoint& P2, const TFloatRect& R)
{
    if (P1.X == P2.X && P1.Y == P2.Y)
        return InRangeF(P1.X, R.Left, R.Right) && InRangeF(P1.Y, R.Top, R.Bottom);
    double a1, b1, c1;
    LineCoefs(P1, P2, a1, b1, c1);
    struct Side {
        double X1, Y1, X2, Y2;
        bool Vertical;
    };
    // A side parallel to the segment (d 0) is skipped. On a vertical side only the crossing's Y is
    // tested, on a horizontal side only its X, and the strict test excludes the corners.
    const Side sides[4] = {
        {R.Left, R.Top, R.Right, R.Top, false},       // top
        {R.Right, R.Top, R.Right, R.Bottom, true},    // right
        {R.Left, R.Bottom, R.Right, R.Bottom, false}, // bottom
        {R.Left, R.Top, R.Left, R.Bottom, true},      // left
    };
    for (const Side& s : sides) {
        double a2, b2, c2;
        LineCoefs2(a2, b2, c2, s.X1, s.Y1, s.X2, s.Y2);
        const double d = a1 * b2 - a2 * b1;
        if (d == 0)
            continue;
        if (s.Vertical) {
            const double y = (a2 * c1 - a1 * c2) / d;
            if (StrictlyBetween(y, s.Y1, s.Y2))
                return true;
        } else {
            const double x = (b1 * c2 - c1 * b2) / d;
            if (StrictlyBetween(x, s.X1, s.X2))
                return true;
        }
    }
    return false;
}

double InterpolateAlong(double QX, double QY, double AX, double AY, double VA, double BX,
                        double BY, double VB)
{
    if (VA == VB)
        return VA;
    // The smaller value goes to A so that t counts from it. For example, A (0,0) with value 10, B
    // (4,0) with value 2 and Q (1,0) swap ends, give t 3/4, and return 2 + 0.75*8 = 8.
    if (VB < VA) {
        std::swap(AX, BX);
        std::swap(AY, BY);
        std::swap(VA, VB);
    }
    const double ab = std::hypot(BX - AX, BY - AY);
    const double t = ab <= 1e-16 ? 0 : std::hypot(QX - AX, QY - AY) / ab;
    return VA + t * (VB - VA);
}
