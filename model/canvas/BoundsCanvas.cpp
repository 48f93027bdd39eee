/*
 * Implements a canvas backend that draws nothing and records the union of the rectangles its
 * drawing calls would cover. Each call is reduced to a rectangle, with right and bottom excluded,
 * and passed through Add. Add clips it to the current clip and merges it into m_bounds. Text sizes
 * come from the Measure canvas's backend. TBoundsCanvas builds the backend and copies Measure's
 * font, pen and brush, so the measured calls match what drawing on Measure would use.
 */
#include "model/canvas/BoundsCanvas.h"

#include <algorithm>

namespace {

// How far a pen reaches past the line it strokes: a one-pixel pen stays on
// it, a wider one is centred on it.
int Reach(const TPen& Pen)
{
    // A pen of width 5 reaches 2 pixels past each side of its line; a clear pen reaches none.
    return Pen.Style == psClear || Pen.Width <= 1 ? 0 : Pen.Width / 2;
}

} // namespace

void TBoundsBackend::Add(const TRect& R)
{
    // A rectangle wholly outside the clip, or empty, adds nothing.
    const TRect r = m_clipped ? IntersectRect(R, m_clip) : R;
    if (IsEmptyRect(r))
        return;
    // The first rectangle seeds the union. Otherwise the zero-initialised m_bounds would pull the
    // union to the origin.
    if (!m_any) {
        m_bounds = r;
        m_any = true;
        return;
    }
    m_bounds = TRect{std::min(m_bounds.Left, r.Left), std::min(m_bounds.Top, r.Top),
                     std::max(m_bounds.Right, r.Right), std::max(m_bounds.Bottom, r.Bottom)};
}

void TBoundsBackend::AddStroke(const TCanvas& C, std::span<const TPoint> Points, int Spill)
{
    if (Points.empty())
        return;
    TRect box{Points[0].X, Points[0].Y, Points[0].X, Points[0].Y};
    for (const TPoint& p : Points) {
        box.Left = std::min(box.Left, p.X);
        box.Top = std::min(box.Top, p.Y);
        box.Right = std::max(box.Right, p.X);
        box.Bottom = std::max(box.Bottom, p.Y);
    }
    const int g = Reach(C.Pen) + Spill;
    // Points are pixels, so the right and bottom edges get +1. For example, (10,10)–(20,10) with a
    // width-3 pen gives {9, 9, 22, 12}.
    Add(TRect{box.Left - g, box.Top - g, box.Right + 1 + g, box.Bottom + 1 + g});
}

void TBoundsBackend::AddShape(const TCanvas& C, const TRect& R)
{
    // An inside-frame pen stays within R. The corners are ordered, so a rectangle given
    // right-to-left is still covered.
    const int g = C.Pen.Style == psInsideFrame ? 0 : Reach(C.Pen);
    Add(TRect{std::min(R.Left, R.Right) - g, std::min(R.Top, R.Bottom) - g, std::max(R.Left, R.Right) + g,
              std::max(R.Top, R.Bottom) + g});
}

void TBoundsBackend::LineTo(const TCanvas& C, TPoint From, TPoint To)
{
    if (C.Pen.Style == psClear)
        return;
    const TPoint points[] = {From, To};
    AddStroke(C, points);
}

void TBoundsBackend::Polyline(const TCanvas& C, std::span<const TPoint> Points)
{
    if (C.Pen.Style != psClear)
        AddStroke(C, Points);
}

void TBoundsBackend::Polygon(const TCanvas& C, std::span<const TPoint> Points)
{
    // A one-pixel outline's sharp corners can reach a pixel past their points.
    AddStroke(C, Points, Reach(C.Pen) == 0 ? 1 : 0);
}

void TBoundsBackend::Rectangle(const TCanvas& C, const TRect& R)
{
    AddShape(C, R);
}

void TBoundsBackend::Ellipse(const TCanvas& C, const TRect& R)
{
    AddShape(C, R);
}

void TBoundsBackend::Chord(const TCanvas& C, const TRect& R, TPoint, TPoint)
{
    AddShape(C, R);
}

void TBoundsBackend::FillRect(const TCanvas&, const TRect& R)
{
    Add(R);
}

void TBoundsBackend::FrameRect(const TCanvas&, const TRect& R)
{
    Add(R);
}

void TBoundsBackend::DrawFocusRect(const TCanvas&, const TRect& R)
{
    Add(R);
}

void TBoundsBackend::TextOut(const TCanvas& C, int X, int Y, const QString& Text)
{
    const TSize s = TextExtent(C.Font, Text);
    Add(TRect{X, Y, X + s.cx, Y + s.cy});
}

int TBoundsBackend::DrawText(const TCanvas& C, const QString& Text, TRect& R, unsigned Flags)
{
    const TTextLayout layout = LayoutDrawText(*this, C.Font, Text, R, Flags);
    // Only measures: R takes the layout's bounds unless DT_TABSTOP is set, and nothing is added.
    if (Flags & DT_CALCRECT) {
        if (!(Flags & DT_TABSTOP))
            R = layout.Bounds;
        return layout.Result;
    }
    // Unless DT_NOCLIP is set, text is clipped to R for this call only. The clip in force before
    // is restored after the lines are added.
    const bool clipped = m_clipped;
    const TRect clip = m_clip;
    if (!(Flags & DT_NOCLIP)) {
        m_clip = clipped ? IntersectRect(clip, R) : R;
        m_clipped = true;
    }
    for (const TTextLine& line : layout.Lines) {
        const TSize s = TextExtent(C.Font, line.Text);
        Add(TRect{line.X, line.Y, line.X + s.cx, line.Y + s.cy});
    }
    m_clipped = clipped;
    m_clip = clip;
    return layout.Result;
}

TSize TBoundsBackend::TextExtent(const TFont& Font, const QString& Text)
{
    return m_measure.Backend().TextExtent(Font, Text);
}

TColor TBoundsBackend::GetPixel(const TCanvas&, int, int)
{
    // Nothing is ever drawn, so there is no pixel to read.
    return CLR_INVALID;
}

void TBoundsBackend::SetPixel(const TCanvas&, int X, int Y, TColor)
{
    Add(TRect{X, Y, X + 1, Y + 1});
}

void TBoundsBackend::SetClipRect(const TRect* R)
{
    m_clipped = R != nullptr;
    if (R)
        m_clip = *R;
}

TRect TBoundsBackend::ClipBox()
{
    // With no clip of its own, this backend reports the Measure canvas's clip.
    return m_clipped ? m_clip : m_measure.ClipRect();
}

void TBoundsBackend::StretchDraw(const TCanvas&, const TRect& R, const TGraphic&)
{
    Add(R);
}

TBoundsCanvas::TBoundsCanvas(TCanvas& Measure) : TCanvas(std::make_unique<TBoundsBackend>(Measure))
{
    Font = Measure.Font;
    Pen = Measure.Pen;
    Brush = Measure.Brush;
}
