#pragma once
// What a node or working column shows: the number behind each parameter,
// the text of a cell and of its editor, and the reading of an edited text.
// Shared by the grids, the printed tables and the equipment list.
#include "model/document/ColumnModel.h"

#include <QChar>
#include <QString>

class TUzel;
class TBranch;

// The value of a node column (TUzelParam); 0 for an unknown parameter.
double GetUzelParam(const TUzel& Node, int Param);
// The value of a working column (TBranchParam). The fire-pipe columns read
// the fire-fighting pipe; the texts (comment, plan position, seam) give 0.
double GetBranchParam(const TBranch& Working, int Param);

// Fixed-point with `decimals` digits and the decimal separator given (the
// locale's by default); no group separators, no minus sign on a zero.
QString FormatCellValue(double Value, int Decimals, QChar DecimalSeparator);
QString FormatCellValue(double Value, int Decimals);
// The general float text of editors: the shortest form with up to 15
// significant digits, an exponent ("1E20", "1E-5") beyond that range.
QString FloatToStr(double Value, QChar DecimalSeparator);
QString FloatToStr(double Value);

// Cell texts as the grids paint them.
QString UzelCellText(const TUzel& Node, const TColumnInfo& Column);
// The fire-pipe columns are empty while the pipe is not laid; the seam and
// plan-position columns show the name.
QString BranchCellText(const TBranch& Working, const TColumnInfo& Column);

// The text an in-place editor opens with.
QString UzelEditText(const TUzel& Node, int Param);
QString BranchEditText(const TBranch& Working, int Param);

// Reading an edited text. Both take the decimal separator given or "."
// (the key filter already turns "," and "." into the separator), blanks
// around the number, a sign, and for floats an exponent. Anything else, an
// empty text, a value out of range or not finite throws EConvertError
// "Неверно указано число".
double GridStrToFloat(const QString& Text, QChar DecimalSeparator);
double GridStrToFloat(const QString& Text);
int GridStrToInt(const QString& Text);
