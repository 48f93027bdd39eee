#pragma once
// Drawing that stays readable on any background: the same calls drawn first
// as a silhouette one pixel larger all round in a contrasting colour, then as
// they are. Symbols and numbers drawn over a coloured pipe use it, so that a
// symbol filled in the pipe's own colour or black text on a dark pipe keeps
// its shape.
#include "model/canvas/Canvas.h"

#include <functional>

// Black or white, whichever stands out more against the colour (system
// colours resolved).
TColor ContrastColor(TColor Color);

// Runs Draw on a canvas that hands every call to Target in the halo colour
// at each of its eight neighbouring pixels (text with a clear brush, a
// filled rectangle once, one pixel larger all round); pictures and focus
// rectangles are left out. Then runs Draw on Target itself. Target's pen,
// brush, font and clip are as they were before the second run.
void DrawWithHalo(TCanvas& Target, TColor Halo, const std::function<void(TCanvas&)>& Draw);
