// The schema window's window-free decisions: the zoom box's input check,
// the info panel's docking, the colouring of a new document, the kept
// result bits, the bounds in the settings and the restore of one label.
#include "model/schema/SchemaWindowState.h"

#include "tests/model/schema/SchemaTestSupport.h"

#include "model/mine/DeviceKinds.h"
#include "model/mine/Pipe.h"
#include "model/settings/SettingsStore.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// The test pins the count and three anchors rather than every entry: 3000% first, 150% at index 13
// and 5% last, so adding or dropping an entry moves one of them.
TEST(SchemaZoomBox, EntriesRunFrom3000To5Percent)
{
    const QStringList entries = ZoomBoxEntries();
    ASSERT_EQ(entries.size(), 19);
    EXPECT_EQ(entries.front(), QStringLiteral("3000%"));
    EXPECT_EQ(entries[13], QStringLiteral("150%"));
    EXPECT_EQ(entries.back(), QStringLiteral("5%"));
}

// Accepted input runs from 1 to 3000 percent, with one optional trailing percent sign and
// surrounding spaces. Dot and comma both serve as the decimal mark, and a fraction is rounded:
// 12,6 gives 13 and 2.5 goes down to 2. Text that is not such a number gets the wrong-value
// message. A number that does not land in 1..3000, such as 0.4, -5 or 1e300, gets the range
// message.
TEST(SchemaZoomBox, InputCheck)
{
    const QString wrong = QStringLiteral("Некорректное значение");
    const QString range = QStringLiteral("Масштаб должен быть больше 0% и меньше 3000%");
    const struct {
        const char* text;
        int percent; // 0: refused with message
        QString message;
    } cases[] = {
        {"150", 150, {}},   {"150%", 150, {}}, {"  150% ", 150, {}}, {"1%", 1, {}},       {"3000", 3000, {}},
        {"2.5", 2, {}},     {"12,6", 13, {}},  {"3000.4", 3000, {}}, {"15%0", 0, wrong},  {"%150", 0, wrong},
        {"abc", 0, wrong},  {"", 0, wrong},    {"%", 0, wrong},      {"150%%", 0, wrong}, {"0", 0, range},
        {"3001", 0, range}, {"0.4", 0, range}, {"-5", 0, range},     {"1e300", 0, range}, {"inf", 0, wrong},
    };
    // Every case checks the three fields together, so an accepted text must also leave Message
    // empty and a refused one must report Percent 0.
    for (const auto& c : cases) {
        const TZoomTextCheck check = CheckZoomText(QString::fromUtf8(c.text));
        EXPECT_EQ(check.Valid, c.percent != 0) << c.text;
        EXPECT_EQ(check.Percent, c.percent) << c.text;
        EXPECT_EQ(check.Message, c.message) << c.text;
    }
}

// The thirds come from integer division: with width 302 the third is 100, so x below 100 docks
// left and x above 200 docks right. That is why 201 docks right for both widths. Positions outside
// the window still pick the nearer side. A zero width gives a zero third, so x 0 is neither below
// nor above it and docks nowhere.
TEST(SchemaInfoPanel, DockSideByThirdsWithIntegerDivisions)
{
    const struct {
        int x, width;
        TDockSide side;
    } cases[] = {
        {0, 300, TDockSide::Left},   {99, 300, TDockSide::Left},    {100, 300, TDockSide::None},
        {150, 300, TDockSide::None}, {200, 300, TDockSide::None},   {201, 300, TDockSide::Right},
        {99, 302, TDockSide::Left},  {100, 302, TDockSide::None},   {201, 302, TDockSide::Right},
        {-5, 300, TDockSide::Left},  {5000, 300, TDockSide::Right}, {0, 0, TDockSide::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InfoPanelDockSide(c.x, c.width), c.side) << c.x << " of " << c.width;
}

// Only mode 1 with seams present keeps its value when a new document is attached; every other
// listed mode, with or without seams, falls back to 0.
TEST(SchemaColouring, OnlySeamColouringSurvivesAttachment)
{
    const struct {
        int mode;
        bool seams;
        int after;
    } cases[] = {
        {0, false, 0}, {0, true, 0}, {1, true, 1}, {1, false, 0}, {2, true, 0}, {3, true, 0}, {3, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorPaintOnAttach(c.mode, c.seams), c.after) << c.mode << ' ' << c.seams;
}

// A fresh kept state starts with FirstCreation set. The cases show which bits count: 1 and 0x40
// for parts, 0x80 and 0x200 for nodes, 0x400 for neither. Since 0x81 turns both on, the two checks
// read separate bits.
TEST(SchemaKeptState, ResultBitsSplitIntoPartAndNodeValues)
{
    TKeptShemaState kept;
    EXPECT_TRUE(kept.FirstCreation);
    const struct {
        unsigned bits;
        bool parts, nodes;
    } cases[] = {{0, false, false},    {1, true, false},      {0x40, true, false}, {0x80, false, true},
                 {0x200, false, true}, {0x400, false, false}, {0x81, true, true}};
    for (const auto& c : cases) {
        // ResultBits is 16 bits wide, so the table's values are narrowed explicitly.
        kept.ResultBits = std::uint16_t(c.bits);
        EXPECT_EQ(kept.PartResultsShown(), c.parts) << c.bits;
        EXPECT_EQ(kept.UzelResultsShown(), c.nodes) << c.bits;
    }
}

// Each test gets a new temporary folder, so stored bounds never carry over from one test to
// another.
class SchemaBounds : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Declared after dir because it is initialised from it, and members are built in declaration
    // order.
    QString file = dir.filePath(QStringLiteral("user.reg"));
    // Builds the stored layout of one value: two 32-bit integers, little-endian, in eight bytes.
    QByteArray Pair(int a, int b)
    {
        QByteArray bytes(8, '\0');
        qToLittleEndian<qint32>(a, bytes.data());
        qToLittleEndian<qint32>(b, bytes.data() + 4);
        return bytes;
    }
};

TEST_F(SchemaBounds, NoKeyKeepsTheDefaultPlacement)
{
    TSettingsStore store(file, false);
    TSchemaBounds bounds{1, 2, 3, 4};
    // With no key at all the result is NoKey and the passed-in bounds come back untouched, so the
    // caller keeps its own placement.
    EXPECT_EQ(LoadSchemaBounds(store, bounds), TBoundsLoad::NoKey);
    EXPECT_EQ(bounds, (TSchemaBounds{1, 2, 3, 4}));
}

TEST_F(SchemaBounds, SavedValuesAreTwoLittleEndianPairsAndReadBack)
{
    {
        TSettingsStore store(file, false);
        // The four numbers are width, height, x and y. The first pair lands in ShemaWidthHeight
        // and the second in ShemaPos, and a negative x is stored as it is.
        ASSERT_TRUE(SaveSchemaBounds(store, {800, 600, -20, 35}));
    }
    TSettingsStore store(file, true);
    // The key is spelled out here rather than taken from SchemaBoundsKey, so the stored location
    // itself is pinned.
    const QString key = QStringLiteral("\\Software\\Brundlex\\Tarnuvelle\\1.0\\Interface");
    EXPECT_EQ(store.Value(key, QStringLiteral("ShemaWidthHeight")).Bytes, Pair(800, 600));
    EXPECT_EQ(store.Value(key, QStringLiteral("ShemaPos")).Bytes, Pair(-20, 35));
    EXPECT_EQ(store.Value(key, QStringLiteral("ShemaPos")).Type, TStoreType::Binary);
    TSchemaBounds bounds;
    EXPECT_EQ(LoadSchemaBounds(store, bounds), TBoundsLoad::Place);
    EXPECT_EQ(bounds, (TSchemaBounds{800, 600, -20, 35}));
}

// Unlike NoKey, the key exists in every case here. A missing, short, long or non-binary value
// under either name makes the load answer Centre and leave the bounds as they were.
TEST_F(SchemaBounds, UnreadableValuesCentreTheWindow)
{
    const QString key = SchemaBoundsKey();
    const struct {
        const char* what;
        TStoreValue size, pos;
    } cases[] = {
        {"no position", TStoreValue::FromBinary(Pair(800, 600)), {}},
        {"no size", {}, TStoreValue::FromBinary(Pair(1, 2))},
        {"short", TStoreValue::FromBinary(Pair(800, 600)), TStoreValue::FromBinary(QByteArray(4, '\1'))},
        {"long", TStoreValue::FromBinary(QByteArray(9, '\1')), TStoreValue::FromBinary(Pair(1, 2))},
        {"number", TStoreValue::FromDWord(800), TStoreValue::FromBinary(Pair(1, 2))},
        {"text", TStoreValue::FromBinary(Pair(800, 600)), TStoreValue::FromString(QStringLiteral("1 2"))},
    };
    for (const auto& c : cases) {
        TSettingsStore store(file, false);
        // The same file serves every case, so the key is deleted and created again to drop the
        // previous case's values.
        store.DeleteKey(key);
        ASSERT_TRUE(store.CreateKey(key));
        if (!c.size.IsMissing())
            store.SetValue(key, QStringLiteral("ShemaWidthHeight"), c.size);
        if (!c.pos.IsMissing())
            store.SetValue(key, QStringLiteral("ShemaPos"), c.pos);
        TSchemaBounds bounds{1, 2, 3, 4};
        EXPECT_EQ(LoadSchemaBounds(store, bounds), TBoundsLoad::Centre) << c.what;
        EXPECT_EQ(bounds, (TSchemaBounds{1, 2, 3, 4})) << c.what;
    }
}

// The first four pointers choose what to reset: a node's number label, a node's result label, a
// device's label and a working's label. Every label not chosen stays where it was moved.
TEST(SchemaLabels, RestoringOneLabelLeavesTheOthers)
{
    TScopedParams2D params;
    TDocumentState doc;
    TUzel* a = AddUzelAt(doc, 1, 0, 0);
    TUzel* b = AddUzelAt(doc, 2, 100, 0);
    TBranch* w = AddBranch(doc, 1, 1, 2);
    auto* gate = new TGate(w, w->Pipes()[0]);
    const TFloatPoint moved{-40, 33};
    for (TUzel* u : {a, b}) {
        u->SetNumberLabelOffset(moved);
        u->SetResultLabelOffset(moved);
    }
    gate->SetLabelOffset(moved);
    w->SetNumberLabelOffset(moved);
    // Auto placement is switched off so the working's reset can be seen turning it back on.
    w->SetLabelAuto(false);

    ResetOneLabel(a, nullptr, nullptr, nullptr, nullptr, params.Params);
    EXPECT_EQ(a->NumberLabelOffset(), (TFloatPoint{12, 12}));
    EXPECT_EQ(a->ResultLabelOffset(), moved);
    EXPECT_EQ(b->NumberLabelOffset(), moved);
    EXPECT_EQ(gate->LabelOffset(), moved);

    // Passing two pointers at once resets both labels: b's result label and the gate's label each
    // go to the offset 15, -15, while b's number label stays.
    ResetOneLabel(nullptr, b, gate, nullptr, nullptr, params.Params);
    EXPECT_EQ(b->ResultLabelOffset(), (TFloatPoint{15, -15}));
    EXPECT_EQ(b->NumberLabelOffset(), moved);
    EXPECT_EQ(gate->LabelOffset(), (TFloatPoint{15, -15}));
    EXPECT_EQ(w->NumberLabelOffset(), moved);

    ResetOneLabel(nullptr, nullptr, nullptr, w, nullptr, params.Params);
    EXPECT_TRUE(w->LabelAuto());
    EXPECT_EQ(w->LabelAngle(), 90);
    // The test only checks that the number label left the moved place; it does not pin where auto
    // placement puts it.
    EXPECT_NE(w->NumberLabelOffset(), moved);
}

} // namespace
