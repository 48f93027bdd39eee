#pragma once
// The equipment list without its window: which workings and devices it
// lists, how its device columns read and sort, marking all of a list, the
// switches of every gate, crane, pump or reducer of the mine, and what it
// hands to the printout.
#include <QString>
#include <QStringList>

#include <vector>

class TBranch;
class TDevice;
class TInfoBranchList;
class TInfoDeviceList;
class TMine;
class TMineObjectList;

// ---- filters ---------------------------------------------------------------------

// Pipe slots of the list: the three water pipes, then all gas pipes of a
// working together.
inline constexpr int DevListGasSlot = 3;

struct TDeviceFilter {
    int PipeSlot = 0;
    // A device kind code; 0 keeps all kinds.
    int Kind = 0;
    // The kind's own conditions; each counts only while its kind is chosen.
    bool PumpsOn = true;
    bool PumpsOff = true;
    bool ReducersOn = true;
    bool ReducersOff = true;
    bool OnlyClosed = false;
    bool OnlyConsumers = false;
    bool WithoutBypass = true;
    bool WithBypass = true;
};

// Shown := the mine's workings in list order, less those outside the seam
// (item k > 0 keeps seam index k - 1) and the plan position (the same).
void FilterBranches(const TMine& Mine, int LayerItem, int PLFItem, TInfoBranchList& Shown);

// Shown := the devices on the marked workings of Branches that pass Filter,
// working by working, each pipe's in its order. A water slot needs the pipe
// laid; the gas slot takes every gas pipe of the working.
void FilterDevices(const TInfoBranchList& Branches, const TDeviceFilter& Filter, TInfoDeviceList& Shown);

// When some object of List is not marked, the mine's marks of List's class
// (workings or devices) are cleared and every object of List is marked;
// when all are, all of them are unmarked. Nothing for an empty list.
void ToggleSelectAll(TMineObjectList& List);

// ---- device columns ----------------------------------------------------------------

enum class TDevField {
    Number,
    Kind,
    Model,
    Q1,
    H1,
    Q2,
    H2,
    Direction,
    GateState,
    CraneState,
    CraneFlow,
    CraneMethod,
    TankVolume,
    TankBypass,
    TankFeed,
    TankAddPressure,
    FireAddPressure,
    FireVolume,
    Branch
};

struct TDevColumn {
    QString Caption;
    // Pixels; 0 for the working column, which takes the rest of the grid.
    int Width = 0;
    TDevField Field = TDevField::Number;
};

// Grid columns 1.. of the kind's layout (an unknown kind gets that of all
// equipment): "Номер" first, "Выработка" last.
const std::vector<TDevColumn>& DeviceGridColumns(int Kind);

// The working column: "%d\t(%d, %d)\t%s" with the number, the begin and end
// node numbers and the comment.
QString DeviceBranchText(const TBranch& Working);
// A device's text in a column; empty where the field is not the device's.
QString DeviceFieldText(const TDevice& Device, TDevField Field);

// ---- sorting -----------------------------------------------------------------------

enum class TDevSort {
    None,
    Number,
    Branch,
    Kind,
    GateClosed,
    CraneConsumption,
    CraneFlow,
    CraneMethod,
    FireAddPressure,
    FireVolume
};

// The sort of a column's header; None where the column has none of its own.
TDevSort FieldSort(TDevField Field);
// Three-way, ascending: by number with ties by the working's number, or by
// the key alone. A device without the key (another kind) sorts after those
// with it, a NaN after the numbers; a strict weak order.
int CompareDevices(const TDevice& A, const TDevice& B, TDevSort Sort);
// Stable; None leaves the order.
void SortDevices(TInfoDeviceList& List, TDevSort Sort);

// ---- mass actions ------------------------------------------------------------------

enum class TMassAction { OpenGates, CloseCranes, SwitchOffPumps, SwitchOffReducers };

// "Открыть все задвижки во всей шахте?" and the others.
QString MassActionQuestion(TMassAction Action);
// Every device of the action's kind on the fire-fighting pipes of the mine
// through its setter; how many there were.
int ApplyMassAction(TMine& Mine, TMassAction Action);

// ---- texts -------------------------------------------------------------------------

// " Фильтр устройств (сейчас %d)  ".
QString DeviceFilterCaption(int Count);
// "Удалить %s?" with the kind name and the model in double quotes.
QString AllDevDeleteQuestion(const TDevice& Device);

// What the list hands to the device list printout.
struct TDevicePrintout {
    // Row 0 the captions, then one row per listed device; tabs turned to blanks.
    std::vector<QStringList> Rows;
    // Data rows (from 0) of the marked devices.
    std::vector<int> SelectedRows;
    std::vector<int> ColumnWidths;
    QString LayerText;
    QString PipeText;
    QString KindText;
};
