/*
 * A press makes a new block at the schema point under the mouse and opens the modal editor on it;
 * the block joins the mine only when accepted. m_down is set only when the zoom is not positive;
 * the release then just returns to the previous tool and marks the document modified.
 */
#include "schema2d/tools/SchemaTextBlockTool.h"

#include "model/base/Numbers.h"
#include "model/document/DocumentState.h"
#include "model/mine/Mine.h"
#include "model/mine/TextBlock2D.h"
#include "model/schema/SchemaView.h"

#include <memory>

void TSchemaTextBlockTool::Press(const TSchemaMouse& mouse)
{
    m_down = false;
    const TSchemaView& view = Host.View();
    TDocumentState* doc = view.Document();
    const double zoom = view.Zoom();
    if (!doc)
        return;
    // A zero or NaN zoom cannot map the point, so no block is made and Release finishes the
    // gesture.
    if (!(zoom > 0)) {
        m_down = true;
        return;
    }
    const QPoint p = mouse.Point;
    TMine& mine = doc->Mine();
    // Box point minus screen offset, divided by the zoom and rounded: x 130, offset 30, zoom 2
    // gives 50.
    auto block = std::make_unique<TTextBlock2D>(&mine.TextBlocks(),
                                                TPoint{RoundInt((p.x() - view.ScreenOffsetX()) / zoom),
                                                       RoundInt((p.y() - view.ScreenOffsetY()) / zoom)},
                                                QString());
    // The release may reach the editor instead of the box: the gesture
    // ended here. The tool and its host may be gone after the editor.
    const TSchemaEditEnd end = Host.EditTextBlock(p, *block);
    if (!end.DocumentAlive) // the mine and its block list went meanwhile
        (void)block.release();
    // With the window gone the tool must not touch Host, so it returns at once.
    if (!end.WindowAlive)
        return;
    // A local reference, so that nothing of the tool is read after ReturnToPreviousTool.
    ISchemaToolHost& host = Host;
    host.ReturnToPreviousTool();
    // The block is added only if the editor accepted it and the same document is still shown;
    // otherwise the unique_ptr deletes it here.
    if (end.DocumentAlive && end.Accepted && host.View().Document() == doc) {
        host.ClearSelection(false, false);
        TTextBlock2D* added = block.release();
        mine.TextBlocks().Add(added);
        added->SetSelected(true);
        host.Current().TextBlock = added;
        doc->SetModified(true);
    }
    host.Repaint();
}

void TSchemaTextBlockTool::Move(const TSchemaMouse& mouse)
{
    if (!m_down || !Host.View().Document())
        HoverIdle(mouse.Point);
}

void TSchemaTextBlockTool::Release(const TSchemaMouse&)
{
    if (!m_down)
        return;
    m_down = false;
    TDocumentState* doc = Host.View().Document();
    if (!doc)
        return;
    Host.ReturnToPreviousTool();
    doc->SetModified(true);
    Host.UpdateSchema(false);
}
