/*
 * Stores a node's workings in the inline array until a fifth one arrives, then in a heap array
 * that doubles as it fills. m_capacity above kInline tells which member of the union is live.
 */
#include "model/mine/IncidentList.h"

#include "model/mine/Branch.h"
#include "model/mine/MineErrors.h"

#include <algorithm>

TIncidentList::~TIncidentList()
{
    // The heap array exists only once the capacity has gone past kInline.
    if (m_capacity > kInline)
        delete[] m_heap;
}

TMineObject* TIncidentList::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(Index);
    return Data()[Index];
}

TBranch* TIncidentList::GetItem(int Index) const
{
    return static_cast<TBranch*>(Items(Index));
}

int TIncidentList::IndexOf(const TMineObject* Item) const
{
    const auto items = Raw();
    const auto it = std::find(items.begin(), items.end(), Item);
    return it == items.end() ? -1 : int(it - items.begin());
}

void TIncidentList::Add(TMineObject* Item)
{
    if (m_count == m_capacity) {
        const std::uint32_t capacity = m_capacity * 2;
        auto** items = new TMineObject*[capacity];
        // Copies and frees while m_capacity still holds the old value, because Data() picks the
        // storage by it; the capacity goes 4, 8, 16.
        std::copy_n(Data(), m_count, items);
        if (m_capacity > kInline)
            delete[] m_heap;
        m_heap = items;
        m_capacity = capacity;
    }
    Data()[m_count++] = Item;
}

void TIncidentList::ExtractLast(const TMineObject* Item)
{
    TMineObject** items = Data();
    // Searches from the end and shifts the later items down by one, keeping their order; without a
    // match the list stays as it is.
    for (std::uint32_t i = m_count; i-- > 0;) {
        if (items[i] == Item) {
            std::copy(items + i + 1, items + m_count, items + i);
            --m_count;
            return;
        }
    }
}

void TIncidentList::Clear()
{
    if (m_capacity > kInline)
        delete[] m_heap;
    // Back to the inline storage with no entries.
    m_capacity = kInline;
    m_count = 0;
}
