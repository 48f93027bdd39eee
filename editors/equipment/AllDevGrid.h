#pragma once
// The two grids of the equipment list: tables whose model answers from the
// window's lists, painting only the visible rows. Row 0 is the header, data
// row r shows object r - 1; column 0 is the fixed column with the row
// numbers. The window decides what cells show and what clicks do.
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPoint>
#include <QTableView>

class TAllDevForm;
class TAllDevGridModel;
class TAllDevHeader;

class TAllDevGrid : public QTableView {
    Q_OBJECT
public:
    enum class TKind { Branches, Devices };

    TAllDevGrid(TAllDevForm& form, TKind kind, QWidget* parent);

    TKind Kind() const { return m_kind; }
    // The window the cells come from; none once it started to go.
    TAllDevForm* Form() const { return m_form; }
    // From here on nothing is asked of the window or told to it.
    void Detach();
    // With the header row; columns with the fixed one.
    int RowCount() const;
    int ColCount() const;
    // Rows and columns again (rows from the header on, at least 2).
    void SetSize(int rows, int cols);
    // Current data row from 1 and column.
    int Row() const;
    int Col() const;
    void SetRow(int row);
    int ColWidth(int col) const { return columnWidth(col); }
    void SetColWidth(int col, int width) { setColumnWidth(col, width); }
    int DefaultRowHeight() const { return m_rowHeight; }
    // Cell rectangle in the grid's own coordinates (the header row above
    // the viewport); empty when not on screen.
    QRect CellRect(int col, int row) const;
    // The cell under a point of the grid; false outside the cells.
    bool CellAt(const QPoint& gridPos, int& col, int& row) const;
    // The cell under the mouse pointer's last place over the grid; row -1
    // when it is not over one.
    int HoverRow() const { return m_hoverRow; }
    int HoverCol() const { return m_hoverCol; }
    void Repaint();
    // The model's cells changed (same size).
    void CellsChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString&) override { }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TAllDevHeader;
    friend class TAllDevCellDelegate;
    void Pressed(int col, int row, Qt::MouseButton button);
    void Released(int col, int row, Qt::MouseButton button);
    void Hover(int col, int row);
    // The left button went down on one of this grid's cells.
    bool Pressing() const;

    TAllDevForm* m_form;
    TKind m_kind;
    TAllDevGridModel* m_model = nullptr;
    TAllDevHeader* m_header = nullptr;
    int m_rowHeight = 19;
    int m_hoverCol = -1;
    int m_hoverRow = -1;
};
