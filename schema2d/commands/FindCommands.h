#pragma once
// Find, the blink of a found object and the draw-order commands of the
// schema window, with the entry points through which other windows show an
// object on the schema.
#include "model/mine/ObjectLife.h"

#include <QObject>

class QTimer;
class TBranch;
class TDevice;
class TMineObject;
class TShema2DForm;
class TUzel;

// The blink: idle (timer off, no target), centring (ten ticks of 1 ms,
// each scrolling a tenth of the way to the target), blinking (every 300 ms
// the target's selected state toggles). The target is held weakly: a
// deleted object is no longer touched.
class TShemaBlink : public QObject {
    Q_OBJECT
public:
    static constexpr int CentringTicks = 10;
    static constexpr int BlinkInterval = 300;

    explicit TShemaBlink(TShema2DForm& form);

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
TShemaBlink& ShemaBlink(TShema2DForm& form);

// ActFind: the find dialog, then FindOnShema with its choice.
void RunFindCommand(TShema2DForm& form);
// The found object (null: nothing) is reported, or scrolled to and blinked.
void FindOnShema(TShema2DForm& form, TMineObject* found);
// Tags 100 to the top, 101 to the bottom, 102 one step up, 103 one step down.
void RunZOrderCommand(TShema2DForm& form, int tag);
// A left press or a new find ends a running blink: the selection and the
// current objects are cleared.
void StopBlinking(TShema2DForm& form);

// Other windows point at an object: it comes to the centre and blinks.
// Nothing while the schema window does not exist, nor for null.
void ShowUzelOnShema(TUzel* node);
void ShowBranchOnShema(TBranch* working);
void ShowDeviceOnShema(TDevice* device);
