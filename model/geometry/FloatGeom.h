#pragma once
// Fractional schema coordinates: a point and a rectangle that become integer
// device coordinates only when drawn. Stored as 80-bit extended values in the
// files; doubles in memory.
#include "model/base/Types.h"

#include <QString>

class TByteReader;
class TByteWriter;

struct TFloatPoint {
    double X = 0;
    double Y = 0;
    friend bool operator==(const TFloatPoint&, const TFloatPoint&) = default;
};

struct TFloatRect {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
    friend bool operator==(const TFloatRect&, const TFloatRect&) = default;
};

inline constexpr TRect EmptyRect{0, 0, 0, 0};

TFloatPoint FloatPoint(double X, double Y);
TFloatRect FloatRect(double Left, double Top, double Right, double Bottom);

// Truncation toward zero and rounding half to even, both saturating.
TPoint FloatPointToPoint(const TFloatPoint& P);
TPoint FloatPointToPointRound(const TFloatPoint& P);
TFloatRect RectToFloatRect(const TRect& R);
TRect FloatRectToRect(const TFloatRect& R);

// No +1 here, unlike the integer rectangle sizes.
double FloatRectWidth(const TFloatRect& R);
double FloatRectHeight(const TFloatRect& R);
TFloatPoint FloatRectCenter(const TFloatRect& R);

double MinExt(double A, double B);
double MaxExt(double A, double B);

// Moves at most one side per axis out to the point.
void ExpandFloatRect(TFloatRect& R, double X, double Y);
// The smallest rectangle holding P and the box of half sizes HalfW x HalfH
// centred at P + (dX, dY).
void BoundsOfPointAndBox(TFloatRect& R, const TFloatPoint& P, double dX, double dY,
                         double HalfW, double HalfH);
// R is always the union; the answer is true only when none of its four
// coordinates is exactly 0.
bool UnionFloatRect(TFloatRect& R, const TFloatRect& A, const TFloatRect& B);
// Touching rectangles intersect with zero width; when they do not intersect
// R is all zeros.
bool IntersectFloatRect(TFloatRect& R, const TFloatRect& A, const TFloatRect& B);
void OffsetFloatRect(TFloatRect& R, double dX, double dY);
void InflateFloatRect(TFloatRect& R, double dX, double dY);
void ScaleFloatRect(const TFloatRect& R, TFloatRect& Out, double Factor);

// S becomes N copies of Ch (empty for N <= 0).
void RepeatChar(int N, QString& S, QChar Ch);

// File form: X and Y as extended values and 4 zero bytes (24 bytes); a
// rectangle is its four extended values (40 bytes).
TFloatPoint ReadFloatPoint(TByteReader& Stream);
void WriteFloatPoint(TByteWriter& Stream, const TFloatPoint& P);
TFloatRect ReadFloatRect(TByteReader& Stream);
void WriteFloatRect(TByteWriter& Stream, const TFloatRect& R);
