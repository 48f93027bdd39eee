#include "tests/model/support/PipeTestSupport.h"

#include "model/mine/CaptionPlacement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A working between two nodes placed on the schema at P1 and P2.
struct TSchemaWorking {
    TMine mine;
    TUzel* a = Node(mine, 1);
    TUzel* b = Node(mine, 2);
    TBranch* w = new TBranch(&mine, 1, 1, 2);
    TSchemaWorking(TFloatPoint p1, TFloatPoint p2)
    {
        a->SetX2D(float(p1.X));
        a->SetY2D(float(p1.Y));
        b->SetX2D(float(p2.X));
        b->SetY2D(float(p2.Y));
    }
    TWaterPipePart* Part() { return w->Pipes().Water(pkFire)->FirstWaterPart(); }
};

void ExpectPoint(const TFloatPoint& p, double x, double y)
{
    EXPECT_NEAR(p.X, x, 1e-9);
    EXPECT_NEAR(p.Y, y, 1e-9);
}

} // namespace

TEST(CaptionPlacement, TheFlipKeepsTheLabelOnOneSideWhicheverWayTheWorkingRuns)
{
    struct Case {
        TFloatPoint p1, p2;
        bool flag;
        double x, y;
    };
    const Case cases[] = {
        {{0, 0}, {100, 0}, false, 0, -15}, // left to right: above
        {{100, 0}, {0, 0}, false, 0, -15}, // right to left: flipped, above again
        {{0, 0}, {100, 0}, true, 0, 15},   // Flag: below
        {{100, 0}, {0, 0}, true, 0, 15},
        // A zero-length working: c = s = 0, direction 90, always flipped.
        {{5, 5}, {5, 5}, false, 15, 0},
        {{5, 5}, {5, 5}, true, 15, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p1.X << "," << c.p1.Y << " -> " << c.p2.X << ","
                                        << c.p2.Y << " flag " << c.flag);
        TSchemaWorking s(c.p1, c.p2);
        s.w->SetLabelAuto(true);
        PlaceCaptionOffset(c.flag, s.w, nullptr, 90, 15, 0, 0);
        ExpectPoint(s.w->NumberLabelOffset(), c.x, c.y);
        s.Part()->SetCaptionFlip(1);
        PlaceCaptionOffset(c.flag, nullptr, s.Part(), 90, 15, 0, 0);
        ExpectPoint(s.Part()->CaptionOffset(), c.x, c.y);
    }
    // Without the flip byte the angle is taken as it is.
    TSchemaWorking s({100, 0}, {0, 0});
    s.w->SetLabelAuto(false);
    PlaceCaptionOffset(false, s.w, nullptr, 90, 15, 0, 0);
    ExpectPoint(s.w->NumberLabelOffset(), 0, 15);
}

TEST(CaptionPlacement, TheAngleWorkedBackFromTheOffsetIsTheOneGiven)
{
    const TFloatPoint ends[][2] = {{{0, 0}, {100, 0}},  {{0, 0}, {30, -40}}, {{10, 10}, {-20, 50}},
                                   {{0, 0}, {0, 80}},   {{50, 0}, {0, -3}}};
    for (const auto& e : ends)
        for (double angle : {0.0, 30.0, 90.0, 135.0, 200.0, 271.0, 359.0}) {
            SCOPED_TRACE(testing::Message() << e[1].X << "," << e[1].Y << " angle " << angle);
            TSchemaWorking s(e[0], e[1]);
            TWaterPipePart* part = s.Part();
            part->SetCaptionFlip(0);
            PlaceCaptionOffset(false, nullptr, part, angle, 35, 0, 0);
            UpdatePipeCaptionDistance(part);
            EXPECT_NEAR(part->CaptionDistance(), 35, 1e-9);
            ComputeCaptionAngle(false, nullptr, part);
            double diff = std::fmod(part->CaptionAngle() - angle + 720, 360);
            if (diff > 180)
                diff -= 360;
            EXPECT_LE(std::fabs(diff), 1.0);
        }
    // With the flip applied the stored angle is the one given again once the
    // 180 degrees come off.
    TSchemaWorking s({100, 0}, {0, 0});
    s.w->SetLabelAuto(true);
    s.w->SetLabelDist(15);
    PlaceCaptionOffset(false, s.w, nullptr, 90, 15, 0, 0);
    ComputeCaptionAngle(false, s.w, nullptr);
    EXPECT_NEAR(s.w->LabelAngle(), 90, 1e-9);
    s.w->SetNumberLabelOffset(FloatPoint(3, 4));
    UpdateBranchCaptionDistance(s.w);
    EXPECT_NEAR(s.w->LabelDist(), 5, 1e-12);
}

TEST(CaptionPlacement, NothingWithoutBothEndsAndDraggedNodesShiftTheSegment)
{
    TMine mine;
    TUzel* a = Node(mine, 1);
    auto* w = new TBranch(&mine, 1, 1, 2); // node 2 is missing
    w->SetNumberLabelOffset(FloatPoint(7, 8));
    PlaceCaptionOffset(false, w, nullptr, 90, 15, 0, 0);
    EXPECT_EQ(w->NumberLabelOffset(), FloatPoint(7, 8));
    PlaceCaptionOffset(false, nullptr, nullptr, 90, 15, 0, 0); // no object at all
    w->SetLabelAngle(45);
    ComputeCaptionAngle(false, w, nullptr);
    EXPECT_EQ(w->LabelAngle(), 0);

    TUzel* b = Node(mine, 2);
    b->SetX2D(100);
    w->SetLabelDist(0);
    w->SetLabelAngle(45);
    ComputeCaptionAngle(false, w, nullptr);
    EXPECT_EQ(w->LabelAngle(), 0); // a zero distance has no angle

    // The end node is dragged 100 px to the left past the begin node: the
    // segment runs right to left and the label flips.
    w->SetLabelAuto(true);
    b->SetSelected(true);
    PlaceCaptionOffset(false, w, nullptr, 90, 15, -200, 0);
    ExpectPoint(w->NumberLabelOffset(), 0, -15);
    a->SetSelected(true);
    PlaceCaptionOffset(false, w, nullptr, 0, 15, 0, 50); // both move: same direction
    ExpectPoint(w->NumberLabelOffset(), 15, 0);
}

TEST(CaptionPlacement, DeviceSectionsArePlacedAtOnceAndReadCaptionsDeriveAngleAndDistance)
{
    TSchemaWorking s({0, 0}, {100, 0});
    auto* pump = new TPump(s.w, s.w->Pipes()[0]);
    auto* part = static_cast<TWaterPipePart*>(pump->PipePart());
    // Results go on the other side of the working's numbers.
    const bool flag = !BranchNumbersBelow();
    TWaterPipePart* probe = s.Part();
    PlaceCaptionOffset(flag, nullptr, probe, 90, 35, 0, 0);
    EXPECT_EQ(part->CaptionOffset(), probe->CaptionOffset());
    EXPECT_NEAR(std::hypot(part->CaptionOffset().X, part->CaptionOffset().Y), 35, 1e-9);

    // A caption read from a record: distance and angle come from the offset.
    part->SetCaptionOffset(FloatPoint(0, -20));
    part->SetCaptionFlip(0);
    const auto copy = LoadMine(SaveMine(s.mine, 17), 17);
    auto* read = static_cast<TWaterPipePart*>(
        static_cast<TDevice*>(copy->DeviceLists(0).First())->PipePart());
    EXPECT_EQ(read->CaptionOffset(), FloatPoint(0, -20));
    EXPECT_EQ(read->CaptionFlip(), 0);
    EXPECT_NEAR(read->CaptionDistance(), 20, 1e-12);
    EXPECT_NEAR(read->CaptionAngle(), 90, 1e-9);
}
