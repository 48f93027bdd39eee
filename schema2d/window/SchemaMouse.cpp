// The paint box's mouse goes to the tool box; the window's current objects,
// selection and hit test that the tools and the commands use.
#include "schema2d/window/Shema2DForm.h"

#include "app/ports/DocumentWindow.h"
#include "app/ports/Editors.h"
#include "app/ports/FrameWindow.h"
#include "app/ports/Libraries.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Mine.h"
#include "model/mine/TextBlock2D.h"
#include "model/mine/Uzel.h"
#include "model/settings/Colors2D.h"

#include <QMouseEvent>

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

bool TShema2DForm::FindObjectAt(const QPoint& point, bool skip, TSchemaHit& hit)
{
    hit = {};
    if (!m_view.Document())
        return false;
    // The test reads what the last paint measured: after a change of the
    // settings the labels are measured as they are now drawn.
    if (m_paintStale && m_box)
        PaintBackBuffer(ShemaBox()->rect());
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
    m_host.RebindPipeEditor(working);
}

void TShema2DForm::ShemaBoxMouseDown(QMouseEvent* event)
{
    m_tools.Press(MouseOf(*event));
}

void TShema2DForm::ShemaBoxMouseMove(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (Params().Line) {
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
