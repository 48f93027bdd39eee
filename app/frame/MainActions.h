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
#include "app/ports/FrameActions.h"

#include <array>
#include <optional>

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
    bool OnTopology() const { return Document && Document->PageIndex == TDocumentPage::Topology; }
    bool OnResults() const { return Document && Document->PageIndex == TDocumentPage::Results; }
    bool HasNodes() const { return Document && Document->NodeCount > 0; }
    bool HasBranches() const { return Document && Document->BranchCount > 0; }
    // The results page with results on it.
    bool ResultRows() const { return OnResults() && Document->HasResults; }
    TDocumentGrid Grid() const { return Document ? Document->ActiveGrid : TDocumentGrid::None; }
};

// The frame's rows and their actions.
using TFrameActionRow = TActionRow<TFrameAction, TActionContext>;
using TFrameActions = TActionSet<TFrameAction, TActionContext>;
