/*
 * Converts between centimetres and pixels for the print preview and builds its document as a list
 * of recorded pages. TPreviewDocument holds the paper, margins and resolution. BeginDocument,
 * NewPage and EndDocument append pages whose recording is sized from these at creation. A single
 * TPreviewCanvas moves from page to page by swapping its underlying TCanvas. Drawing is given in
 * centimetres and rounded at the integral pixels-per-cm rate; PageMapping then scales page pixels
 * onto a device.
 */
#include "model/printing/PreviewDocument.h"

#include "model/base/Numbers.h"

TCmRect OffsetCmRect(const TCmRect& R, double DX, double DY)
{
    return {R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}

TCmRect InflateCmRect(const TCmRect& R, double DX, double DY)
{
    // Each side moves outward, so the width grows by 2*DX: (1,1,3,3) inflated by 0.5 gives
    // (0.5,0.5,3.5,3.5).
    return {R.Left - DX, R.Top - DY, R.Right + DX, R.Bottom + DY};
}

int CmToDevice(int PixelsPerInch, double Cm, int Zoom)
{
    // Zoom is a percentage: 2.54 cm at 300 dpi and zoom 50 gives 150 device pixels.
    return RoundInt(PixelsPerInch * Cm / 2.54 * Zoom / 100.0);
}

// ---- margins -------------------------------------------------------------------

void TPrintMargins::SetMargin(int Index, double Value)
{
    // Checked before the index, so even an unknown index throws once the document is prepared.
    if (m_owner.Prepared())
        throw EPrintError(
            QStringLiteral("Изменять величины полей можно только до вызова метода \"Prepare\""));
    static const char* const names[] = {"левого", "верхнего", "правого", "нижнего"};
    const double w = m_owner.PaperWidthCM();
    const double h = m_owner.PaperHeightCM();
    bool ok = Value >= 0;
    switch (Index) {
    case 1:
        // A margin may reach at most the paper size minus the opposite margin: on 21 cm wide paper
        // with a 1.5 cm right margin, the left one may go up to 19.5.
        ok = ok && Value <= w - Right();
        break;
    case 2:
        ok = ok && Value <= h - Bottom();
        break;
    case 3:
        ok = ok && w - Value >= Left();
        break;
    case 4:
        ok = ok && h - Value >= Top();
        break;
    default:
        // An index outside 1..4 is ignored without error.
        return;
    }
    // NaN fails every comparison above and is refused with them.
    if (!ok)
        throw EPrintError(
            QStringLiteral("Неверная величина %1 поля").arg(QString::fromUtf8(names[Index - 1])));
    // An unchanged value fires no Changed.
    if (m_values[Index - 1] == Value)
        return;
    m_values[Index - 1] = Value;
    if (m_owner.Changed)
        m_owner.Changed();
}

void TPrintMargins::Assign(const TPrintMargins& Source)
{
    if (&Source == this)
        return;
    // Through the setters, so the same checks hold; the order keeps a
    // larger new margin from clashing with the old opposite one.
    SetLeft(0);
    SetTop(0);
    SetRight(Source.Right());
    SetBottom(Source.Bottom());
    SetLeft(Source.Left());
    SetTop(Source.Top());
}

// ---- pages ---------------------------------------------------------------------

TPreviewPage::TPreviewPage(TPreviewDocument* Owner, TPrinterOrientation Orientation, int Number)
    : m_number(Number), m_orientation(Orientation)
{
    if (!Owner)
        throw EPrintError(QStringLiteral("Ошибка при создании страницы: \"Parent\"=nil"));
    const bool portrait = Orientation == poPortrait;
    // Landscape swaps the paper's sides, so A4 (21 x 29.7) becomes 29.7 wide.
    m_width = portrait ? Owner->PaperWidthCM() : Owner->PaperHeightCM();
    m_height = portrait ? Owner->PaperHeightCM() : Owner->PaperWidthCM();
    // The margins stay where they are on the paper; they do not turn.
    const TPrintMargins& m = Owner->Margins();
    const double printW = m_width - m.Left() - m.Right();
    const double printH = m_height - m.Top() - m.Bottom();
    const int ppcm = Owner->PixelsPerCM();
    // The recording covers the printable area plus 0.2 cm, in whole pixels. For A4 portrait with
    // the default margins at 38 px/cm, (17+0.2)*38 = 653.6 gives 654 and (26.7+0.2)*38 = 1022.2
    // gives 1022.
    m_recording =
        std::make_shared<TPageRecording>(RoundInt((printW + 0.2) * ppcm), RoundInt((printH + 0.2) * ppcm));
}

// ---- the centimetre canvas --------------------------------------------------------

TPreviewCanvas::TPreviewCanvas(std::unique_ptr<TCanvas> Canvas, int PixelsPerInch, TPreviewDocument* Preview)
    : m_canvas(std::move(Canvas)), m_ppi(PixelsPerInch), m_ppcm(std::max(1, RoundInt(PixelsPerInch / 2.54))),
      m_preview(Preview)
{
    // The pixels-per-cm value is at least 1, so PxToCm never divides by zero; 96 ppi gives
    // round(37.8) = 38.
    m_canvas->Font.PixelsPerInch = PixelsPerInch;
}

int TPreviewCanvas::CmToPx(double Value) const
{
    // Rounds at the integral rate, so at 38 px/cm 0.01 cm becomes 0 and 1 cm becomes 38;
    // converting back yields multiples of 1/38 cm.
    return RoundInt(Value * m_ppcm);
}

TRect TPreviewCanvas::CmToRect(const TCmRect& R) const
{
    return {CmToPx(R.Left), CmToPx(R.Top), CmToPx(R.Right), CmToPx(R.Bottom)};
}

TCmRect TPreviewCanvas::RectToCm(const TRect& R) const
{
    return {PxToCm(R.Left), PxToCm(R.Top), PxToCm(R.Right), PxToCm(R.Bottom)};
}

void TPreviewCanvas::MoveTo(double X, double Y)
{
    m_canvas->MoveTo(CmToPx(X), CmToPx(Y));
}

void TPreviewCanvas::LineTo(double X, double Y)
{
    m_canvas->LineTo(CmToPx(X), CmToPx(Y));
}

void TPreviewCanvas::Line(double X1, double Y1, double X2, double Y2)
{
    MoveTo(X1, Y1);
    LineTo(X2, Y2);
}

void TPreviewCanvas::Ellipse(double X1, double Y1, double X2, double Y2)
{
    m_canvas->Ellipse(CmToPx(X1), CmToPx(Y1), CmToPx(X2), CmToPx(Y2));
}

void TPreviewCanvas::TextOut(double X, double Y, const QString& Text)
{
    m_canvas->TextOut(CmToPx(X), CmToPx(Y), Text);
}

double TPreviewCanvas::DrawText(const QString& Text, TCmRect& R, unsigned Format)
{
    // R goes through pixels both ways, so even when DrawText leaves it alone it comes back rounded
    // to whole pixels.
    TRect r = CmToRect(R);
    const int h = m_canvas->DrawText(Text, r, Format);
    R = RectToCm(r);
    return PxToCm(h);
}

TCmPoint TPreviewCanvas::TextExtent(const QString& Text)
{
    const TSize s = m_canvas->TextExtent(Text);
    return {PxToCm(s.cx), PxToCm(s.cy)};
}

void TPreviewCanvas::ReplaceCanvas(std::unique_ptr<TCanvas> Canvas, bool CopyAttributes)
{
    // Without CopyAttributes the new canvas keeps its own font, pen and brush; only the resolution
    // is carried over.
    Canvas->Font.PixelsPerInch = m_ppi;
    if (CopyAttributes) {
        Canvas->Font = m_canvas->Font;
        Canvas->Pen = m_canvas->Pen;
        Canvas->Brush = m_canvas->Brush;
    }
    m_canvas = std::move(Canvas);
}

// ---- the document ------------------------------------------------------------------

TPreviewDocument::TPreviewDocument() : m_margins(*this) { }
TPreviewDocument::~TPreviewDocument() = default;

void TPreviewDocument::SetPaperSize(int Index, double Value)
{
    // Any index other than 1 sets the height.
    double& field = Index == 1 ? m_paperWidth : m_paperHeight;
    if (field == Value)
        return;
    field = Value;
    if (Changed)
        Changed();
}

bool TPreviewDocument::SetResolution(int Index, int Value)
{
    if (Value <= 0)
        return false;
    if (Index == 1) {
        if (Value == m_ppi)
            return false;
        m_ppi = Value;
        // The other unit follows, rounded: 300 ppi gives 118 px/cm, and 118 px/cm gives back 300
        // ppi. Pages already recorded keep their pixel sizes.
        m_ppcm = std::max(1, RoundInt(Value / 2.54));
    } else {
        if (Value == m_ppcm)
            return false;
        m_ppcm = Value;
        m_ppi = RoundInt(Value * 2.54);
    }
    return true;
}

void TPreviewDocument::Clear()
{
    // Prepared is left as it is.
    m_pages.clear();
    m_drawing = -1;
}

std::unique_ptr<TCanvas> TPreviewDocument::CanvasFor(int Index)
{
    // Index must name an existing page; every caller passes the drawing page or an index checked
    // against PageCount.
    return std::make_unique<TPageCanvas>(m_pages[Index]->Recording(), m_ppi, Measure);
}

std::unique_ptr<TPreviewCanvas> TPreviewDocument::BeginDocument(TPrinterOrientation Orientation)
{
    // Pages already in the list stay; the new one is appended and numbered 1.
    m_pages.push_back(std::make_unique<TPreviewPage>(this, Orientation, 1));
    m_drawing = PageCount() - 1;
    auto canvas = std::make_unique<TPreviewCanvas>(CanvasFor(m_drawing), m_ppi, this);
    if (BeforeDrawPage)
        BeforeDrawPage(*canvas, m_drawing);
    return canvas;
}

void TPreviewDocument::NewPage(TPreviewCanvas& Canvas, TPrinterOrientation Orientation)
{
    if (AfterDrawPage)
        AfterDrawPage(Canvas, m_drawing);
    // The finished page is squeezed after AfterDrawPage, so that handler's drawing is included.
    m_pages[m_drawing]->Recording()->Squeeze();
    const int number = m_drawing >= 0 ? m_pages[m_drawing]->Number() + 1 : 1;
    // The reference outlives push_back because the vector holds pointers and each recording lives
    // in its own allocation; the new page then reserves space like it.
    const TPageRecording& previous = *m_pages[m_drawing]->Recording();
    m_pages.push_back(std::make_unique<TPreviewPage>(this, Orientation, number));
    m_pages.back()->Recording()->ReserveLike(previous);
    m_drawing = PageCount() - 1;
    Canvas.ReplaceCanvas(CanvasFor(m_drawing));
    if (BeforeDrawPage)
        BeforeDrawPage(Canvas, m_drawing);
}

void TPreviewDocument::EndDocument(std::unique_ptr<TPreviewCanvas> Canvas)
{
    // The canvas is destroyed when this returns; a null canvas skips the handler but the last page
    // is still squeezed.
    if (AfterDrawPage && Canvas)
        AfterDrawPage(*Canvas, m_drawing);
    if (m_drawing >= 0)
        m_pages[m_drawing]->Recording()->Squeeze();
}

void TPreviewDocument::SelectDrawingPage(TPreviewCanvas& Canvas, int Index)
{
    if (Index < 0 || Index >= PageCount())
        return;
    m_drawing = Index;
    Canvas.ReplaceCanvas(CanvasFor(Index));
}

QTransform TPreviewDocument::PageMapping(int DpiX, int DpiY, double OriginX, double OriginY, int Zoom,
                                         double PhysicalOffsetX, double PhysicalOffsetY) const
{
    // Window is the whole paper in page pixels and viewport the same paper in device pixels at the
    // zoom; their ratio is the scale. A4's width is 798 at 38 px/cm and 4961 at 600 dpi and zoom
    // 100, about 6.22 device pixels per page pixel.
    const double winW = RoundInt(m_ppcm * m_paperWidth);
    const double winH = RoundInt(m_ppcm * m_paperHeight);
    const double vpW = CmToDevice(DpiX, m_paperWidth, Zoom);
    const double vpH = CmToDevice(DpiY, m_paperHeight, Zoom);
    // Page pixels count from the printable area, so the origin moves by the left and top margins;
    // the physical offset given is subtracted.
    const double x0 = OriginX + CmToDevice(DpiX, m_margins.Left(), Zoom) - PhysicalOffsetX;
    const double y0 = OriginY + CmToDevice(DpiY, m_margins.Top(), Zoom) - PhysicalOffsetY;
    // A zero-sized window gives a zero scale rather than a division by zero.
    return QTransform(winW > 0 ? vpW / winW : 0, 0, 0, winH > 0 ? vpH / winH : 0, x0, y0);
}
