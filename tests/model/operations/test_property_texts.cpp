// What the properties windows show of nodes, workings, pipes and devices.
#include "tests/model/support/PipeTestSupport.h"

#include "model/mine/Layers.h"
#include "model/operations/PropertyTexts.h"

#include <gtest/gtest.h>

namespace {

// Working 3 of 40 m between nodes 1 and 2.
struct TFortyMine {
    // Members are initialized in declaration order, so both nodes exist before the working between
    // them is built. Node 2 at X 40 makes the working 40 m long.
    TMine mine;
    TUzel* a = Node(mine, 1, 0, 0, 0);
    TUzel* b = Node(mine, 2, 40, 0, 0);
    TBranch* w = new TBranch(&mine, 3, 1, 2);
};

} // namespace

TEST(PropertyTexts, NodeFieldsAndTheEmptyState)
{
    TFortyMine m;
    // Node 9 has no working, so Incident is 0. Coordinates show one decimal with the given
    // separator, so 1.24 gives "1,2" and 3.04 gives "3,0".
    auto* lone = Node(m.mine, 9, 1.24, -2.5, 3.04);
    const TUzelPropTexts t = UzelPropTexts(lone, u',');
    EXPECT_EQ(UzelPropCaption(lone), QStringLiteral("Узел № 9"));
    EXPECT_EQ(t.X, QStringLiteral("1,2"));
    EXPECT_EQ(t.Y, QStringLiteral("-2,5"));
    EXPECT_EQ(t.Z, QStringLiteral("3,0"));
    EXPECT_EQ(t.Incident, QStringLiteral("0"));
    EXPECT_TRUE(t.Filled);
    // Node 1 is an end of working 3, so Incident is 1. The separator does not affect this whole
    // number.
    EXPECT_EQ(UzelPropTexts(m.a, u'.').Incident, QStringLiteral("1"));

    // With no node, the caption falls back to the generic title, Filled and Surface are false and
    // every text is empty.
    const TUzelPropTexts none = UzelPropTexts(nullptr, u',');
    EXPECT_EQ(UzelPropCaption(nullptr), QStringLiteral("Свойства узла"));
    EXPECT_FALSE(none.Filled);
    EXPECT_FALSE(none.Surface);
    EXPECT_TRUE(none.X.isEmpty() && none.Incident.isEmpty());
}

TEST(PropertyTexts, WorkingParametersKnowOnlyTheMinesSeams)
{
    TFortyMine m;
    m.w->SetRemark(QStringLiteral("штрек"));
    TBranchParamTexts t = BranchParamTexts(m.w, u',');
    EXPECT_EQ(BranchPropCaption(m.w), QStringLiteral("Ветвь №3"));
    EXPECT_EQ(t.Length, QStringLiteral("40,0"));
    EXPECT_EQ(t.Angle, QStringLiteral("0,0"));
    EXPECT_EQ(t.Comment, QStringLiteral("штрек"));
    EXPECT_FALSE(t.LayerKnown); // the mine has no seams yet
    EXPECT_TRUE(t.Layer.isEmpty());

    // Adding the first seam makes layer index 0 name it. Index 5, past the only seam, is reported
    // as unknown again.
    auto* seam = new TLayer(&m.mine);
    seam->SetName(QStringLiteral("Пласт 1"));
    m.w->SetLayerIndex(0);
    t = BranchParamTexts(m.w, u',');
    EXPECT_TRUE(t.LayerKnown);
    EXPECT_EQ(t.Layer, QStringLiteral("Пласт 1"));
    m.w->SetLayerIndex(5);
    EXPECT_FALSE(BranchParamTexts(m.w, u',').LayerKnown);

    EXPECT_EQ(BranchPropCaption(nullptr), QStringLiteral("Свойства ветви"));
    EXPECT_FALSE(BranchParamTexts(nullptr, u',').Filled);
}

TEST(PropertyTexts, PipeBoxListsTheLaidWaterPipesInOrder)
{
    TFortyMine m;
    // With no water pipe laid, the box holds a single "нет" item that points to no pipe.
    const auto none = WaterPipeItems(m.w);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].Text, QStringLiteral("нет"));
    EXPECT_EQ(none[0].Pipe, nullptr);

    // Air is laid before fire, yet fire is listed first, so the order follows the pipe kinds
    // rather than the order of laying.
    m.w->Pipes().Water(pkAir)->SetPresent(true);
    m.w->Pipes().Water(pkFire)->SetPresent(true);
    const auto two = WaterPipeItems(m.w);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].Text, QStringLiteral("пожарно-оросительный"));
    EXPECT_EQ(two[1].Text, QStringLiteral("воздухопроводный"));
    EXPECT_EQ(two[1].Pipe, m.w->Pipes().Water(pkAir));
}

TEST(PropertyTexts, PipeLocationByExtent)
{
    struct Case {
        double begin, end;
        const char* text;
    };
    // 0..1 reads as through, a pipe reaching 1 as from the end node and a pipe starting at 0 as
    // from the begin node. A span touching neither end, such as 0.2..0.6, gets an empty text.
    const Case cases[] = {
        {0, 1, "Сквозное"},
        {0.3, 1, "От конечного узла"},
        {0, 0.6, "От начального узла"},
        {0.2, 0.6, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PipeLocationText(c.begin, c.end), QString::fromUtf8(c.text)) << c.begin << " " << c.end;
}

TEST(PropertyTexts, ResistanceTextOfBothModes)
{
    TFortyMine m;
    TWaterPipe* fire = m.w->Pipes().Water(pkFire);
    fire->SetPresent(true);
    // With the tabular mode, the text depends only on the old-pipes switch. Mode 1 instead prints
    // the fixed resistance with two decimals, so 0.5 gives "0,50".
    fire->SetOldPipes(true);
    EXPECT_EQ(PipeResistanceText(*fire, u','),
              QStringLiteral("Удельное сопротивление расчитано по СНИП 2.04.02.84 для неновых труб"));
    fire->SetOldPipes(false);
    EXPECT_TRUE(PipeResistanceText(*fire, u',').endsWith(QStringLiteral("для новых труб")));
    fire->SetResistanceMode(1);
    fire->SetFixedResistance(0.5);
    EXPECT_EQ(PipeResistanceText(*fire, u','), QStringLiteral("Удельное сопротивление: 0,50 с2/м6 "));
    EXPECT_FALSE(PipeTexts(nullptr, u',').Filled);
    // A freshly laid fire pipe spans the whole working, so its location is through.
    EXPECT_EQ(PipeTexts(fire, u',').Location, QStringLiteral("Сквозное"));
}

TEST(PropertyTexts, DeviceDistancesFromBothEnds)
{
    struct Case {
        double x2; // the end node's X: the working's length
        const char* fromBegin;
        const char* fromEnd;
    };
    // A gate at 0.25 on 40 m is 10 m from the begin and 30 m from the end. With zero length both
    // distances are 0,0, while the shares still come from the position.
    const Case cases[] = {
        {40, "10,0м, (25,0%)", "30,0м, (75,0%)"},
        {0, "0,0м, (25,0%)", "0,0м, (75,0%)"}, // no length: shares from the position
    };
    for (const Case& c : cases) {
        TMine mine;
        Node(mine, 1, 0, 0, 0);
        Node(mine, 2, c.x2, 0, 0);
        auto* w = new TBranch(&mine, 3, 1, 2);
        w->Pipes().Water(pkFire)->SetPresent(true);
        auto* gate = new TGate(w, w->Pipes()[pkFire]);
        gate->SetNumber(12);
        gate->SetPosition(0.25);
        const TDevicePropTexts t = DevicePropTexts(w, gate, u',');
        EXPECT_EQ(t.FromBegin, QString::fromUtf8(c.fromBegin));
        EXPECT_EQ(t.FromEnd, QString::fromUtf8(c.fromEnd));
        // No model was set on the gate, so the unknown-model text is shown.
        EXPECT_EQ(t.Model, QStringLiteral("Неизв. модель"));
        EXPECT_EQ(t.BeginCaption, QStringLiteral("Расст. от узла 1"));
        EXPECT_EQ(t.EndCaption, QStringLiteral("Расст. от узла 2"));
        // The line text is the device's kind name, a space and its number, 12.
        EXPECT_EQ(DeviceLineText(*gate), gate->KindName() + QStringLiteral(" 12"));
    }
    EXPECT_EQ(DeviceCountText(3), QStringLiteral("Всего устройств: 3"));
}

TEST(PropertyTexts, KindPagesEnableTheirFieldsByTheSwitches)
{
    TPipeMine m;
    m.Fire()->SetPresent(true);
    auto* crane = m.Add<TCrane>(pkFire, 4, 0.5);
    auto* tank = m.Add<TJetBreakTank>(pkFire, 5, 0.6);
    // Finds a row by its label and reports whether it is enabled. A missing label fails the test,
    // so a renamed row cannot pass unnoticed.
    const auto enabled = [](const std::vector<TKindPageRow>& rows, const char* label) {
        for (const TKindPageRow& r : rows)
            if (r.Label == QString::fromUtf8(label))
                return r.Enabled;
        ADD_FAILURE() << label;
        return false;
    };
    // The crane's consumption switch alone turns its flow row off and on.
    crane->SetConsumptionOn(false);
    EXPECT_FALSE(enabled(DeviceKindRows(*crane, u','), "Расход (м3/ч)"));
    crane->SetConsumptionOn(true);
    EXPECT_TRUE(enabled(DeviceKindRows(*crane, u','), "Расход (м3/ч)"));
    // With bypass feed on, the tank enables the added-head row and disables the feed-flow row.
    tank->SetBypassFeed(true);
    EXPECT_TRUE(enabled(DeviceKindRows(*tank, u','), "Добавочный напор (м)"));
    EXPECT_FALSE(enabled(DeviceKindRows(*tank, u','), "Расход подпитки (м3/ч)"));

    // A fire machine has no kind-specific rows at all.
    EXPECT_TRUE(DeviceKindRows(*m.Add<TFireMachine>(pkFire, 6, 0.7), u',').empty());
    EXPECT_EQ(DeviceKindPageTitle(5), QStringLiteral("Разрыв струи"));
}
