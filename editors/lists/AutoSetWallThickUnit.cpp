/*
 * Shows the document's wall groups in a six-column table and sets a new diameter and wall for each
 * group at once. The model holds no data. It asks the table for row counts, texts and flags, and a
 * delegate hands every cell's painting back to the table. An edit runs in a single QLineEdit laid
 * over the cell, and it is written into the group vector shared with the dialog only when
 * committed. "&Установить" commits any open edit, checks and applies the groups, notifies the
 * views, then rebuilds the groups from the mine and reloads the table.
 */
#include "editors/lists/AutoSetWallThickUnit.h"

#include "app/common/Application.h"
#include "app/common/ControlUtils.h"
#include "app/common/Help.h"
#include "app/common/QtInputService.h"
#include "app/common/WindowFurniture.h"
#include "app/grids/GridPaint.h"
#include "app/ports/DocumentWindow.h"
#include "model/base/Utils.h"
#include "model/canvas/Canvas.h"
#include "model/document/ColumnValues.h"
#include "model/document/DocumentState.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Column 0 is the fixed blank column; the titles with a line break fit because Reload makes row 0
// twice the body row height.
const QString Titles[6] = {QString(),
                           QStringLiteral("Кол-во"),
                           QStringLiteral("Диаметр,\r\nмм"),
                           QStringLiteral("Толщина\r\nстенок труб,мм"),
                           QStringLiteral("Новый\r\nдиаметр, мм"),
                           QStringLiteral("Новая\r\nтолщина, мм")};

// Subtracts `by` from each 8-bit channel of the RGB value, stopping at zero, and drops any bits
// above the three channels; with by 20, a channel of 0xF0 becomes 0xDC and 0x10 becomes 0.
TColor Darker(TColor colour, int by)
{
    const TColor rgb = ColorToRGB(colour);
    TColor result = 0;
    for (int shift : {0, 8, 16})
        result |= TColor(std::max(0, int((rgb >> shift) & 0xFF) - by)) << shift;
    return result;
}

// All drawing rules live in the table's PaintCell, so this delegate only forwards.
class TWallCellDelegate : public QStyledItemDelegate {
public:
    explicit TWallCellDelegate(TWallGroupTable& table) : QStyledItemDelegate(&table), m_table(table) { }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_table.PaintCell(*painter, option.rect, index.row(), index.column());
    }

private:
    TWallGroupTable& m_table;
};

} // namespace

// Row count, texts and flags are asked of the table each time; row 0 and column 0 are neither
// enabled nor selectable, so the header cells cannot become a selection.
class TWallGroupModel : public QAbstractTableModel {
public:
    TWallGroupModel(TWallGroupTable& table, QObject* parent) : QAbstractTableModel(parent), m_table(table) { }
    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : m_table.RowCount();
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 6; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(m_table.CellText(index.row(), index.column())) : QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (index.row() == 0 || index.column() == 0)
            return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }
    // The model caches nothing, so after the groups are rebuilt the whole shape is announced anew.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    TWallGroupTable& m_table;
};

// ---- the table -------------------------------------------------------------------

TWallGroupTable::TWallGroupTable(TWallGroups& groups, QWidget* parent) : QTableView(parent), m_groups(groups)
{
    m_model = new TWallGroupModel(*this, this);
    setModel(m_model);
    // The fixed column widths were measured with this face.
    setFont(ClassicInterfaceFont());
    setItemDelegate(new TWallCellDelegate(*this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    // Both frame edges plus the fixed widths (352 in all); with a frame of 1 the minimum is 354 +
    // 18 = 372.
    int width = 2 * frameWidth();
    for (int c = 0; c < 6; ++c) {
        setColumnWidth(c, ColumnWidths[c]);
        width += ColumnWidths[c];
    }
    setMinimumWidth(width + 18); // and the vertical scroll bar
    Reload();
}

int TWallGroupTable::RowCount() const
{
    // Header plus one row per group, never fewer than 2, so a table without groups still shows one
    // empty body row for the cursor: 0 groups give 2, 3 groups give 4.
    return std::max(int(m_groups.size()) + 1, 2);
}

QString TWallGroupTable::CellText(int row, int col) const
{
    // Column 0, rows past the last group and any column outside 0..5 read empty; body row r shows
    // group r-1.
    if (col < 0 || col > 5)
        return {};
    if (row == 0)
        return Titles[col];
    if (row < 1 || row > int(m_groups.size()) || col == 0)
        return {};
    const TWallGroup& g = m_groups[row - 1];
    // Slot 0 only keeps the indices aligned; column 0 returned above.
    const int values[6] = {0, g.Workings->Count(), g.Diameter, g.Wall, g.NewDiameter, g.NewWall};
    return QString::number(values[col]);
}

void TWallGroupTable::Reload()
{
    // An open editor is dropped without storing, since its row may no longer exist; Apply commits
    // before it gets here.
    CloseEditor();
    const int row = Row();
    const int col = Col();
    m_model->Reset();
    setRowHeight(0, 2 * RowHeight);
    for (int r = 1; r < RowCount(); ++r)
        setRowHeight(r, RowHeight);
    // The reset drops the current index, so the old cell is clamped back into the body: (5,4) with
    // two groups left becomes (2,4), and -1 before any focus becomes 1.
    FocusCell(std::clamp(row, 1, RowCount() - 1), std::clamp(col, 1, 5));
}

int TWallGroupTable::Row() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

int TWallGroupTable::Col() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

void TWallGroupTable::FocusCell(int row, int col)
{
    setCurrentIndex(m_model->index(row, col));
}

QRect TWallGroupTable::CellRect(int row, int col) const
{
    // visualRect is in viewport coordinates; adding the viewport's offset gives the table's own.
    return visualRect(m_model->index(row, col)).translated(viewport()->pos());
}

bool TWallGroupTable::EditingAllowed() const
{
    // The empty row of a table without groups stays read-only, like every cell outside the two
    // "new" columns.
    return !m_groups.empty() && (Col() == 4 || Col() == 5) && Row() >= 1;
}

bool TWallGroupTable::StartEdit()
{
    // An open editor is kept where it is; the caller is told editing goes on.
    if (m_editor)
        return true;
    if (!EditingAllowed())
        return false;
    // Row and column are kept apart from the current cell, which code may move while the editor is
    // open.
    m_editRow = Row();
    m_editCol = Col();
    // A child of the viewport, so the cell's visualRect places it exactly; the filter routes its
    // keys through EditorKey.
    m_editor = new QLineEdit(viewport());
    m_editor->setFrame(false);
    m_editor->setFont(font());
    m_editor->setText(CellText(m_editRow, m_editCol));
    m_editor->setGeometry(visualRect(m_model->index(m_editRow, m_editCol)));
    m_editor->installEventFilter(this);
    m_editor->show();
    m_editor->setFocus();
    m_editor->selectAll();
    return true;
}

void TWallGroupTable::CloseEditor()
{
    if (!m_editor)
        return;
    QLineEdit* editor = m_editor;
    // Cleared before hiding, so the FocusOut that hiding a focused editor sends finds no editor
    // and triggers no commit.
    m_editor = nullptr;
    const bool hadFocus = editor->hasFocus();
    editor->removeEventFilter(this);
    editor->hide();
    // Deferred deletion, because closing can start inside the editor's own key handling.
    editor->deleteLater();
    if (hadFocus)
        setFocus();
    viewport()->update();
}

bool TWallGroupTable::CommitEdit()
{
    // No editor means nothing to store.
    if (!m_editor)
        return true;
    int value = 0;
    try {
        value = ReadInteger(m_editor->text());
    } catch (const std::exception& e) {
        // The message box takes the focus away; m_reporting keeps that FocusOut from committing
        // again.
        m_reporting = true;
        m_editor->setFocus();
        ReportException(QString::fromUtf8(e.what()));
        // Rechecked because the guarded pointer may have been emptied while the report ran.
        if (m_editor)
            m_editor->setFocus();
        m_reporting = false;
        return false;
    }
    // Column 4 writes NewDiameter, column 5 NewWall; a row outside the groups writes nothing.
    if (m_editRow >= 1 && m_editRow <= int(m_groups.size())) {
        TWallGroup& g = m_groups[m_editRow - 1];
        (m_editCol == 4 ? g.NewDiameter : g.NewWall) = value;
    }
    CloseEditor();
    return true;
}

// True when the key is consumed here, false when the line edit should handle it itself.
bool TWallGroupTable::EditorKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // On refused text the editor stays open; the key is consumed either way.
        CommitEdit();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (CommitEdit()) {
            // Moves one body row only after a good commit; Up from row 1 clamps back to row 1.
            const int row = Row() + (event->key() == Qt::Key_Up ? -1 : 1);
            FocusCell(std::clamp(row, 1, RowCount() - 1), Col());
        }
        return true;
    case Qt::Key_Escape:
        CloseEditor();
        return true;
    default:
        break;
    }
    // Non-printing keys (Backspace, Delete, Left, Right) go on to the line edit; ASCII digits do
    // too.
    const QString text = event->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    const QChar c = text.at(0);
    if (c.isDigit() && c.unicode() < 128)
        return false;
    const QString separator = QLocale().decimalPoint();
    // Only the new diameter column takes a separator, and any of comma, point or the locale's own
    // is entered as the locale's separator.
    if (m_editCol == 4 && (c == QLatin1Char(',') || c == QLatin1Char('.') || separator == QString(c))) {
        m_editor->insert(separator);
        return true;
    }
    // Every other printable character, a minus sign included, is swallowed with a beep.
    Beep();
    return true;
}

bool TWallGroupTable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress)
            return EditorKey(static_cast<QKeyEvent*>(event));
        // Accepting the override keeps any shortcut from taking these keys, so they arrive as key
        // presses for EditorKey.
        if (event->type() == QEvent::ShortcutOverride) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                event->accept();
                return true;
            }
        }
        // Focus going into the table comes with a click, which commits.
        if (event->type() == QEvent::FocusOut && !m_reporting && QApplication::focusWidget() != this &&
            QApplication::focusWidget() != viewport())
            CommitEdit();
    }
    return QTableView::eventFilter(watched, event);
}

void TWallGroupTable::keyPressEvent(QKeyEvent* event)
{
    if (m_editor) {
        // A key the editor leaves (Ctrl, Shift alone, a shortcut) comes up
        // here through its parents: once it was handed on, it goes on to the
        // dialog. Sent back again it would go round between the two without
        // end.
        if (m_forwarding) {
            event->ignore();
            return;
        }
        const QScopedValueRollback<bool> forwarding(m_forwarding, true);
        QCoreApplication::sendEvent(m_editor, event);
        return;
    }
    if (!m_editor && EditingAllowed()) {
        const int key = event->key();
        // With no editor open, Return, Enter or F2 on an editable cell opens one.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2) {
            StartEdit();
            return;
        }
        const QString text = event->text();
        if (!text.isEmpty() && text.at(0).isPrint()) {
            // The first key is replayed through EditorKey so the same rules hold; a digit the
            // editor leaves is inserted over the selected old value, so typing 7 on 57 gives 7.
            StartEdit();
            QKeyEvent copy(QEvent::KeyPress, key, event->modifiers(), text);
            if (!EditorKey(&copy))
                m_editor->insert(text);
            return;
        }
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore(); // the dialog's default button
        return;
    }
    QTableView::keyPressEvent(event);
}

void TWallGroupTable::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class first makes the clicked cell current; the editor then opens only if that cell
    // is editable.
    QTableView::mouseDoubleClickEvent(event);
    StartEdit();
}

void TWallGroupTable::mousePressEvent(QMouseEvent* event)
{
    // Refused text swallows the click, so the current cell does not move away from the bad edit.
    if (m_editor && !CommitEdit())
        return;
    QTableView::mousePressEvent(event);
}

void TWallGroupTable::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // A move made by code: whatever was typed has been committed before.
    if (m_editor && (current.row() != m_editRow || current.column() != m_editCol))
        CloseEditor();
}

void TWallGroupTable::PaintCell(QPainter& painter, const QRect& rect, int row, int col) const
{
    const QFont f = font();
    // Header row and column go to the shared header painter.
    if (row == 0 || col == 0) {
        PaintHeaderCell(painter, rect, CellText(row, col), f);
        return;
    }
    // Highlight follows the current cell, not the view's selection model.
    const bool selected = row == Row() && col == Col();
    const bool editable = col == 4 || col == 5;
    // Read-only body cells are drawn 20 darker per channel than the window colour.
    TColor background = editable ? clWindow : Darker(clWindow, 20);
    TColor text = clWindowText;
    if (selected) {
        // Grey text cannot be read on the highlight; the read-only columns
        // keep their darker ground in the other rows.
        background = clHighlight;
        text = clHighlightText;
    }
    PaintTextCell(painter, rect, CellText(row, col), false, 0, f, 0, text, background);
}

// ---- the dialog ------------------------------------------------------------------

TAutoSetWallThickForm::TAutoSetWallThickForm(IDocumentWindow& document, QWidget* parent)
    : QDialog(parent ? parent : ModalParent(document.DialogParent())), m_document(document),
      m_groups(BuildWallGroups(document.Mine()))
{
    setWindowTitle(QStringLiteral("Диаметр труб и толщина стенок"));
    SetHelpContext(this, HelpContext);
    m_table = new TWallGroupTable(m_groups, this);
    // Double header row, eight body rows and 4 for the frame: 32 + 128 + 4 = 164.
    m_table->setMinimumHeight(2 * TWallGroupTable::RowHeight + 8 * TWallGroupTable::RowHeight + 4);
    m_apply = new QPushButton(QStringLiteral("&Установить"), this);
    m_close = new QPushButton(QStringLiteral("&Закрыть"), this);
    m_help = new QPushButton(QStringLiteral("&Справка"), this);
    // No button becomes default when focused, so Return does not press whichever one last had the
    // focus.
    for (QPushButton* b : {m_apply, m_close, m_help})
        b->setAutoDefault(false);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_apply);
    buttons->addStretch();
    buttons->addWidget(m_close);
    buttons->addWidget(m_help);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);

    connect(m_apply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_help, &QPushButton::clicked, this, [this] { ShowHelpFor(this); });
}

bool TAutoSetWallThickForm::Apply()
{
    // Refused text leaves the editor open and focused, and nothing is applied.
    if (!m_table->CommitEdit())
        return false;
    if (m_groups.empty())
        return true;
    // The first refused group's row is group index + 1 because of the header; column 5 stays if it
    // was current, otherwise column 4.
    if (const int bad = FindBadWallGroup(m_groups); bad >= 0) {
        m_table->FocusCell(bad + 1, m_table->Col() == 5 ? 5 : 4);
        ReportException(QStringLiteral("Неверная величина диаметра или толщины стенки"));
        return false;
    }
    // All groups are applied together only after none was refused.
    ApplyWallGroups(m_groups);
    m_document.State().NotifyViewsChanged(vcGrids | vc3D | vcSchema);
    // Assigned into the same member the table references, so the table's reference stays valid;
    // the new groups show the pipes' new values.
    m_groups = BuildWallGroups(m_document.Mine());
    m_table->Reload();
    return true;
}

int ShowWallThicknessDialog(IDocumentWindow& document)
{
    // Apply does not close the window; the result comes from closing it.
    TAutoSetWallThickForm form(document);
    return form.exec();
}
