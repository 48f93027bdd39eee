#pragma once
// What the node and working grids, the editing commands, the find dialog
// and the equipment panel need of a document window. The document window
// derives from it, gives the few things only it has (its state, the shown
// lists, the frame's actions) and may listen to the rest; everything else
// has a default that does nothing.
#include "app/ports/DocumentWindow.h"
#include "model/document/DocumentState.h"

#include <QPoint>
#include <QString>

class IMessageService;
class TBranch;
class TCustomBranchList;
class TCustomUzelList;
class TDevice;
class TInfoBranchList;
class TMine;
class TMineGrid;
class TUzel;

enum class TGridKind { Uzels = 0, Branches = 1 };

class TGridDocument {
public:
    virtual ~TGridDocument();

    // ---- what the document must give --------------------------------------------
    virtual TDocumentState& State() = 0;
    TMine& Mine() { return State().Mine(); }
    virtual IMessageService& Messages() = 0;
    // The lists the two grids show: all nodes or the surface nodes, all
    // workings or the workings of the current node.
    virtual TCustomUzelList& UzelList() = 0;
    virtual TCustomBranchList& BranchList() = 0;
    // Runs one of the frame window's actions by name ("actAddUzel"), with
    // its enabling rule and the busy lock.
    virtual void RunFrameAction(const QString& name) = 0;
    // Runs the frame's sort action of a node or working column kind (its
    // tag is the kind), with its rule and the busy lock; nothing for a kind
    // without one.
    virtual void RunColumnSort(TColumnGroup group, int kind) = 0;

    // ---- lists and pages ------------------------------------------------------------
    // The document's list of the current node's workings; the working grid
    // shows it when BranchList() is this list.
    virtual TInfoBranchList* IncidentBranches() { return nullptr; }
    bool ShowsIncidentBranches();
    // The node or working grid shows all objects.
    virtual void ShowAllUzels() { RunFrameAction(QStringLiteral("actFilterAllUzels")); }
    virtual void ShowAllBranches() { RunFrameAction(QStringLiteral("actFilterAllBranches")); }
    // On the results page the working of the current result row.
    virtual TDocumentPage PageIndex() const { return TDocumentPage::Topology; }
    virtual TBranch* CurrentResultBranch() { return nullptr; }
    virtual void ShowTopologyPage() {}

    // The current node's workings into IncidentBranches(), when the working
    // grid shows them; its rows follow.
    void RefillIncidentBranches();

    // ---- edits the 2D schema follows ------------------------------------------------------
    // A node's X or Y was edited, or a node was added: a node not moved on
    // the schema takes the point its plan coordinates give, then the views
    // hear of it. A working's ends were edited: the views hear of it.
    void UzelCoordsChanged(TUzel* node, bool x, bool y);
    void UzelAdded(TUzel* node);
    void BranchChanged(TBranch* working);
    // Pixels per metre of the current screen and scale settings.
    virtual double CurrentPixPerMetre();

    // ---- what the grids report ------------------------------------------------------
    // FocusedGrid changed (a grid got the focus, or lost it to another control).
    virtual void FocusedGridChanged() {}
    // The node grid is the active grid (the editing commands then act on
    // nodes, else on workings). A window that tracks its active grid itself
    // answers from that.
    virtual bool UzelGridActive() { return FocusedGrid && FocusedGrid == UzelGrid; }
    // Status panel 1 or 2: "%d/%d" of the grid's row.
    virtual void ShowRowPosition(TGridKind) {}
    virtual void ShowSelectionLength() {}
    // The equipment panel: the devices, seam and plan position of a working
    // (null: empty), and the enabling of its controls.
    virtual void ShowBranchDevices(TBranch*) {}
    virtual void UpdateRightPanel() {}
    // The whole panel for the current working: the seam and plan-position
    // boxes' items, its devices and seam, and the enabling. The default
    // leaves the boxes' items alone.
    virtual void RefreshEquipmentPanel();
    // A refused edit: the document window takes the focus.
    virtual void FocusDocument() {}
    // The grids' popup menu at a screen point.
    virtual void ShowGridMenu(TGridKind, const QPoint&) {}

    // ---- the pipe editor (the views follow the document state's observers) -------------
    virtual bool PipeEditorExists() { return false; }
    virtual void BindPipeEditor(TBranch*) {}
    virtual void ClosePipeEditor() {}
    // The find command's last step for a device (Part of the document
    // window): its working's row, then the device editor. The default goes
    // to the working only.
    virtual bool GotoDevice(TDevice* device);

    // ---- kept here for the document -------------------------------------------------------
    // Set by the grid factories.
    TMineGrid* UzelGrid = nullptr;
    TMineGrid* BranchGrid = nullptr;
    // The node or working grid that last got the focus (the window's active
    // grid); null once it lost it to another control of the window.
    TMineGrid* FocusedGrid = nullptr;
    // Last sort key of each grid, -1 none; the seam and plan position of
    // new workings, -1 none. A document window that keeps them itself
    // gives its own.
    virtual int& UzelSortKey() { return m_uzelSortKey; }
    virtual int& BranchSortKey() { return m_branchSortKey; }
    virtual int& DefaultLayer() { return m_defaultLayer; }
    virtual int& DefaultPLF() { return m_defaultPLF; }
    // A key command (Ctrl+A, Ctrl+D) runs: the grid click that follows
    // ignores Shift and Ctrl.
    bool KeyCommandPending = false;

private:
    int m_uzelSortKey = -1;
    int m_branchSortKey = -1;
    int m_defaultLayer = -1;
    int m_defaultPLF = -1;
};
