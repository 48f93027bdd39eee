/*
 * Opens the pump dialog in editor mode from the frame window; the model name that ShowPumpDialog
 * could fill is discarded.
 */
#include "editors/EditorsLibrary.h"

#include "app/ports/FrameWindow.h"
#include "editors/catalogues/PumpUnit.h"

void TEditorsLibrary::EditPumpDB(IFrameWindow& frame)
{
    QString unused;
    TPumpDialogServices services;
    services.Messages = frame.MessageService();
    ShowPumpDialog(unused, nullptr, std::move(services), frame.FrameWidget());
}
