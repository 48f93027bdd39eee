/*
 * Lets the user recolour each pipe diameter of the mine. The list model reads the mine's
 * diameter-colour controller directly, and a delegate paints each row's text with a colour box at
 * its right end. The "&Цвет" button carries the current entry's colour as its icon. A chosen
 * colour is written to the controller by the entry's diameter, the list is repainted and the
 * document's views are notified. The window's bounds live in file-level memory across openings.
 */
#include "editors/lists/DiamColorsUnit.h"

#include "app/common/DialogMemory.h"
#include "app/common/Help.h"
#include "app/common/SelectColorUnit.h"
#include "app/common/WindowFurniture.h"
#include "app/ports/DocumentWindow.h"
#include "model/document/DocumentState.h"
#include "model/mine/DiamColors.h"
#include "model/mine/Mine.h"
#include "model/operations/DiamColorList.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {
// Shared by every opening in the run: restored in the constructor, kept in done.
TDialogMemory Remembered;
} // namespace

// The controller's entries, read as they are painted: nothing is copied.
class TDiamColorListModel : public QAbstractListModel {
public:
    TDiamColorListModel(TDiamColorController& colors, QObject* parent)
        : QAbstractListModel(parent), m_colors(colors)
    {
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_colors.Count(); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // A row past the controller's count answers nothing rather than reading past the end.
        if (role != Qt::DisplayRole || index.row() >= m_colors.Count())
            return {};
        return DiamColorItemText(m_colors, index.row());
    }
    TColor Color(int row) const
    {
        // Any row outside the entries, -1 for no current entry included, gives colour 0, so the
        // button icon can always be drawn.
        return row >= 0 && row < m_colors.Count() ? m_colors.Item(row).Color() : 0;
    }
    void Refresh()
    {
        beginResetModel();
        endResetModel();
    }

private:
    TDiamColorController& m_colors;
};

namespace {

// The text inside the row shrunk by 2, tabs expanded; a 30-pixel box with a
// black border at its right end.
class TDiamRowDelegate : public QStyledItemDelegate {
public:
    TDiamRowDelegate(TDiamColorListModel& model, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QPalette& pal = option.palette;
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->fillRect(option.rect, selected ? pal.highlight() : pal.base());
        const QRect inner = option.rect.adjusted(2, 2, -2, -2);
        painter->setPen(selected ? pal.highlightedText().color() : pal.windowText().color());
        painter->setFont(option.font);
        const QString text = index.data().toString();
        // Text is split at the first tab: the head from the left, the rest at the next tab stop.
        const int tabAt = text.indexOf(QLatin1Char('\t'));
        // Tab stops every eight average characters, as the list box expands them.
        const int tab = 8 * painter->fontMetrics().averageCharWidth();
        // 32 pixels are kept clear on the right: the 30-pixel box and a 2-pixel gap.
        QRect textRect = inner.adjusted(0, 0, -32, 0);
        // left(-1) returns the whole string, so text without a tab is drawn entire.
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text.left(tabAt));
        if (tabAt >= 0) {
            const int head = painter->fontMetrics().horizontalAdvance(text.left(tabAt));
            // The next stop past the head: with tab 48, a head of 70 starts the rest at 96, a head
            // of exactly 48 also at 96, and an empty head at 48.
            const int x = inner.left() + (head / tab + 1) * tab;
            // The width stops the rest at the head's right edge, clear of the box.
            painter->drawText(QRect(x, inner.top(), textRect.right() - x + 1, inner.height()),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text.mid(tabAt + 1));
        }
        const QRect box(QPoint(inner.right() - 29, inner.top()), inner.bottomRight());
        painter->fillRect(box, QColorFromTColor(m_model.Color(index.row()), pal));
        painter->setPen(Qt::black);
        painter->setBrush(Qt::NoBrush);
        // A 1-pixel pen draws one pixel past the rectangle's size, so it is shrunk by one to keep
        // the border inside the box.
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The fixed height matches the RowHeight the constructor uses to size the list.
        return {QStyledItemDelegate::sizeHint(option, index).width(), TfrmEditDiamColors::RowHeight};
    }

private:
    TDiamColorListModel& m_model;
};

} // namespace

TfrmEditDiamColors::TfrmEditDiamColors(IDocumentWindow& document, TListDialogServices services,
                                       QWidget* parent)
    : QDialog(parent ? parent : ModalParent(document.DialogParent())), m_document(document),
      m_services(std::move(services))
{
    if (!m_services.PickColor)
        m_services.PickColor = [](TColor& colour, const QPoint& at) { return ::PickColor(colour, at); };
    setWindowTitle(QStringLiteral("Редактор цветов"));
    SetHelpContext(this, HelpContext);

    // The model reads the same controller ChooseColor writes to, so repainting alone shows a
    // change.
    m_model = new TDiamColorListModel(document.Mine().DiamColors(), this);
    m_list = new QListView(this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new TDiamRowDelegate(*m_model, m_list));
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setMinimumWidth(230);
    // Room for every entry, up to a screenful.
    const int rows = std::clamp(m_model->rowCount({}), 1, 20);
    m_list->setMinimumHeight(rows * RowHeight + 2 * m_list->frameWidth());

    m_color = new QPushButton(QStringLiteral("&Цвет"), this);
    // Return picks a colour for the current entry; the other buttons never take the default.
    m_color->setDefault(true);
    m_color->setMinimumWidth(90);
    m_close = new QPushButton(QStringLiteral("Закрыть"), this);
    m_close->setAutoDefault(false);
    m_help = new QPushButton(QStringLiteral("&Справка"), this);
    m_help->setAutoDefault(false);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_color);
    buttons->addStretch();
    buttons->addWidget(m_close);
    buttons->addWidget(m_help);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { SelectionChanged(); });
    connect(m_color, &QPushButton::clicked, this, [this] { ChooseColor(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_help, &QPushButton::clicked, this, [this] { ShowHelpFor(this); });
    if (m_model->rowCount({}) > 0)
        m_list->setCurrentIndex(m_model->index(0));
    // An empty list fires no current change, so the icon is drawn here once either way.
    SelectionChanged();
    Remembered.RestoreBounds(this);
}

int TfrmEditDiamColors::CurrentIndex() const
{
    return m_list->currentIndex().isValid() ? m_list->currentIndex().row() : -1;
}

void TfrmEditDiamColors::SelectionChanged()
{
    // A picture beside the caption, not the whole face: "&Цвет" stays readable.
    QPixmap picture(GlyphSize);
    // Button face behind a black-bordered colour square with a 1-pixel margin; at 16×16 the square
    // covers pixels 1 to 14.
    picture.fill(palette().color(QPalette::Button));
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.setBrush(QColorFromTColor(m_model->Color(CurrentIndex()), palette()));
    painter.drawRect(QRect(QPoint(1, 1), QPoint(GlyphSize.width() - 3, GlyphSize.height() - 3)));
    painter.end();
    m_color->setIcon(picture);
    m_color->setIconSize(GlyphSize);
}

void TfrmEditDiamColors::ChooseColor()
{
    const int row = CurrentIndex();
    TDiamColorController& colors = m_document.Mine().DiamColors();
    // No current entry, or a row the controller no longer has, changes nothing.
    if (row < 0 || row >= colors.Count())
        return;
    TColor colour = colors.Item(row).Color();
    // A cancelled picker leaves the colour as it was.
    if (!m_services.PickColor(colour, BelowLeftOf(m_color)))
        return;
    // Set by the entry's diameter, not its row, through the controller.
    colors.SetDiameterColor(colors.Item(row).Diameter(), colour);
    SelectionChanged();
    // The model was not reset, so only the viewport repaints to show the new box.
    m_list->viewport()->update();
    m_document.State().NotifyViewsChanged(vc3D | vcSchema | vcGrids);
}

void TfrmEditDiamColors::done(int result)
{
    // Every way of closing ends here, so the bounds are kept each time.
    Remembered.Keep(this, 0);
    QDialog::done(result);
}

int ShowDiamColorsDialog(IDocumentWindow& document, TListDialogServices services)
{
    // With no diameters at all, the window is never built and the caller gets the message as a
    // std::runtime_error.
    if (document.Mine().DiamColors().Count() == 0)
        throw std::runtime_error(QStringLiteral("Отсутствуют данные по трубам").toStdString());
    TfrmEditDiamColors form(document, std::move(services));
    return form.exec();
}
