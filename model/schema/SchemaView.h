#pragma once
// The view state of the 2D schema, without a window: the viewport (zoom and
// the three scales that follow it, margins, scroll origins and screen
// offsets, limits) and, bound to the document, the extents of the drawing
// with its labels, the visible workings and their spatial index. The schema
// window owns one, bound to the document it shows; it gives the paint box and
// bar sizes and listens through the callbacks.
//
// Screen mapping: screen x = X2D × Zoom + ScreenOffsetX, the same for y;
// a label's centre = its anchor + offset × LabelScale.
#include "model/base/SliceTicker.h"
#include "model/geometry/FloatGeom.h"
#include "model/mine/ObjectLife.h"
#include "model/mine/TextBlock2D.h"
#include "model/schema/SchemaIndex.h"
#include "model/schema/SchemaPipe.h"
#include "model/settings/SchemaSettings.h"

#include <functional>
#include <vector>

class TBranch;
class TDocumentState;
class TUzel;

// Extents of one CalcExtents run: the box of the objects' 2D points and how
// far the labels reach beyond it on each side (label offsets unscaled).
// The print dialog lays out the same value: sizes at zoom 1, the labels'
// overhang and the box's origin.
struct TSchemaExtents {
    double ExtMinX = 0, ExtMinY = 0, ExtMaxX = 0, ExtMaxY = 0;
    double LabelLeft = 0, LabelTop = 0, LabelRight = 0, LabelBottom = 0;
    double Width() const { return ExtMaxX - ExtMinX; }
    double Height() const { return ExtMaxY - ExtMinY; }
    double LabelOverhangX() const { return LabelLeft + LabelRight; }
    double LabelOverhangY() const { return LabelTop + LabelBottom; }
    // A box of that size at (X, Y), the overhang all to the right and below.
    static TSchemaExtents Sized(double Width, double Height, double OverhangX = 0, double OverhangY = 0,
                                double X = 0, double Y = 0)
    {
        return {X, Y, X + Width, Y + Height, 0, 0, OverhangX, OverhangY};
    }
    friend bool operator==(const TSchemaExtents&, const TSchemaExtents&) = default;
};

// One scroll bar as the arithmetic leaves it.
struct TScrollBarState {
    bool Visible = false;
    int Max = 0;
    int Page = 0;
    int LargeChange = 1;
    int SmallChange = 1;
    int Position = 0;
    friend bool operator==(const TScrollBarState&, const TScrollBarState&) = default;
};

// The bounds the view clamps its scales to: the symbols', the labels' and
// the texts'. The screen follows the settings; a print divides the first
// four by its screen-to-printer ratio in a copy of its own.
struct TScaleLimits {
    double MinLim = 0.8, MaxLim = 1.5;
    double MinLabel = 0.8, MaxLabel = 1.5;
    double MinFont = 0.8, MaxFont = 1.5;
    static TScaleLimits Of(const TParams2D& Params);
    friend bool operator==(const TScaleLimits&, const TScaleLimits&) = default;
};

// Where the view looks and at what scale: a plain value. The schema window
// keeps one in its view; print and export draw through copies of it, so
// that however they end the window's stays as it was.
struct TSchemaViewport {
    double Zoom = 0;
    double PrevZoom = 1;
    double LastZoom = 1;
    double ScreenZoom = 1;
    bool DetailsShown = false;
    double ObjScale = 1;
    double LabelScale = 1;
    double TextScale = 1;
    double LeadMargin = 0;
    double TrailMargin = 0;
    int ScrollX = 0;
    int ScrollY = 0;
    TFloatPoint MinExtent;
    double ScreenOffsetX = 0;
    double ScreenOffsetY = 0;
    // Schema sheets print: no zoom clamping, text scale from the screen zoom,
    // margins in printer pixels.
    bool Printing = false;
    double PrinterDpiRatio = 1;
    TScaleLimits Limits;
    // Where the text blocks land through this viewport.
    TTextBlockPlacing TextPlacing() const { return {{ScreenOffsetX, ScreenOffsetY}, Zoom}; }
    friend bool operator==(const TSchemaViewport&, const TSchemaViewport&) = default;
};

// What a drawing of the schema is drawn with besides its document: the
// viewport, the display settings and the window's switches, as one plain
// value. The window's view makes one of its own state (TSchemaView::Value);
// a print or an export holds a copy and may change it freely.
struct TSchemaViewValue {
    TSchemaViewport Port;
    TSchemaSettings Settings;
    TSchemaPipe PipeKind = TSchemaPipe::Fire;
    // The water-direction switch of the window (the settings do not keep it).
    bool WaterArrows = false;
    // Pipe-part values and node values are shown (result bits).
    bool PartResultsShown = false;
    bool UzelResultsShown = false;
};

// The part of a view bound to its document: the visible workings in draw
// order, their index, the extents with the objects whose labels reach
// farthest. What a value is drawn over; the view builds and keeps it.
class TSchemaScene {
public:
    TSchemaScene() = default;
    TSchemaScene(const TSchemaScene&) = delete;
    TSchemaScene& operator=(const TSchemaScene&) = delete;

    TDocumentState* Document() const { return m_doc; }
    const TSchemaExtents& Extents() const { return m_ext; }
    double ShemaWidth() const { return m_schemaWidth; }
    double ShemaHeight() const { return m_schemaHeight; }
    double LabelOverhangX() const { return m_labelOverhangX; }
    double LabelOverhangY() const { return m_labelOverhangY; }
    // Objects whose labels pushed the left or top edge out in the last
    // CalcExtents; freed ones read null.
    const std::vector<TMineObjectRef>& ExtremeUzels() const { return m_extremeUzels; }
    const std::vector<TMineObjectRef>& ExtremeBranches() const { return m_extremeBranches; }
    const std::vector<TBranch*>& VisibleBranches() const { return m_visible; }
    const TSchemaIndex& Index() const { return m_index; }
    TSchemaIndex& Index() { return m_index; }

    // What SetZoom does to a view, done to Port with this scene's extents and
    // the labels Value shows, within Port's limits: nothing else changes and
    // no listener hears of it.
    void ZoomViewport(TSchemaViewport& Port, const TSchemaViewValue& Value, double Z) const;
    static void ScaleViewport(TSchemaViewport& Port);
    static void ScrollViewport(TSchemaViewport& Port, int X, int Y);

protected:
    // What the arithmetic tells the listeners of the view (none for a copy).
    enum class TEvent { Margins, Zoom, ZoomBox, ZoomShown, TextOrigin, TextZoom };
    // Which labels count, as a value shows them.
    struct TLabels {
        const TParams2D& Params;
        bool PartResults;
        bool UzelResults;
    };
    template<class TTell> void ZoomOn(TSchemaViewport& Port, const TLabels& Labels, double Z, TTell&& Tell) const;
    template<class TTell> void MarginsOn(TSchemaViewport& Port, TTell&& Tell) const;
    template<class TTell> static void LeadMarginOn(TSchemaViewport& Port, double M, TTell&& Tell);
    template<class TTell> static void ScrollOn(TSchemaViewport& Port, bool X, int N, TTell&& Tell);
    template<class TTell> static void MinExtentOn(TSchemaViewport& Port, const TFloatPoint& P, TTell&& Tell);
    template<class TTell> static void OffsetsOn(TSchemaViewport& Port, bool X, bool Y, TTell&& Tell);
    TFloatPoint MinExtentsFor(const TSchemaViewport& Port, const TLabels& Labels, double Z, double S) const;

    TDocumentState* m_doc = nullptr;
    TSchemaExtents m_ext;
    double m_schemaWidth = 0;
    double m_schemaHeight = 0;
    double m_labelOverhangX = 0;
    double m_labelOverhangY = 0;
    std::vector<TMineObjectRef> m_extremeUzels;
    std::vector<TMineObjectRef> m_extremeBranches;
    std::vector<TBranch*> m_visible;
    TSchemaIndex m_index;
};

class TSchemaView : public TSchemaScene {
public:
    // What CalcExtents takes in.
    enum TExtentMode { emAll = 0, emSelection = 1, emPrintable = 2 };

    TSchemaView();
    ~TSchemaView();
    // Told while the long passes over the mine run (the visible list, its
    // index, the extents, the normalisation), when its hook is set.
    TSliceTicker Slices;
    TSchemaView(const TSchemaView&) = delete;
    TSchemaView& operator=(const TSchemaView&) = delete;

    // ---- document ------------------------------------------------------------------
    // Binds the view (null unbinds): zoom applied again, the visible list
    // and the index built, extents recomputed. The text blocks of the
    // document follow the offsets and the zoom from now on.
    void SetDocument(TDocumentState* Doc);
    // The refresh of attachment and activation: a document laid out with
    // other pixels per metre is rescaled and measured again; whether it was.
    bool RefreshScale(double PixPerMetre);

    // ---- inputs ---------------------------------------------------------------------
    // Paint box client size and the two bars' thicknesses, in pixels.
    int ClientWidth = 0;
    int ClientHeight = 0;
    int HBarHeight = 16;
    int VBarWidth = 16;
    // The pipe shown of every working.
    TSchemaPipe PipeKind = TSchemaPipe::Fire;
    // The water-direction switch of the window (the settings do not keep it).
    bool WaterArrows = false;
    // Pipe-part values and node values are shown (result bits).
    bool PartResultsShown = false;
    bool UzelResultsShown = false;
    // The display settings the view's arithmetic and its paints follow (the
    // scale limits, which labels count in the extents, only-pipes).
    TSchemaSettings Settings;
    // The viewport's printing mode and ratio (see TSchemaViewport).
    bool Printing() const { return m_port.Printing; }
    void SetPrinting(bool On, double PrinterDpiRatio = 1)
    {
        m_port.Printing = On;
        m_port.PrinterDpiRatio = PrinterDpiRatio;
    }
    double PrinterDpiRatio() const { return m_port.PrinterDpiRatio; }

    // ---- listeners ------------------------------------------------------------------
    std::function<void()> OnZoomChanged; // margins are already updated
    std::function<void()> OnZoomBoxMark; // on screen only
    std::function<void(double)> OnZoomShown; // status bar
    std::function<void()> OnMarginsChanged; // overview map

    // ---- zoom and scales --------------------------------------------------------------
    double Zoom() const { return m_port.Zoom; }
    double PrevZoom() const { return m_port.PrevZoom; }
    void SetPrevZoom(double Z) { m_port.PrevZoom = Z; }
    double LastZoom() const { return m_port.LastZoom; }
    void SetLastZoom(double Z) { m_port.LastZoom = Z; }
    double ScreenZoom() const { return m_port.ScreenZoom; }
    bool DetailsShown() const { return m_port.DetailsShown; }
    double ObjScale() const { return m_port.ObjScale; }
    double LabelScale() const { return m_port.LabelScale; }
    double TextScale() const { return m_port.TextScale; }
    // Clamped to 0.01..30 on screen; a NaN is refused.
    void SetZoom(double Z);
    // The scales from the zoom within the settings' limits.
    void UpdateViewScales();
    void UpdateMargins();

    // ---- viewports of their own (print, export) -----------------------------------------
    // A copy of the viewport, its limits the settings' of now.
    TSchemaViewport Viewport() const;
    // The view's whole value: that viewport, the settings, the switches.
    TSchemaViewValue Value() const;
    // ZoomViewport with the labels this view shows.
    using TSchemaScene::ZoomViewport;
    void ZoomViewport(TSchemaViewport& Port, double Z) const;

    // ---- margins, scrolling, offsets ----------------------------------------------------
    double LeadMargin() const { return m_port.LeadMargin; }
    double TrailMargin() const { return m_port.TrailMargin; }
    int ScrollX() const { return m_port.ScrollX; }
    int ScrollY() const { return m_port.ScrollY; }
    const TFloatPoint& MinExtent() const { return m_port.MinExtent; }
    double ScreenOffsetX() const { return m_port.ScreenOffsetX; }
    double ScreenOffsetY() const { return m_port.ScreenOffsetY; }
    void SetLeadMargin(double M);
    void SetTrailMargin(double M) { m_port.TrailMargin = M; }
    void SetScrollX(int N);
    void SetScrollY(int N);
    void SetMinExtent(const TFloatPoint& P);

    TFloatPoint ScreenPoint(double X2D, double Y2D) const
    {
        return {X2D * m_port.Zoom + m_port.ScreenOffsetX, Y2D * m_port.Zoom + m_port.ScreenOffsetY};
    }
    TFloatPoint UzelScreenPoint(const TUzel* Node) const;
    // Where the screen's text blocks land.
    TTextBlockPlacing TextPlacing() const { return m_port.TextPlacing(); }

    // ---- extents ------------------------------------------------------------------------
    TSchemaExtents CalcExtents(int Mode);
    void RecalcExtents();
    TFloatPoint CalcMinExtents(double Z, double S) const;

    // ---- visible workings and the index ----------------------------------------------------
    void BuildVisibleBranches();
    // A working came onto the draw list (Add) or off it.
    void BranchVisibilityChanged(bool Add, TBranch* Working);
    // The draw list's order changed (same workings).
    void DrawOrderChanged();
    // A node's 2D point changed (placement, a released drag).
    void UzelMoved(TUzel* Node);
    // Every 2D point changed (rescale, resets): the index anew.
    void PointsChanged();
    // A grid edit changed a working's ends: the visible list anew, extents
    // and bars recomputed.
    void BranchChanged(TBranch* Working);
    // Candidates for a paint-box rectangle at the current mapping, Pad
    // screen pixels more on every side.
    void Query(const TFloatRect& Screen, double Pad, std::vector<TBranch*>& Workings,
               std::vector<TUzel*>& Nodes) const;

    // ---- scroll bars and zooming about a point --------------------------------------------
    // Content size: the drawing at the zoom plus its label overhang and
    // both margins.
    double ContentWidth() const;
    double ContentHeight() const;
    const TScrollBarState& HBar() const { return m_hBar; }
    const TScrollBarState& VBar() const { return m_vBar; }
    void UpdateScrollBars();
    // The position clamped into the bar's range, applied; what it became.
    int ScrollBarScroll(bool Horizontal, int Position);
    void ScrollTo(int X, int Y);
    TFloatPoint VisibleCentre() const;
    // Scroll origins kept for the previous-zoom command.
    TPoint KeptScroll;
    // P in unscrolled content pixels comes to the visible centre.
    void CentreOn(const TFloatPoint& P);
    void ZoomAt(const TFloatPoint& S, double Z);
    void ZoomStepAt(bool In, const TFloatPoint& S);
    // R in schema units at zoom 1.
    void ZoomToRect(const TFloatRect& R);

private:
    TLabels Labels() const { return {Settings.Params, PartResultsShown, UzelResultsShown}; }
    void Tell(TEvent Event);
    void TellTextBlocks(bool Origin, bool Zoom);

    TSchemaViewport m_port;
    TScrollBarState m_hBar;
    TScrollBarState m_vBar;
};
