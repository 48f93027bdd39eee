#include "tests/model/support/PipeTestSupport.h"

#include "model/mine/DiamColors.h"
#include "tests/model/support/oracle_mine.h"

#include <gtest/gtest.h>

namespace {

// Hands out 1, 2, 3, ... and records the ranges asked for.
struct TCountingRandom {
    int next = 1;
    std::vector<int> ranges;
    TRandomSource Source()
    {
        return [this](int range) {
            ranges.push_back(range);
            return next++ % range;
        };
    }
};

struct TColorMine {
    TMine mine;
    TCountingRandom random;
    TColorMine()
    {
        Node(mine, 1, 0, 0, 0);
        Node(mine, 2, 10, 0, 0);
        mine.DiamColors().SetRandomSource(random.Source());
    }
    TBranch* Working(int number) { return new TBranch(&mine, number, 1, 2); }
    TDiamColorController& Table() { return mine.DiamColors(); }
    int Total(int diameter)
    {
        const int i = Table().IndexOfDiameter(diameter);
        if (i < 0)
            return 0;
        int d = 0, count = 0;
        TColor c = 0;
        Table().GetItem(i, d, false, c, count);
        return count;
    }
};

} // namespace

TEST(DiamColors, EachFirePipeCountsOnceAndEveryWaterPipeTakesItsDiametersColour)
{
    TColorMine m;
    TBranch* w1 = m.Working(1);
    TBranch* w2 = m.Working(2);
    TBranch* w3 = m.Working(3);
    // One random colour for the first 150 mm pipe: red, green, blue drawn in
    // that order from 0..254.
    EXPECT_EQ(m.random.ranges, (std::vector<int>{255, 255, 255}));
    const TColor c150 = RGBColor(1, 2, 3);
    ASSERT_EQ(m.Table().Count(), 1);
    EXPECT_EQ(m.Table().Item(0).Diameter(), 150);
    EXPECT_EQ(m.Table().Item(0).AbsentCount(), 3);
    EXPECT_EQ(m.Table().Item(0).PresentCount(), 0);
    for (TBranch* w : {w1, w2, w3})
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(w->Pipes()[k]->Color(), c150);

    // Laying a pipe moves one count across; laying a drainage pipe counts
    // nothing.
    w1->Pipes().Water(pkFire)->SetPresent(true);
    w1->Pipes().Water(pkDrainage)->SetPresent(true);
    EXPECT_EQ(m.Table().Item(0).PresentCount(), 1);
    EXPECT_EQ(m.Table().Item(0).AbsentCount(), 2);
    int d = 0, count = 0;
    TColor c = 0;
    m.Table().GetItem(0, d, true, c, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(c, c150);

    // Re-sizing moves the fire pipe; a new diameter draws a new colour.
    w2->Pipes()[0]->SetDiameter(200);
    EXPECT_EQ(m.Total(150), 2);
    EXPECT_EQ(m.Total(200), 1);
    const TColor c200 = RGBColor(4, 5, 6);
    EXPECT_EQ(w2->Pipes()[0]->Color(), c200);
    w3->Pipes()[1]->SetDiameter(200); // drainage: the colour, no count
    EXPECT_EQ(w3->Pipes()[1]->Color(), c200);
    EXPECT_EQ(m.Total(200), 1);

    // A diameter only drainage pipes have keeps one colour, which a fire
    // pipe of that diameter takes over.
    w1->Pipes()[1]->SetDiameter(80);
    w2->Pipes()[1]->SetDiameter(80);
    const TColor c80 = RGBColor(7, 8, 9);
    EXPECT_EQ(w1->Pipes()[1]->Color(), c80);
    EXPECT_EQ(w2->Pipes()[1]->Color(), c80);
    EXPECT_EQ(m.Table().IndexOfDiameter(80), -1);
    w3->Pipes()[0]->SetDiameter(80);
    EXPECT_EQ(w3->Pipes()[0]->Color(), c80);
    EXPECT_EQ(m.Total(80), 1);

    // Freeing a working takes its fire pipe's count; the last one the entry.
    delete w2;
    EXPECT_EQ(m.Table().IndexOfDiameter(200), -1);
    EXPECT_EQ(m.Total(150), 1);
    EXPECT_EQ(m.Table().Unregister(w3->Pipes()[0]), 0);
    EXPECT_EQ(m.Table().IndexOfDiameter(80), -1);

    m.Table().Sort();
    w3->Pipes()[0]->SetDiameter(100);
    w3->Pipes()[0]->SetDiameter(120);
    m.Table().Sort();
    std::vector<int> diameters;
    for (int i = 0; i < m.Table().Count(); ++i)
        diameters.push_back(m.Table().Item(i).Diameter());
    EXPECT_EQ(diameters, (std::vector<int>{120, 150}));
}

TEST(DiamColors, SettingAColourRecoloursTheWaterPipesOfTheDiameter)
{
    TColorMine m;
    TBranch* w1 = m.Working(1);
    TBranch* w2 = m.Working(2);
    w2->Pipes()[0]->SetDiameter(200);
    auto* gas = new TGasPipe(w1);
    gas->SetDiameter(150);
    const TColor gasColor = gas->Color();
    m.mine.SetModified(false, 0);
    TChangeLog log(m.mine);

    const TColor green = 0x00FF00;
    EXPECT_TRUE(m.Table().SetDiameterColor(150, green));
    EXPECT_TRUE(m.mine.Modified());
    EXPECT_EQ(log.Take(), std::vector<int>{0});
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(w1->Pipes()[k]->Color(), green);
    EXPECT_EQ(w2->Pipes()[0]->Color(), RGBColor(4, 5, 6));
    EXPECT_EQ(w2->Pipes()[1]->Color(), green); // drainage pipes of 150 too
    EXPECT_EQ(gas->Color(), gasColor);
    EXPECT_TRUE(m.Table().SetDiameterColor(150, green));
    EXPECT_EQ(log.Take(), std::vector<int>{});
    EXPECT_FALSE(m.Table().SetDiameterColor(999, green));
    // The no-colour value is shown as white.
    m.Table().SetDiameterColor(150, NoColorValue);
    EXPECT_EQ(w1->Pipes()[0]->Color(), 0xFFFFFFu);
}

TEST(DiamColors, ReadingRebuildsTheTableFromTheFirePipesKeepingTheirColours)
{
    TColorMine m;
    TBranch* w1 = m.Working(1);
    TBranch* w2 = m.Working(2);
    w1->Pipes().Water(pkFire)->SetPresent(true);
    w1->Pipes()[0]->SetColor(0x0000FF); // red
    w2->Pipes()[0]->SetColor(0xFF0000); // blue
    const auto copy = LoadMine(SaveMine(m.mine, 17), 17);
    TDiamColorController& table = copy->DiamColors();
    ASSERT_EQ(table.Count(), 1);
    EXPECT_EQ(table.Item(0).Color(), 0x0000FFu);
    EXPECT_EQ(table.Item(0).PresentCount(), 1);
    EXPECT_EQ(table.Item(0).AbsentCount(), 1);
    EXPECT_EQ(copy->Branches()[1]->Pipes()[0]->Color(), 0xFF0000u);

    // Files before version 6 store no colours: the pipes take them from
    // the table while they are read, and the table counts one per working.
    const OracleMine rich = MakeRichOracleMine();
    const QByteArray body = OracleWriteBody(rich, 5);
    OracleLayout layout;
    OracleWriteBody(rich, 5, &layout);
    const OracleSpan* span = layout.Find(QStringLiteral("mine")).at(0);
    TMine old;
    TByteReader r(body, span->offset, span->offset + span->size);
    old.LoadFromStream(r, 5);
    int total = 0;
    for (int i = 0; i < old.DiamColors().Count(); ++i)
        total += old.DiamColors().Item(i).PresentCount() + old.DiamColors().Item(i).AbsentCount();
    EXPECT_EQ(total, old.Branches().Count());
    for (TMineObject* o : old.Branches())
        for (int k = 0; k < 3; ++k) {
            const TPipe* p = static_cast<TBranch*>(o)->Pipes()[k];
            EXPECT_EQ(p->Color(), old.DiamColors().ColorOf(p->Diameter())) << p->Diameter();
        }
}

// Counted working by working as it is read, the table is the one a rebuild
// over the finished mine gives, spares included; a read that fails rebuilds
// over what was read.
TEST(DiamColors, TableMadeWhileReadingEqualsARebuild)
{
    auto snapshot = [](TMine& mine) {
        std::vector<std::int64_t> out;
        TDiamColorController& t = mine.DiamColors();
        for (int i = 0; i < t.Count(); ++i)
            out.insert(out.end(), {t.Item(i).Diameter(), std::int64_t(t.Item(i).Color()),
                                   t.Item(i).PresentCount(), t.Item(i).AbsentCount()});
        // Spares answer without asking the random source.
        t.SetRandomSource([](int) { return 0; });
        for (TMineObject* o : mine.Branches())
            for (int k = 1; k < 3; ++k)
                out.push_back(std::int64_t(
                    t.ColorOf(static_cast<TBranch*>(o)->Pipes()[k]->Diameter())));
        return out;
    };
    const OracleMine rich = MakeRichOracleMine();
    OracleLayout layout;
    const QByteArray body = OracleWriteBody(rich, 17, &layout);
    const OracleSpan* span = layout.Find(QStringLiteral("mine")).at(0);
    for (const qsizetype cut : {qsizetype(0), qsizetype(40)}) {
        TMine mine;
        TByteReader r(body, span->offset, span->offset + span->size - cut);
        if (cut == 0)
            mine.LoadFromStream(r, 17);
        else
            EXPECT_THROW(mine.LoadFromStream(r, 17), EReadError);
        ASSERT_GT(mine.Branches().Count(), 0);
        const auto read = snapshot(mine);
        mine.DiamColors().RebuildFromPipes();
        EXPECT_EQ(read, snapshot(mine)) << cut;
    }
}
