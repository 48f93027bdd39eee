#include "model/canvas/JpegFile.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>

#include <stdexcept>

namespace {

struct TFrame {
    int Marker = 0; // 0xC0 baseline, 0xC2 progressive
    int Components = 0;
    int Width = 0;
    int Height = 0;
};

// The start-of-frame segment, walking the markers from the start.
TFrame FrameOf(const QByteArray& b)
{
    auto at = [&](int i) { return static_cast<unsigned char>(b[i]); };
    int i = 2;
    while (i + 4 <= b.size() && at(i) == 0xFF) {
        const int marker = at(i + 1);
        const int length = (at(i + 2) << 8) | at(i + 3);
        if (marker >= 0xC0 && marker <= 0xC3)
            return {marker, at(i + 9), (at(i + 7) << 8) | at(i + 8), (at(i + 5) << 8) | at(i + 6)};
        i += 2 + length;
    }
    return {};
}

QImage Picture()
{
    QImage img(37, 21, QImage::Format_RGB32);
    img.fill(qRgb(255, 255, 255));
    for (int x = 0; x < 37; ++x)
        img.setPixel(x, 10, qRgb(200, 0, 0));
    return img;
}

TEST(JpegFile, FrameFollowsOptions)
{
    struct {
        bool Progressive;
        bool Grey;
        int Marker;
        int Components;
    } cases[] = {
        {false, false, 0xC0, 3}, {true, false, 0xC2, 3}, {false, true, 0xC0, 1}, {true, true, 0xC2, 1}};
    for (const auto& c : cases) {
        const QByteArray b = JpegFileBytes(Picture(), {75, c.Progressive, c.Grey});
        ASSERT_GE(b.size(), 4);
        EXPECT_EQ(static_cast<unsigned char>(b[0]), 0xFF);
        EXPECT_EQ(static_cast<unsigned char>(b[1]), 0xD8);
        const TFrame f = FrameOf(b);
        EXPECT_EQ(f.Marker, c.Marker) << c.Progressive << c.Grey;
        EXPECT_EQ(f.Components, c.Components) << c.Progressive << c.Grey;
        EXPECT_EQ(f.Width, 37);
        EXPECT_EQ(f.Height, 21);

        QBuffer buf;
        buf.setData(b);
        QImageReader reader(&buf, "jpeg");
        const QImage back = reader.read();
        ASSERT_FALSE(back.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(back.size(), QSize(37, 21));
        // The line stays darker than the paper, in colour and in grey.
        const QRgb line = back.pixel(18, 10), paper = back.pixel(18, 2);
        EXPECT_LT(qGray(line), qGray(paper) - 40);
    }
}

TEST(JpegFile, QualityChangesTheFile)
{
    const QByteArray low = JpegFileBytes(Picture(), {5, false, false});
    const QByteArray high = JpegFileBytes(Picture(), {100, false, false});
    EXPECT_LT(low.size(), high.size());
}

// libjpeg's own failures come back as exceptions with its text; the process
// goes on.
TEST(JpegFile, LibraryErrorsReturnToTheCaller)
{
    const QImage tooWide(MaxJpegSide + 1, 1, QImage::Format_RGB32);
    for (const QImage& img : {QImage(), tooWide}) {
        try {
            JpegFileBytes(img, {});
            ADD_FAILURE() << "no error for " << img.width();
        } catch (const std::runtime_error& e) {
            EXPECT_STRNE(e.what(), "");
        }
    }
    EXPECT_FALSE(JpegFileBytes(Picture(), {}).isEmpty());
}

} // namespace
