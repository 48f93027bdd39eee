/*
 * Converts a toolbar's 18-byte record to and from visibility, place and rectangle, and moves the
 * five records to and from a store. Byte 0 is the visible flag, byte 1 the place, and offsets 2,
 * 6, 10 and 14 hold left, top, right and bottom as little-endian 32-bit integers.
 * ReadToolbarLayout lays each stored value over the matching record's leading bytes, in array
 * order. WriteToolbarLayout writes every record and then flushes the store.
 */
#include "app/frame/ToolbarLayout.h"

#include <algorithm>
#include <limits>

namespace {
// Example: left -2147483648 and right 2147483647 give a width of 4294967295, which is clamped to
// INT_MAX.
int ClampToInt(std::int64_t v)
{
    return int(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                        std::numeric_limits<int>::max()));
}
} // namespace

QRect TToolBarData::Rect() const
{
    // Stored values come from outside: the width may not fit an int.
    const std::int64_t w = std::int64_t(Right()) - Left();
    const std::int64_t h = std::int64_t(Bottom()) - Top();
    return QRect(Left(), Top(), ClampToInt(w), ClampToInt(h));
}

void TToolBarData::Set(bool visible, std::uint8_t place, const QRect& rect)
{
    Bytes[0] = visible ? 1 : 0;
    Bytes[1] = place;
    SetField(2, rect.left());
    SetField(6, rect.top());
    // Right is left plus width, summed in 64 bits and clamped, so a rectangle at the int limit
    // cannot wrap.
    SetField(10, ClampToInt(std::int64_t(rect.left()) + rect.width()));
    SetField(14, ClampToInt(std::int64_t(rect.top()) + rect.height()));
}

QByteArray TToolBarData::ToBytes() const
{
    return QByteArray(reinterpret_cast<const char*>(Bytes.data()), RecordSize);
}

void TToolBarData::ReplaceLeading(const QByteArray& bytes)
{
    const int n = int(std::min<qsizetype>(bytes.size(), RecordSize));
    for (int i = 0; i < n; ++i)
        Bytes[size_t(i)] = std::uint8_t(bytes[i]);
}

std::int32_t TToolBarData::Field(int offset) const
{
    std::uint32_t v = 0;
    // Bytes are read from the highest offset down, so {0x01, 0x02, 0, 0} gives 0x0201 = 513.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | Bytes[size_t(offset + i)];
    return std::int32_t(v);
}

void TToolBarData::SetField(int offset, std::int32_t value)
{
    auto v = std::uint32_t(value);
    for (int i = 0; i < 4; ++i) {
        Bytes[size_t(offset + i)] = std::uint8_t(v & 0xFF);
        v >>= 8;
    }
}

// Any tag outside 0 to 4 gives an empty name.
QString ToolBarName(int tag)
{
    switch (tag) {
    case 0: return QStringLiteral("StandartBar");
    case 1: return QStringLiteral("EditBar");
    case 2: return QStringLiteral("UzelBar");
    case 3: return QStringLiteral("BranchesBar");
    case 4: return QStringLiteral("MineBar");
    }
    return {};
}

TLayoutReadResult ReadToolbarLayout(IToolbarLayoutStore& store, TToolBarLayout& records)
{
    if (!store.KeyExists())
        return TLayoutReadResult::NoKey;
    for (TToolBarData& record : records) {
        const TLayoutValue value = store.ReadValue(record.Name);
        switch (value.Kind) {
        case TLayoutValue::TKind::Missing:
            continue;
        case TLayoutValue::TKind::Other:
            return TLayoutReadResult::Invalid;
        case TLayoutValue::TKind::Binary:
            // A shorter value is accepted and replaces only the record's leading bytes; the rest
            // keep their collected values.
            if (value.Bytes.size() > TToolBarData::RecordSize)
                return TLayoutReadResult::Invalid;
            record.ReplaceLeading(value.Bytes);
            break;
        }
    }
    return TLayoutReadResult::Read;
}

bool WriteToolbarLayout(IToolbarLayoutStore& store, const TToolBarLayout& records)
{
    if (!store.KeyExists() && !store.CreateKey())
        return false;
    bool ok = true;
    for (const TToolBarData& record : records)
        ok = store.WriteValue(record.Name, record.ToBytes()) && ok;
    // Flush runs even when a write failed; both results must be true.
    return store.Flush() && ok;
}
