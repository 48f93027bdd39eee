// The one part of the settings that needs Qt Gui, in a unit of its own: the
// command-line tools that only read and write files link no Qt Gui then.
#include "model/settings/Config.h"

#include <QFont>

#include <algorithm>

QFont TConfig::GridFont(TFontStyles Style) const
{
    QFont f(Font);
    f.setPointSize(std::max(1, Fontsize));
    f.setBold(Style & FontStyle::Bold);
    f.setItalic(Style & FontStyle::Italic);
    f.setUnderline(Style & FontStyle::Underline);
    f.setStrikeOut(Style & FontStyle::StrikeOut);
    return f;
}
