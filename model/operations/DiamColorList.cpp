/*
 * Formats one diameter-colour table entry as its diameter in millimetres and the count of its
 * branches.
 */
#include "model/operations/DiamColorList.h"

#include "model/mine/DiamColors.h"

QString DiamColorItemText(const TDiamColorController& Colors, int Index)
{
    int diameter = 0;
    int count = 0;
    TColor color = 0;
    Colors.GetItem(Index, diameter, true, color, count);
    return QStringLiteral("d = %1 мм\t(ветвей: %2)").arg(diameter).arg(count);
}
