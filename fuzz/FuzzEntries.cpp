/*
 * Fuzz entry points that feed arbitrary bytes to the program's readers and then push what was read
 * through the matching writers. Input arrives as a byte buffer, a stream or a scratch file. For
 * most readers a thrown exception counts as a rejected input and returns false. Several entries
 * read the written result back and compare it, so one input also exercises the write path.
 * FuzzInit makes the single QGuiApplication the drawing entries use, on the offscreen platform
 * unless another is set.
 */
#include "fuzz/FuzzEntries.h"

#include "app/dde/DdeClient.h"
#include "app/dde/DdeMacro.h"

#include "model/base/ByteStream.h"
#include "model/canvas/Metafile.h"
#include "model/canvas/RecordingCanvas.h"
#include "model/catalogues/PumpStore.h"
#include "model/document/DocumentState.h"
#include "model/files/Clipboard.h"
#include "model/files/ImpExpKromvital.h"
#include "model/files/ModelFile.h"
#include "model/files/StateExchangeDocument.h"
#include "model/mine/FormatVersions.h"
#include "model/mine/Mine.h"
#include "model/mine/ReducerChar.h"
#include "model/checks/CheckCommands.h"
#include "model/printing/Pasport.h"
#include "model/printing/PreviewDocument.h"
#include "model/printing/TablesReport.h"
#include "model/geometry/Utils2D.h"
#include "model/schema/SchemaDraw.h"
#include "model/schema/SchemaView.h"
#include "model/schema/SchemaWindowState.h"
#include "model/settings/Colors2D.h"
#include "model/settings/Config.h"
#include "model/settings/SettingsStore.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

QByteArray Bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The readers that take a file name get the bytes in a scratch file.
bool WriteScratch(const QString& path, const std::uint8_t* data, std::size_t size)
{
    // Truncation matters because each entry reuses one scratch file: a short input must not keep
    // the tail of a longer earlier one. The result is true only when every byte was written.
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

// The top left corner of the schema at a zoom, as a window of 256 pixels
// shows it.
void DrawSchemaCorner(TDocumentState& doc, double zoom)
{
    constexpr int kSide = 256;
    TSchemaView view;
    view.SetDocument(&doc);
    view.SetZoom(zoom);
    view.ScrollTo(0, 0);
    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The image is discarded; only the drawing code is exercised, clipped to the 256-pixel square.
    DrawSchemaView(view, image);
    view.SetDocument(nullptr);
}

} // namespace

void FuzzInit(int* argc, char*** argv)
{
    // A second call returns at once; the static application lives for the rest of the process.
    if (QCoreApplication::instance())
        return;
    // An explicitly set platform is respected; otherwise drawing runs offscreen without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
}

bool FuzzModelFile(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes = Bytes(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TDocumentState doc;
    try {
        // Any exception from the reader rejects the input, and the partly read document is
        // dropped.
        ReadModelFile(doc, buffer, TSchemaScale{});
    } catch (const std::exception&) {
        return false;
    }
    // What was read must also write.
    const QByteArray body = BuildModelBody(doc, CurrentFormatVersion);
    return !body.isEmpty();
}

bool FuzzModelStream(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return false;
    // The first byte chooses the version and the rest is the stream. With a count of 18, a first
    // byte of 40 picks version 4.
    const int version = data[0] % FormatVersionCount;
    TByteReader stream(Bytes(data + 1, size - 1));
    TMine mine;
    try {
        mine.LoadFromStream(stream, version);
    } catch (const std::exception&) {
        return false;
    }
    TByteWriter out;
    // The written bytes are discarded; only saving what was loaded is tried.
    mine.SaveToStream(out, CurrentFormatVersion);
    return true;
}

bool FuzzReducerFile(const std::uint8_t* data, std::size_t size)
{
    // The reader takes a file name: one scratch file for the whole run.
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.rdc"));
    if (!WriteScratch(path, data, size))
        return false;
    TReducerCharacter c;
    try {
        c.LoadFromFile(path);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool FuzzPumpFile(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.pmp"));
    if (!WriteScratch(path, data, size))
        return false;
    TPumpStore store;
    try {
        store.LoadFromFile(path);
    } catch (const std::exception&) {
        return false;
    }
    const TBasePointList& points = store.Points;
    // An empty point list is skipped, since front and back would have no element to return.
    if (points.Count() > 0) {
        const double lo = points.Points().front().Q;
        const double hi = points.Points().back().Q;
        // Evaluates the curve at seven flows, from a quarter of the span below the first point's Q
        // to a quarter above the last. With Q running from 0 to 8, these flows are -2, 0, 2, 4, 6,
        // 8 and 10.
        for (int i = -1; i <= 5; ++i)
            EvaluatePumpCurve(points, lo + (hi - lo) * i / 4);
    }
    // What was read must read again as the same points.
    TPumpStore again;
    try {
        // The bytes the store would write are read back; only the point count must match, not the
        // values.
        again.LoadFromBytes(store.FileBytes());
    } catch (const std::exception&) {
        return false;
    }
    return again.Points.Count() == points.Count();
}

bool FuzzMdfFile(const std::uint8_t* data, std::size_t size)
{
    TDocumentState doc;
    TStateExchangeDocument exchange(doc);
    try {
        // The exchange wraps doc, so a successful import leaves its mine there for the export
        // check.
        ImportMdfFromBytes(Bytes(data, size), exchange);
    } catch (const std::exception&) {
        return false;
    }
    // What was imported must also export.
    return !SiblingFileBytes(doc.Mine()).isEmpty();
}

bool FuzzClipboardBlock(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return false;
    // Only the low bit of the first byte counts: an odd byte such as 3 pastes workings, and an
    // even one such as 2 pastes nodes.
    const TClipboardFormat format =
        (data[0] & 1) ? TClipboardFormat::Branches : TClipboardFormat::Uzels;
    TMine mine;
    try {
        PasteBlockFromBytes(mine, format, Bytes(data + 1, size - 1), true);
    } catch (const std::exception&) {
        return false;
    }
    TByteWriter out;
    mine.SaveToStream(out, CurrentFormatVersion);
    return true;
}

bool FuzzPasportFile(const std::uint8_t* data, std::size_t size)
{
    TPasport value;
    TLegendFlags legend{};
    const bool ok =
        ReadPasport(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), value, legend);
    // The lines are built even when the read failed, so the writer also meets a half-filled
    // passport; the result reports only the read.
    PasportFileLines(value, legend);
    return ok;
}

bool FuzzMetafile(const std::uint8_t* data, std::size_t size)
{
    // Only EMetafileError is caught, and construction and both plays sit inside the try.
    try {
        const TMetafile picture(Bytes(data, size));
        TRecordingCanvas canvas;
        // Played twice: once into a fixed 97 by 61 box, and once at the picture's own size offset
        // by 5 with an extra 20 by 20 rect.
        picture.Play(canvas, TRect{0, 0, 97, 61});
        picture.Play(canvas, TRect{5, 5, 5 + picture.Width(), 5 + picture.Height()}, TRect{0, 0, 20, 20});
        return true;
    } catch (const EMetafileError&) {
        return false;
    }
}

bool FuzzSettingsFile(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.conf"));
    static const QString again = dir.filePath(QStringLiteral("again.conf"));
    if (!WriteScratch(path, data, size))
        return false;
    TConfigEnvironment environment;
    environment.DocumentsFolder = dir.filePath(QStringLiteral("docs"));
    environment.ProgramFolder = dir.filePath(QStringLiteral("prog/bin"));
    TConfig config(environment);
    TColors2D colors;
    TParams2D params;
    TSchemaBounds bounds;
    bool ok = false;
    {
        // This store lives only in this block, so it is released before the second file is
        // written.
        TSettingsStore store(path, true);
        ok = config.Read(store);
        colors.LoadFromRegistry(store);
        params.LoadFromRegistry(store);
        LoadSchemaBounds(store, bounds);
    }
    // What was read must write and read back.
    QFile::remove(again);
    {
        // The file is removed just before, so the reread sees only this input's values; Flush
        // writes them before the store goes away.
        TSettingsStore store(again, false);
        config.Save(store);
        colors.SaveToRegistry(store);
        params.SaveToRegistry(store);
        SaveSchemaBounds(store, bounds);
        store.Flush();
    }
    TSettingsStore store(again, true);
    TConfig reread(environment);
    // True only when both the first read and the reread succeed; colours, view settings and bounds
    // are written but not read back.
    return reread.Read(store) && ok;
}

bool FuzzColorProfile(const std::uint8_t* data, std::size_t size)
{
    TColors2D colors;
    try {
        colors.ReadProfile(Bytes(data, size));
    } catch (const std::exception&) {
        return false;
    }
    TColors2D again;
    try {
        again.ReadProfile(colors.ProfileBytes());
    } catch (const std::exception&) {
        return false;
    }
    // The second write must match the first byte for byte, so a single round trip has to settle
    // the profile.
    return again.ProfileBytes() == colors.ProfileBytes();
}

bool FuzzDdeRequest(const std::uint8_t* data, std::size_t size)
{
    const QString request = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList paths = DdeOpenPaths(ParseDdeMacro(request));
    QStringList skipped;
    const QString again = BuildDdeOpenMacro(paths, &skipped);
    QStringList expected;
    // Paths the builder skipped drop out and the rest are made absolute, so a relative a.tnv is
    // expected back as its absolute path under the current directory.
    for (const QString& p : paths)
        if (!skipped.contains(p))
            expected << QFileInfo(p).absoluteFilePath();
    const QStringList reread = DdeOpenPaths(ParseDdeMacro(again));
    if (reread != expected) {
        std::fprintf(stderr, "the request names other files when sent again: %s\n", qPrintable(again));
        std::abort();
    }
    return !paths.isEmpty();
}

bool FuzzModelUse(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes = Bytes(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TDocumentState doc;
    // A failed read does not stop the run: the checks, drawing and report go on with whatever doc
    // then holds.
    bool read = true;
    try {
        ReadModelFile(doc, buffer, TSchemaScale{});
    } catch (const std::exception&) {
        read = false;
    }
    RunCheckCommand(doc.Mine(), doc.UseProjectedPipes() != 0);
    RunFreeNumbersCommand(doc.Mine());
    // A small picture: the drawing, not the pixels, is what is tried.
    QImage image;
    RenderSchemaImage(doc, 0.05, image, 256);
    // A window's corner at the ends and the middle of the zoom steps: a
    // damaged mine far out reaches the ends of the coordinates at the
    // small ones, whatever the size of its whole picture.
    for (double zoom : {double(ZoomSteps[ZoomStepCount - 1]), double(ZoomSteps[ZoomStepCount - 2]), 1.0,
                        double(ZoomSteps[0])})
        DrawSchemaCorner(doc, zoom);
    // The report is filled and laid out into a preview, then thrown away.
    TTablesReport report;
    FillTablesReport(doc, report);
    TPreviewDocument preview;
    DrawTablesDocument(preview, report);
    // True only when the read succeeded and the document still writes.
    return !BuildModelBody(doc, CurrentFormatVersion).isEmpty() && read;
}
