#pragma once
// The schema's own cursors by their numbers: 11 "MOVEHAND", 12 "SCALEPLUS",
// 13 "SCALEMINUS", 14 "SCALE", 16 "MOVEMAP", 20 "ARROWBRANCH", 21
// "ARROWUZEL", 22 "ARROWDEVICE", 23 "CROSS", 24 "SELECT", 25 "ArrowRotate",
// 26 "TEXTBLOCK". Drawn by code once, at the unit's start.
#include <QCursor>
#include <QString>

void LoadShemaCursors();
// The arrow for a number without a picture.
QCursor SchemaCursor(int number);
QString SchemaCursorName(int number);
