// Texts along a strip moved apart where their stretches are short.
#include "model/geometry/LabelRows.h"

#include <gtest/gtest.h>

TEST(LabelRows, TextsKeepTheirOrderApartInsideTheStrip)
{
    struct Case {
        std::vector<std::pair<int, int>> Spans; // wanted left, width
        std::vector<int> Lefts;
        std::vector<int> Rows;
        bool Fits;
    };
    // A strip from 0 to 100, texts at least 5 apart.
    const Case cases[] = {
        // Room enough: each where it wants to be.
        {{{10, 20}, {60, 20}}, {10, 60}, {0, 0}, true},
        // Two short stretches at the end: pushed back inside, in order.
        {{{40, 20}, {85, 20}, {88, 20}}, {30, 55, 80}, {0, 0, 0}, true},
        // At the start: the first held at 0, the next after it.
        {{{-8, 20}, {-2, 20}, {50, 20}}, {0, 25, 50}, {0, 0, 0}, true},
        // Too many for one row: every other one a row higher.
        {{{0, 30}, {20, 30}, {40, 30}, {60, 30}}, {0, 20, 40, 60}, {0, 1, 0, 1}, true},
        // Not even two rows: apart from the start on, past the end.
        {{{0, 60}, {10, 60}, {20, 60}, {30, 60}}, {0, 0, 65, 65}, {0, 1, 0, 1}, false},
    };
    for (const Case& c : cases) {
        std::vector<TLabelSpan> spans;
        for (auto [want, width] : c.Spans)
            spans.push_back(TLabelSpan{want, width});
        EXPECT_EQ(PlaceLabelRows(spans, 0, 100, 5), c.Fits);
        std::vector<int> lefts, rows;
        for (const TLabelSpan& s : spans) {
            lefts.push_back(s.Left);
            rows.push_back(s.Row);
        }
        EXPECT_EQ(lefts, c.Lefts);
        EXPECT_EQ(rows, c.Rows);
    }
}
