// The equipment list's filters, marks, columns, sorts and mass switches on
// small mines.
#include "model/operations/EquipmentList.h"

#include "tests/model/support/MineTestSupport.h"

#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/Pipe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Collects the numbers in the list's own order, so the expected vectors check ordering as well as
// membership.
std::vector<int> Numbers(const TMineObjectList& list)
{
    std::vector<int> v;
    for (const TMineObject* o : list)
        v.push_back(o->Number());
    return v;
}

// Each case builds its mine in the fixture; branches and devices are the lists that FilterBranches
// and FilterDevices refill on each call.
class EquipmentList : public ::testing::Test {
protected:
    TCLocale locale;
    TMine mine;
    TInfoBranchList branches{&mine};
    TInfoDeviceList devices{&mine};

    // Makes nodes number*10 and number*10+1 and a working between them with the given seam and
    // plan-position indexes (-1 for none) and its fire pipe present; Working(7) thus ends at nodes
    // 70 and 71.
    TBranch* Working(int number, int layer = -1, int plf = -1)
    {
        Node(mine, number * 10);
        Node(mine, number * 10 + 1);
        auto* b = new TBranch(&mine, number, number * 10, number * 10 + 1);
        b->SetLayerIndex(layer);
        b->SetPLFIndex(plf);
        b->Pipes().Water(pkFire)->SetPresent(true);
        return b;
    }
    // Builds a device of type T on the pipe at index pipe of b's pipe list, the fire pipe by
    // default, and numbers it.
    template<class T> T* Add(TBranch* b, int number, int pipe = pkFire)
    {
        auto* d = new T(b, b->Pipes()[pipe]);
        d->SetNumber(number);
        return d;
    }
    // Every working listed and marked, then the devices through Filter.
    std::vector<int> Listed(const TDeviceFilter& filter)
    {
        // Seam and position item 0 apply no restriction, so every working is listed before all are
        // marked.
        FilterBranches(mine, 0, 0, branches);
        for (TMineObject* o : branches)
            o->SetSelected(true);
        FilterDevices(branches, filter, devices);
        return Numbers(devices);
    }
};

} // namespace

TEST_F(EquipmentList, BranchFiltersKeepSeamAndPositionInOrder)
{
    // number, seam, position
    const int layout[][3] = {{5, 0, 1}, {3, 1, 1}, {9, 0, -1}, {2, -1, 0}, {7, 1, 0}, {4, 0, 0}};
    // Each row makes one working in this order; item k of a filter chooses index k-1 and item 0
    // any, so seam item 1 keeps the index-0 workings 5, 9 and 4 in creation order, and item 3,
    // with no index-2 working, keeps none.
    for (const auto& w : layout)
        Working(w[0], w[1], w[2]);
    struct Case {
        int layerItem, plfItem;
        std::vector<int> expected;
    };
    // Working 2 has no seam, so it appears only where the seam item is 0; seam item 1 with
    // position item 1 leaves working 4 alone.
    const Case cases[] = {
        {0, 0, {5, 3, 9, 2, 7, 4}},
        {1, 0, {5, 9, 4}},
        {2, 0, {3, 7}},
        {0, 1, {2, 7, 4}},
        {0, 2, {5, 3}},
        {1, 1, {4}},
        {3, 0, {}},
    };
    for (const Case& c : cases) {
        FilterBranches(mine, c.layerItem, c.plfItem, branches);
        EXPECT_EQ(Numbers(branches), c.expected) << c.layerItem << ", " << c.plfItem;
    }
}

TEST_F(EquipmentList, SeamFilterOnManyWorkings)
{
    std::vector<int> expected;
    for (int i = 1; i <= 3000; ++i) {
        // Every third working gets seam index 2 and the rest 0 or 1, so seam item 3 must return
        // exactly the multiples of 3, in creation order, out of 3000.
        Working(i, i % 3 == 0 ? 2 : i % 2);
        if (i % 3 == 0)
            expected.push_back(i);
    }
    FilterBranches(mine, 3, 0, branches);
    EXPECT_EQ(Numbers(branches), expected);
}

TEST_F(EquipmentList, DevicesOnMarkedWorkingsAndTheChosenPipe)
{
    TBranch* a = Working(1);
    TBranch* b = Working(2);
    TBranch* c = Working(3);
    Add<TGate>(a, 11);
    Add<TGate>(a, 12, pkDrainage); // drainage pipe not laid
    Add<TGate>(b, 21);
    Add<TCrane>(c, 31);
    Add<TGate>(c, 32, pkAir);
    // The air pipe is laid after its device is added, and 32 is still listed, so presence counts
    // at filtering time.
    c->Pipes().Water(pkAir)->SetPresent(true);
    // The gas-slot cases below list 34 (pipe index 3) before 33 (pipe index 4) although 33 was
    // made first.
    auto* g1 = new TGasPipe(c);
    auto* g2 = new TGasPipe(c);
    (void)g1;
    Add<TVacuumPump>(c, 33, 4);
    Add<TNumberDev>(c, 34, 3);
    (void)g2;

    // All three workings are listed but only a and c are marked, so b's device 21 never shows.
    FilterBranches(mine, 0, 0, branches);
    a->SetSelected(true);
    c->SetSelected(true);
    struct Case {
        int slot, kind;
        std::vector<int> expected;
    };
    // Kind 0 takes every kind on the chosen pipe, and slot 5 lists nothing.
    const Case cases[] = {
        {pkFire, 0, {11, 31}},
        {pkFire, dkGate, {11}},
        {pkDrainage, 0, {}},
        {pkAir, 0, {32}},
        {DevListGasSlot, 0, {34, 33}},
        {DevListGasSlot, dkVacuumPump, {33}},
        {5, 0, {}},
    };
    for (const Case& k : cases) {
        TDeviceFilter f;
        f.PipeSlot = k.slot;
        f.Kind = k.kind;
        FilterDevices(branches, f, devices);
        EXPECT_EQ(Numbers(devices), k.expected) << k.slot << ", " << k.kind;
    }
}

TEST_F(EquipmentList, KindConditions)
{
    TBranch* w = Working(1);
    Add<TPump>(w, 1)->SetOff(false);
    Add<TPump>(w, 2)->SetOff(true);
    Add<TReducer>(w, 3)->SetOff(false);
    Add<TReducer>(w, 4)->SetOff(true);
    Add<TGate>(w, 5)->SetClosed(true);
    Add<TGate>(w, 6);
    auto* consumer = Add<TCrane>(w, 7);
    consumer->SetConsumptionOn(true);
    consumer->SetFlow(12.5);
    Add<TCrane>(w, 8)->SetConsumptionOn(true); // flow 0
    Add<TCrane>(w, 9)->SetFlow(3); // consumption off
    Add<TJetBreakTank>(w, 10)->SetBypassFeed(true);
    Add<TJetBreakTank>(w, 11);
    Add<TFireMachine>(w, 12);

    using Set = std::function<void(TDeviceFilter&)>;
    struct Case {
        int kind;
        Set set;
        std::vector<int> expected;
    };
    // A default filter keeps running and stopped pumps and reducers and tanks with and without
    // bypass; clearing a flag hides that group. Crane 7 alone passes OnlyConsumers, since 8
    // consumes with flow 0 and 9 has flow with consumption off.
    const Case cases[] = {
        {dkPump, [](TDeviceFilter&) {}, {1, 2}},
        {dkPump, [](TDeviceFilter& f) { f.PumpsOn = false; }, {2}},
        {dkPump, [](TDeviceFilter& f) { f.PumpsOff = false; }, {1}},
        {dkPump, [](TDeviceFilter& f) { f.PumpsOn = f.PumpsOff = false; }, {}},
        {dkReducer, [](TDeviceFilter& f) { f.ReducersOn = false; }, {4}},
        {dkReducer, [](TDeviceFilter& f) { f.ReducersOff = false; }, {3}},
        {dkGate, [](TDeviceFilter&) {}, {5, 6}},
        {dkGate, [](TDeviceFilter& f) { f.OnlyClosed = true; }, {5}},
        {dkCrane, [](TDeviceFilter&) {}, {7, 8, 9}},
        {dkCrane, [](TDeviceFilter& f) { f.OnlyConsumers = true; }, {7}},
        {dkJetBreakTank, [](TDeviceFilter& f) { f.WithBypass = false; }, {11}},
        {dkJetBreakTank, [](TDeviceFilter& f) { f.WithoutBypass = false; }, {10}},
        {dkFireMachine, [](TDeviceFilter&) {}, {12}},
        // The conditions of a kind not chosen are not applied.
        {0,
         [](TDeviceFilter& f) {
             f.OnlyClosed = f.OnlyConsumers = true;
             f.PumpsOn = false;
         },
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        TDeviceFilter f;
        f.Kind = c.kind;
        c.set(f);
        EXPECT_EQ(Listed(f), c.expected) << "kind " << c.kind;
    }
}

TEST_F(EquipmentList, ToggleSelectAll)
{
    TBranch* a = Working(1);
    TBranch* b = Working(2);
    TGate* listed = Add<TGate>(a, 1);
    TGate* other = Add<TGate>(b, 2);
    TGate* also = Add<TGate>(a, 3);
    FilterBranches(mine, 0, 0, branches);

    // Some unmarked: every working marked.
    a->SetSelected(true);
    ToggleSelectAll(branches);
    EXPECT_TRUE(a->Selected() && b->Selected());
    // All marked: all unmarked.
    ToggleSelectAll(branches);
    EXPECT_FALSE(a->Selected() || b->Selected());
    // Unmarking through the list also empties the mine's selection, so marks and selection stay in
    // step.
    EXPECT_EQ(mine.Selection().Count(), 0);

    // Marking all listed devices clears the marks of the others, not of
    // the workings.
    a->SetSelected(true);
    other->SetSelected(true);
    // The device list is filled by hand, so other, on working b, is not among the listed devices.
    devices.Add(listed);
    devices.Add(also);
    ToggleSelectAll(devices);
    EXPECT_TRUE(listed->Selected() && also->Selected() && a->Selected());
    EXPECT_FALSE(other->Selected());
    ToggleSelectAll(devices);
    EXPECT_FALSE(listed->Selected() || also->Selected());
    EXPECT_TRUE(a->Selected());
    // The one mark left is working a's.
    EXPECT_EQ(mine.Selection().Count(), 1);

    devices.Clear();
    // On an empty list the toggle changes nothing and a stays marked.
    ToggleSelectAll(devices);
    EXPECT_TRUE(a->Selected());
}

TEST_F(EquipmentList, ColumnLayouts)
{
    struct Case {
        int kind;
        QStringList captions;
        std::vector<int> widths;
    };
    // Every layout starts with a number column 50 wide and ends with the working column of width
    // 0; kind 0 and the vacuum pump share one layout, and a CR LF pair splits a caption over two
    // lines.
    const Case cases[] = {
        {0, {"Номер", "Тип", "Выработка"}, {50, 110, 0}},
        {dkPump,
         {"Номер", "Модель", "Q1,\r\nм3/ч", "H1,\r\nм", "Q2,\r\nм3/ч", "H2,\r\nм", "Направление",
          "Выработка"},
         {50, 80, 40, 40, 40, 40, 85, 0}},
        {dkReducer, {"Номер", "Модель", "Направление", "Выработка"}, {50, 80, 110, 0}},
        {dkGate, {"Номер", "Состояние", "Выработка"}, {50, 80, 0}},
        {dkCrane,
         {"Номер", "Состояние", "Расход,\r\nм3/ч", "Потребитель", "Выработка"},
         {50, 80, 50, 100, 0}},
        {dkJetBreakTank,
         {"Номер", "Объем,\r\nм3", "Обвод", "Подпитка,\r\nм3/ч", "Доп.давл.,\r\nм", "Выработка"},
         {50, 50, 45, 60, 70, 0}},
        {dkFireMachine, {"Номер", "Доп.давл,\r\nм", "Объем\r\nм3", "Выработка"}, {50, 50, 50, 0}},
        {dkVacuumPump, {"Номер", "Тип", "Выработка"}, {50, 110, 0}},
    };
    for (const Case& c : cases) {
        QStringList captions;
        std::vector<int> widths;
        for (const TDevColumn& col : DeviceGridColumns(c.kind)) {
            captions << col.Caption;
            widths.push_back(col.Width);
        }
        EXPECT_EQ(captions, c.captions) << c.kind;
        EXPECT_EQ(widths, c.widths) << c.kind;
    }
}

TEST_F(EquipmentList, CellTexts)
{
    TBranch* w = Working(7);
    w->SetRemark(QStringLiteral("Штрек"));
    auto* pump = Add<TPump>(w, 1);
    // Characteristic 1 reads back as Q1 and 4 as H2 in the cases below; Q2 is never set and prints
    // as 0.00.
    pump->SetCharacteristic(1, 120.456);
    pump->SetCharacteristic(4, 80);
    // Direction 1 reads as towards the beginning; the reducer below keeps its default direction
    // and reads towards the end.
    pump->SetDirection(1);
    pump->SetModel(QStringLiteral("ЦНС 60"));
    auto* reducer = Add<TReducer>(w, 2);
    auto* gate = Add<TGate>(w, 3);
    gate->SetClosed(true);
    auto* crane = Add<TCrane>(w, 4);
    crane->SetConsumptionOn(true);
    crane->SetFlow(7.126);
    crane->SetMethod(2);
    auto* tank = Add<TJetBreakTank>(w, 5);
    tank->SetVolume(12.34);
    tank->SetFeedFlow(3.06);
    tank->SetAddPressure(40);
    auto* engine = Add<TFireMachine>(w, 6);
    engine->SetAddPressure(85.5);
    engine->SetVolume(3);
    using F = TDevField;
    struct Case {
        const TDevice* device;
        F field;
        QString text;
    };
    // Pump values print with two decimals (120.456 gives 120.46), tank values with one (3.06 gives
    // 3.1), the fire machine's volume 3 with none; a field of another kind, such as a pump's gate
    // state, is empty, and the working cell joins number, end nodes and remark with tabs.
    const Case cases[] = {
        {pump, F::Number, "1"},
        {pump, F::Kind, "Насос"},
        {pump, F::Model, "ЦНС 60"},
        {pump, F::Q1, "120.46"},
        {pump, F::H2, "80.00"},
        {pump, F::Q2, "0.00"},
        {pump, F::Direction, "В начало"},
        {reducer, F::Direction, "В конец"},
        {gate, F::GateState, "Закрыто"},
        {pump, F::GateState, ""},
        {crane, F::CraneState, "Открыто"},
        {crane, F::CraneFlow, "7.13"},
        {crane, F::CraneMethod, "АУП"},
        {tank, F::TankVolume, "12.3"},
        {tank, F::TankBypass, "Нет"},
        {tank, F::TankFeed, "3.1"},
        {tank, F::TankAddPressure, "40.0"},
        {engine, F::FireAddPressure, "85.5"},
        {engine, F::FireVolume, "3"},
        {gate, F::Branch, "7\t(70, 71)\tШтрек"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceFieldText(*c.device, c.field), c.text) << int(c.field);

    gate->SetClosed(false);
    crane->SetConsumptionOn(false);
    tank->SetBypassFeed(true);
    // Methods 0 to 3 map to these four texts in order.
    const QString methods[] = {"Пожарный ствол", "Вод. завеса", "АУП", "Тех. нужды"};
    for (int m = 0; m < 4; ++m) {
        crane->SetMethod(std::uint8_t(m));
        EXPECT_EQ(DeviceFieldText(*crane, F::CraneMethod), methods[m]);
    }
    EXPECT_EQ(DeviceFieldText(*gate, F::GateState), "Открыто");
    EXPECT_EQ(DeviceFieldText(*crane, F::CraneState), "Закрыто");
    EXPECT_EQ(DeviceFieldText(*tank, F::TankBypass), "Да");
    // The delete question puts the model in quotes after the kind name, and the filter caption
    // carries the current count.
    EXPECT_EQ(AllDevDeleteQuestion(*pump), "Удалить Насос \"ЦНС 60\"?");
    EXPECT_EQ(DeviceFilterCaption(0), " Фильтр устройств (сейчас 0)  ");
}

TEST_F(EquipmentList, HeaderSorts)
{
    TBranch* w5 = Working(5);
    TBranch* w2 = Working(2);
    // Builds a crane with the given consumption switch, flow and method; the four made below give
    // each sort a different order.
    auto crane = [&](TBranch* b, int number, bool on, double flow, int method) {
        auto* c = Add<TCrane>(b, number);
        c->SetConsumptionOn(on);
        c->SetFlow(flow);
        c->SetMethod(std::uint8_t(method));
        return c;
    };
    crane(w5, 30, true, 5, 3);
    crane(w2, 10, false, 9, 0);
    crane(w5, 10, true, 1, 1);
    // The NaN flow must still sort, and the CraneFlow case places it after every number.
    crane(w2, 20, false, std::numeric_limits<double>::quiet_NaN(), 2);
    struct Case {
        TDevSort sort;
        // Listed as (number, working).
        std::vector<std::pair<int, int>> expected;
    };
    // Sorts start from list order 30, 10 on working 5 then 10, 20 on working 2. Number breaks the
    // tie on 10 by working, 2 first; Branch and CraneConsumption keep list order inside each
    // group, so the sort is stable; None leaves list order as it is.
    const Case cases[] = {
        {TDevSort::Number, {{10, 2}, {10, 5}, {20, 2}, {30, 5}}},
        {TDevSort::Branch, {{10, 2}, {20, 2}, {30, 5}, {10, 5}}},
        {TDevSort::CraneConsumption, {{10, 2}, {20, 2}, {30, 5}, {10, 5}}},
        {TDevSort::CraneFlow, {{10, 5}, {30, 5}, {10, 2}, {20, 2}}},
        {TDevSort::CraneMethod, {{10, 2}, {10, 5}, {20, 2}, {30, 5}}},
        {TDevSort::None, {{30, 5}, {10, 5}, {10, 2}, {20, 2}}},
    };
    for (const Case& c : cases) {
        TDeviceFilter f;
        Listed(f); // list order: working 5's, then working 2's
        SortDevices(devices, c.sort);
        std::vector<std::pair<int, int>> got;
        for (const TMineObject* o : devices)
            got.emplace_back(o->Number(), static_cast<const TDevice*>(o)->Branch()->Number());
        EXPECT_EQ(got, c.expected) << int(c.sort);
    }

    using F = TDevField;
    // Each field maps to its key sort; Model, Q1 and TankVolume have none.
    const std::pair<F, TDevSort> fields[] = {
        {F::Number, TDevSort::Number},
        {F::Branch, TDevSort::Branch},
        {F::Kind, TDevSort::Kind},
        {F::GateState, TDevSort::GateClosed},
        {F::CraneState, TDevSort::CraneConsumption},
        {F::CraneFlow, TDevSort::CraneFlow},
        {F::CraneMethod, TDevSort::CraneMethod},
        {F::FireAddPressure, TDevSort::FireAddPressure},
        {F::FireVolume, TDevSort::FireVolume},
        {F::Model, TDevSort::None},
        {F::Q1, TDevSort::None},
        {F::TankVolume, TDevSort::None},
    };
    for (const auto& [field, sort] : fields)
        EXPECT_EQ(FieldSort(field), sort) << int(field);
}

// A key sort over devices of mixed kinds and NaN values stays a strict weak
// order: irreflexive, asymmetric, and equivalence is transitive.
TEST_F(EquipmentList, ComparisonsAreStrictWeakOrders)
{
    TBranch* w = Working(1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<const TDevice*> all;
    // Two NaNs and a repeated 2.0 give ties and unordered values; each value makes both a fire
    // machine and a crane, and a gate is added, so every key also meets kinds it does not apply
    // to.
    for (double v : {2.0, nan, -1.0, 2.0, nan}) {
        auto* f = Add<TFireMachine>(w, int(all.size()));
        f->SetAddPressure(v);
        f->SetVolume(v);
        all.push_back(f);
        auto* c = Add<TCrane>(w, int(all.size()));
        c->SetFlow(v);
        all.push_back(c);
    }
    all.push_back(Add<TGate>(w, 99));
    for (TDevSort s : {TDevSort::Kind, TDevSort::GateClosed, TDevSort::CraneFlow, TDevSort::CraneMethod,
                       TDevSort::FireAddPressure, TDevSort::FireVolume, TDevSort::Number}) {
        // less is the strict order a sort would derive from the three-way result.
        auto less = [s](const TDevice* a, const TDevice* b) { return CompareDevices(*a, *b, s) < 0; };
        for (const TDevice* a : all) {
            EXPECT_FALSE(less(a, a));
            for (const TDevice* b : all) {
                // The three-way result must flip sign exactly when the arguments swap, with 0
                // staying 0.
                EXPECT_EQ(CompareDevices(*a, *b, s), -CompareDevices(*b, *a, s));
                for (const TDevice* c : all) {
                    // Over all 11 x 11 x 11 triples, a equivalent to b and b to c must make a
                    // equivalent to c, which plain double comparison with NaN would not give.
                    const bool ab = !less(a, b) && !less(b, a);
                    const bool bc = !less(b, c) && !less(c, b);
                    if (ab && bc) {
                        EXPECT_TRUE(!less(a, c) && !less(c, a)) << int(s);
                    }
                    if (less(a, b) && less(b, c)) {
                        EXPECT_TRUE(less(a, c)) << int(s);
                    }
                }
            }
        }
    }
}

TEST_F(EquipmentList, MassActionsChangeFirePipesOnly)
{
    TBranch* w = Working(1);
    w->Pipes().Water(pkDrainage)->SetPresent(true);
    auto* fireGate = Add<TGate>(w, 1);
    auto* drainGate = Add<TGate>(w, 2, pkDrainage);
    auto* crane = Add<TCrane>(w, 3);
    auto* pump = Add<TPump>(w, 4);
    auto* reducer = Add<TReducer>(w, 5);
    auto* drainPump = Add<TPump>(w, 6, pkDrainage);
    fireGate->SetClosed(true);
    drainGate->SetClosed(true);
    crane->SetConsumptionOn(true);

    // Each call returns 1 here, the single fire-pipe device of that kind; the drainage gate and
    // pump stay as they were.
    EXPECT_EQ(ApplyMassAction(mine, TMassAction::OpenGates), 1);
    EXPECT_FALSE(fireGate->Closed());
    EXPECT_TRUE(drainGate->Closed());
    EXPECT_EQ(ApplyMassAction(mine, TMassAction::CloseCranes), 1);
    EXPECT_FALSE(crane->ConsumptionOn());
    EXPECT_EQ(ApplyMassAction(mine, TMassAction::SwitchOffPumps), 1);
    EXPECT_TRUE(pump->Off());
    EXPECT_FALSE(drainPump->Off());
    // Switching off pumps leaves the reducer running; reducers have their own action.
    EXPECT_FALSE(reducer->Off());
    EXPECT_EQ(ApplyMassAction(mine, TMassAction::SwitchOffReducers), 1);
    EXPECT_TRUE(reducer->Off());

    EXPECT_EQ(MassActionQuestion(TMassAction::OpenGates), "Открыть все задвижки во всей шахте?");
    EXPECT_EQ(MassActionQuestion(TMassAction::CloseCranes), "Закрыть все краны во всей шахте?");
    EXPECT_EQ(MassActionQuestion(TMassAction::SwitchOffPumps), "Отключить все насосы во всей шахте?");
    EXPECT_EQ(MassActionQuestion(TMassAction::SwitchOffReducers), "Отключить все редукторы во всей шахте?");
}
