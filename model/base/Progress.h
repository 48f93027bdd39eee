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
