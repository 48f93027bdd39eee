/*
 * Draws at fractional coordinates and holds the schema's label helpers on top of TCanvas. Each
 * Float wrapper converts its doubles with TruncInt or RoundInt (FloatFillRect with
 * FloatRectToRect) and calls the canvas operation of the same kind, so pen, brush, font and pen
 * position are the canvas's own. DrawArrow and PaintColorGlyph set pen and brush fields and leave
 * them set for whatever draws next. The text helpers measure with the canvas's current font, which
 * must be set before they are called.
 */
#include "model/canvas/Canvas2D.h"

#include "model/base/Numbers.h"

#include <algorithm>
#include <vector>

namespace {

// The result has the same length and order as Points; Round picks rounding or truncation for every
// point alike.
std::vector<TPoint> ToPoints(std::span<const TFloatPoint> Points, bool Round)
{
    std::vector<TPoint> out;
    out.reserve(Points.size());
    for (const TFloatPoint& p : Points)
        out.push_back(Round ? FloatPointToPointRound(p) : FloatPointToPoint(p));
    return out;
}

} // namespace

void FloatMoveTo(TCanvas& Canvas, double X, double Y)
{
    Canvas.MoveTo(TruncInt(X), TruncInt(Y));
}

void FloatLineTo(TCanvas& Canvas, double X, double Y)
{
    Canvas.LineTo(TruncInt(X), TruncInt(Y));
}

void FloatMoveToRound(TCanvas& Canvas, double X, double Y)
{
    Canvas.MoveTo(RoundInt(X), RoundInt(Y));
}

void FloatLineToRound(TCanvas& Canvas, double X, double Y)
{
    Canvas.LineTo(RoundInt(X), RoundInt(Y));
}

void FloatEllipse(TCanvas& Canvas, double X1, double Y1, double X2, double Y2)
{
    Canvas.Ellipse(TruncInt(X1), TruncInt(Y1), TruncInt(X2), TruncInt(Y2));
}

void FloatEllipseRound(TCanvas& Canvas, double X1, double Y1, double X2, double Y2)
{
    Canvas.Ellipse(RoundInt(X1), RoundInt(Y1), RoundInt(X2), RoundInt(Y2));
}

void FloatRectangle(TCanvas& Canvas, double X1, double Y1, double X2, double Y2)
{
    Canvas.Rectangle(TruncInt(X1), TruncInt(Y1), TruncInt(X2), TruncInt(Y2));
}

void FloatChord(TCanvas& Canvas, double X1, double Y1, double X2, double Y2, double X3, double Y3,
                double X4, double Y4)
{
    Canvas.Chord(TruncInt(X1), TruncInt(Y1), TruncInt(X2), TruncInt(Y2), TruncInt(X3),
                 TruncInt(Y3), TruncInt(X4), TruncInt(Y4));
}

void FloatTextOut(TCanvas& Canvas, double X, double Y, const QString& Text)
{
    Canvas.TextOut(TruncInt(X), TruncInt(Y), Text);
}

void FloatFillRect(TCanvas& Canvas, const TFloatRect& R)
{
    Canvas.FillRect(FloatRectToRect(R));
}

void FloatPolygon(TCanvas& Canvas, std::span<const TFloatPoint> Points)
{
    Canvas.Polygon(ToPoints(Points, false));
}

void FloatPolygonRound(TCanvas& Canvas, std::span<const TFloatPoint> Points)
{
    Canvas.Polygon(ToPoints(Points, true));
}

void FloatPolyline(TCanvas& Canvas, std::span<const TFloatPoint> Points)
{
    Canvas.Polyline(ToPoints(Points, false));
}

void DrawArrow(TCanvas& Canvas, const TFloatPoint& Tip, const TFloatPoint& Tail,
               const TFloatPoint& ShaftEnd, const TFloatPoint& Side1, const TFloatPoint& Side2,
               int LineWidth, TColor LineColor, int HeadPenWidth, TColor HeadPenColor,
               bool Rounded)
{
    auto pt = [Rounded](const TFloatPoint& p) {
        return Rounded ? FloatPointToPointRound(p) : FloatPointToPoint(p);
    };
    // The shaft is drawn first with the line pen, then the head on top of it. The canvas keeps the
    // head pen and the brush colour LineColor afterwards, and whether the head is filled depends
    // on the caller's brush style.
    Canvas.Pen.Width = LineWidth;
    Canvas.Pen.Color = LineColor;
    const TPoint a = pt(Tail), b = pt(ShaftEnd);
    Canvas.MoveTo(a.X, a.Y);
    Canvas.LineTo(b.X, b.Y);
    Canvas.Pen.Width = HeadPenWidth;
    Canvas.Pen.Color = HeadPenColor;
    Canvas.Brush.Color = LineColor;
    // Polygon closes Tip-Side1-Side2 itself; LineTo above left out ShaftEnd's own pixel.
    const TPoint head[] = {pt(Tip), pt(Side1), pt(Side2)};
    Canvas.Polygon(head);
}

QStringList SplitLabelLines(const QString& Text)
{
    // Most labels are one line: no copying character by character.
    if (!Text.contains(u'\r'))
        return QStringList{Text};
    QStringList lines;
    QString cur;
    // The character after each CR is skipped whether it is an LF or not. A CR at the very end
    // still closes a line, so "ab\r" gives "ab" and an empty line; a lone LF stays inside its
    // line.
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (Text[i] == u'\r') {
            lines << cur;
            cur.clear();
            ++i; // the LF that follows
        } else {
            cur += Text[i];
        }
    }
    lines << cur;
    return lines;
}

void MeasureMultilineText(TCanvas& Canvas, const QString& Text, double& Width,
                          double& LineHeight, double& Height)
{
    // Measured on "Wq" whatever the text, so an empty text still counts as one line of this
    // height.
    LineHeight = Canvas.TextHeight(QStringLiteral("Wq"));
    if (!Text.contains(u'\r')) {
        Width = Canvas.TextWidth(Text);
        Height = LineHeight;
        return;
    }
    const QStringList lines = SplitLabelLines(Text);
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, Canvas.TextWidth(line));
    Width = widest;
    // For example, three lines at a line height of 14 give a Height of 42.
    Height = LineHeight * double(lines.size());
}

void DotLeaderLine(TCanvas& Canvas, const QString& Caption, const QString& Value, QString& Result,
                   int Width, QChar FillChar)
{
    if (Value.trimmed().isEmpty()) {
        Result = Caption;
        return;
    }
    // The run starts at three marks and stays at three when that is already wider than Width.
    int n = 3;
    QString s = Caption + QString(n, FillChar);
    int w = Canvas.TextWidth(s);
    if (w <= Width) {
        // A character narrower than a pixel may widen the text only every
        // few steps; one that never does would loop for ever.
        int stalled = 0;
        // The do-while adds at least one mark even when three marks reach Width exactly, and it
        // stops at the first width at or past Width, so the run may overshoot. Example: caption 50
        // pixels, marks of 4 and Width 70 give 62, 66, then 70 and stop, leaving five marks.
        do {
            ++n;
            s = Caption + QString(n, FillChar);
            const int next = Canvas.TextWidth(s);
            stalled = next > w ? 0 : stalled + 1;
            w = next;
        } while (w < Width && stalled < 16);
    }
    // Value follows the run, so the whole line is wider than Width.
    Result = s + Value;
}

void PaintColorGlyph(TCanvas& Canvas, int Width, int Height, int Margin, TColor Color)
{
    Canvas.Pen.Style = psSolid;
    Canvas.Pen.Width = 1;
    Canvas.Brush.Style = bsSolid;
    Canvas.Pen.Color = clBtnFace;
    Canvas.Brush.Color = clBtnFace;
    // Pen and brush share the face colour, so this covers 0..Width-1 and 0..Height-1 with no
    // visible outline.
    Canvas.Rectangle(0, 0, Width, Height);
    Canvas.Pen.Color = clBlack;
    Canvas.Brush.Color = Color;
    // Rectangle leaves out Right, so the swatch spans columns Margin-1 to Width-Margin-3; Width 16
    // and Margin 3 give columns 2 to 10. The pen stays black and the brush Color afterwards.
    Canvas.Rectangle(Margin - 1, Margin - 1, Width - Margin - 2, Height - Margin - 2);
}
