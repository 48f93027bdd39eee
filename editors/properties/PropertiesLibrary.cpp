// The properties windows as the schema reaches them through IEditors.
#include "editors/EditorsLibrary.h"
#include "editors/properties/BranchPropForm.h"
#include "editors/properties/UzelPropForm.h"

void TEditorsLibrary::ShowUzelProps(IDocumentWindow& document, const TUzel* node)
{
    // The node window receives the document's state, while the working window below receives the
    // document window itself.
    ShowUzelPropForm(node, &document.State());
}
void TEditorsLibrary::UpdateUzelProps(IDocumentWindow& document, const TUzel* node)
{
    UpdateUzelPropForm(node, &document.State());
}
void TEditorsLibrary::CloseUzelProps()
{
    CloseUzelPropForm();
}
bool TEditorsLibrary::UzelPropsClosed()
{
    return UzelPropFormClosed();
}

void TEditorsLibrary::ShowBranchProps(IDocumentWindow& document, TBranch* working)
{
    // Creates the single working window if none exists, then fills, shows and places it.
    ShowBranchPropForm(working, &document);
}

void TEditorsLibrary::UpdateBranchProps(IDocumentWindow& document, TBranch* working)
{
    // Takes effect only while the window exists and shows another working.
    UpdateBranchPropForm(working, &document);
}

void TEditorsLibrary::CloseBranchProps()
{
    CloseBranchPropForm();
}
bool TEditorsLibrary::BranchPropsClosed()
{
    return BranchPropFormClosed();
}
