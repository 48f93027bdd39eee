#pragma once
// Find and the draw-order commands of the schema window, with the entry
// points through which other windows show an object on the schema; found
// and shown objects blink (the window's blink, SchemaBlink.h).
#include "model/schema/ZOrder.h"
#include "schema2d/window/SchemaBlink.h"

class TBranch;
class TDevice;
class TMineObject;
class TShema2DForm;
class TUzel;

// ActFind: the find dialog, then FindOnSchema with its choice.
void RunFindCommand(TShema2DForm& form);
// The found object (null: nothing) is reported, or scrolled to and blinked.
void FindOnSchema(TShema2DForm& form, TMineObject* found);
// The selected workings to the top, the bottom, one step up or down; an
// unknown command leaves the order.
void RunZOrderCommand(TShema2DForm& form, TZOrderCommand command);

// Other windows point at an object: it comes to the centre and blinks.
// Nothing while the schema window does not exist, nor for null.
void ShowUzelOnShema(TUzel* node);
void ShowBranchOnShema(TBranch* working);
void ShowDeviceOnShema(TDevice* device);
