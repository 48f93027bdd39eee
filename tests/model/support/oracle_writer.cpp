// Writes an OracleMine as a ".tnv" file of any format version, record by
// record, from the record tables alone. Only the little-endian primitives come
// from the program (TByteWriter); every layout decision is made here.
#include "tests/model/support/oracle_mine.h"

#include "model/base/ByteStream.h"
#include "model/base/Cp1251.h"
#include "model/base/Numbers.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace {

// One signature per format version, indexed by version number; OracleVersionGuid parses an entry
// after CheckVersion, and OracleWriteTnv puts it in the first 16 bytes of the file. The version
// also decides whether the body after it is stored raw or deflated.
const char* const kVersionGuids[kOracleVersionCount] = {
    "{B7B2D26C-EC41-4909-A199-A17BE650F09F}", "{7F035BEC-30A0-4CFA-97CF-42B0B09481C2}",
    "{2E8F6CD2-281D-4C43-A712-ADE8577C58D0}", "{877C45EF-A4B0-4430-8ACA-E86F8DCE8C13}",
    "{588FC56A-2E60-40C4-9CA9-9180A87BE951}", "{3E588047-D28F-471C-84E1-95E8AAFB1C59}",
    "{0E60A940-79DC-4721-A2AE-C9E2E9044FBB}", "{F278F03D-3AE2-4F1D-9E5D-EDAB7D066BD8}",
    "{CB631D47-AC9A-4215-8B00-6A5C9FB73F05}", "{DDF42822-82E7-47C0-BA15-3D61DFAF5375}",
    "{C5EE6D6C-6315-4D62-B16F-C85BCD9F1C6B}", "{AD985F71-D6E9-45A5-9A59-57F5806B611C}",
    "{DABC92AB-ABEC-477E-B4F3-522BC22CEB31}", "{0C09CE98-7D3C-4562-AA1F-F7A50A9973CD}",
    "{8E3402EC-2434-4BDB-961D-C2C5981C343B}", "{48C10D67-7FAB-4A2D-9E37-2F9BDA0F3900}",
    "{1E64E5D5-E19E-4897-9EA9-2C90440F77C4}", "{C45849EC-A856-4442-8318-F781B1A5D868}",
};

// Texts of a column record as the oldest files stored them (76 bytes); the
// reader rebuilds them from the parameter, so they only make the file real.
struct ColumnText {
    // Written by WriteColumn into a 30-character slot, so a longer name is cut to its first 30
    // CP1251 bytes.
    const char16_t* longName;
    // Goes into a 15-character slot, cut the same way.
    const char16_t* caption;
    const char16_t* units; // after CR LF; empty: no units line
    // The three flag bytes follow the strings in this order.
    std::uint8_t decimals;
    std::uint8_t sortable;
    std::uint8_t editable;
    // The record ends with this four-byte value: 6 bytes of param, width and visible, plus 31 + 16
    // + 16 bytes of strings, 3 flag bytes and 4 give the 76 bytes.
    std::int32_t alignment;
};

// Indexed by a node column's param, so param 0 to 3 finds its texts here; any higher param gets
// empty texts from WriteColumn.
const ColumnText kNodeTexts[4] = {
    {u"Номер сопряжения", u"Узел", u"", 0, 1, 1, 0},
    {u"Координата X", u"Х", u"[м]", 1, 1, 1, 2},
    {u"Координата Y", u"Y", u"[м]", 1, 1, 1, 2},
    {u"Координата Z", u"Z", u"[м]", 1, 1, 1, 2},
};

// Indexed by a working column's param from 0 to 13; kBranchPLF and kBranchLayer point at the last
// two rows.
const ColumnText kWorkingTexts[14] = {
    {u"Номер выработки", u"Ветвь", u"", 0, 1, 1, 0},
    {u"Номер начального сопряжения", u"Начал.", u"узел", 0, 1, 1, 0},
    {u"Номер конечного сопряжения", u"Конеч.", u"узел", 0, 1, 1, 0},
    {u"Длина выработки", u"Длина", u"[м]", 1, 1, 0, 0},
    {u"Угол наклона", u"Угол", u"[град]", 1, 1, 0, 0},
    {u"Комментарий", u"Комментарий", u"", 0, 1, 1, 0},
    {u"Расход воздуха", u"Q", u"[м3/с]", 1, 1, 1, 2},
    {u"Диаметр п/о трубопровода", u"D трубы", u"[мм]", 0, 1, 1, 2},
    {u"Толщина стенок п/о труб.", u"Стенки", u"[мм]", 0, 1, 1, 2},
    {u"Расстояние от начального узла", u"От нач.у.", u"[м]", 1, 0, 1, 2},
    {u"Расстояние от конечного узла", u"От кон.у.", u"[м]", 1, 0, 1, 2},
    {u"Коэф. местных сопротивлений", u"Коэф. R", u"", 2, 1, 1, 2},
    {u"Позиция ПЛА", u"Позиция", u"ПЛА", 0, 1, 1, 0},
    {u"Пласт", u"Пласт", u"", 0, 1, 1, 0},
};

// Indexed by a result column's param from 0 to 16; kResultDeltaP points at the last row.
const ColumnText kResultTexts[17] = {
    {u"Номер выработки", u"Ветвь", u"", 0, 1, 0, 0},
    {u"Номер начального узла", u"Начал.", u"узел", 0, 1, 0, 0},
    {u"Номер конечного узла", u"Конеч.", u"узел", 0, 1, 0, 0},
    {u"Длина участка трубопровода", u"Длина", u"[м]", 1, 1, 0, 2},
    {u"Коэф. местн. сопротивления (K)", u"K", u"", 2, 1, 0, 2},
    {u"Длина участка * K", u"Длина*K", u"[м]", 1, 1, 0, 2},
    {u"Угол наклона", u"Угол", u"[град]", 1, 1, 0, 2},
    {u"Расход воды на участке (Q)", u"Q", u"[м3/ч]", 2, 1, 0, 2},
    {u"Скорость движения воды", u"V", u"[м/с]", 1, 1, 0, 2},
    {u"Диаметр трубы", u"D", u"[мм]", 1, 1, 0, 2},
    {u"Гидравлический уклон (100i)", u"100i", u"[м]", 2, 1, 0, 2},
    {u"Потери на участке (R)", u"R", u"[c2/м5]", 2, 1, 0, 2},
    {u"Разность высотных отметок", u"dZ", u"[м]", 2, 1, 0, 2},
    {u"Давление в начальном узле", u"P н.", u"[м]", 2, 1, 0, 2},
    {u"Давление в конечном узле", u"P к.", u"[м]", 2, 1, 0, 2},
    {u"Комментарий", u"Комментарий", u"", 0, 1, 0, 0},
    {u"Потери напора", u"Потери P", u"[м]", 2, 1, 0, 2},
};

// Params of the two working columns that versions 8 to 16 leave out of the column list.
constexpr std::uint8_t kBranchPLF = 12;
constexpr std::uint8_t kBranchLayer = 13;
// Param of the result column that versions before 8 leave out.
constexpr std::uint8_t kResultDeltaP = 16;

// Carries the target version, the byte buffer of the body and an optional layout. Every Write
// function takes it, tests e.v to decide which fields exist, and opens Spans so the layout maps
// each region of the body to a record.
class Emitter {
public:
    // With a null layout the bytes are the same, but Span records nothing and m_depth stays 0.
    Emitter(int version, OracleLayout* layout) : v(version), m_layout(layout) {}

    // Records the bytes written while it lives as one span.
    class Span {
    public:
        // Opens a span at the current end of the buffer with size 0 and the current depth, then
        // raises the depth so spans opened while this one lives nest one level below it.
        Span(Emitter& e, const QString& kind, const QString& label) : m_e(e)
        {
            if (!e.m_layout)
                return;
            // The index is kept rather than a pointer, because later push_backs can reallocate the
            // span vector.
            m_index = e.m_layout->spans.size();
            e.m_layout->spans.push_back(OracleSpan{e.w.Size(), 0, e.m_depth, kind, label});
            ++e.m_depth;
        }
        // Closes the span by measuring what was written since it opened. Spans are scoped objects
        // and close in reverse order, so the depth falls back to the parent's level.
        ~Span()
        {
            if (!m_e.m_layout)
                return;
            --m_e.m_depth;
            OracleSpan& s = m_e.m_layout->spans[m_index];
            s.size = m_e.w.Size() - s.offset;
        }
        Span(const Span&) = delete;
        Span& operator=(const Span&) = delete;

    private:
        Emitter& m_e;
        size_t m_index = 0;
    };

    const int v;
    // The whole body; span offsets are positions in this buffer, not in the file.
    TByteWriter w;

    void Str(const QString& s) { w.WriteStreamString(s); }
    // Two extended values and then four zero bytes, used for label and caption offsets from
    // version 10 on.
    void Offset(const OraclePoint& p)
    {
        w.WriteExtended(p.x);
        w.WriteExtended(p.y);
        w.WriteZeros(4);
    }
    // Length byte and the characters, padded to `capacity` characters.
    void ShortString(const QString& s, int capacity)
    {
        // The slot always takes capacity + 1 bytes. With capacity 15, a 5-character text writes
        // length 5, its 5 bytes and 10 zeros; a 20-character text is cut to 15 and writes no
        // padding.
        const QByteArray bytes = StringToCp1251(s).left(capacity);
        w.WriteU8(std::uint8_t(bytes.size()));
        w.WriteBytes(bytes);
        w.WriteZeros(capacity - bytes.size());
    }

private:
    OracleLayout* m_layout;
    // Nesting level given to the next span opened.
    int m_depth = 0;
};

// Unwraps an optional field that the chosen version needs. If the document leaves it unset,
// writing stops with a logic_error naming the field instead of inventing a value.
template <typename T>
const T& Need(const std::optional<T>& value, const char* what)
{
    if (!value)
        throw std::logic_error(std::string("oracle writer: unset field ") + what);
    return *value;
}

// Every version writes param, width and visible. Versions before 6 go on to fill the 76-byte
// record from the text table that the column's param selects. `index` counts only the columns that
// are written and is used only in the span label.
void WriteColumn(Emitter& e, const OracleColumn& c, const ColumnText* texts, int textCount,
                 const QString& kind, int index)
{
    Emitter::Span span(e, kind, QStringLiteral("%1 %2: param %3").arg(kind).arg(index).arg(c.param));
    e.w.WriteU8(c.param);
    e.w.WriteI32(Need(c.width, "column width"));
    e.w.WriteU8(c.visible);
    if (e.v >= 6)
        return;
    // The rest of the 76-byte record: long name [30], caption [15], units line
    // [15], decimals, sortable, editable, alignment.
    const ColumnText t = c.param < textCount ? texts[c.param] : ColumnText{u"", u"", u"", 0, 0, 0, 0};
    const QString units = QString::fromUtf16(t.units);
    e.ShortString(QString::fromUtf16(t.longName), 30);
    e.ShortString(QString::fromUtf16(t.caption), 15);
    // Units sit on a second line. "[м]" becomes CR LF plus 3 characters, 5 in all, while empty
    // units leave a length byte of 0 and 15 zeros.
    e.ShortString(units.isEmpty() ? QString() : QStringLiteral("\r\n") + units, 15);
    e.w.WriteU8(t.decimals);
    e.w.WriteU8(t.sortable);
    e.w.WriteU8(t.editable);
    e.w.WriteI32(t.alignment);
}

// Writes every node column, then the working and result columns the version has. Each group
// numbers its span labels from 0, counting only the columns it keeps.
void WriteColumns(Emitter& e, const OracleDocument& d)
{
    Emitter::Span span(e, QStringLiteral("columns"), QStringLiteral("column records"));
    for (size_t i = 0; i < d.nodeColumns.size(); ++i)
        WriteColumn(e, d.nodeColumns[i], kNodeTexts, 4, QStringLiteral("node-column"), int(i));

    int index = 0;
    for (const OracleColumn& c : d.workingColumns) {
        bool keep = true;
        // Example: version 4 keeps params 0 to 5, version 5 adds param 6, and version 10 drops
        // params 12 and 13.
        if (e.v < 6)
            // Choice: the six oldest kinds are number .. comment; air flow
            // is the seventh (version 5).
            keep = c.param <= 5 || (e.v >= 5 && c.param == 6);
        else if (e.v >= 8 && e.v <= 16)
            keep = c.param != kBranchPLF && c.param != kBranchLayer;
        // Versions 6 and 7 and 17 keep all fourteen.
        if (keep)
            WriteColumn(e, c, kWorkingTexts, 14, QStringLiteral("working-column"), index++);
    }

    // The numbering starts again for result columns.
    index = 0;
    for (const OracleColumn& c : d.resultColumns) {
        if (e.v < 8 && c.param == kResultDeltaP)
            continue; // sixteen result columns before version 8
        WriteColumn(e, c, kResultTexts, 17, QStringLiteral("result-column"), index++);
    }
}

// Colour mode byte, dummyZ as four bytes, the file-only byte, and from version 15 on the
// projected-pipes flag.
void WriteViewSettings(Emitter& e, const OracleDocument& d)
{
    Emitter::Span span(e, QStringLiteral("view-settings"), QStringLiteral("view settings"));
    e.w.WriteU8(d.branchColorMode);
    e.w.WriteI32(d.dummyZ);
    // Choice: the byte only the file uses is written as the document holds
    // it (non-zero in the rich document), and a reader is expected to keep it.
    e.w.WriteU8(d.fileOnlyByte);
    if (e.v >= 15)
        e.w.WriteU8(d.useProjectedPipes);
}

// Seams and plan positions share one record layout. Only a plan position adds the `extra` value at
// the end.
void WriteLayer(Emitter& e, const OracleLayer& l, bool plan, int index)
{
    Emitter::Span span(e, plan ? QStringLiteral("plan-position") : QStringLiteral("seam"),
                       QStringLiteral("%1 %2 \"%3\"")
                           .arg(plan ? QStringLiteral("plan position") : QStringLiteral("seam"))
                           .arg(index)
                           .arg(l.name));
    e.w.WriteBool(l.visible);
    e.Str(l.name);
    e.w.WriteU32(l.color);
    if (plan)
        e.w.WriteI32(l.extra);
}

// A node starts with number, 3-D and 2-D coordinates and the surface flag. Later versions append
// fields in order: 3 adds the moved flag, 7 label-hidden, 10 two label offsets, 11 result-shown.
void WriteNode(Emitter& e, const OracleNode& n, int index)
{
    Emitter::Span span(e, QStringLiteral("node-record"),
                       QStringLiteral("node %1 #%2").arg(index).arg(n.number));
    e.w.WriteI32(n.number);
    e.w.WriteDouble(n.x);
    e.w.WriteDouble(n.y);
    e.w.WriteDouble(n.z);
    e.w.WriteSingle(n.x2d);
    e.w.WriteSingle(n.y2d);
    e.w.WriteBool(n.surface);
    if (e.v >= 3)
        e.w.WriteBool(n.movedOnSchema);
    if (e.v >= 7)
        e.w.WriteU8(n.labelHidden);
    if (e.v >= 10) {
        e.Offset(n.numberLabelOffset);
        e.Offset(n.resultLabelOffset);
    }
    if (e.v >= 11)
        e.w.WriteBool(n.resultShown);
}

// Checks the table sizes before writing any of its fields. With np = 2 and nq = 3 it writes model,
// the two counts, then 2 pin, 2 plock, 3 q and 6 pout doubles.
void WriteCharacter(Emitter& e, const OracleReducerCharacter& c)
{
    Emitter::Span span(e, QStringLiteral("reducer-character"),
                       QStringLiteral("characteristic %1 x %2").arg(c.np).arg(c.nq));
    if (c.np < 0 || c.nq < 0 || c.pin.size() != size_t(c.np) || c.plock.size() != size_t(c.np) ||
        c.q.size() != size_t(c.nq) || c.pout.size() != size_t(c.np) * size_t(c.nq))
        throw std::logic_error("oracle writer: characteristic sizes disagree");
    e.Str(c.model);
    e.w.WriteI32(c.np);
    e.w.WriteI32(c.nq);
    for (double x : c.pin)
        e.w.WriteDouble(x);
    for (double x : c.plock)
        e.w.WriteDouble(x);
    for (double x : c.q)
        e.w.WriteDouble(x);
    for (double x : c.pout)
        e.w.WriteDouble(x);
}

// The parameter block of reducers before version 13: only the switch-off byte
// (offset 14) and the direction byte (offset 5) are known. Choice: the rest
// is written as zero.
void WriteOldReducerBlock(Emitter& e, const OracleReducer& r)
{
    // Fixed 56 bytes. Byte 5 holds the direction and byte 14 holds 1 when the reducer is off.
    QByteArray block(56, '\0');
    block[5] = char(r.direction);
    block[14] = char(r.off ? 1 : 0);
    e.w.WriteBytes(block);
}

// Choice: the low 16 bits of the truncated flow, two's complement for a
// negative one.
std::uint16_t CraneFlowCopy(double flow)
{
    // Example: 70000.9 truncates to 70000, and 70000 & 0xFFFF = 4464. A flow of -1 gives 0xFFFF.
    return std::uint16_t(std::uint64_t(Trunc64(flow)) & 0xFFFF);
}

// The device kind picks the tail layout, and the version picks how much of it is written. Kinds 1
// to 8 and 10 each open a span even when nothing follows, so before version 2 a pump, reducer or
// tank has a span of size 0. Kind 9 writes nothing and opens no span.
void WriteTail(Emitter& e, const OracleDevice& d)
{
    const int v = e.v;
    switch (d.kind) {
    case 1: {
        Emitter::Span span(e, QStringLiteral("pump-tail"), QStringLiteral("pump block"));
        if (v < 2)
            break;
        const OraclePump& p = d.pump;
        for (double x : {p.q1, p.h1, p.q2, p.h2, p.a, p.b})
            e.w.WriteDouble(x);
        e.w.WriteU8(p.direction);
        if (v < 3)
            break; // 49 bytes
        // From version 3 the pump adds 1 + 8 + 8 + 34 bytes, so its tail is 100 bytes.
        e.w.WriteBool(p.off);
        e.w.WriteDouble(p.manometerBefore);
        e.w.WriteDouble(p.manometerAfter);
        e.w.WriteZeros(34);
        break;
    }
    case 2: {
        Emitter::Span span(e, QStringLiteral("reducer-tail"), QStringLiteral("reducer tail"));
        const OracleReducer& r = d.reducer;
        if (v < 2)
            break;
        // Versions 2 to 11 always use the old 56-byte block, even when the reducer has a
        // characteristic.
        if (v <= 11) {
            WriteOldReducerBlock(e, r);
        } else if (v == 12) {
            // The first byte is the inverse of "has its own characteristic".
            e.w.WriteU8(r.hasCharacter ? 0 : 1);
            if (r.hasCharacter) {
                WriteCharacter(e, r.character);
                e.w.WriteDouble(r.lockPressure);
                e.w.WriteBool(r.off);
                e.w.WriteU8(r.direction);
            } else {
                WriteOldReducerBlock(e, r);
            }
        } else {
            // From version 13 the flag is stored directly. The characteristic comes before the
            // block when it exists, and the block is present either way.
            e.w.WriteBool(r.hasCharacter);
            if (r.hasCharacter)
                WriteCharacter(e, r.character);
            Emitter::Span block(e, QStringLiteral("reducer-block"), QStringLiteral("76-byte block"));
            // 8 + 1 + 1 + 8 + 8 + 50 bytes give the 76 bytes named in the span.
            e.w.WriteDouble(r.lockPressure);
            e.w.WriteBool(r.off);
            e.w.WriteU8(r.direction);
            e.w.WriteDouble(r.manometerBefore);
            e.w.WriteDouble(r.manometerAfter);
            e.w.WriteZeros(50);
        }
        break;
    }
    case 3: {
        Emitter::Span span(e, QStringLiteral("gate-tail"), QStringLiteral("gate"));
        e.w.WriteBool(d.gateClosed);
        break;
    }
    case 4: {
        Emitter::Span span(e, QStringLiteral("crane-tail"), QStringLiteral("crane"));
        const OracleCrane& c = d.crane;
        e.w.WriteBool(c.consumptionOn);
        e.w.WriteU8(c.method);
        // The flow is stored twice from version 13: this 16-bit copy in every version, and the
        // full double further on.
        e.w.WriteU16(CraneFlowCopy(c.flow));
        if (v < 9)
            break;
        // Version 9 adds 9 bytes; version 13 adds 66 more, starting with 8 zero bytes.
        e.w.WriteBool(c.washerInstalled);
        e.w.WriteDouble(c.washerDiameter);
        if (v < 13)
            break;
        e.w.WriteZeros(8);
        e.w.WriteDouble(c.manometer);
        e.w.WriteDouble(c.flow);
        e.w.WriteI32(c.washerIndex);
        e.w.WriteZeros(38);
        break;
    }
    case 5: {
        Emitter::Span span(e, QStringLiteral("tank-tail"), QStringLiteral("tank"));
        if (v < 2)
            break;
        const OracleTank& t = d.tank;
        // From version 2 the tank has a flag, 7 zero bytes and three doubles, 32 bytes in all.
        // Version 13 adds the manometer.
        e.w.WriteBool(t.bypassFeed);
        e.w.WriteZeros(7);
        e.w.WriteDouble(t.addPressure);
        e.w.WriteDouble(t.volume);
        e.w.WriteDouble(t.feedFlow);
        if (v >= 13)
            e.w.WriteDouble(t.manometer);
        break;
    }
    case 6: {
        Emitter::Span span(e, QStringLiteral("vacuum-tail"), QStringLiteral("vacuum pump"));
        const OracleVacuumPump& p = d.vacuumPump;
        e.w.WriteI16(p.p1);
        e.w.WriteI16(p.q1);
        e.w.WriteI16(p.p2);
        e.w.WriteI16(p.q2);
        break;
    }
    case 7: {
        Emitter::Span span(e, QStringLiteral("slit-tail"),
                           QStringLiteral("%1 wells").arg(d.wells.size()));
        // A count, then 10 bytes per well; an empty list writes only the count.
        e.w.WriteI32(std::int32_t(d.wells.size()));
        for (const OracleWell& well : d.wells) {
            e.w.WriteI16(well.length);
            e.w.WriteI16(well.diameter);
            e.w.WriteI16(well.flow);
            e.w.WriteI16(well.concentration);
            e.w.WriteI16(well.depression);
        }
        break;
    }
    case 8: {
        Emitter::Span span(e, QStringLiteral("connection-tail"), QStringLiteral("connection"));
        e.w.WriteDouble(d.connection.flow);
        e.w.WriteDouble(d.connection.concentration);
        e.w.WriteDouble(d.connection.temperature);
        break;
    }
    case 9:
        break;
    case 10: {
        Emitter::Span span(e, QStringLiteral("engine-tail"), QStringLiteral("fire engine"));
        e.w.WriteDouble(d.fireEngine.addPressure);
        e.w.WriteDouble(d.fireEngine.manometer);
        e.w.WriteDouble(d.fireEngine.volume);
        break;
    }
    // Kind 0 and kinds above 10 reach here, and writing stops.
    default:
        throw std::logic_error("oracle writer: device kind outside 1..10");
    }
}

// The kind byte sits outside the "device-common" span, so a layout shows it only as part of the
// device. `pipeKind` decides whether the part-caption fields exist.
void WriteDevice(Emitter& e, const OracleDevice& d, std::uint8_t pipeKind)
{
    Emitter::Span span(e, QStringLiteral("device"),
                       QStringLiteral("device kind %1 #%2 at %3").arg(d.kind).arg(d.number).arg(d.position));
    e.w.WriteU8(d.kind);
    {
        Emitter::Span common(e, QStringLiteral("device-common"), QStringLiteral("common record"));
        e.w.WriteI32(d.number);
        e.w.WriteDouble(d.position);
        e.Str(d.model);
        if (e.v >= 13)
            e.Str(d.ppzNumber);
        if (e.v >= 10) {
            e.Offset(d.labelOffset);
            // Only devices on pipes of kind 0 carry a part caption, and only from version 10 on.
            if (pipeKind == 0) {
                e.Offset(Need(d.partCaptionOffset, "device part caption"));
                e.w.WriteU8(d.partCaptionFlip);
            }
        }
    }
    WriteTail(e, d);
}

// A pipe record, a device count and the devices, then either the water fields (kind 0 to 2) or the
// gas fields (any other kind).
void WritePipe(Emitter& e, const OraclePipe& p, int index)
{
    Emitter::Span span(e, QStringLiteral("pipe"),
                       QStringLiteral("pipe %1 kind %2, %3 devices").arg(index).arg(p.kind).arg(p.devices.size()));
    {
        Emitter::Span record(e, QStringLiteral("pipe-record"), QStringLiteral("pipe record"));
        e.w.WriteU8(p.kind);
        e.w.WriteI32(p.diameter);
        e.w.WriteDouble(p.begin);
        e.w.WriteDouble(p.end);
        if (e.v >= 4)
            e.w.WriteI32(p.wall);
        // From version 6 the colour must be set, or Need throws.
        if (e.v >= 6)
            e.w.WriteU32(Need(p.color, "pipe colour"));
        if (e.v >= 10) {
            if (p.kind == 0) {
                e.Offset(Need(p.firstPartCaptionOffset, "first part caption"));
                e.w.WriteU8(p.firstPartCaptionFlip);
            }
            e.w.WriteU8(p.resistanceMode);
            e.w.WriteBool(p.oldPipes);
            e.w.WriteDouble(p.fixedResistance);
        }
        if (e.v >= 15)
            e.w.WriteBool(p.projected);
    }
    // The count has to match what the next loop writes, so both loops use the same test. A
    // version-16 pipe with three devices, one of them kind 10, gets a count of 2.
    std::int32_t count = 0;
    for (const OracleDevice& d : p.devices)
        if (d.kind != 10 || e.v >= 17)
            ++count;
    e.w.WriteI32(count);
    for (const OracleDevice& d : p.devices)
        if (d.kind != 10 || e.v >= 17) // fire engines exist only in the newest files
            WriteDevice(e, d, p.kind);
    if (p.kind <= 2) {
        Emitter::Span sub(e, QStringLiteral("water-pipe-fields"), QStringLiteral("water pipe fields"));
        e.w.WriteBool(p.present);
        e.w.WriteDouble(p.koefR);
    } else {
        Emitter::Span sub(e, QStringLiteral("gas-pipe-fields"), QStringLiteral("gas pipe fields"));
        e.w.WriteI32(p.gasNumber);
        e.w.WriteU8(p.diameterType);
        e.w.WriteDouble(p.temperature);
        e.w.WriteDouble(p.gasFlow);
        e.w.WriteDouble(p.concentration);
        e.w.WriteBool(p.fixedFlow);
    }
}

// Writes the working record, its remark in a separate span, then the pipe list with its count.
void WriteWorking(Emitter& e, const OracleWorking& wk, int index)
{
    Emitter::Span span(e, QStringLiteral("working"),
                       QStringLiteral("working %1 #%2 (%3-%4)").arg(index).arg(wk.number).arg(wk.beginNumber).arg(wk.endNumber));
    {
        Emitter::Span record(e, QStringLiteral("working-record"), QStringLiteral("working record"));
        e.w.WriteI32(wk.number);
        e.w.WriteI32(wk.beginNumber);
        e.w.WriteI32(wk.endNumber);
        e.w.WriteI32(wk.layerIndex);
        if (e.v >= 5)
            e.w.WriteDouble(wk.airFlow);
        if (e.v >= 6)
            e.w.WriteBool(wk.resultShown);
        if (e.v >= 7)
            e.w.WriteU8(wk.labelHidden);
        if (e.v >= 10) {
            e.Offset(Need(wk.numberLabelOffset, "working label offset"));
            e.w.WriteBool(wk.labelAuto);
        }
        if (e.v >= 14)
            e.w.WriteI32(wk.plfIndex);
    }
    {
        Emitter::Span remark(e, QStringLiteral("remark"), QStringLiteral("remark \"%1\"").arg(wk.remark));
        e.Str(wk.remark);
    }
    // The error is raised before the count is written, so no partial pipe list is produced. More
    // than three pipes are all written.
    if (wk.pipes.size() < 3)
        throw std::logic_error("oracle writer: a working has three water pipes");
    e.w.WriteI32(std::int32_t(wk.pipes.size()));
    for (size_t i = 0; i < wk.pipes.size(); ++i)
        WritePipe(e, wk.pipes[i], int(i));
}

// Every field is written in every version, but WriteMineStream calls this only from version 16 on.
void WriteTextBlock(Emitter& e, const OracleTextBlock& t, int index)
{
    Emitter::Span span(e, QStringLiteral("text-block"), QStringLiteral("text block %1").arg(index));
    e.w.WriteI32(t.x);
    e.w.WriteI32(t.y);
    e.Str(t.text);
    e.w.WriteU32(t.backColor);
    e.w.WriteU32(t.frameColor);
    e.w.WriteBool(t.transparent);
    e.w.WriteBool(t.noFrame);
    e.w.WriteDouble(t.angle);
    e.Str(t.fontName);
    e.w.WriteI32(t.fontSize);
    e.w.WriteU8(t.fontStyle);
    e.w.WriteU32(t.fontColor);
}

// Order: identity (version 9 on), name, description, centre, seams, plan positions (version 14
// on), nodes, workings, text blocks (version 16 on). Each list is preceded by its count as four
// bytes.
void WriteMineStream(Emitter& e, const OracleMine& m)
{
    Emitter::Span span(e, QStringLiteral("mine"), QStringLiteral("mine stream"));
    if (e.v >= 9) {
        Emitter::Span id(e, QStringLiteral("mine-id"), QStringLiteral("identity"));
        e.w.WriteGuid(Need(m.id, "mine id"));
    }
    e.Str(m.name);
    e.Str(m.description);
    e.w.WriteI32(m.centralX);
    e.w.WriteI32(m.centralY);
    e.w.WriteI32(m.centralZ);

    e.w.WriteI32(std::int32_t(m.seams.size()));
    for (size_t i = 0; i < m.seams.size(); ++i)
        WriteLayer(e, m.seams[i], false, int(i));
    if (e.v >= 14) {
        e.w.WriteI32(std::int32_t(m.plfPositions.size()));
        for (size_t i = 0; i < m.plfPositions.size(); ++i)
            WriteLayer(e, m.plfPositions[i], true, int(i));
    }
    e.w.WriteI32(std::int32_t(m.nodes.size()));
    for (size_t i = 0; i < m.nodes.size(); ++i)
        WriteNode(e, m.nodes[i], int(i));
    e.w.WriteI32(std::int32_t(m.workings.size()));
    for (size_t i = 0; i < m.workings.size(); ++i)
        WriteWorking(e, m.workings[i], int(i));
    if (e.v >= 16) {
        e.w.WriteI32(std::int32_t(m.textBlocks.size()));
        for (size_t i = 0; i < m.textBlocks.size(); ++i)
            WriteTextBlock(e, m.textBlocks[i], int(i));
    }
}

void CheckVersion(int version)
{
    // Valid versions run from 0 to kOracleVersionCount - 1; anything else stops the write with a
    // logic_error.
    if (version < 0 || version >= kOracleVersionCount)
        throw std::logic_error("oracle writer: format version outside 0..17");
}

} // namespace

QUuid OracleVersionGuid(int version)
{
    CheckVersion(version);
    return QUuid(QString::fromLatin1(kVersionGuids[version]));
}

// Returns pointers into `spans`; they are valid only while that vector is left unchanged.
std::vector<const OracleSpan*> OracleLayout::Find(const QString& kind) const
{
    std::vector<const OracleSpan*> found;
    for (const OracleSpan& s : spans)
        if (s.kind == kind)
            found.push_back(&s);
    return found;
}

// Builds only the body, with no signature or header. Sections are written in this order: columns,
// view settings, mine stream, schema order, schema offsets. The layout, when given, is cleared
// first so spans from an earlier call cannot mix with these.
QByteArray OracleWriteBody(const OracleMine& mine, int version, OracleLayout* layout)
{
    CheckVersion(version);
    if (layout) {
        *layout = OracleLayout{};
        layout->version = version;
    }
    Emitter e(version, layout);
    const OracleDocument& d = mine.document;
    WriteColumns(e, d);
    WriteViewSettings(e, d);
    WriteMineStream(e, mine);
    if (version >= 1) {
        // Exactly one draw index per working is required, and the check runs before the schema
        // span opens.
        if (d.schemaOrder.size() != mine.workings.size())
            throw std::logic_error("oracle writer: one schema index per working");
        Emitter::Span span(e, QStringLiteral("schema-order"), QStringLiteral("schema draw order"));
        for (std::int32_t index : d.schemaOrder)
            e.w.WriteI32(index);
    }
    if (version >= 3) {
        Emitter::Span span(e, QStringLiteral("schema-offsets"), QStringLiteral("schema offsets"));
        e.w.WriteSingle(d.schemaOffsetX);
        e.w.WriteSingle(d.schemaOffsetY);
    }
    // Set only here, after every section is written, so bodySize equals the returned array's size.
    if (layout)
        layout->bodySize = e.w.Size();
    return e.w.Data();
}

QByteArray OracleWriteTnv(const OracleMine& mine, int version, OracleLayout* layout)
{
    // Any layout gets its body fields from OracleWriteBody, and the header fields are added below.
    const QByteArray body = OracleWriteBody(mine, version, layout);
    TByteWriter file;
    file.WriteGuid(OracleVersionGuid(version));
    // Before version 6 the file is the 16-byte signature followed by the raw body.
    if (version < 6) {
        file.WriteBytes(body);
        if (layout)
            layout->bodyOffset = 16;
        return file.Data();
    }
    // compressBound gives the largest possible deflated size, and the buffer is cut to the real
    // size after compress2 at level 9.
    uLongf packedSize = compressBound(uLong(body.size()));
    QByteArray packed(qsizetype(packedSize), '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(body.constData()), uLong(body.size()), 9) != Z_OK)
        throw std::runtime_error("oracle writer: deflate failed");
    packed.truncate(qsizetype(packedSize));
    // Header from version 6: signature, plain size and packed size, 24 bytes in all, then the
    // deflated body.
    file.WriteI32(std::int32_t(body.size()));
    file.WriteI32(std::int32_t(packed.size()));
    file.WriteBytes(packed);
    if (layout) {
        layout->bodyOffset = 24;
        layout->compressedSize = packed.size();
    }
    return file.Data();
}

// Undoes OracleWriteTnv for the given version and returns an empty array on any mismatch. The
// packed size must cover exactly the rest of the file, and the inflated size must equal the stored
// plain size.
QByteArray OracleExtractBody(const QByteArray& file, int version)
{
    if (file.size() < 16)
        return {};
    if (version < 6)
        return file.mid(16);
    if (file.size() < 24)
        return {};
    TByteReader r(file);
    r.Seek(16);
    const std::int32_t plain = r.ReadI32();
    const std::int32_t packed = r.ReadI32();
    if (plain < 0 || packed < 0 || packed != file.size() - 24)
        return {};
    QByteArray body(plain, '\0');
    uLongf size = uLongf(plain);
    if (uncompress(reinterpret_cast<Bytef*>(body.data()), &size,
                   reinterpret_cast<const Bytef*>(file.constData() + 24), uLong(packed)) != Z_OK ||
        size != uLongf(plain))
        return {};
    return body;
}

// One summary line, then one line per span in opening order. Each is indented two spaces per depth
// level and shows its body offset right-aligned in 7 characters, "+" and its size, and its label.
QString OracleDumpLayout(const OracleLayout& layout)
{
    QString out = QStringLiteral("format version %1 (1.%1): signature %2; body at file offset %3, "
                                 "%4 bytes")
                      .arg(layout.version)
                      .arg(OracleVersionGuid(layout.version).toString(QUuid::WithBraces).toUpper())
                      .arg(layout.bodyOffset)
                      .arg(layout.bodySize);
    if (layout.version >= 6)
        out += QStringLiteral(", deflated to %1 bytes").arg(layout.compressedSize);
    out += QLatin1Char('\n');
    for (const OracleSpan& s : layout.spans)
        out += QStringLiteral("%1%2  +%3  %4\n")
                   .arg(QString(2 * s.depth, QLatin1Char(' ')))
                   .arg(s.offset, 7)
                   .arg(s.size)
                   .arg(s.label);
    return out;
}

// Spans are stored in the order they were opened, so a span containing the offset comes after its
// parents. Cutting the path back to the span's depth drops labels from an earlier branch. Example:
// an offset inside node 2 gives "mine stream / node 2 #…".
QString OracleLocate(const OracleLayout& layout, qsizetype bodyOffset)
{
    QStringList path;
    for (const OracleSpan& s : layout.spans)
        if (bodyOffset >= s.offset && bodyOffset < s.offset + s.size) {
            while (path.size() > s.depth)
                path.removeLast();
            path << s.label;
        }
    return path.join(QStringLiteral(" / "));
}

// Finds the first byte where the bodies differ. When one body is a prefix of the other, that is
// the shorter length. It shows 16 bytes of each starting 4 bytes before that point, and returns an
// empty string when the bodies are equal.
QString OracleFirstDifference(const QByteArray& expectedBody, const QByteArray& actualBody,
                              const OracleLayout& layout)
{
    const qsizetype common = std::min(expectedBody.size(), actualBody.size());
    qsizetype at = 0;
    while (at < common && expectedBody[at] == actualBody[at])
        ++at;
    if (at == common && expectedBody.size() == actualBody.size())
        return {};
    const qsizetype from = std::max<qsizetype>(0, at - 4);
    return QStringLiteral("bodies differ at %1 (%2 and %3 bytes long) in %4: expected %5, got %6")
        .arg(at)
        .arg(expectedBody.size())
        .arg(actualBody.size())
        .arg(OracleLocate(layout, at))
        .arg(QString::fromLatin1(expectedBody.mid(from, 16).toHex(' ')))
        .arg(QString::fromLatin1(actualBody.mid(from, 16).toHex(' ')));
}
