#pragma once
// The new text block: a click opens the editor of a block at that point;
// on OK the block joins the mine, selected. Either way the previous tool
// is chosen again.
#include "schema2d/tools/SchemaTool.h"

class TSchemaTextBlockTool : public TSchemaTool {
public:
    static constexpr TSchemaCursor ToolCursor = TSchemaCursor::TextBlock;
    using TSchemaTool::TSchemaTool;

    void Press(const TSchemaMouse& mouse) override;
    void Move(const TSchemaMouse& mouse) override;
    void Release(const TSchemaMouse& mouse) override;
    void Activate() override { m_down = false; }
    void Deactivate() override { m_down = false; }
    TSchemaCursor Cursor() const override { return ToolCursor; }

private:
    // Only while a press could place nothing (no zoom yet).
    bool m_down = false;
};
