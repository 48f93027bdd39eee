#pragma once
// Writing a whole file so that a failure leaves the old one as it was.
#include "FileErrors.h"

#include <QByteArray>
#include <QString>

// The file was created, but writing it or putting it in place failed; the
// old file is kept. Callers that tell a failed write from a file that
// cannot be created catch this one first.
class EFWriteError : public EFCreateError {
public:
    using EFCreateError::EFCreateError;
};

// Throws EFCreateError when the file cannot be created, EFWriteError when it
// cannot be written in full or put in place of the old one.
void SaveWholeFile(const QString& fileName, const QByteArray& data);
