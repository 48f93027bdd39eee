/*
 * Runs a window's blink on one timer. Tick scrolls the view for CentringTicks ticks, then toggles
 * the target's selection every BlinkInterval. The blink is a direct child QObject of the form.
 * SchemaBlink finds or makes it, and StopBlinking ends it, clearing the selection only when
 * something was running.
 */
#include "schema2d/window/SchemaBlink.h"

#include "model/base/Numbers.h"
#include "model/document/DocumentState.h"
#include "model/mine/Mine.h"
#include "schema2d/window/Shema2DForm.h"

#include <QTimer>

TSchemaBlink::TSchemaBlink(TShema2DForm& form) : QObject(&form), m_form(form)
{
    setObjectName(QStringLiteral("SchemaBlink"));
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer"));
    m_timer->setInterval(1);
    connect(m_timer, &QTimer::timeout, this, &TSchemaBlink::Tick);
}

void TSchemaBlink::SetTarget(TMineObject* object)
{
    m_target = object ? object->WeakRef() : TMineObjectRef{};
}

bool TSchemaBlink::Running() const
{
    // A target set before Start already counts as running.
    return m_timer->isActive() || !m_target.IsNull();
}

void TSchemaBlink::Reset()
{
    m_timer->setInterval(1);
    Ticks = 0;
    Blinking = false;
}

void TSchemaBlink::Start()
{
    m_timer->start();
}

bool TSchemaBlink::Stop()
{
    // Taken before the state is cleared, because the caller acts on it.
    const bool running = Running();
    Blinking = false;
    m_target = {};
    m_timer->stop();
    return running;
}

void TSchemaBlink::Tick()
{
    if (Ticks < CentringTicks) {
        ++Ticks;
        const TSchemaView& view = m_form.View();
        // Each tick moves the scroll by the integer form of the step, not by the exact fraction.
        m_form.ScrollTo(view.ScrollX() + RoundInt(StepX), view.ScrollY() + RoundInt(StepY));
        m_form.UpdateScrollBars();
        m_form.RedrawAll();
        return;
    }
    // Set on every blinking tick. The first one replaces the 1 ms centring interval.
    m_timer->setInterval(BlinkInterval);
    Blinking = true;
    // Only an object of the shown mine: a deleted one reads null, and one
    // of a document the window no longer shows is left alone.
    TMineObject* target = m_target.Get();
    const TDocumentState* doc = m_form.View().Document();
    if (target && doc && target->Mine() == &doc->Mine())
        target->SetSelected(!target->Selected());
    m_form.Repaint();
}

TSchemaBlink& SchemaBlink(TShema2DForm& form)
{
    // Only direct children are searched, so a blink parented to another widget is not reused.
    if (auto* blink = form.findChild<TSchemaBlink*>(QString(), Qt::FindDirectChildrenOnly))
        return *blink;
    return *new TSchemaBlink(form);
}

void StopBlinking(TShema2DForm& form)
{
    auto* blink = form.findChild<TSchemaBlink*>(QString(), Qt::FindDirectChildrenOnly);
    // An idle blink leaves the selection alone: a shift press adds to it.
    if (!blink || !blink->Stop())
        return;
    form.ClearSelection(true, true);
    form.Repaint();
}
