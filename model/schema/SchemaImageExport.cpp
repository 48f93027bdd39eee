#include "model/schema/SchemaImageExport.h"

#include "model/base/FileErrors.h"
#include "model/base/Numbers.h"
#include "model/base/Utils.h"
#include "model/base/WholeFile.h"
#include "model/canvas/BitmapFile.h"
#include "model/canvas/Metafile.h"
#include "model/canvas/PainterCanvas.h"
#include "model/schema/SchemaPaint.h"
#include "model/schema/SchemaView.h"
#include "model/settings/Colors2D.h"

#include <QFileInfo>
#include <QImage>
#include <QLocale>

#include <cmath>
#include <exception>

EImageExportError::EImageExportError(const QString& Message)
    : std::runtime_error(Message.toStdString()), m_message(Message)
{
}

bool ImageKindOfFile(const QString& FileName, TImageKind& Kind)
{
    const QString ext = QFileInfo(FileName).suffix().toLower();
    if (ext == QLatin1String("bmp"))
        Kind = ikBitmap;
    else if (ext == QLatin1String("jpg"))
        Kind = ikJpeg;
    else if (ext == QLatin1String("emf"))
        Kind = ikMetafile;
    else
        return false;
    return true;
}

double ParseExportScale(const QString& Text)
{
    QString t = Text.trimmed();
    const int percent = int(t.indexOf(QLatin1Char('%')));
    if (percent >= 0)
        t.remove(percent, 1);
    bool ok = false;
    const double value = t.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return -1;
    const int whole = RoundInt(value);
    return whole == 0 ? -1 : whole / 100.0;
}

TSize ExportImageSize(const TRect& VisibleRect, const TRect& WholeRect, const TImageExportChoice& Choice,
                      double LeadMargin, double TrailMargin)
{
    const TRect& r = Choice.WholeArea() ? WholeRect : VisibleRect;
    const double w = double(r.Right - r.Left) * Choice.Scale;
    const double h = double(r.Bottom - r.Top) * Choice.Scale;
    if (Choice.WholeArea())
        return {RoundInt(w + LeadMargin + TrailMargin), RoundInt(h + LeadMargin + TrailMargin)};
    return {RoundInt(w), RoundInt(h)};
}

QString ExportSizeText(int Pixels, bool Valid)
{
    return Valid ? QStringLiteral("%1 пикс").arg(Pixels) : QStringLiteral("-");
}

QString ExportEstimateText(int Width, int Height, int BitsPerPixel)
{
    double kb = double(Height) / 8 / 1024 * Width * BitsPerPixel;
    QString unit = QStringLiteral("Kb");
    if (kb > 1024) {
        kb /= 1024;
        unit = QStringLiteral("Mb");
    }
    QString number = QString::number(kb, 'f', 1);
    number.replace(QLatin1Char('.'), LocaleDecimalSeparator(QLocale()));
    return QStringLiteral("%1 %2").arg(number, unit);
}

namespace {

// The view as the export found it, put back however the export ends.
class TViewKeeper {
public:
    explicit TViewKeeper(TSchemaView& view)
        : m_view(view), m_zoom(view.Zoom()), m_prevZoom(view.PrevZoom()), m_scrollX(view.ScrollX()),
          m_scrollY(view.ScrollY())
    {
    }
    ~TViewKeeper()
    {
        m_view.SetZoom(m_zoom);
        m_view.SetPrevZoom(m_prevZoom);
        m_view.SetScrollX(m_scrollX);
        m_view.SetScrollY(m_scrollY);
    }

private:
    TSchemaView& m_view;
    double m_zoom, m_prevZoom;
    int m_scrollX, m_scrollY;
};

// The file's own failures become the export's message; others (libjpeg's)
// pass as they come. The old file stays in either case.
template<class TSave> void Write(TSave save)
{
    try {
        save();
    } catch (const EFileStreamError&) {
        throw EImageExportError(QString::fromUtf8(ExportWriteText));
    }
}

// The metafile is written also when drawing fails part way, as far as it
// got; the failure is reported afterwards.
void ExportSchemaMetafile(TSchemaPaint& paint, const TImageExportChoice& choice, TSize size,
                          const QString& fileName)
{
    if (!paint.View || size.cx <= 0 || size.cy <= 0)
        throw EImageExportError(QString::fromUtf8(ExportMemoryText));
    TMetafileCanvas canvas(size.cx, size.cy);
    std::exception_ptr failure;
    {
        TSchemaView& view = *paint.View;
        TViewKeeper keep(view);
        view.SetZoom(choice.Scale);
        view.SetScrollX(0);
        view.SetScrollY(0);
        try {
            paint.PaintToCanvas(canvas, TFloatRect{0, 0, double(size.cx), double(size.cy)});
        } catch (...) {
            failure = std::current_exception();
        }
    }
    Write([&] { SaveWholeFile(fileName, canvas.Finish()); });
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

void ExportSchemaImage(TSchemaPaint& Paint, const TImageExportChoice& Choice, TSize ImageSize,
                       const QString& FileName)
{
    if (Choice.Kind == ikMetafile) {
        ExportSchemaMetafile(Paint, Choice, ImageSize, FileName);
        return;
    }
    const bool tooLarge =
        !ImageBufferFits(ImageSize.cx, ImageSize.cy) ||
        (Choice.Kind == ikJpeg && (ImageSize.cx > MaxJpegSide || ImageSize.cy > MaxJpegSide));
    if (tooLarge || !Paint.View)
        throw EImageExportError(QString::fromUtf8(ExportMemoryText));

    QImage image = NewDrawingImage(ImageSize.cx, ImageSize.cy);
    if (image.isNull())
        throw EImageExportError(QString::fromUtf8(ExportMemoryText));

    {
        TSchemaView& view = *Paint.View;
        TViewKeeper keep(view);
        if (Choice.WholeArea()) {
            view.SetZoom(Choice.Scale);
            view.SetScrollX(0);
            view.SetScrollY(0);
        } else {
            const int sx = RoundInt(view.ScrollX() * Choice.Scale);
            const int sy = RoundInt(view.ScrollY() * Choice.Scale);
            view.SetZoom(view.Zoom() * Choice.Scale);
            view.SetScrollX(sx);
            view.SetScrollY(sy);
        }
        // The paint fills the whole image with the background whenever it
        // draws at all: a gigabyte image is written once, not twice.
        if (!view.Document() || !std::isfinite(view.Zoom()) || view.Zoom() <= 0)
            image.fill(Qt::white);
        TImageCanvas canvas(image);
        Paint.PaintToCanvas(canvas, TFloatRect{0, 0, double(ImageSize.cx), double(ImageSize.cy)});
        canvas.End();
    }

    // The rows are converted and written a band at a time: beside the
    // image, the file needs no more than a small buffer.
    if (Choice.Kind == ikBitmap)
        Write([&] { SaveBitmapFile(FileName, image, Choice.BitsPerPixel); });
    else
        Write([&] { SaveJpegFile(FileName, image, Choice.Jpeg); });
}

void ExportDocumentImage(TDocumentState& Doc, double Scale, const QString& FileName)
{
    TImageExportChoice choice;
    if (!ImageKindOfFile(FileName, choice.Kind))
        throw std::invalid_argument("the file name has no image extension");
    choice.Scale = Scale;
    TSchemaView view;
    view.SetDocument(&Doc);
    view.SetZoom(1);
    view.ScrollTo(0, 0);
    TColors2D colours;
    TSchemaPaint paint;
    paint.View = &view;
    paint.Context.Colors = &colours;
    const TRect whole{0, 0, RoundInt(view.ShemaWidth() + view.LabelOverhangX()),
                      RoundInt(view.ShemaHeight() + view.LabelOverhangY())};
    const TSize size = ExportImageSize(whole, whole, choice, view.LeadMargin(), view.TrailMargin());
    try {
        ExportSchemaImage(paint, choice, size, FileName);
    } catch (...) {
        paint.View = nullptr;
        view.SetDocument(nullptr);
        throw;
    }
    paint.View = nullptr;
    view.SetDocument(nullptr);
}
