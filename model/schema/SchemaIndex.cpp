/*
 * Keeps a uniform grid over the boxes of visible workings and the points of lone nodes, so that a
 * screen rectangle yields candidates without a walk over the mine. Build sizes the grid from all
 * boxes at once. Append, Remove, Refile and UzelMoved then file or unfile single items in that
 * fixed grid, and an item past its edges lands in a border cell because CellRange clamps. Boxes
 * stay in the frame they were filed in: Shift only adds to an offset that later boxes and every
 * query subtract. Query gathers hits from cells and the wide list, drops duplicates with a
 * per-item stamp, and orders them by key.
 */
#include "model/schema/SchemaIndex.h"

#include "model/base/SliceTicker.h"

#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <algorithm>
#include <cmath>

namespace {

// An item spanning more cells than this waits in the wide list.
constexpr int kMaxCellsPerItem = 64;
// Caps each side of the grid, so it never exceeds 4096 × 4096 cells however small the items are
// against the schema.
constexpr int kMaxCellsPerAxis = 4096;

// False when any edge is NaN or infinite; such boxes are marked unfiled (-2) and never answer a
// query.
bool Finite(const TFloatRect& R)
{
    return std::isfinite(R.Left) && std::isfinite(R.Top) && std::isfinite(R.Right) && std::isfinite(R.Bottom);
}

// Closed overlap test: touching edges count, so a node's zero-size box lying on the rectangle's
// border still meets it.
bool Meets(const TFloatRect& A, const TFloatRect& B)
{
    return A.Left <= B.Right && B.Left <= A.Right && A.Top <= B.Bottom && B.Top <= A.Bottom;
}

// The larger of |X| and |Y| of a label offset; a non-finite offset counts as 0, so it cannot make
// m_reach NaN.
double Reach(const TFloatPoint& Offset)
{
    const double r = std::max(std::fabs(Offset.X), std::fabs(Offset.Y));
    return std::isfinite(r) ? r : 0;
}

} // namespace

TSchemaIndex::TSchemaIndex() = default;
TSchemaIndex::~TSchemaIndex() = default;

// Leaves one empty cell, so CellRange and the grid stay valid before the next Build. m_labelExtent
// is kept, while m_reach starts again from 0.
void TSchemaIndex::Clear()
{
    ++m_generation;
    m_items.clear();
    m_free.clear();
    m_branchSlot.clear();
    m_uzelSlot.clear();
    m_cells.assign(1, {});
    m_cols = m_rows = 1;
    m_originX = m_originY = 0;
    m_cell = 1;
    m_wide.clear();
    m_cellOf.clear();
    m_shiftX = m_shiftY = 0;
    m_reach = 0;
    m_longest = 0;
    m_nextKey = m_nextUzelKey = 0;
    m_seen.clear();
    m_stamp = 0;
}

bool TSchemaIndex::BoxOfBranch(const TBranch* Working, TFloatRect& Box) const
{
    const TUzel* b = Working->BeginNode();
    const TUzel* e = Working->EndNode();
    if (!b || !e)
        return false;
    // Subtracting the accumulated shift puts a new box in the same frame as the boxes filed before
    // any Shift.
    const double x1 = b->GetX2D() - m_shiftX, y1 = b->GetY2D() - m_shiftY;
    const double x2 = e->GetX2D() - m_shiftX, y2 = e->GetY2D() - m_shiftY;
    // std::min and std::max would drop a NaN: checked first.
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return false;
    Box = TFloatRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    return true;
}

void TSchemaIndex::GrowUzel(const TUzel* Node)
{
    // Half the largest label width or height is added to each offset, so the reach covers the far
    // edge of the label.
    const double extent = 0.5 * std::max({Node->NumberLabelExtent(0), Node->NumberLabelExtent(1),
                                          Node->ResultLabelExtent(0), Node->ResultLabelExtent(1)});
    m_reach = std::max(
        {m_reach, Reach(Node->NumberLabelOffset()) + extent, Reach(Node->ResultLabelOffset()) + extent});
}

void TSchemaIndex::Grow(const TBranch* Working)
{
    m_reach = std::max(m_reach, Reach(Working->NumberLabelOffset()));
    const TPipeList& pipes = Working->Pipes();
    for (int p = 0; p < pipes.Count(); ++p) {
        const TPipe* pipe = pipes[p];
        // Only the first pipe's part captions widen the reach; the devices of every pipe do.
        if (p == 0)
            for (int i = 0; i < pipe->PartCount(); ++i)
                m_reach = std::max(
                    m_reach, Reach(static_cast<const TWaterPipePart*>(pipe->GetPart(i))->CaptionOffset()));
        for (TMineObject* o : pipe->Devices()) {
            const auto* d = static_cast<const TDevice*>(o);
            const double extent = 0.5 * std::max(d->LabelExtent(0), d->LabelExtent(1));
            m_reach = std::max(m_reach, Reach(d->LabelOffset()) + extent);
        }
    }
    if (Working->BeginNode())
        GrowUzel(Working->BeginNode());
    if (Working->EndNode())
        GrowUzel(Working->EndNode());
}

void TSchemaIndex::NoteLabelExtent(double HalfWidth, double HalfHeight)
{
    const double e = std::max(HalfWidth, HalfHeight);
    if (std::isfinite(e) && e > m_labelExtent)
        m_labelExtent = e;
}

void TSchemaIndex::CellRange(const TFloatRect& Box, int& X0, int& Y0, int& X1, int& Y1) const
{
    // Maps a coordinate to a clamped cell index: NaN and anything left of the origin give 0,
    // anything past the last cell gives N-1. With origin 0 and cell 10, the value 25 gives
    // floor(2.5) = 2, and -3 gives 0.
    auto cell = [this](double V, double Origin, int N) {
        const double c = std::floor((V - Origin) / m_cell);
        if (!(c > 0))
            return 0;
        return c >= N - 1 ? N - 1 : int(c);
    };
    X0 = cell(Box.Left, m_originX, m_cols);
    X1 = cell(Box.Right, m_originX, m_cols);
    Y0 = cell(Box.Top, m_originY, m_rows);
    Y1 = cell(Box.Bottom, m_originY, m_rows);
}

void TSchemaIndex::File(int Item)
{
    TItem& it = m_items[size_t(Item)];
    if (!Finite(it.Box)) {
        m_cellOf[size_t(Item)] = -2;
        return;
    }
    // Only workings feed LongestSpan; lone nodes are points.
    if (it.Working)
        m_longest = std::max({m_longest, it.Box.Right - it.Box.Left, it.Box.Bottom - it.Box.Top});
    int x0, y0, x1, y1;
    CellRange(it.Box, x0, y0, x1, y1);
    // A box over more than 64 cells goes to the wide list instead, which every cell-walking query
    // scans; 9 × 8 = 72 cells is wide, 8 × 8 = 64 is not.
    if (std::int64_t(x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerItem) {
        m_wide.push_back(Item);
        m_cellOf[size_t(Item)] = -1;
        return;
    }
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            m_cells[size_t(y) * size_t(m_cols) + size_t(x)].push_back(Item);
    m_cellOf[size_t(Item)] = 0;
}

void TSchemaIndex::Unfile(int Item)
{
    // Swap-with-last removal loses the order of a cell list, which Query does not rely on because
    // it sorts its hits by key.
    auto drop = [Item](std::vector<int>& v) {
        auto at = std::find(v.begin(), v.end(), Item);
        if (at != v.end()) {
            *at = v.back();
            v.pop_back();
        }
    };
    const std::int32_t where = m_cellOf[size_t(Item)];
    if (where == -1) {
        drop(m_wide);
    } else if (where == 0) {
        int x0, y0, x1, y1;
        // The cells are found again from the stored box, so that box must not change between File
        // and Unfile.
        CellRange(m_items[size_t(Item)].Box, x0, y0, x1, y1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                drop(m_cells[size_t(y) * size_t(m_cols) + size_t(x)]);
    }
    m_cellOf[size_t(Item)] = -2;
}

int TSchemaIndex::NewItem()
{
    // A reused slot already has m_cellOf at -2 from Unfile, and its old m_seen stamp is below any
    // later query's stamp.
    if (!m_free.empty()) {
        const int i = m_free.back();
        m_free.pop_back();
        m_items[size_t(i)] = TItem{};
        return i;
    }
    // m_items, m_cellOf and m_seen grow together and stay indexed alike.
    m_items.emplace_back();
    m_cellOf.push_back(-2);
    m_seen.push_back(0);
    return int(m_items.size()) - 1;
}

void TSchemaIndex::Build(const TMine& Mine, const std::vector<TBranch*>& Visible)
{
    Clear();
    m_items.reserve(Visible.size());
    double lx = HUGE_VAL, ly = HUGE_VAL, hx = -HUGE_VAL, hy = -HUGE_VAL, span = 0;
    auto take = [&](const TFloatRect& b) {
        if (!Finite(b))
            return;
        lx = std::min(lx, b.Left);
        ly = std::min(ly, b.Top);
        hx = std::max(hx, b.Right);
        hy = std::max(hy, b.Bottom);
        span += std::max(b.Right - b.Left, b.Bottom - b.Top);
    };
    for (TBranch* w : Visible) {
        // A working listed twice is filed once, at its first place in the draw order.
        if (m_branchSlot.count(w))
            continue;
        const int i = NewItem();
        TItem& it = m_items[size_t(i)];
        it.Working = w;
        it.Key = m_nextKey++;
        it.Live = true;
        // Stays NaN unless BoxOfBranch succeeds, so a working missing a node or with a non-finite
        // end is left unfiled.
        it.Box = TFloatRect{NAN, NAN, NAN, NAN};
        BoxOfBranch(w, it.Box);
        take(it.Box);
        m_branchSlot.emplace(w, i);
        Grow(w);
        if (Slices)
            Slices->Item();
    }
    for (TMineObject* o : Mine.Uzels()) {
        auto* u = static_cast<TUzel*>(o);
        // Every node takes a key, filed or not, so the keys of lone nodes follow the mine's order.
        const std::int64_t key = m_nextUzelKey++;
        if (Slices)
            Slices->Item();
        if (u->BranchCount() > 0)
            continue;
        const int i = NewItem();
        TItem& it = m_items[size_t(i)];
        it.Node = u->WeakRef();
        it.Key = key;
        it.Live = true;
        it.Box = TFloatRect{u->GetX2D(), u->GetY2D(), u->GetX2D(), u->GetY2D()};
        take(it.Box);
        m_uzelSlot[u] = i;
        GrowUzel(u);
    }
    // Cells of about the mean item size, a few items each.
    const double n = double(std::max<size_t>(1, m_items.size()));
    // lx > hx means no finite box was taken, and the grid stays one cell.
    if (lx <= hx) {
        const double w = std::max(hx - lx, 1.0), h = std::max(hy - ly, 1.0);
        // The cell side is the largest of the side of a square of four times the mean area per
        // item, the mean item span, the size that keeps each axis within 4096 cells, and 1e-3. For
        // w = 1000, h = 400, n = 100 and a smaller span term: sqrt(16000) ≈ 126.5, giving 8
        // columns and 4 rows.
        m_cell =
            std::max({std::sqrt(w * h * 4 / n), span / n, w / kMaxCellsPerAxis, h / kMaxCellsPerAxis, 1e-3});
        m_originX = lx;
        m_originY = ly;
        m_cols = std::clamp(int(w / m_cell) + 1, 1, kMaxCellsPerAxis);
        m_rows = std::clamp(int(h / m_cell) + 1, 1, kMaxCellsPerAxis);
    }
    m_cells.assign(size_t(m_cols) * size_t(m_rows), {});
    for (int i = 0; i < int(m_items.size()); ++i) {
        File(i);
        if (Slices)
            Slices->Item();
    }
}

void TSchemaIndex::Append(TBranch* Working)
{
    ++m_generation;
    if (!Working || m_branchSlot.count(Working))
        return;
    // The appended working takes the next key, so it draws after every earlier one; the grid keeps
    // the extent Build gave it.
    const int i = NewItem();
    TItem& it = m_items[size_t(i)];
    it.Working = Working;
    it.Key = m_nextKey++;
    it.Live = true;
    it.Box = TFloatRect{NAN, NAN, NAN, NAN};
    BoxOfBranch(Working, it.Box);
    m_branchSlot.emplace(Working, i);
    Grow(Working);
    File(i);
}

void TSchemaIndex::Remove(TBranch* Working)
{
    ++m_generation;
    auto at = m_branchSlot.find(Working);
    if (at == m_branchSlot.end())
        return;
    const int i = at->second;
    m_branchSlot.erase(at);
    Unfile(i);
    // The slot is blanked and recycled, but its key is not handed out again; m_nextKey only grows
    // until Reorder or Build.
    m_items[size_t(i)] = TItem{};
    m_free.push_back(i);
}

bool TSchemaIndex::Reorder(const std::vector<TBranch*>& Visible)
{
    ++m_generation;
    // Keys are given again as 0, 1, 2… in Visible's order; a filed working absent from Visible
    // keeps its old key.
    std::int64_t key = 0;
    for (TBranch* w : Visible)
        if (auto at = m_branchSlot.find(w); at != m_branchSlot.end())
            m_items[size_t(at->second)].Key = key++;
    m_nextKey = key;
    return size_t(key) == Visible.size() && m_branchSlot.size() == Visible.size();
}

void TSchemaIndex::Refile(TBranch* Working)
{
    ++m_generation;
    auto at = m_branchSlot.find(Working);
    if (at == m_branchSlot.end())
        return;
    const int i = at->second;
    // Unfile must run before the box is replaced, because it finds the cells from the old box.
    Unfile(i);
    m_items[size_t(i)].Box = TFloatRect{NAN, NAN, NAN, NAN};
    BoxOfBranch(Working, m_items[size_t(i)].Box);
    Grow(Working);
    File(i);
}

void TSchemaIndex::UzelMoved(TUzel* Node)
{
    ++m_generation;
    if (!Node)
        return;
    // The labels may have grown even when the node itself is not filed.
    GrowUzel(Node);
    for (TMineObject* o : Node->Branches())
        Refile(static_cast<TBranch*>(o));
    auto at = m_uzelSlot.find(Node);
    int i = -1;
    if (at != m_uzelSlot.end()) {
        i = at->second;
        Unfile(i);
        if (m_items[size_t(i)].Node.Get() != Node) // a freed node's address came back
            m_items[size_t(i)].Key = m_nextUzelKey++;
        // The node now has workings, so its lone-node slot is freed and it is reached through
        // them.
        if (Node->BranchCount() > 0) {
            m_items[size_t(i)] = TItem{};
            m_free.push_back(i);
            m_uzelSlot.erase(at);
            return;
        }
    } else {
        if (Node->BranchCount() > 0)
            return;
        i = NewItem();
        m_items[size_t(i)].Key = m_nextUzelKey++;
        m_uzelSlot[Node] = i;
    }
    TItem& it = m_items[size_t(i)];
    it.Node = Node->WeakRef();
    it.Live = true;
    const double x = Node->GetX2D() - m_shiftX, y = Node->GetY2D() - m_shiftY;
    it.Box = TFloatRect{x, y, x, y};
    File(i);
}

void TSchemaIndex::Shift(double dX, double dY)
{
    ++m_generation;
    // A non-finite shift is ignored, so the stored offset stays finite.
    if (std::isfinite(dX) && std::isfinite(dY)) {
        m_shiftX += dX;
        m_shiftY += dY;
    }
}

void TSchemaIndex::DenseOrder(std::vector<std::pair<std::int64_t, int>>& Hits, std::int64_t KeyRange) const
{
    // Workings and nodes have keys of their own: the same key may come
    // twice, once from each, and both keep their sorted order (the pairs
    // compare by item after key).
    std::vector<int>& first = m_denseFirst;
    // A key outside 0..KeyRange-1, or a third item on one key, falls back to std::sort, which
    // gives the same order.
    first.assign(size_t(KeyRange), -1);
    std::vector<int>& second = m_denseSecond;
    second.assign(size_t(KeyRange), -1);
    for (const auto& [key, i] : Hits) {
        if (key < 0 || key >= KeyRange) {
            std::sort(Hits.begin(), Hits.end());
            return;
        }
        int& a = first[size_t(key)];
        int& b = second[size_t(key)];
        if (a < 0) {
            a = i;
        } else if (b < 0) {
            // Putting the smaller item index first matches what std::sort gives for equal keys.
            b = std::max(a, i);
            a = std::min(a, i);
        } else {
            std::sort(Hits.begin(), Hits.end());
            return;
        }
    }
    size_t out = 0;
    // Reading the buckets by ascending key writes the hits back in sorted order; the buffers are
    // mutable members reused from query to query.
    for (std::int64_t k = 0; k < KeyRange; ++k) {
        if (first[size_t(k)] >= 0)
            Hits[out++] = {k, first[size_t(k)]};
        if (second[size_t(k)] >= 0)
            Hits[out++] = {k, second[size_t(k)]};
    }
}

void TSchemaIndex::Query(const TSchemaQuery& Q, std::vector<TBranch*>& Workings,
                         std::vector<TUzel*>& Nodes) const
{
    Workings.clear();
    Nodes.clear();
    std::vector<std::pair<std::int64_t, int>> hits;
    auto take = [&](int i) {
        if (m_seen[size_t(i)] == m_stamp || (!Q.Workings && m_items[size_t(i)].Working))
            return;
        m_seen[size_t(i)] = m_stamp;
        hits.emplace_back(m_items[size_t(i)].Key, i);
    };
    // When the stamp wraps to 0, every mark is cleared and counting restarts at 1, so a stale mark
    // cannot match.
    if (++m_stamp == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_stamp = 1;
    }
    const bool mapped = std::isfinite(Q.Zoom) && Q.Zoom > 0;
    TFloatRect r{};
    if (mapped) {
        // The label reach in label units times LabelScale, plus Pad in pixels, divided by Zoom
        // gives schema units. Reach 20, LabelScale 1.5, Pad 4, Zoom 2: (30 + 4) / 2 = 17.
        const double grow = (LabelReach() * (std::isfinite(Q.LabelScale) ? std::fabs(Q.LabelScale) : 0) +
                             std::max(0.0, Q.Pad)) /
                            Q.Zoom;
        // Screen to schema is (screen - Offset) / Zoom; the shift is then taken off to match the
        // frame the boxes were filed in.
        r.Left = (std::min(Q.Screen.Left, Q.Screen.Right) - Q.Offset.X) / Q.Zoom - grow - m_shiftX;
        r.Right = (std::max(Q.Screen.Left, Q.Screen.Right) - Q.Offset.X) / Q.Zoom + grow - m_shiftX;
        r.Top = (std::min(Q.Screen.Top, Q.Screen.Bottom) - Q.Offset.Y) / Q.Zoom - grow - m_shiftY;
        r.Bottom = (std::max(Q.Screen.Top, Q.Screen.Bottom) - Q.Offset.Y) / Q.Zoom + grow - m_shiftY;
    }
    if (!mapped || !Finite(r)) {
        // No usable mapping: everything filed is a candidate.
        for (int i = 0; i < int(m_items.size()); ++i)
            if (m_items[size_t(i)].Live && m_cellOf[size_t(i)] != -2)
                take(i);
    } else {
        int x0, y0, x1, y1;
        CellRange(r, x0, y0, x1, y1);
        // In an 8 × 4 grid, a 4 × 4 range (32, not above 32) walks cells, while a 5 × 4 range (40)
        // scans the items.
        if (std::int64_t(x1 - x0 + 1) * (y1 - y0 + 1) * 2 > std::int64_t(m_cols) * m_rows) {
            // Most of the grid: every filed item is in it, and the items are
            // read in their own order instead of cell by cell.
            for (int i = 0; i < int(m_items.size()); ++i)
                if (m_items[size_t(i)].Live && m_cellOf[size_t(i)] != -2 && Meets(m_items[size_t(i)].Box, r))
                    take(i);
        } else {
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    for (int i : m_cells[size_t(y) * size_t(m_cols) + size_t(x)])
                        if (Meets(m_items[size_t(i)].Box, r))
                            take(i);
            // Wide items sit in no cell, so each cell walk tests them here.
            for (int i : m_wide)
                if (Meets(m_items[size_t(i)].Box, r))
                    take(i);
        }
    }
    // Draw order. When most of the index answers (the whole mine in the
    // window) the keys are dense: placed by key in one pass, not sorted.
    const std::int64_t keyRange = std::max(m_nextKey, m_nextUzelKey);
    // One pass by key needs at least 4096 hits, a key range at most four times the hits, and a
    // range below 2^31.
    if (hits.size() >= 4096 && std::int64_t(hits.size()) * 4 >= keyRange &&
        keyRange < (std::int64_t(1) << 31)) {
        DenseOrder(hits, keyRange);
    } else {
        std::sort(hits.begin(), hits.end());
    }
    for (const auto& [key, i] : hits) {
        const TItem& it = m_items[size_t(i)];
        if (it.Working)
            Workings.push_back(it.Working);
        else if (auto* u = it.Node.As<TUzel>())
            Nodes.push_back(u);
    }
}
