#include "model/canvas/FontSubstitutes.h"

#include <QFont>
#include <QStringList>

#include <mutex>

namespace {

// Liberation Sans, Serif and Mono keep the advance widths of Arial, Times New
// Roman and Courier New glyph for glyph; "MS Sans Serif", a bitmap face that
// is not here, is nearest to Arial at the grids' sizes.
constexpr TFontSubstitute kSubstitutes[] = {
    {"MS Sans Serif", "Liberation Sans"},
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
};

} // namespace

std::span<const TFontSubstitute> FontSubstitutes()
{
    return kSubstitutes;
}

QString SubstituteFontName(const QString& Name)
{
    for (const TFontSubstitute& s : kSubstitutes)
        if (Name.compare(QLatin1String(s.Name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(s.Substitute);
    return Name;
}

void InstallFontSubstitutes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const TFontSubstitute& s : kSubstitutes)
            QFont::insertSubstitutions(QString::fromLatin1(s.Name),
                                       QStringList{QString::fromLatin1(s.Substitute)});
    });
}
