#pragma once
// The stored layout of the frame's toolbars: one 18-byte record per toolbar,
// kept as a binary value named after the toolbar.
#include <QByteArray>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

enum class TToolBarPlace : std::uint8_t { Floating = 0, Top = 1, Bottom = 2 };

struct TToolBarData {
    static constexpr int RecordSize = 18;

    QString Name;
    std::array<std::uint8_t, RecordSize> Bytes{};

    bool Visible() const { return Bytes[0] != 0; }
    std::uint8_t Place() const { return Bytes[1]; }
    // Left, Top, Right, Bottom as stored (Right and Bottom exclusive).
    std::int32_t Left() const { return Field(2); }
    std::int32_t Top() const { return Field(6); }
    std::int32_t Right() const { return Field(10); }
    std::int32_t Bottom() const { return Field(14); }
    QRect Rect() const;

    void Set(bool visible, std::uint8_t place, const QRect& rect);
    QByteArray ToBytes() const;
    // Replaces as many leading bytes as `bytes` holds (at most the record).
    void ReplaceLeading(const QByteArray& bytes);

private:
    std::int32_t Field(int offset) const;
    void SetField(int offset, std::int32_t value);
};

constexpr int ToolBarCount = 5;
using TToolBarLayout = std::array<TToolBarData, ToolBarCount>;

// Component names by tag.
QString ToolBarName(int tag);

// One stored value as the layout reader sees it.
struct TLayoutValue {
    enum class TKind { Missing, Binary, Other };
    TKind Kind = TKind::Missing;
    QByteArray Bytes;
};

// Where the layout lives. Open reports whether the key exists (without
// creating it); OpenOrCreate creates it when missing.
class IToolbarLayoutStore {
public:
    virtual ~IToolbarLayoutStore() = default;
    virtual bool KeyExists() = 0;
    virtual TLayoutValue ReadValue(const QString& name) = 0;
    virtual bool CreateKey() = 0;
    virtual bool WriteValue(const QString& name, const QByteArray& bytes) = 0;
    // Makes the written values durable; false when that failed.
    virtual bool Flush() { return true; }
};

enum class TLayoutReadResult { NoKey, Read, Invalid };

// Reads the stored values over the collected records. A missing value keeps
// its record; a value of another type or longer than a record makes the
// whole read Invalid (the records may then be partly replaced: callers use
// the default layout).
TLayoutReadResult ReadToolbarLayout(IToolbarLayoutStore& store, TToolBarLayout& records);

// Creates the key when needed and writes every record; false when the key
// cannot be created (nothing is written then) or a write fails.
bool WriteToolbarLayout(IToolbarLayoutStore& store, const TToolBarLayout& records);
