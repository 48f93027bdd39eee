/*
 * Keeps the schema window's viewport in step with the document: the zoom and the scales derived
 * from it, the margins, the scroll and screen offset, the extents of the drawing and its labels,
 * and the list and spatial index of visible workings. The arithmetic lives in TSchemaScene
 * templates that take a viewport and a Tell callback. TSchemaView runs them on its own m_port and
 * raises events, while print and export copies run them with a callback that does nothing. Zoom,
 * margin, scroll and minimum-extent changes all end in OffsetsOn, which rebuilds the screen
 * offset. CalcExtents records which nodes and workings push labels outward, and MinExtentsFor
 * reads only those at later zooms.
 */
#include "model/schema/SchemaView.h"

#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/TextBlock2D.h"
#include "model/mine/Uzel.h"
#include "model/schema/SchemaGeometry.h"
#include "model/settings/Colors2D.h"

#include <algorithm>
#include <cmath>

namespace {

// The starting minimum. If it is never lowered, the minimum extent falls back to 0.
constexpr double kNoExtent = 2147483647.0;

// Max is checked first, so crossed bounds give Max.
double Limit(double V, double Min, double Max)
{
    if (V > Max)
        return Max;
    if (V < Min)
        return Min;
    return V;
}

bool HasEnds(const TBranch* W)
{
    return W->BeginNode() && W->EndNode();
}

// The first pipe counts as the fire pipe. Null when there is no pipe or it is not present.
TWaterPipe* FireOf(const TBranch* W)
{
    const TPipeList& pipes = W->Pipes();
    if (pipes.Count() == 0)
        return nullptr;
    auto* fire = static_cast<TWaterPipe*>(pipes[0]);
    return fire->Present() ? fire : nullptr;
}

TFloatPoint Point2D(const TUzel* U)
{
    return {U->GetX2D(), U->GetY2D()};
}

TFloatPoint At(const TFloatPoint& B, const TFloatPoint& E, double T)
{
    return {B.X + (E.X - B.X) * T, B.Y + (E.Y - B.Y) * T};
}

TFloatPoint Plus(const TFloatPoint& P, const TFloatPoint& Q)
{
    return {P.X + Q.X, P.Y + Q.Y};
}

bool Finite(const TFloatPoint& P)
{
    return std::isfinite(P.X) && std::isfinite(P.Y);
}

// A growing box that ignores points off the plane.
struct TBox {
    bool Started = false;
    double L = 0, T = 0, R = 0, B = 0;
    // Whether the point lowered the left or the top edge.
    bool Add(const TFloatPoint& P)
    {
        // Non-finite points neither start nor grow the box.
        if (!Finite(P))
            return false;
        // The first point starts the box and reports no lowering, as there is no earlier edge.
        if (!Started) {
            Started = true;
            L = R = P.X;
            T = B = P.Y;
            return false;
        }
        // True only when the point extends the left or top edge strictly. CalcExtents uses this to
        // record the extreme objects.
        const bool lowered = P.X < L || P.Y < T;
        L = std::min(L, P.X);
        T = std::min(T, P.Y);
        R = std::max(R, P.X);
        B = std::max(B, P.Y);
        return lowered;
    }
};

} // namespace

TScaleLimits TScaleLimits::Of(const TParams2D& P)
{
    return {P.MinLimScale, P.MaxLimScale, P.MinLabelScale, P.MaxLabelScale, P.MinFontScale, P.MaxFontScale};
}

TSchemaView::TSchemaView()
{
    // The index reads the view's Slices.
    m_index.Slices = &Slices;
    SetLeadMargin(40);
    SetTrailMargin(40);
    // No zoom has been applied yet, so PrevZoom starts equal to LastZoom.
    m_port.PrevZoom = m_port.LastZoom;
}

TSchemaView::~TSchemaView() = default;

// ---- document ---------------------------------------------------------------------------

void TSchemaView::SetDocument(TDocumentState* Doc)
{
    m_doc = Doc;
    // The extreme objects belong to the previous document and are dropped.
    m_extremeUzels.clear();
    m_extremeBranches.clear();
    if (!m_doc) {
        m_visible.clear();
        m_index.Clear();
        return;
    }
    // Zoom comes first, setting scales and margins. The visible list and index follow, then
    // extents, which may shift the schema and the index, and last the text blocks.
    SetZoom(m_port.LastZoom);
    BuildVisibleBranches();
    RecalcExtents();
    TellTextBlocks(true, true);
}

bool TSchemaView::RefreshScale(double PixPerMetre)
{
    // False when there is no document or the scale is not followed. Otherwise the points have
    // moved, so the index is rebuilt before the extents.
    if (!m_doc || !FollowPixPerMetre(*m_doc, PixPerMetre))
        return false;
    PointsChanged();
    RecalcExtents();
    return true;
}

void TSchemaView::TellTextBlocks(bool Origin, bool Zoom)
{
    if (!m_doc)
        return;
    TTextBlock2DList& blocks = m_doc->Mine().TextBlocks();
    if (Origin)
        blocks.SetOrigin({m_port.ScreenOffsetX, m_port.ScreenOffsetY});
    if (Zoom)
        blocks.SetZoom(m_port.Zoom);
}

void TSchemaView::Tell(TEvent Event)
{
    switch (Event) {
    case TEvent::Margins:
        if (OnMarginsChanged)
            OnMarginsChanged();
        break;
    case TEvent::Zoom:
        if (OnZoomChanged)
            OnZoomChanged();
        break;
    case TEvent::ZoomBox:
        if (OnZoomBoxMark)
            OnZoomBoxMark();
        break;
    case TEvent::ZoomShown:
        if (OnZoomShown)
            OnZoomShown(m_port.Zoom);
        break;
    case TEvent::TextOrigin:
        TellTextBlocks(true, false);
        break;
    case TEvent::TextZoom:
        TellTextBlocks(false, true);
        break;
    }
}

// ---- zoom -------------------------------------------------------------------------------

template<class TTell>
void TSchemaScene::ZoomOn(TSchemaViewport& P, const TLabels& Labels, double Z, TTell&& Tell) const
{
    // NaN keeps the current zoom. On screen the zoom is held to 0.01..30, so 50 becomes 30; when
    // printing it is not limited.
    if (std::isnan(Z))
        Z = P.Zoom;
    if (Z != P.Zoom) {
        if (!P.Printing)
            Z = Limit(Z, 0.01, 30);
        P.PrevZoom = P.Zoom;
        P.Zoom = Z;
        if (!P.Printing)
            P.ScreenZoom = Z;
        ScaleViewport(P);
        MarginsOn(P, Tell);
        Tell(TEvent::Zoom);
        if (!P.Printing)
            Tell(TEvent::ZoomBox);
        // Labels and other details are measured only above zoom 0.15.
        P.DetailsShown = P.Zoom > 0.15;
    } else {
        // An unchanged zoom makes PrevZoom equal Zoom, so ZoomAt centres its point at the same
        // scale.
        P.PrevZoom = Z;
    }
    // The minimum extent is recomputed on every call, whether the zoom changed or not.
    MinExtentOn(P, MinExtentsFor(P, Labels, P.Zoom, P.LabelScale), Tell);
    Tell(TEvent::ZoomShown);
    P.LastZoom = P.Zoom;
    Tell(TEvent::TextZoom);
}

void TSchemaView::SetZoom(double Z)
{
    // Limits are reloaded from settings before each zoom, because ScaleViewport reads them.
    m_port.Limits = TScaleLimits::Of(Settings.Params);
    ZoomOn(m_port, Labels(), Z, [this](TEvent E) { Tell(E); });
}

void TSchemaScene::ZoomViewport(TSchemaViewport& Port, const TSchemaViewValue& Value, double Z) const
{
    // The label switches and settings come from the value, and no events are raised.
    ZoomOn(Port, TLabels{Value.Settings.Params, Value.PartResultsShown, Value.UzelResultsShown}, Z,
           [](TEvent) {});
}

void TSchemaView::ZoomViewport(TSchemaViewport& Port, double Z) const
{
    ZoomOn(Port, Labels(), Z, [](TEvent) {});
}

TSchemaViewValue TSchemaView::Value() const
{
    TSchemaViewValue v;
    v.Port = Viewport();
    v.Settings = Settings;
    v.PipeKind = PipeKind;
    v.WaterArrows = WaterArrows;
    v.PartResultsShown = PartResultsShown;
    v.UzelResultsShown = UzelResultsShown;
    return v;
}

TSchemaViewport TSchemaView::Viewport() const
{
    TSchemaViewport port = m_port;
    // The copy carries the current settings' limits whatever m_port holds.
    port.Limits = TScaleLimits::Of(Settings.Params);
    return port;
}

void TSchemaScene::ScaleViewport(TSchemaViewport& P)
{
    const TScaleLimits& l = P.Limits;
    // Checked from the top first, so that crossed limits give the upper one.
    auto scale = [](double Z, double Min, double Max) { return Z > Max ? Max : (Z < Min ? Min : Z); };
    // Object and label scales follow the zoom; Zoom 3 with MaxLim 2 gives ObjScale 2. Text scale
    // follows ScreenZoom, which printing leaves at the last screen zoom.
    P.ObjScale = scale(P.Zoom, l.MinLim, l.MaxLim);
    P.LabelScale = scale(P.Zoom, l.MinLabel, l.MaxLabel);
    P.TextScale = scale(P.ScreenZoom, l.MinFont, l.MaxFont);
}

void TSchemaView::UpdateViewScales()
{
    m_port.Limits = TScaleLimits::Of(Settings.Params);
    ScaleViewport(m_port);
}

template<class TTell> void TSchemaScene::MarginsOn(TSchemaViewport& P, TTell&& Tell) const
{
    // ObjScale 1 on screen gives 43. Both margins take this value.
    const double m = 3 * P.ObjScale + 40 * (P.Printing ? P.PrinterDpiRatio : 1.0);
    LeadMarginOn(P, m, Tell);
    P.TrailMargin = m;
    Tell(TEvent::Margins);
}

void TSchemaView::UpdateMargins()
{
    MarginsOn(m_port, [this](TEvent E) { Tell(E); });
}

// ---- offsets ----------------------------------------------------------------------------

template<class TTell> void TSchemaScene::OffsetsOn(TSchemaViewport& P, bool X, bool Y, TTell&& Tell)
{
    // Margin 43, minimum extent −20 and scroll 100 give an offset of −37.
    if (X)
        P.ScreenOffsetX = P.LeadMargin - P.MinExtent.X - P.ScrollX;
    if (Y)
        P.ScreenOffsetY = P.LeadMargin - P.MinExtent.Y - P.ScrollY;
    Tell(TEvent::TextOrigin);
}

template<class TTell> void TSchemaScene::LeadMarginOn(TSchemaViewport& P, double M, TTell&& Tell)
{
    // An unchanged value returns before offsets or events. The same holds in ScrollOn and
    // MinExtentOn.
    if (M == P.LeadMargin)
        return;
    P.LeadMargin = M;
    OffsetsOn(P, true, true, Tell);
}

template<class TTell> void TSchemaScene::ScrollOn(TSchemaViewport& P, bool X, int N, TTell&& Tell)
{
    int& scroll = X ? P.ScrollX : P.ScrollY;
    if (N == scroll)
        return;
    scroll = N;
    // Only the scrolled axis is recomputed.
    OffsetsOn(P, X, !X, Tell);
}

template<class TTell> void TSchemaScene::MinExtentOn(TSchemaViewport& P, const TFloatPoint& E, TTell&& Tell)
{
    if (E == P.MinExtent)
        return;
    P.MinExtent = E;
    OffsetsOn(P, true, true, Tell);
}

void TSchemaScene::ScrollViewport(TSchemaViewport& Port, int X, int Y)
{
    ScrollOn(Port, true, X, [](TEvent) {});
    ScrollOn(Port, false, Y, [](TEvent) {});
}

void TSchemaView::SetLeadMargin(double M)
{
    LeadMarginOn(m_port, M, [this](TEvent E) { Tell(E); });
}

void TSchemaView::SetScrollX(int N)
{
    ScrollOn(m_port, true, N, [this](TEvent E) { Tell(E); });
}

void TSchemaView::SetScrollY(int N)
{
    ScrollOn(m_port, false, N, [this](TEvent E) { Tell(E); });
}

void TSchemaView::SetMinExtent(const TFloatPoint& P)
{
    MinExtentOn(m_port, P, [this](TEvent E) { Tell(E); });
}

TFloatPoint TSchemaView::UzelScreenPoint(const TUzel* Node) const
{
    return ScreenPoint(Node->GetX2D(), Node->GetY2D());
}

// ---- extents ----------------------------------------------------------------------------

TSchemaExtents TSchemaView::CalcExtents(int Mode)
{
    TSchemaExtents e;
    // The extreme objects are cleared in every mode, including selection and printable.
    m_extremeUzels.clear();
    m_extremeBranches.clear();
    if (!m_doc)
        return e;
    TDocumentState& doc = *m_doc;
    TMine& mine = doc.Mine();
    if (mine.Uzels().IsEmpty())
        return e;
    const TParams2D& params = Settings.Params;

    // emAll counts every node, emSelection the selected ones, and emPrintable those UzelPrintable
    // accepts.
    auto countsUzel = [&](const TUzel* u) {
        return Mode == emAll || (Mode == emSelection && u->Selected()) ||
               (Mode == emPrintable && UzelPrintable(doc, u, int(PipeKind), params));
    };
    auto countsBranch = [&](const TBranch* w) {
        return HasEnds(w) && (Mode == emAll || (Mode == emSelection && w->Selected()) ||
                              (Mode == emPrintable && IsBranchShown(doc, w, int(PipeKind), params)));
    };

    TBox box;
    // The box covers all nodes in emAll, selected nodes and the ends of selected workings in
    // emSelection, and the ends of shown workings otherwise.
    if (Mode == emAll) {
        for (TMineObject* o : mine.Uzels()) {
            box.Add(Point2D(static_cast<TUzel*>(o)));
            Slices.Item();
        }
    } else if (Mode == emSelection) {
        for (TMineObject* o : mine.Selection()) {
            if (auto* u = dynamic_cast<TUzel*>(o)) {
                box.Add(Point2D(u));
            } else if (auto* w = dynamic_cast<TBranch*>(o); w && HasEnds(w)) {
                box.Add(Point2D(w->BeginNode()));
                box.Add(Point2D(w->EndNode()));
            }
        }
    } else {
        for (TMineObject* o : mine.Branches()) {
            auto* w = static_cast<TBranch*>(o);
            if (countsBranch(w)) {
                box.Add(Point2D(w->BeginNode()));
                box.Add(Point2D(w->EndNode()));
            }
        }
    }
    // With no finite point, the extents are returned as constructed.
    if (!box.Started)
        return e;

    // Text block bounds join the box only when both corners are finite.
    if (params.TextBlockVisible) {
        const TTextBlock2DList& blocks = mine.TextBlocks();
        for (int i = 0; i < blocks.Count(); ++i) {
            const TFloatRect r = blocks[i]->GetBounds();
            if (Finite(TFloatPoint{r.Left, r.Top}) && Finite(TFloatPoint{r.Right, r.Bottom})) {
                box.Add({r.Left, r.Top});
                box.Add({r.Right, r.Bottom});
            }
        }
    }
    e.ExtMinX = box.L;
    e.ExtMinY = box.T;
    e.ExtMaxX = box.R;
    e.ExtMaxY = box.B;
    // Below the detail zoom, labels are not measured and their fields stay as constructed.
    if (!m_port.DetailsShown)
        return e;

    // The label box starts from the drawing box, so only labels reaching beyond it can register as
    // extreme. An object is recorded whenever its label lowers the left or top edge at that
    // moment.
    TBox labels = box;
    if (params.VisibleObjects & TParams2D::VisibleUzelNumbers)
        for (TMineObject* o : mine.Uzels()) {
            auto* u = static_cast<TUzel*>(o);
            Slices.Item();
            if (!u->LabelHidden() && countsUzel(u) && labels.Add(Plus(Point2D(u), u->NumberLabelOffset())))
                m_extremeUzels.push_back(u->WeakRef());
        }
    const bool results = PartResultsShown || UzelResultsShown;
    if ((params.VisibleObjects & TParams2D::VisibleBranchInfo) || results)
        for (TMineObject* o : mine.Branches()) {
            auto* w = static_cast<TBranch*>(o);
            Slices.Item();
            if (!countsBranch(w))
                continue;
            const TFloatPoint b = Point2D(w->BeginNode()), en = Point2D(w->EndNode());
            if (!w->LabelHidden() && labels.Add(Plus(At(b, en, 0.5), w->NumberLabelOffset())))
                m_extremeBranches.push_back(w->WeakRef());
            const TWaterPipe* fire = results ? FireOf(w) : nullptr;
            if (!fire)
                continue;
            for (int i = 0; i < fire->PartCount(); ++i) {
                auto* part = static_cast<const TWaterPipePart*>(fire->GetPart(i));
                if (UzelResultsShown) {
                    bool lowered = false;
                    const TDevice* d = part->Device();
                    if (d && w->ResultShown()) {
                        lowered = labels.Add(Plus(At(b, en, d->Position()), d->LabelOffset()));
                    } else {
                        // Without a device, or with the working's results hidden, the node at the
                        // part's start is used. That is the begin node when position 1 is 0,
                        // otherwise the end node.
                        const TUzel* u = part->GetPosition(1) == 0 ? w->BeginNode() : w->EndNode();
                        if (u->ResultShown())
                            lowered = labels.Add(Plus(Point2D(u), u->ResultLabelOffset()));
                    }
                    // A lowering result records both ends of the working.
                    if (lowered) {
                        m_extremeUzels.push_back(w->BeginNode()->WeakRef());
                        m_extremeUzels.push_back(w->EndNode()->WeakRef());
                    }
                }
                if (PartResultsShown && w->ResultShown()) {
                    // The part caption sits midway between positions 1 and 2.
                    const double t = (part->GetPosition(1) + part->GetPosition(2)) / 2;
                    if (labels.Add(Plus(At(b, en, t), part->CaptionOffset())))
                        m_extremeBranches.push_back(w->WeakRef());
                }
            }
        }
    // Overhangs are positive distances beyond the box. ExtMinX 0 with labels reaching −30 gives
    // LabelLeft 30.
    e.LabelLeft = e.ExtMinX - labels.L;
    e.LabelTop = e.ExtMinY - labels.T;
    e.LabelRight = labels.R - e.ExtMaxX;
    e.LabelBottom = labels.B - e.ExtMaxY;
    return e;
}

void TSchemaView::RecalcExtents()
{
    m_ext = TSchemaExtents{};
    m_ext = CalcExtents(emAll);
    if (m_doc) {
        // Whole pixels: text blocks stand on them, so a fraction would move
        // the nodes away from the blocks again at every measuring.
        const double dX = std::nearbyint(m_ext.LabelLeft - m_ext.ExtMinX);
        const double dY = std::nearbyint(m_ext.LabelTop - m_ext.ExtMinY);
        // The index is shifted by the same whole amount as the schema so that queries keep
        // matching. ExtMinX 100 with LabelLeft 30 gives dX −70.
        NormaliseSchema(*m_doc, dX, dY, &Slices);
        m_index.Shift(dX, dY);
    }
    // Needs the extreme objects that CalcExtents has just collected.
    SetMinExtent(CalcMinExtents(m_port.Zoom, m_port.LabelScale));
    // Sizes in schema units. ContentWidth and ContentHeight scale them.
    m_schemaWidth = m_ext.ExtMaxX - m_ext.ExtMinX;
    m_schemaHeight = m_ext.ExtMaxY - m_ext.ExtMinY;
    m_labelOverhangX = m_ext.LabelLeft + m_ext.LabelRight;
    m_labelOverhangY = m_ext.LabelTop + m_ext.LabelBottom;
}

TFloatPoint TSchemaView::CalcMinExtents(double Z, double S) const
{
    return MinExtentsFor(m_port, Labels(), Z, S);
}

TFloatPoint TSchemaScene::MinExtentsFor(const TSchemaViewport& Port, const TLabels& Labels, double Z,
                                        double S) const
{
    // Zero without a document, with details hidden, or when the label scale equals the zoom.
    if (!m_doc || Z == S || !Port.DetailsShown)
        return {0, 0};
    const TParams2D& params = Labels.Params;
    const bool PartResultsShown = Labels.PartResults, UzelResultsShown = Labels.UzelResults;
    double cx = kNoExtent, cy = kNoExtent;
    auto lower = [&](const TFloatPoint& P, const TFloatPoint& Offset) {
        // A label's pixel position is the point at zoom Z plus its offset at label scale S. P.X 10
        // at Z 2 with offset −30 at S 1 gives −10.
        const double x = Z * P.X + S * Offset.X, y = Z * P.Y + S * Offset.Y;
        if (std::isfinite(x) && std::isfinite(y)) {
            cx = std::min(cx, x);
            cy = std::min(cy, y);
        }
    };
    const bool numbers = params.VisibleObjects & TParams2D::VisibleUzelNumbers;
    const bool info = params.VisibleObjects & TParams2D::VisibleBranchInfo;
    for (const TMineObjectRef& r : m_extremeUzels)
        if (auto* u = r.As<TUzel>(); u && numbers && !u->LabelHidden())
            lower(Point2D(u), u->NumberLabelOffset());
    for (const TMineObjectRef& r : m_extremeBranches) {
        auto* w = r.As<TBranch>();
        if (!w || !HasEnds(w))
            continue;
        const TFloatPoint b = Point2D(w->BeginNode()), en = Point2D(w->EndNode());
        if (!w->LabelHidden() && info)
            lower(At(b, en, 0.5), w->NumberLabelOffset());
        if (!w->ResultShown())
            continue;
        const TWaterPipe* fire = FireOf(w);
        if (PartResultsShown && fire)
            for (int i = 0; i < fire->PartCount(); ++i) {
                auto* part = static_cast<const TWaterPipePart*>(fire->GetPart(i));
                lower(At(b, en, (part->GetPosition(1) + part->GetPosition(2)) / 2), part->CaptionOffset());
            }
        if (UzelResultsShown && fire) {
            lower(b, w->BeginNode()->ResultLabelOffset());
            lower(en, w->EndNode()->ResultLabelOffset());
        }
    }
    // Every fire device is checked, not only the recorded extremes.
    if (UzelResultsShown)
        for (TMineObject* o : m_doc->Mine().DeviceLists(pkFire)) {
            auto* d = static_cast<TDevice*>(o);
            const TBranch* w = d->Branch();
            if (w && HasEnds(w) && w->ResultShown())
                lower(At(Point2D(w->BeginNode()), Point2D(w->EndNode()), d->Position()), d->LabelOffset());
        }
    // If nothing finite was found, the minimum falls back to 0.
    if (cx == kNoExtent || cy == kNoExtent)
        cx = cy = 0;
    // The result is never above the zoomed overhang. cx −10 with LabelLeft 30 at Z 2 keeps −10.
    return {std::min(cx, Z * m_ext.LabelLeft), std::min(cy, Z * m_ext.LabelTop)};
}

// ---- visible workings -------------------------------------------------------------------

void TSchemaView::BuildVisibleBranches()
{
    if (!m_doc) {
        m_visible.clear();
        m_index.Clear();
        return;
    }
    ::BuildVisibleBranches(*m_doc, m_visible, &Slices);
    m_index.Build(m_doc->Mine(), m_visible);
}

void TSchemaView::BranchVisibilityChanged(bool Add, TBranch* Working)
{
    if (!m_doc || !Working)
        return;
    if (Add) {
        // A new working joins only when ShowsAddedBranch accepts it.
        if (!ShowsAddedBranch(*m_doc, Working))
            return;
        m_visible.push_back(Working);
        m_index.Append(Working);
    } else {
        auto at = std::find(m_visible.begin(), m_visible.end(), Working);
        if (at == m_visible.end())
            return;
        m_visible.erase(at);
        // The list may hold the working more than once, so the index drops it only when no copy is
        // left.
        if (std::find(m_visible.begin(), m_visible.end(), Working) == m_visible.end())
            m_index.Remove(Working);
    }
}

void TSchemaView::DrawOrderChanged()
{
    if (!m_doc)
        return;
    ::BuildVisibleBranches(*m_doc, m_visible);
    // A reorder is tried first, and a full rebuild follows when it fails.
    if (!m_index.Reorder(m_visible))
        m_index.Build(m_doc->Mine(), m_visible);
}

void TSchemaView::UzelMoved(TUzel* Node)
{
    if (m_doc)
        m_index.UzelMoved(Node);
}

void TSchemaView::PointsChanged()
{
    if (m_doc)
        m_index.Build(m_doc->Mine(), m_visible);
}

void TSchemaView::BranchChanged(TBranch* Working)
{
    if (!m_doc || !Working)
        return;
    // A working without both ends is only refiled in the index. Otherwise the visible list,
    // extents and bars are all rebuilt.
    if (!HasEnds(Working)) {
        m_index.Refile(Working);
        return;
    }
    BuildVisibleBranches();
    RecalcExtents();
    UpdateScrollBars();
}

void TSchemaView::Query(const TFloatRect& Screen, double Pad, std::vector<TBranch*>& Workings,
                        std::vector<TUzel*>& Nodes) const
{
    TSchemaQuery q;
    q.Screen = Screen;
    // Unlike the rubber-band query, this one is in screen pixels at the current zoom, offset and
    // label scale.
    q.Zoom = m_port.Zoom;
    q.Offset = {m_port.ScreenOffsetX, m_port.ScreenOffsetY};
    q.LabelScale = m_port.LabelScale;
    q.Pad = Pad;
    m_index.Query(q, Workings, Nodes);
}
