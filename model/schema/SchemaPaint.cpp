/*
 * Paints the 2D schema window's picture onto its back buffer, onto a foreign canvas for image
 * export (whole or one band of rows), and onto a printer canvas, along with the frame lines, grid,
 * rubber band, zoom box, hint and both ruler bitmaps. Settings and the viewport come from Value
 * when set, else from View, else from Context. Each entry first sets ThinPen, MediumPen, GridPen
 * and DrawAll. The screen path draws with the shared Context, filled from the view and restored by
 * a guard. Export and print draw with a copy made by ContextFor. The Walk template steps grid
 * lines and ruler ticks outwards from an origin in both directions, and ruler text sizes are
 * cached until SetBufferSizes.
 */
#include "model/schema/SchemaPaint.h"

#include "model/base/Numbers.h"
#include "model/base/Utils.h"
#include "model/canvas/Canvas2D.h"
#include "model/document/DocumentState.h"
#include "model/mine/Mine.h"
#include "model/mine/TextBlock2D.h"
#include "model/schema/Hint.h"
#include "model/schema/SchemaDraw.h"
#include "model/schema/SchemaGeometry.h"
#include "model/schema/SchemaView.h"
#include "model/settings/Colors2D.h"
#include "model/settings/Config.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Removes the canvas clip whatever happens while painting.
class TClipGuard {
public:
    // Sets the clip on construction and removes it in the destructor, so an early return or an
    // exception while drawing still removes it.
    TClipGuard(TCanvas& Canvas, const TRect& R) : m_canvas(Canvas) { m_canvas.SetClipRect(R); }
    ~TClipGuard() { m_canvas.RemoveClip(); }
    // Copying is deleted so that each SetClipRect is matched by exactly one RemoveClip.
    TClipGuard(const TClipGuard&) = delete;
    TClipGuard& operator=(const TClipGuard&) = delete;

private:
    TCanvas& m_canvas;
};

// What DrawSchema leaves in the context comes back as it was, also when
// drawing fails: the drag offsets (the foreign entries draw without the
// gesture's) and the marks (a failed drawing would leave its own, dead
// ones behind).
class TContextGuard {
public:
    // Takes the snapshot once, before DrawSchema runs, and writes it back in the destructor.
    explicit TContextGuard(TSchemaDrawContext& Context)
        : m_context(Context), m_dx(Context.DragDX), m_dy(Context.DragDY), m_marks(Context.Marks)
    {
    }
    ~TContextGuard()
    {
        m_context.DragDX = m_dx;
        m_context.DragDY = m_dy;
        m_context.Marks = m_marks;
    }
    TContextGuard(const TContextGuard&) = delete;
    TContextGuard& operator=(const TContextGuard&) = delete;

private:
    TSchemaDrawContext& m_context;
    double m_dx;
    double m_dy;
    // Only the pointer is saved and restored; the marks it points to are not copied.
    TSchemaDrawMarks* m_marks;
};

// Rejects NaN, infinities, zero and negatives; zoom and step values must pass this test before
// anything divides or walks by them.
bool Usable(double Value)
{
    return std::isfinite(Value) && Value > 0;
}

// One walk of lines or ticks at Start + i × Step (i = 0, Dir, 2 Dir, ...),
// Dir = -1 towards 0 and +1 towards Limit, ending after the first place
// whose probe (place + ProbeShift) lies beyond 0 or Limit. Places that lie
// far outside 0..Limit before the walk gets near are skipped, and the walk
// is bounded by Limit / Step plus a few, so no value can make it spin.
template<typename Draw>
void Walk(double Start, double Step, double ProbeShift, double Limit, int Dir, Draw&& DrawAt)
{
    if (!std::isfinite(Start) || !Usable(Step) || !std::isfinite(Limit))
        return;
    // The walk can start far from the visible range. For example, with Dir = +1, Start = -1000 and
    // Step = 30, floor(1000/30) - 2 = 31, so the first place is -1000 + 31·30 = -70. The 2 held
    // back keeps a place just outside 0 in the walk.
    double first = 0;
    if (Dir < 0 && Start > Limit)
        first = std::max(0.0, std::floor((Start - Limit) / Step) - 2);
    else if (Dir > 0 && Start < 0)
        first = std::max(0.0, std::floor(-Start / Step) - 2);
    // Caps the number of steps. For example, with Limit = 800 and Step = 30, the bound is 26.7 +
    // 6, so the loop runs at most 33 times. A NaN or huge bound fails the test below and nothing
    // is drawn.
    const double bound = std::max(0.0, Limit) / Step + 6;
    if (!(bound < 1e7))
        return;
    for (double i = first, n = 0; n < bound; i += 1, n += 1) {
        // k is signed. It is 0 at Start in both walks, so the place at Start is drawn by each of
        // the two calls, and callers can tell the origin from it.
        const double k = Dir * i;
        const double place = Start + k * Step;
        DrawAt(k, place);
        // The break comes after DrawAt, so the first place past the edge is still drawn. For
        // example, with Start = 100, Step = 30, Dir = -1 and ProbeShift = 0, the places are 100,
        // 70, 40, 10 and -20, and the walk stops after -20. With ProbeShift = 0.5 it goes on until
        // the half step is also outside.
        const double probe = place + ProbeShift * Step;
        if (Dir < 0 ? probe < 0 : probe > Limit)
            break;
    }
}

} // namespace

TSchemaPaint::TSchemaPaint()
{
    // The hint starts on the back buffer's canvas; SetBufferSizes hands it that canvas again after
    // resizing.
    m_hint = std::make_unique<THint>(&BackBuffer.Canvas(), 0.88, TPoint{0, 28}, 0x008000, 0, 8,
                                     QStringLiteral("MS Sans Serif"));
}

TSchemaPaint::~TSchemaPaint() = default;

const TParams2D& TSchemaPaint::Params() const
{
    // Value wins over View, and View wins over Context; Colors below uses the same order.
    return Value ? Value->Settings.Params : View ? View->Settings.Params : Context.Settings.Params;
}

const TColors2D& TSchemaPaint::Colors() const
{
    return Value ? Value->Settings.Colors : View ? View->Settings.Colors : Context.Settings.Colors;
}

bool TSchemaPaint::HasDocument() const
{
    // SceneOf is the view when set, else Scene, so this is false only when neither is set or the
    // scene has no document.
    return SceneOf() && SceneOf()->Document();
}

TSchemaViewValue TSchemaPaint::ValueOf() const
{
    if (Value)
        return *Value;
    return View ? View->Value() : TSchemaViewValue{};
}

TSchemaViewport TSchemaPaint::Viewport() const
{
    if (Value)
        return Value->Port;
    return View ? View->Viewport() : TSchemaViewport{};
}

void TSchemaPaint::ZoomViewport(TSchemaViewport& Port, double Z) const
{
    // Uses SceneOf(), so a set Value needs View or Scene. Without Value or View, Port is left
    // unchanged.
    if (Value)
        SceneOf()->ZoomViewport(Port, *Value, Z);
    else if (View)
        View->ZoomViewport(Port, Z);
}

void TSchemaPaint::PrepareContext()
{
    // Dereferences View; the only caller, RepaintRect, has already checked it.
    Context.FollowView(*View);
    Context.ThinPen = ThinPen;
    Context.MediumPen = MediumPen;
    Context.DrawAll = DrawAll;
}

TSchemaDrawContext TSchemaPaint::ContextFor(const TSchemaViewport& Port) const
{
    // Works on a copy, so an export or print leaves the window's Context as it was. The pens and
    // DrawAll are copied after FollowValue from what the calling entry just set.
    TSchemaDrawContext context = Context;
    TSchemaViewValue value = ValueOf();
    value.Port = Port;
    context.FollowValue(*SceneOf(), value);
    context.ThinPen = ThinPen;
    context.MediumPen = MediumPen;
    context.DrawAll = DrawAll;
    return context;
}

void TSchemaPaint::SetBufferSizes(int Width, int Height, int TopWidth, int TopHeight, int LeftWidth,
                                  int LeftHeight)
{
    // Resizes the bitmaps, then moves the hint to the back buffer's canvas, measures the text
    // blocks on it, and makes the whole buffer dirty.
    BackBuffer.SetSize(Width, Height);
    TopRulerBuffer.SetSize(TopWidth, TopHeight);
    LeftRulerBuffer.SetSize(LeftWidth, LeftHeight);
    m_hint->SetCanvas(&BackBuffer.Canvas());
    if (HasDocument())
        SceneOf()->Document()->Mine().TextBlocks().MeasureAll(BackBuffer.Canvas());
    DirtyRect = FloatRect(0, 0, BackBuffer.Width(), BackBuffer.Height());
    // Cached ruler extents were measured on the old bitmaps, so they are dropped.
    m_rulerExtents.clear();
}

TSize TSchemaPaint::RulerTextExtent(TCanvas& Canvas, const QString& Text)
{
    if (&Canvas != &TopRulerBuffer.Canvas() && &Canvas != &LeftRulerBuffer.Canvas())
        return Canvas.TextExtent(Text);
    auto it = m_rulerExtents.constFind(Text);
    if (it == m_rulerExtents.constEnd())
        it = m_rulerExtents.insert(Text, Canvas.TextExtent(Text));
    return *it;
}

void TSchemaPaint::UpdateGridSteps(double PixPerMetre)
{
    const int metres = Config ? Config->GridStep2D : 200;
    // For example, 200 metres at 2.5 pixels per metre gives 500 schema units at zoom 1, and both
    // axes get the same value.
    GridStepX = metres * PixPerMetre;
    GridStepY = metres * PixPerMetre;
}

TRect TSchemaPaint::HintBounds() const
{
    return FloatRectToRect(VisibleClientRect());
}

TFloatRect TSchemaPaint::VisibleClientRect() const
{
    if (!View)
        return {};
    // For example, ClientWidth 1000 with a visible vertical bar 17 wide gives 983.
    const int w = View->ClientWidth - (View->VBar().Visible ? View->VBarWidth : 0);
    const int h = View->ClientHeight - (View->HBar().Visible ? View->HBarHeight : 0);
    return FloatRect(0, 0, w, h);
}

// ---- the screen -------------------------------------------------------------------------

void TSchemaPaint::Repaint()
{
    RepaintRect(DirtyRect);
}

void TSchemaPaint::RepaintRect(const TFloatRect& Clip)
{
    if (!View || !View->Document() || !Usable(View->Zoom()))
        return;
    // PrintToCanvas sets the pens from the printer dpi, so each screen paint puts them back to 1.
    // DrawAll is false here, so the visibility tests apply.
    ThinPen = MediumPen = GridPen = 1;
    DrawAll = false;
    if (BackBuffer.Empty())
        return;
    // The clip is cut to the buffer. An empty result returns before the clip guard exists, so no
    // clip is set.
    const TRect clip = IntersectRect(FloatRectToRect(Clip), TRect{0, 0, BackBuffer.Width(), BackBuffer.Height()});
    if (IsEmptyRect(clip))
        return;

    TCanvas& canvas = BackBuffer.Canvas();
    TClipGuard guard(canvas, clip);
    const TParams2D& params = Params();
    const TColor background = Colors().Background.Color;

    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = background;
    canvas.FillRect(clip);

    // Context must follow the view before the schema, text blocks and grid read it.
    PrepareContext();
    const TFloatRect visible = VisibleClientRect();
    auto schema = [&] {
        TContextGuard context(Context);
        // The gesture's drag offsets are passed in from Context; the guard then restores them and
        // Marks.
        DrawSchema(canvas, Context, Context.DragDX, visible, false, Context.DragDY);
    };
    // A thick fire-fighting view covers the frame lines; the thin lines of
    // the other pipes lie under them.
    if (params.ThickBranch && Context.PipeKind != 0) {
        schema();
        DrawSchemaFrame(canvas);
    } else {
        DrawSchemaFrame(canvas);
        schema();
    }

    if (params.TextBlockVisible)
        View->Document()->Mine().TextBlocks().DrawAll(canvas, Context.TextPlacing(), false, false, false,
                                                      FloatRectToRect(visible));

    // Covers the whole client area, scroll bars included. It goes through Viewport() and uses
    // Context.ActGrid as FollowView left it.
    DrawSchemaGrid(canvas, FloatRect(0, 0, View->ClientWidth, View->ClientHeight), GridStepX, GridStepY);

    // The inverse of the background keeps the dotted and dashed outlines visible on any background
    // colour.
    const TColor inverted = InvertColor(background);
    DrawRubberBand(canvas, inverted);
    DrawZoomBox(canvas, inverted);

    // Drawn last, so the hint lies over everything else in the clip.
    m_hint->Paint();
}

// ---- image export and printing -------------------------------------------------------------

void TSchemaPaint::PaintToCanvas(TCanvas& Canvas, const TFloatRect& Rect)
{
    // Uses the viewport of Value, else of the view, as it currently is.
    PaintExport(Canvas, Rect, nullptr, Viewport());
}

void TSchemaPaint::PaintToCanvas(TCanvas& Canvas, const TFloatRect& Rect, const TSchemaViewport& Port)
{
    PaintExport(Canvas, Rect, nullptr, Port);
}

void TSchemaPaint::PaintBandToCanvas(TCanvas& Canvas, const TFloatRect& Rect, int Top, int Bottom)
{
    PaintBandToCanvas(Canvas, Rect, Top, Bottom, Viewport());
}

void TSchemaPaint::PaintBandToCanvas(TCanvas& Canvas, const TFloatRect& Rect, int Top, int Bottom,
                                     const TSchemaViewport& Port)
{
    // The two rows live on the stack only for the PaintExport call.
    const int band[2] = {Top, Bottom};
    PaintExport(Canvas, Rect, band, Port);
}

void TSchemaPaint::PaintExport(TCanvas& Canvas, const TFloatRect& Rect, const int* Band,
                               const TSchemaViewport& At)
{
    if (!HasDocument() || !Usable(At.Zoom))
        return;
    TSchemaViewport port = At;
    // Scales are recomputed on the copy; the caller's viewport is not touched. DrawAll true draws
    // every working without the visibility tests.
    TSchemaView::ScaleViewport(port);
    ThinPen = MediumPen = GridPen = 1;
    DrawAll = true;

    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = Colors().Background.Color;
    TRect fill = FloatRectToRect(Rect);
    // For a band, the background is filled only on its rows. When Top >= Bottom after the cut,
    // nothing is filled.
    if (Band) {
        fill.Top = std::max(fill.Top, Band[0]);
        fill.Bottom = std::min(fill.Bottom, Band[1]);
    }
    if (!Band || fill.Top < fill.Bottom)
        Canvas.FillRect(fill);

    TSchemaDrawContext context = ContextFor(port);
    if (Band) {
        // Culling uses Rect's width with the band's rows, so only pieces reaching those rows are
        // drawn.
        context.CullToRect = true;
        context.CullRect = TFloatRect{Rect.Left, double(Band[0]), Rect.Right, double(Band[1])};
    }
    // No drag offsets and no selection filter: the picture is drawn as it stands.
    DrawSchema(Canvas, context, 0, Rect, false, 0);
    if (Band)
        DrawGrid(Canvas, Rect, GridStepX, GridStepY, Band[0], Band[1], port, context.ActGrid);
    else
        DrawGrid(Canvas, Rect, GridStepX, GridStepY, std::numeric_limits<int>::min(),
                 std::numeric_limits<int>::max(), port, context.ActGrid);

    if (Params().TextBlockVisible) {
        // Measured on the export's canvas before drawing: its font goes on
        // to the next band.
        const TTextBlock2DList& blocks = SceneOf()->Document()->Mine().TextBlocks();
        blocks.LeaveMeasuringFont(Canvas);
        blocks.DrawOnto(Canvas, port.TextPlacing(), false, false, true, FloatRectToRect(VisibleClientRect()));
    }
}

void TSchemaPaint::PrintToCanvas(TCanvas& Canvas, const TFloatRect& Rect, bool OnlySelected, int PrinterDpi)
{
    // Monochrome defaults to what the window's Context has.
    PrintToCanvas(Canvas, Rect, OnlySelected, PrinterDpi, Viewport(), Context.ShemaMonochrome);
}

void TSchemaPaint::PrintToCanvas(TCanvas& Canvas, const TFloatRect& Rect, bool OnlySelected, int PrinterDpi,
                                 const TSchemaViewport& Port, bool Monochrome)
{
    if (!HasDocument() || !Usable(Port.Zoom))
        return;
    DrawAll = false;
    // Negative dpi is clamped to 0. At 600 dpi the pens are round(2.36) = 2, round(5.91) = 6 and
    // round(1.89) = 2 device pixels.
    const double d = std::max(0, PrinterDpi);
    // 0.1 mm, 0.25 mm and 0.08 mm lines.
    ThinPen = RoundInt(d / 254);
    MediumPen = RoundInt(d / 101.6);
    GridPen = RoundInt(d / 317.5);

    TSchemaDrawContext context = ContextFor(Port);
    context.ShemaMonochrome = Monochrome;
    // No background is filled before drawing, unlike export.
    DrawSchema(Canvas, context, 0, Rect, OnlySelected, 0);
    DrawGrid(Canvas, Rect, GridStepX, GridStepY, std::numeric_limits<int>::min(),
             std::numeric_limits<int>::max(), Port, context.ActGrid);

    if (Params().TextBlockVisible)
        SceneOf()->Document()->Mine().TextBlocks().DrawOnto(Canvas, Port.TextPlacing(), true, Monochrome, false,
                                                            FloatRectToRect(Rect));
}

// ---- around the network -----------------------------------------------------------------------

void TSchemaPaint::DrawSchemaFrame(TCanvas& Canvas)
{
    if (!View)
        return;
    const TSchemaView& v = *View;
    Canvas.Pen.Color = ColorAdjust(Colors().Background.Color, -20);
    Canvas.Pen.Width = 1;
    Canvas.Pen.Style = psSolid;
    Canvas.Brush.Style = bsClear;

    const double l = v.LeadMargin();
    const double t = v.TrailMargin();
    // The drawing width is the schema width times zoom plus the scaled label overhang.
    double w = v.ShemaWidth() * v.Zoom() + v.LabelOverhangX() * v.LabelScale();
    // A drawing narrower than the client (less the bar) is stretched so the right frame line sits
    // at the client edge. For example, with client 1000, bar 17, margins 20 and 20 and width 500,
    // 540 < 983, so w = 943.
    if (w + l + t < v.ClientWidth - v.VBarWidth)
        w = v.ClientWidth - l - t - v.VBarWidth;
    double h = v.ShemaHeight() * v.Zoom() + v.LabelOverhangY() * v.LabelScale();
    if (h + l + t < v.ClientHeight - v.HBarHeight)
        h = v.ClientHeight - l - t - v.HBarHeight;

    const double sx = v.ScrollX();
    const double sy = v.ScrollY();
    const double right = l + w + t + v.VBarWidth - sx;
    const double bottom = l + h + t + v.HBarHeight - sy;
    // The two horizontal lines, moved by the scroll, run from 0 across the whole area, bar width
    // included.
    for (double y : {l - sy, l + h - sy}) {
        FloatMoveTo(Canvas, 0, y);
        FloatLineTo(Canvas, right, y);
    }
    for (double x : {l - sx, l + w - sx}) {
        FloatMoveTo(Canvas, x, 0);
        FloatLineTo(Canvas, x, bottom);
    }

    // Leaves the brush solid, as the other helpers here do.
    Canvas.Brush.Style = bsSolid;
    Canvas.Pen.Style = psSolid;
}

void TSchemaPaint::DrawSchemaGrid(TCanvas& Canvas, const TFloatRect& Rect, double StepX, double StepY)
{
    // The full int range stands for "no band".
    DrawSchemaGridRows(Canvas, Rect, StepX, StepY, std::numeric_limits<int>::min(),
                       std::numeric_limits<int>::max());
}

void TSchemaPaint::DrawSchemaGridRows(TCanvas& Canvas, const TFloatRect& Rect, double StepX, double StepY,
                                      int Top, int Bottom)
{
    DrawGrid(Canvas, Rect, StepX, StepY, Top, Bottom, Viewport(), Context.ActGrid);
}

void TSchemaPaint::DrawGrid(TCanvas& Canvas, const TFloatRect& Rect, double StepX, double StepY, int Top,
                            int Bottom, const TSchemaViewport& Port, bool Shown)
{
    if (!HasDocument() || !Shown || !Usable(StepX) || !Usable(StepY))
        return;
    const double z = Port.Zoom;
    if (!Usable(z))
        return;
    const TDocumentState& doc = *SceneOf()->Document();
    Canvas.Pen.Color = Colors().Grid.Color;
    Canvas.Pen.Style = psSolid;
    // A GridPen of 0 (low printer dpi) stays 0; the origin lines get twice the width.
    const int thin = std::max(0, GridPen);
    const double width = Rect.Right - Rect.Left;
    const double height = Rect.Bottom - Rect.Top;

    // A band gets its stretch of each line, ends a few rows beyond it: the
    // pixels of a straight line do not depend on where it ends farther off.
    const bool band = Top > std::numeric_limits<int>::min() || Bottom < std::numeric_limits<int>::max();
    // Lines run a few pixels past the band. With thin = 1 that is 6 pixels on each side.
    const double margin = 4 + 2 * thin;
    const double lineTop = band ? std::max(Rect.Top, Top - margin) : Rect.Top;
    const double lineBottom = band ? std::min(Rect.Bottom, Bottom + margin) : Rect.Bottom;
    auto vertical = [&](double K, double X) {
        Canvas.Pen.Width = K == 0 ? 2 * thin : thin;
        FloatMoveTo(Canvas, X + Rect.Left, lineTop);
        FloatLineTo(Canvas, X + Rect.Left, lineBottom);
    };
    // The screen x of the grid origin, measured from Rect.Left.
    const double x0 = doc.SchemaOffsetX() * z + Port.ScreenOffsetX;
    Walk(x0, StepX * z, 0, width, -1, vertical);
    Walk(x0, StepX * z, 0, width, +1, vertical);

    auto horizontal = [&](double K, double Y) {
        // Horizontal lines outside the band and its margin are skipped, while vertical lines are
        // shortened to it.
        if (band && (Y + Rect.Top < Top - margin || Y + Rect.Top > Bottom + margin))
            return;
        Canvas.Pen.Width = K == 0 ? 2 * thin : thin;
        FloatMoveTo(Canvas, Rect.Left, Y + Rect.Top);
        FloatLineTo(Canvas, Rect.Right, Y + Rect.Top);
    };
    const double y0 = doc.SchemaOffsetY() * z + Port.ScreenOffsetY;
    Walk(y0, StepY * z, 0, height, -1, horizontal);
    Walk(y0, StepY * z, 0, height, +1, horizontal);
    // Leaves a 1-pixel pen for whatever draws next.
    Canvas.Pen.Width = 1;
}

void TSchemaPaint::DrawRubberBand(TCanvas& Canvas, TColor Colour)
{
    // Only the right edge marks an empty band. The band is stored without the screen offsets, so
    // they are added here.
    if (!View || RubberBand.Right == NoCoord)
        return;
    Canvas.Pen.Color = Colour;
    Canvas.Pen.Width = 1;
    Canvas.Pen.Style = psDot;
    Canvas.Brush.Style = bsClear;
    const double dx = View->ScreenOffsetX();
    const double dy = View->ScreenOffsetY();
    FloatRectangle(Canvas, RubberBand.Left + dx, RubberBand.Top + dy, RubberBand.Right + dx,
                   RubberBand.Bottom + dy);
    Canvas.Brush.Style = bsSolid;
    Canvas.Pen.Style = psSolid;
}

void TSchemaPaint::DrawZoomBox(TCanvas& Canvas, TColor Colour)
{
    // Only the left edge marks an empty box. It is already in screen pixels.
    if (ZoomBox.Left == NoCoord)
        return;
    Canvas.Pen.Color = Colour;
    Canvas.Pen.Width = 1;
    Canvas.Pen.Style = psDash;
    Canvas.Brush.Style = bsClear;
    FloatRectangle(Canvas, ZoomBox.Left, ZoomBox.Top, ZoomBox.Right, ZoomBox.Bottom);
    Canvas.Brush.Style = bsSolid;
    Canvas.Pen.Style = psSolid;
}

// ---- rulers ------------------------------------------------------------------------------------

namespace {

// VCL's Frame3D of width 1: highlight on the top and left, shadow on the
// bottom and right.
void Frame3D(TCanvas& Canvas, TRect R, TColor TopColour, TColor BottomColour)
{
    // Right and bottom are exclusive edges, so the shadow lines are drawn one pixel inside them.
    --R.Bottom;
    --R.Right;
    Canvas.Pen.Width = 1;
    Canvas.Pen.Style = psSolid;
    Canvas.Pen.Color = TopColour;
    Canvas.MoveTo(R.Left, R.Bottom);
    Canvas.LineTo(R.Left, R.Top);
    Canvas.LineTo(R.Right, R.Top);
    Canvas.Pen.Color = BottomColour;
    Canvas.LineTo(R.Right, R.Bottom);
    Canvas.LineTo(R.Left - 1, R.Bottom);
}

// Numbered ticks every S units, by zoom.
int RulerStep(double Zoom)
{
    // Schema units per numbered tick. For example, zoom 0.1 numbers every 20 units, and zoom 0.5
    // every unit.
    if (Zoom < 0.05)
        return 40;
    if (Zoom < 0.2)
        return 20;
    if (Zoom < 0.4)
        return 2;
    return 1;
}

// Pixels left free between two ruler labels.
constexpr double kRulerLabelGap = 4;

// Every how many numbered ticks a label is written: the least power of two
// whose spacing leaves the largest label (its width along the ruler) clear
// of the next one. At small zooms the numbers would run into one strip; the
// ticks stay.
int RulerLabelEvery(double Spacing, double Largest)
{
    int every = 1;
    // For example, with spacing 15 and a largest label of 40: 15 < 44 gives 2, 30 < 44 gives 4,
    // and 60 stops, so every = 4. The cap ends the loop when the spacing is tiny.
    while (every < (1 << 24) && every * Spacing < Largest + kRulerLabelGap)
        every *= 2;
    return every;
}

// The numbers a ruler writes grow with their distance from the origin: the
// largest lie at the two ends of the stretch the ruler shows.
template<class Measure> double LargestRulerLabel(double Origin, double Spacing, double Limit, Measure&& Size)
{
    if (!std::isfinite(Origin) || !Usable(Spacing) || !std::isfinite(Limit))
        return 0;
    // The tick indices are widened by one at each end. For example, with Origin 100, Spacing 50
    // and Limit 600, first = -3 and last = 11.
    const double first = std::floor(-Origin / Spacing) - 1;
    const double last = std::ceil((Limit - Origin) / Spacing) + 1;
    // Indices this large are not converted to int; the label width is taken as 0.
    if (!(std::fabs(first) < 1e9 && std::fabs(last) < 1e9))
        return 0;
    return std::max(Size(TruncInt(first)), Size(TruncInt(last)));
}

// A ruler number is written only where it stands whole inside the ruler's
// border: one cut by an end of the ruler reads as another number ("-60" as
// "60"), and moved off its tick it would name the wrong place.
bool WholeInsideRuler(int From, int Extent, int Low, int High)
{
    // For example, with Low 0 and High 300, a label at From 1 and 20 wide fits (21 <= 299); one at
    // From 0 does not.
    return From >= Low + 1 && From + Extent <= High - 1;
}

void RulerFont(TCanvas& Canvas, TColor Colour)
{
    Canvas.Font.Name = QStringLiteral("Arial");
    Canvas.Font.SetSize(7);
    Canvas.Font.Style = 0;
    Canvas.Font.Escapement = 0;
    Canvas.Font.Color = Colour;
    // The pen is set too, since the ticks are drawn with it in the same colour as the numbers.
    Canvas.Pen.Color = Colour;
    Canvas.Pen.Width = 1;
    Canvas.Pen.Style = psSolid;
    // Numbers over the button face; a clear brush keeps the ticks under them.
    Canvas.Brush.Style = bsClear;
}

} // namespace

void TSchemaPaint::PaintTopRuler(int MouseX)
{
    PaintRulerBuffer(TopRulerBuffer, false, MouseX);
}

void TSchemaPaint::PaintLeftRuler(int MouseY)
{
    PaintRulerBuffer(LeftRulerBuffer, true, MouseY);
}

void TSchemaPaint::PaintRulerBuffer(TBitmap& Buffer, bool Vertical, int Mouse)
{
    if (!View || !View->Document() || Buffer.Empty())
        return;
    TCanvas& c = Buffer.Canvas();
    const TRect client{0, 0, Buffer.Width(), Buffer.Height()};
    c.Brush.Style = bsSolid;
    c.Brush.Color = clBtnFace;
    // The whole bitmap is redrawn: face, ticks, mouse line, frame. Units 1 selects centimetres.
    c.FillRect(client);
    if (Vertical)
        DrawVerticalRuler(client, c, clBlack, View->Zoom(), Params().Units == 1);
    else
        DrawRuler(client, c, clBlack, View->Zoom(), Params().Units == 1);
    // The mouse line is drawn after the ticks, so it lies over them; the 3D frame comes last, over
    // both.
    if (Params().Line) {
        c.Pen.Color = clGray;
        c.Pen.Width = 1;
        c.Pen.Style = psSolid;
        if (Vertical) {
            c.MoveTo(0, Mouse);
            c.LineTo(client.Right, Mouse);
        } else {
            c.MoveTo(Mouse, 0);
            c.LineTo(Mouse, client.Bottom);
        }
    }
    Frame3D(c, client, clBtnHighlight, clBtnShadow);
    c.Brush.Style = bsSolid;
}

void TSchemaPaint::DrawRuler(const TRect& Rect, TCanvas& Canvas, TColor Colour, double Zoom, bool Centimetres)
{
    if (!View || !View->Document() || !Usable(Zoom))
        return;
    RulerFont(Canvas, Colour);
    // o is the pixel where zero stands: the zoomed schema offset plus the screen offset.
    const double o = Zoom * View->Document()->SchemaOffsetX() + View->ScreenOffsetX();
    // u is pixels per unit. For example, in pixel mode at zoom 0.1, u = 5 and s = 20, so numbered
    // ticks are 100 px apart and read 0, 1000, 2000, and so on.
    const double u = Centimetres ? Zoom * PixelsPerCmX : Zoom * 50;
    const int s = RulerStep(Zoom);
    const double h = Rect.Bottom - Rect.Top + 1;
    const double limit = Rect.Right - Rect.Left + 1;

    auto tick = [&](double X, int Length) {
        FloatMoveTo(Canvas, X, h - Length);
        FloatLineTo(Canvas, X, h);
    };
    auto label = [&](int K) {
        // The product is widened so that K·s·50 cannot overflow an int.
        const qint64 n = qint64(K) * s;
        return QString::number(Centimetres ? n : n * 50);
    };
    const int every = RulerLabelEvery(s * u, LargestRulerLabel(o, s * u, limit, [&](int K) {
                                          return RulerTextExtent(Canvas, label(K)).cx;
                                      }));
    auto numbered = [&](double K, double X) {
        tick(X, 8);
        // A negative K gives a remainder of 0 or a negative number, so multiples of every are
        // labelled on both sides of zero.
        if (TruncInt(K) % every == 0) {
            const QString text = label(TruncInt(K));
            const TSize size = RulerTextExtent(Canvas, text);
            // The label is centred on its tick, shifted one pixel to the right.
            const double x = X - size.cx / 2.0 + 1;
            if (WholeInsideRuler(TruncInt(x), size.cx, Rect.Left, Rect.Right))
                FloatTextOut(Canvas, x, (h - size.cy - 5) / 2, text);
        }
        // The half-unit tick. The 0.5 probe in the walks below keeps going until this tick is also
        // beyond the edge.
        tick(X + s * u / 2, 6);
    };
    Walk(o, s * u, 0.5, limit, -1, numbered);
    Walk(o, s * u, 0.5, limit, +1, numbered);

    auto fine = [&](double First, double Step, int Length) {
        auto at = [&](double, double X) { tick(X, Length); };
        Walk(o + First * u, Step * u, 0, limit, -1, at);
        Walk(o + First * u, Step * u, 0, limit, +1, at);
    };
    // These thresholds only occur with s = 1. Zoom 0.4 adds ticks at 0.25, 0.75, and so on; zoom
    // 1.05 adds ticks at 0.125, 0.375, and so on.
    if (Zoom >= 0.4)
        fine(0.25, 0.5, 4);
    if (Zoom >= 1.05)
        fine(0.125, 0.25, 3);
}

void TSchemaPaint::DrawVerticalRuler(const TRect& Rect, TCanvas& Canvas, TColor Colour, double Zoom,
                                     bool Centimetres)
{
    if (!View || !View->Document() || !Usable(Zoom))
        return;
    RulerFont(Canvas, Colour);
    // As in DrawRuler, but along y, with ticks ending at the right edge.
    const double o = Zoom * View->Document()->SchemaOffsetY() + View->ScreenOffsetY();
    const double u = Centimetres ? Zoom * PixelsPerCmY : Zoom * 50;
    const int s = RulerStep(Zoom);
    const double w = Rect.Right - Rect.Left + 1;
    const double limit = Rect.Bottom - Rect.Top + 1;

    auto tick = [&](double Y, int Length) {
        FloatMoveTo(Canvas, w - Length, Y);
        FloatLineTo(Canvas, w, Y);
    };
    auto label = [&](int K) {
        const qint64 n = qint64(K) * s;
        return QString::number(Centimetres ? n : n * 50);
    };
    // Stacked: their height decides.
    const int every = RulerLabelEvery(s * u, LargestRulerLabel(o, s * u, limit, [&](int K) {
                                          return RulerTextExtent(Canvas, label(K)).cy;
                                      }));
    auto numbered = [&](double K, double Y) {
        tick(Y, 8);
        if (TruncInt(K) % every == 0) {
            const QString number = label(TruncInt(K));
            const TSize size = RulerTextExtent(Canvas, number);
            // The number is centred across the ruler's width, moved 2 pixels further right in
            // pixel mode.
            const double x = (w - size.cx - 5) / 2 + (Centimetres ? 0 : 2);
            const double y = Y - size.cy / 2.0;
            // The label is centred on its tick vertically and written only when it lies whole
            // between the ruler's top and bottom.
            if (WholeInsideRuler(TruncInt(y), size.cy, Rect.Top, Rect.Bottom))
                FloatTextOut(Canvas, x, y, number + QLatin1Char(' '));
        }
        tick(Y + s * u / 2, 6);
    };
    Walk(o, s * u, 0.5, limit, -1, numbered);
    Walk(o, s * u, 0.5, limit, +1, numbered);

    auto fine = [&](double First, double Step, int Length) {
        auto at = [&](double, double Y) { tick(Y, Length); };
        Walk(o + First * u, Step * u, 0, limit, -1, at);
        Walk(o + First * u, Step * u, 0, limit, +1, at);
    };
    if (Zoom >= 0.4)
        fine(0.25, 0.5, 4);
    if (Zoom >= 1.05)
        fine(0.125, 0.25, 3);
}
