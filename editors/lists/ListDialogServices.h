#pragma once
// What the seam, diameter colour and wall thickness dialogs ask of the user
// beyond their own controls; the program's own boxes by default, scripted
// ones in tests.
#include "model/base/Types.h"

#include <QPoint>

#include <functional>

class IInputService;
class IMessageService;

struct TListDialogServices {
    IMessageService* Messages = nullptr; // the document's boxes by default
    IInputService* Inputs = nullptr; // the program's input box by default
    // The colour palette at a screen point, preset to `colour`; true with
    // the chosen colour in it, false when closed without a choice.
    std::function<bool(TColor& colour, const QPoint& screenPoint)> PickColor;
};
