/*
 * Keeps ordered lists of mine-object pointers, and for lists that use slots it writes each item's
 * own position into a field of the object, so that IndexOf mostly avoids a linear scan. Every
 * insertion, removal and reorder goes through Notify or OrderChanged. The mine's own node and
 * working lists use these to keep the mine's number, bounds and dangling indexes in step and to
 * mark the mine modified. Sorting builds key/object pairs, sorts them stably and puts the order
 * back with ReplaceOrder. Node lists share one direction flag and working lists share another. The
 * selection list keeps per-class counts and a change counter.
 */
#include "model/mine/MineLists.h"

#include "model/base/Cp1251.h"
#include "model/base/Numbers.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/MineIndex.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

// ---- TMineObjectList ---------------------------------------------------------

TMineObjectList::TMineObjectList(TMine* Mine, bool OwnsObjects)
    : m_mine(Mine), m_ownsObjects(OwnsObjects)
{
    // Lists built this way are meant to have a mine: the owning lists' Notify, OrderChanged and
    // IndexOfNumber call Mine() without a null check.
    if (!Mine)
        throw EOwnerError();
}

TMineObjectList::~TMineObjectList()
{
    // Derived lists clear themselves first, so that their notification runs.
    Clear();
}

int& TMineObjectList::SlotOf(const TMineObject* Item) const
{
    // Callers check m_slots first; with TSlotKind::None this would still return the selection
    // slot.
    return m_slots == TSlotKind::Owner ? Item->m_ownerSlot : Item->m_selectionSlot;
}

void TMineObjectList::StampFrom(int Index) const
{
    // Marks every slot as right, so the slots below Index must already be right when this is
    // called.
    const int n = Count();
    for (int i = Index; i < n; ++i)
        SlotOf(m_items[i]) = i;
    m_validSlots = n;
}

void TMineObjectList::InvalidateSlotsFrom(int Index) const
{
    // Only ever lowers the mark, clamped at 0: with 10 valid slots, invalidating from 4 leaves 4,
    // and invalidating from 12 leaves 10.
    if (Index < m_validSlots)
        m_validSlots = std::max(Index, 0);
}

TMineObject* TMineObjectList::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(Index);
    return m_items[Index];
}

int TMineObjectList::Add(TMineObject* Item)
{
    if (m_items.capacity() == 0)
        m_items.reserve(4); // most lists are a node's few workings
    m_items.push_back(Item);
    const int index = Count() - 1;
    // Appending keeps the valid prefix only if it already reaches the end. With m_validSlots 3 and
    // the new index 3, the slot is written and the mark becomes 4. Otherwise IndexOf restamps
    // lazily.
    if (m_slots != TSlotKind::None && Item && m_validSlots == index) {
        SlotOf(Item) = index;
        m_validSlots = index + 1;
    }
    // Null entries are stored and counted but never notified.
    if (Item)
        Notify(Item, lnAdded);
    return index;
}

void TMineObjectList::Insert(int Index, TMineObject* Item)
{
    if (Index < 0 || Index > Count())
        throw EListError(Index);
    m_items.insert(m_items.begin() + Index, Item);
    // The insert shifts every later item by one, so their slots are stale from Index on.
    InvalidateSlotsFrom(Index);
    if (Item)
        Notify(Item, lnAdded);
}

void TMineObjectList::Delete(int Index)
{
    // Items throws EListError on a bad index before anything is erased.
    TMineObject* item = Items(Index);
    m_items.erase(m_items.begin() + Index);
    InvalidateSlotsFrom(Index);
    if (item) {
        // Resetting the slot to -1 stops a stale slot from matching if the object's slot is
        // checked against another list later.
        if (m_slots != TSlotKind::None)
            SlotOf(item) = -1;
        m_removedIndex = Index;
        Notify(item, lnDeleted);
        m_removedIndex = -1;
        // Freeing happens after Notify, so the handler still sees a live object.
        if (m_ownsObjects)
            delete item;
    }
}

int TMineObjectList::Remove(TMineObject* Item)
{
    const int index = IndexOf(Item);
    if (index >= 0)
        Delete(index);
    return index;
}

TMineObject* TMineObjectList::Extract(TMineObject* Item)
{
    const int index = IndexOf(Item);
    if (index < 0)
        return nullptr;
    // Same as Delete, but never frees, even in an owning list.
    m_items.erase(m_items.begin() + index);
    InvalidateSlotsFrom(index);
    if (Item) {
        if (m_slots != TSlotKind::None)
            SlotOf(Item) = -1;
        m_removedIndex = index;
        Notify(Item, lnExtracted);
        m_removedIndex = -1;
    }
    return Item;
}

void TMineObjectList::Clear()
{
    while (!m_items.empty()) {
        // Popping from the back shifts nothing. After the pop, Count() is the popped item's old
        // index: with 3 items, the first pop reports index 2.
        TMineObject* item = m_items.back();
        m_items.pop_back();
        const int index = Count();
        InvalidateSlotsFrom(index);
        if (!item)
            continue;
        if (m_slots != TSlotKind::None)
            SlotOf(item) = -1;
        m_removedIndex = index;
        Notify(item, lnDeleted);
        m_removedIndex = -1;
        if (m_ownsObjects)
            delete item;
    }
    // Swapping with an empty vector also releases the capacity, which clear() would keep.
    std::vector<TMineObject*>().swap(m_items);
    m_validSlots = 0;
}

void TMineObjectList::ForgetAll()
{
    // No Notify and no delete, so the mine's indexes and the objects themselves are left
    // untouched.
    if (m_slots != TSlotKind::None)
        for (TMineObject* item : m_items)
            if (item)
                SlotOf(item) = -1;
    std::vector<TMineObject*>().swap(m_items);
    m_validSlots = 0;
}

int TMineObjectList::IndexOf(const TMineObject* Item) const
{
    if (m_slots != TSlotKind::None && Item) {
        int s = SlotOf(Item);
        // The equality check guards against a slot that is out of date or was written by another
        // list using the same slot kind. Each item has one slot, so for an item listed twice the
        // answer is whichever index its slot last received.
        if (s >= 0 && s < m_validSlots && m_items[s] == Item)
            return s;
        // Restamping happens only when part of the list is stale, and it restamps just the tail
        // past the valid mark.
        if (m_validSlots < Count()) {
            StampFrom(m_validSlots);
            s = SlotOf(Item);
            if (s >= 0 && s < Count() && m_items[s] == Item)
                return s;
        }
        return -1;
    }
    // Used when the list has no slots or when looking up a null entry; returns the first
    // occurrence.
    auto it = std::find(m_items.begin(), m_items.end(), Item);
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

void TMineObjectList::Exchange(int Index1, int Index2)
{
    // Both calls only validate the indexes, so a bad one throws before the swap.
    Items(Index1);
    Items(Index2);
    std::swap(m_items[Index1], m_items[Index2]);
    InvalidateSlotsFrom(std::min(Index1, Index2));
    OrderChanged();
}

void TMineObjectList::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    TMineObject* item = Items(CurIndex);
    // NewIndex is checked against the count before the erase, so it can be at most Count()-1.
    // Move(0,2) on [a,b,c] erases a to get [b,c], then inserts it at 2 to give [b,c,a].
    Items(NewIndex);
    m_items.erase(m_items.begin() + CurIndex);
    m_items.insert(m_items.begin() + NewIndex, item);
    InvalidateSlotsFrom(std::min(CurIndex, NewIndex));
    OrderChanged();
}

void TMineObjectList::Assign(const TMineObjectList& Other)
{
    // Without this, Clear would empty the source before anything was copied.
    if (&Other == this)
        return;
    Clear();
    m_items.reserve(Other.m_items.size());
    for (TMineObject* item : Other.m_items)
        Add(item);
}

int TMineObjectList::IndexOfNumber(int Number, int Start) const
{
    // A negative Start counts from 0, and null entries are skipped.
    for (int i = std::max(Start, 0); i < Count(); ++i)
        if (m_items[i] && m_items[i]->Number() == Number)
            return i;
    return -1;
}

void TMineObjectList::Sort(const std::function<int(const TMineObject*, const TMineObject*)>& Compare)
{
    // Sorts a copy: a negative Compare puts A first, and ties keep their current order.
    std::vector<TMineObject*> items = m_items;
    std::stable_sort(items.begin(), items.end(),
                     [&](const TMineObject* a, const TMineObject* b) { return Compare(a, b) < 0; });
    ReplaceOrder(std::move(items));
}

void TMineObjectList::ReplaceOrder(std::vector<TMineObject*>&& Items)
{
    m_items = std::move(Items);
    // The same set in a new order fires no Notify, only OrderChanged, and every slot becomes
    // stale.
    m_validSlots = 0;
    OrderChanged();
}

void TMineObjectList::Notify(TMineObject*, TListNotification) {}

// ---- sorting -------------------------------------------------------------------

namespace {

// One flag for all node lists and one for all working lists, flipped by SortBy with Toggle.
bool g_uzelDesc = false;
bool g_branchDesc = false;

// Sorts decorated items by a three-way comparer, negated when descending.
// Stable, so equal keys keep the order they had.
template <class TKey, class TCmp>
std::vector<TMineObject*> SortDecorated(std::vector<std::pair<TKey, TMineObject*>>& items,
                                        bool desc, TCmp cmp)
{
    std::stable_sort(items.begin(), items.end(), [&](const auto& a, const auto& b) {
        const int r = cmp(a.first, b.first);
        // Flipping the comparison, rather than reversing the result, keeps equal keys in their
        // prior order in both directions.
        return desc ? r > 0 : r < 0;
    });
    std::vector<TMineObject*> out;
    out.reserve(items.size());
    for (auto& it : items)
        out.push_back(it.second);
    return out;
}

// Remarks as their Windows-1251 bytes, made once into one buffer: the sort
// then moves small entries and compares bytes in place, with no allocation
// or conversion per comparison.
std::vector<TMineObject*> SortByRemark(const TMineObjectList& list, bool desc)
{
    struct TEntry {
        // Packs up to eight leading bytes so most comparisons are a single integer compare.
        quint64 head; // the first eight bytes, big-endian, zero-padded
        qsizetype from;
        qsizetype size;
        TMineObject* item;
    };
    QByteArray bytes;
    std::vector<TEntry> entries;
    entries.reserve(list.Count());
    for (TMineObject* o : list) {
        const qsizetype from = bytes.size();
        // Only working lists call this; each item is taken as a TBranch without a check.
        AppendCp1251(bytes, static_cast<const TBranch*>(o)->Remark());
        entries.push_back({0, from, bytes.size() - from, o});
    }
    const auto* base = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (TEntry& e : entries)
        for (qsizetype i = 0; i < 8; ++i)
            e.head = e.head << 8 | (i < e.size ? base[e.from + i] : 0);
    auto cmp = [base](const TEntry& a, const TEntry& b) {
        if (a.head != b.head)
            return a.head < b.head ? -1 : 1;
        // Equal heads may still differ by a zero byte against the padding.
        const int r = std::memcmp(base + a.from, base + b.from, size_t(std::min(a.size, b.size)));
        // Within the shared length memcmp orders unsigned bytes, and then the shorter remark comes
        // first. Sizes 2 and 3, where the third byte is zero, give equal heads and an equal memcmp
        // over 2 bytes, so the 2-byte remark sorts first.
        return r != 0 ? r : Compare3(a.size, b.size);
    };
    std::stable_sort(entries.begin(), entries.end(), [&](const TEntry& a, const TEntry& b) {
        const int r = cmp(a, b);
        return desc ? r > 0 : r < 0;
    });
    std::vector<TMineObject*> out;
    out.reserve(entries.size());
    for (const TEntry& e : entries)
        out.push_back(e.item);
    return out;
}

// number is the last tie-break for keys 6..8, and laid comes before value or ivalue.
struct TBranchKey {
    int number = 0;
    int laid = 0;
    double value = 0;
    int ivalue = 0;
};

} // namespace

bool UzelSortDesc() { return g_uzelDesc; }
bool BranchSortDesc() { return g_branchDesc; }

void ResetSortDirections()
{
    g_uzelDesc = false;
    g_branchDesc = false;
}

TUzel* TCustomUzelList::GetItem(int Index) const
{
    // A null entry also fails the cast and throws.
    auto* u = dynamic_cast<TUzel*>(Items(Index));
    if (!u)
        throw EListError(QStringLiteral("Invalid class typecast"));
    return u;
}

void TCustomUzelList::SortBy(int Key, bool Toggle)
{
    // Toggle flips the shared flag, so two toggled sorts give descending, then ascending. Without
    // Toggle the sort is always ascending. The chosen direction is stored on this list as well.
    const bool desc = Toggle ? !g_uzelDesc : false;
    SetDesc(desc);
    g_uzelDesc = desc;
    // Key 0x81 masks to 1 and sorts by X.
    const int key = Key & 0x7F;
    std::vector<std::pair<double, TMineObject*>> items;
    items.reserve(Count());
    for (TMineObject* o : *this) {
        // Entries are taken as nodes without a check.
        const auto* u = static_cast<const TUzel*>(o);
        double k = 0;
        switch (key) {
        case 0: k = u->Number(); break;
        case 1: k = u->GetX(); break;
        case 2: k = u->GetY(); break;
        case 3: k = u->GetZ(); break;
        // Every key becomes 0, so the stable sort leaves the order unchanged.
        default: break; // no comparer: all equal
        }
        items.emplace_back(k, o);
    }
    ReplaceOrder(SortDecorated(items, desc, [](double a, double b) { return CompareDouble(a, b); }));
}

TBranch* TCustomBranchList::GetItem(int Index) const
{
    auto* b = dynamic_cast<TBranch*>(Items(Index));
    if (!b)
        throw EListError(QStringLiteral("Invalid class typecast"));
    return b;
}

void TCustomBranchList::SortBy(int Key, bool Toggle)
{
    const bool desc = Toggle ? !g_branchDesc : false;
    SetDesc(desc);
    g_branchDesc = desc;
    const int key = Key & 0x7F;
    // Remarks are strings, so they get their own byte-buffer sort.
    if (key == 5) {
        ReplaceOrder(SortByRemark(*this, desc));
        return;
    }
    std::vector<std::pair<TBranchKey, TMineObject*>> items;
    items.reserve(Count());
    for (TMineObject* o : *this) {
        const auto* b = static_cast<const TBranch*>(o);
        TBranchKey k;
        k.number = b->Number();
        switch (key) {
        case 0: k.ivalue = b->Number(); break;
        case 1: k.ivalue = b->BeginNumber(); break;
        case 2: k.ivalue = b->EndNumber(); break;
        case 3: k.value = b->Length(); break;
        case 4: k.value = b->Angle(); break;
        case 6:
        case 7:
        case 8: {
            // Only a working's first pipe counts. With no pipes, laid and the values stay 0.
            const TPipe* p = b->Pipes().Count() > 0 ? b->Pipes()[0] : nullptr;
            k.laid = PipeExists(p) ? 1 : 0;
            if (p) {
                if (key == 6)
                    k.ivalue = p->Diameter();
                else if (key == 7)
                    k.ivalue = p->Wall();
                else if (const auto* w = dynamic_cast<const TWaterPipe*>(p))
                    k.value = w->KoefR();
            }
            break;
        }
        default: break;
        }
        items.emplace_back(std::move(k), o);
    }
    auto cmp = [key](const TBranchKey& a, const TBranchKey& b) {
        switch (key) {
        case 0:
        case 1:
        case 2: return Compare3(a.ivalue, b.ivalue);
        case 3:
        case 4: return CompareDouble(a.value, b.value);
        case 6:
        case 7:
        case 8: {
            // Ascending order puts workings without a laid pipe before those with one. Ties fall
            // to the pipe value, then to the working's number.
            int r = Compare3(a.laid, b.laid);
            if (r == 0) {
                if (key == 8)
                    r = SameValue(a.value, b.value) ? 0 : CompareDouble(a.value, b.value);
                else
                    r = Compare3(a.ivalue, b.ivalue);
            }
            return r != 0 ? r : Compare3(a.number, b.number);
        }
        // Unknown keys compare equal, so the order stays as it was.
        default: return 0;
        }
    };
    ReplaceOrder(SortDecorated(items, desc, cmp));
}

// ---- owning node and working lists ----------------------------------------------

TUzelList::TUzelList(TMine* Mine) : TCustomUzelList(Mine, true)
{
    // Owner slots are separate from selection slots, so an object can be found quickly both here
    // and in the selection.
    UseSlots(TSlotKind::Owner);
}

TUzelList::~TUzelList()
{
    // Cleared here, while this class's Notify still overrides, so the mine's indexes are updated
    // before the base destructor runs.
    Clear();
}

void TUzelList::Notify(TMineObject* Item, TListNotification Action)
{
    TMine* mine = Mine();
    // During mine teardown, the indexes and the modified flag are left alone.
    if (mine->Destroying())
        return;
    // Only the mine's own list keeps the number and bounds indexes. Any other TUzelList only marks
    // the mine modified.
    if (mine->m_uzels == this) {
        if (auto* u = dynamic_cast<TUzel*>(Item)) {
            if (Action == lnAdded) {
                mine->m_index->uzels.Add(u->Number(), u);
                // The bounds slot is kept on the node so that its removal can find the entry.
                u->m_boundsSlot = mine->m_index->bounds.Add(u->m_x, u->m_y, u->m_z);
            } else {
                mine->m_index->uzels.Remove(u->Number(), u);
                if (u->m_boundsSlot >= 0)
                    mine->m_index->bounds.Remove(u->m_boundsSlot);
                u->m_boundsSlot = -1;
            }
        }
    }
    MarkModified();
}

void TUzelList::OrderChanged()
{
    if (Mine()->m_uzels == this)
        Mine()->m_index->uzels.MarkUnordered();
}

void TUzelList::MarkModified()
{
    Mine()->SetModified(true, ckOther);
}

int TUzelList::IndexOfNumber(int Number, int Start) const
{
    if (Mine()->m_uzels != this)
        return TCustomUzelList::IndexOfNumber(Number, Start);
    // For the mine's own list, the number index finds the node, using Start clamped to 0, and
    // IndexOf then turns it into a position.
    const TUzel* u = Mine()->m_index->uzels.FirstAtOrAfter(Number, std::max(Start, 0));
    return u ? IndexOf(u) : -1;
}

TBranchList::TBranchList(TMine* Mine) : TCustomBranchList(Mine, true)
{
    UseSlots(TSlotKind::Owner);
}

TBranchList::~TBranchList()
{
    Clear();
}

void TBranchList::Notify(TMineObject* Item, TListNotification Action)
{
    TMine* mine = Mine();
    if (mine->Destroying())
        return;
    if (mine->m_branches == this) {
        if (auto* b = dynamic_cast<TBranch*>(Item)) {
            if (Action == lnAdded) {
                b->m_indexed = true;
                // While branch numbers are deferred, the working is flagged as indexed and its
                // dangling state is updated, but it is not added to the number index.
                if (!mine->m_deferBranchNumbers)
                    mine->m_index->branches.Add(b->Number(), b);
                mine->m_index->UpdateDangling(b);
            } else {
                b->m_indexed = false;
                mine->m_index->branches.Remove(b->Number(), b);
                mine->m_index->DropDangling(b);
            }
        }
    }
    MarkModified();
}

void TBranchList::OrderChanged()
{
    if (Mine()->m_branches == this) {
        Mine()->m_index->branches.MarkUnordered();
        // A reorder can change the order both indexes report, so both are marked unordered.
        Mine()->m_index->dangling.MarkUnordered();
    }
}

void TBranchList::MarkModified()
{
    Mine()->SetModified(true, ckOther);
}

int TBranchList::IndexOfNumber(int Number, int Start) const
{
    if (Mine()->m_branches != this)
        return TCustomBranchList::IndexOfNumber(Number, Start);
    const TBranch* b = Mine()->m_index->branches.FirstAtOrAfter(Number, std::max(Start, 0));
    return b ? IndexOf(b) : -1;
}

void TInfoBranchList::ExtractLast(TBranch* Item)
{
    const auto& items = Raw();
    // Scanning from the end removes the second copy of a working that runs from a node to itself.
    // This list does not own its items, so Delete frees nothing.
    for (int i = Count() - 1; i >= 0; --i) {
        if (items[i] == Item) {
            Delete(i);
            return;
        }
    }
}

// ---- selection --------------------------------------------------------------------

TSelectionList::TSelectionList(TMine* Mine) : TMineObjectList(Mine, false)
{
    UseSlots(TSlotKind::Selection);
}

void TSelectionList::Notify(TMineObject* Item, TListNotification Action)
{
    if (Mine()->Destroying())
        return;
    // Counts every notification, whether an addition, extraction or deletion.
    ++m_changes;
    // The class is taken on addition: an object leaving from its base
    // destructor is no longer a node to dynamic_cast.
    if (Action == lnAdded) {
        Item->m_selected = true;
        Item->m_selectedAsUzel = dynamic_cast<TUzel*>(Item) != nullptr;
        // Adds to the node count or the other count, according to the class recorded at addition;
        // the removal branch below undoes the same counter.
        ++(Item->m_selectedAsUzel ? m_uzelCount : m_otherCount);
    } else {
        Item->m_selected = false;
        --(Item->m_selectedAsUzel ? m_uzelCount : m_otherCount);
    }
}

int TSelectionList::RemoveIf(const std::function<bool(const TMineObject*)>& Pred)
{
    // One pass instead of a deletion per entry; the removed entries are
    // notified from the last to the first, as deleting them one by one would.
    std::vector<TMineObject*> kept;
    std::vector<TMineObject*> removed;
    // Null entries are always kept.
    kept.reserve(Raw().size());
    for (TMineObject* o : Raw())
        (o && Pred(o) ? removed : kept).push_back(o);
    if (removed.empty())
        return 0;
    // Slots are cleared before the reorder so no removed object keeps a stale selection slot.
    // RemovedIndex stays -1 during these notifications.
    for (TMineObject* o : removed)
        o->m_selectionSlot = -1;
    ReplaceOrder(std::move(kept));
    for (auto it = removed.rbegin(); it != removed.rend(); ++it)
        Notify(*it, lnDeleted);
    return int(removed.size());
}

int TSelectionList::CountIf(const std::function<bool(const TMineObject*)>& Pred) const
{
    int n = 0;
    for (const TMineObject* o : Raw())
        if (o && Pred(o))
            ++n;
    return n;
}

void TSelectionList::CollectIf(const std::function<bool(const TMineObject*)>& Pred,
                               TMineObjectList& List) const
{
    const auto& items = Raw();
    // Walks backwards, so List receives the last match first, and List's own Add notifications
    // fire.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (*it && Pred(*it))
            List.Add(*it);
}

void CollectObjectNodes(const TMineObjectList& Objects, TMineObjectList& Nodes)
{
    // If Nodes owns its objects, this Clear frees them.
    Nodes.Clear();
    // The set stops a node being added twice when it is both selected directly and the end of a
    // selected working. Null ends and objects that are neither nodes nor workings are skipped.
    std::unordered_set<const TMineObject*> seen;
    auto add = [&](TMineObject* u) {
        if (u && seen.insert(u).second)
            Nodes.Add(u);
    };
    for (TMineObject* o : Objects) {
        if (auto* u = dynamic_cast<TUzel*>(o))
            add(u);
        else if (auto* b = dynamic_cast<TBranch*>(o)) {
            add(b->BeginNode());
            add(b->EndNode());
        }
    }
}
