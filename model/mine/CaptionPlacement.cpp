/*
 * Converts a label's position between two forms: the stored offset in schema pixels, and a polar
 * form of angle plus distance measured from the working's 2D direction. It serves both a working's
 * number label and a water pipe part's caption. PlaceCaptionOffset goes from angle to offset and
 * ComputeCaptionAngle goes back. Both get the direction from SegmentOf and apply the same flip
 * rule, adding 180 degrees on placing and removing it on reading back. The distance updaters store
 * the offset's length, which ComputeCaptionAngle then divides by.
 */
#include "model/mine/CaptionPlacement.h"

#include "model/base/Numbers.h"
#include "model/geometry/MathUtils.h"
#include "model/mine/Branch.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "model/settings/Colors2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kDegreesPerRadian = 57.295779513082320877;

double AcosDeg(double v)
{
    // A ratio computed from a hypotenuse may exceed 1 by rounding.
    return std::acos(std::clamp(v, -1.0, 1.0)) * kDegreesPerRadian;
}

// Direction of a working's segment on the schema, as used by both directions of conversion.
struct TSegment {
    double c = 0;   // direction cosine
    double s = 0;   // direction sine, y down
    double phi = 0; // direction counter-clockwise, y up
};

TSegment SegmentOf(const TUzel* b, const TUzel* e, double dX1, double dY1, double dX2, double dY2)
{
    const double ends[4] = {double(b->GetX2D()) + dX1, double(b->GetY2D()) + dY1,
                            double(e->GetX2D()) + dX2, double(e->GetY2D()) + dY2};
    // A working's label and its pipe captions ask for the same segment in a
    // row (above all while a mine is read): the last one is kept, keyed by
    // the exact bits of its ends.
    struct TLast {
        double ends[4];
        TSegment seg;
        bool valid = false;
    };
    thread_local TLast last;
    // The match is on exact bits, so ends of 0.0 and -0.0 miss the cache; each thread keeps its
    // own entry.
    if (last.valid && std::memcmp(last.ends, ends, sizeof ends) == 0)
        return last.seg;
    const double x1 = ends[0];
    const double y1 = ends[1];
    const double x2 = ends[2];
    const double y2 = ends[3];
    const double len = std::hypot(x2 - x1, y2 - y1);
    TSegment seg;
    seg.c = SafeRatio2(x1, x2, len);
    seg.s = SafeRatio(y1, y2, len);
    seg.phi = AcosDeg(seg.c);
    // acos gives 0..180, so a segment pointing down the screen is mirrored: c = 0, s = 1 gives 90,
    // then 270.
    if (seg.s > 0)
        seg.phi = 360 - seg.phi;
    std::memcpy(last.ends, ends, sizeof ends);
    last.seg = seg;
    last.valid = true;
    return seg;
}

// Flag picks which half of the directions gets flipped: with it, segments running right or
// straight up the screen; without it, those running left or straight down. c and s both 0 satisfy
// either test.
bool FlipApplies(bool Flag, const TSegment& seg)
{
    if (Flag)
        return seg.c > 0 || (seg.c == 0 && seg.s <= 0);
    return seg.c < 0 || (seg.c == 0 && seg.s >= 0);
}

TBranch* WorkingOf(TBranch* Working, TWaterPipePart* Part)
{
    if (Working)
        return Working;
    return Part ? Part->Branch() : nullptr;
}

} // namespace

bool BranchNumbersBelow()
{
    return Params2D ? Params2D->NumBranchesBottom : true;
}

void PlaceCaptionOffset(bool Flag, TBranch* Working, TWaterPipePart* Part, double Angle,
                        double Dist, double dX, double dY)
{
    TBranch* w = WorkingOf(Working, Part);
    if (!w || !w->BeginNode() || !w->EndNode())
        return;
    const TUzel* b = w->BeginNode();
    const TUzel* e = w->EndNode();
    // Only an end node being dragged is shifted, so the label follows the working's direction
    // during the drag.
    const TSegment seg = SegmentOf(b, e, b->Selected() ? dX : 0, b->Selected() ? dY : 0,
                                   e->Selected() ? dX : 0, e->Selected() ? dY : 0);
    const bool flipByte = Working ? Working->LabelAuto() : Part->CaptionFlip() != 0;
    if (flipByte && FlipApplies(Flag, seg))
        Angle += 180;
    // The label's direction in whole degrees serves as the table index; the clamp keeps it inside
    // the 0..360 tables. Example: phi 0, Angle 90, no flip gives index 90.
    const int i = std::clamp(RoundInt(NormalizeAngle(seg.phi + Angle)), 0, 360);
    const TFloatPoint offset{Dist * CosTable[i], -Dist * SinTable[i]};
    if (Working)
        Working->SetNumberLabelOffset(offset);
    else
        Part->SetCaptionOffset(offset);
}

void ComputeCaptionAngle(bool Flag, TBranch* Working, TWaterPipePart* Part)
{
    if (!Working && !Part)
        return;
    auto store = [&](double a) {
        if (Working)
            Working->SetLabelAngle(a);
        else
            Part->SetCaptionAngle(a);
    };
    // Storing 0 first means every early return below leaves the angle at 0, including a zero
    // distance that would otherwise be divided by.
    store(0);
    const double d = Working ? Working->LabelDist() : Part->CaptionDistance();
    if (d == 0)
        return;
    TBranch* w = WorkingOf(Working, Part);
    if (!w || !w->BeginNode() || !w->EndNode())
        return;
    const TFloatPoint o = Working ? Working->NumberLabelOffset() : Part->CaptionOffset();
    // The offset is assumed to lie at distance d, as the distance updaters store it; a stale d
    // only ends up in the clamp of AcosDeg.
    double lambda = AcosDeg(o.X / d);
    // Screen y runs down, so a label below the working (or a NaN ratio) gets the angle from the
    // other side, 360 - lambda.
    if (!(-o.Y / d >= 0))
        lambda = 360 - lambda;
    // The unshifted segment is used, unlike the drag shift in PlaceCaptionOffset.
    const TSegment seg = SegmentOf(w->BeginNode(), w->EndNode(), 0, 0, 0, 0);
    double angle = NormalizeAngle(lambda - seg.phi);
    const bool flipByte = Working ? Working->LabelAuto() : Part->CaptionFlip() != 0;
    // Undoes the +180 that PlaceCaptionOffset adds under the same flag and flip rule.
    if (flipByte && FlipApplies(Flag, seg))
        angle -= 180;
    store(angle);
}

void UpdateBranchCaptionDistance(TBranch* Working)
{
    if (Working)
        Working->SetLabelDist(
            std::hypot(Working->NumberLabelOffset().X, Working->NumberLabelOffset().Y));
}

void UpdatePipeCaptionDistance(TWaterPipePart* Part)
{
    if (Part)
        Part->SetCaptionDistance(std::hypot(Part->CaptionOffset().X, Part->CaptionOffset().Y));
}
