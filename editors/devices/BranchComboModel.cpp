/*
 * Serves the device dialog's list of workings straight from the mine, building each row's text
 * only when it is asked for. TBranchComboModel maps rows to branches and makes the "number, tab,
 * comment" line. The row delegate paints each row as a raised pipe cell with a coloured bar per
 * laid water pipe, then the number, a grey separator and the comment. TBranchCombo shows "№N  -
 * comment" in its edit field and tooltip, and sizes its drop-down from the few lines that are
 * longest by characters. The delegate keeps a reference to the model, so the model must outlive
 * the combo's list.
 */
#include "editors/devices/BranchComboModel.h"

#include "model/base/Utils.h"
#include "model/canvas/PainterCanvas.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/Pipe.h"

#include <QAbstractItemView>
#include <QListView>
#include <QPainter>
#include <QStyle>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Width in pixels of the pipe cell; the painter and FitDropWidth both count it before the text
// starts.
constexpr int PipeCellWidth = 17;

// Tab stops every 7 characters, as the list was laid out.
QString ExpandTabs(const QString& text)
{
    // Only the first tab is expanded, since a line holds at most one. A tab at index 3 gets 4
    // spaces, so the comment starts at column 7; a tab at index 7 gets 7 spaces, to column 14.
    const int tab = text.indexOf(u'\t');
    if (tab < 0)
        return text;
    const int pad = 7 - tab % 7;
    return text.left(tab) + QString(pad, u' ') + text.mid(tab + 1);
}

// Where a row's separator line and comment stand, from the text's start:
// the line 32 pixels in, or just after a number that reaches it; the
// comment at the next tab stop (every 7 average characters) after the line.
struct TCommentPlace {
    int Separator = 0;
    int Comment = 0;
};
// Example with an average character width of 6, so one tab stop is 42: a number 20 pixels wide
// gives Separator 32 and Comment 42. A 40-pixel number gives Separator 43 and Comment 84. If
// Separator were 40, Comment 42 would be only 2 past it, so it moves on to 84.
TCommentPlace PlaceComment(const QFontMetrics& metrics, const QString& number)
{
    TCommentPlace at;
    at.Separator = std::max(32, metrics.horizontalAdvance(number) + 3);
    // The max guards against a zero average width, which would otherwise divide by zero below.
    const int tab = std::max(1, 7 * metrics.averageCharWidth());
    at.Comment = (at.Separator / tab + 1) * tab;
    if (at.Comment - at.Separator < 3)
        at.Comment += tab;
    return at;
}

class TBranchRowDelegate : public QStyledItemDelegate {
public:
    TBranchRowDelegate(const TBranchComboModel& model, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->fillRect(r, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        TPainterCanvas canvas(*painter);
        // The pipe cell: button face, raised, a bar per laid water pipe.
        const TRect cell{r.left(), r.top(), r.left() + PipeCellWidth, r.bottom() + 1};
        canvas.Brush.Color = clBtnFace;
        canvas.FillRect(cell);
        // Highlight on the left and top and shadow on the right and bottom make the cell look
        // raised.
        canvas.Pen.Color = clBtnHighlight;
        canvas.MoveTo(cell.Left, cell.Bottom - 1);
        canvas.LineTo(cell.Left, cell.Top);
        canvas.LineTo(cell.Right - 1, cell.Top);
        canvas.Pen.Color = clBtnShadow;
        canvas.LineTo(cell.Right - 1, cell.Bottom - 1);
        canvas.LineTo(cell.Left, cell.Bottom - 1);
        if (const TBranch* b = m_model.BranchAt(index.row())) {
            // Water pipes 0 to 2 each have a fixed 2-pixel slot. A pipe that is missing or not
            // laid leaves its slot empty, so the bars keep their places from row to row.
            static constexpr int offsets[3] = {3, 8, 13};
            for (int k = 0; k < 3; ++k) {
                const TWaterPipe* pipe = b->Pipes().Water(k);
                if (!pipe || !pipe->Present())
                    continue;
                canvas.Brush.Color = pipe->Color();
                canvas.FillRect(
                    TRect{cell.Left + offsets[k], cell.Top + 1, cell.Left + offsets[k] + 2, cell.Bottom - 1});
            }
        }
        // The text starts 2 pixels after the cell; FitDropWidth adds the same 17 + 2.
        const int textLeft = cell.Right + 2;
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(option.font);
        const QString text = index.data(Qt::DisplayRole).toString();
        const int tab = text.indexOf(u'\t');
        const QString number = tab < 0 ? text : text.left(tab);
        const QRect textRect(textLeft, r.top(), r.right() - textLeft, r.height());
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, number);
        // Rows without a comment have no tab and draw neither the separator nor a second text.
        if (tab >= 0) {
            const TCommentPlace at = PlaceComment(painter->fontMetrics(), number);
            painter->setPen(QColor(160, 160, 160));
            painter->drawLine(textLeft + at.Separator, r.top(), textLeft + at.Separator, r.bottom());
            painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
            const int x = textLeft + at.Comment;
            painter->drawText(QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                              text.mid(tab + 1));
        }
        // A line in button face along each row's bottom edge divides neighbouring rows.
        painter->setPen(ColorToQColor(clBtnFace));
        painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        painter->restore();
    }

private:
    const TBranchComboModel& m_model;
};

} // namespace

TBranchComboModel::TBranchComboModel(const TMine* mine, QObject* parent)
    : QAbstractListModel(parent), m_mine(mine)
{
}

int TBranchComboModel::rowCount(const QModelIndex& parent) const
{
    // The model is a flat list, so a valid parent has no rows; no mine means no rows either.
    return parent.isValid() || !m_mine ? 0 : m_mine->Branches().Count();
}

TBranch* TBranchComboModel::BranchAt(int row) const
{
    // Out-of-range rows, including -1 for "no current item", give null rather than failing.
    if (!m_mine || row < 0 || row >= m_mine->Branches().Count())
        return nullptr;
    return static_cast<TBranch*>(m_mine->Branches()[row]);
}

QString TBranchComboModel::Line(const TBranch& working)
{
    QString line = QString::number(working.Number());
    if (!working.Remark().isEmpty())
        line += u'\t' + working.Remark();
    return line;
}

QVariant TBranchComboModel::data(const QModelIndex& index, int role) const
{
    // Display and edit roles get the same text, made anew on every call; nothing is cached.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const TBranch* b = BranchAt(index.row());
    return b ? QVariant(Line(*b)) : QVariant();
}

std::vector<int> TBranchComboModel::LongestRows(int count) const
{
    std::vector<std::pair<int, int>> rows; // characters, row
    const int n = rowCount();
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        const TBranch* b = BranchAt(i);
        int digits = 1;
        for (int v = std::abs(b->Number()); v >= 10; v /= 10)
            ++digits;
        // The length is the digit count plus one for a minus sign plus the comment's length; the
        // tab is not counted. For example, -123 with a 10-character comment counts 3 + 1 + 10 =
        // 14.
        rows.emplace_back(digits + (b->Number() < 0) + int(b->Remark().size()), i);
    }
    const int k = std::min<int>(count, int(rows.size()));
    // Only the first k entries are sorted: longest first, and on equal length the lower row first,
    // so the result is the same on every call.
    std::partial_sort(rows.begin(), rows.begin() + k, rows.end(), [](const auto& a, const auto& b) {
        return a.first > b.first || (a.first == b.first && a.second < b.second);
    });
    std::vector<int> result;
    for (int i = 0; i < k; ++i)
        result.push_back(rows[i].second);
    return result;
}

TBranchCombo::TBranchCombo(QWidget* parent) : QComboBox(parent)
{
    // Never measure every row for the combo's own size.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The combo sizes itself for 12 characters instead of scanning every row. Uniform item sizes
    // let the list view measure one row for all.
    setMinimumContentsLength(12);
    auto* list = new QListView(this);
    list->setUniformItemSizes(true);
    setView(list);
}

void TBranchCombo::SetBranchModel(TBranchComboModel* model)
{
    m_model = model;
    setModel(model);
    // The delegate is owned by the combo, and each call adds another one.
    view()->setItemDelegate(new TBranchRowDelegate(*model, this));
    // The edit part is narrower than a long comment: its tip holds the
    // whole text.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { setToolTip(EditText()); });
}

QString TBranchCombo::EditText() const
{
    const TBranch* b = m_model ? m_model->BranchAt(currentIndex()) : nullptr;
    if (!b)
        return {};
    // For example, number 12 with the comment "main" reads "№12  -  main"; with no comment it
    // reads "№12".
    QString text = QStringLiteral("№") + QString::number(b->Number());
    if (!b->Remark().isEmpty())
        text += QStringLiteral("  -  ") + b->Remark();
    return text;
}

int TBranchCombo::FitDropWidth(int extra)
{
    // Returns 0 and leaves the view alone when no model is set.
    if (!m_model)
        return 0;
    const QFontMetrics metrics(font());
    int widest = 0;
    // Proportional digits and letters differ little: the longest lines by
    // characters hold the widest by pixels.
    for (int row : m_model->LongestRows(64))
        if (const TBranch* b = m_model->BranchAt(row))
            widest = std::max(widest, metrics.horizontalAdvance(ExpandTabs(TBranchComboModel::Line(*b))));
    QStyle* s = style();
    // 32 is the separator's least offset from PlaceComment; 5 more pixels and the caller's extra
    // are added to the frame width.
    int width = widest + PipeCellWidth + 2 + 32 +
                s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + extra + 5;
    // A scroll bar appears only when there are more rows than the list shows at once, and only
    // then is its width added.
    if (count() > maxVisibleItems())
        width += s->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    view()->setMinimumWidth(width);
    return width;
}

void TBranchCombo::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // With no current working, the option's own current text is drawn unchanged.
    if (m_model && m_model->BranchAt(currentIndex())) {
        // Cut where it is cut, with an ellipsis.
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        option.currentText = fontMetrics().elidedText(EditText(), Qt::ElideRight, field.width() - 2);
    }
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
