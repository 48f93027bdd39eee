/*
 * Holds the 3D window's rules that need no window. They map rotation angles to and from the three
 * axis planes, decide which toggles and colour modes are enabled, convert scroll positions in
 * thousandths, and compute the Z0 elevation scale. They also decode selection names, apply a pick
 * to the mine's selection, list seam and plan-position menu items and size the window. No function
 * here keeps state of its own; each reads or writes only the state, mine, view or rectangle passed
 * in. Pick names follow the numbering the scene uses: workings first, then nodes, each from 1.
 */
#include "model/base/NumberText.h"
#include "model/scene3d/TopologyRules.h"

#include "model/base/Numbers.h"
#include "model/mine/Branch.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"

#include <algorithm>
#include <cstdint>

// Comparisons are exact, so only the angles PlaneAngles3D sets map back to a plane; RotX 89.9 with
// RotY 0 gives None.
TPlane3D PlaneOf3D(double RotX, double RotY)
{
    if (RotX == 90 && RotY == 0)
        return TPlane3D::XY;
    if (RotX == 0 && RotY == 90)
        return TPlane3D::YZ;
    if (RotX == 0 && RotY == 0)
        return TPlane3D::XZ;
    return TPlane3D::None;
}

// For None, RotX and RotY are left as the caller passed them.
void PlaneAngles3D(TPlane3D Plane, double& RotX, double& RotY)
{
    switch (Plane) {
    case TPlane3D::XY:
        RotX = 90;
        RotY = 0;
        break;
    case TPlane3D::YZ:
        RotX = 0;
        RotY = 90;
        break;
    case TPlane3D::XZ:
        RotX = 0;
        RotY = 0;
        break;
    case TPlane3D::None:
        break;
    }
}

bool PipeTogglesEnabled3D(const TScene3DState& State)
{
    return State.PipeKind != -1;
}

bool NumberTogglesEnabled3D(const TScene3DState& State)
{
    // Volumetric with no pipe disables the number toggles; volumetric with a pipe, or any
    // non-volumetric view, enables them.
    return !(State.Volumetric && State.PipeKind == -1);
}

bool ColorModeEnabled3D(int Mode, const TScene3DState& State, int LayerCount, int PLFCount)
{
    switch (Mode) {
    case 1:
        // The current mode stays enabled even with an empty list, so the checked item is never
        // greyed out.
        return LayerCount > 0 || State.ColorMode == 1;
    case 2:
        return PLFCount > 0 || State.ColorMode == 2;
    default:
        return true;
    }
}

bool ChoosePipeKind3D(TScene3DState& State, int PipeKind)
{
    if (State.PipeKind == PipeKind)
        return false;
    State.PipeKind = PipeKind;
    return true;
}

bool ChooseColorMode3D(TScene3DState& State, int Mode)
{
    if (State.ColorMode == Mode)
        return false;
    State.ColorMode = Mode;
    // Choosing the pressure colouring also switches the pipe kind to fire (0), replacing any other
    // pipe choice.
    if (Mode == 3)
        State.PipeKind = 0;
    return true;
}

void CentreView3D(TGLViewState& View, bool Ctrl, bool Shift)
{
    // Pan always returns to 0; Ctrl also sets both angles to 0 and Shift sets zoom 1, otherwise
    // the current values are kept.
    View.SetView(0, 0, Ctrl ? 0 : View.RotX(), Ctrl ? 0 : View.RotY(), Shift ? 1 : View.Zoom(), true);
}

int ScrollPosition3D(double Value)
{
    // A zoom of 1.25 gives position 1250; ScrollValue3D divides back, so values survive a round
    // trip to 0.001.
    return RoundInt(Value * 1000);
}

double ScrollValue3D(int Position)
{
    return Position / 1000.0;
}

QString AngleText3D(double Angle)
{
    return QLatin1Char(' ') + FormatNumber(Angle, 1);
}

QString ZoomText3D(double Zoom)
{
    return QStringLiteral(" x ") + FormatNumber(Zoom, 2);
}

TZ0Scale3D Z0Scale3D(const TMine& Mine)
{
    TZ0Scale3D s;
    // The negated test is also true for NaN bounds, which take the same early return.
    if (!(Mine.MinZ() <= Mine.MaxZ())) {
        // No nodes: the bounds are inverted, and a scale from them would
        // throw the central Z to the end of the integer range.
        s.Z0Ref = Mine.CentralZ();
        return s;
    }
    // With MaxZ 120.4, MinZ -35.2 and central Z 150, Z0Ref is 120, Max is 156, wanted is -30,
    // Position is clamped to 0 and Clamped is true.
    s.Z0Ref = RoundInt(Mine.MaxZ());
    s.Max = std::max(0, RoundInt(Mine.MaxZ() - Mine.MinZ()));
    // The difference is taken in 64 bits so extreme elevations cannot overflow int.
    const std::int64_t wanted = std::int64_t(s.Z0Ref) - Mine.CentralZ();
    s.Position = int(std::clamp<std::int64_t>(wanted, 0, s.Max));
    s.Clamped = s.Position != wanted;
    return s;
}

int Z0CentralZ3D(int Z0Ref, int Position)
{
    // Inverse of the scale's position: the central Z is Z0Ref minus the position, clamped to the
    // int range.
    return int(std::clamp<std::int64_t>(std::int64_t(Z0Ref) - Position, INT32_MIN, INT32_MAX));
}

TPickedObject3D DecodePickName3D(const TMine& Mine, std::uint32_t Name)
{
    // Counts are widened to 64 bits so they compare with the unsigned name without wrapping.
    const std::int64_t workings = Mine.Branches().Count();
    const std::int64_t nodes = Mine.Uzels().Count();
    if (Name == 0)
        return {};
    if (Name <= workings)
        return {false, int(Name)};
    // With 10 workings and 5 nodes, name 12 is node 2 and name 16 falls beyond both lists and
    // gives none.
    if (Name - workings <= nodes)
        return {true, int(Name - workings)};
    return {};
}

int ValidBranchPosition3D(const TMine& Mine, int Position)
{
    return Position >= 1 && Position <= Mine.Branches().Count() ? Position : 0;
}

int ValidUzelPosition3D(const TMine& Mine, int Position)
{
    return Position >= 1 && Position <= Mine.Uzels().Count() ? Position : 0;
}

bool ApplyPick3D(TMine& Mine, const TScene3DState& State, std::uint32_t Name, bool Ctrl, TPickOutcome3D& Out)
{
    Out = {};
    const TPickedObject3D hit = DecodePickName3D(Mine, Name);
    // Index 0 means the name hit nothing the mine still holds.
    if (hit.Index == 0)
        return false;
    TSelectionList& sel = Mine.Selection();
    if (!hit.Node) {
        // Picking the working already picked changes nothing and returns false.
        if (hit.Index == State.PickedBranch)
            return false;
        // With Ctrl the previous pick joins the selection, but only while no working is selected
        // yet; without Ctrl the selection is cleared and the caller is told to drop the other
        // kind's pick.
        if (Ctrl) {
            const int before = ValidBranchPosition3D(Mine, State.PickedBranch);
            if (before && sel.CountClass<TBranch>() == 0)
                Mine.Branches().Items(before - 1)->SetSelected(true);
        } else {
            sel.Clear();
            Out.DropOther = true;
        }
    } else {
        if (hit.Index == State.PickedNode)
            return false;
        if (Ctrl) {
            const int before = ValidUzelPosition3D(Mine, State.PickedNode);
            if (before && sel.UzelCount() == 0)
                Mine.Uzels().Items(before - 1)->SetSelected(true);
        } else {
            sel.Clear();
            Out.DropOther = true;
        }
    }
    Out.Object = hit;
    return true;
}

std::vector<TLayerItem3D> LayerItems3D(const TMine& Mine, bool PLF)
{
    std::vector<TLayerItem3D> items;
    // The menu reads plan positions or seams by PLF, in list order, as name, colour and
    // visibility.
    const TMineObjectList& list = PLF ? static_cast<const TMineObjectList&>(Mine.PLFPositions())
                                      : static_cast<const TMineObjectList&>(Mine.Layers());
    items.reserve(size_t(list.Count()));
    for (int i = 0; i < list.Count(); ++i) {
        const auto* l = static_cast<const TCustomLayer*>(list.Items(i));
        items.push_back({l->Name(), l->Color(), l->Visible()});
    }
    return items;
}

bool ToggleLayer3D(TMine& Mine, bool PLF, int Index)
{
    TMineObjectList& list = PLF ? static_cast<TMineObjectList&>(Mine.PLFPositions())
                                : static_cast<TMineObjectList&>(Mine.Layers());
    // An index outside the list returns false and leaves the mine untouched.
    if (Index < 0 || Index >= list.Count())
        return false;
    auto* l = static_cast<TCustomLayer*>(list.Items(Index));
    l->SetVisible(!l->Visible());
    return true;
}

// QRect's corners are inclusive; an item height of 16 gives a bottom of 12, and heights below 7
// keep the bottom at 3.
QRect LayerColorBox3D(int ItemHeight)
{
    // 3 to 15 pixels across, 3 pixels inside the item's height.
    return QRect(QPoint(3, 3), QPoint(14, std::max(3, ItemHeight - 4)));
}

QRect NextWindowBounds3D(const QRect& Last)
{
    return Last.translated(20, 20);
}

QSize MaxWindowSize3D(const TWindowFrame3D& Frame, int MaxViewportWidth, int MaxViewportHeight)
{
    // Sums are taken in 64 bits; each axis adds a fixed 10-pixel margin, and the info panel counts
    // only while shown.
    const std::int64_t w = 2 * std::int64_t(Frame.Border) + MaxViewportWidth + Frame.RightPanel + 10 +
                           (Frame.InfoShown ? Frame.InfoPanel : 0);
    const std::int64_t h = std::int64_t(Frame.Caption) + 2 * std::int64_t(Frame.Border) + Frame.ToolBar +
                           MaxViewportHeight + Frame.BottomPanel + 10;
    // QWIDGETSIZE_MAX
    constexpr std::int64_t limit = (1 << 24) - 1;
    // Each side is capped at 2^24 - 1 so it fits Qt's maximum widget size.
    return QSize(int(std::min(w, limit)), int(std::min(h, limit)));
}
