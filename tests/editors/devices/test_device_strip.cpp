// The strip's picture, probed pixel by pixel on a rendered image.
#include "tests/editors/devices/DeviceEditorFixture.h"

#include "model/base/FontStyle.h"
#include "model/canvas/PainterCanvas.h"
#include "model/mine/DiamColors.h"
#include "model/symbols/DeviceGlyphs.h"

#include <QImage>

#include <algorithm>
#include <vector>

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

// The black pixels of a text in the strip's number font, from its top-left.
std::vector<QPoint> NumberInk(const QString& text)
{
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    TImageCanvas canvas(image);
    canvas.Font.Style = FontStyle::Bold;
    canvas.Font.Color = clBlack;
    canvas.Brush.Style = bsClear;
    canvas.TextOut(10, 10, text);
    canvas.End();
    std::vector<QPoint> ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (At(image, x, y) == clBlack)
                ink.push_back(QPoint(x, y));
    return ink;
}

// Where the text's ink stands whole in the zone with a clear margin round
// it: within 2 pixels left and right and 1 above and below only its ring
// (white) and the pipe. The left edge of its ink, or -1.
int ReadableAt(const QImage& image, const QString& text, const QRect& zone, TColor pipe)
{
    const std::vector<QPoint> ink = NumberInk(text);
    if (ink.empty())
        return -1;
    QRect box;
    for (const QPoint& p : ink)
        box |= QRect(p, QSize(1, 1));
    for (int y = zone.top(); y <= zone.bottom(); ++y)
        for (int x = zone.left(); x <= zone.right(); ++x) {
            const QPoint shift(x - box.left(), y - box.top());
            const bool whole = std::all_of(ink.begin(), ink.end(), [&](const QPoint& p) {
                const QPoint q = p + shift;
                return image.rect().contains(q) && At(image, q.x(), q.y()) == clBlack;
            });
            if (!whole)
                continue;
            const QRect around = box.translated(shift).adjusted(-2, -1, 2, 1);
            if (!image.rect().contains(around))
                continue;
            bool clear = true;
            for (int py = around.top(); py <= around.bottom() && clear; ++py)
                for (int px = around.left(); px <= around.right() && clear; ++px) {
                    const TColor c = At(image, px, py);
                    const bool own = std::find(ink.begin(), ink.end(), QPoint(px, py) - shift) != ink.end();
                    clear = own || c == clWhite || c == pipe;
                }
            if (clear)
                return x;
        }
    return -1;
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
    // end node, leave their numbers whole and clear of them: gates, and
    // hydrants, whose filled circle is the widest symbol at a node.
    const QRect beginZone(11, 16, 60, Height - 32);
    const QRect endZone(Width - 71, 16, 60, Height - 32);
    for (const TDeviceKind kind : {dkGate, dkCrane}) {
        SCOPED_TRACE(kind);
        TDevice* there = CreateDevice(W(1), pipe, kind);
        there->SetNumber(40);
        there->SetPosition(0.0);
        TDevice* edited = CreateDevice(W(1), pipe, kind);
        edited->SetNumber(41);
        edited->SetPosition(1.0);
        const QImage covered = Render({W(1), pipe, edited, 1.0});
        EXPECT_GE(ReadableAt(covered, QStringLiteral("1"), beginZone, clBlue), beginZone.left());
        EXPECT_GE(ReadableAt(covered, QStringLiteral("2"), endZone, clBlue), endZone.left());
        delete there;
        delete edited;
    }
}

TEST_F(DeviceEditor, NodeNumbersStandClearOfTheSymbolsAtTheNodes)
{
    // Every symbol a water pipe can carry at either node, with the edited
    // device and its marker at a node or away from both: the numbers stand
    // whole with nothing else in their margin, near their ends.
    TPipe* pipe = W(1)->Pipes()[0];
    constexpr TColor Pipe = 0x40A040;
    pipe->SetDiameter(150);
    Mine().DiamColors().SetDiameterColor(150, Pipe);
    ASSERT_EQ(pipe->Color(), Pipe);
    struct Case {
        TDeviceKind Kind;
        int Method; // of a crane
    };
    const Case cases[] = {{dkPump, 0},  {dkReducer, 0}, {dkGate, 0},          {dkCrane, 0}, {dkCrane, 1},
                          {dkCrane, 2}, {dkCrane, 3},   {dkJetBreakTank, 0}, {dkFireMachine, 0}};
    const int inner = Width - 19;
    const QRect beginZone(11, 16, 60, Height - 32);
    const QRect endZone(Width - 71, 16, 60, Height - 32);
    for (const Case& c : cases) {
        auto make = [&](int number, double position) {
            TDevice* d = CreateDevice(W(1), pipe, c.Kind);
            d->SetNumber(number);
            d->SetPosition(position);
            if (auto* crane = dynamic_cast<TCrane*>(d))
                crane->SetMethod(std::uint8_t(c.Method));
            return d;
        };
        TDevice* atBegin = make(40, 0.0);
        TDevice* atEnd = make(41, 1.0);
        TDevice* away = make(42, 0.5);
        const struct {
            const TDevice* Edited;
            double Marker;
        } scenes[] = {{nullptr, 0.5}, {atBegin, 0.0}, {atEnd, 1.0}, {away, 0.0}, {away, 1.0}};
        for (const auto& s : scenes) {
            SCOPED_TRACE(testing::Message() << "kind " << int(c.Kind) << " method " << c.Method << " edited "
                                            << (s.Edited ? s.Edited->Number() : 0) << " at " << s.Marker);
            const QImage image = Render({W(1), pipe, s.Edited, s.Marker});
            const int begin = ReadableAt(image, QStringLiteral("1"), beginZone, Pipe);
            EXPECT_GE(begin, beginZone.left());
            const int end = ReadableAt(image, QStringLiteral("2"), endZone, Pipe);
            EXPECT_GE(end, endZone.left());
            // Beside the symbol at the node, not far into the working.
            EXPECT_LT(begin, StripX(0, inner) + 40);
            EXPECT_GT(end, StripX(1, inner) - 45);
        }
        delete atBegin;
        delete atEnd;
        delete away;
    }

    // With nothing at the nodes they keep their places at the ends.
    const QImage plain = Render({W(1), pipe, nullptr, 0.5});
    const int begin = ReadableAt(plain, QStringLiteral("1"), beginZone, Pipe);
    EXPECT_GE(begin, 13);
    EXPECT_LE(begin, 15);
}
