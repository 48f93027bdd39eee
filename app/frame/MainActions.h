#pragma once
// The frame window's actions as one table: a row per action holds its texts,
// keys, icon, the rule that enables and checks it, and what it does. Menus,
// toolbars and the code name an action by its TFrameAction; the object
// names ("actFileNew") stay for the stored toolbar layout and the tests.
//
// A command of another library (the schema, the editors, printing) is a row
// here too: its handler calls the library's interface, and whatever its rule
// needs to see joins TActionContext.
#include "app/frame/FrameDocument.h"

#include <QKeySequence>
#include <QString>

#include <array>
#include <concepts>
#include <functional>
#include <optional>
#include <utility>

class QAction;

// In the order of the frame's actions (TMainForm::Actions()).
enum class TFrameAction {
    // File
    FileNew,
    FileOpen,
    FileSave,
    FileSaveAs,
    FileSaveAll,
    FileClose,
    FileCloseAll,
    Import,
    Export,
    FilePrint,
    Exit,
    // Edit
    EditorMode,
    CutToClipboard,
    CopyToClipboard,
    PasteFromClipboard,
    Goto,
    // View: filters and sorts
    FilterAllUzels,
    FilterSurfUzels,
    FilterAllBranches,
    FilterIncidBranches,
    UzelsByNums,
    UzelsByX,
    UzelsByY,
    UzelsByZ,
    BranchesByNums,
    BranchesBySUzels,
    BranchesByEUzels,
    BranchesByLength,
    BranchesByAngle,
    BranchesByRemarks,
    BranchesByDiam,
    BranchesByWall,
    BranchesByKoef,
    HBranchesByNum,
    HBranchesBySNum,
    HBranchesByENum,
    HBranchesByL,
    HBranchesByK,
    HBranchesByLK,
    HBranchesByAngle,
    HBranchesByQ,
    HBranchesByV,
    HBranchesByD,
    HBranchesBy100i,
    HBranchesByR,
    HBranchesByDZ,
    HBranchesByH1,
    HBranchesByH2,
    HBranchesByRemark,
    WashersByNum,
    WashersByP,
    WashersByDiam,
    WashersByDeltaPress,
    WashersPAfter,
    WashersByFactD,
    LowerByNum,
    LowerByP,
    // View: panels, colours, toolbars
    UzelGrid,
    BranchGrid,
    MessageView,
    AnalizeView,
    WashersView,
    StdColors,
    LayerColors,
    PLFColors,
    DeviceView,
    ViewStdBar,
    ViewEditBar,
    ViewUzelBar,
    ViewBranchesBar,
    ViewMineBar,
    ResetBars,
    // Mine
    AddUzel,
    DelUzel,
    SurfacedUzel,
    AddBranch,
    DelBranch,
    EditPipe,
    AllDevices,
    AddDevice,
    EditDevice,
    DelDevice,
    EditPumpDB,
    EditRedDB,
    DiamColors,
    EditLayers,
    EditPLF,
    TopologyChema,
    TechnoChema,
    CheckTopology,
    Statistica,
    MineProperties,
    MineIntegrate,
    // Calculation
    CheckWaterPipes,
    WaterAccount,
    PacketHydroAccount,
    HydroStat,
    UseProjectedPipes,
    // Service
    Transform,
    BranchBreak,
    AutoSetWallWidth,
    EditDiamColors,
    RenumDevices,
    FreeNumbers,
    Params,
    // Window
    WinCascade,
    WinHorizTile,
    WinVertTile,
    WinMinimize,
    WinArrangeIcons,
    // Help
    HelpTopics,
    HelpAbout,
    Count
};
constexpr int FrameActionCount = int(TFrameAction::Count);

// What the rules look at: one snapshot of the active document and of the
// frame, taken once per update.
struct TActionContext {
    std::optional<TFrameDocumentState> Document; // the active document
    bool Busy = false; // some document runs a check
    int DocumentCount = 0;
    bool SchemaWindowActive = false;
    bool DeviceChosen = false; // a row of the equipment list is current
    bool RightPanelShown = false;
    std::array<bool, 5> ToolBarShown{}; // by toolbar tag
    bool ClipboardNodes = false, ClipboardBranches = false;

    bool HasDocument() const { return Document.has_value(); }
    bool OnTopology() const { return Document && Document->PageIndex == 0; }
    bool OnResults() const { return Document && Document->PageIndex == 1; }
    bool HasNodes() const { return Document && Document->NodeCount > 0; }
    bool HasBranches() const { return Document && Document->BranchCount > 0; }
    // The results page with results on it.
    bool ResultRows() const { return OnResults() && Document->HasResults; }
    TDocumentGrid Grid() const { return Document ? Document->ActiveGrid : TDocumentGrid::None; }
};

// What a rule decides; what it leaves unset stays as it is.
struct TActionState {
    bool Enabled = false;
    std::optional<bool> Checked;
    std::optional<bool> Visible;
    std::optional<QString> Text;
    std::optional<QKeySequence> Keys;
};

// A rule sees the snapshot and the action's tag.
using TActionRule = TActionState (*)(const TActionContext& context, int tag);

// What an action does when triggered: a plain call, or one that takes the
// action's tag (a sort key, a colour mode, a toolbar).
class TActionHandler {
public:
    TActionHandler() = default;
    template<std::invocable F>
    requires(!std::same_as<F, TActionHandler>) TActionHandler(F run)
        : m_run([run = std::move(run)](int) { run(); })
    {
    }
    template<std::invocable<int> F>
    requires(!std::invocable<F> && !std::same_as<F, TActionHandler>) TActionHandler(F run)
        : m_run(std::move(run))
    {
    }
    explicit operator bool() const { return bool(m_run); }
    void operator()(int tag) const
    {
        if (m_run)
            m_run(tag);
    }

private:
    std::function<void(int)> m_run;
};

struct TFrameActionRow {
    TFrameAction Id = TFrameAction::Count;
    const char* Name = ""; // object name
    const char* Caption = ""; // UTF-8
    const char* Keys = ""; // portable key text ("Ctrl+O"), empty for none
    const char* Hint = ""; // "short|long", or one text serving as both
    int HelpContext = 0;
    bool Checkable = false;
    int Tag = 0;
    const char* Icon = ""; // a ToolIcon name, empty for none
    TActionRule Rule = nullptr;
    TActionHandler Run = {};
    // While a document is busy the action is disabled and its rule waits;
    // an action outside the lock follows its rule even then.
    bool Locked = true;
};

// A rule's decision onto its action: a locked action while busy is only
// disabled.
void ApplyActionState(QAction& action, const TActionState& state, bool locked, bool busy);

// The parts of a hint: before "|" (tool tips) and after it (status bar);
// a hint without "|" is both.
QString ShortHint(const QString& hint);
QString LongHint(const QString& hint);
