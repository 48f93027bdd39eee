/*
 * Checks how pump stores are written to and read from .pmp text files in the database folder, and
 * how the pump list loads, saves, renames, deletes and sorts them. The fixture points the global
 * Config at a settings object whose DBPath is a fresh temporary folder. It puts back the previous
 * Config and the C default locale afterwards. A file holds a "[Pump]" line, the name in CP1251 and
 * four range values, then blocks made of a count line, a line of heads and a line of flows. A
 * failed load throws EPumpError naming the path and leaves the store as it was, and LoadAll
 * reports each unreadable file through the message service.
 */
#include "model/base/Cp1251.h"
#include "model/base/FileErrors.h"
#include "model/catalogues/PumpList.h"
#include "model/catalogues/PumpStore.h"
#include "model/mine/MineErrors.h"
#include "model/settings/Config.h"

#include "tests/support/FakeMessageService.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <csignal>
#include <memory>
#include <vector>

namespace {

// Gives an empty result for a file that cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// On failure, ASSERT_TRUE here returns only from this helper; the calling test goes on.
void WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(data);
}

// The files store names in CP1251, so the expected bytes are built the same way.
QByteArray Cp(const char* utf8)
{
    return StringToCp1251(QString::fromUtf8(utf8));
}

std::vector<TBasePoint> PointsOf(const TPumpStore& s)
{
    return s.Points.Points();
}

// A database folder of its own, installed as the settings' DBPath.
class PumpFiles : public ::testing::Test {
protected:
    // Members are built in declaration order. m_saved therefore takes the current Config before
    // anything changes, and m_dir exists before the body joins its path with a trailing '/'.
    PumpFiles() : m_saved(Config), m_config(TConfigEnvironment{}) { UseFolder(Folder() + u'/'); }
    // Restores the Config pointer, and the default locale a test may have changed.
    ~PumpFiles() override
    {
        Config = m_saved;
        QLocale::setDefault(QLocale::c());
    }

    // A test can call this again to move later loads and saves to another folder. The string is
    // used as given, with or without a trailing slash.
    void UseFolder(const QString& folder)
    {
        m_config.DBPath.Value = folder;
        Config = &m_config;
    }
    QString Folder() const { return m_dir.path(); }
    QString File(const QString& name) const { return m_dir.filePath(name); }

    // The points are added without an update bracket, so each Add from the third point on computes
    // the spline.
    static std::unique_ptr<TPumpStore> Store(const QString& name, std::vector<TBasePoint> points)
    {
        auto s = std::make_unique<TPumpStore>(name);
        for (const TBasePoint& p : points)
            s->Points.Add(p);
        return s;
    }

    // Records each message LoadAll asks to show, so tests can check its text, caption and icon.
    TFakeMessageService Messages;

private:
    // The Config in use before the test, put back by the destructor.
    TConfig* m_saved;
    TConfig m_config;
    QTemporaryDir m_dir;
};

const std::vector<TBasePoint> kThree = {{10, 80}, {100, 70}, {200, 50}};

} // namespace

TEST_F(PumpFiles, WritesTheLayoutInTheCLocaleAndReadsItBack)
{
    // A Russian default locale writes decimals with a comma. The expected bytes use points, so the
    // writer has to ignore the locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto store = Store(QStringLiteral("ЦНС 38-44"), kThree);
    store->SaveToFile();
    const QString path = File(QStringLiteral("ЦНС 38-44.pmp"));
    EXPECT_EQ(store->FileName(), path);
    // Range values take seven places with one decimal, here the defaults 0, 500, 0 and 1000. Each
    // head and flow takes seven places with three decimals and a following space, and lines end in
    // CR LF.
    const QByteArray expected = "[Pump]\r\n" + Cp("ЦНС 38-44") +
                                "\r\n"
                                "    0.0   500.0     0.0  1000.0\r\n"
                                "3\r\n"
                                " 80.000  70.000  50.000 \r\n"
                                " 10.000 100.000 200.000 \r\n";
    EXPECT_EQ(ReadAll(path), expected);

    TPumpStore back;
    // Set beforehand so the check below shows the load replacing it with the file's 0.
    back.MinQ = 7;
    back.LoadFromFile(path);
    EXPECT_EQ(back.Name, store->Name);
    EXPECT_EQ(back.MinQ, 0);
    EXPECT_EQ(back.MaxQ, 500);
    EXPECT_EQ(back.MinH, 0);
    EXPECT_EQ(back.MaxH, 1000);
    EXPECT_EQ(PointsOf(back), kThree);
    // The load computes the spline: three points give two records.
    EXPECT_EQ(back.Points.Coefs().Count(), 2);
    EXPECT_EQ(back.FileName(), path);

    // Values wider than the field take the room they need.
    TPumpStore wide(QStringLiteral("w"));
    wide.MinQ = -12345.5;
    wide.MaxH = 123456789;
    wide.Points.Add({-1.5, 12345.6789});
    const QList<QByteArray> lines = wide.FileBytes().split('\n');
    // -12345.5 needs eight places, so the field grows rather than cutting the value.
    EXPECT_EQ(lines[2], "-12345.5   500.0     0.0 123456789.0\r");
    // Index 4 of the split holds the heads and index 5 the flows.
    EXPECT_EQ(lines[4], "12345.679 \r");
    EXPECT_EQ(lines[5], " -1.500 \r");
}

TEST_F(PumpFiles, ReaderTakesAnyWhiteSpaceAndEveryBlock)
{
    const QString path = File(QStringLiteral("p.pmp"));
    // The name is trimmed. The range values 0, 300, 0 and 150 run across tabs and a line break,
    // and the rest of that line ("ignored") is passed over. The first block's heads and flows also
    // cross lines, with "rest of the line" passed over. Blank lines come before the second block,
    // whose points merge by flow with the first block's.
    WriteFile(path, "[Pump]\n   " + Cp("Насос") +
                        "  \n0 300\t\t0\n   150 ignored\n"
                        "3\n80 70\n 50\t10\n100\r\n200 rest of the line\n"
                        "\n\n2\r\n75 60 \r\n 50  150 \r\n   \r\n");
    TPumpStore s;
    int changes = 0;
    s.Points.OnChange = [&](TBasePointList&) { ++changes; };
    s.LoadFromFile(path);
    EXPECT_EQ(s.Name, QStringLiteral("Насос"));
    EXPECT_EQ(s.MaxQ, 300);
    EXPECT_EQ(s.MaxH, 150);
    EXPECT_EQ(PointsOf(s), (std::vector<TBasePoint>{{10, 80}, {50, 75}, {100, 70}, {150, 60}, {200, 50}}));
    EXPECT_EQ(changes, 2) << "one spline computation per block";
}

TEST_F(PumpFiles, LongPointListsTravelInBlocksEitherWay)
{
    auto store = std::make_unique<TPumpStore>(QStringLiteral("long"));
    store->Points.BeginUpdate();
    for (int i = 0; i < 250; ++i)
        store->Points.Add({i * 2.0, 500 - i * 1.25});
    store->Points.EndUpdate();
    const QByteArray bytes = store->FileBytes();
    const QList<QByteArray> lines = bytes.split('\n');
    // 250 points go out in blocks of at most 99, with counts 99, 99 and 52. Each block takes three
    // lines (count, heads, flows) after the three header lines.
    EXPECT_EQ(lines[3], "99\r");
    EXPECT_EQ(lines[6], "99\r");
    EXPECT_EQ(lines[9], "52\r");
    TPumpStore back;
    back.LoadFromBytes(bytes);
    EXPECT_EQ(PointsOf(back), PointsOf(*store));

    // One block of 150, as an older writer left it, is read whole.
    QByteArray old = "[Pump]\r\nold\r\n0 500 0 1000\r\n150\r\n";
    for (int i = 0; i < 150; ++i)
        old += QByteArray::number(300 - i) + ' ';
    old += "\r\n";
    for (int i = 0; i < 150; ++i)
        old += QByteArray::number(i) + ' ';
    old += "\r\n";
    TPumpStore older;
    older.LoadFromBytes(old);
    ASSERT_EQ(older.Points.Count(), 150);
    EXPECT_EQ(older.Points.GetPoint(149), (TBasePoint{149, 151}));
    // 150 points computed together give 149 records.
    EXPECT_EQ(older.Points.Coefs().Count(), 149);

    // An empty store still writes a block, and reads back empty.
    TPumpStore empty(QStringLiteral("e"));
    // Count 0 is followed by an empty heads line and an empty flows line.
    EXPECT_TRUE(empty.FileBytes().endsWith("1000.0\r\n0\r\n\r\n\r\n"));
    TPumpStore none;
    none.LoadFromBytes(empty.FileBytes());
    EXPECT_EQ(none.Points.Count(), 0);
    // The name still comes back from the empty file.
    EXPECT_EQ(none.Name, QStringLiteral("e"));
}

TEST_F(PumpFiles, DamagedFilesAreTheReadErrorAndChangeNothing)
{
    const QByteArray head = "[Pump]\r\nP\r\n0 500 0 1000\r\n";
    // Each case breaks one rule. In order: no bytes, header only, header in another case or with a
    // trailing space, no header, three range values, a comma decimal, inf, then a negative,
    // fractional, int-maximum or beyond-int count, fewer flows than the count, a NaN head, and
    // text after the last block.
    const QByteArray cases[] = {
        "",
        "[Pump]",
        "[pump]\r\nP\r\n0 500 0 1000\r\n",
        "[Pump] \r\nP\r\n0 500 0 1000\r\n",
        "../evil\r\n0 500 0 1000\r\n",
        "[Pump]\r\nP\r\n0 500 0\r\n",
        "[Pump]\r\nP\r\n0 500,5 0 1000\r\n",
        "[Pump]\r\nP\r\n0 inf 0 1000\r\n",
        head + "-1\r\n\r\n\r\n",
        head + "3.0\r\n1 2 3\r\n4 5 6\r\n",
        head + "2147483647\r\n1 2 3\r\n4 5 6\r\n",
        head + "99999999999\r\n1\r\n2\r\n",
        head + "3\r\n1 2 3\r\n4 5\r\n",
        head + "1\r\nnan\r\n4\r\n",
        head + "2\r\n1 2\r\n3 4\r\nx\r\n",
    };
    for (const QByteArray& bytes : cases) {
        const QString path = File(QStringLiteral("bad.pmp"));
        WriteFile(path, bytes);
        auto s = Store(QStringLiteral("before"), {{1, 2}});
        try {
            s->LoadFromFile(path);
            ADD_FAILURE() << bytes.toStdString();
        } catch (const EPumpError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Ошибка при чтении файла ") + path) << bytes.toStdString();
        }
        // Nothing is half-applied: the name, range, points and the unbound file all stay as they
        // were before the load.
        EXPECT_EQ(s->Name, QStringLiteral("before"));
        EXPECT_EQ(s->MaxQ, 500);
        EXPECT_EQ(PointsOf(*s), (std::vector<TBasePoint>{{1, 2}}));
        EXPECT_TRUE(s->FileName().isEmpty());
    }

    // A missing file has its own message, not the read error.
    const QString missing = File(QStringLiteral("none.pmp"));
    TPumpStore s;
    try {
        s.LoadFromFile(missing);
        ADD_FAILURE();
    } catch (const EPumpError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Отсутствует файл ") + missing);
    }
    const QString folder = File(QStringLiteral("folder.pmp"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // A folder with a .pmp name also fails the load.
    EXPECT_THROW(s.LoadFromFile(folder), EPumpError);
}

TEST_F(PumpFiles, WriteFailureNamesTheFullPath)
{
    WriteFile(File(QStringLiteral("plain")), "x");
    // The folder path runs through a regular file, so no folder can be made there.
    UseFolder(File(QStringLiteral("plain/sub/../")));
    auto s = Store(QStringLiteral("H"), kThree);
    try {
        s->SaveToFile();
        ADD_FAILURE();
    } catch (const EPumpError& e) {
        // The message shows the path with "sub/.." folded away.
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Ошибка при записи файла ") + File(QStringLiteral("plain/H.pmp")));
    }
    // The failed save binds no file, and the file in the way keeps its single byte.
    EXPECT_TRUE(s->FileName().isEmpty());
    EXPECT_EQ(ReadAll(File(QStringLiteral("plain"))), "x");
}

TEST_F(PumpFiles, FailedSaveLeavesTheOldFile)
{
    auto store = Store(QStringLiteral("H"), kThree);
    store->SaveToFile();
    const QString path = store->FileName();
    const QByteArray old = ReadAll(path);
    // A file size limit below the new file's size fails the write itself.
    store->Points.BeginUpdate();
    // 200 more points push the new file well past the 400-byte limit set below.
    for (int i = 0; i < 200; ++i)
        store->Points.Add({300.0 + i, 40});
    store->Points.EndUpdate();
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Ignoring SIGXFSZ makes writes beyond the limit fail with an error instead of ending the
    // process. Both the limit and the handler are put back after the save.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 400;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString message;
    try {
        store->SaveToFile();
    } catch (const EPumpError& e) {
        message = e.Message();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(message, QStringLiteral("Ошибка при записи файла ") + path);
    // The old contents survive, and no other file is left in the folder.
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList{QStringLiteral("H.pmp")});
}

TEST_F(PumpFiles, FolderAndNameAreJoinedByOneSeparator)
{
    const struct {
        const char* folder;
        const char* path;
    } cases[] = {{"/db/", "/db/x.pmp"}, {"/db", "/db/x.pmp"}, {"/db//", "/db/x.pmp"},
                 {"/", "/x.pmp"},       {"", "x.pmp"},        {"rel/dir", "rel/dir/x.pmp"}};
    // Trailing separators collapse to one, and an empty folder leaves the bare file name.
    for (const auto& c : cases)
        EXPECT_EQ(JoinPumpPath(QString::fromUtf8(c.folder), QStringLiteral("x.pmp")),
                  QString::fromUtf8(c.path))
            << c.folder;

    // A machine-wide folder without the separator: written inside it, and
    // found there again.
    UseFolder(Folder() + QStringLiteral("/machine"));
    TPumpList list;
    list.Add(Store(QStringLiteral("M"), kThree));
    list.SaveAll();
    EXPECT_TRUE(QFile::exists(File(QStringLiteral("machine/M.pmp"))));
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("machineM.pmp"))));
    TPumpList again;
    // Loads from the same folder and finds the pump written above.
    again.LoadAll(Messages);
    ASSERT_EQ(again.Count(), 1);
    EXPECT_EQ(again.GetItem(0)->Name, QStringLiteral("M"));
}

TEST_F(PumpFiles, LoadAllTakesFilesByNameAndReportsEachUnreadableOne)
{
    auto write = [&](const char* file, const char* name) {
        WriteFile(File(QString::fromUtf8(file)),
                  "[Pump]\r\n" + Cp(name) + "\r\n0 500 0 1000\r\n3\r\n80 70 50\r\n10 100 200\r\n");
    };
    write("b.pmp", "Бета");
    write("a.pmp", "Альфа");
    // An upper-case extension is still taken; the .txt and .pmp.bak files are not.
    write("E.PMP", "Эпсилон");
    write("d.txt", "Текст");
    write("z.pmp.bak", "Копия");
    // c.pmp has a non-numeric range value and f.pmp has no "[Pump]" line. Both are reported and
    // skipped.
    WriteFile(File(QStringLiteral("c.pmp")), "[Pump]\r\nC\r\n0 500 zero 1000\r\n");
    WriteFile(File(QStringLiteral("f.pmp")), "Name\r\n");
    TPumpList list;
    list.LoadAll(Messages);
    QStringList names;
    list.FillNames(names);
    // The order follows the file names E.PMP, a.pmp and b.pmp, with the capital E first.
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("Эпсилон"), QStringLiteral("Альфа"), QStringLiteral("Бета")}));
    // One message each for c.pmp and f.pmp, in that order, each with the same fixed caption and an
    // error icon.
    ASSERT_EQ(Messages.Asked.size(), 2);
    for (const TAskedMessage& m : Messages.Asked) {
        EXPECT_EQ(m.Caption, QStringLiteral("Тарнувель"));
        EXPECT_EQ(m.Icon, TMessageIcon::Error);
    }
    EXPECT_EQ(Messages.Texts(),
              (QStringList{QStringLiteral("Ошибка при чтении файла ") + File(QStringLiteral("c.pmp")),
                           QStringLiteral("Ошибка при чтении файла ") + File(QStringLiteral("f.pmp"))}));
    // Each loaded store keeps the file it came from.
    EXPECT_EQ(list.GetItem(1)->FileName(), File(QStringLiteral("a.pmp")));
    // Three stores, so index 3 is past the end.
    EXPECT_THROW(list.GetItem(3), EListError);

    // Appends: a second load doubles the list.
    list.LoadAll(Messages);
    // Pumps already present are not checked for: 3 + 3.
    EXPECT_EQ(list.Count(), 6);

    // A folder that does not exist holds no pumps.
    UseFolder(File(QStringLiteral("nowhere/")));
    TPumpList empty;
    empty.LoadAll(Messages);
    EXPECT_EQ(empty.Count(), 0);
}

TEST_F(PumpFiles, StoresKeepTheFileTheyCameFrom)
{
    // The second line differs from the file's name.
    WriteFile(File(QStringLiteral("other.pmp")),
              "[Pump]\r\nGamma\r\n0 500 0 1000\r\n2\r\n80 70\r\n10 100\r\n");
    TPumpList list;
    list.LoadAll(Messages);
    ASSERT_EQ(list.Count(), 1);
    list.GetItem(0)->Points.Add({150, 60});
    // SaveAll writes back to other.pmp, not to a file named after the store.
    list.SaveAll();
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("Gamma.pmp"))));
    EXPECT_TRUE(ReadAll(File(QStringLiteral("other.pmp"))).contains("150.000"));

    // Renaming moves that file; a target that exists refuses the move.
    TPumpStore* s = list.GetItem(0);
    WriteFile(File(QStringLiteral("Taken.pmp")), "keep");
    // Taken.pmp exists, so the rename fails and changes neither the name nor that file.
    EXPECT_FALSE(s->Rename(QStringLiteral("Taken")));
    EXPECT_EQ(s->Name, QStringLiteral("Gamma"));
    EXPECT_EQ(ReadAll(File(QStringLiteral("Taken.pmp"))), "keep");
    EXPECT_TRUE(s->Rename(QStringLiteral("Delta")));
    EXPECT_EQ(s->Name, QStringLiteral("Delta"));
    // The rename moved the file rather than copying it.
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("other.pmp"))));
    EXPECT_EQ(s->FileName(), File(QStringLiteral("Delta.pmp")));

    // A store never written just takes the name.
    list.Add(Store(QStringLiteral("New"), {}));
    EXPECT_TRUE(list.GetItem(1)->Rename(QStringLiteral("Newer")));
    // FilePath is where the name leads in the folder, even for a store that was never saved.
    EXPECT_EQ(list.GetItem(1)->FilePath(), File(QStringLiteral("Newer.pmp")));

    // Deleting removes the file the store came from.
    EXPECT_TRUE(list.DeletePump(0));
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("Delta.pmp"))));
    EXPECT_EQ(list.Count(), 1);
    // The second store had no file, yet deleting it still succeeds.
    EXPECT_TRUE(list.DeletePump(0)) << "no file to delete";
    EXPECT_EQ(list.Count(), 0);
    // The list is empty, so index 0 is out of range.
    EXPECT_THROW(list.DeletePump(0), EListError);
}

TEST_F(PumpFiles, SaveAllCreatesTheFolderAndStopsAtTheFirstFailure)
{
    UseFolder(File(QStringLiteral("x/y/z/")));
    TPumpList list;
    list.Add(Store(QStringLiteral("first"), kThree));
    // The slashes in this name lead into folders that do not exist under x/y/z, so its save fails.
    list.Add(Store(QStringLiteral("no/such/folder"), kThree));
    list.Add(Store(QStringLiteral("third"), kThree));
    // x/y/z did not exist, so SaveAll made it before saving first.pmp, and third.pmp is never
    // written.
    EXPECT_THROW(list.SaveAll(), EPumpError);
    EXPECT_TRUE(QFile::exists(File(QStringLiteral("x/y/z/first.pmp"))));
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("x/y/z/third.pmp"))));
}

TEST_F(PumpFiles, NamesAreFoundExactlyAndSortedIgnoringCase)
{
    TPumpList list;
    for (const char* name : {"бета", "Альфа", "Вега", "альфа", "аист", "Дуб", "ГАММА"})
        list.Add(Store(QString::fromUtf8(name), {}));
    // IndexOfName compares exactly, so case and trailing spaces count.
    EXPECT_EQ(list.IndexOfName(QStringLiteral("альфа")), 3);
    EXPECT_EQ(list.IndexOfName(QStringLiteral("Альфа")), 1);
    EXPECT_EQ(list.IndexOfName(QStringLiteral("АЛЬФА")), -1);
    EXPECT_EQ(list.IndexOfName(QStringLiteral("альфа ")), -1);
    list.SortByName();
    // FillNames replaces the list's contents, so "stale" goes.
    QStringList names{QStringLiteral("stale")};
    list.FillNames(names);
    // Sorted without regard to case; the two case forms of one name are expected in the order
    // shown.
    EXPECT_EQ(names, (QStringList{QStringLiteral("аист"), QStringLiteral("Альфа"), QStringLiteral("альфа"),
                                  QStringLiteral("бета"), QStringLiteral("Вега"), QStringLiteral("ГАММА"),
                                  QStringLiteral("Дуб")}));
}

TEST(PumpListInstance, IsOneForTheProcess)
{
    // PumpList() returns the same object on every call.
    EXPECT_EQ(&PumpList(), &PumpList());
}

// A file of the largest size read is read (thousands of points, blanks to
// the bound); a byte more, or a sparse gigabyte, is the read error before a
// byte of it is taken.
TEST_F(PumpFiles, FilesBeyondTheBoundAreRefusedUnread)
{
    // 5000 points, then blanks up to exactly MaxFileSize; the trailing blanks are accepted.
    std::vector<TBasePoint> points;
    for (int i = 0; i < 5000; ++i)
        points.push_back({double(i), 1000.0 - i / 10.0});
    QByteArray bytes = Store(QStringLiteral("Н"), points)->FileBytes();
    ASSERT_LT(bytes.size(), TPumpStore::MaxFileSize);
    bytes += QByteArray(qsizetype(TPumpStore::MaxFileSize) - bytes.size(), ' ');
    const QString path = File(QStringLiteral("big.pmp"));
    WriteFile(path, bytes);
    TPumpStore read;
    read.LoadFromFile(path);
    EXPECT_EQ(read.Points.Count(), 5000);

    for (qint64 size : {TPumpStore::MaxFileSize + 1, qint64(1) << 30}) {
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // The file is grown by resize without writing data, and the inner block closes it
            // before the load.
            ASSERT_TRUE(f.resize(size));
        }
        auto s = Store(QStringLiteral("before"), {{1, 2}});
        try {
            // Refused as a read error, and the store keeps its single point.
            s->LoadFromFile(path);
            ADD_FAILURE() << size;
        } catch (const EPumpError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Ошибка при чтении файла ") + path);
        }
        EXPECT_EQ(PointsOf(*s), (std::vector<TBasePoint>{{1, 2}}));
    }
}
