#pragma once
// The five tools of the schema window and the one chosen. The box routes
// the paint box's mouse to the current tool and keeps the right button for
// itself: on a selected object it opens the object's context menu,
// elsewhere it pans until the release and gives the tool back.
#include "schema2d/tools/ShemaArrowTool.h"
#include "schema2d/tools/ShemaPanTool.h"
#include "schema2d/tools/ShemaTextBlockTool.h"
#include "schema2d/tools/ShemaZoomTool.h"

class TShemaToolBox {
public:
    explicit TShemaToolBox(IShemaToolHost& host);

    TShemaToolKind Kind() const { return m_kind; }
    // Where the text-block tool and a right-button pan return to.
    TShemaToolKind PreviousKind() const { return m_previous; }
    TShemaTool& Current() { return Tool(m_kind); }
    const TShemaArrowTool& Arrow() const { return m_arrow; }

    // The choice of the tool buttons: the text-block tool keeps the
    // previous tool, the others become it. The box shows the tool's cursor.
    void Select(TShemaToolKind kind);
    // The previous tool again, with the default cursor.
    void ReturnToPrevious();

    void Press(const TShemaMouse& mouse);
    void Move(const TShemaMouse& mouse) { Current().Move(mouse); }
    void Release(const TShemaMouse& mouse);
    void DoubleClick(const TShemaMouse& mouse);
    // Escape: a drag shows no offset; the gesture goes on.
    void Escape() { m_arrow.DropDrag(); }
    // The gesture under way ends where it is.
    void Reset();

private:
    TShemaTool& Tool(TShemaToolKind kind);
    void SwitchTo(TShemaToolKind kind);
    void RightPress(const QPoint& point);

    IShemaToolHost& m_host;
    TShemaArrowTool m_arrow;
    TShemaPanTool m_pan;
    TShemaZoomTool m_zoomIn;
    TShemaZoomTool m_zoomOut;
    TShemaTextBlockTool m_textBlock;
    TShemaToolKind m_kind = TShemaToolKind::Arrow;
    TShemaToolKind m_previous = TShemaToolKind::Arrow;
    // The pan is the right button's, not chosen.
    bool m_rightPan = false;
};
