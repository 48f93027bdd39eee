#pragma once
// The program's main window: the frame that holds the document windows, its
// menus, five toolbars, the equipment panel, the status bar with the
// progress bar, and the actions through which every command is reached.
#include "app/frame/FrameDocument.h"
#include "app/frame/MainActions.h"
#include "app/frame/ToolbarLayout.h"
#include "app/ports/FrameWindow.h"
#include "app/ports/Libraries.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IMessageService;
class QAction;
class QComboBox;
class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class TDdeServer;
class TEquipmentPanel;
class TFrameProgress;
class TFrameStatusBar;
class TMainForm;

// What the frame calls for the commands whose windows other units build, and
// the desktop services it uses. An empty hook does nothing.
struct TFrameHooks {
    using TCommand = std::function<void(TMainForm&)>;
    using TDocumentCommand = std::function<void(TMainForm&, IFrameDocument&)>;

    // The program's message boxes; Qt's boxes when null.
    IMessageService* Messages = nullptr;
    // A new, empty document window; the frame adds it to its area.
    std::function<IFrameDocument*(TMainForm&)> CreateDocument;

    // Desktop file dialogs: the chosen paths, empty when cancelled.
    std::function<QStringList(QWidget* parent, const QString& folder)> ChooseOpenFiles;
    std::function<QString(QWidget* parent)> ChooseImportFile;
    // Full path of a program on PATH, empty when there is none.
    std::function<QString(const QString& program)> FindProgram;
    // Where the toolbar layout lives; without one nothing is read or written.
    std::function<std::unique_ptr<IToolbarLayoutStore>()> LayoutStore;
    // After the toolbar layout is restored at the first showing.
    TCommand FirstShown;
    // After the close was accepted (every document answered): the program
    // ends, with every other window of it.
    TCommand Closed;

    // Import of a sibling program's file into a new document.
    std::function<void(TMainForm&, const QString& path)> ImportFile;
    TDocumentCommand Export, Statistics, MineProperties;
    TCommand About, HelpTopics;
    // The settings dialog; the frame's own dialog on the settings object when empty.
    TCommand Params;

    // The schema windows, the 3D windows, the editors and printing; the
    // commands of one not connected do nothing.
    TLibraries Libraries;
};

class TMainForm : public QMainWindow, public IFrameWindow {
    Q_OBJECT
public:
    static constexpr int HelpContext = 14;
    static constexpr int ActionCount = 112;
    // The equipment panel's narrowest width; it starts at its own default
    // width when that is more.
    static constexpr int RightPanelWidth = 170;

    explicit TMainForm(TFrameHooks hooks = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    TFrameHooks& Hooks() { return m_hooks; }

    QAction* Action(TFrameAction id) const { return m_actions.Action(id); }
    // Actions by their object names ("actFileNew"); null for an unknown name.
    QAction* Action(const QString& name) const;
    // The sort action of a node or working column kind; null when the kind
    // has none.
    QAction* ColumnSortAction(TColumnGroup group, int kind) const;
    const QList<QAction*>& Actions() const { return m_actions.Actions(); }
    QAction* CalculatorAction() const { return m_calculator; }
    QString CalculatorPath() const;
    // Menus by object name: mnuFile, mnuEdit, mnuView, mnuMine, mnuCalc,
    // mnuService, mnuWindow, mnuHelp, mnuRecent.
    QMenu* Menu(const QString& name) const;
    QMenu* RecentButtonMenu() const { return m_recentButtonMenu; }
    QMenu* ToolbarPopupMenu() const { return m_toolbarPopup; }

    // Documents. The frame's order has the active document first.
    IFrameDocument* GetActiveChild() const;
    QList<IFrameDocument*> DocumentWindows() const;
    int DocumentCount() const;
    QMdiArea* DocumentArea() const { return m_mdi; }
    QMdiSubWindow* SubWindowOf(IFrameDocument* doc) const;
    void AddDocument(IFrameDocument* doc);
    IFrameDocument* NewDocumentWindow();
    void ActivateDocument(IFrameDocument* doc);
    bool CloseDocumentWindow(IFrameDocument* doc);
    bool AnyDocumentBusy() const override;

    // Opening: the one road of every entry. A path already open only brings
    // its window to the front; a file of unknown format ends the request.
    bool FindOpenDocument(const QString& path);
    void OpenFiles(const QStringList& paths);
    // At the first showing: command-line files, or the last file.
    void OpenAtStartup(const QStringList& files, bool ddeSwitch);
    void UpdateRecentFilesMenu();
    // Requests (drops, other programs) wait here while a document is busy.
    int PendingOpenRequests() const { return int(m_pendingOpens.size()); }
    void AttachDdeServer(TDdeServer* server);

    // A document tells that something the frame shows of it changed.
    void DocumentChanged(IFrameDocument* doc);
    // Enabling, visibility, checks and captions of all actions, now.
    void UpdateActions();
    void ScheduleActionUpdate() override;
    // How often a key or a click reached the frame's event filter while that
    // filter was still at work on another (passed on unfiltered each time):
    // none in a sound run.
    int EventFilterReentries() const { return m_filterReentries; }

    // Status bar and the progress and status interface.
    TFrameStatusBar* StatusPanels() const { return m_status; }
    void ShowDocumentStatus(IFrameDocument* doc);
    void ShowDocumentStatus(const std::optional<TFrameDocumentState>& state);
    void StartProgress(const QString& text, int min, int step, int max);
    void SetStatusText(const QString& text);
    void SetProgress(int position);
    void StepProgress(int delta);
    void EndProgress();

    // The equipment panel and its controls.
    TEquipmentPanel* EquipmentPanel() const { return m_equipment; }
    QWidget* RightPanel() const;
    QComboBox* LayerBox() const;
    QComboBox* PLFBox() const;
    QToolButton* LockLayerButton() const;
    QToolButton* LockPLFButton() const;
    QComboBox* DevTypeBox() const;
    QListWidget* DevBox() const;
    void EnableDevicePanel(bool enable);

    // Toolbars by tag (0 to 4) and their layout.
    QToolBar* ToolBar(int tag) const;
    TToolBarData CollectToolbar(int tag) const;
    TToolBarLayout CollectToolbars() const;
    void ApplyToolbarLayout(const TToolBarLayout& records);
    void DefaultToolbarLayout();
    void LoadToolbarLayout();
    void SaveToolbarLayout();
    // The records the frame will write when it is destroyed.
    const TToolBarLayout& ToolbarRecords() const { return m_records; }
    // Rectangle of a docking bar in frame coordinates.
    QRect DockingBarRect(TToolBarPlace place) const;

    QMenu* createPopupMenu() override;

    // ---- IFrameWindow ------------------------------------------------------------
    QWidget* FrameWidget() override { return this; }
    QAction* FrameAction(TFrameAction id) const override { return Action(id); }
    IProgress& FrameProgress() override;
    IMessageService* MessageService() const override { return m_hooks.Messages; }
    IDocumentWindow* ActiveDocument() const override;
    QList<IDocumentWindow*> Documents() const override;
    // Made and activated.
    IDocumentWindow* NewDocument() override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void CreateRightPanel();
    void CreateCalculatorItem();
    // The rows of the frame's actions, in the order of TFrameAction.
    std::vector<TFrameActionRow> ActionTable();
    TActionContext ActionContext() const;
    QAction* MenuItem(QAction* action, const QString& caption);
    void RunDocumentCommand(const TFrameHooks::TDocumentCommand& command);
    // A command of a library above the shell; as an empty hook while the
    // library is not connected.
    template<class Library>
    void RunLibraryCommand(Library* library, void (Library::*command)(IFrameWindow&, IDocumentWindow&));
    template<class Library> void RunLibraryCommand(Library* library, void (Library::*command)(IFrameWindow&));
    void RunDocument(const std::function<void(IFrameDocument&)>& command);
    IMessageService& Messages();

    void FileOpen();
    void FileImport();
    void SaveAll();
    void CloseAll();
    void ShowParams();
    void StartCalculator();
    void FillWindowMenu();
    QPoint NextCascadePlace() const;
    void YieldFrameKeys(QMdiSubWindow& sub) const;
    void TileDocuments(Qt::Orientation orientation);
    void MinimizeAll();
    void ArrangeIcons();
    void DeliverPendingOpens();
    void OnDocumentsChanged();

    bool InputBlocked(QObject* target, QEvent* event) const;
    void FloatToolBar(QToolBar* bar, const QRect& rect);
    TToolBarPlace CurrentPlace(QToolBar* bar) const;

    TFrameHooks m_hooks;
    TFrameActions m_actions;
    QHash<QString, QAction*> m_byName;
    QList<QToolBar*> m_toolBars;
    QMdiArea* m_mdi = nullptr;
    QSplitter* m_splitter = nullptr;
    TFrameStatusBar* m_status = nullptr;
    // The action rules read the panel and its device list.
    TEquipmentPanel* m_equipment = nullptr;
    QMenu* m_recentMenu = nullptr;
    QMenu* m_recentButtonMenu = nullptr;
    QMenu* m_windowMenu = nullptr;
    QMenu* m_toolbarPopup = nullptr;
    QList<QAction*> m_windowItems;
    QAction* m_calculator = nullptr;
    QStringList m_toolPaths;
    QString m_lastOpenFile;
    QTimer m_updateTimer;
    QTimer m_pendingTimer;
    QList<QStringList> m_pendingOpens;
    TToolBarLayout m_records;
    bool m_recordsCollected = false;
    bool m_firstShown = false;
    bool m_destroying = false;
    bool m_filtering = false;
    bool m_updatingActions = false;
    int m_filterReentries = 0;
    QPointer<TDdeServer> m_ddeServer;
    std::unique_ptr<TFrameProgress> m_progress;
};

// The settings store's "Interface" key as a layout store.
std::unique_ptr<IToolbarLayoutStore> SettingsLayoutStore();

// The first calculator program found: its full path, or empty.
QString FindCalculator(const std::function<QString(const QString&)>& findProgram);
// "&N path" for recent-file entry i.
QString RecentFileCaption(int index, const QString& path);
