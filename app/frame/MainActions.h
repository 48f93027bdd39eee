#pragma once
// The frame window's actions as one table of rows (app/common/ActionRows.h).
// Menus, toolbars and the code name an action by its TFrameAction; the
// object names ("actFileNew") stay for the stored toolbar layout.
//
// A command of another library (the schema, the editors, printing) is a row
// here too: its handler calls the library's interface, and whatever its rule
// needs to see joins TActionContext.
#include "app/common/ActionRows.h"
#include "app/frame/FrameDocument.h"

#include <array>
#include <optional>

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

// The frame's rows and their actions.
using TFrameActionRow = TActionRow<TFrameAction, TActionContext>;
using TFrameActions = TActionSet<TFrameAction, TActionContext>;
