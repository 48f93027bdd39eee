// The frame's pipe command and the pipe editor following the documents.
#include "app/document/ChildUnit.h"
#include "editors/EditorsLibrary.h"
#include "editors/pipes/EditPipeUnit.h"
#include "editors/properties/BranchPropForm.h"

void TEditorsLibrary::EditPipe(TMainForm&, IFrameDocument& document)
{
    auto* child = dynamic_cast<TChildForm*>(&document);
    if (TBranch* working = child ? child->GetCurrentBranch() : nullptr)
        ShowEditPipeForm(working, child);
}

bool TEditorsLibrary::PipeEditorExists()
{
    return EditPipeForm() != nullptr;
}

void TEditorsLibrary::BindPipeEditor(TChildForm& document, TBranch* working)
{
    if (TEditPipeForm* form = EditPipeForm())
        form->SetBranch(working, &document);
}

void TEditorsLibrary::ClosePipeEditor()
{
    ShowEditPipeForm(nullptr, nullptr);
}

void TEditorsLibrary::DocumentActivated(TChildForm& document)
{
    TEditPipeForm* form = EditPipeForm();
    if (!form)
        return;
    // The frame coming back to the same document rebinds nothing: a text
    // being typed into the editor stays.
    TBranch* current = document.GetCurrentBranch();
    if (form->Document() == &document && form->Branch() == current && current)
        return;
    form->SetBranch(current, &document);
}

void TEditorsLibrary::DocumentClosing(TChildForm& document, bool last)
{
    BranchPropDocumentClosing(document);
    TEditPipeForm* form = EditPipeForm();
    if (!form)
        return;
    if (last)
        ShowEditPipeForm(nullptr, nullptr);
    else if (form->Document() == &document)
        form->SetBranch(nullptr, nullptr);
}
