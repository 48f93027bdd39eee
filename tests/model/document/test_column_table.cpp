// The column table walked kind by kind: every node and working column has
// its texts, a value, a cell text, widest texts, an editor text where it is
// edited, and a sort key that orders the list as its values go.
#include "model/document/ColumnValues.h"

#include "model/base/Utils.h"
#include "model/mine/Layers.h"
#include "model/mine/MineLists.h"
#include "model/mine/Pipe.h"
#include "tests/model/support/MineTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Looked up by parameter rather than by place, because records can be reordered.
TColumnInfo Record(TColumnGroup group, int param)
{
    TColumnArray a(group);
    return a[a.IndexOfParam(param)];
}

// Three workings that differ in every column, the second without its fire
// pipe; seams and plan positions named.
struct TTableMine {
    TMine mine;
    // The workings in creation order 30, 10, 20. Index 0 has its fire pipe laid and index 1 has
    // none.
    std::vector<TBranch*> workings;

    TTableMine()
    {
        Node(mine, 1, 0, 0, 0);
        Node(mine, 2, 300, 40, -7);
        Node(mine, 3, 120, 900, 35);
        Node(mine, 4, -55, 10, 2);
        // The seams and plan positions are referred to by index from the specs, and -1 leaves a
        // working with neither.
        for (const char* name : {"Пласт k5", "Пласт i3"}) {
            auto* seam = new TLayer(&mine);
            seam->SetName(QString::fromUtf8(name));
        }
        for (const char* name : {"ПЛА 12", "ПЛА 3"}) {
            auto* plf = new TPLFPosition(&mine);
            plf->SetName(QString::fromUtf8(name));
        }
        struct TSpec {
            int number, begin, end;
            const char* remark;
            double air;
            bool laid;
            int diameter, wall;
            double from, to, koef;
            int layer, plf;
        };
        // The second spec leaves every pipe field at 0 and takes seam and plan position -1.
        const TSpec specs[] = {
            {30, 1, 2, "штрек", 4.5, true, 159, 6, 0.25, 0.9, 1.05, 1, 0},
            {10, 3, 4, "бремсберг", 12.25, false, 0, 0, 0, 1, 0, -1, -1},
            {20, 2, 3, "уклон", 0.5, true, 108, 4, 0.5, 0.75, 2.5, 0, 1},
        };
        for (const TSpec& s : specs) {
            auto* w = new TBranch(&mine, s.number, s.begin, s.end);
            w->SetRemark(QString::fromUtf8(s.remark));
            w->SetAirFlow(s.air);
            w->SetLayerIndex(s.layer);
            w->SetPLFIndex(s.plf);
            TWaterPipe* fire = w->Pipes().Water(pkFire);
            // Sizes are set only on laid pipes, but presence is set for every working.
            if (s.laid) {
                fire->SetWall(s.wall);
                fire->SetDiameter(s.diameter);
                fire->SetExtent(1, s.from);
                fire->SetExtent(2, s.to);
                fire->SetKoefR(s.koef);
            }
            fire->SetPresent(s.laid);
            workings.push_back(w);
        }
    }
};

bool Laid(const TBranch& w)
{
    return w.Pipes().Water(pkFire)->Present();
}

// -1, 0 or 1 as the column orders two workings: a fire-pipe column puts
// the workings without the pipe first.
int ColumnOrder(const TBranchColumn& c, const TBranch& a, const TBranch& b)
{
    // Text columns compare their texts case-sensitively.
    if (c.Cell == TBranchCell::Text) {
        const int r = QString::compare(c.Text(a), c.Text(b), Qt::CaseSensitive);
        return r < 0 ? -1 : r > 0;
    }
    if (c.Cell == TBranchCell::FirePipe && Laid(a) != Laid(b))
        return Laid(a) ? 1 : -1;
    const double x = c.Value(a), y = c.Value(b);
    return x < y ? -1 : x > y;
}

} // namespace

TEST(ColumnTable, EveryNodeColumnKind)
{
    TCLocale c;
    TTableMine f;
    // For each node parameter, the kind, caption and decimals must match the default record. Every
    // cell text is the value formatted with those decimals, and every edit text reads back to the
    // value within 1e-9.
    for (int k = 0; k < upCount; ++k) {
        SCOPED_TRACE(k);
        const TUzelColumn& row = UzelColumn(TUzelParam(k));
        EXPECT_EQ(row.Kind, k);
        const TColumnInfo rec = Record(TColumnGroup::Uzel, k);
        EXPECT_EQ(rec.Caption, QString::fromUtf16(row.Texts.Caption));
        EXPECT_EQ(rec.Decimals, row.Texts.Decimals);
        EXPECT_GT(row.PrintWidth, 0);

        QStringList texts;
        for (TMineObject* o : f.mine.Uzels()) {
            const auto* u = static_cast<const TUzel*>(o);
            const double v = GetUzelParam(*u, k);
            EXPECT_EQ(v, row.Value(*u));
            texts << UzelCellText(*u, rec);
            EXPECT_EQ(texts.last(), FormatNumber(v, rec.Decimals));
            ASSERT_TRUE(rec.Editable);
            EXPECT_NEAR(ReadNumber(UzelEditText(*u, k)), v, 1e-9);
        }
        const QStringList widest = WidestUzelCellTexts(f.mine.Uzels(), rec);
        ASSERT_EQ(widest.size(), 2);
        // Every cell text is no longer than the longer of the two widest candidates.
        for (const QString& t : texts)
            EXPECT_LE(t.size(), std::max(widest[0].size(), widest[1].size())) << t.toStdString();

        // Every node column sorts, in the order of its values, both ways.
        ASSERT_GE(row.SortKey, 0);
        TInfoUzelList list(&f.mine);
        list.Assign(f.mine.Uzels());
        for (bool desc : {false, true}) {
            // Each pass starts from reset directions. Ascending order needs each neighbour pair
            // non-decreasing, and descending order non-increasing.
            ResetSortDirections();
            list.SortBy(row.SortKey, desc);
            for (int i = 1; i < list.Count(); ++i) {
                const double a = row.Value(*list[i - 1]), b = row.Value(*list[i]);
                EXPECT_TRUE(desc ? a >= b : a <= b) << i;
            }
        }
    }
}

TEST(ColumnTable, EveryWorkingColumnKind)
{
    TCLocale c;
    TTableMine f;
    int sorted = 0;
    for (int k = 0; k < bpCount; ++k) {
        SCOPED_TRACE(k);
        const TBranchColumn& row = BranchColumn(TBranchParam(k));
        EXPECT_EQ(row.Kind, k);
        const TColumnInfo rec = Record(TColumnGroup::Branch, k);
        EXPECT_EQ(rec.LongName, QString::fromUtf16(row.Texts.LongName));
        EXPECT_EQ(rec.WidthFactor, row.Texts.WidthFactor);

        QStringList shown;
        for (const TBranch* w : f.workings) {
            const double v = GetBranchParam(*w, k);
            EXPECT_EQ(v, row.Value(*w));
            const QString cell = BranchCellText(*w, rec);
            // Number cells always show the formatted value. Fire-pipe cells show it only while the
            // pipe is laid, so working 10 shows nothing. Text cells show their text and have value
            // 0.
            switch (row.Cell) {
            case TBranchCell::Number:
                EXPECT_EQ(cell, FormatNumber(v, rec.Decimals));
                break;
            case TBranchCell::FirePipe:
                EXPECT_EQ(cell, Laid(*w) ? FormatNumber(v, rec.Decimals) : QString());
                break;
            case TBranchCell::Text:
                EXPECT_EQ(v, 0);
                EXPECT_EQ(cell, row.Text(*w));
                break;
            }
            if (!cell.isEmpty())
                shown << cell;
            if (!rec.Editable)
                continue;
            const QString edit = BranchEditText(*w, k);
            switch (row.Edit) {
            case TBranchEdit::Value:
                EXPECT_NEAR(ReadNumber(edit), v, 1e-9) << edit.toStdString();
                break;
            case TBranchEdit::Text:
                EXPECT_EQ(edit, row.Text(*w));
                break;
            // Working 10 has no fire pipe, so its edit text here is empty.
            case TBranchEdit::ValueWhileLaid:
                if (Laid(*w))
                    EXPECT_NEAR(ReadNumber(edit), v, 1e-9) << edit.toStdString();
                else
                    EXPECT_EQ(edit, QString());
                break;
            }
        }
        // The fixture shows something in every column: names, remarks,
        // numbers of the laid pipes.
        EXPECT_FALSE(shown.isEmpty());
        const QStringList widest = WidestBranchCellTexts(f.mine.Branches(), rec);
        // Text columns give no widest candidates. Other columns give two that bound every
        // non-empty cell shown.
        if (row.Cell == TBranchCell::Text) {
            EXPECT_TRUE(widest.isEmpty());
        } else {
            ASSERT_EQ(widest.size(), 2);
            for (const QString& t : shown)
                EXPECT_LE(t.size(), std::max(widest[0].size(), widest[1].size())) << t.toStdString();
        }

        // Only columns with a sort key are sorted, and each of them must be sortable in its
        // default record.
        if (row.SortKey < 0)
            continue;
        ++sorted;
        EXPECT_TRUE(rec.Sortable);
        TInfoBranchList list(&f.mine);
        list.Assign(f.mine.Branches());
        for (bool desc : {false, true}) {
            ResetSortDirections();
            list.SortBy(row.SortKey, desc);
            for (int i = 1; i < list.Count(); ++i) {
                const int order = ColumnOrder(row, *list[i - 1], *list[i]);
                EXPECT_TRUE(desc ? order >= 0 : order <= 0) << i;
            }
        }
    }
    // The header sorts of the working grid.
    EXPECT_EQ(sorted, 9);
}

// The stored codes beyond the kinds have no row and show nothing.
TEST(ColumnTable, CodesBeyondTheKinds)
{
    // upCount and bpCount are one past the last kind, so neither they nor -1 has a row.
    // BranchColumn throws where FindBranchColumn returns null.
    EXPECT_EQ(FindUzelColumn(upCount), nullptr);
    EXPECT_EQ(FindBranchColumn(bpCount), nullptr);
    EXPECT_EQ(FindBranchColumn(-1), nullptr);
    EXPECT_THROW(BranchColumn(bpCount), std::out_of_range);
    TMine mine;
    auto* w = new TBranch(&mine, 1, 1, 2);
    // An unknown code such as 200 reads as 0 instead of failing.
    EXPECT_EQ(GetBranchParam(*w, 200), 0);
    EXPECT_EQ(ColumnCount(TColumnGroup::Uzel), 4);
    EXPECT_EQ(ColumnCount(TColumnGroup::Branch), 14);
    EXPECT_EQ(ColumnCount(TColumnGroup::HydroBranch), 17);
}

// Every edited column takes what is typed into it: a number one step
// away from the value, a new text; seam and plan position keep theirs.
TEST(ColumnTable, EveryEditedColumnTakesWhatIsTyped)
{
    TCLocale c;
    for (int k = 0; k < upCount; ++k) {
        SCOPED_TRACE(k);
        // A fresh mine for each column keeps earlier edits out of the next check.
        TTableMine f;
        const TUzelColumn& row = UzelColumn(TUzelParam(k));
        ASSERT_TRUE(row.Apply);
        TUzel* u = f.mine.FindUzel(3);
        // Integer columns expect the value plus 1 and the others the value plus 1.5, typed through
        // FloatToStr.
        const double want = row.Value(*u) + (row.Keys == TColumnKeys::Integer ? 1 : 1.5);
        row.Apply(*u, FloatToStr(want));
        EXPECT_EQ(row.Value(*u), want);
    }
    for (int k = 0; k < bpCount; ++k) {
        SCOPED_TRACE(k);
        TTableMine f;
        const TBranchColumn& row = BranchColumn(TBranchParam(k));
        const TColumnInfo rec = Record(TColumnGroup::Branch, k);
        // A working column has an Apply function exactly when its default record is editable.
        EXPECT_EQ(rec.Editable != 0, row.Apply != nullptr);
        if (!row.Apply)
            continue;
        TBranch& w = *f.workings[0]; // its fire pipe is laid
        if (row.Edit == TBranchEdit::Text) {
            row.Apply(w, QStringLiteral("новый"));
            EXPECT_EQ(row.Text(w), QStringLiteral("новый"));
            continue;
        }
        // The seam and plan position take their own edit text back and must show the same text
        // afterwards.
        if (row.Cell == TBranchCell::Text) {
            const QString before = row.Text(w);
            row.Apply(w, BranchEditText(w, k));
            EXPECT_EQ(row.Text(w), before);
            continue;
        }
        const double want = row.Value(w) + (row.Keys == TColumnKeys::Integer ? 1 : 1.5);
        row.Apply(w, FloatToStr(want));
        // Distances go through single precision.
        EXPECT_NEAR(row.Value(w), want, 1e-4 * std::max(1.0, want));
    }
}

// A diameter not above twice the wall, or a wall not below half the
// diameter, is refused and leaves the pipe as it was.
TEST(ColumnTable, RefusedPipeSizes)
{
    TTableMine f;
    TBranch& w = *f.workings[0];
    const TWaterPipe* fire = w.Pipes().Water(pkFire);
    // Diameter 12 is not above twice the wall of 6, and wall 80 is not below half of 159 (79.5),
    // so both are refused.
    EXPECT_THROW(BranchColumn(bpFirePDiam).Apply(w, QStringLiteral("12")), EColumnValueError);
    EXPECT_THROW(BranchColumn(bpFirePWall).Apply(w, QStringLiteral("80")), EColumnValueError);
    EXPECT_EQ(fire->Diameter(), 159);
    EXPECT_EQ(fire->Wall(), 6);
    // An empty diameter removes the fire pipe.
    BranchColumn(bpFirePDiam).Apply(w, QString());
    EXPECT_FALSE(fire->Present());
}
