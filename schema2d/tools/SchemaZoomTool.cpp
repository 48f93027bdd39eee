/*
 * Zoom tools. A press records the start, and a zoom-in drag draws a box into the paint state. The
 * release either zooms to that box or steps the zoom at the release point.
 */
#include "schema2d/tools/SchemaZoomTool.h"

#include "model/schema/SchemaPaint.h"
#include "model/schema/SchemaView.h"

#include <algorithm>

void TSchemaZoomTool::Move(const TSchemaMouse& mouse)
{
    if (!m_gesture.Down || !Host.View().Document()) {
        HoverIdle(mouse.Point);
        return;
    }
    if (!m_in)
        return;
    const QPoint p = mouse.Point, s = m_gesture.Start;
    // Normalized so that Left <= Right and Top <= Bottom. A start of (50,80) dragged to (20,100)
    // gives (20,80)-(50,100).
    Host.Paint().ZoomBox = {double(std::min(p.x(), s.x())), double(std::min(p.y(), s.y())),
                            double(std::max(p.x(), s.x())), double(std::max(p.y(), s.y()))};
    Host.Repaint();
}

void TSchemaZoomTool::Release(const TSchemaMouse& mouse)
{
    if (!m_gesture.Down)
        return;
    m_gesture = {};
    TSchemaView& view = Host.View();
    TSchemaPaint& paint = Host.Paint();
    const double zoom = view.Zoom();
    const TFloatRect box = paint.ZoomBox;
    // A click, or a box too small to mean one, zooms a step.
    const bool wide =
        m_in && box.Left != TSchemaPaint::NoCoord && (box.Right - box.Left > 10 || box.Bottom - box.Top > 10);
    if (wide)
        view.ZoomToRect({(box.Left - view.ScreenOffsetX()) / zoom, (box.Top - view.ScreenOffsetY()) / zoom,
                         (box.Right - view.ScreenOffsetX()) / zoom,
                         (box.Bottom - view.ScreenOffsetY()) / zoom});
    else
        view.ZoomStepAt(m_in, TFloatPoint{double(mouse.Point.x()), double(mouse.Point.y())});
    paint.ZoomBox = TSchemaPaint::NoRect();
    Host.UpdateScrollBars();
    Host.RedrawAll();
}

void TSchemaZoomTool::Deactivate()
{
    // Only a gesture under way can have drawn a box.
    if (m_gesture.Down)
        Host.Paint().ZoomBox = TSchemaPaint::NoRect();
    m_gesture = {};
}
