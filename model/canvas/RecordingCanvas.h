#pragma once
// A canvas that draws nothing and logs every drawing call with the pen,
// brush and font it used, for exact drawing tests.
#include "model/canvas/Canvas.h"

#include <QStringList>

#include <functional>
#include <vector>

struct TRecordedCall {
    QString Op;
    // Coordinates in the order of the call (points as X, Y pairs).
    std::vector<int> Args;
    QString Text;
    unsigned Flags = 0;
    TPen Pen;
    TBrush Brush;
    TFont Font;

    // For example: Ellipse(7,7,14,14) pen=000000/1/solid brush=0000FF/solid
    QString ToString() const;
};

using TTextMeasure = std::function<TSize(const TFont& Font, const QString& Text)>;

// A metric that needs no font files: with p the font's pixel height (12 for
// height 0), every character is (p + 1) / 2 wide and a line p + p / 4 high.
TSize FixedTextMeasure(const TFont& Font, const QString& Text);

class TRecordingBackend : public TCanvasBackend {
public:
    std::vector<TRecordedCall> Calls;
    TTextMeasure Measure = FixedTextMeasure;
    // What ClipBox answers without a clip.
    TRect Surface{0, 0, 1000, 1000};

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
    TRecordedCall& Add(const TCanvas& C, const char* Op, std::vector<int> Args);
    bool m_clipped = false;
    TRect m_clip;
};

class TRecordingCanvas : public TCanvas {
public:
    TRecordingCanvas();
    TRecordingBackend& Recorder() { return static_cast<TRecordingBackend&>(Backend()); }
    const std::vector<TRecordedCall>& Calls() { return Recorder().Calls; }
    // One ToString line per call.
    QStringList Log();
    // The calls of one kind.
    std::vector<TRecordedCall> CallsOf(const QString& Op);
    void Clear() { Recorder().Calls.clear(); }
};

// A colour as the logs show it: six hex digits, eight for system colours.
QString ColorText(TColor Color);
