/*
 * Implements the node: its pooled allocation, its place in the mine's node and surface lists, and
 * the linking of workings to it by number. The constructor adds the node to Mine->Uzels() and
 * claims the unlinked workings that name its number. The destructor, outside mine teardown,
 * releases them and leaves the lists, then lets the first remaining node with that number claim
 * them. The coordinate setters keep the bounds tracker, the mine's extents and the schema point
 * current. The record is saved and read as a byte block whose length depends on the format
 * version.
 */
#include "model/mine/Uzel.h"

#include "model/base/ByteStream.h"
#include "model/base/ModelText.h"
#include "model/base/Numbers.h"
#include "model/base/Utils.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/MineIndex.h"
#include "model/mine/ObjectPool.h"
#include "model/mine/RecordBytes.h"
#include "model/mine/WalkPrefetch.h"


using namespace RecordBytes;

namespace {
constexpr int kNodeRecordMax = 88;
// constinit gives the pool static initialization, so it is ready before any dynamic initializer
// can create a node; its blocks are sized and aligned for TUzel exactly.
constinit TObjectPool g_uzelPool(sizeof(TUzel), alignof(TUzel));
}

void* TUzel::operator new(std::size_t Size) { return g_uzelPool.New(Size); }

void TUzel::operator delete(void* Block, std::size_t Size) noexcept { g_uzelPool.Delete(Block, Size); }

TUzel::TUzel(TMine* Mine, int Number) : TMineObject(Mine, Number)
{
    // A node's place lies where the walks ask for it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(TUzel, m_x) + sizeof(m_x) <= TWalkRanges::kUzelPlaceBytes);
    // Each coordinate must end within kUzelPlaceBytes of the object's start, so AskForPlace covers
    // it.
    static_assert(offsetof(TUzel, m_y) + sizeof(m_y) <= TWalkRanges::kUzelPlaceBytes);
    static_assert(offsetof(TUzel, m_z) + sizeof(m_z) <= TWalkRanges::kUzelPlaceBytes);
#pragma GCC diagnostic pop
    // The node joins the list before claiming workings. Only unlinked ends are claimed, so a
    // second node with a number already held gets only workings that are still dangling.
    Mine->Uzels().Add(this);
    LinkBranches();
}

TUzel::~TUzel()
{
    // While the mine itself is torn down, all unlinking and list upkeep is skipped.
    if (Mine()->Destroying())
        return;
    UnlinkBranches();
    SetSurface(false);
    // The node must be extracted before RelinkNumber, or FindUzel could return this dying node and
    // the released workings would stay unlinked.
    Mine()->Uzels().Extract(this);
    RelinkNumber(Number());
}

int TUzel::GetIndex() const
{
    return Mine()->Uzels().IndexOf(this);
}

void TUzel::GetBranches(TMineObjectList& List, bool Clear) const
{
    if (Clear)
        List.Clear();
    // A working from this node to itself is listed twice, so it is added to List twice.
    for (TMineObject* b : m_branches)
        List.Add(b);
}

void TUzel::SetSurface(bool Value)
{
    // The early return keeps the surface list free of a second copy of the node.
    if (Value == m_surface)
        return;
    m_surface = Value;
    if (Value)
        Mine()->SurfaceUzels().Add(this);
    else
        Mine()->SurfaceUzels().Remove(this);
    Changed(ckNetwork);
}

void TUzel::SetResultShown(bool Value)
{
    if (Value == m_resultShown)
        return;
    m_resultShown = Value;
    Changed(ckOther);
}

void TUzel::LinkBranches()
{
    // Only a working with an unlinked end can be claimed: the index files
    // them by that end's number, in the order of the working list.
    const int n = Number();
    TMine::TIndex& index = *Mine()->m_index;
    std::vector<TBranch*> candidates;
    // The candidates are copied into a vector before the loop calls UpdateDangling on each of
    // them.
    index.dangling.Members(n, candidates);
    for (TBranch* b : candidates) {
        // Both ends are tested separately, so a working from n to n is claimed at both ends and
        // added twice. UpdateDangling runs for every candidate, even one that nothing claimed.
        if (b->m_beginNumber == n && !b->m_beginNode) {
            b->m_beginNode = this;
            m_branches.Add(b);
        }
        if (b->m_endNumber == n && !b->m_endNode) {
            b->m_endNode = this;
            m_branches.Add(b);
        }
        index.UpdateDangling(b);
    }
}

void TUzel::UnlinkBranches()
{
    if (m_branches.IsEmpty())
        return;
    // The incident workings are copied so they can still be refiled after m_branches is cleared.
    // Only workings in the index are refiled.
    std::vector<TMineObject*> incident(m_branches.begin(), m_branches.end());
    for (TMineObject* o : incident) {
        auto* b = static_cast<TBranch*>(o);
        if (b->m_beginNode == this)
            b->m_beginNode = nullptr;
        if (b->m_endNode == this)
            b->m_endNode = nullptr;
    }
    m_branches.Clear();
    TMine::TIndex& index = *Mine()->m_index;
    for (TMineObject* o : incident)
        if (static_cast<TBranch*>(o)->m_indexed)
            index.UpdateDangling(static_cast<TBranch*>(o));
}

void TUzel::RelinkNumber(int OldNumber)
{
    // With no node left under OldNumber, the released workings stay dangling.
    if (TUzel* first = Mine()->FindUzel(OldNumber))
        first->LinkBranches();
}

void TUzel::SetNumber(int Value)
{
    const int old = Number();
    if (Value == old)
        return;
    // For example, nodes A and B are both numbered 5, and A, first in the list, holds the
    // workings. Renumbering A to 7 releases them, moves A's index entry and claims the dangling 7
    // ends, and then B claims the 5 ends.
    UnlinkBranches();
    const bool indexed = m_boundsSlot >= 0;
    if (indexed)
        Mine()->m_index->uzels.Remove(old, this);
    AssignNumber(Value);
    if (indexed)
        Mine()->m_index->uzels.Add(Value, this);
    LinkBranches();
    RelinkNumber(old);
    Changed(ckNetwork);
}

void TUzel::SetCoord(int Axis, double Value)
{
    // Axis 0 is x, 1 is y, and any other value is z.
    double& field = Axis == 0 ? m_x : (Axis == 1 ? m_y : m_z);
    if (Value == field)
        return;
    const double old = field;
    field = Value;
    TMine* mine = Mine();
    if (m_boundsSlot >= 0)
        mine->m_index->bounds.Update(m_boundsSlot, m_x, m_y, m_z);
    // Unless the node was moved on the schema, its schema point follows plan x and y rounded. z
    // has no schema counterpart.
    if (!m_movedOnSchema) {
        if (Axis == 0)
            m_x2d = float(Round64(Value));
        else if (Axis == 1)
            m_y2d = float(Round64(Value));
    }
    // While loading, the bounds are computed once at the end.
    if (!mine->Loading()) {
        const double mn = mine->CoordMin(Axis);
        const double mx = mine->CoordMax(Axis);
        // The bounds are recomputed when the value leaves the range, or when the node held an
        // extreme and moves inward. For example, if the minimum x is 0, held by this node, and x
        // becomes 5, the minimum may now be larger.
        if (Value < mn || Value > mx || (SameValue(old, mn) && Value > mn)
            || (SameValue(old, mx) && Value < mx))
            mine->RecalcBounds();
    }
    Changed(ckNetwork);
}

void TUzel::SetX(double Value) { SetCoord(0, Value); }
void TUzel::SetY(double Value) { SetCoord(1, Value); }
void TUzel::SetZ(double Value) { SetCoord(2, Value); }

void TUzel::SetX2D(float Value)
{
    if (Value == m_x2d)
        return;
    m_x2d = Value;
    Changed(ckOther);
}

void TUzel::SetY2D(float Value)
{
    if (Value == m_y2d)
        return;
    m_y2d = Value;
    Changed(ckOther);
}

QString TUzel::GetHint(bool) const
{
    return FormatModelText(
        QStringLiteral("Узел № %d\n\rX: %.1f\n\rY: %.1f\n\rZ: %.1f\n\rПоверхностный: %s\n\r"
                       "Инцидентные ветви: %d"),
        {TTextArg(Number()), TTextArg(m_x), TTextArg(m_y), TTextArg(m_z),
         TTextArg(m_surface ? QStringLiteral("Да") : QStringLiteral("Нет")),
         TTextArg(BranchCount())});
}

int TUzel::RecordSize(int Version)
{
    // The lengths grow with the layout: 37 bytes up to the surface flag, 38 with the moved flag,
    // 39 with the hidden label, 87 with two 24-byte label offsets, 88 with the result flag.
    if (Version >= 11)
        return 88;
    if (Version >= 10)
        return 87;
    if (Version >= 7)
        return 39;
    if (Version >= 3)
        return 38;
    return 37;
}

void TUzel::SaveToStream(TByteWriter& Stream) const
{
    // The whole buffer is filled, but only the prefix for the mine's version is written, so older
    // formats drop the later fields.
    unsigned char buf[kNodeRecordMax] = {};
    PutI32(buf + 0, Number());
    PutDouble(buf + 4, m_x);
    PutDouble(buf + 12, m_y);
    PutDouble(buf + 20, m_z);
    PutSingle(buf + 28, m_x2d);
    PutSingle(buf + 32, m_y2d);
    buf[36] = m_surface ? 1 : 0;
    buf[37] = m_movedOnSchema ? 1 : 0;
    buf[38] = LabelHidden();
    PutFloatPoint24(buf + 39, m_numberLabelOffset);
    PutFloatPoint24(buf + 63, m_resultLabelOffset);
    buf[87] = m_resultShown ? 1 : 0;
    Stream.WriteRaw(buf, RecordSize(Mine()->Version()));
}

void TUzel::LoadFromStream(TByteReader& Stream)
{
    const int version = Mine()->Version();
    unsigned char buf[kNodeRecordMax] = {};
    Stream.ReadRaw(buf, RecordSize(version));
    // The setters are used so that the number relinks workings, the bounds update and change
    // notifications fire.
    SetNumber(GetI32(buf + 0));
    SetX(GetDouble(buf + 4));
    SetY(GetDouble(buf + 12));
    SetZ(GetDouble(buf + 20));
    // The schema point is read after X and Y, so the stored values replace the rounded copies
    // SetCoord made.
    SetX2D(GetSingle(buf + 28));
    SetY2D(GetSingle(buf + 32));
    // If the flag is already set, the false-then-true pair removes the node from the surface list
    // and adds it again.
    SetSurface(false);
    SetSurface(buf[36] != 0);
    SetMovedOnSchema(buf[37] != 0);
    AssignLabelHidden(buf[38]);
    // Before version 10 the label offsets keep their current values, and before 11 the result flag
    // keeps its current value.
    if (version >= 10) {
        m_numberLabelOffset = GetFloatPoint24(buf + 39);
        m_resultLabelOffset = GetFloatPoint24(buf + 63);
    }
    if (version >= 11)
        m_resultShown = buf[87] != 0;
}
