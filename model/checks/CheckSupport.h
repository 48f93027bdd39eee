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

// Ends a progress that was started, when an exception leaves the scope
// before the normal end.
class TProgressEnd {
public:
    explicit TProgressEnd(IProgress* Progress) : m_progress(Progress) {}
    ~TProgressEnd()
    {
        if (m_armed && m_progress)
            m_progress->EndProgress();
    }
    TProgressEnd(const TProgressEnd&) = delete;
    TProgressEnd& operator=(const TProgressEnd&) = delete;
    void Arm() { m_armed = true; }
    // The normal end.
    void End()
    {
        m_armed = false;
        if (m_progress)
            m_progress->EndProgress();
    }

private:
    IProgress* m_progress;
    bool m_armed = false;
};

// Integer keys to integer values in one flat table (open addressing): the
// checks index a whole mine at once and look up each number once or twice.
class TIntMap {
public:
    explicit TIntMap(size_t Expected)
    {
        size_t cap = 16;
        while (cap < Expected * 2)
            cap *= 2;
        m_slots.assign(cap, TSlot{0, Empty});
        m_mask = cap - 1;
    }
    // The value stored for Key, or Value stored now; whether it was new.
    std::pair<int*, bool> TryEmplace(int Key, int Value)
    {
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
    std::vector<TSlot> m_slots;
    size_t m_mask = 0;
};
