#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// One command of an execute string: "[name(argument)]".
struct TDdeCommand
{
    QString name;        // trimmed, lower case
    QString argument;    // lower case, as the command language defines it
    QString rawArgument; // the argument exactly as written (after quote unescaping)
    bool hasArgument = false;

    bool operator==(const TDdeCommand&) const = default;
};

// Parses the first line of an execute string into its bracketed commands,
// in order. Parsing stops at the first command that cannot be read; the
// commands before it stay.
QList<TDdeCommand> ParseDdeMacro(const QString& request);

// The files named by the "open" commands of an execute string, in order,
// with their case kept: paths are case-sensitive here, so the lower-cased
// argument would name another (usually missing) file. Commands without an
// argument, or with an empty one, name nothing and are left out.
QStringList DdeOpenPaths(const QList<TDdeCommand>& commands);
