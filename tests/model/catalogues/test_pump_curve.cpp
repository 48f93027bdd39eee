/*
 * Checks the pump-curve base point list. The list keeps its points ordered by flow Q as they are
 * added. After an unlocked Add or Delete, or a closing EndUpdate, that leaves at least three
 * points, it computes a natural cubic spline into a coefficient list whose records are numbered
 * from 1. EvaluatePumpCurve reads those records between the points, clamps outside the flow range,
 * and uses straight lines or a constant when there are no records. OnChange counts successful
 * computations and OnError failed ones, which leave the records empty; the two-point quadratic of
 * ComputePumpCoefs is checked alongside.
 */
#include "model/catalogues/BasePointList.h"
#include "model/mine/MineErrors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

// The sets differ in size and spacing. In "wavy" the heads rise and fall and the flow gaps are 1,
// 2 and 1, so the spline has to bend both ways.
const std::map<std::string, std::vector<TBasePoint>> kSets = {
    {"three", {{10, 80}, {100, 70}, {200, 50}}},
    {"five", {{0, 120}, {50, 118}, {120, 110}, {200, 95}, {320, 60}}},
    {"wavy", {{0, 10}, {1, 30}, {3, 5}, {4, 20}}},
};

// Computed by natural_spline_table.py beside this file, in exact rational
// arithmetic from the textbook system of second derivatives.
struct SplineCase {
    // Key into kSets; a name not there would make the lists map build an empty list, which
    // evaluates to 0.
    const char* set;
    double q;
    // Expected head at flow q. Each set's rows include its base points, where the spline must
    // return the given H, and both ends of the flow range.
    double h;
};
const SplineCase kSplineTable[] = {
    {"three", 10, 80.0},
    {"three", 25.5, 78.59441487979207},
    {"three", 55, 75.71052631578948},
    {"three", 99.75, 70.03826027452891},
    {"three", 100, 70.0},
    {"three", 130, 64.83508771929824},
    {"three", 180.25, 54.39396787280702},
    {"three", 200, 50.0},
    {"five", 0, 120.0},
    {"five", 12.5, 119.66144751253331},
    {"five", 50, 118.0},
    {"five", 77, 115.61816192454852},
    {"five", 119, 110.14953508745894},
    {"five", 160.5, 103.25605278557606},
    {"five", 250, 81.73065948620332},
    {"five", 319, 60.320118069085474},
    {"five", 320, 60.0},
    {"wavy", 0, 10.0},
    {"wavy", 0.25, 16.8310546875},
    {"wavy", 0.5, 22.9296875},
    {"wavy", 1, 30.0},
    {"wavy", 1.5, 27.265625},
    {"wavy", 2.75, 6.07421875},
    {"wavy", 3.5, 9.8046875},
    {"wavy", 4, 20.0},
};

// Counts the list's notifications.
struct Counter {
    // Rises once per successful spline computation; a failed one leaves it alone.
    int changes = 0;
    int errors = 0;
    // Replaces whatever handlers the list had. The lambdas capture this, so the Counter has to
    // stay alive as long as the list may call them.
    void Attach(TBasePointList& list)
    {
        list.OnChange = [this](TBasePointList&) { ++changes; };
        list.OnError = [this](TBasePointList&) { ++errors; };
    }
};

// Adds the points inside one BeginUpdate/EndUpdate bracket, so the spline is computed once, at
// EndUpdate. The points may come in any flow order, since Add places each one by its flow.
void Fill(TBasePointList& list, const std::vector<TBasePoint>& points)
{
    list.BeginUpdate();
    for (const TBasePoint& p : points)
        list.Add(p);
    list.EndUpdate();
}

// Flows in list order, to check where Add, SetPoint, Exchange and SortByQ left each point.
std::vector<double> Flows(const TBasePointList& list)
{
    std::vector<double> q;
    for (const TBasePoint& p : list.Points())
        q.push_back(p.Q);
    return q;
}

} // namespace

// Builds one list per set. A tolerance of 1e-9 against the exact table leaves room only for
// rounding.
TEST(PumpCurve, SplineMatchesTheIndependentTable)
{
    std::map<std::string, TBasePointList> lists;
    for (const auto& [name, points] : kSets)
        Fill(lists[name], points);
    for (const SplineCase& c : kSplineTable)
        EXPECT_NEAR(EvaluatePumpCurve(lists[c.set], c.q), c.h, 1e-9) << c.set << " at " << c.q;
}

TEST(PumpCurve, SplineRecordsMeetTheBasePointsWithNaturalEnds)
{
    for (const auto& [name, points] : kSets) {
        TBasePointList list;
        Fill(list, points);
        const int n = list.Count();
        const TCoefList& coefs = list.Coefs();
        ASSERT_EQ(coefs.Count(), n - 1) << name;
        for (int k = 1; k < n; ++k) {
            // Record k covers the segment from point k-1 to point k as a cubic in e: H(e) = ((A e
            // + B) e + C) e + H_k.
            const TCoefRecord r = coefs.Get(k);
            const double h = points[k].Q - points[k - 1].Q;
            // e = 0 gives H_k by construction; e = h must give H_{k-1}.
            EXPECT_NEAR(((r.A * h + r.B) * h + r.C) * h + points[k].H, points[k - 1].H, 1e-9) << name;
            if (k > 1) {
                // Slope and curvature agree where segments k - 1 and k meet
                // (e = 0 of record k - 1 is e = h of record k).
                const TCoefRecord l = coefs.Get(k - 1);
                // dH/de at e = h is 3Ah² + 2Bh + C. Both sides are negated alike, because e grows
                // from point k toward point k-1 in both records.
                EXPECT_NEAR(-(3 * r.A * h * h + 2 * r.B * h + r.C), -l.C, 1e-9) << name;
                // H'' = 6Ae + 2B at e = h is compared with 2B of record k-1 at e = 0. A second
                // derivative keeps its sign when the direction of e is reversed.
                EXPECT_NEAR(6 * r.A * h + 2 * r.B, 2 * l.B, 1e-9) << name;
            }
        }
        // H'' = 6Ae + 2B: zero at the last point (e = 0) and at the first.
        EXPECT_NEAR(coefs.Get(n - 1).B, 0, 1e-12) << name;
        // At point 0, e equals Q_1 - Q_0 in record 1, so the natural end there means 6A(Q_1 - Q_0)
        // + 2B = 0.
        const TCoefRecord first = coefs.Get(1);
        EXPECT_NEAR(6 * first.A * (points[1].Q - points[0].Q) + 2 * first.B, 0, 1e-9) << name;
    }
}

TEST(PumpCurve, EvaluationClampsAndShortListsAreLinesOrConstants)
{
    TBasePointList none, one, two, three;
    Fill(one, {{50, 42}});
    Fill(two, {{10, 80}, {110, 60}});
    Fill(three, kSets.at("three"));
    // One or two points are too few for the spline, so there are no records and evaluation uses
    // the points directly.
    EXPECT_EQ(two.Coefs().Count(), 0);
    EXPECT_EQ(one.Coefs().Count(), 0);
    // The two-point list is a line, so q = 35 gives 80 + (60 - 80) * (35 - 10) / (110 - 10) = 75.
    // Outside the range the end point's H comes back, and an empty list gives 0. A NaN flow reads
    // like one below the range, which is 80 for set three.
    struct Case {
        const TBasePointList* list;
        double q;
        double h;
    } cases[] = {
        {&none, 5, 0},
        {&one, -100, 42},
        {&one, 1e6, 42},
        {&two, 0, 80},
        {&two, 10, 80},
        {&two, 35, 75},
        {&two, 110, 60},
        {&two, 500, 60},
        {&three, -5, 80},
        {&three, 10, 80},
        {&three, 200, 50},
        {&three, 1e9, 50},
        {&three, std::numeric_limits<double>::quiet_NaN(), 80},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EvaluatePumpCurve(*c.list, c.q), c.h, 1e-9) << c.list->Count() << " points at " << c.q;
}

TEST(PumpCurve, EqualFlowFailsTheSplineOnceAndEvaluatesAsLines)
{
    TBasePointList list;
    Counter counter;
    counter.Attach(list);
    Fill(list, {{10, 80}, {100, 70}, {200, 50}});
    ASSERT_EQ(counter.changes, 1);
    // Added unlocked next to an equal flow, so the spline fails. OnError fires once, OnChange
    // stays at 1 and the records are dropped.
    const int at = list.Add({100, 60});
    EXPECT_EQ(at, 2) << "an equal flow goes after the existing point";
    EXPECT_EQ(list.GetPoint(1), (TBasePoint{100, 70}));
    EXPECT_EQ(list.GetPoint(2), (TBasePoint{100, 60}));
    EXPECT_EQ(counter.errors, 1);
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(list.Coefs().Count(), 0);
    EXPECT_EQ(list.IndexOfQ(100), 1);
    // The arguments read as H tolerance, Q tolerance, H, Q, as all three cases bear out. For H 61
    // with tolerance 2, point 1 (H 70) misses and point 2 (H 60) matches; with tolerance 0.5 both
    // points miss by 5 in H.
    EXPECT_EQ(list.FindNear(20, 1, 65, 100.5), 1) << "the first within both tolerances";
    EXPECT_EQ(list.FindNear(2, 1, 61, 100.5), 2);
    EXPECT_EQ(list.FindNear(0.5, 0.5, 65, 100), -1);
    // IndexOfQ matches the flow exactly, with no tolerance.
    EXPECT_EQ(list.IndexOfQ(100.0000001), -1);
    // No record to read: straight lines between the neighbouring points.
    const struct {
        double q, h;
    } cases[] = {{10, 80}, {55, 75}, {99.999, 70.0001}, {100, 60}, {150, 55}, {200, 50}};
    // 99.999 lies on the line from (10, 80) to (100, 70): 80 - 10 * 89.999 / 90 ≈ 70.0001. At
    // exactly 100 the later point's 60 is read, and 150 lies midway to (200, 50), which gives 55.
    for (const auto& c : cases)
        EXPECT_NEAR(EvaluatePumpCurve(list, c.q), c.h, 1e-3) << c.q;

    // Two equal flows alone: no division by zero either.
    TBasePointList pair;
    Fill(pair, {{30, 10}, {30, 20}});
    // Both the shared flow and a flow below it read the later point's H of 20.
    EXPECT_EQ(EvaluatePumpCurve(pair, 30), 20);
    EXPECT_EQ(EvaluatePumpCurve(pair, 0), 20);
}

TEST(PumpCurve, NonFiniteValuesFailTheSplineWithoutOtherEffects)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The third set is all finite, but its steep middle slope of about 1e300 / 1e-300 overflows
    // while the spline is computed.
    const std::vector<TBasePoint> bad[] = {
        {{0, 1}, {1, inf}, {2, 3}},
        {{0, nan}, {1, 2}, {2, 3}},
        {{0, 1}, {1e-300, 1e300}, {1, 0}},
        {{0, 1}, {1, 2}, {2, 3}, {inf, 4}},
    };
    for (const auto& points : bad) {
        TBasePointList list;
        Counter counter;
        counter.Attach(list);
        Fill(list, points);
        // One OnError at the bracket's EndUpdate, no OnChange and no records, while every point is
        // still kept.
        EXPECT_EQ(counter.errors, 1);
        EXPECT_EQ(counter.changes, 0);
        EXPECT_EQ(list.Coefs().Count(), 0);
        EXPECT_EQ(list.Count(), int(points.size()));
        // Only has to return without throwing; the value is not checked.
        EvaluatePumpCurve(list, 0.5);
    }
}

TEST(PumpCurve, UpdateBracketComputesOnce)
{
    TBasePointList list;
    Counter counter;
    counter.Attach(list);
    list.BeginUpdate();
    for (int i = 0; i < 50; ++i)
        list.Add({double((i * 37) % 50), 100.0 - i});
    // Still locked, so nothing has been computed yet.
    EXPECT_EQ(list.Coefs().Count(), 0);
    list.EndUpdate();
    EXPECT_EQ(counter.changes, 1);
    // 50 points give 49 segments, one record each.
    EXPECT_EQ(list.Coefs().Count(), 49);
    std::vector<double> sorted(50);
    for (int i = 0; i < 50; ++i)
        sorted[i] = i;
    EXPECT_EQ(Flows(list), sorted);
    list.EndUpdate();
    EXPECT_EQ(counter.changes, 1) << "EndUpdate without BeginUpdate does nothing";

    // Unlocked, each addition, deletion and clear recomputes.
    list.Add({100, 1});
    list.Delete(0);
    // The Add and the Delete each computed once: 1 + 2 = 3.
    EXPECT_EQ(counter.changes, 3);
    list.Clear();
    EXPECT_EQ(list.Coefs().Count(), 0);
    EXPECT_EQ(counter.changes, 3) << "fewer than three points compute nothing";
    EXPECT_EQ(counter.errors, 0);
}

TEST(PumpCurve, SetExchangeAndSortLeaveTheSplineToTheCaller)
{
    TBasePointList list;
    Counter counter;
    counter.Attach(list);
    Fill(list, kSets.at("five"));
    list.SetPoint(1, {150, 100});
    list.Exchange(3, 4);
    // Starting from flows 0, 50, 120, 200, 320, SetPoint puts 150 at index 1 and Exchange swaps
    // the last two. Neither reorders the list or recomputes the spline.
    EXPECT_EQ(Flows(list), (std::vector<double>{0, 150, 120, 320, 200}));
    EXPECT_EQ(counter.changes, 1);
    // An addition into a list SetPoint put out of order goes before the
    // first greater flow.
    EXPECT_EQ(list.Add({130, 1}), 1);
    list.SortByQ();
    EXPECT_EQ(Flows(list), (std::vector<double>{0, 120, 130, 150, 200, 320}));
    // The Add left six points, so index 6 is one past the end.
    EXPECT_THROW(list.GetPoint(6), EListError);
    EXPECT_THROW(list.SetPoint(-1, {}), EListError);
    EXPECT_THROW(list.Delete(6), EListError);
}

TEST(PumpCurve, CoefficientIndexesStartAtOne)
{
    TCoefList coefs;
    // Add returns the new record's number, starting at 1. The fields run from A to R in brace
    // order, since Put with 11 last sets R.
    EXPECT_EQ(coefs.Add({1, 2, 3, 4, 5}), 1);
    EXPECT_EQ(coefs.Add({6, 7, 8, 9, 10}), 2);
    EXPECT_EQ(coefs.Get(2).A, 6);
    coefs.Put(1, {0, 0, 0, 0, 11});
    EXPECT_EQ(coefs.Get(1).R, 11);
    for (int bad : {0, -1}) {
        try {
            coefs.Get(bad);
            ADD_FAILURE() << bad;
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Начальным индексом в списке коэффициентов является 1"));
        }
        EXPECT_THROW(coefs.Put(bad, {}), EListError);
    }
    // Two records, so 3 is past the end.
    EXPECT_THROW(coefs.Get(3), EListError);
}

TEST(PumpCurve, TwoPointQuadraticPassesThroughBothPoints)
{
    const struct {
        double q1, h1, q2, h2;
    } cases[] = {{100, 70, 200, 50}, {36, 120.5, 360, 80.25}, {250, 40, 50, 90}, {0, 100, 180, 60}};
    for (const auto& c : cases) {
        const TPumpCoefs k = ComputePumpCoefs(c.q1, c.h1, c.q2, c.h2);
        // The curve is H = A - B (q / 3600)². The third case has q1 > q2, so the order of the two
        // points does not matter.
        const auto h = [&](double q) { return k.A - k.B * (q / 3600) * (q / 3600); };
        EXPECT_NEAR(h(c.q1), c.h1, 1e-9);
        EXPECT_NEAR(h(c.q2), c.h2, 1e-9);
    }
    // (100, 70), (200, 50): q in m3/s, B = 20 / (q2^2 - q1^2).
    const TPumpCoefs k = ComputePumpCoefs(100, 70, 200, 50);
    // Worked: (200/3600)² - (100/3600)² = 1/324 - 1/1296 = 1/432, so B = 20 * 432 = 8640 and A =
    // 70 + 8640 / 1296 ≈ 76.667.
    EXPECT_NEAR(k.B, 20 / (std::pow(200.0 / 3600, 2) - std::pow(100.0 / 3600, 2)), 1e-9);
    EXPECT_NEAR(k.A, 70 + k.B * std::pow(100.0 / 3600, 2), 1e-9);
}
