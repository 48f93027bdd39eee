/*
 * Keeps the pipes laid along a working and the pipe parts between its devices. Each branch owns a
 * TPipeList: its first slots hold the water pipes, one per kind, built in place inside the list's
 * own storage, and gas pipes follow on the heap. Each pipe adds itself to its branch's list when
 * constructed, and Teardown takes it out again and drops its diameter colour. A part belongs
 * either to a pipe, as its first part, or to a device, and takes its ends from the pipe's device
 * list in list order. Water parts and pipe lists come from object pools, and a side table holds
 * hydraulic results only for parts given a non-zero one.
 */
#include "model/mine/Pipe.h"

#include "model/base/ByteStream.h"
#include "model/mine/Branch.h"
#include "model/mine/CaptionPlacement.h"
#include "model/mine/ChangeSupport.h"
#include "model/mine/DiamColors.h"
#include "model/mine/Mine.h"
#include "model/mine/MineChanges.h"
#include "model/mine/ObjectPool.h"
#include "model/mine/ReadWhole.h"
#include "model/mine/WalkPrefetch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <numbers>
#include <stdexcept>
#include <unordered_map>

// ---- pipe parts ------------------------------------------------------------------

TPipePart::TPipePart(TPipe* Pipe) : TMineObject(TNoMine{}), m_owner(CheckedOwner(Pipe)) {}

// m_byDevice marks a device's part, so Pipe() and Branch() go through the device instead of the
// owning pipe.
TPipePart::TPipePart(TDevice* Device) : TMineObject(TNoMine{}), m_byDevice(true), m_owner(CheckedOwner(Device))
{
}

std::unique_ptr<TPipePart> TPipePart::CreateForDevice(TDevice* Device)
{
    CheckedOwner(Device);
    const TPipe* pipe = Device->Pipe();
    // A device on a gas pipe gets a gas part. One with no pipe, or on a water pipe, gets a water
    // part, whose caption is placed only when the device's branch has both end nodes.
    if (pipe && !pipe->IsWater())
        return std::make_unique<TGasPipePart>(Device);
    auto part = std::make_unique<TWaterPipePart>(Device);
    const TBranch* b = Device->Branch();
    if (b && b->BeginNode() && b->EndNode())
        PlaceCaptionOffset(!BranchNumbersBelow(), nullptr, part.get(), 90, 35, 0, 0);
    return part;
}

TPipe* TPipePart::Pipe() const { return m_byDevice ? Device()->Pipe() : OwnerPipe(); }

TBranch* TPipePart::Branch() const { return m_byDevice ? Device()->Branch() : OwnerPipe()->Branch(); }

TWaterPipe* TPipePart::WaterPipe() const
{
    TPipe* p = Pipe();
    return p && p->IsWater() ? static_cast<TWaterPipe*>(p) : nullptr;
}

// End 1 asks for the part's start and any other value for its end, as a fraction along the branch.
// A first part runs from the pipe's Begin to the first device, or to End when there are none; a
// device's part runs to the next device, or to End. Example: devices at 0.3 and 0.7 on a pipe from
// 0.1 to 0.9 give the parts 0.1–0.3, 0.3–0.7 and 0.7–0.9.
double TPipePart::GetPosition(int End) const
{
    const TPipe* p = Pipe();
    const TDevice* device = Device();
    if (!p)
        return device ? device->Position() : 0;
    const TDeviceList& devices = p->Devices();
    if (!device) {
        if (End == 1)
            return p->Begin();
        return devices.Count() > 0 ? devices[0]->Position() : p->End();
    }
    if (End == 1)
        return device->Position();
    const int i = device->GetIndex();
    return i >= 0 && i + 1 < devices.Count() ? devices[i + 1]->Position() : p->End();
}

// Ends are numbered like the positions above: by device numbers, else by the branch's end numbers.
// A first part's start takes the first device's number only when that device sits exactly at the
// pipe's Begin.
int TPipePart::GetEndNumber(int End) const
{
    const TPipe* p = Pipe();
    const TBranch* b = Branch();
    const TDevice* device = Device();
    if (!p || !b)
        return device ? device->Number() : 0;
    const TDeviceList& devices = p->Devices();
    if (!device) {
        if (End == 1)
            return devices.Count() > 0 && devices[0]->Position() == p->Begin()
                ? devices[0]->Number()
                : b->BeginNumber();
        return devices.Count() > 0 ? devices[0]->Number() : b->EndNumber();
    }
    if (End == 1)
        return device->Number();
    const int i = device->GetIndex();
    return i >= 0 && i + 1 < devices.Count() ? devices[i + 1]->Number() : b->EndNumber();
}

double TPipePart::GetCoord(int I) const
{
    const TBranch* b = Branch();
    if (!b || I < 1 || I > 6)
        return 0;
    const TVector3 p = b->PointAt(GetPosition(I <= 3 ? 1 : 2));
    switch ((I - 1) % 3) {
    case 0: return p.X;
    case 1: return p.Y;
    default: return p.Z;
    }
}

// Positions are fractions of the branch, so a part from 0.3 to 0.7 on a branch of length 200 is
// 0.4 × 200 = 80 long.
double TPipePart::Length() const
{
    const TBranch* b = Branch();
    return b ? std::fabs(GetPosition(2) - GetPosition(1)) * b->Length() : 0;
}

// Coordinates 3 and 6 are the Z of the start and of the end.
double TPipePart::HeightDifference() const { return std::fabs(GetCoord(3) - GetCoord(6)); }


namespace {
// constinit, so parts can be made during static construction without depending on initialisation
// order.
constinit TObjectPool g_waterPartPool(sizeof(TWaterPipePart), alignof(TWaterPipePart));
}

void* TWaterPipePart::operator new(std::size_t Size) { return g_waterPartPool.New(Size); }

void TWaterPipePart::operator delete(void* Block, std::size_t Size) noexcept
{
    g_waterPartPool.Delete(Block, Size);
}

namespace {
// Allocated and never freed, so parts destroyed at process exit still find the table.
std::unordered_map<const TWaterPipePart*, TWaterPipePart::TResults>& PartResults()
{
    static auto* results = new std::unordered_map<const TWaterPipePart*, TWaterPipePart::TResults>;
    return *results; // outlives parts freed at exit
}
} // namespace

TWaterPipePart::~TWaterPipePart()
{
    if (m_hasResults)
        PartResults().erase(this);
}

// A part that never held a non-zero result reads 0 for every field without touching the table.
double TWaterPipePart::Result(double TResults::*Field) const
{
    return m_hasResults ? PartResults().at(this).*Field : 0;
}

void TWaterPipePart::SetResult(double TResults::*Field, double Value)
{
    if (!m_hasResults) {
        // A part that is only ever given zeros takes no table entry. Once an entry exists, later
        // zeros are stored in it.
        if (Value == 0)
            return; // reads 0 already
        PartResults().try_emplace(this);
        m_hasResults = true;
    }
    PartResults()[this].*Field = Value;
}

double TWaterPipePart::ReducedLength() const
{
    const TWaterPipe* p = WaterPipe();
    return p ? Length() * p->KoefR() : 0;
}

double TWaterPipePart::Gradient100i() const
{
    const double l = Length();
    const TWaterPipe* p = WaterPipe();
    // A zero length or a missing water pipe gives 0 instead of a division by zero. Otherwise the
    // result is 100·R·q² / (l·KoefR), with q = Q/3600.
    if (l == 0 || !p)
        return 0;
    const double q = Q() / 3600;
    return 100 * R() * q * q / (l * p->KoefR());
}

double TWaterPipePart::Velocity() const
{
    const TPipe* p = Pipe();
    const double a = p ? p->InnerArea() / 1000000 : 0;
    // A missing pipe or a zero area gives 0 instead of a division by zero.
    return a == 0 ? 0 : (Q() / 3600) / a;
}

void TWaterPipePart::ReadCaption(TByteReader& Stream)
{
    m_captionOffset = ReadFloatPoint(Stream);
    m_captionFlip = Stream.ReadU8();
    // Only the offset and the flip are stored; the caption's distance and angle are recomputed
    // from them on every read.
    UpdatePipeCaptionDistance(this);
    ComputeCaptionAngle(!BranchNumbersBelow(), nullptr, this);
}

void TWaterPipePart::WriteCaption(TByteWriter& Stream) const
{
    WriteFloatPoint(Stream, m_captionOffset);
    Stream.WriteU8(m_captionFlip);
}

void ReadPartCaption(TPipePart* Part, TByteReader& Stream)
{
    // Other parts carry no caption, so their record is skipped to leave the stream at the next
    // field.
    if (auto* w = dynamic_cast<TWaterPipePart*>(Part))
        w->ReadCaption(Stream);
    else
        Stream.Skip(25);
}

void WritePartCaption(const TPipePart* Part, TByteWriter& Stream)
{
    if (auto* w = dynamic_cast<const TWaterPipePart*>(Part)) {
        w->WriteCaption(Stream);
    } else {
        // A non-water part writes an empty point and a flip of 1, so the record has the same
        // fields either way.
        WriteFloatPoint(Stream, TFloatPoint{});
        Stream.WriteU8(1);
    }
}

// ---- TPipe -----------------------------------------------------------------------

TPipe::TPipe(TBranch* Branch, std::uint8_t Kind) : m_branch(CheckedOwner(Branch)), m_kind(Kind)
{
    // What PipeCounts reads lies in the line the walks ask for.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    constexpr std::size_t from = TWalkRanges::kPipeStateAt;
    constexpr std::size_t to = from + TWalkRanges::kPipeStateBytes;
    // The flags lie between the kind and the diameter.
    static_assert(offsetof(TPipe, m_kind) >= from && offsetof(TPipe, m_diameter) <= to);
#pragma GCC diagnostic pop
    // This Add is what puts each embedded water pipe into its slot, and each new gas pipe after
    // them.
    m_branch->Pipes().Add(this);
}

TPipe::~TPipe()
{
    // The derived destructors have already run Teardown; m_tornDown makes this call do nothing.
    Teardown();
    delete m_devices;
    // A part made by MakeFirstPart is deleted. One handed over by the list lives in the list's
    // storage, so only its destructor runs.
    if (m_partMade)
        delete m_firstPart;
    else if (m_firstPart)
        m_firstPart->~TPipePart(); // its storage goes with the pipe list
}

TDeviceList& TPipe::OwnDevices()
{
    // The device list is made on first use, so a pipe without devices holds none.
    if (!m_devices)
        m_devices = new TDeviceList(m_branch);
    return *m_devices;
}

// Builds the first part lazily in a const getter. m_partMade records that the pipe, not the list,
// owns the part's storage.
TPipePart* TPipe::MakeFirstPart() const
{
    auto* self = const_cast<TPipe*>(this);
    if (IsWater())
        m_firstPart = new TWaterPipePart(self);
    else
        m_firstPart = new TGasPipePart(self);
    m_partMade = true;
    return m_firstPart;
}

void TPipe::Teardown()
{
    if (m_tornDown)
        return;
    m_tornDown = true;
    TMine* mine = m_branch->Mine();
    // While the whole mine is being destroyed, only the devices are cleared: no extraction from
    // the list and no colour unregistering.
    if (mine->Destroying()) {
        if (m_devices)
            m_devices->Clear();
        return;
    }
    // The list destructor clears m_inList before freeing a pipe, so that pipe is not searched for
    // and shifted out of a list being freed.
    if (m_inList)
        m_branch->Pipes().Extract(this);
    if (m_colorCounted)
        mine->DiamColors().Unregister(this);
    if (m_devices)
        m_devices->Clear();
}

void TPipe::Changed() { m_branch->Changed(ckNetwork); }

void TPipe::SetColor(TColor Value)
{
    if (Value == m_color)
        return;
    m_color = Value;
    NoteMineChange();
}

void TPipe::TakeDiameterColor()
{
    TDiamColorController& table = m_branch->Mine()->DiamColors();
    // A fire pipe registers with the colour table for its colour; every other kind looks its
    // colour up by diameter.
    SetColor(m_kind == pkFire ? table.Register(this, false) : table.ColorOf(m_diameter));
}

void TPipe::SetDiameter(int Value)
{
    if (m_diameter == Value)
        return;
    // While loading, only the value is stored: the colour comes from the record, or from
    // TakeDiameterColor in LoadFromStream for old versions.
    if (m_branch->Mine()->Loading()) {
        m_diameter = Value;
    } else {
        // The pipe is unregistered under its old diameter before the change, then takes the colour
        // for the new one.
        if (m_colorCounted)
            m_branch->Mine()->DiamColors().Unregister(this);
        m_diameter = Value;
        TakeDiameterColor();
    }
    Changed();
}

void TPipe::SetWall(int Value)
{
    if (Update(m_wall, Value))
        Changed();
}

void TPipe::SetOldPipes(bool Value)
{
    if (m_oldPipes == Value)
        return;
    m_oldPipes = Value;
    Changed();
}

void TPipe::SetResistanceMode(std::uint8_t Value)
{
    if (Update(m_resistanceMode, Value))
        Changed();
}

void TPipe::SetFixedResistance(double Value)
{
    if (Update(m_fixedResistance, Value))
        Changed();
}

void TPipe::SetProjected(bool Value)
{
    if (m_projected == Value)
        return;
    m_projected = Value;
    Changed();
}

void TPipe::SetExtent(int Which, double Value)
{
    // Which 1 moves the begin and Which 2 the end; any other value changes nothing. The value is
    // clamped to [0, 1], with NaN taken as 0. The begin may not pass the first listed device and
    // the end may not fall before the last one. The other end is pushed along so begin ≤ end.
    // Example: with devices at 0.4 and 0.6, asking for begin 0.5 sets 0.4. With no devices and
    // begin 0.3, asking for end 0.2 sets both to 0.2.
    if (!(Value >= 0)) // NaN too
        Value = 0;
    else if (Value > 1)
        Value = 1;
    const TDeviceList& devices = Devices();
    const int n = devices.Count();
    if (Which == 1) {
        if (Value == m_begin)
            return;
        if (n > 0 && Value > devices[0]->Position())
            Value = devices[0]->Position();
        if (Value != m_begin) {
            m_begin = Value;
            if (m_end < m_begin)
                m_end = m_begin;
        }
    } else if (Which == 2) {
        if (Value == m_end)
            return;
        if (n > 0 && devices[n - 1]->Position() > Value)
            Value = devices[n - 1]->Position();
        if (Value != m_end) {
            m_end = Value;
            if (m_begin > m_end)
                m_begin = m_end;
        }
    } else {
        return;
    }
    Changed();
}

int TPipe::IndexInBranch() const { return m_branch->Pipes().IndexOf(this); }

TPipePart* TPipe::GetPart(int I) const
{
    // Index 0 is the pipe's own first part, and index I ≥ 1 is the part of device I − 1, so
    // Count() + 1 indices are valid.
    if (I == 0)
        return FirstPart();
    const TDeviceList& devices = Devices();
    if (I < 0 || I > devices.Count())
        throw EListError(I);
    return devices[I - 1]->PipePart();
}

double TPipe::Length() const { return m_branch->Length() * std::fabs(m_end - m_begin); }

double TPipe::InnerArea() const
{
    // The inner radius is half the diameter less the wall: diameter 100 and wall 5 give r = 45 and
    // an area of about 6362.
    const double r = m_diameter / 2.0 - m_wall;
    return std::numbers::pi * r * r;
}

TVector3 TPipe::BeginPoint() const { return m_branch->PointAt(m_begin); }
TVector3 TPipe::EndPoint() const { return m_branch->PointAt(m_end); }

void TPipe::LoadFromStream(TByteReader& Stream)
{
    TMine* mine = m_branch->Mine();
    // The fields are read by version: an older record leaves the wall, the resistance fields and
    // the projected flag at the values they held.
    const int v = mine->Version();
    // Each slot holds one kind; any other byte would send the devices to a
    // list that does not exist.
    const std::uint8_t kind = Stream.ReadU8();
    if (kind != m_kind)
        throw EReadError();
    m_diameter = Stream.ReadI32();
    m_begin = Stream.ReadDouble();
    m_end = Stream.ReadDouble();
    if (v >= 4)
        m_wall = Stream.ReadI32();
    if (v >= 6)
        m_color = Stream.ReadU32();
    else
        TakeDiameterColor();
    if (v >= 10) {
        if (m_kind == pkFire) // a water pipe, whose first part is a water part
            static_cast<TWaterPipe*>(this)->FirstWaterPart()->ReadCaption(Stream);
        m_resistanceMode = Stream.ReadU8();
        m_oldPipes = Stream.ReadBool();
        m_fixedResistance = Stream.ReadDouble();
    }
    if (v >= 15)
        m_projected = Stream.ReadBool();
    // One device at a time: a damaged count runs into the end of the data.
    const std::int32_t n = Stream.ReadI32();
    // A negative count is rejected outright.
    if (n < 0)
        throw EReadError();
    for (std::int32_t i = 0; i < n; ++i) {
        const auto kind = KindOfDeviceCode(Stream.ReadU8());
        if (!kind)
            throw EReadError();
        ReadWhole(CreateDevice(m_branch, this, *kind), Stream);
    }
    // The devices are sorted once, after all of them are read.
    if (m_devices)
        m_devices->SortBy(0);
    // The kind's own fields come after the devices, in both the record's read and its write.
    LoadOwnFields(Stream);
}

void TPipe::SaveToStream(TByteWriter& Stream) const
{
    const int v = m_branch->Mine()->Version();
    Stream.WriteU8(m_kind);
    Stream.WriteI32(m_diameter);
    Stream.WriteDouble(m_begin);
    Stream.WriteDouble(m_end);
    Stream.WriteI32(m_wall);
    Stream.WriteU32(m_color);
    if (m_kind == pkFire)
        WritePartCaption(FirstPart(), Stream);
    Stream.WriteU8(m_resistanceMode);
    Stream.WriteBool(m_oldPipes);
    Stream.WriteDouble(m_fixedResistance);
    if (v >= 15)
        Stream.WriteBool(m_projected);
    const TDeviceList& devices = Devices();
    // A kind newer than the version is left out (fire engines came with
    // 17). Counted before they are written: the bytes before may have gone
    // on to the file already.
    auto written = [v](const TDevice* d) { return v >= DeviceKindTraits(d->GetKind()).FirstVersion; };
    // Example: three devices, one of whose kinds first appeared in version 17, saved at version 16
    // write a count of 2 and two device records.
    int count = 0;
    for (int i = 0; i < devices.Count(); ++i)
        count += written(devices[i]) ? 1 : 0;
    Stream.WriteI32(count);
    for (int i = 0; i < devices.Count(); ++i) {
        const TDevice* d = devices[i];
        if (!written(d))
            continue;
        Stream.WriteU8(std::uint8_t(d->GetKind()));
        d->SaveToStream(Stream);
    }
    SaveOwnFields(Stream);
}

// ---- water and gas pipes -------------------------------------------------------------

namespace {

std::uint8_t CheckedWaterKind(std::uint8_t Kind)
{
    // This check runs in the initialiser list, before TPipe's constructor, so a rejected kind
    // never reaches the branch's list.
    if (Kind > pkAir)
        throw std::invalid_argument("a water pipe is of kind 0, 1 or 2");
    return Kind;
}

} // namespace

TWaterPipe::TWaterPipe(TBranch* Branch, std::uint8_t Kind)
    : TPipe(Branch, CheckedWaterKind(Kind))
{
    TMine* mine = m_branch->Mine();
    // While loading, the colour is left to LoadFromStream.
    if (!mine->Loading())
        TakeDiameterColor();
    // The mine's default factor; a load overwrites it in LoadOwnFields.
    m_koefR = mine->DefaultKoefR();
}

TWaterPipe::~TWaterPipe() { Teardown(); }

void TWaterPipe::SetPresent(bool Value)
{
    if (m_present == Value)
        return;
    m_present = Value;
    if (m_colorCounted)
        m_branch->Mine()->DiamColors().PresenceChanged(this);
    Changed();
}

void TWaterPipe::SetKoefR(double Value)
{
    if (Update(m_koefR, Value))
        Changed();
}

void TWaterPipe::LoadOwnFields(TByteReader& Stream)
{
    m_present = Stream.ReadBool();
    m_koefR = Stream.ReadDouble();
}

void TWaterPipe::SaveOwnFields(TByteWriter& Stream) const
{
    Stream.WriteBool(m_present);
    Stream.WriteDouble(m_koefR);
}

TGasPipe::TGasPipe(TBranch* Branch) : TPipe(Branch, pkGas)
{
    if (!m_branch->Mine()->Loading())
        TakeDiameterColor();
    m_diameter = 309; // keeps the colour it was given
}

TGasPipe::~TGasPipe() { Teardown(); }

void TGasPipe::SetNumber(int Value)
{
    // Update returns whether the field changed, so an unchanged value reports nothing.
    if (Update(m_number, Value))
        Changed();
}

void TGasPipe::SetDiameterType(std::uint8_t Value)
{
    if (Update(m_diameterType, Value))
        Changed();
}

void TGasPipe::SetTemperature(double Value)
{
    if (Update(m_temperature, Value))
        Changed();
}

void TGasPipe::SetFlow(double Value)
{
    if (Update(m_flow, Value))
        Changed();
}

void TGasPipe::SetConcentration(double Value)
{
    if (Update(m_concentration, Value))
        Changed();
}

void TGasPipe::SetFixedFlow(bool Value)
{
    if (Update(m_fixedFlow, Value))
        Changed();
}

void TGasPipe::LoadOwnFields(TByteReader& Stream)
{
    m_number = Stream.ReadI32();
    m_diameterType = Stream.ReadU8();
    m_temperature = Stream.ReadDouble();
    m_flow = Stream.ReadDouble();
    m_concentration = Stream.ReadDouble();
    m_fixedFlow = Stream.ReadBool();
}

void TGasPipe::SaveOwnFields(TByteWriter& Stream) const
{
    Stream.WriteI32(m_number);
    Stream.WriteU8(m_diameterType);
    Stream.WriteDouble(m_temperature);
    Stream.WriteDouble(m_flow);
    Stream.WriteDouble(m_concentration);
    Stream.WriteBool(m_fixedFlow);
}

// ---- TPipeList -----------------------------------------------------------------------

namespace {
constinit TObjectPool g_pipeListPool(sizeof(TPipeList), alignof(TPipeList));
}

void* TPipeList::operator new(std::size_t Size) { return g_pipeListPool.New(Size); }

void TPipeList::operator delete(void* Block, std::size_t Size) noexcept { g_pipeListPool.Delete(Block, Size); }

TPipeList::TPipeList(TBranch* Branch) : m_branch(CheckedOwner(Branch))
{
    // The head and the fire-fighting pipe's state lie in the lines the walks
    // ask for, and the fire pipe's first part where they ask for it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    constexpr std::size_t head = TWalkRanges::kPipeListHeadLines * kCacheLine;
    static_assert(offsetof(TPipeList, m_items) + sizeof(m_items) <= head);
    static_assert(offsetof(TPipeList, m_count) + sizeof(m_count) <= head);
    // The asserts require the items pointer, the count and each water pipe's state bytes to lie
    // within the head lines the walks prefetch, and the fire part to span kFirePartAt.
    static_assert(offsetof(TPipeList, m_water) + TWalkRanges::kPipeStateAt + TWalkRanges::kPipeStateBytes <= head);
    static_assert(offsetof(TPipeList, m_firePart) <= TWalkRanges::kFirePartAt &&
                  TWalkRanges::kFirePartAt < offsetof(TPipeList, m_firePart) + sizeof(m_firePart));
#pragma GCC diagnostic pop
}

// Pipes are popped from the end, so no pipe is shifted and no Extract runs. Each pipe is marked
// out of the list and its devices are quietened before it is freed.
TPipeList::~TPipeList()
{
    // Freed with its working, whose removal is the one change to report.
    while (m_count > 0) {
        TPipe* pipe = m_items[--m_count];
        pipe->m_inList = false;
        if (pipe->m_devices)
            pipe->m_devices->m_quiet = true;
        FreePipe(pipe);
    }
    // The item array is heap-allocated only after Add has grown it past the inline slots.
    if (m_items != m_inline)
        delete[] m_items;
}

TPipe* TPipeList::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(Index);
    return m_items[Index];
}

int TPipeList::Add(TPipe* Pipe)
{
    // A full array is doubled, copied, and the old heap array freed; the inline array is never
    // freed.
    if (m_count == m_capacity) {
        auto* items = new TPipe*[std::size_t(m_capacity) * 2];
        std::copy(m_items, m_items + m_count, items);
        if (m_items != m_inline)
            delete[] m_items;
        m_items = items;
        m_capacity *= 2;
    }
    m_items[m_count++] = Pipe;
    Pipe->m_inList = true;
    // Membership changes are reported as ckOther.
    m_branch->Changed(ckOther);
    return Count() - 1;
}

void TPipeList::Extract(TPipe* Pipe)
{
    // A pipe not in the list is ignored. Later pipes move down by one, so their indices change.
    const int i = IndexOf(Pipe);
    if (i < 0)
        return;
    std::copy(m_items + i + 1, m_items + m_count, m_items + i);
    --m_count;
    Pipe->m_inList = false;
    m_branch->Changed(ckOther);
}

void TPipeList::Delete(int Index) { FreePipe(GetItem(Index)); }

void TPipeList::MakeWaterPipe(std::uint8_t Kind)
{
    // Placement new builds the pipe inside the list. m_embedded tells FreePipe to run only the
    // destructor.
    auto* pipe = new (m_water[Kind]) TWaterPipe(m_branch, Kind);
    pipe->m_embedded = true;
    if (Kind == pkFire)
        pipe->KeepFirstPart(::new (m_firePart) TWaterPipePart(static_cast<TPipe*>(pipe)));
}

void TPipeList::FreePipe(TPipe* Pipe)
{
    if (Pipe->m_embedded)
        Pipe->~TPipe(); // the storage goes with the list
    else
        delete Pipe;
}

int TPipeList::IndexOf(const TPipe* Pipe) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_items[i] == Pipe)
            return i;
    return -1;
}

TGasPipe* TPipeList::FindGasPipe(int Number) const
{
    // The search starts past the three water slots and returns the first gas pipe with this
    // number, or null.
    for (int i = 3; i < m_count; ++i)
        if (m_items[i]->Kind() == pkGas) {
            auto* gas = static_cast<TGasPipe*>(m_items[i]);
            if (gas->Number() == Number)
                return gas;
        }
    return nullptr;
}

TWaterPipe* TPipeList::Water(int Kind) const
{
    // GetItem throws EListError for a kind outside the list.
    TPipe* p = GetItem(Kind);
    return p->IsWater() ? static_cast<TWaterPipe*>(p) : nullptr;
}

bool PipeExists(const TPipe* Pipe)
{
    if (!Pipe)
        return false;
    // A gas pipe always exists; a water pipe exists only while it is Present.
    return !Pipe->IsWater() || static_cast<const TWaterPipe*>(Pipe)->Present();
}

// ---- the working's hooks -------------------------------------------------------------

TPipeList* CreateBranchPipes(TBranch& Branch)
{
    auto* list = new TPipeList(&Branch);
    // The water pipes' constructors add themselves through Branch.Pipes(), so the list must be
    // attached first.
    Branch.AttachPipeList(list);
    for (std::uint8_t kind = pkFire; kind <= pkAir; ++kind)
        list->MakeWaterPipe(kind);
    return list;
}

void FreeBranchPipes(TBranch&, TPipeList* Pipes) { delete Pipes; }

void ReadPipe(TBranch& Branch, int Index, TByteReader& Stream)
{
    TPipeList& pipes = Branch.Pipes();
    // Each new gas pipe appends itself, so gas pipes are made until the slot exists. Example: with
    // 3 pipes and Index 4, two are made, and slot 4 is loaded.
    while (pipes.Count() <= Index)
        new TGasPipe(&Branch);
    pipes[Index]->LoadFromStream(Stream);
}

// The line count is sizeof rounded up: a list of 200 bytes with 64-byte lines fetches 4 lines.
void PrefetchBranchPipes(const TBranch& Branch)
{
    // The list holds its pipe slots and its three water pipes: one block.
    PrefetchLines<(sizeof(TPipeList) + kCacheLine - 1) / kCacheLine>(&Branch.Pipes());
}

void WritePipes(const TBranch& Branch, TByteWriter& Stream)
{
    const TPipeList& pipes = Branch.Pipes();
    // The pipes are written in slot order after their count, matching the index ReadPipe loads
    // into.
    Stream.WriteI32(pipes.Count());
    for (const TPipe* p : pipes)
        p->SaveToStream(Stream);
}

void PlaceBranchPipeCaptions(TBranch& Branch)
{
    // An empty list returns here, since Water would throw on it.
    if (Branch.Pipes().Count() == 0)
        return;
    TWaterPipe* fire = Branch.Pipes().Water(pkFire);
    if (!fire)
        return;
    TWaterPipePart* part = fire->FirstWaterPart();
    // The caption is placed again from the part's current angle and distance.
    PlaceCaptionOffset(!BranchNumbersBelow(), nullptr, part, part->CaptionAngle(),
                       part->CaptionDistance(), 0, 0);
}
