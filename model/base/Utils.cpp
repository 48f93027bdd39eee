/*
 * Implements the helpers that Utils.h declares: box and rectangle arithmetic, tolerant comparison
 * and clamping, the numeric keystroke filter, the perpendicular construction, colour resolution,
 * start-up measurements and the random source, and temporary file creation. Its shared state is
 * process-wide. The system-colour lookup installed by SetSystemColorLookup is read by ColorToRGB,
 * and through it by ColorAdjust, InvertColor, ColorToGL and the QColor conversions. InitUtils
 * seeds the one generator that RandomInt, and so MakeTempFileName, draws from. It also sets the
 * measurements that readers see through the const references.
 */
#include "model/base/Utils.h"

#include "model/base/Numbers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

// ---- three-component records ------------------------------------------------

TVector3 Vector3(double X, double Y, double Z)
{
    return TVector3{X, Y, Z};
}

TBox3 Box3(double X1, double Y1, double Z1, double X2, double Y2, double Z2)
{
    return TBox3{{X1, Y1, Z1}, {X2, Y2, Z2}};
}

// The absolute difference gives the same size whichever corner holds the larger coordinate.
double Box3SizeX(const TBox3& Box) { return std::fabs(Box.Corner2.X - Box.Corner1.X); }
double Box3SizeY(const TBox3& Box) { return std::fabs(Box.Corner2.Y - Box.Corner1.Y); }
double Box3SizeZ(const TBox3& Box) { return std::fabs(Box.Corner2.Z - Box.Corner1.Z); }

TVector3 Box3Center(const TBox3& Box)
{
    return TVector3{(Box.Corner1.X + Box.Corner2.X) / 2, (Box.Corner1.Y + Box.Corner2.Y) / 2,
                    (Box.Corner1.Z + Box.Corner2.Z) / 2};
}

// Negative deltas shrink the box and can carry the corners past each other; the sizes still come
// out positive.
void Box3Inflate(TBox3& Box, double dX, double dY, double dZ)
{
    Box.Corner1.X -= dX;
    Box.Corner1.Y -= dY;
    Box.Corner1.Z -= dZ;
    Box.Corner2.X += dX;
    Box.Corner2.Y += dY;
    Box.Corner2.Z += dZ;
}

void Box3Offset(TBox3& Box, double dX, double dY, double dZ)
{
    Box.Corner1.X += dX;
    Box.Corner1.Y += dY;
    Box.Corner1.Z += dZ;
    Box.Corner2.X += dX;
    Box.Corner2.Y += dY;
    Box.Corner2.Z += dZ;
}

// ---- integer rectangles -------------------------------------------------------

namespace {

int SaturateInt(std::int64_t v)
{
    return int(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                        std::numeric_limits<int>::max()));
}

// Only called on differences of two ints, which fit in 64 bits, so negating never overflows.
std::int64_t Abs64(std::int64_t v) { return v < 0 ? -v : v; }

} // namespace

// Counts both end rows, so Top=2, Bottom=5 gives 4, and so do swapped edges. Top=INT_MIN,
// Bottom=INT_MAX gives 2^32, which saturates to INT_MAX.
int RectHeight(const TRect& R)
{
    return SaturateInt(Abs64(std::int64_t(R.Bottom) - R.Top) + 1);
}

int RectWidth(const TRect& R)
{
    return SaturateInt(Abs64(std::int64_t(R.Right) - R.Left) + 1);
}

// The 64-bit sum keeps INT_MAX+INT_MAX from overflowing. Left=-3, Right=0 gives -3/2 = -1, not -2.
TPoint RectCenter(const TRect& R)
{
    // Integer division of the 64-bit sums truncates toward zero like div.
    return TPoint{int((std::int64_t(R.Left) + R.Right) / 2),
                  int((std::int64_t(R.Top) + R.Bottom) / 2)};
}

// ---- numbers ------------------------------------------------------------------

bool SameValue(double A, double B)
{
    // Relative tolerance with a floor. For A=1e6, eps is 1e-6, so 1e6 and 1e6+1e-7 are the same
    // value. Near zero the floor of 1e-12 applies.
    const double eps = std::max(std::min(std::fabs(A), std::fabs(B)) * 1e-12, 1e-12);
    return std::fabs(A - B) <= eps;
}

bool InRangeF(double X, double Lo, double Hi)
{
    return (X >= Lo || SameValue(X, Lo)) && (X <= Hi || SameValue(X, Hi));
}

void ClampInt(int& V, int Lo, int Hi)
{
    // Lo is tested first, so when Lo > Hi a value below Lo ends at Lo, which is above Hi.
    if (V < Lo)
        V = Lo;
    else if (V > Hi)
        V = Hi;
}

void ClampFloat(double& V, double Lo, double Hi)
{
    if (V < Lo)
        V = Lo;
    else if (V > Hi)
        V = Hi;
}

EConvertError::EConvertError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

void RaiseInvalidNumber()
{
    // Always throws; the text goes unchanged to the error box that shows EConvertError messages.
    throw EConvertError(QStringLiteral("Неверно указано число"));
}

QChar LocaleDecimalSeparator(const QLocale& Locale)
{
    const QString sep = Locale.decimalPoint();
    // A locale whose decimal point is empty falls back to '.'.
    return sep.isEmpty() ? QChar(u'.') : sep.at(0);
}

QChar FilterKey(QChar Key, bool AllowDecimal, const QString& Extra, QChar DecimalSeparator)
{
    const char16_t c = Key.unicode();
    // Code 8 is Backspace. Extra is checked before AllowDecimal, so Extra can let the separator
    // through even when decimals are off.
    if (c == 8 || (c >= u'0' && c <= u'9'))
        return Key;
    if (Extra.contains(Key))
        return Key;
    if (AllowDecimal && Key == DecimalSeparator)
        return Key;
    return QChar(0);
}

QChar FilterKey(QChar Key, bool AllowDecimal, const QString& Extra, const QLocale& Locale)
{
    return FilterKey(Key, AllowDecimal, Extra, LocaleDecimalSeparator(Locale));
}

QChar FilterKey(QChar Key, bool AllowDecimal, const QString& Extra)
{
    // Reads the default QLocale on every call, so a changed default locale applies at once.
    return FilterKey(Key, AllowDecimal, Extra, QLocale());
}

// ---- plane ----------------------------------------------------------------------

void PerpendicularAt(double& X1, double& Y1, double& X2, double& Y2, double T, double H)
{
    // For P1=(0,0), P2=(4,0), T=0.5, H=1: the base is (2,0), l=4 and the normal is (0,-1). The
    // result is P1=(2,-1) and P2=(2,1).
    const double dx = X2 - X1;
    const double dy = Y2 - Y1;
    const double bx = X1 + T * dx;
    const double by = Y1 + T * dy;
    double l = std::sqrt(dx * dx + dy * dy);
    // Any non-zero divisor would do here, since dx and dy are both zero.
    if (l == 0)
        l = 4; // both points land on the base point
    const double nx = H * dy / l;
    const double ny = -H * dx / l;
    X1 = bx + nx;
    Y1 = by + ny;
    X2 = bx - nx;
    Y2 = by - ny;
}

// ---- colours ----------------------------------------------------------------------

namespace {

TSystemColorLookup& SystemColorLookup()
{
    // Empty until SetSystemColorLookup installs a function; while empty, ColorToRGB uses
    // DefaultSystemColor.
    static TSystemColorLookup lookup;
    return lookup;
}

int ClampByte(int v) { return std::clamp(v, 0, 255); }

} // namespace

TColor DefaultSystemColor(int Index)
{
    // Indices of GetSysColor with the stock Windows values.
    static const TColor colors[] = {
        RGBColor(200, 200, 200), // 0 scroll bar
        RGBColor(0, 0, 0),       // 1 desktop
        RGBColor(153, 180, 209), // 2 active caption
        RGBColor(191, 205, 219), // 3 inactive caption
        RGBColor(240, 240, 240), // 4 menu
        RGBColor(255, 255, 255), // 5 window
        RGBColor(100, 100, 100), // 6 window frame
        RGBColor(0, 0, 0),       // 7 menu text
        RGBColor(0, 0, 0),       // 8 window text
        RGBColor(0, 0, 0),       // 9 caption text
        RGBColor(180, 180, 180), // 10 active border
        RGBColor(244, 247, 252), // 11 inactive border
        RGBColor(171, 171, 171), // 12 application workspace
        RGBColor(0, 120, 215),   // 13 highlight
        RGBColor(255, 255, 255), // 14 highlight text
        RGBColor(240, 240, 240), // 15 button face
        RGBColor(160, 160, 160), // 16 button shadow
        RGBColor(109, 109, 109), // 17 grey text
        RGBColor(0, 0, 0),       // 18 button text
        RGBColor(0, 0, 0),       // 19 inactive caption text
        RGBColor(255, 255, 255), // 20 button highlight
        RGBColor(105, 105, 105), // 21 3D dark shadow
        RGBColor(227, 227, 227), // 22 3D light
        RGBColor(0, 0, 0),       // 23 info text
        RGBColor(255, 255, 225), // 24 info background
        RGBColor(0, 0, 0),       // 25 unused
        RGBColor(0, 102, 204),   // 26 hot light
        RGBColor(185, 209, 234), // 27 gradient active caption
        RGBColor(215, 228, 242), // 28 gradient inactive caption
        RGBColor(0, 120, 215),   // 29 menu highlight
        RGBColor(240, 240, 240), // 30 menu bar
    };
    // Indices outside the table give 0, which is black.
    if (Index < 0 || Index >= int(std::size(colors)))
        return 0;
    return colors[Index];
}

void SetSystemColorLookup(TSystemColorLookup Lookup)
{
    SystemColorLookup() = std::move(Lookup);
}

TColor ColorToRGB(TColor Color)
{
    // A top byte of 0xFF marks a system colour and its low byte is the index: 0xFF00000F resolves
    // to index 15, giving (240,240,240) by default. The mask keeps a lookup's own top byte out of
    // the result.
    if ((Color >> 24) == 0xFF) {
        const int index = int(Color & 0xFF);
        const TSystemColorLookup& lookup = SystemColorLookup();
        const TColor rgb = lookup ? lookup(index) : DefaultSystemColor(index);
        return rgb & 0xFFFFFF;
    }
    return Color & 0xFFFFFF;
}

TColor ColorAdjust(TColor Color, int Delta)
{
    const TColor rgb = ColorToRGB(Color);
    // Delta is clamped first so the sums cannot overflow.
    const int d = std::clamp(Delta, -256, 256);
    return RGBColor(ClampByte(GetRValue(rgb) + d), ClampByte(GetGValue(rgb) + d),
                    ClampByte(GetBValue(rgb) + d));
}

TColor InvertColor(TColor Color)
{
    // Every byte is at most 0xFF, so the subtraction inverts each channel without a borrow. For
    // example, 0x102030 becomes 0xEFDFCF.
    return 0xFFFFFF - ColorToRGB(Color);
}

void ColorToGL(TColor Color, double& R, double& G, double& B)
{
    const TColor rgb = ColorToRGB(Color);
    R = GetRValue(rgb) / 255.0;
    G = GetGValue(rgb) / 255.0;
    B = GetBValue(rgb) / 255.0;
}

// ---- start-up -------------------------------------------------------------------------

namespace {

// Used until InitScreenMetrics runs; 96/2.54 is about 37.8, hence 38.
int gScreenDpiX = 96;
int gScreenDpiY = 96;
int gPixelsPerCmX = 38;
int gPixelsPerCmY = 38;

QRandomGenerator& ProgramRandom()
{
    static QRandomGenerator generator;
    return generator;
}

} // namespace

// Readers get read-only aliases of the variables above and see each value that InitScreenMetrics
// writes.
const int& ScreenDpiX = gScreenDpiX;
const int& ScreenDpiY = gScreenDpiY;
const int& PixelsPerCmX = gPixelsPerCmX;
const int& PixelsPerCmY = gPixelsPerCmY;

void InitScreenMetrics(int DpiX, int DpiY)
{
    // A screen that reports no dpi must not give zero pixels per centimetre,
    // which every centimetre size divides or multiplies by.
    gScreenDpiX = DpiX > 0 ? DpiX : 96;
    gScreenDpiY = DpiY > 0 ? DpiY : 96;
    gPixelsPerCmX = RoundInt(gScreenDpiX / 2.54);
    gPixelsPerCmY = RoundInt(gScreenDpiY / 2.54);
}

void Randomize()
{
    // Only the low 32 bits of the millisecond clock form the seed.
    ProgramRandom().seed(quint32(QDateTime::currentMSecsSinceEpoch()));
}

void InitUtils(int DpiX, int DpiY)
{
    // Until this runs, the generator keeps the seed it was constructed with.
    Randomize();
    InitScreenMetrics(DpiX, DpiY);
}

int RandomInt(int Range)
{
    // bounded takes an unsigned bound, so a non-positive Range is answered before the conversion.
    if (Range <= 0)
        return 0;
    return int(ProgramRandom().bounded(quint32(Range)));
}

// ---- files ------------------------------------------------------------------------------

QString MakeTempFileName(const QString& Dir, const QString& Prefix)
{
    const QDir dir(Dir);
    if (!dir.exists())
        return QString();
    const QString prefix = Prefix.left(3);
    // Only the low 16 bits name the file, so after a full round of clashes
    // the folder has no free name left.
    const quint32 start = quint32(RandomInt(0x7FFFFFFF)) & 0xFFFF;
    for (quint32 i = 0; i <= 0xFFFF; ++i) {
        const quint32 unique = (start + i) & 0xFFFF;
        const QString name =
            prefix + QStringLiteral("%1").arg(unique, 4, 16, QChar(u'0')).toUpper() +
            QStringLiteral(".TMP");
        const QString path = dir.filePath(name);
        QFile file(path);
        // NewOnly fails when the name already exists, so an existing file is never reused. The
        // QFile closes on leaving the scope, leaving an empty file.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        // The open failed and the name is still absent, so the failure was not a name clash and
        // other names would fail too.
        if (!file.exists())
            return QString(); // the folder refuses new files
    }
    return QString();
}
