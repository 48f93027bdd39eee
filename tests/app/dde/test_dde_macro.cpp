/*
 * Checks the DDE macro parser against a table of inputs and the command lists each should yield,
 * then checks which paths DdeOpenPaths takes from a parsed list. Both sides of each comparison go
 * through Show, so a failure prints every field of every command. Cmd builds the expected
 * commands, and its two-argument form derives the lowercased argument the way the table expects.
 */
#include "app/dde/DdeMacro.h"

#include <gtest/gtest.h>

namespace {

struct TCase
{
    const char* text;                 // UTF-8
    QList<TDdeCommand> expected;
};

// Names in the table are written lowercase, because cases such as "[ Open \t]" and
// "[ОТКРЫТЬ(...)]" expect the parser to yield them that way.
TDdeCommand Cmd(const char* name)
{
    TDdeCommand c;
    c.name = QString::fromUtf8(name);
    return c;
}

TDdeCommand Cmd(const char* name, const char* raw)
{
    TDdeCommand c = Cmd(name);
    c.hasArgument = true;
    c.rawArgument = QString::fromUtf8(raw);
    // Only the argument is lowercased; the raw text keeps its case. For example, "Dir/A.TNV" is
    // expected with argument "dir/a.tnv" and raw "Dir/A.TNV".
    c.argument = c.rawArgument.toLower();
    return c;
}

// Each command is rendered as {name|arg or -|argument|raw}. This tells "[open()]" (no argument)
// apart from "[open("")]" (an empty argument), which would otherwise look the same.
QString Show(const QList<TDdeCommand>& list)
{
    QString s;
    for (const TDdeCommand& c : list)
        s += QStringLiteral("{%1|%2|%3|%4}").arg(c.name, c.hasArgument ? QStringLiteral("arg") : QStringLiteral("-"),
                                                 c.argument, c.rawArgument);
    return s;
}

} // namespace

TEST(DdeMacro, GrammarTable)
{
    // Only backslash-quote is an escape inside quotes; other backslashes stay. For example,
    // "a\\"b" reads a, \, then \" as a quote, then b, giving a\"b. Parsing stops at the first line
    // break, so a leading "\r\n" yields nothing.
    const TCase cases[] = {
        {"", {}},
        {"open(a.tnv)", {}},                              // no "[" at all
        {"[", {}},
        {"[  \t ", {}},                                   // end of text after blanks
        {"[open", {}},                                    // neither "(" nor "]": stop
        {"[]", {TDdeCommand{}}},
        {"xx[ \t]yy", {TDdeCommand{}}},
        {"[open]", {Cmd("open")}},
        {"[ Open \t]", {Cmd("open")}},
        {"[open()]", {Cmd("open")}},
        {"[open(  ]", {Cmd("open")}},
        {"[open(", {Cmd("open")}},
        {"[open(a.tnv)]", {Cmd("open", "a.tnv")}},
        {"[ open ( a.tnv  )]", {Cmd("open", "a.tnv  ")}},  // trailing blanks kept
        {"[open(a.tnv]", {Cmd("open", "a.tnv")}},
        {"[open(a.tnv", {Cmd("open", "a.tnv")}},           // runs to the end of the line
        {"[OPEN(Dir/A.TNV)]", {Cmd("open", "Dir/A.TNV")}},
        {"[ОТКРЫТЬ(Шахта Ёлка.tnv)]", {Cmd("открыть", "Шахта Ёлка.tnv")}},
        {R"([open("/my files/a (1)].tnv")])", {Cmd("open", "/my files/a (1)].tnv")}},
        {R"([open(  "a b" )])", {Cmd("open", "a b")}},
        {R"([open("a\"b.tnv")])", {Cmd("open", R"(a"b.tnv)")}},
        {R"([open("a\\"b")])", {Cmd("open", R"(a\"b)")}},
        {R"([open("a\b")])", {Cmd("open", R"(a\b)")}},
        {R"([open("")])", {Cmd("open", "")}},
        {R"([open("a.tnv)])", {Cmd("open", "a.tnv)]")}},   // unterminated quote
        {R"([open("a" junk)][x])", {Cmd("open", "a"), Cmd("x")}},
        {R"([open("a")[open(b)])", {Cmd("open", "a")}},   // resumes after the next "]"
        {"[open() [open(b)]", {Cmd("open")}},
        {"[open(a.tnv)][open(b.tnv)]", {Cmd("open", "a.tnv"), Cmd("open", "b.tnv")}},
        {R"( [print(a)] junk [open("b.tnv")])", {Cmd("print", "a"), Cmd("open", "b.tnv")}},
        {"[a][][b(x)]", {Cmd("a"), TDdeCommand{}, Cmd("b", "x")}},
        {"[open(a)]\r\n[open(b)]", {Cmd("open", "a")}},
        {"[open(a)]\n[open(b)]", {Cmd("open", "a")}},
        {"[open(a)\r[open(b)]", {Cmd("open", "a")}},
        {"\r\n[open(a)]", {}},
        {"[open(a\r\nb)]", {Cmd("open", "a")}},
    };
    for (const TCase& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // The input text is streamed into the failure message, so the failing row is named.
        EXPECT_EQ(Show(ParseDdeMacro(text)), Show(c.expected)) << c.text;
    }
}

// Only commands named "open" in any case count, and each must have a non-empty argument. The raw
// argument is returned with its case kept, so "[openx(d)]", "[print(a)]", "[open()]" and
// "[open("")]" are all dropped.
TEST(DdeMacro, OpenPathsKeepCaseAndSkipEmpty)
{
    const auto commands = ParseDdeMacro(
        QStringLiteral(R"([print(a)][open("/Data/B.tnv")][open()][open("")][Open(C.tnv)][openx(d)])"));
    EXPECT_EQ(DdeOpenPaths(commands), (QStringList{QStringLiteral("/Data/B.tnv"), QStringLiteral("C.tnv")}));
}
