/*
 * Maps a pump's head-flow range onto pixels and paints the graph from that mapping.
 * TPumpGraphScale::For builds the plot rectangle and the pixels-per-unit factors, and ToPixel and
 * ToData convert between pixels and data in both directions. PaintPumpGraph draws the grid, the
 * axis labels and the pump's curve, then either the editable points or the two operating points
 * with their parabola. TPumpGraphBox keeps no picture state: it asks its View callback for a fresh
 * TPumpGraphView on every paint and passes each mouse and context-menu event to the matching
 * callback, ignoring any that is unset. A zero scale makes the painter skip every data-dependent
 * element.
 */
#include "editors/catalogues/PumpGraph.h"

#include "model/base/Numbers.h"
#include "model/catalogues/PumpStore.h"
#include "model/document/ColumnValues.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

// Plot is the widget less Margin on each side, so 500x400 gives a 430x330 plot at (35,35). Each
// scale is plot size over range: MinQ 0 and MaxQ 500 give ScaleQ = 430/500 = 0.86 pixels per m3/h.
// A zero or non-finite range leaves the scale at 0, which IsSet reads as no picture. fabs keeps
// the scale positive even when Max is below Min.
TPumpGraphScale TPumpGraphScale::For(QSize size, double MinQ, double MaxQ, double MinH, double MaxH)
{
    TPumpGraphScale s;
    s.Plot = QRect(QPoint(0, 0), size).adjusted(Margin, Margin, -Margin, -Margin);
    s.MinQ = MinQ;
    s.MinH = MinH;
    const double dq = MaxQ - MinQ, dh = MaxH - MinH;
    // The plot's right and bottom edges are its last pixels plus one, as the
    // original rectangle arithmetic has them.
    const double w = s.Plot.width(), h = s.Plot.height();
    s.ScaleQ = dq != 0 && std::isfinite(dq) ? std::fabs(w / dq) : 0;
    s.ScaleH = dh != 0 && std::isfinite(dh) ? std::fabs(h / dh) : 0;
    return s;
}

double TPumpGraphScale::TolQ() const
{
    return ScaleQ != 0 ? 3 / ScaleQ : 0;
}

double TPumpGraphScale::TolH() const
{
    return ScaleH != 0 ? 3 / ScaleH : 0;
}

// H grows upward, so y is counted back from the bottom edge, which is one past the last pixel row.
// With top 35, height 330 and ScaleH 0.33, the bottom edge is 365; MinH lands at y 365 and MinH +
// 500 lands at 365 - 165 = 200.
QPoint TPumpGraphScale::ToPixel(double Q, double H) const
{
    const int bottom = Plot.top() + Plot.height();
    return {Plot.left() + RoundInt((Q - MinQ) * ScaleQ), bottom - RoundInt((H - MinH) * ScaleH)};
}

// Inverse of ToPixel without rounding, so a mouse at y 200 in the example above reads MinH +
// 165/0.33 = MinH + 500. With a zero scale the coordinate comes back as 0 instead of dividing by
// zero.
QPointF TPumpGraphScale::ToData(QPoint pixel) const
{
    const int bottom = Plot.top() + Plot.height();
    return {ScaleQ != 0 ? MinQ + (pixel.x() - Plot.left()) / ScaleQ : 0,
            ScaleH != 0 ? MinH + (bottom - pixel.y()) / ScaleH : 0};
}

namespace {

// Fewer decimals as the flow grows: 5 shows two decimals, 50 shows one and 500 shows none.
QString AxisQText(double value)
{
    const int decimals = value < 10 ? 2 : value < 100 ? 1 : 0;
    return FormatNumber(value, decimals);
}

// Draws each interval as a cubic in e, the distance back from the interval's right point. That
// cubic gives exactly pts[k].H at e = 0, so the pieces meet at the base points.
void DrawCurve(QPainter& p, const TPumpGraphScale& s, const TBasePointList& list)
{
    const auto& pts = list.Points();
    const QPoint shift(1, -1);
    QPolygon line;
    auto at = [&](double q, double h) { line << s.ToPixel(q, h) + shift; };
    // The spline form is used only when there are at least three points and one coefficient record
    // for each interval.
    if (pts.size() >= 3 && list.Coefs().Count() == int(pts.size()) - 1) {
        for (std::size_t k = 1; k < pts.size(); ++k) {
            const TCoefRecord c = list.Coefs().Get(int(k));
            // About 15 samples per interval: an interval from 0 to 30 is sampled every 2 m3/h. The
            // 0.01 floor keeps the step positive.
            const double step = std::max(pts[k].Q - pts[k - 1].Q, 0.01) / 15;
            for (double q = pts[k - 1].Q; q < pts[k].Q; q += step) {
                // e is floored at 0.01 just like the step.
                const double e = std::max(pts[k].Q - q, 0.01);
                at(q, ((c.A * e + c.B) * e + c.C) * e + pts[k].H);
            }
        }
        // Each sampling loop stops short of its right point, so the last base point is added
        // explicitly to end the line.
        at(pts.back().Q, pts.back().H);
    } else if (pts.size() >= 2) {
        // Two points, or a spline that could not be computed: straight lines.
        for (const TBasePoint& b : pts)
            at(b.Q, b.H);
    }
    // With no points, or with one point, there is nothing to join and no line is drawn.
    if (line.size() >= 2) {
        p.setPen(QPen(PumpCurveColor(), 1));
        p.drawPolyline(line);
    }
}

// The brush is reset afterwards so that later shapes drawn with this painter are not filled.
void DrawCircle(QPainter& p, QPoint c, int r, const QColor& pen, const QColor& fill)
{
    p.setPen(QPen(pen, 1));
    p.setBrush(fill);
    p.drawEllipse(QRect(c.x() - r, c.y() - r, 2 * r, 2 * r));
    p.setBrush(Qt::NoBrush);
}

} // namespace

// The painter's state is saved and restored, so callers get their pen, brush and hints back. The
// whole area is filled first because the box paints opaquely.
void PaintPumpGraph(QPainter& p, QSize size, const TPumpGraphView& v)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(QPoint(0, 0), size), v.Panel);
    const TPumpGraphScale s = TPumpGraphScale::For(size, v.MinQ, v.MaxQ, v.MinH, v.MaxH);
    const QRect r = s.Plot;
    // right and bottom are one past the plot's last pixel, matching ToPixel.
    const int left = r.left(), top = r.top(), right = r.left() + r.width(), bottom = r.top() + r.height();
    const QFontMetrics fm = p.fontMetrics();
    const int th = fm.height();

    // Five divisions each way; a 430-pixel plot gets vertical lines every 86 pixels. The axes
    // themselves (i = 0) are drawn after the loop, and their zero labels only when a scale is set.
    for (int i = 1; i <= 5; ++i) {
        const int x = left + RoundInt(r.width() * i / 5.0);
        const int y = bottom - RoundInt(r.height() * i / 5.0);
        p.setPen(QPen(PumpGridColor(), 1));
        p.drawLine(x, top, x, bottom);
        p.drawLine(left, y, right, y);
        p.setPen(Qt::black);
        // Q labels are centred under their vertical line. H labels are right-aligned in the left
        // margin, level with their horizontal line.
        const QString qText = AxisQText(v.MinQ + i * (v.MaxQ - v.MinQ) / 5);
        const int qw = fm.horizontalAdvance(qText);
        p.drawText(QRect(x - qw / 2 - 1, bottom + 3, qw + 2, th), Qt::AlignCenter, qText);
        const QString hText = FormatNumber(v.MinH + i * (v.MaxH - v.MinH) / 5, 0);
        p.drawText(QRect(0, y - th / 2, left - 3, th), Qt::AlignRight | Qt::AlignVCenter, hText);
    }
    p.setPen(Qt::black);
    p.drawLine(left, top, left, bottom);
    p.drawLine(left, bottom, right, bottom);
    // The H caption sits above the plot's top-left corner. The Q caption sits just above the
    // bottom axis at its right end, pulled left so it stays inside the widget.
    p.drawText(QPoint(3, top - th * 3 / 2 + fm.ascent()), QStringLiteral("H, м"));
    const QString qCaption = QStringLiteral("Q, м3/ч");
    const int cw = fm.horizontalAdvance(qCaption);
    p.drawText(QPoint(std::min(right - cw / 2, size.width() - cw - 2), bottom - th - 3 + fm.ascent()),
               qCaption);
    // The minimum labels at the origin are written only with a real scale, and are rounded to
    // whole numbers.
    if (s.IsSet()) {
        p.drawText(QRect(0, bottom - th / 2, left - 3, th), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(RoundInt(v.MinH)));
        const QString q0 = QString::number(RoundInt(v.MinQ));
        const int w0 = fm.horizontalAdvance(q0);
        p.drawText(QRect(left - w0 / 2 - 1, bottom + 3, w0 + 2, th), Qt::AlignCenter, q0);
    }

    // With a pump, editor mode rings every base point and fills the grid's current row in
    // PumpCurrentColor. Select mode shows the operating points instead.
    if (v.HasPumps && v.Pump && s.IsSet()) {
        DrawCurve(p, s, v.Pump->Points);
        if (!v.SelectMode) {
            const auto& pts = v.Pump->Points.Points();
            for (int i = 0; i < int(pts.size()); ++i)
                DrawCircle(p, s.ToPixel(pts[i].Q, pts[i].H), 3, PumpCurveColor(),
                           i == v.CurrentPoint ? PumpCurrentColor() : v.Panel);
        } else if (v.HasOperating) {
            const TPumpOperatingPoints& o = v.Operating;
            // A white crosshair marks the operating point being dragged, whether by scroll bar or
            // by mouse.
            if (v.Dragged == 0 || v.Dragged == 1) {
                const QPoint c = v.Dragged == 0 ? s.ToPixel(o.Q1, o.H1) : s.ToPixel(o.Q2, o.H2);
                p.setPen(QPen(Qt::white, 1));
                p.drawLine(left, c.y(), right, c.y());
                p.drawLine(c.x(), top, c.x(), bottom);
            }
            // The parabola H = A - B*x^2 is drawn with x as the flow in per-second units (q/3600),
            // sampled 400 times across the range. The step > 0 test stops the loop from never
            // ending when MinQ equals MaxQ.
            if (o.Q1 != o.Q2 && std::isfinite(o.A) && std::isfinite(o.B)) {
                QPolygon parabola;
                const double step = std::fabs(v.MaxQ - v.MinQ) / 400;
                for (double q = v.MinQ; step > 0 && q <= v.MaxQ; q += step) {
                    const double x = q / 3600;
                    parabola << s.ToPixel(q, o.A - o.B * x * x);
                }
                p.setPen(QPen(Qt::black, 1, Qt::DotLine));
                p.drawPolyline(parabola);
            }
            // The operating circles are drawn last so they sit on top of the crosshair and the
            // parabola.
            DrawCircle(p, s.ToPixel(o.Q1, o.H1), 4, Qt::black, Qt::white);
            DrawCircle(p, s.ToPixel(o.Q2, o.H2), 4, Qt::black, Qt::white);
        }
    }
    p.restore();
}

// Mouse tracking lets moves with no button pressed reach Moved, which the dialog uses for hover
// hit-testing.
TPumpGraphBox::TPumpGraphBox(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GraphBox"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPumpGraphBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Without a View callback a default view is painted: no pump, so only the grid and captions
    // over the default ranges.
    PaintPumpGraph(p, size(), View ? View() : TPumpGraphView{});
}

// Each mouse handler only forwards its event; an unset callback leaves the event unhandled.
void TPumpGraphBox::mousePressEvent(QMouseEvent* event)
{
    if (Pressed)
        Pressed(event);
}

void TPumpGraphBox::mouseMoveEvent(QMouseEvent* event)
{
    if (Moved)
        Moved(event);
}

void TPumpGraphBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (Released)
        Released(event);
}

void TPumpGraphBox::contextMenuEvent(QContextMenuEvent* event)
{
    if (MenuAsked)
        MenuAsked(event);
}
