/*
 * Keeps the bounding box of a changing set of 3-D points as a tree of boxes with fan-out eight.
 * Level 0 holds one box per eight points, each level above holds one box per eight boxes below,
 * and the last level holds a single box. Add reuses freed slots before growing. Add, Update and
 * Remove refold only the boxes on the path above the slot they change. While deferred, edits skip
 * the folds, and turning deferral off rebuilds every level once through RefreshAll. A removed
 * point is set to NaN, which the < and > tests never take, so it drops out of every box.
 */
#include "MineIndex.h"

#include "Branch.h"

#include <cmath>
#include <limits>

namespace {
constexpr int kFan = 8;
}

// For slot 19 the leaf box 2 is folded from points 16 to 23 (fewer at the end of the array), then
// box 0 of level 1 from leaf boxes 0 to 7, and so on up to the top.
void TBoundsTracker::Refresh(int Slot)
{
    // The box of eight points, then each box above from its eight.
    std::size_t child = std::size_t(Slot) / kFan;
    {
        TBox box;
        const std::size_t from = child * kFan;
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
        m_levels[0][child] = box;
    }
    for (std::size_t level = 1; level < m_levels.size(); ++level) {
        const auto& below = m_levels[level - 1];
        const std::size_t parent = child / kFan;
        TBox box;
        const std::size_t from = parent * kFan;
        const std::size_t to = std::min(from + kFan, below.size());
        for (std::size_t i = from; i < to; ++i) {
            for (int a = 0; a < 3; ++a) {
                if (below[i].mn[a] < box.mn[a])
                    box.mn[a] = below[i].mn[a];
                if (below[i].mx[a] > box.mx[a])
                    box.mx[a] = below[i].mx[a];
            }
        }
        m_levels[level][parent] = box;
        child = parent;
    }
}

// Used when deferral ends, because boxes went stale while edits skipped Refresh.
void TBoundsTracker::RefreshAll()
{
    // The same folds as Refresh, box by box, over every level.
    if (m_levels.empty())
        return;
    for (std::size_t child = 0; child < m_levels[0].size(); ++child) {
        TBox box;
        const std::size_t from = child * kFan;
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
        m_levels[0][child] = box;
    }
    for (std::size_t level = 1; level < m_levels.size(); ++level) {
        const auto& below = m_levels[level - 1];
        for (std::size_t parent = 0; parent < m_levels[level].size(); ++parent) {
            TBox box;
            const std::size_t from = parent * kFan;
            const std::size_t to = std::min(from + kFan, below.size());
            for (std::size_t i = from; i < to; ++i) {
                for (int a = 0; a < 3; ++a) {
                    if (below[i].mn[a] < box.mn[a])
                        box.mn[a] = below[i].mn[a];
                    if (below[i].mx[a] > box.mx[a])
                        box.mx[a] = below[i].mx[a];
                }
            }
            m_levels[level][parent] = box;
        }
    }
}

// Does nothing when the value is unchanged, so ending deferral twice rebuilds only once.
void TBoundsTracker::SetDeferred(bool Value)
{
    if (m_deferred == Value)
        return;
    m_deferred = Value;
    if (!Value)
        RefreshAll();
}

// A reused slot keeps every level size as it is. Only growth resizes the levels.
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
            // Each level has ceil(n / 8) boxes for the n entries below it: 9 points give levels of
            // 2 and 1 boxes, and 65 points give 9, 2 and 1. The loop ends at a level of one box,
            // so the top level always has exactly one.
            n = (n + kFan - 1) / kFan;
            if (m_levels.size() <= level)
                m_levels.emplace_back();
            m_levels[level].resize(n);
            ++level;
        } while (n > 1);
    }
    if (!m_deferred)
        Refresh(slot);
    return slot;
}

// Slot must be one Add returned and not yet removed; it is not checked.
void TBoundsTracker::Update(int Slot, double X, double Y, double Z)
{
    m_points[Slot] = {X, Y, Z};
    if (!m_deferred)
        Refresh(Slot);
}

// The slot is freed only after its NaN point is refolded, and the next Add takes it back first.
void TBoundsTracker::Remove(int Slot)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    m_points[Slot] = {nan, nan, nan};
    if (!m_deferred)
        Refresh(Slot);
    m_free.push_back(Slot);
}

// The free list is cleared as well, so slot numbers start again at 0.
void TBoundsTracker::Clear()
{
    m_points.clear();
    m_levels.clear();
    m_free.clear();
}

void TBoundsTracker::Root(std::array<double, 3>& Min, std::array<double, 3>& Max) const
{
    // An empty tracker reports the values of a default TBox; otherwise the single box of the top
    // level covers every point.
    const TBox root = m_levels.empty() ? TBox{} : m_levels.back()[0];
    for (int a = 0; a < 3; ++a) {
        Min[a] = root.mn[a];
        Max[a] = root.mx[a];
    }
}
