#include "model/canvas/JpegFile.h"

#include "model/canvas/BitmapFile.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>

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

// No C++ object with a destructor lives between setjmp and a longjmp here:
// the rows and the output buffer are owned by the caller.
bool Encode(jpeg_compress_struct& c, TJpegError& err, const std::vector<unsigned char>& pixels, int width,
            int height, const TJpegOptions& o, unsigned char** out, unsigned long* outSize)
{
    if (setjmp(err.Jump)) {
        jpeg_destroy_compress(&c);
        return false;
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, out, outSize);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    if (o.GreyScale)
        jpeg_set_colorspace(&c, JCS_GRAYSCALE);
    jpeg_set_quality(&c, o.Quality, TRUE);
    if (o.Progressive)
        jpeg_simple_progression(&c);
    c.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&c, TRUE);
    const std::size_t stride = std::size_t(width) * 3;
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + stride * c.next_scanline);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return true;
}

} // namespace

QByteArray JpegFileBytes(const QImage& Image, const TJpegOptions& Options)
{
    const QImage img = Image.convertToFormat(QImage::Format_RGB32);
    const int w = img.width();
    const int h = img.height();
    std::vector<unsigned char> pixels(std::size_t(w) * std::size_t(h) * 3);
    const auto& palette = BitmapPalette(8);
    QRgb lastIn = 0, lastOut = 0; // 0 is never a pixel: those carry full alpha
    for (int y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        unsigned char* dst = pixels.data() + std::size_t(y) * std::size_t(w) * 3;
        for (int x = 0; x < w; ++x) {
            if (src[x] != lastIn) {
                lastIn = src[x];
                lastOut =
                    Options.GreyScale ? palette[NearestPaletteIndex(palette, src[x])] : To555AndBack(src[x]);
            }
            dst[3 * x] = qRed(lastOut);
            dst[3 * x + 1] = qGreen(lastOut);
            dst[3 * x + 2] = qBlue(lastOut);
        }
    }

    jpeg_compress_struct c{};
    TJpegError err{};
    c.err = jpeg_std_error(&err.Manager);
    err.Manager.error_exit = JpegErrorExit;
    err.Manager.emit_message = JpegQuietMessage;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const bool ok = Encode(c, err, pixels, w, h, Options, &out, &outSize);
    QByteArray bytes;
    if (ok)
        bytes = QByteArray(reinterpret_cast<const char*>(out), qsizetype(outSize));
    std::free(out);
    if (!ok)
        throw std::runtime_error(err.Message);
    return bytes;
}
