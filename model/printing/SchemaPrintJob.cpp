/*
 * Prints the schema over a grid of sheets through an ISheetPrinter, with a PDF printer and an
 * image printer defined here. PrintSchema binds a fresh paint to the source. PrintThrough turns
 * the layout's centimetres into printer pixels, scrolls a copied viewport to each selected sheet
 * of each copy, and paints the schema, white margin frames, legend, title block and page number
 * there. Hooks bracket the job and report each sheet. PrintDocumentSchema builds the chain for a
 * document without a window and prints it into a PDF fitted to one sheet.
 */
#include "model/printing/SchemaPrintJob.h"

#include "model/base/MessageService.h"
#include "model/base/Numbers.h"
#include "model/canvas/PainterCanvas.h"
#include "model/document/DocumentState.h"
#include "model/mine/DiamColors.h"
#include "model/mine/Mine.h"
#include "model/mine/TextBlock2D.h"
#include "model/printing/Legend.h"
#include "model/printing/Pasport.h"
#include "model/printing/PdfOutput.h"
#include "model/printing/PreviewDocument.h"
#include "model/printing/SchemaPrintLayout.h"
#include "model/schema/SchemaGeometry.h"
#include "model/schema/SchemaPaint.h"
#include "model/schema/SchemaPrintSource.h"
#include "model/schema/SchemaView.h"
#include "model/settings/Colors2D.h"
#include "model/symbols/FireEnginePicture.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <stdexcept>

QString ProductCaption()
{
    return QStringLiteral("\"Тарнувель 1.0\" - схема противопожарного трубопровода шахты");
}

// Whitens the band between Inner and Outer. Then, with CutLine on and a non-empty Inner, it draws
// a one-pixel line along each inner edge: black, or white where that edge's flag is in
// MarginFlags. The brush is left solid white.
void DrawPageFrame(TCanvas& Canvas, const TRect& Inner, const TRect& Outer, bool CutLine,
                   unsigned MarginFlags)
{
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = clWhite;
    // The four strips between the rectangles: the same pixels as the
    // polygon pair, without its seam.
    const int l = std::max(Outer.Left, Inner.Left), r = std::min(Outer.Right, Inner.Right);
    const int t = std::max(Outer.Top, Inner.Top), b = std::min(Outer.Bottom, Inner.Bottom);
    Canvas.FillRect({Outer.Left, Outer.Top, Outer.Right, t});
    Canvas.FillRect({Outer.Left, b, Outer.Right, Outer.Bottom});
    Canvas.FillRect({Outer.Left, t, l, b});
    Canvas.FillRect({r, t, Outer.Right, b});
    if (!CutLine || Inner.Right <= Inner.Left || Inner.Bottom <= Inner.Top)
        return;
    auto edge = [&](unsigned Flag, const TRect& Line) {
        Canvas.Brush.Color = (MarginFlags & Flag) ? clWhite : clBlack;
        Canvas.FillRect(Line);
    };
    edge(mfLeft, {Inner.Left, Inner.Top, Inner.Left + 1, Inner.Bottom});
    edge(mfTop, {Inner.Left, Inner.Top, Inner.Right, Inner.Top + 1});
    edge(mfRight, {Inner.Right - 1, Inner.Top, Inner.Right, Inner.Bottom});
    edge(mfBottom, {Inner.Left, Inner.Bottom - 1, Inner.Right, Inner.Bottom});
    Canvas.Brush.Color = clWhite;
}

void DrawPageNumber(TCanvas& Canvas, TPoint LeftBottom, int Number, int Right, int PxPerCmY)
{
    const int saved = Canvas.Font.Height();
    // a is half a cm in printer pixels. The page text is a/1.2 high and the caption a/2, both
    // ending at LeftBottom.Y + a. At 120 px a cm, a is 60 and the heights are 50 and 30.
    const int a = RoundInt(0.5 * PxPerCmY);
    Canvas.Brush.Style = bsClear;
    Canvas.Font.Color = clBlack;
    int h = RoundInt(a / 1.2);
    Canvas.Font.SetHeight(h);
    Canvas.TextOut(LeftBottom.X, LeftBottom.Y + a - h, QStringLiteral("Страница %1").arg(Number));
    h = RoundInt(a / 2.0);
    Canvas.Font.SetHeight(h);
    const QString caption = ProductCaption();
    // The caption ends at Right, measured in the smaller font set just above.
    Canvas.TextOut(Right - Canvas.TextWidth(caption), LeftBottom.Y + a - h, caption);
    Canvas.Font.SetHeight(saved);
}

// Copies each diameter and colour pair from the mine, and the layout's resolutions. The picture
// and the sheet position are left to the caller.
TLegendBlockInput LegendInputFor(TMine& Mine, const TSchemaPrintLayout& Layout)
{
    TLegendBlockInput in;
    in.Passport = &Layout.PassportValue();
    in.Symbols = &LegendSymbols;
    TDiamColorController& colours = Mine.DiamColors();
    for (int i = 0; i < colours.Count(); ++i)
        in.Diameters.push_back({colours.Item(i).Diameter(), colours.Item(i).Color()});
    in.PxPerCmX = Layout.PrinterPxPerCmX;
    in.PxPerCmY = Layout.PrinterPxPerCmY;
    in.ScreenPxPerCmX = Layout.ScreenPxPerCmX;
    in.ScreenPxPerCmY = Layout.ScreenPxPerCmY;
    in.LegendHeightCm = Layout.LegendHeightCm;
    return in;
}

double MeasureLegendOf(TMine& Mine, const TSchemaPrintLayout& Layout)
{
    TLegendBlockInput in = LegendInputFor(Mine, Layout);
    TFireEnginePicture picture;
    in.Picture = &picture;
    // When the vertical resolution is not positive, the measurement uses 96.
    return MeasureLegendForPrinter(in, Layout.Printer.LogPixelsY > 0 ? Layout.Printer.LogPixelsY : 96);
}

namespace {

// Begin and End of the hooks pair up on every way out.
class THookScope {
public:
    // Begin runs on construction and End on destruction, each only if set, so End also runs on
    // early returns and on exceptions.
    explicit THookScope(const TSchemaPrintHooks& Hooks) : m_hooks(Hooks)
    {
        if (m_hooks.Begin)
            m_hooks.Begin();
    }
    ~THookScope()
    {
        if (m_hooks.End)
            m_hooks.End();
    }
    THookScope(const THookScope&) = delete;
    THookScope& operator=(const THookScope&) = delete;

private:
    // A reference: the hooks must outlive the scope.
    const TSchemaPrintHooks& m_hooks;
};

// How much of the spare lies on the sheet at Index of Count: none while the
// sheets after it cover it, at most a whole pitch.
double SpareOn(double Spare, int Index, int Count, double Pitch)
{
    // The spare is taken from the last sheets backward. With spare 25, pitch 10 and 3 sheets,
    // sheet 0 gets 5, sheet 1 gets 10 and sheet 2 gets 10.
    const double after = (Count - 1 - Index) * Pitch;
    if (Spare <= after)
        return 0;
    return std::min(Pitch, Spare - after);
}

} // namespace

namespace {

// Port: the viewport the sheets start from; OnlyDuct: the settings' switch
// the visible part follows.
void PrintThrough(ISheetPrinter& Printer, TSchemaPaint& Paint, const TSchemaViewport& Port, bool OnlyDuct,
                  const TSchemaPrintLayout& Layout, const TLegendBlockInput& Legend,
                  const TSchemaPrintHooks& Hooks)
{
    const TSchemaPrintLayout& L = Layout;
    const double px = L.PrinterPxPerCmX, py = L.PrinterPxPerCmY;
    const double stp = L.ScreenToPrinter;
    // A non-positive resolution, ratio or scale prints nothing; the negated tests also reject NaN.
    if (!(px > 0) || !(py > 0) || !(stp > 0) || !(L.Scale > 0))
        return;
    const int physW = L.Printer.PhysicalWidth, physH = L.Printer.PhysicalHeight;
    const int offX = L.Printer.PhysicalOffsetX, offY = L.Printer.PhysicalOffsetY;
    // Margins in printer pixels, the bottom one including the page number's reserve. pw and ph are
    // the pitch from sheet to sheet.
    const double lp = L.MarginLeft * px, rp = L.MarginRight * px, tp = L.MarginTop * py;
    const double bp = (L.MarginBottom + L.PageNumberReserve()) * py;
    const double pw = physW - lp - rp, ph = physH - tp - bp;
    // Each margin loses the physical offset, never going below zero, and inner is the usable
    // rectangle in canvas coordinates. With a 300 px left margin and offset 50, f is 250.
    const double f = std::max(0.0, lp - offX), e = std::max(0.0, rp - offX);
    const double d = std::max(0.0, tp - offY), c = std::max(0.0, bp - offY);
    const TRect inner{RoundInt(f), RoundInt(d), RoundInt(physW - 2.0 * offX - e),
                      RoundInt(physH - 2.0 * offY - c)};
    const TRect outer{0, 0, physW, physH};
    const bool passportBlock = L.Legend && L.PrintsPassportBlock();
    const bool stamp = L.Legend && L.PrintsStamp();

    Printer.SetTitle(QString::fromUtf8(SchemaPrintTitle));
    // Begin runs after the title is set and before BeginDoc.
    THookScope scope(Hooks);
    // The job looks through a viewport of its own: the window's stays as it
    // is whatever happens here.
    TSchemaViewport port = Port;
    port.Printing = true;
    // The copy draws in printer pixels, so the DPI ratio and each drawing limit are divided by the
    // screen-to-printer ratio.
    port.PrinterDpiRatio = 1 / stp;

    const double zoom = port.Zoom;
    const double scrollX = port.ScrollX, scrollY = port.ScrollY;
    // In visible mode the window's zoom is multiplied by the scale; in the other modes the scale
    // stands alone.
    port.ScreenZoom = L.AreaMode == amVisible ? zoom * L.Scale : L.Scale;
    port.Limits.MaxLim /= stp;
    port.Limits.MinLim /= stp;
    port.Limits.MaxLabel /= stp;
    port.Limits.MinLabel /= stp;

    double originX = 0, originY = 0, spareX = 0, spareY = 0;
    // In visible mode the origin is the window's scroll in printer pixels, and the spare is how
    // far the grid reaches past the visible area. With 2 columns of 2000 px and 3000 px visible,
    // spareX is 1000.
    if (L.AreaMode == amVisible) {
        Paint.ZoomViewport(port, zoom * L.Scale / stp);
        originX = scrollX * L.Scale / stp;
        originY = scrollY * L.Scale / stp;
        spareX = L.PageCols * pw - L.Visible.Width() * L.Scale / stp;
        spareY = L.PageRows * ph - L.Visible.Height() * L.Scale / stp;
    } else {
        Paint.ZoomViewport(port, L.Scale / stp);
        // Selected mode starts at the selection's minimum corner; whole mode starts at 0.
        if (L.AreaMode == amSelected) {
            originX = L.Selection.ExtMinX * L.Scale / stp;
            originY = L.Selection.ExtMinY * L.Scale / stp;
        }
    }
    double strip = 0;
    // The passport strip moves the origin left so the schema starts after it. In visible mode the
    // strip also counts against the spare.
    if (passportBlock) {
        originX -= LegendStripCm * px;
        if (L.AreaMode == amVisible) {
            strip = LegendStripCm * px;
            spareX = std::max(0.0, spareX - strip);
        }
    }

    TLegendBlockInput legend = Legend;
    legend.PxPerCmX = px;
    legend.PxPerCmY = py;
    legend.LegendHeightCm = L.LegendHeightCm;
    legend.SheetTop = inner.Top;
    legend.SheetHeight = inner.Bottom - inner.Top;
    TFireEnginePicture picture;
    // A caller's picture is kept; otherwise a local one lives for the whole job.
    if (!legend.Picture)
        legend.Picture = &picture;
    TStampInput stampInput{&L.PassportValue().Shapka, L.ContentWidth(), {physW, physH}, px, py};
    stampInput.Printable = inner;
    const int dpi = L.Printer.LogPixelsX;
    // Only selected workings print in selected mode, and in visible mode when the settings' switch
    // is on.
    const bool onlySelected =
        L.AreaMode == amSelected || (L.AreaMode == amVisible && OnlyDuct);
    const double printedHeight = L.SchemaHeight * L.Scale;

    // A printer that fails to begin ends the job here; the scope still runs End.
    if (!Printer.BeginDoc())
        return;
    TCanvas& canvas = Printer.Canvas();
    // The text blocks are measured on the sheets once, so what is drawn on
    // a sheet with no block on it (the page number) takes the font that
    // leaves.
    Paint.SceneOf()->Document()->Mine().TextBlocks().LeaveMeasuringFont(canvas);
    // total is the selected sheets times the copies, at least one copy, so no NewPage follows the
    // last sheet.
    const int total = L.SelectedCount() * std::max(1, L.Copies);
    int done = 0;
    // Rows outer, columns inner: sheets go left to right, then down, once per copy.
    for (int copy = 0; copy < std::max(1, L.Copies); ++copy)
        for (int k = 0; k < L.PageRows; ++k)
            for (int l = 0; l < L.PageCols; ++l) {
                if (!L.PageSelection[l][k])
                    continue;
                if (Printer.Aborted())
                    return;
                ++done;
                // The viewport moves to the sheet's grid offset less f and d, so the schema starts
                // at the inner corner.
                TSchemaScene::ScrollViewport(port, RoundInt(originX + pw * l - f),
                                            RoundInt(originY + ph * k - d));
                if (Hooks.Sheet)
                    Hooks.Sheet(done, total);
                if (Hooks.SheetViewport)
                    Hooks.SheetViewport(port);
                TPoint block{port.ScrollX, port.ScrollY};
                // Outside whole mode, the legend and stamp follow the sheet grid rather than the
                // viewport scroll, shifted left by the strip.
                if (L.AreaMode != amWhole)
                    block = {RoundInt(pw * l - f - LegendStripCm * px), RoundInt(ph * k - d)};

                const TFloatRect sheet{0, 0, double(physW), double(physH)};
                // In visible mode, rows starting at or below the printed schema height skip the
                // schema; their frames are still drawn.
                if (L.AreaMode != amVisible || k * double(L.UsableHeight()) < printedHeight)
                    Paint.PrintToCanvas(canvas, sheet, onlySelected, dpi, port, L.BlackWhite);
                if (L.AreaMode == amVisible) {
                    const double a = SpareOn(spareX, l, L.PageCols, pw);
                    const double w = SpareOn(spareY, k, L.PageRows, ph);
                    // The spare part of the last sheets is whitened by shrinking the frame's inner
                    // rectangle from the right and bottom. Column 0 also whitens the passport
                    // strip at its left.
                    const TRect spare{RoundInt(f + (l == 0 ? strip : 0)), RoundInt(d),
                                      RoundInt(physW - 2.0 * offX - e - a),
                                      RoundInt(physH - 2.0 * offY - c - w)};
                    DrawPageFrame(canvas, spare, outer, L.CutLine, L.MarginFlags);
                }
                // The legend goes on the first column only, after the spare frame, so that frame
                // does not whiten it.
                if (passportBlock && l == 0)
                    DrawLegendBlock(canvas, true, block.Y, legend);
                // A title block only in this sheet's margins is not drawn:
                // whitened there, its texts would still be in the file. One
                // crossing the sheet's edge is drawn in part.
                const int stampTop = RoundInt(py * L.StampTop - block.Y);
                // The stamp's right edge aligns with the wider of content and stamp, shifted by
                // this sheet's grid offset.
                const int stampLeft =
                    RoundInt((std::max(stampInput.ContentWidthCm, StampWidthCm) - StampWidthCm) * px) -
                    block.X;
                // The stamp is drawn only when its rectangle overlaps inner.
                if (stamp && stampLeft < inner.Right && stampLeft + RoundInt(StampWidthCm * px) > inner.Left &&
                    stampTop < inner.Bottom && stampTop + RoundInt(StampHeightCm * py) > inner.Top)
                    DrawStamp(canvas, stampTop, -block.X, stampInput);
                // The inner frame comes after the schema, legend and stamp, whitening the margins
                // over anything that spilled into them.
                DrawPageFrame(canvas, inner, outer, L.CutLine, L.MarginFlags);
                if (L.PageNumbers)
                    DrawPageNumber(canvas, {inner.Left, inner.Bottom}, l + k * L.PageCols + 1, inner.Right,
                                   L.PrinterPxPerCmY);
                // There is no NewPage after the last sheet or after an abort.
                if (done < total && !Printer.Aborted())
                    Printer.NewPage();
            }
    // An aborted job never calls EndDoc.
    if (!Printer.Aborted())
        Printer.EndDoc();
}

} // namespace

void PrintSchema(ISheetPrinter& Printer, const TSchemaPrintSource& Source, const TSchemaPrintLayout& Layout,
                 const TLegendBlockInput& Legend, const TSchemaPrintHooks& Hooks)
{
    // A source without a document prints nothing and runs no hooks.
    if (!Source.HasDocument())
        return;
    // The pens and switches the sheets set are this paint's, not the window's.
    TSchemaPaint paint;
    BindPaintToSource(paint, Source);
    PrintThrough(Printer, paint, Source.Value.Port, Source.Value.Settings.Params.OnlyDuct, Layout, Legend, Hooks);
}

// ---- PDF without a window ---------------------------------------------------------------------

struct TPdfSheetPrinter::TJob {
    // Writer refers into File, so File must be declared first; the member order sets the order of
    // construction.
    TJob(const QString& File, int Dpi) : File(File, Dpi), Writer(this->File.Writer()) { }
    TPdfFile File;
    QPdfWriter& Writer;
    QPainter Painter;
    // The canvas is reset before the painter ends, in both EndDoc and Abort, because it is built
    // on Painter.
    std::unique_ptr<TPainterCanvas> Canvas;
};

TPdfSheetPrinter::TPdfSheetPrinter(const QString& FileName, int Dpi, double WidthCm, double HeightCm)
    : m_fileName(FileName), m_dpi(Dpi), m_widthCm(WidthCm), m_heightCm(HeightCm)
{
}

// A job still open at destruction is aborted, so Commit is not called for it.
TPdfSheetPrinter::~TPdfSheetPrinter()
{
    if (m_job)
        Abort();
}

TPrinterMetrics TPdfSheetPrinter::Metrics() const
{
    TPrinterMetrics m;
    m.LogPixelsX = m.LogPixelsY = m_dpi;
    // Centimetres become device pixels: 21 cm at 300 dpi is 2480.
    m.PhysicalWidth = RoundInt(m_widthCm / 2.54 * m_dpi);
    m.PhysicalHeight = RoundInt(m_heightCm / 2.54 * m_dpi);
    m.Landscape = m_widthCm > m_heightCm;
    return m;
}

bool TPdfSheetPrinter::BeginDoc()
{
    m_job = std::make_unique<TJob>(m_fileName, m_dpi);
    m_job->Writer.setTitle(m_title);
    // The size is given in millimetres with an exact match, so it is not snapped to a standard
    // size. The layout is always portrait, and Metrics reports landscape from width over height.
    const QPageSize size(QSizeF(m_widthCm * 10, m_heightCm * 10), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    m_job->Writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    // The reason is read before the job is dropped, since it comes from the job's file.
    if (!m_job->Painter.begin(&m_job->Writer)) {
        const QString reason = m_job->File.WriteError();
        m_job.reset();
        throw EPrintError(PdfWriteErrorText(m_fileName, reason));
    }
    m_job->Canvas = std::make_unique<TPainterCanvas>(m_job->Painter, m_dpi);
    m_aborted = false;
    // m_pages counts from 1, and NewPage adds one only when the writer starts a page.
    m_pages = 1;
    return true;
}

void TPdfSheetPrinter::NewPage()
{
    if (m_job && m_job->Writer.newPage())
        ++m_pages;
}

void TPdfSheetPrinter::EndDoc()
{
    if (!m_job)
        return;
    m_job->Canvas.reset();
    const bool ended = m_job->Painter.end();
    // The job is moved out first, so m_job is empty even if Commit throws, and the destructor does
    // not abort it.
    std::unique_ptr<TJob> job = std::move(m_job);
    job->File.Commit(ended);
}

void TPdfSheetPrinter::Abort()
{
    // The flag is set even without a running job.
    m_aborted = true;
    if (m_job) {
        m_job->Canvas.reset();
        m_job->Painter.end();
        m_job.reset();
    }
}

TCanvas& TPdfSheetPrinter::Canvas()
{
    // Canvas is only available between BeginDoc and EndDoc or Abort.
    if (!m_job || !m_job->Canvas)
        throw std::logic_error("the PDF job is not running");
    return *m_job->Canvas;
}

TImageSheetPrinter::TImageSheetPrinter(int Width, int Height, int Dpi) : m_page(Width, Height, QImage::Format_RGB32)
{
    // Dpi only sets the image's stored resolution; a non-positive value leaves the default. 300
    // dpi is 11811 dots a metre.
    if (Dpi > 0) {
        m_page.setDotsPerMeterX(RoundInt(Dpi / 0.0254));
        m_page.setDotsPerMeterY(RoundInt(Dpi / 0.0254));
    }
}

TImageSheetPrinter::~TImageSheetPrinter() = default;

bool TImageSheetPrinter::BeginDoc()
{
    m_page.fill(Qt::white);
    m_canvas = std::make_unique<TImageCanvas>(m_page);
    return true;
}

// The job keeps its canvas from sheet to sheet: the page is whitened
// through it.
void TImageSheetPrinter::NewPage()
{
    // The finished sheet is stored before the whitening, and the kept brush is put back for the
    // next sheet.
    Pages.push_back(m_page.copy());
    const TBrush kept = m_canvas->Brush;
    m_canvas->Brush = TBrush{clWhite, bsSolid};
    m_canvas->FillRect(TRect{0, 0, m_page.width(), m_page.height()});
    m_canvas->Brush = kept;
}

void TImageSheetPrinter::EndDoc()
{
    // The canvas ends before the last sheet is copied.
    m_canvas->End();
    Pages.push_back(m_page.copy());
    m_canvas.reset();
}

TCanvas& TImageSheetPrinter::Canvas()
{
    if (!m_canvas)
        throw std::logic_error("the picture job is not running");
    return *m_canvas;
}

// ---- the whole schema of a file -----------------------------------------------------------------

namespace {

// Each text once: the fit says its message in every pass.
class TOnceMessages : public IMessageService {
public:
    explicit TOnceMessages(IMessageService* Target) : m_target(Target) { }
    TMessageAnswer Show(const QString& Caption, const QString& Text, TMessageIcon Icon,
                        TMessageButtons Buttons) override
    {
        // Repeated texts, and every text when there is no target, answer Ok without showing.
        // Repeats are matched on the text only, not the caption.
        if (!m_target || m_said.contains(Text))
            return TMessageAnswer::Ok;
        m_said << Text;
        return m_target->Show(Caption, Text, Icon, Buttons);
    }

private:
    IMessageService* m_target;
    QStringList m_said;
};

} // namespace

bool PrintDocumentSchema(TDocumentState& Doc, const QString& FileName, const TSchemaSheetsRequest& Request,
                         IMessageService* Messages)
{
    // A format matches when its name starts with the request and a space, ignoring case. With
    // several matches the last one wins; no match throws.
    int format = DefaultPaperFormat();
    if (!Request.Format.isEmpty()) {
        format = -1;
        for (int i = 0; i < PaperFormatCount; ++i)
            if (PaperFormats()[i].Name.startsWith(Request.Format + QLatin1Char(' '), Qt::CaseInsensitive))
                format = i;
        if (format < 0)
            throw std::invalid_argument("unknown paper format");
    }
    double w = 0, h = 0;
    // An explicit orientation picks the format's sides; without one, FormatSheet sets width and
    // height.
    if (Request.Landscape) {
        const TPaperFormat& f = PaperFormats()[format];
        w = *Request.Landscape ? f.Side2 : f.Side1;
        h = *Request.Landscape ? f.Side1 : f.Side2;
    } else {
        TSchemaPrintLayout probe;
        probe.FormatSheet(format, w, h);
    }
    // The PDF is always made at 300 dpi.
    TPdfSheetPrinter printer(FileName, 300, w, h);

    TSchemaPaint paint;
    // The text blocks are measured as the schema window measures them
    // before the extents are taken: unmeasured, they add nothing and a
    // block at the schema's edge runs off the sheet.
    Doc.Mine().TextBlocks().MeasureAll(paint.BackBuffer.Canvas());
    TSchemaView view;
    view.SetDocument(&Doc);
    view.SetZoom(1);
    view.ScrollTo(0, 0);
    paint.View = &view;
    // Declared after paint and view, the unbinder runs before either is destroyed, on every exit.
    struct TUnbind {
        TSchemaPaint& Paint;
        TSchemaView& View;
        ~TUnbind()
        {
            Paint.View = nullptr;
            View.SetDocument(nullptr);
        }
    } unbind{paint, view};

    // The passport as it is, with the parts asked for.
    TPasport passport = Pasport;
    passport.MineName.Print = passport.PrintLegend = passport.MineLabel.Print = Request.Legend;
    passport.Shapka.Print = Request.Stamp;
    AutoDetectLegend(&Doc.Mine(), nullptr, LegendSymbols);

    TSchemaPrintLayout layout;
    layout.Passport = &passport;
    layout.ReadPrinterMetrics(printer.Metrics());
    layout.Whole = TSchemaExtents::Sized(view.ShemaWidth(), view.ShemaHeight(), view.LabelOverhangX(),
                                         view.LabelOverhangY());
    layout.SetPrintScale(1);
    // The legend area is on when either the legend or the stamp is asked for.
    layout.Legend = Request.Legend || Request.Stamp;
    layout.LegendHeightCm = MeasureLegendOf(Doc.Mine(), layout);
    layout.SetAreaMode(amWhole);
    TOnceMessages once(Messages);
    // A failed fit returns false before BeginDoc, so no PDF job is started. Messages repeated
    // across fitting passes reach the caller once each.
    if (!layout.FitToSheet(w, h, &once))
        return false;
    // The source is this paint with an empty second argument, and no hooks are given.
    PrintSchema(printer, PrintSourceOf(paint, {}), layout, LegendInputFor(Doc.Mine(), layout));
    return true;
}
