// The node and working properties windows on a document: captions, fields,
// empty states, the shared place and the editors they open.
#include "tests/editors/lists/ListsFixture.h"
#include "tests/support/WindowStacking.h"

#include "app/common/WindowFurniture.h"
#include "editors/EditorsLibrary.h"
#include "editors/properties/BranchPropForm.h"
#include "editors/properties/PropFields.h"
#include "editors/properties/PropWindowPlace.h"
#include "editors/properties/SectionChartView.h"
#include "editors/properties/UzelPropForm.h"
#include "model/mine/DeviceKinds.h"
#include "model/operations/SectionChart.h"
#include "model/results/HydroUnit.h"
#include "model/results/ResultLists.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// Nodes 1 (0, 0, 0), 2 (40, 0, 0), 3 (40, 30, -5.5) and 4 alone.
// Workings: 1: 1 -> 2, fire pipe with a gate at 0.25 (no model) and a
//              crane 8 "ПК-50"; air pipe from 0.5
//           2: 2 -> 3, no water pipes, seam index 3 of a mine with one seam
//           3: 2 -> 9, its end node missing
class PropertiesWindows : public ListsFixture {
protected:
    // Each call of the EditPipe stub appends the working it was given, so a test can count the
    // clicks that reached the service and see which working they named.
    std::vector<TBranch*> pipeEdits;
    std::vector<TDevice*> deviceEdits;
    std::vector<const TUzel*> nodeModals;
    // EditPipe makes a fresh QObject that stands for the open pipe editor, and PipeEditorWindow
    // hands that object to the form. Deleting it is how the tests close the editor. The QPointer
    // turns null once a test has deleted it, so the delete in TearDown then acts on a null
    // pointer.
    QPointer<QObject> pipeEditor;
    // Stands for the frame, which the windows stand over.
    std::unique_ptr<QWidget> owner;

    // Order matters here. The shared place is reset before any window opens, so the first window
    // shows centred. The owner is shown and registered before any form exists, so each form made
    // later stands over it. The services go in last, once the mine is built.
    void SetUp() override
    {
        ListsFixture::SetUp();
        ResetPropWindowPlace();
        owner = std::make_unique<QWidget>();
        owner->show();
        SetToolWindowOwner(owner.get());
        TMine& mine = Mine();
        // Each row holds a number, X, Y and Z. Node 4 is left out of every working, so its
        // incident count is 0.
        const double nodes[][4] = {{1, 0, 0, 0}, {2, 40, 0, 0}, {3, 40, 30, -5.5}, {4, 7, 8, 9}};
        for (const auto& n : nodes) {
            auto* u = new TUzel(&mine, int(n[0]));
            u->SetX(n[1]);
            u->SetY(n[2]);
            u->SetZ(n[3]);
        }
        // The mine has one seam, at index 0. Working 1 with layer index 0 therefore shows "Пласт
        // k5", while working 2 with index 3 finds no seam and shows an empty field.
        AddSeam(QStringLiteral("Пласт k5"), 0xFF);
        auto* w1 = new TBranch(&mine, 1, 1, 2);
        w1->SetRemark(QStringLiteral("Конвейерный штрек"));
        w1->SetLayerIndex(0);
        TWaterPipe* fire = w1->Pipes().Water(pkFire);
        fire->SetPresent(true);
        fire->SetDiameter(150);
        // Working 1 runs from (0, 0, 0) to (40, 0, 0), so it is 40 m long. The gate at 0.25 lies
        // 10 m from node 1 and 30 m from node 2. No model is set on the gate, so the form shows
        // its placeholder text for it.
        auto* gate = new TGate(w1, fire);
        gate->SetNumber(12);
        gate->SetPosition(0.25);
        auto* crane = new TCrane(w1, fire);
        crane->SetNumber(8);
        crane->SetModel(QStringLiteral("ПК-50"));
        crane->SetPosition(0.75);
        // Extent (1, 0.5) makes the air pipe run from the end node. Its length is 40 × (1 − 0.5) =
        // 20 m. A later change to 0.25 gives 40 × 0.75 = 30 m, as PipeTabAndTheEditorItOpens
        // expects.
        TWaterPipe* air = w1->Pipes().Water(pkAir);
        air->SetPresent(true);
        air->SetExtent(1, 0.5);
        auto* w2 = new TBranch(&mine, 2, 2, 3);
        w2->SetLayerIndex(3);
        // Working 3 names node 9 as its end, and no node 9 exists, which gives the form a missing
        // end node to handle.
        new TBranch(&mine, 3, 2, 9);

        // These stubs stand in for the real editors and the node dialog and only record what they
        // are given. EditDevice also renumbers the device to 99 and returns true, so a test can
        // see the device list read again after an edit.
        TBranchPropServices services;
        services.EditPipe = [this](TBranch* b, IDocumentWindow*) {
            pipeEdits.push_back(b);
            pipeEditor = new QObject;
        };
        services.PipeEditorWindow = [this]() -> QObject* { return pipeEditor; };
        services.EditDevice = [this](TBranch*, TDevice*& d, int, TPipe*, IDocumentWindow*) {
            deviceEdits.push_back(d);
            d->SetNumber(99);
            return true;
        };
        services.ShowNodeModal = [this](const TUzel* node) { nodeModals.push_back(node); };
        SetBranchPropServices(services);
    }
    // The forms and the stub editor are deleted before the services are cleared and the owner is
    // reset. The lambdas capture this fixture, so clearing them keeps a later test from reaching a
    // finished fixture.
    void TearDown() override
    {
        delete UzelPropForm();
        delete BranchPropForm();
        delete pipeEditor.data();
        SetBranchPropServices({});
        SetToolWindowOwner(nullptr);
        owner.reset();
        ListsFixture::TearDown();
    }
    TBranch* W(int number) { return Mine().FindBranch(number); }
    TUzel* U(int number) { return Mine().FindUzel(number); }
    // Opens the working window through the same global entry point the program uses, then returns
    // the single global form it filled.
    TBranchPropForm* OpenBranch(int number)
    {
        ShowBranchPropForm(W(number), doc);
        return BranchPropForm();
    }
    // Copies the combo box texts in order, so a whole list can be compared with one expectation.
    static QStringList Items(const QComboBox* box)
    {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
    static QStringList Items(const QListWidget* list)
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        return items;
    }
};

// Node 3 ends working 2 only, because working 3 ends at the missing node 9. That gives an incident
// count of 1. Z shows with a comma decimal ("-5,5"). With no results, the pressure field is empty,
// drawn with the empty face, and its label is disabled.
TEST_F(PropertiesWindows, NodeWindowFillsAndEmpties)
{
    ShowUzelPropForm(U(3));
    TUzelPropForm* form = UzelPropForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Узел № 3"));
    EXPECT_EQ(form->ZEdit()->text(), QStringLiteral("-5,5"));
    EXPECT_EQ(form->IncidentEdit()->text(), QStringLiteral("1"));
    EXPECT_TRUE(form->PressureEdit()->text().isEmpty());
    EXPECT_TRUE(FieldIsEmptyFace(form->PressureEdit()));
    EXPECT_FALSE(form->PressureLabel()->isEnabled());
    EXPECT_TRUE(StaysOverItsOwner(form, owner.get()));
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMinimizeButtonHint);

    UpdateUzelPropForm(U(4));
    EXPECT_EQ(form->IncidentEdit()->text(), QStringLiteral("0"));
    U(4)->SetSurface(true);
    UpdateUzelPropForm(U(4));
    EXPECT_TRUE(form->SurfaceBox()->isChecked());

    // A null node returns the form to its generic caption and empties every field, including the
    // check box.
    UpdateUzelPropForm(nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Свойства узла"));
    EXPECT_TRUE(form->XEdit()->text().isEmpty());
    EXPECT_TRUE(FieldIsEmptyFace(form->XEdit()));
    EXPECT_FALSE(form->SurfaceBox()->isChecked());

    // Closing takes effect only once the event loop runs, so the state is read after
    // processEvents. An update sent while the window is closed must not open it again.
    EXPECT_FALSE(UzelPropFormClosed());
    CloseUzelPropForm();
    QApplication::processEvents();
    EXPECT_TRUE(UzelPropFormClosed());
    UpdateUzelPropForm(U(1)); // closed: nothing opens
    EXPECT_TRUE(UzelPropFormClosed());
}

// The first show centres the window on its screen, allowing 2 px of rounding. After that, the spot
// the user leaves either window at is where the next one of either kind opens.
TEST_F(PropertiesWindows, BothWindowsShareOnePlace)
{
    ShowUzelPropForm(U(1));
    TUzelPropForm* node = UzelPropForm();
    const QPoint centre = node->screen()->availableGeometry().center();
    EXPECT_LE((node->frameGeometry().center() - centre).manhattanLength(), 2);
    EXPECT_FALSE(PropWindowFirstShow());
    node->move(33, 44);
    CloseUzelPropForm();
    QApplication::processEvents();

    TBranchPropForm* working = OpenBranch(1);
    EXPECT_TRUE(StaysOverItsOwner(working, owner.get()));
    EXPECT_EQ(working->pos(), QPoint(33, 44));
    working->move(55, 66);
    CloseBranchPropForm();
    QApplication::processEvents();
    EXPECT_TRUE(BranchPropFormClosed());
    ShowUzelPropForm(U(2));
    EXPECT_EQ(UzelPropForm()->pos(), QPoint(55, 66));
}

// The length 40,0 is the distance between nodes 1 (0, 0, 0) and 2 (40, 0, 0). The begin node block
// carries coordinate captions such as "X (м)".
TEST_F(PropertiesWindows, WorkingParameters)
{
    TBranchPropForm* form = OpenBranch(1);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Ветвь №1"));
    EXPECT_EQ(form->LengthEdit()->text(), QStringLiteral("40,0"));
    EXPECT_EQ(form->LayerEdit()->text(), QStringLiteral("Пласт k5"));
    EXPECT_EQ(form->CommentMemo()->toPlainText(), QStringLiteral("Конвейерный штрек"));
    EXPECT_TRUE(form->BeginInfo()->text().contains(QStringLiteral("X (м)")));

    UpdateBranchPropForm(W(2), doc);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Ветвь №2"));
    EXPECT_TRUE(form->LayerEdit()->text().isEmpty());
    EXPECT_TRUE(FieldIsEmptyFace(form->LayerEdit()));

    // A missing end node: no information, no button.
    UpdateBranchPropForm(W(3), doc);
    EXPECT_TRUE(form->EndInfo()->text().isEmpty());
    EXPECT_FALSE(form->EndButton()->isEnabled());
    QTest::mouseClick(form->BeginButton(), Qt::LeftButton);
    ASSERT_EQ(nodeModals.size(), 1u);
    EXPECT_EQ(nodeModals[0], U(2));

    // Without a working, the pipe box is disabled as well as emptied.
    UpdateBranchPropForm(nullptr, doc);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Свойства ветви"));
    EXPECT_TRUE(form->NumberEdit()->text().isEmpty());
    EXPECT_FALSE(form->PipeBox()->isEnabled());
}

TEST_F(PropertiesWindows, PipeTabAndTheEditorItOpens)
{
    // Only pipes that are present are listed: the fire pipe, then the air pipe. "Сквозное" is the
    // location text the form shows for the fire pipe, which has no extent set.
    TBranchPropForm* form = OpenBranch(1);
    EXPECT_EQ(Items(form->PipeBox()),
              (QStringList{QStringLiteral("пожарно-оросительный"), QStringLiteral("воздухопроводный")}));
    EXPECT_EQ(form->DiameterEdit()->text(), QStringLiteral("150"));
    EXPECT_EQ(form->LocationEdit()->text(), QStringLiteral("Сквозное"));
    form->PipeBox()->setCurrentIndex(1);
    EXPECT_EQ(form->LocationEdit()->text(), QStringLiteral("От конечного узла"));
    EXPECT_EQ(form->PipeLengthEdit()->text(), QStringLiteral("20,0"));

    // While the pipe editor is open, the form leaves its fields alone. Only deleting the editor
    // object makes it read the pipe again, turning 20,0 into 30,0 after the extent moves to 0.25.
    QTest::mouseClick(form->EditPipeButton(), Qt::LeftButton);
    ASSERT_EQ(pipeEdits.size(), 1u);
    W(1)->Pipes().Water(pkAir)->SetExtent(1, 0.25);
    EXPECT_EQ(form->PipeLengthEdit()->text(), QStringLiteral("20,0")); // the editor still open
    delete pipeEditor.data();
    EXPECT_EQ(form->PipeLengthEdit()->text(), QStringLiteral("30,0"));

    // Closing the window while the editor is open is safe.
    QTest::mouseClick(form->EditPipeButton(), Qt::LeftButton);
    // The form goes first and its editor after. The deleted editor must then find no form to
    // refresh.
    delete form;
    delete pipeEditor.data();

    // Working 2 has no pipes, so both pipe boxes offer only the "нет" entry, the device list is
    // disabled and the count is 0.
    form = OpenBranch(2);
    EXPECT_EQ(Items(form->PipeBox()), QStringList{QStringLiteral("нет")});
    EXPECT_TRUE(FieldIsEmptyFace(form->DiameterEdit()));
    EXPECT_EQ(Items(form->DevicePipeBox()), QStringList{QStringLiteral("нет")});
    EXPECT_FALSE(form->DeviceList()->isEnabled());
    EXPECT_EQ(form->DeviceCount()->text(), QStringLiteral("Всего устройств: 0"));
}

// The order of the two devices is not fixed here, so the gate's row is found by its number 12 at
// the end of the line. The distances follow from 0.25 × 40 = 10 m and 0.75 × 40 = 30 m.
TEST_F(PropertiesWindows, DevicesTab)
{
    TBranchPropForm* form = OpenBranch(1);
    EXPECT_EQ(Items(form->DeviceList()).size(), 2);
    EXPECT_EQ(form->DeviceCount()->text(), QStringLiteral("Всего устройств: 2"));
    const int gateRow = form->DeviceList()->item(0)->text().endsWith(QStringLiteral(" 12")) ? 0 : 1;
    form->DeviceList()->setCurrentRow(gateRow);
    EXPECT_EQ(form->ModelEdit()->text(), QStringLiteral("Неизв. модель"));
    EXPECT_EQ(form->FromBeginEdit()->text(), QStringLiteral("10,0м, (25,0%)"));
    EXPECT_EQ(form->FromEndEdit()->text(), QStringLiteral("30,0м, (75,0%)"));
    EXPECT_EQ(form->FromBeginLabel()->text(), QStringLiteral("Расст. от узла 1"));
    EXPECT_EQ(form->KindPage()->title(), QStringLiteral("Задвижка"));

    // The stub renumbers the chosen device to 99. The list must then be rebuilt to show " 99" in
    // one of its lines.
    QTest::mouseClick(form->EditDeviceButton(), Qt::LeftButton);
    ASSERT_EQ(deviceEdits.size(), 1u);
    EXPECT_TRUE(Items(form->DeviceList()).contains(form->DeviceList()->item(0)->text()));
    EXPECT_TRUE(Items(form->DeviceList()).join(u'|').contains(QStringLiteral(" 99")));

    // Row 1 of the device pipe box is the air pipe, which holds no devices, so the count drops to
    // 0 and there is nothing to edit.
    form->DevicePipeBox()->setCurrentIndex(1); // the air pipe holds none
    EXPECT_EQ(form->DeviceCount()->text(), QStringLiteral("Всего устройств: 0"));
    EXPECT_FALSE(form->EditDeviceButton()->isEnabled());
}

TEST_F(PropertiesWindows, FreedWorkingAndClosedDocumentShowNone)
{
    // Working 2 is freed under the open form. An activation event makes the form look again, find
    // it gone and show the empty caption. Closing the document does the same for working 1.
    TBranchPropForm* form = OpenBranch(2);
    delete W(2);
    QApplication::setActiveWindow(form);
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(form, &activation);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Свойства ветви"));
    UpdateBranchPropForm(W(1), doc);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Ветвь №1"));
    BranchPropDocumentClosing(*doc);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Свойства ветви"));
}

// Both windows as the schema opens them: they follow what the grids and
// the commands do to their object, once the change is over.
TEST_F(PropertiesWindows, NodeWindowFollowsItsNodeUntilItIsFreed)
{
    // The loop runs twice. The first pass opens the window straight on node 4. The second opens it
    // on node 1 and then moves it to node 4. Both must then track node 4 the same way.
    TEditorsLibrary library;
    for (bool update : {false, true}) {
        SCOPED_TRACE(update ? "kept in step" : "opened");
        if (update) {
            library.ShowUzelProps(*doc, U(1));
            library.UpdateUzelProps(*doc, U(4));
        } else {
            library.ShowUzelProps(*doc, U(4));
        }
        TUzelPropForm* form = UzelPropForm();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Узел № 4"));
        // The node's number and X change, but the form reads them only once the event loop runs,
        // so the old X of 7 still shows.
        U(4)->SetX(12.5);
        U(4)->SetNumber(14);
        // Nothing is read while the change is under way.
        EXPECT_EQ(form->XEdit()->text(), QStringLiteral("7,0"));
        QApplication::processEvents();
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Узел № 14"));
        EXPECT_EQ(form->XEdit()->text(), QStringLiteral("12,5"));
        // Working 7 joins node 14 to node 1, so the incident count of node 14 rises to 1 after the
        // events are processed.
        new TBranch(&Mine(), 7, 14, 1);
        QApplication::processEvents();
        EXPECT_EQ(form->IncidentEdit()->text(), QStringLiteral("1"));
        // Freeing the working and then the node leaves the form with no node: the generic caption,
        // empty fields and a null Node().
        delete W(7);
        delete U(14);
        QApplication::processEvents();
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Свойства узла"));
        EXPECT_TRUE(form->XEdit()->text().isEmpty());
        EXPECT_TRUE(FieldIsEmptyFace(form->XEdit()));
        EXPECT_EQ(form->Node(), nullptr);
        // A node of the same number later is another node.
        auto* again = new TUzel(&Mine(), 4);
        again->SetX(7);
        again->SetY(8);
        again->SetZ(9);
        QApplication::processEvents();
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Свойства узла"));
    }
}

TEST_F(PropertiesWindows, WorkingWindowFollowsItsWorkingUntilItIsFreed)
{
    TEditorsLibrary library;
    library.ShowBranchProps(*doc, W(1));
    TBranchPropForm* form = BranchPropForm();
    ASSERT_TRUE(form);
    // Tab 2 holds the device list. The crane's row is found by its number 8, and the air pipe is
    // chosen, so the test can check that all three choices survive a refresh.
    form->Tabs()->setCurrentIndex(2);
    const int craneRow = form->DeviceList()->item(0)->text().endsWith(QStringLiteral(" 8")) ? 0 : 1;
    form->DeviceList()->setCurrentRow(craneRow);
    form->PipeBox()->setCurrentIndex(1); // the air pipe
    // A grid edit of the working's end: another end node, another length.
    W(1)->SetEndNumber(3);
    EXPECT_EQ(form->EndEdit()->text(), QStringLiteral("2"));
    QApplication::processEvents();
    EXPECT_EQ(form->EndEdit()->text(), QStringLiteral("3"));
    EXPECT_EQ(form->LengthEdit()->text(), QStringLiteral("50,3"));
    EXPECT_TRUE(form->EndInfo()->text().contains(QStringLiteral("-5,5")))
        << form->EndInfo()->text().toStdString();
    // What the user had chosen stays chosen.
    EXPECT_EQ(form->Tabs()->currentIndex(), 2);
    EXPECT_EQ(form->PipeBox()->currentIndex(), 1);
    EXPECT_EQ(form->DeviceList()->currentRow(), craneRow);
    EXPECT_EQ(form->ModelEdit()->text(), QStringLiteral("ПК-50"));

    // The working is taken off the schema state before it is freed. The form must then empty every
    // field and its device list.
    Doc().State().SetBranchOnSchema(false, W(1), false);
    delete W(1);
    QApplication::processEvents();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Свойства ветви"));
    EXPECT_TRUE(form->NumberEdit()->text().isEmpty());
    EXPECT_TRUE(form->EndInfo()->text().isEmpty());
    EXPECT_EQ(form->DeviceList()->count(), 0);
}

// Result rows over working 1's fire pipe, as a calculation would leave them:
// node 1 - gate 12 - crane 8 - node 2.
class SectionsTab : public PropertiesWindows {
protected:
    // The fire pipe's three parts are split by the gate and the crane. Part 0 gets a flow of 5,
    // and part 1 pressures of 120 then 100, so its difference is −20. The section lengths are
    // 0.25, 0.5 and 0.25 of 40 m, giving 10, 20 and 10.
    void SetUp() override
    {
        PropertiesWindows::SetUp();
        TBranch* w1 = W(1);
        TWaterPipe* fire = w1->Pipes().Water(pkFire);
        auto rows = std::make_unique<THydroBranchList>();
        TDevice* gate = fire->Devices()[0];
        TDevice* crane = fire->Devices()[1];
        const auto part = [&](int i) { return static_cast<TWaterPipePart*>(fire->GetPart(i)); };
        rows->Add(new THydroBranch(part(0), w1, nullptr, gate));
        rows->Add(new THydroBranch(part(1), w1, gate, crane));
        rows->Add(new THydroBranch(part(2), w1, crane, nullptr));
        part(0)->SetQ(5);
        part(1)->SetPStart(120);
        part(1)->SetPEnd(100);
        doc->Results().SetHydroBranches(std::move(rows));
    }
    // Collects the chart's bar values in bar order, so a whole chart can be compared with one
    // vector.
    static std::vector<double> Values(const TSectionChart& chart)
    {
        std::vector<double> out;
        for (const TChartBar& bar : chart.Bars)
            out.push_back(bar.Value);
        return out;
    }
};

// Without result rows, the sections tab stays among the four tabs but is hidden.
TEST_F(PropertiesWindows, SectionsTabStaysHiddenWithoutResults)
{
    TBranchPropForm* form = OpenBranch(1);
    EXPECT_EQ(form->Tabs()->count(), 4);
    EXPECT_FALSE(form->Tabs()->isTabVisible(TBranchPropForm::SectionsTab));
}

TEST_F(SectionsTab, ListsFieldsAndChart)
{
    TBranchPropForm* form = OpenBranch(1);
    ASSERT_TRUE(form->Tabs()->isTabVisible(TBranchPropForm::SectionsTab));
    // Only the fire pipe has result rows. Each section is labelled by the numbers at its two ends:
    // node 1, gate 12, crane 8 and node 2.
    EXPECT_EQ(Items(form->SitePipeBox()), QStringList{QStringLiteral("пожарно-оросительный")});
    EXPECT_EQ(Items(form->SectionList()), (QStringList{QStringLiteral("№1 - №12"), QStringLiteral("№12 - №8"),
                                                       QStringLiteral("№8 - №2")}));
    EXPECT_EQ(form->SectionCount()->text(), QStringLiteral("Всего участков: 3"));
    form->SectionList()->setCurrentRow(1);
    EXPECT_EQ(form->SectionBeginCaption()->text(), QStringLiteral("Давление в устр. №12 (м):"));
    EXPECT_EQ(form->SectionField(TBranchPropForm::sfPStart)->text(), QStringLiteral("120,0"));
    EXPECT_EQ(form->SectionField(TBranchPropForm::sfPressureDiff)->text(), QStringLiteral("-20,0"));
    EXPECT_EQ(form->SectionField(TBranchPropForm::sfLength)->text(), QStringLiteral("20,00"));

    // Flow first; each button draws its own quantity with its axis title.
    EXPECT_EQ(form->Chart()->Chart().LeftTitle, QStringLiteral("Расход, м3/час"));
    EXPECT_EQ(Values(form->Chart()->Chart()), (std::vector<double>{5, 0, 0}));
    EXPECT_EQ(form->Chart()->Chart().Bars[1].Label, QStringLiteral("12-8"));
    // Each case pairs a quantity button's tag with the axis title and the bar values that button
    // must draw. The values come from the rows set up in SectionsTab.
    const struct {
        int tag;
        const char* title;
        std::vector<double> values;
    } cases[] = {{7, "Давление в нач. узле, м", {0, 120, 0}},
                 {4, "Перепад давлений, м", {0, -20, 0}},
                 {9, "Длина, м", {10, 20, 10}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(form->QuantityButton(c.tag)->toolTip(), ChartQuantityHint(c.tag));
        QTest::mouseClick(form->QuantityButton(c.tag), Qt::LeftButton);
        EXPECT_EQ(form->Chart()->Chart().LeftTitle, QString::fromUtf8(c.title));
        EXPECT_EQ(Values(form->Chart()->Chart()), c.values);
    }

    // One button flips between the data page (0) and the chart page (1), and its caption names the
    // page it leads to.
    EXPECT_EQ(form->SwitchButton()->text(), QStringLiteral("График"));
    QTest::mouseClick(form->SwitchButton(), Qt::LeftButton);
    EXPECT_EQ(form->SectionPages()->currentIndex(), 1);
    EXPECT_EQ(form->SwitchButton()->text(), QStringLiteral("Данные"));
    QTest::mouseClick(form->SwitchButton(), Qt::LeftButton);
    EXPECT_EQ(form->SectionPages()->currentIndex(), 0);

    // A working without water pipes has no sections.
    UpdateBranchPropForm(W(2), doc);
    EXPECT_EQ(Items(form->SitePipeBox()), QStringList{QStringLiteral("нет")});
    EXPECT_FALSE(form->SectionList()->isEnabled());
    EXPECT_EQ(form->SectionCount()->text(), QStringLiteral("Всего участков: 0"));
    EXPECT_TRUE(form->Chart()->Chart().Bars.empty());
}

TEST_F(SectionsTab, PressuresAtTheNodesAndTheDevice)
{
    TBranch* w1 = W(1);
    // Part 0's start pressure is the pressure at node 1, so the begin field shows 130,0. The end
    // field shows 0,0, because no end pressure was set on part 2, and it is not drawn as empty.
    static_cast<TWaterPipePart*>(w1->Pipes().Water(pkFire)->GetPart(0))->SetPStart(130);
    TBranchPropForm* form = OpenBranch(1);
    EXPECT_EQ(form->BeginPressureEdit()->text(), QStringLiteral("130,0"));
    EXPECT_FALSE(FieldIsEmptyFace(form->BeginPressureEdit()));
    EXPECT_EQ(form->EndPressureEdit()->text(), QStringLiteral("0,0"));
    // The gate's own section starts at 120 m.
    const int gateRow = form->DeviceList()->item(0)->text().endsWith(QStringLiteral(" 12")) ? 0 : 1;
    form->DeviceList()->setCurrentRow(gateRow);
    EXPECT_EQ(form->DevicePressureEdit()->text(), QStringLiteral("120,0"));
    // Without rows the fields stand empty.
    doc->Results().Clear();
    // Moving to working 2 and back makes the form fill working 1 again, now without rows, so the
    // pressure fields take the empty face.
    UpdateBranchPropForm(W(2), doc);
    UpdateBranchPropForm(W(1), doc);
    EXPECT_TRUE(FieldIsEmptyFace(form->BeginPressureEdit()));
    EXPECT_TRUE(FieldIsEmptyFace(form->DevicePressureEdit()));
}

TEST_F(SectionsTab, ResultsFreedWhileShownEmptyTheTab)
{
    TBranchPropForm* form = OpenBranch(1);
    // The rows are cleared while the tab is shown. Choosing a section makes the form read them,
    // find none, hide the tab and empty the list and the chart.
    doc->Results().Clear();
    // The next look at a section finds the rows gone and shows none.
    form->SectionList()->setCurrentRow(2);
    EXPECT_FALSE(form->Tabs()->isTabVisible(TBranchPropForm::SectionsTab));
    EXPECT_EQ(form->SectionList()->count(), 0);
    EXPECT_TRUE(form->Chart()->Chart().Bars.empty());
}

TEST_F(PropertiesWindows, DeviceListScrollsToItsWidestLine)
{
    TBranchPropForm* form = OpenBranch(1);
    form->Tabs()->setCurrentIndex(2);
    QListWidget* list = form->DeviceList();
    // A 40 px width is narrower than a device line, so a horizontal scroll range appears. The
    // short waits let the layout settle. Adding 60 px beyond the measured width of the first line,
    // plus 4, must remove the range.
    list->setFixedWidth(40);
    QTest::qWait(20);
    const int widest = list->fontMetrics().horizontalAdvance(list->item(0)->text()) + 4;
    EXPECT_GT(list->horizontalScrollBar()->maximum(), 0);
    list->setFixedWidth(widest + 60);
    QTest::qWait(20);
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
}

} // namespace
