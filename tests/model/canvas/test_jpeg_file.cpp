/*
 * These tests check JpegFileBytes with its quality, progressive and grey options. The frame marker
 * and component count must follow the options, the file must read back through Qt, and a higher
 * quality must give a larger file. The colour data must match a picture already reduced to 5-5-5
 * colours, the bytes are pinned by size and hash, and library failures must come back as
 * std::runtime_error. FrameOf walks the JPEG segments to find the start-of-frame, and Picture and
 * Gradient supply the inputs.
 */
#include "model/canvas/JpegFile.h"

#include "model/canvas/BitmapFile.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>

#include <stdexcept>

namespace {

struct TFrame {
    // The marker range 0xC0..0xC3 is what FrameOf accepts; the tests expect only the two values
    // noted here.
    int Marker = 0; // 0xC0 baseline, 0xC2 progressive
    int Components = 0;
    int Width = 0;
    int Height = 0;
};

// The start-of-frame segment, walking the markers from the start.
TFrame FrameOf(const QByteArray& b)
{
    auto at = [&](int i) { return static_cast<unsigned char>(b[i]); };
    // Starting at 2 skips the FF D8 start-of-image marker. Each segment is FF, a marker byte, then
    // a big-endian length that counts itself but not the two marker bytes.
    int i = 2;
    // The walk stops at the first byte that is not FF or when fewer than 4 bytes remain, and then
    // returns an all-zero frame.
    while (i + 4 <= b.size() && at(i) == 0xFF) {
        const int marker = at(i + 1);
        const int length = (at(i + 2) << 8) | at(i + 3);
        if (marker >= 0xC0 && marker <= 0xC3)
            return {marker, at(i + 9), (at(i + 7) << 8) | at(i + 8), (at(i + 5) << 8) | at(i + 6)};
        // Moving on by 2 + length jumps over the marker bytes and the whole segment body to the
        // next FF.
        i += 2 + length;
    }
    return {};
}

QImage Picture()
{
    // The sizes 37 x 21 are not multiples of 8, so the encoder has to handle partial blocks, and
    // the red line on row 10 gives a feature to find after decoding.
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
        // A margin of 40 grey levels lets lossy compression blur the line while it still stays
        // clearly darker, in grey output as in colour.
        EXPECT_LT(qGray(line), qGray(paper) - 40);
    }
}

TEST(JpegFile, QualityChangesTheFile)
{
    const QByteArray low = JpegFileBytes(Picture(), {5, false, false});
    const QByteArray high = JpegFileBytes(Picture(), {100, false, false});
    // Only the quality differs between the two calls, so any change in size comes from the
    // quantisation the quality picks.
    EXPECT_LT(low.size(), high.size());
}

QImage Gradient()
{
    QImage img(300, 70, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x & 255, (255 - x + y) & 255, (x * 7 + y * 13) & 255));
    return img;
}

// The colour file is made of the 16-bit bitmap's colours: a picture already
// in those colours gives the same file.
TEST(JpegFile, ColoursAreThoseOfTheSixteenBitBitmap)
{
    const QImage img = Gradient();
    QImage quantised = img;
    for (int y = 0; y < quantised.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(quantised.scanLine(y));
        for (int x = 0; x < quantised.width(); ++x)
            row[x] = To555AndBack(row[x]);
    }
    for (bool progressive : {false, true})
        EXPECT_EQ(JpegFileBytes(img, {90, progressive, false}), JpegFileBytes(quantised, {90, progressive, false}));
}

// The files keep the bytes they had (with the libjpeg-turbo of Debian 12).
TEST(JpegFile, FilesKeepTheirBytes)
{
    struct {
        int Quality;
        bool Progressive, Grey;
        qsizetype Size;
        const char* Sha256;
    } pinned[] = {
        {75, false, false, 5079, "21c779e6383ce3f106c727547ba955d371f9e62cf0030a0986c3fcac0b28d8f7"},
        {75, false, true, 3443, "0e80edf1719961f23c2a458620b1e8faa3c157dcf1750ad8a5c521a6d8226ff4"},
        {75, true, false, 4598, "e1f5833ce1dd1c4e822523d25db4746317d5a912279f5420758320599b62fa62"},
        {75, true, true, 3292, "e8a10a66a4ff265baebec2bd665297d3fc2065b53157ac7bfb4a0a972ae1aaed"},
        {100, false, false, 23150, "c27b919f6ad6a7cd70e36d2a6d784332c9d83767f2fb91f31abc42a0984af388"},
        {100, true, true, 13710, "b7702e57b1cb68cf41aaab18e2cd3050ecffd1bc7d6d177b3be2c541c1cfa2e5"},
    };
    const QImage img = Gradient();
    for (const auto& p : pinned) {
        SCOPED_TRACE(testing::Message() << p.Quality << " " << p.Progressive << " " << p.Grey);
        const QByteArray b = JpegFileBytes(img, {p.Quality, p.Progressive, p.Grey});
        EXPECT_EQ(b.size(), p.Size);
        // Both size and SHA-256 are compared, so any change in encoder settings or library output
        // shows up as a failure.
        EXPECT_EQ(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex(), QByteArray(p.Sha256));
    }
}

// libjpeg's own failures come back as exceptions with its text; the process
// goes on.
TEST(JpegFile, LibraryErrorsReturnToTheCaller)
{
    // The two failing inputs are a null image and an image one pixel wider than MaxJpegSide.
    const QImage tooWide(MaxJpegSide + 1, 1, QImage::Format_RGB32);
    for (const QImage& img : {QImage(), tooWide}) {
        try {
            JpegFileBytes(img, {});
            // This line is reached only if no exception was thrown.
            ADD_FAILURE() << "no error for " << img.width();
        } catch (const std::runtime_error& e) {
            EXPECT_STRNE(e.what(), "");
        }
    }
    // A good picture still encodes after the failures, so the errors leave no broken state behind.
    EXPECT_FALSE(JpegFileBytes(Picture(), {}).isEmpty());
}

} // namespace
