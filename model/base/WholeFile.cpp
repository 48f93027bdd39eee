#include "model/base/WholeFile.h"

#include "model/base/ByteStream.h"
#include "model/base/Cp1251.h"
#include "model/base/FileErrors.h"

#include <QSaveFile>
#include <QStringList>

#include <fcntl.h>

namespace {

class TSaveFileSink : public TByteSink {
public:
    TSaveFileSink(QSaveFile& file, const QString& fileName) : m_file(file), m_fileName(fileName) { }
    using TByteSink::Write;
    void Write(const char* Data, std::int64_t Size) override
    {
        if (Size > 0 && m_file.write(Data, Size) != Size)
            throw EFWriteError(m_fileName, m_file.errorString());
    }
    void StartWriteback() override
    {
        const int fd = m_file.handle();
        if (fd >= 0)
            sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    }

private:
    QSaveFile& m_file;
    const QString& m_fileName;
};

} // namespace

void SaveWholeFileStreamed(const QString& fileName, const std::function<void(TByteSink&)>& Produce)
{
    QSaveFile file(fileName);
    // Unbuffered with every count checked: a buffered QSaveFile loses the
    // error of its last flush and commits a truncated file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFCreateError(fileName, file.errorString());
    try {
        TSaveFileSink sink(file, fileName);
        Produce(sink);
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!file.commit())
        throw EFWriteError(fileName, file.errorString());
}

void SaveWholeFile(const QString& fileName, const QByteArray& data)
{
    SaveWholeFileStreamed(fileName, [&data](TByteSink& sink) { sink.Write(data); });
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
