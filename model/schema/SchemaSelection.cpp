/*
 * Applies the schema's mouse actions to the mine's selection and node positions, without a window.
 * Clicks toggle or replace the selection and leave the window's current node, working or device in
 * TSchemaCurrent. Rubber bands take candidates from the draw context's spatial index, or from its
 * visible workings and isolated nodes, and then test them in schema coordinates. Drags project a
 * device onto its working, build its hint, shift selected nodes by the offset over zoom, and place
 * their labels again. Selection lives on the objects and in the mine's selection list, which
 * LastSelected reads from its end.
 */
#include "model/schema/SchemaSelection.h"

#include "model/geometry/MathUtils.h"
#include "model/mine/Branch.h"
#include "model/mine/CaptionPlacement.h"
#include "model/mine/Device.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "model/schema/SchemaDrawContext.h"
#include "model/schema/SchemaHitTest.h"
#include "model/schema/SchemaIndex.h"

#include <cmath>
#include <vector>

namespace {

// Scans the list from its end, so the later entry of type T wins.
template<class T> T* LastSelected(TMine& Mine)
{
    const TSelectionList& sel = Mine.Selection();
    for (int i = sel.Count() - 1; i >= 0; --i)
        if (auto* o = dynamic_cast<T*>(sel.Items(i)))
            return o;
    return nullptr;
}

bool Inside(double X, double Y, const TFloatRect& R)
{
    return X >= R.Left && X <= R.Right && Y >= R.Top && Y <= R.Bottom;
}

// Candidates of R in schema units, or every visible working and the nodes
// the last paint found alone.
void Candidates(const TSchemaDrawContext& Ctx, const TFloatRect& R, double Pad,
                std::vector<TBranch*>& Workings, std::vector<TUzel*>& Nodes)
{
    // Zoom 1 and LabelScale 0 make the query rectangle schema units and leave label boxes out. Pad
    // widens the search.
    if (Ctx.Index) {
        TSchemaQuery q;
        q.Screen = R;
        q.Zoom = 1;
        q.LabelScale = 0;
        q.Pad = Pad;
        Ctx.Index->Query(q, Workings, Nodes);
        return;
    }
    // Without an index, the vectors are cleared of earlier results and filled with every visible
    // working and the nodes with no working.
    Workings.clear();
    Nodes.clear();
    if (Ctx.VisibleBranches)
        Workings = *Ctx.VisibleBranches;
    if (Ctx.Marks)
        Nodes = Ctx.Marks->IsolatedUzels;
}

} // namespace

bool EndsSelectedBranch(const TUzel* Node, const TBranch* Except)
{
    for (TMineObject* o : Node->Branches())
        if (o != Except && o->Selected())
            return true;
    return false;
}

bool ClickUzel(TMine& Mine, TUzel* Node, bool ShiftHeld, TSchemaCurrent& Current)
{
    if (ShiftHeld) {
        // A node that a selected working ends in cannot be deselected by Shift-click. It stays
        // selected and false is returned.
        if (Node->Selected() && EndsSelectedBranch(Node))
            return false;
        Node->SetSelected(!Node->Selected());
        // After a deselect, the current node falls back to the last selected node left, or null.
        Current.Uzel = Node->Selected() ? Node : LastSelected<TUzel>(Mine);
        return true;
    }
    // A plain click keeps the rest of the selection only when the node is already selected and
    // ends no selected working. Otherwise the selection and the current working are cleared.
    if (!Node->Selected() || EndsSelectedBranch(Node)) {
        Mine.Selection().Clear();
        Current.Branch = nullptr;
    }
    Node->SetSelected(true);
    Current.Uzel = Node;
    return true;
}

void ClickBranch(TMine& Mine, TBranch* Working, bool ShiftHeld, TSchemaCurrent& Current)
{
    if (ShiftHeld) {
        // The ends follow the working. When deselecting, an end shared with another selected
        // working stays selected.
        const bool on = !Working->Selected();
        Working->SetSelected(on);
        for (TUzel* n : {Working->BeginNode(), Working->EndNode()})
            if (n && (on || !EndsSelectedBranch(n, Working)))
                n->SetSelected(on);
        Current.Branch = on ? Working : LastSelected<TBranch>(Mine);
    } else {
        // A plain click on an already selected working keeps the rest of the selection.
        if (!Working->Selected())
            Mine.Selection().Clear();
        Working->SetSelected(true);
        for (TUzel* n : {Working->BeginNode(), Working->EndNode()})
            if (n)
                n->SetSelected(true);
        Current.Branch = Working;
    }
    // The current node becomes the begin node of the current working. If the working was
    // deselected and none is left, Current.Uzel is left as it was.
    if (Current.Branch)
        Current.Uzel = Current.Branch->BeginNode();
}

void ClickDevice(TMine& Mine, TDevice* Device, bool ShiftHeld, TSchemaCurrent& Current)
{
    // Shift toggles the device alone and leaves Current.Device as it was.
    if (ShiftHeld) {
        Device->SetSelected(!Device->Selected());
        return;
    }
    Mine.Selection().Clear();
    Current.Device = Device;
    Device->SetSelected(true);
}

TBranch* SelectBranchesInRect(TMine& Mine, const TSchemaDrawContext& Ctx, const TFloatRect& R)
{
    std::vector<TBranch*> workings;
    std::vector<TUzel*> nodes;
    Candidates(Ctx, R, 0, workings, nodes);
    for (TBranch* w : workings) {
        TUzel* b = w->BeginNode();
        TUzel* e = w->EndNode();
        if (!b || !e)
            continue;
        const double x1 = b->GetX2D(), y1 = b->GetY2D(), x2 = e->GetX2D(), y2 = e->GetY2D();
        // Rejects a working at once when both ends lie beyond the same edge of R, for example both
        // with x < Left.
        if ((x1 < R.Left && x2 < R.Left) || (x1 > R.Right && x2 > R.Right) ||
            (y1 > R.Bottom && y2 > R.Bottom) || (y1 < R.Top && y2 < R.Top))
            continue;
        // A working fully inside or crossing R is selected with both its ends.
        const bool inside = Inside(x1, y1, R) && Inside(x2, y2, R);
        if (inside || SegmentIntersectsRect(TFloatPoint{x1, y1}, TFloatPoint{x2, y2}, R)) {
            w->SetSelected(true);
            b->SetSelected(true);
            e->SetSelected(true);
        }
    }
    // Only nodes with no working are taken here. Nodes on a working come in with that working.
    for (TUzel* u : nodes)
        if (u->BranchCount() == 0 && Inside(u->GetX2D(), u->GetY2D(), R))
            u->SetSelected(true);
    // Read from the whole selection, so the result may be a working selected before the band.
    return LastSelected<TBranch>(Mine);
}

void SelectDevicesInRect(const TSchemaDrawContext& Ctx, const TFloatRect& R)
{
    std::vector<TBranch*> workings;
    std::vector<TUzel*> nodes;
    const double S = Ctx.ObjScale;
    // The 18 * ObjScale pad brings in workings whose line lies just outside R but whose device
    // boxes may reach into it.
    Candidates(Ctx, R, 18 * S, workings, nodes);
    for (TBranch* w : workings) {
        TUzel* b = w->BeginNode();
        TUzel* e = w->EndNode();
        if (!b || !e || w->Pipes().Count() == 0)
            continue;
        // Those of a fire pipe not laid are not drawn: a band must not pick
        // what the user cannot see.
        const auto* fire = dynamic_cast<const TWaterPipe*>(w->Pipes()[0]);
        if (!fire || !fire->Present())
            continue;
        for (TMineObject* o : fire->Devices()) {
            auto* d = static_cast<TDevice*>(o);
            double l, t, r, bt;
            if (!DeviceHitBox(d, l, t, r, bt))
                continue;
            // Position is the fraction along the working, so p 0.25 from x 0 to 100 places the
            // device at x 25.
            const double p = d->Position();
            const double x = b->GetX2D() + (double(e->GetX2D()) - b->GetX2D()) * p;
            const double y = b->GetY2D() + (double(e->GetY2D()) - b->GetY2D()) * p;
            // The hit box offsets are scaled by S around the device's point. The overlap test
            // includes touching edges.
            if (x + l * S <= R.Right && x + r * S >= R.Left && y + t * S <= R.Bottom && y + bt * S >= R.Top)
                d->SetSelected(true);
        }
    }
}

bool DragDevicePosition(const TFloatPoint& B, const TFloatPoint& E, const TFloatPoint& P, double PipeBegin,
                        double PipeEnd, double& Position)
{
    // t = (P − B)·(E − B) / |E − B|². For B (0,0), E (10,0) and P (3,5), t is 0.3.
    const double ex = E.X - B.X, ey = E.Y - B.Y;
    const double len2 = ex * ex + ey * ey;
    if (!(len2 > 0) || !std::isfinite(len2))
        return false;
    double t = ((P.X - B.X) * ex + (P.Y - B.Y) * ey) / len2;
    if (!std::isfinite(t))
        return false;
    // t is then held within the pipe's begin and end fractions.
    if (t <= PipeBegin)
        t = PipeBegin;
    else if (t >= PipeEnd)
        t = PipeEnd;
    Position = t;
    return true;
}

QString DeviceDragHint(const TDevice* Device)
{
    const TBranch* w = Device->Branch();
    if (!w)
        return {};
    // Distances from each end, in metres and in percent, rounded to whole numbers. p 0.25 on a 200
    // m working gives 50 m (25%) and 150 m (75%).
    const double p = Device->Position(), len = w->Length();
    const auto n = [](double V) { return QString::number(V, 'f', 0); };
    return QStringLiteral("До узла %1 - %2 м (%3%). До узла %4 - %5 м (%6%)")
        .arg(w->BeginNumber())
        .arg(n(p * len), n(p * 100))
        .arg(w->EndNumber())
        .arg(n((1 - p) * len), n((1 - p) * 100));
}

void MoveSelectedUzels(TMine& Mine, double DragDX, double DragDY, double Zoom)
{
    // A zero, negative or NaN zoom moves nothing.
    if (!(Zoom > 0))
        return;
    TSelectionList& sel = Mine.Selection();
    for (int i = 0; i < sel.Count(); ++i) {
        auto* u = dynamic_cast<TUzel*>(sel.Items(i));
        if (!u)
            continue;
        // Pixel offsets over zoom give schema units, so DragDX 30 at Zoom 2 moves 15. Only an axis
        // with a non-zero offset moves and flags the node as placed.
        if (DragDX != 0) {
            u->SetX2D(float(u->GetX2D() + DragDX / Zoom));
            u->SetMovedOnSchema(true);
        }
        if (DragDY != 0) {
            u->SetY2D(float(u->GetY2D() + DragDY / Zoom));
            u->SetMovedOnSchema(true);
        }
    }
}

void PlaceLabelsOfDraggedUzels(TMine& Mine, double DX, double DY)
{
    // Working numbers go on the side BranchNumbersBelow gives, and fire pipe part captions on the
    // other side.
    const bool below = BranchNumbersBelow();
    TSelectionList& sel = Mine.Selection();
    for (int i = 0; i < sel.Count(); ++i) {
        auto* u = dynamic_cast<TUzel*>(sel.Items(i));
        if (!u)
            continue;
        for (TMineObject* o : u->Branches()) {
            auto* w = static_cast<TBranch*>(o);
            // A working with both ends selected is placed once for each selected end.
            PlaceCaptionOffset(below, w, nullptr, w->LabelAngle(), w->LabelDist(), DX, DY);
            if (w->Pipes().Count() == 0)
                continue;
            const TPipe* fire = w->Pipes()[0];
            for (int k = 0; k < fire->PartCount(); ++k) {
                auto* part = static_cast<TWaterPipePart*>(fire->GetPart(k));
                PlaceCaptionOffset(!below, nullptr, part, part->CaptionAngle(), part->CaptionDistance(), DX,
                                   DY);
            }
        }
    }
}
