/*
 * Answers the tools' host calls for one schema window, mostly by forwarding to the form and
 * reaching into its tool box, paint, view and marks. It also sizes the band area, scrolls under a
 * band and moves the pointer back, and sets the box cursor. It pops context menus at screen
 * positions and keeps the grids, info and properties windows following the current node or branch.
 * EditTextBlock runs a dialog and reports what survived it.
 */
#include "schema2d/window/SchemaToolHost.h"

#include "app/grids/MineGrids.h"
#include "app/ports/DocumentWindow.h"
#include "app/ports/Editors.h"
#include "app/ports/FrameWindow.h"
#include "app/ports/Libraries.h"
#include "model/mine/Branch.h"
#include "model/mine/TextBlock2D.h"
#include "model/mine/Uzel.h"
#include "model/schema/MapPaint.h"
#include "schema2d/dialogs/ModalResult.h"
#include "schema2d/dialogs/TextBlockUnit.h"
#include "schema2d/tools/SchemaCursors.h"
#include "schema2d/window/SchemaBlink.h"
#include "schema2d/window/Shema2DForm.h"

#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>

namespace {

IEditors* EditorsOf(const TSchema2DServices& services)
{
    return services.Libraries ? services.Libraries->Editors : nullptr;
}

} // namespace

// ---- what the window answers itself --------------------------------------------------------

TSchemaView& TSchemaToolHost::View()
{
    return m_form.View();
}

void TSchemaToolHost::ScrollTo(int x, int y)
{
    m_form.ScrollTo(x, y);
}

TSchemaPaint& TSchemaToolHost::Paint()
{
    return m_form.Paint();
}

bool TSchemaToolHost::FindObjectAt(const QPoint& point, bool skip, TSchemaHit& hit)
{
    return m_form.FindObjectAt(point, skip, hit);
}

TSchemaCurrentObjects& TSchemaToolHost::Current()
{
    return m_form.Current();
}

void TSchemaToolHost::ClearSelection(bool clearInfo, bool clearCurrentBranch)
{
    m_form.ClearSelection(clearInfo, clearCurrentBranch);
}

void TSchemaToolHost::ShowObjectInfo(TMineObject* object)
{
    m_form.ShowObjectInfo(object);
}

void TSchemaToolHost::Repaint()
{
    m_form.Repaint();
}

void TSchemaToolHost::RedrawAll()
{
    m_form.RedrawAll();
}

void TSchemaToolHost::UpdateScrollBars()
{
    m_form.UpdateScrollBars();
}

void TSchemaToolHost::UpdateSchema(bool keepExtents)
{
    m_form.UpdateSchema(keepExtents);
}

void TSchemaToolHost::EditCurrentWorking()
{
    // The form's double-click handler does the work. It opens the pipe editor if none exists and
    // rebinds it to the current branch.
    m_form.ShemaBoxDblClick();
}

void TSchemaToolHost::ReturnToPreviousTool()
{
    // Clears any right-button pan and shows the default cursor.
    m_form.m_tools.ReturnToPrevious();
}

QWidget& TSchemaToolHost::MapOwner()
{
    return m_form;
}

TMapValue TSchemaToolHost::MapValue() const
{
    return MapValueOf(m_form.View());
}

// ---- the box, the bars and the menus ---------------------------------------------------------

bool TSchemaToolHost::EditorMode() const
{
    return m_form.ActEditor()->isChecked();
}

TSchemaDrawContext& TSchemaToolHost::SelectionContext()
{
    // The paint's own draw context is shared, brought up to the current view and marks on each
    // call.
    TSchemaDrawContext& ctx = m_form.m_paint.Context;
    ctx.FollowView(m_form.m_view);
    ctx.Marks = &m_form.m_marks;
    return ctx;
}

void TSchemaToolHost::SetLabelTarget(const TSchemaLabelTarget& target)
{
    m_form.LabelTarget = target;
}

void TSchemaToolHost::Hover(const QPoint& point, const TSchemaHit& hit)
{
    // A device under the mouse is named by its own info, not in the status bar.
    m_form.HoverUpdate(point.x(), point.y(), QString(), nullptr, hit.Branch, hit.Node);
}

QPoint TSchemaToolHost::BandLimits() const
{
    const TSchemaView& view = m_form.m_view;
    // The band stops at visible scroll bars. An 800 px wide box with the vertical bar shown and
    // VBarWidth 17 gives 783.
    return {m_form.ShemaBox()->width() - (m_form.RScrollBar()->isVisible() ? view.VBarWidth : 0),
            m_form.ShemaBox()->height() - (m_form.BScrollBar()->isVisible() ? view.HBarHeight : 0)};
}

void TSchemaToolHost::ScrollUnderBand(int dx, int dy, const QPoint& mouseAt)
{
    const TSchemaView& view = m_form.m_view;
    // The flag is true only while the bars scroll on the band's behalf.
    m_form.m_scrollingTo = true;
    // Each axis scrolls only when it moved and its bar is shown.
    if (dx && m_form.BScrollBar()->isVisible())
        m_form.ScrollBarScroll(true, view.ScrollX() + dx);
    if (dy && m_form.RScrollBar()->isVisible())
        m_form.ScrollBarScroll(false, view.ScrollY() + dy);
    m_form.m_scrollingTo = false;
    // After the view moved, the pointer is set at mouseAt in screen coordinates.
    QCursor::setPos(m_form.ShemaBox()->mapToGlobal(mouseAt));
}

void TSchemaToolHost::SetToolCursor(TSchemaCursor cursor)
{
    m_boxCursor = cursor;
    // Default unsets the box's cursor so Qt shows the one it inherits.
    if (cursor != TSchemaCursor::Default)
        m_form.ShemaBox()->setCursor(SchemaCursor(cursor));
    else
        m_form.ShemaBox()->unsetCursor();
}

void TSchemaToolHost::PopupContextMenu(TSchemaContextMenu menu, const QPoint& point)
{
    // popup does not block, so the chosen action runs later from the event loop.
    m_form.ContextMenu(menu)->popup(m_form.ShemaBox()->mapToGlobal(point));
}

void TSchemaToolHost::StopBlinking()
{
    ::StopBlinking(m_form);
}

// ---- the document and the other windows ------------------------------------------------------

void TSchemaToolHost::FollowGrids(TUzel* node, TBranch* working)
{
    // Without a child window the grids and properties are skipped, and only the info follows.
    if (IDocumentWindow* child = m_form.ChildForm()) {
        // The grids must not echo the move back to the schema.
        ++SchemaSyncing;
        // A branch takes precedence over a node for the grids and the info.
        if (working)
            child->GotoBranch(working, false);
        else if (node)
            child->GotoUzel(node);
        --SchemaSyncing;
    }
    m_form.ShowObjectInfo(working ? static_cast<TMineObject*>(working) : node);
    FollowProperties(node, working);
}

void TSchemaToolHost::FollowProperties(TUzel* node, TBranch* working)
{
    IEditors* editors = EditorsOf(m_form.Services());
    IDocumentWindow* child = m_form.ChildForm();
    if (!editors || !child)
        return;
    // One properties window at a time: the other kind's gives way.
    if (working) {
        // If the node properties window is closed, the branch one is only updated. Otherwise the
        // node one closes and the branch one is shown. The node case mirrors this.
        if (editors->UzelPropsClosed()) {
            editors->UpdateBranchProps(*child, working);
        } else {
            editors->CloseUzelProps();
            editors->ShowBranchProps(*child, working);
        }
    } else if (node) {
        if (editors->BranchPropsClosed()) {
            editors->UpdateUzelProps(*child, node);
        } else {
            editors->CloseBranchProps();
            editors->ShowUzelProps(*child, node);
        }
    }
}

void TSchemaToolHost::RebindPipeEditor(TBranch* working)
{
    IEditors* editors = EditorsOf(m_form.Services());
    // Only an existing pipe editor is rebound. None is opened here.
    if (editors && working && m_form.ChildForm() && editors->PipeEditorExists())
        editors->BindPipeEditor(*m_form.ChildForm(), working);
}

TSchemaEditEnd TSchemaToolHost::EditTextBlock(const QPoint& point, TTextBlock2D& block)
{
    const TDocumentPointer child(m_form.ChildForm());
    // The modal edit can destroy the window, and the QPointer then reads null.
    const QPointer<TShema2DForm> alive(&m_form);
    const int result = ::EditTextBlock(m_form.ShemaBox()->mapToGlobal(point), block, &m_form,
                                       m_form.Services().Messages, &m_form.m_paint.BackBuffer.Canvas());
    // Returns whether the form survived, whether the child handle taken before the dialog is set,
    // and whether the dialog ended with OK.
    return {!alive.isNull(), child != nullptr, result == mrOk};
}
