// Without OpenGL (the offscreen platform): the frame's command reports the
// set-up error in the error box and makes no window.
#include "tests/support/FakeMessageService.h"

#include "app/common/Application.h"
#include "app/document/ChildUnit.h"
#include "app/frame/MainUnit.h"
#include "model/settings/Config.h"
#include "schema3d/Scene3DLibrary.h"
#include "schema3d/window/TopologyWindows.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(TopologyOffscreen, AnOpenGLFailureGoesToTheErrorBoxAndMakesNoWindow)
{
    TConfig config;
    // The global Config points at this local object until the end of the test, where it is reset
    // to null before config goes out of scope.
    Config = &config;
    TFakeMessageService messages;
    // Reported exceptions become error boxes in the fake service, so the OpenGL failure shows up
    // in messages.Asked.
    SetExceptionReporter([&messages](const QString& text) { messages.Error(ProgramCaption(), text); });
    TScene3DLibrary library;
    TChildServices child;
    child.Messages = &messages;
    child.Libraries.Scene3D = &library;
    TFrameHooks hooks;
    hooks.Messages = &messages;
    hooks.FindProgram = [](const QString&) { return QString(); };
    hooks.Libraries.Scene3D = &library;
    hooks.CreateDocument = [child](TMainForm& frame) -> IFrameDocument* {
        return new TChildForm(&frame, child);
    };
    auto frame = std::make_unique<TMainForm>(std::move(hooks));
    IFrameDocument* doc = frame->NewDocumentWindow();
    ASSERT_TRUE(doc);
    frame->ActivateDocument(doc);
    frame->UpdateActions();

    ASSERT_TRUE(doc->DocumentWindow());
    // The direct library call and the frame's action each try to open the window. Two error boxes
    // are expected, and each has to start with the OpenGL set-up text.
    library.TopologySchema(*frame, *doc->DocumentWindow());
    frame->Action(TFrameAction::TopologyChema)->trigger();
    ASSERT_EQ(messages.Asked.size(), 2);
    for (const TAskedMessage& m : messages.Asked) {
        EXPECT_EQ(m.Caption, ProgramCaption());
        EXPECT_TRUE(
            m.Text.startsWith(QStringLiteral("Ошибка инициализации OpenGL.\r\nКод 0.\r\nСообщение: ")))
            << m.Text.toStdString();
    }
    EXPECT_TRUE(TopologyWindows().isEmpty());
    EXPECT_EQ(library.WindowCount(), 0);
    // No override cursor may be left behind after the failed attempts.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Nothing to reach: the entry points do nothing.
    RepaintAllTopology();
    CloseTopology(nullptr);

    // The frame is destroyed first, while the reporter and Config it may still use are in place;
    // then both globals are undone.
    frame.reset();
    SetExceptionReporter({});
    Config = nullptr;
}

} // namespace
