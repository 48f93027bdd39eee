#pragma once
// Small tools shared by the checks.
#include "model/base/Progress.h"
#include "model/checks/DocumentChecks.h"

#include <QString>

#include <cstdarg>
#include <cstdint>
#include <vector>

class TBranch;
class TPipe;

// Formats like printf; the format is UTF-8.
QString CheckText(const char* Format, ...);

// Raises a counter for a scope, also when an exception leaves it.
class TCountRaise {
public:
    explicit TCountRaise(int& Counter) : m_counter(Counter) { ++m_counter; }
    ~TCountRaise() { --m_counter; }
    TCountRaise(const TCountRaise&) = delete;
    TCountRaise& operator=(const TCountRaise&) = delete;

private:
    int& m_counter;
};

// Integer keys to integer values in one flat table: the checks index a
// whole mine at once and look up each number once or twice. Numbers are
// mostly dense and met in about their order, so keys in a range not much
// wider than their count go into an array indexed by the key, which a walk
// in number order reads from front to back; others into a hash table (open
// addressing), whose slots a big mine's numbers scatter over memory.
class TIntMap {
public:
    // Every key stored lies in Min..Max.
    TIntMap(size_t Expected, int Min, int Max)
    {
        const std::int64_t range = std::int64_t(Max) - Min + 1;
        if (range > 0 && range <= std::int64_t(4 * Expected + 64)) {
            m_min = Min;
            m_dense.assign(size_t(range), Empty);
            return;
        }
        size_t cap = 16;
        while (cap < Expected * 2)
            cap *= 2;
        m_slots.assign(cap, TSlot{0, Empty});
        m_mask = cap - 1;
    }
    // The value stored for Key, or Value stored now; whether it was new.
    std::pair<int*, bool> TryEmplace(int Key, int Value)
    {
        if (!m_dense.empty()) {
            int& v = m_dense[size_t(std::int64_t(Key) - m_min)];
            const bool fresh = v == Empty;
            if (fresh)
                v = Value;
            return {&v, fresh};
        }
        for (size_t i = Hash(Key);; i = (i + 1) & m_mask) {
            TSlot& s = m_slots[i];
            if (s.Value == Empty) {
                s = {Key, Value};
                return {&s.Value, true};
            }
            if (s.Key == Key)
                return {&s.Value, false};
        }
    }
    bool Contains(int Key) const
    {
        if (!m_dense.empty()) {
            const std::int64_t at = std::int64_t(Key) - m_min;
            return at >= 0 && at < std::int64_t(m_dense.size()) && m_dense[size_t(at)] != Empty;
        }
        for (size_t i = Hash(Key);; i = (i + 1) & m_mask) {
            const TSlot& s = m_slots[i];
            if (s.Value == Empty)
                return false;
            if (s.Key == Key)
                return true;
        }
    }

private:
    static constexpr int Empty = INT32_MIN; // never a stored value
    struct TSlot {
        int Key;
        int Value;
    };
    size_t Hash(int Key) const
    {
        std::uint64_t h = std::uint32_t(Key) * 0x9E3779B97F4A7C15ull;
        return size_t(h >> 32) & m_mask;
    }
    std::vector<int> m_dense;
    int m_min = 0;
    std::vector<TSlot> m_slots;
    size_t m_mask = 0;
};
