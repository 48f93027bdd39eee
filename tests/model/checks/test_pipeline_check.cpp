/*
 * Tests the fire pipe examination. CheckPipeline first writes the four earlier checks and adds the
 * pipe section only when they pass. That section is a header ending in Ok, or followed by numbered
 * error lines, then numbered warning lines, then an empty line. Table-driven cases build small
 * mines through TCheckBed and the Base and Tank helpers and compare exact lines, the isolated
 * device numbers and the busy count, which must return to zero. Further tests cover automatic gate
 * closing beside left-out projected pipes, gating on earlier checks, reruns, progress, exceptions,
 * a long chain, pump placement codes, a gas pipe slot and the command wrappers.
 */
#include "model/checks/PipelineCheck.h"
#include "tests/model/support/CheckFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

const QString kPipe = QStringLiteral("Проверка пожарно-оросительного трубопровода ... ");
// What the four preceding checks write on a clean mine; every full run expects these lines before
// the pipe section.
const QStringList kBefore{QStringLiteral("Проверка номеров узлов ... Ok"),
                          QStringLiteral("Проверка номеров выработок ... Ok"),
                          QStringLiteral("Проверка топологической сети ... Ok"),
                          QStringLiteral("Проверка номеров устройств ... Ok")};
// Error for a pipe end, inside a working or at a node, where none of the listed devices stops the
// pipe.
const QString kOpenEnd = QStringLiteral("на конце трубы отсутствуют насос, пож. машина, закрытая "
                                        "задвижка, кран или резервуар(БРС)");

QString Isolated(int Crane)
{
    return QStringLiteral("кран %1 изолирован от источников").arg(Crane);
}
QString TankAlone(int Tank)
{
    return QStringLiteral("обнаружен резервуар или БРС %1, изолированный от источника").arg(Tank);
}
// Prefixes a message with the number of the working it concerns.
QString W(int Working, const QString& Text)
{
    return QStringLiteral("выработка %1 - ").arg(Working) + Text;
}

// Surface node 1 (Z 100) over nodes 2 (Z 50) and 3 (Z 0); workings 1 (1-2)
// and 2 (2-3) with laid fire pipes; pump 101 at the top pushing into
// working 1, crane 102 consuming at the bottom end of working 2.
struct TBase {
    TBranch* W1;
    TBranch* W2;
    TPump* Pump;
    TCrane* Crane;
};

// Positions are fractions of a working's length from its begin node. The pump stands at position 0
// of working 1, on surface node 1, and the crane at position 1 of working 2, on node 3.
// Consumption is switched on because only consuming cranes are judged for isolation, as crane 60
// in IsolatedNumbersSorted shows.
TBase Base(TCheckBed& b)
{
    b.Node(1, 100, true);
    b.Node(2, 50);
    b.Node(3, 0);
    TBase m{b.Working(1, 1, 2), b.Working(2, 2, 3), nullptr, nullptr};
    b.Fire(m.W1);
    b.Fire(m.W2);
    m.Pump = b.Device<TPump>(m.W1, dkPump, 101, 0);
    m.Crane = b.Device<TCrane>(m.W2, dkCrane, 102, 1);
    m.Crane->SetConsumptionOn(true);
    return m;
}

// Giving the reservoir a volume and a feed flow keeps the two warnings of ReservoirWarnings out of
// the other cases.
TJetBreakTank* Tank(TCheckBed& b, TBranch* Wk, int Number, double Position)
{
    auto* t = b.Device<TJetBreakTank>(Wk, dkJetBreakTank, Number, Position);
    t->SetVolume(10);
    t->SetFeedFlow(5);
    return t;
}

// IsolatedNumbers is the comma list IsolatedDeviceNumbers must return; empty when nothing is
// isolated.
struct TPipeCase {
    const char* Name;
    std::function<void(TCheckBed&)> Build;
    QStringList Section; // after the section header; empty: "Ok"
    QString IsolatedNumbers;
};

class PipelineCases : public ::testing::TestWithParam<TPipeCase> {};

// An empty Section means the header alone ends in Ok; otherwise the bare header is followed by the
// listed lines, closed by an empty line.
TEST_P(PipelineCases, WritesExactLines)
{
    const TPipeCase& c = GetParam();
    TCheckBed b;
    c.Build(b);
    b.Checks.CheckPipeline();
    QStringList expected = kBefore;
    if (c.Section.isEmpty())
        expected << kPipe + QStringLiteral("Ok");
    else
        expected << kPipe << c.Section;
    EXPECT_EQ(b.Lines(), expected);
    EXPECT_EQ(b.Checks.IsolatedDeviceNumbers(), c.IsolatedNumbers);
    EXPECT_EQ(b.Busy, 0);
}

// Errors and warnings are numbered separately from 1, and warnings follow all errors. A pump
// turned towards the surface or switched off feeds nothing, so the crane below is listed as
// isolated.
const TPipeCase kPipeCases[] = {
    {"Good", [](TCheckBed& b) { Base(b); }, {}, {}},
    {"PumpHeadTowardsTheSurface",
     [](TCheckBed& b) { Base(b).Pump->SetDirection(1); },
     {ErrorLine(1, W(1, QStringLiteral("неверное направление напора насоса"))),
      ErrorLine(2, QStringLiteral("насос 101 запитан из области без источников")),
      ErrorLine(3, Isolated(102)), QString()},
     QStringLiteral("101,102")},
    {"PumpBelowGround",
     [](TCheckBed& b) {
         Base(b);
         // Uzels()[0] is node 1, the pump's node. Without the surface flag the pump is misplaced
         // and isolated, and so is the crane it fed.
         b.Mine.Uzels()[0]->SetSurface(false);
     },
     {ErrorLine(1, W(1, QStringLiteral("насос установлен не в поверхностный узел"))),
      ErrorLine(2, QStringLiteral("насос 101 изолирован от источников")), ErrorLine(3, Isolated(102)),
      QString()},
     QStringLiteral("101,102")},
    {"PumpAtAPipeEndInsideTheWorking",
     [](TCheckBed& b) {
         TBase m = Base(b);
         // Working 1's pipe now begins at 0.3, exactly where the pump stands, so the pump sits on
         // a pipe end inside the working.
         m.Pump->SetPosition(0.3);
         m.W1->Pipes()[0]->SetExtent(1, 0.3);
     },
     {ErrorLine(1, W(1, QStringLiteral("насос на конце трубы"))),
      ErrorLine(2, QStringLiteral("насос 101 изолирован от источников")), ErrorLine(3, Isolated(102)),
      QString()},
     QStringLiteral("101,102")},
    {"SwitchedOffPumpFeedsNothing",
     [](TCheckBed& b) { Base(b).Pump->SetOff(true); },
     {ErrorLine(1, Isolated(102)), QString()},
     QStringLiteral("102")},
    {"ClosedGateIsolatesTheCrane",
     [](TCheckBed& b) {
         TBase m = Base(b);
         // A closed gate halfway down working 2 cuts the crane off from the pump; the gate itself
         // gets no line.
         b.Device<TGate>(m.W2, dkGate, 103, 0.5)->SetClosed(true);
     },
     {ErrorLine(1, Isolated(102)), QString()},
     QStringLiteral("102")},
    {"IsolatedNumbersSorted",
     [](TCheckBed& b) {
         TBase m = Base(b);
         b.Device<TGate>(m.W2, dkGate, 103, 0.5)->SetClosed(true);
         // Crane 50 below the gate is reported after 102, yet the list reads 50,102: sorted by
         // value, since as text 102 would come first.
         b.Device<TCrane>(m.W2, dkCrane, 50, 0.7)->SetConsumptionOn(true);
         b.Device<TCrane>(m.W2, dkCrane, 60, 0.8); // consumes nothing
     },
     {ErrorLine(1, Isolated(102)), ErrorLine(2, Isolated(50)), QString()},
     QStringLiteral("50,102")},
    {"ReducerAgainstTheFlow",
     [](TCheckBed& b) {
         TBase m = Base(b);
         // A reducer with a characteristic turned against the flow blocks the water to the crane
         // without a line of its own.
         auto* r = b.Device<TReducer>(m.W2, dkReducer, 106, 0.5);
         r->SetHasCharacter(true);
         r->SetDirection(1);
     },
     {ErrorLine(1, Isolated(102)), QString()},
     QStringLiteral("102")},
    {"ReducerChecks",
     [](TCheckBed& b) {
         TBase m = Base(b);
         // At position 1 the reducer sits on node 2, where two pipes meet, and it has no
         // characteristic; it still does not isolate the crane.
         b.Device<TReducer>(m.W1, dkReducer, 106, 1);
     },
     {ErrorLine(1, W(1, QStringLiteral("редуктор 106 находится на конце трубы или в сопряжении"))),
      ErrorLine(2, W(1, QStringLiteral("для редуктора 106 не выбрана характеристика"))), QString()},
     {}},
    {"ReservoirAtADeadEndIsASource",
     [](TCheckBed& b) {
         // No surface node and no pump: the reservoir at the dead end at node 1, the top, is the
         // only source and is enough for the crane.
         b.Node(1, 100);
         b.Node(2, 50);
         b.Node(3, 0);
         TBranch* w1 = b.Working(1, 1, 2);
         TBranch* w2 = b.Working(2, 2, 3);
         b.Fire(w1);
         b.Fire(w2);
         Tank(b, w1, 201, 0);
         b.Device<TCrane>(w2, dkCrane, 102, 1)->SetConsumptionOn(true);
     },
     {},
     {}},
    {"ReservoirInThePipeBlocksWaterFromBelow",
     [](TCheckBed& b) {
         // Heights rise from the surface pump at node 1 to the crane at node 3. The reservoir
         // halfway up working 2 leaves the crane isolated and is itself reported in a warning
         // after the error.
         b.Node(1, 0, true);
         b.Node(2, 50);
         b.Node(3, 100);
         TBranch* w1 = b.Working(1, 1, 2);
         TBranch* w2 = b.Working(2, 2, 3);
         b.Fire(w1);
         b.Fire(w2);
         b.Device(w1, dkPump, 101, 0);
         Tank(b, w2, 201, 0.5);
         b.Device<TCrane>(w2, dkCrane, 102, 1)->SetConsumptionOn(true);
     },
     {ErrorLine(1, Isolated(102)), WarningLine(1, TankAlone(201)), QString()},
     QStringLiteral("102")},
    {"ReservoirFedFromAbove",
     [](TCheckBed& b) {
         // As the previous case plus surface node 4 on top, whose pump feeds the reservoir from
         // above, so the section is Ok.
         b.Node(1, 0, true);
         b.Node(2, 50);
         b.Node(3, 100);
         b.Node(4, 150, true);
         TBranch* w1 = b.Working(1, 1, 2);
         TBranch* w2 = b.Working(2, 2, 3);
         TBranch* w3 = b.Working(3, 3, 4);
         b.Fire(w1);
         b.Fire(w2);
         b.Fire(w3);
         b.Device(w1, dkPump, 101, 0);
         Tank(b, w2, 201, 0.5);
         b.Device<TCrane>(w2, dkCrane, 102, 1)->SetConsumptionOn(true);
         // With the pump at position 1, direction 1 pushes from the end node back into the
         // working, a placement the codes below accept.
         b.Device<TPump>(w3, dkPump, 301, 1)->SetDirection(1);
     },
     {},
     {}},
    {"ReservoirInALevelWorking",
     [](TCheckBed& b) {
         // Nodes 1 and 2 are level, so the reservoir's working is horizontal, which is an error;
         // the crane is still not listed as isolated.
         b.Node(1, 0);
         b.Node(2, 0);
         b.Node(3, -50);
         TBranch* w1 = b.Working(1, 1, 2);
         TBranch* w2 = b.Working(2, 2, 3);
         b.Fire(w1);
         b.Fire(w2);
         Tank(b, w1, 201, 0);
         b.Device<TCrane>(w2, dkCrane, 102, 1)->SetConsumptionOn(true);
     },
     {ErrorLine(1, W(1, QStringLiteral("резервуар(БРС) 201 расположен в горизонтальной выработке"))),
      QString()},
     {}},
    {"ReservoirWithoutAFallingWorking",
     [](TCheckBed& b) {
         // Working 2 rises from node 2 (Z 50) to node 3 (Z 80). The reservoir at its node 2 end
         // gives a configuration error naming working 2, then the crane's isolation and the
         // reservoir warning.
         b.Node(1, 100, true);
         b.Node(2, 50);
         b.Node(3, 80);
         TBranch* w1 = b.Working(1, 1, 2);
         TBranch* w2 = b.Working(2, 2, 3);
         b.Fire(w1);
         b.Fire(w2);
         b.Device(w1, dkPump, 101, 0);
         Tank(b, w2, 201, 0);
         b.Device<TCrane>(w2, dkCrane, 102, 1)->SetConsumptionOn(true);
     },
     {ErrorLine(1, QStringLiteral("неверная конфигурация выработок около резервуара 201 (выработка 2)")),
      ErrorLine(2, Isolated(102)), WarningLine(1, TankAlone(201)), QString()},
     QStringLiteral("102")},
    {"ReservoirWarnings",
     [](TCheckBed& b) {
         // Created without the Tank helper, the reservoir has no volume and no feed, giving two
         // warnings while the crane is still fed.
         b.Node(1, 100);
         b.Node(2, 50);
         b.Node(3, 0);
         TBranch* w1 = b.Working(1, 1, 2);
         TBranch* w2 = b.Working(2, 2, 3);
         b.Fire(w1);
         b.Fire(w2);
         b.Device(w1, dkJetBreakTank, 201, 0);
         b.Device<TCrane>(w2, dkCrane, 102, 1)->SetConsumptionOn(true);
     },
     {WarningLine(1, W(1, QStringLiteral("не указан объем резервуара(БРС) 201 (объем = 0)"))),
      WarningLine(2, W(1, QStringLiteral("отсутствует подпитка резервуара(БРС) 201"))), QString()},
     {}},
    {"OpenEndInsideAWorking",
     [](TCheckBed& b) { Base(b).W2->Pipes()[0]->SetExtent(1, 0.3); },
     {ErrorLine(1, W(1, kOpenEnd)), ErrorLine(2, W(2, kOpenEnd)), ErrorLine(3, Isolated(102)), QString()},
     QStringLiteral("102")},
    {"ZeroLengthPipe",
     [](TCheckBed& b) {
         // Working 2's pipe gets an end of 0, so its laid length is zero. That breaks the pipe
         // between the pump and the crane, leaving open ends in workings 2 and 3 and the crane
         // isolated.
         b.Node(1, 100, true);
         b.Node(2, 50);
         b.Node(3, 30);
         b.Node(4, 0);
         TBranch* w1 = b.Working(1, 1, 2);
         TBranch* w2 = b.Working(2, 2, 3);
         TBranch* w3 = b.Working(3, 3, 4);
         b.Fire(w1);
         b.Fire(w2)->SetExtent(2, 0);
         b.Fire(w3);
         b.Device(w1, dkPump, 101, 0);
         b.Device<TCrane>(w3, dkCrane, 102, 1)->SetConsumptionOn(true);
     },
     {ErrorLine(1, W(2, QStringLiteral("длина участка трубопровода = 0"))), ErrorLine(2, W(2, kOpenEnd)),
      ErrorLine(3, W(3, kOpenEnd)), ErrorLine(4, Isolated(102)), QString()},
     QStringLiteral("102")},
    {"TwoDevicesInOnePlace",
     [](TCheckBed& b) {
         TBase m = Base(b);
         // Two gates at the same position in one working give one error naming both.
         b.Device(m.W2, dkGate, 103, 0.5);
         b.Device(m.W2, dkGate, 104, 0.5);
     },
     {ErrorLine(1, W(2, QStringLiteral("совпадают положения устройств (Задвижка №103 и Задвижка №104 )"))),
      QString()},
     {}},
    {"PipeParameters",
     [](TCheckBed& b) {
         TBase m = Base(b);
         // A zero diameter is reported both as zero specific resistance and as zero diameter. A
         // coefficient of 0.9 with resistance mode 1 gives the third error.
         auto* p = static_cast<TWaterPipe*>(m.W2->Pipes()[0]);
         p->SetDiameter(0);
         p->SetKoefR(0.9);
         p->SetResistanceMode(1);
     },
     {ErrorLine(1, W(2, QStringLiteral("удельное сопротивление трубы = 0"))),
      ErrorLine(2, W(2, QStringLiteral("диаметр трубопровода = 0"))),
      ErrorLine(3, W(2, QStringLiteral("коэффициент местного сопротивления трубы меньше значения 1"))),
      QString()},
     {}},
    {"NoLaidPipe",
     [](TCheckBed& b) {
         // With no laid fire pipe anywhere the section holds only this single error.
         b.Node(1);
         b.Node(2);
         b.Node(3);
         b.Working(1, 1, 2);
         b.Working(2, 2, 3);
     },
     {ErrorLine(1, QStringLiteral("отсутствуют исходные данные для расчета")), QString()},
     {}},
    {"DevicesWithoutPipe",
     [](TCheckBed& b) {
         // Working 3 has no fire pipe, so the crane on it only gets a warning.
         Base(b);
         b.Node(4, -50);
         b.Device(b.Working(3, 3, 4), dkCrane, 105, 0.5);
     },
     {WarningLine(1, W(3, QStringLiteral("устройства при отсутствии трубопровода"))), QString()},
     {}},
    {"FireEngineBelowGround",
     [](TCheckBed& b) {
         TBase m = Base(b);
         // A fire engine on node 2, which is not on the surface, is an error; its zero pressure
         // and missing volume are warnings.
         b.Device(m.W2, dkFireMachine, 105, 0);
     },
     {ErrorLine(1, W(2, QStringLiteral("пожарная машина 105 установлена не в поверхностном узле"))),
      WarningLine(1, W(2, QStringLiteral("напор воды от пожарной машины 105 равен 0"))),
      WarningLine(2, W(2, QStringLiteral("не указан объем воды в пожарной машине 105"))), QString()},
     {}},
    {"FireEngineOnTheSurfaceIsASource",
     [](TCheckBed& b) {
         // With the pump off, the engine with pressure and volume must be the source that keeps
         // the crane fed.
         TBase m = Base(b);
         m.Pump->SetOff(true);
         auto* e = b.Device<TFireMachine>(m.W1, dkFireMachine, 105, 1);
         e->SetAddPressure(20);
         e->SetVolume(5);
         // the engine stands at the surface end of a working of its own
         b.Node(7, 120, true);
         TBranch* w7 = b.Working(7, 2, 7);
         b.Fire(w7);
         e->SetBranch(w7);
         // The devices of w7's pipe are sorted again after the engine moved onto it.
         w7->Pipes()[0]->Devices().SortBy(0);
     },
     {},
     {}},
    {"TwoDevicesAtANode",
     [](TCheckBed& b) {
         // The gate at working 1's end and the gate at working 2's begin both stand on node 2: one
         // error for the node.
         TBase m = Base(b);
         b.Device(m.W1, dkGate, 103, 1);
         b.Device(m.W2, dkGate, 104, 0);
     },
     {ErrorLine(1, QStringLiteral("сопряжение 2 - несколько устройств в узле")), QString()},
     {}},
    {"DeviceAtAJunction",
     [](TCheckBed& b) {
         // Node 2 becomes a junction of three pipe sections, so the gate at working 2's node 2 end
         // is reported; the non-consuming crane 105 adds nothing.
         TBase m = Base(b);
         b.Device(m.W2, dkGate, 103, 0);
         b.Node(4, 0);
         TBranch* w3 = b.Working(3, 2, 4);
         b.Fire(w3);
         b.Device(w3, dkCrane, 105, 1);
     },
     {ErrorLine(1, QStringLiteral("устройство 103 на сопряжении 3 участков трубопровода")), QString()},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Pipeline, PipelineCases, ::testing::ValuesIn(kPipeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- next to a projected pipe that is left out ------------------------------

// Surface node 1 (pump on a projected pipe of working 1) above node 2.
// Working 2 is examined: from node 2 (Begin) to 3, or, with Reversed, from
// node 3 to node 2. Working 3 leads from node 3 on to the dead end at node 4
// with a crane that consumes nothing.
struct TProjected {
    TBranch* W2;
    TGate* Gate = nullptr;
};

// With GateAtNode, gate 103 stands at working 2's node 2 end whichever way the working runs;
// otherwise crane 103 sits at its middle. Crane 109 stands on node 4 in both directions.
TProjected ProjectedMine(TCheckBed& b, bool Reversed, bool GateAtNode)
{
    b.Node(1, 100, true);
    b.Node(2, 80);
    b.Node(3, 60);
    b.Node(4, 40);
    TBranch* w1 = b.Working(1, 1, 2);
    b.Fire(w1)->SetProjected(true);
    b.Device(w1, dkPump, 101, 0);
    TProjected m{Reversed ? b.Working(2, 3, 2) : b.Working(2, 2, 3)};
    b.Fire(m.W2);
    TBranch* w3 = Reversed ? b.Working(3, 4, 3) : b.Working(3, 3, 4);
    b.Fire(w3);
    b.Device(w3, dkCrane, 109, Reversed ? 0 : 1);
    if (GateAtNode)
        m.Gate = b.Device<TGate>(m.W2, dkGate, 103, Reversed ? 1 : 0);
    else
        b.Device(m.W2, dkCrane, 103, 0.5);
    return m;
}

TEST(PipelineCheck, TheWaterSourcesAreTheKindsTheTableNames)
{
    // Each water kind at the surface end of a laid pipe with nothing beyond
    // it: a source exactly when its row says so.
    for (TDeviceKind kind : WaterDeviceKinds) {
        SCOPED_TRACE(int(kind));
        for (double position : {0.0, 1.0}) {
            TCheckBed b;
            // Only the node at the device's own end is on the surface, so each position is tried
            // as the surface end.
            b.Node(1, 0, position == 0);
            b.Node(2, 0, position == 1);
            TBranch* w = b.Working(1, 1, 2);
            b.Fire(w);
            const TDevice* d = b.Device(w, kind, 100, position);
            EXPECT_EQ(b.Checks.IsWaterSource(d), IsWaterSourceKind(kind)) << position;
        }
    }
}

TEST(PipelineCheck, NextToALeftOutProjectedPipe)
{
    // With projected pipes off, as a fresh bed has them, working 1's pipe is left out and its pump
    // becomes a device without a pipe. A gate on node 2 then closes automatically and is marked.
    // Without the gate, only the reversed working 2 gets an open-end error. Crane 109 consumes
    // nothing, so no isolation lines appear.
    const QString noPipe = WarningLine(1, W(1, QStringLiteral("устройства при отсутствии трубопровода")));
    const QString autoClosed = WarningLine(2, W(2, QStringLiteral("задвижка 103 закрыта автоматически")));
    struct {
        bool Reversed, Gate;
        QStringList Section;
        bool Marked;
    } cases[] = {
        {false, true, {noPipe, autoClosed, QString()}, true},
        {false, false, {noPipe, QString()}, false},
        {true, true, {noPipe, autoClosed, QString()}, true},
        {true, false, {ErrorLine(1, W(2, kOpenEnd)), noPipe, QString()}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "reversed " << c.Reversed << " gate " << c.Gate);
        TCheckBed b;
        TProjected m = ProjectedMine(b, c.Reversed, c.Gate);
        b.Checks.CheckPipeline();
        EXPECT_EQ(b.Lines(), kBefore + QStringList{kPipe} + c.Section);
        if (m.Gate) {
            EXPECT_EQ(m.Gate->ClosedAutomatically(), c.Marked);
        }
    }
}

// Workings from a node to itself stand twice in its list: the pipe's
// examination leaves out both entries when it asks what else meets there.
TEST(PipelineCheck, WorkingsFromANodeToItself)
{
    TCheckBed b;
    Base(b);
    b.Node(4, -10);
    b.Fire(b.Working(3, 3, 4))->SetProjected(true);
    TBranch* loop4 = b.Working(4, 4, 4);
    b.Fire(loop4);
    auto* gate = b.Device<TGate>(loop4, dkGate, 103, 0);
    b.Fire(b.Working(5, 3, 3));
    // CheckPipe examines one pipe slot alone and writes only its findings, without the earlier
    // checks or a section header.
    b.Checks.CheckPipe(0, true);
    // The gate at the loop's node counts once for each entry; the pipe next
    // to it is projected and left out, so the gate closes the loop's end.
    EXPECT_EQ(b.Lines(),
              (QStringList{ErrorLine(1, QStringLiteral("сопряжение 4 - несколько устройств в узле")),
                           WarningLine(1, W(4, QStringLiteral("задвижка 103 закрыта автоматически"))),
                           QString()}));
    EXPECT_TRUE(gate->ClosedAutomatically());
}

// A gate marked by one run is judged afresh by the next: once the pipe next
// to it counts, it is open again.
TEST(PipelineCheck, AutomaticClosingIsDecidedByEachRun)
{
    TCheckBed b;
    TProjected m = ProjectedMine(b, false, true);
    b.Checks.CheckPipeline();
    ASSERT_TRUE(m.Gate->ClosedAutomatically());
    b.Checks.Options().UseProjectedPipes = true;
    b.Checks.CheckPipeline();
    EXPECT_FALSE(m.Gate->ClosedAutomatically());
    // Only the second run's lines remain, and they end in Ok.
    EXPECT_EQ(b.Lines(), (kBefore + QStringList{kPipe + QStringLiteral("Ok")}));
}

TEST(PipelineCheck, WarningsOffLeaveOnlyTheReservoirWarning)
{
    TCheckBed b;
    // With warnings off, the engine's two warnings and the device-without-pipe warning vanish,
    // leaving the engine's error.
    b.Checks.Options().ShowWarnings = false;
    TBase m = Base(b);
    b.Device(m.W2, dkFireMachine, 105, 0);
    b.Node(4, -50);
    b.Device(b.Working(3, 3, 4), dkCrane, 106, 0.5);
    b.Checks.CheckPipeline();
    EXPECT_EQ(b.Lines(),
              (kBefore + QStringList{kPipe,
                                     ErrorLine(1, W(2, QStringLiteral("пожарная машина 105 установлена "
                                                                      "не в поверхностном узле"))),
                                     QString()}));

    // The reservoir blocks water from below as in ReservoirInThePipeBlocksWaterFromBelow. The
    // crane consumes nothing, so only the reservoir warning is written, and it stays even with
    // warnings off.
    TCheckBed c;
    c.Checks.Options().ShowWarnings = false;
    c.Node(1, 0, true);
    c.Node(2, 50);
    c.Node(3, 100);
    TBranch* w1 = c.Working(1, 1, 2);
    TBranch* w2 = c.Working(2, 2, 3);
    c.Fire(w1);
    c.Fire(w2);
    c.Device(w1, dkPump, 101, 0);
    TDevice* tank = c.Device(w2, dkJetBreakTank, 201, 0.5);
    c.Device(w2, dkCrane, 102, 1); // consumes nothing
    c.Checks.CheckPipeline();
    EXPECT_EQ(c.Lines(), (kBefore + QStringList{kPipe, WarningLine(1, TankAlone(201)), QString()}));
    // IsolatedTanks holds the reservoir itself; once the device is deleted the list is empty.
    ASSERT_EQ(c.Checks.IsolatedTanks().size(), 1u);
    EXPECT_EQ(c.Checks.IsolatedTanks()[0], tank);
    delete tank;
    EXPECT_TRUE(c.Checks.IsolatedTanks().empty());
}

// ---- gating, runs and progress ------------------------------------------------

TEST(PipelineCheck, PipeIsExaminedOnlyAfterCleanTopologyAndNumbers)
{
    {
        // Renumbering working 2 to 1 fails the working number check. The topology section then
        // holds only its header and an empty line, device numbers still pass, and no pipe section
        // follows.
        TCheckBed b;
        TBase m = Base(b);
        m.W2->SetNumber(1);
        m.Crane->SetConsumptionOn(false);
        b.Checks.CheckPipeline();
        EXPECT_EQ(b.Lines(),
                  (QStringList{kBefore[0], QStringLiteral("Проверка номеров выработок ... "),
                               ErrorLine(1, QStringLiteral("повторяется выработка 1")), QString(),
                               QStringLiteral("Проверка топологической сети ... "), QString(),
                               kBefore[3]}));
    }
    {
        // Crane number 3 equals node 3's number, so the device number check fails and the pipe
        // section is left out.
        TCheckBed b;
        TBase m = Base(b);
        m.Crane->SetNumber(3);
        b.Checks.CheckPipeline();
        EXPECT_EQ(b.Lines(),
                  (kBefore.mid(0, 3)
                   + QStringList{QStringLiteral("Проверка номеров устройств ... "),
                                 ErrorLine(1, QStringLiteral("Номер устройства (3) в выработке 2 "
                                                             "дублирует номер узла")),
                                 QString()}));
    }
    {
        // An empty mine stops at the single topology error line.
        TCheckBed b;
        b.Checks.CheckPipeline();
        EXPECT_EQ(b.Lines(),
                  QStringList{ErrorLine(1, QStringLiteral("Топология шахты определена не полностью"))});
        EXPECT_EQ(b.Busy, 0);
    }
}

TEST(PipelineCheck, SecondRunReplacesTheFirst)
{
    TCheckBed b;
    TFakeHost host;
    b.Checks.SetHost(&host);
    TBase m = Base(b);
    m.Pump->SetOff(true);
    // Nodes 1-3 and workings 1-2 have no gaps, so the free-number run writes three lines. The pipe
    // run goes after them, and the host selects its first line and shows the panel again. The
    // second pipe run replaces only the pipe lines and drops the first run's error from the count.
    b.Checks.FindFreeNumbers();
    host.PanelVisible = false;
    b.Checks.CheckPipeline();
    const int free = 3;
    EXPECT_EQ(host.Selected, free);
    EXPECT_TRUE(host.PanelVisible);
    EXPECT_EQ(b.Checks.IsolatedDeviceNumbers(), QStringLiteral("102"));
    m.Pump->SetOff(false);
    b.Checks.CheckPipeline();
    EXPECT_EQ(b.Lines().mid(free), (kBefore + QStringList{kPipe + QStringLiteral("Ok")}));
    EXPECT_EQ(b.Checks.IsolatedDeviceNumbers(), QString());
    EXPECT_EQ(b.List.ErrorCount(), 0);
    EXPECT_EQ(b.List.Count(), free + 5);
}

TEST(PipelineCheck, OneProgressForTheWholeRun)
{
    TCheckBed b;
    TFakeProgress progress;
    b.Checks.SetProgress(&progress);
    Base(b);
    b.Checks.CheckPipeline();
    // Base has n nodes, w workings and d devices. The maximum is 3n + 4w + n + w + d + d + w = 9 +
    // 8 + 3 + 2 + 2 + 2 + 2 = 28. A single start and end cover the earlier checks and the pipe
    // section, whose header is the only status text.
    const int n = 3, w = 2, d = 2;
    EXPECT_EQ(progress.Starts, 1);
    EXPECT_EQ(progress.Ends, 1);
    EXPECT_EQ(progress.Max, 3 * n + 4 * w + n + w + d + d + w);
    EXPECT_EQ(progress.Position, progress.Max);
    EXPECT_EQ(progress.Status, QStringList{kPipe});
}

TEST(PipelineCheck, BusyAndProgressRestoredWhenAnExceptionPasses)
{
    // The progress throws after the given number of steps; each time the busy count and progress
    // must be restored.
    for (int failAt : {0, 5, 8}) {
        TCheckBed b;
        TFakeProgress progress;
        progress.ThrowAfterSteps = failAt;
        b.Checks.SetProgress(&progress);
        Base(b);
        EXPECT_THROW(b.Checks.CheckPipeline(), std::runtime_error);
        EXPECT_EQ(b.Busy, 0);
        EXPECT_FALSE(progress.Running);
        // The list still answers and the next run starts cleanly.
        progress.ThrowAfterSteps = -1;
        // The rerun replaces the failed run's partial output with a complete clean section.
        b.Checks.CheckPipeline();
        EXPECT_EQ(b.Lines(), (kBefore + QStringList{kPipe + QStringLiteral("Ok")}));
    }
}

// A chain of 100,000 workings from a surface pump down to one crane: the
// flood walks it on its own stack.
TEST(PipelineCheck, LongChainFloods)
{
    TCheckBed b;
    const int n = 100000;
    // Node i lies at height -i, so the chain falls from surface node 1. The pump stands at the top
    // of the first working and the consuming crane at the bottom of the last.
    b.Node(1, 0, true);
    for (int i = 2; i <= n + 1; ++i)
        b.Node(i, -i);
    for (int i = 1; i <= n; ++i)
        b.Fire(b.Working(i, i, i + 1));
    b.Device(b.Mine.Branches()[0], dkPump, n + 10, 0);
    b.Device<TCrane>(b.Mine.Branches()[n - 1], dkCrane, n + 11, 1)->SetConsumptionOn(true);
    b.Checks.CheckPipeline();
    EXPECT_EQ(b.Lines(), (kBefore + QStringList{kPipe + QStringLiteral("Ok")}));
    // Projecting the middle working's pipe, which is then left out, breaks the chain and isolates
    // the crane.
    b.Mine.Branches()[n / 2]->Pipes()[0]->SetProjected(true);
    b.Checks.CheckPipeline();
    EXPECT_EQ(b.Checks.IsolatedDeviceNumbers(), QString::number(n + 11));
}

TEST(PipelineCheck, PumpPlacementCodes)
{
    TCheckBed b;
    TUzel* surface = b.Node(1, 0, true);
    TUzel* below = b.Node(2);
    // As the rows show: code 0 means the pump is at a surface end or in the middle. Code 1 means
    // the pipe ends inside the working at the pump, 2 that the pump's node is missing and 3 that
    // it is not on the surface. Code 4 means the pump pushes towards the surface. Direction 0
    // pushes towards the end node, 1 towards the begin node.
    struct {
        const TUzel *Begin, *End;
        int Direction;
        float PipeBegin, PipeEnd, Position;
        int Code;
    } cases[] = {
        {surface, below, 0, 0, 1, 0.5f, 0}, {surface, below, 0, 0, 1, 0, 0},
        {surface, below, 1, 0, 1, 0, 4},    {below, surface, 1, 0, 1, 1, 0},
        {below, surface, 0, 0, 1, 1, 4},    {nullptr, below, 0, 0, 1, 0, 2},
        {surface, nullptr, 1, 0, 1, 1, 2},  {below, below, 0, 0, 1, 0, 3},
        {surface, below, 0, 0.2f, 1, 0.2f, 1}, {surface, surface, 1, 0, 0.9f, 0.9f, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckPumpPlacement(c.Begin, c.End, c.Direction, c.PipeBegin, c.PipeEnd, c.Position),
                  c.Code)
            << c.PipeBegin << " " << c.PipeEnd << " " << c.Position << " " << c.Direction;
}

TEST(PipelineCheck, GasPipeSlot)
{
    TCheckBed b;
    b.Node(1);
    b.Node(2);
    b.Node(3);
    TBranch* w1 = b.Working(1, 1, 2);
    b.Working(2, 2, 3);
    // The gas pipe of working 1 starts at 0.2, short of node 1, with no device at its end and no
    // flow or concentration. Examining slot 3 alone gives exactly these two errors.
    auto* gas = new TGasPipe(w1);
    gas->SetNumber(4);
    gas->SetExtent(1, 0.2);
    b.Checks.CheckPipe(3, false);
    EXPECT_EQ(b.Lines(),
              (QStringList{ErrorLine(1, W(1, QStringLiteral("газопровод 4 не доведен до узла 1 и "
                                                            "отсутствуют устройства на его конце"))),
                           ErrorLine(2, W(1, QStringLiteral("не указаны расход или концентрация "
                                                            "смеси в газопроводе 4"))),
                           QString()}));
}

} // namespace

#include "model/checks/CheckCommands.h"

namespace {

TEST(CheckCommands, RunWithWarningsOnAndTheDocumentsProjectedPipes)
{
    TCheckBed b;
    TProjected m = ProjectedMine(b, false, true);
    (void)m;
    // False gives the eight lines of the left-out projected pipe case: four earlier checks, the
    // header, two warnings and an empty line. True gives Ok, as when projected pipes are used.
    const QStringList lines = RunCheckCommand(b.Mine, false);
    EXPECT_EQ(lines.size(), 8);
    EXPECT_EQ(lines.last(), QString());
    EXPECT_EQ(TLines(RunCheckCommand(b.Mine, true)), (kBefore + QStringList{kPipe + QStringLiteral("Ok")}));
    // On the same mine the free numbers command finds no gaps among nodes 1-4 and workings 1-3.
    EXPECT_EQ(TLines(RunFreeNumbersCommand(b.Mine)),
              (QStringList{QStringLiteral("Номера узлов ... .. разрывов в нумерации не найдено"),
                           QStringLiteral("Номера ветвей ... .. разрывов в нумерации не найдено"),
                           QString()}));
}

} // namespace

namespace {

// The pipe examination run on its own over a broken network: missing end
// nodes, a zero-length working and coordinates that are not numbers.
TEST(PipelineCheck, BrokenNetworkNeverCrashesThePipeExamination)
{
    TCheckBed b;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    b.Node(1, 0, true);
    // Node 2 has coordinates that are not numbers, and nodes 3 and 4 coincide, so working 4 has
    // zero length. Workings 2, 3 and 5 refer to nodes 9 and 8, which do not exist.
    b.NodeAt(2, nan, 0, nan);
    b.NodeAt(3, 5, 5, 5);
    b.NodeAt(4, 5, 5, 5);
    TBranch* ws[] = {b.Working(1, 1, 2), b.Working(2, 2, 9), b.Working(3, 8, 3),
                     b.Working(4, 3, 4), b.Working(5, 8, 8)};
    for (TBranch* w : ws)
        b.Fire(w);
    b.Device(ws[0], dkPump, 101, 0);
    b.Device(ws[1], dkJetBreakTank, 102, 1);
    b.Device(ws[2], dkPump, 103, 0);
    b.Device<TCrane>(ws[3], dkCrane, 104, 1)->SetConsumptionOn(true);
    b.Device(ws[4], dkFireMachine, 105, 0);
    b.Device(ws[4], dkGate, 106, 0.5);
    // Only the outcome is fixed here: the busy count restored and at least one error. The full run
    // afterwards must return as well.
    b.Checks.CheckPipe(0, true);
    EXPECT_EQ(b.Busy, 0);
    EXPECT_GT(b.List.ErrorCount(), 0);
    b.Checks.CheckPipeline();
    EXPECT_EQ(b.Busy, 0);
}

} // namespace
