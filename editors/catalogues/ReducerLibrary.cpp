#include "editors/EditorsLibrary.h"

#include "app/frame/MainUnit.h"
#include "editors/catalogues/EditReducerUnit.h"

void TEditorsLibrary::EditReducerDB(TMainForm& frame)
{
    TReducerCharacter unused;
    double lockPressure = -1;
    TReducerDialogServices services;
    services.Messages = frame.Hooks().Messages;
    ShowReducerDialog(0, unused, lockPressure, std::move(services), &frame);
}
