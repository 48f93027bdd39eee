// The starter database made from the sample mine: a file per pump and reducer
// model, read back by the program's readers, telling the sample's figures.
#include "model/catalogues/BasePointList.h"
#include "model/catalogues/PumpStore.h"
#include "model/catalogues/ReducerDatabase.h"
#include "model/document/DocumentState.h"
#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "tools/minegen/GeneratedMines.h"
#include "tools/minegen/StarterDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Holds non-owning pointers into the mine's devices. They are valid only while the document that
// owns the mine lives.
struct TSampleDevices {
    std::vector<const TPump*> Pumps;
    std::vector<const TReducer*> Reducers;
};

TSampleDevices DevicesOf(const TMine& mine)
{
    TSampleDevices s;
    for (const TMineObject* o : mine.Branches())
        for (const TPipe* p : static_cast<const TBranch*>(o)->Pipes())
            for (int i = 0; i < p->Devices().Count(); ++i) {
                // A device is tested against both types independently, so it is listed under each
                // type it casts to.
                if (const auto* pump = dynamic_cast<const TPump*>(p->Devices()[i]))
                    s.Pumps.push_back(pump);
                if (const auto* reducer = dynamic_cast<const TReducer*>(p->Devices()[i]))
                    s.Reducers.push_back(reducer);
            }
    return s;
}

QByteArray Bytes(const QString& file)
{
    QFile f(file);
    // An unopenable file yields an empty array. It then compares unequal to any non-empty expected
    // file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(StarterDatabase, AFileForEveryPumpAndReducerModelOfTheSample)
{
    TDocumentState doc;
    GenerateDemoDocument(doc);
    const TSampleDevices sample = DevicesOf(doc.Mine());
    // The sample must hold at least two pumps and two reducers.
    ASSERT_GE(sample.Pumps.size(), 2u);
    ASSERT_GE(sample.Reducers.size(), 2u);

    QTemporaryDir dir;
    // WriteStarterDatabase returns the list of files it wrote. The count check further down
    // compares against it.
    const QStringList files = WriteStarterDatabase(StarterDatabaseOf(doc.Mine()), dir.path());

    // The pump files, read as the pump dialog reads its folder.
    std::map<QString, std::unique_ptr<TPumpStore>> pumps;
    for (const QString& name : QDir(dir.path()).entryList({"*.pmp"}, QDir::Files)) {
        auto store = std::make_unique<TPumpStore>();
        ASSERT_NO_THROW(store->LoadFromFile(dir.filePath(name))) << name.toStdString();
        // Each pump file is named after the store's Name plus ".pmp".
        EXPECT_EQ(name, store->Name + ".pmp");
        // Stores are keyed by Name, so two files with one name would leave a single entry.
        pumps[store->Name] = std::move(store);
    }
    std::vector<TReducerEntry> reducers =
        LoadReducerDatabase(dir.path(), [](const QString& text) { ADD_FAILURE() << text.toStdString(); });
    // byModel points into the elements of reducers, so that vector must not grow after this loop.
    std::map<QString, const TReducerCharacter*> byModel;
    for (const TReducerEntry& e : reducers)
        byModel[e.Character.Model()] = &e.Character;
    // Every written file must be read back, either as a pump store or as a reducer entry.
    EXPECT_EQ(int(pumps.size() + reducers.size()), files.size());

    std::set<QString> pumpModels, reducerModels;
    for (const TPump* p : sample.Pumps) {
        SCOPED_TRACE(p->Model().toStdString());
        pumpModels.insert(p->Model());
        ASSERT_TRUE(pumps.count(p->Model()));
        const TPumpStore& store = *pumps[p->Model()];
        // Both operating points lie on the curve, whose parabola is the pump's.
        EXPECT_NEAR(EvaluatePumpCurve(store.Points, p->Q1()), p->H1(), 1e-9);
        EXPECT_NEAR(EvaluatePumpCurve(store.Points, p->Q2()), p->H2(), 1e-9);
        // Recomputing the coefficients from the curve's values at Q1 and Q2 must give the pump's
        // own A and B. B is held to a looser tolerance.
        const TPumpCoefs c = ComputePumpCoefs(p->Q1(), EvaluatePumpCurve(store.Points, p->Q1()), p->Q2(),
                                              EvaluatePumpCurve(store.Points, p->Q2()));
        EXPECT_NEAR(c.A, p->A(), 1e-6);
        EXPECT_NEAR(c.B, p->B(), 1e-3);
        // The pump dialog's first operating point starts just below the
        // first point's flow: a positive flow.
        EXPECT_GT(store.Points.GetPoint(0).Q, 0.01);
        // Every base point within the graph's ranges, which the editor keeps.
        for (int i = 0; i < store.Points.Count(); ++i) {
            const TBasePoint b = store.Points.GetPoint(i);
            // Every base point must lie inside MinQ..MaxQ by MinH..MaxH.
            EXPECT_TRUE(b.Q >= store.MinQ && b.Q <= store.MaxQ && b.H >= store.MinH && b.H <= store.MaxH)
                << b.Q << " " << b.H;
        }
    }
    for (const TReducer* r : sample.Reducers) {
        SCOPED_TRACE(r->Model().toStdString());
        reducerModels.insert(r->Model());
        ASSERT_TRUE(byModel.count(r->Model()));
        // The copy is given the device's model, so it can be compared whole with the entry stored
        // under that model.
        TReducerCharacter own = r->Character();
        own.SetModel(r->Model());
        EXPECT_EQ(*byModel[r->Model()], own);
    }
    // Equal sizes mean the database holds no pump or reducer model that the sample does not use.
    EXPECT_EQ(pumpModels.size(), pumps.size());
    EXPECT_EQ(reducerModels.size(), reducers.size());
}

// mkdemo writes the same files, and again into the same folder without
// numbered copies.
TEST(StarterDatabase, MkdemoWritesItAgainInPlace)
{
    TDocumentState doc;
    GenerateDemoDocument(doc);
    QTemporaryDir expected, dir;
    // Written in-process, these files serve as the reference for the tool's output.
    const QStringList files = WriteStarterDatabase(StarterDatabaseOf(doc.Mine()), expected.path());
    const QString folder = dir.filePath("DBWaterPumps");
    // The second run writes into the folder the first one filled. The file count must stay the
    // same, and the bytes must match again.
    for (int run = 0; run < 2; ++run) {
        QProcess p;
        p.start(QStringLiteral(TNV_MKDEMO), {QStringLiteral("--database"), folder});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), files.size());
        QStringList said = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& f : files) {
            const QString name = QFileInfo(f).fileName();
            // removeAll returns how many lines it removed, so each file name must be printed
            // exactly once.
            EXPECT_EQ(said.removeAll(name), 1) << name.toStdString();
            EXPECT_EQ(Bytes(QDir(folder).filePath(name)), Bytes(f)) << name.toStdString();
        }
    }
}
