/*
 * Draws onto white QImages through TImageCanvas and reads the pixels back, and checks the text log
 * and call records of TRecordingCanvas. The pixel tests pin down end points that lines and shapes
 * leave out, colours resolved through the palette, dotted pens, focus rectangles that invert,
 * clipping, chords, text placed by the brush and by escapement, font size conversion and clamping
 * at the ends of the int range. The recorder tests pin down its log format, its fixed text metric,
 * DrawText layout, the grid-cell painters and the fractional-coordinate wrappers. Most pixel
 * checks read img only after the canvas scope closes or End is called.
 */
#include "model/base/Utils.h"
#include "model/canvas/Canvas.h"
#include "model/canvas/Canvas2D.h"
#include "model/canvas/GridCells.h"
#include "model/canvas/PainterCanvas.h"
#include "model/canvas/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <QImage>

#include <limits>

namespace {

// Fills every pixel white, so any pixel that differs from clWhite afterwards counts as ink;
// defaults to 40 by 30.
QImage WhiteImage(int W = 40, int H = 30)
{
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

TColor At(const QImage& Img, int X, int Y)
{
    const QRgb c = Img.pixel(X, Y);
    // Packs red into the low byte, green into the next and blue into the third, so a pixel
    // compares directly with TColor constants such as clRed, whose log form is 0000FF.
    return TColor(qRed(c)) | (TColor(qGreen(c)) << 8) | (TColor(qBlue(c)) << 16);
}

// Columns of row Y that are not white.
std::vector<int> InkInRow(const QImage& Img, int Y)
{
    // Scanning left to right keeps the list ascending, so it compares directly with Range.
    std::vector<int> xs;
    for (int x = 0; x < Img.width(); ++x)
        if (At(Img, x, Y) != clWhite)
            xs.push_back(x);
    return xs;
}

// Column counterpart of InkInRow: rows of column X that are not white, top to bottom.
std::vector<int> InkInColumn(const QImage& Img, int X)
{
    std::vector<int> ys;
    for (int y = 0; y < Img.height(); ++y)
        if (At(Img, X, y) != clWhite)
            ys.push_back(y);
    return ys;
}

// Joins the recorder's log with newlines so a whole drawing sequence compares with one Lines
// string.
std::string LogOf(TRecordingCanvas& C)
{
    return C.Log().join(u'\n').toStdString();
}

std::string Lines(const QStringList& L)
{
    return L.join(u'\n').toStdString();
}

// Both ends are included: Range(2, 8) gives the seven values 2 to 8, and From greater than To
// gives an empty vector.
std::vector<int> Range(int From, int To)
{
    std::vector<int> v;
    for (int i = From; i <= To; ++i)
        v.push_back(i);
    return v;
}

} // namespace

// With pen width 0 and 1 alike, each LineTo paints from its start up to, but not including, its
// end, whichever way it runs, and Polyline leaves out only its final vertex.
TEST(Canvas, LinesLeaveOutTheirLastPixelWhateverTheOnePixelWidth)
{
    for (int width : {0, 1}) {
        QImage img = WhiteImage(50, 40);
        {
            TImageCanvas c(img);
            c.Pen.Width = width;
            c.Pen.Color = clRed;
            c.MoveTo(2, 3);
            c.LineTo(9, 3);
            c.MoveTo(20, 10);
            c.LineTo(20, 4);
            c.MoveTo(30, 14);
            c.LineTo(23, 14);
            c.MoveTo(46, 30);
            c.LineTo(40, 36);
            const TPoint poly[] = {{2, 20}, {10, 20}, {10, 26}};
            c.Polyline(poly);
            // Polyline leaves the pen where the last LineTo put it, at (40, 36).
            EXPECT_EQ(c.PenPos(), (TPoint{40, 36}));
        }
        EXPECT_EQ(InkInRow(img, 3), Range(2, 8)) << width;
        EXPECT_EQ(InkInColumn(img, 20), Range(5, 10)) << width;
        // Row 20 includes x = 10 because that corner starts the second segment; column 10 stops at
        // 25 because 26 is the polyline's last point.
        EXPECT_EQ(InkInRow(img, 20), Range(2, 10));
        EXPECT_EQ(InkInColumn(img, 10), Range(20, 25));
        EXPECT_EQ(At(img, 2, 3), clRed);
        EXPECT_EQ(InkInRow(img, 14), Range(24, 30));
        EXPECT_EQ(At(img, 46, 30), clRed);
        EXPECT_EQ(At(img, 41, 35), clRed);
        // The diagonal from (46, 30) ends at (41, 35); its end point (40, 36) stays white.
        EXPECT_EQ(At(img, 40, 36), clWhite);
    }
}

// With the default pen, Rectangle(1, 1, 8, 8) inks columns 1 to 7, and Ellipse and FillRect keep
// the same right edge; with psClear the fill also loses column 36, so it covers 30 to 35.
TEST(Canvas, ShapesExcludeRightAndBottomAndLoseOneMorePixelWithoutPen)
{
    QImage img = WhiteImage();
    {
        TImageCanvas c(img);
        c.Brush.Color = clBlue;
        c.Rectangle(1, 1, 8, 8);   // outline 1..7
        c.Ellipse(10, 1, 17, 8);   // 7 wide
        c.FillRect(TRect{20, 1, 27, 8});
        c.Pen.Style = psClear;
        c.Rectangle(30, 1, 37, 8); // fill 30..35
        c.Brush.Color = 0x00FF00;
        c.Brush.Style = bsClear;
        c.FillRect(TRect{1, 20, 10, 25}); // a clear brush fills nothing
    }
    EXPECT_EQ(InkInColumn(img, 1), Range(1, 7));
    // The default pen is black: the corner of the outline is black while the inside takes the blue
    // brush.
    EXPECT_EQ(At(img, 1, 1), clBlack);
    EXPECT_EQ(At(img, 4, 4), clBlue);
    const std::vector<int> row4 = InkInRow(img, 4);
    std::vector<int> expected = Range(1, 7);
    for (int x : Range(10, 16))
        expected.push_back(x);
    for (int x : Range(20, 26))
        expected.push_back(x);
    for (int x : Range(30, 35))
        expected.push_back(x);
    EXPECT_EQ(row4, expected);
    // Without a pen the bottom loses a pixel too: rows 1 to 6 of column 32.
    EXPECT_EQ(InkInColumn(img, 32), Range(1, 6));
    EXPECT_TRUE(InkInRow(img, 22).empty());
}

// A system colour in the brush is painted as ColorToRGB gives it, and SetPixel with 0x00FF0080
// reads back as 0xFF0080.
TEST(Canvas, SystemColoursResolveThroughThePalette)
{
    QImage img = WhiteImage(4, 4);
    {
        TImageCanvas c(img);
        c.Brush.Color = clBtnShadow;
        c.FillRect(TRect{0, 0, 2, 2});
        c.SetPixel(3, 3, 0x00FF0080);
    }
    EXPECT_EQ(At(img, 0, 0), ColorToRGB(clBtnShadow));
    EXPECT_EQ(At(img, 3, 3), TColor(0xFF0080));
}

// A psDot line covers the 24 pixels 0 to 23 with between 7 and 17 black dots; the gaps take the
// brush colour under bsSolid and stay white under bsClear.
TEST(Canvas, DottedPenGapsTakeTheSolidBrushColour)
{
    for (TBrushStyle style : {bsSolid, bsClear}) {
        QImage img = WhiteImage(30, 4);
        {
            TImageCanvas c(img);
            c.Pen.Style = psDot;
            c.Brush.Color = clYellow;
            c.Brush.Style = style;
            c.MoveTo(0, 1);
            c.LineTo(24, 1);
        }
        // Counts only x from 0 to 23, the span the line paints, since LineTo leaves out x = 24.
        int black = 0, yellow = 0, white = 0;
        for (int x = 0; x < 24; ++x) {
            const TColor p = At(img, x, 1);
            black += p == clBlack;
            yellow += p == clYellow;
            white += p == clWhite;
        }
        EXPECT_GT(black, 6);
        EXPECT_LT(black, 18);
        if (style == bsSolid)
            EXPECT_EQ(black + yellow, 24);
        else
            EXPECT_EQ(black + white, 24);
    }
}

// The first DrawFocusRect changes the image with a dotted frame, black at (2, 2) and white at (3,
// 2), and leaves the inside alone; an identical second call on a new canvas restores every pixel.
TEST(Canvas, FocusRectangleInvertsAndASecondOneRestores)
{
    QImage img = WhiteImage(20, 20);
    // Keeps the untouched pixels for the final comparison.
    const QImage before = img;
    {
        TImageCanvas c(img);
        c.DrawFocusRect(TRect{2, 2, 12, 9});
        c.End();
        EXPECT_NE(img, before);
        EXPECT_EQ(At(img, 2, 2), clBlack);
        EXPECT_EQ(At(img, 3, 2), clWhite);
        EXPECT_EQ(At(img, 5, 5), clWhite);
    }
    {
        TImageCanvas c(img);
        c.DrawFocusRect(TRect{2, 2, 12, 9});
    }
    EXPECT_EQ(img, before);
}

// Filling the whole image under a clip of (5, 5, 10, 10) paints only inside it; Pixel returns
// CLR_INVALID outside the clip and off the image, and after RemoveClip the clip reports the whole
// 20 by 20 image.
TEST(Canvas, ClippingLimitsDrawingAndPixelReads)
{
    QImage img = WhiteImage(20, 20);
    TImageCanvas c(img);
    c.SetClipRect(TRect{5, 5, 10, 10});
    EXPECT_TRUE(c.Clipped());
    EXPECT_EQ(c.ClipRect(), (TRect{5, 5, 10, 10}));
    c.Brush.Color = clRed;
    c.FillRect(TRect{0, 0, 20, 20});
    EXPECT_EQ(c.Pixel(7, 7), clRed);
    EXPECT_EQ(c.Pixel(2, 2), CLR_INVALID);
    c.RemoveClip();
    EXPECT_EQ(c.Pixel(2, 2), clWhite);
    EXPECT_EQ(c.Pixel(-1, 2), CLR_INVALID);
    EXPECT_EQ(c.ClipRect(), (TRect{0, 0, 20, 20}));
    c.End();
    // The clip's right edge 10 is excluded, so row 7 holds ink at 5 to 9 only.
    EXPECT_EQ(InkInRow(img, 7), Range(5, 9));
}

// The start radial points at (25, 5) and the end radial at (5, 25); going counter-clockwise from
// the start passes over the top, so the upper-left half of the circle is filled and the lower
// right stays white.
TEST(Canvas, ChordFillsFromTheStartRadialCounterClockwise)
{
    QImage img = WhiteImage(30, 30);
    {
        TImageCanvas c(img);
        c.Pen.Style = psClear;
        c.Brush.Color = clBlack;
        // Upper-left half of the circle.
        c.Chord(5, 5, 25, 25, 25, 5, 5, 25);
    }
    EXPECT_EQ(At(img, 9, 9), clBlack);
    EXPECT_EQ(At(img, 20, 20), clWhite);
    EXPECT_EQ(At(img, 12, 8), clBlack);
    EXPECT_EQ(At(img, 18, 22), clWhite);
}

// TextOut fills the text box with the brush colour, so its bottom-left pixel is yellow, and moves
// the pen to x + cx on the same y; the pixel just right of the box stays white.
TEST(Canvas, TextBackgroundFollowsTheBrushAndEscapementTurnsIt)
{
    QImage img = WhiteImage(120, 120);
    TImageCanvas c(img);
    c.Font.SetHeight(-14);
    c.Font.Color = clBlack;
    c.Brush.Color = clYellow;
    const TSize e = c.TextExtent(QStringLiteral("Wq"));
    EXPECT_GT(e.cx, 0);
    EXPECT_GE(e.cy, 14);
    c.TextOut(2, 2, QStringLiteral("Wq"));
    EXPECT_EQ(c.PenPos(), (TPoint{2 + e.cx, 2}));
    EXPECT_EQ(c.Pixel(2, 2 + e.cy - 1), clYellow);
    EXPECT_EQ(c.Pixel(2 + e.cx, 2), clWhite);

    // Rotated a quarter turn counter-clockwise the text runs upwards from
    // its anchor.
    c.Brush.Style = bsClear;
    c.Font.Escapement = 900;
    c.TextOut(60, 110, QStringLiteral("WWWW"));
    c.End();
    // The bounding box is searched only where x and y are at least 40, which leaves out the first
    // "Wq" near (2, 2).
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    for (int y = 40; y < 120; ++y)
        for (int x = 40; x < 120; ++x)
            if (At(img, x, y) != clWhite) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0);
    // Rotated text is more than twice as tall as it is wide, ends at or above its anchor y = 110
    // and starts at or right of x = 60.
    EXPECT_GT(maxY - minY, 2 * (maxX - minX));
    EXPECT_LE(maxY, 110);
    EXPECT_GE(minX, 60);
}

// Single-line centred DrawText keeps its ink within the centred width of the text, and
// left-aligned text wider than its rectangle leaves no ink beyond x = 30.
TEST(Canvas, DrawTextCentresAndClipsToItsRectangle)
{
    QImage img = WhiteImage(120, 40);
    TImageCanvas c(img);
    c.Font.SetHeight(-12);
    c.Font.Color = clBlack;
    c.Brush.Style = bsClear;
    const int w = c.TextWidth(QStringLiteral("ab"));
    TRect r{0, 0, 100, 20};
    const int h = c.DrawText(QStringLiteral("ab"), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The result is the top offset plus the text height: with a height of 14 it is (20 - 14) / 2 +
    // 14 = 17.
    EXPECT_EQ(h, (20 - c.TextHeight(QStringLiteral("ab"))) / 2 + c.TextHeight(QStringLiteral("ab")));
    r = TRect{0, 22, 30, 40};
    c.DrawText(QStringLiteral("WWWWWWWWWW"), r, DT_LEFT);
    c.End();
    int minX = 1000, maxX = -1;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 120; ++x)
            if (At(img, x, y) != clWhite) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    EXPECT_GE(minX, (100 - w) / 2);
    EXPECT_LE(maxX, (100 - w) / 2 + w);
    EXPECT_LT(maxX - minX, w + 1);
    bool beyond = false, inside = false;
    for (int y = 22; y < 40; ++y) {
        for (int x = 30; x < 120; ++x)
            beyond |= At(img, x, y) != clWhite;
        for (int x = 0; x < 30; ++x)
            inside |= At(img, x, y) != clWhite;
    }
    EXPECT_TRUE(inside);
    EXPECT_FALSE(beyond);
}

// Height and Size convert through PixelsPerInch: 8 points at 96 give 8 × 96 / 72 = 10.67, height
// -11; Assign into a 600 ppi font keeps its own resolution and recomputes 66.67 as -67; height -20
// at 96 gives 20 × 72 / 96 = 15 points.
TEST(Canvas, FontSizeAndHeightFollowTheDeviceResolution)
{
    TFont f;
    f.PixelsPerInch = 96;
    f.SetSize(8);
    EXPECT_EQ(f.Height(), -11);
    EXPECT_EQ(f.Size(), 8);
    TFont printer;
    printer.PixelsPerInch = 600;
    printer.Assign(f);
    EXPECT_EQ(printer.Height(), -67);
    EXPECT_EQ(printer.Size(), 8);
    EXPECT_EQ(printer.PixelsPerInch, 600);
    f.SetHeight(-20);
    EXPECT_EQ(f.Size(), 15);
}

// A 4 by 3 red bitmap drawn at (2, 2) covers x 2 to 5 and y 2 to 4, while a bitmap 0 pixels wide
// draws nothing, so (0, 0) stays white.
TEST(Canvas, PicturesDrawAtTheirSizeAndEmptyOnesNotAtAll)
{
    TBitmap bmp(4, 3);
    bmp.Canvas().Brush.Color = clRed;
    bmp.Canvas().FillRect(TRect{0, 0, 4, 3});
    QImage img = WhiteImage(10, 10);
    {
        TImageCanvas c(img);
        c.Draw(2, 2, bmp);
        TBitmap empty(0, 5);
        c.Draw(0, 0, empty);
    }
    EXPECT_EQ(InkInRow(img, 3), Range(2, 5));
    EXPECT_EQ(InkInColumn(img, 2), Range(2, 4));
    EXPECT_EQ(At(img, 0, 0), clWhite);
}

// ---- the recorder ---------------------------------------------------------------

TEST(RecordingCanvas, LogsEveryCallWithItsState)
{
    // MoveTo logs nothing; LineTo shows the pen position as its start. The Ellipse line still logs
    // the brush colour under bsClear, and SetClipRect and RemoveClip log the rectangle or an empty
    // Clip().
    TRecordingCanvas c;
    c.Pen.Color = clRed;
    c.Pen.Width = 2;
    c.MoveTo(1, 2);
    c.LineTo(5, 2);
    c.Brush.Style = bsClear;
    c.Ellipse(0, 0, 7, 7);
    c.Brush.Style = bsSolid;
    c.Brush.Color = clBtnFace;
    c.FillRect(TRect{1, 1, 3, 3});
    c.Font.Name = QStringLiteral("Arial");
    c.Font.SetHeight(-12);
    c.Font.Color = clBlack;
    c.Font.Style = FontStyle::Bold;
    c.TextOut(3, 4, QStringLiteral("ab"));
    c.SetClipRect(TRect{0, 0, 9, 9});
    c.RemoveClip();
    EXPECT_EQ(LogOf(c), Lines({
                           "LineTo(1,2,5,2) pen=0000FF/2/solid",
                           "Ellipse(0,0,7,7) pen=0000FF/2/solid brush=FFFFFF/clear",
                           "FillRect(1,1,3,3) brush=FF00000F/solid",
                           "TextOut(3,4) \"ab\" font=Arial/-12/000000/1/0 brush=FF00000F/solid",
                           "Clip(0,0,9,9)",
                           "Clip()",
                       }));
    // The fixed metric gives half the font height per character, 6 px at -12, so "ab" moves the
    // pen from 3 to 15.
    EXPECT_EQ(c.PenPos(), (TPoint{3 + 2 * 6, 4}));
}

TEST(RecordingCanvas, DrawTextLaysOutByItsFlags)
{
    TRecordingCanvas c;
    c.Font.SetHeight(-10); // fixed metric: 5 px a character, lines 12 px
    struct Case {
        const char* Text;
        unsigned Flags;
        TRect Calc; // what DT_CALCRECT gives for the box (0, 0, 40, 30)
        int Result;
    };
    // At 5 px a character and 12 px lines: "abc" centred in height 30 returns (30 - 12) / 2 + 12 =
    // 21; a trailing line break adds an empty line; "aaaa bbb" just fills the 40 px; a single & is
    // dropped and && shows one &, giving 4 characters (20 px) unless DT_NOPREFIX keeps all 6;
    // DT_BOTTOM returns the box bottom 30.
    const Case cases[] = {
        {"abc", DT_CENTER | DT_VCENTER | DT_SINGLELINE, {0, 0, 15, 12}, 21},
        {"abc", DT_CENTER | DT_VCENTER, {0, 0, 15, 12}, 21},
        {"ab\r\ncd\nef", DT_VCENTER, {0, 0, 10, 36}, 36},
        {"ab\r\n", 0, {0, 0, 10, 24}, 24},
        {"aaaa bbb cc", DT_WORDBREAK, {0, 0, 40, 24}, 24},
        {"a&b&&c", 0, {0, 0, 20, 12}, 12},
        {"a&b&&c", DT_NOPREFIX, {0, 0, 30, 12}, 12},
        {"", 0, {0, 0, 0, 0}, 0},
        {"x", DT_BOTTOM | DT_SINGLELINE, {0, 0, 5, 12}, 30},
    };
    for (const Case& k : cases) {
        TRect r{0, 0, 40, 30};
        const int h = c.DrawText(QString::fromLatin1(k.Text), r, k.Flags | DT_CALCRECT);
        EXPECT_EQ(r, k.Calc) << k.Text << " " << k.Flags;
        EXPECT_EQ(h, k.Result) << k.Text << " " << k.Flags;
    }

    // Line positions through the shared layout.
    TRecordingBackend& b = c.Recorder();
    TTextLayout l = LayoutDrawText(b, c.Font, QStringLiteral("abc"), TRect{0, 0, 40, 30},
                                   DT_RIGHT | DT_VCENTER);
    ASSERT_EQ(l.Lines.size(), 1u);
    EXPECT_EQ(l.Lines[0].X, 25);
    EXPECT_EQ(l.Lines[0].Y, 9);
    l = LayoutDrawText(b, c.Font, QStringLiteral("a\tb"), TRect{0, 0, 100, 30},
                       DT_EXPANDTABS | DT_TABSTOP | (2u << 8));
    // The tab splits the text into two entries; the second starts at the tab stop.
    ASSERT_EQ(l.Lines.size(), 2u);
    EXPECT_EQ(l.Lines[1].X, 10); // tab stops every 2 average characters
    l = LayoutDrawText(b, c.Font, QStringLiteral("a\tb"), TRect{0, 0, 100, 30}, 0xC4);
    ASSERT_EQ(l.Lines.size(), 2u);
    EXPECT_EQ(l.Lines[1].X, 40);
    // A word wider than the box keeps a line of its own.
    l = LayoutDrawText(b, c.Font, QStringLiteral("abcdefghijk ab"), TRect{0, 0, 20, 30},
                       DT_WORDBREAK);
    ASSERT_EQ(l.Lines.size(), 2u);
    EXPECT_EQ(l.Lines[0].Text, QStringLiteral("abcdefghijk"));
    EXPECT_EQ(l.Lines[1].Text, QStringLiteral("ab"));
}

// ---- cell painters ---------------------------------------------------------------

TEST(GridCells, HeaderCellFramesOnePixelOutAndCentresItsText)
{
    // DrawHeaderCell fills with the canvas brush, draws two one-pixel polylines around the cell,
    // the second ending at x = 9, one left of the cell, and puts the text in the cell inset by one
    // pixel at the left and top.
    TRecordingCanvas c;
    c.Brush.Color = clBtnFace;
    DrawHeaderCell(c, TRect{10, 20, 50, 38}, QStringLiteral("Q"), false);
    EXPECT_EQ(LogOf(c), Lines({
                           "FillRect(10,20,50,38) brush=FF00000F/solid",
                           "Polyline(10,38,10,20,50,20) pen=FF000014/1/solid",
                           "Polyline(50,20,50,38,9,38) pen=FF000010/1/solid",
                           "DrawText(11,21,50,38) \"Q\" flags=5 font=Arial/-11/FF000008/0/0 "
                           "brush=FF00000F/solid",
                       }));
    c.Clear();
    // With no text no DrawText is logged, leaving three calls; with the flag true, the first
    // polyline takes clBtnShadow and the second clBtnHighlight.
    DrawHeaderCell(c, TRect{10, 20, 50, 38}, QString(), true);
    ASSERT_EQ(c.Calls().size(), 3u);
    EXPECT_EQ(c.Calls()[1].Pen.Color, clBtnShadow);
    EXPECT_EQ(c.Calls()[2].Pen.Color, clBtnHighlight);
}

TEST(GridCells, TextCellInsetsTextAndFocusRectangle)
{
    // With focus, the text rectangle is inset 2 px horizontally and 1 px vertically, and the focus
    // rectangle is inset 1 px on every side; without focus only the fill and the text are logged.
    TRecordingCanvas c;
    DrawTextCell(c, TRect{0, 0, 60, 18}, QStringLiteral("7"), true, 2);
    const auto& calls = c.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].Op, QStringLiteral("DrawText"));
    EXPECT_EQ(calls[1].Args, (std::vector<int>{2, 1, 58, 17}));
    EXPECT_EQ(calls[1].Flags, 0xC6u);
    EXPECT_EQ(calls[2].ToString(), QStringLiteral("DrawFocusRect(1,1,59,17)"));
    c.Clear();
    DrawTextCell(c, TRect{0, 0, 60, 18}, QStringLiteral("7"), false, 0);
    EXPECT_EQ(c.Calls().size(), 2u);
    EXPECT_EQ(c.Calls()[1].Flags, 0xC4u);

    c.Clear();
    // FillRectColor paints with the given colour and a solid brush.
    FillRectColor(c, TRect{1, 2, 3, 4}, clRed);
    EXPECT_EQ(LogOf(c), "FillRect(1,2,3,4) brush=0000FF/solid");
}

// ---- fractional wrappers and text helpers ------------------------------------------------

TEST(Canvas2D, WrappersTruncateOrRound)
{
    // The plain wrappers truncate towards zero (-2.7 gives -2, 3.7 gives 3), while the Round ones
    // round, halves to the even neighbour (2.5 gives 2, 3.5 gives 4); the two MoveTo calls log
    // nothing, so 11 calls leave 9 entries.
    TRecordingCanvas c;
    FloatMoveTo(c, -2.7, 3.7);
    FloatLineTo(c, -2.7, 3.7);
    FloatMoveToRound(c, -2.7, 3.7);
    FloatLineToRound(c, 2.5, 3.5);
    FloatEllipse(c, -2.7, 3.7, 2.5, 3.5);
    FloatEllipseRound(c, -2.7, 3.7, 2.5, 3.5);
    const TFloatPoint pts[] = {{-2.7, 3.7}, {2.5, 3.5}};
    FloatPolygon(c, pts);
    FloatPolygonRound(c, pts);
    FloatPolyline(c, pts);
    FloatFillRect(c, TFloatRect{-2.7, 3.7, 2.5, 3.5});
    FloatTextOut(c, -2.7, 3.7, QStringLiteral("t"));
    std::vector<std::vector<int>> args;
    for (const TRecordedCall& k : c.Calls())
        args.push_back(k.Args);
    EXPECT_EQ(args, (std::vector<std::vector<int>>{
                        {-2, 3, -2, 3},
                        {-3, 4, 2, 4},
                        {-2, 3, 2, 3},
                        {-3, 4, 2, 4},
                        {-2, 3, 2, 3},
                        {-3, 4, 2, 4},
                        {-2, 3, 2, 3},
                        {-2, 3, 2, 3},
                        {-2, 3},
                    }));
}

// The shaft runs from the second point to the fourth, rounded from (8.5, 5.5) to (8, 6), in the
// first colour at width 2; the head is a polygon from the first point, rounded from 10.6 to 11,
// through the two barbs, outlined in the second colour at width 1 and with the brush set to the
// first colour while its style stays clear.
TEST(Canvas2D, ArrowShaftThenFilledHead)
{
    TRecordingCanvas c;
    c.Brush.Style = bsClear;
    DrawArrow(c, {10.6, 5}, {0, 5}, {8.5, 5.5}, {8, 3}, {8, 7}, 2, clRed, 1, clBlue, true);
    EXPECT_EQ(LogOf(c), Lines({
                           "LineTo(0,5,8,6) pen=0000FF/2/solid",
                           "Polygon(11,5,8,3,8,7) pen=FF0000/1/solid brush=0000FF/clear",
                       }));
}

// Splits at "\r\n": the widest line "abcd" is 4 × 5 = 20 px, the lines are 12 px, and three lines
// total 36; a trailing "\r\n" leaves an empty last line.
TEST(Canvas2D, MultilineMeasureSplitsAtCarriageReturns)
{
    TRecordingCanvas c;
    c.Font.SetHeight(-10);
    double w = 0, lh = 0, h = 0;
    MeasureMultilineText(c, QStringLiteral("ab\r\nabcd\r\nc"), w, lh, h);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(lh, 12);
    EXPECT_EQ(h, 36);
    MeasureMultilineText(c, QStringLiteral("abc"), w, lh, h);
    EXPECT_EQ(w, 15);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(SplitLabelLines(QStringLiteral("a\r\n")), (QStringList{"a", ""}));
}

// A blank right-hand text leaves the caption alone; a caption already wider than the target still
// gets three leader characters before the right text.
TEST(Canvas2D, DotLeaderFillsToTheWidthAndEndsOnAnInvisibleFill)
{
    TRecordingCanvas c;
    c.Font.SetHeight(-10); // 5 px a character
    QString r;
    DotLeaderLine(c, QStringLiteral("Q"), QStringLiteral("  "), r, 100, u'.');
    EXPECT_EQ(r, QStringLiteral("Q"));
    DotLeaderLine(c, QStringLiteral("Q"), QStringLiteral("12"), r, 30, u'.');
    EXPECT_EQ(r, QStringLiteral("Q.....12")); // 6 characters reach 30 px
    DotLeaderLine(c, QStringLiteral("Q"), QStringLiteral("12"), r, 20, u'.');
    EXPECT_EQ(r, QStringLiteral("Q....12")); // 20 px at three: one more all the same
    DotLeaderLine(c, QStringLiteral("Long caption"), QStringLiteral(" 1"), r, 10, u'.');
    EXPECT_EQ(r, QStringLiteral("Long caption... 1"));

    // Only 'Q' has width under this metric, so a zero-width leader can never reach 1000000 px; the
    // length bound shows the fill still stops.
    c.Recorder().Measure = [](const TFont&, const QString& s) {
        return TSize{int(s.count(u'Q')) * 7, 12};
    };
    DotLeaderLine(c, QStringLiteral("Q"), QStringLiteral("1"), r, 1000000, u'\x200B');
    EXPECT_TRUE(r.startsWith(u'Q'));
    EXPECT_TRUE(r.endsWith(u'1'));
    EXPECT_LT(r.size(), 40);
}

// A damaged metafile's font may be of any height: the fixed metric of the
// recording canvas saturates instead of overflowing.
TEST(RecordingCanvas, FixedMeasureSaturatesForHugeFonts)
{
    constexpr int max = std::numeric_limits<int>::max();
    const struct {
        int Height;
        TSize Size;
    } cases[] = {
        {0, {4 * 6, 15}},
        {-12, {4 * 6, 15}},
        {1164570000, {max, 1164570000 + 291142500}},
        {std::numeric_limits<int>::min(), {max, max}},
    };
    for (const auto& c : cases) {
        TFont font;
        font.SetHeight(c.Height);
        EXPECT_EQ(FixedTextMeasure(font, QStringLiteral("Узел")), c.Size) << c.Height;
    }
    // The pen after such a text stops at the limit too.
    TRecordingCanvas canvas;
    canvas.Font.SetHeight(std::numeric_limits<int>::min());
    canvas.TextOut(13, 5, QStringLiteral("Узел"));
    // TextOut adds the saturated width to x = 13 and stops at INT_MAX instead of wrapping.
    EXPECT_EQ(canvas.PenPos(), (TPoint{max, 5}));
}

// The partial mine of a damaged file reaches the ends of the int range at
// a small zoom: the painter clamps what it is given, so a line towards an
// end at INT_MIN still draws its part on the device, and shapes that span
// the whole range fill it.
TEST(PainterCanvas, CoordinatesAtTheEndsOfTheIntRangeAreClamped)
{
    // A line from x = 10 towards INT_MIN still inks from column 0, lines and polylines that span
    // the range fill whole rows or columns, and FillRect and the polygon band covering rows up to
    // 3 fill their rows across the 40 px width.
    constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    QImage img = WhiteImage();
    {
        TImageCanvas c(img);
        c.Pen.Color = clBlack;
        c.MoveTo(10, 5);
        c.LineTo(lo, 5);
        c.MoveTo(lo, 20);
        c.LineTo(hi, 20);
        c.MoveTo(5, hi);
        c.LineTo(5, lo);
        const TPoint across[] = {{lo, 12}, {hi, 12}, {hi, lo}};
        c.Polyline(across);
        c.Brush.Color = clBlack;
        c.FillRect(TRect{lo, 25, hi, 27});
        const TPoint band[] = {{lo, lo}, {hi, lo}, {hi, 3}, {lo, 3}};
        c.Polygon(band);
        c.Rectangle(lo, lo, hi, hi);
        c.Ellipse(lo, lo, hi, hi);
        c.FrameRect(TRect{lo, lo, hi, hi});
        c.TextOut(lo, hi, QStringLiteral("Узел"));
        c.End();
    }
    EXPECT_EQ(InkInRow(img, 5).front(), 0);
    EXPECT_EQ(InkInRow(img, 12), Range(0, 39));
    EXPECT_EQ(InkInRow(img, 20), Range(0, 39));
    // The vertical line from INT_MAX to INT_MIN covers all 30 rows of the image.
    EXPECT_EQ(InkInColumn(img, 5).size(), 30u);
    EXPECT_EQ(InkInRow(img, 26), Range(0, 39));
    EXPECT_EQ(InkInRow(img, 1), Range(0, 39));

    // The recorder logs what it is given.
    TRecordingCanvas r;
    r.MoveTo(0, 0);
    r.LineTo(lo, hi);
    // The recorder keeps the raw extreme values without clamping.
    EXPECT_EQ(r.CallsOf(QStringLiteral("LineTo")).at(0).Args, (std::vector<int>{0, 0, lo, hi}));
}
