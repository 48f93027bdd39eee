/*
 * Exercises the reducer catalogue: finding the first faulty cell of a characteristic table,
 * turning a lock or inlet pressure into an interpolated table row, naming new .rdc files, and
 * loading, sorting and saving a folder of them. Tables come from the defaults or from a hand-made
 * 3 by 3 table and are damaged one cell at a time. The folder tests write real files into a
 * temporary directory and read them back. Saving is checked for its order of work: deleted names
 * are freed before new ones are chosen, and every entry is named before any write.
 */
#include "model/catalogues/ReducerDatabase.h"

#include "model/base/FileErrors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Default table under the given model name; with no argument the model is an empty QString.
TReducerCharacter Defaults(const QString& model = QString())
{
    TReducerCharacter c;
    c.SetDefaults();
    c.SetModel(model);
    return c;
}

// 3 x 3, valid: flows 10 20 30, inlet 10 20 30, locking 5 10 15.
TReducerCharacter Valid3()
{
    // The constructor takes rows, then flows, as the (0, 2) table further down shows. Each outlet
    // row starts at its inlet and falls by 1 per flow, so row 1 reads 20 19 18, and every column
    // also rises down the rows.
    TReducerCharacter c(3, 3);
    for (int i = 0; i < 3; ++i) {
        c.SetPin(i, 10 * (i + 1));
        c.SetPlock(i, 5 * (i + 1));
        c.SetQ(i, 10 * (i + 1));
        for (int j = 0; j < 3; ++j)
            c.SetPout(i, j, 10 * (i + 1) - j);
    }
    return c;
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // An ASSERT inside a void helper only returns from the helper, so the calling test carries on
    // after a failed open.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(ReducerDatabase, ValidationNamesTheFirstFaultAndItsCell)
{
    struct Case {
        const char* name;
        std::function<void(TReducerCharacter&)> damage;
        QString message;
        int row, col;
    };
    // Cells are grid positions. Flows sit in row 2, columns 3 to 5. Table row i is grid row 3 + i,
    // with inlet in column 1, locking in column 2 and outlets from column 3, so SetPout(1, 2, 7)
    // is reported at row 4, column 5.
    const QString q = "Неверно указана величина расхода", pin = "Неверно указана величина давления на входе",
                  plock = "Неверно указана величина запорного давления",
                  pout = "Неверно указана величина давления на выходе";
    const Case cases[] = {
        {"first flow zero", [](auto& c) { c.SetQ(0, 0); }, q, 2, 3},
        {"second flow equals first", [](auto& c) { c.SetQ(1, 10); }, q, 2, 4},
        {"third flow NaN", [](auto& c) { c.SetQ(2, std::nan("")); }, q, 2, 5},
        {"flow before inlet",
         [](auto& c) {
             // Two faults at once: the flow fault is the one named, so flows are checked before
             // any table row.
             c.SetQ(2, 1);
             c.SetPin(0, 0);
         },
         q, 2, 5},
        {"first inlet zero", [](auto& c) { c.SetPin(0, 0); }, pin, 3, 1},
        {"first locking negative", [](auto& c) { c.SetPlock(0, -1); }, plock, 3, 2},
        {"inlet not increasing row 2", [](auto& c) { c.SetPin(2, 20); }, pin, 5, 1},
        {"locking before next inlet",
         [](auto& c) {
             // Locking 5 in row 1 no longer rises above row 0's 5, and inlet 5 in row 2 falls
             // below row 1's 20. The locking cell is named, so a row's locking is checked before
             // the next row's inlet.
             c.SetPlock(1, 5);
             c.SetPin(2, 5);
         },
         plock, 4, 2},
        {"first row outlet negative", [](auto& c) { c.SetPout(0, 2, -0.1); }, pout, 3, 5},
        {"later row first outlet zero", [](auto& c) { c.SetPout(2, 0, 0); }, pout, 5, 3},
        {"first row rises to the right", [](auto& c) { c.SetPout(0, 1, 11); }, pout, 3, 4},
        {"later row below the one above", [](auto& c) { c.SetPout(1, 2, 7); }, pout, 4, 5},
        {"later row rises to the right", [](auto& c) { c.SetPout(2, 2, 30.5); }, pout, 5, 5},
    };
    // Both the hand-made table and the defaults must pass untouched.
    EXPECT_EQ(FindReducerTableFault(Valid3()), std::nullopt);
    EXPECT_EQ(FindReducerTableFault(Defaults()), std::nullopt);
    for (const Case& c : cases) {
        // A fresh copy for each case, so each damage stands alone.
        TReducerCharacter t = Valid3();
        c.damage(t);
        const auto fault = FindReducerTableFault(t);
        ASSERT_TRUE(fault) << c.name;
        EXPECT_EQ(*fault, (TReducerTableFault{c.message, c.row, c.col})) << c.name;
    }
}

TEST(ReducerDatabase, EmptyTablesAreRefusedWithoutIndexing)
{
    // No rows and no flows: the fault is the flow row, grid row 2, found without reading any cell.
    EXPECT_EQ(FindReducerTableFault(TReducerCharacter(0, 0))->Row, 2);
    EXPECT_EQ(FindReducerTableFault(TReducerCharacter(2, 0))->Message, "Неверно указана величина расхода");
    TReducerCharacter noRows(0, 2);
    noRows.SetQ(0, 1);
    noRows.SetQ(1, 2);
    // With flows present but no rows, the first inlet cell that would exist (row 3, column 1) is
    // named.
    EXPECT_EQ(*FindReducerTableFault(noRows),
              (TReducerTableFault{"Неверно указана величина давления на входе", 3, 1}));
    // Lookups on a table without rows must report nothing found rather than index into it.
    EXPECT_FALSE(LockPressureInTable(noRows, 1));
    EXPECT_FALSE(SelectByLockPressure(noRows, 1).HasRow());
    EXPECT_FALSE(SelectByInletPressure(noRows, 1).HasRow());
}

TEST(ReducerDatabase, SelectorTurnsEitherPressureIntoTheRow)
{
    const TReducerCharacter c = Defaults();
    // The defaults pair lock 8 with inlet 16 and lock 32 with inlet 60, as the cases below show.
    // Lock 20 lies halfway, so the inlet is 16 + 0.5 * 44 = 38 and the result is interpolated, not
    // exact.
    const TReducerSelection mid = SelectByLockPressure(c, 20);
    EXPECT_DOUBLE_EQ(mid.LockPressure, 20);
    EXPECT_DOUBLE_EQ(mid.InletPressure, 38);
    ASSERT_EQ(mid.OutletRow.size(), 2u);
    EXPECT_DOUBLE_EQ(mid.OutletRow[0], 17.95);
    EXPECT_DOUBLE_EQ(mid.OutletRow[1], 4);
    EXPECT_FALSE(mid.Exact);
    // An interpolated result carries the upper row of the pair around it.
    EXPECT_EQ(mid.RowIndex, 1);

    struct Case {
        double inlet, lock;
        bool exact;
        int row;
    };
    // Inlet 27 lies a quarter of the way from 16 to 60, which gives lock 8 + 0.25 * 24 = 14.
    const Case byInlet[] = {
        {16, 8, true, 0},
        {60, 32, true, 1},
        {38, 20, false, 1},
        {27, 14, false, 1},
        {16.0000000000001, 8, true, 0}, // equal within the tolerance
    };
    for (const Case& k : byInlet) {
        const TReducerSelection s = SelectByInletPressure(c, k.inlet);
        EXPECT_NEAR(s.LockPressure, k.lock, 1e-9) << k.inlet;
        EXPECT_EQ(s.Exact, k.exact) << k.inlet;
        EXPECT_EQ(s.RowIndex, k.row) << k.inlet;
        EXPECT_TRUE(s.HasRow()) << k.inlet;
    }
    // Below the first row, past the last, or NaN: every field reads -1 and HasRow is false.
    for (double outside : {15.9, 60.5, std::nan("")}) {
        const TReducerSelection s = SelectByInletPressure(c, outside);
        EXPECT_EQ(s.LockPressure, -1) << outside;
        EXPECT_EQ(s.InletPressure, -1) << outside;
        EXPECT_EQ(s.RowIndex, -1) << outside;
        EXPECT_FALSE(s.HasRow()) << outside;
    }
    for (double outside : {7.9, 40.0, std::nan("")}) {
        const TReducerSelection s = SelectByLockPressure(c, outside);
        EXPECT_EQ(s.LockPressure, -1) << outside;
        EXPECT_EQ(s.InletPressure, -1) << outside;
        EXPECT_FALSE(LockPressureInTable(c, outside)) << outside;
    }
    // Both ends of the lock range count as inside.
    EXPECT_TRUE(LockPressureInTable(c, 8));
    EXPECT_TRUE(LockPressureInTable(c, 32));
}

TEST(ReducerDatabase, NewFileNames)
{
    // The lambda answers existence from this set, so no real folder is touched.
    const QSet<QString> exists = {"/db/КР-23.rdc", "/db/A.rdc", "/db/A[0].rdc", "/db/rdc0.rdc"};
    auto onDisk = [&](const QString& p) { return exists.contains(p); };
    struct Case {
        QString folder, model;
        QSet<QString> given;
        QString path;
    };
    const Case cases[] = {
        {"/db", "КР-2/3", {}, "/db/КР-23[0].rdc"},
        {"/db/", "КР-2/3", {}, "/db/КР-23[0].rdc"},
        {"/db", "кр-2/3", {}, "/db/кр-23.rdc"}, // names are compared exactly
        {"/db", "A", {}, "/db/A[1].rdc"},
        {"/db", "B", {}, "/db/B.rdc"},
        {"/db", "B", {"/db/B.rdc"}, "/db/B[0].rdc"},
        {"/db", "B", {"/db/B.rdc", "/db/B[0].rdc"}, "/db/B[1].rdc"},
        {"/db", ",./:;<>\\|", {}, "/db/rdc1.rdc"},
        {"/db", "a<b>c|d", {}, "/db/abcd.rdc"},
        {"", "B", {}, "B.rdc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewReducerFileName(c.folder, c.model, c.given, onDisk), c.path) << c.model.toStdString();
    // A folder already ending in a backslash gets no second separator.
    EXPECT_EQ(JoinFolderFile("C:\\DB\\", "x.rdc"), "C:\\DB\\x.rdc");
}

TEST(ReducerDatabase, LoadListsGoodFilesSortedAndReportsBadOnes)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    // Written out of name order, so the listing must sort by model regardless of letter case:
    // альфа, Бета, Юг.
    Defaults("Юг").SaveToFile(d + "/1.rdc");
    Defaults("альфа").SaveToFile(d + "/2.rdc");
    Defaults("Бета").SaveToFile(d + "/0.rdc");
    WriteBytes(d + "/3.rdc", QByteArray(40, 'x')); // another signature
    WriteBytes(d + "/4.rdc", ReducerFileSignature() + QByteArray(3, '\0')); // cut short
    QByteArray huge = ReducerFileSignature();
    huge += QByteArray("\0\0\0\0\xff\xff\xff\x7f\x02\0\0\0", 12); // impossible row count
    WriteBytes(d + "/5.rdc", huge);
    // Neither the upper-case extension, the .txt file nor the sub.rdc folder appears among the
    // loaded entries.
    Defaults("Zed").SaveToFile(d + "/other.RDC");
    Defaults("Dir").SaveToFile(d + "/x.txt");
    QDir(d).mkdir("sub.rdc");
    WriteBytes(d + "/6.rdc", ReducerFileSignature());
    // Clearing every permission makes the file unreadable, unless the tests run with rights that
    // ignore permissions.
    QFile::setPermissions(d + "/6.rdc", QFileDevice::Permissions());

    QStringList reported;
    const auto entries = LoadReducerDatabase(d, [&](const QString& t) { reported << t; });
    QStringList models, files;
    for (const auto& e : entries) {
        models << e.Character.Model();
        files << QFileInfo(e.FileName).fileName();
    }
    EXPECT_EQ(models, (QStringList{"альфа", "Бета", "Юг"}));
    EXPECT_EQ(files, (QStringList{"2.rdc", "0.rdc", "1.rdc"}));
    EXPECT_EQ(entries[0].FileName, d + "/2.rdc");
    // Cut short and impossible counts are reported; the unreadable one only
    // when the tests do not run with the rights to read it anyway.
    EXPECT_GE(reported.size(), 2);
    EXPECT_LE(reported.size(), 3);
    // No report may be the no-characteristics message, since three tables did load.
    for (const QString& t : reported)
        EXPECT_FALSE(t.contains("не содержит характеристик")) << t.toStdString();
}

TEST(ReducerDatabase, SaveDeletesNamesAndWritesEveryEntry)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    Defaults("old").SaveToFile(d + "/old.rdc");
    Defaults("gone").SaveToFile(d + "/gone.rdc");
    Defaults("x").SaveToFile(d + "/КР-23.rdc");

    std::vector<TReducerEntry> entries(4);
    entries[0].Character = Valid3();
    entries[0].Character.SetModel("old");
    entries[0].FileName = d + "/old.rdc";
    entries[1].Character = Defaults("КР-2/3");
    entries[2].Character = Defaults("КР-23;");
    // gone.rdc is deleted before new names are chosen, so the re-added gone takes that name back.
    entries[3].Character = Defaults("gone"); // re-added under a deleted name
    QStringList deleted{d + "/gone.rdc", QString()};
    SaveReducerDatabase(d, entries, deleted);

    // The empty string in the list is consumed too; the whole list is emptied by the save.
    EXPECT_TRUE(deleted.isEmpty());
    // КР-2/3 and КР-23; both strip to КР-23, which exists on disk, so they take [0] and then [1]
    // in entry order.
    EXPECT_EQ(entries[1].FileName, d + "/КР-23[0].rdc");
    EXPECT_EQ(entries[2].FileName, d + "/КР-23[1].rdc");
    EXPECT_EQ(entries[3].FileName, d + "/gone.rdc");
    for (const auto& e : entries) {
        TReducerCharacter back;
        back.LoadFromFile(e.FileName);
        // Every entry, whether it kept its name or got a new one, reads back equal to what was
        // saved.
        EXPECT_EQ(back, e.Character) << e.FileName.toStdString();
    }
}

TEST(ReducerDatabase, AFailedWriteKeepsWhatWasWrittenBefore)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    std::vector<TReducerEntry> entries(3);
    entries[0].Character = Defaults("a");
    entries[1].Character = Defaults("b");
    // This path's folder does not exist, so writing entry 1 throws.
    entries[1].FileName = d + "/missing/b.rdc";
    entries[2].Character = Defaults("c");
    QStringList deleted;
    EXPECT_THROW(SaveReducerDatabase(d, entries, deleted), EFileStreamError);
    // Entry a was written before the failure and stays. Entry c was never written, yet it already
    // carries its new name, so all names are chosen before any write.
    EXPECT_TRUE(QFile::exists(d + "/a.rdc"));
    EXPECT_FALSE(QFile::exists(d + "/c.rdc"));
    EXPECT_EQ(entries[2].FileName, d + "/c.rdc");
}

TEST(ReducerDatabase, SortedPlaceAndDuplicateIgnoreCase)
{
    std::vector<TReducerEntry> entries(3);
    entries[0].Character.SetModel("Альфа");
    entries[1].Character.SetModel("бета");
    entries[2].Character.SetModel("Гамма");
    // Case is ignored: Бета lands after бета, at index 2, so an equal model goes after the one
    // already there.
    EXPECT_EQ(ReducerInsertIndex(entries, "АА"), 0);
    EXPECT_EQ(ReducerInsertIndex(entries, "Бета"), 2);
    EXPECT_EQ(ReducerInsertIndex(entries, "Я"), 3);
    EXPECT_EQ(FindReducerModel(entries, "БЕТА"), 1);
    EXPECT_EQ(FindReducerModel(entries, "гамма"), 2);
    EXPECT_EQ(FindReducerModel(entries, "дельта"), -1);
}
