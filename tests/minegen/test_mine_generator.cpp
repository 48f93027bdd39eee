// The generated mines: the sample mine through the model file and back, the
// committed sample file, the large mines' sizes and determinism, and mkdemo.
#include "tests/support/FakeMessageService.h"

#include "model/checks/CheckCommands.h"
#include "model/document/DocumentState.h"
#include "model/files/ModelFile.h"
#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/TextBlock2D.h"
#include "model/mine/Uzel.h"
#include "model/schema/SchemaView.h"
#include "model/settings/Colors2D.h"
#include "tools/minegen/GeneratedMines.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <stdexcept>

namespace {

// Builds a fresh document and reads the file into it. On failure, the EXPECT prints every text the
// fake message service collected. The document is returned even when loading failed, so callers
// always get a non-null pointer.
std::unique_ptr<TDocumentState> Load(const QString& fileName)
{
    auto doc = std::make_unique<TDocumentState>();
    TFakeMessageService messages;
    const TLoadResult r = LoadFromFile(*doc, fileName, messages, GeneratorScale());
    EXPECT_EQ(r, TLoadResult::Loaded) << messages.Texts().join(QLatin1Char('\n')).toStdString();
    return doc;
}

// Writes the document to fileName, then reads that same path into a new document. Callers can then
// compare the round-tripped copy against the one still in memory.
std::unique_ptr<TDocumentState> SaveAndLoad(TDocumentState& doc, const QString& fileName)
{
    TFakeMessageService messages;
    EXPECT_TRUE(SaveToFile(doc, fileName, messages));
    return Load(fileName);
}

// Devices of each kind 1..10 at index kind - 1, and every device.
std::array<int, DeviceKindCount> DeviceKinds(
    const TMine& mine, std::vector<const TDevice*>* all = nullptr)
{
    // Zero-initialised, so a kind that never occurs reads 0.
    std::array<int, DeviceKindCount> n{};
    // The static_cast relies on every entry of Branches() being a TBranch.
    for (const TMineObject* o : mine.Branches())
        for (const TPipe* p : static_cast<const TBranch*>(o)->Pipes())
            for (int i = 0; i < p->Devices().Count(); ++i) {
                const TDevice* d = p->Devices()[i];
                // Kinds are counted from 1, so kind 1 lands at index 0. Every kind must lie within
                // 1..DeviceKindCount.
                ++n[size_t(d->GetKind() - 1)];
                if (all)
                    all->push_back(d);
            }
    return n;
}

// Numbers 1..N in list order for nodes and workings; device numbers unique
// and above every node number; every node joined by a working.
void ExpectSoundNumbering(const TMine& mine)
{
    for (int i = 0; i < mine.Uzels().Count(); ++i) {
        // ASSERT returns from this helper at the first numbering gap, so one shift does not flood
        // the output with a failure for every later node.
        ASSERT_EQ(mine.Uzels()[i]->Number(), i + 1);
        // A count of zero would mean a node that no working touches.
        EXPECT_GT(mine.Uzels()[i]->BranchCount(), 0) << "node " << i + 1;
    }
    for (int i = 0; i < mine.Branches().Count(); ++i) {
        const TBranch* b = mine.Branches()[i];
        ASSERT_EQ(b->Number(), i + 1);
        // The length check below is reached only once both end nodes exist.
        ASSERT_TRUE(b->BeginNode() && b->EndNode()) << "working " << i + 1;
        EXPECT_GT(b->Length(), 0) << "working " << i + 1;
    }
    std::vector<const TDevice*> devices;
    DeviceKinds(mine, &devices);
    std::set<int> numbers;
    for (const TDevice* d : devices) {
        // With N nodes numbered 1..N, every device number must exceed N. With 228 nodes, for
        // example, the lowest allowed device number is 229.
        EXPECT_GT(d->Number(), mine.Uzels().Count());
        // set::insert returns false in .second when the number is already present, which flags a
        // duplicate.
        EXPECT_TRUE(numbers.insert(d->Number()).second) << "device " << d->Number();
    }
}

// Returns the first working whose remark matches exactly, or nullptr. The callers ASSERT on the
// result before dereferencing it.
const TBranch* FindWorking(const TMine& mine, const QString& remark)
{
    for (const TMineObject* o : mine.Branches())
        if (static_cast<const TBranch*>(o)->Remark() == remark)
            return static_cast<const TBranch*>(o);
    return nullptr;
}

// The pipeline check (with the topology and device-number checks, warnings
// on) and the free-number search find nothing to say.
void ExpectHealthy(TMine& mine)
{
    // The check command must give one line per check, all ending in Ok. The free-number search
    // must give its two lines, and the list ends with the final empty entry.
    const QStringList expected{
        QStringLiteral("Проверка номеров узлов ... Ok"),
        QStringLiteral("Проверка номеров выработок ... Ok"),
        QStringLiteral("Проверка топологической сети ... Ok"),
        QStringLiteral("Проверка номеров устройств ... Ok"),
        QStringLiteral("Проверка пожарно-оросительного трубопровода ... Ok"),
        QStringLiteral("Номера узлов ... .. разрывов в нумерации не найдено"),
        QStringLiteral("Номера ветвей ... .. разрывов в нумерации не найдено"),
        QString(),
    };
    // Both outputs are concatenated and compared as one list, so an extra, missing or reordered
    // line fails the test.
    const QStringList lines = RunCheckCommand(mine, false) + RunFreeNumbersCommand(mine);
    EXPECT_EQ(lines, expected) << lines.join(QLatin1Char('\n')).toStdString();
}

} // namespace

TEST(DemoMine, ThroughTheModelFileAndBack)
{
    TDocumentState fresh;
    GenerateDemoDocument(fresh);
    // Generation must leave both the document's and the mine's modified flags cleared.
    EXPECT_FALSE(fresh.Modified());
    EXPECT_FALSE(fresh.Mine().Modified());
    // Only into an empty mine.
    EXPECT_THROW(GenerateDemoMine(fresh.Mine()), std::logic_error);

    // The directory and the file saved in it are removed when the test ends.
    QTemporaryDir dir;
    auto doc = SaveAndLoad(fresh, dir.filePath(QStringLiteral("demo.tnv")));
    const TMine& mine = doc->Mine();
    // The loaded file reports version 17, the same version later passed to BuildModelBody.
    EXPECT_EQ(doc->FormatVersion(), 17);
    EXPECT_EQ(mine.Name(), QStringLiteral("Шахта «Северо-Восточная»"));
    // The mine's Id must survive the save and load.
    EXPECT_EQ(mine.Id(), fresh.Mine().Id());
    EXPECT_EQ(mine.Uzels().Count(), 228);
    EXPECT_EQ(mine.SurfaceUzels().Count(), 2);
    EXPECT_EQ(mine.Branches().Count(), 278);
    EXPECT_EQ(mine.Layers().Count(), 3);
    EXPECT_EQ(mine.PLFPositions().Count(), 6);
    EXPECT_EQ(mine.TextBlocks().Count(), 6);
    EXPECT_EQ(doc->SchemaBranches().Count(), 278);
    // Pumps, reducers, gates, cranes, reservoir, vacuum pump, well cluster,
    // connection, numbered nodes, fire engine.
    const std::array<int, DeviceKindCount> kinds{3, 4, 60, 226, 1, 1, 1, 1, 2, 1};
    // The expected counts follow DeviceKinds' order: the count for kind k sits at index k - 1.
    EXPECT_EQ(DeviceKinds(mine), kinds);
    ExpectSoundNumbering(mine);

    const TUzel* collar = mine.Uzels()[0];
    EXPECT_TRUE(collar->Surface());
    EXPECT_DOUBLE_EQ(collar->GetZ(), 186.0);
    const TBranch* shaft = mine.Branches()[0];
    EXPECT_EQ(shaft->Remark(), QStringLiteral("Ствол главный (поверхность - гор. -320 м)"));
    // Water(pkFire) picks the working's fire pipe out of its pipe list.
    const TWaterPipe* fire = shaft->Pipes().Water(pkFire);
    EXPECT_TRUE(fire->Present());
    EXPECT_EQ(fire->Diameter(), 200);
    EXPECT_EQ(fire->Wall(), 7);
    ASSERT_EQ(fire->Devices().Count(), 3);
    const auto* pump = dynamic_cast<const TPump*>(fire->Devices()[0]);
    ASSERT_TRUE(pump);
    EXPECT_EQ(pump->Number(), 1001);
    EXPECT_EQ(pump->Model(), QStringLiteral("ЦНС 300-120"));
    // H = A - B q² with q in m³/s, as the pump dialog derives it.
    const double q = 300.0 / 3600;
    EXPECT_NEAR(pump->A() - pump->B() * q * q, 120, 1e-9);
    // Here q² = 1/144, so B·q² = 3110.4 / 144 = 21.6. For H to equal 120, A must therefore be
    // 141.6.
    EXPECT_NEAR(pump->B(), 3110.4, 1e-6);
    const auto* reducer = dynamic_cast<const TReducer*>(fire->Devices()[1]);
    ASSERT_TRUE(reducer);
    EXPECT_TRUE(reducer->HasCharacter());
    EXPECT_EQ(reducer->Character().NP(), 3);

    const TBranch* vent = FindWorking(mine, QStringLiteral("Ствол вентиляционный"));
    ASSERT_TRUE(vent);
    EXPECT_TRUE(vent->BeginNode()->Surface());
    ASSERT_EQ(vent->Pipes().Count(), 4);
    // The fourth pipe of the ventilation shaft is the gas pipe numbered 1, and its first device is
    // the vacuum pump.
    EXPECT_EQ(vent->Pipes()[3]->Kind(), pkGas);
    EXPECT_EQ(static_cast<const TGasPipe*>(vent->Pipes()[3])->Number(), 1);
    EXPECT_EQ(vent->Pipes()[3]->Devices()[0]->GetKind(), dkVacuumPump);
    EXPECT_EQ(vent->Pipes().Water(pkFire)->Devices()[0]->GetKind(), dkFireMachine);

    const TBranch* decline =
        FindWorking(mine, QStringLiteral("Уклон №1 пл. Болдыревский, гор. -640 м, уч. 2"));
    ASSERT_TRUE(decline);
    EXPECT_GT(decline->Angle(), 10);
    EXPECT_EQ(decline->LayerIndex(), 1);
    EXPECT_EQ(decline->Pipes().Water(pkFire)->Devices()[1]->GetKind(), dkJetBreakTank);
    EXPECT_EQ(mine.Layers()[1]->Name(), QStringLiteral("Пласт Болдыревский"));

    // The wells of the cluster went through the file.
    const TDevice* slit = nullptr;
    // Scans the mine-wide gas device list and keeps the last slit found.
    for (int i = 0; i < mine.DeviceLists(pkGas).Count(); ++i)
        if (mine.DeviceLists(pkGas)[i]->GetKind() == dkSlit)
            slit = mine.DeviceLists(pkGas)[i];
    ASSERT_TRUE(slit);
    EXPECT_EQ(static_cast<const TSlit*>(slit)->ParamCount(), 4);

    EXPECT_TRUE(
        mine.TextBlocks()[0]->Text().startsWith(QStringLiteral("Шахта «Северо-Восточная»\r\n")));
    // Lower workings are drawn first.
    const TInfoBranchList& order = doc->SchemaBranches();
    // Compares the height at mid-length of the first and last workings in drawing order.
    EXPECT_LT(order[0]->PointAt(0.5).Z, order[order.Count() - 1]->PointAt(0.5).Z);

    ExpectHealthy(doc->Mine());
    // What was read writes the same bytes as what was generated.
    EXPECT_EQ(BuildModelBody(*doc, 17), BuildModelBody(fresh, 17));
    // The schema offset is a float kept outside the model body, so it is compared separately.
    EXPECT_FLOAT_EQ(doc->SchemaOffsetX(), fresh.SchemaOffsetX());
}

// The schema measures the sample with the labels and text blocks the user
// keeps shown; with none of them may it find a reason to move the drawing.
TEST(DemoMine, NoDisplaySetMovesTheSchema)
{
    // The visible-label cases are none, each flag alone, and all three together.
    constexpr std::uint8_t numbers = TParams2D::VisibleUzelNumbers, info = TParams2D::VisibleBranchInfo,
                           comments = TParams2D::VisibleComments;
    // That gives 2 × 5 × 2 = 20 cases, each on a freshly generated document.
    for (const bool blocks : {true, false})
    for (const std::uint8_t visible : {0, int(numbers), int(info), int(comments), numbers | info | comments})
        for (const bool results : {false, true}) {
            SCOPED_TRACE(testing::Message() << "labels " << int(visible) << (results ? " with results" : "")
                                            << (blocks ? "" : " without text blocks"));
            TDocumentState doc;
            GenerateDemoDocument(doc);
            ASSERT_FALSE(doc.Modified());
            TSchemaView view;
            view.Settings.Params.TextBlockVisible = blocks ? 1 : 0;
            view.Settings.Params.VisibleObjects = visible;
            view.UzelResultsShown = results;
            view.PartResultsShown = results;
            // Attaching the document is where the view measures it. The checks that follow require
            // that measuring leaves the document unmodified.
            view.SetDocument(&doc);
            ASSERT_TRUE(view.DetailsShown());
            EXPECT_FALSE(doc.Modified());
            EXPECT_FALSE(doc.Mine().Modified());
            const TSchemaExtents& e = view.Extents();
            // Within half a pixel of the origin: the schema shifts by whole ones.
            EXPECT_LT(std::fabs(e.ExtMinX), 0.5);
            EXPECT_LT(std::fabs(e.ExtMinY), 0.5);
            EXPECT_EQ(e.LabelLeft, 0);
            EXPECT_EQ(e.LabelTop, 0);
            view.SetDocument(nullptr);
        }
}

TEST(DemoMine, CommittedSampleIsCurrent)
{
    // TNV_SOURCE_DIR is a string-literal macro joined to the relative path at compile time.
    const QString sample = QStringLiteral(TNV_SOURCE_DIR "/resources/samples/demo.tnv");
    ASSERT_TRUE(QFileInfo::exists(sample)) << "run: mkdemo resources/samples/demo.tnv";
    auto stored = Load(sample);
    TDocumentState fresh;
    GenerateDemoDocument(fresh);
    // Comparing with == inside EXPECT_TRUE means a mismatch prints only the message below, not the
    // two bodies.
    EXPECT_TRUE(BuildModelBody(*stored, 17) == BuildModelBody(fresh, 17))
        << "resources/samples/demo.tnv differs from the generated sample mine; "
           "run: mkdemo resources/samples/demo.tnv";
}

TEST(LargeMine, AskedSizeSameForSameSeed)
{
    // The sizes run from the smallest mines, 1 and 2 workings, up to several thousand.
    for (const int workings : {1, 2, 37, 1000, 4321}) {
        SCOPED_TRACE(workings);
        TDocumentState a, b;
        GenerateLargeDocument(a, workings, 11);
        GenerateLargeDocument(b, workings, 11);
        ASSERT_EQ(a.Mine().Branches().Count(), workings);
        EXPECT_EQ(a.SchemaBranches().Count(), workings);
        // A one-working mine skips the numbering and health checks. It is checked only for its
        // size and determinism.
        if (workings > 1) {
            ExpectSoundNumbering(a.Mine());
            ExpectHealthy(a.Mine());
        }
        // Two runs with seed 11 must produce identical bytes.
        EXPECT_TRUE(BuildModelBody(a, 17) == BuildModelBody(b, 17));
    }
    TDocumentState a, b;
    // Seeds 1 and 2 give the same size but must give different bytes.
    GenerateLargeDocument(a, 1000, 1);
    GenerateLargeDocument(b, 1000, 2);
    EXPECT_EQ(b.Mine().Branches().Count(), 1000);
    EXPECT_FALSE(BuildModelBody(a, 17) == BuildModelBody(b, 17));
}

// A mine big enough for its pools to take many whole chunks, opened from
// its file twice: saved again it is the file it came from, and every
// working keeps the label offset its record holds, with the distance
// worked back from it.
TEST(LargeMine, OpenedAndSavedAgainByteForByte)
{
    TDocumentState fresh;
    GenerateLargeDocument(fresh, 30000, 3);
    const QByteArray body = BuildModelBody(fresh, 17);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.tnv"));
    // Each pass saves the generated document to the same path and reads it back. The second pass
    // therefore also covers overwriting an existing file.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        auto doc = SaveAndLoad(fresh, path);
        ASSERT_EQ(doc->Mine().Branches().Count(), 30000);
        EXPECT_TRUE(BuildModelBody(*doc, 17) == body);
        const TBranchList& read = doc->Mine().Branches();
        const TBranchList& made = fresh.Mine().Branches();
        int differ = 0;
        for (int i = 0; i < read.Count(); ++i) {
            const TBranch* r = read[i];
            const TBranch* m = made[i];
            const TFloatPoint o = r->NumberLabelOffset();
            // Exact float equality is required, and the distance must equal the offset's length.
            // An offset of (3, 4), for example, must read back with a distance of exactly 5.
            // Mismatches are counted rather than reported one by one, so a fault does not print
            // 30000 failures.
            differ += !(o.X == m->NumberLabelOffset().X && o.Y == m->NumberLabelOffset().Y &&
                        r->LabelDist() == std::hypot(o.X, o.Y));
        }
        EXPECT_EQ(differ, 0);
    }
}

TEST(Mkdemo, WritesTheGeneratedMine)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("large.tnv"));
    QProcess p;
    // TNV_MKDEMO is a macro giving the path of the tool under test.
    p.start(QStringLiteral(TNV_MKDEMO),
        {QStringLiteral("--large"), QStringLiteral("300"), QStringLiteral("--seed"),
            QStringLiteral("5"), out});
    // waitForFinished returns false if the process is still running after 60000 ms, that is, 60 s.
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(
        QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("300 workings")));
    auto doc = Load(out);
    TDocumentState fresh;
    GenerateLargeDocument(fresh, 300, 5);
    // The tool run with 300 workings and seed 5 must write the same bytes as generating them
    // in-process.
    EXPECT_TRUE(BuildModelBody(*doc, 17) == BuildModelBody(fresh, 17));

    // The three argument lists are: no arguments, a size of zero, and a non-numeric size. Each
    // must end with exit code 2, distinct from the 0 of a successful run.
    for (const QStringList& wrong :
        {QStringList{}, QStringList{QStringLiteral("--large"), QStringLiteral("0"), out},
            QStringList{QStringLiteral("--large"), QStringLiteral("x"), out}}) {
        // The same QProcess is restarted once the previous run has finished.
        p.start(QStringLiteral(TNV_MKDEMO), wrong);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 2) << wrong.join(QLatin1Char(' ')).toStdString();
    }
}
