/*
 * Implements what all device kinds share, together with their lists. An attached device sits in
 * two lists: its pipe's list and the mine's list for that pipe kind. AttachToPipe adds it to both;
 * Detach extracts it from both without freeing it, so a move runs DetachFromPipe and then
 * AttachToPipe. Setters report only real changes: network changes for attachment and position,
 * other changes for texts. The record ends with a caption only on a fire-fighting pipe, so
 * LoadFromStream depends on the device already being on its pipe.
 */
#include "model/mine/Device.h"

#include "model/base/ByteStream.h"
#include "model/base/Numbers.h"
#include "model/mine/Branch.h"
#include "model/mine/ChangeSupport.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"

#include <stdexcept>

// ---- kind names ----------------------------------------------------------------------

QString DeviceKindName(int Code)
{
    if (Code == dkAll)
        return QStringLiteral("все оборудование");
    const auto kind = DeviceKindFromCode(Code);
    return kind ? DeviceKindTraits(*kind).Name.toString() : QString();
}

QString DeviceFilterText(int Code)
{
    if (Code == dkAll)
        return QStringLiteral("все оборудование");
    const auto kind = DeviceKindFromCode(Code);
    return kind ? DeviceKindTraits(*kind).FilterText.toString() : QString();
}

// ---- lists ---------------------------------------------------------------------------

TDevice* TCustomDeviceList::GetItem(int Index) const
{
    // A null item fails the cast as well and throws the same way.
    auto* d = dynamic_cast<TDevice*>(Items(Index));
    if (!d)
        throw EListError(QStringLiteral("Invalid class typecast"));
    return d;
}

void TCustomDeviceList::SortBy(int Key)
{
    if (Key == 0) {
        Sort([](const TMineObject* a, const TMineObject* b) {
            // The static casts rely on the list holding devices only.
            return CompareDouble(static_cast<const TDevice*>(a)->Position(),
                                 static_cast<const TDevice*>(b)->Position());
        });
    } else if (Key == 1) {
        Sort([](const TMineObject* a, const TMineObject* b) {
            const int r = Compare3(a->Number(), b->Number());
            if (r != 0)
                return r;
            const TBranch* ba = static_cast<const TDevice*>(a)->Branch();
            const TBranch* bb = static_cast<const TDevice*>(b)->Branch();
            // A device without a working sorts as working number 0.
            return Compare3(ba ? ba->Number() : 0, bb ? bb->Number() : 0);
        });
    }
}

// CheckedOwner throws before Mine() is called on a null working.
TDeviceList::TDeviceList(TBranch* Branch)
    : TCustomDeviceList(CheckedOwner(Branch)->Mine(), true), m_branch(Branch)
{
}

TDeviceList::~TDeviceList() { Clear(); }

int TDeviceList::FindKindAt(TDeviceKind Kind, double Position) const
{
    for (int i = 0; i < Count(); ++i) {
        const TDevice* d = GetItem(i);
        // Positions are compared exactly, with no tolerance.
        if (d->GetKind() == Kind && d->Position() == Position)
            return i;
    }
    return -1;
}

void TDeviceList::Notify(TMineObject* Item, TListNotification Action)
{
    if (!m_branch) {
        // The shared empty list: a device added here belongs to no pipe.
        if (Action == lnAdded) {
            // The item is taken back out before throwing, so the shared list stays empty.
            Extract(Item);
            throw std::logic_error("a device joins its pipe through TDevice");
        }
        return;
    }
    // A list freed with its working, or any list while the mine is being destroyed, reports
    // nothing.
    if (!m_quiet && !Mine()->Destroying())
        m_branch->Changed(ckOther);
}

TDeviceList& EmptyDeviceList()
{
    // Never destroyed: pipes that outlive static destruction still show it.
    static TDeviceList* const empty = new TDeviceList(TDeviceList::TNoMine{});
    return *empty;
}

void FilterDevicesByKind(int Kind, const TCustomDeviceList& Source, TCustomDeviceList& Dest)
{
    if (Kind == dkAll) {
        Dest.Assign(Source);
        return;
    }
    Dest.Clear();
    for (TMineObject* o : Source)
        if (static_cast<const TDevice*>(o)->GetKind() == Kind)
            Dest.Add(o);
}

// ---- TDevice -------------------------------------------------------------------------

TDevice::TDevice(TBranch* Branch, TPipe* Pipe)
    : TMineObject(CheckedOwner(Branch)->Mine(), 0), m_branch(Branch)
{
    // The device is already in its pipe's list when CreateForDevice runs.
    AttachToPipe(Pipe);
    m_pipePart = TPipePart::CreateForDevice(this);
}

TDevice::~TDevice()
{
    m_pipePart.reset();
    // While the mine is being destroyed, the lists are not touched.
    if (m_pipe && !Mine()->Destroying())
        Detach();
}

void TDevice::AttachToPipe(TPipe* P)
{
    // It does not leave a previous pipe, so a caller with an attached device must call
    // DetachFromPipe first, as SetPipe and SetBranch do.
    m_pipe = P;
    if (!P)
        return;
    Mine()->DeviceLists(P->Kind()).Add(this);
    P->OwnDevices().Add(this);
    Changed(ckNetwork);
}

void TDevice::Detach()
{
    Mine()->DeviceLists(m_pipe->Kind()).Extract(this);
    m_pipe->Devices().Extract(this);
    m_pipe = nullptr;
    Changed(ckNetwork);
}

int TDevice::DetachFromPipe()
{
    if (!m_pipe)
        return -1;
    // The index is read while m_pipe is still set, since Detach clears it.
    const int index = m_pipe->IndexInBranch();
    Detach();
    return index;
}

void TDevice::SetPipe(TPipe* P)
{
    if (P == m_pipe)
        return;
    DetachFromPipe();
    AttachToPipe(P);
}

void TDevice::SetBranch(TBranch* B)
{
    if (!B)
        throw EOwnerError();
    if (B == m_branch)
        return;
    // The pipe of the same index, found first: a working without it leaves
    // the device where it was.
    TPipe* target = m_pipe ? B->Pipes()[m_pipe->IndexInBranch()] : nullptr;
    DetachFromPipe();
    m_branch = B;
    // A device that had no pipe only changes working and stays detached.
    AttachToPipe(target);
}

void TDevice::SetPosition(double Value)
{
    if (Value == m_position)
        return;
    // Example: -0.3 and NaN become 0, 2 becomes 1.
    if (!(Value >= 0)) // NaN too
        Value = 0;
    else if (Value > 1)
        Value = 1;
    m_position = Value;
    // The pipe's span grows to cover the device; a pipe spanning 0.2..0.6 with a device moved to
    // 0.8 ends at 0.8.
    if (m_pipe) {
        if (m_position < m_pipe->m_begin)
            m_pipe->m_begin = m_position;
        if (m_position > m_pipe->m_end)
            m_pipe->m_end = m_position;
    }
    Changed(ckNetwork);
}

void TDevice::SetModel(const QString& Value)
{
    if (m_model.Equals(Value))
        return;
    m_model.Set(Value);
    Changed(ckOther);
}

void TDevice::SetPPZNumber(const QString& Value)
{
    if (m_ppzNumber.Equals(Value))
        return;
    m_ppzNumber.Set(Value);
    Changed(ckOther);
}

TPipePart* TDevice::GetPartBefore() const
{
    return m_pipe ? m_pipe->GetPart(GetIndex()) : nullptr;
}

TVector3 TDevice::GetPoint() const { return m_branch->PointAt(m_position); }

int TDevice::GetIndex() const { return m_pipe ? m_pipe->Devices().IndexOf(this) : -1; }
double TDevice::GetX() const { return GetPoint().X; }
double TDevice::GetY() const { return GetPoint().Y; }
double TDevice::GetZ() const { return GetPoint().Z; }
float TDevice::GetX2D() const { return float(m_branch->Point2DAt(m_position).X); }
float TDevice::GetY2D() const { return float(m_branch->Point2DAt(m_position).Y); }
// A device's location follows from its working and position, so the coordinate setters always
// raise an error.
void TDevice::SetX(double) { RaiseCoordinateError(); }
void TDevice::SetY(double) { RaiseCoordinateError(); }
void TDevice::SetZ(double) { RaiseCoordinateError(); }
void TDevice::SetX2D(float) { RaiseCoordinateError(); }
void TDevice::SetY2D(float) { RaiseCoordinateError(); }
QString TDevice::GetHint(bool) const { return QString(); }

void TDevice::SaveToStream(TByteWriter& Stream) const
{
    // Field order: number, position, model, PPZ number, label offset, then the fire-pipe caption;
    // LoadFromStream reads in the same order.
    Stream.WriteI32(Number());
    Stream.WriteDouble(m_position);
    WriteStreamString(Stream, m_model.Get());
    WriteStreamString(Stream, m_ppzNumber.Get());
    WriteFloatPoint(Stream, m_labelOffset);
    if (m_pipe && m_pipe->Kind() == pkFire)
        WritePartCaption(m_pipePart.get(), Stream);
}

void TDevice::LoadFromStream(TByteReader& Stream)
{
    const int v = Mine()->Version();
    AssignNumber(Stream.ReadI32());
    // Stored as read, without the clamping and pipe widening that SetPosition applies.
    m_position = Stream.ReadDouble();
    QString text;
    ReadStreamString(Stream, text);
    m_model.Set(text);
    // Records older than version 13 have no PPZ number; those older than 10 also lack the label
    // offset and caption.
    if (v >= 13) {
        ReadStreamString(Stream, text);
        m_ppzNumber.Set(text);
    }
    if (v >= 10) {
        m_labelOffset = ReadFloatPoint(Stream);
        if (m_pipe && m_pipe->Kind() == pkFire)
            ReadPartCaption(m_pipePart.get(), Stream);
    }
}

// ---- factory and search ----------------------------------------------------------------

TDevice* CreateDevice(TBranch* Branch, TPipe* Pipe, TDeviceKind Kind)
{
    switch (Kind) {
    case dkPump: return new TPump(Branch, Pipe);
    case dkReducer: return new TReducer(Branch, Pipe);
    case dkGate: return new TGate(Branch, Pipe);
    case dkCrane: return new TCrane(Branch, Pipe);
    case dkJetBreakTank: return new TJetBreakTank(Branch, Pipe);
    case dkVacuumPump: return new TVacuumPump(Branch, Pipe);
    case dkSlit: return new TSlit(Branch, Pipe);
    case dkConnection: return new TConnection(Branch, Pipe);
    case dkNumberDev: return new TNumberDev(Branch, Pipe);
    case dkFireMachine: return new TFireMachine(Branch, Pipe);
    }
    // Reached only by a kind value the switch does not name.
    return nullptr;
}

TDevice* CreateDevice(TBranch* Branch, TPipe* Pipe, int Code)
{
    const auto kind = KindOfDeviceCode(Code);
    return kind ? CreateDevice(Branch, Pipe, *kind) : nullptr;
}

TDevice* FindBranchDevice(const TBranch* Branch, int Kind, int N)
{
    if (!Branch)
        return nullptr;
    int seen = 0;
    // Devices are counted across pipes in order, so pipes holding 1 and 2 pumps with N = 2 give
    // the second pump of the second pipe; a negative N never matches.
    for (const TPipe* p : Branch->Pipes())
        for (TMineObject* o : p->Devices()) {
            auto* d = static_cast<TDevice*>(o);
            if (Kind != dkAll && d->GetKind() != Kind)
                continue;
            if (seen == N)
                return d;
            ++seen;
        }
    return nullptr;
}
