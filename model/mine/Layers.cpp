/*
 * Seams and plan positions join their mine's list when built and leave it when freed or moved by
 * SetMine. Workings refer to them by list index, so each removal runs through RenumberReferences.
 * A removal is handled in one of two places. When the object is freed directly, its destructor
 * extracts it and renumbers. When the list frees it, Notify with lnDeleted renumbers at the index
 * from RemovedIndex. Nothing is renumbered while the mine is being destroyed. Changing the
 * visibility, name or colour reports ckOther.
 */
#include "model/mine/Layers.h"

#include "model/base/ByteStream.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"

namespace {

// A group at Index has gone: later references move down, its own become none.
template <class TGet, class TSet>
void RenumberReferences(TMine* mine, int Index, TGet get, TSet set)
{
    // A negative index changes no reference.
    if (Index < 0)
        return;
    for (TMineObject* o : mine->Branches()) {
        auto* b = static_cast<TBranch*>(o);
        const int i = get(b);
        // Removing index 2 turns references 3 and 4 into 2 and 3 and references to 2 into -1;
        // references 0 and 1 stay.
        if (i > Index)
            set(b, i - 1);
        else if (i == Index)
            set(b, -1);
    }
}

void RenumberLayers(TMine* mine, int Index)
{
    RenumberReferences(
        mine, Index, [](const TBranch* b) { return b->LayerIndex(); },
        [](TBranch* b, int v) { b->AssignLayerIndex(v); });
}

void RenumberPLFPositions(TMine* mine, int Index)
{
    RenumberReferences(
        mine, Index, [](const TBranch* b) { return b->PLFIndex(); },
        [](TBranch* b, int v) { b->AssignPLFIndex(v); });
}

} // namespace

// ---- TCustomLayer ------------------------------------------------------------

TCustomLayer::TCustomLayer(TMine* Mine) : TMineObject(Mine, 0) {}

void TCustomLayer::AssignMine(TMine* Mine)
{
    MoveToMine(Mine);
}

void TCustomLayer::SetVisible(bool Value)
{
    // An equal value sends no change.
    if (Value == m_visible)
        return;
    m_visible = Value;
    Changed(ckOther);
}

void TCustomLayer::SetName(const QString& Value)
{
    if (Value == m_name)
        return;
    m_name = Value;
    Changed(ckOther);
}

void TCustomLayer::SetColor(TColor Value)
{
    if (Value == m_color)
        return;
    m_color = Value;
    Changed(ckOther);
}

void TCustomLayer::SaveToStream(TByteWriter& Stream) const
{
    // The fields go in the order visible, name, colour. LoadFromStream reads them in the same
    // order, and TPLFPosition appends its number after them.
    Stream.WriteBool(m_visible);
    WriteStreamString(Stream, m_name);
    Stream.WriteU32(m_color);
}

void TCustomLayer::LoadFromStream(TByteReader& Stream)
{
    m_visible = Stream.ReadBool();
    m_name = Stream.ReadStreamString();
    m_color = Stream.ReadU32();
}

// ---- seams and plan positions ----------------------------------------------------

TLayer::TLayer(TMine* Mine) : TCustomLayer(Mine)
{
    Mine->Layers().Add(this);
    Changed(ckOther);
}

TLayer::~TLayer()
{
    // While the whole mine is freed, nothing is renumbered.
    if (Mine()->Destroying())
        return;
    // Freed by its list, the list has already renumbered.
    const int index = Mine()->Layers().IndexOf(this);
    // The index is below 0 when the list has already taken the seam out.
    if (index >= 0) {
        // Extracted before renumbering, so the references move down just as the list's later items
        // do.
        Mine()->Layers().Extract(this);
        RenumberLayers(Mine(), index);
    }
}

int TLayer::GetIndex() const
{
    return Mine()->Layers().IndexOf(this);
}

void TLayer::SetMine(TMine* Mine)
{
    // Moving to the same mine does nothing, and a null mine throws before anything changes.
    if (Mine == this->Mine())
        return;
    if (!Mine)
        throw EOwnerError();
    // Taken from the old mine's list while this->Mine() still names that mine; the order matters
    // because AssignMine changes it.
    this->Mine()->Layers().Extract(this);
    AssignMine(Mine);
    Mine->Layers().Add(this);
}

TPLFPosition::TPLFPosition(TMine* Mine) : TCustomLayer(Mine)
{
    Mine->PLFPositions().Add(this);
    Changed(ckOther);
}

TPLFPosition::~TPLFPosition()
{
    if (Mine()->Destroying())
        return;
    const int index = Mine()->PLFPositions().IndexOf(this);
    if (index >= 0) {
        Mine()->PLFPositions().Extract(this);
        RenumberPLFPositions(Mine(), index);
    }
}

int TPLFPosition::GetIndex() const
{
    return Mine()->PLFPositions().IndexOf(this);
}

void TPLFPosition::SetMine(TMine* Mine)
{
    if (Mine == this->Mine())
        return;
    if (!Mine)
        throw EOwnerError();
    this->Mine()->PLFPositions().Extract(this);
    AssignMine(Mine);
    Mine->PLFPositions().Add(this);
}

void TPLFPosition::SaveToStream(TByteWriter& Stream) const
{
    // Base fields first, then the extra number; LoadFromStream reads them in the same order.
    TCustomLayer::SaveToStream(Stream);
    Stream.WriteI32(m_extra);
}

void TPLFPosition::LoadFromStream(TByteReader& Stream)
{
    TCustomLayer::LoadFromStream(Stream);
    m_extra = Stream.ReadI32();
}

// ---- lists ------------------------------------------------------------------------

TLayerList::TLayerList(TMine* Mine) : TMineObjectList(Mine, true)
{
    UseSlots(TSlotKind::Owner);
}

TLayerList::~TLayerList()
{
    Clear();
}

TLayer* TLayerList::GetItem(int Index) const
{
    // An item that is not a seam throws EListError instead of giving null.
    auto* l = dynamic_cast<TLayer*>(Items(Index));
    if (!l)
        throw EListError(QStringLiteral("Invalid class typecast"));
    return l;
}

void TLayerList::Notify(TMineObject*, TListNotification Action)
{
    if (Mine()->Destroying())
        return;
    // A seam freed by the list: the references move now, while its index
    // is known.
    if (Action == lnDeleted && Mine()->m_layers == this)
        RenumberLayers(Mine(), RemovedIndex());
    Mine()->SetModified(true, ckOther);
}

TPLFPositionList::TPLFPositionList(TMine* Mine) : TMineObjectList(Mine, true)
{
    UseSlots(TSlotKind::Owner);
}

TPLFPositionList::~TPLFPositionList()
{
    Clear();
}

TPLFPosition* TPLFPositionList::GetItem(int Index) const
{
    auto* p = dynamic_cast<TPLFPosition*>(Items(Index));
    if (!p)
        throw EListError(QStringLiteral("Invalid class typecast"));
    return p;
}

void TPLFPositionList::Notify(TMineObject*, TListNotification Action)
{
    if (Mine()->Destroying())
        return;
    // Same rule as for seams, applied to the plan-position references.
    if (Action == lnDeleted && Mine()->m_plfPositions == this)
        RenumberPLFPositions(Mine(), RemovedIndex());
    Mine()->SetModified(true, ckOther);
}

bool AllLayersAndPositionsShown(const TMine& Mine)
{
    // Returns false at the first hidden group, and true when there are no groups at all.
    for (int i = 0; i < Mine.Layers().Count(); ++i)
        if (!Mine.Layers()[i]->Visible())
            return false;
    for (int i = 0; i < Mine.PLFPositions().Count(); ++i)
        if (!Mine.PLFPositions()[i]->Visible())
            return false;
    return true;
}
