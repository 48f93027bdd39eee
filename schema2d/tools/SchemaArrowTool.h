#pragma once
// The arrow: clicks select nodes, workings and devices (Shift adds, Ctrl
// draws a band); in the editor mode a press also takes what it hit for a
// drag: the selected nodes, a device along its working, a label, a text
// block (moved, or turned by a corner handle). The release puts it there.
#include "model/geometry/FloatGeom.h"
#include "schema2d/tools/SchemaTool.h"

class TSchemaArrowTool : public TSchemaTool {
public:
    using TSchemaTool::TSchemaTool;

    void Press(const TSchemaMouse& mouse) override;
    void Move(const TSchemaMouse& mouse) override;
    void Release(const TSchemaMouse& mouse) override;
    void Activate() override { m_gesture = {}; }
    void Deactivate() override;
    TSchemaCursor Cursor() const override { return TSchemaCursor::Default; }

    // Escape: the nodes and the label being dragged go back; the gesture
    // goes on from there and its release moves nothing.
    void DropDrag();
    // The selected nodes' offset so far, in box pixels.
    double DragDX() const { return m_gesture.DragDX; }
    double DragDY() const { return m_gesture.DragDY; }

private:
    // What the press took: a drag moves that and nothing else.
    enum class TTaken { Nothing, TextBlock, Label, Uzels, Device };
    struct TGesture {
        bool Down = false;
        TTaken Taken = TTaken::Nothing;
        // The press may drag: not with Shift on what it deselected.
        bool Drags = false;
        bool Band = false;
        bool DeviceMoved = false;
        QPoint Last;
        QPoint Press;
        TFloatPoint BandStart;
        QPoint LabelDrag;
        double DragDX = 0;
        double DragDY = 0;
    };

    void HoverOver(const QPoint& point);
    void DragBand(const QPoint& point, const QPoint& step);
    void SpanBand(const QPoint& point);
    void DragDeviceTo(TDevice& device, const QPoint& point);
    void ReleaseBand(const TSchemaMouse& mouse);
    void PutLabel(double dx, double dy);
    // The drag offsets of the paint context back to none.
    void ClearPaintDrag();
    // A press on a node, a working or a device: the label and the text
    // block taken before are not current any more.
    void DropTextBlock();

    TGesture m_gesture;
};
