/*
 * Tests for the printed sheet blocks: the legend block, the stamp table and the text-line helper.
 * Each test draws onto a recording canvas and checks the recorded calls' coordinates, fonts,
 * brushes and pens. The legend tests share a fixture that fills a passport and a symbol set and
 * builds the block input from them. The last tests move the same block and stamp across the
 * sheet's edges and check that only what touches a sheet is drawn there.
 */
#include "model/printing/SheetBlocks.h"

#include "model/canvas/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// 100 printer pixels a centimetre, so every length below is exact.
constexpr double Px = 100;

// Owns the passport, the symbols and the canvas that Input() points into, so an input it returns
// is only usable while the fixture lives.
struct TBlockFixture {
    TPasport Passport;
    TLegendSymbols Symbols;
    TRecordingCanvas Canvas;

    TBlockFixture()
    {
        // LegendSymbols is filled only by InitLegendSymbols, so the copy must come after this
        // call.
        InitLegendSymbols();
        Symbols = LegendSymbols;
        // 254 pixels an inch is 100 a centimetre, the same as Px, so font heights and block
        // positions share one scale.
        Canvas.Font.PixelsPerInch = 254;
        Passport.MineName.Lines = {QStringLiteral("Шахта «Северная»")};
        Passport.MineName.Layer = {true, QStringLiteral("k5")};
        Passport.MineName.Period = QStringLiteral("2026-2027");
        Passport.MineLabel.ChiefEngineer = QStringLiteral("Петров");
    }

    TLegendBlockInput Input() const
    {
        TLegendBlockInput in;
        in.Passport = &Passport;
        in.Symbols = &Symbols;
        // Each pair is a diameter and its colour; with colour rows enabled these become the "100
        // мм" and "150 мм" rows.
        in.Diameters = {{100, 0x0000FF}, {150, 0x00FF00}};
        in.PxPerCmX = in.PxPerCmY = Px;
        // 96 pixels an inch expressed per centimetre, about 37.8.
        in.ScreenPxPerCmX = in.ScreenPxPerCmY = 96 / 2.54;
        return in;
    }

    // Keeps only TextOut calls that have text, in drawing order.
    std::vector<TRecordedCall> Texts()
    {
        std::vector<TRecordedCall> t;
        for (const TRecordedCall& c : Canvas.Calls())
            if (c.Op == QLatin1String("TextOut") && !c.Text.isEmpty())
                t.push_back(c);
        return t;
    }

    // Picks texts by their left x. In the legend tests the row names start at 300 and the diameter
    // rows at 350.
    QStringList TextsAt(int X)
    {
        QStringList t;
        for (const TRecordedCall& c : Texts())
            if (c.Args[0] == X)
                t << c.Text;
        return t;
    }
};

// True only if some LineTo call has exactly these four arguments, so a line drawn in the other
// direction does not match.
bool HasLine(TRecordingCanvas& Canvas, int X1, int Y1, int X2, int Y2)
{
    for (const TRecordedCall& c : Canvas.CallsOf(QStringLiteral("LineTo")))
        if (c.Args == std::vector<int>{X1, Y1, X2, Y2})
            return true;
    return false;
}

} // namespace

TEST(SheetBlocks, DrawTextLineMovesByStepFactorOrHeight)
{
    struct Case {
        double factor;
        int step;
        int expected;
    } cases[] = {{-1, 7, 107}, {-1, -1, 115}, {2, -1, 130}, {0.5, 3, 103}, {0.5, -1, 108}};
    for (const Case& c : cases) {
        TRecordingCanvas canvas;
        canvas.Font.SetHeight(-12); // a line 15 high
        int y = 100;
        DrawTextLine(canvas, y, QStringLiteral("abc"), c.factor, c.step, 30);
        EXPECT_EQ(y, c.expected) << c.factor << " " << c.step;
        ASSERT_EQ(canvas.CallsOf(QStringLiteral("TextOut")).size(), 1u);
        EXPECT_EQ(canvas.Calls()[0].Args, (std::vector<int>{30, 100}));
    }
}

// Each heading line is searched by its text, in the order listed. Every one must start at x 150
// and lie strictly below the one before it.
TEST(SheetBlocks, HeadingInItsSizes)
{
    TBlockFixture f;
    DrawLegendBlock(f.Canvas, true, 0, f.Input());
    struct Want {
        const char* text;
        int points;
        bool bold;
    } wants[] = {{"Шахта «Северная»", 16, false},
                 {"СХЕМА", 24, true},
                 {"ПРОТИВОПОЖАРНОГО", 24, true},
                 {"ТРУБОПРОВОДА", 24, true},
                 {"Пласт k5", 16, false},
                 {"К плану ликвидации аварии", 16, false},
                 {"2026-2027", 16, false},
                 {"Условные обозначения", 11, false},
                 {"Главный инженер:   Петров", 12, false}};
    const std::vector<TRecordedCall> texts = f.Texts();
    int lastY = -1;
    for (const Want& w : wants) {
        SCOPED_TRACE(w.text);
        auto it = std::find_if(texts.begin(), texts.end(),
                               [&](const TRecordedCall& c) { return c.Text == QString::fromUtf8(w.text); });
        ASSERT_NE(it, texts.end());
        EXPECT_EQ(it->Font.Size(), w.points);
        EXPECT_EQ(bool(it->Font.Style & FontStyle::Bold), w.bold);
        EXPECT_EQ(it->Font.Name, QStringLiteral("Arial"));
        EXPECT_EQ(it->Args[0], 150);
        EXPECT_GT(it->Args[1], lastY);
        lastY = it->Args[1];
    }
    // 1 cm below the content's top, moved up by the offset.
    EXPECT_EQ(texts[0].Args[1], 100);
    // The same block drawn with an offset of 40 moves every line up by 40, so the first text lands
    // at 60.
    f.Canvas.Clear();
    DrawLegendBlock(f.Canvas, true, 40, f.Input());
    EXPECT_EQ(f.Texts()[0].Args[1], 60);
}

// Flag indices follow the order of the "all" names, so 6 is the pump and 9 the surface node. Flag
// 10 adds one row for each diameter.
TEST(SheetBlocks, LegendRowsOnlyForPrintedEntries)
{
    struct Case {
        const char* name;
        TLegendFlags flags;
        QStringList names;
        QStringList diameters;
    };
    // The mine name and label are switched off in the loop below, so only the legend rows vary
    // from case to case.
    const TLegendFlags none{};
    TLegendFlags pumpSurface{};
    pumpSurface[6] = pumpSurface[9] = true;
    TLegendFlags pumpColours = pumpSurface;
    pumpColours[10] = true;
    TLegendFlags all;
    all.fill(true);
    const std::vector<Case> cases = {
        {"nothing", none, {}, {}},
        {"colours off, surface node on",
         pumpSurface,
         {QStringLiteral("Насос"), QStringLiteral("Поверхностный узел")},
         {}},
        {"colours on",
         pumpColours,
         {QStringLiteral("Насос"), QStringLiteral("Поверхностный узел")},
         {QStringLiteral("100 мм"), QStringLiteral("150 мм")}},
        {"all",
         all,
         {QStringLiteral("Пожарный кран"), QStringLiteral("Водяная завеса"), QStringLiteral("УАП"),
          QStringLiteral("Технологические нужды"), QStringLiteral("Задвижка"),
          QStringLiteral("Гидроредуктор"), QStringLiteral("Насос"), QStringLiteral("Бак разрыва струи"),
          QStringLiteral("Пожарная машина"), QStringLiteral("Поверхностный узел")},
         {QStringLiteral("100 мм"), QStringLiteral("150 мм")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBlockFixture f;
        f.Passport.MineName.Print = false;
        f.Passport.MineLabel.Print = false;
        SetLegendFlags(f.Symbols, c.flags);
        const int height = DrawLegendBlock(f.Canvas, true, 0, f.Input());
        EXPECT_EQ(f.TextsAt(300), c.names);
        EXPECT_EQ(f.TextsAt(350), c.diameters);
        // With pump colours on there are 2 names and 2 diameters, so 4 rows and a height of 200 +
        // 400 = 600.
        const int rows = int(c.names.size() + c.diameters.size());
        // 1 cm to the heading, 1 cm to the rows, 1 cm a row.
        EXPECT_EQ(height, 200 + 100 * rows);
        // Every row's frame and the closing line under the last.
        const int firstRow = 300;
        // Row r's top frame line lies 35 above its text: row 0 at 265, row 1 at 365.
        for (int r = 0; r < rows; ++r)
            EXPECT_TRUE(HasLine(f.Canvas, 150, firstRow + 100 * r - 35, 850, firstRow + 100 * r - 35));
        EXPECT_TRUE(HasLine(f.Canvas, 150, firstRow + 100 * rows - 35, 850, firstRow + 100 * rows - 35));
        // Colour boxes filled with the diameter's colour.
        int boxes = 0;
        for (const TRecordedCall& call : f.Canvas.CallsOf(QStringLiteral("Rectangle")))
            if (call.Args[0] == 170 && call.Args[2] == 230) {
                ++boxes;
                EXPECT_TRUE(call.Brush.Color == 0x0000FF || call.Brush.Color == 0x00FF00);
            }
        EXPECT_EQ(boxes, int(c.diameters.size()));
    }
}

// The screen canvas has 96 dpi, so its rounded text heights differ slightly from the printed ones.
// The test only asks that both agree to within 30 pixels.
TEST(SheetBlocks, MeasureOnTheScreenGivesThePrintedHeight)
{
    TBlockFixture f;
    const TLegendBlockInput in = f.Input();
    const int printed = DrawLegendBlock(f.Canvas, true, 0, in);
    TRecordingCanvas screen;
    screen.Font.PixelsPerInch = 96;
    const double cm = MeasureLegend(screen, in);
    // Text heights rounded on the screen, one pixel a line at most.
    EXPECT_NEAR(cm * Px, printed, 30);
    EXPECT_GT(cm, 10);
    // The white strip reaches the measured height below the start.
    TLegendBlockInput sized = in;
    sized.LegendHeightCm = cm;
    f.Canvas.Clear();
    DrawLegendBlock(f.Canvas, true, 0, sized);
    // The white strip is the first rectangle drawn. It starts at the origin and its bottom is 100
    // pixels below the measured height: 12.3 cm gives 1330.
    const TRecordedCall strip = f.Canvas.CallsOf(QStringLiteral("Rectangle")).front();
    EXPECT_EQ(strip.Args, (std::vector<int>{0, 0, 1200, int(std::lround(cm * Px)) + 100}));
    EXPECT_EQ(strip.Brush.Color, clWhite);
}

// T1 holds 11 cells a row, so index 11 * 1 + 4 is row 1, cell 4, which the test expects at x s +
// 175 and y 700.
TEST(SheetBlocks, StampTablesAtTheirBoundaries)
{
    TShapka shapka;
    shapka.T1[11 * 1 + 4] = QStringLiteral("Иванов");
    shapka.T2[0] = QStringLiteral("Схема\r\nтрубопровода");
    shapka.T3[0] = QStringLiteral("Шахта");
    shapka.T4[3] = QStringLiteral("2");
    // A content width of 20 cm and a 3000 by 2000 sheet. The stamp is 18.5 cm wide and 5.5 cm
    // high, so it spans 150 to 2000 across and 500 to 1050 down.
    TStampInput in{&shapka, 20, {3000, 2000}, Px, Px};
    TRecordingCanvas canvas;
    canvas.Font.PixelsPerInch = 254;
    DrawStamp(canvas, 500, 0, in);
    // Ends at the content's right edge: 20 - 18.5 cm from the left.
    const int s = 150;
    const std::vector<TRecordedCall> fills = canvas.CallsOf(QStringLiteral("FillRect"));
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].Args, (std::vector<int>{s, 500, s + 1850, 1050}));
    for (int x : {0, 170, 400, 550, 655})
        EXPECT_TRUE(HasLine(canvas, s + x, 500, s + x, 1050)) << x;
    for (int r = 0; r <= 11; ++r)
        EXPECT_TRUE(HasLine(canvas, s, 500 + 50 * r, s + 655, 500 + 50 * r)) << r;
    EXPECT_TRUE(HasLine(canvas, s + 655, 650, s + 1850, 650));
    EXPECT_TRUE(HasLine(canvas, s + 1350, 750, s + 1350, 1050));
    EXPECT_TRUE(HasLine(canvas, s + 1540, 750, s + 1540, 900));
    EXPECT_TRUE(HasLine(canvas, s + 1350, 800, s + 1850, 800));

    QStringList drawn;
    // DT_CALCRECT calls only measure text, so they are left out of what counts as drawn.
    for (const TRecordedCall& c : canvas.CallsOf(QStringLiteral("DrawText")))
        if (!(c.Flags & DT_CALCRECT) && !c.Text.isEmpty())
            drawn << c.Text;
    for (const char* text :
         {"Должность", "Фамилия", "Подпись", "Дата", "Стадия", "Лист", "Листов", "Иванов", "Шахта", "2"})
        EXPECT_TRUE(drawn.contains(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(drawn.contains(QStringLiteral("Схема\r\nтрубопровода")));
    for (const TRecordedCall& c : canvas.CallsOf(QStringLiteral("DrawText"))) {
        if (c.Text == QStringLiteral("Должность")) {
            EXPECT_TRUE(c.Font.Style & FontStyle::Bold);
            EXPECT_EQ(c.Args, (std::vector<int>{s, 600, s + 170, 650}));
        }
        if (c.Text == QStringLiteral("Иванов")) {
            EXPECT_EQ(c.Args, (std::vector<int>{s + 175, 700, s + 395, 750}));
        }
    }
    // The outer frame is the last rectangle and uses a pen of width 2.
    const TRecordedCall frame = canvas.CallsOf(QStringLiteral("Rectangle")).back();
    EXPECT_EQ(frame.Args, (std::vector<int>{s, 500, s + 1850, 1050}));
    EXPECT_EQ(frame.Pen.Width, 2);
}

// A stamp that only touches an edge counts as outside: top -550 ends at 0 and x offset -1850 ends
// at 0, and both record no calls at all. A crossing stamp fills only its part on the sheet: top
// 1800 fills down to the sheet bottom at 2000, not to 2350.
TEST(SheetBlocks, StampOutsideTheSheetIsNotDrawnAndACrossingOneInPart)
{
    TShapka shapka;
    struct Case {
        const char* name;
        int top, xOffset;
        std::vector<int> fill; // empty: nothing drawn
    } cases[] = {
        {"below the sheet", 2000, 0, {}},
        {"above the sheet", -550, 0, {}},
        {"left of the sheet", 0, -1850, {}},
        {"crossing the bottom", 1800, 0, {0, 1800, 1850, 2000}},
        {"crossing the top", -300, 0, {0, 0, 1850, 250}},
        {"crossing the right", 0, 2000, {2000, 0, 3000, 550}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRecordingCanvas canvas;
        DrawStamp(canvas, c.top, c.xOffset, TStampInput{&shapka, 10, {3000, 2000}, Px, Px});
        const std::vector<TRecordedCall> fills = canvas.CallsOf(QStringLiteral("FillRect"));
        if (c.fill.empty()) {
            EXPECT_TRUE(canvas.Calls().empty());
        } else {
            ASSERT_EQ(fills.size(), 1u);
            EXPECT_EQ(fills[0].Args, c.fill);
        }
    }
}

// First draws the block whole to learn each text's top and bottom. It then redraws it for a run of
// sheets and checks that each text appears on exactly the sheets whose band it overlaps.
TEST(SheetBlocks, BlockRunsOnAcrossSheetEdgesAndEachTextStaysOnTheSheetsItTouches)
{
    // The block in one piece, as measured.
    TBlockFixture one;
    const int height = DrawLegendBlock(one.Canvas, true, 0, one.Input());
    struct TLine {
        QString Text;
        int Top, Bottom; // from the block's origin
    };
    std::vector<TLine> lines;
    for (const TRecordedCall& c : one.Texts()) {
        // TextHeight measures with the canvas font, so each recorded call's font is set before
        // measuring that text.
        one.Canvas.Font = c.Font;
        lines.push_back({c.Text, c.Args[1], c.Args[1] + one.Canvas.TextHeight(c.Text)});
    }
    ASSERT_GT(lines.size(), 10u);
    // The legend rows' left frame lines, 1 cm each.
    std::vector<std::pair<int, int>> rows;
    // Legend rows are picked by their vertical left frame line at x 250, 100 pixels long.
    for (const TRecordedCall& c : one.Canvas.CallsOf(QStringLiteral("LineTo")))
        if (c.Args[0] == 250 && c.Args[2] == 250 && c.Args[3] - c.Args[1] == 100)
            rows.emplace_back(c.Args[1], c.Args[3]);
    ASSERT_GT(rows.size(), 5u);
    int crossingRows = 0;
    // Sheets with a printable band of 5.5 cm, 1 cm below the paper's top;
    // each sheet sees the block one band higher.
    const int band = 550, top = 100;
    std::map<QString, int> sheetsOf;
    int crossing = 0;
    // On sheet k the block sits k * 550 - 100 higher: a block y of 700 appears on sheet 1 at 250.
    // The loop runs until the bands pass the block's height plus 200.
    for (int sheet = 0; sheet * band < height + 200; ++sheet) {
        TBlockFixture f;
        TLegendBlockInput in = f.Input();
        in.SheetTop = top;
        in.SheetHeight = band;
        const int yOffset = sheet * band - top;
        SCOPED_TRACE(sheet);
        // Drawn in one piece on every sheet: nothing moves on.
        EXPECT_EQ(DrawLegendBlock(f.Canvas, true, yOffset, in), height);
        std::vector<TRecordedCall> texts = f.Texts();
        for (const TLine& l : lines) {
            const int y = l.Top - yOffset;
            // Overlap is strict on both sides, so a text ending exactly at the band's top is not
            // expected on that sheet.
            const bool meets = y < top + band && y + (l.Bottom - l.Top) > top;
            const bool drawn = std::any_of(texts.begin(), texts.end(), [&](const TRecordedCall& c) {
                return c.Text == l.Text && c.Args[1] == y;
            });
            EXPECT_EQ(drawn, meets) << l.Text.toStdString() << " at " << y;
            sheetsOf[l.Text] += drawn;
            // Counts texts drawn while sticking out of the band, so the final check proves the
            // edge case actually happened.
            crossing += drawn && (y < top || y + (l.Bottom - l.Top) > top + band);
        }
        // A legend row's frame crossing the band's edge is drawn on both
        // sheets, straight on.
        for (const auto& [from, to] : rows) {
            const int y1 = from - yOffset, y2 = to - yOffset;
            const bool meets = y1 < top + band && y2 > top;
            EXPECT_EQ(HasLine(f.Canvas, 250, y1, 250, y2), meets) << y1;
            crossingRows += meets && (y1 < top || y2 > top + band);
        }
    }
    EXPECT_GT(crossingRows, 0) << "no legend row crosses an edge: the case is not tried";
    // Every text is printed, a crossing one on both its sheets.
    for (const TLine& l : lines)
        EXPECT_GE(sheetsOf[l.Text], 1) << l.Text.toStdString();
    EXPECT_GT(crossing, 0) << "no text crosses an edge: the case is not tried";
}
