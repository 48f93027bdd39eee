#include "model/schema/SchemaImageExport.h"

#include "model/base/FileErrors.h"
#include "model/base/LargeMemory.h"
#include "model/base/NumberText.h"
#include "model/base/Numbers.h"
#include "model/base/Utils.h"
#include "model/base/WholeFile.h"
#include "model/canvas/BitmapFile.h"
#include "model/canvas/Metafile.h"
#include "model/canvas/PainterCanvas.h"
#include "model/schema/SchemaPaint.h"
#include "model/schema/SchemaPrintSource.h"
#include "model/schema/SchemaView.h"
#include "model/settings/Colors2D.h"

#include <QFileInfo>
#include <QImage>

#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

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
    const std::optional<double> value = TryReadNumber(t);
    if (!value)
        return -1;
    const int whole = RoundInt(*value);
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
    return QStringLiteral("%1 %2").arg(FormatNumber(kb, 1), unit);
}

namespace {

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
void ExportSchemaMetafile(TSchemaPaint& paint, const TSchemaViewport& start, const TImageExportChoice& choice,
                          TSize size, const QString& fileName)
{
    if (!paint.SceneOf() || size.cx <= 0 || size.cy <= 0)
        throw EImageExportError(QString::fromUtf8(ExportMemoryText));
    TMetafileCanvas canvas(size.cx, size.cy);
    std::exception_ptr failure;
    {
        TSchemaViewport port = start;
        paint.ZoomViewport(port, choice.Scale);
        TSchemaScene::ScrollViewport(port, 0, 0);
        try {
            paint.PaintToCanvas(canvas, TFloatRect{0, 0, double(size.cx), double(size.cy)}, port);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    Write([&] { SaveWholeFile(fileName, canvas.Finish()); });
    if (failure)
        std::rethrow_exception(failure);
}

// A picture-sized image whose memory is only reserved: a band's paint
// touches its own rows (and whatever reaches across), and the pages go
// back once the band is written.
class TBandSurface {
public:
    TBandSurface(int width, int height) : m_stride(std::size_t(width) * 4)
    {
        const std::size_t bytes = m_stride * std::size_t(height);
        try {
            m_block = TLargeBlock(bytes, TLargeCommit::Reserved);
        } catch (const std::bad_alloc&) {
            throw EImageExportError(QString::fromUtf8(ExportMemoryText));
        }
        // Laid on huge pages where the system allows it: a band's rows are
        // fresh pages each time, a fault per 2 MB instead of one per 4 KB.
        AdviseHugePages(m_block.Data(), bytes);
        Image = QImage(m_block.Data(), width, height, qsizetype(m_stride), QImage::Format_RGB32);
    }
    ~TBandSurface() { Image = QImage(); }
    TBandSurface(const TBandSurface&) = delete;
    TBandSurface& operator=(const TBandSurface&) = delete;
    // Every page back to the system; the next touch finds zeros.
    void Release() { ReleasePages(m_block.Data(), m_block.Bytes(), TPagesBack::Now); }

    QImage Image;

private:
    TLargeBlock m_block;
    std::size_t m_stride;
};

// Painting hands bands over to the consumer; two surfaces take turns, so
// one band is painted while the one before is written.
class TBandPipe : public TExportBands {
public:
    struct TCancelled { };

    explicit TBandPipe(int height, int bandRows, bool bottomUp)
        : m_height(height), m_bandRows(bandRows), m_bottomUp(bottomUp),
          m_count((height + bandRows - 1) / bandRows)
    {
    }
    int Count() const { return m_count; }
    // Band K's rows, in the order of painting.
    void Rows(int K, int& top, int& rows) const
    {
        const int j = m_bottomUp ? m_count - 1 - K : K;
        top = j * m_bandRows;
        rows = std::min(m_bandRows, m_height - top);
    }

    // The painter: waits until surface K % 2 is free; false when the
    // consumer has stopped.
    bool WaitFree(int K)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stopped || m_released >= K - 2; });
        return !m_stopped;
    }
    void Painted(int K)
    {
        {
            std::lock_guard lock(m_mutex);
            m_painted = K + 1;
        }
        m_changed.notify_all();
    }
    void Fail()
    {
        {
            std::lock_guard lock(m_mutex);
            m_failed = true;
        }
        m_changed.notify_all();
    }
    // The consumer is gone (done or failed): painting need not go on.
    void Stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_changed.notify_all();
    }

    bool Next(const QImage*& Image, int& Top, int& Rows) override
    {
        std::unique_lock lock(m_mutex);
        if (m_next > 0 && m_released < m_next - 1) {
            // Painting waits for this surface until its pages are gone.
            lock.unlock();
            m_surfaces[(m_next - 1) % 2]->Release();
            lock.lock();
            m_released = m_next - 1;
            m_changed.notify_all();
        }
        if (m_next >= m_count)
            return false;
        m_changed.wait(lock, [&] { return m_failed || m_painted > m_next; });
        if (m_failed)
            throw TCancelled();
        Image = &m_surfaces[m_next % 2]->Image;
        this->Rows(m_next, Top, Rows);
        ++m_next;
        return true;
    }

    TBandSurface* m_surfaces[2] = {nullptr, nullptr};

private:
    const int m_height, m_bandRows;
    const bool m_bottomUp;
    const int m_count;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_painted = 0; // bands painted
    int m_released = -1; // the last band the consumer is done with
    int m_next = 0; // the next band the consumer takes
    bool m_failed = false;
    bool m_stopped = false;
};

// The viewport the export starts from as it draws it.
TSchemaViewport ExportViewport(const TSchemaPaint& paint, const TSchemaViewport& start,
                               const TImageExportChoice& choice)
{
    TSchemaViewport port = start;
    if (choice.WholeArea()) {
        paint.ZoomViewport(port, choice.Scale);
        TSchemaScene::ScrollViewport(port, 0, 0);
    } else {
        const int sx = RoundInt(port.ScrollX * choice.Scale);
        const int sy = RoundInt(port.ScrollY * choice.Scale);
        paint.ZoomViewport(port, port.Zoom * choice.Scale);
        TSchemaScene::ScrollViewport(port, sx, sy);
    }
    return port;
}

// About 32 MB of rows a band.
int ExportBandRows(int width)
{
    return int(std::clamp<std::int64_t>((std::int64_t(32) << 20) / (std::int64_t(std::max(1, width)) * 4), 16,
                                        4096));
}

void ExportSchemaBanded(TSchemaPaint& paint, const TSchemaViewport& start, const TImageExportChoice& choice,
                        TSize size, const QString& fileName, int bandRows);

} // namespace

void PaintExportBands(TSchemaPaint& Paint, TSize Size, int BandRows, bool BottomUp,
                      const std::function<void(TExportBands&)>& Consume)
{
    PaintExportBands(Paint, Paint.Viewport(), Size, BandRows, BottomUp,
                     Consume);
}

void PaintExportBands(TSchemaPaint& Paint, const TSchemaViewport& Port, TSize Size, int BandRows,
                      bool BottomUp, const std::function<void(TExportBands&)>& Consume,
                      const std::function<void(int Done, int Total)>& BandPainted)
{
    if (Size.cx <= 0 || Size.cy <= 0 || !ImageBufferFits(Size.cx, Size.cy))
        throw EImageExportError(QString::fromUtf8(ExportMemoryText));
    TBandSurface first(Size.cx, Size.cy), second(Size.cx, Size.cy);
    TBandPipe pipe(Size.cy, std::max(1, BandRows), BottomUp);
    pipe.m_surfaces[0] = &first;
    pipe.m_surfaces[1] = &second;

    std::exception_ptr consumed;
    std::thread consumer([&] {
        try {
            Consume(pipe);
        } catch (const TBandPipe::TCancelled&) {
        } catch (...) {
            consumed = std::current_exception();
        }
        pipe.Stop();
    });
    std::exception_ptr painted;
    try {
        const TFloatRect whole{0, 0, double(Size.cx), double(Size.cy)};
        for (int k = 0; k < pipe.Count(); ++k) {
            if (!pipe.WaitFree(k))
                break;
            int top = 0, rows = 0;
            pipe.Rows(k, top, rows);
            TImageCanvas canvas(pipe.m_surfaces[k % 2]->Image);
            // Fills and thin lines stop at the band's rows; the rest reaches
            // across into rows nobody reads.
            const QRect band(0, top, Size.cx, rows);
            static_cast<TPainterBackend&>(canvas.Backend()).SetBand(&band);
            Paint.PaintBandToCanvas(canvas, whole, top, top + rows, Port);
            canvas.End();
            pipe.Painted(k);
            if (BandPainted)
                BandPainted(k + 1, pipe.Count());
        }
    } catch (...) {
        painted = std::current_exception();
        pipe.Fail();
    }
    consumer.join();
    if (painted)
        std::rethrow_exception(painted);
    if (consumed)
        std::rethrow_exception(consumed);
}

namespace {

// Nothing to draw (no document, or a zoom at which nothing is drawn): a
// white picture of the size asked for.
void ExportWhiteImage(const TImageExportChoice& choice, TSize size, const QString& fileName)
{
    QImage image = NewDrawingImage(size.cx, size.cy);
    if (image.isNull())
        throw EImageExportError(QString::fromUtf8(ExportMemoryText));
    image.fill(Qt::white);
    if (choice.Kind == ikJpeg)
        Write([&] { SaveJpegFile(fileName, image, choice.Jpeg); });
    else
        Write([&] { SaveBitmapFile(fileName, image, choice.BitsPerPixel); });
}

// Bands from the bottom up (a JPEG's from the top), each written while the
// next one is painted.
void ExportSchemaBanded(TSchemaPaint& paint, const TSchemaViewport& start, const TImageExportChoice& choice,
                        TSize size, const QString& fileName, int bandRows)
{
    const TSchemaViewport port = ExportViewport(paint, start, choice);
    if (!std::isfinite(port.Zoom) || port.Zoom <= 0) {
        ExportWhiteImage(choice, size, fileName);
        return;
    }
    if (choice.Kind == ikJpeg) {
        // JPEG rows go top-down, one at a time, as each band is ready.
        Write([&] {
            PaintExportBands(paint, port, size, bandRows, false, [&](TExportBands& bands) {
                SaveWholeFileStreamed(fileName, [&](TByteSink& sink) {
                    const QImage* image = nullptr;
                    int top = 0, rows = 0;
                    WriteJpegRows(
                        sink, size.cx, size.cy,
                        [&](int y) {
                            if (!image || y >= top + rows) {
                                if (!bands.Next(image, top, rows))
                                    throw std::logic_error("the bands ended before the rows");
                            }
                            return reinterpret_cast<const QRgb*>(image->constScanLine(y));
                        },
                        choice.Jpeg);
                });
            }, choice.BandPainted);
        });
        return;
    }
    Write([&] {
        PaintExportBands(paint, port, size, bandRows, true, [&](TExportBands& bands) {
            SaveWholeFileStreamed(fileName, [&](TByteSink& sink) {
                TBitmapFileWriter writer(sink, size.cx, size.cy, choice.BitsPerPixel);
                const QImage* image = nullptr;
                int top = 0, rows = 0;
                while (bands.Next(image, top, rows)) {
                    writer.WriteRows(*image, top, top + rows);
                    sink.StartWriteback();
                }
            });
        }, choice.BandPainted);
    });
}

} // namespace

namespace {

void ExportThrough(TSchemaPaint& Paint, const TSchemaViewport* Start, const TImageExportChoice& Choice,
                   TSize ImageSize, const QString& FileName, int BandRows)
{
    if (Choice.Kind == ikMetafile) {
        if (!Paint.SceneOf() || ImageSize.cx <= 0 || ImageSize.cy <= 0)
            throw EImageExportError(QString::fromUtf8(ExportMemoryText));
        ExportSchemaMetafile(Paint, Start ? *Start : Paint.Viewport(), Choice, ImageSize, FileName);
        return;
    }
    const bool tooLarge =
        !ImageBufferFits(ImageSize.cx, ImageSize.cy) ||
        (Choice.Kind == ikJpeg && (ImageSize.cx > MaxJpegSide || ImageSize.cy > MaxJpegSide));
    if (tooLarge || !Paint.SceneOf())
        throw EImageExportError(QString::fromUtf8(ExportMemoryText));

    if (Paint.SceneOf()->Document())
        ExportSchemaBanded(Paint, Start ? *Start : Paint.Viewport(), Choice, ImageSize, FileName,
                           BandRows > 0 ? BandRows : ExportBandRows(ImageSize.cx));
    else
        ExportWhiteImage(Choice, ImageSize, FileName);
}

} // namespace

void ExportSchemaImage(TSchemaPaint& Paint, const TImageExportChoice& Choice, TSize ImageSize,
                       const QString& FileName, int BandRows)
{
    ExportThrough(Paint, nullptr, Choice, ImageSize, FileName, BandRows);
}

void ExportSchemaImage(const TSchemaPrintSource& Source, const TImageExportChoice& Choice, TSize ImageSize,
                       const QString& FileName, int BandRows)
{
    // The pens and switches the export sets are this paint's, not the window's.
    TSchemaPaint paint;
    BindPaintToSource(paint, Source);
    ExportThrough(paint, &Source.Value.Port, Choice, ImageSize, FileName, BandRows);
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
    TSchemaPaint paint;
    paint.View = &view;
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
