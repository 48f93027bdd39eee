/*
 * Acts as the grids' document: through TGridDocument the node and branch grids get the state, the
 * message box and the list each one shows, and named frame actions arrive in RunFrameAction and
 * are routed to the editing commands. Uzels and Branches point at the lists the two grids
 * currently show; the filter setters swap them and refill the grid concerned. TViewsRecorder
 * observes Doc and turns its notifications into counters and Events strings that tests check. Two
 * free helpers build nodes and workings with a laid fire pipe for test setup.
 */
#pragma once
// A small document window for the grid tests: a real mine and document
// state, the two grids side by side, the frame actions the grids run wired
// straight to the editing commands, and every notification recorded. It is
// also an IFrameDocument, so a frame window can hold it.
#include "app/document/EditCommands.h"
#include "app/frame/EquipmentPanel.h"
#include "app/frame/FrameDocument.h"
#include "app/frame/MainUnit.h"
#include "app/grids/GridDocument.h"
#include "app/grids/MineGrids.h"
#include "model/document/ColumnValues.h"
#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "tests/support/FakeMessageService.h"

#include <QHBoxLayout>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class TGridTestDocument : public QWidget, public TGridDocument, public IFrameDocument {
public:
    TDocumentState Doc;
    TFakeMessageService Box;
    // Holds the branches incident to the current node while the branch filter is Incident; it is
    // built after Doc, which is declared first.
    TInfoBranchList Incident{&Doc.Mine()};
    // Points either at the mine's full node list or at its surface list; NodeFilter reports All
    // only while it points at the full list.
    TCustomUzelList* Uzels = &Doc.Mine().Uzels();
    // Points at the mine's full branch list or at Incident; BranchFilter infers the filter from
    // which one.
    TCustomBranchList* Branches = &Doc.Mine().Branches();
    // Created in the constructor as children of this widget, and deleted in the destructor.
    TUzelGrid* UGrid = nullptr;
    TBranchGrid* BGrid = nullptr;
    QStringList Actions;   // frame actions the grids and commands ran
    std::vector<std::pair<TColumnGroup, int>> Sorts; // header sorts by column kind
    QStringList Events;    // notifications of the document
    int SchemaUpdates = 0; // notifications redrawing the 2D schema as it is
    int SchemaRemeasures = 0; // notifications measuring its extents again
    int Redraws = 0;       // schema list changes asking for a redraw
    // When set, it is called with the name before any command runs, so a test can react or look at
    // the state first.
    std::function<void(const QString&)> OnAction;
    // The frame whose equipment panel shows this document, when there is one.
    TMainForm* Frame = nullptr;

    // What the views hear of the document, into the counters and Events.
    class TViewsRecorder : public IDocumentObserver {
    public:
        explicit TViewsRecorder(TGridTestDocument& d) : m_d(d) {}
        void BranchOnSchemaChanged(bool, TBranch*, bool redraw) override
        {
            if (redraw)
                ++m_d.Redraws;
        }
        void ViewsChanged(unsigned changes) override
        {
            // Extents take precedence: changes carrying both vcSchemaExtents and vcSchema raise
            // only SchemaRemeasures and leave SchemaUpdates unchanged.
            if (changes & vcSchemaExtents)
                ++m_d.SchemaRemeasures;
            else if (changes & vcSchema)
                ++m_d.SchemaUpdates;
            // Checked apart from the schema bits, so one notification can both count and add a
            // Views3D entry.
            if (changes & vc3D)
                m_d.Events << QStringLiteral("Views3D");
        }
        void UzelCoordsChanged(TUzel* u, bool x, bool y) override
        {
            m_d.Events << QStringLiteral("UzelCoords %1 %2 %3").arg(u->Number()).arg(x).arg(y);
        }
        void BranchChanged(TBranch* w) override { m_d.Events << QStringLiteral("BranchChanged %1").arg(w->Number()); }

    private:
        TGridTestDocument& m_d;
    };
    TViewsRecorder Views{*this};
    // Doc and Views are declared above it, so both exist while it is built and are still alive
    // when it is destroyed.
    TDocumentObservation ViewsObservation{Doc, Views};

    TGridTestDocument()
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // Each grid gets *this as its document; by this point the member initialisers have already
        // set Uzels, Branches and Incident.
        UGrid = CreateUzelGrid(*this, this);
        BGrid = CreateBranchGrid(*this, this);
        layout->addWidget(UGrid, 1);
        // Stretch factors 1 and 3 give the branch grid about three quarters of the width, for
        // example roughly 225 and 675 of the 900 pixels, less margins and spacing.
        layout->addWidget(BGrid, 3);
        resize(900, 400);
    }
    ~TGridTestDocument() override
    {
        // The grids go while the mine is whole.
        delete UGrid;
        delete BGrid;
    }

    void Refill()
    {
        // Both grids take their row counts again from whatever lists Uzels and Branches point at
        // now.
        UGrid->UpdateRowCount(true);
        BGrid->UpdateRowCount(true);
    }

    // ---- TGridDocument
    TDocumentState& State() override { return Doc; }
    IMessageService& Messages() override { return Box; }
    TCustomUzelList& UzelList() override { return *Uzels; }
    TCustomBranchList& BranchList() override { return *Branches; }
    TInfoBranchList* IncidentBranches() override { return &Incident; }
    void RunFrameAction(const QString& name) override
    {
        // Every name is recorded, even one that matches no branch below, so tests see each
        // request. Only the listed names run a command.
        Actions << name;
        if (OnAction)
            OnAction(name);
        if (name == "actAddUzel")
            ::AddUzel(*this);
        else if (name == "actDelUzel")
            ::DeleteUzel(*this);
        else if (name == "actAddBranch")
            ::AddBranch(*this);
        else if (name == "actDelBranch")
            ::DeleteBranch(*this);
        else if (name == "actCopyToClipboard")
            ::CopySelection(*this);
        else if (name == "actCutToClipboard")
            ::CutSelection(*this);
        else if (name == "actPasteFromClipboard")
            ::PasteObjects(*this);
        else if (name == "actFilterAllUzels")
            SetNodeFilter(TNodeFilter::All);
        else if (name == "actFilterAllBranches")
            SetBranchFilter(TBranchFilter::All);
    }
    // The frame's sort actions carry their column kind; here the kind goes
    // to the sort by the table's key.
    void RunColumnSort(TColumnGroup group, int kind) override
    {
        Sorts.emplace_back(group, kind);
        // The column kind becomes a table key through ColumnSortKey, and that key reaches the same
        // sort functions that SortNodes and SortBranches call.
        const int key = ColumnSortKey(group, kind);
        // Any group other than Uzel is sorted as branches.
        if (group == TColumnGroup::Uzel)
            ::SortUzels(*this, key);
        else
            ::SortBranches(*this, key);
    }
    void ShowRowPosition(TGridKind kind) override
    {
        Events << QStringLiteral("RowPosition %1").arg(int(kind));
    }
    void ShowBranchDevices(TBranch* w) override
    {
        Events << QStringLiteral("Devices %1").arg(w ? w->Number() : -1);
        // Without a frame, only the Events entry is written. The count passed on is that of the
        // list being shown, so under the Incident filter only incident branches are counted.
        if (Frame)
            Frame->EquipmentPanel()->ShowBranchDevices(w, Branches->Count() > 0);
    }
    void UpdateRightPanel() override
    {
        if (Frame)
            Frame->EquipmentPanel()->UpdateRightPanel(Branches->Count() > 0);
    }
    void RefreshEquipmentPanel() override
    {
        Events << QStringLiteral("EquipmentPanel");
        if (Frame)
            Frame->EquipmentPanel()->FillLayerAndPLFCombos(Doc.Mine());
        // The base implementation still runs after the frame's panel combos are refilled.
        TGridDocument::RefreshEquipmentPanel();
    }
    void ClosePipeEditor() override { Events << QStringLiteral("ClosePipeEditor"); }

    // ---- IFrameDocument
    QWidget* DocumentWidget() override { return this; }
    TGridDocument* GridDocument() override { return this; }
    TFrameDocumentState FrameState() const override
    {
        return FrameStateOf(*this);
    }
    QString MineName() const { return Doc.Mine().Name(); }
    int NodeGridRow() const { return UGrid->Row(); }
    int NodeCount() const { return Doc.Mine().Uzels().Count(); }
    int BranchGridRow() const { return BGrid->Row(); }
    int BranchCount() const { return Doc.Mine().Branches().Count(); }
    bool Modified() const { return Doc.Modified(); }
    int BusyCount() const override { return 0; }
    bool HasFile() const { return false; }
    QString FileName() const { return Doc.FileName(); }
    TDocumentPage PageIndex() const override { return TDocumentPage::Topology; }
    bool HasResults() const { return false; }
    TDocumentGrid ActiveGrid() const
    {
        // FocusedGrid comes from TGridDocument. With no focus the result is None, and any focused
        // grid other than UGrid counts as Branches.
        if (!FocusedGrid)
            return TDocumentGrid::None;
        return FocusedGrid == UGrid ? TDocumentGrid::Nodes : TDocumentGrid::Branches;
    }
    bool ActiveGridEditing() const { return FocusedGrid && FocusedGrid->Editing(); }
    // The shown counts follow the filtered lists, while NodeCount and BranchCount always count the
    // mine's full lists.
    int ShownNodeCount() const { return Uzels->Count(); }
    int ShownBranchCount() const { return Branches->Count(); }
    int SelectedNodeCount() const { return Doc.Mine().Selection().UzelCount(); }
    int SelectedBranchCount() const { return Doc.Mine().Selection().CountClass<TBranch>(); }
    double SelectionLength() const { return SelectedBranchesLength(Doc.Mine()); }
    bool CurrentNodeIsSurface() const { return false; }
    TNodeFilter NodeFilter() const
    {
        return Uzels == &Doc.Mine().Uzels() ? TNodeFilter::All : TNodeFilter::Surface;
    }
    TBranchFilter BranchFilter() const
    {
        return Branches == &Incident ? TBranchFilter::Incident : TBranchFilter::All;
    }
    bool NodeGridVisible() const { return true; }
    bool BranchGridVisible() const { return true; }
    bool MessagePanelVisible() const { return false; }
    bool WashersGridVisible() const { return false; }
    TBranchColorMode BranchColorMode() const { return Doc.BranchColorMode(); }
    bool UseProjectedPipes() const { return false; }
    // This document never reads a file: OpenFile always answers NotRead, and Save and CloseQuery
    // always report success.
    TOpenResult OpenFile(const QString&) override { return TOpenResult::NotRead; }
    bool Save(bool) override { return true; }
    bool CloseQuery() override { return true; }
    void ToggleEditorMode() override
    {
        if (FocusedGrid)
            FocusedGrid->ToggleEditorMode();
    }
    void SetNodeFilter(TNodeFilter f) override
    {
        // Both arms are cast to TCustomUzelList*, so the conditional has one pointer type whatever
        // the two lists' own types are.
        Uzels = f == TNodeFilter::All ? static_cast<TCustomUzelList*>(&Doc.Mine().Uzels())
                                      : static_cast<TCustomUzelList*>(&Doc.Mine().SurfaceUzels());
        UGrid->UpdateRowCount(true);
    }
    void SetBranchFilter(TBranchFilter f) override
    {
        if (f == TBranchFilter::All) {
            // Emptied when leaving the Incident filter, so it holds no stale branches while
            // unused.
            Incident.Clear();
            Branches = &Doc.Mine().Branches();
        } else {
            Branches = &Incident;
            // With no current node in the node grid, Incident is left as it was; straight after a
            // switch from All, that means empty.
            if (auto* u = static_cast<TUzel*>(UGrid->CurrentObject()))
                u->GetBranches(Incident, true);
        }
        BGrid->UpdateRowCount(true);
    }
    void SortNodes(int key) override { ::SortUzels(*this, key); }
    void SortBranches(int key) override { ::SortBranches(*this, key); }
    void ToggleNodeGrid() override {}
    void ToggleBranchGrid() override {}
    void ToggleMessagePanel() override {}
    void ToggleWashersGrid() override {}
    void SetBranchColorMode(TBranchColorMode mode) override { Doc.SetBranchColorMode(mode); }
    void SetUseProjectedPipes(bool) override {}
    void CutToClipboard() override { ::CutSelection(*this); }
    void CopyToClipboard() override { ::CopySelection(*this); }
    void PasteFromClipboard() override { ::PasteObjects(*this); }
    void FindObject() override { ::FindObject(*this); }
    void AddNode() override { ::AddUzel(*this); }
    void DeleteNode() override { ::DeleteUzel(*this); }
    void ToggleSurfaceNode() override {}
    void AddBranch() override { ::AddBranch(*this); }
    void DeleteBranch() override { ::DeleteBranch(*this); }
    void CommitGridEdit() override { ::CommitGridEdit(*this); }
    void ApplySettings() override { ::ApplyGridSettings(*this); }
    void CheckTopology() override {}
    void CheckWaterPipes() override {}
    void FindFreeNumbers() override {}
};

// A working with its fire pipe laid.
inline TBranch* LaidWorking(TMine& mine, int number, int from, int to, int diameter = 150, int wall = 5)
{
    // Builds working number between nodes from and to in mine, then lays its fire pipe with the
    // given diameter and wall, 150 and 5 unless stated.
    auto* w = new TBranch(&mine, number, from, to);
    auto* fire = w->Pipes().Water(pkFire);
    fire->SetPresent(true);
    fire->SetDiameter(diameter);
    fire->SetWall(wall);
    return w;
}

inline TUzel* GridNode(TMine& mine, int number, double x, double y, double z = 0)
{
    // The node gets plan coordinates x and y and height z, which is 0 unless given.
    auto* u = new TUzel(&mine, number);
    u->SetX(x);
    u->SetY(y);
    u->SetZ(z);
    return u;
}
