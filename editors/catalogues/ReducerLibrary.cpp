/*
 * Opens the reducer database dialog, with a throwaway characteristic and lock pressure and its
 * messages going through the frame window's message service.
 */
#include "editors/EditorsLibrary.h"

#include "app/ports/FrameWindow.h"
#include "editors/catalogues/EditReducerUnit.h"

void TEditorsLibrary::EditReducerDB(IFrameWindow& frame)
{
    TReducerCharacter unused;
    double lockPressure = -1;
    TReducerDialogServices services;
    services.Messages = frame.MessageService();
    ShowReducerDialog(0, unused, lockPressure, std::move(services), frame.FrameWidget());
}
