/*
 * Gives every mine object its owning mine, its number, its selection flag and its label flag, and
 * reports edits to the mine through Changed with a change kind. Joining or leaving the selection
 * goes through the mine's Selection list. Weak references come from a process-wide table that maps
 * an object's address to a shared cell holding its pointer. The destructor clears that cell, so
 * outstanding references read null. The base coordinate and record operations all throw
 * EAbstractError, so CopyMineObject works only between classes that override SaveToStream and
 * LoadFromStream.
 */
#include "model/mine/MineObject.h"

#include "model/base/ByteStream.h"
#include "model/mine/Mine.h"
#include "model/mine/WalkPrefetch.h"

#include <cstddef>
#include <memory>
#include <unordered_map>

TMineObject::TMineObject(TMine* Mine, int Number) : m_mine(Mine), m_number(Number)
{
    // The number is read by every walk over nodes and workings.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(TMineObject, m_number) + sizeof(m_number) <= TWalkRanges::kBranchBytes);
    // Both asserts require m_number to end within the bytes the walk ranges cover for branches and
    // for node places, so a layout change that moves it past them fails to compile.
    static_assert(offsetof(TMineObject, m_number) + sizeof(m_number) <= TWalkRanges::kUzelPlaceBytes);
#pragma GCC diagnostic pop
    if (!Mine)
        throw EOwnerError();
}

// m_mine stays null here, so SetSelected only stores the flag and Changed reports nothing for such
// an object.
TMineObject::TMineObject(TNoMine) {}

namespace {

// The cells of the objects someone holds a weak reference to: few objects
// are ever asked for one, so they do not each carry a cell pointer.
using TLifeCells = std::unordered_map<const TMineObject*, std::shared_ptr<TMineObject*>>;

TLifeCells& LifeCells()
{
    static TLifeCells* cells = new TLifeCells; // outlives objects freed at exit
    return *cells;
}

} // namespace

TMineObjectRef TMineObject::WeakRef() const
{
    // operator[] inserts an empty cell the first time this address is asked for; later calls reuse
    // it, so every reference to one object shares one cell.
    std::shared_ptr<TMineObject*>& cell = LifeCells()[this];
    if (!cell)
        cell = std::make_shared<TMineObject*>(const_cast<TMineObject*>(this));
    // Lets the destructor skip the table lookup for the many objects never asked for a reference.
    m_hasLifeCell = true;
    return TMineObjectRef(cell);
}

TMineObject::~TMineObject()
{
    // Leaving the selection is skipped for an object without a mine and while the mine reports
    // Destroying().
    if (m_mine && !m_mine->Destroying())
        SetSelected(false);
    if (m_hasLifeCell) {
        TLifeCells& cells = LifeCells();
        const auto it = cells.find(this);
        if (it != cells.end()) {
            *it->second = nullptr;
            cells.erase(it);
        }
    }
}

void TMineObject::SetSelected(bool Value)
{
    // Setting the same value twice returns here, so the object is never added to or removed from
    // the selection twice.
    if (Value == m_selected)
        return;
    m_selected = Value;
    if (!m_mine)
        return;
    // The selection's notification keeps the flag and its counters.
    if (Value)
        m_mine->Selection().Add(this);
    else
        m_mine->Selection().Remove(this);
}

void TMineObject::SetLabelHidden(std::uint8_t Value)
{
    if (Value == m_labelHidden)
        return;
    m_labelHidden = Value;
    // A label change is reported as ckOther, while a number change below is reported as ckNetwork.
    Changed(ckOther);
}

void TMineObject::SetNumber(int Value)
{
    if (Value == m_number)
        return;
    m_number = Value;
    Changed(ckNetwork);
}

int TMineObject::GetIndex() const { throw EAbstractError(); }
double TMineObject::GetX() const { throw EAbstractError(); }
double TMineObject::GetY() const { throw EAbstractError(); }
double TMineObject::GetZ() const { throw EAbstractError(); }
float TMineObject::GetX2D() const { throw EAbstractError(); }
float TMineObject::GetY2D() const { throw EAbstractError(); }
void TMineObject::SetX(double) { throw EAbstractError(); }
void TMineObject::SetY(double) { throw EAbstractError(); }
void TMineObject::SetZ(double) { throw EAbstractError(); }
void TMineObject::SetX2D(float) { throw EAbstractError(); }
void TMineObject::SetY2D(float) { throw EAbstractError(); }
QString TMineObject::GetHint(bool) const { throw EAbstractError(); }
void TMineObject::SaveToStream(TByteWriter&) const { throw EAbstractError(); }
void TMineObject::LoadFromStream(TByteReader&) { throw EAbstractError(); }

void TMineObject::Changed(int Kind)
{
    if (m_mine)
        m_mine->SetModified(true, Kind);
}

void TMineObject::MoveToMine(TMine* Mine)
{
    if (!Mine)
        throw EOwnerError();
    // This runs while m_mine is still the old mine, so the object leaves the old mine's selection
    // before it is rebound.
    SetSelected(false);
    m_mine = Mine;
}

void TMineObject::RaiseCoordinateError()
{
    throw EMineError(CoordinateErrorText());
}

void CopyMineObject(TMineObject* Dest, const TMineObject* Src)
{
    // The copy goes through the record format: Src writes with its own SaveToStream, and Dest
    // reads those bytes with its own LoadFromStream.
    TByteWriter writer;
    Src->SaveToStream(writer);
    TByteReader reader(writer.Data());
    Dest->LoadFromStream(reader);
}
