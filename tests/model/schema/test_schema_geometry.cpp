/*
 * Checks the schema geometry helpers: how a scale becomes pixels per metre, how the schema offsets
 * shift, how nodes are placed from their plan coordinates and rescaled when the scale changes,
 * which workings make the visible list and in what order, and how label offsets are reset. Each
 * test builds a small TDocumentState by hand, calls one helper and compares positions, offsets or
 * lists with numbers worked out from the scale.
 */
#include "model/schema/SchemaGeometry.h"

#include "model/files/ModelFile.h"
#include "model/mine/Device.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Layers.h"
#include "model/mine/Pipe.h"
#include "model/schema/SchemaView.h"
#include "tests/model/schema/SchemaTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

TEST(SchemaScale, PixelsPerMetreWithAnyDenominator)
{
    // The cases fit first field times 100 over the denominator: 38·100/2000 = 1.9 and 40·100/500 =
    // 8. A zero or negative denominator must give 1.9, the value for 2000.
    struct TCase {
        TSchemaScale scale;
        double ppm;
    } cases[] = {{{38, 2000}, 1.9}, {{38, 1000}, 3.8}, {{40, 500}, 8}, {{38, 0}, 1.9}, {{38, -250}, 1.9}};
    for (const TCase& c : cases)
        EXPECT_DOUBLE_EQ(SchemaPixelsPerMetre(c.scale), c.ppm) << c.scale.ScaleDenominator;
}

TEST(SchemaScale, ReadingLaysTheDocumentOutForTheScale)
{
    TDocumentState written;
    new TUzel(&written.Mine(), 1);
    const QByteArray body = BuildModelBody(written, 17);
    // A fresh document is at 1.9 pixels per metre, and reading with the {38, 1000} scale must move
    // it to 3.8 before anything is laid out.
    TDocumentState read;
    EXPECT_DOUBLE_EQ(read.PixPerMetre(), 1.9);
    ReadModelBody(read, body, 17, TSchemaScale{38, 1000});
    EXPECT_DOUBLE_EQ(read.PixPerMetre(), 3.8);
}

TEST(SchemaOffsets, ShiftFollowsTheDocumentsScale)
{
    TDocumentState doc;
    doc.SetPixPerMetre(SchemaPixelsPerMetre({38, 2000}));
    doc.SetSchemaOffset(TSchemaAxis::X, 100);
    doc.SetSchemaOffset(TSchemaAxis::Y, 50);
    // A shift is multiplied by pixels per metre and subtracted: 100 − 10·1.9 = 81, and for Y 50 −
    // (−10·1.9) = 69.
    ShiftSchemaOffsetX(doc, 10);
    EXPECT_FLOAT_EQ(doc.SchemaOffsetX(), 81);
    ShiftSchemaOffsetY(doc, -10);
    EXPECT_FLOAT_EQ(doc.SchemaOffsetY(), 69);
}

TEST(SchemaPlacement, NodesFollowTheirPlanCoordinates)
{
    TDocumentState doc;
    const double q = 1.9;
    doc.SetPixPerMetre(q);
    TMine& mine = doc.Mine();
    // A central point of 100 on both axes becomes offsets of 100·1.9 = 190 once the positions are
    // reset.
    mine.SetCentralPoint(1, 100);
    mine.SetCentralPoint(2, 100);
    auto* u = new TUzel(&mine, 1);
    u->SetX(500);
    u->SetY(300);
    auto* moved = new TUzel(&mine, 2);
    ResetUzelPositions(doc, q);
    EXPECT_FLOAT_EQ(u->GetX2D(), float(500 * q));
    EXPECT_FLOAT_EQ(u->GetY2D(), float(300 * q));
    EXPECT_FLOAT_EQ(doc.SchemaOffsetX(), float(100 * q));
    EXPECT_FLOAT_EQ(doc.SchemaOffsetY(), float(100 * q));

    // The expectations fit (plan X − central point)·q + offset: (600 − 100)·1.9 + 190 = 1140 =
    // 600·1.9, so here the central point and the offset cancel.
    u->SetX(600);
    PlaceUzelOnSchema(doc, u, true, false, q);
    EXPECT_FLOAT_EQ(u->GetX2D(), float(600 * q));
    EXPECT_FLOAT_EQ(u->GetY2D(), float(300 * q));

    // A node moved on the schema keeps its point.
    moved->SetMovedOnSchema(true);
    moved->SetX2D(7);
    moved->SetX(900);
    PlaceUzelOnSchema(doc, moved, true, true, q);
    EXPECT_EQ(moved->GetX2D(), 7);

    // A new node at the plan origin lands where the rule puts it.
    auto* added = new TUzel(&mine, 3);
    // By the same rule (0 − 100)·1.9 + 190 = 0 on both axes.
    PlaceUzelOnSchema(doc, added, true, true, q);
    EXPECT_FLOAT_EQ(added->GetX2D(), 0);
    EXPECT_FLOAT_EQ(added->GetY2D(), 0);
}

TEST(SchemaPlacement, AnotherScaleRescalesTheDocumentFirst)
{
    TDocumentState doc;
    doc.SetPixPerMetre(1.9);
    TMine& mine = doc.Mine();
    auto* a = new TUzel(&mine, 1);
    a->SetX(100);
    auto* b = new TUzel(&mine, 2);
    b->SetX(200);
    ResetUzelPositions(doc, 1.9);
    b->SetMovedOnSchema(true);
    b->SetY2D(40);
    doc.SetSchemaOffset(TSchemaAxis::X, 10);

    // The denominator went from 2000 to 1000: one scale in the drawing.
    a->SetX(150);
    PlaceUzelOnSchema(doc, a, true, false, 3.8);
    EXPECT_DOUBLE_EQ(doc.PixPerMetre(), 3.8);
    EXPECT_FLOAT_EQ(doc.SchemaOffsetX(), 20);
    EXPECT_FLOAT_EQ(b->GetX2D(), float(200 * 3.8));
    EXPECT_FLOAT_EQ(b->GetY2D(), 80);
    EXPECT_FLOAT_EQ(a->GetX2D(), float(150 * 3.8 + 20));

    // Nothing for the same scale, nor for an unusable one.
    EXPECT_FALSE(FollowPixPerMetre(doc, 3.8));
    EXPECT_FALSE(FollowPixPerMetre(doc, 0));
    EXPECT_FALSE(FollowPixPerMetre(doc, std::nan("")));
    EXPECT_FLOAT_EQ(b->GetY2D(), 80);
}

TEST(SchemaVisibility, VisibleListKeepsDrawOrderAndDropsHiddenGroups)
{
    TScopedParams2D params;
    TDocumentState doc;
    TMine& mine = doc.Mine();
    auto* seamOn = new TLayer(&mine);
    auto* seamOff = new TLayer(&mine);
    seamOff->SetVisible(false);
    auto* posOff = new TPLFPosition(&mine);
    posOff->SetVisible(false);
    (void)seamOn;
    // Draw order 5, 3, 1, 4, 2.
    std::vector<TBranch*> w(6);
    for (int n : {5, 3, 1, 4, 2})
        w[size_t(n)] = AddBranch(doc, n, 0, 0);
    w[3]->SetLayerIndex(1); // hidden seam
    w[4]->SetPLFIndex(0); // hidden plan position
    w[1]->SetLayerIndex(0);
    std::vector<TBranch*> visible;
    // Layer 1 is seamOff and plan position 0 is posOff, so w3 and w4 drop out while the rest keep
    // the order they were added in.
    BuildVisibleBranches(doc, visible);
    EXPECT_EQ(visible, (std::vector<TBranch*>{w[5], w[1], w[2]}));

    // Added at once: without seam or with a visible one, whatever the plan position.
    TSchemaView view;
    view.SetDocument(&doc);
    struct TCase {
        int seam, pos;
        bool shown;
    } cases[] = {{-1, -1, true}, {0, -1, true}, {1, -1, false}, {-1, 0, true}, {0, 0, true}};
    int number = 10;
    for (const TCase& c : cases) {
        auto* x = new TBranch(&mine, ++number, 0, 0);
        x->SetLayerIndex(c.seam);
        x->SetPLFIndex(c.pos);
        doc.SetBranchOnSchema(true, x, false);
        view.BranchVisibilityChanged(true, x);
        EXPECT_EQ(!view.VisibleBranches().empty() && view.VisibleBranches().back() == x, c.shown)
            << c.seam << " " << c.pos;
    }
    const size_t before = view.VisibleBranches().size();
    // Taking w5 out removes exactly one entry and leaves w1, next in draw order, at the front.
    view.BranchVisibilityChanged(false, w[5]);
    EXPECT_EQ(view.VisibleBranches().size(), before - 1);
    EXPECT_EQ(view.VisibleBranches().front(), w[1]);
}

TEST(SchemaVisibility, OnlyPipesShowsTheFireFightingPipeView)
{
    TScopedParams2D params;
    TDocumentState doc;
    TBranch* w = AddBranch(doc, 1, 0, 0);
    auto* fire = static_cast<TWaterPipe*>(w->Pipes()[0]);
    struct TCase {
        bool onlyDuct, present;
        int flag;
        bool shown;
    } cases[] = {
        {false, false, 1, true}, {true, false, 0, false}, {true, true, 0, true}, {true, true, 2, false}};
    for (const TCase& c : cases) {
        params.Params.OnlyDuct = c.onlyDuct;
        fire->SetPresent(c.present);
        EXPECT_EQ(IsBranchShown(doc, w, c.flag, params.Params), c.shown) << c.onlyDuct << c.present << c.flag;
    }
    auto* u = new TUzel(&doc.Mine(), 9);
    EXPECT_TRUE(UzelPrintable(doc, u, 2, params.Params)); // no workings
}

TEST(SchemaLabels, ResetPutsLabelsBackToTheirDefaults)
{
    TScopedParams2D params;
    TDocumentState doc;
    TMine& mine = doc.Mine();
    TUzel* a = AddUzelAt(doc, 1, 0, 0);
    AddUzelAt(doc, 2, 100, 0);
    TBranch* automatic = AddBranch(doc, 1, 1, 2);
    TBranch* manual = AddBranch(doc, 2, 1, 2);
    auto* fire = static_cast<TWaterPipe*>(manual->Pipes()[0]);
    fire->SetPresent(true);
    TDevice* gate = new TGate(manual, fire);
    gate->SetLabelOffset({1, 1});
    auto* part = fire->FirstWaterPart();
    for (TBranch* w : {automatic, manual}) {
        w->SetNumberLabelOffset({3, 3});
        w->SetLabelAngle(10);
    }
    manual->SetLabelAuto(false);
    part->SetCaptionFlip(0);
    part->SetCaptionOffset({4, 4});
    a->SetNumberLabelOffset({5, 5});
    a->SetResultLabelOffset({6, 6});

    // With false, the manual working's number offset and the part's caption keep their values,
    // while the automatic working, the node and the gate are moved to their defaults.
    ResetLabelOffsets(mine, false, params.Params);
    // Left to right, flip set, numbers below: 15 pixels under the line.
    EXPECT_NEAR(automatic->NumberLabelOffset().X, 0, 1e-9);
    EXPECT_NEAR(automatic->NumberLabelOffset().Y, 15, 1e-9);
    EXPECT_EQ(manual->NumberLabelOffset(), (TFloatPoint{3, 3}));
    EXPECT_EQ(part->CaptionOffset(), (TFloatPoint{4, 4}));
    EXPECT_EQ(a->NumberLabelOffset(), (TFloatPoint{12, 12}));
    EXPECT_EQ(a->ResultLabelOffset(), (TFloatPoint{15, -15}));
    EXPECT_EQ(gate->LabelOffset(), (TFloatPoint{15, -15}));

    // With true the manual working is made automatic again, with angle 90 and its number 15 below,
    // and the part's caption flips to 1 at distance 35, which puts it at −35.
    ResetLabelOffsets(mine, true, params.Params);
    EXPECT_TRUE(manual->LabelAuto());
    EXPECT_DOUBLE_EQ(manual->LabelAngle(), 90);
    EXPECT_NEAR(manual->NumberLabelOffset().Y, 15, 1e-9);
    EXPECT_EQ(part->CaptionFlip(), 1);
    EXPECT_DOUBLE_EQ(part->CaptionDistance(), 35);
    EXPECT_NEAR(part->CaptionOffset().Y, -35, 1e-9); // the other side
}
