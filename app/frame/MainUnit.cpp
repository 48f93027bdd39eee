#include "app/frame/MainUnit.h"

#include "app/common/Help.h"
#include "app/common/ListBoxHints.h"
#include "app/common/QtMessageService.h"
#include "app/common/SelectColorUnit.h"
#include "app/common/ToolIcons.h"
#include "app/dde/DdeServer.h"
#include "app/dialogs/AboutUnit.h"
#include "app/dialogs/ConfigForm.h"
#include "app/frame/EquipmentPanel.h"
#include "app/frame/FrameStatusBar.h"
#include "app/frame/MainActions.h"
#include "model/base/MessageService.h"
#include "model/mine/Device.h"
#include "model/settings/Config.h"
#include "model/settings/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QShortcut>
#include <QSplitter>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <optional>

namespace {

const char* const HintProperty = "hint";

using A = TFrameAction;
// A menu or toolbar entry: an action, or a separator when empty.
using TEntry = std::optional<TFrameAction>;
const TEntry Sep;

QString NodesMime()
{
    return QStringLiteral("application/x-qt-windows-mime;value=\"Tarnuvelle Uzels\"");
}

QString BranchesMime()
{
    return QStringLiteral("application/x-qt-windows-mime;value=\"Tarnuvelle Branches\"");
}

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
    case QEvent::Shortcut:
        return true;
    default:
        return false;
    }
}

// The layout store on the program's settings, key "...\Interface".
class TSettingsLayoutStore : public IToolbarLayoutStore {
public:
    TSettingsLayoutStore() : m_key(m_store, TConfig::RegistryKey() + QStringLiteral("\\Interface")) {}
    bool KeyExists() override { return m_key.Exists(); }
    TLayoutValue ReadValue(const QString& name) override
    {
        const TStoreValue v = m_key.Value(name);
        TLayoutValue r;
        if (v.Type == TStoreType::None)
            r.Kind = TLayoutValue::TKind::Missing;
        else if (v.Type == TStoreType::Binary) {
            r.Kind = TLayoutValue::TKind::Binary;
            r.Bytes = v.Bytes;
        } else
            r.Kind = TLayoutValue::TKind::Other;
        return r;
    }
    bool CreateKey() override { return m_key.Create(); }
    bool WriteValue(const QString& name, const QByteArray& bytes) override
    {
        return m_key.WriteBinary(name, bytes);
    }
    bool Flush() override { return m_store.Flush(); }

private:
    TSettingsStore m_store;
    TStoreKey m_key;
};

} // namespace

std::unique_ptr<IToolbarLayoutStore> SettingsLayoutStore()
{
    return std::make_unique<TSettingsLayoutStore>();
}

QString FindCalculator(const std::function<QString(const QString&)>& findProgram)
{
    static const char* const programs[] = {"gnome-calculator", "kcalc", "galculator", "mate-calc", "xcalc"};
    for (const char* program : programs) {
        const QString name = QString::fromLatin1(program);
        const QString path = findProgram ? findProgram(name) : QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

QString RecentFileCaption(int index, const QString& path)
{
    QString shown = path;
    shown.replace(u'&', QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index).arg(shown);
}

// ---------------------------------------------------------------------------

TMainForm::TMainForm(TFrameHooks hooks, QWidget* parent) : QMainWindow(parent), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Тарнувель"));
    SetHelpContext(this, HelpContext);
    setWindowIcon(QApplication::windowIcon());
    setAcceptDrops(true);
    InstallListBoxHints();

    m_mdi = new QMdiArea;
    m_mdi->setObjectName(QStringLiteral("DocumentArea"));
    m_mdi->setBackground(QColor(128, 128, 128));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_mdi);
    setCentralWidget(m_splitter);

    m_status = new TFrameStatusBar;
    m_status->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(m_status);

    CreateActions();
    CreateRightPanel();
    CreateMenus();
    CreateCalculatorItem();
    CreateToolBars();
    UpdateRecentFilesMenu();

    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) { OnDocumentsChanged(); });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TMainForm::ScheduleActionUpdate);

    m_updateTimer.setSingleShot(true);
    m_updateTimer.setInterval(0);
    connect(&m_updateTimer, &QTimer::timeout, this, &TMainForm::UpdateActions);
    m_pendingTimer.setInterval(100);
    connect(&m_pendingTimer, &QTimer::timeout, this, &TMainForm::DeliverPendingOpens);

    qApp->installEventFilter(this);
    resize(800, 600);
    UpdateActions();
}

TMainForm::~TMainForm()
{
    m_destroying = true;
    qApp->removeEventFilter(this);
    m_mdi->disconnect(this);
    m_updateTimer.stop();
    m_pendingTimer.stop();
    SaveToolbarLayout();
    // The documents go while the frame is still whole: their destruction
    // may call back into it (the equipment panel, the status bar).
    for (QMdiSubWindow* sub : m_mdi->findChildren<QMdiSubWindow*>()) {
        sub->disconnect(this);
        delete sub;
    }
}

IMessageService& TMainForm::Messages()
{
    return m_hooks.Messages ? *m_hooks.Messages : ProgramMessages();
}

// --- actions -----------------------------------------------------------------

static_assert(TMainForm::ActionCount == FrameActionCount);

void TMainForm::CreateActions()
{
    m_rows = ActionTable();
    for (const TFrameActionRow& row : m_rows) {
        // The enum names an action by its place in the table.
        if (int(row.Id) != int(m_actions.size()))
            qFatal("The frame's action table is out of the order of TFrameAction at %s", row.Name);
        const QString caption = QString::fromUtf8(row.Caption);
        const QString hint = QString::fromUtf8(row.Hint);
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(row.Name));
        if (row.Keys[0])
            a->setShortcut(QKeySequence(QString::fromLatin1(row.Keys), QKeySequence::PortableText));
        a->setProperty(HintProperty, hint);
        a->setToolTip(ShortHint(hint).isEmpty() ? caption : ShortHint(hint));
        a->setStatusTip(LongHint(hint));
        a->setProperty("helpContext", row.HelpContext);
        a->setCheckable(row.Checkable);
        a->setData(row.Tag);
        if (row.Icon[0])
            a->setIcon(ToolIcon(QString::fromLatin1(row.Icon)));
        if (row.Run)
            connect(a, &QAction::triggered, this, [run = row.Run, tag = row.Tag] { run(tag); });
        m_actions << a;
        m_byName.insert(a->objectName(), a);
    }
    if (m_actions.size() != ActionCount)
        qFatal("The frame's action table has %d rows", int(m_actions.size()));
    addActions(m_actions); // shortcuts of actions that no menu shows
}

QAction* TMainForm::Action(const QString& name) const
{
    return m_byName.value(name, nullptr);
}

QMenu* TMainForm::Menu(const QString& name) const
{
    return findChild<QMenu*>(name);
}

// A menu item with a caption of its own that stands for an action.
QAction* TMainForm::MenuItem(QAction* action, const QString& caption)
{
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
    sync();
    connect(action, &QAction::changed, item, sync);
    connect(item, &QAction::triggered, action, [action] { action->trigger(); });
    return item;
}

void TMainForm::CreateMenus()
{
    QMenuBar* bar = menuBar();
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
    Q_UNUSED(bar);

    QMenu* file = menu(nullptr, QStringLiteral("&Файл"), "mnuFile", 4);
    add(file, {A::FileNew, A::FileOpen});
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
    connect(m_windowMenu, &QMenu::aboutToShow, this, &TMainForm::FillWindowMenu);

    QMenu* help = menu(nullptr, QStringLiteral("&Справка"), "mnuHelp", 10);
    add(help, {A::HelpTopics, Sep, A::HelpAbout});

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

void TMainForm::CreateCalculatorItem()
{
    QMenu* service = Menu(QStringLiteral("mnuService"));
    QAction* last = service->actions().constLast();
    const QString path = FindCalculator(m_hooks.FindProgram);
    if (!path.isEmpty()) {
        m_toolPaths << path;
        m_calculator = new QAction(QStringLiteral("Калькулятор"), this);
        m_calculator->setObjectName(QStringLiteral("itemCalculator"));
        QIcon icon = QIcon::fromTheme(QFileInfo(path).fileName());
        m_calculator->setIcon(icon.isNull() ? ToolIcon(QStringLiteral("calculator")) : icon);
        m_calculator->setData(int(m_toolPaths.size() - 1));
        connect(m_calculator, &QAction::triggered, this, &TMainForm::StartCalculator);
        service->insertAction(last, m_calculator);
    }
    service->insertSeparator(last);
}

QString TMainForm::CalculatorPath() const
{
    return m_calculator ? m_toolPaths.value(m_calculator->data().toInt()) : QString();
}

void TMainForm::StartCalculator()
{
    const QString path = CalculatorPath();
    if (!QProcess::startDetached(path, {}))
        Messages().Error(QStringLiteral("Ошибка"),
                         QStringLiteral("Ошибка при запуске приложения \"%1\"").arg(m_calculator->text()));
}

void TMainForm::CreateToolBars()
{
    const struct {
        const char* caption;
        std::initializer_list<TEntry> buttons;
    } bars[] = {
        {"Стандартная", {A::FileNew, A::FileOpen, A::FileSave, Sep, A::FilePrint}},
        {"Редактирование", {A::CutToClipboard, A::CopyToClipboard, A::PasteFromClipboard, Sep, A::Goto}},
        {"Узлы", {A::AddUzel, A::DelUzel, A::SurfacedUzel}},
        {"Ветви", {A::AddBranch, A::DelBranch, Sep, A::EditPipe, A::AllDevices}},
        {"Шахта", {A::CheckTopology, Sep, A::TopologyChema, A::TechnoChema}},
    };
    int tag = 0;
    for (const auto& b : bars) {
        auto* tb = new QToolBar(QString::fromUtf8(b.caption), this);
        tb->setObjectName(ToolBarName(tag));
        tb->setProperty("tag", tag);
        tb->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
        tb->setIconSize(QSize(16, 16));
        tb->setFloatable(true);
        tb->setMovable(true);
        for (const TEntry& entry : b.buttons) {
            if (!entry)
                tb->addSeparator();
            else
                tb->addAction(Action(*entry));
        }
        addToolBar(Qt::TopToolBarArea, tb);
        connect(tb, &QToolBar::visibilityChanged, this, &TMainForm::ScheduleActionUpdate);
        m_toolBars << tb;
        ++tag;
    }
    if (auto* open = qobject_cast<QToolButton*>(m_toolBars[0]->widgetForAction(Action(A::FileOpen)))) {
        m_recentButtonMenu = new QMenu(open);
        m_recentButtonMenu->setObjectName(QStringLiteral("mnuRecentButton"));
        open->setMenu(m_recentButtonMenu);
        open->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

void TMainForm::CreateRightPanel()
{
    m_equipment = new TEquipmentPanel(*this);
    m_equipment->setMinimumWidth(RightPanelWidth);
    m_rightPanel = m_equipment;
    m_devBox = m_equipment->DevBox();
    m_splitter->addWidget(m_rightPanel);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setSizes({630, RightPanelWidth});
}

QWidget* TMainForm::RightPanel() const
{
    return m_equipment;
}

QComboBox* TMainForm::LayerBox() const
{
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
    ScheduleActionUpdate();
}

void TMainForm::RunDocument(const std::function<void(IFrameDocument&)>& command)
{
    if (IFrameDocument* doc = GetActiveChild())
        command(*doc);
    ScheduleActionUpdate();
}

void TMainForm::RunDocumentCommand(const TFrameHooks::TDocumentCommand& command)
{
    if (!command)
        return;
    RunDocument([&](IFrameDocument& doc) { command(*this, doc); });
}

TActionContext TMainForm::ActionContext() const
{
    TActionContext c;
    if (IFrameDocument* d = GetActiveChild())
        c.Document = d->FrameState();
    c.Busy = AnyDocumentBusy();
    c.DocumentCount = DocumentCount();
    c.SchemaWindowActive = m_hooks.Libraries.Schema && m_hooks.Libraries.Schema->SchemaWindowActive();
    c.DeviceChosen = m_devBox->currentRow() >= 0;
    c.RightPanelShown = !m_rightPanel->isHidden();
    for (int tag = 0; tag < int(c.ToolBarShown.size()); ++tag) {
        QToolBar* tb = ToolBar(tag);
        c.ToolBarShown[size_t(tag)] = tb && !tb->isHidden();
    }
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    c.ClipboardNodes = mime && mime->hasFormat(NodesMime());
    c.ClipboardBranches = mime && mime->hasFormat(BranchesMime());
    return c;
}

void TMainForm::UpdateActions()
{
    if (m_destroying)
        return;
    m_updateTimer.stop();
    const TActionContext context = ActionContext();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const TFrameActionRow& row = m_rows[i];
        ApplyActionState(*m_actions[qsizetype(i)], row.Rule(context, row.Tag), row.Locked, context.Busy);
    }
}

void TMainForm::ScheduleActionUpdate()
{
    if (!m_destroying && !m_updateTimer.isActive())
        m_updateTimer.start();
}

// --- documents ---------------------------------------------------------------

QMdiSubWindow* TMainForm::SubWindowOf(IFrameDocument* doc) const
{
    if (!doc)
        return nullptr;
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        if (sub->widget() == doc->DocumentWidget())
            return sub;
    return nullptr;
}

IFrameDocument* TMainForm::GetActiveChild() const
{
    QMdiSubWindow* sub = m_mdi->currentSubWindow();
    if (!sub || !m_mdi->subWindowList().contains(sub))
        return nullptr;
    return dynamic_cast<IFrameDocument*>(sub->widget());
}

QList<IFrameDocument*> TMainForm::DocumentWindows() const
{
    // The frame's order: the document activated last comes first.
    QList<IFrameDocument*> docs;
    const QList<QMdiSubWindow*> subs = m_mdi->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = subs.crbegin(); it != subs.crend(); ++it)
        if (auto* doc = dynamic_cast<IFrameDocument*>((*it)->widget()))
            docs << doc;
    return docs;
}

int TMainForm::DocumentCount() const
{
    return int(DocumentWindows().size());
}

void TMainForm::AddDocument(IFrameDocument* doc)
{
    QWidget* w = doc->DocumentWidget();
    QMdiSubWindow* sub = m_mdi->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    connect(sub, &QObject::destroyed, this, [this] {
        if (!m_destroying)
            QTimer::singleShot(0, this, &TMainForm::OnDocumentsChanged);
    });
    w->show();
    sub->show();
    m_mdi->setActiveSubWindow(sub);
    OnDocumentsChanged();
}

IFrameDocument* TMainForm::NewDocumentWindow()
{
    if (!m_hooks.CreateDocument)
        return nullptr;
    IFrameDocument* doc = m_hooks.CreateDocument(*this);
    if (doc)
        AddDocument(doc);
    return doc;
}

void TMainForm::ActivateDocument(IFrameDocument* doc)
{
    if (QMdiSubWindow* sub = SubWindowOf(doc)) {
        if (sub->isMinimized())
            sub->showNormal();
        m_mdi->setActiveSubWindow(sub);
        sub->raise();
        OnDocumentsChanged();
    }
}

bool TMainForm::CloseDocumentWindow(IFrameDocument* doc)
{
    QMdiSubWindow* sub = SubWindowOf(doc);
    if (!sub)
        return false;
    const bool closed = sub->close();
    OnDocumentsChanged();
    return closed;
}

bool TMainForm::AnyDocumentBusy() const
{
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        if (auto* doc = dynamic_cast<IFrameDocument*>(sub->widget()); doc && doc->BusyCount() > 0)
            return true;
    return false;
}

void TMainForm::OnDocumentsChanged()
{
    if (m_destroying)
        return;
    if (m_equipment)
        m_equipment->DocumentsChanged();
    ShowDocumentStatus(GetActiveChild());
    UpdateActions();
}

void TMainForm::DocumentChanged(IFrameDocument* doc)
{
    if (m_destroying)
        return;
    if (doc == GetActiveChild())
        ShowDocumentStatus(doc);
    ScheduleActionUpdate();
}

void TMainForm::ShowDocumentStatus(IFrameDocument* doc)
{
    if (!doc) {
        for (int i = 0; i <= 3; ++i)
            m_status->SetPanelText(i, {});
        return;
    }
    auto position = [](int row, int count) {
        return QStringLiteral("%1/%2").arg(count > 0 ? row : 0).arg(count);
    };
    const TFrameDocumentState state = doc->FrameState();
    m_status->SetPanelText(0, state.MineName);
    m_status->SetPanelText(1, position(state.NodeGridRow, state.NodeCount));
    m_status->SetPanelText(2, position(state.BranchGridRow, state.BranchCount));
    m_status->SetPanelText(3, state.Modified ? QStringLiteral("Изменен") : QString());
}

void TMainForm::SaveAll()
{
    for (IFrameDocument* doc : DocumentWindows())
        doc->Save(false);
    ScheduleActionUpdate();
}

void TMainForm::CloseAll()
{
    const QList<IFrameDocument*> docs = DocumentWindows();
    for (auto it = docs.crbegin(); it != docs.crend(); ++it)
        CloseDocumentWindow(*it);
}

// --- opening -----------------------------------------------------------------

bool TMainForm::FindOpenDocument(const QString& path)
{
    const QString wanted = FileIdentity(path);
    const QList<IFrameDocument*> docs = DocumentWindows();
    for (auto it = docs.crbegin(); it != docs.crend(); ++it) {
        IFrameDocument* doc = *it;
        const TFrameDocumentState state = doc->FrameState();
        if (state.HasFile && FileIdentity(state.FileName) == wanted) {
            ActivateDocument(doc);
            return true;
        }
    }
    return false;
}

void TMainForm::OpenFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (FindOpenDocument(path))
            continue;
        IFrameDocument* doc = NewDocumentWindow();
        if (!doc)
            return;
        const TOpenResult result = doc->OpenFile(path);
        UpdateRecentFilesMenu();
        if (result == TOpenResult::UnknownFormat) {
            CloseDocumentWindow(doc);
            return;
        }
        DocumentChanged(doc);
    }
}

void TMainForm::OpenAtStartup(const QStringList& files, bool ddeSwitch)
{
    if (files.isEmpty()) {
        if (Config && Config->RememberLastFile && Config->WasOpened && !Config->Files.isEmpty()) {
            const QString last = Config->Files.constFirst();
            if (IFrameDocument* doc = NewDocumentWindow()) {
                const TOpenResult result = doc->OpenFile(last);
                UpdateRecentFilesMenu();
                if (result == TOpenResult::UnknownFormat)
                    CloseDocumentWindow(doc);
            }
        }
        return;
    }
    if (!ddeSwitch)
        OpenFiles(files);
}

void TMainForm::FileOpen()
{
    QString folder = Config ? Config->SourcePath.Value : QString();
    if (!m_lastOpenFile.isEmpty())
        folder = QFileInfo(m_lastOpenFile).absolutePath();
    QStringList files;
    if (m_hooks.ChooseOpenFiles) {
        files = m_hooks.ChooseOpenFiles(this, folder);
    } else {
        QFileDialog dialog(this);
        dialog.setDirectory(folder);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setDefaultSuffix(QStringLiteral("tnv"));
        dialog.setNameFilter(QStringLiteral("Файлы исходных данных (*.tnv)"));
        if (dialog.exec() == QDialog::Accepted)
            files = dialog.selectedFiles();
    }
    if (files.isEmpty())
        return;
    m_lastOpenFile = files.constLast();
    OpenFiles(files);
}

void TMainForm::FileImport()
{
    QString file;
    if (m_hooks.ChooseImportFile) {
        file = m_hooks.ChooseImportFile(this);
    } else {
        QFileDialog dialog(this, QStringLiteral("Импорт"));
        if (Config)
            dialog.setDirectory(Config->SourcePath.Value);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("mdf"));
        dialog.setNameFilter(QStringLiteral("Кромвиталь 1.0 - 1.5 (*.mdf)"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            file = dialog.selectedFiles().constFirst();
    }
    if (!file.isEmpty() && m_hooks.ImportFile)
        m_hooks.ImportFile(*this, file);
    ScheduleActionUpdate();
}

void TMainForm::UpdateRecentFilesMenu()
{
    const QStringList files = Config ? Config->Files : QStringList();
    for (QMenu* menu : {m_recentMenu, m_recentButtonMenu}) {
        if (!menu)
            continue;
        menu->clear();
        for (int i = 0; i < files.size(); ++i) {
            QAction* item = menu->addAction(RecentFileCaption(i, files[i]));
            connect(item, &QAction::triggered, this, [this, i] {
                if (Config && i < Config->Files.size())
                    OpenFiles({Config->Files[i]});
            });
        }
    }
}

void TMainForm::AttachDdeServer(TDdeServer* server)
{
    QPointer<TMainForm> self(this);
    server->setBusyProbe([self] { return self && self->AnyDocumentBusy(); });
    connect(server, &TDdeServer::openListRequested, this, [this](const QStringList& paths) { OpenFiles(paths); });
}

void TMainForm::DeliverPendingOpens()
{
    if (AnyDocumentBusy())
        return;
    m_pendingTimer.stop();
    while (!m_pendingOpens.isEmpty() && !AnyDocumentBusy())
        OpenFiles(m_pendingOpens.takeFirst());
    if (!m_pendingOpens.isEmpty())
        m_pendingTimer.start();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event)
{
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    event->acceptProposedAction();
    if (files.isEmpty())
        return;
    // Opened from the event loop, after the drop is answered, and not while a
    // check runs.
    m_pendingOpens << files;
    if (!m_pendingTimer.isActive())
        m_pendingTimer.start();
    if (!AnyDocumentBusy())
        QTimer::singleShot(0, this, &TMainForm::DeliverPendingOpens);
}

// --- settings ------------------------------------------------------------------

void TMainForm::ShowParams()
{
    if (IFrameDocument* d = GetActiveChild()) {
        const TFrameDocumentState state = d->FrameState();
        if (state.PageIndex == 0 && state.ActiveGridEditing)
            d->CommitGridEdit();
    }
    if (m_hooks.Params) {
        m_hooks.Params(*this);
        return;
    }
    if (!Config)
        return;
    TConfigFormServices services;
    services.Messages = &Messages();
    services.ChooseFolder = [](QWidget* parent, const QString& prompt, const QString& start) {
        return QFileDialog::getExistingDirectory(parent, prompt, start);
    };
    services.ChooseColor = [](QWidget*, QPoint at, TColor current) -> std::optional<TColor> {
        TColor colour = current;
        if (PickColor(colour, at))
            return colour;
        return std::nullopt;
    };
    services.ShowHelp = [](int context) { ShowHelp(context); };
    if (!ExecuteConfigForm(*Config, services, this))
        return;
    for (IFrameDocument* doc : DocumentWindows())
        doc->ApplySettings();
    if (m_hooks.Libraries.Scene3D)
        m_hooks.Libraries.Scene3D->SettingsApplied(*this);
    ScheduleActionUpdate();
}

// --- window menu ----------------------------------------------------------------

void TMainForm::FillWindowMenu()
{
    for (QAction* item : m_windowItems) {
        m_windowMenu->removeAction(item);
        item->deleteLater();
    }
    m_windowItems.clear();
    const QList<QMdiSubWindow*> subs = m_mdi->subWindowList(QMdiArea::CreationOrder);
    if (subs.isEmpty())
        return;
    m_windowItems << m_windowMenu->addSeparator();
    QMdiSubWindow* current = m_mdi->currentSubWindow();
    int n = 0;
    for (QMdiSubWindow* sub : subs) {
        ++n;
        QString title = sub->windowTitle();
        title.replace(u'&', QStringLiteral("&&"));
        QAction* item = m_windowMenu->addAction(n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(title)
                                                       : QStringLiteral("%1 %2").arg(n).arg(title));
        item->setCheckable(true);
        item->setChecked(sub == current);
        QPointer<QMdiSubWindow> target(sub);
        connect(item, &QAction::triggered, this, [this, target] {
            if (target)
                ActivateDocument(dynamic_cast<IFrameDocument*>(target->widget()));
        });
        m_windowItems << item;
    }
}

void TMainForm::TileDocuments(Qt::Orientation orientation)
{
    QList<QMdiSubWindow*> subs;
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::StackingOrder))
        if (!sub->isMinimized())
            subs << sub;
    if (subs.isEmpty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    const int n = int(subs.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sub = subs[i];
        if (sub->isMaximized())
            sub->showNormal();
        QRect r;
        if (orientation == Qt::Horizontal) { // one above another
            const int h = area.height() / n;
            r = QRect(0, i * h, area.width(), i == n - 1 ? area.height() - i * h : h);
        } else { // side by side
            const int w = area.width() / n;
            r = QRect(i * w, 0, i == n - 1 ? area.width() - i * w : w, area.height());
        }
        sub->setGeometry(r);
    }
}

void TMainForm::MinimizeAll()
{
    const QList<IFrameDocument*> docs = DocumentWindows();
    for (auto it = docs.crbegin(); it != docs.crend(); ++it)
        if (QMdiSubWindow* sub = SubWindowOf(*it))
            sub->showMinimized();
}

void TMainForm::ArrangeIcons()
{
    const QRect area = m_mdi->viewport()->rect();
    int x = 0;
    int y = area.bottom() + 1;
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isMinimized())
            continue;
        const QSize s = sub->size();
        if (x > 0 && x + s.width() > area.width()) {
            x = 0;
            y -= s.height();
        }
        sub->move(x, y - s.height());
        x += s.width();
    }
}

// --- progress ---------------------------------------------------------------------

void TMainForm::StartProgress(const QString& text, int min, int step, int max)
{
    m_status->StartProgress(text, min, step, max);
    UpdateActions();
}

void TMainForm::SetStatusText(const QString& text)
{
    m_status->SetStatusText(text);
}

void TMainForm::SetProgress(int position)
{
    m_status->SetProgress(position);
}

void TMainForm::StepProgress(int delta)
{
    m_status->StepProgress(delta);
}

void TMainForm::EndProgress()
{
    m_status->EndProgress();
    ScheduleActionUpdate();
}

// --- toolbars --------------------------------------------------------------------

QToolBar* TMainForm::ToolBar(int tag) const
{
    return (tag >= 0 && tag < m_toolBars.size()) ? m_toolBars[tag] : nullptr;
}

QMenu* TMainForm::createPopupMenu()
{
    // The caller owns and deletes the menu it gets: hand out a copy of ours.
    auto* menu = new QMenu(this);
    for (QAction* a : m_toolbarPopup->actions())
        menu->addAction(a);
    UpdateActions();
    return menu;
}

QRect TMainForm::DockingBarRect(TToolBarPlace place) const
{
    const QRect central = centralWidget()->geometry();
    if (place == TToolBarPlace::Top) {
        const int top = menuWidget() ? menuWidget()->geometry().bottom() + 1 : 0;
        return QRect(0, top, width(), central.top() - top);
    }
    const int top = central.bottom() + 1;
    const int bottom = statusBar() && !statusBar()->isHidden() ? statusBar()->geometry().top() : height();
    return QRect(0, top, width(), bottom - top);
}

TToolBarPlace TMainForm::CurrentPlace(QToolBar* bar) const
{
    if (bar->isFloating())
        return TToolBarPlace::Floating;
    return toolBarArea(bar) == Qt::BottomToolBarArea ? TToolBarPlace::Bottom : TToolBarPlace::Top;
}

TToolBarData TMainForm::CollectToolbar(int tag) const
{
    QToolBar* bar = ToolBar(tag);
    TToolBarData record;
    record.Name = bar->objectName();
    const TToolBarPlace place = CurrentPlace(bar);
    QRect rect = bar->geometry();
    if (place != TToolBarPlace::Floating)
        rect.translate(-DockingBarRect(place).topLeft());
    record.Set(!bar->isHidden(), std::uint8_t(place), rect);
    return record;
}

TToolBarLayout TMainForm::CollectToolbars() const
{
    TToolBarLayout records;
    for (int tag = 0; tag < ToolBarCount; ++tag)
        records[size_t(tag)] = CollectToolbar(tag);
    return records;
}

void TMainForm::FloatToolBar(QToolBar* bar, const QRect& stored)
{
    // A floating toolbar stays an item of the frame's layout (skipped while it
    // is a window), so the user can drag it back onto a docking bar.
    QRect rect = stored;
    if (rect.width() <= 0 || rect.height() <= 0)
        rect.setSize(bar->sizeHint());
    bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    bar->setGeometry(rect);
}

void TMainForm::ApplyToolbarLayout(const TToolBarLayout& records)
{
    struct TDocked {
        int Tag;
        TToolBarPlace Place;
        int Top, Left;
    };
    std::vector<TDocked> docked;
    std::vector<int> floating;
    for (int tag = 0; tag < ToolBarCount; ++tag) {
        QToolBar* bar = ToolBar(tag);
        const TToolBarData& r = records[size_t(tag)];
        // A place the program does not know leaves the toolbar where it is.
        TToolBarPlace place = r.Place() <= 2 ? TToolBarPlace(r.Place()) : CurrentPlace(bar);
        bar->hide();
        if (place == TToolBarPlace::Floating)
            floating.push_back(tag);
        else
            docked.push_back({tag, place, r.Top(), r.Left()});
    }
    // Docked toolbars go into their bar row by row, and left to right in a row.
    std::stable_sort(docked.begin(), docked.end(), [](const TDocked& a, const TDocked& b) {
        if (a.Place != b.Place)
            return a.Place < b.Place;
        if (a.Top != b.Top)
            return a.Top < b.Top;
        return a.Left < b.Left;
    });
    for (QToolBar* bar : m_toolBars)
        removeToolBar(bar);
    for (size_t i = 0; i < docked.size(); ++i) {
        const TDocked& d = docked[i];
        const Qt::ToolBarArea area = d.Place == TToolBarPlace::Top ? Qt::TopToolBarArea : Qt::BottomToolBarArea;
        if (i > 0 && docked[i - 1].Place == d.Place && docked[i - 1].Top != d.Top)
            addToolBarBreak(area);
        addToolBar(area, ToolBar(d.Tag));
    }
    for (int tag : floating) {
        QToolBar* bar = ToolBar(tag);
        addToolBar(Qt::TopToolBarArea, bar);
        FloatToolBar(bar, records[size_t(tag)].Rect());
    }
    for (int tag = 0; tag < ToolBarCount; ++tag)
        ToolBar(tag)->setVisible(records[size_t(tag)].Visible());
    ScheduleActionUpdate();
}

void TMainForm::DefaultToolbarLayout()
{
    for (QToolBar* bar : m_toolBars) {
        bar->hide();
        removeToolBar(bar);
    }
    for (QToolBar* bar : m_toolBars) {
        addToolBar(Qt::TopToolBarArea, bar);
        bar->setVisible(true);
    }
    if (QLayout* l = layout())
        l->activate();
    m_records = CollectToolbars();
    m_recordsCollected = true;
    ScheduleActionUpdate();
}

void TMainForm::LoadToolbarLayout()
{
    if (QLayout* l = layout())
        l->activate();
    m_records = CollectToolbars();
    m_recordsCollected = true;
    std::unique_ptr<IToolbarLayoutStore> store = m_hooks.LayoutStore ? m_hooks.LayoutStore() : nullptr;
    if (!store)
        return;
    TToolBarLayout read = m_records;
    switch (ReadToolbarLayout(*store, read)) {
    case TLayoutReadResult::NoKey:
        return;
    case TLayoutReadResult::Invalid:
        DefaultToolbarLayout();
        return;
    case TLayoutReadResult::Read:
        m_records = read;
        ApplyToolbarLayout(m_records);
        return;
    }
}

void TMainForm::SaveToolbarLayout()
{
    if (!m_recordsCollected || !m_hooks.LayoutStore)
        return;
    if (std::unique_ptr<IToolbarLayoutStore> store = m_hooks.LayoutStore())
        WriteToolbarLayout(*store, m_records);
}

// --- events ------------------------------------------------------------------------

bool TMainForm::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        m_status->SetSimpleText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_firstShown || event->spontaneous())
        return;
    m_firstShown = true;
    LoadToolbarLayout();
    if (m_hooks.FirstShown)
        m_hooks.FirstShown(*this);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // A running check refuses the end before any document asks its question.
    if (AnyDocumentBusy()) {
        event->ignore();
        return;
    }
    for (IFrameDocument* doc : DocumentWindows()) {
        if (!doc->CloseQuery()) {
            event->ignore();
            return;
        }
    }
    m_records = CollectToolbars();
    m_recordsCollected = true;
    if (Config) {
        bool hadFile = false;
        for (IFrameDocument* doc : DocumentWindows())
            hadFile = hadFile || doc->FrameState().HasFile;
        Config->WasOpened = hadFile;
    }
    event->accept();
}

bool TMainForm::InputBlocked(QObject* target, QEvent* event) const
{
    QWidget* w = qobject_cast<QWidget*>(target);
    if (!w) {
        // Shortcuts of documents and tool windows; the frame's actions are
        // locked by their own enabling.
        if (event->type() == QEvent::Shortcut)
            if (auto* shortcut = qobject_cast<QShortcut*>(target))
                w = qobject_cast<QWidget*>(shortcut->parent());
        if (!w)
            return false;
    }
    QWidget* top = w->window();
    const Qt::WindowType type = top->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip)
        return false;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && (top == modal || modal->isAncestorOf(top)))
        return false;
    if (top == this) {
        if (w == this) // drops on the frame wait in its own queue
            return false;
        if (menuWidget() && (w == menuWidget() || menuWidget()->isAncestorOf(w)))
            return false;
        if (w == m_status || m_status->isAncestorOf(w))
            return false;
        for (QToolBar* bar : m_toolBars)
            if (w == bar || bar->isAncestorOf(w))
                return false;
        return true; // the documents and the equipment panel
    }
    if (auto* bar = qobject_cast<QToolBar*>(top); bar && m_toolBars.contains(bar))
        return false;
    return true; // tool windows and the other windows of the program
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride) {
        // Shortcuts must see the rules as they are now.
        UpdateActions();
        return false;
    }
    if (IsUserInput(type)) {
        if (AnyDocumentBusy() && InputBlocked(watched, event))
            return true;
        if (type != QEvent::MouseMove && type != QEvent::DragMove)
            ScheduleActionUpdate();
    } else if (type == QEvent::FocusIn || type == QEvent::WindowActivate) {
        ScheduleActionUpdate();
    }
    return QMainWindow::eventFilter(watched, event);
}
