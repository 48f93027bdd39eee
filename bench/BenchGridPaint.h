#pragma once
// Until the grids are painted: the user's wait for an open ends when the
// node and working grids of the new document show their rows, not when
// the open returns. On a display the paint comes with the window system's
// expose events, so the events are run until every shown grid of the
// active document has painted its rows since the watch began.
#include "app/document/ChildUnit.h"
#include "app/grids/MineGrids.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QWindow>

#include <set>

// Runs the events until the window of `widget` is exposed, so that a timing
// that follows does not take the window system's first map.
inline bool WaitExposed(QWidget& widget, int limitMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!(widget.windowHandle() && widget.windowHandle()->isExposed())) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (timer.elapsed() > limitMs)
            return false;
    }
    QApplication::processEvents();
    return true;
}

class TGridPaintWatch : public QObject {
public:
    TGridPaintWatch() { qApp->installEventFilter(this); }
    ~TGridPaintWatch() override { qApp->removeEventFilter(this); }
    TGridPaintWatch(const TGridPaintWatch&) = delete;
    TGridPaintWatch& operator=(const TGridPaintWatch&) = delete;

    // Runs the events until the shown grids of the active document have all
    // painted with their rows; false when there is no such document, or
    // after `limitMs` (a hang guard only).
    bool Wait(int limitMs = 60000)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            if (AllPainted())
                return true;
            if (timer.elapsed() > limitMs)
                return false;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            if (auto* grid = qobject_cast<TMineGrid*>(watched->parent()))
                if (grid->viewport() == watched && grid->ObjectCount() > 0)
                    m_painted.insert(grid);
        return false;
    }

private:
    bool AllPainted() const
    {
        TChildForm* child = GetActiveChild();
        if (!child)
            return false;
        int shown = 0;
        for (TMineGrid* grid : child->findChildren<TMineGrid*>()) {
            if (!grid->isVisible())
                continue;
            ++shown;
            if (!m_painted.count(grid))
                return false;
        }
        return shown > 0;
    }

    std::set<const QObject*> m_painted;
};
