// The node grid: its cells, edits and selection.
#include "app/grids/MineGrids.h"

#include "app/dialogs/FreeNumUnit.h"
#include "app/grids/MineGridView.h"
#include "model/document/ColumnValues.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

// The node grid of a grid document. Cells show and edit node columns found by parameter in the
// node column table. Edits also refresh the working grid. Clicks build the mine's node selection
// from an anchor row, which is set by plain and ctrl clicks and used by shift clicks.
// CreateUzelGrid builds the grid, fits its number columns and registers it on the document.
TUzelGrid::TUzelGrid(TGridDocument& document, QWidget* parent) : TMineGrid(document, TGridKind::Uzels, parent) {}

QString TUzelGrid::EditText(int row, int col) const
{
    auto* u = static_cast<TUzel*>(ObjectAt(row));
    return u ? UzelEditText(*u, ColumnParam(col)) : QString();
}

void TUzelGrid::ApplyEditText(int row, int col, const QString& text)
{
    auto* u = static_cast<TUzel*>(ObjectAt(row));
    if (!u)
        return;
    // Only a column with an Apply function takes the text. The working grid is refreshed after
    // every edit on an existing node, even when no column applied it.
    if (const TUzelColumn* column = FindUzelColumn(ColumnParam(col)); column && column->Apply) {
        column->Apply(*u, text);
        if (column->Kind == NumberParam())
            HideFreeNumButton();
        // Passes which plan axes the column holds, so the document updates only the coordinates
        // that moved.
        if (column->PlanX || column->PlanY)
            m_doc.UzelCoordsChanged(u, column->PlanX, column->PlanY);
    }
    // Lengths and links of the workings follow the node.
    if (m_doc.BranchGrid)
        m_doc.BranchGrid->Refresh();
}

int TUzelGrid::FreeNumberKinds() const
{
    return nkUzelsAndDevices;
}

QChar TUzelGrid::FilterEditorChar(int param, QChar key) const
{
    const TUzelColumn* column = FindUzelColumn(param);
    // A parameter with no node column filters keys as an integer column.
    return FilterColumnKey(column ? column->Keys : TColumnKeys::Integer, key);
}

void TUzelGrid::ClickSelection(bool shift, bool ctrl, bool, const QPoint&)
{
    // Clicks made while the grid follows the schema leave the selection alone.
    if (SchemaSyncing)
        return;
    // The incident workings are refilled before the empty-grid check, so they follow every click
    // on the grid.
    m_doc.RefillIncidentBranches();
    if (ObjectCount() == 0)
        return;
    TSelectionList& sel = m_doc.Mine().Selection();
    TMineObject* current = CurrentObject();
    if (ctrl) {
        // A ctrl click with no nodes selected yet first selects the anchor row, so the first ctrl
        // click keeps the earlier row.
        if (m_anchorRow > 0 && sel.UzelCount() == 0)
            if (TMineObject* anchor = ObjectAt(m_anchorRow))
                anchor->SetSelected(true);
        if (current)
            current->SetSelected(!current->Selected());
        m_anchorRow = Row();
    } else if (shift) {
        sel.RemoveClass<TUzel>();
        if (m_anchorRow > 0) {
            // The range is clamped to the object count. For example, anchor 5 and current row 2
            // select rows 2 to 5.
            const int last = std::min(std::max(m_anchorRow, Row()), ObjectCount());
            for (int r = std::min(m_anchorRow, Row()); r <= last; ++r)
                ObjectAt(r)->SetSelected(true);
        }
    } else {
        // A right click on an already selected node keeps the selection, so a popup menu acts on
        // it.
        if (!(m_rightButtonDown && current && current->Selected()))
            sel.RemoveClass<TUzel>();
        m_anchorRow = Row();
    }
}

void TUzelGrid::PaintCell(QPainter& painter, const QRect& rect, int row, int col) const
{
    const TColumnInfo* rec = ColumnRecord(col);
    if (!rec)
        return;
    const TConfig& cfg = GridConfig();
    auto* u = static_cast<TUzel*>(ObjectAt(row));
    const bool current = row == Row() && col == Col();
    bool selected = false;
    TCellStyle style = RowCellStyle(cfg, current, u, selected);
    // Editable cells of surfaced nodes take the surfaced style unless the row is drawn as
    // selected.
    if (!selected && u && rec->Editable && u->Surface())
        style = cfg.SurfacedCell;
    const QString text = u ? UzelCellText(*u, *rec) : QString();
    PaintTextCell(painter, rect, text, current && hasFocus() && !Editing(), rec->Alignment, GridFont(), style.Style,
                  style.FontColor, style.Background);
}

QStringList TUzelGrid::WidestCellTexts(const TColumnInfo& column) const
{
    return WidestUzelCellTexts(List(), column);
}

TUzelGrid* CreateUzelGrid(TGridDocument& document, QWidget* parent)
{
    auto* grid = new TUzelGrid(document, parent);
    grid->FitNumberColumns();
    document.UzelGrid = grid;
    return grid;
}
