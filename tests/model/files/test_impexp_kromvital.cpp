/*
 * Tests the reader and writer of the sibling exchange format: exact export bytes, round trips,
 * each version the reader knows, the state of an imported document, and how bad files, cut files
 * and failed writes are reported. MakeFile builds files field by field for a chosen version,
 * independently of the exporter. ImportCode runs ImportMdfFromBytes against a fake document and
 * turns a thrown EInOutError into its code and text. Imports through ImportSiblingFile go to a
 * fake host that counts documents made and discarded and drawing locks held, so failures can be
 * checked to leave nothing behind.
 */
#include "model/base/ByteStream.h"
#include "model/base/FileErrors.h"
#include "model/base/InOutError.h"
#include "model/files/ImpExpKromvital.h"
#include "model/files/StateExchangeDocument.h"
#include "model/mine/Branch.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"

#include "tests/support/FakeExchangeDocument.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The fields of one node record as MakeFile writes them; versions from 1.6 add an Int32 after
// them.
struct TFileNode {
    int Number;
    float X, Y, Z;
    bool Surface;
};

// One working record; Layer reaches the file only in the 76-byte records of version 1.9.
struct TFileBranch {
    int Number, Begin, End, Layer;
    QString Remark;
};

// A sibling file written field by field for a version: what the other
// program would write.
QByteArray MakeFile(int major, int minor, const QList<TFileNode>& nodes,
                    const QList<TFileBranch>& branches, const QStringList& lines = {},
                    bool seams = true)
{
    // Version 1.51 is written with the 1.5 layout (105); any other pair becomes major*100+minor,
    // so 1.9 gives 109 and 2.0 gives 200.
    const int v = major * 100 + minor == 151 ? 105 : major * 100 + minor;
    TByteWriter w;
    w.WriteBytes("Kromvital");
    w.WriteU8(major);
    w.WriteU8(minor);
    // Placeholder for the total file length, patched at offset 11 at the end: 9 signature bytes
    // plus two version bytes put it there.
    w.WriteU32(0);
    w.WriteStreamString(QStringLiteral("Шахта"));
    w.WriteZeros(31);
    w.WriteI32(int(nodes.size()));
    w.WriteI32(int(branches.size()));
    w.WriteI32(int(lines.size()));
    for (const QString& l : lines)
        w.WriteStreamString(l);
    w.WriteZeros(30);
    // Seams exist only from 1.9; with seams turned off, a 1.9 file still carries a seam count of
    // zero.
    if (v >= 109 && seams) {
        w.WriteI32(2);
        w.WriteBool(false);
        w.WriteStreamString(QStringLiteral("Пласт 1"));
        w.WriteU32(0x0000FF);
        w.WriteBool(true);
        w.WriteStreamString(QStringLiteral("Пласт 2"));
        w.WriteU32(0x00FF00);
    } else if (v >= 109) {
        w.WriteI32(0);
    }
    for (const TFileNode& n : nodes) {
        w.WriteI32(n.Number);
        w.WriteSingle(n.X);
        w.WriteSingle(n.Y);
        w.WriteSingle(n.Z);
        w.WriteBool(n.Surface);
        if (v >= 106)
            w.WriteI32(1);
    }
    // Working records are 63 bytes before 1.7, 72 for 1.7 and 1.8, and 76 from 1.9; each is
    // followed by its remark string.
    const int recordSize = v >= 109 ? 76 : (v >= 107 ? 72 : 63);
    for (const TFileBranch& b : branches) {
        const qsizetype start = w.Size();
        w.WriteI32(1);
        w.WriteI32(b.Number);
        w.WriteI32(b.Begin);
        w.WriteI32(b.End);
        // Everything after the four Int32 fields (16 bytes) is zero, for example 60 bytes of a
        // 76-byte record.
        w.WriteZeros(recordSize - 16);
        if (recordSize == 76)
            w.PatchI32(start + 72, b.Layer);
        w.WriteStreamString(b.Remark);
    }
    // The final Int32 of the file; a later test shows the reader accepts a file without it.
    w.WriteI32(0);
    // The length field gets the whole file size, final Int32 included, so the header agrees with
    // the bytes.
    w.PatchI32(11, int(w.Size()));
    return w.Data();
}

QString WriteTemp(const QTemporaryDir& dir, const QString& name, const QByteArray& data)
{
    const QString path = dir.filePath(name);
    // Creates missing parent folders, so names such as "sub.dir/a.mdf" can be written.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return path;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TUzel* MakeUzel(TMine& mine, int number, double x, double y, double z, bool surface = false)
{
    auto* u = new TUzel(&mine, number);
    u->SetX(x);
    u->SetY(y);
    u->SetZ(z);
    u->SetSurface(surface);
    return u;
}

// Which error an import of these bytes gives: its code, or -1 for none.
int ImportCode(const QByteArray& data, QString* text = nullptr)
{
    TFakeExchangeDocument doc;
    try {
        // Only the thrown error matters here; what the fake document received is discarded.
        ImportMdfFromBytes(data, doc);
    } catch (const EInOutError& e) {
        if (text)
            *text = e.Message();
        return e.ErrorCode();
    }
    return -1;
}

// The first node is a surface node, and every coordinate is exactly representable as a float, so
// reads can be compared with ==.
const QList<TFileNode> TwoNodes{{1, 0.5f, 1.5f, -2.0f, true}, {2, 10, 20, 30, false}};
// Working 7 from node 1 to node 2, with seam index 1, which exists only in files that carry two
// seams.
const QList<TFileBranch> OneBranch{{7, 1, 2, 1, QStringLiteral("штрек")}};

} // namespace

TEST(Kromvital, VersionNumbers)
{
    EXPECT_EQ(MdfVersion(1, 9), 109);
    EXPECT_EQ(MdfVersion(2, 0), 200);
    // Only the last path component is kept, and only its final extension is replaced: "b.c.mdf"
    // gives "b.c.tnv", and a name without an extension just gains ".tnv".
    EXPECT_EQ(ImportedDocumentName(QStringLiteral("/x/y.z/a.mdf")), QStringLiteral("a.tnv"));
    EXPECT_EQ(ImportedDocumentName(QStringLiteral("b.c.mdf")), QStringLiteral("b.c.tnv"));
    EXPECT_EQ(ImportedDocumentName(QStringLiteral("dir/noext")), QStringLiteral("noext.tnv"));
}

// The exact bytes of an exported mine.
TEST(Kromvital, ExportLayout)
{
    TMine mine(QStringLiteral("Южная"));
    // CRLF-ended lines; the expected bytes hold two description lines and no empty third one.
    mine.SetDescription(QStringLiteral("первая\r\nвторая\r\n"));
    auto* seam = new TLayer(&mine);
    seam->SetName(QStringLiteral("К3"));
    seam->SetColor(0x123456);
    seam->SetVisible(false);
    // Z = 1e300 is beyond float range, so it is expected as infinity in the file.
    MakeUzel(mine, 4, 0.1, -2, 1e300, true);
    MakeUzel(mine, 5, 1, 2, 3);
    auto* b = new TBranch(&mine, 11, 4, 5);
    b->SetLayerIndex(0);
    b->SetRemark(QStringLiteral("уклон"));

    TByteWriter e;
    e.WriteBytes("Kromvital");
    e.WriteU8(1);
    e.WriteU8(9);
    e.WriteU32(0);
    e.WriteStreamString(QStringLiteral("Южная"));
    // The 31 header bytes that MakeFile leaves as zeros; the exporter fills them with these fixed
    // values.
    e.WriteI32(20);
    e.WriteSingle(1.0f);
    e.WriteU8(1);
    e.WriteI32(10);
    e.WriteI32(5);
    e.WriteSingle(4.0f);
    e.WriteI32(0);
    e.WriteSingle(10.0f);
    e.WriteU8(0);
    e.WriteU8(0);
    // Counts of nodes, workings and description lines: two, one and two.
    e.WriteI32(2);
    e.WriteI32(1);
    e.WriteI32(2);
    e.WriteStreamString(QStringLiteral("первая"));
    e.WriteStreamString(QStringLiteral("вторая"));
    // Thirty bytes as 15 pairs (index from 0, then 1), where MakeFile writes zeros.
    for (int i = 1; i <= 15; ++i) {
        e.WriteU8(i - 1);
        e.WriteU8(1);
    }
    // One seam: count, visible flag 0 as set above, name, then colour as an Int32.
    e.WriteI32(1);
    e.WriteU8(0);
    e.WriteStreamString(QStringLiteral("К3"));
    e.WriteI32(0x123456);
    e.WriteI32(4);
    e.WriteSingle(0.1f);
    e.WriteSingle(-2.0f);
    e.WriteSingle(std::numeric_limits<float>::infinity());
    e.WriteU8(1);
    // The Int32 of 1 that closes each node record from version 1.6, as in MakeFile.
    e.WriteI32(1);
    e.WriteI32(5);
    e.WriteSingle(1);
    e.WriteSingle(2);
    e.WriteSingle(3);
    e.WriteU8(0);
    e.WriteI32(1);
    // Start of the working record, kept to check its size below.
    const qsizetype record = e.Size();
    e.WriteI32(1);
    e.WriteI32(11);
    e.WriteI32(4);
    e.WriteI32(5);
    e.WriteSingle(-777777.0f);
    e.WriteSingle(-777777.0f);
    e.WriteU8(0);
    e.WriteSingle(1.0f);
    e.WriteI32(0);
    e.WriteU8(0);
    e.WriteZeros(4);
    for (int i = 0; i < 3; ++i) {
        e.WriteSingle(1.0f);
        e.WriteI32(0);
    }
    e.WriteU8(0);
    e.WriteU8(0);
    e.WriteZeros(8);
    // The seam index 0 at offset 72, the last field of the record: 16 + 8 + 1 + 4 + 4 + 1 + 4 + 24
    // + 2 + 8 bytes precede it.
    e.WriteI32(0);
    EXPECT_EQ(e.Size() - record, 76);
    e.WriteStreamString(QStringLiteral("уклон"));
    // The final Int32, then the total length patched at offset 11.
    e.WriteI32(0);
    e.PatchI32(11, int(e.Size()));

    // Both the in-memory bytes and the written file must match the expected layout.
    EXPECT_EQ(SiblingFileBytes(mine), e.Data());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.mdf"));
    ExportSiblingFile(mine, path);
    EXPECT_EQ(ReadAll(path), e.Data());
}

// Export, then import: the same topology, coordinates as Singles, the
// description lines joined without a separator.
TEST(Kromvital, RoundTrip)
{
    TMine mine(QStringLiteral("Северная"));
    mine.SetDescription(QStringLiteral("строка 1\nстрока 2"));
    for (int i = 0; i < 3; ++i) {
        auto* s = new TLayer(&mine);
        s->SetName(QStringLiteral("Пласт %1").arg(i));
        s->SetColor(0x010203 * (i + 1));
        // The middle seam is hidden, so visibility is checked in both states.
        s->SetVisible(i != 1);
    }
    // 1234567.891 cannot be held by a float, so the checks below compare with the value narrowed
    // to float and back.
    MakeUzel(mine, 10, 0.1, 1234567.891, -300.25, true);
    MakeUzel(mine, 10, 5, 5, 5); // a duplicate number travels too
    MakeUzel(mine, 20, -1e-3, 2, 3);
    auto* a = new TBranch(&mine, 1, 10, 20);
    a->SetLayerIndex(2);
    a->SetRemark(QStringLiteral("вентиляционный"));
    // The working ends at node 99, which does not exist; its number travels, but it links to no
    // node and names no seam.
    new TBranch(&mine, 1, 20, 99);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.mdf"));
    ExportSiblingFile(mine, path);
    TFakeExchangeHost host;
    auto* doc = static_cast<TFakeExchangeDocument*>(ImportSiblingFile(host, path));
    ASSERT_NE(doc, nullptr);
    const TMine& m = doc->Mine;

    EXPECT_EQ(m.Name(), QStringLiteral("Северная"));
    EXPECT_EQ(m.Description(), QStringLiteral("строка 1строка 2"));
    ASSERT_EQ(m.Layers().Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m.Layers()[i]->Name(), mine.Layers()[i]->Name());
        EXPECT_EQ(m.Layers()[i]->Color(), mine.Layers()[i]->Color());
        EXPECT_EQ(m.Layers()[i]->Visible(), mine.Layers()[i]->Visible());
    }
    ASSERT_EQ(m.Uzels().Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TUzel* o = mine.Uzels()[i];
        const TUzel* n = m.Uzels()[i];
        EXPECT_EQ(n->Number(), o->Number());
        EXPECT_EQ(n->GetX(), double(float(o->GetX())));
        EXPECT_EQ(n->GetY(), double(float(o->GetY())));
        EXPECT_EQ(n->GetZ(), double(float(o->GetZ())));
        EXPECT_EQ(n->Surface(), o->Surface());
    }
    EXPECT_EQ(m.SurfaceUzels().Count(), 1);
    ASSERT_EQ(m.Branches().Count(), 2);
    const TBranch* b0 = m.Branches()[0];
    const TBranch* b1 = m.Branches()[1];
    EXPECT_EQ(b0->Number(), 1);
    // With two nodes numbered 10, begin 10 resolves to the first of them (index 0), and end 20
    // resolves to index 2.
    EXPECT_EQ(b0->BeginNode(), m.Uzels()[0]);
    EXPECT_EQ(b0->EndNode(), m.Uzels()[2]);
    EXPECT_EQ(b0->LayerIndex(), 2);
    EXPECT_EQ(b0->Remark(), QStringLiteral("вентиляционный"));
    EXPECT_EQ(b1->EndNumber(), 99);
    EXPECT_EQ(b1->EndNode(), nullptr);
    // A working without a seam reads back as seam index -1.
    EXPECT_EQ(b1->LayerIndex(), -1);
    EXPECT_EQ(b1->Remark(), QString());
}

// From any folder: named after the file, no file yet, every working column
// shown, every working on the schema list in mine order, not modified.
TEST(Kromvital, ImportedDocumentState)
{
    QTemporaryDir dir;
    // The folder name contains a dot, so the extension replacement must look only at the file's
    // own name.
    const QString path = WriteTemp(dir, QStringLiteral("sub.dir/a.mdf"),
                                   MakeFile(1, 9, TwoNodes, {{3, 2, 1, 0, {}}, {4, 1, 1, 1, {}}}));
    TFakeExchangeHost host;
    auto* doc = static_cast<TFakeExchangeDocument*>(ImportSiblingFile(host, path));
    ASSERT_EQ(host.Documents.size(), 1u);
    EXPECT_EQ(doc->FileName, QStringLiteral("a.tnv"));
    EXPECT_FALSE(doc->HasFile);
    EXPECT_FALSE(doc->Modified);
    EXPECT_FALSE(doc->Mine.Modified());
    EXPECT_FALSE(doc->ResultsOutdated);
    EXPECT_TRUE(doc->AllBranchColumnsVisible);
    // One refresh and no redraw, and the host is left with no drawing lock held.
    EXPECT_EQ(doc->Refreshes, 1);
    ASSERT_EQ(doc->Mine.Branches().Count(), 2);
    // The schema list holds every working in mine order.
    EXPECT_EQ(doc->Schema, (std::vector<TBranch*>{doc->Mine.Branches()[0], doc->Mine.Branches()[1]}));
    EXPECT_EQ(doc->Redraws, 0);
    EXPECT_EQ(host.Locks, 0);

    // The same through a document state, as tools import.
    const std::unique_ptr<TDocumentState> state = ImportSiblingFileToState(path);
    EXPECT_EQ(state->FileName(), QStringLiteral("a.tnv"));
    EXPECT_FALSE(state->HasFile());
    EXPECT_FALSE(state->Modified());
    EXPECT_FALSE(state->Mine().Modified());
    EXPECT_FALSE(state->ResultsOutdated());
    // A document imported into a state carries format version 17.
    EXPECT_EQ(state->FormatVersion(), 17);
    EXPECT_EQ(state->BranchCols.VisibleCount(), state->BranchCols.Count());
    ASSERT_EQ(state->SchemaBranches().Count(), 2);
    EXPECT_EQ(state->SchemaBranches()[0], state->Mine().Branches()[0]);
    EXPECT_EQ(state->SchemaBranches()[1], state->Mine().Branches()[1]);

    // Hiding column 3 first shows that ShowAllBranchColumns makes every column visible again.
    state->BranchCols[3].Visible = 0;
    TStateExchangeDocument(*state).ShowAllBranchColumns();
    EXPECT_EQ(state->BranchCols.VisibleCount(), state->BranchCols.Count());
}

// Every version the reader knows takes its own record sizes; seams only
// from 1.9, and seam indices outside the file's seams name none.
TEST(Kromvital, ReadsEachVersion)
{
    const QList<TFileBranch> branches{{7, 1, 2, 1, QStringLiteral("a")}, {8, 2, 1, 5, QStringLiteral("b")},
                                      {9, 2, 2, -3, QString()}};
    struct TCase {
        int Major, Minor;
        int Seams;
        int Layer7;
    };
    // 1.51 uses the 1.5 layout in MakeFile; only 1.9 carries two seams, so working 7 keeps seam
    // index 1 only there.
    const TCase cases[] = {{1, 0, 0, -1}, {1, 5, 0, -1}, {1, 51, 0, -1}, {1, 6, 0, -1},
                           {1, 7, 0, -1}, {1, 8, 0, -1}, {1, 9, 2, 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Major * 100 + c.Minor);
        TFakeExchangeDocument doc;
        ImportMdfFromBytes(MakeFile(c.Major, c.Minor, TwoNodes, branches, {QStringLiteral("x")}), doc);
        const TMine& m = doc.Mine;
        EXPECT_EQ(m.Name(), QStringLiteral("Шахта"));
        EXPECT_EQ(m.Description(), QStringLiteral("x"));
        EXPECT_EQ(m.Layers().Count(), c.Seams);
        ASSERT_EQ(m.Uzels().Count(), 2);
        EXPECT_EQ(m.Uzels()[0]->GetX(), 0.5);
        EXPECT_EQ(m.Uzels()[0]->GetZ(), -2.0);
        EXPECT_TRUE(m.Uzels()[0]->Surface());
        EXPECT_EQ(m.Uzels()[1]->GetY(), 20.0);
        ASSERT_EQ(m.Branches().Count(), 3);
        EXPECT_EQ(m.Branches()[0]->LayerIndex(), c.Layer7);
        // Working 8 names seam 5 and working 9 names seam -3, both outside the file's seams, so
        // both read as -1.
        EXPECT_EQ(m.Branches()[1]->LayerIndex(), -1);
        EXPECT_EQ(m.Branches()[2]->LayerIndex(), -1);
        EXPECT_EQ(m.Branches()[1]->Remark(), QStringLiteral("b"));
        EXPECT_EQ(m.Branches()[1]->BeginNode(), m.Uzels()[1]);
        EXPECT_EQ(m.Branches()[1]->EndNode(), m.Uzels()[0]);
        EXPECT_EQ(doc.Schema.size(), 3u);
    }
    {
        TFakeExchangeDocument doc;
        // A 1.9 file with no seams: seam index 1 then names no seam.
        ImportMdfFromBytes(MakeFile(1, 9, TwoNodes, branches, {}, false), doc);
        EXPECT_EQ(doc.Mine.Branches()[0]->LayerIndex(), -1);
    }
}

TEST(Kromvital, BadFilesGiveTheirErrors)
{
    const QByteArray good = MakeFile(1, 9, TwoNodes, OneBranch, {QStringLiteral("l")});
    ASSERT_EQ(ImportCode(good), -1);

    QByteArray badSignature = good;
    // The first signature byte changed to lower case.
    badSignature[0] = 'k';
    QByteArray longer = good + QByteArray(1, '\0');
    QByteArray shortLength = good;
    // Only the low byte of the length is rewritten, so the stated length becomes one less than the
    // file.
    shortLength[11] = char(good.size() - 1);
    QByteArray truncated = good.left(good.size() - 6);
    // Six bytes removed and the two low length bytes rewritten, so the header agrees and the
    // fields themselves run out.
    truncated[11] = char(truncated.size());
    truncated[12] = char(truncated.size() >> 8);
    QByteArray tooManyNodes = good;
    // Counts follow the name ("Шахта": 4 + 5 bytes) and 31 fixed bytes.
    const int counts = 15 + 9 + 31;
    // A node count of 3 with only two node records behind it.
    tooManyNodes[counts] = 3;
    QByteArray hugeBranches = good;
    // The most significant byte of the little-endian working count set to 0x7f makes the count
    // above two billion.
    hugeBranches[counts + 4 + 3] = 0x7f;
    QByteArray negativeLines = good;
    // The top byte set to 0xff makes the line count negative.
    negativeLines[counts + 8 + 3] = char(0xff);

    struct TCase {
        const char* Name;
        QByteArray Data;
        int Code;
    };
    const TCase cases[] = {
        {"signature", badSignature, 106},
        {"file longer than stated", longer, 106},
        {"stated length one short", shortLength, 106},
        {"shorter than a header", good.left(10), 106},
        {"empty", QByteArray(), 106},
        {"version 2.0", MakeFile(2, 0, TwoNodes, OneBranch), 107},
        {"version 1.10", MakeFile(1, 10, TwoNodes, OneBranch), 107},
        {"ends early", truncated, 100},
        {"more nodes than bytes", tooManyNodes, 100},
        {"huge working count", hugeBranches, 100},
        {"negative line count", negativeLines, 100},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QString text;
        EXPECT_EQ(ImportCode(c.Data, &text), c.Code);
        // Code 106 pairs with the structure text, 107 with the version text, and any other code
        // with the import text.
        const QString expected = c.Code == 106 ? SiblingStructureErrorText()
            : c.Code == 107                   ? SiblingVersionErrorText()
                                              : SiblingImportErrorText();
        EXPECT_EQ(text, expected);
    }
    EXPECT_EQ(SiblingStructureErrorText(), QStringLiteral("Файл поврежден или имеет неизвестную структуру"));
    EXPECT_EQ(SiblingVersionErrorText(),
              QStringLiteral("Для открытия файла требуется более старшая версия программы"));
    EXPECT_EQ(SiblingImportErrorText(), QStringLiteral("Ошибка при импорте файла"));

    // Counts that cannot fit are refused before any object is made.
    TFakeExchangeDocument doc;
    // The huge count must throw before any node, working or seam is made, so all three counts
    // below are zero.
    EXPECT_THROW(ImportMdfFromBytes(hugeBranches, doc), EInOutError);
    EXPECT_EQ(doc.Mine.Uzels().Count() + doc.Mine.Branches().Count() + doc.Mine.Layers().Count(), 0);
}

// A file cut anywhere after its header (its length field following the cut)
// is the import error: the import keeps nothing of a file it cannot read
// whole, so its counts are held against the bytes before anything is made.
TEST(Kromvital, AFileCutAnywhereIsTheImportError)
{
    const QByteArray good = MakeFile(1, 9, TwoNodes, OneBranch, {QStringLiteral("l")});
    // Behind the working's remark only the final field, which is not read.
    for (qsizetype cut = 15; cut < good.size() - 4; ++cut) {
        SCOPED_TRACE(cut);
        QByteArray data = good.left(cut);
        for (int i = 0; i < 4; ++i)
            data[11 + i] = char(std::uint32_t(cut) >> (8 * i));
        EXPECT_EQ(ImportCode(data), SiblingReadErrorCode);
    }
}

// A failed import discards its document and releases the drawing lock;
// the error reaches the caller unchanged.
TEST(Kromvital, FailedImportDiscardsDocument)
{
    QTemporaryDir dir;
    TFakeExchangeHost host;
    const QString missing = dir.filePath(QStringLiteral("missing.mdf"));
    // A missing file throws EFOpenError, not EInOutError.
    EXPECT_THROW(ImportSiblingFile(host, missing), EFOpenError);
    const QString v2 = WriteTemp(dir, QStringLiteral("v2.mdf"), MakeFile(2, 0, TwoNodes, OneBranch));
    try {
        ImportSiblingFile(host, v2);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 107);
    }
    QByteArray cut = MakeFile(1, 9, TwoNodes, OneBranch);
    // Eight bytes chopped, and the low byte of the length set to match.
    cut.chop(8);
    cut[11] = char(cut.size());
    const QString broken = WriteTemp(dir, QStringLiteral("cut.mdf"), cut);
    try {
        ImportSiblingFile(host, broken);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), SiblingImportErrorText());
    }
    // All three failures, the missing file included, discarded their document.
    EXPECT_EQ(host.Discarded, 3);
    EXPECT_TRUE(host.Documents.empty());
    EXPECT_EQ(host.Locks, 0);
}

TEST(Kromvital, FailedExportWrite)
{
    TMine mine;
    // With 200 nodes of 21 bytes each (4 + 12 + 1 + 4), the file is over 4000 bytes, well above
    // the 1000-byte limit set below.
    for (int i = 0; i < 200; ++i)
        MakeUzel(mine, i, i, i, i);
    QTemporaryDir dir;
    try {
        // A missing folder must give the create error, kept apart from a failed write.
        ExportSiblingFile(mine, dir.filePath(QStringLiteral("no/such/dir.mdf")));
    } catch (const EInOutError&) {
        ADD_FAILURE() << "a file that cannot be created is not a failed write";
    } catch (const EFCreateError&) {
    } catch (...) {
        ADD_FAILURE() << "unexpected error";
    }

    const QString path = dir.filePath(QStringLiteral("old.mdf"));
    // A small existing file, made before the limit, that the failed export must leave unchanged.
    ExportSiblingFile(TMine(), path);
    const QByteArray old = ReadAll(path);
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, exceeding the file size limit makes the write fail with an error
    // instead of ending the process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString text;
    int code = 0;
    try {
        ExportSiblingFile(mine, path);
    } catch (const EInOutError& e) {
        text = e.Message();
        code = e.ErrorCode();
    }
    // The limit and handler are restored before the checks, so the tests that follow run without
    // them.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(text, QStringLiteral("Ошибка при экспорте файла"));
    EXPECT_EQ(code, SiblingWriteErrorCode);
    EXPECT_EQ(ReadAll(path), old);
}

// The final Int32 may be there or not; anything longer than the file's
// fields is refused as of an unknown structure, also when the header's
// length agrees with the file, and through a file as the frame imports it.
TEST(ImpExpKromvital, BytesBeyondTheFieldsAreRefused)
{
    const QByteArray whole = MakeFile(1, 9, TwoNodes, {});
    // Copies the byte array's size into the four length bytes at offset 11, in host byte order.
    auto withLength = [](QByteArray bytes) {
        const auto l = std::uint32_t(bytes.size());
        std::memcpy(bytes.data() + 11, &l, 4);
        return bytes;
    };
    const struct {
        const char* Name;
        QByteArray Data;
        int Code; // -1: imported
    } cases[] = {
        {"as written", whole, -1},
        {"without the final zero", withLength(whole.left(whole.size() - 4)), -1},
        {"one byte more", withLength(whole + QByteArray(1, '\0')), 106},
        {"a megabyte of zeros more", withLength(whole + QByteArray(1 << 20, '\0')), 106},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ImportCode(c.Data), c.Code);
        // The same path is overwritten for each case, and the file is imported through the frame's
        // path.
        const QString path = WriteTemp(dir, QStringLiteral("a.mdf"), c.Data);
        TFakeExchangeHost host;
        int code = -1;
        try {
            ImportSiblingFile(host, path);
        } catch (const EInOutError& e) {
            code = e.ErrorCode();
        }
        EXPECT_EQ(code, c.Code);
    }
}
