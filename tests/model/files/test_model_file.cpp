// Whole model files: every version against the test-only writer, saving as
// 1.16 and 1.17, the schema list and offsets, and every failure.
#include "tests/model/support/ModelFileSupport.h"

#include "tests/support/FakeMessageService.h"

#include "model/base/ByteStream.h"
#include "model/files/ModelFile.h"
#include "model/mine/FormatVersions.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/MineLists.h"
#include "model/mine/TextBlock2D.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <sys/resource.h>

namespace {

constexpr TSchemaScale kScale{38, 2000};

struct TOpened {
    std::unique_ptr<TDocumentState> doc = std::make_unique<TDocumentState>();
    TFakeMessageService messages;
    TLoadResult result = TLoadResult::Failed;
};

std::unique_ptr<TOpened> Open(const QString& path, TSchemaScale scale = kScale)
{
    auto o = std::make_unique<TOpened>();
    o->result = LoadFromFile(*o->doc, path, o->messages, scale);
    return o;
}

QString Diff(const OracleMine& expected, const OracleMine& actual)
{
    return OracleCompare(expected, actual).join(QLatin1Char('\n'));
}

class ModelFile : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }
    QString Write(const QString& name, const QByteArray& bytes) const
    {
        EXPECT_TRUE(WriteWholeFile(Path(name), bytes));
        return Path(name);
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ModelFile, EveryVersionOpensAsTheOracleExpects)
{
    OracleMine rich = MakeRichOracleMine();
    for (int v = 0; v < kOracleVersionCount; ++v) {
        SCOPED_TRACE(v);
        OracleLayout layout;
        const QString path = Write(QStringLiteral("v%1.tnv").arg(v), OracleWriteTnv(rich, v, &layout));
        if (v == 5) {
            // No lengths: the body starts right after the signature, with
            // seven working records of 76 bytes.
            EXPECT_EQ(layout.bodyOffset, 16);
            const auto working = layout.Find(QStringLiteral("working-column"));
            ASSERT_EQ(working.size(), 7u);
            EXPECT_EQ(working[0]->size, 76);
        }
        const auto o = Open(path);
        ASSERT_EQ(o->result, TLoadResult::Loaded) << o->messages.Texts().join(' ').toStdString();
        EXPECT_TRUE(o->messages.Asked.isEmpty());
        EXPECT_EQ(o->doc->FormatVersion(), v);
        EXPECT_EQ(o->doc->FormatGuid(), QByteArray::fromRawData(ReadWholeFile(path).constData(), 16));
        EXPECT_EQ(o->doc->FileName(), path);
        EXPECT_TRUE(o->doc->HasFile());
        const QString diff = Diff(OracleExpectedAfterRead(rich, v, {kScale.PixelsPerCmX,
                                                                    kScale.ScaleDenominator}),
                                  CopyDocument(*o->doc));
        EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
    }
}

// Equal draw indices keep the working order; the literal reading, which sorts
// again after every working with an unstable sort, does not promise that.
TEST_F(ModelFile, SchemaListSortsOnceAndStably)
{
    OracleMine rich = MakeRichOracleMine();
    rich.document.schemaOrder = {5, -1, 5, -1};
    for (int v : {1, 17}) {
        const auto o = Open(Write(QStringLiteral("ties.tnv"), OracleWriteTnv(rich, v)));
        ASSERT_EQ(o->result, TLoadResult::Loaded);
        EXPECT_EQ(CopyDocument(*o->doc).document.schemaDrawList, (std::vector<int>{1, 3, 0, 2}));
    }
    // A body that ends inside the indices: the workings whose index was read
    // are on the list, in order.
    OracleLayout layout;
    const QByteArray body = OracleWriteBody(rich, 17, &layout);
    const OracleSpan* order = layout.Find(QStringLiteral("schema-order")).front();
    const auto cut = Open(Write(QStringLiteral("cut.tnv"), PackModelFile(17, body.left(order->offset + 9))));
    EXPECT_EQ(cut->result, TLoadResult::Failed);
    EXPECT_EQ(CopyDocument(*cut->doc).document.schemaDrawList, (std::vector<int>{1, 0}));

    // Version 0 has no draw indices: working order.
    const auto o = Open(Write(QStringLiteral("v0.tnv"), OracleWriteTnv(rich, 0)));
    EXPECT_EQ(CopyDocument(*o->doc).document.schemaDrawList, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ModelFile, SavingAs117And116)
{
    const OracleMine rich = MakeRichOracleMine();
    const auto first = Open(Write(QStringLiteral("rich.tnv"), OracleWriteTnv(rich, 17)));
    ASSERT_EQ(first->result, TLoadResult::Loaded);
    // A file keeps each working's place in the draw list; after reading,
    // every working is on it (those stored as -1 first).
    OracleMine read = CopyDocument(*first->doc);
    EXPECT_EQ(read.document.schemaDrawList, (std::vector<int>{2, 3, 0, 1}));
    read.document.schemaOrder = {2, 3, 0, 1};

    for (int v : {17, 16}) {
        SCOPED_TRACE(v);
        first->doc->SetFormatVersion(v);
        const QString path = Path(QStringLiteral("saved%1.tnv").arg(v));
        ASSERT_TRUE(SaveToFile(*first->doc, path, first->messages));
        EXPECT_TRUE(first->messages.Asked.isEmpty());
        EXPECT_EQ(first->doc->FileName(), path);

        // The program's body is the oracle's byte for byte, and the stated
        // length is the inflated one.
        const QByteArray file = ReadWholeFile(path);
        EXPECT_EQ(file.left(16), FormatVersions()[size_t(v)].SignatureBytes());
        OracleLayout layout;
        const QByteArray expectedBody = OracleWriteBody(read, v, &layout);
        const QByteArray body = OracleExtractBody(file, v);
        EXPECT_EQ(OracleFirstDifference(expectedBody, body, layout), QString());
        TByteReader r(file);
        r.Seek(16);
        EXPECT_EQ(r.ReadI32(), body.size());
        EXPECT_EQ(r.ReadI32(), file.size() - 24);

        const auto again = Open(path);
        ASSERT_EQ(again->result, TLoadResult::Loaded);
        OracleMine expected = read;
        if (v == 16) {
            // No fire engines, and the plan-position and seam columns of the
            // working grid at their defaults, in their default places.
            for (OracleWorking& w : expected.workings)
                for (OraclePipe& p : w.pipes)
                    std::erase_if(p.devices, [](const OracleDevice& d) { return d.kind == 10; });
            const OracleDocument defaults = OracleDefaultDocument();
            expected.document.workingColumns = defaults.workingColumns;
            for (const OracleColumn& c : read.document.workingColumns)
                if (c.param != 12 && c.param != 13)
                    expected.document.workingColumns[c.param] = c;
            EXPECT_EQ(again->doc->BranchCols[12], TDocumentState().BranchCols[12]);
        }
        const QString diff = Diff(expected, CopyDocument(*again->doc));
        EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
    }
}

TEST_F(ModelFile, OffsetsOutOfRangeReadAsZeroAndNodesRecomputeThem)
{
    OracleMine empty;
    empty.id = QUuid::createUuid();
    empty.document = OracleDefaultDocument();
    for (auto* group : {&empty.document.nodeColumns})
        for (auto& c : *group)
            c.width = 60;
    for (auto& c : empty.document.workingColumns)
        c.width = 60;
    for (auto& c : empty.document.resultColumns)
        c.width = 60;
    struct Case {
        float x, y, expectX, expectY;
    };
    const float nan = std::nanf("");
    for (const Case& c : {Case{2e6f, -5.5f, 0, -5.5f}, Case{1e6f, -1e6f, 1e6f, -1e6f},
                          Case{-1000001.0f, 3, 0, 3}, Case{nan, 7, 0, 7}}) {
        empty.document.schemaOffsetX = c.x;
        empty.document.schemaOffsetY = c.y;
        const auto o = Open(Write(QStringLiteral("empty.tnv"), OracleWriteTnv(empty, 17)));
        ASSERT_EQ(o->result, TLoadResult::Loaded);
        EXPECT_EQ(o->doc->SchemaOffsetX(), c.expectX);
        EXPECT_EQ(o->doc->SchemaOffsetY(), c.expectY);
    }

    // With nodes the stored values are replaced, from the first node not
    // moved on the schema, by the 2D schema's pixels per metre.
    OracleMine rich = MakeRichOracleMine();
    rich.document.schemaOffsetX = 2e6f;
    const QString path = Write(QStringLiteral("rich.tnv"), OracleWriteTnv(rich, 17));
    struct Scale {
        TSchemaScale scale;
        double q;
    };
    for (const Scale& s : {Scale{{38, 2000}, 1.9}, Scale{{40, 500}, 8.0}, Scale{{38, 0}, 1.9},
                           Scale{{38, -10}, 1.9}}) {
        const auto o = Open(path, s.scale);
        ASSERT_EQ(o->result, TLoadResult::Loaded);
        const OracleNode& n = rich.nodes[0];
        EXPECT_FLOAT_EQ(o->doc->SchemaOffsetX(), float(n.x2d - s.q * (n.x - rich.centralX)));
        EXPECT_FLOAT_EQ(o->doc->SchemaOffsetY(), float(n.y2d - s.q * (n.y - rich.centralY)));
    }
    // All nodes moved: node 0 all the same.
    for (OracleNode& n : rich.nodes)
        n.movedOnSchema = true;
    rich.nodes[0].x2d = 500;
    const auto o = Open(Write(QStringLiteral("moved.tnv"), OracleWriteTnv(rich, 17)));
    EXPECT_FLOAT_EQ(o->doc->SchemaOffsetX(), float(500 - 1.9 * (rich.nodes[0].x - rich.centralX)));
}

// The colour mode of the working grid is a byte of the file: any value read
// is written back unchanged, also one that no command sets.
TEST_F(ModelFile, ColourModeByteCarriedAsRead)
{
    OracleMine empty;
    empty.id = QUuid::createUuid();
    empty.document = OracleDefaultDocument();
    for (auto& c : empty.document.nodeColumns)
        c.width = 60;
    for (auto& c : empty.document.workingColumns)
        c.width = 60;
    for (auto& c : empty.document.resultColumns)
        c.width = 60;
    for (const std::uint8_t mode : {0, 1, 2, 3, 255}) {
        SCOPED_TRACE(int(mode));
        empty.document.branchColorMode = mode;
        const auto first = Open(Write(QStringLiteral("mode.tnv"), OracleWriteTnv(empty, 17)));
        ASSERT_EQ(first->result, TLoadResult::Loaded);
        EXPECT_EQ(std::uint8_t(first->doc->BranchColorMode()), mode);
        const QString path = Path(QStringLiteral("mode-saved.tnv"));
        ASSERT_TRUE(SaveToFile(*first->doc, path, first->messages));
        const auto again = Open(path);
        ASSERT_EQ(again->result, TLoadResult::Loaded);
        EXPECT_EQ(CopyDocument(*again->doc).document.branchColorMode, mode);
    }
}

// Every way a file can be wrong gives its one message, names the file without
// its folder, and keeps what was read.
TEST_F(ModelFile, DamagedFilesReportTheirError)
{
    const OracleMine rich = MakeRichOracleMine();
    const QByteArray v17 = OracleWriteTnv(rich, 17);
    const QByteArray v5 = OracleWriteTnv(rich, 5);
    OracleLayout layout;
    const QByteArray body = OracleWriteBody(rich, 17, &layout);
    const qsizetype secondWorking = layout.Find(QStringLiteral("working"))[1]->offset;

    auto frame = [](const QByteArray& b, qint64 stated, qint64 packedSize, const QByteArray& packed) {
        TByteWriter w;
        w.WriteBytes(FormatVersions()[17].SignatureBytes());
        w.WriteI32(std::int32_t(stated));
        w.WriteI32(std::int32_t(packedSize));
        w.WriteBytes(packed);
        return w.Data();
    };
    const QByteArray packed = v17.mid(24);
    QByteArray badKind = body;
    badKind[layout.Find(QStringLiteral("device"))[0]->offset] = 11;
    const QByteArray badKindFile = PackModelFile(17, badKind);
    QByteArray flipped = v17;
    flipped[v17.size() / 2] = char(flipped[v17.size() / 2] ^ 0x40);

    const QString readError = QStringLiteral("Ошибка при чтении данных из файла bad.tnv");
    struct Case {
        const char* what;
        QByteArray bytes;
        int nodesKept; // -1: not checked
    };
    for (const Case& c : {
             Case{"empty file", QByteArray(), -1},
             Case{"signature only", v17.left(16), -1},
             Case{"lengths cut", v17.left(20), -1},
             Case{"stream cut", v17.left(v17.size() - 10), -1},
             Case{"damaged stream", flipped, -1},
             Case{"stated one more", frame(body, body.size() + 1, packed.size(), packed), -1},
             Case{"stated one less", frame(body, body.size() - 1, packed.size(), packed), -1},
             Case{"stated negative", frame(body, -1, packed.size(), packed), -1},
             Case{"stated above 1 GiB", frame(body, (qint64(1) << 30) + 1, packed.size(), packed), -1},
             Case{"packed beyond the file", frame(body, body.size(), packed.size() + 1, packed), -1},
             Case{"packed negative", frame(body, body.size(), -1, packed), -1},
             Case{"body cut in the workings", PackModelFile(17, body.left(secondWorking + 7)), 5},
             Case{"old body cut", v5.left(v5.size() - 3), 5},
             Case{"device kind 11", badKindFile, 5},
         }) {
        SCOPED_TRACE(c.what);
        const auto o = Open(Write(QStringLiteral("bad.tnv"), c.bytes));
        EXPECT_EQ(o->result, TLoadResult::Failed);
        ASSERT_EQ(o->messages.Asked.size(), 1);
        EXPECT_EQ(o->messages.Asked[0].Caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(o->messages.Asked[0].Icon, TMessageIcon::Error);
        EXPECT_EQ(o->messages.Asked[0].Text, readError);
        EXPECT_FALSE(o->doc->HasFile());
        EXPECT_EQ(o->doc->FileName(), TDocumentState::UntitledFileName());
        if (c.nodesKept >= 0) {
            EXPECT_EQ(o->doc->Mine().Uzels().Count(), c.nodesKept);
            // What was read is a change of the document.
            EXPECT_TRUE(o->doc->Modified());
            EXPECT_TRUE(o->doc->ResultsOutdated());
        }
    }

    QByteArray unknown = v17;
    unknown[3] = char(unknown[3] ^ 1);
    auto o = Open(Write(QStringLiteral("odd.tnv"), unknown));
    EXPECT_EQ(o->result, TLoadResult::UnknownFormat);
    EXPECT_EQ(o->messages.Texts(),
              QStringList{QStringLiteral("Файл odd.tnv имеет неизвестный программе формат или поврежден")});

    o = Open(Path(QStringLiteral("missing.tnv")));
    EXPECT_EQ(o->result, TLoadResult::Failed);
    EXPECT_EQ(o->messages.Texts(), QStringList{QStringLiteral("Ошибка при открытии файла missing.tnv")});
}

namespace {

// The rich mine with its workings repeated: a body of many inflate pieces,
// so that the parse waits for most of them.
OracleMine LongOracleMine(int copies)
{
    OracleMine m = MakeRichOracleMine();
    const std::vector<OracleWorking> base = m.workings;
    for (int k = 1; k <= copies; ++k)
        for (OracleWorking w : base) {
            w.number += 1000 * k;
            m.workings.push_back(w);
            m.document.schemaOrder.push_back(-1);
        }
    return m;
}

QByteArray Frame(qint64 stated, const QByteArray& packed)
{
    TByteWriter w;
    w.WriteBytes(FormatVersions()[17].SignatureBytes());
    w.WriteI32(std::int32_t(stated));
    w.WriteI32(std::int32_t(packed.size()));
    w.WriteBytes(packed);
    return w.Data();
}

int ThreadCount()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    return -1;
}

// Made once: writing and deflating it takes a while.
struct TLongFile {
    OracleMine mine = LongOracleMine(1500);
    OracleLayout layout;
    QByteArray file = OracleWriteTnv(mine, 17, &layout);
    QByteArray body = OracleExtractBody(file, 17);
};

const TLongFile& LongFile()
{
    static const TLongFile f;
    return f;
}

// CPU time of the whole process, both threads of an open included: other
// processes on a busy machine stretch the wall clock, not this.
double CpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

} // namespace

// A long body reads the same whether it is parsed while it inflates or after.
TEST_F(ModelFile, LongBodyReadsAsWhenInflatedFirst)
{
    const TLongFile& f = LongFile();
    ASSERT_GT(f.body.size(), 16 * 256 * 1024);
    const auto o = Open(Write(QStringLiteral("long.tnv"), f.file));
    ASSERT_EQ(o->result, TLoadResult::Loaded);
    TDocumentState whole;
    ReadModelBody(whole, f.body, 17, kScale);
    const QString diff = Diff(CopyDocument(whole), CopyDocument(*o->doc));
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
    EXPECT_TRUE(BuildModelBody(*o->doc, 17) == BuildModelBody(whole, 17));
}

// Damage the parse may never see, or sees only near the end, still fails
// the open; what was parsed stays.
TEST_F(ModelFile, LongBodyDamagedNearItsEndReportsTheReadError)
{
    const OracleMine& mine = LongFile().mine;
    const QByteArray& file = LongFile().file;
    const QByteArray& body = LongFile().body;
    const QByteArray packed = file.mid(24);
    const qsizetype n = packed.size();
    QByteArray badCheck = file;
    badCheck[file.size() - 1] = char(badCheck[file.size() - 1] ^ 0x01);
    QByteArray flipped = packed;
    flipped[n - n / 20] = char(flipped[n - n / 20] ^ 0x40);
    struct Case {
        const char* what;
        QByteArray bytes;
        bool allParsed; // the parse itself succeeds
    };
    for (const Case& c : {Case{"check value damaged", badCheck, true},
                          Case{"damaged near the end", Frame(body.size(), flipped), false},
                          Case{"stream cut near the end", Frame(body.size(), packed.left(n - n / 20)), false},
                          Case{"stated one more", Frame(body.size() + 1, packed), true},
                          Case{"stated a piece more", Frame(body.size() + 256 * 1024, packed), true},
                          Case{"stated one less", Frame(body.size() - 1, packed), false},
                          Case{"stated half", Frame(body.size() / 2, packed), false}}) {
        SCOPED_TRACE(c.what);
        const auto o = Open(Write(QStringLiteral("bad.tnv"), c.bytes));
        EXPECT_EQ(o->result, TLoadResult::Failed);
        EXPECT_EQ(o->messages.Texts(),
                  QStringList{QStringLiteral("Ошибка при чтении данных из файла bad.tnv")});
        EXPECT_FALSE(o->doc->HasFile());
        EXPECT_EQ(o->doc->Mine().Uzels().Count(), int(mine.nodes.size()));
        if (c.allParsed) {
            EXPECT_EQ(o->doc->Mine().Branches().Count(), int(mine.workings.size()));
        }
    }
}

// A parse error near the start does not wait for the rest to inflate, and
// no worker outlives the open. The parse ends before the bytes behind the
// mine, which make the body long.
TEST_F(ModelFile, EarlyParseErrorStopsTheInflate)
{
    QByteArray body = LongFile().body;
    body[LongFile().layout.Find(QStringLiteral("device"))[0]->offset] = char(200);
    body += LongFile().body + LongFile().body;
    uLongf size = compressBound(uLong(body.size()));
    QByteArray packed(qsizetype(size), Qt::Uninitialized);
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                        reinterpret_cast<const Bytef*>(body.constData()), uLong(body.size()), 1),
              Z_OK);
    packed.truncate(qsizetype(size));
    const QString path = Write(QStringLiteral("kind.tnv"), Frame(body.size(), packed));

    // Counted after a first open: a sanitizer starts a thread of its own.
    // A joined worker may still be counted for a moment after its join, so
    // each count waits for the threads that have ended to be gone.
    (void)Open(path);
    QThread::msleep(100);
    const int threads = ThreadCount();
    for (int i = 0; i < 3; ++i) {
        const auto o = Open(path);
        EXPECT_EQ(o->result, TLoadResult::Failed);
        EXPECT_EQ(o->messages.Texts(),
                  QStringList{QStringLiteral("Ошибка при чтении данных из файла kind.tnv")});
        EXPECT_EQ(o->doc->Mine().Uzels().Count(), 5);
        QDeadlineTimer settle(5000);
        while (ThreadCount() > threads && !settle.hasExpired())
            QThread::msleep(1);
        EXPECT_EQ(ThreadCount(), threads);
    }
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Sanitizers make copying and freeing the long buffers cost more than inflating them.
    // In CPU time, and in rounds: on a busy machine the worker may inflate
    // far ahead while the parse waits for a processor, but an open that
    // waited for the whole inflate would lose every round.
    double inflate = 1e9, open = 1e9;
    for (int round = 0; round < 6 && !(open < inflate / 4); ++round) {
        inflate = open = 1e9;
        for (int i = 0; i < 2; ++i) {
            double t0 = CpuMilliseconds();
            const QByteArray inflated = InflateModelBody(packed.constData(), packed.size(), body.size());
            inflate = std::min(inflate, CpuMilliseconds() - t0);
            ASSERT_EQ(inflated.size(), body.size());
            t0 = CpuMilliseconds();
            const auto o = Open(path);
            open = std::min(open, CpuMilliseconds() - t0);
            EXPECT_EQ(o->result, TLoadResult::Failed);
        }
    }
    // The process's time counts the worker too: once other work keeps half the
    // processors busy, the parse may wait for a processor while the worker
    // inflates ahead in every round, and the figure says nothing about the open
    // (seen at a load of 10 on 8 processors).
    double load = 0;
    const bool overloaded =
        getloadavg(&load, 1) == 1 && load > 0.5 * std::max(1u, std::thread::hardware_concurrency());
    if (!(open < inflate / 4) && overloaded)
        GTEST_SKIP() << "machine overloaded (load " << load << "): open " << open << " ms, inflate "
                     << inflate << " ms";
    EXPECT_LT(open, inflate / 4) << "open " << open << " ms, inflate " << inflate << " ms";
#endif
}

TEST_F(ModelFile, FailedSavesLeaveTheOldFile)
{
    const auto o = Open(Write(QStringLiteral("rich.tnv"), OracleWriteTnv(MakeRichOracleMine(), 17)));
    ASSERT_EQ(o->result, TLoadResult::Loaded);
    const QString path = Path(QStringLiteral("rich.tnv"));
    const QByteArray old = ReadWholeFile(path);

    EXPECT_FALSE(SaveToFile(*o->doc, Path(QStringLiteral("no/such/x.tnv")), o->messages));
    EXPECT_EQ(o->messages.Texts(), QStringList{QStringLiteral("Ошибка при создании файла x.tnv")});
    o->messages.Asked.clear();

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 300;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = SaveToFile(*o->doc, path, o->messages);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(o->messages.Texts(), QStringList{QStringLiteral("Ошибка при записи данных в файл rich.tnv")});
    EXPECT_EQ(ReadWholeFile(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("rich.tnv")});

    // Only 1.16 and 1.17 are written.
    o->messages.Asked.clear();
    o->doc->SetFormatVersion(15);
    EXPECT_FALSE(SaveToFile(*o->doc, path, o->messages));
    EXPECT_TRUE(o->messages.Asked.isEmpty());
    EXPECT_EQ(ReadWholeFile(path), old);
}

// What a killed save left beside the file (a FAT stick keeps a named
// temporary) goes with the next save; a user's file of a like name stays.
TEST_F(ModelFile, TheNextSaveRemovesWhatAKilledSaveLeft)
{
    const auto o = Open(Write(QStringLiteral("rich.tnv"), OracleWriteTnv(MakeRichOracleMine(), 17)));
    ASSERT_EQ(o->result, TLoadResult::Loaded);
    const QString path = Path(QStringLiteral("rich.tnv"));
    ASSERT_TRUE(WriteWholeFile(Path(QStringLiteral(".rich.tnv.tnv-tmp-k1ll3d")), QByteArray(4096, 'x')));
    ASSERT_TRUE(WriteWholeFile(Path(QStringLiteral("rich.tnv.backup")), "mine"));
    ASSERT_TRUE(WriteWholeFile(Path(QStringLiteral(".other.tnv.tnv-tmp-k1ll3d")), "theirs"));
    ASSERT_TRUE(SaveToFile(*o->doc, path, o->messages));
    QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral(".other.tnv.tnv-tmp-k1ll3d"), QStringLiteral("rich.tnv"),
                                  QStringLiteral("rich.tnv.backup")}));
    EXPECT_EQ(ReadWholeFile(Path(QStringLiteral("rich.tnv.backup"))), QByteArray("mine"));
    EXPECT_EQ(Open(path)->result, TLoadResult::Loaded);
}

// Column records that cannot be a layout leave that group at its defaults.
TEST_F(ModelFile, InsaneColumnRecordsKeepTheDefaultLayout)
{
    OracleMine rich = MakeRichOracleMine();
    rich.document.nodeColumns[2].param = 1; // X twice
    rich.document.resultColumns[4].width = -3;
    const auto o = Open(Write(QStringLiteral("cols.tnv"), OracleWriteTnv(rich, 17)));
    ASSERT_EQ(o->result, TLoadResult::Loaded);
    const TDocumentState fresh;
    EXPECT_EQ(o->doc->UzelCols, fresh.UzelCols);
    EXPECT_EQ(o->doc->HydroBranchCols, fresh.HydroBranchCols);
    EXPECT_EQ(o->doc->BranchCols[0].Param, rich.document.workingColumns[0].param);
    EXPECT_EQ(o->doc->BranchCols[1].Param, rich.document.workingColumns[1].param);
    EXPECT_EQ(o->doc->BranchCols[1].Width, rich.document.workingColumns[1].width);
}

namespace {

// One raw deflate segment of `bytes`, ended by a full flush: segments laid
// one after another are one stream, so a body of a gigabyte is made of
// copies of a kilobyte.
QByteArray RawSegment(const QByteArray& bytes, int flush)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray out(qsizetype(deflateBound(&z, uLong(bytes.size())) + 64), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    EXPECT_NE(deflate(&z, flush), Z_STREAM_ERROR);
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// A MiB that deflate cannot pack.
QByteArray Noise()
{
    QByteArray bytes(1 << 20, Qt::Uninitialized);
    std::uint32_t x = 2463534242u;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x >> 24);
    }
    return bytes;
}

// A zlib stream of `head` followed by `zeroMiB` copies of the MiB `zeros`
// (zeros unless told).
QByteArray PackedWithZeros(const QByteArray& head, int zeroMiB, const QByteArray& zeros = QByteArray(1 << 20, '\0'))
{
    const QByteArray segment = RawSegment(zeros, Z_FULL_FLUSH);
    QByteArray packed("\x78\xda", 2);
    packed += RawSegment(head, Z_FULL_FLUSH);
    for (int i = 0; i < zeroMiB; ++i)
        packed += segment;
    packed += RawSegment(QByteArray(), Z_FINISH);
    uLong check = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(head.constData()),
                          uInt(head.size()));
    const uLong zeroCheck = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(zeros.constData()),
                                    uInt(zeros.size()));
    for (int i = 0; i < zeroMiB; ++i)
        check = adler32_combine(check, zeroCheck, z_off_t(zeros.size()));
    for (int shift = 24; shift >= 0; shift -= 8)
        packed += char((check >> shift) & 0xFF);
    return packed;
}

// Bytes of a sound zlib stream, -1 for a damaged one; inflated through a
// small buffer.
qint64 InflatedSize(const QByteArray& packed)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return -1;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    z.avail_in = uInt(packed.size());
    QByteArray out(1 << 20, Qt::Uninitialized);
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        rc = inflate(&z, Z_NO_FLUSH);
    }
    const qint64 total = qint64(z.total_out);
    inflateEnd(&z);
    return rc == Z_STREAM_END ? total : -1;
}

// Resident bytes of the process and the peak since the last reset; the
// peak is reset where the system allows it.
struct TResident {
    qint64 Now = -1;
    qint64 Peak = -1;
};

TResident Resident()
{
    TResident r;
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return r;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            r.Now = line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
        if (line.startsWith("VmHWM:"))
            r.Peak = line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return r;
}

bool ResetPeakResident()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1 && f.flush();
}

// Opens `path`; where the system lets the peak be reset, the open holds no
// more than a few MiB beyond what the process held before.
std::unique_ptr<TOpened> OpenInFewMiB(const QString& path)
{
    const bool peakReset = ResetPeakResident();
    const TResident before = Resident();
    auto o = Open(path);
    const TResident after = Resident();
    if (peakReset && before.Now > 0 && after.Peak > 0) {
        EXPECT_LT(after.Peak - before.Now, qint64(64) << 20);
    }
    return o;
}

} // namespace

// Only a read past the end of the body is an error: bytes behind its last
// field are not read, and those not yet inflated when the fields end never
// are. A mine with megabytes behind it opens as the mine its fields hold,
// holding no more than a few MiB, and damage far behind the fields is never
// seen. A body that claims to inflate to far more than any mine file packs
// to is refused at its header: a megabyte of file that inflates to a
// gigabyte of zeros.
TEST_F(ModelFile, BytesBehindTheFieldsAreNotRead)
{
    const QByteArray body = OracleWriteBody(MakeRichOracleMine(), 17);
    const QByteArray noise = Noise();
    const QByteArray zeros(1 << 20, '\0');
    struct Case {
        const char* what;
        QByteArray head;
        int fillMiB;
        const QByteArray& fill;
        bool damagedEnd; // the stream's check value spoilt
        int nodes;       // -1: refused
    };
    for (const Case& c : {Case{"a gigabyte of zeros", QByteArray(), 1024, zeros, false, -1},
                          Case{"a mine and a gigabyte of zeros behind it", body, 1023, zeros, false, -1},
                          Case{"a mine and 16 MiB behind it", body, 16, noise, false, 5},
                          Case{"a mine and one zero behind it", body + QByteArray(1, '\0'), 0, zeros, false, 5},
                          Case{"a mine, 16 MiB and a damaged end", body, 16, noise, true, 5}}) {
        SCOPED_TRACE(c.what);
        QByteArray packed = PackedWithZeros(c.head, c.fillMiB, c.fill);
        const qint64 stated = c.head.size() + (qint64(c.fillMiB) << 20);
        ASSERT_LE(stated, MaxModelBodySize);
        if (c.damagedEnd)
            packed[packed.size() - 1] = char(packed[packed.size() - 1] ^ 0x01);
        ASSERT_EQ(InflatedSize(packed), c.damagedEnd ? -1 : stated);
        const QString path = Write(QStringLiteral("zeros.tnv"), Frame(stated, packed));

        const auto o = OpenInFewMiB(path);
        if (c.nodes < 0) {
            EXPECT_EQ(o->result, TLoadResult::Failed);
            EXPECT_EQ(o->messages.Texts(), QStringList{QStringLiteral("Ошибка при чтении данных из файла zeros.tnv")});
            EXPECT_EQ(o->doc->Mine().Uzels().Count(), 0);
            continue;
        }
        EXPECT_EQ(o->result, TLoadResult::Loaded);
        EXPECT_TRUE(o->messages.Texts().isEmpty()) << o->messages.Texts().join(u'|').toStdString();
        EXPECT_TRUE(o->doc->HasFile());
        EXPECT_EQ(o->doc->Mine().Uzels().Count(), c.nodes);
    }
}

// Bytes behind the last field of a body written as the program writes one,
// packed or in an old unpacked format, leave the mine as it was without them.
TEST_F(ModelFile, BodyWithBytesBehindItsFieldsOpens)
{
    const OracleMine rich = MakeRichOracleMine();
    const QByteArray body = OracleWriteBody(rich, 17);
    const QByteArray tail = QByteArray("\x01\x02\xff", 3) + QByteArray(40000, 'x');
    struct Case {
        const char* what;
        QByteArray file;
        int version;
    };
    for (const Case& c : {Case{"packed, a few bytes", PackModelFile(17, body + tail.left(3)), 17},
                          Case{"packed, more than a piece", PackModelFile(17, body + tail), 17},
                          Case{"unpacked 1.5", OracleWriteTnv(rich, 5) + tail, 5},
                          Case{"unpacked 1.0", OracleWriteTnv(rich, 0) + tail.left(3), 0}}) {
        SCOPED_TRACE(c.what);
        const auto o = Open(Write(QStringLiteral("tail.tnv"), c.file));
        ASSERT_EQ(o->result, TLoadResult::Loaded);
        EXPECT_TRUE(o->messages.Texts().isEmpty());
        const QString diff =
            Diff(OracleExpectedAfterRead(rich, c.version, {kScale.PixelsPerCmX, kScale.ScaleDenominator}),
                 CopyDocument(*o->doc));
        EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
    }
}

// The header of a sparse file of gigabytes claims what no body of its stated
// size can pack into: refused before any of it is read.
TEST_F(ModelFile, SparseFileRefusedAtItsHeader)
{
    struct Case {
        const char* what;
        qint64 stated;
        qint64 packedSize;
    };
    for (const Case& c : {Case{"small body, 2 GB packed", 1000, 0x7FFFFFFF},
                          Case{"largest body, 2 GB packed", MaxModelBodySize, 0x7FFFFFFF},
                          Case{"largest body, packed of its size, all zeros", MaxModelBodySize,
                               MaxModelBodySize}}) {
        SCOPED_TRACE(c.what);
        const QString path = Path(QStringLiteral("sparse.tnv"));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            TByteWriter w;
            w.WriteBytes(FormatVersions()[17].SignatureBytes());
            w.WriteI32(std::int32_t(c.stated));
            w.WriteI32(std::int32_t(c.packedSize));
            ASSERT_EQ(f.write(w.Data()), 24);
            ASSERT_TRUE(f.resize(24 + c.packedSize));
        }
        const auto o = OpenInFewMiB(path);
        EXPECT_EQ(o->result, TLoadResult::Failed);
        EXPECT_EQ(o->messages.Texts(),
                  QStringList{QStringLiteral("Ошибка при чтении данных из файла sparse.tnv")});
        QFile::remove(path);
    }
}

// A count beyond what the rest of the body holds makes only the objects whose
// records are there, all of them whole (zeros pass as seams, nodes, workings
// and text blocks), and ends in the read error with them kept.
TEST(ModelFileCounts, CountsBeyondTheBodyMakeWhatTheBytesHold)
{
    TMine empty;
    TByteWriter w;
    empty.SaveToStream(w, CurrentFormatVersion);
    const QByteArray stream = w.Data();
    // The stream's tail: seam, plan-position, node, working and text-block
    // counts, each 0 in an empty mine.
    const qsizetype tail = stream.size() - 5 * 4;
    const int version = CurrentFormatVersion;
    const struct {
        const char* Name;
        int Count; // which of the five
        qsizetype ZeroRecord; // bytes of a record of zeros
    } cases[] = {{"seams", 0, 1 + 4 + 4},
                 {"plan positions", 1, 1 + 4 + 4 + 4},
                 {"nodes", 2, TUzel::RecordSize(version)},
                 {"workings", 3, TBranch::RecordSize(version) + 4 + 4},
                 {"text blocks", 4, 4 + 4 + 4 + 4 + 4 + 1 + 1 + 8 + 4 + 4 + 1 + 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QByteArray bytes = stream;
        TByteWriter count;
        count.WriteI32(0x7FFFFFFF);
        bytes.replace(tail + 4 * c.Count, 4, count.Data());
        bytes.append(QByteArray(1 << 20, '\0'));
        const qsizetype behind = bytes.size() - (tail + 4 * c.Count + 4);
        TMine mine;
        TByteReader r(bytes);
        EXPECT_THROW(mine.LoadFromStream(r, version), EReadError);
        EXPECT_EQ(mine.Layers().Count() + mine.PLFPositions().Count() + mine.Uzels().Count() +
                      mine.Branches().Count() + mine.TextBlocks().Count(),
                  behind / c.ZeroRecord);
    }
    // A negative count reads as none, as before.
    QByteArray bytes = stream;
    TByteWriter negative;
    negative.WriteI32(-5);
    bytes.replace(tail, 4, negative.Data());
    TMine mine;
    TByteReader r(bytes);
    EXPECT_NO_THROW(mine.LoadFromStream(r, CurrentFormatVersion));
}

// The body of an old format is read as it is parsed: what follows the last
// field of a mine is never read, whatever its size.
TEST(ModelFileCounts, OldFormatLeavesWhatFollowsUnread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.tnv"));
    const QByteArray file = OracleWriteTnv(MakeRichOracleMine(), 5);
    ASSERT_TRUE(WriteWholeFile(path, file));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(file.size() + (qint64(256) << 20))); // sparse
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TDocumentState doc;
    ReadModelFile(doc, f, kScale);
    EXPECT_EQ(doc.Mine().Uzels().Count(), 5);
    EXPECT_EQ(doc.Mine().Branches().Count(), 4);
    // One piece past the fields at most.
    EXPECT_LE(f.pos(), file.size() + (qint64(256) << 10));

    // Cut inside the mine it is still the read error.
    const QString cut = dir.filePath(QStringLiteral("cut.tnv"));
    ASSERT_TRUE(WriteWholeFile(cut, file.left(file.size() - 40)));
    const auto o = Open(cut);
    EXPECT_EQ(o->result, TLoadResult::Failed);
    EXPECT_EQ(o->messages.Texts(), QStringList{QStringLiteral("Ошибка при чтении данных из файла cut.tnv")});
}
