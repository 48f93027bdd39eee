#pragma once
// "Настройки...": the options dialog, then what its changes mean for the
// schema shown: the ruler unit, the scales and zoom marks, the text blocks
// of the mine and the label places.
class TShema2DForm;
struct TOptionsServices;

void RunOptionsCommand(TShema2DForm& form);
// The same with the dialog's own services (tests).
void RunOptionsCommand(TShema2DForm& form, const TOptionsServices& services);
