#pragma once
// Small tools shared by the checks.
#include "DocumentChecks.h"
#include "Progress.h"

#include <QString>

#include <cstdarg>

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
