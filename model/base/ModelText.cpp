/*
 * FormatFixed swaps the '.' that Qt writes for the locale's decimal point. FormatModelText walks
 * Format once, copying plain characters and using the arguments in order, one for each conversion
 * it recognises.
 */
#include "model/base/ModelText.h"

#include <QLocale>

QString FormatFixed(double Value, int Decimals)
{
    QString text = QString::number(Value, 'f', Decimals);
    const QString sep = QLocale().decimalPoint();
    if (sep != QLatin1String("."))
        text.replace(QLatin1Char('.'), sep);
    return text;
}

QString FormatModelText(const QString& Format, std::initializer_list<TTextArg> Args)
{
    QString out;
    out.reserve(Format.size() + 32);
    auto arg = Args.begin();
    for (qsizetype i = 0; i < Format.size(); ++i) {
        const QChar c = Format.at(i);
        // A lone '%' at the very end is copied as it is.
        if (c != QLatin1Char('%') || i + 1 >= Format.size()) {
            out += c;
            continue;
        }
        qsizetype j = i + 1;
        if (Format.at(j) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            i = j;
            continue;
        }
        // Width and precision: "%8.3f" gives width 8 and decimals 3, and "%.f" gives decimals 0.
        int width = 0;
        while (j < Format.size() && Format.at(j).isDigit())
            width = width * 10 + Format.at(j++).digitValue();
        int decimals = -1;
        if (j < Format.size() && Format.at(j) == QLatin1Char('.')) {
            ++j;
            decimals = 0;
            while (j < Format.size() && Format.at(j).isDigit())
                decimals = decimals * 10 + Format.at(j++).digitValue();
        }
        // A conversion cut off by the end of the format is copied verbatim.
        if (j >= Format.size()) {
            out += Format.mid(i);
            break;
        }
        const QChar type = Format.at(j);
        QString piece;
        const bool have = arg != Args.end();
        if (type == QLatin1Char('d')) {
            // A Float given to %d prints 0, and an Int given to %f is widened. With no argument
            // left, %d and %s print nothing and %f prints zero.
            piece = have ? QString::number(arg->kind == TTextArg::Float ? std::int64_t(0) : arg->i)
                         : QString();
        } else if (type == QLatin1Char('f')) {
            const double v = !have ? 0 : (arg->kind == TTextArg::Int ? double(arg->i) : arg->d);
            piece = FormatFixed(v, decimals < 0 ? 2 : decimals);
        } else if (type == QLatin1Char('s')) {
            piece = have ? arg->s : QString();
        } else {
            // An unknown letter is copied unchanged and uses no argument.
            out += Format.mid(i, j - i + 1);
            i = j;
            continue;
        }
        if (have)
            ++arg;
        // Pads on the left and never cuts: "%5d" with 42 gives "   42".
        if (piece.size() < width)
            piece = QString(width - piece.size(), QLatin1Char(' ')) + piece;
        out += piece;
        i = j;
    }
    return out;
}
