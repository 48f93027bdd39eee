#pragma once
// The blink of an object found or shown on the schema, ended by a press.
#include "model/mine/ObjectLife.h"

#include <QObject>

class QTimer;
class TMineObject;
class TShema2DForm;

// The blink: idle (timer off, no target), centring (ten ticks of 1 ms,
// each scrolling a tenth of the way to the target), blinking (every 300 ms
// the target's selected state toggles). The target is held weakly: a
// deleted object is no longer touched.
class TSchemaBlink : public QObject {
    Q_OBJECT
public:
    static constexpr int CentringTicks = 10;
    static constexpr int BlinkInterval = 300;

    explicit TSchemaBlink(TShema2DForm& form);

    TMineObject* Target() const { return m_target.Get(); }
    void SetTarget(TMineObject* object);
    QTimer* Timer() const { return m_timer; }
    bool Running() const;
    // Back to the start of centring: interval 1 ms, no ticks, not blinking.
    void Reset();
    void Start();
    // Timer off, no target; whether a blink was running.
    bool Stop();

    double StepX = 0;
    double StepY = 0;
    int Ticks = 0;
    bool Blinking = false;

public Q_SLOTS:
    void Tick();

private:
    TShema2DForm& m_form;
    QTimer* m_timer = nullptr;
    TMineObjectRef m_target;
};

// The window's blink, made on first use.
TSchemaBlink& SchemaBlink(TShema2DForm& form);

// A left press or a new find ends a running blink: the selection and the
// current objects are cleared.
void StopBlinking(TShema2DForm& form);
