/*
 * Edits one of two mine lists, seams on the first tab and plan positions on the second, through a
 * single list widget that SetPage moves onto whichever tab is current. ActiveList picks the mine
 * list from the current tab, and Item maps a widget row to that list's object, so the widget's
 * rows must stay in the list's order. FillList builds them in that order, and the commands append
 * or remove widget rows alongside each change. Every command re-reads the current row through Item
 * and changes the mine object at once. It then updates the widget and the buttons, and for
 * deletions and colours the document's views; the row delegate asks the form for each row's
 * colour.
 */
#include "editors/lists/EditLayersUnit.h"

#include "app/common/ControlUtils.h"
#include "app/common/Help.h"
#include "app/common/QtInputService.h"
#include "app/common/SelectColorUnit.h"
#include "app/common/WindowFurniture.h"
#include "app/ports/DocumentWindow.h"
#include "model/base/MessageService.h"
#include "model/document/DocumentState.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A row: the name one pixel in from the left, the colour box 30 to 2
// pixels before the list's client width, framed in the highlight text
// colour when selected. A name too long for the room before the box ends
// in an ellipsis short of it.
class TLayerRowDelegate : public QStyledItemDelegate {
public:
    // Parented to the list, so it goes with it; the form is kept to reach the list's viewport
    // width and each row's item.
    TLayerRowDelegate(TEditLayersForm& form) : QStyledItemDelegate(form.List()), m_form(form) { }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QPalette& pal = option.palette;
        const bool selected = option.state & QStyle::State_Selected;
        const QRect r = option.rect;
        painter->save();
        painter->fillRect(r, selected ? pal.highlight() : pal.base());
        painter->setPen(selected ? pal.highlightedText().color() : pal.text().color());
        painter->setFont(option.font);
        // The width is the viewport's, not the row's, so every row puts its box at the same place:
        // for a 220-pixel viewport the name is clipped at x 186 (220 − 30 − NameGap) and the box
        // runs from x 190 to 217.
        const int width = m_form.List()->viewport()->width();
        const QRect text(QPoint(r.left() + 1, r.top()), QPoint(width - 30 - TEditLayersForm::NameGap, r.bottom()));
        // std::max keeps the elision width from going negative when the viewport is narrower than
        // the box and gap.
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight,
                                                            std::max(0, text.width())));
        // A row with no matching item in the active list gets only its name.
        if (const TCustomLayer* item = m_form.Item(index.row())) {
            const QRect box(QPoint(width - 30, r.top() + 1), QPoint(width - 3, r.bottom() - 1));
            painter->fillRect(box, QColorFromTColor(item->Color(), pal));
            painter->setPen(selected ? pal.highlightedText().color() : pal.windowText().color());
            painter->setBrush(Qt::NoBrush);
            // The outline is drawn one pixel in on the right and bottom so the one-pixel pen stays
            // inside the filled box.
            painter->drawRect(box.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Every row is RowHeight high whatever the font, which suits setUniformItemSizes on the
        // list.
        return {QStyledItemDelegate::sizeHint(option, index).width(), TEditLayersForm::RowHeight};
    }

private:
    TEditLayersForm& m_form;
};

// Caption of the rename button: any page other than 0 gets the number caption, since plan
// positions are named by number.
QString NameCaption(int page)
{
    return page == 0 ? QStringLiteral("&Имя") : QStringLiteral("&Номер");
}

} // namespace

TEditLayersForm::TEditLayersForm(IDocumentWindow& document, TListDialogServices services, QWidget* parent)
    : QDialog(parent ? parent : ModalParent(document.DialogParent())), m_document(document),
      m_services(std::move(services))
{
    // Services the caller left empty fall back to the document's message boxes, the program's
    // input box and the palette opened at a screen point; tests pass their own.
    if (!m_services.Messages)
        m_services.Messages = &document.Messages();
    if (!m_services.Inputs)
        m_services.Inputs = &ProgramInputs();
    if (!m_services.PickColor)
        m_services.PickColor = [](TColor& colour, const QPoint& at) { return ::PickColor(colour, at); };

    setWindowTitle(QStringLiteral("Пласты"));
    m_pages = new QTabWidget(this);
    // Both tabs get an empty page with a margin layout; only one list exists, created on the first
    // page and moved between pages by SetPage.
    for (const QString& title : {QStringLiteral("&Пласты"), QStringLiteral("По&зиции ПЛА")}) {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(4, 4, 4, 4);
        m_pages->addTab(page, title);
    }
    m_list = new QListWidget(m_pages->widget(0));
    m_list->setItemDelegate(new TLayerRowDelegate(*this));
    m_list->setUniformItemSizes(true);
    // Rows are drawn to the list's width, long names elided.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMinimumSize(220, 200);
    m_pages->widget(0)->layout()->addWidget(m_list);

    m_add = new QPushButton(QStringLiteral("&Добавить"), this);
    m_rename = new QPushButton(NameCaption(0), this);
    m_delete = new QPushButton(QStringLiteral("&Удалить"), this);
    m_colorLabel = new QLabel(QStringLiteral("&Цвет"), this);
    m_color = new QPushButton(this);
    m_color->setFixedSize(75, 25);
    m_colorLabel->setBuddy(m_color);
    m_close = new QPushButton(QStringLiteral("&Закрыть"), this);
    m_close->setDefault(true);
    m_help = new QPushButton(QStringLiteral("&Справка"), this);
    // No button is auto-default, so Enter goes to Close.
    for (QPushButton* b : {m_add, m_rename, m_delete, m_close, m_help})
        b->setAutoDefault(false);
    m_close->setDefault(true);

    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 24, 0, 0);
    // Each element is cast to QWidget* so the braced list has a single element type.
    for (QWidget* w :
         {static_cast<QWidget*>(m_add), static_cast<QWidget*>(m_rename), static_cast<QWidget*>(m_delete),
          static_cast<QWidget*>(m_colorLabel), static_cast<QWidget*>(m_color)})
        buttons->addWidget(w);
    buttons->addStretch();
    buttons->addWidget(m_close);
    buttons->addWidget(m_help);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    // A tab change, by the user or by SetPage itself, runs SetPage for the new tab, which refills
    // the list.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) { SetPage(page); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(m_add, &QPushButton::clicked, this, [this] { AddOrRename(false); });
    connect(m_rename, &QPushButton::clicked, this, [this] { AddOrRename(true); });
    connect(m_delete, &QPushButton::clicked, this, [this] { DeleteItem(); });
    connect(m_color, &QPushButton::clicked, this, [this] { ChooseColor(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_help, &QPushButton::clicked, this, [this] { ShowHelpFor(this); });
    // The first tab is already current after addTab, so this call fills the list and sets the
    // buttons directly.
    SetPage(0);
    // Not the list: its focus would make the first item current.
    m_add->setFocus();
}

void TEditLayersForm::SetPage(int page)
{
    // Any value other than 1, such as -1 or 5, becomes the seams page.
    page = page == 1 ? 1 : 0;
    // Changing the tab emits currentChanged, whose handler calls SetPage with the new page and
    // does the work; returning keeps it from being done twice.
    if (m_pages->currentIndex() != page) {
        m_pages->setCurrentIndex(page); // comes back here
        return;
    }
    m_rename->setText(NameCaption(page));
    SetHelpContext(this, page == 0 ? SeamsHelpContext : PositionsHelpContext);
    QWidget* holder = m_pages->widget(page);
    // setParent hides a widget, hence the show after the list is moved into the other page's
    // layout.
    if (m_list->parentWidget() != holder) {
        m_list->setParent(holder);
        holder->layout()->addWidget(m_list);
        m_list->show();
    }
    FillList();
    UpdateButtons();
}

int TEditLayersForm::Page() const
{
    return m_pages->currentIndex();
}

TMineObjectList& TEditLayersForm::ActiveList() const
{
    TMine& mine = m_document.Mine();
    // The cast to the common base gives both arms of the conditional one type.
    return Page() == 0 ? static_cast<TMineObjectList&>(mine.Layers()) : mine.PLFPositions();
}

TCustomLayer* TEditLayersForm::Item(int row) const
{
    const TMineObjectList& list = ActiveList();
    // Row -1 (nothing current) or a row past the list's end gives null, which every command and
    // the delegate take as no selection.
    return row >= 0 && row < list.Count() ? static_cast<TCustomLayer*>(list.Items(row)) : nullptr;
}

void TEditLayersForm::FillList()
{
    // Rows are rebuilt from scratch in list order, so widget row i names Items(i); the current row
    // is lost.
    m_list->clear();
    const TMineObjectList& list = ActiveList();
    for (int i = 0; i < list.Count(); ++i)
        m_list->addItem(static_cast<const TCustomLayer*>(list.Items(i))->Name());
}

void TEditLayersForm::UpdateButtons()
{
    // With no current item the rename, delete and colour controls are disabled and the colour
    // button hidden; otherwise the button's glyph shows the item's colour.
    const TCustomLayer* item = Item(m_list->currentRow());
    for (QWidget* w : {static_cast<QWidget*>(m_rename), static_cast<QWidget*>(m_delete),
                       static_cast<QWidget*>(m_colorLabel), static_cast<QWidget*>(m_color)})
        w->setEnabled(item != nullptr);
    m_color->setVisible(item != nullptr);
    if (item)
        PaintColorButtonGlyph(m_color, 4, item->Color());
    // Repaints the rows so the delegate's colour boxes and selection frames follow the change.
    m_list->viewport()->update();
}

unsigned TEditLayersForm::ColouredGridChange() const
{
    const TBranchColorMode mode = m_document.BranchColorMode();
    // Only when branches are coloured by seam or by plan position does the grid need redrawing; in
    // any other mode the result is 0, and a colour change then notifies no view.
    return mode == TBranchColorMode::ByLayer || mode == TBranchColorMode::ByPLF ? vcGrids : 0u;
}

void TEditLayersForm::AddOrRename(bool rename)
{
    TCustomLayer* selected = Item(m_list->currentRow());
    if (rename && !selected)
        return;
    const QString start = rename ? selected->Name() : QString();
    const QString name =
        m_services.Inputs->InputBox(QStringLiteral("Пласт"), QStringLiteral("Введите название"), start)
            .trimmed();
    // Blank or all-space input leaves the list unchanged.
    if (name.isEmpty())
        return;
    const TMineObjectList& list = ActiveList();
    // Names are compared without regard to case across the whole active list, the selected item
    // included, so renaming "Seam" to "SEAM" finds the item itself, selects it and shows the
    // message.
    for (int i = 0; i < list.Count(); ++i)
        if (static_cast<const TCustomLayer*>(list.Items(i))->Name().compare(name, Qt::CaseInsensitive) == 0) {
            m_list->setCurrentRow(i);
            m_services.Messages->Information(
                QStringLiteral("Заголовок"),
                Page() == 0 ? QStringLiteral("Пласт с таким названием уже существует")
                            : QStringLiteral("Позиция ПЛА с таким номером уже существует"));
            return;
        }
    // A rename changes the object's name and its row text only; no view is notified.
    if (rename) {
        selected->SetName(name);
        m_list->currentItem()->setText(name);
        return;
    }
    TMine& mine = m_document.Mine();
    // The new object is made on the mine with the page's type, shown, and given the starting
    // colour; its widget row goes last and becomes current.
    TCustomLayer* item =
        Page() == 0 ? static_cast<TCustomLayer*>(new TLayer(&mine)) : new TPLFPosition(&mine);
    item->SetName(name);
    item->SetVisible(true);
    item->SetColor(0xFFFFFF);
    m_list->addItem(name);
    m_list->setCurrentRow(m_list->count() - 1);
}

void TEditLayersForm::DeleteItem()
{
    const int row = m_list->currentRow();
    TCustomLayer* item = Item(row);
    if (!item)
        return;
    const QString text =
        Page() == 0
            ? QStringLiteral(
                  "Вы удаляете пласт \"%1\".\r\nВыработки, ссылающиеся на него, будут отмечены как не "
                  "принадлежащие ни к одному пласту.\r\n\r\nУдалить пласт?")
            : QStringLiteral(
                  "Вы удаляете позицию ПЛА \"%1\".\r\nВыработки, ссылающиеся на нее, будут отмечены "
                  "как не принадлежащие ни к одной позиции.\r\n\r\nУдалить позицию ПЛА?");
    if (!m_services.Messages->AskYesNo(QStringLiteral("Подтверждение"), text.arg(item->Name())))
        return;
    // The object goes first, then the widget row, which takeItem hands back to be freed;
    // UpdateButtons follows because the current row has moved or gone.
    delete item;
    delete m_list->takeItem(row);
    UpdateButtons();
    // Workings that referred to the item change, so the 3D view and the schema are told, and the
    // grid too in a colouring mode.
    m_document.State().NotifyViewsChanged(ColouredGridChange() | vc3D | vcSchema);
}

void TEditLayersForm::ChooseColor()
{
    TCustomLayer* item = Item(m_list->currentRow());
    if (!item)
        return;
    TColor colour = item->Color();
    // The palette opens below and left of the colour button, preset to the item's colour; closing
    // it without a choice leaves the item alone.
    if (!m_services.PickColor(colour, BelowLeftOf(m_color)))
        return;
    item->SetColor(colour);
    UpdateButtons();
    m_document.State().NotifyViewsChanged(ColouredGridChange());
}

int ShowLayersDialog(IDocumentWindow& document, int page, TListDialogServices services)
{
    TEditLayersForm form(document, std::move(services));
    // The constructor has shown the seams page; for page 1 this switches tabs, and the tab handler
    // refills the list.
    form.SetPage(page);
    // Close calls reject, so the result is normally Rejected even though every change is already
    // in the mine.
    return form.exec();
}
