/*
 * Tests the BMP writer at 24, 16, 8, 4 and 1 bits: header fields, palette entries, zeroed row
 * padding, and pixels read back by Qt's reader. At 16 bits a local decoder reads them back too. It
 * also checks the halftone palettes and nearest-entry choice, the image buffer limit, and
 * NewDrawingImage against a plain RGB32 image. U32 and U16 read little-endian fields from the
 * bytes, and Expected gives the colour each depth should store.
 */
#include "model/canvas/BitmapFile.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <cstdint>

namespace {

// Bytes are shifted in from at+3 down to at, so the byte at at ends lowest (little-endian).
std::uint32_t U32(const QByteArray& b, int at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

int U16(const QByteArray& b, int at)
{
    return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}

// Five pixels wide, so that every depth pads its rows; colours off the
// palettes, so that the nearest entry matters.
QImage Fixture()
{
    QImage img(5, 3, QImage::Format_RGB32);
    const QRgb colours[3][5] = {
        {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(250, 10, 10), qRgb(10, 200, 10), qRgb(0, 0, 130)},
        {qRgb(128, 128, 128), qRgb(100, 100, 100), qRgb(192, 190, 191), qRgb(30, 60, 90), qRgb(255, 255, 0)},
        {qRgb(7, 7, 7), qRgb(140, 0, 140), qRgb(0, 120, 130), qRgb(200, 201, 202), qRgb(60, 0, 0)}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            img.setPixel(x, y, colours[y][x]);
    return img;
}

// At 24 bits the colour keeps full alpha; at 16 bits it makes a 5-5-5 round trip. Palette depths
// take the nearest palette entry.
QRgb Expected(QRgb c, int bits)
{
    if (bits == 24)
        return c | 0xFF000000u;
    if (bits == 16)
        return To555AndBack(c);
    const auto& p = BitmapPalette(bits);
    return p[NearestPaletteIndex(p, c)];
}

// Our own reading of a 16-bit BI_RGB file, bottom-up rows.
QImage Read16(const QByteArray& b)
{
    // Width sits at offset 18, height at 22 and the pixel offset at 10. Rows are stored bottom-up,
    // so image row y comes from file row h-1-y.
    const int w = int(U32(b, 18)), h = int(U32(b, 22));
    const int off = int(U32(b, 10));
    const int stride = int(BitmapRowBytes(w, 16));
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = U16(b, off + (h - 1 - y) * stride + 2 * x);
            // Copying the top bits into the low ones widens 31 to 255 and 16 to 128 | 4 = 132.
            auto widen = [](int v5) { return (v5 << 3) | (v5 >> 2); };
            img.setPixel(x, y, qRgb(widen((v >> 10) & 31), widen((v >> 5) & 31), widen(v & 31)));
        }
    return img;
}

// Stride is the padded row size for five pixels. At 24 bits, 15 bytes pad to 16; at 16 bits, 10
// pad to 12; at 1 bit, 1 byte pads to 4. ClrUsed is the palette length.
struct TDepthCase {
    int Bits;
    int ClrUsed;
    int Stride;
};

class BitmapDepth : public ::testing::TestWithParam<TDepthCase> { };

TEST_P(BitmapDepth, HeadersPaletteRowsAndPixels)
{
    const auto c = GetParam();
    const QImage img = Fixture();
    const QByteArray b = BitmapFileBytes(img, c.Bits);
    // Pixels follow the 14-byte file header, the 40-byte info header and 4 bytes per palette
    // entry. At 8 bits that gives 54 + 1024 = 1078.
    const int off = 54 + 4 * c.ClrUsed;

    EXPECT_EQ(b.left(2), "BM");
    EXPECT_EQ(U32(b, 2), std::uint32_t(b.size()));
    EXPECT_EQ(U32(b, 10), std::uint32_t(off));
    EXPECT_EQ(U32(b, 14), 40u);
    EXPECT_EQ(U32(b, 18), 5u);
    EXPECT_EQ(U32(b, 22), 3u); // positive: bottom-up
    EXPECT_EQ(U16(b, 26), 1);
    EXPECT_EQ(U16(b, 28), c.Bits);
    // Compression 0 is BI_RGB, and the image size field is three rows of stride bytes.
    EXPECT_EQ(U32(b, 30), 0u);
    EXPECT_EQ(U32(b, 34), std::uint32_t(3 * c.Stride));
    EXPECT_EQ(U32(b, 46), std::uint32_t(c.ClrUsed));
    EXPECT_EQ(b.size(), off + 3 * c.Stride);

    const auto& palette = BitmapPalette(c.Bits);
    ASSERT_EQ(int(palette.size()), c.ClrUsed);
    for (int i = 0; i < c.ClrUsed; ++i) {
        // Each palette entry is stored blue, green, red, then a zero byte.
        EXPECT_EQ(static_cast<unsigned char>(b[54 + 4 * i]), qBlue(palette[i]));
        EXPECT_EQ(static_cast<unsigned char>(b[54 + 4 * i + 2]), qRed(palette[i]));
        EXPECT_EQ(b[54 + 4 * i + 3], 0);
    }

    // Padding bytes past the last pixel are zero.
    const int used = (5 * c.Bits + 7) / 8;
    // At 4 bits, used is (20 + 7) / 8 = 3, so byte 3 of each 4-byte row must be zero.
    for (int y = 0; y < 3; ++y)
        for (int i = used; i < c.Stride; ++i)
            EXPECT_EQ(b[off + y * c.Stride + i], 0) << "row " << y << " byte " << i;

    QBuffer buf;
    buf.setData(b);
    QImageReader reader(&buf, "bmp");
    const QImage back = reader.read();
    ASSERT_FALSE(back.isNull()) << reader.errorString().toStdString();
    ASSERT_EQ(back.size(), img.size());
    const QImage own = c.Bits == 16 ? Read16(b) : QImage();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const QRgb want = Expected(img.pixel(x, y), c.Bits);
            const QRgb got = back.pixel(x, y);
            // Qt's result is compared on the top 5 bits only, while the local decoder must match
            // exactly.
            if (c.Bits == 16) {
                // The toolkit widens 5 bits without filling the low ones.
                EXPECT_EQ(qRed(got) >> 3, qRed(want) >> 3);
                EXPECT_EQ(qGreen(got) >> 3, qGreen(want) >> 3);
                EXPECT_EQ(qBlue(got) >> 3, qBlue(want) >> 3);
                EXPECT_EQ(own.pixel(x, y), want);
            } else {
                EXPECT_EQ(got, want) << x << "," << y;
            }
        }
}

// Each instance is named by its depth, such as "24bit".
INSTANTIATE_TEST_SUITE_P(Depths, BitmapDepth,
                         ::testing::Values(TDepthCase{24, 0, 16}, TDepthCase{16, 0, 12},
                                           TDepthCase{8, 256, 8}, TDepthCase{4, 16, 4}, TDepthCase{1, 2, 4}),
                         [](const auto& info) { return std::to_string(info.param.Bits) + "bit"; });

TEST(BitmapPalette, HalftoneEntriesAndNearestChoice)
{
    const auto& p8 = BitmapPalette(8);
    ASSERT_EQ(p8.size(), 256u);
    // The cube index is 36r + 6g + b in steps of 51: 5, 2 and 1 give 255, 102 and 51. Grey entries
    // begin at 216.
    EXPECT_EQ(p8[36 * 5 + 6 * 2 + 1], qRgb(255, 102, 51));
    EXPECT_EQ(p8[216], qRgb(6, 6, 6)); // Round(255 / 41)
    EXPECT_EQ(p8[255], qRgb(249, 249, 249));
    const auto& p4 = BitmapPalette(4);
    ASSERT_EQ(p4.size(), 16u);
    EXPECT_EQ(p4[1], qRgb(128, 0, 0));
    EXPECT_EQ(p4[7], qRgb(192, 192, 192));
    EXPECT_EQ(p4[13], qRgb(255, 0, 255));

    // 127,127,128 is nearer to black and 128,128,128 to white. At 8 bits white maps to cube entry
    // 215, not to a grey.
    struct {
        int Bits;
        QRgb Colour;
        int Index;
    } cases[] = {
        {1, qRgb(127, 127, 128), 0}, {1, qRgb(128, 128, 128), 1}, {4, qRgb(250, 10, 10), 9},
        {4, qRgb(64, 0, 0), 0}, // between black and maroon: the smaller index
        {8, qRgb(0, 0, 0), 0},       {8, qRgb(6, 6, 6), 216},     {8, qRgb(255, 255, 255), 215},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NearestPaletteIndex(BitmapPalette(c.Bits), c.Colour), c.Index)
            << c.Bits << " " << std::hex << c.Colour;
}

TEST(BitmapFile, BufferLimitAndBadDepth)
{
    // 32768 * 16384 * 4 bytes is exactly 2^31, so one more row fails. A zero width also fails.
    EXPECT_TRUE(ImageBufferFits(8000, 6000));
    EXPECT_TRUE(ImageBufferFits(32768, 16384)); // exactly 2 GiB
    EXPECT_FALSE(ImageBufferFits(32768, 16385));
    EXPECT_FALSE(ImageBufferFits(0, 10));
    EXPECT_FALSE(ImageBufferFits(std::int64_t(1) << 40, 1));
    // 32 bits is not among the depths written, so std::invalid_argument is expected.
    EXPECT_THROW(BitmapFileBytes(Fixture(), 32), std::invalid_argument);
}

// Small images and those laid on huge pages paint alike, stay valid in their
// copies, and too large ones are refused before any allocation.
TEST(BitmapFile, DrawingImagesPaintLikeAnyImage)
{
    const struct {
        int Width, Height;
        bool Made;
    } cases[] = {{5, 3, true}, {2101, 2100, true}, {32768, 16385, false}, {0, 10, false}};
    for (const auto& c : cases) {
        QImage copy;
        {
            // The copy is taken inside the scope and read after image is gone, so it must stay
            // valid on its own.
            QImage image = NewDrawingImage(c.Width, c.Height);
            ASSERT_EQ(!image.isNull(), c.Made) << c.Width;
            if (!c.Made)
                continue;
            EXPECT_EQ(image.format(), QImage::Format_RGB32);
            // Rows must carry no padding beyond 4 bytes per pixel.
            EXPECT_EQ(image.bytesPerLine(), 4 * c.Width);
            QImage plain(c.Width, c.Height, QImage::Format_RGB32);
            for (QImage* i : {&image, &plain}) {
                i->fill(Qt::white);
                QPainter p(i);
                p.setPen(QColor(200, 0, 0));
                p.drawLine(0, 0, c.Width - 1, c.Height - 1);
            }
            EXPECT_EQ(image, plain) << c.Width;
            copy = image;
        }
        EXPECT_EQ(copy.pixel(c.Width - 1, c.Height - 1), qRgb(200, 0, 0));
    }
}

} // namespace
