/*
 * Checks the legend symbol table and its auto-detection. InitLegendSymbols fills the global table
 * of eleven entries. AutoDetectLegend sets the flags from the devices on a working's fire-fighting
 * pipe, from surface nodes, and from the pipe kind the schema reports; it replaces the flags the
 * table had, and with no mine it leaves them.
 */
#include "model/printing/Legend.h"

#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Reports whatever pipe kind a test sets.
struct TSchemaKind : ILegendSchema {
    int Kind = 0;
    int LegendPipeKind() const override { return Kind; }
};

// Two nodes, one working; Fill adds devices to its fire-fighting pipe.
struct TLegendMine {
    TMine Mine;
    TBranch* Branch = nullptr;
    TUzel* Node = nullptr;
    TLegendMine()
    {
        Node = new TUzel(&Mine, 1);
        new TUzel(&Mine, 2);
        Branch = new TBranch(&Mine, 1, 1, 2);
    }
    // Index 0 is taken as the fire-fighting pipe; index 1 serves as a pipe of another kind.
    TPipe* Fire() const { return Branch->Pipes()[0]; }
    void Crane(int Method) const { (new TCrane(Branch, Fire()))->SetMethod(std::uint8_t(Method)); }
};

// Builds flags with just the listed indices set.
TLegendFlags Only(std::initializer_list<int> On)
{
    TLegendFlags f{};
    for (int i : On)
        f[size_t(i)] = true;
    return f;
}

} // namespace

TEST(Legend, ElevenEntriesWithTheirNamesAndPaintersAllPrinted)
{
    // Clearing one Print first shows that InitLegendSymbols sets it again. Every entry but the
    // diameter colours, index 10, has a painter.
    LegendSymbols[3].Print = false;
    InitLegendSymbols();
    const char* names[] = {"Пожарный кран",
                           "Водяная завеса",
                           "УАП",
                           "Технологические нужды",
                           "Задвижка",
                           "Гидроредуктор",
                           "Насос",
                           "Бак разрыва струи",
                           "Пожарная машина",
                           "Поверхностный узел",
                           "Цвета диаметров труб"};
    ASSERT_EQ(LegendSymbols.size(), 11u);
    for (size_t i = 0; i < LegendSymbols.size(); ++i) {
        EXPECT_EQ(LegendSymbols[i].Name, QString::fromUtf8(names[i]));
        EXPECT_TRUE(LegendSymbols[i].Print);
        EXPECT_EQ(LegendSymbols[i].DrawProc != nullptr, i != 10) << i;
    }
}

TEST(Legend, AutoDetectFromTheMine)
{
    struct Case {
        const char* name;
        std::function<void(TLegendMine&)> fill;
        int schemaKind;
        TLegendFlags before;
        TLegendFlags expected;
    };
    const TLegendFlags all = Only({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // Flag 10 comes on in every case. Two cranes of method 2 light only entry 2, and a gate on
    // pipe 1 lights nothing. With schema kind 1, the crane and the pump count for nothing, while
    // the surface node lights entry 9.
    const std::vector<Case> cases = {
        {"only cranes of method 2",
         [](TLegendMine& m) {
             m.Crane(2);
             m.Crane(2);
         },
         0, all, Only({2, 10})},
        {"every kind and a surface node",
         [](TLegendMine& m) {
             for (int method = 0; method < 4; ++method)
                 m.Crane(method);
             new TGate(m.Branch, m.Fire());
             new TReducer(m.Branch, m.Fire());
             new TPump(m.Branch, m.Fire());
             new TJetBreakTank(m.Branch, m.Fire());
             new TFireMachine(m.Branch, m.Fire());
             m.Node->SetSurface(true);
         },
         0, Only({}), all},
        {"devices off the fire-fighting pipe do not count",
         [](TLegendMine& m) { new TGate(m.Branch, m.Branch->Pipes()[1]); }, 0, all, Only({10})},
        {"drainage pipe on the schema",
         [](TLegendMine& m) {
             m.Crane(0);
             new TPump(m.Branch, m.Fire());
             m.Node->SetSurface(true);
         },
         1, all, Only({9, 10})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLegendMine m;
        c.fill(m);
        TLegendSymbols table;
        // The flags are preset so the result shows which ones detection clears.
        SetLegendFlags(table, c.before);
        TSchemaKind schema;
        schema.Kind = c.schemaKind;
        AutoDetectLegend(&m.Mine, &schema, table);
        EXPECT_EQ(LegendFlags(table), c.expected);
    }
}

TEST(Legend, AutoDetectWithoutAMineLeavesTheTable)
{
    TLegendSymbols table;
    const TLegendFlags flags = Only({1, 4});
    SetLegendFlags(table, flags);
    AutoDetectLegend(nullptr, nullptr, table);
    EXPECT_EQ(LegendFlags(table), flags);
}
