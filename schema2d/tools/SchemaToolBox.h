#pragma once
// The five tools of the schema window and the one chosen. The box routes
// the paint box's mouse to the current tool and keeps the right button for
// itself: on a selected object it opens the object's context menu,
// elsewhere it pans until the release and gives the tool back.
#include "schema2d/tools/SchemaArrowTool.h"
#include "schema2d/tools/SchemaPanTool.h"
#include "schema2d/tools/SchemaTextBlockTool.h"
#include "schema2d/tools/SchemaZoomTool.h"

class TSchemaToolBox {
public:
    explicit TSchemaToolBox(ISchemaToolHost& host);

    TSchemaToolKind Kind() const { return m_kind; }
    // Where the text-block tool and a right-button pan return to.
    TSchemaToolKind PreviousKind() const { return m_previous; }
    TSchemaTool& Current() { return Tool(m_kind); }
    const TSchemaArrowTool& Arrow() const { return m_arrow; }

    // The choice of the tool buttons: the text-block tool keeps the
    // previous tool, the others become it. The box shows the tool's cursor.
    void Select(TSchemaToolKind kind);
    // The previous tool again, with the default cursor.
    void ReturnToPrevious();

    void Press(const TSchemaMouse& mouse);
    void Move(const TSchemaMouse& mouse) { Current().Move(mouse); }
    void Release(const TSchemaMouse& mouse);
    void DoubleClick(const TSchemaMouse& mouse);
    // Escape: a drag shows no offset; the gesture goes on.
    void Escape() { m_arrow.DropDrag(); }
    // The gesture under way ends where it is.
    void Reset();

private:
    TSchemaTool& Tool(TSchemaToolKind kind);
    void SwitchTo(TSchemaToolKind kind);
    void RightPress(const QPoint& point);

    ISchemaToolHost& m_host;
    TSchemaArrowTool m_arrow;
    TSchemaPanTool m_pan;
    TSchemaZoomTool m_zoomIn;
    TSchemaZoomTool m_zoomOut;
    TSchemaTextBlockTool m_textBlock;
    TSchemaToolKind m_kind = TSchemaToolKind::Arrow;
    TSchemaToolKind m_previous = TSchemaToolKind::Arrow;
    // The pan is the right button's, not chosen.
    bool m_rightPan = false;
};
