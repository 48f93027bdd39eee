/*
 * While a button is held, each move scrolls the view by the negative of the mouse step, so the
 * schema moves with the mouse. Release only ends the gesture and redraws.
 */
#include "schema2d/tools/SchemaPanTool.h"

#include "model/schema/SchemaView.h"

void TSchemaPanTool::Move(const TSchemaMouse& mouse)
{
    TSchemaView& view = Host.View();
    if (!m_gesture.Down || !view.Document()) {
        HoverIdle(mouse.Point);
        return;
    }
    const QPoint step = mouse.Point - m_gesture.Last;
    // The mouse moving 10 px right lowers ScrollX by 10.
    Host.ScrollTo(view.ScrollX() - step.x(), view.ScrollY() - step.y());
    m_gesture.Last = mouse.Point;
    Host.RedrawAll();
}

void TSchemaPanTool::Release(const TSchemaMouse&)
{
    if (!m_gesture.Down)
        return;
    m_gesture = {};
    Host.RedrawAll();
}
