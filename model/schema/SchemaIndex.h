#pragma once
// Spatial index of what the 2D schema draws: the segments of the visible
// workings and the nodes without workings, in schema units. Drawing and hit
// testing ask it for a screen rectangle and get candidates in draw order: a
// superset of what they accept, so that they need not walk the whole mine.
//
// The index holds raw workings: a working must leave it (Remove or Build)
// before it is freed. Nodes are held weakly.
#include "model/geometry/FloatGeom.h"
#include "model/mine/ObjectLife.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class TBranch;
class TMine;
class TUzel;

// A screen rectangle and the mapping that put it on the screen:
// screen = schema × Zoom + Offset; labels scaled by LabelScale; Pad screen
// pixels more on every side for symbols and hit tolerances.
struct TSchemaQuery {
    TFloatRect Screen;
    double Zoom = 1;
    TFloatPoint Offset;
    double LabelScale = 1;
    double Pad = 0;
    // Off: only the nodes without workings are asked for.
    bool Workings = true;
};

class TSliceTicker;
class TSchemaIndex {
public:
    TSchemaIndex();
    ~TSchemaIndex();
    TSchemaIndex(const TSchemaIndex&) = delete;
    TSchemaIndex& operator=(const TSchemaIndex&) = delete;

    // Anew from the visible list (in draw order) and the mine's nodes.
    void Build(const TMine& Mine, const std::vector<TBranch*>& Visible);
    // Told of each item while Build runs, when set.
    TSliceTicker* Slices = nullptr;
    void Clear();

    // The visible list changed by one working: appended at its end, or
    // taken out (the order of the rest stays).
    void Append(TBranch* Working);
    void Remove(TBranch* Working);
    // The same workings in a new order (z-order commands); false, and
    // nothing reliable, when the set differs: Build then.
    bool Reorder(const std::vector<TBranch*>& Visible);
    // A node's 2D point or label moved: its workings (and the node, when it
    // stands alone) are filed anew.
    void UzelMoved(TUzel* Node);
    // A working's ends changed: filed anew, keeping its place in the order.
    void Refile(TBranch* Working);
    // Every point moved by (dX, dY): nothing is refiled.
    void Shift(double dX, double dY);
    // Drawing measured a label: its half extent, in label units, widens
    // every query from now on by the largest one noted (labels are measured
    // on every paint, so they must not add up).
    void NoteLabelExtent(double HalfWidth, double HalfHeight);

    // Candidates for Q: workings in draw order, nodes in mine order.
    void Query(const TSchemaQuery& Q, std::vector<TBranch*>& Workings, std::vector<TUzel*>& Nodes) const;

    int BranchCount() const { return int(m_branchSlot.size()); }
    // Moves on every change of what is filed or where: copies of the
    // visible workings kept for drawing compare it.
    std::uint64_t Generation() const { return m_generation; }
    // How far, in label units, a label may reach from its anchor on a
    // working or at a node (offset plus half extent).
    double LabelReach() const { return m_reach + m_labelExtent; }
    // The largest width or height of a filed working, in schema units; it
    // only grows until the next Build.
    double LongestSpan() const { return m_longest; }

private:
    struct TItem {
        TFloatRect Box; // schema units at filing time
        std::int64_t Key = 0; // draw order (workings) or mine order (nodes)
        TBranch* Working = nullptr;
        TMineObjectRef Node;
        bool Live = false;
    };

    void File(int Item);
    void Unfile(int Item);
    bool BoxOfBranch(const TBranch* Working, TFloatRect& Box) const;
    void Grow(const TBranch* Working);
    void GrowUzel(const TUzel* Node);
    void CellRange(const TFloatRect& Box, int& X0, int& Y0, int& X1, int& Y1) const;
    int NewItem();

    std::vector<TItem> m_items;
    std::vector<int> m_free;
    std::unordered_map<const TBranch*, int> m_branchSlot;
    std::unordered_map<const TUzel*, int> m_uzelSlot;
    // Uniform grid; items whose box spans too many cells, and items without
    // a finite box, are kept aside (the latter never answer).
    double m_originX = 0, m_originY = 0, m_cell = 1;
    int m_cols = 1, m_rows = 1;
    std::vector<std::vector<int>> m_cells;
    std::vector<int> m_wide;
    std::vector<std::int32_t> m_cellOf; // per item: -1 wide, -2 unfiled, else first cell
    double m_shiftX = 0, m_shiftY = 0;
    double m_reach = 0;
    double m_longest = 0;
    double m_labelExtent = 0; // kept over rebuilds: the labels stay as big
    std::uint64_t m_generation = 0;
    std::int64_t m_nextKey = 0;
    std::int64_t m_nextUzelKey = 0;
    // Sorts a query's hits by key in one pass over KeyRange.
    void DenseOrder(std::vector<std::pair<std::int64_t, int>>& Hits, std::int64_t KeyRange) const;
    mutable std::vector<int> m_denseFirst, m_denseSecond;
    mutable std::vector<std::uint32_t> m_seen;
    mutable std::uint32_t m_stamp = 0;
};
