// A model body that breaks off anywhere: the read error, and exactly the whole
// objects before the break stay in the document's mine. The places are found
// by reading the sample with the test-only writer's layout: every record
// boundary of its lists, a byte inside each record, and a few hundred more.
#include "tests/model/support/ModelFileSupport.h"

#include "tests/support/FakeMessageService.h"

#include "model/base/ByteStream.h"
#include "model/files/ModelFile.h"
#include "model/mine/FormatVersions.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <set>

namespace {

constexpr TSchemaScale kScale{38, 2000};
const QString kSample = QStringLiteral(TNV_SOURCE_DIR "/resources/samples/demo.tnv");

// Signature, lengths and the body packed fast: the reader does not care how
// hard it was packed.
QByteArray PackQuickly(const QByteArray& body)
{
    uLongf size = compressBound(uLong(body.size()));
    QByteArray packed(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(body.constData()), uLong(body.size()), 1) != Z_OK)
        return {};
    packed.truncate(qsizetype(size));
    TByteWriter w;
    w.WriteBytes(FormatVersions()[17].SignatureBytes());
    w.WriteI32(std::int32_t(body.size()));
    w.WriteI32(std::int32_t(packed.size()));
    w.WriteBytes(packed);
    return w.Data();
}

struct TOpened {
    TDocumentState doc;
    TFakeMessageService messages;
    TLoadResult result = TLoadResult::Failed;
};

// The spans of one kind, in list order.
struct TRecords {
    std::vector<qsizetype> ends;
    // How many of them end at or before `cut`.
    size_t WholeBefore(qsizetype cut) const
    {
        return size_t(std::upper_bound(ends.begin(), ends.end(), cut) - ends.begin());
    }
};

TRecords RecordsOf(const OracleLayout& layout, const QString& kind, std::set<qsizetype>& cuts)
{
    TRecords r;
    for (const OracleSpan* s : layout.Find(kind)) {
        r.ends.push_back(s->offset + s->size);
        // Both boundaries, and a byte before the end.
        for (qsizetype c : {s->offset, s->offset + s->size - 1, s->offset + s->size})
            cuts.insert(c);
    }
    return r;
}

template <class T> std::vector<T> Prefix(const std::vector<T>& all, size_t n)
{
    return std::vector<T>(all.begin(), all.begin() + qsizetype(std::min(n, all.size())));
}

// The document a whole file of this body opens as, and the layout of the
// body by the test-only writer, which must give the body back (the offsets
// behind the draw order are laid out anew when read).
struct TWholeFile {
    QByteArray body;
    OracleMine mine;
    OracleLayout layout;
    qsizetype orderAt = 0;
};

void ReadWholeBody(const QString& path, TWholeFile& whole)
{
    whole.body = OracleExtractBody(ReadWholeFile(path), 17);
    ASSERT_FALSE(whole.body.isEmpty());
    TOpened o;
    o.result = LoadFromFile(o.doc, path, o.messages, kScale);
    ASSERT_EQ(o.result, TLoadResult::Loaded);
    whole.mine = CopyDocument(o.doc);
    const QByteArray again = OracleWriteBody(whole.mine, 17, &whole.layout);
    whole.orderAt = whole.layout.Find(QStringLiteral("schema-order")).front()->offset;
    ASSERT_EQ(again.left(whole.orderAt), whole.body.left(whole.orderAt))
        << OracleFirstDifference(again, whole.body, whole.layout).toStdString();
}

// Opens the body cut at each of `cuts` (record boundaries of every list are
// added): the read error, and exactly the whole objects before the cut.
void CheckCuts(const TWholeFile& whole, std::set<qsizetype> cuts)
{
    const OracleLayout& layout = whole.layout;
    const TRecords seams = RecordsOf(layout, QStringLiteral("seam"), cuts);
    const TRecords plans = RecordsOf(layout, QStringLiteral("plan-position"), cuts);
    const TRecords nodes = RecordsOf(layout, QStringLiteral("node-record"), cuts);
    const TRecords workings = RecordsOf(layout, QStringLiteral("working"), cuts);
    const TRecords blocks = RecordsOf(layout, QStringLiteral("text-block"), cuts);
    ASSERT_EQ(nodes.ends.size(), whole.mine.nodes.size());
    ASSERT_EQ(workings.ends.size(), whole.mine.workings.size());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.tnv"));
    int n = 0;
    for (qsizetype cut : cuts) {
        if (cut < 0 || cut >= whole.body.size())
            continue;
        SCOPED_TRACE(cut);
        SCOPED_TRACE(OracleLocate(layout, cut).toStdString());
        const QByteArray file = PackQuickly(whole.body.left(cut));
        TOpened o;
        if (n++ % 8 == 0) {
            // As the user opens it, with the box.
            QFile::remove(path); // truncating a file would have it written out
            ASSERT_TRUE(WriteWholeFile(path, file));
            o.result = LoadFromFile(o.doc, path, o.messages, kScale);
            EXPECT_EQ(o.result, TLoadResult::Failed);
            EXPECT_EQ(o.messages.Texts(), QStringList{QStringLiteral("Ошибка при чтении данных из файла cut.tnv")});
        } else {
            QBuffer buffer;
            buffer.setData(file);
            ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
            EXPECT_THROW(ReadModelFile(o.doc, buffer, kScale), EReadError);
        }
        const OracleMine kept = CopyDocument(o.doc);
        EXPECT_EQ(kept.nodes.size(), nodes.WholeBefore(cut));
        EXPECT_EQ(kept.workings.size(), workings.WholeBefore(cut));
        EXPECT_EQ(kept.seams, Prefix(whole.mine.seams, seams.WholeBefore(cut)));
        EXPECT_EQ(kept.plfPositions, Prefix(whole.mine.plfPositions, plans.WholeBefore(cut)));
        EXPECT_EQ(kept.nodes, Prefix(whole.mine.nodes, nodes.WholeBefore(cut)));
        // A working with all its pipes and devices, or none of it.
        EXPECT_EQ(kept.workings, Prefix(whole.mine.workings, workings.WholeBefore(cut)));
        EXPECT_EQ(kept.textBlocks, Prefix(whole.mine.textBlocks, blocks.WholeBefore(cut)));
        if (::testing::Test::HasFailure())
            break; // one place is enough to see what went wrong
    }
}

} // namespace

TEST(CutModelFile, TheSampleCutAnywhereKeepsTheWholeObjectsBeforeTheCut)
{
    TWholeFile sample;
    ASSERT_NO_FATAL_FAILURE(ReadWholeBody(kSample, sample));
    ASSERT_GT(sample.mine.nodes.size(), 100u);
    ASSERT_GT(sample.mine.workings.size(), 100u);
    ASSERT_FALSE(sample.mine.seams.empty());
    ASSERT_FALSE(sample.mine.plfPositions.empty());
    ASSERT_FALSE(sample.mine.textBlocks.empty());

    std::set<qsizetype> cuts;
    // Inside the devices and every third pipe of the workings.
    for (const OracleSpan* s : sample.layout.Find(QStringLiteral("device")))
        cuts.insert(s->offset + s->size / 2);
    const auto pipes = sample.layout.Find(QStringLiteral("pipe"));
    for (size_t i = 0; i < pipes.size(); i += 3)
        cuts.insert(pipes[i]->offset + pipes[i]->size / 2);
    // And a few hundred places spread over the body.
    for (int k = 0; k < 300; ++k)
        cuts.insert(qsizetype(qint64(sample.orderAt) * k / 300 + (k * 7919) % 61));
    CheckCuts(sample, cuts);
}

// Every device kind with its own records (a slit's wells, a reducer's
// table), gas pipes, Russian texts: cut at every byte of the mine stream.
TEST(CutModelFile, ARichMineCutAtEveryByteKeepsTheWholeObjectsBeforeTheCut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rich.tnv"));
    ASSERT_TRUE(WriteWholeFile(path, OracleWriteTnv(MakeRichOracleMine(), 17)));
    TWholeFile rich;
    ASSERT_NO_FATAL_FAILURE(ReadWholeBody(path, rich));
    ASSERT_FALSE(rich.layout.Find(QStringLiteral("slit-tail")).empty());
    std::set<qsizetype> cuts;
    for (qsizetype c = 0; c < rich.body.size(); ++c)
        cuts.insert(c);
    CheckCuts(rich, cuts);
}
