#pragma once
// The sheet passport: heading, legend switch, signatures and title block of a
// printed schema sheet. One passport lives for the whole run; it is not part
// of the model file. Its text file also carries the legend's print flags.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

struct TEnableString {
    bool Enabled = false;
    QString Text;
};

struct TMineName {
    QStringList Lines;
    bool Print = true;
    TEnableString Layer;
    QString Period;
};

struct TMineLabel {
    bool Print = true;
    QString ChiefEngineer;
    QString HeadVTB;
};

// The title block's tables are kept column by column: cell (c, r) of a table
// with R rows is at R * c + r.
struct TShapka {
    static constexpr int T1Cols = 4, T1Rows = 11;
    static constexpr int T3Rows = 2, T4Rows = 2;
    bool Print = true;
    std::array<QString, 44> T1;
    std::array<QString, 2> T2;
    std::array<QString, 4> T3;
    // Row 0 shows the fixed captions; only the odd indexes hold texts.
    std::array<QString, 6> T4;
};

struct TPasport {
    TMineName MineName;
    bool PrintLegend = true;
    TMineLabel MineLabel;
    TShapka Shapka;
};

inline constexpr int LegendEntryCount = 11;
using TLegendFlags = std::array<bool, LegendEntryCount>;

extern TPasport Pasport;
// Start-up defaults: everything printed but the seam line, every text empty.
void InitPasport();

// Every occurrence of What replaced by By; the search goes on after each
// inserted text, so it ends even when By contains What.
QString ReplaceAll(const QString& Text, const QString& What, const QString& By);

// The file's lines, without their CR LF. Stamp cells have their line breaks
// turned into "#"; line breaks in the other values become blanks so they
// cannot shift the lines after them.
QStringList PasportFileLines(const TPasport& Value, const TLegendFlags& Legend);
// Throws what SaveWholeFile throws; the old file is kept on failure.
void SavePasportFile(const QString& FileName, const TPasport& Value, const TLegendFlags& Legend);

// Reads the file's bytes into Value and Legend in the file's order. Returns
// false at the first line that is missing or is not a number where one is
// due; what was read before stays.
bool ReadPasport(const QByteArray& Bytes, TPasport& Value, TLegendFlags& Legend);
// The largest passport file read: a hundred lines of values and comments
// and the title lines, thousands of times over.
constexpr qint64 MaxPasportFileSize = qint64(1) << 20;
// The same from a file; a file that cannot be read, or larger than the
// bound (refused unread), is a failure too.
bool LoadPasportFile(const QString& FileName, TPasport& Value, TLegendFlags& Legend);

inline constexpr const char* PasportReadErrorText = "Произошла ошибка при чтении из файла";
inline constexpr const char* PasportWriteErrorText = "Произошла ошибка записи в файл";
