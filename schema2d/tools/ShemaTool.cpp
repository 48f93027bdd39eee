/*
 * Idle hover shows the tool's own cursor and reports nothing under the mouse.
 */
#include "schema2d/tools/ShemaTool.h"

#include "model/schema/SchemaHitTest.h"

void TShemaTool::HoverIdle(const QPoint& point)
{
    Host.SetToolCursor(Cursor());
    Host.Hover(point, TSchemaHit{});
}
