#pragma once
// JPEG files through libjpeg. The colour pixels are those of a 16-bit bitmap
// of the picture, the grey ones those of the 8-bit bitmap, so that the file
// shows what the bitmap export would.
#include <QByteArray>
#include <QImage>

// The longest side libjpeg takes.
inline constexpr int MaxJpegSide = 65500;

struct TJpegOptions {
    int Quality = 75; // 1..100
    bool Progressive = false;
    bool GreyScale = false;
};

// Throws std::runtime_error with libjpeg's own text when it fails.
QByteArray JpegFileBytes(const QImage& Image, const TJpegOptions& Options);
