#pragma once
// The frame window as the program makes it, for the benchmarks of windows.
#include "app/frame/MainUnit.h"
#include "program/DocumentHooks.h"

#include "tests/support/FakeMessageService.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// With its document hooks, every message to `messages`, shown. The open
// dialog, when given, is `chooseOpenFiles`.
inline std::unique_ptr<TMainForm> ShownFrame(TFakeMessageService& messages,
                                             std::function<QStringList()> chooseOpenFiles = {})
{
    TFrameHooks hooks;
    hooks.Messages = &messages;
    hooks.FindProgram = [](const QString&) { return QString(); };
    if (chooseOpenFiles)
        hooks.ChooseOpenFiles = [chooseOpenFiles](QWidget*, const QString&) { return chooseOpenFiles(); };
    TDocumentHookServices services;
    services.Child.Messages = &messages;
    InstallDocumentHooks(hooks, services);
    auto frame = std::make_unique<TMainForm>(std::move(hooks));
    frame->resize(1000, 700);
    frame->show();
    return frame;
}
