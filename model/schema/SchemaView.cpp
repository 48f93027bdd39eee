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

constexpr double kNoExtent = 2147483647.0;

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
        if (!Finite(P))
            return false;
        if (!Started) {
            Started = true;
            L = R = P.X;
            T = B = P.Y;
            return false;
        }
        const bool lowered = P.X < L || P.Y < T;
        L = std::min(L, P.X);
        T = std::min(T, P.Y);
        R = std::max(R, P.X);
        B = std::max(B, P.Y);
        return lowered;
    }
};

} // namespace

TSchemaView::TSchemaView()
{
    SetLeadMargin(40);
    SetTrailMargin(40);
    m_prevZoom = m_lastZoom;
}

TSchemaView::~TSchemaView() = default;

// ---- document ---------------------------------------------------------------------------

void TSchemaView::SetDocument(TDocumentState* Doc)
{
    m_doc = Doc;
    m_extremeUzels.clear();
    m_extremeBranches.clear();
    if (!m_doc) {
        m_visible.clear();
        m_index.Clear();
        return;
    }
    SetZoom(m_lastZoom);
    BuildVisibleBranches();
    RecalcExtents();
    TellTextBlocks(true, true);
}

bool TSchemaView::RefreshScale(double PixPerMetre)
{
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
        blocks.SetOrigin({m_screenOffsetX, m_screenOffsetY});
    if (Zoom)
        blocks.SetZoom(m_zoom);
}

// ---- zoom -------------------------------------------------------------------------------

void TSchemaView::SetZoom(double Z)
{
    if (std::isnan(Z))
        Z = m_zoom;
    if (Z != m_zoom) {
        if (!Printing)
            Z = Limit(Z, 0.01, 30);
        m_prevZoom = m_zoom;
        m_zoom = Z;
        if (!Printing)
            m_screenZoom = Z;
        UpdateViewScales();
        UpdateMargins();
        if (OnZoomChanged)
            OnZoomChanged();
        if (!Printing && OnZoomBoxMark)
            OnZoomBoxMark();
        m_detailsShown = m_zoom > 0.15;
    } else {
        m_prevZoom = Z;
    }
    SetMinExtent(CalcMinExtents(m_zoom, m_labelScale));
    if (OnZoomShown)
        OnZoomShown(m_zoom);
    m_lastZoom = m_zoom;
    TellTextBlocks(false, true);
}

void TSchemaView::UpdateViewScales()
{
    const TParams2D& p = SchemaParams();
    // Checked from the top first, so that crossed limits give the upper one.
    auto scale = [](double Z, double Min, double Max) { return Z > Max ? Max : (Z < Min ? Min : Z); };
    m_objScale = scale(m_zoom, p.MinLimScale, p.MaxLimScale);
    m_labelScale = scale(m_zoom, p.MinLabelScale, p.MaxLabelScale);
    m_textScale = scale(m_screenZoom, p.MinFontScale, p.MaxFontScale);
}

void TSchemaView::UpdateMargins()
{
    const double m = 3 * m_objScale + 40 * (Printing ? PrinterDpiRatio : 1.0);
    SetLeadMargin(m);
    SetTrailMargin(m);
    if (OnMarginsChanged)
        OnMarginsChanged();
}

// ---- offsets ----------------------------------------------------------------------------

void TSchemaView::UpdateScreenOffsets(bool X, bool Y)
{
    if (X)
        m_screenOffsetX = m_leadMargin - m_minExtent.X - m_scrollX;
    if (Y)
        m_screenOffsetY = m_leadMargin - m_minExtent.Y - m_scrollY;
    TellTextBlocks(true, false);
}

void TSchemaView::SetLeadMargin(double M)
{
    if (M == m_leadMargin)
        return;
    m_leadMargin = M;
    UpdateScreenOffsets(true, true);
}

void TSchemaView::SetScrollX(int N)
{
    if (N == m_scrollX)
        return;
    m_scrollX = N;
    UpdateScreenOffsets(true, false);
}

void TSchemaView::SetScrollY(int N)
{
    if (N == m_scrollY)
        return;
    m_scrollY = N;
    UpdateScreenOffsets(false, true);
}

void TSchemaView::SetMinExtent(const TFloatPoint& P)
{
    if (P == m_minExtent)
        return;
    m_minExtent = P;
    UpdateScreenOffsets(true, true);
}

TFloatPoint TSchemaView::UzelScreenPoint(const TUzel* Node) const
{
    return ScreenPoint(Node->GetX2D(), Node->GetY2D());
}

// ---- extents ----------------------------------------------------------------------------

TSchemaExtents TSchemaView::CalcExtents(int Mode)
{
    TSchemaExtents e;
    m_extremeUzels.clear();
    m_extremeBranches.clear();
    if (!m_doc)
        return e;
    TDocumentState& doc = *m_doc;
    TMine& mine = doc.Mine();
    if (mine.Uzels().IsEmpty())
        return e;
    const TParams2D& params = SchemaParams();

    auto countsUzel = [&](const TUzel* u) {
        return Mode == emAll || (Mode == emSelection && u->Selected()) ||
               (Mode == emPrintable && UzelPrintable(doc, u, PipeKind));
    };
    auto countsBranch = [&](const TBranch* w) {
        return HasEnds(w) && (Mode == emAll || (Mode == emSelection && w->Selected()) ||
                              (Mode == emPrintable && IsBranchShown(doc, w, PipeKind)));
    };

    TBox box;
    if (Mode == emAll) {
        for (TMineObject* o : mine.Uzels())
            box.Add(Point2D(static_cast<TUzel*>(o)));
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
    if (!box.Started)
        return e;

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
    if (!m_detailsShown)
        return e;

    TBox labels = box;
    if (params.VisibleObjects & TParams2D::VisibleUzelNumbers)
        for (TMineObject* o : mine.Uzels()) {
            auto* u = static_cast<TUzel*>(o);
            if (!u->LabelHidden() && countsUzel(u) && labels.Add(Plus(Point2D(u), u->NumberLabelOffset())))
                m_extremeUzels.push_back(u->WeakRef());
        }
    const bool results = PartResultsShown || UzelResultsShown;
    if ((params.VisibleObjects & TParams2D::VisibleBranchInfo) || results)
        for (TMineObject* o : mine.Branches()) {
            auto* w = static_cast<TBranch*>(o);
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
                        const TUzel* u = part->GetPosition(1) == 0 ? w->BeginNode() : w->EndNode();
                        if (u->ResultShown())
                            lowered = labels.Add(Plus(Point2D(u), u->ResultLabelOffset()));
                    }
                    if (lowered) {
                        m_extremeUzels.push_back(w->BeginNode()->WeakRef());
                        m_extremeUzels.push_back(w->EndNode()->WeakRef());
                    }
                }
                if (PartResultsShown && w->ResultShown()) {
                    const double t = (part->GetPosition(1) + part->GetPosition(2)) / 2;
                    if (labels.Add(Plus(At(b, en, t), part->CaptionOffset())))
                        m_extremeBranches.push_back(w->WeakRef());
                }
            }
        }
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
        const double dX = m_ext.LabelLeft - m_ext.ExtMinX;
        const double dY = m_ext.LabelTop - m_ext.ExtMinY;
        NormaliseSchema(*m_doc, dX, dY);
        m_index.Shift(dX, dY);
    }
    SetMinExtent(CalcMinExtents(m_zoom, m_labelScale));
    m_shemaWidth = m_ext.ExtMaxX - m_ext.ExtMinX;
    m_shemaHeight = m_ext.ExtMaxY - m_ext.ExtMinY;
    m_labelOverhangX = m_ext.LabelLeft + m_ext.LabelRight;
    m_labelOverhangY = m_ext.LabelTop + m_ext.LabelBottom;
}

TFloatPoint TSchemaView::CalcMinExtents(double Z, double S) const
{
    if (!m_doc || Z == S || !m_detailsShown)
        return {0, 0};
    const TParams2D& params = SchemaParams();
    double cx = kNoExtent, cy = kNoExtent;
    auto lower = [&](const TFloatPoint& P, const TFloatPoint& Offset) {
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
    if (UzelResultsShown)
        for (TMineObject* o : m_doc->Mine().DeviceLists(pkFire)) {
            auto* d = static_cast<TDevice*>(o);
            const TBranch* w = d->Branch();
            if (w && HasEnds(w) && w->ResultShown())
                lower(At(Point2D(w->BeginNode()), Point2D(w->EndNode()), d->Position()), d->LabelOffset());
        }
    if (cx == kNoExtent || cy == kNoExtent)
        cx = cy = 0;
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
    ::BuildVisibleBranches(*m_doc, m_visible);
    m_index.Build(m_doc->Mine(), m_visible);
}

void TSchemaView::BranchVisibilityChanged(bool Add, TBranch* Working)
{
    if (!m_doc || !Working)
        return;
    if (Add) {
        if (!ShowsAddedBranch(*m_doc, Working))
            return;
        m_visible.push_back(Working);
        m_index.Append(Working);
    } else {
        auto at = std::find(m_visible.begin(), m_visible.end(), Working);
        if (at == m_visible.end())
            return;
        m_visible.erase(at);
        if (std::find(m_visible.begin(), m_visible.end(), Working) == m_visible.end())
            m_index.Remove(Working);
    }
}

void TSchemaView::DrawOrderChanged()
{
    if (!m_doc)
        return;
    ::BuildVisibleBranches(*m_doc, m_visible);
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
    q.Zoom = m_zoom;
    q.Offset = {m_screenOffsetX, m_screenOffsetY};
    q.LabelScale = m_labelScale;
    q.Pad = Pad;
    m_index.Query(q, Workings, Nodes);
}
