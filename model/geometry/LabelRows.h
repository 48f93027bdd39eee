#pragma once
// Texts along a strip, each wanting to stand centred over its own stretch:
// short stretches would put them over one another, so they move apart.
#include <vector>

struct TLabelSpan {
    int Want = 0;  // the left edge that centres it over its stretch
    int Width = 0;
    int Left = 0;  // where it is placed
    int Row = 0;   // 0, or 1 for the row above (see PlaceLabelRows)
};

// The spans in their order, at least Gap apart within [Lo, Hi], each as
// near its wanted place as the others let it. False when they need more
// room than there is: they then run on from Lo past Hi, still apart.
bool SpreadLabels(std::vector<TLabelSpan*>& Spans, int Lo, int Hi, int Gap);
bool SpreadLabels(std::vector<TLabelSpan>& Spans, int Lo, int Hi, int Gap);

// Every span in row 0 when they fit there, else every other one in row 1,
// each row spread as above. False when two rows do not hold them either.
bool PlaceLabelRows(std::vector<TLabelSpan>& Spans, int Lo, int Hi, int Gap);
