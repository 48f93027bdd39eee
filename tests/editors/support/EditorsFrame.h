#pragma once
// A real frame window whose documents reach the editors library, as the
// program connects them; its messages go to the caller's service.
#include "app/frame/MainUnit.h"
#include "editors/EditorsLibrary.h"
#include "model/base/MessageService.h"
#include "program/DocumentHooks.h"

#include <QString>

#include <memory>

inline std::unique_ptr<TMainForm> MakeEditorsFrame(IMessageService& messages, TEditorsLibrary& editors)
{
    TDocumentHookServices services;
    services.Child.Messages = &messages;
    services.Child.Libraries.Editors = &editors;
    TFrameHooks hooks;
    hooks.Messages = &messages;
    hooks.FindProgram = [](const QString&) { return QString(); };
    hooks.Libraries.Editors = &editors;
    InstallDocumentHooks(hooks, std::move(services));
    return std::make_unique<TMainForm>(std::move(hooks));
}
