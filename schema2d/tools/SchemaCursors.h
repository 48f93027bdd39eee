#pragma once
// The schema's own cursors, drawn by code once, at the unit's start. The
// values are the pictures' resource numbers; Default is the system arrow.
#include <QCursor>
#include <QString>

enum class TSchemaCursor {
    Default = 0,
    MoveHand = 11,
    ScalePlus = 12,
    ScaleMinus = 13,
    Scale = 14,
    MoveMap = 16,
    ArrowBranch = 20,
    ArrowUzel = 21,
    ArrowDevice = 22,
    Cross = 23,
    Select = 24,
    ArrowRotate = 25,
    TextBlock = 26,
};

void LoadShemaCursors();
// The arrow for the default cursor.
QCursor SchemaCursor(TSchemaCursor cursor);
