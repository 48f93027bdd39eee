/*
 * Moves and scales, rotates, or swaps X and Y of nodes, both in model coordinates and on the 2D
 * schema, where Q scales the origin into schema units. SchemaOnly limits a change to the schema
 * point. Targets come from the whole mine, the node selection or the current node. After they
 * move, every working's number label and its water-pipe captions are placed again. DialAngle and
 * SnapAngle turn a drag into degrees and round the result to a multiple of 5.
 */
#include "model/operations/NodeTransform.h"

#include "model/base/Numbers.h"
#include "model/mine/Branch.h"
#include "model/mine/CaptionPlacement.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr double kDegreesPerRadian = 57.295779513082320877;

// The schema point is the node's own while it is transformed, else setting X
// and Y would put it back on them.
class THeldOnSchema {
public:
    // The flag stays set for the whole call, and the destructor restores the earlier value even
    // when a setter throws.
    explicit THeldOnSchema(TUzel& node) : m_node(node), m_was(node.MovedOnSchema())
    {
        m_node.SetMovedOnSchema(true);
    }
    ~THeldOnSchema() { m_node.SetMovedOnSchema(m_was); }

private:
    TUzel& m_node;
    bool m_was;
};

} // namespace

void TransformNode(TUzel& Node, const TTransformParams& Params)
{
    THeldOnSchema held(Node);
    // The schema point is read before any setter runs, so Swap and the formulas below use the
    // original values.
    const double x = Node.GetX2D();
    const double y = Node.GetY2D();
    const double q = Params.Q;
    switch (Params.Kind) {
    case TTransformKind::MoveScale:
        if (!Params.SchemaOnly) {
            Node.SetX(Params.OX + Node.GetX() * Params.SX);
            Node.SetY(Node.GetY() * Params.SY + Params.OY);
            Node.SetZ(Node.GetZ() * Params.SZ + Params.OZ);
        }
        // For example, x 4, SX 2, OX 10 and Q 0.5 give 4*2 + 10*0.5 = 13.
        Node.SetX2D(float(x * Params.SX + Params.OX * q));
        Node.SetY2D(float(y * Params.SY + Params.OY * q));
        break;
    case TTransformKind::Rotate: {
        // Angle is in radians, and with X right and Y up a positive angle turns clockwise: at π/2
        // a point 1 to the right of the centre ends 1 below it.
        const double c = std::cos(Params.Angle);
        const double s = std::sin(Params.Angle);
        const double x0 = Params.OX;
        const double y0 = Params.OY;
        if (!Params.SchemaOnly) {
            const double dx = Node.GetX() - x0;
            const double dy = Node.GetY() - y0;
            Node.SetX(c * dx + s * dy + x0);
            Node.SetY(-s * dx + c * dy + y0);
        }
        // The schema turns about the model centre scaled by Q.
        const double cx = x0 * q;
        const double cy = y0 * q;
        Node.SetX2D(float(cx + c * (x - cx) + s * (y - cy)));
        Node.SetY2D(float(cy - s * (x - cx) + c * (y - cy)));
        break;
    }
    case TTransformKind::Swap:
        if (!Params.SchemaOnly) {
            const double mx = Node.GetX();
            Node.SetX(Node.GetY());
            Node.SetY(mx);
        }
        Node.SetX2D(float(y));
        Node.SetY2D(float(x));
        break;
    }
}

std::vector<TUzel*> TransformTargets(TMine& Mine, bool WholeMine, TUzel* CurrentNode)
{
    std::vector<TUzel*> nodes;
    if (WholeMine) {
        const TUzelList& all = Mine.Uzels();
        nodes.reserve(all.Count());
        for (int i = 0; i < all.Count(); ++i)
            nodes.push_back(all[i]);
        return nodes;
    }
    const TSelectionList& selection = Mine.Selection();
    if (selection.UzelCount() > 0) {
        nodes.reserve(selection.UzelCount());
        // The selection may also hold other kinds of object; only the nodes are kept.
        for (TMineObject* o : selection)
            if (auto* node = dynamic_cast<TUzel*>(o))
                nodes.push_back(node);
    } else if (CurrentNode) {
        nodes.push_back(CurrentNode);
    }
    return nodes;
}

int TransformTargetCount(const TMine& Mine, bool WholeMine)
{
    if (WholeMine)
        return Mine.Uzels().Count();
    const int selected = Mine.Selection().UzelCount();
    // Counts 1 when nothing is selected, without checking that a current node exists.
    return selected > 0 ? selected : 1;
}

void PlaceAllLabels(TMine& Mine)
{
    const bool below = BranchNumbersBelow();
    const TBranchList& workings = Mine.Branches();
    for (int i = 0; i < workings.Count(); ++i) {
        TBranch* working = workings[i];
        working->PlaceNumberLabel();
        const TPipeList& pipes = working->Pipes();
        for (int p = 0; p < pipes.Count(); ++p) {
            const TPipe* pipe = pipes[p];
            // Only the part captions of water pipes are placed again here.
            if (!pipe->IsWater())
                continue;
            for (int k = 0; k < pipe->PartCount(); ++k) {
                auto* part = static_cast<TWaterPipePart*>(pipe->GetPart(k));
                PlaceCaptionOffset(!below, nullptr, part, part->CaptionAngle(), part->CaptionDistance(), 0,
                                   0);
            }
        }
    }
}

bool TransformNodes(TMine& Mine, const std::vector<TUzel*>& Nodes, const TTransformParams& Params)
{
    // An empty list changes nothing and skips the label pass.
    if (Nodes.empty())
        return false;
    for (TUzel* node : Nodes)
        TransformNode(*node, Params);
    // Labels are placed once, after every node has moved, rather than once per node.
    PlaceAllLabels(Mine);
    return true;
}

double DialAngle(double DX, double DY)
{
    // Screen Y grows downward, so up is -DY. The result is in degrees counter-clockwise from
    // straight up, within (-180, 180]: right gives -90, left 90, down 180, and DX 1 with DY -1
    // gives -45.
    const double up = -DY;
    if (DX == 0)
        return up >= 0 ? 0 : 180;
    const double a = std::atan(up / DX) * kDegreesPerRadian;
    return DX > 0 ? a - 90 : a + 90;
}

int SnapAngle(int Degrees)
{
    // The remainder keeps the sign of Degrees. Within 1 of a multiple of 5 the value rounds to
    // that multiple, otherwise away from zero: 21 gives 20, 23 gives 25, -21 gives -20 and -22
    // gives -25.
    const int r = Degrees % 5;
    if (std::abs(r) <= 1)
        return Degrees - r;
    return Degrees + (Degrees > 0 ? 5 - r : -5 - r);
}
