#pragma once
// The lines of the diameter colour list: one per entry of the mine's
// diameter-colour table, in its order, counting laid pipes only.
#include <QString>

class TDiamColorController;

// "d = %d мм\t(ветвей: %d)".
QString DiamColorItemText(const TDiamColorController& Colors, int Index);
