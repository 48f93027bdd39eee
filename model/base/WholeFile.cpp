#include "model/base/WholeFile.h"

#include "model/base/ByteStream.h"
#include "model/base/Cp1251.h"
#include "model/base/FileErrors.h"

#include <QSaveFile>
#include <QStringList>

#ifdef __linux__
#include <fcntl.h>
#endif

namespace {

class TSaveFileSink : public TByteSink {
public:
    TSaveFileSink(QSaveFile& file, const QString& fileName) : m_file(file), m_fileName(fileName) { }
    using TByteSink::Write;
    void Write(const char* Data, std::int64_t Size) override
    {
        if (Size <= 0)
            return;
        if (m_file.write(Data, Size) != Size)
            throw EFWriteError(m_fileName, m_file.errorString());
#ifdef __linux__
        // Start putting the piece on disk now, while the next one is made:
        // the flush before the file takes its place then waits only for the
        // last pieces. Only advice; the commit still flushes everything.
        if (m_file.handle() >= 0)
            sync_file_range(m_file.handle(), m_written, Size, SYNC_FILE_RANGE_WRITE);
#endif
        m_written += Size;
    }

private:
    QSaveFile& m_file;
    const QString& m_fileName;
    std::int64_t m_written = 0;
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
