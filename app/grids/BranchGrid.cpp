// The working grid: its cells, the fire-fighting pipe's check box, edits
// and selection with the workings' end nodes.
#include "app/grids/MineGrids.h"

#include "app/dialogs/FreeNumUnit.h"
#include "app/grids/MineGridView.h"
#include "model/canvas/HaloCanvas.h"
#include "model/canvas/PainterCanvas.h"
#include "model/document/ColumnValues.h"
#include "model/mine/Branch.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"


namespace {

// Read-only cells are drawn darker.
TColor Darker20(TColor c)
{
    // The colour is converted to RGB first, then darkened by 20.
    return ColorAdjust(ColorToRGB(c), -20);
}

TWaterPipe* FireOf(const TBranch* w)
{
    // A null working, or one with no pipes, has no fire pipe.
    return w && w->Pipes().Count() > 0 ? w->Pipes().Water(pkFire) : nullptr;
}

// Objects that are not workings are ignored; each end node is selected only when it exists.
void SelectWithEnds(TMineObject* o)
{
    auto* w = dynamic_cast<TBranch*>(o);
    if (!w)
        return;
    w->SetSelected(true);
    if (w->BeginNode())
        w->BeginNode()->SetSelected(true);
    if (w->EndNode())
        w->EndNode()->SetSelected(true);
}

bool AnyWorkingSelected(const TSelectionList& sel)
{
    // Only true when the selection has other objects and at least one of them is a working.
    return sel.OtherCount() > 0 && sel.CountClass<TBranch>() > 0;
}

} // namespace

TBranchGrid::TBranchGrid(TGridDocument& document, QWidget* parent)
    : TMineGrid(document, TGridKind::Branches, parent), m_observation(document.State(), *this)
{
}

void TBranchGrid::BranchColorModeChanged()
{
    Refresh();
}

// A missing or non-editable column record refuses the edit. A working column without
// EditedWhileLaid is always editable; every other editable column depends on the row's fire pipe.
bool TBranchGrid::CanEditCell(int col, int row, bool hideButton)
{
    if (hideButton)
        HideFreeNumButton();
    const TColumnInfo* rec = ColumnRecord(col);
    if (!rec || !rec->Editable)
        return false;
    if (const TBranchColumn* column = FindBranchColumn(rec->Param); column && !column->EditedWhileLaid)
        return true;
    // An empty row passes a null pipe to PipeExists.
    return PipeExists(FireOf(static_cast<TBranch*>(ObjectAt(row))));
}

QString TBranchGrid::EditText(int row, int col) const
{
    auto* w = static_cast<TBranch*>(ObjectAt(row));
    return w ? BranchEditText(*w, ColumnParam(col)) : QString();
}

// The column's Apply handler writes the text. Number columns hide the free-number button, and
// Relinks columns report the working so the schema follows. The grid refreshes even when the
// column has no handler.
void TBranchGrid::ApplyEditText(int row, int col, const QString& text)
{
    auto* w = static_cast<TBranch*>(ObjectAt(row));
    if (!w)
        return;
    if (const TBranchColumn* column = FindBranchColumn(ColumnParam(col)); column && column->Apply) {
        column->Apply(*w, text);
        if (column->Kind == NumberParam())
            HideFreeNumButton();
        if (column->Relinks)
            m_doc.BranchChanged(w);
    }
    Refresh();
}

int TBranchGrid::FreeNumberKinds() const
{
    return nkBranches;
}

QChar TBranchGrid::FilterEditorChar(int param, QChar key) const
{
    const TBranchColumn* column = FindBranchColumn(param);
    // A parameter with no working column is filtered as a decimal field.
    return FilterColumnKey(column ? column->Keys : TColumnKeys::Decimal, key);
}

QRect TBranchGrid::CheckBoxRect(const QRect& cell) const
{
    const int side = cell.height();
    // A square the height of the cell, inset 3 px on each side: a cell 20 px high at (x, y) gives
    // a 14×14 box at (x+3, y+3).
    return QRect(cell.left(), cell.top(), side, side).adjusted(3, 3, -3, -3);
}

void TBranchGrid::ToggleFirePipe(int row)
{
    if (TWaterPipe* fire = FireOf(static_cast<TBranch*>(ObjectAt(row))))
        fire->SetPresent(!fire->Present());
}

// Only Space in the fire-pipe column of a non-empty grid is handled; any other key returns false
// for the default handling.
bool TBranchGrid::GridKey(QKeyEvent* event, bool editing)
{
    if (event->key() != Qt::Key_Space || ColumnParam(Col()) != bpFirePDiam || ObjectCount() == 0)
        return false;
    // When the open edit cannot be committed, the key is consumed and nothing is toggled.
    if (editing && !CommitEdit())
        return true;
    ToggleFirePipe(Row());
    GridClick(event->modifiers());
    Refresh();
    return true;
}

void TBranchGrid::ClickSelection(bool shift, bool ctrl, bool fromMouse, const QPoint& pos)
{
    // While SchemaSyncing is set, only the equipment panel follows the row, and the selection is
    // left as it is.
    if (SchemaSyncing) {
        m_doc.ShowBranchDevices(m_doc.PageIndex() == TDocumentPage::Results
                                    ? m_doc.CurrentResultBranch()
                                    : static_cast<TBranch*>(CurrentObject()));
        return;
    }
    if (ObjectCount() == 0)
        return;
    auto* current = static_cast<TBranch*>(CurrentObject());
    // In the fire-pipe column, a mouse press inside the check box toggles the pipe. Editing is
    // then allowed only while a fire pipe is present, and an open editor is cancelled otherwise.
    if (ColumnParam(Col()) == bpFirePDiam) {
        if (fromMouse && current && CheckBoxRect(visualRect(currentIndex())).contains(pos))
            ToggleFirePipe(Row());
        TWaterPipe* fire = FireOf(current);
        m_editingAllowed = fire && fire->Present();
        if (!m_editingAllowed && Editing())
            CancelEdit();
    } else {
        m_editingAllowed = true;
    }

    TSelectionList& sel = m_doc.Mine().Selection();
    // Rows count from 1, so an anchor of 0 means there is none. With Ctrl, the anchor row's
    // working is added only if no working is selected yet, and the current row becomes the anchor.
    if (ctrl) {
        if (m_anchorRow > 0 && !AnyWorkingSelected(sel))
            SelectWithEnds(ObjectAt(m_anchorRow));
        m_anchorRow = Row();
    } else if (shift) {
        sel.RemoveClass<TBranch>();
        sel.RemoveClass<TUzel>();
        if (m_anchorRow > 0) {
            SelectWithEnds(ObjectAt(m_anchorRow));
            const int last = std::min(std::max(m_anchorRow, Row()), ObjectCount());
            for (int r = std::min(m_anchorRow, Row()); r <= last; ++r)
                SelectWithEnds(ObjectAt(r));
        }
    } else {
        // A plain click clears working and node selection, except for a right button on an already
        // selected working.
        if (!(m_rightButtonDown && current && current->Selected())) {
            sel.RemoveClass<TBranch>();
            sel.RemoveClass<TUzel>();
        }
        m_anchorRow = Row();
    }

    // The pipe editor is first bound to the anchor row's working and then rebound to the current
    // working below.
    if (m_doc.PipeEditorExists())
        m_doc.BindPipeEditor(static_cast<TBranch*>(ObjectAt(m_anchorRow)));
    else
        m_doc.ShowBranchDevices(m_doc.PageIndex() == TDocumentPage::Results ? m_doc.CurrentResultBranch()
                                                                            : current);
    // The current working is always selected with its ends before the schema and the
    // current-working observers are notified.
    if (current) {
        if (m_doc.PipeEditorExists())
            m_doc.BindPipeEditor(current);
        SelectWithEnds(current);
        m_doc.State().NotifyViewsChanged(vcSchema);
        m_doc.State().NotifyCurrentBranchChanged(current);
    }
}

void TBranchGrid::PaintRowHeader(QPainter& painter, const QRect& rect, int row) const
{
    TMineGrid::PaintRowHeader(painter, rect, row);
    auto* w = static_cast<TBranch*>(ObjectAt(row));
    if (!w)
        return;
    TPainterCanvas canvas(painter);
    canvas.Pen.Width = 2;
    const TPipeList& pipes = w->Pipes();
    const int top = rect.top(), bottom = rect.top() + rect.height();
    for (int i = 0; i < 3 && i < pipes.Count(); ++i) {
        const auto* pipe = static_cast<const TWaterPipe*>(pipes[i]);
        if (!pipe->Present())
            continue;
        canvas.Pen.Color = pipe->Color();
        const int x = rect.left() + 5 + 6 * i;
        if (pipe->Projected()) {
            // A wide pen draws solid whatever its style: a projected pipe
            // gets two dotted lines of one pixel side by side.
            canvas.Pen.Width = 1;
            canvas.Pen.Style = psDot;
            for (int dx : {-1, 0}) {
                canvas.MoveTo(x + dx, top);
                canvas.LineTo(x + dx, bottom);
            }
            // Restores the solid 2 px pen for the next pipe.
            canvas.Pen.Width = 2;
            canvas.Pen.Style = psSolid;
            continue;
        }
        canvas.MoveTo(x, top);
        canvas.LineTo(x, bottom);
    }
    if (pipes.Count() > 3) {
        // Gas pipes: one line in the grid's own colour.
        canvas.Pen.Color = clWindow;
        canvas.MoveTo(rect.left() + 23, top);
        canvas.LineTo(rect.left() + 23, bottom);
    }
}

void TBranchGrid::PaintCell(QPainter& painter, const QRect& rect, int row, int col) const
{
    const TColumnInfo* rec = ColumnRecord(col);
    if (!rec)
        return;
    const TConfig& cfg = GridConfig();
    auto* w = static_cast<TBranch*>(ObjectAt(row));
    const bool current = row == Row() && col == Col();
    bool selected = false;
    // RowCellStyle also reports whether the row's object is selected.
    TCellStyle style = RowCellStyle(cfg, current, w, selected);
    TColor fg = style.FontColor;
    TColor bg = style.Background;
    const TMine& mine = m_doc.Mine();
    // Fills `colour` from the seam or plan position at `index` only when the index is in its list
    // and at most 255; otherwise it returns false and leaves `colour` alone.
    auto groupColor = [&](TBranchColorMode mode, int index, TColor& colour) {
        if (mode == TBranchColorMode::ByLayer && index >= 0 && index < mine.Layers().Count() &&
            index <= 255) {
            colour = mine.Layers()[index]->Color();
            return true;
        }
        if (mode == TBranchColorMode::ByPLF && index >= 0 && index < mine.PLFPositions().Count() &&
            index <= 255) {
            colour = mine.PLFPositions()[index]->Color();
            return true;
        }
        return false;
    };
    bool onGroupColour = false;
    // Unselected rows take the background of their seam or plan position, by the document's colour
    // mode, keeping only the low 24 bits.
    if (!selected && w) {
        const TBranchColorMode mode = m_doc.State().BranchColorMode();
        TColor c = 0;
        if (groupColor(mode, mode == TBranchColorMode::ByLayer ? w->LayerIndex() : w->PLFIndex(), c)) {
            bg = c & 0xFFFFFF;
            onGroupColour = true;
        }
    }
    QString text;
    if (w) {
        text = BranchCellText(*w, *rec);
        TColor c = 0;
        // The plan-position and seam columns show their own group colour whatever the mode,
        // selected rows included.
        if ((rec->Param == bpPLF && groupColor(TBranchColorMode::ByPLF, w->PLFIndex(), c)) ||
            (rec->Param == bpLayer && groupColor(TBranchColorMode::ByLayer, w->LayerIndex(), c))) {
            bg = c;
            onGroupColour = true;
        }
    }
    // The darkening comes after the group colour is chosen, so read-only cells stay
    // distinguishable on it.
    if (!const_cast<TBranchGrid*>(this)->CanEditCell(col, row))
        bg = Darker20(bg);
    // Black or white on a seam's or plan position's colour: its inverse is
    // as grey as the colour itself for the olive and brown middle tones.
    if (onGroupColour)
        fg = ContrastColor(bg);
    // The focus frame is drawn only on the current cell of a focused grid with no editor open.
    PaintTextCell(painter, rect, text, current && hasFocus() && !Editing(), rec->Alignment, GridFont(), style.Style,
                  fg, bg);
    // The check box is painted over the finished text cell.
    if (w && rec->Param == bpFirePDiam) {
        const TWaterPipe* fire = FireOf(w);
        PaintFlatCheckBox(painter, CheckBoxRect(rect), fire && fire->Present());
    }
}

QStringList TBranchGrid::WidestCellTexts(const TColumnInfo& column) const
{
    return WidestBranchCellTexts(List(), column);
}

// The grid's number columns are fitted before it is registered as the document's working grid.
TBranchGrid* CreateBranchGrid(TGridDocument& document, QWidget* parent)
{
    auto* grid = new TBranchGrid(document, parent);
    grid->FitNumberColumns();
    document.BranchGrid = grid;
    return grid;
}
