/*
 * Turns a working's result rows into what its sections tab shows: the list of sections, the field
 * texts of one section, chart values, and the pressures at its end nodes and devices. The
 * working-level texts first go through BranchSections, so a working without a laid fire pipe shows
 * no section data. All numbers use the decimal separator the caller passes in.
 */
#include "model/results/SectionTexts.h"

#include "model/document/ColumnModel.h"
#include "model/document/ColumnValues.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Pipe.h"
#include "model/results/HydroUnit.h"
#include "model/results/ResultValues.h"

std::vector<const THydroBranch*> BranchSections(const THydroBranchList& Rows, const TBranch* Working)
{
    std::vector<const THydroBranch*> out;
    const TWaterPipe* fire = Working ? Working->Pipes().Water(pkFire) : nullptr;
    // No working, no fire pipe, or a pipe that is not laid gives an empty list; otherwise the
    // result is the working's rows in list order.
    if (!fire || !fire->Present())
        return out;
    for (int i = 0; i < Rows.Count(); ++i)
        if (Rows.GetItem(i)->Branch() == Working)
            out.push_back(Rows.GetItem(i));
    return out;
}

namespace {

int EndNumber(const THydroBranch& Row, int End)
{
    return Row.Part() ? Row.Part()->GetEndNumber(End) : 0;
}

} // namespace

QString SectionLineText(const THydroBranch& Row)
{
    return QStringLiteral("№%1 - №%2").arg(EndNumber(Row, 1)).arg(EndNumber(Row, 2));
}

QString SectionCountText(int Count)
{
    return QStringLiteral("Всего участков: %1").arg(Count);
}

TSectionTexts SectionTexts(const THydroBranch* Row, QChar DecimalSeparator)
{
    TSectionTexts t;
    // Without a row or a section the texts stay empty and Filled stays false.
    if (!Row || !Row->Part())
        return t;
    const TWaterPipePart& part = *Row->Part();
    // A section from a device names both its ends "устр."; the first one
    // names its end "узле" only where it reaches the end node.
    const bool fromDevice = part.Device() != nullptr;
    const QString begin = fromDevice ? QStringLiteral("устр.") : QStringLiteral("узле");
    const QString end =
        fromDevice || part.GetPosition(2) != 1 ? QStringLiteral("устр.") : QStringLiteral("узле");
    t.BeginCaption = QStringLiteral("Давление в %1 №%2 (м):").arg(begin).arg(EndNumber(*Row, 1));
    t.EndCaption = QStringLiteral("Давление в %1 №%2 (м):").arg(end).arg(EndNumber(*Row, 2));
    const auto f = [&](int Param, int Decimals) {
        return FormatNumber(GetHydroBranchParam(*Row, Param), Decimals, DecimalSeparator);
    };
    // Lengths, flow and gradient get 2 decimals; the rest get 1.
    t.Length = f(hbpL, 2);
    t.LengthK = f(hbpLk, 2);
    t.Q = f(hbpQ, 2);
    t.Grad100i = f(hbp100i, 2);
    t.R = f(hbpR, 1);
    t.HeightDiff = f(hbpdZ, 1);
    t.PStart = f(hbpP1, 1);
    t.PEnd = f(hbpP2, 1);
    t.Velocity = f(hbpV, 1);
    // End minus start, the same value as chart quantity 4.
    t.PressureDiff = FormatNumber(part.PEnd() - part.PStart(), 1, DecimalSeparator);
    t.Losses = f(hbpDeltaP, 1);
    t.Filled = true;
    return t;
}

double SectionChartValue(const THydroBranch& Row, int Tag)
{
    // Indexed by Tag. Slot 4 has no column and is computed below, so Tag 7, for example, reads
    // hbpP1, the start pressure.
    static const int params[] = {hbpQ, hbpV, hbpR, hbp100i, -1, hbpdZ, hbpDeltaP, hbpP1, hbpP2, hbpL, hbpLk};
    if (Tag < 0 || Tag > 10)
        return 0;
    if (Tag == 4)
        return Row.Part() ? Row.Part()->PEnd() - Row.Part()->PStart() : 0;
    return GetHydroBranchParam(Row, params[Tag]);
}

QString SectionChartLabel(const THydroBranch& Row)
{
    return QStringLiteral("%1-%2").arg(EndNumber(Row, 1)).arg(EndNumber(Row, 2));
}

TNodePressureTexts BranchNodePressures(const THydroBranchList& Rows, const TBranch* Working,
                                       QChar DecimalSeparator)
{
    TNodePressureTexts t;
    // A non-empty result also proves that the working exists and has a laid fire pipe, so both are
    // dereferenced below without checks.
    if (BranchSections(Rows, Working).empty())
        return t;
    const TWaterPipe* fire = Working->Pipes().Water(pkFire);
    const int n = fire->PartCount();
    const auto part = [&](int i) { return static_cast<const TWaterPipePart*>(fire->GetPart(i)); };
    if (fire->Begin() == 0) {
        // A zero-length first section gives no pressure when another follows it: with 3 sections
        // and the first 0 long, the second section's start is shown.
        const TWaterPipePart* first = part(0)->Length() == 0 && n > 1 ? part(1) : part(0);
        t.Begin = FormatNumber(first->PStart(), 1, DecimalSeparator);
        t.BeginKnown = true;
    }
    if (fire->End() == 1) {
        // The same rule at the end: with 3 sections and the last 0 long, the end of part 1 is
        // shown.
        const TWaterPipePart* last = part(n - 1)->Length() == 0 && n > 1 ? part(n - 2) : part(n - 1);
        t.End = FormatNumber(last->PEnd(), 1, DecimalSeparator);
        t.EndKnown = true;
    }
    return t;
}

QString DevicePressureText(const THydroBranchList& Rows, const TDevice& Device, QChar DecimalSeparator)
{
    const auto* part = dynamic_cast<const TWaterPipePart*>(Device.PipePart());
    const TBranch* working = part ? part->Branch() : nullptr;
    // The device's section must be a water pipe section on its working's fire pipe, and that
    // working must have rows.
    if (!working || part->Pipe() != working->Pipes().Water(pkFire) || BranchSections(Rows, working).empty())
        return QString();
    return FormatNumber(part->PStart(), 1, DecimalSeparator);
}
