// The number index against a plain list scan, under random adds, removals,
// renumberings and reorderings with numbers in the array range, far beyond
// it and negative, so that groups move from the table into the array.
#include "model/mine/MineIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

struct TItem {
    int number = 0;
    int index = 0; // position in the owning list
    int GetIndex() const { return index; }
};

class TScan {
public:
    std::vector<TItem*> list;

    void Renumber() // list positions after a change of the list
    {
        for (std::size_t i = 0; i < list.size(); ++i)
            list[i]->index = int(i);
    }
    TItem* First(int Number, int Start) const
    {
        for (TItem* it : list)
            if (it->number == Number && it->index >= Start)
                return it;
        return nullptr;
    }
    std::vector<TItem*> All(int Number) const
    {
        std::vector<TItem*> out;
        for (TItem* it : list)
            if (it->number == Number)
                out.push_back(it);
        return out;
    }
};

int RandomNumber(std::mt19937& rng, int spread)
{
    switch (rng() % 6) {
    case 0:
        return -int(rng() % 50);                 // negative: always the table
    case 1:
        return 2000000000 - int(rng() % 50);     // far beyond any array
    case 2:
        return int(rng() % 8);                   // crowded groups
    default:
        return int(rng() % unsigned(spread));    // the array, growing
    }
}

} // namespace

TEST(NumberGroups, AgreeWithListScan)
{
    for (int spread : {40, 3000, 200000}) {
        std::mt19937 rng{unsigned(spread)};
        TNumberGroups<TItem> groups;
        TScan scan;
        std::vector<std::unique_ptr<TItem>> owned;
        std::vector<TItem*> out;
        for (int step = 0; step < 6000; ++step) {
            const unsigned op = rng() % 10;
            if (op < 5 || scan.list.empty()) {
                // Insert anywhere: the list order is not the creation order.
                owned.push_back(std::make_unique<TItem>());
                TItem* it = owned.back().get();
                it->number = RandomNumber(rng, spread);
                const std::size_t at = rng() % (scan.list.size() + 1);
                scan.list.insert(scan.list.begin() + std::ptrdiff_t(at), it);
                scan.Renumber();
                if (at + 1 != scan.list.size())
                    groups.MarkUnordered();
                groups.Add(it->number, it);
            } else if (op < 7) {
                const std::size_t at = rng() % scan.list.size();
                TItem* it = scan.list[at];
                groups.Remove(it->number, it);
                scan.list.erase(scan.list.begin() + std::ptrdiff_t(at));
                scan.Renumber();
            } else if (op < 9) {
                TItem* it = scan.list[rng() % scan.list.size()];
                groups.Remove(it->number, it);
                it->number = RandomNumber(rng, spread);
                groups.Add(it->number, it);
            } else {
                std::shuffle(scan.list.begin(), scan.list.end(), rng);
                scan.Renumber();
                groups.MarkUnordered();
            }
            for (int probe = 0; probe < 4; ++probe) {
                const int number = probe == 0 && !scan.list.empty()
                                       ? scan.list[rng() % scan.list.size()]->number
                                       : RandomNumber(rng, spread);
                const int start = int(rng() % (scan.list.size() + 1));
                ASSERT_EQ(groups.Front(number), scan.First(number, 0)) << number;
                ASSERT_EQ(groups.FirstAtOrAfter(number, start), scan.First(number, start));
                groups.Members(number, out);
                ASSERT_EQ(out, scan.All(number));
            }
        }
        std::vector<int> numbers;
        for (TItem* it : scan.list)
            numbers.push_back(it->number);
        std::sort(numbers.begin(), numbers.end());
        EXPECT_EQ(groups.KeyCount(),
                  std::size_t(std::unique(numbers.begin(), numbers.end()) - numbers.begin()));
    }
}

// The bounds tracker's root against a scan of the live points in slot order,
// bit for bit (signed zeros and NaN included), through adds across the
// eight-to-a-box boundaries, moves, removals and reuse of freed slots.
TEST(BoundsTracker, RootIsTheScanBitForBit)
{
    std::mt19937 rng(3);
    const double values[] = {0.0, -0.0, 1.0, -1.0, 5e38, -5e38, std::nan(""), 3.4e38, -3.4e38, 7.5};
    auto value = [&]() {
        return rng() % 3 ? double(int(rng() % 2001) - 1000) : values[rng() % std::size(values)];
    };
    TBoundsTracker tracker;
    std::vector<std::array<double, 3>> points; // by slot; NaN when free
    std::vector<bool> live;
    for (int step = 0; step < 5000; ++step) {
        const unsigned op = rng() % 4;
        if (op < 2 || points.empty() || step < 600) {
            std::array<double, 3> p{value(), value(), value()};
            if (points.size() % 8 == 0 && step < 600) // the first of a new box adds nothing
                p = {std::nan(""), std::nan(""), std::nan("")};
            const int slot = tracker.Add(p[0], p[1], p[2]);
            if (std::size_t(slot) >= points.size()) {
                points.resize(std::size_t(slot) + 1);
                live.resize(std::size_t(slot) + 1);
            }
            points[std::size_t(slot)] = p;
            live[std::size_t(slot)] = true;
        } else {
            const std::size_t slot = rng() % points.size();
            if (!live[slot])
                continue;
            if (op == 2) {
                points[slot] = {value(), value(), value()};
                tracker.Update(int(slot), points[slot][0], points[slot][1], points[slot][2]);
            } else {
                tracker.Remove(int(slot));
                live[slot] = false;
            }
        }
        std::array<double, 3> mn{3.4e38, 3.4e38, 3.4e38}, mx{-3.4e38, -3.4e38, -3.4e38};
        for (std::size_t s = 0; s < points.size(); ++s)
            for (int a = 0; live[s] && a < 3; ++a) {
                if (points[s][a] < mn[a])
                    mn[a] = points[s][a];
                if (points[s][a] > mx[a])
                    mx[a] = points[s][a];
            }
        std::array<double, 3> tmn, tmx;
        tracker.Root(tmn, tmx);
        for (int a = 0; a < 3; ++a) {
            ASSERT_EQ(std::bit_cast<std::uint64_t>(tmn[a]), std::bit_cast<std::uint64_t>(mn[a])) << step;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(tmx[a]), std::bit_cast<std::uint64_t>(mx[a])) << step;
        }
    }
}
