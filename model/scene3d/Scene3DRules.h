#pragma once
// What the 3D schema draws of a mine, as pure rules and as geometry the view
// compiles into its lists: workings, nodes, pipes, devices, grid, numbers.
// Scene coordinates are the model's metres with y and z swapped: scene
// (X, Z, Y), elevation upwards.
#include "model/base/Utils.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

class TMine;
class TBranch;
class TUzel;
class TPipe;
class TMineObject;

// The display state the 3D window keeps.
struct TScene3DState {
    int PipeKind = -1; // -1 none, 0 fire, 1 drainage, 2 air, 3 degassing
    int ColorMode = 0; // 0 standard, 1 seams, 2 plan positions, 3 pressure
    bool ShowDevices = true;
    bool OnlyPipes = false;
    bool Volumetric = false;
    bool ShowGrid = false;
    bool ShowUzels = true;
    bool ShowUzelNums = false;
    bool ShowBranchNums = false;
    int PickedBranch = 0; // from 1; below 1 none
    int PickedNode = 0;
    friend bool operator==(const TScene3DState&, const TScene3DState&) = default;
};

struct TGLColor {
    float R = 0;
    float G = 0;
    float B = 0;
    float A = 1;
    friend bool operator==(const TGLColor&, const TGLColor&) = default;
};

inline TVector3 ScenePoint(double X, double Y, double Z)
{
    return {X, Z, Y};
}
TVector3 ScenePoint(const TUzel& Node);
// The mine's bounds in scene axes.
TBox3 SceneBox(const TMine& Mine);

// Selection names: working i is i + 1, node j is workings + j + 1.
inline std::uint32_t BranchName3D(int Index)
{
    return std::uint32_t(Index) + 1;
}
std::uint32_t UzelName3D(const TMine& Mine, int Index);

bool BranchHidden3D(const TMine& Mine, const TBranch& Branch);
// Without selection: grey with a pipe shown, else by colour mode.
TGLColor BranchColor3D(const TMine& Mine, const TBranch& Branch, const TScene3DState& State);
TGLColor DarkColor3D(const TGLColor& Color);
TGLColor HighlightColor3D();
TGLColor UzelColor3D(bool Selected, bool Picked, double Offset);
// Steeper than 60 degrees.
bool IsShaft3D(const TBranch& Branch);
// The eight corners of a working's box, bottom four then top four, in
// the order begin-left, begin-right, end-right, end-left.
std::vector<TVector3> BranchBoxCorners3D(const TBranch& Branch, double Offset);
// The pipe of the kind shown (the first gas pipe for degassing) when laid;
// the degassing view then draws every gas pipe of the working.
const TPipe* ShownPipe3D(const TBranch& Branch, int PipeKind);

// The name of a pick's nearest hit: records of name count, minimum depth,
// maximum depth and names, Hits of them in Buffer; the first of equal depths
// wins; 0 without a hit.
std::uint32_t NearestPickName3D(const std::uint32_t* Buffer, std::size_t Size, int Hits);
bool GateCraneShown3D(double Zoom, bool Volumetric);
double DeviceSymbolSize3D(double Zoom);
int LabelFontSize3D(double Zoom);
bool LabelsShown3D(const TScene3DState& State);

struct TGrid3D {
    double Step = 200;
    double Level = 0;
    double OriginX = 0;
    double OriginY = 0;
    double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
    std::vector<double> XLines; // model X of the lines across Y
    std::vector<double> YLines;
    TGLColor LineColor;
    TGLColor AxisColor;
    TGLColor PlaneColor;
};
// Step not positive: 200 m. FromAbove: RotX >= 0.
TGrid3D Grid3D(const TMine& Mine, int Step, bool FromAbove);

// ---- geometry for the view's lists -------------------------------------------

enum class TSceneStyle : std::uint8_t {
    WorkingLines, // width 1
    WorkingQuads, // filled, smooth
    WorkingOutline, // quads as outlines
    UzelPoints, // 5 px
    UzelSphere, // list of the sphere at the item's first vertex
    UzelSphereOutline,
    PipeLines, // width 3
    PipeStippled, // width 3, 0xEEEE
    DevicePoints, // white, smoothed, zoom-sized
    GateLines, // white, width 2
    TankBox, // tank list at the first vertex, in its colour
    WellLines, // green, 0xF0F0
    Count
};

struct TSceneVertex {
    double X, Y, Z;
    TGLColor Color;
};

struct TSceneItem {
    std::uint32_t Name;
    TSceneStyle Style;
    std::uint32_t First;
    std::uint32_t Count;
};

struct TSceneGroup {
    std::vector<TSceneVertex> Vertices;
    std::vector<TSceneItem> Items;
    void Add(std::uint32_t Name, TSceneStyle Style, std::initializer_list<TSceneVertex> V);
    void Clear();
    int CountOf(TSceneStyle Style) const;
};

struct TSceneLabel {
    TVector3 Point;
    QString Text;
    bool Highlighted;
    // For the highlight at a later frame: the object and its position in
    // its list from 1.
    const TMineObject* Object;
    int Position;
    bool Node;
};
// Selected, or the picked node or working.
bool LabelHighlighted3D(const TSceneLabel& Label, const TScene3DState& State);

// Everything the display state and the mine give; zoom, pan, rotation and
// the selection are applied per frame.
struct TSceneGeometry {
    TSceneGroup Main;
    TSceneGroup GatesCranes; // called or skipped by zoom
};

// Selected (and picked) objects are drawn again in yellow over the lists:
// Highlight=true builds only those, in their highlight colours.
void BuildScene3D(const TMine& Mine, const TScene3DState& State, bool Highlight, TSceneGeometry& Out);
// The scene in parts, built in this order: a large mine's is built a range
// of the part's objects at a time (workings, or nodes for Nodes).
enum class TScenePart : std::uint8_t { Workings, Nodes, Pipes };
int ScenePartCount3D(const TMine& Mine, TScenePart Part);
// Adds the part's objects From..To-1 (without the highlight) to Out.
void BuildScene3DPart(const TMine& Mine, const TScene3DState& State, TScenePart Part, int From, int To,
                      TSceneGeometry& Out);
// Number labels at their scene points.
std::vector<TSceneLabel> SceneLabels3D(const TMine& Mine, const TScene3DState& State);
