#pragma once
// The document window: one open model in the frame's document area. It owns
// the document state (and with it the mine), shows the model in its grids,
// reads and writes the model file, asks before it closes, and is the place
// through which the other windows reach the current document, node and
// working.
#include "app/document/ChildParts.h"
#include "app/frame/FrameDocument.h"
#include "app/ports/DocumentWindow.h"
#include "app/ports/Libraries.h"
#include "app/ports/MineEditWatch.h"
#include "model/files/ExchangeDocument.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class IMessageService;
class QSplitter;
class QStackedWidget;
class QTabBar;
class TBranch;
class TCustomBranchList;
class TCustomUzelList;
class TDevice;
class TDocumentState;
class TEquipmentPanel;
class TGridDocument;
class TInfoBranchList;
class TMainForm;
class TMine;
class TMineObject;
class TMineObjectList;
class TPLFPosition;
class TResultLists;
class TUzel;

// What every document window of a run shares.
struct TChildServices {
    // The program's message boxes; Qt's boxes when null.
    IMessageService* Messages = nullptr;
    // The save dialog. `filter` holds "description|pattern|" pairs; the
    // preset name and filter index (from 1) come in, the chosen index goes
    // out. An empty result means cancelled.
    std::function<QString(QWidget* parent, const QString& filter, const QString& fileName,
                          int& filterIndex)>
        ChooseSaveFile;
    TChildParts Parts;
    // The schema windows, the 3D windows, the editors and printing: those
    // with windows that follow the documents hear of activation and
    // closing; the device editor and the schema open on the document's
    // objects.
    TLibraries Libraries;
};

// The frame's save-dialog filter: one "Файлы исходных данных 1.N (*.tnv)"
// entry for the current version, then for the previous one.
const QString& BuildSaveFilter();
// The save dialog's preset: the document's file name without its own ".tnv".
QString SavePresetName(const QString& fileName);
// The desktop's save dialog for a filter of BuildSaveFilter's kind.
QString ChooseModelSaveFile(QWidget* parent, const QString& filter, const QString& fileName,
                           int& filterIndex);

class TChildForm : public QWidget, public IFrameDocument, public IExchangeDocument, public IDocumentWindow {
    Q_OBJECT
public:
    static constexpr int HelpContext = 15;

    explicit TChildForm(TMainForm* frame, TChildServices services = {}, QWidget* parent = nullptr);
    ~TChildForm() override;

    TMainForm* Frame() const;
    TDocumentState& State() override { return *m_state; }
    const TDocumentState& State() const { return *m_state; }
    TMine& Mine() override;
    const TMine& Mine() const;
    IMessageService& Messages() override;

    // ---- pieces ------------------------------------------------------------------
    IChildGrid& NodeGrid() const { return *m_uzelGrid; }
    IChildGrid& BranchGridPart() const { return *m_branchGrid; }
    IChildChecks& Checks() const { return *m_checks; }
    IChildResultsPage& ResultsPage() const { return *m_results; }
    QWidget* MessagePanel() const;
    QTabBar* TabSet() const { return m_tabSet; }
    QStackedWidget* Notebook() const { return m_notebook; }

    // ---- lists shown in the grids ---------------------------------------------------
    // The mine's node list or its surface nodes.
    TCustomUzelList& UzelList() const { return *m_uzelList; }
    // The mine's working list or the current node's workings.
    TCustomBranchList& BranchList() const { return *m_branchList; }
    TInfoBranchList& IncidentBranches() const { return *m_incidentBranches; }
    void SetUzelList(TCustomUzelList& list);
    void SetBranchList(TCustomBranchList& list);
    // The current node's workings into IncidentBranches().
    void FillIncidentBranches();
    // What a click on the working grid's current row does beyond the grid
    // itself: the status bar and the equipment panel follow the working.
    void BranchGridClick();

    // ---- current objects -----------------------------------------------------------
    TUzel* GetCurrentUzel() const override;
    // On the results page the working of the current result row.
    TBranch* GetCurrentBranch() const override;
    bool GotoUzel(TUzel* node) override;
    bool GotoBranch(TBranch* working, bool showPage) override;
    bool GotoPLFPosition(TPLFPosition* position);
    bool GotoHydroBranch(TBranch* working, bool showPage);
    // Its working and result rows, then the device editor.
    void GotoDevice(TDevice* device);
    void ShowOnSchema(TMineObject* object, TSchemaObjectKind kind) override;
    // The editors library, null when not connected.
    IEditors* Editors() const { return m_services.Libraries.Editors; }
    IPrinting* Printing() const override { return m_services.Libraries.Printing; }

    // ---- state -----------------------------------------------------------------------
    void SetModified(bool value) override;
    void SetResultsOutdated(bool value) override;
    bool ResultsOutdated() const;
    void SetFileName(const QString& name) override;
    void SetHasFile(bool value) override;
    int DummyZ() const override;
    void SetDummyZ(int value) override;
    float SchemaOffset(TSchemaAxis axis) const override;
    void SetSchemaOffset(TSchemaAxis axis, float value) override;
    int FormatVersion() const override;
    TColumnArray& Columns(TColumnGroup group) override;
    // Widths of every grid back into the records, and the records onto
    // every grid.
    void ReadColumnWidths() override;
    void ApplyColumns() override;
    TResultLists& Results() override;
    void ShowBranchInGrid(TBranch* working) override;
    // Of the last pipeline check.
    QString IsolatedDeviceNumbers() const;
    QString Caption() const override;
    // Checks raise this for their whole run.
    int& BusyCounter() override { return m_busyCount; }
    int UzelSortKey() const { return m_uzelSortKey; }
    int BranchSortKey() const { return m_branchSortKey; }
    // The grids' unit keeps the keys (adding a node or working resets its
    // grid's key).
    int& SortKeyRef(TDocumentGrid grid) { return grid == TDocumentGrid::Nodes ? m_uzelSortKey : m_branchSortKey; }
    int DefaultLayer = -1;
    int DefaultPLF = -1;

    // ---- the equipment panel and the status bar ----------------------------------------
    void ShowMineName();
    void ShowModifiedState();
    void ShowRowPosition(TDocumentGrid grid);
    void ShowSelectionLength();
    void FillLayerAndPLFCombos();
    void ShowBranchDevices(TBranch* working);
    void UpdateRightPanel();
    // Seams, plan positions, the current working's devices, panel enabling.
    void RefreshEquipmentPanel();
    TDevice* ChosenDevice() const override;
    std::optional<TDeviceKind> ChosenDeviceKind() const override;
    QStringList PanelChoices(bool layers, int& current) const override;

    // Lines for the device and pipe editors.
    void FillBranchList(QStringList& strings, bool clear, bool tabSeparated) const override;
    void FillBranchDeviceList(const TBranch& working, std::optional<TDeviceKind> kind,
                              QStringList& strings) const override;
    void FillPipeDeviceList(const TBranch& working, std::optional<TDeviceKind> kind, bool withNumber,
                            QStringList& strings, int pipeIndex) const override;

    // ---- files -------------------------------------------------------------------------
    TOpenResult OpenFile(const QString& path) override;
    bool Save(bool asNew) override;
    // The format question before writing; whether to go on.
    bool ConfirmSaveFormat(bool asNew);
    // The save question of a modified document.
    bool QuerySave();
    bool CloseQuery() override;
    // Closing without questions (a file of unknown format, a failed import).
    void ForceClose() override;

    // ---- IDocumentWindow ----------------------------------------------------------------
    QWidget* DialogParent() override { return this; }
    IFrameWindow* FrameWindow() const override;
    void SetNodeGridRow(int row) override;
    void SetBranchGridRow(int row) override;
    void BranchFreed(TBranch* working) override;
    bool NodeGridActive() const override { return m_activeGrid == TDocumentGrid::Nodes; }
    bool BranchGridListsAll() const override { return BranchFilter() == TBranchFilter::All; }
    // Its workings onto the schema in mine order, then as after a read.
    void MineEntered() override;

    // ---- the grids' unit ----------------------------------------------------------------
    // The document as the grids, their commands and the equipment panel see
    // it (ChildGrids.h), made with the first grid.
    TGridDocument* GridDocument() override { return m_gridDocument; }
    IDocumentWindow* DocumentWindow() override { return this; }
    void SetGridDocument(TGridDocument* document) { m_gridDocument = document; }

    // ---- IFrameDocument ------------------------------------------------------------------
    QWidget* DocumentWidget() override { return this; }
    TFrameDocumentState FrameState() const override;
    // What the snapshot is filled from.
    QString MineName() const;
    int NodeGridRow() const;
    int NodeCount() const;
    int BranchGridRow() const;
    int BranchCount() const;
    bool Modified() const override;
    int BusyCount() const override { return m_busyCount; }
    bool HasFile() const override;
    QString FileName() const override;
    TDocumentPage PageIndex() const override;
    bool HasResults() const override;
    TDocumentGrid ActiveGrid() const { return m_activeGrid; }
    bool ActiveGridEditing() const;
    int ShownNodeCount() const;
    int ShownBranchCount() const;
    int SelectedNodeCount() const;
    int SelectedBranchCount() const;
    double SelectionLength() const;
    bool CurrentNodeIsSurface() const;
    TNodeFilter NodeFilter() const;
    TBranchFilter BranchFilter() const;
    bool NodeGridVisible() const;
    bool BranchGridVisible() const;
    bool MessagePanelVisible() const;
    bool WashersGridVisible() const;
    TBranchColorMode BranchColorMode() const override;
    bool UseProjectedPipes() const;

    void ToggleEditorMode() override;
    void SetNodeFilter(TNodeFilter filter) override;
    void SetBranchFilter(TBranchFilter filter) override;
    // The editing commands (EditCommands.h) on the window's grid document.
    void SortNodes(int key) override;
    void SortBranches(int key) override;
    void ToggleNodeGrid() override;
    void ToggleBranchGrid() override;
    void ToggleMessagePanel() override;
    void ToggleWashersGrid() override;
    void SetBranchColorMode(TBranchColorMode mode) override;
    void SetUseProjectedPipes(bool value) override;

    void CutToClipboard() override;
    void CopyToClipboard() override;
    // A damaged block: what was pasted before it stays, the error box says why.
    void PasteFromClipboard() override;
    void FindObject() override;
    void AddNode() override;
    void DeleteNode() override;
    void ToggleSurfaceNode() override;
    void AddBranch() override;
    void DeleteBranch() override;

    void CommitGridEdit() override;
    void ApplySettings() override;
    void CheckTopology() override;
    void CheckWaterPipes() override;
    void FindFreeNumbers() override;

    // ---- IExchangeDocument ------------------------------------------------------------------
    TMine& DocumentMine() override;
    void SetBranchOnSchema(bool add, TBranch* working, bool redraw) override;
    void ShowAllBranchColumns() override;
    void RefreshAfterLoad() override;

    // The active grid becomes `grid` (the grids tell it when they take the
    // focus; None when they lose it).
    void SetActiveGrid(TDocumentGrid grid);
    // Something the frame shows of this document changed.
    void NotifyFrame();

    // Two thirds of the frame's document area, and not less than a usual
    // first size.
    QSize sizeHint() const override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class TStateObserver;

    void CreatePieces();
    TEquipmentPanel* Equipment() const;
    // The shown page has rows for the equipment panel: workings on the
    // topology page, results on the other.
    bool PageHasRows() const;
    void FormActivate();
    void FormClose();
    void RefreshGrids();
    void ClearResults();
    void PageChanged(int page);

    QPointer<TMainForm> m_frame;
    TChildServices m_services;
    std::unique_ptr<TDocumentState> m_state;
    // The status bar, the caption and the result lists follow the state.
    std::unique_ptr<TStateObserver> m_stateObserver;
    // The frame's status bar (the selection's length among it) and the
    // equipment panel, taken again after a change of the mine (a selected
    // working lengthened or freed).
    std::unique_ptr<TMineEditWatch> m_selectionWatch;
    std::unique_ptr<TInfoBranchList> m_incidentBranches;
    // Its rows refer to the mine's sections: freed before the mine.
    std::unique_ptr<TResultLists> m_resultLists;
    TCustomUzelList* m_uzelList = nullptr;
    TCustomBranchList* m_branchList = nullptr;

    std::unique_ptr<IChildGrid> m_uzelGrid;
    std::unique_ptr<IChildGrid> m_branchGrid;
    TGridDocument* m_gridDocument = nullptr;
    std::unique_ptr<IChildChecks> m_checks;
    std::unique_ptr<IChildResultsPage> m_results;
    QStackedWidget* m_notebook = nullptr;
    QTabBar* m_tabSet = nullptr;
    QSplitter* m_vSplitter = nullptr;
    QSplitter* m_hSplitter = nullptr;

    TDocumentGrid m_activeGrid = TDocumentGrid::None;
    int m_uzelSortKey = -1;
    int m_branchSortKey = -1;
    int m_busyCount = 0;
    bool m_forceClose = false;
    bool m_closed = false;
};

// The frame window of the program, the active document and its current
// node and working; null when there is none.
TMainForm* ProgramFrame();
TChildForm* GetActiveChild();
TUzel* GetCurrentUzel();
TBranch* GetCurrentBranch();
