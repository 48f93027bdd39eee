#pragma once
// The node grid and the working grid of a document: owner-drawn tables over
// the document's shown lists, edited in place, navigated by keyboard and
// mouse, selecting model objects by clicks and sorting by header clicks.
// Rows and columns are numbered as on screen: row 0 the header, data row r
// shows object r - 1; column 0 the fixed column, column c the c-th shown
// column record.
#include "app/grids/GridDocument.h"
#include "model/document/ColumnModel.h"

#include <QPointer>
#include <QTableView>

#include <cstdint>
#include <utility>
#include <vector>

#include <QLineEdit>
class QToolButton;
class TConfig;
class TMineObject;
class TMineObjectList;
class TMineGridModel;
class TGridCellDelegate;
class TGridHeader;
class TGridRowHeader;

// Set by the 2D and 3D views while they move a grid's row to an object
// picked on them: the grids then keep the selection as it is.
extern std::uint8_t SchemaSyncing;

// The settings the grids paint with: the program's, or the defaults while
// there are none.
const TConfig& GridConfig();
QFont GridFont();
// Text widths in the grid font, for the default column widths.
TTextWidthFunc GridTextWidth();

class TMineGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int FixedColumnWidth = 28;

    TMineGrid(TGridDocument& document, TGridKind kind, QWidget* parent);
    ~TMineGrid() override;

    TGridKind Kind() const { return m_kind; }
    // The document is being destroyed: nothing reaches it any more.
    void DocumentGone();
    TGridDocument& Document() const { return m_doc; }
    TColumnArray& Columns() const;
    // The list the grid shows (the document's).
    const TMineObjectList& List() const;
    int ObjectCount() const;
    // Row from 1; null outside the list.
    TMineObject* ObjectAt(int row) const;
    TMineObject* CurrentObject() const { return ObjectAt(Row()); }

    // ---- cells --------------------------------------------------------------------
    int RowCount() const; // with the header: objects + 1, at least 2
    int ColCount() const; // with the fixed column
    int Row() const;
    int Col() const;
    // Each moves the current cell and then runs the click handling, when the
    // cell changes.
    void SetRow(int row);
    void SetCol(int col);
    // Moves the current cell and runs the click handling.
    void FocusCell(int row, int col, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Moves the current cell only.
    void MoveCurrent(int row, int col);
    // The column record of grid column `col`; null outside.
    const TColumnInfo* ColumnRecord(int col) const;
    int ColumnParam(int col) const;
    int ColumnOfParam(int param) const;
    QString CellText(int row, int col) const;

    // ---- lists and layout ---------------------------------------------------------------
    // The row count follows the list; repaints when asked.
    void UpdateRowCount(bool repaint = true);
    void Refresh();
    // Grid font, row heights and columns from the settings.
    void ApplySettings();
    void SetGridRowHeights(int headerLines = 2);
    int DefaultRowHeight() const { return m_rowHeight; }
    int HeaderHeight() const { return m_headerHeight; }
    // Shown records in their order with their widths.
    void ApplyColumns();
    // The records take the widths of their grid columns.
    void ReadColumnWidths();
    // Each shown number column that would cut one of its numbers to "###"
    // widens to show them all, up to the width of a number of 16 digits
    // (beyond it "###" stays); a column that shows them keeps its width,
    // the user's included. Run when the values may have grown: the lists
    // or the columns applied, the grids repainted after a command, an edit.
    void FitNumberColumns();
    // Fitting scans the whole list: while held, the fits asked for come
    // down to one when the last hold ends.
    void HoldColumnFit(bool hold);
    // The widest texts the column shows over the list (WidestUzelCellTexts);
    // none while the grid is being made.
    virtual QStringList WidestCellTexts(const TColumnInfo&) const { return {}; }
    // Sum of (width + 1) over all columns, the fixed one included.
    int ColumnsClientWidth() const;
    int ColumnWidth(int col) const;

    // ---- editing ---------------------------------------------------------------------------
    // Whether the cell may be edited, and so become current.
    virtual bool CanEditCell(int col, int row, bool hideButton = false);
    // The nearest cell of the current row after or before the current one,
    // the first or the last, that can be edited; false (the column stays)
    // when none.
    // The first editable column from From on in steps of Step (+1 or -1),
    // made current; false when there is none.
    bool MoveToEditableColumn(int From, int Step);
    bool NextEditableColumn();
    bool PrevEditableColumn();
    bool FirstEditableColumn();
    bool LastEditableColumn();
    bool Editing() const { return !m_editor.isNull(); }
    QLineEdit* Editor() const { return m_editor.data(); }
    // Opens the editor on the current cell when it can be edited.
    bool OpenEditor();
    // Applies a changed text and closes the editor; a refused text is
    // reported, keeps the editor open and gives false.
    bool CommitEdit();
    void CancelEdit();
    void ToggleEditorMode();
    virtual QString EditText(int row, int col) const = 0;
    // The text as typed into the column, for the row's object; throws
    // EConvertError and the range errors of the model.
    virtual void ApplyEditText(int row, int col, const QString& text) = 0;

    // ---- selection by clicks -----------------------------------------------------------------
    // After the current cell moved (or was clicked): status, focus,
    // selection, the views that follow.
    void GridClick(Qt::KeyboardModifiers modifiers, bool fromMouse = false, const QPoint& pos = {});
    int AnchorRow() const { return m_anchorRow; }
    void SetAnchorRow(int row) { m_anchorRow = row; }
    bool RightButtonDown() const { return m_rightButtonDown; }
    bool ColumnJustMoved() const { return m_columnJustMoved; }

    // ---- the row button ---------------------------------------------------------------------------
    QToolButton* FreeNumButton() const { return m_freeNumButton; }
    // Commit, choose a free number below the button, give it to the row's
    // object, reopen the editor.
    void FreeNumButtonClick();
    // The chooser below the row button: nodes and devices for the node grid,
    // workings for the working grid; the number or -1.
    int PickFreeNumber(bool autoPick);
    virtual int FreeNumberKinds() const = 0;

    // ---- painting -------------------------------------------------------------------------------------
    virtual void PaintCell(QPainter& painter, const QRect& rect, int row, int col) const = 0;
    virtual void PaintRowHeader(QPainter& painter, const QRect& rect, int row) const;
    void PaintColumnHeader(QPainter& painter, const QRect& rect, int col) const;
    QString HeaderText(int col) const;
    virtual QString AddActionName() const = 0;
    virtual QString DeleteActionName() const = 0;

protected:
    friend class TGridHeader;
    friend class TGridCellDelegate;

    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString&) override {}
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void commitData(QWidget*) override {}
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void resizeEvent(QResizeEvent* event) override;

    // Steps of the click handling that differ between the grids.
    virtual void ClickSelection(bool shift, bool ctrl, bool fromMouse, const QPoint& pos) = 0;
    // What a printable key becomes in the editor of a column (a null
    // character: swallowed).
    virtual QChar FilterEditorChar(int param, QChar key) const = 0;
    // Keys of one grid only; true when handled.
    virtual bool GridKey(QKeyEvent* event, bool editing) { return false; }
    // Whether editing may start at all (the working grid's check-box rule).
    virtual bool EditingAllowed() const { return true; }
    // Called before an editor opens on an empty list.
    void AddFirstObject();
    int NumberParam() const { return 0; }

    void PlaceFreeNumButton();
    void HideFreeNumButton();
    bool EditorEvent(QLineEdit* editor, QEvent* event);
    bool EditorKey(QKeyEvent* event);
    void EndEditOnExit();
    void EditorCreated(QLineEdit* editor);
    void HeaderPressed(Qt::MouseButton button);
    void HeaderReleased(Qt::MouseButton button, int logical);
    void ColumnMovedByUser(int logical, int oldVisual, int newVisual);
    bool NavigateKey(QKeyEvent* event);
    // Moves to the row and to the column, or to a column of that row that
    // can become current.
    void MoveToCell(int row, int col, Qt::KeyboardModifiers modifiers);
    // A move by the user: false, and nothing moves, when the cell cannot be
    // edited.
    bool UserMoveTo(int row, int col, Qt::KeyboardModifiers modifiers);
    int NearestEditableColumn(int row, int col);

    TGridDocument& m_doc;
    TGridKind m_kind;
    TMineGridModel* m_model = nullptr;
    TGridCellDelegate* m_delegate = nullptr;
    TGridHeader* m_header = nullptr;
    TGridRowHeader* m_rowHeader = nullptr;
    QToolButton* m_freeNumButton = nullptr;
    QPointer<QLineEdit> m_editor;
    QString m_editOriginal;
    int m_editRow = 0;
    int m_editCol = 0;
    int m_anchorRow = 0;
    int m_rowHeight = 19;
    int m_headerHeight = 32;
    bool m_rightButtonDown = false;
    bool m_headerClickArmed = false;
    bool m_columnJustMoved = false;
    bool m_resizedInPress = false;
    bool m_committing = false;
    bool m_opening = false;
    bool m_freeNumVisible = false;
    bool m_documentGone = false;
    int m_fitHolds = 0;
    bool m_fitPending = false;
    // The widest texts of the number columns, kept while the shown objects
    // and every mine stay as they were: opening a file fits the columns
    // three times over the same rows.
    struct TWidestTexts {
        std::uint64_t Rows = 0;    // the shown objects, in order
        std::uint64_t Changes = 0; // MineChangeCount
        std::vector<std::pair<std::pair<int, int>, QStringList>> Columns; // by param and decimals
    };
    TWidestTexts m_widest;
    void KeepWidestTextsIfUnchanged();
    const QStringList& CachedWidestTexts(const TColumnInfo& rec);
};

class TUzelGrid : public TMineGrid {
    Q_OBJECT
public:
    TUzelGrid(TGridDocument& document, QWidget* parent);

    QString EditText(int row, int col) const override;
    void ApplyEditText(int row, int col, const QString& text) override;
    int FreeNumberKinds() const override;
    void PaintCell(QPainter& painter, const QRect& rect, int row, int col) const override;
    QStringList WidestCellTexts(const TColumnInfo& column) const override;
    QString AddActionName() const override { return QStringLiteral("actAddUzel"); }
    QString DeleteActionName() const override { return QStringLiteral("actDelUzel"); }

protected:
    void ClickSelection(bool shift, bool ctrl, bool fromMouse, const QPoint& pos) override;
    QChar FilterEditorChar(int param, QChar key) const override;
};

// Rows are coloured by the document's colour mode: it follows the mode.
class TBranchGrid : public TMineGrid, private IDocumentObserver {
    Q_OBJECT
public:
    TBranchGrid(TGridDocument& document, QWidget* parent);

    bool CanEditCell(int col, int row, bool hideButton = false) override;
    QString EditText(int row, int col) const override;
    void ApplyEditText(int row, int col, const QString& text) override;
    int FreeNumberKinds() const override;
    void PaintCell(QPainter& painter, const QRect& rect, int row, int col) const override;
    void PaintRowHeader(QPainter& painter, const QRect& rect, int row) const override;
    QStringList WidestCellTexts(const TColumnInfo& column) const override;
    QString AddActionName() const override { return QStringLiteral("actAddBranch"); }
    QString DeleteActionName() const override { return QStringLiteral("actDelBranch"); }

    // The check box of the diameter cell: the square at the cell's left
    // whose side is the cell's height, 3 pixels in on every side.
    QRect CheckBoxRect(const QRect& cell) const;
    // Space and a click on the check box: the fire pipe laid or not.
    void ToggleFirePipe(int row);
    bool EditingAllowed() const override { return m_editingAllowed; }

protected:
    void ClickSelection(bool shift, bool ctrl, bool fromMouse, const QPoint& pos) override;
    QChar FilterEditorChar(int param, QChar key) const override;
    bool GridKey(QKeyEvent* event, bool editing) override;

private:
    void BranchColorModeChanged() override;

    bool m_editingAllowed = true;
    TDocumentObservation m_observation;
};

// The document window's grids. Each sets its pointer in the document.
TUzelGrid* CreateUzelGrid(TGridDocument& document, QWidget* parent);
TBranchGrid* CreateBranchGrid(TGridDocument& document, QWidget* parent);
