#pragma once
// JPEG files through libjpeg. The colour pixels are those of a 16-bit bitmap
// of the picture, the grey ones those of the 8-bit bitmap, so that the file
// shows what the bitmap export would.
#include "model/base/WholeFile.h"

#include <QByteArray>
#include <QImage>

#include <functional>

// The longest side libjpeg takes.
inline constexpr int MaxJpegSide = 65500;

struct TJpegOptions {
    int Quality = 75; // 1..100
    bool Progressive = false;
    bool GreyScale = false;
};

// The file into Sink, the rows converted one at a time and the compressed
// bytes passed on a buffer at a time. Throws std::runtime_error with
// libjpeg's own text when it fails, and what the sink throws as it comes.
void WriteJpegFile(TByteSink& Sink, const QImage& Image, const TJpegOptions& Options);
// The same file from rows handed out one at a time: Row(Y) for Y = 0 up to
// Height - 1 in turn, each Width pixels of 32-bit RGB, valid until the next
// call. What Row throws comes out here once libjpeg is done with.
void WriteJpegRows(TByteSink& Sink, int Width, int Height, const std::function<const QRgb*(int Y)>& Row,
                   const TJpegOptions& Options);
// Through SaveWholeFileStreamed: the old file stays on any failure.
void SaveJpegFile(const QString& FileName, const QImage& Image, const TJpegOptions& Options);
// The same bytes in memory, for small pictures.
QByteArray JpegFileBytes(const QImage& Image, const TJpegOptions& Options);
