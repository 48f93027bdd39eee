#pragma once
// Small helpers on controls: the drop-down width of a combo box, the glyph
// of a colour-choice button.
#include "model/base/Types.h"

class QAbstractButton;
class QComboBox;

// Drop-down width := the widest item in the combo's own font + the dialog
// frame width + Extra + 5, plus a scroll bar's width when the combo holds
// more items than it shows at once. The list is never narrower than the
// combo itself. Returns the width asked for.
int SetComboDropWidth(QComboBox* Combo, int Extra);

// The button's icon becomes a picture of its size in the button face colour
// with a swatch of Color, outlined in black, Margin - 1 pixels in from the
// left and top and Margin + 2 from the right and bottom.
void PaintColorButtonGlyph(QAbstractButton* Button, int Margin, TColor Color);
