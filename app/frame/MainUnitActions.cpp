// The frame's actions, menus and equipment panel: making them, running a
// command on the active document, and the enabling rules applied at once.
#include "app/frame/MainUnit.h"

#include "app/common/Help.h"
#include "app/common/ToolIcons.h"
#include "app/frame/EquipmentPanel.h"
#include "model/base/MessageService.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QToolBar>

#include <algorithm>
#include <optional>

namespace {

using A = TFrameAction;
// A menu or toolbar entry: an action, or a separator when empty.
using TEntry = std::optional<TFrameAction>;
// The empty entry: wherever the menu and toolbar builders meet it in an entry list, they add a
// separator instead of an action.
const TEntry Sep;

// ActionContext only checks whether the clipboard holds a format of this name and reports it as
// ClipboardNodes; the data itself is never read here.
QString NodesMime()
{
    return QStringLiteral("application/x-qt-windows-mime;value=\"Tarnuvelle Uzels\"");
}

// The matching format for branches, reported as ClipboardBranches in the same way.
QString BranchesMime()
{
    return QStringLiteral("application/x-qt-windows-mime;value=\"Tarnuvelle Branches\"");
}

} // namespace

// --- actions -----------------------------------------------------------------

static_assert(TMainForm::ActionCount == FrameActionCount);

// Builds every frame action from ActionTable, with icons taken from ToolIcon, and then indexes
// each action by its object name for Action(name). QHash::insert replaces an existing key, so if
// two actions shared a name, the later one would win.
void TMainForm::CreateActions()
{
    TActionLook look;
    look.Icon = ToolIcon;
    m_actions.Create(ActionTable(), *this, *this, look);
    for (QAction* a : m_actions.Actions())
        m_byName.insert(a->objectName(), a);
}

QAction* TMainForm::Action(const QString& name) const
{
    // An unknown name gives null, not a default-constructed entry.
    return m_byName.value(name, nullptr);
}

QMenu* TMainForm::Menu(const QString& name) const
{
    // findChild searches all descendants, so submenus are found too, and so is the recent-files
    // button menu, whose parent is a toolbar button.
    return findChild<QMenu*>(name);
}

// A menu item with a caption of its own that stands for an action.
QAction* TMainForm::MenuItem(QAction* action, const QString& caption)
{
    // The item takes its caption from the caller but mirrors the enabled, visible and checked
    // state of the action through the action's changed signal. Triggering the item triggers the
    // action, so the action's own handlers run. An action named "actFileNew" would give an item
    // named "actFileNewItem".
    auto* item = new QAction(caption, this);
    item->setObjectName(action->objectName() + QStringLiteral("Item"));
    item->setCheckable(action->isCheckable());
    item->setStatusTip(action->statusTip());
    item->setToolTip(action->toolTip());
    auto sync = [item, action] {
        item->setEnabled(action->isEnabled());
        item->setVisible(action->isVisible());
        item->setChecked(action->isChecked());
    };
    // Run once now so the item starts in the action's current state before any change signal
    // arrives.
    sync();
    connect(action, &QAction::changed, item, sync);
    connect(item, &QAction::triggered, action, [action] { action->trigger(); });
    return item;
}

void TMainForm::CreateMenus()
{
    QMenuBar* bar = menuBar();
    // Makes a submenu of parentMenu, or a top-level menu when parentMenu is null. A help context
    // is set only when it is nonzero. Each menu refreshes all actions just before it opens, so its
    // enabling is current even if the update timer has not fired yet.
    auto menu = [this](QMenu* parentMenu, const QString& title, const char* name, int help) {
        QMenu* m = parentMenu ? parentMenu->addMenu(title) : menuBar()->addMenu(title);
        m->setObjectName(QString::fromLatin1(name));
        if (help)
            SetHelpContext(m, help);
        connect(m, &QMenu::aboutToShow, this, &TMainForm::UpdateActions);
        return m;
    };
    auto add = [this](QMenu* m, std::initializer_list<TEntry> entries) {
        for (const TEntry& entry : entries) {
            if (!entry)
                m->addSeparator();
            else
                m->addAction(Action(*entry));
        }
    };
    // The menu lambda calls menuBar() itself, so the local pointer is not needed.
    Q_UNUSED(bar);

    QMenu* file = menu(nullptr, QStringLiteral("&Файл"), "mnuFile", 4);
    add(file, {A::FileNew, A::FileOpen});
    // Kept in m_recentMenu; it has no entries when it is made here.
    m_recentMenu = menu(file, QStringLiteral("Последние с&еансы"), "mnuRecent", 0);
    add(file, {Sep, A::FileSave, A::FileSaveAs, A::FileSaveAll, A::FileClose, A::FileCloseAll, Sep, A::Import,
               A::Export, Sep, A::FilePrint, Sep, A::Exit});

    QMenu* edit = menu(nullptr, QStringLiteral("&Правка"), "mnuEdit", 5);
    add(edit,
        {A::EditorMode, Sep, A::CutToClipboard, A::CopyToClipboard, A::PasteFromClipboard, Sep, A::Goto});

    QMenu* view = menu(nullptr, QStringLiteral("&Вид"), "mnuView", 6);
    QMenu* filter = menu(view, QStringLiteral("&Фильтр"), "mnuFilter", 0);
    add(filter, {A::FilterAllUzels, A::FilterSurfUzels, Sep, A::FilterAllBranches, A::FilterIncidBranches});
    QMenu* sort = menu(view, QStringLiteral("&Сортировка"), "mnuSort", 0);
    QMenu* sortNodes = menu(sort, QStringLiteral("&Узлы"), "mnuSortUzels", 0);
    add(sortNodes, {A::UzelsByNums, A::UzelsByX, A::UzelsByY, A::UzelsByZ});
    QMenu* sortBranches = menu(sort, QStringLiteral("&Выработки"), "mnuSortBranches", 0);
    add(sortBranches, {A::BranchesByNums, A::BranchesBySUzels, A::BranchesByEUzels, A::BranchesByLength,
                       A::BranchesByAngle, A::BranchesByRemarks, Sep, A::BranchesByDiam});
    // These two sort actions appear under captions of their own through MenuItem, not under the
    // action's text.
    sortBranches->addAction(MenuItem(Action(A::BranchesByWall), QStringLiteral("По толщине стенок труб")));
    sortBranches->addAction(
        MenuItem(Action(A::BranchesByKoef), QStringLiteral("По коэффициентам сопротивлений")));
    sort->addSeparator();
    QMenu* sortHydro = menu(sort, QStringLiteral("Участки &трубопровода"), "mnuSortHBranches", 0);
    add(sortHydro, {A::HBranchesByNum, A::HBranchesBySNum, A::HBranchesByENum, A::HBranchesByL,
                    A::HBranchesByK, A::HBranchesByLK, A::HBranchesByAngle, A::HBranchesByQ, A::HBranchesByV,
                    A::HBranchesByD, A::HBranchesBy100i, A::HBranchesByR, A::HBranchesByDZ, A::HBranchesByH1,
                    A::HBranchesByH2, A::HBranchesByRemark});
    QMenu* sortWashers = menu(sort, QStringLiteral("&Дроссельные шайбы"), "mnuSortWashers", 0);
    add(sortWashers, {A::WashersByNum, A::WashersByP});
    // A plain entry that is not taken from the action table; it is found by its object name.
    auto* byDesignDiam = sortWashers->addAction(QStringLiteral("По расчетному диаметру"));
    byDesignDiam->setObjectName(QStringLiteral("itemWashersByDesignDiam"));
    add(sortWashers, {A::WashersByFactD});
    QMenu* sortLowers = menu(sort, QStringLiteral("&Недостача давления"), "mnuSortLowers", 0);
    add(sortLowers, {A::LowerByNum, A::LowerByP});
    add(view, {Sep, A::UzelGrid, A::BranchGrid, A::MessageView, A::AnalizeView, A::WashersView, Sep});
    QMenu* colours = menu(view, QStringLiteral("&Цветовая подстветка"), "mnuColors", 0);
    add(colours, {A::StdColors, A::LayerColors, A::PLFColors});
    add(view, {Sep, A::DeviceView});
    QMenu* bars = menu(view, QStringLiteral("Панели &инструментов"), "mnuToolbars", 0);
    add(bars, {A::ViewStdBar, A::ViewEditBar, A::ViewMineBar, Sep, A::ResetBars});

    // The calc menu below passes help 0, so no help context is set for it.
    QMenu* mine = menu(nullptr, QStringLiteral("&Шахта"), "mnuMine", 7);
    QMenu* nodes = menu(mine, QStringLiteral("&Узлы"), "mnuUzels", 0);
    add(nodes, {A::AddUzel, A::DelUzel, A::SurfacedUzel});
    QMenu* branches = menu(mine, QStringLiteral("&Ветви"), "mnuBranches", 0);
    add(branches, {A::AddBranch, A::DelBranch});
    QMenu* pipes = menu(mine, QStringLiteral("Тру&бопровод"), "mnuPipes", 0);
    add(pipes, {A::EditPipe, A::AllDevices, Sep, A::AddDevice, A::EditDevice, A::DelDevice, Sep,
                A::EditPumpDB, A::EditRedDB});
    add(mine, {A::EditLayers, A::EditPLF, Sep, A::TopologyChema, A::TechnoChema, Sep, A::CheckTopology, Sep,
               A::Statistica, Sep, A::MineProperties});

    QMenu* calc = menu(nullptr, QStringLiteral("&Расчет"), "mnuCalc", 0);
    add(calc, {A::CheckWaterPipes, A::WaterAccount, A::PacketHydroAccount, A::HydroStat, Sep,
               A::UseProjectedPipes});

    QMenu* service = menu(nullptr, QStringLiteral("С&ервис"), "mnuService", 8);
    add(service, {A::Transform, A::BranchBreak, Sep, A::AutoSetWallWidth, A::EditDiamColors, A::RenumDevices,
                  Sep, A::MineIntegrate, Sep, A::FreeNumbers, Sep, A::Params});

    m_windowMenu = menu(nullptr, QStringLiteral("&Окно"), "mnuWindow", 9);
    add(m_windowMenu, {A::WinCascade, A::WinVertTile, A::WinHorizTile, A::WinMinimize, A::WinArrangeIcons});
    // Qt calls slots in connection order, so the menu lambda's UpdateActions runs first and
    // FillWindowMenu second, on every opening.
    connect(m_windowMenu, &QMenu::aboutToShow, this, &TMainForm::FillWindowMenu);

    QMenu* help = menu(nullptr, QStringLiteral("&Справка"), "mnuHelp", 10);
    add(help, {A::HelpTopics, Sep, A::HelpAbout});

    // The popup holds the same QAction objects as the toolbars submenu, not copies, so checks and
    // enabling stay shared; only the separators are new.
    m_toolbarPopup = new QMenu(this);
    m_toolbarPopup->setObjectName(QStringLiteral("ToolbarPopup"));
    for (QAction* item : bars->actions()) {
        if (item->isSeparator())
            m_toolbarPopup->addSeparator();
        else
            m_toolbarPopup->addAction(item);
    }
    connect(m_toolbarPopup, &QMenu::aboutToShow, this, &TMainForm::UpdateActions);
}

// Must run after CreateMenus, because it looks up mnuService and takes its last entry, Params.
// When a calculator is found, the menu gets the calculator item and then a separator just before
// Params; otherwise it gets only the separator.
void TMainForm::CreateCalculatorItem()
{
    QMenu* service = Menu(QStringLiteral("mnuService"));
    QAction* last = service->actions().constLast();
    const QString path = FindCalculator(m_hooks.FindProgram);
    if (!path.isEmpty()) {
        m_toolPaths << path;
        m_calculator = new QAction(QStringLiteral("Калькулятор"), this);
        m_calculator->setObjectName(QStringLiteral("itemCalculator"));
        // Uses the theme icon named after the program's file name, such as one for "calc" when the
        // path ends in calc; if the theme has none, it falls back to the built-in calculator icon.
        QIcon icon = QIcon::fromTheme(QFileInfo(path).fileName());
        m_calculator->setIcon(icon.isNull() ? ToolIcon(QStringLiteral("calculator")) : icon);
        // The item's data is an index into m_toolPaths, which CalculatorPath reads back.
        m_calculator->setData(int(m_toolPaths.size() - 1));
        connect(m_calculator, &QAction::triggered, this, &TMainForm::StartCalculator);
        service->insertAction(last, m_calculator);
    }
    service->insertSeparator(last);
}

QString TMainForm::CalculatorPath() const
{
    // value() gives an empty string for an index out of range, and with no calculator item the
    // result is empty too.
    return m_calculator ? m_toolPaths.value(m_calculator->data().toInt()) : QString();
}

void TMainForm::StartCalculator()
{
    const QString path = CalculatorPath();
    // Starts the program with no arguments; if the start fails, an error box names the item by its
    // caption.
    if (!QProcess::startDetached(path, {}))
        Messages().Error(QStringLiteral("Ошибка"),
                         QStringLiteral("Ошибка при запуске приложения \"%1\"").arg(m_calculator->text()));
}

void TMainForm::CreateRightPanel()
{
    // Adds the panel as the splitter's second widget, so the splitter must already exist. Stretch
    // 1 on index 0 and 0 on the panel sends all extra width to the first widget when the frame is
    // resized.
    m_equipment = new TEquipmentPanel(*this);
    m_equipment->setMinimumWidth(RightPanelWidth);
    m_splitter->addWidget(m_equipment);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    // Wide enough for its texts in the font at hand; the splitter then keeps
    // whatever width the user drags it to, down to the narrowest.
    m_splitter->setSizes({630, std::max(RightPanelWidth, m_equipment->DefaultWidth())});
}

QWidget* TMainForm::RightPanel() const
{
    return m_equipment;
}

QComboBox* TMainForm::LayerBox() const
{
    // These accessors require CreateRightPanel to have run, because m_equipment is null until
    // then.
    return m_equipment->LayerBox();
}

QComboBox* TMainForm::PLFBox() const
{
    return m_equipment->PLFBox();
}

QToolButton* TMainForm::LockLayerButton() const
{
    return m_equipment->LockLayerButton();
}

QToolButton* TMainForm::LockPLFButton() const
{
    return m_equipment->LockPLFButton();
}

QComboBox* TMainForm::DevTypeBox() const
{
    return m_equipment->DevTypeBox();
}

QListWidget* TMainForm::DevBox() const
{
    return m_equipment->DevBox();
}

void TMainForm::EnableDevicePanel(bool enable)
{
    m_equipment->EnableControls(enable);
    // The action rules read the panel's controls, so a change in them has to reach the actions.
    ScheduleActionUpdate();
}

void TMainForm::RunDocument(const std::function<void(IFrameDocument&)>& command)
{
    // With no active document the command is skipped, but an update is still scheduled.
    if (IFrameDocument* doc = GetActiveChild())
        command(*doc);
    ScheduleActionUpdate();
}

void TMainForm::RunDocumentCommand(const TFrameHooks::TDocumentCommand& command)
{
    // An empty hook returns at once, without even scheduling an update.
    if (!command)
        return;
    RunDocument([&](IFrameDocument& doc) { command(*this, doc); });
}

TActionContext TMainForm::ActionContext() const
{
    TActionContext c;
    // Without an active document, Document stays at its default.
    if (IFrameDocument* d = GetActiveChild())
        c.Document = d->FrameState();
    c.Busy = AnyDocumentBusy();
    c.DocumentCount = DocumentCount();
    // Reported as false while no schema library is connected.
    c.SchemaWindowActive = m_hooks.Libraries.Schema && m_hooks.Libraries.Schema->SchemaWindowActive();
    // currentRow is -1 when no row is current, which counts as no device chosen.
    c.DeviceChosen = m_equipment->DevBox()->currentRow() >= 0;
    // isHidden reflects an explicit hide, so this is already correct before the frame is shown.
    c.RightPanelShown = !m_equipment->isHidden();
    for (int tag = 0; tag < int(c.ToolBarShown.size()); ++tag) {
        QToolBar* tb = ToolBar(tag);
        // A tag beyond the toolbars made gives null and counts as hidden.
        c.ToolBarShown[size_t(tag)] = tb && !tb->isHidden();
    }
    // mimeData can be null, so it is tested before each hasFormat call.
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    c.ClipboardNodes = mime && mime->hasFormat(NodesMime());
    c.ClipboardBranches = mime && mime->hasFormat(BranchesMime());
    return c;
}

void TMainForm::UpdateActions()
{
    // Nothing is updated once the frame has started being destroyed.
    if (m_destroying)
        return;
    // A rule's change that calls back here waits for the next round.
    if (m_updatingActions) {
        ScheduleActionUpdate();
        return;
    }
    // The flag is reset to false when the function leaves by any path.
    const QScopedValueRollback<bool> updating(m_updatingActions, true);
    // This round covers any pending request, so the timer's own round is dropped.
    m_updateTimer.stop();
    const TActionContext context = ActionContext();
    m_actions.Update(context, context.Busy);
    // Whatever the last input changed (a band selection on the schema
    // included) reaches the status bar too.
    ShowDocumentStatus(context.Document);
}

void TMainForm::ScheduleActionUpdate()
{
    // Starting only an inactive timer makes any number of requests before it fires coalesce into
    // one UpdateActions call.
    if (!m_destroying && !m_updateTimer.isActive())
        m_updateTimer.start();
}
