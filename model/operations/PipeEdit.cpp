/*
 * Places a pipe along its working and reads the pipe editor's fields into it. The location comes
 * from the pipe's begin and end fractions, where 0 and 1 are the working's nodes, and is changed
 * only through SetExtent. A typed length is turned back into one of those fractions.
 * CommitPipeField reads the text before writing anything, so an unreadable or refused value leaves
 * the pipe as it was.
 */
#include "model/operations/PipeEdit.h"

#include "model/base/Numbers.h"
#include "model/base/Utils.h"
#include "model/document/ColumnValues.h"
#include "model/mine/Branch.h"
#include "model/mine/DiamColors.h"
#include "model/mine/Pipe.h"

#include <algorithm>

// The message is kept as a QString beside the narrowed what() text, so Message returns it without
// converting back.
EPipeInputError::EPipeInputError(const QString& Message)
    : std::runtime_error(Message.toStdString()), m_message(Message)
{
}

int PipeLocation(const TPipe& Pipe)
{
    // A begin past 0 counts as lying from the end node, even when the end is also short of 1.
    if (Pipe.Begin() != 0)
        return plFromEnd;
    if (Pipe.End() != 1)
        return plFromBegin;
    return plThrough;
}

void SetPipeLocation(TPipe& Pipe, int Location)
{
    switch (Location) {
    case plThrough:
        Pipe.SetExtent(1, 0);
        Pipe.SetExtent(2, 1);
        break;
    case plFromBegin:
        // The end moves to the old begin before the begin goes to 0, since the old begin is lost
        // once overwritten; an unknown Location changes nothing.
        if (Pipe.Begin() != 0)
            Pipe.SetExtent(2, Pipe.Begin());
        Pipe.SetExtent(1, 0);
        break;
    case plFromEnd:
        // [0, 0.6] becomes [0.6, 0.6] and then [0.6, 1], the part after the old end.
        if (Pipe.End() != 1)
            Pipe.SetExtent(1, Pipe.End());
        Pipe.SetExtent(2, 1);
        break;
    default:
        break;
    }
}

bool PipeLengthEditable(const TPipe& Pipe)
{
    return PipeExists(&Pipe) && PipeLocation(Pipe) != plThrough && Pipe.Branch()->Length() > 0;
}

QString PipeItemText(const TPipe& Pipe)
{
    switch (Pipe.Kind()) {
    case pkFire:
        return QStringLiteral("Пожарно-оросительный");
    case pkDrainage:
        return QStringLiteral("Водоотливный");
    case pkAir:
        return QStringLiteral("Воздухопровод");
    default:
        return QStringLiteral("Газопровод №%1").arg(static_cast<const TGasPipe&>(Pipe).Number());
    }
}

QString PipeAbsentText(const TPipe& Pipe)
{
    return PipeItemText(Pipe) + (Pipe.Kind() == pkAir ? QStringLiteral(" отсутствует")
                                                      : QStringLiteral(" трубопровод отсутствует"));
}

std::vector<int> PipeDiameterChoices(const TDiamColorController& Colors)
{
    std::vector<int> diameters;
    diameters.reserve(Colors.Count());
    for (int i = 0; i < Colors.Count(); ++i)
        diameters.push_back(Colors.Item(i).Diameter());
    // Sorted, then duplicates dropped: {150, 100, 150} gives {100, 150}.
    std::sort(diameters.begin(), diameters.end());
    diameters.erase(std::unique(diameters.begin(), diameters.end()), diameters.end());
    if (diameters.empty())
        diameters.push_back(100);
    return diameters;
}

int ReboundPipeIndex(int Previous, int Count)
{
    if (Previous < 0)
        return 0;
    if (Previous >= Count)
        return pkAir;
    return Previous;
}

namespace {

// The filter's items with their kinds: the last one is the degassing well
// its text names, not the kind of its index.
struct TFilterItem {
    const char16_t* Text;
    int Kind;
};
constexpr TFilterItem FilterItems[] = {
    {u"Все устройства", dkAll},
    {u"Насосы", dkPump},
    {u"Гидроредукторы", dkReducer},
    {u"Задвижки", dkGate},
    {u"Краны", dkCrane},
    {u"Резервуары (БРС)", dkJetBreakTank},
    {u"Дегазационная скважина", dkSlit},
};

[[noreturn]] void Refuse(const char16_t* Text)
{
    throw EPipeInputError(QString::fromUtf16(Text));
}

} // namespace

const QStringList& PipeDeviceFilterItems()
{
    static const QStringList items = [] {
        QStringList list;
        for (const TFilterItem& item : FilterItems)
            list << QString::fromUtf16(item.Text);
        return list;
    }();
    return items;
}

int PipeDeviceFilterKind(int FilterIndex)
{
    // An index of -1, or one past the seven items, reads as all kinds.
    if (FilterIndex < 0 || FilterIndex >= int(std::size(FilterItems)))
        return dkAll;
    return FilterItems[FilterIndex].Kind;
}

void CommitPipeField(TPipe& Pipe, TPipeField Field, const QString& Text)
{
    // Lengths stay within what their squares can hold.
    const double value = Field == TPipeField::Length ? ReadCoordinate(Text) : ReadNumber(Text);
    // Any pipe that is not water is taken as a gas pipe; gas stays null for water pipes, so the
    // gas fields skip them.
    auto* gas = Pipe.IsWater() ? nullptr : static_cast<TGasPipe*>(&Pipe);
    switch (Field) {
    case TPipeField::Length: {
        // Written as !(value > 0) so that a NaN is refused too.
        if (!(value > 0))
            Refuse(u"Длина трубопровода должна быть больше 0");
        const double length = Pipe.Branch()->Length();
        if (!(length > 0))
            return;
        // A 200 m working with 50 typed gives 0.25: a pipe from the begin node ends at 0.25, and
        // any other pipe begins at 0.75.
        const double fraction = value / length;
        if (PipeLocation(Pipe) == plFromBegin)
            Pipe.SetExtent(2, fraction);
        else
            Pipe.SetExtent(1, 1 - fraction);
        break;
    }
    case TPipeField::Diameter:
        if (!(value > 0))
            Refuse(u"Диаметр должен быть больше 0");
        // The value is checked first, then the text is read again as a whole number, rounded,
        // within 1 to MaxPipeDiameter.
        Pipe.SetDiameter(ReadWholeNumber(Text, 1, MaxPipeDiameter, TWholePart::Rounded));
        break;
    case TPipeField::KoefR:
        // Only water pipes carry this coefficient; a gas pipe is left unchanged without an error.
        if (!Pipe.IsWater())
            return;
        if (!InRangeF(value, 1, 2))
            Refuse(u"Коэффициент местных сопротивлений может принимать значения от 1 до 2");
        static_cast<TWaterPipe&>(Pipe).SetKoefR(value);
        break;
    case TPipeField::Wall:
        Pipe.SetWall(ReadWholeNumber(Text, 0, MaxPipeWall, TWholePart::Cut));
        break;
    case TPipeField::FixedResistance:
        Pipe.SetFixedResistance(value);
        break;
    case TPipeField::GasFlow:
    case TPipeField::GasConcentration:
        if (!gas)
            return;
        if (!(value > 0))
            Refuse(u"Расход и концентрация смеси должны быть больше 0");
        if (Field == TPipeField::GasFlow)
            gas->SetFlow(value);
        else
            gas->SetConcentration(value);
        break;
    case TPipeField::GasTemperature:
        // The temperature has no range check, so 0 and negative values are written.
        if (gas)
            gas->SetTemperature(value);
        break;
    }
}
