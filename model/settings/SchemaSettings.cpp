#include "model/settings/SchemaSettings.h"

// A field added to any of these needs its rows below.
static_assert(sizeof(TParams2D) == 72, "a field of TParams2D without a row in SchemaSettingsFields");
static_assert(sizeof(TProfileFont) == 40, "a field of TProfileFont without a row in SchemaSettingsFields");
static_assert(sizeof(TProfile) == 64, "a field of TProfile without a row in SchemaSettingsFields");
static_assert(sizeof(TColors2D) == TColors2D::Count * sizeof(TProfile),
              "a field of TColors2D without a row in SchemaSettingsFields");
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

template<auto Member> void Flip(TRows& Rows, const char* Name, bool Picks)
{
    Rows.push_back({QString::fromLatin1(Name), [](TSchemaSettings& S) { S.Params.*Member = !(S.Params.*Member); },
                    Picks});
}

// One row per value of an enumerated field: the field set to Value, or to
// the other one when it already holds it.
template<auto Member, class T> void Values(TRows& Rows, const char* Name, std::initializer_list<T> ValuesOf,
                                           T Other, std::initializer_list<bool> Picks)
{
    auto pick = Picks.begin();
    for (T v : ValuesOf) {
        Rows.push_back({QStringLiteral("%1=%2").arg(QLatin1String(Name)).arg(double(v)),
                        [v, Other](TSchemaSettings& S) { S.Params.*Member = S.Params.*Member == v ? Other : v; },
                        *pick});
        ++pick;
    }
}

void Bit(TRows& Rows, const char* Name, std::uint8_t Mask, bool Picks)
{
    Rows.push_back({QString::fromLatin1(Name),
                    [Mask](TSchemaSettings& S) { S.Params.VisibleObjects ^= Mask; }, Picks});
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
    using P = TParams2D;
    TRows rows;
    Values<&P::Units, std::uint8_t>(rows, "Units", {0}, 1, {false});
    Flip<&P::Line>(rows, "Line", false);
    Flip<&P::HintVisible>(rows, "HintVisible", false);
    Flip<&P::NumBranchesBottom>(rows, "NumBranchesBottom", false);
    Flip<&P::TextBlockVisible>(rows, "TextBlockVisible", false);
    Flip<&P::GridVisible>(rows, "GridVisible", false);
    Flip<&P::BranchArrowVisible>(rows, "BranchArrowVisible", false);
    Flip<&P::ThickBranch>(rows, "ThickBranch", true);
    Flip<&P::InfoPanelVisible>(rows, "InfoPanelVisible", false);
    Flip<&P::QArrow>(rows, "QArrow", false);
    Values<&P::PipeIndex, std::int32_t>(rows, "PipeIndex", {-1, 1, 2}, 0, {false, false, false});
    Flip<&P::DevVisible>(rows, "DevVisible", true);
    Bit(rows, "VisibleObjects.UzelNumbers", P::VisibleUzelNumbers, true);
    Bit(rows, "VisibleObjects.BranchInfo", P::VisibleBranchInfo, true);
    Bit(rows, "VisibleObjects.Comments", P::VisibleComments, false);
    Values<&P::BranchInfo, std::uint8_t>(rows, "BranchInfo", {1, 2}, 0, {true, true});
    Values<&P::ColorPaint, std::uint8_t>(rows, "ColorPaint", {1, 2, 3}, 0, {false, false, false});
    Values<&P::DevInfo, std::uint8_t>(rows, "DevInfo", {1, 2, 3, 4}, 0, {false, false, false, false});
    Flip<&P::OnlyDuct>(rows, "OnlyDuct", true);
    // At zoom 1, inside the default limits: each moves a scale there.
    Values<&P::MaxLimScale, double>(rows, "MaxLimScale", {0.9}, 1.5, {true});
    Values<&P::MinLimScale, double>(rows, "MinLimScale", {1.2}, 0.8, {true});
    Values<&P::MaxLabelScale, double>(rows, "MaxLabelScale", {0.9}, 1.5, {true});
    Values<&P::MinLabelScale, double>(rows, "MinLabelScale", {1.2}, 0.8, {true});
    Values<&P::MaxFontScale, double>(rows, "MaxFontScale", {0.9}, 1.5, {true});
    Values<&P::MinFontScale, double>(rows, "MinFontScale", {1.2}, 0.8, {true});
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
