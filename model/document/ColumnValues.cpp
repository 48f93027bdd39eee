/*
 * Tables of node and working grid columns, one row per kind in enum order. Each row holds the
 * column's texts, how to read its value, how to show and edit its cell, which keys the editor
 * takes, how an edit is applied and its sort key. Static asserts stop the build when a row's kind,
 * value, texts or apply function are missing. The public functions look a row up by its stored
 * param and turn the object into cell text, editor text or the lowest and highest values of a
 * column; unknown params fall back to 0. Fire-pipe columns show values only while the working's
 * fire pipe is laid, and their appliers work on that pipe alone.
 */
#include "model/document/ColumnValues.h"

#include "model/base/Utils.h"
#include "model/mine/Branch.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Returns null when the working has no pipes; otherwise returns what Water(pkFire) gives.
const TWaterPipe* FirePipe(const TBranch& Working)
{
    return Working.Pipes().Count() > 0 ? Working.Pipes().Water(pkFire) : nullptr;
}

// The pointer passed to PipeExists may be null.
bool FirePipeLaid(const TBranch& Working)
{
    return PipeExists(FirePipe(Working));
}

// A value of the fire-fighting pipe; 0 without one.
template<class Of> double FireValue(const TBranch& Working, Of of)
{
    // The member's value is converted to double; for example, an integer diameter becomes a
    // double.
    const TWaterPipe* fire = FirePipe(Working);
    return fire ? double(of(*fire)) : 0;
}

// An index outside the list, such as -1, gives an empty name.
template<class List> QString NameAt(const List& list, int i)
{
    return i >= 0 && i < list.Count() ? list[i]->Name() : QString();
}

// Non-const twin used by the appliers, which change the pipe.
TWaterPipe* FirePipe(TBranch& Working)
{
    return Working.Pipes().Count() > 0 ? Working.Pipes().Water(pkFire) : nullptr;
}

QString PipeSizeErrorText()
{
    return QStringLiteral("Неверно указан диаметр трубы или толщина стенки");
}

// Laid or not by the text's emptiness; a diameter is read and checked
// against the wall before anything is written, so a refused one leaves
// the pipe as it was.
void ApplyDiameter(TBranch& Working, const QString& Text)
{
    TWaterPipe* fire = FirePipe(Working);
    if (!fire)
        return;
    if (Text.trimmed().isEmpty()) {
        fire->SetPresent(false);
        return;
    }
    const int d = ReadInteger(Text);
    if (qint64(d) - 2 * qint64(fire->Wall()) <= 0)
        throw EColumnValueError(PipeSizeErrorText());
    fire->SetDiameter(d);
    fire->SetPresent(true);
}

// Presence is not touched. With diameter 100, wall 50 gives 0 and is refused, while 49 is
// accepted.
void ApplyWall(TBranch& Working, const QString& Text)
{
    TWaterPipe* fire = FirePipe(Working);
    if (!fire)
        return;
    const int wall = ReadInteger(Text);
    if (wall < 0 || qint64(fire->Diameter()) - 2 * qint64(wall) <= 0)
        throw EColumnValueError(PipeSizeErrorText());
    fire->SetWall(wall);
}

// A distance from the begin or the end node, in single precision and at
// most the working's length; 0 puts that end of the pipe at its node.
template<bool FromStart> void ApplyDistance(TBranch& Working, const QString& Text)
{
    TWaterPipe* fire = FirePipe(Working);
    if (!fire)
        return;
    const double length = Working.Length();
    const double d = std::min(double(float(ReadNumber(Text))), length);
    if (d > 0) {
        if (FromStart) {
            fire->SetExtent(1, d / length);
            fire->SetExtent(2, 1);
        } else {
            fire->SetExtent(2, 1 - d / length);
            fire->SetExtent(1, 0);
        }
    } else {
        fire->SetExtent(FromStart ? 1 : 2, FromStart ? 0 : 1);
    }
}

// Lets text-only rows carry a non-null Value, which EveryKindHasItsRow requires.
double NoValue(const TBranch&)
{
    return 0;
}

void AppliesNothing(TBranch&, const QString&) {}

// Every node column is sortable and editable and has width factor 1.5.
constexpr TColumnTexts NodeTexts(const char16_t* longName, const char16_t* caption, const char16_t* units,
                                 std::uint8_t decimals, std::int32_t alignment)
{
    return {longName, caption, units, decimals, 1, 1, alignment, 1.5f};
}

// One row per node column kind, in the kinds' order.
constexpr std::array<TUzelColumn, upCount> kUzelColumns = {{
    {.Kind = upNum,
     .Texts = NodeTexts(u"Номер сопряжения", u"Узел", u"", 0, ColumnLeft),
     .Value = [](const TUzel& u) { return double(u.Number()); },
     .Apply = [](TUzel& u, const QString& t) { u.SetNumber(ReadInteger(t)); },
     .SortKey = 0,
     .PrintWidth = 1.2},
    {.Kind = upX,
     .Texts = NodeTexts(u"Координата X", u"Х", u"[м]", 1, ColumnRight),
     .Value = [](const TUzel& u) { return u.GetX(); },
     .Keys = TColumnKeys::SignedDecimal,
     .Apply = [](TUzel& u, const QString& t) { u.SetX(ReadCoordinate(t)); },
     .PlanX = true,
     .SortKey = 1,
     .PrintWidth = 1.5},
    {.Kind = upY,
     .Texts = NodeTexts(u"Координата Y", u"Y", u"[м]", 1, ColumnRight),
     .Value = [](const TUzel& u) { return u.GetY(); },
     .Keys = TColumnKeys::SignedDecimal,
     .Apply = [](TUzel& u, const QString& t) { u.SetY(ReadCoordinate(t)); },
     .PlanY = true,
     .SortKey = 2,
     .PrintWidth = 1.5},
    {.Kind = upZ,
     .Texts = NodeTexts(u"Координата Z", u"Z", u"[м]", 1, ColumnRight),
     .Value = [](const TUzel& u) { return u.GetZ(); },
     .Keys = TColumnKeys::SignedDecimal,
     .Apply = [](TUzel& u, const QString& t) { u.SetZ(ReadCoordinate(t)); },
     .SortKey = 3,
     .PrintWidth = 1.5},
}};

// One row per working column kind, in the kinds' order.
constexpr std::array<TBranchColumn, bpCount> kBranchColumns = {{
    {.Kind = bpNum,
     .Texts = {u"Номер выработки", u"Ветвь", u"", 0, 1, 1, ColumnLeft, 1.1f},
     .Value = [](const TBranch& w) { return double(w.Number()); },
     .Keys = TColumnKeys::Integer,
     .Apply = [](TBranch& w, const QString& t) { w.SetNumber(ReadInteger(t)); },
     .SortKey = 0},
    {.Kind = bpNumS,
     .Texts = {u"Номер начального сопряжения", u"Начал.", u"узел", 0, 1, 1, ColumnLeft, 1.2f},
     .Value = [](const TBranch& w) { return double(w.BeginNumber()); },
     .Keys = TColumnKeys::Integer,
     .Apply = [](TBranch& w, const QString& t) { w.SetBeginNumber(ReadInteger(t)); },
     .Relinks = true,
     .SortKey = 1},
    {.Kind = bpNumE,
     .Texts = {u"Номер конечного сопряжения", u"Конеч.", u"узел", 0, 1, 1, ColumnLeft, 1.2f},
     .Value = [](const TBranch& w) { return double(w.EndNumber()); },
     .Keys = TColumnKeys::Integer,
     .Apply = [](TBranch& w, const QString& t) { w.SetEndNumber(ReadInteger(t)); },
     .Relinks = true,
     .SortKey = 2},
    {.Kind = bpL,
     .Texts = {u"Длина выработки", u"Длина", u"[м]", 1, 1, 0, ColumnLeft, 1.2f},
     .Value = [](const TBranch& w) { return w.Length(); },
     .SortKey = 3},
    {.Kind = bpAngle,
     .Texts = {u"Угол наклона", u"Угол", u"[град]", 1, 1, 0, ColumnLeft, 1.0f},
     .Value = [](const TBranch& w) { return w.Angle(); },
     .SortKey = 4},
    {.Kind = bpRemark,
     .Texts = {u"Комментарий", u"Комментарий", u"", 0, 1, 1, ColumnLeft, 3.0f},
     .Value = NoValue,
     .Cell = TBranchCell::Text,
     .Text = [](const TBranch& w) { return w.Remark(); },
     .Edit = TBranchEdit::Text,
     .Keys = TColumnKeys::Any,
     .Apply = [](TBranch& w, const QString& t) { w.SetRemark(t); },
     .SortKey = 5},
    {.Kind = bpAirQ,
     .Texts = {u"Расход воздуха", u"Q", u"[м3/с]", 1, 1, 1, ColumnRight, 1.0f},
     .Value = [](const TBranch& w) { return w.AirFlow(); },
     .Keys = TColumnKeys::SignedDecimal,
     .Apply = [](TBranch& w, const QString& t) { w.SetAirFlow(ReadNumber(t)); }},
    {.Kind = bpFirePDiam,
     .Texts = {u"Диаметр п/о трубопровода", u"D трубы", u"[мм]", 0, 1, 1, ColumnRight, 1.2f},
     .Value = [](const TBranch& w) { return FireValue(w, [](const TWaterPipe& p) { return p.Diameter(); }); },
     .Cell = TBranchCell::FirePipe,
     .Edit = TBranchEdit::ValueWhileLaid,
     .Keys = TColumnKeys::Integer,
     .Apply = ApplyDiameter,
     .SortKey = 6},
    {.Kind = bpFirePWall,
     .Texts = {u"Толщина стенок п/о труб.", u"Стенки", u"[мм]", 0, 1, 1, ColumnRight, 1.2f},
     .Value = [](const TBranch& w) { return FireValue(w, [](const TWaterPipe& p) { return p.Wall(); }); },
     .Cell = TBranchCell::FirePipe,
     .Keys = TColumnKeys::Integer,
     .Apply = ApplyWall,
     .EditedWhileLaid = true,
     .SortKey = 7},
    {.Kind = bpFirePFromS,
     .Texts = {u"Расстояние от начального узла", u"От нач.у.", u"[м]", 1, 0, 1, ColumnRight, 1.4f},
     .Value =
         [](const TBranch& w) {
             // For length 200 and Begin() 0.25, this gives 50. w is captured by reference because
             // the lambda runs inside this call.
             return FireValue(w, [&w](const TWaterPipe& p) { return w.Length() * p.Begin(); });
         },
     .Cell = TBranchCell::FirePipe,
     .Apply = ApplyDistance<true>,
     .EditedWhileLaid = true},
    {.Kind = bpFirePFromE,
     .Texts = {u"Расстояние от конечного узла", u"От кон.у.", u"[м]", 1, 0, 1, ColumnRight, 1.4f},
     .Value =
         [](const TBranch& w) {
             // For End() 0.75 and length 200, this gives 50.
             return FireValue(w, [&w](const TWaterPipe& p) { return (1 - p.End()) * w.Length(); });
         },
     .Cell = TBranchCell::FirePipe,
     .Apply = ApplyDistance<false>,
     .EditedWhileLaid = true},
    {.Kind = bpFirePK,
     .Texts = {u"Коэф. местных сопротивлений", u"Коэф. R", u"", 2, 1, 1, ColumnRight, 1.4f},
     .Value = [](const TBranch& w) { return FireValue(w, [](const TWaterPipe& p) { return p.KoefR(); }); },
     .Cell = TBranchCell::FirePipe,
     .Apply =
         [](TBranch& w, const QString& t) {
             // Applied whenever the pipe exists, whether laid or not.
             if (TWaterPipe* fire = FirePipe(w))
                 fire->SetKoefR(ReadNumber(t));
         },
     .EditedWhileLaid = true,
     .SortKey = 8},
    // Seam and plan position show the name; their editor opens with 0 and
    // applies nothing: the equipment panel sets them.
    {.Kind = bpPLF,
     .Texts = {u"Позиция ПЛА", u"Позиция", u"ПЛА", 0, 1, 1, ColumnLeft, 1.0f},
     .Value = NoValue,
     .Cell = TBranchCell::Text,
     .Text = [](const TBranch& w) { return NameAt(w.Mine()->PLFPositions(), w.PLFIndex()); },
     .Apply = AppliesNothing,
     .EditedWhileLaid = true},
    {.Kind = bpLayer,
     .Texts = {u"Пласт", u"Пласт", u"", 0, 1, 1, ColumnLeft, 1.0f},
     .Value = NoValue,
     .Cell = TBranchCell::Text,
     .Text = [](const TBranch& w) { return NameAt(w.Mine()->Layers(), w.LayerIndex()); },
     .Apply = AppliesNothing,
     .EditedWhileLaid = true},
}};

// A kind added to its enum without a row leaves a row of kind 0 at its
// place: the build stops here.
template<class Row, std::size_t N> constexpr bool EveryKindHasItsRow(const std::array<Row, N>& rows)
{
    // Empty texts such as u"" still count as present; only a null pointer fails.
    for (std::size_t i = 0; i < N; ++i)
        if (std::size_t(rows[i].Kind) != i || !rows[i].Value || !rows[i].Texts.LongName ||
            !rows[i].Texts.Caption || !rows[i].Texts.Units)
            return false;
    return true;
}
static_assert(EveryKindHasItsRow(kUzelColumns), "a node column kind without its row");
static_assert(EveryKindHasItsRow(kBranchColumns), "a working column kind without its row");

// Text rows read Text(), so a missing one would be a null call.
constexpr bool TextRowsHaveText()
{
    for (const TBranchColumn& c : kBranchColumns)
        if ((c.Cell == TBranchCell::Text || c.Edit == TBranchEdit::Text) && !c.Text)
            return false;
    return true;
}
static_assert(TextRowsHaveText(), "a working text column without its text");

// An editable column without its edit is a forgotten one.
template<class Row, std::size_t N> constexpr bool EditableRowsApply(const std::array<Row, N>& rows)
{
    // Only Texts.Editable is checked. Rows that are not editable may still have an Apply.
    for (const Row& r : rows)
        if (r.Texts.Editable && !r.Apply)
            return false;
    return true;
}
// GCC does not fold the address of a function template's instance under the
// address sanitizer; there the column table test checks the same.
#ifndef __SANITIZE_ADDRESS__
static_assert(EditableRowsApply(kUzelColumns), "an editable node column that applies nothing");
static_assert(EditableRowsApply(kBranchColumns), "an editable working column that applies nothing");
#endif

// Columns that are not fire-pipe columns are always shown.
bool Shown(const TBranchColumn& Row, const TBranch& Working)
{
    return Row.Cell != TBranchCell::FirePipe || FirePipeLaid(Working);
}

} // namespace

// at() throws std::out_of_range for a kind beyond the table.
const TUzelColumn& UzelColumn(TUzelParam Kind)
{
    return kUzelColumns.at(Kind);
}

const TBranchColumn& BranchColumn(TBranchParam Kind)
{
    return kBranchColumns.at(Kind);
}

// Returns null outside 0..upCount-1; callers then use 0.
const TUzelColumn* FindUzelColumn(int Param)
{
    return Param >= 0 && Param < upCount ? &kUzelColumns[std::size_t(Param)] : nullptr;
}

const TBranchColumn* FindBranchColumn(int Param)
{
    return Param >= 0 && Param < bpCount ? &kBranchColumns[std::size_t(Param)] : nullptr;
}

// Integer and Decimal differ only in the flag passed to FilterNumberKey. SignedDecimal also passes
// "-". Any returns every key unchanged.
QChar FilterColumnKey(TColumnKeys Keys, QChar Key)
{
    switch (Keys) {
    case TColumnKeys::Integer: return FilterNumberKey(Key, false);
    case TColumnKeys::Decimal: return FilterNumberKey(Key, true);
    case TColumnKeys::SignedDecimal: return FilterNumberKey(Key, true, QStringLiteral("-"));
    case TColumnKeys::Any: return Key;
    }
    return Key;
}

// Result columns and unknown params have no sort key and give -1.
int ColumnSortKey(TColumnGroup Group, int Param)
{
    switch (Group) {
    case TColumnGroup::Uzel:
        if (const TUzelColumn* row = FindUzelColumn(Param))
            return row->SortKey;
        return -1;
    case TColumnGroup::Branch:
        if (const TBranchColumn* row = FindBranchColumn(Param))
            return row->SortKey;
        return -1;
    case TColumnGroup::HydroBranch:
        return -1;
    }
    return -1;
}

// An unknown param reads as 0.
double GetUzelParam(const TUzel& Node, int Param)
{
    const TUzelColumn* row = FindUzelColumn(Param);
    return row ? row->Value(Node) : 0;
}

double GetBranchParam(const TBranch& Working, int Param)
{
    const TBranchColumn* row = FindBranchColumn(Param);
    return row ? row->Value(Working) : 0;
}

// Every node column is numeric.
QString UzelCellText(const TUzel& Node, const TColumnInfo& Column)
{
    return FormatNumber(GetUzelParam(Node, Column.Param), Column.Decimals);
}

// An unknown param shows 0 in the column's decimals. A fire-pipe cell is empty while the pipe is
// not laid.
QString BranchCellText(const TBranch& Working, const TColumnInfo& Column)
{
    const TBranchColumn* row = FindBranchColumn(Column.Param);
    if (!row)
        return FormatNumber(0, Column.Decimals);
    switch (row->Cell) {
    case TBranchCell::Text:
        return row->Text(Working);
    case TBranchCell::FirePipe:
        if (!FirePipeLaid(Working))
            return QString();
        break;
    case TBranchCell::Number:
        break;
    }
    return FormatNumber(row->Value(Working), Column.Decimals);
}

namespace {

// Returns two texts: the lowest and the highest value in the column's decimals. Objects the
// callback refuses and non-finite values are skipped. For -3.25, 10 and 7 with one decimal, the
// two texts are the formatted -3.25 and 10. If no object counts, the list is empty.
template<class Value>
QStringList ExtremeTexts(const TMineObjectList& Objects, const TColumnInfo& Column, Value&& ValueOf)
{
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    bool any = false;
    for (const TMineObject* o : Objects) {
        double v = 0;
        if (!ValueOf(*o, v) || !std::isfinite(v))
            continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        any = true;
    }
    if (!any)
        return {};
    return {FormatNumber(lo, Column.Decimals), FormatNumber(hi, Column.Decimals)};
}

} // namespace

// Every node counts.
QStringList WidestUzelCellTexts(const TMineObjectList& Nodes, const TColumnInfo& Column)
{
    return ExtremeTexts(Nodes, Column, [&](const TMineObject& o, double& v) {
        v = GetUzelParam(static_cast<const TUzel&>(o), Column.Param);
        return true;
    });
}

// Text columns give no candidates. Fire-pipe rows skip workings without a laid pipe, and an
// unknown param counts each working as 0.
QStringList WidestBranchCellTexts(const TMineObjectList& Workings, const TColumnInfo& Column)
{
    const TBranchColumn* row = FindBranchColumn(Column.Param);
    if (row && row->Cell == TBranchCell::Text)
        return {};
    return ExtremeTexts(Workings, Column, [&](const TMineObject& o, double& v) {
        const auto& w = static_cast<const TBranch&>(o);
        if (row && !Shown(*row, w))
            return false;
        v = row ? row->Value(w) : 0;
        return true;
    });
}

// Every node column edits as a number; an unknown param opens with 0.
QString UzelEditText(const TUzel& Node, int Param)
{
    return FloatToStr(GetUzelParam(Node, Param));
}

// Only ValueWhileLaid opens empty when the pipe is not laid. Other value rows show their value
// even then.
QString BranchEditText(const TBranch& Working, int Param)
{
    const TBranchColumn* row = FindBranchColumn(Param);
    if (!row)
        return FloatToStr(0);
    switch (row->Edit) {
    case TBranchEdit::Text:
        return row->Text(Working);
    case TBranchEdit::ValueWhileLaid:
        if (!FirePipeLaid(Working))
            return QString();
        break;
    case TBranchEdit::Value:
        break;
    }
    return FloatToStr(row->Value(Working));
}
