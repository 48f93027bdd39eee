/*
 * Places texts along one strip. SpreadLabels pushes each text right from its wanted spot, pulls
 * the texts back left under Hi, and packs them from Lo when that still overflows. PlaceLabelRows
 * tries one row first, then splits the spans alternately over two rows.
 */
#include "model/geometry/LabelRows.h"

#include <algorithm>

bool SpreadLabels(std::vector<TLabelSpan*>& Spans, int Lo, int Hi, int Gap)
{
    int next = Lo;
    for (TLabelSpan* s : Spans) {
        s->Left = std::max(s->Want, next);
        next = s->Left + s->Width + Gap;
    }
    // Example with Lo 0, Hi 10, Gap 1 and two widths of 4 wanting 5 and 6: the forward pass gives
    // 5 and 10, and the backward pass gives 6 and 1.
    int limit = Hi;
    for (auto it = Spans.rbegin(); it != Spans.rend(); ++it) {
        (*it)->Left = std::min((*it)->Left, limit - (*it)->Width);
        limit = (*it)->Left - Gap;
    }
    if (Spans.empty() || Spans.front()->Left >= Lo)
        return true;
    next = Lo;
    for (TLabelSpan* s : Spans) {
        s->Left = next;
        next += s->Width + Gap;
    }
    return false;
}

bool SpreadLabels(std::vector<TLabelSpan>& Spans, int Lo, int Hi, int Gap)
{
    std::vector<TLabelSpan*> all;
    for (TLabelSpan& s : Spans)
        all.push_back(&s);
    return SpreadLabels(all, Lo, Hi, Gap);
}

bool PlaceLabelRows(std::vector<TLabelSpan>& Spans, int Lo, int Hi, int Gap)
{
    for (TLabelSpan& s : Spans)
        s.Row = 0;
    if (SpreadLabels(Spans, Lo, Hi, Gap))
        return true;
    std::vector<TLabelSpan*> rows[2];
    for (size_t i = 0; i < Spans.size(); ++i) {
        Spans[i].Row = int(i % 2);
        rows[i % 2].push_back(&Spans[i]);
    }
    const bool first = SpreadLabels(rows[0], Lo, Hi, Gap);
    const bool second = SpreadLabels(rows[1], Lo, Hi, Gap);
    return first && second;
}
