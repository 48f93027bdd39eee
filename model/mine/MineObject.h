#pragma once
// The base of every numbered or listed thing of a mine: nodes, workings,
// devices, pipe parts, seams and plan positions.
#include "model/mine/MineErrors.h"
#include "model/mine/ObjectLife.h"

#include <QString>

#include <cstdint>

class TMine;
class TByteReader;
class TByteWriter;

// Change kinds handed to TMine::SetModified.
inline constexpr int ckOther = 0;   // labels, names, texts, list membership
inline constexpr int ckNetwork = 1; // numbers, coordinates, links, parameters

class TMineObject {
public:
    // Throws EOwnerError when Mine is null.
    TMineObject(TMine* Mine, int Number);
    virtual ~TMineObject();
    TMineObject(const TMineObject&) = delete;
    TMineObject& operator=(const TMineObject&) = delete;

    TMine* Mine() const { return m_mine; }

    // A reference that turns null when this object is freed.
    TMineObjectRef WeakRef() const;

    bool Selected() const { return m_selected; }
    // Joins or leaves Mine()->Selection(); no change notification.
    void SetSelected(bool Value);

    // Workings: position in the document's schema draw list.
    int Order() const { return m_order; }
    void SetOrder(int Value) { m_order = Value; }

    std::uint8_t LabelHidden() const { return m_labelHidden; }
    void SetLabelHidden(std::uint8_t Value);

    int Number() const { return m_number; }
    virtual void SetNumber(int Value);

    // Index in the owner's list. The base class has none of these
    // operations: they raise EAbstractError.
    virtual int GetIndex() const;
    virtual double GetX() const;
    virtual double GetY() const;
    virtual double GetZ() const;
    virtual float GetX2D() const;
    virtual float GetY2D() const;
    virtual void SetX(double Value);
    virtual void SetY(double Value);
    virtual void SetZ(double Value);
    virtual void SetX2D(float Value);
    virtual void SetY2D(float Value);

    // Mine()->SetModified(true, Kind); nothing for an object without a mine.
    virtual void Changed(int Kind);
    virtual QString GetHint(bool WithRemark) const;

    // The record of the class for the version in Mine()->Version().
    virtual void SaveToStream(TByteWriter& Stream) const;
    virtual void LoadFromStream(TByteReader& Stream);

protected:
    // Pipe parts belong to no mine.
    struct TNoMine {};
    explicit TMineObject(TNoMine);

    // Direct stores for the record readers: no notification, no relinking.
    void AssignNumber(int Value) { m_number = Value; }
    void AssignLabelHidden(std::uint8_t Value) { m_labelHidden = Value; }

    [[noreturn]] static void RaiseCoordinateError();
    // Moves the object to another mine (leaving the old selection).
    void MoveToMine(TMine* Mine);

private:
    friend class TMineObjectList;
    friend class TSelectionList;

    // Small fields last: derived classes place their own flags in the
    // padding after them.
    TMine* m_mine = nullptr;
    int m_order = 0;
    int m_number = 0;
    // Position caches kept by the owning list and by the selection.
    mutable int m_ownerSlot = -1;
    mutable int m_selectionSlot = -1;
    std::uint8_t m_labelHidden = 0;
    bool m_selected : 1 = false;
    bool m_selectedAsUzel : 1 = false; // which selection counter holds it
    // A weak reference's cell waits in the process-wide table of cells.
    mutable bool m_hasLifeCell : 1 = false;
};

// Dest takes Src's record: written and read back at the versions their
// mines hold.
void CopyMineObject(TMineObject* Dest, const TMineObject* Src);
