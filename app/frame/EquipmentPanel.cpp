#include "app/frame/EquipmentPanel.h"

#include "app/common/ToolIcons.h"
#include "app/frame/MainUnit.h"
#include "app/grids/GridDocument.h"
#include "app/grids/GridPaint.h"
#include "app/grids/MineGrids.h"
#include "model/canvas/PainterCanvas.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/symbols/DeviceGlyphs.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QToolButton>

#include <algorithm>

namespace {

TColor ItemColor(const QComboBox* box, int index)
{
    return index >= 0 && index < box->count() ? TColor(box->itemData(index).toUInt()) : 0;
}

// One row of a seam or plan-position box: the swatch in the item's colour
// from x = 4 (edit part) or 2 (list) to 30, the text from 32, the mark of
// the default over the swatch.
void PaintGroupRow(QPainter& painter, const QRect& rect, const QFont& font, const QString& text, TColor colour,
                   bool editPart, bool selected, bool enabled, bool marked)
{
    TPainterCanvas canvas(painter);
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = selected ? clHighlight : clWindow;
    const TRect row = ToTRect(rect);
    canvas.FillRect(row);
    SetCanvasFont(canvas, font, 0, !enabled ? clGrayText : selected ? clHighlightText : clWindowText);
    canvas.Brush.Style = bsClear;
    const int textHeight = canvas.TextHeight(QStringLiteral("Wy"));
    canvas.TextOut(row.Left + 32, row.Top + (row.Bottom - row.Top - textHeight) / 2, text);
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = colour;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = selected ? clHighlightText : clWindowText;
    const TRect swatch{row.Left + (editPart ? 4 : 2), row.Top + 1, row.Left + 30, row.Bottom - 1};
    canvas.Rectangle(swatch);
    if (marked) {
        const QPixmap bird = ToolIcon(QStringLiteral("bird")).pixmap(std::max(1, std::min(16, rect.height() - 2)));
        painter.drawPixmap(swatch.Left + 2, swatch.Top + 2, bird);
    }
}

class TGroupRowDelegate : public QStyledItemDelegate {
public:
    TGroupRowDelegate(TEquipmentPanel& panel, QComboBox* box) : QStyledItemDelegate(box), m_panel(panel), m_box(box) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        PaintGroupRow(*painter, option.rect, m_box->font(), index.data(Qt::DisplayRole).toString(),
                      ItemColor(m_box, index.row()), false, option.state & QStyle::State_Selected,
                      m_box->isEnabled(), index.row() == m_panel.MarkedRow(m_box));
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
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
        canvas.Pen.Color = device->Pipe() ? device->Pipe()->Color() : clBlack;
        canvas.MoveTo(x, row.Top);
        canvas.LineTo(x, row.Bottom);
        x += 11;
        DrawDeviceGlyph(*device, canvas, TPoint{x, mid}, 1.0, clBlack, 1);
        x += 11;
        QString text = QString::number(device->Number());
        if (!device->Model().isEmpty())
            text += QStringLiteral("  -  ") + device->Model();
        SetCanvasFont(canvas, m_list->font(), 0,
                      !m_list->isEnabled() ? clGrayText : selected ? clHighlightText : clWindowText);
        canvas.Brush.Style = bsClear;
        canvas.TextOut(x, row.Top + (row.Bottom - row.Top - canvas.TextHeight(text)) / 2, text);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(m_list->viewport()->width(), TEquipmentPanel::DeviceRowHeight);
    }

private:
    TEquipmentPanel& m_panel;
    QListWidget* m_list;
};

} // namespace

QStringList EquipmentPopupItems()
{
    return {QStringLiteral("actEditLayers"), QStringLiteral("actEditPLF"),    QStringLiteral("-"),
            QStringLiteral("actAddDevice"),  QStringLiteral("actEditDevice"), QStringLiteral("actDelDevice"),
            QStringLiteral("-"),             QStringLiteral("actEditPipe"),   QStringLiteral("actAllDevices"),
            QStringLiteral("-")};
}

TEquipmentPanel::TEquipmentPanel(TMainForm& frame) : QObject(&frame), m_frame(frame)
{
    m_menu = new QMenu(frame.RightPanel());
    m_menu->setObjectName(QStringLiteral("mnuEquipment"));
    for (QComboBox* box : {frame.LayerBox(), frame.PLFBox()}) {
        box->setItemDelegate(new TGroupRowDelegate(*this, box));
        box->installEventFilter(this);
    }
    frame.DevBox()->setItemDelegate(new TDeviceRowDelegate(*this, frame.DevBox()));
    frame.DevBox()->setUniformItemSizes(true);

    connect(frame.LayerBox(), &QComboBox::activated, this, &TEquipmentPanel::LayerChosen);
    connect(frame.PLFBox(), &QComboBox::activated, this, &TEquipmentPanel::PLFChosen);
    connect(frame.LockLayerButton(), &QToolButton::clicked, this, &TEquipmentPanel::LockLayerToggled);
    connect(frame.LockPLFButton(), &QToolButton::clicked, this, &TEquipmentPanel::LockPLFToggled);
    connect(frame.DevTypeBox(), &QComboBox::currentIndexChanged, this, &TEquipmentPanel::FilterChanged);
    for (QWidget* w : std::initializer_list<QWidget*>{frame.LayerBox(), frame.PLFBox(), frame.DevTypeBox(),
                                                      frame.DevBox()}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint& pos) {
            PreparePopup(w);
            m_menu->exec(w->mapToGlobal(pos));
        });
    }
}

TEquipmentPanel::~TEquipmentPanel() = default;

TGridDocument* TEquipmentPanel::Document() const
{
    IFrameDocument* doc = m_frame.GetActiveChild();
    return doc ? doc->GridDocument() : nullptr;
}

void TEquipmentPanel::FillLayerAndPLFCombos(const TMine& mine)
{
    auto fill = [](QComboBox* box, const TMineObjectList& groups) {
        const QSignalBlocker block(box);
        box->clear();
        box->addItem(QStringLiteral("Не определен"), 0u);
        for (const TMineObject* o : groups) {
            const auto* g = static_cast<const TCustomLayer*>(o);
            box->addItem(g->Name(), uint(g->Color()));
        }
    };
    fill(m_frame.LayerBox(), mine.Layers());
    fill(m_frame.PLFBox(), mine.PLFPositions());
}

void TEquipmentPanel::ShowBranchDevices(TGridDocument& doc, TBranch* working)
{
    const bool hasRows = doc.PageIndex() == 0 ? doc.BranchList().Count() > 0 : working != nullptr;
    QComboBox* layer = m_frame.LayerBox();
    QComboBox* plf = m_frame.PLFBox();
    if (!working || !hasRows) {
        m_frame.DevBox()->clear();
        layer->setCurrentIndex(-1);
        plf->setCurrentIndex(-1);
        return;
    }
    FillDevices(working);
    auto show = [](QComboBox* box, int index) { box->setCurrentIndex(index + 1 < box->count() ? index + 1 : -1); };
    show(layer, working->LayerIndex());
    show(plf, working->PLFIndex());
}

void TEquipmentPanel::UpdateRightPanel(bool pageHasRows)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_frame.LayerBox(), m_frame.LockLayerButton(),
                                                      m_frame.PLFBox(), m_frame.LockPLFButton(),
                                                      m_frame.DevTypeBox(), m_frame.DevBox()})
        w->setEnabled(pageHasRows);
}

TBranch* TEquipmentPanel::ShownWorking() const
{
    // The list always shows the current working of the active document.
    TGridDocument* doc = Document();
    if (!doc)
        return nullptr;
    if (doc->PageIndex() == 1)
        return doc->CurrentResultBranch();
    return doc->BranchGrid ? static_cast<TBranch*>(doc->BranchGrid->CurrentObject()) : nullptr;
}

TDevice* TEquipmentPanel::DeviceAt(int row) const
{
    TBranch* w = ShownWorking();
    const int kind = std::max(0, m_frame.DevTypeBox()->currentIndex());
    return w && row >= 0 ? FindBranchDevice(w, kind, row) : nullptr;
}

void TEquipmentPanel::FillDevices(const TBranch* w)
{
    QListWidget* list = m_frame.DevBox();
    list->clear();
    if (!w)
        return;
    const int kind = std::max(0, m_frame.DevTypeBox()->currentIndex());
    QStringList lines;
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
        m_frame.DevBox()->clear();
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
    if (sel.Count() == 0 && doc->BranchList().Count() == 0)
        return;
    std::vector<TBranch*> targets;
    if (sel.Count() > 0) {
        for (TMineObject* o : sel)
            if (auto* w = dynamic_cast<TBranch*>(o))
                targets.push_back(w);
    } else if (doc->BranchGrid) {
        if (auto* w = static_cast<TBranch*>(doc->BranchGrid->CurrentObject()))
            targets.push_back(w);
    }
    for (TBranch* w : targets) {
        if (layer)
            w->SetLayerIndex(index - 1);
        else
            w->SetPLFIndex(index - 1);
    }
    QToolButton* lock = layer ? m_frame.LockLayerButton() : m_frame.LockPLFButton();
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
    QComboBox* box = layer ? m_frame.LayerBox() : m_frame.PLFBox();
    const int value = pressed ? std::max(-1, box->currentIndex() - 1) : -1;
    (layer ? doc->DefaultLayer() : doc->DefaultPLF()) = value;
    box->update();
}

int TEquipmentPanel::MarkedRow(const QComboBox* box) const
{
    TGridDocument* doc = Document();
    if (!doc)
        return -1;
    return (box == m_frame.LayerBox() ? doc->DefaultLayer() : doc->DefaultPLF()) + 1;
}

void TEquipmentPanel::DocumentsChanged()
{
    if (m_frame.DocumentCount() == 0)
        m_frame.EnableDevicePanel(false);
}

void TEquipmentPanel::PreparePopup(QWidget* over)
{
    m_menu->clear();
    const bool groups = over == m_frame.LayerBox() || over == m_frame.PLFBox();
    const QStringList items = groups ? QStringList{QStringLiteral("actEditLayers"), QStringLiteral("actEditPLF")}
                                     : QStringList{QStringLiteral("actAddDevice"), QStringLiteral("actEditDevice"),
                                                   QStringLiteral("actDelDevice"), QStringLiteral("-"),
                                                   QStringLiteral("actEditPipe"), QStringLiteral("actAllDevices")};
    for (const QString& name : items) {
        if (name == QLatin1String("-"))
            m_menu->addSeparator();
        else if (QAction* a = m_frame.Action(name))
            m_menu->addAction(a);
    }
}

bool TEquipmentPanel::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QComboBox*>(watched);
    if (box && event->type() == QEvent::Paint && (box == m_frame.LayerBox() || box == m_frame.PLFBox())) {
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
    opt.editable = false;
    opt.frame = true;
    opt.subControls = QStyle::SC_All;
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    const int index = box->currentIndex();
    if (index < 0)
        return;
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
    PaintGroupRow(painter, field, box->font(), box->itemText(index), ItemColor(box, index), true, false,
                  box->isEnabled(), index == MarkedRow(box));
}
