// Checks of the test-only ".tnv" writer against the record tables, without
// the program's reader.
#include "tests/model/support/oracle_mine.h"

#include "model/base/ByteStream.h"
#include "model/base/Cp1251.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <set>

namespace {

// Collects the size of every span of the given kind, in the order Find returns them, so that a
// test can check the count and the order as well as the values.
std::vector<qsizetype> Sizes(const OracleLayout& layout, const QString& kind)
{
    std::vector<qsizetype> sizes;
    for (const OracleSpan* s : layout.Find(kind))
        sizes.push_back(s->size);
    return sizes;
}

// The same sizes as a set, so duplicates collapse: a one-element set means every span of the kind
// has that size, and an empty set means the kind does not occur.
std::set<qsizetype> DistinctSizes(const OracleLayout& layout, const QString& kind)
{
    const std::vector<qsizetype> sizes = Sizes(layout, kind);
    return {sizes.begin(), sizes.end()};
}

// Returns the first span of the kind whose label begins with the given text, or nullptr when none
// does; callers assert it is not null before they use it.
const OracleSpan* FindLabel(const OracleLayout& layout, const QString& kind, const QString& start)
{
    for (const OracleSpan* s : layout.Find(kind))
        if (s->label.startsWith(start))
            return s;
    return nullptr;
}

} // namespace

// Each version's first 16 bytes must equal that version's GUID as TByteWriter writes it. The set
// of those prefixes must then hold kOracleVersionCount entries, so no two versions share a
// signature. The last two checks pin raw prefix bytes without going through WriteGuid.
TEST(OracleFile, EveryVersionStartsWithItsOwnSignature)
{
    const OracleMine mine = MakeRichOracleMine();
    std::set<QByteArray> signatures;
    for (int v = 0; v < kOracleVersionCount; ++v) {
        const QByteArray file = OracleWriteTnv(mine, v);
        TByteWriter guid;
        guid.WriteGuid(OracleVersionGuid(v));
        EXPECT_EQ(file.left(16), guid.Data()) << "version " << v;
        signatures.insert(file.left(16));
    }
    EXPECT_EQ(signatures.size(), size_t(kOracleVersionCount));
    EXPECT_EQ(OracleWriteTnv(mine, 0).left(8), QByteArray::fromHex("6CD2B2B741EC0949"));
    EXPECT_EQ(OracleWriteTnv(mine, 17).left(4), QByteArray::fromHex("EC4958C4"));
}

TEST(OracleFile, ContainerLengthsAndCompression)
{
    const OracleMine mine = MakeRichOracleMine();
    for (int v = 0; v < kOracleVersionCount; ++v) {
        SCOPED_TRACE(v);
        OracleLayout layout;
        const QByteArray file = OracleWriteTnv(mine, v, &layout);
        const QByteArray body = OracleWriteBody(mine, v);
        ASSERT_EQ(layout.bodySize, body.size());
        // Below version 6 the body follows the 16-byte signature uncompressed. From version 6 on,
        // the signature is followed by two 32-bit lengths (the unpacked body size, then the packed
        // size), and the zlib stream starts at offset 24.
        if (v < 6) {
            EXPECT_EQ(layout.bodyOffset, 16);
            EXPECT_EQ(file.mid(16), body);
            continue;
        }
        TByteReader r(file);
        r.Seek(16);
        const std::int32_t stated = r.ReadI32();
        const std::int32_t packed = r.ReadI32();
        EXPECT_EQ(stated, body.size());
        // The packed length is the file size less 16 signature bytes and 8 length bytes, so
        // nothing may follow the zlib stream.
        EXPECT_EQ(packed, file.size() - 24);
        EXPECT_EQ(std::uint8_t(file[24]), 0x78);
        EXPECT_EQ(std::uint8_t(file[25]), 0xDA); // zlib header of level 9
        // The inflated stream must reproduce exactly the body that OracleWriteBody produces for
        // the same version.
        const QByteArray inflated = OracleExtractBody(file, v);
        EXPECT_EQ(inflated.size(), stated);
        EXPECT_EQ(inflated, body);
    }
}

TEST(OracleFile, RecordLengthsFollowTheVersion)
{
    const OracleMine mine = MakeRichOracleMine();
    for (int v = 0; v < kOracleVersionCount; ++v) {
        SCOPED_TRACE(v);
        OracleLayout l;
        OracleWriteBody(mine, v, &l);

        // The chained conditions pick a record size per version band; for example v=11 fails every
        // test up to v==10 and so gets 88, while v=7 gets 39.
        const qsizetype node = v <= 2 ? 37 : v <= 6 ? 38 : v <= 9 ? 39 : v == 10 ? 87 : 88;
        EXPECT_EQ(DistinctSizes(l, "node-record"), std::set<qsizetype>{node});
        EXPECT_EQ(l.Find("node-record").size(), mine.nodes.size());
        // For example v=14 passes no test up to v<=13 and gets 55, and v=13 gets 51.
        const qsizetype working = v <= 4 ? 16 : v == 5 ? 24 : v == 6 ? 25 : v <= 9 ? 26 : v <= 13 ? 51 : 55;
        EXPECT_EQ(DistinctSizes(l, "working-record"), std::set<qsizetype>{working});

        // Columns are 76 bytes before version 6 and 6 bytes from then on. The four node columns
        // come first at offset 0, so the working columns start at 4 * column, i.e. 304 in version
        // 5 and 24 in version 17.
        const qsizetype column = v < 6 ? 76 : 6;
        const size_t workingColumns = v < 5 ? 6 : v == 5 ? 7 : v <= 7 ? 14 : v <= 16 ? 12 : 14;
        EXPECT_EQ(Sizes(l, "node-column"), std::vector<qsizetype>(4, column));
        EXPECT_EQ(Sizes(l, "working-column"), std::vector<qsizetype>(workingColumns, column));
        // There are 16 result columns before version 8 and 17 from version 8 on.
        EXPECT_EQ(Sizes(l, "result-column"), std::vector<qsizetype>(v < 8 ? 16 : 17, column));
        EXPECT_EQ(l.Find("node-column").front()->offset, 0);
        EXPECT_EQ(l.Find("working-column").front()->offset, 4 * column);

        EXPECT_EQ(DistinctSizes(l, "view-settings"), std::set<qsizetype>{v >= 15 ? 7 : 6});
        // Sections added by later versions must be absent, not empty, before the version that
        // brings them.
        EXPECT_EQ(l.Find("mine-id").size(), v >= 9 ? 1u : 0u);
        EXPECT_EQ(l.Find("plan-position").size(), v >= 14 ? 2u : 0u);
        EXPECT_EQ(l.Find("text-block").size(), v >= 16 ? 3u : 0u);
        EXPECT_EQ(Sizes(l, "schema-order"), v >= 1 ? std::vector<qsizetype>{16} : std::vector<qsizetype>{});
        EXPECT_EQ(Sizes(l, "schema-offsets"), v >= 3 ? std::vector<qsizetype>{8} : std::vector<qsizetype>{});

        // Pipe records: 21 bytes, wall, colour, then from 10 the resistance
        // fields (with the caption block on pipe 0 only), projected from 15.
        const qsizetype pipe = 21 + (v >= 4 ? 4 : 0) + (v >= 6 ? 4 : 0) + (v >= 10 ? 10 : 0) + (v >= 15 ? 1 : 0);
        // The fire variant exists only from version 10. For v=17, pipe = 21+4+4+10+1 = 40 and
        // firePipe = 65. For v=5, pipe = 25 and only one size is expected.
        const qsizetype firePipe = pipe + (v >= 10 ? 25 : 0);
        const std::vector<qsizetype> pipes = Sizes(l, "pipe-record");
        // The rich mine has fourteen pipe records in every version; only their sizes change.
        ASSERT_EQ(pipes.size(), 14u);
        const std::set<qsizetype> pipeSizes = v >= 10 ? std::set<qsizetype>{pipe, firePipe}
                                                      : std::set<qsizetype>{pipe};
        EXPECT_EQ(std::set<qsizetype>(pipes.begin(), pipes.end()), pipeSizes);
        EXPECT_EQ(DistinctSizes(l, "water-pipe-fields"), std::set<qsizetype>{9});
        EXPECT_EQ(DistinctSizes(l, "gas-pipe-fields"), std::set<qsizetype>{30});

        // Tails of the kinds whose layout changed.
        EXPECT_EQ(DistinctSizes(l, "pump-tail"), std::set<qsizetype>{v < 2 ? 0 : v == 2 ? 49 : 100});
        // The tank tail is empty before version 2, 32 bytes up to version 12, and 40 bytes from
        // version 13.
        EXPECT_EQ(DistinctSizes(l, "tank-tail"), std::set<qsizetype>{v < 2 ? 0 : v < 13 ? 32 : 40});
        EXPECT_EQ(DistinctSizes(l, "crane-tail"), std::set<qsizetype>{v < 9 ? 4 : v < 13 ? 13 : 79});
        EXPECT_EQ(DistinctSizes(l, "vacuum-tail"), std::set<qsizetype>{8});
        // Exactly two slit tails, in this order: 34 bytes (4 + 3 * 10), then 4 bytes.
        EXPECT_EQ(Sizes(l, "slit-tail"), (std::vector<qsizetype>{4 + 3 * 10, 4}));
        EXPECT_EQ(DistinctSizes(l, "connection-tail"), std::set<qsizetype>{24});
        EXPECT_EQ(DistinctSizes(l, "gate-tail"), std::set<qsizetype>{1});
        // From version 17 there are two engine tails of one shared size; before that there are
        // none.
        EXPECT_EQ(Sizes(l, "engine-tail").size(), v >= 17 ? 2u : 0u);
        EXPECT_EQ(DistinctSizes(l, "engine-tail").size(), v >= 17 ? 1u : 0u);
        // Reducer 202 has a 3 x 2 characteristic named with 6 bytes (130-byte
        // record); reducer 221 has none.
        const qsizetype character = 4 + 6 + 8 + 8 * (3 + 3 + 2 + 6);
        // character = 4+6+8+8*14 = 130. In version 12 the reducer with a characteristic takes
        // 1+130+10 = 141 bytes, and from version 13 it takes 1+130+76 = 207. The one without takes
        // 57 or 77. Before version 12 both take 56, and before version 2 both take 0.
        const qsizetype withCharacter = v < 2 ? 0 : v < 12 ? 56 : v == 12 ? 1 + character + 10 : 1 + character + 76;
        const qsizetype without = v < 2 ? 0 : v < 12 ? 56 : v == 12 ? 57 : 77;
        EXPECT_EQ(Sizes(l, "reducer-tail"), (std::vector<qsizetype>{withCharacter, without}));
        // Only the reducer with a characteristic has a reducer-character span, and only from
        // version 12.
        const std::set<qsizetype> characters =
            v >= 12 ? std::set<qsizetype>{character} : std::set<qsizetype>{};
        EXPECT_EQ(DistinctSizes(l, "reducer-character"), characters);

        // Device common record: number, position, model, from 13 the PPZ
        // number, from 10 the label and (pipe 0) the part caption.
        const OracleSpan* gate = FindLabel(l, "device", "device kind 3 #209"); // air pipe
        ASSERT_NE(gate, nullptr);
        // The model field is a 4-byte length plus the Windows-1251 bytes, one per character. The
        // 16-character name therefore gives 20, so the air-pipe gate in version 17 totals
        // 1+12+20+10+24+1 = 68.
        const qsizetype model = 4 + StringToCp1251(QStringLiteral("Задвижка 30с41нж")).size();
        const qsizetype ppz = 4 + 6;
        EXPECT_EQ(gate->size, 1 + 12 + model + (v >= 13 ? ppz : 0) + (v >= 10 ? 24 : 0) + 1);
        const OracleSpan* fireGate = FindLabel(l, "device", "device kind 3 #203");
        ASSERT_NE(fireGate, nullptr);
        // The fire-pipe gate has a 7-byte model and a 5-byte PPZ number, and its version-10 part
        // is 49 bytes. In version 17 that gives 1+12+11+9+49+1 = 83.
        EXPECT_EQ(fireGate->size, 1 + 12 + 4 + 7 + (v >= 13 ? 4 + 5 : 0) + (v >= 10 ? 49 : 0) + 1);
    }
}

TEST(OracleFile, TopLevelPartsCoverTheBody)
{
    const OracleMine mine = MakeRichOracleMine();
    // Sampled versions cover both ends and the 5/6 boundary where the layout changes.
    for (int v : {0, 5, 6, 17}) {
        OracleLayout l;
        OracleWriteBody(mine, v, &l);
        // at is the end of the previous top-level span. Each depth-0 span must start exactly
        // there, and the last must end at bodySize, so the top-level spans tile the body with no
        // gap or overlap.
        qsizetype at = 0;
        for (const OracleSpan& s : l.spans)
            if (s.depth == 0) {
                EXPECT_EQ(s.offset, at) << v << " " << s.label.toStdString();
                at = s.offset + s.size;
            }
        EXPECT_EQ(at, l.bodySize) << v;
    }
}

TEST(OracleFile, FixedFieldsLandWhereTheTablesPutThem)
{
    const OracleMine mine = MakeRichOracleMine();
    OracleLayout l;
    // Reads raw values at fixed offsets inside the version-17 spans to check the writer against
    // the tables.
    const QByteArray body = OracleWriteBody(mine, 17, &l);
    TByteReader r(body);
    // Node 1: moved flag at 37, label hidden at 38, result shown at 87.
    const OracleSpan* node = l.Find("node-record").at(1);
    r.Seek(node->offset);
    // The record begins with a 32-bit value, 12 for node 1.
    EXPECT_EQ(r.ReadI32(), 12);
    r.Seek(node->offset + 37);
    EXPECT_EQ(r.ReadU8(), 1);
    EXPECT_EQ(r.ReadU8(), 0);
    r.Seek(node->offset + 39);
    EXPECT_EQ(r.ReadExtended(), 4.5);
    r.Seek(node->offset + 63);
    EXPECT_EQ(r.ReadExtended(), -22.0);
    // Working 101: air flow at 16, plan position at 51.
    const OracleSpan* working = l.Find("working-record").at(0);
    r.Seek(working->offset + 16);
    EXPECT_EQ(r.ReadDouble(), 12.375);
    r.Seek(working->offset + 51);
    EXPECT_EQ(r.ReadI32(), 1);
    // Vacuum pump: pressure of point 1 before its flow.
    const OracleSpan* vacuum = l.Find("vacuum-tail").at(0);
    r.Seek(vacuum->offset);
    EXPECT_EQ(r.ReadI16(), 410);
    EXPECT_EQ(r.ReadI16(), -120);
    // Crane 207: flow copy 70000 mod 65536.
    const OracleSpan* crane = l.Find("crane-tail").at(1);
    r.Seek(crane->offset + 2);
    EXPECT_EQ(r.ReadU16(), 4464);
    // Version 12 reducer without a characteristic: flag 1, then the old block
    // with the direction at 5 and the switch-off at 14.
    OracleLayout l12;
    // In version 12 the reducer without a characteristic is 57 bytes: a flag byte followed by the
    // 56-byte older block, so block offsets are shifted by one.
    const QByteArray body12 = OracleWriteBody(mine, 12, &l12);
    TByteReader r12(body12);
    r12.Seek(l12.Find("reducer-tail").at(1)->offset);
    const QByteArray block = r12.ReadBytes(57);
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[1 + 5], 1);
    EXPECT_EQ(block[1 + 14], 1);
}

// Every text in the rich mine must survive a round trip through Windows-1251 unchanged. Otherwise
// written and read-back mines could not compare equal.
TEST(OracleMineTexts, SurviveWindows1251)
{
    const OracleMine m = MakeRichOracleMine();
    QStringList texts{m.name, m.description};
    for (const OracleLayer& l : m.seams)
        texts << l.name;
    for (const OracleLayer& l : m.plfPositions)
        texts << l.name;
    for (const OracleWorking& w : m.workings) {
        texts << w.remark;
        for (const OraclePipe& p : w.pipes)
            for (const OracleDevice& d : p.devices)
                texts << d.model << d.ppzNumber << d.reducer.character.model;
    }
    for (const OracleTextBlock& t : m.textBlocks)
        texts << t.text << t.fontName;
    for (const QString& t : texts)
        EXPECT_EQ(Cp1251ToString(StringToCp1251(t)), t) << t.toStdString();
}

TEST(OracleExpected, DefaultsOfOldVersions)
{
    const OracleMine rich = MakeRichOracleMine();
    // The current version keeps everything but the recomputed schema offsets.
    OracleMine v17 = OracleExpectedAfterRead(rich, 17);
    EXPECT_FLOAT_EQ(v17.document.schemaOffsetX, float(33.5 - 1.9 * 10.5));
    EXPECT_FLOAT_EQ(v17.document.schemaOffsetY, float(-71.25 - 1.9 * 24.75));
    v17.document.schemaOffsetX = rich.document.schemaOffsetX;
    v17.document.schemaOffsetY = rich.document.schemaOffsetY;
    EXPECT_EQ(OracleCompare(v17, rich), QStringList());
    EXPECT_TRUE(v17 == rich);

    // Version 4 lacks air flow, plan positions and mine id, so the read-back takes defaults: 0,
    // shown, -1, none and no value.
    const OracleMine v4 = OracleExpectedAfterRead(rich, 4);
    EXPECT_EQ(v4.workings[0].airFlow, 0);
    EXPECT_TRUE(v4.workings[0].resultShown);
    EXPECT_EQ(v4.workings[0].plfIndex, -1);
    EXPECT_TRUE(v4.plfPositions.empty());
    EXPECT_FALSE(v4.id.has_value());

    // In version 16 the first pipe of working 0 drops from 6 devices to 5 and working 2's second
    // pipe is empty. OracleCompare reports the count mismatch in exactly this text.
    const OracleMine v16 = OracleExpectedAfterRead(rich, 16);
    EXPECT_EQ(v16.workings[0].pipes[0].devices.size(), 5u);
    EXPECT_TRUE(v16.workings[2].pipes[1].devices.empty());
    const QStringList diff = OracleCompare(v16, rich);
    EXPECT_TRUE(diff.contains(QStringLiteral("workings[0].pipes[0].devices: expected 5 items, got 6")));

    // In version 8 a crane flow of 12 is kept whole, while 70000 comes back as its 16-bit copy
    // 4464; the washer diameter stays 5.
    const OracleMine v8 = OracleExpectedAfterRead(rich, 8);
    EXPECT_EQ(v8.workings[0].pipes[0].devices[3].crane.flow, 12.0);
    EXPECT_EQ(v8.workings[0].pipes[1].devices[0].crane.flow, 4464.0);
    EXPECT_EQ(v8.workings[0].pipes[0].devices[3].crane.washerDiameter, 5.0);

    // Column layouts of the oldest files: kinds replace the defaults and the
    // comment goes last; versions 6 and 7 move the head loss after P к.
    const OracleMine v5 = OracleExpectedAfterRead(rich, 5);
    std::vector<int> params;
    for (const OracleColumn& c : v5.document.workingColumns)
        params.push_back(c.param);
    EXPECT_EQ(params, (std::vector<int>{0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 5}));
    EXPECT_EQ(v5.document.workingColumns[13].width, 233);
    EXPECT_FALSE(v5.document.workingColumns[6].width.has_value());
    // In version 7 the result columns swap parameters 7 and 8, and also 15 and 16.
    const OracleMine v7 = OracleExpectedAfterRead(rich, 7);
    params.clear();
    for (const OracleColumn& c : v7.document.resultColumns)
        params.push_back(c.param);
    EXPECT_EQ(params, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 8, 7, 9, 10, 11, 12, 13, 14, 16, 15}));
    EXPECT_EQ(v5.document.resultColumns[16].param, 16);
}

TEST(OracleDump, ListsTheStructure)
{
    const OracleMine mine = MakeRichOracleMine();
    OracleLayout l17, l16;
    OracleWriteTnv(mine, 17, &l17);
    OracleWriteTnv(mine, 16, &l16);
    const QString dump17 = OracleDumpLayout(l17);
    const QString dump16 = OracleDumpLayout(l16);
    EXPECT_TRUE(dump17.startsWith(QStringLiteral("format version 17 (1.17): signature "
                                                 "{C45849EC-A856-4442-8318-F781B1A5D868}")));
    EXPECT_TRUE(dump17.contains(QStringLiteral("node 4 #15")));
    EXPECT_TRUE(dump17.contains(QStringLiteral("fire engine")));
    EXPECT_FALSE(dump16.contains(QStringLiteral("fire engine")));

    // A changed crane flow is named by the spans that hold it.
    const QByteArray body = OracleWriteBody(mine, 17);
    // One crane flow is changed. OracleFirstDifference must name the chain of spans that holds the
    // first differing byte, and must return an empty string for identical bodies.
    OracleMine changed = mine;
    changed.workings[0].pipes[0].devices[3].crane.flow = 13.0;
    const QString where = OracleFirstDifference(body, OracleWriteBody(changed, 17), l17);
    EXPECT_TRUE(where.contains(QStringLiteral("working 0 #101 (11-12) / pipe 0 kind 0, 6 devices / "
                                              "device kind 4 #204 at 0.55 / crane")))
        << where.toStdString();
    EXPECT_TRUE(OracleFirstDifference(body, body, l17).isEmpty());
}

// Writes the 18 files (and their structure listings) for inspection.
TEST(OracleFiles, WriteAllVersionsToFolder)
{
    // The test is skipped unless the output folder is set in the environment.
    const QString folder = qEnvironmentVariable("TNV_ORACLE_OUT");
    if (folder.isEmpty())
        GTEST_SKIP() << "TNV_ORACLE_OUT is not set";
    ASSERT_TRUE(QDir().mkpath(folder));
    const OracleMine mine = MakeRichOracleMine();
    for (int v = 0; v < kOracleVersionCount; ++v) {
        OracleLayout layout;
        const QByteArray bytes = OracleWriteTnv(mine, v, &layout);
        // Names are zero-padded to two digits, e.g. oracle_v05, and each gets a .tnv file and a
        // .txt structure listing.
        const QString base = QDir(folder).filePath(QStringLiteral("oracle_v%1").arg(v, 2, 10, QLatin1Char('0')));
        QFile tnv(base + QStringLiteral(".tnv"));
        ASSERT_TRUE(tnv.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The whole byte count must be written, so a short write fails the test instead of leaving
        // a truncated file.
        ASSERT_EQ(tnv.write(bytes), bytes.size());
        QFile dump(base + QStringLiteral(".txt"));
        ASSERT_TRUE(dump.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
        dump.write(OracleDumpLayout(layout).toUtf8());
    }
}
