// Every reader of outside files through `tnvtool read`, as the program meets
// them: the hostile files refused with the reader's message, sound files of
// each kind read and summed up.
#include "tests/hostile/HostileFiles.h"

#include "model/base/WholeFile.h"
#include "model/catalogues/PumpStore.h"
#include "model/document/DocumentState.h"
#include "model/files/Clipboard.h"
#include "model/files/ImpExpKromvital.h"
#include "model/files/ModelFile.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/ReducerChar.h"
#include "model/mine/Uzel.h"
#include "model/printing/Pasport.h"
#include "model/settings/Colors2D.h"
#include "model/settings/Config.h"
#include "model/settings/SettingsStore.h"
#include "tests/support/FakeMessageService.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace {

// The outcome of one tool run. Code stays -1 when the tool hung or ended other than by exiting;
// Out and Err hold its standard output and error, decoded as UTF-8.
struct TRun {
    int Code = -1;
    QString Out;
    QString Err;
};

// Runs `tnvtool read KIND PATH` as a child process and waits for it; TNV_TNVTOOL is the tool's
// path, a string given at build time.
TRun Read(const QString& kind, const QString& path)
{
    QProcess p;
    p.start(QStringLiteral(TNV_TNVTOOL), {QStringLiteral("read"), kind, path});
    TRun r;
    // Only a hang is caught here; the figures are measured by hand.
    if (!p.waitForFinished(120000)) {
        // On a hang the child is killed and waited for, so it does not outlive the test; r keeps
        // Code -1 and empty output, which fails every expectation that follows.
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A child killed by a signal counts as -1 and not as its exit code, so a reader that crashes
    // on a hostile file never passes as refused with code 1.
    r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Returns the path of the written file with this file name, or an empty string when none has it;
// the callers either assert on the empty string or let the read fail.
QString FileNamed(const std::vector<THostileFile>& files, const QString& name)
{
    for (const THostileFile& f : files)
        if (QFileInfo(f.Path).fileName() == name)
            return f.Path;
    return {};
}

} // namespace

// Writes the small set of files and reads each of six hostile kinds through the tool. Each must
// exit 1, print exactly its reader's message on standard error and print nothing on standard
// output.
TEST(HostileFiles, EachIsRefusedWithItsReadersMessage)
{
    QTemporaryDir dir;
    const std::vector<THostileFile> files = WriteHostileFiles(dir.path(), THostileSizes::Small());
    // Eight files are written; old-zeros.tnv and deep-key.tnvreg are not in the table, because the
    // tests below expect other outcomes for them.
    ASSERT_EQ(files.size(), 8u);
    // The messages differ by reader: the model reader names only the file name, while the colour
    // and pump readers name the full path, so those expected texts are built with dir.filePath.
    const struct {
        const char* Name;
        QString Message;
    } cases[] = {
        {"zero-nodes.tnv", QStringLiteral("Ошибка при чтении данных из файла zero-nodes.tnv\n")},
        {"zero-workings.tnv", QStringLiteral("Ошибка при чтении данных из файла zero-workings.tnv\n")},
        {"huge.cl", QStringLiteral("Ошибка при чтении данных из файла %1\n").arg(dir.filePath("huge.cl"))},
        {"huge.pmp", QStringLiteral("Ошибка при чтении файла %1\n").arg(dir.filePath("huge.pmp"))},
        {"huge.mdf", QStringLiteral("Файл поврежден или имеет неизвестную структуру\n")},
        {"huge-pasport.txt", QStringLiteral("Произошла ошибка при чтении из файла\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = FileNamed(files, QString::fromLatin1(c.Name));
        ASSERT_FALSE(path.isEmpty());
        // The kind is taken from the written list, so each file is read the way WriteHostileFiles
        // says `tnvtool read` takes it. find_if cannot reach end, because path was just found in
        // files.
        const auto kind = std::find_if(files.begin(), files.end(), [&](const THostileFile& f) { return f.Path == path; })->Kind;
        const TRun r = Read(kind, path);
        // Exit code 1 is a refusal; 2 would be a usage error, as the last test of this file shows.
        EXPECT_EQ(r.Code, 1);
        EXPECT_EQ(r.Err.toStdString(), c.Message.toStdString());
        // Any standard output would mean the reader printed a summary before refusing the file.
        EXPECT_TRUE(r.Out.isEmpty()) << r.Out.toStdString();
    }
}

// An old mine followed by zeros opens as the mine it holds: what follows the
// body's last field is not read, as for a packed body.
TEST(HostileFiles, OldMineBeforeZerosOpensAsItsMine)
{
    QTemporaryDir dir;
    const std::vector<THostileFile> files = WriteHostileFiles(dir.path(), THostileSizes::Small());
    // This file is read as a model and must open, not be refused.
    const TRun r = Read(QStringLiteral("model"), FileNamed(files, QStringLiteral("old-zeros.tnv")));
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    // Only the start of the summary is compared: the old format's version line and the counts of
    // an empty mine.
    EXPECT_TRUE(r.Out.startsWith(QStringLiteral("format 1.5\nseams 0\nplan positions 0\nnodes 0\nworkings 0\n")))
        << r.Out.toStdString();
}

// A body of zeros claims to inflate to far more than a mine file packs to:
// refused at its header, before a node is made.
TEST(HostileFiles, ZeroNodeModelMakesNoNodes)
{
    QTemporaryDir dir;
    const std::vector<THostileFile> files = WriteHostileFiles(dir.path(), THostileSizes::Small());
    // Loads in this process rather than through the tool, so the document can be inspected after
    // the load returns Failed.
    TDocumentState doc;
    TFakeMessageService messages;
    EXPECT_EQ(LoadFromFile(doc, FileNamed(files, QStringLiteral("zero-nodes.tnv")), messages, TSchemaScale{}),
              TLoadResult::Failed);
    // No node in the mine shows that the refusal came before any node record was turned into a
    // node.
    EXPECT_EQ(doc.Mine().Uzels().Count(), 0);
}

// The file of zero workings as it was found: 131 KB claiming 136 MB. Refused
// at its header, so the tool holds no more than it needs to start (the
// figure measured: RSS of the child).
TEST(HostileFiles, ZeroWorkingFileAsFoundIsRefusedInLittleMemory)
{
    QTemporaryDir dir;
    // Every size stays small except the working body, which gets its full stated size, as the file
    // was found.
    THostileSizes sizes = THostileSizes::Small();
    sizes.WorkingBody = THostileSizes::Full().WorkingBody;
    const std::vector<THostileFile> files = WriteHostileFiles(dir.path(), sizes);
    const QString path = FileNamed(files, QStringLiteral("zero-workings.tnv"));
    // The file on disk must stay under 200,000 bytes, so the memory bound below measures what the
    // reader allocates for the stated size, not the bytes the file holds.
    ASSERT_LT(QFileInfo(path).size(), 200 * 1000);
    const TRun r = Read(QStringLiteral("model"), path);
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err.toStdString(), "Ошибка при чтении данных из файла zero-workings.tnv\n");
    // RUSAGE_CHILDREN covers the children of this test process that have ended and been waited
    // for, and ru_maxrss is the largest resident set among them, in KiB on Linux. The bound of 300
    // × 1024 KiB (300 MiB) therefore holds for every tool run so far in this process.
    rusage usage{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 300 * 1024) << "KiB";
}

// The deep settings key is damage: the defaults' message.
TEST(HostileFiles, DeepSettingsKeyIsRefused)
{
    // The settings reader must refuse the deep key with TConfig's read failure text followed by a
    // newline.
    QTemporaryDir dir;
    const std::vector<THostileFile> files = WriteHostileFiles(dir.path(), THostileSizes::Small());
    const TRun r = Read(QStringLiteral("settings"), FileNamed(files, QStringLiteral("deep-key.tnvreg")));
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err.toStdString(), (TConfig::ReadFailureText() + QLatin1Char('\n')).toStdString());
}

// Writes one sound file of each kind with the model's own writers, then checks the tool's summary
// of each.
TEST(HostileFiles, SoundFilesOfEveryKindAreRead)
{
    QTemporaryDir dir;
    auto path = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };

    // This mine holds two nodes and feeds the mdf export and the clipboard block, which both
    // summarise as "nodes 2".
    TMine mine(QStringLiteral("Шахта"));
    new TUzel(&mine, 1);
    new TUzel(&mine, 2);
    // The document holds a single node, numbered 7, so its saved file summarises as "nodes 1", in
    // format 1.17.
    TDocumentState doc;
    TFakeMessageService messages;
    new TUzel(&doc.Mine(), 7);
    ASSERT_TRUE(SaveToFile(doc, path("mine.tnv"), messages));

    TPumpStore pump(QStringLiteral("ЦНС"));
    // The summary's range, Q 0..500 H 0..1000, is not the span of these two points, which lie
    // inside it; only their count, 2, appears.
    pump.Points.Add({10, 80});
    pump.Points.Add({100, 70});
    pump.SaveToFile(path("p.pmp"));
    TReducerCharacter reducer;
    // Nothing else sets the rows and columns, so the "rows 2" and "columns 2" of the summary come
    // from SetDefaults.
    reducer.SetDefaults();
    reducer.SetModel(QStringLiteral("РД-1"));
    reducer.SaveToFile(path("r.rdc"));
    TColors2D colours;
    colours.SaveToFile(path("c.cl"));
    TPasport pasport;
    pasport.MineName.Lines = QStringList{QStringLiteral("Шахта"), QStringLiteral("Участок")};
    TLegendFlags legend{};
    // Two legend entries set and two title lines give the counts of 2; the period is never set, so
    // it reads back as "period " with a trailing space.
    legend[0] = legend[3] = true;
    SavePasportFile(path("p.txt"), pasport, legend);
    ExportSiblingFile(mine, path("m.mdf"));
    {
        // The store lives in its own block, so it is flushed and destroyed before the tool reads
        // s.tnvreg.
        TSettingsStore store(path("s.tnvreg"), false);
        TConfig config(TConfigEnvironment::System());
        // A scale of 1000 reads back as "scale 1:1000".
        config.Scale = 1000;
        config.Save(store);
        ASSERT_TRUE(store.Flush());
    }
    TClipboardFormat format = TClipboardFormat::None;
    // The clipboard file is a single zero byte followed by the block that CopyBlock makes of the
    // mine's nodes.
    SaveWholeFile(path("nodes.clip"), QByteArray(1, '\0') + CopyBlock(mine.Uzels(), 0, 1, format));

    const struct {
        const char* Kind;
        const char* File;
        QString Out;
    } cases[] = {
        {"model", "mine.tnv", QStringLiteral("format 1.17\nseams 0\nplan positions 0\nnodes 1\nworkings 0\npipes 0\n"
                                             "devices 0\ntext blocks 0\n")},
        {"pump", "p.pmp", QStringLiteral("name ЦНС\nrange Q 0..500 H 0..1000\npoints 2\n")},
        {"reducer", "r.rdc", QStringLiteral("model РД-1\nrows 2\ncolumns 2\n")},
        {"pasport", "p.txt", QStringLiteral("title lines 2\nperiod \nlegend entries printed 2\n")},
        {"mdf", "m.mdf", QStringLiteral("name Шахта\nseams 0\nnodes 2\nworkings 0\n")},
        {"clipboard", "nodes.clip", QStringLiteral("nodes 2\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        const TRun r = Read(QString::fromLatin1(c.Kind), path(c.File));
        EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
        EXPECT_EQ(r.Out.toStdString(), c.Out.toStdString());
    }
    // The colour profile is checked apart from the table, only by its first line and by the line
    // of its font.
    TRun r = Read(QStringLiteral("profile"), path("c.cl"));
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.startsWith(QStringLiteral("background 0xff00000f\n"))) << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains(QStringLiteral("font \"Arial\" 8\n"))) << r.Out.toStdString();
    r = Read(QStringLiteral("settings"), path("s.tnvreg"));
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.contains(QStringLiteral("\nscale 1:1000\n"))) << r.Out.toStdString();
}

// A file cut short or of another kind gets the message of its reader.
TEST(HostileFiles, DamagedFilesGetTheirReadersMessage)
{
    // A three-byte file fits no kind: it is read as each kind in turn, and each reader must refuse
    // it with its own message and exit code 1.
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.bin"));
    SaveWholeFile(bad, QByteArray("\x05\x00\x00", 3));
    const struct {
        const char* Kind;
        QString Message;
    } cases[] = {
        {"model", QStringLiteral("Ошибка при чтении данных из файла bad.bin\n")},
        {"pump", QStringLiteral("Ошибка при чтении файла %1\n").arg(bad)},
        {"reducer", QStringLiteral("Файл %1 не содержит характеристик редуктора\n").arg(bad)},
        {"profile", QStringLiteral("Ошибка при чтении данных из файла %1\n").arg(bad)},
        {"pasport", QStringLiteral("Произошла ошибка при чтении из файла\n")},
        {"mdf", QStringLiteral("Файл поврежден или имеет неизвестную структуру\n")},
        {"clipboard", QStringLiteral("Ошибка чтения потока\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        const TRun r = Read(QString::fromLatin1(c.Kind), bad);
        EXPECT_EQ(r.Code, 1);
        EXPECT_EQ(r.Err.toStdString(), c.Message.toStdString());
    }
    // A kind the tool does not know is a usage error: exit code 2.
    EXPECT_EQ(Read(QStringLiteral("nothing"), bad).Code, 2);
}
