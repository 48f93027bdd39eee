/*
 * Runs the topology check on small mines built in a TCheckBed and compares the message list it
 * writes, line by line. A run writes three sections: node numbers, working numbers and the
 * network. A clean section gets the Ok text on its header line. After any section reports an
 * error, every section closes with an empty line and no later header gets Ok. The other tests
 * check which objects messages point at, the progress reporting, Busy after normal and failing
 * runs, and how a second run replaces its lines and drives the host panel.
 */
#include "tests/model/support/CheckFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const QString kNodes = QStringLiteral("Проверка номеров узлов ... ");
const QString kBranches = QStringLiteral("Проверка номеров выработок ... ");
const QString kNet = QStringLiteral("Проверка топологической сети ... ");
const QString kOk = QStringLiteral("Ok");

// N is the running error number of one run, so it goes on across sections and the network section
// can start at 3.
QString E(int N, const QString& Text)
{
    return QStringLiteral("> [Ошибка %1]: ").arg(N) + Text;
}

// Nodes 1, 2, 3 on a line and workings 1 (1-2), 2 (2-3).
void Chain(TCheckBed& b)
{
    b.Node(1);
    b.Node(2);
    b.Node(3);
    b.Working(1, 1, 2);
    b.Working(2, 2, 3);
}

struct TTopologyCase {
    const char* Name;
    std::function<void(TCheckBed&)> Build;
    QStringList Expected;
};

class TopologyCases : public ::testing::TestWithParam<TTopologyCase> {};

// Besides the exact lines, Busy must be back at 0 after every case.
TEST_P(TopologyCases, WritesExactLines)
{
    TCheckBed b;
    GetParam().Build(b);
    b.Checks.CheckTopology();
    EXPECT_EQ(b.Lines(), GetParam().Expected);
    EXPECT_EQ(b.Busy, 0);
}

// With no workings the check writes one error and no section headers, whether or not nodes exist.
const TTopologyCase kTopologyCases[] = {
    {"Fine", Chain, {kNodes + kOk, kBranches + kOk, kNet + kOk}},
    {"Empty", [](TCheckBed&) {}, {E(1, QStringLiteral("Топология шахты определена не полностью"))}},
    {"NodesWithoutWorkings",
     [](TCheckBed& b) { b.Node(1); },
     {E(1, QStringLiteral("Топология шахты определена не полностью"))}},
    {"RepeatedNodes",
     [](TCheckBed& b) {
         // Number 2 is added three times. Its second and third copies give the two repeat errors,
         // and the same two copies come back as isolated nodes in the network section.
         for (int n : {1, 2, 2, 3, 2})
             b.Node(n);
         b.Working(1, 1, 2);
         b.Working(2, 2, 3);
     },
     {kNodes, E(1, QStringLiteral("повторяется узел 2")), E(2, QStringLiteral("повторяется узел 2")),
      QString(), kBranches, QString(), kNet, E(3, QStringLiteral("найден изолированный узел 2")),
      E(4, QStringLiteral("найден изолированный узел 2")), QString()}},
    {"BadNumbersLeaveLaterSectionsWithoutOk",
     [](TCheckBed& b) {
         // Node number 0 is refused. The later sections then carry only their header and a blank
         // line, with neither Ok nor errors.
         b.Node(0);
         b.Node(2);
         b.Node(3);
         b.Working(1, 0, 2);
         b.Working(2, 2, 3);
     },
     {kNodes, E(1, QStringLiteral("неверный номер узла")), QString(), kBranches, QString(), kNet,
      QString()}},
    {"BadAndRepeatedWorkingNumbers",
     [](TCheckBed& b) {
         Chain(b);
         b.Node(4);
         b.Working(-1, 3, 4);
         b.Working(2, 4, 1);
     },
     {kNodes + kOk, kBranches, E(1, QStringLiteral("неверный номер ветви")),
      E(2, QStringLiteral("повторяется выработка 2")), QString(), kNet, QString()}},
    {"LoopToMissingNode",
     [](TCheckBed& b) {
         Chain(b);
         // A working from 7 to 7 names its missing node once, not once per end, and it is still
         // reported as zero length in the network section.
         b.Working(5, 7, 7);
     },
     {kNodes + kOk, kBranches,
      E(1, QStringLiteral("выработка 5 - одинаковые номера начального и конечного узлов")),
      E(2, QStringLiteral("выработка 5 - узел 7 не определен")), QString(), kNet,
      E(3, QStringLiteral("выработка 5 - длина = 0")), QString()}},
    {"BothEndsMissing",
     [](TCheckBed& b) {
         Chain(b);
         b.Working(6, 8, 9);
     },
     {kNodes + kOk, kBranches, E(1, QStringLiteral("выработка 6 - узел 8 не определен")),
      E(2, QStringLiteral("выработка 6 - узел 9 не определен")), QString(), kNet,
      E(3, QStringLiteral("выработка 6 - длина = 0")), QString()}},
    {"ZeroLength",
     [](TCheckBed& b) {
         // Nodes 1 and 2 share coordinates, so working 1 has length 0. Working 2 runs from (5,5,5)
         // to (9,5,5), has length 4 and passes.
         b.NodeAt(1, 5, 5, 5);
         b.NodeAt(2, 5, 5, 5);
         b.NodeAt(3, 9, 5, 5);
         b.Working(1, 1, 2);
         b.Working(2, 2, 3);
     },
     {kNodes + kOk, kBranches + kOk, kNet, E(1, QStringLiteral("выработка 1 - длина = 0")), QString()}},
    {"SurfaceNodes",
     [](TCheckBed& b) {
         // Surface node 1 with two workings exceeds the limit of one, and surface node 4 with none
         // is isolated.
         b.Node(1, 0, true);
         b.Node(2);
         b.Node(3);
         b.Node(4, 0, true);
         b.Working(1, 1, 2);
         b.Working(2, 1, 3);
         b.Working(3, 2, 3);
     },
     {kNodes + kOk, kBranches + kOk, kNet,
      E(1, QStringLiteral("с поверхностным узлом №1 соединено более 1-й выработок")),
      E(2, QStringLiteral("найден изолированный узел 4")), QString()}},
    {"SevenWorkingsAtANode",
     [](TCheckBed& b) {
         // Nodes 1 and 20 each end with seven workings (number 20 plus six in the loop), one over
         // the limit of six. Their different coordinates keep working 20 clear of the zero-length
         // error.
         b.NodeAt(1, 0, 0, 0);
         b.NodeAt(20, 0, 0, 50);
         b.Working(20, 1, 20);
         for (int n = 2; n <= 7; ++n) {
             b.Node(n);
             b.Working(n, 1, n);
             b.Working(100 + n, n, 20);
         }
     },
     {kNodes + kOk, kBranches + kOk, kNet,
      E(1, QStringLiteral("с узлом №1 соединено более 6-ти выработок")),
      E(2, QStringLiteral("с узлом №20 соединено более 6-ти выработок")), QString()}},
    {"IsolatedWorking",
     [](TCheckBed& b) {
         Chain(b);
         b.Node(8);
         b.Node(9);
         b.Working(7, 8, 9);
     },
     {kNodes + kOk, kBranches + kOk, kNet, E(1, QStringLiteral("найдена изолированная выработка 7")),
      QString()}},
};

INSTANTIATE_TEST_SUITE_P(Topology, TopologyCases, ::testing::ValuesIn(kTopologyCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Message 0 is the section header with no object. Messages 1 and 2 point at the third and fifth
// node objects, the later copies of number 2, never at the first copy.
TEST(TopologyCheck, RepeatedNumbersAreAboutTheLaterObjects)
{
    TCheckBed b;
    std::vector<TUzel*> nodes;
    for (int n : {1, 2, 2, 3, 2})
        nodes.push_back(b.Node(n));
    b.Working(1, 1, 2);
    b.Working(2, 2, 3);
    b.Checks.CheckTopology();
    ASSERT_GE(b.List.Count(), 3);
    EXPECT_EQ(b.List.Message(1)->Obj.Get(), nodes[2]);
    EXPECT_EQ(b.List.Message(2)->Obj.Get(), nodes[4]);
    EXPECT_EQ(b.List.Message(1)->Kind, mkUzel);
    EXPECT_EQ(b.List.Message(0)->Kind, mkNone);
    // The scratch marks: the later occurrences carry 1.
    EXPECT_EQ(nodes[1]->Order(), 0);
    EXPECT_EQ(nodes[2]->Order(), 1);
    EXPECT_EQ(nodes[4]->Order(), 1);
}

TEST(TopologyCheck, ProgressCoversEveryStepAndEnds)
{
    TCheckBed b;
    TFakeProgress progress;
    b.Checks.SetProgress(&progress);
    Chain(b);
    b.Checks.CheckTopology();
    EXPECT_EQ(progress.StartText, kNodes);
    // For Chain's three nodes and two workings the expected maximum is 3*3 + 4*2 = 17.
    EXPECT_EQ(progress.Max, 3 * 3 + 4 * 2);
    EXPECT_EQ(progress.Step, 1);
    EXPECT_EQ(progress.Position, progress.Max);
    EXPECT_EQ(progress.Ends, 1);
    EXPECT_FALSE(progress.Running);
}

TEST(TopologyCheck, BusyAndProgressEndAlsoWhenAnExceptionPasses)
{
    TCheckBed b;
    TFakeProgress progress;
    // The fake progress throws after one step, so the exception leaves CheckTopology partway
    // through.
    progress.ThrowAfterSteps = 1;
    b.Checks.SetProgress(&progress);
    Chain(b);
    EXPECT_THROW(b.Checks.CheckTopology(), std::runtime_error);
    EXPECT_EQ(b.Busy, 0);
    EXPECT_FALSE(progress.Running);
}

TEST(TopologyCheck, EmptyDocumentStaysClosable)
{
    TCheckBed b;
    TFakeHost host;
    b.Checks.SetHost(&host);
    // Even with nothing in the document, the single error reaches the host: entry 0 is selected
    // and the panel is shown once.
    b.Checks.CheckTopology();
    EXPECT_EQ(b.Busy, 0);
    EXPECT_EQ(b.List.ErrorCount(), 1);
    EXPECT_EQ(host.Selected, 0);
    EXPECT_EQ(host.PanelShown, 1);
}

TEST(TopologyCheck, BadGeometryNeverCrashes)
{
    TCheckBed b;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    b.NodeAt(1, nan, 0, 0);
    b.NodeAt(2, 0, nan, 0);
    b.NodeAt(3, 1, 1, nan);
    b.Working(1, 1, 2);
    b.Working(2, 2, 3);
    b.Working(3, 3, 40);
    // The NaN coordinates give no zero-length error for workings 1 and 2. Only working 3, whose
    // end node 40 is missing, gets both errors.
    b.Checks.CheckTopology();
    EXPECT_EQ(b.Lines(),
              (QStringList{kNodes + kOk, kBranches, E(1, QStringLiteral("выработка 3 - узел 40 не определен")),
                           QString(), kNet, E(2, QStringLiteral("выработка 3 - длина = 0")), QString()}));
}

// A run by the user selects its first line and shows the panel when it
// found something and the panel is hidden; the free-number lines before it
// stay and numbering starts again at 1.
TEST(TopologyCheck, SecondRunReplacesTheFirstAndShowsItsFirstLine)
{
    TCheckBed b;
    TFakeHost host;
    b.Checks.SetHost(&host);
    b.Node(1);
    b.Node(1);
    b.Node(3);
    b.Working(1, 1, 3);
    b.Working(1, 3, 1);
    // The first run reports repeated node 1, repeated working 1 and one network error.
    b.Checks.CheckTopology();
    ASSERT_EQ(b.List.ErrorCount(), 3);
    // FindFreeNumbers writes four lines of its own, and they stay ahead of what the next run
    // writes.
    b.Checks.FindFreeNumbers();
    const int freeLines = 4;
    host.PanelVisible = false;
    host.Selected = -1;
    b.Checks.CheckTopology();
    QStringList lines = b.Lines().L;
    ASSERT_EQ(lines.size(), freeLines + 9);
    EXPECT_EQ(lines[0], QStringLiteral("Номера узлов ..."));
    EXPECT_EQ(lines[freeLines], kNodes);
    EXPECT_EQ(lines[freeLines + 1], E(1, QStringLiteral("повторяется узел 1")));
    EXPECT_EQ(lines[freeLines + 3], kBranches);
    EXPECT_EQ(lines[freeLines + 4], E(2, QStringLiteral("повторяется выработка 1")));
    // The selection lands on the first line of this run, index 4, just after the free-number
    // lines.
    EXPECT_EQ(host.Selected, freeLines);
    EXPECT_TRUE(host.PanelVisible);
    EXPECT_GE(host.TopologyPageShown, 2);

    // A clean run with the panel hidden leaves the selection alone.
    host.PanelVisible = false;
    host.Selected = -1;
    // These edits give workings 1 (1-3) and 2 (3-2), which leaves no duplicate and no isolated
    // object.
    b.Mine.Uzels()[1]->SetNumber(2);
    b.Mine.Branches()[1]->SetNumber(2);
    b.Mine.Branches()[1]->SetEndNumber(2);
    b.Checks.CheckTopology();
    EXPECT_EQ(b.Lines().mid(freeLines), (QStringList{kNodes + kOk, kBranches + kOk, kNet + kOk}));
    EXPECT_EQ(host.Selected, -1);
    EXPECT_FALSE(host.PanelVisible);
    EXPECT_EQ(b.List.ErrorCount(), 0);
}

} // namespace
