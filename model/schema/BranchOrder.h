#pragma once
// The draw order of the workings by elevation: where two workings meet,
// cross or come within the margin of each other in plan, the lower one is
// drawn first. Candidate pairs come from a grid over the plan boxes, the
// relations are kept as adjacency lists and the placement rounds are
// served by heaps, so that large mines stay fast.
#include <cstdint>
#include <functional>
#include <vector>

class IProgress;
class TBranch;
class TMine;
class TSchemaView;

// Of the end points Bj, Ej (from line i), then Bi, Ei (from line j), the one
// nearest to the other segment's carrier line, the earliest on ties, goes
// to (PX, PY); whether it lies nearer than M. A distance that is not a
// number (a segment of no length has no line) never wins.
bool ClosestApproach(double& PX, double& PY, double M, double BiX, double BiY, double EiX, double EiY,
                     double BjX, double BjY, double EjX, double EjY);

struct TBranchOrderStats {
    std::int64_t CandidatePairs = 0; // pairs the grid offered
    std::int64_t BoxPairs = 0; // of them, within the grown plan box
    std::int64_t Relations = 0; // related pairs
    std::int64_t Rounds = 0; // placement rounds run
};

// What a run reports to and how it stays responsive.
struct TBranchOrderRun {
    IProgress* Progress = nullptr;
    // Raised for the whole run, lowered on every exit.
    int* BusyCounter = nullptr;
    // Called once per working while the rows are set up, per working while
    // the pairs are tested and per placement round.
    std::function<void()> ProcessEvents;
    TBranchOrderStats* Stats = nullptr;
};

// The mine's workings in draw order for margin M (metres). Progress, when
// given, runs from its current 0 towards 1000.
std::vector<TBranch*> BranchDrawOrder(const TMine& Mine, double M, const TBranchOrderRun& Run = {});

// Replaces the draw list of the view's document by the order for
// M = 6 x ObjScale, then rebuilds the view's visible list and index. A mine
// without workings keeps its list; the document's modified flag is left
// alone; a failure leaves the old list in place.
void RebuildBranchOrder(TSchemaView& View, const TBranchOrderRun& Run = {});
