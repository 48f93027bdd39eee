#pragma once
// Printing the schema sheets of a layout: for every copy and every selected
// sheet the schema is moved onto the sheet and drawn through the schema's
// print entry, the passport block goes on the first column, the title block
// wherever it falls, the margins are whitened, the cut line and the page
// number drawn. The job draws through a copy of the view's viewport with
// limits of its own: the view, the paint and the settings stay as they were.
#include "model/base/Types.h"
#include "model/canvas/Canvas.h"
#include "model/printing/SheetBlocks.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IMessageService;
class TDocumentState;
class TMine;
class TSchemaPaint;
class TSchemaPrintLayout;
struct TSchemaPrintSource;
struct TSchemaViewport;
struct TPrinterMetrics;

// The printer a job runs on; one sheet at a time.
class ISheetPrinter {
public:
    virtual ~ISheetPrinter() = default;
    virtual void SetTitle(const QString& Title) = 0;
    // False when the job does not start (no file chosen).
    virtual bool BeginDoc() = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    virtual bool Aborted() const = 0;
    // The canvas of the running job, device pixels of the page.
    virtual TCanvas& Canvas() = 0;
};

// What the job tells its window; each may be empty. Begin and End pair up
// on every way out.
struct TSchemaPrintHooks {
    std::function<void()> Begin;
    // Sheet Number (from 1) of Total is about to be drawn.
    std::function<void(int Number, int Total)> Sheet;
    // The viewport that sheet is drawn through.
    std::function<void(const TSchemaViewport& Port)> SheetViewport;
    std::function<void()> End;
};

inline const char* const SchemaPrintTitle = "Технологическая схема";
// The caption at a page number's right.
QString ProductCaption();

// The area between the two rectangles white; with CutLine a one-pixel black
// line along the inner one's left, top, right and bottom edges, white along
// an edge whose margin flag is set.
void DrawPageFrame(TCanvas& Canvas, const TRect& Inner, const TRect& Outer, bool CutLine,
                   unsigned MarginFlags);
// "Страница %d" at the band's left and the product caption ending at Right;
// the band is 0.5 cm below Bottom. The font's height is kept.
void DrawPageNumber(TCanvas& Canvas, TPoint LeftBottom, int Number, int Right, int PxPerCmY);

// The passport block's input for a mine: diameter colours in their order.
TLegendBlockInput LegendInputFor(TMine& Mine, const TSchemaPrintLayout& Layout);
// The passport block's height in cm for the mine, in the fonts of the
// layout's printer.
double MeasureLegendOf(TMine& Mine, const TSchemaPrintLayout& Layout);

// Prints the selected sheets of Source's document through a paint of the
// job's own, with Source's value: the window Source was taken from is
// neither read again, written nor repainted. Legend carries the passport
// and legend table; its printer sizes are set here. Exceptions pass on
// after End.
void PrintSchema(ISheetPrinter& Printer, const TSchemaPrintSource& Source, const TSchemaPrintLayout& Layout,
                 const TLegendBlockInput& Legend, const TSchemaPrintHooks& Hooks = {});

// A printer of whole pages into a PDF file, without a window: the file is
// written beside the target and put in place only when the job ended well.
class TPdfSheetPrinter : public ISheetPrinter {
public:
    TPdfSheetPrinter(const QString& FileName, int Dpi, double WidthCm, double HeightCm);
    ~TPdfSheetPrinter() override;
    TPrinterMetrics Metrics() const;
    void SetTitle(const QString& Title) override { m_title = Title; }
    bool BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    bool Aborted() const override { return m_aborted; }
    void Abort();
    TCanvas& Canvas() override;
    int Pages() const { return m_pages; }

private:
    struct TJob;
    QString m_fileName, m_title;
    int m_dpi;
    double m_widthCm, m_heightCm;
    bool m_aborted = false;
    int m_pages = 0;
    std::unique_ptr<TJob> m_job;
};

class TImageCanvas;

// Whole pages painted into pictures, white paper each: one canvas for the
// job, its page kept at each new page. With a resolution, fonts in points
// come out at it.
class TImageSheetPrinter : public ISheetPrinter {
public:
    TImageSheetPrinter(int Width, int Height, int Dpi = 0);
    ~TImageSheetPrinter() override;
    void SetTitle(const QString&) override { }
    bool BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    bool Aborted() const override { return false; }
    TCanvas& Canvas() override;
    std::vector<QImage> Pages;

private:
    QImage m_page;
    std::unique_ptr<TImageCanvas> m_canvas;
};

// What the sheets of a document's whole schema are printed with.
struct TSchemaSheetsRequest {
    // "A4", "A3", ...; empty: the default format.
    QString Format;
    // The paper as it lies; unset: as the print dialog lays the format on a
    // portrait printer (A4 upright, A3 across).
    std::optional<bool> Landscape;
    // " Легенда": the passport's heading, legend and signatures in the strip.
    bool Legend = false;
    // The title block.
    bool Stamp = false;
};

// The whole schema of a document fitted to one sheet of the format, as
// "Из списка" fits it, on paper of that format, with the default passport
// and layout, into a PDF file. False, with nothing written, when the sheet
// cannot hold the blocks (said once through Messages). Throws
// std::invalid_argument for an unknown format and what the file writing
// throws.
bool PrintDocumentSchema(TDocumentState& Doc, const QString& FileName, const TSchemaSheetsRequest& Request,
                         IMessageService* Messages);
