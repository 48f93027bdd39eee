#pragma once
// A canvas that draws nothing and gathers the rectangle its calls would
// cover, so that a caller can keep texts clear of symbols it draws.
#include "model/canvas/Canvas.h"

class TBoundsBackend : public TCanvasBackend {
public:
    // Text is measured on Measure, which is not drawn on.
    explicit TBoundsBackend(TCanvas& Measure) : m_measure(Measure) { }

    // What the calls so far cover, right and bottom excluded; empty (all
    // zero) when nothing was drawn.
    TRect Bounds() const { return m_any ? m_bounds : TRect{}; }
    bool Any() const { return m_any; }

    void LineTo(const TCanvas& C, TPoint From, TPoint To) override;
    void Polyline(const TCanvas& C, std::span<const TPoint> Points) override;
    void Polygon(const TCanvas& C, std::span<const TPoint> Points) override;
    void Rectangle(const TCanvas& C, const TRect& R) override;
    void Ellipse(const TCanvas& C, const TRect& R) override;
    void Chord(const TCanvas& C, const TRect& R, TPoint Start, TPoint End) override;
    void FillRect(const TCanvas& C, const TRect& R) override;
    void FrameRect(const TCanvas& C, const TRect& R) override;
    void DrawFocusRect(const TCanvas& C, const TRect& R) override;
    void TextOut(const TCanvas& C, int X, int Y, const QString& Text) override;
    int DrawText(const TCanvas& C, const QString& Text, TRect& R, unsigned Flags) override;
    TSize TextExtent(const TFont& Font, const QString& Text) override;
    TColor GetPixel(const TCanvas& C, int X, int Y) override;
    void SetPixel(const TCanvas& C, int X, int Y, TColor Color) override;
    void SetClipRect(const TRect* R) override;
    TRect ClipBox() override;
    void StretchDraw(const TCanvas& C, const TRect& R, const TGraphic& Graphic) override;

private:
    void Add(const TRect& R);
    // The points' box grown by half the pen's width, and Spill, on every side.
    void AddStroke(const TCanvas& C, std::span<const TPoint> Points, int Spill = 0);
    void AddShape(const TCanvas& C, const TRect& R);

    TCanvas& m_measure;
    TRect m_bounds;
    bool m_any = false;
    bool m_clipped = false;
    TRect m_clip;
};

class TBoundsCanvas : public TCanvas {
public:
    // Its font, pen and brush start as Measure's.
    explicit TBoundsCanvas(TCanvas& Measure);
    TRect Bounds() { return static_cast<TBoundsBackend&>(Backend()).Bounds(); }
    bool Any() { return static_cast<TBoundsBackend&>(Backend()).Any(); }
};
