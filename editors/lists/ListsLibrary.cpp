// The frame's commands on the seams, the diameter colours and the walls.
#include "editors/EditorsLibrary.h"

#include "app/common/Application.h"
#include "app/ports/DocumentWindow.h"
#include "editors/lists/AutoSetWallThickUnit.h"
#include "editors/lists/DiamColorsUnit.h"
#include "editors/lists/EditLayersUnit.h"
#include "model/document/DocumentState.h"

namespace {

void EditLayersOn(IDocumentWindow& document, int page)
{
    ShowLayersDialog(document, page);
    // The panel's seam and position boxes and the devices shown name them.
    document.State().NotifyViewsChanged(vcEquipment);
}

} // namespace

void TEditorsLibrary::EditLayers(IFrameWindow&, IDocumentWindow& document)
{
    EditLayersOn(document, 0);
}

void TEditorsLibrary::EditPLF(IFrameWindow&, IDocumentWindow& document)
{
    EditLayersOn(document, 1);
}

void TEditorsLibrary::EditDiamColors(IFrameWindow&, IDocumentWindow& document)
{
    GuardedCall([&] { return ShowDiamColorsDialog(document) != 0; });
}

void TEditorsLibrary::AutoSetWallWidth(IFrameWindow&, IDocumentWindow& document)
{
    ShowWallThicknessDialog(document);
}
