#pragma once
// The magnifiers: zoom in draws a box to fill the window with, or zooms a
// step at a click; zoom out zooms a step out at a click.
#include "schema2d/tools/SchemaTool.h"

class TSchemaZoomTool : public TSchemaTool {
public:
    TSchemaZoomTool(ISchemaToolHost& host, bool in) : TSchemaTool(host), m_in(in) { }

    void Press(const TSchemaMouse& mouse) override { m_gesture = {true, mouse.Point}; }
    void Move(const TSchemaMouse& mouse) override;
    void Release(const TSchemaMouse& mouse) override;
    void Activate() override { m_gesture = {}; }
    void Deactivate() override;
    TSchemaCursor Cursor() const override
    {
        return m_in ? TSchemaCursor::ScalePlus : TSchemaCursor::ScaleMinus;
    }

private:
    struct TGesture {
        bool Down = false;
        QPoint Start;
    };
    bool m_in;
    TGesture m_gesture;
};
