#pragma once
// Private to the model: the mine's indexes by number and its bounds tracker.
// They let linking by number, number lookups and bounds cost O(1) or
// O(log n) per object while giving exactly what a scan of the lists would.
#include "Mine.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

// Objects grouped by a number, each group in the order of the owning list
// (by GetIndex), so that the first of a group is the first in list order.
template <class T>
class TNumberGroups {
public:
    void Add(int Key, T* Obj)
    {
        TGroup& g = m_groups[Key];
        if (g.Empty()) {
            g.solo = Obj;
            return;
        }
        g.Spill();
        auto& v = g.many;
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
        auto it = m_groups.find(Key);
        if (it == m_groups.end())
            return;
        TGroup& g = it->second;
        if (g.solo) {
            if (g.solo == Obj)
                m_groups.erase(it);
            return;
        }
        auto& v = g.many;
        // Usually the object just added: search from the back.
        for (auto r = v.rbegin(); r != v.rend(); ++r) {
            if (*r == Obj) {
                v.erase(std::next(r).base());
                break;
            }
        }
        if (v.size() == 1) {
            g.solo = v.front();
            std::vector<T*>().swap(v);
        } else if (v.empty()) {
            m_groups.erase(it);
        }
    }

    T* Front(int Key) const
    {
        auto it = m_groups.find(Key);
        if (it == m_groups.end())
            return nullptr;
        if (it->second.solo)
            return it->second.solo;
        Order();
        return it->second.many.front();
    }

    // The first member whose list index is at least Start; null if none.
    T* FirstAtOrAfter(int Key, int Start) const
    {
        auto it = m_groups.find(Key);
        if (it == m_groups.end())
            return nullptr;
        if (it->second.solo)
            return it->second.solo->GetIndex() >= Start ? it->second.solo : nullptr;
        Order();
        const auto& v = it->second.many;
        auto at = std::lower_bound(v.begin(), v.end(), Start,
                                   [](const T* o, int s) { return o->GetIndex() < s; });
        return at == v.end() ? nullptr : *at;
    }

    // Calls F for each member of the group in list order; F must not change
    // the group.
    template <class F>
    void ForEach(int Key, F&& Fn) const
    {
        auto it = m_groups.find(Key);
        if (it == m_groups.end())
            return;
        if (it->second.solo) {
            Fn(it->second.solo);
            return;
        }
        Order();
        for (T* o : it->second.many)
            Fn(o);
    }

    // The owning list was reordered: groups are re-sorted when next asked.
    void MarkUnordered() { m_unordered = true; }
    void Clear() { m_groups.clear(); m_unordered = false; }
    std::size_t KeyCount() const { return m_groups.size(); }

private:
    struct TGroup {
        T* solo = nullptr;
        std::vector<T*> many;
        bool Empty() const { return !solo && many.empty(); }
        void Spill()
        {
            if (solo) {
                many.reserve(2);
                many.push_back(solo);
                solo = nullptr;
            }
        }
    };

    void Order() const
    {
        if (!m_unordered)
            return;
        for (auto& [key, g] : m_groups) {
            if (g.many.size() > 1)
                std::stable_sort(g.many.begin(), g.many.end(), [](const T* a, const T* b) {
                    return a->GetIndex() < b->GetIndex();
                });
        }
        m_unordered = false;
    }

    mutable std::unordered_map<int, TGroup> m_groups;
    mutable bool m_unordered = false;
};

// Minimum and maximum of every axis over a changing set of points, as a
// tournament tree over slots: O(log n) per change, O(1) per query. A leaf
// holds what a scan starting at 3.4e38 / -3.4e38 would take from the point
// (NaN and values beyond those limits leave them), so the root is exactly
// that scan's result, also for an empty set.
class TBoundsTracker {
public:
    static constexpr double Lo = -3.4e38;
    static constexpr double Hi = 3.4e38;

    int Add(double X, double Y, double Z);
    void Update(int Slot, double X, double Y, double Z);
    void Remove(int Slot);
    void Clear();
    void Root(std::array<double, 3>& Min, std::array<double, 3>& Max) const;

private:
    struct TBox {
        double mn[3] = {Hi, Hi, Hi};
        double mx[3] = {Lo, Lo, Lo};
    };
    static TBox Leaf(double X, double Y, double Z);
    static void Combine(TBox& Out, const TBox& A, const TBox& B);
    void Set(int Slot, const TBox& Box);
    void Grow();

    std::vector<TBox> m_tree; // 2 * m_cap entries, leaves from m_cap
    int m_cap = 0;
    int m_fresh = 0; // slots below this have been handed out
    std::vector<int> m_free;
};

struct TMine::TIndex {
    TNumberGroups<TUzel> uzels;       // nodes of Uzels by number
    TNumberGroups<TBranch> ends;      // workings of Branches by each end number
    TNumberGroups<TBranch> branches;  // workings of Branches by number
    TBoundsTracker bounds;            // nodes of Uzels

    void AddEnds(TBranch* B);
    void RemoveEnds(TBranch* B);
};
