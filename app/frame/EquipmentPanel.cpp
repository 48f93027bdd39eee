/*
 * Runs the panel beside the grids, which has a seam box and a plan-position box, each with a lock
 * button, then a device-kind filter and a list of the shown working's devices. It keeps no
 * document pointer: each call asks the frame for the active document. In the group boxes, item i +
 * 1 stands for group index i, and item 0 for -1. Choosing an item writes that index to the
 * selected workings, or to the current one, and a lock makes it the document's default, drawn as a
 * mark. The boxes' faces and rows are painted through an event filter and delegates. Device rows
 * are drawn from the device DeviceAt finds again by filter and row.
 */
#include "app/frame/EquipmentPanel.h"

#include "app/common/Help.h"
#include "app/common/ToolIcons.h"
#include "app/frame/MainUnit.h"
#include "app/grids/GridDocument.h"
#include "app/grids/GridPaint.h"
#include "app/grids/MineGrids.h"
#include "model/canvas/GridCells.h"
#include "model/canvas/PainterCanvas.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/symbols/DeviceGlyphs.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Item 0 of the seam and plan-position boxes.
QString NoGroupText()
{
    // Item 0 of these boxes stands for group index -1 and carries colour 0.
    return QStringLiteral("Не определен");
}

QStringList DevTypeItems()
{
    // The loop runs over kinds 0 to DeviceKindCount inclusive, giving one more item than the
    // count. FillDevices treats kind 0 as no filter.
    QStringList items;
    for (int kind = 0; kind <= DeviceKindCount; ++kind)
        items << DeviceFilterText(kind);
    return items;
}

TColor ItemColor(const QComboBox* box, int index)
{
    // An index outside the box gives colour 0, as with -1 when nothing is current.
    return index >= 0 && index < box->count() ? TColor(box->itemData(index).toUInt()) : 0;
}

// One row of a seam or plan-position box: the swatch in the item's colour
// from x = 4 (edit part) or 2 (list) to 30, the text from 32, the mark of
// the default over the swatch.
void PaintGroupRow(QPainter& painter, const QRect& rect, const QFont& font, const QString& text, TColor colour,
                   bool editPart, bool selected, bool enabled, bool marked)
{
    // The row is filled first, then the text, then the swatch and mark are drawn over its left
    // part.
    TPainterCanvas canvas(painter);
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = selected ? clHighlight : clWindow;
    const TRect row = ToTRect(rect);
    canvas.FillRect(row);
    SetCanvasFont(canvas, font, 0, !enabled ? clGrayText : selected ? clHighlightText : clWindowText);
    canvas.Brush.Style = bsClear;
    // Clipped to the row: in the edit part the text must stop short of the
    // drop-down arrow. A long name ends in an ellipsis there.
    TRect textRect{row.Left + TEquipmentPanel::GroupTextLeft, row.Top,
                   row.Right - TEquipmentPanel::GroupTextRightGap, row.Bottom};
    // A row narrower than the two margins gets no text.
    if (textRect.Right > textRect.Left)
        canvas.DrawText(ElideText(canvas, text, textRect.Right - textRect.Left), textRect,
                        DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = colour;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = selected ? clHighlightText : clWindowText;
    // The swatch is inset 1 pixel top and bottom: a row from 0 to 16 gives a swatch from 1 to 15.
    const TRect swatch{row.Left + (editPart ? 4 : 2), row.Top + 1, row.Left + 30, row.Bottom - 1};
    canvas.Rectangle(swatch);
    if (marked) {
        // The mark is the row height minus 2, clamped to 1 through 16: a 20-pixel row gives 16,
        // and a 10-pixel row gives 8.
        const QPixmap bird = ToolIcon(QStringLiteral("bird")).pixmap(std::max(1, std::min(16, rect.height() - 2)));
        painter.drawPixmap(swatch.Left + 2, swatch.Top + 2, bird);
    }
}

// Between a device's number and its model name in its row.
const QString DeviceLineSeparator = QStringLiteral("  -  ");

// The text of a device's row: its number, then the separator and its model
// name when it has one.
QString DeviceLine(const TDevice& device)
{
    // Number 12 with model X gives "12  -  X". The delegate draws this text, not the item text
    // that FillDevices stores.
    QString text = QString::number(device.Number());
    if (!device.Model().isEmpty())
        text += DeviceLineSeparator + device.Model();
    return text;
}

// The widest of the texts as the panel's rows draw them: the canvas measures
// in whole pixels a glyph, a little wider than the widget's font metrics.
int WidestDrawn(const QFont& font, const QStringList& texts)
{
    // A 1x1 image gives a canvas to measure on without painting any widget.
    QImage scratch(1, 1, QImage::Format_RGB32);
    TImageCanvas canvas(scratch);
    SetCanvasFont(canvas, font, 0, clWindowText);
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, canvas.TextWidth(text));
    return widest;
}

// A seam or plan-position box whose drop-down is wide enough for the names
// behind their swatches, however narrow the panel.
class TGroupBox : public QComboBox {
public:
    void showPopup() override
    {
        QStringList names;
        for (int i = 0; i < count(); ++i)
            names << itemText(i);
        // The width covers the list's frames, the text margins and the widest name. For more items
        // than maxVisibleItems, the scroll bar is added too. A minimum width lets the list be
        // wider than the box itself.
        const int text = WidestDrawn(font(), names);
        QAbstractItemView* list = view();
        int width = 2 * list->frameWidth() + TEquipmentPanel::GroupTextLeft + text +
                    TEquipmentPanel::GroupTextRightGap;
        if (count() > maxVisibleItems())
            width += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
        list->setMinimumWidth(width);
        QComboBox::showPopup();
    }
};

class TGroupRowDelegate : public QStyledItemDelegate {
public:
    TGroupRowDelegate(TEquipmentPanel& panel, QComboBox* box) : QStyledItemDelegate(box), m_panel(panel), m_box(box) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // List rows draw the swatch from x = 2. The mark goes on the row equal to the document's
        // default plus one.
        PaintGroupRow(*painter, option.rect, m_box->font(), index.data(Qt::DisplayRole).toString(),
                      ItemColor(m_box, index.row()), false, option.state & QStyle::State_Selected,
                      m_box->isEnabled(), index.row() == m_panel.MarkedRow(m_box));
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // At least 16 pixels high, the largest size the mark is drawn at.
        s.setHeight(std::max(s.height(), 16));
        return s;
    }

private:
    TEquipmentPanel& m_panel;
    QComboBox* m_box;
};

class TDeviceRowDelegate : public QStyledItemDelegate {
public:
    TDeviceRowDelegate(TEquipmentPanel& panel, QListWidget* list) : QStyledItemDelegate(list), m_panel(panel), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        // The background is filled before the device is looked up, so a row without a device stays
        // blank.
        TPainterCanvas canvas(*painter);
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = selected ? clHighlight : clWindow;
        const TRect row = ToTRect(option.rect);
        canvas.FillRect(row);
        const TDevice* device = m_panel.DeviceAt(index.row());
        if (!device)
            return;
        const int mid = (row.Top + row.Bottom) / 2;
        int x = row.Left + 6;
        canvas.Pen.Width = 2;
        // The line at x + 6 takes the colour of the device's pipe, or black without one.
        canvas.Pen.Color = device->Pipe() ? device->Pipe()->Color() : clBlack;
        canvas.MoveTo(x, row.Top);
        canvas.LineTo(x, row.Bottom);
        DrawDeviceGlyph(*device, canvas, TPoint{row.Left + TEquipmentPanel::DeviceGlyphCentre, mid}, 1.0,
                        clBlack, 1);
        x = row.Left + TEquipmentPanel::DeviceTextLeft;
        SetCanvasFont(canvas, m_list->font(), 0,
                      !m_list->isEnabled() ? clGrayText : selected ? clHighlightText : clWindowText);
        canvas.Brush.Style = bsClear;
        // A line longer than the row ends in an ellipsis, not cut mid-letter
        // at the list's edge.
        const QString text = ElideText(canvas, DeviceLine(*device), TextRoom(option.rect));
        // The text is centred vertically: a row from 0 to 20 with text 14 high starts at y = 3.
        canvas.TextOut(x, row.Top + (row.Bottom - row.Top - canvas.TextHeight(text)) / 2, text);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // Every row is as wide as the viewport and of the fixed device row height, matching the
        // uniform item sizes set on the list.
        return QSize(m_list->viewport()->width(), TEquipmentPanel::DeviceRowHeight);
    }

private:
    // Up to the edge the user sees, even before the rows are laid out again
    // for a new width.
    int TextRoom(const QRect& row) const
    {
        // The right edge is the nearer of the row's end and the viewport's: a row 300 wide in a
        // 250-wide viewport uses 250, less the text margins.
        const int right = std::min(row.left() + row.width(), m_list->viewport()->width());
        return right - row.left() - TEquipmentPanel::DeviceTextLeft - TEquipmentPanel::DeviceTextRightGap;
    }

    TEquipmentPanel& m_panel;
    QListWidget* m_list;
};

} // namespace

TEquipmentPanel::TEquipmentPanel(TMainForm& frame, QWidget* parent) : QWidget(parent), m_frame(frame)
{
    setObjectName(QStringLiteral("RightPanel"));
    SetHelpContext(this, HelpContext);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // Each call adds a label and a row holding the box. Only the boxes given a lock become
    // TGroupBox and get the button. The first row is remembered for its spacing in DefaultWidth.
    auto boxRow = [&](const QString& label, QComboBox*& box, QToolButton** lock, const char* name,
                      const QString& lockHint) {
        auto* l = new QLabel(label);
        m_labels << l;
        layout->addWidget(l);
        auto* row = new QHBoxLayout;
        if (!m_layerRow)
            m_layerRow = row;
        box = lock ? new TGroupBox : new QComboBox;
        box->setObjectName(QString::fromLatin1(name));
        l->setBuddy(box);
        row->addWidget(box, 1);
        if (lock) {
            *lock = new QToolButton;
            (*lock)->setCheckable(true);
            (*lock)->setToolTip(lockHint);
            (*lock)->setIcon(ToolIcon(QStringLiteral("bird")));
            row->addWidget(*lock);
        }
        layout->addLayout(row);
    };
    boxRow(QStringLiteral("&Пласт"), m_layerBox, &m_lockLayer, "cbLayer",
           QStringLiteral("Пласт по умолчанию"));
    m_lockLayer->setObjectName(QStringLiteral("btnLockLayer"));
    boxRow(QStringLiteral("По&зиция ПЛА"), m_plfBox, &m_lockPLF, "cbPLF",
           QStringLiteral("Позиция ПЛА по умолчанию"));
    m_lockPLF->setObjectName(QStringLiteral("btnLockPLF"));
    boxRow(QStringLiteral("О&борудование"), m_devTypeBox, nullptr, "DevTypeBox", {});
    m_devTypeBox->addItems(DevTypeItems());
    m_devTypeBox->setCurrentIndex(0);
    m_devBox = new QListWidget;
    m_devBox->setObjectName(QStringLiteral("DevBox"));
    layout->addWidget(m_devBox, 1);
    // Every control starts disabled until a document enables the panel.
    for (QWidget* w : Controls())
        w->setEnabled(false);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("mnuEquipment"));
    for (QComboBox* box : {m_layerBox, m_plfBox}) {
        // Only the two group boxes get the swatch delegate and the paint filter; the filter box
        // draws as a plain combo box.
        box->setItemDelegate(new TGroupRowDelegate(*this, box));
        box->installEventFilter(this);
    }
    m_devBox->setItemDelegate(new TDeviceRowDelegate(*this, m_devBox));
    m_devBox->setUniformItemSizes(true);
    // The rows take the list's width again when the panel is resized, so
    // that a line ends in its ellipsis at the edge the user sees.
    m_devBox->setResizeMode(QListView::Adjust);

    // activated fires only on a user's choice, so filling the boxes in code writes nothing to
    // workings.
    connect(m_layerBox, &QComboBox::activated, this, &TEquipmentPanel::LayerChosen);
    connect(m_plfBox, &QComboBox::activated, this, &TEquipmentPanel::PLFChosen);
    connect(m_lockLayer, &QToolButton::clicked, this, &TEquipmentPanel::LockLayerToggled);
    connect(m_lockPLF, &QToolButton::clicked, this, &TEquipmentPanel::LockPLFToggled);
    // A change of kind refills the list for the shown working.
    connect(m_devTypeBox, &QComboBox::currentIndexChanged, this, &TEquipmentPanel::FilterChanged);
    // The chosen device enables its edit and delete commands; a double click edits it.
    connect(m_devBox, &QListWidget::currentRowChanged, &frame, &TMainForm::ScheduleActionUpdate);
    connect(m_devBox, &QListWidget::itemDoubleClicked, this,
            [this] { m_frame.Action(TFrameAction::EditDevice)->trigger(); });
    // Each control opens the shared menu, rebuilt for the control it was requested over.
    for (QWidget* w : std::initializer_list<QWidget*>{m_layerBox, m_plfBox, m_devTypeBox, m_devBox}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint& pos) {
            PreparePopup(w);
            m_menu->exec(w->mapToGlobal(pos));
        });
    }
}

TEquipmentPanel::~TEquipmentPanel() = default;

int TEquipmentPanel::DefaultWidth() const
{
    // The texts measured are the panel's own: the none item and the filter items, not the mine's
    // group names.
    QStringList own{NoGroupText()};
    for (int i = 0; i < m_devTypeBox->count(); ++i)
        own << m_devTypeBox->itemText(i);
    const int text = WidestDrawn(font(), own);
    // A box's frame and arrow: all of it but its edit field.
    QStyleOptionComboBox opt;
    opt.initFrom(m_layerBox);
    opt.rect = QRect(0, 0, 4 * text, m_layerBox->sizeHint().height());
    // The box's chrome is measured as a box four times the text wide minus its edit field. For
    // example, 400 wide with a 370 field leaves 30 for the frame and arrow.
    const QRect field = m_layerBox->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                            QStyle::SC_ComboBoxEditField, m_layerBox);
    const int box = opt.rect.width() - field.width() + GroupTextLeft + text + GroupTextRightGap;
    const int groupRow = box + std::max(0, m_layerRow->spacing()) + m_lockLayer->sizeHint().width();
    const int filterRow = std::max(box, m_devTypeBox->sizeHint().width());
    // A device line: a number as wide as the grids allow for one, then a
    // model name as long as the text above. Room for the scroll bar too: a
    // working with many devices keeps its lines whole.
    const int line = WidestDrawn(font(), {QStringLiteral("99999") + DeviceLineSeparator}) + text;
    const int listRow = 2 * m_devBox->frameWidth() +
                        m_devBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_devBox) +
                        DeviceTextLeft + line + DeviceTextRightGap;
    const QMargins margins = layout()->contentsMargins();
    // The panel takes the widest of the three rows plus the layout margins.
    return margins.left() + margins.right() + std::max({groupRow, filterRow, listRow});
}

TGridDocument* TEquipmentPanel::Document() const
{
    // With no active child, there is no document, and callers then do nothing.
    IFrameDocument* doc = m_frame.GetActiveChild();
    return doc ? doc->GridDocument() : nullptr;
}

QList<QWidget*> TEquipmentPanel::Controls() const
{
    return {m_layerBox, m_lockLayer, m_plfBox, m_lockPLF, m_devTypeBox, m_devBox};
}

void TEquipmentPanel::FillLayerAndPLFCombos(const TMine& mine)
{
    // Signals are blocked so that clearing and refilling do not emit index changes. Each item
    // stores its group's colour as data, and seams and plan positions are both read as
    // TCustomLayer.
    auto fill = [](QComboBox* box, const TMineObjectList& groups) {
        const QSignalBlocker block(box);
        box->setUpdatesEnabled(false);
        box->clear();
        box->addItem(NoGroupText(), 0u);
        for (const TMineObject* o : groups) {
            const auto* g = static_cast<const TCustomLayer*>(o);
            box->addItem(g->Name(), uint(g->Color()));
        }
        box->setUpdatesEnabled(true);
    };
    fill(m_layerBox, mine.Layers());
    fill(m_plfBox, mine.PLFPositions());
}

void TEquipmentPanel::ShowBranchDevices(TBranch* working, bool pageHasRows)
{
    // With no working, or an empty page, the list is cleared and both boxes show no item, so their
    // faces draw only the frame.
    if (!working || !pageHasRows) {
        m_devBox->clear();
        m_layerBox->setCurrentIndex(-1);
        m_plfBox->setCurrentIndex(-1);
        return;
    }
    m_devBox->setUpdatesEnabled(false);
    FillDevices(working);
    m_devBox->setUpdatesEnabled(true);
    // Group index i becomes item i + 1, and -1 becomes item 0. An index past the last group shows
    // no item: with 3 layers, index 2 gives item 3 and index 5 gives -1.
    auto show = [](QComboBox* box, int index) { box->setCurrentIndex(index + 1 < box->count() ? index + 1 : -1); };
    show(m_layerBox, working->LayerIndex());
    show(m_plfBox, working->PLFIndex());
}

void TEquipmentPanel::UpdateRightPanel(bool pageHasRows)
{
    // The labels follow too, unlike in EnableControls.
    for (QWidget* w : m_labels + Controls())
        w->setEnabled(pageHasRows);
}

void TEquipmentPanel::EnableControls(bool enable)
{
    for (QWidget* w : Controls())
        w->setEnabled(enable);
    // Enabling resets the filter to item 0, all kinds. Disabling empties the lists and leaves the
    // filter with no item.
    if (enable) {
        m_devTypeBox->setCurrentIndex(0);
    } else {
        m_devBox->clear();
        m_devTypeBox->setCurrentIndex(-1);
        m_layerBox->clear();
        m_plfBox->clear();
    }
}

TBranch* TEquipmentPanel::ShownWorking() const
{
    // The list always shows the current working of the active document.
    TGridDocument* doc = Document();
    if (!doc)
        return nullptr;
    // On the results page, the shown working is the result page's current working, not the grid's.
    if (doc->PageIndex() == TDocumentPage::Results)
        return doc->CurrentResultBranch();
    return doc->BranchGrid ? static_cast<TBranch*>(doc->BranchGrid->CurrentObject()) : nullptr;
}

TDevice* TEquipmentPanel::DeviceAt(int row) const
{
    TBranch* w = ShownWorking();
    // A filter with no current item counts as kind 0.
    const int kind = std::max(0, m_devTypeBox->currentIndex());
    return w && row >= 0 ? FindBranchDevice(w, kind, row) : nullptr;
}

void TEquipmentPanel::FillDevices(const TBranch* w)
{
    QListWidget* list = m_devBox;
    list->clear();
    if (!w)
        return;
    const int kind = std::max(0, m_devTypeBox->currentIndex());
    QStringList lines;
    // Devices are taken pipe by pipe in the same order and with the same kind test that DeviceAt's
    // rows rely on.
    for (const TPipe* pipe : w->Pipes())
        for (const TMineObject* o : pipe->Devices()) {
            const auto* d = static_cast<const TDevice*>(o);
            if (kind != 0 && d->GetKind() != kind)
                continue;
            lines << (d->Model().isEmpty() ? d->KindName()
                                           : QStringLiteral("%1 \"%2\"").arg(d->KindName(), d->Model()));
        }
    list->addItems(lines);
}

void TEquipmentPanel::FilterChanged()
{
    if (!Document()) {
        m_devBox->clear();
        return;
    }
    FillDevices(ShownWorking());
}

void TEquipmentPanel::LayerChosen(int index)
{
    GroupChosen(true, index);
}

void TEquipmentPanel::PLFChosen(int index)
{
    GroupChosen(false, index);
}

void TEquipmentPanel::GroupChosen(bool layer, int index)
{
    TGridDocument* doc = Document();
    if (!doc)
        return;
    TSelectionList& sel = doc->Mine().Selection();
    // Nothing happens with no selection and no workings.
    if (sel.Count() == 0 && doc->BranchList().Count() == 0)
        return;
    // A selection gives only its workings; other selected objects are ignored, so a selection of
    // nodes alone changes nothing. Without a selection, the current working is the target.
    std::vector<TBranch*> targets;
    if (sel.Count() > 0) {
        for (TMineObject* o : sel)
            if (auto* w = dynamic_cast<TBranch*>(o))
                targets.push_back(w);
    } else if (doc->BranchGrid) {
        if (auto* w = static_cast<TBranch*>(doc->BranchGrid->CurrentObject()))
            targets.push_back(w);
    }
    // Item 0 gives index -1 and item 3 gives index 2.
    for (TBranch* w : targets) {
        if (layer)
            w->SetLayerIndex(index - 1);
        else
            w->SetPLFIndex(index - 1);
    }
    QToolButton* lock = layer ? m_lockLayer : m_lockPLF;
    // The lock shows pressed when the chosen item is the document's default.
    lock->setChecked(index == (layer ? doc->DefaultLayer() : doc->DefaultPLF()) + 1);
    if (doc->BranchGrid)
        doc->BranchGrid->Refresh();
}

void TEquipmentPanel::LockLayerToggled(bool pressed)
{
    LockToggled(true, pressed);
}

void TEquipmentPanel::LockPLFToggled(bool pressed)
{
    LockToggled(false, pressed);
}

void TEquipmentPanel::LockToggled(bool layer, bool pressed)
{
    TGridDocument* doc = Document();
    if (!doc)
        return;
    QComboBox* box = layer ? m_layerBox : m_plfBox;
    // A pressed lock makes the current item the default, with no item clamped to -1. Releasing it
    // sets -1.
    const int value = pressed ? std::max(-1, box->currentIndex() - 1) : -1;
    (layer ? doc->DefaultLayer() : doc->DefaultPLF()) = value;
    // The box is repainted so that the mark on its face moves.
    box->update();
}

int TEquipmentPanel::MarkedRow(const QComboBox* box) const
{
    TGridDocument* doc = Document();
    if (!doc)
        return -1;
    // The default group index plus one gives the box item.
    return (box == m_layerBox ? doc->DefaultLayer() : doc->DefaultPLF()) + 1;
}

void TEquipmentPanel::DocumentsChanged()
{
    // With the last document gone, the whole device panel is disabled.
    if (m_frame.DocumentCount() == 0)
        m_frame.EnableDevicePanel(false);
}

void TEquipmentPanel::PreparePopup(QWidget* over)
{
    // The menu is rebuilt each time. The group boxes get the seam and plan-position editors; the
    // filter and the list get the device and pipe commands.
    m_menu->clear();
    const bool groups = over == m_layerBox || over == m_plfBox;
    using A = TFrameAction;
    // An empty entry is a separator.
    const std::vector<std::optional<A>> items =
        groups ? std::vector<std::optional<A>>{A::EditLayers, A::EditPLF}
               : std::vector<std::optional<A>>{A::AddDevice, A::EditDevice, A::DelDevice, std::nullopt,
                                               A::EditPipe, A::AllDevices};
    for (const std::optional<A>& item : items) {
        if (item)
            m_menu->addAction(m_frame.Action(*item));
        else
            m_menu->addSeparator();
    }
}

bool TEquipmentPanel::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QComboBox*>(watched);
    // Paint events of the group boxes are replaced, and returning true keeps the combo box from
    // painting over them.
    if (box && event->type() == QEvent::Paint && (box == m_layerBox || box == m_plfBox)) {
        PaintComboFace(box);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TEquipmentPanel::PaintComboFace(QComboBox* box)
{
    QStylePainter painter(box);
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    // The face is drawn as non-editable, with frame and all sub-controls, so the arrow stays.
    opt.editable = false;
    opt.frame = true;
    opt.subControls = QStyle::SC_All;
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    const int index = box->currentIndex();
    // With no current item, only the frame and arrow show.
    if (index < 0)
        return;
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
    // The current item is drawn into the edit field with editPart set, so the swatch starts at x =
    // 4.
    PaintGroupRow(painter, field, box->font(), box->itemText(index), ItemColor(box, index), true, false,
                  box->isEnabled(), index == MarkedRow(box));
}
