/*
 * Tests how a run of the program starts and ends. A table checks which arguments count as
 * switches. The fixture runs TProgramRun with a factory whose window object quits the loop at once
 * and, when destroyed, writes a layout value. A write observer logs every settings write as
 * "path|name" in Writes, so each test can check which values were written and in what order. The
 * cases cover install and uninstall, old and missing settings, the order of writes at the end and
 * the order of units. Two more tests start the built executable as a process, with its settings
 * and home folders pointed at the test's folders.
 */
#include "model/settings/Colors2D.h"
#include "model/settings/Config.h"
#include "model/settings/SettingsStore.h"
#include "program/ProgramRun.h"

#include "tests/support/FakeMessageService.h"
#include "tests/support/StoreDirs.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Appends a sub-path to the program's key, e.g. Key("\\Files") is RegistryKey() followed by
// "\\Files"; with no argument it is the program's key itself.
QString Key(const char* sub = "")
{
    return TConfig::RegistryKey() + QLatin1String(sub);
}

TEST(CommandLine, SwitchesNeedADashOrSlashAndIgnoreCase)
{
    // Each row gives the arguments, the expected flags and the expected files. A word without a
    // single leading dash or slash, "--install", a path starting with a slash and the misspelt
    // "-uninstal" all stay file names.
    const struct {
        QStringList args;
        bool install, uninstall, dde;
        QStringList files;
    } cases[] = {
        {{"-install"}, true, false, false, {}},
        {{"/INSTALL"}, true, false, false, {}},
        {{"-InStAlL", "/Uninstall"}, true, true, false, {}},
        {{"INSTALL", "--install", "/home/u/a.tnv"}, false, false, false, {"INSTALL", "--install", "/home/u/a.tnv"}},
        {{"/dde", "b.tnv"}, false, false, true, {"b.tnv"}},
        {{"-uninstal"}, false, false, false, {"-uninstal"}},
    };
    for (const auto& c : cases) {
        const TCommandLine cl = TCommandLine::Parse(c.args);
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(cl.Install, c.install);
        EXPECT_EQ(cl.Uninstall, c.uninstall);
        EXPECT_EQ(cl.Dde, c.dde);
        EXPECT_EQ(cl.Files, c.files);
        // No window is made exactly when install or uninstall is given.
        EXPECT_EQ(cl.NoWindow(), c.install || c.uninstall);
    }
}

// Stands in for the windows: ends the message loop at once and writes a
// layout value when destroyed, as the frame window will.
class TFakeWindows : public QObject {
public:
    TFakeWindows()
    {
        // Quit is queued to run once the loop starts, so Run returns as soon as the windows have
        // been made.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    ~TFakeWindows() override
    {
        // This write happens when the windows are destroyed. The shutdown test checks that it is
        // the last write of a run.
        TSettingsStore store;
        TStoreKey key(store, Key("\\Interface"));
        key.Create();
        key.WriteDWord("Layout", 1);
    }
};

class ProgramRunTest : public ::testing::Test {
protected:
    // The current folder is saved because a run changes it to SourcePath, as the first-start test
    // shows. The destructor puts it back.
    ProgramRunTest() : m_cwd(QDir::currentPath())
    {
        Env.DocumentsFolder = m_root.path() + "/docs";
        Env.ProgramFolder = m_root.path() + "/prog/bin";
        // The observer is static, so it is cleared in the destructor; otherwise a later test would
        // write through a pointer to a destroyed fixture.
        TSettingsStore::SetWriteObserver([this](const QString& path, const QString& name) {
            Writes << path + "|" + name;
        });
    }
    ~ProgramRunTest() override
    {
        TSettingsStore::SetWriteObserver({});
        QDir::setCurrent(m_cwd);
    }

    // Each call starts with empty Writes and WindowsMade false. The factory sets WindowsMade only
    // when a run gets as far as making windows.
    int Run(const QStringList& args)
    {
        Writes.clear();
        WindowsMade = false;
        TProgramRun run(args, Messages, Env);
        return run.Run([this](TProgramRun&) {
            WindowsMade = true;
            return std::make_unique<TFakeWindows>();
        });
    }

    // A store as a user's earlier runs leave it.
    void StoreCustomSettings()
    {
        TSettingsStore store;
        TConfig c(Env);
        c.ShowDims = false;
        c.Scale = 500;
        c.SourcePath.AfterReboot = m_root.path() + "/elsewhere/";
        c.Files = {"/m/a.tnv", "/m/b.tnv"};
        c.Save(store);
        TColors2D colors;
        colors.Grid.Color = 0x123456;
        colors.SaveToRegistry(store);
        TParams2D().SaveToRegistry(store);
        store.CreateKey("\\Software\\Brundlex\\Kromvital");
    }

    TStoreDirs Dirs;
    TConfigEnvironment Env;
    TFakeMessageService Messages;
    QStringList Writes;
    bool WindowsMade = false;

private:
    QTemporaryDir m_root;
    QString m_cwd;
};

TEST_F(ProgramRunTest, InstallWritesTheDefaultsWithoutAWindow)
{
    StoreCustomSettings();
    EXPECT_EQ(Run({"/INSTALL"}), 0);
    EXPECT_FALSE(WindowsMade);
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    EXPECT_TRUE(Messages.Asked.isEmpty());

    TSettingsStore store;
    EXPECT_TRUE(store.KeyExists(Key("\\Files")));
    EXPECT_TRUE(store.ValueNames(Key("\\Files")).isEmpty());
    TConfig loaded(Env);
    EXPECT_TRUE(loaded.Load(store, Messages));
    const TConfig d(Env);
    EXPECT_EQ(loaded.ShowDims, d.ShowDims);
    EXPECT_EQ(loaded.Scale, d.Scale);
    EXPECT_EQ(loaded.SourcePath, d.SourcePath);
    EXPECT_TRUE(loaded.Files.isEmpty());
    TColors2D colors;
    colors.LoadFromRegistry(store);
    EXPECT_EQ(colors.Grid.Color, 0x123456u) << "the 2D settings are written back as read";
    // No layout is written because no windows were made, so nothing was destroyed to write one.
    EXPECT_FALSE(Writes.filter("\\Interface|").size());
}

TEST_F(ProgramRunTest, UninstallRemovesTheKeyAndWritesNothing)
{
    // In the second list uninstall wins over install: nothing is written at all. With the other
    // key deleted first, the parent key goes too, and only the key above it stays.
    for (const QStringList& args : {QStringList{"/Uninstall"}, QStringList{"-uninstall", "-INSTALL"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        StoreCustomSettings();
        TSettingsStore().DeleteKey("\\Software\\Brundlex\\Kromvital");
        EXPECT_EQ(Run(args), 0);
        EXPECT_FALSE(WindowsMade);
        EXPECT_TRUE(Writes.isEmpty()) << Writes.join(' ').toStdString();
        TSettingsStore store;
        EXPECT_FALSE(store.KeyExists(Key()));
        EXPECT_FALSE(store.KeyExists("\\Software\\Brundlex\\Tarnuvelle"));
        EXPECT_TRUE(store.KeyExists("\\Software\\Brundlex"));
    }
    // When the parent key holds another subkey, uninstall removes only the program's own key and
    // keeps the other.
    StoreCustomSettings();
    TSettingsStore().CreateKey("\\Software\\Brundlex\\Tarnuvelle\\Other");
    Run({"-uninstall"});
    EXPECT_TRUE(TSettingsStore().KeyExists("\\Software\\Brundlex\\Tarnuvelle\\Other"));
    EXPECT_FALSE(TSettingsStore().KeyExists(Key()));
}

// A user's settings of an earlier version, which named the installed starter
// database as the user's: the start reads it as the user's own folder, gives
// that the starters, says nothing, and writes the user's folder back.
TEST_F(ProgramRunTest, AnOldSettingsFileNamingTheInstallationStartsInTheUsersOwnFolders)
{
    const QString installed = InstalledDatabaseFolder(Env.ProgramFolder);
    ASSERT_TRUE(QDir().mkpath(installed));
    for (const char* name : {"ЦНС 300-120.pmp", "КР-9.rdc"}) {
        QFile f(installed + QString::fromUtf8(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("starter");
    }
    {
        TSettingsStore store;
        TConfig old(Env);
        old.DBPath.AfterReboot = installed;
        old.Save(store);
    }
    EXPECT_EQ(Run({}), 0);
    EXPECT_TRUE(Messages.Asked.isEmpty());
    const QString own = UserDatabaseFolder(Env.DocumentsFolder);
    QStringList copied = QDir(own).entryList(QDir::Files);
    copied.sort();
    EXPECT_EQ(copied, (QStringList{"КР-9.rdc", "ЦНС 300-120.pmp"}));
    EXPECT_EQ(TSettingsStore().Value(Key("\\Paths"), "DBPath").Text, own);
}

// Settings never written: the first start is that of an installation
// ("INSTALL"), without a word, and works in the default folders already.
TEST_F(ProgramRunTest, FirstStartIsSilentAsAfterInstallAndSoIsTheNext)
{
    // The test needs a store that has never been written.
    ASSERT_FALSE(QFileInfo::exists(TSettingsStore::FileFor(TStoreRoot::CurrentUser)));
    EXPECT_EQ(Run({}), 0);
    EXPECT_TRUE(WindowsMade);
    EXPECT_TRUE(Messages.Asked.isEmpty());
    const TConfig d(Env);
    for (const auto& f : {d.SourcePath, d.DBPath, d.HelpPath})
        EXPECT_TRUE(QFileInfo(f.Value).isDir()) << f.Value.toStdString();
    // After the run, the current folder is the default SourcePath.
    EXPECT_EQ(QDir(QDir::currentPath()), QDir(d.SourcePath.Value));

    Messages.Asked.clear();
    // The second run reads what the first one wrote, and it is also silent.
    EXPECT_EQ(Run({}), 0);
    EXPECT_TRUE(Messages.Asked.isEmpty());
    for (const auto& f : {d.SourcePath, d.DBPath, d.HelpPath})
        EXPECT_TRUE(QFileInfo(f.Value).isDir()) << f.Value.toStdString();
    EXPECT_EQ(QDir(QDir::currentPath()), QDir(d.SourcePath.Value));
}

TEST_F(ProgramRunTest, ShutdownWritesDisplaySettingsThenProgramSettingsThenLayouts)
{
    StoreCustomSettings();
    Run({});
    // first and last give -1 when no write matches. The assertion below keeps that -1 from making
    // the later comparisons pass by chance.
    auto first = [&](const QString& prefix) {
        for (int i = 0; i < Writes.size(); ++i)
            if (Writes[i].startsWith(prefix))
                return i;
        return -1;
    };
    auto last = [&](const QString& prefix) {
        for (int i = Writes.size() - 1; i >= 0; --i)
            if (Writes[i].startsWith(prefix))
                return i;
        return -1;
    };
    // The logged paths lack the leading backslash that Key() starts with.
    const QString key = Key().mid(1);
    ASSERT_GE(first(key + "\\2D\\Colors|"), 0);
    EXPECT_EQ(first(key + "\\2D\\Colors|"), 0);
    // Expected order, e.g. Colors…, Scale…, RememberLastFile, Files…, Interface|Layout: the 2D
    // values come before the program's, and the window layout comes last, right after the last
    // Files value.
    EXPECT_LT(last(key + "\\2D\\Scale|"), first(key + "|RememberLastFile"));
    EXPECT_EQ(last(key + "\\Files|"), first(key + "\\Interface|") - 1);
    EXPECT_EQ(first(key + "\\Interface|"), Writes.size() - 1);
}

TEST_F(ProgramRunTest, UnitsStartInOrderAndEndInReverse)
{
    QStringList log;
    {
        TProgramRun run({"-install"}, Messages, Env);
        // Start runs the start steps in unit order and Finish runs the end steps in reverse. The
        // Settings step added afterwards runs after that unit's first start step and sees Config
        // already set. With a Count of 3 and Settings at 1, the log is start 0, start 1, config 1,
        // start 2, end 2, end 1, end 0.
        for (int u = 0; u < int(TProgramRun::TUnit::Count); ++u)
            run.AddUnitSteps(TProgramRun::TUnit(u), [&log, u] { log << QString("start %1").arg(u); },
                             [&log, u] { log << QString("end %1").arg(u); });
        run.AddUnitSteps(TProgramRun::TUnit::Settings, [&] { log << QString("config %1").arg(Config != nullptr); });
        run.Start();
        EXPECT_NE(Config, nullptr);
        EXPECT_NE(Colors2D, nullptr);
        run.Finish();
        EXPECT_EQ(Config, nullptr);
    }
    QStringList expected;
    for (int u = 0; u < int(TProgramRun::TUnit::Count); ++u) {
        expected << QString("start %1").arg(u);
        if (u == int(TProgramRun::TUnit::Settings))
            expected << "config 1";
    }
    for (int u = int(TProgramRun::TUnit::Count) - 1; u >= 0; --u)
        expected << QString("end %1").arg(u);
    EXPECT_EQ(log, expected);
}

#ifdef TNV_EXECUTABLE
TEST(ProgramExecutable, InstallSwitchExitsAtOnceWithTheDefaultsStored)
{
    TStoreDirs dirs;
    QTemporaryDir home;
    QProcess p;
    // The settings folders and HOME are pointed at the test's folders, and the offscreen platform
    // lets the run go ahead without a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", dirs.Home());
    env.insert("XDG_CONFIG_DIRS", dirs.Machine());
    env.insert("HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TNV_EXECUTABLE), {"-Install"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    TSettingsStore store;
    TStoreKey main(store, Key());
    EXPECT_TRUE(main.ReadBool("RememberLastFile"));
    EXPECT_FALSE(main.ReadBool("WasOpened"));
    EXPECT_EQ(main.ReadDouble("DefaultKoefR"), 1.05);
    EXPECT_EQ(TStoreKey(store, Key("\\2D")).ReadInteger("Scale"), 2000);
    EXPECT_EQ(TStoreKey(store, Key("\\Colors")).ReadString("Font"), "MS Sans Serif");
    EXPECT_TRUE(store.KeyExists(Key("\\Files")));
    EXPECT_TRUE(store.ValueNames(Key("\\Files")).isEmpty());
    EXPECT_TRUE(store.KeyExists(Key("\\2D\\Scale")));
}

// A program that cannot take requests (a read-only runtime folder) runs on
// and says why on its standard error, in Russian.
TEST(ProgramExecutable, AStartThatCannotListenSaysWhyOnTheStandardError)
{
    TStoreDirs dirs;
    QTemporaryDir home, scratch;
    const QString runtime = scratch.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    // chmod does not keep root from writing, so root gets a read-only tmpfs instead, and other
    // users get a folder without write permission.
    const bool root = ::geteuid() == 0;
    // Root writes in any folder: only a read-only file system stops it.
    if (root && ::mount("tmpfs", QFile::encodeName(runtime).constData(), "tmpfs", MS_RDONLY, "size=64k,mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a read-only file system here";
    if (!root) {
        ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0500), 0);
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", dirs.Home());
    env.insert("XDG_CONFIG_DIRS", dirs.Machine());
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TNV_EXECUTABLE), {});
    EXPECT_TRUE(p.waitForStarted(30000));
    QByteArray said;
    const QByteArray expected = QStringLiteral("Тарнувель не принимает запросы на открытие файлов: ").toUtf8();
    QDeadlineTimer deadline(30000);
    // Standard error is read in 100 ms slices until the expected text appears, the process ends,
    // or 30 s pass.
    while (!said.contains(expected) && p.state() == QProcess::Running && !deadline.hasExpired()) {
        p.waitForReadyRead(100);
        said += p.readAllStandardError();
    }
    // Still running here means that being unable to listen does not stop the program.
    EXPECT_EQ(p.state(), QProcess::Running); // it runs on
    p.kill();
    p.waitForFinished(30000);
    // The mount or permission is undone so the temporary folder can be removed.
    if (root)
        ::umount(QFile::encodeName(runtime).constData());
    else
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
    const QString text = QString::fromUtf8(said);
    // The expected reason differs between the read-only mount and the missing write permission.
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected)) && text.contains(runtime)
                && text.contains(root ? u"только для чтения" : u"нет права записи"))
        << qPrintable(text);
}
#endif

} // namespace
