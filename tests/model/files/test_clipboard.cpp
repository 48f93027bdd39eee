/*
 * Tests copying nodes and workings to the system clipboard and pasting them into a mine. The
 * helpers write what a clipboard block is expected to hold, a 32-bit count followed by each
 * object's SaveToStream record, so the tests can compare bytes directly or hand such blocks to the
 * paste functions. A sentinel text is put on the clipboard before a copy, so a copy that does
 * nothing can be seen.
 */
#include "model/base/ByteStream.h"
#include "model/files/Clipboard.h"
#include "model/mine/Branch.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"

#include "tests/support/FakeExchangeDocument.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <vector>

namespace {

QClipboard* Clip()
{
    // The clipboard belongs to the running QGuiApplication, so these tests need one to exist.
    return QGuiApplication::clipboard();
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

QByteArray RecordOf(const TMineObject& object)
{
    // One object's record with no count in front, used to build the expected block of a single
    // working.
    TByteWriter w;
    object.SaveToStream(w);
    return w.Data();
}

QByteArray BlockOf(const std::vector<const TMineObject*>& objects)
{
    TByteWriter w;
    // The count goes first as a 32-bit integer, then the records in the given order.
    w.WriteI32(int(objects.size()));
    for (const TMineObject* o : objects)
        o->SaveToStream(w);
    return w.Data();
}

// Puts a sentinel text on the clipboard so that "nothing happened" shows.
void MarkClipboard()
{
    Clip()->setText(QStringLiteral("sentinel"));
}

} // namespace

TEST(Clipboard, CopyNodesPutsBlockAndHints)
{
    TMine mine;
    MakeUzel(mine, 3, 1.25, 2.5, -7, true);
    MakeUzel(mine, 9, 10, 20, 30);
    MakeUzel(mine, 11, 0, 0, 0);

    MarkClipboard();
    // Indices 0 through 1 are inclusive, so nodes 3 and 9 are copied and 11 is not: the block is a
    // four-byte count plus two 88-byte records.
    CopyToClipboard(mine.Uzels(), 0, 1);
    const QMimeData* data = Clip()->mimeData();
    ASSERT_NE(data, nullptr);
    const QByteArray block = data->data(UzelsMimeType());
    ASSERT_EQ(block.size(), 4 + 2 * 88);
    EXPECT_EQ(block, BlockOf({mine.Uzels()[0], mine.Uzels()[1]}));
    EXPECT_FALSE(data->hasFormat(BranchesMimeType()));
    // The text form is each node's hint, joined by two CRLF line breaks.
    EXPECT_EQ(data->text(), mine.Uzels()[0]->GetHint(true) + QStringLiteral("\r\n\r\n")
                  + mine.Uzels()[1]->GetHint(true));
    EXPECT_EQ(ClipboardPasteFormat(), TClipboardFormat::Uzels);
}

TEST(Clipboard, CopyOneWorkingWithRemark)
{
    TMine mine;
    MakeUzel(mine, 1, 0, 0, 0);
    MakeUzel(mine, 2, 30, 40, 0);
    auto* b = new TBranch(&mine, 7, 1, 2);
    b->SetRemark(QStringLiteral("штрек"));

    // The range 0 to 0 copies the single working, its hint being the text.
    CopyToClipboard(mine.Branches(), 0, 0);
    const QMimeData* data = Clip()->mimeData();
    ASSERT_NE(data, nullptr);
    TByteWriter expected;
    expected.WriteI32(1);
    expected.WriteBytes(RecordOf(*b));
    EXPECT_EQ(data->data(BranchesMimeType()), expected.Data());
    EXPECT_FALSE(data->hasFormat(UzelsMimeType()));
    EXPECT_EQ(data->text(), b->GetHint(true));
    EXPECT_TRUE(data->text().contains(QStringLiteral("штрек")));
}

TEST(Clipboard, CopyOfNothingLeavesClipboard)
{
    TMine mine;
    MakeUzel(mine, 1, 0, 0, 0);
    new TLayer(&mine);
    MarkClipboard();
    // A first index past the last is an empty range, and seams are neither nodes nor workings;
    // neither call touches the clipboard.
    CopyToClipboard(mine.Uzels(), 1, 0);
    CopyToClipboard(mine.Layers(), 0, 0); // neither nodes nor workings
    EXPECT_EQ(Clip()->text(), QStringLiteral("sentinel"));
    EXPECT_EQ(ClipboardPasteFormat(), TClipboardFormat::None);

    TMine target;
    int calls = 0;
    EXPECT_EQ(PasteFromClipboard(target, true, true, [&](TMineObject*) { ++calls; }),
              TClipboardFormat::None);
    EXPECT_EQ(target.Uzels().Count() + target.Branches().Count(), 0);
    EXPECT_EQ(calls, 0);
}

// New nodes even when the numbers exist; the first node keeps the workings;
// only nodes leave the selection; each pasted node is selected and reported.
TEST(Clipboard, PasteNodesIntoMineWithSameNumbers)
{
    TMine source;
    MakeUzel(source, 5, 1, 2, 3, true);
    MakeUzel(source, 6, 4, 5, 6);
    CopyToClipboard(source.Uzels(), 0, 1);

    TMine target;
    TUzel* old5 = MakeUzel(target, 5, 100, 100, 100);
    TUzel* other = MakeUzel(target, 8, 0, 0, 0);
    auto* w = new TBranch(&target, 1, 5, 8);
    old5->SetSelected(true);
    w->SetSelected(true);

    std::vector<TMineObject*> seen;
    // The pasted nodes are appended as new objects even though number 5 already exists, and the
    // callback gets them in block order.
    EXPECT_EQ(PasteFromClipboard(target, true, true, [&](TMineObject* o) { seen.push_back(o); }),
              TClipboardFormat::Uzels);
    ASSERT_EQ(target.Uzels().Count(), 4);
    TUzel* new5 = target.Uzels()[2];
    TUzel* new6 = target.Uzels()[3];
    EXPECT_EQ(seen, (std::vector<TMineObject*>{new5, new6}));
    EXPECT_EQ(new5->Number(), 5);
    EXPECT_EQ(new5->GetX(), 1);
    EXPECT_TRUE(new5->Surface());
    EXPECT_EQ(new6->GetZ(), 6);
    // The working still begins at the old node 5, and the new node 5 has no workings.
    EXPECT_EQ(w->BeginNode(), old5);
    EXPECT_EQ(new5->BranchCount(), 0);
    EXPECT_FALSE(old5->Selected());
    EXPECT_TRUE(w->Selected());
    EXPECT_TRUE(new5->Selected() && new6->Selected());
    EXPECT_EQ(target.Selection().UzelCount(), 2);

    // Without deselection or selection of the pasted ones.
    old5->SetSelected(true);
    // With both flags false and no callback, two more nodes are appended and the selection stays
    // as it was.
    PasteFromClipboard(target, false, false);
    EXPECT_TRUE(old5->Selected());
    EXPECT_FALSE(target.Uzels()[4]->Selected());
    EXPECT_EQ(target.Uzels().Count(), 6);
    (void)other;
}

TEST(Clipboard, PasteWorkingsLinkTheirEndsLater)
{
    TMine source;
    MakeUzel(source, 1, 0, 0, 0);
    MakeUzel(source, 2, 3, 4, 0);
    auto* b = new TBranch(&source, 12, 1, 2);
    b->SetRemark(QStringLiteral("уклон"));
    CopyToClipboard(source.Branches(), 0, 0);

    TMine target;
    MakeUzel(target, 1, 0, 0, 0);
    int calls = 0;
    // The target has node 1 but not node 2, so the pasted working finds its begin node by number
    // and has no end node and length 0 for now.
    EXPECT_EQ(PasteFromClipboard(target, true, true, [&](TMineObject*) { ++calls; }),
              TClipboardFormat::Branches);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(target.Branches().Count(), 1);
    TBranch* pasted = target.Branches()[0];
    EXPECT_EQ(pasted->Number(), 12);
    EXPECT_EQ(pasted->Remark(), QStringLiteral("уклон"));
    EXPECT_EQ(pasted->BeginNode(), target.Uzels()[0]);
    EXPECT_EQ(pasted->EndNode(), nullptr);
    EXPECT_EQ(pasted->Length(), 0);
    EXPECT_TRUE(pasted->Selected());
    // Adding node 2 later links the working's end, and its length becomes the distance from
    // (0,0,0) to (3,4,0): sqrt(9 + 16) = 5.
    auto* late = MakeUzel(target, 2, 3, 4, 0);
    EXPECT_EQ(pasted->EndNode(), late);
    EXPECT_DOUBLE_EQ(pasted->Length(), 5);
}

TEST(Clipboard, NodesWinWhenBothFormatsArePresent)
{
    TMine source;
    MakeUzel(source, 4, 0, 0, 0);
    new TBranch(&source, 9, 4, 4);
    auto data = std::make_unique<QMimeData>();
    data->setData(BranchesMimeType(), BlockOf({source.Branches()[0]}));
    data->setData(UzelsMimeType(), BlockOf({source.Uzels()[0]}));
    // The clipboard takes ownership of the mime data, hence release.
    Clip()->setMimeData(data.release());

    TMine target;
    EXPECT_EQ(ClipboardPasteFormat(), TClipboardFormat::Uzels);
    // With both formats present, only the nodes are pasted and the working is ignored.
    EXPECT_EQ(PasteFromClipboard(target, true, true), TClipboardFormat::Uzels);
    EXPECT_EQ(target.Uzels().Count(), 1);
    EXPECT_EQ(target.Branches().Count(), 0);
}

// The paste callback of a document puts workings on its schema list and
// clears the seam and plan position of the source mine.
TEST(Clipboard, DocumentCallbackTakesWorkingsOnSchema)
{
    TMine source;
    new TLayer(&source);
    new TPLFPosition(&source);
    auto* b = new TBranch(&source, 3, 1, 2);
    b->SetLayerIndex(0);
    // The source working points at seam 0 and plan position 0.
    b->SetPLFIndex(0);
    CopyToClipboard(source.Branches(), 0, 0);

    TFakeExchangeDocument doc;
    // PastedBranchAdded puts the working on the document's schema list without asking for a
    // redraw.
    PasteFromClipboard(doc.Mine, true, true,
                       [&](TMineObject* o) { PastedBranchAdded(doc, o); });
    ASSERT_EQ(doc.Mine.Branches().Count(), 1);
    TBranch* pasted = doc.Mine.Branches()[0];
    EXPECT_EQ(doc.Schema, std::vector<TBranch*>{pasted});
    EXPECT_EQ(doc.Redraws, 0);
    EXPECT_EQ(pasted->LayerIndex(), -1);
    EXPECT_EQ(pasted->PLFIndex(), -1);
}

// A block shorter than its count keeps what was pasted and nothing half-read;
// a negative count is refused.
TEST(Clipboard, ShortBlockKeepsObjectsPastedBefore)
{
    TMine source;
    MakeUzel(source, 1, 0, 0, 0);
    MakeUzel(source, 2, 0, 0, 0);
    QByteArray block = BlockOf({source.Uzels()[0], source.Uzels()[1]});
    // Byte 0 is set to 3 and the last 10 bytes are cut, so the second node's record is incomplete:
    // node 1 is added and reported, then EReadError is thrown.
    block[0] = 3;
    block.chop(10);

    TMine target;
    int calls = 0;
    const auto count = [&](TMineObject*) { ++calls; };
    EXPECT_THROW(PasteBlockFromBytes(target, TClipboardFormat::Uzels, block, true, count),
                 EReadError);
    ASSERT_EQ(target.Uzels().Count(), 1);
    EXPECT_EQ(target.Uzels()[0]->Number(), 1);
    EXPECT_EQ(calls, 1);

    TMine workings;
    new TBranch(&source, 5, 1, 2);
    QByteArray wblock = BlockOf({source.Branches()[0]});
    // One byte short, the only working cannot be read whole.
    wblock.chop(1);
    auto data = std::make_unique<QMimeData>();
    data->setData(BranchesMimeType(), wblock);
    // Nothing of the half-read working is kept, in the mine or in the selection.
    EXPECT_THROW(PasteFromMimeData(data.get(), workings, true, true), EReadError);
    EXPECT_EQ(workings.Branches().Count(), 0);
    EXPECT_EQ(workings.Selection().Count(), 0);

    // The first block holds a negative count, and the second is one byte, shorter than a four-byte
    // count; each throws and adds no working.
    for (const QByteArray& bad : {QByteArray("\xff\xff\xff\xff", 4), QByteArray("\x01", 1)})
        EXPECT_THROW(PasteBlockFromBytes(target, TClipboardFormat::Branches, bad, true), EReadError);
    EXPECT_EQ(target.Branches().Count(), 0);
}
