#include "model/printing/SchemaPrintLayout.h"

#include "model/printing/Pasport.h"
#include "model/settings/Colors2D.h"

#include "tests/support/FakeMessageService.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TPrinterMetrics Paper(double WidthCm, double HeightCm);

// A4 portrait at 254 dpi: 100 printer pixels a cm, paper exactly 21 × 29.7;
// the screen has 40 pixels a cm.
TPrinterMetrics A4Paper(bool Landscape = false)
{
    TPrinterMetrics m;
    m.LogPixelsX = m.LogPixelsY = 254;
    m.PhysicalWidth = Landscape ? 2970 : 2100;
    m.PhysicalHeight = Landscape ? 2100 : 2970;
    m.Landscape = Landscape;
    return m;
}

struct TLayoutFixture {
    TPasport Passport;
    TSchemaPrintLayout Layout;
    TParams2D& Params = Layout.Params;

    explicit TLayoutFixture(const TPrinterMetrics& Paper = A4Paper())
    {
        Layout.ScreenPxPerCmX = Layout.ScreenPxPerCmY = 40;
        Layout.ScreenDpiX = 96;
        Layout.Passport = &Passport;
        EXPECT_TRUE(Layout.ReadPrinterMetrics(Paper));
        Layout.SetPrintScale(1);
    }

    // A content of exactly W × H cm: no labels, no label margins.
    void Content(double W, double H)
    {
        Layout.SchemaWidth = W;
        Layout.SchemaHeight = H;
        Layout.TextWidth = Layout.TextHeight = 0;
        Layout.ExtraWidth = Layout.ExtraHeight = 0;
        Layout.LayoutLegendAndStamp();
        Layout.RecomputeLayout(true);
    }
};

} // namespace

TEST(SchemaPrintLayout, PrinterMetrics)
{
    TLayoutFixture f;
    EXPECT_EQ(f.Layout.PrinterPxPerCmX, 100);
    EXPECT_FLOAT_EQ(f.Layout.PaperWidth, 21);
    EXPECT_FLOAT_EQ(f.Layout.PaperHeight, 29.7f);
    EXPECT_DOUBLE_EQ(f.Layout.ScreenToPrinter, 96.0 / 254);

    struct Case {
        int dpiX, dpiY, width, height;
    } bad[] = {{0, 254, 2100, 2970}, {254, 0, 2100, 2970}, {254, 254, 0, 2970},
               {254, 254, 2100, 0},  {1, 1, 2100, 2970},   {-300, 300, 2100, 2970}};
    for (const Case& c : bad) {
        TPrinterMetrics m = A4Paper();
        m.LogPixelsX = c.dpiX;
        m.LogPixelsY = c.dpiY;
        m.PhysicalWidth = c.width;
        m.PhysicalHeight = c.height;
        EXPECT_FALSE(f.Layout.ReadPrinterMetrics(m)) << c.dpiX << " " << c.width;
        EXPECT_EQ(f.Layout.PrinterPxPerCmX, 100) << "nothing changes";
    }
}

TEST(SchemaPrintLayout, PageGridWithExactFit)
{
    // Usable 19 × 27.2 with 1 cm margins and page numbers.
    struct Case {
        double w, h;
        int cols, rows;
    } cases[] = {{20, 10, 2, 1},         {38, 10, 2, 1},   {38.02, 10, 3, 1}, {19, 27.2, 1, 1},
                 {19.005, 27.205, 1, 1}, {57, 54.4, 3, 2}, {0, 0, 1, 1},      {0.001, 0.001, 1, 1}};
    for (const Case& c : cases) {
        TLayoutFixture f;
        f.Content(c.w, c.h);
        EXPECT_EQ(f.Layout.PageCols, c.cols) << c.w;
        EXPECT_EQ(f.Layout.PageRows, c.rows) << c.h;
        EXPECT_EQ(f.Layout.SelectedCount(), c.cols * c.rows);
    }
}

TEST(SchemaPrintLayout, PageGridKeepsFlagsAndNeedsAScale)
{
    TLayoutFixture f;
    f.Content(20, 10);
    f.Layout.ToggleSheet(1, 0);
    f.Layout.SchemaHeight = 30; // a second row
    f.Layout.RecomputeLayout(false);
    ASSERT_EQ(f.Layout.PageRows, 2);
    EXPECT_TRUE(f.Layout.PageSelection[0][0]);
    EXPECT_FALSE(f.Layout.PageSelection[1][0]);
    EXPECT_FALSE(f.Layout.PageSelection[0][1]) << "new sheets start unselected";

    TLayoutFixture zero;
    zero.Layout.SetPrintScale(0);
    zero.Content(20, 10);
    EXPECT_EQ(zero.Layout.PageCols, 0);
    EXPECT_EQ(zero.Layout.SheetCount(), 0);

    // A pitch of nothing, or a content no memory holds: still a grid.
    TLayoutFixture odd;
    odd.Layout.MarginLeft = 10.5;
    odd.Layout.MarginRight = 10.5;
    odd.Content(1e12, 10);
    EXPECT_EQ(odd.Layout.PageCols, 1);
    odd.Layout.MarginLeft = odd.Layout.MarginRight = 1;
    odd.Content(1e12, std::nan(""));
    EXPECT_LE(odd.Layout.PageCols, 20001);
    EXPECT_EQ(odd.Layout.PageRows, 1);
}

TEST(SchemaPrintLayout, FormatSheetsLieAsTheirKind)
{
    struct Case {
        int format;
        bool landscape;
        double w, h;
    } cases[] = {{5, false, 21, 14.85}, {3, false, 42, 29.7}, {4, false, 21, 29.7},
                 {4, true, 29.7, 21},   {3, true, 42, 29.7},  {0, false, 84, 118.8}};
    for (const Case& c : cases) {
        TLayoutFixture f(A4Paper(c.landscape));
        double w = 0, h = 0;
        f.Layout.FormatSheet(c.format, w, h);
        EXPECT_DOUBLE_EQ(w, c.w) << c.format << c.landscape;
        EXPECT_DOUBLE_EQ(h, c.h) << c.format << c.landscape;
    }
    EXPECT_EQ(PaperFormats()[DefaultPaperFormat()].Name, QStringLiteral("A4 (21см x 29.7см)"));
}

TEST(SchemaPrintLayout, PaperOfTheListedFormatLiesAsItsSheet)
{
    // Paper (cm, as the printer has it) and the format fitted to: on paper of
    // the format the fitted sheet is the one sheet, laid as the fit lays it;
    // on smaller paper the fit tiles it, the paper as it is.
    struct Case {
        const char* Name;
        double PaperW, PaperH;
        int Format; // 1 A1, 3 A3, 4 A4
        bool Turned;
        double SheetW, SheetH;
        int Sheets; // 0: more than one
    } cases[] = {
        {"A3 upright, A3 across", 29.7, 42, 3, true, 42, 29.7, 1},
        {"A1 upright, A1 across", 59.4, 84, 1, true, 84, 59.4, 1},
        {"A3 across already", 42, 29.7, 3, false, 42, 29.7, 1},
        {"A4 upright follows the paper", 21, 29.7, 4, false, 21, 29.7, 1},
        {"A3 on A4 paper tiles", 21, 29.7, 3, false, 21, 29.7, 0},
        {"A4 on A3 paper", 29.7, 42, 4, false, 29.7, 42, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TPrinterMetrics m = Paper(c.PaperW, c.PaperH);
        m.PhysicalOffsetX = 30;
        m.PhysicalOffsetY = 50;
        TLayoutFixture f(m);
        f.Layout.Whole = TSchemaExtents::Sized(4000, 2500, 80, 50, 0, 0);
        f.Layout.SetAreaMode(amWhole);
        f.Layout.FitToFormat(c.Format, nullptr);
        EXPECT_EQ(f.Layout.PaperTurned(), c.Turned);
        EXPECT_NEAR(f.Layout.PaperWidth, c.SheetW, 1e-4);
        EXPECT_NEAR(f.Layout.PaperHeight, c.SheetH, 1e-4);
        EXPECT_EQ(f.Layout.Printer.Landscape, c.SheetW > c.SheetH);
        EXPECT_EQ(f.Layout.Printer.PhysicalOffsetX, c.Turned ? 50 : 30);
        if (c.Sheets)
            EXPECT_EQ(f.Layout.SheetCount(), c.Sheets);
        else
            EXPECT_GT(f.Layout.SheetCount(), 1);
        EXPECT_EQ(f.Layout.SelectedCount(), f.Layout.SheetCount());
        // The printer's own orientation again.
        f.Layout.LayPaper(false);
        EXPECT_NEAR(f.Layout.PaperWidth, c.PaperW, 1e-4);
        EXPECT_EQ(f.Layout.Printer.PhysicalOffsetX, 30);
    }
    TLayoutFixture a5(Paper(14.8, 21));
    EXPECT_TRUE(a5.Layout.PaperIsFormat(5)) << "14.8 cm paper, 14.85 in the list";
    EXPECT_FALSE(a5.Layout.PaperIsFormat(4));
}

TEST(SchemaPrintLayout, LegendTakesTheHeightAndPushesTheStampDown)
{
    TLayoutFixture f;
    f.Layout.Legend = true;
    f.Layout.LegendHeightCm = 15;
    f.Content(25, 6);
    EXPECT_FLOAT_EQ(f.Layout.LegendWidth, 12);
    EXPECT_FLOAT_EQ(f.Layout.LegendHeight, 15);
    EXPECT_FLOAT_EQ(f.Layout.LegendExtraHeight, 9);
    EXPECT_FLOAT_EQ(f.Layout.StampTop, 15);
    EXPECT_FLOAT_EQ(f.Layout.StampExtraHeight, 5.5f);
    EXPECT_FLOAT_EQ(f.Layout.StampExtraWidth, 0) << "the content is wider than the block";

    // A narrow content makes room for the block; no passport block, no strip.
    f.Passport.MineName.Print = f.Passport.PrintLegend = f.Passport.MineLabel.Print = false;
    f.Content(10, 6);
    EXPECT_FLOAT_EQ(f.Layout.LegendWidth, 0);
    EXPECT_FLOAT_EQ(f.Layout.StampExtraWidth, 8.5f);
    EXPECT_FLOAT_EQ(f.Layout.StampTop, 6);

    f.Layout.Legend = false;
    f.Content(10, 6);
    EXPECT_FLOAT_EQ(f.Layout.StampExtraHeight, 0);
    EXPECT_FLOAT_EQ(f.Layout.StampExtraWidth, 0);
}

TEST(SchemaPrintLayout, StampOffsetRulesAndOnePerMode)
{
    TLayoutFixture f;
    f.Layout.Legend = true;
    f.Layout.LegendHeightCm = 4;
    f.Layout.Whole = TSchemaExtents::Sized(800, 400, 0, 0, 0, 0); // 20 × 10 cm and 2 cm label margins
    f.Layout.SetAreaMode(amWhole);
    const double h = f.Layout.ContentHeight();
    ASSERT_DOUBLE_EQ(h, 12);

    struct Case {
        double offset;
        bool accepted;
        float offsetAfter, top;
    } cases[] = {{0, true, 0, 12},           {1, true, 1, 11},  {-3, true, -3, 15}, {-100, true, -100, 112},
                 {-100.5, false, -100, 112}, {50, true, 12, 0}, {12, true, 12, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(f.Layout.SetStampOffset(c.offset), c.accepted) << c.offset;
        EXPECT_FLOAT_EQ(f.Layout.StampOffset, c.offsetAfter) << c.offset;
        EXPECT_FLOAT_EQ(f.Layout.StampTop, c.top) << c.offset;
    }
    ASSERT_TRUE(f.Layout.SetStampTop(3));
    EXPECT_FLOAT_EQ(f.Layout.StampTop, 3);

    f.Layout.SetStampOffset(2);
    f.Layout.SetAreaMode(amSelected);
    EXPECT_FLOAT_EQ(f.Layout.StampOffset, 0);
    f.Layout.SetStampOffset(-1);
    f.Layout.SetAreaMode(amWhole);
    EXPECT_FLOAT_EQ(f.Layout.StampOffset, 2);
    f.Layout.SetAreaMode(amSelected);
    EXPECT_FLOAT_EQ(f.Layout.StampOffset, -1);
}

TEST(SchemaPrintLayout, AreaModesTakeTheirExtents)
{
    TLayoutFixture f;
    f.Layout.Whole = TSchemaExtents::Sized(800, 400, 80, 40, 0, 0);
    f.Layout.Selection = TSchemaExtents::Sized(400, 200, 40, 20, 100, 50);
    f.Layout.Visible = TSchemaExtents::Sized(1200, 800, 0, 0, 0, 0);
    struct Case {
        int mode;
        double w, h, tw, th, extra;
    } cases[] = {{amWhole, 20, 10, 2, 1, 2},
                 {amSelected, 10, 5, 1, 0.5, 2},
                 {amVisible, 30, 20, 1, 0.5, 0}, // the text extents stay the previous area's
                 {amWhole, 20, 10, 2, 1, 2}};
    for (const Case& c : cases) {
        f.Layout.SetAreaMode(c.mode);
        EXPECT_DOUBLE_EQ(f.Layout.SchemaWidth, c.w) << c.mode;
        EXPECT_DOUBLE_EQ(f.Layout.SchemaHeight, c.h) << c.mode;
        EXPECT_DOUBLE_EQ(f.Layout.TextWidth, c.tw) << c.mode;
        EXPECT_DOUBLE_EQ(f.Layout.TextHeight, c.th) << c.mode;
        EXPECT_DOUBLE_EQ(f.Layout.ExtraWidth, c.extra) << c.mode;
        EXPECT_EQ(f.Layout.SelectedCount(), f.Layout.SheetCount());
    }
    EXPECT_FALSE(f.Layout.SelectionEmpty());
    f.Layout.Selection = TSchemaExtents::Sized(0, 1e-6, 0, -1e-6, 5, 5);
    EXPECT_TRUE(f.Layout.SelectionEmpty());
}

TEST(SchemaPrintLayout, ScaleClampsSymbolsAndLabelsAndMovesLabelMargins)
{
    TLayoutFixture f;
    f.Params.MinLimScale = 0.5;
    f.Params.MaxLimScale = 2;
    f.Params.MinLabelScale = 0.8;
    f.Params.MaxLabelScale = 1.5;
    struct Case {
        double scale, symbol, text;
    } cases[] = {{1, 1, 1}, {3, 2, 1.5}, {0.6, 0.6, 0.8}, {0.1, 0.5, 0.8}};
    int calls = 0;
    f.Layout.OnScaleChanged = [&] { ++calls; };
    for (const Case& c : cases) {
        f.Layout.SetPrintScale(c.scale);
        EXPECT_DOUBLE_EQ(f.Layout.SymbolScale, c.symbol) << c.scale;
        EXPECT_DOUBLE_EQ(f.Layout.TextScale, c.text) << c.scale;
    }
    EXPECT_EQ(calls, 4);

    f.Layout.SetPrintScale(2);
    f.Layout.UpdateLabelMargins();
    // 2 / (96 / 254) × 3 printer pixels and 40 screen pixels a side.
    const double side = 2 / (96.0 / 254) * 3 / 100 + 1;
    EXPECT_DOUBLE_EQ(f.Layout.LabelMarginX, side);
    EXPECT_DOUBLE_EQ(f.Layout.ExtraWidth, 2 * side);
    f.Layout.SetAreaMode(amVisible);
    f.Layout.UpdateLabelMargins();
    EXPECT_DOUBLE_EQ(f.Layout.ExtraWidth, 0) << "only the whole schema";
}

TEST(SchemaPrintLayout, FitFillsTheFormat)
{
    struct Case {
        int format;
        double w, h; // screen pixels
    } cases[] = {{4, 1600, 400}, {4, 400, 1600}, {3, 4000, 4000}, {5, 100, 100}};
    for (const Case& c : cases) {
        TLayoutFixture f;
        f.Layout.Whole = TSchemaExtents::Sized(c.w, c.h, 0, 0, 0, 0);
        f.Layout.SetAreaMode(amWhole);
        f.Layout.FitToFormat(c.format, nullptr);
        double sw = 0, sh = 0;
        f.Layout.FormatSheet(c.format, sw, sh);
        const double aw = sw - 2, ah = sh - 2.5;
        SCOPED_TRACE(c.format);
        // One side is filled to the settling tolerance, the other fits.
        const double dw = aw - f.Layout.ContentWidth(), dh = ah - f.Layout.ContentHeight();
        EXPECT_GT(dw, -0.1);
        EXPECT_GT(dh, -0.1);
        EXPECT_LT(std::min(dw, dh), 0.1);
    }
}

TEST(SchemaPrintLayout, FitSaysOnceInEveryPassThatTheLegendDoesNotFit)
{
    // The passes end at a scale above the labels' maximum (first), below
    // their minimum (second), or at the third.
    struct Case {
        double scale;
        int messages;
    } cases[] = {{1, 3}, {2, 1}, {0.5, 2}};
    for (const Case& c : cases) {
        TLayoutFixture f;
        f.Layout.Whole = TSchemaExtents::Sized(800, 400, 0, 0, 0, 0);
        f.Layout.SetAreaMode(amWhole);
        f.Layout.Legend = true;
        f.Layout.LegendHeightCm = 40;
        f.Layout.SetPrintScale(c.scale);
        TFakeMessageService messages;
        f.Layout.FitToFormat(4, &messages);
        ASSERT_EQ(messages.Asked.size(), c.messages) << c.scale;
        for (const TAskedMessage& m : messages.Asked)
            EXPECT_EQ(m.Text, QString::fromUtf8(LegendDoesNotFitText));
        EXPECT_DOUBLE_EQ(f.Layout.Scale, c.scale);
    }
}

TEST(SchemaPrintLayout, MarginLimitsAndUnprintableZone)
{
    TLayoutFixture f;
    struct Case {
        int side;
        double value;
        bool allowed;
    } cases[] = {{msBottom, 28.5, false}, {msBottom, 27.7, true}, {msTop, 27.8, false},
                 {msLeft, 19, true},      {msLeft, 19.01, false}, {msRight, 19, true}};
    for (const Case& c : cases)
        EXPECT_EQ(f.Layout.MarginAllowed(c.side, c.value), c.allowed) << c.side << " " << c.value;

    TPrinterMetrics m = A4Paper();
    m.PhysicalOffsetX = 50; // 0.5 cm
    m.PhysicalOffsetY = 35;
    ASSERT_TRUE(f.Layout.ReadPrinterMetrics(m));
    EXPECT_EQ(f.Layout.UnprintableMargins(), 0u);
    f.Layout.MarginLeft = 0.4;
    f.Layout.MarginBottom = 0.2;
    f.Layout.MarginTop = 0.5;
    EXPECT_EQ(f.Layout.UnprintableMargins(), unsigned(mfLeft | mfBottom));
    f.Layout.WidenMargins(f.Layout.UnprintableMargins());
    EXPECT_DOUBLE_EQ(f.Layout.MarginLeft, 0.6);
    EXPECT_DOUBLE_EQ(f.Layout.MarginBottom, 0.4);
    EXPECT_EQ(f.Layout.UnprintableMargins(), 0u);
}

TEST(SchemaPrintLayout, SheetsAreHitColumnByColumnFromTheTop)
{
    TLayoutFixture f;
    f.Content(30, 40); // 2 × 2, pitch 19 × 27.2, half margins 1 and 1.25
    ASSERT_EQ(f.Layout.SheetCount(), 4);
    struct Case {
        double x, y;
        bool hit;
        int col, row;
    } cases[] = {{0, 0, true, 0, 0},      {19, 27.5, true, 0, 0}, {19.5, 10, true, 0, 0},
                 {30, 28, true, 1, 0},    {30, 29, true, 1, 1},   {5, 40, true, 0, 1},
                 {-1, -1.25, true, 0, 0}, {-2, 0, false, 0, 0},   {38.5, 10, true, 1, 0},
                 {39.5, 10, false, 0, 0}};
    for (const Case& c : cases) {
        int col = -1, row = -1;
        ASSERT_EQ(f.Layout.SheetAt(c.x, c.y, col, row), c.hit) << c.x << "," << c.y;
        if (c.hit) {
            EXPECT_EQ(col, c.col) << c.x << "," << c.y;
            EXPECT_EQ(row, c.row) << c.x << "," << c.y;
        }
    }
    const TSheetRect fill = f.Layout.SheetFillRect(1, 1);
    EXPECT_DOUBLE_EQ(fill.Left, 20);
    EXPECT_NEAR(fill.Top, 28.45, 1e-5);
    EXPECT_NEAR(fill.Right - fill.Left, 21, 1e-5);
    EXPECT_NEAR(f.Layout.GridWidth(), 40, 1e-5);
    EXPECT_NEAR(f.Layout.GridHeight(), 2 * 27.2 + 2.5, 1e-5);
}

TEST(SchemaPrintLayout, SelectionAndAmount)
{
    TLayoutFixture f;
    f.Content(30, 60); // 2 × 3
    f.Layout.Copies = 2;
    EXPECT_EQ(f.Layout.AmountText(), QStringLiteral("12/12"));
    f.Layout.ToggleSheet(1, 2);
    f.Layout.ToggleSheet(1, 2);
    EXPECT_EQ(f.Layout.AmountText(), QStringLiteral("12/12"));
    f.Layout.ToggleSheet(0, 0);
    f.Layout.ToggleSheet(5, 5); // outside: nothing
    EXPECT_EQ(f.Layout.AmountText(), QStringLiteral("10/12"));
    f.Layout.SelectAll(false);
    EXPECT_EQ(f.Layout.AmountText(), QStringLiteral("0/12"));
}

TEST(SchemaPrintLayout, SheetsWithNothingOnThemStartUnselected)
{
    // A4 portrait: 19 × 27.2 cm a sheet. Each case gives the grid and which
    // sheets something is drawn on, column by column.
    struct Case {
        const char* Name;
        double W, H, Extra; // the content and its label margins, cm
        bool Legend;
        double LegendHeight;
        std::vector<std::vector<bool>> Drawn;
    } cases[] = {
        {"the schema alone on two sheets", 20, 10, 0, false, 0, {{true}, {true}}},
        // The label margins' blank reaches onto the second column only.
        {"a sliver of blank label margin", 19.5, 10, 2, false, 0, {{true}, {false}}},
        {"a sliver of the schema itself", 19.5, 10, 0, false, 0, {{true}, {true}}},
        // The passport block's height counts from the schema without its
        // margins: the grid gets a second row that nothing reaches.
        {"the blocks leave a row empty", 8, 10, 2, true, 21.5, {{true, false}, {true, false}}},
        {"the title block reaches the second row", 8, 10, 2, true, 22.5, {{true, true}, {true, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TLayoutFixture f;
        f.Layout.Legend = c.Legend;
        f.Layout.LegendHeightCm = c.LegendHeight;
        f.Layout.SchemaWidth = c.W - c.Extra;
        f.Layout.SchemaHeight = c.H - c.Extra;
        f.Layout.ExtraWidth = f.Layout.ExtraHeight = c.Extra;
        f.Layout.LayoutLegendAndStamp();
        f.Layout.RecomputeLayout(true);
        ASSERT_EQ(f.Layout.PageCols, int(c.Drawn.size()));
        ASSERT_EQ(f.Layout.PageRows, int(c.Drawn[0].size()));
        EXPECT_EQ(f.Layout.PageSelection, c.Drawn);
        for (int i = 0; i < f.Layout.PageCols; ++i)
            for (int j = 0; j < f.Layout.PageRows; ++j)
                EXPECT_EQ(f.Layout.SheetDrawn(i, j), c.Drawn[i][j]) << i << " " << j;

        // The user may still pick an empty sheet; a new layout leaves it out
        // again and keeps the others' flags.
        f.Layout.SelectAll(true);
        EXPECT_EQ(f.Layout.SelectedCount(), f.Layout.SheetCount());
        f.Layout.ToggleSheet(0, 0);
        f.Layout.RecomputeLayout(false);
        std::vector<std::vector<bool>> kept = c.Drawn;
        kept[0][0] = false;
        EXPECT_EQ(f.Layout.PageSelection, kept);
    }
}

TEST(SchemaPrintLayout, TitleBlockStandsWhereItsOffsetPutsIt)
{
    TLayoutFixture f;
    f.Layout.Legend = true;
    f.Passport.MineName.Print = f.Passport.PrintLegend = f.Passport.MineLabel.Print = false;
    // A4 portrait, 1 cm margins and page numbers: 27.2 cm a sheet down. The
    // block below the schema may cross a sheet's edge; the grid only grows
    // by the block's own height.
    ASSERT_FLOAT_EQ(f.Layout.UsableHeight(), 27.2f);
    struct Case {
        double Height;
        int Rows;
    } cases[] = {{10, 1}, {21.7, 1}, {24, 2}, {50, 3}};
    for (const Case& c : cases) {
        f.Content(25, c.Height);
        EXPECT_NEAR(f.Layout.StampTop, c.Height, 1e-4) << c.Height;
        EXPECT_NEAR(f.Layout.StampExtraHeight, 5.5, 1e-4) << c.Height;
        EXPECT_EQ(f.Layout.PageRows, c.Rows) << c.Height;
        EXPECT_EQ(f.Layout.PageCols, 2) << c.Height;
    }

    // Typed positions stay through every later layout, on a sheet's edge or
    // across one.
    f.Content(25, 50);
    for (double top : {25.0, 5.0, 27.2, 0.5, 60.0}) {
        ASSERT_TRUE(f.Layout.SetStampTop(top)) << top;
        f.Layout.LayoutLegendAndStamp();
        f.Layout.RecomputeLayout(false);
        EXPECT_NEAR(f.Layout.StampTop, top, 1e-4) << top;
        EXPECT_NEAR(f.Layout.StampOffset, 50 - top, 1e-4) << top;
        EXPECT_NEAR(f.Layout.StampExtraHeight, std::max(0.0, 5.5 - (50 - top)), 1e-4) << top;
    }
    // Raised to the content's top, the block stays there when the content
    // shrinks under it.
    ASSERT_TRUE(f.Layout.SetStampTop(0));
    f.Content(25, 20);
    EXPECT_FLOAT_EQ(f.Layout.StampTop, 0);
}

namespace {

// The passport block and the title block of the default passport, and a
// schema of W × H screen pixels at zoom 1 with 2 % of label overhang.
void Blocks(TLayoutFixture& F, double W, double H, double LegendHeight, bool PassportBlock, bool Stamp)
{
    F.Passport.MineName.Print = F.Passport.PrintLegend = F.Passport.MineLabel.Print = PassportBlock;
    F.Passport.Shapka.Print = Stamp;
    F.Layout.Legend = true;
    F.Layout.LegendHeightCm = LegendHeight;
    F.Layout.Whole = TSchemaExtents::Sized(W, H, W / 50, H / 50, 0, 0);
    F.Layout.SetAreaMode(amWhole);
}

TPrinterMetrics Paper(double WidthCm, double HeightCm)
{
    TPrinterMetrics m;
    m.LogPixelsX = m.LogPixelsY = 254;
    m.PhysicalWidth = int(std::lround(WidthCm * 100));
    m.PhysicalHeight = int(std::lround(HeightCm * 100));
    m.Landscape = WidthCm > HeightCm;
    return m;
}

} // namespace

TEST(SchemaPrintLayout, FitWithTheBlocksGivesOneSheetOfTheFormat)
{
    // Sheets as they lie; the strip (12 cm) and the title block (18.5 cm
    // wide, 5.5 cm high) beside and below the schema. A content as wide as
    // the strip and the block fits from 32.5 cm of paper across (1 cm
    // margins); the passport block's height with the label margins and the
    // title block from it plus 2.5 cm down.
    struct Case {
        double Width, Height;
        double W, H; // the schema, screen pixels
        double LegendHeight;
        bool PassportBlock, Stamp;
        bool Fits;
    } cases[] = {
        {84, 59.4, 4000, 2000, 20, true, true, true}, // A1 across
        {59.4, 84, 4000, 2000, 20, true, true, true}, // A1 upright, a wide schema
        {59.4, 84, 400, 4000, 20, true, true, true}, //   and a tall one
        {42, 29.7, 4000, 2000, 15, true, true, true}, // A3 across
        {42, 29.7, 400, 4000, 15, true, true, true}, //   a tall schema
        {42, 29.7, 4000, 2000, 22, true, true, false}, //   a passport block too high with the title block
        {42, 29.7, 4000, 2000, 22, true, false, true}, //   and without it
        {29.7, 42, 4000, 2000, 15, true, true, false}, // A3 upright: strip and title block 30.5 cm
        {29.7, 42, 4000, 2000, 15, true, false, true}, //   the strip alone
        {29.7, 42, 4000, 2000, 15, false, true, true}, //   the title block alone
        {21, 29.7, 4000, 4000, 15, false, true, true}, // A4 upright, the title block alone
        {29.7, 21, 4000, 2000, 15, true, false, true}, // A4 across, the strip alone
        {29.7, 21, 4000, 2000, 20, true, false, false}, //   a passport block taller than the sheet
    };
    for (const Case& c : cases) {
        TLayoutFixture f(Paper(c.Width, c.Height));
        Blocks(f, c.W, c.H, c.LegendHeight, c.PassportBlock, c.Stamp);
        SCOPED_TRACE(testing::Message()
                     << c.Width << " x " << c.Height << " schema " << c.W << " x " << c.H << " legend "
                     << c.LegendHeight << (c.PassportBlock ? " strip" : "") << (c.Stamp ? " stamp" : ""));
        TFakeMessageService messages;
        EXPECT_EQ(f.Layout.FitToSheet(c.Width, c.Height, &messages), c.Fits);
        EXPECT_EQ(f.Layout.BlocksFitSheet(c.Width, c.Height), c.Fits);
        if (!c.Fits) {
            ASSERT_FALSE(messages.Asked.isEmpty());
            EXPECT_EQ(messages.Asked[0].Text, QString::fromUtf8(LegendDoesNotFitText));
            continue;
        }
        EXPECT_TRUE(messages.Asked.isEmpty());
        EXPECT_EQ(f.Layout.SheetCount(), 1);
        // Filled: the content lacks less than a millimetre across or down.
        const double cw = f.Layout.ContentWidth() + f.Layout.LegendWidth + f.Layout.StampExtraWidth;
        const double ch = f.Layout.ContentHeight() + f.Layout.LegendExtraHeight + f.Layout.StampExtraHeight;
        EXPECT_LT(std::min(f.Layout.UsableWidth() - cw, f.Layout.UsableHeight() - ch), 0.1);
    }
}

TEST(SchemaPrintLayout, FitKeepsRoomForARaisedOrLoweredTitleBlock)
{
    // Raised into the schema the block needs less room below it; lowered,
    // more.
    for (double offset : {0.0, 3.0, 5.5, 8.0, -4.0}) {
        TLayoutFixture f(Paper(42, 29.7));
        Blocks(f, 4000, 2000, 10, true, true);
        ASSERT_TRUE(f.Layout.SetStampOffset(offset));
        ASSERT_TRUE(f.Layout.FitToSheet(42, 29.7, nullptr)) << offset;
        EXPECT_EQ(f.Layout.SheetCount(), 1) << offset;
        EXPECT_NEAR(f.Layout.StampExtraHeight, std::max(0.0, 5.5 - offset), 1e-4) << offset;
    }
}
