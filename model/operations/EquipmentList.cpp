/*
 * Supports the equipment list dialog. FilterBranches narrows the mine's branches by layer and PLF
 * item. FilterDevices collects the devices on the selected branches by pipe slot and by kind
 * conditions. DeviceGridColumns picks the columns for a kind, and DeviceFieldText fills the cells.
 * FieldSort maps a clicked column to a sort key, which CompareDevices and SortDevices use. Mass
 * actions, their questions and the caption and delete texts complete the dialog.
 */
#include "model/operations/EquipmentList.h"

#include "model/document/ColumnValues.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/Pipe.h"

#include <cmath>
#include <unordered_set>

// ---- filters

void FilterBranches(const TMine& Mine, int LayerItem, int PLFItem, TInfoBranchList& Shown)
{
    // One pass that keeps the order: removing misfits one by one from the
    // end of a full copy costs a move of the tail for each of them.
    Shown.Clear();
    for (TMineObject* o : Mine.Branches()) {
        const auto* b = static_cast<const TBranch*>(o);
        // Item 0 means "all". Item k keeps index k-1, so LayerItem 3 keeps layer index 2. Both
        // filters must pass.
        if (LayerItem > 0 && b->LayerIndex() != LayerItem - 1)
            continue;
        if (PLFItem > 0 && b->PLFIndex() != PLFItem - 1)
            continue;
        Shown.Add(o);
    }
}

namespace {

bool PassesKindConditions(const TDevice& d, const TDeviceFilter& f)
{
    // With dkAll every device passes. Otherwise the kind must match before the kind's own flags
    // decide.
    if (f.Kind == dkAll)
        return true;
    if (d.GetKind() != f.Kind)
        return false;
    switch (d.GetKind()) {
    case dkPump: {
        const bool off = static_cast<const TPump&>(d).Off();
        // Pumps that are off show only with PumpsOff, and pumps that are on only with PumpsOn.
        // Clearing both hides every pump.
        return off ? f.PumpsOff : f.PumpsOn;
    }
    case dkReducer: {
        const bool off = static_cast<const TReducer&>(d).Off();
        return off ? f.ReducersOff : f.ReducersOn;
    }
    case dkGate:
        return !f.OnlyClosed || static_cast<const TGate&>(d).Closed();
    case dkCrane: {
        const auto& c = static_cast<const TCrane&>(d);
        // OnlyConsumers keeps cranes that are switched on and have a nonzero flow. A crane that is
        // on with flow 0 is hidden.
        return !f.OnlyConsumers || (c.ConsumptionOn() && c.Flow() != 0);
    }
    case dkJetBreakTank:
        return static_cast<const TJetBreakTank&>(d).BypassFeed() ? f.WithBypass : f.WithoutBypass;
    case dkVacuumPump:
    case dkSlit:
    case dkConnection:
    case dkNumberDev:
    case dkFireMachine:
        // These kinds have no conditions of their own, so matching the kind is enough.
        return true;
    }
    return true;
}

void CollectPipe(const TPipe& pipe, const TDeviceFilter& f, TInfoDeviceList& shown)
{
    // Devices are added in the pipe's own list order.
    for (TMineObject* o : pipe.Devices())
        if (PassesKindConditions(*static_cast<const TDevice*>(o), f))
            shown.Add(o);
}

} // namespace

void FilterDevices(const TInfoBranchList& Branches, const TDeviceFilter& Filter, TInfoDeviceList& Shown)
{
    Shown.Clear();
    for (TMineObject* o : Branches) {
        // Only selected branches contribute devices, whether or not they passed FilterBranches.
        if (!o->Selected())
            continue;
        const TPipeList& pipes = static_cast<const TBranch*>(o)->Pipes();
        // The gas slot takes every non-water pipe of the branch. A lower slot names one water
        // pipe, which counts only while present. A negative slot or one above the gas slot adds
        // nothing.
        if (Filter.PipeSlot == DevListGasSlot) {
            for (const TPipe* p : pipes)
                if (!p->IsWater())
                    CollectPipe(*p, Filter, Shown);
        } else if (Filter.PipeSlot >= 0 && Filter.PipeSlot < DevListGasSlot) {
            const TWaterPipe* w = pipes.Water(Filter.PipeSlot);
            if (w && w->Present())
                CollectPipe(*w, Filter, Shown);
        }
    }
}

void ToggleSelectAll(TMineObjectList& List)
{
    // An empty list, or one outside a mine, changes no selection.
    if (List.IsEmpty() || !List.Mine())
        return;
    TSelectionList& selection = List.Mine()->Selection();
    bool all = true;
    for (const TMineObject* o : List)
        if (!o->Selected()) {
            all = false;
            break;
        }
    // When every listed object is already selected, the toggle removes just those objects and
    // leaves the rest of the selection alone.
    if (all) {
        // In one pass: unmarking each in turn would shift the selection's
        // tail every time.
        const std::unordered_set<const TMineObject*> listed(List.begin(), List.end());
        // The hash set makes each selected object's membership test constant time, so one pass
        // over the selection suffices.
        selection.RemoveIf([&listed](const TMineObject* o) { return listed.count(o) != 0; });
        return;
    }
    // The first object decides which class is cleared from the selection before the list is
    // selected. Selected objects of the other class stay selected.
    if (dynamic_cast<const TDevice*>(List.First()))
        selection.RemoveClass<TDevice>();
    else if (dynamic_cast<const TBranch*>(List.First()))
        selection.RemoveClass<TBranch>();
    for (TMineObject* o : List)
        o->SetSelected(true);
}

// ---- device columns

const std::vector<TDevColumn>& DeviceGridColumns(int Kind)
{
    using F = TDevField;
    const TDevColumn number{QStringLiteral("Номер"), 50, F::Number};
    const TDevColumn branch{QStringLiteral("Выработка"), 0, F::Branch};
    auto layout = [&](std::vector<TDevColumn> own) {
        own.insert(own.begin(), number);
        own.push_back(branch);
        return own;
    };
    // The tables are built once, on the first call, and the references returned stay valid
    // afterwards. Every layout starts with Номер and ends with Выработка.
    static const std::vector<TDevColumn> all = layout({{QStringLiteral("Тип"), 110, F::Kind}});
    static const std::vector<TDevColumn> pumps = layout({{QStringLiteral("Модель"), 80, F::Model},
                                                         {QStringLiteral("Q1,\r\nм3/ч"), 40, F::Q1},
                                                         {QStringLiteral("H1,\r\nм"), 40, F::H1},
                                                         {QStringLiteral("Q2,\r\nм3/ч"), 40, F::Q2},
                                                         {QStringLiteral("H2,\r\nм"), 40, F::H2},
                                                         {QStringLiteral("Направление"), 85, F::Direction}});
    static const std::vector<TDevColumn> reducers = layout(
        {{QStringLiteral("Модель"), 80, F::Model}, {QStringLiteral("Направление"), 110, F::Direction}});
    static const std::vector<TDevColumn> gates = layout({{QStringLiteral("Состояние"), 80, F::GateState}});
    static const std::vector<TDevColumn> cranes =
        layout({{QStringLiteral("Состояние"), 80, F::CraneState},
                {QStringLiteral("Расход,\r\nм3/ч"), 50, F::CraneFlow},
                {QStringLiteral("Потребитель"), 100, F::CraneMethod}});
    static const std::vector<TDevColumn> tanks =
        layout({{QStringLiteral("Объем,\r\nм3"), 50, F::TankVolume},
                {QStringLiteral("Обвод"), 45, F::TankBypass},
                {QStringLiteral("Подпитка,\r\nм3/ч"), 60, F::TankFeed},
                {QStringLiteral("Доп.давл.,\r\nм"), 70, F::TankAddPressure}});
    static const std::vector<TDevColumn> engines =
        layout({{QStringLiteral("Доп.давл,\r\nм"), 50, F::FireAddPressure},
                {QStringLiteral("Объем\r\nм3"), 50, F::FireVolume}});
    // A code that maps to no kind, or a kind without columns of its own, gets the general layout
    // with its Тип column.
    if (const auto kind = DeviceKindFromCode(Kind)) {
        switch (*kind) {
        case dkPump:
            return pumps;
        case dkReducer:
            return reducers;
        case dkGate:
            return gates;
        case dkCrane:
            return cranes;
        case dkJetBreakTank:
            return tanks;
        case dkFireMachine:
            return engines;
        case dkVacuumPump:
        case dkSlit:
        case dkConnection:
        case dkNumberDev:
            break;
        }
    }
    return all;
}

QString DeviceBranchText(const TBranch& Working)
{
    // A working numbered 12 between nodes 3 and 4 reads "12\t(3, 4)\t" followed by its remark.
    return QStringLiteral("%1\t(%2, %3)\t%4")
        .arg(Working.Number())
        .arg(Working.BeginNumber())
        .arg(Working.EndNumber())
        .arg(Working.Remark());
}

namespace {

QString DirectionText(int direction)
{
    // Only 0 means towards the end. Every other value reads as towards the begin, matching the
    // pages' TowardsBegin = 1.
    return direction == 0 ? QStringLiteral("В конец") : QStringLiteral("В начало");
}

QString CraneMethodText(int method)
{
    // Indexes 0 to 3 follow the crane page's method list. Any other index shows an empty cell.
    switch (method) {
    case 0:
        return QStringLiteral("Пожарный ствол");
    case 1:
        return QStringLiteral("Вод. завеса");
    case 2:
        return QStringLiteral("АУП");
    case 3:
        return QStringLiteral("Тех. нужды");
    default:
        return QString();
    }
}

} // namespace

QString DeviceFieldText(const TDevice& Device, TDevField Field)
{
    // Each class is cast once. A field of another kind, such as Q1 on a gate, gives an empty cell.
    const auto* pump = dynamic_cast<const TPump*>(&Device);
    const auto* reducer = dynamic_cast<const TReducer*>(&Device);
    const auto* gate = dynamic_cast<const TGate*>(&Device);
    const auto* crane = dynamic_cast<const TCrane*>(&Device);
    const auto* tank = dynamic_cast<const TJetBreakTank*>(&Device);
    const auto* engine = dynamic_cast<const TFireMachine*>(&Device);
    switch (Field) {
    case TDevField::Number:
        return QString::number(Device.Number());
    case TDevField::Kind:
        return Device.KindName();
    case TDevField::Model:
        return Device.Model();
    case TDevField::Q1:
        return pump ? FormatNumber(pump->Q1(), 2) : QString();
    case TDevField::H1:
        return pump ? FormatNumber(pump->H1(), 2) : QString();
    case TDevField::Q2:
        return pump ? FormatNumber(pump->Q2(), 2) : QString();
    case TDevField::H2:
        return pump ? FormatNumber(pump->H2(), 2) : QString();
    case TDevField::Direction:
        if (pump)
            return DirectionText(pump->Direction());
        return reducer ? DirectionText(reducer->Direction()) : QString();
    case TDevField::GateState:
        if (!gate)
            return QString();
        return gate->Closed() ? QStringLiteral("Закрыто") : QStringLiteral("Открыто");
    case TDevField::CraneState:
        if (!crane)
            return QString();
        return crane->ConsumptionOn() ? QStringLiteral("Открыто") : QStringLiteral("Закрыто");
    case TDevField::CraneFlow:
        return crane ? FormatNumber(crane->Flow(), 2) : QString();
    case TDevField::CraneMethod:
        return crane ? CraneMethodText(crane->Method()) : QString();
    case TDevField::TankVolume:
        return tank ? FormatNumber(tank->Volume(), 1) : QString();
    case TDevField::TankBypass:
        if (!tank)
            return QString();
        return tank->BypassFeed() ? QStringLiteral("Да") : QStringLiteral("Нет");
    case TDevField::TankFeed:
        return tank ? FormatNumber(tank->FeedFlow(), 1) : QString();
    case TDevField::TankAddPressure:
        return tank ? FormatNumber(tank->AddPressure(), 1) : QString();
    case TDevField::FireAddPressure:
        // The fire engine fields are shown unrounded through FloatToStr, unlike the fixed decimals
        // of the other numbers.
        return engine ? FloatToStr(engine->AddPressure()) : QString();
    case TDevField::FireVolume:
        return engine ? FloatToStr(engine->Volume()) : QString();
    case TDevField::Branch:
        return Device.Branch() ? DeviceBranchText(*Device.Branch()) : QString();
    }
    return QString();
}

// ---- sorting

TDevSort FieldSort(TDevField Field)
{
    // Columns without a sort key map to None, and SortDevices then leaves the list as it is.
    switch (Field) {
    case TDevField::Number:
        return TDevSort::Number;
    case TDevField::Branch:
        return TDevSort::Branch;
    case TDevField::Kind:
        return TDevSort::Kind;
    case TDevField::GateState:
        return TDevSort::GateClosed;
    case TDevField::CraneState:
        return TDevSort::CraneConsumption;
    case TDevField::CraneFlow:
        return TDevSort::CraneFlow;
    case TDevField::CraneMethod:
        return TDevSort::CraneMethod;
    case TDevField::FireAddPressure:
        return TDevSort::FireAddPressure;
    case TDevField::FireVolume:
        return TDevSort::FireVolume;
    default:
        return TDevSort::None;
    }
}

namespace {

// The sort key of a device: whether it has one, then its value.
struct TDevKey {
    bool Has = false;
    double Value = 0;
};

int BranchNumber(const TDevice& d)
{
    return d.Branch() ? d.Branch()->Number() : 0;
}

// A device lacking the chosen field, such as a gate when sorting by crane flow, gets a key with
// Has false.
TDevKey KeyOf(const TDevice& d, TDevSort sort)
{
    auto key = [](double v) { return TDevKey{true, v}; };
    switch (sort) {
    case TDevSort::Kind:
        return key(d.GetKind());
    case TDevSort::GateClosed:
        if (const auto* g = dynamic_cast<const TGate*>(&d))
            return key(g->Closed() ? 1 : 0);
        break;
    case TDevSort::CraneConsumption:
    case TDevSort::CraneFlow:
    case TDevSort::CraneMethod:
        if (const auto* c = dynamic_cast<const TCrane*>(&d)) {
            if (sort == TDevSort::CraneConsumption)
                return key(c->ConsumptionOn() ? 1 : 0);
            // The method index is compared as a number, in the same order as CraneMethodText's
            // list.
            return key(sort == TDevSort::CraneFlow ? c->Flow() : c->Method());
        }
        break;
    case TDevSort::FireAddPressure:
    case TDevSort::FireVolume:
        if (const auto* f = dynamic_cast<const TFireMachine*>(&d))
            return key(sort == TDevSort::FireVolume ? f->Volume() : f->AddPressure());
        break;
    default:
        break;
    }
    return {};
}

template<class T> int ThreeWay(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

int CompareDevices(const TDevice& A, const TDevice& B, TDevSort Sort)
{
    switch (Sort) {
    case TDevSort::None:
        return 0;
    case TDevSort::Number:
        // Equal numbers fall back to the branch number. A device with no branch counts as branch
        // 0.
        if (const int c = ThreeWay(A.Number(), B.Number()))
            return c;
        return ThreeWay(BranchNumber(A), BranchNumber(B));
    case TDevSort::Branch:
        return ThreeWay(BranchNumber(A), BranchNumber(B));
    default:
        break;
    }
    const TDevKey a = KeyOf(A, Sort);
    const TDevKey b = KeyOf(B, Sort);
    // Devices with a key come before those without, so sorting by crane flow puts every crane
    // ahead of every other kind.
    if (a.Has != b.Has)
        return a.Has ? -1 : 1;
    const bool aNaN = std::isnan(a.Value);
    const bool bNaN = std::isnan(b.Value);
    // NaN values sort after all numbers, and two NaN values are equal. ThreeWay(false, true) is
    // -1, so a real number comes first.
    if (aNaN || bNaN)
        return ThreeWay(aNaN, bNaN);
    return ThreeWay(a.Value, b.Value);
}

void SortDevices(TInfoDeviceList& List, TDevSort Sort)
{
    // Lists with fewer than two devices, and the None sort, are left untouched.
    if (Sort == TDevSort::None || List.Count() < 2)
        return;
    List.Sort([Sort](const TMineObject* a, const TMineObject* b) {
        return CompareDevices(*static_cast<const TDevice*>(a), *static_cast<const TDevice*>(b), Sort);
    });
}

// ---- mass actions

QString MassActionQuestion(TMassAction Action)
{
    // Each action names the whole mine, since ApplyMassAction goes through every fire-pipe device
    // and not just the filtered list.
    switch (Action) {
    case TMassAction::OpenGates:
        return QStringLiteral("Открыть все задвижки во всей шахте?");
    case TMassAction::CloseCranes:
        return QStringLiteral("Закрыть все краны во всей шахте?");
    case TMassAction::SwitchOffPumps:
        return QStringLiteral("Отключить все насосы во всей шахте?");
    case TMassAction::SwitchOffReducers:
        return QStringLiteral("Отключить все редукторы во всей шахте?");
    }
    return QString();
}

int ApplyMassAction(TMine& Mine, TMassAction Action)
{
    // A copy: a setter's change handler may touch the mine's lists.
    std::vector<TMineObject*> devices = Mine.DeviceLists(pkFire).Raw();
    int n = 0;
    // Each device is tested against the action's class, and others are skipped. The count includes
    // devices that were already in the target state.
    for (TMineObject* o : devices) {
        switch (Action) {
        case TMassAction::OpenGates:
            if (auto* g = dynamic_cast<TGate*>(o))
                g->SetClosed(false), ++n;
            break;
        case TMassAction::CloseCranes:
            if (auto* c = dynamic_cast<TCrane*>(o))
                c->SetConsumptionOn(false), ++n;
            break;
        case TMassAction::SwitchOffPumps:
            if (auto* p = dynamic_cast<TPump*>(o))
                p->SetOff(true), ++n;
            break;
        case TMassAction::SwitchOffReducers:
            if (auto* r = dynamic_cast<TReducer*>(o))
                r->SetOff(true), ++n;
            break;
        }
    }
    return n;
}

// ---- texts

QString DeviceFilterCaption(int Count)
{
    // The count is the number of devices currently shown, placed in the filter group's caption.
    return QStringLiteral(" Фильтр устройств (сейчас %1)  ").arg(Count);
}

QString AllDevDeleteQuestion(const TDevice& Device)
{
    // The kind name and the model are quoted as they stand. An empty model gives empty quotes.
    return QStringLiteral("Удалить %1 \"%2\"?").arg(Device.KindName(), Device.Model());
}
