#pragma once
// The characteristic table of the reducer dialog: two spanning header rows
// and a fixed column, the flows in row 2, a row per inlet pressure below, the
// pressure column headers turned by 90 degrees. Cells are addressed in grid
// coordinates (see ReducerDatabase.h); the table edits the characteristic it
// is given in place.
#include <QLineEdit>
#include <QPointer>
#include <QTableView>

#include <functional>

class TReducerCharacter;
class TReducerTableModel;

class TReducerTable : public QTableView {
    Q_OBJECT
public:
    static constexpr int DefaultWidth = 16;
    static constexpr int PressureWidth = 32;
    static constexpr int MinValueWidth = 35;
    static constexpr int DefaultHeight = 16;
    static constexpr int HeaderHeight = 23;
    // Light red of the rows bracketing an interpolated pressure.
    static constexpr unsigned BracketColor = 0x8080FF;
    static constexpr unsigned MarkColor = 0x0000FF;

    explicit TReducerTable(QWidget* parent = nullptr);
    ~TReducerTable() override;

    // The table shown; null shows nothing. Call Reshape after its size changed.
    void SetCharacter(TReducerCharacter* character);
    void Reshape();
    int RowCount() const;
    int ColCount() const;

    // Read-only: no editing, and the flow row can be neither selected nor
    // read at a glance (drawn in the disabled text colour).
    void SetChooseOnly(bool chooseOnly);
    bool ChooseOnly() const { return m_chooseOnly; }

    // The row found for a locking pressure (data row index, -1: none).
    void SetMarks(int rowIndex, bool exact);
    int MarkedRow() const { return m_markRow; }

    bool Selectable(int row, int col) const;
    QString CellText(int row, int col) const;
    QString EditText(int row, int col) const;
    QModelIndex CellIndex(int row, int col) const;
    // The cell's rectangle in the table's own coordinates.
    QRect CellRect(int row, int col) const;
    void FocusCell(int row, int col);
    int Row() const;
    int Col() const;

    // The cell being edited, null when none.
    QLineEdit* CellEditor() const { return m_editor.data(); }
    bool StartEdit();
    // Stores the edited number; an unreadable one is reported and the editor
    // stays. True when nothing is being edited any more.
    bool CommitEdit();
    // Drops the edit and restores the old text.
    void CancelEdit();
    // Closes an editor without storing or telling anyone (the table is
    // reloaded).
    void DropEditor();

    // What the dialog hears of the edits.
    std::function<void()> EditStarted;
    std::function<void()> EditCancelled;
    std::function<void()> ValueStored;
    std::function<void(const QString&)> ReportError;
    std::function<void()> RefusedBeep;

    // Painting, for the delegate.
    void PaintCell(QPainter& painter, const QRect& rect, int row, int col) const;
    QFont TableFont() const;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TReducerCellDelegate;
    bool EditorEvent(QLineEdit* editor, QEvent* event);
    void FitColumns();
    void StoreValue(int row, int col, double value);
    double Value(int row, int col) const;

    TReducerTableModel* m_model = nullptr;
    TReducerCharacter* m_character = nullptr;
    QPointer<QLineEdit> m_editor;
    QString m_oldText;
    QString m_failedText;
    bool m_chooseOnly = false;
    bool m_closing = false;
    int m_markRow = -1;
    bool m_markExact = true;
};
