#pragma once
// What the frame window asks of a document window and what its commands tell
// one to do. The document window implements it; the frame only ever sees the
// active document through it.
#include "app/ports/DocumentWindow.h"
#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"

#include <QString>

class IDocumentWindow;
class QWidget;
class TGridDocument;

enum class TDocumentGrid { None, Nodes, Branches, Other };
enum class TNodeFilter { All, Surface };
enum class TBranchFilter { All, Incident };
enum class TOpenResult {
    Read,          // the file was read into the document
    NotRead,       // missing, wrong extension or a read error: the window stays, untitled
    UnknownFormat  // the signature is unknown: the window must close and the request ends
};

// What the frame shows of a document window, taken at once.
struct TFrameDocumentState {
    // Shown in the status bar.
    QString MineName;
    int NodeGridRow = 0;   // current data row from 1
    int NodeCount = 0;     // nodes of the mine
    int BranchGridRow = 0;
    int BranchCount = 0;   // workings of the mine
    bool Modified = false;
    double SelectionLength = 0; // metres of the selected workings

    // The file.
    bool HasFile = false;
    QString FileName;

    // What the action rules look at.
    TDocumentPage PageIndex = TDocumentPage::Topology;
    bool HasResults = false;
    TDocumentGrid ActiveGrid = TDocumentGrid::None;
    bool ActiveGridEditing = false;
    int ShownNodeCount = 0;   // rows of the node grid's list
    int ShownBranchCount = 0; // rows of the working grid's list
    int SelectedNodeCount = 0;
    int SelectedBranchCount = 0;
    bool CurrentNodeIsSurface = false;
    TNodeFilter NodeFilter = TNodeFilter::All;
    TBranchFilter BranchFilter = TBranchFilter::All;
    bool NodeGridVisible = false;
    bool BranchGridVisible = false;
    bool MessagePanelVisible = false;
    bool WashersGridVisible = false;
    TBranchColorMode BranchColorMode = TBranchColorMode::None;
    bool UseProjectedPipes = false;
};

// What the status bar sums of a selection.
inline double SelectedBranchesLength(const TMine& mine)
{
    double sum = 0;
    for (const TMineObject* o : mine.Selection())
        if (const auto* b = dynamic_cast<const TBranch*>(o))
            sum += b->Length();
    return sum;
}

// The snapshot of a document that answers each field by a getter of the
// same name.
template <class TDocument>
TFrameDocumentState FrameStateOf(const TDocument& document)
{
    TFrameDocumentState s;
    s.MineName = document.MineName();
    s.NodeGridRow = document.NodeGridRow();
    s.NodeCount = document.NodeCount();
    s.BranchGridRow = document.BranchGridRow();
    s.BranchCount = document.BranchCount();
    s.Modified = document.Modified();
    s.SelectionLength = document.SelectionLength();
    s.HasFile = document.HasFile();
    s.FileName = document.FileName();
    s.PageIndex = document.PageIndex();
    s.HasResults = document.HasResults();
    s.ActiveGrid = document.ActiveGrid();
    s.ActiveGridEditing = document.ActiveGridEditing();
    s.ShownNodeCount = document.ShownNodeCount();
    s.ShownBranchCount = document.ShownBranchCount();
    s.SelectedNodeCount = document.SelectedNodeCount();
    s.SelectedBranchCount = document.SelectedBranchCount();
    s.CurrentNodeIsSurface = document.CurrentNodeIsSurface();
    s.NodeFilter = document.NodeFilter();
    s.BranchFilter = document.BranchFilter();
    s.NodeGridVisible = document.NodeGridVisible();
    s.BranchGridVisible = document.BranchGridVisible();
    s.MessagePanelVisible = document.MessagePanelVisible();
    s.WashersGridVisible = document.WashersGridVisible();
    s.BranchColorMode = document.BranchColorMode();
    s.UseProjectedPipes = document.UseProjectedPipes();
    return s;
}

class IFrameDocument {
public:
    virtual ~IFrameDocument() = default;

    // The widget the frame puts into its MDI area (one per document).
    virtual QWidget* DocumentWidget() = 0;
    // What the equipment panel works on: the document's grids and mine.
    virtual TGridDocument* GridDocument() { return nullptr; }
    // The document as the libraries see it; null: the library commands on
    // it do nothing.
    virtual IDocumentWindow* DocumentWindow() { return nullptr; }

    // What the status bar, the opening road and the action rules show of
    // the document, taken at once.
    virtual TFrameDocumentState FrameState() const = 0;
    // The frame's input lock asks this on every event, so it stays out of
    // the snapshot.
    virtual int BusyCount() const = 0;

    // Files.
    virtual TOpenResult OpenFile(const QString& path) = 0;
    virtual bool Save(bool asNew) = 0;
    // May the window close now: not busy, and the save question agrees.
    virtual bool CloseQuery() = 0;

    // Grid and view commands.
    virtual void ToggleEditorMode() = 0;
    virtual void SetNodeFilter(TNodeFilter filter) = 0;
    virtual void SetBranchFilter(TBranchFilter filter) = 0;
    virtual void SortNodes(int key) = 0;
    virtual void SortBranches(int key) = 0;
    virtual void ToggleNodeGrid() = 0;
    virtual void ToggleBranchGrid() = 0;
    virtual void ToggleMessagePanel() = 0;
    virtual void ToggleWashersGrid() = 0;
    virtual void SetBranchColorMode(TBranchColorMode mode) = 0;
    virtual void SetUseProjectedPipes(bool value) = 0;

    // Editing commands.
    virtual void CutToClipboard() = 0;
    virtual void CopyToClipboard() = 0;
    virtual void PasteFromClipboard() = 0;
    virtual void FindObject() = 0;
    virtual void AddNode() = 0;
    virtual void DeleteNode() = 0;
    virtual void ToggleSurfaceNode() = 0;
    virtual void AddBranch() = 0;
    virtual void DeleteBranch() = 0;

    // Settings: an edit in progress ends keeping the typed value; changed
    // settings reach the grids and the mine.
    virtual void CommitGridEdit() = 0;
    virtual void ApplySettings() = 0;

    // Checks.
    virtual void CheckTopology() = 0;
    virtual void CheckWaterPipes() = 0;
    virtual void FindFreeNumbers() = 0;
};
