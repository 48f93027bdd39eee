/*
 * Tests the program's settings object against settings stores kept under a temporary root. It
 * covers defaults taken from the documents and program folders, save-then-load round trips, and
 * how damaged or partly unusable values fall back. It also covers the recent-files list, deleting
 * the program's keys, and the bounds on the settings file. Most tests write a store with Save,
 * optionally edit it through a callback, then Load into a fresh object and compare it with a
 * default-constructed one. A fake message service records what a load would show the user, and the
 * tests rely on a store opened later seeing what an earlier one wrote.
 */
#include "model/schema/SchemaWindowState.h"
#include "model/settings/Colors2D.h"
#include "model/settings/Config.h"
#include "model/settings/SettingsStore.h"

#include "tests/support/FakeMessageService.h"
#include "tests/support/StoreDirs.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Appends a subkey such as "\\Colors" to the program's registry key; with no argument it names the
// main key itself.
QString Key(const char* sub = "")
{
    return TConfig::RegistryKey() + QLatin1String(sub);
}

// Each int is truncated to a char, so expected binary values can be written as short lists like
// {0, 0xFF}.
QByteArray Bytes(std::initializer_list<int> b)
{
    QByteArray r;
    for (int v : b)
        r.append(char(v));
    return r;
}

// Points the environment at a fresh temporary root: documents under "docs" and the program under
// "prog/bin". The working directory is restored afterwards because Load moves into the data
// folder.
class ConfigTest : public ::testing::Test {
protected:
    ConfigTest() : m_cwd(QDir::currentPath())
    {
        // The program folder must exist; the help and starter database folders are expected one
        // level above it, under "prog".
        QDir().mkpath(m_root.path() + "/prog/bin");
        Env.DocumentsFolder = m_root.path() + "/docs";
        Env.ProgramFolder = m_root.path() + "/prog/bin";
    }
    // Without this, the data folder a load entered would stay the working directory for the next
    // test.
    ~ConfigTest() override { QDir::setCurrent(m_cwd); }

    QString Root() const { return m_root.path(); }

    // A store holding every setting, as a shutdown leaves it.
    void SaveDefaults()
    {
        TSettingsStore store;
        TConfig(Env).Save(store);
    }

    // Loads a fresh settings object; `fixture` edits the store first.
    TConfig LoadWith(const std::function<void(TSettingsStore&)>& fixture, bool* ok = nullptr)
    {
        TSettingsStore store;
        // A null fixture loads whatever the store already holds.
        if (fixture)
            fixture(store);
        TConfig config(Env);
        // Load returns false when the settings could not be read; the tests below then expect
        // every default and one message.
        const bool loaded = config.Load(store, Messages);
        if (ok)
            *ok = loaded;
        return config;
    }

    // Compares every scalar setting, folder and cell style, but not Files: several tests expect
    // the recent files kept even when everything else is reset.
    static void ExpectDefaults(const TConfig& c, const TConfig& d)
    {
        EXPECT_EQ(c.RememberLastFile, d.RememberLastFile);
        EXPECT_EQ(c.WasOpened, d.WasOpened);
        EXPECT_EQ(c.ShowDims, d.ShowDims);
        EXPECT_EQ(c.ShowWarnings, d.ShowWarnings);
        EXPECT_EQ(c.DefaultKoefR, d.DefaultKoefR);
        EXPECT_EQ(c.Exact, d.Exact);
        EXPECT_EQ(c.MaxDeltaP, d.MaxDeltaP);
        EXPECT_EQ(c.SourcePath, d.SourcePath);
        EXPECT_EQ(c.DBPath, d.DBPath);
        EXPECT_EQ(c.HelpPath, d.HelpPath);
        EXPECT_EQ(c.Font, d.Font);
        EXPECT_EQ(c.Fontsize, d.Fontsize);
        EXPECT_EQ(c.DataCell, d.DataCell);
        EXPECT_EQ(c.CurCell, d.CurCell);
        EXPECT_EQ(c.SelCell, d.SelCell);
        EXPECT_EQ(c.SurfacedCell, d.SurfacedCell);
        EXPECT_EQ(c.DoubleBuffer, d.DoubleBuffer);
        EXPECT_EQ(c.LineSmooth, d.LineSmooth);
        EXPECT_EQ(c.GridStep3D, d.GridStep3D);
        EXPECT_EQ(c.Scale, d.Scale);
        EXPECT_EQ(c.GridStep2D, d.GridStep2D);
    }

    // Gives the machine and user settings file paths that tests write to directly.
    TStoreDirs Dirs;
    TConfigEnvironment Env;
    // Asked collects each message a load would have shown; tests clear it before the load they
    // check.
    TFakeMessageService Messages;

private:
    // Holds every folder a test creates; QTemporaryDir removes it with the fixture.
    QTemporaryDir m_root;
    QString m_cwd;
};

TEST_F(ConfigTest, DefaultsFollowTheTableAndTheEnvironment)
{
    const TConfig c(Env);
    EXPECT_TRUE(c.RememberLastFile);
    EXPECT_FALSE(c.WasOpened);
    EXPECT_TRUE(c.ShowDims && c.ShowWarnings && c.DoubleBuffer);
    EXPECT_FALSE(c.LineSmooth);
    EXPECT_EQ(c.DefaultKoefR, 1.05);
    EXPECT_EQ(c.Exact, 1e-10);
    EXPECT_EQ(c.MaxDeltaP, 1.0);
    // Data and database defaults are the documents folder plus fixed subfolders, and AfterReboot
    // starts equal to Value.
    EXPECT_EQ(c.SourcePath.Value, Root() + "/docs/Brundlex/Тарнувель/");
    EXPECT_EQ(c.SourcePath.AfterReboot, c.SourcePath.Value);
    EXPECT_EQ(c.DBPath.Value, Root() + "/docs/Brundlex/Характеристики насосов/");
    // Help sits beside the program folder: ".../prog/bin" gives ".../prog/Help/".
    EXPECT_EQ(c.HelpPath.Value, Root() + "/prog/Help/");
    EXPECT_EQ(c.Font, "MS Sans Serif");
    EXPECT_EQ(c.Fontsize, 8);
    // Cell styles are compared in their serialized nine-byte form.
    EXPECT_EQ(c.DataCell.ToBytes(), Bytes({0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}));
    EXPECT_EQ(c.CurCell.ToBytes(), Bytes({0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80, 0}));
    EXPECT_EQ(c.SelCell.Background, 0xFFE6E6u);
    EXPECT_EQ(c.SurfacedCell.Background, 0xFFE682u);
    EXPECT_EQ(c.GridStep3D, 200);
    EXPECT_EQ(c.Scale, 2000);
    EXPECT_EQ(c.GridStep2D, 200);
    EXPECT_TRUE(c.Files.isEmpty());

    // Without a documents folder the data folder default is empty rather than a relative path.
    TConfigEnvironment noDocs = Env;
    noDocs.DocumentsFolder.clear();
    EXPECT_TRUE(TConfig(noDocs).SourcePath.Value.isEmpty());

    // ProgramRootOf drops the last component and keeps a trailing separator, with or without one
    // on input: "/opt/tnv/bin" and "/opt/tnv/bin/" both give "/opt/tnv/", and "/ab" gives "/".
    EXPECT_EQ(ProgramRootOf("/opt/tnv/bin"), "/opt/tnv/");
    EXPECT_EQ(ProgramRootOf("/opt/tnv/bin/"), "/opt/tnv/");
    EXPECT_EQ(ProgramRootOf("/ab"), "/");
}

// The database folder: the machine's shared folder when it exists, else the
// user's own in the documents folder, never the installation's starters; a
// folder of the user's own settings wins over both, and one inside the
// installation (as earlier versions wrote) reads as the user's own.
TEST_F(ConfigTest, DatabaseFolderFromTheMachineElseTheUsersOwn)
{
    const QString shared = Root() + "/shared db";
    const QString installed = Root() + "/prog/DBWaterPumps/";
    const QString documents = Root() + "/docs/Brundlex/Характеристики насосов/";
    const QString own = Root() + "/own db/";
    // The machine file names the shared database folder, which has no trailing separator here.
    TStoreDirs::WriteText(Dirs.MachineFile(),
                          "Tarnuvelle settings 1\n[SOFTWARE\\Brundlex\\CommonPath]\n\"DBWaterPumps\"=\"" +
                              shared.toUtf8() + "\"\n");
    // The starter folder sits beside the program folder: ".../prog/bin" gives
    // ".../prog/DBWaterPumps/".
    EXPECT_EQ(InstalledDatabaseFolder(Env.ProgramFolder), installed);
    // Which of the shared and starter folders exist, what folder was saved (empty for none), the
    // default then expected, and what a load should give.
    struct TCase {
        bool sharedExists, installedExists;
        QString stored, byDefault, loaded;
    };
    // Trace {true, true, installed, shared, documents}: the shared folder exists, so it is the
    // default. A saved folder inside the installation still loads as the user's own in the
    // documents folder, not the shared one. The last case shows the same without a trailing
    // separator.
    const TCase cases[] = {
        {false, false, {}, documents, documents},   {false, true, {}, documents, documents},
        {true, true, {}, shared, shared},           {true, false, {}, shared, shared},
        {false, true, own, documents, own},         {true, true, own, shared, own},
        {false, true, installed, documents, documents}, {true, true, installed, shared, documents},
        {false, true, Root() + "/prog/DBWaterPumps", documents, documents},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE((c.stored + " " + c.loaded).toStdString());
        // Every case sets both folders afresh, so what an earlier case created cannot decide this
        // one.
        for (const auto& [folder, exists] :
             {std::pair{shared, c.sharedExists}, {installed, c.installedExists}}) {
            if (exists)
                QDir().mkpath(folder);
            else
                QDir(folder).removeRecursively();
        }
        // Only the shared folder's existence changes the default; whether the starter folder
        // exists never does.
        EXPECT_EQ(TConfig(Env).DBPath.Value, c.byDefault);
        bool ok = false;
        const TConfig loaded = LoadWith(
            [&](TSettingsStore& store) {
                TConfig saved(Env);
                saved.DBPath.AfterReboot = c.stored;
                saved.Save(store);
            },
            &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(loaded.DBPath.Value, c.loaded);
        // AfterReboot mirrors the loaded value, so the next Save writes back the folder actually
        // used.
        EXPECT_EQ(loaded.DBPath.AfterReboot, c.loaded) << "written back as read";
    }
    // Choosing among these folders never asks the user anything.
    EXPECT_TRUE(Messages.Asked.isEmpty());

    // A shared folder the machine names inside the installation is none.
    TStoreDirs::WriteText(Dirs.MachineFile(),
                          "Tarnuvelle settings 1\n[SOFTWARE\\Brundlex\\CommonPath]\n\"DBWaterPumps\"=\"" +
                              installed.toUtf8() + "\"\n");
    // Named inside the installation, the shared folder is ignored and the default falls back to
    // the documents folder.
    EXPECT_EQ(TConfig(Env).DBPath.Value, documents);
}

TEST_F(ConfigTest, SaveThenLoadKeepsEverySetting)
{
    TConfig saved(Env);
    saved.RememberLastFile = false;
    saved.WasOpened = true;
    saved.ShowDims = false;
    saved.ShowWarnings = false;
    saved.DefaultKoefR = 1.5;
    saved.Exact = 1e-7;
    saved.MaxDeltaP = 12.25;
    saved.SourcePath.AfterReboot = Root() + "/data";  // no separator: one is added
    saved.DBPath.AfterReboot = Root() + "/db/";
    saved.Font = "DejaVu Sans";
    saved.Fontsize = 11;
    saved.SelCell.Style = FontStyle::Bold | FontStyle::StrikeOut;
    saved.SelCell.FontColor = 0x00123456;
    saved.DoubleBuffer = false;
    saved.LineSmooth = true;
    saved.GridStep3D = 995;
    saved.Scale = 100000;
    saved.GridStep2D = 10;
    // Order and letter case are kept as given.
    saved.Files = QStringList{"/m/B.tnv", "/m/a.tnv"};
    {
        TSettingsStore store;
        saved.Save(store);
        // Flush reports whether the file was written.
        EXPECT_TRUE(store.Flush());
    }
    bool ok = false;
    const TConfig c = LoadWith(nullptr, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(Messages.Asked.isEmpty());
    // Assign copies every setting; the folders are then overridden because the saved AfterReboot
    // becomes both Value and AfterReboot on load, gaining a separator: ".../data" gives
    // ".../data/".
    TConfig expected(Env);
    expected.Assign(saved);
    expected.SourcePath = {Root() + "/data/", Root() + "/data/"};
    expected.DBPath = {Root() + "/db/", Root() + "/db/"};
    ExpectDefaults(c, expected);
    EXPECT_EQ(c.Files, saved.Files);
    // Load creates each folder it ends up with.
    for (const auto& f : {c.SourcePath, c.DBPath, c.HelpPath})
        EXPECT_TRUE(QFileInfo(f.Value).isDir()) << f.Value.toStdString();
    // Load also makes the data folder the working directory.
    EXPECT_EQ(QDir(QDir::currentPath()), QDir(Root() + "/data"));
}

TEST_F(ConfigTest, UnreadableSettingsRestoreEveryDefaultWithOneMessage)
{
    using TFix = std::function<void(TSettingsStore&)>;
    // Builds a fixture that overwrites one value under the given subkey with a value of the given
    // type.
    auto put = [](const char* key, const char* name, TStoreValue v) -> TFix {
        return [=](TSettingsStore& s) { s.SetValue(Key(key), QLatin1String(name), v); };
    };
    // A plain file, so a folder beneath it can neither be created nor entered.
    const QString blocked = Root() + "/file";
    TStoreDirs::WriteText(blocked, "x");
    // Each case breaks one thing the reader requires: the value's type, a binary length, a value
    // or key that must be present, or an enterable data folder.
    const struct {
        const char* what;
        TFix fix;
    } cases[] = {
        {"main key without values",
         [](TSettingsStore& s) {
             for (const QString& n : s.ValueNames(Key()))
                 s.DeleteValue(Key(), n);
         }},
        {"Boolean as string", put("", "ShowDims", TStoreValue::FromString("1"))},
        {"Boolean as binary", put("", "WasOpened", TStoreValue::FromBinary(Bytes({1, 0, 0, 0})))},
        {"integer as string", put("\\3D", "GridStep", TStoreValue::FromString("200"))},
        {"integer as binary", put("\\2D", "Scale", TStoreValue::FromBinary(Bytes({1, 0, 0, 0})))},
        {"Double of 7 bytes", put("", "Exact", TStoreValue::FromBinary(QByteArray(7, '\0')))},
        {"Double of 9 bytes", put("", "DefaultKoefR", TStoreValue::FromBinary(QByteArray(9, '\0')))},
        {"Double as DWORD", put("", "MaxDeltaP", TStoreValue::FromDWord(1))},
        {"missing Boolean", [](TSettingsStore& s) { s.DeleteValue(Key(), "ShowWarnings"); }},
        {"missing 3D key", [](TSettingsStore& s) { s.DeleteKey(Key("\\3D")); }},
        {"missing Colors key", [](TSettingsStore& s) { s.DeleteKey(Key("\\Colors")); }},
        {"missing Fontsize", [](TSettingsStore& s) { s.DeleteValue(Key("\\Colors"), "Fontsize"); }},
        {"cell style of 10 bytes", put("\\Colors", "CurCell", TStoreValue::FromBinary(QByteArray(10, '\1')))},
        {"cell style as string", put("\\Colors", "DataCell", TStoreValue::FromString("x"))},
        {"cell style as DWORD", put("\\Colors", "SelCell", TStoreValue::FromDWord(0))},
        {"folder as DWORD", put("\\Paths", "DBPath", TStoreValue::FromDWord(0))},
        {"data folder cannot be entered",
         put("\\Paths", "SourcePath", TStoreValue::FromString(blocked + "/sub"))},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        // Each case starts from a complete store, then overwrites it with non-default values, so a
        // reset can be told apart from a successful read.
        SaveDefaults();
        TConfig changed(Env);
        changed.Scale = 5000;
        changed.Font = "Arial";
        changed.DataCell.Style = FontStyle::Italic;
        changed.Files = {"/x.tnv"};
        {
            TSettingsStore store;
            changed.Save(store);
        }
        // Only the messages of the load under test are counted.
        Messages.Asked.clear();
        bool ok = true;
        const TConfig c = LoadWith(tc.fix, &ok);
        EXPECT_FALSE(ok);
        ASSERT_EQ(Messages.Asked.size(), 1);
        EXPECT_EQ(Messages.Asked[0].Caption, "Тарнувель");
        EXPECT_EQ(Messages.Asked[0].Text, "Не удается прочитать установки программы.\r\n"
                                          "Все параметры будут выставлены в значения по умолчанию");
        EXPECT_EQ(Messages.Asked[0].Icon, TMessageIcon::Information);
        // One bad value resets every setting, not only the damaged one.
        ExpectDefaults(c, TConfig(Env));
        // The recent files survive the reset, so the non-default list saved above must come back.
        EXPECT_EQ(c.Files, (QStringList{"/x.tnv"})) << "the recent files are read whatever happened";
        // Removing the whole software tree leaves the next case nothing from this one.
        TSettingsStore().DeleteKey("\\Software");
    }
}

// Settings never written (no file, or a file without the program's key, as
// "UNINSTALL" leaves it) are a first start: the defaults without a word. A
// damaged file still says so. Both work in the default folders at once.
TEST_F(ConfigTest, FirstStartIsSilentADamagedFileIsNotBothEnterTheDefaultFolders)
{
    const struct {
        const char* what;
        std::function<void()> make;
        bool said;
    } cases[] = {{"no settings file", [] {}, false},
                 {"what UNINSTALL leaves",
                  [this] {
                      SaveDefaults();
                      TSettingsStore store;
                      TConfig::DeleteRegistryKeys(store);
                      ASSERT_TRUE(store.Flush());
                      ASSERT_TRUE(QFileInfo::exists(Dirs.UserFile()));
                  },
                  false},
                 {"damaged file", [this] { TStoreDirs::WriteText(Dirs.UserFile(), "not a settings file\n"); },
                  true}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        // With the documents tree gone, the load must create the default folders itself, and
        // starting from the root shows that it changed directory.
        QDir(Root() + "/docs").removeRecursively();
        QDir::setCurrent(Root());
        // Each case builds its own user file from nothing.
        QFile::remove(Dirs.UserFile());
        tc.make();
        Messages.Asked.clear();
        bool ok = !tc.said;
        const TConfig c = LoadWith(nullptr, &ok);
        EXPECT_EQ(ok, !tc.said);
        // A first start shows nothing; a damaged file shows exactly one message.
        ASSERT_EQ(Messages.Asked.size(), tc.said ? 1 : 0);
        if (tc.said)
            EXPECT_EQ(Messages.Asked[0].Text, TConfig::ReadFailureText());
        ExpectDefaults(c, TConfig(Env));
        // The default folders are created in all three cases, including after the damaged file.
        for (const auto& f : {c.SourcePath, c.DBPath, c.HelpPath})
            EXPECT_TRUE(QFileInfo(f.Value).isDir()) << f.Value.toStdString();
        EXPECT_EQ(QDir(QDir::currentPath()), QDir(c.SourcePath.Value));
        QFile::remove(Dirs.UserFile());
    }
}

// Reading alone (a fuzz run, a test) leaves the file system as it was,
// whatever folders the file names; a start creates only the folders of a
// file that read whole.
TEST_F(ConfigTest, ReadingCreatesNoFolderTheFileNames)
{
    TConfig saved(Env);
    saved.SourcePath.AfterReboot = Root() + "/named/data/";
    saved.DBPath.AfterReboot = Root() + "/named/db/";
    {
        TSettingsStore store;
        saved.Save(store);
        ASSERT_TRUE(store.Flush());
    }
    QDir::setCurrent(Root());
    TConfig read(Env);
    TSettingsStore store;
    // Read fills the values like Load but, as checked below, creates no folder, changes no
    // directory and shows no message; it takes no message service.
    EXPECT_TRUE(read.Read(store));
    EXPECT_EQ(read.SourcePath.Value, Root() + "/named/data/");
    EXPECT_EQ(read.DBPath.Value, Root() + "/named/db/");
    EXPECT_FALSE(QFileInfo::exists(Root() + "/named"));
    EXPECT_FALSE(QFileInfo::exists(Root() + "/docs"));
    EXPECT_EQ(QDir(QDir::currentPath()), QDir(Root()));
    EXPECT_TRUE(Messages.Asked.isEmpty());

    // Damaged after the folders: the start falls back to the defaults and
    // never creates the file's folders.
    store.DeleteKey(Key("\\Colors"));
    // The same store, now missing the Colors key, makes Load fail after the folders were already
    // read.
    TConfig loaded(Env);
    EXPECT_FALSE(loaded.Load(store, Messages));
    EXPECT_FALSE(QFileInfo::exists(Root() + "/named"));
    // The fallback enters the default data folder, not the one the file named.
    EXPECT_EQ(QDir(QDir::currentPath()), QDir(loaded.SourcePath.Value));
    EXPECT_EQ(Messages.Asked.size(), 1);
}

TEST_F(ConfigTest, SoftProblemsKeepSingleDefaultsSilently)
{
    SaveDefaults();
    // Each edit is a soft problem: an empty or missing folder, a missing or short cell style, a
    // zero font size, rejected numbers including NaN, and odd recent-file entries. Only the
    // touched settings fall back, and nothing is shown.
    const TConfig c = LoadWith([&](TSettingsStore& s) {
        TStoreKey paths(s, Key("\\Paths"));
        paths.WriteString("DBPath", "");
        paths.DeleteValue("HelpPath");
        TStoreKey colors(s, Key("\\Colors"));
        colors.DeleteValue("DataCell");
        colors.DeleteValue("Font");
        // Five bytes of a cell style are kept and the rest comes from the default; the check below
        // expects {Underline, 0x11, 0x22, 0x33, 0x44} followed by the default's tail 0, 0, 0x80,
        // 0.
        colors.WriteBinary("CurCell", Bytes({FontStyle::Underline, 0x11, 0x22, 0x33, 0x44}));
        // An empty cell style counts as missing and gives the whole default.
        colors.WriteBinary("SelCell", QByteArray());
        colors.WriteInteger("Fontsize", 0);
        TStoreKey main(s, Key());
        main.WriteDouble("DefaultKoefR", 2.5);
        main.WriteDouble("MaxDeltaP", std::nan(""));
        TStoreKey(s, Key("\\3D")).WriteInteger("GridStep", 0);
        TStoreKey key2D(s, Key("\\2D"));
        // 1001 is rejected for the 2D grid step, and -5 for the scale.
        key2D.WriteInteger("GridStep", 1001);
        key2D.WriteInteger("Scale", -5);
        TStoreKey files(s, Key("\\Files"));
        files.WriteString("0", "/m/a.tnv");
        // A DWORD among the recent files is skipped, while a string under the non-numeric name "x"
        // is kept after the one under "0".
        files.WriteDWord("1", 3);
        files.WriteString("x", "/m/b.tnv");
    });
    EXPECT_TRUE(Messages.Asked.isEmpty());
    const TConfig d(Env);
    EXPECT_EQ(c.DBPath, d.DBPath);
    EXPECT_EQ(c.HelpPath, d.HelpPath);
    EXPECT_EQ(c.DataCell, d.DataCell);
    EXPECT_EQ(c.Font, "MS Sans Serif");
    EXPECT_EQ(c.CurCell.ToBytes(), Bytes({FontStyle::Underline, 0x11, 0x22, 0x33, 0x44, 0, 0, 0x80, 0}));
    EXPECT_EQ(c.SelCell, d.SelCell);
    EXPECT_EQ(c.Fontsize, 8);
    EXPECT_EQ(c.DefaultKoefR, 1.05);
    EXPECT_EQ(c.MaxDeltaP, 1.0);
    EXPECT_EQ(c.GridStep3D, 200);
    EXPECT_EQ(c.GridStep2D, 200);
    EXPECT_EQ(c.Scale, 2000);
    EXPECT_EQ(c.Files, (QStringList{"/m/a.tnv", "/m/b.tnv"}));
}

TEST_F(ConfigTest, RecentFilesMoveToTopCapAndSaveDense)
{
    QDir().mkpath(Root() + "/m");
    // Two files whose names differ only in letter case, so they are separate files where the file
    // system tells case apart.
    for (const char* n : {"a.tnv", "A.tnv"})
        TStoreDirs::WriteText(Root() + "/m/" + n, "x");
    TConfig c(Env);
    // Twelve entries against a cap of ten: "/f/0.tnv" and "/f/1.tnv" drop off, leaving "/f/11.tnv"
    // first and "/f/2.tnv" last.
    for (int i = 0; i < 12; ++i)
        c.AddRecentFile(QStringLiteral("/f/%1.tnv").arg(i));
    ASSERT_EQ(c.Files.size(), 10);
    EXPECT_EQ(c.Files.first(), "/f/11.tnv");
    EXPECT_EQ(c.Files.last(), "/f/2.tnv");
    // Adding an entry already in the list moves it to the top instead of duplicating it.
    c.AddRecentFile("/f/5.tnv");
    EXPECT_EQ(c.Files.first(), "/f/5.tnv");
    EXPECT_EQ(c.Files.count("/f/5.tnv"), 1);
    EXPECT_EQ(c.Files.size(), 10);

    c.Files.clear();
    c.AddRecentFile(Root() + "/m/a.tnv");
    c.AddRecentFile(Root() + "/m/A.tnv");            // another file on this system
    c.AddRecentFile(Root() + "/m/../m/./a.tnv");     // the same file, spelt otherwise
    // Duplicates are found by file, not by string: the later spelling replaces the earlier entry
    // and takes its place at the top.
    EXPECT_EQ(c.Files, (QStringList{Root() + "/m/../m/./a.tnv", Root() + "/m/A.tnv"}));

    {
        TSettingsStore store;
        TStoreKey files(store, Key("\\Files"));
        files.Create();
        // Six stale entries are left in place to show that Save rewrites the list densely and
        // removes the values it no longer uses.
        for (int i = 0; i < 6; ++i)
            files.WriteString(QString::number(i), "stale");
        c.Save(store);
        EXPECT_EQ(files.ValueNames(), (QStringList{"0", "1"}));
        EXPECT_EQ(files.ReadString("1"), Root() + "/m/A.tnv");
    }
}

TEST_F(ConfigTest, DeletingTheKeysKeepsTheVendorKey)
{
    SaveDefaults();
    TSettingsStore store;
    // Removes the program's own keys and the product key above them, but keeps the vendor key.
    TConfig::DeleteRegistryKeys(store);
    EXPECT_FALSE(store.KeyExists(Key()));
    EXPECT_FALSE(store.KeyExists("\\Software\\Brundlex\\Tarnuvelle"));
    EXPECT_TRUE(store.KeyExists("\\Software\\Brundlex"));

    SaveDefaults();
    // With a sibling version key present, the product key stays; only the program's own version
    // key goes.
    store.CreateKey("\\Software\\Brundlex\\Tarnuvelle\\2.0");
    TConfig::DeleteRegistryKeys(store);
    EXPECT_FALSE(store.KeyExists(Key()));
    EXPECT_TRUE(store.KeyExists("\\Software\\Brundlex\\Tarnuvelle\\2.0"));
}

// Everything the program writes lands in the keys it owns and reads back the
// same; what it does not own is dropped from the file when it writes.
TEST_F(ConfigTest, TheProgramsKeysRoundTripAndNothingElseIsWrittenBack)
{
    // The file holds an unowned subkey under the program's key, another product's key and an
    // unrelated key; none of them should survive a write.
    TStoreDirs::WriteText(Dirs.UserFile(), "Tarnuvelle settings 1\n"
                                           "[Software\\Brundlex\\Tarnuvelle\\1.0\\Junk]\n\"x\"=dword:00000001\n"
                                           "[Software\\Brundlex\\Kromvital]\n"
                                           "[Software\\Other]\n");
    TConfig saved(Env);
    saved.ShowDims = false;
    saved.Scale = 500;
    saved.Font = "Arial";
    saved.DataCell.Background = 0x00ABCDEF;
    saved.Files = QStringList{"/m/B.tnv", "/m/a.tnv"};
    TColors2D colors;
    colors.Grid.Color = 0x123456;
    colors.TextBlock.TransparentBack = true;
    TParams2D params;
    params.GridVisible = true;
    params.MaxLimScale = 2.5;
    const TSchemaBounds bounds{700, 500, 30, 40};

    QStringList written;
    // The observer records every key path the store writes.
    TSettingsStore::SetWriteObserver([&written](const QString& path, const QString&) { written << path; });
    // Owned keys and the observer are static store state; they are reset straight after the writes
    // so later tests are unaffected.
    TSettingsStore::SetOwnedKeys(TConfig::ProgramKeys());
    {
        TSettingsStore store;
        saved.Save(store);
        colors.SaveToRegistry(store);
        params.SaveToRegistry(store);
        EXPECT_TRUE(SaveSchemaBounds(store, bounds));
    }
    TSettingsStore::SetOwnedKeys({});
    TSettingsStore::SetWriteObserver({});

    QStringList owned;
    for (const QString& k : TConfig::ProgramKeys()) {
        // Program keys start with a separator, so it is dropped and case is ignored when matching
        // written paths.
        owned << k.mid(1).toLower();
        // The store's bounds on a key leave a wide margin above the program's own.
        EXPECT_LE(k.count('\\') * 2, TSettingsStore::MaxKeyDepth) << k.toStdString();
        EXPECT_LE(k.size() * 2, TSettingsStore::MaxKeyPathLength) << k.toStdString();
    }
    written.removeDuplicates();
    for (const QString& path : written)
        EXPECT_TRUE(owned.contains(path.toLower())) << path.toStdString();

    TSettingsStore store;
    EXPECT_FALSE(store.KeyExists(Key("\\Junk")));
    EXPECT_FALSE(store.KeyExists("\\Software\\Brundlex\\Kromvital"));
    // Only the vendor key is left under Software.
    EXPECT_EQ(store.SubKeyNames("\\Software"), QStringList{"Brundlex"});
    TConfig loaded(Env);
    EXPECT_TRUE(loaded.Read(store));
    TConfig expected(Env);
    expected.Assign(saved);
    ExpectDefaults(loaded, expected);
    EXPECT_EQ(loaded.Files, saved.Files);
    TColors2D loadedColors;
    loadedColors.LoadFromRegistry(store);
    EXPECT_EQ(loadedColors, colors);
    TParams2D loadedParams;
    loadedParams.LoadFromRegistry(store);
    EXPECT_EQ(loadedParams, params);
    TSchemaBounds loadedBounds;
    // Place means the saved window bounds were read back in full.
    EXPECT_EQ(LoadSchemaBounds(store, loadedBounds), TBoundsLoad::Place);
    EXPECT_EQ(loadedBounds, bounds);
}

} // namespace

// The bound on a settings file is what the program can write: every setting
// at its longest (three folders and ten recent files of 4,095 characters
// that each take six bytes, the 2D settings) fills less than half of it, which leaves the
// toolbar layout and the window bounds their room.
TEST_F(ConfigTest, TheLongestSettingsTheProgramWritesFitWellInsideTheBound)
{
    const QString longest(4095, QChar(u'\x01')); // written as \u0001
    {
        TSettingsStore store;
        TConfig c(Env);
        c.SourcePath.AfterReboot = longest;
        c.DBPath.AfterReboot = longest;
        c.HelpPath.AfterReboot = longest;
        c.Font = QString(31, QChar(u'\x01'));
        // MaxRecentFiles is ten, as the cap in the recent-files test shows, which gives the ten
        // longest entries in the comment above.
        for (int i = 0; i < TConfig::MaxRecentFiles; ++i)
            c.Files << longest;
        c.Save(store);
        TColors2D().SaveToRegistry(store);
        TParams2D().SaveToRegistry(store);
        ASSERT_TRUE(store.Flush());
    }
    const qint64 size = QFileInfo(Dirs.UserFile()).size();
    // Thirteen strings of 4,095 characters at six bytes each set the lower bound, which shows
    // every character was written escaped.
    EXPECT_GT(size, 13 * 4095 * 6);
    EXPECT_LT(size, TSettingsStore::MaxFileSize / 2);
    // A file this large still reads as undamaged.
    EXPECT_FALSE(TSettingsStore().IsDamaged());
    // The recent files come back whatever else fails (such folders cannot be
    // made).
    EXPECT_EQ(LoadWith(nullptr).Files, QStringList(TConfig::MaxRecentFiles, longest));
}

// A well-formed file of many small keys beyond the bound is not read: the
// defaults with the message, as for any damaged file.
TEST_F(ConfigTest, AWellFormedFileOverTheBoundGivesTheDefaults)
{
    SaveDefaults();
    QByteArray text = TStoreDirs::ReadText(Dirs.UserFile());
    // Small well-formed keys are appended until the text is just past MaxFileSize, so only its
    // size makes it unreadable.
    for (int i = 0; text.size() <= TSettingsStore::MaxFileSize; ++i)
        text += "\n[Software\\Brundlex\\Tarnuvelle\\1.0\\" + QByteArray::number(i) + "]\n\"v\"=dword:00000001\n";
    TStoreDirs::WriteText(Dirs.UserFile(), text);
    bool ok = true;
    const TConfig c = LoadWith(nullptr, &ok);
    EXPECT_FALSE(ok);
    // The result is the same single message as for any damaged file.
    EXPECT_EQ(Messages.Texts(), QStringList{TConfig::ReadFailureText()});
    ExpectDefaults(c, TConfig(Env));
}
