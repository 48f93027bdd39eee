#pragma once
// Lists of model objects bound to a mine. Owning lists (the mine's nodes and
// workings) free their objects and mark the mine modified; the others only
// refer (a node's workings, the surface nodes, filters, the selection).
#include "model/mine/MineErrors.h"
#include "model/mine/MineObject.h"

#include <cstdint>
#include <functional>
#include <vector>

class TMine;
class TUzel;
class TBranch;

enum TListNotification { lnAdded, lnExtracted, lnDeleted };

class TMineObjectList {
public:
    // Throws EOwnerError when Mine is null.
    explicit TMineObjectList(TMine* Mine, bool OwnsObjects = false);
    virtual ~TMineObjectList();
    TMineObjectList(const TMineObjectList&) = delete;
    TMineObjectList& operator=(const TMineObjectList&) = delete;

    TMine* Mine() const { return m_mine; }
    bool OwnsObjects() const { return m_ownsObjects; }
    // Direction of the last sort of this list.
    bool Desc() const { return m_desc; }
    void SetDesc(bool Value) { m_desc = Value; }

    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    // Throws EListError outside 0..Count()-1.
    TMineObject* Items(int Index) const;
    TMineObject* First() const { return Items(0); }
    TMineObject* Last() const { return Items(Count() - 1); }

    int Add(TMineObject* Item);
    void Insert(int Index, TMineObject* Item);
    // Takes the item out; an owning list frees it.
    void Delete(int Index);
    // Delete of the first occurrence; its index, -1 when absent.
    int Remove(TMineObject* Item);
    // Takes the first occurrence out without freeing it; null when absent.
    TMineObject* Extract(TMineObject* Item);
    // An owning list frees every object, last first.
    virtual void Clear();
    int IndexOf(const TMineObject* Item) const;
    bool Contains(const TMineObject* Item) const { return IndexOf(Item) >= 0; }
    void Exchange(int Index1, int Index2);
    void Move(int CurIndex, int NewIndex);
    // Clears, then appends every object of Other in order.
    void Assign(const TMineObjectList& Other);
    // First index at or after Start whose Number equals Number; -1 when none.
    virtual int IndexOfNumber(int Number, int Start = 0) const;

    // Stable sort with a three-way comparer (negative: A before B).
    void Sort(const std::function<int(const TMineObject*, const TMineObject*)>& Compare);

    using const_iterator = std::vector<TMineObject*>::const_iterator;
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    const std::vector<TMineObject*>& Raw() const { return m_items; }

protected:
    // Called after an item went in (lnAdded) or came out (lnExtracted,
    // lnDeleted); an owning list frees a deleted item after this.
    virtual void Notify(TMineObject* Item, TListNotification Action);
    // After Exchange, Move and Sort.
    virtual void OrderChanged() {}
    // During Notify of a removal: the index the item had.
    int RemovedIndex() const { return m_removedIndex; }
    // Keeps each item's index in one of its slot fields so that IndexOf of a
    // list whose items are unique is cheap. Set by the constructors.
    enum class TSlotKind : std::uint8_t { None, Owner, Selection };
    void UseSlots(TSlotKind Kind) { m_slots = Kind; m_validSlots = 0; }
    void InvalidateSlotsFrom(int Index) const;
    // Replaces the items (same set, new order) in one step.
    void ReplaceOrder(std::vector<TMineObject*>&& Items);
    // Every item out without notification (teardown of a mine).
    void ForgetAll();

    // A list of no mine, that stays empty: the one every pipe without
    // devices shows.
    struct TNoMine {};
    explicit TMineObjectList(TNoMine) : m_ownsObjects(true) {}

private:
    friend class TMine;
    int& SlotOf(const TMineObject* Item) const;
    void StampFrom(int Index) const;

    TMine* m_mine = nullptr;
    std::vector<TMineObject*> m_items;
    TSlotKind m_slots = TSlotKind::None;
    bool m_ownsObjects = false;
    bool m_desc = false;
    mutable int m_validSlots = 0; // slots of items [0, m_validSlots) are right
    int m_removedIndex = -1;
    // Derived lists place their small fields in the tail.
};

// ---- nodes -----------------------------------------------------------------

// Node sort keys: 0 number, 1 X, 2 Y, 3 Z.
class TCustomUzelList : public TMineObjectList {
public:
    using TMineObjectList::TMineObjectList;
    TUzel* GetItem(int Index) const; // checked cast, EListError otherwise
    TUzel* operator[](int Index) const { return GetItem(Index); }
    // Toggle: the opposite of the direction last used by any node list;
    // otherwise ascending. Only the low 7 bits of Key count.
    void SortBy(int Key, bool Toggle);
};

class TUzelList : public TCustomUzelList {
public:
    explicit TUzelList(TMine* Mine);
    ~TUzelList() override;
    int IndexOfNumber(int Number, int Start = 0) const override;

protected:
    void Notify(TMineObject* Item, TListNotification Action) override;
    void OrderChanged() override;
    virtual void MarkModified();

private:
    friend class TMine;
};

class TInfoUzelList : public TCustomUzelList {
public:
    explicit TInfoUzelList(TMine* Mine) : TCustomUzelList(Mine, false) {}
};

// ---- workings ----------------------------------------------------------------

// Working sort keys: 0 number, 1 begin number, 2 end number, 3 length,
// 4 slope, 5 remark, 6..8 fire-fighting pipe laid, then diameter, wall or
// local-resistance coefficient (ties by number).
class TCustomBranchList : public TMineObjectList {
public:
    using TMineObjectList::TMineObjectList;
    TBranch* GetItem(int Index) const;
    TBranch* operator[](int Index) const { return GetItem(Index); }
    void SortBy(int Key, bool Toggle);
};

class TBranchList : public TCustomBranchList {
public:
    explicit TBranchList(TMine* Mine);
    ~TBranchList() override;
    int IndexOfNumber(int Number, int Start = 0) const override;

protected:
    void Notify(TMineObject* Item, TListNotification Action) override;
    void OrderChanged() override;
    virtual void MarkModified();

private:
    friend class TMine;
};

class TInfoBranchList : public TCustomBranchList {
public:
    explicit TInfoBranchList(TMine* Mine) : TCustomBranchList(Mine, false) {}

private:
    friend class TUzel;
    friend class TBranch;
    // Takes out the last occurrence (a node's incident list, where a working
    // from a node to itself sits twice in a row).
    void ExtractLast(TBranch* Item);
};

// The shared sort directions of all node lists and of all working lists.
bool UzelSortDesc();
bool BranchSortDesc();
void ResetSortDirections(); // both ascending, as at start

// ---- selection -----------------------------------------------------------------

class TSelectionList : public TMineObjectList {
public:
    explicit TSelectionList(TMine* Mine);

    int UzelCount() const { return m_uzelCount; }   // selected nodes
    int OtherCount() const { return m_otherCount; } // selected objects that are not nodes
    // Moves on every addition and removal: views that redraw the selection
    // keep what they drew while it stands still.
    std::uint64_t Changes() const { return m_changes; }

    // From the last entry to the first: deletes every entry that is a T
    // (clearing its Selected flag); how many.
    template <class T> int RemoveClass()
    {
        return RemoveIf([](const TMineObject* o) { return dynamic_cast<const T*>(o) != nullptr; });
    }
    template <class T> int CountClass() const
    {
        return CountIf([](const TMineObject* o) { return dynamic_cast<const T*>(o) != nullptr; });
    }
    // Appends the entries that are a T to List, last entry first.
    template <class T> void CollectClass(TMineObjectList& List) const
    {
        CollectIf([](const TMineObject* o) { return dynamic_cast<const T*>(o) != nullptr; }, List);
    }

    int RemoveIf(const std::function<bool(const TMineObject*)>& Pred);
    int CountIf(const std::function<bool(const TMineObject*)>& Pred) const;
    void CollectIf(const std::function<bool(const TMineObject*)>& Pred, TMineObjectList& List) const;

protected:
    void Notify(TMineObject* Item, TListNotification Action) override;

private:
    friend class TMine;
    int m_uzelCount = 0;
    int m_otherCount = 0;
    std::uint64_t m_changes = 0;
};

// Clears Nodes, then fills it without duplicates, in the order met, with the
// nodes of Objects and the linked end nodes of its workings.
void CollectObjectNodes(const TMineObjectList& Objects, TMineObjectList& Nodes);
