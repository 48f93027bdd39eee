// Measuring, corner geometry, hit tests, rotation and drawing of text
// blocks.
#include "model/mine/TextBlock2D.h"

#include "model/base/Numbers.h"
#include "model/base/Utils.h"
#include "model/canvas/Canvas.h"
#include "model/canvas/Canvas2D.h"
#include "model/geometry/MathUtils.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Multiplies radians into degrees.
constexpr double kDegrees = 180.0 / std::numbers::pi;

// The four corners of a w x h box around the origin through its
// half-diagonal and the diagonal's angle, both from the degree tables.
std::array<TFloatPoint, 4> BoxCorners(double HalfW, double HalfH)
{
    const double r = std::sqrt(HalfW * HalfW + HalfH * HalfH);
    // An empty box has no diagonal: angle 0 (arccos of 0 / 0 is no index).
    const double phi = r > 0 ? std::acos(std::min(HalfW / r, 1.0)) * kDegrees : 0;
    // Example: HalfW 30 and HalfH 40 give r 50 and phi ≈ 53.13°, so x and y come back near 30 and
    // 40, as close as the tables give.
    const double x = r * CosDeg(phi), y = r * SinDeg(phi);
    // The corners run (-,-), (+,-), (+,+), (-,+); the line origins and HitTest depend on this
    // order.
    return {TFloatPoint{-x, -y}, TFloatPoint{x, -y}, TFloatPoint{x, y}, TFloatPoint{-x, y}};
}

TFloatRect BoxOf(const std::array<TFloatPoint, 4>& P)
{
    // The box starts at the first corner, so it needs no sentinel values.
    TFloatRect r{P[0].X, P[0].Y, P[0].X, P[0].Y};
    for (const TFloatPoint& p : P) {
        r.Left = std::min(r.Left, p.X);
        r.Right = std::max(r.Right, p.X);
        r.Top = std::min(r.Top, p.Y);
        r.Bottom = std::max(r.Bottom, p.Y);
    }
    return r;
}

} // namespace

void TTextBlock2D::SetMeasuringFont(TCanvas& c) const
{
    c.Font.Name = m_font.Name;
    c.Font.Style = m_font.Style;
    c.Font.Color = m_font.Color;
    // Point size to pixel height: 10 pt at ScreenDpiX 96 gives -RoundInt(13.33) = -13.
    c.Font.SetHeight(-RoundInt(m_font.Size * double(ScreenDpiX) / 72.0));
}

void TTextBlock2D::Measure(TCanvas& c)
{
    SetMeasuringFont(c);
    // "Wq" spans an ascender and a descender. Three lines of 16 give a height of 3 × 16 + 1 = 49.
    const int lineHeight = c.TextHeight(QStringLiteral("Wq"));
    m_height = lineHeight * int(m_lines.size()) + 1;
    int widest = 0;
    for (const TTextBlockLine& line : m_lines)
        widest = std::max(widest, c.TextWidth(line.Text));
    m_width = widest;
    // The centre is taken from the top-left m_x, m_y: m_x 100 and width 60 give X 130.
    m_centre = TFloatPoint{m_x + m_width / 2.0, m_y + m_height / 2.0};
    ComputeCorners();
}

void TTextBlock2D::ComputeCorners()
{
    m_textCorners = BoxCorners(m_width / 2.0, m_height / 2.0);
    // The frame is the text box grown by the margins on each side, both still unrotated around the
    // centre.
    m_frameCorners = BoxCorners(m_width / 2.0 + m_marginX, m_height / 2.0 + m_marginY);
    const double C = CosDeg(m_angle), S = SinDeg(m_angle);
    for (auto* set : {&m_textCorners, &m_frameCorners})
        for (TFloatPoint& p : *set)
            p = TFloatPoint{-p.X * C + p.Y * S, p.X * S + p.Y * C};

    // Line origins down the left edge, corner 1 to corner 2.
    const TFloatPoint a = m_textCorners[1], b = m_textCorners[2];
    const double d = std::hypot(b.X - a.X, b.Y - a.Y);
    const double n = double(m_lines.size());
    // Line i starts i × step along the edge. With 3 lines of height 49, step ≈ 16.33, giving
    // offsets 0, 16.33 and 32.67.
    const double step = n > 0 ? m_height / n : 0;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        // An empty box has d 0, and every line starts at corner 1.
        const double t = d > 0 ? double(i) * step / d : 0;
        m_lines[i].X = a.X + (b.X - a.X) * t;
        m_lines[i].Y = a.Y + (b.Y - a.Y) * t;
    }
}

TFloatPoint TTextBlock2D::ScreenPoint(const TFloatPoint& P, const TTextBlockPlacing& At, bool WithDrag) const
{
    // The schema point is the centre plus P, times Zoom, plus Origin. The drag offset is in screen
    // pixels and is added without scaling.
    TFloatPoint s{(m_centre.X + P.X) * At.Zoom + At.Origin.X, (m_centre.Y + P.Y) * At.Zoom + At.Origin.Y};
    if (WithDrag) {
        s.X += m_dragOffset.X;
        s.Y += m_dragOffset.Y;
    }
    return s;
}

TFloatRect TTextBlock2D::GetBounds() const
{
    std::array<TFloatPoint, 4> p = m_frameCorners;
    for (TFloatPoint& q : p)
        q = TFloatPoint{m_centre.X + q.X, m_centre.Y + q.Y};
    TFloatRect r = BoxOf(p);
    // A handle size of 3 grows each side by 6 units.
    InflateFloatRect(r, 2.0 * m_handleSize, 2.0 * m_handleSize);
    return r;
}

TFloatRect TTextBlock2D::GetScreenBounds(const TTextBlockPlacing& At) const
{
    std::array<TFloatPoint, 4> p;
    for (std::size_t i = 0; i < 4; ++i)
        p[i] = ScreenPoint(m_frameCorners[i], At);
    TFloatRect r = BoxOf(p);
    InflateFloatRect(r, 2.0 * m_handleSize, 2.0 * m_handleSize);
    return r;
}

bool TTextBlock2D::IntersectsRect(const TFloatRect& R, const TTextBlockPlacing& At) const
{
    const TFloatRect b = GetScreenBounds(At);
    // Closed intervals, so rectangles that only share an edge still intersect.
    return b.Left <= R.Right && R.Left <= b.Right && b.Top <= R.Bottom && R.Top <= b.Bottom;
}

bool TTextBlock2D::HitHandle(const TPoint& P, const TTextBlockPlacing& At) const
{
    if (!m_selected)
        return false;
    const double h = m_handleSize;
    for (const TFloatPoint& corner : m_frameCorners) {
        const TFloatPoint c = ScreenPoint(corner, At, false);
        // Handles are tested at the undragged corners, in the half-open square (c - h, c + h].
        if (c.X - h < P.X && P.X <= c.X + h && c.Y - h < P.Y && P.Y <= c.Y + h)
            return true;
    }
    return false;
}

bool TTextBlock2D::HitTest(const TPoint& P, const TTextBlockPlacing& At) const
{
    for (std::size_t i = 0; i < 4; ++i) {
        const TFloatPoint c = ScreenPoint(m_frameCorners[i], At, false);
        const TFloatPoint n = ScreenPoint(m_frameCorners[(i + 1) % 4], At, false);
        const double ax = n.X - c.X, ay = n.Y - c.Y;
        const double bx = P.X - c.X, by = P.Y - c.Y;
        // With the corner order ComputeCorners produces, an inside point gives a negative cross
        // product on every edge; zero (on an edge) or NaN counts as outside.
        if (!(ax * by - ay * bx < 0))
            return false;
    }
    return true;
}

void TTextBlock2D::RotateByDrag(const TPoint& Current, const TPoint& Previous, const TTextBlockPlacing& At)
{
    // The block's centre on the screen, without the drag offset.
    const double kx = m_centre.X * At.Zoom + At.Origin.X, ky = m_centre.Y * At.Zoom + At.Origin.Y;
    const double ux = Previous.X - kx, uy = Previous.Y - ky;
    const double vx = Current.X - kx, vy = Current.Y - ky;
    const double len = std::hypot(ux, uy) * std::hypot(vx, vy);
    // A pointer on the centre sweeps no angle.
    if (!(len > 0) || !std::isfinite(len))
        return;
    // Example: from (10, 0) to (0, 10) around the centre the dot is 0, so the turn is 90°. The
    // cross is 100 > 0, so the angle drops by 90, clockwise on a y-down screen.
    const double turn = std::acos(std::clamp((ux * vx + uy * vy) / len, -1.0, 1.0)) * kDegrees;
    m_angle = NormalizeAngle(ux * vy - uy * vx <= 0 ? m_angle + turn : m_angle - turn);
    ComputeCorners();
}

void TTextBlock2D::Draw(TCanvas& Canvas, const TTextBlockPlacing& At, bool Printing, const TRect& ClipRect,
                        bool NoClip, bool Monochrome)
{
    // An empty clip rect turns clipping off.
    if (!NoClip && !(ClipRect == EmptyRect) && !IntersectsRect(RectToFloatRect(ClipRect), At))
        return;
    const double zoom = At.Zoom;
    // Example: 8 pt at zoom 0.4 is 3.2, under 4, so not even the frame is drawn.
    if (m_font.Size * zoom < 4)
        return;

    Canvas.Pen.Width = 1;
    if (Monochrome || m_transparent) {
        // A transparent or monochrome block gets a frame with no fill.
        Canvas.Brush.Style = bsClear;
    } else {
        Canvas.Brush.Style = bsSolid;
        Canvas.Brush.Color = m_backColor;
    }
    if (m_noFrame) {
        Canvas.Pen.Style = psClear;
    } else {
        Canvas.Pen.Style = psSolid;
        Canvas.Pen.Color = Monochrome ? clBlack : m_frameColor;
    }
    std::array<TFloatPoint, 4> frame;
    for (std::size_t i = 0; i < 4; ++i)
        frame[i] = ScreenPoint(m_frameCorners[i], At);
    // The frame includes the drag offset, so a block follows the pointer while dragged.
    FloatPolygon(Canvas, frame);

    Canvas.Font.Name = m_font.Name;
    Canvas.Font.Style = m_font.Style;
    // Example: 10 pt at zoom 2 and 96 dpi prints at height -27 and shows on the screen at size 20.
    if (Printing)
        Canvas.Font.SetHeight(-RoundInt(m_font.Size * double(ScreenDpiX) / 72.0 * zoom));
    else
        Canvas.Font.SetSize(RoundInt(m_font.Size * zoom));
    Canvas.Font.Color = Monochrome ? clBlack : m_font.Color;
    // Text is drawn over the frame fill without a background of its own.
    Canvas.Brush.Style = bsClear;
    // The angle times 10: 30° becomes 300.
    Canvas.Font.Escapement = RoundInt(m_angle * 10);
    for (const TTextBlockLine& line : m_lines) {
        const TFloatPoint p = ScreenPoint(TFloatPoint{line.X, line.Y}, At);
        FloatTextOut(Canvas, p.X, p.Y, line.Text);
    }
    // Reset so that later text on this canvas is not turned.
    Canvas.Font.Escapement = 0;

    if (Printing || !m_selected)
        return;
    const double h = m_handleSize;
    Canvas.Pen.Style = psSolid;
    Canvas.Brush.Style = bsSolid;
    Canvas.Pen.Color = clBlack;
    Canvas.Brush.Color = clGray;
    for (const TFloatPoint& p : frame)
        FloatEllipse(Canvas, p.X - h, p.Y - h, p.X + h + 1, p.Y + h + 1);
    const TFloatPoint c = ScreenPoint(TFloatPoint{}, At);
    Canvas.Pen.Color = clGray;
    Canvas.Brush.Color = clYellow;
    FloatEllipse(Canvas, c.X - 2, c.Y - 2, c.X + 3, c.Y + 3);
}

void TTextBlock2DList::DrawAll(TCanvas& Canvas, const TTextBlockPlacing& At, bool Printing, bool Monochrome,
                               bool NoClip, const TRect& ClipRect)
{
    for (TTextBlock2D* b : m_items)
        b->Draw(Canvas, At, Printing, ClipRect, NoClip, Monochrome);
}

void TTextBlock2DList::LeaveMeasuringFont(TCanvas& Canvas) const
{
    if (!m_items.empty())
        m_items.back()->SetMeasuringFont(Canvas);
}

void TTextBlock2DList::DrawOnto(TCanvas& Canvas, const TTextBlockPlacing& At, bool Printing, bool Monochrome,
                                bool NoClip, const TRect& ClipRect) const
{
    // Each block through a copy measured on this canvas.
    TTextBlock2DList placed(m_mine, false);
    for (const TTextBlock2D* b : m_items) {
        // Made with an empty text so the constructor does not measure; Assign then copies the
        // original's text, size and corners over it.
        TTextBlock2D copy(&placed, TPoint{b->m_x, b->m_y}, QString());
        copy.Assign(*b);
        // Assign skips selection and drag offset, so they are copied here and the copy draws its
        // handles and drag position as the original would.
        copy.m_selected = b->m_selected;
        copy.m_dragOffset = b->m_dragOffset;
        // Measuring leaves the canvas's font as drawing found it: the
        // caller chooses with LeaveMeasuringFont what measuring leaves.
        const TFont font = Canvas.Font;
        copy.Measure(Canvas);
        Canvas.Font = font;
        copy.Draw(Canvas, At, Printing, ClipRect, NoClip, Monochrome);
    }
}
