/*
 * Shows a reducer characteristic as a grid: spanned header rows and columns, a flow row, then one
 * row per inlet pressure holding that pressure, its lock pressure and one outlet pressure per
 * flow. The model only asks the table for counts, text and flags, and the delegate paints through
 * PaintCell and hands its line editor to the table. The table runs the edit itself: edit() keeps
 * the old text, CommitEdit parses and stores through StoreValue, CancelEdit puts the old text
 * back, and DropEditor closes without storing. Mouse presses, navigation keys, Enter and focus
 * loss all go through CommitEdit, so a number that cannot be read keeps the editor open. The
 * callbacks EditStarted, ValueStored, EditCancelled, RefusedBeep and ReportError are called only
 * when set.
 */
#include "editors/catalogues/ReducerTable.h"

#include "app/grids/GridPaint.h"
#include "model/base/NumberText.h"
#include "model/base/Utils.h"
#include "model/canvas/Canvas.h"
#include "model/catalogues/ReducerDatabase.h"
#include "model/document/ColumnValues.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

// Grid cells straight from the characteristic; the table decides the rest.
class TReducerTableModel : public QAbstractTableModel {
public:
    // The model keeps no data of its own; it is parented to the table, so it lives exactly as long
    // as the table does.
    explicit TReducerTableModel(TReducerTable& table) : QAbstractTableModel(&table), m_table(table) { }

    int rowCount(const QModelIndex& parent) const override
    {
        // The grid is flat, so a valid parent has no children.
        return parent.isValid() ? 0 : m_table.RowCount();
    }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : m_table.ColCount();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only display text is given; every other look comes from PaintCell, which ignores the
        // view's own styling.
        if (index.isValid() && role == Qt::DisplayRole)
            return m_table.CellText(index.row(), index.column());
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Cells the table refuses get no flags at all, so the view can neither select nor edit
        // them.
        if (!index.isValid() || !m_table.Selectable(index.row(), index.column()))
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // In choose-only mode cells stay selectable but are never editable.
        if (!m_table.ChooseOnly())
            f |= Qt::ItemIsEditable;
        return f;
    }
    void Reset()
    {
        // The empty begin/end pair makes the view ask again for row and column counts after the
        // character or the mode changed.
        beginResetModel();
        endResetModel();
    }
    // After a store every cell is marked changed; the shape stays the same, so no reset is needed.
    void Changed() { Q_EMIT dataChanged(index(0, 0), index(rowCount({}) - 1, columnCount({}) - 1)); }

private:
    TReducerTable& m_table;
};

class TReducerCellDelegate : public QStyledItemDelegate {
public:
    explicit TReducerCellDelegate(TReducerTable& table) : QStyledItemDelegate(&table), m_table(table) { }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The option's state is ignored; the table works out focus, highlight and marks itself.
        m_table.PaintCell(*painter, option.rect, index.row(), index.column());
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        e->setFont(m_table.TableFont());
        e->setObjectName(QStringLiteral("ReducerCellEditor"));
        // Setting m_editor is what makes the table treat an edit as open; DropEditor clears it.
        m_table.m_editor = e;
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex&) const override
    {
        if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            // The editor starts from the full-precision text kept by edit(), all selected so
            // typing replaces it.
            e->setText(m_table.m_oldText);
            e->selectAll();
        }
    }
    // The table stores the number itself when the edit is committed.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override { }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override
    {
        // The editor covers the cell exactly, with no frame, so it sits over the painted text.
        editor->setGeometry(option.rect);
    }

protected:
    // Editor events go to EditorEvent only; the base delegate filter is never called, so its own
    // Enter, Escape, Tab and focus-out handling never runs.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* e = qobject_cast<QLineEdit*>(object);
        return e && m_table.EditorEvent(e, event);
    }

private:
    TReducerTable& m_table;
};

namespace {

// Keys that move the current cell; with an editor open they must commit first.
bool NavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}

// Qt's sections hold the grid line; the sizes above are without it.
constexpr int kLine = 1;

} // namespace

TReducerTable::TReducerTable(QWidget* parent) : QTableView(parent)
{
    m_model = new TReducerTableModel(*this);
    setModel(m_model);
    setItemDelegate(new TReducerCellDelegate(*this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Section sizes include the grid line, so a cell shows DefaultHeight by DefaultWidth pixels.
    verticalHeader()->setDefaultSectionSize(DefaultHeight + kLine);
    horizontalHeader()->setDefaultSectionSize(DefaultWidth + kLine);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Any key may open the editor; keyPressEvent first drops printable keys the editor would
    // refuse.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setFont(TableFont());
    setObjectName(QStringLiteral("ReducerTable"));
    // With no character the grid holds only its header rows and columns.
    Reshape();
}

TReducerTable::~TReducerTable() = default;

QFont TReducerTable::TableFont() const
{
    return QFont(QStringLiteral("Arial"), 8);
}

void TReducerTable::SetCharacter(TReducerCharacter* character)
{
    // The open edit is dropped, not committed, so its text never lands in the new characteristic.
    DropEditor();
    m_character = character;
    Reshape();
}

int TReducerTable::RowCount() const
{
    // The header rows are always there, so a null character still gives ReducerFirstRow rows.
    return ReducerFirstRow + (m_character ? m_character->NP() : 0);
}

int TReducerTable::ColCount() const
{
    return ReducerFirstColumn + (m_character ? m_character->NQ() : 0);
}

void TReducerTable::Reshape()
{
    // The reset invalidates the editor's index, so it is closed first; the current cell is saved
    // so it can be restored.
    DropEditor();
    const QModelIndex current = currentIndex();
    m_model->Reset();
    clearSpans();
    // Each leading column spans every header row, the flow row included, making one tall header
    // cell.
    for (int col = 0; col < ReducerFirstColumn; ++col)
        setSpan(0, col, ReducerFirstRow, 1);
    const int nq = ColCount() - ReducerFirstColumn;
    // The two title rows span all flow columns; with a single flow column the cell already covers
    // them and no span is set.
    if (nq > 1) {
        setSpan(0, ReducerFirstColumn, 1, nq);
        setSpan(1, ReducerFirstColumn, 1, nq);
    }
    setRowHeight(0, HeaderHeight + kLine);
    setRowHeight(1, HeaderHeight + kLine);
    setColumnWidth(0, DefaultWidth + kLine);
    setColumnWidth(ReducerPinColumn, PressureWidth + kLine);
    setColumnWidth(ReducerPlockColumn, PressureWidth + kLine);
    FitColumns();
    // The old current cell is kept if it is still selectable, otherwise the first data cell is
    // chosen, and with no data rows none is set.
    if (current.isValid() && Selectable(current.row(), current.column()))
        setCurrentIndex(m_model->index(current.row(), current.column()));
    else if (Selectable(ReducerFirstRow, ReducerFirstColumn))
        setCurrentIndex(m_model->index(ReducerFirstRow, ReducerFirstColumn));
}

void TReducerTable::FitColumns()
{
    const int nq = ColCount() - ReducerFirstColumn;
    if (nq <= 0)
        return;
    // The fixed part is column 0, the inlet and lock pressure columns and one grid line for each
    // leading column.
    const int fixed = DefaultWidth + 2 * PressureWidth + ReducerFirstColumn * kLine;
    // The rest of the viewport is shared among the flow columns, never below MinValueWidth: 300
    // spare pixels over 3 flows gives 99, so each section is 100 with its line.
    const int width = std::max(MinValueWidth, (viewport()->width() - fixed) / nq - 1);
    for (int j = 0; j < nq; ++j)
        setColumnWidth(ReducerFirstColumn + j, width + kLine);
}

void TReducerTable::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // The value columns follow the table's width, so they are refitted after every resize.
    FitColumns();
}

void TReducerTable::SetChooseOnly(bool chooseOnly)
{
    m_chooseOnly = chooseOnly;
    // Reshaping refreshes the flags, the flow row's look and the current cell, which may no longer
    // be selectable.
    Reshape();
}

// m_markRow counts data rows and a negative value shows no marks; the repaint happens only when
// something changed.
void TReducerTable::SetMarks(int rowIndex, bool exact)
{
    if (rowIndex == m_markRow && exact == m_markExact)
        return;
    m_markRow = rowIndex;
    m_markExact = exact;
    viewport()->update();
}

bool TReducerTable::Selectable(int row, int col) const
{
    if (row < ReducerFlowRow || col < ReducerPinColumn || row >= RowCount() || col >= ColCount())
        return false;
    // The flow row is selectable only over its flow cells and only when editing is allowed; data
    // rows are selectable from the inlet pressure column on.
    if (row == ReducerFlowRow)
        return col >= ReducerFirstColumn && !m_chooseOnly;
    return true;
}

// m_character must be set and the cell must be a value cell. For row ReducerFirstRow+2 and column
// ReducerFirstColumn+1 this gives Pout(2, 1).
double TReducerTable::Value(int row, int col) const
{
    const TReducerCharacter& c = *m_character;
    if (row == ReducerFlowRow)
        return c.Q(col - ReducerFirstColumn);
    const int i = row - ReducerFirstRow;
    if (col == ReducerPinColumn)
        return c.Pin(i);
    if (col == ReducerPlockColumn)
        return c.Plock(i);
    return c.Pout(i, col - ReducerFirstColumn);
}

// Writes into the same place Value reads from, so a stored cell shows its new value at once.
void TReducerTable::StoreValue(int row, int col, double value)
{
    TReducerCharacter& c = *m_character;
    if (row == ReducerFlowRow)
        c.SetQ(col - ReducerFirstColumn, value);
    else if (col == ReducerPinColumn)
        c.SetPin(row - ReducerFirstRow, value);
    else if (col == ReducerPlockColumn)
        c.SetPlock(row - ReducerFirstRow, value);
    else
        c.SetPout(row - ReducerFirstRow, col - ReducerFirstColumn, value);
}

QString TReducerTable::CellText(int row, int col) const
{
    // Unlike Selectable this ignores choose-only, so flow values are still shown when they cannot
    // be picked.
    const bool valueCell = row >= ReducerFlowRow && col >= ReducerPinColumn &&
                           !(row == ReducerFlowRow && col < ReducerFirstColumn);
    if (!m_character || !valueCell || row >= RowCount() || col >= ColCount())
        return {};
    // Shown with one decimal; editing uses EditText so the hidden digits survive.
    return FormatNumber(Value(row, col), 1);
}

QString TReducerTable::EditText(int row, int col) const
{
    if (!m_character || !Selectable(row, col))
        return {};
    return FloatToStr(Value(row, col));
}

QModelIndex TReducerTable::CellIndex(int row, int col) const
{
    return m_model->index(row, col);
}

QRect TReducerTable::CellRect(int row, int col) const
{
    // visualRect is in viewport coordinates; the shift gives coordinates inside the table widget.
    return visualRect(CellIndex(row, col)).translated(viewport()->pos());
}

int TReducerTable::Row() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

int TReducerTable::Col() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

void TReducerTable::FocusCell(int row, int col)
{
    DropEditor();
    // The cell is clamped into the value area; std::max keeps the range valid when there are no
    // flow columns or data rows.
    row = std::clamp(row, ReducerFlowRow, std::max(ReducerFlowRow, RowCount() - 1));
    col = std::clamp(col, ReducerPinColumn, std::max(ReducerPinColumn, ColCount() - 1));
    // A clamped cell that still cannot be selected leaves the current cell as it was, but the
    // table takes focus anyway.
    if (Selectable(row, col)) {
        setCurrentIndex(CellIndex(row, col));
        scrollTo(CellIndex(row, col));
    }
    setFocus(Qt::OtherFocusReason);
}

bool TReducerTable::StartEdit()
{
    // An editor already open counts as success.
    if (m_editor)
        return true;
    const QModelIndex index = currentIndex();
    if (!index.isValid())
        return false;
    // AllEditTriggers gets past the trigger check in edit(), so Enter opens the editor even though
    // it is no edit trigger.
    return edit(index, AllEditTriggers, nullptr);
}

bool TReducerTable::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Every edit, from Qt or from StartEdit, passes these checks: one editor at a time, nothing in
    // choose-only mode, nothing without a character.
    if (m_editor || m_chooseOnly || !m_character || !index.isValid() ||
        !Selectable(index.row(), index.column()))
        return false;
    if (!(trigger & editTriggers()) && trigger != AllEditTriggers)
        return false;
    // The old text must be set before the base call, because the delegate's setEditorData reads
    // it.
    m_oldText = EditText(index.row(), index.column());
    // Clearing the refused text makes the first error of a new edit reported.
    m_failedText.clear();
    if (!QTableView::edit(index, trigger, event))
        return false;
    if (EditStarted)
        EditStarted();
    return true;
}

void TReducerTable::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Only DropEditor, marked by m_closing, and editors other than the open one reach the base
    // close.
    if (m_closing || editor != m_editor.data()) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    // Anything else that would end the edit goes through the commit.
    CommitEdit();
}

bool TReducerTable::CommitEdit()
{
    if (!m_editor)
        return true;
    const QString text = m_editor->text();
    double value = 0;
    try {
        // ReadNumber throws EConvertError on text it cannot read, which keeps the editor open.
        value = ReadNumber(text);
    } catch (const EConvertError& e) {
        // The same text refused twice in a row is told once.
        if (text != m_failedText && ReportError)
            ReportError(e.Message());
        m_failedText = text;
        // The editor is checked again after the error box, since ReportError may have dropped it.
        if (m_editor)
            m_editor->setFocus();
        return false;
    }
    const QModelIndex index = currentIndex();
    // The value goes to the current cell, which is the one being edited, since moving the cell
    // commits first.
    StoreValue(index.row(), index.column(), value);
    // The editor is closed before the refresh so the new text is painted in the cell.
    DropEditor();
    setFocus(Qt::OtherFocusReason);
    m_model->Changed();
    if (ValueStored)
        ValueStored();
    return true;
}

void TReducerTable::CancelEdit()
{
    if (!m_editor)
        return;
    // The characteristic is never touched, since setModelData stores nothing; only the editor's
    // text goes back.
    m_editor->setText(m_oldText);
    DropEditor();
    setFocus(Qt::OtherFocusReason);
    if (EditCancelled)
        EditCancelled();
}

void TReducerTable::DropEditor()
{
    if (!m_editor)
        return;
    QLineEdit* editor = m_editor;
    // m_editor is cleared and m_closing set before the base close, so closeEditor passes it on and
    // the focus-out is ignored instead of going back into CommitEdit.
    m_editor = nullptr;
    m_failedText.clear();
    m_closing = true;
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    m_closing = false;
    viewport()->update();
}

bool TReducerTable::EditorEvent(QLineEdit* editor, QEvent* event)
{
    // Returning true swallows the event; false lets the editor have it.
    if (editor != m_editor.data())
        return false;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            CommitEdit();
            return true;
        case Qt::Key_Escape:
            CancelEdit();
            return true;
        default:
            break;
        }
        const QString text = key->text();
        // Non-printing keys such as arrows and Backspace reach the editor unchanged.
        if (text.isEmpty() || !text.at(0).isPrint())
            return false;
        const QChar c = text.at(0);
        const QChar separator = NumberDecimalSign();
        // Both dot and comma type the local decimal sign, so either key works.
        if (c == u'.' || c == u',') {
            editor->insert(QString(separator));
            return true;
        }
        // A key FilterNumberKey maps to a null character is swallowed; any other reaches the
        // editor.
        return FilterNumberKey(c, true).isNull();
    }
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus lost to a popup, to another window or during DropEditor leaves the edit open.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason || m_closing)
            return false;
        QWidget* now = QApplication::focusWidget();
        // A click in the table commits through the press itself.
        if (now == this || (now && isAncestorOf(now)))
            return false;
        // Focus moving to another widget commits; a refused text keeps the editor, which takes
        // focus back.
        CommitEdit();
    }
    return false;
}

void TReducerTable::mousePressEvent(QMouseEvent* event)
{
    // A click elsewhere commits first; if the text is refused, the click is dropped and the
    // current cell stays.
    if (m_editor && !CommitEdit()) {
        if (RefusedBeep)
            RefusedBeep();
        return;
    }
    QTableView::mousePressEvent(event);
}

void TReducerTable::keyPressEvent(QKeyEvent* event)
{
    if (m_editor) {
        // With an editor open, keys that would move the cell commit first; other keys go on to the
        // view.
        if (NavigationKey(event->key()) && !CommitEdit()) {
            if (RefusedBeep)
                RefusedBeep();
            return;
        }
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Without an editor Enter opens it, and the view never sees the key.
        StartEdit();
        return;
    } else if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
        // Only what the cell editor would take opens it.
        const QChar c = event->text().at(0);
        if (c != u'.' && c != u',' && FilterNumberKey(c, true).isNull())
            return;
    }
    QTableView::keyPressEvent(event);
}

void TReducerTable::PaintCell(QPainter& painter, const QRect& rect, int row, int col) const
{
    const QFont font = TableFont();
    // The header painters grow the cell over its grid line themselves.
    const QRect header = rect.adjusted(0, 0, 1, 1);
    // Column 0, the header rows and the flow row's leading cells are headers; everything else is a
    // value cell.
    if (col == 0 || row < ReducerFlowRow || (row == ReducerFlowRow && col < ReducerFirstColumn)) {
        // The inlet and lock pressure headers are drawn as vertical text in two lines.
        if (col == ReducerPinColumn || col == ReducerPlockColumn) {
            PaintHeaderCell(painter, header, QString(), font);
            const QStringList lines =
                col == ReducerPinColumn
                    ? QStringList{QStringLiteral(" Вход.давл."), QStringLiteral("  [кгс/см2]")}
                    : QStringList{QStringLiteral("Запор.давл."), QStringLiteral("  [кгс/см2]")};
            const QFontMetrics fm(font);
            painter.save();
            painter.setClipRect(rect);
            painter.setFont(font);
            painter.setPen(ColorToQColor(clWindowText));
            const int left = rect.left() + std::max(0, (rect.width() - fm.height() * int(lines.size())) / 2);
            // The origin moves to the bottom left and turns by -90 degrees, so the text reads
            // upwards.
            painter.translate(left, rect.bottom() - 2);
            painter.rotate(-90);
            // Bottom to top; each further line one text height to the right.
            for (int k = 0; k < lines.size(); ++k)
                painter.drawText(0, fm.ascent() + k * fm.height(), lines[k]);
            painter.restore();
            return;
        }
        QString text;
        // Row 0 over the flow columns gets the outlet pressure title and row 1 the flow title,
        // both spanned.
        if (col >= ReducerFirstColumn && row == 0)
            text = QStringLiteral("Рабочее давление на выходе [кгс/см2]");
        else if (col >= ReducerFirstColumn && row == 1)
            text = QStringLiteral("Расход [м3/ч]");
        if (text.isEmpty()) {
            PaintHeaderCell(painter, header, text, font);
            return;
        }
        // Once across the value columns in sight.
        const QRect seen = header.intersected(viewport()->rect().adjusted(0, 0, 1, 1));
        // The whole cell is drawn empty, then the title is drawn over the part in sight, so it
        // stays centred while the grid scrolls.
        PaintHeaderCell(painter, header, QString(), font);
        painter.save();
        painter.setClipRect(seen);
        PaintHeaderCell(painter, seen, text, font);
        painter.restore();
        return;
    }

    // The current cell comes from the view, since the paint options are ignored.
    const bool current =
        currentIndex().isValid() && currentIndex().row() == row && currentIndex().column() == col;
    const bool focused = current && hasFocus();
    TColor background = clWindow;
    TColor textColor = clWindowText;
    const int data = row - ReducerFirstRow;
    const bool marks = m_markRow >= 0 && row >= ReducerFirstRow;
    const bool outlet = col >= ReducerFirstColumn;
    // Outlet cells are tinted: an exact mark on that row alone, otherwise on it and the row
    // before. A non-exact mark on 3 tints data rows 2 and 3.
    if (marks && outlet) {
        if (m_markExact && data == m_markRow)
            background = MarkColor;
        else if (!m_markExact && (data == m_markRow || data == m_markRow - 1))
            background = BracketColor;
    }
    // The flow row is greyed in choose-only mode, where it cannot be selected.
    if (row == ReducerFlowRow && m_chooseOnly)
        textColor = clGrayText;
    // Focus highlight wins over any mark colour.
    if (focused) {
        background = clHighlight;
        textColor = clHighlightText;
    }
    PaintTextCell(painter, rect, CellText(row, col), focused, 1, font, 0, textColor, background);
    // Pressure cells get drawn marks instead of a tint: a frame on an exact row, or a line on the
    // top edge of the marked row between the two bracketing rows.
    if (marks && !outlet) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(ColorToQColor(MarkColor));
        if (m_markExact && data == m_markRow) {
            // A two-pixel red frame round the pressure cell.
            const QRect r = rect;
            painter.drawRect(QRect(r.left(), r.top(), r.width(), 2));
            painter.drawRect(QRect(r.left(), r.bottom() - 1, r.width(), 2));
            painter.drawRect(QRect(r.left(), r.top(), 2, r.height()));
            painter.drawRect(QRect(r.right() - 1, r.top(), 2, r.height()));
        } else if (!m_markExact && data == m_markRow) {
            // The line between the two bracketing rows.
            painter.drawRect(QRect(rect.left(), rect.top() - 1, rect.width(), 2));
        }
        painter.restore();
    }
}
