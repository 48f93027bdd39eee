// The framing of model files: lengths, compression and their checks.
#include "model/base/ByteStream.h"
#include "model/base/FileErrors.h"
#include "model/base/WholeFile.h"
#include "model/files/ModelFile.h"
#include "model/mine/FormatVersions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Compresses with zlib at the given level into a buffer sized by compressBound, then truncates it
// to the size compress2 reports.
QByteArray Deflate(const QByteArray& data, int level = 9)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()), level);
    out.truncate(qsizetype(size));
    return out;
}

// About 20 KB of repetitive number text, for example 919 for i = 1, so the deflated stream is much
// shorter than the body.
QByteArray SampleBody()
{
    QByteArray body;
    for (int i = 0; i < 5000; ++i)
        body += QByteArray::number(i * 7919 % 1000) + ' ';
    return body;
}

} // namespace

TEST(ModelContainer, PackedFileHasSignatureLengthsAndOneLevel9Stream)
{
    const QByteArray body = SampleBody();
    for (int v : {6, 16, 17}) {
        const QByteArray file = PackModelFile(v, body);
        // The first 16 bytes are the version's signature, followed by the inflated length at
        // offset 16 and the packed length at 20.
        EXPECT_EQ(file.left(16), FormatVersions()[size_t(v)].SignatureBytes());
        TByteReader r(file);
        r.Seek(16);
        EXPECT_EQ(r.ReadI32(), body.size());
        // The packed length counts everything after the 24-byte header.
        EXPECT_EQ(r.ReadI32(), file.size() - 24);
        // The packed part is exactly one level-9 zlib stream of the body.
        EXPECT_EQ(file.mid(24), Deflate(body, 9));
        EXPECT_EQ(InflateModelBody(file.constData() + 24, file.size() - 24, body.size()), body);
    }
    // Up to version 5 the body follows the signature as it is.
    EXPECT_EQ(PackModelFile(5, body), FormatVersions()[5].SignatureBytes() + body);
}

TEST(ModelContainer, InflateNeedsTheExactStatedLength)
{
    const QByteArray body = SampleBody();
    const QByteArray packed = Deflate(body);
    const qint64 n = packed.size();
    struct Case {
        const char* what;
        QByteArray data;
        qint64 stated;
    };
    QByteArray flipped = packed;
    // One byte in the middle of the stream is flipped by XOR 0x55.
    flipped[n / 2] = char(flipped[n / 2] ^ 0x55);
    QByteArray badHeader = packed;
    // A replaced first byte breaks the zlib header.
    badHeader[0] = 0x12;
    for (const Case& c : {Case{"one byte short", packed, body.size() - 1},
                          Case{"one byte more", packed, body.size() + 1},
                          Case{"stream cut", packed.left(n - 5), body.size()},
                          Case{"damaged data", flipped, body.size()},
                          Case{"not zlib", badHeader, body.size()},
                          Case{"negative", packed, -1},
                          Case{"beyond 1 GiB", packed, MaxModelBodySize + 1},
                          Case{"beyond any deflate ratio", packed, n * 2000},
                          Case{"empty input", QByteArray(), 0}}) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(InflateModelBody(c.data.constData(), c.data.size(), c.stated), EReadError);
    }
    // An empty body is a valid stream too.
    const QByteArray empty = Deflate(QByteArray());
    // Deflating an empty body still gives a stream, and stated size 0 accepts it.
    EXPECT_EQ(InflateModelBody(empty.constData(), empty.size(), 0), QByteArray());
}

// Saving goes through a temporary file: a write that fails leaves the old
// file, and the error says which step failed.
TEST(ModelContainer, WholeFileErrorsTellCreateFromWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.tnv"));
    SaveWholeFile(path, "old");
    EXPECT_THROW(SaveWholeFile(dir.filePath(QStringLiteral("no/such/a.tnv")), "x"), EFCreateError);
    try {
        // A missing folder must throw EFCreateError, never EFWriteError.
        SaveWholeFile(dir.filePath(QStringLiteral("no/such/a.tnv")), "x");
    } catch (const EFWriteError&) {
        ADD_FAILURE() << "a missing folder is a create error";
    } catch (const EFCreateError&) {
    }

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // A 100-byte limit, so the 1000-byte save fails while writing.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(SaveWholeFile(path, QByteArray(1000, 'x')), EFWriteError);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    // The old content stays, and no temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.tnv")});
}
