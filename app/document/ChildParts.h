#pragma once
// The pieces of a document window that other units build: the node and the
// working grid, the message panel with the checks, and the results page.
// The window creates each through one factory function and drives it only
// through these small interfaces; without a factory it makes the program's
// own piece.
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class TBranch;
class TChildForm;

// The node or the working grid as the document window drives it. The grid
// is a model over the window's shown list (TChildForm::UzelList() or
// BranchList()) and answers from the mine: nothing is filled row by row.
class IChildGrid {
public:
    virtual ~IChildGrid() = default;
    virtual QWidget* Widget() = 0;

    // The shown list changed (another list, objects added or freed, a file
    // read): rows again from the list, current row kept within it.
    virtual void ListChanged() = 0;
    virtual void Repaint() = 0;
    // Current data row from 1; 0 while the list is empty.
    virtual int CurrentRow() const = 0;
    virtual void SetCurrentRow(int row) = 0;
    // The grid's handling of a click on its current row (status panel, the
    // equipment panel, the incident workings).
    virtual void GridClick() = 0;

    // In-place editing.
    virtual bool Editing() const { return false; }
    virtual void ToggleEditorMode() {}
    // Ends an edit in progress keeping the typed value.
    virtual void CommitEdit() {}

    // The document's column records onto the grid, and the grid's widths
    // back into them.
    virtual void ApplyColumns() {}
    virtual void ReadColumnWidths() {}
    // While held, the number columns are fitted to the list once, when the
    // hold ends (TMineGrid::HoldColumnFit).
    virtual void HoldColumnFit(bool) {}
    // Font and row heights from the settings, then the columns again.
    virtual void ApplySettings() { ApplyColumns(); }
    // The width the grid's widget needs to show all its columns; 0 when it
    // does not know.
    virtual int ColumnsWidth() const { return 0; }
};

// The message list at the bottom of the topology page and the checks that
// write into it. The checks raise TChildForm::BusyCounter() for their run.
class IChildChecks {
public:
    virtual ~IChildChecks() = default;
    // The panel (the message list and its narrow button strip).
    virtual QWidget* Widget() = 0;
    virtual void CheckTopology() {}
    virtual void CheckWaterPipes() {}
    virtual void FindFreeNumbers() {}
    // Of the last pipeline check: numbers of the devices cut off from water.
    virtual QString IsolatedDeviceNumbers() const { return {}; }
};

// Page 1 of the notebook: the tables of the calculation results, which
// answer from the document's result lists (TChildForm::Results()).
class IChildResultsPage {
public:
    virtual ~IChildResultsPage() = default;
    virtual QWidget* Widget() = 0;
    // Rows and titles again from the result lists (after they came or went).
    virtual void UpdateRowCount() {}
    virtual void Repaint() {}
    virtual void ApplyColumns() {}
    virtual void ReadColumnWidths() {}
    virtual void ApplySettings() { ApplyColumns(); }
    virtual bool WashersGridVisible() const { return false; }
    virtual void ToggleWashersGrid() {}
    // The working of the current result row; null while there are no results.
    virtual TBranch* CurrentBranch() const { return nullptr; }
    // The first result row of the working becomes current; false when none.
    virtual bool GotoHydroBranch(const TBranch* working) { return false; }
};

enum class TChildGridKind { Nodes, Branches };

// One function for each piece; an empty one gives the program's own piece.
struct TChildParts {
    std::function<std::unique_ptr<IChildGrid>(TChildForm&, TChildGridKind)> CreateGrid;
    std::function<std::unique_ptr<IChildChecks>(TChildForm&)> CreateChecks;
    std::function<std::unique_ptr<IChildResultsPage>(TChildForm&)> CreateResultsPage;
};

// The node or working grid (TUzelGrid, TBranchGrid; ChildGrids.cpp). Both
// grids of a window share one grid document over the window, made with the
// first.
std::unique_ptr<IChildGrid> CreateMineGridPart(TChildForm& form, TChildGridKind kind);
// The message panel with the checks (ChildMessages.h).
std::unique_ptr<IChildChecks> CreateMessagePanel(TChildForm& form);
// The results page (ResultsPage.h).
std::unique_ptr<IChildResultsPage> CreateResultsPagePart(TChildForm& form);
