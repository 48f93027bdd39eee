/*
 * Derives enabled, checked, caption and image states of schema-window commands from a
 * TSchemaCommandState snapshot. The state functions read only their argument, so they can be
 * called in any order. Small pure helpers toggle the info kinds and result bits. The zoom commands
 * act on a TSchemaView; FitWholeSchema stores the zoom and scroll that PreviousSchemaZoom returns
 * to. The remaining functions read or change the mine's selection.
 */
#include "model/schema/SchemaCommands.h"

#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/Uzel.h"
#include "model/schema/SchemaSelection.h"
#include "model/schema/SchemaView.h"

#include <cmath>

namespace {

// Only Enabled is set; every other field keeps its default.
TActionState Enable(bool Enabled)
{
    TActionState u;
    u.Enabled = Enabled;
    return u;
}

TActionState EnableCheck(bool Enabled, bool Checked)
{
    TActionState u = Enable(Enabled);
    u.Checked = Checked;
    return u;
}

// A show-or-hide command is captioned by what it would do.
TActionState Flagged(bool Enabled, bool Checked, bool Shown, const char* Hide, const char* Show)
{
    // The caption is the hide text while the thing is shown, the show text otherwise. The hint
    // repeats it.
    TActionState u = EnableCheck(Enabled, Checked);
    u.Text = QString::fromUtf8(Shown ? Hide : Show);
    u.Hint = u.Text;
    return u;
}

} // namespace

TActionState SchemaTextBlockTool(const TSchemaCommandState& S)
{
    return EnableCheck(S.Editor, S.Tool == TSchemaToolKind::TextBlock);
}

TActionState SchemaCurrentObject(const TSchemaCommandState& S)
{
    return Enable(S.HasWorking || S.HasNode);
}

TActionState SchemaCurrentWorking(const TSchemaCommandState& S)
{
    return Enable(S.HasWorking);
}

TActionState SchemaWorkingResultLabel(const TSchemaCommandState& S)
{
    // The check and the caption follow the working's own result flag. Enabling needs part or node
    // results to be shown.
    const bool c = S.HasWorking && S.WorkingResultShown;
    return Flagged(S.HasWorking && (S.PartResultsShown || S.UzelResultsShown), c, c,
                   "Убрать результат в ветви", "Показать результат в ветви");
}

TActionState SchemaWorkingNumberLabel(const TSchemaCommandState& S)
{
    const bool c = S.HasWorking && !S.WorkingLabelHidden;
    // Enabled only while working numbers are visible in the settings.
    return Flagged(S.HasWorking && (S.Params.VisibleObjects & TParams2D::VisibleBranchInfo), c, c, "Убрать номер ветви",
                   "Показать номер ветви");
}

TActionState SchemaNodeNumberLabel(const TSchemaCommandState& S)
{
    const bool c = S.HasNode && !S.NodeLabelHidden;
    return Flagged(S.HasNode && (S.Params.VisibleObjects & TParams2D::VisibleUzelNumbers), c, c, "Убрать номер узла", "Показать номер узла");
}

TActionState SchemaNodeResultLabel(const TSchemaCommandState& S)
{
    const bool c = S.HasNode && S.NodeResultShown;
    return Flagged(S.HasNode && S.UzelResultsShown, c, c, "Убрать результат в узле",
                   "Показать результат в узле");
}

TActionState SchemaDeviceResultLabel(const TSchemaCommandState& S)
{
    const bool c = S.HasDevice && !S.DeviceLabelHidden;
    // A device result label also needs results to exist.
    return Flagged(S.HasDevice && S.UzelResultsShown && S.HasResults, c, c, "Убрать результат в устройстве",
                   "Показать результат в устройстве");
}

TActionState SchemaMapShown(const TSchemaCommandState& S)
{
    return EnableCheck(true, S.MapShown);
}

TActionState SchemaInfoPanelShown(const TSchemaCommandState& S)
{
    return EnableCheck(true, S.InfoPanelVisible);
}

TActionState SchemaDevicesShown(const TSchemaCommandState& S)
{
    // Disabled when there is no pipe kind.
    return EnableCheck(S.PipeKind != int(TSchemaPipe::None), S.Params.DevVisible);
}

TActionState SchemaOnlyDuct(const TSchemaCommandState& S)
{
    return EnableCheck(S.PipeKind != int(TSchemaPipe::None), S.Params.OnlyDuct);
}

TActionState SchemaWaterDirection(const TSchemaCommandState& S)
{
    return Enable(SchemaResultsEnabled(S));
}

TActionState SchemaAllPanels(const TSchemaCommandState&)
{
    return EnableCheck(true, false);
}

bool SchemaResultsEnabled(const TSchemaCommandState& State)
{
    // Results apply only to pipe kinds up to 2, the same bound as SchemaResultValue's "< 3".
    return State.HasResults && State.PipeKind <= 2;
}

int PipeKindImage(int PipeKind)
{
    // Any kind outside 0..3, negative ones included, gives 19.
    switch (PipeKind) {
    case 0:
        return 16;
    case 1:
        return 17;
    case 2:
        return 18;
    case 3:
        return 50;
    default:
        return 19;
    }
}

int ColouringImage(int ColorPaint)
{
    static const int images[] = {45, 0, 46, 21};
    // Out-of-range values take the image of value 0.
    return ColorPaint >= 0 && ColorPaint < 4 ? images[ColorPaint] : 45;
}

TActionState SchemaAlways(const TSchemaCommandState&)
{
    return Enable(true);
}

TActionState SchemaResultValue(const TSchemaCommandState& S)
{
    TActionState u = Enable(S.HasResults && S.PipeKind < 3);
    // A disabled result command is also shown unchecked.
    if (!u.Enabled)
        u.Checked = false;
    return u;
}

bool SchemaColouringAvailable(const TSchemaCommandState& S, TSchemaColouring Colouring)
{
    switch (Colouring) {
    case TSchemaColouring::Standard:
        return true;
    case TSchemaColouring::Seams:
        return S.MineHasSeams;
    case TSchemaColouring::Pressures:
        return S.HasResults;
    case TSchemaColouring::PLFPositions:
        return S.MineHasPLF;
    }
    // Reached only for values outside the enum's named ones.
    return false;
}

TActionState SchemaPipeButton(const TSchemaCommandState& S)
{
    TActionState u = Enable(true);
    u.Image = PipeKindImage(S.PipeKind);
    return u;
}

TActionState SchemaZOrder(const TSchemaCommandState& S)
{
    return Enable(S.HasDocument && S.SelectionHasWorking && S.Editor);
}

// ---- the toggles -------------------------------------------------------------------------------

TWorkingInfo WorkingInfoAfter(TWorkingInfo Before, TWorkingInfoKind Kind)
{
    TWorkingInfo after = Before;
    // The value 2 in VisibleObjects is the shown flag here. Choosing the kind already shown hides
    // it. A hidden or different kind switches to Kind and shows it.
    const bool shown = Before.VisibleObjects & 2;
    if (!shown || Before.BranchInfo != std::uint8_t(Kind)) {
        after.BranchInfo = std::uint8_t(Kind);
        after.VisibleObjects |= 2;
    } else {
        after.VisibleObjects &= std::uint8_t(~2u);
    }
    return after;
}

std::uint8_t DevInfoAfter(std::uint8_t DevInfo, TDeviceInfoKind Kind)
{
    const auto value = std::uint8_t(Kind);
    // Choosing the current kind again turns it off; any other kind replaces it.
    return DevInfo == value ? std::uint8_t(TDeviceInfoKind::None) : value;
}

std::uint16_t AllResultBits(bool HasResults)
{
    // Without results only bits 8 and 9 are set.
    return HasResults ? 0x3FF : 0x300;
}

bool PartResultsShown(unsigned ResultBits)
{
    // Bits 0 to 6.
    return (ResultBits & 0x7F) != 0;
}

bool UzelResultsShown(unsigned ResultBits)
{
    // Bits 7 to 9. So AllResultBits(false) counts as node results shown but no part results.
    return (ResultBits & 0x380) != 0;
}

// ---- zoom commands -----------------------------------------------------------------------------

void FitWholeSchema(TSchemaView& View)
{
    // The zoom and scroll from before the fit are saved for PreviousSchemaZoom.
    const double before = View.Zoom();
    const TPoint scroll{View.ScrollX(), View.ScrollY()};
    const int vbar = View.VBar().Visible ? View.VBarWidth : 0;
    const int hbar = View.HBar().Visible ? View.HBarHeight : 0;
    // The margins grow with the symbol scale, which follows the zoom.
    for (int round = 0; round < 20; ++round) {
        const double margins = View.LeadMargin() + View.TrailMargin();
        const double zx = (View.ClientWidth - margins - vbar) / (View.ShemaWidth() + View.LabelOverhangX());
        const double zy = (View.ClientHeight - margins - hbar) / (View.ShemaHeight() + View.LabelOverhangY());
        double z = std::min(zx, zy);
        // An empty schema or no room gives a non-finite or non-positive value, which is replaced
        // by 0.01.
        if (!std::isfinite(z) || z <= 0)
            z = 0.01;
        View.SetZoom(z);
        if (std::abs(View.LeadMargin() + View.TrailMargin() - margins) < 0.001)
            break;
    }
    View.SetPrevZoom(before);
    View.KeptScroll = scroll;
    // The bars are updated for the new zoom before scrolling to the origin.
    View.UpdateScrollBars();
    View.ScrollTo(0, 0);
}

void PreviousSchemaZoom(TSchemaView& View)
{
    View.SetZoom(View.PrevZoom());
    // The scroll from before this step replaces the kept one.
    const TPoint kept = View.KeptScroll;
    View.KeptScroll = TPoint{View.ScrollX(), View.ScrollY()};
    View.UpdateScrollBars();
    View.ScrollTo(kept.X, kept.Y);
}

bool SelectedUzelBox(const TMine& Mine, TFloatRect& Box)
{
    bool any = false;
    for (TMineObject* o : Mine.Selection()) {
        const auto* u = dynamic_cast<const TUzel*>(o);
        if (!u)
            continue;
        const double x = u->GetX2D(), y = u->GetY2D();
        // The first selected node seeds the box, so a single node gives a box of zero size. With
        // no node, Box is left untouched and false is returned.
        if (!any)
            Box = {x, y, x, y};
        else
            Box = {std::min(Box.Left, x), std::min(Box.Top, y), std::max(Box.Right, x),
                   std::max(Box.Bottom, y)};
        any = true;
    }
    return any;
}

// ---- select all --------------------------------------------------------------------------------

void SelectAllOnSchema(TMine& Mine, const std::vector<TBranch*>& Visible, int Choice, TSchemaCurrent& Current)
{
    // Choice 0 selects workings and nodes, 1 workings, 2 nodes. Choices 0 and 1 clear the
    // selection and the current objects, then select each visible working that has both nodes. The
    // first such working becomes current. Choice 2 alone adds nodes to the existing selection.
    if (Choice == 0 || Choice == 1) {
        Mine.Selection().Clear();
        Current = {};
        for (TBranch* w : Visible)
            if (w && w->BeginNode() && w->EndNode()) {
                w->SetSelected(true);
                if (!Current.Branch)
                    Current.Branch = w;
            }
        Current.Uzel = nullptr;
    }
    if (Choice == 0 || Choice == 2) {
        for (TMineObject* o : Mine.Uzels()) {
            // Uzels() entries are cast straight to TUzel.
            auto* u = static_cast<TUzel*>(o);
            u->SetSelected(true);
            // The first node becomes current only when no node is current yet.
            if (!Current.Uzel)
                Current.Uzel = u;
        }
    }
}
