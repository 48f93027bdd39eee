/*
 * Tests that a mine saved to a byte stream and loaded back matches field by field, for all 18
 * format versions. It covers signature lookup and record lengths per version, and defaults for
 * fields older records lack. Results are also checked against a separately written oracle stream.
 * Cut-off or oversized streams must throw EReadError and keep only whole records. Save, WriteHead
 * and Fill build the inputs; hand-written streams start with WriteHead and go on with node and
 * working counts in the order the reader expects.
 */
#include "tests/model/support/MineTestSupport.h"
#include "tests/model/support/ModelFileSupport.h"

#include "model/base/ByteStream.h"
#include "model/base/Cp1251.h"
#include "model/mine/FormatVersions.h"
#include "model/mine/Layers.h"
#include "model/mine/Pipe.h"
#include "model/mine/TextBlock2D.h"
#include "tests/model/support/oracle_mine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Each call writes into a fresh writer, so the size difference of two saves at the same version
// measures exactly what differs between the two mines.
QByteArray Save(TMine& mine, int version)
{
    TByteWriter w;
    mine.SaveToStream(w, version);
    return w.Data();
}

// The start of a mine stream without groups: identity, texts, central point,
// zero seams and (from 14) zero plan positions.
void WriteHead(TByteWriter& w, int v)
{
    // The 16-byte identity exists only from version 9, which is the 16-byte gap
    // VersionDependentParts measures between versions 8 and 9.
    if (v >= 9)
        w.WriteGuid(QUuid(QStringLiteral("{01020304-0506-0708-090A-0B0C0D0E0F10}")));
    // Name, then an empty description, each as a stream string.
    w.WriteStreamString(QStringLiteral("Имя"));
    w.WriteStreamString(QString());
    // Three 32-bit coordinates of the central point, here 1, 2, 3.
    w.WriteI32(1);
    w.WriteI32(2);
    w.WriteI32(3);
    // Seam count of 0, so any seam index later in the stream has no seam to point at.
    w.WriteI32(0);
    // The plan-position count exists only from version 14, so older streams must not carry these
    // four bytes.
    if (v >= 14)
        w.WriteI32(0);
}

// A mine with something in every list.
void Fill(TMine& mine)
{
    // The first seam gets non-default name, colour and visibility so a round trip can show each
    // was stored.
    auto* seam = new TLayer(&mine);
    seam->SetName(QStringLiteral("Пласт К-12"));
    seam->SetColor(0x0080FF);
    seam->SetVisible(false);
    // A second, unnamed seam makes seam index 1 valid for the working below.
    new TLayer(&mine);
    auto* plf = new TPLFPosition(&mine);
    plf->SetName(QStringLiteral("7"));
    plf->SetExtra(-5);
    mine.SetName(QStringLiteral("Шахта «Северная»"));
    mine.SetDescription(QStringLiteral("строка 1\r\nстрока 2"));
    // Index 3 of the central point is read back as CentralZ, which the round trip expects to be
    // -250.
    mine.SetCentralPoint(1, 1200);
    mine.SetCentralPoint(3, -250);
    // Node 11 sets every optional flag and a label offset, so later versions must write and read
    // them.
    TUzel* a = Node(mine, 11, 100.25, -40.5, -300);
    a->SetSurface(true);
    a->SetLabelHidden(1);
    a->SetResultShown(true);
    a->SetNumberLabelOffset(TFloatPoint{3.5, -7.25});
    TUzel* b = Node(mine, 12, 180, 20, -310.5);
    b->SetMovedOnSchema(true);
    // Node 12 at X 180 is the largest X, which the round trip and damaged-stream tests expect from
    // MaxX.
    b->SetX2D(17.5f);
    Node(mine, 13, 0, 1, 2);
    // Working 101 runs from node 11 to node 12, so after loading its begin node must resolve to
    // the copy's first node.
    auto* w = new TBranch(&mine, 101, 11, 12);
    w->SetRemark(QStringLiteral("Откаточный штрек №2"));
    w->SetLayerIndex(1);
    w->SetPLFIndex(0);
    w->SetAirFlow(12.75);
    w->SetResultShown(false);
    w->SetLabelHidden(1);
    w->SetNumberLabelOffset(TFloatPoint{-20.5, 8.25});
    // With the label not automatic, the round trip expects the label distance to equal the length
    // of the offset, hypot(20.5, 8.25) ≈ 22.10.
    w->SetLabelAuto(false);
    // After a round trip this working is expected to have four pipes.
    new TGasPipe(w);
    // Node 99 does not exist, so the loaded working must have a null end node rather than fail.
    new TBranch(&mine, 102, 12, 99);
    // CRLF splits the text into the two lines the round trip expects.
    auto* block = new TTextBlock2D(&mine.TextBlocks(), TPoint{40, -60}, QStringLiteral("A\r\nBB"));
    block->SetAngle(30);
    block->Font().Name = QStringLiteral("Arial");
    block->Font().Size = 12;
    block->Font().Style = 5;
    mine.TextBlocks().Add(block);
}

} // namespace

// ---- format versions ------------------------------------------------------------------

TEST(MineFormats, EverySignatureAndAnUnknownOne)
{
    const auto& table = FormatVersions();
    // Eighteen entries, versions 0 to 17, each at the index equal to its version; only 17 counts
    // as current.
    ASSERT_EQ(table.size(), 18u);
    for (int v = 0; v < 18; ++v) {
        EXPECT_EQ(table[v].Version, v);
        EXPECT_EQ(FindFormatVersion(table[v].SignatureBytes()), v);
        EXPECT_EQ(FindFormatVersion(OracleVersionGuid(v)), v);
        int found = -1;
        EXPECT_TRUE(GetFormatVersion(table[v].SignatureBytes(), found));
        EXPECT_EQ(found, v);
        EXPECT_EQ(IsCurrentFormat(table[v].SignatureBytes()), v == 17);
        EXPECT_EQ(table[v].Guid(), OracleVersionGuid(v));
    }
    EXPECT_EQ(table[0].SignatureBytes().left(8), QByteArray::fromHex("6CD2B2B741EC0949"));
    QByteArray unknown = table[5].SignatureBytes();
    // Flipping one bit of the last signature byte must make the lookup fail, not match a near
    // neighbour.
    unknown[15] = char(unknown[15] ^ 1);
    EXPECT_EQ(FindFormatVersion(unknown), -1);
    int untouched = 42;
    // On failure GetFormatVersion returns false and leaves its out-parameter as it was.
    EXPECT_FALSE(GetFormatVersion(unknown, untouched));
    EXPECT_EQ(untouched, 42);
    // A 15-byte prefix of a valid signature is also unknown.
    EXPECT_EQ(FindFormatVersion(table[5].SignatureBytes().left(15)), -1);
    EXPECT_EQ(FormatVersionText(16), QStringLiteral("1.16"));
    EXPECT_EQ(FormatVersionText(CurrentFormat().Version), QStringLiteral("1.17"));
}

// ---- records ----------------------------------------------------------------------------

TEST(MineRecords, NodeAndWorkingRecordsAreAsLongAsTheirVersionSays)
{
    for (int v = 0; v < 18; ++v) {
        SCOPED_TRACE(v);
        TMine empty, one, two;
        Node(one, 1, 1, 2, 3);
        // Node record length by version: 37 bytes up to 2, 38 from 3, 39 from 7, 87 at 10, 88 from
        // 11. For example, version 5 gives 38.
        const int node = v >= 11 ? 88 : v >= 10 ? 87 : v >= 7 ? 39 : v >= 3 ? 38 : 37;
        EXPECT_EQ(TUzel::RecordSize(v), node);
        // One extra node must add exactly one record, so nothing else in the stream may depend on
        // the node count.
        EXPECT_EQ(Save(one, v).size() - Save(empty, v).size(), node);
        // Working record length: 16 up to 4, then 24, 25, 26, 51 from 10 and 55 from 14.
        const int working = v >= 14 ? 55 : v >= 10 ? 51 : v >= 7 ? 26 : v >= 6 ? 25 : v >= 5 ? 24 : 16;
        EXPECT_EQ(TBranch::RecordSize(v), working);

        // A working record with no pipe records reads exactly its bytes.
        TByteWriter w;
        // A hand-built stream: the head, no nodes, one all-zero working record, its remark and a
        // pipe count of 0. The text-block count is written only from version 16.
        WriteHead(w, v);
        w.WriteI32(0);               // nodes
        w.WriteI32(1);               // workings
        w.WriteRaw(QByteArray(working, '\0').constData(), working);
        w.WriteStreamString(QStringLiteral("к"));
        w.WriteI32(0);               // pipes
        if (v >= 16)
            w.WriteI32(0);           // text blocks
        TByteReader r(w.Data());
        two.LoadFromStream(r, v);
        // Ending exactly at the stream's end shows the reader took no more and no fewer bytes than
        // the record length.
        EXPECT_TRUE(r.AtEnd());
        EXPECT_EQ(two.Branches()[0]->Remark(), QStringLiteral("к"));
    }
}

TEST(MineRecords, OlderRecordsLeaveNewerFieldsAtTheirDefaults)
{
    // A version-2 node: 37 bytes.
    TByteWriter w;
    // The node below is count 1, number 7, three doubles, two singles for the 2D point and a
    // surface byte: 4 + 24 + 8 + 1 = 37 bytes.
    WriteHead(w, 2);
    w.WriteI32(1);
    w.WriteI32(7);
    w.WriteDouble(10.5);
    w.WriteDouble(-3);
    w.WriteDouble(250);
    w.WriteSingle(44);
    w.WriteSingle(55);
    w.WriteU8(1);
    // A version-4 working: 16 bytes, with seam 0 of none, then the remark.
    w.WriteI32(1);
    // Number 3, begin and end node 7, seam 0: four 32-bit fields, the 16-byte short record.
    w.WriteI32(3);
    w.WriteI32(7);
    w.WriteI32(7);
    w.WriteI32(0);
    w.WriteStreamString(QString());
    // A pipe count of 0, as in the hand-built stream above.
    w.WriteI32(0);
    {
        TMine mine;
        QByteArray bytes = w.Data();
        TByteReader r(bytes);
        mine.LoadFromStream(r, 2);
        EXPECT_TRUE(r.AtEnd());
        const TUzel* u = mine.Uzels()[0];
        EXPECT_EQ(u->Number(), 7);
        EXPECT_EQ(u->GetX(), 10.5);
        EXPECT_EQ(u->GetX2D(), 44.0f); // the stored point wins
        EXPECT_EQ(u->GetY2D(), 55.0f);
        EXPECT_TRUE(u->Surface());
        EXPECT_EQ(mine.SurfaceUzels().Count(), 1);
        EXPECT_FALSE(u->MovedOnSchema());
        // The fields older records lack must hold their defaults: label offsets {12, 12} and {15,
        // -15}, label angle 90, distance 15.
        EXPECT_EQ(u->LabelHidden(), 0);
        EXPECT_FALSE(u->ResultShown());
        EXPECT_EQ(u->NumberLabelOffset(), (TFloatPoint{12, 12}));
        EXPECT_EQ(u->ResultLabelOffset(), (TFloatPoint{15, -15}));
        EXPECT_EQ(mine.MinX(), 10.5);
        EXPECT_EQ(mine.MaxZ(), 250);
        const TBranch* b = mine.Branches()[0];
        EXPECT_EQ(b->Number(), 3);
        EXPECT_EQ(b->BeginNode(), u);
        EXPECT_EQ(b->AirFlow(), 0);
        EXPECT_TRUE(b->ResultShown());
        EXPECT_EQ(b->PLFIndex(), -1);
        // Seam 0 with no seams becomes -1, the same none value an unset plan position gets.
        EXPECT_EQ(b->LayerIndex(), -1); // seam 0 of a mine without seams
        EXPECT_TRUE(b->LabelAuto());
        EXPECT_EQ(b->LabelAngle(), 90);
        EXPECT_EQ(b->LabelDist(), 15);
        // The mine reports version 17 and is no longer loading even when read from a version-2
        // stream.
        EXPECT_EQ(mine.Version(), 17);
        EXPECT_FALSE(mine.Loading());
    }
}

TEST(MineStream, VersionsSixteenAndSeventeenRoundTrip)
{
    TMine source;
    Fill(source);
    for (int v : {16, 17}) {
        SCOPED_TRACE(v);
        const QByteArray bytes = Save(source, v);
        // Saving at 16 leaves the source's own version at 17.
        EXPECT_EQ(source.Version(), 17);
        TMine copy;
        TByteReader r(bytes);
        copy.LoadFromStream(r, v);
        EXPECT_TRUE(r.AtEnd());
        // Saving the loaded copy at the same version must reproduce the input byte for byte.
        EXPECT_EQ(Save(copy, v), bytes);
        EXPECT_EQ(copy.Id(), source.Id());
        EXPECT_EQ(copy.Name(), source.Name());
        EXPECT_EQ(copy.CentralZ(), -250);
        ASSERT_EQ(copy.Layers().Count(), 2);
        EXPECT_FALSE(copy.Layers()[0]->Visible());
        EXPECT_EQ(copy.PLFPositions()[0]->Extra(), -5);
        ASSERT_EQ(copy.Uzels().Count(), 3);
        EXPECT_EQ(copy.Uzels()[0]->NumberLabelOffset(), (TFloatPoint{3.5, -7.25}));
        EXPECT_TRUE(copy.Uzels()[1]->MovedOnSchema());
        EXPECT_EQ(copy.Uzels()[1]->GetX2D(), 17.5f);
        ASSERT_EQ(copy.Branches().Count(), 2);
        const TBranch* w = copy.Branches()[0];
        EXPECT_EQ(w->Pipes().Count(), 4);
        EXPECT_EQ(w->NumberLabelOffset(), (TFloatPoint{-20.5, 8.25}));
        EXPECT_FALSE(w->LabelAuto());
        EXPECT_NEAR(w->LabelDist(), std::hypot(20.5, 8.25), 1e-12);
        EXPECT_EQ(w->BeginNode(), copy.Uzels()[0]);
        EXPECT_EQ(copy.Branches()[1]->EndNode(), nullptr);
        ASSERT_EQ(copy.TextBlocks().Count(), 1);
        const TTextBlock2D* block = copy.TextBlocks()[0];
        EXPECT_EQ(block->Lines().size(), 2u);
        EXPECT_EQ(block->Angle(), 30);
        EXPECT_EQ(block->Font().Style, 5);
        EXPECT_EQ(copy.MaxX(), 180);
    }
}

// Every version through the test-only writer, which shares no code with this
// reader: nodes, workings, seams, plan positions and text blocks must be what
// a correct reader makes of them. Devices are left out (they come with the
// pipes).
TEST(MineStream, EveryVersionReadsWhatTheOracleExpects)
{
    OracleMine rich = MakeRichOracleMine();
    for (OracleWorking& w : rich.workings)
        for (OraclePipe& p : w.pipes)
            p.devices.clear();
    for (int v = 0; v < 18; ++v) {
        SCOPED_TRACE(v);
        OracleLayout layout;
        const QByteArray body = OracleWriteBody(rich, v, &layout);
        const auto spans = layout.Find(QStringLiteral("mine"));
        ASSERT_EQ(spans.size(), 1u);
        TMine mine;
        // The reader is limited to the span the oracle laid out for the mine, so AtEnd checks the
        // reader stops exactly at its end.
        TByteReader r(body, spans[0]->offset, spans[0]->offset + spans[0]->size);
        mine.LoadFromStream(r, v);
        EXPECT_TRUE(r.AtEnd());

        const OracleMine expected = OracleExpectedAfterRead(rich, v);
        EXPECT_EQ(mine.Branches().Count(), int(expected.workings.size()));
        // Starting from the expected value and copying in only the mine's fields confines the
        // comparison to what this stream holds.
        OracleMine actual = expected; // the document part is not the mine stream's
        CopyMineFields(mine, actual);
        const QStringList diff = OracleCompare(expected, actual);
        EXPECT_TRUE(diff.isEmpty()) << diff.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(MineStream, VersionDependentParts)
{
    TMine source;
    Fill(source);
    while (source.Branches().Count() > 0) // pipes are written only as 16 and 17
        delete source.Branches()[0];
    {
        TMine copy;
        const QUuid fresh = copy.Id();
        // Version 8 omits both the identity and the plan positions, yet seams are still kept.
        const QByteArray v8 = Save(source, 8); // no identity, no plan positions
        EXPECT_EQ(Save(source, 9).size() - v8.size(), 16);
        TByteReader r(v8);
        copy.LoadFromStream(r, 8);
        EXPECT_TRUE(r.AtEnd());
        // With no identity in the stream, the copy keeps the identity it was created with.
        EXPECT_EQ(copy.Id(), fresh);
        EXPECT_NE(copy.Id(), source.Id());
        EXPECT_EQ(copy.PLFPositions().Count(), 0);
        EXPECT_EQ(copy.Layers().Count(), 2);
    }
    // Text blocks from version 16: a count of 0 is four bytes.
    TMine plain;
    // A mine with nothing in it grows by exactly the text-block count from 15 to 16, and that
    // count is zero.
    EXPECT_EQ(Save(plain, 16).size() - Save(plain, 15).size(), 4);
    EXPECT_EQ(Save(plain, 16).right(4), QByteArray(4, '\0'));
}

// ---- damaged streams --------------------------------------------------------------------

TEST(MineStream, AStreamThatEndsInsideAnyRecordThrowsAndKeepsWhatWasRead)
{
    TMine source;
    Fill(source);
    const QByteArray bytes = Save(source, 17);
    // The offset of the first working's remark bytes; any cut past it already holds all three
    // nodes.
    const int nodesEnd = int(Save(source, 17).indexOf(StringToCp1251(QStringLiteral("Откаточный"))));
    ASSERT_GT(nodesEnd, 0);
    // Where each working ends: the same stream with fewer workings and no
    // text blocks ends there, before its text-block count.
    std::vector<qsizetype> workingEnds;
    for (int k = 1; k <= source.Branches().Count(); ++k) {
        TMine fewer;
        Fill(fewer);
        fewer.TextBlocks().Clear();
        while (fewer.Branches().Count() > k)
            delete fewer.Branches()[fewer.Branches().Count() - 1];
        // Dropping the last four bytes, the text-block count, gives the offset where the k-th
        // working ends in the full stream.
        workingEnds.push_back(Save(fewer, 17).size() - 4);
    }
    // Every prefix shorter than the stream must throw, and the mine must still report version 17
    // and not loading.
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
        TMine mine;
        TByteReader r(bytes.left(cut));
        EXPECT_THROW(mine.LoadFromStream(r, 17), EReadError) << cut;
        EXPECT_EQ(mine.Version(), 17);
        EXPECT_FALSE(mine.Loading());
        if (cut > nodesEnd) { // inside the workings: the nodes are in
            EXPECT_EQ(mine.Uzels().Count(), 3);
            EXPECT_EQ(mine.MaxX(), 180);
        }
        // A working stays with all its pipes, or not at all.
        const int whole = int(std::upper_bound(workingEnds.begin(), workingEnds.end(), cut) - workingEnds.begin());
        ASSERT_EQ(mine.Branches().Count(), whole) << cut;
        for (int i = 0; i < whole; ++i) {
            EXPECT_EQ(mine.Branches()[i]->Number(), source.Branches()[i]->Number());
            EXPECT_EQ(mine.Branches()[i]->Pipes().Count(), source.Branches()[i]->Pipes().Count());
            EXPECT_EQ(mine.Branches()[i]->Remark(), source.Branches()[i]->Remark());
        }
        // Text blocks are the last list: none is kept half-read.
        EXPECT_EQ(mine.TextBlocks().Count(), 0);
    }
}

// A mine read from a stream, whole or broken off, finds its workings by
// number as a scan of the list does: repeated, negative and huge numbers,
// and the first of a number in list order.
TEST(MineStream, WorkingsReadAreFoundByNumberAsAScanFindsThem)
{
    TMine source;
    new TUzel(&source, 1);
    new TUzel(&source, 2);
    // Duplicates, a negative, zero and numbers far beyond the list size test both lookup paths.
    const int numbers[] = {5, -3, 5, 2000000000, 7, 5, 0, 300000, 7};
    for (int n : numbers)
        new TBranch(&source, n, 1, 2);
    const QByteArray bytes = Save(source, 17);
    // A cut of 0 reads the whole stream; half the stream throws but keeps the workings already
    // whole.
    for (const qsizetype cut : {qsizetype(0), qsizetype(bytes.size() / 2)}) {
        TMine mine;
        TByteReader r(bytes.left(bytes.size() - cut));
        if (cut == 0)
            mine.LoadFromStream(r, 17);
        else
            EXPECT_THROW(mine.LoadFromStream(r, 17), EReadError);
        const TBranchList& list = mine.Branches();
        ASSERT_GT(list.Count(), 2);
        // The absent 8 must give null and -1.
        for (int n : {5, -3, 2000000000, 7, 0, 300000, 8}) {
            TBranch* first = nullptr;
            for (int i = 0; i < list.Count() && !first; ++i)
                if (list[i]->Number() == n)
                    first = list[i];
            EXPECT_EQ(mine.FindBranch(n), first) << n << " " << cut;
            // Start runs up to Count, where every lookup must give -1.
            for (int start = 0; start <= list.Count(); ++start) {
                int want = -1;
                for (int i = start; i < list.Count() && want < 0; ++i)
                    if (list[i]->Number() == n)
                        want = i;
                EXPECT_EQ(list.IndexOfNumber(n, start), want) << n << " " << start;
            }
        }
    }
}

TEST(MineStream, HugeCountsEndInTheReadError)
{
    const std::int32_t huge = std::numeric_limits<std::int32_t>::max();
    {
        // 88 + 44 bytes are one whole node and half of another, so exactly one node survives the
        // throw.
        TByteWriter w; // two billion nodes, one and a half present: one is kept
        WriteHead(w, 17);
        w.WriteI32(huge);
        w.WriteRaw(QByteArray(88 + 44, '\0').constData(), 88 + 44);
        TMine mine;
        TByteReader r(w.Data());
        EXPECT_THROW(mine.LoadFromStream(r, 17), EReadError);
        EXPECT_EQ(mine.Uzels().Count(), 1);
    }
    {
        TByteWriter w; // one working with two billion pipes, none present
        WriteHead(w, 17);
        w.WriteI32(0);
        w.WriteI32(1);
        // A zero working record and empty remark, then a pipe count no stream could hold; the
        // working is dropped with its unread pipes.
        w.WriteRaw(QByteArray(55, '\0').constData(), 55);
        w.WriteStreamString(QString());
        w.WriteI32(huge);
        TMine mine;
        TByteReader r(w.Data());
        EXPECT_THROW(mine.LoadFromStream(r, 17), EReadError);
        EXPECT_EQ(mine.Branches().Count(), 0); // not whole: not kept
    }
    {
        TByteWriter w; // a remark longer than the stream
        WriteHead(w, 17);
        w.WriteI32(0);
        w.WriteI32(1);
        w.WriteRaw(QByteArray(55, '\0').constData(), 55);
        // The remark's length prefix exceeds the remaining bytes.
        w.WriteI32(huge);
        TMine mine;
        TByteReader r(w.Data());
        EXPECT_THROW(mine.LoadFromStream(r, 17), EReadError);
    }
}

TEST(MineStream, GroupIndicesOutsideTheirListsBecomeNone)
{
    TMine source;
    Fill(source); // two seams, one plan position
    // With two seams and one plan position, seam 2, plan position 1 and seam -7 are all out of
    // range and must load as -1.
    source.Branches()[0]->SetLayerIndex(2);
    source.Branches()[0]->SetPLFIndex(1);
    source.Branches()[1]->SetLayerIndex(-7);
    TMine copy;
    TByteReader r(Save(source, 17));
    copy.LoadFromStream(r, 17);
    EXPECT_EQ(copy.Branches()[0]->LayerIndex(), -1);
    EXPECT_EQ(copy.Branches()[0]->PLFIndex(), -1);
    EXPECT_EQ(copy.Branches()[1]->LayerIndex(), -1);
    // An in-range index survives, so only out-of-range values are reset.
    source.Branches()[0]->SetLayerIndex(1);
    TMine again;
    TByteReader r2(Save(source, 17));
    again.LoadFromStream(r2, 17);
    EXPECT_EQ(again.Branches()[0]->LayerIndex(), 1);
}
