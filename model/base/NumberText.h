#pragma once
// The one rule for numbers a user sees and types. Shown: fixed-point with the
// decimals the field has, the locale's decimal sign and no group separator.
// Read: "," and "." are both the decimal sign; blanks and the group signs the
// program or the locale may have written are ignored; a sign and an exponent
// are kept. Everything else is "Неверно указано число".
#include <QChar>
#include <QLocale>
#include <QString>

#include <optional>

// The locale's decimal sign (the default QLocale).
QChar NumberDecimalSign();
// The program's locale: Russian without group separators, so that a number
// shown ("1500,5", never "1 500,5") is one the readers take back.
QLocale ProgramNumberLocale();

// Fixed-point with `Decimals` digits ("%.Nf"); no minus sign on a zero;
// "INF", "-INF" and "NAN" for values that are not finite.
QString FormatNumber(double Value, int Decimals, QChar DecimalSign);
QString FormatNumber(double Value, int Decimals);
// The general float text of editors: the shortest form with up to 15
// significant digits, an exponent ("1E20", "1E-5") beyond that range.
QString FloatToStr(double Value, QChar DecimalSign);
QString FloatToStr(double Value);

// A finite number read from a typed or pasted text; nothing when the text is
// not one.
std::optional<double> TryReadNumber(const QString& Text);
// The same; throws EConvertError "Неверно указано число".
double ReadNumber(const QString& Text);
// How a whole-number field takes a decimal part of what was typed.
enum class TWholePart { Refused, Rounded, Cut };
// The one reader of whole-number fields: Text read as a number (a decimal
// part refused, rounded half to even or cut off), and a value outside the
// field's range Lo..Hi refused like a text that is no number: EConvertError
// "Неверно указано число". A field with a message of its own for its range
// checks the number first (TryReadNumber) and then reads it here.
int ReadWholeNumber(const QString& Text, int Lo, int Hi, TWholePart Part = TWholePart::Refused);
// A whole number within int; no decimal sign. Throws EConvertError.
int ReadInteger(const QString& Text);

// The largest coordinate or length whose differences, squares and sums of
// three squares stay finite.
double MaxCoordinate();
// ReadNumber limited to +-MaxCoordinate(): coordinates and lengths.
double ReadCoordinate(const QString& Text);

// The keystroke filter of a number edit: "," and "." both become the
// locale's decimal sign when AllowDecimal, then FilterKey decides.
QChar FilterNumberKey(QChar Key, bool AllowDecimal, const QString& Extra = QString());
