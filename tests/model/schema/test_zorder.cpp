/*
 * Checks two drawing-order helpers on small mines built from line segments. BranchesOverlap tells
 * whether two workings come within a margin of each other, and MoveZOrder reorders a list of
 * workings for a command. TZMine turns each segment into a working on two nodes of its own and
 * prints an order as letters taken from working numbers. The whole moves run on workings placed
 * far apart, and the step moves on crossing and separate ones. Every call uses the margin 6.
 */
#include "model/schema/ZOrder.h"

#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One working's two end points in schema coordinates.
struct TSeg {
    double X1, Y1, X2, Y2;
};

// Workings named 'A', 'B', ... in list order, each on two nodes of its own.
struct TZMine {
    TMine mine;
    std::vector<TBranch*> list;

    explicit TZMine(const std::vector<TSeg>& Segs)
    {
        int n = 1;
        for (const TSeg& s : Segs) {
            for (auto [x, y] : {std::pair{s.X1, s.Y1}, std::pair{s.X2, s.Y2}}) {
                auto* u = new TUzel(&mine, n++);
                // The overlap cases rest only on these 2D coordinates.
                u->SetX2D(float(x));
                u->SetY2D(float(y));
            }
            // After both nodes are made, n is two past them, so n - 2 and n - 1 are this segment's
            // nodes; the first segment gives working 1 on nodes 1 and 2.
            list.push_back(new TBranch(&mine, int(list.size()) + 1, n - 2, n - 1));
        }
    }
    void Select(const std::string& Names)
    {
        // 'A' selects the first working in list order, 'B' the second, and so on.
        for (char c : Names)
            list[size_t(c - 'A')]->SetSelected(true);
    }
    static std::string Names(const std::vector<TBranch*>& List)
    {
        std::string s;
        // Letters come from working numbers, not from positions, so a reordered list prints its
        // new order.
        for (const TBranch* w : List)
            s += char('A' + w->Number() - 1);
        return s;
    }
};

TEST(ZOrderOverlap, TableOfPairs)
{
    const struct {
        const char* Name;
        TSeg I, J;
        bool Overlap;
    } cases[] = {
        {"grown boxes apart", {0, 0, 100, 0}, {0, 20, 100, 20}, false},
        {"segments cross", {0, 0, 100, 100}, {0, 100, 100, 0}, true},
        {"end point nearer than m", {0, 0, 100, 0}, {50, 4, 50, 50}, true},
        {"end point at m exactly", {0, 0, 100, 0}, {50, 6, 50, 50}, false},
        {"boxes meet, lines far", {0, 0, 100, 0}, {50, 8, 50, 50}, false},
        {"same segment", {0, 0, 100, 0}, {0, 0, 100, 0}, true},
    };
    for (const auto& c : cases) {
        TZMine z({c.I, c.J});
        EXPECT_EQ(BranchesOverlap(z.list[0], z.list[1], 6), c.Overlap) << c.Name;
        // Each pair is also checked swapped, so the answer must not depend on argument order.
        EXPECT_EQ(BranchesOverlap(z.list[1], z.list[0], 6), c.Overlap) << c.Name << " (swapped)";
    }
}

TEST(ZOrderOverlap, WorkingsWithoutNodesOverlapNothing)
{
    TZMine z({{0, 0, 100, 0}});
    // One missing node is enough: loose still has node 1 but overlaps nothing, and bare does not
    // even overlap itself.
    auto* loose = new TBranch(&z.mine, 9, 1, 77); // node 77 does not exist
    auto* bare = new TBranch(&z.mine, 10, 88, 99);
    EXPECT_FALSE(BranchesOverlap(z.list[0], loose, 6));
    EXPECT_FALSE(BranchesOverlap(bare, z.list[0], 6));
    EXPECT_FALSE(BranchesOverlap(bare, bare, 6));
}

// Eight workings that do not touch one another: the whole moves do not
// look at geometry.
std::vector<TSeg> Apart(int N)
{
    std::vector<TSeg> s;
    for (int i = 0; i < N; ++i)
        s.push_back({0, 100.0 * i, 50, 100.0 * i});
    return s;
}

// zoToTop gathers the selected at the list's end and zoToBottom at its start, each keeping their
// order among themselves. An empty, full or already placed selection leaves the order as it was,
// and so does the command 7.
TEST(ZOrderMoves, ToTopAndToBottomKeepTheSelectedOrder)
{
    const struct {
        const char* Selected;
        int Command;
        const char* Order;
    } cases[] = {
        {"CF", zoToTop, "ABDEGHCF"}, // indices 2, 5 end at 6, 7
        {"DG", zoToBottom, "DGABCEFH"}, // indices 3, 6 end at 0, 1
        {"GH", zoToTop, "ABCDEFGH"},          {"AB", zoToBottom, "ABCDEFGH"}, {"", zoToTop, "ABCDEFGH"},
        {"ABCDEFGH", zoToBottom, "ABCDEFGH"}, {"CF", 7, "ABCDEFGH"},
    };
    for (const auto& c : cases) {
        TZMine z(Apart(8));
        z.Select(c.Selected);
        EXPECT_EQ(TZMine::Names(MoveZOrder(z.list, c.Command, 6)), c.Order)
            << c.Selected << " command " << c.Command;
    }
}

// A step passes only the first later (up) or earlier (down) unselected working that overlaps the
// selection, landing just beyond it. In {h, far, vl, vr} with h selected, far is skipped because
// it touches nothing and h lands just after vl. vr crosses h too but is not passed, which gives
// BCAD.
TEST(ZOrderMoves, OneStepPastTheNextOverlappingWorking)
{
    const TSeg h{0, 0, 100, 0}; // horizontal
    const TSeg vl{20, -50, 20, 50}; // crosses h on the left
    const TSeg vr{80, -50, 80, 50}; // crosses h on the right, not vl
    const TSeg far{0, 500, 100, 500}; // touches nothing
    const struct {
        const char* Name;
        std::vector<TSeg> Segs;
        const char* Selected;
        int Command;
        const char* Order;
    } cases[] = {
        {"nothing later overlaps", {vl, h, far}, "B", zoStepUp, "ABC"},
        {"nothing earlier overlaps", {far, h, vl}, "A", zoStepDown, "ABC"},
        {"past the one it crosses", {h, far, vl, vr}, "A", zoStepUp, "BCAD"},
        {"down past the one it crosses", {vl, far, h}, "C", zoStepDown, "CAB"},
        // A crosses the selected B and then C: C comes before the group.
        {"up past a selected neighbour", {h, vl, vr}, "AB", zoStepUp, "CAB"},
        {"down past a selected neighbour", {vl, vr, h}, "BC", zoStepDown, "BCA"},
        {"selected ones are not passed alone", {h, vl}, "AB", zoStepUp, "AB"},
        {"to the very end", {h, vl}, "A", zoStepUp, "BA"},
    };
    for (const auto& c : cases) {
        TZMine z(c.Segs);
        z.Select(c.Selected);
        EXPECT_EQ(TZMine::Names(MoveZOrder(z.list, c.Command, 6)), c.Order) << c.Name;
    }
}

// The selected working has a missing node, so it overlaps nothing, the step finds nothing to pass
// and the list comes back equal.
TEST(ZOrderMoves, AWorkingWithoutNodesStaysWhereItIs)
{
    TZMine z({{0, 0, 100, 0}, {20, -50, 20, 50}});
    auto* loose = new TBranch(&z.mine, 3, 1, 77);
    std::vector<TBranch*> list{loose, z.list[0], z.list[1]};
    loose->SetSelected(true);
    EXPECT_EQ(MoveZOrder(list, zoStepUp, 6), list);
}

} // namespace
