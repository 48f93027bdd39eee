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

QString NodesMime()
{
    return QStringLiteral("application/x-qt-windows-mime;value=\"Tarnuvelle Uzels\"");
}

QString BranchesMime()
{
    return QStringLiteral("application/x-qt-windows-mime;value=\"Tarnuvelle Branches\"");
}

QStringList DevTypeItems()
{
    QStringList items;
    for (int kind = 0; kind <= DeviceKindCount; ++kind)
        items << DeviceFilterText(kind);
    return items;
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
    ConnectActions();
    m_equipment = new TEquipmentPanel(*this);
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

void TMainForm::CreateActions()
{
    for (const TActionSpec& action : FrameActionSpecs()) {
        auto* a = new QAction(action.Caption, this);
        a->setObjectName(action.Name);
        if (!action.Keys.isEmpty())
            a->setShortcut(QKeySequence(action.Keys, QKeySequence::PortableText));
        a->setProperty(HintProperty, action.Hint);
        a->setToolTip(ShortHint(action.Hint).isEmpty() ? action.Caption : ShortHint(action.Hint));
        a->setStatusTip(LongHint(action.Hint));
        a->setProperty("helpContext", action.HelpContext);
        a->setCheckable(action.Checkable);
        a->setData(action.Tag);
        m_actions << a;
        m_byName.insert(action.Name, a);
    }
    addActions(m_actions); // shortcuts of actions that no menu shows

    const std::pair<const char*, const char*> icons[] = {
        {"actFileNew", "new"},           {"actFileOpen", "open"},
        {"actFileSave", "save"},         {"actFilePrint", "print"},
        {"actCutToClipboard", "cut"},    {"actCopyToClipboard", "copy"},
        {"actPasteFromClipboard", "paste"}, {"actGoto", "find"},
        {"actAddUzel", "addnode"},       {"actDelUzel", "delnode"},
        {"actSurfacedUzel", "surfnode"}, {"actAddBranch", "addbranch"},
        {"actDelBranch", "delbranch"},   {"actEditPipe", "pipe"},
        {"actAllDevices", "alldevices"}, {"actCheckTopology", "checktopology"},
        {"actTopologyChema", "schema3d"}, {"actTechnoChema", "schema2d"},
        {"actFreeNumbers", "freenumbers"}, {"actCheckWaterPipes", "checkpipes"},
    };
    for (const auto& [name, icon] : icons)
        Act(name)->setIcon(ToolIcon(QString::fromLatin1(icon)));

    // Never in this system.
    for (const char* name : {"actWaterAccount", "actPacketHydroAccount", "actHydroStat"}) {
        Act(name)->setEnabled(false);
        Act(name)->setVisible(false);
    }
}

QAction* TMainForm::Action(const QString& name) const
{
    return m_byName.value(name, nullptr);
}

QAction* TMainForm::Act(const char* name) const
{
    QAction* a = m_byName.value(QString::fromLatin1(name), nullptr);
    Q_ASSERT(a);
    return a;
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
    auto add = [this](QMenu* m, std::initializer_list<const char*> names) {
        for (const char* n : names) {
            if (n[0] == '-')
                m->addSeparator();
            else
                m->addAction(Act(n));
        }
    };
    Q_UNUSED(bar);

    QMenu* file = menu(nullptr, QStringLiteral("&Файл"), "mnuFile", 4);
    add(file, {"actFileNew", "actFileOpen"});
    m_recentMenu = menu(file, QStringLiteral("Последние с&еансы"), "mnuRecent", 0);
    add(file, {"-", "actFileSave", "actFileSaveAs", "actFileSaveAll", "actFileClose", "actFileCloseAll", "-",
               "actImport", "actExport", "-", "actFilePrint", "-", "actExit"});

    QMenu* edit = menu(nullptr, QStringLiteral("&Правка"), "mnuEdit", 5);
    add(edit, {"actEditorMode", "-", "actCutToClipboard", "actCopyToClipboard", "actPasteFromClipboard", "-",
               "actGoto"});

    QMenu* view = menu(nullptr, QStringLiteral("&Вид"), "mnuView", 6);
    QMenu* filter = menu(view, QStringLiteral("&Фильтр"), "mnuFilter", 0);
    add(filter, {"actFilterAllUzels", "actFilterSurfUzels", "-", "actFilterAllBranches", "actFilterIncidBranches"});
    QMenu* sort = menu(view, QStringLiteral("&Сортировка"), "mnuSort", 0);
    QMenu* sortNodes = menu(sort, QStringLiteral("&Узлы"), "mnuSortUzels", 0);
    add(sortNodes, {"actUzelsByNums", "actUzelsByX", "actUzelsByY", "actUzelsByZ"});
    QMenu* sortBranches = menu(sort, QStringLiteral("&Выработки"), "mnuSortBranches", 0);
    add(sortBranches, {"actBranchesByNums", "actBranchesBySUzels", "actBranchesByEUzels", "actBranchesByLength",
                       "actBranchesByAngle", "actBranchesByRemarks", "-", "actBranchesByDiam"});
    sortBranches->addAction(MenuItem(Act("actBranchesByWall"), QStringLiteral("По толщине стенок труб")));
    sortBranches->addAction(MenuItem(Act("actBranchesByKoef"), QStringLiteral("По коэффициентам сопротивлений")));
    sort->addSeparator();
    QMenu* sortHydro = menu(sort, QStringLiteral("Участки &трубопровода"), "mnuSortHBranches", 0);
    add(sortHydro, {"actHBranchesByNum", "actHBranchesBySNum", "actHBranchesByENum", "actHBranchesByL",
                    "actHBranchesByK", "actHBranchesByLK", "actHBranchesByAngle", "actHBranchesByQ",
                    "actHBranchesByV", "actHBranchesByD", "actHBranchesBy100i", "actHBranchesByR",
                    "actHBranchesByDZ", "actHBranchesByH1", "actHBranchesByH2", "actHBranchesByRemark"});
    QMenu* sortWashers = menu(sort, QStringLiteral("&Дроссельные шайбы"), "mnuSortWashers", 0);
    add(sortWashers, {"actWashersByNum", "actWashersByP"});
    auto* byDesignDiam = sortWashers->addAction(QStringLiteral("По расчетному диаметру"));
    byDesignDiam->setObjectName(QStringLiteral("itemWashersByDesignDiam"));
    add(sortWashers, {"actWashersByFactD"});
    QMenu* sortLowers = menu(sort, QStringLiteral("&Недостача давления"), "mnuSortLowers", 0);
    add(sortLowers, {"actLowerByNum", "actLowerByP"});
    add(view, {"-", "actUzelGrid", "actBranchGrid", "actMessageView", "actAnalizeView", "actWashersView", "-"});
    QMenu* colours = menu(view, QStringLiteral("&Цветовая подстветка"), "mnuColors", 0);
    add(colours, {"actStdColors", "actLayerColors", "actPLFColors"});
    add(view, {"-", "actDeviceView"});
    QMenu* bars = menu(view, QStringLiteral("Панели &инструментов"), "mnuToolbars", 0);
    add(bars, {"actViewStdBar", "actViewEditBar", "actViewMineBar", "-", "actResetBars"});

    QMenu* mine = menu(nullptr, QStringLiteral("&Шахта"), "mnuMine", 7);
    QMenu* nodes = menu(mine, QStringLiteral("&Узлы"), "mnuUzels", 0);
    add(nodes, {"actAddUzel", "actDelUzel", "actSurfacedUzel"});
    QMenu* branches = menu(mine, QStringLiteral("&Ветви"), "mnuBranches", 0);
    add(branches, {"actAddBranch", "actDelBranch"});
    QMenu* pipes = menu(mine, QStringLiteral("Тру&бопровод"), "mnuPipes", 0);
    add(pipes, {"actEditPipe", "actAllDevices", "-", "actAddDevice", "actEditDevice", "actDelDevice", "-",
                "actEditPumpDB", "actEditRedDB"});
    add(mine, {"actEditLayers", "actEditPLF", "-", "actTopologyChema", "actTechnoChema", "-", "actCheckTopology",
               "-", "actStatistica", "-", "actMineProperties"});

    QMenu* calc = menu(nullptr, QStringLiteral("&Расчет"), "mnuCalc", 0);
    add(calc, {"actCheckWaterPipes", "actWaterAccount", "actPacketHydroAccount", "actHydroStat", "-",
               "actUseProjectedPipes"});

    QMenu* service = menu(nullptr, QStringLiteral("С&ервис"), "mnuService", 8);
    add(service, {"actTransform", "actBranchBreak", "-", "actAutoSetWallWidth", "actEditDiamColors",
                  "actRenumDevices", "-", "actMineIntegrate", "-", "actFreeNumbers", "-", "actParams"});

    m_windowMenu = menu(nullptr, QStringLiteral("&Окно"), "mnuWindow", 9);
    add(m_windowMenu, {"actWinCascade", "actWinVertTile", "actWinHorizTile", "actWinMinimize",
                       "actWinArrangeIcons"});
    connect(m_windowMenu, &QMenu::aboutToShow, this, &TMainForm::FillWindowMenu);

    QMenu* help = menu(nullptr, QStringLiteral("&Справка"), "mnuHelp", 10);
    add(help, {"actHelpTopics", "-", "actHelpAbout"});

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
        std::initializer_list<const char*> buttons;
    } bars[] = {
        {"Стандартная", {"actFileNew", "actFileOpen", "actFileSave", "-", "actFilePrint"}},
        {"Редактирование", {"actCutToClipboard", "actCopyToClipboard", "actPasteFromClipboard", "-", "actGoto"}},
        {"Узлы", {"actAddUzel", "actDelUzel", "actSurfacedUzel"}},
        {"Ветви", {"actAddBranch", "actDelBranch", "-", "actEditPipe", "actAllDevices"}},
        {"Шахта", {"actCheckTopology", "-", "actTopologyChema", "actTechnoChema"}},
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
        for (const char* n : b.buttons) {
            if (n[0] == '-')
                tb->addSeparator();
            else
                tb->addAction(Act(n));
        }
        addToolBar(Qt::TopToolBarArea, tb);
        connect(tb, &QToolBar::visibilityChanged, this, &TMainForm::ScheduleActionUpdate);
        m_toolBars << tb;
        ++tag;
    }
    if (auto* open = qobject_cast<QToolButton*>(m_toolBars[0]->widgetForAction(Act("actFileOpen")))) {
        m_recentButtonMenu = new QMenu(open);
        m_recentButtonMenu->setObjectName(QStringLiteral("mnuRecentButton"));
        open->setMenu(m_recentButtonMenu);
        open->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

void TMainForm::CreateRightPanel()
{
    m_rightPanel = new QWidget;
    m_rightPanel->setObjectName(QStringLiteral("RightPanel"));
    SetHelpContext(m_rightPanel, 25);
    m_rightPanel->setMinimumWidth(RightPanelWidth);
    auto* layout = new QVBoxLayout(m_rightPanel);
    layout->setContentsMargins(4, 4, 4, 4);
    auto boxRow = [&](const QString& label, QComboBox*& box, QToolButton** lock, const char* name,
                      const QString& lockHint) {
        auto* l = new QLabel(label);
        layout->addWidget(l);
        auto* row = new QHBoxLayout;
        box = new QComboBox;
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
    boxRow(QStringLiteral("&Пласт"), m_layerBox, &m_lockLayer, "cbLayer", QStringLiteral("Пласт по умолчанию"));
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
    connect(m_devBox, &QListWidget::currentRowChanged, this, &TMainForm::ScheduleActionUpdate);
    connect(m_devBox, &QListWidget::itemDoubleClicked, this, [this] { Act("actEditDevice")->trigger(); });

    for (QWidget* w : std::initializer_list<QWidget*>{m_layerBox, m_lockLayer, m_plfBox, m_lockPLF,
                                                      m_devTypeBox, m_devBox})
        w->setEnabled(false);

    m_splitter->addWidget(m_rightPanel);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setSizes({630, RightPanelWidth});
}

void TMainForm::EnableDevicePanel(bool enable)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_layerBox, m_lockLayer, m_plfBox, m_lockPLF,
                                                      m_devTypeBox, m_devBox})
        w->setEnabled(enable);
    if (enable) {
        m_devTypeBox->setCurrentIndex(0);
    } else {
        m_devBox->clear();
        m_devTypeBox->setCurrentIndex(-1);
        m_layerBox->clear();
        m_plfBox->clear();
    }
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

void TMainForm::RunCommand(const TFrameHooks::TCommand& command)
{
    if (command)
        command(*this);
    ScheduleActionUpdate();
}

void TMainForm::ConnectActions()
{
    auto on = [this](const char* name, std::function<void()> handler) {
        connect(Act(name), &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    };
    auto doc = [this, on](const char* name, void (IFrameDocument::*method)()) {
        on(name, [this, method] { RunDocument([method](IFrameDocument& d) { (d.*method)(); }); });
    };
    auto hook = [this, on](const char* name, TFrameHooks::TDocumentCommand TFrameHooks::*member) {
        on(name, [this, member] { RunDocumentCommand(m_hooks.*member); });
    };
    auto command = [this, on](const char* name, TFrameHooks::TCommand TFrameHooks::*member) {
        on(name, [this, member] { RunCommand(m_hooks.*member); });
    };

    on("actFileNew", [this] { NewDocumentWindow(); });
    on("actFileOpen", [this] { FileOpen(); });
    on("actFileSave", [this] { RunDocument([](IFrameDocument& d) { d.Save(false); }); });
    on("actFileSaveAs", [this] { RunDocument([](IFrameDocument& d) { d.Save(true); }); });
    on("actFileSaveAll", [this] { SaveAll(); });
    on("actFileClose", [this] {
        if (IFrameDocument* d = GetActiveChild())
            CloseDocumentWindow(d);
    });
    on("actFileCloseAll", [this] { CloseAll(); });
    on("actImport", [this] { FileImport(); });
    hook("actExport", &TFrameHooks::Export);
    hook("actFilePrint", &TFrameHooks::Print);
    on("actExit", [this] { close(); });

    doc("actEditorMode", &IFrameDocument::ToggleEditorMode);
    doc("actCutToClipboard", &IFrameDocument::CutToClipboard);
    doc("actCopyToClipboard", &IFrameDocument::CopyToClipboard);
    doc("actPasteFromClipboard", &IFrameDocument::PasteFromClipboard);
    doc("actGoto", &IFrameDocument::FindObject);

    on("actFilterAllUzels", [this] { RunDocument([](IFrameDocument& d) { d.SetNodeFilter(TNodeFilter::All); }); });
    on("actFilterSurfUzels",
       [this] { RunDocument([](IFrameDocument& d) { d.SetNodeFilter(TNodeFilter::Surface); }); });
    on("actFilterAllBranches",
       [this] { RunDocument([](IFrameDocument& d) { d.SetBranchFilter(TBranchFilter::All); }); });
    on("actFilterIncidBranches",
       [this] { RunDocument([](IFrameDocument& d) { d.SetBranchFilter(TBranchFilter::Incident); }); });

    for (const char* n : {"actUzelsByNums", "actUzelsByX", "actUzelsByY", "actUzelsByZ"}) {
        QAction* a = Act(n);
        on(n, [this, a] { RunDocument([a](IFrameDocument& d) { d.SortNodes(a->data().toInt()); }); });
    }
    for (const char* n : {"actBranchesByNums", "actBranchesBySUzels", "actBranchesByEUzels", "actBranchesByLength",
                          "actBranchesByAngle", "actBranchesByRemarks", "actBranchesByDiam", "actBranchesByWall",
                          "actBranchesByKoef"}) {
        QAction* a = Act(n);
        on(n, [this, a] { RunDocument([a](IFrameDocument& d) { d.SortBranches(a->data().toInt()); }); });
    }

    doc("actUzelGrid", &IFrameDocument::ToggleNodeGrid);
    doc("actBranchGrid", &IFrameDocument::ToggleBranchGrid);
    doc("actMessageView", &IFrameDocument::ToggleMessagePanel);
    doc("actWashersView", &IFrameDocument::ToggleWashersGrid);
    for (const char* n : {"actStdColors", "actLayerColors", "actPLFColors"}) {
        QAction* a = Act(n);
        on(n, [this, a] { RunDocument([a](IFrameDocument& d) { d.SetBranchColorMode(a->data().toInt()); }); });
    }
    on("actDeviceView", [this] {
        m_rightPanel->setVisible(m_rightPanel->isHidden());
        ScheduleActionUpdate();
    });
    for (const char* n : {"actViewStdBar", "actViewEditBar", "actViewUzelBar", "actViewBranchesBar", "actViewMineBar"}) {
        QAction* a = Act(n);
        on(n, [this, a] {
            if (QToolBar* tb = ToolBar(a->data().toInt()))
                tb->setVisible(tb->isHidden());
            ScheduleActionUpdate();
        });
    }
    on("actResetBars", [this] { DefaultToolbarLayout(); });

    doc("actAddUzel", &IFrameDocument::AddNode);
    doc("actDelUzel", &IFrameDocument::DeleteNode);
    doc("actSurfacedUzel", &IFrameDocument::ToggleSurfaceNode);
    doc("actAddBranch", &IFrameDocument::AddBranch);
    doc("actDelBranch", &IFrameDocument::DeleteBranch);
    hook("actEditPipe", &TFrameHooks::EditPipe);
    hook("actAllDevices", &TFrameHooks::AllDevices);
    hook("actAddDevice", &TFrameHooks::AddDevice);
    hook("actEditDevice", &TFrameHooks::EditDevice);
    hook("actDelDevice", &TFrameHooks::DeleteDevice);
    command("actEditPumpDB", &TFrameHooks::EditPumpDB);
    command("actEditRedDB", &TFrameHooks::EditReducerDB);
    hook("actEditLayers", &TFrameHooks::EditLayers);
    hook("actEditPLF", &TFrameHooks::EditPLF);
    hook("actTopologyChema", &TFrameHooks::TopologySchema);
    hook("actTechnoChema", &TFrameHooks::TechnoSchema);
    doc("actCheckTopology", &IFrameDocument::CheckTopology);
    hook("actStatistica", &TFrameHooks::Statistics);
    hook("actMineProperties", &TFrameHooks::MineProperties);
    command("actMineIntegrate", &TFrameHooks::MineIntegrate);

    doc("actCheckWaterPipes", &IFrameDocument::CheckWaterPipes);
    on("actUseProjectedPipes",
       [this] { RunDocument([](IFrameDocument& d) { d.SetUseProjectedPipes(!d.FrameState().UseProjectedPipes); }); });

    hook("actTransform", &TFrameHooks::Transform);
    hook("actBranchBreak", &TFrameHooks::BranchBreak);
    hook("actAutoSetWallWidth", &TFrameHooks::AutoSetWallWidth);
    hook("actEditDiamColors", &TFrameHooks::EditDiamColors);
    hook("actRenumDevices", &TFrameHooks::RenumDevices);
    doc("actFreeNumbers", &IFrameDocument::FindFreeNumbers);
    on("actParams", [this] { ShowParams(); });

    on("actWinCascade", [this] { m_mdi->cascadeSubWindows(); });
    on("actWinHorizTile", [this] { TileDocuments(Qt::Horizontal); });
    on("actWinVertTile", [this] { TileDocuments(Qt::Vertical); });
    on("actWinMinimize", [this] { MinimizeAll(); });
    on("actWinArrangeIcons", [this] { ArrangeIcons(); });

    on("actHelpTopics", [this] {
        if (m_hooks.HelpTopics)
            m_hooks.HelpTopics(*this);
        else
            ShowHelpContents();
    });
    on("actHelpAbout", [this] {
        if (m_hooks.About)
            m_hooks.About(*this);
        else
            ShowAboutBox(this);
    });
}

void TMainForm::UpdateActions()
{
    if (m_destroying)
        return;
    m_updateTimer.stop();
    IFrameDocument* active = GetActiveChild();
    const std::optional<TFrameDocumentState> d =
        active ? std::optional<TFrameDocumentState>(active->FrameState()) : std::nullopt;
    const bool busy = AnyDocumentBusy();
    const bool D = d.has_value();
    const bool T = D && d->PageIndex == 0;
    const bool N = D && d->NodeCount > 0;
    const bool W = D && d->BranchCount > 0;
    const bool results = D && d->HasResults && d->PageIndex == 1;
    const TDocumentGrid grid = D ? d->ActiveGrid : TDocumentGrid::None;

    auto rule = [&](const char* name, bool enabled) {
        QAction* a = Act(name);
        a->setEnabled(busy ? false : enabled);
        return !busy;
    };
    auto check = [&](const char* name, bool checked) { Act(name)->setChecked(checked); };

    // The message view is the one action the busy lock leaves alone.
    {
        QAction* a = Act("actMessageView");
        a->setVisible(T);
        a->setEnabled(T);
        a->setChecked(T && d->MessagePanelVisible);
    }

    for (const char* n : {"actFileNew", "actFileOpen", "actImport", "actExit", "actEditPumpDB", "actEditRedDB",
                          "actDiamColors", "actResetBars", "actParams", "actHelpTopics", "actHelpAbout"})
        rule(n, true);
    rule("actFileSave", D && d->Modified);
    for (const char* n : {"actFileSaveAs", "actFileSaveAll", "actFileClose", "actFileCloseAll", "actExport",
                          "actFilePrint", "actEditLayers", "actEditPLF", "actTopologyChema", "actTechnoChema",
                          "actCheckTopology", "actStatistica", "actMineProperties", "actCheckWaterPipes",
                          "actFreeNumbers", "actWinCascade", "actWinHorizTile", "actWinVertTile",
                          "actWinMinimize", "actWinArrangeIcons"})
        rule(n, D);

    if (rule("actEditorMode", grid == TDocumentGrid::Nodes || grid == TDocumentGrid::Branches))
        check("actEditorMode", D && d->ActiveGridEditing);

    // Cut and copy carry their count and key only while they can run.
    const bool copyable = T && ((grid == TDocumentGrid::Nodes && d->ShownNodeCount > 0)
                                || (grid == TDocumentGrid::Branches && d->ShownBranchCount > 0));
    for (const char* n : {"actCutToClipboard", "actCopyToClipboard"}) {
        if (!rule(n, copyable))
            continue;
        const bool cut = n[3] == 'C' && n[4] == 'u';
        QString caption = cut ? QStringLiteral("&Вырезать") : QStringLiteral("&Копировать");
        if (copyable) {
            if (grid == TDocumentGrid::Nodes)
                caption += QStringLiteral(" узлы (%1)").arg(std::max(d->SelectedNodeCount, 1));
            else
                caption += QStringLiteral(" ветви (%1)").arg(std::max(d->SelectedBranchCount, 1));
        }
        Act(n)->setText(caption);
        Act(n)->setShortcut(copyable ? QKeySequence(cut ? QStringLiteral("Ctrl+X") : QStringLiteral("Ctrl+C"))
                                     : QKeySequence());
    }
    {
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        const bool nodes = mime && mime->hasFormat(NodesMime());
        const bool branches = mime && mime->hasFormat(BranchesMime());
        const bool pasteable = D && (nodes || branches);
        if (rule("actPasteFromClipboard", pasteable)) {
            QAction* a = Act("actPasteFromClipboard");
            a->setText(pasteable ? (nodes ? QStringLiteral("В&ставить узлы") : QStringLiteral("В&ставить ветви"))
                                 : QStringLiteral("В&ставить"));
            a->setShortcut(pasteable ? QKeySequence(QStringLiteral("Ctrl+V")) : QKeySequence());
        }
    }
    rule("actGoto", D && (d->PageIndex == 0 || (d->PageIndex == 1 && d->HasResults)));

    if (rule("actFilterAllUzels", T))
        check("actFilterAllUzels", T && d->NodeFilter == TNodeFilter::All);
    if (rule("actFilterSurfUzels", T))
        check("actFilterSurfUzels", T && d->NodeFilter == TNodeFilter::Surface);
    if (rule("actFilterAllBranches", T))
        check("actFilterAllBranches", T && d->BranchFilter == TBranchFilter::All);
    if (rule("actFilterIncidBranches", T))
        check("actFilterIncidBranches", T && d->BranchFilter == TBranchFilter::Incident);

    for (const char* n : {"actUzelsByNums", "actUzelsByX", "actUzelsByY", "actUzelsByZ", "actBranchesByNums",
                          "actBranchesBySUzels", "actBranchesByEUzels", "actBranchesByLength", "actBranchesByAngle",
                          "actBranchesByRemarks", "actBranchesByDiam", "actBranchesByWall", "actBranchesByKoef"})
        rule(n, T);
    for (const char* n :
         {"actHBranchesByNum", "actHBranchesBySNum", "actHBranchesByENum", "actHBranchesByL", "actHBranchesByK",
          "actHBranchesByLK", "actHBranchesByAngle", "actHBranchesByQ", "actHBranchesByV", "actHBranchesByD",
          "actHBranchesBy100i", "actHBranchesByR", "actHBranchesByDZ", "actHBranchesByH1", "actHBranchesByH2",
          "actHBranchesByRemark", "actWashersByNum", "actWashersByP", "actWashersByDiam", "actWashersByDeltaPress",
          "actWashersPAfter", "actWashersByFactD", "actLowerByNum", "actLowerByP"})
        rule(n, results);

    if (!busy) {
        QAction* nodeGrid = Act("actUzelGrid");
        nodeGrid->setVisible(T);
        nodeGrid->setEnabled(T && d->BranchGridVisible);
        nodeGrid->setChecked(T && d->NodeGridVisible);
        QAction* branchGrid = Act("actBranchGrid");
        branchGrid->setVisible(T);
        branchGrid->setEnabled(D && d->NodeGridVisible);
        branchGrid->setChecked(D && d->BranchGridVisible);
        QAction* washers = Act("actWashersView");
        const bool resultsPage = D && d->PageIndex == 1;
        washers->setVisible(resultsPage);
        washers->setEnabled(resultsPage);
        washers->setChecked(resultsPage && d->WashersGridVisible);
    } else {
        for (const char* n : {"actUzelGrid", "actBranchGrid", "actWashersView"})
            Act(n)->setEnabled(false);
    }
    if (rule("actAnalizeView", false))
        check("actAnalizeView", false);

    for (const char* n : {"actStdColors", "actLayerColors", "actPLFColors"}) {
        if (rule(n, T))
            check(n, D && d->BranchColorMode == Act(n)->data().toInt());
    }
    if (rule("actDeviceView", true))
        check("actDeviceView", !m_rightPanel->isHidden());
    for (const char* n : {"actViewStdBar", "actViewEditBar", "actViewUzelBar", "actViewBranchesBar", "actViewMineBar"}) {
        if (rule(n, true)) {
            QToolBar* tb = ToolBar(Act(n)->data().toInt());
            check(n, tb && !tb->isHidden());
        }
    }

    rule("actAddUzel", T);
    rule("actDelUzel", T && N);
    if (rule("actSurfacedUzel", T && N))
        check("actSurfacedUzel", T && N && d->CurrentNodeIsSurface);
    rule("actAddBranch", T);
    rule("actDelBranch", T && W);
    rule("actEditPipe", W && (d->PageIndex == 0 || (m_hooks.SchemaWindowActive && m_hooks.SchemaWindowActive())));
    rule("actAllDevices", W);
    rule("actAddDevice", T && W);
    const bool deviceChosen = m_devBox->currentRow() >= 0;
    rule("actEditDevice", deviceChosen);
    rule("actDelDevice", deviceChosen);
    rule("actMineIntegrate", DocumentCount() > 0);

    for (const char* n : {"actWaterAccount", "actPacketHydroAccount", "actHydroStat"}) {
        Act(n)->setEnabled(false);
        Act(n)->setVisible(false);
    }
    if (rule("actUseProjectedPipes", D))
        check("actUseProjectedPipes", D && d->UseProjectedPipes);

    rule("actTransform", T && N);
    rule("actBranchBreak", T && W);
    rule("actAutoSetWallWidth", T && W);
    rule("actEditDiamColors", W);
    rule("actRenumDevices", W);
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
    if (m_hooks.SettingsApplied)
        m_hooks.SettingsApplied(*this);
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
