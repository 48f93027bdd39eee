#pragma once
// The ten kinds of equipment by the codes that files, the clipboard and the
// exchange formats store, and one row of what each kind is.
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

enum TDeviceKind : int {
    dkPump = 1,
    dkReducer = 2,
    dkGate = 3,
    dkCrane = 4,
    dkJetBreakTank = 5,
    dkVacuumPump = 6,
    dkSlit = 7,
    dkConnection = 8,
    dkNumberDev = 9,
    dkFireMachine = 10,
};
inline constexpr int DeviceKindCount = 10;

// The equipment filters number their choices by kind code, every kind first.
inline constexpr int dkAll = 0;

enum class TDevicePipeSide : std::uint8_t { Water, Gas };

struct TDeviceKindTraits {
    TDeviceKind Kind;
    QStringView Name; // as lists and captions show the kind
    QStringView FilterText; // the equipment filter choosing only this kind
    TDevicePipeSide Pipe; // the pipes that carry it
    // Water equipment standing at a node is drawn once more over the nodes.
    bool RedrawnAtNode;
    // It may feed the network (where it stands the pipeline check decides).
    bool WaterSource;
    // The first format version that can hold it; older files leave it out.
    int FirstVersion;
};

// Kind, name, filter text, pipes, redrawn at a node, water source, first
// format version.
inline constexpr std::array<TDeviceKindTraits, DeviceKindCount> DeviceKindTable{{
    {dkPump, u"Насос", u"только насосы", TDevicePipeSide::Water, true, true, 0},
    {dkReducer, u"Гидроредуктор", u"только гидроредукторы", TDevicePipeSide::Water, true, false, 0},
    {dkGate, u"Задвижка", u"только задвижки", TDevicePipeSide::Water, true, false, 0},
    {dkCrane, u"Кран", u"только краны", TDevicePipeSide::Water, true, false, 0},
    {dkJetBreakTank, u"Резервуар (БРС)", u"только резервуары (БРС)", TDevicePipeSide::Water, true, true, 0},
    {dkVacuumPump, u"Вакуум-насос", u"только вакуум-насосы", TDevicePipeSide::Gas, false, false, 0},
    {dkSlit, u"Дегаз. скважина", u"только дегазационные скважины", TDevicePipeSide::Gas, false, false, 0},
    {dkConnection, u"Соединение труб", u"только соединения труб", TDevicePipeSide::Gas, false, false, 0},
    {dkNumberDev, u"Нумерованный узел", u"только нумерован. узлы", TDevicePipeSide::Gas, false, false, 0},
    {dkFireMachine, u"Пожарная машина", u"только пожарные машины", TDevicePipeSide::Water, false, true, 17},
}};

constexpr const TDeviceKindTraits& DeviceKindTraits(TDeviceKind Kind)
{
    return DeviceKindTable[std::size_t(Kind) - 1];
}

constexpr bool IsWaterKind(TDeviceKind Kind)
{
    return DeviceKindTraits(Kind).Pipe == TDevicePipeSide::Water;
}
constexpr bool IsGasKind(TDeviceKind Kind)
{
    return DeviceKindTraits(Kind).Pipe == TDevicePipeSide::Gas;
}
constexpr bool IsRedrawnAtNode(TDeviceKind Kind)
{
    return DeviceKindTraits(Kind).RedrawnAtNode;
}
constexpr bool IsWaterSourceKind(TDeviceKind Kind)
{
    return DeviceKindTraits(Kind).WaterSource;
}

namespace device_kind_detail {
constexpr std::size_t WaterKindCount()
{
    std::size_t n = 0;
    for (const TDeviceKindTraits& row : DeviceKindTable)
        n += row.Pipe == TDevicePipeSide::Water ? 1 : 0;
    return n;
}
} // namespace device_kind_detail

// The kinds a water pipe carries, in code order: what the device editor and
// the equipment list offer.
inline constexpr std::array<TDeviceKind, device_kind_detail::WaterKindCount()> WaterDeviceKinds = [] {
    std::array<TDeviceKind, device_kind_detail::WaterKindCount()> kinds{};
    std::size_t i = 0;
    for (const TDeviceKindTraits& row : DeviceKindTable)
        if (row.Pipe == TDevicePipeSide::Water)
            kinds[i++] = row.Kind;
    return kinds;
}();

// Checked: the kind of exactly this code, none for any other number.
constexpr std::optional<TDeviceKind> DeviceKindFromCode(int Code)
{
    if (Code < dkPump || Code > DeviceKindCount)
        return std::nullopt;
    return TDeviceKind(Code);
}

// A stored device code carries its kind in the low 7 bits; the top bit is
// not read.
inline constexpr int DeviceCodeKindBits = 0x7F;
constexpr std::optional<TDeviceKind> KindOfDeviceCode(int Code)
{
    return DeviceKindFromCode(Code & DeviceCodeKindBits);
}

namespace device_kind_detail {
constexpr bool RowsInCodeOrder()
{
    for (std::size_t i = 0; i < DeviceKindTable.size(); ++i)
        if (DeviceKindTable[i].Kind != int(i) + 1 || DeviceKindTable[i].Name.isEmpty() ||
            DeviceKindTable[i].FilterText.isEmpty() ||
            (DeviceKindTable[i].WaterSource && DeviceKindTable[i].Pipe != TDevicePipeSide::Water))
            return false;
    return true;
}
} // namespace device_kind_detail
static_assert(device_kind_detail::RowsInCodeOrder(),
              "one filled row per kind, in code order; a water source is a water kind");
