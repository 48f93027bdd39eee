#include "model/schema/SchemaDraw.h"

#include "model/canvas/PainterCanvas.h"
#include "model/canvas/RecordingCanvas.h"
#include "model/mine/DiamColors.h"
#include "model/schema/SchemaDrawRecords.h"
#include "model/schema/SchemaView.h"
#include "model/settings/Colors2D.h"
#include "model/settings/SchemaSettings.h"
#include "tests/model/schema/SchemaTestSupport.h"
#include "tests/support/SampleMine.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// The whole mine with details off drawn from the compact copies of the
// workings must give the same calls, marks and pixels as drawing every
// working in full.
class SchemaDrawRecords : public ::testing::Test {
protected:
    explicit SchemaDrawRecords(int Workings = 120)
    {
        P().ThickBranch = false;
        P().VisibleObjects = 0;
        FillSampleMine(Doc, Workings);
        TMine& mine = Doc.Mine();
        // Fire pipes over part of their working, in colours of their own,
        // one projected; a node without workings.
        for (int i = 0; i < mine.Branches().Count(); ++i) {
            auto* w = static_cast<TBranch*>(mine.Branches()[i]);
            auto* fire = static_cast<TWaterPipe*>(w->Pipes()[0]);
            if (i % 4 == 3)
                continue;
            fire->SetPresent(true);
            fire->SetExtent(1, i % 4 == 1 ? 0.2 : 0);
            fire->SetExtent(2, i % 4 == 2 ? 0.6 : 1);
            fire->SetColor(TColor(0x10 * (i % 7) + 0x00A000));
            fire->SetProjected(i == 17);
        }
        auto* lone = new TUzel(&mine, 500);
        lone->SetX(1200);
        lone->SetY(300);
        View.ClientWidth = 1000;
        View.ClientHeight = 800;
        View.SetDocument(&Doc);
        View.SetZoom(0.1);
        View.ScrollTo(0, 0);
    }
    TParams2D& P() { return View.Settings.Params; }

    struct TPaint {
        QStringList Calls;
        std::vector<int> Marks;
        size_t Isolated = 0;
        QImage Image;
    };
    TPaint Paint(bool Records, const TFloatRect& Clip = FloatRect(0, 0, 1000, 800))
    {
        TSchemaDrawContext ctx;
        ctx.FollowView(View);
        ctx.Marks = Records ? &Kept : &Fresh;
        ctx.UseDrawRecords = Records;
        ctx.DrawAll = DrawAll;
        ctx.ShemaMonochrome = Mono;
        TPaint out;
        TRecordingCanvas rec;
        DrawSchema(rec, ctx, 0, Clip, false, 0);
        for (const TRecordedCall& c : rec.Calls())
            out.Calls << c.ToString();
        for (TMineObject* o : Doc.Mine().Branches())
            out.Marks.push_back(ctx.Marks->BranchMark(static_cast<TBranch*>(o)));
        out.Isolated = ctx.Marks->IsolatedUzels.size();
        out.Image = QImage(1000, 800, QImage::Format_RGB32);
        out.Image.fill(Qt::black);
        {
            TImageCanvas canvas(out.Image);
            DrawSchema(canvas, ctx, 0, Clip, false, 0);
        }
        return out;
    }
    void ExpectSame(const std::string& Case, const TFloatRect& Clip = FloatRect(0, 0, 1000, 800))
    {
        const TPaint fast = Paint(true, Clip), full = Paint(false, Clip);
        ASSERT_FALSE(full.Calls.isEmpty()) << Case;
        EXPECT_EQ(fast.Calls, full.Calls) << Case;
        EXPECT_EQ(fast.Marks, full.Marks) << Case;
        EXPECT_EQ(fast.Isolated, full.Isolated) << Case;
        EXPECT_TRUE(fast.Image == full.Image) << Case;
    }

    TDocumentState Doc;
    TSchemaView View;
    TColors2D& Colours = View.Settings.Colors;
    TSchemaDrawMarks Kept, Fresh;
    bool DrawAll = false;
    bool Mono = false;
};

TEST_F(SchemaDrawRecords, SamePictureInEveryModeTheyDraw)
{
    ASSERT_FALSE(View.DetailsShown());
    auto* picked = static_cast<TBranch*>(Doc.Mine().Branches()[25]);
    // From inside the first row of nodes to just above the second.
    const TFloatPoint a = View.UzelScreenPoint(static_cast<TUzel*>(Doc.Mine().Uzels()[20]));
    const TFloatPoint b = View.UzelScreenPoint(static_cast<TUzel*>(Doc.Mine().Uzels()[75]));
    const TFloatRect partClip = FloatRect(a.X, a.Y - 2, b.X, b.Y - 3);
    for (int colorPaint : {0, 2})
        for (bool onlyDuct : {false, true})
            for (bool mono : {false, true})
                for (bool all : {false, true})
                    for (bool selected : {false, true})
                        for (bool part : {false, true}) {
                            P().ColorPaint = std::uint8_t(colorPaint);
                            // Node numbers are not drawn with details off, but
                            // make workings beside the clip visible.
                            P().VisibleObjects = part ? TParams2D::VisibleUzelNumbers : 0;
                            P().OnlyDuct = onlyDuct;
                            Mono = mono;
                            DrawAll = all;
                            picked->SetSelected(selected);
                            ExpectSame("colours " + std::to_string(colorPaint) + " only pipes " +
                                           std::to_string(onlyDuct) + " mono " + std::to_string(mono) +
                                           " all " + std::to_string(all) + " selected " +
                                           std::to_string(selected) + " part " + std::to_string(part),
                                       part ? partClip : FloatRect(0, 0, 1000, 800));
                        }
    // They were drawn from at all.
    EXPECT_EQ(Kept.Records.Records.size(), View.VisibleBranches().size());
}

// Enough workings for whole runs of the copies to lie off a small clip.
class SchemaDrawRecordsLarge : public SchemaDrawRecords {
protected:
    SchemaDrawRecordsLarge() : SchemaDrawRecords(2000) { }
};

TEST_F(SchemaDrawRecordsLarge, ClipsThatLeaveMostOfTheMineOutDrawTheSame)
{
    const auto at = [&](int Node) { return View.UzelScreenPoint(static_cast<TUzel*>(Doc.Mine().Uzels()[Node])); };
    for (double zoom : {0.1, 0.37})
        for (bool onlyDuct : {false, true}) {
            View.SetZoom(zoom);
            View.ScrollTo(0, 0);
            const TFloatPoint n = at(1230), first = at(0), last = at(2000);
            const struct {
                const char* Case;
                TFloatRect Clip;
            } cases[] = {
                {"a band of rows", FloatRect(0, n.Y - 20, 1000, n.Y + 20)},
                {"a strip of columns", FloatRect(n.X - 3, 0, n.X + 3, 800)},
                // The node's circle reaches into the clip, its workings do not.
                {"beside a node", FloatRect(n.X + 2, n.Y + 2, n.X + 6, n.Y + 6)},
                {"the first corner", FloatRect(first.X - 10, first.Y - 10, first.X + 30, first.Y + 20)},
                {"the last corner", FloatRect(last.X - 30, last.Y - 20, last.X + 10, last.Y + 10)},
            };
            for (const auto& c : cases) {
                P().OnlyDuct = onlyDuct;
                ExpectSame(std::string(c.Case) + " zoom " + std::to_string(zoom) + " only pipes " +
                               std::to_string(onlyDuct),
                           c.Clip);
            }
        }
    EXPECT_EQ(Kept.Records.Records.size(), View.VisibleBranches().size());
}

TEST_F(SchemaDrawRecords, TakenAnewWhenTheMineOrTheOrderChanges)
{
    ExpectSame("first");
    TMine& mine = Doc.Mine();
    auto* w = static_cast<TBranch*>(mine.Branches()[8]);
    auto* fire = static_cast<TWaterPipe*>(w->Pipes()[0]);
    const TColor before = fire->Color();
    fire->SetDiameter(fire->Diameter() + 50);
    ASSERT_NE(fire->Color(), before);
    ExpectSame("pipe diameter and its colour");
    ASSERT_TRUE(mine.DiamColors().SetDiameterColor(fire->Diameter(), 0x0000FF));
    ExpectSame("diameter colour");
    // A colour set on the pipe itself is no edit of the document, but the
    // picture follows it.
    mine.SetModified(false, 0);
    fire->SetColor(0x00FF00);
    EXPECT_FALSE(mine.Modified());
    ExpectSame("pipe colour set directly");
    fire->SetExtent(1, 0.5);
    ExpectSame("pipe start");
    fire->SetPresent(false);
    ExpectSame("pipe taken up");
    auto* u = static_cast<TUzel*>(mine.Uzels()[3]);
    u->SetX2D(u->GetX2D() + 40);
    View.UzelMoved(u);
    ExpectSame("node moved");
    View.BranchVisibilityChanged(false, w);
    ExpectSame("working off the schema");
}

// A field added to the settings without a decision for the copies fails
// here: with each field changed, the copies either refuse to draw or draw
// what the full drawing draws.
TEST_F(SchemaDrawRecords, EveryFieldOfTheSettingsIsDecidedForTheCopies)
{
    const TSchemaSettings base = View.Settings;
    ASSERT_TRUE(CanDrawFromRecords(base));
    int drawn = 0;
    for (const TSchemaSettingsField& f : SchemaSettingsFields()) {
        const std::string name = f.Name.toStdString();
        View.Settings = base;
        f.Change(View.Settings);
        ASSERT_FALSE(View.Settings == base) << name << ": not compared";
        if (!CanDrawFromRecords(View.Settings))
            continue;
        Kept.Records.Clear();
        ExpectSame(name);
        EXPECT_FALSE(Kept.Records.Records.empty()) << name << ": not drawn from the copies";
        ++drawn;
    }
    View.Settings = base;
    // Most fields are drawn alike by both.
    EXPECT_GT(drawn, int(SchemaSettingsFields().size()) / 2);
}

// The copies know the view parameters by name: a parameter declared without
// a decision here sends every drawing to the full path, and this names it.
TEST(SchemaDrawRecordsAllowList, EveryViewParameterIsDecidedForTheCopies)
{
    const TParams2D defaults;
    for (const TParams2DFieldInfo& f : TParams2D::Fields)
        EXPECT_TRUE(RecordsDrawParam(f.Id, defaults)) << f.Name << ": no decision for the copies";
    for (int p = 0; p < TColors2D::Count; ++p)
        EXPECT_TRUE(RecordsDrawProfile(TColors2DProfile(p)))
            << TColors2D::ItemName(p).toStdString() << ": no decision for the copies";
    EXPECT_TRUE(CanDrawFromRecords(TSchemaSettings{}));
    // What the copies cannot draw goes to the full drawing.
    TSchemaSettings s;
    s.Params.BranchArrowVisible = true;
    EXPECT_FALSE(CanDrawFromRecords(s));
    EXPECT_FALSE(RecordsDrawParam(TParams2DField::Count, defaults));
}

TEST_F(SchemaDrawRecords, ADraggedSelectionIsDrawnInFull)
{
    static_cast<TBranch*>(Doc.Mine().Branches()[2])->SetSelected(true);
    TSchemaDrawContext ctx;
    ctx.FollowView(View);
    ctx.Marks = &Kept;
    TRecordingCanvas fast, full;
    DrawSchema(fast, ctx, 5, FloatRect(0, 0, 1000, 800), false, 5);
    ctx.UseDrawRecords = false;
    DrawSchema(full, ctx, 5, FloatRect(0, 0, 1000, 800), false, 5);
    ASSERT_EQ(fast.Calls().size(), full.Calls().size());
    for (size_t i = 0; i < fast.Calls().size(); ++i)
        EXPECT_EQ(fast.Calls()[i].ToString(), full.Calls()[i].ToString());
}

} // namespace
