#pragma once
// The pieces a mine grid is built of: its table model, its column and row
// headers and its cell delegate, and the row style the node and working
// grids share. Private to the grids.
#include "app/grids/GridPaint.h"
#include "app/grids/MineGrids.h"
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
#include <QStyledItemDelegate>

#include <algorithm>

class TMineObject;

// The style of a cell by the state of its row: current cell, an empty row,
// a selected object or a plain one.
TCellStyle RowCellStyle(const TConfig& cfg, bool current, const TMineObject* object, bool& selected);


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

    // The table takes only the height from here; the header's own hint
    // measures the texts of two hundred sections for a width nobody uses.
    QSize sizeHint() const override { return {length(), m_grid.HeaderHeight()}; }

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

    // Only the width counts: the fixed column, whatever the rows hold.
    QSize sizeHint() const override { return {TMineGrid::FixedColumnWidth, defaultSectionSize()}; }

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
