/*
 * Tests the schema painter's output: the grid, the order of layers on the screen and in export and
 * print, the frame lines, the rubber band and zoom box, how the screen repaint handles bad input
 * and throwing drawings, the rulers and the hint. The fixture holds a document, a view and a
 * painter that points at the view, with a distinct colour for each layer. Working adds nodes and a
 * branch, then Bind sizes the view and the buffers and measures how far the extents moved the
 * drawing, so Sx and Sy can turn coordinates given before the move into screen pixels. Working
 * must run before Bind, because Bind reads the first node to find that move. Each test reads
 * either the calls a TRecordingCanvas recorded or the pixels of the back buffer or of an image.
 */
#include "model/schema/SchemaPaint.h"

#include "model/base/Utils.h"
#include "model/canvas/RecordingCanvas.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Pipe.h"
#include "model/mine/TextBlock2D.h"
#include "model/schema/Hint.h"
#include "model/schema/SchemaDraw.h"
#include "model/schema/SchemaHitTest.h"
#include "model/schema/SchemaView.h"
#include "tests/model/schema/SchemaTestSupport.h"
#include "tests/support/SampleMine.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>

namespace {

// Each layer gets its own colour, so one pixel read tells which layer was drawn last at that
// point.
constexpr TColor kBack = 0xE0E0E0, kGrid = 0x00C000, kLine = 0x800000, kBand = 0x202080, kPipe = 0x0000FF,
                 kText = 0xC0C000;

// Returns the pixel as a TColor, so it compares directly with the constants above and with
// ColorAdjust and InvertColor results.
TColor At(const QImage& Image, int X, int Y)
{
    return QColorToColor(Image.pixelColor(X, Y));
}

// Members are built in declaration order. params is made from view.Settings, and colours refers
// into view.Settings.Colors, so writing through colours changes the colours the view draws with.
struct SchemaPaint : ::testing::Test {
    TDocumentState doc;
    TSchemaView view;
    TSchemaPaint paint;
    TSettingsParams params{view.Settings};
    TColors2D& colours = view.Settings.Colors;

    // Gives short access to the parameter block inside params. The constructor and the tests
    // switch drawing options through it.
    TParams2D& P() { return params.Params; }

    // Turns off visible objects, device info, thick branches and devices, so only the workings,
    // grid, text blocks and frame are drawn unless a test turns something back on.
    SchemaPaint()
    {
        P().VisibleObjects = 0;
        P().DevInfo = 0;
        P().ThickBranch = false;
        colours.Background.Color = kBack;
        colours.Grid.Color = kGrid;
        colours.Branch.BorderColor = kLine;
        colours.Branch.Color = kBand;
        colours.TextBlock.Color = kText;
        colours.Uzel.Color = 0x333333;
        // The painter reads the zoom, offsets, margins and settings through this pointer, so it
        // must be set before any drawing call.
        paint.View = &view;
        P().DevVisible = false;
    }

    // A working across the window at y = 150 of the screen.
    TBranch* Working(int Number, double X1, double X2, double Y)
    {
        // Only the first working records where its first node was asked to be. Bind compares that
        // with where the node ends up to get the shift.
        if (Number == 1)
            asked = {X1, Y};
        // Working N joins nodes 2N-1 and 2N, so each working has its own pair of nodes. For
        // example, working 2 joins nodes 3 and 4.
        AddUzelAt(doc, 2 * Number - 1, X1, Y);
        AddUzelAt(doc, 2 * Number, X2, Y);
        return AddBranch(doc, Number, 2 * Number - 1, 2 * Number);
    }
    // Zoom and extents are set after the document, and the scroll bars are updated last because
    // they depend on the extents. The buffer sizes are back width and height, top ruler width and
    // height, then left ruler width and height.
    void Bind(int W = 400, int H = 300, double Zoom = 1)
    {
        view.ClientWidth = W;
        view.ClientHeight = H;
        view.SetDocument(&doc);
        view.SetZoom(Zoom);
        view.RecalcExtents();
        view.UpdateScrollBars();
        paint.SetBufferSizes(W, H, W, 20, 20, H);
        // The extents move the drawing so that its labels start at 0.
        const TUzel* first =
            doc.Mine().Uzels().Count() ? static_cast<TUzel*>(doc.Mine().Uzels()[0]) : nullptr;
        // With no nodes the shift stays at its default value.
        if (first)
            shift = {first->GetX2D() - asked.X, first->GetY2D() - asked.Y};
    }
    // Screen point of a point given before the extents moved it.
    int Sx(double X) const { return int((X + shift.X) * view.Zoom() + view.ScreenOffsetX()); }
    // Worked example: with shift.Y of 10, zoom 2 and a screen offset of 25, Sy(100) = (100 + 10) *
    // 2 + 25 = 245, truncated to int.
    int Sy(double Y) const { return int((Y + shift.Y) * view.Zoom() + view.ScreenOffsetY()); }
    // Both points are filled by Working and Bind. Sx and Sy give meaningful results only after
    // Bind.
    TFloatPoint asked, shift;
    const QImage& Buffer() const { return paint.BackBuffer.Image(); }
};

// ---- grid -----------------------------------------------------------------------------------

TEST_F(SchemaPaint, GridNeedsTheActionAndTwoPositiveSteps)
{
    // One working is needed so the view has extents to bind to.
    Working(1, 0, 100, 0);
    Bind();
    // Each case gives the grid action flag, the two steps and whether any grid line is expected.
    struct TCase {
        bool act;
        double stepX, stepY;
        bool drawn;
    } cases[] = {
        {true, 100, 100, true}, {false, 100, 100, false}, {true, 0, 100, false},
        {true, 100, 0, false},  {true, -50, 100, false},  {true, std::nan(""), 100, false},
    };
    // A zero, negative or NaN step on either axis suppresses the grid just as a cleared action
    // flag does. Only the first case draws.
    for (const TCase& c : cases) {
        TRecordingCanvas rec;
        paint.Context.ActGrid = c.act;
        paint.DrawSchemaGrid(rec, FloatRect(0, 0, 400, 300), c.stepX, c.stepY);
        // "Drawn" means at least one LineTo was recorded. The stream output names the failing
        // case.
        EXPECT_EQ(!rec.CallsOf(QStringLiteral("LineTo")).empty(), c.drawn) << c.act << " " << c.stepX;
    }
}

TEST_F(SchemaPaint, GridCoversTheRectangleAndItsOriginLinesAreTwiceAsWide)
{
    Working(1, 0, 100, 0);
    Bind();
    // Moves the grid origin to x = 30 and y = -20 in schema units. At zoom 1 these give the origin
    // pixels ox and oy computed below.
    doc.SetSchemaOffset(TSchemaAxis::X, 30);
    doc.SetSchemaOffset(TSchemaAxis::Y, -20);
    paint.Context.ActGrid = true;
    // The base grid pen width is 3, so lines through the origin are expected at 6.
    paint.GridPen = 3;
    TRecordingCanvas rec;
    paint.DrawSchemaGrid(rec, FloatRect(0, 0, 400, 300), 100, 70);
    const int ox = int(30 + view.ScreenOffsetX()), oy = int(-20 + view.ScreenOffsetY());
    std::set<int> xs, ys;
    for (const TRecordedCall& c : rec.CallsOf(QStringLiteral("LineTo"))) {
        // LineTo arguments are x1, y1, x2, y2. A vertical line has the same x at both ends, and
        // its position is that x. A horizontal line's position is its y.
        const bool vertical = c.Args[0] == c.Args[2];
        const int at = vertical ? c.Args[0] : c.Args[1];
        (vertical ? xs : ys).insert(at);
        const int origin = vertical ? ox : oy;
        // Only the line through the origin on each axis gets the doubled width. Every other grid
        // line keeps the base pen.
        EXPECT_EQ(c.Pen.Width, at == origin ? 6 : 3) << at;
        EXPECT_EQ(c.Pen.Color, kGrid);
        // Vertical lines run the full height of the rectangle, from 0 to 300.
        if (vertical) {
            EXPECT_EQ(c.Args[1], 0);
            EXPECT_EQ(c.Args[3], 300);
        }
    }
    // The origin lines must be among the lines drawn, or the width check above proved nothing.
    ASSERT_TRUE(xs.count(ox) && ys.count(oy));
    // One line just outside on each side, every step in between.
    EXPECT_LT(*xs.begin(), 0);
    EXPECT_GT(*xs.rbegin(), 400);
    EXPECT_LT(*ys.begin(), 0);
    EXPECT_GT(*ys.rbegin(), 300);
    // A set of distinct positions spaced 100 apart has exactly span / 100 + 1 members only when no
    // step is skipped. For example, lines from -70 to 430 give 6 positions.
    EXPECT_EQ(int(xs.size()), (*xs.rbegin() - *xs.begin()) / 100 + 1);
    EXPECT_EQ(int(ys.size()), (*ys.rbegin() - *ys.begin()) / 70 + 1);
}

TEST_F(SchemaPaint, GridFarFromItsOriginDrawsOnlyAroundTheRectangle)
{
    Working(1, 0, 100, 0);
    Bind();
    paint.Context.ActGrid = true;
    // An origin 4e8 units away on either side checks that the grid starts near the rectangle
    // instead of stepping out from a far origin.
    for (float offset : {4e8f, -4e8f}) {
        doc.SetSchemaOffset(TSchemaAxis::X, offset);
        doc.SetSchemaOffset(TSchemaAxis::Y, offset);
        TRecordingCanvas rec;
        paint.DrawSchemaGrid(rec, FloatRect(0, 0, 400, 300), 10, 10);
        std::set<int> xs;
        for (const TRecordedCall& c : rec.CallsOf(QStringLiteral("LineTo")))
            if (c.Args[0] == c.Args[2])
                xs.insert(c.Args[0]);
        // With step 10 over 400 by 300 pixels, about 70 lines are needed. Fewer than 200 calls
        // shows that no lines were drawn outside the rectangle.
        EXPECT_LT(rec.Calls().size(), 200u) << offset;
        ASSERT_FALSE(xs.empty());
        EXPECT_LT(*xs.begin(), 0);
        EXPECT_GT(*xs.rbegin(), 400);
    }
}

// ---- layers on the screen, in export and in print ------------------------------------------

struct LayerCase {
    // Names the case in failure messages.
    const char* name;
    int entry; // 0 screen, 1 export, 2 print
    // The colour expected at a grid pixel that lies inside the text block.
    TColor overText;
};

TEST_F(SchemaPaint, GridLiesOverTextBlocksOnlyOnTheScreen)
{
    // The block is opaque and filled with kText, so any grid pixel over it must come from a layer
    // drawn after the block.
    Working(1, 0, 300, 100);
    auto* block = new TTextBlock2D(&doc.Mine().TextBlocks(), {150, 40}, QStringLiteral("ТЕКСТ БЛОКА"));
    block->SetBackColor(kText);
    block->SetTransparent(false);
    doc.Mine().TextBlocks().Add(block);
    Bind();
    P().GridVisible = true;
    // A step of 1000 is wider than the window, so only the lines through the origin fall inside
    // it.
    paint.GridStepX = paint.GridStepY = 1000;
    // Grid lines through the middle of the block and along the working.
    doc.SetSchemaOffset(TSchemaAxis::X, float(170 + shift.X));
    doc.SetSchemaOffset(TSchemaAxis::Y, float(100 + shift.Y));
    // Inside the block's top margin.
    const int gx = Sx(170), wy = Sy(100), by = Sy(40) - 2;
    // The list's zoom and origin and the block's centre and width are saved here, to check below
    // that export and print leave them as the screen had them.
    const TTextBlock2DList& list = doc.Mine().TextBlocks();
    const double zoom = list.Zoom();
    const TFloatPoint origin = list.Origin(), centre = block->Centre();
    const int width = block->Width();
    for (const LayerCase& c :
         {LayerCase{"screen", 0, kGrid}, LayerCase{"export", 1, kText}, LayerCase{"print", 2, kText}}) {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        // The screen entry paints into the back buffer, which later repaints reuse, so its pixels
        // are copied before they are read.
        if (c.entry == 0) {
            paint.DirtyRect = FloatRect(0, 0, 400, 300);
            paint.Repaint();
            image = Buffer().copy();
        } else {
            TImageCanvas canvas(image);
            // Export and print draw straight onto an image canvas. The canvas is ended before its
            // pixels are read.
            if (c.entry == 1)
                paint.PaintToCanvas(canvas, FloatRect(0, 0, 400, 300));
            else
                paint.PrintToCanvas(canvas, FloatRect(0, 0, 400, 300), false, 96);
            canvas.End();
        }
        // On the screen the grid is drawn over the text block. In export and print the block
        // covers the grid, so the pixel keeps the block's colour.
        EXPECT_EQ(At(image, gx, by), c.overText) << c.name;
        // Over the working everywhere.
        EXPECT_EQ(At(image, gx - 40, wy), kGrid) << c.name;
    }
    // The foreign entries leave the blocks measured and placed for the screen.
    EXPECT_EQ(list.Zoom(), zoom);
    EXPECT_EQ(list.Origin(), origin);
    EXPECT_EQ(block->Centre(), centre);
    EXPECT_EQ(block->Width(), width);
}

// An export and a print through a viewport of their own put the text blocks
// where that viewport says; the window's viewport and the list's placing
// stay the screen's, and the screen's hit test finds the block where the
// screen shows it after a zoom and a scroll.
TEST_F(SchemaPaint, ForeignEntriesPlaceTextBlocksByTheirOwnViewport)
{
    Working(1, 0, 300, 100);
    auto* block = new TTextBlock2D(&doc.Mine().TextBlocks(), {150, 40}, QStringLiteral("ТЕКСТ"));
    doc.Mine().TextBlocks().Add(block);
    Bind();
    view.SetZoom(1.5);
    view.SetScrollX(20);
    view.SetScrollY(10);
    const TSchemaViewport screen = view.Viewport();
    const TTextBlock2DList& list = doc.Mine().TextBlocks();
    // The list's own origin and zoom must equal the view's text placing, so the list is placed for
    // the screen.
    const TTextBlockPlacing listed{list.Origin(), list.Zoom()};
    EXPECT_EQ(listed, view.TextPlacing());

    TSchemaViewport other = screen;
    // A copy of the screen viewport, zoomed to 3 and scrolled by 100, 40. Its text placing must
    // differ from the screen's for the test to mean anything.
    view.ZoomViewport(other, 3);
    TSchemaScene::ScrollViewport(other, 100, 40);
    ASSERT_NE(other.TextPlacing(), view.TextPlacing());
    for (bool print : {false, true}) {
        TRecordingCanvas rec;
        if (print)
            paint.PrintToCanvas(rec, FloatRect(0, 0, 4000, 4000), false, 96, other, false);
        else
            paint.PaintToCanvas(rec, FloatRect(0, 0, 4000, 4000), other);
        std::vector<TRecordedCall> texts;
        for (const TRecordedCall& c : rec.CallsOf(QStringLiteral("TextOut")))
            if (c.Text == QStringLiteral("ТЕКСТ"))
                texts.push_back(c);
        // Exactly one TextOut of the block's text, so a second placing through the screen viewport
        // would show up as a failure here.
        ASSERT_EQ(texts.size(), 1u) << print;
        // The text's top-left corner through the foreign viewport (the
        // corners go through the degree tables: a pixel either way).
        EXPECT_NEAR(texts[0].Args[0], block->X() * other.Zoom + other.ScreenOffsetX, 1) << print;
        EXPECT_NEAR(texts[0].Args[1], block->Y() * other.Zoom + other.ScreenOffsetY, 1) << print;
        // After each foreign pass the window's viewport and the list's placing are still the
        // screen's.
        EXPECT_TRUE(view.Viewport() == screen) << print;
        EXPECT_EQ((TTextBlockPlacing{list.Origin(), list.Zoom()}), listed) << print;
    }

    // A screen repaint after the foreign passes, so the hit test sees whatever placing the screen
    // leaves behind.
    paint.DirtyRect = FloatRect(0, 0, 400, 300);
    paint.Repaint();
    TSchemaDrawContext context;
    // The hit test gets its zoom and offsets from a context that follows the view, at zoom 1.5 and
    // the scroll set above.
    context.FollowView(view);
    const TSchemaHitTest test(context);
    const TFloatPoint centre{block->Centre().X * view.Zoom() + view.ScreenOffsetX(),
                             block->Centre().Y * view.Zoom() + view.ScreenOffsetY()};
    TSchemaHit hit;
    ASSERT_TRUE(test.FindObjectAt(TPoint{int(centre.X), int(centre.Y)}, false, hit));
    EXPECT_EQ(hit.TextBlock, block);
    // Where the unscrolled, unzoomed screen would have had it: nothing.
    const TPoint unmoved{int(block->Centre().X + screen.LeadMargin), int(block->Centre().Y + screen.LeadMargin)};
    test.FindObjectAt(unmoved, false, hit);
    EXPECT_NE(hit.TextBlock, block);
}

TEST_F(SchemaPaint, FrameLinesLieUnderTheFirePipeViewAndTheThinLines)
{
    // The frame line is expected over the working only with thick branches and pipe kind 1. With
    // thin lines or pipe kind 0, the working covers it.
    struct TCase {
        bool thick;
        int pipeKind;
        bool frameOver;
    } cases[] = {{true, 0, false}, {false, 0, false}, {false, 1, false}, {true, 1, true}};
    TBranch* w = Working(1, 0, 600, 100);
    auto* fire = static_cast<TWaterPipe*>(w->Pipes()[0]);
    // A present fire pipe in its own colour, so the pipe view has something to draw over the
    // frame.
    fire->SetPresent(true);
    fire->SetColor(kPipe);
    Bind(400, 300);
    // The frame colour is the background darkened by 20.
    const TColor frame = ColorAdjust(kBack, -20);
    // The working dragged 30 pixels left crosses the left frame line.
    w->SetSelected(true);
    // The working is selected, so the drag offset moves it 30 pixels left, across the left frame
    // line.
    paint.Context.DragDX = -30;
    // The left frame line sits at the lead margin less the horizontal scroll.
    const int fx = int(view.LeadMargin() - view.ScrollX());
    const int wy = Sy(100);
    // Precondition: the dragged start of the working must lie left of the frame line, or the pixel
    // at fx would not be on the working.
    ASSERT_LT(Sx(0) - 30, fx);
    for (const TCase& c : cases) {
        P().ThickBranch = c.thick;
        view.PipeKind = SchemaPipeOf(c.pipeKind);
        paint.DirtyRect = FloatRect(0, 0, 400, 300);
        paint.Repaint();
        const TColor at = At(Buffer(), fx, wy);
        // Printed in hex to make a wrong colour easy to read.
        EXPECT_EQ(at == frame, c.frameOver) << c.thick << " " << c.pipeKind << " " << std::hex << at;
        // Away from the working the frame line shows.
        EXPECT_EQ(At(Buffer(), fx, wy + 60), frame);
    }
}

TEST_F(SchemaPaint, FrameOfASmallSchemaMarksTheWindowLessTheMargins)
{
    // A working 50 units long keeps the schema smaller than the window, so the frame is laid out
    // from the window size.
    Working(1, 0, 50, 0);
    Bind(400, 300);
    TRecordingCanvas rec;
    paint.DrawSchemaFrame(rec);
    const auto lines = rec.CallsOf(QStringLiteral("LineTo"));
    // Four lines in order: top, bottom, left and right.
    ASSERT_EQ(lines.size(), 4u);
    const int l = int(view.LeadMargin());
    const int t = int(view.TrailMargin());
    ASSERT_EQ(view.ScrollX(), 0);
    // Lead margin to the window less the trailing margin and the bar, the
    // lines across the whole window.
    EXPECT_EQ(lines[0].Args, (std::vector<int>{0, l, 400, l}));
    // With a 300-pixel window and trailing margin t, the bottom line sits at 300 - t - 16. The
    // same 16 is subtracted on the right.
    EXPECT_EQ(lines[1].Args, (std::vector<int>{0, 300 - t - 16, 400, 300 - t - 16}));
    EXPECT_EQ(lines[2].Args, (std::vector<int>{l, 0, l, 300}));
    EXPECT_EQ(lines[3].Args, (std::vector<int>{400 - t - 16, 0, 400 - t - 16, 300}));
    EXPECT_EQ(lines[0].Pen.Color, ColorAdjust(kBack, -20));
}

// ---- export and print ----------------------------------------------------------------------------

TEST_F(SchemaPaint, ExportDrawsEveryWorkingWithTheBackgroundAndNothingOfTheWindow)
{
    Working(1, 0, 900, 0);
    // The second working runs from 700 to 900 at y 200, wholly outside the 400 by 300 window, so
    // an export limited to the window would leave it out.
    Working(2, 700, 900, 200);
    Bind(400, 300);
    // A rubber band, a zoom box and a visible hint are set up here, and none of them may reach the
    // exported image.
    paint.RubberBand = FloatRect(10, 10, 100, 100);
    paint.ZoomBox = FloatRect(20, 20, 120, 120);
    paint.Hint().SetText(QStringLiteral("Кран №5"));
    paint.Hint().Show();
    QImage image(1000, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TImageCanvas canvas(image);
        paint.PaintToCanvas(canvas, FloatRect(0, 0, 1000, 500));
    }
    // Inverted background is the rubber band's colour, and the darkened background is the frame's.
    const TColor inverted = InvertColor(kBack), frame = ColorAdjust(kBack, -20);
    // The second working lies wholly right of the window.
    EXPECT_EQ(At(image, Sx(800), Sy(200)), kLine);
    int counts[3] = {};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const TColor c = At(image, x, y);
            counts[0] += c == inverted;
            counts[1] += c == frame;
            // White pixels would mean the export left part of the image unfilled.
            counts[2] += c == 0xFFFFFF;
        }
    EXPECT_EQ(counts[0], 0);
    EXPECT_EQ(counts[1], 0);
    EXPECT_EQ(counts[2], 0);
    // The print test below expects DrawAll to be false after a print.
    EXPECT_TRUE(paint.DrawAll);
}

TEST_F(SchemaPaint, PrintingAt600DpiGivesItsPensAndNoBackground)
{
    TBranch* w = Working(1, 0, 300, 0);
    auto* fire = static_cast<TWaterPipe*>(w->Pipes()[0]);
    fire->SetPresent(true);
    Bind();
    P().GridVisible = true;
    paint.GridStepX = paint.GridStepY = 100;
    paint.Context.DragDX = 7;
    TRecordingCanvas rec;
    // Printed at 600 dpi, which sets the pens checked below.
    paint.PrintToCanvas(rec, FloatRect(0, 0, 2000, 2000), false, 600);
    EXPECT_EQ(paint.ThinPen, 2);
    EXPECT_EQ(paint.MediumPen, 6);
    EXPECT_EQ(paint.GridPen, 2);
    EXPECT_FALSE(paint.DrawAll);
    // No FillRect, so printing draws no background.
    EXPECT_TRUE(rec.CallsOf(QStringLiteral("FillRect")).empty());
    std::set<int> gridWidths, otherWidths;
    for (const TRecordedCall& c : rec.CallsOf(QStringLiteral("LineTo")))
        (c.Pen.Color == kGrid ? gridWidths : otherWidths).insert(c.Pen.Width);
    // Width 2 for ordinary grid lines and 4 for the doubled lines through the origin.
    EXPECT_EQ(gridWidths, (std::set<int>{2, 4}));
    // The working's line uses the medium pen of 6.
    EXPECT_TRUE(otherWidths.count(6));
    // The gesture's drag offsets survive the print.
    EXPECT_EQ(paint.Context.DragDX, 7);
}

// ---- rubber band and zoom box ---------------------------------------------------------------------

TEST_F(SchemaPaint, RubberBandIsDottedAtItsScreenPlaceAndTheZoomBoxDashed)
{
    Working(1, 0, 100, 0);
    Bind();
    // The rubber band is given in schema units and drawn shifted by the screen offsets. The zoom
    // box is drawn at the coordinates it was given.
    paint.RubberBand = FloatRect(10, 20, 110, 80);
    paint.ZoomBox = FloatRect(5, 6, 50, 60);
    TRecordingCanvas rec;
    paint.DrawRubberBand(rec, 0x123456);
    paint.DrawZoomBox(rec, 0x123456);
    // Expects one dotted rectangle for the band and one dashed rectangle for the zoom box, both
    // with a clear brush.
    const auto rects = rec.CallsOf(QStringLiteral("Rectangle"));
    ASSERT_EQ(rects.size(), 2u);
    const int dx = int(view.ScreenOffsetX()), dy = int(view.ScreenOffsetY());
    EXPECT_EQ(rects[0].Args, (std::vector<int>{10 + dx, 20 + dy, 110 + dx, 80 + dy}));
    EXPECT_EQ(rects[0].Pen.Style, psDot);
    EXPECT_EQ(rects[1].Args, (std::vector<int>{5, 6, 50, 60}));
    EXPECT_EQ(rects[1].Pen.Style, psDash);
    for (const TRecordedCall& r : rects) {
        EXPECT_EQ(r.Pen.Color, 0x123456u);
        EXPECT_EQ(r.Brush.Style, bsClear);
    }
    // The canvas pen and brush return to solid after the two rectangles, so later drawing is not
    // dotted or hollow.
    EXPECT_EQ(rec.Pen.Style, psSolid);
    EXPECT_EQ(rec.Brush.Style, bsSolid);

    // Empty: the band by its right edge, the box by its left edge.
    paint.RubberBand = FloatRect(1, 1, TSchemaPaint::NoCoord, 5);
    paint.ZoomBox = FloatRect(TSchemaPaint::NoCoord, 1, 5, 5);
    rec.Clear();
    paint.DrawRubberBand(rec, 0);
    paint.DrawZoomBox(rec, 0);
    EXPECT_TRUE(rec.Calls().empty());
}

TEST_F(SchemaPaint, AnotherRepaintDuringABandDragDrawsTheBandAtTheSamePlace)
{
    Working(1, 0, 100, 0);
    Bind();
    // A band set during a drag stays in place across repaints of the whole window.
    paint.RubberBand = FloatRect(60, 50, 200, 150);
    paint.DirtyRect = FloatRect(0, 0, 400, 300);
    paint.Repaint();
    const QImage first = Buffer().copy();
    // The second repaint must produce identical pixels, so the band is neither lost nor drawn
    // differently when it is repainted.
    paint.Repaint();
    EXPECT_EQ(Buffer(), first);
    // The band is there, in the inverted background colour.
    const int y = int(50 + view.ScreenOffsetY());
    int inverted = 0;
    for (int x = int(60 + view.ScreenOffsetX()); x < int(200 + view.ScreenOffsetX()); ++x)
        inverted += At(first, x, y) == InvertColor(kBack);
    EXPECT_GT(inverted, 20);
    // More than 20 but fewer than 130 of the 140 pixels, so the edge is drawn but broken by gaps.
    EXPECT_LT(inverted, 130); // dotted, not solid
    EXPECT_EQ(paint.RubberBand, FloatRect(60, 50, 200, 150));
}

// ---- the screen entry's bad input -------------------------------------------------------------------

TEST_F(SchemaPaint, RepaintDrawsNothingWithoutDocumentZoomOrArea)
{
    Working(1, 0, 100, 0);
    // Cases: no document, a dirty rectangle beside or wholly before the window, and a zero-sized
    // buffer.
    struct TCase {
        const char* name;
        bool bind;
        TFloatRect dirty;
        int width, height;
    } cases[] = {
        {"no document", false, FloatRect(0, 0, 400, 300), 400, 300},
        {"outside", true, FloatRect(500, 500, 900, 900), 400, 300},
        {"negative", true, FloatRect(-90, -90, -10, -10), 400, 300},
        {"empty buffer", true, FloatRect(0, 0, 400, 300), 0, 0},
    };
    for (const TCase& c : cases) {
        // A fresh view and painter for each case, so one case's buffer cannot carry over into the
        // next.
        TSchemaView v;
        TSchemaPaint p;
        p.View = &v;
        v.Settings = view.Settings;
        if (c.bind) {
            v.SetDocument(&doc);
            // Only bound cases get a document and a zoom. The no-document case leaves both unset.
            v.SetZoom(1);
        }
        p.SetBufferSizes(c.width, c.height, 100, 20, 20, 100);
        p.DirtyRect = c.dirty;
        p.Repaint();
        const QImage& img = p.BackBuffer.Image();
        // The back buffer's first pixel stays white and no clip is left on its canvas after the
        // refused repaint.
        EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::white)) << c.name;
        EXPECT_FALSE(p.BackBuffer.Canvas().Clipped()) << c.name;
        // The top ruler is painted in the button face only when a document is bound. Otherwise it
        // stays white.
        p.PaintTopRuler(5);
        EXPECT_EQ(p.TopRulerBuffer.Image().pixelColor(2, 1),
                  (c.bind ? ColorToQColor(clBtnFace) : QColor(Qt::white)))
            << c.name;
        // Detaches the shared document before the local view goes out of scope.
        v.SetDocument(nullptr);
    }
}

TEST_F(SchemaPaint, RepaintChangesOnlyTheDirtyRectangle)
{
    Working(1, 0, 100, 0);
    Bind();
    // Fractional edges: the painted pixels are 50 to 119 across and 40 to 89 down. The left and
    // top edges truncate, and the right and bottom edges are exclusive.
    paint.DirtyRect = FloatRect(50.7, 40.2, 120.9, 90);
    paint.Repaint();
    EXPECT_EQ(At(Buffer(), 50, 40), kBack);
    EXPECT_EQ(At(Buffer(), 119, 89), kBack);
    // Pixels just outside each edge, at x 49, at x 120 and at y 90, stay white.
    EXPECT_EQ(At(Buffer(), 49, 40), 0xFFFFFFu);
    EXPECT_EQ(At(Buffer(), 120, 60), 0xFFFFFFu);
    EXPECT_EQ(At(Buffer(), 60, 90), 0xFFFFFFu);
    EXPECT_FALSE(paint.BackBuffer.Canvas().Clipped());
    // The repaint leaves the dirty rectangle as it was given.
    EXPECT_EQ(paint.DirtyRect, FloatRect(50.7, 40.2, 120.9, 90));
}

// A picture that fails while it is drawn.
class TFailingPicture : public TGraphic {
public:
    // A 10 by 10 picture whose Paint throws std::runtime_error, so any drawing that reaches it
    // throws.
    TFailingPicture() : TGraphic(10, 10) { }
    QString Name() const override { return QStringLiteral("Failing"); }
    void Paint(QPainter&, const QRect&) const override { throw std::runtime_error("picture"); }
};

TEST_F(SchemaPaint, AFailingDrawingStillRemovesTheClip)
{
    // A present pipe carrying a fire machine, drawn with the failing picture once devices are made
    // visible.
    TBranch* w = Working(1, 0, 300, 100);
    static_cast<TWaterPipe*>(w->Pipes()[0])->SetPresent(true);
    new TFireMachine(w, w->Pipes()[0]);
    Bind();
    const TFailingPicture failing;
    paint.Context.FireEngine = &failing;
    P().DevVisible = true;
    paint.DirtyRect = FloatRect(0, 0, 400, 300);
    // The repaint throws, and the clip must still be gone from the back buffer's canvas
    // afterwards.
    EXPECT_THROW(paint.Repaint(), std::runtime_error);
    EXPECT_FALSE(paint.BackBuffer.Canvas().Clipped());
    // No marks of the failed drawing are left behind.
    EXPECT_EQ(paint.Context.Marks, nullptr);
    // Export and print leave the gesture's drag offsets as they were.
    paint.Context.DragDX = 4;
    QImage image(400, 300, QImage::Format_RGB32);
    TImageCanvas canvas(image);
    EXPECT_THROW(paint.PaintToCanvas(canvas, FloatRect(0, 0, 400, 300)), std::runtime_error);
    EXPECT_EQ(paint.Context.DragDX, 4);
    // The drawing itself lets go of its own marks when it throws.
    EXPECT_THROW(DrawSchema(canvas, paint.Context, 0, FloatRect(0, 0, 400, 300), false, 0), std::runtime_error);
    EXPECT_EQ(paint.Context.Marks, nullptr);
}

// ---- rulers ------------------------------------------------------------------------------------------

struct RulerTicks {
    // Tick length maps to the positions of ticks with that length. In these tests length 8 marks
    // numbered ticks and 6, 4 and 3 mark halves, quarters and eighths.
    std::map<int, std::set<int>> byLength; // length -> positions
    // The distinct numbers written, sorted. A number written twice counts once.
    std::vector<int> numbers;
};

RulerTicks ReadRuler(TRecordingCanvas& Rec, bool Vertical)
{
    RulerTicks r;
    for (const TRecordedCall& c : Rec.CallsOf(QStringLiteral("LineTo"))) {
        // A vertical ruler's ticks run across it, so their length is x2 - x1 and their position is
        // y. A horizontal ruler's ticks use y2 - y1 and x.
        const int length = Vertical ? c.Args[2] - c.Args[0] : c.Args[3] - c.Args[1];
        r.byLength[length].insert(Vertical ? c.Args[1] : c.Args[0]);
    }
    std::set<int> numbers;
    for (const TRecordedCall& c : Rec.CallsOf(QStringLiteral("TextOut")))
        numbers.insert(c.Text.trimmed().toInt());
    r.numbers.assign(numbers.begin(), numbers.end());
    return r;
}

TEST_F(SchemaPaint, RulerNumbersFollowTheZoom)
{
    Working(1, 0, 100, 0);
    // Step between numbers for each zoom. In pixel mode it is 50 times the centimetre step, for
    // example 2 × 50 = 100 at zoom 0.3.
    struct TCase {
        double zoom;
        bool cm;
        int step; // between numbers
    } cases[] = {{0.04, true, 40},  {0.04, false, 2000}, {0.1, true, 20}, {0.3, true, 2},
                 {0.3, false, 100}, {1, true, 1},        {1, false, 50}};
    for (const TCase& c : cases) {
        Bind(400, 300, c.zoom);
        // The origin in the middle of the ruler.
        doc.SetSchemaOffset(TSchemaAxis::X, float((300.5 - view.ScreenOffsetX()) / view.Zoom()));
        doc.SetSchemaOffset(TSchemaAxis::Y, float((200.5 - view.ScreenOffsetY()) / view.Zoom()));
        for (bool vertical : {false, true}) {
            TRecordingCanvas rec;
            const TRect r{0, 0, vertical ? 20 : 600, vertical ? 400 : 20};
            if (vertical)
                paint.DrawVerticalRuler(r, rec, clBlack, c.zoom, c.cm);
            else
                paint.DrawRuler(r, rec, clBlack, c.zoom, c.cm);
            const RulerTicks t = ReadRuler(rec, vertical);
            ASSERT_GE(t.numbers.size(), 5u) << c.zoom;
            for (size_t i = 1; i < t.numbers.size(); ++i)
                EXPECT_EQ(t.numbers[i] - t.numbers[i - 1], c.step) << c.zoom << " " << c.cm;
            // The numbers two steps either side of the origin must be present, which proves the
            // walk goes both ways.
            EXPECT_TRUE(std::binary_search(t.numbers.begin(), t.numbers.end(), -2 * c.step));
            EXPECT_TRUE(std::binary_search(t.numbers.begin(), t.numbers.end(), 2 * c.step));
            // The origin tick and its number from both walks.
            const int origin = vertical ? 200 : 300;
            EXPECT_TRUE(t.byLength.at(8).count(origin)) << c.zoom;
            // One more TextOut than distinct numbers, because 0 is written by both the rising and
            // the falling walk.
            EXPECT_EQ(rec.CallsOf(QStringLiteral("TextOut")).size(), t.numbers.size() + 1) << c.zoom;
        }
    }
}

TEST_F(SchemaPaint, RulerTicksBetweenTheNumbersFollowTheZoom)
{
    Working(1, 0, 100, 0);
    struct TCase {
        double zoom;
        bool half, quarter, eighth;
    } cases[] = {{0.3, true, false, false}, {1, true, true, false}, {1.05, true, true, true}};
    for (const TCase& c : cases) {
        Bind(400, 300, c.zoom);
        doc.SetSchemaOffset(TSchemaAxis::X, float((300.5 - view.ScreenOffsetX()) / view.Zoom()));
        TRecordingCanvas rec;
        paint.DrawRuler(TRect{0, 0, 600, 20}, rec, clBlack, c.zoom, true);
        const RulerTicks t = ReadRuler(rec, false);
        // Pixels per centimetre at this zoom. For example, at zoom 1 a numbered tick falls every
        // unit pixels from the origin.
        const double unit = c.zoom * PixelsPerCmX;
        // Below zoom 0.4 numbers come every 2 centimetres, so the half tick falls on each odd
        // unit.
        const int s = c.zoom < 0.4 ? 2 : 1;
        // Numbered every s units; half ticks between them (at each odd unit
        // when s is 2).
        EXPECT_TRUE(t.byLength.at(8).count(int(300.5 + s * unit))) << c.zoom;
        EXPECT_EQ(t.byLength.count(6) > 0, c.half);
        if (c.half) {
            EXPECT_TRUE(t.byLength.at(6).count(int(300.5 + s * unit / 2))) << c.zoom;
        }
        EXPECT_EQ(t.byLength.count(4) > 0, c.quarter) << c.zoom;
        if (c.quarter) {
            // The quarter tick checked is the one at 0.75 of a unit, between the half tick and the
            // next number.
            EXPECT_TRUE(t.byLength.at(4).count(int(300.5 + 0.75 * unit))) << c.zoom;
        }
        EXPECT_EQ(t.byLength.count(3) > 0, c.eighth) << c.zoom;
        if (c.eighth) {
            EXPECT_TRUE(t.byLength.at(3).count(int(300.5 + 0.375 * unit))) << c.zoom;
        }
        // The ticks reach the bottom row: h = height + 1.
        for (const TRecordedCall& l : rec.CallsOf(QStringLiteral("LineTo")))
            EXPECT_EQ(l.Args[3], 21);
    }
}

// At small zooms the numbers would run into one strip: every second,
// fourth ... one is written, always the origin's, and each tick stays.
TEST_F(SchemaPaint, RulerLabelsThatWouldOverlapAreLeftOut)
{
    Working(1, 0, 100, 0);
    struct TCase {
        double zoom;
        bool cm;
        int every; // numbered ticks per label, horizontally
    } cases[] = {{0.02, true, 1},  {0.02, false, 1}, {0.01, true, 2}, {0.01, false, 2},
                 {0.005, true, 4}, {0.04, true, 1},  {0.3, false, 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << (c.cm ? " cm" : " px"));
        Bind(400, 300, c.zoom);
        doc.SetSchemaOffset(TSchemaAxis::X, float((300.5 - view.ScreenOffsetX()) / view.Zoom()));
        doc.SetSchemaOffset(TSchemaAxis::Y, float((200.5 - view.ScreenOffsetY()) / view.Zoom()));
        // The same number step as in the ruler: 40 below zoom 0.05, 20 below 0.2, 2 below 0.4,
        // otherwise 1. The pixel mode multiplies it by 50.
        const int s = c.zoom < 0.05 ? 40 : c.zoom < 0.2 ? 20 : c.zoom < 0.4 ? 2 : 1;
        const int step = c.cm ? s : s * 50;
        for (bool vertical : {false, true}) {
            TRecordingCanvas rec;
            const TRect r{0, 0, vertical ? 20 : 1200, vertical ? 900 : 20};
            if (vertical)
                paint.DrawVerticalRuler(r, rec, clBlack, c.zoom, c.cm);
            else
                paint.DrawRuler(r, rec, clBlack, c.zoom, c.cm);
            const RulerTicks t = ReadRuler(rec, vertical);
            // Every numbered tick, labelled or not.
            const double spacing = s * c.zoom * (c.cm ? (vertical ? PixelsPerCmY : PixelsPerCmX) : 50);
            const std::set<int>& numbered = t.byLength.at(8);
            // The count of numbered ticks must be at least the ruler length divided by their
            // spacing, so thinning drops only labels and never ticks.
            EXPECT_GE(double(numbered.size()), (vertical ? 900 : 1200) / spacing);
            // The labels: 0 among them, evenly every power of two of steps,
            // none touching the next.
            ASSERT_GE(t.numbers.size(), 3u);
            EXPECT_TRUE(std::binary_search(t.numbers.begin(), t.numbers.end(), 0));
            const int gap = t.numbers[1] - t.numbers[0];
            for (size_t i = 1; i < t.numbers.size(); ++i)
                EXPECT_EQ(t.numbers[i] - t.numbers[i - 1], gap);
            // Labels per numbered tick. At zoom 0.01 horizontally every second tick is labelled,
            // so the gap is 2 × 40 = 80.
            const int every = gap / step;
            EXPECT_EQ(every * step, gap);
            // every & (every - 1) is zero only for powers of two, so the thinning goes 1, 2, 4 and
            // so on.
            EXPECT_EQ(every & (every - 1), 0) << every;
            if (!vertical) {
                EXPECT_EQ(every, c.every);
            }
            std::vector<std::pair<int, int>> spans;
            for (const TRecordedCall& call : rec.CallsOf(QStringLiteral("TextOut"))) {
                const TSize size = rec.TextExtent(call.Text.trimmed());
                const int at = vertical ? call.Args[1] : call.Args[0];
                // Each label's span along the ruler, from its start to start plus its measured
                // extent.
                spans.emplace_back(at, at + (vertical ? size.cy : size.cx));
            }
            std::sort(spans.begin(), spans.end());
            spans.erase(std::unique(spans.begin(), spans.end()), spans.end()); // 0 by both walks
            // Each label must end strictly before the next one starts, so no two labels touch.
            for (size_t i = 1; i < spans.size(); ++i)
                EXPECT_LT(spans[i - 1].second, spans[i].first) << i;
        }
    }
}

// A number cut by an end of its ruler reads as another one ("-60" as "60"):
// it is left out, its tick stays, and every number that fits whole inside
// the ruler's border is still written at its tick.
TEST_F(SchemaPaint, RulerNumbersCutByTheRulersEndsAreLeftOut)
{
    Working(1, 0, 100, 0);
    struct TCase {
        double zoom;
        bool cm;
    } cases[] = {{1, true}, {0.13, true}, {0.3, false}, {1, false}};
    for (const TCase& c : cases) {
        Bind(400, 300, c.zoom);
        const int s = c.zoom < 0.05 ? 40 : c.zoom < 0.2 ? 20 : c.zoom < 0.4 ? 2 : 1;
        const int step = c.cm ? s : s * 50;
        for (bool vertical : {false, true}) {
            // Pixels between numbered ticks for this zoom, unit and direction.
            const double u = s * c.zoom * (c.cm ? (vertical ? PixelsPerCmY : PixelsPerCmX) : 50);
            const int length = vertical ? 400 : 600;
            const TRect r{0, 0, vertical ? 30 : length, vertical ? length : 20};
            int cutAtLow = 0, cutAtHigh = 0, closeToLow = 0, closeToHigh = 0;
            // The origin slides over one step, so that numbers cross both ends.
            for (int shift = 0; shift <= int(u) + 1; ++shift) {
                SCOPED_TRACE(testing::Message() << c.zoom << (c.cm ? " cm " : " px ")
                                                << (vertical ? "vertical " : "horizontal ") << shift);
                const double at = 200.5 + shift;
                doc.SetSchemaOffset(
                    vertical ? TSchemaAxis::Y : TSchemaAxis::X,
                    float((at - (vertical ? view.ScreenOffsetY() : view.ScreenOffsetX())) / view.Zoom()));
                // The origin's pixel, read back through the document the way the ruler reads it.
                const double o = vertical ? view.Zoom() * doc.SchemaOffsetY() + view.ScreenOffsetY()
                                          : view.Zoom() * doc.SchemaOffsetX() + view.ScreenOffsetX();
                TRecordingCanvas rec;
                if (vertical)
                    paint.DrawVerticalRuler(r, rec, clBlack, c.zoom, c.cm);
                else
                    paint.DrawRuler(r, rec, clBlack, c.zoom, c.cm);
                const RulerTicks t = ReadRuler(rec, vertical);
                // Every number stands whole inside the border.
                for (const TRecordedCall& call : rec.CallsOf(QStringLiteral("TextOut"))) {
                    const TSize size = rec.TextExtent(call.Text.trimmed());
                    const int from = vertical ? call.Args[1] : call.Args[0];
                    const int extent = vertical ? size.cy : size.cx;
                    // No written number may start before pixel 1 or end past length - 1, keeping
                    // clear of the border.
                    EXPECT_GE(from, 1) << call.Text.toStdString();
                    EXPECT_LE(from + extent, length - 1) << call.Text.toStdString();
                }
                // The numbered ticks all stay, up to both ends.
                const std::set<int>& numbered = t.byLength.at(8);
                // The numbered ticks still reach within half a step of each end, so leaving out a
                // number leaves its tick in place.
                EXPECT_LE(*numbered.begin(), int(u / 2));
                EXPECT_GE(*numbered.rbegin(), length - int(u / 2));
                // Exactly the numbers whose text, centred on its tick, fits.
                std::vector<int> expected;
                // Walks every numbered tick from two steps before the ruler to two steps after it,
                // with k × step as the tick's number.
                for (int k = -int(o / u) - 2; k <= int((length - o) / u) + 2; ++k) {
                    const QString text = QString::number(k * step);
                    const TSize size = rec.TextExtent(text);
                    const double tick = o + k * u;
                    // Rebuilds the ruler's placing: a horizontal number is centred on its tick and
                    // moved one pixel right, and a vertical number is centred on its tick.
                    const int from = vertical ? int(tick - size.cy / 2.0) : int(tick - size.cx / 2.0 + 1);
                    const int extent = vertical ? size.cy : size.cx;
                    if (from >= 1 && from + extent <= length - 1)
                        expected.push_back(k * step);
                    else if (tick >= 0 && tick < length / 2)
                        ++cutAtLow;
                    else if (tick >= length / 2 && tick <= length)
                        ++cutAtHigh;
                    // Fitting numbers within three pixels of either border, showing that whole
                    // numbers close to the ends are still written.
                    if (from >= 1 && from <= 3)
                        ++closeToLow;
                    if (from + extent <= length - 1 && from + extent >= length - 3)
                        ++closeToHigh;
                }
                // The written numbers must equal exactly those that fit whole.
                EXPECT_EQ(t.numbers, expected);
            }
            // The sweep did meet numbers cut by each end, and whole ones beside them.
            EXPECT_GT(cutAtLow, 0) << c.zoom << " " << vertical;
            EXPECT_GT(cutAtHigh, 0) << c.zoom << " " << vertical;
            EXPECT_GT(closeToLow, 0) << c.zoom << " " << vertical;
            EXPECT_GT(closeToHigh, 0) << c.zoom << " " << vertical;
        }
    }
}

// The ruler bitmaps as the window shows them, on the sample mine's zoom: no
// ink of a half number at either end of either ruler, a whole number beside.
TEST_F(SchemaPaint, RulerBitmapsShowNoHalfNumbersAtTheirEnds)
{
    Working(1, 0, 100, 0);
    const double zoom = 0.13;
    Bind(400, 300, zoom);
    paint.SetBufferSizes(400, 300, 600, 20, 30, 400);
    // Pixels between numbered ticks at zoom 0.13, where the step is 20 centimetres.
    const double u = 20 * zoom * PixelsPerCmX, v = 20 * zoom * PixelsPerCmY;
    // The tick of -40 two pixels inside the low end of each ruler; the
    // rulers' lengths are whole steps further, so the high ends get one there
    // too.
    doc.SetSchemaOffset(TSchemaAxis::X, float((2.5 + 2 * u - view.ScreenOffsetX()) / zoom));
    doc.SetSchemaOffset(TSchemaAxis::Y, float((2.5 + 2 * v - view.ScreenOffsetY()) / zoom));
    // Lengths ending three pixels past a whole number of steps, so each high end also has a tick
    // just inside it.
    const int top = int(2.5 + 5 * u) + 3, left = int(2.5 + 3 * v) + 3;
    paint.SetBufferSizes(400, 300, top, 20, 30, left);
    // A mouse position of -10 lies off both rulers, so no mouse line adds ink.
    paint.PaintTopRuler(-10);
    paint.PaintLeftRuler(-10);
    const QColor face = ColorToQColor(clBtnFace);
    // Pixels other than the button face in the rectangle [X1, X2) x [Y1, Y2).
    auto ink = [&](const QImage& Image, int X1, int Y1, int X2, int Y2) {
        int n = 0;
        for (int y = Y1; y < Y2; ++y)
            for (int x = X1; x < X2; ++x)
                n += Image.pixelColor(x, y) != face;
        return n;
    };
    const QImage& h = paint.TopRulerBuffer.Image();
    ASSERT_EQ(h.width(), top);
    // Above the ticks (8 pixels up from the bottom), beside the end ticks.
    EXPECT_EQ(ink(h, 4, 1, int(u / 2) - 1, 20 - 8), 0);
    EXPECT_EQ(ink(h, top - int(u / 2) + 2, 1, top - 3, 20 - 8), 0);
    // The next tick's number fits, and its ink shows.
    EXPECT_GT(ink(h, int(u / 2) + 2, 1, int(3 * u / 2), 20 - 8), 0);
    const QImage& w = paint.LeftRulerBuffer.Image();
    ASSERT_EQ(w.height(), left);
    // Left of the ticks.
    EXPECT_EQ(ink(w, 1, 4, 30 - 9, int(v / 2) - 1), 0);
    EXPECT_EQ(ink(w, 1, left - int(v / 2) + 2, 30 - 9, left - 3), 0);
    EXPECT_GT(ink(w, 1, int(v / 2) + 2, 30 - 9, int(3 * v / 2)), 0);
}

TEST_F(SchemaPaint, RulerMouseLineOnlyWithTheLineSetting)
{
    Working(1, 0, 100, 0);
    Bind();
    // The mouse position is drawn as a grey line only while the Line setting is on.
    for (bool line : {false, true}) {
        P().Line = line;
        paint.PaintTopRuler(123);
        paint.PaintLeftRuler(77);
        EXPECT_EQ(paint.TopRulerBuffer.Image().pixelColor(123, 2) == QColor(0x80, 0x80, 0x80), line);
        EXPECT_EQ(paint.LeftRulerBuffer.Image().pixelColor(2, 77) == QColor(0x80, 0x80, 0x80), line);
    }
    // The 3D border: highlight on top, shadow at the bottom.
    EXPECT_EQ(paint.TopRulerBuffer.Image().pixelColor(50, 0), ColorToQColor(clBtnHighlight));
    EXPECT_EQ(paint.TopRulerBuffer.Image().pixelColor(50, 19), ColorToQColor(clBtnShadow));
}

TEST_F(SchemaPaint, RulerFarFromItsOriginStaysShortAndStillCoversTheRuler)
{
    Working(1, 0, 100, 0);
    Bind();
    // An origin 3e8 units away on either side at zoom 1.5.
    for (float offset : {3e8f, -3e8f}) {
        doc.SetSchemaOffset(TSchemaAxis::X, offset);
        TRecordingCanvas rec;
        paint.DrawRuler(TRect{0, 0, 600, 20}, rec, clBlack, 1.5, true);
        const RulerTicks t = ReadRuler(rec, false);
        // Fewer than 600 calls for a 600-pixel ruler, so the walk starts near the ruler and not at
        // the far origin.
        EXPECT_LT(rec.Calls().size(), 600u);
        ASSERT_FALSE(t.byLength.at(8).empty());
        // The eighth ticks still start left of 0 and end right of 600, so the whole ruler is
        // covered.
        EXPECT_LT(*t.byLength.at(3).begin(), 0);
        EXPECT_GT(*t.byLength.at(3).rbegin(), 600);
    }
}

// ---- the hint ------------------------------------------------------------------------------------------

TEST(Hint, NeedsACanvas)
{
    try {
        // Building a hint without a canvas must throw EHintError before FAIL is reached.
        THint hint(nullptr, 0.88, {0, 28}, 0x008000, 0, 8, QStringLiteral("MS Sans Serif"));
        FAIL();
    } catch (const EHintError& e) {
        EXPECT_STREQ(e.what(), "Canvas = nil!");
    }
}

TEST(Hint, StaysInsideItsBounds)
{
    TRecordingCanvas rec;
    THint hint(&rec, 0.88, {0, 28}, 0x008000, 0, 8, QStringLiteral("MS Sans Serif"));
    hint.SetText(QStringLiteral("Задвижка №12"));
    // Measures the text with the hint's font on a separate canvas, so the hint's own recording
    // stays limited to its paints.
    const TSize size = [&] {
        TRecordingCanvas m;
        m.Font.Assign(hint.Font());
        return m.TextExtent(hint.Text());
    }();
    hint.SetBounds(TRect{0, 0, 400, 300});
    struct TCase {
        TPoint asked, text; // anchor asked, where the text starts
    } cases[] = {
        {{100, 100}, {100, 128}}, {{390, 100}, {400 - size.cx, 128}},
        {{-30, 100}, {0, 128}},   {{100, 290}, {100, 300 - size.cy}},
        {{100, -100}, {100, 0}},  {{399, 299}, {400 - size.cx, 300 - size.cy}},
    };
    for (const TCase& c : cases) {
        hint.SetPosition(c.asked);
        const TRect& r = hint.Rect();
        // The rectangle pads the text by 2 on each side, so its left and top are the text's start
        // less 2 and it is 4 pixels larger each way.
        EXPECT_EQ((TPoint{r.Left + 2, r.Top + 2}), c.text) << c.asked.X << "," << c.asked.Y;
        EXPECT_EQ(r.Right - r.Left, size.cx + 4);
        EXPECT_EQ(r.Bottom - r.Top, size.cy + 4);
        // The text itself stands at Position + Offset + (2, 1).
        hint.Show();
        hint.Paint();
        const auto texts = rec.CallsOf(QStringLiteral("TextOut"));
        ASSERT_FALSE(texts.empty());
        // Text is drawn two pixels right of and one below the clamped text start.
        EXPECT_EQ(texts.back().Args[0], c.text.X + 2) << c.asked.X << "," << c.asked.Y;
        EXPECT_EQ(texts.back().Args[1], c.text.Y + 1) << c.asked.X << "," << c.asked.Y;
        EXPECT_EQ(texts.back().Text, hint.Text());
    }
}

TEST(Hint, PaintsOnlyInsideItsRectangleAndOnlyWhileVisible)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(QColor(0x10, 0x20, 0x30));
    TImageCanvas canvas(image);
    THint hint(&canvas, 0.88, {0, 28}, 0x008000, 0, 8, QStringLiteral("MS Sans Serif"));
    hint.SetBounds(TRect{0, 0, 200, 100});
    hint.SetText(QStringLiteral("Кран №3"));
    // Painted once before Show, and the untouched corner shows this paint left no mark outside the
    // hint.
    hint.SetPosition({40, 10});
    hint.Paint();
    canvas.End();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0x10, 0x20, 0x30));
    const TRect r = hint.Rect();
    QImage visible(200, 100, QImage::Format_RGB32);
    visible.fill(QColor(0x10, 0x20, 0x30));
    TImageCanvas canvas2(visible);
    // The hint is moved onto a fresh image and shown, so this paint can be compared against a
    // clean background.
    hint.SetCanvas(&canvas2);
    hint.Show();
    hint.Paint();
    canvas2.End();
    int text = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const QColor c = visible.pixelColor(x, y);
            const bool inside = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
            // Outside the hint rectangle every pixel keeps the fill colour.
            if (!inside)
                ASSERT_EQ(c, QColor(0x10, 0x20, 0x30)) << x << "," << y;
            else if (c != QColor(0xF0, 0xFF, 0xFF)) {
                ++text;
                // The text starts 2 pixels into its measured place.
                EXPECT_GE(x, r.Left + 4);
            }
        }
    EXPECT_GT(text, 5);
    // The rectangle's corner shows the hint background.
    EXPECT_EQ(visible.pixelColor(r.Left, r.Top), QColor(0xF0, 0xFF, 0xFF));
}

TEST_F(SchemaPaint, HintPaintsLastOnTheBackBufferAndFollowsAResize)
{
    Working(1, 0, 100, 0);
    Bind();
    paint.Hint().SetBounds(paint.HintBounds());
    paint.Hint().SetText(QStringLiteral("Насос №1"));
    // An anchor at x 380 would run past the right edge, so the hint shifts left.
    paint.Hint().SetPosition({380, 10});
    paint.Hint().Show();
    paint.DirtyRect = FloatRect(0, 0, 400, 300);
    paint.Repaint();
    const TRect r = paint.Hint().Rect();
    // Shifted left to end at the bounds.
    EXPECT_EQ(r.Right - 2, paint.HintBounds().Right);
    // The hint is drawn after the schema, so its background, a lightened kBack, shows at its
    // corner in the back buffer.
    EXPECT_EQ(At(Buffer(), r.Left, r.Top), ColorAdjust(kBack, 224));
    // Resizing the buffers moves the hint onto the new back buffer's canvas and marks the whole
    // new buffer dirty.
    paint.SetBufferSizes(300, 200, 300, 20, 20, 200);
    EXPECT_EQ(paint.Hint().Canvas(), &paint.BackBuffer.Canvas());
    EXPECT_EQ(paint.DirtyRect, FloatRect(0, 0, 300, 200));
}

} // namespace
