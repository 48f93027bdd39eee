// The parts strip drawn on its own: symbols over a pipe of their own colour
// and the dimension texts of short parts.
#include "tests/editors/pipes/PipeEditorFixture.h"

#include "model/base/NumberText.h"
#include "model/canvas/PainterCanvas.h"
#include "model/canvas/RecordingCanvas.h"
#include "model/mine/DiamColors.h"
#include "model/operations/PipeEdit.h"

#include <QImage>

using PipeStrip = PipeEditorFixture;

namespace {

constexpr int Height = 96;

int Count(const QImage& image, const QRect& region, TColor colour)
{
    int n = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            n += QColorToColor(image.pixelColor(x, y)) == colour;
    return n;
}

QRect TextRect(const TRecordedCall& call)
{
    const TSize size = FixedTextMeasure(call.Font, call.Text);
    return QRect(call.Args[0], call.Args[1], size.cx, size.cy);
}

} // namespace

TEST_F(PipeStrip, SymbolsOnAPipeOfTheirOwnColourAreRingedInAContrastingOne)
{
    // A reducer is filled red, as is the 200 mm pipe here.
    Fire(2)->SetDiameter(200);
    Mine().DiamColors().SetDiameterColor(200, clRed);
    ASSERT_EQ(Fire(2)->Color(), clRed);
    auto* reducer = new TReducer(W(2), Fire(2));
    reducer->SetPosition(0.6);
    const int width = 400;
    const int x = PipeStripX(0.6, width);
    const QRect around(x - 11, Height / 2 - 5, 23, 11);
    // Not selected the pen is black and the ring white; selected the pen
    // turns the pipe's inverse and the ring black.
    const std::pair<const TDevice*, TColor> cases[] = {{nullptr, clWhite}, {static_cast<const TDevice*>(reducer), clBlack}};
    for (auto [selected, ring] : cases) {
        QImage image(width, Height, QImage::Format_RGB32);
        {
            TImageCanvas canvas(image);
            PaintPipeStrip(canvas, width, Height, {Fire(2), plFromEnd, false, selected});
        }
        EXPECT_GT(Count(image, around, ring), 20) << (selected ? "selected" : "not selected");
        // Away from the symbol the bar keeps its colour.
        EXPECT_EQ(Count(image, around.translated(60, 0), clRed), around.width() * around.height());
    }
}

TEST_F(PipeStrip, DimensionTextsOfShortPartsNeitherMeetNorLeaveTheStrip)
{
    struct Case {
        int Width;
        std::vector<double> Devices;
    };
    // Gates next to the nodes, a reducer and its gate close to the end (as
    // on a shaft), and more short parts than one row holds.
    const Case cases[] = {
        {740, {0.01, 0.99}},
        {740, {0.005, 0.015, 0.985, 0.995}},
        {400, {0.96, 0.98}},
        {400, {0.0, 0.02, 0.04, 0.5}},
        {300, {0.8, 0.84, 0.88, 0.92, 0.96, 0.98}},
    };
    for (const Case& c : cases) {
        TPipe* pipe = Fire(2);
        pipe->SetExtent(1, 0);
        while (pipe->Devices().Count() > 0)
            delete pipe->Devices()[0];
        for (double at : c.Devices)
            (new TGate(W(2), pipe))->SetPosition(at);
        TRecordingCanvas canvas;
        PaintPipeStrip(canvas, c.Width, Height, {pipe, plThrough, true, nullptr});
        std::vector<QRect> texts;
        for (const TRecordedCall& call : canvas.CallsOf(QStringLiteral("TextOut")))
            if (call.Text.endsWith(QStringLiteral(" м")))
                texts.push_back(TextRect(call));
        // Every part of some length and the pipe itself.
        int parts = 0;
        for (int i = 0; i < pipe->PartCount(); ++i)
            parts += pipe->GetPart(i)->Length() > 0;
        const std::string what = "width " + std::to_string(c.Width) + ", " + std::to_string(c.Devices.size()) + " devices";
        ASSERT_EQ(int(texts.size()), parts + 1) << what;
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_TRUE(QRect(0, 0, c.Width, Height).contains(texts[i])) << what;
            for (size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(texts[i].intersects(texts[j])) << what << ": texts " << i << " and " << j;
        }
    }
}
