/*
 * Builds and runs the modal equipment dialog. A left grid lists the workings that pass the layer
 * and PLF filters. The right grid lists the devices on those workings that pass the pipe, kind and
 * per-kind check-box filters. The form keeps both lists, and the grids read their cells and
 * painting back through GetBranchCellText, GetDevCellText and PaintCell. A filter change runs
 * FilterRefresh, which calls FilterBranches and/or FilterDevices, then UpdateDevGrid and
 * UpdateButtons. Presses, releases and keys in the grids return through CellPressed, CellReleased
 * and GridKey, which mark rows or sort. A static session carries the filters, bounds and device
 * row from one opening to the next: done writes it and PrepareForDocument reads it.
 */
#include "editors/equipment/AllDevUnit.h"

#include "app/common/ControlUtils.h"
#include "app/common/Help.h"
#include "app/common/WindowFurniture.h"
#include "app/grids/GridPaint.h"
#include "app/grids/MineGrids.h"
#include "app/ports/DocumentWindow.h"
#include "app/ports/FrameWindow.h"
#include "app/ports/Printing.h"
#include "editors/devices/EditDeviceUnit.h"
#include "editors/equipment/AllDevGrid.h"
#include "model/base/MessageService.h"
#include "model/canvas/GridCells.h"
#include "model/canvas/PainterCanvas.h"
#include "model/document/ColumnValues.h"
#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/Pipe.h"
#include "model/settings/Config.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Pixel widths of the fixed column in the working grid (pipe stripes plus row number) and in the
// device grid.
constexpr int BranchFixedWidth = 64;
constexpr int DevFixedWidth = 40;
// Cap on the left splitter pane's starting width, however wide the working grid's columns add up
// to.
constexpr int MaxBranchPaneWidth = 560;
// The working grid's columns after the fixed one.
constexpr int BranchParams[] = {bpNum, bpNumS, bpNumE, bpL, bpAngle, bpRemark};
// One fixed column plus six parameter columns gives 7; column c >= 1 shows BranchParams[c - 1].
constexpr int BranchColCount = 1 + int(std::size(BranchParams));
// Where the pipe lines stand in the working grid's fixed column.
constexpr int PipeLineX[] = {5, 11, 17};
// The gas stripe's offset; the row number is drawn from GasLineX + 3 = 26 pixels in, to the right
// of every stripe.
constexpr int GasLineX = 23;
constexpr int TabChars = 6;

// Function-local static, so it is built on first use; it keeps a copy of the last printout made
// without a printing port.
TDevicePrintout& LastPrintout()
{
    static TDevicePrintout printout;
    return printout;
}

// Counts how many printouts went to LastPrintout, read back by DevicePrintoutCount.
int& PrintoutCount()
{
    static int count = 0;
    return count;
}

// Text with its tabs at stops every TabChars average characters, from 2
// pixels in; clipped to the cell.
void DrawTabbedText(TCanvas& canvas, const TRect& cell, const QString& text, int alignment)
{
    // Tabbed text goes to the shared cell helper with TabChars; only untabbed text takes the
    // single-line path below.
    if (text.contains(u'\t')) {
        DrawTabbedCellText(canvas, cell, text, TabChars);
        return;
    }
    // Insets the text by 2 pixels left and right and by 1 pixel top and bottom. The alignment code
    // maps 2 to right, 1 to centre and anything else to left.
    TRect r{cell.Left + 2, cell.Top + 1, cell.Right - 2, cell.Bottom - 1};
    const unsigned flags = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    canvas.DrawText(text, r, flags | (alignment == 2 ? DT_RIGHT : alignment == 1 ? DT_CENTER : DT_LEFT));
}

// Slots below DevListGasSlot take the water pipe of that index, which may be null. Any other slot
// takes the first non-water pipe, or null when the working has none.
TPipe* SlotPipe(TBranch& working, int slot)
{
    const TPipeList& pipes = working.Pipes();
    if (slot >= 0 && slot < DevListGasSlot)
        return pipes.Water(slot);
    for (TPipe* p : pipes)
        if (!p->IsWater())
            return p;
    return nullptr;
}

} // namespace

// One session for the whole process, kept between dialogs; done fills it and PrepareForDocument
// and ShowPrepared read it.
TDevListSession& DevListSession()
{
    static TDevListSession session;
    return session;
}

// Uses the document's printing port when it has one; without one, the printout is only recorded by
// the overload below.
void ExecutePrintDevicesForm(IDocumentWindow& document, const TDevicePrintout& printout)
{
    if (IPrinting* printing = document.Printing())
        printing->PrintDevices(document, printout);
    else
        ExecutePrintDevicesForm(printout);
}

// Stores a copy and bumps the count; LastDevicePrintout and DevicePrintoutCount expose both.
void ExecutePrintDevicesForm(const TDevicePrintout& printout)
{
    LastPrintout() = printout;
    ++PrintoutCount();
}

const TDevicePrintout& LastDevicePrintout()
{
    return LastPrintout();
}

int DevicePrintoutCount()
{
    return PrintoutCount();
}

// Both info lists are bound to the document's mine; the grids' cell callbacks read them through
// BranchAt and DeviceAt.
TAllDevForm::TAllDevForm(IDocumentWindow& document, TAllDevServices services, QWidget* parent)
    : QDialog(parent), m_document(document), m_services(std::move(services)),
      m_shownBranches(std::make_unique<TInfoBranchList>(&document.Mine())),
      m_shownDevices(std::make_unique<TInfoDeviceList>(&document.Mine()))
{
    // Services left empty get defaults, so later calls through m_services need no null checks.
    if (!m_services.EditDevice)
        m_services.EditDevice = [](TBranch* b, TDevice*& d, int hint, TPipe* p, IDocumentWindow* doc) {
            return ::EditDevice(b, d, hint, p, doc);
        };
    // The default captures this and prints through the document reference held by the form, so it
    // is valid only while the form exists.
    if (!m_services.PrintDevices)
        m_services.PrintDevices = [this](const TDevicePrintout& p) {
            ExecutePrintDevicesForm(m_document, p);
        };
    setObjectName(QStringLiteral("AllDevForm"));
    setWindowTitle(QStringLiteral("Все оборудование"));
    SetHelpContext(this, HelpContext);
    setSizeGripEnabled(true);
    // Controls are built before the resize, so the splitter sizes set in BuildControls use
    // DesignedWidth.
    BuildControls();
    resize(DesignedWidth, DesignedHeight);
}

TAllDevForm::~TAllDevForm()
{
    // The grids outlive this body (the base class deletes its children, and
    // hides them first when shown): they must not ask for cells of lists
    // that are about to go.
    m_branchGrid->Detach();
    m_devGrid->Detach();
}

void TAllDevForm::BuildControls()
{
    // Non-collapsible children keep both panes on screen whichever way the splitter is dragged.
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);

    m_branchGrid = new TAllDevGrid(*this, TAllDevGrid::TKind::Branches, splitter);
    // Starts at the minimum of a header row plus one data row; FilterBranches resizes the grid to
    // the real count.
    m_branchGrid->SetSize(2, BranchColCount);
    m_branchGrid->SetColWidth(0, BranchFixedWidth);
    // Widths come from the document's column records, at least 20 pixels each; a column without a
    // record keeps the grid's default width.
    for (int c = 1; c < BranchColCount; ++c)
        if (const TColumnInfo* rec = BranchColumnRecord(c))
            m_branchGrid->SetColWidth(c, std::max(20, int(rec->Width)));

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(6, 0, 0, 0);

    // The group title carries the device count, 0 until the first UpdateDevGrid.
    m_filterGroup = new QGroupBox(DeviceFilterCaption(0), right);
    auto* filters = new QGridLayout(m_filterGroup);
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, m_filterGroup);
        l->setBuddy(buddy);
        return l;
    };
    m_pipeBox = new QComboBox(m_filterGroup);
    m_pipeBox->setObjectName(QStringLiteral("PipeBox"));
    // The item index is the pipe slot used by Filter and SlotPipe.
    m_pipeBox->addItems({QStringLiteral("Пожарно-оросительный"), QStringLiteral("Водоотливный"),
                         QStringLiteral("Воздухопровод"), QStringLiteral("Газопровод")});
    m_kindBox = new QComboBox(m_filterGroup);
    m_kindBox->setObjectName(QStringLiteral("KindBox"));
    // Item 0 is dkAll, then ListedKinds in order; Kind() maps the index back through ListedKinds,
    // not through the item data.
    m_kindBox->addItem(DeviceFilterText(dkAll), dkAll);
    for (TDeviceKind kind : ListedKinds())
        m_kindBox->addItem(DeviceFilterText(kind), int(kind));
    m_layerBox = new QComboBox(m_filterGroup);
    m_layerBox->setObjectName(QStringLiteral("LayerBox"));
    CopyFrameBox(m_layerBox, true);
    m_plfBox = new QComboBox(m_filterGroup);
    m_plfBox->setObjectName(QStringLiteral("PLFBox"));
    CopyFrameBox(m_plfBox, false);
    // The & marks mnemonics that move focus to the buddy box.
    filters->addWidget(label(QStringLiteral("&Труб."), m_pipeBox), 0, 0);
    filters->addWidget(m_pipeBox, 0, 1);
    filters->addWidget(label(QStringLiteral("&Пласт"), m_layerBox), 0, 2);
    filters->addWidget(m_layerBox, 0, 3);
    filters->addWidget(label(QStringLiteral("&Устр."), m_kindBox), 1, 0);
    filters->addWidget(m_kindBox, 1, 1);
    filters->addWidget(label(QStringLiteral("П&ЛА"), m_plfBox), 1, 2);
    filters->addWidget(m_plfBox, 1, 3);
    filters->setColumnStretch(1, 1);
    filters->setColumnStretch(3, 1);

    // One page per kind code; "Все" and the gas kinds have nothing on theirs.
    m_pages = new QStackedWidget(m_filterGroup);
    m_pages->setObjectName(QStringLiteral("SubFilterPages"));
    // Each call appends a page, so a page's index is its call order; FilterRefresh uses the kind
    // code as that index, so the calls must follow the kind codes.
    auto page = [this](std::initializer_list<QWidget*> widgets) {
        auto* p = new QWidget(m_pages);
        auto* l = new QHBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        for (QWidget* w : widgets) {
            w->setParent(p);
            l->addWidget(w);
        }
        l->addStretch(1);
        m_pages->addWidget(p);
    };
    // Check boxes and buttons are made without a parent; page() reparents them into their page.
    auto check = [](const QString& text, bool checked) {
        auto* c = new QCheckBox(text);
        c->setChecked(checked);
        return c;
    };
    auto button = [](const QString& text) { return new QPushButton(text); };
    m_pumpsOn = check(QStringLiteral("Включенные"), true);
    m_pumpsOff = check(QStringLiteral("Отключенные"), true);
    m_pumpsOffAll = button(QStringLiteral("Отключить все"));
    m_reducersOn = check(QStringLiteral("Включенные"), true);
    m_reducersOff = check(QStringLiteral("Отключенные"), true);
    m_reducersOffAll = button(QStringLiteral("Отключить все"));
    m_onlyClosed = check(QStringLiteral("Только закрытые"), false);
    m_openAll = button(QStringLiteral("Открыть все"));
    m_onlyConsumers = check(QStringLiteral("Только потребители"), false);
    m_closeAll = button(QStringLiteral("Закрыть все"));
    m_withoutBypass = check(QStringLiteral("Без обвода"), true);
    m_withBypass = check(QStringLiteral("С обводом"), true);
    // Indices 0 to 5 must stay in this order to match the kind codes named in the trailing
    // comments.
    page({}); // 0 all
    page({m_pumpsOn, m_pumpsOff, m_pumpsOffAll}); // 1 pumps
    page({m_reducersOn, m_reducersOff, m_reducersOffAll}); // 2 reducers
    page({m_onlyClosed, m_openAll}); // 3 gates
    page({m_onlyConsumers, m_closeAll}); // 4 cranes
    page({m_withoutBypass, m_withBypass}); // 5 reservoirs
    // The gas kinds have no conditions; their pages keep the index the code.
    for (const TDeviceKindTraits& t : DeviceKindTable)
        if (IsGasKind(t.Kind))
            page({});
    filters->addWidget(m_pages, 2, 0, 1, 4);
    rightLayout->addWidget(m_filterGroup);

    // The device grid gets stretch 1, so it takes the height the filter group and buttons leave.
    m_devGrid = new TAllDevGrid(*this, TAllDevGrid::TKind::Devices, right);
    rightLayout->addWidget(m_devGrid, 1);

    auto* buttons = new QHBoxLayout;
    // Each command button is non-auto-default and wired to its form slot; the pointer is written
    // back through the reference.
    auto command = [&](QPushButton*& b, const QString& text, const char* name, void (TAllDevForm::*run)()) {
        b = new QPushButton(text, right);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, run);
        buttons->addWidget(b);
    };
    command(m_add, QStringLiteral("&Добавить"), "AddButton", &TAllDevForm::AddClick);
    command(m_edit, QStringLiteral("П&равка"), "EditButton", &TAllDevForm::EditClick);
    command(m_delete, QStringLiteral("&Удалить"), "DeleteButton", &TAllDevForm::DeleteClick);
    buttons->addSpacing(8);
    command(m_toTable, QStringLiteral("В &таблицу"), "ToTableButton", &TAllDevForm::ToTableClick);
    command(m_toSchema, QStringLiteral("На схему"), "ToSchemaButton", &TAllDevForm::ToSchemaClick);
    buttons->addSpacing(8);
    command(m_print, QStringLiteral("&Печать"), "PrintButton", &TAllDevForm::PrintClick);
    buttons->addStretch(1);
    // Close runs reject, which passes through done, so the session is saved on this path too.
    command(m_close, QStringLiteral("&Закрыть"), "CloseButton", &TAllDevForm::reject);
    rightLayout->addLayout(buttons);

    splitter->addWidget(m_branchGrid);
    splitter->addWidget(right);
    // Only the right pane grows when the window is resized; the working grid keeps its width.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // The working grid shows all its columns when the window allows.
    int paneWidth =
        2 * m_branchGrid->frameWidth() + m_branchGrid->verticalScrollBar()->sizeHint().width() + 2;
    for (int c = 0; c < BranchColCount; ++c)
        paneWidth += m_branchGrid->ColWidth(c);
    paneWidth = std::min(paneWidth, MaxBranchPaneWidth);
    splitter->setSizes({paneWidth, DesignedWidth - paneWidth});
    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    main->addWidget(splitter);

    connect(m_pipeBox, &QComboBox::currentIndexChanged, this, [this] {
        SetComboDropWidth(m_pipeBox, 0);
        FilterRefresh(false);
        m_kindBox->update();
    });
    connect(m_kindBox, &QComboBox::currentIndexChanged, this, [this] {
        SetComboDropWidth(m_kindBox, 0);
        FilterRefresh(false);
    });
    // Layer and PLF choices decide which workings are shown, so they refilter branches as well as
    // devices.
    for (QComboBox* box : {m_layerBox, m_plfBox})
        connect(box, &QComboBox::currentIndexChanged, this, [this, box] {
            SetComboDropWidth(box, 0);
            FilterRefresh(true);
        });
    // The check boxes only narrow devices, so the branch list stays as it is.
    for (QCheckBox* box : {m_pumpsOn, m_pumpsOff, m_reducersOn, m_reducersOff, m_onlyClosed, m_onlyConsumers,
                           m_withoutBypass, m_withBypass})
        connect(box, &QCheckBox::toggled, this, [this] { FilterRefresh(false); });
    // Each mass button maps to its action; MassActionClick asks for confirmation before anything
    // changes.
    const std::pair<QPushButton*, TMassAction> mass[] = {{m_pumpsOffAll, TMassAction::SwitchOffPumps},
                                                         {m_reducersOffAll, TMassAction::SwitchOffReducers},
                                                         {m_openAll, TMassAction::OpenGates},
                                                         {m_closeAll, TMassAction::CloseCranes}};
    for (const auto& [b, action] : mass) {
        b->setAutoDefault(false);
        // The action is captured by value, because the loop's binding does not outlive the
        // iteration.
        connect(b, &QPushButton::clicked, this, [this, a = action] { MassActionClick(a); });
    }
}

// The blocker keeps filling the box from emitting currentIndexChanged.
void TAllDevForm::CopyFrameBox(QComboBox* box, bool layers)
{
    const QSignalBlocker block(box);
    int current = 0;
    // The document's panel choices are preferred when it offers any; a negative current index
    // falls back to item 0.
    const QStringList choices = m_document.PanelChoices(layers, current);
    if (!choices.isEmpty()) {
        box->addItems(choices);
        box->setCurrentIndex(std::max(0, current));
        return;
    }
    // Fallback list: item 0 is the undefined entry and item i names the (i - 1)th layer or PLF
    // position of the mine.
    box->addItem(QStringLiteral("Не определен"));
    const TMine& mine = m_document.Mine();
    const TMineObjectList& groups = layers ? static_cast<const TMineObjectList&>(mine.Layers())
                                           : static_cast<const TMineObjectList&>(mine.PLFPositions());
    for (const TMineObject* o : groups)
        box->addItem(static_cast<const TCustomLayer*>(o)->Name());
    box->setCurrentIndex(0);
}

// ---- preparing and closing

void TAllDevForm::PrepareForDocument()
{
    // Signals are blocked while the four boxes are restored, so they do not trigger four
    // refreshes; one FilterRefresh follows below. The clamp covers a stored index beyond the
    // current item count.
    const TDevListSession& s = DevListSession();
    {
        const QSignalBlocker b1(m_kindBox), b2(m_onlyClosed), b3(m_onlyConsumers), b4(m_pipeBox);
        m_kindBox->setCurrentIndex(std::clamp(s.KindIndex, 0, m_kindBox->count() - 1));
        m_onlyClosed->setChecked(s.OnlyClosed);
        m_onlyConsumers->setChecked(s.OnlyConsumers);
        m_pipeBox->setCurrentIndex(std::clamp(s.PipeIndex, 0, m_pipeBox->count() - 1));
    }
    // Branches are filtered first, so ToggleSelectAll acts on the workings now shown; the views
    // are then told that the marks changed.
    FilterBranches();
    ToggleSelectAll(*m_shownBranches);
    m_document.State().NotifyViewsChanged(vcGrids);
    // Resets the sort to number order before FilterDevices runs inside FilterRefresh, so the first
    // listing is sorted.
    m_sortCompare = TDevSort::Number;
    FilterRefresh(false);
    // Restores the saved device row only when it is still a data row (1 to count) after filtering.
    if (s.DeviceRow >= 1 && s.DeviceRow < m_devGrid->RowCount())
        m_devGrid->SetRow(s.DeviceRow);
}

// Opens on the given devices. All four filter boxes go to item 0 without signals, every branch and
// device mark in the selection is cleared, and then each given device and its working are marked.
// Null entries are skipped.
void TAllDevForm::PrepareForDevices(const std::vector<TDevice*>& devices)
{
    for (QComboBox* box : {m_layerBox, m_plfBox, m_pipeBox, m_kindBox}) {
        const QSignalBlocker block(box);
        box->setCurrentIndex(0);
    }
    TSelectionList& selection = m_document.Mine().Selection();
    selection.RemoveClass<TBranch>();
    selection.RemoveClass<TDevice>();
    for (TDevice* d : devices) {
        if (!d)
            continue;
        d->SetSelected(true);
        if (d->Branch())
            d->Branch()->SetSelected(true);
    }
    m_document.State().NotifyViewsChanged(vcGrids);
    // Refilters branches too, because the layer and PLF boxes were reset above.
    FilterRefresh(true);
}

// Overrides done, so accept, reject and Jump's accept all store the filters, geometry and current
// device row for the next opening.
void TAllDevForm::done(int result)
{
    TDevListSession& s = DevListSession();
    s.KindIndex = m_kindBox->currentIndex();
    s.OnlyClosed = m_onlyClosed->isChecked();
    s.OnlyConsumers = m_onlyConsumers->isChecked();
    s.PipeIndex = m_pipeBox->currentIndex();
    s.Bounds = geometry();
    s.DeviceRow = m_devGrid->Row();
    QDialog::done(result);
}

// ---- filters

int TAllDevForm::Kind() const
{
    // The index is clamped to 0..ListedKinds().size(); 0 means dkAll and i means ListedKinds()[i -
    // 1]. Example: index 2 gives the second listed kind.
    const int i = std::clamp(m_kindBox->currentIndex(), 0, int(ListedKinds().size()));
    return i == 0 ? dkAll : ListedKinds()[std::size_t(i - 1)];
}

TDeviceFilter TAllDevForm::Filter() const
{
    TDeviceFilter f;
    // A box with no current item (-1) counts as slot 0.
    f.PipeSlot = std::max(0, m_pipeBox->currentIndex());
    f.Kind = Kind();
    f.PumpsOn = m_pumpsOn->isChecked();
    f.PumpsOff = m_pumpsOff->isChecked();
    f.ReducersOn = m_reducersOn->isChecked();
    f.ReducersOff = m_reducersOff->isChecked();
    f.OnlyClosed = m_onlyClosed->isChecked();
    f.OnlyConsumers = m_onlyConsumers->isChecked();
    f.WithoutBypass = m_withoutBypass->isChecked();
    f.WithBypass = m_withBypass->isChecked();
    return f;
}

void TAllDevForm::FilterRefresh(bool branchesToo)
{
    // Re-entry while a refresh runs, e.g. from signals raised by grid or box updates inside it, is
    // dropped.
    if (m_refreshing)
        return;
    m_refreshing = true;
    // Fire engines have no page of their own.
    const int kind = Kind();
    // The kind code doubles as the page index; a code at or beyond the page count shows the empty
    // page 0.
    m_pages->setCurrentIndex(kind < m_pages->count() ? kind : 0);
    if (branchesToo)
        FilterBranches();
    // Devices are always refiltered, and UpdateDevGrid(true) lays out the columns again for the
    // possibly new kind.
    FilterDevices();
    UpdateDevGrid(true);
    UpdateButtons();
    m_refreshing = false;
}

void TAllDevForm::FilterBranches()
{
    ::FilterBranches(m_document.Mine(), std::max(0, m_layerBox->currentIndex()),
                     std::max(0, m_plfBox->currentIndex()), *m_shownBranches);
    // Rows are the shown workings plus the header row; the column count does not change.
    m_branchGrid->SetSize(m_shownBranches->Count() + 1, BranchColCount);
    m_branchGrid->CellsChanged();
}

void TAllDevForm::FilterDevices()
{
    ::FilterDevices(*m_shownBranches, Filter(), *m_shownDevices);
    // Sorting is skipped when no sort is chosen or nothing is listed.
    if (m_sortCompare != TDevSort::None && !m_shownDevices->IsEmpty())
        SortDevices(*m_shownDevices, m_sortCompare);
    UpdateButtons();
}

void TAllDevForm::UpdateDevGrid(bool columnReset)
{
    m_filterGroup->setTitle(DeviceFilterCaption(m_shownDevices->Count()));
    const int rows = m_shownDevices->Count() + 1;
    // Columns are laid out again on request or before the first layout (m_layoutKind < 0);
    // otherwise only the row count changes and user-set widths are kept.
    if (columnReset || m_layoutKind < 0) {
        m_layoutKind = Kind();
        const std::vector<TDevColumn>& columns = DeviceGridColumns(m_layoutKind);
        m_devGrid->SetSize(rows, int(columns.size()) + 1);
        m_devGrid->SetColWidth(0, DevFixedWidth);
        // Sets every column but the last; FitLastDevColumn sizes that one. Example: 4 columns make
        // 5 grid columns, c runs 0 to 2 and sets columns 1 to 3, and column 4 is fitted.
        for (int c = 0; c + 1 < int(columns.size()); ++c)
            m_devGrid->SetColWidth(c + 1, columns[std::size_t(c)].Width);
        FitLastDevColumn();
    } else {
        m_devGrid->SetSize(rows, m_devGrid->ColCount());
    }
    m_devGrid->CellsChanged();
}

void TAllDevForm::FitLastDevColumn()
{
    // Only data columns are fitted; a grid of the fixed column alone is left as it is.
    const int last = m_devGrid->ColCount() - 1;
    if (last < 1)
        return;
    int used = 0;
    for (int c = 0; c < last; ++c)
        used += m_devGrid->ColWidth(c);
    // Takes the viewport width minus the other widths and one pixel per column. Example: 500 - 260
    // - 4 = 236. A width that is not positive falls back to 300.
    const int rest = m_devGrid->viewport()->width() - used - m_devGrid->ColCount();
    m_devGrid->SetColWidth(last, rest > 0 ? rest : 300);
}

void TAllDevForm::UpdateButtons()
{
    // Add needs at least one shown working; the other commands also need a listed device; the
    // device grid is hidden while no working is shown.
    const bool branches = !m_shownBranches->IsEmpty();
    const bool devices = branches && !m_shownDevices->IsEmpty();
    m_add->setEnabled(branches);
    for (QPushButton* b : {m_edit, m_toTable, m_toSchema, m_delete, m_print})
        b->setEnabled(devices);
    m_devGrid->setVisible(branches);
}

// ---- cells

const TColumnInfo* TAllDevForm::BranchColumnRecord(int col) const
{
    // Columns 1 to 6 map to BranchParams; null when outside that range or when the document has no
    // column for the parameter.
    if (col < 1 || col >= BranchColCount)
        return nullptr;
    const TColumnArray& cols = m_document.Columns(TColumnGroup::Branch);
    const int i = cols.IndexOfParam(BranchParams[col - 1]);
    return i >= 0 ? &cols[i] : nullptr;
}

const TDevColumn* TAllDevForm::DevColumn(int col) const
{
    // Reads the layout kind rather than the current kind, so cells always match the columns laid
    // out; before the first layout it uses 0.
    const std::vector<TDevColumn>& columns = DeviceGridColumns(std::max(0, m_layoutKind));
    return col >= 1 && col <= int(columns.size()) ? &columns[std::size_t(col - 1)] : nullptr;
}

TBranch* TAllDevForm::BranchAt(int row) const
{
    // Data rows start at 1; row 0 and rows past the list give null.
    return row >= 1 && row <= m_shownBranches->Count() ? (*m_shownBranches)[row - 1] : nullptr;
}

TDevice* TAllDevForm::DeviceAt(int row) const
{
    return row >= 1 && row <= m_shownDevices->Count() ? (*m_shownDevices)[row - 1] : nullptr;
}

TDevice* TAllDevForm::CurrentDevice() const
{
    return DeviceAt(m_devGrid->Row());
}

// The header row shows "ВСЕ" in the corner and the column captions; data rows show the row number
// in the fixed column and field text elsewhere. Rows without a device are blank.
QString TAllDevForm::GetDevCellText(int col, int row) const
{
    if (row == 0) {
        if (col == 0)
            return QStringLiteral("ВСЕ");
        const TDevColumn* c = DevColumn(col);
        return c ? c->Caption : QString();
    }
    const TDevice* d = DeviceAt(row);
    if (!d)
        return QString();
    if (col == 0)
        return QString::number(row);
    const TDevColumn* c = DevColumn(col);
    return c ? DeviceFieldText(*d, c->Field) : QString();
}

QString TAllDevForm::GetBranchCellText(int col, int row) const
{
    if (row == 0) {
        if (col == 0)
            return QStringLiteral("ВСЕ");
        const TColumnInfo* rec = BranchColumnRecord(col);
        // The header text is the caption followed by the units line of the record.
        return rec ? rec->Caption + rec->UnitsLine : QString();
    }
    const TBranch* b = BranchAt(row);
    if (!b)
        return QString();
    if (col == 0)
        return QString::number(row);
    const TColumnInfo* rec = BranchColumnRecord(col);
    return rec ? BranchCellText(*b, *rec) : QString();
}

void TAllDevForm::PaintCell(const TAllDevGrid& grid, QPainter& painter, const QRect& rect, int col,
                            int row) const
{
    // Header and fixed cells are drawn as button-face cells, sunken while pressed, with the corner
    // in blue. Data cells take the current-row, selected or plain style from the grid config.
    const bool devices = grid.Kind() == TAllDevGrid::TKind::Devices;
    const QString text = devices ? GetDevCellText(col, row) : GetBranchCellText(col, row);
    const QFont font = GridFont();
    TPainterCanvas canvas(painter);
    canvas.Brush.Style = bsSolid;
    if (row == 0 || col == 0) {
        // The pressed state is set by CellPressed and cleared by CellReleased, so only the cell
        // being held looks down.
        const bool down = m_pressedGrid == &grid && m_pressedCol == col && m_pressedRow == row;
        SetCanvasFont(canvas, font, 0, row == 0 && col == 0 ? clBlue : clWindowText);
        canvas.Brush.Color = clBtnFace;
        // The painter grows a header cell by the grid line to the right and bottom.
        const TRect r = ToTRect(row == 0 ? rect.adjusted(0, 0, -1, -1) : rect);
        // The header row and the device grid's fixed column show their text as is; the working
        // grid's fixed column draws stripes and the number itself.
        if (row == 0 || devices) {
            DrawHeaderCell(canvas, r, text, down);
            return;
        }
        DrawHeaderCell(canvas, r, QString(), down);
        if (const TBranch* b = BranchAt(row)) {
            auto line = [&](int x, TColor color) {
                canvas.Brush.Color = color;
                canvas.FillRect(TRect{r.Left + x, r.Top + 2, r.Left + x + 2, r.Bottom - 2});
            };
            // One stripe per present water pipe, in its own colour; a window-coloured gas stripe
            // appears when the pipe count exceeds DevListGasSlot.
            for (int k = 0; k < 3; ++k) {
                const TWaterPipe* w = b->Pipes().Water(k);
                if (w && w->Present())
                    line(PipeLineX[k], w->Color());
            }
            if (b->Pipes().Count() > DevListGasSlot)
                line(GasLineX, clWindow);
            canvas.Brush.Color = clBtnFace;
            TRect t{r.Left + GasLineX + 3, r.Top, r.Right - 3, r.Bottom};
            canvas.DrawText(text, t, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        return;
    }
    const TConfig& cfg = GridConfig();
    const TMineObject* object = devices ? static_cast<const TMineObject*>(DeviceAt(row)) : BranchAt(row);
    // The current row's style wins over the selected mark.
    const TCellStyle& style = row == grid.Row()              ? cfg.CurCell
                              : object && object->Selected() ? cfg.SelCell
                                                             : cfg.DataCell;
    SetCanvasFont(canvas, font, style.Style, style.FontColor);
    canvas.Brush.Color = style.Background;
    const TRect r = ToTRect(rect);
    canvas.FillRect(r);
    // Device cells are always left-aligned; working cells use their column record's alignment.
    int alignment = 0;
    if (!devices)
        if (const TColumnInfo* rec = BranchColumnRecord(col))
            alignment = rec->Alignment;
    DrawTabbedText(canvas, r, text, alignment);
}

// ---- grid events

void TAllDevForm::CellPressed(TAllDevGrid& grid, int col, int row)
{
    // Only records the press and repaints; the action waits for the release.
    m_pressedGrid = &grid;
    m_pressedCol = col;
    m_pressedRow = row;
    grid.Repaint();
}

void TAllDevForm::CellReleased(TAllDevGrid& grid, int col, int row, bool over)
{
    // The pressed cell is copied before being cleared, so the action follows the cell where the
    // press began, not where it ended. Nothing runs unless over is true.
    const int pressedCol = m_pressedCol;
    const int pressedRow = m_pressedRow;
    m_pressedGrid = nullptr;
    m_pressedCol = -1;
    m_pressedRow = -1;
    grid.Repaint();
    if (!over)
        return;
    (void)col;
    (void)row;
    const bool devices = grid.Kind() == TAllDevGrid::TKind::Devices;
    // The corner toggles all marks, the header row sorts by its column, and the fixed column
    // toggles the row's mark; data cells do nothing here.
    if (pressedRow == 0 && pressedCol == 0)
        devices ? ToggleAllDevices() : ToggleAllBranches();
    else if (pressedRow == 0)
        devices ? SortDevicesBy(pressedCol) : SortBranches(pressedCol);
    else if (pressedCol == 0)
        devices ? ToggleDeviceMark(pressedRow) : ToggleBranchMark(pressedRow);
}

void TAllDevForm::CellDoubleClicked(TAllDevGrid& grid, int col, int row)
{
    // Edits only from a data cell of the device grid; the fixed column and the header are
    // excluded.
    if (grid.Kind() == TAllDevGrid::TKind::Devices && col >= 1 && DeviceAt(row))
        EditClick();
}

bool TAllDevForm::GridKey(TAllDevGrid& grid, QKeyEvent* event)
{
    const bool devices = grid.Kind() == TAllDevGrid::TKind::Devices;
    // Space marks the current row (device grid only when non-empty). A toggles all: in the device
    // grid with or without Ctrl, in the working grid only with Ctrl. Enter edits the device under
    // the mouse pointer, not the current row. True means the key was handled.
    switch (event->key()) {
    case Qt::Key_Space:
        if (devices) {
            if (!m_shownDevices->IsEmpty())
                ToggleDeviceMark(grid.Row());
        } else {
            ToggleBranchMark(grid.Row());
        }
        return true;
    case Qt::Key_A:
        if (devices) {
            ToggleAllDevices();
            return true;
        }
        if (event->modifiers() & Qt::ControlModifier) {
            ToggleAllBranches();
            return true;
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (devices && grid.HoverRow() >= 1 && grid.HoverCol() >= 1 && DeviceAt(grid.HoverRow())) {
            EditClick();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TAllDevForm::GridCurrentChanged(TAllDevGrid& grid)
{
    grid.Repaint();
    if (grid.Kind() != TAllDevGrid::TKind::Devices)
        return;
    // The device's working becomes the working grid's current row.
    if (const TDevice* d = CurrentDevice()) {
        // When the device's working is not shown (index -1), or is already current, the working
        // grid's row stays.
        const int i = m_shownBranches->IndexOf(d->Branch());
        if (i >= 0 && i + 1 != m_branchGrid->Row())
            m_branchGrid->SetRow(i + 1);
    }
}

void TAllDevForm::GridResized(TAllDevGrid& grid)
{
    // Only the device grid is refitted, and only after its first column layout.
    if (&grid == m_devGrid && m_layoutKind >= 0)
        FitLastDevColumn();
}

// ---- marks and sorting

void TAllDevForm::BranchMarksChanged()
{
    m_branchGrid->Repaint();
    m_document.State().NotifyViewsChanged(vcGrids);
    FilterDevices();
    UpdateDevGrid(false);
}

void TAllDevForm::ToggleBranchMark(int row)
{
    TBranch* b = BranchAt(row);
    if (!b)
        return;
    // Moves the current row to the toggled one before flipping its mark.
    m_branchGrid->SetRow(row);
    b->SetSelected(!b->Selected());
    BranchMarksChanged();
}

void TAllDevForm::ToggleDeviceMark(int row)
{
    TDevice* d = DeviceAt(row);
    if (!d)
        return;
    m_devGrid->SetRow(row);
    d->SetSelected(!d->Selected());
    m_devGrid->Repaint();
}

void TAllDevForm::ToggleAllBranches()
{
    ToggleSelectAll(*m_shownBranches);
    BranchMarksChanged();
}

void TAllDevForm::ToggleAllDevices()
{
    ToggleSelectAll(*m_shownDevices);
    m_devGrid->Repaint();
}

void TAllDevForm::SortBranches(int col)
{
    // Columns 1 to 6 sort by their parameter's key; the false argument is passed for every column.
    if (col < 1 || col >= BranchColCount)
        return;
    m_shownBranches->SortBy(ColumnSortKey(TColumnGroup::Branch, BranchParams[col - 1]), false);
    m_branchGrid->CellsChanged();
}

void TAllDevForm::SortDevicesBy(int col)
{
    // A column without a device column does nothing; FieldSort returning None keeps m_sortCompare.
    const TDevColumn* c = DevColumn(col);
    if (!c)
        return;
    // A column without a sort of its own sorts again with the last one.
    if (const TDevSort sort = FieldSort(c->Field); sort != TDevSort::None)
        m_sortCompare = sort;
    SortDevices(*m_shownDevices, m_sortCompare);
    m_devGrid->CellsChanged();
}

// ---- commands

TBranch* TAllDevForm::CommandBranch() const
{
    // Picks the current device's working. With no devices listed it falls back to the document's
    // current working; with devices listed but none current it gives null.
    if (const TDevice* d = CurrentDevice())
        return d->Branch();
    return m_shownDevices->IsEmpty() ? m_document.GetCurrentBranch() : nullptr;
}

// The extra change flags are joined with vcEquipment for the notice.
void TAllDevForm::DevicesEdited(TBranch*, unsigned changes)
{
    UpdateDevGrid(false);
    UpdateButtons();
    // The frame's panel lists the devices of the document's current working.
    m_document.State().NotifyViewsChanged(vcEquipment | changes);
}

void TAllDevForm::AddClick()
{
    // Returns when no working applies or Add is disabled.
    TBranch* working = CommandBranch();
    if (!working || !m_add->isEnabled())
        return;
    // No gas pipe on the working: nothing to add the device to.
    TPipe* pipe = SlotPipe(*working, std::max(0, m_pipeBox->currentIndex()));
    if (!pipe)
        return;
    TDevice* added = nullptr;
    // A null device asks EditDevice to make one of the current kind on the slot's pipe; the new
    // row is selected only when that succeeded and the device passes the filters.
    const bool ok = m_services.EditDevice(working, added, Kind(), pipe, &m_document);
    // The new device is listed when it passes the filters.
    FilterDevices();
    DevicesEdited(working);
    if (ok && added) {
        const int i = m_shownDevices->IndexOf(added);
        if (i >= 0)
            m_devGrid->SetRow(i + 1);
    }
}

void TAllDevForm::EditClick()
{
    // EditDevice gets hint 0 and the device's own pipe; the kind is read before the edit.
    TDevice* device = CurrentDevice();
    if (!device)
        return;
    TDevice* edited = device;
    const int kind = device->GetKind();
    TBranch* working = device->Branch();
    m_services.EditDevice(working, edited, 0, device->Pipe(), &m_document);
    // Only a connection refilters the list before the grid update.
    if (kind == dkConnection)
        FilterDevices();
    DevicesEdited(working);
}

void TAllDevForm::DeleteClick()
{
    TDevice* device = CurrentDevice();
    if (!device)
        return;
    // After confirmation the device is taken out of the shown list before it is deleted, so the
    // list never holds the freed pointer.
    if (!m_document.Messages().AskYesNo(QStringLiteral("Подтверждение"), AllDevDeleteQuestion(*device)))
        return;
    TBranch* working = device->Branch();
    m_shownDevices->Remove(device);
    delete device;
    DevicesEdited(working, vc3D | vcSchemaExtents);
}

// Hides the dialog first, shows a wait cursor while the jump runs, then accepts, so the dialog
// closes through done.
void TAllDevForm::Jump(const std::function<void(IDocumentWindow&, TDevice&)>& jump)
{
    TDevice* device = CurrentDevice();
    if (!device)
        return;
    hide();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    jump(m_document, *device);
    QApplication::restoreOverrideCursor();
    accept();
}

void TAllDevForm::ToTableClick()
{
    // Brings the frame window forward before the document moves to the device's working.
    Jump([](IDocumentWindow& document, TDevice& device) {
        if (IFrameWindow* frame = document.FrameWindow()) {
            frame->FrameWidget()->raise();
            frame->FrameWidget()->activateWindow();
        }
        document.GotoBranch(device.Branch(), true);
    });
}

void TAllDevForm::ToSchemaClick()
{
    Jump([](IDocumentWindow& document, TDevice& device) {
        document.ShowOnSchema(&device, TSchemaObjectKind::Device);
    });
}

void TAllDevForm::MassActionClick(TMassAction action)
{
    // Asks first; the action goes to the whole mine, not just the listed devices, then the lists
    // are refiltered because device states changed.
    if (!m_document.Messages().AskYesNo(ProgramCaption(), MassActionQuestion(action)))
        return;
    ApplyMassAction(m_document.Mine(), action);
    FilterRefresh(false);
    m_document.State().NotifyViewsChanged(vc3D | vcSchemaExtents);
}

// Copies every grid row, the header included, with tabs turned into spaces. SelectedRows holds
// 0-based indices into the device list, i.e. grid row minus 1.
TDevicePrintout TAllDevForm::BuildPrintout() const
{
    TDevicePrintout p;
    const int rows = m_devGrid->RowCount();
    const int cols = m_devGrid->ColCount();
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        for (int c = 0; c < cols; ++c)
            cells << GetDevCellText(c, r).replace(u'\t', u' ');
        p.Rows.push_back(cells);
    }
    for (int i = 0; i < m_shownDevices->Count(); ++i)
        if ((*m_shownDevices)[i]->Selected())
            p.SelectedRows.push_back(i);
    for (int c = 0; c < cols; ++c)
        p.ColumnWidths.push_back(m_devGrid->ColWidth(c));
    p.LayerText = m_layerBox->currentText();
    p.PipeText = m_pipeBox->currentText();
    // As the window always did: the cranes' box names the kind while the
    // first two pages show.
    p.KindText = m_onlyConsumers->isChecked() && m_pages->currentIndex() <= 1 ? m_onlyConsumers->text()
                                                                              : m_kindBox->currentText();
    return p;
}

void TAllDevForm::PrintClick()
{
    // Returns at once while Print is disabled.
    if (!m_print->isEnabled())
        return;
    m_services.PrintDevices(BuildPrintout());
}

// ---- entries

namespace {

// Restores the saved bounds when valid; otherwise centres the frame on the primary screen's
// available area. exec returns the dialog's result.
int ShowPrepared(TAllDevForm& form)
{
    const TDevListSession& s = DevListSession();
    if (s.Bounds.isValid()) {
        form.setGeometry(s.Bounds);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = form.frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        form.move(r.topLeft());
    }
    return form.exec();
}

} // namespace

int ShowAllDevForm(IDocumentWindow& document, TAllDevServices services)
{
    // The form lives on the stack for the modal run, and its destructor detaches both grids.
    TAllDevForm form(document, std::move(services), ModalParent(document.DialogParent()));
    form.PrepareForDocument();
    return ShowPrepared(form);
}

int ShowAllDevFormForDevices(IDocumentWindow& document, const std::vector<TDevice*>& devices,
                             TAllDevServices services)
{
    TAllDevForm form(document, std::move(services), ModalParent(document.DialogParent()));
    // Uses PrepareForDevices instead of the session-restoring PrepareForDocument; the saved bounds
    // are still applied.
    form.PrepareForDevices(devices);
    return ShowPrepared(form);
}
