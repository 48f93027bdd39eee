// The strip's picture, probed pixel by pixel on a rendered image.
#include "tests/editors/devices/DeviceEditorFixture.h"

#include "model/canvas/PainterCanvas.h"
#include "model/mine/DiamColors.h"
#include "model/symbols/DeviceGlyphs.h"

#include <QImage>

namespace {

constexpr int Width = 400;
constexpr int Height = 70;
constexpr TColor Background = 0xC8D0D4;

QImage Render(const TDeviceStripScene& scene)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    TImageCanvas canvas(image);
    PaintDeviceStrip(canvas, Width, Height, Background, scene);
    canvas.End();
    return image;
}

TColor At(const QImage& image, int x, int y)
{
    return QColorToColor(image.pixelColor(x, y));
}

// Columns of the region that hold a pixel of the colour.
int ColumnsWith(const QImage& image, const QRect& region, TColor color)
{
    int columns = 0;
    for (int x = region.left(); x <= region.right(); ++x)
        for (int y = region.top(); y <= region.bottom(); ++y)
            if (At(image, x, y) == color) {
                ++columns;
                break;
            }
    return columns;
}

} // namespace

TEST_F(DeviceEditor, TheStripDrawsPipeDevicesAndMarker)
{
    TGate* other = Gate(2, 40, 0.2);
    TGate* edited = Gate(2, 41, 0.5);
    const TPipe* pipe = W(2)->Pipes()[0];
    const QImage image = Render({W(2), pipe, edited, 0.7});
    const int inner = Width - 19;
    const int middle = Height / 2;

    // The pipe bar in the pipe's colour where nothing else is drawn.
    EXPECT_EQ(At(image, StripX(0.9, inner), 20), pipe->Color());
    EXPECT_EQ(At(image, 5, 20), Background); // outside the inner rectangle

    const int x = StripX(0.7, Width - 20);
    // The marker: four columns of raised frame over the pipe bar.
    const int y = middle - 13;
    EXPECT_EQ(At(image, x - 2, y), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(At(image, x - 1, y), ColorToRGB(0xFF000016));
    EXPECT_EQ(At(image, x, y), ColorToRGB(clBtnShadow));
    EXPECT_EQ(At(image, x + 1, y), ColorToRGB(0xFF000015));
    EXPECT_EQ(At(image, x + 2, y), pipe->Color());
    EXPECT_EQ(At(image, x - 3, y), pipe->Color());

    // The other device as its symbol at scale 1.7 with a black pen, ringed
    // so that it reads on the pipe.
    QImage reference(Width, Height, QImage::Format_RGB32);
    {
        TImageCanvas canvas(reference);
        canvas.Brush.Color = pipe->Color();
        canvas.FillRect(TRect{0, 0, Width, Height});
        DrawDeviceGlyphOnPipe(*other, canvas, TPoint{StripX(0.2, inner), middle}, 1.7, clBlack, 1);
    }
    const QRect around(StripX(0.2, inner) - 12, middle - 10, 25, 20);
    int differing = 0, drawn = 0;
    for (int px = around.left(); px <= around.right(); ++px)
        for (int py = around.top(); py <= around.bottom(); ++py) {
            differing += image.pixel(px, py) != reference.pixel(px, py);
            drawn += QColorToColor(reference.pixelColor(px, py)) != pipe->Color();
        }
    EXPECT_GT(drawn, 20);
    EXPECT_EQ(differing, 0);

    // The edited device at its stored place in yellow.
    EXPECT_GT(ColumnsWith(image, QRect(StripX(0.5, inner) - 12, middle - 12, 25, 25), clYellow), 3);
    EXPECT_EQ(ColumnsWith(image, QRect(0, 0, Width, Height), 0x00FF00), 0); // lime is for gas pipes
}

TEST_F(DeviceEditor, TheStripTellsAnEmptyPipeAndAMissingNode)
{
    const TPipe* empty = W(1)->Pipes()[0];
    const QImage none = Render({W(1), empty, nullptr, 0.3});
    // The text sits in the middle of the inner rectangle, clear of the marker.
    const QRect centre(Width / 2 - 60, 25, 120, 20);
    EXPECT_GT(ColumnsWith(none, centre, ColorToRGB(clBtnText)), 40);
    Gate(1, 40, 0.9);
    const QImage some = Render({W(1), empty, nullptr, 0.3});
    EXPECT_EQ(ColumnsWith(some, centre, ColorToRGB(clBtnText)), 0);

    // "???" for the missing begin node, the number for the end node.
    const QImage open = Render({W(4), W(4)->Pipes()[0], nullptr, 0.3});
    const QImage closed = Render({W(1), empty, nullptr, 0.3});
    const QRect left(13, 16, 60, Height - 32);
    const int unknown = ColumnsWith(open, left, clBlack);
    const int number = ColumnsWith(closed, left, clBlack);
    EXPECT_GT(number, 2);
    EXPECT_GT(unknown, 2 * number);

    // A gas pipe in lime.
    const TPipe* gas = W(6)->Pipes()[3];
    const QImage lime = Render({W(6), gas, nullptr, 0.3});
    EXPECT_EQ(At(lime, StripX(0.9, Width - 19), 20), clLime);
}

TEST_F(DeviceEditor, NodeNumbersReadOnADarkPipe)
{
    // Black numbers on a blue pipe get a white ring; the bar is white nowhere else.
    TPipe* pipe = W(1)->Pipes()[0];
    pipe->SetDiameter(150);
    Mine().DiamColors().SetDiameterColor(150, clBlue);
    ASSERT_EQ(pipe->Color(), clBlue);
    const QImage image = Render({W(1), pipe, nullptr, 0.5});
    const QRect begin(13, 16, 40, Height - 32);
    const QRect end(Width - 53, 16, 40, Height - 32);
    for (const QRect& numbers : {begin, end}) {
        EXPECT_GT(ColumnsWith(image, numbers, clBlack), 2);
        EXPECT_GT(ColumnsWith(image, numbers, clWhite), 4);
    }
    EXPECT_EQ(ColumnsWith(image, QRect(Width / 2 - 80, 16, 60, Height - 32), clWhite), 0);

    // A device at the begin node, and the edited one with the marker at the
    // end node, leave their numbers whole: gates, and hydrants, whose
    // filled circle is the widest symbol at a node.
    for (const TDeviceKind kind : {dkGate, dkCrane}) {
        SCOPED_TRACE(kind);
        TDevice* there = CreateDevice(W(1), pipe, kind);
        there->SetNumber(40);
        there->SetPosition(0.0);
        TDevice* edited = CreateDevice(W(1), pipe, kind);
        edited->SetNumber(41);
        edited->SetPosition(1.0);
        const QImage covered = Render({W(1), pipe, edited, 1.0});
        for (const QRect& numbers : {begin, end}) {
            int ink = 0, kept = 0;
            for (int x = numbers.left(); x <= numbers.right(); ++x)
                for (int y = numbers.top(); y <= numbers.bottom(); ++y)
                    if (At(image, x, y) == clBlack) {
                        ++ink;
                        kept += At(covered, x, y) == clBlack;
                    }
            EXPECT_GT(ink, 10);
            EXPECT_EQ(kept, ink);
        }
        delete there;
        delete edited;
    }
}
