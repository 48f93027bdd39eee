/*
 * Plans and performs the split of one working into Count+1 consecutive pieces. A plan takes
 * numbers from a TBreakNumberBase or from the first free numbers and spaces its split nodes
 * evenly. Its setters keep the neighbouring positions ordered and the pieces' end numbers in step
 * with the nodes. Check and CheckNumbers decide whether ApplyBranchSplit may run. ApplyBranchSplit
 * creates the nodes, places each new piece just after the old working, copies the inherited
 * fields, cuts the water pipes and their devices to the pieces, and deletes the old working.
 */
#include "model/operations/BranchSplit.h"

#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/FreeNumberList.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

int MaxNumber(const TMineObjectList& List)
{
    // An empty list gives 0, so numbering then starts at 1.
    int largest = 0;
    for (const TMineObject* o : List)
        largest = std::max(largest, o->Number());
    return largest;
}

// Base + Offset - 1, held below the top of the numbers.
int AfterBase(int Base, int Offset)
{
    // The sum is widened, so it cannot overflow. For example, Base 100 and Offset 3 give 102,
    // while near INT_MAX several offsets give the same number.
    return int(std::min<long long>(static_cast<long long>(Base) + Offset - 1, INT_MAX));
}

// The first free numbers, each planned one counting as used for the next.
class TFreePicker {
public:
    TFreePicker(const TMine& Mine, int Kinds) : m_used(CollectUsedNumbers(Mine, Kinds)) { }
    int Next(int Fallback)
    {
        // Recording each number handed out, the fallback included, keeps later calls from
        // returning it again.
        int n = FirstFreeNumber(m_used, true);
        if (n < 1)
            n = Fallback;
        m_used.push_back(n);
        return n;
    }

private:
    std::vector<int> m_used;
};

bool AtEnd(double Position)
{
    // True outside the open interval (NaN included, since every comparison fails) or within
    // SameValue of 0 or 1.
    return !(Position > 0 && Position < 1) || SameValue(Position, 0) || SameValue(Position, 1);
}

// One water pipe of the old working cut to the piece over [S, E].
void CutWaterPipe(const TWaterPipe& Old, TWaterPipe& Piece, double S, double E, bool Last)
{
    Piece.SetProjected(Old.Projected());
    Piece.SetDiameter(Old.Diameter());
    Piece.SetWall(Old.Wall());
    Piece.SetOldPipes(Old.OldPipes());
    Piece.SetResistanceMode(Old.ResistanceMode());
    Piece.SetFixedResistance(Old.FixedResistance());
    Piece.SetKoefR(Old.KoefR());
    const double span = E - S;
    // For example, with a piece over [0.25, 0.5] and the old pipe over [0.3, 0.9], begin is
    // 0.05/0.25 = 0.2 and end is 1, because the pipe runs past the piece's finish. Without
    // overlap, the piece's Present is left untouched.
    const bool laid = Old.Present() && E > Old.Begin() && S < Old.End();
    if (laid) {
        Piece.SetPresent(true);
        const double begin = Old.Begin() > S ? (Old.Begin() - S) / span : 0;
        const double end = E <= Old.End() ? 1 : (Old.End() - S) / span;
        Piece.SetExtent(1, begin);
        Piece.SetExtent(2, end);
    }
    // A device at the split point stays on this piece only where its pipe
    // reaches it; otherwise it would sit on a piece without that pipe.
    const bool laidAtEnd = laid && (Old.End() >= E || SameValue(Old.End(), E));
    TBranch* target = Piece.Branch();
    const TDeviceList& devices = Old.Devices();
    // Walking from the last index keeps the unvisited indices stable if SetBranch takes a device
    // off this list.
    for (int i = devices.Count() - 1; i >= 0; --i) {
        TDevice* d = devices[i];
        const double p = d->Position();
        if (!InRangeF(p, S, E))
            continue;
        if (!Last && SameValue(p, E) && !laidAtEnd)
            continue;
        d->SetBranch(target);
        // The position is remapped to the piece: 0.4 on the old working becomes (0.4 - 0.25) /
        // 0.25 = 0.6.
        d->SetPosition((p - S) / span);
    }
    Piece.Devices().SortBy(0);
}

} // namespace

TVector3 TBreakUzel::Point() const
{
    return Branch ? Branch->PointAt(Position) : TVector3{};
}

TUzel* TBreakUzel::CreateUzel() const
{
    // The constructor adds the node and links dangling ends with its number. The schema point is
    // set last, because SetX and SetY overwrite it with rounded plan values.
    auto* u = new TUzel(Branch->Mine(), Number);
    const TVector3 p = Point();
    u->SetX(p.X);
    u->SetY(p.Y);
    u->SetZ(p.Z);
    const TFloatPoint p2 = Branch->Point2DAt(Position);
    u->SetX2D(float(p2.X));
    u->SetY2D(float(p2.Y));
    return u;
}

TBreakNumberBase BreakNumberBase(const TMine& Mine)
{
    TBreakNumberBase base;
    // For example, a largest node number of 40 gives 41.
    base.NextUzel = AfterBase(MaxNumber(Mine.Uzels()), 2);
    base.NextBranch = AfterBase(MaxNumber(Mine.Branches()), 2);
    return base;
}

TBranchSplitPlan::TBranchSplitPlan(TBranch* Branch, int Count, TBreakNumbering UzelNumbering,
                                   TBreakNumbering BranchNumbering, const TBreakNumberBase& Base)
    : m_branch(Branch)
{
    // Count is held to [0, MaxBreakUzels]; with Count 3 the nodes sit at 0.25, 0.5 and 0.75.
    Count = std::clamp(Count, 0, MaxBreakUzels);
    const TMine& mine = *Branch->Mine();
    m_uzels.resize(size_t(Count));
    if (UzelNumbering == TBreakNumbering::Free) {
        // Free node numbers avoid those of both nodes and water devices. The fallback keeps the
        // numbering going after the base.
        TFreePicker picker(mine, nkUzels | nkWaterDevices);
        for (int a = 1; a <= Count; ++a)
            m_uzels[size_t(a - 1)].Number = picker.Next(AfterBase(Base.NextUzel, a));
    } else {
        for (int a = 1; a <= Count; ++a)
            m_uzels[size_t(a - 1)].Number = AfterBase(Base.NextUzel, a);
    }
    for (int a = 1; a <= Count; ++a) {
        TBreakUzel& u = m_uzels[size_t(a - 1)];
        u.Branch = Branch;
        u.Position = double(a) / (Count + 1);
    }

    m_branches.resize(size_t(Count) + 1);
    // Piece 0 keeps the old working's number.
    m_branches[0].Number = Branch->Number();
    if (BranchNumbering == TBreakNumbering::Free) {
        TFreePicker picker(mine, nkBranches);
        for (int i = 1; i <= Count; ++i)
            m_branches[size_t(i)].Number = picker.Next(AfterBase(Base.NextBranch, i));
    } else {
        for (int i = 1; i <= Count; ++i)
            m_branches[size_t(i)].Number = AfterBase(Base.NextBranch, i);
    }
    for (int i = 0; i <= Count; ++i) {
        TBreakBranch& b = m_branches[size_t(i)];
        b.Branch = Branch;
        // Piece i runs from node i-1 to node i, the first from the old begin and the last to the
        // old end. For Count 2 that is begin→u1, u1→u2, u2→end.
        b.BeginNumber = i == 0 ? Branch->BeginNumber() : m_uzels[size_t(i - 1)].Number;
        b.EndNumber = i == Count ? Branch->EndNumber() : m_uzels[size_t(i)].Number;
    }
}

double TBranchSplitPlan::Start(int I) const
{
    return I <= 0 ? 0 : m_uzels[size_t(I - 1)].Position;
}

double TBranchSplitPlan::Finish(int I) const
{
    return I >= Count() ? 1 : m_uzels[size_t(I)].Position;
}

double TBranchSplitPlan::Length(int I) const
{
    const double length = m_branch ? m_branch->Length() : 0;
    // With no split nodes, the one piece is the whole working.
    return Count() == 0 ? length : length * (Finish(I) - Start(I));
}

double TBranchSplitPlan::LowerBound(int I) const
{
    return I <= 0 ? 0 : m_uzels[size_t(I - 1)].Position;
}

double TBranchSplitPlan::UpperBound(int I) const
{
    // For nodes at 0.25, 0.5 and 0.75, node 1 may move over [0.25, 0.75].
    return I + 1 >= Count() ? 1 : m_uzels[size_t(I + 1)].Position;
}

void TBranchSplitPlan::SetPosition(int I, double Position)
{
    if (I < 0 || I >= Count())
        return;
    // A NaN would pass through std::clamp unchanged, so it is replaced by the lower bound first.
    if (std::isnan(Position))
        Position = LowerBound(I);
    m_uzels[size_t(I)].Position = std::clamp(Position, LowerBound(I), UpperBound(I));
}

void TBranchSplitPlan::SetUzelNumber(int I, int Number)
{
    if (I < 0 || I >= Count())
        return;
    m_uzels[size_t(I)].Number = Number;
    m_branches[size_t(I)].EndNumber = Number;
    m_branches[size_t(I) + 1].BeginNumber = Number;
}

void TBranchSplitPlan::SetBranchNumber(int I, int Number)
{
    // Index 0 is accepted, though CheckNumbers never tests piece 0's number.
    if (I >= 0 && I < int(m_branches.size()))
        m_branches[size_t(I)].Number = Number;
}

TBreakCheck TBranchSplitPlan::Check() const
{
    for (const TBreakUzel& u : m_uzels)
        if (AtEnd(u.Position))
            return TBreakCheck::AtEnd;
    // A later node at or before its predecessor also counts as coinciding.
    for (size_t i = 1; i < m_uzels.size(); ++i)
        if (!(m_uzels[i].Position > m_uzels[i - 1].Position) ||
            SameValue(m_uzels[i].Position, m_uzels[i - 1].Position))
            return TBreakCheck::Coinciding;
    return TBreakCheck::Ok;
}

TBreakNumberRefusal TBranchSplitPlan::CheckNumbers() const
{
    const TMine* mine = m_branch ? m_branch->Mine() : nullptr;
    // Without a working or mine, no number is refused.
    if (!mine)
        return {};
    // A device's number stays open to a new node: planned after the largest
    // node number it may be one, and the numbering check names it.
    for (size_t i = 0; i < m_uzels.size(); ++i) {
        const int n = m_uzels[i].Number;
        QString message;
        // A number is refused if it is below 1, already a node's, or given to an earlier planned
        // node. The first refusal is returned.
        if (n < 1)
            message = QStringLiteral("Номер узла не может быть равен %1").arg(n);
        else if (mine->FindUzel(n) ||
                 std::any_of(m_uzels.begin(), m_uzels.begin() + i, [n](const TBreakUzel& u) { return u.Number == n; }))
            message = QStringLiteral("Узел №%1 уже существует").arg(n);
        if (!message.isEmpty())
            return {true, int(i), message};
    }
    // Pieces are checked from 1, because piece 0's number belongs to the old working, which still
    // exists.
    for (size_t i = 1; i < m_branches.size(); ++i) {
        const int n = m_branches[i].Number;
        QString message;
        if (n < 1)
            message = QStringLiteral("Номер ветви не может быть равен %1").arg(n);
        else if (mine->FindBranch(n) || std::any_of(m_branches.begin() + 1, m_branches.begin() + i,
                                                    [n](const TBreakBranch& b) { return b.Number == n; }))
            message = QStringLiteral("Ветвь №%1 уже существует").arg(n);
        if (!message.isEmpty())
            return {false, int(i), message};
    }
    return {};
}

QString BreakPositionsMessage()
{
    return QStringLiteral(
        "Совпадают положения двух или более узлов разрыва.\r\nНеобходимо разнести эти узлы");
}

bool PieceInherits(TBranchField Field)
{
    switch (Field) {
    case TBranchField::Remark:
    case TBranchField::Layer:
    case TBranchField::PlanPosition: return true;
    // Its own: its numbers and ends, its label placed anew, the rest new.
    case TBranchField::Number:
    case TBranchField::BeginNumber:
    case TBranchField::EndNumber:
    case TBranchField::AirFlow:
    case TBranchField::ResultShown:
    case TBranchField::LabelHidden:
    case TBranchField::LabelOffset:
    case TBranchField::LabelAuto: return false;
    }
    return false;
}

std::vector<TBranch*> ApplyBranchSplit(const TBranchSplitPlan& Plan, const TBranchSplitHooks& Hooks)
{
    TBranch* old = Plan.Branch();
    // Nothing is built unless the plan passes both checks and the old working still has both end
    // nodes.
    if (!old || Plan.Count() == 0 || Plan.Check() != TBreakCheck::Ok || Plan.CheckNumbers() || !old->BeginNode() ||
        !old->EndNode())
        return {};
    TMine* mine = old->Mine();
    // The returned node is not kept here: its constructor has already put it in Mine->Uzels().
    for (const TBreakUzel& u : Plan.Uzels())
        u.CreateUzel();

    TBranchList& list = mine->Branches();
    const int oldIndex = list.IndexOf(old);
    std::vector<TBranch*> pieces;
    pieces.reserve(Plan.Branches().size());
    for (int i = 0; i < int(Plan.Branches().size()); ++i) {
        const TBreakBranch& b = Plan.Branches()[size_t(i)];
        auto* piece = new TBranch(mine, b.Number, b.BeginNumber, b.EndNumber);
        pieces.push_back(piece);
        piece->PlaceNumberLabel();
        for (int f = 0; f < BranchFieldCount; ++f)
            if (PieceInherits(TBranchField(f)))
                CopyBranchField(*old, *piece, TBranchField(f));
        if (Hooks.SchemaList)
            Hooks.SchemaList(true, piece, false);
        // Each piece is moved from the list's end to just after the old working, in plan order.
        list.Move(list.Count() - 1, oldIndex + 1 + i);
        const bool last = i == Plan.Count();
        // Only the three water pipes are cut to the pieces; the last piece also keeps devices at
        // its finish.
        for (std::uint8_t kind : {pkFire, pkDrainage, pkAir})
            CutWaterPipe(*old->Pipes().Water(kind), *piece->Pipes().Water(kind), Plan.Start(i),
                         Plan.Finish(i), last);
    }
    if (Hooks.SchemaList)
        Hooks.SchemaList(false, old, true);
    // Release runs before delete, so the lists that refer to the old working can drop it while it
    // is still valid.
    if (Hooks.Release)
        Hooks.Release(old);
    delete old;
    return pieces;
}
