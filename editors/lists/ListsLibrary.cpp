// The frame's commands on the seams, the diameter colours and the walls.
#include "editors/EditorsLibrary.h"

#include "app/common/Application.h"
#include "app/document/ChildUnit.h"
#include "editors/lists/AutoSetWallThickUnit.h"
#include "editors/lists/DiamColorsUnit.h"
#include "editors/lists/EditLayersUnit.h"
#include "model/document/DocumentState.h"

namespace {

void EditLayersOn(IFrameDocument& document, int page)
{
    auto* child = dynamic_cast<TChildForm*>(&document);
    if (!child)
        return;
    ShowLayersDialog(*child, page);
    // The panel's seam and position boxes and the devices shown name them.
    child->State().NotifyViewsChanged(vcEquipment);
}

} // namespace

void TEditorsLibrary::EditLayers(TMainForm&, IFrameDocument& document)
{
    EditLayersOn(document, 0);
}

void TEditorsLibrary::EditPLF(TMainForm&, IFrameDocument& document)
{
    EditLayersOn(document, 1);
}

void TEditorsLibrary::EditDiamColors(TMainForm&, IFrameDocument& document)
{
    if (auto* child = dynamic_cast<TChildForm*>(&document))
        GuardedCall([&] { return ShowDiamColorsDialog(*child) != 0; });
}

void TEditorsLibrary::AutoSetWallWidth(TMainForm&, IFrameDocument& document)
{
    if (auto* child = dynamic_cast<TChildForm*>(&document))
        ShowWallThicknessDialog(*child);
}
