// The schema's mouse tools on a fake window: the hit under the mouse is
// set by the test, the window's answers are counted.
#include "tests/model/schema/SchemaTestSupport.h"

#include "model/document/DocumentState.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/TextBlock2D.h"
#include "model/mine/Uzel.h"
#include "model/schema/SchemaHitTest.h"
#include "model/schema/SchemaPaint.h"
#include "model/schema/SchemaView.h"
#include "schema2d/tools/SchemaToolBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

// Stands in for the schema window: FindObjectAt hands back whatever Hit the test set, and scrolls,
// cursors, menus and label targets are recorded for checks, while the other calls do nothing.
class TFakeToolHost : public ISchemaToolHost {
public:
    TFakeToolHost()
    {
        // The view shows Doc at zoom 1, and the paint reads that view, so what the tools draw
        // (RubberBand, ZoomBox, drag offsets) lands in this paint.
        m_view.SetDocument(&Doc);
        m_view.SetZoom(1);
        m_paint.View = &m_view;
    }
    // The view is detached from Doc before the members are destroyed.
    ~TFakeToolHost() override { m_view.SetDocument(nullptr); }

    TSchemaView& View() override { return m_view; }
    TSchemaPaint& Paint() override { return m_paint; }
    bool EditorMode() const override { return Editor; }
    bool FindObjectAt(const QPoint&, bool, TSchemaHit& hit) override
    {
        hit = Hit;
        // A hit counts as found only when it holds a node, working, device or text block; label
        // flags alone find nothing.
        return Hit.Node || Hit.Branch || Hit.Device || Hit.TextBlock;
    }
    TSchemaDrawContext& SelectionContext() override { return m_paint.Context; }
    TSchemaCurrentObjects& Current() override { return Objects; }
    void ClearSelection(bool, bool) override
    {
        // Both flags are ignored: the mine's selection and the current objects are always cleared.
        Doc.Mine().Selection().Clear();
        Objects = {};
    }
    void SetLabelTarget(const TSchemaLabelTarget& target) override { Target = target; }
    void ShowObjectInfo(TMineObject*) override { }
    void Hover(const QPoint&, const TSchemaHit&) override { }
    void Repaint() override { }
    void RedrawAll() override { }
    void UpdateScrollBars() override { }
    void UpdateSchema(bool) override { }
    void ScrollTo(int x, int y) override { Scrolls.push_back({x, y}); }
    QPoint BandLimits() const override { return {500, 400}; }
    void ScrollUnderBand(int, int, const QPoint&) override { }
    void SetToolCursor(TSchemaCursor cursor) override { Cursor = cursor; }
    void PopupContextMenu(TSchemaContextMenu menu, const QPoint&) override { Menu = menu; }
    void FollowGrids(TUzel*, TBranch*) override { }
    void RebindPipeEditor(TBranch*) override { }
    void EditCurrentWorking() override { }
    // The text block edit returns whatever EditEnd the test set, so a test chooses between OK and
    // Cancel without a dialog.
    TSchemaEditEnd EditTextBlock(const QPoint&, TTextBlock2D&) override { return EditEnd; }
    void StopBlinking() override { }
    // The request goes back to the box through Box, which TToolScene sets once both exist.
    void ReturnToPreviousTool() override { Box->ReturnToPrevious(); }

    TScopedParams2D Params;
    TDocumentState Doc;
    TSchemaHit Hit;
    bool Editor = true;
    TSchemaCurrentObjects Objects;
    TSchemaLabelTarget Target;
    std::vector<QPoint> Scrolls;
    std::optional<TSchemaCursor> Cursor;
    std::optional<TSchemaContextMenu> Menu;
    TSchemaEditEnd EditEnd;
    TSchemaToolBox* Box = nullptr;

private:
    TSchemaView m_view;
    TSchemaPaint m_paint;
};

struct TToolScene {
    // host is declared before box, so it exists when box is built with it; the constructor then
    // points the host back at the box.
    TToolScene() { host.Box = &box; }

    // Press takes any button and modifiers; Move always sends no button and Release always the
    // left one.
    void Press(QPoint p, Qt::KeyboardModifiers keys = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        box.Press({p, button, keys});
    }
    void Move(QPoint p) { box.Move({p, Qt::NoButton, {}}); }
    void Release(QPoint p) { box.Release({p, Qt::LeftButton, {}}); }
    TUzel* SelectedNode()
    {
        // A node at (10, 10) is added to the document and selected, so the arrow drags it and the
        // right button opens its menu.
        TUzel* u = AddUzelAt(host.Doc, 1, 10, 10);
        u->SetSelected(true);
        return u;
    }

    TFakeToolHost host;
    TSchemaToolBox box{host};
};

class SchemaTools : public ::testing::Test, protected TToolScene { };

// A release the box never saw (a modal window took it) leaves nothing of
// its gesture to the next press.
TEST(SchemaToolGestures, EveryPressStartsAFresh)
{
    // Each case leaves a gesture unfinished and checks that only the second press and its move of
    // (5, 0) count.
    struct TCase {
        const char* name;
        TSchemaToolKind tool;
        // The first gesture, left without its release; then the same press
        // again at (200, 200) and a move by (5, 0).
        std::function<void(TToolScene&)> first;
        std::function<void(TToolScene&)> check;
    };
    const QPoint at(200, 200);
    const TCase cases[] = {
        {"arrow: the band of a Ctrl press", TSchemaToolKind::Arrow,
         [&](TToolScene& t) {
             t.Press(at, Qt::ControlModifier);
             t.Move(at + QPoint(40, 30));
         },
         [](TToolScene& t) {
             // No band now: the plain press on empty space spans nothing.
             const TFloatRect band = t.host.Paint().RubberBand;
             EXPECT_EQ(band.Right - band.Left, 40);
             EXPECT_EQ(band.Bottom - band.Top, 30);
         }},
        {"arrow: the offset of dragged nodes", TSchemaToolKind::Arrow,
         [&](TToolScene& t) {
             // The first drag moved the node's offset by 30; after the fresh press only the new
             // move counts, 5, not 35.
             t.host.Hit.Node = t.SelectedNode();
             t.Press(at);
             t.Move(at + QPoint(30, 0));
         },
         [](TToolScene& t) {
             EXPECT_EQ(t.box.Arrow().DragDX(), 5);
             EXPECT_EQ(t.host.Paint().Context.DragDX, 5);
         }},
        {"zoom in: the corner of the box", TSchemaToolKind::ZoomIn,
         [&](TToolScene& t) {
             // The first box was started at (100, 100); the fresh press must start a new one at
             // (200, 200), spanning 200 to 205.
             t.Press(at - QPoint(100, 100));
             t.Move(at - QPoint(50, 50));
         },
         [&](TToolScene& t) {
             const TFloatRect zoomBox = t.host.Paint().ZoomBox;
             EXPECT_EQ(zoomBox.Left, at.x());
             EXPECT_EQ(zoomBox.Right, at.x() + 5);
         }},
        {"pan: the last point", TSchemaToolKind::Pan,
         [&](TToolScene& t) {
             // The first pan ends at (110, 200); continuing from it would scroll by 95, while the
             // fresh press gives 5.
             t.Press(at - QPoint(100, 0));
             t.Move(at - QPoint(90, 0));
         },
         [](TToolScene& t) {
             ASSERT_EQ(t.host.Scrolls.size(), 2u);
             // The fake never changes the view, so each recorded scroll is computed against the
             // same ScrollX.
             EXPECT_EQ(t.host.Scrolls[1].x(), t.host.View().ScrollX() - 5);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TToolScene t;
        t.box.Select(c.tool);
        c.first(t);
        t.Press(at);
        t.Move(at + QPoint(5, 0));
        c.check(t);
    }
}

TEST_F(SchemaTools, RightPressPansOffSelectedObjectsAndGivesTheToolBack)
{
    box.Select(TSchemaToolKind::ZoomIn);
    // The hit is empty, so the right press turns ZoomIn into a pan for this gesture alone, with
    // the hand cursor and no menu.
    Press({50, 50}, {}, Qt::RightButton);
    EXPECT_EQ(box.Kind(), TSchemaToolKind::Pan);
    EXPECT_EQ(host.Cursor, TSchemaCursor::MoveHand);
    EXPECT_FALSE(host.Menu);
    Move({60, 55});
    ASSERT_EQ(host.Scrolls.size(), 1u);
    Release({60, 55});
    // The release gives ZoomIn back, and the previous tool stays ZoomIn.
    EXPECT_EQ(box.Kind(), TSchemaToolKind::ZoomIn);
    EXPECT_EQ(box.PreviousKind(), TSchemaToolKind::ZoomIn);
    EXPECT_EQ(host.Cursor, TSchemaCursor::Default);

    // On a selected node its menu opens and the tool stays.
    host.Hit.Node = SelectedNode();
    Press({50, 50}, {}, Qt::RightButton);
    EXPECT_EQ(box.Kind(), TSchemaToolKind::ZoomIn);
    EXPECT_EQ(host.Menu, TSchemaContextMenu::Uzel);
    // On its label, taken by the arrow, the label's menu aimed at it.
    host.Objects.LabelUzel = host.Hit.Node->WeakRef();
    host.Hit.NodeLabel = true;
    Press({50, 50}, {}, Qt::RightButton);
    EXPECT_EQ(host.Menu, TSchemaContextMenu::Number);
    EXPECT_EQ(host.Target.NumberUzel, host.Hit.Node);
}

TEST_F(SchemaTools, TextBlockToolPlacesOnceAndReturns)
{
    // Cancel runs first, so the document is still unmodified when its check expects false.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        // ZoomOut is selected before the text tool, so it is the tool the text tool returns to.
        box.Select(TSchemaToolKind::ZoomOut);
        box.Select(TSchemaToolKind::TextBlock);
        EXPECT_EQ(host.Cursor, TSchemaCursor::TextBlock);
        EXPECT_EQ(box.PreviousKind(), TSchemaToolKind::ZoomOut);
        // Only the third value differs between the two runs; it decides whether the block is kept.
        host.EditEnd = {true, true, ok};
        const int before = host.Doc.Mine().TextBlocks().Count();
        Press({120, 80});
        Release({120, 80});
        EXPECT_EQ(box.Kind(), TSchemaToolKind::ZoomOut);
        EXPECT_EQ(host.Cursor, TSchemaCursor::Default);
        EXPECT_EQ(host.Doc.Mine().TextBlocks().Count(), before + (ok ? 1 : 0));
        EXPECT_EQ(host.Objects.TextBlock != nullptr, ok);
        EXPECT_EQ(host.Doc.Modified(), ok);
        if (ok) {
            // At zoom 1 the block's X is the press's x less the view's screen offset.
            EXPECT_EQ(host.Objects.TextBlock->X(), 120 - host.View().ScreenOffsetX());
            EXPECT_TRUE(host.Objects.TextBlock->Selected());
        }
    }
}

} // namespace
