#include "schema2d/commands/OptionsCommandServices.h"

#include "app/common/QtMessageService.h"
#include "model/base/MessageService.h"
#include "model/document/DocumentState.h"
#include "model/mine/Mine.h"
#include "model/mine/TextBlock2D.h"
#include "model/schema/OptionsSession.h"
#include "model/schema/SchemaGeometry.h"
#include "model/settings/Colors2D.h"
#include "schema2d/dialogs/ModalResult.h"
#include "schema2d/dialogs/Options2DForm.h"
#include "schema2d/window/Shema2DForm.h"

#include <QLabel>

void RunOptionsCommand(TShema2DForm& form)
{
    TOptionsServices services;
    services.Messages = form.Services().Messages;
    RunOptionsCommand(form, services);
}

void RunOptionsCommand(TShema2DForm& form, const TOptionsServices& services)
{
    if (!Colors2D || !Params2D)
        return;
    const TProfile textBlockBefore = Colors2D->TextBlock;
    const bool bottomBefore = Params2D->NumBranchesBottom;
    TOptionsServices withSchema = services;
    // A preview shows on this window unless the caller takes it.
    if (!withSchema.UpdateSchema)
        withSchema.UpdateSchema = [&form] { form.UpdateSchema(true); };
    if (ShowOptionsDialog(withSchema, &form) != mrOk)
        return;

    form.LabelCm()->setText(Params2D->Units == 0 ? QStringLiteral("pix") : QStringLiteral("см"));
    // The lighter result fill is taken from the colours at every paint.
    form.RefreshZoomMarks(true);

    if (TDocumentState* doc = form.View().Document()) {
        TMine& mine = doc->Mine();
        const TProfile& now = Colors2D->TextBlock;
        if (mine.TextBlocks().Count() > 0) {
            bool all = false;
            if (now.Differs(textBlockBefore, false)) {
                IMessageService& messages = GivenMessages(services.Messages, "OptionsForm");
                all = messages.AskYesNo(ProgramCaption(), TextBlockStyleQuestion());
            }
            ApplyTextBlockStyle(mine.TextBlocks(), textBlockBefore, now, all,
                                &form.Paint().BackBuffer.Canvas());
        }
        if (Params2D->NumBranchesBottom != bottomBefore) {
            ResetLabelOffsets(mine, true, *Params2D);
            doc->SetModified(true);
        }
    }
    form.UpdateSchema(false);
}
