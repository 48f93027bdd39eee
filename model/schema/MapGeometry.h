#pragma once
// The arithmetic of the overview map without a window: the schema's whole
// extent fitted into the map, the visible part on it, and the dragging of
// that part, which tells the schema where to scroll.
#include "model/geometry/FloatGeom.h"

#include <optional>

class TSchemaView;

// What the map reads of the schema window.
struct TMapViewInput {
    double Zoom = 0;
    double LabelScale = 1;
    double LeadMargin = 0;
    double TrailMargin = 0;
    double ShemaWidth = 0;
    double ShemaHeight = 0;
    double LabelOverhangX = 0;
    double LabelOverhangY = 0;
    int ScrollX = 0;
    int ScrollY = 0;
    // The schema box's client size and its bars.
    int ClientWidth = 0;
    int ClientHeight = 0;
    bool HBarVisible = false;
    bool VBarVisible = false;
    int HBarHeight = 0;
    int VBarWidth = 0;
};

TMapViewInput MapViewInput(const TSchemaView& View);

class TMapGeometry {
public:
    // Map pixels per schema unit at zoom 1; 0 when nothing can be fitted.
    double MapScale = 0;
    TFloatRect MapExtent;
    TFloatRect MapViewport;
    bool Dragging = false;
    double GrabX = 0;
    double GrabY = 0;

    // The extent centred in a drawing area of Width x Height.
    void ComputeMapExtent(const TMapViewInput& View, int Width, int Height);
    // The visible part, at least 5 map pixels each way.
    void ComputeMapViewport(const TMapViewInput& View);

    bool InViewport(double X, double Y) const;
    // The mouse on the map. Down and Move answer the schema's new scroll
    // origins when the frame moved (the map is then to be repainted).
    std::optional<TPoint> MouseDown(double X, double Y, bool LeftButton, double Zoom);
    std::optional<TPoint> MouseMove(double X, double Y, double Zoom);
    void MouseUp() { Dragging = false; }
    // The frame with its grab point at (X, Y), kept inside the extent; the
    // scroll origins that show it, none while the scale is 0.
    std::optional<TPoint> DragMapViewport(double X, double Y, double Zoom);
};
