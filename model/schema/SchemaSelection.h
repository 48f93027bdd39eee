#pragma once
// What the schema's clicks, rubber bands and drags do to the mine, without
// the window: the selection rules of a click on a node, a working or a
// device, the two rubber-band selections, where a dragged device comes to
// rest and where dragged nodes land.
#include "model/geometry/FloatGeom.h"

#include <QString>

class TBranch;
class TDevice;
class TMine;
class TUzel;
struct TSchemaDrawContext;

// The window's current objects as the rules leave them.
struct TSchemaCurrent {
    TUzel* Uzel = nullptr;
    TBranch* Branch = nullptr;
    TDevice* Device = nullptr;
};

// A working other than Except that is selected ends in Node.
bool EndsSelectedBranch(const TUzel* Node, const TBranch* Except = nullptr);

// False when a Shift-click on a node ending a selected working did nothing.
bool ClickUzel(TMine& Mine, TUzel* Node, bool ShiftHeld, TSchemaCurrent& Current);
void ClickBranch(TMine& Mine, TBranch* Working, bool ShiftHeld, TSchemaCurrent& Current);
void ClickDevice(TMine& Mine, TDevice* Device, bool ShiftHeld, TSchemaCurrent& Current);

// R in schema units at zoom 1. The workings crossing R or inside it are
// selected with their end nodes, then the isolated nodes in R (edges
// included); the last selected working of the mine, or null.
TBranch* SelectBranchesInRect(TMine& Mine, const TSchemaDrawContext& Ctx, const TFloatRect& R);
// Devices of the fire pipes whose pick box, scaled by ObjScale at their
// schema point, meets R.
void SelectDevicesInRect(const TSchemaDrawContext& Ctx, const TFloatRect& R);

// The fraction of the working's length at which a device dragged to P comes
// to rest: P projected on B..E, kept within the pipe's begin and end
// fractions. False, nothing to move, when B and E coincide.
bool DragDevicePosition(const TFloatPoint& B, const TFloatPoint& E, const TFloatPoint& P, double PipeBegin,
                        double PipeEnd, double& Position);
// The hint shown while a device is dragged.
QString DeviceDragHint(const TDevice* Device);

// Every selected node moves by the drag offset divided by Zoom (per axis
// with a non-zero offset) and counts as placed on the schema.
void MoveSelectedUzels(TMine& Mine, double DragDX, double DragDY, double Zoom);
// While selected nodes are dragged by (DX, DY) schema units, the number
// labels of their workings and the result captions of those workings' fire
// pipe parts are placed again, so that they follow the line being dragged.
void PlaceLabelsOfDraggedUzels(TMine& Mine, double DX, double DY);
