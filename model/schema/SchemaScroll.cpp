// Scroll bars and zooming about a point: the arithmetic of TSchemaView that
// the schema window's bars, zoom box and zoom tools apply.
#include "model/schema/SchemaView.h"

#include "model/base/Numbers.h"
#include "model/geometry/Utils2D.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Content sizes may be anything a damaged drawing gives: kept in range.
int Pixels(double V)
{
    // A NaN or infinite size becomes 0 pixels instead of being rounded.
    return std::isfinite(V) ? RoundInt(V) : 0;
}

// Page is the visible length and Max the content length, both in pixels. The page step is at least
// 1. The line step is 5 schema units at this zoom, also at least 1, so Zoom 2 gives 10.
void ShowBar(TScrollBarState& Bar, int Page, double Content, double Zoom)
{
    Bar.Visible = true;
    Bar.Page = std::max(0, Page);
    Bar.Max = std::max(0, Pixels(Content));
    Bar.LargeChange = std::max(1, Bar.Page);
    Bar.SmallChange = std::max(1, Pixels(5 * Zoom));
}

// A hidden bar sits at 0 and its page covers the whole content.
void HideBar(TScrollBarState& Bar)
{
    Bar.Visible = false;
    Bar.Position = 0;
    Bar.Page = Bar.Max;
}

// Last position of a bar: Max - Page + 1 (the range includes Max), 0 for a
// hidden bar.
int LastPosition(const TScrollBarState& Bar)
{
    if (!Bar.Visible)
        return 0;
    // The sum is taken in 64 bits so that Max + 1 cannot overflow. Max 1000 with Page 400 gives
    // 601. A page larger than the content gives a negative value, which is clamped to 0.
    const std::int64_t last = std::int64_t(Bar.Max) - Bar.Page + 1;
    return int(std::clamp<std::int64_t>(last, 0, INT32_MAX));
}

} // namespace

double TSchemaView::ContentWidth() const
{
    // Content size in pixels: the schema's size at the zoom, the label overhang at the label
    // scale, and both margins.
    return m_schemaWidth * m_port.Zoom + m_labelOverhangX * m_port.LabelScale + m_port.LeadMargin +
           m_port.TrailMargin;
}

double TSchemaView::ContentHeight() const
{
    return m_schemaHeight * m_port.Zoom + m_labelOverhangY * m_port.LabelScale + m_port.LeadMargin +
           m_port.TrailMargin;
}

void TSchemaView::UpdateScrollBars()
{
    const double tw = ContentWidth(), th = ContentHeight();
    const double w = ClientWidth, h = ClientHeight;
    // The 0.1 tolerance lets content that fits up to rounding count as fitting.
    const double ctw = tw - 0.1, cth = th - 0.1;
    bool hShown, vShown;
    // Each bar takes room from the other axis. Content wider than the client needs the horizontal
    // bar, and then the vertical one only if it is taller than the height left over. Content that
    // fits only without a vertical bar needs both bars or neither, depending on the height left by
    // a horizontal bar. Content that fits even beside a vertical bar needs only a vertical bar,
    // and only if it is taller than the whole client.
    if (ctw > w) {
        hShown = true;
        vShown = cth > h - HBarHeight;
    } else if (ctw > w - VBarWidth) {
        hShown = vShown = cth > h - HBarHeight;
    } else {
        hShown = false;
        vShown = cth > h;
    }
    if (hShown) {
        ShowBar(m_hBar, ClientWidth - (vShown ? VBarWidth : 0), tw, m_port.Zoom);
        // Shrinking content or a larger window may leave the old scroll past the new last
        // position, so it is clamped. SetScrollX then moves the screen offset.
        m_hBar.Position = std::clamp(m_port.ScrollX, 0, LastPosition(m_hBar));
        SetScrollX(m_hBar.Position);
    } else {
        HideBar(m_hBar);
        SetScrollX(0);
    }
    if (vShown) {
        ShowBar(m_vBar, ClientHeight - (hShown ? HBarHeight : 0), th, m_port.Zoom);
        m_vBar.Position = std::clamp(m_port.ScrollY, 0, LastPosition(m_vBar));
        SetScrollY(m_vBar.Position);
    } else {
        HideBar(m_vBar);
        SetScrollY(0);
    }
}

// Clamps to the bar's range, moves the viewport, then the bar, and returns the clamped position.
int TSchemaView::ScrollBarScroll(bool Horizontal, int Position)
{
    TScrollBarState& bar = Horizontal ? m_hBar : m_vBar;
    Position = std::clamp(Position, 0, LastPosition(bar));
    if (Horizontal)
        SetScrollX(Position);
    else
        SetScrollY(Position);
    bar.Position = Position;
    return Position;
}

void TSchemaView::ScrollTo(int X, int Y)
{
    ScrollBarScroll(true, X);
    ScrollBarScroll(false, Y);
}

TFloatPoint TSchemaView::VisibleCentre() const
{
    // The centre of the area left beside the shown bars. When the content is smaller than that
    // area, the content's own centre is used instead.
    const double vw = ClientWidth - (m_vBar.Visible ? VBarWidth : 0);
    const double vh = ClientHeight - (m_hBar.Visible ? HBarHeight : 0);
    const double tw = ContentWidth(), th = ContentHeight();
    return {tw >= vw ? vw / 2 : tw / 2, th >= vh ? vh / 2 : th / 2};
}

void TSchemaView::CentreOn(const TFloatPoint& P)
{
    // The bars are refreshed first so that their visibility and ranges match the current zoom.
    UpdateScrollBars();
    if (!m_hBar.Visible && !m_vBar.Visible)
        return;
    // The scroll before centring is kept in KeptScroll.
    KeptScroll = TPoint{m_port.ScrollX, m_port.ScrollY};
    const TFloatPoint c = VisibleCentre();
    // Scrolls so that P lands at the visible centre. P.X 1200 with a centre of 300 scrolls to 900,
    // then clamps.
    ScrollTo(Pixels(P.X - c.X), Pixels(P.Y - c.Y));
}

void TSchemaView::ZoomAt(const TFloatPoint& S, double Z)
{
    SetZoom(Z);
    if (!(m_port.PrevZoom > 0))
        return; // no zoom before: nothing to keep under the point
    TFloatPoint p;
    // Screen point plus scroll gives content pixels. Less the lead margin and divided by the
    // previous zoom gives schema units, which the new zoom and margin turn back into pixels.
    // Scroll 100, S.X 200, margin 40, zoom 1 to 2 gives 560, which is then centred.
    p.X = (m_port.ScrollX + S.X - m_port.LeadMargin) / m_port.PrevZoom * m_port.Zoom + m_port.LeadMargin;
    p.Y = (m_port.ScrollY + S.Y - m_port.LeadMargin) / m_port.PrevZoom * m_port.Zoom + m_port.LeadMargin;
    CentreOn(p);
}

void TSchemaView::ZoomStepAt(bool In, const TFloatPoint& S)
{
    ZoomAt(S, ZoomSteps[NextZoomIndex(In, m_port.Zoom)]);
}

void TSchemaView::ZoomToRect(const TFloatRect& R)
{
    // The fit leaves room for both bars.
    const double vw = ClientWidth - VBarWidth;
    const double vh = ClientHeight - HBarHeight;
    const double rw = R.Right - R.Left, rh = R.Bottom - R.Top;
    const double before = m_port.Zoom;
    const double zx = vw / rw, zy = vh / rh;
    if (std::isnan(zx) || std::isnan(zy))
        return; // an empty or damaged rectangle: nothing to fit
    SetZoom(std::min(zx, zy));
    // Shrinks once more along the limiting axis, by vw / (vw + 6 * ObjScale). With vw 600 and
    // ObjScale 1 that is 600/606, about 6 pixels less.
    if (zx < zy)
        SetZoom(vw / (vw + 6 * m_port.ObjScale) * m_port.Zoom);
    else
        SetZoom(vh / (vh + 6 * m_port.ObjScale) * m_port.Zoom);
    // Both SetZoom calls overwrite PrevZoom, so it is set back to the zoom before the fit.
    m_port.PrevZoom = before;
    const double cx = (R.Left + R.Right) / 2, cy = (R.Top + R.Bottom) / 2;
    // The rectangle's centre in schema units becomes content pixels at the new zoom before
    // centring.
    CentreOn({cx * m_port.Zoom + m_port.LeadMargin, cy * m_port.Zoom + m_port.LeadMargin});
}
