#pragma once
// The frame window's progress bar and status text as long model operations
// (the checks, the free-number search) drive it. Null means no progress.
#include <QString>

class IProgress {
public:
    virtual ~IProgress() = default;
    // Position becomes Min; then the status text.
    virtual void StartProgress(const QString& Text, int Min, int Step, int Max) = 0;
    virtual void SetStatusText(const QString& Text) = 0;
    virtual void SetProgress(int Position) = 0;
    virtual void StepProgress(int Delta) = 0;
    virtual void EndProgress() = 0;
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
