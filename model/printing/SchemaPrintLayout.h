#pragma once
// How the 2D schema lies on printer sheets: the scale, the printed content
// with its label margins, the passport strip and the title block, the grid
// of sheets and which of them print, the fit to a paper format and the
// margin rules. All lengths are centimetres on paper unless pixels are said.
// The print dialog drives it; the print job reads it.
#include "model/schema/SchemaView.h"
#include "model/settings/Colors2D.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

class IMessageService;
class TParams2D;
struct TPasport;

struct TPaperFormat {
    QString Name;
    double Side1 = 0;
    double Side2 = 0;
    bool Default = false;
    // Odd kinds are laid across whatever the printer's orientation.
    int Kind = 0;
};

inline constexpr int PaperFormatCount = 6;
// A0 to A5; A4 is the default.
const std::array<TPaperFormat, PaperFormatCount>& PaperFormats();
int DefaultPaperFormat();

// What the printer tells; pixels of the printer.
struct TPrinterMetrics {
    int LogPixelsX = 0, LogPixelsY = 0;
    int PhysicalWidth = 0, PhysicalHeight = 0;
    int PhysicalOffsetX = 0, PhysicalOffsetY = 0;
    bool Landscape = false;
};

enum TPrintAreaMode { amWhole = 0, amVisible = 1, amSelected = 2 };

enum TMarginFlag : unsigned { mfLeft = 1, mfRight = 2, mfTop = 4, mfBottom = 8 };
enum TMarginSide { msLeft = 0, msTop = 1, msRight = 2, msBottom = 3 };

inline constexpr double LegendStripCm = 12;
inline const char* const LegendDoesNotFitText =
    "Нельзя задать размер схемы в соответствие\r\nс выбранным форматом при включенной легенде";

// A rectangle in cm from the sheet grid's top-left corner.
struct TSheetRect {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Contains(double X, double Y) const { return X >= Left && X < Right && Y >= Top && Y < Bottom; }
};

class TSchemaPrintLayout {
public:
    TSchemaPrintLayout();

    // ---- what the layout reads ------------------------------------------------------
    // The screen's pixels per cm and its horizontal dpi (the program's
    // measured values by default).
    double ScreenPxPerCmX = 0, ScreenPxPerCmY = 0;
    int ScreenDpiX = 0;
    // The display settings the scales follow (the window's at the start of
    // a print).
    TParams2D Params;
    // Null: the process-wide passport.
    const TPasport* Passport = nullptr;
    // The passport block's measured height.
    double LegendHeightCm = 0;
    // Called after every change of the scale (the preview's label offsets).
    std::function<void()> OnScaleChanged;

    // ---- the dialog's switches --------------------------------------------------------
    bool Legend = false;
    bool PageNumbers = true;
    bool CutLine = true;
    bool BlackWhite = false;
    int Copies = 1;
    double MarginLeft = 1, MarginTop = 1, MarginRight = 1, MarginBottom = 1;
    double PageNumberReserve() const { return PageNumbers ? 0.5 : 0; }
    double Margin(int Side) const;
    void SetMargin(int Side, double Value);

    // ---- the printer --------------------------------------------------------------------
    // False, with nothing changed, when a resolution or the paper is missing.
    // The paper lies as the printer has it.
    bool ReadPrinterMetrics(const TPrinterMetrics& Metrics);
    // What the printer told, its paper as it lies in the printer.
    TPrinterMetrics PrinterRead;
    // The sheets' paper: the printer's, turned when a fit to the paper's
    // own format lays it the other way (the job then turns its pages).
    TPrinterMetrics Printer;
    // The printer's paper, turned or as it lies.
    void LayPaper(bool Turned);
    bool PaperTurned() const { return Printer.Landscape != PrinterRead.Landscape; }
    // Whether the printer's paper has the format's size, either way round.
    bool PaperIsFormat(int Format) const;
    int PrinterPxPerCmX = 0, PrinterPxPerCmY = 0;
    // Screen dpi / printer dpi.
    double ScreenToPrinter = 1;
    float PaperWidth = 0, PaperHeight = 0;

    // ---- area and scale ---------------------------------------------------------------------
    // From the schema window, screen pixels at zoom 1; only the size of
    // the visible part counts.
    TSchemaExtents Whole, Selection, Visible;
    // The selection has no extent at all.
    bool SelectionEmpty() const;
    int AreaMode = amWhole;
    // Extents, label margins and title block offset of the mode; the layout
    // anew with every sheet selected.
    void SetAreaMode(int Mode);

    double Scale = 0;
    double SymbolScale = 1, TextScale = 1;
    void SetPrintScale(double S);
    // Whole schema only: the label margins follow the symbol scale.
    void UpdateLabelMargins();

    // The chosen extents in cm.
    double SchemaWidth = 0, SchemaHeight = 0, TextWidth = 0, TextHeight = 0;
    double LabelMarginX = 0, LabelMarginY = 0;
    double ExtraWidth = 0, ExtraHeight = 0;
    // The printed content without the blocks (W and H).
    double ContentWidth() const;
    double ContentHeight() const;
    // The schema's printed height with its labels.
    double PrintedSchemaHeight() const;

    // ---- passport strip and title block --------------------------------------------------------
    float LegendWidth = 0, LegendHeight = 0, LegendExtraHeight = 0;
    float StampWidth = 0, StampExtraWidth = 0, StampExtraHeight = 0;
    float StampOffset = 0;
    // From the content's top to the block's top.
    float StampTop = 0;
    std::array<float, 3> SavedStampOffsets{};
    bool PrintsPassportBlock() const;
    bool PrintsStamp() const;
    void LayoutLegendAndStamp();
    void UpdateStampTop();
    // False for an offset below -100 cm; a block that would start above the
    // content's top is put at it.
    bool SetStampOffset(double Offset);
    // The block's top at Top cm from the content's top.
    bool SetStampTop(double Top) { return SetStampOffset(StampTop - Top + StampOffset); }

    // ---- the sheet grid ---------------------------------------------------------------------
    float UsableWidth() const;
    float UsableHeight() const;
    int PageCols = 0, PageRows = 0;
    // [column][row].
    std::vector<std::vector<bool>> PageSelection;
    void ComputePageGrid();
    // Nothing while the scale is not positive. A sheet with nothing drawn
    // on it is left unselected, with or without SelectAll.
    void RecomputeLayout(bool SelectAll);
    void SelectAll(bool Selected);
    // The sheets something is drawn on selected, the others not.
    void SelectDrawnSheets();
    // Whether the sheet's printable part shows any of the schema (less the
    // blank round it), the passport block or the title block.
    bool SheetDrawn(int Col, int Row) const;
    int SelectedCount() const;
    int SheetCount() const { return PageCols * PageRows; }
    void ToggleSheet(int Col, int Row);
    // "%d/%d", both times the copies.
    QString AmountText() const;

    // ---- fit to a paper format ----------------------------------------------------------------
    // The format's sheet as it lies: across for odd kinds and a landscape
    // printer.
    void FormatSheet(int Format, double& Width, double& Height) const;
    // The scale at which the schema fills the format; the layout anew. A
    // format that cannot hold the passport block says so once in every pass.
    // On paper of the format itself the paper lies as the format's sheet
    // does; on any other as the printer has it.
    void FitToFormat(int Format, IMessageService* Messages);
    // The same for a sheet of that size as it lies: with the strip and the
    // title block, the content then takes exactly one sheet of it. False
    // when the sheet cannot hold the blocks (said in every pass).
    bool FitToSheet(double Width, double Height, IMessageService* Messages);
    // Whether a sheet of that size holds the passport block beside and the
    // title block below the schema, margins and label margins as they are.
    bool BlocksFitSheet(double Width, double Height) const;

private:
    void ApplyPrinter(const TPrinterMetrics& Metrics);
    // The strip and the title block's height below the schema, as the fit
    // keeps room for them.
    float FitStripWidth() const;
    float FitStampHeight() const;

public:
    // ---- margins --------------------------------------------------------------------------------
    // The largest value a margin may take with the others as they are.
    double MarginLimit(int Side) const;
    bool MarginAllowed(int Side, double Value) const { return Value <= MarginLimit(Side); }
    // The margins that lie inside the printer's unprintable zone.
    unsigned UnprintableMargins() const;
    // Each flagged margin just outside the zone.
    void WidenMargins(unsigned Flags);
    unsigned MarginFlags = 0;

    // ---- preview geometry, cm from the grid's top-left ---------------------------------------------
    double GridWidth() const;
    double GridHeight() const;
    // Screen pixels per cm that put the grid into a box of that size less 10
    // pixels.
    double PreviewFactor(int BoxWidth, int BoxHeight) const;
    TSheetRect SheetFillRect(int Col, int Row) const;
    TSheetRect SheetHitRect(int Col, int Row) const;
    // Columns from the left, rows from the top: the first hit; false outside.
    bool SheetAt(double X, double Y, int& Col, int& Row) const;

    const TParams2D& DisplayParams() const;
    const TPasport& PassportValue() const;
};
