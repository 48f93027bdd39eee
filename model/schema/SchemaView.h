#pragma once
// The view state of the 2D schema, without a window: zoom and the three
// scales that follow it, margins, scroll origins and screen offsets, the
// extents of the drawing with its labels, the visible workings and their
// spatial index. The schema window owns one, bound to the document it
// shows; it gives the paint box and bar sizes and listens through the
// callbacks.
//
// Screen mapping: screen x = X2D × Zoom + ScreenOffsetX, the same for y;
// a label's centre = its anchor + offset × LabelScale.
#include "model/geometry/FloatGeom.h"
#include "model/mine/ObjectLife.h"
#include "model/schema/SchemaIndex.h"

#include <functional>
#include <vector>

class TBranch;
class TDocumentState;
class TUzel;

// Extents of one CalcExtents run: the box of the objects' 2D points and how
// far the labels reach beyond it on each side (label offsets unscaled).
struct TSchemaExtents {
    double ExtMinX = 0, ExtMinY = 0, ExtMaxX = 0, ExtMaxY = 0;
    double LabelLeft = 0, LabelTop = 0, LabelRight = 0, LabelBottom = 0;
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

class TSchemaView {
public:
    // What CalcExtents takes in.
    enum TExtentMode { emAll = 0, emSelection = 1, emPrintable = 2 };

    TSchemaView();
    ~TSchemaView();
    TSchemaView(const TSchemaView&) = delete;
    TSchemaView& operator=(const TSchemaView&) = delete;

    // ---- document ------------------------------------------------------------------
    TDocumentState* Document() const { return m_doc; }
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
    // -1 none, 0 fire-fighting, 1 drainage, 2 compressed air, 3 degassing.
    int PipeKind = 0;
    // Pipe-part values and node values are shown (result bits).
    bool PartResultsShown = false;
    bool UzelResultsShown = false;
    // Schema sheets print: no zoom clamping, text scale from the screen zoom,
    // margins in printer pixels.
    bool Printing = false;
    double PrinterDpiRatio = 1;

    // ---- listeners ------------------------------------------------------------------
    std::function<void()> OnZoomChanged; // margins are already updated
    std::function<void()> OnZoomBoxMark; // on screen only
    std::function<void(double)> OnZoomShown; // status bar
    std::function<void()> OnMarginsChanged; // overview map

    // ---- zoom and scales --------------------------------------------------------------
    double Zoom() const { return m_zoom; }
    double PrevZoom() const { return m_prevZoom; }
    void SetPrevZoom(double Z) { m_prevZoom = Z; }
    double LastZoom() const { return m_lastZoom; }
    void SetLastZoom(double Z) { m_lastZoom = Z; }
    double ScreenZoom() const { return m_screenZoom; }
    bool DetailsShown() const { return m_detailsShown; }
    double ObjScale() const { return m_objScale; }
    double LabelScale() const { return m_labelScale; }
    double TextScale() const { return m_textScale; }
    // Clamped to 0.01..30 on screen; a NaN is refused.
    void SetZoom(double Z);
    // Schema sheets print at a screen zoom of their own; the job sets it and
    // the scales back afterwards.
    void SetScreenZoom(double Z) { m_screenZoom = Z; }
    void RestoreScales(double Obj, double Label, double Text)
    {
        m_objScale = Obj;
        m_labelScale = Label;
        m_textScale = Text;
    }
    void UpdateViewScales();
    void UpdateMargins();

    // ---- margins, scrolling, offsets ----------------------------------------------------
    double LeadMargin() const { return m_leadMargin; }
    double TrailMargin() const { return m_trailMargin; }
    int ScrollX() const { return m_scrollX; }
    int ScrollY() const { return m_scrollY; }
    const TFloatPoint& MinExtent() const { return m_minExtent; }
    double ScreenOffsetX() const { return m_screenOffsetX; }
    double ScreenOffsetY() const { return m_screenOffsetY; }
    void SetLeadMargin(double M);
    void SetTrailMargin(double M) { m_trailMargin = M; }
    void SetScrollX(int N);
    void SetScrollY(int N);
    void SetMinExtent(const TFloatPoint& P);

    TFloatPoint ScreenPoint(double X2D, double Y2D) const
    {
        return {X2D * m_zoom + m_screenOffsetX, Y2D * m_zoom + m_screenOffsetY};
    }
    TFloatPoint UzelScreenPoint(const TUzel* Node) const;

    // ---- extents ------------------------------------------------------------------------
    TSchemaExtents CalcExtents(int Mode);
    void RecalcExtents();
    TFloatPoint CalcMinExtents(double Z, double S) const;
    const TSchemaExtents& Extents() const { return m_ext; }
    double ShemaWidth() const { return m_shemaWidth; }
    double ShemaHeight() const { return m_shemaHeight; }
    double LabelOverhangX() const { return m_labelOverhangX; }
    double LabelOverhangY() const { return m_labelOverhangY; }
    // Objects whose labels pushed the left or top edge out in the last
    // CalcExtents; freed ones read null.
    const std::vector<TMineObjectRef>& ExtremeUzels() const { return m_extremeUzels; }
    const std::vector<TMineObjectRef>& ExtremeBranches() const { return m_extremeBranches; }

    // ---- visible workings and the index ----------------------------------------------------
    const std::vector<TBranch*>& VisibleBranches() const { return m_visible; }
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
    const TSchemaIndex& Index() const { return m_index; }
    TSchemaIndex& Index() { return m_index; }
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
    void UpdateScreenOffsets(bool X, bool Y);
    void TellTextBlocks(bool Origin, bool Zoom);

    TDocumentState* m_doc = nullptr;
    double m_zoom = 0;
    double m_prevZoom = 1;
    double m_lastZoom = 1;
    double m_screenZoom = 1;
    bool m_detailsShown = false;
    double m_objScale = 1;
    double m_labelScale = 1;
    double m_textScale = 1;
    double m_leadMargin = 0;
    double m_trailMargin = 0;
    int m_scrollX = 0;
    int m_scrollY = 0;
    TFloatPoint m_minExtent;
    double m_screenOffsetX = 0;
    double m_screenOffsetY = 0;
    TSchemaExtents m_ext;
    double m_shemaWidth = 0;
    double m_shemaHeight = 0;
    double m_labelOverhangX = 0;
    double m_labelOverhangY = 0;
    std::vector<TMineObjectRef> m_extremeUzels;
    std::vector<TMineObjectRef> m_extremeBranches;
    std::vector<TBranch*> m_visible;
    TSchemaIndex m_index;
    TScrollBarState m_hBar;
    TScrollBarState m_vBar;
};
