/*
 * Draws a one-pixel halo around whatever a drawing function paints. DrawWithHalo builds a
 * temporary canvas whose backend, THaloBackend, receives each drawing call. For each call, a
 * scoped TState swaps the target's pen, brush and font for copies recoloured to the halo colour,
 * and the call is replayed on the target's own backend at each of the eight neighbouring offsets.
 * Once that canvas is gone, the same function draws again directly on the target, so the ordinary
 * drawing lands on top of its silhouette.
 */
#include "model/canvas/HaloCanvas.h"

#include "model/base/Utils.h"

#include <algorithm>
#include <vector>

namespace {

// The eight offsets around a pixel, without the centre; each outline call is repeated once per
// entry, so a shape is drawn eight times.
constexpr TPoint Neighbours[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// Holds the target by reference, not ownership: DrawWithHalo keeps the canvas that owns this
// backend inside a block, so the target outlives it.
class THaloBackend : public TCanvasBackend {
public:
    THaloBackend(TCanvas& Target, TColor Halo) : m_target(Target), m_halo(Halo) {}

    void LineTo(const TCanvas& C, TPoint From, TPoint To) override
    {
        // Built before the loop so all eight copies use the recoloured tools, and the target's own
        // tools come back when s leaves scope, even if a call throws.
        TState s(*this, C);
        for (TPoint d : Neighbours)
            Out().LineTo(m_target, Moved(From, d), Moved(To, d));
    }
    void Polyline(const TCanvas& C, std::span<const TPoint> Points) override
    {
        TState s(*this, C);
        for (TPoint d : Neighbours)
            Out().Polyline(m_target, Moved(Points, d));
    }
    void Polygon(const TCanvas& C, std::span<const TPoint> Points) override
    {
        TState s(*this, C);
        for (TPoint d : Neighbours)
            Out().Polygon(m_target, Moved(Points, d));
    }
    void Rectangle(const TCanvas& C, const TRect& R) override
    {
        TState s(*this, C);
        for (TPoint d : Neighbours)
            Out().Rectangle(m_target, Moved(R, d));
    }
    void Ellipse(const TCanvas& C, const TRect& R) override
    {
        TState s(*this, C);
        for (TPoint d : Neighbours)
            Out().Ellipse(m_target, Moved(R, d));
    }
    void Chord(const TCanvas& C, const TRect& R, TPoint Start, TPoint End) override
    {
        TState s(*this, C);
        for (TPoint d : Neighbours)
            Out().Chord(m_target, Moved(R, d), Moved(Start, d), Moved(End, d));
    }
    void FillRect(const TCanvas& C, const TRect& R) override
    {
        TState s(*this, C);
        // Forced solid after TState copied the caller's brush, so a fill asked for with a clear
        // brush still paints its halo.
        m_target.Brush.Style = bsSolid;
        // A fill is drawn once, grown by one pixel on every side: {10,10,20,20} becomes
        // {9,9,21,21}, the same area the eight shifted copies would cover.
        Out().FillRect(m_target, TRect{R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 1});
    }
    void FrameRect(const TCanvas& C, const TRect& R) override
    {
        TState s(*this, C);
        m_target.Brush.Style = bsSolid;
        for (TPoint d : Neighbours)
            Out().FrameRect(m_target, Moved(R, d));
    }
    // It inverts what is under it: a silhouette of it means nothing.
    void DrawFocusRect(const TCanvas&, const TRect&) override {}
    void TextOut(const TCanvas& C, int X, int Y, const QString& Text) override
    {
        TState s(*this, C);
        // With a clear brush, no copy paints a background box over the copies drawn before it.
        m_target.Brush.Style = bsClear;
        for (TPoint d : Neighbours)
            Out().TextOut(m_target, X + d.X, Y + d.Y, Text);
    }
    int DrawText(const TCanvas& C, const QString& Text, TRect& R, unsigned Flags) override
    {
        TState s(*this, C);
        // A measuring call draws nothing, so it goes through once, unshifted, and R receives the
        // real bounds.
        if (Flags & DT_CALCRECT)
            return Out().DrawText(m_target, Text, R, Flags);
        m_target.Brush.Style = bsClear;
        int result = 0;
        for (TPoint d : Neighbours) {
            // Each copy gets its own shifted rectangle, since DrawText may write into it; the
            // result returned is the last copy's.
            TRect r = Moved(R, d);
            result = Out().DrawText(m_target, Text, r, Flags);
        }
        return result;
    }
    TSize TextExtent(const TFont& Font, const QString& Text) override { return Out().TextExtent(Font, Text); }
    TColor GetPixel(const TCanvas&, int X, int Y) override { return Out().GetPixel(m_target, X, Y); }
    // The colour asked for is ignored: the 3x3 block around the point, centre included, takes the
    // halo colour.
    void SetPixel(const TCanvas&, int X, int Y, TColor) override
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                Out().SetPixel(m_target, X + dx, Y + dy, m_halo);
    }
    void SetClipRect(const TRect* R) override
    {
        // Recorded so DrawWithHalo knows the first pass changed the target's clip and must put the
        // target's own clip back.
        ClipTouched = true;
        Out().SetClipRect(R);
    }
    TRect ClipBox() override { return Out().ClipBox(); }
    void StretchDraw(const TCanvas&, const TRect&, const TGraphic&) override {}
    bool BeginBatch() override { return Out().BeginBatch(); }
    void EndBatch() override { Out().EndBatch(); }

    bool ClipTouched = false;

private:
    // The target drawing the call's pen, brush and font in the halo colour;
    // its own state comes back afterwards.
    class TState {
    public:
        TState(THaloBackend& B, const TCanvas& C)
            : m_canvas(B.m_target), m_pen(m_canvas.Pen), m_brush(m_canvas.Brush), m_font(m_canvas.Font)
        {
            m_canvas.Pen = C.Pen;
            m_canvas.Pen.Color = B.m_halo;
            if (m_canvas.Pen.Style != psClear)
                m_canvas.Pen.Style = psSolid;
            m_canvas.Brush = C.Brush;
            m_canvas.Brush.Color = B.m_halo;
            if (m_canvas.Brush.Style != bsClear)
                m_canvas.Brush.Style = bsSolid;
            m_canvas.Font.Assign(C.Font);
            m_canvas.Font.Color = B.m_halo;
        }
        ~TState()
        {
            m_canvas.Pen = m_pen;
            m_canvas.Brush = m_brush;
            m_canvas.Font = m_font;
        }
        TState(const TState&) = delete;
        TState& operator=(const TState&) = delete;

    private:
        TCanvas& m_canvas;
        TPen m_pen;
        TBrush m_brush;
        TFont m_font;
    };

    static TPoint Moved(TPoint P, TPoint D) { return TPoint{P.X + D.X, P.Y + D.Y}; }
    static TRect Moved(const TRect& R, TPoint D) { return TRect{R.Left + D.X, R.Top + D.Y, R.Right + D.X, R.Bottom + D.Y}; }
    // The shifted points live in m_moved, reused on every call, so the returned span is only good
    // until the next call; each loop iteration finishes its backend call first.
    std::span<const TPoint> Moved(std::span<const TPoint> Points, TPoint D)
    {
        m_moved.resize(Points.size());
        for (size_t i = 0; i < Points.size(); ++i)
            m_moved[i] = Moved(Points[i], D);
        return m_moved;
    }
    TCanvasBackend& Out() { return m_target.Backend(); }

    TCanvas& m_target;
    TColor m_halo;
    std::vector<TPoint> m_moved;
};

} // namespace

// Pure red weighs 299 * 255 = 76245, below 128000, and gets white; pure white weighs 255000 and
// gets black. The threshold is 128 scaled by the weights' sum of 1000.
TColor ContrastColor(TColor Color)
{
    const TColor c = ColorToRGB(Color);
    // Perceived lightness, the weights of the television standard.
    const int light = 299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c);
    return light < 128 * 1000 ? clWhite : clBlack;
}

void DrawWithHalo(TCanvas& Target, TColor Halo, const std::function<void(TCanvas&)>& Draw)
{
    // Taken before Draw runs, so it can be put back if the first pass changes the clip.
    const bool clipped = Target.Clipped();
    const TRect clip = clipped ? Target.ClipRect() : TRect{};
    auto backend = std::make_unique<THaloBackend>(Target, Halo);
    THaloBackend& halo = *backend;
    {
        // The canvas owns the backend from here; halo is only a reference into it and is valid
        // only inside this block.
        TCanvas canvas(std::move(backend), Target.Font.PixelsPerInch);
        // The temporary canvas starts with the target's tools and pen position, so Draw sees the
        // same state on both passes.
        canvas.Pen = Target.Pen;
        canvas.Brush = Target.Brush;
        canvas.Font.Assign(Target.Font);
        canvas.SetPenPos(Target.PenPos());
        Draw(canvas);
        // The silhouette's clip was the target's own.
        if (halo.ClipTouched) {
            if (clipped)
                Target.SetClipRect(clip);
            else
                Target.RemoveClip();
        }
    }
    // The second pass draws normally over the silhouette.
    Draw(Target);
}
