/*
 * Checks how the main frame keeps its five toolbars between runs. Each toolbar has an 18-byte
 * TToolBarData record, and ReadToolbarLayout and WriteToolbarLayout move a whole TToolBarLayout
 * through an IToolbarLayoutStore. The store is first an in-memory map, then the settings store
 * under the Interface key. In the frame tests, Stop closes and destroys the frame, which writes
 * the layout, and the next Start restores it on show, so each check after a restart needs Stop to
 * have run first.
 */
#include "tests/support/FrameFixture.h"
#include "tests/support/StoreDirs.h"

#include "app/frame/ToolbarLayout.h"
#include "model/settings/Config.h"
#include "model/settings/SettingsStore.h"

#include <QMap>
#include <QToolBar>

namespace {

TEST(ToolbarRecord, EighteenLittleEndianBytes)
{
    TToolBarData r;
    r.Set(true, 2, QRect(11, -3, 100, 22));
    // Layout: one byte visible, one byte place, then left, top, left+width and top+height as
    // little-endian 32-bit ints; here 11+100=111 (0x6f) and -3+22=19 (0x13).
    EXPECT_EQ(r.ToBytes().toHex(), QByteArray("0102" "0b000000" "fdffffff" "6f000000" "13000000"));
    EXPECT_EQ(r.Rect(), QRect(11, -3, 100, 22));
    // A shorter value overwrites only its leading bytes: 00 hides, 01 sets place 1, and ff 7f
    // replace the low two bytes of left 11, giving 0x7fff while top keeps -3.
    r.ReplaceLeading(QByteArray::fromHex("0001ff7f"));
    EXPECT_FALSE(r.Visible());
    EXPECT_EQ(r.Place(), 1);
    EXPECT_EQ(r.Left(), 0x7fff);
    EXPECT_EQ(r.Top(), -3);
    // Stored rectangles come from outside: a width beyond int is clamped.
    r.ReplaceLeading(QByteArray::fromHex("0101" "00000080" "00000000" "ffffff7f" "01000000"));
    // Left is INT_MIN and the right edge INT_MAX, so right minus left is 4294967295 and the width
    // saturates.
    EXPECT_EQ(r.Rect().width(), std::numeric_limits<int>::max());
}

// ReadValue of an unknown name returns a default TLayoutValue, which the cases below treat as
// Missing. Every write is stored as Binary, and CreateKey only sets Exists and reports success.
class TMapStore : public IToolbarLayoutStore {
public:
    bool Exists = true;
    QMap<QString, TLayoutValue> Values;
    bool KeyExists() override { return Exists; }
    TLayoutValue ReadValue(const QString& name) override { return Values.value(name); }
    bool CreateKey() override { return Exists = true; }
    bool WriteValue(const QString& name, const QByteArray& bytes) override
    {
        Values[name] = {TLayoutValue::TKind::Binary, bytes};
        return true;
    }
};

TEST(ToolbarRecord, ReadingOverTheCollectedRecords)
{
    TToolBarLayout collected;
    // Each record sits at x = tag*50 and is 50 wide, so EditBar (tag 1) spans 50 to 100.
    for (int tag = 0; tag < ToolBarCount; ++tag) {
        collected[size_t(tag)].Name = ToolBarName(tag);
        collected[size_t(tag)].Set(true, 1, QRect(tag * 50, 0, 50, 22));
    }
    using K = TLayoutValue::TKind;
    // "four bytes" hides EditBar, sets place 2 and zeroes left 50, while right 100 and bottom 22
    // stay. Values over 18 bytes, or not binary, make the read Invalid. StandartBar never has a
    // value, so record 0 must come back unchanged.
    const struct {
        const char* what;
        bool exists;
        TLayoutValue value; // of "EditBar"
        TLayoutReadResult result;
        QByteArray editBar; // hex of the record afterwards
    } cases[] = {
        {"no key", false, {}, TLayoutReadResult::NoKey, collected[1].ToBytes().toHex()},
        {"missing value", true, {}, TLayoutReadResult::Read, collected[1].ToBytes().toHex()},
        {"four bytes", true, {K::Binary, QByteArray::fromHex("00020000")}, TLayoutReadResult::Read,
         QByteArray("0002" "00000000" "00000000" "64000000" "16000000")},
        {"whole record", true, {K::Binary, QByteArray::fromHex("010005000000060000000700000008000000")},
         TLayoutReadResult::Read, QByteArray("010005000000060000000700000008000000")},
        {"twenty bytes", true, {K::Binary, QByteArray(20, '\0')}, TLayoutReadResult::Invalid, {}},
        {"a number", true, {K::Other, {}}, TLayoutReadResult::Invalid, {}},
    };
    for (const auto& c : cases) {
        TMapStore store;
        store.Exists = c.exists;
        if (c.value.Kind != K::Missing)
            store.Values[QStringLiteral("EditBar")] = c.value;
        // A fresh copy per case, so a partial overwrite cannot leak into the next case.
        TToolBarLayout records = collected;
        EXPECT_EQ(ReadToolbarLayout(store, records), c.result) << c.what;
        if (!c.editBar.isEmpty()) {
            EXPECT_EQ(records[1].ToBytes().toHex(), c.editBar) << c.what;
        }
        EXPECT_EQ(records[0].ToBytes(), collected[0].ToBytes()) << c.what;
    }

    // Writing with no key must create it and store one Binary value per toolbar; QMap lists keys
    // sorted, not in tag order.
    TMapStore out;
    out.Exists = false;
    EXPECT_TRUE(WriteToolbarLayout(out, collected));
    EXPECT_EQ(out.Values.keys(), (QStringList{"BranchesBar", "EditBar", "MineBar", "StandartBar", "UzelBar"}));
    EXPECT_EQ(out.Values[QStringLiteral("MineBar")].Bytes, collected[4].ToBytes());
}

class ToolbarLayout : public FrameFixture {
protected:
    TStoreDirs Dirs;

    // One run of the frame: shown (restoring the layout), changed, closed
    // (collecting it) and destroyed (writing it).
    void Start()
    {
        TFrameHooks hooks = BaseHooks();
        // The settings-backed store, so the frame uses the same key that the tests read and write
        // directly.
        hooks.LayoutStore = [] { return SettingsLayoutStore(); };
        Make(hooks);
        Frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame.get()));
    }
    void Stop()
    {
        // close() collects the layout and reset() destroys the frame, which writes it; the store
        // is current only after both.
        ASSERT_TRUE(Frame->close());
        Frame.reset();
    }
    QToolBar* Bar(int tag) const { return Frame->ToolBar(tag); }
    static QString Key() { return TConfig::RegistryKey() + QStringLiteral("\\Interface"); }

    void ExpectDefault()
    {
        // Default: all visible, docked at the top on one y, with x growing in tag order, that is
        // one row left to right.
        for (int tag = 0; tag < ToolBarCount; ++tag) {
            EXPECT_FALSE(Bar(tag)->isHidden()) << tag;
            EXPECT_FALSE(Bar(tag)->isFloating()) << tag;
            EXPECT_EQ(Frame->toolBarArea(Bar(tag)), Qt::TopToolBarArea) << tag;
            EXPECT_EQ(Bar(tag)->y(), Bar(0)->y()) << tag;
            if (tag > 0) {
                EXPECT_GT(Bar(tag)->x(), Bar(tag - 1)->x()) << tag;
            }
        }
    }
};

TEST_F(ToolbarLayout, WithoutAKeyTheDesignLayoutIsUsedAndWrittenAtTheEnd)
{
    Start();
    ExpectDefault();
    const TToolBarLayout design = Frame->CollectToolbars();
    Stop();
    TSettingsStore store;
    TStoreKey key(store, Key());
    ASSERT_TRUE(key.Exists());
    EXPECT_EQ(key.ValueNames(), (QStringList{"StandartBar", "EditBar", "UzelBar", "BranchesBar", "MineBar"}));
    for (int tag = 0; tag < ToolBarCount; ++tag) {
        EXPECT_EQ(key.ValueType(ToolBarName(tag)), TStoreType::Binary);
        EXPECT_EQ(key.ReadBinary(ToolBarName(tag)), design[size_t(tag)].ToBytes()) << tag;
    }
    // Docked rectangles are inside the top docking bar: the first starts at its top.
    EXPECT_EQ(design[0].Top(), 0);
    // Place 1 is the top dock; the next test uses 0 to float a bar and 2 to dock it at the bottom.
    EXPECT_EQ(design[0].Place(), 1);
}

TEST_F(ToolbarLayout, HiddenFloatingAndBottomToolbarsSurviveARestart)
{
    Start();
    Bar(2)->hide(); // UzelBar
    TToolBarLayout records = Frame->CollectToolbars();
    // EditBar floats at (300, 250) at its size hint; MineBar docks at the bottom.
    records[1].Set(true, 0, QRect(300, 250, Bar(1)->sizeHint().width(), Bar(1)->sizeHint().height()));
    records[4].Set(true, 2, QRect(0, 0, 80, 22));
    Frame->ApplyToolbarLayout(records);
    EXPECT_TRUE(Bar(1)->isFloating());
    EXPECT_EQ(Frame->toolBarArea(Bar(4)), Qt::BottomToolBarArea);
    Stop();

    Start();
    EXPECT_TRUE(Bar(2)->isHidden());
    // The view action follows the restored visibility too.
    EXPECT_FALSE(A("actViewUzelBar")->isChecked());
    EXPECT_TRUE(Bar(1)->isFloating());
    EXPECT_EQ(Bar(1)->geometry().topLeft(), QPoint(300, 250));
    EXPECT_EQ(Frame->toolBarArea(Bar(4)), Qt::BottomToolBarArea);
    EXPECT_FALSE(Bar(4)->isHidden());
    const TToolBarData mine = Frame->CollectToolbar(4);
    EXPECT_EQ(mine.Place(), 2);
    // Top is measured inside the bottom docking area, so a bar alone there starts at 0.
    EXPECT_EQ(mine.Top(), 0);

    // "&Сбросить" docks all five at the top, visible, in one row.
    A("actResetBars")->trigger();
    ExpectDefault();
    for (int tag = 0; tag < ToolBarCount; ++tag)
        EXPECT_EQ(Frame->ToolbarRecords()[size_t(tag)].Place(), 1) << tag;
    Stop();
}

TEST_F(ToolbarLayout, AWrongValueGivesTheDefaultLayoutSilently)
{
    const struct { const char* what; TStoreValue value; } cases[] = {
        {"number", TStoreValue::FromDWord(1)},
        {"text", TStoreValue::FromString(QStringLiteral("x"))},
        {"twenty bytes", TStoreValue::FromBinary(QByteArray(20, '\0'))},
    };
    for (const auto& c : cases) {
        {
            TSettingsStore store;
            TStoreKey key(store, Key());
            ASSERT_TRUE(key.Create());
            // The standard bar says hidden; the wrong value must win over it.
            TToolBarData hidden;
            hidden.Set(false, 1, QRect(0, 0, 50, 22));
            key.WriteBinary(QStringLiteral("StandartBar"), hidden.ToBytes());
            // One unreadable value discards the whole stored layout, StandartBar's hidden record
            // included.
            store.SetValue(Key(), QStringLiteral("MineBar"), c.value);
            ASSERT_TRUE(store.Flush());
        }
        Start();
        SCOPED_TRACE(c.what);
        ExpectDefault();
        EXPECT_TRUE(Messages.Asked.isEmpty());
        Stop();
    }
}

TEST_F(ToolbarLayout, AShortValueReplacesTheLeadingBytesOnly)
{
    {
        TSettingsStore store;
        TStoreKey key(store, Key());
        ASSERT_TRUE(key.Create());
        // 00 hides BranchesBar and 02 docks it at the bottom; the rest of its record and every
        // other bar keep the design layout.
        key.WriteBinary(QStringLiteral("BranchesBar"), QByteArray::fromHex("0002"));
        ASSERT_TRUE(store.Flush());
    }
    Start();
    EXPECT_TRUE(Bar(3)->isHidden());
    EXPECT_EQ(Frame->toolBarArea(Bar(3)), Qt::BottomToolBarArea);
    EXPECT_FALSE(Bar(0)->isHidden());
    Stop();
}

} // namespace
