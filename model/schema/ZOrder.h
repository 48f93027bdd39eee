#pragma once
// Moves of the selected workings in the schema's draw list: to the top, to
// the bottom, one step up or down past the next working they overlap. Later
// workings are drawn over earlier ones. The functions take a list and give
// the new one; the caller stores it.
#include <vector>

class TBranch;

enum TZOrderCommand : int { zoToTop = 0, zoToBottom = 1, zoStepUp = 2, zoStepDown = 3 };

// Whether two workings overlap on the schema (points at zoom 1): their
// boxes grown by M meet, and the segments cross or an end point of one
// lies nearer than M to the line through the other. A working without
// both nodes overlaps nothing.
bool BranchesOverlap(const TBranch* I, const TBranch* J, double M);

// The list after the command for the workings whose Selected flag is set;
// an unknown command gives the list back unchanged.
std::vector<TBranch*> MoveZOrder(std::vector<TBranch*> List, int Command, double M);
