#pragma once
// A document for the shell's dialogs and the results page: the document
// state of a real document and the calls the windows make, recorded.
#include "app/dialogs/ShellDocument.h"
#include "model/document/DocumentState.h"
#include "model/results/ResultLists.h"

#include <QList>

class TFakeShellDocument : public IShellDocument {
public:
    TDocumentState State;
    // After the state: the result rows go before the mine.
    TResultLists ResultLists;
    int Page = 0;
    int ApplyColumnsCalls = 0;
    int ReadColumnWidthsCalls = 0;
    QList<TBranch*> ShownInGrid;

    TMine& Mine() override { return State.Mine(); }
    QString FileName() const override { return State.FileName(); }
    bool HasFile() const override { return State.HasFile(); }
    int FormatVersion() const override { return State.FormatVersion(); }
    bool Modified() const override { return State.Modified(); }
    void SetModified(bool Value) override { State.SetModified(Value); }
    float SchemaOffset(int Axis) const override
    {
        return Axis == 1 ? State.SchemaOffsetX() : State.SchemaOffsetY();
    }
    void SetSchemaOffset(int Axis, float Value) override { State.SetSchemaOffset(Axis, Value); }
    int DummyZ() const override { return State.DummyZ(); }
    void SetDummyZ(int Value) override { State.SetDummyZ(Value); }
    TColumnArray& Columns(TColumnGroup Group) override
    {
        switch (Group) {
        case TColumnGroup::Uzel: return State.UzelCols;
        case TColumnGroup::Branch: return State.BranchCols;
        default: return State.HydroBranchCols;
        }
    }
    void ReadColumnWidths() override { ++ReadColumnWidthsCalls; }
    void ApplyColumns() override { ++ApplyColumnsCalls; }
    int PageIndex() const override { return Page; }
    TResultLists& Results() override { return ResultLists; }
    void ShowBranchInGrid(TBranch* Working) override { ShownInGrid.append(Working); }
};
