/*
 * Shows one document's analysis messages as a word-wrapped list and lets the user go from a
 * message to its device, or save all messages as a text file. TAnalysisItemDelegate both measures
 * and paints each item through the same TextRect, so heights match what is drawn, and the form
 * re-lays the items out on every resize. SetDocument and Refresh copy the messages into list
 * items, storing each message's device number under Qt::UserRole; Jump reads that number back and
 * searches the mine for the device. The constructor fills in missing message, save and help
 * services, while the two schema callbacks stay optional.
 */
#include "app/dialogs/AnalizeUnit.h"

#include "app/common/Help.h"
#include "app/common/QtMessageService.h"
#include "app/common/WindowFurniture.h"
#include "app/dialogs/ImpExpResults.h"
#include "app/ports/DocumentWindow.h"
#include "model/base/Cp1251.h"
#include "model/base/FileErrors.h"
#include "model/base/ModelText.h"
#include "model/base/WholeFile.h"
#include "model/mine/Device.h"
#include "model/mine/Mine.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

TAnalizeForm* AnalizeForm = nullptr;

namespace {

constexpr int TextLeft = 25;
constexpr int TextRightGap = 10;
constexpr int TextFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

// The picture in front of each message.
const QPixmap& ItemPixmap()
{
    // Built once on first use and shared by every item; being a function-local static, it is
    // created only after the application exists, as QPixmap requires.
    static const QPixmap pixmap = [] {
        QPixmap p(14, 14);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setPen(QColor(0, 0, 128));
        g.setBrush(QColor(255, 255, 160));
        g.drawEllipse(0, 0, 13, 13);
        g.setPen(QPen(QColor(0, 0, 128), 2));
        g.drawLine(7, 3, 7, 8);
        g.drawPoint(7, 10);
        return p;
    }();
    return pixmap;
}

} // namespace

QRect TAnalysisItemDelegate::TextRect(int top, int right) const
{
    // The bottom lies far below any row, so boundingRect measures the full wrapped height instead
    // of being limited by the rectangle.
    return QRect(QPoint(TextLeft, top), QPoint(right - TextRightGap, top + 100000));
}

QSize TAnalysisItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    // The width comes from the list's viewport rather than option.rect, so the hint follows the
    // visible width: with a viewport of 300 the text spans x 25 to 289.
    const int width = m_list->viewport()->width();
    const QFontMetrics fm(option.font);
    const QRect text = fm.boundingRect(TextRect(0, width - 1), TextFlags,
                                       index.data(Qt::DisplayRole).toString());
    // Wrapped text height plus one more line plus 5 pixels: two lines at 15 pixels give 30 + 15 +
    // 5 = 50.
    return QSize(width, text.height() + fm.height() + 5);
}

void TAnalysisItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    painter->save();
    painter->fillRect(option.rect, selected ? pal.highlight() : pal.base());
    painter->drawPixmap(option.rect.left() + 5, option.rect.top() + 4, ItemPixmap());
    painter->setPen(selected ? pal.highlightedText().color() : pal.text().color());
    painter->setFont(option.font);
    // TextRect works from the row's top and right; translate adds the item's left offset, and the
    // bottom is cut at the row so text never spills into the next item.
    QRect text = TextRect(option.rect.top(), option.rect.right());
    text.translate(option.rect.left(), 0);
    text.setBottom(option.rect.bottom());
    painter->drawText(text, TextFlags, index.data(Qt::DisplayRole).toString());
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(pal.text().color(), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

TAnalizeForm::TAnalizeForm(TAnalizeServices services, QWidget* parent)
    : QWidget(parent ? parent : ToolWindowOwner(), Qt::Tool), m_services(std::move(services))
{
    // After this Messages is never null, so ShowError calls it without a check.
    m_services.Messages = &GivenMessages(m_services.Messages, "AnalizeForm");
    if (!m_services.SaveFileName)
        m_services.SaveFileName = ChooseSaveFileName;
    if (!m_services.ShowHelp)
        m_services.ShowHelp = [](int context) { ShowHelp(context); };

    setWindowTitle(QStringLiteral("Анализ результатов"));
    SetHelpContext(this, HelpContext);
    setMinimumSize(MinWidth, MinHeight);
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setItemDelegate(new TAnalysisItemDelegate(m_list));
    m_list->setUniformItemSizes(false);
    // Non-uniform sizes and Adjust mode make the view ask each item's sizeHint again; with no
    // horizontal scroll bar the text wraps to the viewport instead of widening it.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setWordWrap(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    m_toTable = new QPushButton(QStringLiteral("В &таблицу"));
    m_toSchema = new QPushButton(QStringLiteral("&На схему"));
    m_save = new QPushButton(QStringLiteral("Сохранить"));
    m_help = new QPushButton(QStringLiteral("&Справка"));
    for (QPushButton* b : {m_toTable, m_toSchema, m_save, m_help})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(m_toTable, &QPushButton::clicked, this, [this] { Jump(1); });
    connect(m_toSchema, &QPushButton::clicked, this, [this] { Jump(2); });
    connect(m_save, &QPushButton::clicked, this, &TAnalizeForm::SaveToFile);
    connect(m_help, &QPushButton::clicked, this, [this] { m_services.ShowHelp(HelpContext); });
    resize(360, 240);
}

void TAnalizeForm::SetDocument(IDocumentWindow* document)
{
    if (document == m_document)
        return;
    m_document = document;
    Refresh();
}

void TAnalizeForm::Refresh()
{
    // Updates stay off while the items are cleared and added, avoiding a repaint per item;
    // doItemsLayout then computes every height at once.
    m_list->setUpdatesEnabled(false);
    m_list->clear();
    if (m_document) {
        for (const TAnalysisMessage& m : m_document->Results().AnalysisList()) {
            auto* item = new QListWidgetItem(m.Text, m_list);
            // The device number Jump will look up; a number of 0 or less leads Jump to do nothing.
            item->setData(Qt::UserRole, m.Number);
        }
    }
    m_list->setUpdatesEnabled(true);
    m_list->doItemsLayout();
}

void TAnalizeForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The heights follow the new width.
    m_list->setUpdatesEnabled(false);
    // Updates are off only around the layout, so the new heights appear in one repaint.
    m_list->doItemsLayout();
    m_list->setUpdatesEnabled(true);
}

void TAnalizeForm::ShowError(const QString& text)
{
    m_services.Messages->Show(ProgramCaption(), text, TMessageIcon::Error, TMessageButtons::Ok);
}

void TAnalizeForm::Jump(int tag)
{
    // An empty list does nothing, without any message.
    if (m_list->count() == 0)
        return;
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    const QListWidgetItem* item = selected.isEmpty() ? nullptr : selected.constFirst();
    if (!item) {
        ShowError(QStringLiteral("Для перехода к элементу выделите его в списке"));
        return;
    }
    const int number = item->data(Qt::UserRole).toInt();
    // A message with no positive number has no device to go to, and without a document there is no
    // mine to search.
    if (number <= 0 || !m_document)
        return;
    TDevice* device = nullptr;
    // Linear search of list 0 by number, first match wins; the static_cast takes every object of
    // that list to be a TDevice.
    for (TMineObject* o : m_document->Mine().DeviceLists(0)) {
        if (o->Number() == number) {
            device = static_cast<TDevice*>(o);
            break;
        }
    }
    if (!device) {
        ShowError(FormatModelText(QStringLiteral("Устройство %d не найдено"), {number}));
        return;
    }
    // Only tag 2 opens the schema first; any other tag goes straight to ShowDeviceOnSchema, and
    // each callback is skipped when unset.
    if (tag == 2 && m_services.ShowSchema)
        m_services.ShowSchema(*m_document);
    if (m_services.ShowDeviceOnSchema)
        m_services.ShowDeviceOnSchema(device);
}

void TAnalizeForm::SaveToFile()
{
    if (m_list->count() == 0) {
        ShowError(QStringLiteral("Отсутствует информация для сохранения"));
        return;
    }
    // Starts the save dialog on the first filter; the dialog gets it by reference and may change
    // it.
    int filter = 1;
    const QString path = m_services.SaveFileName(
        this, QString(), QStringLiteral("Текстовые файлы (*.txt)|*.txt|Все файлы"),
        QStringLiteral("*.txt"), filter);
    if (path.isEmpty())
        return;
    QStringList lines;
    for (int i = 0; i < m_list->count(); ++i)
        lines << m_list->item(i)->text();
    // Only EFileStreamError is caught, and its message is shown in an error box.
    try {
        SaveTextFile(path, lines);
    } catch (const EFileStreamError& e) {
        ShowError(e.Message());
    }
}
