#pragma once
// The schema's options command, its dialog included.
class TShema2DForm;

void RunOptionsCommand(TShema2DForm& form);
