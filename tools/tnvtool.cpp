// tnvtool: reads model files through the program's own reader and writer.
//   tnvtool info FILE                 format and counts
//   tnvtool convert IN OUT 1.16|1.17  reads IN, saves OUT in that format
//   tnvtool dump FILE                 every stored field, one per line
//   tnvtool export-mdf IN.tnv OUT.mdf the mine's topology as a sibling file
//   tnvtool import-mdf IN.mdf OUT.tnv a sibling file saved as 1.17
//   tnvtool check FILE                the three checks, message lines as listed
//   tnvtool free FILE                 the free-number search, message lines
//   tnvtool schema IN.tnv OUT.png [ZOOM]  the whole 2D schema at ZOOM (default 1)
//   tnvtool export-image IN.tnv OUT [ZOOM]  the schema export, ".bmp", ".jpg" or ".emf"
//   tnvtool report IN.tnv OUT.pdf     the document report: node and working
//                                     tables in full, page numbers, no title page
//   tnvtool print-schema IN.tnv OUT.pdf [FORMAT] [portrait|landscape] [--legend] [--stamp]
//                                     the whole schema fitted to one sheet of FORMAT
//                                     ("A4" by default), with the passport block and
//                                     the title block when asked
//   tnvtool read KIND FILE            reads FILE with the program's own reader and prints
//                                     a short summary of what was read; KIND is one of
//                                     model, pump, reducer, profile, pasport, mdf,
//                                     settings, clipboard (a block whose first byte
//                                     chooses nodes, even, or workings, odd, as the
//                                     fuzz target takes it)
// A failure prints the program's message for it and exits 1; wrong use exits 2.
#include "model/base/ByteStream.h"
#include "model/base/FileErrors.h"
#include "model/base/HeapPrefault.h"
#include "model/base/MessageService.h"
#include "model/base/VectorState.h"
#include "model/base/WholeFile.h"
#include "model/catalogues/PumpStore.h"
#include "model/base/InOutError.h"
#include "model/files/Clipboard.h"
#include "model/files/StateExchangeDocument.h"
#include "model/mine/ReducerChar.h"
#include "model/mine/Uzel.h"
#include "model/settings/Colors2D.h"
#include "model/settings/Config.h"
#include "model/settings/SettingsStore.h"
#include "model/checks/CheckCommands.h"
#include "model/document/DocumentState.h"
#include "model/files/ExchangeCommands.h"
#include "model/files/ModelDump.h"
#include "model/files/ModelFile.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/FormatVersions.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/TextBlock2D.h"
#include "model/printing/Legend.h"
#include "model/printing/Pasport.h"
#include "model/printing/ReportFile.h"
#include "model/printing/SchemaPrintJob.h"
#include "model/printing/TablesReport.h"
#include "model/schema/SchemaDraw.h"
#include "model/schema/SchemaImageExport.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace {

class TStderrMessages : public IMessageService {
public:
    TMessageAnswer Show(const QString&, const QString& text, TMessageIcon, TMessageButtons buttons) override
    {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        return buttons == TMessageButtons::Ok ? TMessageAnswer::Ok : TMessageAnswer::No;
    }
};

int Usage()
{
    std::fprintf(stderr, "usage: tnvtool info FILE\n"
                         "       tnvtool convert IN OUT 1.16|1.17\n"
                         "       tnvtool dump FILE\n"
                         "       tnvtool export-mdf IN.tnv OUT.mdf\n"
                         "       tnvtool import-mdf IN.mdf OUT.tnv\n"
                         "       tnvtool check FILE\n"
                         "       tnvtool free FILE\n"
                         "       tnvtool schema IN.tnv OUT.png [ZOOM]\n"
                         "       tnvtool export-image IN.tnv OUT.bmp|OUT.jpg|OUT.emf [ZOOM]\n"
                         "       tnvtool print-schema IN.tnv OUT.pdf [A0..A5] [portrait|landscape]"
                         " [--legend] [--stamp]\n"
                         "       tnvtool report IN.tnv OUT.pdf\n"
                         "       tnvtool read model|pump|reducer|profile|pasport|mdf|settings|clipboard FILE\n");
    return 2;
}

void Print(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

bool Load(TDocumentState& doc, const QString& fileName)
{
    TStderrMessages messages;
    return LoadFromFile(doc, fileName, messages, TSchemaScale{}) == TLoadResult::Loaded;
}

int Info(const QString& fileName)
{
    TDocumentState doc;
    if (!Load(doc, fileName))
        return 1;
    const TMine& mine = doc.Mine();
    int pipes = 0;
    int devices = 0;
    for (const TMineObject* o : mine.Branches()) {
        const TPipeList& list = static_cast<const TBranch*>(o)->Pipes();
        pipes += list.Count();
        for (int i = 0; i < list.Count(); ++i)
            devices += list[i]->Devices().Count();
    }
    Print(QStringLiteral("format %1").arg(FormatVersionText(doc.FormatVersion())));
    Print(QStringLiteral("seams %1").arg(mine.Layers().Count()));
    Print(QStringLiteral("plan positions %1").arg(mine.PLFPositions().Count()));
    Print(QStringLiteral("nodes %1").arg(mine.Uzels().Count()));
    Print(QStringLiteral("workings %1").arg(mine.Branches().Count()));
    Print(QStringLiteral("pipes %1").arg(pipes));
    Print(QStringLiteral("devices %1").arg(devices));
    Print(QStringLiteral("text blocks %1").arg(mine.TextBlocks().Count()));
    return 0;
}

int Convert(const QString& in, const QString& out, const QString& format)
{
    int version = -1;
    for (int v : {16, CurrentFormatVersion})
        if (format == FormatVersionText(v))
            version = v;
    if (version < 0)
        return Usage();
    TDocumentState doc;
    if (!Load(doc, in))
        return 1;
    doc.SetFormatVersion(version);
    TStderrMessages messages;
    return SaveToFile(doc, out, messages) ? 0 : 1;
}

int Dump(const QString& fileName)
{
    TDocumentState doc;
    if (!Load(doc, fileName))
        return 1;
    std::fputs(DumpDocument(doc).toUtf8().constData(), stdout);
    return 0;
}

// Faults found by a check are not a failure of the tool: exit 0 either way.
int Check(const QString& fileName, bool freeNumbers)
{
    TDocumentState doc;
    if (!Load(doc, fileName))
        return 1;
    const QStringList lines = freeNumbers ? RunFreeNumbersCommand(doc.Mine())
                                          : RunCheckCommand(doc.Mine(), doc.UseProjectedPipes() != 0);
    for (const QString& line : lines)
        Print(line);
    return 0;
}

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

// ---- read: every reader of outside files, as the program meets them ----------------

void Fail(const QString& message)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
}

QString ColourText(TColor c)
{
    return QStringLiteral("0x%1").arg(c, 8, 16, QLatin1Char('0'));
}

int ReadModel(const QString& fileName)
{
    return Info(fileName);
}

int ReadPump(const QString& fileName)
{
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
    if (!QFileInfo(fileName).isFile()) {
        Fail(QStringLiteral("Ошибка при открытии файла %1").arg(fileName));
        return 1;
    }
    TSettingsStore store(fileName, true);
    TConfig config(TConfigEnvironment::System());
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
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(QStringLiteral("Ошибка при открытии файла %1").arg(fileName));
        return 1;
    }
    QByteArray bytes;
    TMine mine;
    try {
        // No block holds more than a model body.
        bytes = ReadWholeFile(file, MaxModelBodySize + 1);
        if (bytes.isEmpty())
            throw EReadError();
        const TClipboardFormat format = (bytes[0] & 1) ? TClipboardFormat::Branches : TClipboardFormat::Uzels;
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

int Read(const QString& kind, const QString& fileName)
{
    if (kind == QLatin1String("model"))
        return ReadModel(fileName);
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

QStringList DrawingCommands()
{
    return {QStringLiteral("schema"), QStringLiteral("export-image"), QStringLiteral("report"),
            QStringLiteral("print-schema")};
}

} // namespace

int main(int argc, char** argv)
{
    // Process-wide: glibc's heap thresholds are fixed for every model read.
    SetProgramAllocatorPolicy();
    // Only the commands that draw start the GUI side (fonts, the platform);
    // the others read, write and count on Qt Core alone.
    const bool draws = argc > 1 && DrawingCommands().contains(QLatin1String(argv[1]));
    std::unique_ptr<QCoreApplication> app;
    if (draws) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
        ClearUpperVectorState();
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("read"))
        return Read(args[1], args[2]);
    if (args.size() == 2 && args[0] == QLatin1String("info"))
        return Info(args[1]);
    if (args.size() == 4 && args[0] == QLatin1String("convert"))
        return Convert(args[1], args[2], args[3]);
    if (args.size() == 2 && args[0] == QLatin1String("dump"))
        return Dump(args[1]);
    if (args.size() == 2 && args[0] == QLatin1String("check"))
        return Check(args[1], false);
    if (args.size() == 2 && args[0] == QLatin1String("free"))
        return Check(args[1], true);
    if ((args.size() == 3 || args.size() == 4) && args[0] == QLatin1String("schema"))
        return Schema(args[1], args[2], args.value(3));
    if ((args.size() == 3 || args.size() == 4) && args[0] == QLatin1String("export-image"))
        return ExportImage(args[1], args[2], args.value(3));
    if (args.size() == 3 && args[0] == QLatin1String("report"))
        return Report(args[1], args[2]);
    if (args.size() >= 3 && args[0] == QLatin1String("print-schema"))
        return PrintSchemaSheets(args[1], args[2], args.mid(3));
    TStderrMessages messages;
    if (args.size() == 3 && args[0] == QLatin1String("export-mdf"))
        return ExportMdfCommand(args[1], args[2], messages);
    if (args.size() == 3 && args[0] == QLatin1String("import-mdf"))
        return ImportMdfCommand(args[1], args[2], messages);
    return Usage();
}
