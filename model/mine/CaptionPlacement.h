#pragma once
// Placement of a working's number label and of a water pipe part's result
// caption relative to the direction of the working on the 2D schema: the
// stored offset is the polar point (angle from the segment's direction,
// distance) turned into schema pixels.
class TBranch;
class TWaterPipePart;

// Stores a new offset in Working (its NumberLabelOffset) or, when Working is
// null, in Part (its CaptionOffset). Nothing when both are null or the
// working lacks an end node. dX, dY shift a selected end node (dragging).
void PlaceCaptionOffset(bool Flag, TBranch* Working, TWaterPipePart* Part, double Angle,
                        double Dist, double dX, double dY);
// Works the angle back from the stored offset and distance.
void ComputeCaptionAngle(bool Flag, TBranch* Working, TWaterPipePart* Part);
void UpdateBranchCaptionDistance(TBranch* Working);
void UpdatePipeCaptionDistance(TWaterPipePart* Part);

// The flags the model places with: working numbers below the working (the
// 2D settings' NumBranchesBottom, true without settings) and the pipe
// results on the other side.
bool BranchNumbersBelow();
