#include "model/printing/TablesReport.h"

#include "model/canvas/RecordingCanvas.h"
#include "tests/support/SampleMine.h"

#include <gtest/gtest.h>

namespace {

constexpr double PxPerCm = 100;

TSize FakeMeasure(const TFont&, const QString& Text)
{
    return TSize{int(Text.size()) * 20, 40};
}

struct TDrawn {
    int Page = 0;
    QString Text;
    double L = 0, T = 0, R = 0, B = 0;
};

class TablesReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Doc.SetResolution(2, int(PxPerCm));
        Doc.Margins().SetLeft(2.5);
        Doc.Margins().SetTop(1.5);
        Doc.Margins().SetRight(1.5);
        Doc.Margins().SetBottom(0.7);
        Doc.Measure = FakeMeasure;
        FillSampleMine(State, 6);
        State.SetFileName(QStringLiteral("/data/шахты/north.tnv"));
        Report.Mine = &State.Mine();
        Report.FileName = State.FileName();
        Report.UzelColumns = &State.UzelCols;
        Report.BranchColumns = &State.BranchCols;
        Report.Now = QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7));
    }

    std::vector<TDrawn> Drawn()
    {
        std::vector<TDrawn> out;
        for (int p = 0; p < Doc.PageCount(); ++p) {
            TRecordingCanvas r;
            r.Recorder().Measure = FakeMeasure;
            Doc.Page(p).Recording()->Replay(r);
            for (const TRecordedCall& c : r.Calls()) {
                const auto cm = [&](std::size_t i) { return i < c.Args.size() ? c.Args[i] / PxPerCm : 0.0; };
                if (!c.Text.isEmpty())
                    out.push_back(TDrawn{p, c.Text, cm(0), cm(1), cm(2), cm(3)});
            }
        }
        return out;
    }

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
        EXPECT_EQ(out.size(), c.count) << c.rows;
    }
}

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

    Doc.Clear();
    Report.TitlePage = false;
    DrawTablesDocument(Doc, Report);
    EXPECT_EQ(Doc.PageCount(), 0);
}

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
    TBranch* w =
        State.Mine().Branches().Items(0) ? static_cast<TBranch*>(State.Mine().Branches().Items(0)) : nullptr;
    ASSERT_TRUE(w);
    w->SetRemark(QStringLiteral("Очень длинное примечание к выработке, которое не помещается"));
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
    for (const auto& c : cases) {
        State.Mine().SetName(c.Name);
        Report.TitlePage = true;
        Doc.Clear();
        DrawTablesDocument(Doc, Report);
        const double usable = 21 - 2.5 - 1.5;
        QString joined;
        for (const TDrawn& d : Drawn()) {
            if (d.Text.startsWith(QStringLiteral("Файл")))
                break;
            if (!d.Text.startsWith(QStringLiteral("Шахта \"")) && joined.isEmpty())
                continue;
            // 20 pixels a character.
            EXPECT_LE(d.Text.size() * 20 / PxPerCm, usable + 1e-9) << d.Text.toStdString();
            joined += (joined.isEmpty() || !c.Spaces ? QString() : QStringLiteral(" ")) + d.Text;
        }
        EXPECT_EQ(joined, QStringLiteral("Шахта \"%1\"").arg(c.Name));
    }
}
