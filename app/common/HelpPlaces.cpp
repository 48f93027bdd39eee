/*
 * Maps help context numbers to the help pages that carry them, using one constant table sorted by
 * context. HelpPlaces hands out the whole table as a span, and HelpPageOf finds one context in it
 * by binary search, falling back to the contents page. A compile-time check refuses to build when
 * the table's order is broken, because the search depends on it.
 */
#include "app/common/HelpPlaces.h"

#include <algorithm>
#include <array>

namespace {

using namespace HelpContexts;

// Ascending by context.
constexpr std::array Places{
    THelpPlace{4, "menus.html"}, // "&Файл"
    THelpPlace{5, "menus.html"}, // "&Правка", nodes, workings, pipes
    THelpPlace{6, "menus.html"}, // "&Вид"
    THelpPlace{7, "menus.html"}, // "&Шахта", "&Расчет"
    THelpPlace{8, "menus.html"}, // "С&ервис"
    THelpPlace{9, "menus.html"}, // "&Окно"
    THelpPlace{10, "menus.html"}, // "&Справка"
    THelpPlace{14, "frame.html"},
    THelpPlace{15, "document.html"},
    THelpPlace{20, "transform.html"},
    THelpPlace{25, "panel.html"},
    THelpPlace{26, "find.html"},
    THelpPlace{27, "properties.html"}, // its buttons and the graphics group
    THelpPlace{28, "settings.html"},
    THelpPlace{30, "legend.html"},
    THelpPlace{31, "palette.html"},
    THelpPlace{33, "settings.html"}, // "&Параметры"
    THelpPlace{34, "settings.html"}, // "&Графика"
    THelpPlace{35, "settings.html"}, // "&Цвета"
    THelpPlace{38, "properties.html"},
    THelpPlace{44, "seams.html"},
    THelpPlace{56, "split.html"},
    THelpPlace{57, "freenum.html"},
    THelpPlace{60, "pipe.html"},
    THelpPlace{61, "diamcolors.html"},
    THelpPlace{62, "wall.html"},
    THelpPlace{66, "device.html"},
    THelpPlace{73, "pumps.html"},
    THelpPlace{82, "equipment.html"},
    THelpPlace{87, "print-devices.html"},
    THelpPlace{88, "schema.html"},
    THelpPlace{91, "map.html"},
    THelpPlace{98, "schema-restore.html"},
    THelpPlace{101, "working.html"},
    THelpPlace{102, "node.html"},
    THelpPlace{112, "export.html"}, // Windows Bitmap
    THelpPlace{113, "export.html"}, // JPEG
    THelpPlace{114, "export.html"}, // Windows Metafile
    THelpPlace{115, "print-schema.html"},
    THelpPlace{120, "passport.html"},
    THelpPlace{122, "schema-options.html"},
    THelpPlace{131, "scene3d.html"},
    THelpPlace{146, "analysis.html"},
    THelpPlace{177, "print-report.html"},
    THelpPlace{180, "preview.html"},
    THelpPlace{200, "seams.html"}, // plan positions
    THelpPlace{ReducerDatabase, "reducers.html"},
    THelpPlace{MergeMines, "merge.html"},
    THelpPlace{RenumberDevices, "renumber.html"},
    THelpPlace{TextBlock, "textblock.html"},
    THelpPlace{Statistics, "statistics.html"},
    THelpPlace{About, "about.html"},
    THelpPlace{TitleBlockPlace, "print-schema.html"},
    THelpPlace{PassportText, "passport.html"},
};

// The order must be strictly ascending, so a repeated context fails the check just as one out of
// order does; the named contexts from HelpContexts (301 upward) must stay after 200.
constexpr bool Ascending()
{
    for (std::size_t i = 1; i < Places.size(); ++i)
        if (Places[i - 1].Context >= Places[i].Context)
            return false;
    return true;
}
static_assert(Ascending(), "help places are looked up by halving");

} // namespace

std::span<const THelpPlace> HelpPlaces()
{
    return Places;
}

QString HelpPageOf(int context)
{
    // lower_bound yields the first place whose context is not below the one asked for; only an
    // exact match counts.
    const auto at = std::lower_bound(Places.begin(), Places.end(), context,
                                     [](const THelpPlace& p, int c) { return p.Context < c; });
    // A context that falls between places or past the end gets the contents page: 11 lands on the
    // place of 14, which differs, so index.html; 0 lands on 4 and also gives index.html.
    const char* page = at != Places.end() && at->Context == context ? at->Page : HelpContentsPage;
    return QString::fromLatin1(page);
}
