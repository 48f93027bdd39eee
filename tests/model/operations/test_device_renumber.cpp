// New numbers for the fire-pipe devices: order, both modes, the devices on
// other pipes, and the gap filling against a literal pick per device.
#include "model/operations/DeviceRenumber.h"

#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/FreeNumberList.h"
#include "model/mine/Mine.h"
#include "model/mine/MineErrors.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

namespace {

// Builds a gate on w's pipe in slot pipe, at the given fraction of the working's length and with
// the given number; callers keep the pointer only to read the number back after renumbering.
TDevice* AddDevice(TBranch* w, int pipe, double position, int number)
{
    auto* d = new TGate(w, w->Pipes()[pipe]);
    d->SetPosition(position);
    d->SetNumber(number);
    return d;
}

// Reads the numbers in the order the devices are passed, so a case fixes the order it expects
// instead of depending on any list order.
std::vector<int> Numbers(const std::vector<TDevice*>& devices)
{
    std::vector<int> v;
    for (const TDevice* d : devices)
        v.push_back(d->Number());
    return v;
}

// The pick repeated literally: a pass over every number per device.
void ReferenceFillFree(TMine& mine)
{
    // Renumbering after the nodes first lifts every device being renumbered above all node
    // numbers, so their old numbers leave the gaps that the loop below then fills.
    RenumberDevices(mine, TRenumberMode::AfterUzels);
    for (TDevice* d : RenumberOrder(mine)) {
        // The used set is rebuilt for each device, so a number just given counts as taken for the
        // next one; this per-device pass is the slow pick that FillFree must match.
        const int free = FirstFreeNumber(CollectUsedNumbers(mine, nkUzels | nkWaterDevices), false);
        // A negative result means no free number is left; the remaining devices keep the numbers
        // the first pass gave them.
        if (free < 0)
            break;
        d->SetNumber(free);
    }
}

} // namespace

TEST(DeviceRenumber, ModesOverNodeNumberings)
{
    struct Case {
        const char* name;
        std::vector<int> uzels;
        TRenumberMode mode;
        // Devices come in order of working number, then position along it: working 3's devices, at
        // 0.2 then 0.8, take the first two numbers before working 12's, whatever the list order or
        // creation order.
        std::vector<int> expected; // in the order of workings and positions
    };
    using M = TRenumberMode;
    const Case cases[] = {
        {"after nodes", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, M::AfterUzels, {11, 12, 13}},
        {"gaps filled", {1, 2, 3, 5}, M::FillFree, {4, 6, 7}},
        {"no gaps", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, M::FillFree, {11, 12, 13}},
        {"two gaps", {2, 4, 9}, M::FillFree, {1, 3, 5}},
        {"after, with gaps", {2, 4, 9}, M::AfterUzels, {10, 11, 12}},
        {"no nodes", {}, M::AfterUzels, {1, 2, 3}},
        {"no nodes, fill", {}, M::FillFree, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        TMine mine;
        for (int n : c.uzels)
            new TUzel(&mine, n);
        // Workings 12 and 3 in this list order; two devices on 3, the one
        // further along made first.
        auto* w12 = new TBranch(&mine, 12, 1, 2);
        auto* w3 = new TBranch(&mine, 3, 2, 1);
        // The old numbers, 100 twice and 0, play no part: with nodes 1, 2, 3, 5 and FillFree the
        // three devices get 4, 6 and 7.
        TDevice* last = AddDevice(w12, pkFire, 0.5, 100);
        TDevice* second = AddDevice(w3, pkFire, 0.8, 0);
        TDevice* first = AddDevice(w3, pkFire, 0.2, 100);
        // Clearing the modified flag first lets the check after renumbering show that
        // RenumberDevices sets it.
        mine.SetModified(false, 0);
        RenumberDevices(mine, c.mode);
        EXPECT_EQ(Numbers({first, second, last}), c.expected) << c.name;
        EXPECT_TRUE(mine.Modified()) << c.name;
    }
}

TEST(DeviceRenumber, OtherPipesKeepTheirNumbersAndCountAsUsed)
{
    TMine mine;
    for (int n : {1, 2, 3, 5})
        new TUzel(&mine, n);
    auto* w = new TBranch(&mine, 1, 1, 2);
    TDevice* drain = AddDevice(w, pkDrainage, 0.1, 4);
    TDevice* air = AddDevice(w, pkAir, 0.1, 8);
    // This device sits on a gas pipe made through CreateDevice, not on one of the water pipes
    // reached by slot.
    TDevice* gas = CreateDevice(w, new TGasPipe(w), dkSlit);
    gas->SetNumber(6);
    TDevice* a = AddDevice(w, pkFire, 0.3, 50);
    TDevice* b = AddDevice(w, pkFire, 0.6, 50);
    // Nodes 1, 2, 3, 5 and the drainage device's 4 leave 6 as the first free number, then 7, with
    // 8 held by the air device.
    RenumberDevices(mine, TRenumberMode::FillFree);
    // 4 and 8 are taken; the gas device's 6 is not.
    EXPECT_EQ(Numbers({a, b}), (std::vector<int>{6, 7}));
    EXPECT_EQ(Numbers({drain, air, gas}), (std::vector<int>{4, 8, 6}));
}

TEST(DeviceRenumber, OneWorkingOnePositionKeepsTheListOrder)
{
    TMine mine;
    new TUzel(&mine, 1);
    // Begin and end are both node 1, the only node made.
    auto* w = new TBranch(&mine, 1, 1, 1);
    std::vector<TDevice*> devices;
    for (int i = 0; i < 6; ++i)
        devices.push_back(AddDevice(w, pkFire, i % 2 ? 0.25 : 0.75, 90 - i));
    const std::vector<TDevice*> order = RenumberOrder(mine);
    EXPECT_EQ(order, (std::vector<TDevice*>{devices[1], devices[3], devices[5], devices[0], devices[2],
                                            devices[4]}));
}

TEST(DeviceRenumber, RefusesNumbersPastTheLargest)
{
    TMine mine;
    new TUzel(&mine, std::numeric_limits<int>::max() - 1);
    auto* w = new TBranch(&mine, 1, 1, 1);
    TDevice* a = AddDevice(w, pkFire, 0.1, 5);
    // The node is one below the largest int, so the single device after it gets exactly that
    // largest value.
    RenumberDevices(mine, TRenumberMode::AfterUzels);
    EXPECT_EQ(a->Number(), std::numeric_limits<int>::max());
    TDevice* b = AddDevice(w, pkFire, 0.2, 6);
    // A second device would need a number past the largest int, so renumbering throws, and b's old
    // number 6 shows it was left untouched.
    EXPECT_THROW(RenumberDevices(mine, TRenumberMode::AfterUzels), EMineError);
    EXPECT_EQ(b->Number(), 6);
}

TEST(DeviceRenumber, FillingEqualsTheLiteralPickOnRandomMines)
{
    std::mt19937 random(29);
    for (int round = 0; round < 200; ++round) {
        TMine fast, literal;
        // The sizes come from the outer generator and are shared by both mines of a round; node
        // numbers drawn below run from -2 to 22 and may repeat.
        const int uzels = int(random() % 15);
        const int workings = 1 + int(random() % 5);
        const int devices = int(random() % 12);
        for (TMine* m : {&fast, &literal}) {
            // Restarting a generator seeded with the round for each mine builds the two mines
            // identically, so any difference comes from the renumbering alone.
            std::mt19937 r(round);
            for (int i = 0; i < uzels; ++i)
                new TUzel(m, int(r() % 25) - 2);
            std::vector<TBranch*> ws;
            for (int i = 0; i < workings; ++i)
                ws.push_back(new TBranch(m, int(r() % 8), 1, 2));
            // Devices go on pipe slots 0 to 2 at positions 0, 0.25, 0.5 or 0.75 with old numbers 0
            // to 29, so equal positions and duplicate numbers are common.
            for (int i = 0; i < devices; ++i)
                AddDevice(ws[r() % ws.size()], int(r() % 3), double(r() % 4) / 4, int(r() % 30));
        }
        RenumberDevices(fast, TRenumberMode::FillFree);
        ReferenceFillFree(literal);
        // All three device lists are compared index by index, so devices on the other pipes must
        // also come out the same.
        for (int kind = 0; kind < 3; ++kind) {
            ASSERT_EQ(fast.DeviceLists(kind).Count(), literal.DeviceLists(kind).Count());
            for (int i = 0; i < fast.DeviceLists(kind).Count(); ++i)
                EXPECT_EQ(fast.DeviceLists(kind).Items(i)->Number(),
                          literal.DeviceLists(kind).Items(i)->Number())
                    << "round " << round << " kind " << kind << " device " << i;
        }
    }
}
