/*
 * Shows a document's node or branch list as an editable table and ties that table to the
 * document's state, schema placement and commands. Rows and columns are numbered from 1 over the
 * model's 0-based indices. Row and column 0 stand for the headers, so data rows run from 1 to
 * RowCount()-1. Column layout lives in the document state's column records, and header moves and
 * resizes are written back into them. Editing goes through one line editor that is committed,
 * cancelled or ended on focus loss. The document's UzelGrid, BranchGrid, FocusedGrid and
 * KeyCommandPending fields are shared between the two grids and the document.
 */
#include "app/grids/MineGrids.h"

#include "app/common/Application.h"
#include "app/common/ToolIcons.h"
#include "app/dialogs/FreeNumUnit.h"
#include "app/grids/MineGridView.h"
#include "model/canvas/PainterCanvas.h"
#include "model/document/ColumnValues.h"
#include "model/files/ModelFile.h"
#include "model/mine/Branch.h"
#include "model/mine/MineChanges.h"
#include "model/mine/Uzel.h"
#include "model/schema/SchemaGeometry.h"

#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

// While nonzero, GridClick does not pull the keyboard focus into the grid.
std::uint8_t SchemaSyncing = 0;

// Falls back to a function-local default built once from an empty environment, so the returned
// reference stays valid even while no Config exists.
const TConfig& GridConfig()
{
    if (Config)
        return *Config;
    static const TConfig defaults{TConfigEnvironment{}};
    return defaults;
}

QFont GridFont()
{
    const TConfig& cfg = GridConfig();
    QFont f(cfg.Font);
    // A configured size outside FontSizeMin..FontSizeMax is pinned to the nearer bound.
    f.setPointSize(std::clamp(cfg.Fontsize, TConfig::FontSizeMin, TConfig::FontSizeMax));
    return f;
}

TTextWidthFunc GridTextWidth()
{
    // Measured as the cells paint it.
    TFont font;
    AssignQFont(font, GridFont());
    const QFontMetrics fm(CanvasQFont(font));
    // The metrics are captured by value, so the returned function stays usable after this returns
    // and each call only measures.
    return [fm](const QString& text) { return fm.horizontalAdvance(text); };
}

// The checks run in priority order: the current cell first, then a row with no object (the
// placeholder row of an empty list), then a selected object, then plain data. The out-flag is
// reset first, so only the selected case reports true.
TCellStyle RowCellStyle(const TConfig& cfg, bool current, const TMineObject* object,
                        bool& selected)
{
    selected = false;
    if (current)
        return cfg.CurCell;
    if (!object)
        return TCellStyle{0, clBtnFace, clBtnFace};
    if (object->Selected()) {
        selected = true;
        return cfg.SelCell;
    }
    return cfg.DataCell;
}

// ---------------------------------------------------------------- document defaults

TGridDocument::~TGridDocument()
{
    // A document may go before the grids it hosts (they are its window's
    // children): they must not reach it any more.
    for (TMineGrid* grid : {UzelGrid, BranchGrid})
        if (grid)
            grid->DocumentGone();
}

bool TGridDocument::ShowsIncidentBranches()
{
    TInfoBranchList* incident = IncidentBranches();
    // True only when the incident list is the very object the branch grid shows, compared as list
    // pointers.
    return incident && static_cast<TMineObjectList*>(incident) == static_cast<TMineObjectList*>(&BranchList());
}

void TGridDocument::RefillIncidentBranches()
{
    if (!ShowsIncidentBranches())
        return;
    TInfoBranchList* incident = IncidentBranches();
    // The list is emptied first, so with no node grid or no current node the branch grid shows no
    // rows.
    incident->Clear();
    if (auto* u = UzelGrid ? static_cast<TUzel*>(UzelGrid->CurrentObject()) : nullptr)
        u->GetBranches(*incident, true);
    if (BranchGrid)
        BranchGrid->UpdateRowCount(true);
}

double TGridDocument::CurrentPixPerMetre()
{
    return SchemaPixelsPerMetre(TSchemaScale::Current());
}

void TGridDocument::UzelCoordsChanged(TUzel* node, bool x, bool y)
{
    // Placed here, so that the point is right whether or not the schema
    // window is open.
    PlaceUzelOnSchema(State(), node, x, y, CurrentPixPerMetre());
    // The notification comes after placement, so listeners already see the new point.
    State().NotifyUzelCoordsChanged(node, x, y);
}

void TGridDocument::UzelAdded(TUzel* node)
{
    // A new node gets both coordinates placed before anyone is told of it.
    PlaceUzelOnSchema(State(), node, true, true, CurrentPixPerMetre());
    State().NotifyUzelAdded(node);
}

void TGridDocument::BranchChanged(TBranch* working)
{
    State().NotifyBranchChanged(working);
}

void TGridDocument::RefreshEquipmentPanel()
{
    UpdateRightPanel();
    // Without a branch grid the device panel is shown for no branch.
    ShowBranchDevices(BranchGrid ? static_cast<TBranch*>(BranchGrid->CurrentObject()) : nullptr);
}

// ---------------------------------------------------------------- TMineGrid

TMineGrid::TMineGrid(TGridDocument& document, TGridKind kind, QWidget* parent)
    : QTableView(parent), m_doc(document), m_kind(kind)
{
    setObjectName(kind == TGridKind::Uzels ? QStringLiteral("UzelGrid") : QStringLiteral("BranchGrid"));
    m_model = new TMineGridModel(*this);
    m_header = new TGridHeader(*this);
    m_rowHeader = new TGridRowHeader(*this);
    setHorizontalHeader(m_header);
    setVerticalHeader(m_rowHeader);
    setModel(m_model);
    m_delegate = new TGridCellDelegate(*this);
    setItemDelegate(m_delegate);
    // The view's own selection is off; object selection is kept on the objects and changed through
    // ClickSelection.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::DoubleClicked);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    setAutoScroll(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    verticalScrollBar()->setTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    m_freeNumButton = new QToolButton(this);
    m_freeNumButton->setObjectName(QStringLiteral("FreeNumButton"));
    m_freeNumButton->setAutoRaise(true);
    m_freeNumButton->setFocusPolicy(Qt::NoFocus);
    m_freeNumButton->setIcon(ToolIcon(QStringLiteral("freenumbers")));
    m_freeNumButton->hide();
    // The click runs inside GuardedCall.
    connect(m_freeNumButton, &QToolButton::clicked, this, [this] { GuardedCall([this] {
        FreeNumButtonClick();
        return true;
    }); });

    connect(m_header, &QHeaderView::sectionMoved, this, &TMineGrid::ColumnMovedByUser);
    // Marks the press as a resize so HeaderReleased does not sort, and stores the new width in the
    // record behind that section. ApplyColumns and FitNumberColumns block these signals, so their
    // own resizes never land here.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        m_resizedInPress = true;
        TColumnArray& cols = Columns();
        if (logical >= 0 && logical < cols.Count()) {
            const int i = cols.ColumnIndex(logical);
            if (i >= 0)
                cols[i].Width = size;
        }
        PlaceFreeNumButton();
    });

    setFont(GridFont());
    // Two header lines allow for the caption plus its units line when dimensions are shown.
    SetGridRowHeights(2);
    ApplyColumns();
    // Rows from the list; nothing of the document is told while it is
    // still putting its window together.
    m_model->SetRows(std::max(ObjectCount(), 1));
    // MoveCurrent, not MoveToCell, so GridClick does not run during construction.
    MoveCurrent(1, 1);
}

// After DocumentGone the document may already be destroyed, so its pointers are left alone.
TMineGrid::~TMineGrid()
{
    if (m_documentGone)
        return;
    if (m_doc.UzelGrid == this)
        m_doc.UzelGrid = nullptr;
    if (m_doc.BranchGrid == this)
        m_doc.BranchGrid = nullptr;
    if (m_doc.FocusedGrid == this)
        m_doc.FocusedGrid = nullptr;
}

// Stops painting and hides the grid; FitNumberColumns returns early from now on.
void TMineGrid::DocumentGone()
{
    m_documentGone = true;
    setUpdatesEnabled(false);
    hide();
}

TColumnArray& TMineGrid::Columns() const
{
    TDocumentState& s = m_doc.State();
    return m_kind == TGridKind::Uzels ? s.UzelCols : s.BranchCols;
}

const TMineObjectList& TMineGrid::List() const
{
    if (m_kind == TGridKind::Uzels)
        return m_doc.UzelList();
    return m_doc.BranchList();
}

int TMineGrid::ObjectCount() const
{
    return List().Count();
}

TMineObject* TMineGrid::ObjectAt(int row) const
{
    const TMineObjectList& list = List();
    // Row 1 maps to item 0; any row outside 1..Count, such as the placeholder row of an empty
    // list, yields null.
    return row >= 1 && row <= list.Count() ? list.Items(row - 1) : nullptr;
}

int TMineGrid::RowCount() const
{
    // The +1 counts the header row as row 0, so the last data row is RowCount()-1.
    return m_model->rowCount({}) + 1;
}

int TMineGrid::ColCount() const
{
    return m_model->columnCount({}) + 1;
}

int TMineGrid::Row() const
{
    const QModelIndex i = currentIndex();
    // With no current index this reports row 1.
    return i.isValid() ? i.row() + 1 : 1;
}

int TMineGrid::Col() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() + 1 : 1;
}

void TMineGrid::SetRow(int row)
{
    // This goes through MoveToCell, so the column may shift to an editable one and GridClick runs.
    if (row != Row())
        FocusCell(row, Col());
}

void TMineGrid::SetCol(int col)
{
    if (col != Col())
        FocusCell(Row(), col);
}

void TMineGrid::FocusCell(int row, int col, Qt::KeyboardModifiers modifiers)
{
    MoveToCell(row, col, modifiers);
}

// Moves only the view's current index, without GridClick or selection changes. Example: with 5
// rows, row 9 becomes 5 and row 0 becomes 1. With no rows or columns nothing happens.
void TMineGrid::MoveCurrent(int row, int col)
{
    const int rows = m_model->rowCount({});
    const int cols = m_model->columnCount({});
    if (rows == 0 || cols == 0)
        return;
    row = std::clamp(row, 1, rows);
    col = std::clamp(col, 1, cols);
    const QModelIndex index = m_model->index(row - 1, col - 1);
    if (index != currentIndex() && selectionModel())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    scrollTo(index);
}

// Tries the given column, then columns to its left, then those to its right. Example: if 4 and 3
// are read-only and 2 is editable, 2 wins even when 5 is editable. With no editable column the
// clamped column is returned unchanged.
int TMineGrid::NearestEditableColumn(int row, int col)
{
    const int last = ColCount() - 1;
    col = std::clamp(col, 1, std::max(last, 1));
    if (CanEditCell(col, row))
        return col;
    for (int c = col - 1; c >= 1; --c)
        if (CanEditCell(c, row))
            return c;
    for (int c = col + 1; c <= last; ++c)
        if (CanEditCell(c, row))
            return c;
    return col;
}

void TMineGrid::MoveToCell(int row, int col, Qt::KeyboardModifiers modifiers)
{
    // The row is pinned to 1..RowCount()-1 before the column is chosen.
    row = std::clamp(row, 1, std::max(RowCount() - 1, 1));
    MoveCurrent(row, NearestEditableColumn(row, col));
    GridClick(modifiers);
}

bool TMineGrid::UserMoveTo(int row, int col, Qt::KeyboardModifiers modifiers)
{
    // A cell that cannot be edited cannot become current: the move is
    // refused, not turned towards another column.
    if (!CanEditCell(col, row, true))
        return false;
    MoveCurrent(row, col);
    GridClick(modifiers);
    return true;
}

const TColumnInfo* TMineGrid::ColumnRecord(int col) const
{
    const TColumnArray& cols = Columns();
    if (col < 1 || col > cols.Count())
        return nullptr;
    // ColumnIndex maps the 0-based screen column to a record index; a negative result gives null.
    const int i = cols.ColumnIndex(col - 1);
    return i >= 0 ? &cols[i] : nullptr;
}

int TMineGrid::ColumnParam(int col) const
{
    const TColumnInfo* rec = ColumnRecord(col);
    return rec ? rec->Param : -1;
}

int TMineGrid::ColumnOfParam(int param) const
{
    // Returns the first screen column showing the parameter, or -1 when none does.
    for (int c = 1; c < ColCount(); ++c)
        if (ColumnParam(c) == param)
            return c;
    return -1;
}

QString TMineGrid::HeaderText(int col) const
{
    const TColumnInfo* rec = ColumnRecord(col);
    if (!rec)
        return QString();
    // With dimensions shown, the units line is appended to the caption.
    return GridConfig().ShowDims ? rec->Caption + rec->UnitsLine : rec->Caption;
}

// ---- lists and layout

void TMineGrid::UpdateRowCount(bool repaint)
{
    // The current cell is remembered so it can be restored after the model is resized. Example: at
    // row 8 when the list shrinks to 5, the current row becomes 5.
    const int row = Row();
    const int col = Col();
    m_model->SetRows(std::max(ObjectCount(), 1));
    FitNumberColumns();
    if (!currentIndex().isValid() || Row() != std::min(row, RowCount() - 1))
        MoveCurrent(std::min(row, RowCount() - 1), col);
    // Branch rows drive the right panel, so it follows any row count change.
    if (m_kind == TGridKind::Branches)
        m_doc.UpdateRightPanel();
    if (repaint)
        Refresh();
}

void TMineGrid::Refresh()
{
    viewport()->update();
    m_rowHeader->viewport()->update();
}

void TMineGrid::ApplySettings()
{
    setFont(GridFont());
    SetGridRowHeights(2);
    ApplyColumns();
}

void TMineGrid::SetGridRowHeights(int headerLines)
{
    const QFontMetrics fm(GridFont());
    m_rowHeight = fm.height() + 6;
    // Example: a font height of 15 gives rows of 21. With dimensions shown, two header lines give
    // 2*15+6 = 36; otherwise the header is 21.
    m_headerHeight = GridConfig().ShowDims ? headerLines * (m_rowHeight - 6) + 6 : m_rowHeight;
    m_rowHeader->setDefaultSectionSize(m_rowHeight);
    m_header->setFixedHeight(m_headerHeight);
    m_header->updateGeometry();
    updateGeometries();
    PlaceFreeNumButton();
}

void TMineGrid::ApplyColumns()
{
    const TColumnArray& cols = Columns();
    m_model->SetColumns(cols.VisibleCount());
    // Blocked so these resizes neither write back into the records nor mark a header press as a
    // resize.
    const QSignalBlocker block(m_header);
    int c = 0;
    for (const TColumnInfo& rec : cols.Records())
        if (rec.Visible)
            m_header->resizeSection(c++, std::max(0, int(rec.Width)));
    FitNumberColumns();
    if (!currentIndex().isValid())
        MoveCurrent(1, 1);
    m_header->viewport()->update();
    Refresh();
}

// Holds nest. Fits asked for while held collapse into one fit, which runs when the last hold is
// released. A release with no hold does nothing.
void TMineGrid::HoldColumnFit(bool hold)
{
    if (hold) {
        ++m_fitHolds;
        return;
    }
    if (m_fitHolds > 0 && --m_fitHolds == 0 && m_fitPending) {
        m_fitPending = false;
        FitNumberColumns();
    }
}

void TMineGrid::KeepWidestTextsIfUnchanged()
{
    // A fingerprint of the shown objects in order: a filter or another
    // list with the same count is another set of rows.
    std::uint64_t rows = 1469598103934665603ull;
    for (const TMineObject* o : List())
        rows = (rows ^ std::uint64_t(reinterpret_cast<std::uintptr_t>(o))) * 1099511628211ull;
    rows ^= std::uint64_t(ObjectCount());
    const std::uint64_t changes = MineChangeCount();
    // Cached texts survive only while both the rows and the model's change count stay the same.
    if (rows != m_widest.Rows || changes != m_widest.Changes) {
        m_widest.Rows = rows;
        m_widest.Changes = changes;
        m_widest.Columns.clear();
    }
}

const QStringList& TMineGrid::CachedWidestTexts(const TColumnInfo& rec)
{
    // Columns sharing parameter and decimals share one entry. The returned reference stays good
    // until the next insertion or clear.
    const std::pair<int, int> key{int(rec.Param), int(rec.Decimals)};
    for (const auto& [k, texts] : m_widest.Columns)
        if (k == key)
            return texts;
    m_widest.Columns.emplace_back(key, WidestCellTexts(rec));
    return m_widest.Columns.back().second;
}

// Only ever widens columns. A column already at or past the width of sixteen nines is left alone,
// and growth is capped there. Example: with a cap of 120, a 40-pixel column needing 55 becomes 55;
// a 100-pixel column needing 150 becomes 120; a 130-pixel column stays 130.
void TMineGrid::FitNumberColumns()
{
    if (m_documentGone)
        return;
    if (m_fitHolds > 0) {
        m_fitPending = true;
        return;
    }
    const TTextWidthFunc width = GridTextWidth();
    // The cell loses its grid line and 2 pixels on either side of the text.
    constexpr int kCellMargins = 5;
    const int widest = width(QString(16, u'9')) + kCellMargins;
    const TColumnArray& cols = Columns();
    const QSignalBlocker block(m_header);
    KeepWidestTextsIfUnchanged();
    int c = 0;
    for (const TColumnInfo& rec : cols.Records()) {
        if (!rec.Visible)
            continue;
        int need = 0;
        for (const QString& text : CachedWidestTexts(rec))
            need = std::max(need, width(text) + kCellMargins);
        const int now = m_header->sectionSize(c);
        if (need > now && now < widest)
            m_header->resizeSection(c, std::min(need, widest));
        ++c;
    }
}

void TMineGrid::ReadColumnWidths()
{
    TColumnArray& cols = Columns();
    int c = 0;
    // Visible records take the section widths in order, with hidden ones skipped as in
    // ApplyColumns.
    for (int i = 0; i < cols.Count(); ++i)
        if (cols[i].Visible)
            cols[i].Width = m_header->sectionSize(c++);
}

int TMineGrid::ColumnsClientWidth() const
{
    // Each column adds one pixel for its grid line. Example: a fixed column of 20 with columns of
    // 50 and 60 gives 21+51+61 = 133.
    int w = FixedColumnWidth + 1;
    for (int c = 1; c < ColCount(); ++c)
        w += ColumnWidth(c) + 1;
    return w;
}

int TMineGrid::ColumnWidth(int col) const
{
    // Column 0 is the fixed row-header column.
    if (col == 0)
        return FixedColumnWidth;
    return m_header->sectionSize(col - 1);
}

void TMineGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    PlaceFreeNumButton();
}

// ---- editing

bool TMineGrid::CanEditCell(int col, int row, bool hideButton)
{
    if (hideButton)
        HideFreeNumButton();
    (void)row;
    const TColumnInfo* rec = ColumnRecord(col);
    return rec && rec->Editable;
}

// Walks from From by Step while inside 1..ColCount()-1 and makes the first editable column
// current. It returns false and leaves the current cell as is when none is found.
bool TMineGrid::MoveToEditableColumn(int From, int Step)
{
    for (int c = From; c >= 1 && c < ColCount(); c += Step)
        if (CanEditCell(c, Row())) {
            SetCol(c);
            return true;
        }
    return false;
}

bool TMineGrid::NextEditableColumn() { return MoveToEditableColumn(Col() + 1, 1); }
bool TMineGrid::PrevEditableColumn() { return MoveToEditableColumn(Col() - 1, -1); }
bool TMineGrid::FirstEditableColumn() { return MoveToEditableColumn(1, 1); }
bool TMineGrid::LastEditableColumn() { return MoveToEditableColumn(ColCount() - 1, -1); }

bool TMineGrid::OpenEditor()
{
    if (Editing())
        return true;
    // AllEditTriggers is one of the triggers the edit override accepts.
    return edit(currentIndex(), QAbstractItemView::AllEditTriggers, nullptr);
}

void TMineGrid::AddFirstObject()
{
    m_doc.RunFrameAction(AddActionName());
    if (m_kind == TGridKind::Branches) {
        m_doc.UpdateRightPanel();
        // The add action may have moved the current branch, so the panel and devices are shown for
        // the new one.
        m_doc.ShowBranchDevices(static_cast<TBranch*>(CurrentObject()));
    }
}

bool TMineGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Re-entry while opening, or while an editor is open, passes straight to the base view.
    if (m_opening || Editing())
        return QTableView::edit(index, trigger, event);
    switch (trigger) {
    case QAbstractItemView::AllEditTriggers:
    case QAbstractItemView::AnyKeyPressed:
    case QAbstractItemView::EditKeyPressed:
    case QAbstractItemView::DoubleClicked:
        break;
    default:
        // Other triggers, such as a click on a selected cell or a move of the current cell, never
        // open an editor.
        return false;
    }
    if (!index.isValid() || !EditingAllowed())
        return false;
    int row = index.row() + 1;
    int col = index.column() + 1;
    if (!CanEditCell(col, row))
        return false;
    // On an empty list the first edit adds an object, then re-reads the current cell, since the
    // add may have moved it.
    if (ObjectCount() == 0) {
        AddFirstObject();
        if (ObjectCount() == 0 || !currentIndex().isValid())
            return false;
        row = Row();
        col = Col();
        if (!CanEditCell(col, row))
            return false;
    }
    m_editRow = row;
    m_editCol = col;
    // Kept so commit and exit can tell whether anything was typed.
    m_editOriginal = EditText(row, col);
    // The free-number button belongs only to the number column.
    m_freeNumVisible = ColumnParam(col) == NumberParam();
    m_opening = true;
    // Opens at the stored cell, which after an add may differ from the index passed in.
    const bool opened = QTableView::edit(m_model->index(row - 1, col - 1), trigger, event);
    m_opening = false;
    if (!opened)
        m_freeNumVisible = false;
    PlaceFreeNumButton();
    return opened;
}

void TMineGrid::EditorCreated(QLineEdit* editor)
{
    m_editor = editor;
}

bool TMineGrid::CommitEdit()
{
    // Nothing open, or a commit already running, counts as success.
    if (!Editing() || m_committing)
        return true;
    const QString text = m_editor->text();
    if (text != m_editOriginal) {
        // Set before applying, so a focus loss caused by the error report does not end the edit
        // through EndEditOnExit.
        m_committing = true;
        QString failure;
        try {
            ApplyEditText(m_editRow, m_editCol, text);
        } catch (...) {
            failure = CurrentExceptionText();
        }
        // A refused text keeps the editor open with the focus back in it, and false stops the
        // caller's move.
        if (!failure.isNull()) {
            m_doc.FocusDocument();
            ReportException(failure);
            m_committing = false;
            Refresh();
            if (Editing())
                m_editor->setFocus(Qt::OtherFocusReason);
            return false;
        }
        m_committing = false;
    }
    if (QLineEdit* e = m_editor.data()) {
        // Cleared before closing, so Editing() is already false while the view closes it.
        m_editor.clear();
        closeEditor(e, QAbstractItemDelegate::NoHint);
    }
    // Only a changed value can need a wider column.
    if (text != m_editOriginal)
        FitNumberColumns();
    Refresh();
    return true;
}

void TMineGrid::CancelEdit()
{
    // The typed text is dropped and the model keeps its value.
    if (QLineEdit* e = m_editor.data()) {
        m_editor.clear();
        closeEditor(e, QAbstractItemDelegate::NoHint);
    }
    Refresh();
}

void TMineGrid::EndEditOnExit()
{
    if (!Editing() || m_committing)
        return;
    const QString text = m_editor->text();
    if (text != m_editOriginal) {
        m_committing = true;
        // The focus is elsewhere already: a refused text is reported and
        // dropped, the model keeps its value.
        QString failure;
        try {
            ApplyEditText(m_editRow, m_editCol, text);
        } catch (...) {
            failure = CurrentExceptionText();
        }
        if (!failure.isNull())
            ReportException(failure);
        m_committing = false;
    }
    // The editor is closed whether the text was applied or refused.
    CancelEdit();
}

void TMineGrid::ToggleEditorMode()
{
    if (Editing())
        CommitEdit();
    else
        OpenEditor();
}

// Every close path, including the delegate's own, resets the button flag and hides the button.
void TMineGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (editor == m_editor.data())
        m_editor.clear();
    m_freeNumVisible = false;
    HideFreeNumButton();
    QTableView::closeEditor(editor, hint);
}

void TMineGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Moving never carries a typed text along: the commands end edits first.
    if (Editing() && current != previous)
        CancelEdit();
    QTableView::currentChanged(current, previous);
    HideFreeNumButton();
    Refresh();
}

// Filters events of the current editor only, and always lets the editor still receive them.
bool TMineGrid::EditorEvent(QLineEdit* editor, QEvent* event)
{
    if (editor != m_editor.data())
        return false;
    if (event->type() == QEvent::KeyPress)
        return EditorKey(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Popups and window switches leave the edit open, as does a focus loss during a commit.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason || m_committing)
            return false;
        QWidget* now = QApplication::focusWidget();
        // Focus staying in the grid or its children keeps the edit; going to the free-number
        // button does not.
        if (now == this || (now && isAncestorOf(now) && now != m_freeNumButton))
            return false;
        EndEditOnExit();
        HideFreeNumButton();
        if (m_doc.FocusedGrid == this) {
            m_doc.FocusedGrid = nullptr;
            m_doc.FocusedGridChanged();
        }
        return false;
    }
    return false;
}

// Returns true when the key was consumed.
bool TMineGrid::EditorKey(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A refused commit keeps the editor and the cell where they are.
        if (!CommitEdit())
            return true;
        // Past the last editable column, Enter wraps to the first editable column of the next row.
        // On the last row it runs the add action first.
        if (!NextEditableColumn()) {
            if (Row() == RowCount() - 1)
                m_doc.RunFrameAction(AddActionName());
            else
                SetRow(Row() + 1);
            FirstEditableColumn();
        }
        return true;
    case Qt::Key_Escape:
        CancelEdit();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (CommitEdit())
            focusNextPrevChild(key == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (CommitEdit())
            NavigateKey(event);
        return true;
    default:
        break;
    }
    if ((mods & Qt::ControlModifier) && (key == Qt::Key_A || key == Qt::Key_D)) {
        // Marks the command, so GridClick during it ignores the held Ctrl instead of treating it
        // as a Ctrl-click.
        m_doc.KeyCommandPending = true;
        m_doc.RunFrameAction(key == Qt::Key_A ? AddActionName() : DeleteActionName());
        // Also when the command did not run (nothing to delete).
        m_doc.KeyCommandPending = false;
        return true;
    }
    if (GridKey(event, true))
        return true;
    const QString text = event->text();
    // A single printable character typed without Ctrl or Alt goes through the column's filter. A
    // null result drops it, another character is inserted instead, and the same character falls
    // through to the editor.
    if (text.size() == 1 && text[0].unicode() >= 0x20 && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        const QChar typed = text[0];
        const QChar c = FilterEditorChar(ColumnParam(m_editCol), typed);
        if (c.isNull())
            return true;
        if (c != typed) {
            m_editor->insert(QString(c));
            return true;
        }
    }
    return false;
}

// ---- keys and mouse

bool TMineGrid::NavigateKey(QKeyEvent* event)
{
    // A page is the visible rows minus one, at least 1. Example: a 210-pixel viewport with
    // 21-pixel rows gives 9.
    const int page = std::max(1, viewport()->height() / std::max(1, m_rowHeight) - 1);
    int row = Row();
    switch (event->key()) {
    case Qt::Key_Up: row -= 1; break;
    case Qt::Key_Down: row += 1; break;
    case Qt::Key_PageUp: row -= page; break;
    case Qt::Key_PageDown: row += page; break;
    default: return false;
    }
    row = std::clamp(row, 1, RowCount() - 1);
    if (row != Row())
        UserMoveTo(row, Col(), event->modifiers());
    return true;
}

void TMineGrid::keyPressEvent(QKeyEvent* event)
{
    // GridKey gets the first chance at every key.
    if (GridKey(event, false))
        return;
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_Home:
        if (ctrl)
            SetRow(1);
        else
            FirstEditableColumn();
        return;
    case Qt::Key_End:
        if (ctrl)
            SetRow(RowCount() - 1);
        else
            LastEditableColumn();
        return;
    case Qt::Key_Left:
        PrevEditableColumn();
        return;
    case Qt::Key_Right:
        NextEditableColumn();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        NavigateKey(event);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OpenEditor();
        return;
    case Qt::Key_Insert:
        // Ctrl+Insert copies and Shift+Insert pastes; Insert alone does nothing.
        if (ctrl)
            m_doc.RunFrameAction(QStringLiteral("actCopyToClipboard"));
        else if (shift)
            m_doc.RunFrameAction(QStringLiteral("actPasteFromClipboard"));
        return;
    case Qt::Key_Delete:
        if (ctrl)
            m_doc.RunFrameAction(DeleteActionName());
        else if (shift)
            m_doc.RunFrameAction(QStringLiteral("actCutToClipboard"));
        return;
    default:
        break;
    }
    if (ctrl && (key == Qt::Key_A || key == Qt::Key_D)) {
        m_doc.KeyCommandPending = true;
        m_doc.RunFrameAction(key == Qt::Key_A ? AddActionName() : DeleteActionName());
        // Also when the command did not run (nothing to delete).
        m_doc.KeyCommandPending = false;
        return;
    }
    // The item view's own copy and select-all have no place here.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) {
        event->ignore();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TMineGrid::mousePressEvent(QMouseEvent* event)
{
    // A refused commit swallows the click.
    if (Editing() && !CommitEdit())
        return;
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    switch (event->button()) {
    case Qt::LeftButton:
        m_headerClickArmed = true;
        if (index.isValid()) {
            const int row = index.row() + 1;
            const int col = index.column() + 1;
            // Only an editable cell becomes current. The base press handler is not called, so the
            // view does no selection or drag of its own.
            if (CanEditCell(col, row, true)) {
                MoveCurrent(row, col);
                GridClick(event->modifiers(), true, pos);
            }
        }
        break;
    case Qt::RightButton:
        m_rightButtonDown = true;
        // The right button changes only the row, keeping the column.
        if (index.isValid() && index.row() + 1 != Row())
            UserMoveTo(index.row() + 1, Col(), event->modifiers());
        break;
    case Qt::MiddleButton:
        // Runs only with no left or right button also held, and only when the document has
        // branches.
        if (!(event->buttons() & (Qt::LeftButton | Qt::RightButton)) && m_doc.BranchList().Count() > 0)
            m_doc.RunFrameAction(QStringLiteral("actEditPipe"));
        break;
    default:
        break;
    }
}

void TMineGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        m_rightButtonDown = false;
    if (event->button() == Qt::LeftButton && m_headerClickArmed) {
        // Data cells never sort; a move that ended here is forgotten.
        m_columnJustMoved = false;
        m_headerClickArmed = false;
    }
}

void TMineGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only the current cell opens on a double click. A press on a read-only cell never makes it
    // current, so a double click there does nothing.
    if (index.isValid() && index == currentIndex())
        edit(index, QAbstractItemView::DoubleClicked, event);
}

// Left empty so the base view does no drag selection.
void TMineGrid::mouseMoveEvent(QMouseEvent*) {}

void TMineGrid::contextMenuEvent(QContextMenuEvent* event)
{
    m_doc.ShowGridMenu(m_kind, event->globalPos());
    // The menu has taken the release, so the right-button flag is cleared here.
    m_rightButtonDown = false;
}

void TMineGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // The document is told only when the focused grid changes.
    if (m_doc.FocusedGrid != this) {
        m_doc.FocusedGrid = this;
        m_doc.FocusedGridChanged();
    }
    Refresh();
}

void TMineGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    Refresh();
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        return;
    QWidget* now = QApplication::focusWidget();
    if (now && isAncestorOf(now))
        return; // into the editor
    EndEditOnExit();
    HideFreeNumButton();
    if (m_doc.FocusedGrid == this) {
        m_doc.FocusedGrid = nullptr;
        m_doc.FocusedGridChanged();
    }
}

void TMineGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    PlaceFreeNumButton();
}

// ---- header clicks and moves

void TMineGrid::HeaderPressed(Qt::MouseButton button)
{
    if (Editing())
        CommitEdit();
    if (button == Qt::LeftButton) {
        m_headerClickArmed = true;
        m_resizedInPress = false;
    }
}

void TMineGrid::HeaderReleased(Qt::MouseButton button, int logical)
{
    if (button != Qt::LeftButton || !m_headerClickArmed)
        return;
    m_headerClickArmed = false;
    if (m_columnJustMoved) {
        m_columnJustMoved = false;
        return;
    }
    // Dragging a column border is no click either.
    if (m_resizedInPress || logical < 0)
        return;
    // Sorts only when the column's parameter has a sort key in this column group.
    const int kind = ColumnParam(logical + 1);
    if (ColumnSortKey(Columns().Group(), kind) >= 0)
        m_doc.RunColumnSort(Columns().Group(), kind);
}

void TMineGrid::ColumnMovedByUser(int, int oldVisual, int newVisual)
{
    if (oldVisual == newVisual)
        return;
    // Records take 1-based positions.
    Columns().ColumnMoved(oldVisual + 1, newVisual + 1);
    {
        // The records now follow the screen: the header goes back to its
        // plain order and shows them.
        const QSignalBlocker block(m_header);
        m_header->moveSection(newVisual, oldVisual);
    }
    ApplyColumns();
    // Stops the release that ends this drag from sorting.
    m_columnJustMoved = true;
    m_doc.State().SetModified(true);
}

// ---- selection

void TMineGrid::GridClick(Qt::KeyboardModifiers modifiers, bool fromMouse, const QPoint& pos)
{
    m_doc.ShowRowPosition(m_kind);
    const bool shift = (modifiers & Qt::ShiftModifier) && !m_doc.KeyCommandPending;
    const bool ctrl = (modifiers & Qt::ControlModifier) && !m_doc.KeyCommandPending;
    if (!SchemaSyncing && !Editing() && !hasFocus())
        setFocus(Qt::OtherFocusReason);
    ClickSelection(shift, ctrl, fromMouse, pos);
    Refresh();
    // The node grid is repainted as well when the click was not in it.
    if (m_doc.UzelGrid && m_doc.UzelGrid != this)
        m_doc.UzelGrid->Refresh();
    m_doc.ShowSelectionLength();
    m_doc.KeyCommandPending = false;
}

// ---- the row button

void TMineGrid::HideFreeNumButton()
{
    if (m_freeNumButton)
        m_freeNumButton->hide();
}

// Shown only while editing the number column and while the current row lies inside the viewport.
// It is placed over the row-header cell of that row.
void TMineGrid::PlaceFreeNumButton()
{
    if (!m_freeNumButton)
        return;
    if (!m_freeNumVisible || !Editing()) {
        m_freeNumButton->hide();
        return;
    }
    // A row outside the view gives a negative position.
    const int y = rowViewportPosition(Row() - 1);
    if (y < 0 || y + 1 >= viewport()->height()) {
        m_freeNumButton->hide();
        return;
    }
    m_freeNumButton->setGeometry(m_rowHeader->x(), viewport()->y() + y + 1, FixedColumnWidth - 1,
                                 std::max(1, m_rowHeight - 1));
    m_freeNumButton->show();
    m_freeNumButton->raise();
}

int TMineGrid::PickFreeNumber(bool autoPick)
{
    // The chooser opens just below the button.
    const QPoint below = m_freeNumButton->mapToGlobal(QPoint(0, m_freeNumButton->height()));
    return ChooseFreeNumber(below, m_doc.Mine(), FreeNumberKinds(), autoPick, true);
}

void TMineGrid::FreeNumButtonClick()
{
    // Changes are committed first; a refused text stops the pick.
    if (Editing() && !CommitEdit())
        return;
    const int number = PickFreeNumber(false);
    // A non-positive result means nothing was chosen, and the object is left alone.
    if (number > 0) {
        if (TMineObject* o = CurrentObject())
            o->SetNumber(number);
        if (m_doc.BranchGrid)
            m_doc.BranchGrid->Refresh();
    }
    Refresh();
    // The editor is reopened on the current cell after the pick.
    OpenEditor();
}

// ---- painting

void TMineGrid::PaintColumnHeader(QPainter& painter, const QRect& rect, int col) const
{
    PaintHeaderCell(painter, rect, HeaderText(col), GridFont());
}

void TMineGrid::PaintRowHeader(QPainter& painter, const QRect& rect, int) const
{
    // Row headers are painted blank.
    PaintHeaderCell(painter, rect, QString(), GridFont());
}

QString TMineGrid::CellText(int row, int col) const
{
    const TColumnInfo* rec = ColumnRecord(col);
    TMineObject* o = ObjectAt(row);
    // A missing record or object, as on the placeholder row, gives an empty cell.
    if (!rec || !o)
        return QString();
    if (m_kind == TGridKind::Uzels)
        return UzelCellText(*static_cast<TUzel*>(o), *rec);
    return BranchCellText(*static_cast<TBranch*>(o), *rec);
}
