/*
 * Tests for TOptionsSample, a small mine of three nodes and two workings that is drawn as a
 * preview and selected by clicks. The fixture gives the background, workings, nodes and selection
 * distinct colours, so a pixel's colour tells which of them painted it. Draw paints the sample
 * through an image canvas into an image of the sample's own size. Selected reports the selection
 * as node numbers, plus working numbers offset by 100. The tests check node positions and links,
 * the painted colours, click selection and its tolerance, and the outline of a selected working.
 */
#include "model/schema/OptionsSample.h"

#include "model/base/Utils.h"
#include "model/canvas/PainterCanvas.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/Uzel.h"
#include "model/settings/Colors2D.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>

namespace {

constexpr TColor kBack = 0xE0E0E0, kBand = 0x202080, kUzel = 0x336699, kSelect = 0xFF00FF;

struct OptionsSample : ::testing::Test {
    TOptionsSample sample;
    TColors2D colours;

    OptionsSample()
    {
        colours.Background.Color = kBack;
        colours.Branch.Color = kBand;
        colours.Uzel.Color = kUzel;
        colours.SelectObject.Color = kSelect;
    }

    QImage Draw()
    {
        QImage image(TOptionsSample::Width, TOptionsSample::Height, QImage::Format_RGB32);
        TImageCanvas canvas(image);
        sample.Draw(canvas, colours);
        canvas.End();
        return image;
    }

    static TColor At(const QImage& image, int x, int y) { return QColorToColor(image.pixelColor(x, y)); }

    static int CountOf(const QImage& image, TColor colour)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += At(image, x, y) == colour;
        return n;
    }

    QList<int> Selected() const
    {
        QList<int> numbers; // nodes as is, workings as 100 + number
        for (int i = 0; i < 3; ++i)
            if (sample.Uzel(i)->Selected())
                numbers << sample.Uzel(i)->Number();
        for (int i = 0; i < 2; ++i)
            if (sample.Branch(i)->Selected())
                numbers << 100 + sample.Branch(i)->Number();
        return numbers;
    }
};

TEST_F(OptionsSample, TheMineOfThreeNodesAtTheirPlanPoints)
{
    const int points[3][2] = {{12, 22}, {150, 70}, {240, 22}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sample.Uzel(i)->GetX2D(), points[i][0]);
        EXPECT_EQ(sample.Uzel(i)->GetY2D(), points[i][1]);
    }
    // Node 2, the middle point, is where working 1 ends and working 2 begins.
    EXPECT_EQ(sample.Branch(0)->EndNode(), sample.Uzel(1));
    EXPECT_EQ(sample.Branch(1)->BeginNode(), sample.Uzel(1));
    EXPECT_EQ(sample.Mine().Branches().Count(), 2);
}

TEST_F(OptionsSample, PaintsBackgroundBandAndNodes)
{
    const QImage image = Draw();
    EXPECT_EQ(At(image, 5, 95), kBack);
    // On working 1 a third of the way along, clear of its labels.
    EXPECT_EQ(At(image, 53, 36), kBand);
    // Beside the centre of node 3, inside its circle.
    EXPECT_EQ(At(image, 238, 22), kUzel);
    EXPECT_EQ(CountOf(image, kSelect), 0);
}

TEST_F(OptionsSample, ClicksSelect)
{
    struct TCase {
        int X, Y;
        QList<int> Expected;
    } cases[] = {
        {150, 70, {2}}, // on node 2
        {146, 74, {2}}, // 4 pixels off in both directions
        {195, 46, {2, 3, 102}}, // on working 2: it and its nodes
        {195, 50, {2, 3, 102}}, // within 4 pixels of its line
        {60, 39, {1, 2, 101}}, // on working 1
        {5, 95, {}}, // far from both
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        // Clicking node 2 first gives every case the same prior selection. The case's own click
        // then replaces it, so a click far from everything ends with nothing selected.
        sample.Click(150, 70);
        sample.Click(c.X, c.Y);
        QList<int> got = Selected();
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.Expected);
    }
}

TEST_F(OptionsSample, SelectedWorkingIsOutlinedAndAFarClickDeselects)
{
    auto outlined = [](const QImage& image) {
        // Around working 1 a third of the way along, clear of every label.
        int n = 0;
        for (int y = 29; y <= 43; ++y)
            for (int x = 46; x <= 60; ++x)
                n += At(image, x, y) == kSelect;
        return n;
    };
    EXPECT_EQ(outlined(Draw()), 0);
    sample.Click(57, 40); // 2 pixels off its line
    // A click two pixels off working 1 still selects it. Its outline then puts at least 10 pixels
    // of the select colour into the box.
    EXPECT_GE(outlined(Draw()), 10);
    sample.Click(5, 95);
    // The far click clears the selection, so no pixel anywhere has the select colour.
    EXPECT_EQ(CountOf(Draw(), kSelect), 0);
}

} // namespace
