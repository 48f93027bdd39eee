// The node and working properties windows on a document: captions, fields,
// empty states, the shared place and the editors they open.
#include "tests/editors/lists/ListsFixture.h"

#include "editors/properties/BranchPropForm.h"
#include "editors/properties/PropFields.h"
#include "editors/properties/PropWindowPlace.h"
#include "editors/properties/UzelPropForm.h"
#include "model/mine/DeviceKinds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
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
    std::vector<TBranch*> pipeEdits;
    std::vector<TDevice*> deviceEdits;
    std::vector<const TUzel*> nodeModals;
    QPointer<QObject> pipeEditor;

    void SetUp() override
    {
        ListsFixture::SetUp();
        ResetPropWindowPlace();
        TMine& mine = Mine();
        const double nodes[][4] = {{1, 0, 0, 0}, {2, 40, 0, 0}, {3, 40, 30, -5.5}, {4, 7, 8, 9}};
        for (const auto& n : nodes) {
            auto* u = new TUzel(&mine, int(n[0]));
            u->SetX(n[1]);
            u->SetY(n[2]);
            u->SetZ(n[3]);
        }
        AddSeam(QStringLiteral("Пласт k5"), 0xFF);
        auto* w1 = new TBranch(&mine, 1, 1, 2);
        w1->SetRemark(QStringLiteral("Конвейерный штрек"));
        w1->SetLayerIndex(0);
        TWaterPipe* fire = w1->Pipes().Water(pkFire);
        fire->SetPresent(true);
        fire->SetDiameter(150);
        auto* gate = new TGate(w1, fire);
        gate->SetNumber(12);
        gate->SetPosition(0.25);
        auto* crane = new TCrane(w1, fire);
        crane->SetNumber(8);
        crane->SetModel(QStringLiteral("ПК-50"));
        crane->SetPosition(0.75);
        TWaterPipe* air = w1->Pipes().Water(pkAir);
        air->SetPresent(true);
        air->SetExtent(1, 0.5);
        auto* w2 = new TBranch(&mine, 2, 2, 3);
        w2->SetLayerIndex(3);
        new TBranch(&mine, 3, 2, 9);
        doc->RefreshAfterLoad();

        TBranchPropServices services;
        services.EditPipe = [this](TBranch* b, TChildForm*) {
            pipeEdits.push_back(b);
            pipeEditor = new QObject;
        };
        services.PipeEditorWindow = [this]() -> QObject* { return pipeEditor; };
        services.EditDevice = [this](TBranch*, TDevice*& d, int, TPipe*, TChildForm*) {
            deviceEdits.push_back(d);
            d->SetNumber(99);
            return true;
        };
        services.ShowNodeModal = [this](const TUzel* node) { nodeModals.push_back(node); };
        SetBranchPropServices(services);
    }
    void TearDown() override
    {
        delete UzelPropForm();
        delete BranchPropForm();
        delete pipeEditor.data();
        SetBranchPropServices({});
        ListsFixture::TearDown();
    }
    TBranch* W(int number) { return Mine().FindBranch(number); }
    TUzel* U(int number) { return Mine().FindUzel(number); }
    TBranchPropForm* OpenBranch(int number)
    {
        ShowBranchPropForm(W(number), doc);
        return BranchPropForm();
    }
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
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMinimizeButtonHint);

    UpdateUzelPropForm(U(4));
    EXPECT_EQ(form->IncidentEdit()->text(), QStringLiteral("0"));
    U(4)->SetSurface(true);
    UpdateUzelPropForm(U(4));
    EXPECT_TRUE(form->SurfaceBox()->isChecked());

    UpdateUzelPropForm(nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Свойства узла"));
    EXPECT_TRUE(form->XEdit()->text().isEmpty());
    EXPECT_TRUE(FieldIsEmptyFace(form->XEdit()));
    EXPECT_FALSE(form->SurfaceBox()->isChecked());

    EXPECT_FALSE(UzelPropFormClosed());
    CloseUzelPropForm();
    QApplication::processEvents();
    EXPECT_TRUE(UzelPropFormClosed());
    UpdateUzelPropForm(U(1)); // closed: nothing opens
    EXPECT_TRUE(UzelPropFormClosed());
}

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
    EXPECT_EQ(working->pos(), QPoint(33, 44));
    working->move(55, 66);
    CloseBranchPropForm();
    QApplication::processEvents();
    EXPECT_TRUE(BranchPropFormClosed());
    ShowUzelPropForm(U(2));
    EXPECT_EQ(UzelPropForm()->pos(), QPoint(55, 66));
}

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

    UpdateBranchPropForm(nullptr, doc);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Свойства ветви"));
    EXPECT_TRUE(form->NumberEdit()->text().isEmpty());
    EXPECT_FALSE(form->PipeBox()->isEnabled());
}

TEST_F(PropertiesWindows, PipeTabAndTheEditorItOpens)
{
    TBranchPropForm* form = OpenBranch(1);
    EXPECT_EQ(Items(form->PipeBox()),
              (QStringList{QStringLiteral("пожарно-оросительный"), QStringLiteral("воздухопроводный")}));
    EXPECT_EQ(form->DiameterEdit()->text(), QStringLiteral("150"));
    EXPECT_EQ(form->LocationEdit()->text(), QStringLiteral("Сквозное"));
    form->PipeBox()->setCurrentIndex(1);
    EXPECT_EQ(form->LocationEdit()->text(), QStringLiteral("От конечного узла"));
    EXPECT_EQ(form->PipeLengthEdit()->text(), QStringLiteral("20,0"));

    QTest::mouseClick(form->EditPipeButton(), Qt::LeftButton);
    ASSERT_EQ(pipeEdits.size(), 1u);
    W(1)->Pipes().Water(pkAir)->SetExtent(1, 0.25);
    EXPECT_EQ(form->PipeLengthEdit()->text(), QStringLiteral("20,0")); // the editor still open
    delete pipeEditor.data();
    EXPECT_EQ(form->PipeLengthEdit()->text(), QStringLiteral("30,0"));

    // Closing the window while the editor is open is safe.
    QTest::mouseClick(form->EditPipeButton(), Qt::LeftButton);
    delete form;
    delete pipeEditor.data();

    form = OpenBranch(2);
    EXPECT_EQ(Items(form->PipeBox()), QStringList{QStringLiteral("нет")});
    EXPECT_TRUE(FieldIsEmptyFace(form->DiameterEdit()));
    EXPECT_EQ(Items(form->DevicePipeBox()), QStringList{QStringLiteral("нет")});
    EXPECT_FALSE(form->DeviceList()->isEnabled());
    EXPECT_EQ(form->DeviceCount()->text(), QStringLiteral("Всего устройств: 0"));
}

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

    QTest::mouseClick(form->EditDeviceButton(), Qt::LeftButton);
    ASSERT_EQ(deviceEdits.size(), 1u);
    EXPECT_TRUE(Items(form->DeviceList()).contains(form->DeviceList()->item(0)->text()));
    EXPECT_TRUE(Items(form->DeviceList()).join(u'|').contains(QStringLiteral(" 99")));

    form->DevicePipeBox()->setCurrentIndex(1); // the air pipe holds none
    EXPECT_EQ(form->DeviceCount()->text(), QStringLiteral("Всего устройств: 0"));
    EXPECT_FALSE(form->EditDeviceButton()->isEnabled());
}

TEST_F(PropertiesWindows, FreedWorkingAndClosedDocumentShowNone)
{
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

// TNV_SCREENSHOT_DIR names a folder.
TEST_F(PropertiesWindows, Screenshot)
{
    const QString folder = qEnvironmentVariable("TNV_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "TNV_SCREENSHOT_DIR not set";
    ShowUzelPropForm(U(3));
    QTest::qWait(50);
    UzelPropForm()->grab().save(QDir(folder).filePath("uzel_props.png"));
    TBranchPropForm* form = OpenBranch(1);
    for (int tab = 0; tab < 3; ++tab) {
        form->Tabs()->setCurrentIndex(tab);
        if (tab == 2)
            form->DeviceList()->setCurrentRow(1);
        QTest::qWait(50);
        form->grab().save(QDir(folder).filePath(QStringLiteral("branch_props_%1.png").arg(tab)));
    }
}

} // namespace
