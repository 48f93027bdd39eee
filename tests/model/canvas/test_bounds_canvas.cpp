// What a drawing covers, gathered without drawing, against what it paints.
#include "model/canvas/BoundsCanvas.h"
#include "model/canvas/HaloCanvas.h"
#include "model/canvas/PainterCanvas.h"
#include "model/symbols/DeviceGlyphs.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>

namespace {

// Any pixel differing from this counts as painted, so glyph colours must never equal it.
constexpr QRgb Ground = 0xFF123456; // in no symbol

// The box of every pixel the drawing paints, right and bottom excluded.
TRect Painted(const std::function<void(TCanvas&)>& Draw)
{
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(Ground);
    {
        TImageCanvas canvas(image);
        Draw(canvas);
        canvas.End();
    }
    TRect box{1000, 1000, -1000, -1000};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != Ground) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x + 1);
                box.Bottom = std::max(box.Bottom, y + 1);
            }
    return box;
}

// The drawing goes to the bounds canvas only, with the 8×8 image canvas as its measure. Boxes
// around 60,60 are expected from it, so the image size does not bound the box.
TRect Gathered(const std::function<void(TCanvas&)>& Draw)
{
    QImage image(8, 8, QImage::Format_RGB32);
    TImageCanvas measure(image);
    TBoundsCanvas bounds(measure);
    Draw(bounds);
    measure.End();
    return bounds.Bounds();
}

std::string Text(const TRect& r)
{
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + " - " + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom);
}

} // namespace

TEST(BoundsCanvas, EverySymbolPaintsWithinItsBoundsAndFillsThem)
{
    // Kinds 1 to 9 and the four crane methods, with wide pens, at list and
    // strip scales, bare and ringed: every painted pixel lies within the
    // gathered box, which is at most a pixel larger on a side.
    struct Kind {
        int Code;
        int Method;
    };
    // Twelve kinds × 3 scales × 3 pens × 2 colours × bare or ringed make 432 cases.
    const Kind kinds[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {4, 2},
                          {4, 3}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}};
    for (const Kind& k : kinds)
        for (const double scale : {1.0, 1.7, 2.5})
            for (const int pen : {1, 2, 3})
                for (const TColor colour : {clBlack, clYellow})
                    for (const bool ringed : {false, true}) {
                        SCOPED_TRACE(testing::Message()
                                     << "kind " << k.Code << " method " << k.Method << " scale " << scale
                                     << " pen " << pen << " ringed " << ringed);
                        auto draw = [&](TCanvas& c) {
                            auto glyph = [&](TCanvas& t) {
                                DrawDeviceGlyph(k.Code, k.Method, false, t, TPoint{60, 60}, scale, colour,
                                                pen);
                            };
                            // A ringed glyph is drawn through DrawWithHalo with the contrast
                            // colour of its own colour.
                            if (ringed)
                                DrawWithHalo(c, ContrastColor(colour), glyph);
                            else
                                glyph(c);
                        };
                        const TRect painted = Painted(draw);
                        const TRect gathered = Gathered(draw);
                        // within requires that the gathered box contains the painted one. tight
                        // requires that each side lies at most one pixel outside it.
                        const bool within = gathered.Left <= painted.Left && gathered.Top <= painted.Top &&
                                            gathered.Right >= painted.Right &&
                                            gathered.Bottom >= painted.Bottom;
                        const bool tight =
                            gathered.Left >= painted.Left - 1 && gathered.Top >= painted.Top - 1 &&
                            gathered.Right <= painted.Right + 1 && gathered.Bottom <= painted.Bottom + 1;
                        EXPECT_TRUE(within && tight) << Text(gathered) << " for " << Text(painted);
                    }
}

TEST(BoundsCanvas, TextClipAndNothing)
{
    // Text covers its extent; a clip cuts what it covers; drawing nothing
    // (a fire engine's glyph) gathers nothing.
    QImage image(8, 8, QImage::Format_RGB32);
    TImageCanvas measure(image);
    {
        TBoundsCanvas c(measure);
        c.TextOut(5, 7, QStringLiteral("123"));
        const TSize s = measure.TextExtent(QStringLiteral("123"));
        // The text box is its position plus the measure canvas's TextExtent.
        EXPECT_EQ(c.Bounds(), (TRect{5, 7, 5 + s.cx, 7 + s.cy}));
    }
    {
        TBoundsCanvas c(measure);
        TRect r{0, 0, 100, 20};
        // DT_RIGHT puts the text against the right edge, so its left is 100 minus its width.
        c.DrawText(QStringLiteral("123"), r, DT_RIGHT | DT_SINGLELINE);
        const TSize s = measure.TextExtent(QStringLiteral("123"));
        EXPECT_EQ(c.Bounds(), (TRect{100 - s.cx, 0, 100, s.cy}));
    }
    {
        TBoundsCanvas c(measure);
        c.SetClipRect(TRect{0, 0, 10, 10});
        c.Rectangle(5, 5, 30, 30);
        // Rectangle 5..30 is cut to the clip 0..10.
        EXPECT_EQ(c.Bounds(), (TRect{5, 5, 10, 10}));
        c.RemoveClip();
        c.Pen.Width = 4;
        c.MoveTo(20, 40);
        c.LineTo(30, 40);
        EXPECT_EQ(c.Bounds(), (TRect{5, 5, 33, 43}));
    }
    {
        TBoundsCanvas c(measure);
        // Kind 10 draws nothing: Any is false and Bounds is an empty TRect.
        DrawDeviceGlyph(10, 0, false, c, TPoint{60, 60}, 1.7, clBlack, 1);
        EXPECT_FALSE(c.Any());
        EXPECT_EQ(c.Bounds(), TRect{});
    }
    measure.End();
}
