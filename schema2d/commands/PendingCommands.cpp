// Commands whose windows are not built yet: they do nothing until then.
#include "schema2d/commands/FindCommands.h"
#include "schema2d/commands/OptionsCommand.h"
#include "schema2d/map/MapForm.h"

void ShowMapForm(TShema2DForm&) { }
void CloseMapForm() { }
bool MapFormShown()
{
    return false;
}
void UpdateMapForm() { }

void RunOptionsCommand(TShema2DForm&) { }

void RunFindCommand(TShema2DForm&) { }
void RunZOrderCommand(TShema2DForm&, int) { }
void StopBlinking(TShema2DForm&) { }
