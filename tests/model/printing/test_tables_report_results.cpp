/*
 * Tests for the result parts of the tables report. Result, washer and shortage rows come from a
 * TResultFixture built on the document's mine and are drawn with DrawTablesDocument into a
 * TPreviewDocument. Each page's texts are read back by replaying its recording. The same fake
 * measure as in the other report tests, 0.2 cm a character, decides whether a table needs a
 * landscape page.
 */
#include "model/printing/TablesReport.h"

#include "model/canvas/RecordingCanvas.h"
#include "model/document/DocumentState.h"
#include "model/results/HydroUnit.h"
#include "tests/support/ResultFixture.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

constexpr double PxPerCm = 100;

// 0.2 cm a character and 0.4 cm a line at 100 px per cm, so table widths can be worked out by
// hand.
TSize FakeMeasure(const TFont&, const QString& Text)
{
    return TSize{int(Text.size()) * 20, 40};
}

class ResultTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Doc.SetResolution(2, int(PxPerCm));
        Doc.Measure = FakeMeasure;
        State.SetFileName(QStringLiteral("/data/north.tnv"));
        Report.Mine = &State.Mine();
        Report.FileName = State.FileName();
        Report.UzelColumns = &State.UzelCols;
        Report.BranchColumns = &State.BranchCols;
        Report.ResultColumns = &State.HydroBranchCols;
        Report.ResultsCaption = QStringLiteral("Полностью");
        // Every fixture row goes into the report, so results are drawn unless a test clears them.
        for (int i = 0; i < Fix.rows->Count(); ++i)
            Report.Results.push_back(Fix.rows->GetItem(i));
    }

    QStringList Texts(int Page)
    {
        TRecordingCanvas r;
        r.Recorder().Measure = FakeMeasure;
        Doc.Page(Page).Recording()->Replay(r);
        QStringList out;
        for (const TRecordedCall& c : r.Calls())
            if (!c.Text.isEmpty())
                out << c.Text;
        return out;
    }

    // Result cells use the current locale's decimal point, so expected numbers written with '.'
    // are converted to match.
    static QString Dec(const char* Text)
    {
        return QString::fromLatin1(Text).replace(QLatin1Char('.'), QLocale().decimalPoint());
    }

    TDocumentState State;
    // Declared after State, so State exists before the fixture is built on its mine; members are
    // initialised in declaration order.
    TResultFixture Fix{&State.Mine()};
    TPreviewDocument Doc;
    TTablesReport Report;
};

} // namespace

// With w8 selected and the crane's consumption off, each option of CollectResultRows should pick
// the row indexes listed. The returned pointers are mapped back to indexes by searching the list.
TEST(ResultRows, ChoicesOfTheDialog)
{
    TResultFixture f;
    f.w8->SetSelected(true);
    f.crane->SetConsumptionOn(false);
    // Rows: w7 node-gate (flow), gate-crane, crane-node; w8 node-crane2.
    const struct {
        int option;
        std::vector<int> rows;
    } cases[] = {{rrResultsAll, {0, 1, 2, 3}}, {rrResultsSelected, {3}}, {rrResultsEnds, {0, 2, 3}},
                 {rrResultsEndsWithFlow, {0}}, {rrResultsWithFlow, {0}}, {rrResultsNone, {}}};
    for (const auto& c : cases) {
        std::vector<const THydroBranch*> out;
        CollectResultRows(*f.rows, c.option, out);
        std::vector<int> got;
        for (const THydroBranch* r : out)
            for (int i = 0; i < f.rows->Count(); ++i)
                if (f.rows->GetItem(i) == r)
                    got.push_back(i);
        EXPECT_EQ(got, c.rows) << c.option;
    }
    // A consumer's own section counts as an end too.
    f.crane->SetConsumptionOn(true);
    // With the gate at position 0, the ends start at row 1: three rows, with row 1 first.
    f.gate->SetPosition(0); // the first section has no length: the next one is first
    std::vector<const THydroBranch*> out;
    CollectResultRows(*f.rows, rrResultsEnds, out);
    EXPECT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], f.rows->GetItem(1));
}

TEST_F(ResultTablesTest, ResultsAloneBeginTheDocumentInTheirOrientation)
{
    // A huge flow is set on the second section of w7's fire pipe, and the page is then expected to
    // contain "~".
    Fix.PartOf(Fix.w7->Pipes().Water(pkFire), 1)->SetQ(2e11);
    DrawTablesDocument(Doc, Report);
    ASSERT_EQ(Doc.PageCount(), 1);
    // All seventeen columns are wider than a portrait page.
    EXPECT_EQ(Doc.Page(0).Orientation(), poLandscape);
    const QStringList t = Texts(0);
    EXPECT_EQ(t.front(), QStringLiteral("Таблица результатов (полностью)"));
    EXPECT_TRUE(t.contains(QStringLiteral("штрек")));
    EXPECT_TRUE(t.contains(QStringLiteral("~")));

    // With few columns the table stays portrait.
    for (int i = 4; i < State.HydroBranchCols.Count(); ++i)
        State.HydroBranchCols[i].Visible = 0;
    Doc.Clear();
    DrawTablesDocument(Doc, Report);
    ASSERT_EQ(Doc.PageCount(), 1);
    EXPECT_EQ(Doc.Page(0).Orientation(), poPortrait);
}

// Title, node table and results each get a page. The title names both parts, and the landscape
// results page ends with the message list after its heading.
TEST_F(ResultTablesTest, TitleNamesTheResultsAndTheTableFollowsOnItsOwnPage)
{
    Report.TitlePage = true;
    CollectReportRows(State.Mine().Uzels(), rrAll, Report.Uzels);
    Report.Messages = QStringList{QStringLiteral("Давление у крана 12 выше нормы")};
    DrawTablesDocument(Doc, Report);
    ASSERT_EQ(Doc.PageCount(), 3);
    EXPECT_TRUE(Texts(0).contains(QStringLiteral("Исходные данные. Результаты расчета.")));
    EXPECT_EQ(Texts(1).front(), QStringLiteral("Топологическая таблица узлов"));
    EXPECT_EQ(Doc.Page(2).Orientation(), poLandscape);
    const QStringList results = Texts(2);
    EXPECT_TRUE(results.contains(
        QStringLiteral("Сообщения по отклонениям от нормативных результатов и рекоменации")));
    EXPECT_EQ(results.back(), QStringLiteral("Давление у крана 12 выше нормы"));
}

TEST_F(ResultTablesTest, WasherAndShortageTables)
{
    // With no result rows, the washer table and the shortage table each fill one page, in that
    // order.
    Report.Results.clear();
    Report.Washers = {Fix.crane};
    Report.Lowers = {Fix.crane2};
    DrawTablesDocument(Doc, Report);
    ASSERT_EQ(Doc.PageCount(), 2);
    EXPECT_EQ(Texts(0).front(), QStringLiteral("Дроссельные шайбы"));
    const QStringList lowers = Texts(1);
    EXPECT_EQ(lowers.front(), QStringLiteral("Недостаток давления"));
    // crane2's own section has no length: the pressure at the end of the one before.
    for (const QString& s : {QStringLiteral("13"), Dec("45.0"), Dec("-15.0")})
        EXPECT_TRUE(lowers.contains(s)) << s.toStdString();
}
