#pragma once
// What a node or working column shows: one row per column kind gives its
// texts and flags, the number behind it, the text of a cell and of its
// editor, whether it has widest texts, and the list's sort key. Numbers go
// through NumberText. Shared by the grids, the printed tables, the
// equipment list and the frame's sort actions.
#include "model/base/NumberText.h"
#include "model/document/ColumnModel.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <stdexcept>

class TUzel;
class TBranch;
class TMineObjectList;

// The keys the in-place editor of a column admits besides Backspace, the
// digits and Enter.
enum class TColumnKeys : std::uint8_t {
    Integer,       // none
    Decimal,       // the decimal separator ("," and "." become it)
    SignedDecimal, // the separator and "-"
    Any,           // every key
};

// A value typed into a column that the model refuses; what() is the
// message.
class EColumnValueError : public std::runtime_error {
public:
    explicit EColumnValueError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

struct TUzelColumn {
    TUzelParam Kind = upCount;
    TColumnTexts Texts;
    double (*Value)(const TUzel& Node) = nullptr;
    TColumnKeys Keys = TColumnKeys::Integer;
    // The text typed into the column's editor onto the node; throws
    // EConvertError for a text that is no number.
    void (*Apply)(TUzel& Node, const QString& Text) = nullptr;
    // The plan coordinate the edit moves, which the 2D schema follows.
    bool PlanX = false;
    bool PlanY = false;
    // The key of TCustomUzelList::SortBy.
    int SortKey = -1;
    // Width in the printed node table, cm.
    double PrintWidth = 0;
};

// What a working cell shows.
enum class TBranchCell : std::uint8_t {
    Number,   // the value with the column's decimals
    FirePipe, // the same while the fire-fighting pipe is laid, else blank
    Text,     // the row's Text
};

// What the in-place editor of a working column opens with.
enum class TBranchEdit : std::uint8_t {
    Value,         // the value's shortest text
    Text,          // the row's Text
    ValueWhileLaid // the value while the fire-fighting pipe is laid, else empty
};

struct TBranchColumn {
    TBranchParam Kind = bpCount;
    TColumnTexts Texts;
    // 0 for the text columns.
    double (*Value)(const TBranch& Working) = nullptr;
    TBranchCell Cell = TBranchCell::Number;
    QString (*Text)(const TBranch& Working) = nullptr;
    TBranchEdit Edit = TBranchEdit::Value;
    TColumnKeys Keys = TColumnKeys::Decimal;
    // The text typed into the column's editor onto the working; throws
    // EConvertError for a text that is no number and EColumnValueError for
    // a refused value. Null for a column that is not edited.
    void (*Apply)(TBranch& Working, const QString& Text) = nullptr;
    // The edit moves the working's ends: the views hear of it.
    bool Relinks = false;
    // An editable column that may be edited only while the fire-fighting
    // pipe is laid.
    bool EditedWhileLaid = false;
    // The key of TCustomBranchList::SortBy; -1: the header does not sort.
    int SortKey = -1;
};

// The row of a kind; a kind outside the enum throws std::out_of_range.
const TUzelColumn& UzelColumn(TUzelParam Kind);
const TBranchColumn& BranchColumn(TBranchParam Kind);
// The row of a stored code; null for a code that is no kind.
const TUzelColumn* FindUzelColumn(int Param);
const TBranchColumn* FindBranchColumn(int Param);

// The list's sort key of a node or working column kind; -1 for a kind
// whose header does not sort, for another stored code and for the result
// columns (the results page sorts by its own keys).
int ColumnSortKey(TColumnGroup Group, int Param);

// What a printable key becomes in the editor of a column; a null character
// when it is swallowed.
QChar FilterColumnKey(TColumnKeys Keys, QChar Key);

// The value of a node column (TUzelParam); 0 for an unknown parameter.
double GetUzelParam(const TUzel& Node, int Param);
// The value of a working column (TBranchParam). The fire-pipe columns read
// the fire-fighting pipe; the texts (comment, plan position, seam) give 0.
double GetBranchParam(const TBranch& Working, int Param);

// Cell texts as the grids paint them.
QString UzelCellText(const TUzel& Node, const TColumnInfo& Column);
// The fire-pipe columns are empty while the pipe is not laid; the seam and
// plan-position columns show the name.
QString BranchCellText(const TBranch& Working, const TColumnInfo& Column);

// The widest texts a number column shows for the objects: those of its
// smallest and its largest value, the longest there are whatever lies
// between. Empty for a text column and where no object shows a number.
QStringList WidestUzelCellTexts(const TMineObjectList& Nodes, const TColumnInfo& Column);
QStringList WidestBranchCellTexts(const TMineObjectList& Workings, const TColumnInfo& Column);

// The text an in-place editor opens with.
QString UzelEditText(const TUzel& Node, int Param);
QString BranchEditText(const TBranch& Working, int Param);
