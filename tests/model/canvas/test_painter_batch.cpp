// Lines gathered in a batch, or written straight into an image's pixels,
// must give the pixels of lines drawn one by one, whatever is drawn between
// them.
#include "model/canvas/PainterCanvas.h"
#include "model/canvas/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <optional>
#include <stdexcept>

namespace {

using TScene = std::function<void(TCanvas&)>;

// Paint draws one scene into a white 120 x 90 image, with or without a TLineBatch. The batch is
// destroyed at the end of the inner block, before End, so its pending lines land first.
QImage Paint(const TScene& Scene, bool Batched, QImage::Format Format = QImage::Format_RGB32)
{
    QImage img(120, 90, Format);
    img.fill(Qt::white);
    TImageCanvas c(img);
    {
        std::optional<TLineBatch> batch;
        if (Batched)
            batch.emplace(c);
        Scene(c);
        // The backend must report batching exactly while the TLineBatch is alive; the cast relies
        // on TImageCanvas using a TPainterBackend.
        EXPECT_EQ(static_cast<TPainterBackend&>(c.Backend()).Batching(), Batched);
    }
    c.End();
    return img;
}

void Line(TCanvas& C, int X1, int Y1, int X2, int Y2, TColor Colour)
{
    // Only the pen colour is set, so the width and style left by earlier steps of a scene still
    // apply.
    C.Pen.Color = Colour;
    C.MoveTo(X1, Y1);
    C.LineTo(X2, Y2);
}

struct TBatchCase {
    const char* Name;
    TScene Scene;
};

TEST(PainterBatch, SamePixelsAsLineByLine)
{
    const TBatchCase cases[] = {
        {"one colour, all directions, a pixel and no length",
         [](TCanvas& c) {
             Line(c, 5, 5, 100, 7, clBlack);
             Line(c, 100, 80, 5, 60, clBlack);
             Line(c, 50, 5, 52, 85, clBlack);
             Line(c, 20, 20, 21, 20, clBlack);
             // A zero-length line and one-pixel steps test the ends a batch must draw just as
             // single lines do.
             Line(c, 30, 30, 30, 30, clBlack);
             Line(c, 40, 40, 41, 41, clBlack);
         }},
        {"many short lines in three colours, crossing and apart",
         [](TCanvas& c) {
             unsigned seed = 12345;
             auto next = [&](int N) {
                 // A fixed-seed linear congruential generator gives both runs the same 400 lines;
                 // its higher bits (from bit 16) are used because the low ones vary less.
                 seed = seed * 1103515245u + 12345u;
                 return int((seed >> 16) % unsigned(N));
             };
             const TColor colours[] = {clRed, clBlue, clGreen};
             for (int i = 0; i < 400; ++i) {
                 // x in -5..124 and y in -5..94 put some line ends outside the 120 x 90 image.
                 const int x = next(130) - 5, y = next(100) - 5;
                 Line(c, x, y, x + next(13) - 6, y + next(13) - 6, colours[next(3)]);
             }
         }},
        {"more colours than a batch holds, and long lines among short ones",
         [](TCanvas& c) {
             for (int i = 0; i < 12; ++i) {
                 // Twelve grey levels, 0x101010 to 0xC0C0C0, with a second set of longer lines,
                 // give more colours than one batch holds.
                 Line(c, 10 + i * 8, 10, 14 + i * 8, 20, TColor(0x101010 * (i + 1)));
                 Line(c, 0, 5 + i * 7, 119, 80 - i * 6, TColor(0x0F0F0F * (12 - i)));
             }
             Line(c, -50, 45, 200, 46, clRed);
             Line(c, 60, -30, 61, 150, clBlue);
         }},
        {"colours taking turns over the same pixels",
         [](TCanvas& c) {
             // The lines cross over the same pixels in alternating colours, so a batch that
             // reordered them by colour would change which colour ends up on top.
             Line(c, 0, 10, 110, 10, clRed);
             Line(c, 50, 0, 50, 80, clBlue);
             Line(c, 0, 10, 110, 12, clGreen);
             Line(c, 40, 0, 60, 80, clRed);
         }},
        {"a band and a circle over lines, then lines over them",
         [](TCanvas& c) {
             Line(c, 0, 40, 110, 40, clRed);
             c.Brush.Color = clYellow;
             const TPoint band[] = {{10, 35}, {100, 35}, {100, 45}, {10, 45}};
             // Fills drawn between lines must cover the lines before them and lie under the lines
             // after them, so pending lines have to land before each fill.
             c.Polygon(band);
             c.Ellipse(40, 30, 60, 50);
             Line(c, 0, 38, 110, 42, clBlue);
             c.Rectangle(70, 20, 90, 60);
             Line(c, 80, 0, 80, 89, clBlue);
         }},
        {"wide and dotted pens between one-pixel lines",
         [](TCanvas& c) {
             Line(c, 0, 20, 110, 20, clBlack);
             c.Pen.Width = 3;
             // Wide and dotted pens come between one-pixel lines, so the batch must handle a
             // change of pen in the middle.
             Line(c, 0, 22, 110, 30, clRed);
             c.Pen.Width = 1;
             c.Pen.Style = psDot;
             c.Brush.Style = bsClear;
             Line(c, 0, 40, 110, 40, clGreen);
             c.Pen.Style = psSolid;
             Line(c, 0, 41, 110, 45, clGreen);
         }},
        {"texts, upright and turned, and a framed label",
         [](TCanvas& c) {
             Line(c, 0, 15, 110, 15, clBlack);
             c.Brush.Style = bsClear;
             c.Font.Color = clRed;
             c.TextOut(10, 8, QStringLiteral("1234"));
             // An escapement of 900 turns the text by 90 degrees.
             c.Font.Escapement = 900;
             c.TextOut(60, 80, QStringLiteral("Текст"));
             c.Font.Escapement = 0;
             Line(c, 0, 16, 110, 16, clBlue);
             c.Brush.Style = bsSolid;
             c.Brush.Color = clAqua;
             TRect r{20, 50, 70, 70};
             c.DrawText(QStringLiteral("P: 1.5\r\nZ: 2.0"), r, DT_LEFT | DT_NOPREFIX);
             Line(c, 0, 60, 110, 60, clBlack);
         }},
        {"a clipped text in another font between upright texts",
         [](TCanvas& c) {
             c.Brush.Style = bsClear;
             c.Font.SetSize(8);
             c.TextOut(5, 5, QStringLiteral("A1"));
             c.Font.SetSize(14);
             TRect r{5, 25, 100, 50};
             c.DrawText(QStringLiteral("B2"), r, DT_LEFT);
             c.TextOut(5, 60, QStringLiteral("C3"));
         }},
        {"a clip set between lines",
         [](TCanvas& c) {
             Line(c, 0, 30, 110, 30, clBlack);
             c.SetClipRect(TRect{30, 0, 60, 90});
             Line(c, 0, 31, 110, 31, clBlack);
             c.RemoveClip();
             Line(c, 0, 32, 110, 32, clBlack);
         }},
        {"fills, frames and pixels between lines",
         [](TCanvas& c) {
             Line(c, 0, 5, 110, 85, clBlack);
             c.Brush.Color = clSilver;
             c.FillRect(TRect{20, 20, 50, 50});
             Line(c, 0, 85, 110, 5, clBlack);
             c.FrameRect(TRect{60, 20, 90, 50});
             c.SetPixel(30, 30, clRed);
             Line(c, 25, 30, 40, 30, clBlue);
         }},
        {"every short line, inside, on the edges and past them",
         [](TCanvas& c) {
             // The origins sit on corners, on edges and just outside (-1, 40). Each gets 19 x 19 =
             // 361 lines, 2888 in all, and every third line (k % 3 == 0) is blue.
             const TPoint origins[] = {{0, 0}, {1, 1}, {2, 88}, {119, 45}, {60, 0}, {30, 30}, {64, 48}, {-1, 40}};
             int k = 0;
             for (const TPoint& o : origins)
                 for (int dy = -9; dy <= 9; ++dy)
                     for (int dx = -9; dx <= 9; ++dx)
                         Line(c, o.X, o.Y, o.X + dx, o.Y + dy, (k++ % 3) ? clRed : clBlue);
         }},
        {"short lines under, over and between long ones",
         [](TCanvas& c) {
             Line(c, 0, 20, 110, 25, clRed);
             for (int x = 0; x < 110; x += 3)
                 Line(c, x, 18 + x % 7, x + 2, 24 - x % 5, clBlue);
             Line(c, 0, 22, 110, 21, clGreen);
             for (int x = 1; x < 110; x += 4)
                 Line(c, x, 19, x + 1, 26, clRed);
         }},
        {"short lines across a clip's edges",
         [](TCanvas& c) {
             // The short lines start on both sides of the clip edges, so batched lines must be
             // clipped the same way as unbatched ones.
             c.SetClipRect(TRect{30, 20, 70, 60});
             for (int y = 15; y < 65; y += 2)
                 for (int x = 25; x < 75; x += 5)
                     Line(c, x, y, x + 4 - y % 9, y + 3, (x + y) % 2 ? clBlack : clYellow);
             c.RemoveClip();
             Line(c, 28, 18, 31, 21, clBlue);
         }},
    };
    // The 16-bit format checks the batch's direct pixel writes against what the painter gives in a
    // reduced colour depth.
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied,
                                      QImage::Format_RGB16};
    for (const TBatchCase& t : cases)
        for (QImage::Format f : formats) {
            SCOPED_TRACE(testing::Message() << t.Name << ", format " << int(f));
            // Each scene is painted twice per format, batched and unbatched, and the two images
            // must be equal.
            EXPECT_TRUE(Paint(t.Scene, true, f) == Paint(t.Scene, false, f));
        }
}

TEST(PainterBatch, PixelReadSeesPendingLine)
{
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    TImageCanvas c(img);
    auto& backend = static_cast<TPainterBackend&>(c.Backend());
    backend.BeginBatch();
    Line(c, 0, 5, 19, 5, clRed);
    // The line is still pending in the batch, yet a pixel read must already see it, so reads have
    // to flush first.
    EXPECT_EQ(c.Pixel(7, 5), clRed);
    backend.EndBatch();
}

TEST(PainterBatch, EndOfPaintingDrawsWhatIsPending)
{
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        TImageCanvas c(img);
        // Neither EndBatch nor End is called; destroying the canvas at the closing brace must
        // still draw the pending line.
        static_cast<TPainterBackend&>(c.Backend()).BeginBatch();
        Line(c, 0, 5, 19, 5, clRed);
    }
    EXPECT_EQ(img.pixelColor(7, 5), QColor(255, 0, 0));
}

// A batch inside a batch leaves the outer one running; the lines show once
// the outer one ends, also when the drawing in between throws.
TEST(PainterBatch, ScopeEndsOnlyTheBatchItBegan)
{
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    TImageCanvas c(img);
    auto& backend = static_cast<TPainterBackend&>(c.Backend());
    try {
        TLineBatch outer(c);
        {
            TLineBatch inner(c);
            Line(c, 0, 5, 19, 5, clRed);
        }
        // Ending the inner batch leaves the outer one running, since each TLineBatch ends only
        // what it began.
        EXPECT_TRUE(backend.Batching());
        throw std::runtime_error("drawing failed");
    } catch (const std::runtime_error&) {
    }
    // The outer batch's destructor ran during stack unwinding and ended batching there.
    EXPECT_FALSE(backend.Batching());
    c.End();
    // The red line reaches the image only after End, even though the throw cut the scope short.
    EXPECT_EQ(img.pixelColor(7, 5), QColor(255, 0, 0));
}

TEST(PainterBatch, OtherBackendsGatherNothing)
{
    TRecordingCanvas c;
    {
        TLineBatch batch(c);
        c.MoveTo(0, 0);
        c.LineTo(5, 5);
        // Drawn at once, not held back.
        EXPECT_EQ(c.Calls().size(), 1u);
    }
    EXPECT_EQ(c.Calls().size(), 1u);
}

// A picture that moves the painter and then fails half-way.
class TFailingGraphic : public TGraphic {
public:
    TFailingGraphic() : TGraphic(10, 10) { }
    QString Name() const override { return QStringLiteral("Failing"); }
    // The painter is moved by (10, 10) and then the picture throws, so unless the saved state is
    // restored every later drawing lands shifted.
    void Paint(QPainter& Painter, const QRect&) const override
    {
        Painter.translate(10, 10);
        throw std::runtime_error("picture failed");
    }
};

// Collects every Qt message during the test so that warnings raised while the painter ends can be
// checked.
QStringList g_messages;

void KeepMessage(QtMsgType, const QMessageLogContext&, const QString& Text)
{
    g_messages << Text;
}

// The painter's saved state is put back when a picture throws: what is
// drawn afterwards lands where it belongs, and the painter ends cleanly.
TEST(PainterSave, ThrowingDrawLeavesNoSavedState)
{
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    g_messages.clear();
    // The previous handler is kept so it can be put back once the canvas is gone.
    const QtMessageHandler previous = qInstallMessageHandler(KeepMessage);
    {
        TImageCanvas c(img);
        EXPECT_THROW(c.StretchDraw(TRect{0, 0, 10, 10}, TFailingGraphic()), std::runtime_error);
        Line(c, 0, 5, 39, 5, clRed);
        c.End();
    }
    qInstallMessageHandler(previous);
    // No message may mention "saved states", so no save was left unmatched by a restore when the
    // painter ended.
    EXPECT_TRUE(g_messages.filter(QStringLiteral("saved states")).isEmpty())
        << g_messages.join('\n').toStdString();
    EXPECT_EQ(img.pixelColor(7, 5), QColor(255, 0, 0));
    // The pixel at (17, 15), which is (7, 5) moved by the picture's (10, 10), stays white, so the
    // translation did not leak into later drawing.
    EXPECT_EQ(img.pixelColor(17, 15), QColor(255, 255, 255));
}

} // namespace
