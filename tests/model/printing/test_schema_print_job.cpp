#include "model/printing/SchemaPrintJob.h"

#include "model/canvas/RecordingCanvas.h"
#include "model/mine/TextBlock2D.h"
#include "model/printing/Legend.h"
#include "model/printing/SchemaPrintLayout.h"
#include "model/schema/SchemaPaint.h"
#include "model/schema/SchemaPrintSource.h"
#include "model/schema/SchemaView.h"

#include "tests/model/schema/SchemaTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace {

// Records the pages; can throw from the drawing of a chosen sheet or abort
// before one.
class TRecordingPrinter : public ISheetPrinter {
public:
    TRecordingCanvas Recording;
    std::vector<size_t> PageStarts;
    QString Title;
    int Begins = 0, NewPages = 0, Ends = 0;
    bool AbortFlag = false;

    void SetTitle(const QString& T) override { Title = T; }
    bool BeginDoc() override
    {
        ++Begins;
        PageStarts = {0};
        return true;
    }
    void NewPage() override
    {
        ++NewPages;
        PageStarts.push_back(Recording.Calls().size());
    }
    void EndDoc() override { ++Ends; }
    bool Aborted() const override { return AbortFlag; }
    TCanvas& Canvas() override { return Recording; }

    int Pages() const { return int(PageStarts.size()); }
    // The texts written on a page, in order.
    std::vector<TRecordedCall> Texts(int Page)
    {
        const auto& calls = Recording.Calls();
        const size_t end = Page + 1 < Pages() ? PageStarts[Page + 1] : calls.size();
        std::vector<TRecordedCall> t;
        for (size_t i = PageStarts[Page]; i < end; ++i)
            if (!calls[i].Text.isEmpty())
                t.push_back(calls[i]);
        return t;
    }
    bool HasText(int Page, const QString& Text)
    {
        for (const TRecordedCall& c : Texts(Page))
            if (c.Text == Text)
                return true;
        return false;
    }
    QStringList PageNumbers()
    {
        QStringList n;
        for (int p = 0; p < Pages(); ++p)
            for (const TRecordedCall& c : Texts(p))
                if (c.Text.startsWith(QStringLiteral("Страница ")))
                    n << c.Text.mid(9);
        return n;
    }
};

// A backend whose lines throw once armed.
class TThrowingBackend : public TRecordingBackend {
public:
    bool Armed = false;
    void LineTo(const TCanvas& C, TPoint From, TPoint To) override
    {
        if (Armed)
            throw std::runtime_error("the printer failed");
        TRecordingBackend::LineTo(C, From, To);
    }
    void Polyline(const TCanvas& C, std::span<const TPoint> Points) override
    {
        if (Armed)
            throw std::runtime_error("the printer failed");
        TRecordingBackend::Polyline(C, Points);
    }
};

class TThrowingCanvas : public TCanvas {
public:
    TThrowingCanvas() : TCanvas(std::make_unique<TThrowingBackend>(), 254) { }
    TThrowingBackend& Thrower() { return static_cast<TThrowingBackend&>(Backend()); }
};

class TThrowingPrinter : public TRecordingPrinter {
public:
    TThrowingCanvas Throwing;
    TCanvas& Canvas() override { return Throwing; }
};

struct TJobFixture {
    TDocumentState Doc;
    TSchemaView View;
    TSettingsParams Params{View.Settings};
    TSchemaPaint Paint;
    TPasport Passport;
    TSchemaPrintLayout Layout;

    TJobFixture()
    {
        InitLegendSymbols();
        int n = 1;
        for (int i = 0; i < 6; ++i)
            AddUzelAt(Doc, n++, i * 200, (i % 2) * 300);
        for (int i = 1; i < 6; ++i)
            AddBranch(Doc, i, i, i + 1);
        View.SetDocument(&Doc);
        View.ClientWidth = 800;
        View.ClientHeight = 600;
        View.SetZoom(1.25);
        View.ScrollTo(30, 20);
        Paint.View = &View;

        Layout.ScreenPxPerCmX = Layout.ScreenPxPerCmY = 40;
        Layout.ScreenDpiX = 96;
        Layout.Passport = &Passport;
        TPrinterMetrics m;
        m.LogPixelsX = m.LogPixelsY = 254;
        m.PhysicalWidth = 2100;
        m.PhysicalHeight = 2970;
        EXPECT_TRUE(Layout.ReadPrinterMetrics(m));
        Layout.Whole = TSchemaExtents::Sized(1000, 300, 0, 0, 0, 0);
        Layout.SetPrintScale(1);
        Layout.SetAreaMode(amWhole);
    }

    // A content of 30 × 60 cm: 2 × 3 sheets, more with the blocks.
    void Grid(int Cols = 2, int Rows = 3)
    {
        Layout.SchemaWidth = 30;
        Layout.SchemaHeight = 60;
        Layout.ExtraWidth = Layout.ExtraHeight = 0;
        Layout.LayoutLegendAndStamp();
        Layout.RecomputeLayout(true);
        ASSERT_EQ(Layout.PageCols, Cols);
        ASSERT_EQ(Layout.PageRows, Rows);
    }

    void Print(ISheetPrinter& Printer, const TSchemaPrintHooks& Hooks = {})
    {
        PrintSchema(Printer, PrintSourceOf(Paint, {}), Layout, LegendInputFor(Doc.Mine(), Layout), Hooks);
    }

    // What the window shows through: its viewport, the settings' limits,
    // the text blocks' placing and measures, the paint's monochrome flag.
    struct TSaved {
        TSchemaViewport Port;
        double MaxLim, MinLim, MaxLabel, MinLabel;
        double BlocksZoom;
        TFloatPoint BlocksOrigin, BlockCentre;
        int BlockWidth;
        bool Mono;
        friend bool operator==(const TSaved&, const TSaved&) = default;
    };
    TSaved State()
    {
        const TParams2D& p = Params.Params;
        const TTextBlock2DList& blocks = Doc.Mine().TextBlocks();
        const TTextBlock2D* block = blocks.Count() ? blocks[0] : nullptr;
        return {View.Viewport(),
                p.MaxLimScale,
                p.MinLimScale,
                p.MaxLabelScale,
                p.MinLabelScale,
                blocks.Zoom(),
                blocks.Origin(),
                block ? block->Centre() : TFloatPoint{},
                block ? block->Width() : 0,
                Paint.Context.ShemaMonochrome};
    }
    // The window's screen picture, painted anew.
    QImage Screen()
    {
        Paint.DirtyRect = FloatRect(0, 0, 800, 600);
        Paint.Repaint();
        return Paint.BackBuffer.Image().copy();
    }
};

} // namespace

TEST(SchemaPrintJob, CopiesOfSelectedSheetsWithTheirGridNumbers)
{
    TJobFixture f;
    f.Grid();
    f.Layout.SelectAll(false);
    // Sheets 1, 3 and 5 are the first column's.
    for (int row = 0; row < 3; ++row)
        f.Layout.PageSelection[0][row] = true;
    f.Layout.Copies = 2;
    TRecordingPrinter printer;
    std::vector<std::pair<int, int>> sheets;
    TSchemaPrintHooks hooks;
    hooks.Sheet = [&](int Number, int Total) { sheets.push_back({Number, Total}); };
    f.Print(printer, hooks);
    EXPECT_EQ(printer.Title, QStringLiteral("Технологическая схема"));
    EXPECT_EQ(printer.Begins, 1);
    EXPECT_EQ(printer.NewPages, 5);
    EXPECT_EQ(printer.Ends, 1);
    EXPECT_EQ(printer.PageNumbers(), QStringList({"1", "3", "5", "1", "3", "5"}));
    ASSERT_EQ(sheets.size(), 6u);
    EXPECT_EQ(sheets.back(), std::make_pair(6, 6));
}

TEST(SchemaPrintJob, PageNumberBandAndCaption)
{
    TJobFixture f;
    f.Grid();
    f.Layout.SelectAll(false);
    f.Layout.PageSelection[1][0] = true;
    TRecordingPrinter printer;
    f.Print(printer);
    // The band starts at the bottom margin: 2970 - 150; 0.5 cm is 50 pixels.
    bool number = false, caption = false;
    for (const TRecordedCall& c : printer.Texts(0)) {
        if (c.Text == QStringLiteral("Страница 2")) {
            number = true;
            EXPECT_EQ(c.Args[0], 100);
            EXPECT_EQ(c.Font.Height(), 42);
            EXPECT_EQ(c.Args[1], 2820 + 50 - 42);
        }
        if (c.Text == ProductCaption()) {
            caption = true;
            EXPECT_EQ(c.Font.Height(), 25);
            // Ends at the right margin (fixed metric: 13 pixels a character).
            EXPECT_EQ(c.Args[0] + 13 * c.Text.size(), 2000);
        }
    }
    EXPECT_TRUE(number);
    EXPECT_TRUE(caption);
    EXPECT_TRUE(ProductCaption().startsWith(QStringLiteral("\"Тарнувель 1.0\"")));

    f.Layout.PageNumbers = false;
    TRecordingPrinter bare;
    f.Print(bare);
    EXPECT_TRUE(bare.PageNumbers().isEmpty());
}

TEST(SchemaPrintJob, PageNumberTakesTheFontTheTextBlocksMeasuringLeaves)
{
    // The blocks are measured on the sheets once: on a sheet where none is
    // drawn, the page number is written in the last block's font.
    TJobFixture f;
    f.Grid();
    f.Layout.SelectAll(false);
    f.Layout.PageSelection[1][2] = true;
    TTextBlock2DList& blocks = f.Doc.Mine().TextBlocks();
    for (TFontStyles style : {FontStyle::Italic, FontStyle::Bold}) {
        auto* block = new TTextBlock2D(&blocks, TPoint{-90000, -90000}, QStringLiteral("Насосная"));
        block->Font().Name = QStringLiteral("Courier New");
        block->Font().Style = style;
        blocks.Add(block);
    }
    TRecordingPrinter printer;
    f.Print(printer);
    bool number = false;
    for (const TRecordedCall& c : printer.Texts(0))
        if (c.Text == QStringLiteral("Страница 6")) {
            number = true;
            EXPECT_EQ(c.Font.Name, QStringLiteral("Courier New"));
            EXPECT_EQ(c.Font.Style, FontStyle::Bold);
        }
    EXPECT_TRUE(number);
}

TEST(SchemaPrintJob, StateComesBackAfterTheJobAndAfterAFailure)
{
    TJobFixture f;
    f.Grid();
    const auto before = f.State();
    int begins = 0, ends = 0;
    bool printingDuring = false, keptDuring = true;
    TSchemaPrintHooks hooks;
    hooks.Begin = [&] { ++begins; };
    hooks.End = [&] { ++ends; };
    f.Layout.BlackWhite = true;

    TRecordingPrinter printer;
    // The sheets are drawn through a printing viewport of the job's own;
    // the window's is never touched, not even for the job's time.
    hooks.SheetViewport = [&](const TSchemaViewport& Port) { printingDuring = Port.Printing; };
    hooks.Sheet = [&](int, int) { keptDuring = keptDuring && f.State() == before; };
    f.Print(printer, hooks);
    EXPECT_TRUE(printingDuring);
    EXPECT_TRUE(keptDuring);
    EXPECT_TRUE(f.State() == before);
    // Black and white reached the drawing: every line is black.
    const auto lines = printer.Recording.CallsOf(QStringLiteral("LineTo"));
    ASSERT_FALSE(lines.empty());
    for (const TRecordedCall& c : lines)
        EXPECT_EQ(c.Pen.Color, clBlack);

    TThrowingPrinter thrower;
    hooks.Sheet = [&](int Number, int) { thrower.Throwing.Thrower().Armed = Number == 2; };
    EXPECT_THROW(f.Print(thrower, hooks), std::runtime_error);
    EXPECT_TRUE(f.State() == before);
    EXPECT_EQ(thrower.Ends, 0);
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(ends, 2);

    for (int mode : {amVisible, amSelected}) {
        f.Layout.SetAreaMode(mode);
        TRecordingPrinter again;
        f.Print(again);
        EXPECT_TRUE(f.State() == before) << mode;
    }
}

// A printer failing at the first line or fill of an armed sheet: inside
// the schema, or at the frame of a sheet without lines.
class TFailingBackend : public TThrowingBackend {
public:
    void FillRect(const TCanvas& C, const TRect& R) override
    {
        if (Armed)
            throw std::runtime_error("the printer failed");
        TRecordingBackend::FillRect(C, R);
    }
};

class TFailingPrinter : public TRecordingPrinter {
public:
    TCanvas Failing{std::make_unique<TFailingBackend>(), 254};
    TCanvas& Canvas() override { return Failing; }
    void Arm(bool On) { static_cast<TFailingBackend&>(Failing.Backend()).Armed = On; }
};

// Finished, failed half-way or aborted, in every area mode: the window's
// viewport, the settings, the text blocks and the screen picture are as
// before, to the pixel.
TEST(SchemaPrintJob, TheWindowsViewAndPictureStayWhateverTheJobDoes)
{
    TJobFixture f;
    auto* block = new TTextBlock2D(&f.Doc.Mine().TextBlocks(), TPoint{300, 120}, QStringLiteral("Насосная"));
    f.Doc.Mine().TextBlocks().Add(block);
    f.Paint.SetBufferSizes(800, 600, 800, 20, 20, 600);
    f.Grid();
    f.Layout.Visible = TSchemaExtents::Sized(800, 600, 0, 0, 0, 0);
    f.Layout.Selection = TSchemaExtents::Sized(100, 50, 0, 0);
    const auto before = f.State();
    const QImage screen = f.Screen();
    enum TEnd { Finished, Thrown, Aborted };
    for (int mode : {amWhole, amVisible, amSelected})
        for (TEnd end : {Finished, Thrown, Aborted}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " end " << int(end));
            f.Layout.SetAreaMode(mode);
            f.Layout.BlackWhite = end != Finished;
            TFailingPrinter printer;
            TSchemaPrintHooks hooks;
            hooks.Sheet = [&](int, int) {
                printer.Arm(end == Thrown);
                printer.AbortFlag = end == Aborted;
            };
            if (end == Thrown)
                EXPECT_THROW(f.Print(printer, hooks), std::runtime_error);
            else
                f.Print(printer, hooks);
            EXPECT_TRUE(f.State() == before);
            EXPECT_TRUE(f.Screen() == screen);
        }
}

TEST(SchemaPrintJob, AnAbortedJobStopsWithoutEndDoc)
{
    TJobFixture f;
    f.Grid();
    const auto before = f.State();
    TRecordingPrinter printer;
    TSchemaPrintHooks hooks;
    hooks.Sheet = [&](int Number, int) { printer.AbortFlag = Number == 2; };
    f.Print(printer, hooks);
    EXPECT_EQ(printer.NewPages, 1);
    EXPECT_EQ(printer.Ends, 0);
    EXPECT_TRUE(f.State() == before);
}

TEST(SchemaPrintJob, NothingWithoutAScaleOrResolution)
{
    TJobFixture f;
    f.Grid();
    f.Layout.Scale = 0;
    TRecordingPrinter printer;
    f.Print(printer);
    EXPECT_EQ(printer.Begins, 0);
}

TEST(SchemaPrintJob, PassportOnTheFirstColumnStampWhereItFalls)
{
    TJobFixture f;
    f.Layout.Legend = true;
    f.Layout.LegendHeightCm = 20;
    // Title lines reaching down into the second row of sheets.
    for (int i = 1; i <= 200; ++i)
        f.Passport.MineName.Lines << QStringLiteral("Строка %1").arg(i);
    // 30 cm of content and the 12 cm strip: three columns; the block from
    // 23.5 to 42 cm crosses from the second column into the third.
    f.Grid(3, 3);
    ASSERT_FLOAT_EQ(f.Layout.StampTop, 60);
    TRecordingPrinter printer;
    f.Print(printer);
    ASSERT_EQ(printer.Pages(), 9);
    const QString first = QStringLiteral("Строка 1");
    const QString stamp = QStringLiteral("Должность");
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const int page = row * 3 + col;
            SCOPED_TRACE(page);
            EXPECT_EQ(printer.HasText(page, first), page == 0);
            EXPECT_EQ(printer.HasText(page, QStringLiteral("Строка 200")), page == 3);
            EXPECT_EQ(printer.HasText(page, stamp), row == 2 && col == 1);
            // "Листов" lies in the third column's part.
            EXPECT_EQ(printer.HasText(page, QStringLiteral("Листов")), row == 2 && col == 2);
        }
    // 1 cm below the content's top, one usable height up on the next row:
    // the lines of the second row's sheet continue those of the first.
    std::map<int, int> top, below;
    for (auto [page, lines] : {std::pair{0, &top}, std::pair{3, &below}})
        for (const TRecordedCall& c : printer.Texts(page))
            if (c.Text.startsWith(QStringLiteral("Строка ")))
                (*lines)[c.Text.mid(7).toInt()] = c.Args[1];
    ASSERT_GE(top.size(), 2u);
    ASSERT_FALSE(below.empty());
    const int step = top[2] - top[1];
    EXPECT_EQ(top[1], 200);
    for (const auto& [line, y] : below)
        EXPECT_EQ(y + 2720, top[1] + (line - 1) * step) << line;
    // The block's white strip reaches 20 cm below its start.
    auto strip = [&](int Page, int Bottom) {
        const auto& calls = printer.Recording.Calls();
        const size_t end = Page + 1 < printer.Pages() ? printer.PageStarts[Page + 1] : calls.size();
        for (size_t i = printer.PageStarts[Page]; i < end; ++i)
            if (calls[i].Op == QLatin1String("Rectangle") &&
                calls[i].Args == std::vector<int>{0, 0, 1200, Bottom})
                return true;
        return false;
    };
    EXPECT_TRUE(strip(0, 2200));
    EXPECT_TRUE(strip(3, 2200 - 2720));
}

TEST(SchemaPrintJob, TitleBlockAcrossSheetEdgesIsDrawnInPartOnEverySheetItTouches)
{
    TJobFixture f;
    f.Layout.Legend = true;
    f.Passport.MineName.Print = f.Passport.PrintLegend = f.Passport.MineLabel.Print = false;
    f.Grid(2, 3);
    // From 11.5 to 30 cm across (the content's right edge) and, typed, from
    // 25 to 30.5 cm down: across the first column's right edge (19 cm) and
    // the first row's lower edge (27.2 cm).
    ASSERT_TRUE(f.Layout.SetStampTop(25));
    f.Layout.LayoutLegendAndStamp();
    f.Layout.RecomputeLayout(true);
    ASSERT_FLOAT_EQ(f.Layout.StampTop, 25);
    ASSERT_EQ(f.Layout.SheetCount(), 6);
    TRecordingPrinter printer;
    f.Print(printer);
    ASSERT_EQ(printer.Pages(), 6);
    // The block's white ground on each sheet, the sheet's printable area
    // beginning 1 cm in: what lies on the sheets glues to the whole block.
    struct Part {
        int Page;
        std::vector<int> Fill; // empty: the block is not on the sheet
        bool Position, Stage; // "Должность" and "Стадия" written there
    } parts[] = {{0, {1250, 2600, 2100, 2970}, true, false},
                 {1, {0, 2600, 1200, 2970}, false, false},
                 {2, {1250, 0, 2100, 430}, false, false},
                 {3, {0, 0, 1200, 430}, false, true},
                 {4, {}, false, false},
                 {5, {}, false, false}};
    const auto& calls = printer.Recording.Calls();
    for (const Part& p : parts) {
        SCOPED_TRACE(p.Page);
        const size_t end = p.Page + 1 < printer.Pages() ? printer.PageStarts[p.Page + 1] : calls.size();
        // White fills but the margins' four strips.
        const std::vector<std::vector<int>> frame{
            {0, 0, 2100, 100}, {0, 2820, 2100, 2970}, {0, 100, 100, 2820}, {2000, 100, 2100, 2820}};
        std::vector<std::vector<int>> ground;
        for (size_t i = printer.PageStarts[p.Page]; i < end; ++i)
            if (calls[i].Op == QLatin1String("FillRect") && calls[i].Brush.Color == clWhite &&
                std::find(frame.begin(), frame.end(), calls[i].Args) == frame.end())
                ground.push_back(calls[i].Args);
        if (p.Fill.empty())
            EXPECT_TRUE(ground.empty());
        else
            EXPECT_EQ(ground, std::vector<std::vector<int>>{p.Fill});
        EXPECT_EQ(printer.HasText(p.Page, QStringLiteral("Должность")), p.Position);
        EXPECT_EQ(printer.HasText(p.Page, QStringLiteral("Стадия")), p.Stage);
    }
}

TEST(SchemaPrintJob, FrameWhitensMarginsAndCutsAlongThePrintableArea)
{
    struct Case {
        bool cut;
        unsigned flags;
        int blackEdges;
    } cases[] = {{false, 0, 0}, {true, 0, 4}, {true, mfLeft, 3}, {true, mfLeft | mfBottom, 2}};
    for (const Case& c : cases) {
        TRecordingCanvas canvas;
        DrawPageFrame(canvas, {100, 100, 2000, 2820}, {0, 0, 2100, 2970}, c.cut, c.flags);
        int black = 0, white = 0;
        for (const TRecordedCall& call : canvas.CallsOf(QStringLiteral("FillRect")))
            (call.Brush.Color == clBlack ? black : white)++;
        EXPECT_EQ(black, c.blackEdges) << c.flags;
        EXPECT_EQ(white, 4 + (c.cut ? 4 - c.blackEdges : 0)) << c.flags;
    }
}

TEST(SchemaPrintJobVisible, RowsAreDrawnWhileTheirTopLiesInThePrintedHeight)
{
    // The visible part is 20 × 10 cm; the title block adds a second row.
    // At 300 % that row's top (27.2 cm) lies inside the printed 30 cm and
    // shows schema; at 250 % (25 cm) it lies below and stays blank.
    struct Case {
        double scale;
        bool secondRowDrawn;
    } cases[] = {{3, true}, {2.5, false}};
    for (const Case& c : cases) {
        TJobFixture f;
        f.Passport.MineName.Print = f.Passport.PrintLegend = f.Passport.MineLabel.Print = false;
        f.View.ScrollTo(0, 0);
        f.Layout.Visible = TSchemaExtents::Sized(800, 400, 0, 0, 0, 0);
        f.Layout.Legend = true;
        f.Layout.SetPrintScale(c.scale);
        f.Layout.SetAreaMode(amVisible);
        ASSERT_EQ(f.Layout.PageRows, 2) << c.scale;
        TRecordingPrinter printer;
        f.Print(printer);
        const int page = f.Layout.PageCols; // the second row's first sheet
        const auto& calls = printer.Recording.Calls();
        const size_t end = page + 1 < printer.Pages() ? printer.PageStarts[page + 1] : calls.size();
        int ellipses = 0;
        for (size_t i = printer.PageStarts[page]; i < end; ++i)
            ellipses += calls[i].Op == QLatin1String("Ellipse");
        EXPECT_EQ(ellipses > 0, c.secondRowDrawn) << c.scale;
    }
}
