// Joining two mines into a third: numbers, shifts, seams and plan positions,
// links, and sources left as they were.
#include "model/operations/MineMerge.h"

#include "model/base/ByteStream.h"
#include "model/base/ModelText.h"
#include "model/mine/Branch.h"
#include "model/mine/DeviceKinds.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/MineErrors.h"
#include "model/mine/Pipe.h"
#include "model/mine/Uzel.h"
#include "tests/model/support/MineTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// Nodes First..Last on a line, workings between neighbours numbered from
// FirstBranch, fire-pipe devices with the given numbers on the first working.
void Fill(TMine& mine, int first, int last, int firstBranch, const std::vector<int>& devices)
{
    // Node n sits at X = 10n, Y = -n, Z = n/2, so shifted copies can be checked against these
    // values.
    for (int n = first; n <= last; ++n) {
        auto* u = new TUzel(&mine, n);
        u->SetX(n * 10);
        u->SetY(-n);
        u->SetZ(n * 0.5);
    }
    // The working between nodes n and n+1 is numbered firstBranch + n - first, giving last - first
    // workings.
    for (int n = first; n < last; ++n)
        new TBranch(&mine, firstBranch + n - first, n, n + 1);
    if (devices.empty())
        return;
    auto* w = static_cast<TBranch*>(mine.Branches().First());
    // Positions rise by 0.01 from 0.1, so the devices stay in the order given along the working.
    double position = 0.1;
    for (int number : devices) {
        auto* d = new TGate(w, w->Pipes()[pkFire]);
        d->SetPosition(position);
        position += 0.01;
        d->SetNumber(number);
    }
}

std::vector<int> Range(int first, int last)
{
    std::vector<int> v;
    for (int n = first; n <= last; ++n)
        v.push_back(n);
    return v;
}

// The object's whole saved record, so a copy can be compared field by field in one check.
QByteArray Record(const TMineObject* o)
{
    TByteWriter w;
    o->SaveToStream(w);
    return w.Data();
}

// The whole mine saved to bytes, to show the sources are unchanged after merging.
QByteArray MineBytes(TMine& mine)
{
    TByteWriter w;
    mine.SaveToStream(w, 17);
    return w.Data();
}

// Shifts joined's node and working numbers so their smallest lands on base's default starts; dx
// and dy move the joined X and Y.
TMergeShift DefaultShift(const TMine& base, const TMine& joined, double dx = 0, double dy = 0)
{
    TMergeShift s;
    s.UzelOffset = MergeOffset(MergeUzelSpan(joined), DefaultMergeUzelStart(base));
    s.BranchOffset = MergeOffset(MergeBranchSpan(joined), DefaultMergeBranchStart(base));
    s.DX = dx;
    s.DY = dy;
    return s;
}

} // namespace

TEST(MineMerge, DefaultStartsAndOffsets)
{
    TMine base, joined;
    Fill(base, 1, 100, 1, Range(101, 120));
    Fill(joined, 1, 50, 1, Range(51, 60));
    // Starts are one past the largest number in use: nodes reach 100 but devices 120, so nodes and
    // devices share one count and start at 121; workings reach 99, so 100.
    EXPECT_EQ(DefaultMergeUzelStart(base), 121);
    EXPECT_EQ(DefaultMergeBranchStart(base), 100);
    // Joined's smallest is 1, so the offset is 120: joined nodes become 121 to 170 and its devices
    // 51 to 60 become 171 to 180, with 20 + 10 fire devices in all.
    EXPECT_EQ(MergeOffset(MergeUzelSpan(joined), 121), 120);

    TMine target;
    MergeMines(base, joined, DefaultShift(base, joined), target);
    ASSERT_EQ(target.Uzels().Count(), 150);
    ASSERT_EQ(target.Branches().Count(), 99 + 49);
    EXPECT_EQ(target.Uzels().Items(100)->Number(), 121);
    // Joined working 1 becomes 100 and sits right after base's 99 workings.
    EXPECT_EQ(target.Branches().Items(99)->Number(), 100);
    const auto* w = static_cast<TBranch*>(target.Branches().Items(99));
    EXPECT_EQ(w->Pipes()[pkFire]->Devices().Items(0)->Number(), 171);
    EXPECT_EQ(target.DeviceLists(pkFire).Count(), 30);
}

TEST(MineMerge, StartsOfEmptyAndDeviceFirstMines)
{
    TMine empty;
    EXPECT_EQ(DefaultMergeUzelStart(empty), 1);
    EXPECT_EQ(DefaultMergeBranchStart(empty), 1);
    // An empty mine starts both counts at 1 and reports a smallest number of 0.
    EXPECT_EQ(MergeUzelSpan(empty).Smallest, 0);
    EXPECT_EQ(MergeBranchSpan(empty).Smallest, 0);

    // The smallest number is a device's: it gets the start.
    TMine base, joined;
    Fill(base, 1, 30, 1, {});
    Fill(joined, 10, 20, 7, {5, 40});
    const TMergeShift shift = DefaultShift(base, joined);
    EXPECT_EQ(shift.UzelOffset, 31 - 5);
    TMine target;
    MergeMines(base, joined, shift, target);
    // Base has 29 workings, so index 29 is joined working 7, shifted by 30 - 7 = 23 to 30; its
    // devices 5 and 40 and begin node 10 all shift by 26, giving 31, 66 and 36.
    const auto* w = static_cast<TBranch*>(target.Branches().Items(29));
    EXPECT_EQ(w->Number(), 30);
    EXPECT_EQ(w->Pipes()[pkFire]->Devices().Items(0)->Number(), 31);
    EXPECT_EQ(w->Pipes()[pkFire]->Devices().Items(1)->Number(), 66);
    EXPECT_EQ(w->BeginNumber(), 36);
}

TEST(MineMerge, BaseCopiedUnchangedJoinedShiftedAndLinked)
{
    TMine base, joined;
    Fill(base, 1, 5, 1, {6});
    Fill(joined, 1, 4, 1, {});
    // A joined node moved on the schema keeps its point; the others follow
    // X and Y through the setters.
    auto* moved = static_cast<TUzel*>(joined.Uzels().Items(1));
    moved->SetMovedOnSchema(true);
    moved->SetX2D(-7.5f);
    moved->SetY2D(3.25f);
    auto* drain = new TGate(static_cast<TBranch*>(joined.Branches().First()),
                            static_cast<TBranch*>(joined.Branches().First())->Pipes()[pkDrainage]);
    drain->SetNumber(77);

    TMine target;
    // Joined nodes and fire devices shift by 6 (start 7, past base's device 6) and workings by 4;
    // X moves by 1000 and Y by -250.5.
    MergeMines(base, joined, DefaultShift(base, joined, 1000, -250.5), target);
    // Base's nodes and workings come first in the target with byte-identical records.
    for (int i = 0; i < base.Uzels().Count(); ++i)
        EXPECT_EQ(Record(target.Uzels().Items(i)), Record(base.Uzels().Items(i))) << i;
    for (int i = 0; i < base.Branches().Count(); ++i)
        EXPECT_EQ(Record(target.Branches().Items(i)), Record(base.Branches().Items(i))) << i;

    for (int i = 0; i < joined.Uzels().Count(); ++i) {
        const auto* from = static_cast<TUzel*>(joined.Uzels().Items(i));
        const auto* to = static_cast<TUzel*>(target.Uzels().Items(5 + i));
        EXPECT_EQ(to->Number(), from->Number() + 6);
        EXPECT_DOUBLE_EQ(to->GetX(), from->GetX() + 1000);
        EXPECT_DOUBLE_EQ(to->GetY(), from->GetY() - 250.5);
        EXPECT_DOUBLE_EQ(to->GetZ(), from->GetZ());
    }
    // The joined node at index 1 lands at target index 6 and keeps its schema point unshifted.
    const auto* movedCopy = static_cast<TUzel*>(target.Uzels().Items(6));
    EXPECT_FLOAT_EQ(movedCopy->GetX2D(), -7.5f);
    EXPECT_FLOAT_EQ(movedCopy->GetY2D(), 3.25f);

    // Each working ends in nodes of its own mine.
    for (int i = 0; i < target.Branches().Count(); ++i) {
        const auto* b = static_cast<TBranch*>(target.Branches().Items(i));
        ASSERT_TRUE(b->BeginNode() && b->EndNode()) << i;
        EXPECT_EQ(b->BeginNode()->Number(), b->BeginNumber());
        // Base fills node indexes 0 to 4 and working indexes 0 to 3, so a joined working, from
        // index 4 on, must end in joined nodes even though both mines number nodes from 1.
        EXPECT_EQ(b->BeginNode()->GetIndex() >= 5, i >= 4) << i;
        EXPECT_EQ(b->EndNode()->GetIndex() >= 5, i >= 4) << i;
    }
    for (int i = 0; i < target.Uzels().Count(); ++i) {
        const auto* u = static_cast<TUzel*>(target.Uzels().Items(i));
        // Nodes 0, 4, 5 and 8 end the two chains and touch one working; the rest touch two, so no
        // joined working was linked to a base node.
        const bool inner = i != 0 && i != 4 && i != 5 && i != 8;
        EXPECT_EQ(u->BranchCount(), inner ? 2 : 1) << i;
    }
    // Lookups by the shifted numbers find the joined copies: node 1 as 7, working 1 as 5.
    EXPECT_EQ(target.FindUzel(7), target.Uzels().Items(5));
    EXPECT_EQ(target.FindBranch(5), target.Branches().Items(4));
    // Devices on other pipes keep their numbers.
    EXPECT_EQ(
        static_cast<TBranch*>(target.Branches().Items(4))->Pipes()[pkDrainage]->Devices().Items(0)->Number(),
        77);
}

TEST(MineMerge, SeamsAndPlanPositionsAppendedAndIndexesShifted)
{
    TMine base, joined;
    Fill(base, 1, 3, 1, {});
    Fill(joined, 1, 4, 1, {});
    // Base has 2 seams and 1 plan position, joined 1 and 2; target ends with 3 of each, joined's
    // appended after base's.
    for (int i = 0; i < 2; ++i)
        new TLayer(&base);
    new TPLFPosition(&base);
    new TLayer(&joined);
    for (int i = 0; i < 2; ++i)
        new TPLFPosition(&joined);
    static_cast<TBranch*>(base.Branches().Items(0))->SetLayerIndex(1);
    static_cast<TBranch*>(base.Branches().Items(0))->SetPLFIndex(0);
    // Joined: none, seam 0 and plan position 1, plan position 0 alone.
    static_cast<TBranch*>(joined.Branches().Items(1))->SetLayerIndex(0);
    static_cast<TBranch*>(joined.Branches().Items(1))->SetPLFIndex(1);
    static_cast<TBranch*>(joined.Branches().Items(2))->SetPLFIndex(0);

    TMine target;
    MergeMines(base, joined, DefaultShift(base, joined), target);
    EXPECT_EQ(target.Layers().Count(), 3);
    EXPECT_EQ(target.PLFPositions().Count(), 3);
    struct Case {
        int index, layer, plf;
    };
    // Joined indexes shift by base's counts, seams by 2 and plan positions by 1: seam 0 and
    // position 1 become 2 and 2, position 0 becomes 1, and -1 stays -1. Targets 0 and 1 are base's
    // two workings.
    const Case cases[] = {{0, 1, 0}, {1, -1, -1}, {2, -1, -1}, {3, 2, 2}, {4, -1, 1}};
    for (const Case& c : cases) {
        const auto* b = static_cast<TBranch*>(target.Branches().Items(c.index));
        EXPECT_EQ(b->LayerIndex(), c.layer) << c.index;
        EXPECT_EQ(b->PLFIndex(), c.plf) << c.index;
    }
}

TEST(MineMerge, SourcesKeepTheirState)
{
    TMine base(QStringLiteral("Северная")), joined(QStringLiteral("Южная"));
    Fill(base, 1, 6, 1, {7, 8});
    Fill(joined, 1, 6, 1, {9});
    base.SetDescription(QStringLiteral("главная"));
    // The flags differ so the checks below show that merging changes neither source's flag.
    base.SetModified(false, 0);
    joined.SetModified(true, 0);
    const QByteArray baseBytes = MineBytes(base);
    const QByteArray joinedBytes = MineBytes(joined);

    TMine target;
    MergeMines(base, joined, DefaultShift(base, joined, 5, 5), target);
    EXPECT_EQ(MineBytes(base), baseBytes);
    EXPECT_EQ(MineBytes(joined), joinedBytes);
    EXPECT_FALSE(base.Modified());
    EXPECT_TRUE(joined.Modified());
    EXPECT_EQ(base.Name(), QStringLiteral("Северная"));
    EXPECT_EQ(base.Uzels().Items(0)->Number(), 1);
}

TEST(MineMerge, NameAndRemark)
{
    TMine base(QStringLiteral("Северная")), joined(QStringLiteral("Южная"));
    base.SetDescription(QStringLiteral("главная"));
    EXPECT_EQ(MergedMineName(base, joined), QStringLiteral("Северная + Южная"));
    // The remark gives both names, the shift with one decimal and each mine's notes; joined has no
    // description, so a fixed word is printed for its notes.
    const QString remark = MergedMineRemark(base, joined, 12.3, -3);
    EXPECT_EQ(remark, QStringLiteral(
                          "Эта шахта была получена в результате объединения шахт \"Северная\" и \"Южная\". "
                          "Сдвиг XY-координат для второй шахты составил ") +
                          FormatFixed(12.3, 1) + QStringLiteral(" м и ") + FormatFixed(-3, 1) +
                          QStringLiteral(" м соответственно."
                                         "\r\n\r\nЗаметки основной шахты (Северная).\r\nглавная"
                                         "\r\n\r\nЗаметки присоединенной шахты (Южная).\r\nотсутствуют"));
}

TEST(MineMerge, NumbersNeverOverflow)
{
    constexpr long long Max = std::numeric_limits<int>::max();
    TMine base, joined;
    Fill(base, 1, 3, 1, {});
    Fill(joined, 1, 10, 5, {});
    const TNumberSpan uzels = MergeUzelSpan(joined);
    const TNumberSpan branches = MergeBranchSpan(joined);
    struct Case {
        TNumberSpan span;
        long long start;
        bool fits;
    };
    // Span 1..10 from Max-9 ends exactly at Max; from Max-8 it would pass it. Workings 5..13 are 9
    // numbers, so Max-8 fits and Max-7 does not. A one-number span fits at Max itself; six numbers
    // do not.
    const Case cases[] = {{uzels, Max - 9, true},     {uzels, Max - 8, false}, {branches, Max - 8, true},
                          {branches, Max - 7, false}, {uzels, 4, true},        {{-5, -5}, Max, true},
                          {{-5, 0}, Max, false}};
    for (const Case& c : cases)
        EXPECT_EQ(MergeStartFits(c.span, c.start), c.fits) << c.start;

    TMergeShift shift;
    // This is an offset, not a start: node 10 would become Max+1, so merging throws and the checks
    // below find the target still empty.
    shift.UzelOffset = Max - 9;
    TMine target;
    EXPECT_THROW(MergeMines(base, joined, shift, target), EMineError);
    EXPECT_EQ(target.Uzels().Count(), 0);
    EXPECT_EQ(target.Branches().Count(), 0);
}

TEST(MineMerge, AJoinedWorkingKeepsEveryStoredFieldButItsNumbersAndIndexes)
{
    for (unsigned char pattern : {0x00, 0xC1}) {
        SCOPED_TRACE(int(pattern));
        TMine base, joined;
        Fill(base, 1, 3, 1, {});
        new TLayer(&base);
        new TPLFPosition(&base);
        new TLayer(&joined);
        new TPLFPosition(&joined);
        auto* w = new TBranch(&joined, 0, 0, 0);
        // w's stored fields come from the pattern; the lines after replace only its numbers and
        // indexes so the shifts stay in range.
        ReadUnusualBranch(*w, pattern);
        // Small enough numbers and indexes for the shifts.
        w->SetNumber(4);
        w->SetEndNumbers(5, 6);
        w->SetLayerIndex(0);
        w->SetPLFIndex(pattern == 0 ? -1 : 0);
        TMergeShift shift;
        shift.UzelOffset = 100;
        shift.BranchOffset = 10;
        TMine target;
        MergeMines(base, joined, shift, target);
        const auto* merged = static_cast<const TBranch*>(target.Branches().Items(base.Branches().Count()));
        for (int f = 0; f < BranchFieldCount; ++f) {
            const auto field = TBranchField(f);
            // Only the numbers, the seam index and a set plan-position index follow the new mine;
            // every other field's record must be identical.
            const bool followsTheMine = field == TBranchField::Number || field == TBranchField::BeginNumber ||
                                        field == TBranchField::EndNumber || field == TBranchField::Layer ||
                                        (field == TBranchField::PlanPosition && w->PLFIndex() >= 0);
            EXPECT_EQ(FieldRecord(*merged, field) == FieldRecord(*w, field), !followsTheMine) << f;
        }
        // Offsets 10 and 100 and one base seam and plan position give 14, 105, 106, seam 1 and
        // position 1; an unset -1 position stays -1.
        EXPECT_EQ(merged->Number(), 14);
        EXPECT_EQ(merged->BeginNumber(), 105);
        EXPECT_EQ(merged->EndNumber(), 106);
        EXPECT_EQ(merged->LayerIndex(), 1);
        EXPECT_EQ(merged->PLFIndex(), pattern == 0 ? -1 : 1);
    }
}
