#include "model/document/ColumnValues.h"

#include "model/base/Utils.h"
#include "model/mine/Branch.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QChar LocaleSeparator()
{
    return LocaleDecimalSeparator(QLocale());
}

const TWaterPipe* FirePipe(const TBranch& Working)
{
    return Working.Pipes().Count() > 0 ? Working.Pipes().Water(pkFire) : nullptr;
}

bool FirePipeLaid(const TBranch& Working)
{
    return PipeExists(FirePipe(Working));
}

QString NonFinite(double Value)
{
    if (std::isnan(Value))
        return QStringLiteral("NAN");
    return Value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString WithSeparator(QString text, QChar separator)
{
    if (separator != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), separator);
    return text;
}

// Digits, one separator, an exponent: the only texts the grids read.
bool LooksLikeNumber(const QString& t, bool allowFraction)
{
    int i = 0;
    const int n = int(t.size());
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    int digits = 0;
    while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
        ++i;
        ++digits;
    }
    if (!allowFraction)
        return digits > 0 && i == n;
    if (i < n && t[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && t[i].unicode() < 128 && t[i].isDigit()) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            ++i;
        int exp = 0;
        while (i < n && t[i].unicode() < 128 && t[i].isDigit()) {
            ++i;
            ++exp;
        }
        if (exp == 0)
            return false;
    }
    return i == n;
}

} // namespace

double GetUzelParam(const TUzel& Node, int Param)
{
    switch (Param) {
    case upNum: return Node.Number();
    case upX: return Node.GetX();
    case upY: return Node.GetY();
    case upZ: return Node.GetZ();
    }
    return 0;
}

double GetBranchParam(const TBranch& Working, int Param)
{
    switch (Param) {
    case bpNum: return Working.Number();
    case bpNumS: return Working.BeginNumber();
    case bpNumE: return Working.EndNumber();
    case bpL: return Working.Length();
    case bpAngle: return Working.Angle();
    case bpAirQ: return Working.AirFlow();
    default: break;
    }
    const TWaterPipe* fire = FirePipe(Working);
    if (!fire)
        return 0;
    switch (Param) {
    case bpFirePDiam: return fire->Diameter();
    case bpFirePWall: return fire->Wall();
    case bpFirePFromS: return Working.Length() * fire->Begin();
    case bpFirePFromE: return (1 - fire->End()) * Working.Length();
    case bpFirePK: return fire->KoefR();
    }
    return 0;
}

QString FormatCellValue(double Value, int Decimals, QChar DecimalSeparator)
{
    if (!std::isfinite(Value))
        return NonFinite(Value);
    QString text = QString::number(Value, 'f', std::clamp(Decimals, 0, 18));
    if (text.startsWith(QLatin1Char('-'))) {
        bool zero = true;
        for (QChar c : text)
            if (c.isDigit() && c != QLatin1Char('0'))
                zero = false;
        if (zero)
            text.remove(0, 1);
    }
    return WithSeparator(text, DecimalSeparator);
}

QString FormatCellValue(double Value, int Decimals)
{
    return FormatCellValue(Value, Decimals, LocaleSeparator());
}

QString FloatToStr(double Value, QChar DecimalSeparator)
{
    if (!std::isfinite(Value))
        return NonFinite(Value);
    if (Value == 0)
        return QStringLiteral("0");
    QString text = QString::number(Value, 'g', 15);
    const int e = int(text.indexOf(QLatin1Char('e')));
    if (e >= 0) {
        // "1e-05" -> "1E-5", "1e+20" -> "1E20".
        QString mantissa = text.left(e);
        QString exponent = text.mid(e + 1);
        const bool negative = exponent.startsWith(QLatin1Char('-'));
        if (exponent.startsWith(QLatin1Char('+')) || negative)
            exponent.remove(0, 1);
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
            exponent.remove(0, 1);
        text = mantissa + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
    }
    return WithSeparator(text, DecimalSeparator);
}

QString FloatToStr(double Value)
{
    return FloatToStr(Value, LocaleSeparator());
}

QString UzelCellText(const TUzel& Node, const TColumnInfo& Column)
{
    return FormatCellValue(GetUzelParam(Node, Column.Param), Column.Decimals);
}

QString BranchCellText(const TBranch& Working, const TColumnInfo& Column)
{
    switch (Column.Param) {
    case bpRemark:
        return Working.Remark();
    case bpFirePDiam:
    case bpFirePWall:
    case bpFirePFromS:
    case bpFirePFromE:
    case bpFirePK:
        if (!FirePipeLaid(Working))
            return QString();
        break;
    case bpPLF: {
        const TPLFPositionList& list = Working.Mine()->PLFPositions();
        const int i = Working.PLFIndex();
        return i >= 0 && i < list.Count() ? list[i]->Name() : QString();
    }
    case bpLayer: {
        const TLayerList& list = Working.Mine()->Layers();
        const int i = Working.LayerIndex();
        return i >= 0 && i < list.Count() ? list[i]->Name() : QString();
    }
    default:
        break;
    }
    return FormatCellValue(GetBranchParam(Working, Column.Param), Column.Decimals);
}

QString UzelEditText(const TUzel& Node, int Param)
{
    return FloatToStr(GetUzelParam(Node, Param));
}

QString BranchEditText(const TBranch& Working, int Param)
{
    if (Param == bpRemark)
        return Working.Remark();
    if (Param == bpFirePDiam && !FirePipeLaid(Working))
        return QString();
    return FloatToStr(GetBranchParam(Working, Param));
}

double GridStrToFloat(const QString& Text, QChar DecimalSeparator)
{
    QString t = Text.trimmed();
    if (DecimalSeparator != QLatin1Char('.'))
        t.replace(DecimalSeparator, QLatin1Char('.'));
    if (!LooksLikeNumber(t, true))
        RaiseInvalidNumber();
    // The C locale: the process locale may want another separator.
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        RaiseInvalidNumber();
    return v;
}

double GridStrToFloat(const QString& Text)
{
    return GridStrToFloat(Text, LocaleSeparator());
}

int GridStrToInt(const QString& Text)
{
    const QString t = Text.trimmed();
    if (!LooksLikeNumber(t, false))
        RaiseInvalidNumber();
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        RaiseInvalidNumber();
    return int(v);
}
