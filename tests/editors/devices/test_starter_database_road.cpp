// A fresh installation: no settings of the user's yet, and the starter
// database the program carries beside its bin/ folder, copied into the
// user's own database folder at the first start. A pump and a reducer go onto
// a working through the frame's add command and the device dialog, chosen
// from that database without making a model first; new ones added through
// the database dialogs land in the user's folder, the installation's stays
// as it was.
#include "tests/editors/devices/DeviceEditorFixture.h"
#include "tests/support/FakeInputService.h"
#include "tests/support/StoreDirs.h"

#include "editors/catalogues/EditReducerUnit.h"
#include "editors/catalogues/PumpUnit.h"
#include "editors/devices/pages/ReducerPage.h"
#include "model/mine/DeviceKinds.h"
#include "model/settings/Config.h"
#include "model/settings/SettingsStore.h"

#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

QStringList Items(const QListWidget& list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.item(i)->text();
    return items;
}

QStringList Items(const QComboBox& box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

} // namespace

// Each test runs under a TConfig loaded from a fresh environment and swapped into the global
// Config for the test's whole run; AddThroughTheDialog drives the frame's add command for working
// 2.
class StarterDatabaseRoad : public DeviceFrameEditor {
protected:
    TStoreDirs Stores; // no settings of the user's, none of the machine's
    // Stands for the user's documents folder, so the first start copies the starter database here
    // and not into a real one; the folder goes with the fixture.
    QTemporaryDir Documents;
    std::unique_ptr<TConfig> Settings;
    TConfig* SavedConfig = nullptr;
    // Taken when the fixture is built, so TearDown undoes any change of the current folder made
    // during the test.
    QString SavedFolder = QDir::currentPath();

    // Config is replaced before DeviceFrameEditor::SetUp, so the base fixture already sees the
    // first-start settings.
    void SetUp() override
    {
        // The settings as the program's first start reads them, the tests'
        // folder standing for the installation's bin/.
        TConfigEnvironment environment = TConfigEnvironment::System();
        environment.DocumentsFolder = Documents.path();
        Settings = std::make_unique<TConfig>(environment);
        TSettingsStore store;
        TFakeMessageService firstStart;
        // Any question the first start asks is put to the fake service, so no real message box
        // opens.
        Settings->Load(store, firstStart);
        // Kept so TearDown can put the global back before Settings, which owns the replacement, is
        // freed with the fixture.
        SavedConfig = Config;
        Config = Settings.get();
        DeviceFrameEditor::SetUp();
    }
    void TearDown() override
    {
        // The base tears down while Config still points at Settings; only then is the global
        // restored.
        DeviceFrameEditor::TearDown();
        Config = SavedConfig;
        QDir::setCurrent(SavedFolder);
    }
    // Goes to working 2 and queues a handler for the device dialog before the frame's AddDevice
    // opens it. choose picks the kind and answers its sub-dialog, then the number, position 0.5
    // and OK follow. The result is the device with that number on working 2's first pipe, or null
    // if none has it.
    TDevice* AddThroughTheDialog(int number, const std::function<void(TEditDeviceForm&)>& choose)
    {
        Doc->GotoBranch(W(2), false);
        Doc->BranchGridClick();
        // Counted first, so the check below proves exactly one device was added.
        const int before = W(2)->Pipes()[0]->Devices().Count();
        OnModal<TEditDeviceForm>([&](TEditDeviceForm& f) {
            choose(f);
            f.NumberEdit()->setText(QString::number(number));
            f.SetEditPosition(0.5);
            f.OkButton()->click();
        });
        Editors.AddDevice(*Frame, *Doc);
        EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'|').toStdString();
        const TDeviceList& devices = W(2)->Pipes()[0]->Devices();
        EXPECT_EQ(devices.Count(), before + 1);
        // Found by its number, not by its place in the list.
        for (int i = 0; i < devices.Count(); ++i)
            if (devices[i]->Number() == number)
                return devices[i];
        return nullptr;
    }
};

namespace {

// Only the .pmp and .rdc files, sorted, so two folders compare by name whatever order the listing
// gives.
QStringList DatabaseFiles(const QString& folder)
{
    QStringList names = QDir(folder).entryList({QStringLiteral("*.pmp"), QStringLiteral("*.rdc")}, QDir::Files);
    names.sort();
    return names;
}

} // namespace

TEST_F(StarterDatabaseRoad, APumpAndAReducerFromTheInstalledDatabase)
{
    // Derived from the tests' own binary folder, which stands for the installation's bin/.
    const QString installed = InstalledDatabaseFolder(QCoreApplication::applicationDirPath());
    ASSERT_TRUE(QFileInfo(installed).isDir()) << "the build writes the starter database there";
    // DBPath points into the temporary documents folder, not at the installation.
    ASSERT_EQ(Config->DBPath.Value, UserDatabaseFolder(Documents.path()));
    // The same file names in both folders show that every starter was copied.
    EXPECT_EQ(DatabaseFiles(Config->DBPath.Value), DatabaseFiles(installed)) << "the starters, copied";

    QStringList offeredPumps;
    TPumpOperatingPoints chosen;
    auto* pump = dynamic_cast<TPump*>(AddThroughTheDialog(100, [&](TEditDeviceForm& f) {
        f.KindBox()->setCurrentIndex(0);
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice,
        // so the test emits it itself.
        Q_EMIT f.KindBox()->activated(0);
        OnModal<TEditPumpForm>([&](TEditPumpForm& d) {
            offeredPumps = Items(*d.PumpBox());
            d.PumpBox()->setCurrentRow(int(offeredPumps.indexOf(QStringLiteral("ЦНС 300-120"))));
            // Point 1 goes a third of the way up its range, for example minimum 0 and maximum 90
            // give 30, while point 2 goes to the maximum. Operating() is read before Insert, so
            // the checks compare the pump with what the dialog reported.
            d.Point1Bar()->setValue(d.Point1Bar()->minimum() +
                                    (d.Point1Bar()->maximum() - d.Point1Bar()->minimum()) / 3);
            d.Point2Bar()->setValue(d.Point2Bar()->maximum());
            chosen = d.Operating();
            d.InsertBtn()->click();
        });
        f.ChooseButton()->click();
    }));
    // The starter pumps, exactly and in this order.
    EXPECT_EQ(offeredPumps, (QStringList{"ЦНС 300-120", "ЦНС 300-600", "ЦНС 60-66"}));
    ASSERT_NE(pump, nullptr);
    EXPECT_EQ(pump->Model(), "ЦНС 300-120");
    EXPECT_EQ(pump->Q1(), chosen.Q1);
    EXPECT_EQ(pump->H2(), chosen.H2);
    // Point 1 has the higher head and point 2 the larger flow.
    EXPECT_GT(pump->H1(), pump->H2());
    EXPECT_GT(pump->Q2(), pump->Q1());

    QStringList offeredReducers;
    auto* reducer = dynamic_cast<TReducer*>(AddThroughTheDialog(101, [&](TEditDeviceForm& f) {
        f.KindBox()->setCurrentIndex(1);
        Q_EMIT f.KindBox()->activated(1);
        OnModal<TfrmEditReducer>([&](TfrmEditReducer& d) {
            offeredReducers = Items(*d.Models());
            const int at = int(offeredReducers.indexOf(QStringLiteral("РД-200")));
            d.Models()->setCurrentIndex(at);
            Q_EMIT d.Models()->activated(at);
            // Typed into the custom pressure edit; it comes back as LockPressure 16.
            QTest::keyClicks(d.CustomPEdit(), "16");
            d.OkButton()->click();
        });
        f.ChooseButton()->click();
    }));
    EXPECT_EQ(offeredReducers, (QStringList{"РД-150", "РД-200"}));
    ASSERT_NE(reducer, nullptr);
    EXPECT_EQ(reducer->Model(), "РД-200");
    EXPECT_TRUE(reducer->HasCharacter());
    EXPECT_EQ(reducer->LockPressure(), 16);
    EXPECT_EQ(reducer->Character().Model(), "РД-200");
    EXPECT_GE(reducer->Character().NP(), 2);
}

TEST_F(StarterDatabaseRoad, NewPumpsAndReducersLandInTheUsersOwnFolder)
{
    const QString installed = InstalledDatabaseFolder(QCoreApplication::applicationDirPath());
    const QStringList shipped = DatabaseFiles(installed);
    const QString own = Config->DBPath.Value;
    ASSERT_EQ(own, UserDatabaseFolder(Documents.path()));

    // Each dialog's add button asks for a name, and this fake gives the queued answer.
    TFakeInputService inputs;
    TFakeMessageService messages;
    QStringList errors;
    inputs.Answers = {QStringLiteral("ЦНС 850-240")};
    TPumpDialogServices pumps;
    pumps.Inputs = &inputs;
    pumps.Messages = &messages;
    // Errors are collected instead of shown and must stay empty.
    pumps.ReportError = [&](const QString& e) { errors << e; };
    OnModal<TEditPumpForm>([&](TEditPumpForm& d) {
        d.AddPumpBtn()->click();
        d.CloseBtn()->click();
    });
    QString model;
    // Closed without a choice, so the pump dialog returns false.
    EXPECT_FALSE(ShowPumpDialog(model, nullptr, pumps));

    // Refilled, because the pump dialog used up the first answer.
    inputs.Answers = {QStringLiteral("КР-9")};
    TReducerDialogServices reducers;
    reducers.Inputs = &inputs;
    reducers.Messages = &messages;
    reducers.ReportError = [&](const QString& e) { errors << e; };
    OnModal<TfrmEditReducer>([&](TfrmEditReducer& d) {
        d.AddButton()->click();
        d.OkButton()->click();
    });
    TReducerCharacter character;
    double lock = -1;
    // OK was pressed, so the reducer dialog returns true.
    EXPECT_TRUE(ShowReducerDialog(0, character, lock, reducers));

    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    // The new files are named after their models: the user's folder holds the starters plus these
    // two.
    QStringList expected = shipped + QStringList{QStringLiteral("ЦНС 850-240.pmp"), QStringLiteral("КР-9.rdc")};
    expected.sort();
    EXPECT_EQ(DatabaseFiles(own), expected);
    EXPECT_EQ(DatabaseFiles(installed), shipped) << "the installation is not written";

    // After a restart the new models are offered again.
    OnModal<TEditPumpForm>([&](TEditPumpForm& d) {
        QStringList names;
        for (int i = 0; i < d.PumpBox()->count(); ++i)
            names << d.PumpBox()->item(i)->text();
        EXPECT_TRUE(names.contains(QStringLiteral("ЦНС 850-240")));
        d.CloseBtn()->click();
    });
    // Built from the same environment, so it reads the same documents folder.
    TConfig restarted(Config->Environment());
    {
        TSettingsStore store;
        // Each store lives in its own block, so the saving one is gone before the loading one is
        // made.
        Config->Save(store);
    }
    {
        TSettingsStore store;
        TFakeMessageService start;
        restarted.Load(store, start);
        EXPECT_TRUE(start.Asked.isEmpty());
    }
    // Swapped in only for the dialog and then back to Settings, so the local restarted is never
    // left in the global.
    Config = &restarted;
    ShowPumpDialog(model, nullptr, pumps);
    Config = Settings.get();
    // The user's folder survives a save and a reload.
    EXPECT_EQ(restarted.DBPath.Value, own);
}
