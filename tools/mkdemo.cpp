// mkdemo: writes generated mines through the program's own model file writer.
//   mkdemo OUT.tnv                        the sample mine (resources/samples/demo.tnv)
//   mkdemo --large N [--seed S] OUT.tnv   a regular mine of N workings
//   mkdemo --database FOLDER [OUT.tnv]    the sample mine's pump and reducer
//                                         files (the installed database)
// Prints what it wrote; a failure prints the program's message and exits 1,
// wrong use exits 2.
#include "model/base/MessageService.h"
#include "model/document/DocumentState.h"
#include "model/files/ModelFile.h"
#include "model/mine/Branch.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "tools/minegen/GeneratedMines.h"
#include "tools/minegen/StarterDatabase.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

namespace {

// Answers for the model file writer when no user is present. Each message goes to stderr as one
// line. A message offering only Ok gets Ok, and any other choice of buttons gets No, so questions
// are declined.
class TStderrMessages : public IMessageService {
public:
    TMessageAnswer Show(
        const QString&, const QString& text, TMessageIcon, TMessageButtons buttons) override
    {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        return buttons == TMessageButtons::Ok ? TMessageAnswer::Ok : TMessageAnswer::No;
    }
};

int Usage()
{
    std::fprintf(stderr, "usage: mkdemo OUT.tnv\n"
                         "       mkdemo --large N [--seed S] OUT.tnv\n"
                         "       mkdemo --database FOLDER [OUT.tnv]\n");
    return 2;
}

// The range is inclusive, and unparsable text fails rather than reading as 0; value is overwritten
// either way.
bool ParseNumber(const QString& text, long long min, long long max, long long& value)
{
    bool ok = false;
    value = text.toLongLong(&ok);
    return ok && value >= min && value <= max;
}

// The sample mine's pump and reducer files.
int WriteDatabase(const QString& folder)
{
    // The sample mine is generated afresh, so the files carry that mine's figures.
    TDocumentState doc;
    GenerateDemoDocument(doc);
    try {
        const QStringList files = WriteStarterDatabase(StarterDatabaseOf(doc.Mine()), folder);
        for (const QString& f : files)
            std::printf("%s\n", QFileInfo(f).fileName().toUtf8().constData());
    } catch (const EPumpError& e) {
        std::fprintf(stderr, "%s\n", e.Message().toUtf8().constData());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);

    // workings stays 0 without --large; that zero decides below whether --database is accepted and
    // which mine is generated.
    long long workings = 0;
    long long seed = 1;
    if (!args.isEmpty() && args[0] == QLatin1String("--large")) {
        // --large must come first, followed by N and at least the output: "--large 500 out.tnv" is
        // three arguments.
        if (args.size() < 3 || !ParseNumber(args[1], 1, 10000000, workings))
            return Usage();
        args = args.mid(2);
        // --seed is only seen right after N; its range is that of std::uint32_t, so the cast below
        // keeps the value.
        if (args.size() >= 2 && args[0] == QLatin1String("--seed")) {
            if (!ParseNumber(args[1], 0, 0xFFFFFFFFll, seed))
                return Usage();
            args = args.mid(2);
        }
    }
    QString database;
    // Alone, --database writes just the files; with OUT.tnv after it, the mine is saved first and
    // the files are written last.
    if (workings == 0 && args.size() >= 2 && args[0] == QLatin1String("--database")) {
        database = args[1];
        args = args.mid(2);
        if (args.isEmpty())
            return WriteDatabase(database);
    }
    // A leading '-' here is an unknown or misplaced option.
    if (args.size() != 1 || args[0].startsWith(QLatin1Char('-')))
        return Usage();
    const QString out = args[0];

    TDocumentState doc;
    QElapsedTimer timer;
    timer.start();
    if (workings > 0)
        GenerateLargeDocument(doc, int(workings), std::uint32_t(seed));
    else
        GenerateDemoDocument(doc);
    // restart returns the generation time and restarts the clock, so saved covers the save alone.
    const qint64 generated = timer.restart();

    TStderrMessages messages;
    // The writer reports its own failure through messages.
    if (!SaveToFile(doc, out, messages))
        return 1;
    const qint64 saved = timer.elapsed();

    const TMine& mine = doc.Mine();
    int devices = 0;
    for (const TMineObject* o : mine.Branches())
        for (const TPipe* p : static_cast<const TBranch*>(o)->Pipes())
            devices += p->Devices().Count();
    std::printf("%s: %d nodes, %d workings, %d devices, %lld bytes; generated in %lld ms, "
                "saved in %lld ms\n",
        QFileInfo(out).fileName().toUtf8().constData(), mine.Uzels().Count(),
        mine.Branches().Count(), devices, QFileInfo(out).size(), generated, saved);
    // When both are asked for, the exit code is that of writing the database.
    return database.isEmpty() ? 0 : WriteDatabase(database);
}
