#pragma once
// The head-flow characteristic of a pump: base points kept sorted by flow,
// the natural cubic spline through them, and the two-point quadratic a pump
// device stores. Flow Q in m3/h, head H in m.
#include <functional>
#include <vector>

struct TBasePoint {
    double Q = 0;
    double H = 0;
    friend bool operator==(const TBasePoint&, const TBasePoint&) = default;
};

// One segment of the spline. Record k (1-based) spans base points k - 1 and
// k (0-based): with e = Q_k - Q, H(Q) = A*e^3 + B*e^2 + C*e + H_k. P and R are
// the forward-sweep values the back substitution starts from.
struct TCoefRecord {
    double A = 0;
    double B = 0;
    double C = 0;
    double P = 0;
    double R = 0;
    friend bool operator==(const TCoefRecord&, const TCoefRecord&) = default;
};

// Records numbered from 1. An index below 1 throws EListError with the text
// "Начальным индексом в списке коэффициентов является 1"; one beyond the
// last throws EListError for that index.
class TCoefList {
public:
    int Count() const { return int(m_items.size()); }
    // The number of the new record.
    int Add(const TCoefRecord& Record);
    TCoefRecord Get(int Index) const;
    void Put(int Index, const TCoefRecord& Record);
    void Clear() { m_items.clear(); }

private:
    std::size_t Slot(int Index) const;

    std::vector<TCoefRecord> m_items;
};

class TBasePointList {
public:
    using TNotifyEvent = std::function<void(TBasePointList& Sender)>;

    TBasePointList() = default;
    TBasePointList(const TBasePointList&) = delete;
    TBasePointList& operator=(const TBasePointList&) = delete;

    // Called when the spline cannot be computed; the coefficients are then
    // empty.
    TNotifyEvent OnError;
    // Called after every spline computed from three or more points.
    TNotifyEvent OnChange;

    int Count() const { return int(m_points.size()); }
    const std::vector<TBasePoint>& Points() const { return m_points; }
    const TCoefList& Coefs() const { return m_coefs; }
    bool Locked() const { return m_locked; }

    // Inserts before the first point of greater Q (a point of equal Q goes
    // after the existing ones), recomputes unless locked, returns the index.
    int Add(const TBasePoint& Point);
    // Both recompute unless locked.
    void Delete(int Index);
    void Clear();

    // Plain copies in and out: SetPoint neither sorts nor recomputes.
    TBasePoint GetPoint(int Index) const;
    void SetPoint(int Index, const TBasePoint& Point);
    // Neither sorts nor recomputes (dragging a point past its neighbour).
    void Exchange(int Index1, int Index2);
    // Stable by Q, NaN last; does not recompute.
    void SortByQ();

    // First point whose Q equals Q exactly, else -1.
    int IndexOfQ(double Q) const;
    // First point within TolQ in flow and TolH in head, else -1.
    int FindNear(double TolH, double TolQ, double H, double Q) const;

    void BeginUpdate() { m_locked = true; }
    // Unlocks and recomputes, only when locked.
    void EndUpdate();

    // Clears the coefficients; when unlocked with three or more points,
    // computes the natural spline (second derivative 0 at both ends). A zero
    // interval or any value that is not finite clears them again and calls
    // OnError instead of OnChange.
    void Recalc();

private:
    bool Solve();
    void Changed();

    std::vector<TBasePoint> m_points;
    TCoefList m_coefs;
    bool m_locked = false;
    // Ascending by Q with no NaN, as every Add keeps it.
    bool m_sorted = true;
};

// H at flow Q, with Q clamped into the base points' range. One point gives
// its H, two the straight line through them, more the spline. Three or more
// points without a computed spline (equal flows) are joined by straight
// lines. No points give 0.
double EvaluatePumpCurve(const TBasePointList& Points, double Q);

// The quadratic H = A - B*(Q/3600)^2 through (Q1, H1) and (Q2, H2). Equal
// flows give what the division by zero gives (infinities or NaN).
struct TPumpCoefs {
    double A = 0;
    double B = 0;
};
TPumpCoefs ComputePumpCoefs(double Q1, double H1, double Q2, double H2);
