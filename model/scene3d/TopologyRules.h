#pragma once
// The 3D window's rules that need no window: which commands are enabled and
// checked, the scroll bars' arithmetic, the Z0 scale, what a pick does to the
// selection, the seam menus' items and the window's bounds.
#include "model/scene3d/GLViewState.h"
#include "model/scene3d/Scene3DRules.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

class TMine;

// ---- commands ---------------------------------------------------------------------

enum class TPlane3D { None, XY, YZ, XZ };
// The plane the view looks along, None for any other angle.
TPlane3D PlaneOf3D(double RotX, double RotY);
// RotX and RotY of a plane.
void PlaneAngles3D(TPlane3D Plane, double& RotX, double& RotY);

// "Показывать оборудование" and "Только трубы": a pipe is shown.
bool PipeTogglesEnabled3D(const TScene3DState& State);
// The number toggles: off while volumetric without a pipe.
bool NumberTogglesEnabled3D(const TScene3DState& State);
// Colour mode 1 with seams, 2 with plan positions, or the current one; 0
// and 3 always.
bool ColorModeEnabled3D(int Mode, const TScene3DState& State, int LayerCount, int PLFCount);
// A choice of pipe kind or colour mode; false when it changes nothing. The
// pressure colouring shows the fire-fighting pipe.
bool ChoosePipeKind3D(TScene3DState& State, int PipeKind);
bool ChooseColorMode3D(TScene3DState& State, int Mode);

// The centre button: pan 0; Ctrl also both angles, Shift also zoom 1.
void CentreView3D(TGLViewState& View, bool Ctrl, bool Shift);

// ---- scroll bars --------------------------------------------------------------------

struct TScrollSpec3D {
    int Min, Max, SmallStep, LargeStep;
};
// Position / 1000 is the value of the zoom and the two angle bars.
constexpr TScrollSpec3D kZoomBar3D{1, 20000, 10, 2000};
constexpr TScrollSpec3D kXAngleBar3D{-90000, 90000, 500, 5000};
constexpr TScrollSpec3D kZAngleBar3D{-180000, 180000, 1000, 10000};
constexpr int kZoomBarStart3D = 1000;
int ScrollPosition3D(double Value);
double ScrollValue3D(int Position);
// " 12,5" and " x 1,25" in the locale's decimals.
QString AngleText3D(double Angle);
QString ZoomText3D(double Zoom);

// The Z0 scale: the top is the highest elevation, a position is metres
// below it.
struct TZ0Scale3D {
    int Z0Ref = 0;
    int Max = 0;
    int Position = 0;
    // The central Z lay outside the range: it moves to the clamped position.
    bool Clamped = false;
};
// A mine without nodes has no elevation range: its scale is empty at the
// central Z, which stays as it is.
TZ0Scale3D Z0Scale3D(const TMine& Mine);
int Z0CentralZ3D(int Z0Ref, int Position);

// ---- picking ------------------------------------------------------------------------

// A selection name as an object: the working's or node's position in its
// list from 1, 0 for none (also for a name beyond the lists).
struct TPickedObject3D {
    bool Node = false;
    int Index = 0;
};
TPickedObject3D DecodePickName3D(const TMine& Mine, std::uint32_t Name);
// A position from 1 that still lies within its list; else none (0).
int ValidBranchPosition3D(const TMine& Mine, int Position);
int ValidUzelPosition3D(const TMine& Mine, int Position);

// What a left-button pick of Name does to the mine's selection. Fills what
// the window then picks: the new PickedBranch or PickedNode, and whether the
// other kind is dropped. False when nothing is to change (no hit, or the
// object already picked).
struct TPickOutcome3D {
    TPickedObject3D Object;
    bool DropOther = false;
};
bool ApplyPick3D(TMine& Mine, const TScene3DState& State, std::uint32_t Name, bool Ctrl, TPickOutcome3D& Out);

// ---- seam and plan-position menus ---------------------------------------------------

struct TLayerItem3D {
    QString Name;
    std::uint32_t Color = 0;
    bool Visible = true;
};
std::vector<TLayerItem3D> LayerItems3D(const TMine& Mine, bool PLF);
// Flips the visibility of item Index through the model; false outside the list.
bool ToggleLayer3D(TMine& Mine, bool PLF, int Index);

// Inside an item of the given height: the colour box and where the text starts.
constexpr int kLayerTextLeft3D = 19;
constexpr int kLayerItemExtraWidth3D = 17;
QRect LayerColorBox3D(int ItemHeight);

// ---- window bounds ------------------------------------------------------------------

// A new window beside the last activated one.
QRect NextWindowBounds3D(const QRect& Last);
struct TWindowFrame3D {
    int Border = 0, Caption = 0, ToolBar = 0, BottomPanel = 0, RightPanel = 0, InfoPanel = 0;
    bool InfoShown = true;
};
QSize MaxWindowSize3D(const TWindowFrame3D& Frame, int MaxViewportWidth, int MaxViewportHeight);
