#include "model/checks/CheckMessages.h"
#include "model/checks/CheckSupport.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"
#include "model/mine/WalkPrefetch.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {
constexpr int ErrorLimit = 20;

// A key per device: its number, ordered as a signed number, above its index
// in the list.
inline std::uint64_t NumberKey(int Number, size_t Index)
{
    return std::uint64_t(std::uint32_t(Number) ^ 0x80000000u) << 32 | Index;
}

inline int KeyNumber(std::uint64_t Key)
{
    return int(std::uint32_t(Key >> 32) ^ 0x80000000u);
}

// Keys in order of their numbers, equal numbers in list order: a stable
// radix sort on the upper half, in digits of 11 bits; digits that every key
// shares are passed over, and keys already in order (most mines number
// their devices as they are laid) are left as they are.
void SortKeys(std::vector<std::uint64_t>& Keys)
{
    if (std::is_sorted(Keys.begin(), Keys.end()))
        return;
    std::vector<std::uint64_t> other(Keys.size());
    for (int shift = 32; shift < 64; shift += 11) {
        const int bits = std::min(11, 64 - shift);
        const std::uint64_t mask = (std::uint64_t(1) << bits) - 1;
        std::vector<size_t> start(size_t(mask) + 2, 0);
        for (std::uint64_t k : Keys)
            ++start[size_t((k >> shift) & mask) + 1];
        if (start[size_t((Keys.front() >> shift) & mask) + 1] == Keys.size())
            continue;
        for (size_t d = 1; d < start.size(); ++d)
            start[d] += start[d - 1];
        for (std::uint64_t k : Keys)
            other[start[size_t((k >> shift) & mask)]++] = k;
        Keys.swap(other);
    }
}

// Stable, by number and then by the number of the working. The devices of a
// big mine lie all over memory: the sort works on the keys, and only devices
// of equal numbers are asked for their workings. Gives the devices in that
// order, and their keys beside them.
std::vector<TDevice*> SortByNumberThenBranch(const std::vector<TDevice*>& Devices,
                                             std::vector<std::uint64_t>& Keys)
{
    const size_t n = Devices.size();
    SortKeys(Keys);
    std::vector<TDevice*> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[i] = Devices[size_t(std::uint32_t(Keys[i]))];
    for (size_t i = 0; i < n;) {
        size_t e = i + 1;
        while (e < n && Keys[e] >> 32 == Keys[i] >> 32)
            ++e;
        if (e - i > 1)
            std::stable_sort(sorted.begin() + std::ptrdiff_t(i), sorted.begin() + std::ptrdiff_t(e),
                             [](const TDevice* a, const TDevice* b) {
                                 return a->Branch()->Number() < b->Branch()->Number();
                             });
        i = e;
    }
    return sorted;
}
} // namespace

// Device numbers must not be 0, nor a node's number, nor another device's.
// Works on one sorted copy, so repeated numbers lie side by side.
void TDocumentChecks::CheckDeviceNumbers(std::uint8_t Mask)
{
    if (m_mine.Branches().IsEmpty() || Mask == 0)
        return;
    TCountRaise busy(m_busyCount);
    TMessageUpdate update(m_messages);
    const int errorsBefore = m_messages.ErrorCount();

    // One walk over the devices, in the lists' order (which is about their
    // order in memory): the keys, and the mark cleared. A walk stopped at the
    // limit leaves the devices after it as they were, so their old marks are
    // kept to be put back.
    std::vector<TDevice*> listed;
    for (int kind = 0; kind < 4; ++kind) {
        if (!(Mask & (1u << kind)))
            continue;
        for (TMineObject* o : m_mine.DeviceLists(kind))
            listed.push_back(static_cast<TDevice*>(o));
    }
    std::vector<std::uint64_t> keys(listed.size());
    std::vector<int> oldOrders(listed.size());
    for (size_t i = 0; i < listed.size(); ++i) {
        if (i + 16 < listed.size())
            PrefetchLine(listed[i + 16]);
        TDevice* d = listed[i];
        keys[i] = NumberKey(d->Number(), i);
        oldOrders[i] = d->Order();
        d->SetOrder(0);
    }
    const std::vector<TDevice*> devices = SortByNumberThenBranch(listed, keys);

    m_messages.AddCheckLine(QStringLiteral("Проверка номеров устройств ... "));
    // The numbers come from the keys, the node numbers from the mine's own
    // index; a device is visited only to be reported.
    int errors = 0;
    for (size_t i = 0; i < devices.size(); ++i) {
        const int number = KeyNumber(keys[i]);
        TDevice* d = devices[i];
        if (number == 0) {
            ++errors;
            m_messages.AddError(CheckText("неверный номер устройства (%d) в выработке %d", number,
                                          d->Branch()->Number()),
                                d);
        }
        if (m_mine.FindUzel(number)) {
            ++errors;
            m_messages.AddError(CheckText("Номер устройства (%d) в выработке %d дублирует номер узла",
                                          number, d->Branch()->Number()),
                                d);
        }
        if (errors >= ErrorLimit) {
            for (size_t j = i + 1; j < devices.size(); ++j)
                devices[j]->SetOrder(oldOrders[size_t(std::uint32_t(keys[j]))]);
            break;
        }
    }
    if (errors < ErrorLimit) {
        // The first device of each group of equal numbers is the reference,
        // the others are marked; the limit is looked at between groups only.
        const size_t n = devices.size();
        for (size_t i = 0; i + 1 < n && errors < ErrorLimit;) {
            size_t e = i + 1;
            while (e < n && keys[e] >> 32 == keys[i] >> 32)
                ++e;
            TDevice* ref = devices[i];
            for (size_t j = i + 1; j < e; ++j) {
                TDevice* d = devices[j];
                ++errors;
                d->SetOrder(1);
                m_messages.AddError(
                    CheckText("Номер устройства (%d) в выработке %d дублирует номер другого "
                              "устройства в выработке %d",
                              d->Number(), d->Branch()->Number(), ref->Branch()->Number()),
                    d);
            }
            i = e;
        }
    }
    Step(int(devices.size()));
    if (errors >= ErrorLimit)
        m_messages.AddCheckLine(QStringLiteral("Проверка прервана из-за большого количества ошибок"));
    m_messages.CloseCheckSection(m_messages.ErrorCount() == errorsBefore);
}
