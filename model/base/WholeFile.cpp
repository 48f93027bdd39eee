#include "model/base/WholeFile.h"

#include "model/base/ByteStream.h"
#include "model/base/Cp1251.h"
#include "model/base/FileErrors.h"

#include <QSaveFile>
#include <QStringList>

void SaveWholeFile(const QString& fileName, const QByteArray& data)
{
    QSaveFile file(fileName);
    // Unbuffered with the count checked: a buffered QSaveFile loses the error
    // of its last flush and commits a truncated file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFCreateError(fileName, file.errorString());
    if (file.write(data) != data.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        throw EFWriteError(fileName, why);
    }
    if (!file.commit())
        throw EFWriteError(fileName, file.errorString());
}

QByteArray ReadWholeFile(QFileDevice& File)
{
    QByteArray data = File.readAll();
    if (File.error() != QFileDevice::NoError)
        throw EReadError();
    return data;
}

QByteArray TextFileBytes(const QStringList& Lines)
{
    QString text;
    for (const QString& line : Lines)
        text += line + QStringLiteral("\r\n");
    return StringToCp1251(text);
}

void SaveTextFile(const QString& FileName, const QStringList& Lines)
{
    SaveWholeFile(FileName, TextFileBytes(Lines));
}
