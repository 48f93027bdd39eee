// The frame's pipe command and the pipe editor following the documents.
#include "app/ports/DocumentWindow.h"
#include "editors/EditorsLibrary.h"
#include "editors/pipes/EditPipeUnit.h"
#include "editors/properties/BranchPropForm.h"

void TEditorsLibrary::EditPipe(IFrameWindow&, IDocumentWindow& document)
{
    if (TBranch* working = document.GetCurrentBranch())
        ShowEditPipeForm(working, &document);
}

bool TEditorsLibrary::PipeEditorExists()
{
    return EditPipeForm() != nullptr;
}

void TEditorsLibrary::BindPipeEditor(IDocumentWindow& document, TBranch* working)
{
    if (TEditPipeForm* form = EditPipeForm())
        form->SetBranch(working, &document);
}

void TEditorsLibrary::ClosePipeEditor()
{
    ShowEditPipeForm(nullptr, nullptr);
}

void TEditorsLibrary::DocumentActivated(IDocumentWindow& document)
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

void TEditorsLibrary::DocumentClosing(IDocumentWindow& document, bool last)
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
