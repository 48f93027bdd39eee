#pragma once
// The schema window's commands without the window: the rules that enable,
// check and caption its actions from a plain snapshot of the window, and the
// arithmetic of the toggles, the zoom commands and select all.
#include "model/base/ActionState.h"
#include "model/geometry/FloatGeom.h"

#include <QString>

#include <cstdint>
#include <vector>

class TBranch;
class TMine;
class TSchemaView;
struct TSchemaCurrent;

// ---- enabling, checking and captions -----------------------------------------------------------
// What the rules read of the window, gathered once per update.
struct TSchemaCommandState {
    bool HasDocument = false;
    bool HasResults = false; // the document has results and the list is not empty
    bool MineHasSeams = false;
    bool MineHasPLF = false;
    bool SelectionHasWorking = false;
    bool Editor = false;
    int Tool = 0;
    int PipeKind = 0;
    bool DevicesChecked = true;
    bool MapShown = false;
    bool InfoPanelVisible = true;
    bool PartResultsShown = false;
    bool UzelResultsShown = false;
    std::uint8_t VisibleObjects = 1;
    std::uint8_t BranchInfo = 0;
    std::uint8_t DevInfo = 0;
    std::uint8_t ColorPaint = 0;
    // The display settings the toggles show, whoever set them last (the
    // options dialog, a colour profile).
    bool BranchArrows = false;
    bool LineBranches = false; // not thick bands
    bool Grid = false;
    bool TextBlocks = false;
    bool OnlyDuct = false;
    bool AirArrows = false;
    bool UzelNumbers = false;
    bool Comments = false;
    // The current objects and their flags.
    bool HasWorking = false;
    bool WorkingLabelHidden = false;
    bool WorkingResultShown = false;
    bool HasNode = false;
    bool NodeLabelHidden = false;
    bool NodeResultShown = false;
    bool HasDevice = false;
    bool DeviceLabelHidden = false;
    // ToolBarFile, Edit, View, Scale, Window, Mine.
    bool ToolBarVisible[6] = {true, true, true, true, true, true};
};

// The rules of the window's actions (see app/common/ActionRows.h), each
// over the snapshot and the row's Tag.
// Always enabled, checked only by its own trigger.
TActionState SchemaAlways(const TSchemaCommandState& State, int Tag);
// The common update, by Tag.
TActionState SchemaByTag(const TSchemaCommandState& State, int Tag);
// Tags 30-37: only with results.
TActionState SchemaResultValue(const TSchemaCommandState& State, int Tag);
// Tags 0-3.
TActionState SchemaColouring(const TSchemaCommandState& State, int Tag);
// Tags -1..3.
TActionState SchemaPipeKind(const TSchemaCommandState& State, int Tag);
// The pipe button's picture follows the pipe kind.
TActionState SchemaPipeButton(const TSchemaCommandState& State, int Tag);
// Tags 0-7: the toolbars.
TActionState SchemaPanel(const TSchemaCommandState& State, int Tag);
TActionState SchemaZOrder(const TSchemaCommandState& State, int Tag);
// The results submenu of the main menu and the water direction (Tag 40).
bool SchemaResultsEnabled(const TSchemaCommandState& State);
// Pictures: pipe kind -1..3 and colouring 0..3.
int PipeKindImage(int PipeKind);
int ColouringImage(int ColorPaint);

// ---- the toggles -------------------------------------------------------------------------------
struct TWorkingInfo {
    std::uint8_t VisibleObjects = 0;
    std::uint8_t BranchInfo = 0;
    friend bool operator==(const TWorkingInfo&, const TWorkingInfo&) = default;
};
// Numbers (Tag 1), lengths (2), angles (3): one radio group that a second
// choice of the same item switches off.
TWorkingInfo WorkingInfoAfter(TWorkingInfo Before, int Tag);
// Tags 42-45: DevInfo Tag - 41, or 0 when it already had that value.
std::uint8_t DevInfoAfter(std::uint8_t DevInfo, int Tag);
// "Показать все": every value with results, else the manometer and the
// elevation only.
std::uint16_t AllResultBits(bool HasResults);
bool PartResultsShown(unsigned ResultBits);
bool UzelResultsShown(unsigned ResultBits);

// ---- zoom commands -----------------------------------------------------------------------------
// The whole schema fits the visible area: the zoom settles with the margins
// (at most 20 rounds; a zoom that is not finite or not positive becomes
// 0.01). The previous zoom becomes the zoom before; the scroll position is
// kept for the previous-zoom command and both origins go to 0.
void FitWholeSchema(TSchemaView& View);
// Back to the previous zoom and the kept scroll position, which changes
// places with the current one.
void PreviousSchemaZoom(TSchemaView& View);
// The box of the selected nodes' schema points; false when none is selected.
bool SelectedUzelBox(const TMine& Mine, TFloatRect& Box);

// ---- select all --------------------------------------------------------------------------------
// Choice 0 workings and nodes, 1 workings, 2 nodes.
void SelectAllOnSchema(TMine& Mine, const std::vector<TBranch*>& Visible, int Choice,
                       TSchemaCurrent& Current);
