#pragma once
// The values of the device kind pages as the user left them: the checks that
// run before anything is written (the first refusal wins, with the field
// that takes the focus) and the setters in the order the device receives
// them. Texts are kept as typed, so that the checks name what is wrong.
#include "model/mine/ReducerChar.h"
#include "model/operations/DeviceApply.h"

#include <QChar>
#include <QString>

#include <optional>

class TUzel;

// The page edits a refusal sends the focus to.
inline const char* const CraneFlowField = "CraneFlowEdit";
inline const char* const CraneDiameterField = "CraneDiameterEdit";
inline const char* const TankAddPressureField = "TankAddPressureEdit";
inline const char* const TankFeedFlowField = "TankFeedFlowEdit";

struct TDeviceCheckFailure {
    QString Message;
    // Object name of the control that takes the focus; empty: it stays.
    QString Focus;
    friend bool operator==(const TDeviceCheckFailure&, const TDeviceCheckFailure&) = default;
};
using TDeviceCheck = std::optional<TDeviceCheckFailure>;

// Where the device is to stand: the working's end nodes, the extent of the
// pipe and the edited position (fractions of the working).
struct TDevicePlace {
    const TUzel* BeginNode = nullptr;
    const TUzel* EndNode = nullptr;
    double PipeBegin = 0;
    double PipeEnd = 1;
    double Position = 0;
};
TDevicePlace DevicePlace(const TBranch& Branch, const TPipe& Pipe, double Position);

// One step of a spin button or arrow key: Text's number + Step, clamped to
// [Lo, Hi], as the shortest decimal text; none when Text is no number.
std::optional<QString> StepEditValue(const QString& Text, double Step, double Lo, double Hi,
                                     QChar DecimalSeparator);

// What every page shares: the separator its numbers are shown with, and
// the throw of the apply.
class TKindPageValues : public IDeviceKindValues {
public:
    QChar Separator = u'.';
    // The first refused value, or none.
    virtual TDeviceCheck Verify(const TDevicePlace& Place) const = 0;
    // Verify's refusal as EDeviceInputError.
    void Check(const TBranch& Branch, const TPipe& Pipe, double Position) const override;

protected:
    // A number a passed check has seen; 0 for a text no check looked at.
    double Number(const QString& Text) const;
};

class TPumpValues : public TKindPageValues {
public:
    // Q1, H1, Q2, H2, A, B as the pump dialog gave them.
    double Characteristic[6] = {0, 0, 0, 0, 0, 0};
    // The page's H1 field: empty while no characteristic is chosen.
    QString H1Text;
    // "к начальному узлу": direction 1.
    bool TowardsBegin = false;
    bool Off = false;
    QString Manometer1;
    QString Manometer2;

    TDeviceCheck Verify(const TDevicePlace& Place) const override;
    // A, B, Q1, H1, Q2, H2, direction, switched off, manometer 1, manometer 2.
    void Write(TDevice& Device) const override;
};

class TReducerValues : public TKindPageValues {
public:
    // The page's working copy; its model names the reducer.
    TReducerCharacter Character{2, 2};
    double LockPressure = 0;
    bool TowardsBegin = false;
    bool Off = false;
    QString Manometer1;
    QString Manometer2;

    TDeviceCheck Verify(const TDevicePlace& Place) const override;
    // Characteristic, model, locking pressure, direction, switched off, the
    // has-characteristic flag, manometers; then the mine is marked modified
    // with a network change.
    void Write(TDevice& Device) const override;
};

class TCraneValues : public TKindPageValues {
public:
    bool ConsumptionOn = false;
    // Index in the method list.
    int Method = 0;
    // Read even while their fields are disabled.
    QString Flow;
    bool WasherInstalled = false;
    QString WasherDiameter;
    QString Manometer;

    TDeviceCheck Verify(const TDevicePlace& Place) const override;
    void Write(TDevice& Device) const override;
};

class TTankValues : public TKindPageValues {
public:
    bool BypassFeed = false;
    // No number or not above 0: stored as 0.
    QString Volume;
    QString FeedFlow;
    QString AddPressure;
    QString Manometer;

    TDeviceCheck Verify(const TDevicePlace& Place) const override;
    // Volume, bypass feeding, the added pressure (bypass) or the feed flow,
    // manometer.
    void Write(TDevice& Device) const override;
};

class TFireMachineValues : public TKindPageValues {
public:
    // A negative volume is stored as 0.
    QString Volume;
    QString AddPressure;
    QString Manometer;

    TDeviceCheck Verify(const TDevicePlace& Place) const override;
    void Write(TDevice& Device) const override;
};
