#pragma once
// A real frame window whose documents reach the editors library, as the
// program connects them; its messages go to the caller's service.
#include "tests/support/FakeDocumentWindow.h"
#include "tests/support/FakeLibraries.h"
#include "tests/support/FakeMessageService.h"
#include <gtest/gtest.h>

#include "app/document/ChildUnit.h"
#include "app/frame/MainUnit.h"
#include "editors/EditorsLibrary.h"
#include "model/base/MessageService.h"
#include "program/DocumentHooks.h"

#include <QString>
#include <QTest>

#include <functional>

#include <memory>

// `adjust` may replace the file dialogs and the like before the hooks go in.
using TFrameHooksAdjust = std::function<void(TFrameHooks&, TDocumentHookServices&)>;

inline std::unique_ptr<TMainForm> MakeEditorsFrame(IMessageService& messages, TEditorsLibrary& editors,
                                                   TLibraries others = {}, const TFrameHooksAdjust& adjust = {})
{
    others.Editors = &editors;
    TDocumentHookServices services;
    services.Child.Messages = &messages;
    services.Child.Libraries = others;
    TFrameHooks hooks;
    hooks.Messages = &messages;
    hooks.FindProgram = [](const QString&) { return QString(); };
    hooks.Libraries = others;
    if (adjust)
        adjust(hooks, services);
    InstallDocumentHooks(hooks, std::move(services));
    return std::make_unique<TMainForm>(std::move(hooks));
}

// Such a frame with one new document window, for the tests of what goes
// through the frame: its commands, the equipment panel, the grids.
struct TEditorsFrameDocument {
    TFakeMessageService Messages;
    TEditorsLibrary Editors;
    std::unique_ptr<TMainForm> Frame;
    TChildForm* Doc = nullptr;
    // The other libraries, recording, for OpenRecording().
    TFakeLibraries Libraries;

    // False when the frame made no document window.
    bool Open(TLibraries others = {})
    {
        Frame = MakeEditorsFrame(Messages, Editors, others);
        Doc = dynamic_cast<TChildForm*>(Frame->NewDocumentWindow());
        return Doc != nullptr;
    }
    // With the other libraries recording, in a frame of 1000 x 700 that is
    // shown before the window is made when `shown`.
    bool OpenRecording(bool shown)
    {
        Frame = MakeEditorsFrame(Messages, Editors, Libraries.Connected());
        Frame->resize(1000, 700);
        if (shown) {
            Frame->show();
            if (!QTest::qWaitForWindowExposed(Frame.get()))
                return false;
        }
        Doc = dynamic_cast<TChildForm*>(Frame->NewDocumentWindow());
        return Doc != nullptr;
    }
    // The mine was filled in: the window takes it as after a file read,
    // and the records start afresh.
    void Loaded()
    {
        Doc->RefreshAfterLoad();
        Libraries.Calls.clear();
    }
    // The grids take their rows again after the mine was filled in.
    void Listed()
    {
        Doc->NodeGrid().ListChanged();
        Doc->BranchGridPart().ListChanged();
    }
    void Close()
    {
        Frame.reset();
        Doc = nullptr;
    }
};

// A fixture `Base` (made with the message service of its window, asking
// Doc(), and told Open(), Listed(), Close()) on the fake document window or
// in a real frame.
template<class Base> class TOnFakeDocument : public Base {
protected:
    TOnFakeDocument() : Base(fake.MessageBoxes) { }
    IDocumentWindow& Doc() override { return fake; }

    TFakeDocumentWindow fake;
    TFakeDocumentWindow* doc = &fake;
};

template<class Base> class TInEditorsFrame : public Base {
protected:
    TInEditorsFrame() : Base(window.Messages) { }
    IDocumentWindow& Doc() override { return *doc; }
    void Open() override { ASSERT_TRUE(window.Open()); }
    void Listed() override { window.Listed(); }
    void Close() override { window.Close(); }

    TEditorsFrameDocument window;
    std::unique_ptr<TMainForm>& frame = window.Frame;
    TChildForm*& doc = window.Doc;
};
