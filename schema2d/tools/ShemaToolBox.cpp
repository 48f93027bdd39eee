/*
 * Keeps the five schema tools and routes the paint box's mouse to the one named by m_kind, which
 * Current() resolves on each call. A tool switch deactivates the old tool before the kind changes
 * and activates the new one after. Right presses stay with the box. It shows an object's context
 * menu through the host, or else starts a pan that the next release undoes by returning to
 * m_previous.
 */
#include "schema2d/tools/ShemaToolBox.h"

#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Mine.h"
#include "model/mine/TextBlock2D.h"
#include "model/mine/Uzel.h"
#include "model/schema/SchemaHitTest.h"
#include "model/schema/SchemaView.h"

TShemaToolBox::TShemaToolBox(IShemaToolHost& host)
    : m_host(host), m_arrow(host), m_pan(host), m_zoomIn(host, true), m_zoomOut(host, false),
      m_textBlock(host)
{
}

// Arrow and any unlisted kind end up at the arrow tool.
TShemaTool& TShemaToolBox::Tool(TShemaToolKind kind)
{
    switch (kind) {
    case TShemaToolKind::Arrow:
        break;
    case TShemaToolKind::Pan:
        return m_pan;
    case TShemaToolKind::ZoomIn:
        return m_zoomIn;
    case TShemaToolKind::ZoomOut:
        return m_zoomOut;
    case TShemaToolKind::TextBlock:
        return m_textBlock;
    }
    return m_arrow;
}

// The order matters because Current() depends on m_kind.
void TShemaToolBox::SwitchTo(TShemaToolKind kind)
{
    Current().Deactivate();
    m_kind = kind;
    Current().Activate();
}

void TShemaToolBox::Select(TShemaToolKind kind)
{
    // Clearing the flag keeps a pending right-button release from switching away from the chosen
    // tool.
    m_rightPan = false;
    SwitchTo(kind);
    if (kind != TShemaToolKind::TextBlock)
        m_previous = kind;
    m_host.SetToolCursor(Current().Cursor());
}

void TShemaToolBox::ReturnToPrevious()
{
    m_rightPan = false;
    SwitchTo(m_previous);
    m_host.SetToolCursor(0);
}

void TShemaToolBox::Reset()
{
    Current().Deactivate();
    Current().Activate();
}

// No document means no tool sees the press. Buttons other than left and right are ignored.
void TShemaToolBox::Press(const TShemaMouse& mouse)
{
    if (!m_host.View().Document())
        return;
    if (mouse.Button == Qt::RightButton) {
        RightPress(mouse.Point);
        return;
    }
    if (mouse.Button != Qt::LeftButton)
        return;
    m_host.StopBlinking();
    Current().Press(mouse);
}

void TShemaToolBox::Release(const TShemaMouse& mouse)
{
    // Taken before the pan processes the release, while its pressed state still holds.
    const bool rightPanEnds = m_rightPan && m_kind == TShemaToolKind::Pan && m_pan.Down();
    Current().Release(mouse);
    if (rightPanEnds)
        ReturnToPrevious();
}

void TShemaToolBox::DoubleClick(const TShemaMouse& mouse)
{
    if (mouse.Button == Qt::LeftButton)
        Current().DoubleClick(mouse);
}

void TShemaToolBox::RightPress(const QPoint& point)
{
    TMine& mine = m_host.View().Document()->Mine();
    TShemaCurrentObjects& current = m_host.Current();
    // Without a selection or a held object the hit test is skipped, hit stays empty and the press
    // pans.
    const bool holding = !current.Device.IsNull() || current.TextBlock || current.HoldsLabel();
    TSchemaHit hit;
    bool found = false;
    if (mine.Selection().Count() > 0 || holding)
        found = m_host.FindObjectAt(point, false, hit);
    const bool label = hit.NodeLabel || hit.BranchLabel || hit.ResultLabel || hit.PartLabel;
    const bool onObject = (hit.Node && !label) || (hit.Branch && !label);
    const bool objectSelected = (hit.Branch && hit.Branch->Selected()) || (hit.Node && hit.Node->Selected());
    // Pan unless the press hits a selected node or branch, or lands off them on something the test
    // found while an object is held. Labels are excluded from onObject, so a label's menu needs a
    // held object and a found hit.
    if ((!onObject && (!holding || !found)) || (onObject && !objectSelected)) {
        // Whatever tool is active, text-block included, is what the pan's release restores.
        m_previous = m_kind;
        SwitchTo(TShemaToolKind::Pan);
        m_rightPan = true;
        m_host.SetToolCursor(m_pan.Cursor());
        m_pan.Grab(point);
        return;
    }
    if (label) {
        // The menu's item restores this label.
        TShemaLabelTarget target;
        if (hit.PartLabel)
            target.Part = hit.PipePart;
        else if (hit.DeviceOfLabel)
            target.Device = hit.DeviceOfLabel;
        else if (hit.ResultLabel)
            target.ResultUzel = hit.Node;
        else if (hit.NodeLabel)
            target.NumberUzel = hit.Node;
        else
            target.Working = hit.Branch;
        m_host.SetLabelTarget(target);
        m_host.PopupContextMenu(TShemaContextMenu::Number, point);
    } else if (hit.Node) {
        m_host.PopupContextMenu(TShemaContextMenu::Uzel, point);
    } else if (hit.Branch) {
        m_host.PopupContextMenu(TShemaContextMenu::Branch, point);
    } else if (hit.Device) {
        // Any hit device becomes current. The menu appears only if it is selected.
        current.Device = hit.Device->WeakRef();
        if (hit.Device->Selected())
            m_host.PopupContextMenu(TShemaContextMenu::Device, point);
    } else if (hit.TextBlock && m_host.EditorMode() && hit.TextBlock->Selected()) {
        m_host.PopupContextMenu(TShemaContextMenu::TextBlock, point);
    }
}
