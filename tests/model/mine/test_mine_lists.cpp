/*
 * Tests of the mine's object lists: sorting info lists of nodes and workings by column key, number
 * lookup, membership and change notification, and the selection list. Sort directions are state
 * shared beyond one list (node lists share one, working lists have their own), so the MineSorting
 * fixture resets them before and after each test. Working keys are checked with their tie rules,
 * and remarks compare as Windows-1251 bytes and then by length. The selection tests count objects
 * per class, collect by class and gather end nodes, and check what deleting or deselecting does.
 */
#include "tests/model/support/MineTestSupport.h"

#include "model/mine/Layers.h"
#include "model/mine/Pipe.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Object numbers in list order, the form every sorted order is compared in.
std::vector<int> Numbers(const TMineObjectList& list)
{
    std::vector<int> out;
    for (const TMineObject* o : list)
        out.push_back(o->Number());
    return out;
}

class MineSorting : public ::testing::Test {
protected:
    // Resetting on both sides stops one test's toggles from leaking into the next through the
    // shared directions.
    void SetUp() override { ResetSortDirections(); }
    void TearDown() override { ResetSortDirections(); }
    TMine mine;
};

} // namespace

TEST_F(MineSorting, NodeKeysAndTheSharedDirection)
{
    Node(mine, 3, 2.0, 9, -1);
    Node(mine, 1, 3.0, 7, -3);
    Node(mine, 2, 1.0, 8, -2);
    TInfoUzelList a(&mine), b(&mine);
    a.Assign(mine.Uzels());
    b.Assign(mine.Uzels());

    // Key 1 is X: node 1 at 3.0, node 3 at 2.0 and node 2 at 1.0, so descending gives 1, 3, 2. The
    // toggle flips the direction all node lists share.
    a.SortBy(1, true); // first toggle: descending
    EXPECT_TRUE(a.Desc());
    EXPECT_EQ(Numbers(a), (std::vector<int>{1, 3, 2}));
    b.SortBy(2, true); // the other list goes the opposite way of A
    EXPECT_FALSE(b.Desc());
    EXPECT_EQ(Numbers(b), (std::vector<int>{1, 2, 3}));
    // Z values are -1 (node 3), -2 (node 2) and -3 (node 1), so descending gives 3, 2, 1.
    b.SortBy(0x80 | 3, true); // low 7 bits: Z, descending again
    EXPECT_EQ(Numbers(b), (std::vector<int>{3, 2, 1}));
    a.SortBy(0, false); // no toggle: ascending, and the shared direction too
    EXPECT_EQ(Numbers(a), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(UzelSortDesc());
    // Toggling from the ascending state just set gives descending by number.
    a.SortBy(0, true);
    EXPECT_EQ(Numbers(a), (std::vector<int>{3, 2, 1}));

    // Working lists keep a direction of their own.
    EXPECT_FALSE(BranchSortDesc());
    TInfoBranchList w(&mine);
    w.SortBy(0, true);
    EXPECT_TRUE(w.Desc());
}

TEST_F(MineSorting, WorkingKeysAndTies)
{
    // Lengths come from these points: 1 to 2 is 50, 1 to 3 is 10, and 3 to 2 is the square root of
    // 2600, about 50.99.
    Node(mine, 1, 0, 0, 0);
    Node(mine, 2, 30, 40, 0);
    Node(mine, 3, 0, 0, 10);
    // Builds a working and sets the laid flag, diameter, wall and coefficient of its first pipe,
    // the values keys 6 to 8 sort on.
    auto make = [&](int n, int b, int e, const QString& remark, bool laid, int diameter, int wall,
                    double koef) {
        auto* w = new TBranch(&mine, n, b, e);
        w->SetRemark(remark);
        auto* pipe = static_cast<TWaterPipe*>(w->Pipes()[0]);
        pipe->SetPresent(laid);
        pipe->SetDiameter(diameter);
        pipe->SetWall(wall);
        pipe->SetKoefR(koef);
        return w;
    };
    // Remarks compare as Windows-1251 bytes: "№" (0xB9) before "а" (0xE0),
    // the other way round in Unicode; "Б" (0xC1) before "а".
    make(40, 2, 1, QStringLiteral("а"), true, 200, 6, 1.1);
    make(10, 1, 3, QStringLiteral("№"), true, 150, 5, 1.05 + 1e-15);
    make(30, 3, 2, QStringLiteral("Б"), false, 100, 7, 1.2);
    make(20, 1, 2, QStringLiteral("а"), true, 150, 5, 1.05);

    struct Case {
        int key;
        std::vector<int> ascending;
        std::vector<int> descending;
    };
    // Key 5 orders remarks by byte: "№" 0xB9, then "Б" 0xC1, then the two "а" in list order (40,
    // 20). For keys 6 to 8, working 30 is the one not laid and comes first ascending, last
    // descending; 10 and 20 tie on diameter 150 and wall 5 and stay ordered by number in each
    // direction.
    const Case cases[] = {
        {0, {10, 20, 30, 40}, {40, 30, 20, 10}},
        {1, {10, 20, 40, 30}, {30, 40, 10, 20}}, // begin 1, 1, 2, 3 (ties stay)
        {2, {40, 30, 20, 10}, {10, 30, 20, 40}}, // end 1, 3, 2, 2 in list order
        {3, {10, 40, 20, 30}, {30, 40, 20, 10}}, // lengths 50, 10, 50.99, 50
        {4, {40, 20, 30, 10}, {10, 30, 40, 20}},
        {5, {10, 30, 40, 20}, {40, 20, 30, 10}},
        // Not laid first, then the value, ties by number in both directions.
        {6, {30, 10, 20, 40}, {40, 20, 10, 30}},
        {7, {30, 10, 20, 40}, {40, 20, 10, 30}},
        {8, {30, 10, 20, 40}, {40, 20, 10, 30}}, // 1.05 and 1.05+1e-15 are equal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TInfoBranchList list(&mine);
        list.Assign(mine.Branches());
        // A sort without the toggle is ascending, and Assign restores creation order (40, 10, 30,
        // 20) before each sort, so ties show the rule and not an earlier sort.
        ResetSortDirections();
        list.SortBy(c.key, false);
        EXPECT_EQ(Numbers(list), c.ascending);
        list.Assign(mine.Branches());
        list.SortBy(c.key, true);
        EXPECT_EQ(Numbers(list), c.descending);
    }
}

// A remark that begins another comes first; empty remarks first of all;
// equal remarks keep their order in both directions; a character with no
// Windows-1251 byte sorts as '?'; a zero byte still counts.
TEST_F(MineSorting, RemarksByBytesThenLength)
{
    Node(mine, 1, 0, 0, 0);
    Node(mine, 2, 10, 0, 0);
    const std::pair<int, QString> remarks[] = {
        {1, QStringLiteral("аб")},
        {2, QString()},
        {3, QStringLiteral("а")},
        {4, QStringLiteral("?")},
        {5, QStringLiteral("аб")},
        {6, QStringLiteral("\u4e2d")},
        {7, QString()},
        {8, QStringLiteral("Z")},
        {9, QStringLiteral("Z") + QChar(0)},
        {10, QStringLiteral("Штрек №12")},
        {11, QStringLiteral("Штрек №1")},
    };
    for (const auto& [n, remark] : remarks)
        (new TBranch(&mine, n, 1, 2))->SetRemark(remark);
    TInfoBranchList list(&mine);
    list.Assign(mine.Branches());
    list.SortBy(5, false);
    // Empty remarks 2 and 7 first; "?" (4) and the character with no Windows-1251 byte (6) compare
    // equal and keep list order; "Z" before "Z" plus a zero byte, being shorter; "Штрек №1" before
    // "Штрек №12"; "а" before the two "аб".
    EXPECT_EQ(Numbers(list), (std::vector<int>{2, 7, 4, 6, 8, 9, 11, 10, 3, 1, 5}));
    list.Assign(mine.Branches());
    list.SortBy(5, true);
    // Descending reverses the groups, yet equal remarks keep list order: 1 before 5, 4 before 6, 2
    // before 7.
    EXPECT_EQ(Numbers(list), (std::vector<int>{1, 5, 3, 10, 11, 9, 8, 4, 6, 2, 7}));
}

TEST(MineLists, NumbersMembershipAndModifiedFlag)
{
    TMine mine;
    for (int n : {7, 1, 7, 2, 7})
        new TUzel(&mine, n);
    TInfoUzelList info(&mine);
    info.Assign(mine.Uzels());
    for (const TMineObjectList* list : {static_cast<const TMineObjectList*>(&mine.Uzels()),
                                        static_cast<const TMineObjectList*>(&info)}) {
        // Nodes 7, 1, 7, 2, 7 sit at indexes 0..4; the second argument is where the search starts,
        // so from 1 it finds 2, from 3 it finds 4 and from 5 nothing.
        EXPECT_EQ(list->IndexOfNumber(7, 0), 0);
        EXPECT_EQ(list->IndexOfNumber(7, 1), 2);
        EXPECT_EQ(list->IndexOfNumber(7, 3), 4);
        EXPECT_EQ(list->IndexOfNumber(7, 5), -1);
        EXPECT_EQ(list->IndexOfNumber(3, 0), -1);
    }

    TChangeLog log(mine);
    TUzel* extra = new TUzel(&mine, 9);
    EXPECT_EQ(log.Take(), std::vector<int>{0});
    // Adding to and removing from an info list reports nothing and leaves the node in the mine.
    info.Add(extra);
    info.Remove(extra);
    EXPECT_EQ(log.Take(), std::vector<int>{});
    EXPECT_TRUE(mine.Uzels().Contains(extra));
    mine.Uzels().Remove(extra); // an owning list frees it
    EXPECT_EQ(log.Take(), std::vector<int>{0});
    // Back to the five original nodes once the extra one is freed.
    EXPECT_EQ(mine.Uzels().Count(), 5);
    EXPECT_EQ(mine.FindUzel(9), nullptr);
}

TEST(MineSelection, CountsFlagsAndClasses)
{
    TMine mine;
    std::vector<TUzel*> nodes;
    for (int n = 1; n <= 3; ++n)
        nodes.push_back(new TUzel(&mine, n));
    TBranch* w1 = new TBranch(&mine, 1, 1, 2);
    TBranch* w2 = new TBranch(&mine, 2, 2, 3);
    TChangeLog log(mine);
    // Selected in the order node 1, working 1, node 2, working 2, node 3.
    nodes[0]->SetSelected(true);
    w1->SetSelected(true);
    nodes[1]->SetSelected(true);
    w2->SetSelected(true);
    nodes[2]->SetSelected(true);
    EXPECT_EQ(mine.Selection().UzelCount(), 3);
    EXPECT_EQ(mine.Selection().OtherCount(), 2);
    EXPECT_EQ(mine.Selection().CountClass<TBranch>(), 2);

    TInfoBranchList collected(&mine);
    mine.Selection().CollectClass<TBranch>(collected);
    // Collected workings come out in reverse of the order they were selected in.
    EXPECT_EQ(Items(collected), (std::vector<const TMineObject*>{w2, w1}));

    TInfoUzelList ends(&mine);
    CollectObjectNodes(collected, ends);
    // The end nodes of working 2 (nodes 2 and 3), then those of working 1, where only node 1 is
    // new; each node appears once.
    EXPECT_EQ(Items(ends), (std::vector<const TMineObject*>{nodes[1], nodes[2], nodes[0]}));

    delete w2; // leaves the selection
    EXPECT_EQ(mine.Selection().OtherCount(), 1);
    TUzel* extra = new TUzel(&mine, 9);
    extra->SetSelected(true);
    EXPECT_EQ(mine.Selection().UzelCount(), 4);
    delete extra;
    EXPECT_EQ(mine.Selection().UzelCount(), 3);
    EXPECT_EQ(mine.Selection().OtherCount(), 1);
    // RemoveClass returns how many it removed and clears their Selected flags, leaving the working
    // selected.
    EXPECT_EQ(mine.Selection().RemoveClass<TUzel>(), 3);
    EXPECT_EQ(mine.Selection().UzelCount(), 0);
    EXPECT_EQ(mine.Selection().OtherCount(), 1);
    for (TUzel* u : nodes)
        EXPECT_FALSE(u->Selected());
    EXPECT_TRUE(w1->Selected());
    mine.Selection().Clear();
    EXPECT_FALSE(w1->Selected());
    EXPECT_EQ(mine.Selection().OtherCount(), 0);
    // Selection changes the model in no way the document cares about.
    EXPECT_EQ(log.Take(), (std::vector<int>{0, 0, 0})); // only list membership
}
