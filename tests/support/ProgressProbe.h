#pragma once
// What the frame's progress bar shows while a long step runs: each paint of
// the bar with its position, whether the hourglass was up, and whether a
// widget the test watches had been painted by then (the screen drawn
// before the step).
#include "app/frame/FrameStatusBar.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QWidget>

#include <functional>
#include <set>
#include <vector>

class TProgressProbe : public QObject {
public:
    struct TPaint {
        int Position;
        bool Wait;
        bool WatchedBefore;
    };

    explicit TProgressProbe(TProgressBar* bar, std::function<bool(QWidget*)> watched = {})
        : m_bar(bar), m_watched(std::move(watched))
    {
        qApp->installEventFilter(this);
    }
    ~TProgressProbe() override { qApp->removeEventFilter(this); }

    static bool WaitShown()
    {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c && c->shape() == Qt::WaitCursor;
    }
    // Positions strictly between the bar's ends that a paint showed.
    int InnerPositions() const
    {
        std::set<int> seen;
        for (const TPaint& p : Paints)
            if (p.Position > m_bar->Minimum() && p.Position < m_bar->Maximum())
                seen.insert(p.Position);
        return int(seen.size());
    }
    bool AllWithWaitCursor() const
    {
        for (const TPaint& p : Paints)
            if (!p.Wait)
                return false;
        return !Paints.empty();
    }
    bool Rising() const
    {
        for (size_t i = 1; i < Paints.size(); ++i)
            if (Paints[i].Position < Paints[i - 1].Position)
                return false;
        return true;
    }

    std::vector<TPaint> Paints;
    bool WatchedPainted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (w == m_bar)
            Paints.push_back({m_bar->Position(), WaitShown(), WatchedPainted});
        else if (m_watched && m_watched(w))
            WatchedPainted = true;
        return false;
    }

private:
    TProgressBar* m_bar;
    std::function<bool(QWidget*)> m_watched;
};
