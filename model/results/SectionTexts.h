#pragma once
// What the working window's sections tab shows of its result rows: the
// list lines, the section's fields and the chart's bars by quantity.
#include <QChar>
#include <QString>

#include <vector>

class TBranch;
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
