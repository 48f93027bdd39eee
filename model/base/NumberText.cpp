#include "model/base/NumberText.h"

#include "model/base/Utils.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QString NonFinite(double Value)
{
    if (std::isnan(Value))
        return QStringLiteral("NAN");
    return Value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString WithSign(QString text, QChar sign)
{
    if (sign != u'.')
        text.replace(u'.', sign);
    return text;
}

bool IsAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }
bool IsMark(QChar c) { return c == u',' || c == u'.'; }

// The locale's own group sign when it is neither "," nor "." (those are
// decimal signs here) nor a minus.
bool LocaleGroupSign(QChar c, const QString& group)
{
    return group.size() == 1 && !IsMark(group[0]) && group[0] != u'-' && group[0] != u'+' && c == group[0];
}

// Digit groups of three between `from` and `to` separated by `mark`, the
// first group of one to three digits: what QLocale writes with grouping on.
bool Grouped(const QString& t, qsizetype from, qsizetype to, QChar mark)
{
    qsizetype run = 0;
    bool first = true;
    for (qsizetype i = from; i < to; ++i) {
        if (t[i] == mark) {
            if (run == 0 || run > 3 || (!first && run != 3))
                return false;
            first = false;
            run = 0;
        } else if (IsAsciiDigit(t[i])) {
            ++run;
        } else {
            return false;
        }
    }
    return !first && run == 3;
}

// Sign, digits, at most one ".", digits, an exponent; at least one digit.
bool PlainNumber(const QString& t, bool allowFraction)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    int digits = 0;
    while (i < n && IsAsciiDigit(t[i])) {
        ++i;
        ++digits;
    }
    if (!allowFraction)
        return digits > 0 && i == n;
    if (i < n && t[i] == u'.') {
        ++i;
        while (i < n && IsAsciiDigit(t[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        int exp = 0;
        while (i < n && IsAsciiDigit(t[i])) {
            ++i;
            ++exp;
        }
        if (exp == 0)
            return false;
    }
    return i == n;
}

constexpr char16_t Blank = 0xE000; // an inner blank or the locale's group sign

// The text with its group signs dropped, the decimal sign made "." and the
// typographic minus made "-"; empty when the signs cannot be read. Blanks
// around the number go; inner blanks and the locale's group sign count only
// as groups of three digits, as are several "," or "." written by a locale
// with grouping ("1,500,000", "1,500.5", "1.500,5").
QString Normalised(const QString& Text)
{
    const QString group = QLocale().groupSeparator();
    QString t;
    t.reserve(Text.size());
    for (QChar c : Text.trimmed()) {
        if (c.isSpace() || LocaleGroupSign(c, group))
            t += QChar(Blank);
        else
            t += c == QChar(0x2212) ? QChar(u'-') : c;
    }
    const qsizetype start = (!t.isEmpty() && (t[0] == u'-' || t[0] == u'+')) ? 1 : 0;
    qsizetype end = t.size();
    for (qsizetype i = start; i < t.size(); ++i)
        if (t[i] == u'e' || t[i] == u'E') {
            end = i;
            break;
        }
    qsizetype last = -1;
    int marks = 0;
    bool blanks = false;
    for (qsizetype i = start; i < end; ++i) {
        if (IsMark(t[i])) {
            last = i;
            ++marks;
        }
        blanks = blanks || t[i] == QChar(Blank);
    }
    qsizetype decimal = -1;
    QChar groupSign = QChar(Blank);
    if (marks == 1) {
        decimal = last;
    } else if (marks > 1) {
        bool allSame = true;
        for (qsizetype i = start; i < end; ++i)
            if (IsMark(t[i]) && t[i] != t[last])
                allSame = false;
        if (allSame) {
            groupSign = t[last];
        } else {
            decimal = last;
            groupSign = t[last] == u',' ? QChar(u'.') : QChar(u',');
        }
        if (blanks)
            return QString();
    }
    const qsizetype intEnd = decimal >= 0 ? decimal : end;
    bool grouped = false;
    for (qsizetype i = start; i < intEnd; ++i)
        grouped = grouped || t[i] == groupSign;
    if (grouped && !Grouped(t, start, intEnd, groupSign))
        return QString();
    QString out;
    out.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (i == decimal)
            out += u'.';
        else if (i < intEnd && t[i] == groupSign && grouped)
            continue;
        else
            out += t[i];
    }
    return out;
}

} // namespace

QLocale ProgramNumberLocale()
{
    QLocale russian(QLocale::Russian, QLocale::Russia);
    russian.setNumberOptions(QLocale::OmitGroupSeparator);
    return russian;
}

QChar NumberDecimalSign()
{
    return LocaleDecimalSeparator(QLocale());
}

QString FormatNumber(double Value, int Decimals, QChar DecimalSign)
{
    if (!std::isfinite(Value))
        return NonFinite(Value);
    QString text = QString::number(Value, 'f', std::clamp(Decimals, 0, 18));
    if (text.startsWith(u'-')) {
        bool zero = true;
        for (QChar c : text)
            if (c.isDigit() && c != u'0')
                zero = false;
        if (zero)
            text.remove(0, 1);
    }
    return WithSign(text, DecimalSign);
}

QString FormatNumber(double Value, int Decimals)
{
    return FormatNumber(Value, Decimals, NumberDecimalSign());
}

QString FloatToStr(double Value, QChar DecimalSign)
{
    if (!std::isfinite(Value))
        return NonFinite(Value);
    if (Value == 0)
        return QStringLiteral("0");
    QString text = QString::number(Value, 'g', 15);
    const qsizetype e = text.indexOf(u'e');
    if (e >= 0) {
        // "1e-05" -> "1E-5", "1e+20" -> "1E20".
        QString mantissa = text.left(e);
        QString exponent = text.mid(e + 1);
        const bool negative = exponent.startsWith(u'-');
        if (exponent.startsWith(u'+') || negative)
            exponent.remove(0, 1);
        while (exponent.size() > 1 && exponent.startsWith(u'0'))
            exponent.remove(0, 1);
        text = mantissa + u'E' + (negative ? QStringLiteral("-") : QString()) + exponent;
    }
    return WithSign(text, DecimalSign);
}

QString FloatToStr(double Value)
{
    return FloatToStr(Value, NumberDecimalSign());
}

std::optional<double> TryReadNumber(const QString& Text)
{
    const QString t = Normalised(Text);
    if (!PlainNumber(t, true))
        return std::nullopt;
    // The C locale: the process locale may want another separator.
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

double ReadNumber(const QString& Text)
{
    const std::optional<double> v = TryReadNumber(Text);
    if (!v)
        RaiseInvalidNumber();
    return *v;
}

int ReadWholeNumber(const QString& Text, int Lo, int Hi, TWholePart Part)
{
    if (Part == TWholePart::Refused) {
        const QString t = Normalised(Text);
        if (t.contains(u'.') || !PlainNumber(t, false))
            RaiseInvalidNumber();
        bool ok = false;
        const qlonglong whole = t.toLongLong(&ok);
        if (!ok || whole < Lo || whole > Hi)
            RaiseInvalidNumber();
        return int(whole);
    }
    const double read = ReadNumber(Text);
    const double v = Part == TWholePart::Rounded ? std::nearbyint(read) : std::trunc(read);
    // Compared as doubles: 1e300 must not wrap into the range.
    if (!(v >= Lo && v <= Hi))
        RaiseInvalidNumber();
    return int(v);
}

int ReadInteger(const QString& Text)
{
    return ReadWholeNumber(Text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

double MaxCoordinate()
{
    // Differences reach twice the limit; three such squares stay below max.
    static const double limit = std::sqrt(std::numeric_limits<double>::max()) / 4;
    return limit;
}

double ReadCoordinate(const QString& Text)
{
    const double v = ReadNumber(Text);
    if (std::fabs(v) > MaxCoordinate())
        RaiseInvalidNumber();
    return v;
}

QChar FilterNumberKey(QChar Key, bool AllowDecimal, const QString& Extra)
{
    const QChar sign = NumberDecimalSign();
    if (AllowDecimal && IsMark(Key) && !Extra.contains(Key))
        Key = sign;
    return FilterKey(Key, AllowDecimal, Extra, sign);
}
