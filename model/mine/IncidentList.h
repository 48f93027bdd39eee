#pragma once
// The workings that meet in a node: a few pointers, held in the node itself
// up to kInline of them and in an array of their own beyond. Read like the
// model lists (Count, Items, iteration); only the node and its workings
// change it.
#include <cstdint>
#include <span>

class TMineObject;
class TBranch;

class TIncidentList {
public:
    TIncidentList() = default;
    ~TIncidentList();
    TIncidentList(const TIncidentList&) = delete;
    TIncidentList& operator=(const TIncidentList&) = delete;

    int Count() const { return int(m_count); }
    bool IsEmpty() const { return m_count == 0; }
    // Throws EListError outside 0..Count()-1.
    TMineObject* Items(int Index) const;
    TBranch* GetItem(int Index) const;
    TBranch* operator[](int Index) const { return GetItem(Index); }
    int IndexOf(const TMineObject* Item) const;
    bool Contains(const TMineObject* Item) const { return IndexOf(Item) >= 0; }

    using const_iterator = TMineObject* const*;
    const_iterator begin() const { return Data(); }
    const_iterator end() const { return Data() + m_count; }
    std::span<TMineObject* const> Raw() const { return {Data(), m_count}; }

private:
    friend class TUzel;
    friend class TBranch;
    void Add(TMineObject* Item);
    // Takes out the last occurrence (a working from the node to itself sits
    // there twice in a row).
    void ExtractLast(const TMineObject* Item);
    void Clear();

    static constexpr std::uint32_t kInline = 4;
    TMineObject* const* Data() const { return m_capacity > kInline ? m_heap : m_inline; }
    TMineObject** Data() { return m_capacity > kInline ? m_heap : m_inline; }

    std::uint32_t m_count = 0;
    std::uint32_t m_capacity = kInline;
    union {
        TMineObject* m_inline[kInline];
        TMineObject** m_heap;
    };
};
