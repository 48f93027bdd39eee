// The free numbers of a mine: what counts as used, and the gap rule of the
// chooser's list with its automatic pick.
#include "model/mine/FreeNumberList.h"

#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Joins the display texts of the entries in list order, so a whole result can be compared with one
// expected string list.
QStringList Texts(const std::vector<TFreeNumEntry>& entries)
{
    QStringList t;
    for (const TFreeNumEntry& e : entries)
        t << e.Text();
    return t;
}

} // namespace

TEST(FreeNumberList, GapRule)
{
    // One row per input: the used numbers (any order, duplicates and values below 1 allowed),
    // whether an open-ended tail entry is wanted, the texts expected and the first free number, or
    // -1 when nothing is free.
    struct Case {
        std::vector<int> used;
        bool tail;
        QStringList texts;
        int first;
    };
    // Example: used {1, 7} leaves the gap 2..6, shown as one range entry, then the tail entry from
    // 8, and 2 is picked first. Used 1..10 with no tail leaves no entry at all.
    const std::vector<Case> cases = {
        {{1, 2, 5}, true, {"3", "4", "6 и далее ..."}, 3},
        {{1, 7}, true, {"2 - 6", "8 и далее ..."}, 2},
        {{3, 3, 4}, true, {"1", "2", "5 и далее ..."}, 1},
        {{}, true, {"1 и далее ..."}, 1},
        {{0, 2}, true, {"1", "3 и далее ..."}, 1},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false, {}, -1},
        {{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, true, {"11 и далее ..."}, 11},
        {{2, 2, 2}, false, {"1"}, 1},
        // Numbers below 1 only count as taken: nothing below 1 is offered.
        {{-5, 3}, true, {"1", "2", "4 и далее ..."}, 1},
        {{-20, -3}, true, {"1 и далее ..."}, 1},
        {{-7, 9}, false, {"1 - 8"}, 1},
        {{2147483647}, true, {"1 - 2147483646"}, 1},
    };
    // Each case checks that the list, the automatic pick and the first entry all agree, and that
    // no entry ever offers a number below 1.
    for (const Case& c : cases) {
        const auto entries = ListFreeNumbers(c.used, c.tail);
        EXPECT_EQ(Texts(entries), c.texts);
        EXPECT_EQ(FirstFreeNumber(c.used, c.tail), c.first);
        EXPECT_EQ(entries.empty() ? -1 : entries.front().Number(), c.first);
        for (const TFreeNumEntry& e : entries)
            EXPECT_GE(e.Number(), 1);
    }
}

TEST(FreeNumberList, CollectsByKind)
{
    TMine mine;
    new TUzel(&mine, 4);
    new TUzel(&mine, 2);
    auto* w = new TBranch(&mine, 9, 4, 2);
    TDevice* onFire = CreateDevice(w, w->Pipes().Water(pkFire), dkGate);
    onFire->SetNumber(6);
    TDevice* onAir = CreateDevice(w, w->Pipes().Water(pkAir), dkGate);
    onAir->SetNumber(11);
    auto* gas = new TGasPipe(w);
    TDevice* onGas = CreateDevice(w, gas, dkSlit);
    onGas->SetNumber(30);

    EXPECT_EQ(CollectUsedNumbers(mine, nkUzels), (std::vector<int>{4, 2}));
    EXPECT_EQ(CollectUsedNumbers(mine, nkBranches, {1}), (std::vector<int>{9, 1}));
    EXPECT_EQ(CollectUsedNumbers(mine, nkUzelsAndDevices), (std::vector<int>{4, 2, 6, 11, 30}));
    EXPECT_EQ(CollectUsedNumbers(mine, 5), (std::vector<int>{4, 2, 6, 11}));
    EXPECT_EQ(CollectUsedNumbers(mine, 9), (std::vector<int>{4, 2, 30}));
}
