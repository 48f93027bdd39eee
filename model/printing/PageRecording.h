#pragma once
// A printed page kept as compact drawing commands in page pixels, so that
// zooming, repainting and printing replay it instead of running the report
// again. Pens, brushes and fonts are kept once per page and shared by the
// commands that use them; texts share one buffer.
#include "model/canvas/Canvas.h"
#include "model/canvas/RecordingCanvas.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;
class QTransform;

// Measures text for a font whose pixel height is the truth: QFontMetricsF of
// the mapped face at that pixel size, with the outline's own advances, as a
// printer or PDF file draws the page at its resolution.
TSize FontPixelMeasure(const TFont& Font, const QString& Text);

class TPageRecording {
public:
    TPageRecording(int Width, int Height) : m_width(Width), m_height(Height) { }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    std::size_t CommandCount() const { return m_commands.size(); }
    // Bytes held by the recording beyond its texts' characters.
    std::size_t OverheadBytes() const;
    // Gives back what growing left spare, once the page is drawn; a little
    // spare is kept rather than moving the page again.
    void Squeeze();
    // Room for as much as Previous holds, so that a page of a long report
    // is not grown step by step: on a large heap every step leaves a hole.
    void ReserveLike(const TPageRecording& Previous);

    // Draws every command on Target's backend with the recorded state; the
    // target's own pen, brush and font are left as the last command set them.
    // With a base clip nothing lands outside it, whatever the page clips.
    void Replay(TCanvas& Target, const TRect* BaseClip = nullptr) const;
    // Replays onto a painter under Mapping (page pixels to device), clipped
    // to the page's surface and to what the painter clipped before.
    void Replay(QPainter& Painter, const QTransform& Mapping) const;

private:
    void Replay(TCanvas& Target, const TRect* BaseClip, bool Laid) const;
    friend class TPageRecorder;
    enum class TOp : std::uint8_t {
        LineTo,
        Polyline,
        Polygon,
        Rectangle,
        Ellipse,
        Chord,
        FillRect,
        FrameRect,
        FocusRect,
        TextOut,
        DrawText,
        SetPixel,
        Clip,
        NoClip,
        Picture,
        // A run of a DrawText laid out when it was recorded.
        TextRun
    };
    struct TState {
        TPen Pen;
        TBrush Brush;
        std::uint32_t Font = 0;
    };
    // 32 bytes. Texts and point lists live in the shared buffers (Offset,
    // Length); a pixel's colour is in C, a picture's index in Offset. A
    // DrawText whose runs all fit its box is followed by Runs TextRun
    // commands; a painter draws those instead of laying the text out again.
    struct TCommand {
        TOp Op;
        std::uint8_t Runs = 0;
        std::uint16_t Flags = 0;
        std::uint32_t State = 0;
        std::int32_t A = 0, B = 0, C = 0, D = 0;
        std::uint32_t Offset = 0;
        std::uint32_t Length = 0;
    };
    static_assert(sizeof(TCommand) <= 32);

    int m_width;
    int m_height;
    std::vector<TCommand> m_commands;
    std::vector<TState> m_states;
    std::vector<TFont> m_fonts;
    std::vector<TPoint> m_points;
    QString m_text;
    std::vector<QImage> m_pictures;
};

// The backend that records onto a page.
class TPageRecorder : public TCanvasBackend {
public:
    explicit TPageRecorder(std::shared_ptr<TPageRecording> Page, TTextMeasure Measure = FontPixelMeasure);

    const std::shared_ptr<TPageRecording>& Page() const { return m_page; }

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
    // A recording cannot be read back.
    TColor GetPixel(const TCanvas& C, int X, int Y) override;
    void SetPixel(const TCanvas& C, int X, int Y, TColor Color) override;
    void SetClipRect(const TRect* R) override;
    TRect ClipBox() override;
    void StretchDraw(const TCanvas& C, const TRect& R, const TGraphic& Graphic) override;

private:
    using TCommand = TPageRecording::TCommand;
    using TOp = TPageRecording::TOp;
    TCommand& Add(const TCanvas& C, TOp Op, int A = 0, int B = 0, int X = 0, int Y = 0);
    std::uint32_t StateOf(const TCanvas& C);
    void AddText(TCommand& Cmd, const QString& Text);
    void AddPoints(TCommand& Cmd, std::span<const TPoint> Points);

    std::shared_ptr<TPageRecording> m_page;
    TTextMeasure m_measure;
    bool m_clipped = false;
    TRect m_clip;
    // The state of the last command, checked first.
    std::uint32_t m_lastState = UINT32_MAX;
};

// A canvas that records onto a page; its fonts are meant for
// FontPixelsPerInch.
class TPageCanvas : public TCanvas {
public:
    TPageCanvas(std::shared_ptr<TPageRecording> Page, int FontPixelsPerInch,
                TTextMeasure Measure = FontPixelMeasure);
    const std::shared_ptr<TPageRecording>& Page() const
    {
        return static_cast<const TPageRecorder&>(const_cast<TPageCanvas*>(this)->Backend()).Page();
    }
};
