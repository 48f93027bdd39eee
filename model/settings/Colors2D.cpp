/*
 * Reads and writes the 2D view's colour profiles and view parameters in two forms. The settings
 * store keeps one fixed-size binary or DWord value per field under TConfig::RegistryKey() plus
 * "\2D\…", driven by the kColorEntries table and by ForEachField over TNV_PARAMS2D_FIELDS. A
 * colour profile file is one sequential byte stream built with TByteWriter and read back with
 * TByteReader in the same order. Every reader checks each value and leaves the field as it was
 * when the value is missing, the wrong size or out of range, so whatever is in place before a load
 * is what remains. Static asserts tie TColors2D and TParams2D to their macro lists, so a field
 * added beside a list stops the build.
 */
#include "model/settings/Colors2D.h"

#include "model/base/ByteStream.h"
#include "model/base/Cp1251.h"
#include "model/base/FileErrors.h"
#include "model/base/ExtendedDecimal.h"
#include "model/base/Numbers.h"
#include "model/base/WholeFile.h"
#include "model/settings/Config.h"
#include "model/settings/SettingsStore.h"

#include <QFile>

#include <type_traits>

TColors2D* Colors2D = nullptr;
TParams2D* Params2D = nullptr;

namespace {

// Builds a store path by appending "\2D\" and sub to the registry key; for example "Colors" gives
// the key followed by \2D\Colors.
QString Key2D(const char* sub)
{
    return TConfig::RegistryKey() + QStringLiteral("\\2D\\") + QLatin1String(sub);
}

// Little-endian: the low byte comes first, so 0x01020304 is written as the bytes 04 03 02 01.
QByteArray Int32Bytes(std::uint32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xff);
    return b;
}

// Reads four bytes from pos with no bounds check. Callers make sure of them first: ReadSized or
// binary(4) fix the size, and a font record is always 36 bytes.
std::uint32_t Int32At(const QByteArray& b, int pos)
{
    const auto* u = reinterpret_cast<const unsigned char*>(b.constData()) + pos;
    return std::uint32_t(u[0]) | std::uint32_t(u[1]) << 8 | std::uint32_t(u[2]) << 16 | std::uint32_t(u[3]) << 24;
}

QByteArray ByteValue(std::uint8_t v)
{
    return QByteArray(1, char(v));
}

// A binary value of exactly `size` bytes, or nothing.
bool ReadSized(TSettingsStore& store, const QString& key, const char* name, int size, QByteArray& out)
{
    const TStoreValue v = store.Value(key, QLatin1String(name));
    // The exact size check is what lets the field readers below index b[0] and call Int32At
    // without checking bounds.
    if (v.Type != TStoreType::Binary || v.Bytes.size() != size)
        return false;
    out = v.Bytes;
    return true;
}

// Record layout: byte 0 holds the name length, bytes 1–20 the CP1251 name, bytes 24–27 the size,
// byte 28 the style bits and bytes 32–35 the colour. The bytes between these stay zero.
constexpr int kFontRecordSize = 36;
constexpr int kFontNameMax = 20;
constexpr int kFontSizeMax = 1000;

QByteArray FontRecord(const TProfileFont& f)
{
    QByteArray r(kFontRecordSize, '\0');
    // The name is cut to 20 encoded bytes, so the length byte written never exceeds what
    // ReadFontRecord accepts.
    const QByteArray name = StringToCp1251(f.Name).left(kFontNameMax);
    r[0] = char(name.size());
    r.replace(1, name.size(), name);
    r.replace(24, 4, Int32Bytes(std::uint32_t(f.Size)));
    r[28] = char(f.Style & FontStyle::All);
    r.replace(32, 4, Int32Bytes(f.Color));
    return r;
}

// A record with an impossible name length or size reads as missing.
bool ReadFontRecord(const QByteArray& r, TProfileFont& f)
{
    // Each check runs before any field is assigned, so a rejected record leaves the whole font
    // untouched. A length of at most 20 keeps the name read inside the 36-byte record.
    const int length = static_cast<unsigned char>(r[0]);
    const std::int32_t size = std::int32_t(Int32At(r, 24));
    if (length > kFontNameMax || size < 1 || size > kFontSizeMax)
        return false;
    f.Size = size;
    f.Name = Cp1251ToString(r.constData() + 1, length);
    f.Style = TFontStyles(static_cast<unsigned char>(r[28]) & FontStyle::All);
    f.Color = Int32At(r, 32);
    return true;
}

// Which part of a profile an entry stores; FieldSize gives the exact byte count the store must
// hold for it.
enum class TField { Color, Border, Figure, Font, TransparentBack, TransparentBorder };

// One stored value: the sub-key under \2D\, the value name, the profile it belongs to (as a member
// pointer) and the part of that profile it holds.
struct TColorEntry {
    const char* Key;
    const char* Name;
    TProfile TColors2D::*Profile;
    TField Field;
};

// In the order they are written.
const TColorEntry kColorEntries[] = {
    {"Colors", "Background", &TColors2D::Background, TField::Color},
    {"Colors", "Branch Background", &TColors2D::Branch, TField::Color},
    {"Colors", "Branch Border", &TColors2D::Branch, TField::Border},
    {"Colors", "Uzel Background", &TColors2D::Uzel, TField::Color},
    {"Colors", "Uzel Border", &TColors2D::Uzel, TField::Border},
    {"Colors", "Grid", &TColors2D::Grid, TField::Color},
    {"Colors", "Select Object", &TColors2D::SelectObject, TField::Color},
    {"Colors", "Branch Number Background", &TColors2D::BranchNumber, TField::Color},
    {"Colors", "Branch Number Border", &TColors2D::BranchNumber, TField::Border},
    {"Colors", "Branch Number Figure", &TColors2D::BranchNumber, TField::Figure},
    {"Colors", "Result Background", &TColors2D::Result, TField::Color},
    {"Colors", "Result Border", &TColors2D::Result, TField::Border},
    {"Colors", "Uzel Number Background", &TColors2D::UzelNumber, TField::Color},
    {"Colors", "Uzel Number Border", &TColors2D::UzelNumber, TField::Border},
    {"Colors", "Uzel Number Figure", &TColors2D::UzelNumber, TField::Figure},
    {"Fonts", "Branch", &TColors2D::BranchNumber, TField::Font},
    {"Fonts", "Uzel", &TColors2D::UzelNumber, TField::Font},
    {"Fonts", "Comment", &TColors2D::Comment, TField::Font},
    {"Fonts", "Result", &TColors2D::Result, TField::Font},
    {"Fonts", "TextBlock", &TColors2D::TextBlock, TField::Font},
    {"Fonts", "ArrowWater Background", &TColors2D::ArrowWater, TField::Color},
    {"Fonts", "ArrowWater Border", &TColors2D::ArrowWater, TField::Border},
    {"Fonts", "TextBlock Background", &TColors2D::TextBlock, TField::Color},
    {"Fonts", "TextBlock Border", &TColors2D::TextBlock, TField::Border},
    {"Fonts", "TextBlock TransparentBack", &TColors2D::TextBlock, TField::TransparentBack},
    {"Fonts", "TextBlock TransparentBord", &TColors2D::TextBlock, TField::TransparentBorder},
};

// Color and Border take 4 bytes, Font takes the 36-byte record, and Figure and the two
// transparency flags take a single byte.
int FieldSize(TField f)
{
    switch (f) {
    case TField::Color:
    case TField::Border: return 4;
    case TField::Font: return kFontRecordSize;
    default: return 1;
    }
}

} // namespace

// ---- profiles ----------------------------------------------------------------

TProfile::TProfile(bool hasBack, bool hasBorder, bool hasFont, bool hasFigure, bool canTransparentBack,
                   bool canTransparentBorder)
    : HasBack(hasBack), HasBorder(hasBorder), HasFont(hasFont), CanTransparentBack(canTransparentBack),
      CanTransparentBorder(canTransparentBorder), HasFigure(hasFigure)
{
}

// A plain copy, so the Has… and Can… flags are copied too, unlike AssignColors.
void TProfile::Assign(const TProfile& source)
{
    *this = source;
}

// Every member is compared, but the font name only when compareFontName is set. Two profiles that
// differ only in font name report no difference without it.
bool TProfile::Differs(const TProfile& o, bool compareFontName) const
{
    if (Color != o.Color || HasBack != o.HasBack || BorderColor != o.BorderColor || HasBorder != o.HasBorder
        || Font.Style != o.Font.Style || Font.Size != o.Font.Size || Font.Color != o.Font.Color
        || HasFont != o.HasFont || TransparentBack != o.TransparentBack
        || CanTransparentBack != o.CanTransparentBack || TransparentBorder != o.TransparentBorder
        || CanTransparentBorder != o.CanTransparentBorder || Figure != o.Figure || HasFigure != o.HasFigure)
        return true;
    return compareFontName && Font.Name != o.Font.Name;
}

// ---- the eleven element styles -------------------------------------------------

static_assert(sizeof(TColors2D) == TColors2D::Count * sizeof(TProfile),
              "a field of TColors2D outside TNV_COLORS2D_PROFILES");

// Shares the const overload's lookup. The cast is applied to a reference into *this, which this
// overload reaches only through a non-const object.
TProfile& TColors2D::Item(int index)
{
    return const_cast<TProfile&>(static_cast<const TColors2D*>(this)->Item(index));
}

const TProfile& TColors2D::Item(int index) const
{
    // Member pointers in the same order as TNV_COLORS2D_PROFILES, so index i here matches
    // ItemName(i).
    static constexpr TProfile TColors2D::*items[Count] = {
#define TNV_COLORS2D_ITEM(Name, ListName, Back, Border, Font, Figure, CanBack, CanBorder) &TColors2D::Name,
        TNV_COLORS2D_PROFILES(TNV_COLORS2D_ITEM)
#undef TNV_COLORS2D_ITEM
    };
    // An index outside 0..Count-1 falls back to the first profile; for example, -1 and Count both
    // return item 0.
    return this->*items[index >= 0 && index < Count ? index : 0];
}

QString TColors2D::ItemName(int index)
{
    static const char* const names[Count] = {
#define TNV_COLORS2D_NAME(Name, ListName, Back, Border, Font, Figure, CanBack, CanBorder) ListName,
        TNV_COLORS2D_PROFILES(TNV_COLORS2D_NAME)
#undef TNV_COLORS2D_NAME
    };
    // Unlike Item, an index out of range gives an empty name instead of the first one.
    return index >= 0 && index < Count ? QString::fromUtf8(names[index]) : QString();
}

// Sets only the colours, figures, fonts and transparency; the Has… and Can… flags set by the
// profiles' constructors stay as they are.
void TColors2D::SetDefaults()
{
    // A style of 0 clears every style bit.
    auto font = [](TProfile& p, int size, TColor color) {
        p.Font.Name = QStringLiteral("Arial");
        p.Font.Size = size;
        p.Font.Style = 0;
        p.Font.Color = color;
    };
    Background.Color = 0xFF00000F;
    Grid.Color = 0x009C9C4E;
    SelectObject.Color = 0x00FFFF00;
    Branch.Color = 0x00FFFFFF;
    Branch.BorderColor = 0;
    Uzel.Color = 0x00FFFF00;
    Uzel.BorderColor = 0;
    UzelNumber.Color = 0x00BFFFFF;
    UzelNumber.BorderColor = 0;
    UzelNumber.Figure = TProfile::FigureEllipse;
    font(UzelNumber, 6, 0);
    BranchNumber.Color = 0x00FFFF00;
    BranchNumber.BorderColor = 0;
    BranchNumber.Figure = TProfile::FigureRectangle;
    font(BranchNumber, 6, 0);
    Result.Color = 0x00CC99FF;
    Result.BorderColor = 0;
    font(Result, 6, 0);
    font(Comment, 6, 0x00808080);
    ArrowWater.Color = 0x00FF0080;
    ArrowWater.BorderColor = 0;
    TextBlock.Color = 0x00FFFFFF;
    TextBlock.TransparentBack = true;
    TextBlock.BorderColor = 0;
    TextBlock.TransparentBorder = true;
    font(TextBlock, 8, 0);
}

// Copies the appearance but never the Has…/Can… flags. Each profile gets only the parts listed for
// it: ArrowWater takes its two colours but no transparency, and Comment takes only its font.
void TColors2D::AssignColors(const TColors2D& s)
{
    for (auto m : {&TColors2D::Background, &TColors2D::Grid, &TColors2D::SelectObject, &TColors2D::Branch,
                   &TColors2D::Uzel, &TColors2D::UzelNumber, &TColors2D::BranchNumber, &TColors2D::Result,
                   &TColors2D::TextBlock}) {
        (this->*m).Color = (s.*m).Color;
        (this->*m).TransparentBack = (s.*m).TransparentBack;
    }
    for (auto m : {&TColors2D::Branch, &TColors2D::Uzel, &TColors2D::UzelNumber, &TColors2D::BranchNumber,
                   &TColors2D::Result, &TColors2D::TextBlock}) {
        (this->*m).BorderColor = (s.*m).BorderColor;
        (this->*m).TransparentBorder = (s.*m).TransparentBorder;
    }
    ArrowWater.Color = s.ArrowWater.Color;
    ArrowWater.BorderColor = s.ArrowWater.BorderColor;
    for (auto m : {&TColors2D::UzelNumber, &TColors2D::BranchNumber, &TColors2D::Result, &TColors2D::Comment,
                   &TColors2D::TextBlock})
        (this->*m).Font = (s.*m).Font;
    UzelNumber.Figure = s.UzelNumber.Figure;
    BranchNumber.Figure = s.BranchNumber.Figure;
}

void TColors2D::LoadFromRegistry(TSettingsStore& store)
{
    // Entries are independent of each other, so one missing or wrong-sized value skips only that
    // field.
    for (const TColorEntry& e : kColorEntries) {
        QByteArray b;
        if (!ReadSized(store, Key2D(e.Key), e.Name, FieldSize(e.Field), b))
            continue;
        TProfile& p = this->*e.Profile;
        switch (e.Field) {
        case TField::Color: p.Color = Int32At(b, 0); break;
        case TField::Border: p.BorderColor = Int32At(b, 0); break;
        case TField::Figure:
            // Figure bytes above FigureEllipse are ignored, so the figure stays one of the known
            // shapes.
            if (std::uint8_t(b[0]) <= TProfile::FigureEllipse)
                p.Figure = std::uint8_t(b[0]);
            break;
        // The result is unused: a rejected record simply leaves p.Font as it was.
        case TField::Font: ReadFontRecord(b, p.Font); break;
        case TField::TransparentBack: p.TransparentBack = b[0] != 0; break;
        case TField::TransparentBorder: p.TransparentBorder = b[0] != 0; break;
        }
    }
}

// The table is grouped by sub-key, so this yields the Colors path and then the Fonts path, each
// once.
QStringList TColors2D::RegistryKeys()
{
    QStringList keys;
    for (const TColorEntry& e : kColorEntries)
        if (const QString k = Key2D(e.Key); !keys.contains(k))
            keys << k;
    return keys;
}

void TColors2D::SaveToRegistry(TSettingsStore& store) const
{
    // Entries sharing a key are adjacent in the table, so CreateKey runs once per run of equal
    // keys; that is twice for this table.
    QString openKey;
    bool keyOk = false;
    for (const TColorEntry& e : kColorEntries) {
        const QString path = Key2D(e.Key);
        if (path != openKey) {
            openKey = path;
            keyOk = store.CreateKey(path);
        }
        // Entries under a key that could not be created are skipped, but later keys are still
        // tried.
        if (!keyOk)
            continue;
        const TProfile& p = this->*e.Profile;
        QByteArray b;
        switch (e.Field) {
        case TField::Color: b = Int32Bytes(p.Color); break;
        case TField::Border: b = Int32Bytes(p.BorderColor); break;
        case TField::Figure: b = ByteValue(p.Figure); break;
        case TField::Font: b = FontRecord(p.Font); break;
        case TField::TransparentBack: b = ByteValue(p.TransparentBack); break;
        case TField::TransparentBorder: b = ByteValue(p.TransparentBorder); break;
        }
        // The first failed write ends the save, so the values after it keep whatever the store
        // held before.
        if (!store.SetValue(path, QLatin1String(e.Name), TStoreValue::FromBinary(b)))
            return;
    }
}

// ---- colour profile files --------------------------------------------------------

namespace {

// File layout: a u32 colour, an i32 name length, the CP1251 name with no 20-byte cut, an i32 size
// and a u8 style, so entries vary in length.
void WriteFontEntry(TByteWriter& w, const TProfileFont& f)
{
    w.WriteU32(f.Color);
    const QByteArray name = StringToCp1251(f.Name);
    w.WriteI32(std::int32_t(name.size()));
    w.WriteBytes(name);
    w.WriteI32(f.Size);
    w.WriteU8(f.Style & FontStyle::All);
}

// The colour, name and style are always taken. A size outside 1..1000 keeps the previous size, but
// its four bytes are still consumed so the stream stays aligned.
void ReadFontEntry(TByteReader& r, TProfileFont& f)
{
    f.Color = r.ReadU32();
    const std::int32_t n = r.ReadI32();
    r.Require(n);  // a negative count is as impossible as one past the end
    f.Name = Cp1251ToString(r.ReadBytes(n));
    const std::int32_t size = r.ReadI32();
    if (size >= 1 && size <= kFontSizeMax)
        f.Size = size;
    f.Style = TFontStyles(r.ReadU8() & FontStyle::All);
}

} // namespace

// The stream holds 13 colours, four font entries (BranchNumber, UzelNumber, Comment, Result), the
// two figure bytes, ArrowWater's two colours, the TextBlock font, TextBlock's two colours and its
// two flags. ReadProfile must follow exactly this order.
QByteArray TColors2D::ProfileBytes() const
{
    TByteWriter w;
    for (TColor c : {Background.Color, Branch.Color, Branch.BorderColor, Uzel.Color, Uzel.BorderColor, Grid.Color,
                     SelectObject.Color, BranchNumber.Color, BranchNumber.BorderColor, Result.Color,
                     Result.BorderColor, UzelNumber.Color, UzelNumber.BorderColor})
        w.WriteU32(c);
    for (const TProfile* p : {&BranchNumber, &UzelNumber, &Comment, &Result})
        WriteFontEntry(w, p->Font);
    w.WriteU8(BranchNumber.Figure);
    w.WriteU8(UzelNumber.Figure);
    w.WriteU32(ArrowWater.Color);
    w.WriteU32(ArrowWater.BorderColor);
    WriteFontEntry(w, TextBlock.Font);
    w.WriteU32(TextBlock.Color);
    w.WriteU32(TextBlock.BorderColor);
    w.WriteBool(TextBlock.TransparentBack);
    w.WriteBool(TextBlock.TransparentBorder);
    return w.Data();
}

// Fields are assigned as they are read, so a failure partway leaves the earlier fields changed.
// The AtEnd checks let a stream that stops after the fonts, after the figures or after ArrowWater
// load, leaving the later fields as they were.
void TColors2D::ReadProfile(const QByteArray& bytes)
{
    TByteReader r(bytes);
    for (TColor* c : {&Background.Color, &Branch.Color, &Branch.BorderColor, &Uzel.Color, &Uzel.BorderColor,
                      &Grid.Color, &SelectObject.Color, &BranchNumber.Color, &BranchNumber.BorderColor,
                      &Result.Color, &Result.BorderColor, &UzelNumber.Color, &UzelNumber.BorderColor})
        *c = r.ReadU32();
    for (TProfile* p : {&BranchNumber, &UzelNumber, &Comment, &Result})
        ReadFontEntry(r, p->Font);
    if (r.AtEnd())
        return;
    for (TProfile* p : {&BranchNumber, &UzelNumber}) {
        // The byte is consumed even when it is rejected, so the position stays right for what
        // follows.
        const std::uint8_t figure = r.ReadU8();
        if (figure <= TProfile::FigureEllipse)
            p->Figure = figure;
    }
    if (r.AtEnd())
        return;
    ArrowWater.Color = r.ReadU32();
    ArrowWater.BorderColor = r.ReadU32();
    if (r.AtEnd())
        return;
    ReadFontEntry(r, TextBlock.Font);
    TextBlock.Color = r.ReadU32();
    TextBlock.BorderColor = r.ReadU32();
    TextBlock.TransparentBack = r.ReadBool();
    TextBlock.TransparentBorder = r.ReadBool();
}

// An open failure throws EFOpenError. An EReadError from reading the file or parsing it is thrown
// again as EFileStreamError naming the file, and any fields already read stay changed.
void TColors2D::LoadFromFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(fileName, f);
    // A short or impossible file is the user's, named in the program's words.
    try {
        ReadProfile(ReadWholeFile(f, MaxProfileFileSize));
    } catch (const EReadError&) {
        throw EFileStreamError(QStringLiteral("Ошибка при чтении данных из файла %s"), fileName);
    }
}

// Writes the whole ProfileBytes stream in one call; the format is the one ReadProfile parses.
void TColors2D::SaveToFile(const QString& fileName) const
{
    SaveWholeFile(fileName, ProfileBytes());
}

// ---- view parameters ----------------------------------------------------------------

namespace {

// The C++ type each parameter kind keeps in memory: flags are bool, choices and bits are a byte,
// Int32Choice is int32, and limits and derived values are double.
template<class T> constexpr bool KindFits(TParamKind Kind)
{
    switch (Kind) {
    case TParamKind::Flag:
    case TParamKind::DWordFlag: return std::is_same_v<T, bool>;
    case TParamKind::Choice:
    case TParamKind::Bits: return std::is_same_v<T, std::uint8_t>;
    case TParamKind::Int32Choice: return std::is_same_v<T, std::int32_t>;
    case TParamKind::Limit:
    case TParamKind::Derived: return std::is_same_v<T, double>;
    }
    return false;
}

// Checked for every listed field: its type must match its kind, and a field is Derived exactly
// when its key is empty. Derived fields are never read or written.
#define TNV_PARAMS2D_CHECK(Name, Type, Default, Group, Kind, Key, Min, Max, Picks)                 \
    static_assert(KindFits<Type>(TParamKind::Kind), #Name ": its type is not the one its kind stores");   \
    static_assert((TParamKind::Kind == TParamKind::Derived) == (Key[0] == '\0'),                  \
                  #Name ": stored parameters have a key, derived ones none");
TNV_PARAMS2D_FIELDS(TNV_PARAMS2D_CHECK)
#undef TNV_PARAMS2D_CHECK

// The fields an aggregate takes in braces: a member declared beside the list
// is counted too.
struct TAnyField {
    // Converts to any member type, so one TAnyField can fill any position in a braced initialiser.
    template<class T> constexpr operator T() const { return T{}; }
};
// Adds one TAnyField at a time while braced initialisation still compiles. For a three-member
// aggregate, T{x,x,x} compiles and T{x,x,x,x} does not, which gives 3.
template<class T, class... A> constexpr int AggregateFieldCount()
{
    if constexpr (requires { T{A{}..., TAnyField{}}; })
        return AggregateFieldCount<T, A..., TAnyField>();
    else
        return int(sizeof...(A));
}
static_assert(AggregateFieldCount<TParams2D>() == int(TParams2DField::Count),
              "a field of TParams2D outside TNV_PARAMS2D_FIELDS");

// Toggles reset only with ResetAll; Common and Scale each reset with their own kind, with
// ResetCommonAndScale and with ResetAll. Any other kind selects nothing.
bool InGroup(TParamGroup Group, int ResetKind)
{
    switch (Group) {
    case TParamGroup::Common:
        return ResetKind == TParams2D::ResetCommonAndScale || ResetKind == TParams2D::ResetCommon ||
               ResetKind == TParams2D::ResetAll;
    case TParamGroup::Scale:
        return ResetKind == TParams2D::ResetCommonAndScale || ResetKind == TParams2D::ResetScale ||
               ResetKind == TParams2D::ResetAll;
    case TParamGroup::Toggles:
        return ResetKind == TParams2D::ResetAll;
    }
    return false;
}

// Inclusive range: 0.05 and 30 pass, while 0.04 and 30.1 fail.
bool LimitOk(double v)
{
    return v >= 0.05 && v <= 30;  // NaN fails
}

QByteArray LimitBytes(double v)
{
    // Typed and default limits are decimals held in 80 bits: 0.8 is
    // written as the extended 0.8, not the double's bits.
    unsigned char out[10];
    EncodeExtendedDecimal(v, out);
    return QByteArray(reinterpret_cast<const char*>(out), 10);
}

// A stored value into its field; a value of another type or size, or out of
// its range, leaves the field (an Int32Choice takes its Min).
template<class T> void ReadField(const TParams2DFieldInfo& F, const TStoreValue& V, T& Field)
{
    // True only for a binary value of exactly size bytes; this guards the indexing and Int32At
    // below.
    auto binary = [&](int size) { return V.Type == TStoreType::Binary && V.Bytes.size() == size; };
    if constexpr (std::is_same_v<T, bool>) {
        // DWordFlag fields are kept as DWords; every other flag is a one-byte binary in which any
        // non-zero byte means true.
        if (F.Kind == TParamKind::DWordFlag) {
            if (V.Type == TStoreType::DWord)
                Field = V.DWord != 0;
        } else if (binary(1)) {
            Field = V.Bytes[0] != 0;
        }
    } else if constexpr (std::is_same_v<T, std::uint8_t>) {
        // Only the upper bound is checked; F.Min plays no part for byte choices and bits.
        if (binary(1) && std::uint8_t(V.Bytes[0]) <= F.Max)
            Field = std::uint8_t(V.Bytes[0]);
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        if (binary(4)) {
            Field = std::int32_t(Int32At(V.Bytes, 0));
            // Out of range is replaced by Min rather than the old value; with Min 0 and Max 3, a
            // stored 7 becomes 0.
            if (Field < F.Min || Field > F.Max)
                Field = F.Min;
        }
    } else {
        // Any 10-byte value is decoded here. Limits are range-checked together afterwards in
        // LoadFromRegistry.
        if (binary(10))
            Field = DecodeExtended(reinterpret_cast<const unsigned char*>(V.Bytes.constData()));
    }
}

// Produces the same type and size that ReadField accepts for the kind, so a saved value reads
// back.
template<class T> TStoreValue StoredField(const TParams2DFieldInfo& F, T Field)
{
    if constexpr (std::is_same_v<T, bool>) {
        if (F.Kind == TParamKind::DWordFlag)
            return TStoreValue::FromDWord(Field ? 1 : 0);
        return TStoreValue::FromBinary(ByteValue(Field));
    } else if constexpr (std::is_same_v<T, std::uint8_t>) {
        return TStoreValue::FromBinary(ByteValue(Field));
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return TStoreValue::FromBinary(Int32Bytes(std::uint32_t(Field)));
    } else {
        return TStoreValue::FromBinary(LimitBytes(Field));
    }
}

} // namespace

// Copies from a default-constructed TParams2D only the fields whose group the kind selects.
void TParams2D::Reset(int kind)
{
    const TParams2D defaults;
    ForEachField([&](const TParams2DFieldInfo& f, auto member) {
        if (InGroup(f.Group, kind))
            this->*member = defaults.*member;
    });
}

// Copies the Common and Scale groups and leaves the Toggles as they are.
void TParams2D::AssignScale(const TParams2D& s)
{
    ForEachField([&](const TParams2DFieldInfo& f, auto member) {
        if (f.Group != TParamGroup::Toggles)
            this->*member = s.*member;
    });
}

void TParams2D::LoadFromRegistry(TSettingsStore& store)
{
    // Each key is read only when it exists.
    bool limitsRead = false;
    ForEachField([&](const TParams2DFieldInfo& f, auto member) {
        // Derived fields have no key and are never read.
        if (f.Kind == TParamKind::Derived)
            return;
        const QString key = Key2D(f.Key);
        // A missing key skips its fields. A missing value under an existing key reaches ReadField
        // as a wrong-typed value, which leaves the field.
        if (!store.KeyExists(key))
            return;
        // Set when any Limit field's key exists, even if its value then fails to read.
        limitsRead = limitsRead || f.Kind == TParamKind::Limit;
        ReadField(f, store.Value(key, QLatin1String(f.Name)), this->*member);
    });
    if (!limitsRead)
        return;
    // The label bounds are not read; they are taken from the font bounds each time the limits are
    // read.
    MinLabelScale = MinFontScale;
    MaxLabelScale = MaxFontScale;
    // One bad limit (NaN, outside 0.05–30, or a maximum below its minimum) resets the whole Scale
    // group. For example, MinLimScale 2 with MaxLimScale 1 discards every scale value just read.
    if (!LimitOk(MinLimScale) || !LimitOk(MinFontScale) || !LimitOk(MaxLimScale) || !LimitOk(MaxFontScale)
        || MaxLimScale < MinLimScale || MaxFontScale < MinFontScale)
        Reset(ResetScale);
}

QStringList TParams2D::RegistryKeys()
{
    QStringList keys;
    // *f.Key skips Derived fields, whose key is empty; each distinct key is listed once, in field
    // order.
    for (const TParams2DFieldInfo& f : Fields)
        if (const QString k = Key2D(f.Key); *f.Key && !keys.contains(k))
            keys << k;
    return keys;
}

void TParams2D::SaveToRegistry(TSettingsStore& store) const
{
    // A key that cannot be made is passed over; a failed write ends it all.
    QString openKey;
    bool keyOk = false, failed = false;
    // ForEachField cannot be broken out of, so the failed flag turns the remaining calls into
    // no-ops.
    ForEachField([&](const TParams2DFieldInfo& f, auto member) {
        if (failed || f.Kind == TParamKind::Derived)
            return;
        const QString key = Key2D(f.Key);
        // CreateKey runs only when the key changes from the previous field's, so fields listed
        // together share one call.
        if (key != openKey) {
            openKey = key;
            keyOk = store.CreateKey(key);
        }
        if (keyOk && !store.SetValue(key, QLatin1String(f.Name), StoredField(f, this->*member)))
            failed = true;
    });
}
