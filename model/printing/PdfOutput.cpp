/*
 * Gives a PDF job its output file. QPdfWriter writes into TSink, which gathers the bytes and hands
 * them in large pieces to a TReplacingFile opened unbuffered, keeping the first failure as the
 * reason. Commit flushes the sink and lets the file take the target's place, while Cancel drops
 * the file. Both do their work at most once because of m_done, and the destructor cancels whatever
 * was not committed.
 */
#include "model/printing/PdfOutput.h"

#include "model/base/FileErrors.h"
#include "model/base/ReplacingFile.h"
#include "model/printing/PreviewDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QPdfWriter>

#include <cerrno>

QString PdfWriteErrorText(const QString& FileName, const QString& Reason)
{
    QString text = QStringLiteral("Ошибка при записи данных в файл ") + FullFileName(FileName);
    if (!Reason.isEmpty())
        text += QStringLiteral("\r\n") + Reason;
    return text;
}

// The writer's many small pieces gathered into large writes of the
// unbuffered file, every count checked: a buffered file would lose the
// error of its last flush.
class TPdfFile::TSink : public QIODevice {
public:
    explicit TSink(TReplacingFile& File) : m_file(File) { open(QIODevice::WriteOnly); }
    bool Flush()
    {
        if (!m_error.isEmpty())
            return false;
        if (!m_buffer.isEmpty()) {
            const qint64 written = m_file.write(m_buffer);
            // errno is taken right after the write, before FileErrorReason or anything else can
            // change it.
            const int cause = errno;
            if (written != m_buffer.size()) {
                m_error = FileErrorReason(m_file, cause);
                // A short write for which the file gives no reason falls back to the system text
                // for EIO.
                if (m_error.isEmpty())
                    m_error = SystemErrorText(EIO);
            }
        }
        m_buffer.clear();
        return m_error.isEmpty();
    }
    const QString& Error() const { return m_error; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* Data, qint64 Size) override
    {
        // Once an error is kept, every later write fails at once, so no bytes reach the file after
        // a lost piece.
        if (!m_error.isEmpty())
            return -1;
        m_buffer.append(Data, qsizetype(Size));
        if (m_buffer.size() >= BufferSize && !Flush())
            return -1;
        return Size;
    }

private:
    static constexpr qsizetype BufferSize = 1 << 20;
    TReplacingFile& m_file;
    QByteArray m_buffer;
    QString m_error;
};

namespace {

// Jobs of earlier versions wrote ".<name>.<8 hex digits>.tmp" beside the
// target; one that was killed left it there.
void RemoveOldTemporaries(const QString& Target)
{
    const QFileInfo info(Target);
    QDir folder = info.absoluteDir();
    // QDir::Hidden is needed because names starting with a dot count as hidden on Unix-like
    // systems.
    const QStringList old = folder.entryList({QStringLiteral(".") + info.fileName() + QStringLiteral(".*.tmp")},
                                             QDir::Files | QDir::Hidden);
    for (const QString& name : old) {
        // Strips the leading dot, the target's name and its dot, then ".tmp": for "map.pdf",
        // ".map.pdf.0a1b2c3d.tmp" leaves "0a1b2c3d". fromHex gives four bytes only when all eight
        // characters are hex digits, so other matches are kept.
        const QString middle = name.mid(info.fileName().size() + 2).chopped(4);
        if (middle.size() == 8 && QByteArray::fromHex(middle.toLatin1()).size() == 4)
            folder.remove(name);
    }
}

} // namespace

TPdfFile::TPdfFile(const QString& Target, int Dpi) : m_target(Target), m_file(std::make_unique<TReplacingFile>(Target))
{
    RemoveOldTemporaries(Target);
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EPrintError(PdfWriteErrorText(Target, CreateFailureReason(Target, *m_file, errno)));
    m_sink = std::make_unique<TSink>(*m_file);
    // The writer writes to the sink and the sink to the file; the members are declared so they are
    // destroyed writer first and file last.
    m_writer = std::make_unique<QPdfWriter>(m_sink.get());
    m_writer->setResolution(Dpi);
}

TPdfFile::~TPdfFile()
{
    Cancel();
}

QPdfWriter& TPdfFile::Writer()
{
    return *m_writer;
}

QString TPdfFile::WriteError() const
{
    return m_sink ? m_sink->Error() : QString();
}

void TPdfFile::Commit(bool Ended)
{
    if (m_done)
        return;
    // The writer is dropped first, so nothing more reaches the sink after the final flush.
    m_writer.reset();
    const bool flushed = m_sink->Flush();
    QString reason = m_sink->Error();
    if (flushed && Ended) {
        if (m_file->commit()) {
            m_done = true;
            return;
        }
        reason = FileErrorReason(*m_file, errno);
    }
    // A flush that succeeded combined with a painter whose end() failed leaves no system reason,
    // hence this text.
    if (reason.isEmpty())
        reason = QStringLiteral("документ PDF не дописан");
    // Cancel sets m_done before the throw, so the destructor and any later call do nothing more.
    Cancel();
    throw EPrintError(PdfWriteErrorText(m_target, reason));
}

void TPdfFile::Cancel()
{
    if (m_done)
        return;
    m_done = true;
    m_writer.reset();
    // The temporary is dropped only while it is still open.
    if (m_file && m_file->isOpen())
        m_file->cancelWriting();
    m_sink.reset();
    m_file.reset();
}
