/*
 * Finds the one object under a paint-box point by replaying the geometry of the last paint. Text
 * blocks come first (corner handles, then insides, topmost first), then the devices standing at
 * nodes, then workings from the schema index or the visible list, walked from last drawn to first,
 * and finally lone nodes. For each working, TestBranch checks device symbols, result labels, node
 * squares, the number label and then the line itself, so that things drawn over the line win.
 * Every sub-test maps a node as its 2D point × Zoom + Offset, and the first hit ends the search.
 */
#include "model/schema/SchemaHitTest.h"

#include "model/base/Numbers.h"
#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/TextBlock2D.h"
#include "model/mine/Uzel.h"
#include "model/schema/SchemaDrawContext.h"
#include "model/schema/SchemaGeometry.h"
#include "model/schema/SchemaIndex.h"
#include "model/settings/Colors2D.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// T 0 gives A and T 1 gives B; for example A (0,0), B (10,20), T 0.25 gives (2.5, 5). Devices and
// part captions are placed along the working by such relative positions.
TFloatPoint Lerp(const TFloatPoint& A, const TFloatPoint& B, double T)
{
    return {A.X + (B.X - A.X) * T, A.Y + (B.Y - A.Y) * T};
}

// Only the working's first pipe is examined, and it counts only when it is a water pipe.
const TWaterPipe* FirePipe(const TBranch* Working)
{
    const TPipeList& pipes = Working->Pipes();
    if (pipes.Count() == 0 || !pipes[0]->IsWater())
        return nullptr;
    return static_cast<const TWaterPipe*>(pipes[0]);
}

// In TestBranch these bits matter only when there are no results: with the elevation bit set and
// the node-pressure bit clear, part labels are tested even on a pipe that is not present.
constexpr unsigned NodePressureBit = 1u << 7;
constexpr unsigned ElevationBit = 1u << 9;

} // namespace

// Boxes are in symbol units around the device point, and DeviceHit scales them by ObjScale. For a
// pump at scale 2 that gives (-10,-10) to (11,11), because InBox excludes the right and bottom
// edges and DeviceHit adds 1 to them.
bool DeviceHitBox(const TDevice* Device, double& Left, double& Top, double& Right, double& Bottom)
{
    double& l = Left;
    double& t = Top;
    double& r = Right;
    double& b = Bottom;
    switch (Device->GetKind()) {
    case dkPump:
        l = t = -5, r = b = 5;
        return true;
    case dkReducer:
    case dkGate:
        l = t = -9, r = b = 9;
        return true;
    case dkCrane:
        // Method 1 gives a taller box, 10 × 14 units; any other method gives 8 × 8.
        if (static_cast<const TCrane*>(Device)->Method() == 1)
            l = -5, t = -7, r = 5, b = 7;
        else
            l = t = -4, r = b = 4;
        return true;
    case dkJetBreakTank:
        l = -1, t = -6, r = 10, b = 6;
        return true;
    case dkFireMachine:
        l = -17, t = -9, r = 17, b = 9;
        return true;
    case dkVacuumPump:
    case dkSlit:
    case dkConnection:
    case dkNumberDev:
        // Degassing wells, connections, numbered nodes and vacuum pumps have
        // no symbol box to pick.
        return false;
    }
    // A kind outside the switch also has no box.
    return false;
}

TSchemaHitTest::TSchemaHitTest(const TSchemaDrawContext& Ctx)
    : m_ctx(Ctx), m_params(Ctx.Settings.Params), m_colors(Ctx.Settings.Colors)
{
}

// This is the distance to the infinite line through A and B: the cross product over the length.
// For A (0,0), B (10,0), P (5,3): |10·3| / 10 = 3. The segment's ends are bounded by the caller's
// box test.
bool TSchemaHitTest::PointNearLine(const TFloatPoint& P, const TFloatPoint& A, const TFloatPoint& B,
                                   double Tol)
{
    const double dx = B.X - A.X, dy = B.Y - A.Y;
    const double len = std::sqrt(dx * dx + dy * dy);
    // Written as !(len > 0) so that a NaN length is rejected too.
    if (!(len > 0))
        return false;
    const double d = std::fabs(-dy * P.X + dx * P.Y + (dy * A.X - dx * A.Y)) / len;
    return std::isfinite(d) && Tol >= d;
}

bool TSchemaHitTest::InBox(const TPoint& P, double Left, double Top, double Right, double Bottom)
{
    // Non-finite values and anything beyond ±2e9 are refused before they are converted into an
    // integer rect.
    const double c[4] = {Left, Top, Right, Bottom};
    for (double v : c)
        if (!std::isfinite(v) || std::fabs(v) > 2e9)
            return false;
    const TRect r = FloatRectToRect(TFloatRect{Left, Top, Right, Bottom});
    return P.X >= r.Left && P.X < r.Right && P.Y >= r.Top && P.Y < r.Bottom;
}

TFloatPoint TSchemaHitTest::ScreenPoint(const TUzel* Node) const
{
    return {Node->GetX2D() * m_ctx.Zoom + m_ctx.OffsetX, Node->GetY2D() * m_ctx.Zoom + m_ctx.OffsetY};
}

// With thick workings and details shown, the reach follows the symbol scale (3 × ObjScale, e.g. 6
// px at 2). Otherwise it is one pixel beyond the thin pen.
double TSchemaHitTest::LineTolerance() const
{
    if (m_params.ThickBranch && m_ctx.DetailsShown)
        return 3 * m_ctx.ObjScale;
    return m_ctx.ThinPen + 1;
}

// Each branch returns false unless that label was actually drawn. The label centre is Anchor plus
// its stored offset × LabelScale, and the extents are the ones measured while painting.
bool TSchemaHitTest::LabelHit(const TPoint& P, const TFloatPoint& Anchor, bool IsResult, const TUzel* Node,
                              const TDevice* Device) const
{
    TFloatPoint offset;
    double w = 0, h = 0;
    int figure = 0;
    if (Device) {
        const TBranch* w0 = Device->Branch();
        if (!w0 || !w0->ResultShown())
            return false;
        offset = Device->LabelOffset();
        w = Device->LabelExtent(0);
        h = Device->LabelExtent(1);
        figure = m_colors.Result.Figure;
    } else if (!Node) {
        return false;
    } else if (IsResult) {
        // The label is drawn only while node values are shown.
        if (!Node->ResultShown() || !m_ctx.UzelResultsShown)
            return false;
        offset = Node->ResultLabelOffset();
        w = Node->ResultLabelExtent(0);
        h = Node->ResultLabelExtent(1);
        figure = m_colors.Result.Figure;
    } else {
        if (Node->LabelHidden() || !(m_params.VisibleObjects & TParams2D::VisibleUzelNumbers) ||
            !m_ctx.DetailsShown || !ActEditor)
            return false;
        offset = Node->NumberLabelOffset();
        w = Node->NumberLabelExtent(0);
        h = Node->NumberLabelExtent(1);
        figure = m_colors.UzelNumber.Figure;
    }
    const double cx = Anchor.X + offset.X * m_ctx.LabelScale, cy = Anchor.Y + offset.Y * m_ctx.LabelScale;
    const double hw = w / 2, hh = h / 2;
    // An ellipse frame is tested as a square of radius half the larger extent plus 2; a 20 × 10
    // label gives r = 12, spanning -12 to +13 around the centre. A rectangle is padded 2 left, 3
    // right, 1 top and 3 bottom.
    if (figure == TProfile::FigureEllipse) {
        const double r = std::max(hw, hh) + 2;
        return InBox(P, cx - r, cy - r, cx + r + 1, cy + r + 1);
    }
    return InBox(P, cx - hw - 2, cy - hh - 1, cx + hw + 3, cy + hh + 3);
}

// This follows LabelHit's shape for the working number and pipe-part result labels, but the
// rectangle's bottom padding here is 2.
bool TSchemaHitTest::NumberLabelHit(const TPoint& P, const TFloatPoint& Anchor, const TBranch* Working,
                                    const TWaterPipePart* Part) const
{
    TFloatPoint offset;
    double w = 0, h = 0;
    int figure = 0;
    if (Part) {
        const TBranch* w0 = Part->Branch();
        if (!w0 || !w0->ResultShown() || !m_ctx.PartResultsShown)
            return false;
        offset = Part->CaptionOffset();
        w = Part->LabelExtent(0);
        h = Part->LabelExtent(1);
        figure = m_colors.Result.Figure;
    } else {
        if (!Working || Working->LabelHidden() || !(m_params.VisibleObjects & TParams2D::VisibleBranchInfo) ||
            !m_ctx.DetailsShown || !ActEditor)
            return false;
        offset = Working->NumberLabelOffset();
        w = Working->LabelExtent(0);
        h = Working->LabelExtent(1);
        figure = m_colors.BranchNumber.Figure;
    }
    const double cx = Anchor.X + offset.X * m_ctx.LabelScale, cy = Anchor.Y + offset.Y * m_ctx.LabelScale;
    const double hw = w / 2, hh = h / 2;
    if (figure == TProfile::FigureEllipse) {
        const double r = std::max(hw, hh) + 2;
        return InBox(P, cx - r, cy - r, cx + r + 1, cy + r + 1);
    }
    return InBox(P, cx - hw - 2, cy - hh - 1, cx + hw + 3, cy + hh + 2);
}

bool TSchemaHitTest::UzelHit(const TPoint& P, const TFloatPoint& Screen, TUzel* Node, TSchemaHit& Hit) const
{
    // The label is tested before the square, so a label lying over the square claims the hit as
    // NodeLabel.
    if (LabelHit(P, Screen, false, Node, nullptr)) {
        Hit.Node = Node;
        Hit.NodeLabel = true;
        return true;
    }
    const double r = 3 * m_ctx.ObjScale;
    if (InBox(P, Screen.X - r, Screen.Y - r, Screen.X + r, Screen.Y + r)) {
        Hit.Node = Node;
        return true;
    }
    return false;
}

bool TSchemaHitTest::DeviceHit(const TPoint& P, const TFloatPoint& B, const TFloatPoint& E,
                               const TDevice* Device) const
{
    const double S = m_ctx.ObjScale;
    // A working shorter than 6 symbol units on both axes has no symbols to pick. The same 6-unit
    // rule sets the index padding in FindObjectAt.
    if (std::fabs(E.X - B.X) < 6 * S && std::fabs(E.Y - B.Y) < 6 * S)
        return false;
    const TFloatPoint c = Lerp(B, E, Device->Position());
    // Devices whose point falls outside the client area are never picked.
    if (c.X < 0 || c.X > ClientWidth || c.Y < 0 || c.Y > ClientHeight)
        return false;
    double l, t, r, b;
    if (!DeviceHitBox(Device, l, t, r, b))
        return false;
    return InBox(P, c.X + l * S, c.Y + t * S, c.X + r * S + 1, c.Y + b * S + 1);
}

bool TSchemaHitTest::TestBranch(const TPoint& P, TBranch* Working, double Tol, TSchemaHit& Hit) const
{
    TUzel* bn = Working->BeginNode();
    TUzel* en = Working->EndNode();
    // With marks from the last paint, a working marked 0 was not drawn and is skipped.
    if (!bn || !en || (m_ctx.Marks && m_ctx.Marks->BranchMark(Working) == 0))
        return false;
    const TFloatPoint B = ScreenPoint(bn), E = ScreenPoint(en);
    const TFloatPoint M{(B.X + E.X) / 2, (B.Y + E.Y) / 2};
    const TWaterPipe* fire = FirePipe(Working);

    // Devices of a pipe that is not laid are not drawn: nor are they picked.
    if (m_ctx.ActDevices && fire && fire->Present())
        for (TMineObject* o : fire->Devices()) {
            auto* d = static_cast<TDevice*>(o);
            if (DeviceHit(P, B, E, d)) {
                Hit.Device = d;
                return true;
            }
        }

    const unsigned bits = m_ctx.ResultBits;
    // Result labels answer only when some result bit is set, details are shown in the editor, and
    // the working carries a fire pipe.
    if (bits && m_ctx.DetailsShown && ActEditor && fire &&
        (fire->Present() || (!m_ctx.HasResults && (bits & ElevationBit) && !(bits & NodePressureBit)))) {
        for (int i = 0; i < fire->PartCount(); ++i) {
            auto* part = static_cast<TWaterPipePart*>(fire->GetPart(i));
            if (!part)
                continue;
            // The caption is anchored midway between the part's two positions; 0.2 and 0.6 give
            // 0.4 of the way from B to E.
            const TFloatPoint a = Lerp(B, E, (part->GetPosition(1) + part->GetPosition(2)) / 2);
            if (NumberLabelHit(P, a, Working, part)) {
                Hit.PipePart = part;
                Hit.PartLabel = true;
                return true;
            }
            if (TDevice* d = part->Device())
                if (LabelHit(P, Lerp(B, E, d->Position()), true, nullptr, d)) {
                    Hit.DeviceOfLabel = d;
                    Hit.ResultLabel = true;
                    return true;
                }
        }
        if (LabelHit(P, B, true, bn, nullptr) || LabelHit(P, E, true, en, nullptr)) {
            // When both end labels are hit, the begin node is reported.
            Hit.Node = LabelHit(P, B, true, bn, nullptr) ? bn : en;
            Hit.ResultLabel = true;
            return true;
        }
    }

    const double S = m_ctx.ObjScale;
    // The two ends overlap on screen, so only the higher node (greater Z) is tested, at its own
    // screen point.
    if (std::fabs(double(bn->GetX2D()) - en->GetX2D()) < 6 * S &&
        std::fabs(double(bn->GetY2D()) - en->GetY2D()) < 6 * S) {
        TUzel* top = bn->GetZ() > en->GetZ() ? bn : en;
        if (UzelHit(P, top == bn ? B : E, top, Hit))
            return true;
    } else if (UzelHit(P, B, bn, Hit) || UzelHit(P, E, en, Hit)) {
        return true;
    }

    if (NumberLabelHit(P, M, Working, nullptr)) {
        Hit.Branch = Working;
        Hit.BranchLabel = true;
        return true;
    }

    // The segment's box, widened by Tol, is a cheap rejection and also limits the infinite-line
    // distance to the segment's neighbourhood.
    if (std::min(B.X, E.X) - Tol < P.X && P.X < std::max(B.X, E.X) + Tol && std::min(B.Y, E.Y) - Tol < P.Y &&
        P.Y < std::max(B.Y, E.Y) + Tol && PointNearLine(TFloatPoint{double(P.X), double(P.Y)}, B, E, Tol)) {
        Hit.Branch = Working;
        return true;
    }
    return false;
}

bool TSchemaHitTest::FindObjectAt(const TPoint& Point, bool Skip, TSchemaHit& Hit) const
{
    // Cleared first, so that a failed search leaves no stale pointer in Hit.
    Hit = TSchemaHit{};
    if (Skip || !m_ctx.Doc)
        return false;
    TMine& mine = m_ctx.Doc->Mine();

    // Text blocks: handles of selected ones first, then insides; topmost first.
    TTextBlock2DList& blocks = mine.TextBlocks();
    const TTextBlockPlacing at = m_ctx.TextPlacing();
    // Later blocks are drawn over earlier ones, so the walk runs backwards. SetDragMode tells a
    // following drag whether to resize (1) or move (0).
    for (int i = blocks.Count() - 1; i >= 0; --i)
        if (TTextBlock2D* b = blocks[i]; b && b->HitHandle(Point, at)) {
            b->SetDragMode(1);
            Hit.TextBlock = b;
            return true;
        }
    for (int i = blocks.Count() - 1; i >= 0; --i)
        if (TTextBlock2D* b = blocks[i]; b && b->HitTest(Point, at)) {
            b->SetDragMode(0);
            Hit.TextBlock = b;
            return true;
        }

    const double tol = LineTolerance();

    // Devices standing at nodes, collected by the last paint, are tested before any working.
    if (m_ctx.ActDevices && m_ctx.Marks)
        for (TDevice* d : m_ctx.Marks->AtNodeDevices) {
            const TBranch* w = d->Branch();
            if (!w || !w->BeginNode() || !w->EndNode())
                continue;
            if (DeviceHit(Point, ScreenPoint(w->BeginNode()), ScreenPoint(w->EndNode()), d)) {
                Hit.Device = d;
                return true;
            }
        }

    // Candidates: from the index around the point, or every visible working.
    thread_local std::vector<TBranch*> workings;
    thread_local std::vector<TUzel*> nodes;
    const std::vector<TBranch*>* list = m_ctx.VisibleBranches;
    const std::vector<TUzel*>* isolated = m_ctx.Marks ? &m_ctx.Marks->IsolatedUzels : nullptr;
    if (m_ctx.Index) {
        TSchemaQuery q;
        q.Screen = TFloatRect{double(Point.X), double(Point.Y), double(Point.X) + 1, double(Point.Y) + 1};
        q.Zoom = m_ctx.Zoom;
        q.Offset = TFloatPoint{m_ctx.OffsetX, m_ctx.OffsetY};
        // Labels answer only with details in the editor, or as node results:
        // otherwise their reach would only add candidates.
        const bool labels = (m_ctx.DetailsShown && ActEditor) || m_ctx.UzelResultsShown;
        q.LabelScale = labels ? m_ctx.LabelScale : 0;
        // The widest symbol box, the node square and the line tolerance.
        // Symbols stand only on workings at least 6 units long on the
        // screen: while none is, the far smaller node square will do.
        const bool symbols = m_ctx.Index->LongestSpan() * m_ctx.Zoom + 1 >= 6 * m_ctx.ObjScale;
        // The widest symbol box is the fire machine's, 17 units plus the 1 px edge. For example,
        // ObjScale 2 and tol 3 with symbols give max(36, 3) + 2 = 38 px.
        q.Pad = std::max((symbols ? 18 : 3) * m_ctx.ObjScale, tol) + 2;
        m_ctx.Index->Query(q, workings, nodes);
        list = &workings;
        isolated = &nodes;
    }
    if (list)
        for (auto it = list->rbegin(); it != list->rend(); ++it)
            if (TestBranch(Point, *it, tol, Hit))
                return true;

    if (isolated)
        for (TUzel* u : *isolated) {
            // Nodes with workings are reached through TestBranch; here only lone nodes are tested,
            // result label before square.
            if (u->BranchCount() != 0)
                continue;
            const TFloatPoint s = ScreenPoint(u);
            if (LabelHit(Point, s, true, u, nullptr)) {
                Hit.Node = u;
                Hit.ResultLabel = true;
                return true;
            }
            if (UzelHit(Point, s, u, Hit))
                return true;
        }
    return false;
}
