/*
 * Turns nodes, workings, water pipes and devices into the strings and flags their property windows
 * show. Each builder takes an object that may be null and returns a struct. Its Filled flag stays
 * false, with the texts empty, when there is nothing to show. Numbers go through Fixed, so the
 * caller's decimal separator appears. Device kind pages test the device against each concrete type
 * and list labelled value or picture rows, some enabled only by the state of a checkbox row.
 */
#include "model/operations/PropertyTexts.h"

#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

namespace {

QString Fixed(double Value, int Decimals, QChar Separator)
{
    // QString::number with 'f' always writes a point, so the point is swapped for the separator:
    // 12.34 with 1 decimal and ',' gives "12,3".
    QString text = QString::number(Value, 'f', Decimals);
    if (Separator != u'.')
        text.replace(u'.', Separator);
    return text;
}

QString Fixed1(double Value, QChar Separator)
{
    return Fixed(Value, 1, Separator);
}

QString DistanceText(double Metres, double Percent, QChar Separator)
{
    return Fixed1(Metres, Separator) + QStringLiteral("м, (") + Fixed1(Percent, Separator) +
           QStringLiteral("%)");
}

} // namespace

QString UzelPropCaption(const TUzel* Node)
{
    return Node ? QStringLiteral("Узел № %1").arg(Node->Number()) : QStringLiteral("Свойства узла");
}

TUzelPropTexts UzelPropTexts(const TUzel* Node, QChar DecimalSeparator)
{
    TUzelPropTexts t;
    // A null node returns the default struct: empty texts, with Surface and Filled false.
    if (!Node)
        return t;
    t.X = Fixed1(Node->GetX(), DecimalSeparator);
    t.Y = Fixed1(Node->GetY(), DecimalSeparator);
    t.Z = Fixed1(Node->GetZ(), DecimalSeparator);
    t.Incident = QString::number(Node->BranchCount());
    t.Surface = Node->Surface();
    t.Filled = true;
    return t;
}

QString BranchPropCaption(const TBranch* Working)
{
    return Working ? QStringLiteral("Ветвь №") + QString::number(Working->Number())
                   : QStringLiteral("Свойства ветви");
}

TBranchParamTexts BranchParamTexts(const TBranch* Working, QChar DecimalSeparator)
{
    TBranchParamTexts t;
    if (!Working)
        return t;
    t.Number = QString::number(Working->Number());
    t.BeginNode = QString::number(Working->BeginNumber());
    t.EndNode = QString::number(Working->EndNumber());
    t.Length = Fixed1(Working->Length(), DecimalSeparator);
    t.Angle = Fixed1(Working->Angle(), DecimalSeparator);
    t.Comment = Working->Remark();
    // Without a mine both names stay empty and their Known flags false, as for an index outside
    // the lists.
    if (const TMine* mine = Working->Mine()) {
        const int layer = Working->LayerIndex();
        if (layer >= 0 && layer < mine->Layers().Count()) {
            t.Layer = mine->Layers()[layer]->Name();
            t.LayerKnown = true;
        }
        const int plf = Working->PLFIndex();
        if (plf >= 0 && plf < mine->PLFPositions().Count()) {
            t.PLF = mine->PLFPositions()[plf]->Name();
            t.PLFKnown = true;
        }
    }
    t.Filled = true;
    return t;
}

std::vector<TPipeBoxItem> WaterPipeItems(const TBranch* Working)
{
    // names is indexed by the kind value itself.
    static const char* const names[] = {"пожарно-оросительный", "водоотливный", "воздухопроводный"};
    std::vector<TPipeBoxItem> items;
    if (Working)
        for (std::uint8_t kind : {pkFire, pkDrainage, pkAir})
            if (TWaterPipe* pipe = Working->Pipes().Water(kind); pipe && pipe->Present())
                items.push_back({QString::fromUtf8(names[kind]), pipe});
    // A working with no laid water pipe, or no working at all, still yields one item, so the box
    // is never empty.
    if (items.empty())
        items.push_back({QStringLiteral("нет"), nullptr});
    return items;
}

QString PipeLocationText(double Begin, double End)
{
    // The comparisons are exact: begin above 0 with end below 1, or any value outside [0, 1],
    // gives an empty text.
    if (Begin == 0 && End == 1)
        return QStringLiteral("Сквозное");
    if (Begin > 0 && End == 1)
        return QStringLiteral("От конечного узла");
    if (Begin == 0 && End < 1)
        return QStringLiteral("От начального узла");
    return QString();
}

QString PipeResistanceText(const TWaterPipe& Pipe, QChar DecimalSeparator)
{
    // A nonzero mode shows the stored resistance with two decimals; mode 0 names the computed
    // resistance for new or not-new pipes.
    if (Pipe.ResistanceMode() != 0)
        return QStringLiteral("Удельное сопротивление: ") +
               Fixed(Pipe.FixedResistance(), 2, DecimalSeparator) + QStringLiteral(" с2/м6 ");
    return QStringLiteral("Удельное сопротивление расчитано по СНИП 2.04.02.84 для ") +
           (Pipe.OldPipes() ? QStringLiteral("неновых труб") : QStringLiteral("новых труб"));
}

TPipeTexts PipeTexts(const TWaterPipe* Pipe, QChar DecimalSeparator)
{
    TPipeTexts t;
    if (!Pipe)
        return t;
    t.Length = Fixed1(Pipe->Length(), DecimalSeparator);
    t.Diameter = QString::number(Pipe->Diameter());
    t.Koef = Fixed(Pipe->KoefR(), 2, DecimalSeparator);
    t.Location = PipeLocationText(Pipe->Begin(), Pipe->End());
    t.Wall = QString::number(Pipe->Wall());
    t.Resistance = PipeResistanceText(*Pipe, DecimalSeparator);
    t.Filled = true;
    return t;
}

QString DeviceLineText(const TDevice& Device)
{
    return QStringLiteral("%1 %2").arg(Device.KindName()).arg(Device.Number());
}

QString DeviceCountText(int Count)
{
    return QStringLiteral("Всего устройств: ") + QString::number(Count);
}

TDevicePropTexts DevicePropTexts(const TBranch* Working, const TDevice* Device, QChar DecimalSeparator)
{
    TDevicePropTexts t;
    t.BeginCaption = QStringLiteral("Расст. от узла ");
    t.EndCaption = QStringLiteral("Расст. от узла ");
    // The captions get their node numbers even when no device is given, so they show for an empty
    // working.
    if (Working) {
        t.BeginCaption += QString::number(Working->BeginNumber());
        t.EndCaption += QString::number(Working->EndNumber());
    }
    if (!Device)
        return t;
    t.Model = Device->Model().isEmpty() ? QStringLiteral("Неизв. модель") : Device->Model();
    t.Number = QString::number(Device->Number());
    t.Elevation = Fixed1(Device->GetZ(), DecimalSeparator);
    // With no working the length is 0, so the metres read 0,0 while the percentages still follow
    // the position.
    const double length = Working ? Working->Length() : 0;
    const double p = Device->Position();
    // A 40 m working at position 0.25 gives "10,0м, (25,0%)" from the begin node and "30,0м,
    // (75,0%)" from the end node.
    t.FromBegin = DistanceText(length * p, 100 * p, DecimalSeparator);
    t.FromEnd = DistanceText(length - length * p, 100 - 100 * p, DecimalSeparator);
    t.Filled = true;
    return t;
}

namespace {

QString DirectionText(std::uint8_t Direction)
{
    // Direction 0 reads toward the end node, 1 toward the begin node, and any other value is
    // empty.
    return Direction == 0   ? QStringLiteral("к конечному узлу")
           : Direction == 1 ? QStringLiteral("к начальному узлу")
                            : QString();
}

QString CraneMethodText(std::uint8_t Method)
{
    static const char* const methods[] = {"Пожарный ствол", "Водяная завеса", "АУП", "Технологические нужды"};
    // Methods 0 to 3 have names; any other code shows empty.
    return Method < 4 ? QString::fromUtf8(methods[Method]) : QString();
}

TKindPageRow Value(const char* Label, const QString& Text, bool Enabled = true)
{
    // Value rows never show a box; Picture rows carry no text and show Checked.
    return {QString::fromUtf8(Label), Text, false, false, Enabled};
}

TKindPageRow Picture(const char* Label, bool Checked, bool Enabled = true)
{
    return {QString::fromUtf8(Label), QString(), true, Checked, Enabled};
}

} // namespace

QString DeviceKindPageTitle(int Kind)
{
    const auto kind = DeviceKindFromCode(Kind);
    // An unknown code gives no title, and the known kinds without a page fall to the same empty
    // result.
    if (!kind)
        return QString();
    switch (*kind) {
    case dkPump: return QStringLiteral("Насос");
    case dkReducer: return QStringLiteral("Редуктор");
    case dkGate: return QStringLiteral("Задвижка");
    case dkCrane: return QStringLiteral("Кран");
    case dkJetBreakTank: return QStringLiteral("Разрыв струи");
    case dkVacuumPump:
    case dkSlit:
    case dkConnection:
    case dkNumberDev:
    case dkFireMachine: break; // no page of parameters
    }
    return QString();
}

std::vector<TKindPageRow> DeviceKindRows(const TDevice& Device, QChar DecimalSeparator)
{
    const QChar s = DecimalSeparator;
    std::vector<TKindPageRow> rows;
    // The device is tried against each concrete type in turn; a device of none of them returns no
    // rows.
    if (const auto* pump = dynamic_cast<const TPump*>(&Device)) {
        // Manometer readings use two decimals, the other values one.
        rows = {Value("Q1 (м3/ч)", Fixed1(pump->Q1(), s)),
                Value("H1 (м)", Fixed1(pump->H1(), s)),
                Value("Q2 (м3/ч)", Fixed1(pump->Q2(), s)),
                Value("H2 (м)", Fixed1(pump->H2(), s)),
                Value("A", Fixed1(pump->A(), s)),
                Value("B", Fixed1(pump->B(), s)),
                Value("Направление", DirectionText(pump->Direction())),
                Picture("Выключен", pump->Off()),
                Value("Манометр 1 (слева)", Fixed(pump->ManometerBefore(), 2, s)),
                Value("Манометр 2 (справа)", Fixed(pump->ManometerAfter(), 2, s))};
    } else if (const auto* reducer = dynamic_cast<const TReducer*>(&Device)) {
        rows = {Value("Направление", DirectionText(reducer->Direction())),
                Value("Запорное давление на выходе (м)", Fixed1(reducer->LockPressure(), s)),
                Picture("Выключен", reducer->Off()),
                Value("Манометр 1 (слева)", Fixed(reducer->ManometerBefore(), 2, s)),
                Value("Манометр 2 (справа)", Fixed(reducer->ManometerAfter(), 2, s))};
    } else if (const auto* gate = dynamic_cast<const TGate*>(&Device)) {
        rows = {Picture("Закрыта", gate->Closed())};
    } else if (const auto* crane = dynamic_cast<const TCrane*>(&Device)) {
        const bool on = crane->ConsumptionOn();
        const bool washer = crane->WasherInstalled();
        // The method and flow rows are enabled only while consumption is on, and the washer
        // diameter only while a washer is fitted.
        rows = {Picture("Расход воды", on),
                Value("Способ", CraneMethodText(crane->Method()), on),
                Value("Расход (м3/ч)", Fixed1(crane->Flow(), s), on),
                Picture("Шайба", washer),
                Value("Диаметр шайбы (мм)", Fixed1(crane->WasherDiameter(), s), washer),
                Value("Манометр (м)", Fixed(crane->Manometer(), 2, s))};
    } else if (const auto* tank = dynamic_cast<const TJetBreakTank*>(&Device)) {
        const bool bypass = tank->BypassFeed();
        // Feed flow is enabled only without bypass feed and the added pressure only with it, so
        // exactly one of the two is enabled.
        rows = {Value("Объем (м3)", Fixed1(tank->Volume(), s)), Picture("Подпитка по обводу", bypass),
                Value("Расход подпитки (м3/ч)", Fixed1(tank->FeedFlow(), s), !bypass),
                Value("Добавочный напор (м)", Fixed1(tank->AddPressure(), s), bypass),
                Value("Манометр (м)", Fixed(tank->Manometer(), 2, s))};
    }
    return rows;
}
