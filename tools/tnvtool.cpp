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
// The commands that draw, and the readers of all but model files, run in
// tnvtool-draw beside this program, which starts the GUI side: the others
// load Qt Core alone.
#include "tools/TnvToolCommon.h"

#include "model/base/HeapPrefault.h"
#include "model/checks/CheckCommands.h"
#include "model/files/ExchangeCommands.h"
#include "model/files/ModelDump.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/FormatVersions.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/TextBlock2D.h"

#include <QCoreApplication>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <limits.h>
#include <unistd.h>

namespace {

// Ends the process with the document still standing: its memory goes back
// with the process, and taking a big mine apart would cost as much as a good
// part of reading it. Whatever was written is complete by now.
[[noreturn]] void ExitKeeping(int code)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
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
    ExitKeeping(0);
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
    ExitKeeping(SaveToFile(doc, out, messages) ? 0 : 1);
}

int Dump(const QString& fileName)
{
    TDocumentState doc;
    if (!Load(doc, fileName))
        return 1;
    std::fputs(DumpDocument(doc).toUtf8().constData(), stdout);
    ExitKeeping(0);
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
    ExitKeeping(0);
}

bool IsDrawingCommand(const char* name)
{
    for (const char* c : {"schema", "export-image", "report", "print-schema"})
        if (std::strcmp(name, c) == 0)
            return true;
    return false;
}

// The drawing program of the same folder as this one (links resolved), with
// the same arguments; returns only when it cannot be started.
int RunDrawingProgram(char** argv)
{
    std::string self(PATH_MAX, '\0');
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    self.resize(n > 0 ? std::size_t(n) : 0);
    if (self.empty())
        self = argv[0];
    const std::size_t slash = self.rfind('/');
    const std::string program = (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) +
                                "tnvtool-draw";
    argv[0] = const_cast<char*>(program.c_str());
    execv(program.c_str(), argv);
    std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
}

int RunCommand(const QStringList& args)
{
    if (args.size() == 3 && args[0] == QLatin1String("read") && args[1] == QLatin1String("model"))
        return Info(args[2]);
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
    TStderrMessages messages;
    if (args.size() == 3 && args[0] == QLatin1String("export-mdf"))
        return ExportMdfCommand(args[1], args[2], messages);
    if (args.size() == 3 && args[0] == QLatin1String("import-mdf"))
        return ImportMdfCommand(args[1], args[2], messages);
    return Usage();
}

} // namespace

int main(int argc, char** argv)
{
    // The other readers take colours and fonts: the GUI side reads them.
    const bool readsOther = argc == 4 && std::strcmp(argv[1], "read") == 0 && std::strcmp(argv[2], "model") != 0;
    if (argc > 1 && (IsDrawingCommand(argv[1]) || readsOther))
        return RunDrawingProgram(argv);
    // Process-wide: glibc's heap thresholds are fixed for every model read.
    SetProgramAllocatorPolicy();
    const int code = [&] {
        QCoreApplication app(argc, argv);
        return RunCommand(QCoreApplication::arguments().mid(1));
    }();
    return code;
}
