#include "model/base/ByteStream.h"
#include "model/base/FileErrors.h"
#include "model/base/ReplacingFile.h"
#include "model/base/WholeFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <optional>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

QStringList FolderNames(const QString& Folder)
{
    QStringList names = QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Every temporary named, as on a FAT stick, for the life of a test.
struct TNamedTemporaries {
    TNamedTemporaries() { TReplacingFile::UseNamedTemporariesOnly(true); }
    ~TNamedTemporaries() { TReplacingFile::UseNamedTemporariesOnly(false); }
};

// Names beside "a.tnv" that a user may have, each like a temporary of it in
// some way; none of them may ever be removed by a save of "a.tnv".
const char* const Lookalikes[] = {
    "a.tnv.Ab12Cd",              // an old stock temporary's name, or a user's copy
    "a.tnv.tnv-tmp-Ab12Cd",      // not hidden
    ".a.tnv.tnv-tmp-Ab12C",      // one letter short
    ".a.tnv.tnv-tmp-Ab12Cde",    // one letter more
    ".a.tnv.tnv-tmp-Ab12C_",     // not a letter of ours
    ".a.tnv.tnv-tmp-Ab12Cd.bak", // a copy of one
    ".b.tnv.tnv-tmp-Ab12Cd",     // another target's
    ".A.tnv.tnv-tmp-Ab12Cd",     // another target's, on a case-sensitive disk
    ".a.tnv.tmp-Ab12Cd",
};

} // namespace

// A save killed midway, on a file system without unnamed files, leaves only a
// hidden file of the program's own name beside its target; the next save of
// that target removes it, and never a user's file of a similar name.
TEST(WholeFileTemporaries, WhatAKilledSaveLeftGoesWithTheNextSave)
{
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "named temporaries" : "unnamed where the disk allows");
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("a.tnv"));
        SaveWholeFile(target, "old bytes");
        for (const char* name : Lookalikes)
            SaveWholeFile(dir.filePath(QString::fromLatin1(name)), name);
        // A link of that name and a folder of it are not temporaries either.
        ASSERT_TRUE(QFile::link(target, dir.filePath(QStringLiteral(".a.tnv.tnv-tmp-L1nked"))));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".a.tnv.tnv-tmp-F0lder")));
        const QStringList before = FolderNames(dir.path());

        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TReplacingFile::UseNamedTemporariesOnly(true);
            SaveWholeFileStreamed(target, [&](TByteSink& sink) {
                sink.Write(QByteArray(1 << 20, 'k'));
                (void)!::write(ready[1], "w", 1);
                for (;;)
                    ::pause(); // killed here
            });
            ::_exit(1);
        }
        char got = 0;
        ASSERT_EQ(::read(ready[0], &got, 1), 1);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(ready[0]);
        ::close(ready[1]);

        QStringList left = FolderNames(dir.path());
        for (const QString& name : before)
            left.removeOne(name);
        ASSERT_EQ(left.size(), 1) << qPrintable(left.join(u' '));
        EXPECT_TRUE(TReplacingFile::IsTemporaryOf(left.first(), QStringLiteral("a.tnv"))) << qPrintable(left.first());
        EXPECT_EQ(QFileInfo(dir.filePath(left.first())).size(), 1 << 20);
        EXPECT_EQ(Contents(target), QByteArray("old bytes"));

        {
            std::optional<TNamedTemporaries> force;
            if (named)
                force.emplace();
            SaveWholeFile(target, "new bytes");
        }
        EXPECT_EQ(Contents(target), QByteArray("new bytes"));
        EXPECT_EQ(FolderNames(dir.path()), before);
        for (const char* name : Lookalikes)
            EXPECT_EQ(Contents(dir.filePath(QString::fromLatin1(name))), QByteArray(name)) << name;
    }
}

// A temporary that a save still writes is not stale: another save of the
// same target, meanwhile, leaves it alone, and both saves end well.
TEST(WholeFileTemporaries, ASaveInProgressKeepsItsTemporary)
{
    TNamedTemporaries named;
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a.tnv"));
    TReplacingFile first(target);
    ASSERT_TRUE(first.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    ASSERT_EQ(first.write("first"), 5);
    const QStringList during = FolderNames(dir.path());
    ASSERT_EQ(during.size(), 1);
    EXPECT_TRUE(TReplacingFile::IsTemporaryOf(during.first(), QStringLiteral("a.tnv")));

    SaveWholeFile(target, "second");
    EXPECT_EQ(Contents(target), QByteArray("second"));
    EXPECT_TRUE(QFile::exists(dir.filePath(during.first())));
    ASSERT_TRUE(first.commit()) << qPrintable(first.errorString());
    EXPECT_EQ(Contents(target), QByteArray("first"));
    EXPECT_EQ(FolderNames(dir.path()), QStringList{QStringLiteral("a.tnv")});
}

// What the old file was stays: its mode, and a link stays a link to the
// file that gets the new bytes. A new file gets the usual mode.
TEST(WholeFileTemporaries, TheOldFilesModeAndLinkStay)
{
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "named temporaries" : "unnamed where the disk allows");
        std::optional<TNamedTemporaries> force;
        if (named)
            force.emplace();
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("a.tnv"));
        SaveWholeFile(target, "old");
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
        const QString link = dir.filePath(QStringLiteral("link.tnv"));
        ASSERT_TRUE(QFile::link(target, link));
        SaveWholeFile(link, "new");
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(Contents(target), QByteArray("new"));
        struct stat st{};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode_t(0640));

        const mode_t mask = ::umask(022);
        SaveWholeFile(dir.filePath(QStringLiteral("fresh.tnv")), "x");
        ::umask(mask);
        ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(QStringLiteral("fresh.tnv"))).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode_t(0644));
        QStringList names = FolderNames(dir.path());
        EXPECT_EQ(names, (QStringList{QStringLiteral("a.tnv"), QStringLiteral("fresh.tnv"), QStringLiteral("link.tnv")}));
    }
}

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
