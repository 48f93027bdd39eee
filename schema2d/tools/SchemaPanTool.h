#pragma once
// The hand: the schema follows the mouse while a button is held.
#include "schema2d/tools/SchemaTool.h"

class TSchemaPanTool : public TSchemaTool {
public:
    static constexpr TSchemaCursor ToolCursor = TSchemaCursor::MoveHand;
    using TSchemaTool::TSchemaTool;

    void Press(const TSchemaMouse& mouse) override { Grab(mouse.Point); }
    void Move(const TSchemaMouse& mouse) override;
    void Release(const TSchemaMouse& mouse) override;
    void Activate() override { m_gesture = {}; }
    void Deactivate() override { m_gesture = {}; }
    TSchemaCursor Cursor() const override { return ToolCursor; }

    // A gesture begins at a box point (a left press, or the tool box's
    // right press on empty space).
    void Grab(const QPoint& point) { m_gesture = {true, point}; }
    bool Down() const { return m_gesture.Down; }

private:
    struct TGesture {
        bool Down = false;
        QPoint Last;
    };
    TGesture m_gesture;
};
