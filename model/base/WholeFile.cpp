#include "model/base/WholeFile.h"

#include "model/base/ByteStream.h"
#include "model/base/Cp1251.h"
#include "model/base/FileErrors.h"
#include "model/base/ReplacingFile.h"

#include <QStringList>

#include <condition_variable>
#include <cstring>
#include <stdexcept>
#include <mutex>
#include <system_error>
#include <thread>

#include <unistd.h>

void TByteSink::WriteAt(std::int64_t, const char*, std::int64_t)
{
    throw std::logic_error("this sink cannot write over its bytes");
}

void TByteArraySink::WriteAt(std::int64_t Pos, const char* Data, std::int64_t Size)
{
    if (Pos < 0 || Size < 0 || Pos > Bytes.size() - Size)
        throw std::out_of_range("TByteArraySink::WriteAt");
    std::memcpy(Bytes.data() + Pos, Data, std::size_t(Size));
}

namespace {

class TSaveFileSink : public TByteSink {
public:
    TSaveFileSink(TReplacingFile& file, const QString& fileName) : m_file(file), m_fileName(fileName) { }
    using TByteSink::Write;
    void Write(const char* Data, std::int64_t Size) override
    {
        if (Size > 0 && m_file.write(Data, Size) != Size)
            throw EFWriteError(m_fileName, m_file);
    }
    void WriteAt(std::int64_t Pos, const char* Data, std::int64_t Size) override
    {
        const qint64 end = m_file.pos();
        if (Pos < 0 || Size < 0 || Pos > end - Size)
            throw std::out_of_range("TSaveFileSink::WriteAt");
        if (!m_file.seek(Pos) || m_file.write(Data, Size) != Size || !m_file.seek(end))
            throw EFWriteError(m_fileName, m_file);
    }
    ~TSaveFileSink() override
    {
        if (!m_flusher.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_flusher.join();
    }
    // Handing the disk what was written is not enough on every system: a
    // virtual disk may keep it in the host's cache, and the flush at the
    // commit then waits for all of it. A thread of its own flushes while
    // the rest is still being made, so the commit finds little left.
    void StartWriteback() override
    {
        const int fd = m_file.handle();
        if (fd < 0)
            return;
        if (!m_flusher.joinable()) {
            try {
                m_flusher = std::thread([this, fd] { Flush(fd); });
            } catch (const std::system_error&) {
                return; // only advice
            }
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_wanted = true;
        }
        m_wake.notify_one();
    }

private:
    void Flush(int fd)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_wanted || m_stop; });
            if (m_stop)
                return;
            m_wanted = false;
            lock.unlock();
            fdatasync(fd);
            lock.lock();
        }
    }

    TReplacingFile& m_file;
    const QString& m_fileName;
    std::thread m_flusher;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_wanted = false;
    bool m_stop = false;
};

} // namespace

void SaveWholeFileStreamed(const QString& fileName, const std::function<void(TByteSink&)>& Produce)
{
    TReplacingFile file(fileName);
    // Unbuffered with every count checked: a buffered file loses the error
    // of its last flush and commits a truncated file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFCreateError(fileName, file);
    try {
        TSaveFileSink sink(file, fileName);
        Produce(sink);
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!file.commit())
        throw EFWriteError(fileName, file);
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

QByteArray ReadWholeFile(QFileDevice& File, qint64 MaxSize)
{
    // Refused at its size, before a byte is read; a pipe or a device that
    // has no size is read no further than one byte past the bound.
    if (!File.isSequential()) {
        if (File.size() - File.pos() > MaxSize)
            throw EReadError();
        return ReadWholeFile(File);
    }
    QByteArray data = File.read(MaxSize + 1);
    if (File.error() != QFileDevice::NoError || data.size() > MaxSize)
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
