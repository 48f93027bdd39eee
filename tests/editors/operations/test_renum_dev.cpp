// "Перенумеровать оборудование..." on a document window: the refusal, the
// dialog's modes and OK, and Cancel, and what the document is told.
#include "editors/operations/RenumDevUnit.h"

#include "tests/app/support/ModalSupport.h"
#include "tests/support/FakeDocumentWindow.h"
#include "tests/support/SchemaRangeProbe.h"
#include "tests/support/ViewChangeRecorder.h"

#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "model/settings/Config.h"

#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Fixture: a fake document window whose mine has nodes 1 to 10 and two workings. Working 12 runs
// from node 1 to node 2 and is made first. Working 3 runs from node 2 to node 3.
class RenumDev : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The global Config points at this fixture's config only for the test. TearDown sets it
        // back to null so that no later test reads a destroyed config.
        Config = &config;
        // Nodes 1..10; working 12 listed before working 3.
        TMine& mine = doc.Mine();
        for (int n = 1; n <= 10; ++n)
            new TUzel(&mine, n);
        w12 = new TBranch(&mine, 12, 1, 2);
        w3 = new TBranch(&mine, 3, 2, 3);
    }
    void TearDown() override { Config = nullptr; }
    // Puts a gate on the pipe of working w indexed by the pipe kind, at the given position along
    // the working, and gives it the number. It returns the device so that a caller can keep it or
    // delete it.
    TDevice* Add(TBranch* w, int pipe, double position, int number)
    {
        auto* d = new TGate(w, w->Pipes()[pipe]);
        d->SetPosition(position);
        d->SetNumber(number);
        return d;
    }
    // True only when the dialog was closed with OK; a refusal or Cancel gives false.
    bool Run() { return ShowRenumberDevicesDialog(doc); }

    TConfig config{TConfigEnvironment{}};
    TFakeDocumentWindow doc;
    TFakeMessageService& messages = doc.MessageBoxes;
    TBranch* w12 = nullptr;
    TBranch* w3 = nullptr;
};

} // namespace

// With only air and drainage devices there is nothing to renumber. One error box is shown, the
// document gets no call, and no dialog opens.
TEST_F(RenumDev, NoFirePipeDevicesIsRefused)
{
    Add(w3, pkAir, 0.5, 40);
    Add(w3, pkDrainage, 0.5, 41);
    // A dialog that opened anyway is closed, and counted; the timer dies
    // with the document.
    bool shown = false;
    // If the dialog did open, this fires 300 ms later, marks it shown and rejects it, so a wrong
    // modal loop cannot hang the test.
    QTimer::singleShot(300, &doc.Widget, [&shown] {
        if (auto* form = qobject_cast<TfrmRenumDev*>(QApplication::activeModalWidget())) {
            shown = true;
            form->reject();
        }
    });
    EXPECT_FALSE(Run());
    // Lets queued events run before the checks. Because the wait is far shorter than the timer,
    // shown stays false unless the dialog really blocked Run.
    QTest::qWait(20);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(doc.Calls.isEmpty());
    ASSERT_EQ(messages.Asked.size(), 1);
    EXPECT_EQ(messages.Asked[0].Text, QStringLiteral("Водопроводное оборудование отсутствует"));
    EXPECT_EQ(messages.Asked[0].Caption, QStringLiteral("Тарнувель"));
    EXPECT_EQ(messages.Asked[0].Icon, TMessageIcon::Error);
}

// Three passes: after-nodes with OK, fill-free with Cancel, and fill-free with OK. In this mine
// both modes give 11, 12, 13. The numbers follow the working number and then the position, so
// working 3 at 0.2 gets 11, working 3 at 0.8 gets 12 and working 12 gets 13, even though working
// 12 is listed first.
TEST_F(RenumDev, ModesAndOk)
{
    struct Case {
        bool fillFree;
        bool cancel;
        std::vector<int> expected; // devices on 3 at 0.2 and 0.8, then on 12
    };
    const Case cases[] = {
        {false, false, {11, 12, 13}}, {true, true, {70, 5, 60}}, {true, false, {11, 12, 13}}};
    for (const Case& c : cases) {
        // Fresh devices each pass, in this order of creation; the end of the pass deletes them.
        for (TDevice* d : {Add(w3, pkFire, 0.8, 5), Add(w12, pkFire, 0.5, 60), Add(w3, pkFire, 0.2, 70)})
            (void)d;
        std::vector<TDevice*> devices;
        TMine& mine = doc.Mine();
        // Taken in the mine's own list order, which is why the check below reads them as indices
        // 2, 0, 1.
        for (TMineObject* o : mine.DeviceLists(pkFire))
            devices.push_back(static_cast<TDevice*>(o));
        // Cleared so that Modified afterwards reflects only this pass.
        doc.SetModified(false);
        // A new recorder each pass, so Heard holds only this pass's notifications.
        TViewChangeRecorder views(doc.State());
        // Registered before Run so the handler acts on the dialog Run opens. Neither mode starts
        // checked, and OK stays disabled until one is picked.
        OnModal<TfrmRenumDev>([&](TfrmRenumDev& form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Перенумеровать устройства"));
            EXPECT_EQ(form.FillFreeButton()->text(), QStringLiteral("Заполнить свободные номера"));
            EXPECT_EQ(form.AfterUzelsButton()->text(),
                      QStringLiteral("Начать после максимального номера узла (11)"));
            EXPECT_FALSE(form.FillFreeButton()->isChecked());
            EXPECT_FALSE(form.AfterUzelsButton()->isChecked());
            EXPECT_FALSE(form.OkButton()->isEnabled());
            (c.fillFree ? form.FillFreeButton() : form.AfterUzelsButton())->click();
            EXPECT_TRUE(form.OkButton()->isEnabled());
            (c.cancel ? form.CancelButton() : form.OkButton())->click();
        });
        EXPECT_EQ(Run(), !c.cancel);
        // Device list order: 5 on 3 at 0.8, 60 on 12, 70 on 3 at 0.2.
        EXPECT_EQ((std::vector<int>{devices[2]->Number(), devices[0]->Number(), devices[1]->Number()}),
                  c.expected);
        EXPECT_EQ(doc.Modified(), !c.cancel);
        // Once, at the end: the panel, the grid, the 3D windows, the schema.
        EXPECT_EQ(views.Heard, c.cancel
                                   ? std::vector<unsigned>()
                                   : std::vector<unsigned>{vcEquipment | vcGrids | vc3D | vcSchemaExtents});
        // Without this the next pass would find six fire devices and the index order above would
        // not hold.
        for (TDevice* d : devices)
            delete d;
    }
}

// Armed before the dialog, so Remeasured reports only what this renumbering caused.
TEST_F(RenumDev, TheSchemaMeasuresItsExtentsAgain)
{
    Add(w3, pkFire, 0.5, 4);
    TSchemaRangeProbe schema(doc);
    ASSERT_TRUE(schema.Arm());
    OnModal<TfrmRenumDev>([](TfrmRenumDev& form) {
        form.AfterUzelsButton()->click();
        form.OkButton()->click();
    });
    Run();
    EXPECT_TRUE(schema.Remeasured());
}
