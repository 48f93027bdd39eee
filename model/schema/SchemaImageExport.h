#pragma once
// Writing the 2D schema as an image file, without the window: the sizes and
// texts the export dialog shows, and the export run itself (a copy of the
// view's viewport set for the export, picture painted, file written whole).
#include "model/base/Types.h"
#include "model/canvas/Canvas.h"
#include "model/canvas/JpegFile.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>

class TDocumentState;
class TSchemaPaint;
struct TSchemaPrintSource;
struct TSchemaViewport;

enum TImageKind : std::uint8_t { ikBitmap = 0, ikJpeg = 1, ikMetafile = 2 };

// By the extension in lower case: ".bmp", ".jpg", ".emf"; false for any
// other.
bool ImageKindOfFile(const QString& FileName, TImageKind& Kind);

// The scale box's text: trimmed, the first "%" removed, whole percent;
// -1 for an empty text, one that is no number, or 0.
double ParseExportScale(const QString& Text);

struct TImageExportChoice {
    TImageKind Kind = ikBitmap;
    // Always the whole schema for metafiles.
    bool Whole = true;
    double Scale = 1;
    int BitsPerPixel = 8;
    TJpegOptions Jpeg;
    // Told on the calling thread after each band of a bitmap or JPEG is
    // painted: the bands done and all of them.
    std::function<void(int Done, int Total)> BandPainted;
    bool WholeArea() const { return Whole || Kind == ikMetafile; }
};

// The image size: the whole schema's rectangle times the scale plus both
// margins, or the visible rectangle times the scale.
TSize ExportImageSize(const TRect& VisibleRect, const TRect& WholeRect, const TImageExportChoice& Choice,
                      double LeadMargin, double TrailMargin);

// "%d пикс", or "-" while the scale is invalid.
QString ExportSizeText(int Pixels, bool Valid);
// The bitmap's estimated size: "%.1f %s" in "Kb", or "Mb" above 1024 Kb.
QString ExportEstimateText(int Width, int Height, int BitsPerPixel);

inline const char* const ExportMemoryText = "Недостаточно памяти для сохранения изображения";
inline const char* const ExportWriteText =
    "Ошибка при сохранении схемы в графический файл.\r\nВозможно файл занят другим приложением";
inline const char* const ExportScaleText = "Задайте правильное значение масштаба";

// A failure the export reports in its own box (caption "Сообщение").
class EImageExportError : public std::runtime_error {
public:
    explicit EImageExportError(const QString& Message);
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

// The painted bands of an export, handed to whoever writes them.
class TExportBands {
public:
    virtual ~TExportBands() = default;
    // The next band in order: rows Top..Top+Rows-1 of Image are the
    // picture's; the rest of Image is not. Waits until the band is painted;
    // false after the last. The band given before is free again from here.
    virtual bool Next(const QImage*& Image, int& Top, int& Rows) = 0;
};

// The picture PaintToCanvas would paint into (0, 0, Size), painted a band
// of BandRows rows at a time (from the bottom up when BottomUp) while
// Consume, on a thread of its own, takes the bands from the source in
// order. Painting stops when Consume fails, and Consume's wait ends in an
// exception of its own when painting fails; either failure comes out here
// once both have ended, the painting's first. Throws EImageExportError
// with the memory message when the bands cannot be had.
void PaintExportBands(TSchemaPaint& Paint, TSize Size, int BandRows, bool BottomUp,
                      const std::function<void(TExportBands&)>& Consume);
// The same through Port instead of the view's viewport.
void PaintExportBands(TSchemaPaint& Paint, const TSchemaViewport& Port, TSize Size, int BandRows,
                      bool BottomUp, const std::function<void(TExportBands&)>& Consume,
                      const std::function<void(int Done, int Total)>& BandPainted = {});

// The whole export through a copy of the view's viewport at the export's
// zoom and scroll: the view stays as it is, also on failure. Throws
// EImageExportError for an image too large to make or a file that cannot be
// written (the old file stays); other errors (libjpeg's) as they come.
// Bitmaps and JPEG are painted BandRows rows at a time (0: about 32 MB).
void ExportSchemaImage(TSchemaPaint& Paint, const TImageExportChoice& Choice, TSize ImageSize,
                       const QString& FileName, int BandRows = 0);
// The same through a paint of its own built from Source, from Source's
// viewport: the window Source was taken from is neither written nor
// repainted.
void ExportSchemaImage(const TSchemaPrintSource& Source, const TImageExportChoice& Choice, TSize ImageSize,
                       const QString& FileName, int BandRows = 0);

// The whole schema of a document at Scale into FileName, the kind by its
// extension and the dialog's presets (8-bit bitmap; JPEG quality 75, colour),
// without a window. Throws EImageExportError as ExportSchemaImage does, and
// std::invalid_argument for an extension of no image kind.
void ExportDocumentImage(TDocumentState& Doc, double Scale, const QString& FileName);
