/*
 * Keeps the per-column records of the node, working and result grids: which kind each grid column
 * shows, its texts and flags, its width and whether it is visible. TColumnArray holds one record
 * per kind of its group; InitColumns and InitColumnCaptions fill it from the kind tables, and
 * MoveRecord and ColumnMoved reorder it as the grid does. Model files keep only kind, width and
 * visibility per record. The per-version table of layouts tells ReadColumnRecords and
 * WriteColumnRecords how many records each group has in a file, how large a record is, and how
 * older orders are mapped onto the current one.
 */
#include "model/document/ColumnModel.h"

#include "model/base/ByteStream.h"
#include "model/document/ColumnValues.h"
#include "model/mine/FormatVersions.h"

#include <algorithm>
#include <array>

namespace {

// Result-grid texts, indexed by THydroBranchParam in enum order. Every row is sortable, none is
// editable, and each has a width factor of 0.
const auto kHydroTexts = std::to_array<TColumnTexts>({
    {u"Номер выработки", u"Ветвь", u"", 0, 1, 0, ColumnLeft, 0.0f},
    {u"Номер начального узла", u"Начал.", u"узел", 0, 1, 0, ColumnLeft, 0.0f},
    {u"Номер конечного узла", u"Конеч.", u"узел", 0, 1, 0, ColumnLeft, 0.0f},
    {u"Длина участка трубопровода", u"Длина", u"[м]", 1, 1, 0, ColumnRight, 0.0f},
    {u"Коэф. местн. сопротивления (K)", u"K", u"", 2, 1, 0, ColumnRight, 0.0f},
    {u"Длина участка * K", u"Длина*K", u"[м]", 1, 1, 0, ColumnRight, 0.0f},
    {u"Угол наклона", u"Угол", u"[град]", 1, 1, 0, ColumnRight, 0.0f},
    {u"Расход воды на участке (Q)", u"Q", u"[м3/ч]", 2, 1, 0, ColumnRight, 0.0f},
    {u"Скорость движения воды", u"V", u"[м/с]", 1, 1, 0, ColumnRight, 0.0f},
    {u"Диаметр трубы", u"D", u"[мм]", 1, 1, 0, ColumnRight, 0.0f},
    {u"Гидравлический уклон (100i)", u"100i", u"[м]", 2, 1, 0, ColumnRight, 0.0f},
    {u"Потери на участке (R)", u"R", u"[c2/м5]", 2, 1, 0, ColumnRight, 0.0f},
    {u"Разность высотных отметок", u"dZ", u"[м]", 2, 1, 0, ColumnRight, 0.0f},
    {u"Давление в начальном узле", u"P н.", u"[м]", 2, 1, 0, ColumnRight, 0.0f},
    {u"Давление в конечном узле", u"P к.", u"[м]", 2, 1, 0, ColumnRight, 0.0f},
    {u"Комментарий", u"Комментарий", u"", 0, 1, 0, ColumnLeft, 0.0f},
    {u"Потери напора", u"Потери P", u"[м]", 2, 1, 0, ColumnRight, 0.0f},
});
// Only the row count is checked, so the rows must also be kept in the enum's order by hand.
static_assert(kHydroTexts.size() == hbpCount, "one row of texts per result column kind");

// The texts of a kind below the group's count.
const TColumnTexts& TextsOf(TColumnGroup group, std::uint8_t param)
{
    // Node and working texts come from the column tables in ColumnValues; result texts come from
    // this file.
    switch (group) {
    case TColumnGroup::Uzel: return UzelColumn(TUzelParam(param)).Texts;
    case TColumnGroup::Branch: return BranchColumn(TBranchParam(param)).Texts;
    case TColumnGroup::HydroBranch: return kHydroTexts[param];
    }
    // Reached only for a group value outside the three enumerators.
    return kHydroTexts[param];
}

// The one table of how each format version keeps its column records. Versions
// 6 and 7 hold fourteen working records in array order, like 17; a version
// after 17 holds a record of every kind there is.
const std::array<TColumnFileLayout, FormatVersionCount> kColumnLayouts = [] {
    // Built once by an immediately called lambda. Each version starts from the struct defaults
    // (6-byte records, full counts) and then overrides them. Version 5 gives 76-byte records, 4
    // node records, 7 working records taken by kind and 16 result records. Version 10 gives 6-byte
    // records, 4 node records, 12 working records by kind and 17 result records.
    std::array<TColumnFileLayout, FormatVersionCount> t{};
    for (int v = 0; v < FormatVersionCount; ++v) {
        TColumnFileLayout& l = t[size_t(v)];
        // The counts are fixed explicitly up to version 17, so these versions keep 4, 14 and 17
        // whatever the enum counts become.
        if (v <= 17) {
            l.UzelCount = 4;
            l.BranchCount = 14;
            l.HydroCount = 17;
        }
        if (v <= 5) {
            l.RecordSize = TColumnInfo::OldStoredSize;
            l.BranchCount = v == 5 ? 7 : 6;
            l.BranchByKind = true;
            l.MoveRemarkLast = true;
            l.HydroCount = 16;
        } else if (v <= 7) {
            l.BranchCount = 14;
            l.HydroCount = 16;
            l.MoveDeltaPAfterP2 = true;
        } else if (v <= 16) {
            l.BranchCount = 12;
            l.BranchByKind = true;
        }
    }
    return t;
}();

// The three fields a file keeps for a record, held apart until the whole group has been read.
struct TStoredColumn {
    std::uint8_t Param;
    std::int32_t Width;
    std::uint8_t Visible;
};

// The field order is Param (1 byte), Width (4 bytes), Visible (1 byte), 6 bytes in all. A 76-byte
// record therefore skips 70 more bytes.
TStoredColumn ReadStored(TByteReader& stream, int recordSize)
{
    stream.Require(recordSize);
    TStoredColumn c;
    c.Param = stream.ReadU8();
    c.Width = stream.ReadI32();
    c.Visible = stream.ReadU8();
    // The texts and flags of the long form are rebuilt from the parameter.
    stream.Skip(recordSize - TColumnInfo::StoredSize);
    return c;
}

// Writes the same 6-byte order that ReadStored reads; only the short form is ever written.
void WriteStored(TByteWriter& stream, const TColumnInfo& c)
{
    stream.WriteU8(c.Param);
    stream.WriteI32(c.Width);
    stream.WriteU8(c.Visible);
}

// The stored records in array order, the rest as they were.
void TakeInOrder(TColumnArray& into, const std::vector<TStoredColumn>& stored)
{
    // Stops at the shorter of the two. Extra stored records are dropped, and records beyond the
    // stored ones keep the copy's values. Params are taken unchecked; a bad or repeated one is
    // caught by Commit.
    for (size_t i = 0; i < stored.size() && int(i) < into.Count(); ++i) {
        TColumnInfo& c = into[int(i)];
        c.Param = stored[i].Param;
        c.Width = stored[i].Width;
        c.Visible = stored[i].Visible;
    }
}

// The length of the whole group is required before the first record is read.
std::vector<TStoredColumn> ReadGroup(TByteReader& stream, int count, int recordSize)
{
    stream.RequireRecords(count, recordSize);
    std::vector<TStoredColumn> stored;
    stored.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        stored.push_back(ReadStored(stream, recordSize));
    return stored;
}

// Captions are rebuilt first so that the texts follow the new params. If the candidate fails
// IsSane it is dropped and the target keeps its previous records.
void Commit(TColumnArray& target, TColumnArray& candidate)
{
    candidate.InitColumnCaptions();
    if (candidate.IsSane())
        target = candidate;
}

} // namespace

// Returns 0 for a group value outside the enumerators.
int ColumnCount(TColumnGroup group)
{
    switch (group) {
    case TColumnGroup::Uzel: return upCount;
    case TColumnGroup::Branch: return bpCount;
    case TColumnGroup::HydroBranch: return hbpCount;
    }
    return 0;
}

// One character is one UTF-16 unit, so "-99999" measures 42.
int PlainTextWidth(const QString& text)
{
    return 7 * int(text.size());
}

EColumnRangeError::EColumnRangeError(const QString& className)
    // what() carries the text too: the error box shows it.
    : std::out_of_range((className + QStringLiteral(": выход за границы массива")).toStdString()),
      m_message(className + QStringLiteral(": выход за границы массива"))
{
}

// m_group is declared before m_records, so both are set before InitColumns reads Count(). Widths
// stay 0 until ComputeColumnWidths runs.
TColumnArray::TColumnArray(TColumnGroup group) : m_group(group), m_records(size_t(ColumnCount(group)))
{
    InitColumns();
    InitColumnCaptions();
}

void TColumnArray::InitColumns()
{
    for (int i = 0; i < Count(); ++i) {
        m_records[size_t(i)].Param = std::uint8_t(i);
        m_records[size_t(i)].Visible = 1;
    }
}

// A param at or above Count() is skipped so TextsOf never indexes past its table. That record
// keeps its previous texts.
void TColumnArray::InitColumnCaptions()
{
    for (TColumnInfo& c : m_records) {
        if (c.Param >= Count())
            continue; // left for IsSane to refuse
        const TColumnTexts& t = TextsOf(m_group, c.Param);
        c.LongName = QString::fromUtf16(t.LongName);
        c.Caption = QString::fromUtf16(t.Caption);
        const QString units = QString::fromUtf16(t.Units);
        // An empty Units text leaves the line empty, so it adds no width in ComputeColumnWidths.
        c.UnitsLine = units.isEmpty() ? QString() : QStringLiteral("\r\n") + units;
        c.Decimals = t.Decimals;
        c.Sortable = t.Sortable;
        c.Editable = t.Editable;
        c.Alignment = t.Alignment;
        c.WidthFactor = t.WidthFactor;
    }
}

// With PlainTextWidth: "-99999" is 42, the caption "Длина" is 35 and "\r\n[м]" is 35, so the width
// is 42 + 4 = 46.
void TColumnArray::ComputeColumnWidths(const TTextWidthFunc& textWidth)
{
    const int number = textWidth(QStringLiteral("-99999"));
    for (TColumnInfo& c : m_records) {
        const bool comment = (m_group == TColumnGroup::Branch && c.Param == bpRemark) ||
                             (m_group == TColumnGroup::HydroBranch && c.Param == hbpRemark);
        if (comment)
            c.Width = 200;
        else
            c.Width = std::max({number, textWidth(c.Caption), textWidth(c.UnitsLine)}) + 4;
    }
}

// With visible flags 1,0,1,1, position 1 is reached at i = 2 and returns 2. Position 3 returns -1
// because only three records are visible.
int TColumnArray::ColumnIndex(int position, const QString& className) const
{
    if (position < 0 || position >= Count())
        throw EColumnRangeError(className);
    int seen = 0;
    for (int i = 0; i < Count(); ++i)
        if (m_records[size_t(i)].Visible && ++seen == position + 1)
            return i;
    return -1;
}

// Returns the first record of that kind, or -1 if there is none.
int TColumnArray::IndexOfParam(int param) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_records[size_t(i)].Param == param)
            return i;
    return -1;
}

int TColumnArray::VisibleCount() const
{
    return int(std::count_if(m_records.begin(), m_records.end(),
                             [](const TColumnInfo& c) { return c.Visible != 0; }));
}

// Given records A B C D E, moving 1 to 3 gives A C D B E, and moving 3 to 1 gives A D B C E. An
// index of -1 from ColumnIndex or IndexOfParam falls into the early return and changes nothing.
void TColumnArray::MoveRecord(int from, int to)
{
    if (from < 0 || to < 0 || from >= Count() || to >= Count() || from == to)
        return;
    const auto first = m_records.begin();
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
}

// Grid columns start at 1 after the fixed column 0, hence the minus one. An out-of-range position
// throws before anything moves.
void TColumnArray::ColumnMoved(int fromColumn, int toColumn)
{
    const int a = ColumnIndex(fromColumn - 1);
    const int b = ColumnIndex(toColumn - 1);
    MoveRecord(a, b);
}

// seen has Count() entries. The range test comes first, so seen is never indexed with an
// out-of-range param. A repeated param or a width outside 0..MaxWidth also fails.
bool TColumnArray::IsSane() const
{
    std::vector<bool> seen(m_records.size(), false);
    for (const TColumnInfo& c : m_records) {
        if (c.Param >= Count() || seen[c.Param] || c.Width < 0 || c.Width > MaxWidth)
            return false;
        seen[c.Param] = true;
    }
    return true;
}

// Only the first record of that kind changes; its place and texts stay as they were.
bool TColumnArray::ReplaceByKind(std::uint8_t param, std::int32_t width, std::uint8_t visible)
{
    const int i = IndexOfParam(param);
    if (i < 0)
        return false;
    m_records[size_t(i)].Width = width;
    m_records[size_t(i)].Visible = visible;
    return true;
}

// Versions below 0 read as 0, and versions above the current one read as the current one.
const TColumnFileLayout& ColumnFileLayout(int version)
{
    return kColumnLayouts.at(size_t(std::clamp(version, 0, CurrentFormatVersion)));
}

void ReadColumnRecords(TByteReader& stream, int version, TColumnArray& uzels,
                       TColumnArray& branches, TColumnArray& hydro)
{
    const TColumnFileLayout& layout = ColumnFileLayout(version);
    // All records are read before any group changes, so a short body leaves
    // every group at its defaults.
    const auto storedUzels = ReadGroup(stream, layout.UzelCount, layout.RecordSize);
    const auto storedBranches = ReadGroup(stream, layout.BranchCount, layout.RecordSize);
    const auto storedHydro = ReadGroup(stream, layout.HydroCount, layout.RecordSize);

    // Each group is edited on a copy and committed separately, so a bad group does not affect the
    // others.
    TColumnArray u = uzels;
    TakeInOrder(u, storedUzels);
    Commit(uzels, u);

    TColumnArray b = branches;
    // In by-kind files, any param out of range or repeated makes the whole working group keep its
    // defaults. Kinds absent from the file keep their default place, width and visibility.
    if (layout.BranchByKind) {
        std::vector<bool> seen(size_t(b.Count()), false);
        bool sane = true;
        for (const TStoredColumn& s : storedBranches) {
            if (s.Param >= b.Count() || seen[s.Param]) {
                sane = false;
                break;
            }
            seen[s.Param] = true;
            b.ReplaceByKind(s.Param, s.Width, s.Visible);
        }
        // The remark record goes to the last visible index. If nothing is visible, last stays -1
        // and MoveRecord ignores the call.
        if (sane && layout.MoveRemarkLast) {
            int last = -1;
            for (int i = b.Count() - 1; i >= 0 && last < 0; --i)
                if (b[i].Visible)
                    last = i;
            b.MoveRecord(b.IndexOfParam(bpRemark), last);
        }
        if (sane)
            Commit(branches, b);
    } else {
        TakeInOrder(b, storedBranches);
        Commit(branches, b);
    }

    TColumnArray h = hydro;
    TakeInOrder(h, storedHydro);
    // With 16 stored records, the last record is still the copy's. It is replaced by the head-loss
    // record found in the incoming hydro array.
    if (layout.HydroCount < h.Count()) {
        // The head-loss record is the default one, at the end.
        const int deltaP = hydro.IndexOfParam(hbpDeltaP);
        if (deltaP >= 0)
            h[h.Count() - 1] = hydro[deltaP];
    }
    // Say P к. is at 14, a visible remark at 15 and head loss at 16. The target is 15, and the
    // result is P к., head loss, remark.
    if (layout.MoveDeltaPAfterP2 && h.IsSane()) {
        const int p2 = h.IndexOfParam(hbpP2);
        int target = h.Count() - 1;
        // The bound Count()-1 keeps the head-loss record itself from being chosen. If nothing
        // after P к. is visible, the target is the last index and the move does nothing.
        for (int i = p2 + 1; i < h.Count() - 1; ++i)
            if (h[i].Visible) {
                target = i;
                break;
            }
        h.MoveRecord(h.Count() - 1, target);
    }
    Commit(hydro, h);
}

void WriteColumnRecords(TByteWriter& stream, int version, const TColumnArray& uzels,
                        const TColumnArray& branches, const TColumnArray& hydro)
{
    // Layouts of version 5 and below use 76-byte records and throw here.
    const TColumnFileLayout& layout = ColumnFileLayout(version);
    if (layout.RecordSize != TColumnInfo::StoredSize)
        throw std::logic_error("column records are written only in the short form");
    for (const TColumnInfo& c : uzels.Records())
        WriteStored(stream, c);
    for (const TColumnInfo& c : branches.Records())
        if (layout.BranchCount == branches.Count() || (c.Param != bpPLF && c.Param != bpLayer))
            WriteStored(stream, c);
    for (const TColumnInfo& c : hydro.Records())
        if (layout.HydroCount == hydro.Count() || c.Param != hbpDeltaP)
            WriteStored(stream, c);
}
