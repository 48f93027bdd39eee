#include "model/canvas/JpegFile.h"

#include "model/canvas/BitmapFile.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>

#include <jerror.h>

namespace {

// The default error_exit ends the process: jump back to the caller instead.
struct TJpegError {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

extern "C" void JpegErrorExit(j_common_ptr info)
{
    auto* e = reinterpret_cast<TJpegError*>(info->err);
    (*info->err->format_message)(info, e->Message);
    std::longjmp(e->Jump, 1);
}

extern "C" void JpegQuietMessage(j_common_ptr, int) { }

// The compressed bytes go to the sink a buffer at a time. A sink's exception
// must not unwind through libjpeg's C frames: it is kept here and raised
// again once libjpeg has returned through its error exit.
struct TSinkDestination {
    jpeg_destination_mgr Manager;
    TByteSink* Sink;
    std::vector<JOCTET>* Buffer;
    std::exception_ptr Failure;
};

bool Pass(j_compress_ptr c, std::size_t size)
{
    auto* d = reinterpret_cast<TSinkDestination*>(c->dest);
    try {
        d->Sink->Write(reinterpret_cast<const char*>(d->Buffer->data()), std::int64_t(size));
    } catch (...) {
        d->Failure = std::current_exception();
    }
    return !d->Failure;
}

extern "C" void JpegInitDestination(j_compress_ptr c)
{
    auto* d = reinterpret_cast<TSinkDestination*>(c->dest);
    d->Manager.next_output_byte = d->Buffer->data();
    d->Manager.free_in_buffer = d->Buffer->size();
}

extern "C" boolean JpegEmptyOutputBuffer(j_compress_ptr c)
{
    auto* d = reinterpret_cast<TSinkDestination*>(c->dest);
    if (!Pass(c, d->Buffer->size()))
        ERREXIT(c, JERR_FILE_WRITE);
    JpegInitDestination(c);
    return TRUE;
}

extern "C" void JpegTermDestination(j_compress_ptr c)
{
    auto* d = reinterpret_cast<TSinkDestination*>(c->dest);
    if (!Pass(c, d->Buffer->size() - d->Manager.free_in_buffer))
        ERREXIT(c, JERR_FILE_WRITE);
}

// libjpeg reads the 32-bit pixels as they lie in memory.
constexpr J_COLOR_SPACE kPixelSpace = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// One row of the picture as libjpeg takes it: the colours of the 16-bit
// bitmap, or of the 8-bit one for grey scale.
class TRowConverter {
public:
    explicit TRowConverter(bool grey) : m_grey(grey), m_palette(BitmapPalette(8)) { }
    void Convert(const QRgb* src, int width, QRgb* dst)
    {
        if (!m_grey) {
            // To555AndBack on every channel at once, in a loop the compiler
            // packs into vector instructions.
            for (int x = 0; x < width; ++x)
                dst[x] = (src[x] & 0xF8F8F8u) | ((src[x] >> 5) & 0x070707u) | 0xFF000000u;
            return;
        }
        for (int x = 0; x < width; ++x) {
            if (src[x] != m_lastIn) {
                m_lastIn = src[x];
                m_lastOut = m_palette[NearestPaletteIndex(m_palette, src[x])];
            }
            dst[x] = m_lastOut;
        }
    }

private:
    bool m_grey;
    const std::vector<QRgb>& m_palette;
    QRgb m_lastIn = 0, m_lastOut = 0; // 0 is never a pixel: those carry full alpha
};

// No C++ object with a destructor lives between setjmp and a longjmp here:
// the row, the converter and the output buffer are owned by the caller.
// The rows as the caller hands them out; a failure there is kept like a
// sink's and ends the encoding.
struct TRowSource {
    int Width;
    int Height;
    const std::function<const QRgb*(int)>* Row;
    std::exception_ptr Failure;
    const QRgb* Get(int y)
    {
        try {
            return (*Row)(y);
        } catch (...) {
            Failure = std::current_exception();
            return nullptr;
        }
    }
};

bool Encode(jpeg_compress_struct& c, TJpegError& err, TSinkDestination& dest, TRowSource& img,
            TRowConverter& converter, std::vector<QRgb>& row, const TJpegOptions& o)
{
    if (setjmp(err.Jump)) {
        jpeg_destroy_compress(&c);
        return false;
    }
    jpeg_create_compress(&c);
    dest.Manager.init_destination = JpegInitDestination;
    dest.Manager.empty_output_buffer = JpegEmptyOutputBuffer;
    dest.Manager.term_destination = JpegTermDestination;
    c.dest = &dest.Manager;
    c.image_width = JDIMENSION(img.Width);
    c.image_height = JDIMENSION(img.Height);
    c.input_components = 4;
    c.in_color_space = kPixelSpace;
    jpeg_set_defaults(&c);
    if (o.GreyScale)
        jpeg_set_colorspace(&c, JCS_GRAYSCALE);
    jpeg_set_quality(&c, o.Quality, TRUE);
    if (o.Progressive)
        jpeg_simple_progression(&c);
    c.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&c, TRUE);
    JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(row.data())};
    while (c.next_scanline < c.image_height) {
        const QRgb* src = img.Get(int(c.next_scanline));
        if (!src) {
            jpeg_destroy_compress(&c);
            return false;
        }
        converter.Convert(src, img.Width, row.data());
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return true;
}

} // namespace

void WriteJpegFile(TByteSink& Sink, const QImage& Image, const TJpegOptions& Options)
{
    const QImage img = Image.convertToFormat(QImage::Format_RGB32);
    WriteJpegRows(
        Sink, img.width(), img.height(),
        [&img](int y) { return reinterpret_cast<const QRgb*>(img.constScanLine(y)); }, Options);
}

void WriteJpegRows(TByteSink& Sink, int Width, int Height, const std::function<const QRgb*(int Y)>& Row,
                   const TJpegOptions& Options)
{
    TRowSource img{Width, Height, &Row, {}};
    std::vector<QRgb> row(std::size_t(std::max(0, Width)) + 1);
    std::vector<JOCTET> buffer(std::size_t(1) << 18);
    TRowConverter converter(Options.GreyScale);

    jpeg_compress_struct c{};
    TJpegError err{};
    c.err = jpeg_std_error(&err.Manager);
    err.Manager.error_exit = JpegErrorExit;
    err.Manager.emit_message = JpegQuietMessage;
    TSinkDestination dest{};
    dest.Sink = &Sink;
    dest.Buffer = &buffer;
    if (Encode(c, err, dest, img, converter, row, Options))
        return;
    if (img.Failure)
        std::rethrow_exception(img.Failure);
    if (dest.Failure)
        std::rethrow_exception(dest.Failure);
    throw std::runtime_error(err.Message);
}

void SaveJpegFile(const QString& FileName, const QImage& Image, const TJpegOptions& Options)
{
    SaveWholeFileStreamed(FileName, [&](TByteSink& sink) { WriteJpegFile(sink, Image, Options); });
}

QByteArray JpegFileBytes(const QImage& Image, const TJpegOptions& Options)
{
    TByteArraySink sink;
    WriteJpegFile(sink, Image, Options);
    return sink.Bytes;
}
