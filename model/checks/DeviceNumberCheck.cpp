#include "model/checks/CheckMessages.h"
#include "model/checks/CheckSupport.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {
constexpr int ErrorLimit = 20;

// Stable, by number and then by the number of the working. The devices of a
// big mine lie all over memory: the sort works on keys made in one walk,
// and only devices of equal numbers are asked for their workings.
void SortByNumberThenBranch(std::vector<TDevice*>& Devices)
{
    const size_t n = Devices.size();
    std::vector<std::uint64_t> keys(n);
    for (size_t i = 0; i < n; ++i) {
        if (i + 16 < n)
            __builtin_prefetch(Devices[i + 16]);
        keys[i] = std::uint64_t(std::uint32_t(Devices[i]->Number()) ^ 0x80000000u) << 32 | i;
    }
    std::sort(keys.begin(), keys.end());
    std::vector<TDevice*> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[i] = Devices[size_t(std::uint32_t(keys[i]))];
    for (size_t i = 0; i < n;) {
        size_t e = i + 1;
        while (e < n && keys[e] >> 32 == keys[i] >> 32)
            ++e;
        if (e - i > 1)
            std::stable_sort(sorted.begin() + std::ptrdiff_t(i), sorted.begin() + std::ptrdiff_t(e),
                             [](const TDevice* a, const TDevice* b) {
                                 return a->Branch()->Number() < b->Branch()->Number();
                             });
        i = e;
    }
    Devices = std::move(sorted);
}
} // namespace

// Device numbers must not be 0, nor a node's number, nor another device's.
// Works on one sorted copy, so repeated numbers lie side by side; the node
// numbers go into a hash set.
void TDocumentChecks::CheckDeviceNumbers(std::uint8_t Mask)
{
    if (m_mine.Branches().IsEmpty() || Mask == 0)
        return;
    TCountRaise busy(m_busyCount);
    TMessageUpdate update(m_messages);
    const int errorsBefore = m_messages.ErrorCount();

    std::vector<TDevice*> devices;
    for (int kind = 0; kind < 4; ++kind) {
        if (!(Mask & (1u << kind)))
            continue;
        for (TMineObject* o : m_mine.DeviceLists(kind))
            devices.push_back(static_cast<TDevice*>(o));
    }
    SortByNumberThenBranch(devices);

    m_messages.AddCheckLine(QStringLiteral("Проверка номеров устройств ... "));
    std::vector<int> nodeNumbers;
    nodeNumbers.reserve(size_t(m_mine.Uzels().Count()));
    int lo = INT_MAX, hi = INT_MIN;
    const auto& uzels = m_mine.Uzels().Raw();
    for (size_t i = 0; i < uzels.size(); ++i) {
        if (i + 16 < uzels.size())
            __builtin_prefetch(uzels[i + 16]);
        const TMineObject* u = uzels[i];
        nodeNumbers.push_back(u->Number());
        lo = std::min(lo, u->Number());
        hi = std::max(hi, u->Number());
    }
    TIntMap uzelNumbers(nodeNumbers.size(), lo, hi);
    for (int number : nodeNumbers)
        uzelNumbers.TryEmplace(number, 0);

    int errors = 0;
    for (size_t i = 0; i < devices.size(); ++i) {
        if (i + 16 < devices.size())
            __builtin_prefetch(devices[i + 16]);
        TDevice* d = devices[i];
        d->SetOrder(0);
        if (d->Number() == 0) {
            ++errors;
            m_messages.AddError(CheckText("неверный номер устройства (%d) в выработке %d",
                                          d->Number(), d->Branch()->Number()),
                                d);
        }
        if (uzelNumbers.Contains(d->Number())) {
            ++errors;
            m_messages.AddError(CheckText("Номер устройства (%d) в выработке %d дублирует номер узла",
                                          d->Number(), d->Branch()->Number()),
                                d);
        }
        if (errors >= ErrorLimit)
            break;
    }
    if (errors < ErrorLimit) {
        // The first device of each group of equal numbers is the reference;
        // the limit is looked at between groups only.
        const size_t n = devices.size();
        for (size_t i = 0; i + 1 < n && errors < ErrorLimit; ++i) {
            if (i + 16 < n)
                __builtin_prefetch(devices[i + 16]);
            TDevice* ref = devices[i];
            if (ref->Order() != 0)
                continue;
            for (size_t j = i + 1; j < n && devices[j]->Number() == ref->Number(); ++j) {
                TDevice* d = devices[j];
                ++errors;
                d->SetOrder(1);
                m_messages.AddError(
                    CheckText("Номер устройства (%d) в выработке %d дублирует номер другого "
                              "устройства в выработке %d",
                              d->Number(), d->Branch()->Number(), ref->Branch()->Number()),
                    d);
            }
        }
    }
    Step(int(devices.size()));
    if (errors >= ErrorLimit)
        m_messages.AddCheckLine(QStringLiteral("Проверка прервана из-за большого количества ошибок"));
    m_messages.CloseCheckSection(m_messages.ErrorCount() == errorsBefore);
}
