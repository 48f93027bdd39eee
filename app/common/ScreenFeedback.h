#pragma once
// Before a long step on the user-interface thread: what waits to be drawn
// (a window just shown, the place a closed dialog uncovered) reaches the
// screen first. Input events stay queued.
void ShowScreenNow();
