/*
 * Tests for the pipes of a working in the mine model: the three water pipes a working is given and
 * any added gas pipes, and how devices join both their pipe's list and the mine's list for that
 * pipe kind. They also cover how devices split a pipe into parts, how extents and device positions
 * are clamped, which change kinds setters record, and the byte layout of pipe records. The last
 * tests read damaged records and expect EReadError without a runaway loop. Each test builds its
 * own TPipeMine and writes through SaveMine and SaveToStream at versions 16 and 17.
 */
#include "tests/model/support/PipeTestSupport.h"

#include "model/mine/MineErrors.h"
#include "model/results/HydroUnit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <stdexcept>

using Objs = std::vector<const TMineObject*>;

// ---- ownership and parts --------------------------------------------------------

TEST(Pipes, AWorkingOwnsThreeWaterPipesAndAnyGasPipes)
{
    // The fixture's working m.w starts with exactly three water pipes, and the loop expects pipe i
    // to have kind i, its own index i, diameter 150 and koef R 1.05.
    TPipeMine m;
    ASSERT_EQ(m.w->Pipes().Count(), 3);
    for (int i = 0; i < 3; ++i) {
        TPipe* p = m.Pipe(i);
        EXPECT_EQ(p->Kind(), i);
        EXPECT_NE(dynamic_cast<TWaterPipe*>(p), nullptr);
        EXPECT_NE(dynamic_cast<TWaterPipePart*>(p->FirstPart()), nullptr);
        EXPECT_EQ(p->IndexInBranch(), i);
        EXPECT_EQ(p->Diameter(), 150);
        EXPECT_EQ(static_cast<TWaterPipe*>(p)->KoefR(), 1.05);
        EXPECT_FALSE(PipeExists(p));
    }
    // Added gas pipes go after the three water pipes, so the first one gets index 3. g1 keeps the
    // default number 0, which is why FindGasPipe(0) finds it and FindGasPipe(9) finds nothing.
    auto* g1 = new TGasPipe(m.w);
    auto* g2 = new TGasPipe(m.w);
    g2->SetNumber(4);
    EXPECT_EQ(g1->IndexInBranch(), 3);
    EXPECT_EQ(g1->Kind(), pkGas);
    EXPECT_EQ(g1->Diameter(), 309);
    EXPECT_EQ(g1->Temperature(), 14.0);
    EXPECT_NE(dynamic_cast<TGasPipePart*>(g1->FirstPart()), nullptr);
    EXPECT_TRUE(PipeExists(g1));
    EXPECT_EQ(m.w->Pipes().FindGasPipe(4), g2);
    EXPECT_EQ(m.w->Pipes().FindGasPipe(0), g1);
    EXPECT_EQ(m.w->Pipes().FindGasPipe(9), nullptr);
    // Deleting g1 closes the gap: the count drops to 4 and g2 moves from index 4 to index 3.
    delete g1;
    EXPECT_EQ(m.w->Pipes().Count(), 4);
    EXPECT_EQ(g2->IndexInBranch(), 3);

    // What each kind of pipe accepts.
    for (int kind = 0; kind <= 11; ++kind) {
        // Device kinds 1..5 and 10 belong on water pipes and 6..9 on gas pipes. Kinds 0 and 11 are
        // accepted by neither, so both checks expect false at those ends.
        const bool water = (kind >= 1 && kind <= 5) || kind == 10;
        const bool gas = kind >= 6 && kind <= 9;
        EXPECT_EQ(m.Fire()->AcceptsDevice(kind), water) << kind;
        EXPECT_EQ(g2->AcceptsDevice(kind), gas) << kind;
    }
    // Every pipe needs an owning working, and a null owner throws at construction.
    EXPECT_THROW(new TGasPipe(nullptr), EOwnerError);
    EXPECT_THROW(new TWaterPipe(nullptr, 0), EOwnerError);
}

TEST(Pipes, DevicesJoinTheirPipeAndTheMineListOfThePipeKind)
{
    TPipeMine m;
    auto* gas = new TGasPipe(m.w);
    auto* gas2 = new TGasPipe(m.w);
    auto* pump = m.Add<TPump>(0, 11, 0.2);
    auto* crane = m.Add<TCrane>(1, 12, 0.3);
    auto* vac = new TVacuumPump(m.w, gas);
    auto* num = new TNumberDev(m.w, gas2);

    // The mine keeps one device list per pipe kind. Index 3 gathers the devices of every gas pipe
    // in the order they were made, here vac then num.
    EXPECT_EQ(Items(m.Fire()->Devices()), Objs{pump});
    EXPECT_EQ(Items(m.mine.DeviceLists(0)), Objs{pump});
    EXPECT_EQ(Items(m.mine.DeviceLists(1)), Objs{crane});
    EXPECT_EQ(m.mine.DeviceLists(2).Count(), 0);
    EXPECT_EQ(Items(m.mine.DeviceLists(3)), (Objs{vac, num})); // all gas pipes share it
    // One device splits the fire pipe into two parts: the first part, and the part that starts at
    // the pump. Index 2 is out of range.
    EXPECT_EQ(m.Fire()->PartCount(), 2);
    EXPECT_EQ(m.Fire()->GetPart(0), m.Fire()->FirstPart());
    EXPECT_EQ(m.Fire()->GetPart(1), pump->PipePart());
    EXPECT_THROW(m.Fire()->GetPart(2), EListError);
    EXPECT_NE(dynamic_cast<TWaterPipePart*>(pump->PipePart()), nullptr);
    EXPECT_NE(dynamic_cast<TGasPipePart*>(vac->PipePart()), nullptr);
    EXPECT_EQ(pump->PipePart()->Pipe(), m.Fire());
    EXPECT_EQ(pump->PipePart()->Branch(), m.w);
    EXPECT_EQ(pump->GetPartBefore(), m.Fire()->FirstPart());

    // Detaching leaves both lists and names the pipe's index.
    EXPECT_EQ(pump->DetachFromPipe(), 0);
    // DetachFromPipe returned 0, the pipe's index, and removed the pump from both the pipe's list
    // and the mine's kind-0 list.
    EXPECT_EQ(m.mine.DeviceLists(0).Count(), 0);
    EXPECT_EQ(m.Fire()->Devices().Count(), 0);
    EXPECT_EQ(pump->Pipe(), nullptr);
    // Attaching to another pipe, or SetPipe, moves the device between the mine's kind lists as
    // well.
    pump->AttachToPipe(m.Pipe(2));
    EXPECT_EQ(Items(m.mine.DeviceLists(2)), Objs{pump});
    pump->SetPipe(m.Fire());
    EXPECT_EQ(Items(m.mine.DeviceLists(0)), Objs{pump});
    EXPECT_EQ(m.mine.DeviceLists(2).Count(), 0);

    // Moving to another working keeps the pipe index and the position.
    auto* other = new TBranch(&m.mine, 8, 2, 1);
    // The crane sat on pipe 1 at 0.3 and lands on pipe 1 of the other working at the same
    // position.
    crane->SetBranch(other);
    EXPECT_EQ(crane->Branch(), other);
    EXPECT_EQ(crane->Pipe(), other->Pipes()[1]);
    EXPECT_EQ(crane->Position(), 0.3);
    EXPECT_EQ(m.Pipe(1)->Devices().Count(), 0);
    EXPECT_THROW(crane->SetBranch(nullptr), EOwnerError);
    // gas2 is at index 4 (three water pipes, then gas at 3). The other working has only pipes
    // 0..2, so the move throws EListError and leaves the device where it was.
    auto* vacOnGas2 = new TVacuumPump(m.w, gas2);
    EXPECT_THROW(vacOnGas2->SetBranch(other), EListError); // other has no pipe 4
    EXPECT_EQ(vacOnGas2->Branch(), m.w);
    EXPECT_EQ(vacOnGas2->Pipe(), gas2);
    delete vacOnGas2;

    // Freeing a device takes it out of both; freeing a working frees all.
    delete vac;
    EXPECT_EQ(Items(m.mine.DeviceLists(3)), Objs{num});
    EXPECT_EQ(gas->Devices().Count(), 0);
    // Deleting the working frees the devices on its pipes. The crane survives because it was moved
    // to the other working.
    delete m.w;
    EXPECT_EQ(m.mine.DeviceLists(0).Count(), 0);
    EXPECT_EQ(m.mine.DeviceLists(3).Count(), 0);
    EXPECT_EQ(Items(m.mine.DeviceLists(1)), Objs{crane});
    EXPECT_THROW(new TPump(nullptr, nullptr), EOwnerError);
}

// Pipes at their defaults keep no part or device list of their own until
// one is needed; callers must not see the difference.
TEST(Pipes, PartsAndDeviceListsMadeOnFirstUseBehaveAsTheirOwn)
{
    TPipeMine m;
    auto* gas = new TGasPipe(m.w);
    // A drainage pipe made on its own is checked too, so lazily made parts behave the same whether
    // or not the pipe sits in the working's built-in slots.
    auto* standalone = new TWaterPipe(m.w, pkDrainage); // outside the list's storage
    for (TPipe* p : {m.Pipe(0), m.Pipe(1), m.Pipe(2), static_cast<TPipe*>(gas),
                     static_cast<TPipe*>(standalone)}) {
        SCOPED_TRACE(p->IndexInBranch());
        TPipePart* part = p->FirstPart();
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(p->FirstPart(), part);
        EXPECT_EQ(p->GetPart(0), part);
        EXPECT_EQ(part->Pipe(), p);
        EXPECT_EQ(part->OwnerPipe(), p);
        EXPECT_EQ(part->Device(), nullptr);
        EXPECT_EQ(part->Branch(), m.w);
        // An untouched part spans the whole pipe, positions 0 to 1, and runs between end numbers 1
        // and 2.
        EXPECT_EQ(part->GetPosition(1), 0);
        EXPECT_EQ(part->GetPosition(2), 1);
        EXPECT_EQ(part->GetEndNumber(1), 1);
        EXPECT_EQ(part->GetEndNumber(2), 2);
        if (p->IsWater()) {
            auto* w = dynamic_cast<TWaterPipePart*>(part);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(static_cast<TWaterPipe*>(p)->FirstWaterPart(), w);
            EXPECT_EQ(w->CaptionFlip(), 1);
            EXPECT_EQ(w->CaptionAngle(), 90);
            if (p->Kind() != pkFire) { // the fire caption is placed on linking
                EXPECT_EQ(w->CaptionDistance(), 35);
            }
        } else {
            EXPECT_NE(dynamic_cast<TGasPipePart*>(part), nullptr);
        }
        EXPECT_EQ(p->Devices().Count(), 0);
        EXPECT_EQ(p->PartCount(), 1);
    }

    // A pipe's first device gives it a list of its own; the shared empty
    // one stays empty and takes nothing directly.
    TDeviceList& shared = m.Pipe(1)->Devices();
    // Pipes 1 and 2 return the same shared empty list until a device arrives. The first gate gives
    // pipe 1 a list of its own, bound to the working.
    EXPECT_EQ(&shared, &m.Pipe(2)->Devices());
    auto* gate = m.Add<TGate>(1, 5, 0.4);
    EXPECT_NE(&m.Pipe(1)->Devices(), &shared);
    EXPECT_EQ(Items(m.Pipe(1)->Devices()), Objs{gate});
    EXPECT_EQ(m.Pipe(1)->Devices().Branch(), m.w);
    EXPECT_EQ(shared.Count(), 0);
    EXPECT_EQ(m.Pipe(1)->GetPart(1), gate->PipePart());
    // The shared list refuses additions with std::logic_error, so it can stay empty for every pipe
    // that still uses it.
    EXPECT_THROW(shared.Add(gate), std::logic_error);
    EXPECT_EQ(shared.Count(), 0);
    // After its only device goes, pipe 1 is back to one part and an empty list.
    delete gate;
    EXPECT_EQ(m.Pipe(1)->Devices().Count(), 0);
    EXPECT_EQ(m.Pipe(1)->PartCount(), 1);

    // A part made on first use goes with its working.
    const TMineObjectRef ref = m.Pipe(2)->FirstPart()->WeakRef();
    // Weak references to parts made on first use go null once their working is deleted. standalone
    // is deleted first because it is not one of the working's pipes.
    const TMineObjectRef fireRef = m.Fire()->FirstPart()->WeakRef();
    delete standalone;
    delete m.w;
    EXPECT_TRUE(ref.IsNull());
    EXPECT_TRUE(fireRef.IsNull());
}

// Asking for the parts of a pipe changes nothing that is written.
TEST(PipeRecords, AskingForPartsLeavesTheRecordsAsTheyWere)
{
    // The saved bytes are taken before any part is requested. Requesting every part and reading
    // Selected must not change what is written, and load-then-save at version 17 must give the
    // same bytes.
    TPipeMine m;
    m.Add<TGate>(2, 3, 0.6);
    const QByteArray before = SaveMine(m.mine, 17);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < m.Pipe(i)->PartCount(); ++k)
            (void)m.Pipe(i)->GetPart(k)->Selected();
    EXPECT_EQ(SaveMine(m.mine, 17), before);
    const auto read = LoadMine(before, 17);
    EXPECT_EQ(SaveMine(*read, 17), before);
}

TEST(Pipes, ExtentIsClampedKeptClearOfDevicesAndDragsTheOtherEnd)
{
    // The which field is 1 for begin and 2 for end. A device position below 0 means the case has
    // no device.
    struct Case {
        const char* what;
        double begin, end;  // before
        double device;      // position of the only device, < 0 for none
        int which;
        double value;
        double newBegin, newEnd;
        bool changed;
    };
    // Example "begin past the first device": the extent is 0..1 with a gate at 0.5, and begin is
    // set to 0.8. It is held at 0.5, end stays 1, and one change is logged. Example "end before
    // begin": begin 0.3 and end set to 0.2 drags begin down to 0.2.
    const Case cases[] = {
        {"begin past the first device", 0, 1, 0.5, 1, 0.8, 0.5, 1, true},
        {"end before begin, no devices", 0.3, 1, -1, 2, 0.2, 0.2, 0.2, true},
        {"begin below 0", 0.4, 1, -1, 1, -1, 0, 1, true},
        {"begin above 1 drags end", 0, 0.6, -1, 1, 2, 1, 1, true},
        {"end before the last device", 0, 1, 0.7, 2, 0.3, 0, 0.7, true},
        {"equal value", 0.25, 1, -1, 1, 0.25, 0.25, 1, false},
        {"limited to the value it had", 0.5, 1, 0.5, 1, 0.9, 0.5, 1, true},
        {"not a number counts as 0", 0.5, 1, -1, 1, std::nan(""), 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPipeMine m;
        TPipe* p = m.Fire();
        p->SetExtent(1, c.begin);
        p->SetExtent(2, c.end);
        if (c.device >= 0)
            m.Add<TGate>(0, 1, c.device);
        // The log is created after the setup, so Take sees only the SetExtent under test. A case
        // marked changed must record exactly one change of kind 1.
        TChangeLog log(m.mine);
        p->SetExtent(c.which, c.value);
        EXPECT_EQ(p->Begin(), c.newBegin);
        EXPECT_EQ(p->End(), c.newEnd);
        EXPECT_EQ(log.Take(), c.changed ? std::vector<int>{1} : std::vector<int>{});
    }
}

TEST(Pipes, DevicePositionIsClampedAndWidensItsPipe)
{
    TPipeMine m;
    TPipe* p = m.Fire();
    // With end at 0.5, placing the gate at 0.7 widens the pipe's end to 0.7 instead of clamping
    // the gate.
    p->SetExtent(2, 0.5);
    auto* d = new TGate(m.w, p);
    d->SetPosition(0.7);
    EXPECT_EQ(p->End(), 0.7);
    p->SetExtent(1, 0.3);
    EXPECT_EQ(p->Begin(), 0.3);
    // Below 0 clamps to 0 and widens begin down to 0. Above 1 clamps to 1 and widens end to 1.
    d->SetPosition(-0.2);
    EXPECT_EQ(d->Position(), 0);
    EXPECT_EQ(p->Begin(), 0);
    EXPECT_EQ(p->End(), 0.7);
    d->SetPosition(5);
    EXPECT_EQ(d->Position(), 1);
    EXPECT_EQ(p->End(), 1);
    TChangeLog log(m.mine);
    // Setting the position the device already has records no change.
    d->SetPosition(1);
    EXPECT_EQ(log.Take(), std::vector<int>{});
}

TEST(Pipes, PartPositionsAndEndNumbers)
{
    TPipeMine m;
    TPipe* p = m.Fire();
    TPipePart* only = p->FirstPart();
    EXPECT_EQ(p->PartCount(), 1);
    EXPECT_EQ(only->GetPosition(1), 0);
    EXPECT_EQ(only->GetPosition(2), 1);
    EXPECT_EQ(only->GetEndNumber(1), 1);
    EXPECT_EQ(only->GetEndNumber(2), 2);

    p->SetExtent(1, 0.1);
    p->SetExtent(2, 0.9);
    auto* d2 = m.Add<TGate>(0, 12, 0.6);
    auto* d1 = m.Add<TPump>(0, 11, 0.1); // exactly at the pipe's begin
    // SortBy(0) puts d1 (0.1) before d2 (0.6), and the parts below follow this list order.
    p->Devices().SortBy(0);
    ASSERT_EQ(Items(p->Devices()), (Objs{d1, d2}));

    struct Expect {
        TPipePart* part;
        double from, to;
        int n1, n2;
    };
    // Parts split at device positions and take the devices' numbers as end numbers. Part 0 has
    // zero length at 0.1 because d1 sits exactly at begin. The last part ends at the working's end
    // node, number 2.
    const Expect parts[] = {
        {p->GetPart(0), 0.1, 0.1, 11, 11},
        {p->GetPart(1), 0.1, 0.6, 11, 12},
        {p->GetPart(2), 0.6, 0.9, 12, 2},
    };
    for (const Expect& e : parts) {
        EXPECT_EQ(e.part->GetPosition(1), e.from);
        EXPECT_EQ(e.part->GetPosition(2), e.to);
        EXPECT_EQ(e.part->GetEndNumber(1), e.n1);
        EXPECT_EQ(e.part->GetEndNumber(2), e.n2);
    }
    // The first part starts at the working's begin node unless a device
    // sits exactly at the pipe's begin.
    d1->SetPosition(0.2);
    // With d1 moved to 0.2, part 0 runs from the begin node (1) to d1 (11).
    EXPECT_EQ(p->GetPart(0)->GetEndNumber(1), 1);
    EXPECT_EQ(p->GetPart(0)->GetEndNumber(2), 11);

    // Geometry: the working runs 100 m east and 20 m up.
    TPipePart* mid = p->GetPart(1);
    // Example: the working is hypot(100, 20) ≈ 101.98 m long. The middle part spans 0.2..0.6, so
    // its length is 0.4·len, x runs 20→60 and height reaches 12 at 0.6. Its height difference is
    // then 12 − 4 = 8.
    const double len = std::hypot(100.0, 20.0);
    EXPECT_DOUBLE_EQ(mid->Length(), 0.4 * len);
    EXPECT_DOUBLE_EQ(mid->GetCoord(1), 20);
    EXPECT_DOUBLE_EQ(mid->GetCoord(4), 60);
    EXPECT_DOUBLE_EQ(mid->GetCoord(6), 12);
    EXPECT_DOUBLE_EQ(mid->HeightDifference(), 8);
    // The pipe spans 0.1..0.9: its length is 0.8·len, its begin x is 10 and its end height is 18.
    EXPECT_DOUBLE_EQ(p->Length(), 0.8 * len);
    EXPECT_DOUBLE_EQ(p->BeginPoint().X, 10);
    EXPECT_DOUBLE_EQ(p->EndPoint().Z, 18);
}

TEST(Pipes, SectionResultsAreZeroUntilSetAndDeriveGradientAndVelocity)
{
    TPipeMine m;
    TWaterPipe* p = m.Fire();
    p->SetWall(5);
    // Diameter 150 minus two 5 mm walls leaves a 70 mm inner radius.
    EXPECT_DOUBLE_EQ(p->InnerArea(), std::numbers::pi * 70 * 70);
    auto* part = static_cast<TWaterPipePart*>(p->FirstPart());
    EXPECT_EQ(part->Q(), 0);
    EXPECT_EQ(part->Gradient100i(), 0);
    EXPECT_EQ(part->Velocity(), 0);
    EXPECT_EQ(part->CaptionFlip(), 1);
    EXPECT_EQ(part->CaptionAngle(), 90);
    EXPECT_EQ(part->CaptionDistance(), 35);

    part->SetQ(360);
    part->SetR(2);
    p->SetKoefR(1.25);
    const double l = part->Length();
    EXPECT_DOUBLE_EQ(part->ReducedLength(), l * 1.25);
    // A Q of 360 enters as 0.1 (360/3600). Example: gradient = 100·R·q²/(length·koefR) =
    // 100·2·0.01/(1.25·l), and velocity = 0.1 divided by the area converted from mm² to m².
    EXPECT_DOUBLE_EQ(part->Gradient100i(), 100 * 2 * 0.1 * 0.1 / (l * 1.25));
    EXPECT_DOUBLE_EQ(part->Velocity(), 0.1 / (std::numbers::pi * 70 * 70 / 1e6));

    // A part of length 0 has no gradient; a pipe without inner area no velocity.
    p->SetExtent(2, 0);
    // With end at 0 the part has length 0, and the gradient is 0 instead of a division by zero. A
    // 75 mm wall leaves no inner area, and the velocity is likewise 0.
    EXPECT_EQ(part->Gradient100i(), 0);
    p->SetWall(75);
    EXPECT_EQ(part->Velocity(), 0);
}

TEST(HydroRows, ARowTakesItsSectionFlowWhenDiscarded)
{
    TPipeMine m;
    auto* part = static_cast<TWaterPipePart*>(m.Fire()->FirstPart());
    auto* other = new TBranch(&m.mine, 8, 2, 1);
    THydroBranchList list;
    // IndexOfHydroBranch gives -1 for a working with no row, and the first matching row otherwise.
    // The second row for m.w at index 2 leaves the answer at 0.
    EXPECT_EQ(IndexOfHydroBranch(list, m.w), -1);
    part->SetQ(12.5);
    list.Add(new THydroBranch(part, m.w));
    list.Add(new THydroBranch(nullptr, other));
    list.Add(new THydroBranch(nullptr, m.w));
    EXPECT_EQ(IndexOfHydroBranch(list, m.w), 0);
    EXPECT_EQ(IndexOfHydroBranch(list, other), 1);
    EXPECT_THROW(list.GetItem(3), EListError);
    // Clearing the list discards its rows, and the row bound to part resets that part's flow to 0.
    list.Clear();
    EXPECT_EQ(part->Q(), 0);
}

// ---- change kinds --------------------------------------------------------------

TEST(PipeChanges, EveryPipeParameterIsOfKindOneAndOnlyOnAChange)
{
    TPipeMine m;
    auto* gas = new TGasPipe(m.w);
    TWaterPipe* p = m.Fire();
    TChangeLog log(m.mine);
    const std::vector<std::pair<const char*, std::function<void()>>> setters = {
        {"diameter", [&] { p->SetDiameter(200); }},
        {"wall", [&] { p->SetWall(4); }},
        {"old pipes", [&] { p->SetOldPipes(true); }},
        {"begin", [&] { p->SetExtent(1, 0.2); }},
        {"end", [&] { p->SetExtent(2, 0.8); }},
        {"fixed resistance", [&] { p->SetFixedResistance(3); }},
        {"resistance mode", [&] { p->SetResistanceMode(1); }},
        {"projected", [&] { p->SetProjected(true); }},
        {"present", [&] { p->SetPresent(true); }},
        {"koef R", [&] { p->SetKoefR(1.3); }},
        {"gas number", [&] { gas->SetNumber(2); }},
        {"gas diameter type", [&] { gas->SetDiameterType(2); }},
        {"gas concentration", [&] { gas->SetConcentration(40); }},
        {"gas flow", [&] { gas->SetFlow(7); }},
        {"gas temperature", [&] { gas->SetTemperature(20); }},
        {"gas fixed flow", [&] { gas->SetFixedFlow(true); }},
    };
    // Each setter runs twice. The first call changes the value and logs kind 1; the repeat sets
    // the same value and must log nothing.
    for (const auto& [what, set] : setters) {
        SCOPED_TRACE(what);
        set();
        EXPECT_EQ(log.Take(), std::vector<int>{1});
        set();
        EXPECT_EQ(log.Take(), std::vector<int>{});
    }
    // Adding and removing pipes is a change of kind 0.
    auto* g2 = new TGasPipe(m.w);
    // Adding or removing a pipe is recorded as a structural change of kind 0, not kind 1.
    EXPECT_EQ(log.Take(), std::vector<int>{0});
    delete g2;
    EXPECT_EQ(log.Take(), std::vector<int>{0});
}

// ---- records -----------------------------------------------------------------------

namespace {

// The bytes of the fire pipe of working 7 as WritePipes writes them.
QByteArray PipeBytes(const TPipe* p)
{
    // Writes one pipe record alone through the pipe's own SaveToStream and returns its bytes.
    TByteWriter w;
    p->SaveToStream(w);
    return w.Data();
}

} // namespace

TEST(PipeRecords, OnlyTheFirePipeCarriesCaptionBlocks)
{
    TPipeMine m;
    const qsizetype fire = PipeBytes(m.Pipe(0)).size();
    const qsizetype drain = PipeBytes(m.Pipe(1)).size();
    // The fire pipe record carries a 25-byte caption block that the drainage record lacks; the
    // drainage record is 53 bytes.
    EXPECT_EQ(fire - drain, 25);
    // kind, diameter, begin, end, wall, colour, resistance mode, old pipes,
    // fixed resistance, projected, device count, present, koef R
    EXPECT_EQ(drain, 1 + 4 + 8 + 8 + 4 + 4 + 1 + 1 + 8 + 1 + 4 + 1 + 8);
    // Each device adds a kind byte, 44 common bytes and a trailing byte (46 in all). On the fire
    // pipe it adds its own 25-byte caption block as well.
    const qsizetype before = PipeBytes(m.Pipe(1)).size();
    m.Add<TGate>(1, 1, 0.5);
    m.Add<TGate>(0, 2, 0.5);
    const qsizetype common = 4 + 8 + 4 + 4 + 24; // number .. label offset, empty strings
    EXPECT_EQ(PipeBytes(m.Pipe(1)).size() - before, 1 + common + 1);
    EXPECT_EQ(PipeBytes(m.Pipe(0)).size() - fire, 1 + common + 25 + 1);
    // An empty gas pipe record is 74 bytes: kind through colour as for water pipes (29), then 11,
    // 4 and 30 more.
    EXPECT_EQ(PipeBytes(new TGasPipe(m.w)).size(), 1 + 4 + 8 + 8 + 4 + 4 + 11 + 4 + 30);
}

TEST(PipeRecords, Version16LeavesOutFireEnginesAndCountsWithoutThem)
{
    TPipeMine m;
    // Version 16 has no fire engines. They are dropped on save, and only the pump, number 2, comes
    // back.
    m.Add<TFireMachine>(0, 1, 0.2);
    m.Add<TPump>(0, 2, 0.4);
    m.Add<TFireMachine>(0, 3, 0.6);
    for (int version : {16, 17}) {
        SCOPED_TRACE(version);
        auto copy = LoadMine(SaveMine(m.mine, version), version);
        const TDeviceList& devices = copy->Branches()[0]->Pipes()[0]->Devices();
        if (version == 16) {
            ASSERT_EQ(devices.Count(), 1);
            EXPECT_EQ(devices[0]->GetKind(), dkPump);
            EXPECT_EQ(devices[0]->Number(), 2);
        } else {
            ASSERT_EQ(devices.Count(), 3);
            EXPECT_EQ(devices[2]->GetKind(), dkFireMachine);
        }
    }
    // The count itself: the first device count of the stream.
    TByteWriter w;
    m.mine.SaveToStream(w, 16);
    const QByteArray v16 = w.Data();
    const QByteArray pipe = [&] {
        TByteWriter pw;
        m.Fire()->SaveToStream(pw); // current version: all three
        return pw.Data();
    }();
    // The device count sits 65 bytes into a fire pipe record: kind, diameter, begin, end, wall and
    // colour, then the 25 caption bytes, resistance mode, old pipes, fixed resistance and
    // projected.
    const qsizetype countAt = 1 + 4 + 8 + 8 + 4 + 4 + 25 + 1 + 1 + 8 + 1;
    TByteReader r(pipe);
    r.Seek(countAt);
    EXPECT_EQ(r.ReadI32(), 3);
    // The first 65 bytes don't depend on the version, so they locate the fire record inside the
    // version-16 mine stream, where the count that follows is 1 rather than 3.
    const qsizetype at = v16.indexOf(pipe.left(countAt));
    ASSERT_GE(at, 0);
    TByteReader r16(v16);
    r16.Seek(at + countAt);
    EXPECT_EQ(r16.ReadI32(), 1);
}

namespace {

// A fire pipe record at the current version, with its bytes patched.
QByteArray FireRecord(TPipeMine& m, qsizetype at, const QByteArray& patch)
{
    // Overwrites bytes at offset at with patch, keeping the record's length the same.
    QByteArray bytes = PipeBytes(m.Fire());
    bytes.replace(at, patch.size(), patch);
    return bytes;
}

void ReadInto(TBranch* w, int index, const QByteArray& bytes)
{
    TByteReader r(bytes);
    // Reads one record into pipe slot index of the working.
    ReadPipe(*w, index, r);
}

QByteArray I32(std::int32_t v)
{
    TByteWriter w;
    w.WriteI32(v);
    return w.Data();
}

} // namespace

TEST(PipeRecords, DamagedKindsAndCountsEndInTheReadError)
{
    TPipeMine m;
    // The same 65-byte offset to the device count as above; the first device's kind byte follows 4
    // bytes later.
    const qsizetype countAt = 1 + 4 + 8 + 8 + 4 + 4 + 25 + 1 + 1 + 8 + 1;

    // A pipe kind above 3, or another kind than the slot's.
    for (char kind : {'\x04', '\xFF', '\x01', '\x03'}) {
        SCOPED_TRACE(int(kind));
        TPipeMine t;
        // 0x04 and 0xFF lie above 3, while 1 and 3 are valid kinds that don't match slot 0. All
        // four must fail.
        EXPECT_THROW(ReadInto(t.w, 0, FireRecord(m, 0, QByteArray(1, kind))), EReadError);
    }
    {
        TPipeMine t;
        QByteArray gas = PipeBytes(new TGasPipe(m.w));
        // A gas record relabelled as kind 0 doesn't fit slot 3.
        gas[0] = 0;
        EXPECT_THROW(ReadInto(t.w, 3, gas), EReadError);
    }

    // Device kinds whose low 7 bits are outside 1..10.
    m.Add<TGate>(0, 5, 0.5);
    // Only the low 7 bits name the device kind: 0x80 and 0x8B fold to 0 and 11, which are out of
    // range.
    for (unsigned char code : {0, 11, 0x80, 0x8B, 0x7F}) {
        SCOPED_TRACE(int(code));
        TPipeMine t;
        EXPECT_THROW(ReadInto(t.w, 0, FireRecord(m, countAt + 4, QByteArray(1, char(code)))),
                     EReadError);
    }
    // ... while the high bit alone is ignored: 0x83 is a gate.
    {
        TPipeMine t;
        // 0x83 folds to 3 and reads as a gate.
        ReadInto(t.w, 0, FireRecord(m, countAt + 4, QByteArray(1, char(0x83))));
        ASSERT_EQ(t.Fire()->Devices().Count(), 1);
        EXPECT_EQ(t.Fire()->Devices()[0]->GetKind(), dkGate);
    }

    // Counts of two billion run into the end of the data, one object at a
    // time; a negative count is damage too.
    const auto start = std::chrono::steady_clock::now();
    // 0x7FFFFFFF claims far more devices than the data holds, and -1 is negative. The record holds
    // only one device, so at most one can be added before the read fails.
    for (std::int32_t count : {0x7FFFFFFF, -1}) {
        SCOPED_TRACE(count);
        TPipeMine t;
        EXPECT_THROW(ReadInto(t.w, 0, FireRecord(m, countAt, I32(count))), EReadError);
        EXPECT_LE(t.Fire()->Devices().Count(), 1);
    }
    {
        TByteWriter w;
        m.Fire()->SaveToStream(w);
        TPipeMine t;
        auto* slit = new TSlit(t.w, new TGasPipe(t.w));
        TByteWriter sw;
        slit->SaveToStream(sw);
        QByteArray bytes = sw.Data();
        // The slit record ends in its parameter count. An oversized claim must fail and leave
        // ParamCount at 0.
        bytes.replace(bytes.size() - 4, 4, I32(0x7FFFFFFF));
        TByteReader r(bytes);
        EXPECT_THROW(slit->LoadFromStream(r), EReadError);
        EXPECT_EQ(slit->ParamCount(), 0);
    }
    {
        // A working that claims two billion pipes.
        TByteWriter w;
        // The working's pipe count is the 4 bytes just before its fire record, so at least 4 bytes
        // must precede the record.
        m.mine.SaveToStream(w, 17);
        QByteArray bytes = w.Data();
        const QByteArray fire = PipeBytes(m.Fire());
        const qsizetype at = bytes.indexOf(fire);
        ASSERT_GE(at, 4);
        bytes.replace(at - 4, 4, I32(0x7FFFFFFF));
        EXPECT_THROW(LoadMine(bytes, 17), EReadError);
    }
    // Only a hang: a read that made every claimed object would take minutes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}
