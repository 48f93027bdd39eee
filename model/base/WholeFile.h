#pragma once
// Writing a whole file so that a failure leaves the old one as it was.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QFileDevice;

// Where a file's bytes go piece by piece. Each Write reaches the file at
// once: producers write in large pieces (whole bands of rows), not bytes.
class TByteSink {
public:
    virtual ~TByteSink() = default;
    virtual void Write(const char* Data, std::int64_t Size) = 0;
    void Write(const QByteArray& Data) { Write(Data.constData(), Data.size()); }
    // What was written so far may start on its way to the disk now, without
    // waiting: the flush at the end then finds less to do. Only advice.
    virtual void StartWriteback() { }
    // Writes over bytes already written from Pos on (a header whose lengths
    // are known only at the end); the next Write goes on at the end. A sink
    // that cannot go back throws std::logic_error.
    virtual void WriteAt(std::int64_t Pos, const char* Data, std::int64_t Size);
};

// The bytes kept in memory, for small files.
class TByteArraySink : public TByteSink {
public:
    using TByteSink::Write;
    void Write(const char* Data, std::int64_t Size) override { Bytes.append(Data, qsizetype(Size)); }
    void WriteAt(std::int64_t Pos, const char* Data, std::int64_t Size) override;
    QByteArray Bytes;
};

// Throws EFCreateError when the file cannot be created, and its descendant
// EFWriteError when it cannot be written in full or put in place of the old
// one.
void SaveWholeFile(const QString& fileName, const QByteArray& data);

// The same save with the bytes made while they are written, so that a large
// file is never held whole in memory. The bytes go to a temporary file
// beside the target, which takes the target's place only once Produce has
// returned and every byte is on disk; on any failure (create, write, an
// exception from Produce) the old file stays and the temporary is removed.
// What a killed save left beside the target goes with its next save
// (TReplacingFile).
// Throws as SaveWholeFile does; an exception of Produce's own passes through.
void SaveWholeFileStreamed(const QString& fileName, const std::function<void(TByteSink&)>& Produce);

// The program's text files: Windows-1251, every line ended by CR LF.
QByteArray TextFileBytes(const QStringList& Lines);
void SaveTextFile(const QString& FileName, const QStringList& Lines);

// The rest of an open file; throws EReadError when the device reports an
// error, so that a failed read is never taken for a short file.
QByteArray ReadWholeFile(QFileDevice& File);
// The same for a format that cannot be larger than MaxSize bytes: a larger
// file throws EReadError before anything of it is read.
QByteArray ReadWholeFile(QFileDevice& File, qint64 MaxSize);
