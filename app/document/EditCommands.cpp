/*
 * Carries out the frame's editing commands on a TGridDocument: sorting the node and working grids,
 * copying, cutting and pasting, finding an object, adding and deleting nodes and workings, and
 * applying settings. Most commands first end any grid edit, so that typed text lands on the object
 * it was typed for. They then change the mine's lists and bring the views back in step: row
 * counts, the incident-working list, the equipment panel and the status panels. Workings are
 * always freed through FreeWorking, which takes them off the schema and the incident list before
 * deleting them. Grid rows sit one above list indexes: list entry i is row i + 1.
 */
#include "app/document/EditCommands.h"

#include "app/dialogs/FindDialog.h"
#include "app/dialogs/FreeNumUnit.h"
#include "app/grids/GridDocument.h"
#include "app/grids/MineGrids.h"
#include "model/base/MessageService.h"
#include "model/files/Clipboard.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"
#include "model/settings/Config.h"

#include <QSet>

#include <functional>

#include <limits>
#include <vector>

namespace {

// Caption shared by the delete confirmations for nodes and workings.
QString ConfirmCaption()
{
    return QStringLiteral("Подтверждение");
}

// Ends an edit of the grid before its rows change; a text the grid refuses
// is dropped.
void EndEdit(TMineGrid* grid)
{
    // CancelEdit runs only when CommitEdit returns false, so an edit never stays open across a
    // change of rows.
    if (grid && grid->Editing() && !grid->CommitEdit())
        grid->CancelEdit();
}

void RefreshGrids(TGridDocument& doc)
{
    // Row counts are recounted on both grids, and an absent grid is skipped; this runs after
    // objects were added or removed.
    for (TMineGrid* grid : {doc.UzelGrid, doc.BranchGrid})
        if (grid)
            grid->UpdateRowCount(true);
}

// Takes a working off every list of the document that refers to it, then
// frees it.
void FreeWorking(TGridDocument& doc, TBranch* working, bool redraw)
{
    // The caller chooses the redraw, so a batch of workings can redraw the schema once at the end.
    doc.State().SetBranchOnSchema(false, working, redraw);
    // Extract is repeated until it returns false, so every entry of the working goes, including a
    // second entry of the same working.
    if (TInfoBranchList* incident = doc.IncidentBranches())
        while (incident->Extract(working)) {
        }
    // Deletion comes last, once no list of the document still points at the working.
    delete working;
}

// The sort receives true when the key equals the remembered one, which reverses the order. For
// example, key 2 then key 2 reverses the order; a following key 3 sorts ascending again. The key
// is stored through the reference, so the document remembers it.
void RememberAndSort(TGridDocument& doc, TMineGrid* grid, int key, int& lastKey,
                     const std::function<void(bool)>& sort)
{
    // A typed value belongs to the object it was typed for.
    EndEdit(grid);
    // The current object is taken before sorting so that its row can be found again in the new
    // order.
    TMineObject* current = grid ? grid->CurrentObject() : nullptr;
    sort(key == lastKey);
    lastKey = key;
    // The document counts as modified even when the order did not change.
    doc.State().SetModified(true);
    if (!grid)
        return;
    // The row follows the object; the selection stays as it is.
    const int i = grid->List().IndexOf(current);
    // IndexOf gives a list index; the grid row is one higher. An object no longer in the list (-1)
    // leaves the row where it was.
    if (i >= 0)
        grid->MoveCurrent(i + 1, grid->Col());
    doc.ShowRowPosition(grid->Kind());
    grid->Refresh();
}

// What follows the current rows once objects came or went: the current
// node's workings, the equipment panel and the status panels.
void FollowCurrentRows(TGridDocument& doc)
{
    // The incident workings are refilled first because the current node may have changed. The
    // panels then read the new current rows.
    doc.RefillIncidentBranches();
    doc.RefreshEquipmentPanel();
    doc.ShowRowPosition(TGridKind::Uzels);
    doc.ShowRowPosition(TGridKind::Branches);
    doc.ShowSelectionLength();
}

// The objects copying and cutting take: the selected ones of the active
// grid's kind in the order of the selection, else its current one.
template <class Object, class List>
void CollectCopied(TGridDocument& doc, TMineGrid* grid, List& list)
{
    // A mixed selection contributes only objects of the grid's kind, and in selection order; the
    // current row counts only when none of them is selected.
    for (TMineObject* o : doc.Mine().Selection())
        if (dynamic_cast<Object*>(o))
            list.Add(o);
    if (list.IsEmpty() && grid)
        if (TMineObject* current = grid->CurrentObject())
            list.Add(current);
}

// The pasted objects in the grids: the grid of the pasted kind shows its
// last row and takes the focus; the views follow.
void ShowPasted(TGridDocument& doc, TClipboardFormat format)
{
    // RowCount() - 1 is the last row, where the pasted objects were appended.
    auto toLastRow = [](TMineGrid* grid) {
        if (grid)
            grid->MoveCurrent(grid->RowCount() - 1, grid->Col());
    };
    // Row counts are recounted before any row is moved, so the last row already includes the
    // pasted objects.
    RefreshGrids(doc);
    if (format == TClipboardFormat::Uzels)
        toLastRow(doc.UzelGrid);
    // The incident list is refilled after the node grid's row moved, so it belongs to the new
    // current node before the working grid moves.
    doc.RefillIncidentBranches();
    if (format == TClipboardFormat::Branches)
        toLastRow(doc.BranchGrid);
    // Any format other than Uzels, None included, focuses the working grid.
    TMineGrid* grid = format == TClipboardFormat::Uzels ? doc.UzelGrid : doc.BranchGrid;
    if (grid) {
        grid->Refresh();
        grid->setFocus();
    }
    // The schema extents and the 3D view change because objects were added.
    doc.State().NotifyViewsChanged(vcSchemaExtents | vc3D);
    FollowCurrentRows(doc);
}

// A row was added at the end: show it as the current row.
void ShowNewLastRow(TMineGrid* grid)
{
    // The new row becomes current either way: GridClick runs when it already is the current row,
    // and SetRow is used otherwise.
    if (!grid)
        return;
    grid->UpdateRowCount(false);
    const int last = grid->RowCount() - 1;
    if (grid->Row() == last)
        grid->GridClick(Qt::NoModifier);
    else
        grid->SetRow(last);
    grid->setFocus();
}

} // namespace

void SortUzels(TGridDocument& doc, int key)
{
    // The document's node sort key is passed by reference so that RememberAndSort can update it.
    RememberAndSort(doc, doc.UzelGrid, key, doc.UzelSortKey(),
                    [&](bool toggle) { doc.UzelList().SortBy(key, toggle); });
}

void SortBranches(TGridDocument& doc, int key)
{
    RememberAndSort(doc, doc.BranchGrid, key, doc.BranchSortKey(),
                    [&](bool toggle) { doc.BranchList().SortBy(key, toggle); });
}

void CopySelection(TGridDocument& doc)
{
    // Each branch collects into a list owned by the mine and copies the range from index 0 to its
    // last index.
    TMine& mine = doc.Mine();
    if (doc.UzelGridActive()) {
        TInfoUzelList nodes(&mine);
        CollectCopied<TUzel>(doc, doc.UzelGrid, nodes);
        CopyToClipboard(nodes, 0, nodes.Count() - 1);
    } else {
        TInfoBranchList workings(&mine);
        CollectCopied<TBranch>(doc, doc.BranchGrid, workings);
        CopyToClipboard(workings, 0, workings.Count() - 1);
    }
}

void CutSelection(TGridDocument& doc)
{
    TMine& mine = doc.Mine();
    const bool nodes = doc.UzelGridActive();
    TMineGrid* grid = nodes ? doc.UzelGrid : doc.BranchGrid;
    // The edit ends before copying, so the clipboard gets the typed value.
    EndEdit(grid);
    // The objects are collected again below. With the selection unchanged, they are the same
    // objects that were copied.
    CopySelection(doc);
    if (nodes) {
        TInfoUzelList cut(&mine);
        CollectCopied<TUzel>(doc, grid, cut);
        // Nodes are deleted from the last collected to the first.
        for (int i = cut.Count() - 1; i >= 0; --i)
            delete cut[i];
        doc.State().NotifyViewsChanged(vcSchemaExtents);
    } else {
        TInfoBranchList cut(&mine);
        CollectCopied<TBranch>(doc, grid, cut);
        // Selected workings redraw the schema once at the end; the current
        // one alone redraws as it goes.
        const bool selected = mine.Selection().CountClass<TBranch>() > 0;
        // With no working selected, cut holds only the current working, which redraws as it is
        // freed.
        for (int i = cut.Count() - 1; i >= 0; --i)
            FreeWorking(doc, cut[i], !selected);
        if (selected)
            doc.State().NotifyViewsChanged(vcSchemaExtents);
    }
    // Both grids recount because freeing a node or working can change the rows of the other grid.
    RefreshGrids(doc);
    FollowCurrentRows(doc);
}

void PasteObjects(TGridDocument& doc)
{
    // The topology page is shown and every edit is ended before the mine gains objects.
    doc.ShowTopologyPage();
    for (TMineGrid* grid : {doc.UzelGrid, doc.BranchGrid})
        EndEdit(grid);
    TDocumentState& state = doc.State();
    // The offered format is read before pasting so that the error path can still show what
    // arrived.
    const TClipboardFormat offered = ClipboardPasteFormat();
    TClipboardFormat format = TClipboardFormat::None;
    try {
        // The callback runs for each pasted object. A working goes on the schema without a redraw,
        // with seam and plan position -1, which the equipment panel shows as its first item.
        format = PasteFromClipboard(state.Mine(), true, true, [&state](TMineObject* o) {
            if (auto* w = dynamic_cast<TBranch*>(o)) {
                state.SetBranchOnSchema(true, w, false);
                w->SetPLFIndex(-1);
                w->SetLayerIndex(-1);
            }
        });
    } catch (...) {
        // A damaged block: what was pasted before it stays and is shown.
        ShowPasted(doc, offered);
        // The read error still reaches the caller after the partial paste is shown.
        throw;
    }
    // None means nothing was pasted, so the grids are left as they are.
    if (format != TClipboardFormat::None)
        ShowPasted(doc, format);
}

// The node is first looked up in the grid's current list. Only when the filter hides it but the
// mine holds it is the filter switched to all nodes. The result is false for a null node, a
// missing grid, or a node the mine does not hold.
bool GotoUzel(TGridDocument& doc, TUzel* node)
{
    if (!node || !doc.UzelGrid)
        return false;
    int i = doc.UzelList().IndexOf(node);
    if (i < 0 && doc.Mine().Uzels().Contains(node)) {
        doc.ShowAllUzels();
        i = doc.UzelList().IndexOf(node);
    }
    if (i < 0)
        return false;
    doc.UzelGrid->SetRow(i + 1);
    return true;
}

// Works the same way as GotoUzel for workings. showPage switches to the topology page only after
// the row was found.
bool GotoBranch(TGridDocument& doc, TBranch* working, bool showPage)
{
    if (!working || !doc.BranchGrid)
        return false;
    int i = doc.BranchList().IndexOf(working);
    if (i < 0 && doc.Mine().Branches().Contains(working)) {
        doc.ShowAllBranches();
        i = doc.BranchList().IndexOf(working);
    }
    if (i < 0)
        return false;
    doc.BranchGrid->SetRow(i + 1);
    if (showPage)
        doc.ShowTopologyPage();
    return true;
}

// The filter is switched to all workings first, then the first working whose plan-position index
// equals the position's index is chosen. For example, with indexes 1, 3, 3 and position index 3, i
// = 1 gives row 2.
bool GotoPLFPosition(TGridDocument& doc, TPLFPosition* position)
{
    if (!position || !doc.BranchGrid)
        return false;
    doc.ShowAllBranches();
    const int index = position->GetIndex();
    const TCustomBranchList& list = doc.BranchList();
    for (int i = 0; i < list.Count(); ++i)
        if (list[i]->PLFIndex() == index) {
            doc.BranchGrid->SetRow(i + 1);
            doc.RunFrameAction(QStringLiteral("actPLFColors"));
            return true;
        }
    return false;
}

// The device's working is found without switching page, then its row is clicked in the working
// grid. A device whose working is not found returns false.
bool TGridDocument::GotoDevice(TDevice* device)
{
    if (!device || !::GotoBranch(*this, device->Branch(), false))
        return false;
    if (BranchGrid)
        BranchGrid->GridClick(Qt::NoModifier);
    return true;
}

// The found object's row is shown according to its dynamic type. A message appears only when a
// goto fails; an object of any other type is ignored.
void FindObject(TGridDocument& doc)
{
    TMineObject* found = ShowFindDialog(doc.Mine());
    if (!found)
        return;
    QString missing;
    if (auto* u = dynamic_cast<TUzel*>(found)) {
        if (!GotoUzel(doc, u))
            missing = QStringLiteral("Узел не найден");
    } else if (auto* w = dynamic_cast<TBranch*>(found)) {
        if (!GotoBranch(doc, w, true))
            missing = QStringLiteral("Выработка не найдена");
    } else if (auto* p = dynamic_cast<TPLFPosition*>(found)) {
        if (!GotoPLFPosition(doc, p))
            missing = QStringLiteral("Выработка не найдена");
    } else if (auto* d = dynamic_cast<TDevice*>(found)) {
        if (!doc.GotoDevice(d))
            missing = QStringLiteral("Устройство не найдено");
    }
    if (!missing.isEmpty())
        doc.Messages().Information(QStringLiteral("Сообщение"), missing);
}

// All nodes are shown so that the new node's row exists, and a hidden grid is shown again.
void AddUzel(TGridDocument& doc)
{
    doc.ShowAllUzels();
    TMineGrid* grid = doc.UzelGrid;
    EndEdit(grid);
    if (grid && grid->isHidden())
        grid->show();
    TMine& mine = doc.Mine();
    // The number is chosen free among both nodes and devices.
    const int number = ChooseFreeNumber({}, mine, nkUzelsAndDevices, true, true);
    auto* node = new TUzel(&mine, number);
    // A new node can already have workings; the working grid is refreshed so that their node
    // columns show it.
    if (node->BranchCount() > 0 && doc.BranchGrid)
        doc.BranchGrid->Refresh();
    doc.UzelAdded(node);
    // The remembered sort key is dropped because the new row at the end breaks the order, so the
    // next sort on any key ascends.
    doc.UzelSortKey() = -1;
    ShowNewLastRow(grid);
}

void DeleteUzel(TGridDocument& doc)
{
    TMineGrid* grid = doc.UzelGrid;
    // The current row of the node grid is taken as the node; with no grid or no current row,
    // nothing happens.
    auto* node = grid ? static_cast<TUzel*>(grid->CurrentObject()) : nullptr;
    if (!node)
        return;
    const int n = node->BranchCount();
    // A node without workings gets a yes/no question. With workings, Yes deletes only the node, No
    // frees its workings too, and Cancel stops.
    TMessageAnswer answer = TMessageAnswer::Yes;
    if (n == 0) {
        const QString text =
            QStringLiteral("Узел №%1 не имеет инцидентных выработок.\r\nУдалить узел?").arg(node->Number());
        if (!doc.Messages().AskYesNo(ConfirmCaption(), text))
            return;
    } else {
        const QString text =
            QStringLiteral("Узел №%1 имеет инцидентные выработки в количестве %2.\r\n"
                           "Вы можете удалить только узел либо всю \"связку\" целиком\r\n\r\n"
                           "Да\t- удалить только узел\r\n"
                           "Нет\t- удалить узел и связанные с ним выработки\r\n"
                           "Отмена\t- закрытие окна без удаления")
                .arg(node->Number())
                .arg(n);
        answer = doc.Messages().Show(ConfirmCaption(), text, TMessageIcon::Question, TMessageButtons::YesNoCancel);
        if (answer == TMessageAnswer::Cancel)
            return;
    }
    // The edit is cancelled, not committed, since its row is about to go.
    grid->CancelEdit();
    if (answer == TMessageAnswer::No) {
        // A working from the node to itself is listed twice: freed once.
        std::vector<TBranch*> workings;
        QSet<const TBranch*> seen;
        for (TMineObject* o : node->Branches()) {
            auto* w = static_cast<TBranch*>(o);
            if (!seen.contains(w)) {
                seen.insert(w);
                workings.push_back(w);
            }
        }
        // Each working is freed without a redraw; the schema is notified once at the end.
        for (TBranch* w : workings)
            FreeWorking(doc, w, false);
    }
    delete node;
    // The incident list held the node's workings, so it is emptied.
    if (doc.ShowsIncidentBranches())
        doc.IncidentBranches()->Clear();
    grid->UpdateRowCount(true);
    // The working grid recounts only when workings could have gone.
    if (n > 0 && doc.BranchGrid)
        doc.BranchGrid->UpdateRowCount(true);
    doc.ShowRowPosition(TGridKind::Uzels);
    doc.ShowRowPosition(TGridKind::Branches);
    doc.State().NotifyViewsChanged(vcSchemaExtents);
}

void ToggleSurfaceUzel(TGridDocument& doc)
{
    TMineGrid* grid = doc.UzelGrid;
    auto* node = grid ? static_cast<TUzel*>(grid->CurrentObject()) : nullptr;
    if (!node)
        return;
    node->SetSurface(!node->Surface());
    // When the grid shows the mine's surface nodes, the flag moves the node in or out of that
    // list, so the row count changes.
    if (&doc.UzelList() == &doc.Mine().SurfaceUzels())
        grid->UpdateRowCount(false);
    grid->Refresh();
}

void AddBranch(TGridDocument& doc)
{
    doc.ShowAllBranches();
    TMineGrid* grid = doc.BranchGrid;
    EndEdit(grid);
    TMine& mine = doc.Mine();
    // The last working of the last sort of all workings, plus one.
    int number = 1;
    if (!mine.Branches().IsEmpty()) {
        const long long last = mine.Branches().Last()->Number();
        number = int(std::min<long long>(last + 1, std::numeric_limits<int>::max()));
    }
    auto* working = new TBranch(&mine, number, 0, 0);
    // The new working takes the document's default seam and plan position.
    working->SetLayerIndex(doc.DefaultLayer());
    working->SetPLFIndex(doc.DefaultPLF());
    doc.State().SetBranchOnSchema(true, working, true);
    // The sort key is forgotten for the same reason as in AddUzel.
    doc.BranchSortKey() = -1;
    ShowNewLastRow(grid);
}

void DeleteBranch(TGridDocument& doc)
{
    TMineGrid* grid = doc.BranchGrid;
    auto* working = grid ? static_cast<TBranch*>(grid->CurrentObject()) : nullptr;
    if (!working)
        return;
    // Nothing changes unless the user confirms.
    if (!doc.Messages().AskYesNo(ConfirmCaption(), QStringLiteral("Удалить выработку №%1?").arg(working->Number())))
        return;
    grid->CancelEdit();
    // Freed with a redraw, since this is a single working.
    FreeWorking(doc, working, true);
    grid->UpdateRowCount(true);
    // The node grid is refreshed because its nodes' working counts changed.
    if (doc.UzelGrid)
        doc.UzelGrid->Refresh();
    // RowCount 2 leaves one working row after row 0; that row is clicked.
    if (grid->RowCount() == 2)
        grid->GridClick(Qt::NoModifier);
    // With no working left, the pipe editor has nothing to show, so it closes.
    if (doc.BranchList().IsEmpty())
        doc.ClosePipeEditor();
}

void CommitGridEdit(TGridDocument& doc)
{
    // Only the focused grid on the topology page is committed; other pages keep their state.
    if (doc.PageIndex() == TDocumentPage::Topology && doc.FocusedGrid && doc.FocusedGrid->Editing())
        doc.FocusedGrid->CommitEdit();
}

void ApplyGridSettings(TGridDocument& doc)
{
    // The mine's default coefficient is read from the grid settings before the grids are redrawn.
    doc.Mine().SetDefaultKoefR(GridConfig().DefaultKoefR);
    for (TMineGrid* grid : {doc.UzelGrid, doc.BranchGrid})
        if (grid) {
            grid->ApplySettings();
            grid->Refresh();
        }
}
