// The level-9 body deflate spread over threads: one zlib stream that both
// our reader and plain zlib inflate, about as small as one stream on one
// thread, with its progress in order.
#include "tests/model/support/oracle_mine.h"
#include "tests/support/FakeMessageService.h"
#include "tests/support/SampleMine.h"

#include "model/base/ByteStream.h"
#include "model/base/FileErrors.h"
#include "model/base/WholeFile.h"
#include "model/base/Progress.h"
#include "model/document/DocumentState.h"
#include "model/files/ModelFile.h"
#include "model/files/ParallelDeflate.h"
#include "model/mine/DiamColors.h"
#include "model/mine/Mine.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

constexpr qsizetype kBlock = 64 * 1024;

QByteArray Serial(const QByteArray& body)
{
    uLongf size = compressBound(uLong(body.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(body.constData()),
              uLong(body.size()), 9);
    out.truncate(qsizetype(size));
    return out;
}

// Record-like text: numbers and names that repeat at long distances.
QByteArray RecordText(qsizetype size, std::uint32_t seed)
{
    std::mt19937 random(seed);
    QByteArray body;
    body.reserve(size + 64);
    while (body.size() < size)
        body += "Uzel " + QByteArray::number(random() % 5000) +
                ";X=" + QByteArray::number(random() % 100000) + ";Branch " +
                QByteArray::number(random() % 300) + '\n';
    body.truncate(size);
    return body;
}

QByteArray Noise(qsizetype size, std::uint32_t seed)
{
    std::mt19937 random(seed);
    QByteArray body(size, '\0');
    for (char& c : body)
        c = char(random());
    return body;
}

// A random 20 KB piece over and over: only a block that sees the end of the
// block before it packs the repeats that cross a block boundary.
QByteArray Repeats(qsizetype size)
{
    const QByteArray piece = Noise(20 * 1024, 7);
    QByteArray body;
    while (body.size() < size)
        body += piece;
    body.truncate(size);
    return body;
}

struct Case {
    const char* name;
    QByteArray body;
    int threads;
};

} // namespace

TEST(ParallelDeflate, EveryZlibReaderInflatesTheJoinedStream)
{
    const std::vector<Case> cases = {
        {"empty", {}, 4},
        {"one byte", "x", 4},
        {"one block less a byte", RecordText(kBlock - 1, 1), 4},
        {"exactly one block", RecordText(kBlock, 2), 4},
        {"one block and a byte", RecordText(kBlock + 1, 3), 4},
        {"two blocks", RecordText(2 * kBlock, 4), 2},
        {"blocks and a half, more threads than blocks", RecordText(kBlock * 7 / 2, 5), 16},
        {"many blocks on two threads", RecordText(20 * kBlock + 123, 6), 2},
        {"many blocks on eight threads", RecordText(20 * kBlock + 123, 6), 8},
        {"incompressible", Noise(5 * kBlock + 17, 8), 4},
        {"long repeats", Repeats(9 * kBlock), 4},
        {"one thread", RecordText(5 * kBlock, 9), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray packed = DeflateLevel9(c.body.constData(), c.body.size(), {kBlock, c.threads, 2});
        EXPECT_EQ(InflateModelBody(packed.constData(), packed.size(), c.body.size()), c.body);
        // Plain zlib, which also checks the one Adler-32 at the end.
        const QByteArray file = PackModelFile(17, c.body);
        EXPECT_EQ(OracleExtractBody(file, 17), c.body);
        // The header is the one of a level-9 stream.
        ASSERT_GE(packed.size(), 6);
        EXPECT_EQ(packed.left(2), QByteArray::fromHex("78DA"));
    }
}

TEST(ParallelDeflate, JoinedStreamIsAlmostAsSmallAsOneStream)
{
    // The dictionary keeps the cross-boundary repeats: without it every
    // block would pay for its first 20 KB again.
    const std::vector<Case> cases = {
        {"records", RecordText(40 * kBlock, 11), 8},
        {"long repeats", Repeats(40 * kBlock), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype serial = Serial(c.body).size();
        const qsizetype joined =
            DeflateLevel9(c.body.constData(), c.body.size(), {kBlock, c.threads, 2}).size();
        // Each joint costs a few bytes (the flush marker and a new block
        // header): negligible at the real block size, visible on this tiny one.
        const double joints = double(c.body.size() / kBlock);
        EXPECT_LE(double(joined), double(serial) * 1.005 + 16 * joints) << serial << " vs " << joined;
    }
}

TEST(ParallelDeflate, ProgressRisesInOrderToTheWholeBody)
{
    const QByteArray body = RecordText(10 * kBlock + 5, 12);
    for (int threads : {1, 4}) {
        std::vector<qint64> seen;
        DeflateLevel9(body.constData(), body.size(), {kBlock, threads, 2}, [&](qint64 done, qint64 total) {
            EXPECT_EQ(total, body.size());
            seen.push_back(done);
        });
        ASSERT_FALSE(seen.empty());
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_EQ(seen.back(), body.size());
        if (threads > 1) {
            EXPECT_EQ(seen.size(), 11u); // one step per block
        }
    }
}

TEST(ParallelDeflate, SmallBodiesTakeOneStream)
{
    // Below the block count the output is byte for byte what zlib gives.
    const QByteArray body = RecordText(3 * kBlock, 13);
    EXPECT_EQ(DeflateLevel9(body.constData(), body.size(), {kBlock, 4, 4}), Serial(body));
    EXPECT_NE(DeflateLevel9(body.constData(), body.size(), {kBlock, 4, 2}), Serial(body));
}

namespace {

// The packed stream of a TDeflateSink fed `body` in pieces of `piece` bytes.
QByteArray Streamed(const QByteArray& body, qsizetype piece, int threads)
{
    TByteArraySink out;
    TDeflateSink deflate(out, {kBlock, threads, 2});
    for (qsizetype at = 0; at < body.size(); at += piece)
        deflate.Write(body.constData() + at, std::min(piece, body.size() - at));
    EXPECT_EQ(deflate.BodyBytes(), body.size());
    const qint64 packed = deflate.Finish();
    EXPECT_EQ(packed, out.Bytes.size());
    return out.Bytes;
}

} // namespace

TEST(ParallelDeflate, TheStreamedDeflateWritesTheBytesOfTheWholeOne)
{
    const std::vector<Case> cases = {
        {"empty", {}, 4},
        {"one byte", "x", 4},
        {"exactly one block", RecordText(kBlock, 2), 4},
        {"one block and a byte", RecordText(kBlock + 1, 3), 4},
        {"blocks and a half, more threads than blocks", RecordText(kBlock * 7 / 2, 5), 16},
        {"many blocks on two threads", RecordText(20 * kBlock + 123, 6), 2},
        {"incompressible", Noise(5 * kBlock + 17, 8), 4},
        {"long repeats", Repeats(9 * kBlock), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray whole = DeflateLevel9(c.body.constData(), c.body.size(), {kBlock, c.threads, 2});
        // Pieces smaller than a block, across its ends, and larger.
        for (qsizetype piece : {qsizetype(1000), kBlock - 1, 3 * kBlock + 7}) {
            SCOPED_TRACE(piece);
            EXPECT_EQ(Streamed(c.body, piece, c.threads), whole);
        }
    }
    // On one thread the blocks are deflated in turn: another stream, the
    // same body.
    const QByteArray body = RecordText(5 * kBlock + 9, 9);
    const QByteArray one = Streamed(body, 5000, 1);
    EXPECT_EQ(InflateModelBody(one.constData(), one.size(), body.size()), body);
}

TEST(ParallelDeflate, TheStreamedDeflateTellsHowFarItHasGotAndKeepsItsBytes)
{
    // Blocks of several slices, so that a block under way is told in parts.
    constexpr qsizetype block = 5 * kBlock + 3;
    const std::vector<Case> cases = {
        {"record text on four threads", RecordText(7 * block + 11, 31), 4},
        {"long repeats on two threads", Repeats(5 * block), 2},
        {"incompressible on one thread", Noise(3 * block + 5, 32), 1},
        {"less than a block", RecordText(block / 2, 33), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct TTold {
            qint64 Done, Handed;
        };
        std::vector<TTold> told;
        TByteArraySink out;
        {
            TDeflateSink deflate(out, {block, c.threads, 2},
                                 [&](qint64 done, qint64 handed) { told.push_back({done, handed}); });
            for (qsizetype at = 0; at < c.body.size(); at += 40000)
                deflate.Write(c.body.constData() + at, std::min<qsizetype>(40000, c.body.size() - at));
            deflate.Finish();
        }
        // Fed to zlib a slice at a time: the bytes of the whole blocks.
        const QByteArray whole = DeflateLevel9(c.body.constData(), c.body.size(), {block, 4, 2});
        EXPECT_EQ(out.Bytes, whole);
        ASSERT_FALSE(told.empty());
        const qint64 blocks = (c.body.size() + block - 1) / block;
        EXPECT_GE(qint64(told.size()), blocks) << "after every block at least";
        for (size_t i = 0; i < told.size(); ++i) {
            EXPECT_LE(told[i].Done, told[i].Handed);
            EXPECT_LE(told[i].Handed, c.body.size());
            if (i > 0) {
                EXPECT_GE(told[i].Done, told[i - 1].Done);
            }
        }
        EXPECT_EQ(told.back().Done, c.body.size());
        EXPECT_EQ(told.back().Handed, c.body.size());
    }
}

TEST(ParallelDeflate, TheStreamedDeflatePassesOnWhatItsFileThrows)
{
    class TFullDisk : public TByteSink {
    public:
        using TByteSink::Write;
        void Write(const char*, std::int64_t Size) override
        {
            written += Size;
            if (written > 1000)
                throw std::runtime_error("disk full");
        }
        std::int64_t written = 0;
    };
    const QByteArray body = Noise(30 * kBlock, 21);
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        TFullDisk disk;
        EXPECT_THROW(
            {
                TDeflateSink deflate(disk, {kBlock, threads, 2});
                deflate.Write(body.constData(), body.size());
                deflate.Finish();
            },
            std::runtime_error);
    }
}

TEST(ParallelDeflate, AWriterThatSpillsHandsOnEveryByteInOrder)
{
    // Writes of every size, one larger than the chunk among them.
    auto writeAll = [](TByteWriter& w) {
        for (int i = 0; i < 3000; ++i) {
            w.WriteI32(i);
            w.WriteStreamString(QString(i % 37, QChar(u'ж')));
            if (i == 1500)
                w.WriteBytes(RecordText(9000, 3));
        }
    };
    TByteWriter plain;
    writeAll(plain);

    TByteArraySink sink;
    TByteWriter spilling;
    spilling.SpillTo(&sink, 4096);
    writeAll(spilling);
    EXPECT_EQ(spilling.Size(), plain.Size());
    EXPECT_LE(spilling.Data().size(), 4096 + 9000);
    EXPECT_GT(sink.Bytes.size(), 0);
    // The bytes still held can be written over; those handed on cannot.
    const qsizetype last = spilling.Size() - 4;
    spilling.PatchI32(last, 77);
    plain.PatchI32(last, 77);
    EXPECT_THROW(spilling.PatchI32(0, 1), std::out_of_range);
    spilling.Spill();
    EXPECT_EQ(sink.Bytes, plain.Data());
    EXPECT_EQ(spilling.Size(), plain.Size());
}

namespace {

// What a save shows on the frame's bar.
class TRecordedProgress : public IProgress {
public:
    void StartProgress(const QString& text, int min, int, int max) override
    {
        Log << QStringLiteral("start %1 %2..%3").arg(text).arg(min).arg(max);
    }
    void SetStatusText(const QString& text) override { Log << QStringLiteral("text ") + text; }
    void SetProgress(int position) override { Positions.push_back(position); }
    void StepProgress(int delta) override
    {
        Positions.push_back(Positions.empty() ? delta : Positions.back() + delta);
    }
    void EndProgress() override { Log << QStringLiteral("end"); }

    QStringList Log;
    std::vector<int> Positions;
};

} // namespace

// A saved file keeps the bytes it had before the save was spread over
// threads and streamed: the same mine always makes the same file (with the
// zlib of Debian 12).
TEST(ParallelDeflate, ASavedFileKeepsItsBytes)
{
    struct TPinned {
        int Workings, Version;
        qint64 Size;
        const char* Sha256;
    };
    const TPinned pinned[] = {
        {5, 17, 404, "b69eda0b6bd1d30ad29cf17279a1392036fd7a830f11081e806199a6a9c6545e"},
        {5, 16, 400, "14482caa9c173b5af0af49485029e20a4c10a1170f1ce49ab954292772d0228e"},
        {12000, 17, 211342, "95b28e58dbd5adca0d8b3cb8a5fd27aefeab3f380cf148884dcf1a212599f1f0"},
        {12000, 16, 211333, "b727a58aff628eb89c7a155b64ee54646e3829e0fc8906999a938f5768e08a19"},
    };
    QTemporaryDir dir;
    TFakeMessageService messages;
    for (const TPinned& p : pinned) {
        SCOPED_TRACE(p.Workings);
        SCOPED_TRACE(p.Version);
        TDocumentState doc;
        // A new mine's id and its diameters' colours are drawn at random.
        std::uint32_t drawn = 1;
        doc.Mine().DiamColors().SetRandomSource([&drawn](int range) {
            drawn = drawn * 1103515245u + 12345u;
            return int((drawn >> 8) % std::uint32_t(range));
        });
        FillSampleMine(doc, p.Workings);
        doc.Mine().SetId(QUuid(QStringLiteral("{3f2504e0-4f89-11d3-9a0c-0305e82c3301}")));
        doc.SetFormatVersion(p.Version);
        const QString path = dir.filePath(QStringLiteral("pinned.tnv"));
        TRecordedProgress progress;
        ASSERT_TRUE(SaveToFile(doc, path, messages, &progress));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(bytes.size(), p.Size);
        EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(), QByteArray(p.Sha256));
    }
}

TEST(ParallelDeflate, ALargeMineSavesWithItsShareOnTheBarAndReadsBack)
{
    QTemporaryDir dir;
    TDocumentState doc;
    FillSampleMine(doc, 12000);
    const QByteArray body = BuildModelBody(doc, 17);
    ASSERT_GT(body.size(), 3 << 20) << "big enough for several blocks";

    TFakeMessageService messages;
    TRecordedProgress progress;
    const QString path = dir.filePath(QStringLiteral("large.tnv"));
    ASSERT_TRUE(SaveToFile(doc, path, messages, &progress));
    EXPECT_TRUE(messages.Asked.isEmpty());
    EXPECT_EQ(progress.Log, (QStringList{"start Сохранение файла large.tnv 0..1000", "end"}));
    ASSERT_GE(progress.Positions.size(), 3u);
    EXPECT_TRUE(std::is_sorted(progress.Positions.begin(), progress.Positions.end()));
    EXPECT_EQ(progress.Positions.back(), 1000);
    // The body is deflated and written as it is made: the bar moves with it.
    const auto built = std::count_if(progress.Positions.begin(), progress.Positions.end(),
                                     [](int p) { return p > 0 && p < 1000; });
    EXPECT_GE(built, 3);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(OracleExtractBody(bytes, 17), body);
    // Made, deflated and written as it goes: the bytes of the whole body
    // deflated at once.
    EXPECT_EQ(bytes, PackModelFile(17, body));
    // The open shows the share of the body parsed, up to the whole.
    TDocumentState read;
    TRecordedProgress opened;
    ASSERT_EQ(LoadFromFile(read, path, messages, TSchemaScale{}, &opened), TLoadResult::Loaded);
    EXPECT_EQ(BuildModelBody(read, 17), body);
    EXPECT_EQ(opened.Log, (QStringList{"start Открытие файла large.tnv 0..1000", "end"}));
    ASSERT_GE(opened.Positions.size(), 3u);
    EXPECT_TRUE(std::is_sorted(opened.Positions.begin(), opened.Positions.end()));
    EXPECT_EQ(opened.Positions.back(), 1000);
    EXPECT_GE(std::count_if(opened.Positions.begin(), opened.Positions.end(),
                            [](int p) { return p > 0 && p < 1000; }),
              2);

    // A damaged file's open ends the bar before its message.
    const QString cut = dir.filePath(QStringLiteral("cut.tnv"));
    {
        QFile out(cut);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes.left(bytes.size() / 2));
    }
    TDocumentState damaged;
    TRecordedProgress broken;
    EXPECT_EQ(LoadFromFile(damaged, cut, messages, TSchemaScale{}, &broken), TLoadResult::Failed);
    EXPECT_EQ(broken.Log.value(broken.Log.size() - 1), "end");
    EXPECT_EQ(messages.Asked.size(), 1);

    // A failed save ends the bar too and keeps the old file.
    TRecordedProgress failed;
    const QString blocked = dir.filePath(QStringLiteral("no/such/folder/x.tnv"));
    EXPECT_FALSE(SaveToFile(doc, blocked, messages, &failed));
    EXPECT_EQ(failed.Log.size(), 2);
    EXPECT_EQ(failed.Log.value(1), "end");
    EXPECT_FALSE(QFileInfo::exists(blocked));
}
