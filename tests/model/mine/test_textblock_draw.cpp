#include "model/base/ByteStream.h"
#include "model/base/Utils.h"
#include "model/canvas/RecordingCanvas.h"
#include "model/mine/Mine.h"
#include "model/mine/TextBlock2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Every character 6 px wide, lines 11 px high: "XX" measures 12 x 12, so
// with the 5 px margins the frame is 22 x 22 and its corners are exact.
TSize Metric(const TFont&, const QString& s)
{
    return TSize{int(s.size()) * 6, 11};
}

class TextBlockDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitScreenMetrics(96, 96);
        canvas.Recorder().Measure = Metric;
        // The list's own placing is the screen's; nothing here reads it.
        list.SetZoom(9);
        list.SetOrigin(TFloatPoint{-999, -999});
    }

    // Joins the list, which frees it.
    TTextBlock2D* Block(const QString& Text = QStringLiteral("XX"))
    {
        auto* b = new TTextBlock2D(&list, TPoint{10, 20}, Text, &canvas);
        list.Add(b);
        b->Font().Name = QStringLiteral("Arial");
        b->Font().Size = 8;
        b->Font().Color = clRed;
        b->SetBackColor(clYellow);
        b->SetFrameColor(clBlue);
        b->SetTransparent(false);
        b->SetNoFrame(false);
        b->Measure(canvas);
        return b;
    }

    std::string Log()
    {
        return canvas.Log().join(u'\n').toStdString();
    }

    TMine mine;
    TRecordingCanvas canvas;
    TTextBlock2DList list{&mine, true};
    TTextBlockPlacing at{TFloatPoint{}, 1};
};

} // namespace

TEST_F(TextBlockDraw, MeasuresWithTheListCanvas)
{
    TTextBlock2D* b = Block(QStringLiteral("A\r\nBBB"));
    ASSERT_EQ(b->Lines().size(), 2u);
    EXPECT_EQ(b->Width(), 18);
    EXPECT_EQ(b->Height(), 23);
    EXPECT_EQ(b->Centre(), (TFloatPoint{19, 31.5}));
    EXPECT_EQ(canvas.Font.Height(), -11); // 8 points at 96 dpi
    // The second line starts half the height below the first, down the
    // left edge.
    EXPECT_NEAR(b->Lines()[0].X, -9, 0.05);
    EXPECT_NEAR(b->Lines()[0].Y, -11.5, 0.05);
    EXPECT_NEAR(b->Lines()[1].X, -9, 0.05);
    EXPECT_NEAR(b->Lines()[1].Y, 0, 0.05);

    b->SetText(QStringLiteral("A\r\n"));
    ASSERT_EQ(b->Lines().size(), 2u);
    EXPECT_EQ(b->Lines()[1].Text, QString());
    EXPECT_EQ(b->Height(), 23);
}

TEST_F(TextBlockDraw, HitInsideStrictlyAndHandlesOnlyWhenSelected)
{
    TTextBlock2D* b = Block();
    EXPECT_TRUE(b->Selected()); // the list had a canvas
    // Frame from (5, 15) to (27, 37) on the screen.
    EXPECT_EQ(b->FrameCorners()[0], (TFloatPoint{11, -11}));
    struct Case {
        TPoint P;
        bool Inside;
    };
    const Case cases[] = {{{16, 26}, true}, {{6, 16}, true},   {{26, 36}, true},
                          {{5, 26}, false}, {{27, 26}, false}, {{16, 15}, false},
                          {{16, 37}, false}, {{40, 26}, false}};
    for (const Case& k : cases)
        EXPECT_EQ(b->HitTest(k.P, at), k.Inside) << k.P.X << "," << k.P.Y;

    EXPECT_TRUE(b->HitHandle(TPoint{5, 15}, at));
    EXPECT_TRUE(b->HitHandle(TPoint{8, 18}, at));
    EXPECT_TRUE(b->HitHandle(TPoint{29, 39}, at));
    EXPECT_FALSE(b->HitHandle(TPoint{2, 15}, at));
    EXPECT_FALSE(b->HitHandle(TPoint{16, 26}, at));
    b->SetSelected(false);
    EXPECT_FALSE(b->HitHandle(TPoint{5, 15}, at));

    // The hit tests ignore the drag offset, the drawing does not.
    b->SetDragOffset(TPoint{100, 0});
    EXPECT_TRUE(b->HitTest(TPoint{16, 26}, at));
    const TFloatRect s = b->GetScreenBounds(at);
    EXPECT_EQ(s.Left, 105 - 6);
    EXPECT_EQ(b->GetBounds(), (TFloatRect{-1, 9, 33, 43}));
    EXPECT_TRUE(b->IntersectsRect(TFloatRect{133, 0, 200, 10}, at));
    EXPECT_FALSE(b->IntersectsRect(TFloatRect{0, 0, 90, 100}, at));
}

TEST_F(TextBlockDraw, DrawsFrameTextHandlesAndCentre)
{
    TTextBlock2D* b = Block();
    canvas.Clear();
    b->Draw(canvas, at, false, EmptyRect, false, false);
    EXPECT_EQ(Log(),
              "Polygon(27,15,5,15,5,37,27,37) pen=FF0000/1/solid brush=00FFFF/solid\n"
              "TextOut(10,20) \"XX\" font=Arial/-11/0000FF/0/0 brush=00FFFF/clear\n"
              "Ellipse(24,12,31,19) pen=000000/1/solid brush=808080/solid\n"
              "Ellipse(2,12,9,19) pen=000000/1/solid brush=808080/solid\n"
              "Ellipse(2,34,9,41) pen=000000/1/solid brush=808080/solid\n"
              "Ellipse(24,34,31,41) pen=000000/1/solid brush=808080/solid\n"
              "Ellipse(14,24,19,29) pen=808080/1/solid brush=00FFFF/solid");

    // Printed in black and white: no fill, black frame and text, no
    // handles, the font in pixels of the screen's resolution times zoom.
    canvas.Clear();
    at.Zoom = 2;
    b->SetNoFrame(true);
    b->Draw(canvas, at, true, EmptyRect, false, true);
    EXPECT_EQ(Log(), "Polygon(54,30,10,30,10,74,54,74) pen=808080/1/clear brush=00FFFF/clear\n"
                     "TextOut(20,40) \"XX\" font=Arial/-21/000000/0/0 brush=00FFFF/clear");

    // Outside the clip rectangle nothing; NoClip draws all the same.
    canvas.Clear();
    b->Draw(canvas, at, true, TRect{200, 200, 300, 300}, false, false);
    EXPECT_TRUE(canvas.Calls().empty());
    b->Draw(canvas, at, true, TRect{200, 200, 300, 300}, true, false);
    EXPECT_FALSE(canvas.Calls().empty());
}

TEST_F(TextBlockDraw, SmallZoomedFontsAreNotDrawn)
{
    at.Zoom = 0.5;
    for (auto [size, drawn] : {std::pair{7, false}, std::pair{8, true}}) {
        TTextBlock2D* b = Block();
        b->Font().Size = size;
        canvas.Clear();
        b->Draw(canvas, at, false, EmptyRect, true, false);
        EXPECT_EQ(!canvas.Calls().empty(), drawn) << size;
    }
    // DrawAll draws every block as placed.
    canvas.Clear();
    list.DrawAll(canvas, at, false, false, true, EmptyRect);
    EXPECT_EQ(canvas.CallsOf(QStringLiteral("TextOut")).size(), 1u);
}

// A foreign canvas gets the blocks measured on it and placed by its own
// placing; the blocks keep their measures and the list the placing it had.
TEST_F(TextBlockDraw, DrawOntoMeasuresOnItsCanvasAndKeepsTheBlocks)
{
    TTextBlock2D* b = Block();
    b->SetSelected(true);
    const int width = b->Width();
    const TFloatPoint centre = b->Centre();
    TRecordingCanvas wide;
    wide.Recorder().Measure = [](const TFont&, const QString& s) { return TSize{int(s.size()) * 20, 30}; };
    wide.Clear();
    list.DrawOnto(wide, TTextBlockPlacing{TFloatPoint{100, 50}, 2}, false, false, true, EmptyRect);
    const auto texts = wide.CallsOf(QStringLiteral("TextOut"));
    ASSERT_EQ(texts.size(), 1u);
    // The text's top left corner (10, 20), zoomed 2 and moved by the origin
    // (the corners go through the degree tables: a pixel either way).
    EXPECT_NEAR(texts[0].Args[0], 100 + 2 * 10, 1);
    EXPECT_NEAR(texts[0].Args[1], 50 + 2 * 20, 1);
    // The frame fits the wider measure: 40 pixels of text and 5 of margin
    // each side from x = 10 reach 55, zoomed 2 and moved: 210.
    const auto frame = wide.CallsOf(QStringLiteral("Polygon"));
    ASSERT_EQ(frame.size(), 1u);
    int right = 0;
    for (size_t i = 0; i < frame[0].Args.size(); i += 2)
        right = std::max(right, frame[0].Args[i]);
    EXPECT_NEAR(right, 100 + 2 * 55, 1);
    // Handles of a selected block, as on the screen.
    EXPECT_FALSE(wide.CallsOf(QStringLiteral("Ellipse")).empty());
    EXPECT_EQ(b->Width(), width);
    EXPECT_EQ(b->Centre(), centre);
    EXPECT_EQ(list.Zoom(), 9);
    EXPECT_EQ(list.Origin(), (TFloatPoint{-999, -999}));
}

TEST_F(TextBlockDraw, AnglesAndRotationByDrag)
{
    TTextBlock2D* b = Block();
    b->SetAngle(370);
    EXPECT_EQ(b->Angle(), 10);
    b->SetAngle(-90);
    EXPECT_EQ(b->Angle(), 270);
    b->SetAngle(0);

    // From right of the centre (16, 26) to above it: a quarter turn
    // counter-clockwise on the screen.
    b->RotateByDrag(TPoint{16, 16}, TPoint{26, 26}, at);
    EXPECT_NEAR(b->Angle(), 90, 1e-9);
    EXPECT_NEAR(b->FrameCorners()[0].X, -11, 1e-9);
    EXPECT_NEAR(b->FrameCorners()[0].Y, -11, 1e-9);
    b->RotateByDrag(TPoint{26, 26}, TPoint{16, 16}, at);
    EXPECT_NEAR(b->Angle(), 0, 1e-9);
    b->RotateByDrag(TPoint{26, 26}, TPoint{16, 16}, at);
    EXPECT_NEAR(b->Angle(), 270, 1e-9);
    // The pointer on the centre turns nothing.
    b->RotateByDrag(TPoint{16, 26}, TPoint{26, 26}, at);
    EXPECT_NEAR(b->Angle(), 270, 1e-9);

    canvas.Clear();
    b->SetAngle(45.04);
    b->Draw(canvas, at, false, EmptyRect, true, false);
    EXPECT_EQ(canvas.CallsOf(QStringLiteral("TextOut")).at(0).Font.Escapement, 450);
}

TEST_F(TextBlockDraw, EmptyOrUnmeasuredBlocksAndBadStoredAnglesStayFinite)
{
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(), -1e300, 725};
    for (double angle : bad) {
        TByteWriter w;
        w.WriteI32(3);
        w.WriteI32(4);
        WriteStreamString(w, QString());
        w.WriteU32(0);
        w.WriteU32(0);
        w.WriteBool(false);
        w.WriteBool(false);
        w.WriteDouble(angle);
        WriteStreamString(w, QStringLiteral("Arial"));
        w.WriteI32(8);
        w.WriteU8(0);
        w.WriteU32(0);
        for (bool withCanvas : {true, false}) {
            TTextBlock2DList other(&mine, true);
            auto* b = new TTextBlock2D(&other, TPoint{0, 0}, QString());
            other.Add(b);
            TByteReader r(w.Data());
            b->LoadFromStream(r, withCanvas ? &canvas : nullptr);
            b->ComputeCorners();
            b->RotateByDrag(TPoint{5, 9}, TPoint{9, 5}, at);
            for (const TFloatPoint& p : b->FrameCorners())
                EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y)) << angle;
            for (const TTextBlockLine& l : b->Lines())
                EXPECT_TRUE(std::isfinite(l.X) && std::isfinite(l.Y)) << angle;
            canvas.Clear();
            b->Draw(canvas, at, false, EmptyRect, true, false);
            EXPECT_FALSE(canvas.Calls().empty());
        }
    }
}
