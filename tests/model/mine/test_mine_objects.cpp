/*
 * Tests how the nodes and workings of a mine link by number and what the model keeps consistent
 * around that. Each end of a working links to the first node in the node list's current order with
 * that number, and links move as nodes are created, renumbered, reordered or deleted; a long
 * randomised run then compares the lookup indexes with plain scans. Further tests cover plan and
 * schema coordinates, the mine bounds, the change kind each setter reports, the errors for null
 * owners and coordinate setters, hint texts, working geometry and label placement, copying through
 * the stored record, and the field list of a working.
 */
#include "tests/model/support/MineTestSupport.h"

#include "model/mine/Layers.h"
#include "model/mine/MineErrors.h"
#include "model/mine/Pipe.h"
#include "model/mine/TextBlock2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

using Objs = std::vector<const TMineObject*>;

// ---- linking by number -------------------------------------------------------

TEST(MineLinking, FirstNodeWithTheNumberHoldsTheWorkingInEveryOrderOfCreation)
{
    // Orders of creating node A (5), node B (5) and working W (5-7).
    const char* orders[] = {"ABW", "AWB", "WAB"};
    for (const char* order : orders) {
        SCOPED_TRACE(order);
        TMine mine;
        TUzel* a = nullptr;
        TUzel* b = nullptr;
        TBranch* w = nullptr;
        // Creates A, B and W in the order the string names, so the same checks run for each order.
        for (const char* c = order; *c; ++c) {
            if (*c == 'A')
                a = new TUzel(&mine, 5);
            else if (*c == 'B')
                b = new TUzel(&mine, 5);
            else
                w = new TBranch(&mine, 1, 5, 7);
        }
        // In every order A, made before B, holds the begin end; end 7 has no node yet and stays
        // unlinked.
        EXPECT_EQ(w->BeginNode(), a);
        EXPECT_EQ(w->EndNode(), nullptr);
        EXPECT_EQ(Items(a->Branches()), Objs{w});
        EXPECT_EQ(b->BranchCount(), 0);

        delete a; // hands the working to B
        EXPECT_EQ(w->BeginNode(), b);
        EXPECT_EQ(Items(b->Branches()), Objs{w});
        // A node made later claims the open end that names its number.
        auto* seven = new TUzel(&mine, 7);
        EXPECT_EQ(w->EndNode(), seven);
        // Deleting the working takes it out of both nodes' incident lists.
        delete w;
        EXPECT_EQ(b->BranchCount(), 0);
        EXPECT_EQ(seven->BranchCount(), 0);
    }
}

TEST(MineLinking, RenumberingReleasesAndClaims)
{
    TMine mine;
    TUzel* a = new TUzel(&mine, 5);
    TUzel* b = new TUzel(&mine, 5);
    TBranch* w5 = new TBranch(&mine, 1, 5, 9);
    // W6 begins at 8 and ends at 6, and neither node exists yet.
    TBranch* w6 = new TBranch(&mine, 2, 8, 6); // no node 6 yet
    EXPECT_EQ(w6->EndNode(), nullptr);

    a->SetNumber(6);
    EXPECT_EQ(w5->BeginNode(), b);         // the next node numbered 5 took it
    EXPECT_EQ(w6->EndNode(), a);           // and A claimed the free working naming 6
    EXPECT_EQ(Items(a->Branches()), Objs{w6});
    EXPECT_EQ(Items(b->Branches()), Objs{w5});

    // Renumbering back: B keeps W5 (it is linked), A only loses W6.
    a->SetNumber(5);
    EXPECT_EQ(w5->BeginNode(), b);
    // Renumbering away takes W6's end with it, and no other node 6 exists to take it over.
    EXPECT_EQ(w6->EndNode(), nullptr);
    EXPECT_EQ(a->BranchCount(), 0);

    // A working's end set to a number two nodes hold links the first in the list.
    w6->SetEndNumber(5);
    EXPECT_EQ(w6->EndNode(), a);
}

TEST(MineLinking, WorkingFromANodeToItselfAppearsTwice)
{
    TMine mine;
    TUzel* four = new TUzel(&mine, 4);
    TBranch* loop = new TBranch(&mine, 1, 4, 4);
    TBranch* other = new TBranch(&mine, 2, 4, 5);
    // The loop is listed once per end, so node 4 counts three incident workings.
    EXPECT_EQ(Items(four->Branches()), (Objs{loop, loop, other}));
    EXPECT_EQ(four->BranchCount(), 3);
    loop->SetEndNumber(5);
    // Moving one end leaves a single entry for the loop, now listed after the other working.
    EXPECT_EQ(Items(four->Branches()), (Objs{other, loop}));
    delete loop;
    EXPECT_EQ(Items(four->Branches()), Objs{other});

    // A node made after the working claims both of its ends.
    TBranch* late = new TBranch(&mine, 3, 6, 6);
    TUzel* six = new TUzel(&mine, 6);
    EXPECT_EQ(Items(six->Branches()), (Objs{late, late}));
}

// Both ends in one step leave what the two setters leave: links, incident
// lists, label placement, changes reported and later claims by new nodes,
// also where a node numbered 0 or the old end exists on the way.
TEST(MineLinking, BothEndsAtOnceAsTheTwoSetters)
{
    struct TCase {
        const char* name;
        std::vector<int> nodes;
        int oldBegin, oldEnd, begin, end;
    } cases[] = {
        {"fresh", {1, 2}, 0, 0, 1, 2},
        {"node zero", {0, 1, 2}, 0, 0, 1, 2},
        {"end missing after node zero", {0, 1}, 0, 0, 1, 9},
        {"old end exists", {1, 2, 3}, 3, 3, 1, 2},
        {"to itself", {4}, 0, 0, 4, 4},
        {"begin unchanged", {1, 2, 3}, 1, 3, 1, 2},
        {"nothing linked", {}, 0, 0, 7, 8},
    };
    // The state compared: linked end numbers (-1 when unlinked), the number label offset, every
    // node's incident count and the caption offset of the fire pipe's first part.
    auto state = [](TMine& mine, TBranch* w) {
        std::vector<double> out{double(w->BeginNode() ? w->BeginNode()->Number() : -1),
                                double(w->EndNode() ? w->EndNode()->Number() : -1),
                                w->NumberLabelOffset().X, w->NumberLabelOffset().Y};
        for (TMineObject* o : mine.Uzels())
            out.push_back(static_cast<TUzel*>(o)->BranchCount());
        const TWaterPipePart* part = w->Pipes().Water(pkFire)->FirstWaterPart();
        out.push_back(part->CaptionOffset().X);
        out.push_back(part->CaptionOffset().Y);
        return out;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> results[2];
        int changes[2] = {0, 0};
        for (int way = 0; way < 2; ++way) {
            TMine mine;
            double x = 0;
            // Nodes sit at distinct points on a parabola (40, 32), (80, 128), (120, 288), so label
            // and caption offsets depend on which node got linked.
            for (int n : c.nodes) {
                TUzel* u = new TUzel(&mine, n);
                u->SetX(x += 40);
                u->SetY(x * x / 50);
            }
            TBranch* w = new TBranch(&mine, 1, c.oldBegin, c.oldEnd);
            // Only notifications fired during the end change are counted, the same way in both
            // runs.
            mine.SetOnChange([&](TMine*, int) { ++changes[way]; });
            if (way == 0) {
                w->SetBeginNumber(c.begin);
                w->SetEndNumber(c.end);
            } else {
                w->SetEndNumbers(c.begin, c.end);
            }
            mine.SetOnChange(nullptr);
            // Nodes made afterwards claim the ends still open.
            new TUzel(&mine, c.begin);
            new TUzel(&mine, c.end);
            results[way] = state(mine, w);
        }
        // Setting both ends at once must leave the same state and report the same number of
        // changes as the two setters.
        EXPECT_EQ(results[0], results[1]);
        EXPECT_EQ(changes[0], changes[1]);
    }
}

TEST(MineLinking, FirstInListOrderFollowsAReorderedNodeList)
{
    ResetSortDirections();
    TMine mine;
    TUzel* a = Node(mine, 5, 10);
    TUzel* b = Node(mine, 5, 20);
    mine.Uzels().SortBy(1, true); // X descending: B first
    // Resetting right after the sort keeps this test's toggle out of the shared direction other
    // tests start from.
    ResetSortDirections();
    ASSERT_EQ(mine.Uzels()[0], b);
    // Both ends of the 5-5 working go to B, now first in list order, not to A, which was made
    // first.
    TBranch* w = new TBranch(&mine, 1, 5, 5);
    EXPECT_EQ(w->BeginNode(), b);
    EXPECT_EQ(mine.FindUzel(5), b);
    EXPECT_EQ(mine.Uzels().IndexOfNumber(5), 0);
    // Searching from index 1 finds A, the second node numbered 5.
    EXPECT_EQ(mine.Uzels().IndexOfNumber(5, 1), 1);
    // With B gone both ends fall to A.
    delete b;
    EXPECT_EQ(w->BeginNode(), a);
    EXPECT_EQ(w->EndNode(), a);
}

TEST(MineLinking, IndexesAgreeWithAScanAfterRandomEdits)
{
    // Random creation, renumbering, reordering and deletion; every lookup
    // must give what a scan of the lists gives.
    TMine mine;
    // A fixed seed makes the 3000 steps repeat exactly.
    std::mt19937 rng(7);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int step = 0; step < 3000; ++step) {
        // Ops 0-2 add a node and 3-5 a working, 6 renumbers a node, 7 moves a begin end, 8
        // deletes, 9 reorders. Both lists hold at least three objects before any op that indexes
        // into them, and numbers are drawn from 0..19.
        const int op = pick(10);
        auto& uzels = mine.Uzels();
        auto& branches = mine.Branches();
        if (op < 3 || uzels.Count() < 3)
            new TUzel(&mine, pick(20));
        else if (op < 6 || branches.Count() < 3)
            new TBranch(&mine, pick(20), pick(20), pick(20));
        else if (op == 6)
            uzels[pick(uzels.Count())]->SetNumber(pick(20));
        else if (op == 7)
            branches[pick(branches.Count())]->SetBeginNumber(pick(20));
        else if (op == 8) {
            if (pick(2))
                delete uzels[pick(uzels.Count())];
            else
                delete branches[pick(branches.Count())];
        } else if (pick(2)) {
            uzels.Exchange(pick(uzels.Count()), pick(uzels.Count()));
        } else {
            branches.Move(pick(branches.Count()), pick(branches.Count()));
        }
    }
    const auto& uzels = mine.Uzels();
    // After exchanges, moves and deletions each object's stored index must equal its position.
    for (int i = 0; i < uzels.Count(); ++i)
        ASSERT_EQ(uzels[i]->GetIndex(), i);
    for (int i = 0; i < mine.Branches().Count(); ++i)
        ASSERT_EQ(mine.Branches()[i]->GetIndex(), i);
    for (int n = 0; n < 20; ++n) {
        int first = -1;
        for (int i = 0; i < uzels.Count() && first < 0; ++i)
            if (uzels[i]->Number() == n)
                first = i;
        ASSERT_EQ(mine.Uzels().IndexOfNumber(n), first) << n;
        // The qualified call bypasses the list's override and runs the base search, so both must
        // agree for a start index other than 0.
        ASSERT_EQ(mine.Uzels().IndexOfNumber(n, 3), mine.Uzels().TMineObjectList::IndexOfNumber(n, 3));
        ASSERT_EQ(mine.Branches().IndexOfNumber(n, 2),
                  mine.Branches().TMineObjectList::IndexOfNumber(n, 2));
    }
    // Every linked end is a node with that number and lists the working; an
    // unlinked end names a number no node has (one would have claimed it).
    for (const TMineObject* o : mine.Branches()) {
        const auto* b = static_cast<const TBranch*>(o);
        for (int side = 0; side < 2; ++side) {
            const TUzel* end = side == 0 ? b->BeginNode() : b->EndNode();
            const int number = side == 0 ? b->BeginNumber() : b->EndNumber();
            if (end) {
                ASSERT_EQ(end->Number(), number);
                ASSERT_TRUE(end->Branches().Contains(b));
            } else {
                ASSERT_EQ(mine.FindUzel(number), nullptr);
            }
        }
    }
    // The reverse check: every working a node lists really has that node at one of its ends.
    for (int i = 0; i < uzels.Count(); ++i)
        for (const TMineObject* o : uzels[i]->Branches()) {
            const auto* b = static_cast<const TBranch*>(o);
            ASSERT_TRUE(b->BeginNode() == uzels[i] || b->EndNode() == uzels[i]);
        }
}

// ---- coordinates and bounds ----------------------------------------------------

TEST(MineNodes, PlanCoordinatesSetTheSchemaPointUntilMoved)
{
    TMine mine;
    TUzel* u = new TUzel(&mine, 1);
    // Plan X and Y are copied to the schema point rounded half to even: 10.5 gives 10, 11.5 gives
    // 12 and -2.5 gives -2; Z leaves the schema point alone.
    u->SetX(10.5);
    EXPECT_EQ(u->GetX2D(), 10.0f);
    u->SetX(11.5);
    EXPECT_EQ(u->GetX2D(), 12.0f);
    u->SetY(-2.5);
    EXPECT_EQ(u->GetY2D(), -2.0f);
    u->SetZ(7.5);
    EXPECT_EQ(u->GetX2D(), 12.0f);
    // Once the node is marked as moved on the schema, plan coordinates no longer reach the schema
    // point.
    u->SetMovedOnSchema(true);
    u->SetX(20.5);
    EXPECT_EQ(u->GetX2D(), 12.0f);
    EXPECT_EQ(u->GetX(), 20.5);
}

TEST(MineNodes, BoundsFollowTheRecalculationRule)
{
    TMine mine;
    // An empty mine holds the sentinel bounds, the minimum at 3.4e38 and the maximum at -3.4e38.
    EXPECT_EQ(mine.MinX(), 3.4e38);
    EXPECT_EQ(mine.MaxX(), -3.4e38);
    EXPECT_EQ(mine.MinZ(), 3.4e38);

    TUzel* a = Node(mine, 1, 1, 0, 0);
    Node(mine, 2, 10, 0, 0);
    TUzel* c = Node(mine, 3, 5, 0, 0);
    EXPECT_EQ(mine.MinX(), 1);
    EXPECT_EQ(mine.MaxX(), 10);

    new TUzel(&mine, 4); // at X 0, but no setter ran: bounds stay
    EXPECT_EQ(mine.MinX(), 1);
    c->SetX(7); // inside the bounds: no recalculation
    EXPECT_EQ(mine.MinX(), 1);
    a->SetX(3); // the node at the minimum moves inward: recalculated
    EXPECT_EQ(mine.MinX(), 0);
    c->SetX(-4); // beyond the minimum
    EXPECT_EQ(mine.MinX(), -4);
    c->SetZ(std::nan("")); // NaN widens nothing
    EXPECT_EQ(mine.MinZ(), 0);
    EXPECT_EQ(mine.MaxZ(), 0);

    // Deleting a node leaves the bounds alone; RecalcBounds over the nodes left (at X 3, 10 and 0)
    // gives 0 and 10.
    delete c;
    mine.RecalcBounds();
    EXPECT_EQ(mine.MinX(), 0);
    EXPECT_EQ(mine.MaxX(), 10);
}

// ---- change notification ----------------------------------------------------------

TEST(MineChanges, EverySetterReportsItsKindOnlyOnAChange)
{
    TMine mine;
    TUzel* u = new TUzel(&mine, 1);
    TBranch* b = new TBranch(&mine, 1, 1, 2);
    TLayer* layer = new TLayer(&mine);
    TChangeLog log(mine);
    struct Case {
        const char* name;
        std::function<void()> set;
        int kind;
    };
    // Kind 1 covers numbers, end numbers, plan coordinates and the surface flag; kind 0 covers
    // schema placement, labels, remarks and everything on the mine and the seam.
    const Case cases[] = {
        {"node number", [&] { u->SetNumber(3); }, 1},
        {"node X", [&] { u->SetX(1.5); }, 1},
        {"node Y", [&] { u->SetY(1.5); }, 1},
        {"node Z", [&] { u->SetZ(1.5); }, 1},
        {"node surface", [&] { u->SetSurface(true); }, 1},
        {"node X2D", [&] { u->SetX2D(4); }, 0},
        {"node Y2D", [&] { u->SetY2D(4); }, 0},
        {"node label hidden", [&] { u->SetLabelHidden(1); }, 0},
        {"node result shown", [&] { u->SetResultShown(true); }, 0},
        {"working number", [&] { b->SetNumber(9); }, 1},
        {"working begin", [&] { b->SetBeginNumber(3); }, 1},
        {"working end", [&] { b->SetEndNumber(4); }, 1},
        {"working remark", [&] { b->SetRemark(QStringLiteral("вентиляционный")); }, 0},
        {"working seam", [&] { b->SetLayerIndex(0); }, 0},
        {"working plan position", [&] { b->SetPLFIndex(2); }, 0},
        {"working air flow", [&] { b->SetAirFlow(12.5); }, 0},
        {"working result shown", [&] { b->SetResultShown(false); }, 0},
        {"working label hidden", [&] { b->SetLabelHidden(1); }, 0},
        {"mine name", [&] { mine.SetName(QStringLiteral("Шахта")); }, 0},
        {"mine description", [&] { mine.SetDescription(QStringLiteral("текст")); }, 0},
        {"mine central point", [&] { mine.SetCentralPoint(2, 100); }, 0},
        {"seam name", [&] { layer->SetName(QStringLiteral("К-1")); }, 0},
        {"seam colour", [&] { layer->SetColor(0x123456); }, 0},
        {"seam visible", [&] { layer->SetVisible(false); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the flag first shows that each change sets it again.
        mine.SetModified(false, 0);
        c.set();
        EXPECT_EQ(log.Take(), std::vector<int>{c.kind});
        EXPECT_TRUE(mine.Modified());
        c.set(); // the same value again
        EXPECT_EQ(log.Take(), std::vector<int>{});
    }
    // Placing without notification.
    u->SetMovedOnSchema(true);
    u->SetSelected(true);
    u->SetSelected(false);
    b->SetLabelAuto(false);
    EXPECT_EQ(log.Take(), std::vector<int>{});
    // List membership is kind 0: a new node joins its list, a seam also
    // reports itself.
    auto* u2 = new TUzel(&mine, 50);
    // Making a node reports only its joining the list.
    EXPECT_EQ(log.Take(), std::vector<int>{0});
    new TLayer(&mine);
    EXPECT_EQ(log.Take(), (std::vector<int>{0, 0}));
    delete u2;
    EXPECT_EQ(log.Take(), std::vector<int>{0});
    // Clearing the modified flag itself reports nothing.
    mine.SetModified(false, 1);
    EXPECT_EQ(log.Take(), std::vector<int>{});
}

// ---- errors ------------------------------------------------------------------------

TEST(MineErrors, NullOwnersAndCoordinateSetters)
{
    const QString owner = QStringLiteral("Параметр Owner не может быть nil");
    // Returns the EOwnerError message, or an empty string when nothing is thrown, so a missing
    // throw fails the comparison.
    auto ownerText = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const EOwnerError& e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(ownerText([] { TUzel u(nullptr, 1); }), owner);
    EXPECT_EQ(ownerText([] { TBranch b(nullptr, 1, 2, 3); }), owner);
    EXPECT_EQ(ownerText([] { TLayer l(nullptr); }), owner);
    EXPECT_EQ(ownerText([] { TPLFPosition p(nullptr); }), owner);
    EXPECT_EQ(ownerText([] { TUzelList l(nullptr); }), owner);
    EXPECT_EQ(ownerText([] { TInfoBranchList l(nullptr); }), owner);
    EXPECT_EQ(ownerText([] { TSelectionList l(nullptr); }), owner);
    // The text block list refuses a null owner with EMineError and a message of its own.
    try {
        TTextBlock2DList list(nullptr, true);
        ADD_FAILURE();
    } catch (const EMineError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("constructor TTextBlock2DList.Create: параметр aOwner не должен быть равен nil"));
    }

    TMine mine;
    TBranch* b = new TBranch(&mine, 1, 2, 3);
    TLayer* layer = new TLayer(&mine);
    const QString coords = QStringLiteral("Установка координат для элементов этого типа недопустима");
    // Workings and seams refuse every coordinate setter with the same message, and the seam's X
    // stays 0.
    for (TMineObject* o : {static_cast<TMineObject*>(b), static_cast<TMineObject*>(layer)}) {
        const std::function<void()> setters[] = {[&] { o->SetX(1); }, [&] { o->SetY(1); },
                                                 [&] { o->SetZ(1); }, [&] { o->SetX2D(1); },
                                                 [&] { o->SetY2D(1); }};
        for (const auto& set : setters) {
            try {
                set();
                ADD_FAILURE();
            } catch (const EMineError& e) {
                EXPECT_EQ(e.Message(), coords);
            }
        }
    }
    EXPECT_EQ(layer->GetX(), 0);
    // A pipe part has none of the operations.
    EXPECT_THROW(b->Pipes()[0]->FirstPart()->GetX(), EAbstractError);
    // Asking an empty node list for item 0 throws EListError.
    EXPECT_THROW(mine.Uzels().Items(0), EListError);
}

// ---- hints and working geometry -------------------------------------------------------

TEST(MineHints, NodeAndWorkingTextsWithLfCrSeparators)
{
    // Held for the whole test, while hints with dot decimals are compared.
    TCLocale c;
    TMine mine;
    TUzel* a = Node(mine, 12, 1.2, -3, 100);
    Node(mine, 13, 1.2, 4, 107);
    a->SetSurface(true);
    TBranch* w = new TBranch(&mine, 7, 12, 13);
    w->SetRemark(QStringLiteral("сбойка"));
    // Lines are separated by LF then CR, and coordinates show one decimal, so -3 reads "-3.0".
    EXPECT_EQ(a->GetHint(true), QStringLiteral("Узел № 12\n\rX: 1.2\n\rY: -3.0\n\rZ: 100.0\n\r"
                                               "Поверхностный: Да\n\rИнцидентные ветви: 1"));
    // The ends differ by 7 in Y and 7 in Z: length is the square root of 98, about 9.9, and the
    // slope 45 degrees.
    const QString base = QStringLiteral(
        "Выработка № 7\n\rНач. узел: 12\n\rКонеч. узел: 13\n\rДлина: 9.9\n\rУгол наклона: 45.0");
    EXPECT_EQ(w->GetHint(false), base);
    // With the flag set, a blank line and the remark follow the base text.
    EXPECT_EQ(w->GetHint(true), base + QStringLiteral("\n\r\n\rКомментарий: \n\rсбойка"));
    EXPECT_EQ(w->GetHint(false).split(QStringLiteral("\n\r")).size(), 5);
}

TEST(MineWorkings, GeometryFromTheEndNodes)
{
    TMine mine;
    TBranch* w = new TBranch(&mine, 1, 1, 2);
    // With neither end linked, length, angle and position are all 0.
    EXPECT_EQ(w->Length(), 0);
    EXPECT_EQ(w->Angle(), 0);
    EXPECT_EQ(w->GetX(), 0);
    EXPECT_EQ(w->NumberLabelOffset(), (TFloatPoint{0, 0})); // not placed yet
    Node(mine, 1, 0, 0, 10);
    Node(mine, 2, 0, 0, 0);
    EXPECT_EQ(w->Length(), 10);
    EXPECT_EQ(w->Angle(), 90); // vertical, the higher end first
    // The working's Z is the midpoint of its ends, 10 and 0.
    EXPECT_EQ(w->GetZ(), 5);
    TBranch* level = new TBranch(&mine, 2, 2, 3);
    Node(mine, 3, 30, 40, 0);
    // The ends differ by 30 and 40 at level height, so length 50 and slope 0; halfway along, X is
    // 15.
    EXPECT_EQ(level->Length(), 50);
    EXPECT_EQ(level->Angle(), 0);
    EXPECT_EQ(level->PointAt(0.5).X, 15);
    EXPECT_EQ(level->Point2DAt(1).Y, 40);

    // Both ends linked through the working: the label is placed with angle
    // 90 and distance 15, numbers below the working by default.
    TBranch* placed = new TBranch(&mine, 3, 2, 3);
    // Direction 306.87 degrees (y up), angle 90 + 180: table entry 217.
    EXPECT_NEAR(placed->NumberLabelOffset().X, -11.98, 0.01);
    EXPECT_NEAR(placed->NumberLabelOffset().Y, 9.03, 0.01);
    EXPECT_EQ(placed->LabelAngle(), 90);
    EXPECT_EQ(placed->LabelDist(), 15);
}

TEST(MineObjects, CopyingThroughTheRecordLinksInTheDestination)
{
    TMine from, to;
    TUzel* src = Node(from, 8, 1.5, 2.5, -3);
    src->SetSurface(true);
    // This working names node 8, which the destination mine does not have yet.
    TBranch* waiting = new TBranch(&to, 1, 8, 9);
    TUzel* dst = new TUzel(&to, 0);
    // The copy renumbers the destination node to 8, so it claims the waiting working, and its
    // surface flag puts it into the surface node list.
    CopyMineObject(dst, src);
    EXPECT_EQ(dst->Number(), 8);
    EXPECT_EQ(dst->GetY(), 2.5);
    EXPECT_TRUE(dst->Surface());
    EXPECT_EQ(waiting->BeginNode(), dst);
    EXPECT_EQ(to.SurfaceUzels().Count(), 1);
}

TEST(BranchFields, TheListCarriesEveryStoredValue)
{
    TMine mine;
    // The record of a working left at defaults is the baseline each field is measured against.
    const QByteArray fresh = BranchRecord(*new TBranch(&mine, 0, 0, 0));
    std::vector<bool> stored(BranchFieldCount, false);
    // Two different patterns, so that each field differs from its default under at least one of
    // them.
    for (unsigned char pattern : {0x00, 0xC1}) {
        auto* unusual = new TBranch(&mine, 1, 2, 3);
        ReadUnusualBranch(*unusual, pattern);
        auto* copy = new TBranch(&mine, 4, 5, 6);
        // Copies one field at a time through the list; a field counts as stored once the record of
        // that field alone differs from the baseline.
        for (int f = 0; f < BranchFieldCount; ++f) {
            CopyBranchField(*unusual, *copy, TBranchField(f));
            if (FieldRecord(*unusual, TBranchField(f)) != fresh)
                stored[size_t(f)] = true;
        }
        // A value the record holds that the list does not name stays behind.
        EXPECT_EQ(BranchRecord(*copy), BranchRecord(*unusual)) << int(pattern);
        // Label angle and distance are compared directly as well as through the record.
        EXPECT_EQ(copy->LabelAngle(), unusual->LabelAngle());
        EXPECT_EQ(copy->LabelDist(), unusual->LabelDist());
    }
    // And every name is a stored value.
    for (int f = 0; f < BranchFieldCount; ++f)
        EXPECT_TRUE(stored[size_t(f)]) << f;
}
