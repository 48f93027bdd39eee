// Drawing ringed in a contrasting colour, checked call by call and on a
// rendered image.
#include "model/base/Utils.h"
#include "model/canvas/HaloCanvas.h"
#include "model/canvas/PainterCanvas.h"
#include "model/canvas/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <QImage>

#include <set>

// Each pair is an input colour and the contrast colour it must give: dark ones such as black, red,
// blue and 0x00A000 want white, and light ones such as yellow, lime and gray want black. The
// system colours clBtnFace and clWindowText are in the list too, so ContrastColor has to handle
// them as well.
TEST(HaloCanvas, ContrastColourIsWhiteOnDarkAndBlackOnLight)
{
    const std::pair<TColor, TColor> cases[] = {
        {clBlack, clWhite}, {clWhite, clBlack}, {clRed, clWhite},    {clBlue, clWhite},
        {clYellow, clBlack}, {clLime, clBlack}, {clGray, clBlack},   {0x00A000, clWhite},
        {clBtnFace, clBlack}, {clWindowText, clWhite},
    };
    // ColorText names the failing input in the message, because the loop alone does not show which
    // case broke.
    for (auto [colour, want] : cases)
        EXPECT_EQ(ContrastColor(colour), want) << ColorText(colour).toStdString();
}

TEST(HaloCanvas, EveryCallIsDrawnFirstAsASilhouetteAllRound)
{
    // The canvas starts with its own pen, brush, font colour and clip, so the test can see whether
    // the halo run puts them back before the real drawing.
    TRecordingCanvas c;
    c.Pen.Color = 0x123456;
    c.Brush.Color = 0x654321;
    c.Font.Color = 0x0000FF;
    c.SetClipRect(TRect{0, 0, 50, 50});
    DrawWithHalo(c, clWhite, [](TCanvas& t) {
        t.Pen.Width = 2;
        t.Pen.Style = psDot;
        t.MoveTo(1, 2);
        t.LineTo(10, 2);
        t.Pen.Width = 1;
        t.Pen.Style = psSolid;
        t.Brush.Color = clRed;
        t.Ellipse(5, 5, 15, 15);
        t.FillRect(TRect{20, 20, 30, 30});
        t.SetClipRect(TRect{0, 0, 8, 8});
        t.Brush.Style = bsClear;
        t.TextOut(3, 4, QStringLiteral("12"));
    });
    // Shapes at their eight neighbours in the halo colour, then themselves.
    std::vector<TRecordedCall> lines = c.CallsOf(QStringLiteral("LineTo"));
    // Nine is eight silhouette copies at the neighbouring offsets plus the real line drawn last.
    ASSERT_EQ(lines.size(), 9u);
    std::set<std::vector<int>> moved;
    for (size_t i = 0; i < 8; ++i) {
        // The silhouette keeps the pen width of 2 but takes the halo colour and a solid style in
        // place of the dot.
        EXPECT_EQ(lines[i].Pen, (TPen{clWhite, 2, psSolid}));
        const std::vector<int>& a = lines[i].Args;
        // The span stays 9 (from 1 to 10), so each copy is moved, not stretched.
        EXPECT_EQ(a[2] - a[0], 9);
        // Taking away the real start point (1, 2) leaves each copy's offset, and eight distinct
        // offsets mean every neighbour is covered once.
        moved.insert({a[0] - 1, a[1] - 2});
    }
    EXPECT_EQ(moved.size(), 8u);
    EXPECT_EQ(lines[8].Pen, (TPen{0x123456, 2, psDot}));
    EXPECT_EQ(lines[8].Args, (std::vector<int>{1, 2, 10, 2}));

    std::vector<TRecordedCall> ellipses = c.CallsOf(QStringLiteral("Ellipse"));
    ASSERT_EQ(ellipses.size(), 9u);
    EXPECT_EQ(ellipses[0].Pen, (TPen{clWhite, 1, psSolid}));
    // The ellipse silhouette fills with the halo colour as well as outlining with it, so the
    // shape's whole area is ringed.
    EXPECT_EQ(ellipses[0].Brush, (TBrush{clWhite, bsSolid}));
    EXPECT_EQ(ellipses[8].Brush, (TBrush{clRed, bsSolid}));

    std::vector<TRecordedCall> fills = c.CallsOf(QStringLiteral("FillRect"));
    // FillRect gets one silhouette rather than eight: the rectangle grown by one pixel on each
    // side, 20..30 becoming 19..31.
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].Args, (std::vector<int>{19, 19, 31, 31}));
    EXPECT_EQ(fills[1].Args, (std::vector<int>{20, 20, 30, 30}));

    // The text at its eight neighbours in the halo colour, then itself.
    std::vector<TRecordedCall> texts = c.CallsOf(QStringLiteral("TextOut"));
    ASSERT_EQ(texts.size(), 9u);
    std::set<std::pair<int, int>> around;
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(texts[i].Font.Color, clWhite);
        around.insert({texts[i].Args[0] - 3, texts[i].Args[1] - 4});
    }
    EXPECT_EQ(around.size(), 8u);
    // The offset (0, 0) is absent, so no halo-coloured text is drawn exactly under the real text.
    EXPECT_FALSE(around.count({0, 0}));
    EXPECT_EQ(texts[8].Args, (std::vector<int>{3, 4}));
    EXPECT_EQ(texts[8].Font.Color, TColor(0x0000FF));

    // The silhouette's clip does not outlive it; the caller's own state is
    // what the second run starts from.
    const std::vector<TRecordedCall> clips = c.CallsOf(QStringLiteral("Clip"));
    // The four clips are the caller's rectangle, the one set inside the silhouette run, the
    // caller's 0..50 rectangle set again at index 2, and the one set inside the real run.
    ASSERT_EQ(clips.size(), 4u);
    EXPECT_EQ(clips[2].Args, (std::vector<int>{0, 0, 50, 50}));
    // The pen is the caller's colour again, not the halo white, which shows the real run starts
    // from the caller's state.
    EXPECT_EQ(c.Pen, (TPen{0x123456, 1, psSolid}));
}

TEST(HaloCanvas, ASymbolInTheColourOfItsGroundKeepsItsShape)
{
    // A red disc with a black rim on red: only the ring tells it apart.
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    {
        // The canvas lives in its own block so that it is gone before the pixels are read.
        TImageCanvas canvas(image);
        DrawWithHalo(canvas, clWhite, [](TCanvas& t) {
            t.Pen.Color = clBlack;
            t.Brush.Color = clRed;
            t.Ellipse(10, 10, 30, 30);
        });
    }
    auto at = [&](int x, int y) { return QColorToColor(image.pixelColor(x, y)); };
    auto count = [&](int x1, int x2, TColor colour) {
        int n = 0;
        for (int x = x1; x <= x2; ++x)
            n += at(x, 20) == colour;
        return n;
    };
    EXPECT_EQ(at(20, 20), clRed);
    // The disc's left edge is near x=10: the pixels 7..12 on row 20 must hold exactly one black
    // rim pixel and one white halo pixel.
    EXPECT_EQ(count(7, 12, clBlack), 1);
    EXPECT_EQ(count(7, 12, clWhite), 1);
    EXPECT_EQ(count(27, 32, clBlack), 1);
    EXPECT_EQ(count(27, 32, clWhite), 1);
    // Pixels 0..6 stay red, so the halo is one pixel wide and does not spread further out.
    EXPECT_EQ(count(0, 6, clRed), 7);
}
