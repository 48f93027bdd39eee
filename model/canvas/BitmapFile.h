#pragma once
// Windows bitmap files of our own: a file header, an info header, the
// palette and the rows bottom-up, each padded to four bytes. The picture is
// drawn into a 32-bit image and turned into the chosen depth row by row while
// the bytes are made.
#include "model/base/WholeFile.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

// 24, 16 (5-5-5, top bit 0), 8, 4 or 1.
bool IsBitmapDepth(int BitsPerPixel);

// The standard halftone palettes: 1 bit black and white; 4 bit the VGA
// colours in their usual order; 8 bit the 216-colour cube (36r + 6g + b,
// levels 51 x i) and 40 greys. Empty for 24 and 16 bit.
const std::vector<QRgb>& BitmapPalette(int BitsPerPixel);

// The index of the nearest palette entry, the smaller one on ties.
int NearestPaletteIndex(const std::vector<QRgb>& Palette, QRgb Color);

// Bytes of one stored row, padded to four.
std::int64_t BitmapRowBytes(int Width, int BitsPerPixel);

// Whether a 32-bit drawing buffer of this size may be allocated at all: on
// Linux a huge allocation may succeed and end the program later.
bool ImageBufferFits(std::int64_t Width, std::int64_t Height);

// A 32-bit RGB image, not yet filled, to draw a picture for a file into. A
// large one is laid on huge pages where the system allows it: first touching
// a gigabyte then costs a fault per 2 MB instead of one per 4 KB, the larger
// part of the export's time otherwise. Null when the memory cannot be had.
QImage NewDrawingImage(int Width, int Height);

// The file into Sink: the headers, then the rows bottom-up a band at a time.
// The image is read as 32-bit RGB; the depth must be one of IsBitmapDepth.
void WriteBitmapFile(TByteSink& Sink, const QImage& Image, int BitsPerPixel);
// The same file made a band of rows at a time, the bottom band first: the
// headers at construction, then each band's rows bottom-up. The image is
// read as 32-bit RGB.
class TBitmapFileWriter {
public:
    TBitmapFileWriter(TByteSink& Sink, int Width, int Height, int BitsPerPixel);
    ~TBitmapFileWriter();
    // Rows Bottom-1 down to Top of Image, Width pixels each.
    void WriteRows(const QImage& Image, int Top, int Bottom);

private:
    class TMapper;
    TByteSink& m_sink;
    int m_width;
    int m_bits;
    std::int64_t m_stride;
    std::vector<unsigned char> m_band;
    std::unique_ptr<TMapper> m_mapper;
};
// Through SaveWholeFileStreamed: the old file stays on any failure.
void SaveBitmapFile(const QString& FileName, const QImage& Image, int BitsPerPixel);
// The same bytes in memory, for small pictures.
QByteArray BitmapFileBytes(const QImage& Image, int BitsPerPixel);

// The 16-bit colour a pixel is kept as, widened back to 8 bits a channel.
QRgb To555AndBack(QRgb Color);
