#pragma once
// The frame window as the program makes it, for the benchmarks of windows.
#include "app/frame/MainUnit.h"
#include "program/DocumentHooks.h"

#include "tests/support/FakeMessageService.h"

#include <QString>

#include <memory>

// With its document hooks, every message to `messages`, shown.
inline std::unique_ptr<TMainForm> ShownFrame(TFakeMessageService& messages)
{
    TFrameHooks hooks;
    hooks.Messages = &messages;
    hooks.FindProgram = [](const QString&) { return QString(); };
    TDocumentHookServices services;
    services.Child.Messages = &messages;
    InstallDocumentHooks(hooks, services);
    auto frame = std::make_unique<TMainForm>(std::move(hooks));
    frame->resize(1000, 700);
    frame->show();
    return frame;
}
