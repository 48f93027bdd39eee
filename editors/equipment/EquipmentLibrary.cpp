// The frame's "Все оборудование..." on the active document.
#include "editors/EditorsLibrary.h"

#include "app/ports/DocumentWindow.h"
#include "editors/equipment/AllDevUnit.h"

void TEditorsLibrary::AllDevices(IFrameWindow&, IDocumentWindow& document)
{
    ShowAllDevForm(document);
}

void TEditorsLibrary::AllDevicesFor(IDocumentWindow& document, const std::vector<TDevice*>& devices)
{
    ShowAllDevFormForDevices(document, devices);
}
