// Moving, scaling, rotating and swapping nodes on small mines built in code,
// which nodes a run takes, the labels placed anew, and the dial's angle rules.
#include "model/operations/NodeTransform.h"

#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double Deg = 0.017453292519943295769;

struct TPlace {
    double X, Y, Z;
    float X2D, Y2D;
};

// One node with its own schema point, not marked as moved on the schema.
TUzel* NodeAt(TMine& mine, int number, const TPlace& p)
{
    auto* u = new TUzel(&mine, number);
    u->SetX(p.X);
    u->SetY(p.Y);
    u->SetZ(p.Z);
    u->SetX2D(p.X2D);
    u->SetY2D(p.Y2D);
    return u;
}

void ExpectAt(const TUzel& u, const TPlace& p, const char* name)
{
    SCOPED_TRACE(name);
    EXPECT_NEAR(u.GetX(), p.X, 1e-9);
    EXPECT_NEAR(u.GetY(), p.Y, 1e-9);
    EXPECT_NEAR(u.GetZ(), p.Z, 1e-9);
    EXPECT_NEAR(u.GetX2D(), p.X2D, 1e-3);
    EXPECT_NEAR(u.GetY2D(), p.Y2D, 1e-3);
}

TTransformParams Scale(double sx, double sy, double sz, double ox, double oy, double oz, bool schemaOnly,
                       double q)
{
    TTransformParams p;
    p.SX = sx, p.SY = sy, p.SZ = sz, p.OX = ox, p.OY = oy, p.OZ = oz;
    p.SchemaOnly = schemaOnly;
    p.Q = q;
    return p;
}

TTransformParams Rotation(double degrees, double x0, double y0, bool schemaOnly, double q)
{
    TTransformParams p;
    p.Kind = TTransformKind::Rotate;
    p.Angle = degrees * Deg;
    p.OX = x0, p.OY = y0;
    p.SchemaOnly = schemaOnly;
    p.Q = q;
    return p;
}

TTransformParams Swap(bool schemaOnly)
{
    TTransformParams p;
    p.Kind = TTransformKind::Swap;
    p.SchemaOnly = schemaOnly;
    p.Q = 1.9;
    return p;
}

struct TCase {
    const char* Name;
    TPlace From;
    TTransformParams Params;
    TPlace To;
};

} // namespace

TEST(NodeTransform, EachOperationOnModelAndSchemaPoints)
{
    const TCase cases[] = {
        // The schema point scales about the schema's origin and moves by the
        // offset in pixels.
        {"scale 2, offset 10 in X",
         {5, 7, -3, 40, 60},
         Scale(2, 1, 1, 10, 0, 0, false, 1.9),
         {20, 7, -3, 99, 60}},
        {"Y and Z", {5, 7, -3, 40, 60}, Scale(1, 3, 0.5, 0, -4, 100, false, 1.9), {5, 17, 98.5, 40, 172.4f}},
        {"schema only", {5, 7, -3, 40, 60}, Scale(2, 3, 4, 10, 1, 1, true, 2), {5, 7, -3, 100, 182}},
        {"90 degrees about the origin", {1, 0, 4, 30, 0}, Rotation(90, 0, 0, false, 2), {0, -1, 4, 0, -30}},
        // The schema point turns about the centre in pixels (20, 40).
        {"90 degrees about (10, 20)",
         {12, 25, 4, 30, 40},
         Rotation(90, 10, 20, false, 2),
         {15, 18, 4, 20, 30}},
        {"-90 degrees", {1, 0, 0, 10, 0}, Rotation(-90, 0, 0, false, 1), {0, 1, 0, 0, 10}},
        {"180 degrees about (10, 20)",
         {12, 25, 0, 24, 50},
         Rotation(180, 10, 20, false, 2),
         {8, 15, 0, 16, 30}},
        {"rotation on the schema only", {1, 0, 4, 30, 0}, Rotation(90, 0, 0, true, 2), {1, 0, 4, 0, -30}},
        {"swap", {5, 7, -3, 40, 60}, Swap(false), {7, 5, -3, 60, 40}},
        {"swap on the schema only", {5, 7, -3, 40, 60}, Swap(true), {5, 7, -3, 60, 40}},
    };
    for (const TCase& c : cases) {
        for (bool moved : {false, true}) {
            TMine mine;
            TUzel* u = NodeAt(mine, 1, c.From);
            u->SetMovedOnSchema(moved);
            TransformNode(*u, c.Params);
            ExpectAt(*u, c.To, c.Name);
            // Held only for the run: the node follows X and Y again after it.
            EXPECT_EQ(u->MovedOnSchema(), moved) << c.Name;
        }
    }
}

TEST(NodeTransform, EveryChangeReachesTheMinesChangeHandling)
{
    TMine mine;
    TUzel* u = NodeAt(mine, 1, {5, 7, -3, 40, 60});
    mine.SetModified(false, 0);
    std::vector<int> kinds;
    mine.SetOnChange([&](TMine*, int kind) { kinds.push_back(kind); });
    TransformNodes(mine, {u}, Scale(2, 2, 2, 1, 1, 1, false, 1));
    EXPECT_TRUE(mine.Modified());
    // X, Y and Z change the network.
    EXPECT_GE(std::count(kinds.begin(), kinds.end(), 1), 3);
}

TEST(NodeTransform, WhichNodesARunTakes)
{
    TMine mine;
    std::vector<TUzel*> u;
    for (int i = 1; i <= 5; ++i)
        u.push_back(NodeAt(mine, i, {double(i), 0, 0, float(i), 0}));
    auto* w = new TBranch(&mine, 1, 1, 2);

    EXPECT_EQ(TransformTargets(mine, true, nullptr), u);
    EXPECT_EQ(TransformTargetCount(mine, true), 5);
    // Nothing selected: the current node, counted as 1.
    EXPECT_EQ(TransformTargets(mine, false, u[2]), std::vector<TUzel*>{u[2]});
    EXPECT_EQ(TransformTargetCount(mine, false), 1);
    EXPECT_TRUE(TransformTargets(mine, false, nullptr).empty());

    // Selected nodes only; the selected working is skipped.
    u[3]->SetSelected(true);
    w->SetSelected(true);
    u[1]->SetSelected(true);
    auto selected = TransformTargets(mine, false, u[0]);
    std::sort(selected.begin(), selected.end(), [](TUzel* a, TUzel* b) { return a->Number() < b->Number(); });
    EXPECT_EQ(selected, (std::vector<TUzel*>{u[1], u[3]}));
    EXPECT_EQ(TransformTargetCount(mine, false), 2);

    // Only a working selected: no node is, so the current one.
    u[1]->SetSelected(false);
    u[3]->SetSelected(false);
    EXPECT_EQ(TransformTargets(mine, false, u[4]), std::vector<TUzel*>{u[4]});
}

TEST(NodeTransform, NoNodesChangeNothing)
{
    TMine mine;
    TUzel* a = NodeAt(mine, 1, {0, 0, 0, 0, 0});
    TUzel* b = NodeAt(mine, 2, {100, 0, 0, 100, 0});
    auto* w = new TBranch(&mine, 1, 1, 2);
    w->SetNumberLabelOffset({77, 77});
    mine.SetModified(false, 0);
    EXPECT_FALSE(TransformNodes(mine, {}, Swap(false)));
    EXPECT_FALSE(mine.Modified());
    EXPECT_EQ(w->NumberLabelOffset().X, 77);
    EXPECT_EQ(a->GetX2D(), 0);
    EXPECT_EQ(b->GetX2D(), 100);
}

namespace {

// Nodes 1 and 2 at the given schema points, working 1 between them with a
// fire pipe that carries a gate and a drainage pipe with a crane: four water
// parts. Its labels are placed as the working is linked and the devices put.
struct TLabelledMine {
    TMine Mine;
    TBranch* W = nullptr;
    TLabelledMine(TPlace a, TPlace b)
    {
        NodeAt(Mine, 1, a);
        NodeAt(Mine, 2, b);
        W = new TBranch(&Mine, 1, 1, 2);
        W->SetLabelAngle(60);
        W->SetLabelDist(20);
        W->PlaceNumberLabel();
        for (int kind : {pkFire, pkDrainage}) {
            TWaterPipe* pipe = W->Pipes().Water(kind);
            pipe->SetPresent(true);
            TDevice* d = kind == pkFire ? static_cast<TDevice*>(new TGate(W, pipe))
                                        : static_cast<TDevice*>(new TCrane(W, pipe));
            d->SetPosition(0.5);
        }
    }
    std::vector<TWaterPipePart*> Parts() const
    {
        std::vector<TWaterPipePart*> parts;
        for (int kind : {pkFire, pkDrainage}) {
            TWaterPipe* pipe = W->Pipes().Water(kind);
            for (int k = 0; k < pipe->PartCount(); ++k)
                parts.push_back(static_cast<TWaterPipePart*>(pipe->GetPart(k)));
        }
        return parts;
    }
};

} // namespace

TEST(NodeTransform, LabelsArePlacedAnewFromTheirAnglesAndDistances)
{
    // The same working built where the swap takes it is the reference.
    TLabelledMine moved({0, 0, 0, 0, 0}, {100, 30, 0, 100, 30});
    TLabelledMine there({0, 0, 0, 0, 0}, {30, 100, 0, 30, 100});
    for (TWaterPipePart* part : moved.Parts()) {
        part->SetCaptionAngle(45);
        part->SetCaptionDistance(25);
        part->SetCaptionOffset({999, 999});
    }
    for (TWaterPipePart* part : there.Parts()) {
        part->SetCaptionAngle(45);
        part->SetCaptionDistance(25);
    }
    PlaceAllLabels(there.Mine);
    moved.W->SetNumberLabelOffset({999, 999});

    std::vector<TUzel*> nodes = TransformTargets(moved.Mine, true, nullptr);
    ASSERT_TRUE(TransformNodes(moved.Mine, nodes, Swap(true)));

    EXPECT_NEAR(moved.W->NumberLabelOffset().X, there.W->NumberLabelOffset().X, 1e-9);
    EXPECT_NEAR(moved.W->NumberLabelOffset().Y, there.W->NumberLabelOffset().Y, 1e-9);
    const auto a = moved.Parts();
    const auto b = there.Parts();
    ASSERT_EQ(a.size(), 4u);
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(a[i]->CaptionOffset().X, b[i]->CaptionOffset().X, 1e-9);
        EXPECT_NEAR(a[i]->CaptionOffset().Y, b[i]->CaptionOffset().Y, 1e-9);
        EXPECT_NE(a[i]->CaptionOffset().X, 999);
    }
}

TEST(NodeTransform, DialAngleFromTheMouseOffset)
{
    struct {
        double DX, DY, Angle;
    } const cases[] = {
        {0, -10, 0},    {0, 10, 180},   {-10, 0, 90},   {10, 0, -90}, {-10, -10, 45},
        {10, -10, -45}, {-10, 10, 135}, {10, 10, -135}, {0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(DialAngle(c.DX, c.DY), c.Angle, 1e-9) << c.DX << ", " << c.DY;
}

TEST(NodeTransform, SnapToMultiplesOfFive)
{
    struct {
        int In, Out;
    } const cases[] = {
        {7, 10},  {6, 5},    {2, 5}, {3, 5},  {1, 0},   {0, 0},     {-1, 0},      {-3, -5},
        {-6, -5}, {-7, -10}, {4, 5}, {9, 10}, {11, 10}, {180, 180}, {-179, -180}, {178, 180},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnapAngle(c.In), c.Out) << c.In;
}
