/*
 * Gives every tool the same idle hover: its own cursor, and a status bar with nothing hit.
 */
#include "schema2d/tools/SchemaTool.h"

#include "model/schema/SchemaHitTest.h"

void TSchemaTool::HoverIdle(const QPoint& point)
{
    Host.SetToolCursor(Cursor());
    Host.Hover(point, TSchemaHit{});
}
