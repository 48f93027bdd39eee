// The mouse tools of the schema window: what a press, a move and a release
// of the paint box do by tool, button, keys and what lies under the mouse.
#include "schema2d/window/Shema2DForm.h"
#include "schema2d/window/ShemaCursors.h"

#include "app/grids/MineGrids.h"
#include "app/ports/DocumentWindow.h"
#include "app/ports/FrameWindow.h"
#include "app/ports/Libraries.h"
#include "model/base/Numbers.h"
#include "model/mine/Branch.h"
#include "model/mine/CaptionPlacement.h"
#include "model/mine/Device.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/TextBlock2D.h"
#include "model/mine/Uzel.h"
#include "model/schema/Hint.h"
#include "model/schema/SchemaGeometry.h"
#include "model/schema/SchemaSelection.h"
#include "model/settings/Colors2D.h"
#include "schema2d/commands/FindCommands.h"
#include "schema2d/dialogs/ModalResult.h"
#include "schema2d/dialogs/TextBlockUnit.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

#include <cmath>
#include <memory>

namespace {

// Yields null when the services carry no library set, so every caller checks the result before
// use.
IEditors* EditorsOf(const TShema2DServices& services)
{
    return services.Libraries ? services.Libraries->Editors : nullptr;
}

} // namespace

TUzel* TShema2DForm::CurrentUzel() const
{
    return m_currentUzel.As<TUzel>();
}
TBranch* TShema2DForm::CurrentBranch() const
{
    return m_currentBranch.As<TBranch>();
}
TDevice* TShema2DForm::CurrentDevice() const
{
    return m_currentDevice.As<TDevice>();
}

// The number is kept in m_boxCursor. Zero drops the box's own cursor so the widget falls back to
// its default; any other number goes through ShemaCursor.
void TShema2DForm::SetBoxCursor(int number)
{
    m_boxCursor = number;
    if (number)
        ShemaBox()->setCursor(ShemaCursor(number));
    else
        ShemaBox()->unsetCursor();
}

// Clears the mine's selection, the current node and device, every held label and the selected text
// block. The current branch and the info panel are cleared only when asked, so a caller can drop a
// selection and keep the grids' working branch.
void TShema2DForm::ClearSelection(bool clearInfo, bool clearCurrentBranch)
{
    if (TDocumentState* doc = m_view.Document())
        doc->Mine().Selection().Clear();
    if (clearCurrentBranch)
        m_currentBranch = {};
    m_currentUzel = {};
    if (clearInfo)
        ShowObjectInfo(nullptr);
    m_currentDevice = {};
    m_labelUzel = m_labelResultUzel = m_labelDevice = m_labelBranch = m_labelPart = {};
    if (m_currentTextBlock)
        m_currentTextBlock->SetSelected(false);
    m_currentTextBlock = nullptr;
}

// The shared draw context is refreshed from the view on each call, so the hit test sees the
// present scroll, zoom and marks. With no document the hit stays empty and the result is false.
// Without a box the client size passed is zero.
bool TShema2DForm::FindObjectAt(const QPoint& point, bool skip, TSchemaHit& hit)
{
    hit = {};
    if (!m_view.Document())
        return false;
    TSchemaDrawContext& ctx = m_paint.Context;
    ctx.FollowView(m_view);
    ctx.Marks = &m_marks;
    ctx.ResultBits = ResultBits;
    TSchemaHitTest test(ctx);
    test.ActEditor = m_actEditor->isChecked();
    test.ClientWidth = m_box ? ShemaBox()->width() : 0;
    test.ClientHeight = m_box ? ShemaBox()->height() : 0;
    return test.FindObjectAt(TPoint{point.x(), point.y()}, skip, hit);
}

void TShema2DForm::FollowGrids(TUzel* node, TBranch* working)
{
    if (IDocumentWindow* child = ChildForm()) {
        // The grids must not echo the move back to the schema.
        ++SchemaSyncing;
        if (working)
            child->GotoBranch(working, false);
        else if (node)
            child->GotoUzel(node);
        --SchemaSyncing;
    }
    // A branch wins over a node for the info panel when both are given.
    ShowObjectInfo(working ? static_cast<TMineObject*>(working) : node);
    FollowProperties(node, working);
}

// When the other kind's properties window is closed, the open one of this kind is refreshed in
// place. Otherwise the other kind is closed and this kind is shown. Nothing happens without
// editors or a grid window.
void TShema2DForm::FollowProperties(TUzel* node, TBranch* working)
{
    IEditors* editors = EditorsOf(m_services);
    IDocumentWindow* child = ChildForm();
    if (!editors || !child)
        return;
    // One properties window at a time: the other kind's gives way.
    if (working) {
        if (editors->UzelPropsClosed()) {
            editors->UpdateBranchProps(*child, working);
        } else {
            editors->CloseUzelProps();
            editors->ShowBranchProps(*child, working);
        }
    } else if (node) {
        if (editors->BranchPropsClosed()) {
            editors->UpdateUzelProps(node);
        } else {
            editors->CloseBranchProps();
            editors->ShowUzelProps(node);
        }
    }
}

// Only moves an already open pipe editor to the branch; it never opens one.
void TShema2DForm::RebindPipeEditor(TBranch* working)
{
    IEditors* editors = EditorsOf(m_services);
    if (editors && working && ChildForm() && editors->PipeEditorExists())
        editors->BindPipeEditor(*ChildForm(), working);
}

// A double click with no current branch, editors or grid window does nothing.
void TShema2DForm::ShemaBoxDblClick()
{
    IEditors* editors = EditorsOf(m_services);
    IDocumentWindow* child = ChildForm();
    TBranch* working = CurrentBranch();
    if (!editors || !child || !working)
        return;
    if (!editors->PipeEditorExists())
        if (IFrameWindow* frame = Frame())
            editors->EditPipe(*frame, *child);
    // The frame's command opens it on the grid's working; the schema's may
    // be another one (a band selection moves no grid).
    RebindPipeEditor(working);
}

// The press point becomes model coordinates: offset removed, then divided by zoom and rounded. For
// example x 250, offset 50, zoom 2 gives 100. The block is edited modally and added to the mine
// only on OK. In every other case the unique_ptr deletes it on return.
void TShema2DForm::PlaceTextBlock(const QPoint& point)
{
    TDocumentState* doc = m_view.Document();
    const double zoom = m_view.Zoom();
    // Written as !(zoom > 0) so a zero, negative or NaN zoom also stops before the division.
    if (!doc || !(zoom > 0))
        return;
    TMine& mine = doc->Mine();
    auto block = std::make_unique<TTextBlock2D>(&mine.TextBlocks(),
                                                TPoint{RoundInt((point.x() - m_view.ScreenOffsetX()) / zoom),
                                                       RoundInt((point.y() - m_view.ScreenOffsetY()) / zoom)},
                                                QString());
    // The release may reach the editor instead of the box: the gesture ends
    // here, as the release would end it.
    m_buttonDown = false;
    m_leftArrowPress = false;
    // Both guards are taken before the modal editor, because the grid window or this form may be
    // destroyed while it runs.
    const TDocumentPointer child(ChildForm());
    const QPointer<TShema2DForm> alive(this);
    const int result = EditTextBlock(ShemaBox()->mapToGlobal(point), *block, this, m_services.Messages);
    if (!child) // the mine and its block list went while the editor was open
        (void)block.release();
    if (!alive)
        return;
    Tool = PrevTool;
    SetBoxCursor(0);
    // The block is kept only if the form still shows the same document it was created for.
    if (child && result == mrOk && m_view.Document() == doc) {
        ClearSelection(false, false);
        m_currentTextBlock = block.release();
        mine.TextBlocks().Add(m_currentTextBlock);
        m_currentTextBlock->SetSelected(true);
        doc->SetModified(true);
    }
    Repaint();
}

// A right press either starts a temporary pan or pops a context menu. A left press acts by Tool: 1
// pans, 2 and 3 start a zoom, 4 places a text block. Otherwise it selects or grabs what lies under
// the mouse, and ShemaBoxMouseMove and ShemaBoxMouseUp then carry on the gesture.
void TShema2DForm::ShemaBoxMouseDown(QMouseEvent* event)
{
    TDocumentState* doc = m_view.Document();
    if (!doc)
        return;
    TMine& mine = doc->Mine();
    const QPoint p = event->position().toPoint();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool editor = m_actEditor->isChecked();
    // m_last is the base for each move's step. m_press lets a device drag start only once the
    // mouse has left the press point.
    m_last = m_press = p;
    m_leftArrowPress = false;
    TSchemaHit hit;

    if (event->button() == Qt::RightButton) {
        // Something is held when a device, a text block or any label has been grabbed.
        const bool holding = !m_currentDevice.IsNull() || m_currentTextBlock || !m_labelUzel.IsNull() ||
                             !m_labelResultUzel.IsNull() || !m_labelDevice.IsNull() ||
                             !m_labelBranch.IsNull() || !m_labelPart.IsNull();
        bool found = false;
        // The hit test runs only when something is selected or held. Otherwise the hit stays empty
        // and the press pans.
        if (mine.Selection().Count() > 0 || holding)
            found = FindObjectAt(p, false, hit);
        const bool label = hit.NodeLabel || hit.BranchLabel || hit.ResultLabel || hit.PartLabel;
        const bool onObject = (hit.Node && !label) || (hit.Branch && !label);
        const bool objectSelected =
            (hit.Branch && hit.Branch->Selected()) || (hit.Node && hit.Node->Selected());
        // Pans on empty space or a label or device unless something is held and found, and on any
        // unselected node or branch. A right press on a selected node opens its menu. A right
        // press on an unselected branch pans.
        if ((!onObject && (!holding || !found)) || (onObject && !objectSelected)) {
            // Tool is switched to 1 for the pan, and m_captured makes the release restore
            // PrevTool.
            m_buttonDown = m_captured = true;
            m_panning = true;
            PrevTool = Tool;
            Tool = 1;
            SetBoxCursor(11);
            return;
        }
        QString menu;
        if (label) {
            // The menu's item restores this label.
            LabelTarget = {};
            // One target field is set, in the order pipe part, device, result label, number label,
            // branch.
            if (hit.PartLabel)
                LabelTarget.Part = hit.PipePart;
            else if (hit.DeviceOfLabel)
                LabelTarget.Device = hit.DeviceOfLabel;
            else if (hit.ResultLabel)
                LabelTarget.ResultUzel = hit.Node;
            else if (hit.NodeLabel)
                LabelTarget.NumberUzel = hit.Node;
            else
                LabelTarget.Working = hit.Branch;
            menu = QStringLiteral("ContextMenuNumber");
        } else if (hit.Node)
            menu = QStringLiteral("ContextMenuUzel");
        else if (hit.Branch)
            menu = QStringLiteral("ContextMenuBranch");
        else if (hit.Device) {
            // The device becomes current even when it is unselected and no menu pops up.
            m_currentDevice = hit.Device->WeakRef();
            if (hit.Device->Selected())
                menu = QStringLiteral("ContextMenuDevice");
        } else if (hit.TextBlock && editor && hit.TextBlock->Selected())
            menu = QStringLiteral("ContextMenuTB");
        // No menu pops when no menu name was chosen or ContextMenu gives none.
        if (QMenu* m = menu.isEmpty() ? nullptr : ContextMenu(menu))
            m->popup(ShemaBox()->mapToGlobal(p));
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    StopBlinking(*this);

    m_buttonDown = true;
    // A left-button pan leaves m_captured unset, so the release keeps Tool at 1.
    if (Tool == 1) {
        m_panning = true;
        return;
    }
    // Both zoom tools keep the start corner; only zoom-in draws a box while the mouse moves.
    if (Tool == 2 || Tool == 3) {
        m_zoomStart = p;
        m_zoomIn = Tool == 2;
        m_zoomOut = Tool == 3;
        return;
    }
    FindObjectAt(p, false, hit);
    // Only the arrow tool may drag; for other tools a move just tracks the mouse.
    m_leftArrowPress = Tool == 0;
    if (Tool == 4) {
        PlaceTextBlock(p);
        return;
    }

    // In editor mode a text block wins over anything under it. Its drag offset starts at zero so
    // moves add up from this press.
    if (hit.TextBlock && editor) {
        mine.Selection().Clear();
        if (m_currentTextBlock && m_currentTextBlock != hit.TextBlock)
            m_currentTextBlock->SetSelected(false);
        m_currentTextBlock = hit.TextBlock;
        m_currentTextBlock->SetSelected(true);
        m_currentTextBlock->SetDragOffset(TPoint{0, 0});
        Repaint();
        return;
    }
    // Outside editor mode a label press grabs nothing. In it, the label is held for a drag in the
    // same order as the menu targets, and any earlier drag offset is dropped.
    if (hit.NodeLabel || hit.BranchLabel || hit.ResultLabel || hit.PartLabel) {
        if (editor) {
            ClearSelection(false, false);
            if (hit.PartLabel)
                m_labelPart = hit.PipePart->WeakRef();
            else if (hit.DeviceOfLabel)
                m_labelDevice = hit.DeviceOfLabel->WeakRef();
            else if (hit.ResultLabel && hit.Node)
                m_labelResultUzel = hit.Node->WeakRef();
            else if (hit.NodeLabel && hit.Node)
                m_labelUzel = hit.Node->WeakRef();
            else if (hit.Branch)
                m_labelBranch = hit.Branch->WeakRef();
            m_labelDrag = {};
        }
        Repaint();
        return;
    }
    // The Click helpers update cur with the node, branch and device that are current after the
    // click.
    TSchemaCurrent cur{CurrentUzel(), CurrentBranch(), CurrentDevice()};
    if (hit.Node) {
        // ClickUzel returning false leaves state, grids and picture as they were.
        if (!ClickUzel(mine, hit.Node, shift, cur))
            return;
        m_currentUzel = cur.Uzel ? cur.Uzel->WeakRef() : TMineObjectRef{};
        m_currentBranch = cur.Branch ? cur.Branch->WeakRef() : TMineObjectRef{};
        // A shift click that left the node unselected cancels the drag, so a following move does
        // not shift the remaining selection.
        if (shift && !hit.Node->Selected())
            m_leftArrowPress = false;
        FollowGrids(hit.Node, nullptr);
        Repaint();
    } else if (hit.Device) {
        m_currentDevice = hit.Device->WeakRef();
        m_deviceMoved = false;
        // Pressing an already selected device keeps the selection as it is.
        if (!hit.Device->Selected())
            ClickDevice(mine, hit.Device, shift, cur);
        ShowObjectInfo(hit.Device);
        Repaint();
    } else if (hit.Branch) {
        TBranch* before = cur.Branch;
        ClickBranch(mine, hit.Branch, shift, cur);
        m_currentBranch = cur.Branch ? cur.Branch->WeakRef() : TMineObjectRef{};
        m_currentUzel = cur.Uzel ? cur.Uzel->WeakRef() : TMineObjectRef{};
        // The pipe editor is moved only when the current branch actually changed.
        if (cur.Branch != before)
            RebindPipeEditor(cur.Branch);
        if (shift && !hit.Branch->Selected())
            m_leftArrowPress = false;
        FollowGrids(nullptr, hit.Branch);
        Repaint();
    } else if (event->modifiers() & Qt::ControlModifier) {
        ClearSelection(false, false);
        m_rubber = true;
        // The band's corner is kept relative to the screen offset, and the band starts as a
        // zero-size rectangle.
        m_rubberStart = {p.x() - m_view.ScreenOffsetX(), p.y() - m_view.ScreenOffsetY()};
        m_paint.RubberBand = {m_rubberStart.X, m_rubberStart.Y, m_rubberStart.X, m_rubberStart.Y};
        SetBoxCursor(24);
    } else if (!shift && (mine.Selection().Count() > 0 || m_currentTextBlock || !m_labelUzel.IsNull() ||
                          !m_labelResultUzel.IsNull() || !m_labelDevice.IsNull() || !m_labelBranch.IsNull() ||
                          !m_labelPart.IsNull())) {
        // A plain press on empty space drops everything, including the current branch and the info
        // panel. With shift held the selection stays.
        ClearSelection(true, true);
        Repaint();
    }
}

// Needs a device on a branch with both end nodes and a pipe. The mouse is handed with the nodes'
// screen points and the pipe's Begin and End to DragDevicePosition. The position changes only when
// that call succeeds.
void TShema2DForm::DragDeviceTo(const QPoint& point)
{
    TDevice* d = CurrentDevice();
    TBranch* w = d ? d->Branch() : nullptr;
    if (!w || !w->BeginNode() || !w->EndNode() || !d->Pipe())
        return;
    const TFloatPoint B = m_view.UzelScreenPoint(w->BeginNode()), E = m_view.UzelScreenPoint(w->EndNode());
    double t = 0;
    if (DragDevicePosition(B, E, TFloatPoint{double(point.x()), double(point.y())}, d->Pipe()->Begin(),
                           d->Pipe()->End(), t))
        d->SetPosition(t);
}

void TShema2DForm::DragBand(const QPoint& point, const QPoint& step)
{
    // The band is normalised so Left and Top never exceed Right and Bottom, whichever way the
    // mouse went from the start.
    const auto spanTo = [this](const QPoint& at) {
        const double x = at.x() - m_view.ScreenOffsetX(), y = at.y() - m_view.ScreenOffsetY();
        m_paint.RubberBand = {std::min(x, m_rubberStart.X), std::min(y, m_rubberStart.Y),
                              std::max(x, m_rubberStart.X), std::max(y, m_rubberStart.Y)};
    };
    spanTo(point);
    m_last = point;
    // The usable area leaves out the scroll bars that are shown.
    const int right = ShemaBox()->width() - (m_rBar->isVisible() ? m_view.VBarWidth : 0);
    const int bottom = ShemaBox()->height() - (m_bBar->isVisible() ? m_view.HBarHeight : 0);
    if (point.x() >= 0 && point.x() <= right && point.y() >= 0 && point.y() <= bottom) {
        Repaint();
        return;
    }
    // Beyond an edge the schema scrolls under the band by the mouse's step,
    // and the mouse stays on that edge.
    QPoint edge = point;
    int dx = 0, dy = 0;
    if (point.x() < 0) {
        // For example a mouse at x -5 after a step of -7 scrolls left by 7 and puts the cursor
        // back at x 0. Scrolling happens only along an axis whose bar is shown.
        dx = -std::abs(step.x());
        edge.setX(0);
    } else if (point.x() > right) {
        dx = std::abs(step.x());
        edge.setX(right);
    }
    if (point.y() < 0) {
        dy = -std::abs(step.y());
        edge.setY(0);
    } else if (point.y() > bottom) {
        dy = std::abs(step.y());
        edge.setY(bottom);
    }
    m_scrollingTo = true;
    if (dx && m_bBar->isVisible())
        ScrollBarScroll(true, m_view.ScrollX() + dx);
    if (dy && m_rBar->isVisible())
        ScrollBarScroll(false, m_view.ScrollY() + dy);
    m_scrollingTo = false;
    QCursor::setPos(ShemaBox()->mapToGlobal(edge));
    // The next step is measured from the edge the cursor was moved to, not from the point outside.
    m_last = edge;
    spanTo(edge);
    RedrawAll();
}

// Cancels a pending node drag. The form's and the context's offsets go to zero, and the label drag
// is dropped.
void TShema2DForm::DropDragOffsets()
{
    TSchemaDrawContext& ctx = m_paint.Context;
    // The labels placed for the dragged nodes go back with them.
    if ((DragDX != 0 || DragDY != 0) && m_view.Document())
        PlaceLabelsOfDraggedUzels(m_view.Document()->Mine(), 0, 0);
    ctx.DragDX = ctx.DragDY = DragDX = DragDY = 0;
    ctx.LabelDragDX = ctx.LabelDragDY = 0;
    m_labelDrag = {};
}

void TShema2DForm::ShemaBoxMouseMove(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    TDocumentState* doc = m_view.Document();
    // With rulers on, both ruler boxes are redrawn to follow the mouse.
    if (m_paint.Params().Line) {
        m_rulerMouse = p;
        m_topBox->update();
        m_leftBox->update();
    }
    // With no button down, only the cursor and hover follow the mouse. The arrow tool picks a
    // cursor by what lies under it, other tools use toolCursor indexed by Tool. The hover gets an
    // empty hit for tools other than the arrow.
    if (!m_buttonDown || !doc) {
        static const int toolCursor[] = {0, 11, 12, 13, 26};
        TSchemaHit hit;
        if (Tool == 0 && doc) {
            FindObjectAt(p, false, hit);
            int c = 0;
            if (hit.NodeLabel || hit.BranchLabel || hit.ResultLabel || hit.PartLabel)
                c = 23;
            else if (hit.TextBlock)
                c = m_actEditor->isChecked() ? (hit.TextBlock->DragMode() == 1 ? 25 : 23) : 0;
            else if (hit.Node)
                c = 21;
            else if (hit.Branch)
                c = 20;
            else if (hit.Device)
                c = 22;
            SetBoxCursor(c);
        } else if (Tool >= 0 && Tool <= 4) {
            SetBoxCursor(toolCursor[Tool]);
        }
        HoverUpdate(p.x(), p.y(), QString(), hit.Device, hit.Branch, hit.Node);
        return;
    }
    // The step is since the last handled move, not since the press.
    const QPoint step = p - m_last;
    if (m_panning) {
        // Scrolls against the mouse so the schema follows it: a move of 10 to the right scrolls X
        // back by 10.
        ScrollTo(m_view.ScrollX() - step.x(), m_view.ScrollY() - step.y());
        m_last = p;
        RedrawAll();
        return;
    }
    if (m_zoomIn) {
        m_paint.ZoomBox = {double(std::min(p.x(), m_zoomStart.x())), double(std::min(p.y(), m_zoomStart.y())),
                           double(std::max(p.x(), m_zoomStart.x())),
                           double(std::max(p.y(), m_zoomStart.y()))};
        m_last = p;
        Repaint();
        return;
    }
    // A press that grabbed nothing, and the zoom-out tool, only track the mouse.
    if (!m_leftArrowPress) {
        m_last = p;
        return;
    }
    if (m_rubber) {
        DragBand(p, step);
        return;
    }
    if (!m_actEditor->isChecked() || Tool == 4) {
        m_last = p;
        return;
    }
    TSchemaDrawContext& ctx = m_paint.Context;
    if (m_currentTextBlock) {
        // Drag mode 1 turns the block. Otherwise the offset adds up in screen pixels and is
        // applied on release, divided by zoom.
        if (m_currentTextBlock->DragMode() == 1)
            m_currentTextBlock->RotateByDrag(TPoint{p.x(), p.y()}, TPoint{m_last.x(), m_last.y()});
        else
            m_currentTextBlock->SetDragOffset(TPoint{m_currentTextBlock->DragOffset().X + step.x(),
                                                     m_currentTextBlock->DragOffset().Y + step.y()});
    } else if (!m_labelUzel.IsNull() || !m_labelResultUzel.IsNull() || !m_labelDevice.IsNull() ||
               !m_labelBranch.IsNull() || !m_labelPart.IsNull()) {
        // The label offset adds up in screen pixels. The context gets the held objects so the
        // label is drawn shifted; the offset is kept on release.
        m_labelDrag += step;
        ctx.LabelDragUzel = m_labelUzel.As<TUzel>();
        ctx.LabelDragResultUzel = m_labelResultUzel.As<TUzel>();
        ctx.LabelDragDevice = m_labelDevice.As<TDevice>();
        ctx.LabelDragBranch = m_labelBranch.As<TBranch>();
        ctx.LabelDragPart = m_labelPart.As<TWaterPipePart>();
        ctx.LabelDragDX = m_labelDrag.x();
        ctx.LabelDragDY = m_labelDrag.y();
    } else if (m_currentDevice.IsNull() && doc->Mine().Selection().Count() > 0) {
        DragDX += step.x();
        DragDY += step.y();
        ctx.DragDX = DragDX;
        ctx.DragDY = DragDY;
        if ((m_paint.Params().VisibleObjects & TParams2D::VisibleBranchInfo) || m_view.PartResultsShown)
            PlaceLabelsOfDraggedUzels(doc->Mine(), DragDX / m_view.Zoom(), DragDY / m_view.Zoom());
    } else if (TDevice* d = CurrentDevice(); d && (m_deviceMoved || p != m_press)) {
        m_deviceMoved = true;
        ctx.DeviceDragging = true;
        DragDeviceTo(p);
        ShowObjectInfo(d);
        if (m_paint.Params().HintVisible) {
            m_paint.Hint().SetText(DeviceDragHint(d));
            m_paint.Hint().SetPosition(TPoint{p.x(), p.y()});
            m_paint.Hint().Show();
        }
    }
    m_last = p;
    Repaint();
}

// Ends the gesture in order: a pan, a zoom, a band, then applying text block, label, device and
// node drags. After that the offsets are cleared and extents, scroll bars and overview map are
// recomputed.
void TShema2DForm::ShemaBoxMouseUp(QMouseEvent* event)
{
    if (!m_buttonDown)
        return;
    m_buttonDown = false;
    TDocumentState* doc = m_view.Document();
    const QPoint p = event->position().toPoint();
    const double zoom = m_view.Zoom();
    TSchemaDrawContext& ctx = m_paint.Context;
    auto finish = [&] {
        ctx.DragDX = ctx.DragDY = DragDX = DragDY = 0;
        ctx.LabelDragDX = ctx.LabelDragDY = 0;
        ctx.LabelDragUzel = ctx.LabelDragResultUzel = nullptr;
        ctx.LabelDragDevice = nullptr;
        ctx.LabelDragBranch = nullptr;
        ctx.LabelDragPart = nullptr;
        m_labelDrag = {};
    };
    // Only a right-button pan restores the previous tool.
    if (Tool == 1) {
        if (m_captured) {
            m_captured = false;
            SetBoxCursor(0);
            Tool = PrevTool;
        }
        m_panning = false;
        RedrawAll();
        return;
    }
    if (Tool == 2 || Tool == 3) {
        const TFloatRect box = m_paint.ZoomBox;
        // A drawn zoom-in box wider or taller than 10 pixels zooms to it in model units. For
        // example 5 by 30 qualifies, 5 by 5 does not. Otherwise, or with no box drawn, zoom steps
        // at the release point: in for Tool 2, out for Tool 3.
        const bool wide = m_zoomIn && box.Left != TSchemaPaint::NoCoord &&
                          (box.Right - box.Left > 10 || box.Bottom - box.Top > 10);
        if (wide)
            m_view.ZoomToRect(
                {(box.Left - m_view.ScreenOffsetX()) / zoom, (box.Top - m_view.ScreenOffsetY()) / zoom,
                 (box.Right - m_view.ScreenOffsetX()) / zoom, (box.Bottom - m_view.ScreenOffsetY()) / zoom});
        else
            m_view.ZoomStepAt(Tool == 2, TFloatPoint{double(p.x()), double(p.y())});
        m_paint.ZoomBox = TSchemaPaint::NoRect();
        m_zoomIn = m_zoomOut = false;
        UpdateScrollBars();
        RedrawAll();
        return;
    }
    if (!doc) {
        finish();
        return;
    }
    TMine& mine = doc->Mine();
    if (m_rubber) {
        m_rubber = false;
        const TFloatRect b = m_paint.RubberBand;
        // The band is already offset-relative, so dividing by zoom gives model units.
        const TFloatRect r{b.Left / zoom, b.Top / zoom, b.Right / zoom, b.Bottom / zoom};
        ctx.FollowView(m_view);
        ctx.Marks = &m_marks;
        // With Alt the band picks devices; otherwise branches, and the last one picked becomes
        // current.
        if (event->modifiers() & Qt::AltModifier) {
            SelectDevicesInRect(ctx, r);
        } else {
            TBranch* before = CurrentBranch();
            TBranch* last = SelectBranchesInRect(mine, ctx, r);
            m_currentBranch = last ? last->WeakRef() : TMineObjectRef{};
            if (!last)
                ShowObjectInfo(nullptr);
            if (last != before)
                RebindPipeEditor(last);
        }
        m_paint.RubberBand = TSchemaPaint::NoRect();
        SetBoxCursor(0);
        Repaint();
        return;
    }
    bool modified = false;
    if (Tool == 4) {
        Tool = PrevTool;
        SetBoxCursor(0);
        modified = true;
    }
    if (m_currentTextBlock) {
        // For example a 40 pixel offset at zoom 2 moves the block by 20.
        m_currentTextBlock->MoveBy(m_currentTextBlock->DragOffset().X / zoom,
                                   m_currentTextBlock->DragOffset().Y / zoom);
        m_currentTextBlock->SetDragOffset(TPoint{0, 0});
        modified = true;
    }
    // Label offsets are scaled by LabelScale rather than zoom.
    const double lx = m_labelDrag.x() / m_view.LabelScale(), ly = m_labelDrag.y() / m_view.LabelScale();
    if (m_labelDrag != QPoint()) {
        if (TUzel* u = m_labelResultUzel.As<TUzel>())
            u->SetResultLabelOffset({u->ResultLabelOffset().X + lx, u->ResultLabelOffset().Y + ly});
        if (TDevice* d = m_labelDevice.As<TDevice>())
            d->SetLabelOffset({d->LabelOffset().X + lx, d->LabelOffset().Y + ly});
        if (TUzel* u = m_labelUzel.As<TUzel>())
            u->SetNumberLabelOffset({u->NumberLabelOffset().X + lx, u->NumberLabelOffset().Y + ly});
        // Moving a pipe part's caption resets its flip and recomputes its distance and angle.
        if (auto* part = m_labelPart.As<TWaterPipePart>()) {
            part->SetCaptionOffset({part->CaptionOffset().X + lx, part->CaptionOffset().Y + ly});
            part->SetCaptionFlip(0);
            UpdatePipeCaptionDistance(part);
            ComputeCaptionAngle(false, nullptr, part);
        }
        if (TBranch* w = m_labelBranch.As<TBranch>()) {
            w->SetNumberLabelOffset({w->NumberLabelOffset().X + lx, w->NumberLabelOffset().Y + ly});
            // A moved branch label stops being placed automatically.
            w->SetLabelAuto(false);
            UpdateBranchCaptionDistance(w);
            ComputeCaptionAngle(BranchNumbersBelow(), w, nullptr);
        }
        modified = true;
    }
    if (!m_currentDevice.IsNull()) {
        ctx.DeviceDragging = false;
        m_paint.Hint().Hide();
    }
    if (mine.Selection().Count() > 0) {
        MoveSelectedUzels(mine, DragDX, DragDY, zoom);
        // Only nodes among the selected items are reported moved, and only when the drag was not
        // zero.
        if (DragDX != 0 || DragDY != 0)
            for (int i = 0; i < mine.Selection().Count(); ++i)
                if (auto* u = dynamic_cast<TUzel*>(mine.Selection().Items(i)))
                    m_view.UzelMoved(u);
        modified = true;
    }
    if (modified)
        doc->SetModified(true);
    // Offsets are cleared before the extents are recomputed, so the new extents see the moved
    // objects without the drag offset.
    finish();
    m_view.RecalcExtents();
    UpdateScrollBars();
    UpdateOverviewMap();
    RedrawAll();
}
