#include "MineIndex.h"

TBoundsTracker::TBox TBoundsTracker::Leaf(double X, double Y, double Z)
{
    TBox box;
    const double v[3] = {X, Y, Z};
    for (int a = 0; a < 3; ++a) {
        // The comparisons of a scan: NaN and values past the limits leave them.
        box.mn[a] = v[a] < Hi ? v[a] : Hi;
        box.mx[a] = v[a] > Lo ? v[a] : Lo;
    }
    return box;
}

void TBoundsTracker::Combine(TBox& Out, const TBox& A, const TBox& B)
{
    for (int a = 0; a < 3; ++a) {
        Out.mn[a] = B.mn[a] < A.mn[a] ? B.mn[a] : A.mn[a];
        Out.mx[a] = B.mx[a] > A.mx[a] ? B.mx[a] : A.mx[a];
    }
}

void TBoundsTracker::Grow()
{
    const int cap = m_cap == 0 ? 64 : m_cap * 2;
    std::vector<TBox> tree(std::size_t(2) * cap);
    for (int i = 0; i < m_cap; ++i)
        tree[std::size_t(cap) + i] = m_tree[std::size_t(m_cap) + i];
    for (int i = cap - 1; i >= 1; --i)
        Combine(tree[i], tree[2 * i], tree[2 * i + 1]);
    m_tree.swap(tree);
    m_cap = cap;
}

void TBoundsTracker::Set(int Slot, const TBox& Box)
{
    int i = m_cap + Slot;
    m_tree[i] = Box;
    for (i /= 2; i >= 1; i /= 2)
        Combine(m_tree[i], m_tree[2 * i], m_tree[2 * i + 1]);
}

int TBoundsTracker::Add(double X, double Y, double Z)
{
    int slot;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else {
        if (m_fresh == m_cap)
            Grow();
        slot = m_fresh++;
    }
    Set(slot, Leaf(X, Y, Z));
    return slot;
}

void TBoundsTracker::Update(int Slot, double X, double Y, double Z)
{
    Set(Slot, Leaf(X, Y, Z));
}

void TBoundsTracker::Remove(int Slot)
{
    Set(Slot, TBox{});
    m_free.push_back(Slot);
}

void TBoundsTracker::Clear()
{
    m_tree.clear();
    m_cap = 0;
    m_fresh = 0;
    m_free.clear();
}

void TBoundsTracker::Root(std::array<double, 3>& Min, std::array<double, 3>& Max) const
{
    const TBox root = m_cap == 0 ? TBox{} : m_tree[1];
    for (int a = 0; a < 3; ++a) {
        Min[a] = root.mn[a];
        Max[a] = root.mx[a];
    }
}
