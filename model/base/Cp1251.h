#pragma once
// Windows-1251, the text encoding of every stored format of the program.
// Every byte round-trips: 0x98, which has no character, maps to U+0098.
#include <QByteArray>
#include <QString>

QString Cp1251ToString(const QByteArray& bytes);
QString Cp1251ToString(const char* data, qsizetype size);
// Characters with no byte become '?'.
QByteArray StringToCp1251(const QString& text);
// The same bytes added at the end of Out.
void AppendCp1251(QByteArray& out, const QString& text);
