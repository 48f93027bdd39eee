/*
 * Double-precision point and rectangle helpers: conversion to and from integer points and
 * rectangles, extents, growing, uniting, intersecting, moving and scaling. It also reads and
 * writes both types as extended values in byte streams. Rectangles are Left/Top/Right/Bottom, and
 * most helpers assume Left <= Right and Top <= Bottom.
 */
#include "model/geometry/FloatGeom.h"

#include "model/base/ByteStream.h"
#include "model/base/Numbers.h"

#include <cmath>

TFloatPoint FloatPoint(double X, double Y)
{
    return TFloatPoint{X, Y};
}

TFloatRect FloatRect(double Left, double Top, double Right, double Bottom)
{
    return TFloatRect{Left, Top, Right, Bottom};
}

TPoint FloatPointToPoint(const TFloatPoint& P)
{
    return TPoint{TruncInt(P.X), TruncInt(P.Y)};
}

TPoint FloatPointToPointRound(const TFloatPoint& P)
{
    return TPoint{RoundInt(P.X), RoundInt(P.Y)};
}

TFloatRect RectToFloatRect(const TRect& R)
{
    return TFloatRect{double(R.Left), double(R.Top), double(R.Right), double(R.Bottom)};
}

TRect FloatRectToRect(const TFloatRect& R)
{
    return TRect{TruncInt(R.Left), TruncInt(R.Top), TruncInt(R.Right), TruncInt(R.Bottom)};
}

// The absolute value makes a reversed rectangle still measure positive: Left 5, Right 2 gives 3.
double FloatRectWidth(const TFloatRect& R) { return std::fabs(R.Right - R.Left); }
double FloatRectHeight(const TFloatRect& R) { return std::fabs(R.Bottom - R.Top); }

TFloatPoint FloatRectCenter(const TFloatRect& R)
{
    return TFloatPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
}

double MinExt(double A, double B) { return A > B ? B : A; }
double MaxExt(double A, double B) { return A >= B ? A : B; }

void ExpandFloatRect(TFloatRect& R, double X, double Y)
{
    // The else-branch moves only one side per axis, which holds only while Left <= Right. For
    // example, R 0..10 with X = -3 moves only Left, to -3.
    if (X < R.Left)
        R.Left = X;
    else if (X > R.Right)
        R.Right = X;
    if (Y < R.Top)
        R.Top = Y;
    else if (Y > R.Bottom)
        R.Bottom = Y;
}

void BoundsOfPointAndBox(TFloatRect& R, const TFloatPoint& P, double dX, double dY,
                         double HalfW, double HalfH)
{
    const TFloatPoint p = P; // P may be a field of R
    // Covers both the point and a box centred at P + (dX, dY). For P.X = 10, dX = 5 and HalfW = 2,
    // this gives Left = min(10, 13) = 10 and Right = max(10, 17) = 17.
    R.Left = MinExt(p.X, p.X + dX - HalfW);
    R.Right = MaxExt(p.X, p.X + dX + HalfW);
    R.Top = MinExt(p.Y, p.Y + dY - HalfH);
    R.Bottom = MaxExt(p.Y, p.Y + dY + HalfH);
}

bool UnionFloatRect(TFloatRect& R, const TFloatRect& A, const TFloatRect& B)
{
    const TFloatRect u{MinExt(A.Left, B.Left), MinExt(A.Top, B.Top), MaxExt(A.Right, B.Right),
                       MaxExt(A.Bottom, B.Bottom)};
    R = u;
    // R gets the union either way, but the result is true only when none of its four sides is
    // exactly zero.
    return u.Left != 0 && u.Top != 0 && u.Right != 0 && u.Bottom != 0;
}

bool IntersectFloatRect(TFloatRect& R, const TFloatRect& A, const TFloatRect& B)
{
    // Built aside: R may be A or B.
    TFloatRect r = A;
    if (B.Left > r.Left)
        r.Left = B.Left;
    if (B.Top > r.Top)
        r.Top = B.Top;
    if (B.Right < r.Right)
        r.Right = B.Right;
    if (B.Bottom < r.Bottom)
        r.Bottom = B.Bottom;
    // Touching edges count: A 0..10 and B 10..20 give Left = Right = 10 and true. An empty overlap
    // clears R to a default-constructed rectangle.
    const bool result = r.Left <= r.Right && r.Top <= r.Bottom;
    R = result ? r : TFloatRect{};
    return result;
}

void OffsetFloatRect(TFloatRect& R, double dX, double dY)
{
    R.Left += dX;
    R.Right += dX;
    R.Top += dY;
    R.Bottom += dY;
}

void InflateFloatRect(TFloatRect& R, double dX, double dY)
{
    // A negative dX or dY shrinks the rectangle instead.
    R.Left -= dX;
    R.Right += dX;
    R.Top -= dY;
    R.Bottom += dY;
}

// Scales about the origin, not the centre: Factor 2 turns 1..3 into 2..6.
void ScaleFloatRect(const TFloatRect& R, TFloatRect& Out, double Factor)
{
    Out = TFloatRect{R.Left * Factor, R.Top * Factor, R.Right * Factor, R.Bottom * Factor};
}

void RepeatChar(int N, QString& S, QChar Ch)
{
    // An N of zero or less gives an empty string.
    S = N > 0 ? QString(N, Ch) : QString();
}

TFloatPoint ReadFloatPoint(TByteReader& Stream)
{
    // The 24 bytes are two extended values of 10 bytes each, then 4 padding bytes; WriteFloatPoint
    // writes that padding as zeros.
    Stream.Require(24);
    TFloatPoint p;
    p.X = Stream.ReadExtended();
    p.Y = Stream.ReadExtended();
    Stream.Skip(4);
    return p;
}

void WriteFloatPoint(TByteWriter& Stream, const TFloatPoint& P)
{
    Stream.WriteExtended(P.X);
    Stream.WriteExtended(P.Y);
    Stream.WriteZeros(4);
}

TFloatRect ReadFloatRect(TByteReader& Stream)
{
    // The 40 bytes are four 10-byte extended values with no padding.
    Stream.Require(40);
    TFloatRect r;
    r.Left = Stream.ReadExtended();
    r.Top = Stream.ReadExtended();
    r.Right = Stream.ReadExtended();
    r.Bottom = Stream.ReadExtended();
    return r;
}

void WriteFloatRect(TByteWriter& Stream, const TFloatRect& R)
{
    Stream.WriteExtended(R.Left);
    Stream.WriteExtended(R.Top);
    Stream.WriteExtended(R.Right);
    Stream.WriteExtended(R.Bottom);
}
