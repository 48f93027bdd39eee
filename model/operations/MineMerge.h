#pragma once
// Joining two mines into a third: the joined mine's node, device and working
// numbers move past the base mine's, its X and Y by a shift; neither source
// changes.
#include <QString>

class TMine;

// The largest number among the base mine's nodes and the devices on its
// fire-fighting pipes, + 1 (1 when it has neither).
int DefaultMergeUzelStart(const TMine& Base);
// The base mine's largest working number + 1 (1 without workings).
int DefaultMergeBranchStart(const TMine& Base);

// The smallest and largest number among the joined mine's nodes and the
// devices on its fire-fighting pipes, or among its workings; both 0 when
// there is none.
struct TNumberSpan {
    long long Smallest = 0;
    long long Largest = 0;
};
TNumberSpan MergeUzelSpan(const TMine& Joined);
TNumberSpan MergeBranchSpan(const TMine& Joined);

// Start - smallest, in 64 bits: the start may carry numbers of either sign.
long long MergeOffset(const TNumberSpan& Span, long long Start);
// False when the start would carry the largest number past 2147483647.
bool MergeStartFits(const TNumberSpan& Span, long long Start);

struct TMergeShift {
    long long UzelOffset = 0;
    long long BranchOffset = 0;
    double DX = 0;
    double DY = 0;
};

// "base + joined" and the remark naming both mines, the shift and both
// remarks.
QString MergedMineName(const TMine& Base, const TMine& Joined);
QString MergedMineRemark(const TMine& Base, const TMine& Joined, double DX, double DY);

// Fills the empty Target: first the base mine's seams, plan positions, nodes
// and workings as copies of their records, then the joined mine's after
// them, shifted through their setters. Name, remark and identity of Target
// are its own. Throws EMineError when an offset carries a number out of the
// integer range.
void MergeMines(const TMine& Base, const TMine& Joined, const TMergeShift& Shift, TMine& Target);
