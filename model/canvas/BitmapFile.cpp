/*
 * Writes Windows bitmap files from a 32-bit image at 24, 16, 8, 4 or 1 bits a pixel.
 * TBitmapFileWriter writes the headers and palette to a TByteSink when it is constructed.
 * WriteRows then converts rows bottom-up into a reused band buffer and hands each band to the
 * sink. Palette depths map colours to indices through TPaletteMapper, which caches each colour it
 * has seen. WriteBitmapFile, SaveBitmapFile and BitmapFileBytes wrap the writer for a sink, a file
 * or memory; NewDrawingImage allocates the image to draw into, on huge pages when it is large.
 */
#include "model/canvas/BitmapFile.h"

#include "model/base/LargeMemory.h"
#include "model/base/Numbers.h"
#include "model/base/WholeFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <unordered_map>

namespace {

std::vector<QRgb> MakePalette(int bits)
{
    std::vector<QRgb> p;
    switch (bits) {
    case 1:
        p = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
        break;
    case 4:
        p = {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
             qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
             qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
             qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
        break;
    case 8:
        // 6 × 6 × 6 = 216 cube entries, then 40 greys, 256 in all; the cube index is 36r + 6g + b.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    p.push_back(qRgb(51 * r, 51 * g, 51 * b));
        for (int k = 1; k <= 40; ++k) {
            // The greys lie strictly between black and white, which the cube already holds: k = 1
            // gives round(6.22) = 6, k = 40 gives 249.
            const int v = RoundInt(k * 255.0 / 41);
            p.push_back(qRgb(v, v, v));
        }
        break;
    default:
        break;
    }
    return p;
}

// Little-endian, as the bitmap headers store their fields; only the low 16 bits of v are kept.
void Put16(QByteArray& out, qsizetype at, std::uint32_t v)
{
    out[at] = char(v & 0xFF);
    out[at + 1] = char((v >> 8) & 0xFF);
}

void Put32(QByteArray& out, qsizetype at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Images of a schema hold few colours: remember each one's index.
class TPaletteMapper {
public:
    explicit TPaletteMapper(const std::vector<QRgb>& palette) : m_palette(palette) { }
    int Index(QRgb c)
    {
        // Alpha is forced to full, so an ARGB pixel maps by its RGB alone and never matches the
        // initial m_lastColor.
        c |= 0xFF000000u;
        if (c == m_lastColor)
            return m_lastIndex;
        // The full nearest-entry search runs once per distinct colour; later hits come from the
        // map.
        auto it = m_cache.find(c);
        const int i = it != m_cache.end() ? it->second : (m_cache[c] = NearestPaletteIndex(m_palette, c));
        m_lastColor = c;
        m_lastIndex = i;
        return i;
    }

private:
    // A reference: the palette must outlive the mapper, which holds for the static vectors of
    // BitmapPalette.
    const std::vector<QRgb>& m_palette;
    std::unordered_map<QRgb, int> m_cache;
    QRgb m_lastColor = 0; // never a real colour: those carry full alpha
    int m_lastIndex = 0;
};

} // namespace

bool IsBitmapDepth(int BitsPerPixel)
{
    return BitsPerPixel == 24 || BitsPerPixel == 16 || BitsPerPixel == 8 || BitsPerPixel == 4 ||
           BitsPerPixel == 1;
}

const std::vector<QRgb>& BitmapPalette(int BitsPerPixel)
{
    static const std::vector<QRgb> none;
    static const std::vector<QRgb> p1 = MakePalette(1);
    static const std::vector<QRgb> p4 = MakePalette(4);
    static const std::vector<QRgb> p8 = MakePalette(8);
    switch (BitsPerPixel) {
    case 1:
        return p1;
    case 4:
        return p4;
    case 8:
        return p8;
    default:
        return none;
    }
}

int NearestPaletteIndex(const std::vector<QRgb>& Palette, QRgb Color)
{
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < int(Palette.size()); ++i) {
        const int dr = qRed(Palette[i]) - qRed(Color);
        const int dg = qGreen(Palette[i]) - qGreen(Color);
        const int db = qBlue(Palette[i]) - qBlue(Color);
        // Squared distance in RGB; the strict < keeps the earlier index on ties. At most 3 × 255²
        // = 195075, which fits in an int.
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

std::int64_t BitmapRowBytes(int Width, int BitsPerPixel)
{
    // Bits rounded up to whole 32-bit words, e.g. width 5 at 24 bits: 120 bits → 4 words → 16
    // bytes.
    return ((std::int64_t(Width) * BitsPerPixel + 31) / 32) * 4;
}

bool ImageBufferFits(std::int64_t Width, std::int64_t Height)
{
    if (Width <= 0 || Height <= 0)
        return false;
    // 2 GiB cap on width × height × 4. For example, width 10000 gives 40000 bytes a row, allowing
    // at most 53687 rows.
    constexpr std::int64_t limit = std::int64_t(2) << 30;
    // Width is checked first so that Width * 4 cannot overflow in the division that follows.
    return Width <= limit / 4 && Height <= limit / (Width * 4);
}

QImage NewDrawingImage(int Width, int Height)
{
    if (!ImageBufferFits(Width, Height))
        return QImage();
    const std::size_t stride = std::size_t(Width) * 4;
    const std::size_t bytes = stride * std::size_t(Height);
    // Below eight huge pages the image uses ordinary allocation; a failed allocation there gives a
    // null image.
    if (bytes < 8 * kHugePageBytes) {
        try {
            return QImage(Width, Height, QImage::Format_RGB32);
        } catch (const std::bad_alloc&) {
            return QImage();
        }
    }
    std::unique_ptr<TLargeBlock> block;
    try {
        block = std::make_unique<TLargeBlock>(bytes);
    } catch (const std::bad_alloc&) {
        return QImage();
    }
    // The block's ownership passes to the QImage: its cleanup function deletes the block once the
    // image data is released, so block.release() must not run before the QImage is built around
    // it.
    AdviseHugePages(block->Data(), bytes);
    uchar* data = block->Data();
    return QImage(
        data, Width, Height, qsizetype(stride), QImage::Format_RGB32,
        [](void* p) { delete static_cast<TLargeBlock*>(p); }, block.release());
}

QRgb To555AndBack(QRgb Color)
{
    // Repeats the top bits into the low ones so that the ends map to the ends: 31 → 248 | 7 = 255,
    // 0 → 0, 16 → 132.
    auto widen = [](int v5) { return (v5 << 3) | (v5 >> 2); };
    return qRgb(widen(qRed(Color) >> 3), widen(qGreen(Color) >> 3), widen(qBlue(Color) >> 3));
}

class TBitmapFileWriter::TMapper : public TPaletteMapper {
public:
    using TPaletteMapper::TPaletteMapper;
};

TBitmapFileWriter::TBitmapFileWriter(TByteSink& Sink, int Width, int Height, int BitsPerPixel)
    : m_sink(Sink), m_width(std::max(0, Width)), m_bits(BitsPerPixel)
{
    // Checked before any byte reaches the sink, so an unsupported depth writes nothing.
    if (!IsBitmapDepth(BitsPerPixel))
        throw std::invalid_argument("unsupported bitmap depth");
    const int w = Width;
    const int h = Height;
    const std::vector<QRgb>& palette = BitmapPalette(BitsPerPixel);
    m_stride = BitmapRowBytes(w, BitsPerPixel);
    const std::int64_t stride = m_stride;
    // 14-byte file header, 40-byte info header, then 4 bytes per palette entry: 54 at 24 or 16
    // bits, 1078 at 8 bits.
    const std::int64_t headers = 14 + 40 + std::int64_t(palette.size()) * 4;
    const std::int64_t total = headers + stride * h;
    // The file-size field is 32-bit, so a larger total is refused before anything is written.
    if (total > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("bitmap too large");

    // Zero-filled, so fields left unset (reserved words, resolution, important colours, each
    // entry's fourth byte) stay 0.
    QByteArray head(qsizetype(headers), '\0');
    head[0] = 'B';
    head[1] = 'M';
    Put32(head, 2, std::uint32_t(total));
    Put32(head, 10, std::uint32_t(headers));
    Put32(head, 14, 40);
    Put32(head, 18, std::uint32_t(w));
    // A positive height marks the rows as stored bottom-up, the order WriteRows produces.
    Put32(head, 22, std::uint32_t(h));
    Put16(head, 26, 1);
    Put16(head, 28, std::uint32_t(BitsPerPixel));
    Put32(head, 30, 0); // BI_RGB
    Put32(head, 34, std::uint32_t(stride * h));
    // At 24 and 16 bits this is 0, with no palette entries following.
    Put32(head, 46, std::uint32_t(palette.size()));
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const qsizetype at = 54 + qsizetype(i) * 4;
        // Palette entries are stored blue, green, red, then a zero byte.
        head[at] = char(qBlue(palette[i]));
        head[at + 1] = char(qGreen(palette[i]));
        head[at + 2] = char(qRed(palette[i]));
    }
    Sink.Write(head);
    // The mapper is built even with an empty palette; it is only consulted at 8, 4 and 1 bits.
    m_mapper = std::make_unique<TMapper>(palette);
}

TBitmapFileWriter::~TBitmapFileWriter() = default;

void TBitmapFileWriter::WriteRows(const QImage& img, int Top, int Bottom)
{
    const int w = m_width;
    if (w <= 0 || Bottom <= Top)
        return;
    const std::int64_t stride = m_stride;
    // Rows go out bottom-up in pieces of about a megabyte through one
    // buffer, so that the file never stands whole in memory.
    const int bandRows = int(std::clamp<std::int64_t>((std::int64_t(1) << 20) / stride, 1, Bottom - Top));
    // The buffer only grows, so later WriteRows calls reuse it.
    if (m_band.size() < std::size_t(stride) * std::size_t(bandRows))
        m_band.resize(std::size_t(stride) * std::size_t(bandRows));
    TPaletteMapper& mapper = *m_mapper;
    const int BitsPerPixel = m_bits;
    // Rows are walked from Bottom - 1 upward. Each band's first row is therefore the lowest,
    // matching the file's bottom-up order.
    int y = Bottom - 1;
    while (y >= Top) {
        const int rows = std::min(bandRows, y - Top + 1);
        for (int r = 0; r < rows; ++r, --y) {
            const auto* src = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            unsigned char* row = m_band.data() + std::size_t(stride) * std::size_t(r);
            switch (BitsPerPixel) {
            case 24: {
                int x = 0;
                if constexpr (std::endian::native == std::endian::little) {
                    // A pixel's first three bytes in memory are blue, green,
                    // red: each is stored whole and the next one overwrites
                    // its fourth byte.
                    for (; x + 1 < w; ++x)
                        std::memcpy(row + 3 * std::size_t(x), src + x, 4);
                }
                // Handles the last pixel, or every pixel on a big-endian machine. A four-byte copy
                // here could write past a row with no padding, e.g. width 4: 12 bytes, stride 12.
                for (; x < w; ++x) {
                    row[3 * x] = qBlue(src[x]);
                    row[3 * x + 1] = qGreen(src[x]);
                    row[3 * x + 2] = qRed(src[x]);
                }
                // Clears the row's padding bytes, since the band buffer still holds the previous
                // band's bytes.
                std::fill(row + 3 * std::size_t(w), row + stride, 0);
                break;
            }
            case 16:
                for (int x = 0; x < w; ++x) {
                    // 5-5-5 with the top bit 0: pure red 255 gives 31 << 10 = 0x7C00, stored low
                    // byte first.
                    const unsigned v =
                        ((qRed(src[x]) >> 3) << 10) | ((qGreen(src[x]) >> 3) << 5) | (qBlue(src[x]) >> 3);
                    row[2 * x] = v & 0xFF;
                    row[2 * x + 1] = v >> 8;
                }
                std::fill(row + 2 * std::size_t(w), row + stride, 0);
                break;
            case 8:
                for (int x = 0; x < w; ++x)
                    row[x] = static_cast<unsigned char>(mapper.Index(src[x]));
                std::fill(row + w, row + stride, 0);
                break;
            case 4:
                // Cleared first because the pixels are ORed in.
                std::fill(row, row + stride, 0);
                for (int x = 0; x < w; ++x)
                    row[x / 2] |= static_cast<unsigned char>(mapper.Index(src[x]) << ((x % 2) ? 0 : 4));
                break;
            case 1:
                std::fill(row, row + stride, 0);
                for (int x = 0; x < w; ++x)
                    if (mapper.Index(src[x]))
                        row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
                break;
            }
        }
        // Each band goes to the sink as soon as it is built, so the buffer can be refilled.
        m_sink.Write(reinterpret_cast<const char*>(m_band.data()), stride * rows);
    }
}

void WriteBitmapFile(TByteSink& Sink, const QImage& Image, int BitsPerPixel)
{
    if (!IsBitmapDepth(BitsPerPixel))
        throw std::invalid_argument("unsupported bitmap depth");
    // ARGB32 is taken as is because only the RGB channels are read. Other formats are converted to
    // a 32-bit copy first.
    const QImage img = Image.format() == QImage::Format_RGB32 || Image.format() == QImage::Format_ARGB32
                           ? Image
                           : Image.convertToFormat(QImage::Format_RGB32);
    TBitmapFileWriter writer(Sink, img.width(), img.height(), BitsPerPixel);
    writer.WriteRows(img, 0, img.height());
}

void SaveBitmapFile(const QString& FileName, const QImage& Image, int BitsPerPixel)
{
    SaveWholeFileStreamed(FileName, [&](TByteSink& sink) { WriteBitmapFile(sink, Image, BitsPerPixel); });
}

QByteArray BitmapFileBytes(const QImage& Image, int BitsPerPixel)
{
    TByteArraySink sink;
    if (IsBitmapDepth(BitsPerPixel))
        sink.Bytes.reserve(
            qsizetype(std::min<std::int64_t>(54 + 4 * std::int64_t(BitmapPalette(BitsPerPixel).size()) +
                                                 BitmapRowBytes(Image.width(), BitsPerPixel) * Image.height(),
                                             std::numeric_limits<std::uint32_t>::max())));
    WriteBitmapFile(sink, Image, BitsPerPixel);
    return sink.Bytes;
}
