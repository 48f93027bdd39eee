/*
 * Implements the device kind pages' checks and writes. Apply calls Check, which turns the first
 * refusal from a page's Verify into an EDeviceInputError carrying its focus field. Write then
 * feeds the setters of the matching device class and ignores any other class. Each Verify tests
 * the texts that Write later reads through Number, so a number that reaches a setter has already
 * been read once.
 */
#include "model/operations/DeviceKindValues.h"

#include "model/base/Utils.h"
#include "model/checks/PipelineCheck.h"
#include "model/document/ColumnValues.h"
#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"

#include <algorithm>

namespace {

TDeviceCheckFailure Refusal(const char* message, const char* focus = "")
{
    // The message is read as UTF-8 and the focus object name as Latin-1. The default focus is
    // empty, which keeps the focus where it is.
    return {QString::fromUtf8(message), QString::fromLatin1(focus)};
}

bool NonNegative(const QString& Text, QChar Separator)
{
    // Text that is no number counts as refused, the same as a negative value.
    const std::optional<double> v = TryReadNumber(Text);
    return v && *v >= 0;
}

// The two manometers of pumps and reducers.
TDeviceCheck CheckManometers(const QString& First, const QString& Second, QChar Separator)
{
    // Both manometer readings must be numbers of at least 0. The first check that fails gives the
    // same message for either field.
    if (!NonNegative(First, Separator) || !NonNegative(Second, Separator))
        return Refusal("Неверно указано значение манометра");
    return std::nullopt;
}

} // namespace

TDevicePlace DevicePlace(const TBranch& Branch, const TPipe& Pipe, double Position)
{
    return {Branch.BeginNode(), Branch.EndNode(), Pipe.Begin(), Pipe.End(), Position};
}

std::optional<QString> StepEditValue(const QString& Text, double Step, double Lo, double Hi,
                                     QChar DecimalSeparator)
{
    const std::optional<double> v = TryReadNumber(Text);
    if (!v)
        return std::nullopt;
    // For example, "2.5" with Step 1 and a range of 0 to 3 gives 3.5, which is clamped to 3 before
    // it is formatted with the given separator.
    return FloatToStr(std::clamp(*v + Step, Lo, Hi), DecimalSeparator);
}

void TKindPageValues::Check(const TBranch& Branch, const TPipe& Pipe, double Position) const
{
    if (const TDeviceCheck refused = Verify(DevicePlace(Branch, Pipe, Position)))
        throw EDeviceInputError(refused->Message, refused->Focus);
}

double TKindPageValues::Number(const QString& Text) const
{
    // Text that is unreadable gives 0 rather than a refusal. Fields that no check reads, such as
    // the tank's Volume, rely on this.
    return TryReadNumber(Text).value_or(0);
}

// ---- pump ----------------------------------------------------------------------------------

TDeviceCheck TPumpValues::Verify(const TDevicePlace& Place) const
{
    // The model must be chosen before the placement is asked about, because an empty H1 field
    // refuses at once.
    if (H1Text.isEmpty())
        return Refusal("Не указана модель насоса");
    // The extent is widened to the position, so that a pump the strip put
    // beyond the pipe's ends counts as standing at one of them.
    const double p = Place.Position;
    // Example of the widened extent: for a pipe from 0.2 to 0.6 and a pump at 0.7, the extent
    // passed is 0.2 to 0.7, so the pump lies at its end. Values go in as floats. Result 0 lets the
    // manometer check run. Codes 1 to 3 each have their own message, and any other code gives the
    // head-direction refusal.
    switch (CheckPumpPlacement(Place.BeginNode, Place.EndNode, TowardsBegin ? 1 : 0,
                               float(std::min(Place.PipeBegin, p)), float(std::max(Place.PipeEnd, p)),
                               float(p))) {
    case 0:
        break;
    case 1:
        return Refusal("Не допускает располагать насос на конце трубы");
    case 2:
        return Refusal("Узел, в который был помещен насос неопределен.\r\nИзмените положение насоса");
    case 3:
        return Refusal("Узел, в который был помещен насос не является\r\nповерхностным. Измените положение "
                       "насоса");
    default:
        return Refusal("Неправильно указано направление напора для насоса,\r\nустановленного в поверхностный "
                       "узел.\r\nИзмените положение насоса или направление напора");
    }
    return CheckManometers(Manometer1, Manometer2, Separator);
}

void TPumpValues::Write(TDevice& Device) const
{
    auto* pump = dynamic_cast<TPump*>(&Device);
    if (!pump)
        return;
    // A and B (slots 5 and 6) are set before Q1, H1, Q2 and H2. Each slot reads Characteristic at
    // index minus one.
    for (int index : {5, 6, 1, 2, 3, 4})
        pump->SetCharacteristic(index, Characteristic[index - 1]);
    pump->SetDirection(TowardsBegin ? 1 : 0);
    pump->SetOff(Off);
    pump->SetManometer(1, Number(Manometer1));
    pump->SetManometer(2, Number(Manometer2));
}

// ---- hydro-reducer --------------------------------------------------------------------------

TDeviceCheck TReducerValues::Verify(const TDevicePlace& Place) const
{
    if (Character.Model().isEmpty())
        return Refusal("Не указана модель редуктора");
    // The test is exact equality with the pipe's stored ends. A position only near an end passes.
    if (Place.Position == Place.PipeBegin || Place.Position == Place.PipeEnd)
        return Refusal("Не допускает располагать редуктор на конце трубы или в сопряжении выработок");
    return CheckManometers(Manometer1, Manometer2, Separator);
}

void TReducerValues::Write(TDevice& Device) const
{
    auto* reducer = dynamic_cast<TReducer*>(&Device);
    if (!reducer)
        return;
    reducer->SetCharacter(Character);
    reducer->SetModel(Character.Model());
    reducer->SetLockPressure(LockPressure);
    reducer->SetDirection(TowardsBegin ? 1 : 0);
    reducer->SetOff(Off);
    reducer->SetHasCharacter(true);
    reducer->SetManometer(1, Number(Manometer1));
    reducer->SetManometer(2, Number(Manometer2));
    // Only a reducer attached to a mine marks that mine as modified with a network change. The
    // other pages mark nothing here.
    if (TMine* mine = reducer->Mine())
        mine->SetModified(true, ckNetwork);
}

// ---- crane ------------------------------------------------------------------------------------

TDeviceCheck TCraneValues::Verify(const TDevicePlace&) const
{
    // The flow must be readable even while consumption is off. A value of 0 or less is refused
    // only when consumption is on, and then the focus goes to the flow edit.
    const std::optional<double> flow = TryReadNumber(Flow);
    if (!flow)
        return Refusal("Неверно указан расход воды на потребителе");
    if (ConsumptionOn && *flow <= 0)
        return Refusal("При включенном кране расход должен быть больше 0", CraneFlowField);
    // The washer diameter follows the same rule: it must always be a number, and it must be
    // positive only when a washer is installed.
    const std::optional<double> diameter = TryReadNumber(WasherDiameter);
    if (!diameter)
        return Refusal("Неверно указан диаметр дроссельной шайбы");
    if (WasherInstalled && *diameter <= 0)
        return Refusal("Диаметр дроссельной шайбы должен быть больше 0", CraneDiameterField);
    if (!NonNegative(Manometer, Separator))
        return Refusal("Неверно указано значение манометра");
    return std::nullopt;
}

void TCraneValues::Write(TDevice& Device) const
{
    auto* crane = dynamic_cast<TCrane*>(&Device);
    if (!crane)
        return;
    crane->SetConsumptionOn(ConsumptionOn);
    // A method index outside 0 to 3 is clamped. For example, 5 is stored as 3 and -1 as 0.
    crane->SetMethod(std::uint8_t(std::clamp(Method, 0, 3)));
    crane->SetFlow(Number(Flow));
    crane->SetWasherInstalled(WasherInstalled);
    crane->SetWasherDiameter(Number(WasherDiameter));
    crane->SetManometer(Number(Manometer));
}

// ---- jet-break reservoir ------------------------------------------------------------------------

TDeviceCheck TTankValues::Verify(const TDevicePlace&) const
{
    // Only the field that bypass feeding selects is checked. Write likewise stores only that one,
    // so the hidden field's text can stay unreadable.
    if (BypassFeed) {
        if (!TryReadNumber(AddPressure))
            return Refusal("Неверно указано дополнительное давление", TankAddPressureField);
    } else if (!TryReadNumber(FeedFlow)) {
        return Refusal("Неверно указана величина подпитки", TankFeedFlowField);
    }
    if (!NonNegative(Manometer, Separator))
        return Refusal("Неверно указано значение манометра");
    return std::nullopt;
}

void TTankValues::Write(TDevice& Device) const
{
    auto* tank = dynamic_cast<TJetBreakTank*>(&Device);
    if (!tank)
        return;
    // Volume is not checked. Unreadable text or a value of 0 or below is stored as 0.
    const double volume = Number(Volume);
    tank->SetVolume(volume > 0 ? volume : 0);
    tank->SetBypassFeed(BypassFeed);
    if (BypassFeed)
        tank->SetAddPressure(Number(AddPressure));
    else
        tank->SetFeedFlow(Number(FeedFlow));
    tank->SetManometer(Number(Manometer));
}

// ---- fire engine ----------------------------------------------------------------------------------

TDeviceCheck TFireMachineValues::Verify(const TDevicePlace&) const
{
    // The volume only has to be a number. A negative volume passes here and is raised to 0 when
    // written.
    if (!TryReadNumber(Volume))
        return Refusal("Не указан объем воды в машине");
    if (!NonNegative(AddPressure, Separator))
        return Refusal("Неверно указано дополнительное давление ");
    if (!NonNegative(Manometer, Separator))
        return Refusal("Неверно указаны показания манометра");
    return std::nullopt;
}

void TFireMachineValues::Write(TDevice& Device) const
{
    auto* engine = dynamic_cast<TFireMachine*>(&Device);
    if (!engine)
        return;
    engine->SetVolume(std::max(0.0, Number(Volume)));
    engine->SetAddPressure(Number(AddPressure));
    engine->SetManometer(Number(Manometer));
}
