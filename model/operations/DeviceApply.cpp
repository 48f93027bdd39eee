/*
 * Applies the device dialog's state to the model and copies devices. ApplyDeviceState makes every
 * refusal first: the number, the pipe and kind match, then the page's Check. Only after that does
 * it create or move the device and write to it, so an EDeviceInputError is thrown before anything
 * changes. DuplicateDevice clones a device by saving it to a record and loading that record into a
 * new device.
 */
#include "model/operations/DeviceApply.h"

#include "model/base/ByteStream.h"
#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Pipe.h"

EDeviceInputError::EDeviceInputError(const QString& Message, const QString& Focus)
    : std::runtime_error(Message.toStdString()), m_message(Message), m_focus(Focus)
{
}

void TGateValues::Write(TDevice& Device) const
{
    if (auto* gate = dynamic_cast<TGate*>(&Device))
        gate->SetClosed(Closed);
}

TDevice* ApplyDeviceState(TBranch& Branch, TDevice* Device, const TDeviceFormState& State)
{
    // Connections skip the number check and the number, model and position writes below. Every
    // other kind needs a nonzero number.
    const bool numbered = State.Kind != dkConnection;
    if (numbered && State.Number == 0)
        throw EDeviceInputError(QStringLiteral("Указан неверный номер устройства"),
                                QString::fromLatin1(DeviceNumberField));
    TPipe* pipe = Branch.Pipes()[State.PipeIndex];
    // The dialog offers no apply for these; a device on a pipe that cannot
    // carry it would be a broken model.
    if (!pipe->AcceptsDevice(State.Kind) || (Device && Device->GetKind() != State.Kind))
        throw EDeviceInputError(
            QStringLiteral("Выбранное устройство не поддерживается трубопроводом этого типа"));
    if (State.Page)
        State.Page->Check(Branch, *pipe, State.Position);

    // A null Device means adding. When CreateDevice yields nothing, it is refused as an
    // unsupported kind. An existing device is moved to the chosen pipe only after all checks have
    // passed.
    if (!Device) {
        Device = CreateDevice(&Branch, pipe, State.Kind);
        if (!Device)
            throw EDeviceInputError(
                QStringLiteral("Выбранное устройство не поддерживается трубопроводом этого типа"));
    } else {
        Device->SetPipe(pipe);
    }
    if (State.Page)
        State.Page->Write(*Device);
    if (numbered) {
        Device->SetNumber(State.Number);
        Device->SetPPZNumber(State.PPZNumber.trimmed());
        Device->SetModel(State.Model.trimmed());
        Device->SetPosition(State.Position);
    }
    pipe->Devices().SortBy(0);
    return Device;
}

TDevice* DuplicateDevice(const TDevice& Source, int Direction, double Step, int Number)
{
    TPipe* pipe = Source.Pipe();
    TBranch* branch = Source.Branch();
    TDevice* copy = CreateDevice(branch, pipe, Source.GetKind());
    if (!copy)
        return nullptr;
    // The record carries every stored field of Source, including its number and position, so both
    // are overwritten after loading.
    TByteWriter writer;
    Source.SaveToStream(writer);
    TByteReader reader(writer.Data());
    copy->LoadFromStream(reader);
    const double length = branch->Length();
    // Step is in metres and becomes a fraction of the working. With Step 10, length 200 and
    // Direction -1, the copy sits 0.05 before Source. At length 0 the copy stays at Source's
    // position.
    copy->SetPosition(Source.Position() + (length > 0 ? Direction * Step / length : 0.0));
    copy->SetNumber(Number);
    pipe->Devices().SortBy(0);
    return copy;
}
