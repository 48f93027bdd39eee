/*
 * Tests for TMapPicture, which paints the overview map of a schema document. MapScene connects a
 * TDocumentState to a 620 x 400 TSchemaView. Its Update rebuilds the view input, computes the
 * extent and viewport with TMapGeometry, resizes the picture only when the size differs, and
 * paints. The tests then read pixel colours at points placed with MapTransform. They cover the
 * field, border and frame colours, and working colours decided by layers, plan positions and the
 * pipe filter. They also cover text blocks, empty or unbound documents, and the cached layer,
 * whose build count rises on the tested changes but not on panning, while its image must match one
 * painted with UseCache off.
 */
#include "model/schema/MapPaint.h"

#include "model/base/Utils.h"
#include "model/mine/Layers.h"
#include "model/mine/Pipe.h"
#include "model/mine/TextBlock2D.h"
#include "model/schema/SchemaView.h"
#include "tests/model/schema/SchemaTestSupport.h"
#include "tests/support/SampleMine.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>

namespace {

// Pixels are compared as TColor so that they can be checked against the cl constants and
// MapFieldColor.
TColor At(const QImage& Image, int X, int Y)
{
    return QColorToColor(Image.pixelColor(X, Y));
}

int Round(double V)
{
    return int(std::nearbyint(V));
}

// Rounds each edge to the nearest pixel so that probes can be placed on the extent and frame
// edges.
TRect Rounded(const TFloatRect& R)
{
    return {Round(R.Left), Round(R.Top), Round(R.Right), Round(R.Bottom)};
}

// A document bound to a schema view of 620 x 400 and its map.
struct MapScene {
    // The map is 300 x 300 by default. The client size is set here, before Bind, so that
    // UpdateScrollBars works from 620 x 400.
    explicit MapScene(int Width = 300, int Height = 300) : width(Width), height(Height)
    {
        view.ClientWidth = 620;
        view.ClientHeight = 400;
    }
    // Call this after filling the document: it connects the document to the view and then sets the
    // scroll bars for it.
    void Bind()
    {
        view.SetDocument(&doc);
        view.UpdateScrollBars();
    }
    void Update(TMapPicture& Picture)
    {
        // The input is read from the view on each update, so scroll, zoom and settings changed
        // since the last call are taken into account.
        input = MapViewInput(view);
        map.ComputeMapExtent(input, width, height);
        map.ComputeMapViewport(input);
        // Because the size is set only when it differs, the "resize" step is the only one in the
        // cache test that changes the picture's size.
        if (Picture.Width() != width || Picture.Height() != height)
            Picture.SetSize(width, height);
        Picture.PaintMap(view.Document(), map, input, int(view.PipeKind), view.Settings);
    }
    const QImage& Paint()
    {
        Update(picture);
        return picture.Image();
    }
    // The map pixel of a 2D point.
    TPoint MapPoint(double X2D, double Y2D) const
    {
        // Uses the geometry and input left by the last Update, so call Update or Paint first.
        const TMapTransform t = MapTransform(map, input);
        return {Round(t.OriginX + X2D * t.Scale), Round(t.OriginY + Y2D * t.Scale)};
    }
    TPoint Middle(const TBranch* W) const
    {
        return MapPoint((W->BeginNode()->GetX2D() + W->EndNode()->GetX2D()) / 2,
                        (W->BeginNode()->GetY2D() + W->EndNode()->GetY2D()) / 2);
    }

    TDocumentState doc;
    TSchemaView view;
    // This is declared after view, so it binds to the view's Settings only once the view has been
    // constructed. The tests change display parameters through it.
    TSettingsParams params{view.Settings};
    TMapViewInput input;
    TMapGeometry map;
    TMapPicture picture;
    int width, height;
};

TEST(MapPaint, FieldViewportAndFrameColours)
{
    MapScene m;
    AddUzelAt(m.doc, 1, 0, 0);
    AddUzelAt(m.doc, 2, 3000, 2000);
    AddBranch(m.doc, 1, 1, 2);
    m.params.Params.VisibleObjects = 0;
    m.Bind();
    // Scrolling away from the origin places the frame inside the field, with field to its right,
    // which the last probe needs.
    m.view.ScrollTo(1000, 800);
    const QImage& image = m.Paint();
    const TRect e = Rounded(m.map.MapExtent), v = Rounded(m.map.MapViewport);
    ASSERT_GT(e.Top, 5);
    ASSERT_GT(v.Right - v.Left, 6);
    EXPECT_EQ(MapFieldColor(), 0xD9D9D9u);
    // Outside the extent, the button-face background is left as it is.
    EXPECT_EQ(At(image, 150, 1), ColorToRGB(clBtnFace));
    // The working runs from the top-left corner to the bottom-right one.
    EXPECT_EQ(At(image, e.Left + 2, e.Bottom - 3), MapFieldColor());
    // Two pixels in is plain field, so this black pixel is the field's left border, not the
    // working.
    EXPECT_EQ(At(image, e.Left, e.Bottom - 3), clBlack);
    EXPECT_EQ(At(image, 150, e.Top - 1), ColorToRGB(clBtnFace));
    EXPECT_EQ(At(image, (e.Left + e.Right) / 2, e.Top), clBlack);
    EXPECT_EQ(At(image, (v.Left + v.Right) / 2, (v.Top + v.Bottom) / 2 + 2), clWhite);
    // The red frame covers columns Left to Right - 1, and column Right is field again.
    EXPECT_EQ(At(image, v.Left, (v.Top + v.Bottom) / 2), clRed);
    EXPECT_EQ(At(image, v.Right - 1, (v.Top + v.Bottom) / 2), clRed);
    EXPECT_EQ(At(image, v.Right, (v.Top + v.Bottom) / 2), MapFieldColor());
}

TEST(MapPaint, WorkingsTheSchemaWouldNotShowAreSilver)
{
    // In the plain and visible-seam cases the first working stays black. The other cases hide it
    // from the schema by a layer, a plan position or the pipe filter, and then expect silver.
    const struct {
        const char* name;
        std::function<void(MapScene&, TBranch*)> setUp;
        TColor colour;
    } cases[] = {
        {"plain", [](MapScene&, TBranch*) {}, clBlack},
        {"visible seam",
         [](MapScene& m, TBranch* w) {
             // The layer is created on the mine, and the working takes index 0, the first layer.
             new TLayer(&m.doc.Mine());
             w->SetLayerIndex(0);
         },
         clBlack},
        {"hidden seam",
         [](MapScene& m, TBranch* w) {
             (new TLayer(&m.doc.Mine()))->SetVisible(false);
             w->SetLayerIndex(0);
         },
         clSilver},
        {"hidden plan position",
         [](MapScene& m, TBranch* w) {
             (new TPLFPosition(&m.doc.Mine()))->SetVisible(false);
             w->SetPLFIndex(0);
         },
         clSilver},
        {"only pipes, none laid", [](MapScene& m, TBranch*) { m.params.Params.OnlyDuct = true; }, clSilver},
        {"only pipes, fire pipe laid",
         [](MapScene& m, TBranch* w) {
             m.params.Params.OnlyDuct = true;
             // With the working's first pipe laid, the OnlyDuct filter keeps the working black
             // while PipeKind is left as it is.
             static_cast<TWaterPipe*>(w->Pipes()[0])->SetPresent(true);
         },
         clBlack},
        {"only pipes, another pipe shown",
         [](MapScene& m, TBranch* w) {
             m.params.Params.OnlyDuct = true;
             static_cast<TWaterPipe*>(w->Pipes()[0])->SetPresent(true);
             // After PipeKind is switched to Water, the same laid pipe no longer keeps the
             // working, and it turns silver.
             m.view.PipeKind = TSchemaPipe::Water;
         },
         clSilver},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MapScene m;
        AddUzelAt(m.doc, 1, 0, 0);
        AddUzelAt(m.doc, 2, 400, 0);
        AddUzelAt(m.doc, 3, 400, 300);
        TBranch* w = AddBranch(m.doc, 1, 1, 2);
        AddBranch(m.doc, 2, 2, 3);
        c.setUp(m, w);
        m.Bind();
        const QImage& image = m.Paint();
        const TPoint p = m.Middle(w);
        EXPECT_EQ(At(image, p.X, p.Y), c.colour);
        // The second working has no layer, position or laid pipe, so it is black unless only pipes
        // are shown.
        const TPoint q = m.Middle(m.doc.Mine().Branches()[1]);
        EXPECT_EQ(At(image, q.X, q.Y), m.params.Params.OnlyDuct ? clSilver : clBlack);
    }
}

TEST(MapPaint, TextBlocksAreSilverBoxesWhileShown)
{
    for (const bool shown : {true, false}) {
        MapScene m;
        AddUzelAt(m.doc, 1, 0, 0);
        AddUzelAt(m.doc, 2, 600, 400);
        AddBranch(m.doc, 1, 1, 2);
        // The block is created on the mine's list and added to it. Its bounds give the point to
        // probe.
        auto* block = new TTextBlock2D(&m.doc.Mine().TextBlocks(), {100, 300}, QStringLiteral("Насосная"));
        m.doc.Mine().TextBlocks().Add(block);
        m.params.Params.TextBlockVisible = shown;
        m.Bind();
        const QImage& image = m.Paint();
        const TFloatRect r = block->GetBounds();
        const TPoint c = m.MapPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        SCOPED_TRACE(shown);
        // The block's centre is silver exactly when text blocks are shown.
        EXPECT_EQ(At(image, c.X, c.Y) == clSilver, shown);
    }
}

TEST(MapPaint, EmptyAndDegenerateSchemasDrawFieldAndFrame)
{
    const struct {
        const char* name;
        std::function<void(MapScene&)> setUp;
        bool bind;
    } cases[] = {
        {"empty mine", [](MapScene&) {}, true},
        {"one node", [](MapScene& m) { AddUzelAt(m.doc, 1, 50, 50); }, true},
        {"zero height",
         [](MapScene& m) {
             AddUzelAt(m.doc, 1, 0, 0);
             AddUzelAt(m.doc, 2, 900, 0);
             AddBranch(m.doc, 1, 1, 2);
         },
         true},
        {"no document", [](MapScene&) {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The map is 200 x 150, and every case must still produce an image of that size.
        MapScene m(200, 150);
        c.setUp(m);
        if (c.bind)
            m.Bind();
        const QImage& image = m.Paint();
        ASSERT_EQ(image.size(), QSize(200, 150));
        // With no bound document the scale is 0 and only the button-face background is drawn.
        if (!c.bind) {
            EXPECT_EQ(m.map.MapScale, 0);
            EXPECT_EQ(At(image, 5, 5), ColorToRGB(clBtnFace));
            continue;
        }
        const TRect v = Rounded(m.map.MapViewport);
        // Every bound case shows the red edge of the frame and an inside that is not button face.
        EXPECT_EQ(At(image, v.Left, (v.Top + v.Bottom) / 2), clRed);
        EXPECT_NE(At(image, (v.Left + v.Right) / 2, (v.Top + v.Bottom) / 2 + 3), ColorToRGB(clBtnFace));
    }
}

TEST(MapPaint, CachedLayerGivesTheSameImageAndIsKeptWhilePanning)
{
    MapScene m(300, 200);
    // A sample mine plus one text block gives the layer content worth comparing.
    FillSampleMine(m.doc, 240);
    auto* block = new TTextBlock2D(&m.doc.Mine().TextBlocks(), {300, 120}, QStringLiteral("Склад"));
    m.doc.Mine().TextBlocks().Add(block);
    m.Bind();
    // Zoom 2 opens a scroll range, so the panning steps really move the frame.
    m.view.SetZoom(2);
    m.view.UpdateScrollBars();
    // This second picture has the cache off and serves as the reference image for each step.
    TMapPicture direct;
    direct.UseCache = false;

    const struct {
        const char* name;
        std::function<void()> step;
        bool rebuilds;
    } steps[] = {
        {"first", [] {}, true},
        {"pan", [&] { m.view.ScrollTo(700, 300); }, false},
        {"pan again", [&] { m.view.ScrollTo(40, 900); }, false},
        {"zoom",
         [&] {
             m.view.SetZoom(3);
             m.view.UpdateScrollBars();
         },
         true},
        {"seam hidden", [&] { m.doc.Mine().Layers()[0]->SetVisible(false); }, true},
        {"seam shown", [&] { m.doc.Mine().Layers()[0]->SetVisible(true); }, true},
        {"resize", [&] { m.width = 260; }, true},
        {"node moved", [&] { m.doc.Mine().Uzels()[5]->SetY2D(m.doc.Mine().Uzels()[5]->GetY2D() + 90); },
         true},
        {"only pipes", [&] { m.params.Params.OnlyDuct = true; }, true},
        {"text blocks hidden", [&] { m.params.Params.TextBlockVisible = false; }, true},
        {"pipe kind", [&] { m.view.PipeKind = TSchemaPipe::Air; }, true},
        {"nothing changed", [] {}, false},
    };
    // The steps run in order and their changes add up. After each step both pictures are updated
    // once. The cached picture must rebuild its layer exactly once on the marked steps, and not at
    // all on panning or when nothing changed.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.step();
        const int builds = m.picture.LayerBuilds();
        m.Update(m.picture);
        m.Update(direct);
        EXPECT_EQ(m.picture.LayerBuilds() - builds, s.rebuilds ? 1 : 0);
        // QImage equality is pixel by pixel, so the cached path must match the direct one exactly.
        EXPECT_EQ(m.picture.Image(), direct.Image());
    }
}

// Whatever field of the display settings changes, the cached layer is drawn
// anew, and the cached picture stays the one drawn without the cache.
TEST(MapPaint, EveryFieldOfTheSettingsRebuildsTheLayer)
{
    MapScene m(300, 200);
    FillSampleMine(m.doc, 60);
    auto* block = new TTextBlock2D(&m.doc.Mine().TextBlocks(), {300, 120}, QStringLiteral("Склад"));
    m.doc.Mine().TextBlocks().Add(block);
    m.Bind();
    TMapPicture direct;
    direct.UseCache = false;
    // In each field's two passes the field is first changed from base and then set back to base.
    // Both passes therefore differ from the update before, which is why both expect exactly one
    // rebuild.
    const TSchemaSettings base = m.view.Settings;
    // This first update builds the layer, so the counts in the loop do not include the first
    // build.
    m.Update(m.picture);
    for (const TSchemaSettingsField& f : SchemaSettingsFields()) {
        SCOPED_TRACE(f.Name.toStdString());
        for (bool changed : {true, false}) {
            m.view.Settings = base;
            if (changed)
                f.Change(m.view.Settings);
            const int builds = m.picture.LayerBuilds();
            m.Update(m.picture);
            m.Update(direct);
            EXPECT_EQ(m.picture.LayerBuilds() - builds, 1);
            EXPECT_EQ(m.picture.Image(), direct.Image());
        }
    }
}

} // namespace
