// tnvtool-draw: the commands of tnvtool that draw (schema, export-image,
// report, print-schema), started by tnvtool for them; on the GUI side of Qt.
#include "tools/TnvToolCommon.h"

#include "model/base/ByteStream.h"
#include "model/base/FileErrors.h"
#include "model/base/HeapPrefault.h"
#include "model/base/InOutError.h"
#include "model/base/NumberText.h"
#include "model/base/VectorState.h"
#include "model/base/WholeFile.h"
#include "model/catalogues/PumpStore.h"
#include "model/files/Clipboard.h"
#include "model/files/StateExchangeDocument.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/ReducerChar.h"
#include "model/printing/Legend.h"
#include "model/printing/Pasport.h"
#include "model/printing/ReportFile.h"
#include "model/printing/SchemaPrintJob.h"
#include "model/printing/TablesReport.h"
#include "model/schema/SchemaDraw.h"
#include "model/schema/SchemaImageExport.h"
#include "model/settings/Colors2D.h"
#include "model/settings/Config.h"
#include "model/settings/SettingsStore.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace {

// ok starts true, so an omitted zoom passes as 1. The test !(zoom > 0) turns away NaN as well as
// zero and negatives, all as wrong use (exit 2) before the file is read.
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
    // The PNG is encoded into memory first and then written whole, so a failed write surfaces as
    // the file stream error with the program's message; a failed encoding exits 1 without a
    // message.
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
    // Only the output's extension picks the kind; an unknown extension is wrong use, found before
    // the input is loaded.
    if (!ok || !(zoom > 0) || !ImageKindOfFile(out, kind))
        return Usage();
    TDocumentState doc;
    if (!Load(doc, in))
        return 1;
    try {
        // The exporter throws either its own error type, which carries a message, or a standard
        // exception; both exit 1.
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
    // The tables are filled from the loaded document first; Now is the moment of this run, not of
    // the file.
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
    // Each word is matched in turn against the switches, then the orientation, then, if no format
    // is set yet, anything not starting with '-' as the format. "A3 landscape --legend" gives
    // format A3, landscape and the legend; a second format word or a repeated switch is wrong use.
    // Parsing finishes before the input is loaded.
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
    // The passport and the legend symbols are initialised only after a successful load and before
    // the print.
    InitPasport();
    InitLegendSymbols();
    TStderrMessages messages;
    try {
        // A false result has already been reported through messages; std::invalid_argument from
        // the print counts as wrong use and exits 2.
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

// ---- read: every reader of outside files, as the program meets them ----------------

void Fail(const QString& message)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
}

QString ColourText(TColor c)
{
    // Eight lowercase hex digits, zero-padded: 255 gives "0x000000ff".
    return QStringLiteral("0x%1").arg(c, 8, 16, QLatin1Char('0'));
}

int ReadPump(const QString& fileName)
{
    // Loads through the pump store's own reader, where only its error type is caught; the summary
    // is the name, both ranges and the point count.
    TPumpStore store;
    try {
        store.LoadFromFile(fileName);
    } catch (const EPumpError& e) {
        Fail(e.Message());
        return 1;
    }
    Print(QStringLiteral("name %1").arg(store.Name));
    Print(QStringLiteral("range Q %1..%2 H %3..%4").arg(store.MinQ).arg(store.MaxQ).arg(store.MinH).arg(store.MaxH));
    Print(QStringLiteral("points %1").arg(store.Points.Count()));
    return 0;
}

int ReadReducer(const QString& fileName)
{
    TReducerCharacter c;
    try {
        c.LoadFromFile(fileName);
    } catch (const EFileStreamError& e) {
        Fail(e.Message());
        return 1;
    }
    Print(QStringLiteral("model %1").arg(c.Model()));
    Print(QStringLiteral("rows %1").arg(c.NP()));
    Print(QStringLiteral("columns %1").arg(c.NQ()));
    return 0;
}

int ReadProfile(const QString& fileName)
{
    // Prints the background, the fill and border of workings and of nodes, then the font name and
    // size of five text profiles.
    TColors2D colours;
    try {
        colours.LoadFromFile(fileName);
    } catch (const EFileStreamError& e) {
        Fail(e.Message());
        return 1;
    }
    Print(QStringLiteral("background %1").arg(ColourText(colours.Background.Color)));
    Print(QStringLiteral("working %1 %2").arg(ColourText(colours.Branch.Color), ColourText(colours.Branch.BorderColor)));
    Print(QStringLiteral("node %1 %2").arg(ColourText(colours.Uzel.Color), ColourText(colours.Uzel.BorderColor)));
    for (const TProfile* p : {&colours.BranchNumber, &colours.UzelNumber, &colours.Comment, &colours.Result,
                              &colours.TextBlock})
        Print(QStringLiteral("font \"%1\" %2").arg(p->Font.Name).arg(p->Font.Size));
    return 0;
}

int ReadPasportKind(const QString& fileName)
{
    TPasport pasport;
    // Value-initialised so every flag starts false; the count below is the number of entries the
    // file switches on.
    TLegendFlags legend{};
    if (!LoadPasportFile(fileName, pasport, legend)) {
        Fail(QString::fromUtf8(PasportReadErrorText));
        return 1;
    }
    Print(QStringLiteral("title lines %1").arg(pasport.MineName.Lines.size()));
    Print(QStringLiteral("period %1").arg(pasport.MineName.Period));
    int shown = 0;
    for (bool on : legend)
        shown += on ? 1 : 0;
    Print(QStringLiteral("legend entries printed %1").arg(shown));
    return 0;
}

int ReadMdf(const QString& fileName)
{
    std::unique_ptr<TDocumentState> doc;
    try {
        // The sibling import can fail with either an input/output error or a file stream error;
        // both are printed and exit 1.
        doc = ImportSiblingFileToState(fileName);
    } catch (const EInOutError& e) {
        Fail(e.Message());
        return 1;
    } catch (const EFileStreamError& e) {
        Fail(e.Message());
        return 1;
    }
    const TMine& mine = doc->Mine();
    Print(QStringLiteral("name %1").arg(mine.Name()));
    Print(QStringLiteral("seams %1").arg(mine.Layers().Count()));
    Print(QStringLiteral("nodes %1").arg(mine.Uzels().Count()));
    Print(QStringLiteral("workings %1").arg(mine.Branches().Count()));
    return 0;
}

int ReadSettings(const QString& fileName)
{
    // A missing path, or a folder, fails here with the open-error text before any store is made.
    if (!QFileInfo(fileName).isFile()) {
        Fail(QStringLiteral("Ошибка при открытии файла %1").arg(fileName));
        return 1;
    }
    TSettingsStore store(fileName, true);
    TConfig config(TConfigEnvironment::System());
    // A damaged store and a failed read of the configuration are reported with the same text.
    if (store.IsDamaged() || !config.Read(store)) {
        Fail(TConfig::ReadFailureText());
        return 1;
    }
    Print(QStringLiteral("database folder %1").arg(config.DBPath.Value));
    Print(QStringLiteral("scale 1:%1").arg(config.Scale));
    return 0;
}

int ReadClipboard(const QString& fileName)
{
    QFile file(fileName);
    // Opening separately gives a file that cannot be opened the open-error text rather than a read
    // error.
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(QStringLiteral("Ошибка при открытии файла %1").arg(fileName));
        return 1;
    }
    QByteArray bytes;
    TMine mine;
    try {
        // No block holds more than a model body.
        bytes = ReadWholeFile(file, MaxModelBodySize + 1);
        // An empty file has no first byte to choose the kind, so it is treated as a read error.
        if (bytes.isEmpty())
            throw EReadError();
        // Only the lowest bit of the first byte counts: 0x03 pastes workings, 0x02 nodes. The
        // bytes after it go to the paste into a fresh, empty mine.
        const TClipboardFormat format = (bytes[0] & 1) ? TClipboardFormat::Branches : TClipboardFormat::Uzels;
        // The printed count is what the paste reports having added.
        const int pasted = PasteBlockFromBytes(mine, format, bytes.mid(1), true);
        Print(QStringLiteral("%1 %2").arg(format == TClipboardFormat::Branches ? QStringLiteral("workings")
                                                                                 : QStringLiteral("nodes"))
                  .arg(pasted));
    } catch (const EReadError& e) {
        // The paste's read error reaches the application's error box as is.
        Fail(QString::fromUtf8(e.what()));
        return 1;
    }
    return 0;
}

// model is not a kind here: tnvtool reads model files itself and starts this program only for the
// other kinds, so "read model" here is wrong use.
int Read(const QString& kind, const QString& fileName)
{
    if (kind == QLatin1String("pump"))
        return ReadPump(fileName);
    if (kind == QLatin1String("reducer"))
        return ReadReducer(fileName);
    if (kind == QLatin1String("profile"))
        return ReadProfile(fileName);
    if (kind == QLatin1String("pasport"))
        return ReadPasportKind(fileName);
    if (kind == QLatin1String("mdf"))
        return ReadMdf(fileName);
    if (kind == QLatin1String("settings"))
        return ReadSettings(fileName);
    if (kind == QLatin1String("clipboard"))
        return ReadClipboard(fileName);
    return Usage();
}

} // namespace

int main(int argc, char** argv)
{
    // Set first, before Qt or any reader allocates.
    SetProgramAllocatorPolicy();
    // The offscreen platform lets drawing run without a display; a platform already set is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ClearUpperVectorState();
    const QStringList args = QCoreApplication::arguments().mid(1);
    // Each command is matched together with its argument count; any other count falls through to
    // Usage, exit 2.
    if (args.size() == 3 && args[0] == QLatin1String("read"))
        return Read(args[1], args[2]);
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
    // Everything after the two files goes to the option parser, which checks it.
    if (args.size() >= 3 && args[0] == QLatin1String("print-schema"))
        return PrintSchemaSheets(args[1], args[2], args.mid(3));
    return Usage();
}
