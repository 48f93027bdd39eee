#include "model/results/SectionTexts.h"

#include "model/results/HydroUnit.h"
#include "tests/support/ResultFixture.h"

#include <gtest/gtest.h>

TEST(SectionTexts, ListLinesAndCaptionsOfAWorking)
{
    TResultFixture f;
    const auto rows = BranchSections(*f.rows, f.w7);
    ASSERT_EQ(rows.size(), 3u);
    const struct {
        const char* line;
        const char* begin;
        const char* end;
    } cases[] = {
        {"№1 - №11", "Давление в узле №1 (м):", "Давление в устр. №11 (м):"},
        {"№11 - №12", "Давление в устр. №11 (м):", "Давление в устр. №12 (м):"},
        // From a device both ends are "устр.", the end node's too.
        {"№12 - №2", "Давление в устр. №12 (м):", "Давление в устр. №2 (м):"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const TSectionTexts t = SectionTexts(rows[i], QLatin1Char(','));
        EXPECT_TRUE(t.Filled);
        EXPECT_EQ(SectionLineText(*rows[i]), QString::fromUtf8(cases[i].line));
        EXPECT_EQ(t.BeginCaption, QString::fromUtf8(cases[i].begin));
        EXPECT_EQ(t.EndCaption, QString::fromUtf8(cases[i].end));
    }
    // The first section names its end "узле" where it reaches position 1.
    const auto w8 = BranchSections(*f.rows, f.w8);
    ASSERT_EQ(w8.size(), 1u);
    EXPECT_EQ(SectionTexts(w8[0], QLatin1Char(',')).EndCaption, QStringLiteral("Давление в узле №13 (м):"));
    EXPECT_EQ(SectionCountText(3), QStringLiteral("Всего участков: 3"));
    EXPECT_FALSE(SectionTexts(nullptr, QLatin1Char(',')).Filled);

    // Without a laid fire pipe the working has no sections to show.
    f.w8->Pipes().Water(pkFire)->SetPresent(false);
    EXPECT_TRUE(BranchSections(*f.rows, f.w8).empty());
}

TEST(SectionTexts, FieldsAndChartValues)
{
    TResultFixture f;
    const THydroBranch& last = *f.rows->GetItem(2); // crane -> node 2, 25 m, starts at 140 m
    const TSectionTexts t = SectionTexts(&last, QLatin1Char(','));
    EXPECT_EQ(t.PStart, QStringLiteral("140,0"));
    EXPECT_EQ(t.PEnd, QStringLiteral("0,0"));
    EXPECT_EQ(t.PressureDiff, QStringLiteral("-140,0"));
    EXPECT_EQ(t.Length, QStringLiteral("25,00"));
    const struct {
        int tag;
        double value;
    } cases[] = {{4, -140}, {7, 140}, {8, 0}, {9, 25}, {11, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SectionChartValue(last, c.tag), c.value) << c.tag;
    EXPECT_EQ(SectionChartLabel(last), QStringLiteral("12-2"));
}

TEST(SectionTexts, PressuresAtTheEndNodesAndDevices)
{
    TResultFixture f;
    // w7: node 1 - gate - crane - node 2, the last section starts at 140 m.
    TWaterPipePart* first = TResultFixture::PartOf(f.w7->Pipes().Water(pkFire), 0);
    first->SetPStart(150);
    TNodePressureTexts t = BranchNodePressures(*f.rows, f.w7, QLatin1Char(','));
    EXPECT_TRUE(t.BeginKnown && t.EndKnown);
    EXPECT_EQ(t.Begin, QStringLiteral("150,0"));
    EXPECT_EQ(t.End, QStringLiteral("0,0"));
    // w8 ends at crane2 at the very end: its last section has no length.
    EXPECT_EQ(BranchNodePressures(*f.rows, f.w8, QLatin1Char(',')).End, QStringLiteral("45,0"));
    EXPECT_EQ(DevicePressureText(*f.rows, *f.crane, QLatin1Char(',')), QStringLiteral("140,0"));

    // A pipe that stops short of the end node gives no pressure there.
    f.w7->Pipes().Water(pkFire)->SetExtent(2, 0.9);
    t = BranchNodePressures(*f.rows, f.w7, QLatin1Char(','));
    EXPECT_TRUE(t.BeginKnown);
    EXPECT_FALSE(t.EndKnown);
    // Without rows nothing is known.
    THydroBranchList none;
    EXPECT_FALSE(BranchNodePressures(none, f.w7, QLatin1Char(',')).BeginKnown);
    EXPECT_TRUE(DevicePressureText(none, *f.crane, QLatin1Char(',')).isEmpty());
}
