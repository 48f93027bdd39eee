#pragma once
// The window-free half of the print preview: paper, margins, resolution and
// the recorded pages of a document in centimetres. The preview control
// (printing/PrintPreview.h) shows and prints them.
#include "model/printing/PageRecording.h"

#include <QTransform>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

using cm = double;

struct TCmPoint {
    double X = 0;
    double Y = 0;
    friend bool operator==(const TCmPoint&, const TCmPoint&) = default;
};

struct TCmRect {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
    friend bool operator==(const TCmRect&, const TCmRect&) = default;
};

inline TCmPoint CmPoint(double X, double Y)
{
    return {X, Y};
}
inline TCmRect CmRect(double Left, double Top, double Right, double Bottom)
{
    return {Left, Top, Right, Bottom};
}
TCmRect OffsetCmRect(const TCmRect& R, double DX, double DY);
TCmRect InflateCmRect(const TCmRect& R, double DX, double DY);

enum TPrinterOrientation { poPortrait = 0, poLandscape = 1 };

// The errors of printing and of the preview; the text is what the user sees.
class EPrintError : public std::runtime_error {
public:
    explicit EPrintError(const QString& Text) : std::runtime_error(Text.toStdString()) { }
    QString Text() const { return QString::fromStdString(what()); }
};

// Device pixels of a length at a resolution and a zoom, in double so that no
// size overflows.
int CmToDevice(int PixelsPerInch, double Cm, int Zoom);

class TPreviewDocument;

class TPrintMargins {
public:
    explicit TPrintMargins(TPreviewDocument& Owner) : m_owner(Owner) { }
    double Left() const { return m_values[0]; }
    double Top() const { return m_values[1]; }
    double Right() const { return m_values[2]; }
    double Bottom() const { return m_values[3]; }
    void SetLeft(double Value) { SetMargin(1, Value); }
    void SetTop(double Value) { SetMargin(2, Value); }
    void SetRight(double Value) { SetMargin(3, Value); }
    void SetBottom(double Value) { SetMargin(4, Value); }
    // Index 1 left, 2 top, 3 right, 4 bottom.
    void SetMargin(int Index, double Value);
    void Assign(const TPrintMargins& Source);

private:
    TPreviewDocument& m_owner;
    double m_values[4] = {2.5, 1.5, 1.5, 1.5};
};

class TPreviewPage {
public:
    // Owner null: "Ошибка при создании страницы: \"Parent\"=nil".
    TPreviewPage(TPreviewDocument* Owner, TPrinterOrientation Orientation, int Number);
    double WidthCM() const { return m_width; }
    double HeightCM() const { return m_height; }
    int Number() const { return m_number; }
    TPrinterOrientation Orientation() const { return m_orientation; }
    const std::shared_ptr<TPageRecording>& Recording() const { return m_recording; }

private:
    double m_width = 0;
    double m_height = 0;
    int m_number = 0;
    TPrinterOrientation m_orientation = poPortrait;
    std::shared_ptr<TPageRecording> m_recording;
};

// The page being drawn, in centimetres from the top-left corner of its
// printable area.
class TPreviewCanvas {
public:
    TPreviewCanvas(std::unique_ptr<TCanvas> Canvas, int PixelsPerInch, TPreviewDocument* Preview = nullptr);
    int PixelsPerInch() const { return m_ppi; }
    // The document whose page this canvas draws; null for a canvas of its own.
    TPreviewDocument* Preview() const { return m_preview; }
    int PixelsPerCM() const { return m_ppcm; }

    int CmToPx(double Value) const;
    double PxToCm(int Value) const { return static_cast<double>(Value) / m_ppcm; }
    TRect CmToRect(const TCmRect& R) const;
    TCmRect RectToCm(const TRect& R) const;

    void MoveTo(double X, double Y);
    void LineTo(double X, double Y);
    void Line(double X1, double Y1, double X2, double Y2);
    void Ellipse(double X1, double Y1, double X2, double Y2);
    void TextOut(double X, double Y, const QString& Text);
    // The text's height in cm; with DT_CALCRECT R becomes the measured rect.
    double DrawText(const QString& Text, TCmRect& R, unsigned Format);
    TCmPoint TextExtent(const QString& Text);
    double TextWidth(const QString& Text) { return TextExtent(Text).X; }
    double TextHeight(const QString& Text) { return TextExtent(Text).Y; }

    TFont& Font() { return m_canvas->Font; }
    TPen& Pen() { return m_canvas->Pen; }
    TBrush& Brush() { return m_canvas->Brush; }
    // The page's own canvas, in page pixels.
    TCanvas& Handle() { return *m_canvas; }
    void SetFont(const TFont& Font) { m_canvas->Font.Assign(Font); }
    // Takes a new page's canvas, with the font, brush and pen of the old one.
    void ReplaceCanvas(std::unique_ptr<TCanvas> Canvas, bool CopyAttributes = true);

private:
    std::unique_ptr<TCanvas> m_canvas;
    int m_ppi;
    int m_ppcm;
    TPreviewDocument* m_preview;
};

class TPreviewDocument {
public:
    TPreviewDocument();
    ~TPreviewDocument();

    double PaperWidthCM() const { return m_paperWidth; }
    double PaperHeightCM() const { return m_paperHeight; }
    // Index 1 width, 2 height; an unchanged value is ignored.
    void SetPaperSize(int Index, double Value);
    TPrintMargins& Margins() { return m_margins; }
    const TPrintMargins& Margins() const { return m_margins; }
    int PixelsPerInch() const { return m_ppi; }
    int PixelsPerCM() const { return m_ppcm; }
    // Index 1 pixels per inch, 2 per cm; values <= 0 or unchanged are
    // ignored. Answers whether it changed.
    bool SetResolution(int Index, int Value);

    bool Prepared() const { return m_prepared; }
    void SetPrepared(bool Value) { m_prepared = Value; }
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    const TPreviewPage& Page(int Index) const { return *m_pages.at(Index); }
    void Clear();

    // Text measuring of the pages' canvases (the font's pixel size by default).
    TTextMeasure Measure = FontPixelMeasure;
    // Fired with the canvas and the index of the page being drawn.
    std::function<void(TPreviewCanvas&, int)> BeforeDrawPage;
    std::function<void(TPreviewCanvas&, int)> AfterDrawPage;
    // Something shown changed (margins, paper).
    std::function<void()> Changed;

    // Building the document from the drawing handler.
    std::unique_ptr<TPreviewCanvas> BeginDocument(TPrinterOrientation Orientation);
    void NewPage(TPreviewCanvas& Canvas, TPrinterOrientation Orientation);
    void EndDocument(std::unique_ptr<TPreviewCanvas> Canvas);
    // Draws on an earlier page again; an index outside the list is ignored.
    void SelectDrawingPage(TPreviewCanvas& Canvas, int Index);
    int DrawingPage() const { return m_drawing; }

    // Page pixels to device pixels: origin at Origin, the margins measured
    // from the paper's edge less the device's physical offset.
    QTransform PageMapping(int DpiX, int DpiY, double OriginX, double OriginY, int Zoom,
                           double PhysicalOffsetX = 0, double PhysicalOffsetY = 0) const;

private:
    std::unique_ptr<TCanvas> CanvasFor(int Index);

    double m_paperWidth = 21;
    double m_paperHeight = 29.7;
    TPrintMargins m_margins;
    int m_ppi = 96;
    int m_ppcm = 38;
    bool m_prepared = false;
    std::vector<std::unique_ptr<TPreviewPage>> m_pages;
    int m_drawing = -1;
};
