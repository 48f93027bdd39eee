#pragma once
// Where a device sits along its working as the device dialog shows and
// reads it: the three position texts, the typed entries with their unit
// letter, and which of the neighbour and duplicate buttons make sense.
#include <QChar>
#include <QString>

class TBranch;
class TDevice;
class TPipe;

// The edits, by their tags.
enum TPositionField : int { pfFromBegin = 0, pfFromEnd = 1, pfElevation = 2, pfStep = 3 };

// The texts of the edits from the begin node, from the end node and of the
// elevation at fraction P: metres with one decimal when both end nodes
// exist, else percent and an empty elevation.
struct TPositionTexts {
    QString FromBegin;
    QString FromEnd;
    QString Elevation;
};
TPositionTexts PositionTexts(const TBranch& Branch, double P, QChar DecimalSeparator);
// "%.1f м".
QString MetresText(double Value, QChar DecimalSeparator);

// A typed entry of one of the four edits. Its last character is the unit:
// a digit or a decimal sign a plain number (percent on a working of length
// 0, metres otherwise), "%" percent, "м"/"М" metres (refused at length 0).
// Tags 0 to 2 give the new fraction, clamped to 0..1 (Current when the
// entry cannot move the device: no elevations to compare); tag 3 gives the
// step in metres. Anything unreadable throws EConvertError
// "Неверно указано число".
double ReadPositionEntry(const QString& Text, int Tag, const TBranch& Branch, double Current,
                         QChar DecimalSeparator);

// Previous and next device of the pipe from the edited one (null while
// adding) at fraction P.
struct TNeighbourEnabling {
    bool Previous = false;
    bool Next = false;
};
TNeighbourEnabling NeighbourEnabling(const TPipe& Pipe, const TDevice* Edited, double P);

// A copy Step metres to either side stays on the pipe.
struct TDuplicateEnabling {
    bool Left = false;
    bool Right = false;
};
TDuplicateEnabling DuplicateEnabling(const TPipe& Pipe, double Length, double P, double Step);
