#include "app/grids/MineGrids.h"

#include "app/common/Application.h"
#include "app/common/ToolIcons.h"
#include "app/dialogs/FreeNumUnit.h"
#include "app/grids/GridPaint.h"
#include "model/base/Utils.h"
#include "model/canvas/PainterCanvas.h"
#include "model/document/ColumnValues.h"
#include "model/mine/Branch.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "model/settings/Config.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <algorithm>
#include <stdexcept>

std::uint8_t SchemaSyncing = 0;

namespace {

// A value the grid refuses (the pipe's diameter against its wall).
class EGridValueError : public std::runtime_error {
public:
    explicit EGridValueError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

QString PipeSizeErrorText()
{
    return QStringLiteral("Неверно указан диаметр трубы или толщина стенки");
}

// Read-only cells are drawn darker.
TColor Darker20(TColor c)
{
    return ColorAdjust(ColorToRGB(c), -20);
}

TWaterPipe* FireOf(const TBranch* w)
{
    return w && w->Pipes().Count() > 0 ? w->Pipes().Water(pkFire) : nullptr;
}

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
    return sel.OtherCount() > 0 && sel.CountClass<TBranch>() > 0;
}

// The style of a cell by the state of its row: current cell, an empty row,
// a selected object or a plain one.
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

} // namespace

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
    f.setPointSize(std::clamp(cfg.Fontsize, TConfig::FontSizeMin, TConfig::FontSizeMax));
    return f;
}

TTextWidthFunc GridTextWidth()
{
    const QFontMetrics fm(GridFont());
    return [fm](const QString& text) { return fm.horizontalAdvance(text); };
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
    return incident && static_cast<TMineObjectList*>(incident) == static_cast<TMineObjectList*>(&BranchList());
}

void TGridDocument::RefillIncidentBranches()
{
    if (!ShowsIncidentBranches())
        return;
    TInfoBranchList* incident = IncidentBranches();
    incident->Clear();
    if (auto* u = UzelGrid ? static_cast<TUzel*>(UzelGrid->CurrentObject()) : nullptr)
        u->GetBranches(*incident, true);
    if (BranchGrid)
        BranchGrid->UpdateRowCount(true);
}

void TGridDocument::RefreshEquipmentPanel()
{
    UpdateRightPanel();
    ShowBranchDevices(BranchGrid ? static_cast<TBranch*>(BranchGrid->CurrentObject()) : nullptr);
}

// ---------------------------------------------------------------- the model

class TMineGridModel : public QAbstractTableModel {
public:
    explicit TMineGridModel(TMineGrid& grid) : QAbstractTableModel(&grid), m_grid(grid) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_cols; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole)
            return m_grid.CellText(index.row() + 1, index.column() + 1);
        if (role == Qt::EditRole)
            return m_grid.ObjectAt(index.row() + 1) ? m_grid.EditText(index.row() + 1, index.column() + 1)
                                                     : QString();
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
            return m_grid.HeaderText(section + 1);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        // Whether a cell really opens an editor is the grid's decision.
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    }

    // Rows are added or taken away at the end: nothing is filled row by row.
    void SetRows(int rows)
    {
        rows = std::max(rows, 0);
        if (rows > m_rows) {
            beginInsertRows({}, m_rows, rows - 1);
            m_rows = rows;
            endInsertRows();
        } else if (rows < m_rows) {
            beginRemoveRows({}, rows, m_rows - 1);
            m_rows = rows;
            endRemoveRows();
        }
    }

    void SetColumns(int cols)
    {
        cols = std::max(cols, 0);
        if (cols > m_cols) {
            beginInsertColumns({}, m_cols, cols - 1);
            m_cols = cols;
            endInsertColumns();
        } else if (cols < m_cols) {
            beginRemoveColumns({}, cols, m_cols - 1);
            m_cols = cols;
            endRemoveColumns();
        }
        if (m_cols > 0)
            Q_EMIT headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
    }

private:
    TMineGrid& m_grid;
    int m_rows = 0;
    int m_cols = 0;
};

// ---------------------------------------------------------------- headers

class TGridHeader : public QHeaderView {
public:
    explicit TGridHeader(TMineGrid& grid) : QHeaderView(Qt::Horizontal, &grid), m_grid(grid)
    {
        setSectionsMovable(true);
        setSectionsClickable(false);
        setHighlightSections(false);
        setSortIndicatorShown(false);
        setMinimumSectionSize(4);
        setDefaultAlignment(Qt::AlignCenter);
        setMouseTracking(true);
    }

    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        s.setHeight(m_grid.HeaderHeight());
        return s;
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override
    {
        m_grid.PaintColumnHeader(*painter, rect, logical + 1);
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        m_grid.setFocus(Qt::MouseFocusReason);
        m_grid.HeaderPressed(e->button());
        QHeaderView::mousePressEvent(e);
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const int logical = logicalIndexAt(e->position().toPoint());
        QHeaderView::mouseReleaseEvent(e);
        m_grid.HeaderReleased(e->button(), logical);
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        QHeaderView::mouseMoveEvent(e);
        if (e->buttons() != Qt::NoButton || cursor().shape() == Qt::SplitHCursor)
            return;
        const TColumnInfo* rec = m_grid.ColumnRecord(logicalIndexAt(e->position().toPoint()) + 1);
        if (rec && rec->Sortable)
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }

private:
    TMineGrid& m_grid;
};

class TGridRowHeader : public QHeaderView {
public:
    explicit TGridRowHeader(TMineGrid& grid) : QHeaderView(Qt::Vertical, &grid), m_grid(grid)
    {
        setSectionsClickable(false);
        setHighlightSections(false);
        setMinimumSectionSize(1);
        setSectionResizeMode(QHeaderView::Fixed);
    }

    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        s.setWidth(TMineGrid::FixedColumnWidth);
        return s;
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override
    {
        m_grid.PaintRowHeader(*painter, rect, logical + 1);
    }
    void mousePressEvent(QMouseEvent*) override { m_grid.setFocus(Qt::MouseFocusReason); }
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent*) override {}

private:
    TMineGrid& m_grid;
};

// ---------------------------------------------------------------- cells and editor

class TGridCellDelegate : public QStyledItemDelegate {
public:
    explicit TGridCellDelegate(TMineGrid& grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_grid.PaintCell(*painter, option.rect, index.row() + 1, index.column() + 1);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        e->setFont(GridFont());
        m_grid.EditorCreated(e);
        return e;
    }

    void setEditorData(QWidget* editor, const QModelIndex&) const override
    {
        if (auto* e = qobject_cast<QLineEdit*>(editor))
            e->setText(m_grid.m_editOriginal);
    }

    // The grid applies the text itself, once, when the edit ends with a commit.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override
    {
        editor->setGeometry(option.rect);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* e = qobject_cast<QLineEdit*>(object);
        return e && m_grid.EditorEvent(e, event);
    }

private:
    TMineGrid& m_grid;
};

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
    connect(m_freeNumButton, &QToolButton::clicked, this, [this] { GuardedCall([this] {
        FreeNumButtonClick();
        return true;
    }); });

    connect(m_header, &QHeaderView::sectionMoved, this, &TMineGrid::ColumnMovedByUser);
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
    SetGridRowHeights(2);
    ApplyColumns();
    // Rows from the list; nothing of the document is told while it is
    // still putting its window together.
    m_model->SetRows(std::max(ObjectCount(), 1));
    MoveCurrent(1, 1);
}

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
    return row >= 1 && row <= list.Count() ? list.Items(row - 1) : nullptr;
}

int TMineGrid::RowCount() const
{
    return m_model->rowCount({}) + 1;
}

int TMineGrid::ColCount() const
{
    return m_model->columnCount({}) + 1;
}

int TMineGrid::Row() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 1;
}

int TMineGrid::Col() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() + 1 : 1;
}

void TMineGrid::SetRow(int row)
{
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
    row = std::clamp(row, 1, std::max(RowCount() - 1, 1));
    MoveCurrent(row, NearestEditableColumn(row, col));
    GridClick(modifiers);
}

const TColumnInfo* TMineGrid::ColumnRecord(int col) const
{
    const TColumnArray& cols = Columns();
    if (col < 1 || col > cols.Count())
        return nullptr;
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
    return GridConfig().ShowDims ? rec->Caption + rec->UnitsLine : rec->Caption;
}

// ---- lists and layout

void TMineGrid::UpdateRowCount(bool repaint)
{
    const int row = Row();
    const int col = Col();
    m_model->SetRows(std::max(ObjectCount(), 1));
    if (!currentIndex().isValid() || Row() != std::min(row, RowCount() - 1))
        MoveCurrent(std::min(row, RowCount() - 1), col);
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
    const QSignalBlocker block(m_header);
    int c = 0;
    for (const TColumnInfo& rec : cols.Records())
        if (rec.Visible)
            m_header->resizeSection(c++, std::max(0, int(rec.Width)));
    if (!currentIndex().isValid())
        MoveCurrent(1, 1);
    m_header->viewport()->update();
    Refresh();
}

void TMineGrid::ReadColumnWidths()
{
    TColumnArray& cols = Columns();
    int c = 0;
    for (int i = 0; i < cols.Count(); ++i)
        if (cols[i].Visible)
            cols[i].Width = m_header->sectionSize(c++);
}

int TMineGrid::ColumnsClientWidth() const
{
    int w = FixedColumnWidth + 1;
    for (int c = 1; c < ColCount(); ++c)
        w += ColumnWidth(c) + 1;
    return w;
}

int TMineGrid::ColumnWidth(int col) const
{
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
    return edit(currentIndex(), QAbstractItemView::AllEditTriggers, nullptr);
}

void TMineGrid::AddFirstObject()
{
    m_doc.RunFrameAction(AddActionName());
    if (m_kind == TGridKind::Branches) {
        m_doc.UpdateRightPanel();
        m_doc.ShowBranchDevices(static_cast<TBranch*>(CurrentObject()));
    }
}

bool TMineGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (m_opening || Editing())
        return QTableView::edit(index, trigger, event);
    switch (trigger) {
    case QAbstractItemView::AllEditTriggers:
    case QAbstractItemView::AnyKeyPressed:
    case QAbstractItemView::EditKeyPressed:
    case QAbstractItemView::DoubleClicked:
        break;
    default:
        return false;
    }
    if (!index.isValid() || !EditingAllowed())
        return false;
    int row = index.row() + 1;
    int col = index.column() + 1;
    if (!CanEditCell(col, row))
        return false;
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
    m_editOriginal = EditText(row, col);
    m_freeNumVisible = ColumnParam(col) == NumberParam();
    m_opening = true;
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
    if (!Editing() || m_committing)
        return true;
    const QString text = m_editor->text();
    if (text != m_editOriginal) {
        m_committing = true;
        QString failure;
        try {
            ApplyEditText(m_editRow, m_editCol, text);
        } catch (...) {
            failure = CurrentExceptionText();
        }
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
        m_editor.clear();
        closeEditor(e, QAbstractItemDelegate::NoHint);
    }
    Refresh();
    return true;
}

void TMineGrid::CancelEdit()
{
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
    CancelEdit();
}

void TMineGrid::ToggleEditorMode()
{
    if (Editing())
        CommitEdit();
    else
        OpenEditor();
}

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

bool TMineGrid::EditorEvent(QLineEdit* editor, QEvent* event)
{
    if (editor != m_editor.data())
        return false;
    if (event->type() == QEvent::KeyPress)
        return EditorKey(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason || m_committing)
            return false;
        QWidget* now = QApplication::focusWidget();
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

bool TMineGrid::EditorKey(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!CommitEdit())
            return true;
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
        m_doc.KeyCommandPending = true;
        m_doc.RunFrameAction(key == Qt::Key_A ? AddActionName() : DeleteActionName());
        // Also when the command did not run (nothing to delete).
        m_doc.KeyCommandPending = false;
        return true;
    }
    if (GridKey(event, true))
        return true;
    const QString text = event->text();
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
        MoveToCell(row, Col(), event->modifiers());
    return true;
}

void TMineGrid::keyPressEvent(QKeyEvent* event)
{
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
            MoveCurrent(row, NearestEditableColumn(row, index.column() + 1));
            GridClick(event->modifiers(), true, pos);
        }
        break;
    case Qt::RightButton:
        m_rightButtonDown = true;
        if (index.isValid() && index.row() + 1 != Row()) {
            const int row = index.row() + 1;
            MoveCurrent(row, NearestEditableColumn(row, Col()));
            GridClick(event->modifiers());
        }
        break;
    case Qt::MiddleButton:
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
    if (index.isValid() && index == currentIndex())
        edit(index, QAbstractItemView::DoubleClicked, event);
}

void TMineGrid::mouseMoveEvent(QMouseEvent*) {}

void TMineGrid::contextMenuEvent(QContextMenuEvent* event)
{
    m_doc.ShowGridMenu(m_kind, event->globalPos());
    m_rightButtonDown = false;
}

void TMineGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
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
    const QString action = SortActionOf(ColumnParam(logical + 1));
    if (!action.isEmpty())
        m_doc.RunFrameAction(action);
}

void TMineGrid::ColumnMovedByUser(int, int oldVisual, int newVisual)
{
    if (oldVisual == newVisual)
        return;
    Columns().ColumnMoved(oldVisual + 1, newVisual + 1);
    {
        // The records now follow the screen: the header goes back to its
        // plain order and shows them.
        const QSignalBlocker block(m_header);
        m_header->moveSection(newVisual, oldVisual);
    }
    ApplyColumns();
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
    if (m_doc.UzelGrid && m_doc.UzelGrid != this)
        m_doc.UzelGrid->Refresh();
    m_doc.ShowSelectionLength();
    m_doc.KeyCommandPending = false;
}

bool TMineGrid::GotoRowOf(TMineObject* object)
{
    const int i = List().IndexOf(object);
    if (i < 0)
        return false;
    SetRow(i + 1);
    return true;
}

// ---- the row button

void TMineGrid::HideFreeNumButton()
{
    if (m_freeNumButton)
        m_freeNumButton->hide();
}

void TMineGrid::PlaceFreeNumButton()
{
    if (!m_freeNumButton)
        return;
    if (!m_freeNumVisible || !Editing()) {
        m_freeNumButton->hide();
        return;
    }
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
    const QPoint below = m_freeNumButton->mapToGlobal(QPoint(0, m_freeNumButton->height()));
    return ChooseFreeNumber(below, m_doc.Mine(), FreeNumberKinds(), autoPick, true);
}

void TMineGrid::FreeNumButtonClick()
{
    if (Editing() && !CommitEdit())
        return;
    const int number = PickFreeNumber(false);
    if (number > 0) {
        if (TMineObject* o = CurrentObject())
            o->SetNumber(number);
        if (m_doc.BranchGrid)
            m_doc.BranchGrid->Refresh();
    }
    Refresh();
    OpenEditor();
}

// ---- painting

void TMineGrid::PaintColumnHeader(QPainter& painter, const QRect& rect, int col) const
{
    PaintHeaderCell(painter, rect, HeaderText(col), GridFont());
}

void TMineGrid::PaintRowHeader(QPainter& painter, const QRect& rect, int) const
{
    PaintHeaderCell(painter, rect, QString(), GridFont());
}

QString TMineGrid::CellText(int row, int col) const
{
    const TColumnInfo* rec = ColumnRecord(col);
    TMineObject* o = ObjectAt(row);
    if (!rec || !o)
        return QString();
    if (m_kind == TGridKind::Uzels)
        return UzelCellText(*static_cast<TUzel*>(o), *rec);
    return BranchCellText(*static_cast<TBranch*>(o), *rec);
}

// ---------------------------------------------------------------- node grid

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
    switch (ColumnParam(col)) {
    case upNum:
        u->SetNumber(GridStrToInt(text));
        HideFreeNumButton();
        break;
    case upX:
        u->SetX(GridStrToFloat(text));
        m_doc.State().NotifyUzelCoordsChanged(u, true, false);
        break;
    case upY:
        u->SetY(GridStrToFloat(text));
        m_doc.State().NotifyUzelCoordsChanged(u, false, true);
        break;
    case upZ:
        u->SetZ(GridStrToFloat(text));
        break;
    default:
        break;
    }
    // Lengths and links of the workings follow the node.
    if (m_doc.BranchGrid)
        m_doc.BranchGrid->Refresh();
}

int TUzelGrid::FreeNumberKinds() const
{
    return nkUzelsAndDevices;
}

QString TUzelGrid::SortActionOf(int param) const
{
    switch (param) {
    case upNum: return QStringLiteral("actUzelsByNums");
    case upX: return QStringLiteral("actUzelsByX");
    case upY: return QStringLiteral("actUzelsByY");
    case upZ: return QStringLiteral("actUzelsByZ");
    }
    return QString();
}

QChar TUzelGrid::FilterEditorChar(int param, QChar key) const
{
    const QLocale locale;
    if (param == upX || param == upY || param == upZ) {
        if (key == QLatin1Char(',') || key == QLatin1Char('.'))
            key = LocaleDecimalSeparator(locale);
        return FilterKey(key, true, QStringLiteral("-"), locale);
    }
    return FilterKey(key, false, QString(), locale);
}

void TUzelGrid::ClickSelection(bool shift, bool ctrl, bool, const QPoint&)
{
    if (SchemaSyncing)
        return;
    m_doc.RefillIncidentBranches();
    if (ObjectCount() == 0)
        return;
    TSelectionList& sel = m_doc.Mine().Selection();
    TMineObject* current = CurrentObject();
    if (ctrl) {
        if (m_anchorRow > 0 && sel.UzelCount() == 0)
            if (TMineObject* anchor = ObjectAt(m_anchorRow))
                anchor->SetSelected(true);
        if (current)
            current->SetSelected(!current->Selected());
        m_anchorRow = Row();
    } else if (shift) {
        sel.RemoveClass<TUzel>();
        if (m_anchorRow > 0) {
            const int last = std::min(std::max(m_anchorRow, Row()), ObjectCount());
            for (int r = std::min(m_anchorRow, Row()); r <= last; ++r)
                ObjectAt(r)->SetSelected(true);
        }
    } else {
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
    if (!selected && u && rec->Editable && u->Surface())
        style = cfg.SurfacedCell;
    const QString text = u ? UzelCellText(*u, *rec) : QString();
    PaintTextCell(painter, rect, text, current && hasFocus() && !Editing(), rec->Alignment, GridFont(), style.Style,
                  style.FontColor, style.Background);
}

// ---------------------------------------------------------------- working grid

TBranchGrid::TBranchGrid(TGridDocument& document, QWidget* parent)
    : TMineGrid(document, TGridKind::Branches, parent), m_observation(document.State(), *this)
{
}

void TBranchGrid::BranchColorModeChanged()
{
    Refresh();
}

bool TBranchGrid::CanEditCell(int col, int row, bool hideButton)
{
    if (hideButton)
        HideFreeNumButton();
    const TColumnInfo* rec = ColumnRecord(col);
    if (!rec || !rec->Editable)
        return false;
    if (rec->Param <= bpFirePDiam)
        return true;
    return PipeExists(FireOf(static_cast<TBranch*>(ObjectAt(row))));
}

QString TBranchGrid::EditText(int row, int col) const
{
    auto* w = static_cast<TBranch*>(ObjectAt(row));
    return w ? BranchEditText(*w, ColumnParam(col)) : QString();
}

void TBranchGrid::ApplyEditText(int row, int col, const QString& text)
{
    auto* w = static_cast<TBranch*>(ObjectAt(row));
    if (!w)
        return;
    TWaterPipe* fire = FireOf(w);
    switch (ColumnParam(col)) {
    case bpNum:
        w->SetNumber(GridStrToInt(text));
        HideFreeNumButton();
        break;
    case bpNumS:
        w->SetBeginNumber(GridStrToInt(text));
        m_doc.State().NotifyBranchChanged(w);
        break;
    case bpNumE:
        w->SetEndNumber(GridStrToInt(text));
        m_doc.State().NotifyBranchChanged(w);
        break;
    case bpRemark:
        w->SetRemark(text);
        break;
    case bpAirQ:
        w->SetAirFlow(GridStrToFloat(text));
        break;
    case bpFirePDiam:
        if (!fire)
            break;
        if (text.trimmed().isEmpty()) {
            fire->SetPresent(false);
        } else {
            // Read and checked before anything is written: a refused
            // diameter leaves the pipe as it was.
            const int d = GridStrToInt(text);
            if (qint64(d) - 2 * qint64(fire->Wall()) <= 0)
                throw EGridValueError(PipeSizeErrorText());
            fire->SetDiameter(d);
            fire->SetPresent(true);
        }
        break;
    case bpFirePWall: {
        if (!fire)
            break;
        const int wall = GridStrToInt(text);
        if (wall < 0 || qint64(fire->Diameter()) - 2 * qint64(wall) <= 0)
            throw EGridValueError(PipeSizeErrorText());
        fire->SetWall(wall);
        break;
    }
    case bpFirePFromS:
    case bpFirePFromE: {
        if (!fire)
            break;
        const bool fromStart = ColumnParam(col) == bpFirePFromS;
        const double length = w->Length();
        double d = double(float(GridStrToFloat(text)));
        d = std::min(d, length);
        if (d > 0) {
            if (fromStart) {
                fire->SetExtent(1, d / length);
                fire->SetExtent(2, 1);
            } else {
                fire->SetExtent(2, 1 - d / length);
                fire->SetExtent(1, 0);
            }
        } else {
            fire->SetExtent(fromStart ? 1 : 2, fromStart ? 0 : 1);
        }
        break;
    }
    case bpFirePK:
        if (fire)
            fire->SetKoefR(GridStrToFloat(text));
        break;
    default:
        // Seam and plan position come from the equipment panel.
        break;
    }
    Refresh();
}

int TBranchGrid::FreeNumberKinds() const
{
    return nkBranches;
}

QString TBranchGrid::SortActionOf(int param) const
{
    switch (param) {
    case bpNum: return QStringLiteral("actBranchesByNums");
    case bpNumS: return QStringLiteral("actBranchesBySUzels");
    case bpNumE: return QStringLiteral("actBranchesByEUzels");
    case bpL: return QStringLiteral("actBranchesByLength");
    case bpAngle: return QStringLiteral("actBranchesByAngle");
    case bpRemark: return QStringLiteral("actBranchesByRemarks");
    case bpFirePDiam: return QStringLiteral("actBranchesByDiam");
    case bpFirePWall: return QStringLiteral("actBranchesByWall");
    case bpFirePK: return QStringLiteral("actBranchesByKoef");
    }
    return QString();
}

QChar TBranchGrid::FilterEditorChar(int param, QChar key) const
{
    const QLocale locale;
    const int idx = Columns().IndexOfParam(param);
    if (idx >= 0 && Columns()[idx].Decimals > 0 && (key == QLatin1Char(',') || key == QLatin1Char('.')))
        key = LocaleDecimalSeparator(locale);
    switch (param) {
    case bpRemark:
        return key;
    case bpAirQ:
        return FilterKey(key, true, QStringLiteral("-"), locale);
    case bpNum:
    case bpNumS:
    case bpNumE:
    case bpFirePDiam:
    case bpFirePWall:
        return FilterKey(key, false, QString(), locale);
    default:
        return FilterKey(key, true, QString(), locale);
    }
}

QRect TBranchGrid::CheckBoxRect(const QRect& cell) const
{
    const int side = cell.height();
    return QRect(cell.left(), cell.top(), side, side).adjusted(3, 3, -3, -3);
}

void TBranchGrid::ToggleFirePipe(int row)
{
    if (TWaterPipe* fire = FireOf(static_cast<TBranch*>(ObjectAt(row))))
        fire->SetPresent(!fire->Present());
}

bool TBranchGrid::GridKey(QKeyEvent* event, bool editing)
{
    if (event->key() != Qt::Key_Space || ColumnParam(Col()) != bpFirePDiam || ObjectCount() == 0)
        return false;
    if (editing && !CommitEdit())
        return true;
    ToggleFirePipe(Row());
    GridClick(event->modifiers());
    Refresh();
    return true;
}

void TBranchGrid::ClickSelection(bool shift, bool ctrl, bool fromMouse, const QPoint& pos)
{
    if (SchemaSyncing) {
        m_doc.ShowBranchDevices(m_doc.PageIndex() == 1 ? m_doc.CurrentResultBranch()
                                                      : static_cast<TBranch*>(CurrentObject()));
        return;
    }
    if (ObjectCount() == 0)
        return;
    auto* current = static_cast<TBranch*>(CurrentObject());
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
        if (!(m_rightButtonDown && current && current->Selected())) {
            sel.RemoveClass<TBranch>();
            sel.RemoveClass<TUzel>();
        }
        m_anchorRow = Row();
    }

    if (m_doc.PipeEditorExists())
        m_doc.BindPipeEditor(static_cast<TBranch*>(ObjectAt(m_anchorRow)));
    else
        m_doc.ShowBranchDevices(m_doc.PageIndex() == 1 ? m_doc.CurrentResultBranch() : current);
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
    TCellStyle style = RowCellStyle(cfg, current, w, selected);
    TColor fg = style.FontColor;
    TColor bg = style.Background;
    const TMine& mine = m_doc.Mine();
    auto groupColor = [&](int mode, int index, TColor& colour) {
        if (mode == 1 && index >= 0 && index < mine.Layers().Count() && index <= 255) {
            colour = mine.Layers()[index]->Color();
            return true;
        }
        if (mode == 2 && index >= 0 && index < mine.PLFPositions().Count() && index <= 255) {
            colour = mine.PLFPositions()[index]->Color();
            return true;
        }
        return false;
    };
    if (!selected && w) {
        const int mode = m_doc.State().BranchColorMode();
        TColor c = 0;
        if (groupColor(mode, mode == 1 ? w->LayerIndex() : w->PLFIndex(), c)) {
            bg = c & 0xFFFFFF;
            fg = 0xFFFFFF - (c & 0xFFFFFF);
        }
    }
    QString text;
    if (w) {
        text = BranchCellText(*w, *rec);
        TColor c = 0;
        if ((rec->Param == bpPLF && groupColor(2, w->PLFIndex(), c)) ||
            (rec->Param == bpLayer && groupColor(1, w->LayerIndex(), c))) {
            bg = c;
            fg = InvertColor(c);
        }
    }
    if (!const_cast<TBranchGrid*>(this)->CanEditCell(col, row))
        bg = Darker20(bg);
    PaintTextCell(painter, rect, text, current && hasFocus() && !Editing(), rec->Alignment, GridFont(), style.Style,
                  fg, bg);
    if (w && rec->Param == bpFirePDiam) {
        const TWaterPipe* fire = FireOf(w);
        PaintFlatCheckBox(painter, CheckBoxRect(rect), fire && fire->Present());
    }
}

// ---------------------------------------------------------------- factories

TUzelGrid* CreateUzelGrid(TGridDocument& document, QWidget* parent)
{
    auto* grid = new TUzelGrid(document, parent);
    document.UzelGrid = grid;
    return grid;
}

TBranchGrid* CreateBranchGrid(TGridDocument& document, QWidget* parent)
{
    auto* grid = new TBranchGrid(document, parent);
    document.BranchGrid = grid;
    return grid;
}
