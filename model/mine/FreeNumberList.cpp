/*
 * Gathers the numbers that a mine's objects use, chosen by kind bits, and turns them into the free
 * numbers a chooser offers or the single first pick. ListFreeNumbers sorts a copy and walks it,
 * keeping the next number it expects. FirstFreeNumber finds that list's first entry without
 * sorting by marking which of 1..n+1 are taken.
 */
#include "model/mine/FreeNumberList.h"

#include "model/mine/Device.h"
#include "model/mine/Mine.h"

#include <algorithm>
#include <limits>

std::vector<int> CollectUsedNumbers(const TMine& Mine, int Kinds, const std::vector<int>& Extra)
{
    std::vector<int> used;
    auto addList = [&used](const TMineObjectList& list) {
        for (const TMineObject* o : list)
            used.push_back(o->Number());
    };
    // Only nodes, workings and extras are counted ahead; device numbers grow the vector as they
    // come.
    size_t size = Extra.size();
    if (Kinds & nkUzels)
        size += size_t(Mine.Uzels().Count());
    if (Kinds & nkBranches)
        size += size_t(Mine.Branches().Count());
    used.reserve(size);
    if (Kinds & nkUzels)
        addList(Mine.Uzels());
    if (Kinds & nkBranches)
        addList(Mine.Branches());
    if (Kinds & nkWaterDevices)
        for (int kind = 0; kind < 3; ++kind)
            addList(Mine.DeviceLists(kind));
    if (Kinds & nkGasDevices)
        addList(Mine.DeviceLists(3));
    used.insert(used.end(), Extra.begin(), Extra.end());
    return used;
}

QString TFreeNumEntry::Text() const
{
    if (Tail)
        return QString::number(First) + QStringLiteral(" и далее ...");
    if (Last > First)
        return QStringLiteral("%1 - %2").arg(First).arg(Last);
    return QString::number(First);
}

std::vector<TFreeNumEntry> ListFreeNumbers(std::vector<int> Used, bool WithTail)
{
    std::sort(Used.begin(), Used.end());
    std::vector<TFreeNumEntry> entries;
    // 64-bit: a used number of INT_MAX must not wrap the expected one.
    long long expected = 1;
    for (const int value : Used) {
        const long long v = value;
        if (v > expected) {
            // Gaps of up to three numbers become single entries and wider gaps a range: used 1 and
            // 5 give 2, 3 and 4, while used 1 and 7 give the range 2 - 6.
            if (v - expected < 4) {
                for (long long n = expected; n < v; ++n)
                    entries.push_back({int(n), int(n), false});
            } else {
                entries.push_back({int(expected), int(v - 1), false});
            }
        }
        // Numbers below 1 never move the expected number below 1.
        expected = std::max(expected, v + 1);
    }
    // When INT_MAX is used, expected lies beyond the int range and no tail is offered.
    if (WithTail && expected <= std::numeric_limits<int>::max())
        entries.push_back({int(expected), int(expected), true});
    return entries;
}

int FirstFreeNumber(const std::vector<int>& Used, bool WithTail)
{
    // The smallest positive number not used is at most Used.size() + 1.
    const size_t n = Used.size();
    // n numbers cannot cover all of 1..n+1, so the scan below stops by index n+1; larger numbers
    // only update largest.
    std::vector<bool> taken(n + 2, false);
    long long largest = 0;
    for (const int v : Used) {
        if (v >= 1 && size_t(v) <= n + 1)
            taken[size_t(v)] = true;
        largest = std::max<long long>(largest, v);
    }
    size_t first = 1;
    while (taken[first])
        ++first;
    // A free number below the largest used one is a gap and the list's first entry: used 2 and 3
    // give 1. Used 1, 2 and 3 give 4, above the largest, so the tail decides.
    if (static_cast<long long>(first) < largest)
        return int(first);
    // No gap below the largest number: only the tail is left.
    if (!WithTail || largest >= std::numeric_limits<int>::max())
        return -1;
    // One past the largest; this is 1 when nothing is used or all numbers are below 1, since
    // largest starts at 0.
    return int(largest + 1);
}
