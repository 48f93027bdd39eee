/*
 * Plays a document window for frame tests: a QWidget that is its own DocumentWidget, with every
 * value the frame reads kept in a public field. Each FrameState call copies those fields into a
 * fresh TFrameDocumentState. Commands append a name to Calls and then call OnCall, if set. A few
 * commands also change the field that the next FrameState reports: the filters, the color mode,
 * projected pipes and the message panel. OpenFile applies a path only when OpenResult is Read, and
 * closing the widget asks CloseQuery, so Busy and AgreeToClose decide whether a close goes
 * through.
 */
#pragma once
// A document window as the frame sees it: every answer is a public field,
// every command is recorded by name.
#include "app/frame/FrameDocument.h"

#include <QCloseEvent>
#include <QStringList>
#include <QWidget>

#include <functional>

class TFakeFrameDocument : public QWidget, public IFrameDocument {
public:
    explicit TFakeFrameDocument(const QString& title = QStringLiteral("Без названия.tnv"))
    {
        // The title is the caption the frame reads from the widget; a successful OpenFile replaces
        // it.
        setWindowTitle(title);
        resize(300, 200);
    }

    QWidget* DocumentWidget() override { return this; }
    // What the library commands get of it; none unless a test gives one.
    IDocumentWindow* Window = nullptr;
    IDocumentWindow* DocumentWindow() override { return Window; }

    QString Mine = QStringLiteral("(без названия)");
    // Grid row positions start at 1 while the counts start at 0.
    int NodeRow = 1, Nodes = 0, BranchRow = 1, Branches = 0;
    bool IsModified = false;
    // A nonzero value both is reported by BusyCount and makes CloseQuery refuse.
    int Busy = 0;
    bool File = false;
    QString Path = QStringLiteral("Без названия.tnv");
    TDocumentPage Page = TDocumentPage::Topology;
    bool Results = false;
    TDocumentGrid Grid = TDocumentGrid::None;
    bool Editing = false;
    int ShownNodes = 0, ShownBranches = 0, SelectedNodes = 0, SelectedBranches = 0;
    bool SurfaceNode = false;
    TNodeFilter NodesFilter = TNodeFilter::All;
    TBranchFilter BranchesFilter = TBranchFilter::All;
    bool NodeGrid = true, BranchGrid = true, MessagePanel = false, WashersGrid = false;
    TBranchColorMode ColorMode = TBranchColorMode::None;
    bool ProjectedPipes = false;
    // Scripted answers for CloseQuery, OpenFile and Save respectively.
    bool AgreeToClose = true;
    TOpenResult OpenResult = TOpenResult::Read;
    bool SaveResult = true;
    QStringList Calls;
    // Gets the same text just recorded, so a test can react in the middle of a sequence of
    // commands.
    std::function<void(const QString&)> OnCall;
    // Mutable so that the const FrameState can count its reads.
    mutable int StateReads = 0; // FrameState calls

    TFrameDocumentState FrameState() const override
    {
        ++StateReads;
        TFrameDocumentState s;
        s.MineName = Mine;
        s.NodeGridRow = NodeRow;
        s.NodeCount = Nodes;
        s.BranchGridRow = BranchRow;
        s.BranchCount = Branches;
        s.Modified = IsModified;
        s.HasFile = File;
        s.FileName = Path;
        s.PageIndex = Page;
        s.HasResults = Results;
        s.ActiveGrid = Grid;
        s.ActiveGridEditing = Editing;
        s.ShownNodeCount = ShownNodes;
        s.ShownBranchCount = ShownBranches;
        s.SelectedNodeCount = SelectedNodes;
        s.SelectedBranchCount = SelectedBranches;
        s.CurrentNodeIsSurface = SurfaceNode;
        s.NodeFilter = NodesFilter;
        s.BranchFilter = BranchesFilter;
        s.NodeGridVisible = NodeGrid;
        s.BranchGridVisible = BranchGrid;
        s.MessagePanelVisible = MessagePanel;
        s.WashersGridVisible = WashersGrid;
        s.BranchColorMode = ColorMode;
        s.UseProjectedPipes = ProjectedPipes;
        return s;
    }
    int BusyCount() const override { return Busy; }

    TOpenResult OpenFile(const QString& path) override
    {
        Call(QStringLiteral("OpenFile ") + path);
        // Only a successful read takes the path: "d/x.tnv" sets Path, sets File and makes "x.tnv"
        // the title; any other result leaves all three and is returned as is.
        if (OpenResult == TOpenResult::Read) {
            Path = path;
            File = true;
            setWindowTitle(path.section(u'/', -1));
        }
        return OpenResult;
    }
    bool Save(bool asNew) override
    {
        Call(asNew ? QStringLiteral("SaveAs") : QStringLiteral("Save"));
        // Records the call and answers SaveResult; no field changes, so Path and File stay as they
        // were.
        return SaveResult;
    }
    bool CloseQuery() override
    {
        Call(QStringLiteral("CloseQuery"));
        // Recorded even when refused; a nonzero Busy refuses regardless of AgreeToClose.
        return Busy == 0 && AgreeToClose;
    }

    void ToggleEditorMode() override { Call("ToggleEditorMode"); }
    void SetNodeFilter(TNodeFilter f) override
    {
        NodesFilter = f;
        // Any filter value other than All is recorded as Surface.
        Call(f == TNodeFilter::All ? "NodeFilter All" : "NodeFilter Surface");
    }
    void SetBranchFilter(TBranchFilter f) override
    {
        BranchesFilter = f;
        // Any filter value other than All is recorded as Incident.
        Call(f == TBranchFilter::All ? "BranchFilter All" : "BranchFilter Incident");
    }
    void SortNodes(int key) override { Call(QStringLiteral("SortNodes %1").arg(key)); }
    void SortBranches(int key) override { Call(QStringLiteral("SortBranches %1").arg(key)); }
    // Grid toggles only record; NodeGrid and BranchGrid keep whatever the test set.
    void ToggleNodeGrid() override { Call("ToggleNodeGrid"); }
    void ToggleBranchGrid() override { Call("ToggleBranchGrid"); }
    void ToggleMessagePanel() override
    {
        // The only toggle that flips its field, and it does so before recording, so OnCall already
        // sees the new value.
        MessagePanel = !MessagePanel;
        Call("ToggleMessagePanel");
    }
    void ToggleWashersGrid() override { Call("ToggleWashersGrid"); }
    void SetBranchColorMode(TBranchColorMode mode) override
    {
        ColorMode = mode;
        Call(QStringLiteral("ColorMode %1").arg(int(mode)));
    }
    void SetUseProjectedPipes(bool value) override
    {
        ProjectedPipes = value;
        Call(QStringLiteral("UseProjectedPipes %1").arg(value));
    }
    void CutToClipboard() override { Call("Cut"); }
    void CopyToClipboard() override { Call("Copy"); }
    void PasteFromClipboard() override { Call("Paste"); }
    void FindObject() override { Call("Find"); }
    void AddNode() override { Call("AddNode"); }
    void DeleteNode() override { Call("DeleteNode"); }
    void ToggleSurfaceNode() override { Call("ToggleSurfaceNode"); }
    void AddBranch() override { Call("AddBranch"); }
    void DeleteBranch() override { Call("DeleteBranch"); }
    void CommitGridEdit() override { Call("CommitGridEdit"); }
    void ApplySettings() override { Call("ApplySettings"); }
    void CheckTopology() override { Call("CheckTopology"); }
    void CheckWaterPipes() override { Call("CheckWaterPipes"); }
    void FindFreeNumbers() override { Call("FindFreeNumbers"); }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Closing the widget goes through CloseQuery, so the close is recorded and can be refused
        // by Busy or AgreeToClose.
        if (CloseQuery())
            event->accept();
        else
            event->ignore();
    }

private:
    void Call(const QString& what)
    {
        // Recording comes first, so when OnCall runs the text is already the last entry in Calls.
        Calls << what;
        if (OnCall)
            OnCall(what);
    }
    // Overload for string literals, read as UTF-8.
    void Call(const char* what) { Call(QString::fromUtf8(what)); }
};
