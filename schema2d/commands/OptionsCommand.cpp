/*
 * Runs the schema options dialog on a copy of the window's settings and commits it only on OK,
 * through SetSettings. While the dialog is open, each preview pushes the edited colours to the
 * window and redraws it. After a commit with a document open, the mine's text blocks are restyled
 * when any exist, with a question first when their profile changed. A change of the
 * bottom-numbering parameter resets the label offsets and marks the document modified. The
 * one-argument entry only passes the window's message service on.
 */
#include "schema2d/commands/OptionsCommandServices.h"

#include "app/common/QtMessageService.h"
#include "model/base/MessageService.h"
#include "model/document/DocumentState.h"
#include "model/mine/Mine.h"
#include "model/mine/TextBlock2D.h"
#include "model/schema/OptionsSession.h"
#include "model/schema/SchemaGeometry.h"
#include "model/settings/SchemaSettings.h"
#include "schema2d/dialogs/ModalResult.h"
#include "schema2d/dialogs/Options2DForm.h"
#include "schema2d/window/Shema2DForm.h"


void RunOptionsCommand(TShema2DForm& form)
{
    TOptionsServices services;
    // Only Messages is set here, so UpdateSchema stays unset and the two-argument form falls back
    // to this window's own redraw.
    services.Messages = form.Services().Messages;
    RunOptionsCommand(form, services);
}

void RunOptionsCommand(TShema2DForm& form, const TOptionsServices& services)
{
    // The dialog edits a copy of the window's value; the preview and OK
    // hand it back through the window's one setter.
    TSchemaSettings edited = form.Settings();
    // Both snapshots are taken before the dialog so they can be compared with the committed
    // settings after SetSettings.
    const TProfile textBlockBefore = edited.Colors.TextBlock;
    const bool bottomBefore = edited.Params.NumBranchesBottom;
    TOptionsServices withSchema = services;
    // A preview shows on this window unless the caller takes it.
    if (!withSchema.UpdateSchema)
        withSchema.UpdateSchema = [&form] { form.UpdateSchema(true); };
    // The preview holds edited by reference, the same object whose Colors and Params the dialog
    // edits, so each preview shows the dialog's current values; it then calls whichever update was
    // chosen above.
    auto preview = [&form, &edited, update = withSchema.UpdateSchema] {
        form.SetColors(edited.Colors);
        update();
    };
    TOptionsServices dialogServices = withSchema;
    dialogServices.UpdateSchema = preview;
    if (ShowOptionsDialog(edited.Colors, edited.Params, dialogServices, &form) != mrOk)
        return;
    // The unit label, the scales, the zoom box's marks, the extents follow.
    form.SetSettings(edited);

    if (TDocumentState* doc = form.View().Document()) {
        TMine& mine = doc->Mine();
        const TProfile& now = form.Settings().Colors.TextBlock;
        if (mine.TextBlocks().Count() > 0) {
            bool all = false;
            // Only a changed text-block profile asks the question; without a change all stays
            // false.
            if (now.Differs(textBlockBefore, false)) {
                IMessageService& messages = GivenMessages(services.Messages, "OptionsForm");
                all = messages.AskYesNo(ProgramCaption(), TextBlockStyleQuestion());
            }
            ApplyTextBlockStyle(mine.TextBlocks(), textBlockBefore, now, all,
                                &form.Paint().BackBuffer.Canvas());
        }
        // form.Params() now holds the committed value, so this compares the new parameter with the
        // snapshot from before the dialog.
        if (form.Params().NumBranchesBottom != bottomBefore) {
            ResetLabelOffsets(mine, true, form.Params());
            doc->SetModified(true);
        }
    }
    form.UpdateSchema(false);
}
