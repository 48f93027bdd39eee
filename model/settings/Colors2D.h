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

// The element styles, once, in the order of the options dialog's list:
// member, list name, and what the element has (fill, border, font, label
// figure) and lets the user make transparent (fill, border). What the store
// keeps of each is listed in Colors2D.cpp, its defaults in SetDefaults.
//
//   F(Name, "list name", HasBack, HasBorder, HasFont, HasFigure, CanTransparentBack, CanTransparentBorder)
#define TNV_COLORS2D_PROFILES(F)                                                                    \
    F(Background, "Схема", true, false, false, false, false, false)                                \
    F(Grid, "Сетка", true, false, false, false, false, false)                                      \
    F(SelectObject, "Выделенный объект", true, false, false, false, false, false)                  \
    F(Branch, "Выработка", true, true, false, false, false, false)                                 \
    F(Uzel, "Узел", true, true, false, false, false, false)                                        \
    F(UzelNumber, "Номер узла", true, true, true, true, false, false)                              \
    F(BranchNumber, "Номер выработки", true, true, true, true, false, false)                       \
    F(Result, "Результаты", true, true, true, false, false, false)                                 \
    F(Comment, "Комментарий", false, false, true, false, false, false)                             \
    F(ArrowWater, "Стрелка (вода)", true, true, false, false, false, false)                        \
    F(TextBlock, "Текстовый блок", true, true, true, false, true, true)

enum class TColors2DProfile {
#define TNV_COLORS2D_ID(Name, ListName, Back, Border, Font, Figure, CanBack, CanBorder) Name,
    TNV_COLORS2D_PROFILES(TNV_COLORS2D_ID)
#undef TNV_COLORS2D_ID
    Count
};

class TColors2D {
public:
    // The longest font name a profile file is taken with, in bytes: face
    // names are a few dozen characters.
    static constexpr qint64 MaxProfileFontName = 1024;
    // The largest profile file: the fixed part, five font entries with such
    // names and the two short tails; a larger file is refused unread.
    static constexpr qint64 MaxProfileFileSize = 13 * 4 + 5 * (4 + 4 + MaxProfileFontName + 4 + 1) + 2 + 8 + 4 + 4 + 2;

    TColors2D() { SetDefaults(); }

    // Only the list declares profiles (Colors2D.cpp checks the size).
#define TNV_COLORS2D_MEMBER(Name, ListName, Back, Border, Font, Figure, CanBack, CanBorder)         \
    TProfile Name{Back, Border, Font, Figure, CanBack, CanBorder};
    TNV_COLORS2D_PROFILES(TNV_COLORS2D_MEMBER)
#undef TNV_COLORS2D_MEMBER

    // The profiles in the order of the options dialog's element list.
    static constexpr int Count = int(TColors2DProfile::Count);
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

// How the settings store keeps a view parameter.
enum class TParamKind : std::uint8_t {
    Flag,        // one byte, non-zero on
    DWordFlag,   // a DWORD, non-zero on
    Choice,      // one byte from Min to Max; a larger one is refused
    Bits,        // one byte, a set of the bits TParams2D::VisibleBits names
    Int32Choice, // four bytes from Min to Max; any other value reads as Min
    Limit,       // ten bytes, an 80-bit float; the four are checked together
    Derived,     // not stored: follows another parameter when read
};
// What TParams2D::Reset restores a parameter with.
enum class TParamGroup : std::uint8_t { Common, Scale, Toggles };

// Every view parameter, once, in the order the store writes them: name (the
// stored value's name too) and type, default, reset group, how and under
// which key ("2D\Units", "2D\Scale") it is stored, its range, and whether
// what the hit test can pick on a schema without results changes with it
// (it hides, shows, moves or resizes something the mouse can take). The
// class, its store, its reset and the tests that try every parameter all
// walk this list.
//
//   F(Name, Type, Default, Group, Kind, Key, Min, Max, Picks)
#define TNV_PARAMS2D_FIELDS(F)                                                                     \
    F(Units, std::uint8_t, 1, Common, Choice, "Units", 0, 1, false) /* 0 pixels, 1 cm */           \
    F(Line, bool, false, Common, DWordFlag, "Units", 0, 1, false)                                  \
    F(HintVisible, bool, true, Common, Flag, "Units", 0, 1, false)                                 \
    F(MinLimScale, double, 0.8, Scale, Limit, "Scale", 0, 0, true)                                 \
    F(MaxLimScale, double, 1.5, Scale, Limit, "Scale", 0, 0, true)                                 \
    F(MinFontScale, double, 0.8, Scale, Limit, "Scale", 0, 0, true)                                \
    F(MaxFontScale, double, 1.5, Scale, Limit, "Scale", 0, 0, true)                                \
    F(GridVisible, bool, false, Toggles, Flag, "Scale", 0, 1, false)                               \
    F(BranchArrowVisible, bool, false, Toggles, Flag, "Scale", 0, 1, false)                        \
    F(ThickBranch, bool, true, Toggles, Flag, "Scale", 0, 1, true)                                 \
    F(InfoPanelVisible, bool, true, Toggles, Flag, "Scale", 0, 1, false)                           \
    F(QArrow, bool, false, Toggles, Flag, "Scale", 0, 1, false)                                    \
    F(PipeIndex, std::int32_t, 0, Toggles, Int32Choice, "Scale", -1, 2, false)                     \
    F(DevVisible, bool, true, Toggles, Flag, "Scale", 0, 1, true)                                  \
    F(VisibleObjects, std::uint8_t, VisibleUzelNumbers, Toggles, Bits, "Scale", 0, 255, false)     \
    F(BranchInfo, std::uint8_t, 0, Toggles, Choice, "Scale", 0, 2, true)                           \
    F(ColorPaint, std::uint8_t, 0, Toggles, Choice, "Scale", 0, 3, false)                          \
    F(DevInfo, std::uint8_t, 0, Toggles, Choice, "Scale", 0, 4, false)                             \
    F(TextBlockVisible, bool, true, Toggles, Flag, "Scale", 0, 1, false)                           \
    F(OnlyDuct, bool, false, Toggles, Flag, "Scale", 0, 1, true)                                   \
    F(NumBranchesBottom, bool, true, Common, Flag, "Scale", 0, 1, false)                           \
    F(MaxLabelScale, double, 1.5, Scale, Derived, "", 0, 0, true) /* = MaxFontScale */             \
    F(MinLabelScale, double, 0.8, Scale, Derived, "", 0, 0, true) /* = MinFontScale */

enum class TParams2DField {
#define TNV_PARAMS2D_ID(Name, Type, Default, Group, Kind, Key, Min, Max, Picks) Name,
    TNV_PARAMS2D_FIELDS(TNV_PARAMS2D_ID)
#undef TNV_PARAMS2D_ID
    Count
};

// What the list says of a parameter, for those who walk it.
struct TParams2DFieldInfo {
    TParams2DField Id;
    const char* Name;
    TParamGroup Group;
    TParamKind Kind;
    const char* Key; // below "2D", empty when not stored
    int Min, Max;
    bool Picks;
};

// A member of the bit set VisibleObjects.
struct TVisibleObjectBit {
    const char* Name;
    std::uint8_t Mask;
    bool Picks; // as TParams2DFieldInfo::Picks
};

class TParams2D {
public:
    static constexpr std::uint8_t VisibleUzelNumbers = 1;
    static constexpr std::uint8_t VisibleBranchInfo = 2;
    static constexpr std::uint8_t VisibleComments = 16;
    static constexpr TVisibleObjectBit VisibleBits[] = {
        {"UzelNumbers", VisibleUzelNumbers, true},
        {"BranchInfo", VisibleBranchInfo, true},
        {"Comments", VisibleComments, false},
    };

    // Only the list declares fields: one outside it would be neither stored
    // nor tried by the tests (Colors2D.cpp counts them).
#define TNV_PARAMS2D_MEMBER(Name, Type, Default, Group, Kind, Key, Min, Max, Picks) Type Name = Default;
    TNV_PARAMS2D_FIELDS(TNV_PARAMS2D_MEMBER)
#undef TNV_PARAMS2D_MEMBER

    static constexpr TParams2DFieldInfo Fields[] = {
#define TNV_PARAMS2D_INFO(Name, Type, Default, Group, Kind, Key, Min, Max, Picks)                  \
    {TParams2DField::Name, #Name, TParamGroup::Group, TParamKind::Kind, Key, Min, Max, Picks},
        TNV_PARAMS2D_FIELDS(TNV_PARAMS2D_INFO)
#undef TNV_PARAMS2D_INFO
    };
    static const TParams2DFieldInfo& Field(TParams2DField Id) { return Fields[int(Id)]; }

    // Visit(info, member pointer) for every parameter in the list's order.
    template<class V> static void ForEachField(V&& Visit)
    {
#define TNV_PARAMS2D_VISIT(Name, Type, Default, Group, Kind, Key, Min, Max, Picks)                 \
    Visit(Field(TParams2DField::Name), &TParams2D::Name);
        TNV_PARAMS2D_FIELDS(TNV_PARAMS2D_VISIT)
#undef TNV_PARAMS2D_VISIT
    }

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
