/*
 * Computes the order in which the schema's workings are listed so that, of two workings that cross
 * or pass close in plan, the lower one comes first, then installs that order in the document's
 * schema branch list. BranchDrawOrder copies each working's ends into flat segments and finds
 * candidate pairs through a uniform plan grid. It signs each close pair by comparing elevations,
 * then places workings greedily from that relation graph, appending the unrelated rest in mine
 * order. Progress runs 0..1000 across setup, pair tests, placement and the rest.
 * RebuildBranchOrder wraps the run with the busy hold and the progress bar, and notifies the view.
 */
#include "model/schema/BranchOrder.h"

#include "model/base/BusyHold.h"
#include "model/base/Progress.h"
#include "model/document/DocumentState.h"
#include "model/geometry/MathUtils.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/Uzel.h"
#include "model/schema/SchemaView.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <queue>
#include <utility>

namespace {

// A working's ends and plan box, copied once so the pair loop reads flat data.
struct TSeg {
    // Null ends leave the segment empty; such workings join no pair test and end up in the
    // unrelated rest.
    const TUzel* B = nullptr;
    const TUzel* E = nullptr;
    double BX = 0, BY = 0, BZ = 0, EX = 0, EY = 0, EZ = 0;
    double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
};

TSeg MakeSeg(const TBranch* W)
{
    TSeg s;
    s.B = W->BeginNode();
    s.E = W->EndNode();
    if (!s.B || !s.E)
        return s;
    s.BX = s.B->GetX();
    s.BY = s.B->GetY();
    s.BZ = s.B->GetZ();
    s.EX = s.E->GetX();
    s.EY = s.E->GetY();
    s.EZ = s.E->GetZ();
    // The plan box serves the grid and BoxMisses; Z is used only to compare elevations.
    s.MinX = std::min(s.BX, s.EX);
    s.MaxX = std::max(s.BX, s.EX);
    s.MinY = std::min(s.BY, s.EY);
    s.MaxY = std::max(s.BY, s.EY);
    return s;
}

// A NaN gives 0, like an equality.
int SignOf(double V)
{
    // NaN compares false both ways, so it falls through to 0.
    return V > 0 ? 1 : (V < 0 ? -1 : 0);
}

// Both ends of J on one side outside the box of I grown by M.
bool BoxMisses(const TSeg& I, const TSeg& J, double M)
{
    const double l = I.MinX - M, r = I.MaxX + M, b = I.MinY - M, t = I.MaxY + M;
    return (J.BX < l && J.EX < l) || (J.BX > r && J.EX > r) || (J.BY < b && J.EY < b) ||
           (J.BY > t && J.EY > t);
}

int PairSign(const TSeg& I, const TSeg& J, double M)
{
    // Workings sharing a node are compared by mean elevation (the sum of both ends) rather than at
    // a crossing.
    if (I.B == J.B || I.B == J.E || I.E == J.B || I.E == J.E)
        return SignOf((I.BZ + I.EZ) - (J.BZ + J.EZ));
    double px, py;
    // Pairs that neither cross nor come within M in plan get 0, no relation; otherwise px, py is
    // where they are compared.
    if (!SegmentsIntersect(px, py, I.BX, I.BY, I.EX, I.EY, J.BX, J.BY, J.EX, J.EY) &&
        !ClosestApproach(px, py, M, I.BX, I.BY, I.EX, I.EY, J.BX, J.BY, J.EX, J.EY))
        return 0;
    // Each working's Z is taken at that plan point and the sign of their difference is the
    // relation.
    const double zi = InterpolateAlong(px, py, I.BX, I.BY, I.BZ, I.EX, I.EY, I.EZ);
    const double zj = InterpolateAlong(px, py, J.BX, J.BY, J.BZ, J.EX, J.EY, J.EZ);
    return SignOf(zi - zj);
}

// Position 0..1000 spread in fractions; the bar hears only whole changes.
class TOrderProgress {
public:
    explicit TOrderProgress(const TBranchOrderRun& Run) : m_run(Run) { }
    void Add(double Delta)
    {
        m_pos += Delta;
        // Position is capped at 1000 and rounded; the bar is told only when that whole number
        // changes.
        const int shown = int(std::nearbyint(std::min(m_pos, 1000.0)));
        if (m_run.Progress && shown != m_shown) {
            m_shown = shown;
            m_run.Progress->SetProgress(shown);
        }
    }
    double Position() const { return m_pos; }
    // Runs the caller's event processing, when given, between steps of long loops.
    void Pump() const
    {
        if (m_run.ProcessEvents)
            m_run.ProcessEvents();
    }

private:
    // A reference is held, so the run must outlive this object.
    const TBranchOrderRun& m_run;
    double m_pos = 0;
    int m_shown = 0;
};

// Coordinates the grid can bin; the others are tested against everything.
bool Binnable(const TSeg& S, double M)
{
    // The limit keeps cell arithmetic finite; a non-finite M sends every working to the loose
    // list.
    constexpr double lim = 1e12;
    return std::isfinite(M) && std::fabs(S.MinX) <= lim && std::fabs(S.MaxX) <= lim &&
           std::fabs(S.MinY) <= lim && std::fabs(S.MaxY) <= lim;
}

// Uniform grid over the raw plan boxes; each working sits in every cell its
// box touches, in mine order.
class TPlanGrid {
public:
    void Build(const std::vector<TSeg>& Segs, const std::vector<int>& Members)
    {
        if (Members.empty())
            return;
        double x0 = Segs[Members[0]].MinX, x1 = Segs[Members[0]].MaxX;
        double y0 = Segs[Members[0]].MinY, y1 = Segs[Members[0]].MaxY;
        double extent = 0;
        for (int k : Members) {
            const TSeg& s = Segs[k];
            x0 = std::min(x0, s.MinX);
            x1 = std::max(x1, s.MaxX);
            y0 = std::min(y0, s.MinY);
            y1 = std::max(y1, s.MaxY);
            // Each box adds its longer side, so extent / n is a mean working size.
            extent += std::max(s.MaxX - s.MinX, s.MaxY - s.MinY);
        }
        const double n = double(Members.size());
        const double w = x1 - x0, h = y1 - y0;
        // About one working per cell, cells no smaller than a mean working.
        double side = std::max(std::sqrt(w * h / n), extent / n);
        // Zero area and zero extent, or NaN, fall back to the longer side over sqrt(n), at least
        // 1.
        if (!(side > 0))
            side = std::max(std::max(w, h) / std::sqrt(n), 1.0);
        // Cells are capped at 4n (at least 16) by halving both counts; with n 10, a 64 by 64 grid
        // halves to 4 by 4.
        const double cap = std::max(4.0 * n, 16.0);
        m_nx = int(std::clamp(std::floor(w / side) + 1, 1.0, 4096.0));
        m_ny = int(std::clamp(std::floor(h / side) + 1, 1.0, 4096.0));
        while (double(m_nx) * m_ny > cap) {
            m_nx = std::max(1, m_nx / 2);
            m_ny = std::max(1, m_ny / 2);
        }
        m_x0 = x0;
        m_y0 = y0;
        // A zero width uses side 1, so Cell never divides by zero and every box lands in column 0.
        m_sx = w > 0 ? w / m_nx : 1;
        m_sy = h > 0 ? h / m_ny : 1;

        // Counting layout: each cell's count goes to m_start[c + 1], a prefix sum turns counts
        // into offsets, and a second pass fills m_items. Members are ascending, so each cell's
        // list stays sorted for Query's upper_bound.
        m_start.assign(size_t(m_nx) * m_ny + 1, 0);
        for (int k : Members)
            ForCells(Segs[k].MinX, Segs[k].MaxX, Segs[k].MinY, Segs[k].MaxY,
                     [&](size_t c) { ++m_start[c + 1]; });
        for (size_t c = 1; c < m_start.size(); ++c)
            m_start[c] += m_start[c - 1];
        m_items.resize(m_start.back());
        std::vector<std::int64_t> fill(m_start.begin(), m_start.end() - 1);
        for (int k : Members)
            ForCells(Segs[k].MinX, Segs[k].MaxX, Segs[k].MinY, Segs[k].MaxY,
                     [&](size_t c) { m_items[size_t(fill[c]++)] = k; });
    }

    // Every working after I in a cell that the range touches; repeats possible.
    template<class F> void Query(double X0, double X1, double Y0, double Y1, int I, F&& Visit) const
    {
        if (m_items.empty())
            return;
        ForCells(std::min(X0, X1), std::max(X0, X1), std::min(Y0, Y1), std::max(Y0, Y1), [&](size_t c) {
            const int* b = m_items.data() + m_start[c];
            const int* e = m_items.data() + m_start[c + 1];
            // upper_bound skips workings at or before I, so each pair is met from its earlier
            // member; a working in several cells can be visited more than once.
            for (const int* p = std::upper_bound(b, e, I); p != e; ++p)
                Visit(*p);
        });
    }

private:
    // Monotone in V, so touching boxes share a cell.
    static int Cell(double V, double Origin, double Side, int Count)
    {
        // NaN or values below the origin go to cell 0 and values past the end go to the last cell,
        // so out-of-range bounds clamp rather than skip.
        const double t = (V - Origin) / Side;
        if (!(t >= 0))
            return 0;
        if (t >= Count)
            return Count - 1;
        return std::min(int(t), Count - 1);
    }
    template<class F> void ForCells(double X0, double X1, double Y0, double Y1, F&& Visit) const
    {
        const int cx0 = Cell(X0, m_x0, m_sx, m_nx), cx1 = Cell(X1, m_x0, m_sx, m_nx);
        const int cy0 = Cell(Y0, m_y0, m_sy, m_ny), cy1 = Cell(Y1, m_y0, m_sy, m_ny);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                Visit(size_t(cy) * m_nx + cx);
    }

    // Origin, cell sizes and cell counts; the defaults form one 1 by 1 cell.
    double m_x0 = 0, m_y0 = 0, m_sx = 1, m_sy = 1;
    int m_nx = 1, m_ny = 1;
    // One start offset per cell plus a final end; m_items holds working indices.
    std::vector<std::int64_t> m_start;
    std::vector<int> m_items;
};

// Relations as adjacency: for each working its related ones, with the sign
// of how it lies against each.
struct TRelations {
    // Working i's relations are Other and Sign from Start[i] up to Start[i + 1]; Sign is +1 when i
    // lies above Other, -1 when below.
    std::vector<std::int64_t> Start;
    std::vector<int> Other;
    std::vector<std::int8_t> Sign;
};

} // namespace

bool ClosestApproach(double& PX, double& PY, double M, double BiX, double BiY, double EiX, double EiY,
                     double BjX, double BjY, double EjX, double EjY)
{
    double ai, bi, ci, aj, bj, cj;
    LineCoefs2(ai, bi, ci, BiX, BiY, EiX, EiY);
    LineCoefs2(aj, bj, cj, BjX, BjY, EjX, EjY);
    // Each candidate is one working's end, its distance to the other working's line, and that end
    // as the point.
    const double ni = std::sqrt(ai * ai + bi * bi), nj = std::sqrt(aj * aj + bj * bj);
    const double cand[4][3] = {
        {std::fabs(ai * BjX + bi * BjY + ci) / ni, BjX, BjY},
        {std::fabs(ai * EjX + bi * EjY + ci) / ni, EjX, EjY},
        {std::fabs(aj * BiX + bj * BiY + cj) / nj, BiX, BiY},
        {std::fabs(aj * EiX + bj * EiY + cj) / nj, EiX, EiY},
    };
    int best = -1;
    for (int k = 0; k < 4; ++k)
        if (!std::isnan(cand[k][0]) && (best < 0 || cand[k][0] < cand[best][0]))
            best = k;
    // Only when all four distances are NaN is there no point.
    if (best < 0)
        return false;
    PX = cand[best][1];
    PY = cand[best][2];
    // Strictly closer than M counts: with M 6, a nearest end exactly 6 away gives false.
    return M > cand[best][0];
}

std::vector<TBranch*> BranchDrawOrder(const TMine& Mine, double M, const TBranchOrderRun& Run)
{
    const TBranchList& list = Mine.Branches();
    const int n = list.Count();
    std::vector<TBranch*> order;
    // An empty mine gives an empty order.
    if (n == 0)
        return order;
    order.reserve(size_t(n));
    TOrderProgress progress(Run);

    // Rows.
    std::vector<TBranch*> works(static_cast<size_t>(n));
    std::vector<TSeg> segs(static_cast<size_t>(n));
    // This loop only advances the bar, 100 in total.
    for (int i = 0; i < n; ++i)
        progress.Add(100.0 / n);
    for (int i = 0; i < n; ++i) {
        // works and segs are indexed like the mine's list; every later index is a position in it.
        works[size_t(i)] = list[i];
        segs[size_t(i)] = MakeSeg(works[size_t(i)]);
        progress.Add(300.0 / n);
        progress.Pump();
    }

    // Candidate pairs and their exact tests, always as (earlier, later).
    std::vector<int> binned, loose;
    // Workings without both ends join neither list and are never tested.
    for (int i = 0; i < n; ++i) {
        const TSeg& s = segs[size_t(i)];
        if (s.B && s.E)
            (Binnable(s, M) ? binned : loose).push_back(i);
    }
    TPlanGrid grid;
    grid.Build(segs, binned);
    std::vector<std::pair<int, int>> pairs; // (i, j) with Signs[j] of i in pairSigns
    std::vector<std::int8_t> pairSigns;
    // stamp[j] == i marks j as already tested in row i, removing grid repeats without clearing
    // between rows.
    std::vector<int> stamp(size_t(n), -1);
    TBranchOrderStats stats;
    // Stats count every candidate, those past the box test, and those kept; only nonzero signs are
    // kept.
    auto test = [&](int i, int j) {
        ++stats.CandidatePairs;
        const TSeg& si = segs[size_t(i)];
        const TSeg& sj = segs[size_t(j)];
        if (BoxMisses(si, sj, M))
            return;
        ++stats.BoxPairs;
        if (const int sg = PairSign(si, sj, M)) {
            pairs.emplace_back(i, j);
            pairSigns.push_back(std::int8_t(sg));
        }
    };
    // The last working has no later partner, so rows stop one short.
    for (int i = 0; i + 1 < n; ++i) {
        const TSeg& s = segs[size_t(i)];
        if (s.B && s.E) {
            if (Binnable(s, M)) {
                grid.Query(s.MinX - M, s.MaxX + M, s.MinY - M, s.MaxY + M, i, [&](int j) {
                    if (stamp[size_t(j)] != i) {
                        stamp[size_t(j)] = i;
                        test(i, j);
                    }
                });
                // loose is ascending, so upper_bound yields the loose workings after i.
                for (auto at = std::upper_bound(loose.begin(), loose.end(), i); at != loose.end(); ++at)
                    test(i, *at);
            } else {
                // A working the grid cannot bin is tested against every later working with both
                // ends.
                for (int j = i + 1; j < n; ++j)
                    if (segs[size_t(j)].B && segs[size_t(j)].E)
                        test(i, j);
            }
        }
        progress.Add(300.0 / n);
        progress.Pump();
    }
    stats.Relations = std::int64_t(pairs.size());

    // Adjacency and the counts of related and lying-below workings.
    TRelations rel;
    // Same counting layout as the grid; each pair adds one entry to each of its workings.
    rel.Start.assign(size_t(n) + 1, 0);
    for (const auto& [i, j] : pairs) {
        ++rel.Start[size_t(i) + 1];
        ++rel.Start[size_t(j) + 1];
    }
    for (int i = 0; i < n; ++i)
        rel.Start[size_t(i) + 1] += rel.Start[size_t(i)];
    rel.Other.resize(size_t(rel.Start.back()));
    rel.Sign.resize(size_t(rel.Start.back()));
    std::vector<std::int32_t> relCount(size_t(n), 0), belowCount(size_t(n), 0);
    {
        std::vector<std::int64_t> fill(rel.Start.begin(), rel.Start.end() - 1);
        for (size_t k = 0; k < pairs.size(); ++k) {
            const auto [i, j] = pairs[k];
            const std::int8_t sg = pairSigns[k];
            rel.Other[size_t(fill[size_t(i)])] = j;
            rel.Sign[size_t(fill[size_t(i)]++)] = sg;
            rel.Other[size_t(fill[size_t(j)])] = i;
            rel.Sign[size_t(fill[size_t(j)]++)] = std::int8_t(-sg);
            ++relCount[size_t(i)];
            ++relCount[size_t(j)];
            // sg < 0 means i lies below j, so i's count grows; otherwise j's. sg is never 0 here.
            ++belowCount[size_t(sg < 0 ? i : j)];
        }
    }
    // The pair lists are freed before placement.
    pairs = {};
    pairSigns = {};

    // Placement. Pass A: first in mine order lying below all its remaining
    // related ones; pass B: most remaining ones above it, first on ties;
    // pass C: first with any remaining relation. Counts only fall, so stale
    // heap entries are dropped when they surface and C's cursor only moves on.
    std::vector<char> placed(size_t(n), 0);
    // passA is a min-heap, so the earliest index surfaces first; passB is a max-heap on (count,
    // -index), so the largest count wins and the lowest index breaks ties.
    std::priority_queue<int, std::vector<int>, std::greater<int>> passA;
    std::priority_queue<std::pair<std::int32_t, int>> passB; // (BelowCount, -index)
    for (int i = 0; i < n; ++i) {
        if (relCount[size_t(i)] > 0 && belowCount[size_t(i)] == relCount[size_t(i)])
            passA.push(i);
        if (belowCount[size_t(i)] > 0)
            passB.emplace(belowCount[size_t(i)], -i);
    }
    int cursorC = 0;
    auto firstRelated = [&] {
        while (cursorC < n && (placed[size_t(cursorC)] || relCount[size_t(cursorC)] == 0))
            ++cursorC;
        return cursorC;
    };
    // At most n - 1 rounds; the loop also stops once no unplaced working keeps a relation.
    for (int round = 0; round + 1 < n; ++round) {
        if (firstRelated() == n)
            break;
        int chosen = -1;
        // Entries now placed, or no longer below all remaining relations, are popped until a valid
        // one surfaces.
        while (!passA.empty()) {
            const int a = passA.top();
            if (!placed[size_t(a)] && relCount[size_t(a)] > 0 &&
                belowCount[size_t(a)] == relCount[size_t(a)]) {
                chosen = a;
                break;
            }
            passA.pop();
        }
        if (chosen < 0) {
            while (!passB.empty()) {
                const auto [below, negIndex] = passB.top();
                // An entry whose recorded count differs from the current one is stale; a fresh
                // entry was pushed when the count fell.
                if (!placed[size_t(-negIndex)] && belowCount[size_t(-negIndex)] == below) {
                    chosen = -negIndex;
                    break;
                }
                passB.pop();
            }
        }
        // Pass C: firstRelated has just moved cursorC to the first unplaced working with a
        // relation.
        if (chosen < 0)
            chosen = cursorC;
        order.push_back(works[size_t(chosen)]);
        placed[size_t(chosen)] = 1;
        // Placing a working removes its relations from each neighbour's counts; placed neighbours
        // are updated too but never chosen again.
        for (std::int64_t k = rel.Start[size_t(chosen)]; k < rel.Start[size_t(chosen) + 1]; ++k) {
            const int r = rel.Other[size_t(k)];
            --relCount[size_t(r)];
            if (rel.Sign[size_t(k)] > 0) { // r lies below the chosen one
                --belowCount[size_t(r)];
                if (!placed[size_t(r)] && belowCount[size_t(r)] > 0)
                    passB.emplace(belowCount[size_t(r)], -r);
            } else if (!placed[size_t(r)] && relCount[size_t(r)] > 0 &&
                       belowCount[size_t(r)] == relCount[size_t(r)]) {
                // A neighbour above the chosen one loses a relation; if every remaining one lies
                // above it, it joins pass A.
                passA.push(r);
            }
        }
        ++stats.Rounds;
        progress.Add(300.0 / n);
        progress.Pump();
    }

    // The rest in mine order.
    const int rest = n - int(order.size());
    // Whatever progress is left up to 1000 is shared equally among the remaining workings.
    const double share = rest > 0 ? std::max(0.0, 1000.0 - progress.Position()) / rest : 0;
    // Workings the rounds did not place keep mine order at the end.
    for (int i = 0; i < n; ++i)
        if (!placed[size_t(i)]) {
            order.push_back(works[size_t(i)]);
            progress.Add(share);
        }
    // Stats are written only when the run supplies a place for them.
    if (Run.Stats)
        *Run.Stats = stats;
    return order;
}

void RebuildBranchOrder(TSchemaView& View, const TBranchOrderRun& Run)
{
    TDocumentState* doc = View.Document();
    if (!doc)
        return;
    const TBusyHold busy(Run.BusyCounter);
    // TEnd ends the progress on every return, including the empty-mine return and an exception out
    // of BranchDrawOrder.
    struct TEnd {
        IProgress* Progress;
        ~TEnd()
        {
            if (Progress)
                Progress->EndProgress();
        }
    } end{Run.Progress};
    if (Run.Progress)
        Run.Progress->StartProgress(QString(), 0, 1, 1000);
    // An empty mine returns with the list untouched; otherwise the order uses M of six times the
    // view's object scale.
    TMine& mine = doc->Mine();
    if (mine.Branches().IsEmpty())
        return;
    // Built whole before the old list goes, so a failure loses nothing.
    const std::vector<TBranch*> order = BranchDrawOrder(mine, 6 * View.ObjScale(), Run);
    TInfoBranchList& list = doc->SchemaBranches();
    // The list is cleared and refilled with the same working pointers in the new order.
    list.Clear();
    for (TBranch* w : order)
        list.Add(w);
    if (Run.Progress)
        Run.Progress->SetProgress(1000);
    // The view is notified only if it still shows the same document after the run, which let
    // events be processed.
    if (View.Document() == doc)
        View.DrawOrderChanged();
}
