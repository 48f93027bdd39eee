/*
 * Fits the schema into the overview map and moves the visible frame on it. MapViewInput copies
 * what is needed from the schema window. ComputeMapExtent sets MapScale and MapExtent, and
 * ComputeMapViewport derives the frame from those two, so it must run after it. MouseDown,
 * MouseMove and DragMapViewport move the frame inside the extent and turn its corner back into
 * scroll origins for the schema. Every quotient goes through Ratio, so a zero zoom or an empty
 * schema gives zeros rather than infinities.
 */
#include "model/schema/MapGeometry.h"

#include "model/base/Numbers.h"
#include "model/schema/SchemaView.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double MinViewportSize = 5;

// A quotient that is a usable number, else 0: an empty or zero-zoom schema
// must not spread infinities into the map.
double Ratio(double A, double B)
{
    if (B == 0)
        return 0;
    const double r = A / B;
    return std::isfinite(r) ? r : 0;
}

// Keeps at least the minimum size, not before Low.
void KeepMinimum(double& Low, double& High, double ExtentLow)
{
    if (High - Low > MinViewportSize)
        return;
    // With Low 100, High 102 and ExtentLow 98, Low first becomes 97, which is before the extent,
    // so the frame becomes 98..103.
    Low = High - MinViewportSize;
    if (Low < ExtentLow) {
        Low = ExtentLow;
        High = Low + MinViewportSize;
    }
}

} // namespace

TMapViewInput MapViewInput(const TSchemaView& View)
{
    TMapViewInput in;
    in.Zoom = View.Zoom();
    in.LabelScale = View.LabelScale();
    in.LeadMargin = View.LeadMargin();
    in.TrailMargin = View.TrailMargin();
    in.ShemaWidth = View.ShemaWidth();
    in.ShemaHeight = View.ShemaHeight();
    in.LabelOverhangX = View.LabelOverhangX();
    in.LabelOverhangY = View.LabelOverhangY();
    in.ScrollX = View.ScrollX();
    in.ScrollY = View.ScrollY();
    in.ClientWidth = View.ClientWidth;
    in.ClientHeight = View.ClientHeight;
    in.HBarVisible = View.HBar().Visible;
    in.VBarVisible = View.VBar().Visible;
    in.HBarHeight = View.HBarHeight;
    in.VBarWidth = View.VBarWidth;
    return in;
}

void TMapGeometry::ComputeMapExtent(const TMapViewInput& View, int Width, int Height)
{
    const double z = View.Zoom;
    // q relates zoom to label scale. The total width in schema units is the label overhang divided
    // by q, plus the schema width, plus both margins divided by the zoom. For a 200 x 100 area
    // with tw 400 and th 100, s is min(0.5, 1) = 0.5.
    const double q = Ratio(z, View.LabelScale);
    const double margins = View.LeadMargin + View.TrailMargin;
    const double tw = Ratio(View.LabelOverhangX, q) + View.ShemaWidth + Ratio(margins, z);
    const double th = Ratio(View.LabelOverhangY, q) + View.ShemaHeight + Ratio(margins, z);
    const auto fit = [&](double W, double H) {
        const double s = std::min(Ratio(W, tw), Ratio(H, th));
        return s > 0 ? s : 0;
    };
    // Without a zoom there is no view to show yet.
    const bool viewed = std::isfinite(z) && z > 0;
    const double s = viewed ? fit(Width, Height) : 0;
    const double s1 = viewed ? fit(Width + 1, Height + 1) : 0;
    MapScale = s;
    // The schema itself is scaled by s, while the overhang and margin parts use s1, the scale
    // fitted to an area one pixel larger each way.
    const double ew = View.ShemaWidth * s + Ratio(s1, q) * View.LabelOverhangX + Ratio(s1, z) * margins;
    const double eh = View.ShemaHeight * s + Ratio(s1, q) * View.LabelOverhangY + Ratio(s1, z) * margins;
    // Without a zoom, s and s1 are 0 and ew and eh are 0, so the extent collapses to the point at
    // the area's centre.
    MapExtent.Left = (Width - ew) / 2;
    MapExtent.Top = (Height - eh) / 2;
    MapExtent.Right = MapExtent.Left + ew;
    MapExtent.Bottom = MapExtent.Top + eh;
}

void TMapGeometry::ComputeMapViewport(const TMapViewInput& View)
{
    // k is map pixels per scroll pixel. DragMapViewport inverts this mapping to return scroll
    // origins.
    const double k = Ratio(MapScale, View.Zoom);
    const int w = View.ClientWidth - (View.VBarVisible ? View.VBarWidth : 0);
    const int h = View.ClientHeight - (View.HBarVisible ? View.HBarHeight : 0);
    TFloatRect r;
    r.Left = View.ScrollX * k + MapExtent.Left;
    r.Top = View.ScrollY * k + MapExtent.Top;
    r.Right = r.Left + k * w;
    r.Bottom = r.Top + k * h;
    // The frame is capped at the extent first, then widened back to the minimum size, which may
    // push it left or up but not before the extent's start.
    r.Right = std::min(r.Right, MapExtent.Right);
    r.Bottom = std::min(r.Bottom, MapExtent.Bottom);
    KeepMinimum(r.Left, r.Right, MapExtent.Left);
    KeepMinimum(r.Top, r.Bottom, MapExtent.Top);
    MapViewport = r;
}

bool TMapGeometry::InViewport(double X, double Y) const
{
    return X >= MapViewport.Left && X <= MapViewport.Right && Y >= MapViewport.Top && Y <= MapViewport.Bottom;
}

std::optional<TPoint> TMapGeometry::MouseDown(double X, double Y, bool LeftButton, double Zoom)
{
    if (InViewport(X, Y)) {
        Dragging = true;
        GrabX = X - MapViewport.Left;
        GrabY = Y - MapViewport.Top;
        return std::nullopt;
    }
    // A click outside the frame with another button does nothing.
    if (!LeftButton)
        return std::nullopt;
    // A left click outside the frame centres it on the point in a single move. Dragging is not set
    // here, so later moves do not follow the mouse.
    GrabX = (MapViewport.Right - MapViewport.Left) / 2;
    GrabY = (MapViewport.Bottom - MapViewport.Top) / 2;
    return DragMapViewport(X, Y, Zoom);
}

std::optional<TPoint> TMapGeometry::MouseMove(double X, double Y, double Zoom)
{
    if (!Dragging)
        return std::nullopt;
    return DragMapViewport(X, Y, Zoom);
}

std::optional<TPoint> TMapGeometry::DragMapViewport(double X, double Y, double Zoom)
{
    const double w = MapViewport.Right - MapViewport.Left;
    const double h = MapViewport.Bottom - MapViewport.Top;
    double left = X - GrabX, top = Y - GrabY;
    bool clamped = false;
    // Left is corrected before right, so a frame wider than the extent ends up aligned to the
    // extent's right edge and sticks out on the left.
    if (left < MapExtent.Left) {
        left = MapExtent.Left;
        clamped = true;
    }
    if (left + w > MapExtent.Right) {
        left = MapExtent.Right - w;
        clamped = true;
    }
    if (top < MapExtent.Top) {
        top = MapExtent.Top;
        clamped = true;
    }
    if (top + h > MapExtent.Bottom) {
        top = MapExtent.Bottom - h;
        clamped = true;
    }
    if (clamped) {
        // After a clamp the grab point is taken from where the frame stopped, so reversing the
        // mouse moves the frame at once instead of waiting for the cursor to come back.
        GrabX = X - left;
        GrabY = Y - top;
    }
    MapViewport = FloatRect(left, top, left + w, top + h);
    if (MapScale <= 0)
        return std::nullopt;
    // With MapScale 0.5 and Zoom 2, a frame 10 map pixels into the extent gives scroll 10 / 0.5 ×
    // 2 = 40, and 40 × k (0.25) gives 10 again.
    return TPoint{RoundInt((left - MapExtent.Left) / MapScale * Zoom),
                  RoundInt((top - MapExtent.Top) / MapScale * Zoom)};
}
