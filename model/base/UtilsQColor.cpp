// The colour conversions to and from Qt Gui's QColor, in a unit of their own:
// the command-line tools that only read and write files link no Qt Gui then.
#include "model/base/Utils.h"

#include <QColor>

QColor ColorToQColor(TColor Color)
{
    const TColor rgb = ColorToRGB(Color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor QColorToColor(const QColor& Color)
{
    return RGBColor(Color.red(), Color.green(), Color.blue());
}
