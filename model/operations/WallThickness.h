#pragma once
// The laid fire-fighting pipes of a mine grouped by their diameter and wall,
// and a new diameter and wall given to each group at once.
#include "model/mine/MineLists.h"

#include <memory>
#include <vector>

class TMine;

struct TWallGroup {
    int Diameter = 0; // mm
    int Wall = 0; // mm
    int NewDiameter = 0;
    int NewWall = 0;
    // The workings whose fire-fighting pipe has this pair, in list order.
    std::unique_ptr<TInfoBranchList> Workings;
};

using TWallGroups = std::vector<TWallGroup>;

// One group per distinct pair, in order of first appearance along the
// mine's working list; the new pair starts as the present one.
TWallGroups BuildWallGroups(TMine& Mine);

// The first group whose new wall leaves no bore (2 x wall >= diameter);
// -1 when every group is sound.
int FindBadWallGroup(const TWallGroups& Groups);

// Sets the wall, then the diameter, of every group's pipes; nothing at all
// when a group is unsound. The unsound group, or -1 when applied.
int ApplyWallGroups(const TWallGroups& Groups);
