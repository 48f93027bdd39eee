/*
 * Tests how devices are created, placed, looked up and logged. CreateDevice turns a code into a
 * device type by its low seven bits and adds nothing for an unknown code. A device on a pipe takes
 * its coordinates from the pipe's ends and refuses direct coordinate setting with an EMineError.
 * FindBranchDevice, FindKindAt, FilterDevicesByKind and SortBy are checked on a few devices spread
 * over pipes and workings. TChangeLog collects the change kind each setter reports, and a crane's
 * washer index is checked against its tables.
 */
#include "tests/model/support/PipeTestSupport.h"

#include "model/mine/MineErrors.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

using Objs = std::vector<const TMineObject*>;

TEST(Devices, TheFactoryMapsTheLowSevenBitsOfTheKind)
{
    TPipeMine m;
    struct Case {
        int code;
        const std::type_info* type; // null: no device
    };
    const Case cases[] = {
        {1, &typeid(TPump)},         {2, &typeid(TReducer)},      {3, &typeid(TGate)},
        {4, &typeid(TCrane)},        {5, &typeid(TJetBreakTank)}, {6, &typeid(TVacuumPump)},
        {7, &typeid(TSlit)},         {8, &typeid(TConnection)},   {9, &typeid(TNumberDev)},
        {10, &typeid(TFireMachine)}, {0x82, &typeid(TReducer)},   {0x8A, &typeid(TFireMachine)},
        {0, nullptr},                {11, nullptr},               {0x80, nullptr},
        {0x7F, nullptr},             {-1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The count taken before each call shows that a rejected code adds nothing to the pipe.
        const int before = m.Fire()->Devices().Count();
        // 0x82 masks to 2, a reducer, and 0x8A masks to 10, a fire machine. 0x80 masks to 0 and
        // 0x7F stays 127, so both give nullptr.
        TDevice* d = CreateDevice(m.w, m.Fire(), c.code);
        if (!c.type) {
            EXPECT_EQ(d, nullptr);
            EXPECT_EQ(m.Fire()->Devices().Count(), before);
            continue;
        }
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(typeid(*d), *c.type);
        // The kind stores the masked code, so a device created from 0x82 reports 2.
        EXPECT_EQ(d->GetKind(), c.code & 0x7F);
        EXPECT_EQ(d->Number(), 0);
        EXPECT_EQ(d->LabelOffset(), FloatPoint(15, -15));
        EXPECT_EQ(d->Pipe(), m.Fire());
    }
    // Code 0 has a name of its own even though CreateDevice rejects it, while 11 gives an empty
    // string.
    EXPECT_EQ(DeviceKindName(0), QStringLiteral("все оборудование"));
    EXPECT_EQ(DeviceKindName(5), QStringLiteral("Резервуар (БРС)"));
    EXPECT_EQ(DeviceKindName(10), QStringLiteral("Пожарная машина"));
    EXPECT_EQ(DeviceFilterText(9), QStringLiteral("только нумерован. узлы"));
    EXPECT_EQ(DeviceKindName(11), QString());
    EXPECT_EQ(m.Fire()->Devices()[0]->KindName(), QStringLiteral("Насос"));
}

TEST(Devices, PointsCoordinatesAndLookups)
{
    TPipeMine m;
    m.a->SetX2D(10);
    m.b->SetX2D(110);
    auto* crane0 = m.Add<TCrane>(0, 5, 0.25);
    auto* gate = m.Add<TGate>(1, 6, 0.5);
    auto* crane1 = m.Add<TCrane>(1, 7, 0.75);
    EXPECT_DOUBLE_EQ(crane0->GetX(), 25);
    EXPECT_DOUBLE_EQ(crane0->GetZ(), 5);
    // With the ends at 10 and 110, position 0.25 gives 10 + 0.25 × 100 = 35.
    EXPECT_FLOAT_EQ(crane0->GetX2D(), 35);
    EXPECT_EQ(crane1->GetIndex(), 1);
    EXPECT_EQ(crane0->GetHint(true), QString());
    const std::vector<std::function<void()>> setters = {
        [&] { crane0->SetX(1); },   [&] { crane0->SetY(1); },   [&] { crane0->SetZ(1); },
        [&] { crane0->SetX2D(1); }, [&] { crane0->SetY2D(1); },
    };
    // Each of the five setters must throw an EMineError with this message. A setter that returns
    // normally counts as a failure.
    for (const auto& set : setters) {
        try {
            set();
            ADD_FAILURE() << "no error";
        } catch (const EMineError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Установка координат для элементов этого типа недопустима"));
        }
    }

    // Devices are counted per kind in order across the pipes. crane0 is crane 0 and crane1 is
    // crane 1, there is no crane 2, and index 1 over all kinds is the gate. A null branch gives
    // nullptr.
    EXPECT_EQ(FindBranchDevice(m.w, dkCrane, 0), crane0);
    EXPECT_EQ(FindBranchDevice(m.w, dkCrane, 1), crane1);
    EXPECT_EQ(FindBranchDevice(m.w, dkCrane, 2), nullptr);
    EXPECT_EQ(FindBranchDevice(m.w, dkAll, 1), gate);
    EXPECT_EQ(FindBranchDevice(nullptr, dkAll, 0), nullptr);
    // Returns the index of the crane at 0.75 within this pipe's list, which is 1 with the gate at
    // 0. When no device of that kind is there it returns -1.
    EXPECT_EQ(m.Pipe(1)->Devices().FindKindAt(dkCrane, 0.75), 1);
    EXPECT_EQ(m.Pipe(1)->Devices().FindKindAt(dkGate, 0.75), -1);

    TInfoDeviceList filtered(&m.mine);
    FilterDevicesByKind(dkCrane, m.mine.DeviceLists(1), filtered);
    EXPECT_EQ(Items(filtered), Objs{crane1});
    // The second filter call replaces the list instead of appending to it, so only two devices
    // remain.
    FilterDevicesByKind(dkAll, m.mine.DeviceLists(1), filtered);
    EXPECT_EQ(Items(filtered), (Objs{gate, crane1}));

    // By number, ties by the working's number; by position.
    auto* other = new TBranch(&m.mine, 3, 2, 1);
    auto* same = new TGate(other, other->Pipes()[1]);
    same->SetNumber(7);
    gate->SetNumber(9);
    TInfoDeviceList all(&m.mine);
    FilterDevicesByKind(dkAll, m.mine.DeviceLists(1), all);
    // Key 1 orders by number: 7, 7, 9. The tie between same and crane1 is resolved by the
    // working's number, putting same first.
    all.SortBy(1);
    EXPECT_EQ(Items(all), (Objs{same, crane1, gate}));
    all.SortBy(0);
    EXPECT_EQ(Items(all), (Objs{same, gate, crane1}));
    all.SortBy(5); // no such key: order kept
    EXPECT_EQ(Items(all), (Objs{same, gate, crane1}));
}

// ---- change kinds --------------------------------------------------------------

TEST(DeviceChanges, WaterSideParametersAreOfKindOneTheRestOfKindZero)
{
    // Devices made before the log exists record nothing. Take returns the kinds collected since
    // the previous Take.
    TPipeMine m;
    auto* gas = new TGasPipe(m.w);
    auto* pump = new TPump(m.w, m.Fire());
    auto* red = new TReducer(m.w, m.Fire());
    auto* gate = new TGate(m.w, m.Fire());
    auto* crane = new TCrane(m.w, m.Fire());
    auto* tank = new TJetBreakTank(m.w, m.Fire());
    auto* engine = new TFireMachine(m.w, m.Fire());
    auto* vac = new TVacuumPump(m.w, gas);
    auto* slit = new TSlit(m.w, gas);
    auto* conn = new TConnection(m.w, gas);
    TChangeLog log(m.mine);
    auto* well = new TSlitParams(slit);
    EXPECT_EQ(log.Take(), std::vector<int>{0});

    TReducerCharacter other(3, 1);
    struct Setter {
        const char* what;
        int kind;
        std::function<void()> set;
    };
    const std::vector<Setter> setters = {
        {"number", 1, [&] { pump->SetNumber(3); }},
        {"position", 1, [&] { pump->SetPosition(0.5); }},
        {"model", 0, [&] { pump->SetModel(QStringLiteral("ЦНС")); }},
        {"model case", 0, [&] { pump->SetModel(QStringLiteral("цнс")); }},
        {"ppz", 0, [&] { pump->SetPPZNumber(QStringLiteral("7")); }},
        {"label hidden", 0, [&] { pump->SetLabelHidden(1); }},
        {"pump Q1", 1, [&] { pump->SetCharacteristic(1, 10); }},
        {"pump B", 1, [&] { pump->SetCharacteristic(6, 0.5); }},
        {"pump direction", 1, [&] { pump->SetDirection(1); }},
        {"pump off", 1, [&] { pump->SetOff(true); }},
        {"pump manometer before", 0, [&] { pump->SetManometer(1, 3); }},
        {"pump manometer after", 0, [&] { pump->SetManometer(2, 4); }},
        {"reducer lock pressure", 1, [&] { red->SetLockPressure(8); }},
        {"reducer off", 1, [&] { red->SetOff(true); }},
        {"reducer direction", 1, [&] { red->SetDirection(1); }},
        {"reducer has character", 1, [&] { red->SetHasCharacter(true); }},
        {"reducer character", 1, [&] { red->SetCharacter(other); }},
        {"reducer manometer", 0, [&] { red->SetManometer(2, 5); }},
        {"gate closed", 1, [&] { gate->SetClosed(true); }},
        {"crane consumption", 1, [&] { crane->SetConsumptionOn(true); }},
        {"crane flow", 1, [&] { crane->SetFlow(12); }},
        {"crane method", 0, [&] { crane->SetMethod(3); }},
        {"crane washer", 0, [&] { crane->SetWasherInstalled(true); }},
        {"crane washer diameter", 0, [&] { crane->SetWasherDiameter(6); }},
        {"crane manometer", 0, [&] { crane->SetManometer(2); }},
        {"tank bypass", 1, [&] { tank->SetBypassFeed(true); }},
        {"tank add pressure", 1, [&] { tank->SetAddPressure(2); }},
        {"tank volume", 1, [&] { tank->SetVolume(3); }},
        {"tank feed flow", 1, [&] { tank->SetFeedFlow(4); }},
        {"tank manometer", 0, [&] { tank->SetManometer(5); }},
        {"engine add pressure", 1, [&] { engine->SetAddPressure(2); }},
        {"engine manometer", 1, [&] { engine->SetManometer(3); }},
        {"engine volume", 0, [&] { engine->SetVolume(4); }},
        {"vacuum P1", 0, [&] { vac->SetP1(1); }},
        {"vacuum Q1", 0, [&] { vac->SetQ1(2); }},
        {"vacuum P2", 0, [&] { vac->SetP2(3); }},
        {"vacuum Q2", 0, [&] { vac->SetQ2(4); }},
        {"well length", 0, [&] { well->SetLength(5); }},
        {"well diameter", 0, [&] { well->SetDiameter(6); }},
        {"well flow", 0, [&] { well->SetFlow(7); }},
        {"well concentration", 0, [&] { well->SetConcentration(8); }},
        {"well depression", 0, [&] { well->SetDepression(9); }},
        {"connection temperature", 0, [&] { conn->SetTemperature(1); }},
        {"connection flow", 0, [&] { conn->SetFlow(2); }},
        {"connection concentration", 0, [&] { conn->SetConcentration(3); }},
    };
    // Each setter runs twice. The first call must record exactly its kind, and the second call
    // with an equal value must record nothing. Changing only the letter case of the model still
    // counts as a change.
    for (const Setter& s : setters) {
        SCOPED_TRACE(s.what);
        s.set();
        EXPECT_EQ(log.Take(), std::vector<int>{s.kind});
        s.set();
        EXPECT_EQ(log.Take(), std::vector<int>{});
    }
    // The washer diameter compares within the relative tolerance.
    crane->SetWasherDiameter(6 * (1 + 1e-13));
    EXPECT_EQ(log.Take(), std::vector<int>{});
    EXPECT_EQ(crane->WasherDiameter(), 6);
    // The automatic closing of a gate is the check's mark, not a change.
    gate->SetClosedAutomatically(true);
    EXPECT_EQ(log.Take(), std::vector<int>{});

    // Wells: moving one between slits, freeing one, freeing the slit.
    auto* slit2 = new TSlit(m.w, gas);
    log.Take();
    // Moving a well logs two changes of kind 0, one for each slit.
    well->SetSlit(slit2);
    EXPECT_EQ(log.Take(), (std::vector<int>{0, 0}));
    EXPECT_EQ(slit->ParamCount(), 0);
    EXPECT_EQ(slit2->Param(0), well);
    new TSlitParams(slit2);
    // Deleting a well removes it from its slit. Two wells become one, so index 1 then throws
    // EListError.
    delete well;
    EXPECT_EQ(slit2->ParamCount(), 1);
    EXPECT_THROW(slit2->Param(1), EListError);
}

TEST(Devices, CraneWasherTables)
{
    TPipeMine m;
    auto* crane = new TCrane(m.w, m.Fire());
    EXPECT_EQ(crane->WasherDiameter(), 5.0);
    const struct {
        int index;
        double loss, hole;
    } cases[] = {{0, 0, 0}, {1, 48, 42}, {3, 101, 39}, {9, 415, 33}, {10, 0, 0}, {12, 0, 0}, {-1, 0, 0}};
    for (const auto& c : cases) {
        crane->SetWasherIndex(c.index);
        EXPECT_EQ(crane->WasherHeadLoss(), c.loss) << c.index;
        EXPECT_EQ(crane->WasherHoleDiameter(), c.hole) << c.index;
    }
}
