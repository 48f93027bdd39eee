// Nodes, device symbols and framed labels of the 2D schema.
#include "model/base/Numbers.h"
#include "model/canvas/Canvas2D.h"
#include "model/geometry/Utils2D.h"
#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "model/schema/SchemaDrawPainter.h"
#include "model/schema/SchemaIndex.h"
#include "model/settings/Colors2D.h"
#include "model/symbols/FireEnginePicture.h"

#include <algorithm>
#include <cmath>

namespace {

// Colour used below for pumps and reducers that are off, closed gates and cranes with flow.
constexpr TColor clLightBlue = 0xFF8000;

// Point at fraction T of the way from B to E: T=0 gives B and T=1 gives E; B(0,0), E(10,20),
// T=0.25 gives (2.5,5). Device positions and part midpoints are such fractions.
TFloatPoint Lerp(const TFloatPoint& B, const TFloatPoint& E, double T)
{
    return {B.X + (E.X - B.X) * T, B.Y + (E.Y - B.Y) * T};
}

// Steps from A along direction D by K; with the unit vectors u and n of DrawDevice, K is a
// distance already scaled by S.
TFloatPoint Add(const TFloatPoint& A, const TFloatPoint& D, double K)
{
    return {A.X + D.X * K, A.Y + D.Y * K};
}

// The box reaches one pixel past C+R on the right and bottom, like the +1 used for the rectangles
// in this file.
void Circle(TCanvas& Canvas, const TFloatPoint& C, double R)
{
    FloatEllipse(Canvas, C.X - R, C.Y - R, C.X + R + 1, C.Y + R + 1);
}

// Gives nullptr for a kind outside 0..2 or beyond the branch's pipe list, e.g. kind 1 on a branch
// with one pipe, so callers need only check for null.
const TWaterPipe* WaterPipeOf(const TBranch* Working, int Kind)
{
    const TPipeList& pipes = Working->Pipes();
    return Kind >= 0 && Kind < 3 && Kind < pipes.Count() ? static_cast<TWaterPipe*>(pipes[Kind]) : nullptr;
}

// Shortest on-screen length, in units later multiplied by S, that a branch needs for this device
// to be drawn. For cranes it follows the method: 1 gives 4, 2 gives 7, any other gives 3.
// Connections need 0, so they are drawn on any branch of positive length.
double MinLength(const TDevice* D)
{
    switch (D->GetKind()) {
    case dkReducer:
    case dkGate:
        return 8;
    case dkCrane: {
        const int m = static_cast<const TCrane*>(D)->Method();
        return m == 1 ? 4 : (m == 2 ? 7 : 3);
    }
    case dkJetBreakTank:
        return 5;
    case dkSlit:
        return 6;
    case dkConnection:
        return 0;
    case dkPump:
    case dkVacuumPump:
    case dkNumberDev:
    case dkFireMachine:
        return 3;
    }
    return 3;
}

} // namespace

// Which 0 takes the node number profile, 1 the branch number profile and any other value the
// result profile; font size 8 with TextScale 1.5 becomes 12.
void TSchemaPainter::ProfileFont(const TColors2D& Colors, int Which)
{
    const TProfile& p = Which == 0 ? Colors.UzelNumber : (Which == 1 ? Colors.BranchNumber : Colors.Result);
    SetCanvasFont(Canvas, p.Font.Name, p.Font.Color, p.Font.Style, p.Font.Size * Ctx.TextScale);
}

// ---- nodes ------------------------------------------------------------------------------

bool TSchemaPainter::UzelOnShownPipe(const TUzel* Node) const
{
    // Only pipe kind 0 is checked; for any other kind no node counts, so under OnlyDuct DrawUzel
    // skips every node.
    if (Ctx.PipeKind != 0)
        return false;
    for (TMineObject* o : Node->Branches()) {
        auto* w = static_cast<const TBranch*>(o);
        const TWaterPipe* p = WaterPipeOf(w, 0);
        if (!p || !p->Present())
            continue;
        // The node counts when a branch starts there and its pipe's Begin() is 0, or ends there
        // and its End() is 1.
        if ((w->BeginNode() == Node && p->Begin() == 0) || (w->EndNode() == Node && p->End() == 1))
            return true;
    }
    return false;
}

void TSchemaPainter::DrawUzel(const TFloatPoint& Pt, TColor Fill, TBranch*, TUzel* Node)
{
    if (!Ctx.DetailsShown)
        return;
    if (P.OnlyDuct && !UzelOnShownPipe(Node))
        return;
    // A reference, so the decrement below persists in Marks between calls for the same node.
    int& countdown = Ctx.Marks->Countdown(Node);
    // The countdown is skipped when only selected objects are drawn, when it reads 1000, when not
    // all objects are shown, or under OnlyDuct. Otherwise the node is drawn only on the call that
    // brings it to zero: a countdown of 2 returns at 1 and draws at 0.
    if (!(OnlySelected || countdown == 1000 || !Ctx.AllShown || P.OnlyDuct)) {
        if (--countdown != 0)
            return;
    }
    const bool mono = Ctx.ShemaMonochrome;
    Canvas.Pen.Color =
        mono ? clBlack : (Node->Selected() && !OnlySelected ? C.SelectObject.Color : C.Uzel.BorderColor);
    Canvas.Pen.Width = Ctx.ThinPen;
    Canvas.Pen.Style = psSolid;
    Canvas.Brush.Color = mono ? clWhite : Fill;
    Canvas.Brush.Style = bsSolid;
    // Radius 3*S with thick branches, else 2*S; S=2 gives 6 or 4.
    const double r = (P.ThickBranch ? 3 : 2) * S;
    // Surface nodes get the ringed symbol instead of the plain disc.
    if (Node->Surface())
        DrawSurfaceUzel(Pt, r, Node);
    else
        Circle(Canvas, Pt, r);
    if (P.VisibleObjects & TParams2D::VisibleUzelNumbers) {
        Canvas.Brush.Style = bsClear;
        ProfileFont(C, 0);
        // A hidden number label still lets the result label below be drawn.
        if (!Node->LabelHidden())
            DrawLabel(Node->NumberLabelOffset(), nullptr, nullptr, Node, Node->Selected(),
                      C.UzelNumber.Figure, C.UzelNumber.Color, OnlySelected, QString::number(Node->Number()),
                      Pt);
    }
    // The brush is set solid again before the result label, drawn for pipe index 0.
    Canvas.Brush.Style = bsSolid;
    DrawUzelResultLabel(Pt, Node, 0);
}

// Draws a white disc 1.5 times the node radius with a black pen, then fills the chord cut by the
// diagonal from the box's top-right to its bottom-left corner, in black or in the selection
// colour.
void TSchemaPainter::DrawSurfaceUzel(const TFloatPoint& Pt, double r, const TUzel* Node)
{
    const double R = 1.5 * r;
    Canvas.Pen.Color = clBlack;
    Canvas.Brush.Color = clWhite;
    Canvas.Brush.Style = bsSolid;
    Circle(Canvas, Pt, R);
    Canvas.Brush.Color = Node->Selected() && !OnlySelected ? C.SelectObject.Color : clBlack;
    FloatChord(Canvas, Pt.X - R, Pt.Y - R, Pt.X + R + 1, Pt.Y + R + 1, Pt.X + R, Pt.Y - R, Pt.X - R,
               Pt.Y + R);
}

void TSchemaPainter::DrawUzelResultLabel(const TFloatPoint& Pt, TUzel* Node, int PipeIndex)
{
    if (!Ctx.UzelResultsShown || !Node->ResultShown())
        return;
    // Result bit 7 asks for pressure and bit 9 for elevation.
    const bool pressure = Ctx.ResultBits & (1u << 7);
    const bool elevation = Ctx.ResultBits & (1u << 9);
    const bool water = PipeIndex >= 0 && PipeIndex < 3;
    // An index outside 0..2 still draws when there are no results and only elevation is asked for;
    // then the label holds just the Z line.
    if (!water && !(!Ctx.HasResults && elevation && !pressure))
        return;
    // The pipe end at the node: the first incident working whose pipe starts
    // or ends there.
    const TWaterPipePart* found = nullptr;
    double foundPressure = 0;
    // Scans incident branches in the node's list order, and the first match wins. A pipe starting
    // here reads its first part's PStart, and a pipe ending here reads its last part's PEnd.
    if (pressure) {
        for (TMineObject* o : Node->Branches()) {
            auto* w = static_cast<const TBranch*>(o);
            const TWaterPipe* p = WaterPipeOf(w, PipeIndex);
            if (!p || !p->Present())
                continue;
            if (w->BeginNode() == Node && p->Begin() == 0) {
                found = static_cast<const TWaterPipePart*>(p->GetPart(0));
                foundPressure = found->PStart();
                break;
            }
            if (w->EndNode() == Node && p->End() == 1) {
                found = static_cast<const TWaterPipePart*>(p->GetPart(p->PartCount() - 1));
                foundPressure = found->PEnd();
                break;
            }
        }
    }
    QStringList lines;
    if (found)
        lines << QStringLiteral("P: ") + Fixed(foundPressure, 1);
    if (elevation)
        lines << QStringLiteral("Z: ") + Fixed(Node->GetZ(), 1);
    if (lines.isEmpty())
        return;
    ProfileFont(C, 0);
    // A found part of zero or negative length suppresses the label; without a found part, as with
    // an elevation-only label, it is drawn.
    if (!found || found->Length() > 0)
        DrawLabel(Node->ResultLabelOffset(), nullptr, Node, nullptr, Node->Selected(),
                  TProfile::FigureRectangle, Ctx.ResultFill, false, lines.join(QStringLiteral("\r\n")), Pt);
}

// ---- labels -----------------------------------------------------------------------------

// A dragged label follows the mouse in the selection colour; monochrome
// turns it black on white. Then the leader line from its anchor.
void TSchemaPainter::DrawLabelLeader(TFloatPoint& Centre, TColor& Pen, TColor& Fill, bool Dragged,
                                     const TFloatPoint& Anchor)
{
    // Centre is a reference, so the caller frames the label at the dragged position as well.
    if (Dragged) {
        Centre.X += Ctx.LabelDragDX;
        Centre.Y += Ctx.LabelDragDY;
        Pen = C.SelectObject.Color;
    }
    // Monochrome overrides the selection pen set just above.
    if (Ctx.ShemaMonochrome) {
        Pen = clBlack;
        Fill = clWhite;
        Canvas.Font.Color = clBlack;
    }
    Canvas.Pen.Color = Pen;
    Canvas.Pen.Style = psSolid;
    Canvas.Pen.Width = Ctx.ThinPen;
    // The leader runs from the label centre to its anchor and is drawn before the filled frame, so
    // the frame hides the part of the line inside it.
    FloatMoveTo(Canvas, Centre.X, Centre.Y);
    FloatLineTo(Canvas, Anchor.X, Anchor.Y);
}

void TSchemaPainter::DrawLabel(const TFloatPoint& Offset, TDevice* Device, TUzel* ResultUzel,
                               TUzel* NumberUzel, bool Selected, int Figure, TColor Fill, bool Suppress,
                               const QString& Text, const TFloatPoint& Anchor)
{
    if (!Ctx.DetailsShown)
        return;
    double w = 0, lh = 0, h = 0;
    // w is the widest line, lh one line's height and h the height of all lines.
    MeasureMultilineText(Canvas, Text, w, lh, h);
    // The measured size is stored on whichever owner is given. A result node keeps its
    // number-label extents and a number node keeps its result-label extents, so each call updates
    // only its own pair.
    if (Device)
        Device->SetLabelExtents(RoundInt(w), RoundInt(h));
    if (ResultUzel)
        ResultUzel->SetLabelExtents(ResultUzel->NumberLabelExtent(0), ResultUzel->NumberLabelExtent(1),
                                    RoundInt(w), RoundInt(h));
    if (NumberUzel)
        NumberUzel->SetLabelExtents(RoundInt(w), RoundInt(h), NumberUzel->ResultLabelExtent(0),
                                    NumberUzel->ResultLabelExtent(1));
    // Half-extents go to the index in unscaled units: w=40 with LabelScale 2 notes 10; the check
    // avoids dividing by zero.
    if (Ctx.Index && Ctx.LabelScale > 0)
        Ctx.Index->NoteLabelExtent(w / 2 / Ctx.LabelScale, h / 2 / Ctx.LabelScale);

    TColor pen = Selected && !Suppress ? C.SelectObject.Color : C.UzelNumber.BorderColor;
    // Offsets are stored unscaled; offset (12,12) at LabelScale 1.5 puts the centre 18 pixels
    // right of and below the anchor.
    TFloatPoint c{Anchor.X + Offset.X * Ctx.LabelScale, Anchor.Y + Offset.Y * Ctx.LabelScale};
    const bool dragged = (NumberUzel && NumberUzel == Ctx.LabelDragUzel) ||
                         (ResultUzel && ResultUzel == Ctx.LabelDragResultUzel) ||
                         (Device && Device == Ctx.LabelDragDevice);
    DrawLabelLeader(c, pen, Fill, dragged, Anchor);
    Canvas.Brush.Color = Fill;
    Canvas.Brush.Style = bsSolid;
    // An ellipse figure becomes a circle of radius max(w,h)/2+2; otherwise a rectangle with
    // margins of 2 left, 1 top and 3 right and bottom.
    if (Figure == TProfile::FigureEllipse) {
        const double rho = std::max(w, h) / 2 + 2;
        Circle(Canvas, c, rho);
    } else {
        FloatRectangle(Canvas, c.X - w / 2 - 2, c.Y - h / 2 - 1, c.X + w / 2 + 3, c.Y + h / 2 + 3);
    }
    Canvas.Brush.Style = bsClear;
    const int x = RoundInt(c.X - w / 2), y = RoundInt(c.Y - h / 2);
    // Saturated like its corner: a damaged mine's label lies at the int's end.
    TRect r{x, y, RoundInt(double(x) + RoundInt(w) + 1), RoundInt(double(y) + RoundInt(h) + 1)};
    // DT_NOPREFIX keeps '&' as literal text, and DT_NOCLIP lets glyphs run past the rectangle.
    Canvas.DrawText(Text, r, DT_LEFT | DT_NOPREFIX | DT_NOCLIP);
}

void TSchemaPainter::DrawBranchLabel(double FixedWidth, TWaterPipePart* Part, TBranch* Working,
                                     const TFloatPoint& Offset, bool Suppress, int Figure, TColor Pen,
                                     TColor Fill, bool Selected, const QString& Text,
                                     const TFloatPoint& Anchor)
{
    if (!Ctx.DetailsShown)
        return;
    double w = 0, lh = 0, h = 0;
    MeasureMultilineText(Canvas, Text, w, lh, h);
    // A part takes the extents when given; only without one does the branch get them.
    if (Part)
        Part->SetLabelExtents(RoundInt(w), RoundInt(h));
    else if (Working)
        Working->SetLabelExtents(RoundInt(w), RoundInt(h));
    if (Ctx.Index && Ctx.LabelScale > 0)
        Ctx.Index->NoteLabelExtent(w / 2 / Ctx.LabelScale, h / 2 / Ctx.LabelScale);
    // A FixedWidth of -1 means the measured width; any other value centres that width on the
    // anchor instead.
    const double half = FixedWidth != -1 ? FixedWidth / 2 : w / 2;

    TColor pen = Selected && !Suppress ? C.SelectObject.Color : Pen;
    TFloatPoint c{Anchor.X + Offset.X * Ctx.LabelScale, Anchor.Y + Offset.Y * Ctx.LabelScale};
    // With a part given, only the dragged part matches, even if the branch itself is the one being
    // dragged.
    const bool dragged = Part ? Part == Ctx.LabelDragPart : (Working && Working == Ctx.LabelDragBranch);
    DrawLabelLeader(c, pen, Fill, dragged, Anchor);
    const int x = RoundInt(c.X - half), y = RoundInt(c.Y - h / 2);
    TRect r{x, y, x, y};
    // DT_CALCRECT on an empty rect at (x,y) only grows r to fit the text without drawing, so the
    // frame follows the real text box and FixedWidth moves only its left edge.
    Canvas.DrawText(Text, r, DT_LEFT | DT_NOPREFIX | DT_CALCRECT);
    Canvas.Brush.Color = Fill;
    Canvas.Brush.Style = bsSolid;
    if (Figure == TProfile::FigureEllipse)
        Circle(Canvas, c, std::max(w, h) / 2 + 2);
    else
        Canvas.Rectangle(r.Left - 2, r.Top - 1, r.Right + 3, r.Bottom + 2);
    Canvas.Brush.Style = bsClear;
    Canvas.DrawText(Text, r, DT_LEFT | DT_NOPREFIX | DT_NOCLIP);
}

void TSchemaPainter::DrawPartResultLabels(TBranch* Working, const TFloatPoint& B, const TFloatPoint& E)
{
    const TWaterPipe* pipe = WaterPipeOf(Working, Ctx.PipeKind);
    // Needs branch results shown and a present pipe of the current kind.
    if (!Working->ResultShown() || !pipe || !pipe->Present())
        return;
    for (int i = 0; i < pipe->PartCount(); ++i) {
        auto* part = static_cast<TWaterPipePart*>(pipe->GetPart(i));
        // Zero-length parts get no label.
        if (!(part->Length() != 0))
            continue;
        // Index b matches result bit b; H is read twice, under the dP and h headings.
        const double v[7] = {part->Q(), part->Velocity(),         part->R(), part->Gradient100i(),
                             part->H(), part->HeightDifference(), part->H()};
        static const char* const names[7] = {"Q: ", "V: ", "R: ", "100i: ", "dP: ", "dZ: ", "h: "};
        QStringList lines;
        for (int b = 0; b < 7; ++b)
            if ((Ctx.ResultBits & (1u << b)) && v[b] != 0)
                lines << QString::fromLatin1(names[b]) + Fixed(std::fabs(v[b]), 1);
        if (lines.isEmpty())
            continue;
        ProfileFont(C, 2);
        // Anchored at the mean of the part's positions 1 and 2 along B-E; 0.2 and 0.6 give the
        // point 0.4 of the way.
        const TFloatPoint m = Lerp(B, E, (part->GetPosition(1) + part->GetPosition(2)) / 2);
        DrawBranchLabel(-1, part, Working, part->CaptionOffset(), OnlySelected, TProfile::FigureRectangle,
                        C.Result.BorderColor, C.Result.Color, Working->Selected(),
                        lines.join(QStringLiteral("\r\n")), m);
    }
}

// ---- devices ----------------------------------------------------------------------------

void TSchemaPainter::DrawPipeDevices(int PipeIndex, TBranch* Working, const TFloatPoint& B,
                                     const TFloatPoint& E, double L)
{
    const TPipeList& pipes = Working->Pipes();
    // An index past the branch's pipes draws nothing.
    if (PipeIndex < 0 || PipeIndex >= pipes.Count())
        return;
    const TPipe* pipe = pipes[PipeIndex];
    // A water pipe that is not present is skipped; other pipes always draw their devices.
    if (pipe->IsWater() && !static_cast<const TWaterPipe*>(pipe)->Present())
        return;
    const TDeviceList& devices = pipe->Devices();
    for (int i = 0; i < devices.Count(); ++i)
        DrawDevice(devices[i], B, E, L, false);
}

void TSchemaPainter::DrawAtNodeDevices()
{
    if (!Ctx.DetailsShown)
        return;
    // Second pass over devices that DrawDevice queued at a branch end. AtNodePass true keeps them
    // from being queued again and turns gas gates red.
    for (TDevice* d : Ctx.Marks->AtNodeDevices) {
        TBranch* w = d->Branch();
        // Devices without a branch, or on a branch lacking either node, are skipped; the length is
        // recomputed from the ends.
        if (!w || !w->BeginNode() || !w->EndNode())
            continue;
        TFloatPoint B, E;
        BranchEnds(w, B, E);
        DrawDevice(d, B, E, std::hypot(E.X - B.X, E.Y - B.Y), true);
    }
}

// Bounds are in units of S around Cp, drawn as a dotted 1-pixel grey frame; afterwards the pen and
// brush go back to the solid thin state the device symbols use.
void TSchemaPainter::DrawPickBox(const TFloatPoint& Cp, double Left, double Top, double Right, double Bottom)
{
    Canvas.Pen.Color = clGray;
    Canvas.Pen.Style = psDot;
    Canvas.Pen.Width = 1;
    Canvas.Brush.Style = bsClear;
    FloatRectangle(Canvas, Cp.X + Left * S, Cp.Y + Top * S, Cp.X + Right * S + 1, Cp.Y + Bottom * S + 1);
    Canvas.Pen.Style = psSolid;
    Canvas.Pen.Width = Ctx.ThinPen;
    Canvas.Brush.Style = bsSolid;
}

void TSchemaPainter::DrawDeviceCaption(const TFloatPoint& Cp, double DX, double DY, TColor Colour,
                                       const QString& Text)
{
    if (!Ctx.DetailsShown || Text.isEmpty())
        return;
    // Captions always use Arial at 6 times TextScale; monochrome forces black.
    SetCanvasFont(Canvas, QStringLiteral("Arial"), Ctx.ShemaMonochrome ? clBlack : Colour, 0,
                  6 * Ctx.TextScale);
    Canvas.Brush.Style = bsClear;
    const double th = Canvas.TextHeight(Text);
    // DX is shifted 3 units right and scaled by LabelScale; half the text height is added to y.
    FloatTextOut(Canvas, Cp.X + (DX + 3) * Ctx.LabelScale, Cp.Y + th / 2 + DY * Ctx.LabelScale, Text);
    Canvas.Brush.Style = bsSolid;
}

void TSchemaPainter::DrawDevice(TDevice* D, const TFloatPoint& B, const TFloatPoint& E, double L,
                                bool AtNodePass)
{
    const TDeviceKind kind = D->GetKind();
    const double minL = MinLength(D);
    // Coinciding ends give no direction to draw along.
    if (!(L > 0) || L < minL * S)
        return;
    // Position is the fraction along B-E; 0 and 1 are the branch ends.
    const TFloatPoint Cp = Lerp(B, E, D->Position());
    const bool atNode = D->Position() == 0 || D->Position() == 1;
    const bool waterKind = IsWaterKind(kind);
    // End devices of the redrawn kinds are queued during the normal pass and drawn again by
    // DrawAtNodeDevices.
    if (atNode && !AtNodePass && IsRedrawnAtNode(kind))
        Ctx.Marks->AtNodeDevices.push_back(D);
    const bool mono = Ctx.ShemaMonochrome;
    const bool selected = D->Selected() && !OnlySelected;
    // The blink target uses the general selection colour, and other selected devices use the
    // device selection colour.
    const TColor selColour = D == Ctx.BlinkTarget ? C.SelectObject.Color : Ctx.SelectedDeviceColor;
    const bool onGas = D->Pipe() && !D->Pipe()->IsWater();
    // Unit vectors along the working (towards E) and across it.
    const TFloatPoint u{(E.X - B.X) / L, (E.Y - B.Y) / L};
    // n is u turned a quarter turn: B(0,0), E(10,0) give u=(1,0) and n=(0,1).
    const TFloatPoint n{-u.Y, u.X};
    const TFloatPoint p1 = Add(Cp, u, -8 * S), p2 = Add(Cp, u, 8 * S);

    TColor normal = clRed;
    TColor caption = clRed;
    QString params;
    Canvas.Pen.Width = Ctx.ThinPen;
    Canvas.Pen.Style = psSolid;
    Canvas.Brush.Style = bsSolid;
    // Monochrome blacks only the pen; the brush keeps the state colour.
    auto colours = [&](TColor Normal) {
        const TColor c = selected ? selColour : Normal;
        Canvas.Pen.Color = mono ? clBlack : c;
        Canvas.Brush.Color = c;
    };
    switch (kind) {
    case dkPump: {
        auto* p = static_cast<const TPump*>(D);
        normal = p->Off() ? clLightBlue : clRed;
        caption = normal;
        params = p->Off() ? QStringLiteral("Откл") : QStringLiteral("Вкл");
        // Pumps test Selected() directly, so with OnlySelected a selected pump still takes the
        // device selection colour.
        const TColor pen = D->Selected() ? selColour : normal;
        Canvas.Pen.Color = mono ? clBlack : (D->Selected() && OnlySelected ? Ctx.SelectedDeviceColor : pen);
        Canvas.Brush.Color = C.Branch.Color;
        Circle(Canvas, Cp, 4 * S);
        // Direction 0 points the arrow towards E, any other value towards B.
        const TFloatPoint dir = p->Direction() == 0 ? u : TFloatPoint{-u.X, -u.Y};
        const TFloatPoint tip = Add(Cp, dir, 4 * S), tail = Add(Cp, dir, -4 * S);
        DrawArrow(Canvas, tip, tail, Cp, Add(Cp, n, 2 * S), Add(Cp, n, -2 * S), Ctx.ThinPen, Canvas.Pen.Color,
                  Ctx.ThinPen, Canvas.Pen.Color, true);
        break;
    }
    case dkReducer: {
        auto* r = static_cast<const TReducer*>(D);
        normal = r->Off() ? clLightBlue : clRed;
        params = r->Model();
        colours(normal);
        const bool towardsEnd = r->Direction() == 0;
        // Direction 0 puts the bar on the B side and the triangle's base on the E side, with its
        // apex at the bar.
        const TFloatPoint bar = towardsEnd ? p1 : p2, base = towardsEnd ? p2 : p1;
        FloatMoveTo(Canvas, bar.X + n.X * 3 * S, bar.Y + n.Y * 3 * S);
        FloatLineTo(Canvas, bar.X - n.X * 3 * S, bar.Y - n.Y * 3 * S);
        const TFloatPoint tri[3] = {Add(base, n, 3 * S), Add(base, n, -3 * S), bar};
        FloatPolygon(Canvas, tri);
        break;
    }
    case dkGate: {
        auto* g = static_cast<const TGate*>(D);
        // Green only on a gas pipe in the normal pass; closed gates are light blue either way.
        const TColor own = onGas && !AtNodePass ? clGreen : clRed;
        normal = g->IsClosed() ? clLightBlue : own;
        caption = normal;
        params = g->IsClosed() ? QStringLiteral("Закр") : QStringLiteral("Откр");
        colours(normal);
        // The corners are listed across each end in turn, so the polygon crosses itself into two
        // triangles meeting at Cp.
        const TFloatPoint tie[4] = {Add(p1, n, 3 * S), Add(p1, n, -3 * S), Add(p2, n, 3 * S),
                                    Add(p2, n, -3 * S)};
        FloatPolygon(Canvas, tie);
        FloatMoveTo(Canvas, Cp.X + n.X * 3 * S, Cp.Y + n.Y * 3 * S);
        FloatLineTo(Canvas, Cp.X - n.X * 3 * S, Cp.Y - n.Y * 3 * S);
        break;
    }
    case dkCrane: {
        auto* k = static_cast<const TCrane*>(D);
        // A crane counts as flowing only with consumption on and a positive flow.
        const bool flowing = k->ConsumptionOn() && k->Flow() > 0;
        normal = flowing ? clLightBlue : clRed;
        caption = normal;
        colours(normal);
        switch (k->Method()) {
        case 1: {
            const TFloatPoint a = Add(Cp, u, -4 * S), b = Add(Cp, u, 4 * S);
            const TFloatPoint bracket[4] = {Add(b, n, 6 * S), Add(a, n, 6 * S), Add(a, n, -6 * S),
                                            Add(b, n, -6 * S)};
            // Polyline leaves the pen where it was: no line from there. The
            // squares cover the ends it leaves out.
            FloatPolyline(Canvas, bracket);
            FloatMoveTo(Canvas, a.X, a.Y);
            FloatLineTo(Canvas, b.X, b.Y);
            for (const TFloatPoint& q : {Add(b, n, 6 * S), b, Add(b, n, -6 * S)})
                FloatRectangle(Canvas, q.X - 1, q.Y - 1, q.X + 2, q.Y + 2);
            break;
        }
        case 2: {
            // The diamond gets a white fill, then the state brush comes back for the inner dot.
            const TColor brush = Canvas.Brush.Color;
            Canvas.Brush.Color = clWhite;
            const TFloatPoint diamond[4] = {Add(Cp, u, 7 * S), Add(Cp, n, 7 * S), Add(Cp, u, -7 * S),
                                            Add(Cp, n, -7 * S)};
            FloatPolygon(Canvas, diamond);
            Canvas.Brush.Color = brush;
            Circle(Canvas, Cp, 2 * S);
            break;
        }
        case 3: {
            const TFloatPoint back = Add(Cp, u, -7 * S);
            FloatMoveTo(Canvas, Cp.X, Cp.Y);
            FloatLineTo(Canvas, back.X + n.X * 6 * S, back.Y + n.Y * 6 * S);
            FloatMoveTo(Canvas, Cp.X, Cp.Y);
            FloatLineTo(Canvas, back.X - n.X * 6 * S, back.Y - n.Y * 6 * S);
            Circle(Canvas, Cp, 3 * S);
            break;
        }
        default:
            // Unlisted methods draw a dot, smaller at a branch end.
            Circle(Canvas, Cp, (atNode ? 2 : 3) * S);
            break;
        }
        break;
    }
    case dkJetBreakTank: {
        auto* t = static_cast<const TJetBreakTank*>(D);
        params = QStringLiteral("V = ") + Fixed(t->Volume(), 1) + QStringLiteral("(обвод: ") +
                 (t->BypassFeed() ? QStringLiteral("Да") : QStringLiteral("Нет")) + QStringLiteral(")");
        // The lower half is grey with bypass feed and blue without. The box extends right of Cp on
        // screen axes, whatever the branch direction.
        const TColor water = selected ? Ctx.SelectedDeviceColor : (t->BypassFeed() ? clGray : clBlue);
        Canvas.Pen.Color = mono ? clBlack : (selected ? Ctx.SelectedDeviceColor : clBlack);
        Canvas.Brush.Color = clWhite;
        FloatRectangle(Canvas, Cp.X, Cp.Y - 5 * S, Cp.X + 9 * S + 1, Cp.Y + 5 * S + 1);
        Canvas.Brush.Color = water;
        FloatRectangle(Canvas, Cp.X, Cp.Y, Cp.X + 9 * S + 1, Cp.Y + 5 * S + 1);
        break;
    }
    case dkVacuumPump:
    case dkSlit:
    case dkConnection:
    case dkNumberDev: {
        normal = caption = clGreen;
        // The pen turns to the selection colour only for the selected blink target.
        const TColor pen =
            D->Selected() && D == Ctx.BlinkTarget && !OnlySelected ? C.SelectObject.Color : clGreen;
        Canvas.Pen.Color = mono ? clBlack : pen;
        if (kind == dkVacuumPump) {
            Canvas.Brush.Color = BranchFill;
            Circle(Canvas, Cp, 2.4 * S);
        } else if (kind == dkSlit) {
            // Ordered left to right (top to bottom when vertical); the rays
            // point up, or right on a vertical working.
            TFloatPoint d = u;
            // d is flipped so that its X is positive, or its Y when X is 0; on screen, with y
            // growing downwards, up=(d.Y,-d.X) turns d=(1,0) into (0,-1).
            if (d.X < 0 || (d.X == 0 && d.Y < 0))
                d = {-d.X, -d.Y};
            const TFloatPoint up = d.X == 0 ? TFloatPoint{1, 0} : TFloatPoint{d.Y, -d.X};
            for (const TFloatPoint& q : {Cp, Add(Cp, d, -6 * S), Add(Cp, d, 6 * S)}) {
                FloatMoveTo(Canvas, Cp.X, Cp.Y);
                FloatLineTo(Canvas, q.X + up.X * 12 * S, q.Y + up.Y * 12 * S);
            }
        } else if (kind == dkConnection) {
            // Double width for the bar only; the thin pen is restored right after.
            Canvas.Pen.Width = 2 * Ctx.ThinPen;
            FloatMoveTo(Canvas, Cp.X - n.X * 3 * S, Cp.Y - n.Y * 3 * S);
            FloatLineTo(Canvas, Cp.X + n.X * 3 * S, Cp.Y + n.Y * 3 * S);
            Canvas.Pen.Width = Ctx.ThinPen;
        } else {
            Canvas.Brush.Color = pen;
            Circle(Canvas, Cp, 3 * S);
        }
        break;
    }
    case dkFireMachine: {
        auto* f = static_cast<const TFireMachine*>(D);
        params = QStringLiteral("V = ") + Fixed(f->Volume(), 1) + QStringLiteral("; AddP = ") +
                 Fixed(f->AddPressure(), 1);
        const TGraphic* given = D->Selected() ? Ctx.FireEngineSelected : Ctx.FireEngine;
        // Pictures from the context are preferred, and the built-in metafile is the fallback.
        const TGraphic* pic = given ? given : &FireMachineMetafile(D->Selected());
        // W1 and H1: the size of the normal picture.
        const TMetafile& normal = FireMachineMetafile(false);
        // The box size always comes from the unselected metafile, so both pictures fill the same
        // rectangle; width 20 at S=1.5 gives 30.
        const int w = RoundInt(normal.Width() * S), h = RoundInt(normal.Height() * S);
        const int x = RoundInt(Cp.X - w / 2.0), y = RoundInt(Cp.Y - h / 2.0);
        Canvas.StretchDraw(TRect{x, y, x + w, y + h}, *pic);
        break;
    }
    }

    // Caption
    const int info = P.DevInfo;
    // DevInfo 1 shows the number, 2 the model, 4 the PPZ number and 3 the state text; 0 or device
    // dragging shows nothing.
    if (info != 0 && !Ctx.DeviceDragging) {
        QString text;
        if (info == 1)
            text = QString::number(D->Number());
        else if (info == 2)
            text = D->Model();
        else if (info == 4)
            text = D->PPZNumber();
        if (info == 3 && kind == dkCrane) {
            auto* k = static_cast<const TCrane*>(D);
            double dy = 0;
            if (k->ConsumptionOn()) {
                const QString q = QStringLiteral("Q=") + Fixed(k->Flow(), 0);
                DrawDeviceCaption(Cp, 0, 3, caption, q);
                // DrawDeviceCaption scales DY by LabelScale, so the text height is turned back
                // into unscaled units: height 12 at LabelScale 2 gives 6, putting the D line at DY
                // 9. The max avoids dividing by zero.
                dy = Canvas.TextHeight(q) / std::max(Ctx.LabelScale, 1e-9);
            }
            if (k->WasherInstalled())
                DrawDeviceCaption(Cp, 0, 3 + dy, caption,
                                  QStringLiteral("D=") + Fixed(k->WasherDiameter(), 1));
        } else if (info == 3 && kind == dkReducer) {
            auto* r = static_cast<const TReducer*>(D);
            DrawDeviceCaption(Cp, 0, 3, caption, r->Model());
            // The caption font is set again so that th measures with it; an empty model is
            // measured with "P", so the second line keeps its gap.
            SetCanvasFont(Canvas, QStringLiteral("Arial"), 0, 0, 6 * Ctx.TextScale);
            const double th =
                r->Model().isEmpty() ? Canvas.TextHeight(QStringLiteral("P")) : Canvas.TextHeight(r->Model());
            DrawDeviceCaption({Cp.X, Cp.Y + th + S}, 0, 3, caption,
                              QStringLiteral("Pзап = ") + Fixed(r->LockPressure(), 1));
        } else {
            if (info == 3)
                text = params;
            if (kind == dkFireMachine)
                DrawDeviceCaption(Cp, 3, 7, caption, text);
            else
                DrawDeviceCaption(Cp, 0, 3, caption, text);
        }
    }

    // Pick boxes while Alt is held.
    if (Ctx.HeldKey == HeldKeyAlt) {
        // Only pumps, reducers, gates, cranes and jet break tanks get a pick box.
        switch (kind) {
        case dkPump:
            DrawPickBox(Cp, -5, -5, 5, 5);
            break;
        case dkReducer:
        case dkGate:
            DrawPickBox(Cp, -9, -9, 9, 9);
            break;
        case dkCrane:
            DrawPickBox(Cp, -4, -4, 4, 4);
            break;
        case dkJetBreakTank:
            DrawPickBox(Cp, -1, -6, 10, 6);
            break;
        case dkVacuumPump:
        case dkSlit:
        case dkConnection:
        case dkNumberDev:
        case dkFireMachine:
            break;
        }
    }
    // Only water devices get a result label.
    if (waterKind)
        DrawDeviceResultLabel(B, D, E, Cp);
}

void TSchemaPainter::DrawDeviceResultLabel(const TFloatPoint& B, const TDevice* Dc, const TFloatPoint& E,
                                           const TFloatPoint& Cp)
{
    // The const is dropped because DrawLabel stores the label extents on the device.
    auto* D = const_cast<TDevice*>(Dc);
    const TBranch* w = D->Branch();
    if (Ctx.DeviceDragging || D->LabelHidden() || !w || !Ctx.UzelResultsShown)
        return;
    const bool atNode = D->Position() == 0 || D->Position() == 1;
    // With branch results hidden, only devices at a branch end go on.
    if (!w->ResultShown() && !atNode)
        return;
    const bool inside = D->Position() > 0 && D->Position() < 1;
    const TUzel* endNode = D->Position() == 0 ? w->BeginNode() : w->EndNode();
    // An end device needs its node's results shown: position 0 uses the begin node, 1 the end
    // node.
    if (!inside && !(endNode && endNode->ResultShown()))
        return;
    const TPipe* pipe = D->Pipe();
    if (!pipe || !pipe->IsWater() || !static_cast<const TWaterPipe*>(pipe)->Present())
        return;
    const TDeviceKind kind = D->GetKind();
    const QString dash = QString(QChar(0x2013));
    QStringList lines;
    TColor fill = Ctx.ResultFill;
    auto pair = [&](const char* Head, double Before, double After) {
        // Values are ordered left to right on screen. With before 3.2, after 1.5 and B.X > E.X,
        // the text is "1.5 – 3.2".
        const bool leftFirst = B.X <= E.X;
        return QString::fromLatin1(Head) + Fixed(leftFirst ? Before : After, 1) + QLatin1Char(' ') + dash +
               QLatin1Char(' ') + Fixed(leftFirst ? After : Before, 1);
    };
    auto* after = static_cast<const TWaterPipePart*>(D->PipePart());
    // Parts on either side of the device; a missing one reads 0.
    auto* before = static_cast<const TWaterPipePart*>(D->GetPartBefore());
    if (Ctx.ResultBits & (1u << 7)) {
        // Devices that separate pressure show both sides, on red except for jet break tanks.
        if (SeparatesPressure(*D)) {
            lines << pair("P: ", before ? before->PEnd() : 0, after ? after->PStart() : 0);
            fill = kind == dkJetBreakTank ? Ctx.ResultFill : clRed;
        } else {
            // Otherwise one pressure: at the pipe start the following part's PStart, else the
            // preceding part's PEnd.
            const bool start = D->Position() == 0 || D->Position() == pipe->Begin();
            lines << QStringLiteral("P: ") +
                         Fixed(start ? (after ? after->PStart() : 0) : (before ? before->PEnd() : 0), 1);
            fill = Ctx.ResultFill;
        }
    }
    if (Ctx.ResultBits & (1u << 8)) {
        const TManometerReadings readings = ManometerReadings(*D);
        const double m1 = readings.First, m2 = readings.Second;
        const bool twoReadings = readings.Count == 2;
        // Two readings show a pair if either is positive; one reading shows only if positive.
        if (twoReadings && (m1 > 0 || m2 > 0)) {
            lines << pair("M: ", m1, m2);
            fill = clRed;
        } else if (!twoReadings && m1 > 0) {
            lines << QStringLiteral("M: ") + Fixed(m1, 1);
            fill = Ctx.ResultFill;
        }
    }
    // Each enabled line sets the fill, so the last one wins: a red pressure pair with Z also on
    // ends with the result fill.
    if (Ctx.ResultBits & (1u << 9)) {
        lines << QStringLiteral("Z: ") + Fixed(D->GetPoint().Z, 1);
        fill = Ctx.ResultFill;
    }
    if (lines.isEmpty())
        return;
    ProfileFont(C, 2);
    DrawLabel(D->LabelOffset(), D, nullptr, nullptr, w->Selected(), TProfile::FigureRectangle, fill, false,
              lines.join(QStringLiteral("\r\n")), Cp);
}
