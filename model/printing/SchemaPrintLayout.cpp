/*
 * Holds the sizes the schema printout is planned from, in cm: the paper from the printer's
 * metrics, the schema and its label extents from the chosen area, the scale with its symbol and
 * text scales, the passport strip and title block, and the grid of sheets with the ones chosen to
 * print. Printer metrics go through ApplyPrinter into paper sizes. SetAreaMode and FitToSheet both
 * end with LayoutLegendAndStamp and then RecomputeLayout, because the grid counts the strip and
 * title-block sizes that the layout step sets. Every step reads and writes the layout's own
 * fields, so this order matters.
 */
#include "model/printing/SchemaPrintLayout.h"

#include "model/printing/SheetBlocks.h"

#include "model/base/MessageService.h"
#include "model/base/Numbers.h"
#include "model/base/Utils.h"
#include "model/printing/Pasport.h"
#include "model/schema/SchemaGeometry.h"
#include "model/settings/Colors2D.h"

#include <algorithm>
#include <cmath>

namespace {

// The label margins' fixed part, screen pixels each side: nothing is drawn
// in it.
constexpr double LabelBlankPx = 40;

} // namespace

const std::array<TPaperFormat, PaperFormatCount>& PaperFormats()
{
    // The fourth field marks the default format, and only A4 sets it. FormatSheet reads the last
    // field, and an odd value there lays the long side across.
    static const std::array<TPaperFormat, PaperFormatCount> formats{{
        {QStringLiteral("A0 (84см x 118.8см)"), 84, 118.8, false, 2},
        {QStringLiteral("A1 (59.4см x 84см)"), 59.4, 84, false, 1},
        {QStringLiteral("A2 (42см x 59.4см)"), 42, 59.4, false, 2},
        {QStringLiteral("A3 (29.7см x 42см)"), 29.7, 42, false, 1},
        {QStringLiteral("A4 (21см x 29.7см)"), 21, 29.7, true, 2},
        {QStringLiteral("A5 (14.8см x 21см)"), 14.85, 21, false, 1},
    }};
    return formats;
}

int DefaultPaperFormat()
{
    // Returns the first format marked default (index 4 with this table), or 0 if none is marked.
    for (int i = 0; i < PaperFormatCount; ++i)
        if (PaperFormats()[i].Default)
            return i;
    return 0;
}

TSchemaPrintLayout::TSchemaPrintLayout()
    : ScreenPxPerCmX(PixelsPerCmX), ScreenPxPerCmY(PixelsPerCmY), ScreenDpiX(::ScreenDpiX)
{
}

const TParams2D& TSchemaPrintLayout::DisplayParams() const
{
    return Params;
}

const TPasport& TSchemaPrintLayout::PassportValue() const
{
    // Uses the layout's own passport when one is set, and the global one otherwise.
    return Passport ? *Passport : ::Pasport;
}

double TSchemaPrintLayout::Margin(int Side) const
{
    // Any Side other than left, top or right is read as the bottom; SetMargin below does the same.
    switch (Side) {
    case msLeft:
        return MarginLeft;
    case msTop:
        return MarginTop;
    case msRight:
        return MarginRight;
    default:
        return MarginBottom;
    }
}

void TSchemaPrintLayout::SetMargin(int Side, double Value)
{
    switch (Side) {
    case msLeft:
        MarginLeft = Value;
        break;
    case msTop:
        MarginTop = Value;
        break;
    case msRight:
        MarginRight = Value;
        break;
    default:
        MarginBottom = Value;
        break;
    }
}

// ---- printer ------------------------------------------------------------------------------

bool TSchemaPrintLayout::ReadPrinterMetrics(const TPrinterMetrics& Metrics)
{
    // Non-positive densities or sizes are refused, and PrinterRead keeps its earlier value.
    if (Metrics.LogPixelsX <= 0 || Metrics.LogPixelsY <= 0 || Metrics.PhysicalWidth <= 0 ||
        Metrics.PhysicalHeight <= 0)
        return false;
    // A density under about 1.27 dpi rounds to 0 px/cm, and ApplyPrinter would then divide by it.
    // For example, 1 dpi gives 1/2.54 = 0.39, which rounds to 0.
    if (RoundInt(Metrics.LogPixelsX / 2.54) <= 0 || RoundInt(Metrics.LogPixelsY / 2.54) <= 0)
        return false;
    // PrinterRead keeps the metrics as read, so LayPaper can always turn the paper starting from
    // them.
    PrinterRead = Metrics;
    ApplyPrinter(Metrics);
    return true;
}

void TSchemaPrintLayout::ApplyPrinter(const TPrinterMetrics& Metrics)
{
    // For example, 600 dpi gives 236.2, rounded to 236 px/cm. A page 4960 px wide is then 4960/236
    // = 21.02 cm, and ScreenToPrinter is 96/600 = 0.16. The rounded px/cm is what makes the paper
    // size come out slightly off.
    const int pxX = RoundInt(Metrics.LogPixelsX / 2.54);
    const int pxY = RoundInt(Metrics.LogPixelsY / 2.54);
    Printer = Metrics;
    PrinterPxPerCmX = pxX;
    PrinterPxPerCmY = pxY;
    ScreenToPrinter = double(ScreenDpiX > 0 ? ScreenDpiX : 96) / Metrics.LogPixelsX;
    PaperWidth = float(double(Metrics.PhysicalWidth) / pxX);
    PaperHeight = float(double(Metrics.PhysicalHeight) / pxY);
}

void TSchemaPrintLayout::LayPaper(bool Turned)
{
    // Each call starts again from PrinterRead, so turning twice does not add up. LayPaper(false)
    // restores the paper as read.
    if (PrinterRead.LogPixelsX <= 0 || PrinterRead.LogPixelsY <= 0)
        return;
    TPrinterMetrics m = PrinterRead;
    if (Turned) {
        std::swap(m.LogPixelsX, m.LogPixelsY);
        std::swap(m.PhysicalWidth, m.PhysicalHeight);
        std::swap(m.PhysicalOffsetX, m.PhysicalOffsetY);
        m.Landscape = !m.Landscape;
    }
    ApplyPrinter(m);
}

bool TSchemaPrintLayout::PaperIsFormat(int Format) const
{
    const TPrinterMetrics& p = PrinterRead;
    if (p.LogPixelsX <= 0 || p.LogPixelsY <= 0)
        return false;
    // The cm here come from the exact dpi, not the rounded px/cm. Comparing the shorter side with
    // Side1 and the longer with Side2 makes the paper's orientation irrelevant.
    const double w = p.PhysicalWidth * 2.54 / p.LogPixelsX, h = p.PhysicalHeight * 2.54 / p.LogPixelsY;
    const TPaperFormat& f = PaperFormats()[std::clamp(Format, 0, PaperFormatCount - 1)];
    // Within two millimetres: the list rounds A1 and A0 to 84 cm where the
    // paper has 84.1, and says 14.85 for A5's 14.8.
    constexpr double slack = 0.2;
    return std::fabs(std::min(w, h) - f.Side1) <= slack && std::fabs(std::max(w, h) - f.Side2) <= slack;
}

// ---- area and scale ---------------------------------------------------------------------------

bool TSchemaPrintLayout::SelectionEmpty() const
{
    auto zero = [](double V) { return std::fabs(V) < 1e-5; };
    return zero(Selection.Width()) && zero(Selection.Height()) && zero(Selection.LabelOverhangX()) &&
           zero(Selection.LabelOverhangY());
}

void TSchemaPrintLayout::SetAreaMode(int Mode)
{
    // The mode is clamped to 0..2. A missing screen density counts as 1 px/cm so that nothing
    // divides by zero.
    AreaMode = std::clamp(Mode, 0, 2);
    const double cmX = ScreenPxPerCmX > 0 ? ScreenPxPerCmX : 1;
    const double cmY = ScreenPxPerCmY > 0 ? ScreenPxPerCmY : 1;
    if (AreaMode == amVisible) {
        SchemaWidth = Visible.Width() / cmX;
        SchemaHeight = Visible.Height() / cmY;
        // The text extents stay those of the area chosen before.
        LabelMarginX = LabelMarginY = 0;
        ExtraWidth = ExtraHeight = 0;
    } else {
        const TSchemaExtents& e = AreaMode == amWhole ? Whole : Selection;
        SchemaWidth = e.Width() / cmX;
        SchemaHeight = e.Height() / cmY;
        TextWidth = e.LabelOverhangX() / cmX;
        TextHeight = e.LabelOverhangY() / cmY;
        LabelMarginX = LabelBlankPx / cmX;
        LabelMarginY = LabelBlankPx / cmY;
        // 40 px each side at 37.8 px/cm is about 1.06 cm, so about 2.12 cm in all. ExtraHeight
        // takes the X density value too.
        ExtraWidth = ExtraHeight = 2 * LabelBlankPx / cmX;
    }
    // Each area mode keeps its own title-block offset, which SetStampOffset saves. The layout
    // comes before the grid because the grid counts the strip and title-block extras.
    StampOffset = SavedStampOffsets[AreaMode];
    LayoutLegendAndStamp();
    RecomputeLayout(true);
}

void TSchemaPrintLayout::SetPrintScale(double S)
{
    // The symbol and text scales follow S, clamped to the display limits. For example, with
    // MaxLabelScale 2 and S 3, TextScale is 2. They are recomputed only when S changes, but the
    // callback fires either way.
    if (S != Scale) {
        Scale = S;
        const TParams2D& p = DisplayParams();
        auto clamp = [](double V, double Min, double Max) { return V > Max ? Max : (V < Min ? Min : V); };
        SymbolScale = clamp(S, p.MinLimScale, p.MaxLimScale);
        TextScale = clamp(S, p.MinLabelScale, p.MaxLabelScale);
    }
    if (OnScaleChanged)
        OnScaleChanged();
}

void TSchemaPrintLayout::UpdateLabelMargins()
{
    // This applies only to the whole schema and only once a printer is read.
    if (AreaMode != amWhole || PrinterPxPerCmX <= 0 || PrinterPxPerCmY <= 0 || ScreenToPrinter <= 0)
        return;
    const double cmX = ScreenPxPerCmX > 0 ? ScreenPxPerCmX : 1;
    const double cmY = ScreenPxPerCmY > 0 ? ScreenPxPerCmY : 1;
    // The symbol reach in printer pixels. For example, SymbolScale 1 with ScreenToPrinter 0.16
    // gives 18.75 px. At 236 px/cm that is 0.079 cm, and 1.06 cm of blank is added to it.
    const double symbol = SymbolScale / ScreenToPrinter * 3;
    LabelMarginX = symbol / PrinterPxPerCmX + LabelBlankPx / cmX;
    LabelMarginY = symbol / PrinterPxPerCmY + LabelBlankPx / cmY;
    // Both extras take the sum of one X and one Y margin.
    ExtraWidth = ExtraHeight = LabelMarginX + LabelMarginY;
}

double TSchemaPrintLayout::ContentWidth() const
{
    // The schema is scaled by Scale, its label overhang by TextScale, and the fixed blank margins
    // are added unscaled.
    return SchemaWidth * Scale + TextWidth * TextScale + ExtraWidth;
}

double TSchemaPrintLayout::ContentHeight() const
{
    return SchemaHeight * Scale + TextHeight * TextScale + ExtraHeight;
}

double TSchemaPrintLayout::PrintedSchemaHeight() const
{
    // Leaves out the blank extras. Only the passport block's height is compared with this.
    return SchemaHeight * Scale + TextHeight * TextScale;
}

// ---- passport strip and title block ---------------------------------------------------------------

bool TSchemaPrintLayout::PrintsPassportBlock() const
{
    const TPasport& p = PassportValue();
    return p.MineName.Print || p.PrintLegend || p.MineLabel.Print;
}

bool TSchemaPrintLayout::PrintsStamp() const
{
    return PassportValue().Shapka.Print;
}

void TSchemaPrintLayout::LayoutLegendAndStamp()
{
    // Everything is reset first, so without Legend no block takes room.
    LegendWidth = LegendHeight = LegendExtraHeight = 0;
    StampWidth = StampExtraWidth = StampExtraHeight = 0;
    if (Legend) {
        if (PrintsPassportBlock()) {
            LegendWidth = float(LegendStripCm);
            const double h = PrintedSchemaHeight();
            // A schema lower than the passport block is padded so the strip fits. For example, 10
            // cm against a 14 cm block gives 4 cm extra.
            if (h < LegendHeightCm) {
                LegendExtraHeight = float(LegendHeightCm - h);
                LegendHeight = float(LegendHeightCm);
            }
        }
        if (PrintsStamp()) {
            // The title block reaches 5.5 cm below its top. Raising it by its offset reduces the
            // room added below the content, and at 5.5 or more nothing is added.
            StampExtraHeight = std::max(0.0f, 5.5f - StampOffset);
            const double w = ContentWidth();
            // The content is widened to at least 18.5 cm. For example, 12 cm of content gets 6.5
            // cm extra.
            if (w < 18.5) {
                StampExtraWidth = float(18.5 - w);
                StampWidth = 18.5f;
            }
        }
    }
    // The block stands where its offset puts it: sheets are glued into one
    // drawing, and a block crossing a sheet's edge is printed in part on
    // each sheet it touches.
    UpdateStampTop();
}

void TSchemaPrintLayout::UpdateStampTop()
{
    // Never above the content's top, also when the content shrinks under a
    // raised block (and not by a rounding of the offset raised to the top).
    StampTop = std::max(0.0f, float(std::max<double>(ContentHeight(), LegendHeight) - StampOffset));
}

bool TSchemaPrintLayout::SetStampOffset(double Offset)
{
    // This rejects NaN as well as offsets below -100 cm.
    if (!(Offset >= -100))
        return false;
    // Raised above the content's top, it stands at the top.
    const double natural = std::max<double>(ContentHeight(), LegendHeight);
    // Clamping to the natural bottom keeps StampTop at 0 or more. The extras and the grid are not
    // recomputed here.
    StampOffset = float(std::min(Offset, natural));
    UpdateStampTop();
    SavedStampOffsets[AreaMode] = StampOffset;
    return true;
}

// ---- the sheet grid ---------------------------------------------------------------------------

float TSchemaPrintLayout::UsableWidth() const
{
    // The usable height also loses the page-number reserve.
    return float(PaperWidth - MarginLeft - MarginRight);
}

float TSchemaPrintLayout::UsableHeight() const
{
    return float(PaperHeight - MarginTop - MarginBottom - PageNumberReserve());
}

void TSchemaPrintLayout::ComputePageGrid()
{
    const float aw = UsableWidth();
    const float ah = UsableHeight();
    // The strip and the title block's extra width are added across. The passport and title-block
    // extra heights are added down.
    const double cw = ContentWidth() + LegendWidth + StampExtraWidth;
    const double ch = ContentHeight() + LegendExtraHeight + StampExtraHeight;
    // A NaN or an absurd content stays a count the memory can hold: legal
    // layouts (content up to 10000 cm, pitch at least 1 cm) stay far below.
    auto count = [](double Content, float Pitch) {
        if (!(Pitch > 0))
            return 1;
        const double n = Content / Pitch;
        if (!(n >= 0))
            return 1;
        // Truncates and adds one, then drops the last sheet when the content ends on a sheet edge
        // within 0.01 cm. For example, 40 cm on a 20 cm pitch gives n=2 and c=3, and 20·2−40=0
        // brings it to 2 sheets. 41 cm gives 3.
        int c = TruncInt(std::min(n, 20000.0)) + 1;
        if (c > 1 && std::fabs(double(Pitch) * (c - 1) - Content) < 0.01)
            --c;
        return std::max(1, c);
    };
    const int cols = count(cw, aw);
    const int rows = count(ch, ah);
    PageCols = cols;
    PageRows = rows;
    // resize keeps the choices already made for existing sheets, and new sheets start unselected.
    PageSelection.resize(cols);
    for (auto& column : PageSelection)
        column.resize(rows, false);
}

void TSchemaPrintLayout::RecomputeLayout(bool Select)
{
    // A zero, negative or NaN scale leaves the grid and selection as they were.
    if (!(Scale > 0))
        return;
    ComputePageGrid();
    if (Select) {
        SelectDrawnSheets();
        return;
    }
    // A sheet the new layout leaves empty would print a blank page.
    for (int i = 0; i < PageCols; ++i)
        for (int j = 0; j < PageRows; ++j)
            if (PageSelection[i][j] && !SheetDrawn(i, j))
                PageSelection[i][j] = false;
}

// Replaces any earlier choice with exactly the sheets that carry something.
void TSchemaPrintLayout::SelectDrawnSheets()
{
    for (int i = 0; i < int(PageSelection.size()); ++i)
        for (int j = 0; j < int(PageSelection[i].size()); ++j)
            PageSelection[i][j] = SheetDrawn(i, j);
}

bool TSchemaPrintLayout::SheetDrawn(int Col, int Row) const
{
    const double aw = UsableWidth(), ah = UsableHeight();
    // The content begins on the first sheet, however little of it there is.
    if ((Col == 0 && Row == 0) || !(aw > 0) || !(ah > 0))
        return true;
    // The sheet's printable part in cm from the grid's top-left, as the job
    // scrolls the drawing onto it; less than the exact fit's tolerance
    // counts as nothing.
    const TSheetRect sheet{Col * aw, Row * ah, (Col + 1) * aw, (Row + 1) * ah};
    constexpr double slack = 0.01;
    const auto meets = [&](const TSheetRect& R) {
        return R.Left < sheet.Right - slack && R.Right > sheet.Left + slack && R.Top < sheet.Bottom - slack &&
               R.Bottom > sheet.Top + slack;
    };
    const bool passportBlock = Legend && PrintsPassportBlock();
    const double strip = passportBlock ? LegendStripCm : 0;
    TSheetRect schema;
    if (AreaMode == amVisible) {
        // The spare beyond the visible part is whitened.
        schema = {strip, 0, strip + SchemaWidth * Scale, SchemaHeight * Scale};
    } else {
        const double cmX = ScreenPxPerCmX > 0 ? ScreenPxPerCmX : 1;
        const double cmY = ScreenPxPerCmY > 0 ? ScreenPxPerCmY : 1;
        // The blank border around the schema is never taken as more than half the extras. This
        // holds when UpdateLabelMargins has changed them.
        const double bx = std::min(LabelBlankPx / cmX, ExtraWidth / 2);
        const double by = std::min(LabelBlankPx / cmY, ExtraHeight / 2);
        schema = {strip + bx, by, strip + ContentWidth() - bx, ContentHeight() - by};
    }
    if (meets(schema))
        return true;
    // The passport block's frame reaches 1 cm below its measured height.
    if (passportBlock && meets({0, 0, LegendStripCm, LegendHeightCm + 1}))
        return true;
    if (Legend && PrintsStamp()) {
        // The job places the title block from the strip in every mode but
        // the whole schema, there from the schema's own left.
        const double left = (AreaMode == amWhole ? strip : LegendStripCm) +
                            std::max(ContentWidth(), double(StampWidthCm)) - StampWidthCm;
        if (meets({left, StampTop, left + StampWidthCm, StampTop + StampHeightCm}))
            return true;
    }
    return false;
}

void TSchemaPrintLayout::SelectAll(bool Selected)
{
    for (auto& column : PageSelection)
        std::fill(column.begin(), column.end(), Selected);
}

int TSchemaPrintLayout::SelectedCount() const
{
    int n = 0;
    for (const auto& column : PageSelection)
        n += int(std::count(column.begin(), column.end(), true));
    return n;
}

void TSchemaPrintLayout::ToggleSheet(int Col, int Row)
{
    // Indices outside the grid are ignored.
    if (Col < 0 || Col >= int(PageSelection.size()) || Row < 0 || Row >= int(PageSelection[Col].size()))
        return;
    PageSelection[Col][Row] = !PageSelection[Col][Row];
}

QString TSchemaPrintLayout::AmountText() const
{
    // Both counts are multiplied by the copies. For example, 3 of 6 sheets in 2 copies reads
    // "6/12".
    return QStringLiteral("%1/%2").arg(SelectedCount() * Copies).arg(SheetCount() * Copies);
}

// ---- fit to a paper format ---------------------------------------------------------------------

void TSchemaPrintLayout::FormatSheet(int Format, double& Width, double& Height) const
{
    // Out-of-range formats are clamped. On a portrait printer, A4 (Kind 2) comes out 21×29.7 and
    // A3 (Kind 1) 42×29.7. A landscape printer lays every format across.
    const TPaperFormat& f = PaperFormats()[std::clamp(Format, 0, PaperFormatCount - 1)];
    if (PrinterRead.Landscape || f.Kind % 2 == 1) {
        Width = f.Side2;
        Height = f.Side1;
    } else {
        Width = f.Side1;
        Height = f.Side2;
    }
}

void TSchemaPrintLayout::FitToFormat(int Format, IMessageService* Messages)
{
    double sw = 0, sh = 0;
    FormatSheet(Format, sw, sh);
    // The printer's paper is turned only when it is this very format and its orientation differs
    // from the sheet's. For example, an A3 sheet across on upright A3 paper is turned. Other paper
    // is laid as read.
    const bool own = PaperIsFormat(Format);
    const bool across = PrinterRead.PhysicalWidth > PrinterRead.PhysicalHeight;
    LayPaper(own && (sw > sh) != across);
    if (own) {
        // A paper a hair smaller than the format still takes the one sheet.
        sw = std::min(sw, double(PaperWidth));
        sh = std::min(sh, double(PaperHeight));
    }
    FitToSheet(sw, sh, Messages);
}

float TSchemaPrintLayout::FitStripWidth() const
{
    return Legend && PrintsPassportBlock() ? float(LegendStripCm) : 0.0f;
}

float TSchemaPrintLayout::FitStampHeight() const
{
    // Only the part of the title block below the content counts; its top is raised by the offset.
    return Legend && PrintsStamp() ? std::max(0.0f, float(StampHeightCm) - StampOffset) : 0.0f;
}

bool TSchemaPrintLayout::BlocksFitSheet(double Width, double Height) const
{
    if (!Legend)
        return true;
    const double across = Width - MarginLeft - MarginRight;
    const double down = Height - MarginTop - MarginBottom - PageNumberReserve();
    // The passport block with the title block under the schema, and the
    // strip beside the title block.
    if (down - ExtraHeight - FitStampHeight() < LegendHeightCm)
        return false;
    return !PrintsStamp() || across - FitStripWidth() >= StampWidthCm;
}

bool TSchemaPrintLayout::FitToSheet(double Width, double Height, IMessageService* Messages)
{
    const TParams2D& params = DisplayParams();
    const double cmX = ScreenPxPerCmX > 0 ? ScreenPxPerCmX : 1;
    const double cmY = ScreenPxPerCmY > 0 ? ScreenPxPerCmY : 1;
    const double reserve = PageNumberReserve();
    bool fits = true;
    // Pass 0 assumes labels at the largest label scale and pass 1 at the smallest. Each one holds
    // when the resulting scale is beyond that limit, since the text scale is then clamped to it.
    // Otherwise pass 2 scales the labels with the schema.
    for (int pass = 0; pass < 3; ++pass) {
        // A pass settles in a few rounds; the cap only guards against a
        // scale that never settles.
        for (int round = 0; round < 100; ++round) {
            const double old = Scale;
            if (!BlocksFitSheet(Width, Height)) {
                fits = false;
                if (Messages)
                    Messages->Warning(ProgramCaption(), QString::fromUtf8(LegendDoesNotFitText));
                break;
            }
            // What the sheet grid adds beside and below the schema: the
            // strip, and the title block's height below it. The title
            // block's width and the passport block's height add nothing
            // once the check above holds: the content is at least as wide
            // and as high as they are.
            double aw = Width - MarginLeft - MarginRight - ExtraWidth - FitStripWidth();
            double ah = Height - MarginTop - MarginBottom - ExtraHeight - reserve - FitStampHeight();
            double w = SchemaWidth, h = SchemaHeight;
            if (pass < 2) {
                const double labels = pass == 0 ? params.MaxLabelScale : params.MinLabelScale;
                aw -= Whole.LabelOverhangX() / cmX * labels;
                ah -= Whole.LabelOverhangY() / cmY * labels;
            } else {
                w += TextWidth;
                h += TextHeight;
            }
            // For example, a schema 50×30 cm into 25×18 cm gives max(2, 1.67) = 2, so the scale is
            // 0.5.
            const double ratio = std::max(w / aw, h / ah);
            // No room, or nothing to print: the scale stays.
            if (!(aw > 0) || !(ah > 0) || !(ratio > 0) || !std::isfinite(ratio))
                break;
            SetPrintScale(1 / ratio);
            // The label margins depend on the symbol scale, which follows the new scale. The round
            // therefore repeats until the scale moves by less than 0.001.
            UpdateLabelMargins();
            if (!(std::fabs(Scale - old) >= 0.001))
                break;
        }
        if (pass == 0 && Scale > params.MaxLabelScale)
            break;
        if (pass == 1 && Scale < params.MinLabelScale)
            break;
    }
    // The blocks and the grid are laid out anew, and every sheet that draws something is selected.
    LayoutLegendAndStamp();
    RecomputeLayout(true);
    return fits;
}

// ---- margins ------------------------------------------------------------------------------------

double TSchemaPrintLayout::MarginLimit(int Side) const
{
    switch (Side) {
    case msLeft:
        // A margin may grow until 1 cm of paper is left inside the opposite margin. For example,
        // on 21 cm paper with a 1 cm right margin, the left margin can reach 19.
        return PaperWidth - MarginRight - 1;
    case msTop:
        return PaperHeight - MarginBottom - 1;
    case msRight:
        return PaperWidth - MarginLeft - 1;
    default:
        return PaperHeight - MarginTop - 1;
    }
}

unsigned TSchemaPrintLayout::UnprintableMargins() const
{
    // A margin narrower than the printer's physical offset is flagged. The right and bottom sides
    // are tested against the same X and Y offsets as the left and top. For example, 0.3 cm at 600
    // dpi is 70.9 px, which is less than an offset of 100.
    auto inside = [](double Cm, int Dpi, int Offset) { return Cm / 2.54 * Dpi < Offset; };
    unsigned flags = 0;
    if (inside(MarginLeft, Printer.LogPixelsX, Printer.PhysicalOffsetX))
        flags |= mfLeft;
    if (inside(MarginRight, Printer.LogPixelsX, Printer.PhysicalOffsetX))
        flags |= mfRight;
    if (inside(MarginTop, Printer.LogPixelsY, Printer.PhysicalOffsetY))
        flags |= mfTop;
    if (inside(MarginBottom, Printer.LogPixelsY, Printer.PhysicalOffsetY))
        flags |= mfBottom;
    return flags;
}

void TSchemaPrintLayout::WidenMargins(unsigned Flags)
{
    auto outside = [](int Offset, int Dpi) {
        const double cm = Dpi > 0 ? Offset * 2.54 / Dpi : 0;
        // Rounds up to the next millimetre, and one millimetre is added even when the value is
        // exact. For example, 100 px at 600 dpi is 0.423 cm, which becomes 0.5. Exactly 0.4 also
        // becomes 0.5.
        return (TruncInt(cm * 10) + 1) / 10.0;
    };
    if (Flags & mfLeft)
        MarginLeft = outside(Printer.PhysicalOffsetX, Printer.LogPixelsX);
    if (Flags & mfRight)
        MarginRight = outside(Printer.PhysicalOffsetX, Printer.LogPixelsX);
    if (Flags & mfTop)
        MarginTop = outside(Printer.PhysicalOffsetY, Printer.LogPixelsY);
    if (Flags & mfBottom)
        MarginBottom = outside(Printer.PhysicalOffsetY, Printer.LogPixelsY);
}

// ---- preview geometry ---------------------------------------------------------------------------

double TSchemaPrintLayout::GridWidth() const
{
    // The sheets glued into one drawing: every usable width plus a single pair of outer margins.
    return PageCols * double(UsableWidth()) + MarginLeft + MarginRight;
}

double TSchemaPrintLayout::GridHeight() const
{
    return PageRows * double(UsableHeight()) + MarginTop + MarginBottom + PageNumberReserve();
}

double TSchemaPrintLayout::PreviewFactor(int BoxWidth, int BoxHeight) const
{
    const double w = GridWidth() * ScreenPxPerCmX;
    const double h = GridHeight() * ScreenPxPerCmY;
    if (!(w > 0) || !(h > 0) || SheetCount() == 0)
        return ScreenPxPerCmX;
    // Fits the whole grid into the box with 5 px spare each side. The result is preview pixels per
    // cm, and it falls back to the screen density for an empty grid.
    const double f = std::min((BoxWidth - 10) / w, (BoxHeight - 10) / h);
    return f * ScreenPxPerCmX;
}

TSheetRect TSchemaPrintLayout::SheetFillRect(int Col, int Row) const
{
    const double p = UsableWidth(), q = UsableHeight();
    TSheetRect r;
    // The paper is placed in grid coordinates. The first column starts at 0, and later columns are
    // shifted by half the side margins.
    r.Left = Col * p + (Col >= 1 ? (MarginLeft + MarginRight) / 2 : 0);
    r.Top = Row * q + (Row >= 1 ? (MarginTop + MarginBottom + PageNumberReserve()) / 2 : 0);
    r.Right = r.Left + PaperWidth;
    r.Bottom = r.Top + PaperHeight;
    return r;
}

TSheetRect TSchemaPrintLayout::SheetHitRect(int Col, int Row) const
{
    const double p = UsableWidth(), q = UsableHeight();
    TSheetRect r;
    // Each paper is centred on its usable part. For example, with a pitch of 19 cm and margins of
    // 1 cm, column 1 spans 18..39. Neighbouring rects overlap by the margins.
    r.Left = Col * p - (MarginLeft + MarginRight) / 2;
    r.Top = Row * q - (MarginTop + MarginBottom + PageNumberReserve()) / 2;
    r.Right = r.Left + PaperWidth;
    r.Bottom = r.Top + PaperHeight;
    return r;
}

bool TSchemaPrintLayout::SheetAt(double X, double Y, int& Col, int& Row) const
{
    // Columns are scanned before rows, so in an overlap the earlier sheet wins. When nothing is
    // hit, Col and Row stay unchanged.
    for (int i = 0; i < PageCols; ++i)
        for (int j = 0; j < PageRows; ++j)
            if (SheetHitRect(i, j).Contains(X, Y)) {
                Col = i;
                Row = j;
                return true;
            }
    return false;
}
