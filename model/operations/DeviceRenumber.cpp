#include "model/operations/DeviceRenumber.h"

#include "model/base/Numbers.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/FreeNumberList.h"
#include "model/mine/Mine.h"
#include "model/mine/MineErrors.h"
#include "model/mine/Pipe.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace {

// The used numbers as the automatic free-number pick without tail sees
// them, kept up to date as devices move: the smallest positive number not
// used, when it lies below the largest used one. Picking once per device
// by a pass over all numbers would be quadratic on big mines.
class TUsedNumbers {
public:
    explicit TUsedNumbers(const std::vector<int>& Used) : m_limit(Used.size() + 1)
    {
        // The first free number is at most Count + 1 and stays so: the
        // count of used numbers does not change.
        std::vector<bool> taken(m_limit + 1, false);
        for (const int v : Used) {
            ++m_counts[v];
            if (v >= 1 && size_t(v) <= m_limit)
                taken[size_t(v)] = true;
        }
        for (size_t n = 1; n <= m_limit; ++n)
            if (!taken[n])
                m_free.insert(int(n));
    }

    int FirstFree() const
    {
        const int first = *m_free.begin();
        if (m_counts.empty() || first >= m_counts.rbegin()->first)
            return -1;
        return first;
    }

    void Move(int From, int To)
    {
        auto it = m_counts.find(From);
        if (--it->second == 0) {
            m_counts.erase(it);
            if (From >= 1 && size_t(From) <= m_limit)
                m_free.insert(From);
        }
        ++m_counts[To];
        m_free.erase(To);
    }

private:
    size_t m_limit;
    std::map<int, int> m_counts;
    std::set<int> m_free;
};

} // namespace

long long RenumberStart(const TMine& Mine)
{
    long long largest = 0;
    for (const TMineObject* o : Mine.Uzels())
        largest = std::max<long long>(largest, o->Number());
    return Mine.Uzels().Count() ? largest + 1 : 1;
}

std::vector<TDevice*> RenumberOrder(const TMine& Mine)
{
    std::vector<TDevice*> devices;
    const TInfoDeviceList& list = Mine.DeviceLists(pkFire);
    devices.reserve(size_t(list.Count()));
    for (TMineObject* o : list)
        devices.push_back(static_cast<TDevice*>(o));
    std::stable_sort(devices.begin(), devices.end(), [](const TDevice* a, const TDevice* b) {
        const int wa = a->Branch() ? a->Branch()->Number() : 0;
        const int wb = b->Branch() ? b->Branch()->Number() : 0;
        if (wa != wb)
            return wa < wb;
        return CompareDouble(a->Position(), b->Position()) < 0;
    });
    return devices;
}

void RenumberDevices(TMine& Mine, TRenumberMode Mode)
{
    const std::vector<TDevice*> devices = RenumberOrder(Mine);
    const long long start = RenumberStart(Mine);
    if (!devices.empty() && start + (long long)(devices.size()) - 1 > std::numeric_limits<int>::max())
        throw EMineError(QStringLiteral("Неверно указано число"));
    for (size_t i = 0; i < devices.size(); ++i)
        devices[i]->SetNumber(int(start + (long long)(i)));
    if (Mode != TRenumberMode::FillFree || devices.empty())
        return;
    TUsedNumbers used(CollectUsedNumbers(Mine, nkUzels | nkWaterDevices));
    if (used.FirstFree() < 0)
        return;
    for (TDevice* d : devices) {
        const int free = used.FirstFree();
        // No gap left below the largest number: the rest keep theirs.
        if (free < 0)
            break;
        used.Move(d->Number(), free);
        d->SetNumber(free);
    }
}
