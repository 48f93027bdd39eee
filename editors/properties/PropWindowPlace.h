#pragma once
// The one place the node and working properties windows share for a run:
// the first window shown is centred on the screen, every later one goes
// where the last of the two was closed.
#include <QPoint>

class QWidget;

void PlacePropWindow(QWidget& window);
// Shows the window in its place.
void ShowPlacedPropWindow(QWidget& window);
// The top-left corner of a closing window.
void KeepPropWindowPosition(const QWidget& window);
// Back to the start of a run (tests).
void ResetPropWindowPlace();
bool PropWindowFirstShow();
