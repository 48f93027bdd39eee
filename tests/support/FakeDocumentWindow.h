/*
 * Implements IDocumentWindow for tests. Document questions go to a real TDocumentState: file name,
 * modified flag, schema offsets, dummy Z and column arrays. Everything else is answered from
 * public fields that a test sets beforehand. Navigation and notification calls append their name,
 * sometimes with an argument, to Calls, so a test can check both which calls came and their order.
 * Column calls only bump counters, and ShowBranchInGrid collects its branches. GotoUzel and
 * GotoBranch also move the current node or branch, so a later GetCurrentUzel or GetCurrentBranch
 * sees the jump.
 */
#pragma once
// A document window for the shell's dialogs, the results page and the
// libraries: the document state of a real document, the current objects and
// the panel's choices as fields, and the calls the windows make, recorded.
#include "app/ports/DocumentWindow.h"
#include "model/document/DocumentState.h"
#include "model/results/ResultLists.h"
#include "tests/support/FakeMessageService.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class TFakeDocumentWindow : public IDocumentWindow {
public:
    // Owns the mine that Mine() and every state forwarder reach; as the first data member it is
    // constructed first and destroyed last.
    TDocumentState State_;
    // After the state: the result rows go before the mine.
    TResultLists ResultLists;
    TFakeMessageService MessageBoxes;
    // Parents the dialogs; its end is the document's end.
    QWidget Widget;
    // Null unless a test assigns one; FrameWindow() and Printing() hand these pointers out
    // unchanged.
    IFrameWindow* Frame = nullptr;
    IPrinting* PrintingLibrary = nullptr;
    TDocumentPage Page = TDocumentPage::Topology;
    bool Results_ = false;
    // Handed out by reference through BusyCounter, so code under test can raise and lower it and
    // the test reads the result here.
    int Busy = 0;
    TBranchColorMode ColorMode = TBranchColorMode::None;
    bool NodeGridActive_ = false;
    // Answer of BranchGridListsAll; it starts true, unlike the other flags.
    bool AllBranchesListed = true;
    TUzel* CurrentUzel = nullptr;
    TBranch* CurrentBranch = nullptr;
    TDevice* Chosen = nullptr;
    std::optional<TDeviceKind> ChosenKind;
    // PanelChoices returns LayerChoices when asked for layers and PLFChoices otherwise.
    QStringList LayerChoices, PLFChoices;
    int ApplyColumnsCalls = 0;
    int ReadColumnWidthsCalls = 0;
    // Every branch passed to ShowBranchInGrid, null included, in call order.
    QList<TBranch*> ShownInGrid;
    // "GotoBranch", "ShowOnSchema", ... in the order they came.
    QStringList Calls;

    TDocumentState& State() override { return State_; }
    TMine& Mine() override { return State_.Mine(); }
    QString FileName() const override { return State_.FileName(); }
    bool HasFile() const override { return State_.HasFile(); }
    int FormatVersion() const override { return State_.FormatVersion(); }
    QString Caption() const override { return State_.Title(); }
    bool Modified() const override { return State_.Modified(); }
    void SetModified(bool Value) override { State_.SetModified(Value); }
    float SchemaOffset(TSchemaAxis Axis) const override
    {
        // Only X reads the X offset; any other axis value reads Y.
        return Axis == TSchemaAxis::X ? State_.SchemaOffsetX() : State_.SchemaOffsetY();
    }
    void SetSchemaOffset(TSchemaAxis Axis, float Value) override { State_.SetSchemaOffset(Axis, Value); }
    int DummyZ() const override { return State_.DummyZ(); }
    void SetDummyZ(int Value) override { State_.SetDummyZ(Value); }

    // Node and branch groups map to their own arrays; any other group value falls to the hydraulic
    // branch columns.
    TColumnArray& Columns(TColumnGroup Group) override
    {
        switch (Group) {
        case TColumnGroup::Uzel:
            return State_.UzelCols;
        case TColumnGroup::Branch:
            return State_.BranchCols;
        default:
            return State_.HydroBranchCols;
        }
    }
    void ReadColumnWidths() override { ++ReadColumnWidthsCalls; }
    void ApplyColumns() override { ++ApplyColumnsCalls; }
    bool NodeGridActive() const override { return NodeGridActive_; }
    bool BranchGridListsAll() const override { return AllBranchesListed; }
    TBranchColorMode BranchColorMode() const override { return ColorMode; }
    // Only the name is recorded; the freed branch is not kept.
    void BranchFreed(TBranch*) override { Calls << QStringLiteral("BranchFreed"); }
    // Row 3 is recorded as "SetNodeGridRow 3".
    void SetNodeGridRow(int Row) override { Calls << QStringLiteral("SetNodeGridRow %1").arg(Row); }
    void SetBranchGridRow(int Row) override { Calls << QStringLiteral("SetBranchGridRow %1").arg(Row); }
    TDocumentPage PageIndex() const override { return Page; }

    TResultLists& Results() override { return ResultLists; }
    // Set by hand, or rows given to the result lists.
    bool HasResults() const override { return Results_ || ResultLists.HasResults(); }

    TUzel* GetCurrentUzel() const override { return CurrentUzel; }
    TBranch* GetCurrentBranch() const override { return CurrentBranch; }
    void ShowBranchInGrid(TBranch* Working) override { ShownInGrid.append(Working); }
    bool GotoUzel(TUzel* Node) override
    {
        // The node is stored even when null, so a null jump clears the current node and returns
        // false.
        Calls << QStringLiteral("GotoUzel");
        CurrentUzel = Node;
        return Node != nullptr;
    }
    bool GotoBranch(TBranch* Working, bool ShowPage) override
    {
        // ShowPage true records "GotoBranch page", so a test can tell the two kinds of jump apart;
        // a null branch clears the current one and returns false.
        Calls << (ShowPage ? QStringLiteral("GotoBranch page") : QStringLiteral("GotoBranch"));
        CurrentBranch = Working;
        return Working != nullptr;
    }
    void ShowOnSchema(TMineObject*, TSchemaObjectKind Kind) override
    {
        // The kind is recorded as its integer value; the object itself is not kept.
        Calls << QStringLiteral("ShowOnSchema %1").arg(int(Kind));
    }

    IMessageService& Messages() override { return MessageBoxes; }
    QWidget* DialogParent() override { return &Widget; }
    IFrameWindow* FrameWindow() const override { return Frame; }
    void MineEntered() override { Calls << QStringLiteral("MineEntered"); }
    void ForceClose() override { Calls << QStringLiteral("ForceClose"); }
    int& BusyCounter() override { return Busy; }
    IPrinting* Printing() const override { return PrintingLibrary; }

    TDevice* ChosenDevice() const override { return Chosen; }
    std::optional<TDeviceKind> ChosenDeviceKind() const override { return ChosenKind; }
    QStringList PanelChoices(bool Layers, int& Current) const override
    {
        const QStringList& items = Layers ? LayerChoices : PLFChoices;
        // Current is 0, the first item, for a non-empty list and -1 for an empty one; a test
        // cannot choose another current item.
        Current = items.isEmpty() ? -1 : 0;
        return items;
    }

    // The list fillers leave the given list untouched, so callers get no rows.
    void FillBranchList(QStringList&, bool, bool) const override { }
    void FillBranchDeviceList(const TBranch&, std::optional<TDeviceKind>, QStringList&) const override { }
    void FillPipeDeviceList(const TBranch&, std::optional<TDeviceKind>, bool, QStringList&, int) const override { }
};
