// The frame's "Все оборудование..." on the active document.
#include "editors/EditorsLibrary.h"

#include "app/document/ChildUnit.h"
#include "editors/equipment/AllDevUnit.h"

void TEditorsLibrary::AllDevices(TMainForm&, IFrameDocument& document)
{
    if (auto* child = dynamic_cast<TChildForm*>(&document))
        ShowAllDevForm(*child);
}

void TEditorsLibrary::AllDevicesFor(TChildForm& document, const std::vector<TDevice*>& devices)
{
    ShowAllDevFormForDevices(document, devices);
}
