#pragma once
// What the working window's sections tab shows of its result rows: the
// list lines, the section's fields and the chart's bars by quantity.
#include <QChar>
#include <QString>

#include <vector>

class TBranch;
class TDevice;
class THydroBranch;
class THydroBranchList;

// The rows of the working, when its fire-fighting pipe is laid.
std::vector<const THydroBranch*> BranchSections(const THydroBranchList& Rows, const TBranch* Working);

// "№%s - №%s": the numbers of the node or device at each end.
QString SectionLineText(const THydroBranch& Row);
// "Всего участков: " with the count.
QString SectionCountText(int Count);

struct TSectionTexts {
    // "Давление в %s №%d (м):" with "узле" or "устр.".
    QString BeginCaption, EndCaption;
    QString Length, LengthK, Q, Grad100i, R, HeightDiff, PStart, PEnd, Velocity, PressureDiff, Losses;
    bool Filled = false;
};
TSectionTexts SectionTexts(const THydroBranch* Row, QChar DecimalSeparator);

// The value of quantity Tag (0 to 10, the chart's buttons) for a section,
// and the bar's label "%d-%d".
double SectionChartValue(const THydroBranch& Row, int Tag);
QString SectionChartLabel(const THydroBranch& Row);

// The pressures at the working's end nodes while it has result rows: at the
// begin node the start of the first section (the second when the first has
// no length), at the end node the end of the last (or the one before), each
// only where the laid fire pipe reaches that node.
struct TNodePressureTexts {
    QString Begin, End;
    bool BeginKnown = false, EndKnown = false;
};
TNodePressureTexts BranchNodePressures(const THydroBranchList& Rows, const TBranch* Working,
                                       QChar DecimalSeparator);
// The start pressure of a fire-pipe device's own section while its working
// has result rows; empty otherwise.
QString DevicePressureText(const THydroBranchList& Rows, const TDevice& Device, QChar DecimalSeparator);
