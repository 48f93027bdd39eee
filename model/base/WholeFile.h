#pragma once
// Writing a whole file so that a failure leaves the old one as it was.
#include <QByteArray>
#include <QString>
#include <QStringList>

class QFileDevice;

// Throws EFCreateError when the file cannot be created, and its descendant
// EFWriteError when it cannot be written in full or put in place of the old
// one.
void SaveWholeFile(const QString& fileName, const QByteArray& data);

// The program's text files: Windows-1251, every line ended by CR LF.
QByteArray TextFileBytes(const QStringList& Lines);
void SaveTextFile(const QString& FileName, const QStringList& Lines);

// The rest of an open file; throws EReadError when the device reports an
// error, so that a failed read is never taken for a short file.
QByteArray ReadWholeFile(QFileDevice& File);
