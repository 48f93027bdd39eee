// Splitting a working: the plan's positions and numbers, and the pieces built
// from it with their pipes and devices.
#include "model/operations/BranchSplit.h"

#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "tests/model/support/MineTestSupport.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Nodes 1 at (0, 0, 0) and 2 at (100, 0, 0) with schema points, a working 7
// between them; others before and after it in the list.
struct SplitMine {
    TMine mine;
    // This is the working the plans split. The branches before and after it let tests check that
    // the pieces take its place in the list order 3, 7, 5.
    TBranch* w = nullptr;
    TBranch* before = nullptr;
    TBranch* after = nullptr;

    // Node 2 lies off-axis at (100, 40, -20), so interpolated nodes get nonzero Y and Z to check.
    // Node 3 only gives the neighbouring branches an end.
    SplitMine()
    {
        auto* a = new TUzel(&mine, 1);
        a->SetX2D(10.5f);
        a->SetY2D(20);
        auto* b = new TUzel(&mine, 2);
        b->SetX(100);
        b->SetY(40);
        b->SetZ(-20);
        b->SetX2D(110.25f);
        b->SetY2D(-30);
        // The end of the neighbours in the list.
        new TUzel(&mine, 3);
        before = new TBranch(&mine, 3, 1, 3);
        w = new TBranch(&mine, 7, 1, 2);
        after = new TBranch(&mine, 5, 3, 2);
    }
    // By default both numberings continue after the largest number in use, as read by
    // BreakNumberBase.
    TBranchSplitPlan Plan(int n, TBreakNumbering uzels = TBreakNumbering::FromMax,
                          TBreakNumbering branches = TBreakNumbering::FromMax)
    {
        return TBranchSplitPlan(w, n, uzels, branches, BreakNumberBase(mine));
    }
    // A plan with the given split positions.
    TBranchSplitPlan PlanAt(const std::vector<double>& positions)
    {
        // SetPosition holds each node between its neighbours, so a single pass cannot move a node
        // past a neighbour that has not moved yet. For example, with the defaults 1/3 and 2/3 and
        // targets {0.1, 0.2}, the backward pass can only bring node 1 down to 1/3 and then sets
        // node 0 to 0.1; the forward pass then sets node 1 to 0.2.
        TBranchSplitPlan plan = Plan(int(positions.size()));
        for (int i = int(positions.size()) - 1; i >= 0; --i)
            plan.SetPosition(i, positions[size_t(i)]);
        for (int i = 0; i < int(positions.size()); ++i)
            plan.SetPosition(i, positions[size_t(i)]);
        return plan;
    }
};

// Returns object numbers in list order, so whole lists can be compared at once.
std::vector<int> Numbers(const TMineObjectList& list)
{
    std::vector<int> n;
    for (const TMineObject* o : list)
        n.push_back(o->Number());
    return n;
}

// Returns the positions of the pipe's devices in list order, reading each entry as a TDevice.
std::vector<double> Positions(const TPipe& pipe)
{
    std::vector<double> p;
    for (const TMineObject* d : pipe.Devices())
        p.push_back(static_cast<const TDevice*>(d)->Position());
    return p;
}

} // namespace

TEST(BranchSplit, PlanSpreadsTheNodesAndChainsThePieces)
{
    SplitMine m;
    // A straight 100 m working for the lengths.
    static_cast<TUzel*>(m.mine.FindUzel(2))->SetY(0);
    static_cast<TUzel*>(m.mine.FindUzel(2))->SetZ(0);
    const TBranchSplitPlan plan = m.Plan(3);
    ASSERT_EQ(plan.Count(), 3);
    std::vector<double> positions;
    std::vector<int> uzels;
    for (const TBreakUzel& u : plan.Uzels()) {
        positions.push_back(u.Position);
        uzels.push_back(u.Number);
    }
    // n split nodes sit at i / (n + 1), giving 0.25, 0.5 and 0.75 for three. The nodes are
    // numbered on from the largest node number, 3. The first piece keeps the working's number 7
    // and the others take 8, 9 and 10. Each piece runs from one node in the chain 1, 4, 5, 6, 2 to
    // the next.
    EXPECT_EQ(positions, (std::vector<double>{0.25, 0.5, 0.75}));
    EXPECT_EQ(uzels, (std::vector<int>{4, 5, 6}));
    ASSERT_EQ(plan.Branches().size(), 4u);
    const std::vector<std::vector<int>> pieces = {{7, 1, 4}, {8, 4, 5}, {9, 5, 6}, {10, 6, 2}};
    for (int i = 0; i < 4; ++i) {
        const TBreakBranch& b = plan.Branches()[size_t(i)];
        EXPECT_EQ((std::vector<int>{b.Number, b.BeginNumber, b.EndNumber}), pieces[size_t(i)]) << i;
        EXPECT_DOUBLE_EQ(plan.Length(i), 25.0) << i;
    }
    // Point interpolates between the end nodes, so 0.5 of (100, 0, 0) gives (50, 0, 0).
    EXPECT_EQ(plan.Uzels()[1].Point(), (TVector3{50, 0, 0}));

    // No split node: one piece, the whole working. More than ten: ten.
    EXPECT_EQ(m.Plan(0).Branches().size(), 1u);
    EXPECT_DOUBLE_EQ(m.Plan(0).Length(0), 100.0);
    // A count above MaxBreakUzels is cut to it, and a negative count becomes zero.
    EXPECT_EQ(m.Plan(25).Count(), MaxBreakUzels);
    EXPECT_EQ(m.Plan(-3).Count(), 0);
}

TEST(BranchSplit, NumberingFromTheLargestOrTheFreeNumbers)
{
    TMine mine;
    // Nodes 1, 2 and 5 and branches 1 and 3 leave gaps at 3 and 4 for nodes and at 2 for branches,
    // for the Free numbering to find.
    for (int n : {1, 2, 5})
        new TUzel(&mine, n);
    auto* w = new TBranch(&mine, 1, 1, 2);
    new TBranch(&mine, 3, 2, 5);
    // Device numbers share the node numbering but not the largest number.
    auto* gate = new TGate(w, w->Pipes()[pkFire]);
    gate->SetNumber(3);
    auto* air = new TGate(w, w->Pipes()[pkAir]);
    air->SetNumber(6);
    // Gas-pipe devices do not count.
    auto* slit = CreateDevice(w, new TGasPipe(w), dkSlit);
    slit->SetNumber(4);

    struct Case {
        TBreakNumbering uzels, branches;
        std::vector<int> uzelNumbers, branchNumbers;
    };
    using N = TBreakNumbering;
    // FromMax counts on from NextUzel and ignores device numbers, giving 6, 7, 8 even though the
    // air gate holds 6. Free takes the lowest numbers held by no node and no fire or air device: 3
    // is the gate and 5 and 6 are taken, so it gives 4, 7, 8, and the slit's 4 does not block it.
    // For branches, the first piece keeps 1 and the others get 4, 5, 6 (FromMax) or the free 2, 4,
    // 5 (Free).
    const Case cases[] = {
        {N::FromMax, N::FromMax, {6, 7, 8}, {1, 4, 5, 6}},
        {N::Free, N::Free, {4, 7, 8}, {1, 2, 4, 5}},
        {N::Free, N::FromMax, {4, 7, 8}, {1, 4, 5, 6}},
    };
    // NextUzel is the largest node number 5 plus one, and NextBranch is the largest branch number
    // 3 plus one. The device numbers 3 and 6 do not raise either.
    const TBreakNumberBase base = BreakNumberBase(mine);
    EXPECT_EQ(base.NextUzel, 6);
    EXPECT_EQ(base.NextBranch, 4);
    for (const Case& c : cases) {
        const TBranchSplitPlan plan(w, 3, c.uzels, c.branches, base);
        std::vector<int> u, b, ends;
        for (const TBreakUzel& x : plan.Uzels())
            u.push_back(x.Number);
        for (const TBreakBranch& x : plan.Branches()) {
            b.push_back(x.Number);
            ends.push_back(x.EndNumber);
        }
        EXPECT_EQ(u, c.uzelNumbers);
        EXPECT_EQ(b, c.branchNumbers);
        // Each piece ends at the next split node and the last piece at the working's end node 2,
        // whichever numbering was used.
        EXPECT_EQ(ends, (std::vector<int>{c.uzelNumbers[0], c.uzelNumbers[1], c.uzelNumbers[2], 2}));
    }
}

TEST(BranchSplit, EditedNumbersAndDraggedPositionsStayConsistent)
{
    SplitMine m;
    TBranchSplitPlan plan = m.Plan(3);
    // Renumbering a split node renames both the end of the piece before it and the start of the
    // piece after it.
    plan.SetUzelNumber(1, 40);
    EXPECT_EQ(plan.Branches()[1].EndNumber, 40);
    EXPECT_EQ(plan.Branches()[2].BeginNumber, 40);
    plan.SetBranchNumber(2, 77);
    EXPECT_EQ(plan.Branches()[2].Number, 77);

    // Dragging is held between the neighbours, ends included.
    struct Case {
        int node;
        double to, expected;
    };
    // From the defaults 0.25, 0.5 and 0.75, each node is held between its neighbours, with 0 and 1
    // bounding the outer nodes. Node 0 moved to -0.5 gives 0, and moved to 0.6 gives node 1's 0.5.
    // Node 2 moved to 2.0 gives 1. Node 1 moved to 0.1 gives node 0's 0.25. A NaN target leaves
    // node 2 at its lower neighbour's 0.5.
    const Case cases[] = {{0, -0.5, 0}, {0, 0.6, 0.5}, {1, 0.3, 0.3},
                          {2, 2.0, 1},  {2, NAN, 0.5}, {1, 0.1, 0.25}};
    for (const Case& c : cases) {
        TBranchSplitPlan p = m.Plan(3);
        p.SetPosition(c.node, c.to);
        EXPECT_DOUBLE_EQ(p.Uzels()[size_t(c.node)].Position, c.expected) << c.node << " " << c.to;
    }
}

TEST(BranchSplit, ChecksRefuseEndsAndCoincidingNodesAndChangeNothing)
{
    struct Case {
        std::vector<double> positions;
        TBreakCheck check;
    };
    // A position at 0 or 1 gives AtEnd, and two equal positions give Coinciding. When both occur,
    // AtEnd is reported.
    const Case cases[] = {
        {{0.2, 0.6}, TBreakCheck::Ok},
        {{0, 0.6}, TBreakCheck::AtEnd},
        {{0.3, 1}, TBreakCheck::AtEnd},
        {{0.4, 0.4}, TBreakCheck::Coinciding},
        {{0.2, 0.5, 0.5}, TBreakCheck::Coinciding},
        // An end wins over a coincidence elsewhere.
        {{0.3, 0.3, 1}, TBreakCheck::AtEnd},
    };
    for (const Case& c : cases) {
        SplitMine m;
        const TBranchSplitPlan plan = m.PlanAt(c.positions);
        EXPECT_EQ(plan.Check(), c.check);
        // A refused plan must build nothing: no pieces are returned, the branch list is still 3,
        // 7, 5, and no node is added.
        if (c.check == TBreakCheck::Ok)
            continue;
        EXPECT_TRUE(ApplyBranchSplit(plan).empty());
        EXPECT_EQ(Numbers(m.mine.Branches()), (std::vector<int>{3, 7, 5}));
        EXPECT_EQ(m.mine.Uzels().Count(), 3);
    }
    EXPECT_EQ(
        BreakPositionsMessage(),
        QStringLiteral("Совпадают положения двух или более узлов разрыва.\r\nНеобходимо разнести эти узлы"));

    // Nothing to split, or a working that lost an end node.
    SplitMine m;
    // An empty plan applies nothing. Neither does a plan whose working had its end number changed,
    // after the plan was made, to 99, which no node has.
    EXPECT_TRUE(ApplyBranchSplit(m.Plan(0)).empty());
    const TBranchSplitPlan plan = m.Plan(2);
    m.w->SetEndNumber(99);
    EXPECT_TRUE(ApplyBranchSplit(plan).empty());
    EXPECT_EQ(m.mine.Branches().Count(), 3);
}

TEST(BranchSplit, PiecesInheritTheRemarkSeamAndPlanPositionAlone)
{
    // Every stored field of each piece, after splitting a working that was
    // given the unusual values of each pattern (its numbers and ends kept).
    std::vector<std::vector<QByteArray>> pieceFields[2];
    // Two runs copy the unusual values of the two patterns into the working. A field the piece
    // sets itself then shows the same bytes in both runs, while an inherited field follows each
    // run's old working.
    std::vector<QByteArray> oldFields[2];
    const unsigned char patterns[2] = {0x00, 0xC1};
    for (int run = 0; run < 2; ++run) {
        TMine scratch;
        auto* unusual = new TBranch(&scratch, 0, 0, 0);
        ReadUnusualBranch(*unusual, patterns[run]);
        SplitMine m;
        for (int f = 0; f < BranchFieldCount; ++f) {
            const auto field = TBranchField(f);
            // Number and ends are not copied, so the working stays 7 between nodes 1 and 2 and the
            // plan built from SplitMine still applies.
            if (field != TBranchField::Number && field != TBranchField::BeginNumber &&
                field != TBranchField::EndNumber)
                CopyBranchField(*unusual, *m.w, field);
            oldFields[run].push_back(FieldRecord(*m.w, field));
        }
        for (const TBranch* p : ApplyBranchSplit(m.PlanAt({0.25, 0.5, 0.75}))) {
            pieceFields[run].emplace_back();
            for (int f = 0; f < BranchFieldCount; ++f)
                pieceFields[run].back().push_back(FieldRecord(*p, TBranchField(f)));
        }
        ASSERT_EQ(pieceFields[run].size(), 4u);
    }
    // An inherited field is the old working's; any other is the piece's own,
    // whatever the old working held.
    for (int f = 0; f < BranchFieldCount; ++f) {
        const auto field = TBranchField(f);
        // Only Remark, Layer and PlanPosition are inherited, and PieceInherits must report the
        // same three.
        const bool inherited = field == TBranchField::Remark || field == TBranchField::Layer ||
                               field == TBranchField::PlanPosition;
        EXPECT_EQ(PieceInherits(field), inherited) << f;
        for (size_t i = 0; i < 4; ++i) {
            if (inherited) {
                EXPECT_EQ(pieceFields[0][i][size_t(f)], oldFields[0][size_t(f)]) << f << " piece " << i;
                EXPECT_EQ(pieceFields[1][i][size_t(f)], oldFields[1][size_t(f)]) << f << " piece " << i;
            } else {
                // Equal values in both runs show that the piece's value did not come from the old
                // working.
                EXPECT_EQ(pieceFields[0][i][size_t(f)], pieceFields[1][i][size_t(f)]) << f << " piece " << i;
            }
        }
    }
}

TEST(BranchSplit, PiecesReplaceTheWorkingInPlace)
{
    SplitMine m;
    std::vector<QString> calls;
    TBranch* released = nullptr;
    TBranchSplitHooks hooks;
    // Records each schema-list call as its sign, the working's number and the redraw flag.
    hooks.SchemaList = [&](bool add, TBranch* working, bool redraw) {
        calls.push_back(QStringLiteral("%1 %2 %3").arg(add ? "+" : "-").arg(working->Number()).arg(redraw));
    };
    hooks.Release = [&](TBranch* working) { released = working; };
    TBranch* old = m.w;

    const std::vector<TBranch*> pieces = ApplyBranchSplit(m.PlanAt({0.25, 0.5, 0.75}), hooks);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(Numbers(m.mine.Branches()), (std::vector<int>{3, 7, 8, 9, 10, 5}));
    // Each piece is added in order without a redraw, then the old working 7 is removed with redraw
    // set, and Release receives the old object. The pieces take 7's place between 3 and 5, and the
    // new nodes 4, 5 and 6 follow the existing ones.
    EXPECT_EQ(calls, (std::vector<QString>{"+ 7 0", "+ 8 0", "+ 9 0", "+ 10 0", "- 7 1"}));
    EXPECT_EQ(released, old);
    EXPECT_EQ(Numbers(m.mine.Uzels()), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    for (TBranch* p : pieces)
        ASSERT_TRUE(p->BeginNode() && p->EndNode());
    EXPECT_EQ(pieces[0]->BeginNode(), m.mine.FindUzel(1));
    EXPECT_EQ(pieces[3]->EndNode(), m.mine.FindUzel(2));
    // Adjacent pieces share the same node object, not just its number.
    EXPECT_EQ(pieces[1]->BeginNode(), pieces[0]->EndNode());

    // The new nodes lie on the line, in the plan and on the schema.
    const TUzel* mid = m.mine.FindUzel(5);
    // Node 5, at 0.5, lies halfway from (0, 0, 0) to (100, 40, -20), so at (50, 20, -10). On the
    // schema it lies halfway from (10.5, 20) to (110.25, -30), so Y2D is -5. Node 4, at 0.25, has
    // Y 10.
    EXPECT_DOUBLE_EQ(mid->GetX(), 50);
    EXPECT_DOUBLE_EQ(mid->GetY(), 20);
    EXPECT_DOUBLE_EQ(mid->GetZ(), -10);
    EXPECT_EQ(mid->GetX2D(), float(10.5 + (110.25 - 10.5) * 0.5));
    EXPECT_EQ(mid->GetY2D(), -5.0f);
    const TUzel* first = m.mine.FindUzel(4);
    EXPECT_EQ(first->GetX2D(), float(10.5 + (110.25 - 10.5) * 0.25));
    EXPECT_DOUBLE_EQ(first->GetY(), 10);
    // Each piece's label placed from its default angle and distance.
    EXPECT_NE(pieces[2]->NumberLabelOffset(), (TFloatPoint{}));
}

TEST(BranchSplit, WaterPipesAreCutToThePieces)
{
    struct Piece {
        bool laid;
        double begin, end;
    };
    struct Case {
        double begin, end;
        bool present;
        std::vector<double> splits;
        std::vector<Piece> pieces;
    };
    // Extents are fractions of the working and are remapped to fractions of each piece. A pipe
    // from 0.1 to 0.6 split at 0.5 becomes 0.1 / 0.5 = 0.2 to 1 on the first piece and 0 to (0.6 -
    // 0.5) / 0.5 = 0.2 on the second. In the case split at 0.2 and 0.6, the middle piece is 0.4
    // long, so it gets (0.3 - 0.2) / 0.4 = 0.25 to 0.5. A piece the pipe does not reach is not
    // laid and keeps 0 to 1.
    const Case cases[] = {
        {0.1, 0.6, true, {0.5}, {{true, 0.2, 1}, {true, 0, 0.2}}},
        {0, 1, true, {0.25, 0.5}, {{true, 0, 1}, {true, 0, 1}, {true, 0, 1}}},
        // Ends only touching a piece do not lay it there.
        {0.5, 0.9, true, {0.5}, {{false, 0, 1}, {true, 0, 0.8}}},
        {0.1, 0.5, true, {0.5}, {{true, 0.2, 1}, {false, 0, 1}}},
        {0.3, 0.4, true, {0.2, 0.6}, {{false, 0, 1}, {true, 0.25, 0.5}, {false, 0, 1}}},
        {0.1, 0.6, false, {0.5}, {{false, 0, 1}, {false, 0, 1}}},
    };
    for (const Case& c : cases) {
        SplitMine m;
        auto* old = m.w->Pipes().Water(pkDrainage);
        old->SetPresent(c.present);
        old->SetExtent(2, c.end);
        old->SetExtent(1, c.begin);
        old->SetProjected(true);
        old->SetDiameter(219);
        old->SetWall(7);
        old->SetOldPipes(true);
        old->SetResistanceMode(2);
        old->SetFixedResistance(0.75);
        old->SetKoefR(1.2);
        const std::vector<TBranch*> pieces = ApplyBranchSplit(m.PlanAt(c.splits));
        ASSERT_EQ(pieces.size(), c.pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            const TWaterPipe* p = pieces[i]->Pipes().Water(pkDrainage);
            const Piece& e = c.pieces[i];
            SCOPED_TRACE(testing::Message() << c.begin << "-" << c.end << " piece " << i);
            EXPECT_EQ(p->Present(), e.laid);
            EXPECT_NEAR(p->Begin(), e.begin, 1e-12);
            EXPECT_NEAR(p->End(), e.end, 1e-12);
            // The pipe's other settings are copied to every piece, whether or not the pipe is laid
            // there.
            EXPECT_TRUE(p->Projected());
            EXPECT_EQ(p->Diameter(), 219);
            EXPECT_EQ(p->Wall(), 7);
            EXPECT_TRUE(p->OldPipes());
            EXPECT_EQ(p->ResistanceMode(), 2);
            EXPECT_EQ(p->FixedResistance(), 0.75);
            EXPECT_EQ(p->KoefR(), 1.2);
            // The other water pipes stay as a new working has them.
            EXPECT_FALSE(pieces[i]->Pipes().Water(pkFire)->Present());
        }
    }
}

TEST(BranchSplit, DevicesMoveToTheirPiece)
{
    struct Case {
        const char* what;
        double begin, end;
        std::vector<double> devices; // in the order they are installed
        std::vector<double> splits;
        std::vector<std::vector<double>> pieces;
    };
    // Device positions are fractions of the working, remapped onto the piece they fall in. A
    // device at 0.75 with a split at 0.5 lands at (0.75 - 0.5) / 0.5 = 0.5 on the second piece. A
    // device exactly at a split goes to the first piece, at 1, unless the pipe begins there; in
    // that case it goes to the second piece, at 0. Each piece lists its devices by position,
    // whatever order they were installed in.
    const Case cases[] = {
        {"gate at 0.75", 0, 1, {0.75}, {0.5}, {{}, {0.5}}},
        {"sorted by position", 0, 1, {0.8, 0.1, 0.6, 0.3}, {0.5}, {{0.2, 0.6}, {0.2, 0.6}}},
        {"at the split on a pipe through it", 0, 1, {0.5}, {0.5}, {{1}, {}}},
        {"at the split where the pipe ends", 0.1, 0.5, {0.5}, {0.5}, {{1}, {}}},
        {"at the split where the pipe begins", 0.5, 0.9, {0.5, 0.7}, {0.5}, {{}, {0, 0.4}}},
        {"at both working ends", 0, 1, {0, 1}, {0.25, 0.75}, {{0}, {}, {1}}},
        {"three pieces", 0, 1, {0.05, 0.5, 0.95}, {0.25, 0.75}, {{0.2}, {0.5}, {0.8}}},
    };
    for (const Case& c : cases) {
        SplitMine m;
        auto* fire = m.w->Pipes().Water(pkFire);
        fire->SetPresent(true);
        for (double p : c.devices) {
            auto* g = new TGate(m.w, fire);
            g->SetPosition(p);
        }
        fire->SetExtent(1, c.begin);
        fire->SetExtent(2, c.end);
        // Moving the devices must keep the mine's fire-pipe device list the same length, with none
        // lost or duplicated.
        const int fireDevices = m.mine.DeviceLists(pkFire).Count();
        const std::vector<TBranch*> pieces = ApplyBranchSplit(m.PlanAt(c.splits));
        ASSERT_EQ(pieces.size(), c.pieces.size()) << c.what;
        for (size_t i = 0; i < pieces.size(); ++i) {
            const std::vector<double> got = Positions(*pieces[i]->Pipes().Water(pkFire));
            ASSERT_EQ(got.size(), c.pieces[i].size()) << c.what << " piece " << i;
            for (size_t d = 0; d < got.size(); ++d)
                EXPECT_NEAR(got[d], c.pieces[i][d], 1e-12) << c.what << " piece " << i;
            // Each device's Branch must now point to the piece that holds it.
            for (const TMineObject* d : pieces[i]->Pipes().Water(pkFire)->Devices())
                EXPECT_EQ(static_cast<const TDevice*>(d)->Branch(), pieces[i]);
        }
        EXPECT_EQ(m.mine.DeviceLists(pkFire).Count(), fireDevices) << c.what;
    }
}

TEST(BranchSplit, GasPipesGoWithTheOldWorking)
{
    SplitMine m;
    // The slit on the gas pipe leaves the mine's gas device list once the working is split away.
    // The air gate moves to the first piece, and each piece has 3 pipes.
    auto* gas = new TGasPipe(m.w);
    CreateDevice(m.w, gas, dkSlit)->SetPosition(0.3);
    new TGate(m.w, m.w->Pipes()[pkAir]);
    ASSERT_EQ(m.mine.DeviceLists(pkGas).Count(), 1);
    const std::vector<TBranch*> pieces = ApplyBranchSplit(m.PlanAt({0.5}));
    ASSERT_EQ(pieces.size(), 2u);
    for (TBranch* p : pieces)
        EXPECT_EQ(p->Pipes().Count(), 3);
    EXPECT_EQ(m.mine.DeviceLists(pkGas).Count(), 0);
    EXPECT_EQ(m.mine.DeviceLists(pkAir).Count(), 1);
    EXPECT_EQ(pieces[0]->Pipes().Water(pkAir)->Devices().Count(), 1);
}
