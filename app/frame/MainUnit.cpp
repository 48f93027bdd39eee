/*
 * Runs the program's main window: documents live as subwindows of an MDI area inside a horizontal
 * splitter, with the frame's status bar, menus and toolbars built from one set of actions.
 * Documents come from the CreateDocument hook. Every change to them goes through
 * OnDocumentsChanged or DocumentChanged, which refresh the status panels from one snapshot and
 * re-evaluate the action rules. An application-wide event filter keeps the rules current before
 * shortcuts and after input, and swallows input to documents and tool windows while any document
 * runs a check. Dropped files wait in a queue that a timer delivers once no check runs.
 */
#include "app/frame/MainUnit.h"

#include "app/common/Help.h"
#include "app/common/ListBoxHints.h"
#include "app/common/QtMessageService.h"
#include "app/common/SelectColorUnit.h"
#include "app/common/ToolIcons.h"
#include "app/common/WindowFurniture.h"
#include "app/dde/DdeServer.h"
#include "app/dialogs/ConfigForm.h"
#include "app/frame/EquipmentPanel.h"
#include "app/frame/FrameProgress.h"
#include "app/frame/FrameStatusBar.h"
#include "model/base/NumberText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScopedValueRollback>
#include <QMimeData>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QStandardPaths>
#include <QToolBar>

#include <optional>

namespace {

using A = TFrameAction;
// A menu or toolbar entry: an action, or a separator when empty.
using TEntry = std::optional<TFrameAction>;
// The empty optional; in an entry list it stands for a separator.
const TEntry Sep;

// Event kinds that count as the user's own input: they are the ones swallowed during a check and
// counted when they reach the filter re-entrantly.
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

} // namespace

// Tries each known calculator name in turn and returns the first path found, or an empty string
// when none is found; a given findProgram replaces the executable search.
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

// Doubles each ampersand so the path shows as written rather than marking a mnemonic: index 2 with
// "a&b.tnv" gives "&2 a&&b.tnv", with 2 as the access key.
QString RecentFileCaption(int index, const QString& path)
{
    QString shown = path;
    shown.replace(u'&', QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index).arg(shown);
}

// ---------------------------------------------------------------------------

TMainForm::TMainForm(TFrameHooks hooks, QWidget* parent) : QMainWindow(parent), m_hooks(std::move(hooks))
{
    m_hooks.Messages = &GivenMessages(m_hooks.Messages, "MainForm");
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Тарнувель"));
    SetHelpContext(this, HelpContext);
    setWindowIcon(ProgramIcon());
    // Needed for dragEnterEvent and dropEvent to receive files.
    setAcceptDrops(true);
    InstallListBoxHints();
    // The tool windows stand over the frame, not over every program's windows.
    SetToolWindowOwner(this);

    m_mdi = new QMdiArea;
    m_mdi->setObjectName(QStringLiteral("DocumentArea"));
    m_mdi->setBackground(QColor(128, 128, 128));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_splitter = new QSplitter(Qt::Horizontal);
    // The document area cannot be dragged down to nothing by the splitter.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_mdi);
    setCentralWidget(m_splitter);

    m_status = new TFrameStatusBar;
    m_status->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(m_status);

    // Actions come first because the menus and toolbars are built from them; the recent-files
    // menus are filled last, once the menus that hold them exist.
    CreateActions();
    CreateRightPanel();
    CreateMenus();
    CreateCalculatorItem();
    CreateToolBars();
    UpdateRecentFilesMenu();

    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) { OnDocumentsChanged(); });
    // The clipboard's content feeds the paste rules, so a change re-evaluates them.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TMainForm::ScheduleActionUpdate);

    // A zero-interval single shot fires on the next loop turn after it is started.
    m_updateTimer.setSingleShot(true);
    m_updateTimer.setInterval(0);
    connect(&m_updateTimer, &QTimer::timeout, this, &TMainForm::UpdateActions);
    // Polls every 100 ms while dropped files wait for running checks to end.
    m_pendingTimer.setInterval(100);
    connect(&m_pendingTimer, &QTimer::timeout, this, &TMainForm::DeliverPendingOpens);

    // Installed on the application, so the filter sees input to every window, tool windows
    // included, not only the frame.
    qApp->installEventFilter(this);
    // Three quarters of the screen, in its middle, until bounds are given.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // A 1920×1040 available area gives a 1440×780 window centred in it.
        const QSize size = area.size() * 3 / 4;
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, area));
    } else {
        resize(800, 600);
    }
    // Sets the actions' enabling before the first event arrives.
    UpdateActions();
}

TMainForm::~TMainForm()
{
    // From here on, OnDocumentsChanged, DocumentChanged and the subwindows' destroyed handlers do
    // nothing, since the parts they touch are being torn down.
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
    return *m_hooks.Messages;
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
    // Only a window still listed in the area counts as active; otherwise there is no active child.
    if (!sub || !m_mdi->subWindowList().contains(sub))
        return nullptr;
    // Null for a subwindow whose widget is not a document.
    return dynamic_cast<IFrameDocument*>(sub->widget());
}

QList<IFrameDocument*> TMainForm::DocumentWindows() const
{
    // The frame's order: the document activated last comes first.
    QList<IFrameDocument*> docs;
    // The history lists the most recently activated window last; walking it backwards puts it
    // first.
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

void TMainForm::YieldFrameKeys(QMdiSubWindow& sub) const
{
    // The window menu of a document takes no key of the frame's commands
    // (Ctrl+W is the wall thickness): it closes with Ctrl+F4 alone. The
    // toolkit's close keys follow the desktop: on X11 they are Ctrl+W only,
    // so Ctrl+F4 is given to the close entry here.
    QList<QKeySequence> frameKeys;
    for (QAction* a : Actions())
        frameKeys << a->shortcuts();
    const QKeySequence closeKey(Qt::CTRL | Qt::Key_F4);
    const QList<QKeySequence> toolkitCloseKeys = QKeySequence::keyBindings(QKeySequence::Close);
    for (QAction* a : sub.systemMenu()->actions()) {
        QList<QKeySequence> keys = a->shortcuts();
        // The close entry is recognised by carrying exactly the toolkit's close keys.
        const bool closes = !keys.isEmpty() && keys == toolkitCloseKeys;
        keys.removeIf([&](const QKeySequence& k) { return frameKeys.contains(k); });
        // On X11 the close entry starts as {Ctrl+W}; Ctrl+W belongs to a frame action and is
        // removed, then Ctrl+F4 is added, leaving {Ctrl+F4}. Ctrl+F4 is never added when a frame
        // action already uses it.
        if (closes && !keys.contains(closeKey) && !frameKeys.contains(closeKey))
            keys.prepend(closeKey);
        if (keys != a->shortcuts())
            a->setShortcuts(keys);
    }
}

void TMainForm::AddDocument(IFrameDocument* doc)
{
    QWidget* w = doc->DocumentWidget();
    // The place is taken before the new window joins the area.
    const QPoint place = NextCascadePlace();
    QMdiSubWindow* sub = m_mdi->addSubWindow(w);
    // Closing a document destroys its subwindow, which triggers the destroyed handler below.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    YieldFrameKeys(*sub);
    sub->setWindowIcon(ProgramIcon());
    w->setWindowIcon(ProgramIcon());
    sub->move(place);
    // Deferred by one loop turn so that the refresh runs once the window is gone from the area's
    // list.
    connect(sub, &QObject::destroyed, this, [this] {
        if (!m_destroying)
            QTimer::singleShot(0, this, &TMainForm::OnDocumentsChanged);
    });
    w->show();
    sub->show();
    m_mdi->setActiveSubWindow(sub);
    OnDocumentsChanged();
}

// Each new document one title bar lower and to the right of the last one
// shown, back at the corner when it would leave the area.
QPoint TMainForm::NextCascadePlace() const
{
    // One title bar height, at least 18 pixels.
    const int step = std::max(style()->pixelMetric(QStyle::PM_TitleBarHeight), 18);
    QMdiSubWindow* last = nullptr;
    // The last window in creation order that is shown and neither minimised nor maximised.
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::CreationOrder))
        if (sub->isVisible() && !sub->isMinimized() && !sub->isMaximized())
            last = sub;
    if (!last)
        return {0, 0};
    const QPoint next = last->pos() + QPoint(step, step);
    const QRect area = m_mdi->viewport()->rect();
    // With a step of 20, a 400-pixel-wide area and the last window at x 300, the next x is 320,
    // and 320 + 80 is not over 400, so it is used; from x 320 the next would be 340, and 340 + 80
    // > 400, so placing restarts at the corner.
    if (next.x() + 4 * step > area.width() || next.y() + 4 * step > area.height())
        return {0, 0};
    return next;
}

IFrameDocument* TMainForm::NewDocumentWindow()
{
    // Without a factory hook no document can be made; callers treat null as no document.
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
    // The document may refuse to close; the refusal is returned, and the frame refreshes either
    // way.
    const bool closed = sub->close();
    OnDocumentsChanged();
    return closed;
}

IProgress& TMainForm::FrameProgress()
{
    // Made on first use and kept for the frame's life.
    if (!m_progress)
        m_progress = std::make_unique<TFrameProgress>(this);
    return *m_progress;
}

IDocumentWindow* TMainForm::ActiveDocument() const
{
    IFrameDocument* doc = GetActiveChild();
    return doc ? doc->DocumentWindow() : nullptr;
}

QList<IDocumentWindow*> TMainForm::Documents() const
{
    QList<IDocumentWindow*> windows;
    for (IFrameDocument* doc : DocumentWindows())
        if (IDocumentWindow* window = doc->DocumentWindow())
            windows << window;
    return windows;
}

IDocumentWindow* TMainForm::NewDocument()
{
    IFrameDocument* doc = NewDocumentWindow();
    IDocumentWindow* window = doc ? doc->DocumentWindow() : nullptr;
    // Also raises the window and refreshes the frame.
    if (window)
        ActivateDocument(doc);
    return window;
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
    // The equipment panel follows the set of documents.
    if (m_equipment)
        m_equipment->DocumentsChanged();
    ShowDocumentStatus(GetActiveChild());
    UpdateActions();
}

void TMainForm::DocumentChanged(IFrameDocument* doc)
{
    if (m_destroying)
        return;
    // Only the active document's changes reach the status panels; any change may alter the rules.
    if (doc == GetActiveChild())
        ShowDocumentStatus(doc);
    ScheduleActionUpdate();
}

void TMainForm::ShowDocumentStatus(IFrameDocument* doc)
{
    ShowDocumentStatus(doc ? std::optional<TFrameDocumentState>(doc->FrameState()) : std::nullopt);
}

// Every panel from one snapshot of the active document, so that none keeps
// what a command before left in it.
void TMainForm::ShowDocumentStatus(const std::optional<TFrameDocumentState>& state)
{
    // With no document every panel is emptied.
    if (!state) {
        for (int i = 0; i < TFrameStatusBar::PanelCount; ++i)
            m_status->SetPanelText(i, {});
        return;
    }
    // Row 3 of 10 gives "3/10"; an empty grid gives "0/0", whatever row is reported.
    auto position = [](int row, int count) {
        return QStringLiteral("%1/%2").arg(count > 0 ? row : 0).arg(count);
    };
    m_status->SetPanelText(0, state->MineName);
    m_status->SetPanelText(1, position(state->NodeGridRow, state->NodeCount));
    m_status->SetPanelText(2, position(state->BranchGridRow, state->BranchCount));
    m_status->SetPanelText(3, state->Modified ? QStringLiteral("Изменен") : QString());
    m_status->SetPanelText(TFrameStatusBar::StatusPanel,
                           QStringLiteral("Суммарная длина = %1 м").arg(FormatNumber(state->SelectionLength, 1)));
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
    // Closes from the least recently activated onwards, and goes on past a document that refuses.
    for (auto it = docs.crbegin(); it != docs.crend(); ++it)
        CloseDocumentWindow(*it);
}

// --- opening -----------------------------------------------------------------

bool TMainForm::FindOpenDocument(const QString& path)
{
    // Files are compared by FileIdentity rather than by the path text; the first match found is
    // activated.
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
        // When no document can be made, the remaining paths are dropped.
        if (!doc)
            return;
        const TOpenResult result = doc->OpenFile(path);
        // The recent-files menus are rebuilt after each open, whatever its result.
        UpdateRecentFilesMenu();
        // A file of unknown format has its new window closed, and the remaining paths are
        // abandoned.
        if (result == TOpenResult::UnknownFormat) {
            CloseDocumentWindow(doc);
            return;
        }
        DocumentChanged(doc);
    }
}

void TMainForm::OpenAtStartup(const QStringList& files, bool ddeSwitch)
{
    // Started to be handed its files through the request socket: the switch
    // is a parameter as well, so the last file is not reopened beside them.
    if (ddeSwitch)
        return;
    if (files.isEmpty()) {
        // Reopens the first recent file only when remembering is on and the last session ended
        // with a document that had a file, as recorded by closeEvent.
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
    OpenFiles(files);
}

void TMainForm::FileOpen()
{
    // Starts in the configured source folder, or in the folder of the last file chosen in this
    // session.
    QString folder = Config ? Config->SourcePath.Value : QString();
    if (!m_lastOpenFile.isEmpty())
        folder = QFileInfo(m_lastOpenFile).absolutePath();
    QStringList files;
    if (m_hooks.ChooseOpenFiles) {
        // The hook replaces the built-in dialog.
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
    // Remembers the last file of the selection for the next dialog's folder.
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
    // The import runs only when a file was chosen and an import hook exists.
    if (!file.isEmpty() && m_hooks.ImportFile)
        m_hooks.ImportFile(*this, file);
    ScheduleActionUpdate();
}

void TMainForm::UpdateRecentFilesMenu()
{
    const QStringList files = Config ? Config->Files : QStringList();
    // Both menus get the same items; a menu not yet made is skipped.
    for (QMenu* menu : {m_recentMenu, m_recentButtonMenu}) {
        if (!menu)
            continue;
        menu->clear();
        for (int i = 0; i < files.size(); ++i) {
            QAction* item = menu->addAction(RecentFileCaption(i, files[i]));
            connect(item, &QAction::triggered, this, [this, i] {
                // The entry reads the list when clicked, so it opens whatever is at its index
                // then, and does nothing if the list has grown shorter.
                if (Config && i < Config->Files.size())
                    OpenFiles({Config->Files[i]});
            });
        }
    }
}

void TMainForm::AttachDdeServer(TDdeServer* server)
{
    m_ddeServer = server;
    // The probe answers false once the frame is gone.
    QPointer<TMainForm> self(this);
    server->setBusyProbe([self] { return self && self->AnyDocumentBusy(); });
    // Requested lists open at once, unlike drops, which are queued.
    connect(server, &TDdeServer::openListRequested, this, [this](const QStringList& paths) { OpenFiles(paths); });
}

void TMainForm::DeliverPendingOpens()
{
    // Still busy: the polling timer keeps running and tries again.
    if (AnyDocumentBusy())
        return;
    m_pendingTimer.stop();
    // Delivers one drop's files at a time, and stops when an open leaves a check running; the
    // timer then restarts for the rest.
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
    // The drop is accepted even when it held no local file.
    event->acceptProposedAction();
    if (files.isEmpty())
        return;
    // Opened from the event loop, after the drop is answered, and not while a
    // check runs.
    m_pendingOpens << files;
    if (!m_pendingTimer.isActive())
        m_pendingTimer.start();
    // With no check running the queue is delivered on the next loop turn.
    if (!AnyDocumentBusy())
        QTimer::singleShot(0, this, &TMainForm::DeliverPendingOpens);
}

// --- settings ------------------------------------------------------------------

void TMainForm::ShowParams()
{
    if (IFrameDocument* d = GetActiveChild()) {
        const TFrameDocumentState state = d->FrameState();
        // A grid edit in progress on the topology page is committed before the settings change.
        if (state.PageIndex == TDocumentPage::Topology && state.ActiveGridEditing)
            d->CommitGridEdit();
    }
    // The hook replaces the built-in settings dialog.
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
        // A cancelled colour choice gives no colour.
        if (PickColor(colour, at))
            return colour;
        return std::nullopt;
    };
    services.ShowHelp = [](int context) { ShowHelp(context); };
    // The 3D window services are offered only when the 3D library is present.
    if (IScene3DWindows* scene = m_hooks.Libraries.Scene3D) {
        services.Count3DWindows = [scene] { return scene->WindowCount(); };
        services.Close3DWindows = [scene] { scene->CloseWindows(); };
    }
    // A cancelled dialog applies nothing.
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
    // Items are removed now and deleted on a later loop turn.
    for (QAction* item : m_windowItems) {
        m_windowMenu->removeAction(item);
        item->deleteLater();
    }
    m_windowItems.clear();
    const QList<QMdiSubWindow*> subs = m_mdi->subWindowList(QMdiArea::CreationOrder);
    if (subs.isEmpty())
        return;
    // The separator is tracked with the items, so the next fill removes it too.
    m_windowItems << m_windowMenu->addSeparator();
    QMdiSubWindow* current = m_mdi->currentSubWindow();
    int n = 0;
    for (QMdiSubWindow* sub : subs) {
        ++n;
        QString title = sub->windowTitle();
        title.replace(u'&', QStringLiteral("&&"));
        // The first nine windows get the access keys 1 to 9; later ones get none.
        QAction* item = m_windowMenu->addAction(n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(title)
                                                       : QStringLiteral("%1 %2").arg(n).arg(title));
        item->setCheckable(true);
        item->setChecked(sub == current);
        QPointer<QMdiSubWindow> target(sub);
        // The item does nothing if its window has closed since the menu was filled.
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
            // A height of 500 split among 3 gives 166 each at 0, 166 and 332; the last takes the
            // remaining 168.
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
    // Minimises from the least recently activated onwards.
    for (auto it = docs.crbegin(); it != docs.crend(); ++it)
        if (QMdiSubWindow* sub = SubWindowOf(*it))
            sub->showMinimized();
}

void TMainForm::ArrangeIcons()
{
    const QRect area = m_mdi->viewport()->rect();
    int x = 0;
    // Icons line up from the left along the bottom edge; a full row moves the next one up by one
    // icon height.
    int y = area.bottom() + 1;
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isMinimized())
            continue;
        const QSize s = sub->size();
        // With a width of 300 and icons 120 by 30, the first two go at x 0 and 120; the third
        // would end at 360, so it starts a row 30 pixels higher. The x > 0 test keeps an icon
        // wider than the area alone on its row.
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
    // The busy lock first: the bar is painted at once, and what the screen
    // shows with it must already be locked.
    UpdateActions();
    m_status->StartProgress(text, min, step, max);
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
    // The end of a check changes the rules, so they are re-evaluated.
    ScheduleActionUpdate();
}

// --- events ------------------------------------------------------------------------

bool TMainForm::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        // Status tips go to the frame's own status bar and are consumed here.
        m_status->SetSimpleText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first show that the program itself asks for runs this; window-system shows are
    // skipped.
    if (m_firstShown || event->spontaneous())
        return;
    m_firstShown = true;
    // The stored toolbar layout is applied once, after the window is shown.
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
        // Each document asks its question in turn; the first refusal cancels the end.
        if (!doc->CloseQuery()) {
            event->ignore();
            return;
        }
    }
    // The toolbar records are taken now, while the toolbars still exist.
    m_records = CollectToolbars();
    m_recordsCollected = true;
    if (Config) {
        bool hadFile = false;
        for (IFrameDocument* doc : DocumentWindows())
            hadFile = hadFile || doc->FrameState().HasFile;
        Config->WasOpened = hadFile;
    }
    // From here on the program is ending: a request sent now would be taken
    // and never done, so the name is given up for a new start to take.
    if (m_ddeServer)
        m_ddeServer->stop();
    event->accept();
    // The Closed hook runs only after the close is accepted.
    if (m_hooks.Closed)
        m_hooks.Closed(*this);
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
    // Popups and tooltips always pass.
    if (type == Qt::Popup || type == Qt::ToolTip)
        return false;
    // The active modal dialog and the windows under it pass, so a dialog raised during a check
    // still works.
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
    // A floating toolbar is its own top window and still passes.
    if (auto* bar = qobject_cast<QToolBar*>(top); bar && m_toolBars.contains(bar))
        return false;
    return true; // tool windows and the other windows of the program
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Whatever the filter does must not deliver events back into it: one
    // that does passes unfiltered, and is counted.
    const QEvent::Type type = event->type();
    // Events caused by the filter's own work pass unfiltered; only input kinds are counted.
    if (m_filtering) {
        // The toolkit's own notices (a changed action tells its menus) are
        // expected here; a key or a click is not.
        if (type == QEvent::ShortcutOverride || IsUserInput(type))
            ++m_filterReentries;
        return QMainWindow::eventFilter(watched, event);
    }
    // The flag is reset on every return path.
    const QScopedValueRollback<bool> filtering(m_filtering, true);
    if (type == QEvent::ShortcutOverride) {
        // Shortcuts must see the rules as they are now. Under a modal
        // dialog none of the frame's can run: the key is the dialog's.
        if (!QApplication::activeModalWidget())
            UpdateActions();
        return false;
    }
    if (IsUserInput(type)) {
        // A swallowed event never reaches its target.
        if (AnyDocumentBusy() && InputBlocked(watched, event))
            return true;
        // Moves come too often to re-evaluate the rules on each.
        if (type != QEvent::MouseMove && type != QEvent::DragMove)
            ScheduleActionUpdate();
    } else if (type == QEvent::FocusIn || type == QEvent::WindowActivate) {
        // Focus and activation change what the rules see.
        ScheduleActionUpdate();
    }
    return QMainWindow::eventFilter(watched, event);
}
