/*
 * A table view showing the equipment form's device or branch grid, where the form supplies the
 * content: the model asks it for cell text, and the delegate and header paint by calling its
 * PaintCell. Rows given to the form count the header as row 0, so model row r is grid row r + 1. A
 * press in a cell of column 0 or in the header goes to the form's CellPressed, and the release to
 * CellReleased with a flag for whether it came on the pressed cell; the form records which grid
 * holds the press. Detach clears m_form, after which painting, text and calls to the form stop.
 */
#include "editors/equipment/AllDevGrid.h"

#include "app/grids/MineGrids.h"
#include "editors/equipment/AllDevUnit.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

// Holds only the row and column counts; text is asked of the form on each request, so changes show
// after CellsChanged.
class TAllDevGridModel : public QAbstractTableModel {
public:
    explicit TAllDevGridModel(TAllDevGrid& grid) : QAbstractTableModel(&grid), m_grid(grid)
    {
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_cols; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        // Model row 0 is grid row 1, the header being row 0.
        return Text(index.column(), index.row() + 1);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
            return Text(section, 0);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // No edit flag, so cells are never opened for editing.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // Rows change at the end only: nothing is filled row by row.
    void SetSize(int rows, int cols)
    {
        // Negative sizes count as zero.
        rows = std::max(rows, 0);
        cols = std::max(cols, 0);
        if (rows > m_rows) {
            // For example, growing from 3 to 5 rows announces rows 3 and 4 as inserted.
            beginInsertRows({}, m_rows, rows - 1);
            m_rows = rows;
            endInsertRows();
        } else if (rows < m_rows) {
            beginRemoveRows({}, rows, m_rows - 1);
            m_rows = rows;
            endRemoveRows();
        }
        if (cols > m_cols) {
            beginInsertColumns({}, m_cols, cols - 1);
            m_cols = cols;
            endInsertColumns();
        } else if (cols < m_cols) {
            beginRemoveColumns({}, cols, m_cols - 1);
            m_cols = cols;
            endRemoveColumns();
        }
        // Header texts are announced as changed even when the size stays, so new captions are read
        // again.
        if (m_cols > 0)
            Q_EMIT headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
    }

    void CellsChanged()
    {
        // Skipped on an empty model, where index(m_rows - 1, ...) would be invalid.
        if (m_rows > 0 && m_cols > 0)
            Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1));
        if (m_cols > 0)
            Q_EMIT headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
    }

private:
    QString Text(int col, int row) const
    {
        const TAllDevForm* form = m_grid.Form();
        // After Detach every cell reads empty.
        if (!form)
            return {};
        return m_grid.Kind() == TAllDevGrid::TKind::Devices ? form->GetDevCellText(col, row)
                                                            : form->GetBranchCellText(col, row);
    }

    TAllDevGrid& m_grid;
    int m_rows = 0;
    int m_cols = 0;
};

// The header row: painted by the window, pressed while the left button
// holds a cell, a pointing hand over it.
class TAllDevHeader : public QHeaderView {
public:
    explicit TAllDevHeader(TAllDevGrid& grid) : QHeaderView(Qt::Horizontal, &grid), m_grid(grid)
    {
        setSectionsMovable(false);
        // The header does nothing on its own when clicked; clicks go to the form through the grid.
        setSectionsClickable(false);
        setHighlightSections(false);
        setSortIndicatorShown(false);
        setMinimumSectionSize(4);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override
    {
        if (const TAllDevForm* form = m_grid.Form())
            form->PaintCell(m_grid, *painter, rect, logical, 0);
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        QHeaderView::mousePressEvent(e);
        // The base class runs first so it can begin a column resize; a split cursor or a press on
        // a border is a resize, not a click.
        if (cursor().shape() == Qt::SplitHCursor || OnBorder(e->position().toPoint()))
            return;
        m_grid.setFocus(Qt::MouseFocusReason);
        // Row 0 is the header; a press outside any section gives -1, which Pressed ignores.
        m_grid.Pressed(logicalIndexAt(e->position().toPoint()), 0, e->button());
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QHeaderView::mouseReleaseEvent(e);
        const int logical = logicalIndexAt(e->position().toPoint());
        // A release outside the header passes column -1, which never equals the pressed column,
        // since a press needs column 0 or more.
        m_grid.Released(rect().contains(e->position().toPoint()) ? logical : -1, 0, e->button());
    }

    // A double click counts as another press, so quick clicks are not lost.
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        QHeaderView::mouseMoveEvent(e);
        // The base class leaves a resize cursor over the borders only.
        if (e->buttons() == Qt::NoButton && cursor().shape() != Qt::SplitHCursor)
            setCursor(Qt::PointingHandCursor);
    }

private:
    // A column border, where the mouse resizes instead of clicking.
    bool OnBorder(const QPoint& p) const
    {
        const int logical = logicalIndexAt(p);
        if (logical < 0)
            return false;
        // The section's right edge in viewport coordinates; a section at 100 with width 50 treats
        // x from 147 to 153 as border.
        const int right = sectionViewportPosition(logical) + sectionSize(logical);
        return std::abs(p.x() - right) <= 3;
    }

    TAllDevGrid& m_grid;
};

class TAllDevCellDelegate : public QStyledItemDelegate {
public:
    explicit TAllDevCellDelegate(TAllDevGrid& grid) : QStyledItemDelegate(&grid), m_grid(grid)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Cells are painted by the form alone, with rows counted from the header.
        if (const TAllDevForm* form = m_grid.Form())
            form->PaintCell(m_grid, *painter, option.rect, index.column(), index.row() + 1);
    }

private:
    TAllDevGrid& m_grid;
};

TAllDevGrid::TAllDevGrid(TAllDevForm& form, TKind kind, QWidget* parent)
    : QTableView(parent), m_form(&form), m_kind(kind)
{
    setObjectName(kind == TKind::Devices ? QStringLiteral("DevGrid") : QStringLiteral("BranchGrid"));
    m_model = new TAllDevGridModel(*this);
    m_header = new TAllDevHeader(*this);
    setHorizontalHeader(m_header);
    setModel(m_model);
    setItemDelegate(new TAllDevCellDelegate(*this));
    verticalHeader()->hide();
    // No selection is drawn; the current index still marks the active cell.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    setAutoScroll(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setFont(GridFont());
    // For example, a font 16 pixels high gives 22-pixel rows and a 44-pixel header.
    m_rowHeight = QFontMetrics(GridFont()).height() + 6;
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(m_rowHeight);
    // The header rows are twice the default row height.
    m_header->setFixedHeight(2 * m_rowHeight);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] {
                // Forwarded only while attached to a form.
                if (m_form)
                    m_form->GridCurrentChanged(*this);
            });
}

void TAllDevGrid::Detach()
{
    m_form = nullptr;
    // Drops this grid's connections to the selection model, the currentChanged forwarding among
    // them.
    disconnect(selectionModel(), nullptr, this, nullptr);
}

int TAllDevGrid::RowCount() const
{
    // Plus one for the header row.
    return m_model->rowCount({}) + 1;
}

int TAllDevGrid::ColCount() const
{
    return m_model->columnCount({});
}

void TAllDevGrid::SetSize(int rows, int cols)
{
    const int row = Row();
    const int col = Col();
    // rows includes the header, and at least one data row is kept: SetSize(5, 4) gives 4 model
    // rows, SetSize(0, 4) gives 1.
    m_model->SetSize(std::max(rows, 2) - 1, cols);
    // The old current cell is kept within the data rows and out of column 0; row 9 after shrinking
    // to 5 rows becomes row 4.
    const int r = std::clamp(row, 1, RowCount() - 1);
    const int c = std::clamp(col, 1, std::max(1, cols - 1));
    if (!currentIndex().isValid() || Row() != r || Col() != c)
        setCurrentIndex(m_model->index(r - 1, std::min(c, cols - 1)));
}

int TAllDevGrid::Row() const
{
    // With no current cell, row 1 and column 1 are reported.
    return currentIndex().isValid() ? currentIndex().row() + 1 : 1;
}

int TAllDevGrid::Col() const
{
    return currentIndex().isValid() ? currentIndex().column() : 1;
}

void TAllDevGrid::SetRow(int row)
{
    // The header row and rows past the end are ignored.
    if (row < 1 || row >= RowCount())
        return;
    // The column is kept, except that column 0 becomes column 1.
    const QModelIndex index = m_model->index(row - 1, std::clamp(Col(), 1, std::max(1, ColCount() - 1)));
    setCurrentIndex(index);
    scrollTo(index);
}

QRect TAllDevGrid::CellRect(int col, int row) const
{
    if (row == 0) {
        const int x = m_header->sectionViewportPosition(col);
        // Only a section with no position and no size is empty; one scrolled partly off the left
        // has x below 0 but keeps its rect.
        if (x < 0 && m_header->sectionSize(col) <= 0)
            return {};
        // Mapped into the grid's own coordinates, like the cell branch below, so callers get one
        // coordinate system.
        return QRect(m_header->mapTo(this, QPoint(x, 0)),
                     QSize(m_header->sectionSize(col), m_header->height()));
    }
    const QRect r = visualRect(m_model->index(row - 1, col));
    if (r.isEmpty())
        return {};
    return QRect(viewport()->mapTo(this, r.topLeft()), r.size());
}

bool TAllDevGrid::CellAt(const QPoint& gridPos, int& col, int& row) const
{
    // The point is in grid coordinates; indexAt needs viewport ones.
    const QPoint vp = viewport()->mapFrom(this, gridPos);
    const QModelIndex index = indexAt(vp);
    if (!index.isValid())
        return false;
    col = index.column();
    row = index.row() + 1;
    return true;
}

void TAllDevGrid::Repaint()
{
    // Both viewports, since the header is painted apart from the cells.
    viewport()->update();
    m_header->viewport()->update();
}

void TAllDevGrid::CellsChanged()
{
    m_model->CellsChanged();
    Repaint();
}

void TAllDevGrid::Pressed(int col, int row, Qt::MouseButton button)
{
    // Only the left button on a real column starts a press.
    if (m_form && button == Qt::LeftButton && col >= 0)
        m_form->CellPressed(*this, col, row);
}

void TAllDevGrid::Released(int col, int row, Qt::MouseButton button)
{
    if (!Pressing() || button != Qt::LeftButton)
        return;
    // The flag tells the form whether the release came on the pressed cell.
    m_form->CellReleased(*this, col, row, col == m_form->m_pressedCol && row == m_form->m_pressedRow);
}

bool TAllDevGrid::Pressing() const
{
    // The form records which grid holds the press.
    return m_form && m_form->m_pressedGrid == this;
}

void TAllDevGrid::Hover(int col, int row)
{
    // Only stored; nothing is repainted here.
    m_hoverCol = col;
    m_hoverRow = row;
}

void TAllDevGrid::keyPressEvent(QKeyEvent* event)
{
    // The form sees each key first; the table handles it only when the form does not.
    if (m_form && m_form->GridKey(*this, event))
        return;
    QTableView::keyPressEvent(event);
}

void TAllDevGrid::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && index.column() == 0) {
        // The fixed column acts as a button; the cell does not become current.
        setFocus(Qt::MouseFocusReason);
        Pressed(0, index.row() + 1, event->button());
        return;
    }
    QTableView::mousePressEvent(event);
}

void TAllDevGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only a press on a data row ends here; a press in the header is released by the header.
    if (Pressing() && m_form->m_pressedRow > 0) {
        Released(index.isValid() ? index.column() : -1, index.isValid() ? index.row() + 1 : -1,
                 event->button());
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void TAllDevGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // A double click in column 0 counts as another press.
    if (index.isValid() && index.column() == 0) {
        mousePressEvent(event);
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
    // After the base handling, the form is told of a left double click on a cell.
    if (m_form && index.isValid() && event->button() == Qt::LeftButton)
        m_form->CellDoubleClicked(*this, index.column(), index.row() + 1);
}

void TAllDevGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Outside any cell the hover becomes (-1, -1).
    if (index.isValid())
        Hover(index.column(), index.row() + 1);
    else
        Hover(-1, -1);
    // Column 0 is pressed, not dragged over.
    if (Pressing())
        return;
    QTableView::mouseMoveEvent(event);
}

void TAllDevGrid::leaveEvent(QEvent* event)
{
    // Leaving the grid clears the hover.
    Hover(-1, -1);
    QTableView::leaveEvent(event);
}

void TAllDevGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // Only the device grid updates the form's buttons on a change of focus.
    if (m_form && m_kind == TKind::Devices)
        m_form->UpdateButtons();
}

void TAllDevGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    if (m_form && m_kind == TKind::Devices)
        m_form->UpdateButtons();
}

void TAllDevGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // The form is told after the base class has resized the view.
    if (m_form)
        m_form->GridResized(*this);
}
