#pragma once
// Display settings of the 2D schema: the styles of its eleven elements and
// its view parameters, kept in the settings store; colour profiles (".cl").
#include "model/base/FontStyle.h"
#include "model/base/Types.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class TSettingsStore;

struct TProfileFont {
    QString Name = QStringLiteral("MS Sans Serif");
    int Size = 8;  // points
    TFontStyles Style = 0;
    TColor Color = 0xFF000008;  // window text

    friend bool operator==(const TProfileFont&, const TProfileFont&) = default;
};

class TProfile {
public:
    TProfile(bool hasBack, bool hasBorder, bool hasFont, bool hasFigure, bool canTransparentBack,
             bool canTransparentBorder);

    TColor Color = 0;
    bool HasBack = false;
    TColor BorderColor = 0;
    bool HasBorder = false;
    TProfileFont Font;
    bool HasFont = false;
    bool TransparentBack = false;
    bool CanTransparentBack = false;
    bool TransparentBorder = false;
    bool CanTransparentBorder = false;
    std::uint8_t Figure = 0;  // label frame: FigureRectangle or FigureEllipse
    bool HasFigure = false;

    static constexpr std::uint8_t FigureRectangle = 0;
    static constexpr std::uint8_t FigureEllipse = 1;

    void Assign(const TProfile& source);
    // Everything but the font name; the font name too when asked.
    bool Differs(const TProfile& other, bool compareFontName) const;

    friend bool operator==(const TProfile&, const TProfile&) = default;
};

class TColors2D {
public:
    // The longest font name a profile file is taken with, in bytes: face
    // names are a few dozen characters.
    static constexpr qint64 MaxProfileFontName = 1024;
    // The largest profile file: the fixed part, five font entries with such
    // names and the two short tails; a larger file is refused unread.
    static constexpr qint64 MaxProfileFileSize = 13 * 4 + 5 * (4 + 4 + MaxProfileFontName + 4 + 1) + 2 + 8 + 4 + 4 + 2;

    TColors2D();

    TProfile Background;
    TProfile Grid;
    TProfile SelectObject;
    TProfile Branch;
    TProfile Uzel;
    TProfile UzelNumber;
    TProfile BranchNumber;
    TProfile Result;
    TProfile Comment;
    TProfile ArrowWater;
    TProfile TextBlock;

    // The profiles in the order of the options dialog's element list.
    static constexpr int Count = 11;
    TProfile& Item(int index);
    const TProfile& Item(int index) const;
    static QString ItemName(int index);

    void SetDefaults();
    // Copies what a user can edit; the capability flags stay.
    void AssignColors(const TColors2D& source);

    // Missing keys and values, and values of another type or size, leave
    // their defaults.
    void LoadFromRegistry(TSettingsStore& store);
    void SaveToRegistry(TSettingsStore& store) const;
    // The keys SaveToRegistry writes.
    static QStringList RegistryKeys();

    // Colour profile files. Reading stores each value as soon as it is read,
    // so a file that ends early leaves the values before the fault in place
    // (ReadProfile raises EReadError, LoadFromFile an EFileStreamError
    // naming the file); an unreadable file raises EFOpenError, an
    // unwritable one EFCreateError.
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;
    QByteArray ProfileBytes() const;
    void ReadProfile(const QByteArray& bytes);

    friend bool operator==(const TColors2D&, const TColors2D&) = default;
};

class TParams2D {
public:
    TParams2D() { Reset(ResetAll); }

    std::uint8_t Units = 1;  // rulers: 0 pixels, 1 centimetres
    bool Line = false;
    bool HintVisible = true;
    bool NumBranchesBottom = true;
    bool TextBlockVisible = true;
    bool GridVisible = false;
    bool BranchArrowVisible = false;
    bool ThickBranch = true;
    bool InfoPanelVisible = true;
    bool QArrow = false;
    std::int32_t PipeIndex = 0;  // -1 none, 0 fire-fighting, 1 drainage, 2 compressed air
    bool DevVisible = true;
    std::uint8_t VisibleObjects = VisibleUzelNumbers;
    std::uint8_t BranchInfo = 0;  // 0 numbers, 1 lengths, 2 inclination angles
    std::uint8_t ColorPaint = 0;  // 0 standard, 1 seams, 2 pressures, 3 plan positions
    std::uint8_t DevInfo = 0;     // 0 none, 1 numbers, 2 models, 3 parameters, 4 PPZ numbers
    bool OnlyDuct = false;
    double MaxLimScale = 1.5;
    double MinLimScale = 0.8;
    double MaxLabelScale = 1.5;
    double MinLabelScale = 0.8;
    double MaxFontScale = 1.5;
    double MinFontScale = 0.8;

    static constexpr std::uint8_t VisibleUzelNumbers = 1;
    static constexpr std::uint8_t VisibleBranchInfo = 2;
    static constexpr std::uint8_t VisibleComments = 16;

    // Reset kinds: common values and scale limits, common values, scale
    // limits, everything (the toggles too).
    enum TResetKind { ResetCommonAndScale = 0, ResetCommon = 1, ResetScale = 2, ResetAll = 3 };
    void Reset(int kind);
    // The common values and the six limits.
    void AssignScale(const TParams2D& source);

    void LoadFromRegistry(TSettingsStore& store);
    void SaveToRegistry(TSettingsStore& store) const;
    // The keys SaveToRegistry writes.
    static QStringList RegistryKeys();

    friend bool operator==(const TParams2D&, const TParams2D&) = default;
};

// The process-wide display settings (owned by the start-up sequence).
extern TColors2D* Colors2D;
extern TParams2D* Params2D;
