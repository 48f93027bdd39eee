#pragma once
// The options command run the way a user confirms it: the dialog edited,
// then OK.
#include "schema2d/commands/OptionsCommandServices.h"

#include "tests/app/support/ModalSupport.h"

#include "schema2d/dialogs/Options2DForm.h"

#include <QPushButton>
#include <QTest>

#include <functional>

inline void RunOptionsConfirmed(TShema2DForm& form, const TOptionsServices& services,
                                const std::function<void(TOptionsForm&)>& edit)
{
    OnModal<TOptionsForm>([edit](TOptionsForm& dialog) {
        edit(dialog);
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    RunOptionsCommand(form, services);
}
