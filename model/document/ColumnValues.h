#pragma once
// What a node or working column shows: the number behind each parameter,
// the text of a cell and of its editor. Numbers go through NumberText.
// Shared by the grids, the printed tables and the equipment list.
#include "model/base/NumberText.h"
#include "model/document/ColumnModel.h"

#include <QChar>
#include <QString>
#include <QStringList>

class TUzel;
class TBranch;
class TMineObjectList;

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
