/*
 * Builds the program's plain grid piece: a read-only table view over the window's shown node or
 * working list. Its model reads the objects and the document's visible column records on every
 * request, and copies nothing into cells. TPlainGrid owns one model and gives the form rows
 * counted from 1. Changes of the current row made by the user become the form's grid clicks. Moves
 * made in code set m_resetting, so they raise no click.
 */
#include "app/document/ChildParts.h"

#include "app/document/ChildUnit.h"
#include "model/document/ColumnModel.h"
#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/MineLists.h"
#include "model/mine/Uzel.h"

#include <QAbstractTableModel>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLocale>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace {

// Rows of the shown list, columns of the visible records; the text of the
// plain quantities only. Answers from the list: nothing is copied.
class TPlainListModel : public QAbstractTableModel {
public:
    // The column map is built here, so header and data calls work before the first Reset; m_rows
    // stays 0 until Reset, so a new model shows no rows.
    TPlainListModel(TChildForm& form, TChildGridKind kind, QObject* parent)
        : QAbstractTableModel(parent), m_form(form), m_kind(kind)
    {
        MapColumns();
    }

    // Asks the form every time, so a list swapped by SetUzelList or SetBranchList is seen; the
    // casts only give both arms of the conditional one type.
    const TMineObjectList& List() const
    {
        return m_kind == TChildGridKind::Nodes ? static_cast<const TMineObjectList&>(m_form.UzelList())
                                               : static_cast<const TMineObjectList&>(m_form.BranchList());
    }
    // Returns the document's own records, so widths written through it by ReadColumnWidths land in
    // the document state.
    TColumnArray& Columns() const
    {
        return m_kind == TChildGridKind::Nodes ? m_form.State().UzelCols : m_form.State().BranchCols;
    }

    void Reset()
    {
        // Views learn of new rows only here, because rowCount answers from the cached m_rows and
        // not from the list.
        beginResetModel();
        MapColumns();
        m_rows = List().Count();
        endResetModel();
    }

    // A flat table: any valid parent has no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Vertical)
            return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
        if (section < 0 || section >= int(m_columns.size()))
            return {};
        // Section is a shown-column position, and m_columns maps it to a record: records 0..3 with
        // record 1 hidden give m_columns {0,2,3}, so section 1 reads record 2.
        const TColumnInfo& c = Columns()[m_columns[size_t(section)]];
        if (role == Qt::DisplayRole) {
            QString units = c.UnitsLine;
            units.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            return c.Caption + units;
        }
        if (role == Qt::ToolTipRole)
            return c.LongName;
        return {};
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const TMineObjectList& list = List();
        // The row is also checked against the live list, which can shrink before Reset updates
        // m_rows.
        if (!index.isValid() || index.row() >= list.Count() || index.column() >= int(m_columns.size()))
            return {};
        const TColumnInfo& c = Columns()[m_columns[size_t(index.column())]];
        if (role == Qt::TextAlignmentRole)
            return int((c.Alignment == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        const TMineObject* o = list.Items(index.row());
        // Formats with the default locale, without group separators, to the column's Decimals:
        // 1234.5 with Decimals 2 gives "1234.50" where the decimal mark is a point.
        auto number = [&](double v) {
            QLocale l;
            l.setNumberOptions(QLocale::OmitGroupSeparator);
            return l.toString(v, 'f', c.Decimals);
        };
        // Nodes answer only number and coordinates; any other parameter leaves the cell empty.
        if (m_kind == TChildGridKind::Nodes) {
            switch (c.Param) {
            case upNum: return o->Number();
            case upX: return number(o->GetX());
            case upY: return number(o->GetY());
            case upZ: return number(o->GetZ());
            default: return {};
            }
        }
        const auto* b = static_cast<const TBranch*>(o);
        switch (c.Param) {
        case bpNum: return b->Number();
        case bpNumS: return b->BeginNumber();
        case bpNumE: return b->EndNumber();
        case bpL: return number(b->Length());
        case bpAngle: return number(b->Angle());
        case bpRemark: return b->Remark();
        default: return {};
        }
    }

private:
    // Only Visible records get a shown column, in record order.
    void MapColumns()
    {
        m_columns.clear();
        const TColumnArray& columns = Columns();
        for (int i = 0; i < columns.Count(); ++i)
            if (columns[i].Visible)
                m_columns.push_back(i);
    }

    TChildForm& m_form;
    TChildGridKind m_kind;
    std::vector<int> m_columns;
    int m_rows = 0;
};

class TPlainGrid : public QTableView, public IChildGrid {
public:
    TPlainGrid(TChildForm& form, TChildGridKind kind) : m_form(form), m_kind(kind)
    {
        // The model is parented to the view, so Qt deletes it with the grid.
        m_model = new TPlainListModel(form, kind, this);
        setModel(m_model);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setWordWrap(false);
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        horizontalHeader()->setHighlightSections(false);
        // Only moves not made by ListChanged or SetCurrentRow act as a click.
        connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex&, const QModelIndex&) {
                    if (!m_resetting)
                        GridClick();
                });
    }

    QWidget* Widget() override { return this; }

    void ListChanged() override
    {
        // Taken before the reset, which drops the current index.
        const int row = CurrentRow();
        m_resetting = true;
        m_model->Reset();
        const int rows = m_model->rowCount();
        if (rows > 0)
            setCurrentIndex(m_model->index(std::clamp(row, 1, rows) - 1, 0));
        m_resetting = false;
    }
    void Repaint() override { viewport()->update(); }
    int CurrentRow() const override
    {
        const QModelIndex i = currentIndex();
        // Without a current index a non-empty list reports row 1, an empty one 0.
        return i.isValid() ? i.row() + 1 : (m_model->rowCount() > 0 ? 1 : 0);
    }
    void SetCurrentRow(int row) override
    {
        // Row 0 and rows past the end are ignored.
        if (row < 1 || row > m_model->rowCount())
            return;
        m_resetting = true;
        // Keeps the current column when there is one; no click follows, so callers such as
        // GotoUzel call GridClick themselves.
        setCurrentIndex(m_model->index(row - 1, std::max(currentIndex().column(), 0)));
        m_resetting = false;
    }
    void GridClick() override
    {
        if (m_kind == TChildGridKind::Nodes)
            m_form.UzelGridClick();
        else
            m_form.BranchGridClick();
    }
    void ApplyColumns() override
    {
        // Reset first, so the shown columns match the records before their widths are set, each
        // within 8..MaxWidth.
        m_model->Reset();
        const TColumnArray& columns = m_model->Columns();
        int shown = 0;
        for (int i = 0; i < columns.Count(); ++i)
            if (columns[i].Visible)
                setColumnWidth(shown++, std::clamp(columns[i].Width, 8, TColumnArray::MaxWidth));
    }
    void ReadColumnWidths() override
    {
        // The width of shown column n goes back to the n-th visible record; hidden records keep
        // theirs.
        TColumnArray& columns = m_model->Columns();
        int shown = 0;
        for (int i = 0; i < columns.Count(); ++i)
            if (columns[i].Visible)
                columns[i].Width = columnWidth(shown++);
    }

    // The node grid is as wide as its columns.
    QSize sizeHint() const override
    {
        QSize size = QTableView::sizeHint();
        if (m_kind == TChildGridKind::Nodes) {
            // Row header, scroll bar and both frame edges, plus every column's width; the working
            // grid keeps the table's own hint.
            int width = verticalHeader()->sizeHint().width() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
            for (int c = 0; c < m_model->columnCount(); ++c)
                width += columnWidth(c);
            size.setWidth(width);
        }
        return size;
    }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        // Tells the form which grid holds the focus, so edit and clipboard commands go to it.
        QTableView::focusInEvent(event);
        m_form.SetActiveGrid(m_kind == TChildGridKind::Nodes ? TDocumentGrid::Nodes : TDocumentGrid::Branches);
    }

private:
    TChildForm& m_form;
    TChildGridKind m_kind;
    TPlainListModel* m_model = nullptr;
    bool m_resetting = false;
};

} // namespace

std::unique_ptr<IChildGrid> CreatePlainGrid(TChildForm& form, TChildGridKind kind)
{
    return std::make_unique<TPlainGrid>(form, kind);
}

