/*
 * Holds the schema window's five tools and passes the paint box's presses, moves, releases and
 * double clicks to the tool that Current() looks up from m_kind on each call. Each switch
 * deactivates the old tool first and activates the new one after. The right button never reaches a
 * tool. RightPress either opens a context menu through the host or pans with m_rightPan set, and
 * the matching release returns to m_previous.
 */
#include "schema2d/tools/SchemaToolBox.h"

#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Mine.h"
#include "model/mine/TextBlock2D.h"
#include "model/mine/Uzel.h"
#include "model/schema/SchemaHitTest.h"
#include "model/schema/SchemaView.h"

TSchemaToolBox::TSchemaToolBox(ISchemaToolHost& host)
    : m_host(host), m_arrow(host), m_pan(host), m_zoomIn(host, true), m_zoomOut(host, false),
      m_textBlock(host)
{
}

// Arrow, and any value outside the listed kinds, falls through to the arrow tool.
TSchemaTool& TSchemaToolBox::Tool(TSchemaToolKind kind)
{
    switch (kind) {
    case TSchemaToolKind::Arrow:
        break;
    case TSchemaToolKind::Pan:
        return m_pan;
    case TSchemaToolKind::ZoomIn:
        return m_zoomIn;
    case TSchemaToolKind::ZoomOut:
        return m_zoomOut;
    case TSchemaToolKind::TextBlock:
        return m_textBlock;
    }
    return m_arrow;
}

// Current() reads m_kind, so the old tool must be deactivated before the assignment and the new
// one activated after it.
void TSchemaToolBox::SwitchTo(TSchemaToolKind kind)
{
    Current().Deactivate();
    m_kind = kind;
    Current().Activate();
}

void TSchemaToolBox::Select(TSchemaToolKind kind)
{
    // A button choice cancels a right-button pan, so the coming release does not switch tools
    // back.
    m_rightPan = false;
    SwitchTo(kind);
    if (kind != TSchemaToolKind::TextBlock)
        m_previous = kind;
    m_host.SetToolCursor(Current().Cursor());
}

void TSchemaToolBox::ReturnToPrevious()
{
    m_rightPan = false;
    SwitchTo(m_previous);
    m_host.SetToolCursor(TSchemaCursor::Default);
}

void TSchemaToolBox::Reset()
{
    Current().Deactivate();
    Current().Activate();
}

// With no document every button is ignored. Other buttons than left and right are dropped too.
void TSchemaToolBox::Press(const TSchemaMouse& mouse)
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

void TSchemaToolBox::Release(const TSchemaMouse& mouse)
{
    // Read before the tool handles the release, so it reflects the pan as it was while pressed.
    const bool rightPanEnds = m_rightPan && m_kind == TSchemaToolKind::Pan && m_pan.Down();
    Current().Release(mouse);
    if (rightPanEnds)
        ReturnToPrevious();
}

void TSchemaToolBox::DoubleClick(const TSchemaMouse& mouse)
{
    if (mouse.Button == Qt::LeftButton)
        Current().DoubleClick(mouse);
}

void TSchemaToolBox::RightPress(const QPoint& point)
{
    TMine& mine = m_host.View().Document()->Mine();
    TSchemaCurrentObjects& current = m_host.Current();
    // The hit test runs only when something is selected or held. Otherwise hit stays empty and the
    // press pans.
    const bool holding = !current.Device.IsNull() || current.TextBlock || current.HoldsLabel();
    TSchemaHit hit;
    bool found = false;
    if (mine.Selection().Count() > 0 || holding)
        found = m_host.FindObjectAt(point, false, hit);
    const bool label = hit.NodeLabel || hit.BranchLabel || hit.ResultLabel || hit.PartLabel;
    const bool onObject = (hit.Node && !label) || (hit.Branch && !label);
    const bool objectSelected = (hit.Branch && hit.Branch->Selected()) || (hit.Node && hit.Node->Selected());
    // Pans when the press is off nodes and branches and nothing held was found there, or when it
    // lands on an unselected node or branch. A label is not an object here, so it gets its menu
    // only while something is held and the test found it. For example, with nothing selected or
    // held there is no test, so onObject and holding are false and the press pans.
    if ((!onObject && (!holding || !found)) || (onObject && !objectSelected)) {
        // The tool in use, even the text-block tool, becomes the one the release returns to.
        m_previous = m_kind;
        SwitchTo(TSchemaToolKind::Pan);
        m_rightPan = true;
        m_host.SetToolCursor(m_pan.Cursor());
        m_pan.Grab(point);
        return;
    }
    if (label) {
        // The menu's item restores this label.
        TSchemaLabelTarget target;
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
        m_host.PopupContextMenu(TSchemaContextMenu::Number, point);
    } else if (hit.Node) {
        m_host.PopupContextMenu(TSchemaContextMenu::Uzel, point);
    } else if (hit.Branch) {
        m_host.PopupContextMenu(TSchemaContextMenu::Branch, point);
    } else if (hit.Device) {
        // The hit device becomes current even when unselected, but only a selected one opens its
        // menu.
        current.Device = hit.Device->WeakRef();
        if (hit.Device->Selected())
            m_host.PopupContextMenu(TSchemaContextMenu::Device, point);
    } else if (hit.TextBlock && m_host.EditorMode() && hit.TextBlock->Selected()) {
        m_host.PopupContextMenu(TSchemaContextMenu::TextBlock, point);
    }
}
