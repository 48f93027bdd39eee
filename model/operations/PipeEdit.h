#pragma once
// What the pipe editor does to a working's pipes without its window: where
// a pipe lies along the working, the reading and checking of its fields,
// the choices its lists offer and the kind codes behind the device filter.
#include <QChar>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

class TDiamColorController;
class TPipe;

// A refused field value; its text goes to the error box.
class EPipeInputError : public std::runtime_error {
public:
    explicit EPipeInputError(const QString& Message);
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

// Where a pipe lies: over the whole working, from its begin node, from its
// end node.
enum TPipeLocation : int { plThrough = 0, plFromBegin = 1, plFromEnd = 2 };

// From begin at 0 (else from the end node), end at 1 (else from the begin
// node); through when both.
int PipeLocation(const TPipe& Pipe);
// Through: [0, 1]. From the begin node: the part before the old begin
// becomes the pipe ([0.3, 1] gives [0, 0.3]); from the end node, the part
// after the old end. Every step goes through SetExtent, so the devices
// stay on the pipe.
void SetPipeLocation(TPipe& Pipe, int Location);
// The length field may be typed: a laid pipe that does not run through, on
// a working longer than 0.
bool PipeLengthEditable(const TPipe& Pipe);

// The list item of the pipe at Index of its working's list:
// "Пожарно-оросительный", "Водоотливный", "Воздухопровод", "Газопровод №%d".
QString PipeItemText(const TPipe& Pipe);
// What the parts strip writes for a water pipe that is not laid.
QString PipeAbsentText(const TPipe& Pipe);

// The diameters of the mine's table ascending, or 100 alone.
std::vector<int> PipeDiameterChoices(const TDiamColorController& Colors);
// The pipe index selected after rebinding to a working with Count pipes:
// none becomes the fire pipe, one beyond the list the air pipe.
int ReboundPipeIndex(int Previous, int Count);

// The device filter's items and the kind code of each (0 all kinds).
const QStringList& PipeDeviceFilterItems();
int PipeDeviceFilterKind(int FilterIndex);

// What the diameter and wall fields hold (six and three digits), in mm.
constexpr int MaxPipeDiameter = 999999;
constexpr int MaxPipeWall = 999;

// The fields whose text is committed when it is left.
enum class TPipeField {
    Length,
    Diameter,
    KoefR,
    Wall,
    FixedResistance,
    GasFlow,
    GasConcentration,
    GasTemperature
};
// Reads Text (the decimal separator given, or ".") into the field of the
// pipe. An unreadable text throws EConvertError, a value out of the field's
// range EPipeInputError; nothing is written then. The length sets the end
// the location leaves free.
void CommitPipeField(TPipe& Pipe, TPipeField Field, const QString& Text);
