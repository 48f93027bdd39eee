#pragma once
// A frame with one document window for the pipe editor: recorded schema and
// 3D calls, a counting working grid, scripted boxes, palette, device dialog
// and colour editor, and a decimal comma.
#include "tests/editors/lists/ListsFixture.h"

#include "editors/pipes/EditPipeUnit.h"
#include "editors/pipes/PipePartsStrip.h"
#include "model/mine/DeviceKinds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

// Workings:
//   1: 1 -> 2, 100 m, fire pipe with a gate at 0.2 (model "ЗКЛ-150") and a
//      pump at 0.6 (no model)
//   2: 2 -> 3, 100 m, fire pipe over [0.3, 1] without devices, diameter 100
//   3: 3 -> 4, length 0
//   4: 1 -> 3, gas pipes 2 and 5 (the fifth pipe is gas pipe 5)
class PipeEditorFixture : public ListsFrameFixture {
protected:
    struct TDeviceCall {
        TBranch* Branch;
        TDevice* Device;
        int Hint;
        TPipe* Pipe;
    };
    std::vector<TDeviceCall> deviceCalls;
    // Run inside the scripted device dialog.
    std::function<void(TDevice*&)> deviceStep;
    int colourEditorCalls = 0;

    void SetUp() override
    {
        ListsFrameFixture::SetUp();
        TMine& mine = Mine();
        const double nodes[][4] = {{1, 0, 0, 0}, {2, 100, 0, 0}, {3, 200, 0, 0}, {4, 200, 0, 0}};
        for (const auto& n : nodes) {
            auto* u = new TUzel(&mine, int(n[0]));
            u->SetX(n[1]);
            u->SetY(n[2]);
            u->SetZ(n[3]);
        }
        const int workings[][3] = {{1, 1, 2}, {2, 2, 3}, {3, 3, 4}, {4, 1, 3}};
        for (const auto& w : workings) {
            auto* b = new TBranch(&mine, w[0], w[1], w[2]);
            b->Pipes().Water(pkFire)->SetPresent(true);
            doc->SetBranchOnSchema(true, b, false);
        }
        auto* gate = new TGate(W(1), Fire(1));
        gate->SetNumber(7);
        gate->SetModel(QStringLiteral("ЗКЛ-150"));
        gate->SetPosition(0.2);
        auto* pump = new TPump(W(1), Fire(1));
        pump->SetNumber(3);
        pump->SetPosition(0.6);
        Fire(2)->SetDiameter(100);
        Fire(2)->SetExtent(1, 0.3);
        for (int number : {2, 5}) {
            auto* gas = new TGasPipe(W(4));
            gas->SetNumber(number);
            gas->SetFlow(10);
            gas->SetConcentration(30);
        }
        doc->RefreshAfterLoad();
        TPipeEditorServices services;
        services.EditDevice = [this](TBranch* b, TDevice*& d, int hint, TPipe* p, IDocumentWindow*) {
            deviceCalls.push_back({b, d, hint, p});
            if (deviceStep)
                deviceStep(d);
            return true;
        };
        services.PickColor = Services().PickColor;
        services.DiamColors = [this](IDocumentWindow&) { ++colourEditorCalls; };
        SetPipeEditorServices(services);
        fakes.Calls.clear();
        views->Take();
        errors.clear();
    }
    void TearDown() override
    {
        ShowEditPipeForm(nullptr, nullptr);
        SetPipeEditorServices({});
        ListsFrameFixture::TearDown();
    }

    TBranch* W(int number) { return Mine().FindBranch(number); }
    // The pipe editor's changes redraw the schema keeping its extents.
    bool SchemaRedrawnAsItWas() const { return (views->All() & (vcSchema | vcSchemaExtents)) == vcSchema; }
    TWaterPipe* Fire(int number) { return W(number)->Pipes().Water(pkFire); }

    // The editor shown on the working, active, with the pipe selected.
    TEditPipeForm* Open(int working, int pipe = 0)
    {
        doc->GotoBranch(W(working), false);
        doc->BranchGridClick();
        ShowEditPipeForm(W(working), doc);
        TEditPipeForm* form = EditPipeForm();
        EXPECT_NE(form, nullptr);
        QApplication::setActiveWindow(form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        form->PipesBox()->setCurrentRow(pipe);
        fakes.Calls.clear();
        views->Take();
        gridRepaints = 0;
        return form;
    }
    // Types the text into the edit (replacing it) without committing.
    // The keys go where the keyboard sends them: the diameter's box takes
    // them for its edit.
    static QWidget* KeyTarget(QLineEdit* edit) { return edit->focusProxy() ? edit->focusProxy() : edit; }
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::KeyAction::Click, KeyTarget(edit), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
    static void Enter(QLineEdit* edit) { QTest::keyClick(KeyTarget(edit), Qt::Key_Return); }
    static QStringList Items(const QListWidget* list)
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        return items;
    }
    static QStringList Items(const QComboBox* box)
    {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
    static QImage Strip(TEditPipeForm* form) { return form->PartsBox()->grab().toImage(); }
};
