/*
 * Checks the reducer characteristic table through its public interface. It covers linear
 * interpolation of inlet pressure and outlet row by lock pressure, resizing that keeps the
 * surviving cells, and the binary record layout and its round trip. It also checks that impossible
 * or truncated counts are refused without changing the object, and that file loading and saving
 * raise the expected error types and messages. Tables are built from the defaults or by setters,
 * written through TByteWriter or SaveToFile, read back through TByteReader or LoadFromFile, and
 * compared whole with ==. The last test checks that a failed save leaves the earlier file, and no
 * other file, behind.
 */
#include "model/base/ByteStream.h"
#include "model/base/FileErrors.h"
#include "model/mine/ReducerChar.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cmath>
#include <limits>

namespace {

// As the tests below read them back, the defaults are lock pressures 8 and 32 with inlets 16 and
// 60, outlet rows {7.3, 0} and {28.6, 8}, and flows 10 and 100.
TReducerCharacter DefaultChar()
{
    TReducerCharacter c;
    c.SetDefaults();
    return c;
}

// Returns an empty array when the file cannot be opened.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE only returns from this void helper, so a failed open ends the helper but not the
// calling test.
void WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Record header: model name, NP, NQ; the arrays are up to the caller.
QByteArray RecordHead(qint32 np, qint32 nq)
{
    TByteWriter w;
    w.WriteStreamString(QStringLiteral("КР"));
    w.WriteI32(np);
    w.WriteI32(nq);
    return w.Data();
}

} // namespace

TEST(ReducerCharacter, InterpolateDefaultTable)
{
    const TReducerCharacter c = DefaultChar();
    struct Case {
        double p;
        int index;
        bool exact;
        double inlet;
        std::vector<double> row;
    };
    // Sentinel for inlet: an out-of-range pressure must leave the caller's value as it was.
    const double untouched = -7;
    // In range, the result interpolates between the bracketing rows with fraction (p - 8) / (32 -
    // 8). For example, p = 14 gives 0.25, so inlet 16 + 0.25 * 44 = 27 and row 7.3 + 0.25 * 21.3 =
    // 12.625 and 0 + 0.25 * 8 = 2, with index 1, the upper row. A pressure within a relative 1e-13
    // of a table value counts as exact. Below 8, above 32, NaN and both infinities give index -1
    // and an empty row.
    const Case cases[] = {
        {8, 0, true, 16, {7.3, 0}},
        {14, 1, false, 27, {12.625, 2}},
        {20, 1, false, 38, {17.95, 4}},
        {32, 1, true, 60, {28.6, 8}},
        {32 * (1 - 1e-13), 1, true, 60, {28.6, 8}},
        {7.9, -1, true, untouched, {}},
        {40, -1, true, untouched, {}},
        {std::nan(""), -1, true, untouched, {}},
        {std::numeric_limits<double>::infinity(), -1, true, untouched, {}},
        {-std::numeric_limits<double>::infinity(), -1, true, untouched, {}},
    };
    for (const auto& k : cases) {
        // Each output starts at a value no case expects, and exact starts at the opposite of the
        // expected value, so every case proves that Interpolate writes it.
        double inlet = untouched;
        std::vector<double> row = {1, 2, 3};
        bool exact = !k.exact;
        int index = 99;
        c.Interpolate(k.p, inlet, row, exact, index);
        EXPECT_EQ(index, k.index) << k.p;
        EXPECT_EQ(exact, k.exact) << k.p;
        EXPECT_DOUBLE_EQ(inlet, k.inlet) << k.p;
        ASSERT_EQ(row.size(), k.row.size()) << k.p;
        for (size_t i = 0; i < row.size(); ++i)
            EXPECT_DOUBLE_EQ(row[i], k.row[i]) << k.p;
    }

    // A default-constructed table has no rows, so any pressure is out of range: the row is cleared
    // and inlet is left alone.
    const TReducerCharacter empty;
    double inlet = untouched;
    std::vector<double> row = {1};
    bool exact = false;
    int index = 5;
    empty.Interpolate(0, inlet, row, exact, index);
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(row.empty());
    EXPECT_EQ(inlet, untouched);

    // A NaN in the table must not walk past its end.
    TReducerCharacter holed = DefaultChar();
    // With the upper lock pressure NaN, p = 20 has no bracketing pair and gets the out-of-range
    // result.
    holed.SetPlock(1, std::nan(""));
    holed.Interpolate(20, inlet, row, exact, index);
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(row.empty());
}

TEST(ReducerCharacter, SetSizeKeepsRemainingValues)
{
    TReducerCharacter c = DefaultChar();
    // Growing NP appends zero rows of the current NQ width and keeps the old rows. Growing NQ pads
    // each row with zeros. Shrinking cuts from the end. A negative count becomes zero and leaves
    // the other count unchanged.
    c.SetSize(3, 2);
    ASSERT_EQ(c.NP(), 3);
    EXPECT_EQ(c.Pin(1), 60);
    EXPECT_EQ(c.Plock(1), 32);
    EXPECT_EQ(c.Pout(1, 0), 28.6);
    EXPECT_EQ(c.Pin(2), 0);
    EXPECT_EQ(c.Plock(2), 0);
    EXPECT_EQ(c.PoutRow(2), (std::vector<double>{0, 0}));

    c.SetQCount(3);
    EXPECT_EQ(c.Q(1), 100);
    EXPECT_EQ(c.PoutRow(0), (std::vector<double>{7.3, 0, 0}));
    c.SetSize(1, 1);
    EXPECT_EQ(c.PoutRow(0), (std::vector<double>{7.3}));
    EXPECT_EQ(c.Q(0), 10);
    c.SetSize(-4, 2);
    EXPECT_EQ(c.NP(), 0);
    EXPECT_EQ(c.NQ(), 2);
}

TEST(ReducerCharacter, RecordLayoutAndRoundTrip)
{
    // Every cell is distinct so the byte checks can tell the arrays apart: Pin 10, 11; Plock 5, 6;
    // Q 100, 200, 300; and Pout(i, j) = 10i + j.
    TReducerCharacter c(2, 3);
    c.SetModel(QStringLiteral("КР-2/3"));
    for (int i = 0; i < 2; ++i) {
        c.SetPin(i, 10 + i);
        c.SetPlock(i, 5 + i);
        for (int j = 0; j < 3; ++j)
            c.SetPout(i, j, i * 10 + j);
    }
    for (int j = 0; j < 3; ++j)
        c.SetQ(j, 100 * (j + 1));

    TByteWriter w;
    c.SaveToStream(w, 17);
    // The record is a 4-byte string length plus one byte per character of the six-character model,
    // then NP and NQ as Int32, then 2 Pin, 2 Plock and 3 Q doubles, then 2 x 3 Pout doubles: 122
    // bytes in all.
    ASSERT_EQ(w.Size(), 4 + 6 + 4 + 4 + 16 + 16 + 24 + 48);
    TByteReader check(w.Data());
    EXPECT_EQ(check.ReadStreamString(), QStringLiteral("КР-2/3"));
    EXPECT_EQ(check.ReadI32(), 2); // NP before NQ
    EXPECT_EQ(check.ReadI32(), 3);
    EXPECT_EQ(check.ReadDouble(), 10); // Pin, then Plock, then Q
    EXPECT_EQ(check.ReadDouble(), 11);
    EXPECT_EQ(check.ReadDouble(), 5);
    // Skips Plock(1) and the three Q values to reach Pout(0, 0).
    check.Skip(8 + 24);
    EXPECT_EQ(check.ReadDouble(), 0); // Pout row by row
    EXPECT_EQ(check.ReadDouble(), 1);

    // Loading into a table that already holds the defaults must replace both counts and every
    // cell. The second argument differs from the one given to the save, and the record is still
    // read whole.
    TReducerCharacter back = DefaultChar();
    TByteReader r(w.Data());
    back.LoadFromStream(r, 12);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(back, c);

    TReducerCharacter copy;
    copy.Assign(c);
    EXPECT_EQ(copy, c);
}

TEST(ReducerCharacter, ImpossibleSizesAreReadErrors)
{
    // Sixty-three zero bytes follow each header, which is fewer than any of these counts claim, so
    // every case fails either on its counts or on running out of data.
    const QByteArray tail(64, '\0');
    struct Case { qint32 np, nq; };
    const Case cases[] = {
        {-1, 2}, {2, -1}, {INT_MIN, INT_MIN},
        {65536, 65536},       // cells beyond Int32
        {1, INT_MAX / 8},     // bytes beyond Int32
        {2, 2},               // 64 bytes needed, 63 there
        {0, 9},
    };
    for (const auto& k : cases) {
        TReducerCharacter c = DefaultChar();
        c.SetModel(QStringLiteral("old"));
        const TReducerCharacter before = c;
        TByteReader r(RecordHead(k.np, k.nq) + tail.left(63));
        // After each throw the object still equals the copy taken before it, model name included.
        EXPECT_THROW(c.LoadFromStream(r, 17), EReadError) << k.np << " " << k.nq;
        EXPECT_EQ(c, before);
    }
    // Counts of zero are an empty table, not an error.
    TReducerCharacter c = DefaultChar();
    // With zero counts, the header alone is a complete record: its model name is taken and both
    // counts become zero.
    TByteReader r(RecordHead(0, 0));
    c.LoadFromStream(r, 17);
    EXPECT_EQ(c.NP(), 0);
    EXPECT_EQ(c.NQ(), 0);
    EXPECT_EQ(c.Model(), QStringLiteral("КР"));
}

TEST(ReducerCharacter, DefaultFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("default.rdc"));
    DefaultChar().SaveToFile(path);
    const QByteArray bytes = ReadAll(path);
    // The 108 bytes are the 16-byte signature returned by ReducerFileSignature, followed by the
    // default record.
    ASSERT_EQ(bytes.size(), 108);
    EXPECT_EQ(bytes.left(16),
              QByteArray("\xF0\xD0\x95\x98\x76\x6A\xFA\x4D\xB3\x5C\xA0\x4D\x1C\x02\x4F\xB1", 16));
    EXPECT_EQ(ReducerFileSignature(), bytes.left(16));

    TReducerCharacter named = DefaultChar();
    named.SetModel(QStringLiteral("РД-50"));
    named.SetPout(1, 1, 8.25);
    named.SaveToFile(path); // replaces the old file
    // The load reads back the renamed model and the changed cell.
    TReducerCharacter back;
    back.LoadFromFile(path);
    EXPECT_EQ(back, named);
}

TEST(ReducerCharacter, FileErrors)
{
    QTemporaryDir dir;
    // Percent signs and %s / %d in the name check that file names pass into paths and messages
    // literally.
    const QString good = QStringLiteral("%s%d 100%.rdc");
    DefaultChar().SaveToFile(dir.filePath(good));
    const QByteArray valid = ReadAll(dir.filePath(good));

    // Another signature, or too few bytes to hold one.
    QByteArray other = valid;
    // Changing the last signature byte gives a different signature of full length.
    other[15] = 0;
    for (const QByteArray& data : {other, valid.left(10), QByteArray()}) {
        const QString name = QStringLiteral("50% и %s.rdc");
        WriteFile(dir.filePath(name), data);
        TReducerCharacter c = DefaultChar();
        const QString relative = QDir(QDir::currentPath()).relativeFilePath(dir.filePath(name));
        // The load uses a relative path, yet the message must carry the path as dir.filePath gives
        // it. A wrong or too-short signature is a stream error, not an open error.
        try {
            c.LoadFromFile(relative);
            ADD_FAILURE() << "no error";
        } catch (const EFOpenError&) {
            ADD_FAILURE() << "open error";
        } catch (const EFileStreamError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Файл ") + dir.filePath(name)
                                       + QStringLiteral(" не содержит характеристик редуктора"));
        }
        // A refused file leaves the table at its defaults.
        EXPECT_EQ(c, DefaultChar());
    }

    // A file shorter than its record, and counts that claim far more than the
    // file holds: the read error names the file.
    const QString shortPath = dir.filePath(QStringLiteral("short.rdc"));
    // Seventeen bytes hold one byte of the record, 30 bytes hold part of it, and 107 bytes hold
    // all but its last byte. The last buffer is a valid signature with counts of 30000 each and no
    // arrays.
    for (const QByteArray& data : {valid.left(17), valid.left(30), valid.left(107),
                                   ReducerFileSignature() + RecordHead(30000, 30000)}) {
        WriteFile(shortPath, data);
        TReducerCharacter c;
        try {
            c.LoadFromFile(shortPath);
            ADD_FAILURE() << "no error for " << data.size() << " bytes";
        } catch (const EFReadError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Ошибка при чтении данных из файла ") + shortPath);
        }
    }
    TReducerCharacter c;

    // A missing file fails at open, and a save into a directory that does not exist fails at
    // create.
    EXPECT_THROW(c.LoadFromFile(dir.filePath(QStringLiteral("missing.rdc"))), EFOpenError);
    EXPECT_THROW(DefaultChar().SaveToFile(dir.filePath(QStringLiteral("no/such/dir.rdc"))),
                 EFCreateError);
}

// A save that fails half-way leaves the old file as it was.
TEST(ReducerCharacter, FailedSaveKeepsOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("base.rdc"));
    DefaultChar().SaveToFile(path);
    const QByteArray old = ReadAll(path);

    // A 20 x 20 table alone needs 400 Pout doubles, far over the 200-byte limit used for root
    // below.
    TReducerCharacter bigger(20, 20);
    bigger.SetModel(QStringLiteral("новый"));
    // For other users the directory loses its write permission, so nothing can be created in it.
    // The permission is given back afterwards so the temporary directory can be removed.
    if (geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        EXPECT_THROW(bigger.SaveToFile(path), EFCreateError);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else {
        // Permissions do not stop root: make the write itself fail instead.
        rlimit saved {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // With SIGXFSZ ignored, going past RLIMIT_FSIZE makes the write return an error instead of
        // ending the process.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 200;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        EXPECT_THROW(bigger.SaveToFile(path), EFCreateError);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    }
    // The old bytes remain, and base.rdc is the only file, so the failed save left neither a
    // partial file nor an extra one.
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("base.rdc")});
}
