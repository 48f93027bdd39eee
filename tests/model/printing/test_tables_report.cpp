#include "model/printing/TablesReport.h"

#include "model/canvas/RecordingCanvas.h"
#include "model/document/ColumnModel.h"
#include "model/printing/Table.h"
#include "tests/support/SampleMine.h"

#include <gtest/gtest.h>

namespace {

// Page coordinates are recorded in pixels at this many per centimetre, so dividing a recorded
// argument by it gives centimetres: 20 px is 0.2 cm.
constexpr double PxPerCm = 100;

TSize FakeMeasure(const TFont&, const QString& Text)
{
    return TSize{int(Text.size()) * 20, 40};
}

// One text drawn on a page: the page index, the text, and its rectangle in centimetres (left, top,
// right, bottom), taken from the call's first four arguments.
struct TDrawn {
    int Page = 0;
    QString Text;
    double L = 0, T = 0, R = 0, B = 0;
};

class TablesReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With these margins a 21 cm portrait page leaves 21 − 2.5 − 1.5 = 17 cm of width, and a
        // 29.7 cm landscape page leaves 25.7 cm. These are the figures the tests below compare
        // against.
        Doc.SetResolution(2, int(PxPerCm));
        Doc.Margins().SetLeft(2.5);
        Doc.Margins().SetTop(1.5);
        Doc.Margins().SetRight(1.5);
        Doc.Margins().SetBottom(0.7);
        Doc.Measure = FakeMeasure;
        // The title test expects 7 nodes and 6 branches from a sample built with 6.
        FillSampleMine(State, 6);
        // The path has a folder part, but the title page is expected to show only "north.tnv".
        State.SetFileName(QStringLiteral("/data/шахты/north.tnv"));
        // The report points into State, so column changes made on State after SetUp reach the
        // drawing.
        Report.Mine = &State.Mine();
        Report.FileName = State.FileName();
        Report.UzelColumns = &State.UzelCols;
        Report.BranchColumns = &State.BranchCols;
        // A fixed time makes the title page's date and time lines predictable.
        Report.Now = QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7));
    }

    // Replays each page's recording into a fresh canvas with the same fake measure and keeps only
    // the calls that carry text, in drawing order.
    std::vector<TDrawn> Drawn()
    {
        std::vector<TDrawn> out;
        for (int p = 0; p < Doc.PageCount(); ++p) {
            TRecordingCanvas r;
            r.Recorder().Measure = FakeMeasure;
            Doc.Page(p).Recording()->Replay(r);
            for (const TRecordedCall& c : r.Calls()) {
                // A call with fewer than four arguments gets 0 for the missing sides instead of
                // reading past the end.
                const auto cm = [&](std::size_t i) { return i < c.Args.size() ? c.Args[i] / PxPerCm : 0.0; };
                if (!c.Text.isEmpty())
                    out.push_back(TDrawn{p, c.Text, cm(0), cm(1), cm(2), cm(3)});
            }
        }
        return out;
    }

    // Returns one page's texts in drawing order; it replays every page through Drawn and then
    // filters by page.
    QStringList Texts(int Page)
    {
        QStringList t;
        for (const TDrawn& d : Drawn())
            if (d.Page == Page)
                t << d.Text;
        return t;
    }

    TDocumentState State;
    TPreviewDocument Doc;
    TTablesReport Report;
};

} // namespace

// The sample built with 4 gives 5 nodes. With only node 1 selected, rrAll yields 5 rows,
// rrSelected 1 and rrNone 0.
TEST(TablesReportRows, AllSelectedOrNone)
{
    TDocumentState doc;
    FillSampleMine(doc, 4);
    doc.Mine().Uzels().Items(1)->SetSelected(true);
    const struct {
        TReportRows rows;
        std::size_t count;
    } cases[] = {{rrAll, 5}, {rrSelected, 1}, {rrNone, 0}};
    for (const auto& c : cases) {
        std::vector<TMineObject*> out;
        CollectReportRows(doc.Mine().Uzels(), c.rows, out);
        // Streaming the option prints which case failed.
        EXPECT_EQ(out.size(), c.count) << c.rows;
    }
}

// With the title page on and no rows collected, exactly one page is drawn; with nothing asked for
// at all, no page is drawn.
TEST_F(TablesReportTest, TitlePageAlone)
{
    Report.TitlePage = true;
    DrawTablesDocument(Doc, Report);
    ASSERT_EQ(Doc.PageCount(), 1);
    const QStringList t = Texts(0);
    for (const char* s : {"04.03.2026", "9:05:07", "трубопровода \"Тарнувель\"", "Шахта \"Шахта «Северная»\"",
                          "Файл \"north.tnv\"", "узлов: 7", "ветвей: 6",
                          "устройств пожарно-оросительного трубопровода: 1", "пластов: 1"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    // Without tables there is no source-data heading.
    EXPECT_FALSE(t.contains(QStringLiteral("Исходные данные.")));

    // Clear drops the first run's page; otherwise the count would include it.
    Doc.Clear();
    Report.TitlePage = false;
    DrawTablesDocument(Doc, Report);
    EXPECT_EQ(Doc.PageCount(), 0);
}

// Nothing is selected in the sample, so rrSelected leaves Report.Uzels empty and the branch table
// follows the title directly as page 1.
TEST_F(TablesReportTest, NoSelectedNodesLeaveTheNodeTableOut)
{
    Report.TitlePage = true;
    CollectReportRows(State.Mine().Uzels(), rrSelected, Report.Uzels);
    CollectReportRows(State.Mine().Branches(), rrAll, Report.Branches);
    DrawTablesDocument(Doc, Report);
    ASSERT_EQ(Doc.PageCount(), 2);
    EXPECT_TRUE(Texts(0).contains(QStringLiteral("Исходные данные.")));
    EXPECT_EQ(Texts(1).front(), QStringLiteral("Топологическая таблица ветвей"));
}

TEST_F(TablesReportTest, ColumnsFollowTheDocument)
{
    CollectReportRows(State.Mine().Uzels(), rrAll, Report.Uzels);
    CollectReportRows(State.Mine().Branches(), rrAll, Report.Branches);
    // Z first, X hidden.
    State.UzelCols.MoveRecord(State.UzelCols.IndexOfParam(upZ), 0);
    State.UzelCols[State.UzelCols.IndexOfParam(upX)].Visible = 0;
    DrawTablesDocument(Doc, Report);
    ASSERT_EQ(Doc.PageCount(), 2);
    const QStringList nodes = Texts(0);
    EXPECT_EQ(nodes.front(), QStringLiteral("Топологическая таблица узлов"));
    // Taken after the move, so index 0 is Z. nodes[0] is the table heading, and nodes[1] and
    // nodes[2] are the first two header cells, each caption joined directly to its units line.
    const TColumnInfo& z = State.UzelCols[0];
    const TColumnInfo& n = State.UzelCols[State.UzelCols.IndexOfParam(upNum)];
    const TColumnInfo& x = State.UzelCols[State.UzelCols.IndexOfParam(upX)];
    ASSERT_GE(nodes.size(), 3);
    EXPECT_EQ(nodes[1], z.Caption + z.UnitsLine);
    EXPECT_EQ(nodes[2], n.Caption + n.UnitsLine);
    EXPECT_FALSE(nodes.contains(x.Caption + x.UnitsLine));
    EXPECT_EQ(Texts(1).front(), QStringLiteral("Топологическая таблица ветвей"));
}

TEST_F(TablesReportTest, LongRemarkWrapsShortCellsCentred)
{
    // The conditional keeps the static_cast off a null first item, and the ASSERT_TRUE below then
    // stops the test.
    TBranch* w =
        State.Mine().Branches().Items(0) ? static_cast<TBranch*>(State.Mine().Branches().Items(0)) : nullptr;
    ASSERT_TRUE(w);
    w->SetRemark(QStringLiteral("Очень длинное примечание к выработке, которое не помещается"));
    // Only this branch is in the report, which gives one page with one data row.
    Report.Branches.push_back(w);
    DrawTablesDocument(Doc, Report);
    ASSERT_EQ(Doc.PageCount(), 1);
    double remarkTop = 0, remarkBottom = 0, numTop = 0, numBottom = 0;
    for (const TDrawn& d : Drawn()) {
        if (d.Text == w->Remark()) {
            remarkTop = d.T;
            remarkBottom = d.B;
        }
        if (d.Text == QStringLiteral("1")) {
            numTop = d.T;
            numBottom = d.B;
        }
    }
    // Wrapped over more than one line, the number centred beside it.
    EXPECT_GT(remarkBottom - remarkTop, 0.5);
    // The number's centre lying within 0.06 cm of the remark's centre shows it is centred
    // vertically beside the wrapped text.
    EXPECT_NEAR((numTop + numBottom) / 2, (remarkTop + remarkBottom) / 2, 0.06);
}

TEST_F(TablesReportTest, TitlePageWrapsALongMineNameBetweenWords)
{
    const struct {
        QString Name;
        bool Spaces;
    } cases[] = {{QStringLiteral("Шахтоуправление имени шахтёров Кузбасса, участок глубоких горизонтов "
                                 "северного крыла, блок номер четыре"),
                  true},
                 {QString(70, QChar(u'Ш')), false}};
    // For each name, the loop skips texts up to the line starting "Шахта \"" and stops at the file
    // line. It checks that no name line is wider than the usable width and that the rejoined lines
    // give back the whole name.
    for (const auto& c : cases) {
        State.Mine().SetName(c.Name);
        Report.TitlePage = true;
        Doc.Clear();
        DrawTablesDocument(Doc, Report);
        // 17 cm, which is 85 characters at 0.2 cm each.
        const double usable = 21 - 2.5 - 1.5;
        QString joined;
        for (const TDrawn& d : Drawn()) {
            if (d.Text.startsWith(QStringLiteral("Файл")))
                break;
            // Once the first name line is found, continuation lines are taken whatever they begin
            // with.
            if (!d.Text.startsWith(QStringLiteral("Шахта \"")) && joined.isEmpty())
                continue;
            // 20 pixels a character.
            EXPECT_LE(d.Text.size() * 20 / PxPerCm, usable + 1e-9) << d.Text.toStdString();
            // A name with spaces is expected to break at a single space that the wrap drops, so
            // its lines are rejoined with one space. The unbroken name is rejoined with nothing
            // between lines.
            joined += (joined.isEmpty() || !c.Spaces ? QString() : QStringLiteral(" ")) + d.Text;
        }
        EXPECT_EQ(joined, QStringLiteral("Шахта \"%1\"").arg(c.Name));
    }
}

// Worked case "a column held at its word": 2, 4, 6 into 6 scales to 1, 2, 3, but column 0 needs
// 1.5, so it is held there and the remaining 4.5 splits 4:6 into 1.8 and 2.7. In the next case
// that split gives column 1 only 1.64, below its 1.9, so it is held too and column 2 gets the last
// 2.2. When the words alone need 4 cm out of 2, they are scaled down to 1.5 and 0.5.
TEST(FitColumnWidths, WidenToWordsNarrowToThePage)
{
    const struct {
        const char* Name;
        std::vector<double> Widths, Least;
        double Avail;
        std::vector<double> Expected;
    } cases[] = {
        {"fits as it is", {1, 2, 3}, {0.5, 0.5, 0.5}, 10, {1, 2, 3}},
        {"a column narrower than its word widens", {1, 2}, {1.5, 0}, 10, {1.5, 2}},
        {"too wide: in proportion", {2, 4, 6}, {0, 0, 0}, 6, {1, 2, 3}},
        {"a column held at its word", {2, 4, 6}, {1.5, 0, 0}, 6, {1.5, 1.8, 2.7}},
        {"held ones hold the others lower", {2, 4, 6}, {1.9, 1.9, 0}, 6, {1.9, 1.9, 2.2}},
        {"words wider than the page together", {1, 1}, {3, 1}, 2, {1.5, 0.5}},
    };
    for (const auto& c : cases) {
        const std::vector<double> got = FitColumnWidths(c.Widths, c.Least, c.Avail);
        ASSERT_EQ(got.size(), c.Expected.size()) << c.Name;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.Expected[i], 1e-9) << c.Name << " column " << i;
    }
}

// Worked case "the rest to the others": 10 − 6 leaves 4 spare. The remark (column 1) lacks 1 and
// takes it, and the 3 left are split by what the others lack, 2 and 2, giving 1.5 each. In the
// last case two copies of the table sit side by side with 1 cm between, so the remark stops where
// 2 × (2 + 4) + 1 = 13.
TEST(WidenWrappedColumns, LeftOverWidthGoesToWrappingColumnsTheRemarkFirst)
{
    const struct {
        const char* Name;
        std::vector<double> Widths, Whole;
        double Avail;
        int First;
        std::vector<double> Expected;
    } cases[] = {
        {"the remark takes all it lacks", {1, 3, 2}, {1, 8, 2}, 12, 1, {1, 8, 2}},
        {"the remark takes what is left", {1, 3, 2}, {1, 20, 2}, 12, 1, {1, 9, 2}},
        {"the rest to the others by what they lack", {1, 3, 2}, {3, 4, 4}, 10, 1, {2.5, 4, 3.5}},
        {"nothing wraps: nothing changes", {1, 3, 2}, {1, 3, 2}, 12, 1, {1, 3, 2}},
        {"no room left", {4, 4, 4}, {9, 9, 9}, 12, 1, {4, 4, 4}},
        {"no remark column", {1, 3}, {3, 5}, 6, -1, {2, 4}},
        // Two blocks side by side and the 1 cm between them still fit.
        {"a table going on beside itself", {2, 3}, {2, 10}, 13, 1, {2, 4}},
    };
    for (const auto& c : cases) {
        std::vector<double> w = c.Widths;
        WidenWrappedColumns(w, c.Whole, c.Avail, c.First);
        ASSERT_EQ(w.size(), c.Expected.size()) << c.Name;
        for (std::size_t i = 0; i < w.size(); ++i)
            EXPECT_NEAR(w[i], c.Expected[i], 1e-9) << c.Name << " column " << i;
    }
}

namespace {

// The body cells of the working table's first row on a page: their text
// rectangles, left to right.
std::vector<TDrawn> FirstRowCells(const std::vector<TDrawn>& Drawn, int Page, const QString& FirstCell)
{
    std::vector<TDrawn> row;
    bool on = false;
    for (const TDrawn& d : Drawn) {
        if (d.Page != Page)
            continue;
        // Starts at the first text equal to FirstCell that has a positive width, so zero-width
        // texts with the same content are passed over.
        if (!on && d.Text == FirstCell && d.R > d.L)
            on = true;
        if (on) {
            // A text starting left of the previous one begins the next row, so collection ends
            // there.
            if (!row.empty() && d.L < row.back().L)
                break;
            row.push_back(d);
        }
    }
    return row;
}

} // namespace

// The visible branch columns' stored widths add up to between 17 and 25.7 cm: too wide for a
// portrait page but within a landscape one. So the workings page turns landscape while the node
// page stays portrait.
TEST_F(TablesReportTest, WorkingTableWiderThanAPortraitPageGoesOnLandscapePages)
{
    CollectReportRows(State.Mine().Uzels(), rrAll, Report.Uzels);
    CollectReportRows(State.Mine().Branches(), rrAll, Report.Branches);
    // Naming the seam gives the layer column a two-word text, which is then looked for on the
    // workings page.
    auto* seam = State.Mine().Layers()[0];
    seam->SetName(QStringLiteral("Пласт Толмачевский"));
    double stored = 0;
    std::vector<const TColumnInfo*> cols;
    for (const TColumnInfo& c : State.BranchCols.Records())
        if (c.Visible) {
            stored += c.WidthFactor;
            cols.push_back(&c);
        }
    ASSERT_GT(stored, 17.0) << "the stored widths are wider than a portrait page";
    ASSERT_LT(stored, 25.7);
    DrawTablesDocument(Doc, Report);
    ASSERT_EQ(Doc.PageCount(), 2);
    EXPECT_EQ(Doc.Page(0).Orientation(), poPortrait) << "nodes";
    EXPECT_EQ(Doc.Page(1).Orientation(), poLandscape) << "workings";
    const std::vector<TDrawn> drawn = Drawn();
    const std::vector<TDrawn> row = FirstRowCells(drawn, 1, QStringLiteral("1"));
    ASSERT_EQ(row.size(), cols.size());
    double total = 0;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const TColumnInfo& c = *cols[i];
        // A cell's width is taken as its text rectangle plus 0.2 cm, and the record's width is
        // compared against that within 0.02.
        const double width = row[i].R - row[i].L + 0.2;
        total += width;
        // At its record's width, or wider where a word needs it; 20 pixels
        // a character.
        EXPECT_GE(width, c.WidthFactor - 0.02) << c.Caption.toStdString();
        for (const QString& line : (c.Caption + c.UnitsLine).split(QStringLiteral("\r\n")))
            EXPECT_LE(line.size() * 0.2, width + 1e-9) << "caption " << line.toStdString();
    }
    // All cells together stay within the 25.7 cm of a landscape page.
    EXPECT_LE(total, 29.7 - 2.5 - 1.5 + 1e-6);
    // Every cell whole: no word broken, each word inside its cell.
    for (const TDrawn& d : drawn) {
        // Zero-width texts and texts above the 1.5 cm top margin are skipped. Every other text
        // must hold no line break and no word wider than its rectangle.
        if (d.Page != 1 || d.R <= d.L || d.T < 1.5)
            continue;
        EXPECT_FALSE(d.Text.contains(u'\r')) << d.Text.toStdString();
        for (const QString& word : d.Text.split(u' ', Qt::SkipEmptyParts))
            EXPECT_LE(word.size() * 0.2, d.R - d.L + 1e-9)
                << word.toStdString() << " in " << d.Text.toStdString();
    }
    const QStringList texts = Texts(1);
    EXPECT_TRUE(texts.contains(QStringLiteral("Пласт Толмачевский")));

    // Narrow enough for a portrait page: portrait, at the records' widths.
    for (int i = 0; i < State.BranchCols.Count(); ++i) {
        TColumnInfo& c = State.BranchCols[i];
        // Keeping only these four columns lets the table fit in 17 cm, so it is drawn portrait.
        if (c.Param != bpNum && c.Param != bpL && c.Param != bpRemark && c.Param != bpLayer)
            c.Visible = 0;
    }
    Doc.Clear();
    DrawTablesDocument(Doc, Report);
    ASSERT_EQ(Doc.PageCount(), 2);
    EXPECT_EQ(Doc.Page(1).Orientation(), poPortrait);
    const std::vector<TDrawn> narrow = FirstRowCells(Drawn(), 1, QStringLiteral("1"));
    ASSERT_EQ(narrow.size(), 4u);
    // The third cell is expected to be the remark, kept at its record's width rather than widened.
    EXPECT_NEAR(narrow[2].R - narrow[2].L + 0.2,
                State.BranchCols[State.BranchCols.IndexOfParam(bpRemark)].WidthFactor, 0.02);
}

// With no node rows, page 0 holds the workings. A 26 cm remark column alone exceeds the 25.7 cm
// landscape width, so the columns must shrink to the page, yet every caption line and every word
// must still fit its cell.
TEST_F(TablesReportTest, WorkingTableWiderThanALandscapePageNarrowsNoColumnBelowItsLongestWord)
{
    CollectReportRows(State.Mine().Branches(), rrAll, Report.Branches);
    State.Mine().Layers()[0]->SetName(QStringLiteral("Пласт Толмачевский"));
    TBranch* w = static_cast<TBranch*>(State.Mine().Branches().Items(0));
    w->SetRemark(QStringLiteral("Околоствольный двор горизонта -320 м (порожняковая ветвь)"));
    // The remark column alone as wide as a landscape page.
    State.BranchCols[State.BranchCols.IndexOfParam(bpRemark)].WidthFactor = 26;
    DrawTablesDocument(Doc, Report);
    ASSERT_GE(Doc.PageCount(), 1);
    EXPECT_EQ(Doc.Page(0).Orientation(), poLandscape);
    const std::vector<TDrawn> drawn = Drawn();
    const std::vector<TDrawn> row = FirstRowCells(drawn, 0, QStringLiteral("1"));
    ASSERT_FALSE(row.empty());
    double total = 0;
    for (const TDrawn& d : row)
        total += d.R - d.L + 0.2;
    // Each cell counts as its text rectangle plus 0.2 cm, and the sum should equal the landscape
    // usable width.
    EXPECT_NEAR(total, 29.7 - 2.5 - 1.5, 0.05) << "narrowed to the page";
    std::size_t i = 0;
    // The row's cells are matched to the visible records in array order.
    for (const TColumnInfo& c : State.BranchCols.Records()) {
        if (!c.Visible)
            continue;
        ASSERT_LT(i, row.size());
        const double width = row[i].R - row[i].L + 0.2;
        ++i;
        for (const QString& line : (c.Caption + c.UnitsLine).split(QStringLiteral("\r\n")))
            EXPECT_LE(line.size() * 0.2, width + 1e-9) << "caption " << line.toStdString();
    }
    for (const TDrawn& d : drawn) {
        if (d.R <= d.L || d.T < 1.5)
            continue;
        EXPECT_FALSE(d.Text.contains(u'\r')) << d.Text.toStdString();
        for (const QString& word : d.Text.split(u' ', Qt::SkipEmptyParts))
            EXPECT_LE(word.size() * 0.2, d.R - d.L + 1e-9) << word.toStdString();
    }
    EXPECT_TRUE(Texts(0).contains(w->Remark()));
}
