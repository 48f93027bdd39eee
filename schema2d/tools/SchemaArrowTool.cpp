/*
 * The arrow tool's press takes one thing into m_gesture and the host's current objects: a text
 * block, a label, the selected nodes, a device, or the start of a band. Moves mostly add offsets
 * into the paint context so that the schema is drawn displaced. Two cases change the model at
 * once: a dragged device gets its new position, and a text block in drag mode 1 is turned. The
 * release turns the remaining offsets into real moves and marks the document modified. Gesture
 * fields are reset at each press and release, while the host keeps the current objects between
 * gestures.
 */
#include "schema2d/tools/SchemaArrowTool.h"

#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/CaptionPlacement.h"
#include "model/mine/Device.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/TextBlock2D.h"
#include "model/mine/Uzel.h"
#include "model/schema/Hint.h"
#include "model/schema/SchemaDrawContext.h"
#include "model/schema/SchemaHitTest.h"
#include "model/schema/SchemaPaint.h"
#include "model/schema/SchemaSelection.h"
#include "model/schema/SchemaView.h"
#include "model/settings/Colors2D.h"

#include <algorithm>
#include <cmath>

namespace {

// A null object gives an empty reference, so the host's current slot is cleared rather than left
// on the old object.
TMineObjectRef RefOf(TMineObject* object)
{
    return object ? object->WeakRef() : TMineObjectRef{};
}

// Any of the four label kinds counts; the hit's other fields decide which label gets taken.
bool OnLabel(const TSchemaHit& hit)
{
    return hit.NodeLabel || hit.BranchLabel || hit.ResultLabel || hit.PartLabel;
}

} // namespace

// The tests run in a fixed order: a text block wins over a label, a label over nodes, workings and
// devices. Only empty space reaches the band or the clearing of the selection.
void TSchemaArrowTool::Press(const TSchemaMouse& mouse)
{
    // Nothing of the last gesture is dragged again.
    m_gesture = {};
    // Offsets left by Deactivate or DropDrag may still sit in the paint context; clearing them
    // lets the new press draw the schema undisplaced.
    ClearPaintDrag();
    Host.Paint().Context.DeviceDragging = false;
    TDocumentState* doc = Host.View().Document();
    if (!doc)
        return;
    TMine& mine = doc->Mine();
    const QPoint p = mouse.Point;
    const bool shift = mouse.Keys & Qt::ShiftModifier;
    const bool editor = Host.EditorMode();
    TSchemaCurrentObjects& current = Host.Current();
    m_gesture.Down = true;
    m_gesture.Last = m_gesture.Press = p;
    m_gesture.Drags = true;
    TSchemaHit hit;
    Host.FindObjectAt(p, false, hit);
    // The label taken last stays for its context menu until the next press.
    const bool heldLabel = current.HoldsLabel();
    // The held label is dropped so that only this press can take one; heldLabel remembers it, so
    // an empty click still clears and repaints.
    current.DropLabel();

    // Outside the editor mode a text-block hit falls through to the other tests.
    if (hit.TextBlock && editor) {
        mine.Selection().Clear();
        current.Device = {};
        if (current.TextBlock && current.TextBlock != hit.TextBlock)
            current.TextBlock->SetSelected(false);
        current.TextBlock = hit.TextBlock;
        current.TextBlock->SetSelected(true);
        // The offset starts at zero; Move adds the mouse steps and Release applies the total
        // divided by the zoom.
        current.TextBlock->SetDragOffset(TPoint{0, 0});
        m_gesture.Taken = TTaken::TextBlock;
        Host.Repaint();
        return;
    }
    if (OnLabel(hit)) {
        // Outside the editor mode a label click only repaints and takes nothing.
        if (editor) {
            Host.ClearSelection(false, false);
            // At most one label slot is filled, and the first matching case wins: part, device,
            // result label, node number, then working.
            if (hit.PartLabel)
                current.LabelPart = hit.PipePart->WeakRef();
            else if (hit.DeviceOfLabel)
                current.LabelDevice = hit.DeviceOfLabel->WeakRef();
            else if (hit.ResultLabel && hit.Node)
                current.LabelResultUzel = hit.Node->WeakRef();
            else if (hit.NodeLabel && hit.Node)
                current.LabelUzel = hit.Node->WeakRef();
            else if (hit.Branch)
                current.LabelBranch = hit.Branch->WeakRef();
            // When the hit has no object for its label kind, no slot is filled and the press takes
            // nothing.
            if (current.HoldsLabel())
                m_gesture.Taken = TTaken::Label;
        }
        Host.Repaint();
        return;
    }
    if (hit.Node || hit.Device || hit.Branch)
        DropTextBlock();
    // cur is a pointer copy of the current objects that the Click functions change; the results
    // are written back as weak references.
    TSchemaCurrent cur{current.Uzel.As<TUzel>(), current.Branch.As<TBranch>(), current.Device.As<TDevice>()};
    if (hit.Node) {
        // A node is dragged with the selection, never a device taken before.
        current.Device = {};
        // On false the gesture stays down with Taken still Nothing, so Move drags nothing and
        // there is no repaint.
        if (!ClickUzel(mine, hit.Node, shift, cur))
            return;
        current.Uzel = RefOf(cur.Uzel);
        current.Branch = RefOf(cur.Branch);
        // Shift on a node that is now unselected means the click deselected it; moves then only
        // track the mouse.
        if (shift && !hit.Node->Selected())
            m_gesture.Drags = false;
        m_gesture.Taken = TTaken::Uzels;
        Host.FollowGrids(hit.Node, nullptr);
        Host.Repaint();
    } else if (hit.Device) {
        current.Device = hit.Device->WeakRef();
        // ClickDevice runs only for an unselected device, so pressing on a selected one keeps the
        // selection as it is.
        if (!hit.Device->Selected())
            ClickDevice(mine, hit.Device, shift, cur);
        m_gesture.Taken = TTaken::Device;
        Host.ShowObjectInfo(hit.Device);
        Host.Repaint();
    } else if (hit.Branch) {
        current.Device = {};
        TBranch* before = cur.Branch;
        ClickBranch(mine, hit.Branch, shift, cur);
        current.Branch = RefOf(cur.Branch);
        current.Uzel = RefOf(cur.Uzel);
        // The pipe editor is rebound only when the click changed the current working.
        if (cur.Branch != before)
            Host.RebindPipeEditor(cur.Branch);
        if (shift && !hit.Branch->Selected())
            m_gesture.Drags = false;
        m_gesture.Taken = TTaken::Uzels;
        Host.FollowGrids(nullptr, hit.Branch);
        Host.Repaint();
    } else if (mouse.Keys & Qt::ControlModifier) {
        // Ctrl on empty space starts a band. BandStart is the box point minus the screen offset,
        // and the rubber band begins as a zero-size rectangle there.
        Host.ClearSelection(false, false);
        const TSchemaView& view = Host.View();
        m_gesture.Band = true;
        m_gesture.BandStart = {p.x() - view.ScreenOffsetX(), p.y() - view.ScreenOffsetY()};
        const TFloatPoint s = m_gesture.BandStart;
        Host.Paint().RubberBand = {s.X, s.Y, s.X, s.Y};
        Host.SetToolCursor(TSchemaCursor::Select);
    } else if (!shift && (mine.Selection().Count() > 0 || current.TextBlock || heldLabel)) {
        Host.ClearSelection(true, true);
        Host.Repaint();
    }
}

void TSchemaArrowTool::DropTextBlock()
{
    TSchemaCurrentObjects& current = Host.Current();
    // The block is deselected before it is dropped, so it is no longer drawn as selected.
    if (current.TextBlock)
        current.TextBlock->SetSelected(false);
    current.TextBlock = nullptr;
}

// Picks the cursor from what lies under the mouse, in the same order of precedence as Press. With
// no document the hit stays empty and the tool's own cursor is shown.
void TSchemaArrowTool::HoverOver(const QPoint& point)
{
    TSchemaHit hit;
    if (Host.View().Document()) {
        Host.FindObjectAt(point, false, hit);
        using C = TSchemaCursor;
        C cursor = C::Default;
        if (OnLabel(hit))
            cursor = C::Cross;
        else if (hit.TextBlock)
            cursor =
                Host.EditorMode() ? (hit.TextBlock->DragMode() == 1 ? C::ArrowRotate : C::Cross) : C::Default;
        else if (hit.Node)
            cursor = C::ArrowUzel;
        else if (hit.Branch)
            cursor = C::ArrowBranch;
        else if (hit.Device)
            cursor = C::ArrowDevice;
        Host.SetToolCursor(cursor);
    } else {
        Host.SetToolCursor(Cursor());
    }
    Host.Hover(point, hit);
}

void TSchemaArrowTool::SpanBand(const QPoint& point)
{
    const TSchemaView& view = Host.View();
    const double x = point.x() - view.ScreenOffsetX(), y = point.y() - view.ScreenOffsetY();
    const TFloatPoint s = m_gesture.BandStart;
    // The rectangle is normalised whichever way the mouse went. For example, BandStart (50,40)
    // with the mouse at (20,60) gives {20,40,50,60}.
    Host.Paint().RubberBand = {std::min(x, s.X), std::min(y, s.Y), std::max(x, s.X), std::max(y, s.Y)};
}

void TSchemaArrowTool::DragBand(const QPoint& point, const QPoint& step)
{
    SpanBand(point);
    m_gesture.Last = point;
    const QPoint limits = Host.BandLimits();
    const int right = limits.x(), bottom = limits.y();
    // The box runs from (0,0) to BandLimits; inside it the band only follows the mouse.
    if (point.x() >= 0 && point.x() <= right && point.y() >= 0 && point.y() <= bottom) {
        Host.Repaint();
        return;
    }
    // Beyond an edge the schema scrolls under the band by the mouse's step,
    // and the mouse stays on that edge.
    QPoint edge = point;
    // Each axis is handled on its own. Only the size of the step counts; its direction comes from
    // the edge crossed. Example: x = -5 after a step of -3 gives dx = -3 and an edge x of 0.
    int dx = 0, dy = 0;
    if (point.x() < 0) {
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
    Host.ScrollUnderBand(dx, dy, edge);
    // Last becomes the edge, where ScrollUnderBand put the mouse, so the next step is measured
    // from there.
    m_gesture.Last = edge;
    SpanBand(edge);
    Host.RedrawAll();
}

void TSchemaArrowTool::DragDeviceTo(TDevice& device, const QPoint& point)
{
    TBranch* w = device.Branch();
    // A device lacking a working, either end node or a pipe stays where it is.
    if (!w || !w->BeginNode() || !w->EndNode() || !device.Pipe())
        return;
    const TSchemaView& view = Host.View();
    const TFloatPoint B = view.UzelScreenPoint(w->BeginNode()), E = view.UzelScreenPoint(w->EndNode());
    double t = 0;
    // The mouse is projected onto the segment between the end nodes' screen points; the position t
    // is set only when DragDevicePosition succeeds.
    if (DragDevicePosition(B, E, TFloatPoint{double(point.x()), double(point.y())}, device.Pipe()->Begin(),
                           device.Pipe()->End(), t))
        device.SetPosition(t);
}

void TSchemaArrowTool::Move(const TSchemaMouse& mouse)
{
    const QPoint p = mouse.Point;
    TDocumentState* doc = Host.View().Document();
    // With no button down, or no document, a move is only hovering.
    if (!m_gesture.Down || !doc) {
        HoverOver(p);
        return;
    }
    const QPoint step = p - m_gesture.Last;
    // With Drags false (Shift deselected the object), Last keeps up with the mouse but nothing
    // moves.
    if (!m_gesture.Drags) {
        m_gesture.Last = p;
        return;
    }
    if (m_gesture.Band) {
        DragBand(p, step);
        return;
    }
    // Outside the editor mode only the band, handled above, follows the mouse.
    if (!Host.EditorMode()) {
        m_gesture.Last = p;
        return;
    }
    TSchemaPaint& paint = Host.Paint();
    TSchemaDrawContext& ctx = paint.Context;
    const TSchemaView& view = Host.View();
    TSchemaCurrentObjects& current = Host.Current();
    switch (m_gesture.Taken) {
    case TTaken::Nothing:
        break;
    case TTaken::TextBlock:
        if (TTextBlock2D* block = current.TextBlock) {
            // In drag mode 1 the block turns from the previous mouse point to the current one.
            // Otherwise each step adds to its drag offset.
            if (block->DragMode() == 1)
                block->RotateByDrag(TPoint{p.x(), p.y()}, TPoint{m_gesture.Last.x(), m_gesture.Last.y()},
                                    view.TextPlacing());
            else
                block->SetDragOffset(
                    TPoint{block->DragOffset().X + step.x(), block->DragOffset().Y + step.y()});
        }
        break;
    case TTaken::Label:
        if (!current.HoldsLabel())
            break;
        // LabelDrag is the total since the press. All five slots are copied so the painter draws
        // whichever one is held displaced; the others are null.
        m_gesture.LabelDrag += step;
        ctx.LabelDragUzel = current.LabelUzel.As<TUzel>();
        ctx.LabelDragResultUzel = current.LabelResultUzel.As<TUzel>();
        ctx.LabelDragDevice = current.LabelDevice.As<TDevice>();
        ctx.LabelDragBranch = current.LabelBranch.As<TBranch>();
        ctx.LabelDragPart = current.LabelPart.As<TWaterPipePart>();
        ctx.LabelDragDX = m_gesture.LabelDrag.x();
        ctx.LabelDragDY = m_gesture.LabelDrag.y();
        break;
    case TTaken::Uzels:
        // Nodes are not dragged while a device is current or while nothing is selected.
        if (!current.Device.IsNull() || doc->Mine().Selection().Count() == 0)
            break;
        m_gesture.DragDX += step.x();
        m_gesture.DragDY += step.y();
        ctx.DragDX = m_gesture.DragDX;
        ctx.DragDY = m_gesture.DragDY;
        // The totals are in box pixels and the labels are placed in schema units, hence the
        // division by the zoom: zoom 2 with DragDX 30 places them 15 units off.
        if ((paint.Params().VisibleObjects & TParams2D::VisibleBranchInfo) || view.PartResultsShown)
            PlaceLabelsOfDraggedUzels(doc->Mine(), m_gesture.DragDX / view.Zoom(),
                                      m_gesture.DragDY / view.Zoom());
        break;
    case TTaken::Device:
        // A click that never leaves the press point does not move the device. Once it has moved,
        // DeviceMoved keeps it following even back over the press point.
        if (TDevice* d = current.Device.As<TDevice>(); d && (m_gesture.DeviceMoved || p != m_gesture.Press)) {
            m_gesture.DeviceMoved = true;
            ctx.DeviceDragging = true;
            DragDeviceTo(*d, p);
            Host.ShowObjectInfo(d);
            if (paint.Params().HintVisible) {
                paint.Hint().SetText(DeviceDragHint(d));
                paint.Hint().SetPosition(TPoint{p.x(), p.y()});
                paint.Hint().Show();
            }
        }
        break;
    }
    // Last is updated for every Taken, Nothing included, so steps stay relative.
    m_gesture.Last = p;
    Host.Repaint();
}

void TSchemaArrowTool::ClearPaintDrag()
{
    TSchemaDrawContext& ctx = Host.Paint().Context;
    ctx.DragDX = ctx.DragDY = 0;
    ctx.LabelDragDX = ctx.LabelDragDY = 0;
    ctx.LabelDragUzel = ctx.LabelDragResultUzel = nullptr;
    ctx.LabelDragDevice = nullptr;
    ctx.LabelDragBranch = nullptr;
    ctx.LabelDragPart = nullptr;
}

// Band pixels divided by the zoom give schema units: at zoom 0.5, Left 100 becomes 200. Alt
// selects devices only; otherwise workings are selected and the last one found becomes current.
void TSchemaArrowTool::ReleaseBand(const TSchemaMouse& mouse)
{
    TSchemaPaint& paint = Host.Paint();
    const double zoom = Host.View().Zoom();
    const TFloatRect b = paint.RubberBand;
    const TFloatRect r{b.Left / zoom, b.Top / zoom, b.Right / zoom, b.Bottom / zoom};
    TSchemaDrawContext& ctx = Host.SelectionContext();
    if (mouse.Keys & Qt::AltModifier) {
        SelectDevicesInRect(ctx, r);
    } else {
        TSchemaCurrentObjects& current = Host.Current();
        TBranch* before = current.Branch.As<TBranch>();
        TBranch* last = SelectBranchesInRect(Host.View().Document()->Mine(), ctx, r);
        current.Branch = RefOf(last);
        // When no working was found, the information panel is cleared.
        if (!last)
            Host.ShowObjectInfo(nullptr);
        if (last != before)
            Host.RebindPipeEditor(last);
    }
    paint.RubberBand = TSchemaPaint::NoRect();
    Host.SetToolCursor(TSchemaCursor::Default);
    Host.Repaint();
}

// Adds the offset to every held slot; Press fills at most one. For part and working captions the
// distance and angle are recomputed; a part's flip is reset and a working's label stops being
// automatic.
void TSchemaArrowTool::PutLabel(double lx, double ly)
{
    const TSchemaCurrentObjects& current = Host.Current();
    if (TUzel* u = current.LabelResultUzel.As<TUzel>())
        u->SetResultLabelOffset({u->ResultLabelOffset().X + lx, u->ResultLabelOffset().Y + ly});
    if (TDevice* d = current.LabelDevice.As<TDevice>())
        d->SetLabelOffset({d->LabelOffset().X + lx, d->LabelOffset().Y + ly});
    if (TUzel* u = current.LabelUzel.As<TUzel>())
        u->SetNumberLabelOffset({u->NumberLabelOffset().X + lx, u->NumberLabelOffset().Y + ly});
    if (auto* part = current.LabelPart.As<TWaterPipePart>()) {
        part->SetCaptionOffset({part->CaptionOffset().X + lx, part->CaptionOffset().Y + ly});
        part->SetCaptionFlip(0);
        UpdatePipeCaptionDistance(part);
        ComputeCaptionAngle(false, nullptr, part);
    }
    if (TBranch* w = current.LabelBranch.As<TBranch>()) {
        w->SetNumberLabelOffset({w->NumberLabelOffset().X + lx, w->NumberLabelOffset().Y + ly});
        w->SetLabelAuto(false);
        UpdateBranchCaptionDistance(w);
        ComputeCaptionAngle(BranchNumbersBelow(), w, nullptr);
    }
}

void TSchemaArrowTool::Release(const TSchemaMouse& mouse)
{
    if (!m_gesture.Down)
        return;
    // The gesture is copied and reset first, so m_gesture is fresh on every return path while the
    // copy says what to apply.
    const TGesture gesture = m_gesture;
    m_gesture = {};
    TSchemaView& view = Host.View();
    TDocumentState* doc = view.Document();
    if (!doc) {
        ClearPaintDrag();
        return;
    }
    if (gesture.Band) {
        ReleaseBand(mouse);
        return;
    }
    TMine& mine = doc->Mine();
    const double zoom = view.Zoom();
    TSchemaCurrentObjects& current = Host.Current();
    bool modified = false;
    // The text block is applied only when the press took it; its pixel offset is divided by the
    // zoom.
    if (TTextBlock2D* block = gesture.Taken == TTaken::TextBlock ? current.TextBlock : nullptr) {
        block->MoveBy(block->DragOffset().X / zoom, block->DragOffset().Y / zoom);
        block->SetDragOffset(TPoint{0, 0});
        modified = true;
    }
    if (gesture.LabelDrag != QPoint()) {
        // Label offsets are divided by the view's label scale rather than the zoom.
        PutLabel(gesture.LabelDrag.x() / view.LabelScale(), gesture.LabelDrag.y() / view.LabelScale());
        modified = true;
    }
    if (!current.Device.IsNull() || gesture.DeviceMoved) {
        Host.Paint().Context.DeviceDragging = false;
        Host.Paint().Hint().Hide();
    }
    // MoveSelectedUzels runs whenever anything is selected and the document is marked modified.
    // UzelMoved is told about each selected node only when the drag was non-zero.
    if (mine.Selection().Count() > 0) {
        MoveSelectedUzels(mine, gesture.DragDX, gesture.DragDY, zoom);
        if (gesture.DragDX != 0 || gesture.DragDY != 0)
            for (int i = 0; i < mine.Selection().Count(); ++i)
                if (auto* u = dynamic_cast<TUzel*>(mine.Selection().Items(i)))
                    view.UzelMoved(u);
        modified = true;
    }
    if (modified)
        doc->SetModified(true);
    ClearPaintDrag();
    Host.UpdateSchema(false);
}

// The labels are placed back at zero offset and all offsets go to zero. Down stays set, so the
// gesture goes on and its release applies zero offsets.
void TSchemaArrowTool::DropDrag()
{
    TSchemaDrawContext& ctx = Host.Paint().Context;
    // The labels placed for the dragged nodes go back with them.
    if ((m_gesture.DragDX != 0 || m_gesture.DragDY != 0) && Host.View().Document())
        PlaceLabelsOfDraggedUzels(Host.View().Document()->Mine(), 0, 0);
    ctx.DragDX = ctx.DragDY = m_gesture.DragDX = m_gesture.DragDY = 0;
    ctx.LabelDragDX = ctx.LabelDragDY = 0;
    m_gesture.LabelDrag = {};
}

void TSchemaArrowTool::Deactivate()
{
    // Cut short (another tool chosen, the block deleted): nothing moves.
    if (m_gesture.Down) {
        // Nothing is applied: the offsets, band, device hint and text block offset are all
        // discarded before the gesture is reset.
        DropDrag();
        ClearPaintDrag();
        TSchemaPaint& paint = Host.Paint();
        if (m_gesture.Band)
            paint.RubberBand = TSchemaPaint::NoRect();
        if (m_gesture.DeviceMoved) {
            paint.Context.DeviceDragging = false;
            paint.Hint().Hide();
        }
        if (TTextBlock2D* block = Host.Current().TextBlock)
            block->SetDragOffset(TPoint{0, 0});
    }
    m_gesture = {};
}
