/*
 * A reference order for drawing workings by elevation, built the plain way. Each pair of workings
 * gets a sign for which lies higher: from a shared node, a plan crossing, or the nearest endpoint
 * within distance M. Pairs whose plan boxes, widened by M, do not touch are skipped. Rounds then
 * place, one by one, the working that lies below all its remaining related workings, with
 * fallbacks when none does. Unrelated workings go last, in their mine order.
 */
#pragma once
// The draw order by elevation done the plain way, as the reference the fast
// one is compared with: an N x N sign table, every pair through the plan-box
// test, and placement rounds that scan all workings each time.
#include "model/geometry/MathUtils.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/Uzel.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace literal_order {

inline int Sign(double V)
{
    return V > 0 ? 1 : (V < 0 ? -1 : 0);
}

// Takes the distances from j's endpoints to i's line and from i's endpoints to j's line, skipping
// NaN distances. The nearest endpoint gives the point PX, PY, and it counts only if it is strictly
// closer than M.
inline bool Closest(double& PX, double& PY, double M, const TUzel* Bi, const TUzel* Ei, const TUzel* Bj,
                    const TUzel* Ej)
{
    double a1, b1, c1, a2, b2, c2;
    LineCoefs2(a1, b1, c1, Bi->GetX(), Bi->GetY(), Ei->GetX(), Ei->GetY());
    LineCoefs2(a2, b2, c2, Bj->GetX(), Bj->GetY(), Ej->GetX(), Ej->GetY());
    const TUzel* pts[4] = {Bj, Ej, Bi, Ei};
    bool found = false;
    double best = 0;
    for (int k = 0; k < 4; ++k) {
        const double a = k < 2 ? a1 : a2, b = k < 2 ? b1 : b2, c = k < 2 ? c1 : c2;
        const double d = std::fabs(a * pts[k]->GetX() + b * pts[k]->GetY() + c) / std::sqrt(a * a + b * b);
        if (std::isnan(d))
            continue;
        if (!found || d < best) {
            found = true;
            best = d;
            PX = pts[k]->GetX();
            PY = pts[k]->GetY();
        }
    }
    return found && M > best;
}

// Signs[j] is +1 when this working lies above j, -1 when it lies below, and 0 when the two are
// unrelated; BelowCount and RelCount are the still-unplaced -1 and non-zero entries.
struct TRow {
    TBranch* Branch = nullptr;
    std::vector<std::int8_t> Signs;
    int BelowCount = 0;
    int RelCount = 0;
    bool Placed = false;
};

// Height of the segment from B to E at the plan point, interpolated along it.
inline double InterpAt(double PX, double PY, const TUzel* B, const TUzel* E)
{
    return InterpolateAlong(PX, PY, B->GetX(), B->GetY(), B->GetZ(), E->GetX(), E->GetY(), E->GetZ());
}

// The order, and the number of related pairs through Relations.
inline std::vector<TBranch*> Order(const TMine& Mine, double M, std::int64_t* Relations = nullptr)
{
    const int n = Mine.Branches().Count();
    std::vector<TRow> info(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        info[i].Signs.assign(size_t(n), 0);
        info[i].Branch = Mine.Branches()[i];
    }
    std::int64_t related = 0;
    for (int i = 0; i + 1 < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const TUzel* bi = info[i].Branch->BeginNode();
            const TUzel* ei = info[i].Branch->EndNode();
            const TUzel* bj = info[j].Branch->BeginNode();
            const TUzel* ej = info[j].Branch->EndNode();
            // A working without both nodes stays unrelated to every other.
            if (!bi || !ei || !bj || !ej)
                continue;
            // Working i's plan box is widened by M. For i running from x 0 to 10 with M = 2, j is
            // skipped when both its ends have x below -2 or above 12.
            const double l = std::min(bi->GetX(), ei->GetX()) - M;
            const double r = std::max(bi->GetX(), ei->GetX()) + M;
            const double b = std::min(bi->GetY(), ei->GetY()) - M;
            const double t = std::max(bi->GetY(), ei->GetY()) + M;
            if ((bj->GetX() < l && ej->GetX() < l) || (bj->GetX() > r && ej->GetX() > r) ||
                (bj->GetY() < b && ej->GetY() < b) || (bj->GetY() > t && ej->GetY() > t))
                continue;
            int s = 0;
            double px, py;
            // With a shared node, the sums of the end heights are compared, which is the same as
            // comparing the mean heights.
            if (bi == bj || bi == ej || ei == bj || ei == ej)
                s = Sign((bi->GetZ() + ei->GetZ()) - (bj->GetZ() + ej->GetZ()));
            else if (SegmentsIntersect(px, py, bi->GetX(), bi->GetY(), ei->GetX(), ei->GetY(), bj->GetX(),
                                       bj->GetY(), ej->GetX(), ej->GetY()))
                s = Sign(InterpAt(px, py, bi, ei) - InterpAt(px, py, bj, ej));
            else if (Closest(px, py, M, bi, ei, bj, ej))
                s = Sign(InterpAt(px, py, bi, ei) - InterpAt(px, py, bj, ej));
            info[i].Signs[j] = std::int8_t(s);
            info[j].Signs[i] = std::int8_t(-s);
            // Only pairs with a non-zero sign count as related, so equal heights do not count.
            related += s != 0;
        }
    if (Relations)
        *Relations = related;
    for (TRow& row : info) {
        row.RelCount = row.BelowCount = 0;
        for (std::int8_t s : row.Signs) {
            row.RelCount += s != 0;
            row.BelowCount += s == -1;
        }
    }
    std::vector<TBranch*> out;
    // At most n-1 rounds are run; whatever is left unplaced is appended at the end.
    for (int round = 0; round < n - 1; ++round) {
        bool all = true;
        for (const TRow& row : info)
            if (!row.Placed && row.RelCount > 0)
                all = false;
        if (all)
            break;
        int chosen = -1;
        // First choice: the lowest-indexed working that lies below every related working still
        // unplaced.
        for (int k = 0; k < n && chosen < 0; ++k)
            if (!info[k].Placed && info[k].RelCount > 0 && info[k].BelowCount == info[k].RelCount)
                chosen = k;
        if (chosen < 0) {
            // Otherwise, the working below the most others; on a tie, the earlier index wins.
            int most = 0;
            for (int k = 0; k < n; ++k)
                if (!info[k].Placed && info[k].RelCount > 0 && info[k].BelowCount > most) {
                    most = info[k].BelowCount;
                    chosen = k;
                }
        }
        // Last resort, when every unplaced related working has BelowCount 0: the first of them.
        for (int k = 0; k < n && chosen < 0; ++k)
            if (!info[k].Placed && info[k].RelCount > 0)
                chosen = k;
        out.push_back(info[chosen].Branch);
        info[chosen].Placed = true;
        // Placing a working removes it from every row's counts: below it lowers both counts, above
        // it only RelCount.
        for (TRow& row : info) {
            if (row.Signs[chosen] == -1) {
                --row.RelCount;
                --row.BelowCount;
            } else if (row.Signs[chosen] == 1) {
                --row.RelCount;
            }
        }
    }
    // Workings never placed, whether unrelated or left over after the rounds, follow in index
    // order.
    for (const TRow& row : info)
        if (!row.Placed)
            out.push_back(row.Branch);
    return out;
}

} // namespace literal_order
