#include "editors/EditorsLibrary.h"

#include "app/frame/MainUnit.h"
#include "editors/catalogues/PumpUnit.h"

void TEditorsLibrary::EditPumpDB(TMainForm& frame)
{
    QString unused;
    TPumpDialogServices services;
    services.Messages = frame.Hooks().Messages;
    ShowPumpDialog(unused, nullptr, std::move(services), &frame);
}
