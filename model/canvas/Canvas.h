#pragma once
// The drawing surface of every painter of the program (grids, editors, the 2D
// schema, printing). The painters were written for the Windows GDI, so the
// canvas keeps its conventions:
// - colours are 0x00BBGGRR values; a top byte of 0xFF names a system colour,
//   resolved through ColorToRGB (Utils.h) when drawn;
// - pen width 0 and 1 are one device pixel; wider pens have round ends;
// - LineTo and Polyline leave out their last pixel;
// - Rectangle, Ellipse, Chord, FillRect, FrameRect and DrawFocusRect cover
//   Left..Right-1 and Top..Bottom-1; without a pen the filled shapes lose
//   one more pixel at the right and bottom;
// - a negative font height is a pixel size, a positive one a cell height;
//   the escapement turns text counter-clockwise in tenths of a degree around
//   its top-left corner;
// - while the brush is solid, text and the gaps of dashed and dotted pens get
//   the brush colour as background (clear brush: transparent);
// - no antialiasing.
//
// The canvas keeps the state (pen, brush, font, pen position) and hands every
// call to a backend: a QPainter (screen widget, image, printer; see
// PainterCanvas.h) or a recorder that logs each call (RecordingCanvas.h).
#include "model/base/FontStyle.h"
#include "model/base/Types.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class QPainter;
class QRect;
class TCanvas;

struct TSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

// ---- colours ------------------------------------------------------------------

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
// System colours: 0xFF000000 plus the index of the system colour table.
inline constexpr TColor clWindow = 0xFF000005;
inline constexpr TColor clWindowText = 0xFF000008;
inline constexpr TColor clHighlight = 0xFF00000D;
inline constexpr TColor clHighlightText = 0xFF00000E;
inline constexpr TColor clBtnFace = 0xFF00000F;
inline constexpr TColor clBtnShadow = 0xFF000010;
inline constexpr TColor clGrayText = 0xFF000011;
inline constexpr TColor clBtnText = 0xFF000012;
inline constexpr TColor clBtnHighlight = 0xFF000014;

// ---- pen, brush, font ---------------------------------------------------------

enum TPenStyle : std::uint8_t {
    psSolid,
    psDash,
    psDot,
    psDashDot,
    psDashDotDot,
    psClear,
    psInsideFrame
};

enum TBrushStyle : std::uint8_t {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    friend bool operator==(const TPen&, const TPen&) = default;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    friend bool operator==(const TBrush&, const TBrush&) = default;
};

// A logical font. Height is the truth; Size (points) is derived through
// PixelsPerInch, the resolution of the device the font is meant for.
class TFont {
public:
    TFont();

    QString Name = QStringLiteral("Arial");
    TColor Color = clWindowText;
    TFontStyles Style = 0;
    // Tenths of a degree, counter-clockwise.
    int Escapement = 0;
    int Charset = 1;
    int PixelsPerInch = 96;

    int Height() const { return m_height; }
    void SetHeight(int Height) { m_height = Height; }
    // Points: -Height * 72 / PixelsPerInch, rounded.
    int Size() const;
    // Height := -Round(Points * PixelsPerInch / 72).
    void SetSize(int Points);
    // Copies everything but PixelsPerInch; between devices of different
    // resolution the size in points is kept.
    void Assign(const TFont& Source);

    friend bool operator==(const TFont&, const TFont&) = default;

private:
    int m_height = -11;
};

// ---- text formatting flags of DrawText ------------------------------------------

inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_TOP = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;
inline constexpr unsigned DT_BOTTOM = 0x8;
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_EXPANDTABS = 0x40;
inline constexpr unsigned DT_TABSTOP = 0x80;
inline constexpr unsigned DT_NOCLIP = 0x100;
inline constexpr unsigned DT_CALCRECT = 0x400;
inline constexpr unsigned DT_NOPREFIX = 0x800;

// The colour GetPixel gives for a point it cannot read.
inline constexpr TColor CLR_INVALID = 0xFFFFFFFF;

// ---- pictures -----------------------------------------------------------------

// Something that can be drawn into a rectangle: a bitmap, a vector picture.
// Width and Height are the size it is drawn at by TCanvas::Draw.
class TGraphic {
public:
    virtual ~TGraphic();
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    virtual void SetSize(int Width, int Height);
    bool Empty() const { return m_width <= 0 || m_height <= 0; }
    // Shown in drawing logs.
    virtual QString Name() const = 0;
    // Paints the picture stretched onto Target (painter coordinates).
    virtual void Paint(QPainter& Painter, const QRect& Target) const = 0;

protected:
    TGraphic(int Width, int Height) : m_width(Width), m_height(Height) {}

private:
    int m_width = 0;
    int m_height = 0;
};

// ---- the backend interface --------------------------------------------------------

// One laid-out line of DrawText: its text and top-left corner.
struct TTextLine {
    int X = 0;
    int Y = 0;
    QString Text;
};

// What every backend implements. Geometry arrives in integer logical
// coordinates after the canvas's own rules (the pen position of LineTo, the
// size of a picture); the state is read from the canvas.
class TCanvasBackend {
public:
    virtual ~TCanvasBackend();

    virtual void LineTo(const TCanvas& C, TPoint From, TPoint To) = 0;
    virtual void Polyline(const TCanvas& C, std::span<const TPoint> Points) = 0;
    virtual void Polygon(const TCanvas& C, std::span<const TPoint> Points) = 0;
    virtual void Rectangle(const TCanvas& C, const TRect& R) = 0;
    virtual void Ellipse(const TCanvas& C, const TRect& R) = 0;
    // Counter-clockwise from the radial through Start to the one through End.
    virtual void Chord(const TCanvas& C, const TRect& R, TPoint Start, TPoint End) = 0;
    virtual void FillRect(const TCanvas& C, const TRect& R) = 0;
    virtual void FrameRect(const TCanvas& C, const TRect& R) = 0;
    virtual void DrawFocusRect(const TCanvas& C, const TRect& R) = 0;
    virtual void TextOut(const TCanvas& C, int X, int Y, const QString& Text) = 0;
    // R and the answer as DrawText gives them (see TCanvas::DrawText).
    virtual int DrawText(const TCanvas& C, const QString& Text, TRect& R, unsigned Flags) = 0;
    virtual TSize TextExtent(const TFont& Font, const QString& Text) = 0;
    virtual TColor GetPixel(const TCanvas& C, int X, int Y) = 0;
    virtual void SetPixel(const TCanvas& C, int X, int Y, TColor Color) = 0;
    // Null: no clipping.
    virtual void SetClipRect(const TRect* R) = 0;
    // The clip rectangle, or the whole surface when nothing clips.
    virtual TRect ClipBox() = 0;
    virtual void StretchDraw(const TCanvas& C, const TRect& R, const TGraphic& Graphic) = 0;

    // A backend that can gather lines and draw them together (see
    // TPainterBackend) starts doing so; true when this call started it, and
    // EndBatch is then owed. Elsewhere nothing happens. Use TLineBatch.
    virtual bool BeginBatch() { return false; }
    virtual void EndBatch() { }
};

// The layout of DrawText, shared by the backends: lines with their positions,
// the rectangle DT_CALCRECT gives and DrawText's answer.
struct TTextLayout {
    std::vector<TTextLine> Lines;
    TRect Bounds;
    int Result = 0;
    int LineHeight = 0;
};
TTextLayout LayoutDrawText(TCanvasBackend& Backend, const TFont& Font, const QString& Text,
                           const TRect& R, unsigned Flags);

// ---- the canvas -------------------------------------------------------------------

class TCanvas {
public:
    // The font's PixelsPerInch is the device's resolution (the screen's when
    // not given).
    explicit TCanvas(std::unique_ptr<TCanvasBackend> Backend, int FontPixelsPerInch = 0);
    virtual ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;
    TFont Font;

    TPoint PenPos() const { return m_penPos; }
    void SetPenPos(TPoint P) { m_penPos = P; }
    void MoveTo(int X, int Y);
    // From the pen position to (X, Y), which is not drawn and becomes the
    // pen position.
    void LineTo(int X, int Y);
    // Connected lines, the last point left out; the pen position is kept.
    void Polyline(std::span<const TPoint> Points);
    // Outlined with the pen, closed, filled with the brush (alternate rule).
    void Polygon(std::span<const TPoint> Points);
    void Rectangle(int X1, int Y1, int X2, int Y2);
    void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
    void Ellipse(int X1, int Y1, int X2, int Y2);
    void Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }
    // The ellipse in (X1, Y1, X2, Y2) cut by the chord from the radial
    // through (X3, Y3) counter-clockwise to the one through (X4, Y4).
    void Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    // With the brush, no pen.
    void FillRect(const TRect& R);
    // A one-pixel frame painted with the brush.
    void FrameRect(const TRect& R);
    // A dotted frame that inverts what is under it; drawing it again erases it.
    void DrawFocusRect(const TRect& R);
    // Top-left at (X, Y); the pen position moves to the end of the text.
    void TextOut(int X, int Y, const QString& Text);
    TSize TextExtent(const QString& Text);
    int TextWidth(const QString& Text) { return TextExtent(Text).cx; }
    int TextHeight(const QString& Text) { return TextExtent(Text).cy; }
    // Text formatted in R by the DT_* flags. Lines break at CR LF, CR or LF
    // (not with DT_SINGLELINE) and, with DT_WORDBREAK, between words that
    // overflow R. DT_VCENTER and DT_BOTTOM place a text of one line. Without
    // DT_NOPREFIX a single "&" is dropped and "&&" shows one. DT_EXPANDTABS
    // sets tab stops every 8 average characters (or the count in bits 8-15
    // with DT_TABSTOP). Unless DT_NOCLIP the text is clipped to R.
    // DT_CALCRECT draws nothing and sets R's right and bottom to the text's
    // extent. The answer is the text's height (measured from R's top with
    // DT_VCENTER or DT_BOTTOM).
    int DrawText(const QString& Text, TRect& R, unsigned Flags);
    // CLR_INVALID where the surface cannot be read or the point is clipped.
    TColor Pixel(int X, int Y);
    void SetPixel(int X, int Y, TColor Color);
    // Clipping in logical coordinates; SetClipRect replaces any clip.
    void SetClipRect(const TRect& R);
    void RemoveClip();
    bool Clipped() const { return m_clipped; }
    TRect ClipRect();
    // The graphic at its own size with its top-left at (X, Y); an empty one
    // draws nothing.
    void Draw(int X, int Y, const TGraphic& Graphic);
    void StretchDraw(const TRect& R, const TGraphic& Graphic);

    TCanvasBackend& Backend() { return *m_backend; }

private:
    std::unique_ptr<TCanvasBackend> m_backend;
    TPoint m_penPos;
    bool m_clipped = false;
};

// A batch of lines on the canvas for as long as it lives, ended however the
// drawing ends, so that whoever draws next finds everything drawn. Inside a
// batch already under way (or where the backend gathers nothing) it does
// nothing.
class TLineBatch {
public:
    explicit TLineBatch(TCanvas& Canvas)
        : m_backend(Canvas.Backend().BeginBatch() ? &Canvas.Backend() : nullptr)
    {
    }
    ~TLineBatch()
    {
        if (m_backend)
            m_backend->EndBatch();
    }
    TLineBatch(const TLineBatch&) = delete;
    TLineBatch& operator=(const TLineBatch&) = delete;

private:
    TCanvasBackend* m_backend;
};
