// The schema's mouse tools through real mouse events on the offscreen paint
// box of a window showing a sample mine: panning, context menus, selection
// clicks, dragging nodes, zoom clicks and the grids following.
#include "tests/schema2d/window/SchemaMouseFixture.h"

#include "tests/model/schema/SchemaTestSupport.h"
#include "tests/support/FakeMessageService.h"
#include "tests/support/SampleMine.h"

#include "app/document/ChildUnit.h"
#include "app/frame/MainUnit.h"
#include "app/grids/MineGrids.h"
#include "model/mine/Layers.h"
#include "model/schema/SchemaWindowTexts.h"
#include "model/settings/Config.h"
#include "model/settings/SettingsStore.h"
#include "program/DocumentHooks.h"
#include "schema2d/Schema2DLibrary.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Both right-press cases start from an empty selection, because a selected working under the press
// opens its menu instead of panning. Each pass must end back on the arrow tool with the default
// cursor, so the second pass starts from the same state as the first.
TEST_F(SchemaMouseOnMine, RightPressPansOnEmptySpaceAndOnUnselectedWorkings)
{
    Form().ClearSelection(true, true);
    for (bool onWorking : {false, true}) {
        SCOPED_TRACE(onWorking ? "unselected working" : "empty space");
        const QPoint p = onWorking ? OnWorking() : Empty();
        // The press alone switches to the pan tool and its hand cursor, before any move.
        Press(Qt::RightButton, {}, p);
        EXPECT_EQ(Form().ToolKind(), TSchemaToolKind::Pan);
        EXPECT_EQ(Form().BoxCursor(), TSchemaCursor::MoveHand);
        // A move of 15 by 10 pixels with the right button held, then the release, must hand the
        // tool back to the arrow.
        Move(p + QPoint(15, 10), Qt::RightButton);
        Release(Qt::RightButton, {}, p + QPoint(15, 10));
        EXPECT_EQ(Form().ToolKind(), TSchemaToolKind::Arrow);
        EXPECT_EQ(Form().BoxCursor(), TSchemaCursor::Default);
    }
    // A selected working opens its menu instead.
    const QPoint w = OnWorking();
    // The left click selects the working, so the right press below finds it selected.
    Click(Qt::LeftButton, {}, w);
    ASSERT_TRUE(At(w).Branch->Selected());
    Press(Qt::RightButton, {}, w);
    // The menu is open while the button is still down and the tool stays the arrow. The menu is
    // closed before the release so that the release meets no open popup.
    QMenu* menu = Form().ContextMenu(TSchemaContextMenu::Branch);
    EXPECT_EQ(Form().ToolKind(), TSchemaToolKind::Arrow);
    EXPECT_TRUE(menu->isVisible());
    menu->close();
    Release(Qt::RightButton, {}, w);
}

// A click makes the working current. A shift click on its begin node adds the node, and a shift
// click on the working again takes the working out. The final selection count of zero shows that
// its ends went out with it.
TEST_F(SchemaMouseOnMine, ShiftClicksKeepEndsOfSelectedWorkings)
{
    const QPoint w = OnWorking();
    TBranch* working = At(w).Branch;
    Click(Qt::LeftButton, {}, w);
    EXPECT_EQ(Form().CurrentBranch(), working);
    // The grid followed without echoing back.
    EXPECT_EQ(SchemaSyncing, 0);
    TUzel* end = working->BeginNode();
    const TFloatPoint s = Form().View().UzelScreenPoint(end);
    // The node's screen point is truncated to whole pixels. The node step runs only when the hit
    // at that pixel is the same node, since another object may lie over it.
    const QPoint np(int(s.X), int(s.Y));
    if (At(np).Node == end) {
        Click(Qt::LeftButton, Qt::ShiftModifier, np);
        EXPECT_TRUE(end->Selected());
    }
    Click(Qt::LeftButton, Qt::ShiftModifier, w);
    EXPECT_FALSE(working->Selected());
    EXPECT_EQ(doc->Mine().Selection().Count(), 0);
}

// In both passes a selected node is dragged by 20 and 6 pixels. Only with the editor on does it
// move, and only on the release, by the pixels divided by the zoom.
TEST_F(SchemaMouseOnMine, SelectedNodesMoveOnlyInTheEditorAndOnRelease)
{
    for (bool editor : {false, true}) {
        SCOPED_TRACE(editor ? "editor on" : "editor off");
        Form().ActEditor()->setChecked(editor);
        Box()->repaint();
        const QPoint p = OnNode();
        TUzel* node = At(p).Node;
        ASSERT_TRUE(node);
        // The moved flag is cleared first, so the check after the release shows whether this drag
        // set it.
        node->SetMovedOnSchema(false);
        const float x0 = node->GetX2D(), y0 = node->GetY2D();
        Click(Qt::LeftButton, {}, p);
        ASSERT_TRUE(node->Selected());
        // The click above selected the node; this second press starts the drag of the selection.
        Press(Qt::LeftButton, {}, p);
        Move(p + QPoint(10, 0), Qt::LeftButton);
        Move(p + QPoint(20, 6), Qt::LeftButton);
        EXPECT_EQ(node->GetX2D(), x0); // nothing moves before the release
        Release(Qt::LeftButton, {}, p + QPoint(20, 6));
        const double zoom = Form().View().Zoom();
        if (editor) {
            // The expected shift is the pixel distance over the zoom: at zoom 2 the 20 pixels make
            // 10 schema units. The tolerance grows with the coordinate, 1e-3 times one plus its
            // size.
            EXPECT_NEAR(node->GetX2D(), x0 + 20 / zoom, 1e-3 * (1 + std::abs(x0)));
            EXPECT_NEAR(node->GetY2D(), y0 + 6 / zoom, 1e-3 * (1 + std::abs(y0)));
            EXPECT_TRUE(node->MovedOnSchema());
        } else {
            EXPECT_EQ(node->GetX2D(), x0);
            EXPECT_FALSE(node->MovedOnSchema());
        }
        // A click on empty space drops the selection, so the next pass starts from nothing
        // selected.
        Click(Qt::LeftButton, {}, Empty());
    }
}

// A band of only 8 by 8 pixels drawn with the zoom-in tool counts as a single step in. The zoom
// grows but stays under three times the start, and the tool stays selected for further clicks.
TEST_F(SchemaMouseOnMine, SmallZoomBoxIsOneStepIn)
{
    const double z0 = Form().View().Zoom();
    Form().SelectTool(TSchemaToolKind::ZoomIn);
    const QPoint p(300, 300);
    Press(Qt::LeftButton, {}, p);
    Move(p + QPoint(8, 8), Qt::LeftButton);
    Release(Qt::LeftButton, {}, p + QPoint(8, 8));
    const double z1 = Form().View().Zoom();
    EXPECT_GT(z1, z0);
    EXPECT_LT(z1, z0 * 3);
    EXPECT_EQ(Form().ToolKind(), TSchemaToolKind::ZoomIn);
}

TEST_F(SchemaMouseOnMine, RubberBandSelectsWorkingsWithTheirEnds)
{
    const QPoint w = OnWorking();
    TBranch* working = At(w).Branch;
    // A Ctrl press on empty space shows the select cursor. It is released at once so the band
    // below starts with a fresh press.
    Press(Qt::LeftButton, Qt::ControlModifier, Empty());
    EXPECT_EQ(Form().BoxCursor(), TSchemaCursor::Select);
    Release(Qt::LeftButton, Qt::ControlModifier, Empty());
    // A band from empty space over most of the box.
    const QPoint from = Empty(), to(Box()->width() - 5, Box()->height() - 5);
    Press(Qt::LeftButton, Qt::ControlModifier, from);
    Move(to, Qt::LeftButton, Qt::ControlModifier);
    Release(Qt::LeftButton, Qt::ControlModifier, to);
    EXPECT_TRUE(working->Selected());
    EXPECT_TRUE(working->BeginNode()->Selected());
    EXPECT_TRUE(working->EndNode()->Selected());
}

// Only moves without a button are made here, so the cursor reflects nothing but what the hit test
// finds under the point.
TEST_F(SchemaMouseOnMine, HoverCursorsFollowWhatLiesUnderTheMouse)
{
    Move(OnWorking());
    EXPECT_EQ(Form().BoxCursor(), TSchemaCursor::ArrowBranch);
    Move(OnNode());
    EXPECT_EQ(Form().BoxCursor(), TSchemaCursor::ArrowUzel);
    Move(Empty());
    EXPECT_EQ(Form().BoxCursor(), TSchemaCursor::Default);
}

TEST_F(SchemaMouseOnMine, HoverOverADeviceLeavesItOutOfTheStatusBar)
{
    const QPoint w = OnWorking();
    Move(w);
    // The first status part must equal what HoverText builds for the working alone, with no node
    // or device passed.
    EXPECT_EQ(Form().StatusText(0), HoverText(QString(), nullptr, At(w).Branch, nullptr));
    EXPECT_TRUE(Form().StatusText(0).startsWith(QStringLiteral("Ветвь ")));
    // A device alone under the mouse: no working, no node, so nothing.
    const QPoint d = Where([](const TSchemaHit& h, bool) { return h.Device != nullptr; });
    // The point is checked to hit the device before the move, so an empty status text below comes
    // from the device case and not from empty space.
    ASSERT_TRUE(At(d).Device);
    Move(d);
    EXPECT_EQ(Form().StatusText(0), QString());
}

// The hover texts name objects of the document shown: another document's
// activation or the close of the shown one leaves none of them behind.
TEST_F(SchemaMouseOnMine, HoverTextsGoWithTheirDocument)
{
    // The helper hovers over a node and requires status parts 0 and 2 to be filled. Each later
    // check of empty parts therefore follows a real hover.
    const auto hovered = [this] {
        Move(OnNode());
        EXPECT_TRUE(Form().StatusText(0).startsWith(QStringLiteral("Узел "))) << Form().StatusText(0).toStdString();
        EXPECT_TRUE(Form().StatusText(2).startsWith(QStringLiteral(" X: ")));
    };
    hovered();
    // Opening a second document moves the schema window to it. The hover parts clear, while part 1
    // keeps the zoom text.
    TChildForm* other = Open(QStringLiteral("Другая.tnv"), 20);
    ASSERT_TRUE(other);
    ASSERT_EQ(Form().ChildForm(), other);
    EXPECT_EQ(Form().StatusText(0), QString());
    EXPECT_EQ(Form().StatusText(2), QString());
    EXPECT_EQ(Form().StatusText(1), QStringLiteral("Масштаб 100%"));

    hovered();
    // Activating the first document again also clears the hover texts left from the other
    // document.
    frame->ActivateDocument(doc);
    QApplication::processEvents();
    ASSERT_EQ(Form().ChildForm(), doc);
    EXPECT_EQ(Form().StatusText(0), QString());
    EXPECT_EQ(Form().StatusText(2), QString());

    // The shown document closes with the window; shown again, the window
    // names nothing of it.
    hovered();
    ASSERT_TRUE(frame->CloseDocumentWindow(doc));
    // The closed document's pointer is dropped so the test holds no pointer to it.
    doc = nullptr;
    QApplication::processEvents();
    EXPECT_EQ(Shema2DForm, nullptr);
    // F7 opens the schema window again, now on the remaining document.
    F7();
    ASSERT_EQ(Form().ChildForm(), other);
    EXPECT_EQ(Form().StatusText(0), QString());
    EXPECT_EQ(Form().StatusText(2), QString());
}

// The info panel as the grids and the frame's commands change its object.
TEST_F(SchemaMouseOnMine, InfoPanelFollowsItsObjectUntilItIsFreed)
{
    // The helper splits the info label into lines with carriage returns removed, so entry 0 is the
    // heading of the shown object.
    const auto lines = [this] {
        QString t = Form().InfoLabel()->text();
        t.remove(u'\r');
        return t.split(u'\n');
    };
    const QPoint w = OnWorking();
    TBranch* working = At(w).Branch;
    ASSERT_TRUE(working);
    Click(Qt::LeftButton, {}, w);
    ASSERT_EQ(lines().value(0), QStringLiteral("Ветвь %1").arg(working->Number()));
    // A grid edit of its end: another end node, another length.
    TUzel* other = nullptr;
    // The loop keeps the last node that is neither end of the working; it becomes the working's
    // new end.
    for (TMineObject* o : doc->Mine().Uzels())
        if (o != working->BeginNode() && o != working->EndNode())
            other = static_cast<TUzel*>(o);
    ASSERT_TRUE(other);
    const QString oldEnd = QStringLiteral("Узел %1").arg(working->EndNode()->Number());
    const QString before = Form().InfoLabel()->text();
    // After the end number changes and events run, the panel must list the new end node and no
    // longer the old one.
    working->SetEndNumber(other->Number());
    QApplication::processEvents();
    EXPECT_NE(Form().InfoLabel()->text(), before);
    EXPECT_TRUE(lines().contains(QStringLiteral("Узел %1").arg(other->Number())));
    EXPECT_FALSE(lines().contains(oldEnd));

    // The frame deletes it as the current working.
    ASSERT_EQ(doc->GetCurrentBranch(), working);
    // A Yes answer is queued for the delete's question. UpdateActions lets the frame enable the
    // command for the current working before it is triggered.
    messages.Answers = {TMessageAnswer::Yes};
    frame->UpdateActions();
    const int workings = doc->Mine().Branches().Count();
    frame->Action(QStringLiteral("actDelBranch"))->trigger();
    ASSERT_EQ(doc->Mine().Branches().Count(), workings - 1);
    QApplication::processEvents();
    EXPECT_EQ(Form().InfoLabel()->text(), QString());
    // The mine's counts above it follow too.
    EXPECT_TRUE(Form().MineLabel()->text().contains(QStringLiteral(".%1\r\n").arg(workings - 1)))
        << Form().MineLabel()->text().toStdString();

    // A node, deleted from the node grid.
    const QPoint n = OnNode();
    TUzel* node = At(n).Node;
    ASSERT_TRUE(node);
    Click(Qt::LeftButton, {}, n);
    ASSERT_EQ(lines().value(0), QStringLiteral("Узел %1").arg(node->Number()));
    const QString shown = Form().InfoLabel()->text();
    // Raising the node's Z by 12.5 changes the panel's text but keeps its heading on the same
    // node.
    node->SetZ(node->GetZ() + 12.5);
    QApplication::processEvents();
    EXPECT_EQ(lines().value(0), QStringLiteral("Узел %1").arg(node->Number()));
    EXPECT_NE(Form().InfoLabel()->text(), shown);
    ASSERT_EQ(doc->GetCurrentUzel(), node);
    // Two Yes answers are queued for the questions of the node delete.
    messages.Answers = {TMessageAnswer::Yes, TMessageAnswer::Yes};
    frame->UpdateActions();
    frame->Action(QStringLiteral("actDelUzel"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Form().InfoLabel()->text(), QString());
}

} // namespace
