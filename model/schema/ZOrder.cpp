#include "model/schema/ZOrder.h"

#include "model/geometry/MathUtils.h"
#include "model/mine/Branch.h"
#include "model/mine/Uzel.h"
#include "model/schema/BranchOrder.h"

#include <algorithm>
#include <cmath>

namespace {

// A working's segment, read once per command: the scans below touch every
// later working for each selected one.
struct TZSegment {
    TFloatPoint B, E;
    bool Laid = false;
    bool Selected = false;
};

TZSegment SegmentOf(const TBranch* W)
{
    TZSegment s;
    s.Selected = W->Selected();
    const TUzel* b = W->BeginNode();
    const TUzel* e = W->EndNode();
    if (b && e) {
        s.Laid = true;
        s.B = {b->GetX2D(), b->GetY2D()};
        s.E = {e->GetX2D(), e->GetY2D()};
    }
    return s;
}

bool Overlap(const TZSegment& I, const TZSegment& J, double M)
{
    if (!I.Laid || !J.Laid || !SegmentBoxesOverlap(I.B, I.E, J.B, J.E, M))
        return false;
    if (SegmentsCross(I.B, I.E, J.B, J.E))
        return true;
    double px, py;
    return ClosestApproach(px, py, M, I.B.X, I.B.Y, I.E.X, I.E.Y, J.B.X, J.B.Y, J.E.X, J.E.Y);
}

// A segment's box grown by the margin, in single precision as the box test
// compares it; a working without both nodes has an empty one.
struct TZBox {
    float MinX, MinY, MaxX, MaxY;
    bool Meets(const TZBox& O) const
    {
        return MinX <= O.MaxX && O.MinX <= MaxX && MinY <= O.MaxY && O.MinY <= MaxY;
    }
};

TZBox BoxOf(const TZSegment& S, double M)
{
    if (!S.Laid)
        return {INFINITY, INFINITY, -INFINITY, -INFINITY};
    const float m = float(M);
    const float bx = float(S.B.X), by = float(S.B.Y), ex = float(S.E.X), ey = float(S.E.Y);
    return {std::min(bx, ex) - m, std::min(by, ey) - m, std::max(bx, ex) + m, std::max(by, ey) + m};
}

// The list with its segments, boxes and selected flags alongside, moved
// together; the scans run over the compact boxes and flags.
struct TDrawList {
    std::vector<TBranch*>& Items;
    std::vector<TZSegment> Segs;
    std::vector<TZBox> Boxes;
    std::vector<char> Sel;

    TDrawList(std::vector<TBranch*>& List, double M) : Items(List)
    {
        Segs.reserve(List.size());
        Boxes.reserve(List.size());
        Sel.reserve(List.size());
        for (const TBranch* w : List) {
            Segs.push_back(SegmentOf(w));
            Boxes.push_back(BoxOf(Segs.back(), M));
            Sel.push_back(Segs.back().Selected);
        }
    }

    // Out of From, into To; the items between shift by one.
    void Move(size_t From, size_t To)
    {
        auto move = [From, To](auto& v) {
            if (From < To)
                std::rotate(v.begin() + From, v.begin() + From + 1, v.begin() + To + 1);
            else if (To < From)
                std::rotate(v.begin() + To, v.begin() + From, v.begin() + From + 1);
        };
        move(Items);
        move(Segs);
        move(Boxes);
        move(Sel);
    }

    // The index of the k-th selected working counted from the top
    // (FromTop) or from the bottom; -1 past the last.
    long Selected(size_t K, bool FromTop) const
    {
        const long n = long(Sel.size());
        size_t seen = 0;
        for (long k = 0; k < n; ++k) {
            const long i = FromTop ? n - 1 - k : k;
            if (Sel[size_t(i)] && seen++ == K)
                return i;
        }
        return -1;
    }

    // One step past the next overlapping working that is not selected.
    void Step(bool Up, double M)
    {
        const size_t count = size_t(std::count(Sel.begin(), Sel.end(), 1));
        const long n = long(Sel.size());
        for (size_t k = 0; k < count; ++k) {
            // The selection's order is taken afresh after every move.
            const long a = Selected(k, Up);
            if (a < 0)
                return;
            const TZBox box = Boxes[size_t(a)];
            bool passed = false;
            long b = -1;
            for (long j = Up ? a + 1 : a - 1; j >= 0 && j < n; j += Up ? 1 : -1) {
                if (!box.Meets(Boxes[size_t(j)]) || !Overlap(Segs[size_t(a)], Segs[size_t(j)], M))
                    continue;
                if (!Sel[size_t(j)]) {
                    b = j;
                    break;
                }
                passed = true;
            }
            if (b < 0)
                continue;
            // Past selected neighbours the found one moves instead, so that
            // the selected group stays together.
            if (passed)
                Move(size_t(b), size_t(a));
            else
                Move(size_t(a), size_t(b));
        }
    }
};

} // namespace

bool BranchesOverlap(const TBranch* I, const TBranch* J, double M)
{
    return I && J && Overlap(SegmentOf(I), SegmentOf(J), M);
}

std::vector<TBranch*> MoveZOrder(std::vector<TBranch*> List, int Command, double M)
{
    auto selected = [](const TBranch* w) { return w->Selected(); };
    switch (Command) {
    case zoToTop:
        // Moving the selected one by one to the end keeps their order: the
        // same as a stable partition, in one pass.
        std::stable_partition(List.begin(), List.end(), [&](const TBranch* w) { return !selected(w); });
        break;
    case zoToBottom:
        std::stable_partition(List.begin(), List.end(), selected);
        break;
    case zoStepUp:
    case zoStepDown: {
        TDrawList list(List, M);
        list.Step(Command == zoStepUp, M);
        break;
    }
    default:
        break;
    }
    return List;
}
