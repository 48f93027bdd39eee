#pragma once
// The options command with the dialog's boxes, file dialogs and schema
// update given, for the tests; the program's entry is RunOptionsCommand(form).
#include "schema2d/commands/OptionsCommand.h"

struct TOptionsServices;

void RunOptionsCommand(TShema2DForm& form, const TOptionsServices& services);
