#pragma once
// Applying the device dialog's choices to the model: the order of checks
// and writes, kept apart from the widgets so that a refused value is known
// to write nothing. Also the copy of a device through its record.
#include <QString>

#include <stdexcept>

class TBranch;
class TDevice;
class TPipe;

// A refused value: its text for the error box and the control that gets the
// focus (an object name; empty for none).
class EDeviceInputError : public std::runtime_error {
public:
    EDeviceInputError(const QString& Message, const QString& Focus = QString());
    const QString& Message() const { return m_message; }
    const QString& Focus() const { return m_focus; }

private:
    QString m_message;
    QString m_focus;
};

// The object name of the number field, where a refused number sends the focus.
inline const char* const DeviceNumberField = "NumberEdit";

// The values of one kind's page: its checks, in order, and the setters they
// feed. The default has neither.
class IDeviceKindValues {
public:
    virtual ~IDeviceKindValues() = default;
    // Throws EDeviceInputError on the first refused value.
    virtual void Check(const TBranch& Branch, const TPipe& Pipe, double Position) const { }
    virtual void Write(TDevice& Device) const { }
};

// The gate's page: nothing to check.
class TGateValues : public IDeviceKindValues {
public:
    bool Closed = false;
    void Write(TDevice& Device) const override;
};

// What the dialog holds when it applies.
struct TDeviceFormState {
    int Kind = 0;
    // Index in the working's pipe list.
    int PipeIndex = 0;
    int Number = 0;
    QString PPZNumber;
    QString Model;
    // Fraction of the working from its begin node.
    double Position = 0;
    // The kind's page; none: no checks and no values of its own.
    const IDeviceKindValues* Page = nullptr;
};

// Number, page checks, then (and only then) the writes: a new device of the
// kind on the chosen pipe when Device is null, else Device moved to that
// pipe; the page's values; number, PPZ number and model trimmed; position;
// the pipe's devices sorted by position. Returns the device written.
TDevice* ApplyDeviceState(TBranch& Branch, TDevice* Device, const TDeviceFormState& State);

// A new device of Source's kind on its pipe with everything of Source read
// back from its record, at Source's position + Direction * Step / the
// working's length, numbered Number; the pipe is sorted by position again.
TDevice* DuplicateDevice(const TDevice& Source, int Direction, double Step, int Number);
