/*
 * Tests the column layouts of the node, working and hydraulic-result grids: the default record
 * tables, width computation, moving records by parameter or by grid column, the stored layout of
 * each version and how ReadColumnRecords takes or rejects each stored group. Stored input is built
 * byte by byte with TByteWriter, so each test controls exactly what the reader sees.
 */
#include "model/document/ColumnModel.h"

#include "model/base/ByteStream.h"

#include <gtest/gtest.h>

namespace {

// Lists each record's parameter in current order, which is the shape the reorder tests compare.
std::vector<int> Params(const TColumnArray& a)
{
    std::vector<int> p;
    for (const TColumnInfo& c : a.Records())
        p.push_back(c.Param);
    return p;
}

// One stored record is 1 byte of parameter, 4 bytes of width, 1 byte of visibility, then zeros up
// to size. The default 6 holds just those fields, and 76 adds 70 zero bytes. The writer is passed
// and returned by value, so callers must reassign it.
TByteWriter StoredRecord(TByteWriter w, int param, int width, int visible, int size = 6)
{
    w.WriteU8(std::uint8_t(param));
    w.WriteI32(width);
    w.WriteU8(std::uint8_t(visible));
    w.WriteZeros(size - 6);
    return w;
}

} // namespace

TEST(ColumnModel, DefaultsFollowTheParameterTables)
{
    TColumnArray uzels(TColumnGroup::Uzel);
    TColumnArray branches(TColumnGroup::Branch);
    TColumnArray hydro(TColumnGroup::HydroBranch);
    EXPECT_EQ(uzels.Count(), 4);
    EXPECT_EQ(branches.Count(), 14);
    EXPECT_EQ(hydro.Count(), 17);
    EXPECT_EQ(Params(branches), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(branches.VisibleCount(), 14);

    EXPECT_EQ(uzels[upX].Caption, QStringLiteral("Х"));
    EXPECT_NE(uzels[upX].Caption, QStringLiteral("X")); // Cyrillic, not Latin
    EXPECT_EQ(uzels[upX].UnitsLine, QStringLiteral("\r\n[м]"));
    EXPECT_EQ(uzels[upNum].UnitsLine, QString());
    EXPECT_EQ(uzels[upZ].WidthFactor, 1.5f);
    EXPECT_EQ(branches[bpL].Editable, 0);
    EXPECT_EQ(branches[bpL].Alignment, 0);
    EXPECT_EQ(branches[bpAirQ].Alignment, 2);
    EXPECT_EQ(branches[bpFirePFromS].Sortable, 0);
    EXPECT_EQ(branches[bpFirePK].Decimals, 2);
    EXPECT_EQ(branches[bpPLF].UnitsLine, QStringLiteral("\r\nПЛА"));
    EXPECT_EQ(hydro[hbpR].UnitsLine, QStringLiteral("\r\n[c2/м5]"));
    EXPECT_EQ(hydro[hbpDeltaP].LongName, QStringLiteral("Потери напора"));

    // Widths: the widest of "-99999", caption and units line, plus 4; the
    // comment columns 200 whatever the font.
    for (int perChar : {3, 40}) {
        auto width = [perChar](const QString& s) { return perChar * int(s.size()); };
        branches.ComputeColumnWidths(width);
        hydro.ComputeColumnWidths(width);
        EXPECT_EQ(branches[bpRemark].Width, 200);
        EXPECT_EQ(hydro[hbpRemark].Width, 200);
        // The number columns are sized by "-99999": 3 per char gives 6*3 + 4 = 22, and 40 per char
        // gives 244.
        EXPECT_EQ(branches[bpNum].Width, 6 * perChar + 4);
        EXPECT_EQ(branches[bpFirePFromS].Width, 9 * perChar + 4); // "От нач.у."
        EXPECT_EQ(branches[bpAngle].Width, 8 * perChar + 4);      // "\r\n[град]"
    }
}

TEST(ColumnModel, TextsFollowTheParameterNotThePlace)
{
    TColumnArray a(TColumnGroup::Uzel);
    // Moving upX to the place of upNum gives the order 1, 0, 2, 3. Captions are then restored by
    // parameter, not by position.
    a.MoveRecord(upX, upNum);
    EXPECT_EQ(Params(a), (std::vector<int>{1, 0, 2, 3}));
    EXPECT_EQ(a[0].Caption, QStringLiteral("Х"));
    a[0].Caption.clear();
    a.InitColumnCaptions();
    EXPECT_EQ(a[0].Caption, QStringLiteral("Х"));
    EXPECT_EQ(a[1].Caption, QStringLiteral("Узел"));
}

TEST(ColumnModel, GridMovesCountOnlyShownColumns)
{
    TColumnArray a(TColumnGroup::Branch);
    a[1].Visible = 0;
    a[3].Visible = 0;
    // Shown: 0, 2, 4, 5, ... Grid column 2 shows record 2, column 4 record 5.
    EXPECT_EQ(a.ColumnIndex(1), 2);
    EXPECT_EQ(a.ColumnIndex(3), 5);
    // Only 12 columns are shown, numbered 0 to 11, so 12 gives -1. Indexes -1 and 14 lie outside
    // the 14 records and throw.
    EXPECT_EQ(a.ColumnIndex(12), -1);
    // The moves count grid columns one above ColumnIndex's argument. Moving 4 to 2 takes record 5
    // (ColumnIndex(3)) to where record 2 (ColumnIndex(1)) stood.
    a.ColumnMoved(4, 2);
    EXPECT_EQ(Params(a), (std::vector<int>{0, 1, 5, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13}));
    // Parameters 1 and 3 are still hidden, so grid column 1 is parameter 0 at index 0 and grid
    // column 3 is parameter 2 at index 3. Parameter 0 therefore lands at index 3.
    a.ColumnMoved(1, 3);
    EXPECT_EQ(Params(a), (std::vector<int>{1, 5, 2, 0, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13}));

    for (int bad : {-1, 14}) {
        try {
            a.ColumnIndex(bad);
            ADD_FAILURE() << bad;
        } catch (const EColumnRangeError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("TChildForm: выход за границы массива"));
        }
    }
}

TEST(ColumnModel, LayoutTable)
{
    struct Row {
        int version, recordSize, branches, results;
        bool byKind;
    };
    // Versions 0 to 5 use 76-byte records and later versions 6 bytes. Working columns number 6,
    // then 7 from version 5, 14 for 6 and 7, 12 for 8 to 16 and 14 again from 17. Results grow
    // from 16 to 17 columns at version 8.
    for (const Row& r : {Row{0, 76, 6, 16, true}, Row{4, 76, 6, 16, true}, Row{5, 76, 7, 16, true},
                         Row{6, 6, 14, 16, false}, Row{7, 6, 14, 16, false},
                         Row{8, 6, 12, 17, true}, Row{16, 6, 12, 17, true},
                         Row{17, 6, 14, 17, false}}) {
        const TColumnFileLayout& l = ColumnFileLayout(r.version);
        EXPECT_EQ(l.RecordSize, r.recordSize) << r.version;
        EXPECT_EQ(l.UzelCount, 4) << r.version;
        EXPECT_EQ(l.BranchCount, r.branches) << r.version;
        EXPECT_EQ(l.HydroCount, r.results) << r.version;
        EXPECT_EQ(l.BranchByKind, r.byKind) << r.version;
        EXPECT_EQ(l.MoveRemarkLast, r.version <= 5) << r.version;
        EXPECT_EQ(l.MoveDeltaPAfterP2, r.version == 6 || r.version == 7) << r.version;
    }
}

// A group whose stored records are not a sane layout keeps its defaults; the
// other groups are taken.
TEST(ColumnModel, InsaneGroupsKeepTheirDefaults)
{
    struct Case {
        const char* what;
        int group; // which group gets the bad record
        int param, width;
    };
    // Each case spoils the second record of one group. Parameter 0 repeats the last node record's
    // 0, and 14 is past the working parameters 0 to 13. Widths -5 and 2^30 are out of range, and
    // under version 16 parameter 0 repeats in the by-kind working group.
    for (const Case& c : {Case{"duplicate kind", 0, 0, 50}, Case{"kind out of range", 1, 14, 50},
                          Case{"negative width", 2, 3, -5}, Case{"huge width", 1, 2, 1 << 30},
                          Case{"duplicate by kind", 1, 0, 50}}) {
        SCOPED_TRACE(c.what);
        // Of the two versions used here, only 16 reads working records by kind, so the by-kind
        // duplicate is tried there.
        const int version = c.group == 1 && std::string(c.what) == "duplicate by kind" ? 16 : 17;
        const TColumnFileLayout& l = ColumnFileLayout(version);
        TByteWriter w;
        const int counts[3] = {l.UzelCount, l.BranchCount, l.HydroCount};
        for (int g = 0; g < 3; ++g)
            for (int i = 0; i < counts[g]; ++i) {
                // Reverse order, width 30 + i: a sane layout unlike the default.
                int param = counts[g] - 1 - i, width = 30 + i;
                // Under version 16 the 12 working records take parameters 11 down to 0.
                if (g == 1 && version == 16)
                    param = 11 - i;
                if (g == c.group && i == 1) {
                    param = c.param;
                    width = c.width;
                }
                w = StoredRecord(w, param, width, 1);
            }
        TColumnArray u(TColumnGroup::Uzel), b(TColumnGroup::Branch), h(TColumnGroup::HydroBranch);
        const TColumnArray du = u, db = b, dh = h;
        TByteReader r(w.Data());
        ReadColumnRecords(r, version, u, b, h);
        // The rejected group's records are still consumed, so the reader ends exactly at the end
        // of the data.
        EXPECT_TRUE(r.AtEnd());
        const TColumnArray* got[3] = {&u, &b, &h};
        const TColumnArray* defaults[3] = {&du, &db, &dh};
        for (int g = 0; g < 3; ++g) {
            // The spoiled group must equal its defaults, and every other group, reversed and with
            // widths from 30, must differ from them.
            if (g == c.group)
                EXPECT_EQ(*got[g], *defaults[g]) << g;
            else
                EXPECT_NE(*got[g], *defaults[g]) << g;
        }
    }
}

TEST(ColumnModel, ShortRecordsThrowAndChangeNothing)
{
    TByteWriter w;
    // Only 34 records are written, while version 17 reads 4 + 14 + 17 = 35, so the read runs out.
    for (int i = 0; i < 4 + 14 + 16; ++i)
        w = StoredRecord(w, i < 4 ? 3 - i : 0, 40, 1);
    TColumnArray u(TColumnGroup::Uzel), b(TColumnGroup::Branch), h(TColumnGroup::HydroBranch);
    const TColumnArray du = u;
    TByteReader r(w.Data());
    EXPECT_THROW(ReadColumnRecords(r, 17, u, b, h), EReadError);
    // The node group's four records were complete and sane, yet it keeps its defaults when the
    // read fails later.
    EXPECT_EQ(u, du);
}
