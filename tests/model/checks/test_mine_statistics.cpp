/*
 * Tests BuildMineStatistics, which turns a mine, a file name and a format number into an ordered
 * list of caption, value and bold rows. The empty mine fixes the complete row order and the
 * formatting of zero counts, lengths and flow. The built mine checks counts by working slope, dead
 * ends, total length and surface nodes. It also checks the fire pipe section, where only laid fire
 * pipes and the devices on them count, split per diameter into a count table and a length table.
 * Diameter captions therefore appear twice, which is why ValueOf looks rows up by caption and
 * occurrence.
 */
#include "model/checks/MineStatistics.h"
#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include "tests/model/support/MineTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The counter drops only on matching rows, so occurrence 1 returns the second match. A missing row
// yields a marker no expected value equals, so the check fails visibly.
QString ValueOf(const QList<TStatisticsRow>& rows, const QString& caption, int occurrence = 0)
{
    for (const TStatisticsRow& r : rows)
        if (r.Caption == caption && occurrence-- == 0)
            return r.Value;
    return QStringLiteral("<missing>");
}

// Creates a device of the given kind on the branch's pipe in the given slot and casts it to T, so
// kind and T must agree. It then places the device at a fraction of the working's length.
template <class T>
T* Put(TBranch* b, int pipeKind, int kind, double pos)
{
    auto* d = static_cast<T*>(CreateDevice(b, b->Pipes()[pipeKind], kind));
    d->SetPosition(pos);
    return d;
}

} // namespace

TEST(MineStatistics, EmptyMineListsEveryRowInOrderWithBoldFlags)
{
    TCLocale c;
    TMine mine(QStringLiteral("(без названия)"));
    // Format 17 reads as 1.17. With no fire pipe no diameter rows appear between the pipe count
    // and the pipe length, and rows with empty caption and value separate the groups.
    const QList<TStatisticsRow> rows = BuildMineStatistics(mine, QStringLiteral("Без названия.tnv"), 17);
    const QList<TStatisticsRow> expected = {
        {"Шахта", "(без названия)", true},
        {"Файл", "Без названия.tnv", false},
        {"Формат файла", "1.17", false},
        {"", "", false},
        {"Пластов", "0", true},
        {"", "", false},
        {"Всего узлов", "0", true},
        {"   поверхностных", "0", false},
        {"", "", false},
        {"Всего ветвей", "0", true},
        {"   горизонтальных", "0", false},
        {"   наклонных", "0", false},
        {"   вертикальных", "0", false},
        {"   тупиков", "0", false},
        {"Суммарная длина", "0.0 м", false},
        {"", "", false},
        {"Пожарно-оросительный трубопровод", "", true},
        {"   всего ветвей с трубопроводом", "0", false},
        {"   длина трубопровода", "0.0 м", false},
        {"   всего насосов", "0", false},
        {"      выключенных", "0", false},
        {"   всего редукторов", "0", false},
        {"   всего резервуаров (БРС)", "0", false},
        {"      с подачей по обводной трубе", "0", false},
        {"   всего кранов", "0", false},
        {"     потребителей", "0", false},
        {"     всего потребляемой воды", "0.0 м3/ч", false},
        {"   всего задвижек", "0", false},
        {"     закрытых", "0", false},
        {"   всего пожарных машин", "0", false},
    };
    EXPECT_EQ(rows, expected);
}

TEST(MineStatistics, CountsLengthsDiametersDeadEndsAndDevicesOfLaidFirePipes)
{
    TCLocale c;
    TMine mine(QStringLiteral("Северная"));
    new TLayer(&mine);
    Node(mine, 1, 0, 0, 0);
    Node(mine, 2, 50, 0, 0)->SetSurface(true);
    Node(mine, 3, 50, 0, 40);
    Node(mine, 4, 120, 0, 0);
    Node(mine, 5, 0, 100, 0);
    Node(mine, 6, 30, 140, 0);
    // All workings first, so that the diameter table reads 150, then 100.
    auto* w1 = new TBranch(&mine, 1, 1, 2);   // 50 m, dead end at node 1
    auto* w2 = new TBranch(&mine, 2, 2, 4);   // 70 m, dead end at node 4
    auto* w3 = new TBranch(&mine, 3, 2, 3);   // vertical 40 m, dead end at node 3
    // Nodes 5 and 6 are 30 and 40 apart in the plane, so this working is 50 m long, and the total
    // is 50 + 70 + 40 + 50 = 210 m, with w5 adding nothing.
    new TBranch(&mine, 4, 5, 6);              // both ends with one working: once
    new TBranch(&mine, 5, 6, 99);             // end node missing: no dead end
    // Only w1 and w2 get a laid 100 mm fire pipe; w3's fire pipe stays unlaid, which keeps the
    // crane put on it out of every count.
    for (TBranch* b : {w1, w2}) {
        b->Pipes().Water(pkFire)->SetDiameter(100);
        b->Pipes().Water(pkFire)->SetPresent(true);
    }
    // Half of w2's pipe is laid: 35 m.
    w2->Pipes().Water(pkFire)->SetExtent(2, 0.5);

    // Counted on laid fire pipes: two pumps (one off), one reducer, and two gates (one closed).
    // Also three cranes, two of them consuming 12.5 + 3.2 = 15.7 m3/h, one reservoir fed by the
    // bypass and one fire engine.
    Put<TPump>(w1, pkFire, dkPump, 0.1)->SetOff(true);
    Put<TPump>(w1, pkFire, dkPump, 0.2);
    Put<TReducer>(w1, pkFire, dkReducer, 0.3);
    Put<TGate>(w1, pkFire, dkGate, 0.4)->SetClosed(true);
    Put<TGate>(w1, pkFire, dkGate, 0.45);
    auto* k1 = Put<TCrane>(w1, pkFire, dkCrane, 0.5);
    k1->SetConsumptionOn(true);
    k1->SetFlow(12.5);
    auto* k2 = Put<TCrane>(w2, pkFire, dkCrane, 0.25);
    k2->SetConsumptionOn(true);
    k2->SetFlow(3.2);
    Put<TCrane>(w1, pkFire, dkCrane, 0.6);
    Put<TJetBreakTank>(w1, pkFire, dkJetBreakTank, 0.7)->SetBypassFeed(true);
    Put<TFireMachine>(w1, pkFire, dkFireMachine, 0.8);
    // Not counted: a crane on a pipe that is not laid, a pump on the drainage pipe.
    auto* off = Put<TCrane>(w3, pkFire, dkCrane, 0.5);
    off->SetConsumptionOn(true);
    off->SetFlow(100);
    Put<TPump>(w1, pkDrainage, dkPump, 0.5);

    const QList<TStatisticsRow> rows = BuildMineStatistics(mine, QStringLiteral("/data/s.tnv"), 16);
    EXPECT_EQ(ValueOf(rows, "Шахта"), "Северная");
    EXPECT_EQ(ValueOf(rows, "Файл"), "/data/s.tnv");
    EXPECT_EQ(ValueOf(rows, "Формат файла"), "1.16");
    EXPECT_EQ(ValueOf(rows, "Пластов"), "1");
    EXPECT_EQ(ValueOf(rows, "Всего узлов"), "6");
    EXPECT_EQ(ValueOf(rows, "   поверхностных"), "1");
    EXPECT_EQ(ValueOf(rows, "Всего ветвей"), "5");
    // w5 has no length, so its angle is 0: horizontal like w1, w2 and w4.
    EXPECT_EQ(ValueOf(rows, "   горизонтальных"), "4");
    // Horizontal takes four of the five workings and only the vertical w3 remains, yet both the
    // inclined and the vertical row expect 1, so w3 is counted in both.
    EXPECT_EQ(ValueOf(rows, "   наклонных"), "1");
    EXPECT_EQ(ValueOf(rows, "   вертикальных"), "1");
    // Nodes 1, 4 and 3 each end a single working; together with w4 they make the four dead ends,
    // and w5's missing node adds none.
    EXPECT_EQ(ValueOf(rows, "   тупиков"), "4");
    EXPECT_EQ(ValueOf(rows, "Суммарная длина"), "210.0 м");
    EXPECT_EQ(ValueOf(rows, "   всего ветвей с трубопроводом"), "2");
    EXPECT_EQ(ValueOf(rows, "      d = 150 мм", 0), "0");
    EXPECT_EQ(ValueOf(rows, "      d = 100 мм", 0), "2");
    // Laid length is all 50 m of w1 plus the laid half of w2, 35 m, giving 85 m, all in the 100 mm
    // row.
    EXPECT_EQ(ValueOf(rows, "   длина трубопровода"), "85.0 м");
    EXPECT_EQ(ValueOf(rows, "      d = 150 мм", 1), "0.0 м");
    EXPECT_EQ(ValueOf(rows, "      d = 100 мм", 1), "85.0 м");
    EXPECT_EQ(ValueOf(rows, "   всего насосов"), "2");
    EXPECT_EQ(ValueOf(rows, "      выключенных"), "1");
    EXPECT_EQ(ValueOf(rows, "   всего редукторов"), "1");
    EXPECT_EQ(ValueOf(rows, "   всего резервуаров (БРС)"), "1");
    EXPECT_EQ(ValueOf(rows, "      с подачей по обводной трубе"), "1");
    EXPECT_EQ(ValueOf(rows, "   всего кранов"), "3");
    EXPECT_EQ(ValueOf(rows, "     потребителей"), "2");
    EXPECT_EQ(ValueOf(rows, "     всего потребляемой воды"), "15.7 м3/ч");
    EXPECT_EQ(ValueOf(rows, "   всего задвижек"), "2");
    EXPECT_EQ(ValueOf(rows, "     закрытых"), "1");
    EXPECT_EQ(ValueOf(rows, "   всего пожарных машин"), "1");
    // The diameter rows sit between their headings.
    int i = 0;
    while (rows[i].Caption != "   всего ветвей с трубопроводом")
        ++i;
    EXPECT_EQ(rows[i + 1].Caption, "      d = 150 мм");
    EXPECT_EQ(rows[i + 2].Caption, "      d = 100 мм");
    EXPECT_EQ(rows[i + 3].Caption, "   длина трубопровода");
    EXPECT_EQ(rows[i + 6].Caption, "   всего насосов");
}

TEST(MineStatistics, TwoFirePipesOfOneDiameterAddUp)
{
    TCLocale c;
    TMine mine;
    Node(mine, 1, 0, 0, 0);
    Node(mine, 2, 50, 0, 0);
    Node(mine, 3, 50, 70, 0);
    for (auto* b : {new TBranch(&mine, 1, 1, 2), new TBranch(&mine, 2, 2, 3)}) {
        b->Pipes().Water(pkFire)->SetDiameter(100);
        b->Pipes().Water(pkFire)->SetPresent(true);
    }
    // Two laid 100 mm pipes of 50 m and 70 m share one row in each table: count 2 and 120 m, equal
    // to the total pipe length. An empty file name is accepted.
    const QList<TStatisticsRow> rows = BuildMineStatistics(mine, QString(), 17);
    EXPECT_EQ(ValueOf(rows, "      d = 100 мм", 0), "2");
    EXPECT_EQ(ValueOf(rows, "      d = 100 мм", 1), "120.0 м");
    EXPECT_EQ(ValueOf(rows, "   длина трубопровода"), "120.0 м");
}
