#pragma once
// What the node and working properties windows show, without the windows:
// captions, field texts and which fields stand empty in the button face.
// Numbers use the decimal separator given.
#include <QChar>
#include <QString>

#include <vector>

class TBranch;
class TDevice;
class TUzel;
class TWaterPipe;

// ---- node ------------------------------------------------------------------

// "Узел № %d", or "Свойства узла" for null.
QString UzelPropCaption(const TUzel* Node);

struct TUzelPropTexts {
    QString X, Y, Z, Incident;
    bool Surface = false;
    // False: every field empty in the button face.
    bool Filled = false;
};
TUzelPropTexts UzelPropTexts(const TUzel* Node, QChar DecimalSeparator);

// ---- working ---------------------------------------------------------------

// "Ветвь №" and the number, or "Свойства ветви" for null.
QString BranchPropCaption(const TBranch* Working);

struct TBranchParamTexts {
    QString Number, BeginNode, EndNode, Length, Angle, Comment, Layer, PLF;
    // A seam or plan-position index outside the mine's lists: empty field.
    bool LayerKnown = false;
    bool PLFKnown = false;
    bool Filled = false;
};
TBranchParamTexts BranchParamTexts(const TBranch* Working, QChar DecimalSeparator);

// The laid water pipes in the order fire-fighting, drainage, air with
// their names; one entry "нет" with a null pipe when none is laid.
struct TPipeBoxItem {
    QString Text;
    TWaterPipe* Pipe = nullptr;
};
std::vector<TPipeBoxItem> WaterPipeItems(const TBranch* Working);

// "Сквозное", "От конечного узла", "От начального узла" or empty.
QString PipeLocationText(double Begin, double End);
// The resistance line under the pipe's fields.
QString PipeResistanceText(const TWaterPipe& Pipe, QChar DecimalSeparator);

struct TPipeTexts {
    QString Length, Diameter, Koef, Location, Wall, Resistance;
    bool Filled = false;
};
TPipeTexts PipeTexts(const TWaterPipe* Pipe, QChar DecimalSeparator);

// ---- devices ---------------------------------------------------------------

// "%s %d": the kind name and the number.
QString DeviceLineText(const TDevice& Device);
// "Всего устройств: " with the count.
QString DeviceCountText(int Count);

struct TDevicePropTexts {
    QString Model, Number, Elevation;
    QString BeginCaption, EndCaption; // "Расст. от узла " and the node number
    QString FromBegin, FromEnd; // "10,0м, (25,0%)"
    bool Filled = false;
};
// The shares are 100 × the position, so a working of length 0 still reads.
TDevicePropTexts DevicePropTexts(const TBranch* Working, const TDevice* Device, QChar DecimalSeparator);

// One line of a device's kind page: a value, or a picture (a checked or
// unchecked box) when IsPicture.
struct TKindPageRow {
    QString Label;
    QString Value;
    bool IsPicture = false;
    bool Checked = false;
    bool Enabled = true;
};
// The kind page of kinds 1 to 5; empty for every other kind (a fire
// engine shows the common fields only).
std::vector<TKindPageRow> DeviceKindRows(const TDevice& Device, QChar DecimalSeparator);
// "Насос", "Редуктор", "Задвижка", "Кран", "Разрыв струи"; empty otherwise.
QString DeviceKindPageTitle(int Kind);
