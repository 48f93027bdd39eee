// The editing gestures of the schema's mouse on a sample mine: placing a text
// block with its tool, moving and turning blocks, dragging labels and
// devices, the band scrolling the schema, the pipe editor on a double click,
// the properties windows and the grids following clicks, the rulers' mouse
// line.
#include "tests/schema2d/window/SchemaMouseFixture.h"

#include "tests/app/support/ModalSupport.h"

#include "app/document/ChildUnit.h"
#include "app/ports/Editors.h"
#include "editors/EditorsLibrary.h"
#include "model/mine/Branch.h"
#include "model/mine/CaptionPlacement.h"
#include "model/mine/Device.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/TextBlock2D.h"
#include "model/mine/Uzel.h"
#include "model/schema/Hint.h"
#include "model/settings/Colors2D.h"
#include "schema2d/dialogs/TextBlockUnit.h"

#include <QAction>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>

namespace {

// The editors library as a recorder of what the schema asks of it.
class TRecordingEditors : public IEditors {
public:
    // Each request is recorded in order with the number of its object, so tests compare whole
    // sequences of strings.
    QStringList Calls;
    // The three flags stand for open windows. Show sets a flag, Close clears it, and the Exists
    // and Closed queries read it, so a test may set them directly to start the schema in any
    // state.
    bool PipeOpen = false;
    bool UzelOpen = false;
    bool BranchOpen = false;

    void EditPipe(IFrameWindow&, IDocumentWindow&) override
    {
        Calls << QStringLiteral("EditPipe");
        PipeOpen = true;
    }
    bool PipeEditorExists() override { return PipeOpen; }
    void BindPipeEditor(IDocumentWindow&, TBranch* working) override
    {
        // A null working is recorded as number 0.
        Calls << QStringLiteral("BindPipeEditor %1").arg(working ? working->Number() : 0);
    }
    void ShowUzelProps(IDocumentWindow&, const TUzel* node) override
    {
        Calls << QStringLiteral("ShowUzelProps %1").arg(node->Number());
        UzelOpen = true;
    }
    void UpdateUzelProps(IDocumentWindow&, const TUzel* node) override
    {
        Calls << QStringLiteral("UpdateUzelProps %1").arg(node->Number());
    }
    void CloseUzelProps() override
    {
        Calls << QStringLiteral("CloseUzelProps");
        UzelOpen = false;
    }
    bool UzelPropsClosed() override { return !UzelOpen; }
    void ShowBranchProps(IDocumentWindow&, TBranch* working) override
    {
        Calls << QStringLiteral("ShowBranchProps %1").arg(working->Number());
        BranchOpen = true;
    }
    void UpdateBranchProps(IDocumentWindow&, TBranch* working) override
    {
        Calls << QStringLiteral("UpdateBranchProps %1").arg(working->Number());
    }
    void CloseBranchProps() override
    {
        Calls << QStringLiteral("CloseBranchProps");
        BranchOpen = false;
    }
    bool BranchPropsClosed() override { return !BranchOpen; }
};

// The fixture puts the recorder in place of the editors library before each test and removes it
// after, so every request the schema makes lands in the recorder.
class SchemaMouseEdits : public SchemaMouseOnMine {
protected:
    void SetUp() override
    {
        SchemaMouseOnMine::SetUp();
        libraries.Editors = &editors;
    }
    void TearDown() override
    {
        // The recorder is unhooked before the base TearDown runs, while the recorder still exists.
        libraries.Editors = nullptr;
        SchemaMouseOnMine::TearDown();
    }
    TMine& Mine() { return doc->Mine(); }
    bool Modified() { return doc->State().Modified(); }
    void Editor(bool on)
    {
        Form().ActEditor()->setChecked(on);
        // Redraw follows the switch so that the marks drawn for the editor state reach the hit
        // test.
        Redraw();
    }
    // A paint leaves the marks and label extents the hit test reads.
    void Redraw()
    {
        // The schema is updated, painted synchronously, and pending events are run, so the next
        // hit test reads this frame.
        Form().UpdateSchema(false);
        Box()->repaint();
        QApplication::processEvents();
    }
    // The drag passes through the midpoint, so the tool gets two moves before the release.
    void Drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers keys = {})
    {
        Press(Qt::LeftButton, keys, from);
        Move((from + to) / 2, Qt::LeftButton, keys);
        Move(to, Qt::LeftButton, keys);
        Release(Qt::LeftButton, keys, to);
    }
    // Floor is used rather than truncation, so a negative coordinate such as -0.5 maps to -1
    // instead of 0.
    QPoint ScreenOf(const TFloatPoint& p) { return QPoint(int(std::floor(p.X)), int(std::floor(p.Y))); }
    // A block of text on empty space of the schema, as drawn.
    TTextBlock2D* AddTextBlock()
    {
        const QPoint at = Empty();
        const double zoom = Form().View().Zoom();
        // The anchor is the empty screen point in schema units: minus the screen offset, divided
        // by the zoom, truncated. For example, x 250 with offset 50 at zoom 2 gives 100.
        auto* block =
            new TTextBlock2D(&Mine().TextBlocks(),
                             TPoint{int((at.x() - Form().View().ScreenOffsetX()) / zoom),
                                    int((at.y() - Form().View().ScreenOffsetY()) / zoom)},
                             QStringLiteral("Насосная станция"), &Form().Paint().BackBuffer.Canvas());
        Mine().TextBlocks().Add(block);
        // The block starts unselected and is drawn, so its bounds exist for the hit test.
        block->SetSelected(false);
        Redraw();
        return block;
    }

    TRecordingEditors editors;
};

// For Cancel and then OK, the tool is picked anew, the modified flag is cleared and the dialog's
// answer is armed before the press. The click returns the tool to the arrow either way; only OK
// adds a block, marks the document modified and makes the block current.
TEST_F(SchemaMouseEdits, TextBlockToolPlacesABlockOnlyOnOk)
{
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        Form().SelectTool(TSchemaToolKind::Arrow);
        // The arrow is picked first, so the text block tool is selected freshly in each pass.
        Form().SelectTool(TSchemaToolKind::TextBlock);
        doc->State().SetModified(false);
        const int before = Mine().TextBlocks().Count();
        const QPoint at = Empty();
        // The dialog's handler is armed before the press that opens it.
        OnModal<TEditTextBlockForm>([ok](TEditTextBlockForm& form) {
            if (ok) {
                form.TextMemo()->setPlainText(QStringLiteral("Камера №3"));
                form.OkButton()->click();
            } else {
                form.CancelButton()->click();
            }
        });
        Press(Qt::LeftButton, {}, at);
        Release(Qt::LeftButton, {}, at);
        EXPECT_EQ(Form().ToolKind(), TSchemaToolKind::Arrow);
        EXPECT_EQ(Form().BoxCursor(), TSchemaCursor::Default);
        EXPECT_EQ(Mine().TextBlocks().Count(), before + (ok ? 1 : 0));
        EXPECT_EQ(Modified(), ok);
        if (ok) {
            TTextBlock2D* block = Mine().TextBlocks()[before];
            EXPECT_EQ(Form().CurrentTextBlock(), block);
            EXPECT_EQ(block->Text(), QStringLiteral("Камера №3"));
            const double zoom = Form().View().Zoom();
            // The placed block's position is expected rounded to the nearest unit, not truncated
            // as in AddTextBlock.
            EXPECT_EQ(block->X(), std::lround((at.x() - Form().View().ScreenOffsetX()) / zoom));
            EXPECT_EQ(block->Y(), std::lround((at.y() - Form().View().ScreenOffsetY()) / zoom));
        } else {
            EXPECT_EQ(Form().CurrentTextBlock(), nullptr);
        }
    }
}

// With the editor on, a fresh block is dragged by 30 and 12 pixels and must move by the pixels
// over the zoom, within one unit. Dragging one of its corner handles through 40 degrees must then
// turn it.
TEST_F(SchemaMouseEdits, TextBlocksMoveAndTurnInTheEditor)
{
    Editor(true);
    TTextBlock2D* block = AddTextBlock();
    const QPoint inside = Where([&](const TSchemaHit& h, bool) { return h.TextBlock == block; });
    // Drag mode is 0 off the handles; the handle search below waits for mode 1, which the hit test
    // sets.
    ASSERT_EQ(block->DragMode(), 0);

    // The extents may shift the whole schema on release: the block is
    // measured against a node.
    const TUzel* node = static_cast<TUzel*>(Mine().Uzels()[0]);
    // The block's place is taken relative to the first node, so a shift of the whole schema on
    // release cancels out.
    const auto placeOf = [&] { return QPointF(block->X() - node->GetX2D(), block->Y() - node->GetY2D()); };
    doc->State().SetModified(false);
    const QPointF before = placeOf();
    Drag(inside, inside + QPoint(30, 12));
    const double zoom = Form().View().Zoom();
    EXPECT_EQ(Form().CurrentTextBlock(), block);
    EXPECT_TRUE(block->Selected());
    EXPECT_NEAR(placeOf().x(), before.x() + 30 / zoom, 1);
    EXPECT_NEAR(placeOf().y(), before.y() + 12 / zoom, 1);
    // After the release the block's drag offset is back to 0.
    EXPECT_EQ(block->DragOffset().X, 0);
    EXPECT_TRUE(Modified());

    // Selected now, it shows its corner handles: dragging one turns it.
    Redraw();
    const QPoint handle =
        Where([&](const TSchemaHit& h, bool) { return h.TextBlock == block && block->DragMode() == 1; });
    const TFloatRect b = block->GetScreenBounds(Form().View().TextPlacing());
    const QPointF centre((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
    // The arm from the block's screen centre to the handle is turned 40 degrees with the rotation
    // matrix. For example, an arm of (10, 0) becomes about (7.66, 6.43).
    const QPointF arm = QPointF(handle) - centre;
    const double turn = 40 * M_PI / 180;
    const QPointF turned(arm.x() * std::cos(turn) - arm.y() * std::sin(turn),
                         arm.x() * std::sin(turn) + arm.y() * std::cos(turn));
    doc->State().SetModified(false);
    const double angle0 = block->Angle();
    Drag(handle, (centre + turned).toPoint());
    // The angle must change by more than 20, half the arc traced by the drag.
    EXPECT_GT(std::abs(block->Angle() - angle0), 20);
    EXPECT_TRUE(Modified());
}

TEST_F(SchemaMouseEdits, DroppedLabelsKeepWhereTheyWereDropped)
{
    // Node and working numbers are made visible and the editor is turned on. A drag of 12 by 6
    // pixels must shift a label's offset by the pixels over the label scale.
    EditSettings([](TParams2D& p) { p.VisibleObjects |= TParams2D::VisibleUzelNumbers | TParams2D::VisibleBranchInfo; });
    Editor(true);
    const double scale = Form().View().LabelScale();
    const QPoint drag(12, 6);
    {
        SCOPED_TRACE("working number");
        const QPoint at = Where([](const TSchemaHit& h, bool) { return h.BranchLabel; });
        TBranch* w = At(at).Branch;
        const TFloatPoint old = w->NumberLabelOffset();
        // The working's label starts automatic; the drag must make it manual.
        ASSERT_TRUE(w->LabelAuto());
        doc->State().SetModified(false);
        Drag(at, at + drag);
        EXPECT_NEAR(w->NumberLabelOffset().X, old.X + drag.x() / scale, 1e-9);
        EXPECT_NEAR(w->NumberLabelOffset().Y, old.Y + drag.y() / scale, 1e-9);
        EXPECT_FALSE(w->LabelAuto());
        EXPECT_TRUE(Modified());
        // The derived distance and angle place the label where it lies.
        const TFloatPoint dropped = w->NumberLabelOffset();
        // The offset is placed again from the distance and angle the drop stored. Landing within
        // half a unit shows these two values describe where the label was dropped.
        PlaceCaptionOffset(BranchNumbersBelow(), w, nullptr, w->LabelAngle(), w->LabelDist(), 0, 0);
        EXPECT_NEAR(w->NumberLabelOffset().X, dropped.X, 0.5);
        EXPECT_NEAR(w->NumberLabelOffset().Y, dropped.Y, 0.5);
    }
    {
        SCOPED_TRACE("node number");
        // The first drag changed the picture, so a redraw refreshes the label extents before the
        // next search.
        Redraw();
        const QPoint at = Where([](const TSchemaHit& h, bool) { return h.NodeLabel; });
        TUzel* u = At(at).Node;
        const TFloatPoint old = u->NumberLabelOffset();
        doc->State().SetModified(false);
        Drag(at, at + drag);
        EXPECT_NEAR(u->NumberLabelOffset().X, old.X + drag.x() / scale, 1e-9);
        EXPECT_NEAR(u->NumberLabelOffset().Y, old.Y + drag.y() / scale, 1e-9);
        EXPECT_TRUE(Modified());
    }
}

TEST_F(SchemaMouseEdits, DeviceSlidesWithinItsPipeAndShowsTheHint)
{
    // The hint is turned on so that the drag can show it.
    EditSettings([](TParams2D& p) { p.HintVisible = true; });
    TBranch* w = Mine().Branches().Count() ? static_cast<TBranch*>(Mine().Branches()[0]) : nullptr;
    // The first working's first pipe must hold exactly one device.
    ASSERT_TRUE(w && w->Pipes()[0]->Devices().Count() == 1);
    auto* gate = static_cast<TDevice*>(w->Pipes()[0]->Devices()[0]);
    // The device is put at the middle. Extents 1 and 2 of the water pipe are 0.2 and 0.8, and the
    // drags below expect the device to stop at them.
    gate->SetPosition(0.5);
    auto* fire = static_cast<TWaterPipe*>(w->Pipes()[0]);
    fire->SetPresent(true);
    fire->SetExtent(1, 0.2);
    fire->SetExtent(2, 0.8);
    // Scrolling to the origin before the screen points are taken keeps those points valid for the
    // whole test.
    Form().ScrollTo(0, 0);
    Editor(true);
    const TFloatPoint B = Form().View().UzelScreenPoint(w->BeginNode());
    const TFloatPoint E = Form().View().UzelScreenPoint(w->EndNode());
    // At position 0.5 the device lies at the midpoint of its working's two end nodes on the
    // screen.
    const QPoint at = ScreenOf({(B.X + E.X) / 2, (B.Y + E.Y) / 2});
    ASSERT_EQ(At(at).Device, gate);

    // These points lie half a working's length beyond each end. Dragging there must leave the
    // device exactly at 0.2 or 0.8.
    const QPoint beyondBegin = ScreenOf({B.X - (E.X - B.X) / 2, B.Y - (E.Y - B.Y) / 2});
    const QPoint beyondEnd = ScreenOf({E.X + (E.X - B.X) / 2, E.Y + (E.Y - B.Y) / 2});
    Press(Qt::LeftButton, {}, at);
    EXPECT_EQ(Form().CurrentDevice(), gate);
    Move(beyondBegin, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(gate->Position(), 0.2);
    EXPECT_TRUE(Form().Paint().Hint().Visible());
    Move(beyondEnd, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(gate->Position(), 0.8);
    Move(at, Qt::LeftButton);
    // On the way back to the middle, pixel rounding allows 0.05 around 0.5.
    EXPECT_NEAR(gate->Position(), 0.5, 0.05);
    Release(Qt::LeftButton, {}, at);
    EXPECT_FALSE(Form().Paint().Hint().Visible());

    // Without the setting the drag shows no hint.
    EditSettings([](TParams2D& p) { p.HintVisible = false; });
    // The press is made on the same point; the device is still at about 0.5.
    Press(Qt::LeftButton, {}, at);
    Move(beyondEnd, Qt::LeftButton);
    EXPECT_FALSE(Form().Paint().Hint().Visible());
    Release(Qt::LeftButton, {}, beyondEnd);
}

// A band drawn with Ctrl and Alt must select the device and leave the working and every node
// unselected.
TEST_F(SchemaMouseEdits, AltBandSelectsDevicesOnly)
{
    TBranch* w = static_cast<TBranch*>(Mine().Branches()[0]);
    // The water pipe is marked present so that its device takes part in the band.
    static_cast<TWaterPipe*>(w->Pipes()[0])->SetPresent(true);
    auto* gate = static_cast<TDevice*>(w->Pipes()[0]->Devices()[0]);
    gate->SetPosition(0.5);
    Form().ScrollTo(0, 0);
    Redraw();
    const Qt::KeyboardModifiers keys = Qt::ControlModifier | Qt::AltModifier;
    const QPoint from = Empty(), to(Box()->width() - 30, Box()->height() - 30);
    Drag(from, to, keys);
    EXPECT_TRUE(gate->Selected());
    EXPECT_FALSE(w->Selected());
    EXPECT_EQ(Mine().Selection().UzelCount(), 0);
}

// The dragged node's first working is watched. Its number label is placed anew on each move, and
// the release keeps the last placement shown.
TEST_F(SchemaMouseEdits, WorkingLabelsFollowADraggedNode)
{
    EditSettings([](TParams2D& p) { p.VisibleObjects |= TParams2D::VisibleBranchInfo; });
    Editor(true);
    const QPoint n = OnNode();
    TUzel* node = At(n).Node;
    ASSERT_GT(node->BranchCount(), 0);
    auto* w = static_cast<TBranch*>(node->Branches()[0]);
    Click(Qt::LeftButton, {}, n);
    const TFloatPoint before = w->NumberLabelOffset();
    Press(Qt::LeftButton, {}, n);
    Move(n + QPoint(0, 40), Qt::LeftButton);
    // Placed anew along the line as it is being dragged, before any release.
    EXPECT_NE(w->NumberLabelOffset().X, before.X);
    Move(n + QPoint(0, 80), Qt::LeftButton);
    const TFloatPoint dragged = w->NumberLabelOffset();
    Release(Qt::LeftButton, {}, n + QPoint(0, 80));
    // Where the node landed the label stays as it was shown.
    EXPECT_NEAR(w->NumberLabelOffset().X, dragged.X, 1e-9);
    EXPECT_NEAR(w->NumberLabelOffset().Y, dragged.Y, 1e-9);
}

// Escape in the middle of a drag zeroes the drag offsets of the arrow tool and of the paint
// context. The release then moves nothing, and the working label returns to within half a unit.
TEST_F(SchemaMouseEdits, EscapeTakesTheDragBack)
{
    EditSettings([](TParams2D& p) { p.VisibleObjects |= TParams2D::VisibleBranchInfo; });
    Editor(true);
    const QPoint n = OnNode();
    TUzel* node = At(n).Node;
    auto* w = static_cast<TBranch*>(node->Branches()[0]);
    Click(Qt::LeftButton, {}, n);
    const float x0 = node->GetX2D(), y0 = node->GetY2D();
    const TFloatPoint label = w->NumberLabelOffset();
    Press(Qt::LeftButton, {}, n);
    Move(n + QPoint(20, 40), Qt::LeftButton);
    QTest::keyClick(Box(), Qt::Key_Escape);
    EXPECT_EQ(Form().Tools().Arrow().DragDX(), 0);
    EXPECT_EQ(Form().Paint().Context.DragDX, 0);
    Release(Qt::LeftButton, {}, n + QPoint(20, 40));
    EXPECT_EQ(node->GetX2D(), x0);
    EXPECT_EQ(node->GetY2D(), y0);
    EXPECT_NEAR(w->NumberLabelOffset().X, label.X, 0.5);
    EXPECT_NEAR(w->NumberLabelOffset().Y, label.Y, 0.5);
    // Moves after it drag on from where the Escape left the nodes.
    Press(Qt::LeftButton, {}, n);
    Move(n + QPoint(10, 0), Qt::LeftButton);
    QTest::keyClick(Box(), Qt::Key_Escape);
    Move(n + QPoint(16, 0), Qt::LeftButton);
    Release(Qt::LeftButton, {}, n + QPoint(16, 0));
    EXPECT_NEAR(node->GetX2D(), x0 + 6 / Form().View().Zoom(), 1e-3 * (1 + std::abs(x0)));
}

// The schema is scrolled fully left first. A band pulled 5 pixels short of the right edge does not
// scroll, while one pulled 25 pixels beyond it scrolls the schema by 30.
TEST_F(SchemaMouseEdits, BandBeyondAnEdgeScrollsTheSchema)
{
    ASSERT_TRUE(Form().BScrollBar()->isVisible());
    Form().ScrollTo(0, Form().View().ScrollY());
    const int x0 = Form().View().ScrollX();
    const QPoint from = Empty();
    // The right edge is taken from the bottom scroll bar's width.
    const int right = Form().BScrollBar()->width();
    Press(Qt::LeftButton, Qt::ControlModifier, from);
    Move(QPoint(right - 5, from.y()), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(Form().View().ScrollX(), x0);
    Move(QPoint(right + 25, from.y()), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(Form().View().ScrollX(), x0 + 30);
    // The band keeps its start on the schema while it scrolls.
    EXPECT_DOUBLE_EQ(Form().Paint().RubberBand.Left, from.x() - (Form().View().ScreenOffsetX() + 30));
    Release(Qt::LeftButton, Qt::ControlModifier, QPoint(right, from.y()));
}

TEST_F(SchemaMouseEdits, DoubleClickOpensThePipeEditorOnTheCurrentWorking)
{
    const QPoint w = OnWorking();
    TBranch* working = At(w).Branch;
    Click(Qt::LeftButton, {}, w);
    // Calls from the selecting click are cleared, so only those of the double click are compared.
    editors.Calls.clear();
    Press(Qt::LeftButton, {}, w);
    Send(QEvent::MouseButtonDblClick, w, Qt::LeftButton, {});
    Release(Qt::LeftButton, {}, w);
    // Only the pipe calls are kept: the editor is opened and then bound to the clicked working.
    const QStringList pipeCalls = editors.Calls.filter(QStringLiteral("Pipe"));
    EXPECT_EQ(pipeCalls, QStringList({QStringLiteral("EditPipe"),
                                      QStringLiteral("BindPipeEditor %1").arg(working->Number())}));
    // Open, it follows the clicks to another working.
    const QPoint other =
        Where([&](const TSchemaHit& h, bool) { return h.Branch && !h.BranchLabel && h.Branch != working; });
    editors.Calls.clear();
    Click(Qt::LeftButton, {}, other);
    EXPECT_TRUE(editors.Calls.contains(QStringLiteral("BindPipeEditor %1").arg(At(other).Branch->Number())));
}

// Each row gives which properties window is open, where the click lands and the calls it should
// cause. A window of the clicked kind, or no window at all, gets an update. An open window of the
// other kind is closed and the clicked kind's window is shown.
TEST_F(SchemaMouseEdits, PropertiesWindowsFollowClicks)
{
    const QPoint n = OnNode(), w = OnWorking();
    const int node = At(n).Node->Number(), working = At(w).Branch->Number();
    const struct {
        bool uzelOpen, branchOpen, onNode;
        QStringList calls;
    } cases[] = {
        {false, false, true, {QStringLiteral("UpdateUzelProps %1").arg(node)}},
        {true, false, true, {QStringLiteral("UpdateUzelProps %1").arg(node)}},
        {false,
         true,
         true,
         {QStringLiteral("CloseBranchProps"), QStringLiteral("ShowUzelProps %1").arg(node)}},
        {false, false, false, {QStringLiteral("UpdateBranchProps %1").arg(working)}},
        {false, true, false, {QStringLiteral("UpdateBranchProps %1").arg(working)}},
        {true,
         false,
         false,
         {QStringLiteral("CloseUzelProps"), QStringLiteral("ShowBranchProps %1").arg(working)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.calls.join(QStringLiteral(", ")).toStdString());
        // The click on empty space runs before the flags are set and the calls are cleared, so its
        // own calls are not compared.
        Click(Qt::LeftButton, {}, Empty());
        editors.UzelOpen = c.uzelOpen;
        editors.BranchOpen = c.branchOpen;
        editors.Calls.clear();
        Click(Qt::LeftButton, {}, c.onNode ? n : w);
        EXPECT_EQ(editors.Calls, c.calls);
    }
}

// With the grid filtered to surface nodes, a click on a node that is not on the surface must
// switch the filter to all and make the node current.
TEST_F(SchemaMouseEdits, ClickedNodeIsShownInItsGridEvenWhenFilteredOut)
{
    doc->SetNodeFilter(TNodeFilter::Surface);
    const QPoint n = OnNode();
    TUzel* node = At(n).Node;
    ASSERT_FALSE(node->Surface());
    Click(Qt::LeftButton, {}, n);
    EXPECT_EQ(doc->NodeFilter(), TNodeFilter::All);
    EXPECT_EQ(doc->GetCurrentUzel(), node);
    // The grid did not echo the row change back into the selection.
    EXPECT_EQ(Mine().Selection().Count(), 1);
    EXPECT_TRUE(node->Selected());
}

TEST_F(SchemaMouseEdits, RulersDrawTheMouseLine)
{
    // With the Line setting on, the move to (137, 91) and the synchronous repaints must draw grey
    // in the middle of the top ruler at x 137 and of the left ruler at y 91.
    EditSettings([](TParams2D& p) { p.Line = true; });
    const QPoint at(137, 91);
    Move(at);
    Form().TopBox()->repaint();
    Form().LeftBox()->repaint();
    // Both images are converted to RGB32, so their pixels carry the same opaque alpha that qRgb
    // gives.
    const QImage top = Form().Paint().TopRulerBuffer.Image().convertToFormat(QImage::Format_RGB32);
    const QImage left = Form().Paint().LeftRulerBuffer.Image().convertToFormat(QImage::Format_RGB32);
    const QRgb grey = qRgb(0x80, 0x80, 0x80);
    EXPECT_EQ(top.pixel(at.x(), top.height() / 2), grey);
    EXPECT_EQ(left.pixel(left.width() / 2, at.y()), grey);
}

} // namespace

namespace {

// Where every object of the mine that a drag may move stands.
QMap<QString, QString> MovableState(TMine& mine)
{
    QMap<QString, QString> state;
    // Values are stored as text, so two snapshots compare by key and string.
    auto point = [](const TFloatPoint& p) { return QStringLiteral("%1 %2").arg(p.X).arg(p.Y); };
    for (int i = 0; i < mine.Uzels().Count(); ++i) {
        auto* u = static_cast<TUzel*>(mine.Uzels()[i]);
        state[QStringLiteral("node %1").arg(u->Number())] = point({u->GetX2D(), u->GetY2D()});
        state[QStringLiteral("node label %1").arg(u->Number())] = point(u->NumberLabelOffset());
    }
    int devices = 0;
    for (int i = 0; i < mine.Branches().Count(); ++i) {
        auto* w = static_cast<TBranch*>(mine.Branches()[i]);
        state[QStringLiteral("working label %1").arg(w->Number())] = point(w->NumberLabelOffset());
        for (int p = 0; p < w->Pipes().Count(); ++p)
            for (int d = 0; d < w->Pipes()[p]->Devices().Count(); ++d) {
                auto* device = static_cast<TDevice*>(w->Pipes()[p]->Devices()[d]);
                state[QStringLiteral("device %1").arg(++devices)] = QString::number(device->Position());
                state[QStringLiteral("device label %1").arg(devices)] = point(device->LabelOffset());
            }
    }
    for (int i = 0; i < mine.TextBlocks().Count(); ++i) {
        // Text blocks are measured with one fixed placing rather than the view's.
        const TFloatRect b = static_cast<TTextBlock2D*>(mine.TextBlocks()[i])->GetScreenBounds(TTextBlockPlacing{{}, 1});
        state[QStringLiteral("text block %1").arg(i)] = point({b.Left, b.Top});
    }
    return state;
}

// Only keys present in the second snapshot are walked. A key missing from the first one compares
// against an empty string, so it counts as changed.
QStringList Changed(const QMap<QString, QString>& before, const QMap<QString, QString>& after)
{
    QStringList keys;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.value(it.key()) != it.value())
            keys << it.key();
    return keys;
}

} // namespace

// Each press takes one object; its drag moves that object and nothing else,
// whatever the presses before it took.
TEST_F(SchemaMouseEdits, EachDragMovesOnlyWhatItsPressTook)
{
    // Only node numbers are shown and the hint is off, so each press lands on the object named in
    // the step.
    EditSettings([](TParams2D& p) { p.VisibleObjects = TParams2D::VisibleUzelNumbers; });
    EditSettings([](TParams2D& p) { p.HintVisible = false; });
    auto* w = static_cast<TBranch*>(Mine().Branches()[0]);
    auto* fire = static_cast<TWaterPipe*>(w->Pipes()[0]);
    fire->SetPresent(true);
    auto* gate = static_cast<TDevice*>(fire->Devices()[0]);
    gate->SetPosition(0.5);
    TTextBlock2D* block = AddTextBlock();
    // Amid the schema, so that moving it leaves the extents as they are.
    auto nothingAt = [&](const QPoint& p) {
        const TSchemaHit h = At(p);
        return !h.Node && !h.Branch && !h.Device && !h.NodeLabel && !h.BranchLabel && !h.TextBlock;
    };
    const QPoint middle(Box()->width() / 2, Box()->height() / 2);
    // The search moves outward from the box centre in steps of 3 pixels along four directions, up
    // to 297 pixels. It wants a point that is free, with the point 40 by 12 pixels on also free;
    // at r 0 the centre is tried four times.
    QPoint free(-1, -1);
    for (int r = 0; r < 300 && free.x() < 0; r += 3)
        for (QPoint d : {QPoint(r, 0), QPoint(0, r), QPoint(-r, 0), QPoint(0, -r)})
            if (free.x() < 0 && nothingAt(middle + d) && nothingAt(middle + d + QPoint(40, 12)))
                free = middle + d;
    ASSERT_GE(free.x(), 0);
    {
        const TFloatRect b = block->GetScreenBounds(Form().View().TextPlacing());
        // The block is moved by the pixel gap over the zoom, so its top left corner lands on the
        // free point.
        block->MoveBy((free.x() - b.Left) / Form().View().Zoom(), (free.y() - b.Top) / Form().View().Zoom());
    }
    Form().ScrollTo(0, 0);
    Editor(true);

    // What a step presses: l a node's number label, d the gate, w a working
    // (not where the gate is), n a node, t the text block.
    auto pointOf = [&](char what) {
        // Each step redraws first, since the step before it may have moved what is hit.
        Redraw();
        switch (what) {
        case 'l':
            return Where([](const TSchemaHit& h, bool) { return h.NodeLabel && h.Node; });
        case 'd': {
            const TFloatPoint B = Form().View().UzelScreenPoint(w->BeginNode());
            const TFloatPoint E = Form().View().UzelScreenPoint(w->EndNode());
            const double t = gate->Position();
            // The gate's point comes from its position along the working: at t 0.5 it is the
            // midpoint of the two ends.
            return ScreenOf({B.X + (E.X - B.X) * t, B.Y + (E.Y - B.Y) * t});
        }
        case 'w':
            return Where([](const TSchemaHit& h, bool) { return h.Branch && !h.BranchLabel && !h.Device; });
        case 'n':
            return OnNode();
        default:
            break;
        }
        // The default case is 't', which presses the centre of the text block.
        const TFloatRect b = block->GetScreenBounds(Form().View().TextPlacing());
        return QPoint(int((b.Left + b.Right) / 2), int((b.Top + b.Bottom) / 2));
    };
    // What the drag of each may move.
    auto movedBy = [&](char what, const QPoint& at) -> QString {
        const TSchemaHit h = At(at);
        switch (what) {
        case 'l':
            return QStringLiteral("node label %1").arg(h.Node->Number());
        case 'd':
            return QStringLiteral("device 1");
        case 'n':
            return QStringLiteral("node %1").arg(h.Node->Number());
        case 't':
            return QStringLiteral("text block 0");
        default:
            return QString();
        }
    };
    struct TCase {
        // For example, "dwN" clicks the gate, clicks a working and then drags a node; only that
        // node's key may change.
        const char* steps; // upper case: dragged, lower case: clicked
    } cases[] = {{"LD"}, {"LN"}, {"dwN"}, {"dN"}, {"DN"}, {"LT"}, {"TN"}, {"TD"}, {"NL"}, {"dnN"}, {"LdN"}};
    // The interpolated point must hit the gate before any case runs.
    ASSERT_EQ(At(pointOf('d')).Device, gate);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.steps);
        for (const char* s = c.steps; *s; ++s) {
            const char what = char(std::tolower(*s));
            const bool drag = std::isupper(*s);
            const QPoint at = pointOf(what);
            ASSERT_NE(at, QPoint(-1, -1));
            const QString expected = drag ? movedBy(what, at) : QString();
            const auto before = MovableState(Mine());
            if (drag)
                Drag(at, at + QPoint(14, 9));
            else
                Click(Qt::LeftButton, {}, at);
            const QStringList changed = Changed(before, MovableState(Mine()));
            // A click changes nothing, and a drag changes exactly the key of what its press took.
            EXPECT_EQ(changed, expected.isEmpty() ? QStringList() : QStringList{expected}) << "step " << *s;
            // After every step the drag offsets of the paint context are back to 0.
            EXPECT_EQ(Form().Paint().Context.DragDX, 0);
            EXPECT_EQ(Form().Paint().Context.LabelDragDX, 0);
        }
        // The next case starts from nothing taken.
        Click(Qt::LeftButton, {}, Empty());
    }
}

// The properties windows open for the schema's objects go with the window.
TEST_F(SchemaMouseEdits, ClosingTheWindowClosesThePropertiesWindows)
{
    // The real editors library replaces the recorder here. The recorder is put back at the end, so
    // TearDown unhooks it as usual.
    TEditorsLibrary real;
    libraries.Editors = &real;
    auto* w = static_cast<TBranch*>(Mine().Branches()[0]);
    real.ShowUzelProps(*doc, w->BeginNode());
    real.ShowBranchProps(*doc, w);
    QApplication::processEvents();
    EXPECT_FALSE(real.UzelPropsClosed());
    EXPECT_FALSE(real.BranchPropsClosed());
    CloseForm();
    // Deferred deletes are flushed, so the closing of the window has finished before the windows
    // are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(real.UzelPropsClosed());
    EXPECT_TRUE(real.BranchPropsClosed());
    libraries.Editors = &editors;
}
