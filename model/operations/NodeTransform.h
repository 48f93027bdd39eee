#pragma once
// Moving and scaling, rotating and swapping the axes of nodes: their model
// coordinates and their 2D schema points, or the schema points alone. The
// schema points scale about the schema's origin and turn about the centre
// taken in schema pixels, so that a model without a central point keeps its
// schema in step with its coordinates.
#include <vector>

class TMine;
class TUzel;

enum class TTransformKind { MoveScale, Rotate, Swap };

struct TTransformParams {
    TTransformKind Kind = TTransformKind::MoveScale;
    // Scale factors and offsets; the offsets X and Y are also the rotation
    // centre.
    double SX = 1, SY = 1, SZ = 1;
    double OX = 0, OY = 0, OZ = 0;
    double Angle = 0; // radians, counter-clockwise
    // Only the schema point changes; X, Y and Z stay.
    bool SchemaOnly = false;
    // The schema's pixels per metre.
    double Q = 1;
};

// One node, through its own setters (so the document hears of every change);
// its schema point is not recomputed from X and Y on the way.
void TransformNode(TUzel& Node, const TTransformParams& Params);

// The nodes of a run: every node of the mine, or the selected nodes (other
// selected objects skipped), or the current node when no node is selected.
std::vector<TUzel*> TransformTargets(TMine& Mine, bool WholeMine, TUzel* CurrentNode);
// What the dialog's count shows: the mine's nodes, or the selected ones, 1
// when no node is selected.
int TransformTargetCount(const TMine& Mine, bool WholeMine);

// Every working's number label and every water pipe part's caption placed
// anew from its stored angle and distance.
void PlaceAllLabels(TMine& Mine);

// Transforms the nodes, then places every label anew; false (and nothing
// changed) when there are no nodes.
bool TransformNodes(TMine& Mine, const std::vector<TUzel*>& Nodes, const TTransformParams& Params);

// ---- the angle dial --------------------------------------------------------------

// Degrees from the dial's centre to the point (screen offsets, y down): 0
// straight up, 180 straight down, +90 to the left, -90 to the right.
double DialAngle(double DX, double DY);
// Whole degrees to a multiple of 5: toward zero when the remainder is 0 or
// ±1, else away from zero.
int SnapAngle(int Degrees);
