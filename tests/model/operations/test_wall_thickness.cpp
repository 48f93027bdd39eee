// Grouping the laid fire-fighting pipes by diameter and wall, giving each
// group a new pair, and the lines of the diameter colour list.
#include "model/operations/DiamColorList.h"
#include "model/operations/WallThickness.h"

#include "model/mine/Branch.h"
#include "model/mine/DiamColors.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// One working's fire-fighting pipe: its diameter, its wall, and whether it is laid.
struct TFire {
    int Diameter;
    int Wall;
    bool Laid;
};

// Workings numbered from 1 between two nodes, one per entry.
class WallGroups : public ::testing::Test {
protected:
    void Build(const std::vector<TFire>& fires)
    {
        new TUzel(&mine, 1);
        new TUzel(&mine, 2);
        int number = 1;
        for (const TFire& f : fires) {
            auto* w = new TBranch(&mine, number++, 1, 2);
            TWaterPipe* fire = w->Pipes().Water(pkFire);
            fire->SetDiameter(f.Diameter);
            fire->SetWall(f.Wall);
            fire->SetPresent(f.Laid);
        }
        // Clearing the modified flag after building lets the tests see whether ApplyWallGroups
        // changed the mine.
        mine.SetModified(false, 0);
    }
    TWaterPipe* Fire(int number) { return mine.FindBranch(number)->Pipes().Water(pkFire); }
    // Lists the numbers of a group's workings in the order the group holds them.
    static std::vector<int> Numbers(const TWallGroup& g)
    {
        std::vector<int> numbers;
        for (const TMineObject* o : *g.Workings)
            numbers.push_back(o->Number());
        return numbers;
    }

    TMine mine;
};

// Pairs are taken in order of first appearance. 150/5 from working 1 also holds 6 (3 is not laid),
// 100/4 holds 2 and 5, and 150/6 holds 4. Each new pair starts equal to the old one.
TEST_F(WallGroups, PairsInOrderOfFirstAppearanceLaidOnly)
{
    Build({{150, 5, true}, {100, 4, true}, {150, 5, false}, {150, 6, true}, {100, 4, true}, {150, 5, true}});
    const TWallGroups groups = BuildWallGroups(mine);
    ASSERT_EQ(groups.size(), 3u);
    const struct {
        int Diameter, Wall;
        std::vector<int> Workings;
    } expected[] = {{150, 5, {1, 6}}, {100, 4, {2, 5}}, {150, 6, {4}}};
    for (std::size_t i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(groups[i].Diameter, expected[i].Diameter);
        EXPECT_EQ(groups[i].Wall, expected[i].Wall);
        EXPECT_EQ(groups[i].NewDiameter, expected[i].Diameter);
        EXPECT_EQ(groups[i].NewWall, expected[i].Wall);
        EXPECT_EQ(Numbers(groups[i]), expected[i].Workings);
    }
}

// With no laid fire pipe there is no group, and applying the empty list reports no bad group and
// leaves the mine unmodified.
TEST_F(WallGroups, NoLaidFirePipeGivesNoGroupAndApplyChangesNothing)
{
    Build({{150, 5, false}});
    const TWallGroups groups = BuildWallGroups(mine);
    EXPECT_TRUE(groups.empty());
    EXPECT_EQ(ApplyWallGroups(groups), -1);
    EXPECT_FALSE(mine.Modified());
}

// The cases bracket the check on group 1: 100/49 and 101/50 pass, while 100/50, 0/0 and a wall of
// INT_MAX are refused.
TEST_F(WallGroups, UnsoundPairIsFoundAndNothingIsChanged)
{
    const struct {
        int NewDiameter, NewWall;
        bool Sound;
    } cases[] = {{100, 49, true}, {100, 50, false}, {100, 60, false},
                 {101, 50, true}, {0, 0, false},    {10, INT_MAX, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.NewDiameter << " / " << c.NewWall);
        TMine fresh;
        new TUzel(&fresh, 1);
        new TUzel(&fresh, 2);
        for (int n : {1, 2}) {
            TWaterPipe* fire = (new TBranch(&fresh, n, 1, 2))->Pipes().Water(pkFire);
            fire->SetDiameter(n == 1 ? 80 : 150);
            fire->SetWall(4);
            fire->SetPresent(true);
        }
        fresh.SetModified(false, 0);
        TWallGroups groups = BuildWallGroups(fresh);
        ASSERT_EQ(groups.size(), 2u);
        groups[1].NewDiameter = c.NewDiameter;
        groups[1].NewWall = c.NewWall;
        // Group 0 gets a sound new wall, but it is written only when group 1 is sound too. A bad
        // group leaves every pipe and the modified flag as they were.
        groups[0].NewWall = 5;
        // Both calls return the index of the bad group, here 1, or -1 when all groups pass.
        EXPECT_EQ(FindBadWallGroup(groups), c.Sound ? -1 : 1);
        EXPECT_EQ(ApplyWallGroups(groups), c.Sound ? -1 : 1);
        const TWaterPipe* second = fresh.FindBranch(2)->Pipes().Water(pkFire);
        EXPECT_EQ(second->Diameter(), c.Sound ? c.NewDiameter : 150);
        EXPECT_EQ(fresh.FindBranch(1)->Pipes().Water(pkFire)->Wall(), c.Sound ? 5 : 4);
        EXPECT_EQ(fresh.Modified(), c.Sound);
    }
}

// Working 4 is not laid, so the groups are 150/5 (1, 3) and 100/4 (2). Retargeting the second
// group to 150/5 moves pipe 2 to the 150 colour, and rebuilding merges everything laid into one
// group.
TEST_F(WallGroups, ApplyMovesPipesBetweenColoursAndEqualPairsMerge)
{
    Build({{150, 5, true}, {100, 4, true}, {150, 5, true}, {100, 4, false}});
    TDiamColorController& colors = mine.DiamColors();
    // The colour of diameter 150 is read before applying, to compare with pipe 2's colour after
    // it.
    const TColor colour150 = colors.Item(colors.IndexOfDiameter(150)).Color();
    TWallGroups groups = BuildWallGroups(mine);
    ASSERT_EQ(groups.size(), 2u);
    groups[1].NewDiameter = 150;
    groups[1].NewWall = 5;
    EXPECT_EQ(ApplyWallGroups(groups), -1);
    EXPECT_TRUE(mine.Modified());
    EXPECT_EQ(Fire(2)->Diameter(), 150);
    EXPECT_EQ(Fire(2)->Color(), colour150);
    // The absent pipe keeps its pair: only laid pipes are grouped.
    EXPECT_EQ(Fire(4)->Diameter(), 100);

    const TWallGroups again = BuildWallGroups(mine);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(Numbers(again[0]), (std::vector<int>{1, 2, 3}));
}

// The colour list holds both diameters, including 100, whose only pipe is not laid, but its lines
// count only laid pipes: 150 has workings 1 and 4, and 100 counts 0.
TEST_F(WallGroups, DiameterListLinesCountLaidPipesOnly)
{
    Build({{150, 5, true}, {100, 4, false}, {150, 5, false}, {150, 6, true}});
    const TDiamColorController& colors = mine.DiamColors();
    ASSERT_EQ(colors.Count(), 2);
    EXPECT_EQ(DiamColorItemText(colors, colors.IndexOfDiameter(150)),
              QStringLiteral("d = 150 мм\t(ветвей: 2)"));
    EXPECT_EQ(DiamColorItemText(colors, colors.IndexOfDiameter(100)),
              QStringLiteral("d = 100 мм\t(ветвей: 0)"));
}

} // namespace
