#pragma once
// The canvas on a QPainter: a widget's paint event, an image, a printer.
#include "model/canvas/Canvas.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <QHash>
#include <QLine>
#include <QPen>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QPaintDevice;

// Which advances a text is laid out with: the screen's hinted whole pixels,
// or the outline's own, as a printer or a PDF file draws it at its
// resolution.
enum class TTextMetrics { Screen, Device };

// The QFont a logical font becomes on a device (null: the screen): the mapped
// face, no smoothing; whole-pixel advances on the screen and on images, the
// outline's own on a printer or PDF file (paged devices).
QFont CanvasQFont(const TFont& Font, const QPaintDevice* Device = nullptr);
QFont CanvasQFont(const TFont& Font, const QPaintDevice* Device, TTextMetrics Metrics);
// Printers and PDF files.
bool IsPagedDevice(const QPaintDevice* Device);

class TPainterBackend : public TCanvasBackend {
public:
    // The painter is not owned; its antialiasing is switched off.
    explicit TPainterBackend(QPainter* Painter);
    ~TPainterBackend() override;

    QPainter* Painter() const { return m_painter; }
    void SetPainter(QPainter* Painter);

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

    // The QFont a logical font becomes on this painter's device.
    QFont QtFont(const TFont& Font);

    // Between these, one-pixel solid lines are gathered and drawn together
    // just before anything else is drawn (or at EndBatch), and short ones
    // on a plain image are written straight into its pixels: the same
    // pixels with far fewer painter calls. Nobody may draw on the painter
    // directly in between. No batch begins without a painter or inside one.
    bool BeginBatch() override;
    void EndBatch() override;
    bool Batching() const { return m_batching; }

    // Only the pixels inside Band are wanted (a band of an export painted on
    // a surface of the whole picture; null: all). The painter is clipped to
    // it wherever clipping leaves the pixels inside as they were: fills,
    // text and one-pixel lines; wide lines and pictures are drawn whole.
    // Not while the canvas has a clip of its own.
    void SetBand(const QRect* Band);

private:
    struct TFontEntry {
        TFont Key;
        std::uint64_t Id = 0;
        QFont Font;
        int Ascent = 0;
        int Height = 0;
        // Shared by every painter of the thread on a device of the same
        // resolution: a canvas lasts one paint, the labels stay.
        std::shared_ptr<QHash<QString, int>> Widths;
    };

    template<typename Draw> void Stroke(const TCanvas& C, bool Fill, Draw&& DrawShape);
    void DrawTextRun(const TCanvas& C, int X, int Y, const QString& Text);
    TFontEntry& FontEntry(const TFont& Font);
    const QPen& PenFor(const TPen& Pen, const QColor& Color, bool Solid);
    const QBrush& BrushFor(const TBrush& Brush);
    void Flush();

    QPainter* m_painter = nullptr;
    // Fonts, pens and brushes made for this painter, so that a painter
    // state is only rebuilt when it changes.
    std::vector<TFontEntry> m_fonts;
    size_t m_lastFont = 0;
    struct TPenKey {
        QRgb Color = 0;
        int Width = 0;
        TPenStyle Style = psSolid;
        bool Solid = false;
        bool OnePixel = false;
        friend bool operator==(const TPenKey&, const TPenKey&) = default;
    };
    std::optional<TPenKey> m_penKey;
    QPen m_pen;
    std::optional<TBrush> m_brushKey;
    QBrush m_brush;
    std::optional<QRgb> m_textColor;
    QPen m_textPen;

    std::uint64_t m_nextFontId = 0;
    // The font last set on the painter in this batch (0: none).
    std::uint64_t m_batchFont = 0;
    bool m_batching = false;
    // Pending lines in layers, and the grid of cells that orders them;
    // kept by the thread from batch to batch.
    struct TBatch;
    std::unique_ptr<TBatch> m_batch;
    static std::unique_ptr<TBatch>& SpareBatch();
    void TakeDirectTarget();
    // The band's clip on or off on the painter, as the next drawing allows.
    void BandClip(bool On);
    std::optional<QRect> m_band;
    bool m_ownClip = false;
    bool m_bandClipOn = false;
};

// The painter's state saved for as long as this lives, put back however the
// drawing in between ends: a painter ended with a state still saved warns and
// leaves its device's next painter with that state.
class TPainterSave {
public:
    explicit TPainterSave(QPainter& Painter) : m_painter(Painter) { m_painter.save(); }
    ~TPainterSave() { m_painter.restore(); }
    TPainterSave(const TPainterSave&) = delete;
    TPainterSave& operator=(const TPainterSave&) = delete;

private:
    QPainter& m_painter;
};

// Name, size (points, or pixels when the font has no point size) and style
// of a Qt font; colour and escapement stay as they were.
void AssignQFont(TFont& Font, const QFont& Source);

// A canvas on a painter someone else began (paint event, printer job).
class TPainterCanvas : public TCanvas {
public:
    // FontPixelsPerInch: the device's resolution for font sizes in points
    // (0: the screen's).
    explicit TPainterCanvas(QPainter& Painter, int FontPixelsPerInch = 0);
    QPainter& Painter() { return *static_cast<TPainterBackend&>(Backend()).Painter(); }
};

// A canvas on an image, with a painter of its own that stays active until
// End() or destruction. The image should be Format_RGB32 or
// Format_ARGB32_Premultiplied.
class TImageCanvas : public TCanvas {
public:
    explicit TImageCanvas(QImage& Image);
    ~TImageCanvas() override;
    // Finishes painting (before the image is saved or drawn elsewhere);
    // the next drawing call is not allowed.
    void End();
    QImage& Image() { return m_image; }

private:
    QImage& m_image;
    std::unique_ptr<QPainter> m_painter;
};

// An image that can be drawn with TCanvas::Draw and painted through its own
// canvas (back buffers, previews).
class TBitmap : public TGraphic {
public:
    TBitmap(int Width = 0, int Height = 0);
    ~TBitmap() override;
    // The image is cleared to white; the canvas is made anew.
    void SetSize(int Width, int Height) override;
    TCanvas& Canvas();
    const QImage& Image() const;
    QString Name() const override { return QStringLiteral("Bitmap"); }
    void Paint(QPainter& Painter, const QRect& Target) const override;

private:
    QImage m_image;
    mutable std::unique_ptr<TImageCanvas> m_canvas;
};
