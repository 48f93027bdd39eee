/*
 * These tests cover the enhanced-metafile writer and reader. Written records a scene through
 * TMetafileCanvas into bytes, Played parses them with TMetafile and plays them 1:1 into a white
 * image, and Direct paints the same scene straight into an image; the two images must match pixel
 * for pixel. Further tests check the header fields, the handle ranges and the record types
 * produced, check that each kind of damaged file throws EMetafileError, and check that coordinates
 * at the integer limits clamp when played. U32 and SetU32 read and patch 32-bit fields at byte
 * offsets.
 */
#include "model/canvas/Metafile.h"

#include "model/canvas/PainterCanvas.h"
#include "model/canvas/RecordingCanvas.h"
#include "model/symbols/FireEnginePicture.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cstring>
#include <functional>
#include <limits>

namespace {

using TScene = std::function<void(TCanvas&)>;

// W and H size the metafile, the blank images and the play rectangle, so played and direct output
// line up exactly.
constexpr int W = 120, H = 90;

QImage Blank()
{
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

QImage Direct(const TScene& scene)
{
    QImage image = Blank();
    TImageCanvas canvas(image);
    scene(canvas);
    // End is called before the image is returned, so that everything the canvas drew is in the
    // pixels.
    canvas.End();
    return image;
}

QByteArray Written(const TScene& scene)
{
    TMetafileCanvas canvas(W, H);
    scene(canvas);
    return canvas.Finish();
}

QImage Played(const QByteArray& bytes)
{
    const TMetafile picture(bytes);
    QImage image = Blank();
    TImageCanvas canvas(image);
    // Playing into a rectangle of exactly W x H keeps the scale at 1:1 with the direct drawing.
    picture.Play(canvas, TRect{0, 0, W, H});
    canvas.End();
    return image;
}

std::uint32_t U32(const QByteArray& b, std::uint32_t at)
{
    std::uint32_t v;
    // memcpy reads the four bytes in host byte order without alignment requirements; callers must
    // pass an offset with four bytes after it.
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}

void SetU32(QByteArray& b, std::uint32_t at, std::uint32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}

// Shapes covers dashed, dotted, wide and zero-width pens, hatched and solid brushes, and each
// primitive the writer must encode.
void Shapes(TCanvas& c)
{
    c.Brush = TBrush{0xE0E0E0, bsSolid};
    c.FillRect(TRect{0, 0, W, H});
    c.Pen = TPen{clRed, 1, psDash};
    c.Brush = TBrush{clYellow, bsSolid};
    c.MoveTo(2, 2);
    c.LineTo(110, 2);
    c.LineTo(110, 40);
    c.Pen = TPen{clBlue, 3, psSolid};
    c.Rectangle(5, 5, 30, 25);
    c.Pen = TPen{clGreen, 1, psDot};
    c.Brush = TBrush{clAqua, bsCross};
    c.Ellipse(35, 5, 60, 30);
    c.Pen = TPen{clBlack, 0, psSolid};
    c.Brush = TBrush{clBlack, bsSolid};
    c.Chord(65, 5, 85, 25, 85, 5, 65, 25);
    const TPoint poly[] = {{5, 40}, {30, 60}, {10, 80}, {2, 55}};
    c.Brush = TBrush{0x808000, bsSolid};
    c.Pen = TPen{clBtnShadow, 2, psSolid}; // a system colour, resolved
    c.Polygon(poly);
    // The point at x = 100000 lies far outside the picture, so the writer must carry coordinates
    // beyond 16 bits.
    const TPoint line[] = {{40, 40}, {60, 70}, {80, 45}, {100000, 45}};
    c.Polyline(line);
    c.Brush = TBrush{clRed, bsSolid};
    c.FrameRect(TRect{90, 60, 115, 85});
    c.SetPixel(100, 70, clBlue);
    // With a clear pen the rectangle is filled in lime with no outline.
    c.Pen.Style = psClear;
    c.Brush.Color = clLime;
    c.Rectangle(95, 30, 105, 40);
}

void Texts(TCanvas& c)
{
    c.Font.Name = QStringLiteral("Arial");
    c.Font.SetHeight(-12);
    c.Font.Color = clRed;
    c.Brush.Style = bsClear;
    c.TextOut(3, 3, QStringLiteral("Узел 12"));
    // Escapement is in tenths of a degree, so 450 turns the text by 45 degrees; FileStructure
    // looks for this value in the font record.
    c.Font.Escapement = 450;
    c.Font.Style = FontStyle::Bold;
    c.TextOut(20, 80, QStringLiteral("ПГ-3"));
    c.Font.Escapement = 0;
    c.Font.Style = 0;
    c.Brush = TBrush{clYellow, bsSolid};
    c.Font.Color = clBlack;
    TRect r{50, 20, 90, 45};
    c.DrawText(QStringLiteral("P: 1.5\r\nZ: -300.2 long line"), r, DT_LEFT);
    TRect calc{0, 0, 0, 0};
    // DT_CALCRECT only measures into calc; the measured right edge then places the "x", so
    // measuring must agree in both paths.
    c.DrawText(QStringLiteral("calc"), calc, DT_CALCRECT);
    c.TextOut(calc.Right, 60, QStringLiteral("x"));
}

void Clips(TCanvas& c)
{
    c.Brush = TBrush{clGreen, bsSolid};
    // The green fill covers the whole picture but shows only inside 10..50; the red line shows
    // only where the second clip allows, and after RemoveClip the blue fill is unclipped.
    c.SetClipRect(TRect{10, 10, 50, 50});
    c.FillRect(TRect{0, 0, W, H});
    c.SetClipRect(TRect{60, 10, 100, 30});
    c.Pen = TPen{clRed, 5, psSolid};
    c.MoveTo(0, 20);
    c.LineTo(W, 20);
    c.RemoveClip();
    c.Brush.Color = clBlue;
    c.FillRect(TRect{0, 70, 20, 80});
}

// A small picture drawn into another at a different size.
void Nested(TCanvas& c)
{
    // The inner picture is itself a metafile, so playing the outer one must play a nested one,
    // once under a clip and once at another size.
    TMetafileCanvas inner(40, 20, 480);
    inner.Brush = TBrush{clRed, bsSolid};
    inner.Pen = TPen{clBlack, 1, psSolid};
    inner.Rectangle(0, 0, 200, 100);
    inner.Ellipse(40, 20, 80, 60);
    TMetafile picture(inner.Finish());
    c.SetClipRect(TRect{0, 0, 60, 60});
    c.StretchDraw(TRect{10, 10, 90, 50}, picture);
    c.RemoveClip();
    c.StretchDraw(TRect{70, 60, 110, 80}, picture);
}

TEST(Metafile, PlayingGivesTheDirectPixels)
{
    const struct {
        const char* Name;
        TScene Scene;
    } scenes[] = {{"shapes", Shapes}, {"texts", Texts}, {"clips", Clips}, {"nested", Nested}};
    for (const auto& s : scenes) {
        const QImage direct = Direct(s.Scene);
        QSet<QRgb> colours;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                colours.insert(direct.pixel(x, y));
        // More than two colours shows the scene really drew, so an empty result cannot pass as a
        // match.
        EXPECT_GT(colours.size(), 2) << s.Name;
        const QImage played = Played(Written(s.Scene));
        EXPECT_TRUE(played == direct) << s.Name;
        // At most 12 differing pixels are listed, so one failure does not flood the output.
        if (played != direct) {
            int shown = 0;
            for (int y = 0; y < H && shown < 12; ++y)
                for (int x = 0; x < W && shown < 12; ++x)
                    if (played.pixel(x, y) != direct.pixel(x, y)) {
                        ++shown;
                        ADD_FAILURE() << x << "," << y << " " << std::hex << played.pixel(x, y) << " vs "
                                      << direct.pixel(x, y);
                    }
        }
    }
}

TEST(Metafile, FileStructure)
{
    const QByteArray bytes = Written([](TCanvas& c) {
        Shapes(c);
        Texts(c);
        Clips(c);
    });
    const TMetafile picture(bytes);
    const TEmfHeader& h = picture.Header();
    // At least three records are needed for a header, one drawing record and the end record.
    ASSERT_GE(picture.Records().size(), 3u);
    EXPECT_EQ(picture.Records().front().Type, Emr::Header);
    EXPECT_EQ(picture.Records().back().Type, Emr::Eof);
    // The signature sits at byte 40 of the header record.
    EXPECT_EQ(U32(bytes, 40), Emr::Signature);
    EXPECT_EQ(h.Bytes, std::uint32_t(bytes.size()));
    EXPECT_EQ(h.Records, std::uint32_t(picture.Records().size()));
    // The bounds are inclusive, hence W - 1 and H - 1.
    EXPECT_EQ(h.Bounds, (TRect{0, 0, W - 1, H - 1}));
    EXPECT_EQ(picture.DeviceSize(), (TSize{W, H}));
    EXPECT_EQ(picture.Width(), W);

    QSet<std::uint32_t> types;
    for (const TEmfRecord& r : picture.Records()) {
        types.insert(r.Type);
        const bool object = r.Type == Emr::SelectObject || r.Type == Emr::DeleteObject ||
                            r.Type == Emr::CreatePen || r.Type == Emr::ExtCreatePen ||
                            r.Type == Emr::CreateBrushIndirect || r.Type == Emr::ExtCreateFontIndirectW;
        if (object) {
            // Object records hold the handle at offset 8. A handle without the stock-object bit
            // must lie in 1..Handles-1; index 0 is not used.
            const std::uint32_t handle = U32(bytes, r.Offset + 8);
            if (!(handle & Emr::StockObject)) {
                EXPECT_GE(handle, 1u);
                EXPECT_LT(handle, h.Handles);
            }
        }
        // Rotated text carries its escapement in the font.
        if (r.Type == Emr::ExtCreateFontIndirectW && U32(bytes, r.Offset + 20) != 0)
            EXPECT_EQ(U32(bytes, r.Offset + 20), 450u);
    }
    // Each of these record types must appear at least once, so each writer path is exercised by
    // the three scenes.
    for (std::uint32_t t : {Emr::SetMapMode,
                            Emr::SetBkMode,
                            Emr::SetTextColor,
                            Emr::SetBkColor,
                            Emr::CreatePen,
                            Emr::ExtCreatePen,
                            Emr::CreateBrushIndirect,
                            Emr::SelectObject,
                            Emr::DeleteObject,
                            Emr::MoveToEx,
                            Emr::LineTo,
                            Emr::Polygon16,
                            Emr::Polyline,
                            Emr::Rectangle,
                            Emr::Ellipse,
                            Emr::Chord,
                            Emr::ExtCreateFontIndirectW,
                            Emr::ExtTextOutW,
                            Emr::SaveDC,
                            Emr::RestoreDC,
                            Emr::IntersectClipRect,
                            Emr::SetPixelV})
        EXPECT_TRUE(types.contains(t)) << t;

    // The fire-engine frame of 9.94 x 6.13 mm is 38 x 23 screen pixels.
    const TMetafile engine(FireEngineMetafileBytes(false));
    // The frame is inclusive in hundredths of a millimetre, so 0..993 spans 994 hundredths, or
    // 9.94 mm.
    EXPECT_EQ(engine.Header().Frame, (TRect{0, 0, 993, 612}));
    EXPECT_EQ(engine.Width(), 38);
    EXPECT_EQ(engine.Height(), 23);
    EXPECT_EQ(engine.DeviceSize(), (TSize{FireEngineFrame::DeviceWidth, FireEngineFrame::DeviceHeight}));
}

TEST(Metafile, DamagedFilesAreRefused)
{
    const QByteArray good = Written(Shapes);
    ASSERT_NO_THROW(TMetafile{good});
    // Offset 4 of the header record is that record's size, which is also the offset of the first
    // record after it.
    const std::uint32_t firstAfterHeader = U32(good, 4);
    // The final 20 bytes hold the end record; one case overwrites it with an 8-byte SaveDC so the
    // file ends without one.
    const std::uint32_t last = std::uint32_t(good.size()) - 20;
    const struct {
        const char* Name;
        std::function<void(QByteArray&)> Damage;
    } cases[] = {
        {"empty", [](QByteArray& b) { b.clear(); }},
        {"cut", [](QByteArray& b) { b.chop(4); }},
        {"cut header", [](QByteArray& b) { b.truncate(60); }},
        {"signature", [](QByteArray& b) { SetU32(b, 40, 0x12345678); }},
        {"not a header first", [](QByteArray& b) { SetU32(b, 0, Emr::Eof); }},
        {"byte count", [](QByteArray& b) { SetU32(b, 48, U32(b, 48) + 4); }},
        {"record count", [](QByteArray& b) { SetU32(b, 52, U32(b, 52) - 1); }},
        {"no handles", [](QByteArray& b) { SetU32(b, 56, 0); }},
        {"record too long", [=](QByteArray& b) { SetU32(b, firstAfterHeader + 4, 0x7FFFFFF0); }},
        {"record size odd", [=](QByteArray& b) { SetU32(b, firstAfterHeader + 4, 13); }},
        {"record size zero", [=](QByteArray& b) { SetU32(b, firstAfterHeader + 4, 0); }},
        {"unknown record", [=](QByteArray& b) { SetU32(b, firstAfterHeader, 76); }},
        {"no end record",
         [=](QByteArray& b) {
             SetU32(b, last, Emr::SaveDC);
             SetU32(b, last + 4, 8);
         }},
        {"no reference device", [](QByteArray& b) { SetU32(b, 80, 0); }},
        {"handle beyond the table",
         [](QByteArray& b) {
             const TMetafile p(b);
             for (const TEmfRecord& r : p.Records())
                 if (r.Type == Emr::SelectObject && !(U32(b, r.Offset + 8) & Emr::StockObject)) {
                     // Setting the handle to the handle count itself puts it one past the last
                     // valid index.
                     SetU32(b, r.Offset + 8, U32(b, 56) & 0xFFFF);
                     return;
                 }
         }},
        {"point count",
         [](QByteArray& b) {
             const TMetafile p(b);
             for (const TEmfRecord& r : p.Records())
                 if (r.Type == Emr::Polygon16) {
                     // Offset 24 of a Polygon16 record is its point count; 0x40000000 points need
                     // far more bytes than the record holds.
                     SetU32(b, r.Offset + 24, 0x40000000);
                     return;
                 }
         }},
        {"text beyond its record",
         [](QByteArray& b) {
             // This case swaps in the text scene's bytes, because only that scene has ExtTextOutW
             // records to damage.
             const TMetafile p(Written(Texts));
             b = p.Bytes();
             for (const TEmfRecord& r : p.Records())
                 if (r.Type == Emr::ExtTextOutW) {
                     SetU32(b, r.Offset + 44, 0x7FFFFFFF);
                     return;
                 }
         }},
    };
    for (const auto& c : cases) {
        QByteArray bad = good;
        c.Damage(bad);
        // Every damaged copy starts from the good bytes, so each case tests one fault on its own.
        EXPECT_THROW(TMetafile{bad}, EMetafileError) << c.Name;
    }
}

// A damaged record's coordinates at the integer limits, played into a
// target away from the origin: the points saturate instead of wrapping.
TEST(Metafile, RecordCoordinatesAtTheLimitsSaturate)
{
    QByteArray bytes = Written([](TCanvas& c) { c.Rectangle(10, 10, 40, 30); });
    const TMetafile good(bytes);
    std::uint32_t at = 0;
    for (const TEmfRecord& r : good.Records())
        if (r.Type == Emr::Rectangle)
            at = r.Offset + 8;
    ASSERT_NE(at, 0u);
    // The four Rectangle coordinates at offset 8 (left, top, right, bottom) are set to the int32
    // extremes: min for left and top, max for right and bottom.
    const auto high = std::uint32_t(std::numeric_limits<std::int32_t>::max());
    const auto low = std::uint32_t(std::numeric_limits<std::int32_t>::min());
    SetU32(bytes, at, low);
    SetU32(bytes, at + 4, low);
    SetU32(bytes, at + 8, high);
    SetU32(bytes, at + 12, high);
    const TMetafile damaged(bytes);
    constexpr int max = std::numeric_limits<int>::max(), min = std::numeric_limits<int>::min();
    const struct {
        TRect Target;
        std::vector<int> Args;
    } cases[] = {
        // Twice the size, away from the origin: beyond the limits both ways.
        {TRect{50, 60, 50 + 2 * W, 60 + 2 * H}, {min, min, max, max}},
        // The size itself, before the origin: the top end is legal again.
        {TRect{-50, -60, -50 + W, -60 + H}, {min, min, max - 50, max - 60}},
    };
    for (const auto& c : cases) {
        TRecordingCanvas canvas;
        // A recording canvas shows the exact integers passed to Rectangle, not pixels.
        damaged.Play(canvas, c.Target);
        const std::vector<TRecordedCall> calls = canvas.CallsOf(QStringLiteral("Rectangle"));
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].Args, c.Args) << c.Target.Left;
    }
}

} // namespace
