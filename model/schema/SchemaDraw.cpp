/*
 * Draws the mine schema onto a canvas, for the screen and for images made without a window. Follow
 * and FollowSwitches copy a view's zoom, offsets, scales and display settings into a
 * TSchemaDrawContext. DrawSchema then sets the drag offsets and installs marks, and TSchemaPainter
 * draws in a fixed order: nodes without workings first, then each working from the index's
 * candidates or the whole visible list, then the devices at nodes. TSchemaDrawMarks keeps
 * per-paint marks for workings and countdowns for nodes in arrays stamped with a generation
 * number, so a new paint starts fresh without clearing them.
 */
#include "model/schema/SchemaDraw.h"

#include "model/base/Numbers.h"
#include "model/base/Utils.h"
#include "model/canvas/Canvas2D.h"
#include "model/canvas/PainterCanvas.h"
#include "model/document/DocumentState.h"
#include "model/geometry/Utils2D.h"
#include "model/mine/Branch.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "model/mine/WalkPrefetch.h"
#include "model/schema/SchemaDrawPainter.h"
#include "model/schema/SchemaGeometry.h"
#include "model/schema/SchemaIndex.h"
#include "model/schema/SchemaView.h"
#include "model/settings/Colors2D.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <numbers>

// ---- marks --------------------------------------------------------------------------

void TSchemaDrawMarks::BeginPaint(int BranchCount, int UzelCount)
{
    // An entry counts only while its stamp equals the current generation, so raising the number
    // forgets every earlier paint at once. New entries are stamped 0, so the generation must never
    // be 0 itself.
    if (++m_generation == 0) {
        // Wrapped: old stamps could read as current.
        std::fill(m_branchStamp.begin(), m_branchStamp.end(), 0);
        std::fill(m_uzelStamp.begin(), m_uzelStamp.end(), 0);
        m_generation = 1;
    }
    // The arrays only grow, so indexes below the current counts are always in range. Each stamp
    // array and its value array change size together.
    if (int(m_branchStamp.size()) < BranchCount) {
        m_branchStamp.resize(size_t(BranchCount), 0);
        m_branchMark.resize(size_t(BranchCount), 0);
    }
    if (int(m_uzelStamp.size()) < UzelCount) {
        m_uzelStamp.resize(size_t(UzelCount), 0);
        m_countdown.resize(size_t(UzelCount), 0);
    }
    // Both lists are filled again during each paint.
    IsolatedUzels.clear();
    AtNodeDevices.clear();
}

// Returns 0 for a negative or unknown index, and for a working not marked in this paint, such as
// one that returned before being marked or was not reached.
int TSchemaDrawMarks::BranchMark(const TBranch* Working) const
{
    const int i = Working->GetIndex();
    if (i < 0 || i >= int(m_branchStamp.size()) || m_branchStamp[size_t(i)] != m_generation)
        return 0;
    return m_branchMark[size_t(i)];
}

void TSchemaDrawMarks::SetBranchMark(const TBranch* Working, int Mark)
{
    SetBranchMarkAt(Working->GetIndex(), Mark);
}

// Ignores a negative index and grows the arrays for an index past the size set by BeginPaint. The
// mark is stored as one byte.
void TSchemaDrawMarks::SetBranchMarkGrowing(int i, int Mark)
{
    if (i < 0)
        return;
    if (i >= int(m_branchStamp.size())) {
        m_branchStamp.resize(size_t(i) + 1, 0);
        m_branchMark.resize(size_t(i) + 1, 0);
    }
    m_branchStamp[size_t(i)] = m_generation;
    m_branchMark[size_t(i)] = std::uint8_t(Mark);
}

// On the first call for a node in a paint, the countdown starts at its branch count; callers
// change it through the returned reference. Example: a node with index 5 and 3 branches gives 3, a
// caller lowers it to 2, and the next call returns 2. A node with a negative index gets a shared
// thread-local value that is reset on every call, so its changes are not kept.
int& TSchemaDrawMarks::Countdown(const TUzel* Node)
{
    const int i = Node->GetIndex();
    static thread_local int spare;
    if (i < 0) {
        spare = Node->BranchCount();
        return spare;
    }
    if (i >= int(m_uzelStamp.size())) {
        m_uzelStamp.resize(size_t(i) + 1, 0);
        m_countdown.resize(size_t(i) + 1, 0);
    }
    if (m_uzelStamp[size_t(i)] != m_generation) {
        m_uzelStamp[size_t(i)] = m_generation;
        m_countdown[size_t(i)] = Node->BranchCount();
    }
    return m_countdown[size_t(i)];
}

// ---- context ------------------------------------------------------------------------

namespace {

// Copies the viewport and display values into the context. PipeKind has to be set before
// FollowSwitches runs, because that call reads it.
void Follow(TSchemaDrawContext& C, TSchemaScene& Scene, const TSchemaViewValue& V)
{
    const TSchemaViewport& Port = V.Port;
    C.Doc = Scene.Document();
    C.VisibleBranches = &Scene.VisibleBranches();
    C.Index = &Scene.Index();
    C.Zoom = Port.Zoom;
    C.OffsetX = Port.ScreenOffsetX;
    C.OffsetY = Port.ScreenOffsetY;
    C.ObjScale = Port.ObjScale;
    C.LabelScale = Port.LabelScale;
    C.TextScale = Port.TextScale;
    C.DetailsShown = Port.DetailsShown;
    C.PipeKind = int(V.PipeKind);
    C.PartResultsShown = V.PartResultsShown;
    C.UzelResultsShown = V.UzelResultsShown;
    C.Settings = V.Settings;
    // The switches are worked out from the context's own copy of the settings, so they agree with
    // what is drawn.
    C.FollowSwitches(C.Settings.Params, V.WaterArrows);
    // AllShown stays true only while every layer and every PLF position is visible. Without a
    // document it is true.
    C.AllShown = true;
    if (C.Doc) {
        const TMine& mine = C.Doc->Mine();
        for (int i = 0; i < mine.Layers().Count(); ++i)
            C.AllShown = C.AllShown && mine.Layers()[i]->Visible();
        for (int i = 0; i < mine.PLFPositions().Count(); ++i)
            C.AllShown = C.AllShown && mine.PLFPositions()[i]->Visible();
    }
}

} // namespace

void TSchemaDrawContext::FollowView(TSchemaView& View)
{
    // The screen draws and hits through its value, as prints and exports do.
    Follow(*this, View, View.Value());
}

void TSchemaDrawContext::FollowValue(TSchemaScene& Scene, const TSchemaViewValue& V)
{
    Follow(*this, Scene, V);
}

// Reads the member PipeKind, so the caller must set it first, as Follow does.
void TSchemaDrawContext::FollowSwitches(const TParams2D& Settings, bool WaterArrows)
{
    ActGrid = Settings.GridVisible;
    ActComment = (Settings.VisibleObjects & TParams2D::VisibleComments) != 0;
    ActBranchNapr = Settings.BranchArrowVisible;
    ActAirNapr = Settings.QArrow;
    // The switch stays as stored while no pipe is shown, but no device is
    // drawn then, so none may be picked either.
    ActDevices = Settings.DevVisible && PipeKind != -1;
    ActQArrow = WaterArrows;
}

// Raises each of the three low bytes of the result colour by 30, stopping at 255; higher bits are
// dropped. Example: 0x00F01010 gives 0x00FF2E2E, since 0x10 + 30 = 0x2E and 0xF0 + 30 = 270 is
// held at 255.
TColor SchemaResultFill(const TColors2D& Colors)
{
    const TColor c = Colors.Result.Color;
    auto lift = [](TColor v) { return std::min<TColor>(v + 30, 255); };
    return lift(c & 0xFF) | (lift((c >> 8) & 0xFF) << 8) | (lift((c >> 16) & 0xFF) << 16);
}

// ---- helpers ------------------------------------------------------------------------

namespace {

// T = 0 gives B and T = 1 gives E; the pipes' Begin and End fractions are placed along a working
// this way.
TFloatPoint Lerp(const TFloatPoint& B, const TFloatPoint& E, double T)
{
    return {B.X + (E.X - B.X) * T, B.Y + (E.Y - B.Y) * T};
}

// Only the first three slots are treated as water pipes. Slots from 3 on, which pipe kind 3 draws,
// are never returned here, and a shorter list gives null.
TWaterPipe* WaterPipeOf(const TBranch* Working, int Kind)
{
    const TPipeList& pipes = Working->Pipes();
    return Kind >= 0 && Kind < 3 && Kind < pipes.Count() ? static_cast<TWaterPipe*>(pipes[Kind]) : nullptr;
}

// The fire pipe is slot 0.
bool FirePresent(const TBranch* Working)
{
    const TWaterPipe* p = WaterPipeOf(Working, 0);
    return p && p->Present();
}

// Two cache lines of an object, without waiting for them.
void Prefetch(const void* Object)
{
    if (!Object)
        return;
    PrefetchLines<2>(Object);
}

// Fetches the two end nodes and the pipe list, which the drawing reads next after the working
// itself.
void PrefetchEnds(const TBranch* Working)
{
    Prefetch(Working->BeginNode());
    Prefetch(Working->EndNode());
    Prefetch(&Working->Pipes());
}

void PrefetchFirstPipe(const TBranch* Working)
{
    const TPipeList& pipes = Working->Pipes();
    if (pipes.Count() > 0)
        Prefetch(pipes[0]);
}

} // namespace

// The angle is given in degrees and stored times ten, rounded. The escapement goes back to 0 so
// later text is not rotated. Positions are truncated toward zero.
void DrawRotatedText(TCanvas& Canvas, const QString& Text, double X, double Y, double Angle)
{
    Canvas.Font.Escapement = RoundInt(Angle * 10);
    Canvas.TextOut(TruncInt(X), TruncInt(Y), Text);
    Canvas.Font.Escapement = 0;
}

void SetCanvasFont(TCanvas& Canvas, const QString& Name, TColor Colour, TFontStyles Style, double Size)
{
    Canvas.Font.Name = Name;
    Canvas.Font.Color = Colour;
    Canvas.Font.Style = Style;
    Canvas.Font.Escapement = 0;
    // A tiny text scale must not give a font of 0 points (the face's default).
    Canvas.Font.SetSize(std::max(1, RoundInt(Size)));
    Canvas.Font.Charset = 204;
}

// ---- the painter ----------------------------------------------------------------------

TSchemaPainter::TSchemaPainter(TCanvas& Canvas_, TSchemaDrawContext& Context, const TFloatRect& ClipRect,
                               bool OnlySelected_)
    : Canvas(Canvas_), Ctx(Context), P(Context.Settings.Params), C(Context.Settings.Colors), Clip(ClipRect),
      OnlySelected(OnlySelected_), S(Context.ObjScale)
{
}

// Draws nothing without a document or a visible list. Marks passed in by the caller live on after
// the call; without them a local set is used just for this call.
void DrawSchema(TCanvas& Canvas, TSchemaDrawContext& Context, double DragDX, const TFloatRect& ClipRect,
                bool OnlySelected, double DragDY)
{
    if (!Context.Doc || !Context.VisibleBranches)
        return;
    Context.DragDX = DragDX;
    Context.DragDY = DragDY;
    TSchemaDrawMarks ownMarks;
    // Own marks die with this call, also when the drawing throws: the
    // context must not keep pointing at them.
    struct TMarksScope {
        TSchemaDrawContext& Context;
        bool Own;
        ~TMarksScope()
        {
            if (Own)
                Context.Marks = nullptr;
        }
    } marksScope{Context, Context.Marks == nullptr};
    if (marksScope.Own)
        Context.Marks = &ownMarks;
    // On a painter the lines of the workings go out in batches while the
    // schema is drawn.
    TLineBatch batch(Canvas);
    TSchemaPainter painter(Canvas, Context, ClipRect, OnlySelected);
    painter.DrawSchema();
}

// When DrawFromRecords has drawn the schema, the rest is skipped, but the marks have already been
// started for this paint.
void TSchemaPainter::DrawSchema()
{
    TMine& mine = Ctx.Doc->Mine();
    TSchemaDrawMarks& marks = *Ctx.Marks;
    marks.BeginPaint(mine.Branches().Count(), mine.Uzels().Count());
    if (DrawFromRecords())
        return;

    // The index answers a superset of what the visibility tests accept, in
    // draw order; without one (or drawing everything) the whole list.
    std::vector<TBranch*> candidates;
    std::vector<TUzel*> isolated;
    const std::vector<TBranch*>* workings = Ctx.VisibleBranches;
    // With an index and clipping, the query pads the screen by 3 + 12·S pixels, for example 15 at
    // S = 1. When everything is drawn, the index is still used if CullToRect asks for it.
    // Otherwise the whole visible list is drawn and every node is scanned for ones without
    // workings.
    if (Ctx.Index && !Ctx.DrawAll) {
        TSchemaQuery q;
        q.Screen = Clip;
        q.Zoom = Ctx.Zoom;
        q.Offset = {Ctx.OffsetX, Ctx.OffsetY};
        q.LabelScale = Ctx.LabelScale;
        q.Pad = 3 + 12 * S;
        Ctx.Index->Query(q, candidates, isolated);
        workings = &candidates;
    } else if (Ctx.Index && Ctx.CullToRect) {
        Ctx.Index->Query(CullQuery(), candidates, isolated);
        workings = &candidates;
    } else {
        for (TMineObject* o : mine.Uzels()) {
            auto* u = static_cast<TUzel*>(o);
            if (u->BranchCount() == 0)
                isolated.push_back(u);
        }
    }

    // Only nodes with no workings are drawn here. Each gets a countdown of 1000 and goes into
    // IsolatedUzels, even when OnlySelected skips drawing it.
    for (TUzel* u : isolated) {
        if (u->BranchCount() != 0)
            continue;
        marks.Countdown(u) = 1000;
        if (!OnlySelected || u->Selected())
            DrawUzel(UzelScreenPoint(u), C.Uzel.Color, nullptr, u);
        marks.IsolatedUzels.push_back(u);
    }
    // The workings lie all over memory in draw order: each is fetched a few
    // steps ahead, its nodes and pipes once it has arrived.
    const std::vector<TBranch*>& list = *workings;
    const size_t n = list.size();
    // At step i, working i+48 is fetched, then at i+24 its ends and pipe list, and at i+8 its
    // first pipe, so each step's data is requested before DrawBranch reads it.
    for (size_t i = 0; i < n; ++i) {
        if (i + 48 < n)
            Prefetch(list[i + 48]);
        if (i + 24 < n)
            PrefetchEnds(list[i + 24]);
        if (i + 8 < n)
            PrefetchFirstPipe(list[i + 8]);
        TBranch* w = list[i];
        if (!OnlySelected || w->Selected())
            DrawBranch(w);
    }
    // Runs after every working and node, so these devices are drawn over them.
    DrawAtNodeDevices();
}

// Example: at S = 1 and TextScale = 1 the pad is 8 + 64 + 64 = 136 pixels around CullRect.
TSchemaQuery TSchemaPainter::CullQuery() const
{
    TSchemaQuery q;
    q.Screen = Ctx.CullRect;
    q.Zoom = Ctx.Zoom;
    q.Offset = {Ctx.OffsetX, Ctx.OffsetY};
    q.LabelScale = Ctx.LabelScale;
    // Wider than the window's: nothing that reaches into the rectangle may
    // be left out, symbols and texts along a working included.
    q.Pad = 8 + 64 * S + 64 * Ctx.TextScale;
    return q;
}

// Screen point = schema point × zoom + offset; for example X2D 10, zoom 2 and offset 5 give 25. A
// selected node also moves by the drag offset.
TFloatPoint TSchemaPainter::UzelScreenPoint(const TUzel* Node) const
{
    TFloatPoint p{Node->GetX2D() * Ctx.Zoom + Ctx.OffsetX, Node->GetY2D() * Ctx.Zoom + Ctx.OffsetY};
    if (Node->Selected()) {
        p.X += Ctx.DragDX;
        p.Y += Ctx.DragDY;
    }
    return p;
}

// A selected working moves both ends. Otherwise an end moves only when its own node is selected,
// so dragging one node stretches the workings that meet it.
void TSchemaPainter::BranchEnds(const TBranch* Working, TFloatPoint& B, TFloatPoint& E) const
{
    const TUzel* bu = Working->BeginNode();
    const TUzel* eu = Working->EndNode();
    B = {bu->GetX2D() * Ctx.Zoom + Ctx.OffsetX, bu->GetY2D() * Ctx.Zoom + Ctx.OffsetY};
    E = {eu->GetX2D() * Ctx.Zoom + Ctx.OffsetX, eu->GetY2D() * Ctx.Zoom + Ctx.OffsetY};
    const bool all = Working->Selected();
    if (all || bu->Selected()) {
        B.X += Ctx.DragDX;
        B.Y += Ctx.DragDY;
    }
    if (all || eu->Selected()) {
        E.X += Ctx.DragDX;
        E.Y += Ctx.DragDY;
    }
}

// Example: 3.14159 with 2 decimals and a ',' separator gives "3,14".
QString TSchemaPainter::Fixed(double Value, int Decimals) const
{
    QString s = QString::number(Value, 'f', Decimals);
    if (Ctx.DecimalSeparator != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), Ctx.DecimalSeparator);
    return s;
}

// A working missing a node, or lying on a hidden layer or PLF position, returns before any mark is
// set, so BranchMark reads 0 for it.
void TSchemaPainter::DrawBranch(TBranch* Working)
{
    TUzel* bu = Working->BeginNode();
    TUzel* eu = Working->EndNode();
    if (!bu || !eu)
        return;
    const TMine& mine = *Working->Mine();
    const bool mono = Ctx.ShemaMonochrome;
    const bool selected = Working->Selected();
    const bool highlight = selected && !OnlySelected;

    // 1. colours
    TColor line = C.Branch.BorderColor;
    TColor fill = C.Branch.Color;
    TColor fillB = C.Uzel.Color;
    TColor fillE = fillB;
    // With colouring 3 or 1 and a valid index, the position's or layer's colour replaces the line,
    // fill and both node fills. An index out of range keeps the standard colours.
    auto takeLayer = [&](const TCustomLayer* layer) {
        if (!layer->Visible())
            return false;
        line = fill = fillB = fillE = layer->Color();
        return true;
    };
    if (P.ColorPaint == 3 && mine.PLFPositions().Count() > 0 && Working->PLFIndex() >= 0 &&
        Working->PLFIndex() < mine.PLFPositions().Count()) {
        if (!takeLayer(mine.PLFPositions()[Working->PLFIndex()]))
            return;
    } else if (P.ColorPaint == 1 && mine.Layers().Count() > 0 && Working->LayerIndex() >= 0 &&
               Working->LayerIndex() < mine.Layers().Count()) {
        if (!takeLayer(mine.Layers()[Working->LayerIndex()]))
            return;
    }
    // Stored for the later steps of this working.
    BranchFill = fill;

    // 2. ends
    Canvas.Pen.Width = Ctx.ThinPen;
    TFloatPoint B, E;
    BranchEnds(Working, B, E);

    // 3. the stretch the fire pipe leaves uncovered
    bool hasU = true;
    // Only with pipe kind 0. A fire pipe covering 0..1 leaves no line. One starting after 0 leaves
    // B up to its Begin point; otherwise its End point up to E stays. Example: Begin 0.4 and End 1
    // leave the first 40 % as a plain line.
    TFloatPoint u1 = B, u2 = E;
    const TWaterPipe* fire = WaterPipeOf(Working, 0);
    if (fire && fire->Present() && Ctx.PipeKind == 0) {
        if (fire->Begin() == 0 && fire->End() == 1)
            hasU = false;
        else if (fire->Begin() > 0)
            u2 = Lerp(B, E, fire->Begin());
        else
            u1 = Lerp(B, E, fire->End());
    }

    // 4, 5. length, midpoint, visibility
    const double L = std::hypot(E.X - B.X, E.Y - B.Y);
    const TFloatPoint M{(B.X + E.X) / 2, (B.Y + E.Y) / 2};
    // The mark tells later code whether this working was drawn in this paint: 0 if clipped away, 1
    // if drawn.
    if (!BranchVisible(B, E, Working, M)) {
        Ctx.Marks->SetBranchMark(Working, 0);
        return;
    }
    Ctx.Marks->SetBranchMark(Working, 1);

    const TColor linePen = mono ? clBlack : (highlight ? C.SelectObject.Color : line);
    // A band needs thick workings, details shown and "only pipes" off; otherwise the working is
    // drawn as a line.
    const bool band = !P.OnlyDuct && P.ThickBranch && Ctx.DetailsShown;
    if (band) {
        // 6. a band, outlined in the working border colour
        Canvas.Pen.Color = mono ? clBlack : (highlight ? C.SelectObject.Color : C.Branch.BorderColor);
        Canvas.Pen.Style = psSolid;
        Canvas.Brush.Style = bsSolid;
        TFloatPoint q[4];
        // The band's four corners are offset 3·S to the sides of the line between B and E.
        if (P.ColorPaint != 2) {
            ParallelOffsetPoints(B, E, q[0], 3 * S, q[1], q[2], q[3], L);
            Canvas.Brush.Color = fill;
            FloatPolygon(Canvas, q);
        } else {
            // No pressures are computed: one white band over the whole working.
            ParallelOffsetPoints(B, E, q[0], 3 * S, q[1], q[2], q[3], L);
            Canvas.Brush.Color = clWhite;
            FloatPolygon(Canvas, q);
            fillB = fillE = clWhite;
        }
    } else {
        // 7. a line
        Canvas.Pen.Color = linePen;
        Canvas.Pen.Style = psSolid;
        // Layer and PLF colourings draw the whole working. Pressure colouring draws it white, or
        // black in monochrome. Standard colouring draws only the stretch the fire pipe leaves
        // uncovered, since step 11 draws the pipe over the rest.
        if (P.ColorPaint == 1 || P.ColorPaint == 3) {
            FloatMoveTo(Canvas, B.X, B.Y);
            FloatLineTo(Canvas, E.X, E.Y);
        } else if (P.ColorPaint == 2) {
            Canvas.Pen.Color = mono ? clBlack : clWhite;
            FloatMoveTo(Canvas, B.X, B.Y);
            FloatLineTo(Canvas, E.X, E.Y);
            fillB = fillE = clWhite;
        } else if (hasU) {
            FloatMoveTo(Canvas, u1.X, u1.Y);
            FloatLineTo(Canvas, u2.X, u2.Y);
        }
    }

    // 8. only pipes: nothing more of a working without a shown fire pipe
    if (P.OnlyDuct && (!FirePresent(Working) || Ctx.PipeKind != 0)) {
        // The line is already drawn, but the mark goes back to 0 and labels, arrows, nodes and
        // devices are skipped.
        Ctx.Marks->SetBranchMark(Working, 0);
        return;
    }

    // 9. working information
    if (P.VisibleObjects & TParams2D::VisibleBranchInfo) {
        ProfileFont(C, 1);
        Canvas.Brush.Style = bsClear;
        QString text;
        // BranchInfo 1 shows the length with one decimal, 2 the absolute angle with two, and any
        // other value the number.
        if (P.BranchInfo == 1)
            text = Fixed(Working->Length(), 1);
        else if (P.BranchInfo == 2)
            text = Fixed(std::fabs(Working->Angle()), 2);
        else
            text = QString::number(Working->Number());
        if (!Working->LabelHidden())
            DrawBranchLabel(-1, nullptr, Working, Working->NumberLabelOffset(), OnlySelected,
                            C.BranchNumber.Figure, C.BranchNumber.BorderColor, C.BranchNumber.Color, selected,
                            text, M);
        Canvas.Brush.Style = bsSolid;
    }

    // 10. comment
    if (Ctx.ActComment && Ctx.DetailsShown)
        DrawComment(B, L, selected, Working->Remark(), E);

    // 11. pipes
    if ((P.ThickBranch && Ctx.DetailsShown) || P.ColorPaint == 0) {
        // Kinds 0..2 draw that one water pipe. Kind 3 draws every pipe from slot 3 on, and kind −1
        // draws none. The water arrows that follow always belong to the fire pipe.
        if (Ctx.PipeKind >= 0 && Ctx.PipeKind <= 2) {
            const TWaterPipe* pipe = WaterPipeOf(Working, Ctx.PipeKind);
            if (pipe) {
                // The pipe takes the selection colour only when the band does not already show the
                // selection.
                const bool sel = highlight && (!P.ThickBranch || P.OnlyDuct);
                DrawPipeLine(B, sel ? C.SelectObject.Color : pipe->Color(), pipe, E);
            }
        } else if (Ctx.PipeKind == 3) {
            const TPipeList& pipes = Working->Pipes();
            for (int i = 3; i < pipes.Count(); ++i)
                DrawPipeLine(B, P.ThickBranch || !highlight ? pipes[i]->Color() : C.SelectObject.Color,
                             pipes[i], E);
        }
    }

    // 12-14. arrows
    if (Ctx.ActQArrow && Ctx.PipeKind >= 0)
        DrawWaterArrows(0, B, L, Working, E);
    if (Ctx.ActBranchNapr)
        DrawDirectionArrow(B, E, clGray, false, L);
    // The sign of the air flow picks which end the arrow starts from; zero flow gets no arrow.
    if (Ctx.ActAirNapr) {
        if (Working->AirFlow() > 0)
            DrawDirectionArrow(E, B, clBlue, true, L);
        else if (Working->AirFlow() < 0)
            DrawDirectionArrow(B, E, clBlue, true, L);
    }

    // 15. end nodes, the higher one last
    if (bu->GetZ() >= eu->GetZ()) {
        // The node with the higher Z is drawn last so it lies on top; with equal Z the begin node
        // goes on top.
        DrawUzel(E, fillE, Working, eu);
        DrawUzel(B, fillB, Working, bu);
    } else {
        DrawUzel(B, fillB, Working, bu);
        DrawUzel(E, fillE, Working, eu);
    }

    // 16. devices
    if (Ctx.ActDevices && Ctx.DetailsShown) {
        // Devices follow the same pipe-kind choice as step 11.
        if (Ctx.PipeKind >= 0 && Ctx.PipeKind <= 2)
            DrawPipeDevices(Ctx.PipeKind, Working, B, E, L);
        else if (Ctx.PipeKind == 3)
            for (int i = 3; i < Working->Pipes().Count(); ++i)
                DrawPipeDevices(i, Working, B, E, L);
    }

    // 17. result labels of pipe parts
    if (Ctx.HasResults && Ctx.PartResultsShown && Ctx.PipeKind >= 0 && Ctx.PipeKind <= 2)
        DrawPartResultLabels(Working, B, E);
}

// A water pipe that is not present is skipped. The line runs between the pipe's Begin and End
// fractions. Water pipes use the medium pen and others twice it, while projected pipes are dotted
// at width 1. Afterwards the pen and brush go back to solid and ThinPen for the next drawing.
void TSchemaPainter::DrawPipeLine(const TFloatPoint& B, TColor Colour, const TPipe* Pipe,
                                  const TFloatPoint& E)
{
    if (Pipe->IsWater() && !static_cast<const TWaterPipe*>(Pipe)->Present())
        return;
    const TFloatPoint a = Lerp(B, E, Pipe->Begin());
    const TFloatPoint b = Lerp(B, E, Pipe->End());
    Canvas.Pen.Color = Ctx.ShemaMonochrome ? clBlack : Colour;
    Canvas.Pen.Width = Pipe->IsWater() ? Ctx.MediumPen : 2 * Ctx.MediumPen;
    if (Pipe->Projected()) {
        Canvas.Pen.Width = 1;
        Canvas.Pen.Style = psDot;
        Canvas.Brush.Style = bsClear;
    }
    FloatMoveTo(Canvas, a.X, a.Y);
    FloatLineTo(Canvas, b.X, b.Y);
    Canvas.Pen.Style = psSolid;
    Canvas.Brush.Style = bsSolid;
    Canvas.Pen.Width = Ctx.ThinPen;
}

void TSchemaPainter::DrawComment(const TFloatPoint& B, double L, bool Selected, const QString& Text,
                                 const TFloatPoint& E)
{
    if (B == E || Text.isEmpty() || !(L > 0))
        return;
    // Left to right; a vertical segment from its lower end upwards.
    TFloatPoint a = B, b = E;
    // Example: ends (10,50) and (10,20) are swapped so the text runs from (10,20) to (10,50).
    if (a.X > b.X || (a.X == b.X && a.Y < b.Y))
        std::swap(a, b);
    // (−dy, dx) is the unit normal, and the text line is moved 3·S along it.
    const double dx = (b.X - a.X) / L, dy = (b.Y - a.Y) / L;
    const double off = 3 * S;
    const TFloatPoint p1{a.X - dy * off, a.Y + dx * off};
    const TFloatPoint p2{b.X - dy * off, b.Y + dx * off};

    const TProfileFont& f = C.Comment.Font;
    TColor colour = !Selected || OnlySelected ? f.Color : C.SelectObject.Color;
    if (Ctx.ShemaMonochrome)
        colour = clGray;
    SetCanvasFont(Canvas, f.Name, colour, f.Style, f.Size * Ctx.TextScale);
    const double w = Canvas.TextWidth(Text);
    // The text is centred. Example: L = 100 and width 40 give e = 30, so it starts 30 % along the
    // offset line. Text as long as the working or longer is not drawn.
    const double e = (L - w) / 2;
    if (e <= 0)
        return;
    // The angle of the direction in degrees, from its cosine. When both coordinates rise or fall
    // together, it becomes 360 − angle so the text follows the slope; a horizontal working gives
    // 0.
    double angle = std::acos(std::clamp((p2.X - p1.X) / L, -1.0, 1.0)) * 180 / std::numbers::pi;
    if ((B.X < E.X && B.Y < E.Y) || (B.X > E.X && B.Y > E.Y))
        angle = 360 - angle;
    const TFloatPoint start = Lerp(p1, p2, e / L);
    Canvas.Brush.Style = bsClear;
    DrawRotatedText(Canvas, Text, start.X, start.Y, angle);
    Canvas.Font.Style = 0;
    Canvas.Brush.Style = bsSolid;
}

void TSchemaPainter::DrawDirectionArrow(const TFloatPoint& First, const TFloatPoint& Second, TColor Colour,
                                        bool OnSegment, double L)
{
    // Coinciding ends give no direction.
    if (!(L >= 24 * S) || !(L > 0))
        return;
    // A working shorter than 24·S, for example 24 pixels at S = 1, gets no arrow. Unless
    // everything is drawn, the arrow's midpoint must lie in the clip.
    const TFloatPoint m{(First.X + Second.X) / 2, (First.Y + Second.Y) / 2};
    if (!Ctx.DrawAll && (m.X < Clip.Left || m.X > Clip.Right || m.Y < Clip.Top || m.Y > Clip.Bottom))
        return;
    TFloatPoint tip, tail;
    PointsAlongDirection(First, Second, m, 12 * S, tip, tail, L);
    // Arrows not on the segment are moved 9·S to one side of it.
    if (!OnSegment) {
        TFloatPoint t2, p2;
        OffsetSegmentSide(tip, tail, t2, 9 * S, p2, true);
        tip = p2;
        tail = t2;
    }
    // The head's base lies 30 % of the way from tip to tail, with side points 3·S from the base.
    const TFloatPoint base = Lerp(tip, tail, 0.3);
    TFloatPoint s1, s2;
    PerpendicularPointsAtStart(base, tip, s1, 3 * S, s2);
    Canvas.Brush.Style = bsSolid;
    DrawArrow(Canvas, tip, tail, base, s1, s2, Ctx.ThinPen, Colour, Ctx.ThinPen, Colour, true);
}

void TSchemaPainter::DrawWaterArrows(int PipeIndex, const TFloatPoint& B, double L, TBranch* Working,
                                     const TFloatPoint& E)
{
    // Needs results and the same 24·S minimum length as the direction arrows.
    if (!Ctx.HasResults || !(L >= 24 * S) || !(L > 0))
        return;
    const TWaterPipe* pipe = WaterPipeOf(Working, PipeIndex);
    if (!pipe || !pipe->Present())
        return;
    // The outline is doubled from zoom 1 up.
    const int width = Ctx.Zoom >= 1 ? 2 * Ctx.ThinPen : Ctx.ThinPen;
    for (int i = 0; i < pipe->PartCount(); ++i) {
        auto* part = static_cast<TWaterPipePart*>(pipe->GetPart(i));
        // Each part runs between the fractions at positions 1 and 2; parts of zero length are
        // skipped.
        const double t0 = part->GetPosition(1), t1 = part->GetPosition(2);
        if (t0 == t1)
            continue;
        const TFloatPoint a = Lerp(B, E, t0), b = Lerp(B, E, t1);
        const TFloatPoint m{(a.X + b.X) / 2, (a.Y + b.Y) / 2};
        if (!Ctx.DrawAll && (m.X < Clip.Left || m.X > Clip.Right || m.Y < Clip.Top || m.Y > Clip.Bottom))
            continue;
        TFloatPoint toStart, toEnd;
        PointsAlongDirection(a, b, m, 12 * S, toStart, toEnd);
        // Flow Q of 0 or more points toward position 2, and negative flow toward position 1.
        const TFloatPoint tip = part->Q() >= 0 ? toEnd : toStart;
        const TFloatPoint tail = part->Q() >= 0 ? toStart : toEnd;
        const TFloatPoint base = Lerp(tip, tail, 0.35);
        TFloatPoint s1, s2;
        PerpendicularPointsAtStart(base, tip, s1, 3 * S, s2);
        Canvas.Brush.Color = C.ArrowWater.Color;
        Canvas.Brush.Style = bsSolid;
        DrawArrow(Canvas, tip, tail, base, s1, s2, width, C.ArrowWater.BorderColor, width,
                  C.ArrowWater.BorderColor, true);
    }
}

bool TSchemaPainter::BranchVisible(const TFloatPoint& B, const TFloatPoint& E, const TBranch* Working,
                                   const TFloatPoint& M) const
{
    if (Ctx.DrawAll)
        return true;
    // Rejected straight away only when both ends lie more than 3 pixels beyond the same side of
    // the clip. Otherwise the working counts as visible.
    const bool outside =
        (B.X < Clip.Left - 3 && E.X < Clip.Left - 3) || (B.Y < Clip.Top - 3 && E.Y < Clip.Top - 3) ||
        (B.X > Clip.Right + 3 && E.X > Clip.Right + 3) || (B.Y > Clip.Bottom + 3 && E.Y > Clip.Bottom + 3);
    if (!outside)
        return true;
    // A working outside the clip is still drawn when a node marker or a label reaches into the
    // clip, so the label is not lost. Label offsets and extents are scaled by LabelScale.
    if (UzelLabelsVisible(B, Working->BeginNode()) || UzelLabelsVisible(E, Working->EndNode()))
        return true;
    auto meets = [&](double X, double Y, double HalfW, double HalfH) {
        return X + HalfW >= Clip.Left && X - HalfW <= Clip.Right && Y + HalfH >= Clip.Top &&
               Y - HalfH <= Clip.Bottom;
    };
    const double ls = Ctx.LabelScale;
    if ((P.VisibleObjects & TParams2D::VisibleBranchInfo) && !Working->LabelHidden()) {
        const TFloatPoint& o = Working->NumberLabelOffset();
        if (meets(M.X + o.X * ls, M.Y + o.Y * ls, Working->LabelExtent(0) * ls, Working->LabelExtent(1) * ls))
            return true;
    }
    if (Ctx.ResultBits && Working->ResultShown() && FirePresent(Working)) {
        const TWaterPipe* fire = WaterPipeOf(Working, 0);
        for (int i = 0; i < fire->PartCount(); ++i) {
            auto* part = static_cast<const TWaterPipePart*>(fire->GetPart(i));
            const TFloatPoint c = Lerp(B, E, (part->GetPosition(1) + part->GetPosition(2)) / 2);
            const TFloatPoint& o = part->CaptionOffset();
            if (meets(c.X + o.X * ls, c.Y + o.Y * ls, part->LabelExtent(0) * ls / 2,
                      part->LabelExtent(1) * ls / 2))
                return true;
            if (const TDevice* d = part->Device()) {
                const TFloatPoint dc = Lerp(B, E, d->Position());
                const TFloatPoint& od = d->LabelOffset();
                if (meets(dc.X + od.X * ls, dc.Y + od.Y * ls, d->LabelExtent(0) * ls / 2,
                          d->LabelExtent(1) * ls / 2))
                    return true;
            }
        }
    }
    return false;
}

bool TSchemaPainter::UzelLabelsVisible(const TFloatPoint& Pt, const TUzel* Node) const
{
    auto meets = [&](double X, double Y, double HalfW, double HalfH) {
        return X + HalfW >= Clip.Left && X - HalfW <= Clip.Right && Y + HalfH >= Clip.Top &&
               Y - HalfH <= Clip.Bottom;
    };
    // The node marker counts as a box reaching 3·S each way from its point.
    if (meets(Pt.X, Pt.Y, 3 * S, 3 * S))
        return true;
    const double ls = Ctx.LabelScale;
    if ((P.VisibleObjects & TParams2D::VisibleUzelNumbers) && !Node->LabelHidden()) {
        const TFloatPoint& o = Node->NumberLabelOffset();
        if (meets(Pt.X + o.X * ls, Pt.Y + o.Y * ls, Node->NumberLabelExtent(0) * ls / 2,
                  Node->NumberLabelExtent(1) * ls / 2))
            return true;
    }
    if (Ctx.UzelResultsShown && Node->ResultShown()) {
        const TFloatPoint& o = Node->ResultLabelOffset();
        if (meets(Pt.X + o.X * ls, Pt.Y + o.Y * ls, Node->ResultLabelExtent(0) * ls / 2,
                  Node->ResultLabelExtent(1) * ls / 2))
            return true;
    }
    return false;
}

// ---- without a window ------------------------------------------------------------------

bool RenderSchemaImage(TDocumentState& Doc, double Zoom, QImage& Image, int MaxSide)
{
    // Returns false without touching Image when the content is under one pixel or wider or taller
    // than MaxSide. Example: content 1200.3 × 800 with MaxSide 1000 rounds up to 1201, so false.
    TSchemaView view;
    view.SetDocument(&Doc);
    view.SetZoom(Zoom);
    view.ScrollTo(0, 0);
    const double w = std::ceil(view.ContentWidth()), h = std::ceil(view.ContentHeight());
    if (!(w >= 1 && h >= 1) || w > MaxSide || h > MaxSide)
        return false;
    Image = QImage(int(w), int(h), QImage::Format_RGB32);
    const TColor back = ColorToRGB(view.Settings.Colors.Background.Color);
    // After ColorToRGB, the low byte of the colour goes to red, the next to green and the third to
    // blue.
    Image.fill(QColor(int(back & 0xFF), int((back >> 8) & 0xFF), int((back >> 16) & 0xFF)));
    DrawSchemaView(view, Image);
    view.SetDocument(nullptr);
    return true;
}

void DrawSchemaView(TSchemaView& View, QImage& Image)
{
    // DrawAll turns off every clipping test, the marks last just for this drawing, and the clip is
    // the whole image with no drag offset. End is called after DrawSchema has finished drawing.
    TSchemaDrawContext ctx;
    ctx.FollowView(View);
    ctx.ResultFill = SchemaResultFill(View.Settings.Colors);
    ctx.DrawAll = true;
    TSchemaDrawMarks marks;
    ctx.Marks = &marks;
    TImageCanvas canvas(Image);
    DrawSchema(canvas, ctx, 0, FloatRect(0, 0, Image.width(), Image.height()), false, 0);
    canvas.End();
}
