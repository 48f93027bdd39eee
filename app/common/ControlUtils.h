#pragma once
// Small helpers on controls: the drop-down width of a combo box, the glyph
// of a colour-choice button, enabling a group box, the Alt key.
#include "model/base/Types.h"

class QAbstractButton;
class QFont;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QString;
class QWidget;

// Drop-down width := the widest item in the combo's own font + the dialog
// frame width + Extra + 5, plus a scroll bar's width when the combo holds
// more items than it shows at once. The list is never narrower than the
// combo itself. Returns the width asked for.
int SetComboDropWidth(QComboBox* Combo, int Extra);

// The button's icon becomes a picture of its size in the button face colour
// with a swatch of Color, outlined in black, Margin - 1 pixels in from the
// left and top and Margin + 2 from the right and bottom.
void PaintColorButtonGlyph(QAbstractButton* Button, int Margin, TColor Color);

// Box and each of its own controls but Except1 and Except2 (either may be
// null) take Enabled; while disabling with ClearEdits, the line edits among them
// are emptied (a disabled field shows no stale value).
void EnableGroupControls(QGroupBox* Box, bool Enabled, QWidget* Except1, bool ClearEdits,
                         QWidget* Except2 = nullptr);

// The key filter of a number edit for one key press: a refused character is
// swallowed and "," or "." goes in as the locale's decimal sign. True when
// the key was dealt with here; other keys (arrows, shortcuts) pass.
bool FilterNumberKeyPress(QLineEdit* Edit, const QKeyEvent* Event, bool AllowDecimal, const QString& Extra);

// The Alt key is held down now.
bool IsAltDown();

// "MS Sans Serif" 8, the face the fixed layouts (status panels, the colour
// popup) were measured with; the mapped font of the same metrics.
QFont ClassicInterfaceFont();
