/*
 * Checks the device glyph painters in two ways: by rendering onto a 40×40 white image and
 * measuring the box of non-white pixels or sampling single pixels, and by drawing on a recording
 * canvas whose call log is compared with expected strings. The tests cover each painter at scales
 * 1 and 0.5, the dispatcher by kind, method and state, the overload that takes a device, the
 * surface-node and picture symbols, and the fire engine picture and its loaded metafiles.
 */
#include "model/canvas/PainterCanvas.h"
#include "model/canvas/RecordingCanvas.h"
#include "model/symbols/DeviceGlyphs.h"
#include "model/symbols/FireEnginePicture.h"
#include "tests/model/support/PipeTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// Joins the calls with newlines so a multi-call expectation can be written as one string literal.
std::string LogOf(TRecordingCanvas& C)
{
    return C.Log().join(u'\n').toStdString();
}

// Starts inside out, with Left 1000 past Right -1, so the first ink pixel sets all four edges. A
// blank image keeps these values and reports a width of -1000.
struct TBox {
    int Left = 1000, Top = 1000, Right = -1, Bottom = -1;
    int Width() const { return Right - Left + 1; }
    int Height() const { return Bottom - Top + 1; }
};

// Any pixel other than opaque white counts as ink.
TBox InkBox(const QImage& Img)
{
    TBox b;
    for (int y = 0; y < Img.height(); ++y)
        for (int x = 0; x < Img.width(); ++x)
            if (Img.pixel(x, y) != 0xFFFFFFFF) {
                b.Left = std::min(b.Left, x);
                b.Right = std::max(b.Right, x);
                b.Top = std::min(b.Top, y);
                b.Bottom = std::max(b.Bottom, y);
            }
    return b;
}

// Draws one glyph centred at (20, 20) in black with pen width 1. c.End() is called before the
// image is returned.
QImage Render(int Kind, int Method, bool State, double Scale = 1)
{
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    TImageCanvas c(img);
    DrawDeviceGlyph(Kind, Method, State, c, TPoint{20, 20}, Scale, clBlack, 1);
    c.End();
    return img;
}

// Reorders a QRgb into TColor's layout with red in the low byte, so a pure red pixel reads as
// 0x0000FF.
TColor At(const QImage& Img, int X, int Y)
{
    const QRgb c = Img.pixel(X, Y);
    return TColor(qRed(c)) | (TColor(qGreen(c)) << 8) | (TColor(qBlue(c)) << 16);
}

} // namespace

TEST(DeviceGlyphs, SizesOnAnImageAtScaleOne)
{
    // The hydrant spans x = 17 to 23 around the centre at 20, which gives a width of 7.
    const TBox hydrant = InkBox(Render(4, 0, false));
    EXPECT_EQ(hydrant.Width(), 7);
    EXPECT_EQ(hydrant.Height(), 7);
    EXPECT_EQ(hydrant.Left, 17);
    const TBox gate = InkBox(Render(3, 0, false));
    EXPECT_EQ(gate.Width(), 17);
    EXPECT_EQ(gate.Left, 12);
    const TBox pump = InkBox(Render(1, 0, false));
    EXPECT_EQ(pump.Width(), 9);
    EXPECT_EQ(pump.Height(), 9);
    // Twice the scale, twice the sizes (the circle's end pixel aside).
    EXPECT_EQ(InkBox(Render(4, 0, false, 2)).Width(), 13);
    EXPECT_EQ(InkBox(Render(3, 0, false, 2)).Width(), 33);
}

// Pixel (14, 20) lies 6 pixels left of the centre.
TEST(DeviceGlyphs, StateColoursFillTheSymbols)
{
    // Inside the reducer's triangle near its base, and in the gate's left
    // triangle.
    EXPECT_EQ(At(Render(2, 0, true), 14, 20), GlyphStateColor);
    EXPECT_EQ(At(Render(2, 0, false), 14, 20), GlyphNormalColor);
    EXPECT_EQ(At(Render(3, 0, true), 14, 20), TColor(0xFF5000));
    EXPECT_EQ(At(Render(3, 0, false), 14, 20), TColor(0x0000FF));
    EXPECT_EQ(At(Render(4, 0, true), 20, 20), TColor(0xFF5000));
    // A pump looks the same whether it runs or not.
    EXPECT_EQ(Render(1, 0, true), Render(1, 0, false));
}

// The brush style is set to bsDiagCross before each painter and checked afterwards, so each
// painter must leave the brush clear. The flag flips direction: reducer flag 1 puts the bar at x =
// 28 and flag 0 at x = 12.
TEST(DeviceGlyphs, EveryPainterAtScaleOne)
{
    struct Case {
        TSymbolPainter Painter;
        int Flag;
        const char* Log;
    };
    const Case cases[] = {
        {DrawHydrantSymbol, 0, "Ellipse(17,17,24,24) pen=000000/1/solid brush=0000FF/solid"},
        {DrawWaterCurtainSymbol, 0,
         "LineTo(24,14,16,14) pen=000000/1/solid\n"
         "LineTo(16,14,16,26) pen=000000/1/solid\n"
         "LineTo(16,26,24,26) pen=000000/1/solid\n"
         "LineTo(24,20,16,20) pen=000000/1/solid\n"
         "Rectangle(23,13,26,16) pen=000000/1/solid brush=0000FF/solid\n"
         "Rectangle(23,19,26,22) pen=000000/1/solid brush=0000FF/solid\n"
         "Rectangle(23,25,26,28) pen=000000/1/solid brush=0000FF/solid"},
        {DrawFireUnitSymbol, 0,
         "Polygon(13,20,20,27,27,20,20,13) pen=000000/1/solid brush=FFFFFF/solid\n"
         "Ellipse(18,18,23,23) pen=000000/1/solid brush=0000FF/solid"},
        {DrawTechNeedsSymbol, 0,
         "LineTo(26,14,20,20) pen=000000/1/solid\n"
         "LineTo(20,20,26,26) pen=000000/1/solid\n"
         "Ellipse(17,17,24,24) pen=000000/1/solid brush=0000FF/solid"},
        {DrawGateSymbol, 0,
         "LineTo(20,17,20,23) pen=000000/1/solid\n"
         "Polygon(28,23,12,17,12,23,28,17) pen=000000/1/solid brush=0000FF/solid"},
        {DrawReducerSymbol, 1,
         "LineTo(28,17,28,24) pen=000000/1/solid\n"
         "Polygon(12,23,12,17,28,20) pen=000000/1/solid brush=0000FF/solid"},
        {DrawReducerSymbol, 0,
         "LineTo(12,17,12,24) pen=000000/1/solid\n"
         "Polygon(28,23,28,17,12,20) pen=000000/1/solid brush=0000FF/solid"},
        {DrawPumpSymbol, 1,
         "Ellipse(16,16,25,25) pen=000000/1/solid brush=FFFFFF/solid\n"
         "LineTo(24,20,18,20) pen=000000/1/solid\n"
         "Polygon(16,20,20,18,20,22) pen=000000/1/solid brush=000000/solid"},
        {DrawPumpSymbol, 0,
         "Ellipse(16,16,25,25) pen=000000/1/solid brush=FFFFFF/solid\n"
         "LineTo(16,20,22,20) pen=000000/1/solid\n"
         "Polygon(24,20,20,18,20,22) pen=000000/1/solid brush=000000/solid"},
        {DrawJetBreakTankSymbol, 0,
         "Rectangle(16,15,25,26) pen=000000/0/solid brush=FFFFFF/solid\n"
         "Rectangle(16,20,25,26) pen=000000/0/solid brush=FF0000/solid"},
        {DrawVacuumPumpSymbol, 0, "Ellipse(18,18,23,23) pen=008000/1/solid brush=FFFFFF/solid"},
        {DrawSlitSymbol, 0,
         "LineTo(20,26,26,14) pen=008000/1/solid\n"
         "LineTo(20,26,14,14) pen=008000/1/solid\n"
         "LineTo(20,26,20,14) pen=008000/1/solid"},
        {DrawConnectionSymbol, 0, "LineTo(20,17,20,23) pen=008000/2/solid"},
        {DrawNumberDevSymbol, 0, "Ellipse(17,17,24,24) pen=008000/1/solid brush=008000/solid"},
    };
    for (const Case& k : cases) {
        TRecordingCanvas c;
        c.Brush.Style = bsDiagCross;
        k.Painter(c, 20, 20, 1, GlyphNormalColor, clBlack, k.Flag, 1.0);
        EXPECT_EQ(LogOf(c), k.Log);
        EXPECT_EQ(c.Brush.Style, bsClear);
    }
}

// The four painters log 1 + 2 + 3 + 2 calls, compared below in drawing order by their arguments
// only.
TEST(DeviceGlyphs, HalfScaleHalvesTheSizes)
{
    TRecordingCanvas c;
    DrawHydrantSymbol(c, 20, 20, 1, GlyphNormalColor, clBlack, 0, 0.5);
    DrawGateSymbol(c, 20, 20, 1, GlyphNormalColor, clBlack, 0, 0.5);
    DrawPumpSymbol(c, 20, 20, 1, GlyphNormalColor, clBlack, 1, 0.5);
    // The fire unit's diamond halves to Round(3.5) = 4, its dot keeps
    // radius 2.
    DrawFireUnitSymbol(c, 20, 20, 1, GlyphNormalColor, clBlack, 0, 0.5);
    std::vector<std::vector<int>> args;
    for (const TRecordedCall& k : c.Calls())
        args.push_back(k.Args);
    EXPECT_EQ(args, (std::vector<std::vector<int>>{
                        {18, 18, 23, 23},
                        {20, 18, 20, 22},
                        {24, 22, 16, 18, 16, 22, 24, 18},
                        {18, 18, 23, 23},
                        {22, 20, 19, 20},
                        {18, 20, 20, 19, 20, 21},
                        {16, 20, 20, 24, 24, 20, 20, 16},
                        {18, 18, 23, 23},
                    }));
    // Half the pen width for the tank: Round(0.5) = 0, Round(1.5) = 2.
    for (auto [pen, expected] : {std::pair{1, 0}, std::pair{3, 2}}) {
        TRecordingCanvas t;
        DrawJetBreakTankSymbol(t, 0, 0, pen, 0, 0, 0, 1);
        EXPECT_EQ(t.Calls().at(0).Pen.Width, expected);
    }
}

// The pen is clRed with width 2. Water devices draw with it as given. Kinds 6 to 9 draw in 008000,
// with kind 8's width doubled to 4, and the tank draws in black at width 1. An empty FirstCall
// means no calls were recorded, as for crane methods 4 and 255, kinds 0, 10, 11 and 0x8A.
TEST(DeviceGlyphs, DispatcherPicksPainterColourAndDirection)
{
    struct Case {
        int Kind, Method;
        bool State;
        const char* FirstCall; // empty: nothing drawn
    };
    const Case cases[] = {
        {1, 0, true, "Ellipse(16,16,25,25) pen=0000FF/2/solid brush=FFFFFF/solid"},
        {0x82, 0, true, "LineTo(28,17,28,24) pen=0000FF/2/solid"},
        {3, 0, true, "LineTo(20,17,20,23) pen=0000FF/2/solid"},
        {4, 0, true, "Ellipse(17,17,24,24) pen=0000FF/2/solid brush=FF5000/solid"},
        {4, 0, false, "Ellipse(17,17,24,24) pen=0000FF/2/solid brush=0000FF/solid"},
        {4, 1, false, "LineTo(24,14,16,14) pen=0000FF/2/solid"},
        {4, 2, false, "Polygon(13,20,20,27,27,20,20,13) pen=0000FF/2/solid brush=FFFFFF/solid"},
        {4, 3, false, "LineTo(26,14,20,20) pen=0000FF/2/solid"},
        {5, 0, false, "Rectangle(16,15,25,26) pen=000000/1/solid brush=FFFFFF/solid"},
        {6, 0, false, "Ellipse(18,18,23,23) pen=008000/2/solid brush=FFFFFF/solid"},
        {7, 0, false, "LineTo(20,26,26,14) pen=008000/2/solid"},
        {8, 0, false, "LineTo(20,17,20,23) pen=008000/4/solid"},
        {9, 0, false, "Ellipse(17,17,24,24) pen=008000/2/solid brush=008000/solid"},
        {4, 4, true, ""},
        {4, 255, false, ""},
        {10, 0, false, ""},
        {0x8A, 0, false, ""},
        {0, 0, false, ""},
        {11, 0, false, ""},
    };
    for (const Case& k : cases) {
        TRecordingCanvas c;
        DrawDeviceGlyph(k.Kind, k.Method, k.State, c, TPoint{20, 20}, 1, clRed, 2);
        const QStringList log = c.Log();
        EXPECT_EQ(log.isEmpty() ? std::string() : log.first().toStdString(), k.FirstCall)
            << k.Kind << "/" << k.Method;
    }
    // The reducer's fill follows its state; the pump's arrow points left.
    TRecordingCanvas c;
    DrawDeviceGlyph(2, 0, true, c, TPoint{20, 20}, 1, clBlack, 1);
    EXPECT_EQ(c.Calls().at(1).Brush.Color, GlyphStateColor);
    c.Clear();
    DrawDeviceGlyph(2, 0, false, c, TPoint{20, 20}, 1, clBlack, 1);
    EXPECT_EQ(c.Calls().at(1).Brush.Color, GlyphNormalColor);
    c.Clear();
    DrawDeviceGlyph(1, 0, false, c, TPoint{20, 20}, 1, clBlack, 1);
    EXPECT_EQ(c.Calls().at(2).Args.at(0), 16);
}

// The crane with consumption on, the closed gate and the pump that is off must all draw like state
// true, and the new reducer like state false. The crane must also draw like method 1.
TEST(DeviceGlyphs, ADeviceGivesItsKindMethodAndState)
{
    TPipeMine m;
    auto* crane = new TCrane(m.w, m.Fire());
    crane->SetMethod(1);
    crane->SetConsumptionOn(true);
    auto* gate = new TGate(m.w, m.Fire());
    gate->SetClosed(true);
    auto* pump = new TPump(m.w, m.Fire());
    pump->SetOff(true);
    auto* reducer = new TReducer(m.w, m.Fire());
    const TDevice* devices[] = {crane, gate, pump, reducer};
    for (const TDevice* d : devices) {
        SCOPED_TRACE(d->GetKind());
        TRecordingCanvas byDevice, byKind;
        DrawDeviceGlyph(*d, byDevice, TPoint{20, 20}, 1, clBlack, 1);
        const int method = d == crane ? 1 : 0;
        DrawDeviceGlyph(d->GetKind(), method, d != reducer, byKind, TPoint{20, 20}, 1, clBlack, 1);
        EXPECT_EQ(LogOf(byDevice), LogOf(byKind));
        EXPECT_FALSE(byDevice.Log().isEmpty());
    }
}

// The surface node is a radius-5 circle with a filled chord.
TEST(DeviceGlyphs, SurfaceNodeAndPictureSymbols)
{
    TRecordingCanvas c;
    DrawSurfaceNodeSymbol(c, TPoint{20, 20}, 1);
    EXPECT_EQ(LogOf(c), "Ellipse(15,15,25,25) pen=000000/1/solid brush=FFFFFF/solid\n"
                        "Chord(15,15,24,24,24,15,15,24) pen=000000/1/solid brush=000000/solid");

    c.Clear();
    TFireEnginePicture engine;
    EXPECT_EQ(engine.Width(), 38);
    EXPECT_EQ(engine.Height(), 23);
    // Drawing the 38×23 picture at scale 1 logs a 20×12 rectangle, and the picture's own size is
    // changed to 20×12.
    DrawPictureSymbol(c, TPoint{20, 20}, engine, 1);
    EXPECT_EQ(LogOf(c), "Draw(10,14,30,26) \"EMF1\"");
    EXPECT_EQ(engine.Width(), 20);
    EXPECT_EQ(engine.Height(), 12);

    // Nothing for a picture without width or one that would vanish; its
    // size is kept for the next call.
    c.Clear();
    TBitmap flat(0, 10);
    DrawPictureSymbol(c, TPoint{20, 20}, flat, 1);
    TFireEnginePicture tiny;
    DrawPictureSymbol(c, TPoint{20, 20}, tiny, 0.01);
    EXPECT_TRUE(c.Calls().empty());
    EXPECT_EQ(tiny.Width(), 38);
    EXPECT_EQ(tiny.Height(), 23);
}

// Both the selected and the plain picture, drawn at (5, 5), must keep their ink inside the 38×23
// box and be more than 30 pixels wide.
TEST(FireEnginePicture, PaintsInsideItsRectangleOnly)
{
    for (bool selected : {false, true}) {
        QImage img(60, 40, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            TImageCanvas c(img);
            TFireEnginePicture p(selected);
            c.Draw(5, 5, p);
        }
        const TBox b = InkBox(img);
        EXPECT_GE(b.Left, 5);
        EXPECT_GE(b.Top, 5);
        EXPECT_LE(b.Right, 5 + 37);
        EXPECT_LE(b.Bottom, 5 + 22);
        EXPECT_GT(b.Width(), 30);
    }
}

// The committed resources are what the generator draws now, and both load.
TEST(FireEnginePicture, ResourcesAreTheGeneratorsPictures)
{
    // Freeing first makes the test check a fresh load. Each picture's bytes must match the
    // generator's output, and each must carry its name and a frame of 0, 0, 993, 612.
    FreeFireMachineMetafiles();
    LoadFireMachineMetafiles();
    for (bool selected : {false, true}) {
        const TMetafile& p = FireMachineMetafile(selected);
        EXPECT_EQ(p.Bytes(), FireEngineMetafileBytes(selected)) << selected;
        EXPECT_EQ(p.Name(), selected ? QStringLiteral("EMF2") : QStringLiteral("EMF1"));
        EXPECT_EQ(p.Header().Frame, (TRect{0, 0, 993, 612}));
    }
}
