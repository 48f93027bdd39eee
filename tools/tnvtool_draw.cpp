// tnvtool-draw: the commands of tnvtool that draw (schema, export-image,
// report, print-schema), started by tnvtool for them; on the GUI side of Qt.
#include "tools/TnvToolCommon.h"

#include "model/base/FileErrors.h"
#include "model/base/HeapPrefault.h"
#include "model/base/NumberText.h"
#include "model/base/VectorState.h"
#include "model/base/WholeFile.h"
#include "model/printing/Legend.h"
#include "model/printing/Pasport.h"
#include "model/printing/ReportFile.h"
#include "model/printing/SchemaPrintJob.h"
#include "model/printing/TablesReport.h"
#include "model/schema/SchemaDraw.h"
#include "model/schema/SchemaImageExport.h"

#include <QBuffer>
#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>

#include <stdexcept>

namespace {

int Schema(const QString& in, const QString& out, const QString& zoomText)
{
    bool ok = true;
    const double zoom = zoomText.isEmpty() ? 1.0 : zoomText.toDouble(&ok);
    if (!ok || !(zoom > 0))
        return Usage();
    TDocumentState doc;
    if (!Load(doc, in))
        return 1;
    QImage image;
    if (!RenderSchemaImage(doc, zoom, image)) {
        std::fprintf(stderr, "%s\n", "the schema is empty or too large at this zoom");
        return 1;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return 1;
    try {
        SaveWholeFile(out, png);
    } catch (const EFileStreamError& e) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(e.Message()));
        return 1;
    }
    return 0;
}

int ExportImage(const QString& in, const QString& out, const QString& zoomText)
{
    bool ok = true;
    const double zoom = zoomText.isEmpty() ? 1.0 : zoomText.toDouble(&ok);
    TImageKind kind = ikBitmap;
    if (!ok || !(zoom > 0) || !ImageKindOfFile(out, kind))
        return Usage();
    TDocumentState doc;
    if (!Load(doc, in))
        return 1;
    try {
        ExportDocumentImage(doc, zoom, out);
    } catch (const EImageExportError& e) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(e.Message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

// A file holds no selection, so the tables print in full.
int Report(const QString& in, const QString& out)
{
    TDocumentState doc;
    if (!Load(doc, in))
        return 1;
    TTablesReport report;
    FillTablesReport(doc, report);
    report.Now = QDateTime::currentDateTime();
    try {
        PrintReportToPdf([&](TPreviewDocument& d) { DrawTablesDocument(d, report); }, doc.FileName(), true,
                         false, out);
    } catch (const EPrintError& e) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(e.Text()));
        return 1;
    } catch (const EFileStreamError& e) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(e.Message()));
        return 1;
    }
    return 0;
}

// Options after the two files: a format, an orientation and the two
// switches, each at most once, in any order.
int PrintSchemaSheets(const QString& in, const QString& out, const QStringList& options)
{
    TSchemaSheetsRequest request;
    for (const QString& o : options) {
        if (o == QLatin1String("--legend") && !request.Legend)
            request.Legend = true;
        else if (o == QLatin1String("--stamp") && !request.Stamp)
            request.Stamp = true;
        else if ((o == QLatin1String("portrait") || o == QLatin1String("landscape")) && !request.Landscape)
            request.Landscape = o == QLatin1String("landscape");
        else if (!o.startsWith(u'-') && request.Format.isEmpty())
            request.Format = o;
        else
            return Usage();
    }
    TDocumentState doc;
    if (!Load(doc, in))
        return 1;
    InitPasport();
    InitLegendSymbols();
    TStderrMessages messages;
    try {
        return PrintDocumentSchema(doc, out, request, &messages) ? 0 : 1;
    } catch (const EFileStreamError& e) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(e.Message()));
        return 1;
    } catch (const std::invalid_argument&) {
        return Usage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    SetProgramAllocatorPolicy();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ClearUpperVectorState();
    const QStringList args = QCoreApplication::arguments().mid(1);
    if ((args.size() == 3 || args.size() == 4) && args[0] == QLatin1String("schema"))
        return Schema(args[1], args[2], args.value(3));
    if ((args.size() == 3 || args.size() == 4) && args[0] == QLatin1String("export-image"))
        return ExportImage(args[1], args[2], args.value(3));
    // Printed pages show numbers as the program does ("506,0"), whatever
    // the environment's locale.
    if (args.size() >= 3 && (args[0] == QLatin1String("report") || args[0] == QLatin1String("print-schema")))
        QLocale::setDefault(ProgramNumberLocale());
    if (args.size() == 3 && args[0] == QLatin1String("report"))
        return Report(args[1], args[2]);
    if (args.size() >= 3 && args[0] == QLatin1String("print-schema"))
        return PrintSchemaSheets(args[1], args[2], args.mid(3));
    return Usage();
}
