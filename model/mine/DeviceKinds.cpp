/*
 * Implements the parameters, stored layout and setters of each equipment kind, plus two helpers
 * that switch on a device's kind. Every device writes the common TDevice record first and then its
 * own tail. Loading reads that tail by the mine's format version, so older files yield fewer
 * fields and the rest keep their current values. Setters hand the field, the new value and a
 * change kind to Update, or check equality themselves before calling Changed. Degassing wells
 * enter their slit's list when created and leave it when destroyed, and the slit deletes them.
 */
#include "model/mine/DeviceKinds.h"

#include "model/base/ByteStream.h"
#include "model/base/Numbers.h"
#include "model/base/Utils.h"
#include "model/mine/ChangeSupport.h"
#include "model/mine/Mine.h"
#include "model/mine/MineErrors.h"
#include "model/mine/ReadWhole.h"

#include <algorithm>

namespace {

// Dereferences Mine() unchecked, so every device that reads or writes its tail must already belong
// to a mine.
int VersionOf(const TMineObject* Object) { return Object->Mine()->Version(); }

} // namespace

// ---- pump ------------------------------------------------------------------------------

double TPump::Characteristic(int Index) const
{
    // Index is 1-based and a bad index yields 0 instead of throwing: Characteristic(1) is m_ch[0]
    // (Q1), while Characteristic(7) or Characteristic(0) is 0.
    return Index >= 1 && Index <= 6 ? m_ch[Index - 1] : 0;
}

void TPump::SetCharacteristic(int Index, double Value)
{
    // An index outside 1..6 is ignored without reporting any change.
    if (Index >= 1 && Index <= 6)
        Update(this, m_ch[Index - 1], Value, ckNetwork);
}

void TPump::SetDirection(std::uint8_t Value) { Update(this, m_direction, Value, ckNetwork); }
void TPump::SetOff(bool Value) { Update(this, m_off, Value, ckNetwork); }

double TPump::Manometer(int Index) const
{
    return Index == 1 || Index == 2 ? m_manometer[Index - 1] : 0;
}

void TPump::SetManometer(int Index, double Value)
{
    // Manometer readings report ckOther, while the pump's other parameters report ckNetwork.
    if (Index == 1 || Index == 2)
        Update(this, m_manometer[Index - 1], Value, ckOther);
}

// Tail layout: six doubles (48), direction (1), off (1), two manometers (16) and 34 zero bytes,
// 100 bytes in all, which is the count the loader requires from version 3 on.
void TPump::SaveToStream(TByteWriter& Stream) const
{
    TDevice::SaveToStream(Stream);
    for (double v : m_ch)
        Stream.WriteDouble(v);
    Stream.WriteU8(m_direction);
    Stream.WriteBool(m_off);
    Stream.WriteDouble(m_manometer[0]);
    Stream.WriteDouble(m_manometer[1]);
    Stream.WriteZeros(34);
}

void TPump::LoadFromStream(TByteReader& Stream)
{
    TDevice::LoadFromStream(Stream);
    const int v = VersionOf(this);
    // Versions below 2 store no pump tail, so every field keeps its default.
    if (v < 2)
        return;
    // Tail sizes: 100 bytes for version 3 and later, and 48 + 1 = 49 for version 2, which holds
    // only the characteristic and the direction.
    Stream.Require(v >= 3 ? 100 : 49);
    for (double& c : m_ch)
        c = Stream.ReadDouble();
    m_direction = Stream.ReadU8();
    // A version 2 tail stops after the direction, so m_off and the manometers keep their prior
    // values.
    if (v < 3)
        return;
    m_off = Stream.ReadBool();
    m_manometer[0] = Stream.ReadDouble();
    m_manometer[1] = Stream.ReadDouble();
    Stream.Skip(34);
}

// ---- hydro-reducer --------------------------------------------------------------------------

TReducer::TReducer(TBranch* Branch, TPipe* Pipe) : TDevice(Branch, Pipe)
{
    m_character.SetDefaults();
}

void TReducer::SetCharacter(const TReducerCharacter& Value)
{
    // Compares the whole characteristic with TReducerCharacter's operator==, so assigning an equal
    // table reports no change.
    if (m_character == Value)
        return;
    m_character = Value;
    Changed(ckNetwork);
}

void TReducer::SetHasCharacter(bool Value) { Update(this, m_hasCharacter, Value, ckNetwork); }
void TReducer::SetLockPressure(double Value) { Update(this, m_lockPressure, Value, ckNetwork); }
void TReducer::SetOff(bool Value) { Update(this, m_off, Value, ckNetwork); }
void TReducer::SetDirection(std::uint8_t Value) { Update(this, m_direction, Value, ckNetwork); }

double TReducer::Manometer(int Index) const
{
    return Index == 1 || Index == 2 ? m_manometer[Index - 1] : 0;
}

void TReducer::SetManometer(int Index, double Value)
{
    if (Index == 1 || Index == 2)
        Update(this, m_manometer[Index - 1], Value, ckOther);
}

void TReducer::SaveToStream(TByteWriter& Stream) const
{
    TDevice::SaveToStream(Stream);
    Stream.WriteBool(m_hasCharacter);
    // The characteristic is written only when the flag is set, and its size depends on the version
    // passed, so the tail length varies. The loader reads the flag first to match this.
    if (m_hasCharacter)
        m_character.SaveToStream(Stream, VersionOf(this));
    Stream.WriteDouble(m_lockPressure);
    Stream.WriteBool(m_off);
    Stream.WriteU8(m_direction);
    Stream.WriteDouble(m_manometer[0]);
    Stream.WriteDouble(m_manometer[1]);
    // After the optional characteristic come 8 + 1 + 1 + 16 + 50 = 76 bytes, which is the count
    // the version 13 loader requires.
    Stream.WriteZeros(50);
}

// The parameter block of versions 2 to 12: only the switched-off flag and
// the direction are taken from it.
void TReducer::ReadOldBlock(TByteReader& Stream)
{
    // The whole 56-byte block is consumed so the stream stays aligned. Only bytes 14 and 5 are
    // used; lock pressure, the characteristic and the manometers keep their prior values.
    const QByteArray block = Stream.ReadBytes(56);
    m_off = block[14] != 0;
    m_direction = std::uint8_t(block[5]);
}

void TReducer::LoadFromStream(TByteReader& Stream)
{
    TDevice::LoadFromStream(Stream);
    const int v = VersionOf(this);
    if (v >= 13) {
        // Any nonzero byte means a characteristic follows.
        const bool has = Stream.ReadU8() != 0;
        if (has)
            m_character.LoadFromStream(Stream, v);
        // The flag is assigned only after the characteristic has loaded, so an exception leaves
        // the old flag in place.
        m_hasCharacter = has;
        Stream.Require(76);
        m_lockPressure = Stream.ReadDouble();
        m_off = Stream.ReadBool();
        m_direction = Stream.ReadU8();
        m_manometer[0] = Stream.ReadDouble();
        m_manometer[1] = Stream.ReadDouble();
        Stream.Skip(50);
    } else if (v == 12) {
        // The first byte says "no characteristic" with 1.
        const std::uint8_t b = Stream.ReadU8();
        // (b ^ 1) != 0 is false only for b == 1. For example, b == 0 or b == 2 sets the flag and
        // takes the characteristic branch.
        m_hasCharacter = (b ^ 1) != 0;
        if (b == 1) {
            ReadOldBlock(Stream);
        } else {
            m_character.LoadFromStream(Stream, v);
            m_lockPressure = Stream.ReadDouble();
            m_off = Stream.ReadBool();
            m_direction = Stream.ReadU8();
        }
    } else if (v >= 2) {
        // Versions 2 to 11 always hold the old block and never a characteristic. Versions below 2
        // read nothing.
        ReadOldBlock(Stream);
        m_hasCharacter = false;
    }
}

// ---- gate valve ------------------------------------------------------------------------------

void TGate::SetClosed(bool Value) { Update(this, m_closed, Value, ckNetwork); }

void TGate::SaveToStream(TByteWriter& Stream) const
{
    TDevice::SaveToStream(Stream);
    // Only the manual flag is stored. The automatic closure is left out, so it does not survive a
    // save and load.
    Stream.WriteBool(m_closed);
}

void TGate::LoadFromStream(TByteReader& Stream)
{
    TDevice::LoadFromStream(Stream);
    m_closed = Stream.ReadBool();
}

// ---- crane -----------------------------------------------------------------------------------

void TCrane::SetConsumptionOn(bool Value) { Update(this, m_consumptionOn, Value, ckNetwork); }
void TCrane::SetMethod(std::uint8_t Value) { Update(this, m_method, Value, ckOther); }
void TCrane::SetWasherInstalled(bool Value) { Update(this, m_washerInstalled, Value, ckOther); }

void TCrane::SetWasherDiameter(double Value)
{
    // Uses SameValue's relative tolerance instead of Update, so a diameter that differs only
    // within that tolerance reports no change.
    if (SameValue(m_washerDiameter, Value))
        return;
    m_washerDiameter = Value;
    Changed(ckOther);
}

void TCrane::SetManometer(double Value) { Update(this, m_manometer, Value, ckOther); }
void TCrane::SetFlow(double Value) { Update(this, m_flow, Value, ckNetwork); }

namespace {

// Indexed by washer number minus one. For example, washer 3 gives a head loss of 101 and a hole
// diameter of 39.
constexpr double kWasherHeadLoss[9] = {48, 76, 101, 129, 172, 210, 260, 323, 415};
constexpr double kWasherHoleDiameter[9] = {42, 40, 39, 38, 37, 36, 35, 34, 33};

} // namespace

double TCrane::WasherHeadLoss() const
{
    return m_washerIndex >= 1 && m_washerIndex <= 9 ? kWasherHeadLoss[m_washerIndex - 1] : 0;
}

double TCrane::WasherHoleDiameter() const
{
    return m_washerIndex >= 1 && m_washerIndex <= 9 ? kWasherHoleDiameter[m_washerIndex - 1] : 0;
}

std::uint16_t TCrane::FlowCopyOf(double Flow)
{
    // Keeps the low 16 bits of the truncated flow. For example, 70000.9 truncates to 70000, and
    // 70000 & 0xFFFF is 4464.
    return std::uint16_t(std::uint64_t(Trunc64(Flow)) & 0xFFFF);
}

void TCrane::SaveToStream(TByteWriter& Stream) const
{
    TDevice::SaveToStream(Stream);
    // This const method refreshes the mutable copy, so FlowCopy() matches the value just written.
    m_flowCopy = FlowCopyOf(m_flow);
    // Layout: 1 + 1 + 2 + 1 + 8 + 8 (zeros) + 8 + 8 + 4 + 38 (zeros) = 79 bytes, which matches the
    // Require(79) in the loader.
    Stream.WriteBool(m_consumptionOn);
    Stream.WriteU8(m_method);
    Stream.WriteU16(m_flowCopy);
    Stream.WriteBool(m_washerInstalled);
    Stream.WriteDouble(m_washerDiameter);
    Stream.WriteZeros(8);
    Stream.WriteDouble(m_manometer);
    Stream.WriteDouble(m_flow);
    Stream.WriteI32(m_washerIndex);
    Stream.WriteZeros(38);
}

void TCrane::LoadFromStream(TByteReader& Stream)
{
    TDevice::LoadFromStream(Stream);
    const int v = VersionOf(this);
    if (v >= 13) {
        Stream.Require(79);
        m_consumptionOn = Stream.ReadBool();
        m_method = Stream.ReadU8();
        m_flowCopy = Stream.ReadU16();
        m_washerInstalled = Stream.ReadBool();
        m_washerDiameter = Stream.ReadDouble();
        Stream.Skip(8);
        m_manometer = Stream.ReadDouble();
        m_flow = Stream.ReadDouble();
        m_washerIndex = Stream.ReadI32();
        Stream.Skip(38);
        // Written by a reader that kept only the 16-bit flow.
        if (m_flow == 0 && m_flowCopy != 0)
            m_flow = m_flowCopy;
        return;
    }
    // Files before version 13 hold only the 16-bit copy, so fractions and flows above 65535 are
    // lost. Washer fields appear from version 9 on, and the manometer and washer index keep their
    // prior values.
    m_consumptionOn = Stream.ReadBool();
    m_method = Stream.ReadU8();
    m_flowCopy = Stream.ReadU16();
    m_flow = m_flowCopy;
    if (v >= 9) {
        m_washerInstalled = Stream.ReadBool();
        m_washerDiameter = Stream.ReadDouble();
    }
}

// ---- jet-break reservoir ----------------------------------------------------------------------

void TJetBreakTank::SetBypassFeed(bool Value) { Update(this, m_bypassFeed, Value, ckNetwork); }
void TJetBreakTank::SetAddPressure(double Value)
{
    Update(this, m_addPressure, Value, ckNetwork);
}
void TJetBreakTank::SetVolume(double Value) { Update(this, m_volume, Value, ckNetwork); }
void TJetBreakTank::SetFeedFlow(double Value) { Update(this, m_feedFlow, Value, ckNetwork); }
void TJetBreakTank::SetManometer(double Value) { Update(this, m_manometer, Value, ckOther); }

void TJetBreakTank::SaveToStream(TByteWriter& Stream) const
{
    TDevice::SaveToStream(Stream);
    Stream.WriteBool(m_bypassFeed);
    // Layout: flag (1), 7 zero bytes, and four doubles (32), 40 bytes in all. Versions 2 to 12
    // lack the manometer, giving 32.
    Stream.WriteZeros(7);
    Stream.WriteDouble(m_addPressure);
    Stream.WriteDouble(m_volume);
    Stream.WriteDouble(m_feedFlow);
    Stream.WriteDouble(m_manometer);
}

void TJetBreakTank::LoadFromStream(TByteReader& Stream)
{
    TDevice::LoadFromStream(Stream);
    const int v = VersionOf(this);
    if (v < 2)
        return;
    // Versions below 13 also skip the manometer read, so it keeps its prior value.
    Stream.Require(v >= 13 ? 40 : 32);
    m_bypassFeed = Stream.ReadBool();
    Stream.Skip(7);
    m_addPressure = Stream.ReadDouble();
    m_volume = Stream.ReadDouble();
    m_feedFlow = Stream.ReadDouble();
    if (v >= 13)
        m_manometer = Stream.ReadDouble();
}

// ---- vacuum pump ------------------------------------------------------------------------------

void TVacuumPump::SetQ1(std::int16_t Value) { Update(this, m_q1, Value, ckOther); }
void TVacuumPump::SetP1(std::int16_t Value) { Update(this, m_p1, Value, ckOther); }
void TVacuumPump::SetP2(std::int16_t Value) { Update(this, m_p2, Value, ckOther); }
void TVacuumPump::SetQ2(std::int16_t Value) { Update(this, m_q2, Value, ckOther); }

void TVacuumPump::SaveToStream(TByteWriter& Stream) const
{
    TDevice::SaveToStream(Stream);
    // Written as P1, Q1, P2, Q2, which differs from the member order. The loader reads the same
    // order, and any change must keep the two in step.
    Stream.WriteI16(m_p1);
    Stream.WriteI16(m_q1);
    Stream.WriteI16(m_p2);
    Stream.WriteI16(m_q2);
}

void TVacuumPump::LoadFromStream(TByteReader& Stream)
{
    TDevice::LoadFromStream(Stream);
    m_p1 = Stream.ReadI16();
    m_q1 = Stream.ReadI16();
    m_p2 = Stream.ReadI16();
    m_q2 = Stream.ReadI16();
}

// ---- degassing wells --------------------------------------------------------------------------

TSlitParams::TSlitParams(TSlit* Slit) { SetSlit(Slit); }

TSlitParams::~TSlitParams() { SetSlit(nullptr); }

void TSlitParams::SetSlit(TSlit* Value)
{
    // Returning early avoids removing the well from a list and re-adding it, and avoids reporting
    // a change that did not happen.
    if (Value == m_slit)
        return;
    if (m_slit) {
        auto& list = m_slit->m_params;
        // Searches from the back and erases the last occurrence. std::next(it).base() turns the
        // reverse iterator into a forward iterator at the same element.
        auto it = std::find(list.rbegin(), list.rend(), this);
        if (it != list.rend())
            list.erase(std::next(it).base());
        // While the mine is being destroyed, the old slit reports no change.
        if (!m_slit->Mine()->Destroying())
            m_slit->Changed(ckOther);
    }
    m_slit = Value;
    if (m_slit) {
        m_slit->m_params.push_back(this);
        // Joining also reports a change, so every newly constructed well attached to a slit
        // reports one.
        m_slit->Changed(ckOther);
    }
}

void TSlitParams::Set(std::int16_t& Field, std::int16_t Value)
{
    if (Field == Value)
        return;
    Field = Value;
    if (m_slit)
        m_slit->Changed(ckOther);
}

// Every well setter goes through Set, which reports ckOther on the owning slit only when the value
// differs and a slit exists.
void TSlitParams::SetLength(std::int16_t Value) { Set(m_length, Value); }
void TSlitParams::SetDiameter(std::int16_t Value) { Set(m_diameter, Value); }
void TSlitParams::SetFlow(std::int16_t Value) { Set(m_flow, Value); }
void TSlitParams::SetConcentration(std::int16_t Value) { Set(m_concentration, Value); }
void TSlitParams::SetDepression(std::int16_t Value) { Set(m_depression, Value); }

void TSlitParams::SaveToStream(TByteWriter& Stream) const
{
    Stream.WriteI16(m_length);
    Stream.WriteI16(m_diameter);
    Stream.WriteI16(m_flow);
    Stream.WriteI16(m_concentration);
    Stream.WriteI16(m_depression);
}

void TSlitParams::LoadFromStream(TByteReader& Stream)
{
    m_length = Stream.ReadI16();
    m_diameter = Stream.ReadI16();
    m_flow = Stream.ReadI16();
    m_concentration = Stream.ReadI16();
    m_depression = Stream.ReadI16();
}

TSlit::~TSlit()
{
    // Each deletion runs ~TSlitParams, which calls SetSlit(nullptr) and erases the well from
    // m_params. That removal is what shrinks the list and ends the loop.
    while (!m_params.empty())
        delete m_params.back();
}

TSlitParams* TSlit::Param(int Index) const
{
    // Rejects negative indexes and indexes at or past the count, throwing EListError with the
    // index.
    if (Index < 0 || Index >= ParamCount())
        throw EListError(Index);
    return m_params[std::size_t(Index)];
}

void TSlit::SaveToStream(TByteWriter& Stream) const
{
    TDevice::SaveToStream(Stream);
    // A 32-bit count is followed by 10 bytes per well. For example, 3 wells add 4 + 30 bytes after
    // the common record.
    Stream.WriteI32(ParamCount());
    for (const TSlitParams* p : m_params)
        p->SaveToStream(Stream);
}

void TSlit::LoadFromStream(TByteReader& Stream)
{
    TDevice::LoadFromStream(Stream);
    // Well by well until a read fails; a negative count is no count.
    const std::int32_t n = Stream.ReadI32();
    // A negative count is rejected outright instead of being treated as zero wells.
    if (n < 0)
        throw EReadError();
    for (std::int32_t i = 0; i < n; ++i)
        ReadWhole(new TSlitParams(this), Stream);
}

// ---- gas pipe connection ----------------------------------------------------------------------

void TConnection::SetTemperature(double Value) { Update(this, m_temperature, Value, ckOther); }
void TConnection::SetFlow(double Value) { Update(this, m_flow, Value, ckOther); }
void TConnection::SetConcentration(double Value)
{
    Update(this, m_concentration, Value, ckOther);
}

void TConnection::SaveToStream(TByteWriter& Stream) const
{
    TDevice::SaveToStream(Stream);
    // Stored as flow, concentration, temperature, which differs from the member order. The loader
    // mirrors that order.
    Stream.WriteDouble(m_flow);
    Stream.WriteDouble(m_concentration);
    Stream.WriteDouble(m_temperature);
}

void TConnection::LoadFromStream(TByteReader& Stream)
{
    TDevice::LoadFromStream(Stream);
    m_flow = Stream.ReadDouble();
    m_concentration = Stream.ReadDouble();
    m_temperature = Stream.ReadDouble();
}

// ---- fire engine ------------------------------------------------------------------------------

void TFireMachine::SetAddPressure(double Value) { Update(this, m_addPressure, Value, ckNetwork); }
// Unlike the other kinds' manometers, a fire engine's reading reports ckNetwork, while its volume
// reports ckOther.
void TFireMachine::SetManometer(double Value) { Update(this, m_manometer, Value, ckNetwork); }
void TFireMachine::SetVolume(double Value) { Update(this, m_volume, Value, ckOther); }

void TFireMachine::SaveToStream(TByteWriter& Stream) const
{
    TDevice::SaveToStream(Stream);
    Stream.WriteDouble(m_addPressure);
    Stream.WriteDouble(m_manometer);
    Stream.WriteDouble(m_volume);
}

void TFireMachine::LoadFromStream(TByteReader& Stream)
{
    TDevice::LoadFromStream(Stream);
    m_addPressure = Stream.ReadDouble();
    m_manometer = Stream.ReadDouble();
    m_volume = Stream.ReadDouble();
}

TManometerReadings ManometerReadings(const TDevice& Device)
{
    // Each switch trusts GetKind to match the dynamic type for its static_cast. Every class here
    // returns its own constant.
    switch (Device.GetKind()) {
    case dkPump: {
        const auto& p = static_cast<const TPump&>(Device);
        return {2, p.ManometerBefore(), p.ManometerAfter()};
    }
    case dkReducer: {
        const auto& r = static_cast<const TReducer&>(Device);
        return {2, r.ManometerBefore(), r.ManometerAfter()};
    }
    case dkCrane: return {1, static_cast<const TCrane&>(Device).Manometer(), 0};
    case dkJetBreakTank: return {1, static_cast<const TJetBreakTank&>(Device).Manometer(), 0};
    case dkFireMachine: return {1, static_cast<const TFireMachine&>(Device).Manometer(), 0};
    case dkGate:
    case dkVacuumPump:
    case dkSlit:
    case dkConnection:
    // Kinds without a manometer return a count of 0 with both readings 0.
    case dkNumberDev: return {};
    }
    // Reached only by a value outside the enumerators, which also yields no readings.
    return {};
}

bool SeparatesPressure(const TDevice& Device)
{
    switch (Device.GetKind()) {
    // IsClosed counts an automatic closure as well as a manual one.
    case dkGate: return static_cast<const TGate&>(Device).IsClosed();
    case dkReducer: return !static_cast<const TReducer&>(Device).Off();
    case dkPump: return !static_cast<const TPump&>(Device).Off();
    // A reservoir separates pressure regardless of its settings.
    case dkJetBreakTank: return true;
    case dkCrane:
    case dkVacuumPump:
    case dkSlit:
    case dkConnection:
    case dkNumberDev:
    case dkFireMachine: return false;
    }
    return false;
}
