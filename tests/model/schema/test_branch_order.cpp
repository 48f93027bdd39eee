/*
 * Covers the order in which workings are drawn on the schema: the closest-approach geometry, small
 * mines with known orders, and random or degenerate mines checked against the reference order in
 * literal_order::Order, including its relation count. Mines are built from node and working specs
 * in list order, and results are compared as lists of working numbers. The second half runs
 * RebuildBranchOrder on a schema view, where a recording progress object and a busy counter show
 * how the rebuild reports progress. It also checks that the rebuild leaves the document unmodified
 * and the schema list and visible list unchanged when event processing throws.
 */
#include "model/schema/BranchOrder.h"

#include "model/base/Progress.h"
#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/Uzel.h"
#include "model/schema/SchemaView.h"
#include "tests/model/schema/SchemaTestSupport.h"
#include "tests/model/support/LiteralBranchOrder.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

// A node by number with plan coordinates X, Y and elevation Z.
struct TNodeSpec {
    int Number;
    double X, Y, Z;
};
// A working by number with the numbers of its begin and end nodes, which need not exist in the
// mine.
struct TWorkSpec {
    int Number, Begin, End;
};

// Nodes and workings are created in spec order, so the mine's lists keep that order, which the
// expected "mine order" results rely on.
void Build(TMine& Mine, const std::vector<TNodeSpec>& Nodes, const std::vector<TWorkSpec>& Works)
{
    for (const TNodeSpec& n : Nodes) {
        auto* u = new TUzel(&Mine, n.Number);
        u->SetX(n.X);
        u->SetY(n.Y);
        u->SetZ(n.Z);
    }
    for (const TWorkSpec& w : Works)
        new TBranch(&Mine, w.Number, w.Begin, w.End);
}

// Working numbers in draw order, so orders compare as plain int vectors.
std::vector<int> Numbers(const std::vector<TBranch*>& Order)
{
    std::vector<int> out;
    for (const TBranch* w : Order)
        out.push_back(w->Number());
    return out;
}

std::vector<int> Numbers(const TInfoBranchList& List)
{
    std::vector<int> out;
    for (const TMineObject* o : List)
        out.push_back(o->Number());
    return out;
}

// Records the start arguments, each set position and how many times the bar started and ended; the
// -1 defaults show a start that never happened.
struct TRecordingProgress : IProgress {
    int Starts = 0, Ends = 0, StartMin = -1, StartStep = -1, StartMax = -1;
    std::vector<int> Positions;
    void StartProgress(const QString&, int Min, int Step, int Max) override
    {
        ++Starts;
        StartMin = Min;
        StartStep = Step;
        StartMax = Max;
    }
    void SetStatusText(const QString&) override { }
    void SetProgress(int Position) override { Positions.push_back(Position); }
    void StepProgress(int) override { }
    void EndProgress() override { ++Ends; }
};

} // namespace

// ClosestApproach reports whether segments i and j come strictly closer than the margin and writes
// the nearest end point; for j from (0,9) to (50,2) its end lies 2 from line i, so (50,2) wins.
TEST(BranchOrder, ClosestApproachPicksTheNearestEndToTheOtherLine)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct TCase {
        const char* what;
        double seg[8]; // Bi, Ei, Bj, Ej
        double m;
        bool near;
        double px, py;
    } cases[] = {
        {"parallel 5 apart, first end of j wins the tie", {0, 0, 100, 0, 0, 5, 100, 5}, 6, true, 0, 5},
        {"parallel 7 apart", {0, 0, 100, 0, 0, 7, 100, 7}, 6, false, 0, 7},
        {"exactly the margin apart is not near", {0, 0, 100, 0, 0, 6, 100, 6}, 6, false, 0, 6},
        {"end of j nearer than begin", {0, 0, 100, 0, 0, 9, 50, 2}, 6, true, 50, 2},
        {"an end of i nearest to line j", {0, 1, 10, 0.5, 20, 30, 20, -30}, 11, true, 10, 0.5},
        // Far along the carrier line still counts: the box test keeps it out.
        {"on the line beyond the segment", {0, 0, 10, 0, 500, 0, 600, 3}, 1, true, 500, 0},
        {"i of no length: j's line decides", {5, 3, 5, 3, 0, 0, 10, 0}, 6, true, 5, 3},
        {"both of no length", {5, 3, 5, 3, 5, 4, 5, 4}, 6, false, nan, nan},
    };
    for (const TCase& c : cases) {
        // NaN starting values mean a row whose expected point is NaN skips the point check, as in
        // the case of two zero-length segments.
        double px = nan, py = nan;
        const double* s = c.seg;
        EXPECT_EQ(ClosestApproach(px, py, c.m, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]), c.near)
            << c.what;
        if (!std::isnan(c.px)) {
            EXPECT_EQ(px, c.px) << c.what;
            EXPECT_EQ(py, c.py) << c.what;
        }
    }
}

// Each mine is ordered with margin 6 and must match the reference; where an expected order is
// given, a lower working comes first, e.g. end-Z sums 10 against 20 put working 2 before 1.
TEST(BranchOrder, SmallMinesPlaceLowerWorkingsFirst)
{
    struct TCase {
        const char* what;
        std::vector<TNodeSpec> nodes;
        std::vector<TWorkSpec> works;
        std::vector<int> order;
    } cases[] = {
        {"shared node: larger Z sum later",
         {{1, 0, 0, 10}, {2, 100, 0, 10}, {3, 0, 100, 0}},
         {{1, 1, 2}, {2, 1, 3}},
         {2, 1}},
        {"shared node: equal sums stay unrelated, in mine order",
         {{1, 0, 0, 10}, {2, 100, 0, 0}, {3, 0, 100, 0}},
         {{1, 1, 2}, {2, 1, 3}},
         {1, 2}},
        {"crossing at 20 m and 10 m: the 10 m one first",
         {{1, 0, 50, 20}, {2, 100, 50, 20}, {3, 50, 0, 0}, {4, 50, 100, 20}},
         {{1, 1, 2}, {2, 3, 4}},
         {2, 1}},
        {"parallel 5 m apart are related",
         {{1, 0, 0, 30}, {2, 100, 0, 30}, {3, 0, 5, 0}, {4, 100, 5, 0}},
         {{1, 1, 2}, {2, 3, 4}},
         {2, 1}},
        {"parallel 7 m apart are not",
         {{1, 0, 0, 30}, {2, 100, 0, 30}, {3, 0, 7, 0}, {4, 100, 7, 0}},
         {{1, 1, 2}, {2, 3, 4}},
         {1, 2}},
        // A (40) below B below C (60), D apart; mine order C, D, A, B.
        {"A below B below C, D unrelated",
         {{1, 0, 0, 0},
          {2, 100, 0, 0},
          {3, 50, -50, 10},
          {4, 50, 50, 10},
          {5, 0, 20, 20},
          {6, 100, 20, 20},
          {7, 1000, 1000, 0},
          {8, 1100, 1000, 0}},
         {{40, 5, 6}, {41, 7, 8}, {42, 1, 2}, {43, 3, 4}},
         {42, 43, 40, 41}},
        {"a missing end node lands among the unrelated",
         {{1, 0, 50, 20}, {2, 100, 50, 20}, {3, 50, 0, 0}, {5, 0, 0, 50}, {6, 100, 100, 50}},
         {{1, 5, 6}, {2, 3, 4}, {3, 1, 2}},
         {3, 1, 2}},
        {"a cycle still places everyone",
         // 1 over 2 at their crossing, 2 over 3, 3 over 1.
         {{1, 0, 0, 10}, {2, 100, 0, 10}, {3, 100, -50, 20}, {4, 0, 50, 0}, {5, 20, -50, 0}, {6, 20, 60, 20}},
         {{1, 1, 2}, {2, 3, 4}, {3, 5, 6}},
         {}},
    };
    for (const TCase& c : cases) {
        TMine mine;
        Build(mine, c.nodes, c.works);
        const std::vector<int> got = Numbers(BranchDrawOrder(mine, 6));
        EXPECT_EQ(got, Numbers(literal_order::Order(mine, 6))) << c.what;
        // An empty expected order, used for the cycle, checks only that every working is placed
        // once.
        if (!c.order.empty())
            EXPECT_EQ(got, c.order) << c.what;
        else
            EXPECT_EQ(got.size(), c.works.size()) << c.what;
    }
}

namespace {

// Mines built to stress the relation: shared nodes, shafts (no plan length),
// crossings, collinear and parallel pairs at and around the margin, equal
// elevations, loops, missing nodes, and a few far-off coordinates.
void RandomMine(TMine& Mine, int Workings, std::uint32_t Seed, double M)
{
    // The seed alone fixes the mine, so a failing seed can be rerun exactly.
    std::mt19937 rng(Seed);
    auto uni = [&](int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(rng); };
    // The plan area grows with the working count: 40 workings with a draw of 2 give a span of 20 +
    // 40 = 60.
    const int span = 20 + uni(0, 3) * Workings / 2;
    const int zLevels = uni(1, 4);
    std::vector<TUzel*> nodes;
    auto addNode = [&](double X, double Y, double Z) {
        auto* u = new TUzel(&Mine, int(nodes.size()) + 1);
        u->SetX(X);
        u->SetY(Y);
        u->SetZ(Z);
        nodes.push_back(u);
        return u;
    };
    // Between 0.3 and 1.5 nodes per working, at least 3: 40 workings and a draw of 15 give 60
    // nodes.
    const int nodeCount = std::max(3, Workings * uni(3, 15) / 10);
    for (int k = 0; k < nodeCount; ++k) {
        // About one node in ten sits straight above an earlier one, 10 to 30 higher, giving
        // workings with no plan length.
        if (k > 0 && uni(0, 9) == 0) { // a shaft above another node
            const TUzel* below = nodes[size_t(uni(0, k - 1))];
            addNode(below->GetX(), below->GetY(), below->GetZ() + 10 * uni(1, 3));
        } else {
            // Elevations are multiples of 10 up to zLevels, with a quarter of them shifted by a
            // half-metre step to make near-equal sums.
            addNode(uni(0, span), uni(0, span),
                    10 * uni(0, zLevels) + (uni(0, 3) == 0 ? uni(0, 9) * 0.5 : 0));
        }
    }
    if (uni(0, 19) == 0)
        addNode(1e15, -1e15, 0); // beyond what the grid bins
    int number = 1;
    auto addWork = [&](int B, int E) { new TBranch(&Mine, number++, B, E); };
    // Of 20 kinds, 0 uses end number n+1000, 1 a loop, 2 to 4 a parallel pair, 5 to 12 a local
    // working and the rest any two nodes; a pair with room for only one more working falls to the
    // local kind.
    while (number <= Workings) {
        const int kind = uni(0, 19);
        const int n = int(nodes.size());
        if (kind == 0) {
            addWork(uni(1, n), n + 1000); // missing end
        } else if (kind == 1) {
            const int b = uni(1, n);
            addWork(b, b); // loop on one node
        } else if (kind <= 4 && number + 1 <= Workings) {
            // A pair parallel to an axis, the offset at, under or over M.
            const double offs[] = {M, M - 1, M + 1, 0, M / 2, M - 1e-9};
            const double d = offs[uni(0, 5)];
            const double x = uni(0, span), y = uni(0, span), len = uni(1, 40);
            const double z1 = 10 * uni(0, zLevels), z2 = 10 * uni(0, zLevels);
            const bool alongX = uni(0, 1) == 0;
            TUzel* a = addNode(x, y, z1);
            TUzel* b = alongX ? addNode(x + len, y, z1) : addNode(x, y + len, z1);
            // The second working starts up to 5 off along the axis and its end may differ by 1 in
            // elevation, so the pair is parallel but not aligned.
            TUzel* c = alongX ? addNode(x + uni(-5, 5), y + d, z2) : addNode(x + d, y + uni(-5, 5), z2);
            TUzel* e = alongX ? addNode(c->GetX() + len, y + d, z2 + uni(-1, 1))
                              : addNode(x + d, c->GetY() + len, z2 + uni(-1, 1));
            addWork(a->Number(), b->Number());
            addWork(c->Number(), e->Number());
        } else if (kind <= 12) {
            const int b = uni(1, n);
            // Clamping keeps a local end within the node numbers 1 to n.
            addWork(b, std::clamp(b + uni(-4, 4), 1, n)); // local
        } else {
            addWork(uni(1, n), uni(1, n)); // anywhere
        }
    }
}

} // namespace

// Each row gives a working count and how many seeds to try; the margin cycles by seed, using 6
// twice, and ASSERT stops at the first mismatch.
TEST(BranchOrder, RandomMinesMatchTheLiteralOrder)
{
    struct TCase {
        int workings;
        int seeds;
    } cases[] = {{1, 3}, {2, 20}, {3, 40}, {5, 60}, {12, 60}, {40, 40}, {150, 20}, {600, 6}, {2000, 3}};
    const double margins[] = {6, 0.6, 60, 6};
    for (const TCase& c : cases)
        for (int seed = 0; seed < c.seeds; ++seed) {
            const double m = margins[seed % 4];
            TMine mine;
            RandomMine(mine, c.workings, std::uint32_t(seed * 7919 + c.workings), m);
            TBranchOrderStats stats;
            TBranchOrderRun run;
            run.Stats = &stats;
            std::int64_t relations = 0;
            const auto expected = literal_order::Order(mine, m, &relations);
            ASSERT_EQ(BranchDrawOrder(mine, m, run), expected)
                << c.workings << " workings, seed " << seed << ", M " << m;
            // The optimised order must test exactly as many related pairs as the reference, and
            // its box-test pairs cannot exceed its candidate pairs.
            EXPECT_EQ(stats.Relations, relations) << c.workings << " " << seed;
            EXPECT_LE(stats.BoxPairs, stats.CandidatePairs);
        }
}

// Nodes at 1e14, NaN and infinity must not break the order: both margins must still give the
// reference order.
TEST(BranchOrder, FarOffAndUndefinedCoordinatesAreStillTested)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    TMine mine;
    // 1 and 2 share node 2 far out; 3 has a NaN end and shares node 5 with 4.
    Build(mine,
          {{1, 0, 0, 0},
           {2, 1e14, 1e14, 5},
           {3, 0, 10, 9},
           {4, nan, 0, 1},
           {5, 20, 20, 3},
           {6, inf, 0, 0},
           {7, 5, -5, 0}},
          {{1, 1, 2}, {2, 2, 3}, {3, 4, 5}, {4, 5, 6}, {5, 7, 1}, {6, 1, 3}});
    for (double m : {6.0, 600.0})
        EXPECT_EQ(BranchDrawOrder(mine, m), literal_order::Order(mine, m)) << m;
}

namespace {

// The view reads the fixture's document, and the run reports into the recording progress and the
// busy counter.
struct BranchOrderRebuild : ::testing::Test {
    TDocumentState doc;
    TSchemaView view;
    TSettingsParams params{view.Settings};
    TRecordingProgress progress;
    int busy = 0;
    TBranchOrderRun run;

    void SetUp() override
    {
        params.Params.VisibleObjects = 0;
        run.Progress = &progress;
        run.BusyCounter = &busy;
    }
    // Four workings on the schema, drawn in mine order; 1 crosses over 2.
    void FourWorkings()
    {
        Build(doc.Mine(),
              {{1, 0, 50, 20},
               {2, 100, 50, 20},
               {3, 50, 0, 0},
               {4, 50, 100, 0},
               {5, 500, 500, 0},
               {6, 600, 500, 0}},
              {{1, 1, 2}, {2, 3, 4}, {3, 5, 6}, {4, 6, 5}});
        // Every working is put on the schema in mine order, then the document is marked unmodified
        // so the tests can show the rebuild does not mark it.
        for (TMineObject* o : doc.Mine().Branches())
            doc.SchemaBranches().Add(o);
        doc.SetModified(false);
        view.SetDocument(&doc);
    }
};

} // namespace

// Working 1 at Z 20 crosses working 2 at Z 0, so 2 comes first; the bar runs 0 to 1000 in steps of
// 1, its positions never fall, and it ends at 1000.
TEST_F(BranchOrderRebuild, ReplacesTheListAndTheVisibleOnesWithoutMarkingModified)
{
    FourWorkings();
    // Working 3 was taken off the schema: the rebuild puts every working back.
    doc.SchemaBranches().Remove(doc.Mine().Branches()[2]);
    view.BuildVisibleBranches();
    RebuildBranchOrder(view, run);
    EXPECT_EQ(Numbers(doc.SchemaBranches()), (std::vector<int>{2, 1, 3, 4}));
    EXPECT_EQ(Numbers(view.VisibleBranches()), (std::vector<int>{2, 1, 3, 4}));
    EXPECT_FALSE(doc.Modified());
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(progress.Starts, 1);
    EXPECT_EQ(progress.Ends, 1);
    EXPECT_EQ(progress.StartMin, 0);
    EXPECT_EQ(progress.StartStep, 1);
    EXPECT_EQ(progress.StartMax, 1000);
    ASSERT_FALSE(progress.Positions.empty());
    EXPECT_TRUE(std::is_sorted(progress.Positions.begin(), progress.Positions.end()));
    EXPECT_EQ(progress.Positions.back(), 1000);
}

// At zoom 1, M = 6 is under the 8 m gap and mine order stays; at zoom 2, M = 9 relates them and
// the lower working 2 comes first.
TEST_F(BranchOrderRebuild, MarginFollowsTheObjectScale)
{
    // Parallel 8 m apart, the upper one first in mine order: related only
    // once M = 6 x ObjScale exceeds 8 (ObjScale 1 at zoom 1, 1.5 at zoom 2).
    Build(doc.Mine(), {{1, 0, 0, 30}, {2, 100, 0, 30}, {3, 0, 8, 0}, {4, 100, 8, 0}}, {{1, 1, 2}, {2, 3, 4}});
    view.SetDocument(&doc);
    for (double zoom : {1.0, 2.0}) {
        view.SetZoom(zoom);
        RebuildBranchOrder(view, run);
        const bool related = zoom > 1;
        EXPECT_EQ(Numbers(doc.SchemaBranches()),
                  related ? (std::vector<int>{2, 1}) : (std::vector<int>{1, 2}))
            << "ObjScale " << view.ObjScale();
    }
}

// With no workings the rebuild still starts and ends the bar once and leaves the busy counter at
// 0.
TEST_F(BranchOrderRebuild, EmptyMineOnlyStartsAndEndsTheBar)
{
    view.SetDocument(&doc);
    RebuildBranchOrder(view, run);
    EXPECT_EQ(doc.SchemaBranches().Count(), 0);
    EXPECT_EQ(progress.Starts, 1);
    EXPECT_EQ(progress.Ends, 1);
    EXPECT_EQ(busy, 0);
    EXPECT_FALSE(doc.Modified());
}

// ProcessEvents sees the busy counter at 1; with four workings it runs 4 + 3 + 1 = 8 times in one
// round.
TEST_F(BranchOrderRebuild, BusyWhileEventsRunAndAtRestAfterAThrow)
{
    FourWorkings();
    int calls = 0, busyInside = -1;
    run.ProcessEvents = [&] {
        ++calls;
        busyInside = busy;
    };
    TBranchOrderStats stats;
    run.Stats = &stats;
    RebuildBranchOrder(view, run);
    EXPECT_EQ(busyInside, 1);
    // Once per working set up, per working but the last tested, per round.
    EXPECT_EQ(calls, 4 + 3 + stats.Rounds);
    EXPECT_EQ(stats.Rounds, 1);

    const std::vector<int> before = Numbers(doc.SchemaBranches());
    // A copy of the visible pointers, to show a failed rebuild leaves the view's list as it was.
    const std::vector<TBranch*> visible = view.VisibleBranches();
    // Throwing at call 1, 6 or 8 stops the rebuild during set-up, during testing and in the round.
    for (int throwAt : {1, 6, 8}) {
        calls = 0;
        // The recorder is reset so Ends counts only this run's end.
        progress = {};
        run.ProcessEvents = [&] {
            if (++calls == throwAt)
                throw std::runtime_error("stop");
        };
        EXPECT_THROW(RebuildBranchOrder(view, run), std::runtime_error) << throwAt;
        EXPECT_EQ(busy, 0) << throwAt;
        EXPECT_EQ(progress.Ends, 1) << throwAt;
        EXPECT_EQ(Numbers(doc.SchemaBranches()), before) << throwAt;
        EXPECT_EQ(view.VisibleBranches(), visible) << throwAt;
    }
}
