#include "model/mine/MineIndex.h"

#include "model/mine/Branch.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {
constexpr int kFan = 8;
}

TBoundsTracker::TBox TBoundsTracker::FoldBox(std::size_t Level, std::size_t Index) const
{
    TBox box;
    const std::size_t from = Index * kFan;
    if (Level == 0) {
        const std::size_t to = std::min(from + kFan, m_points.size());
        for (std::size_t i = from; i < to; ++i) {
            for (int a = 0; a < 3; ++a) {
                const double v = m_points[i][a];
                if (v < box.mn[a])
                    box.mn[a] = v;
                if (v > box.mx[a])
                    box.mx[a] = v;
            }
        }
        return box;
    }
    const auto& below = m_levels[Level - 1];
    const std::size_t to = std::min(from + kFan, below.size());
    for (std::size_t i = from; i < to; ++i) {
        for (int a = 0; a < 3; ++a) {
            if (below[i].mn[a] < box.mn[a])
                box.mn[a] = below[i].mn[a];
            if (below[i].mx[a] > box.mx[a])
                box.mx[a] = below[i].mx[a];
        }
    }
    return box;
}

void TBoundsTracker::Refresh(int Slot, bool Whole)
{
    // The box of the point's eight, then each box above from its eight.
    // A box that comes out bit for bit as it was leaves every box above it
    // as it was too; a new point may have made new boxes up to a new root,
    // which all lie on its path.
    std::size_t index = std::size_t(Slot) / kFan;
    for (std::size_t level = 0; level < m_levels.size(); ++level) {
        const TBox box = FoldBox(level, index);
        TBox& stored = m_levels[level][index];
        if (!Whole && std::memcmp(&box, &stored, sizeof box) == 0)
            return;
        stored = box;
        index /= kFan;
    }
}

void TBoundsTracker::RefreshAll()
{
    // The same folds as Refresh, box by box, over every level.
    for (std::size_t level = 0; level < m_levels.size(); ++level)
        for (std::size_t index = 0; index < m_levels[level].size(); ++index)
            m_levels[level][index] = FoldBox(level, index);
}

void TBoundsTracker::SetDeferred(bool Value)
{
    if (m_deferred == Value)
        return;
    m_deferred = Value;
    if (!Value)
        RefreshAll();
}

int TBoundsTracker::Add(double X, double Y, double Z)
{
    int slot;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
        m_points[slot] = {X, Y, Z};
    } else {
        slot = int(m_points.size());
        m_points.push_back({X, Y, Z});
        // Every level holds the boxes of the one below; a new point is the
        // last of all, so only the last box of each level is new.
        std::size_t n = m_points.size();
        std::size_t level = 0;
        do {
            n = (n + kFan - 1) / kFan;
            if (m_levels.size() <= level)
                m_levels.emplace_back();
            m_levels[level].resize(n);
            ++level;
        } while (n > 1);
    }
    if (!m_deferred)
        Refresh(slot, true);
    return slot;
}

void TBoundsTracker::Update(int Slot, double X, double Y, double Z)
{
    m_points[Slot] = {X, Y, Z};
    if (!m_deferred)
        Refresh(Slot, false);
}

void TBoundsTracker::Remove(int Slot)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    m_points[Slot] = {nan, nan, nan};
    if (!m_deferred)
        Refresh(Slot, false);
    m_free.push_back(Slot);
}

void TBoundsTracker::Clear()
{
    m_points.clear();
    m_levels.clear();
    m_free.clear();
}

void TBoundsTracker::Root(std::array<double, 3>& Min, std::array<double, 3>& Max) const
{
    const TBox root = m_levels.empty() ? TBox{} : m_levels.back()[0];
    for (int a = 0; a < 3; ++a) {
        Min[a] = root.mn[a];
        Max[a] = root.mx[a];
    }
}
