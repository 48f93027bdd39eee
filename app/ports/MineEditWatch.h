#pragma once
// Calls back once after the mine of a watched document changed, when the
// event loop next runs: by then a freed object is gone and its weak
// references are null, and a burst of changes gives one call.
#include "model/document/DocumentState.h"

#include <QTimer>

#include <functional>
#include <utility>

class TMineEditWatch final : private IDocumentObserver {
public:
    explicit TMineEditWatch(std::function<void()> onEdited) : m_onEdited(std::move(onEdited))
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_onEdited)
                m_onEdited();
        });
    }
    TMineEditWatch(const TMineEditWatch&) = delete;
    TMineEditWatch& operator=(const TMineEditWatch&) = delete;

    // The document whose changes count from now on (null: none); a call
    // still pending for the one before is dropped.
    void Watch(TDocumentState* state)
    {
        m_timer.stop();
        // Let go first: registering again while still registered is ignored.
        m_observation.Reset();
        if (state)
            m_observation = TDocumentObservation(*state, *this);
    }
    bool Pending() const { return m_timer.isActive(); }

private:
    void MineEdited() override
    {
        if (!m_timer.isActive())
            m_timer.start();
    }

    std::function<void()> m_onEdited;
    QTimer m_timer;
    // Last: it goes first, so nothing is told into a half-destroyed watch.
    TDocumentObservation m_observation;
};
