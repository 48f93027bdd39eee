#include "model/base/ByteStream.h"
#include "model/base/FileErrors.h"
#include "model/base/WholeFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes pieces of a megabyte; a second piece passes the file size limit
// below, as a full disk would stop the write.
void ThreeMegabytes(TByteSink& sink)
{
    const QByteArray piece(1 << 20, 'n');
    for (int i = 0; i < 3; ++i)
        sink.Write(piece);
}

// The file size limit of the process for the duration of one save.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_saved;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

enum TFailure { fNone, fCreate, fWrite, fProducer };

// Whatever goes wrong while the bytes are made or written, the old file
// keeps its bytes and nothing else is left in its folder.
TEST(WholeFileStreamed, FailureKeepsTheOldFileAndNoTemporary)
{
    struct TCase {
        const char* What;
        const char* Target; // inside the folder of the old file "a.bmp"
        bool ReadOnlyFolder;
        bool FileSizeLimit;
        std::function<void(TByteSink&)> Produce;
        TFailure Expected;
    };
    const auto writeNew = [](TByteSink& sink) {
        sink.Write("new ", 4);
        sink.Write(QByteArray("bytes"));
    };
    const TCase cases[] = {
        {"pieces in place of the old file", "a.bmp", false, false, writeNew, fNone},
        {"producer throws midway", "a.bmp", false, false,
         [](TByteSink& sink) {
             sink.Write(QByteArray(100000, 'x'));
             throw std::runtime_error("drawing failed");
         },
         fProducer},
        {"disk full midway", "a.bmp", false, true, ThreeMegabytes, fWrite},
        {"folder missing", "no/such/a.bmp", false, false, writeNew, fCreate},
        {"folder is a file", "a.bmp/b.bmp", false, false, writeNew, fCreate},
        {"read-only folder", "a.bmp", true, false, writeNew, fCreate},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // The superuser writes into read-only folders.
        if (c.ReadOnlyFolder && geteuid() == 0)
            continue;
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("a.bmp"));
        SaveWholeFile(old, "old bytes");
        const QFileDevice::Permissions keep = QFile::permissions(dir.path());
        if (c.ReadOnlyFolder)
            QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);

        TFailure got = fNone;
        try {
            if (c.FileSizeLimit) {
                TFileSizeLimit limit(1 << 20);
                SaveWholeFileStreamed(dir.filePath(QString::fromLatin1(c.Target)), c.Produce);
            } else {
                SaveWholeFileStreamed(dir.filePath(QString::fromLatin1(c.Target)), c.Produce);
            }
        } catch (const EFWriteError& e) {
            got = fWrite;
            EXPECT_TRUE(e.FileName().endsWith(QString::fromLatin1(c.Target))) << e.FileName().toStdString();
        } catch (const EFCreateError&) {
            got = fCreate;
        } catch (const std::runtime_error& e) {
            got = fProducer;
            EXPECT_STREQ(e.what(), "drawing failed");
        }
        QFile::setPermissions(dir.path(), keep);

        EXPECT_EQ(got, c.Expected);
        EXPECT_EQ(Contents(old), c.Expected == fNone ? QByteArray("new bytes") : QByteArray("old bytes"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("a.bmp")});
    }
}

} // namespace

// A format's bound: a file of the bound is read whole, one byte more is
// refused before anything of it is read, a sparse gigabyte as fast.
TEST(WholeFile, ReadWithABoundRefusesLargerFilesUnread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    const struct {
        qint64 Size;
        bool Read;
    } cases[] = {{0, true}, {1000, true}, {1001, false}, {qint64(1) << 30, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Size);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_TRUE(f.resize(c.Size));
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        if (c.Read) {
            EXPECT_EQ(ReadWholeFile(f, 1000).size(), c.Size);
        } else {
            EXPECT_THROW(ReadWholeFile(f, 1000), EReadError);
            EXPECT_EQ(f.pos(), 0);
        }
    }
}
