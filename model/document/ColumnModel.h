#pragma once
// Column records of the document's three grids (nodes, workings, results):
// which quantity each column shows, its texts, format, flags and width, and
// how the records are kept in a model file.
#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

class TByteReader;
class TByteWriter;

// The column kinds. A kind's code is stored in the file; the last
// enumerator of each is no column but the number of kinds, and every kind
// has one row in the column table (ColumnValues.h) or in the result texts.
enum TUzelParam : std::uint8_t { upNum = 0, upX, upY, upZ, upCount };

enum TBranchParam : std::uint8_t {
    bpNum = 0, bpNumS, bpNumE, bpL, bpAngle, bpRemark, bpAirQ, bpFirePDiam, bpFirePWall,
    bpFirePFromS, bpFirePFromE, bpFirePK, bpPLF, bpLayer, bpCount
};

enum THydroBranchParam : std::uint8_t {
    hbpNum = 0, hbpNumS, hbpNumE, hbpL, hbpK, hbpLk, hbpAngle, hbpQ, hbpV, hbpD, hbp100i, hbpR,
    hbpdZ, hbpP1, hbpP2, hbpRemark, hbpDeltaP, hbpCount
};

enum class TColumnGroup { Uzel = 0, Branch = 1, HydroBranch = 2 };

// 4, 14 and 17.
int ColumnCount(TColumnGroup group);

// What every record of a kind takes from its kind.
struct TColumnTexts {
    const char16_t* LongName = nullptr;
    const char16_t* Caption = nullptr;
    const char16_t* Units = nullptr; // after CR LF; empty: no units line
    std::uint8_t Decimals = 0;
    std::uint8_t Sortable = 0;
    std::uint8_t Editable = 0;
    std::int32_t Alignment = 0; // 0 left, 2 right
    float WidthFactor = 0;
};
inline constexpr std::int32_t ColumnLeft = 0;
inline constexpr std::int32_t ColumnRight = 2;

// One column. In memory all fields; a file keeps the first three (or, in
// the oldest formats, the first 76 bytes of the 80-byte packed record).
struct TColumnInfo {
    std::uint8_t Param = 0;
    std::int32_t Width = 0;
    std::uint8_t Visible = 1;
    QString LongName;  // at most 30 characters
    QString Caption;   // at most 15
    QString UnitsLine; // at most 15: CR LF and the units, or empty
    std::uint8_t Decimals = 0;
    std::uint8_t Sortable = 0;
    std::uint8_t Editable = 0;
    std::int32_t Alignment = 0; // 0 left, 2 right
    float WidthFactor = 0;

    static constexpr int StoredSize = 6;
    static constexpr int OldStoredSize = 76;

    friend bool operator==(const TColumnInfo&, const TColumnInfo&) = default;
};

// Width of a text in the grid font, in pixels (a line break counts as the
// font measures it).
using TTextWidthFunc = std::function<int(const QString&)>;
// A stand-in for tools without a screen: 7 pixels a character.
int PlainTextWidth(const QString& text);

// A position outside the fixed range of a group:
// "%s: выход за границы массива" with the window's class name.
class EColumnRangeError : public std::out_of_range {
public:
    explicit EColumnRangeError(const QString& className);
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

class TColumnArray {
public:
    explicit TColumnArray(TColumnGroup group);

    TColumnGroup Group() const { return m_group; }
    int Count() const { return int(m_records.size()); }
    TColumnInfo& operator[](int index) { return m_records.at(size_t(index)); }
    const TColumnInfo& operator[](int index) const { return m_records.at(size_t(index)); }
    const std::vector<TColumnInfo>& Records() const { return m_records; }

    // Record i shows parameter i and is visible.
    void InitColumns();
    // Texts, decimals, flags, alignment and width factor from each record's
    // parameter (not its place).
    void InitColumnCaptions();
    // Every record: max(width of "-99999", of its caption, of its units line
    // as stored) + 4; the comment columns 200.
    void ComputeColumnWidths(const TTextWidthFunc& textWidth);

    // Index of the record shown at visible position `position` (a grid
    // column less one); -1 when fewer records are visible. A position outside
    // 0..Count()-1 throws EColumnRangeError naming `className`.
    int ColumnIndex(int position, const QString& className = QStringLiteral("TChildForm")) const;
    int IndexOfParam(int param) const;
    int VisibleCount() const;

    // The record at `from` is taken out, those between shift one place
    // towards `from`, and it is put at `to`.
    void MoveRecord(int from, int to);
    // The grid moved its column fromColumn to toColumn (grid columns, the
    // fixed column 0 excluded): the records follow.
    void ColumnMoved(int fromColumn, int toColumn);

    // Every parameter of the group exactly once and every width within
    // 0..MaxWidth.
    bool IsSane() const;
    static constexpr int MaxWidth = 10000;

    // The record of the stored one's kind takes its width and visibility;
    // false when the group has no such kind.
    bool ReplaceByKind(std::uint8_t param, std::int32_t width, std::uint8_t visible);

    friend bool operator==(const TColumnArray&, const TColumnArray&) = default;

private:
    TColumnGroup m_group;
    std::vector<TColumnInfo> m_records;
};

// How the column records of one format version are stored.
struct TColumnFileLayout {
    int RecordSize = TColumnInfo::StoredSize;
    int UzelCount = upCount;
    int BranchCount = bpCount;
    // Records replace the default record of their kind instead of being
    // taken in array order.
    bool BranchByKind = false;
    // Then the comment column goes to the last shown place.
    bool MoveRemarkLast = false;
    int HydroCount = hbpCount;
    // The head-loss column (absent from the file) goes right after P к.
    bool MoveDeltaPAfterP2 = false;
};

const TColumnFileLayout& ColumnFileLayout(int version);

// Reads the three groups of a file of `version` into the arrays, which hold
// the defaults. A group whose records are not sane keeps its defaults; texts
// are rebuilt from the parameters. Short data throws EReadError.
void ReadColumnRecords(TByteReader& stream, int version, TColumnArray& uzels,
                       TColumnArray& branches, TColumnArray& hydro);
// Writes the 6-byte records for a version from 6 on (the working records a
// version has no place for are left out).
void WriteColumnRecords(TByteWriter& stream, int version, const TColumnArray& uzels,
                        const TColumnArray& branches, const TColumnArray& hydro);
