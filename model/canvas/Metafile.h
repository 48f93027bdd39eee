#pragma once
// Enhanced metafiles of our own: a canvas backend that writes the drawing as
// EMF records, and a picture that reads such a file back and plays it onto
// any canvas. Only the records the writer makes are known to the reader
// (header, map and background mode, text and background colour, cosmetic and
// geometric pens, brushes, stock objects, select and delete, move-to,
// line-to, polygons and polylines, rectangle, ellipse, chord, wide fonts,
// wide text-out, pixels, save and restore with clip rectangles, end of
// file); anything else, or any record that does not fit its bytes, makes
// the file unreadable.
#include "model/canvas/Canvas.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QPainter;
class TPainterBackend;

namespace Emr {
enum : std::uint32_t {
    Header = 1,
    Polygon = 3,
    Polyline = 4,
    Eof = 14,
    SetPixelV = 15,
    SetMapMode = 17,
    SetBkMode = 18,
    SetTextColor = 24,
    SetBkColor = 25,
    MoveToEx = 27,
    IntersectClipRect = 30,
    SaveDC = 33,
    RestoreDC = 34,
    SelectObject = 37,
    CreatePen = 38,
    CreateBrushIndirect = 39,
    DeleteObject = 40,
    Ellipse = 42,
    Rectangle = 43,
    Chord = 46,
    LineTo = 54,
    ExtCreateFontIndirectW = 82,
    ExtTextOutW = 84,
    Polygon16 = 86,
    Polyline16 = 87,
    ExtCreatePen = 95,
};
inline constexpr std::uint32_t Signature = 0x464D4520; // " EMF"
inline constexpr std::uint32_t StockObject = 0x80000000;
} // namespace Emr

// The header fields a reader looks at.
struct TEmfHeader {
    TRect Bounds; // device units, inclusive
    TRect Frame; // hundredths of a millimetre, inclusive
    std::uint32_t Bytes = 0;
    std::uint32_t Records = 0;
    std::uint16_t Handles = 0;
    TSize Device; // reference device in pixels
    TSize Millimeters; // and in millimetres
};

class EMetafileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes what is drawn on its canvas as records; text is measured as on a
// 32-bit image, so the layout equals the image export's.
class TEmfBackend : public TCanvasBackend {
public:
    // Width x Height pixels; the reference device has PixelsPerInch pixels
    // an inch (96 for a picture at screen size; more for finer pictures).
    TEmfBackend(int Width, int Height, int PixelsPerInch = 96);
    ~TEmfBackend() override;

    void LineTo(const TCanvas& C, TPoint From, TPoint To) override;
    void Polyline(const TCanvas& C, std::span<const TPoint> Points) override;
    void Polygon(const TCanvas& C, std::span<const TPoint> Points) override;
    void Rectangle(const TCanvas& C, const TRect& R) override;
    void Ellipse(const TCanvas& C, const TRect& R) override;
    void Chord(const TCanvas& C, const TRect& R, TPoint Start, TPoint End) override;
    void FillRect(const TCanvas& C, const TRect& R) override;
    void FrameRect(const TCanvas& C, const TRect& R) override;
    // An inverting frame has no record of the kind: left out.
    void DrawFocusRect(const TCanvas& C, const TRect& R) override;
    void TextOut(const TCanvas& C, int X, int Y, const QString& Text) override;
    int DrawText(const TCanvas& C, const QString& Text, TRect& R, unsigned Flags) override;
    TSize TextExtent(const TFont& Font, const QString& Text) override;
    // A metafile cannot be read back while written.
    TColor GetPixel(const TCanvas& C, int X, int Y) override;
    void SetPixel(const TCanvas& C, int X, int Y, TColor Color) override;
    void SetClipRect(const TRect* R) override;
    TRect ClipBox() override;
    // Metafile pictures are written as their own records; other pictures
    // are left out.
    void StretchDraw(const TCanvas& C, const TRect& R, const TGraphic& Graphic) override;

    // The whole file: the records so far, the end-of-file record, the
    // header filled in. Nothing may be drawn afterwards.
    QByteArray Finish();
    std::uint32_t RecordCount() const { return m_records; }
    // The frame in hundredths of a millimetre, inclusive, when it is not
    // to follow from the size.
    void SetFrame(const TRect& Frame) { m_frame = Frame; }

private:
    struct TState {
        std::uint32_t Pen = Emr::StockObject | 7; // BLACK_PEN
        std::uint32_t Brush = Emr::StockObject | 0; // WHITE_BRUSH
        std::uint32_t Font = Emr::StockObject | 13; // SYSTEM_FONT
        TColor TextColor = 0;
        int BkMode = 2;
        TColor BkColor = 0xFFFFFF;
    };
    struct TObject {
        std::uint32_t Handle = 0;
        int Kind = 0; // 1 pen, 2 brush, 3 font
        QByteArray Key;
    };

    void Begin(std::uint32_t Type);
    void End();
    void U32(std::uint32_t V);
    void I32(std::int32_t V) { U32(std::uint32_t(V)); }
    void Rect(const TRect& R);
    void Simple(std::uint32_t Type, std::initializer_list<std::int32_t> Values);
    std::uint32_t NewHandle();
    void Select(int Kind, const QByteArray& Key, std::uint32_t Stock, const QByteArray& Body);
    void UsePen(const TPen& Pen);
    void UseNoPen();
    void UseBrush(const TBrush& Brush);
    void UseFont(const TFont& Font);
    void UseTextColor(TColor Color);
    void UseBackground(const TBrush& Brush);
    void Shape(const TCanvas& C);
    void Collect();
    void Points(std::uint32_t Type16, std::uint32_t Type32, std::span<const TPoint> Points);
    void TextRun(const TCanvas& C, int X, int Y, const QString& Text, const TRect* Clip);

    int m_width, m_height, m_ppi;
    QByteArray m_data;
    qsizetype m_recordStart = 0;
    std::uint32_t m_records = 0;
    std::uint32_t m_handles = 1;
    std::vector<bool> m_free;
    std::vector<TObject> m_objects;
    TState m_state;
    std::vector<TState> m_saved;
    std::optional<TRect> m_clip;
    std::optional<TRect> m_frame;
    bool m_finished = false;
    // Text measuring on an image, as the image export measures.
    QImage m_measureImage;
    std::unique_ptr<QPainter> m_measurePainter;
    std::unique_ptr<TPainterBackend> m_measure;
};

// A canvas whose drawing becomes a metafile.
class TMetafileCanvas : public TCanvas {
public:
    TMetafileCanvas(int Width, int Height, int PixelsPerInch = 96);
    TEmfBackend& Writer() { return static_cast<TEmfBackend&>(Backend()); }
    QByteArray Finish() { return Writer().Finish(); }
};

// One record as the reader found it: its type and where its bytes are.
struct TEmfRecord {
    std::uint32_t Type = 0;
    std::uint32_t Offset = 0;
    std::uint32_t Size = 0;
};

// A metafile read and checked whole. Width and Height are its frame in
// screen pixels (96 dpi).
class TMetafile : public TGraphic {
public:
    TMetafile();
    // Throws EMetafileError for anything but a whole file of the known
    // records, every size and handle checked against the bytes and the
    // header.
    explicit TMetafile(const QByteArray& Bytes);
    const TEmfHeader& Header() const { return m_header; }
    const std::vector<TEmfRecord>& Records() const { return m_records; }
    const QByteArray& Bytes() const { return m_bytes; }
    // The frame in the records' units.
    TSize DeviceSize() const { return m_deviceSize; }

    // Plays the records onto Canvas, the frame stretched onto Target; the
    // canvas's clip (OuterClip) bounds every clip of the picture and is set
    // again afterwards.
    void Play(TCanvas& Canvas, const TRect& Target, const std::optional<TRect>& OuterClip = {}) const;

    QString Name() const override { return m_name; }
    void SetName(const QString& Name) { m_name = Name; }
    void Paint(QPainter& Painter, const QRect& Target) const override;

private:
    QByteArray m_bytes;
    TEmfHeader m_header;
    std::vector<TEmfRecord> m_records;
    TSize m_deviceSize;
    QString m_name = QStringLiteral("Metafile");
};
