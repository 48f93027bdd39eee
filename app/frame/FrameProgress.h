#pragma once
// The frame window's progress bar and status text for a long operation; a
// frame that went meanwhile is left alone.
#include "app/frame/MainUnit.h"
#include "model/base/Progress.h"

#include <QPointer>

class TFrameProgress : public IProgress {
public:
    explicit TFrameProgress(TMainForm* frame) : m_frame(frame) { }
    void StartProgress(const QString& text, int min, int step, int max) override
    {
        if (m_frame)
            m_frame->StartProgress(text, min, step, max);
    }
    void SetStatusText(const QString& text) override
    {
        if (m_frame)
            m_frame->SetStatusText(text);
    }
    void SetProgress(int position) override
    {
        if (m_frame)
            m_frame->SetProgress(position);
    }
    void StepProgress(int delta) override
    {
        if (m_frame)
            m_frame->StepProgress(delta);
    }
    void EndProgress() override
    {
        if (m_frame)
            m_frame->EndProgress();
    }

private:
    QPointer<TMainForm> m_frame;
};
