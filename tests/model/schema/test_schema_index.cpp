// The index against a brute-force filter: every working a drawing or a hit
// test could accept for a rectangle is among the candidates, in draw order,
// whatever happened to the points and the visible list in between.
#include "model/schema/SchemaIndex.h"

#include "model/mine/DeviceKinds.h"
#include "model/mine/Pipe.h"
#include "model/schema/SchemaGeometry.h"
#include "model/schema/SchemaView.h"
#include "tests/model/schema/SchemaTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

namespace {

// The padding passed to Query; Accepts grows the rectangle by it on each side.
constexpr double kPad = 3;

// A random document from a fixed seed, so each seed builds the same mine and draws the same
// queries.
struct TRandomMine {
    TDocumentState doc;
    std::mt19937 rnd;
    int nextUzel = 1, nextBranch = 1;

    explicit TRandomMine(unsigned seed) : rnd(seed) { }
    // A uniform real in [a, b) and a uniform integer in [a, b], both from the one generator.
    double U(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rnd); }
    int I(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rnd); }

    void Fill(int nodes, int workings)
    {
        // Nodes spread over -500..3000 by -500..2000 with random label offsets and extents. About
        // one in 61 gets a NaN X.
        for (int i = 0; i < nodes; ++i) {
            TUzel* u = AddUzelAt(doc, nextUzel++, U(-500, 3000), U(-500, 2000));
            u->SetNumberLabelOffset({U(-40, 40), U(-40, 40)});
            u->SetLabelExtents(I(0, 30), I(0, 12), I(0, 40), I(0, 12));
            if (I(0, 60) == 0)
                u->SetX2D(float(NAN));
        }
        for (int i = 0; i < workings; ++i)
            AddWorking();
    }
    TBranch* AddWorking()
    {
        // Ends are picked among the existing node numbers, except that one in 21 ends at n + 1000,
        // which no node has.
        const int n = nextUzel - 1;
        // Some end in a node that does not exist.
        TBranch* w = AddBranch(doc, nextBranch++, I(1, n), I(0, 20) == 0 ? n + 1000 : I(1, n));
        w->SetNumberLabelOffset({U(-60, 60), U(-60, 60)});
        // One working in five gets a present fire pipe with a gate at a random position and with a
        // random label box.
        if (I(0, 4) == 0) {
            TPipe* fire = w->Pipes()[0];
            static_cast<TWaterPipe*>(fire)->SetPresent(true);
            TDevice* d = new TGate(w, fire);
            d->SetPosition(U(0, 1));
            d->SetLabelOffset({U(-80, 80), U(-80, 80)});
            d->SetLabelExtents(I(0, 50), I(0, 14));
        }
        return w;
    }
};

// The bounds are compared inclusively, so rectangles that only touch at an edge still count as
// meeting.
bool Meets(const TFloatRect& a, const TFloatRect& b)
{
    return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

// A box of half sizes hw and hh centred on c; zero half sizes give a single point.
TFloatRect Around(const TFloatPoint& c, double hw, double hh)
{
    return {c.X - hw, c.Y - hh, c.X + hw, c.Y + hh};
}

// What a drawing would accept: the segment's box grown by the pad, or a
// label box of the working, its end nodes or its devices.
bool Accepts(const TSchemaView& v, const TBranch* w, const TFloatRect& r)
{
    const TUzel* b = w->BeginNode();
    const TUzel* e = w->EndNode();
    // Workings without both end nodes, or with a non-finite screen point, are never accepted.
    if (!b || !e)
        return false;
    const TFloatPoint p = v.UzelScreenPoint(b), q = v.UzelScreenPoint(e);
    if (!std::isfinite(p.X + p.Y + q.X + q.Y))
        return false;
    // Label offsets and half sizes are multiplied by the view's label scale, around an anchor in
    // screen coordinates.
    const double s = v.LabelScale();
    TFloatRect seg{std::min(p.X, q.X), std::min(p.Y, q.Y), std::max(p.X, q.X), std::max(p.Y, q.Y)};
    TFloatRect grown{r.Left - kPad, r.Top - kPad, r.Right + kPad, r.Bottom + kPad};
    if (Meets(seg, grown))
        return true;
    auto label = [&](const TFloatPoint& anchor, const TFloatPoint& off, double hw, double hh) {
        return Meets(Around({anchor.X + off.X * s, anchor.Y + off.Y * s}, hw * s, hh * s), grown);
    };
    for (const TUzel* u : {b, e}) {
        const TFloatPoint a = v.UzelScreenPoint(u);
        if (label(a, u->NumberLabelOffset(), u->NumberLabelExtent(0) / 2.0, u->NumberLabelExtent(1) / 2.0) ||
            label(a, u->ResultLabelOffset(), u->ResultLabelExtent(0) / 2.0, u->ResultLabelExtent(1) / 2.0))
            return true;
    }
    // The working's own number label is taken as a point: the segment's midpoint plus its scaled
    // offset.
    if (label({(p.X + q.X) / 2, (p.Y + q.Y) / 2}, w->NumberLabelOffset(), 0, 0))
        return true;
    for (TMineObject* o : w->Pipes()[0]->Devices()) {
        auto* d = static_cast<TDevice*>(o);
        // A device sits at fraction t from begin to end; for example, t = 0.25 on (0,0)-(100,0)
        // anchors its label at 25, 0.
        const double t = d->Position();
        if (label({p.X + (q.X - p.X) * t, p.Y + (q.Y - p.Y) * t}, d->LabelOffset(), d->LabelExtent(0) / 2.0,
                  d->LabelExtent(1) / 2.0))
            return true;
    }
    return false;
}

// Each round picks a random zoom, scroll and rectangle. The candidates must follow visible-list
// order and include every working Accepts takes; extra candidates are allowed.
void CheckQueries(TRandomMine& m, TSchemaView& v, int rounds)
{
    std::vector<TBranch*> got;
    std::vector<TUzel*> nodes;
    const std::vector<TBranch*>& visible = v.VisibleBranches();
    for (int k = 0; k < rounds; ++k) {
        v.SetZoom(m.U(0.05, 4));
        v.UpdateScrollBars();
        v.ScrollTo(m.I(0, 8000), m.I(0, 6000));
        const double x = m.U(-100, 1500), y = m.U(-100, 1000);
        const TFloatRect r{x, y, x + m.U(0, 600), y + m.U(0, 400)};
        v.Query(r, kPad, got, nodes);
        SCOPED_TRACE(testing::Message() << "round " << k << " zoom " << v.Zoom());
        // The same order as the visible list.
        size_t at = 0;
        for (TBranch* w : got) {
            while (at < visible.size() && visible[at] != w)
                ++at;
            ASSERT_LT(at, visible.size()) << "out of order or not visible: " << w->Number();
        }
        const std::set<TBranch*> found(got.begin(), got.end());
        for (TBranch* w : visible)
            if (Accepts(v, w, r))
                ASSERT_TRUE(found.count(w)) << "missed working " << w->Number();
        // Lone nodes, in mine order.
        std::vector<TUzel*> lone;
        // Lone nodes are the nodes without workings whose screen point lies in the padded
        // rectangle.
        for (TMineObject* o : m.doc.Mine().Uzels()) {
            auto* u = static_cast<TUzel*>(o);
            const TFloatPoint p = v.UzelScreenPoint(u);
            if (u->BranchCount() == 0 &&
                Meets(Around(p, 0, 0), {r.Left - kPad, r.Top - kPad, r.Right + kPad, r.Bottom + kPad}))
                lone.push_back(u);
        }
        // Extra nodes in the answer are dropped; every lone node must be there, in mine order.
        std::vector<TUzel*> kept;
        for (TUzel* u : nodes)
            if (std::find(lone.begin(), lone.end(), u) != lone.end())
                kept.push_back(u);
        ASSERT_EQ(kept, lone);
    }
}

} // namespace

TEST(SchemaIndex, FindsWhatTheBruteForceFindsAfterEveryChange)
{
    TSchemaSettings settings;
    settings.Params.VisibleObjects = TParams2D::VisibleUzelNumbers | TParams2D::VisibleBranchInfo;
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        TRandomMine m(seed);
        // 300 nodes and 400 workings per seed, queried again after each kind of change below.
        m.Fill(300, 400);
        TSchemaView v;
        v.Settings = settings;
        v.ClientWidth = 900;
        v.ClientHeight = 700;
        v.SetDocument(&m.doc);
        CheckQueries(m, v, 40);

        // Nodes moved on the schema and released.
        for (int i = 0; i < 60; ++i) {
            auto* u = m.doc.Mine().Uzels()[m.I(0, m.doc.Mine().Uzels().Count() - 1)];
            u->SetX2D(float(m.U(-800, 4000)));
            u->SetY2D(float(m.U(-800, 3000)));
            // Each moved node is reported to the view before the next query rounds.
            v.UzelMoved(u);
        }
        CheckQueries(m, v, 20);

        // Normalisation after the moves: a shift, no refiling.
        v.RecalcExtents();
        CheckQueries(m, v, 20);

        // Another scale.
        RescaleUzelPoints(m.doc, 1.9, 3.8);
        // The points are rescaled in the document, then the view is told and its extents
        // recalculated.
        v.PointsChanged();
        v.RecalcExtents();
        CheckQueries(m, v, 20);

        // The visible list: taken off, added, reordered.
        for (int i = 0; i < 40; ++i) {
            TBranch* w = v.VisibleBranches()[size_t(m.I(0, int(v.VisibleBranches().size()) - 1))];
            // The working is taken off the schema in the document and the view is told. The new
            // workings below are reported as shown.
            m.doc.SetBranchOnSchema(false, w, false);
            v.BranchVisibilityChanged(false, w);
        }
        for (int i = 0; i < 40; ++i) {
            TBranch* w = m.AddWorking();
            v.BranchVisibilityChanged(true, w);
        }
        // A node with no workings, reported like a moved node, so the lone-node check has one at
        // 300, 300.
        auto* lone = AddUzelAt(m.doc, m.nextUzel++, 300, 300);
        v.UzelMoved(lone);
        CheckQueries(m, v, 20);
        // The first and last are swapped and one is moved from 3 to 17, then the view is told the
        // draw order changed.
        m.doc.SchemaBranches().Exchange(0, m.doc.SchemaBranches().Count() - 1);
        m.doc.SchemaBranches().Move(3, 17);
        v.DrawOrderChanged();
        CheckQueries(m, v, 20);
    }
}

TEST(SchemaIndex, DamagedMappingsReturnEverythingFiled)
{
    TDocumentState doc;
    AddUzelAt(doc, 1, 0, 0);
    AddUzelAt(doc, 2, 10, 10);
    // Node 3 has a NaN X. Working 2 ends there, and working 3 ends at node 99, which does not
    // exist.
    AddUzelAt(doc, 3, NAN, 10);
    TBranch* ok = AddBranch(doc, 1, 1, 2);
    AddBranch(doc, 2, 1, 3); // a damaged end: never answers
    AddBranch(doc, 3, 1, 99); // no end node
    std::vector<TBranch*> visible;
    BuildVisibleBranches(doc, visible);
    TSchemaIndex index;
    index.Build(doc.Mine(), visible);
    std::vector<TBranch*> got;
    std::vector<TUzel*> nodes;
    // At zero, negative, NaN and infinite zoom the query must still give exactly the one working
    // with a sound mapping.
    for (double zoom : {0.0, -1.0, double(NAN), double(INFINITY)}) {
        TSchemaQuery q;
        q.Screen = {0, 0, 100, 100};
        q.Zoom = zoom;
        index.Query(q, got, nodes);
        EXPECT_EQ(got, std::vector<TBranch*>{ok}) << zoom;
    }
}

TEST(SchemaIndexLabels, RepeatedLabelNotesKeepTheLargestOnly)
{
    TDocumentState doc;
    AddUzelAt(doc, 1, 0, 0);
    AddUzelAt(doc, 2, 10, 0);
    TBranch* w = AddBranch(doc, 1, 1, 2);
    TSchemaIndex index;
    index.Build(doc.Mine(), {w});
    // The reach before any notes, the base the growth is measured from.
    const double base = index.LabelReach();
    // Every paint measures the same labels again.
    for (int paint = 0; paint < 1000; ++paint) {
        index.NoteLabelExtent(4, 2);
        index.NoteLabelExtent(6, 1);
    }
    EXPECT_DOUBLE_EQ(index.LabelReach(), base + 6);
}

// A rectangle over the whole mine answers most of the index at once: the
// same draw order and lone nodes in mine order as for a small one.
TEST(SchemaIndex, WholeMineAnswersInDrawOrder)
{
    TRandomMine m(7);
    // A mine large enough that more than 4096 workings are filed.
    m.Fill(3000, 6000);
    TSchemaView v;
    v.ClientWidth = 900;
    v.ClientHeight = 700;
    v.SetDocument(&m.doc);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        v.SetZoom(0.01);
        v.ScrollTo(0, 0);
        std::vector<TBranch*> got;
        std::vector<TUzel*> nodes;
        // Zoom 0.01 and a rectangle of ±1e6 take in the whole mine.
        v.Query({-1e6, -1e6, 1e6, 1e6}, kPad, got, nodes);
        std::vector<TBranch*> filed;
        // Filed workings have both end nodes present with finite X, kept in visible order.
        for (TBranch* w : v.VisibleBranches())
            if (w->BeginNode() && w->EndNode() && std::isfinite(w->BeginNode()->GetX2D()) &&
                std::isfinite(w->EndNode()->GetX2D()))
                filed.push_back(w);
        ASSERT_GT(filed.size(), 4096u);
        EXPECT_EQ(got, filed);
        std::vector<TUzel*> lone;
        for (TMineObject* o : m.doc.Mine().Uzels()) {
            auto* u = static_cast<TUzel*>(o);
            if (u->BranchCount() == 0 && std::isfinite(u->GetX2D()))
                lone.push_back(u);
        }
        ASSERT_FALSE(lone.empty());
        EXPECT_EQ(nodes, lone);
        // Another draw order: keys given anew.
        for (int i = 0; i < 200; ++i)
            m.doc.SchemaBranches().Exchange(m.I(0, m.doc.SchemaBranches().Count() - 1),
                                            m.I(0, m.doc.SchemaBranches().Count() - 1));
        v.DrawOrderChanged();
    }
}
