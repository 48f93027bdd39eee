/*
 * Drives each kind page of the device dialog (pump, reducer, crane, jet-break tank, fire machine)
 * through TEditDeviceForm over the fake document window and checks what each page shows, takes
 * from the keyboard and writes to the device on OK. The DevicePages fixture points the global
 * Config at a temporary database folder that holds one pump curve and two reducer characters, so
 * the pump and reducer dialogs opened by "Выбрать" or "Править" find real files to list. OnModal
 * answers each modal dialog before the click that opens it. Refusals arrive as texts in Errors
 * through the exception reporter set up by the base fixture.
 */
#include "tests/editors/devices/DeviceEditorFixture.h"
#include "tests/support/TypedNumbers.h"

#include "app/common/QtInputService.h"
#include "editors/catalogues/EditReducerUnit.h"
#include "editors/catalogues/PumpUnit.h"
#include "editors/devices/pages/CranePage.h"
#include "editors/devices/pages/FireMachinePage.h"
#include "editors/devices/pages/PageControls.h"
#include "editors/devices/pages/PumpPage.h"
#include "editors/devices/pages/ReducerPage.h"
#include "editors/devices/pages/TankPage.h"
#include "model/catalogues/PumpStore.h"
#include "model/document/ColumnValues.h"
#include "model/settings/Config.h"

#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

// Shows the dialog and waits until it is the active window, so focus moves and key clicks reach
// its edits.
void ShowActive(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Gives a kind's page as its concrete type; the dynamic_cast yields null if the page for that kind
// is of another type.
template<class T> T* PageOf(const TEditDeviceForm& f, int kind)
{
    return dynamic_cast<T*>(f.Page(kind));
}

// Looks a line edit up by object name among all the page's descendants; null if none has that name
// or the match is not a QLineEdit.
QLineEdit* Edit(const QWidget* page, const char* name)
{
    return page->findChild<QLineEdit*>(QString::fromLatin1(name));
}

} // namespace

// The device dialog over a database folder with one pump and two reducers,
// and the beeps counted.
class DevicePages : public DeviceEditor {
protected:
    // Database folder for this test only, removed with the fixture.
    QTemporaryDir Folder;
    TConfig Settings{TConfigEnvironment{}};
    // The global Config before SetUp, put back in TearDown.
    TConfig* SavedConfig = nullptr;
    // Counts calls to the beep hook, which the crane's step edit makes when it cannot step.
    int Beeps = 0;

    void SetUp() override
    {
        DeviceEditor::SetUp();
        // Config is global, so it is saved before it points at Settings; TearDown restores it
        // before the base teardown closes the window.
        SavedConfig = Config;
        // DBPath ends in a slash, so file names can be appended to it directly.
        Settings.DBPath.Value = Folder.path() + u'/';
        Config = &Settings;
        // Counts beeps instead of sounding them.
        SetBeepHook([this] { ++Beeps; });
        // One pump curve of three (flow, head) points, saved as a .pmp file that the pump dialog
        // lists.
        TPumpStore pump(QStringLiteral("ЦНС 300-120"));
        for (const TBasePoint& p : {TBasePoint{10, 130}, TBasePoint{150, 125}, TBasePoint{300, 100}})
            pump.Points.Add(p);
        pump.SaveToFile(Folder.filePath(QStringLiteral("ЦНС 300-120.pmp")));
        // Two reducer characters with the default values, differing only in model name; the
        // reducer dialog lists them and a test picks the second, "РД-50".
        for (const char* model : {"РД-100", "РД-50"}) {
            TReducerCharacter c(2, 2);
            c.SetDefaults();
            c.SetModel(QString::fromUtf8(model));
            c.SaveToFile(Folder.filePath(QString::fromUtf8(model) + QStringLiteral(".rdc")));
        }
    }
    void TearDown() override
    {
        SetBeepHook({});
        Config = SavedConfig;
        DeviceEditor::TearDown();
    }

    // An existing pump whose six values appear on the page in the order Q1, H1, Q2, H2, A, B, with
    // the other direction, switched off and with both manometer readings set.
    TPump* Pump(int working, int number, double position)
    {
        auto* p = new TPump(W(working), W(working)->Pipes()[0]);
        p->SetNumber(number);
        p->SetPosition(position);
        p->SetModel(QStringLiteral("ЦНС 60-99"));
        // Values with more decimals than the page shows, so rounding is visible: 110.456 shows as
        // "110,46" and 0.12345 as "0,123".
        const double values[6] = {30, 110.456, 150, 80, 112.5, 0.12345};
        for (int i = 1; i <= 6; ++i)
            p->SetCharacteristic(i, values[i - 1]);
        p->SetDirection(1);
        p->SetOff(true);
        p->SetManometer(1, 1.5);
        p->SetManometer(2, 96.126);
        return p;
    }
};

// Each existing device opens on its own kind's page with its values formatted in the decimal comma
// locale set up by the base fixture.
TEST_F(DevicePages, EachKindIsFilledFromItsDevice)
{
    TPump* pump = Pump(2, 30, 0.5);
    auto* reducer = new TReducer(W(2), W(2)->Pipes()[0]);
    reducer->SetNumber(31);
    reducer->SetPosition(0.6);
    TReducerCharacter character(2, 2);
    character.SetDefaults();
    character.SetModel(QStringLiteral("РД-100"));
    reducer->SetCharacter(character);
    reducer->SetModel(QStringLiteral("РД-100"));
    reducer->SetLockPressure(7.5);
    reducer->SetManometer(1, 12);
    reducer->SetManometer(2, 4.256);
    auto* crane = new TCrane(W(2), W(2)->Pipes()[0]);
    crane->SetNumber(32);
    crane->SetConsumptionOn(true);
    crane->SetMethod(1);
    crane->SetFlow(12.5);
    crane->SetWasherDiameter(35);
    crane->SetManometer(2);
    auto* tank = new TJetBreakTank(W(2), W(2)->Pipes()[0]);
    tank->SetNumber(33);
    // Longer than the 5 characters the field takes from the keyboard: shown whole.
    tank->SetVolume(123456.7);
    tank->SetFeedFlow(6.9);
    tank->SetAddPressure(15.2);
    tank->SetBypassFeed(true);
    tank->SetManometer(0.5);
    auto* engine = new TFireMachine(W(2), W(2)->Pipes()[0]);
    engine->SetNumber(34);
    engine->SetVolume(8.5);
    engine->SetAddPressure(20);
    engine->SetManometer(3.25);

    struct Case {
        TDevice* device;
        QString model;
        std::vector<std::pair<const char*, QString>> texts;
    };
    const Case cases[] = {
        {pump,
         "ЦНС 60-99",
         {{"PumpQ1Edit", "30,00"},
          {"PumpH1Edit", "110,46"},
          {"PumpQ2Edit", "150,00"},
          {"PumpH2Edit", "80,00"},
          {"PumpAEdit", "112,50"},
          {"PumpBEdit", "0,123"},
          {"Manometer1Edit", "1,50"},
          {"Manometer2Edit", "96,13"}}},
        {reducer, "РД-100", {{"Manometer1Edit", "12,00"}, {"Manometer2Edit", "4,26"}}},
        {crane, "", {{"CraneFlowEdit", "12,5"}, {"CraneDiameterEdit", "35"}, {"CraneManometerEdit", "2,00"}}},
        {tank,
         "",
         {{"TankVolumeEdit", "123456"},
          {"TankFeedFlowEdit", "6"},
          {"TankAddPressureEdit", "15"},
          {"TankManometerEdit", "0,50"}}},
        {engine,
         "",
         {{"FireVolumeEdit", "8,5"}, {"FireAddPressureEdit", "20"}, {"FireManometerEdit", "3,25"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device->KindName().toStdString());
        auto f = Form(W(2), c.device);
        const QWidget* page = f->CurrentPage();
        // The form opens on the page of the device's own kind.
        EXPECT_EQ(page, f->Page(c.device->GetKind()));
        for (const auto& [name, text] : c.texts) {
            SCOPED_TRACE(name);
            // The crane's edits are spin edits: their line edit holds the text.
            const QLineEdit* e = Edit(page, name);
            if (!e)
                if (auto* spin = page->findChild<TStepEdit*>(QString::fromLatin1(name)))
                    e = spin->Edit();
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->text(), text);
        }
        // Only the pump and the reducer carry a model: its name is read-only and comes from
        // "Выбрать"; for the other kinds the name edit stays free and the button is disabled.
        if (!c.model.isEmpty()) {
            EXPECT_EQ(f->ModelEdit()->text(), c.model);
            EXPECT_TRUE(f->ModelEdit()->isReadOnly());
            EXPECT_TRUE(f->ChooseButton()->isEnabled());
        } else {
            EXPECT_FALSE(f->ModelEdit()->isReadOnly());
            EXPECT_FALSE(f->ChooseButton()->isEnabled());
        }
    }

    auto p = Form(W(2), pump);
    auto* pumpPage = PageOf<TPumpPage>(*p, dkPump);
    // The pump was loaded with direction 1 and switched off.
    EXPECT_TRUE(pumpPage->Direction()->DirectionButton(true)->isChecked());
    EXPECT_TRUE(pumpPage->Direction()->OffBox()->isChecked());
    auto r = Form(W(2), reducer);
    auto* reducerPage = PageOf<TReducerPage>(*r, dkReducer);
    // The page holds its own copy of the reducer character, equal to the device's, and "Править"
    // is enabled because a character is present.
    EXPECT_EQ(reducerPage->LockPressure(), 7.5);
    EXPECT_EQ(reducerPage->WorkingCopy(), character);
    EXPECT_TRUE(reducerPage->EditButton()->isEnabled());
    EXPECT_EQ(
        reducerPage->InfoLabel()->text(),
        "Для выбора новой характеристики нажмите \"Выбрать\",\nДля изменения текущей характеристики нажмите "
        "\"Править\".");
    auto c = Form(W(2), crane);
    auto* cranePage = PageOf<TCranePage>(*c, dkCrane);
    // With consumption on and method 1 the flow edit is enabled and the washer diameter edit is
    // not.
    EXPECT_EQ(cranePage->MethodBox()->currentIndex(), 1);
    EXPECT_TRUE(cranePage->FlowEdit()->isEnabled());
    EXPECT_FALSE(cranePage->DiameterEdit()->isEnabled());
    auto t = Form(W(2), tank);
    auto* tankPage = PageOf<TTankPage>(*t, dkJetBreakTank);
    // With bypass feeding, the feed flow edit is disabled and the added-pressure edit enabled.
    EXPECT_TRUE(tankPage->BypassBox()->isChecked());
    EXPECT_FALSE(tankPage->FeedFlowEdit()->isEnabled());
    EXPECT_TRUE(tankPage->AddPressureEdit()->isEnabled());
}

// A new device has empty pump values and no reducer character, the first direction button, not
// switched off, and "0" in every manometer.
TEST_F(DevicePages, ANewDeviceStartsWithTheDesignedContents)
{
    auto f = Form(W(2), nullptr, dkPump);
    EXPECT_TRUE(f->ModelEdit()->text().isEmpty());
    auto* pump = PageOf<TPumpPage>(*f, dkPump);
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(pump->ValueEdit(i)->text().isEmpty());
    auto* reducer = PageOf<TReducerPage>(*f, dkReducer);
    EXPECT_TRUE(reducer->WorkingCopy().Model().isEmpty());
    EXPECT_FALSE(reducer->EditButton()->isEnabled());
    EXPECT_EQ(
        reducer->InfoLabel()->text(),
        "Характеристика редуктора не выбрана.\nДля выбора характеристики редуктора нажмите \"Выбрать\"");
    for (TDirectionPanel* d : {pump->Direction(), reducer->Direction()}) {
        EXPECT_TRUE(d->DirectionButton(false)->isChecked());
        EXPECT_FALSE(d->OffBox()->isChecked());
        EXPECT_EQ(d->Manometer(1)->text(), "0");
        EXPECT_EQ(d->Manometer(2)->text(), "0");
    }
    auto* crane = PageOf<TCranePage>(*f, dkCrane);
    EXPECT_EQ(crane->FlowEdit()->Text(), "0");
    // The crane's washer diameter starts at "1", which is also the lowest value it steps down to.
    EXPECT_EQ(crane->DiameterEdit()->Text(), "1");
    EXPECT_EQ(crane->ManometerEdit()->text(), "0");
    EXPECT_FALSE(crane->ConsumptionBox()->isChecked());
    EXPECT_FALSE(crane->FlowEdit()->isEnabled());
    EXPECT_FALSE(crane->DiameterEdit()->isEnabled());
    EXPECT_EQ(PageOf<TTankPage>(*f, dkJetBreakTank)->ManometerEdit()->text(), "0");
    EXPECT_EQ(PageOf<TFireMachinePage>(*f, dkFireMachine)->ManometerEdit()->text(), "0");

    // Leaving an edited device for a new one clears the pages.
    TPump* loaded = Pump(2, 30, 0.5);
    auto e = Form(W(2), loaded);
    // Loading no device after a loaded pump empties the values it had shown.
    e->LoadDevice(nullptr);
    EXPECT_TRUE(PageOf<TPumpPage>(*e, dkPump)->ValueEdit(2)->text().isEmpty());
}

TEST_F(DevicePages, ThePumpIsChosenInThePumpDialogAndWritten)
{
    TPump* pump = Pump(2, 30, 0.5);
    auto f = Form(W(2), pump);
    ShowActive(*f);
    auto* page = PageOf<TPumpPage>(*f, dkPump);
    // The "Отключен" box is cleared here so the test can see that choosing a pump sets it back.
    page->Direction()->OffBox()->setChecked(false);
    bool selecting = false;
    TPumpOperatingPoints chosen;
    OnModal<TEditPumpForm>([&](TEditPumpForm& d) {
        selecting = d.SelectMode();
        d.PumpBox()->setCurrentRow(0);
        // The bar values 3000 and 20000 appear as Q1 "30,00" and Q2 "200,00" on the page.
        d.Point1Bar()->setValue(3000);
        d.Point2Bar()->setValue(20000);
        // The operating values are read before Insert, so the page and the written pump can be
        // compared with them.
        chosen = d.Operating();
        d.InsertBtn()->click();
    });
    // The click opens the pump dialog in select mode and returns once the modal handler has
    // pressed Insert.
    f->ChooseButton()->click();
    EXPECT_TRUE(selecting);
    EXPECT_EQ(f->ModelEdit()->text(), "ЦНС 300-120");
    EXPECT_EQ(page->ValueEdit(1)->text(), "30,00");
    EXPECT_EQ(page->ValueEdit(3)->text(), "200,00");
    // B is shown with three decimals, as FormatNumber gives it with a comma.
    EXPECT_EQ(page->ValueEdit(6)->text(), FormatNumber(chosen.B, 3, u','));
    // "Отключен" goes back to the loaded pump's flag; the direction stays.
    EXPECT_TRUE(page->Direction()->OffBox()->isChecked());
    EXPECT_TRUE(page->Direction()->DirectionButton(true)->isChecked());

    // Cancel keeps what the page shows.
    OnModal<TEditPumpForm>([](TEditPumpForm& d) { d.CancelBtn()->click(); });
    f->ChooseButton()->click();
    EXPECT_EQ(page->PumpName(), "ЦНС 300-120");

    page->Direction()->Manometer(1)->setText("2,5");
    // On OK the model, the six values, direction, switch-off flag and the edited manometer are
    // written to the loaded pump.
    f->OkButton()->click();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'|').toStdString();
    EXPECT_EQ(pump->Model(), "ЦНС 300-120");
    EXPECT_EQ(pump->Q1(), chosen.Q1);
    EXPECT_EQ(pump->H2(), chosen.H2);
    EXPECT_EQ(pump->B(), chosen.B);
    EXPECT_EQ(pump->Direction(), 1);
    EXPECT_TRUE(pump->Off());
    EXPECT_EQ(pump->ManometerBefore(), 2.5);
}

TEST_F(DevicePages, ManometerLabelsFollowTheDirection)
{
    auto f = Form(W(2), nullptr, dkPump);
    ShowActive(*f);
    TDirectionPanel* d = PageOf<TPumpPage>(*f, dkPump)->Direction();
    auto* caption = d->findChild<QLabel*>("ManometersLabel");
    auto* label1 = d->findChild<QLabel*>("Manometer1Label");
    auto* label2 = d->findChild<QLabel*>("Manometer2Label");
    // Switching to true, back to false and to true again checks that the two labels swap each time
    // and the row is laid out again.
    for (bool towardsBegin : {false, true, false}) {
        SCOPED_TRACE(towardsBegin);
        d->DirectionButton(towardsBegin)->click();
        EXPECT_EQ(label1->text(), towardsBegin ? "после" : "до");
        EXPECT_EQ(label2->text(), towardsBegin ? "до" : "после");
        const QWidget* row[] = {caption, label1, d->Manometer(1), label2, d->Manometer(2)};
        // Each widget in the row starts 4 pixels after the right edge of the one before it.
        for (int i = 1; i < 5; ++i)
            EXPECT_EQ(row[i]->x(), row[i - 1]->geometry().right() + 1 + 4) << i;
        // Every label shows its text whole.
        for (const QLabel* l : {caption, label1, label2})
            EXPECT_GE(l->width(), l->sizeHint().width());
    }
}

TEST_F(DevicePages, TheReducerDialogChoosesAndChangesTheWorkingCopy)
{
    auto f = Form(W(2), nullptr, dkReducer);
    ShowActive(*f);
    auto* page = PageOf<TReducerPage>(*f, dkReducer);
    int mode = -1;
    // Choosing a reducer opens the reducer dialog in mode 1 with no character yet.
    OnModal<TfrmEditReducer>([&](TfrmEditReducer& d) {
        mode = d.Mode();
        d.Models()->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt sends only for the user's choice, so
        // the signal is emitted by hand for the dialog to load the chosen character.
        Q_EMIT d.Models()->activated(1);
        // The typed locking pressure, 10, comes back to the page with the chosen character.
        QTest::keyClicks(d.CustomPEdit(), "10");
        d.OkButton()->click();
    });
    f->ChooseButton()->click();
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(page->WorkingCopy().Model(), "РД-50");
    EXPECT_EQ(page->LockPressure(), 10);
    EXPECT_EQ(f->ModelEdit()->text(), "РД-50");
    EXPECT_TRUE(page->EditButton()->isEnabled());
    EXPECT_TRUE(page->InfoLabel()->text().startsWith("Для выбора новой характеристики"));

    // "Править": mode 2 on the working copy and its locking pressure.
    QString shown;
    // Edit mode shows the page's locking pressure with one decimal, "10,0"; Cancel leaves the
    // working copy as it was.
    OnModal<TfrmEditReducer>([&](TfrmEditReducer& d) {
        mode = d.Mode();
        shown = d.CustomPEdit()->text();
        d.CancelButton()->click();
    });
    page->EditButton()->click();
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(shown, "10,0");

    // A new device is placed at half the working's length before OK.
    f->SetEditPosition(0.5);
    f->OkButton()->click();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'|').toStdString();
    auto* reducer = dynamic_cast<TReducer*>(f->Device());
    ASSERT_NE(reducer, nullptr);
    EXPECT_EQ(reducer->Model(), "РД-50");
    // The reducer gets the page's working copy, not the file the character came from.
    EXPECT_EQ(reducer->Character(), page->WorkingCopy());
    EXPECT_TRUE(reducer->HasCharacter());
    EXPECT_EQ(reducer->LockPressure(), 10);
}

TEST_F(DevicePages, CraneFieldsFollowTheirBoxesAndStep)
{
    auto f = Form(W(2), nullptr, dkCrane);
    ShowActive(*f);
    auto* page = PageOf<TCranePage>(*f, dkCrane);
    // Consumption enables the flow edit and its label; the washer box then enables the diameter.
    page->ConsumptionBox()->click();
    EXPECT_TRUE(page->FlowEdit()->isEnabled());
    EXPECT_TRUE(page->FlowLabel()->isEnabled());
    EXPECT_FALSE(page->DiameterEdit()->isEnabled());
    page->WasherBox()->click();
    EXPECT_TRUE(page->DiameterEdit()->isEnabled());
    EXPECT_TRUE(page->DiameterLabel()->isEnabled());

    struct Case {
        TStepEdit* edit;
        QString start;
        Qt::Key key;
        int presses;
        QString expected;
        int beeps;
    };
    // Flow steps by 10 and diameter by 5 on each key press, both kept within their range: 495 up
    // gives 500, 7,5 down gives 0, 3 down gives 1. An empty diameter cannot step, so it stays
    // empty and beeps once.
    const Case cases[] = {
        {page->FlowEdit(), "0", Qt::Key_Up, 2, "20", 0},
        {page->FlowEdit(), "495", Qt::Key_Up, 1, "500", 0},
        {page->FlowEdit(), "7,5", Qt::Key_Down, 1, "0", 0},
        {page->FlowEdit(), "2,5", Qt::Key_Up, 1, "12,5", 0},
        {page->DiameterEdit(), "1", Qt::Key_Up, 3, "16", 0},
        {page->DiameterEdit(), "3", Qt::Key_Down, 1, "1", 0},
        {page->DiameterEdit(), "498", Qt::Key_Up, 1, "500", 0},
        {page->DiameterEdit(), "", Qt::Key_Up, 1, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.toStdString());
        Beeps = 0;
        c.edit->SetText(c.start);
        c.edit->setFocus();
        for (int i = 0; i < c.presses; ++i)
            QTest::keyClick(c.edit, c.key);
        EXPECT_EQ(c.edit->Text(), c.expected);
        // After each step the cursor sits at the end of the text with nothing selected.
        EXPECT_EQ(c.edit->Edit()->cursorPosition(), c.expected.size());
        EXPECT_FALSE(c.edit->Edit()->hasSelectedText());
        EXPECT_EQ(Beeps, c.beeps);
    }
    // The arrows step as the keys do.
    page->FlowEdit()->SetText("30");
    // stepUp is what the spin arrows call; from 30 it gives 40, one step of 10.
    page->FlowEdit()->stepUp();
    EXPECT_EQ(page->FlowEdit()->Text(), "40");

    page->ConsumptionBox()->click();
    EXPECT_FALSE(page->FlowEdit()->isEnabled());
}

// The key filters drop characters a field does not take and limit its length; a dot typed where
// decimals are allowed becomes the locale's comma.
TEST_F(DevicePages, EditsTakeOnlyTheirCharactersAndLengths)
{
    auto f = Form(W(2), nullptr, dkJetBreakTank);
    ShowActive(*f);
    auto* tank = PageOf<TTankPage>(*f, dkJetBreakTank);
    auto* engine = PageOf<TFireMachinePage>(*f, dkFireMachine);
    auto* crane = PageOf<TCranePage>(*f, dkCrane);
    struct Case {
        QWidget* edit;
        QString typed, expected;
    };
    const Case cases[] = {
        {tank->FeedFlowEdit(), "1a2.5-", "12,5"}, {tank->VolumeEdit(), "1,5x7", "157"},
        {tank->VolumeEdit(), "1234567", "12345"}, {tank->ManometerEdit(), "3.75 x", "3,75"},
        {engine->VolumeEdit(), "8.5", "85"},      {engine->AddPressureEdit(), "123,456", "123,4"},
        {engine->ManometerEdit(), "-2,5", "2,5"}, {crane->FlowEdit(), "1e2,5", "12,5"},
    };
    // Bypass on disables the feed flow edit; the loop enables each edit again before typing so the
    // filter can be tested while it is disabled.
    tank->BypassBox()->click();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        c.edit->setEnabled(true);
        auto* line = qobject_cast<QLineEdit*>(c.edit);
        if (!line)
            line = static_cast<TStepEdit*>(c.edit)->Edit();
        line->clear();
        QTest::keyClicks(c.edit, c.typed);
        EXPECT_EQ(line->text(), c.expected);
    }
}

TEST_F(DevicePages, TheReservoirSwitchesItsFeedingFields)
{
    auto f = Form(W(2), nullptr, dkJetBreakTank);
    auto* page = PageOf<TTankPage>(*f, dkJetBreakTank);
    for (bool bypass : {false, true, false}) {
        SCOPED_TRACE(bypass);
        page->BypassBox()->setChecked(bypass);
        EXPECT_EQ(page->AddPressureEdit()->isEnabled(), bypass);
        EXPECT_EQ(page->AddPressureLabel()->isEnabled(), bypass);
        EXPECT_EQ(page->NoteLabel()->isEnabled(), bypass);
        EXPECT_EQ(page->FeedFlowEdit()->isEnabled(), !bypass);
        EXPECT_EQ(page->FeedFlowLabel()->isEnabled(), !bypass);
        EXPECT_TRUE(page->VolumeEdit()->isEnabled());
        EXPECT_TRUE(page->ManometerEdit()->isEnabled());
    }
    // An empty volume goes in as 0 without a word.
    page->FeedFlowEdit()->setText("6");
    f->SetEditPosition(0.5);
    f->ApplyDevice();
    auto* tank = dynamic_cast<TJetBreakTank*>(f->Device());
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(tank->Volume(), 0);
    EXPECT_EQ(tank->FeedFlow(), 6);
}

// A refusal is shown once, the focus goes where the check puts it, and the
// device keeps its values.
TEST_F(DevicePages, ARefusedPageIsReportedAndWritesNothing)
{
    // Each case sets up one page to fail its check, with the message expected and the object name
    // of the widget that should get the focus; an empty name means the focus stays where it was.
    struct Case {
        int kind;
        double position;
        std::function<void(TEditDeviceForm&)> fill;
        QString message;
        QString focus;
    };
    const Case cases[] = {
        {dkPump, 0.5, [](TEditDeviceForm&) {}, "Не указана модель насоса", ""},
        {dkReducer, 0.5, [](TEditDeviceForm&) {}, "Не указана модель редуктора", ""},
        {dkCrane, 0.5,
         [](TEditDeviceForm& f) {
             auto* p = PageOf<TCranePage>(f, dkCrane);
             p->ConsumptionBox()->setChecked(true);
         },
         "При включенном кране расход должен быть больше 0", "CraneFlowEdit"},
        {dkCrane, 0.5,
         [](TEditDeviceForm& f) {
             auto* p = PageOf<TCranePage>(f, dkCrane);
             p->WasherBox()->setChecked(true);
             p->DiameterEdit()->SetText("0");
         },
         "Диаметр дроссельной шайбы должен быть больше 0", "CraneDiameterEdit"},
        {dkCrane, 0.5,
         [](TEditDeviceForm& f) { PageOf<TCranePage>(f, dkCrane)->ManometerEdit()->setText("x"); },
         "Неверно указано значение манометра", ""},
        {dkJetBreakTank, 0.5, [](TEditDeviceForm&) {}, "Неверно указана величина подпитки",
         "TankFeedFlowEdit"},
        {dkJetBreakTank, 0.5,
         [](TEditDeviceForm& f) { PageOf<TTankPage>(f, dkJetBreakTank)->BypassBox()->click(); },
         "Неверно указано дополнительное давление", "TankAddPressureEdit"},
        {dkFireMachine, 0.5, [](TEditDeviceForm&) {}, "Не указан объем воды в машине", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        Errors.clear();
        auto f = Form(W(2), nullptr, c.kind);
        ShowActive(*f);
        f->SetEditPosition(c.position);
        c.fill(*f);
        // Focus starts on the PPZ edit, so a check that moves no focus leaves it there.
        f->PPZEdit()->setFocus();
        f->OkButton()->click();
        // Exactly one message, so a refusal is reported once, with the dialog still open and no
        // device made on the pipe.
        EXPECT_EQ(Errors, QStringList{c.message});
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->Device(), nullptr);
        EXPECT_EQ(W(2)->Pipes()[0]->Devices().Count(), 0);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (c.focus.isEmpty()) {
            EXPECT_EQ(focus, f->PPZEdit());
        } else {
            // A spin edit's line edit holds the focus for it.
            EXPECT_TRUE(focus->objectName() == c.focus || focus->parentWidget()->objectName() == c.focus)
                << focus->objectName().toStdString();
        }
    }

    // An existing crane keeps its values.
    auto* crane = new TCrane(W(2), W(2)->Pipes()[0]);
    crane->SetNumber(40);
    crane->SetPosition(0.3);
    crane->SetFlow(25);
    crane->SetConsumptionOn(true);
    auto f = Form(W(2), crane);
    ShowActive(*f);
    PageOf<TCranePage>(*f, dkCrane)->FlowEdit()->SetText("0");
    // A new position of 0.7 is refused along with the zero flow, so the crane keeps 0.3 as well as
    // its flow of 25.
    f->SetEditPosition(0.7);
    Errors.clear();
    f->OkButton()->click();
    EXPECT_EQ(Errors, QStringList{"При включенном кране расход должен быть больше 0"});
    EXPECT_EQ(crane->Flow(), 25);
    EXPECT_EQ(crane->Position(), 0.3);
}

TEST_F(DevicePages, PageNumbersReadAsEveryWindow)
{
    // TDefaultLocale sets the default locale for one loop pass and puts back the previous one at
    // the end of the pass.
    for (const QLocale& locale : TypedNumberLocales()) {
        TDefaultLocale scope(locale);
        SCOPED_TRACE(locale.name().toStdString());
        for (const TTypedNumber& c : TypedNumbers()) {
            Errors.clear();
            auto f = Form(W(2), nullptr, dkJetBreakTank);
            ShowActive(*f);
            auto* page = PageOf<TTankPage>(*f, dkJetBreakTank);
            // setText bypasses the key filter, so each text reaches the OK check unfiltered, as
            // pasted text would.
            page->FeedFlowEdit()->setText(c.Text); // pasted: no key filter
            f->SetEditPosition(0.5);
            f->OkClick();
            auto* tank = dynamic_cast<TJetBreakTank*>(f->Device());
            // Texts with a value must be accepted and written exactly; the others give the
            // feed-flow message and make no device.
            if (c.Value) {
                EXPECT_TRUE(Errors.isEmpty()) << c.Text.toStdString() << Errors.join(u'|').toStdString();
                ASSERT_NE(tank, nullptr) << c.Text.toStdString();
                EXPECT_DOUBLE_EQ(tank->FeedFlow(), *c.Value) << c.Text.toStdString();
            } else {
                EXPECT_EQ(Errors, QStringList{QStringLiteral("Неверно указана величина подпитки")})
                    << c.Text.toStdString();
                EXPECT_EQ(tank, nullptr);
            }
        }
        // Typed: either mark gives the locale's sign; shown as the locale writes it.
        auto f = Form(W(2), nullptr, dkJetBreakTank);
        ShowActive(*f);
        auto* page = PageOf<TTankPage>(*f, dkJetBreakTank);
        page->FeedFlowEdit()->clear();
        // Typed through the filter, a dot or a comma both become the locale's decimal sign.
        QTest::keyClicks(page->FeedFlowEdit(), QStringLiteral("150.5"));
        EXPECT_EQ(page->FeedFlowEdit()->text(), QStringLiteral("150") + NumberDecimalSign() + QStringLiteral("5"));
        page->ManometerEdit()->clear();
        QTest::keyClicks(page->ManometerEdit(), QStringLiteral("2,25"));
        EXPECT_EQ(page->ManometerEdit()->text(), QStringLiteral("2") + NumberDecimalSign() + QStringLiteral("25"));
    }
}
