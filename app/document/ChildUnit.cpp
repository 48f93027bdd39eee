/*
 * The document window: it owns the document state (mine, columns, flags) and builds its grids,
 * message panel and results page through the parts factories, falling back to the program's own.
 * They are laid out as a two-page notebook switched by a tab bar at the bottom. State changes come
 * in through TStateObserver, which refreshes the grids and the equipment panel; most status
 * updates end in NotifyFrame. Focus tracking records the active grid, which decides where edit
 * commits go. The destructor silences observers and connections first, then frees the pieces
 * before the lists and the state.
 */
#include "app/document/ChildUnit.h"

#include "app/common/Application.h"
#include "app/common/Help.h"
#include "app/common/QtMessageService.h"
#include "app/dialogs/AnalizeUnit.h"
#include "app/document/EditCommands.h"
#include "app/frame/EquipmentPanel.h"
#include "app/frame/FrameStatusBar.h"
#include "app/frame/MainUnit.h"
#include "model/base/NumberText.h"
#include "model/document/DocumentState.h"
#include "model/files/ModelFile.h"
#include "model/mine/Branch.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QString ConfirmCaption()
{
    // Caption of the save question in QuerySave.
    return QStringLiteral("Подтверждение");
}

// A window title shows "[*]" only doubled.
QString TitleText(const QString& caption)
{
    // "Plan [*]" becomes "Plan [*][*]" and shows as typed.
    QString t = caption;
    t.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return t;
}

bool Within(const QWidget* container, const QWidget* w)
{
    // True for the container itself or any widget inside it; null on either side gives false.
    return container && w && (container == w || container->isAncestorOf(w));
}

} // namespace

// ---------------------------------------------------------------------------

class TChildForm::TStateObserver : public IDocumentObserver {
public:
    // The observation registers with the state here; the destructor resets this observer first so
    // no notice reaches a half-destroyed window.
    explicit TStateObserver(TChildForm& form) : m_form(form), m_observation(form.State(), *this) {}

    void ModifiedChanged(bool) override { m_form.ShowModifiedState(); }
    void ResultsOutdatedChanged(bool outdated) override
    {
        // Only becoming outdated clears the results; becoming current leaves the lists alone.
        if (outdated)
            m_form.ClearResults();
    }
    void FileNameChanged(const QString& title) override
    {
        m_form.setWindowTitle(TitleText(title));
        m_form.NotifyFrame();
    }
    // The window's grids and the frame's equipment panel follow the
    // commands' changes.
    void ViewsChanged(unsigned changes) override
    {
        for (IChildGrid* grid : {m_form.m_uzelGrid.get(), m_form.m_branchGrid.get()}) {
            if (!grid)
                continue;
            // vcGridRows rebuilds the rows, vcGrids only redraws; both bits may come together.
            if (changes & vcGridRows)
                grid->ListChanged();
            if (changes & vcGrids)
                grid->Repaint();
        }
        if (changes & vcEquipment)
            m_form.RefreshEquipmentPanel();
        // Objects came or went: the frame's counts follow at once.
        if (changes & vcGridRows)
            m_form.NotifyFrame();
    }

private:
    TChildForm& m_form;
    TDocumentObservation m_observation;
};

TChildForm::TChildForm(TMainForm* frame, TChildServices services, QWidget* parent)
    : QWidget(parent), m_frame(frame), m_services(std::move(services))
{
    setObjectName(QStringLiteral("ChildForm"));
    SetHelpContext(this, HelpContext);

    // The mine "(без названия)" in the current format, the change handler,
    // the settings' resistance coefficient and the default columns.
    TDocumentOptions options;
    // Without Config the options keep their own default coefficient.
    if (Config)
        options.DefaultKoefR = Config->DefaultKoefR;
    options.PixPerMetre = SchemaPixelsPerMetre(TSchemaScale::Current());
    const QFontMetrics metrics(font());
    // The lambda holds a copy of the metrics, so it measures with the font the window had at
    // construction.
    options.TextWidth = [metrics](const QString& text) { return metrics.horizontalAdvance(text); };
    m_state = std::make_unique<TDocumentState>(options);
    m_stateObserver = std::make_unique<TStateObserver>(*this);
    m_selectionWatch = std::make_unique<TMineEditWatch>([this] {
        // Only the frame's active document may write the shared equipment panel.
        if (!m_frame || m_frame->GetActiveChild() != this)
            return;
        NotifyFrame();
        // The current working's devices as they are now, the chosen one kept.
        if (TEquipmentPanel* panel = Equipment()) {
            const int row = panel->DevBox()->currentRow();
            ShowBranchDevices(GetCurrentBranch());
            // The chosen row is restored only if it is still in range: row 3 of a refilled
            // two-item list is dropped.
            if (row >= 0 && row < panel->DevBox()->count())
                panel->DevBox()->setCurrentRow(row);
        }
    });
    m_selectionWatch->Watch(m_state.get());

    // The lists exist before CreatePieces because the grids read them.
    m_incidentBranches = std::make_unique<TInfoBranchList>(&Mine());
    m_resultLists = std::make_unique<TResultLists>();
    // The shown lists start as the mine's full node and working lists.
    m_uzelList = &Mine().Uzels();
    m_branchList = &Mine().Branches();

    CreatePieces();
    setWindowTitle(TitleText(m_state->Title()));

    // The first document turns the device panel on; FormClose turns it off when the last closes.
    if (m_frame && m_frame->DocumentCount() == 0)
        m_frame->EnableDevicePanel(true);

    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now)
            return;
        // Checked in order: node grid, working grid, results page; focus in the results page makes
        // the active grid Other.
        if (Within(m_uzelGrid->Widget(), now))
            SetActiveGrid(TDocumentGrid::Nodes);
        else if (Within(m_branchGrid->Widget(), now))
            SetActiveGrid(TDocumentGrid::Branches);
        else if (Within(m_results->Widget(), now))
            SetActiveGrid(TDocumentGrid::Other);
        else if (isAncestorOf(now)
                 && (m_activeGrid == TDocumentGrid::Nodes || m_activeGrid == TDocumentGrid::Branches))
            // Only a move inside this window forgets the grid: a menu opened
            // from the keyboard takes the focus too, and its commands are
            // meant for the grid.
            SetActiveGrid(TDocumentGrid::None);
    });
    if (m_frame) {
        // Activating this window's sub-window refreshes the frame's panels through FormActivate.
        connect(m_frame->DocumentArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
            if (sub && sub->widget() == this)
                FormActivate();
        });
    }
}

TChildForm::~TChildForm()
{
    // Nothing may call back while the pieces and the mine go: the grids'
    // models refer to the mine, so they go first.
    m_stateObserver.reset();
    m_selectionWatch.reset();
    // Drops the focus and activation lambdas, which call into pieces about to go.
    disconnect(qApp, nullptr, this, nullptr);
    // The analysis window forgets this document if it was showing it.
    if (AnalizeForm && AnalizeForm->Document() == this)
        AnalizeForm->SetDocument(nullptr);
    if (m_frame)
        m_frame->DocumentArea()->disconnect(this);
    m_uzelGrid.reset();
    m_branchGrid.reset();
    m_checks.reset();
    m_results.reset();
    // The notebook and any widgets still inside it go after the piece objects.
    delete m_notebook;
    m_notebook = nullptr;
    // The lists and the state go last, since the pieces referred to them.
    m_resultLists.reset();
    m_incidentBranches.reset();
    m_state.reset();
}

void TChildForm::CreatePieces()
{
    const TChildParts& parts = m_services.Parts;
    // Each piece comes from its factory when one is given; an empty factory or a null result gives
    // the program's own piece.
    m_uzelGrid = parts.CreateGrid ? parts.CreateGrid(*this, TChildGridKind::Nodes) : nullptr;
    if (!m_uzelGrid)
        m_uzelGrid = CreateMineGridPart(*this, TChildGridKind::Nodes);
    m_branchGrid = parts.CreateGrid ? parts.CreateGrid(*this, TChildGridKind::Branches) : nullptr;
    if (!m_branchGrid)
        m_branchGrid = CreateMineGridPart(*this, TChildGridKind::Branches);
    m_checks = parts.CreateChecks ? parts.CreateChecks(*this) : nullptr;
    if (!m_checks)
        m_checks = CreateMessagePanel(*this);
    m_results = parts.CreateResultsPage ? parts.CreateResultsPage(*this) : nullptr;
    if (!m_results)
        m_results = CreateResultsPagePart(*this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_notebook = new QStackedWidget;
    m_notebook->setObjectName(QStringLiteral("Notebook"));

    // Page 0: the node grid on the left, the working grid beside it, the
    // message panel (hidden) below both.
    m_hSplitter = new QSplitter(Qt::Horizontal);
    m_hSplitter->setObjectName(QStringLiteral("HSplitter"));
    m_hSplitter->setChildrenCollapsible(false);
    QWidget* uzels = m_uzelGrid->Widget();
    uzels->setObjectName(QStringLiteral("UzelGrid"));
    uzels->setProperty("tag", 0);
    QWidget* branches = m_branchGrid->Widget();
    branches->setObjectName(QStringLiteral("BranchGrid"));
    branches->setProperty("tag", 1);
    m_hSplitter->addWidget(uzels);
    m_hSplitter->addWidget(branches);
    // Extra width goes to the working grid; the node grid keeps its hinted width.
    m_hSplitter->setStretchFactor(0, 0);
    m_hSplitter->setStretchFactor(1, 1);

    m_vSplitter = new QSplitter(Qt::Vertical);
    m_vSplitter->setObjectName(QStringLiteral("VSplitter"));
    m_vSplitter->setChildrenCollapsible(false);
    m_vSplitter->addWidget(m_hSplitter);
    QWidget* panel = m_checks->Widget();
    panel->setObjectName(QStringLiteral("MessagePanel"));
    m_vSplitter->addWidget(panel);
    // Extra height goes to the grids, not to the message panel.
    m_vSplitter->setStretchFactor(0, 1);
    m_vSplitter->setStretchFactor(1, 0);
    panel->hide();
    m_notebook->addWidget(m_vSplitter);

    QWidget* results = m_results->Widget();
    // Notebook page 1 is the results page; tab indices equal notebook indices, which GotoBranch
    // and GotoHydroBranch rely on.
    m_notebook->addWidget(results);

    m_tabSet = new QTabBar;
    m_tabSet->setObjectName(QStringLiteral("TabSet"));
    m_tabSet->setShape(QTabBar::RoundedSouth);
    m_tabSet->setDrawBase(false);
    m_tabSet->setExpanding(false);
    m_tabSet->addTab(QStringLiteral(" Топология шахты "));
    m_tabSet->addTab(QStringLiteral(" Пожарный трубопровод "));
    connect(m_tabSet, &QTabBar::currentChanged, this, [this](int page) {
        // The page is switched before PageChanged, so GetCurrentBranch already reads the new page.
        m_notebook->setCurrentIndex(page);
        PageChanged(page);
    });

    layout->addWidget(m_notebook, 1);
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->addWidget(m_tabSet);
    tabRow->addStretch(1);
    layout->addLayout(tabRow);

    // Columns are applied only once all pieces exist.
    ApplyColumns();
}

TMainForm* TChildForm::Frame() const
{
    return m_frame;
}

TMine& TChildForm::Mine()
{
    return m_state->Mine();
}

const TMine& TChildForm::Mine() const
{
    return m_state->Mine();
}

IMessageService& TChildForm::Messages()
{
    return GivenMessages(m_services.Messages, "ChildForm");
}

QWidget* TChildForm::MessagePanel() const
{
    return m_checks->Widget();
}

QSize TChildForm::sizeHint() const
{
    // At least 560 by 380, grown to two-thirds of the frame's document area when there is a frame.
    QSize size(560, 380);
    if (m_frame)
        size = size.expandedTo(m_frame->DocumentArea()->viewport()->size() * 2 / 3);
    return size;
}

void TChildForm::NotifyFrame()
{
    // Does nothing without a frame or once the state is gone.
    if (m_frame && m_state)
        m_frame->DocumentChanged(this);
}

// --- lists and current objects --------------------------------------------------

void TChildForm::SetUzelList(TCustomUzelList& list)
{
    // Setting the same list again rebuilds nothing.
    if (&list == m_uzelList)
        return;
    m_uzelList = &list;
    m_uzelGrid->ListChanged();
    m_uzelGrid->Repaint();
    if (m_branchList == m_incidentBranches.get())
        m_uzelGrid->GridClick();
    NotifyFrame();
}

void TChildForm::SetBranchList(TCustomBranchList& list)
{
    if (&list == m_branchList)
        return;
    // Leaving the incident view empties it; entering fills it from the current node, skipped while
    // the mine has no nodes.
    if (m_branchList == m_incidentBranches.get())
        m_incidentBranches->Clear();
    m_branchList = &list;
    if (m_branchList == m_incidentBranches.get() && !Mine().Uzels().IsEmpty())
        FillIncidentBranches();
    m_branchGrid->ListChanged();
    m_branchGrid->Repaint();
    NotifyFrame();
}

void TChildForm::FillIncidentBranches()
{
    m_incidentBranches->Clear();
    if (TUzel* node = GetCurrentUzel())
        node->GetBranches(*m_incidentBranches, false);
}

void TChildForm::BranchGridClick()
{
    ShowRowPosition(TDocumentGrid::Branches);
    ShowBranchDevices(GetCurrentBranch());
}

TUzel* TChildForm::GetCurrentUzel() const
{
    const int row = m_uzelGrid->CurrentRow();
    // Grid rows count from 1; row 0 or one past the list gives null.
    if (row < 1 || row > m_uzelList->Count())
        return nullptr;
    return (*m_uzelList)[row - 1];
}

TBranch* TChildForm::GetCurrentBranch() const
{
    if (PageIndex() == TDocumentPage::Results)
        return m_results->CurrentBranch();
    const int row = m_branchGrid->CurrentRow();
    if (row < 1 || row > m_branchList->Count())
        return nullptr;
    return (*m_branchList)[row - 1];
}

bool TChildForm::GotoUzel(TUzel* node)
{
    if (!node)
        return false;
    int index = m_uzelList->IndexOf(node);
    // An object of the mine hidden by the filter clears the filter and is looked up again; one not
    // in the mine returns false with the filter unchanged.
    if (index < 0 && Mine().Uzels().Contains(node)) {
        SetNodeFilter(TNodeFilter::All);
        index = m_uzelList->IndexOf(node);
    }
    if (index < 0)
        return false;
    m_uzelGrid->SetCurrentRow(index + 1);
    // The click is explicit because SetCurrentRow raises none.
    m_uzelGrid->GridClick();
    return true;
}

bool TChildForm::GotoBranch(TBranch* working, bool showPage)
{
    if (!working)
        return false;
    int index = m_branchList->IndexOf(working);
    if (index < 0 && Mine().Branches().Contains(working)) {
        SetBranchFilter(TBranchFilter::All);
        index = m_branchList->IndexOf(working);
    }
    if (index < 0)
        return false;
    m_branchGrid->SetCurrentRow(index + 1);
    m_branchGrid->GridClick();
    if (showPage)
        m_tabSet->setCurrentIndex(0);
    return true;
}

bool TChildForm::GotoPLFPosition(TPLFPosition* position)
{
    if (!position)
        return false;
    // All workings first, then the first whose PLF index matches is selected and the colouring
    // switched to PLF.
    SetBranchFilter(TBranchFilter::All);
    const int wanted = position->GetIndex();
    for (int i = 0; i < m_branchList->Count(); ++i) {
        if ((*m_branchList)[i]->PLFIndex() == wanted) {
            m_branchGrid->SetCurrentRow(i + 1);
            m_branchGrid->GridClick();
            SetBranchColorMode(TBranchColorMode::ByPLF);
            return true;
        }
    }
    return false;
}

void TChildForm::GotoDevice(TDevice* device)
{
    // Nothing happens unless the device's working is found; the results row follows quietly when
    // there are results, then the device editor opens if that library is present.
    if (!device || !GotoBranch(device->Branch(), false))
        return;
    GotoHydroBranch(device->Branch(), false);
    BranchGridClick();
    if (m_services.Libraries.Editors)
        m_services.Libraries.Editors->ShowDeviceEditor(*this, *device);
}

void TChildForm::ShowOnSchema(TMineObject* object, TSchemaObjectKind kind)
{
    if (object && m_services.Libraries.Schema)
        m_services.Libraries.Schema->ShowOnSchema(*this, *object, kind);
}

bool TChildForm::GotoHydroBranch(TBranch* working, bool showPage)
{
    // False without results or a result row for the working; the page switches only on success.
    if (!HasResults() || !m_results->GotoHydroBranch(working))
        return false;
    if (showPage)
        m_tabSet->setCurrentIndex(1);
    return true;
}

// --- state ----------------------------------------------------------------------

void TChildForm::SetModified(bool value)
{
    m_state->SetModified(value);
}

void TChildForm::SetResultsOutdated(bool value)
{
    m_state->SetResultsOutdated(value);
}

bool TChildForm::ResultsOutdated() const
{
    return m_state->ResultsOutdated();
}

void TChildForm::SetFileName(const QString& name)
{
    m_state->SetFileName(name);
}

void TChildForm::SetHasFile(bool value)
{
    m_state->SetHasFile(value);
}

int TChildForm::DummyZ() const
{
    return m_state->DummyZ();
}

void TChildForm::SetDummyZ(int value)
{
    m_state->SetDummyZ(value);
}

float TChildForm::SchemaOffset(TSchemaAxis axis) const
{
    // Any axis other than X reads the Y offset.
    return axis == TSchemaAxis::X ? m_state->SchemaOffsetX() : m_state->SchemaOffsetY();
}

void TChildForm::SetSchemaOffset(TSchemaAxis axis, float value)
{
    m_state->SetSchemaOffset(axis, value);
}

TColumnArray& TChildForm::Columns(TColumnGroup group)
{
    switch (group) {
    case TColumnGroup::Uzel: return m_state->UzelCols;
    case TColumnGroup::Branch: return m_state->BranchCols;
    // Any group other than Uzel or Branch gives the result columns.
    default: return m_state->HydroBranchCols;
    }
}

void TChildForm::ReadColumnWidths()
{
    m_uzelGrid->ReadColumnWidths();
    m_branchGrid->ReadColumnWidths();
    m_results->ReadColumnWidths();
}

void TChildForm::ApplyColumns()
{
    m_uzelGrid->ApplyColumns();
    m_branchGrid->ApplyColumns();
    m_results->ApplyColumns();
    // Redrawn only after every piece has its columns.
    m_uzelGrid->Repaint();
    m_branchGrid->Repaint();
    m_results->Repaint();
}

TResultLists& TChildForm::Results()
{
    return *m_resultLists;
}

void TChildForm::ShowBranchInGrid(TBranch* working)
{
    // A null working, or one not in the shown list, changes nothing; unlike GotoBranch, the filter
    // stays.
    const int index = working ? m_branchList->IndexOf(working) : -1;
    if (index >= 0) {
        m_branchGrid->SetCurrentRow(index + 1);
        m_branchGrid->GridClick();
    }
}

QString TChildForm::IsolatedDeviceNumbers() const
{
    return m_checks->IsolatedDeviceNumbers();
}

int TChildForm::FormatVersion() const
{
    return m_state->FormatVersion();
}

QString TChildForm::Caption() const
{
    return m_state->Title();
}

void TChildForm::ClearResults()
{
    m_resultLists->Clear();
    // The observer exists before CreatePieces, so this can run while m_results is still null.
    if (!m_results)
        return;
    m_results->UpdateRowCount();
    // Only the visible results page is redrawn now.
    if (PageIndex() == TDocumentPage::Results)
        m_results->Repaint();
    if (AnalizeForm && AnalizeForm->Document() == this)
        AnalizeForm->Refresh();
}

// --- status bar and equipment panel -------------------------------------------------

void TChildForm::ShowMineName()
{
    NotifyFrame();
}

void TChildForm::ShowModifiedState()
{
    NotifyFrame();
}

void TChildForm::ShowRowPosition(TDocumentGrid)
{
    // The frame writes "row/count" of both grids from this document.
    NotifyFrame();
}

void TChildForm::ShowSelectionLength()
{
    // The frame writes the sum with the other panels.
    NotifyFrame();
}

TEquipmentPanel* TChildForm::Equipment() const
{
    return m_frame ? m_frame->EquipmentPanel() : nullptr;
}

TDevice* TChildForm::ChosenDevice() const
{
    TEquipmentPanel* panel = Equipment();
    return panel ? panel->DeviceAt(panel->DevBox()->currentRow()) : nullptr;
}

std::optional<TDeviceKind> TChildForm::ChosenDeviceKind() const
{
    // The panel's filter items stand in kind code order after "every kind".
    TEquipmentPanel* panel = Equipment();
    // No panel or no type box gives no kind; otherwise DeviceKindFromCode decides for the index,
    // the first item included.
    return panel && panel->DevTypeBox() ? DeviceKindFromCode(panel->DevTypeBox()->currentIndex()) : std::nullopt;
}

QStringList TChildForm::PanelChoices(bool layers, int& current) const
{
    QStringList items;
    // No panel or box gives an empty list and current -1.
    current = -1;
    TEquipmentPanel* panel = Equipment();
    const QComboBox* box = panel ? (layers ? panel->LayerBox() : panel->PLFBox()) : nullptr;
    if (!box)
        return items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    current = box->currentIndex();
    return items;
}

IFrameWindow* TChildForm::FrameWindow() const
{
    return m_frame.data();
}

void TChildForm::SetNodeGridRow(int row)
{
    m_uzelGrid->SetCurrentRow(row);
    ShowRowPosition(TDocumentGrid::Nodes);
}

void TChildForm::SetBranchGridRow(int row)
{
    m_branchGrid->SetCurrentRow(row);
    ShowRowPosition(TDocumentGrid::Branches);
}

void TChildForm::BranchFreed(TBranch* working)
{
    // Extracted until none is left, so every occurrence leaves the incident list.
    while (m_incidentBranches->Extract(working)) { }
}

void TChildForm::MineEntered()
{
    // In mine order, as a file read enters them.
    for (TMineObject* o : Mine().Branches())
        SetBranchOnSchema(true, static_cast<TBranch*>(o), false);
    RefreshAfterLoad();
    ShowMineName();
}

bool TChildForm::PageHasRows() const
{
    // On the topology page: whether the shown working list has rows; on the results page: whether
    // there are results.
    return PageIndex() == TDocumentPage::Topology ? !m_branchList->IsEmpty() : HasResults();
}

void TChildForm::FillLayerAndPLFCombos()
{
    if (TEquipmentPanel* panel = Equipment())
        panel->FillLayerAndPLFCombos(Mine());
}

void TChildForm::ShowBranchDevices(TBranch* working)
{
    if (TEquipmentPanel* panel = Equipment())
        panel->ShowBranchDevices(working, PageHasRows());
}

void TChildForm::UpdateRightPanel()
{
    if (TEquipmentPanel* panel = Equipment())
        panel->UpdateRightPanel(PageHasRows());
}

void TChildForm::RefreshEquipmentPanel()
{
    FillLayerAndPLFCombos();
    ShowBranchDevices(GetCurrentBranch());
    UpdateRightPanel();
}

void TChildForm::FillBranchList(QStringList& strings, bool clear, bool tabSeparated) const
{
    if (clear)
        strings.clear();
    // Working 12 with remark "x" gives "12\tx" or "12 - x"; an empty remark gives "12".
    const QString separator = tabSeparated ? QStringLiteral("\t") : QStringLiteral(" - ");
    for (const TMineObject* o : Mine().Branches()) {
        const auto* b = static_cast<const TBranch*>(o);
        QString line = QString::number(b->Number());
        if (!b->Remark().isEmpty())
            line += separator + b->Remark();
        strings << line;
    }
}

namespace {

QString DeviceLine(const TDevice& device, bool withNumber)
{
    const QString kind = device.KindName();
    if (!device.Model().isEmpty()) {
        // Kind K, number 5 and model M give `K  5  "M"`, or `K "M"` without the number.
        if (withNumber)
            return QStringLiteral("%1  %2  \"%3\"").arg(kind, QString::number(device.Number()), device.Model());
        return QStringLiteral("%1 \"%2\"").arg(kind, device.Model());
    }
    if (withNumber)
        return QStringLiteral("%1  %2").arg(kind, QString::number(device.Number()));
    return kind;
}

void AddPipeDevices(const TPipe& pipe, std::optional<TDeviceKind> kind, bool withNumber, QStringList& strings)
{
    for (const TMineObject* o : pipe.Devices()) {
        const auto* d = static_cast<const TDevice*>(o);
        // With no kind every device is listed.
        if (!kind || d->GetKind() == *kind)
            strings << DeviceLine(*d, withNumber);
    }
}

} // namespace

void TChildForm::FillBranchDeviceList(const TBranch& working, std::optional<TDeviceKind> kind,
                                      QStringList& strings) const
{
    strings.clear();
    const TPipeList& pipes = working.Pipes();
    // Every pipe of the working, numbers left out.
    for (int i = 0; i < pipes.Count(); ++i)
        AddPipeDevices(*pipes[i], kind, false, strings);
}

void TChildForm::FillPipeDeviceList(const TBranch& working, std::optional<TDeviceKind> kind, bool withNumber,
                                    QStringList& strings, int pipeIndex) const
{
    strings.clear();
    const TPipeList& pipes = working.Pipes();
    // A pipe index out of range leaves the list empty.
    if (pipeIndex >= 0 && pipeIndex < pipes.Count())
        AddPipeDevices(*pipes[pipeIndex], kind, withNumber, strings);
}

// --- activation, pages, closing ---------------------------------------------------------

void TChildForm::FormActivate()
{
    // Every frame panel is refreshed from this document, then the analysis window and the
    // followers follow it.
    ShowMineName();
    ShowRowPosition(TDocumentGrid::Nodes);
    ShowRowPosition(TDocumentGrid::Branches);
    ShowModifiedState();
    FillLayerAndPLFCombos();
    ShowBranchDevices(GetCurrentBranch());
    UpdateRightPanel();
    ShowSelectionLength();
    if (AnalizeForm)
        AnalizeForm->SetDocument(this);
    for (IDocumentFollower* follower : m_services.Libraries.Followers())
        follower->DocumentActivated(*this);
}

void TChildForm::PageChanged(int)
{
    UpdateRightPanel();
    ShowBranchDevices(GetCurrentBranch());
    NotifyFrame();
}

bool TChildForm::QuerySave()
{
    // An unmodified document closes without asking; Yes closes only if the save succeeds, and any
    // answer other than Yes or No keeps it open.
    if (!Modified())
        return true;
    switch (Messages().Show(ConfirmCaption(), QStringLiteral("Сохранить изменения в файле %1?").arg(Caption()),
                            TMessageIcon::Question, TMessageButtons::YesNoCancel)) {
    case TMessageAnswer::Yes:
        return Save(false);
    case TMessageAnswer::No:
        return true;
    default:
        return false;
    }
}

bool TChildForm::CloseQuery()
{
    if (m_forceClose)
        return true;
    // While the busy count is above 0 the close is refused without a question; ForceClose skips
    // both tests.
    return m_busyCount == 0 && QuerySave();
}

void TChildForm::ForceClose()
{
    m_forceClose = true;
    // Through the frame when the window sits in a sub-window, so the sub-window goes too;
    // closeEvent then accepts because m_forceClose is set.
    if (m_frame && m_frame->SubWindowOf(this))
        m_frame->CloseDocumentWindow(this);
    else
        close();
}

void TChildForm::closeEvent(QCloseEvent* event)
{
    if (!CloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    FormClose();
}

void TChildForm::FormClose()
{
    if (m_closed)
        return;
    // The rest runs at most once per window.
    m_closed = true;
    bool last = true;
    // Last when the frame lists no other document; without a frame it is always last.
    if (m_frame)
        for (IFrameDocument* doc : m_frame->DocumentWindows())
            if (doc != this)
                last = false;
    for (IDocumentFollower* follower : m_services.Libraries.Followers())
        follower->DocumentClosing(*this, last);
    // Followers hear of every close; the frame's panels are turned off only after the last.
    if (!last)
        return;
    if (m_frame)
        m_frame->EnableDevicePanel(false);
    if (AnalizeForm) {
        AnalizeForm->SetDocument(nullptr);
        AnalizeForm->hide();
    }
}

// --- clipboard ------------------------------------------------------------------------------

void TChildForm::CutToClipboard()
{
    // Clipboard commands work on the grid document; without one they do nothing.
    if (m_gridDocument)
        CutSelection(*m_gridDocument);
}

void TChildForm::CopyToClipboard()
{
    if (m_gridDocument)
        CopySelection(*m_gridDocument);
}

void TChildForm::PasteFromClipboard()
{
    // Unlike cut and copy, paste runs inside GuardedCall.
    GuardedCall([this] {
        if (m_gridDocument)
            PasteObjects(*m_gridDocument);
        return true;
    });
}

// --- settings and checks -----------------------------------------------------------------------

void TChildForm::CommitGridEdit()
{
    // Only the active grid's edit is committed; with None or Other nothing happens.
    if (m_activeGrid == TDocumentGrid::Nodes)
        m_uzelGrid->CommitEdit();
    else if (m_activeGrid == TDocumentGrid::Branches)
        m_branchGrid->CommitEdit();
}

void TChildForm::ApplySettings()
{
    // The settings' coefficient goes into the mine before the pieces take the new settings.
    if (Config)
        Mine().SetDefaultKoefR(Config->DefaultKoefR);
    m_uzelGrid->ApplySettings();
    m_branchGrid->ApplySettings();
    m_results->ApplySettings();
    m_uzelGrid->Repaint();
    m_branchGrid->Repaint();
}

void TChildForm::CheckTopology()
{
    m_checks->CheckTopology();
    // The frame refreshes after each check.
    NotifyFrame();
}

void TChildForm::CheckWaterPipes()
{
    m_checks->CheckWaterPipes();
    NotifyFrame();
}

void TChildForm::FindFreeNumbers()
{
    m_checks->FindFreeNumbers();
    NotifyFrame();
}

// --- IExchangeDocument -----------------------------------------------------------------------

TMine& TChildForm::DocumentMine()
{
    return Mine();
}

void TChildForm::SetBranchOnSchema(bool add, TBranch* working, bool redraw)
{
    m_state->SetBranchOnSchema(add, working, redraw);
}

void TChildForm::ShowAllBranchColumns()
{
    // Only the records change; the grids show it at the next ApplyColumns.
    for (int i = 0; i < m_state->BranchCols.Count(); ++i)
        m_state->BranchCols[i].Visible = 1;
}

// --- process-wide access ---------------------------------------------------------------------

TMainForm* ProgramFrame()
{
    // The first top-level TMainForm found is taken as the program's frame.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<TMainForm*>(w))
            return frame;
    return nullptr;
}

TChildForm* GetActiveChild()
{
    TMainForm* frame = ProgramFrame();
    // An active child that is not a TChildForm gives null.
    return frame ? dynamic_cast<TChildForm*>(frame->GetActiveChild()) : nullptr;
}

TUzel* GetCurrentUzel()
{
    TChildForm* child = GetActiveChild();
    return child ? child->GetCurrentUzel() : nullptr;
}

TBranch* GetCurrentBranch()
{
    TChildForm* child = GetActiveChild();
    return child ? child->GetCurrentBranch() : nullptr;
}
