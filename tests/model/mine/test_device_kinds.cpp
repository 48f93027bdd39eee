/*
 * Checks the device-kind table against one hand-written row per kind code, from 1 to 10. Each row
 * gives the kind's name, filter text, trait flags and first file version. ForEachKindDevice
 * creates one device of each kind and passes the row and the device to a check. Water kinds go on
 * the fire pipe and the rest on a single gas pipe. The tests cover manometer readings per kind,
 * which devices separate pressure, every trait accessor and pipe acceptance, how the high bit of a
 * stored code is treated, and a save and load at version 17 that must keep each code.
 */
#include "tests/model/support/PipeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Every trait accessor and the kind table are compared against these fields. The table must hold
// exactly as many entries as kRows, which the assertion at the top of EveryKindHasItsRowOfTraits
// checks.
struct KindRow {
    int code; // as files store it
    const char* name;
    const char* filter;
    bool water;
    bool redrawnAtNode;
    bool waterSource;
    // Compared with the traits' FirstVersion. Only code 10 has a nonzero value here, 17, which is
    // the version the round trips in these tests save and load.
    int firstVersion;
};

// Rows are kept in code order. WaterDeviceKinds is compared with the water rows taken in this
// order, so reordering the rows breaks that comparison.
const KindRow kRows[] = {
    {1, "Насос", "только насосы", true, true, true, 0},
    {2, "Гидроредуктор", "только гидроредукторы", true, true, false, 0},
    {3, "Задвижка", "только задвижки", true, true, false, 0},
    {4, "Кран", "только краны", true, true, false, 0},
    {5, "Резервуар (БРС)", "только резервуары (БРС)", true, true, true, 0},
    {6, "Вакуум-насос", "только вакуум-насосы", false, false, false, 0},
    {7, "Дегаз. скважина", "только дегазационные скважины", false, false, false, 0},
    {8, "Соединение труб", "только соединения труб", false, false, false, 0},
    {9, "Нумерованный узел", "только нумерован. узлы", false, false, false, 0},
    {10, "Пожарная машина", "только пожарные машины", true, false, true, 17},
};

// A device of every kind, each on a pipe that takes it.
void ForEachKindDevice(const std::function<void(const KindRow&, TDevice*)>& check)
{
    TPipeMine m;
    // One gas pipe is made per call, and every non-water device of the loop goes on it, so kinds 6
    // to 9 share that pipe.
    TPipe* gas = new TGasPipe(m.w);
    for (const KindRow& r : kRows) {
        SCOPED_TRACE(r.code);
        // The result of DeviceKindFromCode is dereferenced without a check here. Every row code
        // must therefore map to a kind, which EveryKindHasItsRowOfTraits asserts.
        check(r, CreateDevice(m.w, r.water ? m.Fire() : gas, *DeviceKindFromCode(r.code)));
    }
}

} // namespace

TEST(DeviceKinds, ManometerReadingsOfEveryKind)
{
    ForEachKindDevice([](const KindRow&, TDevice* d) {
        // count stays 0 for devices that match none of the branches below (gate, vacuum pump,
        // well, connection, numbered node). Their readings must then be zero in both slots.
        int count = 0;
        if (auto* p = dynamic_cast<TPump*>(d)) {
            p->SetManometer(1, 3.5);
            p->SetManometer(2, 7.25);
            count = 2;
        } else if (auto* e = dynamic_cast<TReducer*>(d)) {
            e->SetManometer(1, 3.5);
            e->SetManometer(2, 7.25);
            count = 2;
        } else if (auto* c = dynamic_cast<TCrane*>(d)) {
            c->SetManometer(3.5);
            count = 1;
        } else if (auto* t = dynamic_cast<TJetBreakTank*>(d)) {
            t->SetManometer(3.5);
            count = 1;
        } else if (auto* f = dynamic_cast<TFireMachine*>(d)) {
            f->SetManometer(3.5);
            count = 1;
        }
        // A value of 3.5 is expected in First once there is one manometer, and 7.25 in Second only
        // when there are two.
        const TManometerReadings readings = ManometerReadings(*d);
        EXPECT_EQ(readings.Count, count);
        EXPECT_EQ(readings.First, count > 0 ? 3.5 : 0);
        EXPECT_EQ(readings.Second, count > 1 ? 7.25 : 0);
    });
}

TEST(DeviceKinds, WhichDevicesSeparateThePressure)
{
    ForEachKindDevice([](const KindRow& r, TDevice* d) {
        // Open, switched on: the pump, the reducer and the reservoir.
        EXPECT_EQ(SeparatesPressure(*d), r.code == dkPump || r.code == dkReducer || r.code == dkJetBreakTank);
        // A gate starts out not separating and separates once it is closed automatically.
        // Switching off a pump or a reducer removes its separation.
        if (auto* g = dynamic_cast<TGate*>(d)) {
            g->SetClosedAutomatically(true);
            EXPECT_TRUE(SeparatesPressure(*d));
        } else if (auto* p = dynamic_cast<TPump*>(d)) {
            p->SetOff(true);
            EXPECT_FALSE(SeparatesPressure(*d));
        } else if (auto* e = dynamic_cast<TReducer*>(d)) {
            e->SetOff(true);
            EXPECT_FALSE(SeparatesPressure(*d));
        }
    });
}

TEST(DeviceKinds, EveryKindHasItsRowOfTraits)
{
    // This is an ASSERT so that a table of a different size stops the test before the per-row
    // checks run.
    ASSERT_EQ(std::size(kRows), DeviceKindTable.size());
    TPipeMine m;
    TPipe* gas = new TGasPipe(m.w);
    for (const KindRow& r : kRows) {
        SCOPED_TRACE(r.code);
        const auto kind = DeviceKindFromCode(r.code);
        ASSERT_TRUE(kind);
        const TDeviceKindTraits& t = DeviceKindTraits(*kind);
        EXPECT_EQ(t.Kind, r.code);
        EXPECT_EQ(t.Name.toString(), QString::fromUtf8(r.name));
        EXPECT_EQ(t.FilterText.toString(), QString::fromUtf8(r.filter));
        EXPECT_EQ(DeviceKindName(r.code), QString::fromUtf8(r.name));
        EXPECT_EQ(DeviceFilterText(r.code), QString::fromUtf8(r.filter));
        EXPECT_EQ(IsWaterKind(*kind), r.water);
        EXPECT_EQ(IsGasKind(*kind), !r.water);
        EXPECT_EQ(IsRedrawnAtNode(*kind), r.redrawnAtNode);
        EXPECT_EQ(IsWaterSourceKind(*kind), r.waterSource);
        EXPECT_EQ(t.FirstVersion, r.firstVersion);
        // Each kind is accepted by exactly one of the two pipes: the fire pipe takes the water
        // kinds and the gas pipe takes the rest.
        EXPECT_EQ(m.Fire()->AcceptsDevice(*kind), r.water);
        EXPECT_EQ(gas->AcceptsDevice(*kind), !r.water);
        // The stored code's top bit is not read.
        EXPECT_EQ(KindOfDeviceCode(r.code | 0x80), kind);
        EXPECT_FALSE(DeviceKindFromCode(r.code | 0x80));

        TDevice* d = CreateDevice(m.w, r.water ? m.Fire() : gas, *kind);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->GetKind(), *kind);
        EXPECT_EQ(d->KindName(), QString::fromUtf8(r.name));
    }
    // The kinds the editors offer: the water rows, in code order.
    std::vector<int> water;
    for (const KindRow& r : kRows)
        if (r.water)
            water.push_back(r.code);
    EXPECT_EQ(std::vector<int>(WaterDeviceKinds.begin(), WaterDeviceKinds.end()), water);
    // -1, 0 and 11 lie outside 1..10. Masking 0x80 gives 0 and masking 0xFF gives 0x7F, and
    // neither is a kind, so both functions reject all six values.
    for (int code : {-1, 0, 11, 0x7F, 0x80, 0xFF}) {
        EXPECT_FALSE(DeviceKindFromCode(code)) << code;
        EXPECT_FALSE(KindOfDeviceCode(code)) << code;
    }
}

TEST(DeviceKinds, EveryKindKeepsItsCodeThroughTheMineStream)
{
    for (const KindRow& r : kRows) {
        SCOPED_TRACE(r.code);
        // A fresh mine per row keeps devices from earlier rows out of the FindBranchDevice lookup
        // below.
        TPipeMine m;
        TPipe* pipe = r.water ? static_cast<TPipe*>(m.Fire()) : new TGasPipe(m.w);
        TDevice* d = CreateDevice(m.w, pipe, *DeviceKindFromCode(r.code));
        // Numbers 41 to 50 differ per kind (for example 45 for code 5), so a record read back into
        // the wrong device shows up.
        d->SetNumber(40 + r.code);
        d->SetPosition(0.25);

        // The pipe writes the code number before the device's own record.
        TByteWriter own;
        d->SaveToStream(own);
        TByteWriter pipeBytes;
        pipe->SaveToStream(pipeBytes);
        // The code byte must directly precede the device's own bytes inside the pipe record.
        EXPECT_TRUE(pipeBytes.Data().contains(QByteArray(1, char(r.code)) + own.Data()));

        const QByteArray saved = SaveMine(m.mine, 17);
        const auto loaded = LoadMine(saved, 17);
        const TBranch* w = loaded->FindBranch(7);
        ASSERT_NE(w, nullptr);
        const TDevice* back = FindBranchDevice(w, dkAll, 0);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetKind(), r.code);
        EXPECT_EQ(back->Number(), 40 + r.code);
        // Saving the loaded mine again must give exactly the bytes of the first save.
        EXPECT_EQ(SaveMine(*loaded, 17), saved);
    }
}
