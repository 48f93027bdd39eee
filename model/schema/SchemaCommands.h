#pragma once
// The schema window's commands without the window: the rules that enable,
// check and caption its actions from a plain snapshot of the window, and the
// arithmetic of the toggles, the zoom commands and select all.
#include "model/base/ActionState.h"
#include "model/geometry/FloatGeom.h"
#include "model/schema/SchemaPipe.h"
#include "model/schema/SchemaToolKind.h"
#include "model/settings/Colors2D.h"

#include <QString>

#include <cstdint>
#include <vector>

class TBranch;
class TMine;
class TSchemaView;
struct TSchemaCurrent;

// ---- enabling, checking and captions -----------------------------------------------------------
// The window's toolbars: the six panels that the panel commands show and
// hide, then the tool buttons.
enum class TSchemaToolBar { File, Edit, View, Scale, Window, Mine, Tools };
constexpr int SchemaPanelCount = int(TSchemaToolBar::Tools);
// What the workings' labels show (BranchInfo of the display settings).
enum class TWorkingInfoKind : std::uint8_t { Numbers, Lengths, Angles };
// What the devices' labels show (DevInfo); None shows nothing.
enum class TDeviceInfoKind : std::uint8_t { None, Numbers, Models, Parameters, PPZNumbers };
// How the workings are coloured (ColorPaint).
enum class TSchemaColouring : std::uint8_t { Standard, Seams, Pressures, PLFPositions };

// The result values the window shows, each by its bit in the window's
// result set: the seven values of pipe parts, then the three of nodes.
enum class TSchemaResult {
    Flow, Velocity, Resistance, Gradient, PressureDrop, HeightDrop, HeadLoss, // pipe parts
    NodePressure, Manometer, Elevation, // nodes
};
constexpr int SchemaResultCount = int(TSchemaResult::Elevation) + 1;
constexpr unsigned SchemaResultBit(TSchemaResult Result)
{
    return 1u << int(Result);
}

// What the rules read of the window, gathered once per update.
struct TSchemaCommandState {
    bool HasDocument = false;
    bool HasResults = false; // the document has results and the list is not empty
    bool MineHasSeams = false;
    bool MineHasPLF = false;
    bool SelectionHasWorking = false;
    bool Editor = false;
    TSchemaToolKind Tool = TSchemaToolKind::Arrow;
    int PipeKind = 0;
    bool MapShown = false;
    bool InfoPanelVisible = true;
    bool PartResultsShown = false;
    bool UzelResultsShown = false;
    // The display settings the toggles show, whoever set them last (the
    // options dialog, a colour profile): the window's value whole.
    TParams2D Params;
    // The current objects and their flags.
    bool HasWorking = false;
    bool WorkingLabelHidden = false;
    bool WorkingResultShown = false;
    bool HasNode = false;
    bool NodeLabelHidden = false;
    bool NodeResultShown = false;
    bool HasDevice = false;
    bool DeviceLabelHidden = false;
    // By TSchemaToolBar.
    bool ToolBarVisible[SchemaPanelCount] = {true, true, true, true, true, true};
};

// The rules of the window's actions (see app/common/ActionRows.h). A rule
// reads the snapshot alone: what its row stands for (a tool, a panel, a
// colouring, a setting) is in its name or its template argument.
// Always enabled, checked as given.
inline TActionState SchemaCheckedBy(bool Checked)
{
    TActionState u;
    u.Enabled = true;
    u.Checked = Checked;
    return u;
}
// Always enabled, checked only by its own trigger.
TActionState SchemaAlways(const TSchemaCommandState& State);
// A tool button: checked while its tool is current.
template<TSchemaToolKind Tool> TActionState SchemaToolChosen(const TSchemaCommandState& State)
{
    return SchemaCheckedBy(State.Tool == Tool);
}
// The text-block tool: only in the editor.
TActionState SchemaTextBlockTool(const TSchemaCommandState& State);
// The properties of the current working or node.
TActionState SchemaCurrentObject(const TSchemaCommandState& State);
// The pipe editor of the current working.
TActionState SchemaCurrentWorking(const TSchemaCommandState& State);
// The show-or-hide commands of the current objects' labels, captioned by
// what they would do.
TActionState SchemaWorkingResultLabel(const TSchemaCommandState& State);
TActionState SchemaWorkingNumberLabel(const TSchemaCommandState& State);
TActionState SchemaNodeNumberLabel(const TSchemaCommandState& State);
TActionState SchemaNodeResultLabel(const TSchemaCommandState& State);
TActionState SchemaDeviceResultLabel(const TSchemaCommandState& State);
// A display switch's toggle: checked while the setting is on, or while it
// is off for a toggle that names the other state (lines, not thick bands).
template<bool TParams2D::*Setting> TActionState SchemaSettingOn(const TSchemaCommandState& State)
{
    return SchemaCheckedBy(State.Params.*Setting);
}
template<bool TParams2D::*Setting> TActionState SchemaSettingOff(const TSchemaCommandState& State)
{
    return SchemaCheckedBy(!(State.Params.*Setting));
}
// A member of VisibleObjects.
template<std::uint8_t Mask> TActionState SchemaObjectsShown(const TSchemaCommandState& State)
{
    return SchemaCheckedBy((State.Params.VisibleObjects & Mask) != 0);
}
// The map window and the information panel.
TActionState SchemaMapShown(const TSchemaCommandState& State);
TActionState SchemaInfoPanelShown(const TSchemaCommandState& State);
// What the workings' labels show: one of three while they are shown.
template<TWorkingInfoKind Kind> TActionState SchemaWorkingInfo(const TSchemaCommandState& State)
{
    return SchemaCheckedBy((State.Params.VisibleObjects & TParams2D::VisibleBranchInfo) &&
                           State.Params.BranchInfo == std::uint8_t(Kind));
}
// What the devices' labels show: only while devices are shown.
template<TDeviceInfoKind Kind> TActionState SchemaDeviceInfo(const TSchemaCommandState& State)
{
    TActionState u;
    u.Enabled = State.Params.DevVisible;
    u.Checked = u.Enabled && State.Params.DevInfo == std::uint8_t(Kind);
    return u;
}
// Only with results, and not for degassing.
TActionState SchemaResultValue(const TSchemaCommandState& State);
// A colouring: only with what it colours by.
bool SchemaColouringAvailable(const TSchemaCommandState& State, TSchemaColouring Colouring);
template<TSchemaColouring Colouring> TActionState SchemaColouringChosen(const TSchemaCommandState& State)
{
    TActionState u;
    u.Enabled = SchemaColouringAvailable(State, Colouring);
    u.Checked = u.Enabled && State.Params.ColorPaint == std::uint8_t(Colouring);
    return u;
}
// The pipe kind shown.
template<TSchemaPipe Pipe> TActionState SchemaPipeShown(const TSchemaCommandState& State)
{
    return SchemaCheckedBy(State.PipeKind == int(Pipe));
}
// The pipe button's picture follows the pipe kind.
TActionState SchemaPipeButton(const TSchemaCommandState& State);
// The devices and "only pipes": only with a pipe shown, checked as stored
// (kept while no pipe is shown).
TActionState SchemaDevicesShown(const TSchemaCommandState& State);
TActionState SchemaOnlyDuct(const TSchemaCommandState& State);
// The water direction follows the results submenu.
TActionState SchemaWaterDirection(const TSchemaCommandState& State);
// A panel's toggle: checked while the panel shows.
template<TSchemaToolBar Bar> TActionState SchemaPanelShown(const TSchemaCommandState& State)
{
    static_assert(int(Bar) < SchemaPanelCount);
    return SchemaCheckedBy(State.ToolBarVisible[int(Bar)]);
}
// Every panel at once: never checked.
TActionState SchemaAllPanels(const TSchemaCommandState& State);
TActionState SchemaZOrder(const TSchemaCommandState& State);
// The results submenu of the main menu and the water direction.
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
// Numbers, lengths, angles: one radio group that a second choice of the
// same item switches off.
TWorkingInfo WorkingInfoAfter(TWorkingInfo Before, TWorkingInfoKind Kind);
// The kind chosen, or none when it was the kind shown already.
std::uint8_t DevInfoAfter(std::uint8_t DevInfo, TDeviceInfoKind Kind);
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
