#pragma once
// What the result tables show: the number behind each result column of a
// section row, and the texts of the throttle-washer and pressure-shortage
// tables for a crane.
#include <QString>

class TCrane;
class THydroBranch;

// The value of a result column (THydroBranchParam) for a row; 0 for the
// remark column and unknown parameters.
double GetHydroBranchParam(const THydroBranch& Row, int Param);

// Pressure at a crane: the start of its own section when that section has a
// length, else the end of the section before it.
double CranePressure(const TCrane& Crane);

// The washer table: 7 columns, 3-line headers.
inline constexpr int WasherColumnCount = 7;
QString WasherHeader(int Column);
QString WasherCellText(const TCrane& Crane, int Column);

// The pressure-shortage table: 3 columns, 2-line headers.
inline constexpr int LowerColumnCount = 3;
QString LowerHeader(int Column);
QString LowerCellText(const TCrane& Crane, int Column);

// Pressures above this need a washer; below the other the pressure is short.
inline constexpr double WasherPressureLimit = 150;
inline constexpr double LowPressureLimit = 60;
