#pragma once
// Private to the model: the mine's indexes by number and its bounds tracker.
// They let linking by number, number lookups and bounds cost O(1) or
// O(log n) per object while giving exactly what a scan of the lists would.
#include "model/mine/Mine.h"
#include "model/mine/ObjectPool.h"
#include "model/mine/WalkPrefetch.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

// Objects grouped by a number, each group in the order of the owning list
// (by GetIndex), so that the first of a group is the first in list order.
// A group is one word: the member itself, or (low bit set) a vector of its
// members. Numbers from 0 up to about twice the number of groups sit in a
// plain array indexed by the number, as mines mostly number their objects
// 1..n: a lookup touches one word, and the array of a big mine still fits
// in the processor's cache. Other numbers go to an open-addressing table.
template <class T>
class TNumberGroups {
public:
    TNumberGroups() = default;
    TNumberGroups(const TNumberGroups&) = delete;
    TNumberGroups& operator=(const TNumberGroups&) = delete;
    ~TNumberGroups() { Clear(); }

    void Add(int Key, T* Obj)
    {
        TEntry& e = Insert(Key);
        if (!e) {
            e = reinterpret_cast<TEntry>(Obj);
            return;
        }
        if (!(e & kMany)) {
            auto* v = new std::vector<T*>{Solo(e)};
            e = reinterpret_cast<TEntry>(v) | kMany;
        }
        std::vector<T*>& v = *Many(e);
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
        TEntry* e = Lookup(Key);
        if (!e)
            return;
        if (!(*e & kMany)) {
            if (Solo(*e) == Obj)
                EraseKey(Key);
            return;
        }
        std::vector<T*>* v = Many(*e);
        // Usually the object just added: search from the back.
        for (auto r = v->rbegin(); r != v->rend(); ++r) {
            if (*r == Obj) {
                v->erase(std::next(r).base());
                break;
            }
        }
        if (v->size() == 1) {
            *e = reinterpret_cast<TEntry>(v->front());
            delete v;
        } else if (v->empty()) {
            delete v;
            EraseKey(Key);
        }
    }

    T* Front(int Key) const
    {
        const TEntry* e = Lookup(Key);
        if (!e)
            return nullptr;
        if (!(*e & kMany))
            return Solo(*e);
        Order();
        return Many(*e)->front();
    }

    // The first member whose list index is at least Start; null if none.
    T* FirstAtOrAfter(int Key, int Start) const
    {
        const TEntry* e = Lookup(Key);
        if (!e)
            return nullptr;
        if (!(*e & kMany)) {
            T* solo = Solo(*e);
            return solo->GetIndex() >= Start ? solo : nullptr;
        }
        Order();
        const auto& v = *Many(*e);
        auto at = std::lower_bound(v.begin(), v.end(), Start,
                                   [](const T* o, int st) { return o->GetIndex() < st; });
        return at == v.end() ? nullptr : *at;
    }

    // The members in list order, copied (the caller may change the groups).
    void Members(int Key, std::vector<T*>& Out) const
    {
        Out.clear();
        const TEntry* e = Lookup(Key);
        if (!e)
            return;
        if (!(*e & kMany)) {
            Out.push_back(Solo(*e));
            return;
        }
        Order();
        Out = *Many(*e);
    }

    // Files Items, none of them filed yet, under their numbers, as Add one
    // after the other in list order would. The words of the numbers some
    // items ahead are asked for meanwhile: numbers in no particular order
    // land all over a big array.
    void AddInOrder(const std::vector<TMineObject*>& Items)
    {
        Reserve(m_count + Items.size());
        if (m_dense.size() < DenseLimit() && 2 * m_dense.size() <= DenseLimit())
            GrowDense(DenseLimit() - 1);
        constexpr std::size_t kAhead = 16;
        for (std::size_t i = 0; i < Items.size(); ++i) {
            if (i + kAhead < Items.size()) {
                const int ahead = Items[i + kAhead]->Number();
                if (ahead >= 0 && std::size_t(ahead) < m_dense.size())
                    PrefetchLine(&m_dense[std::size_t(ahead)]);
            }
            T* obj = static_cast<T*>(Items[i]);
            Add(obj->Number(), obj);
        }
    }

    // The owning list was reordered: groups are re-sorted when next asked.
    void MarkUnordered() { m_unordered = true; }

    void Clear()
    {
        for (TEntry e : m_dense)
            if (e & kMany)
                delete Many(e);
        for (const TSlot& s : m_slots)
            if (s.entry & kMany)
                delete Many(s.entry);
        m_dense.clear();
        m_dense.shrink_to_fit();
        m_slots.clear();
        m_slots.shrink_to_fit();
        m_count = 0;
        m_hashed = 0;
        m_expected = 0;
        m_unordered = false;
    }

    std::size_t KeyCount() const { return m_count; }

    // About Keys numbers are coming: the array may reach that far at once.
    void Reserve(std::size_t Keys) { m_expected = std::max(m_expected, Keys); }

private:
    using TEntry = std::uintptr_t; // 0 no group
    static constexpr TEntry kMany = 1;
    static T* Solo(TEntry e) { return reinterpret_cast<T*>(e); }
    static std::vector<T*>* Many(TEntry e) { return reinterpret_cast<std::vector<T*>*>(e & ~kMany); }

    struct TSlot {
        TEntry entry = 0;
        std::int32_t key = 0;
    };
    static constexpr std::size_t kNone = std::size_t(-1);

    // Numbers below this may go into the array: it never grows beyond about
    // two words per group.
    std::size_t DenseLimit() const { return 2 * std::max(m_count, m_expected) + 1024; }

    const TEntry* Lookup(std::int32_t Key) const
    {
        if (Key >= 0 && std::size_t(Key) < m_dense.size())
            return m_dense[std::size_t(Key)] ? &m_dense[std::size_t(Key)] : nullptr;
        const std::size_t i = Find(Key);
        return i == kNone ? nullptr : &m_slots[i].entry;
    }
    TEntry* Lookup(std::int32_t Key)
    {
        return const_cast<TEntry*>(static_cast<const TNumberGroups*>(this)->Lookup(Key));
    }

    // The group's word, 0 for a new group (which the caller fills).
    TEntry& Insert(std::int32_t Key)
    {
        if (Key >= 0 && std::size_t(Key) >= m_dense.size() && std::size_t(Key) < DenseLimit() &&
            2 * m_dense.size() <= DenseLimit())
            GrowDense(std::size_t(Key));
        if (Key >= 0 && std::size_t(Key) < m_dense.size()) {
            TEntry& e = m_dense[std::size_t(Key)];
            if (!e)
                ++m_count;
            return e;
        }
        return FindOrInsert(Key).entry;
    }

    void EraseKey(std::int32_t Key)
    {
        --m_count;
        if (Key >= 0 && std::size_t(Key) < m_dense.size()) {
            m_dense[std::size_t(Key)] = 0;
            return;
        }
        Erase(Find(Key));
    }

    void GrowDense(std::size_t Key)
    {
        const std::size_t old = m_dense.size();
        // At least doubling, so that groups move over from the table a few
        // times in all, not with every new number.
        const std::size_t size = std::max({Key + 1, 2 * old, std::size_t(64)});
        m_dense.resize(size, 0);
        if (m_hashed == 0)
            return;
        // Groups of the table whose numbers the array now covers move into it.
        std::vector<TSlot> kept;
        for (const TSlot& s : m_slots) {
            if (!s.entry)
                continue;
            if (s.key >= 0 && std::size_t(s.key) < size)
                m_dense[std::size_t(s.key)] = s.entry;
            else
                kept.push_back(s);
        }
        if (kept.size() == m_hashed)
            return;
        m_hashed = kept.size();
        m_slots.assign(m_slots.size(), TSlot{});
        const std::size_t mask = m_slots.size() - 1;
        for (const TSlot& s : kept) {
            std::size_t i = Home(s.key);
            while (m_slots[i].entry)
                i = (i + 1) & mask;
            m_slots[i] = s;
        }
    }

    std::size_t Home(std::int32_t Key) const
    {
        // Fibonacci hashing of the number less its low three bits, which
        // pick the slot within a run of eight: blocks of eight numbers
        // spread evenly over the table, and numbers close together share
        // cache lines.
        const std::uint32_t k = std::uint32_t(Key);
        const std::uint64_t block = (std::uint64_t(k >> 3) * 0x9E3779B97F4A7C15ull) >> (m_shift + 3);
        return std::size_t(block << 3) | (k & 7u);
    }

    std::size_t Find(std::int32_t Key) const
    {
        if (m_hashed == 0)
            return kNone;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = Home(Key);; i = (i + 1) & mask) {
            const TSlot& s = m_slots[i];
            if (!s.entry)
                return kNone;
            if (s.key == Key)
                return i;
        }
    }

    TSlot& FindOrInsert(std::int32_t Key)
    {
        if ((m_hashed + 1) * 2 > m_slots.size())
            Rehash(m_slots.empty() ? 16 : m_slots.size() * 2);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = Home(Key);; i = (i + 1) & mask) {
            TSlot& s = m_slots[i];
            if (!s.entry) {
                s.key = Key;
                ++m_count;
                ++m_hashed;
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
        m_slots[i] = TSlot{};
        --m_hashed;
        for (std::size_t j = (i + 1) & mask; m_slots[j].entry; j = (j + 1) & mask) {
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
        std::vector<TSlot, TLargeArrayAllocator<TSlot>> old;
        old.swap(m_slots);
        m_slots.assign(Size, TSlot{});
        m_shift = 64;
        for (std::size_t s = Size; s > 1; s >>= 1)
            --m_shift;
        const std::size_t mask = Size - 1;
        for (const TSlot& s : old) {
            if (!s.entry)
                continue;
            std::size_t i = Home(s.key);
            while (m_slots[i].entry)
                i = (i + 1) & mask;
            m_slots[i] = s;
        }
    }

    static void OrderGroup(TEntry e)
    {
        if (e & kMany)
            std::stable_sort(Many(e)->begin(), Many(e)->end(), [](const T* a, const T* b) {
                return a->GetIndex() < b->GetIndex();
            });
    }

    void Order() const
    {
        if (!m_unordered)
            return;
        for (TEntry e : m_dense)
            OrderGroup(e);
        for (const TSlot& s : m_slots)
            OrderGroup(s.entry);
        m_unordered = false;
    }

    // Read at random while a mine is built or read: aligned for huge pages.
    std::vector<TEntry, TLargeArrayAllocator<TEntry>> m_dense; // groups of 0..size-1
    std::vector<TSlot, TLargeArrayAllocator<TSlot>> m_slots;   // the others; empty or 2^k
    std::size_t m_count = 0;      // groups in both
    std::size_t m_hashed = 0;     // groups in m_slots
    std::size_t m_expected = 0;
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
    // Whole: every box up to the root, also those that come out unchanged.
    void Refresh(int Slot, bool Whole);
    void RefreshAll();
    // The box of the eight points (level 0) or eight boxes below (level > 0)
    // that make box `Index` of `Level`.
    TBox FoldBox(std::size_t Level, std::size_t Index) const;

    std::vector<std::array<double, 3>, TLargeArrayAllocator<std::array<double, 3>>> m_points;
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
