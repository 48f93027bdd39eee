#pragma once
// A frame with one document window over a small mine for the device dialog:
// recorded libraries, scripted boxes, a stubbed free-number chooser and a
// decimal comma.
#include "tests/app/support/ModalSupport.h"
#include "tests/support/FakeLibraries.h"
#include "tests/support/FakeMessageService.h"
#include "tests/support/ViewChangeRecorder.h"

#include "app/common/Application.h"
#include "app/dialogs/FreeNumUnit.h"
#include "app/document/ChildUnit.h"
#include "app/frame/MainUnit.h"
#include "editors/EditorsLibrary.h"
#include "editors/devices/DeviceKindPage.h"
#include "editors/devices/DevicePositionStrip.h"
#include "editors/devices/EditDeviceUnit.h"
#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "program/DocumentHooks.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

// Workings (all with the fire pipe laid):
//   1: 1 -> 2, 30 m, level        2: 2 -> 3, 50 m, level
//   3: 3 -> 4, 50 m, rising 30 m  4: 99 -> 4, no begin node
//   5: 5 -> 6, length 0           6: 1 -> 3, 80 m, with gas pipe 2
class DeviceEditor : public ::testing::Test {
protected:
    TFakeMessageService Messages;
    TFakeLibraries Libraries;
    // The real device entries; the other libraries record.
    TEditorsLibrary Editors;
    std::unique_ptr<TMainForm> Frame;
    TChildForm* Doc = nullptr;
    std::unique_ptr<TViewChangeRecorder> Views;
    QStringList Errors;
    // What the free-number stub was asked: autoPick per call.
    QList<bool> FreeAsked;
    QPoint FreeAt;
    // A number the popup answers; 0: the first free number.
    int PopupAnswer = 0;
    QLocale SavedLocale;

    void SetUp() override
    {
        SavedLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        SetExceptionReporter([this](const QString& text) { Errors << text; });
        SetDeviceFreeNumberChooser([this](const QPoint& at, const TMine& mine, int kinds, bool autoPick,
                                          bool withTail, const std::vector<int>& extra) {
            FreeAsked << autoPick;
            FreeAt = at;
            if (!autoPick && PopupAnswer)
                return PopupAnswer;
            return FirstFreeNumber(CollectUsedNumbers(mine, kinds, extra), withTail);
        });
        TDocumentHookServices services;
        services.Child.Messages = &Messages;
        services.Child.Libraries = Libraries.Connected();
        services.Child.Libraries.Editors = &Editors;
        TFrameHooks hooks;
        hooks.Messages = &Messages;
        hooks.FindProgram = [](const QString&) { return QString(); };
        hooks.Libraries = services.Child.Libraries;
        InstallDocumentHooks(hooks, std::move(services));
        Frame = std::make_unique<TMainForm>(std::move(hooks));
        Frame->resize(1000, 700);
        Doc = dynamic_cast<TChildForm*>(Frame->NewDocumentWindow());
        ASSERT_NE(Doc, nullptr);
        TMine& mine = Mine();
        const double nodes[][4] = {{1, 0, 0, -100},  {2, 30, 0, -100},  {3, 80, 0, -100},
                                   {4, 80, 40, -70}, {5, 0, 200, -100}, {6, 0, 200, -100}};
        for (const auto& n : nodes) {
            auto* u = new TUzel(&mine, int(n[0]));
            u->SetX(n[1]);
            u->SetY(n[2]);
            u->SetZ(n[3]);
        }
        const int workings[][3] = {{1, 1, 2}, {2, 2, 3}, {3, 3, 4}, {4, 99, 4}, {5, 5, 6}, {6, 1, 3}};
        for (const auto& w : workings) {
            auto* b = new TBranch(&mine, w[0], w[1], w[2]);
            b->Pipes().Water(pkFire)->SetPresent(true);
        }
        W(2)->SetRemark(QStringLiteral("Штрек откаточный"));
        auto* gas = new TGasPipe(W(6));
        gas->SetNumber(2);
        Doc->RefreshAfterLoad();
        Libraries.Calls.clear();
        Views = std::make_unique<TViewChangeRecorder>(Doc->State());
        LastDeviceKindIndex() = 0;
    }
    void TearDown() override
    {
        Frame.reset();
        SetDeviceFreeNumberChooser({});
        SetExceptionReporter({});
        QLocale::setDefault(SavedLocale);
    }

    TMine& Mine() { return Doc->Mine(); }
    TBranch* W(int number) { return Mine().FindBranch(number); }
    TGate* Gate(int working, int number, double position, int pipe = 0)
    {
        auto* g = new TGate(W(working), W(working)->Pipes()[pipe]);
        g->SetNumber(number);
        g->SetPosition(position);
        return g;
    }
    // The dialog as EditDevice prepares it, not shown.
    std::unique_ptr<TEditDeviceForm> Form(TBranch* branch, TDevice* device = nullptr, int hint = 0,
                                          int pipe = 0)
    {
        auto form = std::make_unique<TEditDeviceForm>(Doc, &Mine());
        form->Prepare(branch, device, hint, branch ? branch->Pipes()[pipe] : nullptr);
        return form;
    }
    QStringList Calls(const QString& prefix) const { return Libraries.Calls.filter(prefix); }
    // How many notifications so far told all of `bits`.
    int Told(unsigned bits) const
    {
        return int(std::count_if(Views->Heard.begin(), Views->Heard.end(),
                                 [bits](unsigned c) { return (c & bits) == bits; }));
    }
    static QString PageCaption(const TEditDeviceForm& f) { return f.CurrentPage()->Caption(); }
    // Types into a position edit and commits it with Enter.
    static void Type(TEditDeviceForm& f, int tag, const QString& text)
    {
        QLineEdit* e = f.PositionEdit(tag);
        e->setFocus();
        e->selectAll();
        // Typed as the keyboard would, the Cyrillic letter included.
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::KeyAction::Click, e, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::keyClick(e, Qt::Key_Return);
    }
};
