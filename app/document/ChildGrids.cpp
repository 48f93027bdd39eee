/*
 * Builds the node and working grids of a document window and the single grid document they share.
 * The first CreateMineGridPart call for a window makes a TChildGridDocument, a child object of the
 * window, and hands it to the window. Later calls find that document through ChildGridDocument and
 * reuse it. The grid document forwards the grids' requests to the window and turns grid keys and
 * clicks into the frame's actions. TMineGridPart wraps each grid as the IChildGrid the window
 * drives, and it deletes the grid when the part is destroyed.
 */
#include "app/document/ChildGrids.h"

#include "app/document/ChildUnit.h"
#include "app/frame/MainUnit.h"
#include "app/grids/GridDocument.h"
#include "app/grids/MineGrids.h"
#include "model/document/DocumentState.h"
#include "model/mine/Device.h"
#include "model/mine/Mine.h"

#include <QAction>
#include <QMenu>
#include <QScrollBar>
#include <QTabBar>

namespace {

// The grids' view of a document window. A child object of the window: it
// goes after the grids, which the window frees first.
class TChildGridDocument : public QObject, public TGridDocument {
public:
    // Parented to the window, so the window's child cleanup frees it. The window itself is held by
    // reference.
    explicit TChildGridDocument(TChildForm& form) : QObject(&form), m_form(form) {}

    TDocumentState& State() override { return m_form.State(); }
    IMessageService& Messages() override { return m_form.Messages(); }
    TCustomUzelList& UzelList() override { return m_form.UzelList(); }
    TCustomBranchList& BranchList() override { return m_form.BranchList(); }
    // Never null: it is the address of the window's own incident list.
    TInfoBranchList* IncidentBranches() override { return &m_form.IncidentBranches(); }

    void RunFrameAction(const QString& name) override
    {
        // Without a frame the request is dropped.
        if (TMainForm* frame = m_form.Frame())
            Trigger(*frame, frame->Action(name));
    }

    void RunColumnSort(TColumnGroup group, int kind) override
    {
        if (TMainForm* frame = m_form.Frame())
            Trigger(*frame, frame->ColumnSortAction(group, kind));
    }

    // The grids' keys, header clicks and mouse buttons are the frame's
    // commands: they run through its actions, with the enabling rules
    // (nothing to delete, nothing to paste, the results page) and the busy
    // lock of a running check.
    static void Trigger(TMainForm& frame, QAction* action)
    {
        // An action name the frame does not know leaves the key or click without effect.
        if (!action)
            return;
        // The enabling rules are evaluated again first, so the action's state matches the document
        // at the moment it is triggered.
        frame.UpdateActions();
        action->trigger();
    }

    void ShowAllUzels() override { m_form.SetNodeFilter(TNodeFilter::All); }
    void ShowAllBranches() override { m_form.SetBranchFilter(TBranchFilter::All); }
    TDocumentPage PageIndex() const override { return m_form.PageIndex(); }
    TBranch* CurrentResultBranch() override { return m_form.ResultsPage().CurrentBranch(); }
    void ShowTopologyPage() override { m_form.TabSet()->setCurrentIndex(0); }

    void ShowRowPosition(TGridKind kind) override
    {
        // Any kind other than Uzels maps to the working grid.
        m_form.ShowRowPosition(kind == TGridKind::Uzels ? TDocumentGrid::Nodes : TDocumentGrid::Branches);
    }
    void ShowSelectionLength() override { m_form.ShowSelectionLength(); }
    void ShowGridMenu(TGridKind kind, const QPoint& at) override;
    void ShowBranchDevices(TBranch* working) override { m_form.ShowBranchDevices(working); }
    void UpdateRightPanel() override { m_form.UpdateRightPanel(); }
    void RefreshEquipmentPanel() override { m_form.RefreshEquipmentPanel(); }
    // The window's active grid, which the frame's captions count from.
    bool UzelGridActive() override { return m_form.ActiveGrid() == TDocumentGrid::Nodes; }

    bool GotoDevice(TDevice* device) override
    {
        // A device without a working cannot be reached through the grid, so the answer is false
        // and the grid does not move.
        TBranch* working = device ? device->Branch() : nullptr;
        if (!working)
            return false;
        m_form.GotoDevice(device);
        // Success means the window's current working became the device's working.
        return m_form.GetCurrentBranch() == working;
    }

    // False when the window has no editors.
    bool PipeEditorExists() override { return m_form.Editors() && m_form.Editors()->PipeEditorExists(); }
    void BindPipeEditor(TBranch* working) override
    {
        if (IEditors* editors = m_form.Editors())
            editors->BindPipeEditor(m_form, working);
    }
    void ClosePipeEditor() override
    {
        if (IEditors* editors = m_form.Editors())
            editors->ClosePipeEditor();
    }

    // These are references into the window, so the grids change the sort keys and the defaults in
    // place.
    int& UzelSortKey() override { return m_form.SortKeyRef(TDocumentGrid::Nodes); }
    int& BranchSortKey() override { return m_form.SortKeyRef(TDocumentGrid::Branches); }
    int& DefaultLayer() override { return m_form.DefaultLayer; }
    int& DefaultPLF() override { return m_form.DefaultPLF; }

private:
    TChildForm& m_form;
};

// The grids' popup: the node items on the node grid, the working items on
// the working grid, "Перейти на схему" on both.
void TChildGridDocument::ShowGridMenu(TGridKind kind, const QPoint& at)
{
    TMainForm* frame = m_form.Frame();
    QMenu menu;
    menu.setObjectName(QStringLiteral("GridMenu1"));
    // Without a frame the menu carries only the schema item.
    if (frame) {
        // Refreshed first, so the borrowed frame actions show their current enabled state.
        frame->UpdateActions();
        const QStringList items =
            kind == TGridKind::Uzels
                ? QStringList{QStringLiteral("actAddUzel"), QStringLiteral("actDelUzel"),
                              QStringLiteral("actSurfacedUzel"), QStringLiteral("actTransform")}
                : QStringList{QStringLiteral("actAddBranch"), QStringLiteral("actDelBranch"),
                              QStringLiteral("actBranchGrid"), QStringLiteral("actEditPipe"),
                              QStringLiteral("actEditLayers")};
        // Names the frame does not know are skipped.
        for (const QString& name : items)
            if (QAction* a = frame->Action(name))
                menu.addAction(a);
        menu.addSeparator();
    }
    TMineGrid* grid = kind == TGridKind::Uzels ? UzelGrid : BranchGrid;
    QAction* show = menu.addAction(QStringLiteral("Перейти на схему"));
    show->setObjectName(QStringLiteral("actShowOnSchema"));
    // Disabled when the grid is missing or empty, because then there is no current object to show.
    show->setEnabled(grid && grid->ObjectCount() > 0);
    // exec blocks until the menu closes. A chosen frame action runs through its own trigger; only
    // the schema item is handled here.
    QAction* chosen = menu.exec(at);
    if (chosen == show && grid)
        m_form.ShowOnSchema(grid->CurrentObject(),
                            kind == TGridKind::Uzels ? TSchemaObjectKind::Uzel : TSchemaObjectKind::Branch);
}

// The window drives the grid through this.
class TMineGridPart : public IChildGrid {
public:
    explicit TMineGridPart(TMineGrid* grid) : m_grid(grid) {}
    // m_grid is a QPointer. If the grid was already destroyed, data() is null and the delete does
    // nothing.
    ~TMineGridPart() override { delete m_grid.data(); }

    QWidget* Widget() override { return m_grid; }
    void ListChanged() override { m_grid->UpdateRowCount(false); }
    // A command may have changed any value: its columns widen as needed.
    void Repaint() override
    {
        m_grid->FitNumberColumns();
        m_grid->Refresh();
    }
    // Row 0 stands for "no row" when the grid is empty.
    int CurrentRow() const override { return m_grid->ObjectCount() > 0 ? m_grid->Row() : 0; }
    void SetCurrentRow(int row) override
    {
        // Rows below 1 are ignored, so the 0 from CurrentRow never moves the cursor.
        if (row >= 1)
            m_grid->MoveCurrent(row, m_grid->Col());
    }
    void GridClick() override { m_grid->GridClick(Qt::NoModifier); }
    bool Editing() const override { return m_grid->Editing(); }
    void ToggleEditorMode() override { m_grid->ToggleEditorMode(); }
    void CommitEdit() override { m_grid->CommitEdit(); }
    void ApplyColumns() override { m_grid->ApplyColumns(); }
    void HoldColumnFit(bool hold) override { m_grid->HoldColumnFit(hold); }
    void ReadColumnWidths() override { m_grid->ReadColumnWidths(); }
    int ColumnsWidth() const override
    {
        // The width that shows every column: the columns, both frame edges, and the vertical
        // scroll bar when it is shown. For example, columns 280, frame 1 and bar 16 give 298.
        int w = m_grid->ColumnsClientWidth() + 2 * m_grid->frameWidth();
        if (m_grid->verticalScrollBar()->isVisible())
            w += m_grid->verticalScrollBar()->width();
        return w;
    }
    void ApplySettings() override { m_grid->ApplySettings(); }

private:
    QPointer<TMineGrid> m_grid;
};

} // namespace

TGridDocument* ChildGridDocument(TChildForm& form)
{
    return form.GridDocument();
}

std::unique_ptr<IChildGrid> CreateMineGridPart(TChildForm& form, TChildGridKind kind)
{
    TGridDocument* doc = ChildGridDocument(form);
    // Only the first grid made for a window creates the document; the second grid finds it through
    // the window and shares it.
    if (!doc) {
        doc = new TChildGridDocument(form);
        form.SetGridDocument(doc);
    }
    // Both factories are called with no parent, so from here on the part owns the grid.
    TMineGrid* grid = kind == TChildGridKind::Nodes ? static_cast<TMineGrid*>(CreateUzelGrid(*doc, nullptr))
                                                    : static_cast<TMineGrid*>(CreateBranchGrid(*doc, nullptr));
    return std::make_unique<TMineGridPart>(grid);
}
