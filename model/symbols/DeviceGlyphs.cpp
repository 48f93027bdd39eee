/*
 * Draws the small device symbols. Each kind painter goes through the same private helpers: Begin
 * sets the pen and a solid brush, then the shape is drawn with offsets from (X, Y) scaled by Scale
 * and rounded to whole pixels, and End clears the brush style. Pen width, pen colour and brush
 * colour that a painter changes stay on the canvas after it returns. DrawDeviceGlyph resolves a
 * device, a stored code or a kind to one painter and the state fill. The on-pipe variant runs the
 * same drawing inside a halo.
 */
#include "model/symbols/DeviceGlyphs.h"

#include "model/base/Numbers.h"
#include "model/canvas/Canvas2D.h"
#include "model/canvas/HaloCanvas.h"
#include "model/mine/DeviceKinds.h"

#include <algorithm>

namespace {

void Circle(TCanvas& C, int X, int Y, int R)
{
    // The +1 on the right and bottom edges makes the box 2R+1 wide, an odd width around the centre
    // pixel; R = 3 at X = 10 gives 7 to 14.
    C.Ellipse(X - R, Y - R, X + R + 1, Y + R + 1);
}

void Begin(TCanvas& C, int PenWidth, TColor PenColor, TColor BrushColor)
{
    C.Brush.Style = bsSolid;
    C.Pen.Width = PenWidth;
    C.Pen.Color = PenColor;
    C.Brush.Color = BrushColor;
}

void End(TCanvas& C)
{
    // Only the brush style is reset, so shapes drawn later on the same canvas are not filled with
    // the glyph's colour.
    C.Brush.Style = bsClear;
}

void Line(TCanvas& C, int X1, int Y1, int X2, int Y2)
{
    C.MoveTo(X1, Y1);
    C.LineTo(X2, Y2);
}

} // namespace

void DrawHydrantSymbol(TCanvas& Canvas, int X, int Y, int PenWidth, TColor BrushColor,
                       TColor PenColor, int, double Scale)
{
    Begin(Canvas, PenWidth, PenColor, BrushColor);
    // At Scale 2 the radius is 6 and the box 13 pixels wide.
    Circle(Canvas, X, Y, RoundInt(3 * Scale));
    End(Canvas);
}

void DrawWaterCurtainSymbol(TCanvas& Canvas, int X, int Y, int PenWidth, TColor BrushColor,
                            TColor PenColor, int, double Scale)
{
    Begin(Canvas, PenWidth, PenColor, BrushColor);
    // a is the half width and g the half height of the bracket drawn next, open on the right: top
    // edge leftwards, down the left side, bottom edge rightwards.
    const int a = RoundInt(4 * Scale), g = RoundInt(6 * Scale);
    Canvas.MoveTo(X + a, Y - g);
    Canvas.LineTo(X - a, Y - g);
    Canvas.LineTo(X - a, Y + g);
    Canvas.LineTo(X + a, Y + g);
    Line(Canvas, X + a, Y, X - a, Y);
    // A small square sits at the right end of each of the three bars, from in before the end to
    // out after it; at Scale 1 with a = 4 that is X+3 to X+6.
    const int in = RoundInt(Scale), out = RoundInt(2 * Scale);
    for (const int py : {Y - g, Y, Y + g})
        Canvas.Rectangle(X + a - in, py - in, X + a + out, py + out);
    End(Canvas);
}

void DrawFireUnitSymbol(TCanvas& Canvas, int X, int Y, int PenWidth, TColor BrushColor,
                        TColor PenColor, int, double Scale)
{
    // The diamond is always filled white; the brush colour given fills only the centre dot.
    Begin(Canvas, PenWidth, PenColor, clWhite);
    const int c = RoundInt(7 * Scale);
    const TPoint diamond[] = {{X - c, Y}, {X, Y + c}, {X + c, Y}, {X, Y - c}};
    Canvas.Polygon(diamond);
    // The dot never shrinks below its size at scale 1.
    const double s = std::max(Scale, 1.0);
    Canvas.Brush.Color = BrushColor;
    // At Scale 0.5 the radius stays 2 instead of Round(1).
    Circle(Canvas, X, Y, RoundInt(2 * s));
    End(Canvas);
}

void DrawTechNeedsSymbol(TCanvas& Canvas, int X, int Y, int PenWidth, TColor BrushColor,
                         TColor PenColor, int, double Scale)
{
    Begin(Canvas, PenWidth, PenColor, BrushColor);
    // A chevron opening to the right with its apex at the centre. The circle is drawn after it, so
    // the circle's fill covers the inner ends of both arms.
    const int t = TruncInt(6 * Scale);
    Canvas.MoveTo(X + t, Y - t);
    Canvas.LineTo(X, Y);
    Canvas.LineTo(X + t, Y + t);
    Circle(Canvas, X, Y, RoundInt(3 * Scale));
    End(Canvas);
}

void DrawGateSymbol(TCanvas& Canvas, int X, int Y, int PenWidth, TColor BrushColor,
                    TColor PenColor, int, double Scale)
{
    Begin(Canvas, PenWidth, PenColor, BrushColor);
    const int c = RoundInt(8 * Scale), g = RoundInt(3 * Scale);
    Line(Canvas, X, Y - g, X, Y + g);
    // The stem keeps the full pen width; the bow tie's outline is thin, and the width of 1 stays
    // on the canvas after return.
    Canvas.Pen.Width = 1;
    // The points are ordered so that the two diagonals cross at (X, Y), giving two triangles
    // meeting at the centre with vertical edges at X ± c.
    const TPoint bowTie[] = {{X + c, Y + g}, {X - c, Y - g}, {X - c, Y + g}, {X + c, Y - g}};
    Canvas.Polygon(bowTie);
    End(Canvas);
}

void DrawReducerSymbol(TCanvas& Canvas, int X, int Y, int PenWidth, TColor BrushColor,
                       TColor PenColor, int Flag, double Scale)
{
    Begin(Canvas, PenWidth, PenColor, BrushColor);
    // Coordinates stay unrounded and are drawn through the Float helpers.
    const double rx = X + 8 * Scale, lx = X - 8 * Scale, h = 3 * Scale;
    // The bar and the tip are on the same side, with the triangle's base on the other. With Flag
    // 1, Scale 1 and X = 100, the bar is at 108, the base at 92 and the tip touches the bar at
    // 108.
    const double barX = Flag ? rx : lx, baseX = Flag ? lx : rx, tipX = Flag ? rx : lx;
    FloatMoveTo(Canvas, barX, Y - h);
    // The bar runs one pixel further down than the triangle's base.
    FloatLineTo(Canvas, barX, Y + h + 1);
    Canvas.Pen.Width = 1;
    const TFloatPoint triangle[] = {{baseX, Y + h}, {baseX, Y - h}, {tipX, double(Y)}};
    FloatPolygon(Canvas, triangle);
    End(Canvas);
}

void DrawPumpSymbol(TCanvas& Canvas, int X, int Y, int PenWidth, TColor, TColor PenColor,
                    int Flag, double Scale)
{
    // The circle is always white, since the brush colour parameter is unnamed.
    Begin(Canvas, PenWidth, PenColor, clWhite);
    const int c = RoundInt(4 * Scale);
    const double l = c / 2.0;
    Circle(Canvas, X, Y, c);
    // The shaft crosses the full diameter. The head's tip is at x + dir·l and its base corners are
    // at (x, y ± l). DrawDeviceGlyph passes 1, so at Scale 1 (c = 4, l = 2) the tip is at X−2 and
    // the arrow points left.
    const double dir = Flag ? -1 : 1;
    const double x = X, y = Y;
    DrawArrow(Canvas, TFloatPoint{x + dir * c, y}, TFloatPoint{x - dir * c, y},
              TFloatPoint{x + dir * l, y}, TFloatPoint{x, y - l}, TFloatPoint{x, y + l}, PenWidth,
              PenColor, PenWidth, PenColor, false);
    End(Canvas);
}

void DrawJetBreakTankSymbol(TCanvas& Canvas, int X, int Y, int PenWidth, TColor, TColor, int,
                            double Scale)
{
    Begin(Canvas, RoundInt(PenWidth / 2.0), clBlack, clWhite);
    // Integer division applies after rounding: at Scale 1, c = 6·3/4 = 4 and f = 5, giving a box
    // from X−4 to X+5 and from Y−5 to Y+6.
    const int c = RoundInt(6 * Scale) * 3 / 4, f = RoundInt(5 * Scale);
    Canvas.Rectangle(X - c, Y - f, X + c + 1, Y + f + 1);
    Canvas.Brush.Color = clBlue;
    // The blue lower half is drawn over the white box, from the centre line down to the same
    // bottom edge.
    Canvas.Rectangle(X - c, Y, X + c + 1, Y + f + 1);
    End(Canvas);
}

void DrawVacuumPumpSymbol(TCanvas& Canvas, int X, int Y, int PenWidth, TColor, TColor, int,
                          double Scale)
{
    Begin(Canvas, PenWidth, clGreen, clWhite);
    // At Scale 1 the radius is Round(2.4) = 2.
    Circle(Canvas, X, Y, RoundInt(2.4 * Scale));
    End(Canvas);
}

void DrawSlitSymbol(TCanvas& Canvas, int X, int Y, int PenWidth, TColor, TColor, int,
                    double Scale)
{
    Begin(Canvas, PenWidth, clGreen, clGreen);
    // At Scale 1 the foot is at Y+6 and the tops are 12 above it, at Y−6; the rays end at X−6, X
    // and X+6.
    const int b = RoundInt(6 * Scale);
    const int footY = Y + RoundInt(6 * Scale);
    const int topY = footY - RoundInt(12 * Scale);
    Line(Canvas, X, footY, X + b, topY);
    Line(Canvas, X, footY, X - b, topY);
    Line(Canvas, X, footY, X, topY);
    End(Canvas);
}

void DrawConnectionSymbol(TCanvas& Canvas, int X, int Y, int PenWidth, TColor, TColor, int,
                          double Scale)
{
    Begin(Canvas, 2 * PenWidth, clGreen, clGreen);
    const int g = RoundInt(3 * Scale);
    Line(Canvas, X, Y - g, X, Y + g);
    End(Canvas);
}

void DrawNumberDevSymbol(TCanvas& Canvas, int X, int Y, int PenWidth, TColor, TColor, int,
                         double Scale)
{
    Begin(Canvas, PenWidth, clGreen, clGreen);
    Circle(Canvas, X, Y, RoundInt(3 * Scale));
    End(Canvas);
}

void DrawSurfaceNodeSymbol(TCanvas& Canvas, TPoint Point, double Scale)
{
    Begin(Canvas, 1, clBlack, clWhite);
    // The radius stays fractional (4.5 at Scale 1); the ellipse box gets the same +1 as Circle.
    const double r = 4.5 * Scale, x = Point.X, y = Point.Y;
    FloatEllipse(Canvas, x - r, y - r, x + r + 1, y + r + 1);
    Canvas.Brush.Color = clBlack;
    // The chord is cut along the diagonal from the box's upper-right to its lower-left corner and
    // filled black over the white disc.
    FloatChord(Canvas, x - r, y - r, x + r, y + r, x + r, y - r, x - r, y + r);
    End(Canvas);
}

void DrawPictureSymbol(TCanvas& Canvas, TPoint Point, TGraphic& Graphic, double Scale)
{
    // This guard also keeps the division below from dividing by zero.
    if (Graphic.Width() <= 0 || Graphic.Height() <= 0)
        return;
    const int w = RoundInt(20 * Scale);
    // The aspect ratio is kept: a 40×30 graphic at Scale 1 becomes 20 wide and Round(15) = 15
    // high.
    const int h = RoundInt(20 * Scale * Graphic.Height() / Graphic.Width());
    if (w <= 0 || h <= 0)
        return;
    // This resizes the caller's graphic, not a copy.
    Graphic.SetSize(w, h);
    // The left edge X − 10·Scale centres the 20·Scale width; the top is half the rounded height
    // above Y.
    Canvas.Draw(RoundInt(Point.X - 10 * Scale), RoundInt(Point.Y - h / 2.0), Graphic);
}

void DrawDeviceGlyph(TDeviceKind Kind, int CraneMethod, bool State, TCanvas& Canvas, TPoint Point,
                     double Scale, TColor PenColor, int PenWidth)
{
    const TColor fill = State ? GlyphStateColor : GlyphNormalColor;
    TSymbolPainter painter = nullptr;
    // Only pumps and reducers get flag 1, so a pump's arrow always points left and a reducer's bar
    // is always on the right.
    int flag = 0;
    switch (Kind) {
    case dkPump: painter = DrawPumpSymbol; flag = 1; break;
    case dkReducer: painter = DrawReducerSymbol; flag = 1; break;
    case dkGate: painter = DrawGateSymbol; break;
    case dkCrane:
        // A crane method outside 0 to 3 leaves the painter null.
        switch (CraneMethod) {
        case 0: painter = DrawHydrantSymbol; break;
        case 1: painter = DrawWaterCurtainSymbol; break;
        case 2: painter = DrawFireUnitSymbol; break;
        case 3: painter = DrawTechNeedsSymbol; break;
        default: break;
        }
        break;
    case dkJetBreakTank: painter = DrawJetBreakTankSymbol; break;
    case dkVacuumPump: painter = DrawVacuumPumpSymbol; break;
    case dkSlit: painter = DrawSlitSymbol; break;
    case dkConnection: painter = DrawConnectionSymbol; break;
    case dkNumberDev: painter = DrawNumberDevSymbol; break;
    case dkFireMachine: break; // shown by its picture
    }
    // A null painter, such as for a fire engine or an unknown crane method, draws nothing.
    if (painter)
        painter(Canvas, Point.X, Point.Y, PenWidth, fill, PenColor, flag, Scale);
}

void DrawDeviceGlyph(int Code, int CraneMethod, bool State, TCanvas& Canvas, TPoint Point,
                     double Scale, TColor PenColor, int PenWidth)
{
    // Codes that KindOfDeviceCode does not resolve draw nothing.
    if (const auto kind = KindOfDeviceCode(Code))
        DrawDeviceGlyph(*kind, CraneMethod, State, Canvas, Point, Scale, PenColor, PenWidth);
}

void DrawDeviceGlyph(const TDevice& Device, TCanvas& Canvas, TPoint Point, double Scale,
                     TColor PenColor, int PenWidth)
{
    // Devices of none of the four classes below draw with method 0 and the normal fill.
    int method = 0;
    bool state = false;
    // The first class that matches supplies the state. Only a crane supplies the method, and the
    // kind still comes from GetKind.
    if (auto* pump = dynamic_cast<const TPump*>(&Device))
        state = pump->Off();
    else if (auto* reducer = dynamic_cast<const TReducer*>(&Device))
        state = reducer->Off();
    else if (auto* gate = dynamic_cast<const TGate*>(&Device))
        state = gate->Closed();
    else if (auto* crane = dynamic_cast<const TCrane*>(&Device)) {
        state = crane->ConsumptionOn();
        method = crane->Method();
    }
    DrawDeviceGlyph(Device.GetKind(), method, state, Canvas, Point, Scale, PenColor, PenWidth);
}

void DrawDeviceGlyphOnPipe(const TDevice& Device, TCanvas& Canvas, TPoint Point, double Scale,
                           TColor PenColor, int PenWidth)
{
    // The halo takes the colour contrasting with the pen; the glyph is drawn on the canvas the
    // lambda receives.
    DrawWithHalo(Canvas, ContrastColor(PenColor),
                 [&](TCanvas& c) { DrawDeviceGlyph(Device, c, Point, Scale, PenColor, PenWidth); });
}
