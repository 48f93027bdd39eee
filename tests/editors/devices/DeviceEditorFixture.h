#pragma once
// A document window over a small mine for the device dialog: the fake over a
// real document state (DeviceEditor) or, for the frame's commands, a real
// frame and document window with recorded libraries (DeviceFrameEditor);
// scripted boxes, a stubbed free-number chooser and a decimal comma.
#include "tests/app/support/ModalSupport.h"
#include "tests/editors/support/EditorsFrame.h"
#include "tests/support/FakeDocumentWindow.h"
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
class DeviceEditorBase : public ::testing::Test {
protected:
    explicit DeviceEditorBase(TFakeMessageService& boxes) : Messages(boxes) { }
    TFakeMessageService& Messages;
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
        Open();
        if (HasFatalFailure())
            return;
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
        Loaded();
        Views = std::make_unique<TViewChangeRecorder>(Document().State());
        LastDeviceKindIndex() = 0;
    }
    void TearDown() override
    {
        Views.reset();
        Close();
        SetDeviceFreeNumberChooser({});
        SetExceptionReporter({});
        QLocale::setDefault(SavedLocale);
    }

    // The window the dialog works on, made before the mine is filled in.
    virtual IDocumentWindow& Document() = 0;
    virtual void Open() { }
    virtual void Loaded() { }
    virtual void Close() { }
    TMine& Mine() { return Document().Mine(); }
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
        auto form = std::make_unique<TEditDeviceForm>(&Document(), &Mine());
        form->Prepare(branch, device, hint, branch ? branch->Pipes()[pipe] : nullptr);
        return form;
    }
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

class DeviceEditor : public DeviceEditorBase {
protected:
    DeviceEditor() : DeviceEditorBase(Fake.MessageBoxes) { }
    IDocumentWindow& Document() override { return Fake; }

    TFakeDocumentWindow Fake;
    TFakeDocumentWindow* Doc = &Fake;
};

// A real frame and document window: the frame's commands and the panel.
class DeviceFrameEditor : public DeviceEditorBase {
protected:
    DeviceFrameEditor() : DeviceEditorBase(Window.Messages) { }
    IDocumentWindow& Document() override { return *Doc; }
    void Open() override { ASSERT_TRUE(Window.OpenRecording(false)); }
    void Loaded() override { Window.Loaded(); }
    void Close() override { Window.Close(); }

    // The real device entries; the other libraries record.
    TEditorsFrameDocument Window;
    TEditorsLibrary& Editors = Window.Editors;
    TFakeLibraries& Libraries = Window.Libraries;
    std::unique_ptr<TMainForm>& Frame = Window.Frame;
    TChildForm*& Doc = Window.Doc;
};
