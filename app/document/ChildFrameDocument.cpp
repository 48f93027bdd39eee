// The document window as the frame sees it: the snapshot of its state for
// the frame's rules and the commands the frame's actions run on it.
#include "app/document/ChildUnit.h"

#include "app/dialogs/AnalizeUnit.h"
#include "app/document/EditCommands.h"
#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"

#include <QSplitter>

#include <algorithm>

// Answers the frame's questions about the document window and runs the frame's commands on it. The
// queries read straight from the mine, the document state, the grids and the lists the grids show.
// The toggles and setters change the window and then call NotifyFrame, so the frame re-reads the
// window through FrameState. The editing commands go to the grid document and do nothing when the
// window has none. Each filter is read back by checking which list object a grid is bound to, so
// SetNodeFilter and NodeFilter must refer to the same list objects.
TFrameDocumentState TChildForm::FrameState() const
{
    return FrameStateOf(*this);
}

QString TChildForm::MineName() const
{
    return Mine().Name();
}

int TChildForm::NodeGridRow() const
{
    return m_uzelGrid->CurrentRow();
}

int TChildForm::NodeCount() const
{
    return Mine().Uzels().Count();
}

int TChildForm::BranchGridRow() const
{
    return m_branchGrid->CurrentRow();
}

int TChildForm::BranchCount() const
{
    return Mine().Branches().Count();
}

bool TChildForm::Modified() const
{
    return m_state->Modified();
}

bool TChildForm::HasFile() const
{
    return m_state->HasFile();
}

QString TChildForm::FileName() const
{
    return m_state->FileName();
}

TDocumentPage TChildForm::PageIndex() const
{
    // The results page is tab 1. With no tab set, or with any other tab selected, the topology
    // page is reported.
    return m_tabSet && m_tabSet->currentIndex() == 1 ? TDocumentPage::Results : TDocumentPage::Topology;
}

bool TChildForm::HasResults() const
{
    return m_resultLists->HasResults();
}

bool TChildForm::ActiveGridEditing() const
{
    // Only the grid the window marks as active is asked. With neither grid active the answer is
    // false.
    if (m_activeGrid == TDocumentGrid::Nodes)
        return m_uzelGrid->Editing();
    if (m_activeGrid == TDocumentGrid::Branches)
        return m_branchGrid->Editing();
    return false;
}

int TChildForm::ShownNodeCount() const
{
    // Counts the list the node grid shows, which is smaller than NodeCount while the surface
    // filter is on.
    return m_uzelList->Count();
}

int TChildForm::ShownBranchCount() const
{
    return m_branchList->Count();
}

int TChildForm::SelectedNodeCount() const
{
    return Mine().Selection().UzelCount();
}

double TChildForm::SelectionLength() const
{
    return SelectedBranchesLength(Mine());
}

int TChildForm::SelectedBranchCount() const
{
    return Mine().Selection().CountClass<TBranch>();
}

bool TChildForm::CurrentNodeIsSurface() const
{
    const TUzel* node = GetCurrentUzel();
    // False when there is no current node.
    return node && node->Surface();
}

TNodeFilter TChildForm::NodeFilter() const
{
    // The filter is read from the list's identity: only the mine's own surface list counts as
    // Surface, and any other list reads as All.
    return m_uzelList == &Mine().SurfaceUzels() ? TNodeFilter::Surface : TNodeFilter::All;
}

TBranchFilter TChildForm::BranchFilter() const
{
    // Only the window's own incident list counts as Incident, and any other list reads as All.
    return m_branchList == m_incidentBranches.get() ? TBranchFilter::Incident : TBranchFilter::All;
}

bool TChildForm::NodeGridVisible() const
{
    // isHidden checks only the grid's own hidden flag. A grid therefore counts as shown even while
    // the window itself is not yet on the screen.
    return !m_uzelGrid->Widget()->isHidden();
}

bool TChildForm::BranchGridVisible() const
{
    return !m_branchGrid->Widget()->isHidden();
}

bool TChildForm::MessagePanelVisible() const
{
    return !m_checks->Widget()->isHidden();
}

bool TChildForm::WashersGridVisible() const
{
    return m_results->WashersGridVisible();
}

TBranchColorMode TChildForm::BranchColorMode() const
{
    return m_state->BranchColorMode();
}

bool TChildForm::UseProjectedPipes() const
{
    // The state keeps the flag as an int, and any nonzero value counts as on.
    return m_state->UseProjectedPipes() != 0;
}

void TChildForm::ToggleEditorMode()
{
    if (m_activeGrid == TDocumentGrid::Nodes)
        m_uzelGrid->ToggleEditorMode();
    else if (m_activeGrid == TDocumentGrid::Branches)
        m_branchGrid->ToggleEditorMode();
}

void TChildForm::SetNodeFilter(TNodeFilter filter)
{
    // Both lists are passed as the common base, so one SetUzelList call serves either filter.
    SetUzelList(filter == TNodeFilter::Surface ? static_cast<TCustomUzelList&>(Mine().SurfaceUzels())
                                               : static_cast<TCustomUzelList&>(Mine().Uzels()));
}

void TChildForm::SetBranchFilter(TBranchFilter filter)
{
    SetBranchList(filter == TBranchFilter::Incident ? static_cast<TCustomBranchList&>(*m_incidentBranches)
                                                    : static_cast<TCustomBranchList&>(Mine().Branches()));
}

// The editing commands run on the grid document when the window has one
// (a factory of the parts may give grids without it).
void TChildForm::SortNodes(int key)
{
    if (m_gridDocument)
        SortUzels(*m_gridDocument, key);
}

void TChildForm::SortBranches(int key)
{
    if (m_gridDocument)
        ::SortBranches(*m_gridDocument, key);
}

void TChildForm::FindObject()
{
    if (m_gridDocument)
        ::FindObject(*m_gridDocument);
}

void TChildForm::AddNode()
{
    if (m_gridDocument)
        AddUzel(*m_gridDocument);
}

void TChildForm::DeleteNode()
{
    if (m_gridDocument)
        DeleteUzel(*m_gridDocument);
}

void TChildForm::ToggleSurfaceNode()
{
    if (m_gridDocument)
        ToggleSurfaceUzel(*m_gridDocument);
}

void TChildForm::AddBranch()
{
    if (m_gridDocument)
        ::AddBranch(*m_gridDocument);
}

void TChildForm::DeleteBranch()
{
    if (m_gridDocument)
        ::DeleteBranch(*m_gridDocument);
}

void TChildForm::ToggleNodeGrid()
{
    QWidget* w = m_uzelGrid->Widget();
    // Flips the grid's own hidden flag: a hidden grid is shown and a shown one is hidden.
    w->setVisible(w->isHidden());
    NotifyFrame();
}

void TChildForm::ToggleBranchGrid()
{
    QWidget* w = m_branchGrid->Widget();
    const bool show = w->isHidden();
    w->setVisible(show);
    // The split is set only when both grids end up shown. Hiding the working grid leaves the sizes
    // as they were.
    if (show && m_uzelGrid->Widget()->isVisible()) {
        // The node grid as wide as its columns, the splitter 5 px beyond.
        const int nodes = m_uzelGrid->ColumnsWidth();
        if (nodes > 0) {
            // The two panes share the splitter width minus its handle. With width 800, handle 4
            // and node columns 300, the sizes become 305 and 491.
            const int total = m_hSplitter->width() - m_hSplitter->handleWidth();
            // std::max keeps the working pane at 0 when the node columns are wider than the
            // splitter.
            m_hSplitter->setSizes({nodes + 5, std::max(0, total - nodes - 5)});
        }
    }
    NotifyFrame();
}

void TChildForm::ToggleMessagePanel()
{
    QWidget* w = m_checks->Widget();
    w->setVisible(w->isHidden());
    NotifyFrame();
}

void TChildForm::ToggleWashersGrid()
{
    m_results->ToggleWashersGrid();
    NotifyFrame();
}

void TChildForm::SetBranchColorMode(TBranchColorMode mode)
{
    // Only the three listed modes are stored. Any other value leaves the state as it was, but the
    // frame is still notified.
    switch (mode) {
    case TBranchColorMode::None:
    case TBranchColorMode::ByLayer:
    case TBranchColorMode::ByPLF:
        m_state->SetBranchColorMode(mode);
        break;
    }
    NotifyFrame();
}

void TChildForm::SetUseProjectedPipes(bool value)
{
    m_state->SetUseProjectedPipes(value ? 1 : 0);
    NotifyFrame();
}

void TChildForm::SetActiveGrid(TDocumentGrid grid)
{
    // Selecting the grid that is already active does not notify the frame.
    if (grid == m_activeGrid)
        return;
    m_activeGrid = grid;
    NotifyFrame();
}
