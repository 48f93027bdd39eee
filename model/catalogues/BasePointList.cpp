/*
 * Keeps a pump's base points ordered by flow and recomputes the natural cubic spline through them
 * into a 1-based TCoefList after each change, unless BeginUpdate has locked the list. Add, Delete
 * and Clear go through Changed to Recalc, which runs Solve and reports through OnChange or
 * OnError. SetPoint, Exchange and SortByQ only edit the points, so the caller recomputes
 * afterwards. EvaluatePumpCurve reads the points and coefficients to give the head at a flow,
 * falling back to straight lines when the coefficients do not fit, and ComputePumpCoefs fits the
 * two-point quadratic.
 */
#include "model/catalogues/BasePointList.h"

#include "model/base/Numbers.h"
#include "model/mine/MineErrors.h"

#include <QStringLiteral>

#include <algorithm>
#include <cmath>

// ---- TCoefList ---------------------------------------------------------------

int TCoefList::Add(const TCoefRecord& Record)
{
    // The new count equals the 1-based number of the record just added.
    m_items.push_back(Record);
    return Count();
}

std::size_t TCoefList::Slot(int Index) const
{
    // Zero and negative indexes get the message about the first index; an index past the end
    // reports only the index.
    if (Index < 1)
        throw EListError(QStringLiteral("Начальным индексом в списке коэффициентов является 1"));
    if (Index > Count())
        throw EListError(Index);
    return std::size_t(Index - 1);
}

TCoefRecord TCoefList::Get(int Index) const
{
    return m_items[Slot(Index)];
}

void TCoefList::Put(int Index, const TCoefRecord& Record)
{
    m_items[Slot(Index)] = Record;
}

// ---- TBasePointList ------------------------------------------------------------

int TBasePointList::Add(const TBasePoint& Point)
{
    // The comparator asks whether a point's Q is above the new flow, so both searches stop at the
    // first greater Q and an equal Q lands after its equals. With flows 1, 2, 2, 3, a new 2 goes
    // to index 3.
    const auto greater = [](double q, const TBasePoint& p) { return p.Q > q; };
    // A binary search while the flows are known to be in order (a file's
    // thousands of points), a linear one after SetPoint or a NaN.
    const auto pos = m_sorted ? std::upper_bound(m_points.begin(), m_points.end(), Point.Q, greater)
                              : std::find_if(m_points.begin(), m_points.end(),
                                             [&](const TBasePoint& p) { return greater(Point.Q, p); });
    // A NaN never compares as greater, so it goes to the end; the binary search is then turned
    // off, because the order no longer holds.
    if (std::isnan(Point.Q))
        m_sorted = false;
    // The index is taken before the insert, which invalidates pos.
    const int index = int(pos - m_points.begin());
    m_points.insert(pos, Point);
    Changed();
    return index;
}

void TBasePointList::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        throw EListError(Index);
    m_points.erase(m_points.begin() + Index);
    Changed();
}

void TBasePointList::Clear()
{
    m_points.clear();
    // An empty list is in order, so the binary search is allowed again.
    m_sorted = true;
    Changed();
}

TBasePoint TBasePointList::GetPoint(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(Index);
    return m_points[std::size_t(Index)];
}

void TBasePointList::SetPoint(int Index, const TBasePoint& Point)
{
    if (Index < 0 || Index >= Count())
        throw EListError(Index);
    m_points[std::size_t(Index)] = Point;
    // The point may now be out of order, so later Adds search linearly; the spline is not
    // recomputed.
    m_sorted = false;
}

void TBasePointList::Exchange(int Index1, int Index2)
{
    if (Index1 < 0 || Index1 >= Count())
        throw EListError(Index1);
    if (Index2 < 0 || Index2 >= Count())
        throw EListError(Index2);
    std::swap(m_points[std::size_t(Index1)], m_points[std::size_t(Index2)]);
    m_sorted = false;
}

void TBasePointList::SortByQ()
{
    // CompareDouble puts NaN flows last, and stable_sort keeps equal flows in their previous
    // order.
    std::stable_sort(m_points.begin(), m_points.end(),
                     [](const TBasePoint& a, const TBasePoint& b) { return CompareDouble(a.Q, b.Q) < 0; });
    // The list counts as sorted again only when no NaN remains, since a NaN would break the binary
    // search.
    m_sorted =
        std::none_of(m_points.begin(), m_points.end(), [](const TBasePoint& p) { return std::isnan(p.Q); });
}

int TBasePointList::IndexOfQ(double Q) const
{
    // The comparison is exact, so a NaN flow never matches.
    for (int i = 0; i < Count(); ++i)
        if (m_points[std::size_t(i)].Q == Q)
            return i;
    return -1;
}

int TBasePointList::FindNear(double TolH, double TolQ, double H, double Q) const
{
    for (int i = 0; i < Count(); ++i) {
        const TBasePoint& p = m_points[std::size_t(i)];
        if (std::fabs(p.Q - Q) <= TolQ && std::fabs(p.H - H) <= TolH)
            return i;
    }
    return -1;
}

void TBasePointList::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate does nothing, so it never recomputes on its own.
    if (!m_locked)
        return;
    m_locked = false;
    Recalc();
}

void TBasePointList::Changed()
{
    if (!m_locked)
        Recalc();
}

void TBasePointList::Recalc()
{
    // The old coefficients are dropped first, so a list of fewer than three points is evaluated as
    // straight lines rather than from an old spline.
    m_coefs.Clear();
    if (m_locked || Count() < 3)
        return;
    if (!Solve()) {
        // Solve may have added records before it failed; clearing again keeps evaluation from
        // using a half-built set.
        m_coefs.Clear();
        if (OnError)
            OnError(*this);
        return;
    }
    if (OnChange)
        OnChange(*this);
}

// The tridiagonal system of the natural spline, M_i being half the second
// derivative at point i:
//   (h1/3) M_{i-1} + (2/3)(h1 + h2) M_i + (h2/3) M_{i+1}
//       = (H_{i+1} - H_i)/h2 - (H_i - H_{i-1})/h1,
// swept forward as M_i = P_i + R_i M_{i+1}, then substituted back from the
// natural end. Nothing here traps a division by zero, so every divisor and
// every result is checked; false leaves the records half made.
bool TBasePointList::Solve()
{
    const auto& pt = m_points;
    const int n = Count();
    const auto finite = [](double v) { return std::isfinite(v); };
    // Any infinite or NaN coordinate fails before a single record is added.
    for (const TBasePoint& p : pt)
        if (!finite(p.Q) || !finite(p.H))
            return false;

    // Record 1 is all zeros, the start of the sweep at the natural end. Records 2 to n - 1 come
    // from the interior points, so n points give n - 1 records, one per segment.
    m_coefs.Add(TCoefRecord{});
    for (int i = 1; i <= n - 2; ++i) {
        const double h1 = pt[i].Q - pt[i - 1].Q;
        const double h2 = pt[i + 1].Q - pt[i].Q;
        if (h1 == 0 || h2 == 0)
            return false;
        // Get(i) holds the previous point's P and R; substituting M_{i-1} = P + R M_i into the row
        // gives the pivot m.
        const TCoefRecord prev = m_coefs.Get(i);
        const double t = h1 / 3;
        const double m = t * prev.R + (h1 + h2) * 2 / 3;
        if (m == 0 || !finite(m))
            return false;
        TCoefRecord r;
        r.P = ((pt[i + 1].H - pt[i].H) / h2 - (pt[i].H - pt[i - 1].H) / h1 - t * prev.P) / m;
        r.R = -(h2 / 3) / m;
        if (!finite(r.P) || !finite(r.R))
            return false;
        m_coefs.Add(r);
    }

    // f is M at the segment's right point and starts at 0 for the natural end; record k holds the
    // sweep values of point k - 1, so g = R f + P is M one point to the left.
    double f = 0;
    for (int k = n - 1; k >= 1; --k) {
        TCoefRecord r = m_coefs.Get(k);
        const double g = r.R * f + r.P;
        const double h = pt[k].Q - pt[k - 1].Q;
        if (h == 0)
            return false;
        // B is M at the right point, A spreads the change to the left point's M over the interval,
        // and C is chosen so that the cubic reaches H_{k-1} at e = h.
        r.A = (g - f) / (3 * h);
        r.B = f;
        r.C = -(pt[k].H - pt[k - 1].H) / h + (f - g) * h / 3 - f * h;
        if (!finite(g) || !finite(r.A) || !finite(r.C))
            return false;
        m_coefs.Put(k, r);
        // The left point's M becomes the right end of the next segment to the left.
        f = g;
    }
    return true;
}

// ---- evaluation ------------------------------------------------------------------

double EvaluatePumpCurve(const TBasePointList& Points, double Q)
{
    const auto& pt = Points.Points();
    const int n = Points.Count();
    if (n == 0)
        return 0;
    if (n == 1)
        return pt[0].H;
    // A NaN flow is taken as the first point's.
    if (!(Q > pt[0].Q))
        Q = pt[0].Q;
    // Flows beyond the last point are clamped as well, so the curve is flat past both ends.
    if (Q > pt[n - 1].Q)
        Q = pt[n - 1].Q;
    // k becomes the first point whose flow is above Q. With flows 0, 10, 20 and Q = 15, k = 2 and
    // the segment runs from flow 10 to flow 20.
    int k = 1;
    while (k < n && !(pt[k].Q > Q))
        ++k;
    // Reached when Q equals the last flow and no point lies above it; the last head is returned
    // directly.
    if (k == n)
        return pt[n - 1].H;
    const TBasePoint& lo = pt[k - 1];
    const TBasePoint& hi = pt[k];
    const TCoefList& coefs = Points.Coefs();
    // The spline is used only when it holds exactly one record per segment; after a failed solve
    // the list is empty, and the straight line below is used.
    if (n >= 3 && coefs.Count() == n - 1) {
        const TCoefRecord r = coefs.Get(k);
        const double e = hi.Q - Q;
        return ((r.A * e + r.B) * e + r.C) * e + hi.H;
    }
    // Two points, or a spline that could not be computed: the straight line.
    const double h = hi.Q - lo.Q;
    // Equal neighbouring flows give the higher point's head instead of dividing by zero.
    if (h == 0)
        return hi.H;
    return (hi.H - lo.H) / h * (Q - lo.Q) + lo.H;
}

TPumpCoefs ComputePumpCoefs(double Q1, double H1, double Q2, double H2)
{
    // Flows are turned from per hour to per second before squaring.
    const double q1 = Q1 / 3600;
    const double q2 = Q2 / 3600;
    TPumpCoefs c;
    // For example, (0, 50) and (3600, 40) give q1 = 0 and q2 = 1, so B = (40 - 50) / (0 - 1) = 10
    // and A = 50; at Q = 3600 the curve gives 50 - 10 = 40.
    c.B = (H2 - H1) / (q1 * q1 - q2 * q2);
    c.A = H1 + c.B * q1 * q1;
    return c;
}
