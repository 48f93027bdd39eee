#pragma once
// Writing a whole file so that a failure leaves the old one as it was.
#include <QByteArray>
#include <QString>

// Throws EFCreateError when the file cannot be created, and its descendant
// EFWriteError when it cannot be written in full or put in place of the old
// one.
void SaveWholeFile(const QString& fileName, const QByteArray& data);
