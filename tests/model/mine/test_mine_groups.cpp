/*
 * Tests of the seams, plan positions and text blocks a mine keeps. Deleting a seam, either freed
 * directly or through its list, shifts the seam indexes stored on workings and clears those that
 * pointed at it; deleting a position clears the position indexes. Further tests cover the check
 * that everything is shown, the stream records of seams and positions, and moving a seam to
 * another mine. Text blocks are checked for line splitting, angle normalisation, an exact round
 * trip of their record, moving, copying, style reset and list membership.
 */
#include "tests/model/support/MineTestSupport.h"

#include "model/base/ByteStream.h"
#include "model/mine/Layers.h"
#include "model/mine/TextBlock2D.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(MineGroups, DeletingASeamRenumbersTheWorkings)
{
    // Freeing the seam, or deleting it from its list.
    for (bool throughList : {false, true}) {
        SCOPED_TRACE(throughList);
        TMine mine;
        for (int i = 0; i < 3; ++i)
            new TLayer(&mine);
        new TPLFPosition(&mine);
        std::vector<TBranch*> w;
        // Workings 0..2 sit on seams 0..2 and the last on no seam (-1); all four sit on position
        // 0, so deleting that position later touches every one of them.
        for (int layer : {0, 1, 2, -1}) {
            w.push_back(new TBranch(&mine, int(w.size()), 1, 2));
            w.back()->SetLayerIndex(layer);
            w.back()->SetPLFIndex(0);
        }
        TChangeLog log(mine);
        if (throughList)
            mine.Layers().Delete(1);
        else
            delete mine.Layers()[1];
        // The whole deletion reports one kind-0 change either way. The working on seam 1 loses its
        // seam, the one on seam 2 shifts down to 1, and seam 0 and no-seam are left alone; the
        // remaining seam re-indexes to 1.
        EXPECT_EQ(log.Take(), std::vector<int>{0});
        EXPECT_EQ(mine.Layers().Count(), 2);
        EXPECT_EQ(w[0]->LayerIndex(), 0);
        EXPECT_EQ(w[1]->LayerIndex(), -1);
        EXPECT_EQ(w[2]->LayerIndex(), 1);
        EXPECT_EQ(w[3]->LayerIndex(), -1);
        EXPECT_EQ(mine.Layers()[1]->GetIndex(), 1);
        delete mine.PLFPositions()[0];
        for (TBranch* b : w)
            EXPECT_EQ(b->PLFIndex(), -1);
    }
}

TEST(MineGroups, AllShownOnlyWhileNoSeamOrPositionIsHidden)
{
    TMine mine;
    // With no seams or positions at all the answer is true.
    EXPECT_TRUE(AllLayersAndPositionsShown(mine)); // none at all
    auto* seam1 = new TLayer(&mine);
    auto* seam2 = new TLayer(&mine);
    auto* plf = new TPLFPosition(&mine);
    // Hidden: which of the three; shown: the answer.
    const std::vector<std::pair<std::vector<TCustomLayer*>, bool>> cases = {
        {{}, true}, {{seam2}, false}, {{plf}, false}, {{seam1, plf}, false}};
    for (const auto& [hidden, all] : cases) {
        // Every pass sets all three flags from scratch, so the outcome of one case never carries
        // over into the next.
        for (TCustomLayer* g : {static_cast<TCustomLayer*>(seam1), static_cast<TCustomLayer*>(seam2),
                                static_cast<TCustomLayer*>(plf)})
            g->SetVisible(std::find(hidden.begin(), hidden.end(), g) == hidden.end());
        EXPECT_EQ(AllLayersAndPositionsShown(mine), all) << hidden.size();
    }
}

TEST(MineGroups, SeamRecordsAndMoves)
{
    TMine mine, other;
    TChangeLog log(mine);
    auto* seam = new TLayer(&mine);
    EXPECT_EQ(log.Take(), (std::vector<int>{0, 0})); // the list, then the seam
    seam->SetName(QStringLiteral("Пласт"));
    auto* plf = new TPLFPosition(&mine);
    plf->SetExtra(77);
    TByteWriter w;
    // The two records are written back to back and then read from one reader in the same order.
    seam->SaveToStream(w);
    plf->SaveToStream(w);
    EXPECT_EQ(w.Size(), (1 + 4 + 5 + 4) + (1 + 4 + 0 + 4 + 4));
    TLayer* copy = new TLayer(&other);
    TPLFPosition* plfCopy = new TPLFPosition(&other);
    TByteReader r(w.Data());
    copy->LoadFromStream(r);
    plfCopy->LoadFromStream(r);
    EXPECT_EQ(copy->Name(), seam->Name());
    EXPECT_EQ(plfCopy->Extra(), 77);
    EXPECT_EQ(copy->Color(), 0xFFFFFFu);

    // Moving the seam takes it out of the first mine's list and appends it in the other, after the
    // copy already there, hence index 1.
    seam->SetMine(&other);
    EXPECT_EQ(seam->Mine(), &other);
    EXPECT_EQ(mine.Layers().Count(), 0);
    EXPECT_EQ(seam->GetIndex(), 1);
}

TEST(MineTextBlocks, LinesAnglesAndTheRecord)
{
    struct Case {
        QString text;
        QStringList lines;
    };
    // A CR LF pair ends a line and a trailing pair leaves an empty last line; an empty text is
    // still one empty line. A lone CR also ends a line and takes the following character with it,
    // so "x\ry" gives "x" and an empty line.
    const Case cases[] = {
        {QStringLiteral("A\r\nBB"), {QStringLiteral("A"), QStringLiteral("BB")}},
        {QStringLiteral("A\r\n"), {QStringLiteral("A"), QString()}},
        {QString(), {QString()}},
        {QStringLiteral("x\ry"), {QStringLiteral("x"), QString()}}, // the CR takes one more
    };
    for (const Case& c : cases) {
        QStringList got;
        for (const auto& l : TTextBlock2D::SplitLines(c.text))
            got << l.Text;
        EXPECT_EQ(got, c.lines) << c.text.toStdString();
    }

    TMine mine;
    // A block made with no text still has its one empty line.
    TTextBlock2D empty(&mine.TextBlocks(), TPoint{5, 6}, QString());
    ASSERT_EQ(empty.Lines().size(), 1u);
    EXPECT_EQ(empty.Lines()[0].Text, QString());
    TTextBlock2D block(&mine.TextBlocks(), TPoint{5, 6}, QStringLiteral("Текст"));
    EXPECT_FALSE(block.Selected()); // no canvas
    EXPECT_EQ(block.MarginX(), 5);
    EXPECT_EQ(block.HandleSize(), 3);
    // SetAngle brings the value into 0..359: 370 becomes 10 and -90 becomes 270.
    block.SetAngle(370);
    EXPECT_EQ(block.Angle(), 10);
    block.SetAngle(-90);
    EXPECT_EQ(block.Angle(), 270);

    // A stored angle outside [0, 360) is kept as it is.
    TByteWriter w;
    // Fields in the order LoadFromStream reads them: -3 comes back as X, then the text, two 32-bit
    // values, the two flag bytes read as Transparent and NoFrame, the angle -45.5, the font name
    // and size 14, one byte and a final 32-bit value.
    w.WriteI32(-3);
    w.WriteI32(4);
    w.WriteStreamString(QStringLiteral("Первая\r\nВторая"));
    w.WriteU32(0x00FFFF);
    w.WriteU32(0x0000FF);
    w.WriteU8(1);
    w.WriteU8(0);
    w.WriteDouble(-45.5);
    w.WriteStreamString(QStringLiteral("Arial"));
    w.WriteI32(14);
    w.WriteU8(3);
    w.WriteU32(0x102030);
    TTextBlock2D read(&mine.TextBlocks(), TPoint{0, 0}, QString());
    TByteReader r(w.Data());
    read.LoadFromStream(r);
    // Reading consumes exactly what was written, and saving reproduces the same bytes, so the
    // out-of-range angle survives a round trip unchanged.
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(read.Angle(), -45.5);
    EXPECT_EQ(read.X(), -3);
    EXPECT_EQ(read.Lines().size(), 2u);
    EXPECT_TRUE(read.Transparent());
    EXPECT_FALSE(read.NoFrame());
    EXPECT_EQ(read.Font().Size, 14);
    TByteWriter back;
    read.SaveToStream(back);
    EXPECT_EQ(back.Data(), w.Data());

    // Each offset is rounded half to even before moving: 2.5 gives 2, taking X from 5 to 7, and
    // -1.5 gives -2, taking Y from 6 to 4.
    block.MoveBy(2.5, -1.5);
    EXPECT_EQ(block.X(), 7); // Round(2.5) = 2, half to even
    EXPECT_EQ(block.Y(), 4);
    EXPECT_EQ(block.Centre().X, 2.5);
    TTextBlock2D copy(&mine.TextBlocks(), TPoint{0, 0}, QString());
    copy.SetSelected(true);
    // Assign takes the text and angle from the source but leaves the destination's selection flag
    // as it was.
    copy.Assign(read);
    EXPECT_EQ(copy.Text(), read.Text());
    EXPECT_EQ(copy.Angle(), -45.5);
    EXPECT_TRUE(copy.Selected());
    // An empty font name is ignored and the previous name stays.
    copy.SetFontName(QString());
    EXPECT_EQ(copy.Font().Name, QStringLiteral("Arial"));
    // ResetStyle puts the angle back to 0 and the font back to the default text block font from
    // TColors2D.
    copy.ResetStyle();
    EXPECT_EQ(copy.Angle(), 0);
    EXPECT_EQ(copy.Font().Name, TColors2D().TextBlock.Font.Name);

    // The block joins no list by itself and leaves its list when freed.
    auto* added = new TTextBlock2D(&mine.TextBlocks(), TPoint{0, 0}, QString());
    EXPECT_EQ(mine.TextBlocks().Count(), 0);
    mine.TextBlocks().Add(added);
    delete added;
    EXPECT_EQ(mine.TextBlocks().Count(), 0);
    // A null owner list is refused with EMineError.
    EXPECT_THROW(TTextBlock2D(nullptr, TPoint{0, 0}, QString()), EMineError);
}
