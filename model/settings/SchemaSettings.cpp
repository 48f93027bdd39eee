#include "model/settings/SchemaSettings.h"

#include <type_traits>

// The view parameters' rows come from their list (TNV_PARAMS2D_FIELDS); a
// field added to the others needs its rows below.
static_assert(sizeof(TProfileFont) == 40, "a field of TProfileFont without a row in SchemaSettingsFields");
static_assert(sizeof(TProfile) == 64, "a field of TProfile without a row in SchemaSettingsFields");
static_assert(sizeof(TSchemaSettings) == sizeof(TParams2D) + sizeof(TColors2D),
              "a field of TSchemaSettings without a row in SchemaSettingsFields");

TSchemaSettings CurrentSchemaSettings()
{
    TSchemaSettings s;
    if (Params2D)
        s.Params = *Params2D;
    if (Colors2D)
        s.Colors = *Colors2D;
    return s;
}

namespace {

using TRows = std::vector<TSchemaSettingsField>;

// Rows from the list of view parameters: a flag flips, each other value of
// a choice is tried (the field set to it, or to its default when it holds
// it already), each named bit of a bit set toggles, and a limit moves past
// zoom 1, inside the default limits, so that a scale moves there.
void ParamRows(TRows& Rows)
{
    TParams2D::ForEachField([&Rows](const TParams2DFieldInfo& F, auto Member) {
        using T = std::remove_cvref_t<decltype(TParams2D{}.*Member)>;
        const QString name = QString::fromLatin1(F.Name);
        const T other = TParams2D{}.*Member;
        if constexpr (std::is_same_v<T, bool>) {
            Rows.push_back({name, [Member](TSchemaSettings& S) { S.Params.*Member = !(S.Params.*Member); },
                            F.Picks});
        } else if constexpr (std::is_same_v<T, double>) {
            const T v = other > 1 ? 0.9 : 1.2;
            Rows.push_back({QStringLiteral("%1=%2").arg(name).arg(v),
                            [Member, v, other](TSchemaSettings& S) {
                                S.Params.*Member = S.Params.*Member == v ? other : v;
                            },
                            F.Picks});
        } else if (F.Kind == TParamKind::Bits) {
            for (const TVisibleObjectBit& bit : TParams2D::VisibleBits)
                Rows.push_back({name + QLatin1Char('.') + QLatin1String(bit.Name),
                                [Member, mask = bit.Mask](TSchemaSettings& S) { S.Params.*Member ^= mask; },
                                bit.Picks});
        } else {
            for (int i = F.Min; i <= F.Max; ++i) {
                const T v = T(i);
                if (v == other)
                    continue;
                Rows.push_back({QStringLiteral("%1=%2").arg(name).arg(i),
                                [Member, v, other](TSchemaSettings& S) {
                                    S.Params.*Member = S.Params.*Member == v ? other : v;
                                },
                                F.Picks});
            }
        }
    });
}

void ProfileRows(TRows& Rows, int Index)
{
    const QString name = TColors2D::ItemName(Index);
    // The number labels of nodes and workings are picked inside frames
    // sized by their font and shaped by their figure.
    const TColors2D probe;
    const bool label = &probe.Item(Index) == &probe.UzelNumber || &probe.Item(Index) == &probe.BranchNumber;
    struct TRow {
        const char* Field;
        void (*Change)(TProfile&);
        // For a label profile.
        bool Picks;
    };
    static const TRow rows[] = {
        {"Color", [](TProfile& P) { P.Color ^= 0x00404040; }, false},
        {"HasBack", [](TProfile& P) { P.HasBack = !P.HasBack; }, false},
        {"BorderColor", [](TProfile& P) { P.BorderColor ^= 0x00404040; }, false},
        {"HasBorder", [](TProfile& P) { P.HasBorder = !P.HasBorder; }, false},
        {"Font.Name", [](TProfile& P) { P.Font.Name += QStringLiteral(" Other"); }, true},
        {"Font.Size", [](TProfile& P) { P.Font.Size += 6; }, true},
        {"Font.Style", [](TProfile& P) { P.Font.Style ^= FontStyle::Bold; }, false},
        {"Font.Color", [](TProfile& P) { P.Font.Color ^= 0x00404040; }, false},
        {"HasFont", [](TProfile& P) { P.HasFont = !P.HasFont; }, false},
        {"TransparentBack", [](TProfile& P) { P.TransparentBack = !P.TransparentBack; }, false},
        {"CanTransparentBack", [](TProfile& P) { P.CanTransparentBack = !P.CanTransparentBack; }, false},
        {"TransparentBorder", [](TProfile& P) { P.TransparentBorder = !P.TransparentBorder; }, false},
        {"CanTransparentBorder", [](TProfile& P) { P.CanTransparentBorder = !P.CanTransparentBorder; }, false},
        {"Figure", [](TProfile& P) { P.Figure ^= 1; }, true},
        {"HasFigure", [](TProfile& P) { P.HasFigure = !P.HasFigure; }, false},
    };
    for (const TRow& r : rows) {
        auto change = r.Change;
        Rows.push_back({name + QLatin1Char('.') + QLatin1String(r.Field),
                        [Index, change](TSchemaSettings& S) { change(S.Colors.Item(Index)); },
                        label && r.Picks});
    }
}

TRows MakeRows()
{
    TRows rows;
    ParamRows(rows);
    for (int i = 0; i < TColors2D::Count; ++i)
        ProfileRows(rows, i);
    return rows;
}

} // namespace

const std::vector<TSchemaSettingsField>& SchemaSettingsFields()
{
    static const TRows rows = MakeRows();
    return rows;
}
