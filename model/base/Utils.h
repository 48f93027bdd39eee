#pragma once
// The lowest layer of the program: rectangles, clamping, colours, the screen
// measurements taken at start-up, the key filter of numeric edits and the one
// conversion error every dialog raises for a bad number.
#include "model/base/Types.h"

#include <QChar>
#include <QColor>
#include <QLocale>
#include <QString>

#include <functional>
#include <stdexcept>

// ---- three-component records of the 3D view ------------------------------

struct TVector3 {
    double X = 0;
    double Y = 0;
    double Z = 0;
    friend bool operator==(const TVector3&, const TVector3&) = default;
};

// Corner1 is meant to be the minimum and Corner2 the maximum, but nothing
// enforces it: the sizes take absolute differences.
struct TBox3 {
    TVector3 Corner1;
    TVector3 Corner2;
    friend bool operator==(const TBox3&, const TBox3&) = default;
};

TVector3 Vector3(double X, double Y, double Z);
TBox3 Box3(double X1, double Y1, double Z1, double X2, double Y2, double Z2);
double Box3SizeX(const TBox3& Box);
double Box3SizeY(const TBox3& Box);
double Box3SizeZ(const TBox3& Box);
TVector3 Box3Center(const TBox3& Box);
void Box3Inflate(TBox3& Box, double dX, double dY, double dZ);
void Box3Offset(TBox3& Box, double dX, double dY, double dZ);

// ---- integer rectangles ----------------------------------------------------

// Both count the end pixels; saturate instead of overflowing.
int RectHeight(const TRect& R);
int RectWidth(const TRect& R);
TPoint RectCenter(const TRect& R);

// ---- numbers ---------------------------------------------------------------

// Equal within 1e-12 times the smaller magnitude, never less than 1e-12.
bool SameValue(double A, double B);
// Lo <= X <= Hi, each bound also met when X equals it within SameValue.
bool InRangeF(double X, double Lo, double Hi);
void ClampInt(int& V, int Lo, int Hi);
void ClampFloat(double& V, double Lo, double Hi);

// The conversion error of every number field; its text goes to the standard
// error box unchanged.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString& message);
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

[[noreturn]] void RaiseInvalidNumber();

// The keystroke filter of number edits: Backspace, digits, the characters of
// Extra and, with AllowDecimal, the decimal separator pass; anything else
// becomes QChar(0), which the caller swallows.
QChar FilterKey(QChar Key, bool AllowDecimal, const QString& Extra, QChar DecimalSeparator);
QChar FilterKey(QChar Key, bool AllowDecimal, const QString& Extra, const QLocale& Locale);
QChar FilterKey(QChar Key, bool AllowDecimal, const QString& Extra = QString());
// The first character of the locale's decimal separator.
QChar LocaleDecimalSeparator(const QLocale& Locale);

// ---- plane -----------------------------------------------------------------

// Replaces P1-P2 by a cross-bar of half-length H perpendicular to it at
// P1 + T*(P2 - P1); a zero-length segment collapses onto that point.
void PerpendicularAt(double& X1, double& Y1, double& X2, double& Y2, double T, double H);

// ---- colours ---------------------------------------------------------------

// Resolves a system colour index (the low byte of a 0xFF...... value) to RGB.
using TSystemColorLookup = std::function<TColor(int Index)>;
// The usual Windows defaults; unknown indices give black.
TColor DefaultSystemColor(int Index);
// Installs the process-wide lookup; an empty function restores the default.
void SetSystemColorLookup(TSystemColorLookup Lookup);
// A system colour resolved through the lookup; any other value keeps its RGB
// bytes (the top byte cleared).
TColor ColorToRGB(TColor Color);

// A colour as Qt draws it, system colours resolved by ColorToRGB.
QColor ColorToQColor(TColor Color);
// The RGB bytes of a Qt colour (alpha dropped).
TColor QColorToColor(const QColor& Color);

inline int GetRValue(TColor C) { return int(C & 0xFF); }
inline int GetGValue(TColor C) { return int((C >> 8) & 0xFF); }
inline int GetBValue(TColor C) { return int((C >> 16) & 0xFF); }
inline TColor RGBColor(int R, int G, int B)
{
    return TColor(R & 0xFF) | (TColor(G & 0xFF) << 8) | (TColor(B & 0xFF) << 16);
}

// Delta added to red, green and blue, each clamped to 0..255.
TColor ColorAdjust(TColor Color, int Delta);
TColor InvertColor(TColor Color);
void ColorToGL(TColor Color, double& R, double& G, double& B);

// ---- start-up: random source and screen measurements ------------------------

// Seeds the program's random generator from the clock and takes the screen's
// logical dpi (a value that is not positive counts as 96).
void InitUtils(int DpiX, int DpiY);
void InitScreenMetrics(int DpiX, int DpiY);
void Randomize();
// The program's one random generator for colours of new diameters and
// temporary names; 0 <= result < Range (0 when Range is not positive).
int RandomInt(int Range);

// Read-only views of the process-wide measurements (96 dpi until set).
extern const int& ScreenDpiX;
extern const int& ScreenDpiY;
extern const int& PixelsPerCmX;
extern const int& PixelsPerCmY;

// ---- files -----------------------------------------------------------------

// Creates a new empty file in Dir named Prefix (first three characters), four
// hex digits of a random number and ".TMP", and returns its path; empty when
// no file could be created.
QString MakeTempFileName(const QString& Dir, const QString& Prefix);
