/*
 * Checks the schema command rules: the picture a pipe button or colouring mode shows, when the
 * results submenu is enabled, and how the working-info, device-info and result-bit values change.
 * It also runs the fit, previous-zoom, selection-box and select-all commands on a TSchemaView
 * bound to a generated mine.
 */
#include "model/schema/SchemaCommands.h"

#include "model/mine/MineLists.h"
#include "model/schema/SchemaSelection.h"
#include "model/schema/SchemaView.h"
#include "tests/model/schema/SchemaTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(SchemaCommandRules, PipeAndColouringPictures)
{
    // Pipe kind -1 is outside 0..3 and still gets a picture, 19.
    const std::pair<int, int> pipes[] = {{0, 16}, {1, 17}, {2, 18}, {3, 50}, {-1, 19}};
    for (auto [kind, image] : pipes) {
        TSchemaCommandState s;
        s.PipeKind = kind;
        EXPECT_EQ(SchemaPipeButton(s).Image, image) << kind;
    }
    const std::pair<int, int> colours[] = {{0, 45}, {1, 0}, {2, 46}, {3, 21}};
    for (auto [paint, image] : colours)
        EXPECT_EQ(ColouringImage(paint), image);
    // The results submenu: never without results, and not for degassing.
    TSchemaCommandState s;
    EXPECT_FALSE(SchemaResultsEnabled(s));
    s.HasResults = true;
    EXPECT_TRUE(SchemaResultsEnabled(s));
    s.PipeKind = 3;
    EXPECT_FALSE(SchemaResultsEnabled(s));
}

TEST(SchemaCommandToggles, WorkingInfoDeviceInfoAndResults)
{
    // The first field's bit 2 marks the info as shown and the second field holds the kind.
    // Choosing the shown kind again clears the bit, and choosing another kind while shown switches
    // the kind and stays shown. Other bits, such as 16 in 19, are kept.
    struct TCase {
        TWorkingInfo before;
        TWorkingInfoKind kind;
        TWorkingInfo after;
    } info[] = {
        {{1, 0}, TWorkingInfoKind::Numbers, {3, 0}}, // numbers on
        {{3, 0}, TWorkingInfoKind::Numbers, {1, 0}}, // numbers twice: off
        {{3, 0}, TWorkingInfoKind::Lengths, {3, 1}}, // lengths after numbers
        {{1, 2}, TWorkingInfoKind::Angles, {3, 2}}, // angles while off
        {{19, 1}, TWorkingInfoKind::Lengths, {17, 1}}, // the comments stay
    };
    for (const TCase& c : info)
        EXPECT_EQ(WorkingInfoAfter(c.before, c.kind), c.after) << int(c.kind);

    // Choosing PPZNumbers while Numbers (1) is on gives 4, so a different kind replaces the shown
    // one instead of turning the info off.
    EXPECT_EQ(DevInfoAfter(0, TDeviceInfoKind::Numbers), 1);
    EXPECT_EQ(DevInfoAfter(DevInfoAfter(0, TDeviceInfoKind::Numbers), TDeviceInfoKind::Numbers), 0);
    EXPECT_EQ(DevInfoAfter(1, TDeviceInfoKind::PPZNumbers), 4);

    // 0x300 shows node results but not part results, while 0x7F, the low seven bits, shows no node
    // results.
    EXPECT_EQ(AllResultBits(false), 0x300);
    EXPECT_FALSE(PartResultsShown(AllResultBits(false)));
    EXPECT_TRUE(UzelResultsShown(AllResultBits(false)));
    EXPECT_TRUE(PartResultsShown(AllResultBits(true)));
    EXPECT_FALSE(UzelResultsShown(0x7F));
}

struct SchemaZoomCommands : ::testing::Test {
    TDocumentState doc;
    TSchemaView view;
    TSettingsParams params{view.Settings};

    // Node i+1 sits at x 100 + 400·(i mod 5), y 100 + 300·(i div 5), five to a row, and branch i
    // joins node i to node i+1. For 15 nodes that spans x 100..1700 and y 100..700.
    void Bind(int nodes)
    {
        for (int i = 0; i < nodes; ++i)
            AddUzelAt(doc, i + 1, 100 + 400 * (i % 5), 100 + 300 * (i / 5));
        for (int i = 1; i < nodes; ++i)
            AddBranch(doc, i, i, i + 1);
        view.SetDocument(&doc);
        view.ClientWidth = 600;
        view.ClientHeight = 400;
        view.SetZoom(2);
        view.RecalcExtents();
        view.UpdateScrollBars();
        // The scroll to (150, 90) at zoom 2 gives the fit a position to move back from and to
        // keep.
        view.ScrollTo(150, 90);
    }
};

TEST_F(SchemaZoomCommands, FitPutsTheWholeSchemaInViewAndPreviousReturns)
{
    Bind(15);
    const TPoint start{view.ScrollX(), view.ScrollY()};
    ASSERT_NE(start.X, 0);
    FitWholeSchema(view);
    EXPECT_EQ(view.ScrollX(), 0);
    EXPECT_EQ(view.ScrollY(), 0);
    EXPECT_DOUBLE_EQ(view.PrevZoom(), 2);
    EXPECT_EQ(view.KeptScroll, start);
    // Half a pixel of slack allows for rounding in the fitted zoom.
    EXPECT_LE(view.ContentWidth(), view.ClientWidth + 0.5);
    EXPECT_LE(view.ContentHeight(), view.ClientHeight + 0.5);
    const double fitted = view.Zoom();

    // Each call swaps the current zoom and scroll with the kept ones, so repeated calls alternate
    // between the start and the fitted view.
    PreviousSchemaZoom(view);
    EXPECT_DOUBLE_EQ(view.Zoom(), 2);
    EXPECT_EQ(view.ScrollX(), start.X);
    EXPECT_EQ(view.ScrollY(), start.Y);
    PreviousSchemaZoom(view);
    EXPECT_DOUBLE_EQ(view.Zoom(), fitted);
    EXPECT_EQ(view.ScrollX(), 0);
    PreviousSchemaZoom(view);
    EXPECT_DOUBLE_EQ(view.Zoom(), 2);
    EXPECT_EQ(view.ScrollX(), start.X);
}

TEST_F(SchemaZoomCommands, AnEmptySchemaDoesNotHangTheFit)
{
    // No nodes are added, so the fit meets an empty extent.
    view.SetDocument(&doc);
    view.ClientWidth = 600;
    view.ClientHeight = 400;
    view.SetZoom(1);
    view.RecalcExtents();
    FitWholeSchema(view);
    EXPECT_TRUE(std::isfinite(view.Zoom()));
    EXPECT_GT(view.Zoom(), 0);
    // A box too small for the margins gives the smallest zoom.
    view.ClientWidth = 10;
    Bind(3);
    // Bind sets ClientWidth back to 600, so the narrow width is set again after it.
    view.ClientWidth = 10;
    FitWholeSchema(view);
    EXPECT_DOUBLE_EQ(view.Zoom(), 0.01);
}

TEST_F(SchemaZoomCommands, SelectionBoxTakesOnlySelectedNodes)
{
    Bind(6);
    TFloatRect box;
    doc.Mine().Branches()[0]->SetSelected(true);
    // A selected branch alone gives no box.
    EXPECT_FALSE(SelectedUzelBox(doc.Mine(), box));
    TMineObject* a = doc.Mine().Uzels()[1];
    TMineObject* b = doc.Mine().Uzels()[5];
    a->SetSelected(true);
    b->SetSelected(true);
    ASSERT_TRUE(SelectedUzelBox(doc.Mine(), box));
    // Node 2 lies right of node 6 and above it.
    EXPECT_EQ(box, (TFloatRect{b->GetX2D(), a->GetY2D(), a->GetX2D(), b->GetY2D()}));
}

TEST_F(SchemaZoomCommands, SelectAllByChoice)
{
    Bind(6);
    TMine& mine = doc.Mine();
    // A working without its end node is not selected.
    auto* loose = new TBranch(&mine, 50, 1, 99);
    // Branch 50 runs from node 1 to node 99, which does not exist. It is put on the schema and the
    // visible list is rebuilt, so select-all meets it.
    doc.SetBranchOnSchema(true, loose, false);
    view.BuildVisibleBranches();
    // Choice 0 selects workings and nodes, 1 only the five chain workings, and 2 only the six
    // nodes. The first of each chosen kind becomes current.
    struct TCase {
        int choice;
        int workings;
        int nodes;
        bool firstWorkingCurrent;
        bool firstNodeCurrent;
    } cases[] = {{0, 5, 6, true, true}, {1, 5, 0, true, false}, {2, 0, 6, false, true}};
    for (const TCase& c : cases) {
        mine.Selection().Clear();
        TSchemaCurrent current;
        SelectAllOnSchema(mine, view.VisibleBranches(), c.choice, current);
        EXPECT_EQ(mine.Selection().UzelCount(), c.nodes) << c.choice;
        EXPECT_EQ(mine.Selection().OtherCount(), c.workings) << c.choice;
        EXPECT_FALSE(loose->Selected());
        EXPECT_EQ(current.Branch != nullptr, c.firstWorkingCurrent) << c.choice;
        EXPECT_EQ(current.Uzel, c.firstNodeCurrent ? mine.Uzels()[0] : nullptr) << c.choice;
    }
    // Nodes alone keep what was selected and a current node.
    mine.Selection().Clear();
    // Choice 2 must keep this selected branch and the fourth node as current.
    mine.Branches()[2]->SetSelected(true);
    TSchemaCurrent current;
    current.Uzel = static_cast<TUzel*>(mine.Uzels()[3]);
    SelectAllOnSchema(mine, view.VisibleBranches(), 2, current);
    EXPECT_TRUE(mine.Branches()[2]->Selected());
    EXPECT_EQ(current.Uzel, mine.Uzels()[3]);
}

} // namespace
