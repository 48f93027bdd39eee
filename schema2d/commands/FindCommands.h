#pragma once
// Find with the blinking of the found object, and the z-order of workings.
class TShema2DForm;

void RunFindCommand(TShema2DForm& form);
// Tags 100 to the front, 101 to the back, 102 one step up, 103 one step down.
void RunZOrderCommand(TShema2DForm& form, int tag);
// A left press or a new find ends the blink.
void StopBlinking(TShema2DForm& form);
