#pragma once
// Private to the model: the mine's indexes by number and its bounds tracker.
// They let linking by number, number lookups and bounds cost O(1) or
// O(log n) per object while giving exactly what a scan of the lists would.
#include "Mine.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

// Objects grouped by a number, each group in the order of the owning list
// (by GetIndex), so that the first of a group is the first in list order.
// An open-addressing table: a group of one lives in its slot, larger groups
// in a vector of their own.
template <class T>
class TNumberGroups {
public:
    TNumberGroups() = default;
    TNumberGroups(const TNumberGroups&) = delete;
    TNumberGroups& operator=(const TNumberGroups&) = delete;
    ~TNumberGroups() { Clear(); }

    void Add(int Key, T* Obj)
    {
        TSlot& s = FindOrInsert(Key);
        if (!s.solo && !s.many) {
            s.solo = Obj;
            return;
        }
        if (s.solo) {
            s.many = new std::vector<T*>{s.solo};
            s.solo = nullptr;
        }
        std::vector<T*>& v = *s.many;
        if (m_unordered || v.back()->GetIndex() < Obj->GetIndex()) {
            v.push_back(Obj);
            return;
        }
        const int idx = Obj->GetIndex();
        auto at = std::upper_bound(v.begin(), v.end(), idx,
                                   [](int i, const T* o) { return i < o->GetIndex(); });
        v.insert(at, Obj);
    }

    void Remove(int Key, T* Obj)
    {
        const std::size_t i = Find(Key);
        if (i == kNone)
            return;
        TSlot& s = m_slots[i];
        if (s.solo) {
            if (s.solo == Obj)
                Erase(i);
            return;
        }
        std::vector<T*>& v = *s.many;
        // Usually the object just added: search from the back.
        for (auto r = v.rbegin(); r != v.rend(); ++r) {
            if (*r == Obj) {
                v.erase(std::next(r).base());
                break;
            }
        }
        if (v.size() == 1) {
            s.solo = v.front();
            delete s.many;
            s.many = nullptr;
        } else if (v.empty()) {
            Erase(i);
        }
    }

    T* Front(int Key) const
    {
        const std::size_t i = Find(Key);
        if (i == kNone)
            return nullptr;
        const TSlot& s = m_slots[i];
        if (s.solo)
            return s.solo;
        Order();
        return s.many->front();
    }

    // The first member whose list index is at least Start; null if none.
    T* FirstAtOrAfter(int Key, int Start) const
    {
        const std::size_t i = Find(Key);
        if (i == kNone)
            return nullptr;
        const TSlot& s = m_slots[i];
        if (s.solo)
            return s.solo->GetIndex() >= Start ? s.solo : nullptr;
        Order();
        const auto& v = *s.many;
        auto at = std::lower_bound(v.begin(), v.end(), Start,
                                   [](const T* o, int st) { return o->GetIndex() < st; });
        return at == v.end() ? nullptr : *at;
    }

    // The members in list order, copied (the caller may change the groups).
    void Members(int Key, std::vector<T*>& Out) const
    {
        Out.clear();
        const std::size_t i = Find(Key);
        if (i == kNone)
            return;
        const TSlot& s = m_slots[i];
        if (s.solo) {
            Out.push_back(s.solo);
            return;
        }
        Order();
        Out = *s.many;
    }

    // The owning list was reordered: groups are re-sorted when next asked.
    void MarkUnordered() { m_unordered = true; }

    void Clear()
    {
        for (TSlot& s : m_slots)
            delete s.many;
        m_slots.clear();
        m_count = 0;
        m_unordered = false;
    }

    std::size_t KeyCount() const { return m_count; }

    // Room for Keys numbers without growing.
    void Reserve(std::size_t Keys)
    {
        std::size_t size = m_slots.empty() ? 16 : m_slots.size();
        while ((Keys + 1) * 2 > size)
            size *= 2;
        if (size != m_slots.size())
            Rehash(size);
    }

private:
    struct TSlot {
        T* solo = nullptr;
        std::vector<T*>* many = nullptr;
        std::int32_t key = 0;
        bool Used() const { return solo || many; }
    };
    static constexpr std::size_t kNone = std::size_t(-1);

    std::size_t Home(std::int32_t Key) const
    {
        // Fibonacci hashing of the number less its low three bits, which
        // pick the slot within a run of eight: blocks of eight numbers
        // spread evenly over the table, and numbers close together (as
        // workings name their nodes) share cache lines.
        const std::uint32_t k = std::uint32_t(Key);
        const std::uint64_t block = (std::uint64_t(k >> 3) * 0x9E3779B97F4A7C15ull) >> (m_shift + 3);
        return std::size_t(block << 3) | (k & 7u);
    }

    std::size_t Find(std::int32_t Key) const
    {
        if (m_slots.empty())
            return kNone;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = Home(Key);; i = (i + 1) & mask) {
            const TSlot& s = m_slots[i];
            if (!s.Used())
                return kNone;
            if (s.key == Key)
                return i;
        }
    }

    TSlot& FindOrInsert(std::int32_t Key)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            Rehash(m_slots.empty() ? 16 : m_slots.size() * 2);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = Home(Key);; i = (i + 1) & mask) {
            TSlot& s = m_slots[i];
            if (!s.Used()) {
                s.key = Key;
                ++m_count;
                return s;
            }
            if (s.key == Key)
                return s;
        }
    }

    // Backward-shift deletion keeps every probe run unbroken.
    void Erase(std::size_t i)
    {
        const std::size_t mask = m_slots.size() - 1;
        delete m_slots[i].many;
        m_slots[i] = TSlot{};
        --m_count;
        for (std::size_t j = (i + 1) & mask; m_slots[j].Used(); j = (j + 1) & mask) {
            const std::size_t h = Home(m_slots[j].key);
            // Move slot j into the hole when its home does not lie in (i, j].
            const bool between = i <= j ? (h > i && h <= j) : (h > i || h <= j);
            if (!between) {
                m_slots[i] = m_slots[j];
                m_slots[j] = TSlot{};
                i = j;
            }
        }
    }

    void Rehash(std::size_t Size)
    {
        std::vector<TSlot> old;
        old.swap(m_slots);
        m_slots.assign(Size, TSlot{});
        m_shift = 64;
        for (std::size_t s = Size; s > 1; s >>= 1)
            --m_shift;
        const std::size_t mask = Size - 1;
        for (const TSlot& s : old) {
            if (!s.Used())
                continue;
            std::size_t i = Home(s.key);
            while (m_slots[i].Used())
                i = (i + 1) & mask;
            m_slots[i] = s;
        }
    }

    void Order() const
    {
        if (!m_unordered)
            return;
        for (const TSlot& s : m_slots)
            if (s.many)
                std::stable_sort(s.many->begin(), s.many->end(), [](const T* a, const T* b) {
                    return a->GetIndex() < b->GetIndex();
                });
        m_unordered = false;
    }

    std::vector<TSlot> m_slots;
    std::size_t m_count = 0;
    int m_shift = 64;
    mutable bool m_unordered = false;
};

// Minimum and maximum of every axis over a changing set of points: the
// points in slots, eight to a box, eight boxes to a box above, so that a
// change costs a few dozen comparisons and a query none. A point contributes
// what a scan starting at 3.4e38 / -3.4e38 would take from it (NaN and values
// beyond those limits leave them), so the root is exactly that scan's result,
// also for an empty set. A free slot holds NaN.
class TBoundsTracker {
public:
    static constexpr double Lo = -3.4e38;
    static constexpr double Hi = 3.4e38;

    int Add(double X, double Y, double Z);
    void Update(int Slot, double X, double Y, double Z);
    void Remove(int Slot);
    void Clear();
    void Root(std::array<double, 3>& Min, std::array<double, 3>& Max) const;
    // While deferred, changes only store the points; the boxes are rebuilt
    // in one pass when deferring ends (a mine being read).
    void SetDeferred(bool Value);
    void Reserve(std::size_t Points) { m_points.reserve(Points); }

private:
    struct TBox {
        double mn[3] = {Hi, Hi, Hi};
        double mx[3] = {Lo, Lo, Lo};
    };
    void Refresh(int Slot);
    void RefreshAll();
    // The box of the eight points (level 0) or eight boxes below (level > 0)
    // that make box `Index` of `Level`.
    TBox FoldBox(std::size_t Level, std::size_t Index) const;

    std::vector<std::array<double, 3>> m_points;
    std::vector<std::vector<TBox>> m_levels; // m_levels[0] boxes eight points
    std::vector<int> m_free;
    bool m_deferred = false;
};

struct TMine::TIndex {
    TNumberGroups<TUzel> uzels;     // nodes of Uzels by number
    TNumberGroups<TBranch> branches; // workings of Branches by number
    // Workings of Branches with an unlinked end, by that end's number: the
    // only ones a node can claim.
    TNumberGroups<TBranch> dangling;
    TBoundsTracker bounds;           // nodes of Uzels

    // Brings a working's entries in `dangling` in line with its ends and
    // its membership of Branches.
    void UpdateDangling(TBranch* B);
    void DropDangling(TBranch* B);
};
