/*
 * Parses the first line of an execute string into bracketed commands, each with a lower-cased name
 * and its argument both lower-cased and as written, then picks out the as-written arguments of
 * open commands. One index walks the line: it finds "[", reads a name up to "(" or "]", then reads
 * a quoted or bare argument, then skips to the next "]". A command whose end cannot be found stops
 * the parse, and the commands before it stay.
 */
#include "app/dde/DdeMacro.h"

namespace {

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

QString TrimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b).toString();
}

// First position at or after from holding a or b, or -1.
qsizetype IndexOfEither(QStringView s, qsizetype from, QChar a, QChar b)
{
    for (qsizetype i = from; i < s.size(); ++i)
        if (s[i] == a || s[i] == b)
            return i;
    return -1;
}

// QString::toLower rather than the locale's: the mapping must not depend on
// the user's locale (a Turkish one would turn "I" into a dotless "ı"), and it
// already covers every letter, Cyrillic included.
TDdeCommand MakeCommand(const QString& name, const QString* argument)
{
    TDdeCommand c;
    c.name = name.toLower();
    if (argument) {
        c.hasArgument = true;
        c.rawArgument = *argument;
        c.argument = argument->toLower();
    }
    return c;
}

} // namespace

QList<TDdeCommand> ParseDdeMacro(const QString& request)
{
    QStringView s(request);
    // Only text before the first CR or LF is parsed.
    const qsizetype eol = IndexOfEither(s, 0, u'\r', u'\n');
    if (eol >= 0)
        s = s.left(eol);
    const qsizetype n = s.size();

    QList<TDdeCommand> out;
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && IsBlank(s[i]))
            ++i;
    };
    // Moves past the next "]" at or after from; false when there is none.
    auto resumeAfterBracket = [&](qsizetype from) {
        const qsizetype k = s.indexOf(u']', from);
        if (k < 0)
            return false;
        i = k + 1;
        return true;
    };

    for (;;) {
        const qsizetype open = s.indexOf(u'[', i);
        if (open < 0)
            break;
        i = open + 1;
        skipBlanks();
        if (i >= n)
            break;
        // "[ ]" yields a command with an empty name and no argument.
        if (s[i] == u']') {
            out.append(TDdeCommand{});
            ++i;
            continue;
        }
        const qsizetype stop = IndexOfEither(s, i, u'(', u']');
        if (stop < 0)
            break;
        const QString name = TrimBlanks(s.mid(i, stop - i));
        // "[save]" has no parentheses, so it has no argument.
        if (s[stop] == u']') {
            out.append(MakeCommand(name, nullptr));
            i = stop + 1;
            continue;
        }
        i = stop + 1;
        skipBlanks();
        if (i >= n) {
            out.append(MakeCommand(name, nullptr));
            break;
        }
        const QChar c = s[i];
        if (c == u']') {
            out.append(MakeCommand(name, nullptr));
            ++i;
            continue;
        }
        // "[name()]" has no argument; anything up to the next "]" is skipped.
        if (c == u')') {
            out.append(MakeCommand(name, nullptr));
            if (!resumeAfterBracket(i))
                break;
            continue;
        }
        if (c == u'"') {
            const qsizetype start = i + 1;
            qsizetype close = start;
            // The closing quote is the first quote not preceded by a backslash. For an empty ""
            // the check looks at the opening quote, so it still closes. An unclosed quote runs to
            // the line's end; its text is kept and parsing stops.
            while (close < n && !(s[close] == u'"' && s[close - 1] != u'\\'))
                ++close;
            QString arg = s.mid(start, close - start).toString();
            arg.replace(QStringLiteral("\\\""), QStringLiteral("\""));
            out.append(MakeCommand(name, &arg));
            // Text between the closing quote and "]" is ignored, so [open("x" y)] gives x.
            if (close >= n || !resumeAfterBracket(close + 1))
                break;
            continue;
        }
        // A bare argument ends before ")" or "]"; blanks before them stay.
        const qsizetype end = IndexOfEither(s, i, u')', u']');
        // Trailing blanks are kept: [open(a b )] gives "a b ".
        const QString arg = s.mid(i, (end < 0 ? n : end) - i).toString();
        out.append(MakeCommand(name, &arg));
        if (end < 0 || !resumeAfterBracket(end))
            break;
    }
    return out;
}

QStringList DdeOpenPaths(const QList<TDdeCommand>& commands)
{
    QStringList paths;
    for (const TDdeCommand& c : commands)
        if (c.name == u"open" && c.hasArgument && !c.rawArgument.isEmpty())
            paths.append(c.rawArgument);
    return paths;
}
