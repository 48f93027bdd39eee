// The schema window as the host of its mouse tools: the paint box's mouse
// goes to the tool box; the tools reach the window, the document and the
// other windows through what is here.
#include "schema2d/tools/SchemaCursors.h"
#include "schema2d/window/Shema2DForm.h"

#include "app/grids/MineGrids.h"
#include "app/ports/DocumentWindow.h"
#include "app/ports/FrameWindow.h"
#include "app/ports/Libraries.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Mine.h"
#include "model/mine/TextBlock2D.h"
#include "model/mine/Uzel.h"
#include "model/settings/Colors2D.h"
#include "schema2d/dialogs/ModalResult.h"
#include "schema2d/dialogs/TextBlockUnit.h"
#include "schema2d/window/SchemaBlink.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

namespace {

IEditors* EditorsOf(const TSchema2DServices& services)
{
    return services.Libraries ? services.Libraries->Editors : nullptr;
}

TSchemaMouse MouseOf(const QMouseEvent& event)
{
    return {event.position().toPoint(), event.button(), event.modifiers()};
}

} // namespace

TUzel* TShema2DForm::CurrentUzel() const
{
    return m_current.Uzel.As<TUzel>();
}
TBranch* TShema2DForm::CurrentBranch() const
{
    return m_current.Branch.As<TBranch>();
}
TDevice* TShema2DForm::CurrentDevice() const
{
    return m_current.Device.As<TDevice>();
}

void TShema2DForm::SelectTool(TSchemaToolKind kind)
{
    m_tools.Select(kind);
}

void TShema2DForm::SetToolCursor(int number)
{
    m_boxCursor = number;
    if (number)
        ShemaBox()->setCursor(SchemaCursor(number));
    else
        ShemaBox()->unsetCursor();
}

void TShema2DForm::ClearSelection(bool clearInfo, bool clearCurrentBranch)
{
    if (TDocumentState* doc = m_view.Document())
        doc->Mine().Selection().Clear();
    if (clearCurrentBranch)
        m_current.Branch = {};
    m_current.Uzel = {};
    if (clearInfo)
        ShowObjectInfo(nullptr);
    m_current.Device = {};
    m_current.DropLabel();
    if (m_current.TextBlock)
        m_current.TextBlock->SetSelected(false);
    m_current.TextBlock = nullptr;
}

bool TShema2DForm::EditorMode() const
{
    return m_actEditor->isChecked();
}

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

TSchemaDrawContext& TShema2DForm::SelectionContext()
{
    TSchemaDrawContext& ctx = m_paint.Context;
    ctx.FollowView(m_view);
    ctx.Marks = &m_marks;
    return ctx;
}

void TShema2DForm::Hover(const QPoint& point, const TSchemaHit& hit)
{
    HoverUpdate(point.x(), point.y(), QString(), hit.Device, hit.Branch, hit.Node);
}

QPoint TShema2DForm::BandLimits() const
{
    return {ShemaBox()->width() - (m_rBar->isVisible() ? m_view.VBarWidth : 0),
            ShemaBox()->height() - (m_bBar->isVisible() ? m_view.HBarHeight : 0)};
}

void TShema2DForm::ScrollUnderBand(int dx, int dy, const QPoint& mouseAt)
{
    m_scrollingTo = true;
    if (dx && m_bBar->isVisible())
        ScrollBarScroll(true, m_view.ScrollX() + dx);
    if (dy && m_rBar->isVisible())
        ScrollBarScroll(false, m_view.ScrollY() + dy);
    m_scrollingTo = false;
    QCursor::setPos(ShemaBox()->mapToGlobal(mouseAt));
}

void TShema2DForm::PopupContextMenu(TSchemaContextMenu menu, const QPoint& point)
{
    const char* name = "ContextMenuBranch";
    switch (menu) {
    case TSchemaContextMenu::Branch:
        break;
    case TSchemaContextMenu::Uzel:
        name = "ContextMenuUzel";
        break;
    case TSchemaContextMenu::Number:
        name = "ContextMenuNumber";
        break;
    case TSchemaContextMenu::Device:
        name = "ContextMenuDevice";
        break;
    case TSchemaContextMenu::TextBlock:
        name = "ContextMenuTB";
        break;
    }
    if (QMenu* m = ContextMenu(QString::fromLatin1(name)))
        m->popup(ShemaBox()->mapToGlobal(point));
}

void TShema2DForm::StopBlinking()
{
    ::StopBlinking(*this);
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
    ShowObjectInfo(working ? static_cast<TMineObject*>(working) : node);
    FollowProperties(node, working);
}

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

void TShema2DForm::RebindPipeEditor(TBranch* working)
{
    IEditors* editors = EditorsOf(m_services);
    if (editors && working && ChildForm() && editors->PipeEditorExists())
        editors->BindPipeEditor(*ChildForm(), working);
}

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

TSchemaEditEnd TShema2DForm::EditTextBlock(const QPoint& point, TTextBlock2D& block)
{
    const TDocumentPointer child(ChildForm());
    const QPointer<TShema2DForm> alive(this);
    const int result = ::EditTextBlock(ShemaBox()->mapToGlobal(point), block, this, m_services.Messages,
                                       &m_paint.BackBuffer.Canvas());
    return {!alive.isNull(), child != nullptr, result == mrOk};
}

void TShema2DForm::ShemaBoxMouseDown(QMouseEvent* event)
{
    m_tools.Press(MouseOf(*event));
}

void TShema2DForm::ShemaBoxMouseMove(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // The program's switch as it is now: the view's copy may wait for the
    // next redraw.
    if (::Params2D && ::Params2D->Line) {
        m_rulerMouse = p;
        m_topBox->update();
        m_leftBox->update();
    }
    m_tools.Move(MouseOf(*event));
}

void TShema2DForm::ShemaBoxMouseUp(QMouseEvent* event)
{
    m_tools.Release(MouseOf(*event));
}

void TShema2DForm::ShemaBoxDoubleClick(QMouseEvent* event)
{
    m_tools.DoubleClick(MouseOf(*event));
}
