/*
 * Builds the frame window's action table and the rules that keep each action's state current. Each
 * row pairs an action id with its name, caption, keys, hint, help context, icon and tag, a Rule
 * and, where it has one, a Run. A Rule is a free function that computes the enabled, checked and
 * visible state, and for cut, copy and paste also text and keys, from a TActionContext snapshot
 * and the row's tag. Runs reach the document through RunDocument, the frame hooks through
 * RunDocumentCommand and the libraries through RunLibraryCommand. ColumnSortAction maps a grid
 * column back to its sort action through the rows' tags.
 */
#include "app/frame/MainActions.h"

#include "app/common/Help.h"
#include "app/dialogs/AboutUnit.h"
#include "app/frame/MainUnit.h"
#include "model/document/ColumnValues.h"

#include <QAction>
#include <QMdiArea>
#include <QToolBar>

#include <algorithm>
#include <span>

namespace {
// Help contexts of the action groups.
constexpr int HFile = 4, HEdit = 5, HView = 6, HMine = 7, HService = 8, HWindow = 9, HHelp = 10;

using A = TFrameAction;
using C = TActionContext;

// Every rule starts here: a fresh state with Enabled set and every other field at its default.
TActionState Enable(bool enabled)
{
    TActionState state;
    state.Enabled = enabled;
    return state;
}

TActionState EnableCheck(bool enabled, bool checked)
{
    TActionState state = Enable(enabled);
    state.Checked = checked;
    return state;
}

// A panel's toggle shows only where its panel can be.
TActionState ShowEnableCheck(bool visible, bool enabled, bool checked)
{
    TActionState state = EnableCheck(enabled, checked);
    state.Visible = visible;
    return state;
}

// --- the rules -------------------------------------------------------------------

TActionState Always(const C&, int)
{
    // A rule takes the context and the row's tag; only ColourMode and ToolBarShown read the tag.
    return Enable(true);
}

TActionState WithDocument(const C& c, int)
{
    // The context's HasDocument decides here; AnyDocument below counts the open documents instead.
    return Enable(c.HasDocument());
}

TActionState AnyDocument(const C& c, int)
{
    // Mine integration only needs some document open, counted by DocumentCount.
    return Enable(c.DocumentCount > 0);
}

TActionState CanSave(const C& c, int)
{
    // Save needs unsaved changes; Save As and Save All only follow WithDocument.
    return Enable(c.HasDocument() && c.Document->Modified);
}

TActionState OnTopology(const C& c, int)
{
    // Adding nodes or workings and the topology sorts need only the topology page.
    return Enable(c.OnTopology());
}

TActionState ResultRows(const C& c, int)
{
    // Gates every result-grid sort row and, together with OnTopology, Find.
    return Enable(c.ResultRows());
}

TActionState TopologyWithNodes(const C& c, int)
{
    // Deleting or transforming nodes also needs HasNodes.
    return Enable(c.OnTopology() && c.HasNodes());
}

TActionState TopologyWithBranches(const C& c, int)
{
    // Deleting or breaking a working, adding devices and setting wall widths need the topology
    // page and workings.
    return Enable(c.OnTopology() && c.HasBranches());
}

TActionState WithBranches(const C& c, int)
{
    // The working-based tools (all devices, diameter colours, renumbering) need workings on any
    // page.
    return Enable(c.HasBranches());
}

TActionState EditorMode(const C& c, int)
{
    // The editor toggle runs only on the node or working grid; its check shows whether that grid
    // is editing, and c.Document is read only behind HasDocument.
    const TDocumentGrid grid = c.Grid();
    return EnableCheck(grid == TDocumentGrid::Nodes || grid == TDocumentGrid::Branches,
                       c.HasDocument() && c.Document->ActiveGridEditing);
}

// Cut and copy carry their count and key only while they can run.
TActionState CutOrCopy(const C& c, const QString& caption, const QString& keys)
{
    // Only a node or working grid on the topology page with at least one shown row can copy; the
    // grid decides the noun added to the caption.
    const TDocumentGrid grid = c.Grid();
    const bool copyable =
        c.OnTopology() && ((grid == TDocumentGrid::Nodes && c.Document->ShownNodeCount > 0) ||
                           (grid == TDocumentGrid::Branches && c.Document->ShownBranchCount > 0));
    TActionState state = Enable(copyable);
    state.Text = caption;
    if (copyable) {
        // The count is the selection, shown as at least 1: three selected workings give "&Вырезать
        // ветви (3)", none gives "(1)".
        if (grid == TDocumentGrid::Nodes)
            *state.Text += QStringLiteral(" узлы (%1)").arg(std::max(c.Document->SelectedNodeCount, 1));
        else
            *state.Text += QStringLiteral(" ветви (%1)").arg(std::max(c.Document->SelectedBranchCount, 1));
    }
    state.Keys = copyable ? QKeySequence(keys) : QKeySequence();
    return state;
}

TActionState Cut(const C& c, int)
{
    // Cut and copy share one rule and differ only in caption and key.
    return CutOrCopy(c, QStringLiteral("&Вырезать"), QStringLiteral("Ctrl+X"));
}

TActionState Copy(const C& c, int)
{
    return CutOrCopy(c, QStringLiteral("&Копировать"), QStringLiteral("Ctrl+C"));
}

TActionState Paste(const C& c, int)
{
    // With both clipboard flags set, the caption names nodes.
    const bool pasteable = c.HasDocument() && (c.ClipboardNodes || c.ClipboardBranches);
    TActionState state = Enable(pasteable);
    state.Text =
        pasteable ? (c.ClipboardNodes ? QStringLiteral("В&ставить узлы") : QStringLiteral("В&ставить ветви"))
                  : QStringLiteral("В&ставить");
    state.Keys = pasteable ? QKeySequence(QStringLiteral("Ctrl+V")) : QKeySequence();
    return state;
}

TActionState Find(const C& c, int)
{
    // Find works on the topology page or wherever result rows are shown.
    return Enable(c.OnTopology() || c.ResultRows());
}

template<TNodeFilter Filter> TActionState NodesFiltered(const C& c, int)
{
    // One instantiation per filter value, so of the two node rows (and the two working rows below)
    // only the one matching the document's filter is checked.
    return EnableCheck(c.OnTopology(), c.OnTopology() && c.Document->NodeFilter == Filter);
}

template<TBranchFilter Filter> TActionState BranchesFiltered(const C& c, int)
{
    return EnableCheck(c.OnTopology(), c.OnTopology() && c.Document->BranchFilter == Filter);
}

// Each grid may hide only while the other shows.
TActionState NodeGridShown(const C& c, int)
{
    const bool t = c.OnTopology();
    // Example: with only the node grid shown, its toggle is checked but disabled, so it cannot be
    // hidden, while the working toggle is enabled and unchecked.
    return ShowEnableCheck(t, t && c.Document->BranchGridVisible, t && c.Document->NodeGridVisible);
}

TActionState BranchGridShown(const C& c, int)
{
    const bool d = c.HasDocument();
    // Shown only on the topology page, while enabled and checked need just a document.
    return ShowEnableCheck(c.OnTopology(), d && c.Document->NodeGridVisible,
                           d && c.Document->BranchGridVisible);
}

TActionState WashersGridShown(const C& c, int)
{
    const bool results = c.OnResults();
    // The washers toggle shows, enables and checks only on the results page.
    return ShowEnableCheck(results, results, results && c.Document->WashersGridVisible);
}

TActionState MessagesShown(const C& c, int)
{
    const bool t = c.OnTopology();
    // The message panel toggle shows and enables only on the topology page.
    return ShowEnableCheck(t, t, t && c.Document->MessagePanelVisible);
}

// The analysis window is not there yet.
TActionState NotYet(const C&, int)
{
    return EnableCheck(false, false);
}

// Never in this system.
TActionState NeverHere(const C&, int)
{
    // Hidden and disabled alike, so neither the menus nor their keys reach these rows.
    TActionState state = Enable(false);
    state.Visible = false;
    return state;
}

TActionState ColourMode(const C& c, int mode)
{
    // The tag is the colour mode: StdColors gives no tag, LayerColors 1, PLFColors 2, cast to
    // TBranchColorMode. Enabled on the topology page, checked for the document's current mode.
    return EnableCheck(c.OnTopology(),
                       c.HasDocument() && c.Document->BranchColorMode == TBranchColorMode(mode));
}

TActionState RightPanelShown(const C& c, int)
{
    // The right panel's toggle is always enabled; its check follows the frame's panel.
    return EnableCheck(true, c.RightPanelShown);
}

TActionState ToolBarShown(const C& c, int tag)
{
    // The tag picks the toolbar, 0 to 4 in the rows below; a tag outside ToolBarShown leaves the
    // row unchecked rather than indexing past it.
    return EnableCheck(true, tag >= 0 && tag < int(c.ToolBarShown.size()) && c.ToolBarShown[size_t(tag)]);
}

TActionState SurfaceNode(const C& c, int)
{
    const bool on = c.OnTopology() && c.HasNodes();
    // Checked when the current node is a surface node; the toggle works only on the topology page
    // with nodes.
    return EnableCheck(on, on && c.Document->CurrentNodeIsSurface);
}

// On the results page the pipe editor follows the schema window.
TActionState PipeEditor(const C& c, int)
{
    return Enable(c.HasBranches() &&
                  (c.Document->PageIndex == TDocumentPage::Topology || c.SchemaWindowActive));
}

TActionState DeviceChosen(const C& c, int)
{
    // Editing and deleting a device need a device chosen, as the context reports it.
    return Enable(c.DeviceChosen);
}

TActionState ProjectedPipes(const C& c, int)
{
    // Checked from the document's own flag, which the row's Run negates.
    return EnableCheck(c.HasDocument(), c.HasDocument() && c.Document->UseProjectedPipes);
}

} // namespace

template<class Library>
void TMainForm::RunLibraryCommand(Library* library, void (Library::*command)(IFrameWindow&, IDocumentWindow&))
{
    // As with an empty hook, a library not connected leaves even the
    // actions as they are.
    if (!library)
        return;
    // Library commands that need a document come here; RunDocument supplies it, and the command
    // receives the frame and that document's library window.
    RunDocument([&](IFrameDocument& doc) {
        if (IDocumentWindow* window = doc.DocumentWindow())
            (library->*command)(*this, *window);
    });
}

template<class Library>
void TMainForm::RunLibraryCommand(Library* library, void (Library::*command)(IFrameWindow&))
{
    // Frame-only library commands come here, chosen by the member's signature. Unlike the document
    // overload, this one reschedules the actions even without a library.
    if (library)
        (library->*command)(*this);
    ScheduleActionUpdate();
}

QAction* TMainForm::ColumnSortAction(TColumnGroup group, int kind) const
{
    // The grids' header sorts, whose rows are in the table below; each
    // carries its column kind as its tag.
    static constexpr TFrameAction nodeSorts[] = {TFrameAction::UzelsByNums, TFrameAction::UzelsByX,
                                                 TFrameAction::UzelsByY, TFrameAction::UzelsByZ};
    // Each list belongs to one column group, with four node sorts and nine working sorts; their
    // tags (upNum, bpL and so on) are the column kinds searched below.
    static constexpr TFrameAction branchSorts[] = {
        TFrameAction::BranchesByNums,   TFrameAction::BranchesBySUzels, TFrameAction::BranchesByEUzels,
        TFrameAction::BranchesByLength, TFrameAction::BranchesByAngle,  TFrameAction::BranchesByRemarks,
        TFrameAction::BranchesByDiam,   TFrameAction::BranchesByWall,   TFrameAction::BranchesByKoef};
    // Any other group leaves the span empty, so the loop finds nothing and the result is null.
    std::span<const TFrameAction> sorts;
    if (group == TColumnGroup::Uzel)
        sorts = nodeSorts;
    else if (group == TColumnGroup::Branch)
        sorts = branchSorts;
    // Example: (Branch, bpL) walks branchSorts to BranchesByLength, whose tag is bpL, and returns
    // its action; the first match wins.
    for (TFrameAction id : sorts)
        if (m_actions.Row(id).Tag == kind)
            return Action(id);
    return nullptr;
}

std::vector<TFrameActionRow> TMainForm::ActionTable()
{
    // Wraps a no-argument IFrameDocument method into a Run that calls it on the document
    // RunDocument supplies.
    auto doc = [this](void (IFrameDocument::*method)()) {
        return [this, method] { RunDocument([method](IFrameDocument& d) { (d.*method)(); }); };
    };
    // The hook is read from m_hooks when the action runs, not when the table is built, so a hook
    // set later is the one called.
    auto hook = [this](TFrameHooks::TDocumentCommand TFrameHooks::*member) {
        return [this, member] { RunDocumentCommand(m_hooks.*member); };
    };
    // The library pointer is likewise read at run time; the command's signature picks the
    // RunLibraryCommand overload.
    auto library = [this](auto member, auto command) {
        return [this, member, command] { RunLibraryCommand(m_hooks.Libraries.*member, command); };
    };
    // The tagged ones: the tag is the column kind of a sort, the colour mode
    // or the toolbar.
    auto sortNodes = [this](int kind) {
        // The key comes from ColumnSortKey for the node group and the row's column kind, computed
        // anew at each run.
        RunDocument([key = ColumnSortKey(TColumnGroup::Uzel, kind)](IFrameDocument& d) { d.SortNodes(key); });
    };
    auto sortBranches = [this](int kind) {
        RunDocument(
            [key = ColumnSortKey(TColumnGroup::Branch, kind)](IFrameDocument& d) { d.SortBranches(key); });
    };
    auto colourMode = [this](int mode) {
        // The tag is cast to the colour mode just as ColourMode casts it, so the checked row and
        // the mode set agree.
        RunDocument([mode](IFrameDocument& d) { d.SetBranchColorMode(TBranchColorMode(mode)); });
    };
    auto toggleBar = [this](int tag) {
        // isHidden rather than isVisible: it reports the bar's own hidden flag, so the toggle
        // works even while the frame itself is not shown.
        if (QToolBar* tb = ToolBar(tag))
            tb->setVisible(tb->isHidden());
        // Rescheduled so the toolbar rows' check marks follow.
        ScheduleActionUpdate();
    };

    // Rows use designated initializers; fields not named keep TFrameActionRow's defaults. Every
    // Run captures this, so the rows hold only while this frame lives. Node and working sort rows
    // carry their column kind as Tag, which ColumnSortAction reads back; the colour rows carry
    // their mode and the toolbar rows their bar.
    return {
        // File
        {.Id = A::FileNew,
         .Name = "actFileNew",
         .Caption = "&Создать",
         .Hint = "Создать|Создание нового файла",
         .HelpContext = HFile,
         .Icon = "new",
         .Rule = Always,
         .Run = [this] { NewDocumentWindow(); }},
        {.Id = A::FileOpen,
         .Name = "actFileOpen",
         .Caption = "&Открыть...",
         .Keys = "Ctrl+O",
         .Hint = "Открыть|Открытие существующего файла",
         .HelpContext = HFile,
         .Icon = "open",
         .Rule = Always,
         .Run = [this] { FileOpen(); }},
        {.Id = A::FileSave,
         .Name = "actFileSave",
         .Caption = "&Сохранить",
         .Keys = "Ctrl+S",
         .Hint = "Сохранить|Сохранение файла",
         .HelpContext = HFile,
         .Icon = "save",
         .Rule = CanSave,
         .Run = [this] { RunDocument([](IFrameDocument& d) { d.Save(false); }); }},
        {.Id = A::FileSaveAs,
         .Name = "actFileSaveAs",
         .Caption = "Сохранить &как...",
         .Hint = "Сохранить как|Сохранение файла под новым именем",
         .HelpContext = HFile,
         .Rule = WithDocument,
         .Run = [this] { RunDocument([](IFrameDocument& d) { d.Save(true); }); }},
        {.Id = A::FileSaveAll,
         .Name = "actFileSaveAll",
         .Caption = "Сохранить &все",
         .Hint = "Сохранить все|Сохранение всех файлов",
         .HelpContext = HFile,
         .Rule = WithDocument,
         .Run = [this] { SaveAll(); }},
        {.Id = A::FileClose,
         .Name = "actFileClose",
         .Caption = "&Закрыть",
         .Hint = "Закрыть|Закрытие текущего файла",
         .HelpContext = HFile,
         .Rule = WithDocument,
         .Run =
             [this] {
                 // Closes only the active document window; without one nothing happens.
                 if (IFrameDocument* d = GetActiveChild())
                     CloseDocumentWindow(d);
             }},
        {.Id = A::FileCloseAll,
         .Name = "actFileCloseAll",
         .Caption = "З&акрыть все",
         .Hint = "Закрыть все|Закрытие всех открытых файлов",
         .HelpContext = HFile,
         .Rule = WithDocument,
         .Run = [this] { CloseAll(); }},
        {.Id = A::Import,
         .Name = "actImport",
         .Caption = "&Импорт...",
         .Hint = "Импорт|Открытие файлов других программ",
         .HelpContext = HFile,
         .Rule = Always,
         .Run = [this] { FileImport(); }},
        {.Id = A::Export,
         .Name = "actExport",
         .Caption = "&Экпорт...",
         .Hint = "Экспорт|Сохранение файла в формат других программ",
         .HelpContext = HFile,
         .Rule = WithDocument,
         .Run = hook(&TFrameHooks::Export)},
        {.Id = A::FilePrint,
         .Name = "actFilePrint",
         .Caption = "&Печать...",
         .Keys = "Ctrl+P",
         .Hint = "Печать|Вывод информации на печать",
         .HelpContext = HFile,
         .Icon = "print",
         .Rule = WithDocument,
         .Run = library(&TLibraries::Printing, &IPrinting::Print)},
        {.Id = A::Exit,
         .Name = "actExit",
         .Caption = "&Выход",
         .Hint = "Выход|Закрытие всех файлов и выход из программы",
         .HelpContext = HFile,
         .Rule = Always,
         .Run = [this] { close(); }},
        // Edit
        {.Id = A::EditorMode,
         .Name = "actEditorMode",
         .Caption = "&Редактор",
         .Keys = "F2",
         .Hint = "Редактор",
         .HelpContext = HEdit,
         .Checkable = true,
         .Rule = EditorMode,
         .Run = doc(&IFrameDocument::ToggleEditorMode)},
        {.Id = A::CutToClipboard,
         .Name = "actCutToClipboard",
         .Caption = "&Вырезать",
         .Keys = "Ctrl+X",
         .Hint = "Вырезать в буфер обмена",
         .HelpContext = HEdit,
         .Icon = "cut",
         .Rule = Cut,
         .Run = doc(&IFrameDocument::CutToClipboard)},
        {.Id = A::CopyToClipboard,
         .Name = "actCopyToClipboard",
         .Caption = "&Копировать",
         .Keys = "Ctrl+C",
         .Hint = "Копировать в буфер обмена",
         .HelpContext = HEdit,
         .Icon = "copy",
         .Rule = Copy,
         .Run = doc(&IFrameDocument::CopyToClipboard)},
        {.Id = A::PasteFromClipboard,
         .Name = "actPasteFromClipboard",
         .Caption = "В&ставить",
         .Keys = "Ctrl+V",
         .Hint = "Вставить из буфера обмена",
         .HelpContext = HEdit,
         .Icon = "paste",
         .Rule = Paste,
         .Run = doc(&IFrameDocument::PasteFromClipboard)},
        {.Id = A::Goto,
         .Name = "actGoto",
         .Caption = "&Найти...",
         .Keys = "Ctrl+F",
         .Hint = "Найти",
         .HelpContext = HEdit,
         .Icon = "find",
         .Rule = Find,
         .Run = doc(&IFrameDocument::FindObject)},
        // View: filters
        {.Id = A::FilterAllUzels,
         .Name = "actFilterAllUzels",
         .Caption = "Все &узлы",
         .Hint = "Все узлы",
         .HelpContext = HView,
         .Checkable = true,
         .Rule = NodesFiltered<TNodeFilter::All>,
         .Run = [this] { RunDocument([](IFrameDocument& d) { d.SetNodeFilter(TNodeFilter::All); }); }},
        {.Id = A::FilterSurfUzels,
         .Name = "actFilterSurfUzels",
         .Caption = "&Поверхностные узлы",
         .Hint = "Поверхностные узлы",
         .HelpContext = HView,
         .Checkable = true,
         .Rule = NodesFiltered<TNodeFilter::Surface>,
         .Run = [this] { RunDocument([](IFrameDocument& d) { d.SetNodeFilter(TNodeFilter::Surface); }); }},
        {.Id = A::FilterAllBranches,
         .Name = "actFilterAllBranches",
         .Caption = "Все &ветви",
         .Hint = "Все ветви",
         .HelpContext = HView,
         .Checkable = true,
         .Rule = BranchesFiltered<TBranchFilter::All>,
         .Run = [this] { RunDocument([](IFrameDocument& d) { d.SetBranchFilter(TBranchFilter::All); }); }},
        {.Id = A::FilterIncidBranches,
         .Name = "actFilterIncidBranches",
         .Caption = "&Инцидентные ветви",
         .Hint = "Инцидентные ветви",
         .HelpContext = HView,
         .Checkable = true,
         .Rule = BranchesFiltered<TBranchFilter::Incident>,
         .Run =
             [this] { RunDocument([](IFrameDocument& d) { d.SetBranchFilter(TBranchFilter::Incident); }); }},
        // Node sorts
        {.Id = A::UzelsByNums,
         .Name = "actUzelsByNums",
         .Caption = "По номерам",
         .Keys = "Ctrl+0",
         .Hint = "Узлы по номерам",
         .HelpContext = HView,
         .Tag = upNum,
         .Rule = OnTopology,
         .Run = sortNodes},
        {.Id = A::UzelsByX,
         .Name = "actUzelsByX",
         .Caption = "По координате X",
         .Hint = "Узлы по координате X",
         .HelpContext = HView,
         .Tag = upX,
         .Rule = OnTopology,
         .Run = sortNodes},
        {.Id = A::UzelsByY,
         .Name = "actUzelsByY",
         .Caption = "По координате Y",
         .Hint = "Узлы по координате Y",
         .HelpContext = HView,
         .Tag = upY,
         .Rule = OnTopology,
         .Run = sortNodes},
        {.Id = A::UzelsByZ,
         .Name = "actUzelsByZ",
         .Caption = "По координате Z",
         .Hint = "Узлы по координате Z",
         .HelpContext = HView,
         .Tag = upZ,
         .Rule = OnTopology,
         .Run = sortNodes},
        // Working sorts
        {.Id = A::BranchesByNums,
         .Name = "actBranchesByNums",
         .Caption = "По номерам",
         .Keys = "Ctrl+1",
         .Hint = "Ветви по номерам",
         .HelpContext = HView,
         .Tag = bpNum,
         .Rule = OnTopology,
         .Run = sortBranches},
        {.Id = A::BranchesBySUzels,
         .Name = "actBranchesBySUzels",
         .Caption = "По начальным узлам",
         .Keys = "Ctrl+2",
         .Hint = "Ветви по начальным узлам",
         .HelpContext = HView,
         .Tag = bpNumS,
         .Rule = OnTopology,
         .Run = sortBranches},
        {.Id = A::BranchesByEUzels,
         .Name = "actBranchesByEUzels",
         .Caption = "По конечным узлам",
         .Keys = "Ctrl+3",
         .Hint = "Ветви по конечным узлам",
         .HelpContext = HView,
         .Tag = bpNumE,
         .Rule = OnTopology,
         .Run = sortBranches},
        {.Id = A::BranchesByLength,
         .Name = "actBranchesByLength",
         .Caption = "По длине",
         .Hint = "Ветви по длине",
         .HelpContext = HView,
         .Tag = bpL,
         .Rule = OnTopology,
         .Run = sortBranches},
        {.Id = A::BranchesByAngle,
         .Name = "actBranchesByAngle",
         .Caption = "По углу",
         .Hint = "Ветви по углу",
         .HelpContext = HView,
         .Tag = bpAngle,
         .Rule = OnTopology,
         .Run = sortBranches},
        {.Id = A::BranchesByRemarks,
         .Name = "actBranchesByRemarks",
         .Caption = "По заметкам",
         .Hint = "Ветви по заметкам",
         .HelpContext = HView,
         .Tag = bpRemark,
         .Rule = OnTopology,
         .Run = sortBranches},
        {.Id = A::BranchesByDiam,
         .Name = "actBranchesByDiam",
         .Caption = "По диаметрам труб",
         .Hint = "Ветви по диаметрам труб",
         .HelpContext = HView,
         .Tag = bpFirePDiam,
         .Rule = OnTopology,
         .Run = sortBranches},
        {.Id = A::BranchesByWall,
         .Name = "actBranchesByWall",
         .Caption = "По толщине стенки труб",
         .Hint = "Ветви по толщине стенки труб",
         .HelpContext = HView,
         .Tag = bpFirePWall,
         .Rule = OnTopology,
         .Run = sortBranches},
        {.Id = A::BranchesByKoef,
         .Name = "actBranchesByKoef",
         .Caption = "По коэффициентам местн. сопротивлений",
         .Hint = "Ветви по коэффициентам местн. сопротивлений",
         .HelpContext = HView,
         .Tag = bpFirePK,
         .Rule = OnTopology,
         .Run = sortBranches},
        // Result-row sorts
        {.Id = A::HBranchesByNum,
         .Name = "actHBranchesByNum",
         .Caption = "По номерам",
         .HelpContext = HView,
         .Rule = ResultRows},
        {.Id = A::HBranchesBySNum,
         .Name = "actHBranchesBySNum",
         .Caption = "По начальным узлам",
         .HelpContext = HView,
         .Tag = 1,
         .Rule = ResultRows},
        {.Id = A::HBranchesByENum,
         .Name = "actHBranchesByENum",
         .Caption = "По конечным узлам",
         .HelpContext = HView,
         .Tag = 2,
         .Rule = ResultRows},
        {.Id = A::HBranchesByL,
         .Name = "actHBranchesByL",
         .Caption = "По длине",
         .HelpContext = HView,
         .Tag = 3,
         .Rule = ResultRows},
        {.Id = A::HBranchesByK,
         .Name = "actHBranchesByK",
         .Caption = "По коэффициентам",
         .HelpContext = HView,
         .Tag = 4,
         .Rule = ResultRows},
        {.Id = A::HBranchesByLK,
         .Name = "actHBranchesByLK",
         .Caption = "По расчетной длине",
         .HelpContext = HView,
         .Tag = 5,
         .Rule = ResultRows},
        {.Id = A::HBranchesByAngle,
         .Name = "actHBranchesByAngle",
         .Caption = "По углу",
         .HelpContext = HView,
         .Tag = 6,
         .Rule = ResultRows},
        {.Id = A::HBranchesByQ,
         .Name = "actHBranchesByQ",
         .Caption = "По расходам",
         .HelpContext = HView,
         .Tag = 7,
         .Rule = ResultRows},
        {.Id = A::HBranchesByV,
         .Name = "actHBranchesByV",
         .Caption = "По скоростям",
         .HelpContext = HView,
         .Tag = 8,
         .Rule = ResultRows},
        {.Id = A::HBranchesByD,
         .Name = "actHBranchesByD",
         .Caption = "По диаметрам",
         .HelpContext = HView,
         .Tag = 9,
         .Rule = ResultRows},
        {.Id = A::HBranchesBy100i,
         .Name = "actHBranchesBy100i",
         .Caption = "По величине 100i",
         .HelpContext = HView,
         .Tag = 10,
         .Rule = ResultRows},
        {.Id = A::HBranchesByR,
         .Name = "actHBranchesByR",
         .Caption = "По сопротивлениям",
         .HelpContext = HView,
         .Tag = 11,
         .Rule = ResultRows},
        {.Id = A::HBranchesByDZ,
         .Name = "actHBranchesByDZ",
         .Caption = "По перепадам высот",
         .HelpContext = HView,
         .Tag = 12,
         .Rule = ResultRows},
        {.Id = A::HBranchesByH1,
         .Name = "actHBranchesByH1",
         .Caption = "По давлениям в нач. узлам",
         .HelpContext = HView,
         .Tag = 13,
         .Rule = ResultRows},
        {.Id = A::HBranchesByH2,
         .Name = "actHBranchesByH2",
         .Caption = "По давлениям в кон. узлах",
         .HelpContext = HView,
         .Tag = 14,
         .Rule = ResultRows},
        {.Id = A::HBranchesByRemark,
         .Name = "actHBranchesByRemark",
         .Caption = "По заметках",
         .HelpContext = HView,
         .Tag = 15,
         .Rule = ResultRows},
        {.Id = A::WashersByNum,
         .Name = "actWashersByNum",
         .Caption = "По номерам",
         .HelpContext = HView,
         .Rule = ResultRows},
        {.Id = A::WashersByP,
         .Name = "actWashersByP",
         .Caption = "По давлению",
         .HelpContext = HView,
         .Tag = 1,
         .Rule = ResultRows},
        {.Id = A::WashersByDiam,
         .Name = "actWashersByDiam",
         .Caption = "По фактическому диаметру",
         .HelpContext = HView,
         .Tag = 3,
         .Rule = ResultRows},
        {.Id = A::WashersByDeltaPress,
         .Name = "actWashersByDeltaPress",
         .Caption = "По фактическому диаметру",
         .HelpContext = HView,
         .Tag = 4,
         .Rule = ResultRows},
        {.Id = A::WashersPAfter,
         .Name = "actWashersPAfter",
         .Caption = "По фактическому диаметру",
         .HelpContext = HView,
         .Tag = 5,
         .Rule = ResultRows},
        {.Id = A::WashersByFactD,
         .Name = "actWashersByFactD",
         .Caption = "По фактическому диаметру",
         .HelpContext = HView,
         .Tag = 6,
         .Rule = ResultRows},
        {.Id = A::LowerByNum,
         .Name = "actLowerByNum",
         .Caption = "По номерам",
         .HelpContext = HView,
         .Rule = ResultRows},
        {.Id = A::LowerByP,
         .Name = "actLowerByP",
         .Caption = "По давлению",
         .HelpContext = HView,
         .Tag = 1,
         .Rule = ResultRows},
        // View: panels
        {.Id = A::UzelGrid,
         .Name = "actUzelGrid",
         .Caption = "Таблица &узлов",
         .Hint = "Показать/скрыть таблицу узлов",
         .HelpContext = HView,
         .Checkable = true,
         .Rule = NodeGridShown,
         .Run = doc(&IFrameDocument::ToggleNodeGrid)},
        {.Id = A::BranchGrid,
         .Name = "actBranchGrid",
         .Caption = "Таблица &ветвей",
         .Hint = "Показать/скрыть таблицу ветвей",
         .HelpContext = HView,
         .Checkable = true,
         .Rule = BranchGridShown,
         .Run = doc(&IFrameDocument::ToggleBranchGrid)},
        {.Id = A::MessageView,
         .Name = "actMessageView",
         .Caption = "&Сообщения",
         .Keys = "Ctrl+Shift+M",
         .Hint = "Показать/скрыть окно сообщений",
         .HelpContext = HView,
         .Checkable = true,
         .Rule = MessagesShown,
         .Run = doc(&IFrameDocument::ToggleMessagePanel),
         .Locked = false},
        {.Id = A::AnalizeView,
         .Name = "actAnalizeView",
         .Caption = "&Анализ результатов",
         .Keys = "Ctrl+Shift+A",
         .Hint = "Показать/скрыть окно анализ результатов",
         .HelpContext = HView,
         .Checkable = true,
         .Rule = NotYet},
        {.Id = A::WashersView,
         .Name = "actWashersView",
         .Caption = "Диаметры дроссельных шайб",
         .Hint = "Показать/скрыть диаметры дроссельных шайб",
         .HelpContext = HView,
         .Checkable = true,
         .Rule = WashersGridShown,
         .Run = doc(&IFrameDocument::ToggleWashersGrid)},
        {.Id = A::StdColors,
         .Name = "actStdColors",
         .Caption = "&Стандартная",
         .Keys = "Ctrl+Shift+S",
         .HelpContext = HView,
         .Checkable = true,
         .Rule = ColourMode,
         .Run = colourMode},
        {.Id = A::LayerColors,
         .Name = "actLayerColors",
         .Caption = "По &пластам",
         .Keys = "Ctrl+Shift+L",
         .HelpContext = HView,
         .Checkable = true,
         .Tag = 1,
         .Rule = ColourMode,
         .Run = colourMode},
        {.Id = A::PLFColors,
         .Name = "actPLFColors",
         .Caption = "По по&зициям ПЛА",
         .HelpContext = HView,
         .Checkable = true,
         .Tag = 2,
         .Rule = ColourMode,
         .Run = colourMode},
        {.Id = A::DeviceView,
         .Name = "actDeviceView",
         .Caption = "&Панель оборудования",
         .Keys = "Ctrl+Shift+E",
         .Hint = "Показать/скрыть панель оборудования",
         .HelpContext = HView,
         .Checkable = true,
         .Rule = RightPanelShown,
         .Run =
             [this] {
                 // The same hidden-flag toggle as the toolbars, then a rescheduled update for the
                 // check mark.
                 RightPanel()->setVisible(RightPanel()->isHidden());
                 ScheduleActionUpdate();
             }},
        {.Id = A::ViewStdBar,
         .Name = "actViewStdBar",
         .Caption = "&Стандартная",
         .Hint = "Стандартная",
         .HelpContext = HView,
         .Checkable = true,
         .Rule = ToolBarShown,
         .Run = toggleBar},
        {.Id = A::ViewEditBar,
         .Name = "actViewEditBar",
         .Caption = "&Редактирование",
         .Hint = "Редактирование",
         .HelpContext = HView,
         .Checkable = true,
         .Tag = 1,
         .Rule = ToolBarShown,
         .Run = toggleBar},
        {.Id = A::ViewUzelBar,
         .Name = "actViewUzelBar",
         .Caption = "Узлы",
         .Hint = "Узлы",
         .HelpContext = HView,
         .Checkable = true,
         .Tag = 2,
         .Rule = ToolBarShown,
         .Run = toggleBar},
        {.Id = A::ViewBranchesBar,
         .Name = "actViewBranchesBar",
         .Caption = "Выработки",
         .Hint = "Выработки",
         .HelpContext = HView,
         .Checkable = true,
         .Tag = 3,
         .Rule = ToolBarShown,
         .Run = toggleBar},
        {.Id = A::ViewMineBar,
         .Name = "actViewMineBar",
         .Caption = "&Шахта",
         .Hint = "Панель \"Шахта\"",
         .HelpContext = HView,
         .Checkable = true,
         .Tag = 4,
         .Rule = ToolBarShown,
         .Run = toggleBar},
        {.Id = A::ResetBars,
         .Name = "actResetBars",
         .Caption = "&Сбросить",
         .Hint = "По умолчанию",
         .HelpContext = HView,
         .Rule = Always,
         .Run = [this] { DefaultToolbarLayout(); }},
        // Mine: nodes, workings, pipeline
        {.Id = A::AddUzel,
         .Name = "actAddUzel",
         .Caption = "&Добавить узел",
         .Hint = "Добавить узел",
         .HelpContext = HEdit,
         .Icon = "addnode",
         .Rule = OnTopology,
         .Run = doc(&IFrameDocument::AddNode)},
        {.Id = A::DelUzel,
         .Name = "actDelUzel",
         .Caption = "&Удалить узел",
         .Hint = "Удалить узел",
         .HelpContext = HEdit,
         .Icon = "delnode",
         .Rule = TopologyWithNodes,
         .Run = doc(&IFrameDocument::DeleteNode)},
        {.Id = A::SurfacedUzel,
         .Name = "actSurfacedUzel",
         .Caption = "П&оверхностный узел",
         .Hint = "Поверхностный узел",
         .HelpContext = HEdit,
         .Checkable = true,
         .Icon = "surfnode",
         .Rule = SurfaceNode,
         .Run = doc(&IFrameDocument::ToggleSurfaceNode)},
        {.Id = A::AddBranch,
         .Name = "actAddBranch",
         .Caption = "&Добавить ветвь",
         .Hint = "Добавить ветвь",
         .HelpContext = HEdit,
         .Icon = "addbranch",
         .Rule = OnTopology,
         .Run = doc(&IFrameDocument::AddBranch)},
        {.Id = A::DelBranch,
         .Name = "actDelBranch",
         .Caption = "&Удалить ветвь",
         .Hint = "Удалить ветвь",
         .HelpContext = HEdit,
         .Icon = "delbranch",
         .Rule = TopologyWithBranches,
         .Run = doc(&IFrameDocument::DeleteBranch)},
        {.Id = A::EditPipe,
         .Name = "actEditPipe",
         .Caption = "&Трубопровод...",
         .Keys = "Ctrl+E",
         .Hint = "Трубопровод",
         .HelpContext = HEdit,
         .Icon = "pipe",
         .Rule = PipeEditor,
         .Run = library(&TLibraries::Editors, &IEditors::EditPipe)},
        {.Id = A::AllDevices,
         .Name = "actAllDevices",
         .Caption = "&Все оборудование...",
         .Hint = "Все оборудование",
         .HelpContext = HEdit,
         .Icon = "alldevices",
         .Rule = WithBranches,
         .Run = library(&TLibraries::Editors, &IEditors::AllDevices)},
        {.Id = A::AddDevice,
         .Name = "actAddDevice",
         .Caption = "Добавить оборудование...",
         .Hint = "Добавить оборудование",
         .HelpContext = HEdit,
         .Rule = TopologyWithBranches,
         .Run = library(&TLibraries::Editors, &IEditors::AddDevice)},
        {.Id = A::EditDevice,
         .Name = "actEditDevice",
         .Caption = "Править оборудование...",
         .Hint = "Править оборудование",
         .HelpContext = HEdit,
         .Rule = DeviceChosen,
         .Run = library(&TLibraries::Editors, &IEditors::EditDevice)},
        {.Id = A::DelDevice,
         .Name = "actDelDevice",
         .Caption = "Удалить оборудование",
         .Hint = "Удалить оборудование",
         .HelpContext = HEdit,
         .Rule = DeviceChosen,
         .Run = library(&TLibraries::Editors, &IEditors::DeleteDevice)},
        {.Id = A::EditPumpDB,
         .Name = "actEditPumpDB",
         .Caption = "Насосы...",
         .HelpContext = HEdit,
         .Rule = Always,
         .Run = library(&TLibraries::Editors, &IEditors::EditPumpDB)},
        {.Id = A::EditRedDB,
         .Name = "actEditRedDB",
         .Caption = "Гидроредукторы...",
         .HelpContext = HEdit,
         .Rule = Always,
         .Run = library(&TLibraries::Editors, &IEditors::EditReducerDB)},
        {.Id = A::DiamColors,
         .Name = "actDiamColors",
         .Caption = "Цвета диаметров",
         .HelpContext = HService,
         .Rule = Always},
        {.Id = A::EditLayers,
         .Name = "actEditLayers",
         .Caption = "&Пласты...",
         .Keys = "Ctrl+L",
         .HelpContext = HEdit,
         .Rule = WithDocument,
         .Run = library(&TLibraries::Editors, &IEditors::EditLayers)},
        {.Id = A::EditPLF,
         .Name = "actEditPLF",
         .Caption = "По&зиции ПЛА...",
         .HelpContext = HEdit,
         .Rule = WithDocument,
         .Run = library(&TLibraries::Editors, &IEditors::EditPLF)},
        {.Id = A::TopologyChema,
         .Name = "actTopologyChema",
         .Caption = "&Топологическая схема",
         .Keys = "F8",
         .Hint = "Топологическая схема",
         .HelpContext = HMine,
         .Icon = "schema3d",
         .Rule = WithDocument,
         .Run = library(&TLibraries::Scene3D, &IScene3DWindows::TopologySchema)},
        {.Id = A::TechnoChema,
         .Name = "actTechnoChema",
         .Caption = "Т&ехнологическая схема",
         .Keys = "F7",
         .Hint = "Технологическая схема",
         .HelpContext = HMine,
         .Icon = "schema2d",
         .Rule = WithDocument,
         .Run = library(&TLibraries::Schema, &ISchemaWindows::TechnoSchema)},
        {.Id = A::CheckTopology,
         .Name = "actCheckTopology",
         .Caption = "&Проверить топологию",
         .Hint = "Проверить топологию",
         .HelpContext = HMine,
         .Icon = "checktopology",
         .Rule = WithDocument,
         .Run = doc(&IFrameDocument::CheckTopology)},
        {.Id = A::Statistica,
         .Name = "actStatistica",
         .Caption = "Информация о шахте",
         .Hint = "Информация о шахте",
         .HelpContext = HMine,
         .Rule = WithDocument,
         .Run = hook(&TFrameHooks::Statistics)},
        {.Id = A::MineProperties,
         .Name = "actMineProperties",
         .Caption = "&Свойства...",
         .Hint = "Свойства шахты",
         .HelpContext = HMine,
         .Rule = WithDocument,
         .Run = hook(&TFrameHooks::MineProperties)},
        {.Id = A::MineIntegrate,
         .Name = "actMineIntegrate",
         .Caption = "Объединить шахты...",
         .HelpContext = HService,
         .Rule = AnyDocument,
         .Run = library(&TLibraries::Editors, &IEditors::MineIntegrate)},
        // Calculation
        {.Id = A::CheckWaterPipes,
         .Name = "actCheckWaterPipes",
         .Caption = "Проверить т&рубопровод",
         .Keys = "Ctrl+F9",
         .Hint = "Проверить трубопровод|Проверка сети трубопровода",
         .HelpContext = HMine,
         .Icon = "checkpipes",
         .Rule = WithDocument,
         .Run = doc(&IFrameDocument::CheckWaterPipes)},
        {.Id = A::WaterAccount,
         .Name = "actWaterAccount",
         .Caption = "Р&асчет пожаро-оросительного трубопровода",
         .Keys = "F9",
         .Hint = "Расчет пожарно-оросительного трубопровода",
         .HelpContext = HMine,
         .Rule = NeverHere,
         .Locked = false},
        {.Id = A::PacketHydroAccount,
         .Name = "actPacketHydroAccount",
         .Caption = "&Пакетный расчет...",
         .Hint = "Пакетный расчет",
         .HelpContext = HMine,
         .Rule = NeverHere,
         .Locked = false},
        {.Id = A::HydroStat,
         .Name = "actHydroStat",
         .Caption = "&Статистика и результаты...",
         .Hint = "Статистика и результаты",
         .HelpContext = HMine,
         .Rule = NeverHere,
         .Locked = false},
        {.Id = A::UseProjectedPipes,
         .Name = "actUseProjectedPipes",
         .Caption = "Учитывать проектируемые трубы",
         .HelpContext = HMine,
         .Checkable = true,
         .Rule = ProjectedPipes,
         .Run =
             [this] {
                 // Reads the flag from a fresh FrameState snapshot and sets its negation, so each
                 // run flips it.
                 RunDocument(
                     [](IFrameDocument& d) { d.SetUseProjectedPipes(!d.FrameState().UseProjectedPipes); });
             }},
        // Service
        {.Id = A::Transform,
         .Name = "actTransform",
         .Caption = "&Трансформация узлов...",
         .Keys = "Ctrl+R",
         .Hint = "Трансформация узлов|Трансформация узлов",
         .HelpContext = HEdit,
         .Rule = TopologyWithNodes,
         .Run = library(&TLibraries::Editors, &IEditors::Transform)},
        {.Id = A::BranchBreak,
         .Name = "actBranchBreak",
         .Caption = "&Разбить ветвь...",
         .Keys = "Ctrl+B",
         .Hint = "Разбить ветвь",
         .HelpContext = HEdit,
         .Rule = TopologyWithBranches,
         .Run = library(&TLibraries::Editors, &IEditors::BranchBreak)},
        {.Id = A::AutoSetWallWidth,
         .Name = "actAutoSetWallWidth",
         .Caption = "&Диаметр труб и толщина стенок...",
         .Keys = "Ctrl+W",
         .HelpContext = HService,
         .Rule = TopologyWithBranches,
         .Run = library(&TLibraries::Editors, &IEditors::AutoSetWallWidth)},
        {.Id = A::EditDiamColors,
         .Name = "actEditDiamColors",
         .Caption = "Цвета диаметров...",
         .HelpContext = HService,
         .Rule = WithBranches,
         .Run = library(&TLibraries::Editors, &IEditors::EditDiamColors)},
        {.Id = A::RenumDevices,
         .Name = "actRenumDevices",
         .Caption = "Перенумеровать оборудование...",
         .HelpContext = HService,
         .Rule = WithBranches,
         .Run = library(&TLibraries::Editors, &IEditors::RenumDevices)},
        {.Id = A::FreeNumbers,
         .Name = "actFreeNumbers",
         .Caption = "&Свободные номера",
         .Keys = "Ctrl+N",
         .Hint = "Свободные номера",
         .HelpContext = HService,
         .Icon = "freenumbers",
         .Rule = WithDocument,
         .Run = doc(&IFrameDocument::FindFreeNumbers)},
        {.Id = A::Params,
         .Name = "actParams",
         .Caption = "&Параметры...",
         .Hint = "Параметры",
         .HelpContext = HService,
         .Rule = Always,
         .Run = [this] { ShowParams(); }},
        // Window
        {.Id = A::WinCascade,
         .Name = "actWinCascade",
         .Caption = "&Каскад",
         .Hint = "Расположить каскадом|Расположение открытых окон каскадом",
         .HelpContext = HWindow,
         .Rule = WithDocument,
         .Run = [this] { m_mdi->cascadeSubWindows(); }},
        {.Id = A::WinHorizTile,
         .Name = "actWinHorizTile",
         .Caption = "&Вертикально",
         .Hint = "Выровнить горизонтально",
         .HelpContext = HWindow,
         .Rule = WithDocument,
         .Run = [this] { TileDocuments(Qt::Horizontal); }},
        {.Id = A::WinVertTile,
         .Name = "actWinVertTile",
         .Caption = "&Горизонтально",
         .Hint = "Выровнить вертикально",
         .HelpContext = HWindow,
         .Rule = WithDocument,
         .Run = [this] { TileDocuments(Qt::Vertical); }},
        {.Id = A::WinMinimize,
         .Name = "actWinMinimize",
         .Caption = "&Свернуть все",
         .Hint = "Свернуть все",
         .HelpContext = HWindow,
         .Rule = WithDocument,
         .Run = [this] { MinimizeAll(); }},
        {.Id = A::WinArrangeIcons,
         .Name = "actWinArrangeIcons",
         .Caption = "Выстроить &значки",
         .Hint = "Выстроить значки",
         .HelpContext = HWindow,
         .Rule = WithDocument,
         .Run = [this] { ArrangeIcons(); }},
        // Help
        {.Id = A::HelpTopics,
         .Name = "actHelpTopics",
         .Caption = "&Справка по Тарнувелю",
         .Hint = "Справка|Справка по работе с программой",
         .HelpContext = HHelp,
         .Rule = Always,
         .Run =
             [this] {
                 // A HelpTopics hook replaces the built-in help contents; without one the frame's
                 // own help shows.
                 if (m_hooks.HelpTopics)
                     m_hooks.HelpTopics(*this);
                 else
                     ShowHelpContents();
             }},
        {.Id = A::HelpAbout,
         .Name = "actHelpAbout",
         .Caption = "&О программе...",
         .Hint = "О программе|Информация о программе и разработчиках",
         .HelpContext = HHelp,
         .Rule = Always,
         .Run =
             [this] {
                 // An About hook likewise replaces the built-in about box.
                 if (m_hooks.About)
                     m_hooks.About(*this);
                 else
                     ShowAboutBox(this);
             }},
    };
}
