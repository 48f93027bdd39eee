/*
 * Checks FindFreeNumbers, which writes a node section and a branch section of numbering gaps to
 * the check list and closes the run with an empty line. Each section has a header followed by its
 * gap lines. The table-driven test builds nodes only, so the branch header always carries the
 * no-gap suffix. It compares the text and also the message behind each line: the header has kind
 * mkNone and FirstFree -1. Each gap message names the object the gap leads to and the first free
 * number. Two further tests cover a rerun after other check output, host and progress reporting,
 * and cleanup when progress throws.
 */
#include "tests/model/support/CheckFixture.h"

#include <gtest/gtest.h>

namespace {

const QString kNodes = QStringLiteral("Номера узлов ...");
const QString kBranches = QStringLiteral("Номера ветвей ...");
const QString kNone = QStringLiteral(" .. разрывов в нумерации не найдено");

// Line for one free number; gaps of up to three missing numbers are written as one such line per
// number, as ThreeMissingAreSingles expects.
QString One(int N)
{
    return QStringLiteral(" - найден свободный номер %1").arg(N);
}
// Line for a gap of four or more missing numbers, from the first to the last free number.
QString Range(int A, int B)
{
    return QStringLiteral(" - найдены свободные номера %1 - %2").arg(A).arg(B);
}

struct TGapCase {
    const char* Name;
    std::vector<int> Nodes;
    QStringList NodeLines;      // after the header
    bool NodeSuffix;            // the header ends in the no-gap suffix
    std::vector<int> LeadsTo;   // number of the object of each gap line
    std::vector<int> FirstFree; // of each gap line
};

class FreeNumberCases : public ::testing::TestWithParam<TGapCase> {};

TEST_P(FreeNumberCases, ListsTheGaps)
{
    const TGapCase& c = GetParam();
    TCheckBed b;
    for (int n : c.Nodes)
        b.Node(n);
    b.Checks.FindFreeNumbers();
    // Only the node header depends on the case; the branch header always has the suffix, and an
    // empty line ends the run.
    QStringList expected{c.NodeSuffix ? kNodes + kNone : kNodes};
    expected << c.NodeLines << kBranches + kNone << QString();
    EXPECT_EQ(b.Lines(), expected);
    // Message 0 is the header, so gap line i is message 1 + i.
    for (int i = 0; i < c.NodeLines.size(); ++i) {
        auto* m = static_cast<const TFreeNumsMsg*>(b.List.Message(1 + i));
        EXPECT_EQ(m->Kind, mkUzel);
        EXPECT_EQ(m->Number, c.LeadsTo[size_t(i)]);
        EXPECT_EQ(m->FirstFree, c.FirstFree[size_t(i)]);
    }
    auto* header = static_cast<const TFreeNumsMsg*>(b.List.Message(0));
    EXPECT_EQ(header->Kind, mkNone);
    EXPECT_EQ(header->FirstFree, -1);
}

// First row traced: the nodes sort to 1, 2, 5, 6, 12. The gap 3-4 has two missing numbers and
// gives two single lines leading to node 2; the gap 7-11 has five and gives one range line leading
// to node 6. Counting starts at 1, so nothing below one is free, and a repeated number drops the
// suffix without writing a line.
const TGapCase kGapCases[] = {
    {"SinglesAndRange", {12, 5, 1, 6, 2}, {One(3), One(4), Range(7, 11)}, false, {2, 2, 6}, {3, 4, 7}},
    {"GapBeforeTheFirst", {3, 4}, {One(1), One(2)}, false, {3, 3}, {1, 2}},
    {"NoNodes", {}, {}, true, {}, {}},
    {"RepeatedNumberIsABreakWithoutLine", {1, 1, 2}, {}, false, {}, {}},
    {"FourMissingMakeARange", {1, 6}, {Range(2, 5)}, false, {1}, {2}},
    {"ThreeMissingAreSingles", {1, 5}, {One(2), One(3), One(4)}, false, {1, 1, 1}, {2, 3, 4}},
    {"NothingBelowOne", {-5, 3}, {One(1), One(2)}, false, {-5, -5}, {1, 2}},
    {"RangeStartsAtOne", {-10, 0, 10}, {Range(1, 9)}, false, {0}, {1}},
};

INSTANTIATE_TEST_SUITE_P(FreeNumbers, FreeNumberCases, ::testing::ValuesIn(kGapCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Nodes 1 and 2 with workings 1 and 3 leave branch number 2 free. Running twice must leave a
// single free-number section after the topology lines, not two.
TEST(FreeNumbers, WorkingGapsCheckLinesStayAndPanelShows)
{
    TCheckBed b;
    TFakeHost host;
    TFakeProgress progress;
    b.Checks.SetHost(&host);
    b.Checks.SetProgress(&progress);
    b.Node(1);
    b.Node(2);
    b.Working(1, 1, 2);
    b.Working(3, 1, 2);
    b.Checks.CheckTopology();
    const int checkLines = b.List.Count();
    b.Checks.FindFreeNumbers();
    b.Checks.FindFreeNumbers();
    const QStringList lines = b.Lines().L;
    ASSERT_EQ(lines.size(), checkLines + 4);
    EXPECT_EQ(lines.mid(checkLines),
              (QStringList{kNodes + kNone, kBranches, One(2), QString()}));
    // The branch gap message sits two lines into the section and points at working 1, the number
    // below the gap.
    auto* gap = static_cast<const TFreeNumsMsg*>(b.List.Message(checkLines + 2));
    EXPECT_EQ(gap->Kind, mkBranch);
    EXPECT_EQ(gap->Number, 1);
    // The host selects the section's header and shows the panel; with two nodes and two workings
    // progress reaches its maximum of 4 and stops.
    EXPECT_EQ(host.Selected, checkLines);
    EXPECT_TRUE(host.PanelVisible);
    EXPECT_EQ(progress.StartText, QStringLiteral("Сбор информации ..."));
    EXPECT_EQ(progress.Step, 2);
    EXPECT_EQ(progress.Max, 4);
    EXPECT_EQ(progress.Position, 4);
    EXPECT_FALSE(progress.Running);
    // Sorting the copies leaves the mine's own lists as they were and the
    // shared direction ascending.
    EXPECT_EQ(b.Mine.Branches()[1]->Number(), 3);
    EXPECT_FALSE(BranchSortDesc());
}

TEST(FreeNumbers, ProgressEndsWhenAnExceptionPasses)
{
    TCheckBed b;
    TFakeProgress progress;
    // ThrowAfterSteps 0 makes the progress throw on its first step; the run must still end
    // progress and bring the busy count back to zero.
    progress.ThrowAfterSteps = 0;
    b.Checks.SetProgress(&progress);
    b.Node(1);
    EXPECT_THROW(b.Checks.FindFreeNumbers(), std::runtime_error);
    EXPECT_FALSE(progress.Running);
    EXPECT_EQ(b.Busy, 0);
}

} // namespace
